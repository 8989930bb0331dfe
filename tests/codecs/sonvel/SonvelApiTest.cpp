// Result codes, framing and limits of the decode export, on small hand-made frames.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "AacFixtures.h"
#include "Sonvel.h"

using namespace aactest;

namespace {

// Builds AAC streams bit by bit and checks how the decoder answers them. An element writer fills a
// CBitWriter, Block closes the raw block, Frame puts an ADTS header before it, and CDecoder passes
// the bytes to its own context and keeps the outputs for the checks. No two tests share a decoder;
// where one test decodes twice on the same one, the order matters, because the first call leaves
// state behind. In these tests 0 means the whole input was decoded, 4 that more bytes are needed,
// 5 that a frame was refused, and 1 or 2 that an argument was bad.
constexpr int kSf44k = 4;

// Owns one context from construction to destruction. Copying is deleted because two owners would
// close the same context twice.
class CDecoder
{
public:
    // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in a
    // constructor.
    CDecoder() { EXPECT_EQ(AAC_DEC_Open(&m_ctx), 0); }
    ~CDecoder() { AAC_DEC_Close(m_ctx); }
    CDecoder(const CDecoder&) = delete;
    CDecoder& operator=(const CDecoder&) = delete;
    AAC_DEC_Context* ctx() const { return m_ctx; }

    int32_t Decode(const std::vector<uint8_t>& in)
    {
        // Refilled on each call, so that 0x5555 marks samples the decoder did not write and
        // nothing is left from an earlier call. The -1 values below likewise show a count that was
        // never set.
        m_pcm.assign(in.size() * 2048 + 16384, 0x5555);
        m_consumed = -1;
        m_produced = -1;
        return AAC_DEC_Decode(m_ctx, in.data(), m_pcm.data(), static_cast<int32_t>(in.size()), &m_consumed,
                              &m_produced);
    }

