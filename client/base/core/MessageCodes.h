#pragma once
// The numbers module messages carry, named once: module numbers (source and destination),
// the codes of requests, replies and notifications, and the payload slots by their byte
// position in the whole message. The threads of the library, its tests and the device
// simulator's peers all agree on these values: they never change.

#include <cstddef>
#include <cstdint>

// Module numbers used in ModuleMessage::source and ModuleMessage::destination.
enum ModuleId : int32_t {
    MODULE_ROUTER = 0,
    MODULE_MONITOR = 1,
    MODULE_DEVCTRL = 2,
    MODULE_PLAYBACK = 3,
    MODULE_CONFIGURE = 4,
    MODULE_NONE = 5, // no module; the router treats it like 0
    MODULE_APP = 6,
    MODULE_LOGIN = 7,
};

enum MessageDirection : int32_t {
    MSG_REQUEST = 0,
    MSG_REPLY = 1,
    MSG_NOTIFY = 2,
};

// Message codes. A request the application posts goes to the module whose range holds its
// code (ModuleForCode); a reply carries the code of its request. Notifications to the
// application use the small codes and a few of the request ranges.
enum MessageCode : int32_t {
    // Notifications to the application (module 6).
    NOTE_DEVICE_STATE = 1,          // a device's connection changed (Slot::Device, Slot::LoginHandle)
    NOTE_ALARM = 2,                 // an alarm from a device (AlarmSlot)
    NOTE_OPEN_VIDEO_RESULT = 3,     // answer to an open-video request (OpenVideoSlot)
    NOTE_ALARM_LINK = 4,            // an alarm-link record to act on (AlarmLinkSlot)
    NOTE_ALARM_READY = 5,           // an alarm to report as event (8, kind) (AlarmReadySlot)
    NOTE_WINDOW_LOOKUP = 6,         // the live-view handle looks a window up; nothing changes
    NOTE_PLAYBACK_PROGRESS = 7,     // progress of a playback or download job
    NOTE_DEVICE_RECORD_CHANGED = 8, // a login changed the device's record (Slot::Device)
    NOTE_LAN_SEARCH_DONE = 9,
    NOTE_RECORD_FILE_CLOSED = 10, // a local recording file was closed
    NOTE_MONITOR_SPARE = 11,      // handed to the live-view handle, which does nothing with it
    NOTE_DISK_FULL = 12,          // a record disk has no room (DiskFullSlot)
    NOTE_VOLUME = 13,
    NOTE_WINDOW_STATUS = 14,       // a decode channel's window status (WindowStatusSlot)
    NOTE_WINDOW_RECONNECTING = 15, // a live window's stream is opened again later (OpenVideoSlot)
    NOTE_CONFIG_READ = 16,         // a configuration block was read
    NOTE_CONFIG_WRITTEN = 17,
    NOTE_STREAM_VALUES = 18,
    NOTE_CHANNEL_NAMES = 19,
    NOTE_CONFIG_SPARE = 20, // never sent
    NOTE_STREAM_VALUES_ASKED = 21,
    NOTE_REBOOT_DONE = 22,       // result in ModuleMessage::result
    NOTE_TIME_SYNC_DONE = 23,    // result in ModuleMessage::result
    NOTE_DEVCTRL_SPARE = 24,     // never sent
    NOTE_PTZ_DONE = 25,          // MediaResultSlot
    NOTE_SOUND_SWITCHED = 26,    // MediaResultSlot
    NOTE_COLOUR_APPLIED = 27,    // MediaResultSlot
    NOTE_UPGRADE_PROGRESS = 28,  // UpgradeSlot
    NOTE_DEVICE_LOGGED_OUT = 30, // the login module logged a device out (Slot::Device)

    // Notifications the router handles itself.
    NOTE_DEVICE_CLOSED = 101,   // a device was closed: its previews and talk end (Slot::Device)
    NOTE_CONNECTION_LOST = 701, // a login lost its connection (Slot::LoginHandle, DisconnectSlot::Vendor)

