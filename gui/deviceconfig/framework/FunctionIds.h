// The function ids of the main panel's buttons, which the window maps to its pages (21, the
// serial port page, has no button).
#pragma once

namespace fn {

enum FunctionId {
    Network = 17,
    Encode = 18,
    Ptz = 19,
    Camera = 20,
    Uart = 21,
    Exception = 22,
    VideoDetect = 23,
    AlarmIn = 24,
    AlarmOut = 25,
    Disk = 26,
    Record = 27,
    Snap = 28,
    System = 29,
    Version = 30,
    Tools = 31,
    Channels = 32,
    Overlay = 33,
};

} // namespace fn
