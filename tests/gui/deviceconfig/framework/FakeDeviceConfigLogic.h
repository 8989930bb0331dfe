// A device-config slice that keeps what the window asks of it and answers with the records and
// results a test sets: the Device Config window runs on it without reaching a device. Answers
// are emitted by the test through the slice's signals, as the library's would arrive.
#pragma once

#include "ground/CLogicSignals.h"
#include "ground/IDeviceConfigLogic.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <vector>

class FakeDeviceConfigLogic : public CLogicSignals, public IDeviceConfigLogic
{
public:
    struct Read {
        int device;
        int channel;
        int id;
        char* buffer;
        int size;
        int extra;
    };
    struct Write {
        int device;
        int channel;
        int id;
        QByteArray block;
    };

    CLogicSignals* notifier() override { return this; }
    int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) override
    {
        const auto it = devices.constFind(deviceId);
        if (it == devices.constEnd())
            return 0;
        *out = *it;
        return 1;
    }
    int getDeviceConfig(int device, int channel, int configId, void* buffer, int size, int extra) override
    {
        reads.push_back({device, channel, configId, static_cast<char*>(buffer), size, extra});
        return result;
    }
    int setDeviceConfig(int device, int channel, int configId, void* buffer, int size) override
    {
        writes.push_back({device, channel, configId, QByteArray(static_cast<const char*>(buffer), size)});
        return result;
    }
    int getDeviceEncodeConfigBitRateValue(int, int, char*, int, int, int*) override { return result; }
    int getDeviceEncodeConfigBitRateValueByFrameChanged(int, int, char*, int, char*, int) override { return result; }
    int searchWifiDevices(int, int) override { return result; }
    int clearPmsCounter(int, int) override { return result; }
    int rebootDevice(int device) override
    {
        rebooted.push_back(device);
        return 1;
    }
    int rebootDeviceAfter(int device, const QString&) override { return rebootDevice(device); }
    int captureByChannel(int, int, int) override { return result; }
    int startDeviceUpgrade(int, const QString&, int, int) override { return result; }
    int storeDevicePassword(int, const QString&) override { return result; }

    // The device records getDeviceInfo finds, by id.
    QMap<int, Pelk_DeviceInfo> devices;
    // What every request returns at once.
    int result = 1;
    std::vector<Read> reads;
    std::vector<Write> writes;
    std::vector<int> rebooted;
};
