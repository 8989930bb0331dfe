/*
 * Runs the playback windows and the record downloads: device playback and downloads become
 * messages posted through the application thread, while local files are opened directly on the
 * window's decode channel. Calls that start, stop or step a playback take m_opMutex, and the
 * events they cause are collected in a Deferred list and delivered once the lock is released. A
 * window's binding says what it plays, and the session store holds the job behind its session
 * number. One worker thread handles the ends of local files and reports progress about once a
 * second, while OnNotify advances or ends device jobs as the module reports them.
 */
#include "handles/CPlaybackHandle.h"

#include "handles/CAppThread.h"
#include "base/core/CLazyInstance.h"
#include "base/core/CMessageHub.h"
#include "handles/HubEvents.h"
#include "base/core/CMyThread.h"
#include "base/core/CPlayWindow.h"
#include "base/util/CWriteLogThread.h"
#include "base/util/TextUtils.h"
#include "media/CPlayBackMdl.h"
#include "media/CPlaybackChannelSource.h"
#include "media/CPlaybackSessionStore.h"
#include "storage/CStorageManager.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

using Activity = CPlayWindow::Binding::Activity;
using PlayKind = CPlayWindow::Binding::PlayKind;

CLazyInstance<CPlaybackHandle> g_playback;
// The session store the handle shares with the playback module, given when both are registered.
CPlaybackSessionStore* g_sessions = nullptr;

// Set from other files' static initializers, whose order against this file's is not fixed:
// made on first use, never after a source was set.
struct ChannelSourceSlot {
    // Guards source, which may be replaced while the worker or a caller is looking up a channel.
    std::mutex mutex;
    CPlaybackHandle::ChannelSource source;
};
ChannelSourceSlot& TheChannelSource()
{
    static ChannelSourceSlot slot;
    return slot;
}
// Atomic because WaitForReply reads the limit on a caller's thread while SetStopReplyWait may
// change it on another.
std::atomic<int> g_stopReplyWaitMs{CPlaybackHandle::kStopReplyWaitMs};

// The player's callback carries a 32-bit user value; there is one handle, found again by it.
constexpr uint32_t kFileEndUser = 1;
// Time between the end of one progress round and the start of the next, in milliseconds.
constexpr int kProgressPeriodMs = 1000;

int ClampThousandths(double value)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also
    // gives 0 and does not reach the cast below.
    if (!(value > 0))
        return 0;
    // The upper bound is tested before the cast, so a value too large for an int is not converted.
    // The fraction is dropped: 12.9 gives 12.
    return value >= ProgressSlot::kFinished ? ProgressSlot::kFinished : static_cast<int>(value);
}

// Thousandths of [begin, end] at t; only a span with end > begin has a position.
int PositionIn(int64_t t, int64_t begin, int64_t end)
{
    if (end <= begin)
        return 0;
    // Divided as doubles: with begin 100, end 300 and t 150 the quotient is 0.25, where integers
    // would give 0. A t before begin turns negative and is clamped to 0, one after end to
    // kFinished.
    return ClampThousandths(static_cast<double>(t - begin) / static_cast<double>(end - begin)
                            * ProgressSlot::kFinished);
}

// Clears the message before filling it, so slots a caller leaves unset hold no leftovers;
// DisplayRegion relies on this when a region is null.
ModuleMessage PlaybackRequest(int32_t code, int32_t direction = MSG_REQUEST)
{
    ModuleMessage msg;
    msg.Clear();
    msg.code = code;
    msg.direction = direction;
    return msg;
}

// A text into a 256-byte field of a message: whole or not at all (a cut path names another
// file or folder).
bool PutText(ModuleMessage& msg, std::size_t at, const QByteArray& text)
{
    // A zero byte inside the text is refused too, because a reader of the field would stop there
    // and see a shorter path. The size limit has to leave one byte of the field for the terminator
    // written below.
    if (text.size() > CPlaybackHandle::kMaxJobText || text.contains('\0'))
        return false;
    std::memcpy(msg.Area(at), text.constData(), static_cast<std::size_t>(text.size()));
    msg.Area(at)[text.size()] = 0;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life cycle

CPlaybackHandle* CPlaybackHandle::GetInstance(const Parts& parts)
{
    // The factory dereferences g_sessions, so RegisterPlaybackModule has to run before the first
    // call.
    return g_playback.Get([&parts] { return new CPlaybackHandle(*g_sessions, parts); });
}

CPlaybackHandle* CPlaybackHandle::Existing()
{
    return g_playback.Existing();
}

void CPlaybackHandle::Release()
{
    delete g_playback.Take();
}

void CPlaybackHandle::RegisterPlaybackModule(CPlaybackSessionStore& sessions, CPlaybackJob::Parts parts)
{
    // The windows' decode channels of the media room.
    SetChannelSource([pool = parts.pool](int wndNo) { return PlaybackWindowChannel(pool, wndNo); });
    // The store is kept by address here and by reference in the handle, which does not own it, so
    // it must outlive the handle.
    g_sessions = &sessions;
    // Moved last, because the channel source set above still copies parts.pool.
    CPlayBackMdl::Register(sessions, std::move(parts));
}

// Replaces the way Channel finds a window's decode channel. A lookup already under way finishes
// with the copy it took.
void CPlaybackHandle::SetChannelSource(ChannelSource source)
{
    ChannelSourceSlot& slot = TheChannelSource();
    std::lock_guard<std::mutex> lock(slot.mutex);
    slot.source = std::move(source);
}

void CPlaybackHandle::SetStopReplyWait(int ms)
{
    // A negative wait becomes 0: WaitForReply then looks at the answer once and returns without
    // blocking.
    g_stopReplyWaitMs.store(ms < 0 ? 0 : ms);
}

CPlaybackHandle::CPlaybackHandle(CPlaybackSessionStore& sessions, Parts parts)
    : m_parts(std::move(parts)), m_sessions(sessions), m_progressThread(std::make_unique<CMyThread>())
{
    // Started in the constructor's body, when the members are built: the worker locks the mutexes
    // and reads the progress set as soon as it runs.
    m_progressThread->SetThreadFunc(&CPlaybackHandle::ProgressThreadProc, this);
    m_progressThread->start(QThread::InheritPriority);
}

CPlaybackHandle::~CPlaybackHandle()
{
    {
        // The flag changes under the mutex the worker waits with. Without it the worker could test
        // the flag just before the change, miss the notification and sleep on until the next round
        // is due.
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_stopProgress = true;
    }
    m_workerWake.notify_all();
    // Waited for outside m_workerMutex, which the worker needs to leave its loop, and before the
    // members it uses are destroyed.
    m_progressThread->wait();
    std::vector<int> windows;
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        // Copied out so that StopPlayback takes m_opMutex without m_workerMutex held.
        // PlayFileLocked takes the two in the order operation, then worker, and the reverse order
        // here could deadlock.
        windows = m_fileEndWindows;
    }
    for (int wndNo : windows)
        StopPlayback(wndNo);
}

