// What the record plan and local settings windows ask of the client library: the per-window
// record plans, the storage settings, the record-plan editor's devices and weeks, the local
// folders and the operator logged in. The facade implements it; tests give a fake.
#pragma once

#include "PelkClient.h"

#include <QString>

class IRecordPlanLogic
{
public:
    virtual ~IRecordPlanLogic() = default;

    virtual int getRecordPlan(int wnd, Pelk_RecordPlan* out) = 0;
    virtual int setRecordPlan(const Pelk_RecordPlan* plan) = 0;
    virtual int getRecordSettings(Pelk_RecordSettings* out) = 0;
    virtual int setRecordSettings(const Pelk_RecordSettings* settings) = 0;

    virtual int addRecordPlanDevice(Pelk_RecordPlanDevice device) = 0;
    virtual int getAllRecordPlanDevices(Pelk_RecordPlanDevice* out, int* count) = 0;
    virtual int addRecordPlanTime(const Pelk_RecordPlanTime* times) = 0;
    virtual int getRecordPlanTimeByIDandChannel(int device, int channel, Pelk_RecordPlanTime* out) = 0;

    virtual int setCapturePath(const QString& path) = 0;
    virtual int setDownloadPath(const QString& path) = 0;
    virtual QString getCapturePath() = 0;
    virtual QString getDownloadPath() = 0;

    virtual int getDeviceInfo(int deviceId, Pelk_DeviceInfo* out) = 0;
    virtual int getLoginedUser(Pelk_UserInfo* out) = 0;
};
