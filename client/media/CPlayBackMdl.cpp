#include "media/CPlayBackMdl.h"

#include "media/CDecodeChannel.h"
#include "media/CDecodeManager.h"
#include "media/CPlaybackJob.h"
#include "media/CPlaybackSessionStore.h"
#include "media/DownloadTarget.h"

#include "devices/IDeviceRecords.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/CPlayWindow.h"
#include "base/util/TextUtils.h"
#include "base/util/TimeUtils.h"
#include "devices/ISocketInterFace.h"

#include <QLoggingCategory>

#include <cstring>

Q_LOGGING_CATEGORY(lcPlayback, "pelk.media.playback", QtInfoMsg)

namespace {

constexpr int kFilesPerAnswer = 512;

// The module the connection's search threads answer to. A search may still answer while the
// library shuts down; after the module is gone its answers are dropped.
QMutex g_searchTargetMutex;
CPlayBackMdl* g_searchTarget = nullptr;

void RaiseTextEvent(IEventSink* hub, Pelk_Event event, int a, int b, int c, const QByteArray& text)
{
    if (!hub)
        return;
    const QByteArray copy = text; // terminated for as long as the call runs
    hub->RaiseEvent(event, a, b, c, reinterpret_cast<intptr_t>(copy.constData()), 0, 0);
}

// The end report (-2) of a download, with why it ended and its p2: the part kept of one that
// broke off, or the download folder that gave no file to write.
void RaiseDownloadEnd(IEventSink* hub, Pelk_Event event, int device, int channel, DownloadEndReason reason,
                      const QByteArray& name, const QByteArray& detail = QByteArray())
{
    if (!hub)
        return;
    const QByteArray nameCopy = name;
    const QByteArray detailCopy = detail;
    hub->RaiseEvent(event, device, channel, -2, reinterpret_cast<intptr_t>(nameCopy.constData()),
                    detail.isEmpty() ? 0 : reinterpret_cast<intptr_t>(detailCopy.constData()), reason);
}

// The local file of a download that has not reached its end, or empty (a playback, a finished
// download): what a stop now leaves is not the whole recording.
QByteArray UnfinishedDownloadPath(const CPlaybackJob* job)
{
    if (!job || !job->IsDownload() || job->DownloadState() == CPlaybackJob::kDownloadFinished)
        return {};
    return job->Path();
}

// A download that did not start: the device refused it, or the download folder gave no file to
// write, which the operator mends on this computer and not on the device.
void RaiseStartFailure(IEventSink* hub, Pelk_Event event, int device, int channel, int handle, const QByteArray& name,
                       const QByteArray& folder)
{
    if (handle == CPlaybackJob::kNoLocalFile)
        RaiseDownloadEnd(hub, event, device, channel, DOWNLOAD_NO_FILE, name, folder);
    else
        RaiseDownloadEnd(hub, event, device, channel, DOWNLOAD_REFUSED, name);
}

QByteArray JobTextAt(const ModuleMessage& msg, std::size_t at)
{
    const auto* text = reinterpret_cast<const char*>(msg.Area(at));
    return text ? QByteArray(text, static_cast<int>(msg.TextLength(at, CPlaybackJob::kTextField))) : QByteArray();
}

void PutJobText(ModuleMessage& msg, std::size_t at, const QByteArray& text)
{
    if (char* out = reinterpret_cast<char*>(msg.Area(at)))
        CopyTextBounded(text.constData(), static_cast<std::size_t>(text.size()), out, CPlaybackJob::kTextField);
}

bool KnownDevice(IDeviceRecords* context, int deviceId, Pelk_DeviceInfo* out = nullptr)
{
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(deviceId, device))
        return false;
    if (out)
        *out = device;
    return true;
}

// The file name of the session's current file, empty when the index lies outside the list.
QByteArray CurrentFileName(const PlaybackFileJob& session)
{
    if (session.fileIndex < 0 || session.fileIndex >= session.files.size())
        return {};
    const RecordFileItem& item = session.files[session.fileIndex];
    return QByteArray(item.FilePath, static_cast<int>(strnlen(item.FilePath, sizeof item.FilePath)));
}

