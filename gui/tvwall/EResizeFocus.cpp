/*
 * Sets up a resize handle and picks its mouse cursor. The handle starts hidden and accepts hover
 * events, without which hoverEnterEvent would not run and the cursor from cursorFor would not
 * appear.
 */
#include "tvwall/EResizeFocus.h"

#include <QBrush>
#include <QCursor>

EResizeFocus::EResizeFocus(double size, int type, QGraphicsItem* parent)
    : QGraphicsRectItem(0, 0, size, size, parent), m_type(type), m_size(size)
{
    setBrush(QBrush(Qt::black));
    setAcceptHoverEvents(true);
    hide();
}

EResizeFocus::EResizeFocus(int type, QGraphicsItem* parent) : EResizeFocus(6, type, parent) {}

Qt::CursorShape EResizeFocus::cursorFor(int type)
{
    switch (type) {
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case Right:
    case Left:
        return Qt::SizeHorCursor;
    default:
        // Covers TopLeft and BottomRight, and also a type outside the enum.
        return Qt::SizeFDiagCursor;
    }
}

void EResizeFocus::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    setCursor(cursorFor(m_type));
    QGraphicsRectItem::hoverEnterEvent(event);
}

void EResizeFocus::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsRectItem::hoverLeaveEvent(event);
}
