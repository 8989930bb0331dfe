#include "media/RecordDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace record_disk {

namespace {

QMutex g_queryMutex;
SpaceQuery g_query;
MountCheck g_mountCheck;

bool SystemSpace(const QString& root, uint64_t& freeBytes, uint64_t& totalBytes)
{
    struct statvfs info {};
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
    struct stat own {};
    struct stat up {};
    if (folder.isEmpty() || ::stat(path.constData(), &own) != 0 || !S_ISDIR(own.st_mode)
        || ::stat(above.constData(), &up) != 0)
        return false;
    if (own.st_dev != up.st_dev)
        return true;
    // The same device as the folder above: still a disk of its own when its file system answers
    // for it apart from the folder above.
    struct statvfs ownSpace {};
    struct statvfs upSpace {};
    return ::statvfs(path.constData(), &ownSpace) == 0 && ::statvfs(above.constData(), &upSpace) == 0
        && ownSpace.f_fsid != upSpace.f_fsid;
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

QString RecordPathOf(const QString& root)
{
    // Roots carry no trailing separator, except the file system's own root.
    return root.endsWith(QLatin1Char('/')) ? root + QStringLiteral("Records") : root + QStringLiteral("/Records");
}

} // namespace record_disk
