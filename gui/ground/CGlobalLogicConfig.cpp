// The facade's device configuration: configuration blocks read and written, the requests whose
// buffers the facade owns, record plans and settings, local folders, upgrades and the device log.
#include "ground/CGlobalLogic.h"

#include "ground/FacadeSupport.h"
#include "ground/FieldText.h"

#include <memory>
#include <vector>

using FacadeSupport::toTime32;
using FacadeSupport::utf8;

// Reading asks for no user right, and the library's result goes back unchanged. The caller owns
// buffer and states its length in size.
int CGlobalLogic::getDeviceConfig(int device, int channel, int configId, void* buffer, int size, int extra)
{
    return Pelk_Client_GetDeviceConfig(device, channel, configId, buffer, size, extra);
}
int CGlobalLogic::setDeviceConfig(int device, int channel, int configId, void* buffer, int size)
{
    // A nonzero answer from refuseWithout is the refusal itself and is returned as it is, so the
    // library is never called. Zero lets the call go on. The other guarded methods here follow the
    // same pattern, each naming the right it needs.
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    return Pelk_Client_SetDeviceConfig(device, channel, configId, buffer, size);
}
// Handles configuration 61 alone; another id, a null block or a block below
// kDigitalChannelBlockSize gives -1 before the library is called. The library call takes no size,
// so this check is the only place where the caller's size counts. The last parameter is ignored.
int CGlobalLogic::getDeviceConfig_V2(int device, int channel, int configId, void* block, int size, int)
{
    // The library moves the whole configuration whatever size the caller has.
    if (configId != 61 || !block || size < kDigitalChannelBlockSize)
        return -1;
    return Pelk_Client_GetDeviceConfig_V2(device, channel, configId, block);
}
int CGlobalLogic::setDeviceConfig_V2(int device, int channel, int configId, void* block, int size)
{
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    // The same limits as in getDeviceConfig_V2, tested after the right, so a user without it gets
    // the refusal and not -1. A larger block passes, and its full size is handed on.
    if (configId != 61 || !block || size < kDigitalChannelBlockSize)
        return -1;
    return Pelk_Client_SetDeviceConfig_V2(device, channel, configId, block, size);
}
int CGlobalLogic::setAlarmSettings(int wnd, Pelk_AlarmSettings* settings)
{
    if (const int refused = refuseWithout(AppRights::AlarmConfig))
        return refused;
    return Pelk_Client_SetAlarmSettings(wnd, settings);
}
int CGlobalLogic::getAlarmSettings(int wnd, Pelk_AlarmSettings* out)
{
    return Pelk_Client_GetAlarmSettings(wnd, out);
}
int CGlobalLogic::getAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config)
{
    return Pelk_Client_GetAlarmArmConfig(device, channel, kind, config);
}

// Arming is guarded by the alarm right, not by DeviceConfig, although the call names a device and
// channel.
int CGlobalLogic::setAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config)
{
    if (const int refused = refuseWithout(AppRights::AlarmConfig))
        return refused;
    return Pelk_Client_SetAlarmArmConfig(device, channel, kind, config);
}
// Starts a request whose buffer must outlive this call. The buffer is stored in m_owned and stays
// there after a positive result until takeOwned removes it. No right is checked here, so a caller
// that writes must check first, as clearPmsCounter does.
int CGlobalLogic::startOwned(int device, int channel, int configId, int size, bool write)
{
    // The QByteArray sits on the heap behind a unique_ptr, so data stays valid when the pointer
    // moves into m_owned and when that container shifts its entries. The zero fill is also the
    // content sent when write is true.
    auto buffer = std::make_unique<QByteArray>(size, '\0');
    char* data = buffer->data();
    // Recorded before the request: its answer may come on the library's thread at once.
    {
        // The inner scope frees the mutex before the library is called. takeOwned locks the same
        // mutex, which is not recursive, so holding it across the call could deadlock if the
        // answer were handled on this thread.
        const std::lock_guard<std::mutex> lock(m_ownedMutex);
        m_owned.push_back({device, channel, configId, std::move(buffer)});
    }
    // The search call receives no configId; for a search that number serves only as part of the
    // key in m_owned.
    const int result = write ? Pelk_Client_SetDeviceConfig(device, channel, configId, data, size)
                             : Pelk_Client_SearchWifiDevices(device, channel, data);
    // Refused at once: this request's own buffer goes, never an older one still out.
    if (result <= 0)
        takeOwned(device, channel, configId, data);
    return result;
}

