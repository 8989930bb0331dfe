// PelkClient: the whole boundary between the client library and the programs that use it.
//
// Records cross the boundary as whole fixed-size copies; the caller owns every record it passes
// or receives. Text fields are fixed arrays of UTF-8 bytes, filled through CopyTextBounded
// (base/util/TextUtils.h): cut at a character boundary and always zero-terminated, so a reader may
// treat them as C strings and still never reads past the array.
//
// Every record keeps the byte layout the stored files and the GUI program rely on; the
// static_asserts next to each record pin its size and the offsets that matter. A default-made
// record holds the documented defaults; copy records by assignment (they are trivially
// copyable) rather than memset/memcpy, which would bypass those defaults.
//
// Exports of later parts of the library are declared in their own sections at the end of this
// file, each by the part that implements it.
#ifndef PELK_CLIENT_H
#define PELK_CLIENT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <string>

#include "PelkVendors.h"

#if defined(_WIN32)
#define PELK_API extern "C" __declspec(dllexport)
#else
#define PELK_API extern "C" __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------------------------
// Result codes of the exports
// ---------------------------------------------------------------------------------------------
enum Pelk_Result : int {
    PELK_OK = 1,
    PELK_NO_STATUS = 0,
    PELK_ERR_INVALID_PARAM = -1,
    PELK_ERR_NO_SUCH_ENTRY = -2,
    PELK_ERR_DEVICE_OFFLINE = -3,
    PELK_ERR_TIMEOUT = -4,
    PELK_ERR_SERVER_CONNECT = -5,
    PELK_ERR_GROUP_NOT_EXIST = -6,
    PELK_ERR_WRONG_PASSWORD = -7,
    PELK_ERR_NO_SUCH_USER = -8,
    PELK_ERR_DEVICE_NAME_EXISTS = -12,
    PELK_ERR_DEVICE_ADDRESS_EXISTS = -13,
    PELK_ERR_GROUP_EXISTS = -14,
    PELK_ERR_NO_RIGHT = -15,
    PELK_ERR_WINDOW_NOT_PLAYING = -23,
    PELK_ERR_NOT_SUPPORTED = -25,
    PELK_ERR_USER_LOCKED = -27,
    PELK_ERR_IN_BLACK_LIST = -28,
    PELK_ERR_PROJECT_NAME_EXISTS = -33,
    PELK_ERR_NO_SUCH_WINDOW = -37,
    PELK_ERR_USER_EXISTS = -38,
    // Why a live stream did not open: the result (d) of PELK_EVENT_WINDOW_OPEN_RESULT and
    // PELK_EVENT_VIDEO_CLOSED (-1 when the device told no reason).
    PELK_ERR_STREAM_INSECURE_AUTH = -41, // the stream server offers only an authentication that
                                         // sends the password in clear, which is refused
    PELK_ERR_STREAM_UNREACHABLE = -42,   // nothing answers at the stream's address
    PELK_ERR_STREAM_FORMAT = -43,        // the stream carries no video format that can be shown
    PELK_ERR_STREAM_NO_VIDEO = -4301,    // ... and no video at all (an audio or metadata profile)
    PELK_ERR_STREAM_MPEG2 = -4302,       // ... but MPEG-1 or MPEG-2 video
    PELK_ERR_STREAM_H263 = -4303,        // ... but H.263 video
    PELK_ERR_NO_AUDIO_INPUT = -44,       // talk: the computer gives no microphone sound
    PELK_ERR_AUDIO_FORMAT = -45,         // the stream's audio is in a format that cannot be played
    PELK_ERR_DECODER_SOURCE = -46,       // a decoder was given a camera of a vendor it cannot pull from
    PELK_ERR_FILE_MISSING = -47,         // a local recording to play is not there (removed or moved)
    PELK_ERR_FILE_UNREADABLE = -48,      // ... is there but holds no picture the player can read
    PELK_ERR_NO_AUDIO_OUTPUT = -49,      // sound: the computer gives no sound output to play it on
    PELK_ERR_DISK_FULL = -50,            // a file this computer writes found no room left on its disk
    PELK_ERR_FOLDER_EXISTS = -51,        // a folder the request would make is there already
    PELK_ERR_NOT_REGULAR_FILE = -52,     // a file to read is a pipe, a device, a folder or a socket
    PELK_ERR_DEVICE_LIST_WRITE = -53,    // the device list's file took no change (see
                                         // Pelk_Client_GetDeviceListWriteError)
    PELK_ERR_TOO_MANY_DEVICES = -100,
    // A device's refusal of an account request (add, modify or delete a user or group, change
    // a password), passed on so that the operator reads the device's reason.
    PELK_ERR_ACCOUNT_USER_EXISTS = -1006,
    PELK_ERR_ACCOUNT_GROUP_EXISTS = -1007,
    PELK_ERR_ACCOUNT_NO_SUCH_USER = -1008,
    PELK_ERR_ACCOUNT_WRONG_PASSWORD = -1009,
    PELK_ERR_ACCOUNT_NO_SUCH_GROUP = -1010,
    PELK_ERR_ACCOUNT_RESERVED_USER = -1011,
    PELK_ERR_ACCOUNT_GROUP_HAS_USERS = -1013,
    PELK_ERR_ACCOUNT_RIGHT_NOT_ALLOWED = -1014,
    PELK_ERR_ACCOUNT_TOO_MANY_USERS = -1015,
    PELK_ERR_ACCOUNT_TOO_MANY_GROUPS = -1016,
    PELK_ERR_ACCOUNT_TOO_MANY_RIGHTS = -1017,
    PELK_ERR_ACCOUNT_BAD_NAME = -1018,
};

// ---------------------------------------------------------------------------------------------
// Callbacks
// ---------------------------------------------------------------------------------------------

// The one event callback (given to Pelk_Client_Init). An event is (type, kind): type 1 device,
// 2 window play status, 3 media, 4 device configuration, 7 message for the operator, 8 alarm
// (kind = alarm type); Pelk_Event below names every one with its arguments. a, b, c and d are
// plain integers; p1 and p2 carry a pointer that is valid only during the call, or an integer
// widened to pointer size. It is called from many library threads and must return quickly.
typedef void (*Pelk_EventCallback)(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d,
                                   void* user);

// Progress of a playback: (window number, progress in thousandths or -1 when the window stopped
// or a file ended, time of the frame shown in seconds since 1970, user pointer).
typedef void (*Pelk_ProgressCallback)(int wndNo, int progress, int64_t time, void* user);

// The two extra callback slots of Pelk_Client_RegisterAllCallback (kinds 0 and 1).
typedef void (*Pelk_GeneralCallback)(void* user);

// ---------------------------------------------------------------------------------------------
// Events of Pelk_EventCallback
// ---------------------------------------------------------------------------------------------

// Alarm kinds: the kind of an alarm event (type 8) and the alarm type of the alarm settings.
enum Pelk_AlarmType : int {
    PELK_ALARM_VIDEO_LOSS = 0,
    PELK_ALARM_INPUT = 1,
    PELK_ALARM_MOTION = 2,
    PELK_ALARM_VIDEO_ANALYSIS = 3,
    PELK_ALARM_CAMERA_MASKING = 4,
    PELK_ALARM_DISK_FULL = 5,
    PELK_ALARM_DISK_ERROR = 6,
};

// The format of a stream's audio that cannot be played, as a refused sound names it
// (PELK_EVENT_SOUND_SWITCHED, p2), so that the operator learns what to set on the camera.
enum Pelk_AudioFormat : int {
    PELK_AUDIO_FORMAT_UNNAMED = 0, // a format without a name here
    PELK_AUDIO_FORMAT_OPUS = 1,
    PELK_AUDIO_FORMAT_G722 = 2,
    PELK_AUDIO_FORMAT_G726 = 3,
    PELK_AUDIO_FORMAT_MPEG = 4, // MPEG-1/2 audio (MP2, MP3)
    PELK_AUDIO_FORMAT_PCM = 5,  // uncompressed samples (L16)
};

// Why a window's recording stopped (d of PELK_EVENT_PLAN_RECORD_STOPPED), and what a recording
// that starts again goes on after (d of PELK_EVENT_PLAN_RECORD_STARTED).
enum Pelk_RecordStop : int {
    PELK_RECORD_STOP_ASKED = 0,          // its plan or the operator ended it
    PELK_RECORD_STOP_DEVICE_OFFLINE = 1, // the device's connection dropped; it goes on when back
    // No room is left on the record disks (or, for the operator's recording, on the disk its
    // file was written to).
    PELK_RECORD_STOP_DISK_FULL = 2,
    PELK_RECORD_STOP_PROGRAM_ENDED = 3, // the program ended while it recorded
    PELK_RECORD_STOP_STREAM_LOST = 4,   // the camera's stream was lost while its device still answered
    // The program ended without a quit (killed, or frozen and killed) while it recorded; told by
    // the next run once it found the recording's file.
    PELK_RECORD_STOP_PROGRAM_KILLED = 5,
    // The recording's next file could not be made at its package time (its folder cannot be
    // made or written, its disk gone): it ends until started again.
    PELK_RECORD_STOP_NO_FILE = 6,
    // The record file stopped taking what is written for another reason than a full disk (the
    // disk failed or was taken away, a file too large for its file system).
    PELK_RECORD_STOP_WRITE_FAILED = 7,
};

enum Pelk_EventType : int {
    PELK_EVENT_TYPE_DEVICE = 1,
    PELK_EVENT_TYPE_WINDOW = 2, // play status of live-view windows
    PELK_EVENT_TYPE_MEDIA = 3,
    PELK_EVENT_TYPE_CONFIG = 4,  // device configuration and upgrade
    PELK_EVENT_TYPE_MESSAGE = 7, // a message for the operator
    PELK_EVENT_TYPE_ALARM = 8,   // kind = Pelk_AlarmType
};

