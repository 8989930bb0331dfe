#include "api/CDevCtrlHandle.h"

#include "api/CAppThread.h"
#include "api/CMessageHub.h"

#include <QMutex>

#include <atomic>

namespace {

QMutex g_devCtrlMutex;
std::atomic<CDevCtrlHandle*> g_devCtrl{nullptr};

constexpr int kTalkModeTwoWay = 2;

} // namespace

CDevCtrlHandle* CDevCtrlHandle::GetInstance()
{
    CDevCtrlHandle* handle = g_devCtrl.load(std::memory_order_acquire);
    if (handle)
        return handle;
    QMutexLocker lock(&g_devCtrlMutex);
    handle = g_devCtrl.load(std::memory_order_acquire);
    if (!handle) {
        handle = new CDevCtrlHandle();
        g_devCtrl.store(handle, std::memory_order_release);
    }
    return handle;
}

void CDevCtrlHandle::Release()
{
    QMutexLocker lock(&g_devCtrlMutex);
    delete g_devCtrl.exchange(nullptr, std::memory_order_acq_rel);
}

int CDevCtrlHandle::Post(int code, int deviceId, int talkMode)
{
    ModuleMessage msg;
    msg.Clear();
    msg.code = code;
    msg.direction = MSG_REQUEST;
    msg.SetInt(48, deviceId);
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
    if (CMessageHub* hub = CMessageHub::Existing())
        hub->CallUserCallback(1, kind, msg.GetInt(48), 0, msg.result, 0, 0, 0);
    return 0;
}
