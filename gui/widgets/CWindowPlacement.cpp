#include "widgets/CWindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QRect CWindowPlacement::keptInside(const QRect& wanted, const QRect& area)
{
    if (area.isEmpty())
        return wanted;
    QRect placed = wanted;
    // Right and bottom first, so a window too large for the area keeps its top-left inside.
    placed.moveRight(std::min(placed.right(), area.right()));
    placed.moveBottom(std::min(placed.bottom(), area.bottom()));
    placed.moveLeft(std::max(placed.left(), area.left()));
    placed.moveTop(std::max(placed.top(), area.top()));
    return placed;
}

QRect CWindowPlacement::centredOn(const QSize& size, const QRect& over)
{
    return QRect(over.x() + (over.width() - size.width()) / 2, over.y() + (over.height() - size.height()) / 2,
                 size.width(), size.height());
}

QRect CWindowPlacement::availableAt(const QPoint& point)
{
    QScreen* screen = QGuiApplication::screenAt(point);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void CWindowPlacement::setOwner(QWidget* tool, QWidget* owner)
{
    if (!tool || !tool->isWindow())
        return;
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    if (ownerWindow == tool)
        return;
    if (ownerWindow && !ownerWindow->windowHandle())
        ownerWindow->winId();
    if (!tool->windowHandle())
        tool->winId();
    tool->windowHandle()->setTransientParent(ownerWindow ? ownerWindow->windowHandle() : nullptr);
}

void CWindowPlacement::showRaised(QWidget* tool)
{
    tool->show();
    tool->raise();
    if (!tool->testAttribute(Qt::WA_ShowWithoutActivating))
        tool->activateWindow();
}