// One number for an event's (type, kind), so a receiver switches on the names of Pelk_Event:
//   switch (Pelk_EventCode(type, kind)) { case PELK_EVENT_DEVICE_LOGIN: ... }
// Pairs the library never raises give -1 or a number no name carries.
constexpr int Pelk_EventCode(int type, int kind)
{
    return (type >= 0 && type < 128 && kind >= 0 && kind < 256) ? type * 256 + kind : -1;
}
constexpr int Pelk_EventTypeOf(int event)
{
    return event >> 8;
}
constexpr int Pelk_EventKindOf(int event)
{
    return event & 0xff;
}

// Every event the library raises, with the arguments it uses (the others are 0): a, b, c, d
// integers; p1 and p2 point to text or a record valid only during the call, or carry an
// integer where the line says "int".
enum Pelk_Event : int {
    // a device; c 1. The record was changed through the device-edit path.
    PELK_EVENT_DEVICE_EDITED = Pelk_EventCode(1, 1),
    // a device; c the login result: > 0 logged in (100 a new login, 1 already logged in), 0 no
    // connection for the device's vendor, < 0 the failure (Pelk_Result).
    PELK_EVENT_DEVICE_LOGIN = Pelk_EventCode(1, 3),
    // a device. Its connection dropped (after WINDOW_DEVICE_LOST and VIDEO_CLOSED of its windows).
    PELK_EVENT_DEVICE_LOST = Pelk_EventCode(1, 4),
    PELK_EVENT_TALK_STARTED = Pelk_EventCode(1, 5), // a device
    PELK_EVENT_TALK_STOPPED = Pelk_EventCode(1, 6), // a device
    // A talk asked for did not start: a device; c why (a PELK_ERR_* code).
    PELK_EVENT_TALK_FAILED = Pelk_EventCode(1, 15),
    // A talk's microphone gives sound: a device; c the captured frames sent in this talk so
    // far. Raised at the first frame and then about once a second; a talk that raises none
    // for seconds is sending nothing.
    PELK_EVENT_TALK_AUDIO = Pelk_EventCode(1, 16),
    PELK_EVENT_REBOOT_DONE = Pelk_EventCode(1, 7),    // a device; c 1 done, 0 failed
    PELK_EVENT_TIME_SYNC_DONE = Pelk_EventCode(1, 9), // a device; c 1 done, 0 failed
    // a device; c records in this record's page (0: the search found nothing and p1 means
    // nothing); p1 a Pelk_LogInfo.
    PELK_EVENT_DEVICE_LOG_RECORD = Pelk_EventCode(1, 10),
    // a device; b 1 when an earlier page exists; c 1 when a further page exists; p1 an empty area.
    PELK_EVENT_DEVICE_LOG_PAGE = Pelk_EventCode(1, 11),
    // a device. One record found: p1 a Pelk_RecordInfo. End of the search: b the first value
    // of the answer, c a negative result (-1 nothing found), p1 null.
    PELK_EVENT_RECORD_FOUND = Pelk_EventCode(1, 12),
    // A window's recording started: a device; b channel; c the window (-1 not known); d the
    // Pelk_RecordStop it goes on after (PELK_RECORD_STOP_ASKED: a plain start); p1 int, 1 for
    // the operator's own recording, 0 for the plan's.
    PELK_EVENT_PLAN_RECORD_STARTED = Pelk_EventCode(1, 13),
    // A window's recording stopped: a device; b channel; c the window of the operator's own
    // recording (-1 not known), -1 for the plan's; d why (Pelk_RecordStop); p1 int, 1 for the
    // operator's own recording, 0 for the plan's; p2 int, for
    // PELK_RECORD_STOP_PROGRAM_KILLED the recording's end (seconds since 1970), else 0 (now).
    PELK_EVENT_PLAN_RECORD_STOPPED = Pelk_EventCode(1, 14),
    // Alarms of a device that were not passed on since the last such report of it: a device;
    // b repeats of the state a waiting alarm had, merged into it; c dropped while too many
    // waited; d without a channel of the device or a date. Once a burst of them ended (none
    // lost for 2 s), and while one goes on at most every 10 s.
    PELK_EVENT_ALARMS_NOT_PASSED_ON = Pelk_EventCode(1, 17),

    // a device; b channel; c stream type asked for; d 0 opened, < 0 failed.
    PELK_EVENT_WINDOW_OPEN_RESULT = Pelk_EventCode(2, 0),
    PELK_EVENT_WINDOW_STOPPED = Pelk_EventCode(2, 1), // a device; b channel; c window number
    // a device; b channel; c window number; d the window's stream; p1 int, what was lost
    // (PELK_RECORD_STOP_DEVICE_OFFLINE, or PELK_RECORD_STOP_STREAM_LOST when only the camera's
    // stream went while the device answered). Raised for every live-view window bound to a
    // device whose connection dropped; the window waits for the device.
    PELK_EVENT_WINDOW_DEVICE_LOST = Pelk_EventCode(2, 3),
    // a device; b channel; c window number; d why the last try failed (a Pelk_Result). The
    // live-view window's device is logged in but the window's stream could not be opened; the
    // library opens it again by itself after a pause that grows from 5 to 30 seconds, reports
    // this again after each failed try, and reports VIDEO_OPENED once it plays. A stop of the
    // window, another channel opened in it or the device's loss ends the tries.
    PELK_EVENT_WINDOW_RECONNECTING = Pelk_EventCode(2, 4),

    PELK_EVENT_VIDEO_OPENED = Pelk_EventCode(3, 0), // a device; b channel; c window number
    // a device; b channel; c window number; d 0, or the negative result of a failed open.
    PELK_EVENT_VIDEO_CLOSED = Pelk_EventCode(3, 1),
    // a device; b channel; c window number; p1 the path of the picture file (a negative c or a
    // null p1 means the capture failed).
    PELK_EVENT_CAPTURE_DONE = Pelk_EventCode(3, 2),
    // a device; b channel; c window number; p1 int, non-zero when the file was opened.
    PELK_EVENT_LOCAL_RECORD_STARTED = Pelk_EventCode(3, 3),
    // a device; b channel; c window number; p1 int, non-zero when a file was closed.
    PELK_EVENT_LOCAL_RECORD_STOPPED = Pelk_EventCode(3, 4),
    // A manual recording asked for (Pelk_Client_StartManualRecord) did not start: no file could
    // be made in its folder (not creatable or not writable). a device; b channel; c window
    // number; p1 the record folder (text).
    PELK_EVENT_MANUAL_RECORD_FAILED = Pelk_EventCode(3, 23),
    PELK_EVENT_PICTURE_SIZE = Pelk_EventCode(3, 7),    // a window number; b width; c height
    PELK_EVENT_PLAYBACK_OPENED = Pelk_EventCode(3, 8), // a device; b channel; c window number
    PELK_EVENT_PLAYBACK_CLOSED = Pelk_EventCode(3, 9), // a device; b channel; c window number
    // a device; b channel; c session; p1 the file name; p2 the local path; d thousandths (1000 done).
    PELK_EVENT_DOWNLOAD_FILE_PROGRESS = Pelk_EventCode(3, 10),
    // a device; b channel; c session; p1 the file name; p2 the local path; d thousandths.
    PELK_EVENT_DOWNLOAD_TIME_PROGRESS = Pelk_EventCode(3, 11),
    // a device; b channel; c -1 the file is being downloaded already, -2 ended; p1 the file name.
    // With c -2, d says why: 0 stopped by the caller (its file is removed) or after its end,
    // 1 it could not start (the device refused it), 2 it broke off (connection lost, the device
    // gave up or fell silent); p2 then names the part received, kept as "name.partial.ext", or is
    // null when nothing was kept; 3 it could not start because no file could be made in the
    // download folder (missing and not creatable, or not writable); p2 then names that folder;
    // 4 it broke off because the download folder's disk had no room left; p2 as for 2.
    PELK_EVENT_DOWNLOAD_FILE_FAILED = Pelk_EventCode(3, 12),
    // a device; b channel; c -1 (being downloaded already), -2 ended; p1 the job's file name;
    // d and p2 as for PELK_EVENT_DOWNLOAD_FILE_FAILED.
    PELK_EVENT_DOWNLOAD_TIME_FAILED = Pelk_EventCode(3, 13),
    PELK_EVENT_PLAYBACK_PAUSED = Pelk_EventCode(3, 14), // a device; b channel; c 1 paused, 0 playing
    // a device; b channel; c 0 opened, 1 closed; p2 int the playback window; d 1 from a device, 0 a file.
    PELK_EVENT_PLAYBACK_WINDOW = Pelk_EventCode(3, 15),
    // a device; b channel; c the new speed (1024 normal); d 1 from a device, 0 a file.
    PELK_EVENT_PLAYBACK_SPEED = Pelk_EventCode(3, 16),
    PELK_EVENT_TOUR_SWITCHED = Pelk_EventCode(3, 17), // c the WindowMode of the tour project now shown
    // a device; b channel; c PTZ command; p1 int result (0 done); d the preset (17-19, 26, 27) or cruise
    // (28-30) the command named. Every command but a stop of a move is reported.
    PELK_EVENT_PTZ_DONE = Pelk_EventCode(3, 18),
    // a device; b channel; c 1 on, 0 off; p1 int result (PELK_ERR_AUDIO_FORMAT,
    // PELK_ERR_NO_AUDIO_OUTPUT: refused, the sound stays off); p2 int the refused audio's
    // Pelk_AudioFormat; d the window. A playback window's sound is reported only when refused.
    PELK_EVENT_SOUND_SWITCHED = Pelk_EventCode(3, 19),
    PELK_EVENT_COLOUR_APPLIED = Pelk_EventCode(3, 20),   // a device; b channel; c the value reported
    PELK_EVENT_USER_DATA_LOADED = Pelk_EventCode(3, 21), // a, b, c -1. The login's load pass ended.
    PELK_EVENT_VIEW_REMOVED = Pelk_EventCode(3, 22),     // a, b, c -1; p1 the removed Pelk_ViewProjectInfo

