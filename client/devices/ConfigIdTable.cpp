/*
 * Maps configuration ids to the functions that read and write their blocks through the Varnel
 * library. A caller looks up an entry with FindConfigId and calls its read or write function with
 * a ConfigCall, whose key tells the library which device is meant. The templates cover ids whose
 * block is one library structure or service. The named functions handle blocks made of two parts,
 * reads that need another read first, and calls with unusual arguments. Block sizes come from
 * ConfigIdBlocks.h at compile time, and the table is constant, so no state is kept here between
 * calls.
 */
#include "devices/ConfigIdTable.h"

#include "devices/ConfigIdBlocks.h"

#include "devices/IDeviceRecords.h"
#include "devices/DeviceSdkError.h"
#include "devices/ISocketInterFace.h"

#include "Varnel.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The encode block the pages exchange is the configuration library's record, byte for byte.
static_assert(sizeof(ENCODE_CONFIG_INFO) == kEncodeBlockSize, "the encode block is the library's record");

namespace {

// Wraps a number exactly as the library returned it, with the second member false. Handlers set
// that member to true when they settle the result without the library, when an alarm input read
// gives -1, and when WriteRaw answers.
ConfigResult Raw(int value)
{
    return {value, false};
}

// A typed call over a structure that lies at `offset` in the block.
template <typename T, int (*Get)(T*, int)>
ConfigResult ReadTyped(const ConfigCall& call, unsigned char* area)
{
    // Get is a template argument, so every instantiation is a plain function whose address fits in
    // the table. The library call is given no length, so area must have room for a whole T.
    return Raw(Get(reinterpret_cast<T*>(area), call.key));
}
// As ReadTyped, for library calls that also take a channel. The channel goes before the key; both
// are integers, so swapping them would still compile.
template <typename T, int (*Get)(T*, int, int)>
ConfigResult ReadChannel(const ConfigCall& call, unsigned char* area)
{
    return Raw(Get(reinterpret_cast<T*>(area), call.channel, call.key));
}
// The length parameter is unnamed because it is not looked at: the caller must pass a block of at
// least sizeof(T) bytes.
template <typename T, int (*Save)(const T*, int)>
ConfigResult WriteTyped(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Save(reinterpret_cast<const T*>(block), call.key));
}
// The channel form of WriteTyped, under the same rule that the block must hold a whole T.
template <typename T, int (*Save)(const T*, int, int)>
ConfigResult WriteChannel(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Save(reinterpret_cast<const T*>(block), call.channel, call.key));
}

// Network service `Service` with `Size` bytes at `Offset` of the block.
template <int Service, int Size, int Offset = 0>
ConfigResult ReadService(const ConfigCall& call, unsigned char* area)
{
    // Offset moves only the pointer and does not shorten Size, so Offset + Size must stay within
    // the id's block.
    return Raw(Varnel_GetNetServiceConfigInfo(Service, area + Offset, Size, call.key));
}
// Lets a save send just part of what the read delivered. For id 8, Offset is
// sizeof(CONFIG_DDNS_LIST), so the list in front is skipped and only the CONFIG_DDNS after it is
// saved. For id 22, Offset is 4 and Size is four less than the structure, so the two still end at
// the same byte.
template <int Service, int Size, int Offset = 0>
ConfigResult WriteService(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Varnel_SaveNetServiceConfigInfo(Service, block + Offset, Size, call.key));
}

// The structure is staged in a zeroed copy of its own size: the block is shorter.
template <typename T, int (*Save)(const T*, int)>
ConfigResult WriteStaged(const ConfigCall& call, const unsigned char* block, int length)
{
    // The library reads a full T through the pointer, so the bytes the caller did not supply have
    // to exist and be zero.
    std::vector<unsigned char> staged(sizeof(T), 0);
    // The smaller of the two sizes is copied: a length of 10 copies 10 bytes and leaves the rest
    // zero, while a length above sizeof(T) copies sizeof(T) and drops the excess.
    std::memcpy(staged.data(), block, std::min<std::size_t>(static_cast<std::size_t>(length), sizeof(T)));
    return Raw(Save(reinterpret_cast<const T*>(staged.data()), call.key));
}

