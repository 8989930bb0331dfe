// Quoril: the device SDK of the maker's own devices.
//
// Plain C functions, 32-bit integer handles, results as integers. A handle of 0 (or
// a result of 0 or less where a handle is expected) is a failure; the reason is then
// kept per thread and read with Quoril_GetLastError. Callbacks run on the SDK's own
// threads and must return quickly. Once a stop function (logout, stream stop,
// playback or download stop, talk stop, upgrade close) has returned, no callback
// fires any more for that handle.
#ifndef QUORIL_H
#define QUORIL_H

#include <stddef.h>
#include <stdint.h>

#if defined(QUORIL_BUILDING_LIBRARY)
#define QUORIL_API __attribute__((visibility("default")))
#else
#define QUORIL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Error codes (Quoril_GetLastError, and negative results of the calls that return one).
enum QuorilError {
    QUORIL_OK = 0,
    QUORIL_ERR_NOT_SUPPORTED = -10000,   // the SDK cannot do this
    QUORIL_ERR_NOT_INITIALISED = -10001, // Quoril_Init was not called
    QUORIL_ERR_INVALID_ARGUMENT = -10002,
    QUORIL_ERR_TIMEOUT = -10005, // the device did not answer in time
    QUORIL_ERR_NO_MEMORY = -10007,
    QUORIL_ERR_LOCAL_WRITE = -10008,      // a download's local file could not be written
    QUORIL_ERR_BUFFER_TOO_SMALL = -10009, // the answer does not fit; *returned says what would
    QUORIL_ERR_PROTOCOL = -10010,         // malformed or unexpected message from the peer
    QUORIL_ERR_MESSAGE_TOO_LONG = -10011,
    QUORIL_ERR_DEVICE_NO_SUPPORT = -11000, // the device does not know the request
    QUORIL_ERR_DEVICE_NO_COMMAND = -11001,
    QUORIL_ERR_DEVICE_BUSY = -11200,
    QUORIL_ERR_DEVICE_NO_RESOURCE = -11201,
    QUORIL_ERR_DEVICE_FAILED = -11202,
    QUORIL_ERR_NO_RIGHT = -11300,
    QUORIL_ERR_WRONG_PASSWORD = -11301,
    QUORIL_ERR_NO_SUCH_USER = -11302,
    QUORIL_ERR_USER_LOCKED = -11303,
    QUORIL_ERR_BLACK_LIST = -11304,
    QUORIL_ERR_NOT_CONNECTED = -11307, // login handle unknown, lost or logged out
    QUORIL_ERR_AUTH_FAILED = -11314,
    QUORIL_ERR_BAD_CREDENTIALS = -11315,
    QUORIL_ERR_NEEDS_RESTART = -11400, // the device took the settings; they apply after a restart
    QUORIL_ERR_NEEDS_REBOOT = -11401,
    QUORIL_ERR_NET_CONFIG_REFUSED = -11404, // address change without login refused
    QUORIL_ERR_NET_CONFIG_INVALID = -11405,
    // The device's refusals of an account request.
    QUORIL_ERR_ACCOUNT_USER_EXISTS = -11501,
    QUORIL_ERR_ACCOUNT_GROUP_EXISTS = -11502,
    QUORIL_ERR_ACCOUNT_NO_SUCH_GROUP = -11503,
    QUORIL_ERR_ACCOUNT_RIGHT_NOT_ALLOWED = -11504, // outside the group's rights or the device's list
    QUORIL_ERR_ACCOUNT_TOO_MANY_USERS = -11505,
    QUORIL_ERR_ACCOUNT_TOO_MANY_GROUPS = -11506,
    QUORIL_ERR_ACCOUNT_TOO_MANY_RIGHTS = -11507,
    QUORIL_ERR_ACCOUNT_GROUP_HAS_USERS = -11508,
    QUORIL_ERR_ACCOUNT_RESERVED_USER = -11509,  // a reserved user deleted or renamed
    QUORIL_ERR_ACCOUNT_WRONG_PASSWORD = -11510, // the old password of a password change
    QUORIL_ERR_ACCOUNT_NO_SUCH_USER = -11511,
    QUORIL_ERR_ACCOUNT_BAD_NAME = -11512, // an empty user or group name
    QUORIL_ERR_CONNECT_FAILED = -11613,   // no connection could be opened
    QUORIL_ERR_UPGRADE_FAILED = -11700,
    QUORIL_ERR_UPGRADE_BAD_IMAGE = -11805 // the file is no firmware image of the device
};