    // a device; b channel; c configuration id; p1 the caller's buffer; p2 int its size; d result.
    PELK_EVENT_CONFIG_READ = Pelk_EventCode(4, 0),
    PELK_EVENT_CONFIG_WRITTEN = Pelk_EventCode(4, 1), // a device; b channel; c configuration id; p1 int result
    // a device; b channel; c 39; p1 a 128-byte stream-value block; d 0 main, 1 sub stream.
    PELK_EVENT_STREAM_VALUES = Pelk_EventCode(4, 2),
    // a device; b channel; c the stream index asked for; p1 a 128-byte stream-value block; d result.
    PELK_EVENT_STREAM_VALUES_ASKED = Pelk_EventCode(4, 3),
    PELK_EVENT_CHANNEL_NAMES = Pelk_EventCode(4, 4), // a device; c result; p1 the caller's buffer
    // a device (-1: a batch ended); b upgrade kind (2 batch); c percent; p1 int state; p2 int
    // bytes sent or the failure (empty texts when a batch ended); d upgrade handle (-1 batch end).
    PELK_EVENT_UPGRADE_PROGRESS = Pelk_EventCode(4, 6),

    // p1 the text (a store could not open its database: the database's error text).
    PELK_EVENT_OPERATOR_MESSAGE = Pelk_EventCode(7, 0),

    // Alarms, kind = Pelk_AlarmType: a device; b channel; c alarm time (seconds since 1970,
    // local time); p1 int the alarm state (non-zero while active). A disk-full alarm of this
    // client's own record disks has device 0 and channel -1, p2 the disk or disks (UTF-8, ", "
    // between them, valid during the call) and d why: 0 recording stopped, no record disk has
    // room above the leave space; 1 overwriting stopped on that disk, deleting recordings makes
    // no room there (other data fills it, or no recording is left to delete).
    PELK_EVENT_ALARM_VIDEO_LOSS = Pelk_EventCode(8, PELK_ALARM_VIDEO_LOSS),
    PELK_EVENT_ALARM_INPUT = Pelk_EventCode(8, PELK_ALARM_INPUT),
    PELK_EVENT_ALARM_MOTION = Pelk_EventCode(8, PELK_ALARM_MOTION),
    PELK_EVENT_ALARM_VIDEO_ANALYSIS = Pelk_EventCode(8, PELK_ALARM_VIDEO_ANALYSIS),
    PELK_EVENT_ALARM_CAMERA_MASKING = Pelk_EventCode(8, PELK_ALARM_CAMERA_MASKING),
    PELK_EVENT_ALARM_DISK_FULL = Pelk_EventCode(8, PELK_ALARM_DISK_FULL),
    PELK_EVENT_ALARM_DISK_ERROR = Pelk_EventCode(8, PELK_ALARM_DISK_ERROR),
};

// ---------------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------------

enum { PELK_NAME_LEN = 64, PELK_MAC_LEN = 32, PELK_WINDOWS_PER_PAGE = 64, PELK_ALARM_TYPES = 7 };

// One device. A new record is all zero except the default login (admin, port 34567), an IP
// camera as device type and a reference count of 1.
struct Pelk_DeviceInfo {
    int32_t ID = 0;
    int32_t GroupID = 0;
    char Name[PELK_NAME_LEN] = {};
    char Address[PELK_NAME_LEN] = {};
    char UserName[PELK_NAME_LEN] = "admin";
    char Password[PELK_NAME_LEN] = {}; // plain in memory; enciphered only in the device store's file
    char MAC[PELK_MAC_LEN] = {};
    char CloudID[PELK_NAME_LEN] = {}; // cloud serial number, or the UUID when LoginType is 4
    int32_t Port = 34567;
    int32_t AnalogChan = 0;
    int32_t DigitalChan = 0;
    int32_t AlarmInputChan = 0;
    int32_t AlarmChan = 0;
    int32_t loginResult = 0;            // 1 success, else a negative result code
    int32_t LoginType = 0;              // 0 address, 2 cloud ID, 4 UUID, 5 IPv6; -1 from a LAN search (as 0)
    int32_t loginHandle = 0;            // > 0 while logged in; never persisted
    int32_t DeviceType = 2;             // 0 DVR, 1 NVR, 2 IPC, 3 NVR, 4 DVR, 5 DVR
    int32_t Vendor = PELK_VENDOR_MAKER; // a Pelk_VendorType (PelkVendors.h)
    int32_t connectMode = 0;            // 2 by cloud ID, 6 by UUID, else 0
    int32_t reserved = 0;
    int32_t upgradeHandle = 0;
    int32_t refCount = 1;
    uint8_t removed = 0;
    // 1: the device's live stream may be read from an RTSP server that asks for Basic
    // authentication, which sends the password in clear; stored with the device. 0 refuses
    // it unless Onvif/AllowBasicRtsp allows it for every device.
    uint8_t allowBasicRtsp = 0;
};
static_assert(sizeof(Pelk_DeviceInfo) == 420, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, Name) == 8, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, Password) == 200, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, MAC) == 264, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, CloudID) == 296, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, Port) == 360, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, loginHandle) == 388, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, Vendor) == 396, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, refCount) == 412, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, removed) == 416, "Pelk_DeviceInfo layout");
static_assert(offsetof(Pelk_DeviceInfo, allowBasicRtsp) == 417, "Pelk_DeviceInfo layout");

// One device group; group 0 is the default group, which exists in memory only.
struct Pelk_DeviceGroupInfo {
    int32_t ID = 0;
    char Name[PELK_NAME_LEN] = {};
};
static_assert(sizeof(Pelk_DeviceGroupInfo) == 68, "Pelk_DeviceGroupInfo layout");
static_assert(offsetof(Pelk_DeviceGroupInfo, Name) == 4, "Pelk_DeviceGroupInfo layout");

// One device found by a LAN search. A new record is all zero except the port 34567.
struct Pelk_LanDeviceInfo {
    char hostName[64] = {};
    char ipAddress[16] = {};
    char subnetMask[16] = {};
    char gateway[16] = {};
    char serialNumber[64] = {};
    char mac[32] = {};
    int32_t port = 34567;
    int32_t params[7] = {}; // further network settings, carried back unchanged by an address change
    uint8_t flag = 0;
    int32_t vendor = PELK_VENDOR_MAKER; // the Pelk_VendorType of the connection that found it
    int32_t adapterValue = 0;
    int32_t zero = 0;
    char ipv6Prefix[32] = {};
    char ipv6Address[64] = {};
    char ipv6Gateway[64] = {};
    uint8_t reserved[8] = {};
};
static_assert(sizeof(Pelk_LanDeviceInfo) == 424, "Pelk_LanDeviceInfo layout");
static_assert(offsetof(Pelk_LanDeviceInfo, serialNumber) == 112, "Pelk_LanDeviceInfo layout");
static_assert(offsetof(Pelk_LanDeviceInfo, mac) == 176, "Pelk_LanDeviceInfo layout");
static_assert(offsetof(Pelk_LanDeviceInfo, port) == 208, "Pelk_LanDeviceInfo layout");
static_assert(offsetof(Pelk_LanDeviceInfo, flag) == 240, "Pelk_LanDeviceInfo layout");
static_assert(offsetof(Pelk_LanDeviceInfo, vendor) == 244, "Pelk_LanDeviceInfo layout");
static_assert(offsetof(Pelk_LanDeviceInfo, ipv6Prefix) == 256, "Pelk_LanDeviceInfo layout");
static_assert(offsetof(Pelk_LanDeviceInfo, ipv6Gateway) == 352, "Pelk_LanDeviceInfo layout");

// Rights bits of Pelk_UserInfo::Right.
enum Pelk_Right : int {
    PELK_RIGHT_LIVE_VIEW = 1 << 0,
    PELK_RIGHT_PLAYBACK = 1 << 1,
    PELK_RIGHT_PTZ = 1 << 2,
    PELK_RIGHT_DEVICE_CONFIG = 1 << 3,
    PELK_RIGHT_DEVICE_MANAGE = 1 << 4,
    PELK_RIGHT_CLIENT_LOG = 1 << 5,
    PELK_RIGHT_ALARM_CONFIG = 1 << 6,
    PELK_RIGHT_EMAP = 1 << 7,
    PELK_RIGHT_CLIENT_CONFIG = 1 << 8,
    PELK_RIGHT_RECORDING = 1 << 9,
    PELK_RIGHT_ALL = 65535,
};

// One operator account.
struct Pelk_UserInfo {
    int32_t ID = 0;
    char Name[PELK_NAME_LEN] = {};
    char Password[PELK_NAME_LEN] = {}; // plain in memory; enciphered only in the user store's file
    int32_t accountKind = 0;           // 0 local, 1 cloud
    int32_t Type = 0;                  // 0 the built-in administrator, 1 an added account
    int32_t Right = 0;                 // Pelk_Right bits
};
static_assert(sizeof(Pelk_UserInfo) == 144, "Pelk_UserInfo layout");
static_assert(offsetof(Pelk_UserInfo, Password) == 68, "Pelk_UserInfo layout");
static_assert(offsetof(Pelk_UserInfo, accountKind) == 132, "Pelk_UserInfo layout");
static_assert(offsetof(Pelk_UserInfo, Right) == 140, "Pelk_UserInfo layout");

