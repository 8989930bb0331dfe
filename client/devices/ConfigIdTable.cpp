#include "devices/ConfigIdTable.h"

#include "devices/IDeviceRecords.h"
#include "base/core/CHandedPart.h"
#include "devices/DeviceSdkError.h"
#include "devices/ISocketInterFace.h"

#include "Varnel.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The encode block the pages exchange is the configuration library's record, byte for byte.
static_assert(sizeof(ENCODE_CONFIG_INFO) == kEncodeBlockSize, "the encode block is the library's record");

namespace {

ConfigResult Raw(int value)
{
    return {value, false};
}

// A typed call over a structure that lies at `offset` in the block.
template <typename T, int (*Get)(T*, int)>
ConfigResult ReadTyped(const ConfigCall& call, unsigned char* area)
{
    return Raw(Get(reinterpret_cast<T*>(area), call.key));
}
template <typename T, int (*Get)(T*, int, int)>
ConfigResult ReadChannel(const ConfigCall& call, unsigned char* area)
{
    return Raw(Get(reinterpret_cast<T*>(area), call.channel, call.key));
}
template <typename T, int (*Save)(const T*, int)>
ConfigResult WriteTyped(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Save(reinterpret_cast<const T*>(block), call.key));
}
template <typename T, int (*Save)(const T*, int, int)>
ConfigResult WriteChannel(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Save(reinterpret_cast<const T*>(block), call.channel, call.key));
}

// Network service `Service` with `Size` bytes at `Offset` of the block.
template <int Service, int Size, int Offset = 0>
ConfigResult ReadService(const ConfigCall& call, unsigned char* area)
{
    return Raw(Varnel_GetNetServiceConfigInfo(Service, area + Offset, Size, call.key));
}
template <int Service, int Size, int Offset = 0>
ConfigResult WriteService(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Varnel_SaveNetServiceConfigInfo(Service, block + Offset, Size, call.key));
}

// The structure is staged in a zeroed copy of its own size: the block is shorter.
template <typename T, int (*Save)(const T*, int)>
ConfigResult WriteStaged(const ConfigCall& call, const unsigned char* block, int length)
{
    std::vector<unsigned char> staged(sizeof(T), 0);
    std::memcpy(staged.data(), block, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof(T)));
    return Raw(Save(reinterpret_cast<const T*>(staged.data()), call.key));
}

ConfigResult ReadVersion(const ConfigCall& call, unsigned char* area)
{
    return Raw(Varnel_GetSystemVirsionInfo(reinterpret_cast<SYSTEM_VIRSION_INFO*>(area), call.key));
}

ConfigResult ReadDdns(const ConfigCall& call, unsigned char* area)
{
    Varnel_GetNetServiceConfigInfo(VARNEL_NET_DDNS_LIST, area, sizeof(CONFIG_DDNS_LIST), call.key);
    return Raw(Varnel_GetNetServiceConfigInfo(VARNEL_NET_DDNS, area + sizeof(CONFIG_DDNS_LIST), sizeof(CONFIG_DDNS),
                                              call.key));
}

// Reads that need the general settings first (the library learns the device's standard
// from them); their own result is not what the page asks about.
ConfigResult ReadEncode(const ConfigCall& call, unsigned char* area)
{
    std::vector<unsigned char> general(sizeof(GENERAL_CONFIG_INFO), 0);
    Varnel_GetGeneralConfigInfo(reinterpret_cast<GENERAL_CONFIG_INFO*>(general.data()), call.key);
    return Raw(Varnel_GetEncodeConfigInfo(reinterpret_cast<ENCODE_CONFIG_INFO*>(area), call.channel, call.key));
}

ConfigResult ReadDigitalChannels(const ConfigCall& call, unsigned char* area)
{
    std::vector<unsigned char> general(sizeof(GENERAL_CONFIG_INFO), 0);
    Varnel_GetGeneralConfigInfo(reinterpret_cast<GENERAL_CONFIG_INFO*>(general.data()), call.key);
    return Raw(Varnel_GetDigChannelInfo(reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(area), call.key));
}

