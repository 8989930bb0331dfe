// Where a record disk keeps this user's recordings, as an operator finds them on the disk: the
// disk's "Records" is shared by the desktop users of the machine and each one records into a
// folder of its own in it. Recordings of the older layout lie in "Records" itself.
#ifndef ORVANE_RECORDFOLDERS_H
#define ORVANE_RECORDFOLDERS_H

#include <QString>

#include <unistd.h>

inline QString OwnRecordFolder(const QString& disk)
{
    return disk + QStringLiteral("/Records/u%1").arg(::geteuid());
}

#endif // ORVANE_RECORDFOLDERS_H