int64_t EntryTime(const int32_t (&t)[8])
{
    DateTimeFields fields;
    fields.year = t[0];
    fields.month = t[1];
    fields.day = t[2];
    fields.hour = t[4];
    fields.minute = t[5];
    fields.second = t[6];
    return TimeFromDateTime(fields);
}

} // namespace

CPlayBackMdl::CPlayBackMdl(CProcessBase* owner, CPlaybackSessionStore& sessions, CPlaybackJob::Parts parts)
    : CProcessBase(owner, false), m_sessions(sessions), m_parts(std::move(parts))
{
    QMutexLocker lock(&g_searchTargetMutex);
    g_searchTarget = this;
}

CPlayBackMdl::~CPlayBackMdl()
{
    {
        QMutexLocker lock(&g_searchTargetMutex);
        if (g_searchTarget == this)
            g_searchTarget = nullptr;
    }
    if (!StopThread(-1))
        WaitUntilEnded();
    QMutexLocker lock(&m_jobMutex);
    for (auto& [key, job] : m_jobs) {
        const QByteArray cut = UnfinishedDownloadPath(job.get());
        if (job->IsActive()) {
            job->Stop();
            job->StopDownload();
        }
        job->Destroy();
        // A download the library's end cuts short keeps what arrived under a name that says it
        // is a part, as one that broke off does, never under the name of a whole recording.
        KeepAsPartial(cut);
    }
    m_jobs.clear();
}

void CPlayBackMdl::Register(CPlaybackSessionStore& sessions, CPlaybackJob::Parts parts)
{
    CComponentRegistry::SetModuleFactory(MODULE_PLAYBACK,
                                         [&sessions, parts](CProcessBase* owner) -> std::unique_ptr<CProcessBase> {
                                             return std::make_unique<CPlayBackMdl>(owner, sessions, parts);
                                         });
}

// ---- jobs

QString CPlayBackMdl::Key(int deviceId, int channel, int kind)
{
    return QStringLiteral("%1:%2:%3").arg(deviceId).arg(channel).arg(kind);
}

CPlaybackJob* CPlayBackMdl::FindJob(int deviceId, int channel, int kind)
{
    QMutexLocker lock(&m_jobMutex);
    auto found = m_jobs.find(Key(deviceId, channel, kind));
    return found == m_jobs.end() ? nullptr : found->second.get();
}

std::size_t CPlayBackMdl::JobCount()
{
    QMutexLocker lock(&m_jobMutex);
    return m_jobs.size();
}

CPlaybackJob* CPlayBackMdl::FindOrCreateJob(int deviceId, int channel, int kind)
{
    QMutexLocker lock(&m_jobMutex);
    std::unique_ptr<CPlaybackJob>& job = m_jobs[Key(deviceId, channel, kind)];
    if (!job)
        job = std::make_unique<CPlaybackJob>(this, m_parts);
    return job.get();
}

void CPlayBackMdl::EraseJob(int deviceId, int channel, int kind)
{
    std::unique_ptr<CPlaybackJob> job;
    {
        QMutexLocker lock(&m_jobMutex);
        auto found = m_jobs.find(Key(deviceId, channel, kind));
        if (found == m_jobs.end())
            return;
        job = std::move(found->second);
        m_jobs.erase(found);
    }
    // Outside the map's lock: the job waits for its monitor and its device callbacks.
    job->Destroy();
}

int CPlayBackMdl::ReplyZero(const ModuleMessage& request)
{
    Reply(request, 0);
    return 0;
}

// ---- messages

int CPlayBackMdl::HandleRequest(const ModuleMessage& msg)
{
    switch (msg.code) {
    case REQ_RECORD_SEARCH:
        return HandleRecordQuery(msg);
    case REQ_START_JOB:
        return HandleStart(msg);
    case REQ_STOP_JOB:
        return HandleStop(msg);
    case REQ_FILE_ENDED:
        return HandleFileEnded(msg);
    case REQ_PAUSE:
        return HandlePause(msg);
    case REQ_SEEK:
        return HandleSeek(msg);
    case REQ_FASTER:
    case REQ_SLOWER:
    case REQ_NEXT_FRAME:
    case REQ_PREVIOUS_FRAME:
        return HandleStep(msg);
    case REQ_PLAYBACK_ECHO:
        return ReplyZero(msg);
    default:
        return -1;
    }
}

