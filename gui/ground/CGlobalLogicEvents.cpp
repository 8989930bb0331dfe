// The facade's side of the library's events: the callbacks on the library's threads, the
// dispatch of each event to its signals (copies only), alarms, and the slots that answer the
// facade's own signals.
#include "ground/CGlobalLogic.h"

#include "ground/AlarmKinds.h"
#include "ground/CAlarmSound.h"
#include "ground/CAppSettings.h"
#include "ground/CGlobalData.h"
#include "ground/COperatorNotice.h"
#include "ground/FacadeSupport.h"
#include "ground/FieldText.h"
#include "ground/VendorProtocol.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

using FacadeSupport::queueLog;
using FacadeSupport::setDateTime;

namespace {

constexpr int kOperatorMessageMax = 4096;

// Why a download ended before its end, as the library gives it (d) with its end report (-2):
// the device refused the start, the transfer broke off (p2 then names the part kept, if any),
// or the download folder gave no file to write (p2 then names the folder), or the transfer broke
// off because the download folder's disk was full (p2 as for a break-off).
constexpr int kDownloadRefused = 1;
constexpr int kDownloadCut = 2;
constexpr int kDownloadNoFile = 3;
constexpr int kDownloadNoRoom = 4;

// Why this client's own disk alarm was raised (its d): recording stopped for want of room (0,
// disk full); else a disk error: a ticked record disk is not mounted (2), or this user may not
// record on it (3 to 9: its "Records" folder, or this user's folder in it, is not as it must be).
constexpr int kDiskNotMounted = 2;
constexpr int kDiskNotShared = 3;
constexpr int kDiskRecordsLink = 4;
constexpr int kDiskRecordsNoFolder = 5;
constexpr int kDiskOwnFolderLink = 6;
constexpr int kDiskOwnNoFolder = 7;
constexpr int kDiskOwnFolderOthers = 8;

// The toast of this client's own disk alarm (see kDiskNotMounted) for the disk or disks `shown`.
QString diskNotice(Pelk_AlarmKind kind, int why, const QString& shown)
{
    if (kind == Pelk_AlarmKind::DiskFull && why != kDiskNotMounted && why != kDiskNotShared)
        return CGlobalLogic::tr("Recording stopped: no room above the reserve space on %1.").arg(shown);
    switch (why) {
    case kDiskNotMounted:
        return CGlobalLogic::tr("Record disk %1 is not mounted: nothing is recorded onto it.").arg(shown);
    case kDiskNotShared:
        return CGlobalLogic::tr("Record disk %1 cannot be recorded onto: its Records folder belongs to another user "
                                "and is not shared.")
            .arg(shown);
    case kDiskRecordsLink:
        return CGlobalLogic::tr("Record disk %1 cannot be recorded onto: its Records folder is a link.").arg(shown);
    case kDiskRecordsNoFolder:
        return CGlobalLogic::tr("Record disk %1 cannot be recorded onto: its Records is no folder.").arg(shown);
    case kDiskOwnFolderLink:
        return CGlobalLogic::tr("Record disk %1 cannot be recorded onto: your folder in its Records folder is a link.")
            .arg(shown);
    case kDiskOwnNoFolder:
        return CGlobalLogic::tr("Record disk %1 cannot be recorded onto: your folder in its Records folder is no "
                                "folder.")
            .arg(shown);
    case kDiskOwnFolderOthers:
        return CGlobalLogic::tr("Record disk %1 cannot be recorded onto: your folder in its Records folder belongs "
                                "to another user.")
            .arg(shown);
    default:
        return CGlobalLogic::tr("Record disk %1 cannot be recorded onto: its Records folder cannot be looked into.")
            .arg(shown);
    }
}

// A text the library hands over for the duration of a call, copied and bounded.
QByteArray copyText(intptr_t pointer, int maxBytes)
{
    const char* text = reinterpret_cast<const char*>(pointer);
    if (!text)
        return QByteArray();
    return QByteArray(text, static_cast<qsizetype>(strnlen(text, static_cast<size_t>(maxBytes))));
}

QByteArray copyBlock(intptr_t pointer, int size)
{
    const char* data = reinterpret_cast<const char*>(pointer);
    return data ? QByteArray(data, size) : QByteArray();
}

// dispatchEvent hands the event of each alarm kind to dispatchAlarm by its case label; a new
// kind needs its label there.
static_assert(std::size(kPelkAlarmKinds) == 7, "dispatchEvent names each alarm kind's event");

// The low 32 bits of a pointer-sized argument that carries an integer.
int lowBits(intptr_t value)
{
    return static_cast<int>(static_cast<uint32_t>(value));
}

// Device and channel in one value, the channel from bit 24; shifted unsigned, so a negative
// channel gives bits rather than undefined behaviour.
long deviceChannelOf(int device, int channel)
{
    return static_cast<long>(static_cast<unsigned long>(static_cast<unsigned>(device))
                             | (static_cast<unsigned long>(static_cast<unsigned>(channel)) << 24));
}

// Reports about one window that carry nothing but numbers: they may wait in a batch and be
// read on the GUI thread. Whatever p1 or p2 point at lives only during the callback.
bool isWindowReport(int code)
{
    switch (code) {
    case PELK_EVENT_WINDOW_OPEN_RESULT:
    case PELK_EVENT_WINDOW_STOPPED:
    case PELK_EVENT_WINDOW_DEVICE_LOST:
    case PELK_EVENT_WINDOW_RECONNECTING:
    case PELK_EVENT_VIDEO_OPENED:
    case PELK_EVENT_VIDEO_CLOSED:
    case PELK_EVENT_LOCAL_RECORD_STARTED:
    case PELK_EVENT_LOCAL_RECORD_STOPPED:
    case PELK_EVENT_PLAN_RECORD_STARTED:
    case PELK_EVENT_PLAN_RECORD_STOPPED:
    case PELK_EVENT_PICTURE_SIZE:
    case PELK_EVENT_SOUND_SWITCHED:
    case PELK_EVENT_PLAYBACK_OPENED:
    case PELK_EVENT_PLAYBACK_CLOSED:
        return true;
    default:
        return false;
    }
}

} // namespace

