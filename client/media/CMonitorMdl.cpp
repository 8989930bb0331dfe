#include "media/CMonitorMdl.h"

#include "media/CRealSession.h"

#include "devices/IDeviceRecords.h"
#include "media/IRecordSettings.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/CMessageHub.h"
#include "base/core/CMyThread.h"
#include "base/util/CWriteLogThread.h"
#include "base/util/TextUtils.h"
#include "media/RecordDisk.h"
#include "media/RecordFileTag.h"
#include "storage/CRecordPlanScheduler.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcMonitor, "pelk.media.monitor", QtInfoMsg)

namespace {

constexpr int kPictureWaitStepMs = 20;

// A terminated text of the message from `at`, read no further than `size` bytes or the payload.
QString PathTextAt(const ModuleMessage& msg, std::size_t at, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(msg.Area(at));
    return text ? QString::fromUtf8(text, static_cast<qsizetype>(msg.TextLength(at, size))) : QString();
}

// A capture's caller that named its file wants no answer.
bool WantsReply(const ModuleMessage& capture)
{
    return capture.GetInt(MonitorSlot::PathGiven) == 0;
}

bool ByteAt(const ModuleMessage& msg, std::size_t at)
{
    const unsigned char* byte = msg.Area(at);
    return byte && *byte != 0;
}

void PutPathText(ModuleMessage& msg, std::size_t at, const QString& text, std::size_t size)
{
    if (char* out = reinterpret_cast<char*>(msg.Area(at)))
        CopyTextBounded(text, out, static_cast<int>(std::min(size, ModuleMessage::AreaSize(at))));
}

void SetChannelRecording(IDeviceRecords* context, int deviceId, int channel, bool recording)
{
    if (context)
        context->SetChannelRecording(QStringLiteral("%1:%2").arg(deviceId).arg(channel), recording);
}

// The record folder of a start request, or an empty text when it is missing or longer than
// the file notification carries: a folder cut there would name another place, and the file
// would never be indexed nor cleaned.
QString RecordFolder(const ModuleMessage& msg)
{
    const QString folder = PathTextAt(msg, MonitorSlot::Path, MonitorSlot::PathSize);
    if (folder.toUtf8().size() > CMonitorMdl::kMaxRecordFolderBytes)
        return QString();
    return folder;
}

int PlanPackageMinutes(CRecordPlanScheduler* scheduler)
{
    if (!scheduler)
        return 0;
    QMutexLocker lock(&scheduler->Mutex());
    return scheduler->m_packageTime;
}

int ManualPackageMinutes(IRecordSettings* settings)
{
    RecordOptions options;
    if (settings)
        settings->GetRecordOptions(options);
    return options.packageMinutes;
}

// True when a record disk has more free space than the leave space. Asked under the
// scheduler's mutex; no disk at all is a plain no (the module thread never waits for one).
// True when the record settings name at least one disk.
bool RecordDisksSet(CRecordPlanScheduler* scheduler)
{
    if (!scheduler)
        return false;
    QMutexLocker lock(&scheduler->Mutex());
    return !scheduler->m_disks.empty();
}

bool RecordDiskAvailable(CRecordPlanScheduler* scheduler)
{
    if (!scheduler)
        return false;
    QMutexLocker lock(&scheduler->Mutex());
    for (const std::string& disk : scheduler->m_disks) {
        int64_t freeMb = 0;
        if (record_disk::GetDiskSpace(freeMb, CRecordPlanScheduler::NormalizeRoot(QString::fromStdString(disk)),
                                      record_disk::kFreeMiB)
            && freeMb > scheduler->m_leaveSpace)
            return true;
    }
    return false;
}

void SetOpenState(IDeviceRecords* context, int deviceId, int channel, int open, int stream)
{
    if (context)
        context->SetChannelOpenState(QStringLiteral("%1:%2").arg(deviceId).arg(channel), open, stream);
}

// What a lost device's windows stopped for: the device, or only the stream of its camera.
int LossCause(IDeviceRecords* context, int deviceId)
{
    return context ? context->GetDeviceLossCause(deviceId) : PELK_RECORD_STOP_DEVICE_OFFLINE;
}

bool LoggedIn(IDeviceRecords* context, int deviceId)
{
    return context && context->GetDeviceLoginState(deviceId) == 2;
}

// A channel past those the device reported at its login is refused however often it is asked
// for (the maker's devices refuse it without a reason).
bool DeviceHasChannel(IDeviceRecords* context, int deviceId, int channel)
{
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(deviceId, device))
        return false;
    const int channels = device.AnalogChan + device.DigitalChan;
    return channels <= 0 || channel < channels;
}

// A refusal that says the stream can never be shown as the device is set up (its format, a
// password sent in clear, a wrong password) is told, not tried again; a silent or unreachable
// stream server may be back in a moment.
bool RefusedForGood(int result)
{
    switch (result) {
    case PELK_ERR_STREAM_INSECURE_AUTH:
    case PELK_ERR_STREAM_FORMAT:
    case PELK_ERR_STREAM_NO_VIDEO:
    case PELK_ERR_STREAM_MPEG2:
    case PELK_ERR_STREAM_H263:
    case PELK_ERR_WRONG_PASSWORD:
    case PELK_ERR_NOT_SUPPORTED:
        return true;
    default:
        return false;
    }
}

// Pauses that start at `firstMs` and double with every failure, up to `longestMs`.
int GrowingPauseMs(int firstMs, int longestMs, int failures)
{
    const int shift = std::clamp(failures - 1, 0, 16);
    return static_cast<int>(std::min<int64_t>(int64_t{firstMs} << shift, longestMs));
}

// One line of the error log for a recording whose file refused a write: which recording, why,
// its file and, when known, the system's own words.
void LogUnwritable(const char* kind, const CRealSession& session, int why, const QString& path,
                   const QString& systemText = QString())
{
    CWriteLogThread::Log(QStringLiteral("%1 recording of device %2 channel %3 stopped: %4 %5%6")
                             .arg(QLatin1String(kind))
                             .arg(session.DeviceId())
                             .arg(session.Channel() + 1)
                             .arg(why == PELK_RECORD_STOP_DISK_FULL ? QStringLiteral("no room left for")
                                                                    : QStringLiteral("write failed in"))
                             .arg(path)
                             .arg(systemText.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(systemText)));
}

} // namespace

CMonitorMdl::CMonitorMdl(CProcessBase* owner, Parts parts) : CProcessBase(owner, false), m_parts(std::move(parts)) {}