int CPlayBackMdl::HandleNotification(const ModuleMessage& msg)
{
    if (msg.code == kNoteDownloadEnded) {
        HandleDownloadEnded(msg);
        return 0;
    }
    if (msg.code != REQ_PLAYBACK_REGION && msg.code != REQ_PLAYBACK_SOUND_ON && msg.code != REQ_PLAYBACK_SOUND_OFF)
        return -1;
    CPlaybackJob* job = FindJob(msg.GetInt(PlaybackMediaSlot::Device), msg.GetInt(PlaybackMediaSlot::Channel),
                                msg.GetInt(PlaybackMediaSlot::ByTime));
    if (!job)
        return 0;
    if (msg.code == REQ_PLAYBACK_REGION) {
        const unsigned char* enable = msg.Area(PlaybackMediaSlot::Enable);
        job->DisplayRegion(msg.GetInt64(PlaybackMediaSlot::Region), msg.GetInt64(PlaybackMediaSlot::SecondRegion),
                           msg.GetInt(PlaybackMediaSlot::Value1), msg.GetInt(PlaybackMediaSlot::Value2),
                           enable && *enable != 0);
    } else if (msg.code == REQ_PLAYBACK_SOUND_ON) {
        job->OpenSound();
    } else {
        job->CloseSound();
    }
    return 0;
}

int CPlayBackMdl::HandleReply(const ModuleMessage&, const ModuleMessage&)
{
    return -1;
}

// ---- record search

int CPlayBackMdl::HandleRecordQuery(const ModuleMessage& msg)
{
    const int32_t queryId = msg.GetInt(RecordQuerySlot::Value);
    if (queryId != m_lastQueryId)
        m_sessions.ClearSearchResults();
    m_lastQueryId = queryId;

    Pelk_DeviceInfo device;
    if (!KnownDevice(m_parts.records.Get(), msg.GetInt(RecordQuerySlot::Device), &device) || device.loginHandle <= 0)
        return -1;
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
    if (!connection)
        return -1;
    RecordSearchRequest request;
    request.loginHandle = device.loginHandle;
    request.channel = msg.GetInt(RecordQuerySlot::Channel);
    request.begin = msg.GetInt(RecordQuerySlot::Begin);
    request.end = msg.GetInt(RecordQuerySlot::End);
    request.fileType = msg.GetInt(RecordQuerySlot::Type);
    request.filesPerRound = kFilesPerAnswer;
    // Each vendor's SDK numbers its logins on its own, so a login handle alone may name devices
    // of two vendors: the search carries the id of the device that asked to its answers.
    return connection->FindRecordFile(request, &CPlayBackMdl::RecordSearchCallback,
                                      reinterpret_cast<void*>(static_cast<intptr_t>(device.ID)));
}

void CPlayBackMdl::RecordSearchCallback(int loginHandle, const RecordFileEntry* entries, int count, void* user)
{
    QMutexLocker lock(&g_searchTargetMutex);
    if (g_searchTarget)
        g_searchTarget->OnRecordSearchResult(loginHandle, static_cast<int>(reinterpret_cast<intptr_t>(user)), entries,
                                             count);
}

