// Vendor 2's connection against the simulator's vendor-2 personality: ids and stream handles
// shifted by one, channels counted from 1 in the SDK, key frames of the stream asked for,
// login refusals told apart, streams that stop for good, and a lost device reported.
#include "devices/CHKConnect.h"

#include "CCallbackRecorder.h"
#include "CDeviceSimulator.h"
#include "HCNetSDK.h"

#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace {

// Runs the vendor-2 connection against a simulator process that each test starts afresh. SetUp
// starts the simulator, reads the port it serves this vendor on and builds one connection; tests
// log in through Login() or build a record with Device() to vary password and port. What the
// connection sent is read back from the simulator's history, and simulator control lines provoke
// refusals and losses. SDK callbacks may come on other threads, so tests note what arrives in a
// recorder and wait on it.
class HKConnect : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        CDeviceSimulator::Options options;
        options.portOptions << QStringLiteral("--hcnet-port");
        ASSERT_TRUE(m_sim.Start(options)) << m_sim.Output().toStdString();
        m_port = m_sim.OptionPort(QStringLiteral("--hcnet-port"));
        m_connection = std::make_unique<CHKConnect>();
    }
    void TearDown() override
    {
        // The connection goes first, while the device it talks to still exists; the other way
        // round, stopping the simulator would look like a lost device. If SetUp ended early the
        // pointer is empty and reset does nothing.
        m_connection.reset();
        m_sim.Stop();
    }
    // Port 0 stands for the simulator's own port, so a test names a port only when it wants to
    // reach something else.
    Pelk_DeviceInfo Device(const char* password = "admin", int port = 0) const
    {
        Pelk_DeviceInfo device;
        std::strcpy(device.Address, "127.0.0.1");
        std::strcpy(device.Password, password);
        device.Port = port ? port : m_port;
        device.Vendor = 2;
        return device;
    }
    // Returns the connection's login handle: 1 for the first login on a fresh connection, 2 for
    // the next while the first is open.
    int Login()
    {
        Pelk_DeviceInfo in = Device();
        Pelk_DeviceInfo out = in;
        return m_connection->ConnectDevice(in, out);
    }

    CDeviceSimulator m_sim;
    int m_port = 0;
    std::unique_ptr<CHKConnect> m_connection;
};

// Passed as the user pointer of a stream. count and handle are written inside the recorder's Note
// and waited for with WaitFor; stopped and afterStop are atomic because they are used outside it.
struct HkFrames {
    CCallbackRecorder recorder;
    int count = 0;
    int handle = 0;
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};

    static void OnData(int handle, int, const unsigned char*, int, void* user)
    {
        auto* frames = static_cast<HkFrames*>(user);
        if (frames->stopped)
            ++frames->afterStop;
        frames->recorder.Note([&] {
            ++frames->count;
            frames->handle = handle;
        });
    }
};

} // namespace

TEST_F(HKConnect, FirstLoginIsHandleOneWithTheDevicesChannels)
{
    Pelk_DeviceInfo in = Device();
    Pelk_DeviceInfo out = in;
    EXPECT_EQ(m_connection->ConnectDevice(in, out), 1);
    EXPECT_EQ(out.loginResult, 1);
    EXPECT_EQ(out.AnalogChan, 4);
    EXPECT_EQ(out.DigitalChan, 0);
    EXPECT_EQ(out.AlarmChan, 1);
    EXPECT_EQ(out.DeviceType, 0);
    // The first login is still open, so the second gets a number of its own. The SDK counts from 0
    // and the connection adds one, which leaves 0 free to mean that there is no login.
    EXPECT_EQ(Login(), 2);
    EXPECT_TRUE(m_connection->DisconnectDevice(1));
    EXPECT_FALSE(m_connection->DisconnectDevice(1));
}

