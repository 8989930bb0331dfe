// For tests that reach inside the client library: waits for the login's load pass and releases
// what a test's library made, so the next test starts from nothing.
#pragma once

#include "api/core/CClientContext.h"
#include "api/core/CMessageHub.h"
#include "api/util/CWriteLogThread.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CUserInfoManager.h"

inline void ReleaseLibrary()
{
    if (CClientContext* context = CClientContext::Existing())
        context->WaitLoadAll(30000);
    CClientContext::Release();
    CClientContext::SetDeviceServices({});
    CAlarmSettingsCache::destroyInstance();
    CAlarmManager::destroyInstance();
    CDeviceInfoManager::destroyInstance();
    CUserInfoManager::destroyInstance();
    CMessageHub::Release();
    CWriteLogThread::Release();
}