CPlayWindow* CPlaybackHandle::PlaybackWindow(int wndNo) const
{
    CMessageHub* hub = m_parts.hub.Get();
    return hub ? hub->GetPlaybackWindow(wndNo) : nullptr;
}

// Packs an event for later delivery. The closure holds copies of its values, so it still tells the
// device and channel of a playback whose window has been reset before Deliver runs.
std::function<void()> CPlaybackHandle::EventCall(Pelk_Event event, int a, int b, int c, intptr_t p2, int d) const
{
    return [events = m_parts.hub, event, a, b, c, p2, d] { RaiseHubEvent(events, event, a, b, c, 0, p2, d); };
}

IPlaybackChannel* CPlaybackHandle::Channel(int wndNo) const
{
    ChannelSource source;
    {
        ChannelSourceSlot& slot = TheChannelSource();
        std::lock_guard<std::mutex> lock(slot.mutex);
        // Copied and then called outside the lock, so a slow lookup holds up no other thread and
        // may itself set a new source.
        source = slot.source;
    }
    return source ? source(wndNo) : nullptr;
}

int32_t CPlaybackHandle::NextSessionId() const
{
    // The request counter numbers downloads and time playbacks; a number in the playback
    // windows' range would name a window's file session and replace its job.
    CMessageHub* hub = m_parts.hub.Get();
    // Without the hub nothing is posted: the job with this number is refused and dropped.
    if (!hub)
        return 0;
    // A number that falls into the window range is used up and skipped, one per turn, until the
    // counter has left the range.
    for (;;) {
        const int32_t id = hub->NextSequence();
        if (id < kFirstWindow || id > kLastWindow)
            return id;
    }
}

// Sends msg. When tracked, the result is the sequence number to give to WaitForReply; 0 means
// there is nothing to wait for, either because the message is not tracked or because it was not
// posted.
int32_t CPlaybackHandle::Post(ModuleMessage& msg, bool tracked)
{
    if (!tracked) {
        CAppThread::PostRequest(msg);
        return 0;
    }
    // Registered under the same lock the answer takes, so an answer that comes back at once
    // still finds its waiter.
    std::lock_guard<std::mutex> lock(m_replyMutex);
    if (CAppThread::PostRequest(msg) != PELK_OK)
        return 0;
    // False stands for not yet answered. OnReply flips entries made here and ignores other
    // sequence numbers. The number is read after the post, not before.
    m_awaitedReplies[msg.sequence] = false;
    return msg.sequence;
}

// Sleeps until OnReply marks the sequence as answered or the limit set by SetStopReplyWait has
// passed; false means the limit came first.
bool CPlaybackHandle::WaitForReply(int32_t sequence)
{
    std::unique_lock<std::mutex> lock(m_replyMutex);
    const bool answered = m_replyWake.wait_for(lock, std::chrono::milliseconds(g_stopReplyWaitMs.load()),
                                               [&] { return m_awaitedReplies[sequence]; });
    // Erased in both cases, so an answer that comes too late finds no entry and the map does not
    // grow.
    m_awaitedReplies.erase(sequence);
    return answered;
}

// Runs the collected calls in the order they were added. It must be called without m_opMutex: that
// mutex is not recursive, and a receiver that starts or stops a playback from its event would
// block on it for good.
void CPlaybackHandle::Deliver(Deferred& calls)
{
    for (auto& call : calls)
        call();
    calls.clear();
}

// Lists the window for ReportProgress; adding it twice leaves one entry. The set has a mutex of
// its own, so the worker can copy it while a long operation holds m_opMutex.
void CPlaybackHandle::SetProgressEntry(int wndNo)
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_progress.insert(wndNo);
}

void CPlaybackHandle::RemoveProgressEntry(int wndNo)
{
    std::lock_guard<std::mutex> lock(m_progressMutex);
    m_progress.erase(wndNo);
}

void CPlaybackHandle::ForgetFileEndWindow(int wndNo)
{
    std::lock_guard<std::mutex> lock(m_workerMutex);
    m_fileEndWindows.erase(std::remove(m_fileEndWindows.begin(), m_fileEndWindows.end(), wndNo),
                           m_fileEndWindows.end());
}

// ---------------------------------------------------------------------------------------------
// Downloads

int CPlaybackHandle::DownloadByFile(PlaybackFileJob job, const QByteArray& folder)
{
    ModuleMessage msg = PlaybackRequest(REQ_START_JOB);
    // Checked before a session number is taken, so a folder that does not fit leaves no job in the
    // store.
    if (!PutText(msg, JobSlot::Folder, folder))
        return PELK_ERR_INVALID_PARAM;
    job.session = NextSessionId();
    // A download plays in no window, so a window number or native handle the caller left in the
    // job is overwritten.
    job.wndNo = -1;
    job.wnd = 0;
    CPlaybackSessionStore* store = &m_sessions;
    // Stored before the start is posted: the message carries the number and not the job, and the
    // module may look the job up at once on its own thread.
    store->SetFileSession(job.session, job);
    return StartDownload(msg, job.session, JOB_DOWNLOAD_FILE, [&] { store->RemoveFileSession(job.session); });
}

int CPlaybackHandle::DownloadByTime(PlaybackTimeJob job, const QByteArray& folder, const QByteArray& fileName)
{
    ModuleMessage msg = PlaybackRequest(REQ_START_JOB);
    // Both texts have to fit. Either one being refused ends the call before anything is stored or
    // posted.
    if (!PutText(msg, JobSlot::Folder, folder) || !PutText(msg, JobSlot::FileName, fileName))
        return PELK_ERR_INVALID_PARAM;
    job.session = NextSessionId();
    job.wndNo = -1;
    job.wnd = 0;
    CPlaybackSessionStore* store = &m_sessions;
    store->SetTimeSession(job.session, job);
    return StartDownload(msg, job.session, JOB_DOWNLOAD_TIME, [&] { store->RemoveTimeSession(job.session); });
}

// Posts the start of a job already in the store and returns its session number, which the caller
// later gives to StopDownload or StopTimeDownload. When the post fails, forget takes the job out
// of the store again and the post's error code is returned instead.
int CPlaybackHandle::StartDownload(ModuleMessage& msg, int session, int kind, const std::function<void()>& forget)
{
    msg.SetInt(JobSlot::Session, session);
    msg.SetInt(JobSlot::Kind, kind);
    const int rc = CAppThread::PostRequest(msg);
    if (rc != PELK_OK) {
        forget();
        return rc;
    }
    return session;
}

// Only posts the stop; true does not say that such a download was running. The session number must
// come from DownloadByFile, as the kind sent with it is fixed here.
bool CPlaybackHandle::StopDownload(int session)
{
    PostStop(session, JOB_DOWNLOAD_FILE);
    return true;
}

bool CPlaybackHandle::StopTimeDownload(int session)
{
    PostStop(session, JOB_DOWNLOAD_TIME);
    return true;
}

