/*
 * Drives one recording at a time through a device's connection, from start to stop. A start
 * resolves the device, readies its output (a window's decode channel or a new local file), sets
 * m_running and only then asks the device. Replies come back on device threads carrying a token,
 * which is looked up under a shared lock and leads to OnDeviceProgress or OnStreamData. Beside
 * them a monitor thread derives a playback's position from the decode channel and ages silent
 * downloads. Stop ends the device's work first, then closes the channel and clears the state; the
 * channel mutex keeps feeding, reading and closing apart.
 */
#include "media/CPlaybackJob.h"

#include "media/CDecodeChannel.h"
#include "media/CDecodeManager.h"
#include "media/DownloadTarget.h"

#include "devices/IDeviceRecords.h"
#include "base/core/CMessageHub.h"
#include "base/util/TimeUtils.h"
#include "devices/ISocketInterFace.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <map>
#include <shared_mutex>

Q_LOGGING_CATEGORY(lcPlaybackJob, "pelk.media.playbackjob", QtInfoMsg)

namespace {

// A playback standing still above this many thousandths is near its end.
constexpr int kNearEnd = 900;
// A silent download above this many thousandths has all that matters; below it is stalled.
constexpr int kAlmostDone = 950;

// Guards g_jobClock. Now calls the clock while holding it, so a replacement clock must not call
// Now or SetClock itself.
std::mutex g_jobClockMutex;
CPlaybackJob::Clock g_jobClock;

// A download the device refused leaves no empty file behind to be taken for one.
void RemoveIfEmpty(const QByteArray& path)
{
    const QString file = QString::fromUtf8(path);
    // QFileInfo gives size 0 for a missing file too; the remove then simply fails. A file that
    // already received bytes is kept.
    if (QFileInfo(file).size() == 0)
        QFile::remove(file);
}

// The jobs by token. A device callback looks its job up under the shared lock and runs under
// it; removing a job takes the lock exclusively, so it waits for every callback still running.
std::shared_mutex g_jobsMutex;
std::map<intptr_t, CPlaybackJob*> g_jobs;
// Starts at 1 because WithJob takes a null user value for no job, and token 0 would become just
// that. Tokens are counted up and not reused, so a late callback of a removed job cannot reach a
// newer one.
std::atomic<intptr_t> g_nextJobToken{1};

// Called from the constructor's initialiser list, before the later members are set up. That works
// because no device holds the token until a start passes it on.
intptr_t Register(CPlaybackJob* job)
{
    const intptr_t token = g_nextJobToken.fetch_add(1);
    std::unique_lock<std::shared_mutex> lock(g_jobsMutex);
    g_jobs[token] = job;
    return token;
}

// Must not be reached from inside a device callback: that thread already holds the shared lock,
// and the exclusive one would wait for it for ever.
void Unregister(intptr_t token)
{
    std::unique_lock<std::shared_mutex> lock(g_jobsMutex);
    g_jobs.erase(token);
}

// Runs `work` on the job behind a callback's user value. The value is a number in a pointer's
// clothing and is never dereferenced; a token no longer in the map is dropped silently. The shared
// lock lets callbacks of several jobs run side by side.
template <typename Work>
void WithJob(void* user, Work&& work)
{
    if (!user)
        return;
    std::shared_lock<std::shared_mutex> lock(g_jobsMutex);
    auto found = g_jobs.find(reinterpret_cast<intptr_t>(user));
    if (found != g_jobs.end())
        work(*found->second);
}

// begin + position thousandths of [begin, end], to the second; the begin when the span is empty.
int64_t SpanStart(int64_t begin, int64_t end, int position)
{
    if (end <= begin)
        return begin;
    // With begin 1000, end 4600 and position 250 this gives 1000 + 3600 * 250 / 1000 = 1900. A
    // position outside the scale is clamped, so the result stays within the span.
    return begin + (end - begin) * std::clamp(position, 0, ProgressSlot::kFinished) / ProgressSlot::kFinished;
}

// "yyyyMMddhhmmss", each part with its leading zeros: without them 04:25:09 and 04:02:59 both
// read "4259", and the names of two downloads told nothing apart.
QByteArray StampDigits(int64_t now)
{
    // If the local time cannot be had, the plain seconds serve as the stamp, so the name still
    // differs from one second to the next.
    std::tm tm{};
    if (!LocalTime(now, &tm))
        return QByteArray::number(static_cast<qlonglong>(now));
    char digits[32] = {};
    std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return QByteArray(digits);
}

} // namespace