CMonitorMdl::~CMonitorMdl()
{
    // The router stops the module thread first; a module deleted without a router stops it here.
    if (!StopThread(-1))
        WaitUntilEnded();
    if (m_packageThread) {
        {
            QMutexLocker lock(&m_packageMutex);
            m_packageStop = true;
            m_packageWake.wakeAll();
        }
        WaitForThreadEnd(*m_packageThread, 5000, "record-package thread");
    }
    QMutexLocker lock(&m_sessionMutex);
    for (auto& [key, session] : m_sessions)
        StopRecordings(*session, true);
    m_reopens.clear();
    // Each session closes its video as it goes.
    m_sessions.clear();
}

void CMonitorMdl::Register(Parts parts)
{
    CComponentRegistry::SetModuleFactory(MODULE_MONITOR, [parts](CProcessBase* owner) -> std::unique_ptr<CProcessBase> {
        return std::make_unique<CMonitorMdl>(owner, parts);
    });
}

QString CMonitorMdl::Key(int deviceId, int channel)
{
    return QStringLiteral("%1:%2").arg(deviceId).arg(channel);
}

// ---- messages

int CMonitorMdl::HandleRequest(const ModuleMessage& msg)
{
    switch (msg.code) {
    case REQ_CLOSE_WINDOW_VIDEO:
        // The window's stop. A recording of the operator's that waits for its channel to come
        // back is given up when the window said it records; one that runs ends with the
        // session either way.
        return CloseChannelSession(msg, msg.GetInt(MonitorSlot::ManualRecord) != 0, false);
    case REQ_CLOSE_CAMERA_VIDEO:
        // Whatever shows the camera: every recording ends, and a session without a window goes.
        return CloseChannelSession(msg, true, true);
    case REQ_CLOSE_DEVICE_VIDEO:
        return HandleCloseVideoByDevID(msg);
    case REQ_CAPTURE:
        return HandleCapture(msg);
    case REQ_START_MANUAL_RECORD:
        return HandleStartManualRecord(msg);
    case REQ_STOP_MANUAL_RECORD:
        return HandleStopManualRecord(msg);
    case REQ_START_PLAN_RECORD:
        return HandleStartPlanRecord(msg);
    case REQ_STOP_PLAN_RECORD:
        return HandleStopPlanRecord(msg);
    case REQ_STOP_ALL_PLAN_RECORDS:
        return HandleStopAllPlanRecords();
    case REQ_MONITOR_RESERVED:
        WithSession(msg, [](CRealSession&) {});
        return -1;
    default:
        // A failure answer, so that the asker does not wait for good.
        return -1;
    }
}

int CMonitorMdl::HandleNotification(const ModuleMessage& msg)
{
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    switch (msg.code) {
    case NOTE_OPEN_VIDEO:
        return HandleOpenVideo(msg);
    case NOTE_SOUND_ON:
    case NOTE_SOUND_OFF: {
        const bool on = msg.code == NOTE_SOUND_ON;
        int refusal = -1;
        int format = PELK_AUDIO_FORMAT_UNNAMED;
        if (WithSession(msg, [on, &refusal, &format](CRealSession& s) {
                if (!on) {
                    s.CloseSound();
                    return;
                }
                const int opened = s.OpenSound();
                refusal = opened == 0 ? -1 : opened;
                if (refusal == PELK_ERR_AUDIO_FORMAT)
                    format = s.AudioFormat();
            })) {
            ModuleMessage note;
            note.code = NOTE_SOUND_SWITCHED;
            note.SetInt(Slot::Device, deviceId);
            note.SetInt(MediaResultSlot::Channel, channel);
            note.SetInt(MediaResultSlot::Value, on && refusal == -1 ? 1 : 0);
            note.SetInt(MediaResultSlot::Result, refusal);
            note.SetInt(MediaResultSlot::Window, msg.GetInt(MonitorSlot::Window));
            note.SetInt(MediaResultSlot::Format, format);
            PostToApp(note);
        }
        return 0;
    }
    case NOTE_SET_COLOUR: {
        // The last two values travel in the park-key and sequence fields of the notification.
        const int values[4] = {msg.GetInt(MonitorSlot::Value1), msg.GetInt(MonitorSlot::Value2), msg.parkKey,
                               msg.sequence};
        if (WithSession(msg, [&values](CRealSession& s) { s.SetColor(values[0], values[1], values[2], values[3]); })) {
            ModuleMessage note;
            note.code = NOTE_COLOUR_APPLIED;
            note.SetInt(Slot::Device, deviceId);
            note.SetInt(MediaResultSlot::Channel, channel);
            note.SetInt(MediaResultSlot::Value, -1);
            PostToApp(note);
        }
        return 0;
    }
    case NOTE_SET_VOLUME:
        WithSession(msg, [&msg](CRealSession& s) { s.SetVolume(msg.GetInt(MonitorSlot::Value1)); });
        return 0;
    case NOTE_GET_VOLUME: {
        int volume = 0;
        WithSession(msg, [&volume](CRealSession& s) { s.GetVolume(volume); });
        ModuleMessage note;
        note.code = NOTE_VOLUME;
        note.SetInt(Slot::Device, deviceId);
        note.SetInt(Slot::Channel, channel);
        note.SetInt(MonitorMdlSlot::Volume, volume);
        PostToApp(note);
        return 0;
    }
    case NOTE_NOTIFY_WINDOW:
        WithSession(msg, [&msg](CRealSession& s) {
            s.NotifyWindow(static_cast<uint64_t>(msg.GetInt64(Slot::Pointer)), msg.GetInt(MonitorMdlSlot::NotifyValue1),
                           msg.GetInt(MonitorMdlSlot::NotifyValue2));
        });
        return 0;
    case NOTE_DISPLAY_REGION:
        WithSession(msg, [&msg](CRealSession& s) {
            s.DisplayRegion(static_cast<uint64_t>(msg.GetInt64(Slot::Pointer)), msg.GetInt64(MonitorSlot::RegionFirst),
                            msg.GetInt64(MonitorSlot::RegionSecond), msg.GetInt(MonitorSlot::Value1),
                            msg.GetInt(MonitorSlot::Value2), ByteAt(msg, MonitorSlot::Enable));
        });
        return 0;
    case NOTE_RENDER_STATUS:
        HandleRenderStatus(msg);
        return 0;
    case NOTE_CLOSE_DEVICE_SESSIONS:
        HandleDeviceClosed(msg);
        return 0;
    case NOTE_REOPEN_VIDEO:
        HandleReopenVideo(msg);
        return 0;
    case NOTE_RELEASE_WINDOW: {
        QMutexLocker lock(&m_sessionMutex);
        ForgetManualResumeIn(msg.GetInt(MonitorSlot::Window));
        return 0;
    }
    default:
        return -1;
    }
}