void CPlayBackMdl::OnRecordSearchResult(int loginHandle, int askedDevice, const RecordFileEntry* entries, int count)
{
    IDeviceRecords* context = m_parts.records.Get();
    if (!context || loginHandle <= 0)
        return;
    // An answer of a login that has ended since (the device logged in again) is not this one's.
    Pelk_DeviceInfo searched;
    if (!context->GetDeviceInfo(askedDevice, searched) || searched.loginHandle != loginHandle)
        return;
    const int deviceId = searched.ID;

    auto post = [this](ModuleMessage& note) {
        note.code = REQ_RECORD_SEARCH;
        note.direction = MSG_NOTIFY;
        note.source = MODULE_PLAYBACK;
        note.destination = MODULE_APP;
        PostMsg(note);
    };
    if (count <= 0 || !entries) {
        ModuleMessage note;
        note.SetInt(Slot::Device, deviceId);
        note.SetInt(RecordSearchSlot::FirstValue, entries ? entries[0].channel : 0);
        note.result = count != 0 ? count : -1;
        post(note);
        return;
    }
    RecordSearchResult result;
    result.count = count;
    result.deviceId = deviceId;
    result.entries.assign(entries, entries + count);
    m_sessions.StoreSearchResult(result);
    for (int i = 0; i < count; ++i) {
        const RecordFileEntry& entry = entries[i];
        Pelk_RecordInfo record;
        record.deviceId = deviceId;
        record.channel = entry.channel;
        record.wndNo = 0;
        record.source = 1;
        record.recordType = entry.recordType;
        record.fileSize = entry.size;
        // The device's name field need not be terminated: read within it.
        CopyTextBounded(entry.fileName, FieldLength(entry.fileName), record.fileName, sizeof record.fileName);
        record.beginTime = EntryTime(entry.begin);
        record.endTime = EntryTime(entry.end);
        ModuleMessage note;
        note.SetInt(Slot::Device, deviceId);
        std::memcpy(note.Area(RecordSearchSlot::Record), &record, sizeof record);
        post(note);
    }
}

// ---- start and stop

namespace {
// A download whose end was reported keeps its handle until the stop the application posts on
// that report arrives here; a caller that heard the end may already ask for the next download,
// and the finished one no longer holds the channel.
bool BusyDownload(const CPlaybackJob* job)
{
    return job && job->IsActive() && job->DownloadState() != CPlaybackJob::kDownloadFinished;
}

} // namespace