// An empty clock brings back the system time, since Now falls through to std::time when none is
// set.
void CPlaybackJob::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(g_jobClockMutex);
    g_jobClock = std::move(clock);
}

int64_t CPlaybackJob::Now()
{
    {
        std::lock_guard<std::mutex> lock(g_jobClockMutex);
        if (g_jobClock)
            return g_jobClock();
    }
    return static_cast<int64_t>(std::time(nullptr));
}

int CPlaybackJob::Permille(uint64_t done, uint64_t total)
{
    // An unknown total counts as nothing done, which also avoids dividing by zero.
    if (total == 0)
        return 0;
    // 3,000,000,000 of 4,000,000,000 bytes gives 750; the product with 1000 would not fit in 32
    // bits. A `done` above the total is held at 1000.
    return static_cast<int>(std::min<uint64_t>(done * ProgressSlot::kFinished / total, ProgressSlot::kFinished));
}

// What an operation needs to talk to the device. The job looks it up anew for each operation
// instead of keeping it, so a changed login is picked up.
struct CPlaybackJob::DeviceTarget {
    Pelk_DeviceInfo device;
    ISocketInterFace* connection = nullptr;
};

bool CPlaybackJob::FindDevice(int deviceId, DeviceTarget& out) const
{
    IDeviceRecords* context = m_parts.records.Get();
    if (!context || !context->GetDeviceInfo(deviceId, out.device))
        return false;
    // The connection may be null although the result is true; callers check it separately. That is
    // how the starts tell an unknown device (-1) from one they cannot use (0).
    out.connection = ISocketInterFace::GetSocketInterFace(out.device.DeviceType, out.device.Vendor);
    return true;
}

void CPlaybackJob::RaiseEvent(Pelk_Event event, int device, int channel, int window) const
{
    if (IEventSink* events = m_parts.events.Get())
        events->RaiseEvent(event, device, channel, window);
}

CPlaybackJob::CPlaybackJob(IPlaybackListener* listener, Parts parts)
    : m_parts(std::move(parts)), m_listener(listener), m_token(Register(this))
{
    // Started in the body, when all members are ready. Its first passes do nothing, as there is no
    // handle yet.
    m_monitor = std::thread([this] { MonitorLoop(); });
}

CPlaybackJob::~CPlaybackJob()
{
    Destroy();
}

// The order matters: the monitor is joined first so that it cannot look at a job being torn down,
// then the device is stopped, and the token goes last, which waits for running callbacks. A second
// call, as from the destructor, finds nothing left to do. It must not run on the monitor thread,
// which would have to join itself.
void CPlaybackJob::Destroy()
{
    {
        std::lock_guard<std::mutex> lock(m_monitorMutex);
        // Set under the mutex so that the monitor cannot check the flag, miss the notify and then
        // sleep a whole period.
        m_stopMonitor = true;
    }
    m_monitorWake.notify_all();
    if (m_monitor.joinable())
        m_monitor.join();
    if (IsActive()) {
        Stop();
        if (IsActive())
            StopDownload();
    }
    Unregister(m_token);
}

QByteArray CPlaybackJob::Name() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_name;
}

QByteArray CPlaybackJob::Path() const
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    return m_path;
}

// Keeps at most 255 bytes of the text. The lock lets Name and Path be read from other threads
// while a start writes them.
void CPlaybackJob::SetText(QByteArray& field, const QByteArray& text)
{
    std::lock_guard<std::mutex> lock(m_textMutex);
    field = text.left(kTextField - 1);
}

// Returns the job to its idle state. The name, the path and the download state are left alone;
// SeekByFile relies on this when it reads Path after Stop.
void CPlaybackJob::Reset()
{
    m_download = false;
    m_paused = false;
    m_total = 0;
    m_done = 0;
    m_handle = 0;
    m_running = false;
    m_deviceId = 0;
    m_channel = 0;
    m_session = 0;
    m_lastReport = 0;
    m_kind = 0;
    m_timeSpan = false;
    m_begin = 0;
    m_end = 0;
    m_lastDeviceReport = 0;
    m_lastPermille = 0;
    m_lastChange = 0;
    m_finished = false;
    m_stallReported = false;
    m_wndNo = -1;
}

// Runs the listener on the calling thread: the monitor's, or a device's with the shared jobs lock
// held. A listener must therefore not call Destroy from here, as it would wait for its own thread.
void CPlaybackJob::Report(int type, int value)
{
    if (m_listener)
        m_listener->OnJobEvent(type, this, value);
}