    // Monitor module (live view, capture, local recording).
    REQ_CLOSE_WINDOW_VIDEO = 152,
    REQ_CLOSE_CAMERA_VIDEO = 153,
    REQ_CLOSE_DEVICE_VIDEO = 154,
    REQ_START_MANUAL_RECORD = 157,
    REQ_STOP_MANUAL_RECORD = 158,
    REQ_START_PLAN_RECORD = 159,
    REQ_STOP_PLAN_RECORD = 160,
    REQ_STOP_ALL_PLAN_RECORDS = 161,
    REQ_START_ALARM_RECORD = 162,
    REQ_MONITOR_RESERVED = 164,
    NOTE_OPEN_VIDEO = 166,
    REQ_CAPTURE = 168,
    NOTE_SOUND_ON = 169,
    NOTE_SOUND_OFF = 170,
    NOTE_SET_COLOUR = 171,
    NOTE_SET_VOLUME = 172,
    NOTE_GET_VOLUME = 173,
    NOTE_NOTIFY_WINDOW = 174,
    NOTE_DISPLAY_REGION = 175,
    NOTE_RENDER_STATUS = 176,
    NOTE_CLOSE_DEVICE_SESSIONS = 177, // Slot::Device
    NOTE_REOPEN_VIDEO = 178,   // the module's own: a waiting window's next try is due (Slot::Device, Slot::Channel)
    NOTE_RELEASE_WINDOW = 179, // a live window that plays nothing waits for nothing any more (MonitorSlot::Window)

    // Login module.
    REQ_LOGIN_DEVICE = 202,   // Slot::Device; parkKey brings the asker's parked message back
    REQ_REMOVE_DEVICE = 203,  // Slot::Device
    NOTE_LOGOUT_DEVICE = 204, // Slot::Device, Slot::LoginHandle
    NOTE_DISCONNECT = 205,    // DisconnectSlot

    // Configure module (configuration, PTZ, device logs, LAN search).
    REQ_PTZ_SET_PRESET = 253,
    REQ_PTZ_REMOVE_PRESET = 254,
    REQ_PTZ_GOTO_PRESET = 255,
    REQ_PTZ_ADD_CRUISE_POINT = 257,
    REQ_PTZ_REMOVE_CRUISE_POINT = 258,
    REQ_PTZ_CLEAR_CRUISE = 259,
    REQ_PTZ_DIRECTION = 260,
    REQ_PTZ_LENS = 261,
    REQ_PTZ_CRUISE = 262,
    REQ_GET_CONFIG = 263,
    REQ_SET_CONFIG = 264,
    REQ_GET_STREAM_BIT_RATE = 265,
    REQ_GET_BIT_RATE_BY_FRAME = 266,
    REQ_GET_CHANNEL_NAMES = 267,
    REQ_UPGRADE = 268,
    REQ_SET_FISH_EYE = 269,
    REQ_RELEASE_DEVICE_CONFIG = 270,
    NOTE_LAN_SEARCH = 271,
    REQ_DEVICE_LOG = 272,       // also the notification of one device-log record (DeviceLogSlot)
    NOTE_DEVICE_LOG_PAGE = 273, // DeviceLogSlot
    REQ_READ_INFO_BLOCK = 274,
    REQ_CONFIG_LOOKUP_1 = 275, // these three only look the device up
    REQ_READ_COMMAND_97 = 276,
    REQ_WRITE_COMMAND_97 = 277,
    REQ_CONFIG_LOOKUP_2 = 278,
    REQ_READ_COMMAND_98 = 279,
    REQ_CONFIG_LOOKUP_3 = 280,
    REQ_QUERY_AFTER_LOGIN = 281,

    // Device-control module.
    REQ_START_TALK = 352, // Slot::Device, TalkSlot::Mode
    REQ_STOP_TALK = 353,  // Slot::Device
    NOTE_STOP_TALK = 354, // the device was closed (Slot::Device)
    REQ_REBOOT = 355,     // Slot::Device
    REQ_SYNC_TIME = 356,  // Slot::Device

    // Playback module.
    REQ_RECORD_SEARCH = 402, // also the notification of one search result (RecordSearchSlot)
    REQ_START_JOB = 403,
    REQ_STOP_JOB = 404,
    REQ_FILE_ENDED = 405,
    REQ_PAUSE = 406,
    REQ_SEEK = 407,
    REQ_FASTER = 408,
    REQ_SLOWER = 409,
    REQ_NEXT_FRAME = 410,
    REQ_PREVIOUS_FRAME = 411,
    REQ_PLAYBACK_REGION = 412,
    REQ_PLAYBACK_SOUND_ON = 413,
    REQ_PLAYBACK_SOUND_OFF = 414,
    REQ_PLAYBACK_ECHO = 415,
};

