/*
 * Turns messages to start or stop a talk, reboot a device or set its clock into calls on that
 * device's session, and reports the outcome. HandleRequest and HandleNotification choose a handler
 * by message code; the handler finds or makes the session, calls it, then raises a talk event or
 * posts a notification. A handler that answers a request itself calls Reply and returns 0; a
 * nonzero value is returned without a Reply. The session map is shared state: m_mapMutex covers
 * lookups and changes, but is not held while a handler starts or stops a talk or reboots a device.
 */
#include "devices/CDevControlMdl.h"

#include "devices/CDevCtrlSession.h"

#include "base/core/CComponentRegistry.h"
#include "base/core/CMessageHub.h"

namespace {

// What the router hears when a talk cannot start.
constexpr int kTalkRefused = -3;

} // namespace

CDevControlMdl::CDevControlMdl(CProcessBase* owner, CDevCtrlSession::Parts parts)
    : CProcessBase(owner, false), m_parts(std::move(parts))
{
}

CDevControlMdl::~CDevControlMdl()
{
    // The router stops the thread first; a thread still running would use the sessions.
    if (!StopThread(-1))
        WaitUntilEnded();
    ClearSessions();
}

void CDevControlMdl::RaiseEvent(Pelk_Event event, int deviceId, int b, int c) const
{
    // Without an event sink the event is dropped, and the handlers carry on as usual.
    if (IEventSink* events = m_parts.events.Get())
        events->RaiseEvent(event, deviceId, b, c);
}

void CDevControlMdl::Register(CDevCtrlSession::Parts parts)
{
    // The factory keeps its own copy of the parts, so it can build the module more than once, each
    // time with the same sources.
    CComponentRegistry::SetModuleFactory(MODULE_DEVCTRL, [parts](CProcessBase* owner) -> std::unique_ptr<CProcessBase> {
        return std::make_unique<CDevControlMdl>(owner, parts);
    });
}

// ---- session map

CDevCtrlSession* CDevControlMdl::FindSessionByDevice(int deviceId)
{
    // The lock ends with this call, but the pointer is used after it. It stays valid until
    // ClearSessions runs or AddSession stores another session under the same key.
    QMutexLocker lock(&m_mapMutex);
    for (const auto& [key, session] : m_sessions) {
        if (session->DeviceId() == deviceId)
            return session.get();
    }
    return nullptr;
}

void CDevControlMdl::AddSession(const QString& key, std::unique_ptr<CDevCtrlSession> session)
{
    if (!session)
        return;
    QMutexLocker lock(&m_mapMutex);
    // Takes ownership. A session already stored under this key is destroyed here, which ends its
    // talk and leaves earlier pointers to it dangling.
    m_sessions[key] = std::move(session);
}

CDevCtrlSession* CDevControlMdl::GetOrCreateSession(int deviceId)
{
    if (CDevCtrlSession* session = FindSessionByDevice(deviceId))
        return session;
    const QString key = CDeviceKeyRecord::KeyOf(deviceId);
    auto session = std::make_unique<CDevCtrlSession>(key, deviceId, m_parts);
    CDevCtrlSession* made = session.get();
    // FindSessionByDevice has released the mutex by now; AddSession locks it again, and a QMutex
    // that is not recursive would deadlock if it were still held.
    AddSession(key, std::move(session));
    return made;
}

void CDevControlMdl::ClearSessions()
{
    std::map<QString, std::unique_ptr<CDevCtrlSession>> sessions;
    {
        // The map is emptied under the lock, but the sessions are destroyed after it is released:
        // ending a talk calls into the audio and the device connection, which should not hold up
        // the map.
        QMutexLocker lock(&m_mapMutex);
        sessions.swap(m_sessions);
    }
    // Each destructor stops its talk.
    sessions.clear();
}

std::size_t CDevControlMdl::SessionCount()
{
    QMutexLocker lock(&m_mapMutex);
    return m_sessions.size();
}

int CDevControlMdl::OtherTalkingDevice(int deviceId)
{
    QMutexLocker lock(&m_mapMutex);
    for (const auto& [key, session] : m_sessions) {
        if (session->DeviceId() != deviceId && session->Talking())
            return session->DeviceId();
    }
    return 0;
}

// ---- messages

