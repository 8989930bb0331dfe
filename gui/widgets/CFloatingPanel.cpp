/*
 * Makes title bars as children of their panel and places panels on the screen, keeping no state. A
 * panel needs its final size before it is centred, since the position comes from its current width
 * and height.
 */
#include "widgets/CFloatingPanel.h"

#include "widgets/CDialogTitle.h"
#include "ground/CSkin.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>

#include <algorithm>

CDialogTitle* FloatingPanel::makeTitle(QWidget* panel, const QString& title)
{
    auto* bar = new CDialogTitle(panel);
    bar->setSkinPath(getSkinPath());
    bar->setMinimizeHidden(true);
    if (auto* max = bar->findChild<QToolButton*>(QStringLiteral("SysMax")))
        max->hide();
    bar->setColor(Qt::black);
    bar->setFixedHeight(20);
    bar->setTitle(title);
    return bar;
}

void FloatingPanel::centreOnPrimaryScreen(QWidget* panel)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // On a 1920 wide area starting at 0, a 400 wide panel goes to x 760; one 2000 wide would get
    // -40 and is held at 0, so its title bar's left end stays visible.
    panel->move(std::max((area.width() - panel->width()) / 2, area.x()),
                std::max((area.height() - panel->height()) / 2, area.y()));
}
