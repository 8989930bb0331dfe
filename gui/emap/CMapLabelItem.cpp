/*
 * Draws one mark on a map and turns mouse input on it into signals and into changes of its map
 * element. The element's tag picks the icon, and for a camera its id gives the label. All
 * rectangles are computed from the label's width, so hit areas and painting follow each new text.
 * In edit mode a drag moves the mark, and the release stores the position in the element. A timer
 * drives the alarm blinking by switching the label colour.
 */
#include "emap/CMapLabelItem.h"

#include "emap/CMapDocument.h"
#include "emap/CMapScene.h"
#include "ground/CSkin.h"
#include "widgets/CDeviceTrees.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>
#include <QTimerEvent>

#include <cstring>

namespace {
constexpr int kBlinkIntervalMs = 400;
}

CMapLabelItem::CMapLabelItem(tinyxml2::XMLElement* element, bool editable, const CDeviceTrees* cameras,
                             QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , m_element(element)
    , m_cameras(cameras)
    , m_text(QStringLiteral("new item"))
    , m_editable(editable)
{
    setAcceptHoverEvents(true);
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    // The mark keeps its size on screen whatever the zoom.
    setFlags(QGraphicsItem::ItemIgnoresTransformations);
    // Every rectangle of the mark needs these metrics, so they exist before refresh() can change
    // the label.
    m_fontMetrics = std::make_unique<QFontMetricsF>(font());
    refresh();
}

CMapLabelItem::~CMapLabelItem() = default;

// Tags not compared here keep the kind they had, 1 at first. Only a Camera gets its label here;
// other elements keep the one they have, "new item" at the start.
void CMapLabelItem::refresh()
{
    if (!m_element)
        return;
    const char* name = m_element->Name();
    if (std::strcmp(name, "AlarmDev") == 0) {
        m_kind = 0;
    } else if (std::strcmp(name, "Camera") == 0) {
        m_kind = 1;
        int device = 0;
        int channel = 0;
        CMapDocument::parseCameraId(CMapDocument::text(m_element, "id"), &device, &channel);
        setText(m_cameras ? m_cameras->cameraTitle(device, channel) : QString());
    } else if (std::strcmp(name, "Device") == 0) {
        m_kind = 1;
    }
}

void CMapLabelItem::setText(const QString& text)
{
    if (text == m_text)
        return;
    // Has to come before the text changes: boundingRect() depends on the text's width, and the
    // scene must learn of the old area first.
    prepareGeometryChange();
    m_text = text;
    update();
}

qreal CMapLabelItem::textWidth() const
{
    return m_fontMetrics->horizontalAdvance(m_text);
}

QPointF CMapLabelItem::iconPos() const
{
    return {-8, -18};
}

QRectF CMapLabelItem::textRect() const
{
    return {12, -20, textWidth(), 21};
}

QRectF CMapLabelItem::closeRect() const
{
    if (!m_editable)
        return {};
    return {textWidth() + 10, -20, 16, 16};
}

QRectF CMapLabelItem::boundingRect() const
{
    // Covers label and close button. For a text 60 wide the label spans x 12 to 72, the close
    // button 70 to 86 and this rectangle -10 to 90.
    return {-10, -21, textWidth() + 40, 26};
}

QPainterPath CMapLabelItem::shape() const
{
    QPainterPath path;
    // Mouse hits are tested against this ellipse, so the corners of the bounding rectangle do not
    // react.
    path.addEllipse(boundingRect());
    return path;
}

void CMapLabelItem::drawIcon(QPainter* painter, const QPointF& pos)
{
    painter->drawPixmap(
        pos,
        QPixmap(m_kind != 0 ? QStringLiteral(":/images/map_camera.png") : QStringLiteral(":/images/map_Alarm.png")));
}

void CMapLabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    QRectF box = boundingRect();
    box.adjust(1, 1, -4, -4);
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter->setOpacity(0.6);
    // The shift stays in force for the rest of the painting, so icon, label and close button move
    // with the box.
    if (option->state & QStyle::State_Sunken)
        painter->translate(2, 2);
    else if (option->state & QStyle::State_MouseOver)
        painter->translate(-2, -2);
    painter->drawRoundedRect(box, 3, 3, Qt::AbsoluteSize);
    painter->setOpacity(1);
    drawIcon(painter, iconPos());
    painter->setPen(QColor(static_cast<Qt::GlobalColor>(m_textColor)));
    painter->drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    if (m_editable && (option->state & QStyle::State_MouseOver))
        painter->drawPixmap(closeRect().topLeft(), QPixmap(getSkinPath() + QStringLiteral("/buttons/tab_close.png")));
}

