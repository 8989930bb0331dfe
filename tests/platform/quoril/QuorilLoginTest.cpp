/*
 * Checks logging in through the Quoril client calls: which accounts get in, what a login tells
 * about the device, and how failures are reported. The QuorilLogin tests talk to the simulator
 * behind Sim() and steer it with Control commands, while the QuorilLoginWithoutDevice tests need
 * only a mute TCP listener or a port without one. A refused login gives handle 0 and puts its code
 * in the error argument. Tests that change the connect time set a longer one again before they
 * end.
 */
#include "QuorilTestSupport.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstring>

using QuorilLogin = QuorilSimulatorSuite;

TEST_F(QuorilLogin, RightWrongAndUnknownAccounts)
{
    struct Case {
        const char* user;
        const char* password;
        int error; // 0: the login succeeds
    };
    const Case cases[] = {
        {"admin", "admin", 0},
        {"admin", "wrong", QUORIL_ERR_WRONG_PASSWORD},
        {"admin", "", QUORIL_ERR_WRONG_PASSWORD},
        {"nobody", "admin", QUORIL_ERR_NO_SUCH_USER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + "/" + c.password);
        CScopedLogin login(Sim().Port(), c.user, c.password);
        if (c.error == 0) {
            EXPECT_GT(login.Handle(), 0);
            EXPECT_EQ(login.Error(), 0);
        } else {
            // The same code must arrive both ways, through the login's error argument and as the
            // last error.
            EXPECT_EQ(login.Handle(), 0);
            EXPECT_EQ(login.Error(), c.error);
            EXPECT_EQ(Quoril_GetLastError(), c.error);
        }
    }
}

TEST_F(QuorilLogin, LockedAndBlackListedAccountsAreRefusedWithTheirCodes)
{
    for (int code : {QUORIL_ERR_USER_LOCKED, QUORIL_ERR_BLACK_LIST}) {
        SCOPED_TRACE(code);
        // Stop if the simulator did not take the command, as the login results would then prove
        // nothing.
        ASSERT_EQ(Sim().Control(QStringLiteral("refuse %1").arg(code)), "ok");
        CScopedLogin login(Sim().Port());
        EXPECT_EQ(login.Handle(), 0);
        EXPECT_EQ(login.Error(), code);
    }
    // Code 0 lifts the refusal. The login after it shows that the earlier refusals left nothing
    // behind.
    ASSERT_EQ(Sim().Control(QStringLiteral("refuse 0")), "ok");
    CScopedLogin login(Sim().Port());
    EXPECT_GT(login.Handle(), 0);
}

TEST_F(QuorilLogin, DeviceInformationTellsChannelsAndSerial)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    EXPECT_EQ(login.Info().analogChannels, Sim().Settings().channels);
    EXPECT_EQ(login.Info().alarmInputs, Sim().Settings().alarmInputs);
    EXPECT_GT(std::strlen(login.Info().serialNumber), 0u);
    // A length equal to the array size would mean that no terminator fits inside the field.
    EXPECT_LT(std::strlen(login.Info().serialNumber), sizeof login.Info().serialNumber);
}

TEST_F(QuorilLogin, TwoLoginsToOneDeviceAreIndependent)
{
    CScopedLogin first(Sim().Port());
    CScopedLogin second(Sim().Port());
    ASSERT_GT(first.Handle(), 0);
    ASSERT_GT(second.Handle(), 0);
    EXPECT_NE(first.Handle(), second.Handle());
    EXPECT_EQ(Quoril_Logout(first.Handle()), 1);
    // Only the first handle dies with its logout; the second still reaches the device.
    EXPECT_EQ(Quoril_MakeKeyFrame(first.Handle(), 0, 0), QUORIL_ERR_NOT_CONNECTED);
    EXPECT_EQ(Quoril_MakeKeyFrame(second.Handle(), 0, 0), 1);
    EXPECT_EQ(Quoril_Logout(first.Handle()), QUORIL_ERR_NOT_CONNECTED);
}

