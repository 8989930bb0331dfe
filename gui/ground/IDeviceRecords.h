// The smallest slice of the facade: a device's stored record by its id. Shared widgets that
// name a device (the upgrade progress of a page) are handed it by their owner; the facade
// implements it, tests give a fake.
#pragma once

#include "PelkClient.h"

class IDeviceRecords
{
public:
    virtual ~IDeviceRecords() = default;

    // 1 when `out` was filled.
    virtual int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) = 0;
};
