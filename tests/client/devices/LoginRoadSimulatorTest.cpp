// The whole road through the library against the simulated device, with the library's own
// modules and live-view handle: a device added by address logs in, its alarm reaches the caller
// as event (8, type), a device that dies or drops its connections is reported lost and logs in
// again once it answers; refusals are not retried; logins of one device at once leave one
// session on it.
#include "CComponentRegistryGuard.h"
#include "exports/ClientLifecycle.h"
#include "devices/CIcmpPing.h"
#include "devices/CLoginDeviceMdl.h"

#include "handles/CClientContext.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/CMessageHub.h"
#include "handles/CMonitorHandle.h"
#include "base/util/CWriteLogThread.h"
#include "api/PelkClient.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CUserInfoManager.h"

#include "CDeviceSimulator.h"
#include "ResidentMemory.h"
#include "CTempBaseFolder.h"
#include "Quoril.h"
#include "ReleaseLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct RoadEvent {
    int type, kind, a, b, c;
    int alarmState; // an alarm's p1, else -1
};

struct RoadEventLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<RoadEvent> events;

    // A caller that takes this long over each alarm (a program that stores and shows each one).
    std::atomic<int> alarmCostUs{0};

    static void OnEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t, int, void* user)
    {
        auto* log = static_cast<RoadEventLog*>(user);
        if (type == 8 && log->alarmCostUs.load() > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(log->alarmCostUs.load()));
        std::lock_guard<std::mutex> lock(log->mutex);
        const int alarmState = type == 8 ? static_cast<int>(p1) : -1;
        log->events.push_back({type, kind, a, b, c, alarmState});
        log->changed.notify_all();
    }
    // Waits for the `n`-th event that matches.
    template <typename Pred>
    bool WaitFor(Pred pred, int n = 1)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(40), [&] {
            int found = 0;
            for (const RoadEvent& e : events)
                found += pred(e) ? 1 : 0;
            return found >= n;
        });
    }
};

class LoginRoad : public ::testing::Test
{
protected:
    CComponentRegistryGuard m_registry; // first, so it puts the registry back last
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(m_base.IsValid());
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
        CIcmpPing::SetProbe([](const QString&, int) { return true; });
        // The library's own login module and live-view handle, as the shared library registers
        // them when it is loaded (a static link keeps only the parts a test names).
        CComponentRegistry::Clear();
        CLoginDeviceMdl::Register(LoginParts());
        RegisterMonitorHandle();
        Quoril_SetKeepAlive(3); // a busy machine may starve the simulator for seconds
        ASSERT_EQ(Pelk_Client_Init(0, &RoadEventLog::OnEvent, &m_log, 0), 0);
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

    CTempBaseFolder m_base;
    CDeviceSimulator m_sim;
    RoadEventLog m_log;
    bool m_started = false;
};

} // namespace

TEST_F(LoginRoad, DeviceLogsInRaisesAlarmsAndComesBackAfterALoss)
{
    const int device = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "admin", 0, "Sim", 0);
    ASSERT_GT(device, 0);
    auto loggedIn = [device](const RoadEvent& e) { return e.type == 1 && e.kind == 3 && e.a == device && e.c == 1; };
    ASSERT_TRUE(m_log.WaitFor(loggedIn));

    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 1 4")), QStringLiteral("ok"));
    ASSERT_TRUE(m_log.WaitFor(
        [device](const RoadEvent& e) { return e.type == 8 && e.kind == 2 && e.a == device && e.b == 1; }));

    m_sim.Kill();
    ASSERT_TRUE(m_log.WaitFor([device](const RoadEvent& e) { return e.type == 1 && e.kind == 4 && e.a == device; }));
    ASSERT_TRUE(m_sim.Restart());
    ASSERT_TRUE(m_log.WaitFor(loggedIn, 2));
}

