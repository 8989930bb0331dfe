/*
 * Posts device requests (talk, reboot, clock sync) to the application thread and reports their
 * later outcome to the user callback. A request's return value covers only the posting. The
 * outcome comes back through OnNotify.
 */
#include "api/CDevCtrlHandle.h"

#include "api/CAppThread.h"
#include "api/CLazyInstance.h"
#include "api/CMessageHub.h"

namespace {

CLazyInstance<CDevCtrlHandle> g_devCtrl;

constexpr int kTalkModeTwoWay = 2;

} // namespace

CDevCtrlHandle* CDevCtrlHandle::GetInstance()
{
    return g_devCtrl.Get([] { return new CDevCtrlHandle(); });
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
    msg.SetInt(48, deviceId);
    // With 0 the field at 16 stays as Clear left it, so only StartTalk sends a mode.
    if (talkMode != 0)
        msg.SetInt(16, talkMode);
    return CAppThread::PostRequest(msg);
}

int CDevCtrlHandle::StartTalk(int deviceId)
{
    return Post(352, deviceId, kTalkModeTwoWay);
}

int CDevCtrlHandle::StopTalk(int deviceId)
{
    return Post(353, deviceId, 0);
}

int CDevCtrlHandle::RebootDevice(int deviceId)
{
    return Post(355, deviceId, 0);
}

int CDevCtrlHandle::SyncDeviceTime(int deviceId)
{
    return Post(356, deviceId, 0);
}

int CDevCtrlHandle::OnNotify(const ModuleMessage& msg)
{
    int kind = 0;
    switch (msg.code) {
    case 22:
        kind = 7; // reboot finished
        break;
    case 23:
        kind = 9; // clock synchronised
        break;
    case 24:
        kind = 8;
        break;
    default:
        return 0;
    }
    // Without a hub the notification is dropped. Code 22 for device 5 with result 1 raises type 1,
    // kind 7, a 5, c 1.
    if (CMessageHub* hub = CMessageHub::Existing())
        hub->CallUserCallback(1, kind, msg.GetInt(48), 0, msg.result, 0, 0, 0);
    return 0;
}
