// A frameless countdown dialog: shows a text and the seconds left, ticks once a second and,
// when the time is up, hides itself and emits sig_timeout(). "Cancel" hides it without.
#pragma once

#include <QDialog>

class QLabel;
class QToolButton;

class CWaitingWidget : public QDialog
{
    Q_OBJECT
public:
    CWaitingWidget(int seconds, const QString& text, QWidget* parent = nullptr);

    // Restarts the countdown from the full time.
    bool start();
    int remaining() const { return m_remaining; }

signals:
    void sig_timeout();

public slots:
    void onCancel();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void showRemaining();
    void stopTimer();

    QLabel* m_text = nullptr;
    QLabel* m_timer = nullptr;
    QToolButton* m_cancel = nullptr;
    int m_total = 0;
    int m_remaining = 0;
    int m_timerId = 0;
};
