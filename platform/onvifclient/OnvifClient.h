// libonvifclient: a small ONVIF client for network cameras and recorders.
//
// Plain C functions, 32-bit integer handles. Device and media services are reached by
// SOAP 1.2 over HTTP/1.1, authenticated with a WS-Security UsernameToken (password digest,
// created time corrected by the device's clock); HTTP Digest is answered only when a device
// asks for it with a 401 challenge. Live streams are read over RTSP (interleaved TCP, or UDP
// where the camera refuses TCP) and handed out frame by frame behind the private frame
// header. LAN search is WS-Discovery.
//
// Callbacks run on the library's own threads and must return quickly. Once a stop function
// (logout, stream stop, clean-up) has returned, no callback fires any more for its handle.
#ifndef ONVIFCLIENT_H
#define ONVIFCLIENT_H

#include <stddef.h>
#include <stdint.h>

#if defined(ONVIF_BUILDING_LIBRARY)
#define ONVIF_API __attribute__((visibility("default")))
#else
#define ONVIF_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Results of the calls below and login error codes; 0 or a positive value is success.
enum OnvifError {
    ONVIF_OK = 0,
    ONVIF_ERR_PARAMETER = -1, // a null or out-of-range argument, or an unknown handle
    ONVIF_ERR_NOT_INITIALISED = -2,
    ONVIF_ERR_CONNECT = -3,          // nothing answers at the address (refused, unreachable)
    ONVIF_ERR_TIMEOUT = -4,          // the device did not answer in time
    ONVIF_ERR_NOT_AUTHORIZED = -5,   // wrong user name or password (ter:NotAuthorized, 401)
    ONVIF_ERR_PROTOCOL = -6,         // a reply that is no SOAP envelope or breaks HTTP
    ONVIF_ERR_FAULT = -7,            // the device answered with another SOAP fault
    ONVIF_ERR_NOT_SUPPORTED = -8,    // the device offers no service or profile for this
    ONVIF_ERR_STREAM = -9,           // the RTSP stream could not be opened
    ONVIF_ERR_BASIC_REFUSED = -10,   // the RTSP server offers only Basic authentication, which
                                     // would send the password in clear (Onvif_SetRtspBasic)
    ONVIF_ERR_FORMAT = -11,          // the stream carries no video the reader can use (H.264, H.265,
                                     // MPEG-4 Part 2, MJPEG); the three below name what it carries
    ONVIF_ERR_FORMAT_NO_VIDEO = -31, // no video at all (an audio or metadata profile)
    ONVIF_ERR_FORMAT_MPEG2 = -32,    // MPEG-1 or MPEG-2 video
    ONVIF_ERR_FORMAT_H263 = -33      // H.263 video
};

// What a login lost (the disconnect callback's `cause`).
enum OnvifLoss {
    ONVIF_LOST_DEVICE = 0, // the device no longer answers
    ONVIF_LOST_STREAM = 1  // a live stream fell silent or closed while the device still answers
};

// What becomes of a live stream's audio (Onvif_GetStreamAudio).
enum OnvifAudioState {
    ONVIF_AUDIO_NONE = 0,       // the session offers no audio
    ONVIF_AUDIO_CARRIED = 1,    // G.711 or AAC, handed out as A-law audio frames
    ONVIF_AUDIO_UNSUPPORTED = 2 // audio of another format, which is dropped
};

// The format of a live stream's dropped audio (Onvif_GetStreamAudioFormat), so that a refusal
// can name it.
enum OnvifAudioFormat {
    ONVIF_AUDIO_FORMAT_NONE = 0,  // nothing dropped: no audio, or audio that is carried
    ONVIF_AUDIO_FORMAT_OTHER = 1, // a format without a name here
    ONVIF_AUDIO_FORMAT_OPUS = 2,
    ONVIF_AUDIO_FORMAT_G722 = 3,
    ONVIF_AUDIO_FORMAT_G726 = 4,
    ONVIF_AUDIO_FORMAT_MPEG = 5, // MPEG-1/2 audio (MP2, MP3)
    ONVIF_AUDIO_FORMAT_PCM = 6   // uncompressed samples (L16)
};

// Commands of Onvif_GetDeviceConfig / Onvif_GetDeviceValue.
enum {
    ONVIF_CONFIG_CLASS = 0,          // OnvifClassBlock
    ONVIF_CONFIG_CHANNEL_TABLE = 11, // OnvifChannelTable
    ONVIF_VALUE_CHANNEL_INDEX = 46   // the current record of the channel table (32-bit)
};