ConfigResult ReadOutputMode(const ConfigCall& call, unsigned char* area)
{
    const int display = Varnel_GetDisplayConfigInfo(reinterpret_cast<OUTPUT_MODE_CONFIG_INFO*>(area), call.key);
    const int general = Varnel_GetGeneralConfigInfo(
        reinterpret_cast<GENERAL_CONFIG_INFO*>(area + sizeof(OUTPUT_MODE_CONFIG_INFO)), call.key);
    // Success only when both halves of the page's block arrived.
    if (display <= 0)
        return Raw(display);
    return Raw(general);
}

ConfigResult ReadAlarmInputs(const ConfigCall& call, unsigned char* area)
{
    if (call.extra == -1)
        return {0, true};
    const int result = Varnel_GetAlarmInConfigInfo(reinterpret_cast<ALARM_IN_CONFIG_INFO*>(area), call.channel,
                                                   static_cast<int16_t>(call.extra), call.key);
    return result == -1 ? ConfigResult{-1, true} : Raw(result);
}

ConfigResult WriteAlarmInputs(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Varnel_SaveAlarmInConfigInfo(reinterpret_cast<const ALARM_IN_CONFIG_INFO*>(block), call.channel, 0,
                                            call.key));
}

ConfigResult ReadDeviceList(const ConfigCall& call, unsigned char* area)
{
    if (call.extra == -1)
        return Raw(Varnel_SearchLocalDeviceList(reinterpret_cast<SDK_LocalDevList*>(area), -1, call.key));
    return Raw(Varnel_SearchDeviceList(reinterpret_cast<SDK_NetDevList*>(area), call.extra, call.key));
}

ConfigResult ReadMaintenance(const ConfigCall& call, unsigned char* area)
{
    // Without its first part the block would reach the page as zeros that a save sends back.
    const int maintenance = Varnel_GetAutoMaintainConfigInfo(reinterpret_cast<AUTOMAINTAIN_CONFIG*>(area), call.key);
    if (maintenance <= 0)
        return Raw(maintenance);
    return Raw(Varnel_GetUpgradeConfigInfo(reinterpret_cast<UPGRADE_CONFIG*>(area + sizeof(AUTOMAINTAIN_CONFIG)),
                                           call.key));
}

ConfigResult WriteAddUser(const ConfigCall& call, const unsigned char* block, int)
{
    _USER_INFO user;
    std::memcpy(&user, block, sizeof user);
    return Raw(Varnel_AddUserInfo(user, call.key));
}

ConfigResult WriteAddGroup(const ConfigCall& call, const unsigned char* block, int)
{
    _USER_GROUP_INFO group;
    std::memcpy(&group, block, sizeof group);
    return Raw(Varnel_AddGroupInfo(group, call.key));
}

// The name field of the block, read no further than the field.
std::string NameAt(const unsigned char* block, std::size_t offset)
{
    const char* name = reinterpret_cast<const char*>(block + offset);
    return std::string(name, strnlen(name, 32));
}

ConfigResult WriteDeleteUser(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Varnel_DeleteUserInfo(NameAt(block, offsetof(_USER_INFO, name)).c_str(), call.key));
}

ConfigResult WriteDeleteGroup(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Varnel_DeleteGroupInfo(NameAt(block, offsetof(_USER_GROUP_INFO, name)).c_str(), call.key));
}

ConfigResult WriteMaintenance(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Varnel_SaveAutoMaintainConfigInfo(reinterpret_cast<const AUTOMAINTAIN_CONFIG*>(block), call.key));
}

// Command 93 goes to the device as it is, through its own connection.
ConfigResult WriteRaw(const ConfigCall& call, const unsigned char* block, int length)
{
    IDeviceRecords* context = CHandedPart<IDeviceRecords>::Get();
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(call.key, device) || device.loginHandle <= 0)
        return {-1, true};
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
    if (!connection)
        return {-1, true};
    return {connection->SetDevConfig(device.loginHandle, call.key, 93, call.channel, block, length, false), true};
}

