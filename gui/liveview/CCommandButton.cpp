/*
 * Adds a command code to press and release and can draw ON or OFF over the button. A plain button
 * sends 1 on press and 0 on release; a checkable one reports its checked state on release alone.
 */
#include "liveview/CCommandButton.h"

#include <QMouseEvent>
#include <QPainter>

CCommandButton::CCommandButton(QWidget* parent) : QToolButton(parent)
{
    setStyleSheet(QStringLiteral("border-radius:0px;"));
}

void CCommandButton::setShowOnOff(bool show)
{
    m_showOnOff = show;
    update();
}

void CCommandButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !isCheckable())
        emit clicked(m_command, 1);
}

void CCommandButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class handles the release first, so isChecked() below already reflects the click.
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked(m_command, isCheckable() ? int(isChecked()) : 0);
}

void CCommandButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    if (!m_showOnOff)
        return;
    QPainter painter(this);
    painter.setPen(isChecked() ? Qt::green : Qt::red);
    painter.drawText(rect(), Qt::AlignCenter, isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
}
