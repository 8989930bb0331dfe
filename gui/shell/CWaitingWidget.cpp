/*
 * Counts down whole seconds in a small frameless dialog. The constructor builds and centres it;
 * start() sets the full time and begins a one-second timer, whose ticks run through timerEvent()
 * until the time is used up or onCancel() stops it. start() does not show the dialog, so the
 * caller does that itself, for instance with exec(), which returns once the dialog hides.
 */
#include "shell/CWaitingWidget.h"

#include "widgets/CWindowDragger.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTimerEvent>
#include <QToolButton>

CWaitingWidget::CWaitingWidget(int seconds, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_total(seconds), m_remaining(seconds)
{
    resize(402, 70);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("labelContent"));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Room for a text that wraps once.
    m_text->setMinimumHeight(2 * m_text->fontMetrics().lineSpacing());
    m_timer = new QLabel(this);
    m_timer->setObjectName(QStringLiteral("labelTimer"));
    // As wide as its longest text, the first one: a fixed width cut "(Seconds)" in wider fonts
    // and languages.
    m_timer->setMinimumWidth(
        m_timer->fontMetrics().horizontalAdvance(QStringLiteral("%1(%2)").arg(seconds).arg(tr("Seconds"))) + 4);
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    m_cancel->setText(tr("Cancel"));
    m_cancel->setMinimumSize(80, 25);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    grid->addWidget(m_text, 0, 0, 1, 2);
    grid->addWidget(m_timer, 0, 2);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_cancel);
    buttonRow->addStretch();
    grid->addLayout(buttonRow, 1, 0, 1, 3);
    showRemaining();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    CWindowDragger::install(this);
    connect(m_cancel, &QToolButton::clicked, this, &CWaitingWidget::onCancel);
}

bool CWaitingWidget::start()
{
    stopTimer();
    m_remaining = m_total;
    showRemaining();
    m_timerId = startTimer(1000);
    return true;
}

void CWaitingWidget::onCancel()
{
    stopTimer();
    m_remaining = 0;
    hide();
}

void CWaitingWidget::timerEvent(QTimerEvent* event)
{
    // Timers other than the countdown's belong to the base class.
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    --m_remaining;
    showRemaining();
    // With 3 seconds the ticks show 2, 1 and 0, and the third one ends it. The timer is stopped
    // and the dialog hidden before the signal, so a slot may call start() again.
    if (m_remaining < 1) {
        stopTimer();
        hide();
        emit sig_timeout();
    }
}

void CWaitingWidget::showRemaining()
{
    m_timer->setText(QStringLiteral("%1(%2)").arg(m_remaining).arg(tr("Seconds")));
}

void CWaitingWidget::stopTimer()
{
    // 0 means no timer runs, so a second call does nothing; start() relies on this to avoid two
    // timers at once.
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
}
