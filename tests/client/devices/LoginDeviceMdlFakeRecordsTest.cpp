// The login module driven with a fake of the device records it is handed instead of the
// library's context: no user login, no store, no library start. What it does to the records
// is what it does to the context's (LoginDeviceMdlTest shows the same roads there).
#include "devices/CLoginDeviceMdl.h"
#include "exports/ClientLifecycle.h"
#include "devices/ISocketInterFace.h"

#include "base/core/MessageCodes.h"

#include "CRecordingOwner.h"
#include "FakeDeviceRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Logs every device in with handle 77 and four channels; disconnects are counted.
class CFixedConnection : public ISocketInterFace
{
public:
    std::function<void()> duringConnect; // runs inside the login, as another thread might
    std::vector<int> disconnected;

    int ConnectDevice(Pelk_DeviceInfo&, Pelk_DeviceInfo& out) override
    {
        if (duringConnect)
            duringConnect();
        out.loginResult = 1;
        out.AnalogChan = 4;
        return 77;
    }
    bool DisconnectDevice(int loginHandle) override
    {
        disconnected.push_back(loginHandle);
        return true;
    }
    int ConnectChanel(int, int, int, void*, StreamDataCallback, void*) override { return 0; }
    bool DisconnectChanel(int, int, int) override { return true; }
    bool MakeKeyFrame(int, int, int) override { return true; }
    int RebootDevice(int) override { return 0; }
    void SetMessageCallback(int, DeviceMessageCallback, ConnectionEventCallback, void*) override {}
};

Pelk_DeviceInfo Camera(int id, int vendor, int loginHandle)
{
    Pelk_DeviceInfo device{};
    device.ID = id;
    device.Vendor = vendor;
    device.loginHandle = loginHandle;
    std::strcpy(device.Name, "Gate");
    std::strcpy(device.Address, "127.0.0.1");
    device.Port = 34567;
    return device;
}

class LoginModuleWithFakeRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto connection = std::make_unique<CFixedConnection>();
        m_connection = connection.get();
        ISocketInterFace::InstallSocketInterFace(0, std::move(connection));
        // Asked on every use, as the library's source is: a test takes the records away.
        m_module = std::make_unique<CLoginDeviceMdl>(
            &m_owner, CLoginDeviceMdl::Parts{CPartSource<IDeviceRecords>([this] { return m_handed; }), HubEvents()},
            false);
    }
    void TearDown() override
    {
        m_module.reset();
        ISocketInterFace::InstallSocketInterFace(0, nullptr);
    }

    FakeDeviceRecords m_records;
    IDeviceRecords* m_handed = &m_records;
    CRecordingOwner m_owner;
    CFixedConnection* m_connection = nullptr;
    std::unique_ptr<CLoginDeviceMdl> m_module;
};

} // namespace

TEST_F(LoginModuleWithFakeRecords, ALoginWritesItsHandleChannelsAndStateIntoTheRecords)
{
    m_records.Add(Camera(5, 0, 0));
    bool changed = false;
    EXPECT_EQ(m_module->LoginDevice(5, changed), 100);
    EXPECT_TRUE(changed);
    const Pelk_DeviceInfo device = m_records.Device(5);
    EXPECT_EQ(device.loginHandle, 77);
    EXPECT_EQ(device.AnalogChan, 4);
    EXPECT_EQ(device.loginResult, 1);
    EXPECT_EQ(m_records.State(5), 2);
    EXPECT_EQ(m_records.saved, (std::vector<int>{5})) << "the learned channel count is written back";
    // A second login of a logged-in device finds it so and asks the device nothing.
    EXPECT_EQ(m_module->LoginDevice(5, changed), 1);
    EXPECT_TRUE(m_connection->disconnected.empty());
}

TEST_F(LoginModuleWithFakeRecords, ADeviceRemovedWhileItLogsInIsLoggedOutAgainAndForgotten)
{
    m_records.Add(Camera(5, 0, 0));
    m_connection->duringConnect = [this] { m_records.Remove(5); };
    bool changed = false;
    EXPECT_EQ(m_module->LoginDevice(5, changed), PELK_ERR_NO_SUCH_ENTRY);
    EXPECT_FALSE(changed);
    EXPECT_EQ(m_connection->disconnected, (std::vector<int>{77})) << "nobody else would log this handle out";
    EXPECT_EQ(m_records.State(5), -1) << "no login state is left behind";
    EXPECT_TRUE(m_records.saved.empty());
}

TEST_F(LoginModuleWithFakeRecords, ADisconnectMarksLostOnlyTheDeviceOfThatVendorsHandle)
{
    // Two vendors' SDKs may give out the same handle number.
    m_records.Add(Camera(5, 0, 77));
    m_records.Add(Camera(6, 2, 77));
    m_records.SetDeviceLoginState(5, 2);
    m_records.SetDeviceLoginState(6, 2);
    m_module->HandleDisconnect(2, 77);
    EXPECT_EQ(m_records.State(6), 3);
    EXPECT_EQ(m_records.State(5), 2);
    const auto posted = m_owner.Drain();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].code, NOTE_DEVICE_STATE);
    EXPECT_EQ(posted[0].GetInt(Slot::Device), 6);

    m_module->HandleDisconnect(0, 12345); // a handle no device holds: nothing changes
    EXPECT_EQ(m_records.State(5), 2);
    EXPECT_TRUE(m_owner.Drain().empty());
}

// What a loss lost is kept with the device, for the recordings it stops to say: only the
// stream while the device still answered, or the device; each loss says it anew.
TEST_F(LoginModuleWithFakeRecords, ALossKeepsWhetherOnlyTheStreamOrTheDeviceWasLost)
{
    m_records.Add(Camera(6, 2, 77));
    const struct {
        bool streamOnly;
        int cause;
    } losses[] = {{true, PELK_RECORD_STOP_STREAM_LOST},
                  {false, PELK_RECORD_STOP_DEVICE_OFFLINE},
                  {true, PELK_RECORD_STOP_STREAM_LOST}};
    for (const auto& loss : losses) {
        m_records.SetDeviceLoginState(6, 2);
        m_module->HandleDisconnect(2, 77, loss.streamOnly);
        EXPECT_EQ(m_records.State(6), 3);
        EXPECT_EQ(m_records.GetDeviceLossCause(6), loss.cause);
        m_owner.Drain();
    }
}

TEST_F(LoginModuleWithFakeRecords, WithoutRecordsHandedALoginIsRefusedAndADisconnectIgnored)
{
    m_handed = nullptr;
    bool changed = false;
    EXPECT_EQ(m_module->LoginDevice(5, changed), -1);
    m_module->HandleDisconnect(0, 77);
    EXPECT_TRUE(m_owner.Drain().empty());
}
