// The configure module against the simulated device, through the library's own router, login
// module and request handles: a fixture that starts both, adds the simulator's device, and
// keeps every event with copies of what its pointers show during the callback.
#pragma once

#include "CComponentRegistryGuard.h"
#include "exports/ClientLifecycle.h"
#include "devices/CConfigureMdl.h"
#include "devices/CLoginDeviceMdl.h"
#include "devices/CIcmpPing.h"

#include "handles/CAppThread.h"
#include "handles/CClientContext.h"
#include "base/core/CComponentRegistry.h"
#include "handles/CConfigureHandle.h"
#include "handles/CMonitorHandle.h"
#include "api/PelkClient.h"

#include "CCallbackRecorder.h"
#include "CDeviceSimulator.h"
#include "CTempBaseFolder.h"
#include "Quoril.h"
#include "ReleaseLibrary.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <functional>
#include <vector>

struct ConfigEvent {
    int type = 0, kind = 0, a = 0, b = 0, c = 0, d = 0;
    intptr_t p1 = 0, p2 = 0;
    std::vector<int32_t> words; // (4, 2) and (4, 3): the 32 values
    Pelk_LogInfo log;           // (1, 10): the record
};

class ConfigureFixture : public ::testing::Test
{
protected:
    CComponentRegistryGuard m_registry; // first, so it puts the registry back last
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(m_base.IsValid());
        ASSERT_TRUE(m_sim.Start(SimOptions())) << m_sim.Output().toStdString();
        CIcmpPing::SetProbe([](const QString&, int) { return true; });
        CComponentRegistry::Clear();
        CLoginDeviceMdl::Register(LoginParts());
        RegisterMonitorHandle();
        RegisterConfigureHandle();
        CConfigureMdl::Register(ConfigureParts());
        RegisterMoreModules();
        Quoril_SetKeepAlive(3);
        ASSERT_EQ(Pelk_Client_Init(0, &ConfigureFixture::OnEvent, this, 0), 0);
        m_started = true;
        ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
        CClientContext::Existing()->WaitLoadAll(30000);
        m_device = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "admin", 0, "Sim", 0);
        ASSERT_GT(m_device, 0);
        ASSERT_TRUE(WaitEvent(
            [this](const ConfigEvent& e) { return e.type == 1 && e.kind == 3 && e.a == m_device && e.c == 1; }));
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
    virtual CDeviceSimulator::Options SimOptions() const { return {}; }
    // The simulator's device answering also as the other vendors' devices, each on a port of
    // its own (reached by a loopback name of its own: the library keeps one device per address).
    static CDeviceSimulator::Options EveryVendorOptions()
    {
        CDeviceSimulator::Options options;
        options.portOptions = {QStringLiteral("--onvif-port"), QStringLiteral("--hcnet-port"),
                               QStringLiteral("--dhnet-port")};
        return options;
    }
    // Modules a test needs besides login, live view and configuration.
    virtual void RegisterMoreModules() {}

    static void OnEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d, void* user)
    {
        auto* self = static_cast<ConfigureFixture*>(user);
        ConfigEvent event;
        event.type = type;
        event.kind = kind;
        event.a = a;
        event.b = b;
        event.c = c;
        event.d = d;
        event.p1 = p1;
        event.p2 = p2;
        if (type == 4 && (kind == 2 || kind == 3) && p1) {
            event.words.resize(32);
            std::memcpy(event.words.data(), reinterpret_cast<const void*>(p1), 32 * sizeof(int32_t));
        }
        if (type == 1 && kind == 10 && p1)
            std::memcpy(&event.log, reinterpret_cast<const void*>(p1), sizeof event.log);
        self->m_recorder.Note([&] { self->m_events.push_back(event); });
    }

    // The first event from position `from` on that matches; false when none comes.
    bool WaitEvent(const std::function<bool(const ConfigEvent&)>& match, std::size_t from = 0,
                   ConfigEvent* out = nullptr)
    {
        return m_recorder.WaitFor(
            [&] {
                for (std::size_t i = from; i < m_events.size(); ++i) {
                    if (match(m_events[i])) {
                        if (out)
                            *out = m_events[i];
                        return true;
                    }
                }
                return false;
            },
            60000);
    }
    std::size_t EventCount()
    {
        std::lock_guard<std::mutex> lock(m_recorder.Mutex());
        return m_events.size();
    }
    std::vector<ConfigEvent> EventsFrom(std::size_t from)
    {
        std::lock_guard<std::mutex> lock(m_recorder.Mutex());
        return std::vector<ConfigEvent>(m_events.begin() + static_cast<long>(std::min(from, m_events.size())),
                                        m_events.end());
    }

    // A read through the export; the result of its event (4, 0), or -999 when none came.
    int Read(int channel, int id, void* buffer, int size, int extra = 0, ConfigEvent* event = nullptr)
    {
        const std::size_t from = EventCount();
        if (Pelk_Client_GetDeviceConfig(m_device, channel, id, buffer, size, extra) != 1)
            return -998;
        ConfigEvent got;
        if (!WaitEvent([&](const ConfigEvent& e) { return e.type == 4 && e.kind == 0 && e.a == m_device && e.c == id; },
                       from, &got))
            return -999;
        if (event)
            *event = got;
        return got.d;
    }
    int Write(int channel, int id, void* buffer, int size, int device = 0)
    {
        const int target = device ? device : m_device;
        const std::size_t from = EventCount();
        if (Pelk_Client_SetDeviceConfig(target, channel, id, buffer, size) != 1)
            return -998;
        ConfigEvent got;
        if (!WaitEvent([&](const ConfigEvent& e) { return e.type == 4 && e.kind == 1 && e.a == target && e.c == id; },
                       from, &got))
            return -999;
        return static_cast<int>(got.p1);
    }
    // The simulator's object of a command (empty for a raw block).
    QJsonObject SimObject(int command, int channel)
    {
        const QString answer = m_sim.Control(QStringLiteral("config get %1 %2").arg(command).arg(channel));
        if (!answer.startsWith(QLatin1String("ok ")))
            return {};
        return QJsonDocument::fromJson(answer.mid(3).toUtf8()).object();
    }
    QByteArray SimRaw(int command, int channel)
    {
        const QString answer = m_sim.Control(QStringLiteral("config get %1 %2").arg(command).arg(channel));
        return answer.startsWith(QLatin1String("ok ")) ? QByteArray::fromHex(answer.mid(3).toLatin1()) : QByteArray();
    }
    int SimWrites(int command) { return m_sim.Control(QStringLiteral("config writes %1").arg(command)).mid(3).toInt(); }
    // Posts a request of the configure module as a request handle would.
    int Post(ModuleMessage msg)
    {
        msg.direction = MSG_REQUEST;
        if (msg.GetInt(Slot::Device) == 0)
            msg.SetInt(Slot::Device, m_device);
        return CAppThread::PostRequest(msg);
    }

    CTempBaseFolder m_base;
    CDeviceSimulator m_sim;
    CCallbackRecorder m_recorder;
    std::vector<ConfigEvent> m_events;
    bool m_started = false;
    int m_device = 0;
};