// The module that receives a code the application posts, by the code's range; codes outside
// every range (101, 701 and the like) go to the router itself.
constexpr int32_t ModuleForCode(int32_t code)
{
    if (code >= 152 && code <= 199)
        return MODULE_MONITOR;
    if (code >= 202 && code <= 249)
        return MODULE_LOGIN;
    if (code >= 252 && code <= 349)
        return MODULE_CONFIGURE;
    if (code >= 352 && code <= 399)
        return MODULE_DEVCTRL;
    if (code >= 402 && code <= 499)
        return MODULE_PLAYBACK;
    return MODULE_ROUTER;
}

// Payload slots, by byte position in the whole message (ModuleMessage::GetInt and SetInt).
// Slot holds the places most codes share; the groups after it name the slots of the messages
// that use them for something else.
namespace Slot {
constexpr std::size_t Channel = 16;
constexpr std::size_t Stream = 20;
constexpr std::size_t Window = 24;
constexpr std::size_t Value = 28;
constexpr std::size_t Pointer = 32; // 64-bit: a native window handle or a caller's buffer
constexpr std::size_t Device = 48;
constexpr std::size_t LoginHandle = 52;
constexpr std::size_t WindowNo = 56;
constexpr std::size_t Text = 64;   // text or record area
constexpr std::size_t Text2 = 320; // second text area
} // namespace Slot

// NOTE_DEVICE_STATE: Slot::Device and Slot::LoginHandle, except the one sent when a device's
// close-all answer logged it out, which carries the device here instead.
namespace DeviceStateSlot {
constexpr std::size_t LoggedOutDevice = 16;
} // namespace DeviceStateSlot

// NOTE_ALARM, from the login module.
namespace AlarmSlot {
constexpr std::size_t Channel = 16;
constexpr std::size_t Kind = 20;
constexpr std::size_t State = 24;
constexpr std::size_t Device = 48;
constexpr std::size_t Time = 52; // seconds since 1970
// 1 on the alarms the login module counts in the hub's alarms in flight: whoever ends such an
// alarm's way (the callback has it, or it was dropped) tells the hub.
constexpr std::size_t Counted = 28;
} // namespace AlarmSlot

// NOTE_ALARM_READY: the alarm as the event reports it; the state moves to byte 56.
namespace AlarmReadySlot {
constexpr std::size_t Channel = 16;
constexpr std::size_t Kind = 20;
constexpr std::size_t Device = 48;
constexpr std::size_t Time = 52;
constexpr std::size_t State = 56;
constexpr std::size_t Counted = 60; // AlarmSlot::Counted, carried on
} // namespace AlarmReadySlot

// NOTE_DISK_FULL, from the record module.
namespace DiskFullSlot {
constexpr std::size_t Notice = 16; // CRecordMdl::DiskNotice: 0 recording stopped for want of room, …
constexpr std::size_t Kind = 20;   // the alarm raised: disk full, or disk error for any other notice
constexpr std::size_t Disks = 64;  // the record disk or disks, UTF-8
constexpr std::size_t DisksSize = 256;
} // namespace DiskFullSlot

// NOTE_ALARM_LINK.
namespace AlarmLinkSlot {
constexpr std::size_t Key = 16; // key of the record in the hub's alarm-link table
constexpr std::size_t State = 24;
} // namespace AlarmLinkSlot

// NOTE_OPEN_VIDEO_RESULT, and NOTE_WINDOW_RECONNECTING with why the try failed in Result.
namespace OpenVideoSlot {
constexpr std::size_t Result = 16;
constexpr std::size_t Stream = 20;
constexpr std::size_t Window = 24;
constexpr std::size_t Channel = 28;
constexpr std::size_t Spare = 48; // non-zero: the window is a spare window
constexpr std::size_t Device = 60;
// 1 when the module's own try made the report, not the caller's open; 0 answers that open.
constexpr std::size_t Retry = 52;
// The caller's open: the play id it gave the window (MonitorSlot::OpenPlayId of the request).
constexpr std::size_t PlayId = 32;
} // namespace OpenVideoSlot