int CMonitorMdl::HandleReply(const ModuleMessage& reply, const ModuleMessage& request)
{
    if (request.code != REQ_LOGIN_DEVICE)
        return 0;
    ModuleMessage parked;
    if (TakeParkedMessage(request.parkKey, parked) != 0)
        return 0;
    const int deviceId = parked.GetInt(Slot::Device);
    ModuleMessage note;
    note.code = NOTE_DEVICE_STATE;
    note.SetInt(MonitorMdlSlot::LoginDevice, deviceId);
    PostToApp(note);
    if (parked.code == NOTE_OPEN_VIDEO) {
        // The application reopens only the windows of a device it saw lost; a window asked for
        // while its device was logging in is opened here, once, unless it was stopped or asked
        // for another channel meanwhile. A failed login leaves it closed: opened again, it
        // would ask for the login again and again.
        const auto waiting = m_loginWaits.find(parked.GetInt(MonitorSlot::OpenWindow));
        if (waiting == m_loginWaits.end() || waiting->second.parkKey != request.parkKey)
            return 0;
        m_loginWaits.erase(waiting);
        return LoggedIn(Records(), deviceId) ? HandleOpenVideo(parked) : 0;
    }
    if (parked.code != REQ_CAPTURE)
        return 0;
    if (LoggedIn(Records(), deviceId))
        return HandleCapture(parked);
    // The login failed: a capture that wants an answer gets a failure, not silence.
    qCDebug(lcMonitor) << "capture dropped, login result" << reply.result;
    if (WantsReply(parked))
        Reply(parked, -1);
    return 0;
}

int CMonitorMdl::IsRecording(int deviceId, int channel)
{
    QMutexLocker lock(&m_sessionMutex);
    auto it = m_sessions.find(Key(deviceId, channel));
    if (it == m_sessions.end())
        return 0;
    return (it->second->IsRecording() != 0 || it->second->DataRecord().on) ? 1 : 0;
}

int CMonitorMdl::IsPlanRecording(int deviceId, int channel)
{
    QMutexLocker lock(&m_sessionMutex);
    auto it = m_sessions.find(Key(deviceId, channel));
    return it != m_sessions.end() && it->second->IsRecording() != 0 ? 1 : 0;
}

std::size_t CMonitorMdl::SessionCount()
{
    QMutexLocker lock(&m_sessionMutex);
    return m_sessions.size();
}

bool CMonitorMdl::HasSession(int deviceId, int channel)
{
    return SessionWindow(deviceId, channel) != -2;
}

int CMonitorMdl::SessionWindow(int deviceId, int channel)
{
    QMutexLocker lock(&m_sessionMutex);
    auto it = m_sessions.find(Key(deviceId, channel));
    return it == m_sessions.end() ? -2 : it->second->DecodeWindow();
}

bool CMonitorMdl::WithSession(const ModuleMessage& msg, const std::function<void(CRealSession&)>& work)
{
    QMutexLocker lock(&m_sessionMutex);
    auto it = m_sessions.find(Key(msg.GetInt(Slot::Device), msg.GetInt(Slot::Channel)));
    if (it == m_sessions.end())
        return false;
    work(*it->second);
    return true;
}

// ---- posting

void CMonitorMdl::PostOpenResult(const ModuleMessage& request, int result, bool retry)
{
    ModuleMessage note;
    note.code = NOTE_OPEN_VIDEO_RESULT;
    note.SetInt(OpenVideoSlot::Retry, retry ? 1 : 0);
    note.SetInt(OpenVideoSlot::Result, result);
    note.SetInt(OpenVideoSlot::Stream, request.GetInt(Slot::Stream));
    note.SetInt(OpenVideoSlot::Window, request.GetInt(MonitorSlot::OpenWindow));
    note.SetInt(OpenVideoSlot::PlayId, request.GetInt(MonitorSlot::OpenPlayId));
    note.SetInt(OpenVideoSlot::Channel, request.GetInt(Slot::Channel));
    note.SetInt(OpenVideoSlot::Device, request.GetInt(Slot::Device));
    PostToApp(note);
}

bool CMonitorMdl::EnsureLoggedIn(const ModuleMessage& msg)
{
    IDeviceRecords* context = Records();
    const int deviceId = msg.GetInt(Slot::Device);
    const int state = context ? context->GetDeviceLoginState(deviceId) : -1;
    if (state == 2)
        return true;
    // A device still logging in holds the request too: the login module's request waits for
    // the login under way and answers once it has ended. Dropped, the window would name its
    // camera while no session and no recording ever started.
    if (state == 0 || state == 1) {
        const int parkKey = ParkForLogin(msg);
        if (msg.code == NOTE_OPEN_VIDEO)
            m_loginWaits[msg.GetInt(MonitorSlot::OpenWindow)] = {parkKey, deviceId, msg.GetInt(Slot::Channel)};
    }
    return false;
}

void CMonitorMdl::ForgetLoginWaits(int deviceId, int channel)
{
    for (auto it = m_loginWaits.begin(); it != m_loginWaits.end();) {
        if (it->second.deviceId == deviceId && (channel == -1 || it->second.channel == channel))
            it = m_loginWaits.erase(it);
        else
            ++it;
    }
}

int CMonitorMdl::ParkForLogin(const ModuleMessage& msg)
{
    ModuleMessage login;
    login.CopyBodyFrom(msg);
    login.code = REQ_LOGIN_DEVICE;
    login.direction = MSG_REQUEST;
    login.source = MODULE_MONITOR;
    login.destination = MODULE_LOGIN;
    login.parkKey = ParkMessage(msg);
    PostMsg(login);
    return login.parkKey;
}

CMonitorMdl::RecordFileCopy CMonitorMdl::CopyOf(const CRealSession& session, bool dataRecord)
{
    return CopyOf(session, dataRecord ? session.DataRecord() : session.OwnRecord(), dataRecord);
}

CMonitorMdl::RecordFileCopy CMonitorMdl::CopyOf(const CRealSession& session, const CRealSession::RecordFile& file,
                                                bool dataRecord)
{
    return {file.start,       file.stop,
            file.fileName,    file.folder,
            session.Window(), dataRecord ? record_file_tag::kManualRecordType : record_file_tag::kPlanRecordType};
}

void CMonitorMdl::ReportMovedRecordings(CRealSession& session)
{
    const std::vector<CRealSession::MovedRecording> moved = session.TakeMovedRecordings();
    const bool manualMoved = std::any_of(moved.begin(), moved.end(), [](const auto& m) { return m.dataRecord; });
    // As at a cut: the mark goes off before the file that ended the recording is told.
    if (manualMoved && !session.DataRecord().on)
        SetChannelRecording(Records(), session.DeviceId(), session.Channel(), false);
    for (const CRealSession::MovedRecording& m : moved)
        PostRecordFileClosed(session, CopyOf(session, m.closed, m.dataRecord), m.goesOn ? 1 : 0);
}