// The kind travels with the number because file jobs and time jobs live in separate stores, and
// the number alone does not tell which one is meant.
void CPlaybackHandle::PostStop(int session, int kind)
{
    ModuleMessage msg = PlaybackRequest(REQ_STOP_JOB);
    msg.SetInt(JobSlot::Session, session);
    msg.SetInt(JobSlot::Kind, kind);
    Post(msg);
}

// ---------------------------------------------------------------------------------------------
// Device playback

bool CPlaybackHandle::StopTimePlayback(int session, int value, bool flag)
{
    std::lock_guard<std::mutex> lock(m_opMutex);
    return StopTimePlaybackLocked(session, value, flag, nullptr);
}

// Ends the device playback by time behind session; the caller holds m_opMutex. A non-null
// stopSequence asks for a tracked stop and receives its sequence number, or 0 when the post
// failed. It is left unchanged when the call returns false.
bool CPlaybackHandle::StopTimePlaybackLocked(int session, int value, bool flag, int32_t* stopSequence)
{
    const auto job = m_sessions.GetTimeSession(session);
    CPlayWindow* window = job ? PlaybackWindow(job->wndNo) : nullptr;
    // The window may have gone on to another playback. If session 900 played here and the window
    // now belongs to 905, a late stop of 900 returns false and leaves 905 alone.
    if (!window || window->GetSession() != session)
        return false;
    ModuleMessage msg = PlaybackRequest(REQ_STOP_JOB);
    msg.SetInt(JobSlot::Session, session);
    msg.SetInt(JobSlot::Kind, JOB_PLAY_TIME);
    msg.SetFlag(JobSlot::Flag, flag);
    msg.SetInt(JobSlot::Channel, -1);
    msg.SetInt(JobSlot::Value, value);
    msg.SetInt(JobSlot::Window, job->wndNo);
    const int32_t sequence = Post(msg, stopSequence != nullptr);
    if (stopSequence)
        *stopSequence = sequence;
    window->Reset();
    // Lowered only after the ownership check above has passed, to match the increment in
    // PlayByTimeLocked.
    --m_timePlaybackCount;
    return true;
}

bool CPlaybackHandle::NextFileOrStop(int session, bool last, int index, int value, bool flag)
{
    std::lock_guard<std::mutex> lock(m_opMutex);
    return NextFileOrStopLocked(session, last, index, value, flag, nullptr);
}

// Stops the current file of a device playback and, unless last is set, starts another file of the
// list under the same session. An index of -1 means the file after the current one; other values
// are the position to play, and a position outside the list ends the playback as last does. The
// caller holds m_opMutex.
bool CPlaybackHandle::NextFileOrStopLocked(int session, bool last, int index, int value, bool flag,
                                           int32_t* stopSequence)
{
    CPlaybackSessionStore* store = &m_sessions;
    const auto job = store->GetFileSession(session);
    CPlayWindow* window = job ? PlaybackWindow(job->wndNo) : nullptr;
    if (!window || window->GetSession() != session)
        return false;
    ModuleMessage stop = PlaybackRequest(REQ_STOP_JOB);
    stop.SetInt(JobSlot::Session, session);
    stop.SetInt(JobSlot::Kind, JOB_PLAY_FILE);
    stop.SetFlag(JobSlot::Flag, flag);
    stop.SetInt(JobSlot::Channel, job->channel);
    stop.SetFlag(JobSlot::Last, last);
    stop.SetInt(JobSlot::Value, value);
    stop.SetInt(JobSlot::Window, job->wndNo);
    stop.SetInt(JobSlot::Device, job->deviceId);
    const int32_t sequence = Post(stop, stopSequence != nullptr);
    if (stopSequence)
        *stopSequence = sequence;

    // With three files and fileIndex 1, an index of -1 gives 2, the last file. From fileIndex 2 it
    // gives 3, which equals the size, so the window is reset and no start is posted.
    int fileIndex = index == -1 ? job->fileIndex + 1 : index;
    if (last || fileIndex < 0 || fileIndex >= job->files.size()) {
        window->Reset();
        return true;
    }
    // The new position goes into the store before the start is posted, because that message names
    // the session but not the file.
    store->UpdateFileSession(session, [&](PlaybackFileJob& stored) { stored.fileIndex = fileIndex; });
    if (index == -1) {
        const RecordFileItem& entry = job->files[fileIndex];
        // The window takes over the span of the new file, and its speed begins at normal again. A
        // local list differs: OnFileEndLocked steps the speed back to the one chosen before.
        window->Update([&](CPlayWindow::Binding& b) {
            b.Speed = CPlayWindow::kNormalSpeed;
            b.FileValue2 = entry.FileSize;
            b.FileValue1 = entry.isLocal;
            b.SpanBegin = entry.StartTime;
            b.SpanStart = entry.StartTime;
            b.SpanEnd = entry.EndTime;
        });
    }
    ModuleMessage next = PlaybackRequest(REQ_START_JOB);
    next.SetInt(JobSlot::Session, session);
    next.SetInt(JobSlot::Kind, JOB_PLAY_FILE);
    next.SetInt(JobSlot::Last, 0);
    Post(next);
    return true;
}

bool CPlaybackHandle::PlayDeviceFile(const PlaybackFileJob& job)
{
    Deferred out;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_opMutex);
        ok = PlayDeviceFileLocked(job, out);
    }
    Deliver(out);
    return ok;
}

// Starts a list of files on a device; the caller holds m_opMutex. ReportProgress looks the file
// job up by window number, so job.session has to equal job.wndNo for the progress to be found.
bool CPlaybackHandle::PlayDeviceFileLocked(const PlaybackFileJob& job, Deferred& out)
{
    // Whatever the window plays is stopped first, even when the checks below then refuse the job.
    // The stop event therefore stands in out ahead of the start event.
    StopPlaybackLocked(job.wndNo, out, nullptr);
    CPlayWindow* window = PlaybackWindow(job.wndNo);
    if (!window || job.fileIndex < 0 || job.fileIndex >= job.files.size())
        return false;
    m_sessions.SetFileSession(job.session, job);
    const RecordFileItem& entry = job.files[job.fileIndex];
    window->Update([&](CPlayWindow::Binding& b) {
        b.DeviceId = job.deviceId;
        b.Channel = job.channel;
        b.FileValue2 = entry.FileSize;
        b.FileValue1 = entry.isLocal;
        b.Session = job.session;
        b.PlayState = PlayKind::DevicePlayback;
        b.Status = Activity::Playing;
        b.SpanBegin = entry.StartTime;
        b.SpanStart = entry.StartTime;
        b.SpanEnd = entry.EndTime;
    });
    SetProgressEntry(job.wndNo);
    ModuleMessage msg = PlaybackRequest(REQ_START_JOB);
    msg.SetInt(JobSlot::Session, job.session);
    msg.SetInt(JobSlot::Kind, JOB_PLAY_FILE);
    Post(msg);
    out.push_back(EventCall(PELK_EVENT_PLAYBACK_WINDOW, job.deviceId, job.channel, 0, job.wndNo, 1));
    return true;
}

