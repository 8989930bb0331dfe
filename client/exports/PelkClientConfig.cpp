// Exports: device configuration, LAN search and address change, device control, device logs
// and firmware upgrade. Almost all of them hand their arguments to a request handle and
// return at once; the outcome arrives as events.

#include "exports/ClientLifecycle.h"
#include "handles/CClientContext.h"
#include "handles/CConfigureHandle.h"
#include "handles/CDevCtrlHandle.h"
#include "api/PelkClient.h"
#include "devices/ISocketInterFace.h"

#include <cstddef>
#include <vector>

namespace {

// Runs `call`(connection, login handle) for the device at `deviceIndex` of the id-ordered
// list, or returns the export's refusal: -1 bad buffer or size, -2 no such device, 0 no
// connection for its vendor, -3 not logged in.
template <typename Call>
int WithDirectConnection(int deviceIndex, const void* buffer, int size, Call call)
{
    // The refusals come in a fixed order, and the first that applies wins. A null buffer with a
    // bad index gives PELK_ERR_INVALID_PARAM, and the device list is not even fetched.
    if (!buffer || size <= 0)
        return PELK_ERR_INVALID_PARAM;
    // The list is taken once, so the checks and the call below work on one snapshot. The index is
    // a position in it, not a device ID: with three devices 0 to 2 are accepted and 3 gives
    // PELK_ERR_NO_SUCH_ENTRY.
    const std::vector<Pelk_DeviceInfo> devices = ClientContext()->GetDevices();
    if (deviceIndex < 0 || static_cast<std::size_t>(deviceIndex) >= devices.size())
        return PELK_ERR_NO_SUCH_ENTRY;
    const Pelk_DeviceInfo& device = devices[static_cast<std::size_t>(deviceIndex)];
    // The connection is chosen by vendor before the login is looked at, so a device of a vendor
    // without one gives PELK_NO_STATUS even while it is logged out.
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(2, device.Vendor);
    if (!connection)
        return PELK_NO_STATUS;
    // Zero and negative handles both count as logged out, so `call` is given a positive handle. It
    // is the one the snapshot holds.
    if (device.loginHandle <= 0)
        return PELK_ERR_DEVICE_OFFLINE;
    // The connection's own result goes back unchanged, so a caller sees it in the same range as
    // the refusals above.
    return call(*connection, device.loginHandle);
}

} // namespace

// The return value is 0 in every case and says nothing of the search; the findings travel through
// `out` and `count`. Only the low byte of `includeAdded` is looked at: 1 and 257 read as true, 256
// as false.
PELK_API int Pelk_Client_SearchDevice(Pelk_LanDeviceInfo* out, int* count, int includeAdded, int waitMs, int mode)
{
    // The search runs on the caller's thread and needs no start of the library: before the
    // start the context is made here, as by every export that uses it.
    ConfigureHandle()->SearchDevice(*ClientContext(), out, count, (includeAdded & 0xff) != 0, true, waitMs, mode);
    return 0;
}

PELK_API int Pelk_Client_ModifyIPWithoutLogin(const char* key, const char* ip, int port, const char* mask,
                                              const char* gateway, const char* user, const char* password)
{
    return ConfigureHandle()->ChangeAddress(*ClientContext(), key, ip, port, mask, gateway, user, password);
}

PELK_API int Pelk_Client_SearchWifiDevices(int device, int channel, void* buffer)
{
    return ConfigureHandle()->SearchWifiDevices(device, channel, buffer);
}

PELK_API int Pelk_Client_GetDeviceConfig(int device, int channel, int configId, void* buffer, int size, int extra)
{
    return ConfigureHandle()->GetDeviceConfig(device, channel, configId, buffer, size, extra);
}

PELK_API int Pelk_Client_SetDeviceConfig(int device, int channel, int configId, void* buffer, int size)
{
    return ConfigureHandle()->SetDeviceConfig(device, channel, configId, buffer, size);
}

PELK_API int Pelk_Client_GetChannelName(int device, void* buffer)
{
    return ConfigureHandle()->GetChannelName(device, buffer);
}

