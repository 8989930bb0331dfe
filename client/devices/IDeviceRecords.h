#pragma once
// The device records and their run-time state as the device and media modules use them: the
// stored record of a device (copies made under the store's lock) and the tables the modules
// share while the library runs (login states, open channels, configuration blocks, what a LAN
// search saw). The client context implements it; the lifecycle hands its source to each
// module's constructor (CPartSource), so the modules never name the context. Null while the
// library's state does not exist.

#include "api/PelkClient.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class IDeviceRecords
{
public:
    virtual ~IDeviceRecords() = default;

    // ---- stored records
    virtual bool GetDeviceInfo(int id, Pelk_DeviceInfo& out) const = 0;
    virtual std::vector<Pelk_DeviceInfo> GetDevices() const = 0;
    // Changes the held record's run-time fields in place (login handle and the like).
    virtual bool ModifyDevice(int id, const std::function<void(Pelk_DeviceInfo&)>& change) = 0;
    // Writes the device's current record back to its row (after a login learned its channels).
    virtual void SaveDevice(int id) = 0;
    virtual void RemoveDeviceNow(int id) = 0;
    // The logout a removal asked for has ended with `result`.
    virtual void ReportRemoveResult(int deviceId, int result) = 0;

    // ---- run-time tables
    virtual int GetDeviceLoginState(int id) const = 0;
    virtual void SetDeviceLoginState(int id, int state) = 0;
    virtual void RemoveDeviceLoginState(int id) = 0;
    // What the device's last lost connection lost (a Pelk_RecordStop: the device offline, or
    // only its stream); a device never lost reads as offline.
    virtual int GetDeviceLossCause(int id) const = 0;
    virtual void SetDeviceLossCause(int id, int why) = 0;
    // Channels are keyed "device:channel".
    virtual void SetChannelOpenState(const QString& key, int open, int stream) = 0;
    virtual void SetDeviceChannelsOpenState(int id, int open, int stream) = 0;
    virtual void SetChannelRecording(const QString& key, bool recording) = 0;
    virtual void SetDeviceConfigBlock(int id, const std::vector<uint8_t>& block) = 0;
    // Remembers what a LAN search saw of a device under `key` (serial number, '_', MAC); a
    // stored device with that key follows the record's address.
    virtual void SetLanSearchResult(const QString& key, const Pelk_LanDeviceInfo& record) = 0;
    // The same under the key the record itself gives.
    virtual void RememberLanSearchRecord(const Pelk_LanDeviceInfo& record) = 0;
    virtual bool GetLanSearchResult(const QString& key, Pelk_LanDeviceInfo& out) const = 0;
    // How many remembered records carry this IPv4 address text (more than one: an address clash).
    virtual int CountLanResultsByAddress(const QString& ipv4) const = 0;
};