void CMonitorMdl::PostRecordFileClosed(const CRealSession& session, const RecordFileCopy& file, int state)
{
    ModuleMessage note;
    note.code = NOTE_RECORD_FILE_CLOSED;
    note.SetInt(Slot::Channel, session.Channel());
    note.SetInt(RecordFileSlot::Reason, state);
    note.SetInt(RecordFileSlot::Window, file.window);
    note.SetInt(RecordFileSlot::Type, file.type);
    note.SetInt(Slot::Device, session.DeviceId());
    note.SetInt(RecordFileSlot::Start, static_cast<int32_t>(file.start));
    note.SetInt(RecordFileSlot::End, static_cast<int32_t>(file.stop));
    PutPathText(note, RecordFileSlot::FileName, file.fileName, RecordFileSlot::TextSize);
    PutPathText(note, RecordFileSlot::Folder, file.folder, RecordFileSlot::TextSize);
    PostToApp(note);
}

void CMonitorMdl::RaiseEvent(Pelk_Event event, int a, int b, int c, intptr_t p1, intptr_t p2, int d) const
{
    if (IEventSink* events = m_parts.session.events.Get())
        events->RaiseEvent(event, a, b, c, p1, p2, d);
}

void CMonitorMdl::RaiseRecording(const CRealSession& session, bool started, int why, bool manual) const
{
    // The operator's recording names its window at its end as at its start: that window's
    // Record button shows it, and by the time the end is read the window may show another
    // camera, so the device and channel no longer lead to it.
    const int window = started || manual ? session.Window() : -1;
    RaiseEvent(started ? PELK_EVENT_PLAN_RECORD_STARTED : PELK_EVENT_PLAN_RECORD_STOPPED, session.DeviceId(),
               session.Channel(), window, manual ? 1 : 0, 0, why);
}

int CMonitorMdl::TakePlanStop(const QString& key)
{
    const auto stop = m_planStops.find(key);
    if (stop == m_planStops.end())
        return PELK_RECORD_STOP_ASKED;
    const int why = stop->second;
    m_planStops.erase(stop);
    return why;
}

void CMonitorMdl::StopRecordings(CRealSession& session, bool dataRecord, bool lost)
{
    const int why = lost ? LossCause(Records(), session.DeviceId()) : PELK_RECORD_STOP_ASKED;
    const QString key = Key(session.DeviceId(), session.Channel());
    if (dataRecord && session.DataRecord().on) {
        // A lost channel stays marked as recording: the file ends, the recording does not.
        // Any other end clears the mark before it is told, as a stop of the operator's does.
        if (!lost)
            SetChannelRecording(Records(), session.DeviceId(), session.Channel(), false);
        session.StopDataRecord();
        RaiseRecording(session, false, why, true);
        if (lost) {
            m_manualResumes[key] =
                ManualResume{session.DeviceId(), session.Channel(), session.Window(), session.DataRecord().folder, why};
            PostRecordFileClosed(session, CopyOf(session, true), 1);
        } else {
            PostRecordFileClosed(session, CopyOf(session, true), 0);
        }
    }
    if (session.OwnRecord().on && session.StopRecord()) {
        RaiseRecording(session, false, why, false);
        if (lost)
            m_planStops[key] = why;
        PostRecordFileClosed(session, CopyOf(session, false), 0);
    }
}

void CMonitorMdl::ResumeManualRecord(CRealSession& session)
{
    const auto resume = m_manualResumes.find(Key(session.DeviceId(), session.Channel()));
    if (resume == m_manualResumes.end())
        return;
    const QString folder = resume->second.folder;
    const int why = resume->second.why;
    m_manualResumes.erase(resume);
    if (session.DataRecord().on)
        return;
    const bool started = session.StartDataRecord(0, folder);
    SetChannelRecording(Records(), session.DeviceId(), session.Channel(), started);
    if (started) {
        RaiseRecording(session, true, why, true);
        StartPackageThread();
    } else
        qCWarning(lcMonitor) << "the manual recording of" << Key(session.DeviceId(), session.Channel())
                             << "could not go on in" << folder;
}

void CMonitorMdl::ForgetManualResumes(const std::function<bool(const QString& key, const ManualResume&)>& drop)
{
    for (auto it = m_manualResumes.begin(); it != m_manualResumes.end();) {
        if (!drop(it->first, it->second)) {
            ++it;
            continue;
        }
        const ManualResume resume = it->second;
        it = m_manualResumes.erase(it);
        // Its file was closed and reported when the loss cut it; what ends now is the recording.
        SetChannelRecording(Records(), resume.deviceId, resume.channel, false);
        RaiseEvent(PELK_EVENT_PLAN_RECORD_STOPPED, resume.deviceId, resume.channel, resume.window, 1, 0,
                   PELK_RECORD_STOP_ASKED);
    }
}

void CMonitorMdl::ForgetManualResume(int deviceId, int channel)
{
    QMutexLocker lock(&m_sessionMutex);
    const QString key = Key(deviceId, channel);
    ForgetManualResumes([&key](const QString& waiting, const ManualResume&) { return waiting == key; });
}

void CMonitorMdl::ForgetManualResumeIn(int window, const QString& keep)
{
    ForgetManualResumes([window, &keep](const QString& key, const ManualResume& resume) {
        return resume.window == window && key != keep;
    });
}

// ---- open and close

int CMonitorMdl::HandleOpenVideo(const ModuleMessage& msg)
{
    qCDebug(lcMonitor) << "CMonitorMdl::HandleOpenVideo() before";
    int result = -1;
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    const int stream = msg.GetInt(Slot::Stream);
    const int wndNo = msg.GetInt(MonitorSlot::OpenWindow);
    const uint64_t wnd = static_cast<uint64_t>(msg.GetInt64(Slot::Pointer));
    const QString picture = PathTextAt(msg, Slot::Text, MonitorSlot::PathSize);
    const bool capture = msg.GetInt(MonitorMdlSlot::OpenCapture) != 0 && !picture.isEmpty();

    // A later open of the window replaces one that waits for a login, and the recording of
    // another camera that waited in it for its device: the tile shows this camera now.
    m_loginWaits.erase(wndNo);
    {
        QMutexLocker lock(&m_sessionMutex);
        ForgetManualResumeIn(wndNo, Key(deviceId, channel));
    }
    IDeviceRecords* context = Records();
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(deviceId, device) || !EnsureLoggedIn(msg)) {
        qCDebug(lcMonitor) << "CMonitorMdl::HandleOpenVideo() after";
        return result;
    }

    QMutexLocker lock(&m_sessionMutex);
    const QString key = Key(deviceId, channel);
    // Asked again: this open replaces the wait's next try.
    m_reopens.erase(key);
    std::unique_ptr<CRealSession>& session = m_sessions[key];
    if (!session)
        session = std::make_unique<CRealSession>(deviceId, channel, wndNo, m_parts.session);
    if (session->HasStream() && session->Stream() == stream && session->DecodeWindow() == wndNo) {
        session->AttachWindow(wnd);
        if (capture)
            session->CapturePicture(picture);
        PostOpenResult(msg, 0);
        qCDebug(lcMonitor) << "CMonitorMdl::HandleOpenVideo() Mid after";
        return 0;
    }
    session->SetStream(stream);
    session->SetDecodeFlag(ByteAt(msg, MonitorSlot::ByTour) ? 1 : 0);
    qCDebug(lcMonitor) << "pRealsession->OpenVideo()";
    const bool opened = session->OpenVideo(wnd, wndNo);
    ReportMovedRecordings(*session);
    if (opened) {
        result = 0;
        if (capture)
            session->CapturePicture(picture);
        SetOpenState(Records(), deviceId, channel, 1, stream);
        DropWaitingIn(wndNo, key);
        ResumeManualRecord(*session);
    } else {
        // The caller shows why the window stays dark.
        result = session->OpenError();
    }
    if (result != 0 && !session->HasStream()) {
        if (WaitToReopen(key, *session, wnd, wndNo, 1)) {
            PostReconnecting(*session, wndNo, result, false);
            return result;
        }
        // Nothing plays: no session is kept for a channel that did not open.
        m_sessions.erase(key);
    }
    PostOpenResult(msg, result);
    qCDebug(lcMonitor) << "CMonitorMdl::HandleOpenVideo() after";
    return result;
}

