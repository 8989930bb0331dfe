/*
 * Exercises the client context after a real login: channel and login states, LAN search results
 * and the stored devices they move, PTZ presets, media folders and the stores opened for a user.
 * The fixture logs in as admin before it fetches the context, and the tests then use that pointer,
 * the exported C calls or a receiver to change state and read it back. Device services and user
 * stores are registered statically, outside the context object, so the tests that set them must
 * mind how long their callbacks live.
 */
#include "ContextTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/ModuleMessage.h"
#include "api/PelkClient.h"
#include "base/util/TextUtils.h"

#include <QDir>
#include <QSettings>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

class ClientContextTest : public ContextFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before Login, and the context is taken only once the
        // login has succeeded.
        ContextFixture::SetUp();
        ASSERT_EQ(Login("admin", "tovek"), 1);
        m_context = ClientContext();
    }
    CClientContext* m_context = nullptr;
};

} // namespace

TEST_F(ClientContextTest, ChannelStatesOfOneDeviceOnly)
{
    // Keys read "device:channel". The set is chosen to catch loose matching: "12:0" and "100:3"
    // start with the digit 1, and "21:1" contains "1:1", yet none of them belongs to device 1.
    const char* keys[] = {"1:0", "1:1", "1:15", "12:0", "100:3", "21:1"};
    for (const char* key : keys)
        m_context->SetChannelOpenState(key, 1, 2);
    m_context->SetDeviceChannelsOpenState(1, 0, 0);
    struct Case {
        const char* key;
        int open;
    };
    const Case cases[] = {{"1:0", 0}, {"1:1", 0}, {"1:15", 0}, {"12:0", 1}, {"100:3", 1}, {"21:1", 1}};
    for (const Case& c : cases) {
        // Starting from -1, a value no case expects, shows whether the call really wrote its
        // output.
        int open = -1, stream = -1;
        ASSERT_TRUE(m_context->GetChannelOpenState(c.key, open, stream)) << c.key;
        EXPECT_EQ(open, c.open) << c.key;
    }
}

TEST_F(ClientContextTest, LoginStatesDefaultToZero)
{
    // A device that was never recorded reads as 0, and so does one that was removed, so a caller
    // cannot tell the two apart by this value.
    EXPECT_EQ(m_context->GetDeviceLoginState(5), 0);
    m_context->SetDeviceLoginState(5, 2);
    EXPECT_EQ(m_context->GetDeviceLoginState(5), 2);
    m_context->RemoveDeviceLoginState(5);
    EXPECT_EQ(m_context->GetDeviceLoginState(5), 0);
}

namespace {

Pelk_LanDeviceInfo LanRecord(const char* address, int port = 34567, const char* serial = "SN42")
{
    Pelk_LanDeviceInfo lan;
    CopyTextBounded(address, lan.ipAddress);
    CopyTextBounded(serial, lan.serialNumber);
    CopyTextBounded("001122334455", lan.mac);
    lan.port = port;
    return lan;
}

} // namespace

TEST_F(ClientContextTest, LanResultsFeedAddByIdAndMoveStoredDevices)
{
    Pelk_LanDeviceInfo lan = LanRecord("192.168.7.20", 34600);
    // The search id joins the serial and the MAC with an underscore, and the record is stored
    // under that id.
    m_context->SetLanSearchResult("SN42_001122334455", lan);

    Pelk_LanDeviceInfo found;
    EXPECT_TRUE(m_context->GetLanSearchResult("SN42_001122334455", found));
    EXPECT_STREQ(found.ipAddress, "192.168.7.20");
    EXPECT_TRUE(m_context->GetLanSearchResult("000000000000_001122334455", found)); // any serial, that MAC
    EXPECT_FALSE(m_context->GetLanSearchResult("SN43_001122334455", found));

    // Only the id and the value 3 say anything about the device here. The address and port 34600
    // come from the stored LAN record, the name is the serial part "SN42", and 3 comes back as
    // Vendor. This is why the search result has to be stored first.
    int id = Pelk_Client_AddDeviceByID("SN42_001122334455", nullptr, nullptr, 3, nullptr, 0);
    ASSERT_GT(id, 0);
    Pelk_DeviceInfo device;
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(id, &device), 1);
    EXPECT_STREQ(device.Name, "SN42");
    EXPECT_STREQ(device.Address, "192.168.7.20");
    EXPECT_EQ(device.Port, 34600);
    EXPECT_EQ(device.Vendor, 3);
    EXPECT_STREQ(device.MAC, "001122334455");
    EXPECT_EQ(device.LoginType, -1);

    // A device named after its address follows a new address; one with its own name keeps it.
    Pelk_DeviceInfo named = device;
    CopyTextBounded("192.168.7.20", named.Name);
    ASSERT_EQ(Pelk_Client_EditDevice(id, &named), 1);
    // The same id with a new address replaces the record and also reaches the stored device, whose
    // name equals its old address and therefore changes along with it.
    m_context->SetLanSearchResult("SN42_001122334455", LanRecord("192.168.7.21"));
    Pelk_Client_GetDeviceInfo(id, &device);
    EXPECT_STREQ(device.Name, "192.168.7.21");
    EXPECT_STREQ(device.Address, "192.168.7.21");
}