void CGlobalLogic::onClientEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d, void* user)
{
    auto* facade = static_cast<CGlobalLogic*>(user);
    if (!facade)
        return;
    if (QThread::currentThread() == facade->thread()) {
        // Reports still in a batch happened first.
        facade->m_reports.flush();
        facade->dispatchEvent(type, kind, a, b, c, p1, p2, d);
        return;
    }
    if (isWindowReport(Pelk_EventCode(type, kind))) {
        facade->m_reports.add({type, kind, a, b, c, p1, p2, d});
        return;
    }
    // This event's signals are queued now: window reports after it wait for a later call.
    facade->m_reports.seal();
    facade->dispatchEvent(type, kind, a, b, c, p1, p2, d);
}

void CGlobalLogic::emitDeviceInfo(int device)
{
    Pelk_DeviceInfo record;
    if (Pelk_Client_GetDeviceInfo(device, &record) > 0)
        emit updateDeviceInfo(record);
}

void CGlobalLogic::dispatchEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    // The tile's record first: whoever the signals below reach reads it as reported.
    keepLiveWindowReport(Pelk_EventCode(type, kind), a, b, c, d, p1);
    // Events this program does not know, of a group or of none, are dropped.
    switch (Pelk_EventTypeOf(Pelk_EventCode(type, kind))) {
    case PELK_EVENT_TYPE_DEVICE:
        dispatchDeviceEvent(type, kind, a, b, c, p1, p2, d);
        break;
    case PELK_EVENT_TYPE_WINDOW:
        dispatchWindowEvent(type, kind, a, b, c, p1, p2, d);
        break;
    case PELK_EVENT_TYPE_MEDIA:
        dispatchMediaEvent(type, kind, a, b, c, p1, p2, d);
        break;
    case PELK_EVENT_TYPE_CONFIG:
        dispatchConfigEvent(type, kind, a, b, c, p1, p2, d);
        break;
    case PELK_EVENT_TYPE_MESSAGE:
        dispatchMessageEvent(type, kind, a, b, c, p1, p2, d);
        break;
    case PELK_EVENT_TYPE_ALARM:
        dispatchAlarmEvent(type, kind, a, b, c, p1, p2, d);
        break;
    default:
        break;
    }
}