int CPlayBackMdl::HandleStart(const ModuleMessage& msg)
{
    CPlaybackSessionStore* store = &m_sessions;
    const int sessionId = msg.GetInt(JobSlot::Session);
    const int kind = msg.GetInt(JobSlot::Kind);
    const QByteArray folder = JobTextAt(msg, JobSlot::Folder);

    if (kind == JOB_PLAY_FILE || kind == JOB_DOWNLOAD_FILE) {
        const auto session = store->GetFileSession(sessionId);
        if (!session)
            return ReplyZero(msg);
        if (!KnownDevice(m_parts.records.Get(), session->deviceId)) {
            if (kind == JOB_DOWNLOAD_FILE)
                RaiseDownloadEnd(m_parts.events.Get(), PELK_EVENT_DOWNLOAD_FILE_FAILED, session->deviceId,
                                 session->channel, DOWNLOAD_REFUSED, CurrentFileName(*session));
            return 5;
        }
        const int device = session->deviceId;
        const int channel = session->channel;
        if (kind == JOB_DOWNLOAD_FILE) {
            CPlaybackJob* other = FindJob(device, channel, JOB_DOWNLOAD_TIME);
            if (BusyDownload(other)) {
                RaiseTextEvent(m_parts.events.Get(), PELK_EVENT_DOWNLOAD_FILE_FAILED, device, channel, -1,
                               CurrentFileName(*session));
                return 2;
            }
        }
        CPlaybackJob* job = FindOrCreateJob(device, channel, kind);
        if (job->IsActive()) {
            if (kind == JOB_PLAY_FILE)
                return 2;
            RaiseTextEvent(m_parts.events.Get(), PELK_EVENT_DOWNLOAD_FILE_FAILED, device, channel, -1,
                           CurrentFileName(*session));
            if (job->DownloadState() == 4 && session->fileIndex < session->files.size())
                return 2;
        }
        const unsigned char* timeSpan = msg.Area(JobSlot::Last);
        const int handle = job->StartByFile(kind == JOB_DOWNLOAD_FILE, *session, timeSpan && *timeSpan != 0, 0, folder);
        if (handle > 0)
            return ReplyZero(msg);
        // The caller was told the download started; without this it would wait for it for ever.
        if (kind == JOB_DOWNLOAD_FILE)
            RaiseStartFailure(m_parts.events.Get(), PELK_EVENT_DOWNLOAD_FILE_FAILED, device, channel, handle,
                              CurrentFileName(*session), folder);
        return -1;
    }

    const auto session = store->GetTimeSession(sessionId);
    if (!session)
        return ReplyZero(msg);
    const QByteArray name = JobTextAt(msg, JobSlot::FileName);
    if (!KnownDevice(m_parts.records.Get(), session->deviceId)) {
        if (kind == JOB_DOWNLOAD_TIME)
            RaiseDownloadEnd(m_parts.events.Get(), PELK_EVENT_DOWNLOAD_TIME_FAILED, session->deviceId, session->channel,
                             DOWNLOAD_REFUSED, name);
        return 5;
    }
    const int device = session->deviceId;
    const int channel = session->channel;
    if (kind == JOB_DOWNLOAD_TIME) {
        CPlaybackJob* other = FindJob(device, channel, JOB_DOWNLOAD_FILE);
        if (BusyDownload(other)) {
            RaiseTextEvent(m_parts.events.Get(), PELK_EVENT_DOWNLOAD_TIME_FAILED, device, channel, -1, name);
            return 2;
        }
    }
    const int jobKind = kind == JOB_DOWNLOAD_TIME ? JOB_DOWNLOAD_TIME : JOB_PLAY_TIME;
    CPlaybackJob* job = FindOrCreateJob(device, channel, jobKind);
    if (job->IsActive()) {
        RaiseTextEvent(m_parts.events.Get(), PELK_EVENT_DOWNLOAD_TIME_FAILED, device, channel, -1, name);
        return 2;
    }
    const int handle = job->StartByTime(jobKind == JOB_DOWNLOAD_TIME, *session, 0, folder, name);
    if (handle > 0)
        return ReplyZero(msg);
    if (kind == JOB_DOWNLOAD_TIME)
        RaiseStartFailure(m_parts.events.Get(), PELK_EVENT_DOWNLOAD_TIME_FAILED, device, channel, handle, name, folder);
    return -1;
}

int CPlayBackMdl::HandleStop(const ModuleMessage& msg)
{
    CPlaybackSessionStore* store = &m_sessions;
    const int sessionId = msg.GetInt(JobSlot::Session);
    const int kind = msg.GetInt(JobSlot::Kind);

    if (kind == JOB_PLAY_FILE || kind == JOB_DOWNLOAD_FILE) {
        const auto session = store->GetFileSession(sessionId);
        if (!session)
            return -1;
        const int device = kind == JOB_PLAY_FILE ? msg.GetInt(JobSlot::Device) : session->deviceId;
        const int channel = kind == JOB_PLAY_FILE ? msg.GetInt(JobSlot::Channel) : session->channel;
        if (!KnownDevice(m_parts.records.Get(), device))
            return -1;
        CPlaybackJob* job = FindJob(device, channel, kind);
        if (!job)
            return -1;
        // The job ends here whatever the device says: a connection lost just before the stop
        // leaves the device's SDK without the handle, so it refuses the stop, and the caller
        // still needs the stop's report to know the download is over.
        const QByteArray cancelled = UnfinishedDownloadPath(job);
        job->Stop();
        RemoveDownloadFile(cancelled);
        if (kind == JOB_DOWNLOAD_FILE)
            RaiseDownloadEnd(m_parts.events.Get(), PELK_EVENT_DOWNLOAD_FILE_FAILED, device, channel, DOWNLOAD_STOPPED,
                             CurrentFileName(*session));
        EraseJob(device, channel, kind);
        return ReplyZero(msg);
    }

    const auto session = store->GetTimeSession(sessionId);
    if (!session)
        return -1;
    const int device = session->deviceId;
    const int channel = session->channel;
    if (session->wndNo <= 0) {
        CPlaybackJob* job = FindJob(device, channel, JOB_DOWNLOAD_TIME);
        if (!job)
            return -1;
        const QByteArray cancelled = UnfinishedDownloadPath(job);
        job->StopDownload();
        RemoveDownloadFile(cancelled);
        EraseJob(device, channel, JOB_DOWNLOAD_TIME);
        return ReplyZero(msg);
    }
    if (!KnownDevice(m_parts.records.Get(), device))
        return -1;
    CPlaybackJob* job = FindJob(device, channel, JOB_PLAY_TIME);
    if (!job)
        return -1;
    job->Stop();
    EraseJob(device, channel, JOB_PLAY_TIME);
    return ReplyZero(msg);
}

