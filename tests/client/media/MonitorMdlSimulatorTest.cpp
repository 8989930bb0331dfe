// The live-view module on the real road (exports, live-view handle, router, login module, the
// maker's connection) against the device simulator, with decode channels that take the stream
// without a player: windows open, and a device that drops its connections closes them.
#include "LiveTestSupport.h"

#include "handles/CMonitorHandle.h"
#include "devices/CLoginDeviceMdl.h"
#include "media/CMonitorMdl.h"

#include "CFakeDecodeChannel.h"

#include <atomic>

using namespace live_test;

namespace {

// Opens, plays and takes every block; the first block gives it a picture.
class CPlayingChannel : public CFakeDecodeChannel {
public:
    using CFakeDecodeChannel::CFakeDecodeChannel;
    bool open(int, int, int) override { return true; }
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

class MonitorMdlSimulator : public LiveSimulatorTest {
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        CDecodeManager::SetChannelFactory([](int port) { return std::make_unique<CPlayingChannel>(port); });
        StartLibrary([] {
            CLoginDeviceMdl::Register();
            CMonitorHandle::Register();
            CMonitorMdl::Register();
        });
    }
    void TearDown() override
    {
        LiveSimulatorTest::TearDown();
        CDecodeManager::GetInstance()->ReleaseChannels();
        CDecodeManager::SetChannelFactory({});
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
        ASSERT_TRUE(m_log.WaitFor([=](const Event& e) { return e.type == 2 && e.kind == 0 && e.a == device && e.b == wnd && e.d == 0; }));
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
