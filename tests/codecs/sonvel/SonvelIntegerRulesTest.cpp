// The integer rules inside the decoder: dequantisation, the noise generator, the inverse
// transform's scale, and which window sequences a transient stream exercises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "AacChannelStream.h"
#include "AacFixtures.h"
#include "AacSpectral.h"
#include "AacState.h"
#include "AacSynthesis.h"
#include "AacSynthesisKernels.h"
#include "AacTables.h"
#include "Sonvel.h"

using namespace aactest;

TEST(SonvelIntegerRules, DequantisationCarriesFiveFractionBits)
{
    struct Case {
        int32_t q;
        int32_t sf;
        double expected;
    };
    const Case cases[] = {
        {1, 100, 32},
        {-1, 100, -32},
        {8, 100, 512},
        {1, 104, 64},
        {1, 96, 16},
        {3, 101, 32 * std::pow(3.0, 4.0 / 3.0) * std::pow(2.0, 0.25)},
        {8191, 100, 32 * std::pow(8191.0, 4.0 / 3.0)},
        {-700, 90, -32 * std::pow(700.0, 4.0 / 3.0) * std::pow(2.0, -2.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.q << " @ " << c.sf);
        EXPECT_NEAR(sonvel::DequantizeValue(c.q, c.sf), c.expected, 1.0);
    }
    EXPECT_EQ(sonvel::DequantizeValue(8191, 255), INT32_MAX) << "saturates";
    EXPECT_EQ(sonvel::DequantizeValue(1, 0), 0) << "below one unit";
}

TEST(SonvelIntegerRules, NoiseGeneratorStartsAtTheUpperHalfOfTheIncrement)
{
    const uint32_t first = sonvel::NextNoise(0);
    EXPECT_EQ(static_cast<int32_t>(first) >> 16, 15470);
    EXPECT_EQ(sonvel::NextNoise(first), first * 1664525u + 1013904223u);
}

TEST(SonvelIntegerRules, NoiseBandsGetTheEnergyOfTheirScaleFactor)
{
    AAC_DEC_Context* ctx = nullptr;
    ASSERT_EQ(AAC_DEC_Open(&ctx), 0);
    AAC_DEC_State& st = *ctx->state;
    st.sfIndex = 4; // 44.1 kHz: band 0 has 4 values, band 20 has 12
    sonvel::ChannelData& c = st.ch[0];
    c.ics.windowSequence = sonvel::kOnlyLong;
    c.ics.maxSfb = 21;
    c.ics.numWindowGroups = 1;
    c.ics.windowGroupLength[0] = 1;
    c.noiseBands = 1;
    struct Case {
        int band;
        int first;
        int count;
        int16_t energy;
    };
    const Case cases[] = {{0, 0, 4, 0}, {20, 132, 12, 8}, {20, 132, 12, -7}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "band " << k.band << ", energy " << k.energy);
        for (int b = 0; b < c.ics.maxSfb; ++b)
            c.codebook[b] = 0;
        c.codebook[k.band] = sonvel::kNoiseHcb;
        c.scaleFactor[k.band] = k.energy;
        sonvel::ApplyNoise(st, 0, false);
        double energy = 0;
        for (int i = k.first; i < k.first + k.count; ++i)
            energy += static_cast<double>(c.coef[i]) * c.coef[i];
        // 2^(n/2) in the standard's units is 1024 x 2^(n/2) with five fraction bits.
        EXPECT_NEAR(energy / (1024 * std::pow(2.0, k.energy / 2.0)), 1.0, 0.02);
    }
    AAC_DEC_Close(ctx);
}

