// The bar of one day of a channel's week: three bands (Normal, Motion, Alarm) over a grid of
// the day's 24 hours, each period painted in the bands of the kinds it records.
#pragma once

#include "PelkClient.h"

#include <QWidget>

class CRecordPlanTimWeekDayWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMargin = 6;
    static constexpr int kBandHeight = 14;
    static constexpr int kBands = 3;

    CRecordPlanTimWeekDayWidget(int day, QWidget* parent = nullptr);

    bool setRecordPlanTime(const Pelk_RecordPlanTime& time);
    int day() const { return m_day; }

    // x of a second of the day in a bar `width` wide (times outside the day are clamped).
    static int xOf(int seconds, int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_day = 0;
    Pelk_RecordPlanTime m_time;
};
