// The one way a frameless window is moved: by a left-button drag of a point where no child
// widget lies (or of any point its children pass on), following the mouse or, where asked,
// handing the move to the window manager. It also cuts a window to a rounded rectangle. The
// dragger watches its window's mouse events (it is the window's child and event filter), or
// those of a grip inside it (a title bar), so windows need no mouse handlers of their own for it.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

class CWindowDragger : public QObject
{
    Q_OBJECT
public:
    enum Option : int {
        // A press a child passed on (a label, a picture) starts a drag too: for small tips whose
        // surface is all labels.
        GripAnywhere = 1,
        // The window manager moves the window where it can (it then keeps it on the screen and
        // snaps it as the desktop does); elsewhere the window follows the mouse.
        SystemMove = 2,
    };

    // Makes `window` draggable by its empty areas (see Option); the dragger lives as the
    // window's child. Other buttons and presses on children reach the window as before.
    static CWindowDragger* install(QWidget* window, int options = 0);
    // Makes `window` draggable by `grip` (a title bar inside it): presses on the grip's empty
    // areas move the window. The dragger lives as the grip's child.
    static CWindowDragger* installGrip(QWidget* grip, QWidget* window, int options = 0);
    // Sets the window mask: a rounded rectangle of the window's size whose corners are quarter
    // arcs of radius `radius`. Called on every resize.
    static void setRoundedMask(QWidget* window, int radius);

signals:
    // Just before the window follows the mouse (a maximised window is restored here first).
    void aboutToMove();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CWindowDragger(QWidget* grip, QWidget* window, int options);

    QWidget* m_grip; // whose presses start a drag: the window itself or a bar inside it
    QWidget* m_window;
    int m_options;
    bool m_dragging = false;
    QPoint m_offset; // the press point relative to the window's top-left corner
};