bool CPlaybackHandle::PlayByTime(PlaybackTimeJob job, bool flag)
{
    Deferred out;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_opMutex);
        ok = PlayByTimeLocked(job, flag, out);
    }
    Deliver(out);
    return ok;
}

bool CPlaybackHandle::PlayByTimeLocked(PlaybackTimeJob job, bool flag, Deferred& out)
{
    CPlayWindow* window = PlaybackWindow(job.wndNo);
    if (!window)
        return false;
    // Comes before the binding is filled, because the stop reads the old session from the window
    // and then resets it.
    StopPlaybackLocked(job.wndNo, out, nullptr);
    // A fresh number for every start: late reports about the playback just stopped carry the old
    // number, no longer match the window and are ignored by OnNotify.
    job.session = NextSessionId();
    job.wnd = window->GetWnd();
    window->Update([&](CPlayWindow::Binding& b) {
        b.DeviceId = job.deviceId;
        b.Channel = job.channel;
        b.SpanBegin = job.beginTime;
        b.SpanEnd = job.endTime;
        b.Session = job.session;
        b.PlayState = PlayKind::DevicePlayback;
        // Tells StopPlaybackLocked, Pause and Seek that the session number names a time job and
        // not a file job.
        b.ByTime = 1;
        b.Status = Activity::Playing;
    });
    m_sessions.SetTimeSession(job.session, job);
    ModuleMessage msg = PlaybackRequest(REQ_START_JOB);
    msg.SetInt(JobSlot::Session, job.session);
    msg.SetInt(JobSlot::Kind, JOB_PLAY_TIME);
    msg.SetFlag(JobSlot::Flag, flag);
    Post(msg);
    ++m_timePlaybackCount;
    return true;
}

// Starts the jobs under one hold of m_opMutex, so no other start or stop comes between them. A job
// whose window does not exist is passed over and the others still start; the events follow
// together at the end.
void CPlaybackHandle::PlayByTimeList(const std::vector<PlaybackTimeJob>& jobs)
{
    Deferred out;
    {
        std::lock_guard<std::mutex> lock(m_opMutex);
        for (const PlaybackTimeJob& job : jobs)
            PlayByTimeLocked(job, job.wndNo != 0, out);
        m_timeListActive.store(1);
    }
    Deliver(out);
}

int CPlaybackHandle::TimePlaybackCount() const
{
    return m_timePlaybackCount.load();
}

// ---------------------------------------------------------------------------------------------
// Stopping and local files

void CPlaybackHandle::StopPlayback(int wndNo)
{
    Deferred out;
    {
        std::lock_guard<std::mutex> lock(m_opMutex);
        StopPlaybackLocked(wndNo, out, nullptr);
    }
    Deliver(out);
}

// Takes the lock anew for every window, so the events of one window are delivered before the next
// is stopped, and other calls may come in between.
void CPlaybackHandle::StopAllPlayback()
{
    for (int wndNo = kFirstWindow; wndNo <= kLastWindow; ++wndNo)
        StopPlayback(wndNo);
    m_timeListActive.store(0);
}

// Ends whatever the window plays and adds the stop event to out; a missing or idle window adds
// nothing. stopSequence is filled for a device playback only, since a local file is closed right
// here and has no answer to wait for. The caller holds m_opMutex.
void CPlaybackHandle::StopPlaybackLocked(int wndNo, Deferred& out, int32_t* stopSequence)
{
    CPlayWindow* window = PlaybackWindow(wndNo);
    if (!window)
        return;
    // Copied before anything is stopped, because the stop resets the window while the event still
    // needs the old device and channel.
    const CPlayWindow::Binding b = window->GetBinding();
    IPlaybackChannel* channel = Channel(wndNo);
    if (b.PlayState == PlayKind::DevicePlayback) {
        // Removed before the window closes. If it stayed listed, the next progress round would
        // find a closed window and report an end (-1) for a playback that was stopped on request.
        RemoveProgressEntry(wndNo);
        if (b.ByTime)
            StopTimePlaybackLocked(b.Session, 0, false, stopSequence);
        else
            NextFileOrStopLocked(b.Session, true, -1, 0, false, stopSequence);
        // The third value is 1 for a stop and 0 for a start; the last is 1 for a device playback
        // and 0 for a local file.
        out.push_back(EventCall(PELK_EVENT_PLAYBACK_WINDOW, b.DeviceId, b.Channel, 1, wndNo, 1));
    } else if (b.PlayState == PlayKind::FilePlayback) {
        // Sound and picture end before the file they read from is closed. Without a channel the
        // window is still reset and the stop still told.
        if (channel) {
            channel->CloseSound();
            channel->StopPreview(1);
            channel->CloseFile();
        }
        RemoveProgressEntry(wndNo);
        window->Reset();
        out.push_back(EventCall(PELK_EVENT_PLAYBACK_WINDOW, b.DeviceId, b.Channel, 1, wndNo, 0));
    }
}

// Plays a list of local files in a window. The result is 1 when playing, 0 when the window, index
// or channel does not allow it, or an error code that tells a missing file from an unreadable one.
// With waitStop the job's start time is applied as well.
int CPlaybackHandle::PlayFile(const PlaybackFileJob& job, bool waitStop)
{
    if (job.files.isEmpty() || !PlaybackWindow(job.wndNo))
        return 0;
    Deferred out;
    int result = 0;
    if (waitStop) {
        // A device playback must have let go of the window's channel before the file opens:
        // wait for the answer to this very stop, a bounded time.
        int32_t stopSequence = 0;
        {
            std::lock_guard<std::mutex> lock(m_opMutex);
            StopPlaybackLocked(job.wndNo, out, &stopSequence);
        }
        // Delivered before the wait, so the stop is not told late. Deliver empties the list, so
        // the delivery at the end sends just what the start adds.
        Deliver(out);
        // Waited for without m_opMutex. OnNotify takes that mutex on the application thread, which
        // also brings the answer, so holding it here could keep the answer away until the limit
        // passes. A sequence of 0 skips the wait.
        if (stopSequence != 0 && !WaitForReply(stopSequence))
            CWriteLogThread::Log(QStringLiteral("Playback window %1: no answer to the stop of its device playback "
                                                "within %2 ms; the local file starts anyway")
                                     .arg(job.wndNo)
                                     .arg(g_stopReplyWaitMs.load()));
        {
            std::lock_guard<std::mutex> lock(m_opMutex);
            result = PlayFileLocked(job, true, out);
        }
    } else {
        std::lock_guard<std::mutex> lock(m_opMutex);
        StopPlaybackLocked(job.wndNo, out, nullptr);
        result = PlayFileLocked(job, false, out);
    }
    Deliver(out);
    return result;
}