// One window of a tour or view project.
struct Pelk_ProjectWindow {
    uint8_t isValid = 0; // 1 when the window shows a channel
    int32_t DeviceID = 0;
    int32_t Channel = 0;
    int32_t Stream = 0;
};
static_assert(sizeof(Pelk_ProjectWindow) == 16, "Pelk_ProjectWindow layout");
static_assert(offsetof(Pelk_ProjectWindow, DeviceID) == 4, "Pelk_ProjectWindow layout");

// One tour project. Same size as Pelk_ViewProjectInfo but another field order: never copy one
// into the other.
struct Pelk_ProjectInfo {
    int32_t TourIndex = 0;
    char Name[PELK_NAME_LEN] = {};
    int32_t StayTime = 0; // seconds before the tour switches to the next project
    Pelk_ProjectWindow windows[PELK_WINDOWS_PER_PAGE] = {};
    int32_t WindowMode = 0;
};
static_assert(sizeof(Pelk_ProjectInfo) == 1100, "Pelk_ProjectInfo layout");
static_assert(offsetof(Pelk_ProjectInfo, StayTime) == 68, "Pelk_ProjectInfo layout");
static_assert(offsetof(Pelk_ProjectInfo, windows) == 72, "Pelk_ProjectInfo layout");
static_assert(offsetof(Pelk_ProjectInfo, WindowMode) == 1096, "Pelk_ProjectInfo layout");

// One saved view.
struct Pelk_ViewProjectInfo {
    int32_t ProjectID = 0;
    char Name[PELK_NAME_LEN] = {};
    int32_t reserved = 0;
    int32_t WindowMode = 0;
    Pelk_ProjectWindow windows[PELK_WINDOWS_PER_PAGE] = {};
};
static_assert(sizeof(Pelk_ViewProjectInfo) == 1100, "Pelk_ViewProjectInfo layout");
static_assert(offsetof(Pelk_ViewProjectInfo, WindowMode) == 72, "Pelk_ViewProjectInfo layout");
static_assert(offsetof(Pelk_ViewProjectInfo, windows) == 76, "Pelk_ViewProjectInfo layout");

// The local recording schedule of one live-view window. Begin and End both 0 mean the whole day.
struct Pelk_RecordPlan {
    int32_t Wnd = 0;
    uint8_t Enable = 0;
    uint16_t DaysOfWeek = 1; // kept and stored; the schedule check does not read it
    int32_t Begin = 0;       // seconds of the day
    int32_t End = 86399;     // seconds of the day, inclusive
    uint8_t bDaysWeek = 0;   // every day; the weekday flags are then not consulted
    uint8_t bMon = 0;
    uint8_t bTue = 0;
    uint8_t bWedn = 0;
    uint8_t bThur = 0;
    uint8_t bFri = 0;
    uint8_t bSat = 0;
    uint8_t bSun = 0;
};
static_assert(sizeof(Pelk_RecordPlan) == 24, "Pelk_RecordPlan layout");
static_assert(offsetof(Pelk_RecordPlan, DaysOfWeek) == 6, "Pelk_RecordPlan layout");
static_assert(offsetof(Pelk_RecordPlan, Begin) == 8, "Pelk_RecordPlan layout");
static_assert(offsetof(Pelk_RecordPlan, bDaysWeek) == 16, "Pelk_RecordPlan layout");
static_assert(offsetof(Pelk_RecordPlan, bSun) == 23, "Pelk_RecordPlan layout");

// The local recording settings. Holds standard-library containers, so the library and its
// caller must share one standard-library runtime.
struct Pelk_RecordSettings {
    int32_t LeaveSpace = 5000;    // megabytes a recording disk must keep free
    int32_t PackageTime = 0;      // minutes per local recording file
    uint8_t IsCover = 0;          // old recordings may be overwritten
    std::list<std::string> Disks; // root paths of the recording disks
};

// The reaction to one alarm type (0 video loss, 1 alarm input, 2 motion, 3 video analysis,
// 4 camera masking, 5 disk full, 6 disk error).
struct Pelk_AlarmSettingEntry {
    int32_t Type = 0;
    uint8_t Enable = 0;
    uint8_t Sound = 1;
    uint8_t MaxWnd = 0;
    std::string SoundFile;
};

// The alarm reactions of one device channel; entries are indexed by alarm type.
struct Pelk_AlarmSettings {
    int32_t DevID = 0;
    int32_t Channel = 0;
    Pelk_AlarmSettingEntry entries[PELK_ALARM_TYPES];

    Pelk_AlarmSettings()
    {
        for (int type = 0; type < PELK_ALARM_TYPES; ++type)
            entries[type].Type = type;
    }
};

// In/out buffer of the update check.
struct Pelk_UpdateCheckInfo {
    char version[32] = {};
    char downloadUrl[128] = {};
    char releaseNotes[1024] = {};
};
static_assert(sizeof(Pelk_UpdateCheckInfo) == 1184, "Pelk_UpdateCheckInfo layout");
static_assert(offsetof(Pelk_UpdateCheckInfo, downloadUrl) == 32, "Pelk_UpdateCheckInfo layout");
static_assert(offsetof(Pelk_UpdateCheckInfo, releaseNotes) == 160, "Pelk_UpdateCheckInfo layout");

struct Pelk_FacePoint {
    float x = 0.0f;
    float y = 0.0f;
};
static_assert(sizeof(Pelk_FacePoint) == 8, "Pelk_FacePoint layout");

// One detected face; an age above 0 marks a face that is shown.
struct Pelk_AIFaceInfo_CV_Face {
    int32_t CV_Rect_left = 0;
    int32_t CV_Rect_top = 0;
    int32_t CV_Rect_right = 0;
    int32_t CV_Rect_bottom = 0;
    float CV_Rect_score = 0.0f;
    int32_t points_count = 0;
    int32_t yaw = 0;
    int32_t pitch = 0;
    int32_t roll = 0;
    int32_t eye_dist = 0;
    int32_t FaceID = 0;
    int32_t CV_Attribute_glasses = 0;
    int32_t CV_Attribute_male = 0;
    int32_t CV_Attribute_smiling = 0;
    int32_t CV_Attribute_hat = 0;
    int32_t CV_Attribute_age = 0;
    int32_t CV_Attribute_glasses_count = 0;
    int32_t CV_Attribute_male_count = 0;
    Pelk_FacePoint points_array[6] = {};
    Pelk_FacePoint points_wholearray[68] = {};
    float score = 0.0f;
    uint8_t faceExtra[4096] = {};
};
static_assert(sizeof(Pelk_AIFaceInfo_CV_Face) == 4764, "Pelk_AIFaceInfo_CV_Face layout");
static_assert(offsetof(Pelk_AIFaceInfo_CV_Face, FaceID) == 40, "Pelk_AIFaceInfo_CV_Face layout");
static_assert(offsetof(Pelk_AIFaceInfo_CV_Face, CV_Attribute_age) == 60, "Pelk_AIFaceInfo_CV_Face layout");
static_assert(offsetof(Pelk_AIFaceInfo_CV_Face, points_array) == 72, "Pelk_AIFaceInfo_CV_Face layout");
static_assert(offsetof(Pelk_AIFaceInfo_CV_Face, points_wholearray) == 120, "Pelk_AIFaceInfo_CV_Face layout");
static_assert(offsetof(Pelk_AIFaceInfo_CV_Face, score) == 664, "Pelk_AIFaceInfo_CV_Face layout");
static_assert(offsetof(Pelk_AIFaceInfo_CV_Face, faceExtra) == 668, "Pelk_AIFaceInfo_CV_Face layout");

// ---------------------------------------------------------------------------------------------
// Initialisation, capabilities and callbacks
// ---------------------------------------------------------------------------------------------

// Starts the library (or replaces callback and user on a second call). processRole: 0 the GUI
// program, 1 a recording-side process. The first argument is reserved. Returns 0.
PELK_API int Pelk_Client_Init(int reserved, Pelk_EventCallback callback, void* user, int processRole);

// Stops the library; without a running library it does nothing. Returns 0.
PELK_API int Pelk_Client_UnInit();

// Bit n set: devices of vendor code n (Pelk_VendorType) can be added; bit 7 as well, which the
// mask has always carried and no vendor uses.
PELK_API int Pelk_Client_GetVendorCap();

// Capability mask of the login kinds the GUI may offer (bit 0 local, bit 1 cloud).
PELK_API int Pelk_Client_GetPlatformCap();

// Stores one of the two extra callbacks (kind 0 or 1) and their shared user value. Returns 1.
PELK_API int Pelk_Client_RegisterAllCallback(int kind, Pelk_GeneralCallback fn, void* user);

// ---------------------------------------------------------------------------------------------
// Users, login and update check
// ---------------------------------------------------------------------------------------------
#include <QString>

