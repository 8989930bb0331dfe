// The decode-channel pool: which window numbers have a channel, that a channel stays the same
// object, and that a build without a player makes no channel at all.
#include "media/CDecodeManager.h"

#include "CFakeDecodeChannel.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

class DecodeManager : public ::testing::Test {
protected:
    void TearDown() override
    {
        CDecodeManager::GetInstance()->ReleaseChannels();
        CDecodeManager::SetChannelFactory({});
    }
    static void UseFakeChannels()
    {
        CDecodeManager::SetChannelFactory([](int port) { return std::make_unique<CFakeDecodeChannel>(port); });
    }
    CDecodeManager* m_pool = CDecodeManager::GetInstance();
};

} // namespace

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
    for (int wnd : {0, 5, 255, 256, 319}) {
        CDecodeChannel* channel = m_pool->GetChannel(wnd);
        ASSERT_NE(channel, nullptr) << wnd;
        EXPECT_EQ(channel->GetPort(), wnd);
        EXPECT_EQ(m_pool->GetChannel(wnd), channel) << "a channel stays for later lookups";
        EXPECT_TRUE(static_cast<CFakeDecodeChannel*>(channel)->statusCallbackSet);
    }
    CDecodeChannel* spare = m_pool->GetChannel(490);
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->GetPort(), 490);
    for (int wnd : {-1, 320, 489, 491, INT_MIN, INT_MAX})
        EXPECT_EQ(m_pool->GetChannel(wnd), nullptr) << wnd;
}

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