int CMonitorMdl::CloseChannelSession(const ModuleMessage& msg, bool forgetManualResume, bool onlyWithWindow)
{
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    const int window = msg.GetInt(MonitorSlot::Window);
    // A window stopped, or its camera's video closed, before the device's login ended stays
    // closed.
    if (onlyWithWindow)
        ForgetLoginWaits(deviceId, channel);
    else
        m_loginWaits.erase(window);
    if (!onlyWithWindow) {
        // The channel went on in another window since this one was given it: the stop of the
        // window it left is answered, and the window that plays the channel goes on playing and
        // recording.
        const int playing = SessionWindow(deviceId, channel);
        if (playing >= 0 && playing != window) {
            Reply(msg, 0);
            return 0;
        }
    }
    // A window stopped because its device was lost (or while it is gone) waits for it: the
    // operator's recording goes on once the channel is back. Any other stop that ends the
    // operator's recording ends it for good. A window that waits for its stream alone, the
    // device logged in, is waited for by this module: the application stops it only when the
    // operator closes it or gives it another camera.
    const bool lost = !LoggedIn(Records(), deviceId)
        || (ByteAt(msg, MonitorSlot::DeviceLost) && !IsWaitingToReopen(deviceId, channel));
    if (forgetManualResume && !lost)
        ForgetManualResume(deviceId, channel);
    if (!onlyWithWindow && !lost) {
        QMutexLocker lock(&m_sessionMutex);
        ForgetManualResumeIn(window);
    }
    {
        QMutexLocker lock(&m_sessionMutex);
        auto it = m_sessions.find(Key(deviceId, channel));
        if (it == m_sessions.end())
            return -1;
        CRealSession& session = *it->second;
        if (!onlyWithWindow || session.DecodeWindow() >= 0) {
            // The video's decode channel holds the operator's recording too: closed with it,
            // the recording ends here, reported and unmarked, whatever the window's mark said
            // when the stop was asked. That mark follows the module's answer to a start, and
            // a Record click right before the stop is answered only after the stop was posted.
            StopRecordings(session, true, lost);
            session.CloseVideo(static_cast<uint64_t>(msg.GetInt64(Slot::Pointer)), 0);
        }
        m_reopens.erase(it->first);
        m_sessions.erase(it);
    }
    SetOpenState(Records(), deviceId, channel, 0, 0);
    Reply(msg, 0);
    return 0;
}

int CMonitorMdl::CloseDeviceSessions(int deviceId, const std::function<void(int channel, int window)>& closed,
                                     bool lost)
{
    ForgetLoginWaits(deviceId, -1);
    if (!lost) {
        QMutexLocker lock(&m_sessionMutex);
        ForgetManualResumes(
            [deviceId](const QString&, const ManualResume& resume) { return resume.deviceId == deviceId; });
    }
    int result = -1;
    std::vector<std::pair<int, int>> closedChannels; // channel, window it played in
    {
        QMutexLocker lock(&m_sessionMutex);
        for (auto it = m_sessions.begin(); it != m_sessions.end();) {
            CRealSession& session = *it->second;
            if (session.DeviceId() != deviceId) {
                ++it;
                continue;
            }
            // A session without a stream has nothing to close but is not kept either; one that
            // waited to be opened again held its window all the same.
            const auto waiting = m_reopens.find(it->first);
            if (session.HasStream()) {
                StopRecordings(session, true, lost);
                closedChannels.emplace_back(session.Channel(), session.DecodeWindow());
                result = session.CloseVideo(0, 0);
                SetOpenState(Records(), deviceId, session.Channel(), 0, 0);
            } else if (waiting != m_reopens.end()) {
                closedChannels.emplace_back(session.Channel(), waiting->second.window);
            }
            if (waiting != m_reopens.end())
                m_reopens.erase(waiting);
            it = m_sessions.erase(it);
        }
    }
    for (const auto& [channel, window] : closedChannels)
        closed(channel, window);
    return result;
}

int CMonitorMdl::HandleCloseVideoByDevID(const ModuleMessage& msg)
{
    const int deviceId = msg.GetInt(Slot::Device);
    int count = 0;
    CloseDeviceSessions(deviceId, [this, &count, deviceId](int channel, int window) {
        qCDebug(lcMonitor) << "close channel " << ++count;
        RaiseEvent(PELK_EVENT_WINDOW_STOPPED, deviceId, channel, window);
        RaiseEvent(PELK_EVENT_VIDEO_CLOSED, deviceId, channel, window);
    });
    // One answer, always with success: the asker goes on with the device (its logout) whatever
    // the device said to each stop.
    Reply(msg, 0);
    return 0;
}

void CMonitorMdl::HandleDeviceClosed(const ModuleMessage& msg)
{
    CloseDeviceSessions(
        msg.GetInt(Slot::Device), [](int, int) {}, true);
}

void CMonitorMdl::HandleRenderStatus(const ModuleMessage& msg)
{
    // One window (end -1) or the windows from first up to, not including, end; only real
    // windows are reachable, whatever the caller sent.
    const int first = std::max(msg.GetInt(MonitorSlot::RenderFirst), 0);
    const int end = msg.GetInt(MonitorSlot::RenderEnd);
    const int last = std::min(end == -1 ? first + 1 : end, kRenderWindows);
    const uint8_t status = ByteAt(msg, MonitorSlot::RenderFlag) ? 1 : 0;
    QMutexLocker lock(&m_sessionMutex);
    for (auto& [key, session] : m_sessions) {
        const int window = session->DecodeWindow();
        if (window >= first && window < last)
            session->SetRenderStatus(status);
    }
}

