// The login module with a scripted connection standing in for the maker's SDK: the relogin
// list rules, which refusals are retried, the disconnect road and the alarm road.
#include "devices/CConnectionCallbacks.h"
#include "devices/CIcmpPing.h"
#include "devices/CLoginDeviceMdl.h"
#include "exports/ClientLifecycle.h"
#include "devices/ISocketInterFace.h"

#include "handles/CClientContext.h"
#include "base/core/CMessageHub.h"
#include "base/util/CWriteLogThread.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CUserInfoManager.h"

#include "CRecordingOwner.h"
#include "CTempBaseFolder.h"

#include "ReleaseLibrary.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkInterface>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Answers logins from a script; every other operation is a plain success.
class CScriptedConnection : public ISocketInterFace
{
public:
    // Result of the next logins (a positive value is a login handle).
    std::deque<int> script;
    int defaultResult = 77;
    bool logoutWorks = true;
    std::atomic<int> logouts{0};

    std::atomic<int> connects{0};
    std::function<void()> duringConnect; // runs inside the login, as another thread might
    // When set, answers every login in place of the script (logins may then run at once).
    std::function<int(const Pelk_DeviceInfo& in)> answer;

    int ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out) override
    {
        ++connects;
        if (duringConnect)
            duringConnect();
        int result = defaultResult;
        if (answer) {
            result = answer(in);
        } else if (!script.empty()) {
            result = script.front();
            script.pop_front();
        }
        if (result > 0) {
            out.loginResult = 1;
            out.AnalogChan = 4;
            return result;
        }
        // A connection that fails without touching the output record's login result.
        if (result != kLeaveResult)
            out.loginResult = result;
        return result == kLeaveResult ? 0 : result;
    }
    bool DisconnectDevice(int) override
    {
        ++logouts;
        return logoutWorks;
    }
    int ConnectChanel(int, int, int, void*, StreamDataCallback, void*) override { return 0; }
    bool DisconnectChanel(int, int, int) override { return true; }
    bool MakeKeyFrame(int, int, int) override { return true; }
    int RebootDevice(int) override { return 1; }
    bool SetAlarmListen(int, bool) override { return true; }
    int ModifyDeviceIP(const LanIpChangeRequest& request) override
    {
        changes.push_back(request);
        return 1;
    }
    std::vector<LanIpChangeRequest> changes;
    void SetMessageCallback(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent,
                            void* user) override
    {
        m_callbacks.Set(kind, onMessage, onEvent, user);
    }
    // What the SDK's threads do when a login drops or the device raises an alarm.
    void RaiseLost(int loginHandle) { m_callbacks.RaiseLost(loginHandle); }
    void RaiseAlarm(int loginHandle, int kind, const void* data, int length)
    {
        m_callbacks.RaiseMessage(loginHandle, kind, static_cast<const char*>(data), length);
    }

    static constexpr int kLeaveResult = -99999;

private:
    CConnectionCallbacks m_callbacks;
};

struct ModuleEventLog {
    std::mutex mutex;
    std::vector<std::vector<int>> events; // type, kind, a, b, c
    static void OnEvent(int type, int kind, int a, int b, int c, intptr_t, intptr_t, int, void* user)
    {
        auto* log = static_cast<ModuleEventLog*>(user);
        std::lock_guard<std::mutex> lock(log->mutex);
        log->events.push_back({type, kind, a, b, c});
    }
    std::vector<std::vector<int>> Take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(events, {});
    }
};

// Seconds since 1970 of a date and time on this computer's local clock.
int32_t LocalSeconds(int year, int month, int day, int hour, int minute, int second)
{
    return static_cast<int32_t>(QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toSecsSinceEpoch());
}

// Waits up to 30 s for `done`, returning as soon as it holds.
template <typename Pred>
bool WaitUntil(Pred done)
{
    for (int waited = 0; waited < 3000; ++waited) {
        if (done())
            return true;
        QThread::msleep(10);
    }
    return done();
}

class LoginModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_base.IsValid());
        CIcmpPing::SetProbe([](const QString&, int) { return false; });
        auto connection = std::make_unique<CScriptedConnection>();
        m_connection = connection.get();
        ISocketInterFace::InstallSocketInterFace(0, std::move(connection));
        CMessageHub::GetInstance()->SetCallback(&ModuleEventLog::OnEvent, &m_events);
        m_module = std::make_unique<CLoginDeviceMdl>(&m_owner, LoginParts(), false);
        ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
        CClientContext::Existing()->WaitLoadAll(30000);
        m_device = Pelk_Client_AddDeviceByIP("127.0.0.1", 34567, "admin", "secret", 0, "Gate", 0);
        ASSERT_GT(m_device, 0);
        m_other = Pelk_Client_AddDeviceByIP("127.0.0.2", 34567, "admin", "secret", 0, "Yard", 0);
        ASSERT_GT(m_other, 0);
        // Adding queues the devices; start every test from logged-out devices and empty lists.
        while (m_module->ReloginOnce()) {}
        m_module->LogoutDevice(m_device, 0);
        m_module->LogoutDevice(m_other, 0);
        ASSERT_TRUE(m_module->LoginList().empty());
        ASSERT_TRUE(m_module->RetryList().empty());
        m_owner.Drain();
        m_events.Take();
        m_connection->connects = 0;
    }
    void TearDown() override
    {
        m_module.reset();
        ReleaseLibrary();
        ISocketInterFace::InstallSocketInterFace(0, nullptr);
        CIcmpPing::SetProbe({});
        CLoginDeviceMdl::SetLocalInterfaceSource({});
    }

    // This computer as 192.168.50.11/24, whatever the test machine's own network is.
    static void UseFakeInterface()
    {
        CLoginDeviceMdl::SetLocalInterfaceSource([](CLoginDeviceMdl::LocalInterface& out) {
            out.hardwareAddress = QStringLiteral("AA:BB:CC:DD:EE:FF");
            out.address = QHostAddress(QStringLiteral("192.168.50.11"));
            out.netmask = QHostAddress(QStringLiteral("255.255.255.0"));
            return true;
        });
    }

    // The device as a LAN search of the maker's protocol names it, at `address`.
    void GiveSearchIdentity()
    {
        CClientContext::Existing()->ModifyDevice(m_device, [](Pelk_DeviceInfo& d) {
            std::strcpy(d.MAC, "00:12:34:56:78:9a");
            std::strcpy(d.CloudID, "SN1");
        });
    }
    static void RememberLan(const char* serial, const char* mac, const char* address)
    {
        Pelk_LanDeviceInfo lan;
        std::strcpy(lan.hostName, "cam");
        std::strcpy(lan.serialNumber, serial);
        std::strcpy(lan.mac, mac);
        std::strcpy(lan.ipAddress, address);
        lan.params[0] = 7;
        CClientContext::Existing()->SetLanSearchResult(QStringLiteral("%1_%2").arg(serial, mac), lan);
    }

    Pelk_DeviceInfo Device(int id) const
    {
        Pelk_DeviceInfo d;
        CClientContext::Existing()->GetDeviceInfo(id, d);
        return d;
    }
    int State(int id) const { return CClientContext::Existing()->GetDeviceLoginState(id); }

    CTempBaseFolder m_base;
    CRecordingOwner m_owner;
    ModuleEventLog m_events;
    CScriptedConnection* m_connection = nullptr;
    std::unique_ptr<CLoginDeviceMdl> m_module;
    int m_device = 0;
    int m_other = 0;
};

} // namespace

