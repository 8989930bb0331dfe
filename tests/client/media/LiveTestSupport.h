// What the live-view tests share: the release of the library's singletons after a test, and
// for the tests against the device simulator a running library logged in as the administrator,
// with the simulated device added and logged in, and the events it raised.
#pragma once

#include "CComponentRegistryGuard.h"
#include "devices/CIcmpPing.h"

#include "handles/CClientContext.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/CMessageHub.h"
#include "base/util/CWriteLogThread.h"
#include "api/PelkClient.h"
#include "media/CDecodeManager.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CUserInfoManager.h"

#include "CDeviceSimulator.h"
#include "CTempBaseFolder.h"
#include "ReleaseLibrary.h"
#include "Quoril.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <string>
#include <functional>
#include <mutex>
#include <vector>

namespace live_test {

struct Event {
    int type, kind, a, b, c;
    int d;
    // Copies of what the pointers showed during the call: the record of a record search's
    // find (1, 12), the file name of the download and playback events of type 3 and the path
    // of a download's end report (3, 12) or (3, 13) or the disk of a disk-full alarm (8, 5).
    Pelk_RecordInfo record;
    std::string text;
    std::string path;
    intptr_t p1 = 0;
    int format = 0; // the audio format a sound report (3, 19) names
};

struct EventLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
    // Called with each event before it is logged, on the thread that raises it, so that a test
    // can hold that thread there. Set and cleared under `mutex`.
    std::function<void(const Event&)> before;

    static void OnEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d, void* user)
    {
        auto* log = static_cast<EventLog*>(user);
        Event event{type, kind, a, b, c, d, {}, {}, {}, p1};
        std::function<void(const Event&)> hook;
        {
            std::lock_guard<std::mutex> lock(log->mutex);
            hook = log->before;
        }
        if (hook)
            hook(event);
        if (type == 1 && kind == 12 && c == 0 && p1)
            std::memcpy(&event.record, reinterpret_cast<const void*>(p1), sizeof event.record);
        if (type == 3 && kind >= 10 && kind <= 13 && p1)
            event.text = reinterpret_cast<const char*>(p1);
        if (type == 3 && (kind == 12 || kind == 13) && c == -2 && p2)
            event.path = reinterpret_cast<const char*>(p2);
        if (type == 3 && kind == 19)
            event.format = static_cast<int>(p2);
        if (type == 8 && kind == 5 && p2) // this client's own disk-full alarm names the disk
            event.path = reinterpret_cast<const char*>(p2);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->events.push_back(event);
        log->changed.notify_all();
    }
    int Count(const std::function<bool(const Event&)>& pred)
    {
        std::lock_guard<std::mutex> lock(mutex);
        int found = 0;
        for (const Event& e : events)
            found += pred(e) ? 1 : 0;
        return found;
    }
    // Waits (40 s at most) for the `n`-th event that matches; GUI events are processed meanwhile.
    bool WaitFor(const std::function<bool(const Event&)>& pred, int n = 1)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (std::chrono::steady_clock::now() < deadline) {
            if (Count(pred) >= n)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        return Count(pred) >= n;
    }
};

inline std::function<bool(const Event&)> Is(int type, int kind, int a, int b, int c)
{
    return [=](const Event& e) { return e.type == type && e.kind == kind && e.a == a && e.b == b && e.c == c; };
}

class LiveSimulatorTest : public ::testing::Test
{
protected:
    CComponentRegistryGuard m_registry; // first, so it puts the registry back last
    // `registerParts` names the library parts the test needs when its link keeps only what it
    // names; empty when every part registered itself.
    void StartLibrary(const std::function<void()>& registerParts)
    {
        ASSERT_TRUE(m_base.IsValid());
        ASSERT_TRUE(m_sim.Start(m_simOptions)) << m_sim.Output().toStdString();
        CIcmpPing::SetProbe([](const QString&, int) { return true; });
        if (registerParts) {
            CComponentRegistry::Clear();
            registerParts();
            m_cleared = true;
        }
        Quoril_SetKeepAlive(3); // a busy machine may starve the simulator for seconds
        ASSERT_EQ(Pelk_Client_Init(0, &EventLog::OnEvent, &m_log, 0), 0);
        m_started = true;
        ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
        CClientContext::Existing()->WaitLoadAll(30000);
        m_device = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "admin", 0, "Sim", 0);
        ASSERT_GT(m_device, 0);
        const int device = m_device;
        ASSERT_TRUE(
            m_log.WaitFor([device](const Event& e) { return e.type == 1 && e.kind == 3 && e.a == device && e.c > 0; }));
    }
    void TearDown() override
    {
        if (m_started) {
            Pelk_Client_UnInit();
            ReleaseLibrary();
        }
        if (m_cleared)
            CComponentRegistry::Clear();
        CIcmpPing::SetProbe({});
        m_sim.Stop();
    }

    CTempBaseFolder m_base;
    CDeviceSimulator::Options m_simOptions; // set before StartLibrary
    CDeviceSimulator m_sim;
    EventLog m_log;
    int m_device = 0;
    bool m_started = false;
    bool m_cleared = false;
};

} // namespace live_test
