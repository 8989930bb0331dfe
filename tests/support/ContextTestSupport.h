// A fixture for tests of the client context and the user and device exports: a fresh base
// folder, a fresh context and stores, and a record of the events the library raised.
#pragma once

#include "exports/ClientLifecycle.h"
#include "handles/CClientContext.h"
#include "handles/CDeviceRules.h"
#include "base/core/CMessageHub.h"
#include "base/util/CWriteLogThread.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CUserInfoManager.h"

#include "CTempBaseFolder.h"
#include "ReleaseLibrary.h"
#include "ZeltCloudClientAPI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// The message hub's callback appends to m_events under m_mutex, and the counting and waiting
// helpers read it under the same lock, so events may arrive on a thread other than the test's.
class ContextFixture : public ::testing::Test
{
public:
    struct Event {
        int type;
        int kind;
        int a;
        std::string text;
    };

    static void OnEvent(int type, int kind, int a, int, int, intptr_t p1, intptr_t, int, void* user)
    {
        auto* self = static_cast<ContextFixture*>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        Event event{type, kind, a, {}};
        // p1 is read as text for type 7 alone. The string is copied, so it need not outlive the
        // callback.
        if (type == 7 && p1)
            event.text = reinterpret_cast<const char*>(p1);
        self->m_events.push_back(event);
        self->m_changed.notify_all();
    }

protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp here, before the library is touched.
        ASSERT_TRUE(m_base.IsValid());
        ResetLibrary();
        // Has to come after the reset, which releases the hub.
        CMessageHub::GetInstance()->SetCallback(&ContextFixture::OnEvent, this);
    }

    void TearDown() override
    {
        // Lets a load still in progress finish, for up to 30 seconds, before the stores are
        // destroyed.
        if (CClientContext* context = CClientContext::Existing())
            context->WaitLoadAll(30000);
        ResetLibrary();
    }

    static void ResetLibrary()
    {
        // The context goes first, ahead of the device services and the stores.
        CClientContext::Release();
        CDeviceRules::Release();
        CClientContext::SetDeviceServices({});
        CAlarmSettingsCache::destroyInstance();
        CAlarmManager::destroyInstance();
        CDeviceInfoManager::destroyInstance();
        CUserInfoManager::destroyInstance();
        ZeltCloudClient_Cleanup();
        CMessageHub::Release();
        CWriteLogThread::Release(); // its file lives in the base folder of the test
        ResetRecordPlanScheduler();
    }

    // Waits (bounded) until `count` events of (type, kind) have arrived.
    bool WaitForEvents(int type, int kind, int count)
    {
        // Counts run from the start of the test, not from this call: with two matching events
        // already recorded, waiting for the next one means asking for 3.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return CountLocked(type, kind) >= count; });
    }

    int Count(int type, int kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The mutex is not recursive, so code already holding it, like the wait predicate above,
        // must call CountLocked instead of Count.
        return CountLocked(type, kind);
    }

    std::vector<Event> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    // Logs in and waits for the load pass to end.
    int Login(const char* name, const char* password, int type = 0, const char* server = nullptr)
    {
        int loadsBefore = Count(3, 21);
        int rc = Pelk_Client_UserLogin(name, password, type, server);
        // Only a result of 1 leads to the wait; other results return at once. The outcome of the
        // wait is not reported.
        if (rc == 1 && CClientContext::Existing())
            CClientContext::Existing()->WaitLoadAll(30000);
        (void)loadsBefore;
        return rc;
    }

    // As a member it is destroyed after TearDown, so the folder still exists while the library is
    // reset.
    CTempBaseFolder m_base;

private:
    int CountLocked(int type, int kind) const
    {
        int n = 0;
        for (const Event& e : m_events)
            n += (e.type == type && e.kind == kind) ? 1 : 0;
        return n;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Event> m_events;
};
