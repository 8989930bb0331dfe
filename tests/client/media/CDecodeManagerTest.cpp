// The decode-channel pool: which window numbers have a channel, that a channel stays the same
// object, and that a build without a player makes no channel at all; window status, swapping
// and the talk ports.
#include "media/CDecodeManager.h"

#include "exports/ClientLifecycle.h"
#include "base/core/MessageCodes.h"

#include "CFakeDecodeChannel.h"
#include "CFakeEventSink.h"
#include "CRendaxTestStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// These tests share the process-wide pool, which outlives each of them, so whatever a test sets up
// has to be undone in TearDown.
class DecodeManager : public ::testing::Test
{
protected:
    void TearDown() override
    {
        ProcessDecodePool()->ReleaseChannels();
        // The factory is static and would carry over into the next test; an empty one is the state
        // in which no channel can be made.
        CDecodeManager::SetChannelFactory({});
    }
    static void UseFakeChannels()
    {
        CDecodeManager::SetChannelFactory([](int port) { return std::make_unique<CFakeDecodeChannel>(port); });
    }
    CDecodeManager* m_pool = ProcessDecodePool();
};

} // namespace

// Init still succeeds with no factory set; only the lookups come back null, for ordinary windows
// and for the spare 490 alike.
TEST_F(DecodeManager, WithoutAPlayerThereIsNoChannel)
{
    ASSERT_TRUE(m_pool->Init(320));
    for (int wnd : {0, 255, 256, 319, 490})
        EXPECT_EQ(m_pool->GetChannel(wnd), nullptr) << wnd;
}

TEST_F(DecodeManager, EveryWindowHasItsOwnChannelOnItsOwnPort)
{
    UseFakeChannels();
    EXPECT_EQ(m_pool->GetChannel(490), nullptr) << "no spare channel before Init";
    ASSERT_TRUE(m_pool->Init(320));
    // 0 and 319 are the first and last windows after Init(320); 490 lies outside that range and is
    // checked on its own below.
    for (int wnd : {0, 5, 255, 256, 319}) {
        CDecodeChannel* channel = m_pool->GetChannel(wnd);
        ASSERT_NE(channel, nullptr) << wnd;
        EXPECT_EQ(channel->GetPort(), wnd);
        EXPECT_EQ(m_pool->GetChannel(wnd), channel) << "a channel stays for later lookups";
        // The cast holds because UseFakeChannels installed a factory that makes nothing but
        // CFakeDecodeChannel.
        EXPECT_TRUE(static_cast<CFakeDecodeChannel*>(channel)->statusCallbackSet);
    }
    CDecodeChannel* spare = m_pool->GetChannel(490);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->GetPort(), 490);
    // Numbers just outside the range and on both sides of the spare, then the extremes of int.
    for (int wnd : {-1, 320, 489, 491, INT_MIN, INT_MAX})
        EXPECT_EQ(m_pool->GetChannel(wnd), nullptr) << wnd;
}

// 320 is the largest count accepted. A refused call leaves the pool usable: Init(4) afterwards
// gives windows 0 to 3 and nothing at 4.
TEST_F(DecodeManager, InitRefusesMoreThanThePoolHolds)
{
    UseFakeChannels();
    EXPECT_FALSE(m_pool->Init(321));
    EXPECT_FALSE(m_pool->Init(-1));
    EXPECT_EQ(m_pool->GetChannel(490), nullptr) << "a refused Init makes nothing";
    EXPECT_EQ(m_pool->GetChannel(0), nullptr);
    ASSERT_TRUE(m_pool->Init(4));
    EXPECT_NE(m_pool->GetChannel(3), nullptr);
    EXPECT_EQ(m_pool->GetChannel(4), nullptr);
}

namespace {

// The window-status notifications posted to `sink`, as (window, status).
std::vector<std::pair<int, int>> TakePostedStatus(CFakeEventSink& sink)
{
    std::vector<std::pair<int, int>> posted;
    // Taking the messages must also empty the sink, since the step test below expects to see only
    // what its latest call posted.
    for (const ModuleMessage& msg : sink.TakeMessages()) {
        if (msg.code == NOTE_WINDOW_STATUS && msg.direction == MSG_NOTIFY && msg.destination == MODULE_APP)
            posted.emplace_back(msg.GetInt(WindowStatusSlot::Window), msg.GetInt(WindowStatusSlot::Status));
    }
    return posted;
}

} // namespace

// The time is passed in, so the ten-second limit is tested without waiting.
TEST(DecodePoolStatus, IsPostedToItsSinkOncePerTenSecondsAndOnlyForVideoWindows)
{
    CFakeEventSink sink;
    CDecodeManager pool(sink.Source());
    const int64_t t = 1700000000;
    struct Step {
        int window, status;
        int64_t at;
        bool posted;
    };
    // The order matters because the pool remembers earlier steps. Window 5 posts status 2 at t,
    // and a repeat at t + 10 is held back; status 3 at the same moment goes out because it
    // differs, and its repeat at t + 21, 11 seconds later, goes out too. Window 6 is not held back
    // by window 5. The spare 490 and numbers out of range post nothing.
    const Step steps[] = {
        {5, 2, t, true},   {5, 2, t + 10, false}, {5, 3, t + 10, true}, {5, 3, t + 21, true}, {6, 3, t + 21, true},
        {319, 1, t, true}, {490, 2, t, false},    {320, 2, t, false},   {-1, 2, t, false},    {1 << 30, 2, t, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.window << " " << step.status << " +" << step.at - t);
        pool.PostWindowStatusAt(step.window, step.status, step.at);
        const auto posted = TakePostedStatus(sink);
        if (step.posted)
            EXPECT_EQ(posted, (std::vector<std::pair<int, int>>{{step.window, step.status}}));
        else
            EXPECT_TRUE(posted.empty());
    }
}