// Opens the job's current file and starts it; the caller holds m_opMutex and has stopped the
// window's earlier playback. The binding is filled after the preview has started, so a failed
// attempt does not mark the window as playing.
int CPlaybackHandle::PlayFileLocked(const PlaybackFileJob& job, bool applyStart, Deferred& out)
{
    CPlayWindow* window = PlaybackWindow(job.wndNo);
    if (!window || job.fileIndex < 0 || job.fileIndex >= job.files.size())
        return 0;
    m_sessions.SetFileSession(job.session, job);
    const RecordFileItem entry = job.files[job.fileIndex];
    IPlaybackChannel* channel = Channel(job.wndNo);
    if (!channel)
        return 0;
    if (!channel->OpenFile(job.fileKind, entry.FilePath)) {
        // A listed file may have been removed or cut since the search: the caller tells which.
        return QFileInfo::exists(FieldText(entry.FilePath)) ? PELK_ERR_FILE_UNREADABLE : PELK_ERR_FILE_MISSING;
    }

    if (applyStart) {
        // With a file from 1000 to 5000 and a start time of 2000, play begins a quarter into the
        // file. A start time on or outside the file's edges does not seek here.
        if (job.fileIndex == 0 && job.startTime > entry.StartTime && job.startTime < entry.EndTime) {
            channel->SetPlayPos(PositionIn(job.startTime, entry.StartTime, entry.EndTime)
                                / double(ProgressSlot::kFinished));
        } else if (entry.Type == 2) {
            // A motion recording's own span comes from the index, found by its file name's time.
            const int64_t named = ParseFileNameTime(QString::fromUtf8(entry.FilePath));
            int64_t start = 0;
            int64_t end = 0;
            auto index = m_parts.recordIndex.Get();
            // Without an index, or when the indexed span does not surround the start time, the
            // file plays from its beginning. The fraction is taken of the span found in the index,
            // not of the listed one.
            if (index && index->getRecordTime(entry.DevID, entry.Channel, static_cast<int>(named), start, end)
                && start < job.startTime && end > start)
                channel->SetPlayPos(PositionIn(job.startTime, start, end) / double(ProgressSlot::kFinished));
        }
    }

    // The target window is set before the preview starts, so the first picture already has a place
    // to go.
    channel->SetPlayWnd(job.wnd);
    if (!channel->StartPreview()) {
        // The file did open, so it has to be closed again before this channel can take another
        // one.
        channel->CloseFile();
        return 0;
    }
    // The user value is not 0, which PlaybackFileEndCallback requires before it queues a file end.
    channel->SetFileEndCallback(m_parts.fileEnd, kFileEndUser);
    window->Update([&](CPlayWindow::Binding& b) {
        b.DeviceId = job.deviceId;
        b.Channel = job.channel;
        b.Sound = 1;
        b.PlayState = PlayKind::FilePlayback;
        b.Session = job.session;
        b.Status = Activity::Playing;
    });
    {
        // Each window is entered once. The destructor stops the windows listed here, so that no
        // file is left open on their channels.
        std::lock_guard<std::mutex> lock(m_workerMutex);
        if (std::find(m_fileEndWindows.begin(), m_fileEndWindows.end(), job.wndNo) == m_fileEndWindows.end())
            m_fileEndWindows.push_back(job.wndNo);
    }
    SetProgressEntry(job.wndNo);
    out.push_back(EventCall(PELK_EVENT_PLAYBACK_WINDOW, job.deviceId, job.channel, 0, job.wndNo, 0));
    return 1;
}

// Entry point for the player's end-of-file call, where port is the window number. A user value of
// 0 means the call is not for a playback of this handle: the port is returned and nothing is
// queued. With a null handle the end is dropped.
int CPlaybackHandle::PlaybackFileEndCallback(CPlaybackHandle* handle, int port, uint32_t user)
{
    if (user == 0)
        return port;
    if (handle)
        handle->QueueFileEnd(port);
    return 0;
}

// Does no more than queue and wake. Closing this file and opening the next is left to the worker
// instead of being done inside the player's own callback.
void CPlaybackHandle::QueueFileEnd(int wndNo)
{
    {
        std::lock_guard<std::mutex> lock(m_workerMutex);
        m_fileEndQueue.push_back(wndNo);
    }
    m_workerWake.notify_all();
}

void CPlaybackHandle::OnFileEnd(int wndNo)
{
    Deferred out;
    {
        std::lock_guard<std::mutex> lock(m_opMutex);
        OnFileEndLocked(wndNo, out);
    }
    Deliver(out);
}

// Moves a window on to the next file of its list, or stops it after the last one. The progress
// function hears -1 at the end of every file, not just of the list. The caller holds m_opMutex.
void CPlaybackHandle::OnFileEndLocked(int wndNo, Deferred& out)
{
    CPlaybackSessionStore* store = &m_sessions;
    CPlayWindow* window = PlaybackWindow(wndNo);
    auto job = store->GetFileSession(wndNo);
    const PlayKind playState = window ? window->GetPlayState() : PlayKind::Idle;
    if (window && (playState == PlayKind::DevicePlayback || playState == PlayKind::FilePlayback) && job) {
        if (job->progress) {
            const PlaybackProgressFn progress = job->progress;
            void* user = job->user;
            // Captures plain copies, because the call runs after the lock is released, when job no
            // longer exists.
            out.push_back([=] { progress(wndNo, -1, 0, user); });
        }
        job->fileIndex += 1;
        store->UpdateFileSession(wndNo, [&](PlaybackFileJob& stored) { stored.fileIndex = job->fileIndex; });
        if (job->fileIndex < job->files.size()) {
            // Read before the stop, since resetting the window loses the speed.
            const int speed = window->GetSpeed();
            StopPlaybackLocked(wndNo, out, nullptr);
            PlayFileLocked(*job, false, out);
            // The next file plays at the speed the operator chose for the list.
            for (int now = window->GetSpeed(); now != speed; now = window->GetSpeed()) {
                // Speeds double or halve, so four times the normal speed takes two steps, and each
                // step raises its own speed event. A refused step ends the loop; otherwise it
                // would spin forever when the next file could not be opened and the window is not
                // playing.
                if (!StepSpeedLocked(wndNo, now < speed, out))
                    break;
            }
        } else {
            StopPlaybackLocked(wndNo, out, nullptr);
        }
    }
    ForgetFileEndWindow(wndNo);
}

// ---------------------------------------------------------------------------------------------
// Controls