void CGlobalLogic::dispatchDeviceEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    switch (Pelk_EventCode(type, kind)) {
    case PELK_EVENT_DEVICE_EDITED:
        emitDeviceInfo(a);
        break;
    case PELK_EVENT_DEVICE_LOGIN: {
        // A failure like the last one leaves the record and the rows as they are.
        const int status = c <= 0 ? c : 1;
        if (!m_loginStatus.passes(a, status))
            break;
        emit updateDeviceStatus(a, status);
        // A failed try leaves the record as it was but for its login result, which no row
        // shows; a login may have brought the device's channels.
        if (status > 0)
            emitDeviceInfo(a);
        break;
    }
    case PELK_EVENT_DEVICE_LOST:
        m_loginStatus.note(a, 0);
        emit updateDeviceStatus(a, 0);
        break;
    // The talk watch and its timer live on the GUI thread; these events come from the library's.
    case PELK_EVENT_TALK_STARTED:
        QMetaObject::invokeMethod(&m_talkWatch, [this, a] { m_talkWatch.start(a); });
        onUpdateTalkStatus(a, 1);
        emit talkStarted(a);
        break;
    case PELK_EVENT_TALK_STOPPED:
        QMetaObject::invokeMethod(&m_talkWatch, [this, a] { m_talkWatch.stop(a); });
        onUpdateTalkStatus(a, 0);
        emit talkStopped(a);
        break;
    case PELK_EVENT_TALK_FAILED:
        QMetaObject::invokeMethod(&m_talkWatch, [this, a] { m_talkWatch.stop(a); });
        emit talkFailed(a, c);
        break;
    case PELK_EVENT_TALK_AUDIO:
        QMetaObject::invokeMethod(&m_talkWatch, [this, a] { m_talkWatch.heard(a); });
        break;
    case PELK_EVENT_REBOOT_DONE:
        emit notifyRebootResult(a, c);
        break;
    case PELK_EVENT_TIME_SYNC_DONE:
        // The request was taken at once; only this answer says whether the device took the time.
        if (c < 1)
            COperatorNotice::raise(tr("%1: the device's time could not be set.").arg(deviceName(a)));
        break;
    case PELK_EVENT_DEVICE_LOG_RECORD: {
        // An empty search reports a count of 0 with nothing behind p1.
        Pelk_LogInfo record;
        if (p1)
            std::memcpy(static_cast<void*>(&record), reinterpret_cast<const void*>(p1), sizeof record);
        emit deviceLogInfoSearch(record, c);
        break;
    }
    case PELK_EVENT_DEVICE_LOG_PAGE:
        emit emitLoginfoDeviceBtnState(a, b, c);
        break;
    case PELK_EVENT_RECORD_FOUND: {
        Pelk_RecordInfo record;
        if (p1)
            std::memcpy(static_cast<void*>(&record), reinterpret_cast<const void*>(p1), sizeof record);
        emit recordSearched(a, b, record, c);
        break;
    }
    case PELK_EVENT_ALARMS_NOT_PASSED_ON:
        writeAlarmLossLog(a, b, c, d);
        break;
    case PELK_EVENT_PLAN_RECORD_STARTED:
        writeRecordLog(a, b, PELK_OP_START_RECORD, d, p1 == 1);
        break;
    case PELK_EVENT_PLAN_RECORD_STOPPED:
        writeRecordLog(a, b, PELK_OP_STOP_RECORD, d, p1 == 1, d == PELK_RECORD_STOP_PROGRAM_KILLED ? p2 : 0);
        if (d == PELK_RECORD_STOP_ASKED)
            emit recordingEnded(a, b);
        // The operator's recording ended by itself and does not come back by itself: he is
        // told at once, not only by the tile's mark going off.
        if (p1 == 1
            && (d == PELK_RECORD_STOP_DISK_FULL || d == PELK_RECORD_STOP_WRITE_FAILED || d == PELK_RECORD_STOP_NO_FILE))
            COperatorNotice::raise(
                tr("%1 channel %2: recording stopped, %3.").arg(deviceName(a)).arg(b + 1).arg(stopCauseText(d)));
        break;
    default:
        break;
    }
}

