#pragma once
// Ties one device to the configuration library: registers the device id as the library's key
// with the two callbacks through which the library moves raw configuration data, and ends the
// registration when it is destroyed. The callbacks find the device again through the binding
// they are given as user value (its id and where its record is), never through a pointer to the
// adapter: the configure module keeps the binding as long as it runs, so a call still running on
// another thread can outlive the adapter safely.

#include "devices/CDeviceKeyRecord.h"
#include "devices/IDeviceRecords.h"
#include "base/core/CPartSource.h"

class CVarnelAdapter : public CDeviceKeyRecord
{
public:
    struct Binding {
        int32_t deviceId = 0;
        CPartSource<IDeviceRecords> records;
    };

    // `binding` outlives every call the configuration library makes with it.
    CVarnelAdapter(const QString& key, const Binding& binding);
    ~CVarnelAdapter() override;

    // The library's get callback: the device's configuration data of `command` on `channel`
    // through its connection, unmapped. 0 when the device is unknown, not logged in or has no
    // connection.
    static int VarnelGetConfigCallback(int command, int channel, void* buffer, int size, void* user, int* returned);
    // The library's set callback: -1 no user value, -2 unknown device, -3 not logged in, 0 no
    // connection; else the connection's unmapped result. Command 29 (restore defaults) may
    // keep the device busy for minutes and is only sent to the maker's devices; another
    // vendor's device answers "not supported".
    static int VarnelSetConfigCallback(int command, int channel, const void* buffer, int size, void* user);
};
