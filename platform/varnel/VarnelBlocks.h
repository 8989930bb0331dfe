// The structures of Varnel, the maker's device configuration library, and the numbers that
// name them: the blocks a configuration page edits, byte for byte. Apart from Varnel.h (the
// calls) so that a program that only lays its pages over the blocks, and never calls the
// library, sees the structures alone; the client library publishes this header for that.
#ifndef VARNEL_BLOCKS_H
#define VARNEL_BLOCKS_H

#include <stddef.h>
#include <stdint.h>

// Network service numbers of Varnel_GetNetServiceConfigInfo / Varnel_SaveNetServiceConfigInfo.
enum VarnelNetServiceId {
    // The negative number still follows the service rule: 20000 - 1004 gives command 18996, below
    // VARNEL_SERVICE_COMMAND_BASE. It can't index SDK_SystemFunction.netServerFunction, so a
    // lookup there has to test for 0 or more as well as for below 64.
    VARNEL_NET_KEYBOARD = -1004,
    // Service 0 is a real service (command 20000), so 0 can't stand for "no service" in a variable
    // of this type.
    VARNEL_NET_IPFILTER = 0,
    VARNEL_NET_DDNS = 2,
    VARNEL_NET_EMAIL = 3,
    VARNEL_NET_NTP = 5,
    VARNEL_NET_PPPOE = 6,
    VARNEL_NET_ARSP = 8,
    VARNEL_NET_3G = 9,
    VARNEL_NET_MOBILE = 10,
    VARNEL_NET_UPNP = 11,
    VARNEL_NET_FTP = 12,
    VARNEL_NET_WIFI = 13,
    VARNEL_NET_ALARMCENTER = 14,
    // Works on a slice of NET_CONFIG_INFO: its block is CONFIG_RTSP, the last 412 bytes of that
    // structure.
    VARNEL_NET_RTSP = 19,
    VARNEL_NET_PHONE = 20,
    VARNEL_NET_PHONE_MMS = 21,
    VARNEL_NET_DAS = 22,
    VARNEL_NET_LOCALSDK = 23,
    VARNEL_NET_GODEYE = 24,
    VARNEL_NET_CLOUD = 25,
    VARNEL_NET_VPN = 26,
    VARNEL_NET_SPVMN = 28,
    VARNEL_NET_PMS = 29,
    VARNEL_NET_DOMAINSERVER = 32,
    VARNEL_NET_TUTK = 35,
    VARNEL_NET_IPV6 = 45,
    // This number and the two after it lie beyond the 64 bytes of netServerFunction, so that table
    // has no byte for them. Their commands still follow the rule: 21001, 21005 and 21006.
    VARNEL_NET_DDNS_LIST = 1001,
    VARNEL_NET_PMS_CLEAR = 1005,
    VARNEL_NET_EMAIL_TEST = 1006
};

// Device commands the typed calls use for their objects. Network service n uses
// VARNEL_SERVICE_COMMAND_BASE + n.
enum VarnelCommand {
    VARNEL_CMD_RESUME_DEFAULT = 29, // restores defaults: the device may take minutes to answer
    VARNEL_CMD_SYSTEM_FUNCTION = 31000,
    VARNEL_CMD_SYSTEM_VERSION = 31001,
    VARNEL_CMD_NET_COMMON = 31002,
    VARNEL_CMD_WIFI_SEARCH = 31020,
    VARNEL_CMD_DISK = 31034,
    VARNEL_CMD_RECORD = 31035,
    VARNEL_CMD_SNAPSHOT = 31036,
    VARNEL_CMD_GENERAL = 31037,
    VARNEL_CMD_ENCODE = 31039,
    VARNEL_CMD_DISPLAY = 31040,
    VARNEL_CMD_PTZ = 31042,
    VARNEL_CMD_CAMERA = 31043,
    VARNEL_CMD_ABNORMAL = 31044,
    VARNEL_CMD_MOTION = 31045,
    VARNEL_CMD_SHELTER = 31046,
    VARNEL_CMD_VIDEO_LOSS = 31047,
    VARNEL_CMD_ALARM_IN = 31048,
    VARNEL_CMD_ALARM_OUT = 31049,
    VARNEL_CMD_USERS = 31052,
    VARNEL_CMD_ADD_USER = 31053,
    VARNEL_CMD_ADD_GROUP = 31054,
    VARNEL_CMD_MODIFY_USER = 31055,
    VARNEL_CMD_MODIFY_GROUP = 31056,
    VARNEL_CMD_MODIFY_PASSWORD = 31057,
    VARNEL_CMD_DELETE_USER = 31058,
    VARNEL_CMD_DELETE_GROUP = 31059,
    VARNEL_CMD_DIGITAL_CHANNEL = 31061,
    VARNEL_CMD_REMOTE_CHANNEL = 31062,
    VARNEL_CMD_DEVICE_LIST = 31063,
    // Numbered 100 above VARNEL_CMD_DEVICE_LIST, as 31166 is above 31066 and 31167 above 31067.
    // The enum is therefore not in rising order, and a range test over it would not follow the
    // listing.
    VARNEL_CMD_LOCAL_DEVICE_LIST = 31163,
    VARNEL_CMD_REMOTE_NET = 31064,
    VARNEL_CMD_UART = 31065,
    VARNEL_CMD_AUTO_MAINTAIN = 31066,
    VARNEL_CMD_UPGRADE_INFO = 31166,
    VARNEL_CMD_EXPORT = 31067,
    VARNEL_CMD_IMPORT = 31167,
    VARNEL_CMD_DECODER_STATE = 31068,
    VARNEL_CMD_CHANNEL_MODE = 31069,
    VARNEL_CMD_CHANNEL_NAME = 31070,
    // Service 12 becomes command 20012. The service numbers listed above span 18996 to 21006,
    // clear of 29 and of the block from 31000 up, so a command number alone tells a service from
    // another object. A new service number has to stay below 11000 to keep that so.
    VARNEL_SERVICE_COMMAND_BASE = 20000
};

#pragma pack(push, 1)

// ---- system

typedef struct SDK_SystemFunction {
    uint8_t encodeFunction[16];
    uint8_t alarmFunction[16];
    uint8_t netServerFunction[64]; // by VarnelNetServiceId where the number is below 64
    uint8_t previewFunction[16];
    uint8_t commFunction[16];
    // Begins at 128 and brings the structure to 150 bytes. That is no multiple of 4, so the exact
    // size depends on the packing set above.
    uint8_t otherFunction[22];
} SDK_SystemFunction;

typedef struct SYSTEM_VIRSION_INFO {
    char versionText[64];
    int32_t channelCount1;
    int32_t channelCount2;
    int32_t alarmInputs;
    int32_t alarmOutputs;
    int32_t runSeconds;
    uint8_t cloudIdFlag;
    uint8_t reserved0[3];
    // Date and time use the eight-slot layout of DISK_PARTITION_INFO.recordStart: three numbers, a
    // gap of 4 bytes, three numbers, another gap. With the year at 88 the hour is at 104 and not
    // at 100, so the six values can't be copied as one run.
    int32_t buildYear, buildMonth, buildDay;
    uint8_t reserved1[4];
    int32_t buildHour, buildMinute, buildSecond;
    uint8_t reserved2[4];
    int32_t natState;
    char natText[256];
    char cloudId[128];
    char extraText[128];
} SYSTEM_VIRSION_INFO;

// Holds a day as well as a week with a weekday, and no member that tells which of the two
// describes the date. Code that fills one form should not count on the structure itself to mark
// it.
typedef struct DST_POINT_INFO {
    int32_t year, month, week, weekday, hour, minute;
} DST_POINT_INFO;

typedef struct GENERAL_CONFIG_INFO {
    uint8_t timeZonePresent;
    uint8_t timeZoneSuppressed;
    uint8_t reserved0[218];
    int32_t timeZoneMinutesWest;
    uint8_t reserved1[4];
    // Rows of languages in use, 0 to 128. The table takes 128 * 64 = 8192 bytes from 232, so a row
    // number of 128 would already read videoStandardCount at 8424.
    int32_t languageCount;
    char languages[128][64];
    int32_t videoStandardCount;
    char videoStandards[3][64];
    // Same gap between date and time as in SYSTEM_VIRSION_INFO: the year is at 8620, the hour at
    // 8636, with 4 unused bytes after the day.
    int32_t year, month, day;
    uint8_t reserved2[4];
    int32_t hour, minute, second;
    uint8_t reserved3[8];
    int32_t diskFullAction;
    uint8_t reserved4[72];
    int32_t standbyMinutes;
    int32_t videoStandard;
    int32_t language;
    int32_t dateFormat;
    int32_t dateSeparator;
    int32_t timeFormat;
    // A full 32-bit number, unlike the one-byte flags at the head of this structure. Writing a
    // single byte would leave the other three as they were.
    int32_t dstOn;
    uint8_t reserved5[4];
    DST_POINT_INFO dstStart;
    DST_POINT_INFO dstEnd;
} GENERAL_CONFIG_INFO;

// The three optional categories a device offers to restore (common, camera, encode), then one
// byte per category to restore: general, encode, record, network service, network, alarm,
// common, user manager, display, camera.
typedef struct RESUME_DEFAULT_INFO {
    // The two arrays use different orders, so one index can't serve both: offered[0] (common)
    // belongs to restore[6], offered[1] (camera) to restore[9] and offered[2] (encode) to
    // restore[1]. The other seven categories have no offered byte.
    uint8_t offered[3];
    uint8_t restore[10];
    uint8_t reserved;
} RESUME_DEFAULT_INFO;

