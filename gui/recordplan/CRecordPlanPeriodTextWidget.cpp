/*
 * Paints the scale in one pass of 49 half-hour steps: even steps get a number and a long tick, odd
 * ones a short tick.
 */
#include "recordplan/CRecordPlanPeriodTextWidget.h"

#include <QPainter>

CRecordPlanPeriodTextWidget::CRecordPlanPeriodTextWidget(QWidget* parent) : QWidget(parent) {}

void CRecordPlanPeriodTextWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    QFont font = painter.font();
    font.setPointSize(9);
    font.setWeight(QFont::Light);
    painter.setFont(font);
    const int inner = width() - 2 * kMargin;
    const int bottom = kLabelBox + kTickLength;
    for (int i = 0; i <= 48; ++i) {
        const int x = kMargin + inner * i / 48;
        if (i % 2 == 0) {
            // The box is 12 wide and starts 6 left of the tick, which centres the number: at width
            // 492, hour 12 has its tick at x 246 and its box from 240.
            painter.drawText(QRect(inner * i / 48, 0, kLabelBox, kLabelBox), Qt::AlignCenter, QString::number(i / 2));
            painter.drawLine(x, kLabelBox, x, bottom);
        } else {
            painter.drawLine(x, bottom - kTickLength / 2, x, bottom);
        }
    }
}