// ---- snapshots

int CMonitorMdl::HandleCapture(const ModuleMessage& msg)
{
    IDeviceRecords* context = Records();
    const int deviceId = msg.GetInt(Slot::Device);
    if (!context || context->GetDeviceLoginState(deviceId) != 2) {
        // Runs again when the login module has answered.
        ParkForLogin(msg);
        return 0;
    }
    const QString path = PathTextAt(msg, MonitorSlot::Path, MonitorSlot::PathSize);
    const QString key = Key(deviceId, msg.GetInt(Slot::Channel));

    CRealSession* session = nullptr;
    bool hadStream = false;
    bool opened = false;
    {
        QMutexLocker lock(&m_sessionMutex);
        if (m_reopens.count(key) != 0) {
            // The channel's window waits for its stream: there is no picture to take.
            lock.unlock();
            if (WantsReply(msg))
                Reply(msg, -1);
            return 0;
        }
        std::unique_ptr<CRealSession>& slot = m_sessions[key];
        if (!slot)
            slot = std::make_unique<CRealSession>(deviceId, msg.GetInt(Slot::Channel), CRealSession::kSpareWindow,
                                                  m_parts.session);
        session = slot.get();
        hadStream = session->HasStream();
        if (!hadStream)
            opened = session->OpenVideo(0, CRealSession::kSpareWindow);
    }
    // Only this thread removes sessions, so the session stays while the mutex is free; the
    // pictures come on the device's thread meanwhile.
    if (opened) {
        QElapsedTimer waited;
        waited.start();
        while (!session->HasPicture() && waited.elapsed() < kFirstPictureWaitMs)
            QThread::msleep(kPictureWaitStepMs);
    }
    bool captured = false;
    {
        QMutexLocker lock(&m_sessionMutex);
        captured = (hadStream || opened) && session->CapturePicture(path);
        if (!hadStream) {
            session->CloseVideo(0, 0);
            m_sessions.erase(key);
        }
    }
    if (WantsReply(msg))
        Reply(msg, captured ? 0 : -1);
    return 0;
}

// ---- local recording

int CMonitorMdl::HandleStartManualRecord(const ModuleMessage& msg)
{
    const QString folder = RecordFolder(msg);
    if (folder.isEmpty())
        return -1;
    bool started = false;
    bool running = false;
    const bool found = WithSession(msg, [&](CRealSession& session) {
        running = session.DataRecord().on;
        if (!running)
            started = session.StartDataRecord(0, folder);
    });
    // A second start of a recording that runs changes nothing, its mark included.
    if (!found || running)
        return -1;
    SetChannelRecording(Records(), msg.GetInt(Slot::Device), msg.GetInt(Slot::Channel), started);
    if (!started)
        return kNoRecordFile; // the handle tells the operator which folder
    WithSession(msg, [this](CRealSession& session) { RaiseRecording(session, true, PELK_RECORD_STOP_ASKED, true); });
    StartPackageThread();
    Reply(msg, 0);
    return 0;
}

int CMonitorMdl::HandleStopManualRecord(const ModuleMessage& msg)
{
    // Also the operator's recording that waits for its channel to come back.
    ForgetManualResume(msg.GetInt(Slot::Device), msg.GetInt(Slot::Channel));
    bool stopped = false;
    WithSession(msg, [&](CRealSession& session) {
        if (!session.DataRecord().on)
            return;
        // The channel's mark is what "does it record?" reads: it goes off before the stop is
        // told to anyone (its events, its answer). Left on until the closed file's report was
        // taken, a Record click right after the stop read the old recording and stopped again.
        SetChannelRecording(Records(), session.DeviceId(), session.Channel(), false);
        session.StopDataRecord();
        stopped = true;
        RaiseRecording(session, false, PELK_RECORD_STOP_ASKED, true);
        Reply(msg, 0);
        PostRecordFileClosed(session, CopyOf(session, true), 0);
    });
    return stopped ? 0 : -1;
}

int CMonitorMdl::HandleStartPlanRecord(const ModuleMessage& msg)
{
    // The disk only decides whether the recording may start; the file goes to the folder of
    // the request, which the plan check built from the disk the disk watch chose.
    const QString folder = RecordFolder(msg);
    if (folder.isEmpty() || !RecordDiskAvailable(m_parts.plans.Get()))
        return -1;
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    const int window = msg.GetInt(MonitorSlot::Window);
    {
        QMutexLocker lock(&m_sessionMutex);
        const auto waiting = m_reopens.find(Key(deviceId, channel));
        if (waiting != m_reopens.end()) {
            // Nothing to record yet: the recording starts once the window plays again.
            waiting->second.planFolder = folder;
            return -1;
        }
    }
    bool started = false;
    const QString key = Key(deviceId, channel);
    const bool found = WithSession(msg, [&](CRealSession& session) {
        // A plan whose file refused writes waits out its pause: tried at every plan check, a
        // broken disk that still makes files would log a start and a stop every few seconds.
        if (session.IsRecording() == 0 && PlanPaused(key, folder))
            return;
        if (session.IsRecording() != 0) {
            if (session.Window() == window)
                return; // already recording for this window
            // The file of the old window is closed and reported like any other, then the
            // session records for its new window.
            if (session.StopRecord())
                PostRecordFileClosed(session, CopyOf(session, false), 0);
            session.SetWindow(window);
        } else {
            session.SetWindow(window);
        }
        started = session.StartRecord(folder);
        // Logged as "Start Record" by the caller: only a recording that started. A start that
        // fails for want of a stream tries again at the next plan check without a word.
        if (started)
            RaiseRecording(session, true, TakePlanStop(key), false);
        else if (const QString refusal = session.RecordFolderRefusal(folder); !refusal.isEmpty())
            RefuseUnwritablePlanFolder(session, key, folder, refusal);
        else if (m_planPauses.count(key) != 0)
            PausePlan(key, folder);
    });
    if (!found || !started)
        return -1;
    StartPackageThread();
    Reply(msg, 0);
    return 0;
}

int CMonitorMdl::HandleStopPlanRecord(const ModuleMessage& msg)
{
    {
        QMutexLocker lock(&m_sessionMutex);
        const auto waiting = m_reopens.find(Key(msg.GetInt(Slot::Device), msg.GetInt(Slot::Channel)));
        if (waiting != m_reopens.end())
            waiting->second.planFolder.clear();
    }
    bool stopped = false;
    WithSession(msg, [&](CRealSession& session) {
        if (session.IsRecording() == 0)
            return;
        const bool closed = session.StopRecord();
        stopped = true;
        RaiseRecording(session, false, PELK_RECORD_STOP_ASKED, false);
        Reply(msg, 0);
        if (closed)
            PostRecordFileClosed(session, CopyOf(session, false), 0);
    });
    return stopped ? 0 : -1;
}