// NOTE_PTZ_DONE, NOTE_SOUND_SWITCHED, NOTE_COLOUR_APPLIED.
namespace MediaResultSlot {
constexpr std::size_t Channel = 16;
constexpr std::size_t Value = 20; // PTZ command, 1 on / 0 off, or the colour value
constexpr std::size_t Result = 24;
constexpr std::size_t Number = 28; // NOTE_PTZ_DONE: the preset or cruise number the command named
constexpr std::size_t Format = 28; // NOTE_SOUND_SWITCHED: the Pelk_AudioFormat a refusal names
constexpr std::size_t Window = 32; // NOTE_SOUND_SWITCHED: the live window that asked
} // namespace MediaResultSlot

// NOTE_UPGRADE_PROGRESS.
namespace UpgradeSlot {
constexpr std::size_t Kind = 16; // 2: one step of a batch upgrade
constexpr std::size_t Percent = 20;
constexpr std::size_t State = 24;  // 1 finished, 0 failed, 3 to 6 stages
constexpr std::size_t Bytes = 28;  // bytes sent, or the failure value
constexpr std::size_t Handle = 52; // the upgrade's login handle
} // namespace UpgradeSlot
constexpr int32_t kBatchUpgradeKind = 2;

// REQ_DEVICE_LOG as a notification (one record) and NOTE_DEVICE_LOG_PAGE.
namespace DeviceLogSlot {
constexpr std::size_t Count = 16;       // records in the page of this record
constexpr std::size_t HasPrevious = 16; // page notification
constexpr std::size_t HasNext = 20;     // page notification
constexpr std::size_t Record = 64;      // a Pelk_LogInfo
} // namespace DeviceLogSlot

// REQ_RECORD_SEARCH as a notification: one record, or the end of the search.
namespace RecordSearchSlot {
constexpr std::size_t FirstValue = 52; // the first value of the search answer (end form)
constexpr std::size_t Record = 64;     // a Pelk_RecordInfo (found form)
} // namespace RecordSearchSlot

// NOTE_DISCONNECT: disconnect a login handle of a device's connection.
namespace DisconnectSlot {
constexpr std::size_t DeviceType = 16;
constexpr std::size_t Vendor = 20;
constexpr std::size_t Device = 48;
constexpr std::size_t LoginHandle = 52;
} // namespace DisconnectSlot

// REQ_START_TALK.
namespace TalkSlot {
constexpr std::size_t Mode = 16;
} // namespace TalkSlot

// ---- Configuration requests (configure module) and their answers.
// Upgrade step of a device the configure module does not know; it ends that step as failed.
constexpr int32_t kUnknownDeviceUpgradeKind = 100;

// REQ_GET_CONFIG, REQ_SET_CONFIG, REQ_GET_STREAM_BIT_RATE, REQ_GET_BIT_RATE_BY_FRAME,
// REQ_GET_CHANNEL_NAMES, REQ_SET_FISH_EYE, REQ_READ_COMMAND_97, REQ_WRITE_COMMAND_97, and the
// notifications NOTE_CONFIG_READ to NOTE_STREAM_VALUES_ASKED. Slot::Device and Slot::Channel
// as everywhere.
namespace ConfigSlot {
constexpr std::size_t ConfigId = 20; // also the fish-eye mode of REQ_SET_FISH_EYE
constexpr std::size_t Size = 24;     // buffer size; the stream index of the bit-rate queries
constexpr std::size_t Extra = 28;
constexpr std::size_t Buffer = 32;      // 64-bit: the caller's buffer (or encode configuration)
constexpr std::size_t Format = 40;      // 64-bit: the format record of the bit-rate queries
constexpr std::size_t TourChannel = 52; // REQ_READ_COMMAND_97, REQ_WRITE_COMMAND_97
constexpr std::size_t ReadResult = 28;  // NOTE_CONFIG_READ
constexpr std::size_t WriteResult = 24; // NOTE_CONFIG_WRITTEN
constexpr std::size_t StreamIndex = 24; // NOTE_STREAM_VALUES
constexpr std::size_t NamesResult = 16; // NOTE_CHANNEL_NAMES
constexpr std::size_t AskedStream = 20; // NOTE_STREAM_VALUES_ASKED
constexpr std::size_t AskedResult = 24; // NOTE_STREAM_VALUES_ASKED
constexpr std::size_t Block = 64;       // the 128-byte stream-value block of notes 18 and 21
constexpr std::size_t kBlockSize = 128;
constexpr std::size_t ScreenDivision = 20; // reply to REQ_READ_COMMAND_98 and REQ_CONFIG_LOOKUP_2
} // namespace ConfigSlot

