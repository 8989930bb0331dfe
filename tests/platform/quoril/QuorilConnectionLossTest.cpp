/*
 * Checks how a login ends when the device dies, drops its connections or reboots, and that an
 * ordinary logout is not taken for a loss. The fixture starts a simulator for each test, so
 * killing it harms no other test. Tests break the connection from the device's side, then wait in
 * the shared disconnect log under the login's handle.
 */
#include "QuorilTestSupport.h"

#include <atomic>
#include <thread>

namespace {

struct CountingStream {
    std::atomic<int> frames{0};
    static void OnData(int, int, const unsigned char*, int, void* user)
    {
        ++static_cast<CountingStream*>(user)->frames;
    }
};

class QuorilConnectionLoss : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        EnsureQuorilInitialised();
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
    }
    CDeviceSimulator m_sim;
};

} // namespace

TEST_F(QuorilConnectionLoss, KilledDeviceIsReportedOnceWhileAStreamRuns)
{
    CScopedLogin login(m_sim.Port());
    ASSERT_GT(login.Handle(), 0);
    CountingStream stream;
    const int play = Quoril_RealPlay(login.Handle(), 0, 0);
    ASSERT_GT(play, 0);
    Quoril_SetRealDataCallback(play, &CountingStream::OnData, &stream);
    // The kill does not wait for a first frame, so the loss may come at any point of the stream's
    // start.
    m_sim.Kill();
    ASSERT_TRUE(DisconnectLog::Instance().WaitFor(login.Handle()));
    EXPECT_EQ(DisconnectLog::Instance().Count(login.Handle()), 1u);
    // The lost login refuses work; its stream still stops cleanly.
    EXPECT_EQ(Quoril_MakeKeyFrame(login.Handle(), 0, 0), QUORIL_ERR_NOT_CONNECTED);
    EXPECT_EQ(Quoril_StopRealPlay(play), 1);

    // The device comes back on its port: a new login works.
    ASSERT_TRUE(m_sim.Restart()) << m_sim.Output().toStdString();
    CScopedLogin again(m_sim.Port());
    EXPECT_GT(again.Handle(), 0);
}

TEST_F(QuorilConnectionLoss, DroppedConnectionsAreReportedAndANewLoginWorks)
{
    CScopedLogin first(m_sim.Port());
    CScopedLogin second(m_sim.Port());
    ASSERT_GT(first.Handle(), 0);
    ASSERT_GT(second.Handle(), 0);
    ASSERT_EQ(m_sim.Control("drop"), "ok");
    ASSERT_TRUE(DisconnectLog::Instance().WaitFor(first.Handle()));
    ASSERT_TRUE(DisconnectLog::Instance().WaitFor(second.Handle()));
    CScopedLogin again(m_sim.Port());
    EXPECT_GT(again.Handle(), 0);
}

TEST_F(QuorilConnectionLoss, RebootEndsTheLogin)
{
    CScopedLogin login(m_sim.Port());
    ASSERT_GT(login.Handle(), 0);
    EXPECT_EQ(Quoril_Reboot(login.Handle(), 0, 4000), 1);
    ASSERT_TRUE(DisconnectLog::Instance().WaitFor(login.Handle()));
}

TEST_F(QuorilConnectionLoss, LogoutReportsNoDisconnect)
{
    int handle;
    {
        CScopedLogin login(m_sim.Port());
        ASSERT_GT(login.Handle(), 0);
        // The handle is copied out because the log is asked about it after the login object is
        // gone.
        handle = login.Handle();
    }
    m_sim.Kill();
    // A report that must not come cannot be waited for, so a wrong one gets 300 ms to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(DisconnectLog::Instance().Count(handle), 0u);
}