// Null for a negative number, so after Reset has set m_wndNo to -1 the window operations find no
// channel and do nothing.
CDecodeChannel* CPlaybackJob::WindowChannel(int wndNo) const
{
    CDecodeManager* pool = m_parts.pool.Get();
    return pool && wndNo >= 0 ? pool->GetChannel(wndNo) : nullptr;
}

// Sets the window before opening, and opens with the framing listed for the vendor; a vendor
// without a row is refused. If the preview does not start the channel is closed again, so a false
// result leaves nothing open.
bool CPlaybackJob::OpenWindowChannel(CDecodeChannel* channel, uint64_t wnd, int vendor)
{
    if (!channel)
        return false;
    const Pelk_VendorAbilities* row = Pelk_VendorOf(vendor);
    if (!row)
        return false;
    channel->SetPlayWnd(wnd);
    if (!channel->open(0, StreamSource(row->streamFraming), 0))
        return false;
    if (!channel->StartPreview(0)) {
        channel->close();
        return false;
    }
    return true;
}

// Takes the lock OnStreamData holds while it feeds the channel, so a block of data is finished
// before the channel closes under it.
void CPlaybackJob::CloseWindowChannel(int wndNo)
{
    std::lock_guard<std::mutex> lock(m_channelMutex);
    if (CDecodeChannel* channel = WindowChannel(wndNo)) {
        channel->StopPreview(0);
        channel->close();
    }
}

// ---- starts

int CPlaybackJob::StartByFile(bool download, const PlaybackFileJob& session, bool timeSpan, int position,
                              const QByteArray& folder)
{
    m_download = download;
    m_kind = JOB_PLAY_FILE;
    DeviceTarget target;
    if (!FindDevice(session.deviceId, target))
        return -1;
    m_timeSpan = timeSpan;
    m_deviceId = session.deviceId;
    m_channel = session.channel;
    m_session = session.session;
    // An index outside the list leaves the name as it was; both the download and the playback
    // below then answer 0.
    const bool inList = session.fileIndex >= 0 && session.fileIndex < session.files.size();
    if (inList) {
        const RecordFileItem& item = session.files[session.fileIndex];
        // FilePath is a fixed-size field, so the length is bounded by its size in case no
        // terminator is there.
        SetText(m_name, QByteArray(item.FilePath, static_cast<int>(strnlen(item.FilePath, sizeof item.FilePath))));
    }
    SetText(m_path, folder);
    ISocketInterFace* connection = target.connection;
    const int login = target.device.loginHandle;
    if (!connection || login <= 0)
        return 0;

    if (download) {
        // A download does not displace a job that holds a handle, whereas a playback by file stops
        // the old one below.
        if (IsActive() || !inList)
            return 0;
        m_kind = JOB_DOWNLOAD_FILE;
        return StartDownloadByFile(target.device, connection, session.files[session.fileIndex], folder);
    }

    CDecodeChannel* channel = WindowChannel(session.wndNo);
    // The channel is opened before the device is asked, since stream data may arrive before the
    // call returns a handle.
    if (!inList || !OpenWindowChannel(channel, session.wnd, target.device.Vendor))
        return 0;
    const RecordFileItem item = session.files[session.fileIndex];
    int handle = 0;
    if (!timeSpan) {
        if (IsActive())
            connection->StopPlayBack(m_handle, 0, 0);
        // The window number goes in ahead of the call too: OnStreamData finds the channel by it
        // and would drop the first data while it is -1.
        m_wndNo = session.wndNo;
        m_running = true;
        handle = connection->PlayBackByRecordFile(login, session.channel, &item, &CPlaybackJob::PositionCallback,
                                                  &CPlaybackJob::StreamDataCallback, reinterpret_cast<void*>(m_token),
                                                  reinterpret_cast<void*>(session.wnd));
        if (handle > 0) {
            // Stored before the seek below, because Stop works from m_handle and would otherwise
            // leave the device playing if the seek failed.
            m_handle = handle;
            // Only the first file of the list can begin before the wanted start. For a file from
            // 1000 to 1600 and a start of 1150 the offset is 150 seconds, or 250 thousandths, and
            // the byte position a quarter of the file size. A start on or outside the file's edges
            // plays from its beginning.
            if (session.fileIndex == 0 && session.startTime > item.StartTime && session.startTime < item.EndTime) {
                const int64_t offset = session.startTime - item.StartTime;
                const int thousandths =
                    static_cast<int>(offset * ProgressSlot::kFinished / (item.EndTime - item.StartTime));
                const int bytes = static_cast<int>(std::min<int64_t>(
                    thousandths * DeviceBytesOfKilobytes(item.FileSize) / ProgressSlot::kFinished, INT32_MAX));
                // A refused seek fails the whole start, and Stop also closes the window's channel
                // and resets the job.
                if (!connection->SeekPlayBack(handle, static_cast<int>(offset), bytes, 0, 0)) {
                    Stop();
                    return 0;
                }
            }
            // Until these are set PlaybackPermille answers -1, so the monitor reports no position
            // for a playback that is not yet established.
            m_begin = item.StartTime;
            m_end = item.EndTime;
            RaiseEvent(PELK_EVENT_PLAYBACK_OPENED, session.deviceId, session.channel, session.wndNo);
            return handle;
        }
    } else {
        const int64_t start = SpanStart(item.StartTime, item.EndTime, position);
        m_wndNo = session.wndNo;
        m_running = true;
        handle = connection->PlayBackByTime(login, session.channel, static_cast<int>(start), item.EndTime,
                                            &CPlaybackJob::PositionCallback, &CPlaybackJob::StreamDataCallback,
                                            reinterpret_cast<void*>(m_token), 0);
        if (handle > 0) {
            // The limits are those of the whole file, not of the moved start, so the reported
            // thousandths match the position that was asked for.
            m_begin = item.StartTime;
            m_end = item.EndTime;
            m_wndNo = session.wndNo;
            m_handle = handle;
            return handle;
        }
    }
    // The device refused: the window lets go of its channel.
    m_handle = 0;
    if (channel) {
        // The device may already have sent data for the refused start; the lock keeps the channel
        // from closing while such a block is fed.
        std::lock_guard<std::mutex> lock(m_channelMutex);
        channel->StopPreview(0);
        channel->close();
    }
    Reset();
    return 0;
}

