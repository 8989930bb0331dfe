// This process's resident memory, for tests that hold memory flat while a peer floods it.
#ifndef ORVANE_RESIDENTMEMORY_H
#define ORVANE_RESIDENTMEMORY_H

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// Resident memory in kB (VmRSS of /proc/self/status); -1 when it cannot be read.
inline long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

#endif // ORVANE_RESIDENTMEMORY_H
