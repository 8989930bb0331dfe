// What a tool window (a top-level window that serves another one, such as the TV wall's output
// box) does to stay usable on any desktop, with or without a compositor: its owner's window is
// its transient parent, so the window manager keeps it above the owner, also after a click in
// the owner; it is raised and activated whenever it is shown again; and it lies on the screen.
#pragma once

#include <QRect>

class QWidget;

namespace ToolWindow {

// `wanted` moved, and cut where it is larger, so that it lies inside `area`.
QRect keptInside(const QRect& wanted, const QRect& area);

// Makes the window of `tool`'s parent widget the transient parent of the top-level `tool` and
// moves `tool` onto the screen its middle is on (the owner's screen when it is on none). The
// tool's window type must be one the window system treats as transient (Qt::Tool, Qt::Dialog):
// for a plain Qt::Window the X11 platform writes no WM_TRANSIENT_FOR.
void followOwner(QWidget* tool);

// Shows `tool` over its owner: it follows its owner, is shown, raised and activated, also
// when it was visible already (behind another window, say).
void present(QWidget* tool);

} // namespace ToolWindow
