#include "api/CAppThread.h"

#include "api/CAlarmHandle.h"
#include "api/CComponentRegistry.h"
#include "api/CDevCtrlHandle.h"
#include "api/CLogicMdl.h"
#include "api/CMessageHub.h"
#include "api/CWriteLogThread.h"
#include "api/PelkClient.h"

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

void RaiseEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    if (CMessageHub* hub = CMessageHub::Existing())
        hub->CallUserCallback(type, kind, a, b, c, p1, p2, d);
}

intptr_t AreaPointer(const ModuleMessage& msg, std::size_t at)
{
    return reinterpret_cast<intptr_t>(msg.Area(at));
}

} // namespace

CAppThread::CAppThread()
{
    CComponentRegistry::StartServices(CComponentRegistry::Stage::Backend);
    CLogicMdl* router = CMessageHub::GetInstance()->GetLogicMdl();
    router->SetAppCallback(&CAppThread::OnLogicMessage, this);
    CComponentRegistry::StartServices(CComponentRegistry::Stage::Handle);
    m_stop.store(false, std::memory_order_release);
    start(QThread::InheritPriority);
}

CAppThread::~CAppThread()
{
    Stop();
    CComponentRegistry::ReleaseServices(CComponentRegistry::Stage::Handle);
    CAlarmHandle::Release();
    if (CMessageHub* hub = CMessageHub::Existing()) {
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

bool CAppThread::CreateInstance()
{
    QWriteLocker lock(&g_appLock);
    if (g_appThread)
        return false;
    g_appThread = new CAppThread();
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
    thread->Stop();
    delete thread;
    return true;
}

int CAppThread::PostRequest(ModuleMessage& msg)
{
    QReadLocker lock(&g_appLock);
    if (!g_appThread)
        return PELK_ERR_INVALID_PARAM;
    CMessageHub* hub = CMessageHub::Existing();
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
    if (CMessageHub* hub = CMessageHub::Existing())
        hub->PushModuleMessage(msg);
    return 0;
}

void CAppThread::Stop()
{
    m_stop.store(true, std::memory_order_release);
    if (CMessageHub* hub = CMessageHub::Existing())
        hub->WakeWaiters();
    if (isRunning() && QThread::currentThread() != this)
        wait();
}

void CAppThread::run()
{
    while (!m_stop.load(std::memory_order_acquire)) {
        CMessageHub* hub = CMessageHub::Existing();
        if (!hub) {
            QThread::msleep(kIdleWaitMs);
            continue;
        }
        ModuleMessage msg;
        msg.Clear();
        if (hub->WaitModuleMessage(msg, kIdleWaitMs) == 0)
            DispatchMessage(msg);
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
    CMessageHub* hub = CMessageHub::Existing();
    ModuleMessage request;
    if (!hub || hub->TakePendingRequest(reply.sequence, request) != 0)
        return;

    switch (reply.code) {
    case 152:
    case 153:
    case 154:
    case 157:
    case 158:
    case 164:
    case 168:
    case 202:
    case 281:
    case 352:
    case 353:
        ReplyToReceiver(AppReceiverKind::Monitor, request, reply);
        break;
    case 274:
    case 275:
    case 276:
    case 277:
    case 278:
    case 279:
    case 280:
        ReplyToReceiver(AppReceiverKind::Configure, request, reply);
        break;
    case 402:
    case 403:
    case 404:
    case 406:
    case 407:
    case 415:
        ReplyToReceiver(AppReceiverKind::Playback, request, reply);
        break;
    default:
        // Nobody asked for this answer any more; its pending copy is gone already.
        break;
    }
}

void CAppThread::DispatchNotification(const ModuleMessage& msg)
{
    const int32_t device = msg.GetInt(48);
    switch (msg.code) {
    case 1:
    case 3:
    case 4:
    case 6:
    case 10:
    case 11:
    case 12:
        NotifyReceiver(AppReceiverKind::Monitor, msg);
        break;
    case 2:
        CAlarmHandle::GetInstance()->PushMessage(msg);
        break;
    case 5:
        // Alarm ready: (8, kind, device, channel, time, state).
        RaiseEvent(8, msg.GetInt(20), device, msg.GetInt(16), msg.GetInt(52), msg.GetInt(56), 0, 0);
        break;
    case 7:
        NotifyReceiver(AppReceiverKind::Playback, msg);
        break;
    case 8:
        NotifyReceiver(AppReceiverKind::Context, msg);
        break;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 30:
        NotifyReceiver(AppReceiverKind::Configure, msg);
        break;
    case 22:
    case 23:
    case 24:
        CDevCtrlHandle::GetInstance()->OnNotify(msg);
        break;
    case 25:
    case 26:
    case 27:
        // PTZ done, sound switched, colour applied: the modules put their result in
        // bytes 24-27, and the receiver reads it from p1.
        RaiseEvent(3, 18 + (msg.code - 25), device, msg.GetInt(16), msg.GetInt(20), msg.GetInt(24), 0, 0);
        break;
    case 28:
        // Upgrade progress: (4, 6, device, kind, percent, state, bytes or error, handle).
        if (device == -1)
            qCDebug(lcApp) << "upgrade progress notification for device id -1";
        RaiseEvent(4, 6, device, msg.GetInt(16), msg.GetInt(20), msg.GetInt(24), msg.GetInt(28), msg.GetInt(52));
        // A finished or failed step of a batch upgrade moves the batch to its next device.
        if (msg.GetInt(16) == 2 && (msg.GetInt(24) == 0 || msg.GetInt(24) == 1))
            NotifyReceiver(AppReceiverKind::Configure, msg);
        break;
    case 272:
        // One device-log record (a Pelk_LogInfo at byte 64); c = records in its page.
        RaiseEvent(1, 10, device, 0, msg.GetInt(16), AreaPointer(msg, 64), 0, 0);
        break;
    case 273:
        RaiseEvent(1, 11, device, 0, 1, AreaPointer(msg, 64), 0, 0);
        break;
    case 402:
        // Record search: a found record (a Pelk_RecordInfo at byte 64), or the end of the
        // search with the first value of the answer (byte 52, where the playback module puts
        // it) and a negative result.
        if (msg.result >= 0)
            RaiseEvent(1, 12, device, 0, 0, AreaPointer(msg, 64), 0, 0);
        else
            RaiseEvent(1, 12, device, msg.GetInt(52), msg.result, 0, 0, 0);
        break;
    default:
        break;
    }
}
