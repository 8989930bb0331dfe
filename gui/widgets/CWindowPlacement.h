// Where the program's own small windows go on a plain desktop: a tool window belongs to the
// window it serves (its transient parent, so the window manager keeps it above that window and
// on its desktop), stands over it, and never leaves the screen, whatever the window manager or
// the compositor (if any) would do.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

class CWindowPlacement
{
public:
    // `wanted` moved the least so that it lies inside `area`; a window larger than `area` keeps
    // its size and its top-left corner in the area.
    static QRect keptInside(const QRect& wanted, const QRect& area);
    // A rectangle of `size` centred on `over`.
    static QRect centredOn(const QSize& size, const QRect& over);
    // The available area of the screen that holds `point` (the primary screen when none does).
    static QRect availableAt(const QPoint& point);
    // Makes the native window of top-level `tool` transient for the window of `owner` (null
    // owner: none). Creates the native window of `tool` when it has none yet.
    static void setOwner(QWidget* tool, QWidget* owner);
    // Shows `tool` (again) on top of its owner: shown, raised and, unless it takes no focus,
    // activated.
    static void showRaised(QWidget* tool);
};
