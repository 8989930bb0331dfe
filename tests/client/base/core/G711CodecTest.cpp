// The G.711 coders: known codes, the buffer forms, and every 16-bit sample decoded back by an
// independent decoder (libavcodec) to within one quantisation step.

#include "base/core/G711Codec.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

// Lays out each sample low byte first, as the buffer encoders take it: -3 is 0xFFFD and becomes FD
// FF. The cast to uint16_t keeps the shift from bringing in sign bits.
std::vector<unsigned char> Bytes(std::initializer_list<int16_t> samples)
{
    std::vector<unsigned char> out;
    for (int16_t s : samples) {
        out.push_back(static_cast<unsigned char>(static_cast<uint16_t>(s) & 0xff));
        out.push_back(static_cast<unsigned char>(static_cast<uint16_t>(s) >> 8));
    }
    return out;
}

// The 256 levels of a codec as libavcodec decodes them.
std::array<int16_t, 256> DecodeAll(AVCodecID id)
{
    std::array<int16_t, 256> levels{};
    const AVCodec* codec = avcodec_find_decoder(id);
    EXPECT_NE(codec, nullptr);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 8000;
    // With one channel each code byte gives one sample, so 256 bytes come back as 256 samples in a
    // row.
    av_channel_layout_default(&ctx->ch_layout, 1);
    EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    EXPECT_EQ(av_new_packet(packet, 256), 0);
    // Each byte value appears once and in order, so the decoded sample at index i is the level of
    // code i.
    for (int i = 0; i < 256; ++i)
        packet->data[i] = static_cast<uint8_t>(i);
    AVFrame* frame = av_frame_alloc();
    EXPECT_EQ(avcodec_send_packet(ctx, packet), 0);
    EXPECT_EQ(avcodec_receive_frame(ctx, frame), 0);
    EXPECT_EQ(frame->nb_samples, 256);
    EXPECT_EQ(frame->format, AV_SAMPLE_FMT_S16);
    const auto* pcm = reinterpret_cast<const int16_t*>(frame->data[0]);
    // The levels are copied out here because the frame owns the samples and is freed next.
    std::copy(pcm, pcm + 256, levels.begin());
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return levels;
}

} // namespace

TEST(G711Codec, KnownCodes)
{
    struct Case {
        const char* what;
        int (*encode)(const unsigned char*, unsigned char*, int, int*);
        std::initializer_list<int16_t> samples;
        std::vector<unsigned char> codes;
    };
    const Case cases[] = {
        {"mu-law", &EncodeG711U, {0, 3, -3}, {0xFF, 0xFF, 0x7F}},
        {"A-law", &EncodeG711A, {0, -15, -16}, {0xD5, 0x55, 0x54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto pcm = Bytes(c.samples);
        std::vector<unsigned char> out(c.codes.size(), 0xEE);
        int written = -1;
        // The length passed in counts bytes while written counts codes: three samples go in as 6
        // and come back as 3.
        EXPECT_EQ(c.encode(pcm.data(), out.data(), static_cast<int>(pcm.size()), &written), 1);
        EXPECT_EQ(written, static_cast<int>(c.codes.size()));
        EXPECT_EQ(out, c.codes);
    }
    // Neither code decodes to zero: sample 0 encodes to 0xD5, which comes back as 8, and -15
    // encodes to 0x55, which comes back as -8.
    EXPECT_EQ(DecodeG711ASample(0xD5), 8);
    EXPECT_EQ(DecodeG711ASample(0x55), -8);
}

TEST(G711Codec, OddByteCountsEncodeWholeSamplesOnly)
{
    const auto pcm = Bytes({100, -100, 7});
    for (auto encode : {&EncodeG711A, &EncodeG711U}) {
        std::array<unsigned char, 4> out{0xEE, 0xEE, 0xEE, 0xEE};
        int written = -1;
        // Five bytes hold two whole samples and the low byte of a third, so two codes are written
        // and out[2] keeps its 0xEE fill.
        EXPECT_EQ(encode(pcm.data(), out.data(), 5, &written), 1);
        EXPECT_EQ(written, 2);
        EXPECT_EQ(out[2], 0xEE) << "no third code for half a sample";
        // A null source returns 0 and must also reset written, which still holds 2 from the call
        // before.
        EXPECT_EQ(encode(nullptr, out.data(), 4, &written), 0);
        EXPECT_EQ(written, 0);
        // A negative length counts as nothing to encode, not as a failure: the call returns 1 with
        // no codes written.
        EXPECT_EQ(encode(pcm.data(), out.data(), -6, &written), 1);
        EXPECT_EQ(written, 0);
    }
    std::array<int16_t, 2> decoded{};
    const unsigned char codes[] = {0xD5, 0x55};
    int bytes = 0;
    EXPECT_EQ(DecodeG711A(codes, decoded.data(), 2, &bytes), 1);
    // The decoder reports its output in bytes, so two codes give 4.
    EXPECT_EQ(bytes, 4);
    EXPECT_EQ(decoded, (std::array<int16_t, 2>{8, -8}));
}

TEST(G711Codec, EverySampleDecodesWithinOneStep)
{
    struct Case {
        const char* what;
        AVCodecID id;
        uint8_t (*encode)(int16_t);
    };
    const Case cases[] = {{"A-law", AV_CODEC_ID_PCM_ALAW, &EncodeG711ASample},
                          {"mu-law", AV_CODEC_ID_PCM_MULAW, &EncodeG711USample}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto levels = DecodeAll(c.id);
        std::vector<int> sorted(levels.begin(), levels.end());
        std::sort(sorted.begin(), sorted.end());
        // Duplicates must go because mu-law decodes both 0xFF and 0x7F to 0. With two zeros in the
        // list, the neighbour above 0 would be 0 again, and sample 3, which encodes to 0xFF, would
        // be reported as a failure.
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        int failures = 0;
        // The counter is an int so that it can pass INT16_MAX and end the loop; stopping at five
        // failures keeps a broken coder from flooding the output.
        for (int x = INT16_MIN; x <= INT16_MAX && failures < 5; ++x) {
            const int decoded = levels[c.encode(static_cast<int16_t>(x))];
            // One step: x lies between the decoded level and its neighbour on x's side (beyond
            // the outermost levels, the outermost level is the answer).
            const auto at = std::lower_bound(sorted.begin(), sorted.end(), decoded);
            // The decoded value is itself in the list, so the search lands exactly on it. For
            // A-law, sample 0 decodes to 8; the next level down is -8, and 0 is not below that, so
            // it passes.
            bool ok = decoded == x;
            if (x > decoded)
                ok = (at + 1 == sorted.end()) || x <= *(at + 1);
            else if (x < decoded)
                ok = (at == sorted.begin()) || x >= *(at - 1);
            if (!ok) {
                ++failures;
                ADD_FAILURE() << "sample " << x << " decodes to " << decoded;
            }
        }
    }
}