// Commands of Onvif_DeviceCommand.
enum {
    ONVIF_COMMAND_REBOOT = 0,  // no data
    ONVIF_COMMAND_SET_TIME = 5 // OnvifTimeBlock
};

// PTZ codes of OnvifPtzBlock::command. Speeds are the values of the block (0..8, 0 = 4).
enum {
    ONVIF_PTZ_UP = 0,
    ONVIF_PTZ_DOWN = 1,
    ONVIF_PTZ_LEFT = 2,
    ONVIF_PTZ_RIGHT = 3,
    ONVIF_PTZ_UP_LEFT = 4,
    ONVIF_PTZ_UP_RIGHT = 5,
    ONVIF_PTZ_DOWN_LEFT = 6,
    ONVIF_PTZ_DOWN_RIGHT = 7,
    // The connection sends the panel's zoom codes crosswise (its "reduce", 8, comes as 9): these
    // two are numbered so that the panel's buttons zoom the way they say.
    ONVIF_PTZ_ZOOM_TELE = 8,
    ONVIF_PTZ_ZOOM_WIDE = 9,
    ONVIF_PTZ_FOCUS_NEAR = 10,
    ONVIF_PTZ_FOCUS_FAR = 11,
    ONVIF_PTZ_IRIS_OPEN = 12,
    ONVIF_PTZ_IRIS_CLOSE = 13,  // not offered: ONVIF has no continuous iris
    ONVIF_PTZ_GOTO_PRESET = 14, // value1 = preset number
    ONVIF_PTZ_HOME = 15,
    ONVIF_PTZ_SET_PRESET = 16,    // value1 = preset number
    ONVIF_PTZ_REMOVE_PRESET = 17, // value1 = preset number
    ONVIF_PTZ_REMOVE_PRESET2 = 19 // as 17
};

#pragma pack(push, 4)

// Onvif_GetDeviceInfo. Texts are UTF-8, always terminated.
typedef struct OnvifDeviceInfo {
    char serialNumber[64];
    char manufacturer[64];
    char model[64];
    char firmwareVersion[64];
    char hardwareId[64];
    int32_t deviceClass; // 0 one video source (a camera), 3 several (a recorder)
    int32_t videoSources;
    int32_t relayOutputs;
    int32_t ptz; // 1 when the device offers a PTZ service
    uint8_t reserved[120];
} OnvifDeviceInfo;

// ONVIF_CONFIG_CLASS.
typedef struct OnvifClassBlock {
    int32_t deviceClass;
    int32_t videoSources;
    int32_t profiles;
    int32_t ptz;
    int32_t imaging;
    int32_t events;
    int32_t reserved0;
    int32_t alarmOutputs; // relay outputs
    uint8_t reserved[128];
} OnvifClassBlock;

// ONVIF_CONFIG_CHANNEL_TABLE: one record per channel layout; the current one is named by
// ONVIF_VALUE_CHANNEL_INDEX. Each half holds six counts whose sum is the channel count.
enum { ONVIF_CHANNEL_RECORDS = 32 };
typedef struct OnvifChannelRecord {
    int32_t digital[6];
    uint8_t digitalRest[128];
    int32_t analog[6];
    uint8_t analogRest[128];
} OnvifChannelRecord;
typedef struct OnvifChannelTable {
    int32_t records;
    OnvifChannelRecord record[ONVIF_CHANNEL_RECORDS];
    uint8_t reserved[128];
} OnvifChannelTable;

// ONVIF_COMMAND_SET_TIME: UTC date and time, and the minutes UTC - local of the zone the
// device is to show.
typedef struct OnvifTimeBlock {
    int32_t year, month, day, reserved0, hour, minute, second;
    int32_t zoneMinutes;
    uint8_t reserved[28];
} OnvifTimeBlock;

// Onvif_StartRealStream.
typedef struct OnvifStreamRequest {
    int32_t channel; // 0-based video source
    int32_t stream;  // 0 the largest profile of the source, 1 the next
    uint8_t reserved[128];
} OnvifStreamRequest;

// Onvif_PTZControl.
typedef struct OnvifPtzBlock {
    int32_t command;
    int32_t value1;
    int32_t value2;
    int32_t reserved[2];
} OnvifPtzBlock;