TEST(SonvelIntegerRules, MidSideSaturatesNearFullScale)
{
    struct Case {
        int32_t left, right, expectedLeft, expectedRight;
    };
    const Case cases[] = {
        {1 << 30, 1 << 30, 2147483646, 0},
        {-(1 << 30), 1 << 30, 0, -2147483648},
        {INT32_MIN, INT32_MIN, -2147483648, 0},
        {1000, -300, 700, 1300},
    };
    AAC_DEC_Context* ctx = nullptr;
    ASSERT_EQ(AAC_DEC_Open(&ctx), 0);
    AAC_DEC_State& st = *ctx->state;
    st.sfIndex = 4;
    st.commonWindow = 1;
    st.msMaskPresent = 2;
    st.ch[0].ics.windowSequence = sonvel::kOnlyLong;
    st.ch[0].ics.maxSfb = 1;
    st.ch[0].codebook[0] = 1;
    st.ch[1].ics = st.ch[0].ics;
    st.ch[1].codebook[0] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.right);
        st.ch[0].coef[0] = c.left;
        st.ch[1].coef[0] = c.right;
        sonvel::StereoProcess(st);
        EXPECT_EQ(st.ch[0].coef[0], c.expectedLeft);
        EXPECT_EQ(st.ch[1].coef[0], c.expectedRight);
    }
    AAC_DEC_Close(ctx);
}

TEST(SonvelIntegerRules, SingleCoefficientGivesTheStandardsTimeSignal)
{
    AAC_DEC_Context* ctx = nullptr;
    ASSERT_EQ(AAC_DEC_Open(&ctx), 0);
    sonvel::ChannelData& c = ctx->state->ch[0];
    c.ics.windowSequence = sonvel::kOnlyLong;
    c.ics.windowShape = 0;
    const double x = 1000000.0;
    const int k = 10;
    c.coef[k] = static_cast<int32_t>(32 * x);
    std::vector<int16_t> out(1024);
    sonvel::SynthesizeChannel(ctx, 0, 0);
    sonvel::EmitPcm(*ctx->state, 1, out.data());
    int largest = 0;
    for (int n = 0; n < 1024; ++n) {
        const double expected =
            std::sin(M_PI * (n + 0.5) / 2048) * (2.0 / 2048) * x * std::cos(2 * M_PI * (n + 512.5) * (k + 0.5) / 2048);
        ASSERT_NEAR(out[n], expected, 1.0) << n;
        largest = std::max(largest, std::abs(static_cast<int>(out[n])));
    }
    EXPECT_EQ(largest, 970);
    AAC_DEC_Close(ctx);
}

TEST(SonvelIntegerRules, Dct4MatchesTheDefinitionWithEveryKernelSet)
{
    std::vector<const sonvel::SynthesisKernels*> sets = {&sonvel::PlainSynthesisKernels()};
    if (sonvel::Avx2SynthesisKernels() != nullptr)
        sets.push_back(sonvel::Avx2SynthesisKernels());
    if (sonvel::Avx512SynthesisKernels() != nullptr)
        sets.push_back(sonvel::Avx512SynthesisKernels());
    for (size_t set = 0; set < sets.size(); ++set) {
        for (int size : {128, 1024}) {
            SCOPED_TRACE(testing::Message() << "kernel set " << set << ", size " << size);
            for (int shift : {1, 12}) { // full scale and quiet
                std::vector<int32_t> data(size);
                std::vector<int32_t> scratch(size);
                uint32_t seed = 9;
                for (int i = 0; i < size; ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    data[i] = static_cast<int32_t>(seed) >> shift;
                }
                const std::vector<int32_t> input = data;
                sonvel::Dct4(data.data(), size, scratch.data(), *sets[set]);
                for (int n = 0; n < size; n += 7) {
                    double sum = 0;
                    for (int i = 0; i < size; ++i)
                        sum += input[i] * std::cos(M_PI / size * (n + 0.5) * (i + 0.5));
                    ASSERT_NEAR(data[n], sum / (2 * size), 8.0) << n;
                }
            }
        }
    }
}