TEST_F(LoginModule, ADeviceSitsInOneListOnly)
{
    m_module->QueueLogin(m_device);
    m_module->QueueLogin(m_other);
    m_module->QueueRelogin(m_device);
    EXPECT_EQ(m_module->LoginList(), (std::vector<int>{m_other}));
    EXPECT_EQ(m_module->RetryList(), (std::vector<int>{m_device}));
    m_module->QueueLogin(m_device);
    EXPECT_EQ(m_module->LoginList(), (std::vector<int>{m_other, m_device}));
    EXPECT_TRUE(m_module->RetryList().empty());
}

TEST_F(LoginModule, RefusalsAnotherTryCannotMendAreNotRetried)
{
    const struct {
        int result;
        bool retried;
    } cases[] = {{-7, false},  {-8, false}, {-27, false}, {-28, false},
                 {-25, false}, {-4, true},  {-3, true},   {-1, true}};
    for (const auto& c : cases) {
        m_connection->script = {c.result};
        m_module->QueueLogin(m_device);
        ASSERT_TRUE(m_module->ReloginOnce());
        EXPECT_TRUE(m_module->LoginList().empty());
        EXPECT_EQ(m_module->RetryList().size(), c.retried ? 1u : 0u) << "result " << c.result;
        EXPECT_EQ(Device(m_device).loginResult, c.result);
        const auto events = m_events.Take();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0], (std::vector<int>{1, 3, m_device, 0, c.result}));
        m_module->QueueLogin(m_other); // clears the retry state of neither device
        m_module->ReloginOnce();
        m_events.Take();
        m_connection->script.clear();
        m_module->QueueLogin(m_device);
        m_module->ReloginOnce(); // logs in with the default handle, emptying the lists
        m_module->LogoutDevice(m_device, 0);
        m_module->LogoutDevice(m_other, 0);
        m_events.Take();
        m_owner.Drain();
    }
}

TEST_F(LoginModule, FailedRetriesWaitLongerEachTime)
{
    const int delays[][2] = {{0, 0},    {1, 1000},  {2, 2000},   {3, 4000},
                             {4, 8000}, {5, 10000}, {30, 10000}, {INT_MAX, 10000}};
    for (const auto& d : delays)
        EXPECT_EQ(CLoginDeviceMdl::RetryDelayMs(d[0]), d[1]) << d[0] << " failures";

    m_connection->script = {-4};
    m_module->QueueLogin(m_device);
    ASSERT_TRUE(m_module->ReloginOnce());
    EXPECT_EQ(m_module->RetryList(), (std::vector<int>{m_device}));
    // The failed device is not taken again at once; a newly queued one goes first.
    EXPECT_FALSE(m_module->ReloginOnce());
    m_module->QueueLogin(m_other);
    ASSERT_TRUE(m_module->ReloginOnce());
    EXPECT_EQ(State(m_other), 2);
    EXPECT_EQ(m_module->RetryList(), (std::vector<int>{m_device}));
}

TEST_F(LoginModule, FailureWithAStaleLoginResultIsAFailure)
{
    CClientContext::Existing()->ModifyDevice(m_device, [](Pelk_DeviceInfo& d) { d.loginResult = 1; });
    m_connection->script = {CScriptedConnection::kLeaveResult};
    bool changed = false;
    const int result = m_module->LoginDevice(m_device, changed);
    EXPECT_LE(result, 0);
    EXPECT_LE(Device(m_device).loginResult, 0);
    EXPECT_NE(State(m_device), 2);
    const auto events = m_events.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_LE(events[0][4], 0);
}

TEST_F(LoginModule, LoginStoresHandleAndCountsAndAnswersOnceLoggedIn)
{
    bool changed = false;
    EXPECT_EQ(m_module->LoginDevice(m_device, changed), 100);
    EXPECT_EQ(Device(m_device).loginHandle, 77);
    EXPECT_EQ(Device(m_device).AnalogChan, 4);
    EXPECT_EQ(State(m_device), 2);
    EXPECT_EQ(m_events.Take(), (std::vector<std::vector<int>>{{1, 3, m_device, 0, 1}}));

    // A login request for a device already logged in is answered 1, with no (1, 3).
    ModuleMessage request;
    request.code = 202;
    request.direction = MSG_REQUEST;
    request.SetInt(48, m_device);
    request.source = MODULE_APP;
    request.destination = MODULE_LOGIN;
    EXPECT_EQ(m_module->HandleRequest(request), 0);
    const auto posted = m_owner.Drain();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].direction, MSG_REPLY);
    EXPECT_EQ(posted[0].result, 1);
    EXPECT_EQ(posted[1].code, 1);
    EXPECT_TRUE(m_events.Take().empty());
    EXPECT_EQ(m_module->LoginDevice(-5, changed), -2);
}

TEST_F(LoginModule, DisconnectMarksTheDeviceLostAndQueuesItsRelogin)
{
    bool changed = false;
    ASSERT_EQ(m_module->LoginDevice(m_device, changed), 100);
    m_owner.Drain();
    m_module->HandleDisconnect(0, 77);
    EXPECT_EQ(State(m_device), 3);
    auto posted = m_owner.Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, 1);
    EXPECT_EQ(posted[0].destination, MODULE_APP);
    EXPECT_EQ(posted[0].GetInt(48), m_device);
    EXPECT_EQ(posted[0].GetInt(52), 77);

    // The live-view side answers with a logout of the lost handle; the SDK may already have
    // forgotten that handle, which must not keep the device from coming back.
    m_connection->logoutWorks = false;
    EXPECT_EQ(m_module->LogoutDevice(m_device, 77), 1);
    EXPECT_EQ(State(m_device), 3);
    EXPECT_EQ(Device(m_device).loginHandle, 0);
    EXPECT_EQ(m_module->LoginList(), (std::vector<int>{m_device}));
    posted = m_owner.Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, 30);

    m_connection->logoutWorks = true;
    ASSERT_TRUE(m_module->ReloginOnce());
    EXPECT_EQ(State(m_device), 2);
    m_module->HandleDisconnect(0, 12345); // unknown handle: nothing changes
    EXPECT_EQ(State(m_device), 2);
}

