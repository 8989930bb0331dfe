// What the log, alarm configuration and face windows ask of the client library: the devices
// logged in, a device's log search, the arm record of a channel, the face pictures shown in a
// window, the capture folder and the operator logged in. Their answers come as the signals of
// `notifier()`. The facade implements it; tests give a fake.
#pragma once

#include "PelkClient.h"

#include <QDateTime>
#include <QString>

class CLogicSignals;

class IAlarmLogic
{
public:
    virtual ~IAlarmLogic() = default;

    // The object whose alarm and log signals answer the calls below.
    virtual CLogicSignals* notifier() = 0;

    // The device list in the library's order: 1 while a record was written.
    virtual int getFirstDevice(Pelk_DeviceInfo* out) = 0;
    virtual int getNextDevice(Pelk_DeviceInfo* out) = 0;
    virtual int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) = 0;

    virtual int queryDeviceLogInfo(const QString& deviceKey, int value, int logType, const QDateTime& begin,
                                   const QDateTime& end, int mode) = 0;

    // Above 0 when `config` was filled, or kept.
    virtual int getAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config) = 0;
    virtual int setAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config) = 0;

    virtual int setAiFaceInfo(int wnd, Pelk_AIFaceInfo_CV_Face* faces, unsigned char* picture, int width,
                              int height) = 0;
    virtual QString getCapturePath() = 0;
    virtual int getLoginedUser(Pelk_UserInfo* out) = 0;
};
