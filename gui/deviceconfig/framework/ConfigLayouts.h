// The configuration blocks the Device Config pages edit, as they cross the library boundary:
// fixed sizes, little-endian 32-bit integers and one-byte flags at fixed places. The structs
// are never cast onto a block: they exist so that every size and offset is written down once and
// checked by the compiler; pages read and write through CBlockFields with the offsets below.
// The page table sizes its blocks by them, and the layouts' test compares every size with the
// library's own list (ConfigIdBlocks.h), which the GUI cannot include.
//
// A block is always the page's own copy of what the device sent; every byte a page does not
// edit goes back as it came, so "reserved" below means "carried", never "zero".
#pragma once

#include <cstddef>
#include <cstdint>

namespace cfg {

#pragma pack(push, 1)

// Id 0: one capability byte per device function.
struct SystemFunction {
    uint8_t bytes[150];
};

// The capability bytes the window and its containers read (non-zero: the device offers it).
enum Capability {
    CapSnapshot = 2,
    CapMotionDetect = 7,
    CapBlindDetect = 8,
    CapVideoLoss = 9,
    CapLocalAlarm = 10, // alarm inputs and outputs of the device itself
    CapNetAlarm = 11,   // alarm inputs of its IP channels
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

// The device's own accounts. Every text is a char[32] of UTF-8 with its terminator; the counts
// are as the device sent them, so every reader clamps them to the arrays.
constexpr int kAccountText = 32;
constexpr int kMaxAccountRights = 200;
constexpr int kMaxAccountGroups = 50;
constexpr int kMaxAccountUsers = 60;

// A user: an entry of the database, and the add (53) and delete (58) requests.
struct UserRecord {
    int32_t rightCount;
    char rights[kMaxAccountRights][kAccountText];
    char group[kAccountText];
    char memo[kAccountText];
    char name[kAccountText];
    char password[kAccountText];
    uint8_t reserved; // the device's own accounts; never set by a client
    uint8_t shareable;
    uint8_t padding[2];
};

// A group: an entry of the database, and the add (54) and delete (59) requests. Unlike a user
// it keeps its texts before its rights.
struct GroupRecord {
    int32_t rightCount;
    char memo[kAccountText];
    char name[kAccountText];
    char rights[kMaxAccountRights][kAccountText];
};

// Ids 52 and 60: the rights the device offers, its groups and its users.
struct AccountDatabase {
    int32_t rightCount;
    char rights[kMaxAccountRights][kAccountText];
    int32_t groupCount;
    GroupRecord groups[kMaxAccountGroups];
    int32_t userCount;
    UserRecord users[kMaxAccountUsers];
};

// Id 55: the user named first gets the record that follows.
struct ModifyUser {
    char userName[kAccountText];
    UserRecord user;
};

// Id 56.
struct ModifyGroup {
    char groupName[kAccountText];
    GroupRecord group;
};

// Id 57.
struct ModifyPassword {
    char userName[kAccountText];
    char oldPassword[kAccountText];
    char newPassword[kAccountText];
};

// One entry of a linkage record's PTZ table.
struct PtzLink {
    int32_t operation; // 0 none, 1 preset, 2 cruise, 3 pattern
    int32_t number;
};

// One of a day's six time sections; the second words are carried, never shown.
struct TimeSection {
    int32_t enable;
    int32_t startHour, startMinute, startSecond;
    int32_t endHour, endMinute, endSecond;
};

// Seven days from Sunday, six sections a day.
struct WeekSchedule {
    TimeSection sections[7][6];
};

// What a device does when one of its events fires; embedded in ids 44 to 48.
struct EventLinkage {
    uint8_t recordMask[128];
    int32_t recordDelay;
    uint8_t tourMask[128];
    uint8_t snapshotMask[128];
    uint8_t alarmOutMask[128];
    uint8_t reserved0[128];
    int32_t interval;
    int32_t alarmOutDelay;
    PtzLink ptz[64];
    WeekSchedule schedule;
    uint8_t recordOn, tourOn, snapshotOn, alarmOutOn;
    uint8_t saved; // every save sets it
    uint8_t showMessage, sendEmail, phoneReport, buzzer;
    uint8_t reserved1;
    uint8_t ftp;
    uint8_t reserved2;
    uint8_t writeLog;
    uint8_t reserved3[194];
    uint8_t mobileMessage;
    uint8_t multimedia;
    uint8_t reserved4[3];
};

// The head the three detection blocks share: offered linkage rows and the counts.
struct DetectionHead {
    uint8_t phoneReport, record, snapshot, ftp, ptz, writeLog;
    uint8_t reserved[2];
    int32_t channels1, channels2;
    int32_t alarmOutputs;
};

// Id 44: the five exception events.
struct Exception {
    uint8_t phoneReport, email, buzzer;
    uint8_t reserved0[2];
    uint8_t offered[5]; // events 3, 4, 2, 1, 0
    uint8_t netAbortRecord[2];
    uint8_t reserved1[4];
    uint8_t noDiskEnable;
    uint8_t reserved2[3];
    EventLinkage noDisk;
    uint8_t storageFailureEnable;
    uint8_t reserved3[3];
    EventLinkage storageFailure;
    uint8_t reserved4[12];
    uint8_t lowSpaceEnable;
    uint8_t reserved5[3];
    int32_t lowSpacePercent;
    EventLinkage lowSpace;
    uint8_t reserved6[16];
    uint8_t netAbortEnable;
    uint8_t reserved7[3];
    EventLinkage netAbort;
    uint8_t ipConflictEnable;
    uint8_t reserved8[3];
    EventLinkage ipConflict;
};

// Id 45.
struct Motion {
    DetectionHead head;
    int32_t regionRows, regionColumns;
    uint8_t enable;
    uint8_t reserved0[3];
    int32_t sensitivity; // 1 lowest to 6 highest
    uint32_t region[32]; // word per grid row, bit per column
    EventLinkage linkage;
    uint8_t regionPresent;
    uint8_t reserved1[3];
};

// Id 46.
struct Blind {
    DetectionHead head;
    uint8_t enable;
    uint8_t reserved0[3];
    int32_t sensitivity;
    EventLinkage linkage;
};

// Id 47.
struct VideoLoss {
    DetectionHead head;
    uint8_t enable;
    uint8_t reserved0[3];
    EventLinkage linkage;
};

// One alarm input of id 48.
struct AlarmInRecord {
    uint8_t enable;
    uint8_t reserved0[3];
    int32_t sensorType; // 0 normally closed, 1 normally open
    EventLinkage linkage;
};

// Id 48: the camera alarm of each digital channel, then the device's own.
struct AlarmIn {
    uint8_t phoneReport;
    uint8_t reserved0;
    uint8_t typeSelector;
    uint8_t reserved1;
    uint8_t ftp, writeLog;
    uint8_t reserved2[2];
    uint8_t ptz, record, snapshot;
    uint8_t ipcEnableEditable;
    int32_t localInputs;
    int32_t digitalChannels;
    int32_t analogChannels;
    int32_t alarmOutputs;
    AlarmInRecord ipc[64];
    AlarmInRecord local;
    uint8_t reserved3[4];
};

// One output of id 49.
struct AlarmOutEntry {
    int32_t mode;  // 0 auto, 1 manual, 2 closed
    int32_t state; // reported; every save writes 0
};

// Id 49.
struct AlarmOut {
    uint8_t reserved0[12];
    int32_t outputCount;
    AlarmOutEntry outputs[64];
};

// Id 65.
struct Uart {
    char function[32];
    uint8_t reserved0[4];
    int32_t dataBits, stopBits, parity, baudRate;
    uint8_t reserved1[3204];
};

// Id 35: a channel's record schedule.
struct Record {
    uint8_t alarmOffered, sdOffered, usbOffered;
    uint8_t reserved0[5];
    int32_t preRecordSeconds;
    uint8_t redundancy;
    uint8_t reserved1[3];
    int32_t recordMinutes;
    int32_t mode; // 0 closed, 1 manual, 2 by the schedule
    WeekSchedule schedule;
    uint32_t triggers[7][6]; // 1 general, 2 alarm, 4 detect; other bits are the device's
    uint8_t reserved2;
    uint8_t usbOn, sdOn;
    uint8_t reserved3;
};

// Id 36: a channel's snapshot schedule.
struct Snapshot {
    int32_t prePictures;
    uint8_t reserved0[4];
    int32_t mode;
    WeekSchedule schedule;
    uint32_t triggers[7][6];
};

// A moment of a disk's recorded period; words 3 and 7 are not read.
struct DiskTime {
    int32_t year, month, day, weekday, hour, minute, second, spare;
};

struct DiskPartition {
    int32_t type; // 0 read/write, 1 read-only, 3 redundant, 4 snapshot
    uint8_t reserved0[4];
    int32_t totalMb, freeMb;
    int32_t status; // 0 normal
    uint8_t reserved1[4];
    DiskTime recordStart, recordEnd;
    uint8_t reserved2[72];
};

struct Disk {
    int32_t number;
    int32_t partitionCount;
    DiskPartition partitions[4];
};

// Id 34: the disks, and the control area an action is written into.
struct Storage {
    uint8_t snapshotSupported, actionsAllowed;
    uint8_t reserved0[2];
    int32_t diskCount;
    Disk disks[16];
    int32_t action; // 0 set type, 1 recover, 2 partition, 3 format
    int32_t diskIndex, partition, newType;
    int32_t recordMb, snapshotMb;
    uint8_t reserved1[8];
};

// Id 38: the categories a device can restore.
struct ResumeDefault {
    uint8_t offered[3]; // common, camera, encode
    uint8_t restore[10];
    uint8_t reserved;
};

// The newest firmware an online check found.
struct OnlineVersion {
    char name[128]; // the version follows the first "_V"
    char date[16];  // yyyy-mm-dd
};

// Id 66: automatic maintenance (bytes 0 to 95) and the firmware facts after it.
struct Maintenance {
    uint8_t upgradeCondition1;
    uint8_t reserved0[3];
    int32_t rebootDay; // 0 never, 1 every day, 2 Sunday to 8 Saturday
    int32_t rebootHour;
    int32_t deleteDays; // 0 or less: never
    uint8_t upgradeCondition2;
    uint8_t reserved1[67];
    uint8_t autoOnlineUpgrade;
    uint8_t reserved2[11];
    char firmwareName[64];
    int32_t buildYear, buildMonth, buildDay;
    uint8_t reserved3[20];
    int32_t onlineCheck; // 0 or less: the check failed
    uint8_t onlineOffered;
    uint8_t reserved4[3];
    int32_t onlineVersions;
    OnlineVersion online;
    uint8_t reserved5[2736];
};

// Id 67: an exported configuration, or one to import.
struct ImportExport {
    int32_t length;
    char name[64];
    uint8_t data[65536];
};

// Id 2 (and id 10, a copy of its own): the device's wired network settings. Addresses hold
// their first octet at the lowest offset.
struct NetCommon {
    uint8_t dhcpOffered;
    uint8_t reserved0;
    uint8_t onvifOffered;
    uint8_t reserved1[65];
    uint8_t ip[4];
    uint8_t submask[4];
    uint8_t gateway[4];
    int32_t httpPort;
    int32_t tcpPort;
    uint8_t reserved2[20];
    int32_t transPolicy; // 0 adaptive, 1 quality, 2 fluency, 3 transmission (IP cameras)
    uint8_t highSpeedDownload;
    char mac[35];
    uint8_t dhcpOn;
    uint8_t reserved3[131];
    uint8_t primaryDns[4];
    uint8_t secondaryDns[4];
    uint8_t reserved4[224];
    int32_t onvifPort;
    uint8_t reserved5[2052];
    uint8_t rtspOn; // the RTSP part, which id 10 alone sends, starts here
    uint8_t reserved6[71];
    int32_t rtspPort;
    uint8_t reserved7[336];
};

// Id 3.
struct Das {
    uint8_t enable;
    char serverAddress[64];
    uint8_t reserved0[3];
    int32_t serverPort;
    char userName[64];
    char password[64];
    char serialNo[64];
};

// Id 4.
struct Cloud {
    uint8_t enable;
    uint8_t reserved0[3];
    int32_t mtu;
    uint8_t reserved1[76];
};

// Id 5, and the test mail (id 6).
struct Email {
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
    char recipient[32]; // "none": no recipient
    uint8_t reserved3[288];
    char subject[64];
    uint8_t reserved4[59];
};

// Id 7.
struct Ftp {
    uint8_t enable;
    uint8_t reserved0[3];
    char server[64];
    uint8_t reserved1[4];
    int32_t port;
    char userName[64];
    char password[64];
    uint8_t anonymous;
    uint8_t reserved2[3];
    char remotePath[260];
    int32_t maxFileLength; // megabytes
};

// One service of id 8.
struct DdnsEntry {
    uint8_t enable;
    uint8_t reserved0[65];
    char domain[64];
    uint8_t reserved1[74];
    char userName[64];
    char password[64];
    uint8_t reserved2[4];
};

// Id 8: the services the device offers (never sent back), then their settings.
struct Ddns {
    int32_t count; // room for kMaxDdnsServices
    char names[5][64];
    DdnsEntry entries[5];
};

// Id 9.
struct Pppoe {
    uint8_t enable;
    uint8_t reserved0[75];
    char userName[64];
    char password[64];
    uint8_t reserved1[4];
    uint8_t ip[4];
};

#pragma pack(pop)

#define CFG_SIZE(type, bytes) static_assert(sizeof(type) == (bytes), #type " is " #bytes " bytes")
#define CFG_AT(type, field, at) static_assert(offsetof(type, field) == (at), #type "::" #field " at " #at)

CFG_SIZE(SystemFunction, 150);
CFG_SIZE(UserRecord, 6536);
CFG_AT(UserRecord, rights, 4);
CFG_AT(UserRecord, group, 6404);
CFG_AT(UserRecord, memo, 6436);
CFG_AT(UserRecord, name, 6468);
CFG_AT(UserRecord, password, 6500);
CFG_AT(UserRecord, reserved, 6532);
CFG_AT(UserRecord, shareable, 6533);
CFG_SIZE(GroupRecord, 6468);
CFG_AT(GroupRecord, memo, 4);
CFG_AT(GroupRecord, name, 36);
CFG_AT(GroupRecord, rights, 68);
CFG_SIZE(AccountDatabase, 721972);
CFG_AT(AccountDatabase, rights, 4);
CFG_AT(AccountDatabase, groupCount, 6404);
CFG_AT(AccountDatabase, groups, 6408);
CFG_AT(AccountDatabase, userCount, 329808);
CFG_AT(AccountDatabase, users, 329812);
CFG_SIZE(ModifyUser, 6568);
CFG_AT(ModifyUser, user, 32);
CFG_SIZE(ModifyGroup, 6500);
CFG_AT(ModifyGroup, group, 32);
CFG_SIZE(ModifyPassword, 96);
CFG_AT(ModifyPassword, oldPassword, 32);
CFG_AT(ModifyPassword, newPassword, 64);
CFG_SIZE(PtzLink, 8);
CFG_SIZE(TimeSection, 28);
CFG_SIZE(WeekSchedule, 1176);
CFG_SIZE(EventLinkage, 2552);
CFG_AT(EventLinkage, recordDelay, 128);
CFG_AT(EventLinkage, tourMask, 132);
CFG_AT(EventLinkage, snapshotMask, 260);
CFG_AT(EventLinkage, alarmOutMask, 388);
CFG_AT(EventLinkage, interval, 644);
CFG_AT(EventLinkage, alarmOutDelay, 648);
CFG_AT(EventLinkage, ptz, 652);
CFG_AT(EventLinkage, schedule, 1164);
CFG_AT(EventLinkage, recordOn, 2340);
CFG_AT(EventLinkage, tourOn, 2341);
CFG_AT(EventLinkage, snapshotOn, 2342);
CFG_AT(EventLinkage, alarmOutOn, 2343);
CFG_AT(EventLinkage, saved, 2344);
CFG_AT(EventLinkage, showMessage, 2345);
CFG_AT(EventLinkage, sendEmail, 2346);
CFG_AT(EventLinkage, phoneReport, 2347);
CFG_AT(EventLinkage, buzzer, 2348);
CFG_AT(EventLinkage, ftp, 2350);
CFG_AT(EventLinkage, writeLog, 2352);
CFG_AT(EventLinkage, mobileMessage, 2547);
CFG_AT(EventLinkage, multimedia, 2548);
CFG_SIZE(DetectionHead, 20);
CFG_AT(DetectionHead, ptz, 4);
CFG_AT(DetectionHead, writeLog, 5);
CFG_AT(DetectionHead, channels1, 8);
CFG_AT(DetectionHead, alarmOutputs, 16);
CFG_SIZE(Exception, 12828);
CFG_AT(Exception, offered, 5);
CFG_AT(Exception, netAbortRecord, 10);
CFG_AT(Exception, noDiskEnable, 16);
CFG_AT(Exception, noDisk, 20);
CFG_AT(Exception, storageFailureEnable, 2572);
CFG_AT(Exception, storageFailure, 2576);
CFG_AT(Exception, lowSpaceEnable, 5140);
CFG_AT(Exception, lowSpacePercent, 5144);
CFG_AT(Exception, lowSpace, 5148);
CFG_AT(Exception, netAbortEnable, 7716);
CFG_AT(Exception, netAbort, 7720);
CFG_AT(Exception, ipConflictEnable, 10272);
CFG_AT(Exception, ipConflict, 10276);
CFG_SIZE(Motion, 2720);
CFG_AT(Motion, regionRows, 20);
CFG_AT(Motion, regionColumns, 24);
CFG_AT(Motion, enable, 28);
CFG_AT(Motion, sensitivity, 32);
CFG_AT(Motion, region, 36);
CFG_AT(Motion, linkage, 164);
CFG_AT(Motion, regionPresent, 2716);
CFG_SIZE(Blind, 2580);
CFG_AT(Blind, enable, 20);
CFG_AT(Blind, sensitivity, 24);
CFG_AT(Blind, linkage, 28);
CFG_SIZE(VideoLoss, 2576);
CFG_AT(VideoLoss, enable, 20);
CFG_AT(VideoLoss, linkage, 24);
CFG_SIZE(AlarmInRecord, 2560);
CFG_AT(AlarmInRecord, sensorType, 4);
CFG_AT(AlarmInRecord, linkage, 8);
CFG_SIZE(AlarmIn, 166432);
CFG_AT(AlarmIn, typeSelector, 2);
CFG_AT(AlarmIn, ftp, 4);
CFG_AT(AlarmIn, ptz, 8);
CFG_AT(AlarmIn, ipcEnableEditable, 11);
CFG_AT(AlarmIn, localInputs, 12);
CFG_AT(AlarmIn, digitalChannels, 16);
CFG_AT(AlarmIn, analogChannels, 20);
CFG_AT(AlarmIn, alarmOutputs, 24);
CFG_AT(AlarmIn, ipc, 28);
CFG_AT(AlarmIn, local, 163868);
CFG_SIZE(AlarmOutEntry, 8);
CFG_SIZE(AlarmOut, 528);
CFG_AT(AlarmOut, outputCount, 12);
CFG_AT(AlarmOut, outputs, 16);
CFG_SIZE(Uart, 3256);
CFG_AT(Uart, dataBits, 36);
CFG_AT(Uart, stopBits, 40);
CFG_AT(Uart, parity, 44);
CFG_AT(Uart, baudRate, 48);

CFG_SIZE(Record, 1372);
CFG_AT(Record, preRecordSeconds, 8);
CFG_AT(Record, redundancy, 12);
CFG_AT(Record, recordMinutes, 16);
CFG_AT(Record, mode, 20);
CFG_AT(Record, schedule, 24);
CFG_AT(Record, triggers, 1200);
CFG_AT(Record, usbOn, 1369);
CFG_AT(Record, sdOn, 1370);
CFG_SIZE(Snapshot, 1356);
CFG_AT(Snapshot, mode, 8);
CFG_AT(Snapshot, schedule, 12);
CFG_AT(Snapshot, triggers, 1188);
CFG_SIZE(DiskTime, 32);
CFG_SIZE(DiskPartition, 160);
CFG_AT(DiskPartition, totalMb, 8);
CFG_AT(DiskPartition, freeMb, 12);
CFG_AT(DiskPartition, status, 16);
CFG_AT(DiskPartition, recordStart, 24);
CFG_AT(DiskPartition, recordEnd, 56);
CFG_SIZE(Disk, 648);
CFG_AT(Disk, partitions, 8);
CFG_SIZE(Storage, 10408);
CFG_AT(Storage, diskCount, 4);
CFG_AT(Storage, disks, 8);
CFG_AT(Storage, action, 10376);
CFG_AT(Storage, diskIndex, 10380);
CFG_AT(Storage, partition, 10384);
CFG_AT(Storage, newType, 10388);
CFG_AT(Storage, recordMb, 10392);
CFG_AT(Storage, snapshotMb, 10396);
CFG_SIZE(ResumeDefault, 14);
CFG_AT(ResumeDefault, restore, 3);
CFG_SIZE(OnlineVersion, 144);
CFG_SIZE(Maintenance, 3084);
CFG_AT(Maintenance, rebootDay, 4);
CFG_AT(Maintenance, rebootHour, 8);
CFG_AT(Maintenance, deleteDays, 12);
CFG_AT(Maintenance, upgradeCondition2, 16);
CFG_AT(Maintenance, autoOnlineUpgrade, 84);
CFG_AT(Maintenance, firmwareName, 96);
CFG_AT(Maintenance, buildYear, 160);
CFG_AT(Maintenance, buildDay, 168);
CFG_AT(Maintenance, onlineCheck, 192);
CFG_AT(Maintenance, onlineOffered, 196);
CFG_AT(Maintenance, onlineVersions, 200);
CFG_AT(Maintenance, online, 204);
CFG_AT(OnlineVersion, date, 128);
CFG_SIZE(ImportExport, 65604);
CFG_AT(ImportExport, name, 4);
CFG_AT(ImportExport, data, 68);
CFG_SIZE(NetCommon, 2980);
CFG_AT(NetCommon, onvifOffered, 2);
CFG_AT(NetCommon, ip, 68);
CFG_AT(NetCommon, submask, 72);
CFG_AT(NetCommon, gateway, 76);
CFG_AT(NetCommon, httpPort, 80);
CFG_AT(NetCommon, tcpPort, 84);
CFG_AT(NetCommon, transPolicy, 108);
CFG_AT(NetCommon, highSpeedDownload, 112);
CFG_AT(NetCommon, mac, 113);
CFG_AT(NetCommon, dhcpOn, 148);
CFG_AT(NetCommon, primaryDns, 280);
CFG_AT(NetCommon, secondaryDns, 284);
CFG_AT(NetCommon, onvifPort, 512);
CFG_AT(NetCommon, rtspOn, 2568);
CFG_AT(NetCommon, rtspPort, 2640);
CFG_SIZE(Das, 264);
CFG_AT(Das, serverAddress, 1);
CFG_AT(Das, serverPort, 68);
CFG_AT(Das, userName, 72);
CFG_AT(Das, password, 136);
CFG_AT(Das, serialNo, 200);
CFG_SIZE(Cloud, 84);
CFG_AT(Cloud, mtu, 4);
CFG_SIZE(Email, 716);
CFG_AT(Email, smtpServer, 4);
CFG_AT(Email, smtpPort, 72);
CFG_AT(Email, userName, 76);
CFG_AT(Email, password, 140);
CFG_AT(Email, ssl, 208);
CFG_AT(Email, sender, 209);
CFG_AT(Email, recipient, 273);
CFG_AT(Email, subject, 593);
CFG_SIZE(Ftp, 472);
CFG_AT(Ftp, server, 4);
CFG_AT(Ftp, port, 72);
CFG_AT(Ftp, userName, 76);
CFG_AT(Ftp, password, 140);
CFG_AT(Ftp, anonymous, 204);
CFG_AT(Ftp, remotePath, 208);
CFG_AT(Ftp, maxFileLength, 468);
CFG_SIZE(DdnsEntry, 336);
CFG_AT(DdnsEntry, domain, 66);
CFG_AT(DdnsEntry, userName, 204);
CFG_AT(DdnsEntry, password, 268);
CFG_SIZE(Ddns, 2004);
CFG_AT(Ddns, names, 4);
CFG_AT(Ddns, entries, 324);
CFG_SIZE(Pppoe, 212);
CFG_AT(Pppoe, userName, 76);
CFG_AT(Pppoe, password, 140);
CFG_AT(Pppoe, ip, 208);
// The network-service blocks of the further network pages. Texts are character arrays of the
// widths given; a page never writes past one.
#pragma pack(push, 1)

// Id 11: the IP filter; addresses hold the first octet at the lowest offset, 0 a free slot.
struct IpFilter {
    uint8_t enable;
    uint8_t reserved0[3];
    uint32_t blackList[64];
    uint32_t whiteList[64];
};

// Id 14: network time.
struct Ntp {
    uint8_t enable;
    uint8_t reserved0[3];
    char server[68];
    int32_t port;
    uint8_t reserved1[132];
    int32_t updateMinutes;
    int32_t timeZone;
};

// Id 15: five ARSP slots; "None" names a free one.
struct ArspEntry {
    uint8_t enable;
    char typeName[67];
    int32_t updateInterval;
    uint8_t reserved0[64];
    char hostIp[68];
    int32_t hostPort;
    char userName[64];
    char password[72];
};
struct Arsp {
    ArspEntry entries[5];
};

// Id 16: the wireless dial-up connection.
struct Wireless3G {
    uint8_t enable;
    uint8_t reserved0[3];
    int32_t networkType;
    char apn[64];
    char dialNumber[64];
    char userName[64];
    char password[64];
    uint8_t ipAddress[4];
    uint8_t reserved1[64];
};

// Id 17: the mobile service.
struct Mobile {
    uint8_t enable;
    uint8_t reserved0[71];
    int32_t port;
    uint8_t reserved1[132];
};

// Id 18: UPnP; only the switch is the operator's.
struct Upnp {
    uint8_t enable;
    uint8_t status;
    uint8_t reserved0[2];
    int32_t httpPort;
    int32_t tcpPort;
    int32_t mobilePort;
};

// Id 19: the Wi-Fi client.
struct Wifi {
    uint8_t dhcpOffered;
    uint8_t dhcpOn;
    uint8_t reserved0[134];
    uint8_t enable;
    char ssid[36];
    uint8_t reserved1[3];
    int32_t channel;
    char apText[32];
    char encrypType[32];
    char authMode[32];
    int32_t keyType;
    char key[128];
    uint8_t ipAddress[4];
    uint8_t subnetMask[4];
    uint8_t gateway[4];
};

// Id 20: the access points a search found.
struct WifiAp {
    char ssid[36];
    int32_t signalLevel;
    int32_t reserved0;
    char apText[32];
    char encrypType[32];
    char authMode[32];
};
struct WifiApList {
    int32_t count;
    WifiAp aps[32];
};

// Id 21: five alarm-centre slots; "NONE" names a free one.
struct AlarmCenterEntry {
    uint8_t enable;
    char protocol[67];
    char serverName[68];
    int32_t serverPort;
    uint8_t reserved0[132];
    uint8_t alarmReport;
    uint8_t logReport;
    uint8_t reserved1[2];
};
struct AlarmCenter {
    AlarmCenterEntry entries[5];
};

// Id 22: the push-message service; id 23 clears its counter.
struct Pms {
    uint8_t reserved0[4];
    uint8_t enable;
    char serverName[67];
    int32_t port;
    char boxId[152];
    int32_t maxSubscribers;
};

// Ids 24 and 25: phone numbers, and the multimedia messages that share their head.
struct Phone {
    uint8_t enable;
    char phone[3][16];
    uint8_t reserved0[3];
    int32_t sendTimes;
};
struct PhoneMms {
    uint8_t enable;
    char phone[3][16];
    char gatewayDomain[43];
    int32_t gatewayPort;
    char mmscDomain[40];
    int32_t mmscPort;
};

// Id 26: the domain server.
struct DomainServer {
    uint8_t enable;
    uint8_t reserved0[7];
    char serverName[64];
    int32_t port;
    char userName[64];
    char password[64];
    uint8_t reserved1[24];
};

// Id 27: GodEye; the extra address may fill its field without a terminator.
struct GodEye {
    uint8_t enable;
    char mainServer[67];
    int32_t mainPort;
    char extraServer[64];
    int32_t extraPort;
};

// Id 28: the network keyboard, with the protocols the device offers.
struct Keyboard {
    uint8_t enable;
    char transferProtocol[7];
    int32_t port;
    char keyboardProtocol[32];
    int32_t address;
    int32_t transferProtocolCount;
    char transferProtocols[32][32];
    int32_t keyboardProtocolCount;
    char keyboardProtocols[32][32];
};

// Id 29: the local SDK platform.
struct LocalSdk {
    int32_t enable;
    int32_t isp;
    char service[32];
    char id[32];
    char userName[32];
    char password[32];
    uint8_t ipAddress[4];
    int32_t port;
};

// Id 30: SPVMN, carried whole.
struct Spvmn {
    uint8_t bytes[9064];
};

// Id 31: the VPN client; byte 0 says whether the server is given by name.
struct Vpn {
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
};

// Id 32: static IPv6.
struct Ipv6 {
    uint8_t reserved0[33];
    char address[64];
    char gateway[64];
    uint8_t reserved1[3];
    int32_t prefixLength;
};

// Id 33: TUTK; the UID runs to the block's end.
struct Tutk {
    int32_t enable;
    uint8_t reserved0[68];
    char uid[320];
};

#pragma pack(pop)

CFG_SIZE(IpFilter, 516);
CFG_AT(IpFilter, blackList, 4);
CFG_AT(IpFilter, whiteList, 260);
CFG_SIZE(Ntp, 216);
CFG_AT(Ntp, server, 4);
CFG_AT(Ntp, port, 72);
CFG_AT(Ntp, updateMinutes, 208);
CFG_AT(Ntp, timeZone, 212);
CFG_SIZE(ArspEntry, 344);
CFG_AT(ArspEntry, updateInterval, 68);
CFG_AT(ArspEntry, hostIp, 136);
CFG_AT(ArspEntry, hostPort, 204);
CFG_AT(ArspEntry, userName, 208);
CFG_AT(ArspEntry, password, 272);
CFG_SIZE(Arsp, 1720);
CFG_SIZE(Wireless3G, 332);
CFG_AT(Wireless3G, networkType, 4);
CFG_AT(Wireless3G, apn, 8);
CFG_AT(Wireless3G, dialNumber, 72);
CFG_AT(Wireless3G, userName, 136);
CFG_AT(Wireless3G, password, 200);
CFG_AT(Wireless3G, ipAddress, 264);
CFG_SIZE(Mobile, 208);
CFG_AT(Mobile, port, 72);
CFG_SIZE(Upnp, 16);
CFG_AT(Upnp, httpPort, 4);
CFG_AT(Upnp, mobilePort, 12);
CFG_SIZE(Wifi, 420);
CFG_AT(Wifi, enable, 136);
CFG_AT(Wifi, ssid, 137);
CFG_AT(Wifi, channel, 176);
CFG_AT(Wifi, apText, 180);
CFG_AT(Wifi, encrypType, 212);
CFG_AT(Wifi, authMode, 244);
CFG_AT(Wifi, keyType, 276);
CFG_AT(Wifi, key, 280);
CFG_AT(Wifi, ipAddress, 408);
CFG_AT(Wifi, subnetMask, 412);
CFG_AT(Wifi, gateway, 416);
CFG_SIZE(WifiAp, 140);
CFG_AT(WifiAp, signalLevel, 36);
CFG_AT(WifiAp, apText, 44);
CFG_AT(WifiAp, encrypType, 76);
CFG_AT(WifiAp, authMode, 108);
CFG_SIZE(WifiApList, 4484);
CFG_AT(WifiApList, aps, 4);
CFG_SIZE(AlarmCenterEntry, 276);
CFG_AT(AlarmCenterEntry, serverName, 68);
CFG_AT(AlarmCenterEntry, serverPort, 136);
CFG_AT(AlarmCenterEntry, alarmReport, 272);
CFG_AT(AlarmCenterEntry, logReport, 273);
CFG_SIZE(AlarmCenter, 1380);
CFG_SIZE(Pms, 232);
CFG_AT(Pms, enable, 4);
CFG_AT(Pms, port, 72);
CFG_AT(Pms, boxId, 76);
CFG_AT(Pms, maxSubscribers, 228);
CFG_SIZE(Phone, 56);
CFG_AT(Phone, sendTimes, 52);
CFG_SIZE(PhoneMms, 140);
CFG_AT(PhoneMms, gatewayDomain, 49);
CFG_AT(PhoneMms, gatewayPort, 92);
CFG_AT(PhoneMms, mmscDomain, 96);
CFG_AT(PhoneMms, mmscPort, 136);
CFG_SIZE(DomainServer, 228);
CFG_AT(DomainServer, serverName, 8);
CFG_AT(DomainServer, port, 72);
CFG_AT(DomainServer, userName, 76);
CFG_AT(DomainServer, password, 140);
CFG_SIZE(GodEye, 140);
CFG_AT(GodEye, mainPort, 68);
CFG_AT(GodEye, extraServer, 72);
CFG_AT(GodEye, extraPort, 136);
CFG_SIZE(Keyboard, 2104);
CFG_AT(Keyboard, port, 8);
CFG_AT(Keyboard, keyboardProtocol, 12);
CFG_AT(Keyboard, address, 44);
CFG_AT(Keyboard, transferProtocolCount, 48);
CFG_AT(Keyboard, transferProtocols, 52);
CFG_AT(Keyboard, keyboardProtocolCount, 1076);
CFG_AT(Keyboard, keyboardProtocols, 1080);
CFG_SIZE(LocalSdk, 144);
CFG_AT(LocalSdk, service, 8);
CFG_AT(LocalSdk, id, 40);
CFG_AT(LocalSdk, userName, 72);
CFG_AT(LocalSdk, password, 104);
CFG_AT(LocalSdk, ipAddress, 136);
CFG_AT(LocalSdk, port, 140);
CFG_SIZE(Spvmn, 9064);
CFG_SIZE(Vpn, 212);
CFG_AT(Vpn, enable, 4);
CFG_AT(Vpn, serverIp, 8);
CFG_AT(Vpn, userName, 12);
CFG_AT(Vpn, password, 76);
CFG_AT(Vpn, address, 140);
CFG_AT(Vpn, serverName, 144);
CFG_AT(Vpn, port, 208);
CFG_SIZE(Ipv6, 168);
CFG_AT(Ipv6, address, 33);
CFG_AT(Ipv6, gateway, 97);
CFG_AT(Ipv6, prefixLength, 164);
CFG_SIZE(Tutk, 392);
CFG_AT(Tutk, uid, 72);

#undef CFG_SIZE
#undef CFG_AT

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
constexpr int kMaxLinkageChannels = 64;
constexpr int kMaxAlarmOutputs = 128;
constexpr int kMaskEntries = 128;
constexpr int kMaxDdnsServices = 5;

} // namespace cfg