bool CPlaybackHandle::Pause(int wndNo)
{
    Deferred out;
    {
        std::lock_guard<std::mutex> lock(m_opMutex);
        CPlayWindow* window = PlaybackWindow(wndNo);
        if (!window)
            return true;
        const CPlayWindow::Binding b = window->GetBinding();
        if (b.PlayState == PlayKind::DevicePlayback) {
            // The call is a toggle. Playing turns to Paused, and Paused turns to Playing with
            // pause 0. Stepping also turns to Playing, with leavingStep 1 so the module can tell
            // it from a plain resume.
            int pause = 1;
            int leavingStep = 0;
            Activity status = b.Status;
            if (b.Status == Activity::Paused) {
                pause = 0;
                status = Activity::Playing;
            } else if (b.Status == Activity::Playing) {
                status = Activity::Paused;
            } else if (b.Status == Activity::Stepping) {
                pause = 0;
                leavingStep = 1;
                status = Activity::Playing;
            }
            window->Update([&](CPlayWindow::Binding& w) {
                w.Speed = CPlayWindow::kNormalSpeed;
                w.Status = status;
            });
            ModuleMessage msg = PlaybackRequest(REQ_PAUSE);
            msg.SetInt(PlayControlSlot::Session, b.Session);
            msg.SetInt(PlayControlSlot::ByTime, b.ByTime ? 1 : 0);
            msg.SetInt(PlayControlSlot::Channel, -1);
            msg.SetInt(PlayControlSlot::Pause, pause);
            msg.SetInt(PlayControlSlot::Value, leavingStep);
            msg.SetInt(PlayControlSlot::Window, wndNo);
            Post(msg);
        } else if (b.PlayState == PlayKind::FilePlayback) {
            bool paused = false;
            if (IPlaybackChannel* channel = Channel(wndNo)) {
                Activity status = Activity::Playing;
                if (b.Status == Activity::Playing) {
                    channel->PausePlay(true);
                    status = Activity::Paused;
                    paused = true;
                } else if (b.Status == Activity::Stepping) {
                    // After single frames the preview is started again; lifting a pause is the way
                    // back from Paused only.
                    channel->StartPreview();
                } else {
                    channel->PausePlay(false);
                }
                window->Update([&](CPlayWindow::Binding& w) {
                    w.Speed = CPlayWindow::kNormalSpeed;
                    w.Status = status;
                });
            }
            // Told for a local file, with 1 for paused and 0 for playing on. A device playback
            // posts its request above and adds no event here.
            out.push_back(EventCall(PELK_EVENT_PLAYBACK_PAUSED, b.DeviceId, b.Channel, paused ? 1 : 0, 0, 0));
        }
    }
    Deliver(out);
    return true;
}

bool CPlaybackHandle::Seek(int wndNo, int position)
{
    std::lock_guard<std::mutex> lock(m_opMutex);
    CPlayWindow* window = PlaybackWindow(wndNo);
    if (!window)
        return true;
    // A position outside the range is moved to the nearest end, so -5 seeks to the beginning.
    const int thousandths = std::clamp(position, 0, ProgressSlot::kFinished);
    const CPlayWindow::Binding b = window->GetBinding();
    if (b.PlayState == PlayKind::DevicePlayback) {
        ModuleMessage msg = PlaybackRequest(REQ_SEEK);
        msg.SetInt(PlayControlSlot::Session, b.Session);
        msg.SetInt(PlayControlSlot::ByTime, b.ByTime ? 1 : 0);
        msg.SetInt(PlayControlSlot::Channel, -1);
        msg.SetInt(PlayControlSlot::Pause, 0);
        msg.SetInt(PlayControlSlot::Value, thousandths);
        msg.SetInt(PlayControlSlot::Window, wndNo);
        Post(msg);
    } else if (b.PlayState == PlayKind::FilePlayback) {
        // The channel wants a fraction where the module gets thousandths: a quarter of kFinished
        // becomes 0.25.
        if (IPlaybackChannel* channel = Channel(wndNo))
            channel->SetPlayPos(thousandths / double(ProgressSlot::kFinished));
    }
    return true;
}

bool CPlaybackHandle::Faster(int wndNo)
{
    Deferred out;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_opMutex);
        ok = StepSpeedLocked(wndNo, true, out);
    }
    Deliver(out);
    return ok;
}

bool CPlaybackHandle::Slower(int wndNo)
{
    Deferred out;
    bool ok = false;
    {
        std::lock_guard<std::mutex> lock(m_opMutex);
        ok = StepSpeedLocked(wndNo, false, out);
    }
    Deliver(out);
    return ok;
}

// Doubles or halves a window's speed; the caller holds m_opMutex. Nothing changes and false is
// returned when the window is not playing, is paused, has no channel or already stands at the
// limit in that direction.
bool CPlaybackHandle::StepSpeedLocked(int wndNo, bool faster, Deferred& out)
{
    CPlayWindow* window = PlaybackWindow(wndNo);
    IPlaybackChannel* channel = Channel(wndNo);
    if (!window || !channel)
        return false;
    const CPlayWindow::Binding b = window->GetBinding();
    if ((b.PlayState != PlayKind::DevicePlayback && b.PlayState != PlayKind::FilePlayback)
        || b.Status == Activity::Paused)
        return false;
    if (faster ? b.Speed >= kMaxSpeed : b.Speed <= kMinSpeed)
        return false;
    const int speed = faster ? b.Speed * 2 : b.Speed / 2;
    // OnFileEndLocked reads this value back after each step to see whether it has reached the
    // speed it wants.
    window->SetSpeed(speed);
    if (b.PlayState == PlayKind::DevicePlayback) {
        ModuleMessage msg = PlaybackRequest(faster ? REQ_FASTER : REQ_SLOWER);
        msg.SetInt(PlayStepSlot::Speed, speed);
        msg.SetInt(PlayStepSlot::Zero, 0);
        msg.SetInt(PlayStepSlot::Session, b.Session);
        msg.SetInt(PlayStepSlot::PlayId, b.PlayId);
        msg.SetInt(PlayStepSlot::Window, wndNo);
        Post(msg);
    }
    // The decode channel changes its speed in both kinds of playback; for a device playback this
    // comes on top of the request posted above.
    if (faster)
        channel->FastPlay();
    else
        channel->SlowPlay();
    out.push_back(EventCall(PELK_EVENT_PLAYBACK_SPEED, b.DeviceId, b.Channel, speed, 0,
                            b.PlayState == PlayKind::DevicePlayback ? 1 : 0));
    return true;
}

bool CPlaybackHandle::NextFrame(int wndNo)
{
    return StepFrame(wndNo, true);
}

bool CPlaybackHandle::PrevFrame(int wndNo)
{
    return StepFrame(wndNo, false);
}

// Shows one frame forward or back. A device playback is marked Stepping as soon as the request is
// made, a local file only when its channel did step. Pause looks at that status to find the right
// way back to playing.
bool CPlaybackHandle::StepFrame(int wndNo, bool next)
{
    std::lock_guard<std::mutex> lock(m_opMutex);
    CPlayWindow* window = PlaybackWindow(wndNo);
    if (!window)
        return true;
    const CPlayWindow::Binding b = window->GetBinding();
    if (b.PlayState == PlayKind::DevicePlayback) {
        window->SetStatus(Activity::Stepping);
        ModuleMessage msg = PlaybackRequest(next ? REQ_NEXT_FRAME : REQ_PREVIOUS_FRAME);
        msg.SetInt(PlayStepSlot::Zero, 0);
        msg.SetInt(PlayStepSlot::Session, b.Session);
        msg.SetInt(PlayStepSlot::Window, wndNo);
        Post(msg);
    } else if (b.PlayState == PlayKind::FilePlayback) {
        IPlaybackChannel* channel = Channel(wndNo);
        if (channel && (next ? channel->NextFrame() : channel->PrevFrame()))
            window->SetStatus(Activity::Stepping);
    }
    return true;
}