TEST_F(HKConnect, RefusedLoginsKeepTheirReason)
{
    // Listens but never answers: the system completes the TCP connection, so the login fails by
    // running out of time (-4) and not by being turned away (-3).
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // A shorter wait keeps the silent case brief. The setting names no login and so holds for the
    // whole SDK, which is why 5000 is set again after the loop.
    NET_DVR_SetConnectTime(1500, 1);
    const struct Case {
        const char* what;
        const char* password;
        const char* refuse; // simulator control line, or null
        int port;           // 0: the simulator
        // Expected both as the return value and in the output record's loginResult.
        int result;
    } cases[] = {
        {"wrong password", "wrong", nullptr, 0, -7},
        {"account locked", "admin", "refuse -11303", 0, -27},
        {"no right", "admin", "refuse -11300", 0, -15},
        {"nobody listens", "admin", nullptr, CDeviceSimulator::FreePort(), -3},
        {"device silent", "admin", nullptr, silent.serverPort(), -4},
        // The maker's protocol under its own magic: no login, no status, no hang.
        {"another vendor's device", "admin", nullptr, m_sim.Port(), 0},
    };
    for (const Case& c : cases) {
        // Clears what the case before may have set; otherwise the -11300 of "no right" could still
        // be in force for the cases after it.
        ASSERT_EQ(m_sim.Control(QStringLiteral("refuse 0")), QStringLiteral("ok"));
        if (c.refuse) {
            ASSERT_EQ(m_sim.Control(QString::fromLatin1(c.refuse)), QStringLiteral("ok"));
        }
        Pelk_DeviceInfo in = Device(c.password, c.port);
        Pelk_DeviceInfo out = in;
        EXPECT_EQ(m_connection->ConnectDevice(in, out), c.result) << c.what;
        EXPECT_EQ(out.loginResult, c.result) << c.what;
    }
    NET_DVR_SetConnectTime(5000, 1);
}

TEST_F(HKConnect, LiveChannelsAreCountedFromOneInTheSdk)
{
    const int login = Login();
    ASSERT_EQ(login, 1);
    // The SDK knows no channel 0: the connection's channel 0 is its channel 1.
    HcNetClientInfo client{};
    client.channel = 0;
    // Calls the SDK directly, so the handle is shifted back: the connection's login 1 is the SDK's
    // 0.
    EXPECT_EQ(NET_DVR_RealPlay_V30(login - 1, &client, nullptr, nullptr, 0), -1);
    EXPECT_EQ(NET_DVR_GetLastError(), uint32_t(HCNET_ERR_CHANNEL));

    HkFrames frames;
    const int stream = m_connection->ConnectChanel(login, 0, 0, nullptr, &HkFrames::OnData, &frames);
    ASSERT_EQ(stream, 1);
    ASSERT_TRUE(frames.recorder.WaitFor([&] { return frames.count > 0; }));
    // Checked before the second stream opens, because that stream writes its own handle into the
    // same field.
    EXPECT_EQ(frames.handle, stream);
    EXPECT_EQ(m_connection->ConnectChanel(login, 3, 1, nullptr, &HkFrames::OnData, &frames), 2);
    // The device has four channels, 0 to 3 here, so channel 4 is refused with 0, which is never a
    // stream handle.
    EXPECT_EQ(m_connection->ConnectChanel(login, 4, 0, nullptr, &HkFrames::OnData, &frames), 0);
}

TEST_F(HKConnect, NothingArrivesAfterAStreamStopped)
{
    const int login = Login();
    HkFrames frames;
    const int stream = m_connection->ConnectChanel(login, 1, 0, nullptr, &HkFrames::OnData, &frames);
    ASSERT_GT(stream, 0);
    // Waits for several frames so that the stop hits a stream that is really running.
    ASSERT_TRUE(frames.recorder.WaitFor([&] { return frames.count > 2; }));
    EXPECT_TRUE(m_connection->DisconnectChanel(stream, login, 1));
    // Set only once the stop has returned: frames that come while it is still in progress are
    // allowed.
    frames.stopped = true;
    // A request answered after the stop: whatever the device sent before it has been read.
    EXPECT_TRUE(m_connection->MakeKeyFrame(login, 1, 0));
    EXPECT_EQ(frames.afterStop.load(), 0);
    EXPECT_FALSE(m_connection->DisconnectChanel(stream, login, 1));
}

