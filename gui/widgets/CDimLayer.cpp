/*
 * Covers its parent window with a translucent black child widget and watches the parent's events
 * to keep the same size.
 */
#include "widgets/CDimLayer.h"

#include <QEvent>
#include <QPainter>

CDimLayer::CDimLayer(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("msgbox_dim_layer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    window->installEventFilter(this);
    setGeometry(window->rect());
    raise();
    show();
}

bool CDimLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is observed, not consumed: the base result lets the window handle it too.
    return QWidget::eventFilter(watched, event);
}

void CDimLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Alpha 128 of 255 leaves about half of the window's brightness.
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
}