bool CPlaybackHandle::OpenSound(int wndNo)
{
    return SwitchSound(wndNo, true);
}

bool CPlaybackHandle::CloseSound(int wndNo)
{
    return SwitchSound(wndNo, false);
}

// A local file's sound is switched on the channel at once and the result is the channel's own. For
// a device playback a message is posted, and true does not mean that the sound has changed yet.
bool CPlaybackHandle::SwitchSound(int wndNo, bool on)
{
    CPlayWindow* window = PlaybackWindow(wndNo);
    if (!window)
        return false;
    const CPlayWindow::Binding b = window->GetBinding();
    // Paused or stepped, the sound is switched too: it is heard once the play goes on.
    if (b.Status == Activity::Closed)
        return false;
    if (b.PlayState == PlayKind::FilePlayback) {
        IPlaybackChannel* channel = Channel(wndNo);
        if (!channel)
            return false;
        if (!on)
            return channel->CloseSound();
        if (channel->OpenSound())
            return true;
        // As a device's playback does: told, so that the window's Audio goes off again.
        RaiseHubEvent(m_parts.hub, PELK_EVENT_SOUND_SWITCHED, b.DeviceId, b.Channel, 0, PELK_ERR_NO_AUDIO_OUTPUT,
                      PELK_AUDIO_FORMAT_UNNAMED, wndNo);
        return false;
    }
    ModuleMessage msg = PlaybackRequest(on ? REQ_PLAYBACK_SOUND_ON : REQ_PLAYBACK_SOUND_OFF, MSG_NOTIFY);
    msg.SetInt(PlaybackMediaSlot::Device, b.DeviceId);
    msg.SetInt(PlaybackMediaSlot::Channel, b.Channel);
    if (on)
        msg.SetInt(PlaybackMediaSlot::PlayState, static_cast<int>(b.PlayState));
    Post(msg);
    return true;
}

bool CPlaybackHandle::DisplayRegion(int wndNo, const int32_t* region, const int32_t* secondRegion, int value1,
                                    int value2, bool enable)
{
    CPlayWindow* window = PlaybackWindow(wndNo);
    if (!window)
        return false;
    const CPlayWindow::Binding b = window->GetBinding();
    if (b.PlayState == PlayKind::FilePlayback) {
        IPlaybackChannel* channel = Channel(wndNo);
        if (!channel)
            return false;
        // Runs on the caller's thread while the arrays still exist, so the pointers can be passed
        // straight on.
        channel->DisplayRegion(window->GetWnd(), region, secondRegion, value1, value2, enable);
        return true;
    }
    // The points travel as values: the module reads them on its own thread, after the
    // caller's arrays may be gone.
    ModuleMessage msg = PlaybackRequest(REQ_PLAYBACK_REGION, MSG_NOTIFY);
    msg.SetInt64(PlaybackMediaSlot::Wnd, static_cast<int64_t>(window->GetWnd()));
    msg.SetInt(PlaybackMediaSlot::Device, b.DeviceId);
    msg.SetInt(PlaybackMediaSlot::Channel, b.Channel);
    msg.SetInt(PlaybackMediaSlot::Value1, value1);
    msg.SetInt(PlaybackMediaSlot::Value2, value2);
    msg.SetFlag(PlaybackMediaSlot::Enable, enable);
    msg.SetInt(PlaybackMediaSlot::ByTime, b.ByTime ? 1 : 0);
    // A region is two 32-bit values, 8 bytes. A null pointer leaves its area as the cleared
    // message had it.
    if (region)
        std::memcpy(msg.Area(PlaybackMediaSlot::Region), region, 2 * sizeof(int32_t));
    if (secondRegion)
        std::memcpy(msg.Area(PlaybackMediaSlot::SecondRegion), secondRegion, 2 * sizeof(int32_t));
    Post(msg);
    return true;
}

bool CPlaybackHandle::GetVideoSize(int wndNo, int* width, int* height)
{
    CPlayWindow* window = PlaybackWindow(wndNo);
    if (!window)
        return false;
    IPlaybackChannel* channel = Channel(wndNo);
    // False leaves width and height untouched, so the caller must not read them then.
    if (window->GetStatus() == Activity::Closed || !channel)
        return false;
    channel->GetPictureSize(width, height);
    return true;
}

int CPlaybackHandle::GetPlaybackStatus(int wndNo)
{
    CPlayWindow* window = PlaybackWindow(wndNo);
    return window ? static_cast<int>(window->GetStatus()) : 0;
}

int64_t CPlaybackHandle::ParseFileNameTime(const QString& name)
{
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The text after the last slash is cut to its first 14 characters, the digits of year to
    // second. Without a slash lastIndexOf gives -1, so mid starts at 0 and a bare file name works
    // too. The stamp is read as local time, and one that is no valid time gives 0.
    const QString stamp = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).left(14);
    const QDateTime time = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddhhmmss"));
    return time.isValid() ? time.toSecsSinceEpoch() : 0;
}

// ---------------------------------------------------------------------------------------------
// The worker

void CPlaybackHandle::ProgressThreadProc(void* user)
{
    // The pointer is the handle itself, given in the constructor. It stays valid for the whole run
    // because the destructor waits for the thread.
    static_cast<CPlaybackHandle*>(user)->RunWorker();
}

void CPlaybackHandle::RunWorker()
{
    using Clock = std::chrono::steady_clock;
    // Already due, so the first progress round comes right after the start.
    auto nextRound = Clock::now();
    std::unique_lock<std::mutex> lock(m_workerMutex);
    while (!m_stopProgress) {
        if (!m_fileEndQueue.empty()) {
            const int wndNo = m_fileEndQueue.front();
            m_fileEndQueue.pop_front();
            // Released while the file end is handled: OnFileEnd takes m_opMutex, under which
            // PlayFileLocked takes m_workerMutex, so keeping this lock would both reverse the
            // order and block the thread on itself.
            lock.unlock();
            OnFileEnd(wndNo);
            lock.lock();
            // Back to the top, so waiting file ends are all handled, and the stop flag tested,
            // before a progress round.
            continue;
        }
        if (Clock::now() >= nextRound) {
            lock.unlock();
            ReportProgress();
            lock.lock();
            // Counted from the end of the round, so a slow progress function delays the next round
            // instead of causing several in a row.
            nextRound = Clock::now() + std::chrono::milliseconds(kProgressPeriodMs);
            continue;
        }
        // The condition is tested under the lock before sleeping, so a file end queued while the
        // lock was open is not missed, and a wake-up without cause goes back to sleep.
        m_workerWake.wait_until(lock, nextRound, [&] { return m_stopProgress || !m_fileEndQueue.empty(); });
    }
}

