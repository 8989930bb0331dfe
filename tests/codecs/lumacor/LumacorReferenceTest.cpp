// Every picture Lumacor decodes from an FFmpeg-made stream is compared with
// libavcodec's decode of the same stream.
#include "CLumacorRunner.h"
#include "Mpeg4Streams.h"
#include "Lumacor.h"
#include "Reconstruction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <cstdlib>
#include <string>

namespace {

struct Case {
    const char* name;
    EncodeOptions options;
    bool exact;         // identical pictures expected
    double minimumPsnr; // otherwise: the least PSNR against the reference
    int maximumError;   // and the largest sample difference
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class LumacorVersusLibavcodec : public ::testing::TestWithParam<Case>
{
protected:
    static void TearDownTestSuite() { MP4_Dec_Init(0); }
};

EncodeOptions Options(int w, int h, int frames, int gop, int q)
{
    EncodeOptions o;
    o.width = w;
    o.height = h;
    o.frames = frames;
    o.gop = gop;
    o.qscale = q;
    return o;
}

EncodeOptions With(EncodeOptions o, void (*change)(EncodeOptions&))
{
    change(o);
    return o;
}

TEST_P(LumacorVersusLibavcodec, DecodesEveryPictureLikeTheReference)
{
    const Case& c = GetParam();
    const auto packets = EncodeMpeg4(c.options);
    ASSERT_FALSE(packets.empty());
    const auto expected = ReferenceDecode(packets);
    // Every set of primitives a processor may be given must reproduce the reference, and
    // give the plain set's pictures exactly, also where the reference allows a difference.
    std::vector<Picture> plain;
    for (const lumacor::PrimitiveSet set : lumacor::kAllPrimitiveSets) {
        SCOPED_TRACE(std::string(lumacor::PrimitiveSetName(set)) + " primitives");
        MP4_Dec_Init(0);
        if (lumacor::FillPrimitives(lumacor::g_reconstruction, set) != set) {
            continue; // a set this processor lacks
        }
        CLumacorRunner runner(c.options.width, c.options.height);
        ASSERT_NE(runner.Handle(), nullptr);
        const auto actual = runner.DecodeAll(packets);
        ASSERT_EQ(expected.size(), static_cast<size_t>(c.options.frames));
        ASSERT_EQ(actual.size(), expected.size());
        if (set == lumacor::PrimitiveSet::kPlain) {
            plain = actual;
        }
        for (size_t i = 0; i < actual.size(); ++i) {
            const Difference fromPlain = Compare(actual[i], plain[i]);
            ASSERT_EQ(fromPlain.differingSamples, 0)
                << "picture " << i << ": differs from the plain set's at " << fromPlain.where;
            const Difference d = Compare(actual[i], expected[i]);
            // A decode that merely agrees with the reference on garbage would not do.
            const Picture source =
                MakeTestPicture(c.options.width, c.options.height, static_cast<int>(i), c.options.seed, c.options.pan);
            EXPECT_GT(Compare(actual[i], source).psnr, 20.0) << "picture " << i;
            if (getenv("LUMACOR_TEST_VERBOSE") != nullptr) {
                printf("%s picture %zu: %lld samples differ, max %d, PSNR %.2f; source PSNR %.2f\n", c.name, i,
                       static_cast<long long>(d.differingSamples), d.maxAbs, d.psnr, Compare(actual[i], source).psnr);
            }
            if (c.exact) {
                ASSERT_EQ(d.differingSamples, 0) << "picture " << i << ": first difference at " << d.where << ", max "
                                                 << d.maxAbs << ", PSNR " << d.psnr;
            } else {
                ASSERT_GE(d.psnr, c.minimumPsnr) << "picture " << i << ": first difference at " << d.where;
                ASSERT_LE(d.maxAbs, c.maximumError) << "picture " << i << ": first difference at " << d.where;
            }
        }
    }
}

// MPEG-quantised intra blocks are the one known difference: the reference applies
// mismatch control to them and Lumacor does not, which moves single samples by one
// and lets that drift through the predicted pictures of a GOP. The threshold is a
// PSNR of at least 50 dB against the reference and no sample off by more than 2.
const Case kCases[] = {
    // clang-format off
    {"IntraOnly", Options(176, 144, 4, 1, 4), true, 0, 0},
    {"GopOfTwelve", Options(352, 288, 16, 12, 4), true, 0, 0},
    {"FourVectors", With(Options(352, 288, 10, 12, 3), [](EncodeOptions& o) { o.fourMv = true; }), true, 0, 0},
    {"ResyncMarkers", With(Options(352, 288, 8, 12, 4), [](EncodeOptions& o) { o.packetBytes = 400; }), true, 0, 0},
    {"LowestQuantiser", Options(176, 144, 6, 12, 1), true, 0, 0},
    {"HighestQuantiser", Options(352, 288, 8, 12, 31), true, 0, 0},
    {"Hd720", Options(1280, 720, 4, 12, 5), true, 0, 0},
    // A grainy camera's long GOP at the finest quantiser: nearly every block coded with many
    // levels and escapes, at a size whose rows are asked for ahead of the macroblocks.
    {"Hd720LongGopFinestQuantiserGrain", With(Options(1280, 720, 6, 250, 2), [](EncodeOptions& o) { o.grain = 5; }), true, 0, 0},
    {"AdaptiveQuantisation", With(Options(352, 288, 12, 6, 4), [](EncodeOptions& o) { o.adaptiveQuant = true; o.fourMv = true; }), true, 0, 0},
    {"FourVectorsOddSizeAcrossTheEdges", With(Options(208, 120, 10, 12, 18), [](EncodeOptions& o) { o.fourMv = true; o.packetBytes = 1193; o.pan = 3; o.seed = 29; }), true, 0, 0},
    {"Hd1080FourVectorsFastMotion", With(Options(1920, 1080, 3, 12, 6), [](EncodeOptions& o) { o.fourMv = true; o.pan = 8; }), true, 0, 0},
    {"FastMotionAcrossTheEdges", With(Options(352, 288, 8, 12, 4), [](EncodeOptions& o) { o.pan = 8; o.fourMv = true; }), true, 0, 0},
    {"InterlacedFastMotion", With(Options(352, 288, 8, 12, 4), [](EncodeOptions& o) { o.pan = 8; o.interlaced = true; }), true, 0, 0},
    {"InterlacedAlternateScan", With(Options(352, 288, 8, 12, 4), [](EncodeOptions& o) { o.interlaced = true; o.alternateScan = true; }), true, 0, 0},
    {"WidthNotMultipleOf16", Options(168, 120, 8, 12, 3), true, 0, 0},
    {"InterlacedFourVectors", With(Options(352, 288, 8, 12, 3), [](EncodeOptions& o) { o.interlaced = true; o.fourMv = true; }), true, 0, 0},
    {"Hd1080HeightNotMultipleOf16", Options(1920, 1080, 4, 12, 6), true, 0, 0},
    {"MpegQuantisation", With(Options(352, 288, 8, 12, 4), [](EncodeOptions& o) { o.mpegQuant = true; }), false, 50, 2},
    {"MpegQuantisationLongGop", With(Options(352, 288, 30, 250, 2), [](EncodeOptions& o) { o.mpegQuant = true; o.fourMv = true; }), false, 50, 2},
    {"MpegQuantisationMatricesInTheStream", With(Options(352, 288, 10, 12, 3), [](EncodeOptions& o) { o.mpegQuant = true; o.customMatrices = true; }), false, 50, 2},
    {"MpegQuantisationLowestQuantiserSaturates", With(Options(176, 144, 8, 12, 1), [](EncodeOptions& o) { o.mpegQuant = true; o.customMatrices = true; o.pan = 6; }), false, 50, 2},
    {"MpegQuantisationAdaptive", With(Options(352, 288, 12, 6, 4), [](EncodeOptions& o) { o.mpegQuant = true; o.adaptiveQuant = true; }), false, 50, 2},
    {"MpegQuantisationInterlacedAlternateScan", With(Options(352, 288, 8, 12, 4), [](EncodeOptions& o) { o.mpegQuant = true; o.interlaced = true; o.alternateScan = true; }), false, 50, 2},
    {"MpegQuantisationHd1080", With(Options(1920, 1080, 4, 250, 2), [](EncodeOptions& o) { o.mpegQuant = true; }), false, 50, 2},
    {"Interlaced", With(Options(352, 288, 8, 12, 4), [](EncodeOptions& o) { o.interlaced = true; }), true, 0, 0},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Streams, LumacorVersusLibavcodec, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
