#include "handles/CAppThread.h"

#include "handles/CAlarmHandle.h"
#include "base/core/CComponentRegistry.h"
#include "handles/CDevCtrlHandle.h"
#include "base/core/CLogicMdl.h"
#include "base/core/CMessageHub.h"
#include "handles/HubEvents.h"
#include "handles/CMonitorHandle.h"
#include "base/core/CPlayWindow.h"
#include "base/core/CSpinPace.h"
#include "base/util/CWriteLogThread.h"
#include "api/PelkClient.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QReadWriteLock>

Q_LOGGING_CATEGORY(lcApp, "pelk.app", QtInfoMsg)

namespace {

// Posting takes the read side; creating and destroying the thread the write side, so
// no export posts into a library that is being torn down.
QReadWriteLock g_appLock;
CAppThread* g_appThread = nullptr;

void NotifyReceiver(AppReceiverKind kind, const ModuleMessage& msg)
{
    if (IAppReceiver* receiver = CComponentRegistry::GetReceiver(kind))
        receiver->OnNotify(msg);
}

void ReplyToReceiver(AppReceiverKind kind, const ModuleMessage& request, const ModuleMessage& reply)
{
    if (IAppReceiver* receiver = CComponentRegistry::GetReceiver(kind))
        receiver->OnReply(request, reply);
}

} // namespace

CAppThread::CAppThread(Parts parts) : m_parts(std::move(parts))
{
    CComponentRegistry::StartServices(CComponentRegistry::Stage::Backend);
    // Without the hub there is no router, and every post is refused as with no library.
    if (CMessageHub* hub = Hub())
        hub->GetLogicMdl()->SetAppCallback(&CAppThread::OnLogicMessage, this);
    CComponentRegistry::StartServices(CComponentRegistry::Stage::Handle);
    m_stop.store(false, std::memory_order_release);
    start(QThread::InheritPriority);
}

CAppThread::~CAppThread()
{
    Stop();
    CComponentRegistry::ReleaseServices(CComponentRegistry::Stage::Handle);
    CAlarmHandle::Release();
    if (CMessageHub* hub = Hub()) {
        if (CLogicMdl* router = hub->ExistingLogicMdl())
            router->SetAppCallback(nullptr, nullptr);
    }
    CMessageHub::Release();
    CComponentRegistry::ReleaseServices(CComponentRegistry::Stage::Backend);
    // Last, so the lines the context and the connections write while they go are kept:
    // every line queued until now reaches the file before the writer ends.
    CWriteLogThread::Release();
}

CAppThread* CAppThread::Instance()
{
    QReadLocker lock(&g_appLock);
    return g_appThread;
}

bool CAppThread::CreateInstance(Parts parts)
{
    QWriteLocker lock(&g_appLock);
    if (g_appThread)
        return false;
    g_appThread = new CAppThread(std::move(parts));
    return true;
}

bool CAppThread::DestroyInstance()
{
    CAppThread* thread = nullptr;
    {
        QWriteLocker lock(&g_appLock);
        thread = g_appThread;
        g_appThread = nullptr;
    }
    if (!thread)
        return false;
    thread->Drain();
    thread->Stop();
    // Whatever still came in after the drain's bound is dispatched here.
    if (CMessageHub* hub = thread->Hub()) {
        ModuleMessage msg;
        msg.Clear();
        while (hub->TakeModuleMessage(msg) == 0)
            thread->DispatchMessage(msg);
    }
    delete thread;
    return true;
}

void CAppThread::Drain()
{
    CMessageHub* hub = Hub();
    CLogicMdl* router = hub ? hub->ExistingLogicMdl() : nullptr;
    if (!router)
        return;
    const auto idle = [&] {
        if (!router->IsIdle() || hub->IncomingCount() != 0 || m_dispatching.load(std::memory_order_acquire))
            return false;
        for (int32_t id : CComponentRegistry::ModuleOrder()) {
            const CProcessBase* module = router->GetModule(id);
            if (module && !module->IsIdle())
                return false;
        }
        return true;
    };
    // A module handling a request may post to another: all idle twice in a row is done.
    const QDeadlineTimer deadline(kDrainMs);
    int quiet = 0;
    while (quiet < 2 && !deadline.hasExpired()) {
        quiet = idle() ? quiet + 1 : 0;
        if (quiet < 2)
            QThread::msleep(2);
    }
}

int CAppThread::PostRequest(ModuleMessage& msg)
{
    QReadLocker lock(&g_appLock);
    if (!g_appThread)
        return PELK_ERR_INVALID_PARAM;
    CMessageHub* hub = g_appThread->Hub();
    CLogicMdl* router = hub ? hub->ExistingLogicMdl() : nullptr;
    if (!router)
        return PELK_ERR_INVALID_PARAM;
    const int32_t module = ModuleForCode(msg.code);
    if (module != MODULE_ROUTER && !router->HasModule(module))
        return PELK_ERR_NOT_SUPPORTED;
    if (msg.direction == MSG_REQUEST)
        hub->AddPendingRequest(msg);
    router->PostAppMessage(msg);
    return PELK_OK;
}