// A connection may drop while its login has not ended (the SDK reports it while the login sets
// the device's clock): that login fails, frees its handle and is tried again, never leaving the
// device logged in on a dead login whose windows would wait for streams for good. A loss of
// another handle meanwhile, or one kept during an earlier login, leaves a login as it is.
TEST_F(LoginModule, AConnectionLostBeforeItsLoginEndsFailsTheLogin)
{
    const struct {
        const char* name;
        int handle;     // the login's
        int lostHandle; // reported lost during the login, 0 for none
        int result;
    } cases[] = {
        {"its own handle", 77, 77, PELK_ERR_DEVICE_OFFLINE},
        {"another handle", 77, 12345, 100},
        {"a handle lost during an earlier login", 12345, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool fails = c.result < 0;
        m_connection->script = {c.handle};
        m_connection->duringConnect = [this, &c] {
            if (c.lostHandle != 0)
                m_connection->RaiseLost(c.lostHandle);
        };
        const int logouts = m_connection->logouts;
        bool changed = false;
        EXPECT_EQ(m_module->LoginDevice(m_device, changed), c.result);
        m_connection->duringConnect = nullptr;
        EXPECT_EQ(State(m_device), fails ? 1 : 2);
        EXPECT_EQ(Device(m_device).loginHandle, fails ? 0 : c.handle);
        EXPECT_EQ(m_connection->logouts, logouts + (fails ? 1 : 0)) << "the dead handle is freed";
        EXPECT_EQ(m_events.Take(), (std::vector<std::vector<int>>{{1, 3, m_device, 0, fails ? c.result : 1}}));
        for (const ModuleMessage& posted : m_owner.Drain())
            EXPECT_FALSE(posted.code == 1 && posted.GetInt(52) != 0) << "no loss of a login nobody saw";

        m_module->LogoutDevice(m_device, 0);
        m_owner.Drain();
    }
}

TEST_F(LoginModule, AlarmBecomesNotificationTwoWithTheDevicesLocalTime)
{
    bool changed = false;
    ASSERT_EQ(m_module->LoginDevice(m_device, changed), 100);
    m_owner.Drain();
    const int32_t data[16] = {2, 4, 1, 2024, 1, 2, 0, 3, 4, 5};
    m_module->PushAlarm(0, 77, 2, reinterpret_cast<const char*>(data), sizeof data);
    m_module->PushAlarm(0, 555, 2, reinterpret_cast<const char*>(data), sizeof data); // unknown login
    EXPECT_EQ(m_module->QueuedAlarms(), 1u);
    m_module->PushAlarm(0, 77, 1, reinterpret_cast<const char*>(data), 12); // too short to read
    ASSERT_TRUE(m_module->DispatchOneAlarm());
    ASSERT_TRUE(m_module->DispatchOneAlarm());
    EXPECT_FALSE(m_module->DispatchOneAlarm());
    const auto posted = m_owner.Drain();
    ASSERT_EQ(posted.size(), 1u);
    const ModuleMessage& alarm = posted[0];
    EXPECT_EQ(alarm.code, 2);
    EXPECT_EQ(alarm.source, MODULE_LOGIN);
    EXPECT_EQ(alarm.destination, MODULE_APP);
    EXPECT_EQ(alarm.GetInt(16), 2);
    EXPECT_EQ(alarm.GetInt(20), 2);
    EXPECT_EQ(alarm.GetInt(24), 1);
    EXPECT_EQ(alarm.GetInt(48), m_device);
    EXPECT_EQ(alarm.GetInt(52), LocalSeconds(2024, 1, 2, 3, 4, 5));
}

TEST_F(LoginModule, AutomaticAddressChangeIsOffByDefault)
{
    EXPECT_FALSE(m_module->AutoModifyIP());
    int pings = 0;
    CIcmpPing::SetProbe([&](const QString&, int timeoutMs) {
        pings += timeoutMs == 1000 ? 1 : 0;
        return false;
    });
    m_connection->script = {-4};
    m_module->QueueLogin(m_device);
    m_module->ReloginOnce();
    EXPECT_EQ(pings, 0);
}

TEST_F(LoginModule, AutomaticAddressChangeMovesASilentDeviceWithItsOwnCredentials)
{
    UseFakeInterface();
    GiveSearchIdentity();
    m_module->SetAutoModifyIP(true);
    std::vector<QString> pinged;
    CIcmpPing::SetProbe([&](const QString& host, int timeoutMs) {
        if (timeoutMs == 1000)
            pinged.push_back(host);
        return host == QLatin1String("192.168.50.13"); // someone else's computer
    });

    // Not seen by a LAN search: nothing is changed, the login goes ahead.
    m_module->QueueLogin(m_device);
    ASSERT_TRUE(m_module->ReloginOnce());
    EXPECT_TRUE(m_connection->changes.empty());
    EXPECT_EQ(m_connection->connects, 1);
    EXPECT_TRUE(pinged.empty());
    m_module->LogoutDevice(m_device, 0);

    RememberLan("SN1", "00:12:34:56:78:9a", "127.0.0.1");
    RememberLan("SN9", "00:99:99:99:99:99", "192.168.50.12"); // a LAN device's address is taken
    m_module->QueueLogin(m_device);
    while (m_module->ReloginOnce()) {}
    ASSERT_EQ(m_connection->changes.size(), 1u);
    const LanIpChangeRequest& change = m_connection->changes[0];
    // .11 is this computer, .12 a remembered LAN device, .13 answers: .14 is free.
    EXPECT_STREQ(change.device.ipAddress, "192.168.50.14");
    EXPECT_STREQ(change.device.subnetMask, "255.255.255.0");
    EXPECT_STREQ(change.device.gateway, "192.168.50.1");
    EXPECT_EQ(pinged, (std::vector<QString>{"127.0.0.1", "192.168.50.13", "192.168.50.14"}));
    // The remembered search record travels back, with the device's own account.
    EXPECT_STREQ(change.device.hostName, "cam");
    EXPECT_STREQ(change.device.mac, "00:12:34:56:78:9a");
    EXPECT_EQ(change.device.params[0], 7);
    EXPECT_STREQ(change.userName, "admin");
    EXPECT_STREQ(change.password, "secret");
    EXPECT_STREQ(change.clientMac, "AA:BB:CC:DD:EE:FF");
    EXPECT_EQ(change.value, 1);

    // The device was added by address, but this module moved it, so the address follows.
    EXPECT_STREQ(Device(m_device).Address, "192.168.50.14");
    EXPECT_STREQ(Device(m_device).Name, "Gate");
    Pelk_LanDeviceInfo remembered;
    ASSERT_TRUE(CClientContext::Existing()->GetLanSearchResult(QStringLiteral("SN1_00:12:34:56:78:9a"), remembered));
    EXPECT_STREQ(remembered.ipAddress, "192.168.50.14");
    EXPECT_EQ(State(m_device), 2);
}

TEST_F(LoginModule, AddressSharedByTwoSearchRecordsTriggersTheChange)
{
    UseFakeInterface();
    GiveSearchIdentity();
    m_module->SetAutoModifyIP(true);
    CIcmpPing::SetProbe([](const QString& host, int) { return host == QLatin1String("127.0.0.1"); });
    RememberLan("SN1", "00:12:34:56:78:9a", "127.0.0.1");
    RememberLan("SN9", "00:99:99:99:99:99", "127.0.0.1");
    ASSERT_EQ(CClientContext::Existing()->CountLanResultsByAddress("127.0.0.1"), 2);

    m_module->QueueLogin(m_device);
    ASSERT_TRUE(m_module->ReloginOnce());
    ASSERT_EQ(m_connection->changes.size(), 1u); // the device answers, but its address is shared
    EXPECT_STREQ(m_connection->changes[0].device.ipAddress, "192.168.50.12");
    EXPECT_EQ(State(m_device), 2);
}

TEST_F(LoginModule, AddressClashWithoutTheDevicesOwnRecordIsRetriedLater)
{
    UseFakeInterface();
    GiveSearchIdentity();
    m_module->SetAutoModifyIP(true);
    CIcmpPing::SetProbe([](const QString&, int) { return true; });
    RememberLan("SN8", "00:88:88:88:88:88", "127.0.0.1");
    RememberLan("SN9", "00:99:99:99:99:99", "127.0.0.1");

    m_module->QueueLogin(m_device);
    ASSERT_TRUE(m_module->ReloginOnce());
    EXPECT_EQ(m_connection->connects, 0); // no login at an address two other devices answer at
    EXPECT_TRUE(m_connection->changes.empty());
    EXPECT_EQ(m_module->RetryList(), (std::vector<int>{m_device}));
    EXPECT_STREQ(Device(m_device).Address, "127.0.0.1");
}

TEST_F(LoginModule, DeviceRemovedDuringItsLoginIsLoggedOutAgain)
{
    CClientContext* context = CClientContext::Existing();
    const int device = m_device;
    m_connection->duringConnect = [context, device] { context->RemoveDeviceNow(device); };
    const int logoutsBefore = m_connection->logouts;
    bool changed = false;
    EXPECT_EQ(m_module->LoginDevice(m_device, changed), -2);
    EXPECT_EQ(m_connection->logouts, logoutsBefore + 1);
    EXPECT_EQ(State(m_device), 0);
    m_connection->duringConnect = nullptr;
}

TEST_F(LoginModule, LinkCheckQueuesAnsweringDevicesForLoginAndTheRestForRetry)
{
    CIcmpPing::SetProbe([](const QString& host, int) { return host == QLatin1String("127.0.0.1"); });
    m_module->StartCheckLinkThread();
    WaitUntil([&] { return !m_module->LoginList().empty() && !m_module->RetryList().empty(); });
    EXPECT_EQ(m_module->LoginList(), (std::vector<int>{m_device}));
    EXPECT_EQ(m_module->RetryList(), (std::vector<int>{m_other}));
}

TEST_F(LoginModule, RetryPausesStopAtTenSecondsAndStartOverAfterALogin)
{
    auto now = CLoginDeviceMdl::Clock::now();
    m_module->SetClock([&now] { return now; });
    // Taken again exactly when its pause is over, never later than 10 s.
    auto triedAfter = [&](int ms) {
        const int before = m_connection->connects;
        now += std::chrono::milliseconds(ms - 1);
        const bool early = m_module->ReloginOnce();
        now += std::chrono::milliseconds(1);
        return !early && m_module->ReloginOnce() && m_connection->connects == before + 1;
    };
    m_connection->defaultResult = -4;
    m_module->QueueLogin(m_device);
    ASSERT_TRUE(m_module->ReloginOnce());
    for (int pause : {1000, 2000, 4000, 8000, 10000, 10000, 10000})
        ASSERT_TRUE(triedAfter(pause)) << pause;

    // A login in between, here one the application asked for, forgets the failures.
    m_connection->defaultResult = 77;
    bool changed = false;
    ASSERT_EQ(m_module->LoginDevice(m_device, changed), 100);
    ASSERT_EQ(m_module->LogoutDevice(m_device, 77), 1); // lost: queued for login
    m_connection->defaultResult = -4;
    ASSERT_TRUE(m_module->ReloginOnce());
    EXPECT_TRUE(triedAfter(1000));
    m_module->SetClock({});
}

TEST_F(LoginModule, ManyFailingDevicesShareOneBoundedRateOfRetries)
{
    constexpr int kDevices = 300;
    std::vector<int> offline;
    for (int i = 0; i < kDevices; ++i) {
        const std::string address = "10.1." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200);
        offline.push_back(Pelk_Client_AddDeviceByIP(address.c_str(), 34567, "admin", "secret", 0, address.c_str(), 0));
        ASSERT_GT(offline.back(), 0);
    }
    auto now = CLoginDeviceMdl::Clock::now();
    m_module->SetClock([&now] { return now; });
    std::map<int, int> tries;
    m_connection->answer = [&tries](const Pelk_DeviceInfo& in) {
        ++tries[in.ID];
        return static_cast<int>(PELK_ERR_TIMEOUT);
    };
    // Adding them queued every device: all are tried once and fail.
    while (m_module->ReloginOnce()) {}
    ASSERT_EQ(tries.size(), static_cast<std::size_t>(kDevices));
    tries.clear();

    // A minute of the workers' rounds, run on the test's clock.
    const int spanMs = CLoginDeviceMdl::kMaxSharedRetryDelayMs;
    for (int ms = 0; ms < spanMs; ms += 100) {
        now += std::chrono::milliseconds(100);
        while (m_module->ReloginOnce()) {}
    }
    int total = 0;
    for (const auto& entry : tries)
        total += entry.second;
    // One try per spacing for all of them together, besides each device's first, shorter pause;
    // a pause of 10 s each would make it 8 tries a device.
    EXPECT_LE(total, spanMs / CLoginDeviceMdl::kRetrySpacingMs + kDevices);
    // Together no faster than the relogin pace, one device every 100 ms.
    EXPECT_LE(total, spanMs / 100 + kDevices);
    // Yet none waits longer than the shared cap for its next try.
    for (int id : offline)
        EXPECT_GE(tries[id], 1) << "device " << id;
    m_connection->answer = nullptr;
    m_module->SetClock({});
}

