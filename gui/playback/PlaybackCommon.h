// What the playback views share: names shown for devices and record types, the colours of the
// record types and the conversions between the library's times and local date-times.
#pragma once

#include "PelkClient.h"

#include <QColor>
#include <QDateTime>
#include <QString>

class IPlaybackLogic;

namespace PlaybackCommon {

constexpr int kFirstPlaybackWindow = 256;
// Rows of the time view and windows a search stops.
constexpr int kTimeRows = 9;

// The device's name from the library, or an empty text for a device it does not know.
QString deviceName(IPlaybackLogic* logic, int deviceId);
// "All", "IOAlarm", "MotionAlarm", "Regular", "Manual"; another type shows its number.
QString recordTypeText(int type);
// The skin colour the time view draws a recording of that type in.
QColor recordTypeColour(int type);
QDateTime localTime(int64_t seconds);
// "%1-%2" of device id and channel.
QString channelKey(int deviceId, int channel);

} // namespace PlaybackCommon