int CAppThread::OnLogicMessage(const ModuleMessage& msg, void* thread)
{
    if (!thread)
        return 0;
    if (CMessageHub* hub = static_cast<CAppThread*>(thread)->Hub())
        hub->PushModuleMessage(msg);
    return 0;
}

void CAppThread::Stop()
{
    m_stop.store(true, std::memory_order_release);
    if (CMessageHub* hub = Hub())
        hub->WakeWaiters();
    if (isRunning() && QThread::currentThread() != this)
        wait();
}

void CAppThread::run()
{
    CSpinPace pace;
    while (!m_stop.load(std::memory_order_acquire)) {
        CMessageHub* hub = Hub();
        if (!hub) {
            QThread::msleep(kIdleWaitMs);
            continue;
        }
        ModuleMessage msg;
        msg.Clear();
        if (hub->WaitModuleMessage(msg, m_stop, pace) != 0)
            continue;
        // The instant between taking and this flag is covered by the drain looking twice.
        m_dispatching.store(true, std::memory_order_release);
        DispatchMessage(msg);
        m_dispatching.store(false, std::memory_order_release);
    }
}

int CAppThread::DispatchMessage(const ModuleMessage& msg)
{
    if (msg.direction == MSG_REPLY)
        DispatchReply(msg);
    else if (msg.direction == MSG_NOTIFY)
        DispatchNotification(msg);
    return 0;
}

void CAppThread::DispatchReply(const ModuleMessage& reply)
{
    CMessageHub* hub = Hub();
    ModuleMessage request;
    if (!hub || hub->TakePendingRequest(reply.sequence, request) != 0)
        return;

    switch (reply.code) {
    case REQ_CLOSE_WINDOW_VIDEO:
    case REQ_CLOSE_CAMERA_VIDEO:
    case REQ_CLOSE_DEVICE_VIDEO:
    case REQ_START_MANUAL_RECORD:
    case REQ_STOP_MANUAL_RECORD:
    case REQ_MONITOR_RESERVED:
    case REQ_CAPTURE:
    case REQ_LOGIN_DEVICE:
    case REQ_QUERY_AFTER_LOGIN:
    case REQ_START_TALK:
    case REQ_STOP_TALK:
        ReplyToReceiver(AppReceiverKind::Monitor, request, reply);
        break;
    case REQ_READ_INFO_BLOCK:
    case REQ_CONFIG_LOOKUP_1:
    case REQ_READ_COMMAND_97:
    case REQ_WRITE_COMMAND_97:
    case REQ_CONFIG_LOOKUP_2:
    case REQ_READ_COMMAND_98:
    case REQ_CONFIG_LOOKUP_3:
        ReplyToReceiver(AppReceiverKind::Configure, request, reply);
        break;
    case REQ_RECORD_SEARCH:
    case REQ_START_JOB:
    case REQ_STOP_JOB:
    case REQ_PAUSE:
    case REQ_SEEK:
    case REQ_PLAYBACK_ECHO:
        ReplyToReceiver(AppReceiverKind::Playback, request, reply);
        break;
    default:
        // Nobody asked for this answer any more; its pending copy is gone already.
        break;
    }
}