// Devices that failed at one moment are not all due again at one later moment: a wall of
// them would otherwise come back as one burst of tries, pause after pause.
TEST_F(LoginModule, DevicesFailingTogetherDriftApart)
{
    constexpr int kDevices = 300;
    for (int i = 0; i < kDevices; ++i) {
        const std::string address = "10.2." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200);
        ASSERT_GT(Pelk_Client_AddDeviceByIP(address.c_str(), 34567, "admin", "secret", 0, address.c_str(), 0), 0);
    }
    auto now = CLoginDeviceMdl::Clock::now();
    m_module->SetClock([&now] { return now; });
    int tries = 0;
    m_connection->answer = [&tries](const Pelk_DeviceInfo&) {
        ++tries;
        return static_cast<int>(PELK_ERR_TIMEOUT);
    };
    const auto runDue = [&] {
        while (m_module->ReloginOnce()) {}
    };
    runDue(); // every device once
    now += std::chrono::milliseconds(CLoginDeviceMdl::kMaxSharedRetryDelayMs);
    runDue(); // every device again, all failing at the same moment
    const int listed = static_cast<int>(m_module->RetryList().size());
    ASSERT_GE(listed, kDevices);
    const int shared = listed * CLoginDeviceMdl::kRetrySpacingMs;
    ASSERT_GT(shared, CLoginDeviceMdl::kMaxRetryDelayMs);

    tries = 0;
    now += std::chrono::milliseconds(shared - shared / 10 - 1);
    runDue();
    EXPECT_EQ(tries, 0) << "no pause is cut by more than a tenth";
    // Halfway through the last tenth, about half of them have had their next try.
    now += std::chrono::milliseconds(shared / 20 + 1);
    runDue();
    EXPECT_GT(tries, 0);
    EXPECT_LT(tries, listed) << "all were due again at one moment";
    now += std::chrono::milliseconds(shared / 20 + 1);
    runDue();
    EXPECT_EQ(tries, listed) << "none waits longer than the shared pause";
    m_connection->answer = nullptr;
    m_module->SetClock({});
}