// One overlay area in 1/8192 of the picture: a privacy mask, or a title (left and top only).
typedef struct OVERLAY_AREA_INFO {
    uint8_t reserved0[8];
    // A share of the picture, so it holds for any resolution: 2048 is a quarter, which is pixel
    // 480 of a 1920 pixel wide picture. As the far edges are exclusive, a mask over the whole
    // picture runs from 0 to 8192 and its width is right - left, with no 1 added.
    int32_t left;
    int32_t top;
    int32_t right;  // exclusive
    int32_t bottom; // exclusive
    uint8_t reserved1;
    // Kept apart from the rectangle, so an area can be hidden and keep its coordinates.
    uint8_t shown;
    uint8_t reserved2[2];
} OVERLAY_AREA_INFO;

// 360 bytes per channel: four areas of 28 bytes, 112 reserved bytes, two titles of 28 and the text
// of 80. The reserved part has to keep its length, or the titles of this channel and everything in
// the channels after it move.
typedef struct CHANNEL_OVERLAY_INFO {
    OVERLAY_AREA_INFO masks[4];
    uint8_t reserved[112];
    OVERLAY_AREA_INFO channelTitle;
    OVERLAY_AREA_INFO timeTitle;
    // Sixteen bytes longer than a row of OUTPUT_MODE_CONFIG_INFO.names. A copy from here into such
    // a row has to stop at 64 bytes, or it runs into the next channel's name.
    char titleText[80];
} CHANNEL_OVERLAY_INFO;

// About 1.3 MB, so allocate it on the heap: as a local variable it can overflow a thread's stack,
// which on Windows is 1 MB by default.
typedef struct OUTPUT_MODE_CONFIG_INFO {
    uint8_t reserved0[6];
    uint8_t showAll;
    uint8_t reserved1;
    // Neither count can exceed 64, the number of rows in channels and names. Channels counted by
    // channelCount2 have no overlay record to edit, so a loop over channels ends at channelCount1.
    int32_t channelCount1; // channels whose overlays are edited
    int32_t channelCount2; // further channels, name only
    CHANNEL_OVERLAY_INFO channels[64];
    char names[64][64];
    int32_t transparency;
    uint8_t reserved2[2];
    uint8_t alarmStatus;
    uint8_t recordStatus;
    uint8_t reserved3[6];
    uint8_t antiShake;
    // The length is odd because antiShake is a single byte at 27166: 27167 + 51305 puts titleWidth
    // at 78472, a multiple of 4 again.
    uint8_t reserved4[51305];
    int32_t titleWidth;
    // Width and height come without a pixel depth or row length. Whatever the format, the rows
    // together have to fit the 36864 bytes of titleBitmap, since digitalChannels follows directly.
    int32_t titleHeight;
    uint8_t titleBitmap[36864];
    // 1238784 is 64 * 19356, the size of DIGIT_CHANNEL_CONFIG_INFO.channels, and decoderStatus has
    // the 13696 bytes of SDK_NetDecorderChnStatusAll. Both types are declared further down, so
    // here the space is plain bytes. If either type changes size, its array here no longer matches
    // it.
    uint8_t digitalChannels[1238784];
    uint8_t decoderStatus[13696];
} OUTPUT_MODE_CONFIG_INFO;

// Two condition bytes for automatic upgrade stand apart, at 0 and 16, with the reboot and file
// deletion numbers between them. Setting one leaves the other unchanged.
typedef struct AUTOMAINTAIN_CONFIG {
    uint8_t autoUpgradeCondition1;
    uint8_t reserved0[3];
    int32_t rebootDay;
    int32_t rebootHour;
    int32_t deleteFilesDays;
    uint8_t autoUpgradeCondition2;
    uint8_t reserved1[67];
    uint8_t autoOnlineUpgrade;
    uint8_t reserved2[11];
} AUTOMAINTAIN_CONFIG;

typedef struct UPGRADE_CONFIG {
    char firmwareName[64];
    int32_t buildYear, buildMonth, buildDay;
    uint8_t reserved0[20];
    // The online check has its own group: this result at 96, then the offered flag, the count and
    // the version bytes. The firmware name and build date in front of it are separate fields.
    int32_t onlineCheckResult;
    uint8_t onlineOffered;
    uint8_t reserved1[3];
    int32_t onlineVersionCount;
    uint8_t onlineVersion[144];
    uint8_t reserved2[2736];
} UPGRADE_CONFIG;

// data is raw bytes and may contain zeros, so its end can't be found as the end of a string. It
// has room for 65536 bytes; a larger length can't be met by this block.
typedef struct DEVICEIMPORTANDEXPORT_CONFIG {
    int32_t length;
    char name[64];
    uint8_t data[65536];
} DEVICEIMPORTANDEXPORT_CONFIG;

typedef struct CHANNEL_MODE_CONFIG {
    uint8_t playbackSupport;
    uint8_t reserved0[131];
    int32_t modeCount;
    // Rows of bytes and not of char, unlike the name tables in other blocks: don't print or
    // compare them as text. At most 32 rows can be in use, and currentMode follows directly at
    // 2184.
    uint8_t modes[32][64];
    int32_t currentMode;
} CHANNEL_MODE_CONFIG;

// The four line settings have the same order as in PTZ_CHANNEL_INFO but start at 36 here and at 44
// there, so copy them by member and not by offset.
typedef struct UART_CONFIG_INFO {
    char function[32];
    uint8_t reserved0[4];
    int32_t dataBits;
    int32_t stopBits;
    int32_t parity;
    int32_t baudRate;
    uint8_t reserved1[3204];
} UART_CONFIG_INFO;

// ---- network

typedef struct NET_CONFIG_INFO {
    // What the device offers, as opposed to dhcpOn at 148, which is the setting. The same split is
    // found in CONFIG_WIFI.
    uint8_t dhcpOffered;
    uint8_t reserved0;
    uint8_t onvifOffered;
    uint8_t reserved1[65];
    uint8_t ipAddress[4]; // first octet at the lowest offset
    uint8_t subnetMask[4];
    uint8_t gateway[4];
    int32_t httpPort;
    int32_t tcpPort;
    uint8_t reserved2[20];
    int32_t transferPolicy;
    uint8_t highSpeedDownload;
    // Text and not six raw bytes. The usual form with separators takes 17 characters and a
    // terminator, which leaves room in the 35 bytes. The field starts at the odd offset 113, which
    // is no trouble for char.
    char mac[35];
    uint8_t dhcpOn;
    uint8_t reserved3[131];
    uint8_t primaryDns[4];
    uint8_t secondaryDns[4];
    uint8_t reserved4[224];
    int32_t onvifPort;
    uint8_t reserved5[2052];
    // From this offset, 2568, the layout has to stay equal to CONFIG_RTSP to the end: 2568 + 412 =
    // 2980, the size of the whole structure. A change to one of the two structures needs the same
    // change in the other.
    uint8_t rtspOn; // the RTSP part (412 bytes) starts here
    uint8_t reserved6[71];
    int32_t rtspPort;
    uint8_t reserved7[336];
} NET_CONFIG_INFO;

// The RTSP part of NET_CONFIG_INFO (its bytes 2568 to 2979), service VARNEL_NET_RTSP.
typedef struct CONFIG_RTSP {
    // Lies over NET_CONFIG_INFO.rtspOn, and port at 72 lies over rtspPort at 2640. Code that holds
    // the full network block can use its tail as this service's block without copying single
    // fields.
    uint8_t enable;
    uint8_t reserved0[71];
    int32_t port;
    uint8_t reserved1[336];
} CONFIG_RTSP;

// Service VARNEL_NET_PMS_CLEAR.
typedef struct CONFIG_PMS_CLEAR {
    int32_t counter;
} CONFIG_PMS_CLEAR;

// A user or group named by a delete.
typedef struct CONFIG_NAME {
    // The same 32 bytes as the name fields of _USER_INFO and _USER_GROUP_INFO, so a name taken
    // from either fits whole: 31 characters and the terminator.
    char name[32];
} CONFIG_NAME;

typedef struct CONFIG_DAS {
    uint8_t enable;
    char serverAddress[64];
    // The flag and the 64 characters end at 65; these three bytes move serverPort to 68.
    uint8_t reserved0[3];
    int32_t serverPort;
    char userName[64];
    char password[64];
    char deviceId[64];
} CONFIG_DAS;

typedef struct CONFIG_CLOUD {
    uint8_t enable;
    uint8_t reserved0[3];
    // Takes a 32-bit number at 4, although the enable flag in front of it is one byte; the three
    // reserved bytes fill the gap.
    int32_t mtu;
    uint8_t reserved1[76];
} CONFIG_CLOUD;

typedef struct CONFIG_EMAIL {
    uint8_t enable;
    uint8_t reserved0[3];
    char smtpServer[64];
    uint8_t reserved1[4];
    int32_t smtpPort;
    char userName[64];
    char password[64];
    uint8_t reserved2[4];
    uint8_t ssl;
    char sender[64];
    // Half as long as sender: an address of more than 31 characters fits there but not here. The
    // 288 reserved bytes that follow keep subject at 593, so widening this field means shortening
    // them by the same amount.
    char recipient[32];
    uint8_t reserved3[288];
    char subject[64];
    uint8_t reserved4[59];
} CONFIG_EMAIL;

typedef struct CONFIG_FTP {
    uint8_t enable;
    uint8_t reserved0[3];
    char server[64];
    uint8_t reserved1[4];
    int32_t port;
    char userName[64];
    char password[64];
    // Stands beside userName and password and does not replace them: the block keeps room for both
    // texts whichever way the flag is set.
    uint8_t anonymous;
    uint8_t reserved2[3];
    char remotePath[260];
    int32_t maxFileLength;
} CONFIG_FTP;

// The five rows match the five entries of CONFIG_DDNS. count can't exceed 5, and it is this block,
// not CONFIG_DDNS, that carries a count.
typedef struct CONFIG_DDNS_LIST {
    int32_t count;
    char names[5][64];
} CONFIG_DDNS_LIST;