// The second argument is not passed on, so the handle is asked by device and `configId` alone,
// while the V2 setter does pass its channel.
PELK_API int Pelk_Client_GetDeviceConfig_V2(int device, int, int configId, void* info)
{
    return ConfigureHandle()->GetDigitalChannelConfig(device, configId, info);
}

PELK_API int Pelk_Client_SetDeviceConfig_V2(int device, int channel, int configId, void* info, int)
{
    return ConfigureHandle()->SetDigitalChannelConfig(device, channel, configId, info);
}

PELK_API int Pelk_Client_GetDeviceEncodeConfigBitRateValue(int device, int, void* encodeConfig, int channel, int stream,
                                                           void* format)
{
    return ConfigureHandle()->GetEncodeBitRate(device, encodeConfig, channel, stream, format);
}

// Mind the argument order: `format` stands before `stream` here and after it in
// Pelk_Client_GetDeviceEncodeConfigBitRateValue. The second argument is dropped in both.
PELK_API int Pelk_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(int device, int, void* encodeConfig,
                                                                         int channel, void* format, int stream)
{
    return ConfigureHandle()->GetEncodeBitRateByFrameChanged(device, encodeConfig, channel, format, stream);
}

PELK_API int Pelk_Client_QueryDeviceLogInfo(QString deviceName, int ignored, int logType, unsigned begin, unsigned end,
                                            int mode)
{
    // The log request goes by device ID, so the name is resolved first. An unknown name sends no
    // request, and the export still returns 0.
    Pelk_DeviceInfo device;
    if (ClientContext()->GetDeviceByName(deviceName.toUtf8().constData(), device))
        ConfigureHandle()->QueryDeviceLog(device.ID, ignored, logType, begin, end, mode);
    return 0;
}

PELK_API int Pelk_Client_StartDeviceUpgrade(int device, const char* path, int value, int kind)
{
    return ConfigureHandle()->StartDeviceUpgrade(device, path, value, kind);
}

PELK_API int Pelk_Client_StartDeviceBatchUpgrade(const char* path, int pathLength, int* ids, int count)
{
    return ConfigureHandle()->StartBatchUpgrade(path, pathLength, ids, count);
}

PELK_API int Pelk_Client_StartTalk(int device)
{
    return DevCtrlHandle()->StartTalk(device);
}

PELK_API int Pelk_Client_StopTalk(int device)
{
    return DevCtrlHandle()->StopTalk(device);
}

PELK_API int Pelk_Client_RebootDevice(int device)
{
    return DevCtrlHandle()->RebootDevice(device);
}

PELK_API int Pelk_Client_SycDeviceTime(int device)
{
    return DevCtrlHandle()->SyncDeviceTime(device);
}

PELK_API int Pelk_Client_GetAlarmArmConfig(int, int, int, Pelk_AlarmArmConfig*)
{
    return 0;
}

PELK_API int Pelk_Client_SetAlarmArmConfig(int, int, int, Pelk_AlarmArmConfig*)
{
    return 0;
}

PELK_API int Pelk_Client_DevGetConfig(int deviceIndex, int command, void* buffer, int size)
{
    // The lambda may hold its arguments by reference because WithDirectConnection runs it before
    // it returns. The call is made on the caller's thread, and its result is the export's result.
    return WithDirectConnection(deviceIndex, buffer, size, [&](ISocketInterFace& connection, int loginHandle) {
        int returned = 0;
        return connection.GetDevConfig(loginHandle, 0, command, 0, buffer, size, &returned, false);
    });
}

PELK_API int Pelk_Client_DevSetConfig(int deviceIndex, int command, void* buffer, int size)
{
    // Takes the same checks as the read, so a write also needs a non-null buffer, a positive size
    // and a logged-in device.
    return WithDirectConnection(deviceIndex, buffer, size, [&](ISocketInterFace& connection, int loginHandle) {
        return connection.SetDevConfig(loginHandle, 0, command, 0, buffer, size, false);
    });
}