TEST_F(LoginModule, AReconnectAskedForStartsAgainFromTheShortestPause)
{
    auto now = CLoginDeviceMdl::Clock::now();
    m_module->SetClock([&now] { return now; });
    m_connection->defaultResult = -4;
    m_module->QueueLogin(m_device);
    ASSERT_TRUE(m_module->ReloginOnce());
    for (int pause : {1000, 2000, 4000, 8000, 10000}) {
        now += std::chrono::milliseconds(pause);
        ASSERT_TRUE(m_module->ReloginOnce()) << pause;
    }
    // The operator edits the device (or asks for a reconnect): its login is tried at once and,
    // failing again, a second later rather than after the long pause it had reached.
    const int before = m_connection->connects;
    m_module->ReloginDevice(m_device);
    ASSERT_TRUE(m_module->ReloginOnce());
    EXPECT_EQ(m_connection->connects, before + 1);
    now += std::chrono::milliseconds(1000);
    EXPECT_TRUE(m_module->ReloginOnce());
    EXPECT_EQ(m_connection->connects, before + 2);
    m_module->SetClock({});
}

TEST_F(LoginModule, AlarmsWithFieldsOutOfRangeAreDropped)
{
    bool changed = false;
    ASSERT_EQ(m_module->LoginDevice(m_device, changed), 100); // four channels
    m_owner.Drain();
    // Channel, (unused), state, year, month, day, (unused), hour, minute, second.
    const int32_t good[10] = {3, 0, 1, 2024, 2, 29, 0, 23, 59, 59};
    const struct {
        int field;
        int32_t value;
    } bad[] = {{0, INT_MIN}, {0, -1}, {0, 4},  {0, 5000},    {3, INT_MIN}, {3, INT_MAX}, {3, 1969},
               {3, 2100},    {4, 0},  {4, 13}, {4, INT_MIN}, {5, 0},       {5, 30},      {5, INT_MAX},
               {7, -1},      {7, 24}, {8, 60}, {8, INT_MIN}, {9, -1},      {9, 60}};
    for (const auto& c : bad) {
        int32_t data[10];
        std::memcpy(data, good, sizeof data);
        data[c.field] = c.value;
        m_module->PushAlarm(0, 77, 2, reinterpret_cast<const char*>(data), sizeof data);
        ASSERT_TRUE(m_module->DispatchOneAlarm());
        EXPECT_TRUE(m_owner.Drain().empty()) << "field " << c.field << " = " << c.value;
    }
    // Channels 0 to 3 and the last second of a leap day are fine.
    for (int32_t channel : {0, 3}) {
        int32_t data[10];
        std::memcpy(data, good, sizeof data);
        data[0] = channel;
        m_module->PushAlarm(0, 77, 2, reinterpret_cast<const char*>(data), sizeof data);
        ASSERT_TRUE(m_module->DispatchOneAlarm());
        const auto posted = m_owner.Drain();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].GetInt(16), channel);
        EXPECT_EQ(posted[0].GetInt(52), LocalSeconds(2024, 2, 29, 23, 59, 59));
    }
}

