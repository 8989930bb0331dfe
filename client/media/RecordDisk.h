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
// A record disk may be shared by the desktop users of the machine: "<root>/Records" is open to
// all of them as /tmp is (every user may add a folder there, none may remove another's), and
// each user records into a folder of its own below it that only this user can enter. Recordings
// of the older layout lie in numbered window folders right in "<root>/Records".

// The folder the users' record folders lie in: "<root>/Records".
QString SharedRecordPathOf(const QString& root);
// The folder of this user's recordings on a record disk: "<root>/Records/u<uid>".
QString RecordPathOf(const QString& root);
// Why this user may not record on a disk.
enum Refusal {
    kMayRecord = 0,
    kRecordsLink,     // "<root>/Records" is a link
    kRecordsNoFolder, // "<root>/Records" is no folder
    kRecordsClosed,   // "<root>/Records" is another user's and not open to all
    kOwnFolderLink,   // this user's folder in it is a link
    kOwnNoFolder,     // this user's folder in it is no folder
    kOwnFolderOthers, // this user's folder in it is another user's
    kUnreadable,      // the system does not let this user look at the folders
};
// Whether this user may record on the disk, and if not why. Nothing is made: a disk without
// "<root>/Records" may be recorded on. Not when "Records" is a link or no folder, when it is
// another user's and not open to all as /tmp is, or when this user's folder in it is a link, no
// folder or not this user's.
Refusal WhyNotRecordOn(const QString& root);
// Makes a folder of RecordPathOf (and the disk's "Records" open to all when this user makes it
// or owns it) and narrows it to this user; false, with nothing of this user made, where
// WhyNotRecordOn refuses the disk. Any other folder is left to the caller.
bool MakeRecordPath(const QString& folder);

} // namespace record_disk