// Creates the local file before asking the device, so a folder that cannot be written ends with
// kNoLocalFile and no transfer begun. The channel counts from 0 in the job and from 1 in the file
// name: channel 3 appears as "_4_".
int CPlaybackJob::StartDownloadByFile(const Pelk_DeviceInfo& device, ISocketInterFace* connection,
                                      const RecordFileItem& item, const QByteArray& folder)
{
    qCDebug(lcPlaybackJob) << "pInterFace->DownLoadByRecordFile" << device.loginHandle;
    const QByteArray deviceName(device.Name, static_cast<int>(strnlen(device.Name, sizeof device.Name)));
    const QByteArray name =
        deviceName + '_' + QByteArray::number(m_channel.load() + 1) + '_' + StampDigits(Now()) + ".h264";
    const QByteArray target = CreateFileInFolder(folder, name);
    if (target.isEmpty()) {
        qCWarning(lcPlaybackJob) << "no file for the download could be made in" << folder;
        return kNoLocalFile;
    }
    // Replaces the folder stored by StartByFile with the file really made, which is what Path then
    // returns.
    SetText(m_path, target);
    // Reset does not touch this state, so what the previous download left is cleared here.
    m_downloadState = 0;
    m_running = true;
    const int handle =
        connection->DownLoadByRecordFile(device.loginHandle, m_channel, &item, target.constData(),
                                         &CPlaybackJob::PositionCallback, reinterpret_cast<void*>(m_token));
    return TakeDownloadHandle(handle, target);
}