// Handed with every block of stream data. Live streams are kind 0 (total and done unused).
typedef struct OnvifStreamInfo {
    int32_t kind;
    int32_t total;
    int32_t done;
    int32_t frameType; // 0 key frame, 1 P frame, 2 audio
} OnvifStreamInfo;

// Onvif_SearchDevice: one device that answered the probe.
typedef struct OnvifLanRecord {
    int32_t value;     // 1 for a network video transmitter
    char hostName[64]; // the name scope, else the address
    char ipAddress[16];
    char subnetMask[16];
    char gateway[16];
    char mac[32]; // from a mac scope, when the device gives one
    int32_t port; // of the device service
    int32_t setting1;
    int32_t setting2;
    char serialNumber[32]; // from a serial scope, when the device gives one
    char endpoint[128];    // endpoint reference (urn:uuid:…)
    char hardware[64];
    char xaddr[256];
    uint8_t reserved[80];
} OnvifLanRecord;

#pragma pack(pop)

typedef int (*OnvifStreamCallback)(int streamHandle, const OnvifStreamInfo* info, const unsigned char* data, int length,
                                   void* user);
typedef void (*OnvifDisconnectCallback)(int loginHandle, int cause, void* user); // cause: OnvifLoss

ONVIF_API int Onvif_Init(void);
ONVIF_API void Onvif_Cleanup(void);
// Time-out of every connection and reply, and connection tries per request.
ONVIF_API void Onvif_SetConnectTime(int waitMs, int tries);
ONVIF_API void Onvif_SetDisconnectCallback(OnvifDisconnectCallback callback, void* user);
// Interval of the keep-alive every login runs; three misses in a row end the login with
// one disconnect callback. Default 10000 ms.
ONVIF_API void Onvif_SetKeepAlive(int intervalMs);
// A live stream that brings no data for this long (default 10000 ms) counts as a lost
// connection: its login gets the disconnect callback, as after missed keep-alives, with
// ONVIF_LOST_STREAM when the device still answers a request then (ONVIF_LOST_DEVICE if not).
ONVIF_API void Onvif_SetStreamStall(int ms);
// Whether a stream may be read from an RTSP server that authenticates with Basic only; off
// by default, and such a stream start fails with ONVIF_ERR_BASIC_REFUSED.
ONVIF_API void Onvif_SetRtspBasic(int allowed);
// Where LAN search probes go (default 239.255.255.250:3702).
ONVIF_API void Onvif_SetSearchTarget(const char* address, int port);

// Login handle greater than 0, or 0 with *error set to an OnvifError.
ONVIF_API int Onvif_Login(const char* address, int port, const char* userName, const char* password, int reserved1,
                          int reserved2, int reserved3, int* error);
ONVIF_API int Onvif_Logout(int loginHandle);
ONVIF_API int Onvif_StartAlarmListen(int loginHandle);
ONVIF_API int Onvif_StopAlarmListen(int loginHandle);
// Returned size in *returned. Results: ONVIF_OK or an OnvifError.
ONVIF_API int Onvif_GetDeviceConfig(int loginHandle, int command, int channel, void* buffer, int size, int* returned);
ONVIF_API int Onvif_GetDeviceValue(int loginHandle, int command, int channel, void* buffer, int size);
ONVIF_API int Onvif_GetDeviceInfo(int loginHandle, int reserved, int channel, void* buffer, int size, int* returned);
ONVIF_API int Onvif_DeviceCommand(int loginHandle, int command, const void* data, int size);
ONVIF_API int Onvif_MakeKeyFrame(int loginHandle, int channel, int stream);
// Greater than 0 on success.
ONVIF_API int Onvif_PTZControl(int loginHandle, int channel, const OnvifPtzBlock* block, int stop);
// Stream handle greater than 0, or an OnvifError.
ONVIF_API int Onvif_StartRealStream(int loginHandle, const OnvifStreamRequest* request, OnvifStreamCallback callback,
                                    void* user);
ONVIF_API int Onvif_StopRealStream(int streamHandle);
// The stream's OnvifAudioState, or an OnvifError.
ONVIF_API int Onvif_GetStreamAudio(int streamHandle);
// The stream's OnvifAudioFormat, or an OnvifError.
ONVIF_API int Onvif_GetStreamAudioFormat(int streamHandle);
// Fills up to `capacity` records, sets *found; ONVIF_OK or an OnvifError.
ONVIF_API int Onvif_SearchDevice(OnvifLanRecord* records, int capacity, int* found, int waitMs);

#ifdef __cplusplus
}
#endif

#endif