// The user store's walk (id order): copies the record, 1; 0 at the end or for a null out.
PELK_API int Pelk_Client_GetFirstUser(Pelk_UserInfo* out);
PELK_API int Pelk_Client_GetNextUser(Pelk_UserInfo* out);
// The new user id; -1 null text, -38 name taken, 0 the store failed.
PELK_API int Pelk_Client_AddUser(const char* name, const char* password, int rights);
// 1 removed; -1 null, -8 no such user, 0 the store failed.
PELK_API int Pelk_Client_RemoveUser(const char* name);
PELK_API int Pelk_Client_AddDeviceToUser();      // -25
PELK_API int Pelk_Client_RemoveDeviceFromUser(); // -25
// 1 done; -1 null text or failure, -8 no such user, -2 newName belongs to another user,
// 0 done but the user was not listed. The account's type never changes. A new name moves the
// user's data folder (data/users/<name>) along, and the paths its files store inside it (map
// pictures, snapshot, download and record folders, recordings) follow; a file that cannot be
// rewritten is told by an operator message naming it. -51 when a folder of the new name exists
// (left by an earlier user), -1 for the logged-in user, whose stores hold their files open there.
PELK_API int Pelk_Client_EditUser(const char* name, const char* newName, const char* password, int rights);
// Bit `bit` (0-31) of the logged-in user's rights; false before any login.
PELK_API bool Pelk_Client_GetUserPower(int bit);
PELK_API bool Pelk_Client_CheckUserExist(const char* name);
// type 0 local, 1 cloud (server: "host" or "host:port" of the cloud service), 2 platform.
// 1 logged in: the user's groups, devices, tours, views and settings are read by then, and
// event (3, 21) has reported the load pass (devices log in afterwards, on the library's threads);
// local: -8 no such user, -7 wrong password; cloud: -1 no server, -5 server unreachable,
// -4 time-out, -8, -7; 2: -25; other: 0.
// A failed login leaves the previous user logged in.
PELK_API int Pelk_Client_UserLogin(const char* name, const char* password, int type, const char* server);
// Copies the logged-in user (all zero before any login), 1; -1 for null.
PELK_API int Pelk_Client_GetLoginedUser(Pelk_UserInfo* out);
// Asks the update service (config.ini [Cloud] UpdateServer, an "https://" address: a plain one
// is refused and logged) whether a newer version than io->version exists; fills io and returns
// the answer's status (above 0: newer), -1 for a null buffer, a refused address or a failed
// request. downloadUrl carries the installer's SHA-256 as its fragment ("#sha256=..."), which
// the updater checks before it runs anything. The other arguments are reserved.
PELK_API int Pelk_Client_CheckKestrup(Pelk_UpdateCheckInfo* io, const char* reserved1, const char* reserved2,
                                      int reserved3);

// ---------------------------------------------------------------------------------------------
// Groups, devices and the device list
// ---------------------------------------------------------------------------------------------

// Copies up to *count groups (id order), sets *count, returns it; -1 for *count <= 0 or null.
PELK_API int Pelk_Client_GetGroupList(Pelk_DeviceGroupInfo* out, int* count);
// The new group id; -1 null name or name in use; 0 the store failed.
PELK_API int Pelk_Client_AddGroup(const char* name);
PELK_API int Pelk_Client_EditGroup();                                          // 0, does nothing
PELK_API int Pelk_Client_RemoveGroup(int groupId);                             // 1 removed, 0 not (its devices stay)
PELK_API int Pelk_Client_RemoveGroupByName();                                  // 0, does nothing
PELK_API int Pelk_Client_GetGroupInfo(int groupId, Pelk_DeviceGroupInfo* out); // 1, or 0
// Copies up to *count devices of the group (id order), sets *count, returns it; -1 on bad arguments.
PELK_API int Pelk_Client_GetLocalDeviceList(int groupId, Pelk_DeviceInfo* out, int* count);
PELK_API int Pelk_Client_GetCloudDeviceList();                                          // -25
PELK_API int Pelk_Client_GetDeviceInfo(int deviceId, Pelk_DeviceInfo* out);             // 1, or -2
PELK_API int Pelk_Client_GetDeviceByID(const char* id, Pelk_DeviceInfo* out);           // 1, or 0
PELK_API int Pelk_Client_GetDeviceByCloudID(const char* cloudId, Pelk_DeviceInfo* out); // 1, or 0
PELK_API int Pelk_Client_GetFirstDevice(Pelk_DeviceInfo* out);                          // 1, or 0 at the end
PELK_API int Pelk_Client_GetNextDevice(Pelk_DeviceInfo* out);
// The adds return the new device id, or -100 (1000 devices held), -12 name in use, -13 address
// in use, -6 no such group, -1 bad argument, -53 the device list's file took no row (why:
// Pelk_Client_GetDeviceListWriteError), 0 no device list; by ID also a cloud error.
PELK_API int Pelk_Client_AddDeviceByIP(const char* address, int port, const char* user, const char* password,
                                       int vendor, const char* name, int groupId);
PELK_API int Pelk_Client_AddDeviceByID(const char* id, const char* user, const char* password, int vendor,
                                       const char* name, int groupId);
PELK_API int Pelk_Client_AddDeviceByUUID(const char* uuid, const char* user, const char* password, int reserved,
                                         const char* name, int groupId);
// Why the last add that returned -53 failed, as "<file>: <reason>" (UTF-8), copied into buf of
// `size` bytes, cut at a character boundary and terminated: 1; 0 when no add failed so; -1 for
// a null buf or size <= 0.
PELK_API int Pelk_Client_GetDeviceListWriteError(char* buf, int size);
// 1 changed; 0 no such device; -12 another device has the name; -1 bad argument or the store
// refused; for a cloud account also a cloud error.
PELK_API int Pelk_Client_EditDeviceByID(const char* id, const char* user, const char* password, const char* name);
PELK_API int Pelk_Client_EditDevice(int deviceId, const Pelk_DeviceInfo* in);
PELK_API int Pelk_Client_RemoveDeviceByID(const char* id); // 1 removed, 0 not
// 0 removed, 1 logged out and removed, -1 logout failed, -2 no such device, -4 no answer in 5 s;
// for a cloud account also a cloud error (the device stays).
PELK_API int Pelk_Client_RemoveDevice(int deviceId);
PELK_API int Pelk_Client_RemoveAllDevice(); // 1
// devices.backup in the folder: 0 written, -1 cannot be written.
PELK_API int Pelk_Client_ExportDevicesDB(QString folder);
// 0 every line imported (or already present); the number of refused lines when some were not a
// device; -1 no such file. Imported devices appear after the next login's load.
PELK_API int Pelk_Client_ImportDevicesDB(QString folder);
PELK_API int Pelk_Client_EnableAutoModDeviceIP(bool enable); // 1, or 0 when no login module runs

// ---------------------------------------------------------------------------------------------
// Tours, view projects, folders, record settings, record plans and alarm settings
// ---------------------------------------------------------------------------------------------

// Tour projects of the logged-in user, in TourIndex order. The first/next pair shares one cursor
// with the tour runner: copies the project, 1; -1 null out; -2 no (further) project.
PELK_API int Pelk_Client_GetTourProjectsCount();
PELK_API int Pelk_Client_GetFirstTourProject(Pelk_ProjectInfo* out);
PELK_API int Pelk_Client_GetNextTourProject(Pelk_ProjectInfo* out);
PELK_API int Pelk_Client_GetTourProject(int tourIndex, Pelk_ProjectInfo* out); // 1; 0 unknown; -1 null out
// Stores the project with its 64 windows (all or nothing) and writes the new TourIndex into it:
// 1 stored, 0 not.
PELK_API int Pelk_Client_AppendTourProject(Pelk_ProjectInfo* project);
PELK_API int Pelk_Client_EditTourProject(int tourIndex, const Pelk_ProjectInfo* project); // 1 / 0
PELK_API int Pelk_Client_RemoveTourProject(int tourIndex);                                // 1 / 0

// Saves what the live-view windows firstWnd .. firstWnd + count - 1 show as a view named `name`:
// the new ProjectID; -1 bad argument (null name, negative values, more than 64 windows or a
// window beyond the live-view windows) or the store failed; -33 the name exists; -23 no window
// of the range plays. A removed view is reported as event (3, 22) with a copy of its record.
PELK_API int Pelk_Client_CreateViewProject(const char* name, int firstWnd, int count);
PELK_API int Pelk_Client_GetFirstViewProject(Pelk_ViewProjectInfo* out); // 1; -1 null; -2 none
PELK_API int Pelk_Client_GetNextViewProject(Pelk_ViewProjectInfo* out);
PELK_API int Pelk_Client_GetViewProject(int projectId, Pelk_ViewProjectInfo* out); // 1; 0 unknown; -1 null
PELK_API int Pelk_Client_RemoveViewProject(int projectId);                         // 1 / 0

// Media folders (UTF-8). The setters store the folder (not created) and save the folders: 1, or
// -1 for null. The getters copy into buf of `size` bytes, cut at a character boundary and always
// terminated: 1, or -1 for a null buf or size <= 0.
PELK_API int Pelk_Client_SetCapturePath(const char* path);
PELK_API int Pelk_Client_GetCapturePath(char* buf, int size);
PELK_API int Pelk_Client_SetDownloadPath(const char* path);
PELK_API int Pelk_Client_GetDownloadPath(char* buf, int size);
// set: the local recording folder becomes buf (0 for an empty text) and the folders are saved;
// else the folder is copied into buf, which must hold PELK_PATH_BUFFER bytes. 1, or 0 for a
// null buf. The folder is the user's (config.ini, Path/RecordPath), read again at the login.
#define PELK_PATH_BUFFER 256
PELK_API int Pelk_Client_RecordPath(char* buf, bool set);
PELK_API int Pelk_Client_SaveCaptureInfo();  // -25
PELK_API int Pelk_Client_QueryCaptureInfo(); // -25