// Follows the steps of StartByFile for a time span. `position` only matters to a playback,
// `folder` only to a download; `name` is kept for Name and, for a download, also proposes the file
// name.
int CPlaybackJob::StartByTime(bool download, const PlaybackTimeJob& session, int position, const QByteArray& folder,
                              const QByteArray& name)
{
    m_download = download;
    DeviceTarget target;
    if (!FindDevice(session.deviceId, target))
        return -1;
    m_kind = JOB_PLAY_TIME;
    m_deviceId = session.deviceId;
    m_channel = session.channel;
    m_session = session.session;
    SetText(m_name, name);
    ISocketInterFace* connection = target.connection;
    const int login = target.device.loginHandle;
    if (!connection || login <= 0)
        return 0;

    if (!download) {
        CDecodeChannel* channel = WindowChannel(session.wndNo);
        if (!OpenWindowChannel(channel, session.wnd, target.device.Vendor))
            return 0;
        const int64_t start = SpanStart(session.beginTime, session.endTime, position);
        // Window number and running flag precede the call for the same reason as in StartByFile:
        // data and reports may overtake the handle.
        m_wndNo = session.wndNo;
        m_running = true;
        const int handle = connection->PlayBackByTime(
            login, session.channel, static_cast<int>(start), session.endTime, &CPlaybackJob::PositionCallback,
            &CPlaybackJob::StreamDataCallback, reinterpret_cast<void*>(m_token), 0);
        if (handle <= 0) {
            {
                std::lock_guard<std::mutex> lock(m_channelMutex);
                channel->StopPreview(0);
                channel->close();
            }
            // Clears m_running and m_wndNo as well, so callbacks still arriving for the refused
            // start are ignored.
            Reset();
            return 0;
        }
        RaiseEvent(PELK_EVENT_PLAYBACK_OPENED, session.deviceId, session.channel, session.wndNo);
        // The full span is kept even when `position` moved the start. With a span from 1000 to
        // 2000 and position 500 the device plays from 1500, and the monitor's reports begin near
        // 500 instead of 0.
        m_begin = session.beginTime;
        m_end = session.endTime;
        m_wndNo = session.wndNo;
        m_handle = handle;
        return handle;
    }

    m_kind = JOB_DOWNLOAD_TIME;
    if (IsActive())
        return 0;
    // The file is named by the request; without a name, as a download by file is.
    QByteArray fileName = SafeFileName(name);
    if (fileName.isEmpty()) {
        const QByteArray deviceName(target.device.Name,
                                    static_cast<int>(strnlen(target.device.Name, sizeof target.device.Name)));
        fileName = deviceName + '_' + QByteArray::number(session.channel + 1) + '_' + StampDigits(Now()) + ".h264";
    }
    const QByteArray localPath = CreateFileInFolder(folder, fileName);
    if (localPath.isEmpty()) {
        qCWarning(lcPlaybackJob) << "no file for the download could be made in" << folder;
        return kNoLocalFile;
    }
    SetText(m_path, localPath);
    m_downloadState = 0;
    m_running = true;
    char deviceFileName[kTextField] = {};
    const int handle = connection->DownLoadByTime(
        login, session.channel, session.beginTime, session.endTime, deviceFileName, sizeof deviceFileName,
        localPath.constData(), &CPlaybackJob::PositionCallback, nullptr, reinterpret_cast<void*>(m_token));
    return TakeDownloadHandle(handle, localPath);
}

// Gives both download starts the same ending. The local file exists before the device answers, so
// a refusal has to remove it again.
int CPlaybackJob::TakeDownloadHandle(int handle, const QByteArray& localPath)
{
    // SDKs refuse with 0 or with a negative code (-1 where a vendor has no such download): no
    // handle either way, so the job stays free for the next download of the channel.
    if (handle <= 0) {
        m_handle = 0;
        m_running = false;
        RemoveIfEmpty(localPath);
        return 0;
    }
    m_handle = handle;
    return handle;
}

// ---- stops

bool CPlaybackJob::Stop()
{
    // Frees the job even if the device refuses the stop or can no longer be found; the result
    // tells only whether the device refused. Without a handle it just resets and returns true.
    DeviceTarget target;
    const int handle = m_handle.load();
    bool accepted = true;
    if (handle != 0 && FindDevice(m_deviceId, target) && target.connection) {
        // Whatever still comes for the handle while it stops is not reported.
        m_running = false;
        if (!m_download) {
            accepted = target.connection->StopPlayBack(handle, 0, 0);
            // Read before Reset sets it to -1, as both the closing of the channel and the event
            // need it. The channel lock is not held during StopPlayBack, so a callback waiting for
            // it cannot block a connection that waits for its callbacks.
            const int wndNo = m_wndNo.load();
            // The device sends nothing more for the handle now; the window lets go of its channel.
            m_handle = 0;
            CloseWindowChannel(wndNo);
            if (accepted)
                RaiseEvent(PELK_EVENT_PLAYBACK_CLOSED, m_deviceId, m_channel, wndNo);
        } else {
            accepted = target.connection->StopDownLoad(handle, 0, 0);
        }
    }
    Reset();
    return accepted;
}

// Unlike Stop, it does not reset the job: when the device refuses, the handle stays and the stop
// can be asked again. Device reports are ignored from here on in either case. With nothing to stop
// it returns true.
bool CPlaybackJob::StopDownload()
{
    DeviceTarget target;
    const int handle = m_handle.load();
    if (handle == 0 || !FindDevice(m_deviceId, target) || !target.connection)
        return true;
    m_running = false;
    const bool stopped = target.connection->StopDownLoad(handle, m_deviceId, m_channel);
    if (stopped)
        m_handle = 0;
    return stopped;
}

// ---- controls

