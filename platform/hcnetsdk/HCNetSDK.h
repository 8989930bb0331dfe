// HCNetSDK: the device SDK of vendor 2's devices, as this program uses it.
//
// Plain C functions. User ids and real-play handles count from 0; -1 is a failure, whose
// reason NET_DVR_GetLastError gives (per thread). Channels count from 1. Boolean results are 1
// or 0. Callbacks run on the SDK's own threads and must return quickly; once
// NET_DVR_StopRealPlay or NET_DVR_Logout has returned, nothing is called back for that handle.
#ifndef HCNETSDK_H
#define HCNETSDK_H

#include <stddef.h>
#include <stdint.h>

#if defined(HCNETSDK_BUILDING_LIBRARY)
#define HCNETSDK_API __attribute__((visibility("default")))
#else
#define HCNETSDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Last errors (NET_DVR_GetLastError).
enum HcNetError {
    HCNET_ERR_NONE = 0,
    HCNET_ERR_PASSWORD = 1, // wrong user name or password
    HCNET_ERR_NO_RIGHT = 2, // the account may not do this
    HCNET_ERR_NOT_INITIALISED = 3,
    HCNET_ERR_CHANNEL = 4,  // no such channel
    HCNET_ERR_PROTOCOL = 6, // the device's answer made no sense
    HCNET_ERR_CONNECT = 7,  // the device could not be reached
    HCNET_ERR_TIMEOUT = 10, // the device did not answer in time
    HCNET_ERR_PARAMETER = 17,
    HCNET_ERR_NOT_LOGGED_IN = 47, // unknown or lost user id or handle
    HCNET_ERR_DEVICE = 29,        // the device refused the operation
    HCNET_ERR_USER_LOCKED = 153   // too many wrong passwords: the account is locked for now
};

// Kinds of the exception callback.
enum { HCNET_EXCEPTION_EXCHANGE = 0x8000 }; // the connection to a logged-in device was lost

// Data types of the real-play callback.
enum { HCNET_DATA_STREAM = 2 }; // one frame behind its private frame header

#pragma pack(push, 4)

// What a device tells about itself at login (80 bytes).
typedef struct HcNetDeviceInfo {
    char serialNumber[48];
    uint8_t alarmOutputs; // byte 48
    uint8_t alarmInputs;
    uint8_t disks;
    uint8_t deviceKind;
    uint8_t analogChannels; // byte 52
    uint8_t firstChannel;   // the number of the first channel: 1
    uint8_t talkChannels;
    uint8_t digitalChannels;
    uint8_t reserved[24];
} HcNetDeviceInfo;

// What to play: channel (from 1), link mode (0 main stream, 1 sub stream), the window to draw
// into (this SDK draws nothing: 0), a multicast address (unused: null) and the protocol (0 TCP).
typedef struct HcNetClientInfo {
    int32_t channel;
    int32_t linkMode;
    uint64_t window;
    const char* multicastAddress;
    int32_t protocol;
    int32_t reserved;
} HcNetClientInfo;

#pragma pack(pop)

typedef void (*HcNetRealDataCallback)(int realHandle, uint32_t dataType, unsigned char* buffer, uint32_t size,
                                      void* user);
typedef void (*HcNetExceptionCallback)(uint32_t type, int userId, int handle, void* user);

HCNETSDK_API int NET_DVR_Init(void);
HCNETSDK_API int NET_DVR_Cleanup(void);
HCNETSDK_API uint32_t NET_DVR_GetLastError(void);
// Wait per connection try and number of tries of logins (default 5000 ms, 1 try).
HCNETSDK_API int NET_DVR_SetConnectTime(uint32_t waitMs, uint32_t tries);
// Called when a logged-in device's connection is lost. `message` and `window` are unused.
HCNETSDK_API int NET_DVR_SetExceptionCallBack_V30(uint32_t message, void* window, HcNetExceptionCallback callback,
                                                  void* user);

HCNETSDK_API int NET_DVR_Login_V30(const char* address, uint16_t port, const char* userName, const char* password,
                                   HcNetDeviceInfo* info);
HCNETSDK_API int NET_DVR_Logout(int userId);

HCNETSDK_API int NET_DVR_RealPlay_V30(int userId, const HcNetClientInfo* client, HcNetRealDataCallback callback,
                                      void* user, int blocked);
HCNETSDK_API int NET_DVR_StopRealPlay(int realHandle);
HCNETSDK_API int NET_DVR_MakeKeyFrame(int userId, int channel);
HCNETSDK_API int NET_DVR_MakeKeyFrameSub(int userId, int channel);
HCNETSDK_API int NET_DVR_RebootDVR(int userId);

#ifdef __cplusplus
}

static_assert(sizeof(HcNetDeviceInfo) == 80, "device information block is 80 bytes");
static_assert(offsetof(HcNetDeviceInfo, alarmOutputs) == 48, "alarm outputs at byte 48");
static_assert(offsetof(HcNetDeviceInfo, analogChannels) == 52, "analog channels at byte 52");
#endif

#endif
