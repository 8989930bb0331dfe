// Runs the event loop until `condition` holds or `budgetMs` has passed; the answer is the
// condition's last value. Budgets are generous: a slow sanitizer build must still pass.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

template <typename Condition>
bool waitUntil(Condition condition, int budgetMs = 20000)
{
    QDeadlineTimer deadline(budgetMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}