TEST(SonvelIntegerRules, TransientStreamUsesEveryWindowSequenceAndShape)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::vector<uint8_t> adts =
        EncodeAdts("aevalsrc='0.9*exp(-15*mod(t,0.3))*(sin(2*PI*800*t)+0.5*sin(2*PI*5000*t))/1.5':s=44100", 1, 44100,
                   2.0, "-aac_pns 0 -aac_is 0 -b:a 96k");
    ASSERT_FALSE(adts.empty());
    AAC_DEC_Context* ctx = nullptr;
    ASSERT_EQ(AAC_DEC_Open(&ctx), 0);
    std::set<int> sequences;
    std::set<int> shapes;
    bool tns = false;
    std::vector<int16_t> pcm(2048);
    for (const auto& frame : SplitAdts(adts)) {
        int32_t consumed = 0;
        int32_t produced = 0;
        ASSERT_EQ(
            AAC_DEC_Decode(ctx, frame.data(), pcm.data(), static_cast<int32_t>(frame.size()), &consumed, &produced), 0);
        sequences.insert(ctx->state->ch[0].ics.windowSequence);
        shapes.insert(ctx->state->ch[0].ics.windowShape);
        tns = tns || ctx->tnsUsed;
    }
    AAC_DEC_Close(ctx);
    EXPECT_EQ(sequences, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(shapes, (std::set<int>{0, 1}));
    EXPECT_TRUE(tns);
}

namespace {

// The vector sets this processor runs, named.
std::vector<std::pair<const char*, const sonvel::SynthesisKernels*>> SimdSets()
{
    std::vector<std::pair<const char*, const sonvel::SynthesisKernels*>> sets;
    if (sonvel::Avx2SynthesisKernels() != nullptr)
        sets.emplace_back("AVX2", sonvel::Avx2SynthesisKernels());
    if (sonvel::Avx512SynthesisKernels() != nullptr)
        sets.emplace_back("AVX-512", sonvel::Avx512SynthesisKernels());
    return sets;
}

void ExpectKernelsEqualThePlainOnes(const sonvel::SynthesisKernels* simd)
{
    const sonvel::SynthesisKernels& plain = sonvel::PlainSynthesisKernels();
    // Odd counts reach the scalar tails; the extremes reach the saturation.
    const int count = 1024 + 13;
    std::vector<int32_t> x(count), w(count), add(count);
    uint32_t seed = 3;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        x[i] = static_cast<int32_t>(seed);
        seed = seed * 1664525u + 1013904223u;
        w[i] = static_cast<int32_t>(seed & 0x7FFFFFFF);
        seed = seed * 1664525u + 1013904223u;
        add[i] = static_cast<int32_t>(seed) >> 1;
    }
    x[0] = INT32_MAX;
    x[1] = INT32_MIN;
    add[2] = INT32_MAX;
    add[3] = INT32_MIN;
    add[4] = 8 * 32768 - 4;
    add[5] = 8 * 32768 - 5;
    add[6] = -8 * 32768 - 5;

