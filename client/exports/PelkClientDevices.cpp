// Exports: device groups, devices and the device-list backup.

#include "exports/ClientLifecycle.h"
#include "handles/CClientContext.h"
#include "handles/CDeviceRules.h"
#include "base/util/CWriteLogThread.h"
#include "api/PelkClient.h"
#include "exports/SdkError.h"
#include "base/util/TextUtils.h"
#include "storage/CDeviceInfoManager.h"

#include "ZeltCloudClientAPI.h"

#include <cstring>

namespace {

// Taken from the device store's own limit, so the check the add exports make up front cannot drift
// away from it.
constexpr int kMaxDevices = CDeviceInfoManager::kMaxDevices;
constexpr int kTooManyDevices = PELK_ERR_TOO_MANY_DEVICES;

// Decides whether an add, edit or removal is put to the cloud service before the local list
// changes. The account is read anew at each call, so a change of user counts from the next export
// on.
bool IsCloudUser(const CClientContext* context)
{
    return context->GetUser().accountKind == 1;
}

// The cloud service's refusal as an export result. Its plain "no" maps to 0, which these
// exports give for "removed", "no such device" or a store failure, so a refusal is made
// negative: the caller must never read it as done.
int CloudRefusal(int cloudResult)
{
    // A result of 0 maps to 0, which is not negative, so the caller gets PELK_ERR_INVALID_PARAM. A
    // code that is already negative passes through as it is.
    int code = MapSdkError(cloudResult);
    return code < 0 ? code : PELK_ERR_INVALID_PARAM;
}

// A null name names the device after `fallback`; an empty one leaves it empty.
void ApplyName(Pelk_DeviceInfo& device, const char* name, const char* fallback)
{
    // The add exports pass the address, the serial or the uuid as `fallback`. LoginFits measures
    // only a given name against this field, so for a fallback the bounded copy is what keeps the
    // text inside it.
    CopyTextBounded(name ? name : fallback, device.Name);
}

void ApplyLogin(Pelk_DeviceInfo& device, const char* user, const char* password)
{
    // Null and empty differ: a null user or password keeps what the record holds, an empty one
    // overwrites it with nothing.
    if (user)
        CopyTextBounded(user, device.UserName);
    if (password)
        CopyTextBounded(password, device.Password);
}

// The context's refusal of an edit as an export result.
int EditResult(int contextResult)
{
    // Zero means success in the context's result but "no such device" in the export's, so the
    // number must not be passed straight through: 0 becomes PELK_OK and -2 becomes 0. Values not
    // listed, such as -3, give PELK_ERR_INVALID_PARAM.
    switch (contextResult) {
    case 0:
        return PELK_OK;
    case -1:
        return PELK_ERR_DEVICE_NAME_EXISTS;
    case -2:
        return 0;
    default:
        return PELK_ERR_INVALID_PARAM;
    }
}

// The texts an add or edit takes fit their fields: a text that would be cut is refused, since a
// cut name, address or password is not what the caller meant (and a cut login never works).
bool LoginFits(const char* user, const char* password, const char* name)
{
    // Serves only for the sizes of its fields, which FitsField measures the texts against. Nothing
    // is written to it.
    Pelk_DeviceInfo fields;
    // No name at all leaves the device its default one.
    const bool nameAccepted = !name || !*name || IsAcceptableName(name);
    return FitsField(user, fields.UserName) && FitsField(password, fields.Password) && FitsField(name, fields.Name)
        && nameAccepted;
}

} // namespace

// `count` works both ways: the room in `out` on entry, the number of groups written on return.
// With room for 2 and 5 groups, the first 2 are copied and 2 is returned, with no sign that more
// exist.
PELK_API int Pelk_Client_GetGroupList(Pelk_DeviceGroupInfo* out, int* count)
{
    if (!out || !count || *count <= 0)
        return PELK_ERR_INVALID_PARAM;
    CClientContext* context = ClientContext();
    // Held until the return, so the whole walk over the groups runs under one hold of the mutex.
    QMutexLocker lock(&context->LoadMutex());
    int copied = 0;
    for (const Pelk_DeviceGroupInfo& group : context->GetGroups()) {
        if (copied >= *count)
            break;
        out[copied++] = group;
    }
    *count = copied;
    return copied;
}