void CPlayBackMdl::HandleDownloadEnded(const ModuleMessage& msg)
{
    const int device = msg.GetInt(ProgressSlot::Device);
    const int channel = msg.GetInt(ProgressSlot::Channel);
    const int kind = msg.GetInt(ProgressSlot::Kind);
    CPlaybackJob* job = FindJob(device, channel, kind);
    // A stop that came first has ended the job already.
    if (!job || job->SessionId() != msg.GetInt(ProgressSlot::Session) || !job->IsActive())
        return;
    const QByteArray name = job->Name();
    const QByteArray cut = UnfinishedDownloadPath(job);
    job->StopDownload();
    EraseJob(device, channel, kind);
    // A full disk ends a transfer as a lost connection does (the device is told to stop, or the
    // file just stops growing): only the disk can tell the two apart.
    const bool noRoom = DiskFullFor(cut);
    // What arrived stays, named as the part it is: the operator may still want it.
    const QByteArray partial = KeepAsPartial(cut);
    qCInfo(lcPlayback) << "download of" << name << "on device" << device << "channel" << channel
                       << (noRoom ? "stopped: its folder's disk is full;" : "stalled or failed; it was stopped")
                       << (partial.isEmpty() ? "and nothing kept" : "and kept as") << partial;
    RaiseDownloadEnd(m_parts.events.Get(),
                     kind == JOB_DOWNLOAD_FILE ? PELK_EVENT_DOWNLOAD_FILE_FAILED : PELK_EVENT_DOWNLOAD_TIME_FAILED,
                     device, channel, noRoom ? DOWNLOAD_NO_ROOM : DOWNLOAD_CUT, name, partial);
}

int CPlayBackMdl::HandleFileEnded(const ModuleMessage& msg)
{
    const int wndNo = msg.GetInt(JobSlot::Session);
    CPlayWindow* window = m_parts.playbackWindow ? m_parts.playbackWindow(wndNo) : nullptr;
    if (!window || window->GetPlayState() == CPlayWindow::Binding::PlayKind::Idle)
        return 0;
    CPlaybackSessionStore* store = &m_sessions;
    const int sessionId = window->GetSession();
    if (const auto session = store->GetFileSession(sessionId)) {
        if (session->progress)
            session->progress(wndNo, -1, 0, session->user);
        store->UpdateFileSession(sessionId, [](PlaybackFileJob& stored) { ++stored.fileIndex; });
    }
    if (CDecodeManager* pool = m_parts.pool.Get()) {
        if (CDecodeChannel* channel = pool->GetChannel(wndNo)) {
            channel->CloseSound(0);
            channel->StopPreview(0);
            channel->CloseFile();
        }
    }
    window->Reset();
    return 0;
}

// ---- controls

CPlaybackJob* CPlayBackMdl::JobOfSession(int session, int kind)
{
    CPlaybackSessionStore* store = &m_sessions;
    if (kind == JOB_PLAY_TIME || kind == JOB_DOWNLOAD_TIME) {
        const auto time = store->GetTimeSession(session);
        return time ? FindJob(time->deviceId, time->channel, kind) : nullptr;
    }
    const auto file = store->GetFileSession(session);
    return file ? FindJob(file->deviceId, file->channel, kind) : nullptr;
}

