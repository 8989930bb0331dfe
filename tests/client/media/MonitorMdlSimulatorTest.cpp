// The live-view module on the real road (exports, live-view handle, router, login module, the
// maker's connection) against the device simulator, with decode channels that take the stream
// without a player: windows open, and a device that drops its connections closes them.
#include "LiveTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "base/core/CLogicMdl.h"
#include "handles/CMonitorHandle.h"
#include "devices/CLoginDeviceMdl.h"
#include "media/CMonitorMdl.h"

#include "CFakeDecodeChannel.h"
#include "WaitUntil.h"

#include <atomic>

using namespace live_test;

namespace {

// Opens, plays and takes every block; the first block gives it a picture.
class CPlayingChannel : public CFakeDecodeChannel
{
public:
    using CFakeDecodeChannel::CFakeDecodeChannel;
    bool open(int, DecodeSource, int) override { return true; }
    bool StartPreview(int) override { return true; }
    bool StopPreview(int) override { return true; }
    bool InputData(int32_t, const uint8_t*, int, int, int, int, bool) override
    {
        ++blocks;
        width = 352;
        height = 288;
        return true;
    }
    std::atomic<int> blocks{0};
};

class MonitorMdlSimulator : public LiveSimulatorTest
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        CDecodeManager::SetChannelFactory([](int port) { return std::make_unique<CPlayingChannel>(port); });
        StartLibrary([] {
            CLoginDeviceMdl::Register(LoginParts());
            RegisterMonitorHandle();
            CMonitorMdl::Register(MonitorParts());
        });
    }
    void TearDown() override
    {
        LiveSimulatorTest::TearDown();
        ProcessDecodePool()->ReleaseChannels();
        CDecodeManager::SetChannelFactory({});
    }
    static CMonitorMdl* Module()
    {
        CMessageHub* hub = CMessageHub::Existing();
        CLogicMdl* router = hub ? hub->ExistingLogicMdl() : nullptr;
        return router ? dynamic_cast<CMonitorMdl*>(router->GetModule(MODULE_MONITOR)) : nullptr;
    }
};

} // namespace

TEST_F(MonitorMdlSimulator, ADroppedDeviceClosesItsWindowsAndIsReportedLost)
{
    const int device = m_device;
    for (int wnd : {0, 1}) {
        Pelk_Client_CreatePlayWindow(wnd, static_cast<uintptr_t>(0x1000 + wnd), 0);
        Pelk_Client_StartPreview(device, wnd, wnd, 0, 0);
    }
    for (int wnd : {0, 1}) {
        ASSERT_TRUE(m_log.WaitFor(
            [=](const Event& e) { return e.type == 2 && e.kind == 0 && e.a == device && e.b == wnd && e.d == 0; }));
        ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, wnd, wnd)));
        // The simulator's stream reaches the window's channel.
        ASSERT_TRUE(m_log.WaitFor(Is(3, 7, wnd, 352, 288)));
    }
    EXPECT_EQ(Pelk_Client_IsWindowPlaying(0), 1);

    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    for (int wnd : {0, 1}) {
        EXPECT_TRUE(m_log.WaitFor(Is(2, 3, device, wnd, wnd))) << "window " << wnd;
        EXPECT_TRUE(m_log.WaitFor(Is(3, 1, device, wnd, wnd))) << "window " << wnd;
    }
    EXPECT_TRUE(m_log.WaitFor([device](const Event& e) { return e.type == 1 && e.kind == 4 && e.a == device; }));
}

// A device that goes offline again while its next login ends (its connection closes as the
// login sets its clock) is not left logged in on the dead login, where its window would wait
// for a stream for good: that login fails, or is lost, and a later one holds.
TEST_F(MonitorMdlSimulator, ADeviceDroppingAsItsLoginEndsIsNotLeftOnADeadLogin)
{
    const int device = m_device;
    Pelk_Client_CreatePlayWindow(0, static_cast<uintptr_t>(0x1000), 0);
    Pelk_Client_StartPreview(device, 0, 0, 0, 0);
    ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, 0, 0)));

    ASSERT_EQ(m_sim.Control(QStringLiteral("drop-next-login")), QStringLiteral("ok"));
    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    const auto lost = [device](const Event& e) { return e.type == 1 && e.kind == 4 && e.a == device; };
    const auto failedLogin = [device](const Event& e) {
        return e.type == 1 && e.kind == 3 && e.a == device && e.c <= 0;
    };
    ASSERT_TRUE(m_log.WaitFor(lost));
    EXPECT_TRUE(m_log.WaitFor(Is(2, 3, device, 0, 0))) << "the window is told its device is lost";
    // Whether the SDK tells the close before or after the login has ended.
    ASSERT_TRUE(waitUntil([&] { return m_log.Count(failedLogin) > 0 || m_log.Count(lost) > 1; }, 60000))
        << "the login whose connection closed neither failed nor was lost";
    ASSERT_TRUE(waitUntil([&] { return CClientContext::Existing()->GetDeviceLoginState(device) == 2; }, 60000));
    Pelk_Client_StartPreview(device, 0, 0, 0, 0);
    EXPECT_TRUE(m_log.WaitFor(Is(3, 0, device, 0, 0), 2)) << "the window plays on the login that holds";
}

// An operator who opens cameras right after the start asks for windows while their device is
// still logging in: each opens once the login ends, with the channel it was last asked for; a
// window stopped meanwhile stays closed.
TEST_F(MonitorMdlSimulator, WindowsAskedForWhileTheirDeviceLogsInOpenWhenTheLoginEnds)
{
    // The simulator answers slowly, so that the login of the device added now is still under
    // way when the windows ask for it.
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 3000")), QStringLiteral("ok"));
    const int device = Pelk_Client_AddDeviceByIP("127.1", m_sim.Port(), "admin", "admin", 0, "Slow", 0);
    ASSERT_GT(device, 0);
    CClientContext* context = CClientContext::Existing();
    ASSERT_TRUE(waitUntil([&] { return context->GetDeviceLoginState(device) == 1; }, 30000));
    for (int wnd : {0, 1, 2})
        Pelk_Client_CreatePlayWindow(wnd, static_cast<uintptr_t>(0x2000 + wnd), 0);
    // Window 0 asks for channel 0 and is stopped; window 1 asks for channel 1, then for
    // channel 2; window 2 asks for channel 3.
    Pelk_Client_StartPreview(device, 0, 0, 0, 0);
    Pelk_Client_StopPreviewByWnd(0);
    Pelk_Client_StartPreview(device, 1, 1, 0, 0);
    Pelk_Client_StartPreview(device, 1, 2, 0, 0);
    Pelk_Client_StartPreview(device, 2, 3, 0, 0);

    // Each waiting open comes back with the answer to its own login request, in the order
    // they were asked: once the last one plays, every earlier one has been dealt with.
    ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, 3, 2)));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, 2, 1)));
    EXPECT_EQ(Pelk_Client_IsWindowPlaying(1), 1);
    EXPECT_EQ(Pelk_Client_IsWindowPlaying(2), 1);
    EXPECT_EQ(Pelk_Client_IsWindowPlaying(0), 0);
    EXPECT_EQ(m_log.Count([device](const Event& e) { return e.type == 3 && e.kind == 0 && e.a == device && e.b < 2; }),
              0)
        << "the stopped window and the channel window 1 left opened nothing";
    CMonitorMdl* module = Module();
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(module->HasSession(device, 0));
    EXPECT_FALSE(module->HasSession(device, 1));
    EXPECT_TRUE(module->HasSession(device, 2));
    EXPECT_TRUE(module->HasSession(device, 3));
}