int CDevControlMdl::HandleRequest(const ModuleMessage& msg)
{
    switch (msg.code) {
    case REQ_START_TALK:
        return HandleStartTalk(msg);
    case REQ_STOP_TALK:
        return HandleStopTalk(msg);
    case REQ_REBOOT:
        return HandleDeviceAction(msg, true);
    case REQ_SYNC_TIME:
        return HandleDeviceAction(msg, false);
    default:
        return -1;
    }
}

int CDevControlMdl::HandleNotification(const ModuleMessage& msg)
{
    // A stop can also arrive as a notification; HandleStopTalk checks the direction and sends no
    // reply then. Unknown notifications give 0, while unknown requests give -1.
    switch (msg.code) {
    case REQ_STOP_TALK:
        return HandleStopTalk(msg);
    case NOTE_STOP_TALK:
        return HandleDeviceClosed(msg);
    default:
        return 0;
    }
}

int CDevControlMdl::HandleReply(const ModuleMessage&, const ModuleMessage&)
{
    return 0;
}

int CDevControlMdl::HandleStartTalk(const ModuleMessage& msg)
{
    const int deviceId = msg.GetInt(Slot::Device);
    // The microphone serves one talk; a second device does not take it from the first.
    if (OtherTalkingDevice(deviceId) != 0)
        return RefuseTalk(deviceId, PELK_ERR_NOT_SUPPORTED);
    CDevCtrlSession* session = GetOrCreateSession(deviceId);
    // The capture thread reads the encoding kind for each frame, so a repeated start must not
    // change it during a talk. A kind that is not known, such as 3, is stored here and makes
    // StartTalk fail with PELK_ERR_INVALID_PARAM.
    if (!session->Talking())
        session->SetEncodingKind(msg.GetInt(TalkSlot::Mode));
    const int started = session->StartTalk();
    if (started != PELK_OK)
        return RefuseTalk(deviceId, started);
    // Also reached when this device was talking already, since StartTalk then gives PELK_OK: with
    // device 7 talking, a start for 9 is refused, but one for 7 raises the event again.
    RaiseEvent(PELK_EVENT_TALK_STARTED, deviceId);
    Reply(msg, 0);
    return 0;
}

int CDevControlMdl::RefuseTalk(int deviceId, int reason)
{
    // The start request was answered "yes" at once; without this the caller would take the
    // talk as running while nothing is sent.
    RaiseEvent(PELK_EVENT_TALK_FAILED, deviceId, 0, reason);
    return kTalkRefused;
}

int CDevControlMdl::HandleStopTalk(const ModuleMessage& msg)
{
    const int deviceId = msg.GetInt(Slot::Device);
    CDevCtrlSession* session = FindSessionByDevice(deviceId);
    // StopTalk gives false when no talk runs, so a second stop raises no second event; as a
    // request it is simply answered with 0.
    if (session && session->StopTalk()) {
        RaiseEvent(PELK_EVENT_TALK_STOPPED, deviceId);
        return 1;
    }
    if (msg.direction == MSG_REQUEST)
        Reply(msg, 0);
    return 0;
}

int CDevControlMdl::HandleDeviceClosed(const ModuleMessage& msg)
{
    const int deviceId = msg.GetInt(Slot::Device);
    CDevCtrlSession* session = FindSessionByDevice(deviceId);
    if (!session)
        return -1;
    if (!session->StopTalk())
        return 0;
    // The operator sees the talk end with its device, as after a stop request.
    RaiseEvent(PELK_EVENT_TALK_STOPPED, deviceId);
    return 1;
}

int CDevControlMdl::HandleDeviceAction(const ModuleMessage& msg, bool reboot)
{
    const int deviceId = msg.GetInt(Slot::Device);
    // Makes the session if needed, even for a device without a record; the call below then gives
    // 0.
    CDevCtrlSession* session = GetOrCreateSession(deviceId);
    const int result = reboot ? session->RebootDevice() : session->SyncDeviceTime();
    ModuleMessage note;
    note.code = reboot ? NOTE_REBOOT_DONE : NOTE_TIME_SYNC_DONE;
    note.direction = MSG_NOTIFY;
    note.result = result;
    note.source = MODULE_DEVCTRL;
    note.destination = MODULE_APP;
    note.SetInt(Slot::Device, deviceId);
    // Posted for success (1) and failure (0) alike, before the request's own outcome is settled,
    // so the application module learns the result either way.
    PostMsg(note);
    if (result != 0)
        return result;
    Reply(msg, 0);
    return 0;
}