TEST_F(ClientContextTest, LanReplyNeverMovesADeviceAddedByAddress)
{
    std::vector<int> queued;
    CClientContext::DeviceServices services;
    // The ping answers false and both queue callbacks only note the device id, so a move can be
    // seen as an entry in the list without a real login.
    services.ping = [](const QString&, int) { return false; };
    services.queueLogin = [&queued](int id) { queued.push_back(id); };
    services.queueRelogin = [&queued](int id) { queued.push_back(id); };
    CClientContext::SetDeviceServices(services);

    // Login types 0 and 5 keep the address they were given, while -1 and 2 take the one from the
    // LAN reply.
    const struct {
        int loginType;
        bool follows;
    } cases[] = {{0, false}, {5, false}, {-1, true}, {2, true}};
    int n = 0;
    for (const auto& c : cases) {
        ++n;
        const std::string serial = "SN" + std::to_string(n);
        const std::string address = "10.1.0." + std::to_string(n);
        const std::string seenAt = "10.9.9." + std::to_string(n);
        Pelk_DeviceInfo device;
        CopyTextBounded(address, device.Name);
        CopyTextBounded(address, device.Address);
        CopyTextBounded(serial, device.CloudID);
        CopyTextBounded("001122334455", device.MAC);
        device.LoginType = c.loginType;
        const int id = DeviceRules()->AddDevice(device);
        ASSERT_GT(id, 0) << c.loginType;
        // Drops whatever adding the device may have queued, so that the count below belongs to the
        // LAN reply alone.
        queued.clear();

        m_context->SetLanSearchResult(QString::fromStdString(serial + "_001122334455"),
                                      LanRecord(seenAt.c_str(), 40000, serial.c_str()));
        Pelk_DeviceInfo after;
        ASSERT_TRUE(m_context->GetDeviceInfo(id, after));
        const std::string expected = c.follows ? seenAt : address;
        EXPECT_EQ(FieldString(after.Address), expected) << "login type " << c.loginType;
        EXPECT_EQ(FieldString(after.Name), expected) << "login type " << c.loginType;
        EXPECT_EQ(after.Port, c.follows ? 40000 : 34567) << "login type " << c.loginType;
        EXPECT_EQ(queued.size(), c.follows ? 1u : 0u) << "login type " << c.loginType;
        // The reply is remembered either way.
        Pelk_LanDeviceInfo found;
        ASSERT_TRUE(m_context->GetLanSearchResult(QString::fromStdString(serial + "_001122334455"), found));
        EXPECT_EQ(FieldString(found.ipAddress), seenAt);
    }
    // The callbacks hold a reference to the local list, so they are replaced before it goes out of
    // scope.
    CClientContext::SetDeviceServices({});
}

TEST_F(ClientContextTest, LanResultsCountedByAddressAndSerial)
{
    m_context->SetLanSearchResult("A_01", LanRecord("10.0.0.7", 34567, "A"));
    m_context->SetLanSearchResult("B_02", LanRecord("10.0.0.7", 34567, "B"));
    m_context->SetLanSearchResult("C_03", LanRecord("10.0.0.8", 34567, "A"));
    m_context->SetLanSearchResult("B_02", LanRecord("10.0.0.9", 34567, "B")); // replaces B's record
    EXPECT_EQ(m_context->CountLanResultsByAddress("10.0.0.7"), 1);
    EXPECT_EQ(m_context->CountLanResultsByAddress("10.0.0.9"), 1);
    EXPECT_EQ(m_context->CountLanResultsByAddress("10.0.0.1"), 0);
    EXPECT_EQ(m_context->CountLanResultsByAddress(""), 0);
    // A_01 and C_03 share serial A under different ids, and both count.
    EXPECT_EQ(DeviceRules()->CountLanResultsBySerial("A"), 2);
    m_context->SetLanSearchResult("D_04", LanRecord("10.0.0.8", 34567, "D"));
    EXPECT_EQ(m_context->CountLanResultsByAddress("10.0.0.8"), 2);
}