PELK_API int Pelk_Client_AddGroup(const char* name)
{
    // Declared before the check because FitsField needs the size of its Name. The name is tested
    // for acceptability first, and a text that would not fit is refused rather than cut.
    Pelk_DeviceGroupInfo group;
    if (!IsAcceptableName(name) || !FitsField(name, group.Name))
        return PELK_ERR_INVALID_PARAM;
    CopyTextBounded(name, group.Name);
    return ClientContext()->AddGroup(group);
}

PELK_API int Pelk_Client_EditGroup()
{
    return 0;
}

PELK_API int Pelk_Client_RemoveGroup(int groupId)
{
    return ClientContext()->RemoveGroup(groupId) ? PELK_OK : 0;
}

PELK_API int Pelk_Client_RemoveGroupByName()
{
    return 0;
}

PELK_API int Pelk_Client_GetGroupInfo(int groupId, Pelk_DeviceGroupInfo* out)
{
    Pelk_DeviceGroupInfo group;
    // The lookup fills a local record, and `out` is written only after it succeeds, so a caller's
    // structure keeps its content when 0 comes back. The device lookups below work the same way.
    if (!out || !ClientContext()->GetGroupInfo(groupId, group))
        return 0;
    *out = group;
    return PELK_OK;
}

PELK_API int Pelk_Client_GetLocalDeviceList(int groupId, Pelk_DeviceInfo* out, int* count)
{
    // As with the groups, `*count` must bring the room in `out`. On this refusal it is left as it
    // was, so it must not be read as a number of devices.
    if (!out || !count || *count <= 0) {
        CWriteLogThread::Log(QStringLiteral("Pelk_Client_GetLocalDeviceList failed, invalid param"));
        return PELK_ERR_INVALID_PARAM;
    }
    CClientContext* context = ClientContext();
    // Taken before the context writes into the caller's buffer and kept until the count is stored.
    QMutexLocker lock(&context->LoadMutex());
    // Straight into the caller's buffer: a copy of every device first would double the memory
    // a thousand devices take for nothing.
    const int copied = context->GetGroupDevices(groupId, out, *count);
    *count = copied;
    return copied;
}

PELK_API int Pelk_Client_GetCloudDeviceList()
{
    return PELK_ERR_NOT_SUPPORTED;
}

// Tells its two failures apart: a null `out` gives PELK_ERR_INVALID_PARAM, an unknown device
// PELK_ERR_NO_SUCH_ENTRY. The lookups by text ID and by cloud ID give 0 for both.
PELK_API int Pelk_Client_GetDeviceInfo(int deviceId, Pelk_DeviceInfo* out)
{
    Pelk_DeviceInfo device;
    if (!out)
        return PELK_ERR_INVALID_PARAM;
    if (!ClientContext()->GetDeviceInfo(deviceId, device))
        return PELK_ERR_NO_SUCH_ENTRY;
    *out = device;
    return PELK_OK;
}

PELK_API int Pelk_Client_GetDeviceByID(const char* id, Pelk_DeviceInfo* out)
{
    Pelk_DeviceInfo device;
    if (!out || !ClientContext()->GetDeviceById(id, device))
        return 0;
    *out = device;
    return PELK_OK;
}

PELK_API int Pelk_Client_GetDeviceByCloudID(const char* cloudId, Pelk_DeviceInfo* out)
{
    Pelk_DeviceInfo device;
    if (!out || !ClientContext()->GetDeviceByCloudId(cloudId, device))
        return 0;
    *out = device;
    return PELK_OK;
}

PELK_API int Pelk_Client_GetFirstDevice(Pelk_DeviceInfo* out)
{
    Pelk_DeviceInfo device;
    if (!out || !ClientContext()->GetFirstDevice(device))
        return 0;
    *out = device;
    return PELK_OK;
}

