#include "base/core/CLogicMdl.h"

#include "base/core/CComponentRegistry.h"
#include "base/core/ILoginControl.h"
#include "base/core/IRecordingQuery.h"
#include "api/PelkClient.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRouter, "pelk.router", QtInfoMsg)

namespace {

// Steps of the shut-down are traced as "<time stamp> <step>" debug lines.
void TraceStep(const char* step)
{
    qCDebug(lcRouter).noquote() << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz "))
            + QLatin1String(step);
}

// The shut-down trace names each module as its member; the texts are kept exactly as
// support tools match them (including their irregular blanks and parentheses).
struct ModuleTrace {
    const char* stop;
    const char* remove;
};

ModuleTrace TraceOf(int32_t id)
{
    switch (id) {
    case MODULE_MONITOR:
        return {"m_monitorMdl->StopThread() before", "SAFE_DELETE(m_monitorMdl) before"};
    case MODULE_LOGIN:
        return {" m_logDevMdl->StopThread before", "SAFE_DELETE(m_logDevMdl) before"};
    case MODULE_CONFIGURE:
        return {"m_cfgMdl->StopThread() before", "SAFE_DELETE(m_cfgMdl) before"};
    case MODULE_DEVCTRL:
        return {"m_devCtrlMdl->StopThread() before", "SAFE_DELETE(m_devCtrlMdl) before"};
    case MODULE_PLAYBACK:
        return {"  m_playbackMdl->StopThread() before", "SAFE_DELETE(m_playbackMdl) before"};
    default:
        return {"module->StopThread() before", "SAFE_DELETE(module) before"};
    }
}

// The destinations that are module threads.
bool IsModuleDestination(int32_t destination)
{
    switch (destination) {
    case MODULE_MONITOR:
    case MODULE_DEVCTRL:
    case MODULE_PLAYBACK:
    case MODULE_CONFIGURE:
    case MODULE_LOGIN:
        return true;
    default:
        return false;
    }
}

} // namespace

CLogicMdl::CLogicMdl() : CProcessBase(nullptr, true)
{
    for (int32_t id : CComponentRegistry::ModuleOrder()) {
        if (auto factory = CComponentRegistry::GetModuleFactory(id))
            m_modules[static_cast<std::size_t>(id)] = factory(this);
    }
}

CLogicMdl::~CLogicMdl()
{
    TraceStep("StopThread() before");
    if (!StopThread(-1))
        WaitUntilEnded();
    TraceStep("StopAllThread() before");
    StopAllThread();
    for (int32_t id : CComponentRegistry::ModuleOrder()) {
        auto& module = m_modules[static_cast<std::size_t>(id)];
        if (!module)
            continue;
        TraceStep(TraceOf(id).remove);
        module.reset();
    }
}

void CLogicMdl::StartAll()
{
    for (int32_t id : CComponentRegistry::ModuleOrder()) {
        if (auto& module = m_modules[static_cast<std::size_t>(id)])
            module->Start(QThread::InheritPriority);
    }
    Start(QThread::InheritPriority);
}

void CLogicMdl::StopAllThread()
{
    // Each module gets its bound; one that is still inside a handler (a device call that
    // hangs) is waited for before anything is deleted, so no running thread is destroyed.
    for (int32_t id : CComponentRegistry::ModuleOrder()) {
        auto& module = m_modules[static_cast<std::size_t>(id)];
        if (!module)
            continue;
        TraceStep(TraceOf(id).stop);
        if (!module->StopThread(-1))
            module->WaitUntilEnded();
    }
    TraceStep("  m_playbackMdl->StopThread() after");
}

CProcessBase* CLogicMdl::GetModule(int32_t moduleId) const
{
    if (moduleId < 0 || moduleId >= static_cast<int32_t>(m_modules.size()))
        return nullptr;
    return m_modules[static_cast<std::size_t>(moduleId)].get();
}

ILoginControl* CLogicMdl::LoginControl() const
{
    return dynamic_cast<ILoginControl*>(GetModule(MODULE_LOGIN));
}

void CLogicMdl::QueueLogin(int deviceId)
{
    if (ILoginControl* login = LoginControl())
        login->QueueLogin(deviceId);
}