// AddressSanitizer keeps freed memory aside (its quarantine, 256 MB) and resident: there the
// figure says little, and the GUI's flood test, built without it, holds the whole program flat.
#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef ORVANE_ADDRESS_SANITIZER
constexpr long kFloodGrowthKb = (40 + 256) * 1024;
#else
constexpr long kFloodGrowthKb = 40 * 1024;
#endif

TEST_F(LoginRoad, ADeviceFloodingAlarmsLeavesMemoryFlatAndAlarmsAtANormalRateAllArrive)
{
    const int device = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "admin", 0, "Sim", 0);
    ASSERT_GT(device, 0);
    ASSERT_TRUE(m_log.WaitFor(
        [device](const RoadEvent& e) { return e.type == 1 && e.kind == 3 && e.a == device && e.c == 1; }));

    // At a normal rate, every beginning and end of every channel arrives, in order.
    auto alarms = [this, device](int kind) {
        std::vector<std::pair<int, int>> seen; // channel, state
        std::lock_guard<std::mutex> lock(m_log.mutex);
        for (const RoadEvent& e : m_log.events) {
            if (e.type == 8 && e.kind == kind && e.a == device)
                seen.emplace_back(e.b, e.alarmState);
        }
        return seen;
    };
    std::vector<int> channels;
    for (int round = 0; round < 2; ++round) {
        for (int channel = 0; channel < 4; ++channel) {
            for (const char* command : {"alarm", "alarm-end"}) {
                ASSERT_EQ(m_sim.Control(QStringLiteral("%1 %2 4").arg(command).arg(channel)), QStringLiteral("ok"));
                channels.push_back(channel);
                ASSERT_TRUE(
                    m_log.WaitFor([device](const RoadEvent& e) { return e.type == 8 && e.kind == 2 && e.a == device; },
                                  static_cast<int>(channels.size())));
            }
        }
    }
    const auto normal = alarms(2);
    ASSERT_EQ(normal.size(), channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i) {
        EXPECT_EQ(normal[i].first, channels[i]) << i;
        EXPECT_EQ(normal[i].second, i % 2 == 0 ? 1 : 0) << i;
    }

    // The caller takes a moment over each alarm while the device sends 200000 of them; then one
    // alarm of another kind. It arrives soon after the flood, and memory stays where it was.
    m_log.alarmCostUs = 200;
    const long before = ResidentKb();
    ASSERT_GT(before, 0);
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm-flood 200000 4")), QStringLiteral("ok"));
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 2 1")), QStringLiteral("ok"));
    long peak = before;
    bool arrived = false;
    for (int i = 0; i < 1200 && !arrived; ++i) {
        peak = std::max(peak, ResidentKb());
        std::unique_lock<std::mutex> lock(m_log.mutex);
        arrived = m_log.changed.wait_for(lock, std::chrono::milliseconds(50), [&] {
            return std::any_of(m_log.events.begin(), m_log.events.end(), [device](const RoadEvent& e) {
                return e.type == 8 && e.kind == 1 && e.a == device && e.b == 2;
            });
        });
        // Bounded queues hold a few hundred alarms: far below this however the flood goes.
        ASSERT_LT(peak - before, kFloodGrowthKb) << "resident memory grew by " << (peak - before) << " kB";
    }
    EXPECT_TRUE(arrived);
    m_log.alarmCostUs = 0;
    CLoginDeviceMdl* module = CLoginDeviceMdl::Instance();
    ASSERT_NE(module, nullptr);
    const CLoginDeviceMdl::AlarmLosses losses = module->AlarmLossesOf(device);
    EXPECT_GT(losses.merged + losses.dropped, 100000u) << "the flood was not passed on while the caller was busy";
    // What was passed on leaves every channel as the device left it: the flood's last round,
    // 200000 / 4 going round 4 channels, ended each channel's alarm.
    std::map<int, int> lastState; // channel
    for (const auto& [channel, state] : alarms(2))
        lastState[channel] = state;
    ASSERT_EQ(lastState.size(), 4u);
    for (const auto& [channel, state] : lastState)
        EXPECT_EQ(state, 0) << "channel " << channel << " is left active";
}