// The caller passes no position and the old content of `out` is not looked at, so the context has
// to keep the place between calls. A walk starts with Pelk_Client_GetFirstDevice and goes on here
// until 0 is returned.
PELK_API int Pelk_Client_GetNextDevice(Pelk_DeviceInfo* out)
{
    Pelk_DeviceInfo device;
    if (!out || !ClientContext()->GetNextDevice(device))
        return 0;
    *out = device;
    return PELK_OK;
}

PELK_API int Pelk_Client_AddDeviceByIP(const char* address, int port, const char* user, const char* password,
                                       int vendor, const char* name, int groupId)
{
    CClientContext* context = ClientContext();
    // The limit is tested before the arguments, so a full list gives kTooManyDevices even for a
    // null address. The other two add exports keep the same order.
    if (context->GetDeviceCount() >= kMaxDevices)
        return kTooManyDevices;
    if (!address)
        return PELK_ERR_INVALID_PARAM;
    Pelk_DeviceInfo device;
    // The address is measured here because LoginFits covers only user, password and name. All
    // checks pass before the first field is filled.
    if (!FitsField(address, device.Address) || !LoginFits(user, password, name))
        return PELK_ERR_INVALID_PARAM;
    ApplyName(device, name, address);
    ApplyLogin(device, user, password);
    // A colon anywhere in the text selects login type 5, as in an IPv6 address or a host with a
    // port behind it. A plain dotted IPv4 address has none and gets 0.
    device.LoginType = std::strchr(address, ':') ? 5 : 0;
    device.Vendor = vendor;
    device.Port = port;
    CopyTextBounded(address, device.Address);
    device.GroupID = groupId;
    // This export makes no cloud call, even for a cloud user; the record goes straight to the
    // device rules.
    return DeviceRules()->AddDevice(device);
}

PELK_API int Pelk_Client_GetDeviceListWriteError(char* buf, int size)
{
    if (!buf || size <= 0)
        return -1;
    // The result is taken from the whole text and not from the copy, so a buffer too small for the
    // message still gets 1. An empty text means there is no failure to report and gives 0.
    const QString failure = ClientContext()->GetDeviceAddFailure();
    CopyTextBounded(failure, buf, size);
    return failure.isEmpty() ? 0 : 1;
}

PELK_API int Pelk_Client_AddDeviceByID(const char* id, const char* user, const char* password, int vendor,
                                       const char* name, int groupId)
{
    CClientContext* context = ClientContext();
    if (context->GetDeviceCount() >= kMaxDevices)
        return kTooManyDevices;
    // One `id` text yields both parts. The serial becomes the cloud ID and the fallback name; the
    // MAC is stored only if the LAN search knows the device.
    QByteArray serial, mac;
    if (!id || !SplitSerialMac(id, serial, mac) || !LoginFits(user, password, name))
        return PELK_ERR_INVALID_PARAM;
    Pelk_DeviceInfo device;
    ApplyName(device, name, serial.constData());
    CopyTextBounded(serial.constData(), device.CloudID);
    ApplyLogin(device, user, password);
    // The type for a device known by its serial alone. It stands unless the LAN search result
    // below replaces it.
    device.LoginType = 2;
    if (CDeviceInfoManager::HasControlText(device))
        return PELK_ERR_INVALID_PARAM; // refused before the cloud hears of it

    // The cloud is asked before the local list changes, so a device it refuses is not added
    // locally by this call.
    if (IsCloudUser(context)) {
        Pelk_UserInfo account = context->GetUser();
        // The braces zero the whole request, so a field that is not filled below goes out as zeros
        // and not as leftover memory.
        ZeltCloud_AddDeviceRequest request{};
        CopyTextBounded(serial.constData(), request.serial, static_cast<int>(sizeof request.serial));
        CopyTextBounded(FieldText(device.Name), request.name, static_cast<int>(sizeof request.name));
        // A fixed text goes out because the device's own address is not known yet: the LAN result
        // is looked up only after the cloud has accepted. The port sent is, for the same reason,
        // the one a new record starts with.
        CopyTextBounded("192.168.1.10", request.address, static_cast<int>(sizeof request.address));
        CopyTextBounded(QString::number(device.Port), request.port, static_cast<int>(sizeof request.port));
        CopyTextBounded(FieldText(device.UserName), request.user, static_cast<int>(sizeof request.user));
        CopyTextBounded(FieldText(device.Password), request.password, static_cast<int>(sizeof request.password));
        int rc = ZeltCloudClient_AddDevice(&request, FieldString(account.Name).c_str(),
                                           FieldString(account.Password).c_str());
        // Only a positive result counts as accepted. Zero is a refusal too, and CloudRefusal turns
        // it into a negative code.
        if (rc <= 0)
            return CloudRefusal(rc);
    }

    Pelk_LanDeviceInfo lan;
    // The search result is looked up by the full `id` as the caller gave it, not by the serial
    // split from it. On a hit the device gets its LAN address, port and MAC, and login type -1 in
    // place of 2.
    if (DeviceRules()->GetLanSearchResult(QString::fromUtf8(id), lan)) {
        CopyTextBounded(FieldText(lan.ipAddress), device.Address);
        device.Port = lan.port;
        // The caller's vendor is taken over only on a LAN hit; otherwise the record keeps the
        // vendor it started with.
        device.Vendor = vendor;
        CopyTextBounded(mac.constData(), device.MAC);
        device.LoginType = -1;
    }
    device.GroupID = groupId;
    return DeviceRules()->AddDevice(device);
}