// Holds the account but no name of the service it is for; names are in CONFIG_DDNS_LIST. With 336
// bytes per entry, the third one starts at 672.
typedef struct CONFIG_DDNS_ENTRY {
    uint8_t enable;
    uint8_t reserved0[65];
    char domain[64];
    uint8_t reserved1[74];
    char userName[64];
    char password[64];
    uint8_t reserved2[4];
} CONFIG_DDNS_ENTRY;

typedef struct CONFIG_DDNS {
    CONFIG_DDNS_ENTRY entries[5];
} CONFIG_DDNS;

// The account comes first, at 76 and 140. The 4 octets of ipAddress end the block at 208, after 4
// reserved bytes.
typedef struct CONFIG_PPPOE {
    uint8_t enable;
    uint8_t reserved0[75];
    char userName[64];
    char password[64];
    uint8_t reserved1[4];
    uint8_t ipAddress[4];
} CONFIG_PPPOE;

// Two lists with 64 fixed places each and no count. The entries are whole 32-bit numbers, not the
// four-octet arrays used for addresses in the other network blocks, so their order in memory
// depends on the processor; the two forms should not be mixed without a conversion.
typedef struct CONFIG_IPFILTER {
    uint8_t enable;
    uint8_t reserved0[3];
    uint32_t blackList[64];
    uint32_t whiteList[64];
} CONFIG_IPFILTER;

typedef struct CONFIG_NTP {
    uint8_t enable;
    uint8_t reserved0[3];
    char server[68];
    int32_t port;
    uint8_t reserved1[132];
    int32_t updateMinutes;
    // No unit is given, while GENERAL_CONFIG_INFO names its time zone in minutes west. Don't copy
    // one into the other as if they were the same number.
    int32_t timeZone;
} CONFIG_NTP;

// The field lengths are its own: hostIp has 68 bytes and password 72, against 64 for userName.
// Size each copy by its own field and not by a common text length.
typedef struct CONFIG_ARSP_ENTRY {
    uint8_t enable;
    char typeName[67];
    int32_t updateInterval;
    uint8_t reserved0[64];
    char hostIp[68];
    int32_t hostPort;
    char userName[64];
    char password[72];
} CONFIG_ARSP_ENTRY;

typedef struct CONFIG_ARSP {
    CONFIG_ARSP_ENTRY entries[5];
} CONFIG_ARSP;

// Four texts of 64 bytes each, from 8 on, followed by the address as 4 octets at 264.
typedef struct CONFIG_3G {
    uint8_t enable;
    uint8_t reserved0[3];
    int32_t networkType;
    char apn[64];
    char dialNumber[64];
    char userName[64];
    char password[64];
    uint8_t ipAddress[4];
    uint8_t reserved1[64];
} CONFIG_3G;

typedef struct CONFIG_MOBILE {
    uint8_t enable;
    uint8_t reserved0[71];
    int32_t port;
    uint8_t reserved1[132];
} CONFIG_MOBILE;

typedef struct CONFIG_UPNP {
    uint8_t enable;
    // Separate from the enable flag in front of it, so a page can show the one while it edits the
    // other.
    uint8_t status;
    uint8_t reserved0[2];
    int32_t httpPort;
    int32_t tcpPort;
    int32_t mobilePort;
} CONFIG_UPNP;

// Byte 0 is not the on-flag here: it is dhcpOffered, and enable is at 136. Code that takes the
// first byte of any service block as its switch would get this one wrong.
typedef struct CONFIG_WIFI {
    uint8_t dhcpOffered;
    uint8_t dhcpOn;
    uint8_t reserved0[134];
    uint8_t enable;
    // An SSID has at most 32 bytes by the WLAN standard, so 36 leaves room for it and a
    // terminator.
    char ssid[36];
    uint8_t reserved1[3];
    int32_t channel;
    char authMode[32];
    char encrypType[32];
    char networkType[32];
    int32_t keyType;
    char key[128];
    uint8_t ipAddress[4];
    uint8_t subnetMask[4];
    uint8_t gateway[4];
} CONFIG_WIFI;

// Each entry has its own switch and two report flags behind the 132 reserved bytes. Five entries
// of 276 bytes make up CONFIG_ALARMCENTER, which has no count: an entry is in use or not by its
// own flag.
typedef struct CONFIG_ALARMCENTER_ENTRY {
    uint8_t enable;
    char protocol[67];
    char serverName[68];
    int32_t serverPort;
    uint8_t reserved0[132];
    uint8_t alarmReport;
    uint8_t logReport;
    uint8_t reserved1[2];
} CONFIG_ALARMCENTER_ENTRY;

typedef struct CONFIG_ALARMCENTER {
    CONFIG_ALARMCENTER_ENTRY entries[5];
} CONFIG_ALARMCENTER;

typedef struct CONFIG_PMS {
    uint8_t reserved0[4];
    // The first byte of what a save sends, as the 4 bytes in front are left out: 232 - 4 = 228. In
    // the shortened block port is therefore at 68 and not at 72. A read uses the full block, so
    // one pointer can't be passed unchanged to both calls.
    uint8_t enable;
    char serverName[67];
    int32_t port;
    char boxId[152];
    int32_t maxSubscribers;
} CONFIG_PMS;

typedef struct CONFIG_PHONE {
    uint8_t enable;
    // Fifteen characters and a terminator. The longest international number has 15 digits, so it
    // fits without a leading plus sign but not with one.
    char phone1[16];
    char phone2[16];
    char phone3[16];
    uint8_t reserved0[3];
    int32_t sendTimes;
} CONFIG_PHONE;

// Shares its first 49 bytes with CONFIG_PHONE, then differs: a domain of 43 bytes brings
// gatewayPort to 92, and one of 40 brings mmscPort to 136.
typedef struct CONFIG_PHONE_MMS {
    uint8_t enable;
    char phone1[16];
    char phone2[16];
    char phone3[16];
    char gatewayDomain[43];
    int32_t gatewayPort;
    char mmscDomain[40];
    int32_t mmscPort;
} CONFIG_PHONE_MMS;

typedef struct CONFIG_DOMAINSERVER {
    uint8_t enable;
    uint8_t reserved0[7];
    char serverName[64];
    int32_t port;
    char userName[64];
    char password[64];
    uint8_t reserved1[24];
} CONFIG_DOMAINSERVER;

// Two servers, each a text followed by its port. The texts differ in length (67 and 64 bytes)
// because the enable flag takes the byte in front of the first.
typedef struct CONFIG_GODEYE {
    uint8_t enable;
    char mainServer[67];
    int32_t mainPort;
    char extraServer[64];
    int32_t extraPort;
} CONFIG_GODEYE;

typedef struct CONFIG_KEYBOARD {
    uint8_t enable;
    // Holds 6 characters and a terminator, although a row of transferProtocols has 32 bytes.
    // Copying a chosen row needs this field's limit, or it runs into port at 8. keyboardProtocol
    // has the full 32 bytes.
    char transferProtocol[7];
    int32_t port;
    char keyboardProtocol[32];
    int32_t address;
    // At most 32, like keyboardProtocolCount. The tables are the choices; the current ones are
    // kept as text at the head of the structure, not as a row number.
    int32_t transferProtocolCount;
    char transferProtocols[32][32];
    int32_t keyboardProtocolCount;
    char keyboardProtocols[32][32];
} CONFIG_KEYBOARD;

typedef struct CONFIG_LOCALSDK {
    // A 32-bit number, as in CONFIG_TUTK, where most service blocks use one byte. Test and write
    // all four bytes.
    int32_t enable;
    int32_t isp;
    char service[32];
    char id[32];
    char userName[32];
    char password[32];
    uint8_t ipAddress[4];
    int32_t port;
} CONFIG_LOCALSDK;

// The server and the device each have an id of their own, at 4 and 136. The used part ends at 264,
// and 8800 reserved bytes follow it to 9064.
typedef struct CONFIG_SPVMN {
    uint8_t enable;
    uint8_t reserved0[3];
    char serverId[64];
    char serverAddress[64];
    int32_t serverPort;
    char deviceId[64];
    char password[64];
    uint8_t reserved1[8800];
} CONFIG_SPVMN;

typedef struct CONFIG_VPN {
    // serverIp and serverName have separate space, so both can be filled at once. This flag takes
    // byte 0; the switch of the service is enable, at 4.
    uint8_t byName;
    uint8_t reserved0[3];
    uint8_t enable;
    uint8_t reserved1[3];
    uint8_t serverIp[4];
    char userName[64];
    char password[64];
    uint8_t address[4];
    char serverName[64];
    int32_t port;
} CONFIG_VPN;

// Addresses are text here, not octets: the longest written form of an IPv6 address takes 45
// characters, which fits 64 bytes. They start at the odd offset 33. A prefix length lies between 0
// and 128, and the block has no enable field.
typedef struct CONFIG_IPV6 {
    uint8_t reserved0[33];
    char address[64];
    char gateway[64];
    uint8_t reserved1[3];
    int32_t prefixLength;
} CONFIG_IPV6;

typedef struct CONFIG_TUTK {
    int32_t enable;
    uint8_t reserved0[68];
    char uid[320];
} CONFIG_TUTK;

// The texts have the same lengths as ssid, authMode and encrypType in CONFIG_WIFI, so a network
// that was found can be taken over field by field. The order differs (encryption before
// authentication mode here, after it there), so one block copy over both would swap them.
typedef struct SDK_NetWifiDevice {
    char ssid[36];
    int32_t signalLevel;
    int32_t reserved0;
    char authText[32];
    char encrypType[32];
    char authMode[32];
} SDK_NetWifiDevice;

typedef struct SDK_NetWifiDeviceAll {
    // At most 32, the rows of devices; records from count on should not be read as results.
    int32_t count;
    SDK_NetWifiDevice devices[32];
} SDK_NetWifiDeviceAll;

// ---- storage, record, snapshot