// REQ_UPGRADE.
namespace UpgradeRequestSlot {
constexpr std::size_t Value = 16;
constexpr std::size_t Kind = 20;
constexpr std::size_t Path = 64; // the file path, terminated inside the payload
} // namespace UpgradeRequestSlot

// REQ_DEVICE_LOG as a request.
namespace DeviceLogRequestSlot {
constexpr std::size_t Ignored = 16;
constexpr std::size_t LogType = 20;
constexpr std::size_t Mode = 24; // 0 new query, 1 previous page, 2 next page
constexpr std::size_t Begin = 52;
constexpr std::size_t End = 56;
} // namespace DeviceLogRequestSlot

// REQ_CONFIG_LOOKUP_2 (the decoder wall link) and REQ_CONFIG_LOOKUP_3 carry plain values.
namespace LinkWallSlot {
constexpr std::size_t A = 56;
constexpr std::size_t B = 60;
constexpr std::size_t C = 48;
constexpr std::size_t D = 52;
} // namespace LinkWallSlot
namespace Request280Slot {
constexpr std::size_t A = 48;
constexpr std::size_t B = 16;
constexpr std::size_t C = 20;
} // namespace Request280Slot

// Playback module: REQ_RECORD_SEARCH as a request.
namespace RecordQuerySlot {
constexpr std::size_t Channel = 16;
constexpr std::size_t Type = 24;
constexpr std::size_t Value = 28;
constexpr std::size_t Device = 48;
constexpr std::size_t Begin = 56; // seconds since 1970, 32-bit
constexpr std::size_t End = 60;
} // namespace RecordQuerySlot

// REQ_START_JOB and REQ_STOP_JOB; the job itself waits in the playback session store.
namespace JobSlot {
constexpr std::size_t Session = 16;
constexpr std::size_t Kind = 20;    // PlaybackJobKind
constexpr std::size_t Flag = 24;    // byte
constexpr std::size_t Channel = 28; // -1 when the stop names no channel
constexpr std::size_t Last = 48;    // byte: the file list ends with this stop
constexpr std::size_t Value = 52;
constexpr std::size_t Window = 56;
constexpr std::size_t Device = 60;
constexpr std::size_t Folder = 64;    // download target folder, 256 bytes with terminator
constexpr std::size_t FileName = 320; // download by time: the file to produce
} // namespace JobSlot

// REQ_PAUSE and REQ_SEEK.
namespace PlayControlSlot {
constexpr std::size_t Session = 16;
constexpr std::size_t ByTime = 20;
constexpr std::size_t Channel = 28; // -1
constexpr std::size_t Pause = 48;   // 1 pause, 0 resume
constexpr std::size_t Value = 52;   // pause: 1 when leaving frame stepping; seek: thousandths
constexpr std::size_t Window = 56;
} // namespace PlayControlSlot

// REQ_FASTER, REQ_SLOWER, REQ_NEXT_FRAME, REQ_PREVIOUS_FRAME.
namespace PlayStepSlot {
constexpr std::size_t Speed = 16;
constexpr std::size_t Zero = 20;
constexpr std::size_t Session = 48;
constexpr std::size_t PlayId = 52;
constexpr std::size_t Window = 56;
} // namespace PlayStepSlot

// REQ_PLAYBACK_REGION (two 8-byte points, as values) and REQ_PLAYBACK_SOUND_ON/OFF.
namespace PlaybackMediaSlot {
constexpr std::size_t Channel = 16;
constexpr std::size_t PlayState = 20; // sound on
constexpr std::size_t Value1 = 20;    // region
constexpr std::size_t Value2 = 24;
constexpr std::size_t Enable = 28; // byte
constexpr std::size_t Wnd = 32;    // 64-bit native window handle
constexpr std::size_t Device = 48;
constexpr std::size_t ByTime = 52;
constexpr std::size_t Region = 64;
constexpr std::size_t SecondRegion = 320;
} // namespace PlaybackMediaSlot