void CGlobalLogic::dispatchWindowEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    switch (Pelk_EventCode(type, kind)) {
    case PELK_EVENT_WINDOW_OPEN_RESULT:
        emit updateRealPlayStatus(a, b, d < 0 ? -1 : c);
        break;
    case PELK_EVENT_WINDOW_STOPPED:
        emit updateRealPlayStatus(a, b, 2);
        break;
    case PELK_EVENT_WINDOW_DEVICE_LOST:
        m_previewLossCauses[{a, b}] =
            p1 == PELK_RECORD_STOP_STREAM_LOST ? PELK_RECORD_STOP_STREAM_LOST : PELK_RECORD_STOP_DEVICE_OFFLINE;
        emit closeVideoByDeviceDisConnect(a, b, c, d);
        break;
    default:
        break;
    }
}

void CGlobalLogic::dispatchMediaEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    const int low32 = lowBits(p2);
    const long deviceChannel = deviceChannelOf(a, b);
    switch (Pelk_EventCode(type, kind)) {
    case PELK_EVENT_VIDEO_OPENED:
        emit showVideoRsp(c, deviceChannel);
        emit showFishEyeEnable(c, a, b);
        break;
    case PELK_EVENT_VIDEO_CLOSED:
        emit closeVideoRsp(c);
        if (d < 0)
            emit videoOpenFailed(c, a, b, d);
        emit showFishEyeEnable(c, a, b);
        break;
    case PELK_EVENT_CAPTURE_DONE:
        passOnCapture(a, b, c, p1);
        break;
    case PELK_EVENT_LOCAL_RECORD_STARTED:
        emit updateRecordStatus(a, b, c, p1 != 0);
        break;
    case PELK_EVENT_LOCAL_RECORD_STOPPED:
        emit updateRecordStatus(a, b, c, p1 == 0);
        break;
    case PELK_EVENT_MANUAL_RECORD_FAILED:
        COperatorNotice::raise(tr("%1 channel %2: the recording could not start, no file can be written in %3.")
                                   .arg(deviceName(a))
                                   .arg(b + 1)
                                   .arg(QString::fromUtf8(copyText(p1, kPathBufferSize))));
        emit updateRecordStatus(a, b, c, false);
        break;
    case PELK_EVENT_PICTURE_SIZE:
        emit resolutionChanged(a, b, c);
        break;
    case PELK_EVENT_PLAYBACK_OPENED:
        emit openPlaybackRsp(c, deviceChannel);
        break;
    case PELK_EVENT_PLAYBACK_CLOSED:
        emit closePlayBackRsp(c);
        break;
    case PELK_EVENT_DOWNLOAD_FILE_PROGRESS:
        onDownloadFilesPos(a, b, c, reinterpret_cast<const char*>(p1), reinterpret_cast<const char*>(p2), d);
        break;
    case PELK_EVENT_DOWNLOAD_TIME_PROGRESS:
        onDownloadByTimePos(a, b, c, reinterpret_cast<const char*>(p2), reinterpret_cast<const char*>(p1), d);
        break;
    case PELK_EVENT_DOWNLOAD_FILE_FAILED:
    case PELK_EVENT_DOWNLOAD_TIME_FAILED:
        reportDownloadEnd(type, kind, a, b, c, p1, p2, d);
        break;
    case PELK_EVENT_PLAYBACK_PAUSED:
        break;
    case PELK_EVENT_PLAYBACK_WINDOW:
        emit playbackStoped(c != 0, a, b, low32);
        // A window that starts plays; one that stops shows the idle (paused) look.
        emit emitChangedPausedStyle(c != 0);
        logPlaybackWindow(low32, a, b, c == 0, d);
        break;
    case PELK_EVENT_PLAYBACK_SPEED:
        emit playbackFastedSpeed(c);
        emit playbackSlowedSpeed(c);
        break;
    case PELK_EVENT_TOUR_SWITCHED:
        if (m_tourPage)
            emit tourChangeWindowMode(c);
        break;
    case PELK_EVENT_PTZ_DONE:
        reportPtzDone(a, b, c, p1, d);
        break;
    case PELK_EVENT_SOUND_SWITCHED:
        // Refused: nothing was switched on, but the operator who pressed the button hears why.
        if (soundRefused(static_cast<int>(p1))) {
            COperatorNotice::raise(soundRefusalText(deviceName(a), b, static_cast<int>(p1), static_cast<int>(p2)));
            emit windowSoundRefused(d, static_cast<int>(p1));
            break;
        }
        writeSoundLog(a, b, c);
        break;
    case PELK_EVENT_COLOUR_APPLIED:
        writeColorLog(a, b);
        break;
    case PELK_EVENT_USER_DATA_LOADED:
        writeLoginLog();
        break;
    case PELK_EVENT_VIEW_REMOVED:
        if (p1) {
            Pelk_ViewProjectInfo view;
            std::memcpy(static_cast<void*>(&view), reinterpret_cast<const void*>(p1), sizeof view);
            writeRemoveViewLog(view);
        }
        break;
    default:
        break;
    }
}

