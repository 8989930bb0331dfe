// For tests that reach inside the client library: waits for the login's load pass and releases
// what a test's library made, so the next test starts from nothing.
#pragma once

#include "api/core/CClientContext.h"
#include "api/core/CMessageHub.h"
#include "api/util/CWriteLogThread.h"
#include "devices/ISocketInterFace.h"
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
    // The library's end releases only the maker's connection; the other vendors' stay for the
    // process, their SDKs holding the logins (and login numbers) of this test's devices.
    for (int vendor : {1, 2, 3})
        ISocketInterFace::InstallSocketInterFace(vendor, nullptr);
}