typedef struct DISK_PARTITION_INFO {
    int32_t type;
    uint8_t reserved0[4];
    // Megabytes, so large disks fit in 32 bits: 4 TB is about 4 million. Widen to 64 bits before
    // turning it into bytes, as 2048 * 1048576 already exceeds the signed 32-bit range.
    int32_t totalMb;
    int32_t freeMb;
    int32_t status;
    uint8_t reserved1[4];
    // The dashes are real places: the hour is at index 4, not 3, and index 7 is unused.
    int32_t recordStart[8]; // year, month, day, -, hour, minute, second, -
    int32_t recordEnd[8];
    uint8_t reserved2[72];
} DISK_PARTITION_INFO;

typedef struct DISK_INFO {
    int32_t number;
    // Up to 4. DISK_INFO keeps all four records in any case, so disk n always starts at 8 + 648 *
    // n in STORAGEDEVICEINFO_CONFIG.
    int32_t partitionCount;
    DISK_PARTITION_INFO partitions[4];
} DISK_INFO;

typedef struct STORAGEDEVICEINFO_CONFIG {
    uint8_t snapshotSupported;
    uint8_t actionsAllowed;
    uint8_t reserved0[2];
    int32_t diskCount;
    DISK_INFO disks[16];
    // Reading and controlling disks use the same structure. The list comes first, and the six
    // numbers from here to snapshotMb describe one operation. Set them before
    // Varnel_SetDiskCtlInfo, since a structure filled by a read otherwise goes out with the
    // numbers the read left.
    int32_t action;
    int32_t diskIndex;
    int32_t partition;
    int32_t newType;
    int32_t recordMb;
    int32_t snapshotMb;
    uint8_t reserved1[8];
} STORAGEDEVICEINFO_CONFIG;

typedef struct WEEK_SCHEDULE_INFO {
    // The indexes are day, section, number; the two sevens mean different things. A first section
    // of 08:00 to 18:00 is 1, 8, 0, 0, 18, 0, 0. Section 3 of day 2 starts at (2 * 6 + 3) * 28 =
    // 420 bytes.
    int32_t sections[7][6][7]; // enable, start hour, minute, second, end hour, minute, second
} WEEK_SCHEDULE_INFO;

typedef struct RECORDSETTING_CONFIG {
    uint8_t alarmOffered; // the channel offers alarm recording
    uint8_t sdOffered;
    // The offers are in the order SD, USB, while the settings at the end are in the order USB, SD
    // (1369 and 1370). Pair them by name, not by position.
    uint8_t usbOffered;
    uint8_t reserved0[5];
    int32_t preRecordSeconds;
    uint8_t redundancy;
    uint8_t reserved1[3];
    int32_t recordMinutes; // length of one record file
    int32_t recordMode;    // 0 closed, 1 manual, 2 by the schedule
    WEEK_SCHEDULE_INFO schedule;
    // Bits that add up: 5 is general and detect, 7 all three. The indexes are the first two of
    // schedule.sections, so triggers[d][s] belongs to the times in sections[d][s].
    uint32_t triggers[7][6]; // per section: 1 general, 2 alarm, 4 detect
    uint8_t reserved2;
    uint8_t usbOn;
    uint8_t sdOn;
    uint8_t reserved3;
} RECORDSETTING_CONFIG;

// Like RECORDSETTING_CONFIG, a mode, a week and a trigger word per section, but each 12 bytes
// earlier: schedule at 12 and triggers at 1188. Code for both should take the address of the
// member, not a fixed offset.
typedef struct SDK_SnapshotConfig {
    int32_t preSnapshots;
    uint8_t reserved0[4];
    int32_t snapshotMode;
    WEEK_SCHEDULE_INFO schedule;
    uint32_t triggers[7][6];
} SDK_SnapshotConfig;

// ---- encode

typedef struct ENCODE_STREAM_INFO {
    // The seven numbers from here to gop have the order of SDK_VIDEO_FORMAT. Copying 32 bytes from
    // a stream gives such a format, with the first 4 reserved bytes in its last field; copying 32
    // bytes back overwrites those 4 as well.
    int32_t compression;
    int32_t resolution;
    int32_t bitRateControl;
    int32_t quality;
    int32_t frameRate;
    int32_t bitRate;
    int32_t gop;
    uint8_t reserved0[12];
    uint8_t videoOn;
    uint8_t audioOn;
    uint8_t reserved1[90];
} ENCODE_STREAM_INFO;

// The leading 32 bytes of a stream: what a frame-rate question describes.
typedef struct SDK_VIDEO_FORMAT {
    int32_t compression;
    int32_t resolution;
    int32_t bitRateControl;
    int32_t quality;
    // For Varnel_FrameChange this is the new rate, and the encoding passed along may still hold
    // the old one. The rest of the format should describe the same stream.
    int32_t frameRate;
    int32_t bitRate;
    int32_t gop;
    int32_t reserved;
} SDK_VIDEO_FORMAT;

typedef struct ENCODE_CHANNEL_INFO {
    ENCODE_STREAM_INFO streams[3]; // main, extra, a third one
} ENCODE_CHANNEL_INFO;

typedef struct ENCODE_PROFILE_INFO {
    int32_t type;
    int32_t value;
    uint8_t reserved[16];
} ENCODE_PROFILE_INFO;

// About 3.7 MB, the largest block here, so keep it off the stack. It carries more than the 64
// channel records: limits, resolution masks and the tables of choices lie around them, which is
// why the calls that work out bit rates take the whole structure.
typedef struct ENCODE_CONFIG_INFO {
    uint8_t reserved0[6];
    uint8_t profileMode;
    uint8_t equalShareExtra;
    uint8_t reserved1[4];
    int32_t channelCount;
    uint8_t reserved2[8];
    int32_t maxMainFrameRate;
    int32_t maxExtraFrameRate;
    uint8_t reserved3[1252608];
    uint32_t deviceCapacity;
    int32_t equalShare;
    uint32_t channelLimits[64];
    // For example 0x0A means rows 1 and 3. A value of 0 does not mean that there are none: it
    // sends the reader to snapshotResolutionsOld.
    uint32_t snapshotResolutions; // bit n: row n of the snapshot table
    uint8_t reserved4[1288];
    uint32_t snapshotResolutionsOld; // used when the mask above is 0
    uint8_t reserved4b[148];
    // One row of 32 words per channel. The words are signed, unlike channelLimits, so convert to
    // uint32_t before shifting right: with bit 31 set, a signed shift usually brings in ones.
    int32_t extraMasks[64][32];
    uint8_t reserved5[2617088];
    ENCODE_CHANNEL_INFO channels[64];
    uint8_t reserved6[116];
    int32_t videoStandard;
    uint8_t reserved7[8232];
    // One row more than the channel arrays: channel numbers 0 to 63 do not reach the row with
    // index 64.
    ENCODE_PROFILE_INFO profiles[65];
    int32_t mainResolutions[32];
    int32_t extraResolutions[32];
    int32_t mainCompressions[9];
    int32_t extraCompressions[9];
} ENCODE_CONFIG_INFO;

// ---- PTZ, camera

typedef struct PTZ_CHANNEL_INFO {
    // As wide as a row of PTZ_CONFIG_INFO.protocols, so a chosen protocol can be copied whole. It
    // is stored as text; a page has to search the table to find the row of the current one.
    char protocol[32];
    int32_t address;
    uint8_t reserved0[8];
    int32_t dataBits;
    int32_t stopBits;
    int32_t parity;
    int32_t baudRate;
} PTZ_CHANNEL_INFO;

typedef struct PTZ_CONFIG_INFO {
    uint8_t reserved0[3084];
    PTZ_CHANNEL_INFO channels[64];
    // At most 320. The table starts right after the count, at 6928.
    int32_t protocolCount;
    char protocols[320][32];
    uint8_t reserved1[4];
} PTZ_CONFIG_INFO;

// The assertions below check the size alone, no offset. Swapping two of the 32-bit settings would
// still compile and would exchange their meaning, so count by hand when editing: sceneMode is at
// 16904 and exposureTimeCount at 22280.
typedef struct CAMERA_PARAM_INFO {
    uint8_t reserved0[2];
    // Says whether the camera has the function; clearFogEnable, far below, is the setting.
    // fisheyeSupported relates to fisheyeApp and fisheyeScene in the same way.
    uint8_t clearFogSupported;
    uint8_t reserved1;
    uint8_t fisheyeSupported;
    uint8_t reserved2[3];
    int32_t wideDynamicUpper;
    int32_t wideDynamicEnable;
    int32_t videoProfile;
    uint8_t reserved3[16884];
    int32_t sceneMode;
    int32_t dayNightMode;
    int32_t aeReference;
    int32_t autoIris;
    int32_t backlight;
    int32_t exposureMode;
    // 1/50 second is 20000. The two limits form a range, the lower one first. They are signed
    // while exposureTimes is unsigned, so convert before comparing a limit with a table value.
    int32_t exposureTimeLower; // microseconds
    int32_t exposureTimeUpper;
    int32_t agcUpper;
    int32_t agc;
    int32_t flip;
    int32_t mirror;
    int32_t antiFlashing;
    int32_t slowShutter;
    int32_t irCutMode;
    int32_t dncThreshold;
    int32_t aeSensitivity;
    int32_t dayNtLevel;
    int32_t nightNtLevel;
    int32_t irSwap;
    uint8_t reserved4[5296];
    // How many of the 43 places are filled; a larger number would lead into clearFogEnable.
    int32_t exposureTimeCount;
    uint32_t exposureTimes[43]; // manual shutters, microseconds
    uint8_t clearFogEnable;
    uint8_t reserved5[3];
    int32_t clearFogLevel;
    uint8_t reserved6[760];
    int32_t fisheyeApp;
    int32_t fisheyeScene;
    uint8_t reserved7[56];
} CAMERA_PARAM_INFO;

// ---- alarms and detection

typedef struct PTZ_LINK_INFO {
    int32_t operation; // 0 none, 1 preset, 2 cruise, 3 pattern
    // Depends on operation: 1 with 5 is preset 5, 2 with 5 is cruise 5. With operation 0 it has no
    // meaning.
    int32_t number;
} PTZ_LINK_INFO;

