// The visible window of CFancyDialog: a frameless top-level frame with a painted title band.
// A press on a spot no child widget covers hands the move to the window system, so the operator
// drags it by its painted surface. Where the window system does not take the move (offscreen,
// some X11 window managers) the window follows the mouse itself.
#pragma once

#include <QFrame>

class CWindow : public QFrame
{
    Q_OBJECT
public:
    explicit CWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