int CMonitorMdl::HandleStopAllPlanRecords()
{
    // All stop at once when the record disks are full, or when none is set any longer.
    const int why = RecordDisksSet(m_parts.plans.Get()) && !RecordDiskAvailable(m_parts.plans.Get())
        ? PELK_RECORD_STOP_DISK_FULL
        : PELK_RECORD_STOP_ASKED;
    QMutexLocker lock(&m_sessionMutex);
    for (auto& [key, waiting] : m_reopens)
        waiting.planFolder.clear();
    for (auto& [key, session] : m_sessions) {
        if (session->IsRecording() == 0)
            continue;
        const bool closed = session->StopRecord();
        // As a single stop is: the caller logs "Stop Record" for each "Start Record".
        RaiseRecording(*session, false, why, false);
        if (why != PELK_RECORD_STOP_ASKED)
            m_planStops[key] = why;
        if (closed)
            PostRecordFileClosed(*session, CopyOf(*session, false), 0);
    }
    return 1;
}

void CMonitorMdl::StartPackageThread()
{
    if (m_packageThread)
        return;
    m_packageThread = std::make_unique<CMyThread>();
    m_packageThread->SetThreadFunc(&CMonitorMdl::PackageLoop, this);
    m_packageThread->start(QThread::InheritPriority);
}

void CMonitorMdl::PackageLoop(void* self)
{
    auto* module = static_cast<CMonitorMdl*>(self);
    QMutexLocker lock(&module->m_packageMutex);
    while (!module->m_packageStop) {
        module->m_packageWake.wait(&module->m_packageMutex, kPackageCheckMs);
        if (module->m_packageStop)
            break;
        lock.unlock();
        module->CheckPackages();
        module->CheckReopens(SteadyMs());
        lock.relock();
    }
}

void CMonitorMdl::CheckPackages()
{
    const int64_t now = CRealSession::Now();
    const int manualMinutes = ManualPackageMinutes(m_parts.settings.Get());
    const int planMinutes = PlanPackageMinutes(m_parts.plans.Get());
    QMutexLocker lock(&m_sessionMutex);
    for (auto& [key, session] : m_sessions) {
        if (const int why = session->DataRecordFailure())
            EndUnwritableDataRecord(*session, why);
        else if (session->DataRecord().on)
            CutIfDue(*session, true, now, manualMinutes);
        if (!session->OwnRecord().on)
            continue;
        if (const int error = session->RecordError()) {
            EndUnwritableRecord(*session, key, error);
            continue;
        }
        // A plan recording that writes again after its file refused writes starts afresh.
        const auto pause = m_planPauses.find(key);
        if (pause != m_planPauses.end()
            && QFileInfo(session->FilePath(session->OwnRecord())).size() > kSmallestKeptFileBytes)
            m_planPauses.erase(pause);
        CutIfDue(*session, false, now, planMinutes);
    }
}

void CMonitorMdl::CutIfDue(CRealSession& session, bool dataRecord, int64_t now, int packageMinutes)
{
    const CRealSession::RecordFile& file = dataRecord ? session.DataRecord() : session.OwnRecord();
    const int64_t packageSeconds = int64_t{packageMinutes > 0 ? packageMinutes : kDefaultPackageMinutes} * 60;
    if (now - file.start < packageSeconds && QFileInfo(session.FilePath(file)).size() < kMaxRecordFileBytes)
        return;
    // Both kinds go on at once in a new file of the same folder.
    const QString folder = file.folder;
    bool goesOn = false;
    if (dataRecord) {
        session.StopDataRecord();
        const RecordFileCopy closed = CopyOf(session, true);
        goesOn = session.StartDataRecord(0, folder);
        if (!goesOn)
            TellDataRecordEnded(session, PELK_RECORD_STOP_NO_FILE);
        PostRecordFileClosed(session, closed, goesOn ? 1 : 0);
        return;
    }
    if (!session.StopRecord())
        return;
    const RecordFileCopy closed = CopyOf(session, false);
    goesOn = session.StartRecord(folder);
    PostRecordFileClosed(session, closed, goesOn ? 1 : 0);
    if (goesOn)
        return;
    if (const QString refusal = session.RecordFolderRefusal(folder); !refusal.isEmpty())
        RefuseUnwritablePlanFolder(session, Key(session.DeviceId(), session.Channel()), folder, refusal);
}

void CMonitorMdl::EndUnwritableDataRecord(CRealSession& session, int why)
{
    LogUnwritable("manual", session, why, session.FilePath(session.DataRecord()));
    session.StopDataRecord();
    TellDataRecordEnded(session, why);
    PostRecordFileClosed(session, CopyOf(session, true), 0);
}

void CMonitorMdl::TellDataRecordEnded(CRealSession& session, int why)
{
    // Told as any other end is, its window named, so its tile's mark goes off: left on, the
    // tile showed a recording that wrote nothing.
    SetChannelRecording(Records(), session.DeviceId(), session.Channel(), false);
    RaiseRecording(session, false, why, true);
}

void CMonitorMdl::EndUnwritableRecord(CRealSession& session, const QString& key, int error)
{
    const int why = error == ENOSPC || error == EDQUOT ? PELK_RECORD_STOP_DISK_FULL : PELK_RECORD_STOP_WRITE_FAILED;
    LogUnwritable("plan", session, why, session.FilePath(session.OwnRecord()),
                  QString::fromLocal8Bit(std::strerror(error)));
    // Closed and indexed as any other end, for what it holds; its next start says what it goes
    // on after.
    const bool closed = session.StopRecord();
    RaiseRecording(session, false, why, false);
    m_planStops[key] = why;
    PausePlan(key, session.OwnRecord().folder);
    if (closed)
        PostRecordFileClosed(session, CopyOf(session, false), 0);
}

void CMonitorMdl::RefuseUnwritablePlanFolder(CRealSession& session, const QString& key, const QString& folder,
                                             const QString& reason)
{
    // Once for each outage: the pauses between the next tries add no rows.
    if (m_planPauses.count(key) == 0) {
        CWriteLogThread::Log(QStringLiteral("plan recording of device %1 channel %2 cannot make its file in %3 (%4)")
                                 .arg(session.DeviceId())
                                 .arg(session.Channel() + 1)
                                 .arg(session.WindowFolder(folder), reason));
        RaiseRecording(session, false, PELK_RECORD_STOP_NO_FILE, false);
        m_planStops[key] = PELK_RECORD_STOP_NO_FILE;
    }
    PausePlan(key, folder);
}