// What a device does when one of its events fires; the same record in every alarm block.
typedef struct EVENT_LINKAGE_INFO {
    // One byte for each channel and not one bit. The masks have 128 places but ptz has 64, so a
    // loop over a whole mask must not use its index for ptz.
    uint8_t recordMask[128]; // byte per channel
    int32_t recordDelay;     // seconds
    uint8_t tourMask[128];
    uint8_t snapshotMask[128];
    uint8_t alarmOutMask[128]; // byte per alarm output
    uint8_t reserved1[128];
    int32_t interval;
    int32_t alarmOutDelay; // seconds
    PTZ_LINK_INFO ptz[64]; // per channel
    WEEK_SCHEDULE_INFO schedule;
    // Derived from the masks: setting recordMask[5] requires recordOn = 1, and clearing the last
    // set byte requires 0. Whoever changes a mask has to work out its flag again before saving.
    // tourOn, snapshotOn and alarmOutOn follow their masks in the same way.
    uint8_t recordOn; // the on-flags say whether their mask holds a set byte
    uint8_t tourOn;
    uint8_t snapshotOn;
    uint8_t alarmOutOn;
    uint8_t saved; // set by every save of a client
    uint8_t showMessage;
    uint8_t sendEmail;
    uint8_t phoneReport;
    uint8_t buzzer;
    uint8_t reserved3;
    uint8_t ftp;
    uint8_t reserved4;
    uint8_t writeLog;
    uint8_t reserved5[194];
    uint8_t mobileMessage;
    uint8_t multimediaMessage;
    uint8_t reserved6[3];
} EVENT_LINKAGE_INFO;

// What the device offers for linkages, placed first in the motion, shelter and video loss blocks,
// so a page can read it from any of them at offset 0. The alarm input block has flags of its own
// in another order and does not use this type.
typedef struct LINKAGE_CAPS {
    uint8_t phoneReport;
    uint8_t recordLinkage;
    uint8_t snapshotLinkage;
    uint8_t ftpUpload;
    uint8_t ptzActivation;
    uint8_t writeLog;
    uint8_t reserved0[2];
    int32_t channelCount1;
    int32_t channelCount2;
    // Tells how many of the 128 bytes in alarmOutMask stand for a real output.
    int32_t alarmOutputs;
} LINKAGE_CAPS;

typedef struct MOTION_ALARM_CONFIG_INFO {
    LINKAGE_CAPS caps;
    int32_t regionRows;
    int32_t regionColumns;
    uint8_t enable;
    uint8_t reserved0[3];
    int32_t sensitivity;
    // Limits the grid to 32 rows and 32 columns. A grid of 18 rows and 22 columns uses words 0 to
    // 17 and 22 bits in each; regionRows and regionColumns give the actual size.
    uint32_t region[32]; // word per grid row, bit per column
    EVENT_LINKAGE_INFO linkage;
    uint8_t regionPresent;
    uint8_t reserved2[3];
} MOTION_ALARM_CONFIG_INFO;

// Has no region, so linkage is at 28, against 164 in the motion block and 24 in the video loss
// block. Shared code should take a pointer to the linkage and not to the block.
typedef struct SHELTER_ALARM_CONFIG_INFO {
    LINKAGE_CAPS caps;
    uint8_t enable;
    uint8_t reserved0[3];
    int32_t sensitivity;
    EVENT_LINKAGE_INFO linkage;
} SHELTER_ALARM_CONFIG_INFO;

typedef struct VIDEO_LOSS_ALARM_CONFIG_INFO {
    LINKAGE_CAPS caps;
    uint8_t enable;
    uint8_t reserved0[3];
    EVENT_LINKAGE_INFO linkage;
} VIDEO_LOSS_ALARM_CONFIG_INFO;

typedef struct ABNORMAL_ALARM_CONFIG_INFO {
    uint8_t phoneReport;
    uint8_t email;
    uint8_t buzzer;
    uint8_t reserved0[2];
    // Not in the order of the events: event 0 is at offered[4], event 1 at offered[3], event 2 at
    // offered[2], event 3 at offered[0] and event 4 at offered[1].
    uint8_t offered[5]; // events 3, 4, 2, 1, 0
    uint8_t netAbortRecord[2];
    uint8_t reserved1[4];
    // Five events follow, each with a switch and a linkage. Their spacing varies (the switches are
    // at 16, 2572, 5140, 7716 and 10272), so they can't be walked as an array with a fixed step.
    uint8_t noDiskEnable;
    uint8_t reserved2[3];
    EVENT_LINKAGE_INFO noDisk;
    uint8_t storageFailureEnable;
    uint8_t reserved3[3];
    EVENT_LINKAGE_INFO storageFailure;
    uint8_t reserved4[12];
    uint8_t lowSpaceEnable;
    uint8_t reserved5[3];
    // An extra number that the other four events don't have; it puts the linkage of this event 8
    // bytes after its switch instead of 4.
    int32_t lowSpacePercent;
    EVENT_LINKAGE_INFO lowSpace;
    uint8_t reserved6[16];
    uint8_t netAbortEnable;
    uint8_t reserved7[3];
    EVENT_LINKAGE_INFO netAbort;
    uint8_t ipConflictEnable;
    uint8_t reserved8[3];
    EVENT_LINKAGE_INFO ipConflict;
} ABNORMAL_ALARM_CONFIG_INFO;

typedef struct ALARM_IN_LOCAL_INFO {
    uint8_t enable;
    uint8_t reserved0[3];
    // A record filled with zeros therefore means normally closed, not "unset".
    int32_t sensorType; // 0 normally closed, 1 normally open
    EVENT_LINKAGE_INFO linkage;
} ALARM_IN_LOCAL_INFO;

typedef struct ALARM_IN_CONFIG_INFO {
    uint8_t phoneReport;
    uint8_t reserved0;
    uint8_t typeSelectorShown;
    uint8_t reserved1;
    uint8_t ftpOffered;
    uint8_t writeLogOffered;
    uint8_t reserved2[2];
    uint8_t ptzOffered;
    uint8_t recordOffered;
    uint8_t snapshotOffered;
    uint8_t ipcEnableEditable;
    int32_t localInputs;
    int32_t digitalChannels;
    int32_t analogChannels;
    int32_t alarmOutputs;
    ALARM_IN_LOCAL_INFO ipcAlarm[64]; // per digital channel
    // One record, although localInputs may count several: a call returns the input named by its
    // channel argument, and each further input needs its own call. ipcAlarm, in contrast, holds
    // all 64 digital channels at once.
    ALARM_IN_LOCAL_INFO localAlarm;
    uint8_t reserved3[4];
} ALARM_IN_CONFIG_INFO;

typedef struct ALARM_OUT_ENTRY {
    int32_t mode; // 0 auto, 1 manual, 2 off
    int32_t state;
} ALARM_OUT_ENTRY;

typedef struct ALARM_OUT_CONFIG_INFO {
    uint8_t reserved0[12];
    // Up to 64 entries of outputs are valid. alarmOutMask in a linkage has 128 bytes, so an index
    // from there needs a check against this count.
    int32_t outputCount;
    ALARM_OUT_ENTRY outputs[64];
} ALARM_OUT_CONFIG_INFO;

// ---- device users

typedef struct _USER_INFO {
    // Number of rights in use, 0 to 200. Each right is a text, so a test for one means comparing
    // strings up to this count.
    int32_t rightCount;
    char rights[200][32];
    // The group is named by its text, not by a row number in USER_MANAGE_INFO.groups. To find its
    // record, compare this with the name of each group.
    char group[32];
    char memo[32];
    char name[32];
    char password[32];
    uint8_t reserved;
    uint8_t shareable;
    uint8_t reserved1[2];
} _USER_INFO;

// Same content as the head of a user but in another order: memo and name come first and rights
// start at 68, not at 4. The two types can't be cast into one another.
typedef struct _USER_GROUP_INFO {
    int32_t rightCount;
    char memo[32];
    char name[32];
    char rights[200][32];
} _USER_GROUP_INFO;

typedef struct _CONF_MODIFYUSER {
    // Selects the user, while user.name is part of the new record. For a change without renaming
    // both have to hold the same text.
    char userName[32];
    _USER_INFO user;
} _CONF_MODIFYUSER;

typedef struct _CONF_MODIFYGROUP {
    char groupName[32];
    _USER_GROUP_INFO group;
} _CONF_MODIFYGROUP;

typedef struct _CONF_MODIFY_PSW {
    char userName[32];
    char oldPassword[32];
    char newPassword[32];
} _CONF_MODIFY_PSW;

// Three counted tables: up to 200 rights, 50 groups and 60 users. Each group and user repeats its
// own rights as text, which brings the block to 721972 bytes; allocate it on the heap.
typedef struct USER_MANAGE_INFO {
    int32_t rightCount;
    char rights[200][32];
    int32_t groupCount;
    _USER_GROUP_INFO groups[50];
    int32_t userCount;
    _USER_INFO users[60];
} USER_MANAGE_INFO;

// ---- digital channels

typedef struct DIGIT_REMOTE_CONFIG_INFO {
    uint8_t enable;
    char userName[64];
    char password[64];
    // The length of 131 bytes brings protocol to 260, a multiple of 4, after one flag byte and two
    // texts of 64.
    char address[131];
    int32_t protocol;
    int32_t port;
    int32_t remoteChannel;
    // Not the same as streamType at 344: both are in the record, and writing one does not set the
    // other.
    int32_t stream;
    char configName[64];
    int32_t deviceType;
    int32_t streamType;
    uint8_t reserved[256];
} DIGIT_REMOTE_CONFIG_INFO;