namespace {

// Counts the login module's warnings while it lives.
class LoginWarnings
{
public:
    LoginWarnings()
    {
        s_count = 0;
        m_previous = qInstallMessageHandler(&LoginWarnings::Handle);
    }
    ~LoginWarnings() { qInstallMessageHandler(m_previous); }
    int Count() const { return s_count.load(); }

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString&)
    {
        if (type == QtWarningMsg && context.category && std::strcmp(context.category, "pelk.devices.login") == 0)
            ++s_count;
    }
    static inline std::atomic<int> s_count{0};
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST_F(LoginModule, AFloodingDeviceKeepsABoundedQueueAndHoldsBackNoOther)
{
    bool changed = false;
    m_connection->script = {77, 78};
    ASSERT_EQ(m_module->LoginDevice(m_device, changed), 100);
    ASSERT_EQ(m_module->LoginDevice(m_other, changed), 100);
    m_owner.Drain();
    LoginWarnings warnings;
    // Every alarm of the flood is a different one (its kind), so none merges with another.
    constexpr int kFlood = 100000;
    int32_t data[10] = {1, 0, 1, 2024, 1, 2, 0, 3, 4, 5};
    for (int kind = 0; kind < kFlood; ++kind)
        m_module->PushAlarm(0, 77, kind, reinterpret_cast<const char*>(data), sizeof data);
    EXPECT_EQ(m_module->QueuedAlarms(), CLoginDeviceMdl::kMaxWaitingAlarms);
    EXPECT_EQ(m_module->AlarmLossesOf(m_device).dropped, kFlood - CLoginDeviceMdl::kMaxWaitingAlarms);
    // The quiet device's alarm goes in the next turn, not after the flood.
    m_module->PushAlarm(0, 78, 1, reinterpret_cast<const char*>(data), sizeof data);
    std::vector<std::pair<int, int>> posted; // device, kind
    while (m_module->DispatchOneAlarm()) {
        for (const ModuleMessage& m : m_owner.Drain())
            posted.emplace_back(m.GetInt(48), m.GetInt(20));
    }
    ASSERT_EQ(posted.size(), CLoginDeviceMdl::kMaxWaitingAlarms + 1);
    EXPECT_EQ(posted[1], std::make_pair(m_other, 1));
    // What the flooding device kept is its newest, in order.
    posted.erase(posted.begin() + 1);
    for (std::size_t i = 0; i < posted.size(); ++i)
        ASSERT_EQ(posted[i], std::make_pair(m_device, kFlood - static_cast<int>(posted.size() - i))) << i;
    // Told in a line or two, not one per alarm.
    EXPECT_LE(warnings.Count(), 4);
}

TEST_F(LoginModule, RepeatsOfAWaitingAlarmAreMergedAndEveryDifferentOneArrives)
{
    bool changed = false;
    ASSERT_EQ(m_module->LoginDevice(m_device, changed), 100);
    m_owner.Drain();
    // Channel 2 begins, repeats its beginning 500 times with the seconds running on, and ends;
    // channel 3 begins once.
    int32_t data[10] = {2, 0, 1, 2024, 1, 2, 0, 3, 4, 0};
    for (int i = 0; i < 500; ++i) {
        data[9] = i % 60;
        m_module->PushAlarm(0, 77, 2, reinterpret_cast<const char*>(data), sizeof data);
    }
    data[2] = 0;
    m_module->PushAlarm(0, 77, 2, reinterpret_cast<const char*>(data), sizeof data);
    data[0] = 3;
    data[2] = 1;
    m_module->PushAlarm(0, 77, 2, reinterpret_cast<const char*>(data), sizeof data);
    EXPECT_EQ(m_module->QueuedAlarms(), 3u);
    EXPECT_EQ(m_module->AlarmLossesOf(m_device).merged, 499u);
    EXPECT_EQ(m_module->AlarmLossesOf(m_device).dropped, 0u);
    while (m_module->DispatchOneAlarm()) {}
    const auto posted = m_owner.Drain();
    ASSERT_EQ(posted.size(), 3u);
    const struct {
        int channel, state, second;
    } expected[] = {{2, 1, 499 % 60}, {2, 0, 499 % 60}, {3, 1, 499 % 60}};
    for (std::size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].GetInt(16), expected[i].channel) << i;
        EXPECT_EQ(posted[i].GetInt(24), expected[i].state) << i;
        EXPECT_EQ(posted[i].GetInt(52), LocalSeconds(2024, 1, 2, 3, 4, expected[i].second)) << i;
    }
}

// What a device's burst of alarms lost is told once, as an event the caller keeps: when the
// device lost none for a while, and while the burst lasts at most at the report pace. Every loss
// is in exactly one report, and a quiet device's report waits for no flooding one.
TEST_F(LoginModule, AlarmsNotPassedOnAreToldOncePerBurst)
{
    bool changed = false;
    m_connection->script = {77, 78};
    ASSERT_EQ(m_module->LoginDevice(m_device, changed), 100);
    ASSERT_EQ(m_module->LoginDevice(m_other, changed), 100);
    m_owner.Drain();
    auto now = CLoginDeviceMdl::Clock::now();
    m_module->SetClock([&now] { return now; });
    using std::chrono::milliseconds;
    constexpr int kQuiet = CLoginDeviceMdl::kAlarmQuietMs;
    const struct {
        const char* name;
        int alarms;
        int everyMs;  // between two alarms
        int pauseMs;  // between the two halves
        bool repeats; // one channel's beginning again and again, else each of another kind
        int reports;
    } cases[] = {
        {"3000 at once", 3000, 0, 0, false, 1},
        {"repeats", 500, 1, 0, true, 1},
        {"3256 over 32.5 s", 3256, 10, 0, false, 3},
        {"halves a moment less than the quiet apart", 600, 3, kQuiet - 1, false, 1},
        {"halves the quiet apart", 600, 3, kQuiet, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CLoginDeviceMdl::AlarmLosses before = m_module->AlarmLossesOf(m_device);
        std::vector<std::vector<int>> reports; // type, kind, device, merged, dropped
        const auto collect = [&] {
            m_module->ReportDueAlarmLosses();
            for (const std::vector<int>& e : m_events.Take()) {
                if (e[0] == 1 && e[1] == 17)
                    reports.push_back(e);
            }
        };
        int32_t data[10] = {1, 0, 1, 2024, 1, 2, 0, 3, 4, 5};
        for (int i = 0; i < c.alarms; ++i) {
            now += milliseconds(i == c.alarms / 2 && c.pauseMs > 0 ? c.pauseMs : c.everyMs);
            collect(); // the worker wakes when a report is due
            m_module->PushAlarm(0, 77, c.repeats ? 2 : 1000 + i, reinterpret_cast<const char*>(data), sizeof data);
            collect();
        }
        // The other device loses alarms on: the first one's report does not wait for it.
        for (int i = 0; i < 300; ++i) {
            now += milliseconds(10);
            m_module->PushAlarm(0, 78, 1000 + i, reinterpret_cast<const char*>(data), sizeof data);
            collect();
        }
        const CLoginDeviceMdl::AlarmLosses after = m_module->AlarmLossesOf(m_device);
        uint64_t merged = 0;
        uint64_t dropped = 0;
        for (const std::vector<int>& e : reports) {
            if (e[2] != m_device)
                continue;
            merged += static_cast<uint64_t>(e[3]);
            dropped += static_cast<uint64_t>(e[4]);
        }
        EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [&](const auto& e) { return e[2] == m_device; }),
                  c.reports);
        EXPECT_GT(after.merged + after.dropped, before.merged + before.dropped);
        EXPECT_EQ(merged, after.merged - before.merged);
        EXPECT_EQ(dropped, after.dropped - before.dropped);
        // The other device's burst ends too; then nothing is left to tell.
        now += milliseconds(CLoginDeviceMdl::kAlarmQuietMs);
        collect();
        EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [&](const auto& e) { return e[2] == m_other; }), 1);
        EXPECT_EQ(m_module->ReportDueAlarmLosses(), -1);
        while (m_module->DispatchOneAlarm()) {}
        m_owner.Drain();
        m_events.Take();
    }
    m_module->SetClock({});
}