PELK_API int Pelk_Client_AddDeviceByUUID(const char* uuid, const char* user, const char* password, int,
                                         const char* name, int groupId)
{
    CClientContext* context = ClientContext();
    if (context->GetDeviceCount() >= kMaxDevices)
        return kTooManyDevices;
    if (!uuid)
        return PELK_ERR_INVALID_PARAM;
    Pelk_DeviceInfo device;
    // The uuid is kept in the CloudID field, so it is measured against that field. There is no
    // splitting into serial and MAC here.
    if (!FitsField(uuid, device.CloudID) || !LoginFits(user, password, name))
        return PELK_ERR_INVALID_PARAM;
    ApplyName(device, name, uuid);
    CopyTextBounded(uuid, device.CloudID);
    ApplyLogin(device, user, password);
    // Pelk_Client_EditDevice looks for this value: a device of type 4 is edited without asking the
    // cloud, just as it is added without asking it here.
    device.LoginType = 4;
    device.GroupID = groupId;
    return DeviceRules()->AddDevice(device);
}

PELK_API int Pelk_Client_EditDeviceByID(const char* id, const char* user, const char* password, const char* name)
{
    // All four texts are required, unlike in the add exports, where a null user, password or name
    // has a meaning of its own. The null tests come first, so LoginFits sees real texts only.
    if (!id || !user || !password || !name || !LoginFits(user, password, name))
        return PELK_ERR_INVALID_PARAM;
    CClientContext* context = ClientContext();
    Pelk_DeviceInfo device;
    // Loads the stored record first, so that everything but user, password and name goes back
    // unchanged with the edit.
    if (!context->GetDeviceById(id, device))
        return 0;
    CopyTextBounded(user, device.UserName);
    CopyTextBounded(password, device.Password);
    CopyTextBounded(name, device.Name);
    return EditResult(DeviceRules()->EditDevice(device.ID, device));
}