// Login modes (Quoril_Login).
enum QuorilLoginMode {
    QUORIL_LOGIN_ADDRESS = 0,
    QUORIL_LOGIN_PLAIN = 1,
    QUORIL_LOGIN_CLOUD = 2,
    QUORIL_LOGIN_UUID = 6
};

// Stream data types handed to a data callback.
enum QuorilDataType {
    QUORIL_DATA_FRAME = 0 // one frame preceded by its private frame header
};

// Record types a file search can ask for (passed through to the device).
enum QuorilFileType {
    QUORIL_FILE_ALL = 0,
    QUORIL_FILE_ALARM = 1,
    QUORIL_FILE_MOTION = 2,
    QUORIL_FILE_REGULAR = 3,
    QUORIL_FILE_MANUAL = 4
};

// Playback control actions (Quoril_PlayBackControl).
enum QuorilPlayAction {
    QUORIL_PLAY_PAUSE = 0,
    QUORIL_PLAY_RESUME = 1,
    QUORIL_PLAY_SEEK = 2,
    QUORIL_PLAY_FAST = 3,
    QUORIL_PLAY_SLOW = 4
};

// Upgrade states (Quoril_GetUpgradeState).
enum QuorilUpgradeState { QUORIL_UPGRADE_DONE = 1, QUORIL_UPGRADE_RUNNING = 2, QUORIL_UPGRADE_FAILED = 3 };

// Configuration kinds of Quoril_GetConfigByKind.
enum QuorilConfigKind { QUORIL_KIND_ABILITY = 1, QUORIL_KIND_ENCODE_ABILITY = 2, QUORIL_KIND_SYSTEM_INFO = 7 };

// The command of Quoril_SetConfigWithoutLogin that changes a device's network settings.
enum { QUORIL_COMMAND_NET_CONFIG = 20 };

// Largest configuration block one call moves.
enum { QUORIL_MAX_CONFIG_SIZE = 2 * 1024 * 1024 };

#pragma pack(push, 4)

// What a device tells about itself at login.
typedef struct QuorilDeviceInfo {
    char softwareVersion[64];
    char hardwareVersion[64];
    char serialNumber[64];
    int32_t deviceType;
    int32_t analogChannels;
    int32_t digitalChannels;
    int32_t alarmInputs;
    int32_t alarmOutputs;
    int32_t talkChannels;
    int32_t reserved0;
    char deviceName[64];
    unsigned char reserved[532];
} QuorilDeviceInfo;

// Six-value time: search conditions, playback and download by time.
typedef struct QuorilTime6 {
    int32_t year, month, day, hour, minute, second;
} QuorilTime6;

// Eight-value time: file records.
typedef struct QuorilTime8 {
    int32_t year, month, day, weekday, hour, minute, second, dst;
} QuorilTime8;

// Clock block of Quoril_SetDeviceTime: year, month, day, 0, hour, minute, second, 0.
typedef QuorilTime8 QuorilClock;

// One recorded file on a device.
typedef struct QuorilFileRecord {
    int32_t channel;
    int32_t fileSize; // bytes
    char fileName[108];
    QuorilTime8 begin;
    QuorilTime8 end;
    int32_t reserved0;
    int64_t deviceValue;
    unsigned char reserved[8];
} QuorilFileRecord;

// Search condition and by-time condition; the device fills fileName on a download by time.
typedef struct QuorilTimeCondition {
    int32_t channel;
    int32_t fileType;
    QuorilTime6 begin;
    QuorilTime6 end;
    char fileName[48];
} QuorilTimeCondition;

// One device found by a LAN search.
typedef struct QuorilLanRecord {
    char hostName[64];
    unsigned char address[4];
    unsigned char mask[4];
    unsigned char gateway[4];
    char mac[32];
    int32_t port;
    int32_t settings[7]; // HTTP port, TCP mode, ... carried unchanged by an address change
    unsigned char flag;
    unsigned char pad[3];
    char serialNumber[32];
    char ipv6Prefix[32];
    char ipv6Address[64];
    char ipv6Gateway[64];
    unsigned char reserved[64];
} QuorilLanRecord;

// Block of Quoril_SetConfigWithoutLogin with QUORIL_COMMAND_NET_CONFIG. The password
// is used as the key of the proof the SDK sends; it never leaves this process.
typedef struct QuorilNetConfig {
    char hostName[64];
    unsigned char address[4];
    unsigned char mask[4];
    unsigned char gateway[4];
    char mac[32];
    int32_t port;
    int32_t settings[7];
    unsigned char flag;
    unsigned char pad[3];
    char userName[64];
    char password[64];
    char clientMac[32];
    int32_t value;
    unsigned char reserved[92];
} QuorilNetConfig;

