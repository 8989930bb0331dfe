#include "media/RecordDisk.h"

#include <QFile>
#include <QMutex>

#include <sys/statvfs.h>

namespace record_disk {

namespace {

QMutex g_queryMutex;
SpaceQuery g_query;

bool SystemSpace(const QString& root, uint64_t& freeBytes, uint64_t& totalBytes)
{
    struct statvfs info {};
    if (root.isEmpty() || ::statvfs(QFile::encodeName(root).constData(), &info) != 0)
        return false;
    freeBytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    totalBytes = static_cast<uint64_t>(info.f_blocks) * info.f_frsize;
    return true;
}

} // namespace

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

int64_t GetFreeSpaceAboveReserve(const QString& root, int leaveSpaceMb)
{
    int64_t freeMb = 0;
    GetDiskSpace(freeMb, root, kFreeMiB);
    return freeMb - leaveSpaceMb;
}

QString RecordPathOf(const QString& root)
{
    // Roots carry no trailing separator, except the file system's own root.
    return root.endsWith(QLatin1Char('/')) ? root + QStringLiteral("Records") : root + QStringLiteral("/Records");
}

} // namespace record_disk