PELK_API int Pelk_Client_EditDevice(int deviceId, const Pelk_DeviceInfo* in)
{
    if (!in)
        return PELK_ERR_INVALID_PARAM;
    CClientContext* context = ClientContext();
    Pelk_DeviceInfo device;
    // The edit starts from the stored record, and only the fields copied below are taken from
    // `in`. Whatever else the caller's structure holds, its ID included, has no effect.
    if (!context->GetDeviceInfo(deviceId, device))
        return 0;
    // A field filled to its end has no room for a terminator: its text would be cut.
    if (!LoginFits(FieldString(in->UserName).c_str(), FieldString(in->Password).c_str(), FieldString(in->Name).c_str())
        || !FitsField(FieldString(in->Address), device.Address) || !FitsField(FieldString(in->CloudID), device.CloudID))
        return PELK_ERR_INVALID_PARAM;
    CopyTextBounded(FieldText(in->UserName), device.UserName);
    CopyTextBounded(FieldText(in->Password), device.Password);
    CopyTextBounded(FieldText(in->Name), device.Name);
    CopyTextBounded(FieldText(in->Address), device.Address);
    device.LoginType = in->LoginType;
    CopyTextBounded(FieldText(in->CloudID), device.CloudID);
    device.Port = in->Port;
    device.GroupID = in->GroupID;
    // Only exactly 1 switches this on; any other value, 2 for example, is stored as 0.
    device.allowBasicRtsp = in->allowBasicRtsp == 1 ? 1 : 0;
    // Tested on the merged record, after the copies and before the cloud call, so a refused text
    // reaches neither the cloud nor the local list.
    if (CDeviceInfoManager::HasControlText(device))
        return PELK_ERR_INVALID_PARAM;

    if (IsCloudUser(context) && device.LoginType != 4) {
        // For a cloud user the group the caller passed is dropped, and the device is stored in
        // group 0.
        device.GroupID = 0;
        Pelk_UserInfo account = context->GetUser();
        Pelk_DeviceInfo stored;
        // Read again because `device` may already carry a new CloudID from the caller. The cloud
        // is given the one stored so far, so that it can find the device to change.
        context->GetDeviceInfo(deviceId, stored);
        ZeltCloud_DeviceRecord change{};
        CopyTextBounded(FieldText(stored.CloudID), change.serial, static_cast<int>(sizeof change.serial));
        CopyTextBounded(FieldText(device.Name), change.name, static_cast<int>(sizeof change.name));
        CopyTextBounded(FieldText(device.UserName), change.user, static_cast<int>(sizeof change.user));
        CopyTextBounded(FieldText(device.Password), change.password, static_cast<int>(sizeof change.password));
        int rc = ZeltCloudClient_ChangeDevInfo(&change, FieldString(account.Name).c_str(),
                                               FieldString(account.Password).c_str());
        // The local edit follows only when the cloud has accepted, so a refusal leaves the local
        // record as it was.
        if (rc <= 0)
            return CloudRefusal(rc);
    }
    return EditResult(DeviceRules()->EditDevice(deviceId, device));
}

PELK_API int Pelk_Client_RemoveDeviceByID(const char* id)
{
    return DeviceRules()->RemoveDeviceById(id) ? PELK_OK : 0;
}

PELK_API int Pelk_Client_RemoveDevice(int deviceId)
{
    CClientContext* context = ClientContext();
    // The cloud goes by the CloudID and not by the local number, so the record has to be read
    // while it still exists. An unknown device ends here with PELK_ERR_NO_SUCH_ENTRY, before any
    // request is sent.
    if (IsCloudUser(context)) {
        Pelk_DeviceInfo device;
        if (!context->GetDeviceInfo(deviceId, device))
            return PELK_ERR_NO_SUCH_ENTRY;
        Pelk_UserInfo account = context->GetUser();
        int rc = ZeltCloudClient_DeleteDevice(FieldString(device.CloudID).c_str(), FieldString(account.Name).c_str(),
                                              FieldString(account.Password).c_str());
        if (rc <= 0)
            return CloudRefusal(rc);
    }
    // Reached by a local user at once and by a cloud user only after the cloud has deleted the
    // device. The rules' result is returned as it is.
    return DeviceRules()->RemoveDevice(deviceId);
}

PELK_API int Pelk_Client_RemoveAllDevice()
{
    // No outcome is looked at, so PELK_OK tells only that the call was made.
    DeviceRules()->RemoveAllDevices();
    return PELK_OK;
}

PELK_API int Pelk_Client_ExportDevicesDB(QString folder)
{
    return ClientContext()->ExportDevices(folder);
}

PELK_API int Pelk_Client_ImportDevicesDB(QString folder)
{
    return ClientContext()->ImportDevices(folder);
}

PELK_API int Pelk_Client_EnableAutoModDeviceIP(bool enable)
{
    return DeviceRules()->SetAutoModifyIP(enable) ? PELK_OK : 0;
}
