// For tests that reach inside the client library: waits for the login's load pass and releases
// what a test's library made, so the next test starts from nothing.
#pragma once

#include "handles/CClientContext.h"
#include "handles/CDeviceRules.h"
#include "base/core/CMessageHub.h"
#include "base/util/CWriteLogThread.h"
#include "devices/ISocketInterFace.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CUserInfoManager.h"

// The record plan scheduler is the process's one and outlives the library: a login loads that
// user's record settings into it (a fresh config.ini has a leave space of 0) and a test may set
// record disks that do not exist, which the next library's disk watch would find full. Back to
// no disks, no plans and a leave space of 5000 MB.
inline void ResetRecordPlanScheduler()
{
    CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
    QMutexLocker lock(&scheduler->Mutex());
    scheduler->m_disks.clear();
    scheduler->m_recordPath.clear();
    scheduler->m_recordingAllowed = false;
    scheduler->m_cover = false;
    scheduler->m_leaveSpace = 5000;
    scheduler->m_packageTime = 0;
    scheduler->m_plans.clear();
}

inline void ReleaseLibrary()
{
    if (CClientContext* context = CClientContext::Existing())
        context->WaitLoadAll(30000);
    CClientContext::Release();
    CDeviceRules::Release();
    CClientContext::SetDeviceServices({});
    CAlarmSettingsCache::destroyInstance();
    CAlarmManager::destroyInstance();
    CDeviceInfoManager::destroyInstance();
    CUserInfoManager::destroyInstance();
    CMessageHub::Release();
    CWriteLogThread::Release();
    // The library's end releases only the maker's connection; the other vendors' stay for the
    // process, their SDKs holding the logins (and login numbers) of this test's devices.
    for (int vendor : {1, 2, 3})
        ISocketInterFace::InstallSocketInterFace(vendor, nullptr);
}
