/*
 * Refusal works through the NoFocus policy plus a filter on the focus reason, and a mouse press is
 * the way past it.
 */
#include "liveview/HintLineEdit.h"

#include <QCursor>
#include <QFocusEvent>

HintLineEdit::HintLineEdit(QWidget* parent) : QLineEdit(parent), m_defaultPolicy(focusPolicy()) {}

void HintLineEdit::setHintEnabled(bool on)
{
    m_refuseFocus = on;
    setFocusPolicy(on ? Qt::NoFocus : m_defaultPolicy);
}

void HintLineEdit::mousePressEvent(QMouseEvent* event)
{
    // NoFocus also stops Qt from focusing on a click, so the press has to ask for focus itself.
    if (m_refuseFocus && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    QLineEdit::mousePressEvent(event);
}

void HintLineEdit::focusInEvent(QFocusEvent* event)
{
    if (m_refuseFocus && (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        && !geometry().contains(mapFromGlobal(QCursor::pos()))) {
        event->ignore();
        return;
    }
    QLineEdit::focusInEvent(event);
}
