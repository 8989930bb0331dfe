/*
 * Turns talk, reboot and clock requests into messages for the application thread, and the module's
 * notifications back into user events. The four operations share one posting helper and differ
 * only in request code and talk mode. Its return value goes straight to the caller, so success
 * means posted, not carried out. The outcome of a reboot or a clock synchronisation arrives later,
 * through OnNotify.
 */
#include "handles/CDevCtrlHandle.h"

#include "handles/CAppThread.h"
#include "base/core/CLazyInstance.h"

namespace {

CLazyInstance<CDevCtrlHandle> g_devCtrl;

constexpr int kTalkModeTwoWay = 2;

} // namespace

CDevCtrlHandle* CDevCtrlHandle::GetInstance(const Parts& parts)
{
    return g_devCtrl.Get([&parts] { return new CDevCtrlHandle(parts); });
}

void CDevCtrlHandle::Release()
{
    delete g_devCtrl.Take();
}

int CDevCtrlHandle::Post(int code, int deviceId, int talkMode)
{
    ModuleMessage msg;
    msg.Clear();
    msg.code = code;
    msg.direction = MSG_REQUEST;
    msg.SetInt(Slot::Device, deviceId);
    // Mode 0 means the request has no mode: the slot stays as Clear left it, and only a talk start
    // fills it.
    if (talkMode != 0)
        msg.SetInt(TalkSlot::Mode, talkMode);
    return CAppThread::PostRequest(msg);
}

int CDevCtrlHandle::StartTalk(int deviceId)
{
    return Post(REQ_START_TALK, deviceId, kTalkModeTwoWay);
}

int CDevCtrlHandle::StopTalk(int deviceId)
{
    return Post(REQ_STOP_TALK, deviceId, 0);
}

int CDevCtrlHandle::RebootDevice(int deviceId)
{
    return Post(REQ_REBOOT, deviceId, 0);
}

int CDevCtrlHandle::SyncDeviceTime(int deviceId)
{
    return Post(REQ_SYNC_TIME, deviceId, 0);
}

int CDevCtrlHandle::OnNotify(const ModuleMessage& msg)
{
    int event = 0;
    switch (msg.code) {
    case NOTE_REBOOT_DONE:
        event = PELK_EVENT_REBOOT_DONE;
        break;
    case NOTE_TIME_SYNC_DONE:
        event = PELK_EVENT_TIME_SYNC_DONE;
        break;
    case NOTE_DEVCTRL_SPARE:
        // No module sends it, so its event (1, 8) is never raised and has no public name.
        event = Pelk_EventCode(PELK_EVENT_TYPE_DEVICE, 8);
        break;
    default:
        return 0;
    }
    // Without a sink the notification is dropped.
    if (const IEventSink* events = m_parts.events.Get())
        events->CallUserCallback(Pelk_EventTypeOf(event), Pelk_EventKindOf(event), msg.GetInt(Slot::Device), 0,
                                 msg.result, 0, 0, 0);
    return 0;
}