TEST_F(LoginRoad, ADroppedConnectionIsReportedLostAndLogsInAgain)
{
    const int device = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "admin", 0, "Sim", 0);
    ASSERT_GT(device, 0);
    auto loggedIn = [device](const RoadEvent& e) { return e.type == 1 && e.kind == 3 && e.a == device && e.c > 0; };
    ASSERT_TRUE(m_log.WaitFor(loggedIn));

    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    ASSERT_TRUE(m_log.WaitFor([device](const RoadEvent& e) { return e.type == 1 && e.kind == 4 && e.a == device; }));
    // The relogin worker brings it back while the simulator keeps running.
    ASSERT_TRUE(m_log.WaitFor(loggedIn, 2));
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 1 4")), QStringLiteral("ok"));
    ASSERT_TRUE(m_log.WaitFor(
        [device](const RoadEvent& e) { return e.type == 8 && e.kind == 2 && e.a == device && e.b == 1; }));
}

TEST_F(LoginRoad, RefusalsAnotherTryCannotMendAreReportedOnceAndNotRetried)
{
    // A wrong password, and a cloud ID and a UUID, which this computer has no route for.
    const int wrong = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "wrong", 0, "Sim", 0);
    ASSERT_GT(wrong, 0);
    const int cloud = Pelk_Client_AddDeviceByID("SN0123456789_00:12:34:56:78:9a", "admin", "admin", 0, "Cloud", 0);
    ASSERT_GT(cloud, 0);
    const int uuid = Pelk_Client_AddDeviceByUUID("5a1e0c2b-uuid", "admin", "admin", 0, "Uuid", 0);
    ASSERT_GT(uuid, 0);
    for (const auto& [device, result] : {std::pair{wrong, -7}, std::pair{cloud, -25}, std::pair{uuid, -25}}) {
        ASSERT_TRUE(m_log.WaitFor([device = device, result = result](const RoadEvent& e) {
            return e.type == 1 && e.kind == 3 && e.a == device && e.c == result;
        })) << "device "
            << device;
    }
    CLoginDeviceMdl* module = CLoginDeviceMdl::Instance();
    ASSERT_NE(module, nullptr);
    for (int device : {wrong, cloud, uuid}) {
        const auto retry = module->RetryList();
        EXPECT_EQ(std::count(retry.begin(), retry.end(), device), 0) << "device " << device;
        const auto queued = module->LoginList();
        EXPECT_EQ(std::count(queued.begin(), queued.end(), device), 0) << "device " << device;
    }
}

TEST_F(LoginRoad, LoginsOfOneDeviceAtOnceOpenOneSession)
{
    // A slow device keeps each login open long enough for the others to start meanwhile.
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 1000")), QStringLiteral("ok"));
    const int device = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "admin", 0, "Sim", 0);
    ASSERT_GT(device, 0); // the relogin workers log it in as well
    CLoginDeviceMdl* module = CLoginDeviceMdl::Instance();
    ASSERT_NE(module, nullptr);
    int results[3] = {};
    std::vector<std::thread> logins;
    for (int& result : results) {
        logins.emplace_back([&result, module, device] {
            bool changed = false;
            result = module->LoginDevice(device, changed);
        });
    }
    for (std::thread& login : logins)
        login.join();
    ASSERT_TRUE(m_log.WaitFor(
        [device](const RoadEvent& e) { return e.type == 1 && e.kind == 3 && e.a == device && e.c == 1; }));
    for (int result : results)
        EXPECT_TRUE(result == 100 || result == 1) << result;
    EXPECT_LE(std::count(std::begin(results), std::end(results), 100), 1);
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 0")), QStringLiteral("ok"));
    EXPECT_EQ(m_sim.Control(QStringLiteral("sessions")), QStringLiteral("ok 1"));
    EXPECT_EQ(CClientContext::Existing()->GetDeviceLoginState(device), 2);
}

