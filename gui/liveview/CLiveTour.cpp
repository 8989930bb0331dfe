#include "liveview/CLiveTour.h"

#include "ground/CGlobalLogic.h"
#include "widgets/FancyMessageBox.h"

CLiveTour::CLiveTour(int baseWnd, QObject* parent) : QObject(parent), m_base(baseWnd) {}

CLiveTour::~CLiveTour()
{
    // A page that goes away takes its tour with it: nobody would show its steps.
    if (isTouringHere()) {
        CGlobalLogic::instance()->stopTour();
        releasePage();
    }
}

bool CLiveTour::isTouringHere() const
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    return facade && facade->tourPage() == this && facade->isTouring();
}

void CLiveTour::releasePage()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (QObject* page = facade->tourPage())
        disconnect(facade, &CGlobalLogic::tourChangeWindowMode, page, nullptr);
    facade->setTourPage(nullptr);
}

void CLiveTour::onTrigger()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (facade->isTouring()) {
        const int result = facade->stopTour();
        releasePage();
        emit tourStatusChanged(result <= 0);
        return;
    }
    if (facade->getTourProjectsCount() == 0) {
        FancyMessageBox::showMessage(tr("No tour projects"));
        emit tourStatusChanged(false);
        return;
    }
    releasePage();
    // The page owns the steps before the runner can report the first one.
    facade->setTourPage(this);
    connect(facade, &CGlobalLogic::tourChangeWindowMode, this, &CLiveTour::changeWindowMode);
    const int result = facade->startTour(m_base);
    if (result <= 0)
        releasePage();
    emit tourStatusChanged(result > 0);
}