// Local recording settings (saved in the user's config.ini) and the per-window record plans.
// 1; 0 for a null record, or when the change could not be saved (it still holds in memory).
PELK_API int Pelk_Client_SetRecordSettings(const Pelk_RecordSettings* settings);
PELK_API int Pelk_Client_GetRecordSettings(Pelk_RecordSettings* out);
PELK_API int Pelk_Client_SetRecordPlan(const Pelk_RecordPlan* plan);
// 1 copied; -1 no plan for the window; -2 null out.
PELK_API int Pelk_Client_GetRecordPlan(int wnd, Pelk_RecordPlan* out);
// The live view's record switch. Held (non-zero): the window's enabled plan records at any
// moment, whatever days and span it holds, until released, until the plan is disabled or until
// the library stops; the plan itself is not changed. 1; -1 no plan for the window.
PELK_API int Pelk_Client_HoldRecordPlan(int wnd, int held);

// One record slot: a device channel with the login data of its device.
struct Pelk_RecordPlanDevice {
    int32_t ID = 0;       // slot 1..36; the recording side records it in window ID - 1
    int32_t DeviceID = 0; // -1 when the GUI found no such device
    char Name[64] = {};
    char Address[64] = {};
    int32_t Port = 0;
    char CloudID[64] = {};
    char MAC[32] = {};
    char UserName[64] = {};
    char Password[64] = {};    // plain in the record; enciphered in the file
    int32_t RecordChannel = 0; // -1 when the GUI found no such device
    char ChannelName[64] = {};
    int32_t DeviceType = 0;
    int32_t LoginType = 0;
    int32_t VendorType = PELK_VENDOR_MAKER; // the device's Pelk_DeviceInfo::Vendor
    int32_t RecordLen = 0;
    int32_t AlarmRecordLen = 0;
};
static_assert(sizeof(Pelk_RecordPlanDevice) == 452, "Pelk_RecordPlanDevice layout");

struct Pelk_RecordPlanPeriod {
    int32_t RecordType = 0;
    int32_t StartTime = 0;
    int32_t EndTime = 0;
};

struct Pelk_RecordPlanDay {
    int32_t PeriodNum = 0;
    Pelk_RecordPlanPeriod periods[6] = {};
};

// The record times of one device channel for a week (day index 0..6).
struct Pelk_RecordPlanTime {
    int32_t DeviceID = 0;
    int32_t Channel = 0;
    Pelk_RecordPlanDay days[7] = {};
};
static_assert(sizeof(Pelk_RecordPlanTime) == 540, "Pelk_RecordPlanTime layout");

// The device-and-time record plans are kept by the recording side's own store; these exports
// do nothing and return 0.
PELK_API int Pelk_Client_AddRecordPlanDevice(const Pelk_RecordPlanDevice* device);
PELK_API int Pelk_Client_GetAllRecordPlanDevices(Pelk_RecordPlanDevice* out, int* count);
PELK_API int Pelk_Client_AddRecordPlanTime(const Pelk_RecordPlanTime* times);
PELK_API int Pelk_Client_GetRecordPlanTimeByIDandChannel(int deviceId, int channel, Pelk_RecordPlanTime* out);

// Alarm reactions of the channel live-view window wndNo shows. Set: 1; -1 not a live-view
// window; 0 null record or the store failed; DevID and Channel of the record are filled in.
// Get: 1; -1 no settings for the channel; -2 null out or no such window.
PELK_API int Pelk_Client_SetAlarmSettings(int wndNo, Pelk_AlarmSettings* settings);
PELK_API int Pelk_Client_GetAlarmSettings(int wndNo, Pelk_AlarmSettings* out);

// ---------------------------------------------------------------------------------------------
// Device configuration, device control, device logs and upgrade
// ---------------------------------------------------------------------------------------------

enum Pelk_LogType : int {
    PELK_LOG_OPERATION = 0, // the client's operation log
    PELK_LOG_ALARM = 1,
};

// One log entry: a device's own entry (event (1, 10)) or one of the client's operation and
// alarm entries. Texts are terminated inside their fields.
struct Pelk_LogInfo {
    int32_t LogType = 0;    // Pelk_LogType
    int32_t SubLogType = 0; // kind within the log type; for a device's entry its category
    int32_t year = 0;
    int32_t month = 0; // 1-12
    int32_t day = 0;   // 1-31
    int32_t spare1 = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t spare2 = 0;
    int32_t DeviceID = 0;
    int32_t ChannelID = 0;
    char DeviceName[64] = {};
    int32_t id = 0; // row id; for a device's entry read again, the entries of its page
    char Info[256] = {};
    int32_t Status = 0; // for a device's entry the kind within its category
};
static_assert(sizeof(Pelk_LogInfo) == 376, "Pelk_LogInfo layout");
static_assert(offsetof(Pelk_LogInfo, hour) == 24, "Pelk_LogInfo layout");
static_assert(offsetof(Pelk_LogInfo, DeviceID) == 40, "Pelk_LogInfo layout");
static_assert(offsetof(Pelk_LogInfo, DeviceName) == 48, "Pelk_LogInfo layout");
static_assert(offsetof(Pelk_LogInfo, id) == 112, "Pelk_LogInfo layout");
static_assert(offsetof(Pelk_LogInfo, Info) == 116, "Pelk_LogInfo layout");
static_assert(offsetof(Pelk_LogInfo, Status) == 372, "Pelk_LogInfo layout");

// Groups of a device's log entries (Pelk_LogInfo::SubLogType of events (1, 10)).
enum Pelk_DeviceLogGroup : int {
    PELK_DEVLOG_SYSTEM = 1,
    PELK_DEVLOG_CONFIG = 2,
    PELK_DEVLOG_STORAGE = 3,
    PELK_DEVLOG_ALARM = 4,
    PELK_DEVLOG_RECORD = 5,
    PELK_DEVLOG_ACCOUNT = 6,
    PELK_DEVLOG_FILE = 7,
    PELK_DEVLOG_OTHER = 8,
};

// Progress states of a firmware upgrade, in event (4, 6).
enum UpgradeState : int {
    UPGRADE_FAILED = 0,      // failed or ended; the error rides along
    UPGRADE_DONE = 1,        // succeeded, 100 %
    UPGRADE_STARTED = 2,     // the transfer was accepted
    UPGRADE_DOWNLOADING = 3, // an online upgrade downloads; percent from the device
    UPGRADE_SENDING = 4,     // percent of the file sent
    UPGRADE_UPGRADING = 5,   // the device writes its flash; percent from the device
    UPGRADE_TRANSFERRED = 6, // the file is on the device, 100 %
};

// LAN search, on the caller's thread for about waitMs: fills out with up to *count records
// (at most 4096; *count <= 0 finds nothing) and sets *count to the number written. mode 0
// searches every device protocol, 1 the maker's devices with an IPv6 address. Devices already
// stored are left out unless includeAdded (low byte) is set. Every record found is remembered
// for Pelk_Client_ModifyIPWithoutLogin. Returns 0.
PELK_API int Pelk_Client_SearchDevice(Pelk_LanDeviceInfo* out, int* count, int includeAdded, int waitMs, int mode);
// Changes the network settings of the device the last search found under key (serial and MAC
// as "serial_mac"), without a login; waits for the device's answer (up to 7 s). The password
// is used for this call only. ip, mask and gateway are dotted IPv4 texts. -1 bad argument;
// 0 no device remembered under key; else the device's answer: > 0 done, -7 wrong password ...
PELK_API int Pelk_Client_ModifyIPWithoutLogin(const char* key, const char* ip, int port, const char* mask,
                                              const char* gateway, const char* user, const char* password);

// The asynchronous requests return 1 when posted, -1 for a refused argument (nothing is posted)
// or when the library is not running, -25 when this build has no configure module; the answer
// arrives as the event named. Buffers must stay valid until then.
PELK_API int Pelk_Client_SearchWifiDevices(int device, int channel, void* buffer); // 4484 bytes; (4, 0)
PELK_API int Pelk_Client_GetDeviceConfig(int device, int channel, int configId, void* buffer, int size,
                                         int extra); // (4, 0), the block in buffer
PELK_API int Pelk_Client_SetDeviceConfig(int device, int channel, int configId, void* buffer, int size); // (4, 1)
PELK_API int Pelk_Client_GetChannelName(int device, void* buffer);                                       // (4, 4)
// The digital-channel block (configId 61 only, 1239336 bytes) read or written on the caller's
// thread. -1 for a null block or another configId; else the device's result (1 done). A write
// names the digital channel it is for (-1 every channel): when that channel would pull a
// device of the list whose vendor the decoder's vendor cannot pull from (the rows'
// decoderSources), it is refused with PELK_ERR_DECODER_SOURCE and nothing is sent.
PELK_API int Pelk_Client_GetDeviceConfig_V2(int device, int ignored, int configId, void* info);
PELK_API int Pelk_Client_SetDeviceConfig_V2(int device, int channel, int configId, void* info, int ignored);
// Bit rates that suit a stream (0 main, 1 extra) of an encoding block read with id 39, or of the
// 32-byte video format given after a frame-rate change; the answer is event (4, 3) with 32
// values in kbit/s ending at the first value <= 0, and the proposed bit rate. Both buffers must
// stay valid until then. Returns as Pelk_Client_GetDeviceConfig does.
PELK_API int Pelk_Client_GetDeviceEncodeConfigBitRateValue(int device, int ignored, void* encodeConfig, int channel,
                                                           int stream, void* format);
PELK_API int Pelk_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(int device, int ignored, void* encodeConfig,
                                                                         int channel, void* format, int stream);