    // What the last Decode call gave.
    std::vector<int16_t> m_pcm;
    int32_t m_consumed = -1;
    // In bytes, while m_pcm is indexed in samples: a mono frame of 1024 samples gives 2048, a
    // stereo one 4096.
    int32_t m_produced = -1;

private:
    AAC_DEC_Context* m_ctx = nullptr;
};

// An individual channel stream of silence: long window, no bands.
void SilentChannel(CBitWriter& w, bool withIcsInfo)
{
    w.Put(100, 8); // global gain
    if (withIcsInfo) {
        w.Put(0, 1); // reserved
        w.Put(0, 2); // ONLY_LONG
        w.Put(0, 1); // sine
        // With no bands there are no sections, scale factors or spectral codewords to write, so
        // the three flags can follow at once.
        w.Put(0, 6); // max_sfb
        w.Put(0, 1); // no prediction
    }
    w.Put(0, 3); // no pulse, TNS, gain control
}

// The bits of END must come before the alignment, which pads the block to whole bytes. A silent
// single channel takes 29 bits, and END makes it 32: four bytes.
std::vector<uint8_t> Block(const std::function<void(CBitWriter&)>& elements)
{
    CBitWriter w;
    elements(w);
    w.Put(7, 3); // END
    w.Align();
    return w.Data();
}

void SilentSce(CBitWriter& w)
{
    w.Put(0, 3);
    w.Put(0, 4);
    SilentChannel(w, true);
}

void SilentCpe(CBitWriter& w)
{
    w.Put(1, 3);
    w.Put(0, 4);
    // Without a common window each channel carries its own window data, hence true in both calls
    // below.
    w.Put(0, 1); // separate windows
    SilentChannel(w, true);
    SilentChannel(w, true);
}

std::vector<uint8_t> Frame(int channelConfig, const std::vector<uint8_t>& block, int profile = 1, int sfIndex = kSf44k)
{
    // The length in an ADTS header counts the header itself, which is 7 bytes without a CRC.
    std::vector<uint8_t> f = AdtsHeader(profile, sfIndex, channelConfig, static_cast<int>(7 + block.size()));
    f.insert(f.end(), block.begin(), block.end());
    return f;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(SonvelApi, NullArgumentsAreRefused)
{
    EXPECT_EQ(AAC_DEC_Init(), 0);
    EXPECT_EQ(AAC_DEC_DeInit(), 0);
    EXPECT_EQ(AAC_DEC_Open(nullptr), 1);
    EXPECT_EQ(AAC_DEC_Close(nullptr), 1);

    // Opened after DeInit, so a context does not depend on an Init still in force.
    CDecoder d;
    uint8_t in[16] = {};
    int16_t out[16];
    int32_t consumed = 77;
    int32_t produced = 88;
    EXPECT_EQ(AAC_DEC_Decode(nullptr, in, out, 16, &consumed, &produced), 1);
    EXPECT_EQ(AAC_DEC_Decode(d.ctx(), nullptr, out, 16, &consumed, &produced), 2);
    EXPECT_EQ(AAC_DEC_Decode(d.ctx(), in, nullptr, 16, &consumed, &produced), 2);
    EXPECT_EQ(AAC_DEC_Decode(d.ctx(), in, out, 16, nullptr, &produced), 2);
    EXPECT_EQ(AAC_DEC_Decode(d.ctx(), in, out, 16, &consumed, nullptr), 2);
    EXPECT_EQ(AAC_DEC_Decode(d.ctx(), in, out, 0, &consumed, &produced), 2);
    EXPECT_EQ(AAC_DEC_Decode(d.ctx(), in, out, -5, &consumed, &produced), 2);
    // The refused calls left both counts at the values set above.
    EXPECT_EQ(consumed, 77);
    EXPECT_EQ(produced, 88);
}

TEST(SonvelApi, ShortFirstCallLeavesTheFormatOpen)
{
    CDecoder d;
    // Three bytes that could still grow into the "ADIF" signature, so the decoder cannot choose a
    // format yet.
    EXPECT_EQ(d.Decode({'A', 'D', 'I'}), 4);
    EXPECT_EQ(d.m_consumed, 0);
    EXPECT_EQ(d.m_produced, 0);
    EXPECT_EQ(d.ctx()->format, 0);
    // The same decoder then takes an ADTS stream.
    EXPECT_EQ(d.Decode(Frame(1, Block(SilentSce))), 0);
    EXPECT_EQ(d.ctx()->format, 1);
    EXPECT_EQ(d.m_produced, 2048);
}

TEST(SonvelApi, SilentFramesDecodeToSilence)
{
    CDecoder d;
    const std::vector<uint8_t> frame = Frame(2, Block(SilentCpe));
    ASSERT_EQ(d.Decode(Join({frame, frame})), 0);
    EXPECT_EQ(d.m_consumed, static_cast<int32_t>(2 * frame.size()));
    ASSERT_EQ(d.m_produced, 2 * 4096);
    // Two frames of two channels and 1024 samples: 4096 samples, or the 8192 bytes checked above.
    // The next sample must still hold the fill value.
    for (int i = 0; i < 2 * 2048; ++i)
        ASSERT_EQ(d.m_pcm[i], 0) << i;
    EXPECT_EQ(d.m_pcm[2 * 2048], 0x5555) << "nothing written past the frames";
    EXPECT_EQ(d.ctx()->channels, 2);
    EXPECT_EQ(d.ctx()->sampleRate, 44100);
    EXPECT_EQ(d.ctx()->frameCount, 2);
}

TEST(SonvelApi, JunkBeforeTheFirstSyncWordIsSkippedAndCounted)
{
    CDecoder d;
    const std::vector<uint8_t> frame = Frame(1, Block(SilentSce));
    // The 0xFF in the junk is a false start: the byte after it lacks the four set upper bits that
    // complete a sync word.
    const std::vector<uint8_t> input = Join({{0x00, 0x12, 0xFF, 0x00, 0x7E}, frame});
    ASSERT_EQ(d.Decode(input), 0);
    EXPECT_EQ(d.m_consumed, static_cast<int32_t>(input.size()));
    EXPECT_EQ(d.m_produced, 2048);
}

TEST(SonvelApi, PartialFrameWaitsForMoreData)
{
    CDecoder d;
    const std::vector<uint8_t> frame = Frame(2, Block(SilentCpe));
    std::vector<uint8_t> input = Join({frame, frame, frame});
    // A silent pair makes a 14-byte frame, so this keeps 28 + 7 = 35 bytes: two frames and just
    // the header of the third.
    input.resize(2 * frame.size() + frame.size() / 2);
    EXPECT_EQ(d.Decode(input), 4);
    EXPECT_EQ(d.m_consumed, static_cast<int32_t>(2 * frame.size()));
    EXPECT_EQ(d.m_produced, 2 * 2 * 2048);
    EXPECT_EQ(d.ctx()->frameCount, 2) << "the partial frame changed nothing";

    // No sync word at all: nothing is consumed either.
    CDecoder e;
    EXPECT_EQ(e.Decode({1, 2, 3, 4, 5, 6}), 4);
    EXPECT_EQ(e.m_consumed, 0);
}

TEST(SonvelApi, UnsupportedHeadersGiveFive)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> frame;
    };
    std::vector<uint8_t> layer1 = Frame(1, Block(SilentSce));
    // Sets the layer field of the header, which is 0 in ADTS.
    layer1[1] |= 0x02;
    const Case cases[] = {
        {"Main profile", Frame(1, Block(SilentSce), 0)},
        {"SSR profile", Frame(1, Block(SilentSce), 2)},
        {"layer 1", layer1},
        {"sampling index 12", Frame(1, Block(SilentSce), 1, 12)},
        {"three channels", Frame(3, Block(SilentSce))},
        {"eight channels", Frame(7, Block(SilentSce))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh decoder for each case, so that no format or channel mapping carries over from
        // the one before.
        CDecoder d;
        EXPECT_EQ(d.Decode(Join({c.frame, c.frame})), 5);
        EXPECT_EQ(d.m_consumed, 0);
        EXPECT_EQ(d.m_produced, 0);
    }
}

TEST(SonvelApi, StreamLimitsAreCheckedBeforeUse)
{
    struct Case {
        const char* what;
        int channelConfig;
        std::function<void(CBitWriter&)> elements;
    };
    // Writes a single channel element up to the end of its window data. The caller goes on with
    // the sections or, when maxSfb is 0, directly with the pulse flag.
    auto sceHeader = [](CBitWriter& w, int maxSfb) {
        w.Put(0, 3);
        w.Put(0, 4);
        w.Put(100, 8);
        w.Put(0, 4); // reserved, ONLY_LONG, sine
        w.Put(static_cast<uint32_t>(maxSfb), 6);
        w.Put(0, 1);
    };
    const Case cases[] = {
        // clang-format off
        {"max_sfb beyond the bands", 1, [&](CBitWriter& w) { sceHeader(w, 60); w.Put(0, 3); }},
        {"section past max_sfb", 1,
         [&](CBitWriter& w) {
             sceHeader(w, 2);
             w.Put(1, 4);  // codebook 1
             // The section would end at band 5 although max_sfb is 2.
             w.Put(5, 5);  // 5 bands
         }},
        {"TNS order above the maximum", 1,
         [&](CBitWriter& w) {
             sceHeader(w, 0);
             w.Put(0, 1);   // no pulse
             w.Put(1, 1);   // TNS
             w.Put(1, 2);   // one filter
             w.Put(0, 1);   // 3-bit coefficients
             w.Put(10, 6);  // length
             w.Put(20, 5);  // order
             w.Put(0, 2);   // direction, no compression
             // All 20 coefficients are present, so the order is what is wrong and not a lack of
             // bits.
             for (int i = 0; i < 20; ++i) w.Put(1, 3);
             w.Put(0, 1);
         }},
        {"pulse beyond the bands", 1,
         [&](CBitWriter& w) {
             sceHeader(w, 0);
             w.Put(1, 1);   // pulse data
             w.Put(0, 2);   // one pulse
             w.Put(60, 6);  // start band
             w.Put(0, 5);
             w.Put(1, 4);
             w.Put(0, 2);
         }},
        {"escape prefix longer than eight", 1,
         [&](CBitWriter& w) {
             sceHeader(w, 1);
             w.Put(11, 4);     // escape codebook
             w.Put(1, 5);      // for one band
             w.Put(0, 1);      // scale factor delta 0
             w.Put(0, 3);      // no pulse, TNS, gain control
             w.Put(0x1C2, 9);  // the pair (16, 0)
             w.Put(0, 1);      // positive
             w.Put(0x3FF, 10); // ten escape ones
             // The first zero closes the prefix, and enough bits follow for the fourteen of its
             // value, so the input does not simply end inside the escape.
             w.Put(0, 16);
         }},
        {"coupling channel element", 1, [](CBitWriter& w) { w.Put(2, 3); w.Put(0, 16); }},
        {"two channels in a mono stream", 1, SilentCpe},
        {"three channels in a stereo stream", 2, [](CBitWriter& w) { SilentCpe(w); SilentSce(w); }},
        {"reserved M/S mode", 2,
         [](CBitWriter& w) {
             w.Put(1, 3);
             w.Put(0, 4);
             w.Put(1, 1);  // common window
             // The whole window data in one go: 1 + 2 + 1 + 6 + 1 bits, all zero.
             w.Put(0, 11);
             w.Put(3, 2);
         }},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDecoder d;
        EXPECT_EQ(d.Decode(Frame(c.channelConfig, Block(c.elements))), 5);
        // A refused frame is not consumed. A host that offers the same bytes again gets the same
        // error, so it has to step ahead itself.
        EXPECT_EQ(d.m_consumed, 0);
    }
}

// One long band of codebook 11 whose first pair is (16, 0): the escape of the 16 has
// `ones` prefix ones, a zero and ones + 4 bits of value, all set.
std::vector<uint8_t> EscapeBlock(int ones, int gain = 100)
{
    return Block([ones, gain](CBitWriter& w) {
        w.Put(0, 3);
        w.Put(0, 4);
        w.Put(gain, 8);
        w.Put(0, 4);
        w.Put(1, 6); // max_sfb 1
        w.Put(0, 1);
        w.Put(11, 4);
        w.Put(1, 5);
        w.Put(0, 1);
        w.Put(0, 3);
        w.Put(0x1C2, 9);
        w.Put(0, 1);
        // For three ones this is 16 - 2 = 14, binary 1110, in four bits. The value below is then
        // 127 in seven bits, which makes 2^7 + 127 = 255.
        w.Put((1u << (ones + 1)) - 2, ones + 1); // the ones and the closing zero
        w.Put((1u << (ones + 4)) - 1, ones + 4);
        // Band 0 is four values wide at 44.1 kHz, so codebook 11 codes it as two pairs.
        w.Put(0, 4); // the second pair: (0, 0)
    });
}

TEST(SonvelApi, EscapesUpToTheLongestAreReadWithTheirLength)
{
    // 16 + 15 = 31, 2^7 + 127 = 255 and 2^12 + 4095 = 8191, the largest value: each is read
    // to its last bit (the pair after it and the end of the block line up), and the peaks
    // follow the values' 4/3 powers.
    struct Case {
        int ones;
        double value;
    };
    // The largest value must come first: its peak becomes the reference the other two are measured
    // against.
    const Case cases[] = {{8, 8191}, {0, 31}, {3, 255}};
    double largestPeak = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ones);
        CDecoder d;
        // Gain 130 scales by 2^(30/4), about 181. One coefficient peaks at no more than 1/1024 of
        // its size, so 8191 stays below about 29200, short of clipping, while 31 still reaches
        // some 17 units at most.
        ASSERT_EQ(d.Decode(Frame(1, EscapeBlock(c.ones, 130))), 0);
        int peak = 0;
        for (int i = 0; i < 1024; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(d.m_pcm[i])));
        if (largestPeak == 0)
            largestPeak = peak;
        const double expected = largestPeak * std::pow(c.value / 8191, 4.0 / 3);
        // The extra 1 allows for rounding to whole samples, which weighs most on the small peak of
        // 31.
        EXPECT_NEAR(peak, expected, 0.1 * expected + 1);
    }
}

