/*
 * Bridges the Varnel configuration library to the connection of one device. The constructor
 * registers two static callbacks with the binding as user value; each callback looks the device
 * record up afresh, picks the connection by device type and vendor, and passes the request on with
 * raw results. The destructor ends the registration by device id.
 */
#include "devices/CVarnelAdapter.h"

#include "devices/IDeviceRecords.h"
#include "devices/ISocketInterFace.h"

#include "Quoril.h"
#include "Varnel.h"

#include <cstdint>

namespace {

void* UserValue(const CVarnelAdapter::Binding& binding)
{
    // The library takes a non-const user pointer; Lookup casts it back to const, so the binding is
    // not modified through it.
    return const_cast<CVarnelAdapter::Binding*>(&binding);
}

// The device record, when the device is known; its connection when it has one.
bool Lookup(void* user, Pelk_DeviceInfo& device)
{
    const auto* binding = static_cast<const CVarnelAdapter::Binding*>(user);
    IDeviceRecords* context = binding ? binding->records.Get() : nullptr;
    return context && context->GetDeviceInfo(binding->deviceId, device);
}

} // namespace

CVarnelAdapter::CVarnelAdapter(const QString& key, const Binding& binding) : CDeviceKeyRecord(key, binding.deviceId)
{
    // The address of the caller's binding is registered, not a copy, so a temporary must not be
    // passed here.
    Varnel_init(&CVarnelAdapter::VarnelGetConfigCallback, &CVarnelAdapter::VarnelSetConfigCallback, UserValue(binding),
                binding.deviceId);
}

CVarnelAdapter::~CVarnelAdapter()
{
    Varnel_UnInit(DeviceId());
}

int CVarnelAdapter::VarnelGetConfigCallback(int command, int channel, void* buffer, int size, void* user, int* returned)
{
    Pelk_DeviceInfo device;
    if (!Lookup(user, device) || device.loginHandle <= 0)
        return 0;
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
    if (!connection)
        return 0;
    // The count goes through a local because the library may pass no `returned`; on the early
    // returns above, `returned` is left untouched.
    int got = 0;
    const int result =
        connection->GetDevConfig(device.loginHandle, device.ID, command, channel, buffer, size, &got, true);
    if (returned)
        *returned = got;
    return result;
}

int CVarnelAdapter::VarnelSetConfigCallback(int command, int channel, const void* buffer, int size, void* user)
{
    if (!user)
        return -1;
    Pelk_DeviceInfo device;
    if (!Lookup(user, device))
        return -2;
    if (device.loginHandle <= 0)
        return -3;
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
    if (!connection)
        return 0;
    // Another vendor's login handle means nothing to the maker's SDK: it could name whatever
    // device of the maker holds that number.
    if (command == VARNEL_CMD_RESUME_DEFAULT && !Pelk_VendorCan(device.Vendor, PELK_CAN_CONFIGURE))
        return QUORIL_ERR_NOT_SUPPORTED;
    return connection->SetDevConfig(device.loginHandle, device.ID, command, channel, buffer, size, true);
}
