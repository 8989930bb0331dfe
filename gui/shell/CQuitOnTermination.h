// SIGTERM (a session's end, `kill`, Kestrup's "Close Orvane") ends the run as the operator's
// Quit does: every window closes, so the main window stops the recordings and writes its Logout
// row, and the program shuts down in order. The signal handler only writes a byte into a pipe;
// the GUI thread reads it and closes the windows. Active while the object lives.
#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

class CQuitOnTermination : public QObject
{
    Q_OBJECT

public:
    explicit CQuitOnTermination(QObject* parent = nullptr);
    ~CQuitOnTermination() override;

private:
    void onSignalled();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
};
