/*
 * Paints one day of its own copy of the week in layers: cell backgrounds, then the periods, then
 * the grid lines. Setting a week replaces the copy and asks for a repaint. Seconds and hours are
 * scaled to pixels by equal integer arithmetic, so a period that starts on the hour starts exactly
 * at that hour's line.
 */
#include "recordplan/CRecordPlanTimWeekDayWidget.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kDaySeconds = 86400;
const QColor kCell(112, 146, 190);
const QColor kGrid(240, 240, 240);

// The band of each kind bit, top to bottom, and its colour.
struct Band {
    int bit;
    QColor colour;
};
// The position in the table is the band's row on the bar, so reordering the entries moves the
// kinds.
const Band kBandOf[CRecordPlanTimWeekDayWidget::kBands] = {{4, QColor(0, 255, 0)},
                                                           {2, QColor(128, 238, 255)},
                                                           {1, QColor(255, 0, 0)}};

// A rectangle from x1 to x2 and y1 to y2, both ends included.
QRect Span(int x1, int y1, int x2, int y2)
{
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
}

} // namespace

CRecordPlanTimWeekDayWidget::CRecordPlanTimWeekDayWidget(int day, QWidget* parent) : QWidget(parent), m_day(day) {}

bool CRecordPlanTimWeekDayWidget::setRecordPlanTime(const Pelk_RecordPlanTime& time)
{
    m_time = time;
    update();
    return true;
}

int CRecordPlanTimWeekDayWidget::xOf(int seconds, int width)
{
    // 64 bits, because the product with 86400 would overflow an int once the inner width passes
    // 24855. At width 492, noon gives 6 + 480 * 43200 / 86400 = 246.
    const qint64 inner = width - 2 * kMargin;
    return kMargin + static_cast<int>(inner * std::clamp(seconds, 0, kDaySeconds) / kDaySeconds);
}

void CRecordPlanTimWeekDayWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int inner = w - 2 * kMargin;
    const int top = (height() - kBands * kBandHeight) / 2;
    const auto hourX = [&](int hour) { return kMargin + inner * hour / 24; };

    for (int band = 0; band < kBands; ++band)
        for (int hour = 0; hour < 24; ++hour)
            painter.fillRect(Span(hourX(hour) + 1, top + band * kBandHeight + 1, hourX(hour + 1) - 1,
                                  top + (band + 1) * kBandHeight - 1),
                             kCell);

    if (m_day >= 0 && m_day < 7) {
        for (const Pelk_RecordPlanPeriod& period : m_time.days[m_day].periods) {
            const int start = xOf(period.StartTime, w);
            // The end pixel is left to the next period: at width 492 one ending at noon stops at
            // 245 and one starting then begins at 246. A period too short to reach another pixel
            // gives end < start and is not drawn.
            const int end = xOf(period.EndTime, w) - 1;
            if (end < start) // empty, or ending before it starts
                continue;
            for (int band = 0; band < kBands; ++band)
                if (period.RecordType & kBandOf[band].bit)
                    painter.fillRect(Span(start, top + band * kBandHeight + 1, end, top + (band + 1) * kBandHeight - 1),
                                     kBandOf[band].colour);
        }
    }

    // Drawn last, since a period is filled straight across the hour lines it spans.
    painter.setPen(kGrid);
    for (int band = 0; band <= kBands; ++band)
        painter.drawLine(kMargin, top + band * kBandHeight, w - kMargin, top + band * kBandHeight);
    for (int hour = 0; hour <= 24; ++hour)
        painter.drawLine(hourX(hour), top, hourX(hour), top + kBands * kBandHeight);
}