TEST_F(ClientContextTest, OnePtzStoreReachedThroughTheContext)
{
    PtzPreset preset;
    preset.channel = 1;
    preset.presetNo = 5;
    const QByteArray key = CPtzPresetStore::ChannelKey(3, 1);
    m_context->PtzPresets().SetPtzPreset(key, preset);
    PtzPreset found;
    EXPECT_TRUE(ClientContext()->PtzPresets().FindPtzPreset(key, 5, found));
    // Compares addresses, not contents: two separate stores holding equal presets would fail here.
    EXPECT_EQ(&m_context->PtzPresets(), &ClientContext()->PtzPresets());
}

TEST_F(ClientContextTest, MediaFoldersDefaultIntoTheDataFolder)
{
    const QString data = m_base.Path() + "/data/users/admin";
    EXPECT_EQ(m_context->GetCapturePath(), data + "/pictures");
    EXPECT_EQ(m_context->GetDownloadPath(), data + "/downloads");
    // The default folder is not just a name: it already exists on disk after the login.
    EXPECT_TRUE(QDir(data + "/pictures").exists());

    m_context->SetCapturePath("/srv/snapshots");
    // Saving comes before loading, so the path set above has to survive the round trip through the
    // settings.
    m_context->SavePaths();
    m_context->LoadPaths();
    EXPECT_EQ(m_context->GetCapturePath(), "/srv/snapshots");
    // Reads the key through a separate QSettings object, which ties the stored value to this file
    // and this key name. QSettings objects on the same file within one process see each other's
    // changes at once.
    QSettings settings(data + "/config.ini", QSettings::IniFormat);
    EXPECT_EQ(settings.value("Path/CapturePath").toString(), "/srv/snapshots");
}

TEST_F(ClientContextTest, LaterStoresOpenOnEveryLoginAndLoadInOrder)
{
    // Registrations last for the process, so what they capture must too.
    struct Calls {
        std::mutex mutex;
        std::vector<std::string> list;
        void Note(std::string what)
        {
            // The callbacks may run on a different thread from the test, so each entry is added
            // under the lock.
            std::lock_guard<std::mutex> lock(mutex);
            list.push_back(std::move(what));
        }
    };
    // Each callback holds its own shared pointer, so the list stays valid for callbacks that run
    // after this test has returned.
    auto calls = std::make_shared<Calls>();
    CClientContext::UserStore late;
    late.step = CClientContext::StepRecordPlans;
    late.open = [calls](const QString& dir, int kind) {
        calls->Note("open " + QDir(dir).dirName().toStdString() + " " + std::to_string(kind));
    };
    late.load = [calls] { calls->Note("load plans"); };
    CClientContext::UserStore early;
    // This store has no open callback, so it adds no "open" entry to the expected list.
    early.step = CClientContext::StepProjects;
    early.load = [calls] { calls->Note("load projects"); };
    // Registered in the opposite order to their steps. "load projects" can then come first only if
    // the step decides, not the order of registration. The admin login in SetUp came earlier, so
    // the list holds nothing from it.
    CClientContext::AddUserStore(late);
    CClientContext::AddUserStore(early);

    ASSERT_GT(Pelk_Client_AddUser("erin", "pw", 1), 0);
    ASSERT_EQ(Login("erin", "pw"), 1);
    // Waits for events before looking at the list, since the return of Login is not taken as proof
    // that the loads have finished.
    ASSERT_TRUE(WaitForEvents(3, 21, 2));
    std::lock_guard<std::mutex> lock(calls->mutex);
    EXPECT_EQ(calls->list, (std::vector<std::string>{"open erin 0", "load projects", "load plans"}));
}

TEST_F(ClientContextTest, WhatALoginLearnedIsSavedOnNotification8)
{
    int id = Pelk_Client_AddDeviceByIP("10.0.0.1", 34567, nullptr, nullptr, 0, "cam", 0);
    ASSERT_GT(id, 0);
    // Changes the device held in memory. The notification below is what has to bring these values
    // into storage.
    m_context->ModifyDevice(id, [](Pelk_DeviceInfo& d) {
        d.AnalogChan = 16;
        d.DeviceType = 1;
    });
    // The receiver is called directly and not through the message hub, so the test needs no wait
    // before it reads the devices back.
    IAppReceiver* receiver = CComponentRegistry::GetReceiver(AppReceiverKind::Context);
    ASSERT_NE(receiver, nullptr);
    ModuleMessage msg;
    msg.code = 8;
    msg.direction = 2;
    msg.SetInt(48, id);
    receiver->OnNotify(msg);

    // Reads the devices again from storage, so the values checked below cannot simply be those
    // ModifyDevice left in memory.
    ASSERT_TRUE(CDeviceInfoManager::getInstance()->readAllDevices());
    Pelk_DeviceInfo device;
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(id, &device), 1);
    EXPECT_EQ(device.AnalogChan, 16);
    EXPECT_EQ(device.DeviceType, 1);
}
