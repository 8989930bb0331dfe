// Exports of record search, playback and download: the local index is searched on the
// caller's thread; everything else goes to the playback handle.
#include "api/PelkClient.h"

#include "exports/ClientLifecycle.h"
#include "handles/CClientContext.h"
#include "base/core/CMessageHub.h"
#include "base/core/CPlayWindow.h"
#include "handles/CPlaybackHandle.h"
#include "base/util/TextUtils.h"
#include "handles/CNetManager.h"
#include "storage/CStorageManager.h"

#include <algorithm>
#include <cstring>

namespace {

// The index row of a local file: its path may not have fitted the record's fileName, which
// then holds only its start; the whole path is the one to play.
QByteArray LocalFilePath(const Pelk_RecordInfo& record)
{
    // The field is read only as far as its measured length, because a path that fills it
    // completely leaves no room for a terminator.
    const QByteArray given(record.fileName, static_cast<int>(FieldLength(record.fileName)));
    auto index = CStorageManager::getInstance();
    if (!index)
        return given;
    QList<RecordFileItem> rows;
    // The query takes a span of time and can return neighbouring recordings too, so the loop below
    // compares both times again for equality.
    index->queryRecordFilesByChannel(static_cast<uint32_t>(record.deviceId), record.channel, record.beginTime,
                                     record.endTime, rows, 0);
    // A name shorter than the field by more than one character was not cut.
    const bool mayBeCut = given.size() + 4 >= static_cast<int>(sizeof(record.fileName));
    // Keeps the first row whose path merely starts with the given name. The loop still runs on,
    // because a later row may match exactly, and an exact match wins at once.
    QByteArray candidate;
    for (const RecordFileItem& row : rows) {
        if (row.StartTime != record.beginTime || row.EndTime != record.endTime)
            continue;
        const QByteArray path(row.FilePath, static_cast<int>(FieldLength(row.FilePath)));
        if (path == given)
            return path;
        // Prefix matches count only for names within 4 bytes of the field size. In a field of 100
        // bytes, a name of 96 bytes may have been cut, while one of 95 is taken as complete and
        // needs an exact match.
        if (mayBeCut && candidate.isEmpty() && path.startsWith(given))
            candidate = path;
    }
    // With no matching row the given name is used as it stands, so a file the index does not list
    // can still be tried.
    return candidate.isEmpty() ? given : candidate;
}

// Turns a caller's record into the file entry of a playback or download job. Each local record
// costs one index query, made through LocalFilePath; a device record's name is copied as given.
RecordFileItem FileItemOf(const Pelk_RecordInfo& record)
{
    RecordFileItem item;
    item.DevID = static_cast<uint32_t>(record.deviceId);
    // The two flags run opposite ways: source 0 means a local file and becomes isLocal 1, while
    // any other source becomes 0.
    item.isLocal = record.source == 0 ? 1 : 0;
    // Type and channel are narrowed to one byte here, so they must lie within 0 to 255 to arrive
    // unchanged.
    item.Type = static_cast<uint8_t>(record.recordType);
    item.Channel = static_cast<uint8_t>(record.channel);
    item.StartTime = static_cast<int32_t>(record.beginTime);
    item.EndTime = static_cast<int32_t>(record.endTime);
    // The temporary byte array lives until the end of this statement, which is long enough for the
    // copy. Keeping its constData() pointer for later use would leave it dangling.
    if (record.source == 0)
        CopyTextBounded(LocalFilePath(record).constData(), item.FilePath);
    else
        CopyTextBounded(record.fileName, item.FilePath);
    item.FileSize = record.fileSize;
    return item;
}

QByteArray DownloadFolder()
{
    return ClientContext()->GetDownloadPath().toUtf8();
}

} // namespace