void CGlobalLogic::passOnCapture(int a, int b, int c, intptr_t p1)
{
    if (!p1) {
        COperatorNotice::raise(tr("Capture Failed!"));
        return;
    }
    const QString path = QString::fromUtf8(copyText(p1, kPathBufferSize));
    if (c < 0)
        emit capturePictureByDeviceConfig(a, b, c, path);
    else
        emit capturePicture(a, b, c, path);
}

void CGlobalLogic::reportDownloadEnd(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    const QByteArray name = copyText(p1, kPathBufferSize);
    if (Pelk_EventCode(type, kind) == PELK_EVENT_DOWNLOAD_TIME_FAILED)
        emit downloadByTimeState(a, b, QString::fromUtf8(name), c);
    else
        emit updateDownloadFileState(a, b, name, c);
    // A download that could not start or broke off is told to the operator with what was
    // kept; one the operator cancelled, or stopped after its end, needs no word.
    if (c != -2)
        return;
    const QString where = tr("%1 channel %2").arg(deviceName(a)).arg(b + 1);
    Pelk_DeviceInfo record;
    const int vendor = getDeviceInfo(a, &record) >= 1 ? record.Vendor : 0;
    const QString detail = QString::fromUtf8(copyText(p2, kPathBufferSize));
    const QString partial = QFileInfo(detail).fileName();
    if (d == kDownloadNoFile)
        COperatorNotice::raise(
            tr("%1: no file could be written in the download folder %2, nothing was downloaded.").arg(where, detail));
    else if (d == kDownloadRefused && Pelk_EventCode(type, kind) == PELK_EVENT_DOWNLOAD_TIME_FAILED
             && !Pelk_VendorCan(vendor, PELK_CAN_DOWNLOAD_BY_TIME))
        // Not the device's doing: this client's layer for its protocol fetches whole files only.
        COperatorNotice::raise(tr("%1: this client cannot download a span of time from a device connected through "
                                  "%2; download the whole file instead.")
                                   .arg(where, VendorProtocol::name(vendor)));
    else if (d == kDownloadRefused)
        COperatorNotice::raise(tr("%1: the device refused the download, nothing was downloaded.").arg(where));
    else if (d == kDownloadNoRoom && partial.isEmpty())
        COperatorNotice::raise(tr("%1: no room is left in the download folder %2, the download stopped before its end "
                                  "and nothing was kept.")
                                   .arg(where, getDownloadPath()));
    else if (d == kDownloadNoRoom)
        COperatorNotice::raise(tr("%1: no room is left in the download folder %2, the download stopped before its end; "
                                  "the part received is kept as %3.")
                                   .arg(where, QFileInfo(detail).absolutePath(), partial));
    else if (d == kDownloadCut && partial.isEmpty())
        COperatorNotice::raise(tr("%1: the download broke off before its end, nothing was kept.").arg(where));
    else if (d == kDownloadCut)
        COperatorNotice::raise(
            tr("%1: the download broke off before its end, the part received is kept as %2.").arg(where, partial));
}

