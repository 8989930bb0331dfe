// What the shared models of the device trees and lists ask of the client library: the vendors
// it offers, device and group records. Changes of the devices and groups, the LAN search's
// finds, views and alarms come as the signals of `notifier()`, which also takes the models'
// channel-name requests (`onGetChannelName`). The facade implements it; a test may put a fake
// in place before the models are made.
#pragma once

#include "PelkClient.h"

class CLogicSignals;

class IDeviceListLogic
{
public:
    virtual ~IDeviceListLogic() = default;

    // The object whose signals the models follow.
    virtual CLogicSignals* notifier() = 0;

    virtual int getVendorCap() = 0;
    virtual int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) = 0;
    virtual int getGroupInfo(int groupId, Pelk_DeviceGroupInfo* out) = 0;

    // The slice the models are made over: the one set, else the facade (made, and the library
    // started, on first use); null once the facade is gone.
    static IDeviceListLogic* current();
    // Replaces the slice for models made afterwards (not owned); null returns to the facade.
    static void setCurrent(IDeviceListLogic* logic);
};
