#include "liveview/CLiveTour.h"

#include "ground/CLogicSignals.h"
#include "ground/ILiveViewLogic.h"
#include "widgets/FancyMessageBox.h"

CLiveTour::CLiveTour(ILiveViewLogic* logic, int baseWnd, QObject* parent)
    : QObject(parent), m_logic(logic), m_notifier(logic ? logic->notifier() : nullptr), m_base(baseWnd)
{
}

CLiveTour::~CLiveTour()
{
    // A page that goes away takes its tour with it: nobody would show its steps.
    if (isTouringHere()) {
        m_logic->stopTour();
        releasePage();
    }
}

bool CLiveTour::isTouringHere() const
{
    return m_notifier && m_logic->tourPage() == this && m_logic->isTouring();
}

void CLiveTour::releasePage()
{
    if (QObject* page = m_logic->tourPage())
        disconnect(m_logic->notifier(), &CLogicSignals::tourChangeWindowMode, page, nullptr);
    m_logic->setTourPage(nullptr);
}

void CLiveTour::onTrigger()
{
    if (m_logic->isTouring()) {
        const int result = m_logic->stopTour();
        releasePage();
        emit tourStatusChanged(result <= 0);
        return;
    }
    if (m_logic->getTourProjectsCount() == 0) {
        FancyMessageBox::showMessage(tr("No tour projects"));
        emit tourStatusChanged(false);
        return;
    }
    releasePage();
    // The page owns the steps before the runner can report the first one.
    m_logic->setTourPage(this);
    connect(m_logic->notifier(), &CLogicSignals::tourChangeWindowMode, this, &CLiveTour::changeWindowMode);
    const int result = m_logic->startTour(m_base);
    if (result <= 0)
        releasePage();
    emit tourStatusChanged(result > 0);
}