// The structure covers only the front of this id's block, which is 436 bytes longer. The call
// passes no size, so the area must be as large as the table says, not just as large as the
// structure.
ConfigResult ReadVersion(const ConfigCall& call, unsigned char* area)
{
    return Raw(Varnel_GetSystemVirsionInfo(reinterpret_cast<SYSTEM_VIRSION_INFO*>(area), call.key));
}

// Fills the block in two calls, the list first and the settings right behind it, matching the sum
// of sizes declared for id 8.
ConfigResult ReadDdns(const ConfigCall& call, unsigned char* area)
{
    // This result is not kept: the value returned speaks only for the settings in the second part.
    Varnel_GetNetServiceConfigInfo(VARNEL_NET_DDNS_LIST, area, sizeof(CONFIG_DDNS_LIST), call.key);
    return Raw(Varnel_GetNetServiceConfigInfo(VARNEL_NET_DDNS, area + sizeof(CONFIG_DDNS_LIST), sizeof(CONFIG_DDNS),
                                              call.key));
}

// Reads that need the general settings first (the library learns the device's standard
// from them); their own result is not what the page asks about.
ConfigResult ReadEncode(const ConfigCall& call, unsigned char* area)
{
    // A scratch buffer that is dropped on return. The call matters for what the library learns
    // from it, so it must come before the encode read and use the same key.
    std::vector<unsigned char> general(sizeof(GENERAL_CONFIG_INFO), 0);
    Varnel_GetGeneralConfigInfo(reinterpret_cast<GENERAL_CONFIG_INFO*>(general.data()), call.key);
    return Raw(Varnel_GetEncodeConfigInfo(reinterpret_cast<ENCODE_CONFIG_INFO*>(area), call.channel, call.key));
}

// Takes the same preparatory step as ReadEncode, but the read that follows has no channel
// argument, so call.channel is ignored.
ConfigResult ReadDigitalChannels(const ConfigCall& call, unsigned char* area)
{
    std::vector<unsigned char> general(sizeof(GENERAL_CONFIG_INFO), 0);
    Varnel_GetGeneralConfigInfo(reinterpret_cast<GENERAL_CONFIG_INFO*>(general.data()), call.key);
    return Raw(Varnel_GetDigChannelInfo(reinterpret_cast<DIGIT_CHANNEL_CONFIG_INFO*>(area), call.key));
}

// Both parts are requested before either result is checked. If display gives -1 and general gives
// 1, the answer is -1; if display gives 1 and general gives 0, the answer is 0. The save for this
// id sends only the display part, so general settings in the block are not written back through
// it.
ConfigResult ReadOutputMode(const ConfigCall& call, unsigned char* area)
{
    const int display = Varnel_GetDisplayConfigInfo(reinterpret_cast<OUTPUT_MODE_CONFIG_INFO*>(area), call.key);
    // The general settings start directly after the display structure. The four bytes that end the
    // block are not addressed here.
    const int general = Varnel_GetGeneralConfigInfo(
        reinterpret_cast<GENERAL_CONFIG_INFO*>(area + sizeof(OUTPUT_MODE_CONFIG_INFO)), call.key);
    // Success only when both halves of the page's block arrived.
    if (display <= 0)
        return Raw(display);
    return Raw(general);
}

// Uses call.extra as a further selector beside the channel.
ConfigResult ReadAlarmInputs(const ConfigCall& call, unsigned char* area)
{
    // An extra of -1 asks the device nothing: the answer is 0 and the area stays as the caller
    // left it.
    if (call.extra == -1)
        return {0, true};
    // The library takes a 16-bit selector, so only the low 16 bits of extra get through: 65537
    // arrives as 1.
    const int result = Varnel_GetAlarmInConfigInfo(reinterpret_cast<ALARM_IN_CONFIG_INFO*>(area), call.channel,
                                                   static_cast<int16_t>(call.extra), call.key);
    // Only -1 gets the second member set to true; other failures, such as -2, pass through Raw
    // unchanged.
    return result == -1 ? ConfigResult{-1, true} : Raw(result);
}

// Passes a fixed 0 in the place where the read passes call.extra, so extra has no effect on a
// save.
ConfigResult WriteAlarmInputs(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(
        Varnel_SaveAlarmInConfigInfo(reinterpret_cast<const ALARM_IN_CONFIG_INFO*>(block), call.channel, 0, call.key));
}

