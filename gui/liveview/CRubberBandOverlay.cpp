#include "liveview/CRubberBandOverlay.h"

#include <QEvent>
#include <QPainter>

CRubberBandOverlay::CRubberBandOverlay(QWidget* surface) : QWidget(surface)
{
    setObjectName(QStringLiteral("RubberBand"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(surface->rect());
    surface->installEventFilter(this);
    hide();
}

void CRubberBandOverlay::setBand(QPoint start, QPoint current)
{
    m_start = start;
    m_current = current;
    setVisible(hasBand());
    if (hasBand()) {
        raise();
        update();
    }
}

bool CRubberBandOverlay::eventFilter(QObject* watched, QEvent* event)
{
    // The surface moves and resizes with the tile's layout and ratio: the overlay covers it.
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void CRubberBandOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::red, 1, Qt::SolidLine));
    // Down the start column, along the current row, up the current column, back along the start row.
    const QPoint corner1(m_start.x(), m_current.y());
    const QPoint corner2(m_current.x(), m_start.y());
    painter.drawLine(m_start, corner1);
    painter.drawLine(corner1, m_current);
    painter.drawLine(m_current, corner2);
    painter.drawLine(corner2, m_start);
}
