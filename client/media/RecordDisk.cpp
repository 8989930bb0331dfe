#include "media/RecordDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace record_disk {

namespace {

QMutex g_queryMutex;
SpaceQuery g_query;
MountCheck g_mountCheck;

bool SystemSpace(const QString& root, uint64_t& freeBytes, uint64_t& totalBytes)
{
    struct statvfs info = {};
    if (root.isEmpty() || ::statvfs(QFile::encodeName(root).constData(), &info) != 0)
        return false;
    freeBytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    totalBytes = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
    return true;
}

bool SystemMounted(const QString& root)
{
    const QString folder = QDir::cleanPath(root);
    if (folder == QLatin1String("/"))
        return true;
    const QString parent = QFileInfo(folder).path();
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray above = QFile::encodeName(parent);
    struct stat own = {};
    struct stat up = {};
    if (folder.isEmpty() || ::stat(path.constData(), &own) != 0 || !S_ISDIR(own.st_mode)
        || ::stat(above.constData(), &up) != 0)
        return false;
    if (own.st_dev != up.st_dev)
        return true;
    // The same device as the folder above: still a disk of its own when its file system answers
    // for it apart from the folder above.
    struct statvfs ownSpace = {};
    struct statvfs upSpace = {};
    return ::statvfs(path.constData(), &ownSpace) == 0 && ::statvfs(above.constData(), &upSpace) == 0
        && ownSpace.f_fsid != upSpace.f_fsid;
}

const QString kSharedFolder = QStringLiteral("Records");

QString UserFolderName()
{
    return QStringLiteral("u%1").arg(::geteuid());
}

// Why a folder wanted at `name` in `dirFd` could not be opened, never followed through a link:
// it is a link, or no folder; kUnreadable when it is a folder or cannot be looked at.
Refusal WhyNotOpened(int dirFd, const QByteArray& name, Refusal link, Refusal noFolder)
{
    struct stat info = {};
    if (::fstatat(dirFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return kUnreadable;
    if (S_ISLNK(info.st_mode))
        return link;
    return S_ISDIR(info.st_mode) ? kUnreadable : noFolder;
}

// The disk's "Records" (open as `fd`, never through a link) takes this user's folder: it is
// this user's, or open to all with the sticky bit so that no other user can take this user's
// folder away or put something in its place.
Refusal SharedFolderUsable(int fd, const QByteArray& path)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0)
        return kUnreadable;
    if (!S_ISDIR(info.st_mode))
        return kRecordsNoFolder;
    if (info.st_uid == ::geteuid())
        return kMayRecord;
    const bool open =
        (info.st_mode & S_ISVTX) != 0 && ::faccessat(AT_FDCWD, path.constData(), W_OK | X_OK, AT_EACCESS) == 0;
    return open ? kMayRecord : kRecordsClosed;
}

// This user's folder in the disk's "Records" (`fd`), made when `make` is set: a folder of this
// user (never what a link leads to), narrowed to this user. Where it is not there yet and
// nothing is made, it may be made.
Refusal OwnFolderIn(int sharedFd, bool make)
{
    const QByteArray name = QFile::encodeName(UserFolderName());
    if (make)
        ::mkdirat(sharedFd, name.constData(), 0700);
    const int fd = ::openat(sharedFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (!make && errno == ENOENT)
            return kMayRecord;
        return WhyNotOpened(sharedFd, name, kOwnFolderLink, kOwnNoFolder);
    }
    struct stat info = {};
    Refusal why = kMayRecord;
    if (::fstat(fd, &info) != 0)
        why = kUnreadable;
    else if (!S_ISDIR(info.st_mode))
        why = kOwnNoFolder;
    else if (info.st_uid != ::geteuid())
        why = kOwnFolderOthers;
    else if (make && (info.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        why = kUnreadable;
    ::close(fd);
    return why;
}

// The disk's "Records", opened never through a link; -1 with the refusal (kMayRecord when it is
// not there) where it cannot be.
int OpenShared(const QByteArray& path, Refusal& why)
{
    why = kMayRecord;
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0)
        return fd;
    if (errno == ENOENT)
        return -1;
    why = WhyNotOpened(AT_FDCWD, path, kRecordsLink, kRecordsNoFolder);
    return -1;
}

} // namespace

void SetMountCheck(MountCheck check)
{
    QMutexLocker lock(&g_queryMutex);
    g_mountCheck = std::move(check);
}

bool IsMounted(const QString& root)
{
    MountCheck check;
    {
        QMutexLocker lock(&g_queryMutex);
        check = g_mountCheck;
    }
    return check ? check(root) : SystemMounted(root);
}

void SetSpaceQuery(SpaceQuery query)
{
    QMutexLocker lock(&g_queryMutex);
    g_query = std::move(query);
}

bool GetDiskSpace(int64_t& out, const QString& root, int unit)
{
    out = 0;
    SpaceQuery query;
    {
        QMutexLocker lock(&g_queryMutex);
        query = g_query;
    }
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    if (!(query ? query(root, freeBytes, totalBytes) : SystemSpace(root, freeBytes, totalBytes)))
        return false;
    if (unit == kTotalGiB)
        out = static_cast<int64_t>(totalBytes >> 30);
    else if (unit == kFreeMiB)
        out = static_cast<int64_t>(freeBytes >> 20);
    else
        return false;
    return true;
}

QString SharedRecordPathOf(const QString& root)
{
    // Roots carry no trailing separator, except the file system's own root.
    return root.endsWith(QLatin1Char('/')) ? root + kSharedFolder : root + QLatin1Char('/') + kSharedFolder;
}

QString RecordPathOf(const QString& root)
{
    return SharedRecordPathOf(root) + QLatin1Char('/') + UserFolderName();
}

Refusal WhyNotRecordOn(const QString& root)
{
    const QByteArray shared = QFile::encodeName(SharedRecordPathOf(root));
    Refusal why = kMayRecord;
    const int fd = OpenShared(shared, why);
    if (fd < 0)
        return why;
    why = SharedFolderUsable(fd, shared);
    if (why == kMayRecord)
        why = OwnFolderIn(fd, /*make=*/false);
    ::close(fd);
    return why;
}

bool MakeRecordPath(const QString& folder)
{
    const QFileInfo own(QDir::cleanPath(folder));
    const QFileInfo shared(own.path());
    if (own.fileName() != UserFolderName() || shared.fileName() != kSharedFolder)
        return true;
    QDir().mkpath(shared.path());
    const QByteArray sharedPath = QFile::encodeName(shared.filePath());
    // Made open to all; the mask of the process would narrow the mode given to mkdir.
    ::mkdir(sharedPath.constData(), 01777);
    const int fd = ::open(sharedPath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    if (::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 07777) != 01777)
        ::fchmod(fd, 01777);
    const bool made = SharedFolderUsable(fd, sharedPath) == kMayRecord && OwnFolderIn(fd, /*make=*/true) == kMayRecord;
    ::close(fd);
    return made;
}

} // namespace record_disk