// A channel reports from the player's threads whenever its window changes; the report reaches
// the sink of the moment, and a pool whose sink is gone drops it without harm.
TEST(DecodePoolStatus, AChannelsReportReachesTheSinkThereIsWhenItComes)
{
    CFakeEventSink sink;
    CFakeEventSink* current = nullptr;
    // The source captures `current` by reference and is asked at the time of a report, so the sink
    // can be set after the pool is built.
    CDecodeManager pool(CPartSource<IEventSink>([&current]() -> IEventSink* { return current; }));
    CDecodeManager::SetChannelFactory([](int port) { return std::make_unique<CFakeDecodeChannel>(port); });
    ASSERT_TRUE(pool.Init(320));
    auto* channel = static_cast<CFakeDecodeChannel*>(pool.GetChannel(7));
    ASSERT_NE(channel, nullptr);
    // No sink exists yet, so this report is lost rather than kept: the check below finds only
    // status 3.
    channel->ReportStatus(7, 2);
    current = &sink;
    // A status other than the first, so the limit on repeats can't be what decides whether it
    // arrives.
    channel->ReportStatus(7, 3);
    EXPECT_EQ(TakePostedStatus(sink), (std::vector<std::pair<int, int>>{{7, 3}}));
    // This test has no fixture, so it clears its own channels and the shared factory.
    pool.ReleaseChannels();
    CDecodeManager::SetChannelFactory({});
}

// A swap exchanges the channel objects between two windows while each keeps the port it was made
// with: after swapping 1 and 2, window 2 holds the channel of port 1.
TEST_F(DecodeManager, SwappedWindowsKeepTheirChannelsPorts)
{
    UseFakeChannels();
    ASSERT_TRUE(m_pool->Init(320));
    CDecodeChannel* first = m_pool->GetChannel(1);
    EXPECT_EQ(m_pool->SwapChannels(1, 2), 1);
    EXPECT_EQ(m_pool->GetChannel(2), first);
    EXPECT_EQ(m_pool->GetChannel(2)->GetPort(), 1);
    EXPECT_EQ(m_pool->GetChannel(1)->GetPort(), 2);
    // One side of each pair is not allowed: 320 is past the end, -1 is below it, and 490 has a
    // channel but can't be swapped.
    for (const auto& [a, b] : {std::pair{1, 320}, std::pair{-1, 2}, std::pair{490, 1}})
        EXPECT_EQ(m_pool->SwapChannels(a, b), 0) << a << " " << b;
    EXPECT_EQ(m_pool->GetChannel(2), first) << "a refused swap changes nothing";
}

TEST_F(DecodeManager, TalkPortsTakeOnlyTheMakersAndOnvifAudio)
{
    // Outside windows 0 to 319 and the spare 490, so no decode channel uses this port.
    constexpr int kPort = 500;
    const Bytes audio = AudioFrame();
    // The player keeps a port's last error from earlier runs; a refused argument leaves a mark
    // that neither an open (no error) nor data on a closed port (out of order) would leave.
    ASSERT_EQ(Rendax_OpenStream(kPort, nullptr, 0, 0), 0);
    ASSERT_EQ(Rendax_GetLastError(kPort), RENDAX_ERR_INVALID_ARGUMENT);
    for (const Pelk_StreamFraming kind : {Pelk_StreamFraming::VendorSdk}) {
        EXPECT_FALSE(m_pool->OpenTalkPort(kPort, kind)) << static_cast<int>(kind);
        EXPECT_FALSE(m_pool->InputTalkData(kPort, kind, audio.data(), static_cast<int>(audio.size())));
    }
    EXPECT_EQ(Rendax_GetLastError(kPort), RENDAX_ERR_INVALID_ARGUMENT) << "the player was not asked";
    // Both kinds use the same port in turn, so the first must be closed before the second can open
    // it.
    for (const Pelk_StreamFraming kind : {Pelk_StreamFraming::Maker, Pelk_StreamFraming::Elementary}) {
        SCOPED_TRACE(static_cast<int>(kind));
        ASSERT_TRUE(m_pool->OpenTalkPort(kPort, kind));
        EXPECT_FALSE(m_pool->OpenTalkPort(kPort, kind)) << "already open";
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(m_pool->InputTalkData(kPort, kind, audio.data(), static_cast<int>(audio.size())));
        EXPECT_FALSE(m_pool->InputTalkData(kPort, kind, nullptr, 10));
        // The player may count frames later than they are handed in, hence the wait. Exactly 5 are
        // expected for each kind, so the count has to start again with each open.
        ASSERT_TRUE(WaitFor([&] { return Stats(kPort).audioFrames == 5; }));
        EXPECT_TRUE(m_pool->CloseTalkPort(kPort, kind));
        EXPECT_FALSE(m_pool->CloseTalkPort(kPort, kind)) << "nothing open";
    }
    // The last argument decides the outcome: with 2 a null callback is accepted because nothing is
    // started, with 0 it is refused.
    EXPECT_TRUE(m_pool->StartAudioCapture(nullptr, 16, 8000, 640, nullptr, 2)) << "skipped: nothing to start";
    EXPECT_TRUE(m_pool->StopAudioCapture(2));
    EXPECT_FALSE(m_pool->StartAudioCapture(nullptr, 16, 8000, 640, nullptr, 0)) << "no callback";
}
