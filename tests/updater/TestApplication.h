// Qt event loops and network access need an application object; the tests share
// one per process, created on first use.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

inline QCoreApplication& testApplication()
{
    static int argc = 1;
    static char name[] = "kestrup-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

// Runs the event loop until `done` holds or a generous limit has passed; the result
// says whether `done` held. Tests check the outcome, never the time it took.
inline bool processEventsUntil(const std::function<bool()>& done, int limitMs = 30000)
{
    testApplication();
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}
