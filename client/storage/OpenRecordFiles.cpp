#include "storage/OpenRecordFiles.h"

#include "base/util/TextUtils.h"

#include <QFileInfo>
#include <QMutex>

#include <algorithm>
#include <map>

namespace open_record_files {

namespace {

QMutex g_filesMutex;
// By name stem: folder and name without the extension.
std::map<QString, RecordFileItem> g_files;
// By path, how many players have it open.
std::map<QString, int> g_played;

QString NameStem(const QString& path)
{
    const QFileInfo file(path);
    return file.path() + QLatin1Char('/') + file.completeBaseName();
}

// Where the noted file is now: the channel moves a recording whose stream turns out to be one an
// AVI cannot take (H.265, MPEG-4, MJPEG), or an ONVIF camera's H.265, to the ".h265" spelling
// of its stem once it knows. Empty when neither is there.
QString OnDisk(const QString& noted)
{
    if (QFileInfo::exists(noted))
        return noted;
    const QString moved = NameStem(noted) + QStringLiteral(".h265");
    return moved != noted && QFileInfo::exists(moved) ? moved : QString();
}

} // namespace

void Opened(const RecordFileItem& item)
{
    const QString path = FieldText(item.FilePath);
    if (path.isEmpty())
        return;
    QMutexLocker lock(&g_filesMutex);
    g_files[NameStem(path)] = item;
}

void Closed(const QString& path)
{
    if (path.isEmpty())
        return;
    QMutexLocker lock(&g_filesMutex);
    g_files.erase(NameStem(path));
}

QStringList Paths()
{
    QStringList noted;
    {
        QMutexLocker lock(&g_filesMutex);
        for (const auto& [stem, item] : g_files)
            noted.append(FieldText(item.FilePath));
    }
    // Looked at outside the lock, as in Overlapping; a file not there yet keeps its noted name.
    QStringList paths;
    for (const QString& path : noted) {
        const QString now = OnDisk(path);
        paths.append(now.isEmpty() ? path : now);
    }
    return paths;
}

QList<RecordFileItem> Overlapping(uint32_t devId, int channel, int64_t begin, int64_t end, int type)
{
    QList<RecordFileItem> candidates;
    {
        QMutexLocker lock(&g_filesMutex);
        for (const auto& [stem, item] : g_files) {
            if (item.DevID == devId && item.Channel == channel && (type == 0 || item.Type == type)
                && item.StartTime <= end)
                candidates.append(item);
        }
    }
    // The files are looked at outside the lock: the recorder notes its files on its own thread.
    QList<RecordFileItem> found;
    for (RecordFileItem item : candidates) {
        const QString path = OnDisk(FieldText(item.FilePath));
        // A longer spelling that does not fit the field would be cut to the name of another file.
        if (path.isEmpty() || CopyTextBounded(path, item.FilePath) != static_cast<int>(path.toUtf8().size()))
            continue;
        const QFileInfo file(path);
        item.EndTime = static_cast<int32_t>(std::max<int64_t>(item.StartTime, file.lastModified().toSecsSinceEpoch()));
        item.FileSize = static_cast<int32_t>(file.size() / 1024);
        if (item.EndTime >= begin)
            found.append(item);
    }
    return found;
}

void Clear()
{
    QMutexLocker lock(&g_filesMutex);
    g_files.clear();
}

void Played(const QString& path)
{
    QMutexLocker lock(&g_filesMutex);
    ++g_played[path];
}

void Unplayed(const QString& path)
{
    QMutexLocker lock(&g_filesMutex);
    const auto it = g_played.find(path);
    if (it != g_played.end() && --it->second <= 0)
        g_played.erase(it);
}

QStringList PlayedPaths()
{
    QMutexLocker lock(&g_filesMutex);
    QStringList paths;
    for (const auto& [path, players] : g_played)
        paths.append(path);
    return paths;
}

} // namespace open_record_files
