/*
 * Draws a window layout as white lines on gray beneath the normal tool button painting. paintEvent
 * asks sketchLines for the lines of the stored mode at the current size, so the sketch follows
 * every resize.
 */
#include "liveview/CTourNodeWnd.h"

#include <QPainter>

#include <cmath>

CTourNodeWnd::CTourNodeWnd(QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("TourNodeWnd"));
}

QList<QLine> CTourNodeWnd::sketchLines(int mode, int width, int height)
{
    const int w = width;
    const int h = height;
    QList<QLine> lines;
    switch (mode) {
    case 4:
    case 9:
    case 16:
    case 25:
    case 36:
    case 64: {
        // Square layouts have s cells a side. Multiplying before dividing keeps the rounding error
        // from adding up: 115 pixels in 4 rows give lines at 28, 57, 86 and 115.
        const int s = static_cast<int>(std::sqrt(static_cast<float>(mode)));
        for (int k = 1; k <= s; ++k) {
            lines << QLine(0, k * h / s, w, k * h / s);
            lines << QLine(k * w / s, 0, k * w / s, h);
        }
        break;
    }
    case 6:
        // One large window of 2 x 2 cells on a 3 x 3 grid.
        lines << QLine(2 * w / 3, h / 3, w, h / 3) << QLine(0, 2 * h / 3, w, 2 * h / 3)
              << QLine(w / 3, 2 * h / 3, w / 3, h) << QLine(2 * w / 3, 0, 2 * w / 3, h);
        break;
    case 8:
        // One large window of 3 x 3 cells on a 4 x 4 grid.
        lines << QLine(3 * w / 4, h / 4, w, h / 4) << QLine(3 * w / 4, 2 * h / 4, w, 2 * h / 4)
              << QLine(0, 3 * h / 4, w, 3 * h / 4) << QLine(w / 4, 3 * h / 4, w / 4, h)
              << QLine(2 * w / 4, 3 * h / 4, 2 * w / 4, h) << QLine(3 * w / 4, 0, 3 * w / 4, h);
        break;
    default:
        break;
    }
    return lines;
}

void CTourNodeWnd::paintEvent(QPaintEvent* event)
{
    {
        // The block ends this painter before the base class paints, since a widget can have only
        // one active painter at a time.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::gray);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawLines(sketchLines(m_mode, width(), height()));
    }
    QToolButton::paintEvent(event);
}
