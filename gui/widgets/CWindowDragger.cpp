#include "widgets/CWindowDragger.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

CWindowDragger* CWindowDragger::install(QWidget* window)
{
    return window ? new CWindowDragger(window) : nullptr;
}

CWindowDragger::CWindowDragger(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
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
    painter.end();
    window->setMask(mask);
}

bool CWindowDragger::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A press that a child passed on (a label) is not a press on the empty area.
        if (mouse->button() != Qt::LeftButton || m_window->childAt(mouse->position().toPoint()))
            return false;
        m_dragging = true;
        m_offset = mouse->globalPosition().toPoint() - m_window->frameGeometry().topLeft();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragging || !(mouse->buttons() & Qt::LeftButton))
            return false;
        m_window->move(mouse->globalPosition().toPoint() - m_offset);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_dragging = false;
        return false;
    default:
        return false;
    }
}
