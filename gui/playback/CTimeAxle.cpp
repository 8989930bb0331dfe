/*
 * Draws the date and a row of time labels with ticks, taking positions from m_scale. Changes of
 * date, scroll, zoom and width go into the scale first, and the repaint then reads them back.
 * Mouse and wheel events get no handling of their own here.
 */
#include "playback/CTimeAxle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>

CTimeAxle::CTimeAxle(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("TimeAxle"));
    m_scale.setGeometry(width(), labelWidth());
    setMouseTracking(true);
}

int CTimeAxle::labelWidth() const
{
    return QFontMetrics(font()).horizontalAdvance(QStringLiteral("00:00"));
}

void CTimeAxle::setDate(const QDate& date)
{
    m_scale.setDate(date);
    update();
}

void CTimeAxle::scrollBy(double dx)
{
    m_scale.scrollBy(dx);
    update();
}

void CTimeAxle::zoomIn()
{
    // Repaints only when the scale reports that the zoom changed.
    if (m_scale.zoomIn())
        update();
}

void CTimeAxle::zoomOut()
{
    if (m_scale.zoomOut())
        update();
}

void CTimeAxle::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
}
void CTimeAxle::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
}
void CTimeAxle::mouseMoveEvent(QMouseEvent* event)
{
    QFrame::mouseMoveEvent(event);
}
void CTimeAxle::wheelEvent(QWheelEvent* event)
{
    QFrame::wheelEvent(event);
}

void CTimeAxle::resizeEvent(QResizeEvent* event)
{
    m_scale.setGeometry(event->size().width(), labelWidth());
    QFrame::resizeEvent(event);
}

void CTimeAxle::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(Qt::gray));
    painter.translate(0, 10);
    painter.drawText(static_cast<int>(m_scale.mid() - 30), 0,
                     m_scale.anchorTime().date().toString(QStringLiteral("yyyy-MM-dd")));
    painter.translate(0, 10);
    if (!m_scale.hasLabels())
        return;

    const int half = static_cast<int>(m_scale.halfLabelWidth());
    const int spacing = m_scale.labelSpacing();
    const int step = static_cast<int>(m_scale.labelStep());
    // The x of label 0, which stands for the anchor time; label k lies k * spacing from it.
    const int home = static_cast<int>(m_scale.offset() + m_scale.mid());
    const QTime anchor = m_scale.anchorTime().time();
    auto drawLabel = [&](int x, const QTime& t) {
        painter.drawText(x, 0, t.toString(QStringLiteral("hh:mm")));
        const int tick = x + half - 1;
        painter.drawLine(tick, 1, tick, 10);
        return tick;
    };

    // Labels from label 0 to the right edge, then to the left edge. A label dragged far off
    // the axis is skipped to the first one near it, so a long drag does not cost a long loop.
    auto labelTime = [&](qint64 k) {
        // The double remainder keeps negative labels within a day: with a step of 3600, k = -1
        // gives 82800 seconds, and addSecs wraps past midnight to one hour before the anchor.
        const qint64 seconds = ((k * step) % 86400 + 86400) % 86400;
        return anchor.addSecs(static_cast<int>(seconds));
    };
    // With home = -500 and spacing 60, k starts at 8 and x at -20. Spacing must be positive, or
    // neither loop would end.
    qint64 k = home < -spacing ? (-home) / spacing : 0;
    int x = static_cast<int>(home + k * spacing);
    int tick = 0;
    do {
        tick = drawLabel(x, labelTime(k));
        ++k;
        x += spacing;
    } while (tick < width());
    // Mirrors the skip for the right side: home = 1000, width 600 and spacing 60 give k = -6 and x
    // = 640.
    k = home > width() + spacing ? -((home - width()) / spacing) : 0;
    x = static_cast<int>(home + k * spacing);
    while (x + half - 1 >= 0) {
        drawLabel(x, labelTime(k));
        --k;
        x -= spacing;
    }
}
