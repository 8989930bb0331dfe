// What the Device Config window and its pages ask of the client library: a device's record,
// reading and writing its configuration blocks, the few orders beside them (the access-point
// search, the PMS counter clear, the bit-rate questions of the encode page, a reboot, a
// snapshot, a firmware upgrade) and the stored login password of a device. Answers come as the
// signals of `notifier()`. The facade implements it; tests give a fake.
#pragma once

#include "ground/IDeviceRecords.h"

#include "PelkClient.h"

#include <QString>

class CLogicSignals;

// A device's record (getDeviceInfo) is the shared IDeviceRecords, which the window hands on to
// its panel; virtual, as the facade is one as well.
class IDeviceConfigLogic : public virtual IDeviceRecords
{
public:
    virtual ~IDeviceConfigLogic() = default;

    // Bytes of the access-point list that answers searchWifiDevices.
    static constexpr int kWifiListSize = 4484;

    // The object whose device-config signals answer the calls below; it also keeps the
    // buffers of requests still out when a window goes.
    virtual CLogicSignals* notifier() = 0;

    // The block is written (read) later, on the library's thread: it lives until the answer.
    virtual int getDeviceConfig(int device, int channel, int configId, void* buffer, int size, int extra) = 0;
    virtual int setDeviceConfig(int device, int channel, int configId, void* buffer, int size) = 0;
    virtual int getDeviceEncodeConfigBitRateValue(int device, int channel, char* block, int recordChannel, int stream,
                                                  int* format) = 0;
    virtual int getDeviceEncodeConfigBitRateValueByFrameChanged(int device, int channel, char* block, int recordChannel,
                                                                char* format, int stream) = 0;
    virtual int searchWifiDevices(int device, int channel) = 0;
    virtual int clearPmsCounter(int device, int channel) = 0;
    virtual int rebootDevice(int device) = 0;
    // Reboots the device to finish what `done` tells the operator: the reboot's own result
    // follows it in one notice, rather than replacing it before it can be read.
    virtual int rebootDeviceAfter(int device, const QString& done) = 0;
    virtual int captureByChannel(int device, int channel, int value) = 0;
    virtual int startDeviceUpgrade(int device, const QString& path, int value, int kind) = 0;
    virtual int storeDevicePassword(int device, const QString& password) = 0;
};