void CPlaybackHandle::ReportProgress()
{
    std::set<int> snapshot;
    {
        std::lock_guard<std::mutex> lock(m_progressMutex);
        // Copied so that the progress functions run without the lock; they may start or stop
        // playbacks, which changes the set.
        snapshot = m_progress;
    }
    for (const int wndNo : snapshot) {
        IPlaybackChannel* channel = Channel(wndNo);
        const auto job = m_sessions.GetFileSession(wndNo);
        CPlayWindow* window = PlaybackWindow(wndNo);
        if (!channel || !job || !window || !job->progress || job->files.isEmpty())
            continue;
        const CPlayWindow::Binding b = window->GetBinding();
        if (b.Status == Activity::Closed) {
            // The window's playback ended without a stop (the device's last file ran out):
            // its end is told once, not every second until the window plays again.
            bool ended = false;
            {
                std::lock_guard<std::mutex> lock(m_opMutex);
                // Looked at again under m_opMutex, because the window may have begun a new
                // playback since the first look. Its entry then has to stay, and no end is told.
                if (window->GetStatus() == Activity::Closed) {
                    RemoveProgressEntry(wndNo);
                    ended = true;
                }
            }
            if (ended)
                job->progress(wndNo, -1, 0, job->user);
        } else if (b.PlayState == PlayKind::FilePlayback) {
            const int64_t t = channel->GetPlayedTime();
            job->progress(wndNo, ClampThousandths(channel->GetPlayPos() * ProgressSlot::kFinished), t, job->user);
            // A single motion recording stops at its indexed end, which may lie before the
            // file's.
            const RecordFileItem& only = job->files.first();
            // Only a lone file is cut here. In a longer list this stop would end the whole
            // playback, where OnFileEndLocked should move on to the next file.
            if (job->files.size() == 1 && only.Type == 2 && t >= only.EndTime) {
                Deferred out;
                {
                    std::lock_guard<std::mutex> lock(m_opMutex);
                    StopPlaybackLocked(wndNo, out, nullptr);
                }
                Deliver(out);
            }
        } else if (b.PlayState == PlayKind::DevicePlayback) {
            const int64_t t = channel->GetPlayedTime();
            const RecordFileItem& first = job->files.first();
            job->progress(wndNo, PositionIn(t, first.StartTime, first.EndTime), t, job->user);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Answers

int CPlaybackHandle::OnReply(const ModuleMessage& request, const ModuleMessage& /*reply*/)
{
    std::lock_guard<std::mutex> lock(m_replyMutex);
    // Only the sequences of tracked posts are in the map; other answers need nothing here. All
    // waiters are woken, as several windows may be waiting and each checks its own sequence.
    auto it = m_awaitedReplies.find(request.sequence);
    if (it != m_awaitedReplies.end()) {
        it->second = true;
        m_replyWake.notify_all();
    }
    return 0;
}

int CPlaybackHandle::OnNotify(const ModuleMessage& msg)
{
    if (msg.code != NOTE_PLAYBACK_PROGRESS)
        return 0;
    const int type = msg.GetInt(ProgressSlot::Type);
    if (type != 3 && type != 4)
        return 0;
    CPlaybackSessionStore* store = &m_sessions;
    const int kind = msg.GetInt(ProgressSlot::Kind);
    const int session = msg.GetInt(ProgressSlot::Session);
    const bool finished = msg.GetInt(ProgressSlot::Progress) == ProgressSlot::kFinished;
    switch (kind) {
    case JOB_PLAY_TIME: {
        std::lock_guard<std::mutex> lock(m_opMutex);
        const auto job = store->GetTimeSession(session);
        CPlayWindow* window = job ? PlaybackWindow(job->wndNo) : nullptr;
        // The session is compared because a finished report can arrive after the window has gone
        // on to another playback, which it must not stop.
        if (window && window->GetSession() == session && finished)
            StopTimePlaybackLocked(session, 0, false, nullptr);
        break;
    }
    case JOB_PLAY_FILE: {
        std::lock_guard<std::mutex> lock(m_opMutex);
        const auto job = store->GetFileSession(session);
        CPlayWindow* window = job ? PlaybackWindow(job->wndNo) : nullptr;
        // With three files, fileIndex 2 gives 3 >= 3, so the finished file was the last and the
        // playback ends; at fileIndex 1 the next file is started.
        if (window && window->GetSession() == session && finished)
            NextFileOrStopLocked(session, job->fileIndex + 1 >= job->files.size(), -1, 0, false, nullptr);
        break;
    }
    case JOB_DOWNLOAD_TIME:
        // A job no longer in the store has been forgotten, and its late reports are dropped.
        // Downloads use no window, so these cases do without m_opMutex and the event is raised
        // with no lock held.
        if (!store->GetTimeSession(session))
            break;
        RaiseDownloadProgress(PELK_EVENT_DOWNLOAD_TIME_PROGRESS, msg);
        if (finished)
            StopTimeDownload(session);
        break;
    case JOB_DOWNLOAD_FILE:
        if (!store->GetFileSession(session))
            break;
        // The end is told before the finished job is stopped, as for a download by time: the
        // module reports that stop (-2) from its own thread, and a caller that heard it first
        // would take the whole download for a cancelled one.
        RaiseDownloadProgress(PELK_EVENT_DOWNLOAD_FILE_PROGRESS, msg);
        if (finished)
            StopDownload(session);
        break;
    default:
        break;
    }
    return 0;
}

void CPlaybackHandle::RaiseDownloadProgress(Pelk_Event event, const ModuleMessage& msg) const
{
    // The two texts are read within their fields and handed on as terminated copies.
    char fileName[ProgressSlot::TextField + 1];
    char localPath[ProgressSlot::TextField + 1];
    const auto* name = reinterpret_cast<const char*>(msg.Area(ProgressSlot::FileName));
    const auto* path = reinterpret_cast<const char*>(msg.Area(ProgressSlot::LocalPath));
    // A text that fills its field has no terminator, so strnlen stops at the field's end; the
    // arrays are one byte longer to hold one.
    CopyTextBounded(name, strnlen(name, ProgressSlot::TextField), fileName, sizeof(fileName));
    CopyTextBounded(path, strnlen(path, ProgressSlot::TextField), localPath, sizeof(localPath));
    // The event carries the addresses of local arrays, which are gone when this method returns, so
    // a receiver that needs the texts later has to copy them.
    RaiseHubEvent(m_parts.hub, event, msg.GetInt(ProgressSlot::Device), msg.GetInt(ProgressSlot::Channel),
                  msg.GetInt(ProgressSlot::Session), reinterpret_cast<intptr_t>(fileName),
                  reinterpret_cast<intptr_t>(localPath), msg.GetInt(ProgressSlot::Progress));
}