void CAppThread::DispatchNotification(const ModuleMessage& msg)
{
    const int32_t device = msg.GetInt(Slot::Device);
    switch (msg.code) {
    case NOTE_DEVICE_STATE:
    case NOTE_OPEN_VIDEO_RESULT:
    case NOTE_WINDOW_RECONNECTING:
    case NOTE_ALARM_LINK:
    case NOTE_WINDOW_LOOKUP:
    case NOTE_RECORD_FILE_CLOSED:
    case NOTE_MONITOR_SPARE:
    case NOTE_DISK_FULL:
        NotifyReceiver(AppReceiverKind::Monitor, msg);
        break;
    case NOTE_ALARM:
        if (CAlarmHandle* alarms = m_parts.alarms.Get())
            alarms->PushMessage(msg);
        else if (CMessageHub* hub = Hub(); hub && msg.GetInt(AlarmSlot::Counted) != 0)
            hub->NoteAlarmDelivered();
        break;
    case NOTE_ALARM_READY:
        // Alarm ready: (8, kind, device, channel, time, state); the kind is the event's kind.
        if (CMessageHub* hub = Hub()) {
            hub->CallUserCallback(PELK_EVENT_TYPE_ALARM, msg.GetInt(AlarmReadySlot::Kind), device,
                                  msg.GetInt(AlarmReadySlot::Channel), msg.GetInt(AlarmReadySlot::Time),
                                  msg.GetInt(AlarmReadySlot::State), 0, 0);
            if (msg.GetInt(AlarmReadySlot::Counted) != 0)
                hub->NoteAlarmDelivered();
        }
        break;
    case NOTE_PLAYBACK_PROGRESS:
        NotifyReceiver(AppReceiverKind::Playback, msg);
        break;
    case NOTE_DEVICE_RECORD_CHANGED:
        NotifyReceiver(AppReceiverKind::Context, msg);
        break;
    case NOTE_CONFIG_READ:
    case NOTE_CONFIG_WRITTEN:
    case NOTE_STREAM_VALUES:
    case NOTE_CHANNEL_NAMES:
    case NOTE_CONFIG_SPARE:
    case NOTE_STREAM_VALUES_ASKED:
    case NOTE_DEVICE_LOGGED_OUT:
        NotifyReceiver(AppReceiverKind::Configure, msg);
        break;
    case NOTE_REBOOT_DONE:
    case NOTE_TIME_SYNC_DONE:
    case NOTE_DEVCTRL_SPARE:
        if (CDevCtrlHandle* devCtrl = m_parts.devCtrl.Get())
            devCtrl->OnNotify(msg);
        break;
    case NOTE_PTZ_DONE:
    case NOTE_SOUND_SWITCHED:
    case NOTE_COLOUR_APPLIED: {
        // The modules put their result in the result slot, and the receiver reads it from p1.
        const Pelk_Event event = msg.code == NOTE_PTZ_DONE ? PELK_EVENT_PTZ_DONE
            : msg.code == NOTE_SOUND_SWITCHED              ? PELK_EVENT_SOUND_SWITCHED
                                                           : PELK_EVENT_COLOUR_APPLIED;
        // A PTZ report also names the preset or cruise, so a refusal can be told in full; a
        // sound report its window, whose sound a refusal leaves off.
        const int number = msg.code == NOTE_PTZ_DONE ? msg.GetInt(MediaResultSlot::Number)
            : msg.code == NOTE_SOUND_SWITCHED        ? msg.GetInt(MediaResultSlot::Window)
                                                     : 0;
        if (msg.code == NOTE_SOUND_SWITCHED && msg.GetInt(MediaResultSlot::Result) != -1) {
            if (CPlayWindow* wnd = CMonitorHandle::LiveWindow(Hub(), number))
                wnd->SetSound(0);
        }
        const int format = msg.code == NOTE_SOUND_SWITCHED ? msg.GetInt(MediaResultSlot::Format) : 0;
        RaiseHubEvent(m_parts.hub, event, device, msg.GetInt(MediaResultSlot::Channel),
                      msg.GetInt(MediaResultSlot::Value), msg.GetInt(MediaResultSlot::Result), format, number);
        break;
    }
    case NOTE_UPGRADE_PROGRESS: {
        // (4, 6, device, kind, percent, state, bytes or error, handle).
        if (device == -1)
            qCDebug(lcApp) << "upgrade progress notification for device id -1";
        const int32_t kind = msg.GetInt(UpgradeSlot::Kind);
        const int32_t state = msg.GetInt(UpgradeSlot::State);
        RaiseHubEvent(m_parts.hub, PELK_EVENT_UPGRADE_PROGRESS, device, kind, msg.GetInt(UpgradeSlot::Percent), state,
                      msg.GetInt(UpgradeSlot::Bytes), msg.GetInt(UpgradeSlot::Handle));
        // A finished or failed step of a batch upgrade moves the batch to its next device; a
        // device the module does not know ends its step with its own kind.
        if ((kind == kBatchUpgradeKind || kind == kUnknownDeviceUpgradeKind) && (state == 0 || state == 1))
            NotifyReceiver(AppReceiverKind::Configure, msg);
        break;
    }
    case REQ_DEVICE_LOG:
        // One device-log record; c = records in its page.
        RaiseHubEvent(m_parts.hub, PELK_EVENT_DEVICE_LOG_RECORD, device, 0, msg.GetInt(DeviceLogSlot::Count),
                      msg.AreaAddress(DeviceLogSlot::Record), 0, 0);
        break;
    case NOTE_DEVICE_LOG_PAGE:
        // b: an earlier page exists; c: a further page exists (paging back and forth).
        RaiseHubEvent(m_parts.hub, PELK_EVENT_DEVICE_LOG_PAGE, device, msg.GetInt(DeviceLogSlot::HasPrevious),
                      msg.GetInt(DeviceLogSlot::HasNext), msg.AreaAddress(DeviceLogSlot::Record), 0, 0);
        break;
    case REQ_RECORD_SEARCH:
        // Record search: a found record, or the end of the search with the first value of the
        // answer (where the playback module puts it) and a negative result.
        if (msg.result >= 0)
            RaiseHubEvent(m_parts.hub, PELK_EVENT_RECORD_FOUND, device, 0, 0, msg.AreaAddress(RecordSearchSlot::Record),
                          0, 0);
        else
            RaiseHubEvent(m_parts.hub, PELK_EVENT_RECORD_FOUND, device, msg.GetInt(RecordSearchSlot::FirstValue),
                          msg.result, 0, 0, 0);
        break;
    default:
        break;
    }
}
