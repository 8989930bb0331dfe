/*
 * Draws one row of the time view from its segment lists and cursor time, turning times into pixels
 * through the shared axis on each repaint, so a scroll or zoom needs no change to the data.
 * Changing the data requests no repaint here; that is left to the caller.
 */
#include "playback/CTimePanelItem.h"

#include "playback/CTimeAxle.h"

#include <QPainter>

CTimePanelItem::CTimePanelItem(CTimeAxle* axle, int row, QWidget* parent) : QFrame(parent), m_axle(axle), m_row(row)
{
    setFixedHeight(kHeight);
}

void CTimePanelItem::clearAll()
{
    m_cursor = QDateTime();
    m_records.clear();
    m_highlights.clear();
}

void CTimePanelItem::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
}

void CTimePanelItem::paintSegment(QPainter& painter, const TimeSegment& segment) const
{
    QDateTime end = segment.end;
    // A segment that runs to midnight is stored with 00:00:00 of its own date.
    if (end.time() == QTime(0, 0, 0))
        end.setTime(QTime(23, 59, 59));
    const int x1 = m_axle->xForTime(segment.begin);
    const int x2 = m_axle->xForTime(end);
    // A rectangle from two points includes both corners, so a segment shorter than a pixel still
    // shows as one column.
    painter.fillRect(QRect(QPoint(x1, 0), QPoint(x2, height() - 4)), segment.colour);
}

void CTimePanelItem::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_axle)
        return;
    QPainter painter(this);
    painter.setOpacity(0.5);
    for (const TimeSegment& segment : m_records)
        paintSegment(painter, segment);
    // Drawn after the records and half transparent, so the recording colour shows through.
    for (const TimeSegment& segment : m_highlights)
        paintSegment(painter, segment);

    painter.setOpacity(1);
    painter.setPen(m_cursorColour);
    QDateTime cursor = m_cursor;
    const bool hasDate = cursor.date().isValid();
    // A row without a play time gets its line at 00:00:01 of the centre date, without the time
    // text.
    if (!cursor.isValid())
        cursor = QDateTime(hasDate ? cursor.date() : m_axle->scale().centreTime().date(), QTime(0, 0, 1));
    const int x = m_axle->xForTime(cursor);
    if (hasDate)
        painter.drawText(x, height() / 2, cursor.toString(QStringLiteral("hh:mm:ss")));
    painter.drawLine(x, 0, x, height());
}
