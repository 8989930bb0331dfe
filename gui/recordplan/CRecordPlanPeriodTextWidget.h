// The hour scale above the day bars: the hours 0 to 24 over long ticks, short ticks at the
// half hours, at the same x positions as the bars' hour lines.
#pragma once

#include <QWidget>

class CRecordPlanPeriodTextWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kLabelBox = 12;
    static constexpr int kMargin = 6;
    static constexpr int kTickLength = 8;

    explicit CRecordPlanPeriodTextWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
