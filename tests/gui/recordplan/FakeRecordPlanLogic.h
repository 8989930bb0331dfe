// A record plan slice that keeps what it is given, as the library would, and answers with the
// results a test sets: the record plan windows run on it without the library.
#pragma once

#include "ground/IRecordPlanLogic.h"

#include <QMap>
#include <QString>

#include <vector>

class FakeRecordPlanLogic : public IRecordPlanLogic
{
public:
    int getRecordPlan(int wnd, Pelk_RecordPlan* out) override
    {
        const auto it = plans.constFind(wnd);
        if (it == plans.constEnd())
            return 0;
        *out = *it;
        return 1;
    }
    int setRecordPlan(const Pelk_RecordPlan* plan) override
    {
        sentPlans.push_back(*plan);
        if (planResult == 1)
            plans[plan->Wnd] = *plan;
        return planResult;
    }
    int getRecordSettings(Pelk_RecordSettings* out) override
    {
        *out = settings;
        return 1;
    }
    int setRecordSettings(const Pelk_RecordSettings* in) override
    {
        ++settingsSent;
        settings = *in;
        return 1;
    }
    // The record-plan editor's tabs have a store of their own in the tests (FakeRecordPlanStore).
    int addRecordPlanDevice(Pelk_RecordPlanDevice) override { return 0; }
    int getAllRecordPlanDevices(Pelk_RecordPlanDevice*, int*) override { return 0; }
    int addRecordPlanTime(const Pelk_RecordPlanTime*) override { return 0; }
    int getRecordPlanTimeByIDandChannel(int, int, Pelk_RecordPlanTime*) override { return 0; }
    int setCapturePath(const QString& path) override
    {
        capturePath = path;
        return 1;
    }
    int setDownloadPath(const QString& path) override
    {
        downloadPath = path;
        return 1;
    }
    QString getCapturePath() override { return capturePath; }
    QString getDownloadPath() override { return downloadPath; }
    int getDeviceInfo(int, Pelk_DeviceInfo*) override { return 0; }
    int getLoginedUser(Pelk_UserInfo*) override { return 0; }

    QMap<int, Pelk_RecordPlan> plans;
    std::vector<Pelk_RecordPlan> sentPlans;
    int planResult = 1;
    Pelk_RecordSettings settings;
    int settingsSent = 0;
    QString capturePath;
    QString downloadPath;
};
