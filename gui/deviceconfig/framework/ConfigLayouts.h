// The configuration blocks the Device Config pages edit, as they cross the library boundary:
// the configuration library's structures, which the client library publishes (PelkConfigBlocks.h)
// and which its schema and the device simulator read too. The names below are the pages' words
// for them, aliases and nothing more: every offset and size a page uses is an offsetof or sizeof
// of those structures, so a field that moves there moves in the pages without an edit here.
// Pages read and write through CBlockFields (little-endian integers, one-byte flags, texts
// within their field); the structures are never cast onto a block. The layouts' test walks
// every page of the page table and holds each field a page touches against the schema.
//
// A block is always the page's own copy of what the device sent; every byte a page does not
// edit goes back as it came, so "reserved" means "carried", never "zero".
#pragma once

#include "PelkConfigBlocks.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace cfg {

// Id 0: one capability byte per device function.
using SystemFunction = ::SDK_SystemFunction;

// The capability bytes the window and its containers read (non-zero: the device offers it).
enum Capability {
    CapSnapshot = 2,
    CapMotionDetect = 7,
    CapBlindDetect = 8,
    CapVideoLoss = 9,
    CapLocalAlarm = 10,  // alarm inputs and outputs of the device itself
    CapNetAlarm = 11,    // alarm inputs of its IP channels
    CapOtherDetect = 17, // a detection kind without a tab of its own; it still offers "Video Detect"
    CapDdns = 24,
    CapEmail = 25,
    CapPppoe = 28,
    CapFtp = 34,
    CapRtsp = 41,
    CapDas = 44,
    CapCloud = 47,
    CapPtz = 74,
    CapDigitalEncode = 119, // encode settings of the digital (IP) channels too
};

// The `DeviceType` of a device record that the pages treat apart.
enum DeviceType {
    DeviceIpCamera = 2, // one channel, itself: offered device and channel settings alike
};

// The device's own accounts: a user (an entry of the database, and the add (53) and delete (58)
// requests), a group (the same for 54 and 59; unlike a user it keeps its texts before its
// rights), the database of ids 52 and 60 and the requests 55 to 57. Every text is UTF-8 with its
// terminator; the counts are as the device sent them, so every reader clamps them to the arrays.
using UserRecord = ::_USER_INFO;
using GroupRecord = ::_USER_GROUP_INFO;
using AccountDatabase = ::USER_MANAGE_INFO;
using ModifyUser = ::_CONF_MODIFYUSER;
using ModifyGroup = ::_CONF_MODIFYGROUP;
using ModifyPassword = ::_CONF_MODIFY_PSW;
constexpr int kAccountText = static_cast<int>(sizeof(UserRecord::name));
constexpr int kMaxAccountRights = static_cast<int>(std::extent_v<decltype(AccountDatabase::rights)>);
constexpr int kMaxAccountGroups = static_cast<int>(std::extent_v<decltype(AccountDatabase::groups)>);
constexpr int kMaxAccountUsers = static_cast<int>(std::extent_v<decltype(AccountDatabase::users)>);

// What a device does when one of its events fires (embedded in ids 44 to 48): masks, the PTZ
// table, the week's schedule and the on-flags.
using PtzLink = ::PTZ_LINK_INFO;
using WeekSchedule = ::WEEK_SCHEDULE_INFO;
using EventLinkage = ::EVENT_LINKAGE_INFO;

#pragma pack(push, 1)
// One of a day's six time sections: the seven words of WeekSchedule::sections[day][section]
// by name; the second words are carried, never shown.
struct TimeSection {
    int32_t enable;
    int32_t startHour, startMinute, startSecond;
    int32_t endHour, endMinute, endSecond;
};
#pragma pack(pop)
static_assert(sizeof(TimeSection) == sizeof(WeekSchedule::sections[0][0]), "a section is the schedule's seven words");

