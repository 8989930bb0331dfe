// Where pictures that carry the time they are shown go on a recording's time line, in decoding
// order: the order real encoders give B-pictures in, a picture that came late, a stream whose
// clock began anew. The recorder writes its AVI placed by it and the file player feeds a raw
// recording's pictures by it.
#include "CPictureSlots.h"
#include "CRendaxTestStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int64_t kClock = 90000;

std::vector<int64_t> Slots(const std::vector<int64_t>& times, int rate)
{
    CPictureSlots order(rate, kClock, CPictureSlots::ReorderDepthOf(times));
    std::vector<int64_t> placed;
    for (const int64_t time : times)
        placed.push_back(order.Next(time));
    return placed;
}

TEST(PictureSlots, BPicturesOfRealEncodersTakeOneSlotEachAtTheCamerasRate)
{
    for (const BCamera& c : BPictureCameras()) {
        SCOPED_TRACE(c.what);
        const int pictures = 3 * c.rate;
        const ReorderedStream& stream = EncodedBStream(c.h265, c.profile, c.bFrames, c.rate, pictures);
        std::vector<int64_t> times;
        for (const int64_t shown : stream.shown)
            times.push_back(shown * kClock / c.rate);
        ASSERT_FALSE(std::is_sorted(times.begin(), times.end()));
        EXPECT_EQ(CPictureSlots::RateOf(times, kClock, 25), c.rate);
        const std::vector<int64_t> placed = Slots(times, c.rate);
        for (size_t i = 1; i < placed.size(); ++i)
            ASSERT_EQ(placed[i], placed[i - 1] + 1) << "picture " << i << ": no gap, no slot shared";
        // Learnt as the pictures come, the depth leaves at most a few empty placed at the start.
        CPictureSlots learning(c.rate, kClock);
        int64_t last = 0;
        for (const int64_t time : times)
            last = learning.Next(time);
        EXPECT_LE(last, pictures - 1 + c.bFrames);
        EXPECT_GE(learning.ReorderDepth(), 1);
    }
}

TEST(PictureSlots, ALatePictureLeavesItsSlotsEmptyAndARestartGoesOn)
{
    const ReorderedStream& stream = EncodedBStream(false, "main", 2, 25, 50);
    std::vector<int64_t> times;
    for (size_t i = 0; i < stream.shown.size(); ++i)
        times.push_back(stream.shown[i] * kClock / 25 + (i >= 25 ? kClock : 0));
    // The pictures from 25 on (a key frame at 25: a group of 25) came a second late.
    ASSERT_TRUE(stream.key[25]);
    std::vector<int64_t> placed = Slots(times, 25);
    // The second is there to the reorder depth: a key frame that follows its group's B-pictures
    // is decoded no earlier than it is shown.
    EXPECT_NEAR(placed[25] - placed[24], 26, 2);
    EXPECT_NEAR(placed.back() - placed.front(), 49 + 25, 2);

    // A stream whose clock began anew goes on in the next slot, and one an hour on too.
    std::vector<int64_t> again;
    for (const int64_t shown : stream.shown)
        again.push_back(shown * kClock / 25);
    for (const int64_t shown : stream.shown)
        again.push_back(shown * kClock / 25);
    for (const int64_t shown : stream.shown)
        again.push_back(3600 * kClock + shown * kClock / 25);
    placed = Slots(again, 25);
    for (size_t i = 1; i < placed.size(); ++i)
        ASSERT_EQ(placed[i], placed[i - 1] + 1) << "picture " << i;

    // Without times, one slot after the other; a camera at one picture a second.
    EXPECT_EQ(Slots({-1, -1, -1}, 25), (std::vector<int64_t>{0, 1, 2}));
    EXPECT_EQ(CPictureSlots::RateOf({0, kClock, 2 * kClock}, kClock, 25), 1);
    EXPECT_EQ(CPictureSlots::RateOf({0}, kClock, 25), 25);
    EXPECT_EQ(Slots({0, kClock, 2 * kClock, 5 * kClock}, 1), (std::vector<int64_t>{0, 1, 2, 5}));
}

} // namespace