void CGlobalLogic::reportPtzDone(int a, int b, int c, intptr_t p1, int d)
{
    // Only what the device carried out is an operation; a refusal is told, naming the preset
    // or cruise (d), so nobody takes a preset for set, called or deleted when it is not.
    if (static_cast<int>(p1) != 0) {
        COperatorNotice::raise(ptzFailureText(deviceName(a), b, c, d));
        return;
    }
    writePtzLog(a, b);
    const QString done = ptzDoneText(deviceName(a), b, c, d);
    if (!done.isEmpty())
        COperatorNotice::raise(done);
}

void CGlobalLogic::dispatchConfigEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    const int low32 = lowBits(p2);
    switch (Pelk_EventCode(type, kind)) {
    case PELK_EVENT_CONFIG_READ:
        if (c == 20) {
            if (std::unique_ptr<QByteArray> list = takeOwned(a, b, c, reinterpret_cast<const void*>(p1))) {
                const bool answered = d > 0 && low32 == kWifiListSize;
                emit wifiDevicesSearched(a, b, answered ? *list : QByteArray(), answered ? d : std::min(d, 0));
                break;
            }
        }
        emit deviceConfigUpdated(a, b, c, reinterpret_cast<const char*>(p1), low32, d);
        break;
    case PELK_EVENT_CONFIG_WRITTEN:
        if (c == 23)
            takeOwned(a, b, c, nullptr);
        if (c == 40)
            emit outputModeConfigChanged(a, b);
        emit deviceConfigSaved(a, b, c, static_cast<int>(static_cast<uint32_t>(p1)));
        break;
    case PELK_EVENT_STREAM_VALUES:
        emit getQualifiedRate(a, b, d, copyBlock(p1, kStreamValueBlockSize));
        break;
    case PELK_EVENT_STREAM_VALUES_ASKED:
        emit deviceConfigGetEncodeBitRateValue(a, b, c, copyBlock(p1, kStreamValueBlockSize), d);
        break;
    case PELK_EVENT_CHANNEL_NAMES:
        emit updateChannelNames(a, copyBlock(p1, kChannelNamesSize), c);
        break;
    case PELK_EVENT_UPGRADE_PROGRESS: {
        const int state = static_cast<int>(static_cast<uint32_t>(p1));
        if (b == 2)
            emit updateDeviceBatchUpgradeProgress(a, d, b, c, state, low32);
        else
            emit updateDeviceUpgradeProgress(a, d, b, c, state, low32);
        break;
    }
    default:
        break;
    }
}

void CGlobalLogic::dispatchMessageEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    switch (Pelk_EventCode(type, kind)) {
    case PELK_EVENT_OPERATOR_MESSAGE:
        // A store that cannot open its database (damaged, replaced, a folder not writable) reads
        // and keeps nothing until mended: the operator must read which file, and the start opens
        // its own boxes over a toast.
        if (p1)
            COperatorNotice::raiseLasting(QString::fromUtf8(copyText(p1, kOperatorMessageMax)));
        break;
    default:
        break;
    }
}

void CGlobalLogic::dispatchAlarmEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    switch (Pelk_EventCode(type, kind)) {
    case PELK_EVENT_ALARM_VIDEO_LOSS:
    case PELK_EVENT_ALARM_INPUT:
    case PELK_EVENT_ALARM_MOTION:
    case PELK_EVENT_ALARM_VIDEO_ANALYSIS:
    case PELK_EVENT_ALARM_CAMERA_MASKING:
    case PELK_EVENT_ALARM_DISK_FULL:
    case PELK_EVENT_ALARM_DISK_ERROR:
        dispatchAlarm(kind, a, b, c, p1, p2, d);
        break;
    default:
        break;
    }
}

