#include "widgets/ToolWindow.h"

#include "widgets/CWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect ToolWindow::keptInside(const QRect& wanted, const QRect& area)
{
    if (!area.isValid())
        return wanted;
    QRect kept(wanted.topLeft(), wanted.size().boundedTo(area.size()));
    kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() + 1 - kept.width()));
    kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() + 1 - kept.height()));
    return kept;
}

void ToolWindow::followOwner(QWidget* tool)
{
    if (!tool || !tool->isWindow())
        return;
    QWidget* owner = tool->parentWidget() ? tool->parentWidget()->window() : nullptr;
    // The owner may have moved to another top-level window (a detached tab) since the tool was
    // made, so the transient parent is set again each time.
    if (owner)
        CWindowPlacement::setOwner(tool, owner);
    QScreen* screen = QGuiApplication::screenAt(tool->geometry().center());
    if (!screen)
        screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect kept = keptInside(tool->geometry(), screen->availableGeometry());
    if (kept != tool->geometry())
        tool->setGeometry(kept);
}

void ToolWindow::present(QWidget* tool)
{
    if (!tool)
        return;
    followOwner(tool);
    CWindowPlacement::showRaised(tool);
}
