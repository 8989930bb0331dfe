#include "media/CRecordFileRecovery.h"

#include "media/AviFileWriter.h"
#include "media/RecordFileTag.h"

#include "base/util/CWriteLogThread.h"
#include "base/util/TextUtils.h"
#include "storage/CStorageManager.h"
#include "storage/RecordFileItem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files of 2048 bytes or less hold no picture: the application drops them on close too.
constexpr qint64 kSmallestKeptFile = 2048;
constexpr int kMaxWindows = 320;

const QRegularExpression& RecordingName()
{
    static const QRegularExpression name(QStringLiteral("^(\\d{17})\\.(avi|h264|h265)$"));
    return name;
}

// The last second of the recording: an AVI file tells it by its frames (the repair has just
// rewritten the file, so its change time is the repair's), never later than the last write
// before it; a raw stream by its last write. A repaired file counts its frames in its header;
// one the repair left as it is (cut off in a way it does not know) is measured by the frames
// in it.
qint64 EndOf(const QString& path, bool avi, qint64 start, qint64 lastWrite)
{
    qint64 end = lastWrite;
    if (avi && start > 0) {
        const QByteArray name = QFile::encodeName(path);
        int64_t durationMs = AviFileDurationMs(name.constData());
        if (durationMs <= 0)
            durationMs = AviFileFramesMs(name.constData());
        if (durationMs >= 0)
            end = std::min<qint64>(end, start + durationMs / 1000);
    }
    return std::max(end, start);
}

// Tags of recordings that are gone (removed by hand, or by the cleaner after a kill).
void RemoveOrphanTags(const QDir& files, qint64 before)
{
    for (const QFileInfo& tag : files.entryInfoList({QStringLiteral(".*.tag")}, QDir::Files | QDir::Hidden)) {
        const QString name = record_file_tag::StemOf(tag.fileName());
        if (name.isEmpty() || tag.lastModified().toMSecsSinceEpoch() >= before)
            continue;
        const QString stem = tag.path() + QLatin1Char('/') + name;
        const bool recording = QFileInfo::exists(stem + QStringLiteral(".avi"))
            || QFileInfo::exists(stem + QStringLiteral(".h264")) || QFileInfo::exists(stem + QStringLiteral(".h265"));
        if (!recording)
            QFile::remove(tag.filePath());
    }
}

// A record disk may be shared by the users of the machine, and the record folder of the older
// layout by all of them: the recovery looks only at folders and regular files this user owns,
// in folders others cannot write, never at what a link leads to.
bool OwnFolder(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

bool OwnRegularFile(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode)
        && info.st_uid == ::geteuid();
}

// Finishes a cut-off AVI file: the file opened without following a link and found to be a
// regular file of ours is the one repaired, whatever replaces its name meanwhile. 0 when it
// was repaired.
int RepairOwnAvi(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info = {};
    int result = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        result = AviFileRepairOpen(fd, native.constData());
    ::close(fd);
    return result;
}

} // namespace

CRecordFileRecovery::Result CRecordFileRecovery::Run(const QString& folder, qint64 before, CStorageManager& store,
                                                     const VendorOf& vendorOf)
{
    Result result;
    if (folder.isEmpty())
        return result;
    const QDir root(folder);
    for (const QFileInfo& windowFolder :
         root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name)) {
        bool numeric = false;
        const int windowNumber = windowFolder.fileName().toInt(&numeric);
        if (!numeric || windowNumber < 1 || windowNumber > kMaxWindows || !OwnFolder(windowFolder.filePath()))
            continue;
        const QDir files(windowFolder.filePath());
        for (const QFileInfo& file : files.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name)) {
            const QRegularExpressionMatch match = RecordingName().match(file.fileName());
            if (!match.hasMatch() || file.lastModified().toMSecsSinceEpoch() >= before
                || !OwnRegularFile(file.filePath()))
                continue;
            const qint64 lastWrite = file.lastModified().toSecsSinceEpoch();
            const QString path = file.filePath();
            const bool avi = match.captured(2) == QLatin1String("avi");
            if (avi) {
                const int repaired = RepairOwnAvi(path);
                if (repaired == 0) {
                    ++result.repaired;
                    CWriteLogThread::Log(QStringLiteral("unfinished recording repaired: %1").arg(path));
                }
            }
            const QFileInfo now(path);
            if (now.size() <= kSmallestKeptFile) {
                if (!store.hasRecordFile(path) && QFile::remove(path)) {
                    ++result.removed;
                    record_file_tag::Remove(path);
                }
                continue;
            }
            if (store.hasRecordFile(path)) {
                record_file_tag::Remove(path);
                continue;
            }
            RecordFileItem item;
            const QByteArray pathBytes = path.toUtf8();
            // A cut path would name another file, which the cleaner would then delete.
            if (pathBytes.size() >= static_cast<qsizetype>(sizeof(item.FilePath)))
                continue;
            // The tag the recording wrote at its start files it under its camera; without one
            // (an older run's file) it names no device.
            record_file_tag::Tag tag;
            const bool tagged = record_file_tag::Read(path, tag);
            const QDateTime start = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMddhhmmsszzz"));
            const qint64 startSecs = start.isValid() ? start.toSecsSinceEpoch() : 0;
            item.DevID = tagged ? static_cast<uint32_t>(tag.device) : 0;
            item.Channel = tagged ? static_cast<uint8_t>(tag.channel) : 0;
            item.Type = static_cast<uint8_t>(tagged ? tag.type : record_file_tag::kManualRecordType);
            // The vendor tells the player how to read the file: from the tag, or for an older
            // tag without it from the device's record.
            if (tagged && tag.provider >= 0)
                item.Provider = tag.provider;
            else if (tagged && vendorOf)
                item.Provider = std::max(vendorOf(tag.device), 0);
            item.Wnd = static_cast<uint8_t>(windowNumber - 1);
            item.StartTime = static_cast<int32_t>(startSecs);
            item.EndTime = static_cast<int32_t>(EndOf(path, avi, startSecs, lastWrite));
            CopyTextBounded(pathBytes.constData(), static_cast<std::size_t>(pathBytes.size()), item.FilePath,
                            static_cast<int>(sizeof(item.FilePath)));
            item.FileSize = static_cast<int32_t>(now.size() / 1024);
            if (store.insertRecordFile(item)) {
                ++result.indexed;
                record_file_tag::Remove(path);
                // Closed, it would have lost its tag once indexed: the run ended while it recorded.
                if (tagged)
                    result.cut.push_back({tag.device, tag.channel, windowNumber - 1,
                                          tag.type != record_file_tag::kPlanRecordType, item.EndTime});
            }
        }
        RemoveOrphanTags(files, before);
    }
    return result;
}
