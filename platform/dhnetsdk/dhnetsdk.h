// dhnetsdk: the device SDK of vendor 3's devices, as this program uses it.
//
// Plain C functions; the program reaches each by its ordinal, written beside it. Login, play,
// playback and download handles are greater than 0; 0 is a failure, whose reason
// DH_GetLastError gives (per thread). Error codes are 0x80000000 + n read as a signed 32-bit
// value. Channels count from 0. Callbacks run on the SDK's own threads and must return
// quickly; once a stop or the logout has returned, nothing is called back for that handle.
#ifndef DHNETSDK_H
#define DHNETSDK_H

#include <stddef.h>
#include <stdint.h>

#if defined(DHNETSDK_BUILDING_LIBRARY)
#define DHNETSDK_API __attribute__((visibility("default")))
#else
#define DHNETSDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Last errors (DH_GetLastError).
#define DH_ERROR(n) ((int32_t)(-2147483647 - 1 + (n)))
enum DhNetError {
    DH_ERR_NONE = 0,
    DH_ERR_NETWORK = DH_ERROR(2), // the connection failed while the call ran
    DH_ERR_NOT_SUPPORTED = DH_ERROR(3),
    DH_ERR_INVALID_HANDLE = DH_ERROR(4),
    DH_ERR_OPEN_CHANNEL = DH_ERROR(5), // the device would not start the stream
    DH_ERR_PARAMETER = DH_ERROR(7),
    DH_ERR_NOT_INITIALISED = DH_ERROR(8),
    DH_ERR_TIMEOUT = DH_ERROR(10),     // the device did not answer in time
    DH_ERR_PROTOCOL = DH_ERROR(11),    // the device's answer made no sense
    DH_ERR_NO_RECORD = DH_ERROR(13),   // no such recorded file
    DH_ERR_DEVICE = DH_ERROR(17),      // the device refused the operation
    DH_ERR_LOCAL_WRITE = DH_ERROR(19), // a download's file could not be written
    DH_ERR_NO_RIGHT = DH_ERROR(25),
    DH_ERR_PASSWORD = DH_ERROR(100),
    DH_ERR_NO_SUCH_USER = DH_ERROR(101),
    DH_ERR_USER_LOCKED = DH_ERROR(104),
    DH_ERR_BLACK_LIST = DH_ERROR(105),
    DH_ERR_CONNECT = DH_ERROR(107) // the device could not be reached
};

// Play kinds of DH_RealPlay.
enum { DH_PLAY_MAIN = 0, DH_PLAY_MAIN_STREAM = 2, DH_PLAY_SUB_STREAM = 3 };

// Data type of the data callbacks: one frame behind its private frame header.
enum { DH_DATA_FRAME = 0 };

#pragma pack(push, 1)
// What a device tells about itself at login (53 bytes).
typedef struct DhDeviceInfo {
    char serialNumber[48];
    uint8_t alarmOutputs; // byte 48
    uint8_t alarmInputs;
    uint8_t disks;
    uint8_t deviceKind;
    uint8_t analogChannels; // byte 52
} DhDeviceInfo;
#pragma pack(pop)

#pragma pack(push, 4)

// Local date and time.
typedef struct DhTime {
    uint32_t year, month, day, hour, minute, second;
} DhTime;

// What started a recorded file.
enum DhRecordType { DH_RECORD_REGULAR = 0, DH_RECORD_ALARM = 1, DH_RECORD_MOTION = 2, DH_RECORD_MANUAL = 3 };

// One recorded file (196 bytes). The device finds a file again by its channel, times and
// the five values after them; the name is for people.
typedef struct DhRecordFile {
    uint32_t channel;
    char fileName[124];
    uint32_t frames;
    uint32_t size; // bytes
    DhTime begin;
    DhTime end;
    uint32_t driveNo;
    uint32_t startCluster;
    uint8_t recordType; // DH_RECORD_REGULAR, DH_RECORD_ALARM, DH_RECORD_MOTION or DH_RECORD_MANUAL
    uint8_t importantRecId;
    uint8_t hint;
    uint8_t reserved;
} DhRecordFile;

// Network parameters of DH_SetNetworkParam (48 bytes); zero values keep the defaults.
typedef struct DhNetParam {
    int32_t waitMs;    // wait for an answer
    int32_t connectMs; // wait per connection try
    int32_t connectTries;
    int32_t subConnectSpaceMs;
    int32_t reserved[8];
} DhNetParam;