bool CPlaybackJob::TogglePause()
{
    DeviceTarget target;
    const int handle = m_handle.load();
    if (handle == 0 || !FindDevice(m_deviceId, target) || !target.connection)
        return false;
    const bool pause = !m_paused.load();
    const bool done = target.connection->PausePlayBack(handle, 0, 0, pause);
    if (!done)
        return false;
    // Changed only after the device agreed, so a refused request leaves the toggle where it was. A
    // download ends here, as it has no decode channel to pause.
    m_paused = pause;
    if (m_download)
        return true;
    CDecodeChannel* channel = WindowChannel(m_wndNo);
    if (!channel)
        return true;
    const bool played = channel->PausePlay(0, pause ? 1 : 0);
    if (played) {
        // After a pause or a resume the job counts from normal speed again.
        m_speedMode = 0;
        m_speedLevel = 0;
    }
    return played;
}

bool CPlaybackJob::Speed(ISocketInterFace* connection, bool fast, int level)
{
    const int handle = m_handle.load();
    return fast ? connection->FastPlayBack(handle, m_channel, level)
                : connection->SlowPlayBack(handle, m_channel, level);
}

// Moves one step along a scale from slow 3 through normal to fast 3; any direction but 2 means
// slower. From slow 2, three calls with direction 2 send SlowPlayBack at level 1, SlowPlayBack at
// level 0, then FastPlayBack at level 1.
bool CPlaybackJob::ChangeSpeed(int direction)
{
    DeviceTarget target;
    if (m_handle.load() == 0 || !FindDevice(m_deviceId, target) || !target.connection)
        return false;
    const bool faster = direction == 2;
    const int towards = faster ? 2 : 1;
    const int away = faster ? 1 : 2;
    if (m_speedMode == away) {
        // A step back towards normal speed, in the mode we are in.
        --m_speedLevel;
        // Kept aside because the mode is cleared when level 0 is reached, while the device must
        // still get that level through the call of the mode it is leaving.
        const int mode = m_speedMode;
        if (m_speedLevel <= 0) {
            m_speedLevel = 0;
            m_speedMode = 0;
        }
        return Speed(target.connection, mode == 2, m_speedLevel);
    }
    m_speedMode = towards;
    // At the end of the scale nothing is sent to the device and the result is false.
    if (m_speedLevel >= kMaxSpeedLevel)
        return false;
    ++m_speedLevel;
    return Speed(target.connection, faster, m_speedLevel);
}

// Steps in the decode channel alone; the device is not asked. Marking the job paused keeps the
// monitor from taking the still picture for a stuck playback, and makes the next TogglePause a
// resume.
bool CPlaybackJob::NextFrame()
{
    CDecodeChannel* channel = WindowChannel(m_wndNo);
    if (!channel)
        return false;
    m_paused = true;
    m_speedMode = 0;
    m_speedLevel = 0;
    return channel->NextFrame();
}

// Leaves the same paused, normal-speed state behind as NextFrame.
bool CPlaybackJob::PrevFrame()
{
    CDecodeChannel* channel = WindowChannel(m_wndNo);
    if (!channel)
        return false;
    m_paused = true;
    m_speedMode = 0;
    m_speedLevel = 0;
    return channel->PrevFrame();
}

bool CPlaybackJob::SeekByFile(int position, const PlaybackFileJob& session, bool restart)
{
    if (m_handle.load() == 0)
        return false;
    if (restart) {
        // Read before Stop, whose Reset clears it; the restart would otherwise play by file and
        // ignore the position.
        const bool timeSpan = m_timeSpan;
        Stop();
        return StartByFile(false, session, timeSpan, position, Path()) > 0;
    }
    DeviceTarget target;
    if (!FindDevice(session.deviceId, target) || !target.connection || session.files.isEmpty())
        return false;
    m_kind = JOB_PLAY_FILE;
    m_deviceId = session.deviceId;
    m_channel = session.channel;
    m_session = session.session;
    if (CDecodeChannel* channel = WindowChannel(m_wndNo)) {
        channel->ResetBuffer();
        channel->PlayerCall47(0, 0, 0);
    }
    // The device seeks within the file it plays, the one the list is at.
    const int index = std::clamp(session.fileIndex, 0, static_cast<int>(session.files.size()) - 1);
    const RecordFileItem& item = session.files[index];
    const int thousandths = std::clamp(position, 0, ProgressSlot::kFinished);
    // Counted in seconds from the file's own beginning: position 250 in a file of 3600 seconds
    // gives 900. The byte position is the same share of the size, held to what the int parameter
    // can carry.
    const int64_t offset = static_cast<int64_t>(item.EndTime - item.StartTime) * thousandths / ProgressSlot::kFinished;
    const int64_t bytes =
        std::min<int64_t>(DeviceBytesOfKilobytes(item.FileSize) * thousandths / ProgressSlot::kFinished, INT32_MAX);
    return target.connection->SeekPlayBack(m_handle, static_cast<int>(offset), static_cast<int>(bytes), 0, 0);
}