int CPlayBackMdl::HandlePause(const ModuleMessage& msg)
{
    CPlaybackJob* job = JobOfSession(msg.GetInt(PlayControlSlot::Session), msg.GetInt(PlayControlSlot::ByTime));
    if (!job)
        return -1;
    return job->TogglePause() ? ReplyZero(msg) : 1;
}

int CPlayBackMdl::HandleSeek(const ModuleMessage& msg)
{
    const int sessionId = msg.GetInt(PlayControlSlot::Session);
    const int kind = msg.GetInt(PlayControlSlot::ByTime);
    CPlaybackJob* job = JobOfSession(sessionId, kind);
    if (!job)
        return -1;
    const bool restart = msg.GetInt(PlayControlSlot::Pause) != 0;
    const int position = msg.GetInt(PlayControlSlot::Value);
    CPlaybackSessionStore* store = &m_sessions;
    bool done = false;
    if (kind == JOB_PLAY_TIME || kind == JOB_DOWNLOAD_TIME) {
        if (const auto session = store->GetTimeSession(sessionId))
            done = job->SeekByTime(position, *session, restart);
    } else if (const auto session = store->GetFileSession(sessionId)) {
        done = job->SeekByFile(position, *session, restart);
    }
    return done ? ReplyZero(msg) : -1;
}

int CPlayBackMdl::HandleStep(const ModuleMessage& msg)
{
    // Speed and frame steps act on playbacks by file only: the session is a file session.
    const auto session = m_sessions.GetFileSession(msg.GetInt(PlayStepSlot::Session));
    if (!session)
        return -1;
    CPlaybackJob* job = FindJob(session->deviceId, session->channel, msg.GetInt(PlayStepSlot::Zero));
    if (!job)
        return -1;
    bool done = false;
    switch (msg.code) {
    case REQ_FASTER:
        done = job->ChangeSpeed(2);
        break;
    case REQ_SLOWER:
        done = job->ChangeSpeed(1);
        break;
    case REQ_NEXT_FRAME:
        done = job->NextFrame();
        break;
    default:
        done = job->PrevFrame();
        break;
    }
    return done ? 0 : -1;
}

// ---- reports of the jobs

void CPlayBackMdl::OnJobEvent(int type, CPlaybackJob* job, int value)
{
    if (!job)
        return;
    ModuleMessage note;
    note.code = NOTE_PLAYBACK_PROGRESS;
    note.direction = MSG_NOTIFY;
    note.source = MODULE_PLAYBACK;
    note.destination = MODULE_APP;
    note.SetInt(ProgressSlot::Type, type);
    note.SetInt(ProgressSlot::Kind, job->Kind());
    note.SetInt(ProgressSlot::Session, job->SessionId());
    switch (type) {
    case kPlaybackProgress:
        note.SetInt(ProgressSlot::Progress, value);
        break;
    case kDownloadProgress:
        note.SetInt(ProgressSlot::Channel, job->Channel());
        note.SetInt(ProgressSlot::Progress, value);
        note.SetInt(ProgressSlot::Device, job->DeviceId());
        PutJobText(note, ProgressSlot::FileName, job->Name());
        PutJobText(note, ProgressSlot::LocalPath, job->Path());
        if (value == ProgressSlot::kFinished)
            job->SetDownloadState(CPlaybackJob::kDownloadFinished);
        else if (static_cast<unsigned>(value) < static_cast<unsigned>(ProgressSlot::kFinished))
            job->SetDownloadState(4);
        break;
    case kDownloadStalled: {
        // The module ends the download on its own thread and tells the caller once.
        ModuleMessage ended;
        ended.code = kNoteDownloadEnded;
        ended.direction = MSG_NOTIFY;
        ended.source = MODULE_PLAYBACK;
        ended.destination = MODULE_PLAYBACK;
        ended.SetInt(ProgressSlot::Kind, job->Kind());
        ended.SetInt(ProgressSlot::Session, job->SessionId());
        ended.SetInt(ProgressSlot::Device, job->DeviceId());
        ended.SetInt(ProgressSlot::Channel, job->Channel());
        EnqueueMessage(ended);
        break;
    }
    default:
        break;
    }
    PostMsg(note);
}