bool CMonitorMdl::PlanPaused(const QString& key, const QString& folder)
{
    const auto pause = m_planPauses.find(key);
    if (pause == m_planPauses.end())
        return false;
    if (pause->second.folder != folder) {
        m_planPauses.erase(pause);
        return false;
    }
    return SteadyMs() < pause->second.dueMs;
}

void CMonitorMdl::PausePlan(const QString& key, const QString& folder)
{
    PlanPause& pause = m_planPauses[key];
    pause.folder = folder;
    pause.dueMs = SteadyMs() + PlanRetryPauseMs(++pause.failures);
}

int CMonitorMdl::PlanRetryPauseMs(int failures)
{
    return GrowingPauseMs(kFirstPlanRetryPauseMs, kLongestPlanRetryPauseMs, failures);
}

// ---- windows waiting for their stream

int CMonitorMdl::ReopenPauseMs(int failures)
{
    return GrowingPauseMs(kFirstReopenPauseMs, kLongestReopenPauseMs, failures);
}

int64_t CMonitorMdl::SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool CMonitorMdl::IsWaitingToReopen(int deviceId, int channel)
{
    QMutexLocker lock(&m_sessionMutex);
    return m_reopens.count(Key(deviceId, channel)) != 0;
}

bool CMonitorMdl::WaitToReopen(const QString& key, const CRealSession& session, uint64_t wnd, int window, int failures)
{
    // Only a live-view window the caller opened waits, and only for a stream of a channel its
    // logged-in device has but did not give: a snapshot's spare channel or a missing decode
    // channel has nothing a later try would change.
    if (window < 0 || window >= CMessageHub::kLiveWindowCount || !session.StreamRefused()
        || RefusedForGood(session.OpenError()) || !LoggedIn(Records(), session.DeviceId())
        || !DeviceHasChannel(Records(), session.DeviceId(), session.Channel()))
        return false;
    Reopen& waiting = m_reopens[key];
    waiting.wnd = wnd;
    waiting.window = window;
    waiting.failures = failures;
    waiting.dueMs = SteadyMs() + ReopenPauseMs(failures);
    waiting.queued = false;
    StartPackageThread();
    return true;
}

void CMonitorMdl::PostReconnecting(const CRealSession& session, int window, int reason, bool retry)
{
    ModuleMessage note;
    note.code = NOTE_WINDOW_RECONNECTING;
    note.SetInt(OpenVideoSlot::Result, reason);
    note.SetInt(OpenVideoSlot::Stream, session.Stream());
    note.SetInt(OpenVideoSlot::Window, window);
    note.SetInt(OpenVideoSlot::Channel, session.Channel());
    note.SetInt(OpenVideoSlot::Device, session.DeviceId());
    note.SetInt(OpenVideoSlot::Retry, retry ? 1 : 0);
    PostToApp(note);
}

void CMonitorMdl::DropWaitingIn(int window, const QString& key)
{
    for (auto it = m_reopens.begin(); it != m_reopens.end();) {
        if (it->second.window != window || it->first == key) {
            ++it;
            continue;
        }
        m_sessions.erase(it->first);
        it = m_reopens.erase(it);
    }
}

void CMonitorMdl::CheckReopens(int64_t nowMs)
{
    std::vector<std::pair<int, int>> due; // device, channel
    {
        QMutexLocker lock(&m_sessionMutex);
        for (auto& [key, waiting] : m_reopens) {
            if (waiting.queued || waiting.dueMs > nowMs)
                continue;
            const auto session = m_sessions.find(key);
            if (session == m_sessions.end())
                continue;
            waiting.queued = true;
            due.emplace_back(session->second->DeviceId(), session->second->Channel());
        }
    }
    // One message a window: other requests are served between the tries, each of which may
    // wait for a silent stream server.
    for (const auto& [deviceId, channel] : due) {
        ModuleMessage msg;
        msg.code = NOTE_REOPEN_VIDEO;
        msg.direction = MSG_NOTIFY;
        msg.source = MODULE_MONITOR;
        msg.destination = MODULE_MONITOR;
        msg.SetInt(Slot::Device, deviceId);
        msg.SetInt(Slot::Channel, channel);
        EnqueueMessage(msg);
    }
}

void CMonitorMdl::HandleReopenVideo(const ModuleMessage& msg)
{
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    const QString key = Key(deviceId, channel);
    QMutexLocker lock(&m_sessionMutex);
    auto waiting = m_reopens.find(key);
    auto found = m_sessions.find(key);
    if (waiting == m_reopens.end() || found == m_sessions.end())
        return; // stopped or opened meanwhile
    if (!LoggedIn(Records(), deviceId)) {
        // The device is gone meanwhile: the window is the device's loss's now, which the caller
        // reopens when the device is back.
        m_reopens.erase(waiting);
        m_sessions.erase(found);
        return;
    }
    CRealSession& session = *found->second;
    const Reopen entry = waiting->second;
    // Only this thread adds or removes sessions and waits, so both stay while the mutex is
    // free: a stream server that is slow to answer keeps nobody else waiting for the module.
    lock.unlock();
    const bool opened = session.OpenVideo(entry.wnd, entry.window);
    lock.relock();
    ReportMovedRecordings(session);
    m_reopens.erase(key);
    ModuleMessage asked;
    asked.SetInt(Slot::Device, deviceId);
    asked.SetInt(Slot::Channel, channel);
    asked.SetInt(Slot::Stream, session.Stream());
    asked.SetInt(MonitorSlot::OpenWindow, entry.window);
    if (opened) {
        SetOpenState(Records(), deviceId, channel, 1, session.Stream());
        DropWaitingIn(entry.window, key);
        // Before the open is reported: the window reads the channel's recording mark then.
        ResumeManualRecord(session);
        PostOpenResult(asked, 0, true);
        qCInfo(lcMonitor) << "window" << entry.window << "plays again after" << entry.failures << "failed tries";
        // The plan recording asked for while it waited goes on in a new file.
        if (!entry.planFolder.isEmpty() && RecordDiskAvailable(m_parts.plans.Get())
            && !PlanPaused(key, entry.planFolder)) {
            session.SetWindow(entry.window);
            if (session.StartRecord(entry.planFolder)) {
                RaiseRecording(session, true, TakePlanStop(key), false);
                StartPackageThread();
            }
        }
        return;
    }
    const int reason = session.OpenError();
    if (WaitToReopen(key, session, entry.wnd, entry.window, entry.failures + 1)) {
        m_reopens[key].planFolder = entry.planFolder;
        PostReconnecting(session, entry.window, reason, true);
        return;
    }
    m_sessions.erase(key);
    PostOpenResult(asked, reason, true);
}
