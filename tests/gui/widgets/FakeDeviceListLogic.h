// The device-list slice as the facade answers it, without the library: the device records a
// test adds, and the signals the shared models follow, which the test emits as the library's
// would arrive.
#pragma once

#include "ground/CLogicSignals.h"
#include "ground/FieldText.h"
#include "ground/IDeviceListLogic.h"

#include <QByteArray>

#include <map>
#include <memory>

class FakeDeviceListLogic : public IDeviceListLogic
{
public:
    FakeDeviceListLogic() : m_signals(std::make_unique<CLogicSignals>()) {}

    CLogicSignals* notifier() override { return m_signals.get(); }
    int getVendorCap() override { return 1; }
    int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) override
    {
        const auto found = m_devices.find(deviceId);
        if (found == m_devices.end())
            return 0;
        *out = found->second;
        return 1;
    }
    int getGroupInfo(int, Pelk_DeviceGroupInfo*) override { return 0; }

    // The facade's record of a device added at that address, as its deviceAdded carries it: a
    // camera, or a recorder (a DVR) with that many analog channels.
    Pelk_DeviceInfo add(int id, const char* name, const char* address, int port, int analogChannels = 0)
    {
        Pelk_DeviceInfo device;
        device.ID = id;
        device.Port = port;
        if (analogChannels > 0) {
            device.DeviceType = 0;
            device.AnalogChan = analogChannels;
        }
        FieldText::copy(QByteArray(name), device.Name);
        FieldText::copy(QByteArray(address), device.Address);
        m_devices[id] = device;
        return device;
    }
    // The library stops: its signals go.
    void stop() { m_signals.reset(); }

private:
    std::unique_ptr<CLogicSignals> m_signals;
    std::map<int, Pelk_DeviceInfo> m_devices;
};
