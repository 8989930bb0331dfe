/*
 * Shows one record as a graphics item and, in edit status, lets the left mouse button change its
 * area. The press picks moving or resizing and creates a preview child; mouse moves alter just
 * that preview, and the release copies its geometry to the item and to the bound record. m_width
 * and m_height are the outer size, which includes a margin of kHandleSize around the drawn box, so
 * going from box to item adds the margin and the reverse subtracts it. syncHandles has to follow a
 * change of size, selection or edit status.
 */
#include "tvwall/CDecoderItem.h"

#include "tvwall/CXmlDecoderPreProgramManager.h"
#include "tvwall/DecoderDragStream.h"
#include "tvwall/EResizeFocus.h"

#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPen>

#include <cmath>

CDecoderItem::CDecoderItem(QGraphicsItem* parent) : CDecoderItem(QString(), parent) {}

CDecoderItem::CDecoderItem(const QString& name, QGraphicsItem* parent) : QGraphicsWidget(parent), m_name(name)
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable);
    setAcceptDrops(true);
    setAcceptHoverEvents(true);
    // The handles are child items, so Qt deletes them together with this item. Their places come
    // from syncHandles, which first runs on a selection change, setEditStatus or setWnd.
    for (int type = EResizeFocus::Top; type <= EResizeFocus::TopLeft; ++type)
        m_handles.append(new EResizeFocus(kHandleSize, type, this));
}

QStringList CDecoderItem::mimeTypes() const
{
    return {QString::fromLatin1(DecoderDrag::kMimeType)};
}

QRectF CDecoderItem::boundingRect() const
{
    return QRectF(0, 0, m_width, m_height);
}

// QGraphicsWidget takes its shape from its own layout size, which this class does not set, so hit
// tests need a path built from m_width and m_height.
QPainterPath CDecoderItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

// The casts drop fractions, which keeps the frame on whole coordinates: an item of 100 by 80 gives
// the box (6, 6, 88, 68).
QRectF CDecoderItem::boxRect() const
{
    const int s = static_cast<int>(kHandleSize);
    return QRectF(s, s, static_cast<int>(m_width) - 2 * s, static_cast<int>(m_height) - 2 * s);
}

void CDecoderItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->fillRect(boxRect(), QColor::fromRgba(m_color));
    painter->setPen(QPen(Qt::white));
    painter->drawRect(boxRect());
    painter->drawText(boundingRect(), Qt::AlignCenter, m_name);
}

void CDecoderItem::syncHandles()
{
    const double s = kHandleSize;
    const double w = m_width;
    const double h = m_height;
    // Indexed by resizeType, so the order, clockwise from Top to TopLeft, must match those values.
    // Handles sit one unit inside the box: at 100 by 80 the Right handle starts at (87, 36) and,
    // being 6 wide, ends at 93, while the box ends at 94.
    const QPointF places[8] = {
        {w / 2 - s / 2 - 1, s + 1},         {w - 2 * s - 1, s + 1},
        {w - 2 * s - 1, h / 2 - s / 2 - 1}, {w - 2 * s - 1, h - 2 * s - 1},
        {w / 2 - s / 2 - 1, h - 2 * s - 1}, {s + 1, h - 2 * s - 1},
        {s + 1, h / 2 - s / 2 - 1},         {s + 1, s + 1},
    };
    const bool shown = isSelected() && m_editStatus;
    for (EResizeFocus* handle : m_handles) {
        handle->setPos(places[handle->resizeType()]);
        handle->setVisible(shown);
    }
}

QVariant CDecoderItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    const QVariant result = QGraphicsWidget::itemChange(change, value);
    // This notification comes after the state has changed, so isSelected() in syncHandles already
    // gives the new value.
    if (change == ItemSelectedHasChanged)
        syncHandles();
    return result;
}

void CDecoderItem::setWnd(PreProgramWnd* wnd)
{
    if (!wnd)
        return;
    // Must come before the size changes, because the scene still needs the old bounding rectangle
    // to update its index and repaint the area left behind.
    prepareGeometryChange();
    // Kept as a bare pointer and used by later clicks and drags, so the record must stay at this
    // address while it is bound. A null argument returns earlier and leaves the previous binding
    // in place.
    m_wnd = wnd;
    m_name = wnd->name;
    // Binding resets the colour, so a caller wanting another one must call setColor after setWnd.
    m_color = kConnectedColor;
    // A hand-edited file may hold any numbers: keep the item drawable.
    m_width = static_cast<double>(wnd->width());
    m_height = static_cast<double>(wnd->height());
    setPos(wnd->left, wnd->top);
    syncHandles();
    update();
}

void CDecoderItem::setEditStatus(bool edit)
{
    m_editStatus = edit;
    syncHandles();
}

void CDecoderItem::setColor(QRgb color)
{
    m_color = color;
    update();
}

bool CDecoderItem::isOutsideWall() const
{
    if (!m_preview)
        return false;
    // Tests the preview, not the item with its margin. Edges are rounded first, so tiny overshoots
    // pass: a right edge of 2000.4 counts as 2000, while 2000.5 becomes 2001 and is outside.
    const QRectF area = m_preview->sceneBoundingRect();
    const double left = std::round(area.left());
    const double top = std::round(area.top());
    return left < 0 || top < 0 || std::round(area.left() + area.width()) > kWallWidth
        || std::round(area.top() + area.height()) > kWallHeight;
}

void CDecoderItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    QGraphicsWidget::contextMenuEvent(event);
}

void CDecoderItem::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    event->setAccepted(m_editStatus);
}

