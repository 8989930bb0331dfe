// What the e-map window asks of the client library: the names of the devices its cameras stand
// for. Alarms and changes of the devices come as the signals of `notifier()`. The facade
// implements it; tests give a fake.
#pragma once

#include "PelkClient.h"

class CLogicSignals;

class IEmapLogic
{
public:
    virtual ~IEmapLogic() = default;

    // The object whose alarm and device signals the map follows.
    virtual CLogicSignals* notifier() = 0;

    virtual int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) = 0;
};