typedef struct DIGIT_CHANNEL_INFO {
    uint8_t enable;
    uint8_t reserved0[3];
    int32_t connectMode;
    int32_t tourInterval;
    // remoteConfigs has 32 places and no count beside it, so a number used to pick one has to be
    // checked against 0 to 31.
    int32_t singleConfigNo;
    uint8_t syncTime;
    uint8_t reserved1[3];
    DIGIT_REMOTE_CONFIG_INFO remoteConfigs[32];
    uint8_t reserved2[8];
} DIGIT_CHANNEL_INFO;

// About 1.2 MB, nearly all of it the 64 channels with 32 remote records each. Allocate it on the
// heap.
typedef struct DIGIT_CHANNEL_CONFIG_INFO {
    uint8_t syncLocked;
    uint8_t timeModeValid;
    uint8_t timeModeSupported;
    uint8_t decodeSupported;
    int32_t channelCount;
    int32_t channelOffset;
    uint32_t decodeLevels[7];
    uint32_t decodeValue[64];
    DIGIT_CHANNEL_INFO channels[64];
    int32_t timeMode[64];
} DIGIT_CHANNEL_CONFIG_INFO;

typedef struct DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO {
    char versionText[64];
    uint8_t protocolEnabled;
    uint8_t macSupported;
    uint8_t natSupported;
    uint8_t protocolSearch;
    uint8_t ipChangeSupported;
    // Works the other way round from the flags before it: set means hidden, so a structure filled
    // with zeros shows the stream.
    uint8_t streamHidden;
    uint8_t reserved0[66];
    uint8_t hostIp[4];
    uint8_t hostMask[4];
    uint8_t hostGateway[4];
    uint8_t reserved1[68];
} DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO;

// The common network record, used in both device lists and in SDK_IPSetCfg. A change of its 144
// bytes would move fields in all three.
typedef struct SDK_CONFIG_NET_COMMON {
    char hostName[64];
    uint8_t ipAddress[4];
    uint8_t subnetMask[4];
    uint8_t gateway[4];
    int32_t webPort;
    int32_t tcpPort;
    int32_t sslPort;
    int32_t udpPort;
    int32_t maxConnections;
    int32_t protocolKind;
    int32_t reserved0[2];
    uint8_t reserved1;
    char macText[35];
} SDK_CONFIG_NET_COMMON;

// A device found by a search: its network record first, then what the search saw of it.
typedef struct SDK_NetDevListEntry {
    // At offset 0, so a pointer to an entry also points to its network record. The step from one
    // device to the next is 400 bytes, however, not 144. protocolKind and macText exist in both
    // parts, with 35 bytes of MAC text in common and 32 in the entry itself.
    SDK_CONFIG_NET_COMMON common;
    uint8_t reserved0[96];
    int32_t servicePort;
    uint8_t reserved1[12];
    int32_t protocolKind;
    uint8_t reserved2[9];
    char macText[32];
    uint8_t reserved3[99];
} SDK_NetDevListEntry;

// The devices a search by protocol found.
typedef struct SDK_NetDevList {
    int32_t count;
    SDK_NetDevListEntry devices[256];
} SDK_NetDevList;

// The recorder's own list of devices: records from the start, zero-filled after the last.
typedef struct SDK_LocalDevList {
    // No count: stop at the first record of zeros, or after 500, as a full list is followed by
    // reserved bytes and has no end record of its own.
    SDK_CONFIG_NET_COMMON devices[500];
    uint8_t reserved[138000];
} SDK_LocalDevList;

typedef struct SDK_IPSetCfg {
    int32_t channel;
    int32_t deviceKind;
    // Same type as in the search results, so the record of a device that was found can be copied
    // here, edited and sent, with userName and password added for the device.
    SDK_CONFIG_NET_COMMON netCommon;
    char userName[32];
    char password[32];
    int32_t value;
} SDK_IPSetCfg;

typedef struct SDK_NetDecorderChnStatus {
    // With all 64 records in use no empty name follows, so a loop needs the limit of 64 as well.
    char channelName[64]; // empty: the list ends here
    char maxResolution[50];
    char currentResolution[50];
    char connectStatus[50];
} SDK_NetDecorderChnStatus;

typedef struct SDK_NetDecorderChnStatusAll {
    SDK_NetDecorderChnStatus channels[64];
} SDK_NetDecorderChnStatusAll;

typedef struct SDK_ChannelNameConfigAll {
    // Same shape as OUTPUT_MODE_CONFIG_INFO.names, 4096 bytes, so the tables can be copied whole.
    char names[64][64];
} SDK_ChannelNameConfigAll;

#pragma pack(pop)

