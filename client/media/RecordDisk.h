#pragma once
// Free space of the record disks. A record disk is a directory (the mount point of a disk);
// its space is what the file system holding that directory reports, so a root on another
// mount than its parent counts that mount. Whether a file system is mounted at the root tells a
// disk from the empty mount folder a disk that failed or was taken out leaves on the volume
// above. Tests put fakes in place of the system's answers.

#include <QString>

#include <cstdint>
#include <functional>

namespace record_disk {

// (root, out free bytes available to the program, out total bytes) → false when the file
// system cannot be asked.
using SpaceQuery = std::function<bool(const QString& root, uint64_t& freeBytes, uint64_t& totalBytes)>;
// An empty function restores the system's answer (statvfs).
void SetSpaceQuery(SpaceQuery query);

// (root) → whether a disk is mounted there.
using MountCheck = std::function<bool(const QString& root)>;
// An empty function restores the system's answer.
void SetMountCheck(MountCheck check);
// Whether a file system is mounted at the root: "/" always; another folder when the system
// answers for it with another device or file system than for its parent.
bool IsMounted(const QString& root);

enum Unit { kTotalGiB = 0, kFreeMiB = 1 };
// The disk's total size in GiB (unit 0) or its free space in MiB (unit 1); false (and 0) when
// the file system cannot be asked or the unit is another.
bool GetDiskSpace(int64_t& out, const QString& root, int unit);
// The folder of plan recordings on a record disk: "<root>/Records".
QString RecordPathOf(const QString& root);

} // namespace record_disk