// One device that answered a LAN search (156 bytes).
typedef struct DhLanRecord {
    char address[16]; // IPv4, dotted
    int32_t port;
    char mask[16];
    char gateway[16];
    char mac[40];
    char deviceType[32];
    char reserved[32];
} DhLanRecord;

#pragma pack(pop)

typedef void (*DhDisconnectCallback)(int loginHandle, const char* address, int port, void* user);
typedef void (*DhReconnectCallback)(int loginHandle, const char* address, int port, void* user);
// Same shape as the program's own stream callback: (handle, data type, data, length, user).
typedef void (*DhDataCallback)(int handle, int dataType, const unsigned char* data, int length, void* user);
// Progress: the size announced and the bytes so far; done -1 at the end, below -1 a failure.
typedef void (*DhPosCallback)(int handle, int total, int done, void* user);

DHNETSDK_API int DH_Init(DhDisconnectCallback onDisconnect, void* user); // 1
DHNETSDK_API void DH_Cleanup(void);                                      // 2
DHNETSDK_API void DH_SetConnectTime(int waitMs, int tries);              // 3
DHNETSDK_API int DH_Login(const char* address, uint16_t port, const char* userName, const char* password,
                          DhDeviceInfo* info, int* error);                                  // 5
DHNETSDK_API int DH_Logout(int loginHandle);                                                // 6
DHNETSDK_API int DH_StopListen(int loginHandle);                                            // 9
DHNETSDK_API int DH_StopRealPlay(int playHandle);                                           // 12
DHNETSDK_API int DH_SetRealDataCallback(int playHandle, DhDataCallback onData, void* user); // 20
// Files of the channel between begin and end, at most bufferSize / sizeof(DhRecordFile).
DHNETSDK_API int DH_QueryRecordFile(int loginHandle, int channel, int fileType, const DhTime* begin, const DhTime* end,
                                    const char* cardNumber, DhRecordFile* buffer, int bufferSize, int* found,
                                    int waitMs, int relative); // 22
DHNETSDK_API int DH_PausePlayBack(int playHandle, int pause);  // 24
// To `position` thousandths of the recording; `reserved` is not read.
DHNETSDK_API int DH_SeekPlayBack(int playHandle, uint32_t position, uint32_t reserved); // 25
DHNETSDK_API int DH_StopPlayBack(int playHandle);                                       // 26
DHNETSDK_API int DH_DownloadByRecordFile(int loginHandle, const DhRecordFile* file, const char* path,
                                         DhPosCallback onPos, void* user);                      // 32
DHNETSDK_API int DH_StopDownload(int downloadHandle);                                           // 33
DHNETSDK_API int DH_PtzControl(int loginHandle, int channel, int command, int value, int stop); // 40
DHNETSDK_API int DH_SetDeviceTime(int loginHandle, const DhTime* time);                         // 54
DHNETSDK_API int DH_MakeKeyFrame(int loginHandle, int channel, int subStream);                  // 63
DHNETSDK_API int DH_RebootDevice(int loginHandle);                                              // 79
DHNETSDK_API int DH_StartListen(int loginHandle);                                               // 85
DHNETSDK_API int DH_RealPlay(int loginHandle, int channel, uint64_t window, int playKind);      // 88
DHNETSDK_API int DH_GetLastError(void);                                                         // 90
DHNETSDK_API int DH_PlayBackByTime(int loginHandle, int channel, const DhTime* begin, const DhTime* end,
                                   const char* fileName, DhPosCallback onPos, void* posUser, DhDataCallback onData,
                                   void* dataUser);                                 // 92
DHNETSDK_API void DH_SetAutoReconnect(DhReconnectCallback onReconnect, void* user); // 127
DHNETSDK_API void DH_SetNetworkParam(const DhNetParam* param);                      // 133
// Whole DhLanRecord entries into buffer; *returned is the number of bytes written.
DHNETSDK_API int DH_SearchDevices(char* buffer, int bufferSize, int* returned, int waitMs, int reserved); // 134
// Where LAN searches go (default: broadcast and this host, port 5050).
DHNETSDK_API void DH_SetSearchTarget(const char* address, int port);

#ifdef __cplusplus
}

static_assert(sizeof(DhDeviceInfo) == 53, "device information block is 53 bytes");
static_assert(offsetof(DhDeviceInfo, analogChannels) == 52, "analog channels at byte 52");
static_assert(sizeof(DhRecordFile) == 196, "file record is 196 bytes");
static_assert(sizeof(DhNetParam) == 48, "network parameters are 48 bytes");
static_assert(sizeof(DhLanRecord) == 156, "LAN record is 156 bytes");
#endif

#endif