// A time span is repositioned only by stopping and starting again from the new place; without
// `restart` nothing happens and the result is false. The folder is empty because only a download
// uses one.
bool CPlaybackJob::SeekByTime(int position, const PlaybackTimeJob& session, bool restart)
{
    if (m_handle.load() == 0 || !restart)
        return false;
    const QByteArray name = Name();
    Stop();
    return StartByTime(false, session, position, QByteArray(), name) > 0;
}

void CPlaybackJob::DisplayRegion(int64_t leftTop, int64_t rightBottom, int value1, int value2, bool enable)
{
    if (CDecodeChannel* channel = WindowChannel(m_wndNo))
        channel->DisplayRegion(0, leftTop, rightBottom, value1, value2, enable ? 1 : 0);
}

void CPlaybackJob::OpenSound()
{
    CDecodeChannel* channel = WindowChannel(m_wndNo);
    if (!channel || channel->OpenSound())
        return;
    // Nothing plays the sound on this computer: the operator's Audio does not stay ticked over
    // silence, and the reason is told.
    if (IEventSink* events = m_parts.events.Get())
        events->RaiseEvent(PELK_EVENT_SOUND_SWITCHED, m_deviceId, m_channel, 0, PELK_ERR_NO_AUDIO_OUTPUT,
                           PELK_AUDIO_FORMAT_UNNAMED, m_wndNo);
}

void CPlaybackJob::CloseSound()
{
    if (CDecodeChannel* channel = WindowChannel(m_wndNo))
        channel->CloseSound(0);
}

// ---- device callbacks

void CPlaybackJob::PositionCallback(int, int total, int done, void* user)
{
    WithJob(user, [&](CPlaybackJob& job) { job.OnDeviceProgress(total, done); });
}

void CPlaybackJob::StreamDataCallback(int, int dataType, const unsigned char* data, int length, void* user)
{
    WithJob(user, [&](CPlaybackJob& job) { job.OnStreamData(dataType, data, length); });
}

void CPlaybackJob::OnDeviceProgress(int total, int done)
{
    // Drops reports that arrive while the job is stopping or idle.
    if (!m_listener || !m_running.load())
        return;
    const bool download = m_download;
    if (done < -1) {
        // The transfer failed (the connection was lost, the device gave up). A download ends
        // as a stalled one does; a playback has nothing more to show.
        m_lastDeviceReport = 0;
        if (download) {
            // The monitor makes the same exchange, so whichever thread notices first reports the
            // stall and the other stays quiet.
            if (!m_stallReported.exchange(true))
                Report(IPlaybackListener::kDownloadStalled, 0);
        } else {
            Report(IPlaybackListener::kPlaybackProgress, ProgressSlot::kFinished);
        }
        return;
    }
    if (done == -1) {
        // A `done` of -1 is the device's word that it has finished. Setting the last report time
        // to 0 then switches off the monitor's silence check, which would otherwise go on ageing a
        // complete download.
        m_total = static_cast<uint32_t>(total);
        m_done = static_cast<uint32_t>(total);
        m_lastDeviceReport = 0;
        Report(download ? IPlaybackListener::kDownloadProgress : IPlaybackListener::kPlaybackProgress,
               ProgressSlot::kFinished);
        return;
    }
    if (total == 0)
        return;
    // Starts the silence count anew. Until a first usable report arrives the time is 0, and the
    // monitor does not count the download as stalled.
    m_lastDeviceReport = Now();
    m_total = static_cast<uint32_t>(total);
    m_done = static_cast<uint32_t>(done);
    // The end is told by the device's last report alone: a download whose bytes are all here
    // may still be writing them out.
    const int value =
        std::min(Permille(static_cast<uint32_t>(done), static_cast<uint32_t>(total)), ProgressSlot::kFinished - 1);
    // With done equal to total the value is 999, not 1000, so the listener does not take the
    // download for ended too early.
    Report(download ? IPlaybackListener::kDownloadProgress : IPlaybackListener::kPlaybackProgress, value);
}

int CPlaybackJob::OnStreamData(int dataType, const unsigned char* data, int length)
{
    if (m_download || !m_running.load())
        return 0;
    // Held through InputData, so neither a stop can close the channel nor the monitor read its
    // time in the middle of a block.
    std::lock_guard<std::mutex> lock(m_channelMutex);
    CDecodeChannel* channel = WindowChannel(m_wndNo);
    if (!channel)
        return 0;
    return channel->InputData(0, data, length, dataType, 0, 0, false) ? 1 : 0;
}