// On entry count holds the room in out, on success the number of entries written. The return value
// is what the index reports as found and may be larger. When it is 0, neither out nor count has
// been touched, so check the return value first.
PELK_API int Pelk_Client_QureyLocalRecordByChannel(int deviceId, int channel, int64_t begin, int64_t end,
                                                   int recordType, Pelk_RecordInfo* out, int* count)
{
    if (!out || !count)
        return PELK_ERR_INVALID_PARAM;
    auto index = CStorageManager::getInstance();
    if (!index)
        return 0;
    QList<RecordFileItem> rows;
    const int found =
        index->queryRecordFilesByChannel(static_cast<uint32_t>(deviceId), channel, begin, end, rows, recordType);
    if (found == 0)
        return 0;
    // A negative room counts as 0, and no more is copied than there are rows. With room for 10 and
    // 25 rows, 10 are copied; with room for 40, 25 are.
    const int copied = std::clamp(*count, 0, static_cast<int>(rows.size()));
    for (int i = 0; i < copied; ++i) {
        const RecordFileItem& row = rows[i];
        Pelk_RecordInfo record;
        record.deviceId = static_cast<int32_t>(row.DevID);
        record.channel = row.Channel;
        record.wndNo = row.Wnd;
        // Source 0 marks the entry as local. FileItemOf and Pelk_Client_PlaybackByFile test this
        // value when the caller hands the entry back.
        record.source = 0;
        record.recordType = row.Type;
        record.fileSize = row.FileSize;
        record.fileKind = row.Provider;
        // A long path may be cut here. LocalFilePath finds the whole one again by the device,
        // channel and times, so callers must hand those fields back unchanged.
        CopyTextBounded(row.FilePath, record.fileName);
        record.beginTime = row.StartTime;
        record.endTime = row.EndTime;
        out[i] = record;
    }
    *count = copied;
    return found;
}

PELK_API int Pelk_Client_QureyLocalRecordByWnd()
{
    return 0;
}

PELK_API int Pelk_Client_QureyDeviceRecordByWnd()
{
    return 0;
}

PELK_API int Pelk_Client_QureyDeviceRecordByChannel(int, int, int64_t, int64_t, int, Pelk_RecordInfo* out, int* count)
{
    return out && count ? 0 : PELK_ERR_INVALID_PARAM;
}

// Packs the arguments into a query and returns the net manager's answer unchanged. Channel and
// record type are narrowed to one byte on the way.
PELK_API int Pelk_Client_QueryDeviceRecord(int deviceId, int channel, int begin, int end, int recordType, int value)
{
    RecordQuery query;
    query.deviceId = deviceId;
    query.channel = static_cast<uint8_t>(channel);
    query.recordType = static_cast<uint8_t>(recordType);
    query.beginTime = begin;
    query.endTime = end;
    return CNetManager::getInstance()->queryDeviceRecord(query, value);
}

// Plays a list of records as one job in a playback window. Device, channel and source are taken
// from the first record, so the list should hold records of one camera and one source.
PELK_API int Pelk_Client_PlaybackByFile(int wndNo, const Pelk_RecordInfo* files, int count, int64_t startTime,
                                        Pelk_ProgressCallback callback, void* user)
{
    // The count test also protects the accesses to files[0] and files[count - 1] below.
    if (!files || count <= 0)
        return PELK_ERR_INVALID_PARAM;
    CPlayWindow* window = CMessageHub::GetInstance()->GetPlaybackWindow(wndNo);
    if (!window)
        return PELK_ERR_NO_SUCH_WINDOW;
    PlaybackFileJob job;
    // The window number doubles as the session number, which is why stop, pause, speed, seek and
    // frame stepping need only wndNo to find this playback.
    job.session = wndNo;
    job.deviceId = files[0].deviceId;
    job.channel = files[0].channel;
    job.wndNo = wndNo;
    job.wnd = window->GetWnd();
    job.startTime = startTime;
    // The kind comes from the last record, not the first: with three files it is that of files[2].
    job.fileKind = files[count - 1].fileKind;
    job.progress = callback;
    job.user = user;
    // The files keep the caller's order.
    for (int i = 0; i < count; ++i)
        job.files.append(FileItemOf(files[i]));
    // The device path reports 1 as soon as the job is handed over, whereas the local path returns
    // the result of PlayFile.
    if (files[0].source != 0) {
        PlaybackHandle()->PlayDeviceFile(job);
        return 1;
    }
    return PlaybackHandle()->PlayFile(job, true);
}

PELK_API int Pelk_Client_StopPlayback(int wndNo)
{
    // The handle's outcome is not reported: the export answers 1 even for a window number that has
    // no playback.
    PlaybackHandle()->StopPlayback(wndNo);
    return 1;
}

// Gives two answers: the kind of playing goes to playState, the activity is the return value. An
// error leaves playState untouched.
PELK_API int Pelk_Client_GetPlayStatus(int wndNo, int* playState)
{
    if (!playState)
        return PELK_ERR_INVALID_PARAM;
    CPlayWindow* window = CMessageHub::GetInstance()->GetPlaybackWindow(wndNo);
    if (!window)
        return PELK_ERR_WINDOW_NOT_PLAYING;
    // The binding is copied once, so both answers describe the same moment even if the window
    // changes meanwhile.
    const CPlayWindow::Binding b = window->GetBinding();
    if (b.PlayState == CPlayWindow::Binding::PlayKind::Idle)
        return PELK_ERR_WINDOW_NOT_PLAYING;
    *playState = static_cast<int>(b.PlayState);
    return static_cast<int>(b.Status);
}

