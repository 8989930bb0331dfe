/*
 * Shows a reduced map picture with a frame for the visible part and a dot for each item, in the
 * bottom right corner of its parent. Two scale factors tie it to the picture: positions coming in
 * are multiplied by them, mouse positions going out are divided. They are set with the picture, so
 * the aspect ratio has to be given before the picture and the items after it. Likewise the zoom
 * comes before the frame's position, which depends on it.
 */
#include "emap/CThumbnail.h"

#include <QAbstractScrollArea>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include <cmath>

namespace {
constexpr int kCollapsed = 15;
// A thumbnail taller than this is no overview; a ratio that asks for it is not a real view's.
constexpr int kMaxHeight = 4000;
} // namespace

CThumbnail::CThumbnail(QWidget* parent) : QWidget(parent)
{
    reset();
}

// Returns to the collapsed state with default sizes. The constructor uses it too, so the button is
// created on the first call and only unchecked on later ones.
void CThumbnail::reset()
{
    setFixedSize(kCollapsed, kCollapsed);
    m_width = 200;
    m_height = 150;
    m_zoom = 1;
    m_scaleX = 1;
    m_scaleY = 1;
    setFrame(m_width, m_height);
    m_framePos = QPoint(0, 0);
    m_itemPoints.clear();
    if (!m_toggleButton) {
        m_toggleButton = new QToolButton(this);
        m_toggleButton->setCheckable(true);
        m_toggleButton->setFixedSize(kCollapsed, kCollapsed);
        m_toggleButton->setStyleSheet(
            QStringLiteral("QToolButton{border:0px;background-image:url(:/images/topleft.png)}"
                           "QToolButton:checked{background-image:url(:/images/bottomright.png)}"));
        m_toggleButton->setWindowOpacity(0.8);
        connect(m_toggleButton, &QToolButton::clicked, this, &CThumbnail::showHide);
    }
    m_toggleButton->setChecked(false);
}

void CThumbnail::setFrame(int w, int h)
{
    m_frame = QPolygon({QPoint(0, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h)});
}

void CThumbnail::setPicture(const QPixmap& picture)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        m_picture = QPixmap();
        reset();
        update();
        return;
    }
    // The picture is stretched to fill the thumbnail, so each axis needs its own factor. At 200 x
    // 150 a 1000 x 600 picture gives 0.2 and 0.25, and an item at (500, 300) is drawn at (100,
    // 75).
    m_picture = picture.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_scaleX = static_cast<double>(m_width) / picture.width();
    m_scaleY = static_cast<double>(m_height) / picture.height();
    update();
}

void CThumbnail::setItems(const QMap<QString, QGraphicsWidget*>& items)
{
    m_itemPoints.clear();
    for (const QGraphicsWidget* item : items) {
        if (!item)
            continue;
        const QPoint pos = item->pos().toPoint();
        m_itemPoints.append(QPoint(static_cast<int>(pos.x() * m_scaleX), static_cast<int>(pos.y() * m_scaleY)));
    }
}

void CThumbnail::updateItems(QMap<QString, QGraphicsWidget*>& items)
{
    setItems(items);
    update();
}

void CThumbnail::setAspectRatio(double ratio)
{
    // A view of no width or height gives no ratio: the last valid one stays.
    if (!std::isfinite(ratio) || ratio <= 0)
        return;
    // The ratio is height over width: 0.75 gives 150 for a width of 200. Picture and scale factors
    // take the new height at the next setPicture().
    const double height = m_width * ratio;
    if (height < 1 || height > kMaxHeight)
        return;
    m_height = static_cast<int>(height);
}

void CThumbnail::scaled(double zoom)
{
    if (m_picture.isNull() || !std::isfinite(zoom) || zoom <= 0)
        return;
    m_zoom = zoom;
    // Below 1 the frame covers the whole thumbnail; at zoom 2 a 200 x 150 thumbnail gets a frame
    // of 100 x 75.
    if (zoom < 1)
        setFrame(m_width, m_height);
    else
        setFrame(static_cast<int>(m_width / zoom), static_cast<int>(m_height / zoom));
}

void CThumbnail::translate(int x, int y)
{
    if (m_zoom >= 1 && !m_picture.isNull()) {
        const QSize size = frameSize();
        // (x, y) is a picture point that the frame is centred on, hence half the size is taken
        // off.
        m_framePos = QPoint(static_cast<int>(x * m_scaleX - size.width() / 2),
                            static_cast<int>(y * m_scaleY - size.height() / 2));
    } else {
        m_framePos = QPoint(0, 0);
    }
}

void CThumbnail::translate(QPoint point)
{
    translate(point.x(), point.y());
}

void CThumbnail::showHide(bool show)
{
    if (show) {
        // One pixel more each way, so the frame's right and bottom lines at m_width and m_height
        // still lie inside the widget.
        setFixedSize(m_width + 1, m_height + 1);
    } else {
        setFixedSize(kCollapsed, kCollapsed);
        hide();
        QWidget::show();
    }
}

void CThumbnail::emitPoint(QPointF position)
{
    if (m_picture.isNull() || m_scaleX <= 0 || m_scaleY <= 0)
        return;
    // The reverse of the scaling in setItems(): with factors 0.2 and 0.25 a click at (100, 75)
    // asks for (500, 300).
    emit translateto(QPoint(static_cast<int>(position.x() / m_scaleX), static_cast<int>(position.y() / m_scaleY)));
}

void CThumbnail::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emitPoint(event->position());
}

void CThumbnail::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no single button, so the set of held buttons is tested.
    if (event->buttons() & Qt::LeftButton)
        emitPoint(event->position());
}

void CThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.save();
    if (!m_picture.isNull())
        painter.drawPixmap(QRect(0, 0, m_width, m_height), m_picture);
    painter.translate(m_framePos);
    painter.setPen(Qt::green);
    painter.drawPolygon(m_frame, Qt::OddEvenFill);
    // Undoes the frame's shift; the dots are stored in thumbnail coordinates.
    painter.restore();
    painter.setPen(QPen(Qt::red, 3));
    for (const QPoint& point : m_itemPoints)
        painter.drawEllipse(point, 3, 3);
}

void CThumbnail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QWidget* host = parentWidget();
    if (!host)
        return;
    auto* area = qobject_cast<QAbstractScrollArea*>(host);
    // The viewport leaves out the scroll bars, so the thumbnail does not cover them. As this runs
    // on each change of its own size, the thumbnail grows and shrinks from the bottom right
    // corner.
    const QSize space = area ? area->viewport()->size() : host->size();
    move(space.width() - width(), space.height() - height());
}
