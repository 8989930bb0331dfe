/*
 * Paints and moves a dialog that has no window frame. Painting draws the title band, and resizing
 * cuts the rounded outline. A press on an empty spot hands the move to the window system or, where
 * that is refused, starts a manual drag that the move and release handlers carry on through
 * m_dragging and m_dragOffset.
 */
#include "CFramelessDialog.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

CFramelessDialog::CFramelessDialog(QWidget* parent) : QDialog(parent)
{
    setWindowFlags((windowFlags() | Qt::Dialog | Qt::FramelessWindowHint) & ~Qt::WindowContextHelpButtonHint);
}

void CFramelessDialog::centreOnScreen()
{
    // Works from the current width() and height(), so the dialog needs its final size first:
    // 600x400 in an area of 1920x1040 at 0,0 goes to 660,320.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
}

void CFramelessDialog::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect band(QPoint(1, 1), QPoint(width() - 2, 35));
    // The gradient runs to y 65 while the band ends at 35, so m_bandEnd is only about half blended
    // in there.
    QLinearGradient gradient(0, 0, 0, 65);
    gradient.setColorAt(0, QColor(0xe9, 0xe9, 0xe9));
    gradient.setColorAt(1, m_bandEnd);
    painter.fillRect(band, gradient);
    painter.setOpacity(0.6);
    painter.fillRect(QRect(QPoint(1, 35), QPoint(width() - 2, 37)), Qt::gray);
    painter.setOpacity(1);
    QFont font = painter.font();
    font.setPointSize(11);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(band, Qt::AlignCenter, windowTitle());
    painter.end();
    QDialog::paintEvent(event);
}

void CFramelessDialog::resizeEvent(QResizeEvent* event)
{
    QBitmap mask(size());
    // Only color1 pixels of a mask stay visible, so it starts with none.
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::color1);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(rect(), 15, 15);
    painter.end();
    setMask(mask);
    QDialog::resizeEvent(event);
}

void CFramelessDialog::mousePressEvent(QMouseEvent* event)
{
    // A press on an empty spot moves the window: the window manager drags it from here.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        if (QWindow* handle = windowHandle(); handle && handle->startSystemMove()) {
            event->accept();
            return;
        }
        m_dragging = true;
        // Fixed for the whole drag: a press at 500,300 on a window at 420,280 gives 80,20.
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CFramelessDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CFramelessDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