// The device stored under deviceName is asked for its log of logType between begin and end
// (seconds since 1970); mode 0 a new query, 1 the previous page, 2 the next page. Events
// (1, 10) per entry and (1, 11) per page. Returns 0; an unknown name asks nothing.
PELK_API int Pelk_Client_QueryDeviceLogInfo(QString deviceName, int ignored, int logType, unsigned begin, unsigned end,
                                            int mode);
// Firmware upgrade from the file at path (at most 511 bytes; a longer path is refused, -1).
// Progress by events (4, 6).
PELK_API int Pelk_Client_StartDeviceUpgrade(int device, const char* path, int value, int kind);
// Upgrades the count devices of ids one after the other with the same file; a failed device
// does not stop the batch, and (4, 6, -1, 2, 0) reports its end. -1 for count <= 0, null ids
// or path, or a path longer than 511 bytes.
PELK_API int Pelk_Client_StartDeviceBatchUpgrade(const char* path, int pathLength, int* ids, int count);
PELK_API int Pelk_Client_StartTalk(int device);     // events (1, 5) when talk started
PELK_API int Pelk_Client_StopTalk(int device);      // (1, 6)
PELK_API int Pelk_Client_RebootDevice(int device);  // (1, 7)
PELK_API int Pelk_Client_SycDeviceTime(int device); // (1, 9)
// One linked channel of an alarm: what the alarm brings up, and where.
struct Pelk_AlarmLinkRow {
    int32_t deviceId = 0;
    int32_t channel = 0;  // from 0
    int32_t reserved = 0; // written as 0
    int32_t window = 0;   // 0 to 8
    int32_t preset = 0;   // 1 to 255; 0 or less for none
    int32_t stayTime = 0; // seconds, 10 to 999
};
static_assert(sizeof(Pelk_AlarmLinkRow) == 24, "Pelk_AlarmLinkRow layout");
static_assert(offsetof(Pelk_AlarmLinkRow, window) == 12, "Pelk_AlarmLinkRow layout");
static_assert(offsetof(Pelk_AlarmLinkRow, stayTime) == 20, "Pelk_AlarmLinkRow layout");

// The arming of one alarm kind of a channel and its linked channels (the first linkCount rows).
struct Pelk_AlarmArmEntry {
    uint8_t armed = 0; // 0 disarmed, 1 armed
    uint8_t reserved[3] = {};
    int32_t linkCount = 0; // 0 to 9 in a sound record
    Pelk_AlarmLinkRow links[9] = {};
};
static_assert(sizeof(Pelk_AlarmArmEntry) == 224, "Pelk_AlarmArmEntry layout");
static_assert(offsetof(Pelk_AlarmArmEntry, linkCount) == 4, "Pelk_AlarmArmEntry layout");
static_assert(offsetof(Pelk_AlarmArmEntry, links) == 8, "Pelk_AlarmArmEntry layout");

// The arm record of one channel: entry i is alarm kind i of the channel (a video channel:
// motion, camera masking, video loss; an alarm input: its alarm in entry 0).
struct Pelk_AlarmArmConfig {
    Pelk_AlarmArmEntry entries[5] = {};
};
static_assert(sizeof(Pelk_AlarmArmConfig) == 1120, "Pelk_AlarmArmConfig layout");
static_assert(offsetof(Pelk_AlarmArmConfig, entries) == 0, "Pelk_AlarmArmConfig layout");

// Arm records are not kept by this library: both answer 0 and leave the record alone.
PELK_API int Pelk_Client_GetAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config);
PELK_API int Pelk_Client_SetAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config);
// Direct read and write of configuration command through the connection of the device at
// position deviceIndex (id order), channel 0, on the caller's thread. -1 null buffer or
// size <= 0; -2 no device at that position; -3 not logged in; 0 no connection for its
// vendor; else the connection's result (1 done).
PELK_API int Pelk_Client_DevGetConfig(int deviceIndex, int command, void* buffer, int size);
PELK_API int Pelk_Client_DevSetConfig(int deviceIndex, int command, void* buffer, int size);

// ---------------------------------------------------------------------------------------------
// Record search, playback and download
// ---------------------------------------------------------------------------------------------

// One recorded file, on the local disk (source 0) or on a device (source 1).
struct Pelk_RecordInfo {
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t wndNo = 0;       // local files: the live-view window that recorded it; device files: 0
    int32_t source = 0;      // 0 local file, 1 file on the device
    int32_t recordType = 0;  // 0 all (search filter), 1 I/O alarm, 2 motion, 3 regular, 4 manual
    int32_t fileValue = 0;   // device files: carried back unchanged
    int32_t fileSize = 0;    // KB
    int32_t fileKind = 0;    // handed to the player when the file is opened
    char fileName[112] = {}; // device file name, or the full path of a local file
    int64_t beginTime = 0;   // seconds since 1970
    int64_t endTime = 0;
};
static_assert(sizeof(Pelk_RecordInfo) == 160, "Pelk_RecordInfo layout");
static_assert(offsetof(Pelk_RecordInfo, recordType) == 16, "Pelk_RecordInfo layout");
static_assert(offsetof(Pelk_RecordInfo, fileKind) == 28, "Pelk_RecordInfo layout");
static_assert(offsetof(Pelk_RecordInfo, fileName) == 32, "Pelk_RecordInfo layout");
static_assert(offsetof(Pelk_RecordInfo, beginTime) == 144, "Pelk_RecordInfo layout");
static_assert(offsetof(Pelk_RecordInfo, endTime) == 152, "Pelk_RecordInfo layout");

// A download of a time span of one device channel.
struct Pelk_DownloadByTimeInfo {
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t recordType = 0; // not read by the library
    int32_t reserved = 0;
    int64_t beginTime = 0; // seconds since 1970; the low 32 bits are used
    int64_t endTime = 0;
    char fileName[112] = {}; // the file to produce
};
static_assert(sizeof(Pelk_DownloadByTimeInfo) == 144, "Pelk_DownloadByTimeInfo layout");
static_assert(offsetof(Pelk_DownloadByTimeInfo, beginTime) == 16, "Pelk_DownloadByTimeInfo layout");
static_assert(offsetof(Pelk_DownloadByTimeInfo, endTime) == 24, "Pelk_DownloadByTimeInfo layout");
static_assert(offsetof(Pelk_DownloadByTimeInfo, fileName) == 32, "Pelk_DownloadByTimeInfo layout");

// Local recordings of a device channel overlapping [begin, end] (recordType 0 = all), oldest
// index rows first: copies up to *count records and sets *count to the number copied (0 for a
// negative *count); returns the number found, which may exceed *count. Nothing found: 0, and
// *count stays. -1 for a null out or count.
PELK_API int Pelk_Client_QureyLocalRecordByChannel(int deviceId, int channel, int64_t begin, int64_t end,
                                                   int recordType, Pelk_RecordInfo* out, int* count);
PELK_API int Pelk_Client_QureyLocalRecordByWnd();  // 0, does nothing
PELK_API int Pelk_Client_QureyDeviceRecordByWnd(); // 0, does nothing
// Does nothing: 0, or -1 when out or count is null.
PELK_API int Pelk_Client_QureyDeviceRecordByChannel(int deviceId, int channel, int64_t begin, int64_t end,
                                                    int recordType, Pelk_RecordInfo* out, int* count);
// Searches the device's recordings; the records arrive as events (1, 12). 0.
PELK_API int Pelk_Client_QueryDeviceRecord(int deviceId, int channel, int begin, int end, int recordType, int value);

// Plays `count` files of the first record's device, channel and source in playback window wndNo
// (256-319), in the order given, the first from startTime when that lies inside it. A local file
// list first stops a device playback of the window and waits (at most 5 s) for its end.
// 1; -1 null files or count <= 0; -37 no such playback window. A local list whose first file
// does not start leaves the window idle: -47 the file is not there, -48 it holds no picture
// that can be read (cut short, or no recording), 0 the window's player could not start.
PELK_API int Pelk_Client_PlaybackByFile(int wndNo, const Pelk_RecordInfo* files, int count, int64_t startTime,
                                        Pelk_ProgressCallback callback, void* user);
PELK_API int Pelk_Client_StopPlayback(int wndNo); // 1
// The window's status (1 playing, 2 paused, 4 frame stepping) with its play state (2 device,
// 3 local file) in *playState; -23 when it does not play; -1 for a null playState.
PELK_API int Pelk_Client_GetPlayStatus(int wndNo, int* playState);
// The speed (1024 normal) of a local file playback; -23 otherwise.
PELK_API int Pelk_Client_GetPlaySpeed(int wndNo);
PELK_API int Pelk_Client_PasuePlayback(int wndNo); // toggles pause and resume; 1
// Doubles or halves the speed (128 to 8192): 1, or 0 at the limit, paused or without channel.
PELK_API int Pelk_Client_FastPlayback(int wndNo);
PELK_API int Pelk_Client_SlowPlayback(int wndNo);
PELK_API int Pelk_Client_SeekPlayback(int wndNo, int position); // thousandths of the file (0-1000); 1
PELK_API int Pelk_Client_GetPlaybackStatus(int wndNo);          // 0 idle or no window, 1, 2 or 4
PELK_API int Pelk_Client_PlaybackNextFrame(int wndNo);          // 1
PELK_API int Pelk_Client_PlaybackPreFrame(int wndNo);           // 1

// Downloads a device file into the download folder; progress arrives as events (3, 10), whose c
// is the download's id. 1; -1 for a null record or a download folder longer than 255 bytes.
PELK_API int Pelk_Client_StartDownloadRecordFile(const Pelk_RecordInfo* file, Pelk_ProgressCallback callback,
                                                 void* user);
