// A port's decoder takes its pictures from the port's own pool: all planes of a picture in one
// buffer, the same pictures as from libavcodec's own pool, across a change of picture size,
// and a picture still held when the decoder and its pool are gone keeps what it shows.
#include "CPicturePool.h"
#include "DecodedPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct DecoderRelease {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PictureRelease {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using PicturePtr = std::unique_ptr<AVFrame, PictureRelease>;

struct PoolDecoding {
    std::vector<uint64_t> pictures;
    int buffersPerPicture = 0; // the most any picture had
    PicturePtr last;           // a reference to the last picture, kept
};

// Decodes the streams one after another with one decoder, as a port does, from `pool` when set;
// with frame threads when `threads` is more than one. `kept` takes a reference to every picture.
PoolDecoding DecodeThrough(const std::vector<const TestStream*>& streams, bool h265, CPicturePool* pool,
                           int threads = 1, std::vector<PicturePtr>* kept = nullptr)
{
    PoolDecoding out;
    const AVCodec* codec = avcodec_find_decoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    std::unique_ptr<AVCodecContext, DecoderRelease> decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (!decoder)
        return out;
    decoder->thread_count = threads;
    decoder->thread_type = FF_THREAD_FRAME;
    if (pool)
        pool->Serve(decoder.get());
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return out;
    out.last.reset(av_frame_alloc());
    const auto take = [&](AVFrame* picture) {
        out.pictures.push_back(PictureHash(*picture));
        int buffers = 0;
        while (buffers < AV_NUM_DATA_POINTERS && picture->buf[buffers])
            ++buffers;
        out.buffersPerPicture = std::max(out.buffersPerPicture, buffers);
        av_frame_unref(out.last.get());
        av_frame_ref(out.last.get(), picture);
        if (kept)
            kept->emplace_back(av_frame_clone(picture));
    };
    for (const TestStream* stream : streams)
        DecodeStream(decoder.get(), *stream, take);
    // The pictures frame threads still hold back.
    PicturePtr rest(av_frame_alloc());
    avcodec_send_packet(decoder.get(), nullptr);
    while (avcodec_receive_frame(decoder.get(), rest.get()) == 0) {
        take(rest.get());
        av_frame_unref(rest.get());
    }
    return out;
}

struct PoolCase {
    const char* name;
    bool h265;
    int threads; // frame threads keep pictures, and ask for them, a few frames ahead
};

class PicturePool : public ::testing::TestWithParam<PoolCase>
{
};

TEST_P(PicturePool, OneBufferAPictureAndTheSamePicturesAcrossASizeChange)
{
    const bool h265 = GetParam().h265;
    const int threads = GetParam().threads;
    // A sub stream, then the camera switched to another size, as a reconnect may bring.
    const TestStream& cif = EncodedStream(h265, 352, 288, 30, 10);
    const TestStream& wide = EncodedStream(h265, 320, 180, 30, 10);
    const std::vector<const TestStream*> streams{&cif, &wide};

    const PoolDecoding plain = DecodeThrough(streams, h265, nullptr, threads);
    ASSERT_EQ(plain.pictures.size(), 60u);
    PoolDecoding pooled;
    {
        CPicturePool pool;
        pooled = DecodeThrough(streams, h265, &pool, threads);
    }
    EXPECT_EQ(pooled.pictures, plain.pictures);
    EXPECT_EQ(pooled.buffersPerPicture, 1);
    EXPECT_GT(plain.buffersPerPicture, 1);
    // The pool and the decoder are gone; the picture held still shows the last picture.
    ASSERT_TRUE(pooled.last->buf[0]);
    EXPECT_EQ(pooled.last->width, 320);
    EXPECT_EQ(PictureHash(*pooled.last), plain.pictures.back());
}

// Every picture of a stream whose size changes with each frame, each still referenced (as views
// and the held picture keep theirs) when the next size makes the pool anew: none is written over
// by a later picture, and every one still shows what it showed once the decoder and its pool
// are gone.
TEST_P(PicturePool, PicturesOfASizeChangingEveryFrameOutliveTheirPools)
{
    const bool h265 = GetParam().h265;
    // A key frame each, so that every frame may bring another size: sub stream, a tiny one,
    // a full HD main stream and a wide one.
    const std::vector<const TestStream*> sizes{&EncodedStream(h265, 352, 288, 4, 1), &EncodedStream(h265, 64, 64, 4, 1),
                                               &EncodedStream(h265, 1920, 1080, 4, 1),
                                               &EncodedStream(h265, 320, 180, 4, 1)};
    TestStream mixed;
    for (size_t frame = 0; frame < 4; ++frame)
        for (const TestStream* stream : sizes) {
            ASSERT_TRUE(stream->key[frame]);
            mixed.frames.push_back(stream->frames[frame]);
            mixed.key.push_back(true);
        }
    const int threads = GetParam().threads;
    const PoolDecoding plain = DecodeThrough({&mixed}, h265, nullptr, threads);
    ASSERT_EQ(plain.pictures.size(), mixed.frames.size());

    std::vector<PicturePtr> held;
    {
        CPicturePool pool;
        DecodeThrough({&mixed}, h265, &pool, threads, &held);
    }
    ASSERT_EQ(held.size(), plain.pictures.size());
    for (size_t i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "picture " << i);
        ASSERT_TRUE(held[i]);
        EXPECT_EQ(held[i]->width, sizes[i % sizes.size()]->width);
        EXPECT_EQ(PictureHash(*held[i]), plain.pictures[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Codecs, PicturePool,
                         ::testing::Values(PoolCase{"H264", false, 1}, PoolCase{"H265", true, 1},
                                           PoolCase{"H264FrameThreads", false, 4},
                                           PoolCase{"H265FrameThreads", true, 4}),
                         [](const ::testing::TestParamInfo<PoolCase>& info) { return std::string(info.param.name); });

} // namespace