// ---- monitor

int64_t CPlaybackJob::PlayedTime()
{
    CDecodeChannel* channel = WindowChannel(m_wndNo);
    if (!channel)
        return 0;
    // Filled as year, month, day, a field not used here, hour, minute and second. MonitorPass
    // holds the channel lock around this call.
    int32_t record[7] = {};
    int needed = 0;
    if (!channel->GetPlayedDateTime(0, 1, record, sizeof record, &needed))
        return 0;
    // A year up to 1970 or a zero month or day means no usable time yet; 0 tells the caller so.
    if (record[0] <= 1970 || record[1] == 0 || record[2] == 0)
        return 0;
    DateTimeFields fields;
    fields.year = record[0];
    fields.month = record[1];
    fields.day = record[2];
    fields.hour = record[4];
    fields.minute = record[5];
    fields.second = record[6];
    return TimeFromDateTime(fields);
}

// Answers -1 while the position is unknown, which MonitorPass must not report. With begin 1000,
// end 3000 and a played time of 1500 it gives 250; times outside the span give 0 or 1000.
int CPlaybackJob::PlaybackPermille()
{
    const int64_t begin = m_begin;
    const int64_t end = m_end;
    if (begin == 0 || end <= begin)
        return -1;
    const int64_t t = PlayedTime();
    if (t == 0 || t == -1)
        return -1;
    if (t <= begin)
        return 0;
    if (t >= end)
        return ProgressSlot::kFinished;
    return static_cast<int>((t - begin) * ProgressSlot::kFinished / (end - begin));
}

void CPlaybackJob::MonitorLoop()
{
    std::unique_lock<std::mutex> lock(m_monitorMutex);
    while (!m_stopMonitor) {
        // Released for the pass, so Destroy can set the stop flag without waiting for the
        // listener. The predicate of the wait then ends the sleep at once.
        lock.unlock();
        MonitorPass();
        lock.lock();
        m_monitorWake.wait_for(lock, std::chrono::milliseconds(kMonitorPeriodMs), [this] { return m_stopMonitor; });
    }
}

void CPlaybackJob::MonitorPass()
{
    if (m_handle.load() == 0 || !m_listener)
        return;
    const int64_t now = Now();
    // Passes run twice a second but the clock counts whole seconds, so this holds a playback to
    // one report per second. The absolute difference keeps reports going when the clock is set
    // back.
    if (std::llabs(now - m_lastReport.load()) < 1)
        return;
    const int64_t lastDevice = m_lastDeviceReport;
    if (m_download) {
        // A download the device stopped feeding: finished when it had nearly everything,
        // otherwise stalled. Either is said once; the module then ends the download.
        if (lastDevice != 0 && now - lastDevice >= kSilenceSeconds && !m_stallReported.exchange(true)) {
            // With the last report at 100 the check fires from 130 on. A share of 951 is told as
            // finished, exactly 950 as stalled.
            if (Permille(m_done, m_total) > kAlmostDone)
                Report(IPlaybackListener::kDownloadProgress, ProgressSlot::kFinished);
            else
                Report(IPlaybackListener::kDownloadStalled, 0);
        }
        return;
    }
    if (m_paused) {
        // Moves along with the pause, so the time spent paused does not count as standing still
        // after the resume.
        m_lastChange = now;
        return;
    }
    int value = -1;
    {
        // Covers only the reading. Report runs after it is released, so a listener that takes the
        // same lock by stopping the job does not block itself.
        std::lock_guard<std::mutex> channelLock(m_channelMutex);
        value = PlaybackPermille();
    }
    if (value < 0)
        return;
    // A playback that keeps moving, stands at 900 or below, or was already declared finished only
    // refreshes its marks. One at 950 since second 100 is still reported as 950 at 130 and becomes
    // 1000 at 131, as more than 30 seconds must pass.
    if (value != m_lastPermille || value <= kNearEnd || m_finished) {
        m_lastPermille = value;
        m_lastChange = now;
    } else if (now - m_lastChange > kSilenceSeconds) {
        m_lastPermille = 0;
        m_lastChange = 0;
        // Stays set until Reset, so the end is declared here once per playback.
        m_finished = true;
        value = ProgressSlot::kFinished;
    }
    m_lastReport = now;
    Report(IPlaybackListener::kPlaybackProgress, value);
}