TEST(SonvelApi, AnEscapeBeyondTheLongestIsAnError)
{
    CDecoder d;
    // Nine ones and thirteen value bits would give 2^13 + 8191 = 16383. The block is otherwise
    // built like the ones accepted above, so only the escape's length can cause the error.
    EXPECT_NE(d.Decode(Frame(1, EscapeBlock(9))), 0);
}

TEST(SonvelApi, FrameShorterThanItsBlockIsAnErrorNotAShortRead)
{
    const std::vector<uint8_t> block = Block(SilentSce);
    // The header claims 9 bytes where the frame has 11, which cuts the four-byte block in half.
    std::vector<uint8_t> frame = AdtsHeader(1, kSf44k, 1, static_cast<int>(7 + block.size() - 2));
    frame.insert(frame.end(), block.begin(), block.end());
    CDecoder d;
    // The missing bytes do follow in the buffer, with a good frame after them. A decoder that read
    // on past the stated length would succeed, so 5 shows that it stops at the frame's end.
    EXPECT_EQ(d.Decode(Join({frame, Frame(1, block)})), 5);
}

TEST(SonvelApi, ChannelConfigurationZeroTakesTheChannelsOfTheFirstBlock)
{
    CDecoder d;
    ASSERT_EQ(d.Decode(Frame(0, Block(SilentCpe))), 0);
    EXPECT_EQ(d.ctx()->channels, 2);
    EXPECT_EQ(d.m_produced, 4096);
    // Later headers do not change the mapping.
    ASSERT_EQ(d.Decode(Frame(1, Block(SilentCpe))), 0);
    // As a first frame, a pair under a mono header is refused; here the two channels were already
    // settled by the first block.
    EXPECT_EQ(d.ctx()->channels, 2);
    EXPECT_EQ(d.m_produced, 4096);

    CDecoder empty;
    EXPECT_EQ(empty.Decode(Frame(0, Block([](CBitWriter&) {}))), 5) << "no channels at all";
}

TEST(SonvelApi, MissingChannelIsSilence)
{
    // A stereo stream whose block carries only one channel.
    CDecoder d;
    ASSERT_EQ(d.Decode(Frame(2, Block(SilentSce))), 0);
    // The output keeps the stereo size, with 1024 samples for the channel the block left out.
    ASSERT_EQ(d.m_produced, 4096);
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(d.m_pcm[i], 0) << i;
}
