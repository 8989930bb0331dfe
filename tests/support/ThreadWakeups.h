// How often the threads of this process with one name went to sleep, as the kernel counts it
// (voluntary context switches). A thread that sleeps until work arrives adds nothing while the
// process is idle; one that polls adds one for every look.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QThread>

#include <algorithm>

// The sleeps so far of every thread named `name` (cut to the 15 characters the kernel keeps),
// by thread id.
inline QMap<QString, long long> ThreadSleepsById(const QByteArray& name)
{
    const QString tasks = QStringLiteral("/proc/self/task");
    QMap<QString, long long> sleeps;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks + QLatin1Char('/') + task + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name.left(15))
            continue;
        QFile status(tasks + QLatin1Char('/') + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:"))
                sleeps.insert(task, line.mid(line.indexOf(':') + 1).trimmed().toLongLong());
        }
    }
    return sleeps;
}

// The sleeps the threads named `name` add while the caller does nothing for `idleMs`; -1 when
// there is no such thread (a test checks that too: a name that is never found proves nothing).
// Only threads seen at both looks count: a writer released by an earlier test may still be
// listed while it ends, and one started meanwhile has no count to compare with.
// The span only gives a poller time to show itself.
inline long long ThreadWakeupsWhileIdle(const QByteArray& name, unsigned long idleMs)
{
    // A thread just started names itself a moment later, and one that an earlier test released
    // may still be listed for a moment after it was waited for: a look that saw only such a
    // thread has nothing to compare with, so the span is watched again from the second look.
    for (int waited = 0; ThreadSleepsById(name).isEmpty() && waited < 20000; waited += 10)
        QThread::msleep(10);
    QMap<QString, long long> before = ThreadSleepsById(name);
    long long wakeups = -1;
    for (int look = 0; look < 3 && wakeups < 0 && !before.isEmpty(); ++look) {
        QThread::msleep(idleMs);
        const QMap<QString, long long> after = ThreadSleepsById(name);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before.contains(it.key()))
                wakeups = std::max(wakeups, 0LL) + it.value() - before.value(it.key());
        }
        before = after;
    }
    return wakeups;
}