// One id serves two searches that fill different structures. The block is sized for the larger, so
// either fits, but the caller must remember which extra it sent to know which structure it got
// back.
ConfigResult ReadDeviceList(const ConfigCall& call, unsigned char* area)
{
    if (call.extra == -1)
        return Raw(Varnel_SearchLocalDeviceList(reinterpret_cast<SDK_LocalDevList*>(area), -1, call.key));
    // Any other value of extra is handed to the library's search as it is.
    return Raw(Varnel_SearchDeviceList(reinterpret_cast<SDK_NetDevList*>(area), call.extra, call.key));
}

ConfigResult ReadMaintenance(const ConfigCall& call, unsigned char* area)
{
    // Without its first part the block would reach the page as zeros that a save sends back.
    const int maintenance = Varnel_GetAutoMaintainConfigInfo(reinterpret_cast<AUTOMAINTAIN_CONFIG*>(area), call.key);
    // Zero counts as failure as well as negative values. The firmware facts are then not requested
    // at all, unlike in ReadOutputMode, where both calls are made.
    if (maintenance <= 0)
        return Raw(maintenance);
    // The result is that of the second read, so a failure here is reported even though the first
    // part of the area is already filled.
    return Raw(
        Varnel_GetUpgradeConfigInfo(reinterpret_cast<UPGRADE_CONFIG*>(area + sizeof(AUTOMAINTAIN_CONFIG)), call.key));
}

// The library takes the record itself rather than a pointer, so the bytes are copied into a real
// object first. This relies on _USER_INFO being plain data and on the block holding all of it.
ConfigResult WriteAddUser(const ConfigCall& call, const unsigned char* block, int)
{
    _USER_INFO user;
    std::memcpy(&user, block, sizeof user);
    return Raw(Varnel_AddUserInfo(user, call.key));
}

// Works as WriteAddUser does, with the group record.
ConfigResult WriteAddGroup(const ConfigCall& call, const unsigned char* block, int)
{
    _USER_GROUP_INFO group;
    std::memcpy(&group, block, sizeof group);
    return Raw(Varnel_AddGroupInfo(group, call.key));
}

// The name field of the block, read no further than the field.
std::string NameAt(const unsigned char* block, std::size_t offset)
{
    // A name that fills all 32 bytes has no terminator. strnlen stops at 32 and the string adds
    // the terminator the library's C string needs. The 32 must match the width of the name field
    // in both the user and the group record.
    const char* name = reinterpret_cast<const char*>(block + offset);
    return std::string(name, strnlen(name, 32));
}

// Only the name is taken from the record; its other fields have no effect. The temporary string
// lives until the library call has returned, so the c_str pointer stays valid throughout.
ConfigResult WriteDeleteUser(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Varnel_DeleteUserInfo(NameAt(block, offsetof(_USER_INFO, name)).c_str(), call.key));
}

// The offset comes from the group record, whose name need not lie where the user record has it.
ConfigResult WriteDeleteGroup(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Varnel_DeleteGroupInfo(NameAt(block, offsetof(_USER_GROUP_INFO, name)).c_str(), call.key));
}

// Sends only the first part of the block. The firmware facts that ReadMaintenance places behind it
// are not written back.
ConfigResult WriteMaintenance(const ConfigCall& call, const unsigned char* block, int)
{
    return Raw(Varnel_SaveAutoMaintainConfigInfo(reinterpret_cast<const AUTOMAINTAIN_CONFIG*>(block), call.key));
}

// Command 93 goes to the device as it is, through its own connection.
ConfigResult WriteRaw(const ConfigCall& call, const unsigned char* block, int length)
{
    // The records turn the key into a device with its login handle, type and vendor.
    IDeviceRecords* context = call.records;
    Pelk_DeviceInfo device;
    // The order of the tests matters: the records pointer is checked before it is used, and the
    // handle is read only after the lookup has filled device. A handle of 0 or below counts as not
    // logged in.
    if (!context || !context->GetDeviceInfo(call.key, device) || device.loginHandle <= 0)
        return {-1, true};
    // Device type and vendor select the connection class, so this write goes through the device's
    // own SDK rather than straight to the configuration library.
    ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
    if (!connection)
        return {-1, true};
    // Id 93 is listed with size 0, meaning any size, so the caller's length is passed on here
    // instead of being ignored. The second argument is one the interface calls unused, and the
    // final false is its raw flag.
    return {connection->SetDevConfig(device.loginHandle, call.key, 93, call.channel, block, length, false), true};
}

