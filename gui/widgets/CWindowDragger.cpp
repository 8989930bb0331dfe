/*
 * Turns left-button drags on a grip widget into moves of a window, as an event filter on the grip.
 * A press either hands the whole move to the window system or records where the window was
 * grabbed; later mouse moves then place the window from that offset until the button is released.
 * The grip and the window may be the same widget.
 */
#include "widgets/CWindowDragger.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QWindow>

CWindowDragger* CWindowDragger::install(QWidget* window, int options)
{
    return window ? new CWindowDragger(window, window, options) : nullptr;
}

CWindowDragger* CWindowDragger::installGrip(QWidget* grip, QWidget* window, int options)
{
    return grip && window ? new CWindowDragger(grip, window, options) : nullptr;
}

CWindowDragger::CWindowDragger(QWidget* grip, QWidget* window, int options)
    : QObject(grip), m_grip(grip), m_window(window), m_options(options)
{
    grip->installEventFilter(this);
}

void CWindowDragger::setRoundedMask(QWidget* window, int radius)
{
    QBitmap mask(window->size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::color1);
    painter.drawRoundedRect(mask.rect(), radius, radius);
    // Painting has to finish before the bitmap is used as the mask. Pixels set to color1 stay
    // visible, those left at color0 are cut away.
    painter.end();
    window->setMask(mask);
}

bool CWindowDragger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_grip)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // A press that a child passed on (a label) is not a press on the empty area.
        if (!(m_options & GripAnywhere) && m_grip->childAt(mouse->position().toPoint()))
            return false;
        if (m_options & SystemMove) {
            // When the system takes the move, m_dragging stays false and the branches below do
            // nothing; a refusal falls through to following the mouse.
            if (QWindow* handle = m_window->windowHandle(); handle && handle->startSystemMove())
                return true;
        }
        m_dragging = true;
        // Grabbed at (130, 215) with the frame at (100, 200), the offset is (30, 15); a mouse at
        // (150, 220) then puts the window at (120, 205).
        m_offset = mouse->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragging || !(mouse->buttons() & Qt::LeftButton))
            return false;
        // Sent before every step of the drag, not just the first, so receivers must cope with
        // repeats.
        emit aboutToMove();
        m_window->move(mouse->globalPosition().toPoint() - m_offset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_dragging = false;
        // Passed on, unlike the press and the moves of a drag, so the grip still sees the release.
        return false;
    default:
        return false;
    }
}