// Removes one entry and hands its buffer to the caller, who then owns it; dropping the result
// frees the memory. With a buffer pointer only that address decides. With null, the first entry
// with the same device, channel and configId is taken, which is the oldest. If two searches for
// device 5, channel 0 are out, takeOwned(5, 0, 20, nullptr) returns the first one's buffer, while
// passing the second's address returns the second. No match gives null.
std::unique_ptr<QByteArray> CGlobalLogic::takeOwned(int device, int channel, int configId, const void* buffer)
{
    const std::lock_guard<std::mutex> lock(m_ownedMutex);
    for (auto it = m_owned.begin(); it != m_owned.end(); ++it) {
        const bool match = buffer ? it->buffer->constData() == buffer
                                  : it->device == device && it->channel == channel && it->configId == configId;
        if (match) {
            // The buffer is moved out before erase, which destroys the entry and would free the
            // buffer with it. Erase also invalidates the iterator, so the loop must end here.
            std::unique_ptr<QByteArray> taken = std::move(it->buffer);
            m_owned.erase(it);
            return taken;
        }
    }
    return nullptr;
}

// The result only tells whether the search was started; the list is written to the owned buffer,
// kept under id 20.
int CGlobalLogic::searchWifiDevices(int device, int channel)
{
    return startOwned(device, channel, 20, kWifiListSize, false);
}