// An id and its block size from the library's list; an id missing there does not compile.
template <int Id>
constexpr int BlockOf()
{
    // Being constexpr, the lookup runs in the compiler. An unlisted id yields -1 and stops the
    // build at the assertion, while 0 passes because it stands for any size.
    constexpr int size = ConfigIdBlockSize(Id);
    static_assert(size >= 0, "every configuration id has its block in ConfigIdBlocks.h");
    return size;
}

// Expands to two initialisers, so BLOCK(34) becomes 34, BlockOf<34>(). Writing the id once keeps
// it from being paired with another id's size.
#define BLOCK(id) id, BlockOf<id>()
#define TYPED(T, fn) &ReadTyped<T, fn>
#define CHANNEL(T, fn) &ReadChannel<T, fn>
#define SAVE(T, fn) &WriteTyped<T, fn>
#define SAVE_CHANNEL(T, fn) &WriteChannel<T, fn>
// The service macros leave Offset at 0; rows that save from further into the block spell out
// WriteService themselves.
#define SERVICE(n, size) &ReadService<n, size>
#define SAVE_SERVICE(n, size) &WriteService<n, size>

// A row holds the id, its block size, a flag, the read function and the write function. The flag
// is true in the rows whose functions use call.channel, and also for 50 and 51, which have no
// functions. A nullptr marks a direction the id does not offer, so callers must test the pointer
// before calling it. The structure named in a row must agree with the one that gives the id its
// size in ConfigIdBlocks.h; the compiler does not compare them.
const ConfigIdEntry kEntries[] = {
    // clang-format off
    {BLOCK(0), false, TYPED(SDK_SystemFunction, Varnel_GetSystemFunction), nullptr},
    {BLOCK(1), false, &ReadVersion, nullptr},
    {BLOCK(2), false, TYPED(NET_CONFIG_INFO, Varnel_GetNetCommonConfigInfo), SAVE(NET_CONFIG_INFO, Varnel_SaveNetCommonConfigInfo)},
    {BLOCK(3), false, SERVICE(VARNEL_NET_DAS, sizeof(CONFIG_DAS)), SAVE_SERVICE(VARNEL_NET_DAS, sizeof(CONFIG_DAS))},
    {BLOCK(4), false, SERVICE(VARNEL_NET_CLOUD, sizeof(CONFIG_CLOUD)), SAVE_SERVICE(VARNEL_NET_CLOUD, sizeof(CONFIG_CLOUD))},
    {BLOCK(5), false, SERVICE(VARNEL_NET_EMAIL, sizeof(CONFIG_EMAIL)), SAVE_SERVICE(VARNEL_NET_EMAIL, sizeof(CONFIG_EMAIL))},
    {BLOCK(6), false, nullptr, SAVE_SERVICE(VARNEL_NET_EMAIL_TEST, sizeof(CONFIG_EMAIL))},
    {BLOCK(7), false, SERVICE(VARNEL_NET_FTP, sizeof(CONFIG_FTP)), SAVE_SERVICE(VARNEL_NET_FTP, sizeof(CONFIG_FTP))},
    {BLOCK(8), false, &ReadDdns, &WriteService<VARNEL_NET_DDNS, sizeof(CONFIG_DDNS), sizeof(CONFIG_DDNS_LIST)>},
    {BLOCK(9), false, SERVICE(VARNEL_NET_PPPOE, sizeof(CONFIG_PPPOE)), SAVE_SERVICE(VARNEL_NET_PPPOE, sizeof(CONFIG_PPPOE))},
    {BLOCK(10), false, TYPED(NET_CONFIG_INFO, Varnel_GetNetCommonConfigInfo), &WriteService<VARNEL_NET_RTSP, sizeof(CONFIG_RTSP), offsetof(NET_CONFIG_INFO, rtspOn)>},
    {BLOCK(11), false, SERVICE(VARNEL_NET_IPFILTER, sizeof(CONFIG_IPFILTER)), SAVE_SERVICE(VARNEL_NET_IPFILTER, sizeof(CONFIG_IPFILTER))},
    {BLOCK(12), false, nullptr, nullptr},
    {BLOCK(13), false, nullptr, nullptr},
    {BLOCK(14), false, SERVICE(VARNEL_NET_NTP, sizeof(CONFIG_NTP)), SAVE_SERVICE(VARNEL_NET_NTP, sizeof(CONFIG_NTP))},
    {BLOCK(15), false, SERVICE(VARNEL_NET_ARSP, sizeof(CONFIG_ARSP)), SAVE_SERVICE(VARNEL_NET_ARSP, sizeof(CONFIG_ARSP))},
    {BLOCK(16), false, SERVICE(VARNEL_NET_3G, sizeof(CONFIG_3G)), SAVE_SERVICE(VARNEL_NET_3G, sizeof(CONFIG_3G))},
    {BLOCK(17), false, SERVICE(VARNEL_NET_MOBILE, sizeof(CONFIG_MOBILE)), SAVE_SERVICE(VARNEL_NET_MOBILE, sizeof(CONFIG_MOBILE))},
    {BLOCK(18), false, SERVICE(VARNEL_NET_UPNP, sizeof(CONFIG_UPNP)), SAVE_SERVICE(VARNEL_NET_UPNP, sizeof(CONFIG_UPNP))},
    {BLOCK(19), false, SERVICE(VARNEL_NET_WIFI, sizeof(CONFIG_WIFI)), SAVE_SERVICE(VARNEL_NET_WIFI, sizeof(CONFIG_WIFI))},
    {BLOCK(20), false, TYPED(SDK_NetWifiDeviceAll, Varnel_SearchWifiDevices), nullptr},
    {BLOCK(21), false, SERVICE(VARNEL_NET_ALARMCENTER, sizeof(CONFIG_ALARMCENTER)), SAVE_SERVICE(VARNEL_NET_ALARMCENTER, sizeof(CONFIG_ALARMCENTER))},
    // PMS is read whole but saved from its fifth byte: the device keeps the leading word.
    {BLOCK(22), false, SERVICE(VARNEL_NET_PMS, sizeof(CONFIG_PMS)), &WriteService<VARNEL_NET_PMS, sizeof(CONFIG_PMS) - 4, 4>},
    {BLOCK(23), false, nullptr, SAVE_SERVICE(VARNEL_NET_PMS_CLEAR, sizeof(CONFIG_PMS_CLEAR))},
    {BLOCK(24), false, SERVICE(VARNEL_NET_PHONE, sizeof(CONFIG_PHONE)), SAVE_SERVICE(VARNEL_NET_PHONE, sizeof(CONFIG_PHONE))},
    {BLOCK(25), false, SERVICE(VARNEL_NET_PHONE_MMS, sizeof(CONFIG_PHONE_MMS)), SAVE_SERVICE(VARNEL_NET_PHONE_MMS, sizeof(CONFIG_PHONE_MMS))},
    {BLOCK(26), false, SERVICE(VARNEL_NET_DOMAINSERVER, sizeof(CONFIG_DOMAINSERVER)), SAVE_SERVICE(VARNEL_NET_DOMAINSERVER, sizeof(CONFIG_DOMAINSERVER))},
    {BLOCK(27), false, SERVICE(VARNEL_NET_GODEYE, sizeof(CONFIG_GODEYE)), SAVE_SERVICE(VARNEL_NET_GODEYE, sizeof(CONFIG_GODEYE))},
    {BLOCK(28), false, SERVICE(VARNEL_NET_KEYBOARD, sizeof(CONFIG_KEYBOARD)), SAVE_SERVICE(VARNEL_NET_KEYBOARD, sizeof(CONFIG_KEYBOARD))},
    {BLOCK(29), false, SERVICE(VARNEL_NET_LOCALSDK, sizeof(CONFIG_LOCALSDK)), SAVE_SERVICE(VARNEL_NET_LOCALSDK, sizeof(CONFIG_LOCALSDK))},
    {BLOCK(30), false, SERVICE(VARNEL_NET_SPVMN, sizeof(CONFIG_SPVMN)), SAVE_SERVICE(VARNEL_NET_SPVMN, sizeof(CONFIG_SPVMN))},
    {BLOCK(31), false, SERVICE(VARNEL_NET_VPN, sizeof(CONFIG_VPN)), SAVE_SERVICE(VARNEL_NET_VPN, sizeof(CONFIG_VPN))},
    {BLOCK(32), false, SERVICE(VARNEL_NET_IPV6, sizeof(CONFIG_IPV6)), SAVE_SERVICE(VARNEL_NET_IPV6, sizeof(CONFIG_IPV6))},
    {BLOCK(33), false, SERVICE(VARNEL_NET_TUTK, sizeof(CONFIG_TUTK)), SAVE_SERVICE(VARNEL_NET_TUTK, sizeof(CONFIG_TUTK))},
    {BLOCK(34), false, TYPED(STORAGEDEVICEINFO_CONFIG, Varnel_GetDiskInfo), SAVE(STORAGEDEVICEINFO_CONFIG, Varnel_SetDiskCtlInfo)},
    {BLOCK(35), true, CHANNEL(RECORDSETTING_CONFIG, Varnel_GetRecordConfigInfo), SAVE_CHANNEL(RECORDSETTING_CONFIG, Varnel_SaveRecordConfigInfo)},
    {BLOCK(36), true, CHANNEL(SDK_SnapshotConfig, Varnel_GetSnapshotConfigInfo), SAVE_CHANNEL(SDK_SnapshotConfig, Varnel_SaveSnapshotConfigInfo)},
    {BLOCK(37), false, TYPED(GENERAL_CONFIG_INFO, Varnel_GetGeneralConfigInfo), SAVE(GENERAL_CONFIG_INFO, Varnel_SaveGeneralConfigInfo)},
    {BLOCK(38), false, TYPED(RESUME_DEFAULT_INFO, Varnel_GetDefaultSetInfo), SAVE(RESUME_DEFAULT_INFO, Varnel_ResumeDefault)},
    {BLOCK(39), true, &ReadEncode, SAVE_CHANNEL(ENCODE_CONFIG_INFO, Varnel_SaveEncodeConfigInfo)},
    {BLOCK(40), false, &ReadOutputMode, SAVE(OUTPUT_MODE_CONFIG_INFO, Varnel_SaveDisplayConfigInfo)},
    {BLOCK(41), true, &ReadEncode, SAVE_CHANNEL(ENCODE_CONFIG_INFO, Varnel_SaveEncodeConfigInfo)},
    {BLOCK(42), false, TYPED(PTZ_CONFIG_INFO, Varnel_GetPTZConfigInfo), SAVE(PTZ_CONFIG_INFO, Varnel_SavePTZConfigInfo)},
    {BLOCK(43), true, CHANNEL(CAMERA_PARAM_INFO, Varnel_GetCameraParamInfo), SAVE_CHANNEL(CAMERA_PARAM_INFO, Varnel_SaveCameraParamInfo)},
    {BLOCK(44), false, TYPED(ABNORMAL_ALARM_CONFIG_INFO, Varnel_GetAbnormalAlarmConfigInfo), SAVE(ABNORMAL_ALARM_CONFIG_INFO, Varnel_SaveAbnormalAlarmConfigInfo)},
    {BLOCK(45), true, CHANNEL(MOTION_ALARM_CONFIG_INFO, Varnel_GetMotionAlarmConfigInfo), SAVE_CHANNEL(MOTION_ALARM_CONFIG_INFO, Varnel_SaveMotionAlarmConfigInfo)},
    {BLOCK(46), true, CHANNEL(SHELTER_ALARM_CONFIG_INFO, Varnel_GetShelterAlarmConfigInfo), SAVE_CHANNEL(SHELTER_ALARM_CONFIG_INFO, Varnel_SaveShelterAlarmConfigInfo)},
    {BLOCK(47), true, CHANNEL(VIDEO_LOSS_ALARM_CONFIG_INFO, Varnel_GetVideoLossAlarmConfigInfo), SAVE_CHANNEL(VIDEO_LOSS_ALARM_CONFIG_INFO, Varnel_SaveVideoLossAlarmConfigInfo)},
    {BLOCK(48), true, &ReadAlarmInputs, &WriteAlarmInputs},
    {BLOCK(49), false, TYPED(ALARM_OUT_CONFIG_INFO, Varnel_GetAlarmOutConfigInfo), SAVE(ALARM_OUT_CONFIG_INFO, Varnel_SaveAlarmOutConfigInfo)},
    {BLOCK(50), true, nullptr, nullptr},
    {BLOCK(51), true, nullptr, nullptr},
    {BLOCK(52), false, TYPED(USER_MANAGE_INFO, Varnel_GetUserManagerConfigInfo), nullptr},
    {BLOCK(53), false, nullptr, &WriteAddUser},
    {BLOCK(54), false, nullptr, &WriteAddGroup},
    // The whole request: the user's record follows the name, so its flags end at byte 6566.
    {BLOCK(55), false, nullptr, SAVE(_CONF_MODIFYUSER, Varnel_ModifyUserInfo)},
    {BLOCK(56), false, nullptr, SAVE(_CONF_MODIFYGROUP, Varnel_ModifyGroupInfo)},
    {BLOCK(57), false, nullptr, SAVE(_CONF_MODIFY_PSW, Varnel_ModifyPassword)},
    {BLOCK(58), false, nullptr, &WriteDeleteUser},
    {BLOCK(59), false, nullptr, &WriteDeleteGroup},
    {BLOCK(60), false, TYPED(USER_MANAGE_INFO, Varnel_GetUserManagerConfigInfo), nullptr},
    {BLOCK(61), false, &ReadDigitalChannels, SAVE(DIGIT_CHANNEL_CONFIG_INFO, Varnel_SaveDigChannelInfo)},
    {BLOCK(62), true, CHANNEL(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, Varnel_GetDigRemoteChannelInfo), nullptr},
    {BLOCK(63), false, &ReadDeviceList, nullptr},
    {BLOCK(64), false, nullptr, SAVE(SDK_IPSetCfg, Varnel_ModifyDeviceCommNetInfo)},
    {BLOCK(65), false, TYPED(UART_CONFIG_INFO, Varnel_GetUartConfigInfo), &WriteStaged<UART_CONFIG_INFO, Varnel_SaveUartConfigInfo>},
    {BLOCK(66), false, &ReadMaintenance, &WriteMaintenance},
    {BLOCK(67), false, TYPED(DEVICEIMPORTANDEXPORT_CONFIG, Varnel_GetExportConfigInfo), SAVE(DEVICEIMPORTANDEXPORT_CONFIG, Varnel_SaveImportConfigInfo)},
    {BLOCK(68), false, TYPED(SDK_NetDecorderChnStatusAll, Varnel_GetDecorderChannelState), nullptr},
    {BLOCK(69), false, TYPED(CHANNEL_MODE_CONFIG, Varnel_GetChannelModeConfigInfo), SAVE(CHANNEL_MODE_CONFIG, Varnel_SaveChannelModeConfigInfo)},
    {BLOCK(kRawWriteConfigId), true, nullptr, &WriteRaw},
    // clang-format on
};

#undef BLOCK
#undef TYPED
#undef CHANNEL
#undef SAVE
#undef SAVE_CHANNEL
#undef SERVICE
#undef SAVE_SERVICE

} // namespace

// Scans from the start and returns the first match. The pointer refers to the constant table, so
// it stays valid and must not be freed. A found entry may still lack a read or write function, as
// 12 and 13 lack both.
const ConfigIdEntry* FindConfigId(int id)
{
    for (const ConfigIdEntry& entry : kEntries)
        if (entry.id == id)
            return &entry;
    // Reached for ids without a row, such as 70, which lies in the gap between 69 and 93.
    return nullptr;
}

// Gives access to the whole table for walking it, with the number of rows in count.
const ConfigIdEntry* ConfigIdEntries(std::size_t& count)
{
    // This division works only where kEntries is visible as an array; a caller holding just the
    // returned pointer cannot work out the count, which is why it is handed over.
    count = sizeof kEntries / sizeof kEntries[0];
    return kEntries;
}
