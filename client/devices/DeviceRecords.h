// Records that cross the device connection interface: what a record search reports, what the
// playback side asks for, the PTZ argument block, and the address change request built from a
// LAN search record (the record itself crosses the library boundary: api/PelkClient.h).
#pragma once

#include "api/PelkClient.h"

#include <cstddef>
#include <cstdint>

// One recorded file found on a device.
struct RecordFileEntry {
    int32_t channel = 0;     // 0-based as the device reports it
    int32_t size = 0;        // KB, as the rest of the library counts file sizes
    int32_t recordType = 0;  // 1 alarm, 2 motion, 3 regular, 4 manual; 0 unknown
    char fileName[108] = {}; // the device's name, not necessarily terminated
    int32_t begin[8] = {};   // year, month (1-12), day, weekday, hour, minute, second, extra
    int32_t end[8] = {};
    int64_t deviceValue = 0;
    int64_t reserved = 0;
};
static_assert(sizeof(RecordFileEntry) == 200, "RecordFileEntry layout");
static_assert(offsetof(RecordFileEntry, begin) == 120, "RecordFileEntry layout");
static_assert(offsetof(RecordFileEntry, deviceValue) == 184, "RecordFileEntry layout");

// Devices give a file's size in bytes; the library keeps KB (the record list, the local index).
// A non-empty file never becomes 0 KB: the list takes 0 for "no size" and offers no download
// by time for it.
inline int32_t KilobytesOfDeviceSize(int64_t bytes)
{
    if (bytes <= 0)
        return 0;
    return static_cast<int32_t>((bytes + 1023) / 1024);
}

// The way back, for the device's file record and byte offsets within the file.
inline int64_t DeviceBytesOfKilobytes(int64_t kilobytes)
{
    return kilobytes <= 0 ? 0 : kilobytes * 1024;
}

// The playback side's search request. Only the leading fields are read; the rest travels along.
struct RecordSearchRequest {
    int32_t loginHandle = 0;
    int32_t channel = 0;
    int32_t begin = 0; // seconds since 1970, read as local time
    int32_t end = 0;
    int32_t fileType = 0; // passed to the SDK unchanged
    int32_t filesPerRound = 64;
    uint8_t rest[272] = {};
};
static_assert(sizeof(RecordSearchRequest) == 296, "RecordSearchRequest layout");

// Argument block of a PTZ command.
struct PtzParams {
    int32_t value1 = 0;
    int32_t value2 = 0;
    int32_t value3 = 0;
    uint8_t stop = 0;
};

// Request to change a device's network settings without a login.
struct LanIpChangeRequest {
    Pelk_LanDeviceInfo device;
    char userName[64] = {};
    char password[64] = {};
    char clientMac[32] = {};
    int32_t value = 1;
};
static_assert(sizeof(LanIpChangeRequest) == 588, "LanIpChangeRequest layout");
static_assert(offsetof(LanIpChangeRequest, userName) == 424, "LanIpChangeRequest layout");
static_assert(offsetof(LanIpChangeRequest, clientMac) == 552, "LanIpChangeRequest layout");
static_assert(offsetof(LanIpChangeRequest, value) == 584, "LanIpChangeRequest layout");

// Callbacks that cross the interface. User values are opaque to the connection.
using StreamDataCallback = void (*)(int handle, int dataType, const unsigned char* data, int length, void* user);
// Progress of a playback or download: the announced total and the amount done so far. The
// last report tells the end: done -1 when the transfer is complete; any other negative done
// when it failed (the value is the SDK's reason; the local file of a failed download is gone).
using PositionCallback = void (*)(int handle, int total, int done, void* user);
using TalkAudioCallback = void (*)(int talkHandle, const char* data, int length, int reserved, void* user);
using RecordSearchCallback = void (*)(int loginHandle, const RecordFileEntry* entries, int count, void* user);
using DeviceMessageCallback = void (*)(int loginHandle, int alarmType, const char* message, int length, void* user);
// What a login lost (`kind` of a connection event): the device, or only its stream while the
// device still answered.
enum ConnectionEventKind : int {
    kConnectionLost = 0,
    kStreamLost = 1,
};
using ConnectionEventCallback = void (*)(int kind, int loginHandle, void* user);
