/*
 * Converts between pixels and times for the playback axis. Geometry and zoom changes pass through
 * recompute, which derives the middle, label spacing and seconds per pixel. timeAtX counts from
 * the anchor and drag offset, while xForTime counts from the centre time that scrollBy keeps.
 */
#include "playback/CTimeScale.h"

#include <QTime>

#include <cmath>

CTimeScale::CTimeScale() : m_anchor(QDate::currentDate(), QTime(12, 0, 0)), m_centre(m_anchor)
{
    recompute();
}

void CTimeScale::setGeometry(int widgetWidth, int labelWidth)
{
    m_halfLabel = labelWidth / 2;
    m_w = widgetWidth - 2 * m_halfLabel;
    recompute();
}

void CTimeScale::recompute()
{
    // An axis narrower than its two half labels keeps one pixel for the mapping, so no time
    // lies at an infinite distance; it has no room for labels and shows none.
    const double w = m_w >= 1 ? m_w : 1;
    m_mid = std::floor(w / 2 + 0.5);
    m_labelSpacing = m_w >= 1 ? static_cast<int>(m_w / 12 + 0.5) : 0;
    m_secondsPerPixel = m_span / w;
}

// Replaces the date of anchor and centre alike, keeping their times of day and the drag offset.
void CTimeScale::setDate(const QDate& date)
{
    if (!date.isValid())
        return;
    m_anchor.setDate(date);
    m_centre.setDate(date);
}

double CTimeScale::labelCorrection(double b) const
{
    if (b == 0 || m_labelSpacing == 0)
        return 0;
    // With 1000 pixels for 24 h, a label step is 7200 s but 83 rounded pixels cover only 7171.2 s,
    // so each whole label passed adds 28.8 s; b = 200 passes two and gives 57.6 s.
    const double k = std::floor(b / m_labelSpacing);
    return k * m_labelStep - k * m_secondsPerPixel * m_labelSpacing;
}

void CTimeScale::scrollBy(double dx)
{
    m_offset = static_cast<int>(m_offset + dx);
    m_correction = labelCorrection(m_offset);
    m_centre = m_anchor.addSecs(static_cast<qint64>(-(m_offset * m_secondsPerPixel) - m_correction));
}

bool CTimeScale::zoomOut()
{
    if (m_span >= kWidestSpan)
        return false;
    m_labelStep *= 2;
    m_span *= 2;
    recompute();
    // Half the offset at twice the seconds per pixel is the same time, so the centre time can
    // stay.
    m_offset /= 2;
    return true;
}

bool CTimeScale::zoomIn()
{
    if (m_span <= kNarrowestSpan)
        return false;
    m_labelStep /= 2;
    m_span /= 2;
    recompute();
    m_offset *= 2;
    return true;
}

QDateTime CTimeScale::timeAtX(int x) const
{
    const double b = x - m_mid - m_offset - m_halfLabel + 1;
    return m_anchor.addSecs(static_cast<qint64>(b * m_secondsPerPixel + labelCorrection(b)));
}

int CTimeScale::xForTime(const QDateTime& time) const
{
    QDateTime t = time;
    if (!t.isValid())
        t = QDateTime(m_centre.date(), time.time().isValid() ? time.time() : QTime(0, 0, 1));
    const double seconds = static_cast<double>(m_centre.secsTo(t));
    const double x = seconds / m_secondsPerPixel + m_mid + m_halfLabel - 3;
    // Far-away times land far off the bar; keep them inside int.
    if (x > 1e9)
        return 1000000000;
    if (x < -1e9)
        return -1000000000;
    return static_cast<int>(x);
}