// NOTE_PLAYBACK_PROGRESS.
namespace ProgressSlot {
constexpr std::size_t Type = 16; // 3 progress, 4 progress with the job's details
constexpr std::size_t Kind = 20; // PlaybackJobKind
constexpr std::size_t Channel = 24;
constexpr std::size_t Session = 48;
constexpr std::size_t Progress = 52; // 0-1000, 1000 finished
constexpr std::size_t Device = 56;
constexpr std::size_t FileName = 64;   // the device's file name, 256-byte field
constexpr std::size_t LocalPath = 320; // 256-byte field
constexpr std::size_t TextField = 256;
// The progress of a playback or a download that has finished, in thousandths.
constexpr int kFinished = 1000;
} // namespace ProgressSlot

// Requests and notifications of the live-view handle to the monitor module, and the monitor
// module's notification 10; the shared positions (device 48, channel 16, handle 32) are Slot's.
namespace MonitorSlot {
constexpr std::size_t Window = 20;        // window number (152, 159, 168, 169, 170)
constexpr std::size_t ManualRecord = 24;  // 152: the window records manually
constexpr std::size_t PlayId = 56;        // 152, 153, 157, 158
constexpr std::size_t StopFlag = 60;      // 152 (byte)
constexpr std::size_t DeviceLost = 61;    // 152 (byte): the window's device was lost and it waits for it
constexpr std::size_t CloseFlag = 16;     // 154 (byte): log the device out afterwards
constexpr std::size_t Bound = 24;         // 166, 168
constexpr std::size_t ByTour = 28;        // 166 (byte)
constexpr std::size_t OpenWindow = 56;    // 166
constexpr std::size_t OpenPlayId = 44;    // 166: the play id the window was given for this open
constexpr std::size_t PathGiven = 28;     // 168: the caller named the file
constexpr std::size_t Value1 = 20;        // 171 colour 1, 172 level, 175 value 1
constexpr std::size_t Value2 = 24;        // 171 colour 2, 175 value 2
constexpr std::size_t Enable = 28;        // 175 (byte)
constexpr std::size_t RegionFirst = 64;   // 175: left and top, two 32-bit values
constexpr std::size_t RegionSecond = 320; // 175: right and bottom
constexpr std::size_t RenderFirst = 16;   // 176
constexpr std::size_t RenderEnd = 20;     // 176: the window after the last one, or -1 for the first alone
constexpr std::size_t RenderFlag = 24;    // 176 (byte)
constexpr std::size_t Path = 64;          // 157, 159, 168: a terminated text
constexpr std::size_t PathSize = 512;     // bytes of the text area from 64, terminator included
} // namespace MonitorSlot

// What the monitor module reads of 166 and 174 beyond MonitorSlot, and the values of the
// notifications it posts besides those with their own group.
namespace MonitorMdlSlot {
constexpr std::size_t OpenCapture = 52;   // 166: take a picture once open (path at Slot::Text)
constexpr std::size_t NotifyValue1 = 64;  // 174
constexpr std::size_t NotifyValue2 = 320; // 174
constexpr std::size_t Volume = 20;        // NOTE_VOLUME
constexpr std::size_t LoginDevice = 16;   // NOTE_DEVICE_STATE after a login the module asked for
} // namespace MonitorMdlSlot

// NOTE_RECORD_FILE_CLOSED.
namespace RecordFileSlot {
constexpr std::size_t Reason = 20; // 0 or 2: the recording ended; else it goes on in a new file
constexpr std::size_t Window = 24;
constexpr std::size_t Type = 28;
constexpr std::size_t Start = 52;
constexpr std::size_t End = 56;
constexpr std::size_t FileName = 64;
constexpr std::size_t Folder = 320;
constexpr std::size_t TextSize = 256; // each text field, terminator included
} // namespace RecordFileSlot

// PTZ requests 253-262 of the live-view handle.
namespace PtzSlot {
constexpr std::size_t Command = 20;
constexpr std::size_t Value1 = 24; // value 1, or the cruise number
constexpr std::size_t Preset = 28; // cruise point's preset number
constexpr std::size_t Number = 52; // preset number, or the cruise point's dwell time
constexpr std::size_t Value2 = 56;
} // namespace PtzSlot

// NOTE_WINDOW_STATUS, posted by the decode pool.
namespace WindowStatusSlot {
constexpr std::size_t Window = 16;
constexpr std::size_t Status = 48;
} // namespace WindowStatusSlot