    std::vector<int32_t> a(count), b(count);
    plain.windowAdd(x.data(), w.data(), add.data() + 7, a.data(), count - 7);
    simd->windowAdd(x.data(), w.data(), add.data() + 7, b.data(), count - 7);
    EXPECT_EQ(a, b);
    plain.window(x.data(), w.data(), a.data(), count);
    simd->window(x.data(), w.data(), b.data(), count);
    EXPECT_EQ(a, b);
    plain.reverseNegate(x.data(), a.data(), count);
    simd->reverseNegate(x.data(), b.data(), count);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[count - 1], -INT32_MAX);
    EXPECT_EQ(a[count - 2], INT32_MIN) << "the negation wraps";
    EXPECT_EQ(a[0], -x[count - 1]);
    // Windowing of the negated values, mirrored or not, with and without the sum (past the
    // extreme sums, as for windowAdd); the wrapped INT32_MIN included.
    for (bool reversed : {false, true}) {
        for (const int32_t* sum : {static_cast<const int32_t*>(nullptr), static_cast<const int32_t*>(add.data() + 7)}) {
            plain.windowNegated(x.data(), reversed, w.data(), sum, a.data(), count - 7);
            simd->windowNegated(x.data(), reversed, w.data(), sum, b.data(), count - 7);
            EXPECT_EQ(a, b) << "reversed " << reversed << ", sum " << (sum != nullptr);
        }
    }
    plain.windowNegated(x.data(), true, w.data(), nullptr, a.data(), count);
    EXPECT_EQ(a[count - 1], static_cast<int32_t>((-static_cast<int64_t>(INT32_MAX) * w[count - 1]) >> 32));
    EXPECT_EQ(a[count - 2], static_cast<int32_t>((static_cast<int64_t>(INT32_MIN) * w[count - 2]) >> 32));

    // Noise scaling: values within the band's root, the factors the noise bands make of it,
    // shifts from saturating both ways to vanishing.
    for (int64_t root : {1, 181, 32768, 1 << 20}) {
        const int32_t limit = static_cast<int32_t>(std::min<int64_t>(root, 32767));
        std::vector<int32_t> noise(count);
        for (int i = 0; i < count; ++i)
            noise[i] = static_cast<int32_t>(x[i] % (limit + 1));
        noise[0] = limit;
        noise[1] = -limit;
        for (int k = 0; k < 4; ++k) {
            const int64_t factor = (static_cast<int64_t>(sonvel::kPow14[k]) << 30) / root;
            for (int shift : {1, 20, 40, 62}) {
                std::vector<int32_t> c = noise, d = noise;
                plain.scaleNoise(c.data(), count, factor, shift);
                simd->scaleNoise(d.data(), count, factor, shift);
                EXPECT_EQ(c, d) << "root " << root << ", gain " << k << ", shift " << shift;
            }
        }
    }

    // Mid/side over full-range values (most past the near-full limit) and over quarter-range
    // ones (the plain sums).
    for (int down : {0, 2}) {
        std::vector<int32_t> l1(count), r1(count);
        for (int i = 0; i < count; ++i) {
            l1[i] = x[i] >> down;
            r1[i] = add[i] >> down;
        }
        std::vector<int32_t> l2 = l1, r2 = r1;
        plain.midSide(l1.data(), r1.data(), count);
        simd->midSide(l2.data(), r2.data(), count);
        EXPECT_EQ(l1, l2) << "down " << down;
        EXPECT_EQ(r1, r2) << "down " << down;
    }

    // Dequantisation over quantised values of every size (most small, some past the table,
    // the extremes), from saturating to vanishing shifts.
    std::vector<int32_t> quantised(count);
    for (int i = 0; i < count; ++i)
        quantised[i] = i % 3 == 0 ? x[i] : (i % 3 == 1 ? x[i] >> 18 : x[i] >> 27);
    quantised[7] = 0;
    std::fill(quantised.begin() + 16, quantised.begin() + 40, 0); // a run of zeros
    quantised[8] = 8191;
    quantised[9] = -8191;
    for (int shift : {1, 12, 20, 38, 62}) {
        for (int k = 0; k < 4; ++k) {
            std::vector<int32_t> c = quantised, d = quantised;
            plain.dequantize(c.data(), count, sonvel::kPow14[k], shift);
            simd->dequantize(d.data(), count, sonvel::kPow14[k], shift);
            EXPECT_EQ(c, d) << "shift " << shift << ", gain " << k;
        }
    }
    // Only magnitudes below 16 (the common case, which takes its own path), 12 wide so the
    // last four are a half step; the value past the band must stay untouched.
    std::vector<int32_t> small = {0, 1, -1, 7, -8, 8, 15, -15, 3, 0, -9, 14, 12345};
    for (int shift : {1, 20, 38}) {
        std::vector<int32_t> c = small, d = small;
        plain.dequantize(c.data(), 12, sonvel::kPow14[3], shift);
        simd->dequantize(d.data(), 12, sonvel::kPow14[3], shift);
        EXPECT_EQ(c, d) << "small values, shift " << shift;
        EXPECT_EQ(d[12], 12345);
    }

    // Full-scale spectra through the transform's first and last steps: each pairs values
    // from opposite ends of its input, and the long first step also halves sums that
    // exceed 32 bits.
    for (int size : {128, 1024}) {
        const bool isLong = size == 1024;
        const int32_t* pre = isLong ? sonvel::kPreTwiddleLong : sonvel::kPreTwiddleShort;
        const uint16_t* rev = isLong ? sonvel::kBitReverseLong : sonvel::kBitReverseShort;
        const int32_t* post = isLong ? sonvel::kPostTwiddleLong : sonvel::kPostTwiddleShort;
        std::vector<int32_t> c(size), d(size);
        plain.preTwiddle(x.data(), pre, rev, c.data(), size);
        simd->preTwiddle(x.data(), pre, rev, d.data(), size);
        EXPECT_EQ(c, d) << "first step, size " << size;
        plain.postTwiddle(x.data(), post, c.data(), size);
        simd->postTwiddle(x.data(), post, d.data(), size);
        EXPECT_EQ(c, d) << "last step, size " << size;
    }

    // The long transform with and without the vector pass of span 2, on full-scale input:
    // like the other vector passes it divides each term by 4 before the sums, which moves an
    // output by a unit or two at most (the whole decoder's PCM by one LSB at most).
    {
        sonvel::SynthesisKernels scalarSpan2 = *simd;
        scalarSpan2.fftPass4Span2 = nullptr;
        std::vector<int32_t> c(x.begin(), x.begin() + 1024), d = c, scratch(1024);
        sonvel::Dct4(c.data(), 1024, scratch.data(), scalarSpan2);
        sonvel::Dct4(d.data(), 1024, scratch.data(), *simd);
        int64_t largest = 0;
        for (int i = 0; i < 1024; ++i)
            largest = std::max<int64_t>(largest, std::abs(static_cast<int64_t>(c[i]) - d[i]));
        EXPECT_LE(largest, 2) << "pass of span 2";
    }

    std::vector<int16_t> p(2 * count), q(2 * count);
    plain.toPcm(add.data(), p.data(), count);
    simd->toPcm(add.data(), q.data(), count);
    EXPECT_EQ(p, q);
    EXPECT_EQ(p[2], 32767);
    EXPECT_EQ(p[3], -32768);
    EXPECT_EQ(p[4], 32767);
    EXPECT_EQ(p[5], 32767) << "written as 32767 by rounding";
    plain.toPcmStereo(add.data(), x.data(), p.data(), count);
    simd->toPcmStereo(add.data(), x.data(), q.data(), count);
    EXPECT_EQ(p, q);
}

} // namespace