void CMapLabelItem::removeElement()
{
    CMapDocument::deleteElement(m_element);
    // The element is freed by now; refresh() and the mouse release test for null before they use
    // it.
    m_element = nullptr;
}

void CMapLabelItem::connectToScene()
{
    // Works only once the item has been added to its scene; without a map scene nothing is
    // connected.
    auto* mapScene = qobject_cast<CMapScene*>(scene());
    if (!mapScene)
        return;
    connect(this, qOverload<>(&CMapLabelItem::Clicked), mapScene, qOverload<>(&CMapScene::itemClicked));
    connect(this, qOverload<QString>(&CMapLabelItem::Clicked), mapScene, qOverload<QString>(&CMapScene::itemClicked));
    connect(this, qOverload<void*>(&CMapLabelItem::Clicked), mapScene, qOverload<void*>(&CMapScene::itemClicked));
    connect(this, qOverload<>(&CMapLabelItem::DoubleClicked), mapScene, qOverload<>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<QString>(&CMapLabelItem::DoubleClicked), mapScene,
            qOverload<QString>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<void*>(&CMapLabelItem::DoubleClicked), mapScene,
            qOverload<void*>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<>(&CMapLabelItem::RClicked), mapScene, qOverload<>(&CMapScene::itemRClicked));
    connect(this, qOverload<QString>(&CMapLabelItem::RClicked), mapScene, qOverload<QString>(&CMapScene::itemRClicked));
    connect(this, qOverload<void*>(&CMapLabelItem::RClicked), mapScene, qOverload<void*>(&CMapScene::itemClicked));
    // Queued: the removal deletes this item, which must not happen inside its own mouse handler.
    connect(this, &CMapLabelItem::itemRmoved, mapScene, qOverload<QString>(&CMapScene::removeItem),
            Qt::QueuedConnection);
    connect(this, &CMapLabelItem::itemMoved, mapScene, &CMapScene::itemChanged);
}

void CMapLabelItem::start(int)
{
    // A repeated start keeps the running timer, so the blinking rhythm is not disturbed. The loop
    // count is not used.
    if (m_timerId == 0)
        m_timerId = startTimer(kBlinkIntervalMs);
}

void CMapLabelItem::stop(int)
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    // White is the resting colour; it is restored whichever blink phase the stop falls in.
    m_textColor = Qt::white;
    update();
}

void CMapLabelItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QGraphicsWidget::timerEvent(event);
        return;
    }
    // The first tick turns white into green; after that green and red alternate every 400 ms.
    m_textColor = m_textColor == Qt::green ? Qt::red : Qt::green;
    update();
}

void CMapLabelItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    // The close button is painted only under the mouse, so the mark is drawn again without it.
    update();
    QGraphicsWidget::hoverLeaveEvent(event);
}

// The base handler is not called: it ignores a press on an item that is neither selectable nor
// movable, and the item would then receive no move or release.
void CMapLabelItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Outside edit mode closeRect() is null and contains no point, so removal cannot be asked
        // for. A hit on the button starts no drag and emits no click.
        if (closeRect().contains(event->pos().toPoint())) {
            emit itemRmoved(m_key);
            return;
        }
        m_pressed = m_editable;
        m_pressPos = pos();
        m_pressScenePos = event->scenePos();
        emit Clicked();
        emit Clicked(m_key);
        emit Clicked(static_cast<void*>(this));
    } else if (event->button() == Qt::RightButton) {
        emit RClicked();
        emit RClicked(m_key);
        emit RClicked(static_cast<void*>(this));
    }
}

void CMapLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The position comes from the whole way since the press, not from small steps, so rounding
    // does not add up. A mark at (100, 50) pressed at (105, 45) and dragged to (125, 65) goes to
    // (120, 70).
    if (m_editable && m_pressed)
        setPos(event->scenePos() - m_pressScenePos + m_pressPos);
}

void CMapLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    m_pressed = false;
    if (m_editable && event->button() == Qt::LeftButton) {
        // The element may have been taken out of the document; then there is nowhere to store the
        // position. A plain click in edit mode also passes here and reports a move.
        if (m_element)
            m_element->SetAttribute("pos", CMapDocument::formatPos(pos().toPoint()).constData());
        emit itemMoved();
    }
    update();
}

void CMapLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit DoubleClicked();
        emit DoubleClicked(m_key);
        emit DoubleClicked(static_cast<void*>(this));
    }
    update();
}