// The configuration exports on the same road: the LAN search finds the device, its address
// change needs the right password, and a configuration block goes to the device and comes
// back through its logged-in connection.

namespace {

// Points the maker's LAN search at the simulator for one test.
struct SearchTarget {
    explicit SearchTarget(int port) { Quoril_SetSearchTarget("127.0.0.1", port); }
    ~SearchTarget() { Quoril_SetSearchTarget(nullptr, 0); }
};

} // namespace

TEST_F(LoginRoad, LanSearchFindsTheDeviceAndItsAddressChangeNeedsThePassword)
{
    const SearchTarget target(m_sim.SearchPort());
    // A search listens for its whole window and a slow machine may answer after it: search
    // again until the device answered, as often as a broken test may take.
    std::vector<Pelk_LanDeviceInfo> found(16);
    int count = 0;
    for (int attempt = 0; attempt < 30 && count < 1; ++attempt) {
        count = static_cast<int>(found.size());
        ASSERT_EQ(Pelk_Client_SearchDevice(found.data(), &count, 1, 2000, 0), 0);
    }
    ASSERT_GE(count, 1);
    const Pelk_LanDeviceInfo& device = found[0];
    EXPECT_EQ(device.vendor, 0);
    EXPECT_EQ(device.port, m_sim.Port());
    const std::string key = std::string(device.serialNumber) + "_" + device.mac;

    EXPECT_EQ(Pelk_Client_ModifyIPWithoutLogin(key.c_str(), "127.0.0.9", device.port, "255.0.0.0", "127.0.0.1", "admin",
                                               "guess"),
              PELK_ERR_WRONG_PASSWORD);
    EXPECT_GT(Pelk_Client_ModifyIPWithoutLogin(key.c_str(), "127.0.0.9", device.port, "255.0.0.0", "127.0.0.1", "admin",
                                               "admin"),
              0);
    Pelk_LanDeviceInfo remembered;
    ASSERT_TRUE(CClientContext::Existing()->GetLanSearchResult(QString::fromStdString(key), remembered));
    EXPECT_STREQ(remembered.ipAddress, "127.0.0.9");
}

TEST_F(LoginRoad, DirectConfigurationGoesThroughTheLoggedInConnection)
{
    const int device = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "admin", 0, "Sim", 0);
    ASSERT_GT(device, 0);
    ASSERT_TRUE(m_log.WaitFor(
        [device](const RoadEvent& e) { return e.type == 1 && e.kind == 3 && e.a == device && e.c == 1; }));

    constexpr int kCommand = 1042;
    unsigned char block[96];
    for (std::size_t i = 0; i < sizeof block; ++i)
        block[i] = static_cast<unsigned char>(0xA0 + i);
    EXPECT_EQ(Pelk_Client_DevSetConfig(0, kCommand, block, sizeof block), PELK_OK);
    unsigned char read[96] = {};
    EXPECT_EQ(Pelk_Client_DevGetConfig(0, kCommand, read, sizeof read), PELK_OK);
    EXPECT_EQ(std::memcmp(read, block, sizeof block), 0);

    // A device that is not logged in is not asked.
    const int refused = Pelk_Client_AddDeviceByIP("localhost", m_sim.Port(), "admin", "wrong", 0, "Refused", 0);
    ASSERT_GT(refused, device);
    ASSERT_TRUE(m_log.WaitFor([refused](const RoadEvent& e) {
        return e.type == 1 && e.kind == 3 && e.a == refused && e.c == PELK_ERR_WRONG_PASSWORD;
    }));
    EXPECT_EQ(Pelk_Client_DevGetConfig(1, kCommand, read, sizeof read), PELK_ERR_DEVICE_OFFLINE);
    EXPECT_EQ(Pelk_Client_DevGetConfig(2, kCommand, read, sizeof read), PELK_ERR_NO_SUCH_ENTRY);
}