void CDecoderItem::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    event->accept();
}

void CDecoderItem::hoverEnterEvent(QGraphicsSceneHoverEvent* event)
{
    // Chosen on entry, so a change of edit status under a resting pointer shows at the next entry.
    setCursor(m_editStatus ? Qt::SizeAllCursor : Qt::ArrowCursor);
    QGraphicsWidget::hoverEnterEvent(event);
}

void CDecoderItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CDecoderItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Returning without ignoring the event leaves it accepted, so Qt still delivers the matching
    // release here, which is where a right click is reported.
    if (!m_editStatus || event->button() != Qt::LeftButton)
        return;
    // The topmost item under the pointer decides the mode: one of this item's own handles means
    // resizing, anything else means moving.
    QGraphicsItem* top = scene() ? scene()->itemAt(event->scenePos(), QTransform()) : nullptr;
    m_pressedHandle = top && top->type() == EResizeFocus::Type && top->parentItem() == this
        ? static_cast<EResizeFocus*>(top)
        : nullptr;
    m_mode = m_pressedHandle ? Resizing : Moving;
    m_lastX = event->scenePos().x();
    m_lastY = event->scenePos().y();
    // A preview may remain from a press whose release did not complete the edit; without this it
    // would stay on the item as a second frame.
    delete m_preview;
    m_preview = new QGraphicsRectItem(boxRect(), this);
    QPen pen = m_preview->pen();
    pen.setColor(Qt::white);
    pen.setStyle(Qt::DotLine);
    m_preview->setPen(pen);
    // The base handler performs the selection. The item itself does not follow the pointer,
    // because mouseMoveEvent does not call the base version.
    if (m_mode == Moving)
        QGraphicsWidget::mousePressEvent(event);
}

void CDecoderItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_editStatus || !(event->buttons() & Qt::LeftButton) || !m_preview)
        return;
    const double dx = event->scenePos().x() - m_lastX;
    const double dy = event->scenePos().y() - m_lastY;
    // While resizing, m_lastX and m_lastY stay at the press point, so dx and dy are total
    // distances applied to the unchanged item size, not to the previous preview.
    if (m_mode == Resizing && m_pressedHandle) {
        const double s = kHandleSize;
        double x = s;
        double y = s;
        double w = m_width - 2 * s;
        double h = m_height - 2 * s;
        // A side that moves left or top shifts the origin and shrinks the size equally, which
        // holds the opposite side still. With width 100 the box starts at 6 and is 88 wide;
        // dragging Left by 10 gives x 16 and width 78, so the right edge remains 94.
        switch (m_pressedHandle->resizeType()) {
        case EResizeFocus::Top:
            y += dy, h -= dy;
            break;
        case EResizeFocus::TopRight:
            y += dy, h -= dy, w += dx;
            break;
        case EResizeFocus::Right:
            w += dx;
            break;
        case EResizeFocus::BottomRight:
            w += dx, h += dy;
            break;
        case EResizeFocus::Bottom:
            h += dy;
            break;
        case EResizeFocus::BottomLeft:
            x += dx, w -= dx, h += dy;
            break;
        case EResizeFocus::Left:
            x += dx, w -= dx;
            break;
        default:
            x += dx, y += dy, w -= dx, h -= dy;
            break;
        }
        if (w < kMinBox || h < kMinBox)
            return;
        // The wall test needs the preview in its new place, so the rectangle is set first and put
        // back if it fails.
        const QRectF before = m_preview->rect();
        m_preview->setRect(x, y, w, h);
        if (isOutsideWall())
            m_preview->setRect(before);
        return;
    }
    m_preview->moveBy(dx, dy);
    // Moving works in steps, unlike resizing: the reference point advances so that the next event
    // adds just its own distance.
    m_lastX = event->scenePos().x();
    m_lastY = event->scenePos().y();
    if (isOutsideWall())
        m_preview->moveBy(-dx, -dy);
}

void CDecoderItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_editStatus && event->button() == Qt::LeftButton) {
        if (!m_preview)
            return;
        const QRectF oldArea = sceneBoundingRect();
        const double s = kHandleSize;
        // Must be read before setPos, since the preview is a child and would shift along. After
        // the Left drag above, the item moves right by 10 and becomes 78 + 12 = 90 wide. The scene
        // point goes straight to setPos, which presumes that parent and scene coordinates agree.
        const QPointF topLeft = m_preview->mapToScene(m_preview->rect().topLeft()) - QPointF(s, s);
        prepareGeometryChange();
        m_width = m_preview->rect().width() + 2 * s;
        m_height = m_preview->rect().height() + 2 * s;
        setPos(topLeft);
        delete m_preview;
        m_preview = nullptr;
        if (m_mode == Resizing && scene())
            scene()->update(oldArea);
        syncHandles();
        if (m_wnd) {
            m_wnd->left = static_cast<int>(pos().x());
            m_wnd->top = static_cast<int>(pos().y());
            // The record's right and bottom are inclusive: left 50 with width 100 gives right 149.
            m_wnd->right = m_wnd->left + static_cast<int>(m_width) - 1;
            m_wnd->bottom = m_wnd->top + static_cast<int>(m_height) - 1;
        }
        return;
    }
    if (event->button() == Qt::RightButton && m_wnd)
        emit rightClicked(m_wnd->devID);
}

void CDecoderItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // The base version calls mousePressEvent, so in edit status a left double click also creates a
    // preview, which the following release applies and removes.
    QGraphicsWidget::mouseDoubleClickEvent(event);
    if (m_wnd)
        emit doubleClicked(m_wnd->devID);
}
