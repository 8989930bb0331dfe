/*
 * Paints a frameless window in three layers: a gradient title band, the body under it, and a
 * translucent line where they meet, with the window title centred in the band. Moving it is left
 * to the dragger installed in the constructor.
 */
#include "widgets/CWindow.h"

#include "ground/CSkin.h"
#include "widgets/CWindowDragger.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {

constexpr int kTitleBand = 55;

} // namespace

CWindow::CWindow(QWidget* parent) : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Laid-out contents start below the title band.
    setContentsMargins(6, 38, 6, 6);
    CWindowDragger::install(this, CWindowDragger::SystemMove);
}

void CWindow::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    QLinearGradient band(0, 0, 0, kTitleBand);
    band.setColorAt(0, getSkinColor(SkinTitleBackBegin));
    band.setColorAt(1, getSkinColor(SkinTitleBackEnd));
    painter.fillRect(QRect(QPoint(0, 0), QPoint(w - 1, kTitleBand - 1)), band);
    painter.fillRect(QRect(QPoint(0, kTitleBand + 1), QPoint(w - 1, h - 1)), getSkinColor(SkinLoginBack));
    painter.setOpacity(0.6);
    // Corner points are inclusive: the band fills rows 0 to 54, the body starts at 56, and this
    // strip covers 55 to 57. It blends with what is already there, so it has to follow the body.
    painter.fillRect(QRect(QPoint(1, kTitleBand), QPoint(w, kTitleBand + 2)), getSkinColor(SkinBorder));
    painter.setOpacity(1);

    QFont font = painter.font();
    font.setPointSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x39, 0x39, 0x39));
    painter.drawText(QRect(QPoint(0, 0), QPoint(w - 1, kTitleBand - 1)), Qt::AlignCenter, windowTitle());
}