// The head the three detection blocks share (offered linkage rows and the counts), the
// exception events (44), motion (45), blind (46) and video loss (47).
using DetectionHead = ::LINKAGE_CAPS;
using Exception = ::ABNORMAL_ALARM_CONFIG_INFO;
using Motion = ::MOTION_ALARM_CONFIG_INFO;
using Blind = ::SHELTER_ALARM_CONFIG_INFO;
using VideoLoss = ::VIDEO_LOSS_ALARM_CONFIG_INFO;

// Id 48: the camera alarm of each digital channel, then the device's own; id 49 the outputs.
using AlarmInRecord = ::ALARM_IN_LOCAL_INFO;
using AlarmIn = ::ALARM_IN_CONFIG_INFO;
using AlarmOutEntry = ::ALARM_OUT_ENTRY;
using AlarmOut = ::ALARM_OUT_CONFIG_INFO;

// Id 65.
using Uart = ::UART_CONFIG_INFO;

// Id 35, a channel's record schedule; id 36, its snapshot schedule.
using Record = ::RECORDSETTING_CONFIG;
using Snapshot = ::SDK_SnapshotConfig;

// Id 34: the disks, and the control area an action is written into. A partition's recorded
// period is two moments of eight words (year, month, day, -, hour, minute, second, -).
using DiskPartition = ::DISK_PARTITION_INFO;
using Disk = ::DISK_INFO;
using Storage = ::STORAGEDEVICEINFO_CONFIG;

// Id 38: the categories a device can restore.
using ResumeDefault = ::RESUME_DEFAULT_INFO;

// Id 66: automatic maintenance, then the firmware facts.
using Maintenance = ::Pelk_MaintenanceBlock;

#pragma pack(push, 1)
// The newest firmware an online check found: the bytes of Maintenance::upgrade.onlineVersion,
// which the library carries whole.
struct OnlineVersion {
    char name[128]; // the version follows the first "_V"
    char date[16];  // yyyy-mm-dd
};
#pragma pack(pop)
static_assert(sizeof(OnlineVersion) == sizeof(UPGRADE_CONFIG::onlineVersion), "the online version's bytes");

// Id 67: an exported configuration, or one to import.
using ImportExport = ::DEVICEIMPORTANDEXPORT_CONFIG;

// Id 2 (and id 10, which edits its RTSP part): the device's wired network settings. Addresses
// hold their first octet at the lowest offset.
using NetCommon = ::NET_CONFIG_INFO;
// Ids 3 to 9.
using Das = ::CONFIG_DAS;
using Cloud = ::CONFIG_CLOUD;
using Email = ::CONFIG_EMAIL; // and the test mail (id 6)
using Ftp = ::CONFIG_FTP;
using DdnsEntry = ::CONFIG_DDNS_ENTRY;
using Ddns = ::Pelk_DdnsBlock; // the services offered (never sent back), then their settings
using Pppoe = ::CONFIG_PPPOE;

// The network-service blocks of the further network pages (ids 11 to 33). Texts are character
// arrays of their field's width; a page never writes past one.
using IpFilter = ::CONFIG_IPFILTER;
using Ntp = ::CONFIG_NTP;
using ArspEntry = ::CONFIG_ARSP_ENTRY;
using Arsp = ::CONFIG_ARSP;
using Wireless3G = ::CONFIG_3G;
using Mobile = ::CONFIG_MOBILE;
using Upnp = ::CONFIG_UPNP;
using Wifi = ::CONFIG_WIFI;
using WifiAp = ::SDK_NetWifiDevice;
using WifiApList = ::SDK_NetWifiDeviceAll;
using AlarmCenterEntry = ::CONFIG_ALARMCENTER_ENTRY;
using AlarmCenter = ::CONFIG_ALARMCENTER;
using Pms = ::CONFIG_PMS;
using Phone = ::CONFIG_PHONE;
using PhoneMms = ::CONFIG_PHONE_MMS;
using DomainServer = ::CONFIG_DOMAINSERVER;
using GodEye = ::CONFIG_GODEYE;
using Keyboard = ::CONFIG_KEYBOARD;
using LocalSdk = ::CONFIG_LOCALSDK;
using Spvmn = ::CONFIG_SPVMN;
using Vpn = ::CONFIG_VPN;
using Ipv6 = ::CONFIG_IPV6;
using Tutk = ::CONFIG_TUTK;

