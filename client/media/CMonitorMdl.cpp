#include "media/CMonitorMdl.h"

#include "media/CRealSession.h"

#include "api/core/CClientContext.h"
#include "api/core/CComponentRegistry.h"
#include "api/core/CMessageHub.h"
#include "api/util/TextUtils.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcMonitor, "pelk.media.monitor", QtInfoMsg)

namespace {

[[maybe_unused]] const bool g_registered = [] {
    CMonitorMdl::Register();
    return true;
}();

constexpr int kPictureWaitStepMs = 20;
// Record type of the local recordings the module reports closed.
constexpr int32_t kLocalRecordType = 4;

// A terminated text of the message from `at`, read no further than `size` bytes or the payload.
QString TextAt(const ModuleMessage& msg, std::size_t at, std::size_t size)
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

void PutText(ModuleMessage& msg, std::size_t at, const QString& text, std::size_t size)
{
    if (char* out = reinterpret_cast<char*>(msg.Area(at)))
        CopyTextBounded(text, out, static_cast<int>(std::min(size, ModuleMessage::AreaSize(at))));
}

void RaiseEvent(Pelk_Event event, int deviceId, int channel, int window)
{
    if (CMessageHub* hub = CMessageHub::Existing())
        hub->CallUserCallback(event, deviceId, channel, window, 0, 0, 0);
}

void SetOpenState(int deviceId, int channel, int open, int stream)
{
    if (CClientContext* context = CClientContext::Existing())
        context->SetChannelOpenState(QStringLiteral("%1:%2").arg(deviceId).arg(channel), open, stream);
}

} // namespace

CMonitorMdl::CMonitorMdl(CProcessBase* owner)
    : CProcessBase(owner, false)
{
}

CMonitorMdl::~CMonitorMdl()
{
    // The router stops the module thread first; a module deleted without a router stops it here.
    if (!StopThread(-1))
        WaitUntilEnded();
    QMutexLocker lock(&m_sessionMutex);
    for (auto& [key, session] : m_sessions)
        StopRecordings(*session, false);
    // Each session closes its video as it goes.
    m_sessions.clear();
}