// A device that floods beginnings and ends, going round its channels as a device gone wild
// does, while the alarm worker keeps up with only some of them or none: each channel's states
// still take turns, and the last one passed on is the one the device sent last.
TEST_F(LoginModule, AFloodOfBeginningsAndEndsLeavesEachChannelInTheDevicesLastState)
{
    bool changed = false;
    ASSERT_EQ(m_module->LoginDevice(m_device, changed), 100);
    m_owner.Drain();
    constexpr int kChannels = 4;
    const struct {
        int count;
        int dispatchEvery; // 0: nothing is passed on until the flood is over
    } cases[] = {{2002, 0}, {4000, 0}, {4000, 3}, {4001, 7}, {100003, 0}, {100003, 5}};
    for (const auto& c : cases) {
        std::vector<std::vector<int>> states(kChannels);
        auto collect = [&] {
            for (const ModuleMessage& m : m_owner.Drain())
                states.at(static_cast<std::size_t>(m.GetInt(16))).push_back(m.GetInt(24));
        };
        int32_t data[10] = {0, 0, 0, 2024, 1, 2, 0, 3, 4, 5};
        for (int i = 0; i < c.count; ++i) {
            data[0] = i % kChannels;
            data[2] = (i / kChannels) % 2 == 0 ? 1 : 0;
            m_module->PushAlarm(0, 77, 2, reinterpret_cast<const char*>(data), sizeof data);
            ASSERT_LE(m_module->QueuedAlarms(), CLoginDeviceMdl::kMaxWaitingAlarms);
            if (c.dispatchEvery > 0 && i % c.dispatchEvery == 0) {
                m_module->DispatchOneAlarm();
                collect();
            }
        }
        while (m_module->DispatchOneAlarm())
            collect();
        for (int channel = 0; channel < kChannels; ++channel) {
            const int last = c.count - 1 - (c.count - 1 - channel) % kChannels;
            const int expected = (last / kChannels) % 2 == 0 ? 1 : 0;
            const std::vector<int>& seen = states[static_cast<std::size_t>(channel)];
            SCOPED_TRACE(testing::Message()
                         << c.count << " alarms, one passed on every " << c.dispatchEvery << ", channel " << channel);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back(), expected) << "the channel ends in another state than the device's";
            for (std::size_t i = 1; i < seen.size(); ++i)
                ASSERT_NE(seen[i], seen[i - 1]) << "two alike in a row at " << i;
        }
    }
}

TEST_F(LoginModule, DevicesThatDoNotAnswerHoldBackOnlyThemselves)
{
    // Three devices whose logins hang until the test lets them go, queued before one that
    // answers at once.
    std::vector<int> silent;
    for (const char* address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
        silent.push_back(Pelk_Client_AddDeviceByIP(address, 34567, "admin", "secret", 0, address, 0));
        ASSERT_GT(silent.back(), 0);
    }
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool open = false;
    m_connection->answer = [&](const Pelk_DeviceInfo& in) {
        if (std::strncmp(in.Address, "10.", 3) != 0)
            return 77;
        std::unique_lock<std::mutex> lock(gateMutex);
        gateChanged.wait(lock, [&] { return open; });
        return static_cast<int>(PELK_ERR_TIMEOUT);
    };
    m_module.reset();
    m_module = std::make_unique<CLoginDeviceMdl>(&m_owner, LoginParts(), true);
    for (int id : silent)
        m_module->QueueLogin(id);
    m_module->QueueLogin(m_device);

    const bool answered = WaitUntil([&] { return State(m_device) == 2; });
    {
        std::lock_guard<std::mutex> lock(gateMutex);
        open = true;
    }
    gateChanged.notify_all();
    EXPECT_TRUE(answered) << "the answering device waited for the silent ones";
    for (int id : silent)
        EXPECT_NE(State(id), 2);
    m_module.reset(); // its workers use the gate
    m_connection->answer = nullptr;
}

// The workers' first pass over a wall of devices that refuse at once is paced like the later
// passes: one try a pace in all, not one a pace for each worker. Run on the test's clock, which
// moves one pace at a time.
TEST_F(LoginModule, FirstPassOverManyDevicesStartsOneTryAPace)
{
    constexpr int kDevices = 12;
    std::vector<int> refusing;
    for (int i = 0; i < kDevices; ++i) {
        const std::string address = "10.3.0." + std::to_string(1 + i);
        refusing.push_back(Pelk_Client_AddDeviceByIP(address.c_str(), 34567, "admin", "secret", 0, address.c_str(), 0));
        ASSERT_GT(refusing.back(), 0);
    }
    std::atomic<int> tries{0};
    m_connection->answer = [&tries](const Pelk_DeviceInfo&) {
        ++tries;
        return static_cast<int>(PELK_ERR_TIMEOUT);
    };
    m_module.reset();
    m_module = std::make_unique<CLoginDeviceMdl>(&m_owner, LoginParts(), true);
    const auto start = CLoginDeviceMdl::Clock::now();
    std::atomic<int> paces{0};
    m_module->SetClock([start, &paces] {
        return start + std::chrono::milliseconds(int64_t{paces.load()} * CLoginDeviceMdl::kReloginPaceMs);
    });
    for (int id : refusing)
        m_module->QueueLogin(id);

    ASSERT_TRUE(WaitUntil([&] { return tries.load() >= 1; }));
    for (int pace = 1; pace < kDevices; ++pace) {
        ++paces;
        ASSERT_TRUE(WaitUntil([&] { return tries.load() >= pace + 1; })) << "pace " << pace;
        // The first try starts at once, then one a pace: the workers together, however many.
        ASSERT_LE(tries.load(), pace + 1) << "pace " << pace;
    }
    m_module.reset(); // its workers use the answer and the clock
    m_connection->answer = nullptr;
}

