#include "media/CRecordFileRecovery.h"

#include "media/AviFileWriter.h"

#include "api/util/CWriteLogThread.h"
#include "api/util/TextUtils.h"
#include "storage/CStorageManager.h"
#include "storage/RecordFileItem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Files of 2048 bytes or less hold no picture: the application drops them on close too.
constexpr qint64 kSmallestKeptFile = 2048;
constexpr int kMaxWindows = 320;
// Record type of the files the live view closes.
constexpr uint8_t kRecordType = 4;

const QRegularExpression& RecordingName()
{
    static const QRegularExpression name(QStringLiteral("^(\\d{17})\\.(avi|h264|h265)$"));
    return name;
}

} // namespace

CRecordFileRecovery::Result CRecordFileRecovery::Run(const QString& folder, qint64 before, CStorageManager& store)
{
    Result result;
    if (folder.isEmpty())
        return result;
    const QDir root(folder);
    for (const QFileInfo& windowFolder : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        bool numeric = false;
        const int windowNumber = windowFolder.fileName().toInt(&numeric);
        if (!numeric || windowNumber < 1 || windowNumber > kMaxWindows)
            continue;
        const QDir files(windowFolder.filePath());
        for (const QFileInfo& file : files.entryInfoList(QDir::Files, QDir::Name)) {
            const QRegularExpressionMatch match = RecordingName().match(file.fileName());
            if (!match.hasMatch() || file.lastModified().toSecsSinceEpoch() >= before)
                continue;
            const QString path = file.filePath();
            if (match.captured(2) == QLatin1String("avi")) {
                const int repaired = AviFileRepair(QFile::encodeName(path).constData());
                if (repaired == 0) {
                    ++result.repaired;
                    CWriteLogThread::Log(QStringLiteral("unfinished recording repaired: %1").arg(path));
                }
            }
            const QFileInfo now(path);
            if (now.size() <= kSmallestKeptFile) {
                if (!store.hasRecordFile(path) && QFile::remove(path))
                    ++result.removed;
                continue;
            }
            if (store.hasRecordFile(path))
                continue;
            RecordFileItem item;
            const QByteArray pathBytes = path.toUtf8();
            // A cut path would name another file, which the cleaner would then delete.
            if (pathBytes.size() >= static_cast<qsizetype>(sizeof(item.FilePath)))
                continue;
            const QDateTime start = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMddhhmmsszzz"));
            item.Type = kRecordType;
            item.Wnd = static_cast<uint8_t>(windowNumber - 1);
            item.StartTime = start.isValid() ? static_cast<int32_t>(start.toSecsSinceEpoch()) : 0;
            item.EndTime = static_cast<int32_t>(now.lastModified().toSecsSinceEpoch());
            if (item.EndTime < item.StartTime)
                item.EndTime = item.StartTime;
            CopyTextBounded(pathBytes.constData(), static_cast<std::size_t>(pathBytes.size()), item.FilePath,
                            static_cast<int>(sizeof(item.FilePath)));
            item.FileSize = static_cast<int32_t>(now.size() / 1024);
            if (store.insertRecordFile(item))
                ++result.indexed;
        }
    }
    return result;
}