// Where a field lies: offsetof over the structs above, for CBlockFields.
#define CFG_OFFSET(type, field) static_cast<int>(offsetof(cfg::type, field))

// Configuration ids the pages of this folder and of the network folder edit.
enum ConfigId {
    IdSystemFunction = 0,
    IdVersion = 1,
    IdNetCommon = 2,
    IdDas = 3,
    IdCloud = 4,
    IdEmail = 5,
    IdEmailTest = 6,
    IdFtp = 7,
    IdDdns = 8,
    IdPppoe = 9,
    IdRtsp = 10,
    IdStorage = 34,
    IdRecord = 35,
    IdSnapshot = 36,
    IdGeneral = 37,
    IdResumeDefault = 38,
    IdEncode = 39,
    IdOverlay = 40,
    IdEncodeSnapshot = 41,
    IdPtz = 42,
    IdCamera = 43,
    IdException = 44,
    IdMotion = 45,
    IdBlind = 46,
    IdVideoLoss = 47,
    IdAlarmIn = 48,
    IdAlarmOut = 49,
    IdUsers = 52,
    IdAddUser = 53,
    IdAddGroup = 54,
    IdModifyUser = 55,
    IdModifyGroup = 56,
    IdModifyPassword = 57,
    IdDeleteUser = 58,
    IdDeleteGroup = 59,
    IdUsersAgain = 60,
    IdDigitalChannels = 61,
    IdRemoteChannel = 62,
    IdRemoteSearch = 63,
    IdRemoteAddress = 64,
    IdUart = 65,
    IdMaintenance = 66,
    IdImportExport = 67,
    IdChannelStatus = 68,
    IdChannelMode = 69,
};

// Results of a configuration request the framework treats apart from plain success and failure.
enum ConfigResult {
    // The alarm inputs' read answers this with its block: a reply, not a failure.
    ResultAlarmInputsWithData = -1,
    // The device refused a value out of its range (a record time of 0, a channel name too long).
    ResultValueRefused = -40,
    // Saved, but the settings take effect only once the device restarts.
    ResultSavedNeedsReboot = -100,
};

// Configuration ids of the further network-service pages.
enum NetServiceId {
    IdIpFilter = 11,
    IdNtp = 14,
    IdArsp = 15,
    Id3G = 16,
    IdMobile = 17,
    IdUpnp = 18,
    IdWifi = 19,
    IdWifiSearch = 20,
    IdAlarmCenter = 21,
    IdPms = 22,
    IdPmsClear = 23,
    IdPhone = 24,
    IdPhoneMms = 25,
    IdDomainServer = 26,
    IdGodEye = 27,
    IdKeyboard = 28,
    IdLocalSdk = 29,
    IdSpvmn = 30,
    IdVpn = 31,
    IdIpv6 = 32,
    IdTutk = 33,
};

// Limits the blocks themselves set: the masks hold 128 entries, the PTZ table 64 channels.
constexpr int kMaxLinkageChannels = static_cast<int>(std::extent_v<decltype(EventLinkage::ptz)>);
constexpr int kMaxAlarmOutputs = static_cast<int>(sizeof(EventLinkage::alarmOutMask));
constexpr int kMaskEntries = static_cast<int>(sizeof(EventLinkage::recordMask));
constexpr int kMaxDdnsServices = static_cast<int>(std::extent_v<decltype(CONFIG_DDNS::entries)>);

} // namespace cfg
