/*
 * Turns device ids, record types and epoch seconds into the names, colours, times and keys that
 * the playback views show or look up by.
 */
#include "playback/PlaybackCommon.h"

#include "ground/IPlaybackLogic.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"

#include <QCoreApplication>

namespace PlaybackCommon {

QString deviceName(IPlaybackLogic* logic, int deviceId)
{
    Pelk_DeviceInfo info;
    if (logic)
        logic->getDeviceInfo(deviceId, &info);
    return FieldText::read(info.Name);
}

QString recordTypeText(int type)
{
    switch (type) {
    case 0:
        // These are free functions without a tr of their own, so the translation context is
        // spelled out.
        return QCoreApplication::translate("CPlaybackRecordList", "All");
    case 1:
        return QCoreApplication::translate("CPlaybackRecordList", "IOAlarm");
    case 2:
        return QCoreApplication::translate("CPlaybackRecordList", "MotionAlarm");
    case 3:
        return QCoreApplication::translate("CPlaybackRecordList", "Regular");
    case 4:
        return QCoreApplication::translate("CPlaybackRecordList", "Manual");
    default:
        return QString::number(type);
    }
}

QColor recordTypeColour(int type)
{
    switch (type) {
    case 1:
        return getSkinColor(17);
    case 2:
        return getSkinColor(16);
    case 3:
        return getSkinColor(15);
    // Types 0, 4 and unknown numbers share this colour.
    default:
        return getSkinColor(14);
    }
}

QDateTime localTime(int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds);
}

QString channelKey(int deviceId, int channel)
{
    // The dash keeps device 1 channel 12 ("1-12") apart from device 11 channel 2 ("11-2").
    return QStringLiteral("%1-%2").arg(deviceId).arg(channel);
}

} // namespace PlaybackCommon
