// The configuration blocks the Device Config pages edit, as they cross the library boundary:
// fixed sizes, little-endian 32-bit integers and one-byte flags at fixed places. The structs
// are never cast onto a block: they exist so that every size and offset is written down once and
// checked by the compiler; pages read and write through CBlockFields with the offsets below.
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

#undef CFG_SIZE
#undef CFG_AT

// Where a field lies: offsetof over the structs above, for CBlockFields.
#define CFG_OFFSET(type, field) static_cast<int>(offsetof(cfg::type, field))

// Configuration ids the pages of this folder edit.
enum ConfigId {
    IdSystemFunction = 0,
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
    IdUart = 65,
};

// Limits the blocks themselves set: the masks hold 128 entries, the PTZ table 64 channels.
constexpr int kMaxLinkageChannels = 64;
constexpr int kMaxAlarmOutputs = 128;
constexpr int kMaskEntries = 128;

} // namespace cfg