TEST(SonvelIntegerRules, SimdSynthesisKernelsEqualThePlainOnes)
{
    const auto sets = SimdSets();
    if (sets.empty())
        GTEST_SKIP() << "no vector set on this processor";
    for (const auto& [name, set] : sets) {
        SCOPED_TRACE(name);
        ExpectKernelsEqualThePlainOnes(set);
    }
}

// Bands of the small-value codebooks look their values up in a row of 16 magnitudes made for
// their scale factor: every set must give what dequantising each value gives, for every
// width a band has (the vector steps' tails included) and scale factors from vanishing to
// saturating.
// A long window's synthesis in one step, in every set that has it, against the post-twiddle,
// windowing and overlap-add done one after the other: full-scale values (INT32_MIN among the
// outputs, whose negation wraps), both window shapes, the overlap read and rewritten in place.
TEST(SonvelIntegerRules, LongWindowInOneStepEqualsTheStepsApart)
{
    const sonvel::SynthesisKernels& plain = sonvel::PlainSynthesisKernels();
    std::vector<const sonvel::SynthesisKernels*> sets = {&plain};
    for (const auto& named : SimdSets())
        sets.push_back(named.second);
    std::vector<int32_t> z(1024), overlap(1024);
    uint32_t seed = 11;
    for (int i = 0; i < 1024; ++i) {
        seed = seed * 1664525u + 1013904223u;
        z[i] = static_cast<int32_t>(seed);
        seed = seed * 1664525u + 1013904223u;
        overlap[i] = static_cast<int32_t>(seed) >> 2;
    }
    z[0] = INT32_MIN;
    z[1] = INT32_MIN;
    z[1022] = INT32_MAX;
    z[1023] = INT32_MIN;

    for (int shapes = 0; shapes < 4; ++shapes) {
        const int32_t* rise = (shapes & 1) ? sonvel::kKbdLong : sonvel::kSineLong;
        const int32_t* fall = (shapes & 2) ? sonvel::kKbdLongFall : sonvel::kSineLongFall;
        std::vector<int32_t> y(1024), expectedOut(1024), expectedOverlap = overlap;
        plain.postTwiddle(z.data(), sonvel::kPostTwiddleLong, y.data(), 1024);
        plain.windowAdd(y.data() + 512, rise, expectedOverlap.data(), expectedOut.data(), 512);
        plain.windowNegated(y.data() + 512, true, rise + 512, expectedOverlap.data() + 512, expectedOut.data() + 512,
                            512);
        plain.windowNegated(y.data(), true, fall, nullptr, expectedOverlap.data(), 512);
        plain.windowNegated(y.data(), false, fall + 512, nullptr, expectedOverlap.data() + 512, 512);
        int fused = 0;
        for (const sonvel::SynthesisKernels* set : sets) {
            if (set->postTwiddleWindowLong == nullptr)
                continue;
            ++fused;
            std::vector<int32_t> out(1024), next = overlap;
            set->postTwiddleWindowLong(z.data(), sonvel::kPostTwiddleLong, rise, fall, next.data(), out.data());
            EXPECT_EQ(out, expectedOut) << "shapes " << shapes;
            EXPECT_EQ(next, expectedOverlap) << "shapes " << shapes;
        }
        EXPECT_GE(fused, 1);
    }
}