#ifdef __cplusplus
// Checked in C++ builds alone, because the block stands under __cplusplus. A C program that
// includes the header gets the same structures without these checks.
#define VARNEL_SIZE(type, bytes) static_assert(sizeof(type) == (bytes), #type " is " #bytes " bytes")
// Finds what the size check can't: two changes that cancel out leave the size equal but move the
// fields between them.
#define VARNEL_AT(type, field, at) static_assert(offsetof(type, field) == (at), #type "::" #field " at " #at)
VARNEL_SIZE(SDK_SystemFunction, 150);
VARNEL_SIZE(SYSTEM_VIRSION_INFO, 636);
VARNEL_AT(SYSTEM_VIRSION_INFO, channelCount1, 64);
VARNEL_AT(SYSTEM_VIRSION_INFO, runSeconds, 80);
VARNEL_AT(SYSTEM_VIRSION_INFO, cloudIdFlag, 84);
VARNEL_AT(SYSTEM_VIRSION_INFO, buildYear, 88);
VARNEL_AT(SYSTEM_VIRSION_INFO, buildHour, 104);
VARNEL_AT(SYSTEM_VIRSION_INFO, natState, 120);
VARNEL_AT(SYSTEM_VIRSION_INFO, natText, 124);
VARNEL_AT(SYSTEM_VIRSION_INFO, cloudId, 380);
VARNEL_AT(SYSTEM_VIRSION_INFO, extraText, 508);
VARNEL_SIZE(DST_POINT_INFO, 24);
VARNEL_SIZE(GENERAL_CONFIG_INFO, 8812);
VARNEL_AT(GENERAL_CONFIG_INFO, timeZoneMinutesWest, 220);
VARNEL_AT(GENERAL_CONFIG_INFO, languageCount, 228);
VARNEL_AT(GENERAL_CONFIG_INFO, languages, 232);
VARNEL_AT(GENERAL_CONFIG_INFO, videoStandardCount, 8424);
VARNEL_AT(GENERAL_CONFIG_INFO, year, 8620);
VARNEL_AT(GENERAL_CONFIG_INFO, hour, 8636);
VARNEL_AT(GENERAL_CONFIG_INFO, diskFullAction, 8656);
VARNEL_AT(GENERAL_CONFIG_INFO, standbyMinutes, 8732);
VARNEL_AT(GENERAL_CONFIG_INFO, dstOn, 8756);
VARNEL_AT(GENERAL_CONFIG_INFO, dstStart, 8764);
VARNEL_AT(GENERAL_CONFIG_INFO, dstEnd, 8788);
VARNEL_SIZE(RESUME_DEFAULT_INFO, 14);
VARNEL_AT(RESUME_DEFAULT_INFO, restore, 3);
VARNEL_SIZE(OUTPUT_MODE_CONFIG_INFO, 1367824);
VARNEL_SIZE(CHANNEL_OVERLAY_INFO, 360);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, showAll, 6);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, channels, 16);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, names, 23056);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, transparency, 27152);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, alarmStatus, 27158);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, antiShake, 27166);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, titleWidth, 78472);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, titleBitmap, 78480);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, digitalChannels, 115344);
VARNEL_AT(OUTPUT_MODE_CONFIG_INFO, decoderStatus, 1354128);
VARNEL_SIZE(AUTOMAINTAIN_CONFIG, 96);
VARNEL_AT(AUTOMAINTAIN_CONFIG, rebootDay, 4);
VARNEL_AT(AUTOMAINTAIN_CONFIG, deleteFilesDays, 12);
VARNEL_AT(AUTOMAINTAIN_CONFIG, autoUpgradeCondition2, 16);
VARNEL_AT(AUTOMAINTAIN_CONFIG, autoOnlineUpgrade, 84);
VARNEL_SIZE(UPGRADE_CONFIG, 2988);
// 96 is the size of AUTOMAINTAIN_CONFIG, so the first number is the offset with this block laid
// directly behind that one, and the difference is the offset within it: 160 - 96 = 64.
VARNEL_AT(UPGRADE_CONFIG, buildYear, 160 - 96);
VARNEL_AT(UPGRADE_CONFIG, onlineCheckResult, 192 - 96);
VARNEL_AT(UPGRADE_CONFIG, onlineOffered, 196 - 96);
VARNEL_AT(UPGRADE_CONFIG, onlineVersionCount, 200 - 96);
VARNEL_AT(UPGRADE_CONFIG, onlineVersion, 204 - 96);
VARNEL_SIZE(DEVICEIMPORTANDEXPORT_CONFIG, 65604);
VARNEL_SIZE(CHANNEL_MODE_CONFIG, 2188);
VARNEL_AT(CHANNEL_MODE_CONFIG, modeCount, 132);
VARNEL_AT(CHANNEL_MODE_CONFIG, modes, 136);
VARNEL_AT(CHANNEL_MODE_CONFIG, currentMode, 2184);
VARNEL_SIZE(UART_CONFIG_INFO, 3256);
VARNEL_AT(UART_CONFIG_INFO, dataBits, 36);
VARNEL_AT(UART_CONFIG_INFO, baudRate, 48);
VARNEL_SIZE(NET_CONFIG_INFO, 2980);
VARNEL_AT(NET_CONFIG_INFO, onvifOffered, 2);
VARNEL_AT(NET_CONFIG_INFO, ipAddress, 68);
VARNEL_AT(NET_CONFIG_INFO, subnetMask, 72);
VARNEL_AT(NET_CONFIG_INFO, gateway, 76);
VARNEL_AT(NET_CONFIG_INFO, httpPort, 80);
VARNEL_AT(NET_CONFIG_INFO, tcpPort, 84);
VARNEL_AT(NET_CONFIG_INFO, transferPolicy, 108);
VARNEL_AT(NET_CONFIG_INFO, highSpeedDownload, 112);
VARNEL_AT(NET_CONFIG_INFO, mac, 113);
VARNEL_AT(NET_CONFIG_INFO, dhcpOn, 148);
VARNEL_AT(NET_CONFIG_INFO, primaryDns, 280);
VARNEL_AT(NET_CONFIG_INFO, secondaryDns, 284);
VARNEL_AT(NET_CONFIG_INFO, onvifPort, 512);
VARNEL_AT(NET_CONFIG_INFO, rtspOn, 2568);
VARNEL_AT(NET_CONFIG_INFO, rtspPort, 2640);
VARNEL_SIZE(CONFIG_RTSP, 412);
// Ties this structure to NET_CONFIG_INFO: rtspPort at 2640 less the start of the part at 2568
// gives 72.
VARNEL_AT(CONFIG_RTSP, port, 2640 - 2568);
VARNEL_SIZE(CONFIG_DAS, 264);
VARNEL_AT(CONFIG_DAS, serverPort, 68);
VARNEL_SIZE(CONFIG_CLOUD, 84);
VARNEL_AT(CONFIG_CLOUD, mtu, 4);
VARNEL_SIZE(CONFIG_EMAIL, 716);
VARNEL_AT(CONFIG_EMAIL, smtpPort, 72);
VARNEL_AT(CONFIG_EMAIL, userName, 76);
VARNEL_AT(CONFIG_EMAIL, sender, 209);
VARNEL_AT(CONFIG_EMAIL, recipient, 273);
VARNEL_AT(CONFIG_EMAIL, subject, 593);
VARNEL_SIZE(CONFIG_FTP, 472);
VARNEL_AT(CONFIG_FTP, port, 72);
VARNEL_AT(CONFIG_FTP, remotePath, 208);
VARNEL_AT(CONFIG_FTP, maxFileLength, 468);
VARNEL_SIZE(CONFIG_DDNS_LIST, 324);
VARNEL_SIZE(CONFIG_DDNS_ENTRY, 336);
VARNEL_AT(CONFIG_DDNS_ENTRY, domain, 66);
VARNEL_AT(CONFIG_DDNS_ENTRY, userName, 204);
VARNEL_AT(CONFIG_DDNS_ENTRY, password, 268);
VARNEL_SIZE(CONFIG_DDNS, 1680);
VARNEL_SIZE(CONFIG_PPPOE, 212);
VARNEL_AT(CONFIG_PPPOE, userName, 76);
VARNEL_AT(CONFIG_PPPOE, ipAddress, 208);
VARNEL_SIZE(CONFIG_IPFILTER, 516);
VARNEL_AT(CONFIG_IPFILTER, blackList, 4);
VARNEL_SIZE(CONFIG_NTP, 216);
VARNEL_AT(CONFIG_NTP, port, 72);
VARNEL_AT(CONFIG_NTP, updateMinutes, 208);
VARNEL_AT(CONFIG_NTP, timeZone, 212);
VARNEL_SIZE(CONFIG_ARSP_ENTRY, 344);
VARNEL_AT(CONFIG_ARSP_ENTRY, updateInterval, 68);
VARNEL_AT(CONFIG_ARSP_ENTRY, hostIp, 136);
VARNEL_AT(CONFIG_ARSP_ENTRY, hostPort, 204);
VARNEL_AT(CONFIG_ARSP_ENTRY, password, 272);
VARNEL_SIZE(CONFIG_ARSP, 1720);
VARNEL_SIZE(CONFIG_3G, 332);
VARNEL_AT(CONFIG_3G, ipAddress, 264);
VARNEL_SIZE(CONFIG_MOBILE, 208);
VARNEL_AT(CONFIG_MOBILE, port, 72);
VARNEL_SIZE(CONFIG_UPNP, 16);
VARNEL_SIZE(CONFIG_WIFI, 420);
VARNEL_AT(CONFIG_WIFI, enable, 136);
VARNEL_AT(CONFIG_WIFI, channel, 176);
VARNEL_AT(CONFIG_WIFI, authMode, 180);
VARNEL_AT(CONFIG_WIFI, keyType, 276);
VARNEL_AT(CONFIG_WIFI, ipAddress, 408);
VARNEL_AT(CONFIG_WIFI, gateway, 416);
VARNEL_SIZE(CONFIG_ALARMCENTER_ENTRY, 276);
VARNEL_AT(CONFIG_ALARMCENTER_ENTRY, serverName, 68);
VARNEL_AT(CONFIG_ALARMCENTER_ENTRY, serverPort, 136);
VARNEL_AT(CONFIG_ALARMCENTER_ENTRY, alarmReport, 272);
VARNEL_SIZE(CONFIG_ALARMCENTER, 1380);
VARNEL_SIZE(CONFIG_PMS, 232);
VARNEL_AT(CONFIG_PMS, enable, 4);
VARNEL_AT(CONFIG_PMS, serverName, 5);
VARNEL_AT(CONFIG_PMS, port, 72);
VARNEL_AT(CONFIG_PMS, boxId, 76);
VARNEL_AT(CONFIG_PMS, maxSubscribers, 228);
VARNEL_SIZE(CONFIG_PHONE, 56);
VARNEL_AT(CONFIG_PHONE, sendTimes, 52);
VARNEL_SIZE(CONFIG_PHONE_MMS, 140);
VARNEL_AT(CONFIG_PHONE_MMS, gatewayDomain, 49);
VARNEL_AT(CONFIG_PHONE_MMS, gatewayPort, 92);
VARNEL_AT(CONFIG_PHONE_MMS, mmscPort, 136);
VARNEL_SIZE(CONFIG_DOMAINSERVER, 228);
VARNEL_AT(CONFIG_DOMAINSERVER, port, 72);
VARNEL_AT(CONFIG_DOMAINSERVER, password, 140);
VARNEL_SIZE(CONFIG_GODEYE, 140);
VARNEL_AT(CONFIG_GODEYE, mainPort, 68);
VARNEL_AT(CONFIG_GODEYE, extraPort, 136);
VARNEL_SIZE(CONFIG_KEYBOARD, 2104);
VARNEL_AT(CONFIG_KEYBOARD, port, 8);
VARNEL_AT(CONFIG_KEYBOARD, address, 44);
VARNEL_AT(CONFIG_KEYBOARD, transferProtocolCount, 48);
VARNEL_AT(CONFIG_KEYBOARD, keyboardProtocolCount, 1076);
VARNEL_SIZE(CONFIG_LOCALSDK, 144);
VARNEL_AT(CONFIG_LOCALSDK, ipAddress, 136);
VARNEL_AT(CONFIG_LOCALSDK, port, 140);
VARNEL_SIZE(CONFIG_SPVMN, 9064);
VARNEL_SIZE(CONFIG_VPN, 212);
VARNEL_AT(CONFIG_VPN, enable, 4);
VARNEL_AT(CONFIG_VPN, serverIp, 8);
VARNEL_AT(CONFIG_VPN, address, 140);
VARNEL_AT(CONFIG_VPN, port, 208);
VARNEL_SIZE(CONFIG_IPV6, 168);
VARNEL_AT(CONFIG_IPV6, address, 33);
VARNEL_AT(CONFIG_IPV6, gateway, 97);
VARNEL_AT(CONFIG_IPV6, prefixLength, 164);
VARNEL_SIZE(CONFIG_TUTK, 392);
VARNEL_AT(CONFIG_TUTK, uid, 72);
VARNEL_SIZE(SDK_NetWifiDevice, 140);
VARNEL_AT(SDK_NetWifiDevice, signalLevel, 36);
VARNEL_AT(SDK_NetWifiDevice, authText, 44);
VARNEL_SIZE(SDK_NetWifiDeviceAll, 4484);
VARNEL_SIZE(DISK_PARTITION_INFO, 160);
VARNEL_AT(DISK_PARTITION_INFO, recordStart, 24);
VARNEL_AT(DISK_PARTITION_INFO, recordEnd, 56);
VARNEL_SIZE(DISK_INFO, 648);
VARNEL_SIZE(STORAGEDEVICEINFO_CONFIG, 10408);
VARNEL_AT(STORAGEDEVICEINFO_CONFIG, disks, 8);
VARNEL_AT(STORAGEDEVICEINFO_CONFIG, action, 10376);
VARNEL_AT(STORAGEDEVICEINFO_CONFIG, snapshotMb, 10396);
VARNEL_SIZE(WEEK_SCHEDULE_INFO, 1176);
VARNEL_SIZE(RECORDSETTING_CONFIG, 1372);
VARNEL_AT(RECORDSETTING_CONFIG, preRecordSeconds, 8);
VARNEL_AT(RECORDSETTING_CONFIG, redundancy, 12);
VARNEL_AT(RECORDSETTING_CONFIG, recordMinutes, 16);
VARNEL_AT(RECORDSETTING_CONFIG, recordMode, 20);
VARNEL_AT(RECORDSETTING_CONFIG, schedule, 24);
VARNEL_AT(RECORDSETTING_CONFIG, triggers, 1200);
VARNEL_AT(RECORDSETTING_CONFIG, usbOn, 1369);
VARNEL_AT(RECORDSETTING_CONFIG, sdOn, 1370);
VARNEL_SIZE(SDK_SnapshotConfig, 1356);
VARNEL_AT(SDK_SnapshotConfig, snapshotMode, 8);
VARNEL_AT(SDK_SnapshotConfig, schedule, 12);
VARNEL_AT(SDK_SnapshotConfig, triggers, 1188);
VARNEL_SIZE(ENCODE_STREAM_INFO, 132);
VARNEL_AT(ENCODE_STREAM_INFO, bitRate, 20);
VARNEL_AT(ENCODE_STREAM_INFO, videoOn, 40);
VARNEL_SIZE(SDK_VIDEO_FORMAT, 32);
VARNEL_SIZE(ENCODE_CHANNEL_INFO, 396);
VARNEL_SIZE(ENCODE_PROFILE_INFO, 24);
VARNEL_SIZE(ENCODE_CONFIG_INFO, 3915212);
VARNEL_AT(ENCODE_CONFIG_INFO, profileMode, 6);
VARNEL_AT(ENCODE_CONFIG_INFO, channelCount, 12);
VARNEL_AT(ENCODE_CONFIG_INFO, maxMainFrameRate, 24);
VARNEL_AT(ENCODE_CONFIG_INFO, deviceCapacity, 1252640);
VARNEL_AT(ENCODE_CONFIG_INFO, equalShare, 1252644);
VARNEL_AT(ENCODE_CONFIG_INFO, channelLimits, 1252648);
VARNEL_AT(ENCODE_CONFIG_INFO, extraMasks, 1254348);
VARNEL_AT(ENCODE_CONFIG_INFO, channels, 3879628);
VARNEL_AT(ENCODE_CONFIG_INFO, videoStandard, 3905088);
VARNEL_AT(ENCODE_CONFIG_INFO, profiles, 3913324);
VARNEL_AT(ENCODE_CONFIG_INFO, mainResolutions, 3914884);
VARNEL_AT(ENCODE_CONFIG_INFO, extraResolutions, 3915012);
VARNEL_AT(ENCODE_CONFIG_INFO, mainCompressions, 3915140);
VARNEL_AT(ENCODE_CONFIG_INFO, extraCompressions, 3915176);
VARNEL_SIZE(PTZ_CHANNEL_INFO, 60);
VARNEL_SIZE(PTZ_CONFIG_INFO, 17172);
VARNEL_AT(PTZ_CONFIG_INFO, channels, 3084);
VARNEL_AT(PTZ_CONFIG_INFO, protocolCount, 6924);
VARNEL_AT(PTZ_CONFIG_INFO, protocols, 6928);
VARNEL_SIZE(CAMERA_PARAM_INFO, 23288);
VARNEL_SIZE(EVENT_LINKAGE_INFO, 2552);
VARNEL_SIZE(PTZ_LINK_INFO, 8);
VARNEL_AT(EVENT_LINKAGE_INFO, recordDelay, 128);
VARNEL_AT(EVENT_LINKAGE_INFO, tourMask, 132);
VARNEL_AT(EVENT_LINKAGE_INFO, snapshotMask, 260);
VARNEL_AT(EVENT_LINKAGE_INFO, alarmOutMask, 388);
VARNEL_AT(EVENT_LINKAGE_INFO, interval, 644);
VARNEL_AT(EVENT_LINKAGE_INFO, alarmOutDelay, 648);
VARNEL_AT(EVENT_LINKAGE_INFO, ptz, 652);
VARNEL_AT(EVENT_LINKAGE_INFO, schedule, 1164);
VARNEL_AT(EVENT_LINKAGE_INFO, recordOn, 2340);
VARNEL_AT(EVENT_LINKAGE_INFO, saved, 2344);
VARNEL_AT(EVENT_LINKAGE_INFO, ftp, 2350);
VARNEL_AT(EVENT_LINKAGE_INFO, writeLog, 2352);
VARNEL_AT(EVENT_LINKAGE_INFO, mobileMessage, 2547);
VARNEL_SIZE(LINKAGE_CAPS, 20);
VARNEL_SIZE(MOTION_ALARM_CONFIG_INFO, 2720);
VARNEL_AT(MOTION_ALARM_CONFIG_INFO, enable, 28);
VARNEL_AT(MOTION_ALARM_CONFIG_INFO, sensitivity, 32);
VARNEL_AT(MOTION_ALARM_CONFIG_INFO, region, 36);
VARNEL_AT(MOTION_ALARM_CONFIG_INFO, linkage, 164);
VARNEL_AT(MOTION_ALARM_CONFIG_INFO, regionPresent, 2716);
VARNEL_SIZE(SHELTER_ALARM_CONFIG_INFO, 2580);
VARNEL_AT(SHELTER_ALARM_CONFIG_INFO, enable, 20);
VARNEL_AT(SHELTER_ALARM_CONFIG_INFO, sensitivity, 24);
VARNEL_AT(SHELTER_ALARM_CONFIG_INFO, linkage, 28);
VARNEL_SIZE(VIDEO_LOSS_ALARM_CONFIG_INFO, 2576);
VARNEL_AT(VIDEO_LOSS_ALARM_CONFIG_INFO, enable, 20);
VARNEL_AT(VIDEO_LOSS_ALARM_CONFIG_INFO, linkage, 24);
VARNEL_SIZE(ABNORMAL_ALARM_CONFIG_INFO, 12828);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, offered, 5);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, netAbortRecord, 10);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, noDiskEnable, 16);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, storageFailureEnable, 2572);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, lowSpaceEnable, 5140);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, lowSpacePercent, 5144);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, netAbortEnable, 7716);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, ipConflictEnable, 10272);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, noDisk, 20);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, storageFailure, 2576);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, lowSpace, 5148);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, netAbort, 7720);
VARNEL_AT(ABNORMAL_ALARM_CONFIG_INFO, ipConflict, 10276);
VARNEL_SIZE(ALARM_IN_CONFIG_INFO, 166432);
VARNEL_AT(ALARM_IN_CONFIG_INFO, ftpOffered, 4);
VARNEL_AT(ALARM_IN_CONFIG_INFO, localAlarm, 163868);
VARNEL_AT(ALARM_IN_CONFIG_INFO, recordOffered, 9);
VARNEL_AT(ALARM_IN_CONFIG_INFO, localInputs, 12);
VARNEL_AT(ALARM_IN_CONFIG_INFO, alarmOutputs, 24);
VARNEL_AT(ALARM_IN_CONFIG_INFO, ipcAlarm, 28);
VARNEL_SIZE(ALARM_IN_LOCAL_INFO, 2560);
VARNEL_SIZE(ALARM_OUT_CONFIG_INFO, 528);
VARNEL_AT(ALARM_OUT_CONFIG_INFO, outputCount, 12);
VARNEL_AT(ALARM_OUT_CONFIG_INFO, outputs, 16);
VARNEL_SIZE(_USER_INFO, 6536);
VARNEL_AT(_USER_INFO, rights, 4);
VARNEL_AT(_USER_INFO, group, 6404);
VARNEL_AT(_USER_INFO, name, 6468);
VARNEL_AT(_USER_INFO, shareable, 6533);
VARNEL_SIZE(_USER_GROUP_INFO, 6468);
VARNEL_AT(_USER_GROUP_INFO, name, 36);
VARNEL_SIZE(_CONF_MODIFYUSER, 6568);
VARNEL_SIZE(_CONF_MODIFYGROUP, 6500);
VARNEL_SIZE(_CONF_MODIFY_PSW, 96);
VARNEL_SIZE(USER_MANAGE_INFO, 721972);
VARNEL_SIZE(DIGIT_REMOTE_CONFIG_INFO, 604);
VARNEL_AT(DIGIT_REMOTE_CONFIG_INFO, password, 65);
VARNEL_AT(DIGIT_REMOTE_CONFIG_INFO, protocol, 260);
VARNEL_AT(DIGIT_REMOTE_CONFIG_INFO, configName, 276);
VARNEL_AT(DIGIT_REMOTE_CONFIG_INFO, streamType, 344);
VARNEL_SIZE(DIGIT_CHANNEL_INFO, 19356);
VARNEL_AT(DIGIT_CHANNEL_INFO, syncTime, 16);
VARNEL_AT(DIGIT_CHANNEL_INFO, remoteConfigs, 20);
VARNEL_SIZE(DIGIT_CHANNEL_CONFIG_INFO, 1239336);
VARNEL_AT(DIGIT_CHANNEL_CONFIG_INFO, decodeLevels, 12);
VARNEL_AT(DIGIT_CHANNEL_CONFIG_INFO, decodeValue, 40);
VARNEL_AT(DIGIT_CHANNEL_CONFIG_INFO, channels, 296);
VARNEL_AT(DIGIT_CHANNEL_CONFIG_INFO, timeMode, 1239080);
VARNEL_SIZE(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, 216);
VARNEL_AT(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, hostIp, 136);
VARNEL_AT(DIGITAL_CHANNAEL_REMOTE_CHANNEL_INFO, hostGateway, 144);
VARNEL_SIZE(SDK_CONFIG_NET_COMMON, 144);
VARNEL_AT(SDK_CONFIG_NET_COMMON, webPort, 76);
VARNEL_AT(SDK_CONFIG_NET_COMMON, protocolKind, 96);
VARNEL_AT(SDK_CONFIG_NET_COMMON, macText, 109);
VARNEL_SIZE(SDK_NetDevListEntry, 400);
VARNEL_AT(SDK_NetDevListEntry, servicePort, 240);
VARNEL_AT(SDK_NetDevListEntry, protocolKind, 256);
VARNEL_AT(SDK_NetDevListEntry, macText, 269);
VARNEL_SIZE(SDK_NetDevList, 102404);
VARNEL_SIZE(SDK_LocalDevList, 210000);
VARNEL_SIZE(SDK_IPSetCfg, 220);
VARNEL_AT(SDK_IPSetCfg, userName, 152);
VARNEL_AT(SDK_IPSetCfg, password, 184);
VARNEL_AT(SDK_IPSetCfg, value, 216);
VARNEL_SIZE(SDK_NetDecorderChnStatus, 214);
VARNEL_SIZE(SDK_NetDecorderChnStatusAll, 13696);
VARNEL_SIZE(SDK_ChannelNameConfigAll, 4096);
#undef VARNEL_SIZE
#undef VARNEL_AT
#endif

#endif
