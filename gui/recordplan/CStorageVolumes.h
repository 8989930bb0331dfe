// The local volumes a recording may go to, as both drive pages list them: file systems on a
// block device (a network mount that hangs is never asked), each disk once where it is mounted
// whole (no bind mount, no pseudo file system), ready, writable by this user, with a directory
// as mount point; the disks found that fail a check are listed apart with the reason. The
// system volume is the one mounted at "/". Nothing is
// created on a volume to find this out. Tests put their own list in place of the system's.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>

struct CStorageVolume {
    // Why a disk of the machine is not offered; the operator is told, since a disk that is
    // plugged in and missing from the list looks like a fault of the program.
    enum class Refusal { None, NotReady, ReadOnly, NotWritable };

    QString root;        // mount point, without trailing slash ("/" for the system volume)
    bool system = false; // mounted at "/"
    qint64 totalBytes = 0;
    qint64 freeBytes = 0; // what this user may write: the blocks kept for root are not counted
    Refusal refusal = Refusal::None;
};

class CStorageVolumes
{
public:
    using Source = std::function<QList<CStorageVolume>()>;

    // The volumes in mount order; roots holding "," are left out (the disk list separator).
    static QList<CStorageVolume> list();
    // The disks found but not offered, each with its refusal, in mount order.
    static QList<CStorageVolume> refused();
    // The offered volume of that root into `out`; false when it is not (or no longer) offered.
    static bool find(const QString& root, CStorageVolume* out);
    // The offered volume a path lies on (the one with the longest root above it) into `out`;
    // false when no offered volume holds it.
    static bool holding(const QString& path, CStorageVolume* out);
    // An empty function restores the system's list.
    static void setSource(Source source);

    // The mount points of disks in a mount table (/proc/self/mountinfo), in mount order; the
    // checks that ask the file system come after.
    static QStringList diskMountPoints(const QByteArray& mountInfo);

    // Whole GiB of a byte count, truncated.
    static qint64 gib(qint64 bytes) { return bytes < 0 ? -1 : bytes >> 30; }

private:
    static QList<CStorageVolume> systemVolumes();
};
