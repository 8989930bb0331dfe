#include "devices/ISocketInterFace.h"

#include "devices/CDHConnect.h"
#include "devices/CHKConnect.h"
#include "devices/COnvifConnect.h"
#include "devices/CZeltConnect.h"

#include "devices/IDeviceRecords.h"
#include "base/core/CHandedPart.h"

#include <array>
#include <utility>

namespace {

// The factory is locked: modules on different threads may ask for a vendor's connection
// for the first time at once, and two constructions would initialise the SDK twice.
QMutex g_factoryMutex;
std::array<std::unique_ptr<ISocketInterFace>, 4> g_connections;

bool IsVendorSlot(int vendor)
{
    return vendor >= 0 && vendor < static_cast<int>(g_connections.size());
}

} // namespace

ISocketInterFace* ISocketInterFace::GetSocketInterFace(int /*deviceType*/, int vendor)
{
    if (!IsVendorSlot(vendor))
        return nullptr;
    QMutexLocker lock(&g_factoryMutex);
    auto& slot = g_connections[static_cast<std::size_t>(vendor)];
    if (!slot) {
        switch (vendor) {
        case 0:
            slot = std::make_unique<CZeltConnect>();
            break;
        case 1:
            slot = std::make_unique<COnvifConnect>();
            break;
        case 2:
            slot = std::make_unique<CHKConnect>();
            break;
        case 3:
            slot = std::make_unique<CDHConnect>();
            break;
        default:
            break;
        }
    }
    return slot.get();
}

ISocketInterFace* ISocketInterFace::ExistingSocketInterFace(int vendor)
{
    if (!IsVendorSlot(vendor))
        return nullptr;
    QMutexLocker lock(&g_factoryMutex);
    return g_connections[static_cast<std::size_t>(vendor)].get();
}

void ISocketInterFace::ReleaseSocketInterFace(int /*deviceType*/, int vendor)
{
    if (vendor != 0 && vendor != 1 && vendor != 3)
        return;
    std::unique_ptr<ISocketInterFace> gone;
    {
        QMutexLocker lock(&g_factoryMutex);
        gone = std::move(g_connections[static_cast<std::size_t>(vendor)]);
    }
    // Deleted outside the lock: the destructor joins SDK threads that may ask the factory.
}

void ISocketInterFace::InstallSocketInterFace(int vendor, std::unique_ptr<ISocketInterFace> connection)
{
    if (!IsVendorSlot(vendor))
        return;
    std::unique_ptr<ISocketInterFace> gone;
    {
        QMutexLocker lock(&g_factoryMutex);
        gone = std::exchange(g_connections[static_cast<std::size_t>(vendor)], std::move(connection));
    }
}

ISocketInterFace::~ISocketInterFace() = default;

bool ISocketInterFace::DeviceSupports(int deviceId, Feature feature)
{
    IDeviceRecords* context = CHandedPart<IDeviceRecords>::Get();
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(deviceId, device))
        return true;
    const ISocketInterFace* connection = GetSocketInterFace(device.DeviceType, device.Vendor);
    return !connection || connection->Supports(feature);
}

bool ISocketInterFace::Supports(Feature) const
{
    return true;
}

void ISocketInterFace::SetBasicAllowed(int, bool) {}

bool ISocketInterFace::StreamAudioPlayable(int) const
{
    return true;
}

int ISocketInterFace::SetHandleCallback(int handle, const StreamCallbackEntry& entry)
{
    QMutexLocker lock(&m_callbackMutex);
    m_callbacks[handle] = entry;
    return 0;
}

int ISocketInterFace::GetHandleCallback(int handle, StreamCallbackEntry& out) const
{
    QMutexLocker lock(&m_callbackMutex);
    const auto it = m_callbacks.find(handle);
    if (it == m_callbacks.end())
        return -1;
    out = it->second;
    return 0;
}

int ISocketInterFace::RemoveHandleCallback(int handle)
{
    QMutexLocker lock(&m_callbackMutex);
    return m_callbacks.erase(handle) > 0 ? 0 : -1;
}

void ISocketInterFace::ForwardStreamData(int handle, int dataType, const unsigned char* data, int length) const
{
    StreamCallbackEntry entry;
    if (GetHandleCallback(handle, entry) != 0 || !entry.callback || !entry.user)
        return;
    entry.callback(handle, dataType, data, length, entry.user);
}

// ---- what a connection without the feature answers

int ISocketInterFace::GetDevConfig(int, int, int, int, void*, int, int*, bool)
{
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::SetDevConfig(int, int, int, int, const void*, int, bool)
{
    return PELK_ERR_NOT_SUPPORTED;
}

bool ISocketInterFace::ReservedOperation()
{
    return false;
}

bool ISocketInterFace::PTZControl(int, int, int, const PtzParams&, const void*, int, bool)
{
    return false;
}

int ISocketInterFace::StartTalk(int, const void*, TalkAudioCallback, void*)
{
    return PELK_ERR_NOT_SUPPORTED;
}

bool ISocketInterFace::StopTalk(int, int)
{
    return false;
}

int ISocketInterFace::SendTalkData(int, const char*, int)
{
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::FindRecordFile(const RecordSearchRequest&, RecordSearchCallback, void*)
{
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::PlayBackByRecordFile(int, int, const RecordFileItem*, PositionCallback, StreamDataCallback,
                                           void*, void*)
{
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::DownLoadByTime(int, int, int, int, char*, int, const char*, PositionCallback, void*, void*)
{
    return -1;
}

int ISocketInterFace::DownLoadByRecordFile(int, int, const RecordFileItem*, const char*, PositionCallback, void*)
{
    return PELK_ERR_NOT_SUPPORTED;
}

int ISocketInterFace::PlayBackByTime(int, int, int, int, PositionCallback, StreamDataCallback, void*, int)
{
    return PELK_ERR_NOT_SUPPORTED;
}

bool ISocketInterFace::PausePlayBack(int, int, int, bool)
{
    return false;
}

bool ISocketInterFace::StopPlayBack(int, int, int)
{
    return false;
}

bool ISocketInterFace::StopDownLoad(int, int, int)
{
    return false;
}

bool ISocketInterFace::SeekPlayBack(int, int, int, int, int)
{
    return false;
}

bool ISocketInterFace::FastPlayBack(int, int, int)
{
    return false;
}

bool ISocketInterFace::SlowPlayBack(int, int, int)
{
    return false;
}

bool ISocketInterFace::SearchDevice(Pelk_LanDeviceInfo*, int, int*, int)
{
    return false;
}

bool ISocketInterFace::SearchDeviceAsync(Pelk_LanDeviceInfo*, int, int*, int, int)
{
    return false;
}

int ISocketInterFace::SyncDeviceTime(int)
{
    return 0;
}

int ISocketInterFace::ModifyDeviceIP(const LanIpChangeRequest&)
{
    return PELK_ERR_NOT_SUPPORTED;
}

bool ISocketInterFace::SetAlarmListen(int, bool)
{
    return false;
}

int ISocketInterFace::SendDevCommand(int, const void*, void*, int, int)
{
    return PELK_ERR_NOT_SUPPORTED;
}
