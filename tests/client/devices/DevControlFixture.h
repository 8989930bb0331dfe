// The library with its login, live-view and device-control modules against the simulator: the
// tests of reboot, clock synchronisation and talk add a device, wait for its login and watch
// the events the library raises.
#pragma once

#include "CComponentRegistryGuard.h"
#include "exports/ClientLifecycle.h"
#include "devices/CDevControlMdl.h"
#include "devices/CIcmpPing.h"
#include "devices/CLoginDeviceMdl.h"

#include "handles/CClientContext.h"
#include "base/core/CComponentRegistry.h"
#include "handles/CMonitorHandle.h"
#include "api/PelkClient.h"

#include "CDeviceSimulator.h"
#include "CTempBaseFolder.h"
#include "Quoril.h"
#include "ReleaseLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

struct DeviceEvent {
    int type, kind, a, b, c;
};

class DeviceEventLog
{
public:
    static void OnEvent(int type, int kind, int a, int b, int c, intptr_t, intptr_t, int, void* user)
    {
        auto* log = static_cast<DeviceEventLog*>(user);
        std::lock_guard<std::mutex> lock(log->m_mutex);
        log->m_events.push_back({type, kind, a, b, c});
        log->m_changed.notify_all();
    }
    // Waits for the `n`-th event of (type, kind) about the device and returns its value c, or
    // `none` when it does not come.
    int WaitFor(int type, int kind, int device, int n = 1, int none = -1000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        int value = none;
        m_changed.wait_for(lock, std::chrono::seconds(40), [&] {
            int found = 0;
            for (const DeviceEvent& e : m_events) {
                if (e.type == type && e.kind == kind && e.a == device && ++found == n) {
                    value = e.c;
                    return true;
                }
            }
            return false;
        });
        return value;
    }
    int Count(int type, int kind, int device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int found = 0;
        for (const DeviceEvent& e : m_events)
            found += e.type == type && e.kind == kind && e.a == device ? 1 : 0;
        return found;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<DeviceEvent> m_events;
};

class DevControlFixture : public ::testing::Test
{
protected:
    CComponentRegistryGuard m_registry; // first, so it puts the registry back last
    void SetUp() override { StartWith(CDeviceSimulator::Options()); }
    void StartWith(const CDeviceSimulator::Options& options)
    {
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(m_base.IsValid());
        ASSERT_TRUE(m_sim.Start(options)) << m_sim.Output().toStdString();
        CIcmpPing::SetProbe([](const QString&, int) { return true; });
        CComponentRegistry::Clear();
        CLoginDeviceMdl::Register(LoginParts());
        RegisterMonitorHandle();
        CDevControlMdl::Register(DevCtrlParts());
        Quoril_SetKeepAlive(3);
        ASSERT_EQ(Pelk_Client_Init(0, &DeviceEventLog::OnEvent, &m_log, 0), 0);
        m_started = true;
        ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
        CClientContext::Existing()->WaitLoadAll(30000);
    }
    void TearDown() override
    {
        if (m_started) {
            Pelk_Client_UnInit();
            ReleaseLibrary();
        }
        CComponentRegistry::Clear();
        CIcmpPing::SetProbe({});
        m_sim.Stop();
    }
    // Adds the simulated device and waits for its login; the device id, or 0.
    int AddLoggedInDevice(const char* password = "admin", int port = 0, const char* address = "127.0.0.1")
    {
        const QByteArray name = QStringLiteral("Sim %1").arg(++m_added).toUtf8();
        const int device =
            Pelk_Client_AddDeviceByIP(address, port ? port : m_sim.Port(), "admin", password, 0, name.constData(), 0);
        if (device <= 0 || m_log.WaitFor(1, 3, device) != 1)
            return 0;
        return device;
    }

    CTempBaseFolder m_base;
    CDeviceSimulator m_sim;
    DeviceEventLog m_log;
    bool m_started = false;
    int m_added = 0;
};
