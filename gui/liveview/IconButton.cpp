/*
 * Repaints the icon whenever the fader changes, and animate drives that fader over time.
 */
#include "liveview/IconButton.h"

#include <QPainter>
#include <QPropertyAnimation>

IconButton::IconButton(QWidget* parent) : QToolButton(parent)
{
    setCursor(Qt::ArrowCursor);
}

void IconButton::setFader(float value)
{
    m_fader = value;
    update();
}

void IconButton::animate(bool visible)
{
    // With no start value set, the fade begins at the current opacity, so reversing halfway does
    // not jump. The animation deletes itself when it stops.
    auto* animation = new QPropertyAnimation(this, "fader");
    animation->setDuration(160);
    animation->setEndValue(visible ? 1.0f : 0.0f);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QIcon::Mode mode = !isEnabled() ? QIcon::Disabled : isDown() ? QIcon::Selected : QIcon::Normal;
    const QPixmap pixmap = icon().pixmap(QSize(16, 16), mode);
    painter.setOpacity(m_fader);
    // Centring uses logical pixels, because a high-density pixmap holds more device pixels than it
    // covers.
    const QSize size = pixmap.deviceIndependentSize().toSize();
    painter.drawPixmap((width() - size.width()) / 2, (height() - size.height()) / 2, pixmap);
}
