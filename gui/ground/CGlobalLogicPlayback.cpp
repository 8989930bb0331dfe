// The facade's playback: record searches, playing and stepping recorded files, downloads and
// the file conversion.
#include "ground/CGlobalLogic.h"

#include "ground/FacadeSupport.h"

#include <algorithm>
#include <vector>

using FacadeSupport::toTime32;

// Passes requests to the Pelk client library and hands its result back to the caller. Stepping,
// speed and status calls go straight through, while the local search, stopping and pausing also
// turn the result into signals before they return, so a directly connected slot has run by the
// time the caller sees the result. Playing files and both kinds of download register
// onPlayProgress with this object as its context, so the object has to outlive the progress
// reports.
int CGlobalLogic::fastPlayback(int wnd)
{
    return Pelk_Client_FastPlayback(wnd);
}
int CGlobalLogic::slowPlayback(int wnd)
{
    return Pelk_Client_SlowPlayback(wnd);
}
int CGlobalLogic::seekPlayback(int wnd, int position)
{
    return Pelk_Client_SeekPlayback(wnd, position);
}
int CGlobalLogic::getPlaybackStatus(int wnd)
{
    return Pelk_Client_GetPlaybackStatus(wnd);
}
int CGlobalLogic::playbackNextFrame(int wnd)
{
    return Pelk_Client_PlaybackNextFrame(wnd);
}
int CGlobalLogic::playbackPreFrame(int wnd)
{
    return Pelk_Client_PlaybackPreFrame(wnd);
}
int CGlobalLogic::stopDownloadRecordFile(int downloadId)
{
    return Pelk_Client_StopDownloadRecordFile(downloadId);
}
int CGlobalLogic::getPlayStatus(int wnd, int* playState)
{
    return Pelk_Client_GetPlayStatus(wnd, playState);
}
int CGlobalLogic::getPlaySpeed(int wnd)
{
    return Pelk_Client_GetPlaySpeed(wnd);
}
int CGlobalLogic::qureyDeviceRecordByWnd()
{
    return Pelk_Client_QureyDeviceRecordByWnd();
}
// The caller owns `out` and `count`; both pointers go to the library as they are, and no signal
// reports the records, unlike in the local search.
int CGlobalLogic::qureyDeviceRecordByChannel(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                             int recordType, Pelk_RecordInfo* out, int* count)
{
    return Pelk_Client_QureyDeviceRecordByChannel(device, channel, toTime32(begin), toTime32(end), recordType, out,
                                                  count);
}
void CGlobalLogic::emitPlaybackTimePos(long wnd, long position, long time)
{
    emit playbackTimePos(wnd, position, time);
}

int CGlobalLogic::qureyLocalRecordByChannel(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                            int recordType)
{
    std::vector<Pelk_RecordInfo> records(kRecordSearchMax);
    // The count goes in as the room in the array and is read back as the number of records found.
    int count = kRecordSearchMax;
    const int result = Pelk_Client_QureyLocalRecordByChannel(device, channel, toTime32(begin), toTime32(end),
                                                             recordType, records.data(), &count);
    // A result of 0 or below is announced as one empty record with -1, so whoever waits for the
    // search learns that it ended with nothing.
    if (result <= 0) {
        emit recordSearched(device, channel, Pelk_RecordInfo(), -1);
        return result;
    }
    // The clamp keeps the loop inside the array whatever count comes back: -1 emits nothing, and a
    // count above kRecordSearchMax stops at the last element.
    for (int i = 0; i < std::clamp(count, 0, kRecordSearchMax); ++i)
        emit recordSearched(device, channel, records[static_cast<size_t>(i)], 0);
    return result;
}

// The library keeps no search by window yet: its export finds nothing.
int CGlobalLogic::qureyLocalRecordByWnd(int, const QDateTime&, const QDateTime&, int)
{
    return Pelk_Client_QureyLocalRecordByWnd();
}

int CGlobalLogic::queryDeviceRecord(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                    int recordType, int extra)
{
    return Pelk_Client_QueryDeviceRecord(device, channel, toTime32(begin), toTime32(end), recordType, extra);
}

int CGlobalLogic::stopPlayback(int wnd)
{
    const int result = Pelk_Client_StopPlayback(wnd);
    // The zeros name no device, channel or window, so a listener learns only that a playback
    // stopped.
    if (result >= 1)
        emit playbackStoped(true, 0, 0, 0);
    return result;
}

int CGlobalLogic::pasuePlayback(int wnd)
{
    const int result = Pelk_Client_PasuePlayback(wnd);
    // The status is read after the call, so the signal carries the state the window is in now:
    // true when it is 2, false otherwise. A failed call shows the stopped style instead.
    if (result > 0)
        emit emitChangedPausedStyle(Pelk_Client_GetPlaybackStatus(wnd) == 2);
    else
        emit emitChangedStopedStyle(true);
    return result;
}

int CGlobalLogic::playbackByFile(int wnd, const QList<Pelk_RecordInfo>& files, const QDateTime& start)
{
    // The library takes a plain array, so the list is copied into one that lives only until this
    // method returns. An empty list goes as a null pointer with a size of 0, and an invalid start
    // time as 0.
    std::vector<Pelk_RecordInfo> list(files.begin(), files.end());
    return Pelk_Client_PlaybackByFile(wnd, list.empty() ? nullptr : list.data(), static_cast<int>(list.size()),
                                      start.isValid() ? start.toSecsSinceEpoch() : 0, &CGlobalLogic::onPlayProgress,
                                      this);
}

int CGlobalLogic::startDownloadRecordFile(const Pelk_RecordInfo& file)
{
    const int result = Pelk_Client_StartDownloadRecordFile(&file, &CGlobalLogic::onPlayProgress, this);
    if (result >= 1) {
        // Only a started download is logged. The end is written without its date, as in
        // "2024-05-01 08:00:00-09:30:00", so a recording that runs past midnight shows an end
        // earlier than its start.
        const QString span =
            QDateTime::fromSecsSinceEpoch(file.beginTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            + QLatin1Char('-') + QDateTime::fromSecsSinceEpoch(file.endTime).toString(QStringLiteral("hh:mm:ss"));
        writeOperationLog(PELK_OP_DOWNLOAD_RECORD, file.deviceId, file.channel, span);
    }
    return result;
}

// The library's result, so a refused request does not leave its row downloading for ever.
int CGlobalLogic::downloadByTime(const Pelk_DownloadByTimeInfo& request)
{
    return Pelk_Client_DownloadByTime(&request, &CGlobalLogic::onPlayProgress, this);
}

int CGlobalLogic::changedRecordFormatFromH264ToAVI(const QString& source, const QString& target)
{
    return Pelk_Client_ChangedRecordFormatFromH264ToAVI(source, target);
}
