// How often the threads of this process with one name went to sleep, as the kernel counts it
// (voluntary context switches). A thread that sleeps until work arrives adds nothing while the
// process is idle; one that polls adds one for every look.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>

// The sum over every thread named `name` (cut to the 15 characters the kernel keeps); -1 when
// there is none.
inline long long ThreadSleeps(const QByteArray& name)
{
    const QString tasks = QStringLiteral("/proc/self/task");
    long long sum = -1;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name.left(15))
            continue;
        QFile status(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                sum = std::max(sum, 0LL) + line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
        }
    }
    return sum;
}

// The sleeps the threads named `name` add while the caller does nothing for `idleMs`; -1 when
// there is no such thread (a test checks that too: a name that is never found proves nothing).
// The span only gives a poller time to show itself.
inline long long ThreadWakeupsWhileIdle(const QByteArray& name, unsigned long idleMs)
{
    // A thread just started names itself a moment later.
    for (int waited = 0; ThreadSleeps(name) < 0 && waited < 20000; waited += 10)
        QThread::msleep(10);
    const long long before = ThreadSleeps(name);
    QThread::msleep(idleMs);
    const long long after = ThreadSleeps(name);
    return before < 0 || after < 0 ? -1 : after - before;
}