TEST(SonvelIntegerRules, SmallValuesLookedUpEqualTheirDequantisation)
{
    std::vector<std::pair<const char*, const sonvel::SynthesisKernels*>> sets = SimdSets();
    sets.emplace_back("plain", &sonvel::PlainSynthesisKernels());
    for (const auto& [name, set] : sets) {
        for (int sf : {0, 37, 100, 101, 163, 255}) {
            int32_t row[16];
            for (int m = 0; m < 16; ++m)
                row[m] = sonvel::DequantizeValue(m, sf);
            for (int width : {4, 8, 12, 16, 20, 28, 32, 36, 96}) {
                SCOPED_TRACE(testing::Message() << name << ", scale factor " << sf << ", width " << width);
                std::vector<int32_t> x(width + 1);
                for (int i = 0; i < width; ++i)
                    x[i] = (i * 7) % 31 - 15;
                x[width] = 12345; // past the band
                std::vector<int32_t> expected(x);
                for (int i = 0; i < width; ++i)
                    expected[i] = sonvel::DequantizeValue(x[i], sf);
                set->dequantizeSmall(x.data(), width, row);
                EXPECT_EQ(x, expected);
            }
        }
    }
}

namespace {

// The codeword of scale factor delta `delta` (its bits and their count), found by decoding
// the short bit patterns.
std::pair<uint32_t, int> ScaleFactorCodeword(int delta)
{
    for (int length = 1; length <= 12; ++length) {
        for (uint32_t code = 0; code < (1u << length); ++code) {
            const uint32_t top = code << (32 - length);
            const uint8_t bytes[8] = {static_cast<uint8_t>(top >> 24), static_cast<uint8_t>(top >> 16),
                                      static_cast<uint8_t>(top >> 8), static_cast<uint8_t>(top)};
            sonvel::CAacBitReader br(bytes, 8);
            const int found = static_cast<int16_t>(br.Huffman(sonvel::kHuffSf, sonvel::kHuffPrimaryBits));
            if (found == delta && br.Position() == length)
                return {code, length};
        }
    }
    return {0, 0};
}

} // namespace