// Alarm message handed to the message callback.
typedef struct QuorilAlarmMessage {
    int32_t channel;
    int32_t eventCode; // the device's event code
    int32_t state;     // 1 begins, 0 ends
    QuorilTime8 time;
    unsigned char reserved[20];
} QuorilAlarmMessage;

#pragma pack(pop)

typedef void (*QuorilDisconnectCallback)(int loginHandle, const char* address, int port, void* user);
typedef int (*QuorilMessageCallback)(int loginHandle, const char* message, int length, void* user);
typedef void (*QuorilSubDisconnectCallback)(int loginHandle, int subHandle, void* user);
typedef void (*QuorilDataCallback)(int handle, int dataType, const unsigned char* data, int length, void* user);
// Progress of a playback or download: `total` is the size the device announced, `done` the
// bytes received so far. The last report of a transfer says how it ended: `done` -1 when it
// is complete; below -1 when it failed, `done` then being the reason (a QuorilError code:
// QUORIL_ERR_LOCAL_WRITE, QUORIL_ERR_NOT_CONNECTED when the connection was lost, or the
// device's own error). A failed download's file keeps what arrived, closed before that
// report; the caller keeps or removes it.
typedef void (*QuorilPosCallback)(int handle, int total, int done, void* user);
typedef void (*QuorilTalkCallback)(int talkHandle, const char* data, int length, int reserved, void* user);
// Progress of an upgrade, by (total, sent): (file size, bytes sent) while the file goes out;
// (file size, -1) once the device has the whole image; (-2, percent) while an online upgrade
// downloads; (-1, percent) while the device writes its flash; (file size, file size) when it is
// done. A failure reports (0, the device's or the SDK's error code). Quoril_GetUpgradeState
// tells 1 done and 3 failed from 2 running.
typedef void (*QuorilUpgradeCallback)(int loginHandle, int upgradeHandle, int total, int sent, void* user);
typedef void (*QuorilSearchCallback)(const QuorilLanRecord* record, void* user);

// Life cycle and errors.
QUORIL_API int Quoril_Init(QuorilDisconnectCallback onDisconnect, void* user);
QUORIL_API void Quoril_Cleanup(void);
QUORIL_API int Quoril_GetLastError(void);
// Wait per connection try and number of tries of the logins that follow on the calling
// thread (and of threads that never set their own).
QUORIL_API void Quoril_SetConnectTime(int waitMs, int tries);
QUORIL_API int Quoril_SetMessageCallback(QuorilMessageCallback onMessage, void* user);
QUORIL_API void Quoril_SetSubDisconnectCallback(QuorilSubDisconnectCallback onSubDisconnect, void* user);
// Where LAN searches and address changes are sent (default: broadcast and this host, port 34569).
QUORIL_API void Quoril_SetSearchTarget(const char* address, int port);
// Seconds between keep-alives; a login whose device stays silent for three of them is lost.
QUORIL_API void Quoril_SetKeepAlive(int seconds);
// Seconds an upgrade that follows waits for a device that answers but whose upgrade state
// (phase and percent) no longer changes; it then fails with QUORIL_ERR_TIMEOUT. 0 or less
// restores the default of 300.
QUORIL_API void Quoril_SetUpgradeStallTime(int seconds);

// Login.
QUORIL_API int Quoril_Login(const char* address, uint16_t port, const char* userName, const char* password,
                            QuorilDeviceInfo* info, int* error, int loginMode);
QUORIL_API int Quoril_Logout(int loginHandle);
QUORIL_API int Quoril_StartAlarmListen(int loginHandle);
QUORIL_API int Quoril_StopAlarmListen(int loginHandle);

// Live streams.
QUORIL_API int Quoril_RealPlay(int loginHandle, int channel, int stream);
QUORIL_API int Quoril_SetRealDataCallback(int playHandle, QuorilDataCallback onData, void* user);
QUORIL_API int Quoril_StopRealPlay(int playHandle);
QUORIL_API int Quoril_MakeKeyFrame(int loginHandle, int channel, int stream);

// Configuration. Results: greater than 0 success, else an error code. A device that has more
// than `size` bytes to answer refuses with QUORIL_ERR_BUFFER_TOO_SMALL and *returned set to the
// size it needs; nothing is written then.
QUORIL_API int Quoril_GetDevConfig(int loginHandle, int command, int channel, void* buffer, int size, int* returned,
                                   int waitMs);
