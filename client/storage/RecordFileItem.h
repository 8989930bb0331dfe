// One locally recorded file: the image of a row of the recording index (storage.db,
// table ManualRecord), also used by the playback side for the files it plays.
#pragma once

#include <cstdint>

struct RecordFileItem {
    uint32_t DevID = 0;
    uint8_t isLocal = 0; // set by the playback side; 0 in the index's results
    uint8_t reserved1 = 0;
    uint8_t Type = 0; // 1 IOAlarm, 2 MotionAlarm, 3 Regular, 4 Manual
    uint8_t Channel = 0;
    uint8_t Wnd = 0;       // live-view window that recorded (0-based)
    int32_t StartTime = 0; // seconds since 1970 (UTC)
    int32_t EndTime = 0;
    // Full path, UTF-8. The recorder builds paths of up to 256 bytes, so the field holds them
    // whole (an older layout had 108 bytes and cut them).
    char FilePath[260] = {};
    int32_t FileSize = 0;         // KB
    char DeviceAddress[256] = {}; // not stored; empty in the index's results
    int32_t Provider = 0;         // the device's vendor code
    uint8_t reserved2[16] = {};
};