// Neighbouring bands' scale factor deltas are looked up together where both codewords fit:
// the second belongs to the next band only where that band has spectral codewords as well.
// A band of intensity or noise reads its own kind of value, a band without codewords none.
TEST(SonvelIntegerRules, ScaleFactorsOfMixedBandsGoEachToTheirOwnKind)
{
    struct Case {
        const char* name;
        std::vector<int> codebooks;
    };
    const Case cases[] = {
        {"spectral bands only", {1, 1, 1, 1, 1}},
        {"intensity between", {1, 15, 1, 14, 1}},
        {"no codewords between", {1, 0, 1, 0, 1}},
        {"noise between", {1, 13, 1, 13, 1}},
    };
    // Short codewords, so that two of them fit one look-up; the first noise band's value is
    // a raw 9-bit one.
    const int deltas[] = {2, -1, 3, 1, -2};
    const int firstNoise = 260;
    const int globalGain = 100;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AAC_DEC_Context* ctx = nullptr;
        ASSERT_EQ(AAC_DEC_Open(&ctx), 0);
        AAC_DEC_State& st = *ctx->state;
        st.sfIndex = 4; // 44.1 kHz
        const int bands = static_cast<int>(k.codebooks.size());
        CBitWriter w;
        w.Put(globalGain, 8);
        w.Put(0, 4); // reserved, ONLY_LONG, sine
        w.Put(static_cast<uint32_t>(bands), 6);
        w.Put(0, 1); // no prediction
        for (int cb : k.codebooks) {
            w.Put(static_cast<uint32_t>(cb), 4);
            w.Put(1, 5); // a section of one band
        }
        std::vector<int> expected;
        int sf = globalGain;
        int position = 0;
        int noise = globalGain - 90 - 256;
        bool noiseSeen = false;
        for (int b = 0; b < bands; ++b) {
            const int cb = k.codebooks[b];
            if (cb == 0) {
                expected.push_back(0);
                continue;
            }
            if (cb == sonvel::kNoiseHcb && !noiseSeen) {
                w.Put(firstNoise, 9);
                noiseSeen = true;
                expected.push_back(noise += firstNoise);
                continue;
            }
            const auto [code, length] = ScaleFactorCodeword(deltas[b]);
            ASSERT_GT(length, 0);
            w.Put(code, length);
            if (cb == sonvel::kIntensityHcb || cb == sonvel::kIntensityHcb2) {
                expected.push_back(position += deltas[b]);
            } else if (cb == sonvel::kNoiseHcb) {
                expected.push_back(noise += deltas[b]);
            } else {
                expected.push_back(sf += deltas[b]);
            }
        }
        w.Put(0, 3); // no pulse, TNS or gain control data
        for (int i = 0; i < 16; ++i)
            w.Put(0, 8); // spectral codewords, whatever they decode to
        sonvel::CAacBitReader br(w.Data().data(), static_cast<int32_t>(w.Data().size()));
        sonvel::ReadChannelStream(ctx, br, 0, false);
        for (int b = 0; b < bands; ++b)
            EXPECT_EQ(st.ch[0].scaleFactor[b], expected[b]) << "band " << b;
        AAC_DEC_Close(ctx);
    }
}

// The wider set does the same arithmetic a register at a time, so whole transforms, whose
// vector passes may move the lowest bits away from the plain ones, come out the same as
// with AVX2; both sizes, full scale and quiet, each window and the output step too.
TEST(SonvelIntegerRules, Avx512SetGivesTheAvx2SetsResults)
{
    const sonvel::SynthesisKernels* wide = sonvel::Avx512SynthesisKernels();
    if (wide == nullptr)
        GTEST_SKIP() << "no AVX-512 on this processor";
    const sonvel::SynthesisKernels& avx2 = *sonvel::Avx2SynthesisKernels();
    for (int size : {128, 1024}) {
        for (int shift : {0, 1, 12}) {
            SCOPED_TRACE(testing::Message() << "size " << size << ", down " << shift);
            std::vector<int32_t> a(size), scratch(size);
            uint32_t seed = 17u + static_cast<uint32_t>(shift);
            for (int i = 0; i < size; ++i) {
                seed = seed * 1664525u + 1013904223u;
                a[i] = static_cast<int32_t>(seed) >> shift;
            }
            a[0] = INT32_MAX >> shift;
            a[size - 1] = INT32_MIN >> shift;
            std::vector<int32_t> b = a;
            sonvel::Dct4(a.data(), size, scratch.data(), avx2);
            sonvel::Dct4(b.data(), size, scratch.data(), *wide);
            EXPECT_EQ(a, b);
        }
    }
}