QUORIL_API int Quoril_SetDevConfig(int loginHandle, int command, int channel, const void* buffer, int size, int waitMs);
QUORIL_API int Quoril_GetConfigByKind(int loginHandle, void* buffer, int size, int kind, int waitMs);
QUORIL_API int Quoril_SetConfigWithoutLogin(int command, int channel, const void* buffer, int size, int waitMs);

// PTZ. Results: greater than 0 success.
QUORIL_API int Quoril_PTZControl(int loginHandle, int channel, int command, int stop, int speed);
QUORIL_API int Quoril_PTZControlEx(int loginHandle, int channel, int command, int value1, int value2, int value3,
                                   int stop);
QUORIL_API int Quoril_PTZControlExt(int loginHandle, int channel, int value1, int value2, int value3, int stop);

// Talk.
QUORIL_API int Quoril_StartTalk(int loginHandle, QuorilTalkCallback onAudio, void* user);
QUORIL_API int Quoril_SendTalk(int talkHandle, const char* data, int length);
QUORIL_API int Quoril_StopTalk(int talkHandle);

// Recordings. Quoril_FindFile: greater than 0 success with *found records written.
QUORIL_API int Quoril_FindFile(int loginHandle, const QuorilTimeCondition* condition, QuorilFileRecord* records,
                               int bufferSize, int* found, int waitMs);
QUORIL_API int Quoril_PlayBackByName(int loginHandle, const QuorilFileRecord* file, QuorilPosCallback onPos,
                                     QuorilDataCallback onData, void* user);
QUORIL_API int Quoril_PlayBackByTime(int loginHandle, const QuorilTimeCondition* condition, QuorilDataCallback onData,
                                     void* dataUser, QuorilPosCallback onPos, void* posUser);
QUORIL_API int Quoril_PlayBackControl(int playHandle, int action, int value1, int value2);
QUORIL_API int Quoril_StopPlayBack(int playHandle);
QUORIL_API int Quoril_GetFileByName(int loginHandle, const QuorilFileRecord* file, const char* localPath,
                                    QuorilPosCallback onPos, void* user, void* reserved);
QUORIL_API int Quoril_GetFileByTime(int loginHandle, QuorilTimeCondition* condition, const char* localPath, int combine,
                                    QuorilPosCallback onPos, void* user, void* reserved);
QUORIL_API int Quoril_StopGetFile(int downloadHandle);

// LAN search. Quoril_SearchDevice writes whole QuorilLanRecord entries; the result is
// greater than 0 on success and *returned is the number of bytes written.
QUORIL_API int Quoril_SearchDevice(char* buffer, int bufferSize, int* returned, int waitMs);
QUORIL_API int Quoril_SearchDeviceAsync(QuorilSearchCallback onDevice, void* user, int waitMs);

// Clock, reboot, device log, upgrade.
QUORIL_API int Quoril_SetDeviceTime(int loginHandle, const QuorilClock* clock);
QUORIL_API int Quoril_Reboot(int loginHandle, int reserved, int waitMs);
// Reads one page of the device's own log: a 72-byte query in, a 20484-byte page out.
QUORIL_API int Quoril_FindDeviceLog(int loginHandle, const void* query, void* page, int pageSize, int waitMs);
QUORIL_API int Quoril_Upgrade(int loginHandle, const char* path, int reserved, QuorilUpgradeCallback onProgress,
                              void* user);
QUORIL_API int Quoril_UpgradeOnline(int loginHandle, const char* text, int reserved, QuorilUpgradeCallback onProgress,
                                    void* user);
QUORIL_API int Quoril_GetUpgradeState(int upgradeHandle);
QUORIL_API int Quoril_CloseUpgrade(int upgradeHandle);

#ifdef __cplusplus
}

static_assert(sizeof(QuorilDeviceInfo) == 816, "device information block is 816 bytes");
static_assert(sizeof(QuorilFileRecord) == 200, "file record is 200 bytes");
static_assert(offsetof(QuorilFileRecord, deviceValue) == 184, "device value offset");
static_assert(sizeof(QuorilTimeCondition) == 104, "time condition is 104 bytes");
static_assert(sizeof(QuorilLanRecord) == 400, "LAN record is 400 bytes");
static_assert(sizeof(QuorilNetConfig) == 400, "address change block is 400 bytes");
static_assert(offsetof(QuorilNetConfig, password) == 208, "password offset");
static_assert(offsetof(QuorilNetConfig, clientMac) == 272, "client MAC offset");
static_assert(sizeof(QuorilAlarmMessage) == 64, "alarm message is 64 bytes");
#endif

#endif
