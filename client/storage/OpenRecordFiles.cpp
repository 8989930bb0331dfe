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

QString NameStem(const QString& path)
{
    const QFileInfo file(path);
    return file.path() + QLatin1Char('/') + file.completeBaseName();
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
    QStringList paths;
    QMutexLocker lock(&g_filesMutex);
    for (const auto& [stem, item] : g_files)
        paths.append(FieldText(item.FilePath));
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
        const QFileInfo file(FieldText(item.FilePath));
        if (!file.exists())
            continue;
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

} // namespace open_record_files