PELK_API int Pelk_Client_GetPlaySpeed(int wndNo)
{
    CPlayWindow* window = CMessageHub::GetInstance()->GetPlaybackWindow(wndNo);
    if (!window)
        return PELK_ERR_WINDOW_NOT_PLAYING;
    const CPlayWindow::Binding b = window->GetBinding();
    // Only file playback has a speed to report; a window in another state, live view included,
    // gives the same error as a missing one.
    return b.PlayState == CPlayWindow::Binding::PlayKind::FilePlayback ? b.Speed : PELK_ERR_WINDOW_NOT_PLAYING;
}

PELK_API int Pelk_Client_PasuePlayback(int wndNo)
{
    PlaybackHandle()->Pause(wndNo);
    return 1;
}

PELK_API int Pelk_Client_FastPlayback(int wndNo)
{
    return PlaybackHandle()->Faster(wndNo) ? 1 : 0;
}

PELK_API int Pelk_Client_SlowPlayback(int wndNo)
{
    return PlaybackHandle()->Slower(wndNo) ? 1 : 0;
}

PELK_API int Pelk_Client_SeekPlayback(int wndNo, int position)
{
    PlaybackHandle()->Seek(wndNo, position);
    return 1;
}

PELK_API int Pelk_Client_GetPlaybackStatus(int wndNo)
{
    // Asks the playback handle, unlike Pelk_Client_GetPlayStatus, which reads the window's
    // binding.
    return PlaybackHandle()->GetPlaybackStatus(wndNo);
}

PELK_API int Pelk_Client_PlaybackNextFrame(int wndNo)
{
    PlaybackHandle()->NextFrame(wndNo);
    return 1;
}

PELK_API int Pelk_Client_PlaybackPreFrame(int wndNo)
{
    PlaybackHandle()->PrevFrame(wndNo);
    return 1;
}

PELK_API int Pelk_Client_StartDownloadRecordFile(const Pelk_RecordInfo* file, Pelk_ProgressCallback callback,
                                                 void* user)
{
    if (!file)
        return PELK_ERR_INVALID_PARAM;
    // A download job carries one file and no window, so the session and window fields keep their
    // defaults.
    PlaybackFileJob job;
    job.deviceId = file->deviceId;
    job.channel = file->channel;
    job.fileKind = file->fileKind;
    job.progress = callback;
    job.user = user;
    job.files.append(FileItemOf(*file));
    const int session = PlaybackHandle()->DownloadByFile(job, DownloadFolder());
    // Only an invalid parameter is told apart; another session number is reported as plain 1, not
    // handed to the caller.
    return session == PELK_ERR_INVALID_PARAM ? PELK_ERR_INVALID_PARAM : 1;
}

PELK_API int Pelk_Client_StopDownloadRecordFile(int downloadId)
{
    PlaybackHandle()->StopDownload(downloadId);
    return 1;
}

PELK_API int Pelk_Client_DownloadByTime(const Pelk_DownloadByTimeInfo* request, Pelk_ProgressCallback callback,
                                        void* user)
{
    // An empty or reversed span has nothing to download; a device refuses it only later, if at all.
    if (!request || request->endTime <= request->beginTime)
        return PELK_ERR_INVALID_PARAM;
    PlaybackTimeJob job;
    job.deviceId = request->deviceId;
    job.channel = request->channel;
    job.beginTime = static_cast<int32_t>(request->beginTime);
    job.endTime = static_cast<int32_t>(request->endTime);
    job.progress = callback;
    job.user = user;
    // The name may fill its field without a terminator, so its length is bounded by the field.
    const QByteArray fileName(request->fileName, static_cast<int>(FieldLength(request->fileName)));
    const QByteArray folder = DownloadFolder();
    // The limit is compared with UTF-8 bytes, not characters, so a folder with accented or Chinese
    // letters reaches it sooner. A folder of exactly kMaxJobText bytes still passes.
    if (folder.size() > CPlaybackHandle::kMaxJobText)
        return PELK_ERR_INVALID_PARAM;
    // The playback module drops a job of a device it does not know without a word: refuse it
    // here, where the caller still hears of it.
    Pelk_DeviceInfo device;
    // Only the success of the lookup matters; the device data it fills in is not used.
    if (!ClientContext()->GetDeviceInfo(request->deviceId, device))
        return PELK_ERR_NO_SUCH_ENTRY;
    const int session = PlaybackHandle()->DownloadByTime(job, folder, fileName);
    return session == PELK_ERR_INVALID_PARAM ? PELK_ERR_INVALID_PARAM : 1;
}