// Sends four zero bytes, which come from the zero fill in startOwned, and keeps them under id 23.
int CGlobalLogic::clearPmsCounter(int device, int channel)
{
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    // The order is one word, always 0.
    return startOwned(device, channel, 23, 4, true);
}
int CGlobalLogic::rebootDevice(int device)
{
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    return Pelk_Client_RebootDevice(device);
}
// The right is checked inside rebootDevice. The text is kept for the device only after a positive
// result, and a later call for the same device replaces it.
int CGlobalLogic::rebootDeviceAfter(int device, const QString& done)
{
    const int result = rebootDevice(device);
    if (result > 0)
        m_rebootsAfter[device] = done;
    return result;
}
int CGlobalLogic::sycDeviceTime(int device)
{
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    return Pelk_Client_SycDeviceTime(device);
}
int CGlobalLogic::getRecordSettings(Pelk_RecordSettings* out)
{
    return Pelk_Client_GetRecordSettings(out);
}
int CGlobalLogic::setRecordSettings(const Pelk_RecordSettings* settings)
{
    if (const int refused = refuseWithout(AppRights::Recording))
        return refused;
    return Pelk_Client_SetRecordSettings(settings);
}
int CGlobalLogic::getRecordPlan(int wnd, Pelk_RecordPlan* out)
{
    return Pelk_Client_GetRecordPlan(wnd, out);
}
int CGlobalLogic::setRecordPlan(const Pelk_RecordPlan* plan)
{
    if (const int refused = refuseWithout(AppRights::Recording))
        return refused;
    return Pelk_Client_SetRecordPlan(plan);
}
int CGlobalLogic::getDeviceEncodeConfigBitRateValue(int device, int channel, char* block, int recordChannel, int stream,
                                                    int* format)
{
    return Pelk_Client_GetDeviceEncodeConfigBitRateValue(device, channel, block, recordChannel, stream, format);
}
// Here format is a char pointer and comes before stream, the reverse of
// getDeviceEncodeConfigBitRateValue.
int CGlobalLogic::getDeviceEncodeConfigBitRateValueByFrameChanged(int device, int channel, char* block,
                                                                  int recordChannel, char* format, int stream)
{
    return Pelk_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(device, channel, block, recordChannel, format,
                                                                       stream);
}
int CGlobalLogic::startDeviceUpgrade(int device, const QString& path, int value, int kind)
{
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    // The converted path is a temporary that lives until this statement ends, so the pointer is
    // good only during the call.
    return Pelk_Client_StartDeviceUpgrade(device, utf8(path).constData(), value, kind);
}
int CGlobalLogic::startDeviceBatchUpgrade(const QString& path, const QList<int>& devices)
{
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    // Kept in a named variable because both its pointer and its length are needed below. The
    // length counts bytes, not the characters of path.
    const QByteArray file = utf8(path);
    std::vector<int> ids(devices.begin(), devices.end());
    // An empty device list is passed as a null pointer with count 0.
    return Pelk_Client_StartDeviceBatchUpgrade(file.constData(), static_cast<int>(file.size()),
                                               ids.empty() ? nullptr : ids.data(), static_cast<int>(ids.size()));
}
int CGlobalLogic::addRecordPlanDevice(Pelk_RecordPlanDevice device)
{
    if (const int refused = refuseWithout(AppRights::Recording))
        return refused;
    // The address is that of this method's own copy, so it is valid only during the call, and a
    // change made through it would not reach the caller.
    return Pelk_Client_AddRecordPlanDevice(&device);
}
int CGlobalLogic::getAllRecordPlanDevices(Pelk_RecordPlanDevice* out, int* count)
{
    return Pelk_Client_GetAllRecordPlanDevices(out, count);
}
int CGlobalLogic::addRecordPlanTime(const Pelk_RecordPlanTime* times)
{
    if (const int refused = refuseWithout(AppRights::Recording))
        return refused;
    return Pelk_Client_AddRecordPlanTime(times);
}
int CGlobalLogic::getRecordPlanTimeByIDandChannel(int device, int channel, Pelk_RecordPlanTime* out)
{
    return Pelk_Client_GetRecordPlanTimeByIDandChannel(device, channel, out);
}
int CGlobalLogic::saveCaptureInfo()
{
    return Pelk_Client_SaveCaptureInfo();
}
int CGlobalLogic::queryCaptureInfo()
{
    return Pelk_Client_QueryCaptureInfo();
}
int CGlobalLogic::devGetConfig(int deviceIndex, int command, void* buffer, int size)
{
    return Pelk_Client_DevGetConfig(deviceIndex, command, buffer, size);
}
// Needs the DeviceConfig right, while its counterpart devGetConfig does not.
int CGlobalLogic::devSetConfig(int deviceIndex, int command, void* buffer, int size)
{
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    return Pelk_Client_DevSetConfig(deviceIndex, command, buffer, size);
}

int CGlobalLogic::setCapturePath(const QString& path)
{
    if (const int refused = refuseWithout(AppRights::ClientConfig))
        return refused;
    return Pelk_Client_SetCapturePath(utf8(path).constData());
}
int CGlobalLogic::setDownloadPath(const QString& path)
{
    if (const int refused = refuseWithout(AppRights::ClientConfig))
        return refused;
    return Pelk_Client_SetDownloadPath(utf8(path).constData());
}

// Only a result of exactly 1 counts as success; any other value gives a null QString, so callers
// should test for an empty path.
QString CGlobalLogic::getCapturePath()
{
    char buffer[kPathBufferSize] = {};
    if (Pelk_Client_GetCapturePath(buffer, kPathBufferSize) != 1)
        return QString();
    return FieldText::read(buffer);
}

QString CGlobalLogic::getDownloadPath()
{
    char buffer[kPathBufferSize] = {};
    if (Pelk_Client_GetDownloadPath(buffer, kPathBufferSize) != 1)
        return QString();
    return FieldText::read(buffer);
}

// The period is passed as two unsigned values made by toTime32, while deviceKey goes on as a
// QString without conversion.
int CGlobalLogic::queryDeviceLogInfo(const QString& deviceKey, int value, int logType, const QDateTime& begin,
                                     const QDateTime& end, int mode)
{
    return Pelk_Client_QueryDeviceLogInfo(deviceKey, value, logType, static_cast<unsigned>(toTime32(begin)),
                                          static_cast<unsigned>(toTime32(end)), mode);
}