void CMonitorMdl::Register()
{
    CComponentRegistry::SetModuleFactory(MODULE_MONITOR, [](CProcessBase* owner) -> std::unique_ptr<CProcessBase> {
        return std::make_unique<CMonitorMdl>(owner);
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
        // The window's stop: the manual recording too when the caller says so.
        return CloseChannelSession(msg, msg.GetInt(MonitorSlot::ManualRecord) != 0, false);
    case REQ_CLOSE_CAMERA_VIDEO:
        // Whatever shows the camera: every recording ends, and a session without a window goes.
        return CloseChannelSession(msg, true, true);
    case REQ_CLOSE_DEVICE_VIDEO:
        return HandleCloseVideoByDevID(msg);
    case REQ_CAPTURE:
        return HandleCapture(msg);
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
        if (WithSession(msg, [on](CRealSession& s) { on ? s.OpenSound() : s.CloseSound(); })) {
            ModuleMessage note;
            note.code = NOTE_SOUND_SWITCHED;
            note.SetInt(Slot::Device, deviceId);
            note.SetInt(MediaResultSlot::Channel, channel);
            note.SetInt(MediaResultSlot::Value, on ? 1 : 0);
            note.SetInt(MediaResultSlot::Result, -1);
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
    // A parked open video is not run here: the application reopens its windows when the
    // device reports that it is connected.
    if (parked.code != REQ_CAPTURE)
        return 0;
    CClientContext* context = CClientContext::Existing();
    if (context && context->GetDeviceLoginState(deviceId) == 2)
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
    return it == m_sessions.end() ? 0 : it->second->IsRecording();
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

void CMonitorMdl::PostToApp(ModuleMessage& msg)
{
    msg.direction = MSG_NOTIFY;
    msg.source = MODULE_MONITOR;
    msg.destination = MODULE_APP;
    PostMsg(msg);
}

void CMonitorMdl::Reply(const ModuleMessage& request, int result)
{
    ModuleMessage reply;
    MakeReply(request, reply, result);
    PostMsg(reply);
}

void CMonitorMdl::PostOpenResult(const ModuleMessage& request, int result)
{
    ModuleMessage note;
    note.code = NOTE_OPEN_VIDEO_RESULT;
    note.SetInt(OpenVideoSlot::Result, result);
    note.SetInt(OpenVideoSlot::Stream, request.GetInt(Slot::Stream));
    note.SetInt(OpenVideoSlot::Window, request.GetInt(MonitorSlot::OpenWindow));
    note.SetInt(OpenVideoSlot::Channel, request.GetInt(Slot::Channel));
    note.SetInt(OpenVideoSlot::Device, request.GetInt(Slot::Device));
    PostToApp(note);
}

bool CMonitorMdl::EnsureLoggedIn(const ModuleMessage& msg)
{
    CClientContext* context = CClientContext::Existing();
    const int deviceId = msg.GetInt(Slot::Device);
    const int state = context ? context->GetDeviceLoginState(deviceId) : -1;
    if (state == 2)
        return true;
    if (state == 0)
        ParkForLogin(msg);
    return false;
}

void CMonitorMdl::ParkForLogin(const ModuleMessage& msg)
{
    ModuleMessage login;
    login.CopyBodyFrom(msg);
    login.code = REQ_LOGIN_DEVICE;
    login.direction = MSG_REQUEST;
    login.source = MODULE_MONITOR;
    login.destination = MODULE_LOGIN;
    login.parkKey = ParkMessage(msg);
    PostMsg(login);
}

void CMonitorMdl::PostRecordFileClosed(const CRealSession& session, bool dataRecord)
{
    const CRealSession::RecordFile& file = dataRecord ? session.DataRecord() : session.OwnRecord();
    ModuleMessage note;
    note.code = NOTE_RECORD_FILE_CLOSED;
    note.SetInt(Slot::Channel, session.Channel());
    note.SetInt(RecordFileSlot::Reason, 0);
    note.SetInt(RecordFileSlot::Window, session.Window());
    note.SetInt(RecordFileSlot::Type, kLocalRecordType);
    note.SetInt(Slot::Device, session.DeviceId());
    note.SetInt(RecordFileSlot::Start, static_cast<int32_t>(file.start));
    note.SetInt(RecordFileSlot::End, static_cast<int32_t>(file.stop));
    PutText(note, RecordFileSlot::FileName, file.fileName, RecordFileSlot::TextSize);
    PutText(note, RecordFileSlot::Folder, file.folder, RecordFileSlot::TextSize);
    PostToApp(note);
}

void CMonitorMdl::StopRecordings(CRealSession& session, bool dataRecord)
{
    if (dataRecord && session.DataRecord().on) {
        session.StopDataRecord();
        PostRecordFileClosed(session, true);
    }
    if (session.OwnRecord().on && session.StopRecord())
        PostRecordFileClosed(session, false);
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
    const QString picture = TextAt(msg, Slot::Text, MonitorSlot::PathSize);
    const bool capture = msg.GetInt(MonitorMdlSlot::OpenCapture) != 0 && !picture.isEmpty();

    CClientContext* context = CClientContext::Existing();
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(deviceId, device) || !EnsureLoggedIn(msg)) {
        qCDebug(lcMonitor) << "CMonitorMdl::HandleOpenVideo() after";
        return result;
    }

    QMutexLocker lock(&m_sessionMutex);
    std::unique_ptr<CRealSession>& session = m_sessions[Key(deviceId, channel)];
    if (!session)
        session = std::make_unique<CRealSession>(deviceId, channel, wndNo);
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
    if (session->OpenVideo(wnd, wndNo)) {
        result = 0;
        if (capture)
            session->CapturePicture(picture);
        SetOpenState(deviceId, channel, 1, stream);
    } else if (!session->HasStream()) {
        // Nothing plays: no session is kept for a channel that did not open.
        m_sessions.erase(Key(deviceId, channel));
    }
    PostOpenResult(msg, result);
    qCDebug(lcMonitor) << "CMonitorMdl::HandleOpenVideo() after";
    return result;
}

int CMonitorMdl::CloseChannelSession(const ModuleMessage& msg, bool stopDataRecord, bool onlyWithWindow)
{
    const int deviceId = msg.GetInt(Slot::Device);
    const int channel = msg.GetInt(Slot::Channel);
    {
        QMutexLocker lock(&m_sessionMutex);
        auto it = m_sessions.find(Key(deviceId, channel));
        if (it == m_sessions.end())
            return -1;
        CRealSession& session = *it->second;
        if (!onlyWithWindow || session.DecodeWindow() >= 0) {
            StopRecordings(session, stopDataRecord);
            session.CloseVideo(static_cast<uint64_t>(msg.GetInt64(Slot::Pointer)), 0);
        }
        m_sessions.erase(it);
    }
    SetOpenState(deviceId, channel, 0, 0);
    Reply(msg, 0);
    return 0;
}

int CMonitorMdl::CloseDeviceSessions(int deviceId, const std::function<void(int channel, int window)>& closed)
{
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
            // A session without a stream has nothing to close but is not kept either.
            if (session.HasStream()) {
                StopRecordings(session, true);
                closedChannels.emplace_back(session.Channel(), session.DecodeWindow());
                result = session.CloseVideo(0, 0);
                SetOpenState(deviceId, session.Channel(), 0, 0);
            }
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
    CloseDeviceSessions(deviceId, [&count, deviceId](int channel, int window) {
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
    CloseDeviceSessions(msg.GetInt(Slot::Device), [](int, int) {});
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
    CClientContext* context = CClientContext::Existing();
    const int deviceId = msg.GetInt(Slot::Device);
    if (!context || context->GetDeviceLoginState(deviceId) != 2) {
        // Runs again when the login module has answered.
        ParkForLogin(msg);
        return 0;
    }
    const QString path = TextAt(msg, MonitorSlot::Path, MonitorSlot::PathSize);
    const QString key = Key(deviceId, msg.GetInt(Slot::Channel));

    CRealSession* session = nullptr;
    bool hadStream = false;
    bool opened = false;
    {
        QMutexLocker lock(&m_sessionMutex);
        std::unique_ptr<CRealSession>& slot = m_sessions[key];
        if (!slot)
            slot = std::make_unique<CRealSession>(deviceId, msg.GetInt(Slot::Channel), CRealSession::kSpareWindow);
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