void CGlobalLogic::dispatchAlarm(int alarmType, int device, int channel, int time, intptr_t state, intptr_t disks,
                                 int why)
{
    const std::optional<Pelk_AlarmKind> kind = Pelk_AlarmKindOf(alarmType);
    if (!kind || !AlarmKinds::passedOn(*kind, device))
        return;
    Pelk_LogInfo record;
    const bool ownDisk = *kind == Pelk_AlarmKind::DiskFull || (*kind == Pelk_AlarmKind::DiskError && disks != 0);
    if (ownDisk) {
        // The alarm row and the log name the disk; the toast says what happened on it.
        const QString disk = QString::fromUtf8(copyText(disks, kPathBufferSize));
        const QString shown = disk.isEmpty() ? tr("the record disks") : disk;
        COperatorNotice::raise(diskNotice(*kind, why, shown));
        FieldText::copy(disk, record.Info);
    }
    record.LogType = PELK_LOG_ALARM;
    record.SubLogType = alarmType;
    setDateTime(record, QDateTime::fromSecsSinceEpoch(static_cast<uint32_t>(time)));
    record.DeviceID = device;
    record.ChannelID = channel;
    record.id = -1;
    record.Status = static_cast<int>(static_cast<uint32_t>(state));
    m_alarmInbox.add(record);
    if (QThread::currentThread() == thread())
        m_alarmInbox.flush();
}

void CGlobalLogic::onPlayProgress(int a, int b, int64_t c, void* user)
{
    auto* facade = static_cast<CGlobalLogic*>(user);
    if (!facade)
        return;
    emit facade->playbackTimePos(a, b, static_cast<long>(c));
    if (b == -1)
        facade->logPlaybackEnd(a);
}

void CGlobalLogic::logPlaybackWindow(int window, int device, int channel, bool opened, int source)
{
    if (!opened) {
        logPlaybackEnd(window);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_playbackLogMutex);
        m_loggedPlaybacks[window] = LoggedPlayback{device, channel, source};
    }
    writePlaybackLog(device, channel, 0, source);
}

void CGlobalLogic::logPlaybackEnd(int window)
{
    LoggedPlayback ended{};
    {
        std::lock_guard<std::mutex> lock(m_playbackLogMutex);
        auto it = m_loggedPlaybacks.find(window);
        if (it == m_loggedPlaybacks.end())
            return;
        ended = it->second;
        m_loggedPlaybacks.erase(it);
    }
    writePlaybackLog(ended.device, ended.channel, 1, ended.source);
}

void CGlobalLogic::onDownloadFilesPos(int device, int channel, int session, const char* text1, const char* text2, int d)
{
    constexpr int kMaxChars = 255;
    emit updateDownloadFilesPos(device, channel, session, copyText(reinterpret_cast<intptr_t>(text1), kMaxChars),
                                copyText(reinterpret_cast<intptr_t>(text2), kMaxChars), d);
}

void CGlobalLogic::onDownloadByTimePos(int device, int channel, int session, const char* text1, const char* text2,
                                       int d)
{
    emit downloadByTimePosChanged(device, channel, session,
                                  QString::fromUtf8(copyText(reinterpret_cast<intptr_t>(text1), kPathBufferSize)),
                                  QString::fromUtf8(copyText(reinterpret_cast<intptr_t>(text2), kPathBufferSize)), d);
}

void CGlobalLogic::onUpdateDeviceStatus(long lDevice, int nStatus)
{
    const int device = static_cast<int>(lDevice);
    if (nStatus == 1) {
        emit deviceConnected(lDevice);
        reopenDeviceVideo(device);
    } else {
        emit deviceDisconected(lDevice);
    }
    emit updateDeviceDisconnectStatus(lDevice, nStatus);
}