TEST_F(HKConnect, KeyFrameAsksForTheStreamOfTheChannel)
{
    const int login = Login();
    // The simulator notes channels from 0, as the connection counts them. Channel 3 is 4 in the
    // SDK and must come out as "keyframe 3 0"; a shift left out or made twice would show here.
    const struct Case {
        int channel, stream;
        const char* history;
    } cases[] = {{0, 0, "keyframe 0 0"}, {0, 1, "keyframe 0 1"}, {3, 0, "keyframe 3 0"}, {2, 1, "keyframe 2 1"}};
    for (const Case& c : cases) {
        // Emptied for each case, since the comparison below is with the whole history and so also
        // proves that just one request was sent.
        ASSERT_EQ(m_sim.Control(QStringLiteral("history clear")), QStringLiteral("ok"));
        EXPECT_TRUE(m_connection->MakeKeyFrame(login, c.channel, c.stream));
        EXPECT_EQ(m_sim.Control(QStringLiteral("history")), QStringLiteral("ok ") + QLatin1String(c.history));
    }
}

TEST_F(HKConnect, RebootReachesTheDevice)
{
    const int login = Login();
    EXPECT_EQ(m_connection->RebootDevice(login), 1);
    EXPECT_EQ(m_sim.Control(QStringLiteral("history")), QStringLiteral("ok reboot"));
    // No login has this handle, so the answer is 0.
    EXPECT_EQ(m_connection->RebootDevice(login + 5), 0);
}

TEST_F(HKConnect, ALostDeviceIsReportedThroughTheConnectionEvent)
{
    struct Lost {
        CCallbackRecorder recorder;
        int login = 0;
        static void OnEvent(int kind, int loginHandle, void* user)
        {
            auto* lost = static_cast<Lost*>(user);
            // 0 means no event yet. An event of another kind stores -1, which ends the wait and
            // then fails the comparison with the login handle.
            lost->recorder.Note([&] { lost->login = kind == 0 ? loginHandle : -1; });
        }
    } lost;
    // Set before the login, so that no loss can come before somebody listens.
    m_connection->SetMessageCallback(1, nullptr, &Lost::OnEvent, &lost);
    const int login = Login();
    ASSERT_EQ(login, 1);
    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    ASSERT_TRUE(lost.recorder.WaitFor([&] { return lost.login != 0; }));
    EXPECT_EQ(lost.login, login);
    // Takes the callback away while lost still exists, because the connection outlives this test
    // body and holds a pointer to it.
    m_connection->SetMessageCallback(1, nullptr, nullptr, nullptr);
}

TEST_F(HKConnect, RecordSearchAnswersAtOnceThatItIsNotSupported)
{
    // Plain fields without a recorder: the callback must have run by the time FindRecordFile
    // returns, so there is nothing to wait for.
    struct Answers {
        int calls = 0, login = 0, count = 0;
        bool entries = false;
        static void OnFound(int login, const RecordFileEntry* entries, int count, void* user)
        {
            auto* self = static_cast<Answers*>(user);
            ++self->calls;
            self->login = login;
            self->entries = entries != nullptr;
            self->count = count;
        }
    } answers;
    RecordSearchRequest request;
    request.loginHandle = Login();
    EXPECT_EQ(m_connection->FindRecordFile(request, &Answers::OnFound, &answers), PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(answers.calls, 1);
    EXPECT_EQ(answers.login, request.loginHandle);
    EXPECT_FALSE(answers.entries);
    // The error code travels in the count, with null entries, so a caller that looks only at the
    // callback learns of the refusal too.
    EXPECT_EQ(answers.count, PELK_ERR_NOT_SUPPORTED);
}
