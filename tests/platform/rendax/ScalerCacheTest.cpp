// Scaler contexts shared by the tiles one decode thread serves: one context per shape and
// thread, each tile's colour kept apart although they share it, and nothing kept once the
// last tile lets go.
#include "CFrameScaler.h"
#include "CScalerCache.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

const int kNeutralColour[4] = {64, 64, 64, 64};
const int kBrightColour[4] = {110, 80, 30, 64};

struct FrameRelease {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameRelease>;

// A CIF sub stream's picture with detail in every plane.
FramePtr CifFrame()
{
    FramePtr frame(av_frame_alloc());
    frame->width = 352;
    frame->height = 288;
    frame->format = AV_PIX_FMT_YUV420P;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x)
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>((x * 7 + y * 3) & 255);
    }
    for (int y = 0; y < frame->height / 2; ++y) {
        for (int x = 0; x < frame->width / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(90 + (x & 63));
            frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(180 - (y & 63));
        }
    }
    return frame;
}

// `frame` scaled by `scaler` to a tile's picture of `size` with `colour`.
QImage ScaledBy(CFrameScaler& scaler, const AVFrame* frame, QSize size, const int colour[4])
{
    CFrameScaler::Source source;
    QImage picture;
    if (!CFrameScaler::Cut(frame, QRect(0, 0, frame->width, frame->height), source)
        || !scaler.Prepare(source, size, colour) || CFrameScaler::Canvas(picture, size, size.width()).isNull())
        return QImage();
    scaler.Scale(source, picture.bits(), static_cast<int>(picture.bytesPerLine()));
    return picture.copy();
}

CScalerCache::Shape TileShape(int width, int height)
{
    return CScalerCache::Shape{352, 288, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR};
}

TEST(ScalerCache, TilesOfOneShapeOnOneThreadShareOneContextUntilTheLastLetsGo)
{
    CScalerCache& cache = CScalerCache::Instance();
    bool made = false;
    CScalerCache::Entry* first = cache.Acquire(TileShape(170, 138), made);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(made);
    CScalerCache::Entry* second = cache.Acquire(TileShape(170, 138), made);
    EXPECT_FALSE(made);
    EXPECT_EQ(second, first);
    // Another tile size is another context.
    CScalerCache::Entry* other = cache.Acquire(TileShape(86, 70), made);
    EXPECT_TRUE(made);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->context, first->context);
    EXPECT_EQ(cache.Count(), 2u);

    cache.Release(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(cache.Count(), 2u);
    cache.Release(second);
    cache.Release(other);
    EXPECT_EQ(cache.Count(), 0u);
    // A shape asked for again after its last holder went gets a fresh context.
    CScalerCache::Entry* again = cache.Acquire(TileShape(170, 138), made);
    EXPECT_TRUE(made);
    cache.Release(again);
    EXPECT_EQ(cache.Count(), 0u);
}

TEST(ScalerCache, AnotherThreadGetsAContextOfItsOwn)
{
    CScalerCache& cache = CScalerCache::Instance();
    bool made = false;
    CScalerCache::Entry* mine = cache.Acquire(TileShape(170, 138), made);
    ASSERT_NE(mine, nullptr);
    CScalerCache::Entry* theirs = nullptr;
    bool theirsMade = false;
    std::thread([&]() { theirs = cache.Acquire(TileShape(170, 138), theirsMade); }).join();
    ASSERT_NE(theirs, nullptr);
    EXPECT_TRUE(theirsMade);
    EXPECT_NE(theirs->context, mine->context);
    // A hold ends from any thread.
    cache.Release(theirs);
    cache.Release(mine);
    EXPECT_EQ(cache.Count(), 0u);
}

// Shrinking, a scaler holds a context for the planes and one for the colour.
TEST(ScalerCache, SharedScalersKeepEachTilesColourAndFollowASizeChange)
{
    FramePtr frame = CifFrame();
    ASSERT_TRUE(frame);
    const QSize tile(170, 138);
    const QSize smaller(86, 70);
    // What a scaler alone on its thread makes of each.
    QImage neutral, bright, smallerNeutral;
    std::thread([&]() {
        CFrameScaler alone;
        neutral = ScaledBy(alone, frame.get(), tile, kNeutralColour);
        bright = ScaledBy(alone, frame.get(), tile, kBrightColour);
        smallerNeutral = ScaledBy(alone, frame.get(), smaller, kNeutralColour);
    }).join();
    ASSERT_FALSE(neutral.isNull());
    ASSERT_NE(neutral, bright);
    EXPECT_EQ(CScalerCache::Instance().Count(), 0u);
    {
        CFrameScaler plain;
        CFrameScaler coloured;
        // Turn about, as the tiles of one decode thread take their pictures: each shows its
        // own colour although the contexts are shared.
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(ScaledBy(plain, frame.get(), tile, kNeutralColour), neutral) << round;
            EXPECT_EQ(ScaledBy(coloured, frame.get(), tile, kBrightColour), bright) << round;
            EXPECT_EQ(CScalerCache::Instance().Count(), 2u);
        }
        // A tile resized leaves the shared contexts for ones of its new shape.
        EXPECT_EQ(ScaledBy(coloured, frame.get(), smaller, kNeutralColour), smallerNeutral);
        EXPECT_EQ(CScalerCache::Instance().Count(), 4u);
        plain.Free();
        EXPECT_EQ(CScalerCache::Instance().Count(), 2u);
    }
    // The wall closed: nothing kept.
    EXPECT_EQ(CScalerCache::Instance().Count(), 0u);
}

} // namespace
