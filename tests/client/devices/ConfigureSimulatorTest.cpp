// The configuration exports through the real library against the simulated device: the LAN
// search finds it, its address change needs the right password, and a configuration block
// goes to the device and comes back through its logged-in connection.
#include "devices/CIcmpPing.h"
#include "devices/CLoginDeviceMdl.h"

#include "api/core/CClientContext.h"
#include "api/core/CComponentRegistry.h"
#include "api/core/CMessageHub.h"
#include "api/util/CWriteLogThread.h"
#include "api/PelkClient.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CUserInfoManager.h"

#include "CDeviceSimulator.h"
#include "CTempBaseFolder.h"
#include "Quoril.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Login results arrive through the client's callback and are read by the test body, so both sides
// go through the mutex. Entries are only added, which lets a test wait for a result that came in
// before it started waiting.
struct LoginLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> logins; // device, result

    // Only events of type 1 and kind 3 are kept, as the pair of `a` (device) and `c` (result);
    // everything else is dropped before the lock is taken. `user` must be the LoginLog handed to
    // Pelk_Client_Init.
    static void OnEvent(int type, int kind, int a, int, int c, intptr_t, intptr_t, int, void* user)
    {
        if (type != 1 || kind != 3)
            return;
        auto* log = static_cast<LoginLog*>(user);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->logins.emplace_back(a, c);
        log->changed.notify_all();
    }
    // Looks through the whole list on every wake-up and once before sleeping, so an early result
    // is not missed. Gives false after 40 seconds without a match; results of other devices do not
    // end the wait.
    bool WaitFor(int device, int result)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(40), [&] {
            for (const auto& [d, r] : logins)
                if (d == device && r == result)
                    return true;
            return false;
        });
    }
};

class ConfigureSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(m_base.IsValid());
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
        // The probe answers true for every address, so whether the test machine may send pings
        // plays no part.
        CIcmpPing::SetProbe([](const QString&, int) { return true; });
        CComponentRegistry::Clear();
        CLoginDeviceMdl::Register();
        Quoril_SetKeepAlive(3); // a busy machine may starve the simulator for seconds
        Quoril_SetSearchTarget("127.0.0.1", m_sim.SearchPort());
        // The client keeps the address of `m_log` for its events, so the log has to outlive it;
        // TearDown ends the client while the fixture's members still exist.
        ASSERT_EQ(Pelk_Client_Init(0, &LoginLog::OnEvent, &m_log, 0), 0);
        // Set only after a successful start. GoogleTest runs TearDown even when an assertion ended
        // SetUp early, and the flag then keeps it from ending a client that never started.
        m_started = true;
        ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
        CClientContext::Existing()->WaitLoadAll(30000);
    }
    void TearDown() override
    {
        if (m_started) {
            Pelk_Client_UnInit();
            // The context is looked up again and checked for null after the client has ended;
            // pending loads get up to 30 seconds before the singletons they may use are destroyed.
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
        // The search target and the probe are process-wide settings, so they are put back for the
        // next test even if the client never started.
        Quoril_SetSearchTarget(nullptr, 0);
        CComponentRegistry::Clear();
        CIcmpPing::SetProbe({});
        m_sim.Stop();
    }

    CTempBaseFolder m_base;
    CDeviceSimulator m_sim;
    LoginLog m_log;
    bool m_started = false;
};

} // namespace

TEST_F(ConfigureSim, LanSearchFindsTheDeviceAndItsAddressChangeNeedsThePassword)
{
    // A search listens for its whole window and a slow machine may answer after it: search
    // again until the device answered, as often as a broken test may take.
    std::vector<Pelk_LanDeviceInfo> found(16);
    int count = 0;
    for (int attempt = 0; attempt < 30 && count < 1; ++attempt) {
        // `count` goes in as the room in `found` and comes back as the number of devices. It is
        // set to 16 again on each attempt, since a search without an answer leaves it at 0.
        count = static_cast<int>(found.size());
        ASSERT_EQ(Pelk_Client_SearchDevice(found.data(), &count, 1, 2000, 0), 0);
    }
    ASSERT_GE(count, 1);
    const Pelk_LanDeviceInfo& device = found[0];
    EXPECT_EQ(device.vendor, 0);
    EXPECT_EQ(device.port, m_sim.Port());
    // Serial number and MAC joined by an underscore name the device both for the address change
    // and for the lookup of the remembered search result.
    const std::string key = std::string(device.serialNumber) + "_" + device.mac;

    EXPECT_EQ(Pelk_Client_ModifyIPWithoutLogin(key.c_str(), "127.0.0.9", device.port, "255.0.0.0", "127.0.0.1",
                                               "admin", "guess"),
              PELK_ERR_WRONG_PASSWORD);
    EXPECT_GT(Pelk_Client_ModifyIPWithoutLogin(key.c_str(), "127.0.0.9", device.port, "255.0.0.0", "127.0.0.1",
                                               "admin", "admin"),
              0);
    Pelk_LanDeviceInfo remembered;
    // The remembered search result must already carry the new address, without another search.
    ASSERT_TRUE(CClientContext::Existing()->GetLanSearchResult(QString::fromStdString(key), remembered));
    EXPECT_STREQ(remembered.ipAddress, "127.0.0.9");
}

TEST_F(ConfigureSim, DirectConfigurationGoesThroughTheLoggedInConnection)
{
    const int device = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "admin", 0, "Sim", 0);
    ASSERT_GT(device, 0);
    // Adding the device only gives its id; the login ends later. The block can be sent only once
    // result 1 has come in.
    ASSERT_TRUE(m_log.WaitFor(device, 1));

    constexpr int kCommand = 1042;
    unsigned char block[96];
    // The bytes run from 0xA0 up to 0xA0 + 95 = 0xFF, so none is zero and none repeats: a shifted,
    // cut or unfilled block cannot compare equal.
    for (std::size_t i = 0; i < sizeof block; ++i)
        block[i] = static_cast<unsigned char>(0xA0 + i);
    // The first argument is the device's position, not its id: 0 is the first device added, and
    // below 1 is the second and 2 is past the end.
    EXPECT_EQ(Pelk_Client_DevSetConfig(0, kCommand, block, sizeof block), PELK_OK);
    unsigned char read[96] = {};
    EXPECT_EQ(Pelk_Client_DevGetConfig(0, kCommand, read, sizeof read), PELK_OK);
    EXPECT_EQ(std::memcmp(read, block, sizeof block), 0);

    // A device that is not logged in is not asked.
    const int refused = Pelk_Client_AddDeviceByIP("localhost", m_sim.Port(), "admin", "wrong", 0, "Refused", 0);
    ASSERT_GT(refused, device);
    // Waiting for the refusal settles the state of the second device, so the offline answer below
    // does not depend on a login still under way.
    ASSERT_TRUE(m_log.WaitFor(refused, PELK_ERR_WRONG_PASSWORD));
    EXPECT_EQ(Pelk_Client_DevGetConfig(1, kCommand, read, sizeof read), PELK_ERR_DEVICE_OFFLINE);
    EXPECT_EQ(Pelk_Client_DevGetConfig(2, kCommand, read, sizeof read), PELK_ERR_NO_SUCH_ENTRY);
}