PELK_API int Pelk_Client_StopDownloadRecordFile(int downloadId); // 1
// Downloads a time span into the download folder as request->fileName; progress as events
// (3, 11); stopped when it reports 1000. 1; -1 for a null request or a text that does not fit;
// -2 for a device the library does not know.
PELK_API int Pelk_Client_DownloadByTime(const Pelk_DownloadByTimeInfo* request, Pelk_ProgressCallback callback,
                                        void* user);
// Converts a raw recording (".h264"/".h265", as plan recordings of other vendors and downloads
// are written) into an AVI file at `target`, on the caller's thread: 1; PELK_ERR_NOT_REGULAR_FILE,
// at once, when the source is no regular file; PELK_ERR_DISK_FULL when the target's disk has no
// room left for it; or -1 when the source holds no picture, cannot be read or the target cannot
// be written otherwise. No target is left when it fails.
PELK_API int Pelk_Client_ChangedRecordFormatFromH264ToAVI(QString source, QString target);

// ---------------------------------------------------------------------------------------------
// Live view: play windows, live video, sound, snapshots, colour, display region, recording,
// PTZ, render status, fish-eye mode and the tour
// ---------------------------------------------------------------------------------------------
// Window numbers: 0-255 live-view windows (page * 64 + tile), 256-319 playback windows. Unless a
// line says otherwise an export returns 1 once the request is accepted; what the device did
// arrives later as events. Paths are UTF-8 of at most 511 bytes: a longer path is refused.

// Colour of a window's picture; the player's neutral value is 64 for each field.
struct Pelk_ColorInfo {
    int32_t brightness = 64;
    int32_t contrast = 64;
    int32_t saturation = 64;
    int32_t hue = 64;
};
static_assert(sizeof(Pelk_ColorInfo) == 16, "Pelk_ColorInfo layout");
static_assert(offsetof(Pelk_ColorInfo, contrast) == 4, "Pelk_ColorInfo layout");
static_assert(offsetof(Pelk_ColorInfo, saturation) == 8, "Pelk_ColorInfo layout");
static_assert(offsetof(Pelk_ColorInfo, hue) == 12, "Pelk_ColorInfo layout");

// Binds the caller's native window (a WId), or a widget without one that carries windowHandle in
// its dynamic property PELK_SURFACE_PROPERTY (a 64-bit number no WId takes), to live-view window
// wndNo (kind 0, windows 0-255) or to playback window wndNo (kind 1); other kinds and numbers
// change nothing. Returns 0.
#define PELK_SURFACE_PROPERTY "videoSurfaceId"
PELK_API int Pelk_Client_CreatePlayWindow(int wndNo, uintptr_t windowHandle, int kind);
// Opens live video of a device channel in a live-view window; keepPlaying 0 stops what the
// window plays first.
PELK_API int Pelk_Client_StartPreview(int deviceId, int wndNo, int channel, int stream, uint8_t keepPlaying);
PELK_API int Pelk_Client_StopPreviewByWnd(int wndNo);
PELK_API int Pelk_Client_StopPreview(int deviceId, int channel);
// Opens channel 0 of each device (in the device list's order) in the bound windows in number order.
PELK_API int Pelk_Client_StartPreviewAll(int stream);
PELK_API int Pelk_Client_IsWindowPlaying(int wndNo); // 1 or 0
// Shows only part of the picture: region and secondRegion each point to two 32-bit values
// (left and top; right and bottom), copied at once. 1, or 0 without such a window.
PELK_API int Pelk_Client_DisplayRegion(int wndNo, const void* region, const void* secondRegion, int value1, int value2,
                                       uint8_t enable);
PELK_API int Pelk_Client_GetVideoSize(int wndNo, int* width, int* height); // 1, or 0
// The window's device and channel: 1 while it shows something, 0 when not; -1 null pointer;
// -37 no such live-view window.
PELK_API int Pelk_Client_GetWndChannelInfo(int wndNo, int* deviceId, int* channel);
// The tour plays on windows firstWnd .. firstWnd + 63: 1; -1 (nothing changes) for a first
// window outside 0-192.
PELK_API int Pelk_Client_StartTour(int firstWnd);
PELK_API int Pelk_Client_StopTour();
PELK_API int Pelk_Client_IsTouring(); // 1 or 0
// 1 when the snapshot was asked for; 0 when the window is not open or the path is refused.
// A null or empty path names a new .bmp file in the capture folder. The outcome is event (3, 2).
PELK_API int Pelk_Client_CaptureByWnd(int wndNo, int reserved, const char* path);
PELK_API int Pelk_Client_CaptureByChannel(int deviceId, int channel, int reserved, const char* path);
// wndNo < 0: every open live-view window. -1 when a window records already or the folder is
// refused; a null or empty path means the folder the plans record to on the record disks
// (Pelk_Client_SetRecordSettings), or the record folder (Pelk_Client_RecordPath) when no disk
// is set. A recording that cannot be written there is reported by PELK_EVENT_MANUAL_RECORD_FAILED.
PELK_API int Pelk_Client_StartManualRecord(int wndNo, int reserved, const char* path);
PELK_API int Pelk_Client_StopManualRecord(int wndNo); // wndNo < 0: every recording window
PELK_API int Pelk_Client_isRecording(int wndNo);      // 1 or 0, by hand or by plan
// 1 while a record plan records the window's channel, whether or not the operator records it
// too; 0 otherwise.
PELK_API int Pelk_Client_isPlanRecording(int wndNo);
// 1 while the window's channel records a manual recording (one of Pelk_Client_StartManualRecord),
// whether or not a plan records it too; 0 otherwise.
PELK_API int Pelk_Client_isManualRecording(int wndNo);
PELK_API int Pelk_Client_StartAlarmRecord(int a, int b, int c, int d, int e);
PELK_API int Pelk_Client_StopAlarmRecord();
// wndNo < 0: every live-view window. The outcome is event (3, 19).
PELK_API int Pelk_Client_OpenSound(int wndNo);
PELK_API int Pelk_Client_CloseSound(int wndNo);
PELK_API int Pelk_Client_isSounding(int wndNo); // 1 or 0
// Colour of a window (a null record does nothing). Return 0.
PELK_API int Pelk_Client_GetColorInfo(int wndNo, Pelk_ColorInfo* out);
PELK_API int Pelk_Client_SetColorInfo(int wndNo, const Pelk_ColorInfo* in);
// command 0-7 directions, 8-13 zoom, focus and iris (value1 speed, value2 non-zero stops),
// 17-19 set, clear and go to preset value2, 26 and 27 add and remove a cruise point (value2 =
// (dwell << 16) + (preset << 8) + cruise), 28 and 29 run a cruise, 30 clear cruise value2.
// -25 at once when the vendor's SDK of the window's device lacks the command.
PELK_API int Pelk_Client_SendPTZCommand(int wndNo, int command, int value1, int value2);
PELK_API int Pelk_Client_SetFishEyeMode(int deviceId, int value1, int value2);
// Render status of windows first .. last, clamped to the windows 0-319: 1; -1 when no window
// lies in the range.
PELK_API int Pelk_Client_SetPlayRenderStatus(int first, int last, int flag);
PELK_API int Pelk_Client_StopAllRecord();

// ---------------------------------------------------------------------------------------------
// Private frame header: for programs that build the maker's private stream themselves
// ---------------------------------------------------------------------------------------------

// What AddPrivateHead and AddPrivateHead1 read of a frame; the other bytes are the caller's.
// The date fields are placed in the key-frame header's packed date, each cut to its bit range.
struct Pelk_FrameDescription {
    int32_t reserved0[2] = {};
    const unsigned char* data = nullptr; // the payload
    int32_t reserved1 = 0;
    int32_t year = 0;  // years since 2000
    int32_t month = 0; // 1-12
    int32_t day = 0;
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t reserved2[2] = {};
    int32_t frameRate = 0; // 0-255
    uint16_t width = 0;    // pixels, at most 2047 (the header keeps width / 8 in one byte)
    uint16_t height = 0;
};
static_assert(sizeof(Pelk_FrameDescription) == 64, "Pelk_FrameDescription layout");
static_assert(offsetof(Pelk_FrameDescription, data) == 8, "Pelk_FrameDescription layout");
static_assert(offsetof(Pelk_FrameDescription, year) == 20, "Pelk_FrameDescription layout");
static_assert(offsetof(Pelk_FrameDescription, second) == 40, "Pelk_FrameDescription layout");
static_assert(offsetof(Pelk_FrameDescription, frameRate) == 52, "Pelk_FrameDescription layout");
static_assert(offsetof(Pelk_FrameDescription, width) == 56, "Pelk_FrameDescription layout");
static_assert(offsetof(Pelk_FrameDescription, height) == 58, "Pelk_FrameDescription layout");

// Frame types of the two functions; any other type writes the payload alone.
enum Pelk_FrameType { PELK_FRAME_KEY = 0, PELK_FRAME_P = 1, PELK_FRAME_AUDIO = 2 };

// Writes the private header of frameType (16 bytes for a key frame, 8 for a P or audio frame)
// and then `length` payload bytes from frame->data, to `file` or to the start of `out` (which
// must hold both). 1 written; -2 and nothing written for a null argument, a negative length, an
// audio payload above 65535 bytes, or a key frame whose rate, width or height the header cannot
// hold; -1 when the file refused the bytes.
PELK_API int AddPrivateHead(const Pelk_FrameDescription* frame, int frameType, int length, FILE* file);
PELK_API int AddPrivateHead1(const Pelk_FrameDescription* frame, unsigned char* out, int frameType, int length);

#endif // PELK_CLIENT_H