#define TYPED(T, fn) &ReadTyped<T, fn>
#define CHANNEL(T, fn) &ReadChannel<T, fn>
#define SAVE(T, fn) &WriteTyped<T, fn>
#define SAVE_CHANNEL(T, fn) &WriteChannel<T, fn>
#define SERVICE(n, size) &ReadService<n, size>
#define SAVE_SERVICE(n, size) &WriteService<n, size>

const ConfigIdEntry kEntries[] = {
    {0, 150, false, TYPED(SDK_SystemFunction, Varnel_GetSystemFunction), nullptr},
    {1, 1072, false, &ReadVersion, nullptr},
    {2, 2980, false, TYPED(NET_CONFIG_INFO, Varnel_GetNetCommonConfigInfo), SAVE(NET_CONFIG_INFO, Varnel_SaveNetCommonConfigInfo)},
    {3, 264, false, SERVICE(VARNEL_NET_DAS, 264), SAVE_SERVICE(VARNEL_NET_DAS, 264)},
    {4, 84, false, SERVICE(VARNEL_NET_CLOUD, 84), SAVE_SERVICE(VARNEL_NET_CLOUD, 84)},
    {5, 716, false, SERVICE(VARNEL_NET_EMAIL, 716), SAVE_SERVICE(VARNEL_NET_EMAIL, 716)},
    {6, 716, false, nullptr, SAVE_SERVICE(VARNEL_NET_EMAIL_TEST, 716)},
    {7, 472, false, SERVICE(VARNEL_NET_FTP, 472), SAVE_SERVICE(VARNEL_NET_FTP, 472)},
    {8, 2004, false, &ReadDdns, &WriteService<VARNEL_NET_DDNS, 1680, 324>},
    {9, 212, false, SERVICE(VARNEL_NET_PPPOE, 212), SAVE_SERVICE(VARNEL_NET_PPPOE, 212)},
    {10, 2980, false, TYPED(NET_CONFIG_INFO, Varnel_GetNetCommonConfigInfo), &WriteService<VARNEL_NET_RTSP, 412, 2568>},
    {11, 516, false, SERVICE(VARNEL_NET_IPFILTER, 516), SAVE_SERVICE(VARNEL_NET_IPFILTER, 516)},
    {12, 0, false, nullptr, nullptr},
    {13, 0, false, nullptr, nullptr},
    {14, 216, false, SERVICE(VARNEL_NET_NTP, 216), SAVE_SERVICE(VARNEL_NET_NTP, 216)},
    {15, 1720, false, SERVICE(VARNEL_NET_ARSP, 1720), SAVE_SERVICE(VARNEL_NET_ARSP, 1720)},
    {16, 332, false, SERVICE(VARNEL_NET_3G, 332), SAVE_SERVICE(VARNEL_NET_3G, 332)},
    {17, 208, false, SERVICE(VARNEL_NET_MOBILE, 208), SAVE_SERVICE(VARNEL_NET_MOBILE, 208)},
    {18, 16, false, SERVICE(VARNEL_NET_UPNP, 16), SAVE_SERVICE(VARNEL_NET_UPNP, 16)},
    {19, 420, false, SERVICE(VARNEL_NET_WIFI, 420), SAVE_SERVICE(VARNEL_NET_WIFI, 420)},
    {20, 4484, false, TYPED(SDK_NetWifiDeviceAll, Varnel_SearchWifiDevices), nullptr},
    {21, 1380, false, SERVICE(VARNEL_NET_ALARMCENTER, 1380), SAVE_SERVICE(VARNEL_NET_ALARMCENTER, 1380)},
    // PMS is read whole but saved from its fifth byte: the device keeps the leading word.
    {22, 232, false, SERVICE(VARNEL_NET_PMS, 232), &WriteService<VARNEL_NET_PMS, 228, 4>},
    {23, 4, false, nullptr, SAVE_SERVICE(VARNEL_NET_PMS_CLEAR, 4)},
    {24, 56, false, SERVICE(VARNEL_NET_PHONE, 56), SAVE_SERVICE(VARNEL_NET_PHONE, 56)},
    {25, 140, false, SERVICE(VARNEL_NET_PHONE_MMS, 140), SAVE_SERVICE(VARNEL_NET_PHONE_MMS, 140)},
    {26, 228, false, SERVICE(VARNEL_NET_DOMAINSERVER, 228), SAVE_SERVICE(VARNEL_NET_DOMAINSERVER, 228)},
    {27, 140, false, SERVICE(VARNEL_NET_GODEYE, 140), SAVE_SERVICE(VARNEL_NET_GODEYE, 140)},
    {28, 2104, false, SERVICE(VARNEL_NET_KEYBOARD, 2104), SAVE_SERVICE(VARNEL_NET_KEYBOARD, 2104)},
    {29, 144, false, SERVICE(VARNEL_NET_LOCALSDK, 144), SAVE_SERVICE(VARNEL_NET_LOCALSDK, 144)},
    {30, 9064, false, SERVICE(VARNEL_NET_SPVMN, 9064), SAVE_SERVICE(VARNEL_NET_SPVMN, 9064)},
    {31, 212, false, SERVICE(VARNEL_NET_VPN, 212), SAVE_SERVICE(VARNEL_NET_VPN, 212)},
    {32, 168, false, SERVICE(VARNEL_NET_IPV6, 168), SAVE_SERVICE(VARNEL_NET_IPV6, 168)},
    {33, 392, false, SERVICE(VARNEL_NET_TUTK, 392), SAVE_SERVICE(VARNEL_NET_TUTK, 392)},
    {34, 10408, false, TYPED(STORAGEDEVICEINFO_CONFIG, Varnel_GetDiskInfo), SAVE(STORAGEDEVICEINFO_CONFIG, Varnel_SetDiskCtlInfo)},
    {35, 1372, true, CHANNEL(RECORDSETTING_CONFIG, Varnel_GetRecordConfigInfo), SAVE_CHANNEL(RECORDSETTING_CONFIG, Varnel_SaveRecordConfigInfo)},
    {36, 1356, true, CHANNEL(SDK_SnapshotConfig, Varnel_GetSnapshotConfigInfo), SAVE_CHANNEL(SDK_SnapshotConfig, Varnel_SaveSnapshotConfigInfo)},
    {37, 8812, false, TYPED(GENERAL_CONFIG_INFO, Varnel_GetGeneralConfigInfo), SAVE(GENERAL_CONFIG_INFO, Varnel_SaveGeneralConfigInfo)},
    {38, 14, false, TYPED(RESUME_DEFAULT_INFO, Varnel_GetDefaultSetInfo), SAVE(RESUME_DEFAULT_INFO, Varnel_ResumeDefault)},
    {39, kEncodeBlockSize, true, &ReadEncode, SAVE_CHANNEL(ENCODE_CONFIG_INFO, Varnel_SaveEncodeConfigInfo)},
    {40, 1376640, false, &ReadOutputMode, SAVE(OUTPUT_MODE_CONFIG_INFO, Varnel_SaveDisplayConfigInfo)},
    {41, kEncodeBlockSize, true, &ReadEncode, SAVE_CHANNEL(ENCODE_CONFIG_INFO, Varnel_SaveEncodeConfigInfo)},
    {42, 17172, false, TYPED(PTZ_CONFIG_INFO, Varnel_GetPTZConfigInfo), SAVE(PTZ_CONFIG_INFO, Varnel_SavePTZConfigInfo)},
    {43, 23288, true, CHANNEL(CAMERA_PARAM_INFO, Varnel_GetCameraParamInfo), SAVE_CHANNEL(CAMERA_PARAM_INFO, Varnel_SaveCameraParamInfo)},
    {44, 12828, false, TYPED(ABNORMAL_ALARM_CONFIG_INFO, Varnel_GetAbnormalAlarmConfigInfo), SAVE(ABNORMAL_ALARM_CONFIG_INFO, Varnel_SaveAbnormalAlarmConfigInfo)},
    {45, 2720, true, CHANNEL(MOTION_ALARM_CONFIG_INFO, Varnel_GetMotionAlarmConfigInfo), SAVE_CHANNEL(MOTION_ALARM_CONFIG_INFO, Varnel_SaveMotionAlarmConfigInfo)},
    {46, 2580, true, CHANNEL(SHELTER_ALARM_CONFIG_INFO, Varnel_GetShelterAlarmConfigInfo), SAVE_CHANNEL(SHELTER_ALARM_CONFIG_INFO, Varnel_SaveShelterAlarmConfigInfo)},
    {47, 2576, true, CHANNEL(VIDEO_LOSS_ALARM_CONFIG_INFO, Varnel_GetVideoLossAlarmConfigInfo), SAVE_CHANNEL(VIDEO_LOSS_ALARM_CONFIG_INFO, Varnel_SaveVideoLossAlarmConfigInfo)},
    {48, 166432, true, &ReadAlarmInputs, &WriteAlarmInputs},
    {49, 528, false, TYPED(ALARM_OUT_CONFIG_INFO, Varnel_GetAlarmOutConfigInfo), SAVE(ALARM_OUT_CONFIG_INFO, Varnel_SaveAlarmOutConfigInfo)},
    {50, 0, true, nullptr, nullptr},
    {51, 0, true, nullptr, nullptr},
    {52, 721972, false, TYPED(USER_MANAGE_INFO, Varnel_GetUserManagerConfigInfo), nullptr},
    {53, 6536, false, nullptr, &WriteAddUser},
    {54, 6468, false, nullptr, &WriteAddGroup},
    // The whole request: the user's record follows the name, so its flags end at byte 6566.
    {55, 6568, false, nullptr, SAVE(_CONF_MODIFYUSER, Varnel_ModifyUserInfo)},
    {56, 6500, false, nullptr, SAVE(_CONF_MODIFYGROUP, Varnel_ModifyGroupInfo)},
    {57, 96, false, nullptr, SAVE(_CONF_MODIFY_PSW, Varnel_ModifyPassword)},
    {58, 6536, false, nullptr, &WriteDeleteUser},
    {59, 6468, false, nullptr, &WriteDeleteGroup},
    {60, 721972, false, TYPED(USER_MANAGE_INFO, Varnel_GetUserManagerConfigInfo), nullptr},
    {61, 1239336, false, &ReadDigitalChannels, SAVE(DIGIT_CHANNEL_CONFIG_INFO, Varnel_SaveDigChannelInfo)},
    {62, 216, true, CHANNEL(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, Varnel_GetDigRemoteChannelInfo), nullptr},
    {63, 210000, false, &ReadDeviceList, nullptr},
    {64, 220, false, nullptr, SAVE(SDK_IPSetCfg, Varnel_ModifyDeviceCommNetInfo)},
    {65, 3256, false, TYPED(UART_CONFIG_INFO, Varnel_GetUartConfigInfo), &WriteStaged<UART_CONFIG_INFO, Varnel_SaveUartConfigInfo>},
    {66, 3084, false, &ReadMaintenance, &WriteMaintenance},
    {67, 65604, false, TYPED(DEVICEIMPORTANDEXPORT_CONFIG, Varnel_GetExportConfigInfo), SAVE(DEVICEIMPORTANDEXPORT_CONFIG, Varnel_SaveImportConfigInfo)},
    {68, 13696, false, TYPED(SDK_NetDecorderChnStatusAll, Varnel_GetDecorderChannelState), nullptr},
    {69, 2188, false, TYPED(CHANNEL_MODE_CONFIG, Varnel_GetChannelModeConfigInfo), SAVE(CHANNEL_MODE_CONFIG, Varnel_SaveChannelModeConfigInfo)},
    {kRawWriteConfigId, 0, true, nullptr, &WriteRaw},
};

#undef TYPED
#undef CHANNEL
#undef SAVE
#undef SAVE_CHANNEL
#undef SERVICE
#undef SAVE_SERVICE

} // namespace

const ConfigIdEntry* FindConfigId(int id)
{
    for (const ConfigIdEntry& entry : kEntries)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

const ConfigIdEntry* ConfigIdEntries(std::size_t& count)
{
    count = sizeof kEntries / sizeof kEntries[0];
    return kEntries;
}