void CGlobalLogic::onUpdateRealPlayStatus(long lDevice, int nChannel, int nStatus)
{
    const int device = static_cast<int>(lDevice);
    if (nStatus == 0 || nStatus == 1) {
        emit realPlayStarted(lDevice, nChannel, nStatus);
        const QString stream = nStatus == 0 ? tr("Main Stream") : tr("Sub Stream");
        QString info = tr("Stream Type:") + stream;
        // Reopened by the device's return, not by the operator.
        if (m_previewsReopened.erase({device, nChannel}) != 0)
            info += QStringLiteral(", ") + tr("again after: %1").arg(previewLossText(device, nChannel));
        writeOperationLog(PELK_OP_START_PREVIEW, device, nChannel, info);
        m_previewsStarted.insert({device, nChannel});
    } else if (nStatus == 2) {
        emit realPlayStoped(lDevice, nChannel);
        // The library also reports the stop of a channel that never started (a window cleared
        // before its first open): the log shows stops of previews that ran only.
        const bool lost = m_previewsLost.erase({device, nChannel}) != 0;
        if (m_previewsStarted.erase({device, nChannel}) != 0)
            writeOperationLog(PELK_OP_STOP_PREVIEW, device, nChannel,
                              lost ? tr("Stopped: %1").arg(previewLossText(device, nChannel)) : QString());
    }
}

QString CGlobalLogic::previewLossText(int device, int channel) const
{
    const auto cause = m_previewLossCauses.find({device, channel});
    return stopCauseText(cause == m_previewLossCauses.end() ? PELK_RECORD_STOP_DEVICE_OFFLINE : cause->second);
}

void CGlobalLogic::onVideoOpenFailed(int, long lDevice, int nChannel, int nResult)
{
    writeOperationLog(PELK_OP_START_PREVIEW, static_cast<int>(lDevice), nChannel,
                      tr("Open failed: %1").arg(openFailureText(nResult)));
}

void CGlobalLogic::onCloseVideoByDeviceDisConnect(long lDev, int nChannel, int nWnd, int nStreamType)
{
    // The tile turns lost: no longer one of the playing windows, reopened when the device
    // comes back. The close that answers the stop leaves it lost.
    // The report is queued: by now the device may have been removed and the window may show
    // another channel, which must neither be stopped nor turn lost.
    if (!CGlobalData::instance()->tileShows(nWnd, static_cast<int>(lDev), nChannel))
        return;
    sPlayingWnd wnd;
    wnd.deviceId = static_cast<int>(lDev);
    wnd.channel = nChannel;
    wnd.wnd = nWnd;
    wnd.stream = nStreamType;
    CGlobalData::instance()->addReconnectWnd(wnd);
    m_previewsLost.insert({wnd.deviceId, nChannel});
    Pelk_Client_StopPreviewByWnd(nWnd);
}

void CGlobalLogic::onAlarmInfo(Pelk_LogInfo info)
{
    // Motion alarms are shown and sounded but not kept in the alarm log.
    const std::optional<Pelk_AlarmKind> kind = Pelk_AlarmKindOf(info.SubLogType);
    if (kind != Pelk_AlarmKind::Motion)
        queueLog(info);
    if (kind && AlarmKinds::soundOn(*kind))
        CAlarmSound::play(info.SubLogType);
}

void CGlobalLogic::onNotifyRebootResult(long lDevice, int nResult)
{
    QString text =
        nResult > 0 ? tr("Reboot device success") : tr("Reboot error") + QLatin1Char(',') + getErrorText(nResult);
    const auto after = m_rebootsAfter.find(static_cast<int>(lDevice));
    if (after != m_rebootsAfter.end()) {
        text = after->second + QLatin1Char(',') + text;
        m_rebootsAfter.erase(after);
    }
    COperatorNotice::raise(text);
}

int CGlobalLogic::onGetChannelName(long lDevice, char* buffer)
{
    return Pelk_Client_GetChannelName(static_cast<int>(lDevice), buffer);
}

void CGlobalLogic::onUpdateTalkStatus(long lDeviceID, int status)
{
    if (status == 1)
        writeOperationLog(PELK_OP_START_TALK, static_cast<int>(lDeviceID), 0);
    else if (status == 0)
        writeOperationLog(PELK_OP_STOP_TALK, static_cast<int>(lDeviceID), 0);
}