void CLogicMdl::QueueRelogin(int deviceId)
{
    if (ILoginControl* login = LoginControl())
        login->QueueRelogin(deviceId);
}

void CLogicMdl::ReloginDevice(int deviceId)
{
    if (ILoginControl* login = LoginControl())
        login->ReloginDevice(deviceId);
}

void CLogicMdl::StartDeviceLinkCheck()
{
    if (ILoginControl* login = LoginControl())
        login->StartDeviceLinkCheck();
}

void CLogicMdl::SetAutoModifyIP(bool enable)
{
    if (ILoginControl* login = LoginControl())
        login->SetAutoModifyIP(enable);
}

bool CLogicMdl::IsRecording(int deviceId, int channel)
{
    auto* monitor = dynamic_cast<IRecordingQuery*>(GetModule(MODULE_MONITOR));
    return monitor && monitor->IsRecording(deviceId, channel) == 1;
}

bool CLogicMdl::IsPlanRecording(int deviceId, int channel)
{
    auto* monitor = dynamic_cast<IRecordingQuery*>(GetModule(MODULE_MONITOR));
    return monitor && monitor->IsPlanRecording(deviceId, channel) == 1;
}

void CLogicMdl::PostAppMessage(const ModuleMessage& msg)
{
    ModuleMessage routed;
    routed.Clear();
    routed.CopyBodyFrom(msg);
    routed.source = MODULE_APP;
    routed.destination = ModuleForCode(msg.code);
    EnqueueMessage(routed);
}

void CLogicMdl::SetAppCallback(AppCallback fn, void* user)
{
    QMutexLocker lock(&m_callbackMutex);
    m_appCallback = fn;
    m_appUser = user;
}

void CLogicMdl::DeliverToApp(const ModuleMessage& msg)
{
    QMutexLocker lock(&m_callbackMutex);
    if (m_appCallback)
        m_appCallback(msg, m_appUser);
}

void CLogicMdl::ReplyNotSupported(const ModuleMessage& request)
{
    ModuleMessage reply;
    MakeReply(request, reply, PELK_ERR_NOT_SUPPORTED);
    // The reply's destination is the asker, which exists (the application or a module).
    RouteMessage(reply);
}

int CLogicMdl::RouteMessage(const ModuleMessage& msg)
{
    if (IsModuleDestination(msg.destination)) {
        if (CProcessBase* module = GetModule(msg.destination)) {
            module->EnqueueMessage(msg);
        } else if (msg.direction == MSG_REQUEST && msg.source != msg.destination) {
            // This library build has no such module: the asker learns it at once
            // instead of waiting for an answer that never comes.
            ReplyNotSupported(msg);
        }
        return 0;
    }
    if (msg.destination == MODULE_APP) {
        DeliverToApp(msg);
        return 0;
    }

    // 0, 5 and any other value: the router itself (it has no owner, so a request gets no
    // automatic reply).
    DispatchByDirection(msg);
    return 0;
}

int CLogicMdl::HandleNotification(const ModuleMessage& msg)
{
    switch (msg.code) {
    case NOTE_DEVICE_CLOSED: {
        // A device was closed: its live sessions and its talk end.
        const int32_t deviceId = msg.GetInt(Slot::Device);
        for (const auto& [code, destination] : {std::pair<int32_t, int32_t>{NOTE_CLOSE_DEVICE_SESSIONS, MODULE_MONITOR},
                                                std::pair<int32_t, int32_t>{NOTE_STOP_TALK, MODULE_DEVCTRL}}) {
            ModuleMessage note;
            note.Clear();
            note.code = code;
            note.direction = MSG_NOTIFY;
            note.SetInt(Slot::Device, deviceId);
            note.source = MODULE_ROUTER;
            note.destination = destination;
            if (CProcessBase* module = GetModule(destination))
                module->EnqueueMessage(note);
        }
        break;
    }
    case NOTE_CONNECTION_LOST: {
        // A login handle lost its connection: the login module's disconnect handling.
        if (CProcessBase* login = GetModule(MODULE_LOGIN)) {
            ModuleMessage note = msg;
            note.source = MODULE_ROUTER;
            note.destination = MODULE_LOGIN;
            login->EnqueueMessage(note);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}
