// Frameless windows of the shell are moved by dragging any point where no child widget lies,
// and are cut to a rounded rectangle. The dragger watches its window's mouse events (it is the
// window's child and event filter), so dialogs need no mouse handlers of their own.
#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

class CWindowDragger : public QObject
{
    Q_OBJECT
public:
    // Makes `window` draggable by its empty areas; the dragger lives as the window's child.
    static CWindowDragger* install(QWidget* window);
    // Sets the window mask: a rounded rectangle of the window's size whose corners are quarter
    // arcs of radius `radius`. Called on every resize.
    static void setRoundedMask(QWidget* window, int radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit CWindowDragger(QWidget* window);

    QWidget* m_window;
    bool m_dragging = false;
    QPoint m_offset; // the press point relative to the window's top-left corner
};
