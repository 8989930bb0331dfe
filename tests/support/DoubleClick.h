// Double-clicks a widget as a hand does: press, release, double-click, release.
// QTest's widget double-click alone leaves the left button marked as held for every later
// synthetic mouse event of the process, so a later right-click arrives as left+right and a
// handler that wants the right button alone ignores it. The closing release clears that mark.
#pragma once

#include <QPoint>
#include <QTest>
#include <QWidget>

inline void doubleClickAt(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseDClick(widget, button, {}, at);
    QTest::mouseRelease(widget, button, {}, at);
}