TEST_F(LoginModule, WorkersAsleepAfterTheirTriesStillRetryAndTakeANewDevice)
{
    // The gate never answers; the yard answers once the test lists it.
    m_connection->answer = [&](const Pelk_DeviceInfo& in) {
        return std::strcmp(in.Address, "127.0.0.1") == 0 ? static_cast<int>(PELK_ERR_TIMEOUT) : 77;
    };
    m_module.reset();
    m_module = std::make_unique<CLoginDeviceMdl>(&m_owner, LoginParts(), true);
    m_module->QueueLogin(m_device);

    // The workers sleep between the gate's tries, and each new try still comes.
    ASSERT_TRUE(WaitUntil([&] { return m_connection->connects.load() >= 3; }));
    EXPECT_NE(State(m_device), 2);

    m_module->QueueLogin(m_other);
    EXPECT_TRUE(WaitUntil([&] { return State(m_other) == 2; }))
        << "a device listed while the workers slept was not taken";
    const int triesBefore = m_connection->connects.load();
    EXPECT_TRUE(WaitUntil([&] { return m_connection->connects.load() > triesBefore; }));
    EXPECT_NE(State(m_device), 2);
    m_module.reset(); // its workers use the answer
    m_connection->answer = nullptr;
}

TEST_F(LoginModule, DevicesMovedAtOnceGetAddressesOfTheirOwn)
{
    UseFakeInterface();
    CIcmpPing::SetProbe([](const QString&, int) { return false; });
    CClientContext* context = CClientContext::Existing();
    context->ModifyDevice(m_other, [](Pelk_DeviceInfo& d) {
        std::strcpy(d.MAC, "00:12:34:56:78:9b");
        std::strcpy(d.CloudID, "SN2");
    });
    GiveSearchIdentity();
    RememberLan("SN1", "00:12:34:56:78:9a", "127.0.0.1");
    RememberLan("SN2", "00:12:34:56:78:9b", "127.0.0.2");
    m_module.reset();
    m_module = std::make_unique<CLoginDeviceMdl>(&m_owner, LoginParts(), true);
    m_module->SetAutoModifyIP(true);
    m_module->QueueLogin(m_device);
    m_module->QueueLogin(m_other);
    const bool done = WaitUntil([&] { return State(m_device) == 2 && State(m_other) == 2; });
    m_module.reset();
    ASSERT_TRUE(done);
    ASSERT_EQ(m_connection->changes.size(), 2u);
    EXPECT_STRNE(m_connection->changes[0].device.ipAddress, m_connection->changes[1].device.ipAddress);
    EXPECT_STRNE(Device(m_device).Address, Device(m_other).Address);
}

namespace {

// A recorder of the maker's protocol and an ONVIF camera in one list. Each vendor's SDK numbers
// its logins from 1, so both are logged in under the same handle.
class LoginModuleTwoVendors : public LoginModule
{
protected:
    void SetUp() override
    {
        auto camera = std::make_unique<CScriptedConnection>();
        m_cameraConnection = camera.get();
        ISocketInterFace::InstallSocketInterFace(1, std::move(camera));
        LoginModule::SetUp();
        if (HasFatalFailure())
            return;
        m_camera = Pelk_Client_AddDeviceByIP("127.0.0.3", 80, "admin", "secret", 1, "Door", 0);
        ASSERT_GT(m_camera, 0);
        while (m_module->ReloginOnce()) {}
        m_module->LogoutDevice(m_camera, 0);
        bool changed = false;
        ASSERT_EQ(m_module->LoginDevice(m_device, changed), 100);
        ASSERT_EQ(m_module->LoginDevice(m_camera, changed), 100);
        ASSERT_EQ(Device(m_device).loginHandle, Device(m_camera).loginHandle);
        m_owner.Drain();
        m_events.Take();
    }
    void TearDown() override
    {
        LoginModule::TearDown();
        ISocketInterFace::InstallSocketInterFace(1, nullptr);
    }

    CScriptedConnection* Connection(int vendor) const { return vendor == 0 ? m_connection : m_cameraConnection; }

    CScriptedConnection* m_cameraConnection = nullptr;
    int m_camera = 0;
};

} // namespace

TEST_F(LoginModuleTwoVendors, ALostLoginIsPinnedOnTheDeviceOfTheVendorThatLostIt)
{
    const struct {
        int vendor;
        int lost;
        int kept;
    } cases[] = {{1, m_camera, m_device}, {0, m_device, m_camera}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendor);
        const int handle = Device(c.lost).loginHandle;
        Connection(c.vendor)->RaiseLost(handle);
        EXPECT_EQ(State(c.lost), 3);
        EXPECT_EQ(State(c.kept), 2);
        const auto posted = m_owner.Drain();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].code, 1);
        EXPECT_EQ(posted[0].GetInt(48), c.lost);

        // The live-view side's logout of the lost login reaches only that device's connection.
        const int keptLogouts = Connection(1 - c.vendor)->logouts;
        EXPECT_EQ(m_module->LogoutDevice(c.lost, handle), 1);
        EXPECT_EQ(Connection(1 - c.vendor)->logouts, keptLogouts);
        EXPECT_EQ(Device(c.kept).loginHandle, handle);
        EXPECT_EQ(m_module->LoginList(), (std::vector<int>{c.lost}));
        ASSERT_TRUE(m_module->ReloginOnce());
        EXPECT_EQ(State(c.lost), 2);
        m_owner.Drain();
        m_events.Take();
    }
}

TEST_F(LoginModuleTwoVendors, AnAlarmIsPinnedOnTheDeviceOfTheVendorThatRaisedIt)
{
    const int32_t data[16] = {0, 0, 1, 2024, 1, 2, 0, 3, 4, 5};
    const struct {
        int vendor;
        int device;
    } cases[] = {{1, m_camera}, {0, m_device}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vendor);
        Connection(c.vendor)->RaiseAlarm(Device(c.device).loginHandle, 2, data, sizeof data);
        ASSERT_TRUE(m_module->DispatchOneAlarm());
        const auto posted = m_owner.Drain();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].code, 2);
        EXPECT_EQ(posted[0].GetInt(48), c.device);
    }
    // A handle no device of that vendor holds is nobody's, even when another vendor's device has it.
    ISocketInterFace::InstallSocketInterFace(2, std::make_unique<CScriptedConnection>());
    m_module.reset();
    m_module = std::make_unique<CLoginDeviceMdl>(&m_owner, LoginParts(), false);
    auto* unused = static_cast<CScriptedConnection*>(ISocketInterFace::ExistingSocketInterFace(2));
    unused->RaiseAlarm(Device(m_device).loginHandle, 2, data, sizeof data);
    unused->RaiseLost(Device(m_device).loginHandle);
    EXPECT_EQ(m_module->QueuedAlarms(), 0u);
    EXPECT_EQ(State(m_device), 2);
    EXPECT_EQ(State(m_camera), 2);
    m_module.reset();
    ISocketInterFace::InstallSocketInterFace(2, nullptr);
}
