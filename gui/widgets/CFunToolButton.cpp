/*
 * Reports a left release as an id and swaps icons as the pointer enters, leaves or presses. Press
 * and release do not reach QToolButton, so the mouse causes no clicked() signal and no
 * pressed-down look.
 */
#include "widgets/CFunToolButton.h"

#include <QIcon>
#include <QMouseEvent>

CFunToolButton::CFunToolButton(QWidget* parent) : QToolButton(parent)
{
    setAcceptDrops(false);
}

void CFunToolButton::setImages(const QString& normal, const QString& hover, const QString& pressed, bool useImages)
{
    // Only stores the names: the icon changes at the next enter, leave or left press.
    m_normal = normal;
    m_hover = hover;
    m_pressed = pressed;
    m_useImages = useImages;
}

void CFunToolButton::showImage(const QString& image)
{
    // A disabled button keeps the icon it last had.
    if (m_useImages && isEnabled())
        setIcon(QIcon(image));
}

void CFunToolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        showImage(m_pressed);
}

void CFunToolButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A button without an id, still at -1, stays silent.
    if (event->button() == Qt::LeftButton && m_id >= 0)
        emit btnClicked(m_id);
}

void CFunToolButton::enterEvent(QEnterEvent* event)
{
    showImage(m_hover);
    QToolButton::enterEvent(event);
}

void CFunToolButton::leaveEvent(QEvent* event)
{
    showImage(m_normal);
    QToolButton::leaveEvent(event);
}