// A dotted address is connected to without the resolver; a host name still goes through it.
TEST_F(QuorilLogin, DottedAddressesAndHostNamesReachTheDevice)
{
    for (const char* address : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(address);
        QuorilDeviceInfo info{};
        int error = 0;
        const int handle =
            Quoril_Login(address, static_cast<uint16_t>(Sim().Port()), "admin", "admin", &info, &error, 0);
        EXPECT_GT(handle, 0);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(info.analogChannels, Sim().Settings().channels);
        EXPECT_EQ(Quoril_Logout(handle), 1);
    }
}

TEST(QuorilLoginWithoutDevice, SilentPeerTimesOutAndClosedPortFails)
{
    EnsureQuorilInitialised();
    // Accepts connections (the kernel does) but never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    // One short try, so the login gives up soon on a peer that never answers.
    Quoril_SetConnectTime(500, 1);
    QuorilDeviceInfo info{};
    int error = 0;
    EXPECT_EQ(Quoril_Login("127.0.0.1", silent.serverPort(), "admin", "admin", &info, &error, 0), 0);
    EXPECT_EQ(error, QUORIL_ERR_TIMEOUT);

    const int closedPort = CDeviceSimulator::FreePort();
    // Nothing should be listening here, so the connection itself fails and the code differs from
    // the silent peer's timeout.
    EXPECT_EQ(Quoril_Login("127.0.0.1", static_cast<uint16_t>(closedPort), "admin", "admin", &info, &error, 0), 0);
    EXPECT_EQ(error, QUORIL_ERR_CONNECT_FAILED);
    Quoril_SetConnectTime(10000, 1);
}

// Logins of several devices run on several threads: the connect time one thread sets must not
// change how often a login on another thread tries.
TEST(QuorilLoginWithoutDevice, ConnectTimeSetOnAnotherThreadLeavesThisThreadsLogins)
{
    EnsureQuorilInitialised();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const quint16 port = silent.serverPort();

    std::mutex mutex;
    std::condition_variable changed;
    bool ownSet = false;
    bool otherSet = false;
    int error = 0;
    // The flags force the order: this thread sets one try, the main thread then sets three, and
    // only after that does the login start. A shared setting would therefore make it try three
    // times.
    std::thread login([&] {
        Quoril_SetConnectTime(500, 1);
        std::unique_lock<std::mutex> lock(mutex);
        ownSet = true;
        changed.notify_all();
        changed.wait(lock, [&] { return otherSet; });
        lock.unlock();
        QuorilDeviceInfo info{};
        Quoril_Login("127.0.0.1", port, "admin", "admin", &info, &error, 0);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return ownSet; });
        Quoril_SetConnectTime(2000, 3);
        otherSet = true;
        changed.notify_all();
    }
    // The join comes before error is read and the connections are counted, so the login is over by
    // then.
    login.join();
    EXPECT_EQ(error, QUORIL_ERR_TIMEOUT);

    int connections = 0;
    // The kernel has queued one connection for each try, so a wait of 0 is enough to collect them.
    // Three tries would count 3 here.
    while (silent.waitForNewConnection(0) && silent.hasPendingConnections()) {
        while (QTcpSocket* socket = silent.nextPendingConnection()) {
            ++connections;
            delete socket;
        }
    }
    EXPECT_EQ(connections, 1);
    Quoril_SetConnectTime(10000, 1);
}

TEST(QuorilLoginWithoutDevice, CloudLoginsAndMissingArgumentsAreRefused)
{
    EnsureQuorilInitialised();
    int error = 0;
    // The missing device information is not what is refused here: the cloud flag gives its own
    // code, not the one for an invalid argument.
    EXPECT_EQ(Quoril_Login("SN123", 0, "admin", "admin", nullptr, &error, QUORIL_LOGIN_CLOUD), 0);
    EXPECT_EQ(error, QUORIL_ERR_NOT_SUPPORTED);
    EXPECT_EQ(Quoril_Login(nullptr, 1, "admin", "admin", nullptr, &error, 0), 0);
    EXPECT_EQ(error, QUORIL_ERR_INVALID_ARGUMENT);
    // Failures never leave a zero last error behind.
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_INVALID_ARGUMENT);
}
