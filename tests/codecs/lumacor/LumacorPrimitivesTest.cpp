// The reconstruction primitives and their processor variants, the bit reader, the
// coefficient and vector readers, prediction, edge extension and colour conversion.
#include "CBitReader.h"
#include "CWaterMarkReader.h"
#include "CoefficientReading.h"
#include "ColourConversion.h"
#include "DecoderRecords.h"
#include "ImagePlanes.h"
#include "Lumacor.h"
#include "Prediction.h"
#include "Reconstruction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace lumacor;

namespace {

struct alignas(16) Block {
    int16_t v[64];
};

// The transform by its definition, in double precision.
void ReferenceIdct(const int16_t* in, double* out)
{
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double sum = 0;
            for (int v = 0; v < 8; ++v) {
                for (int u = 0; u < 8; ++u) {
                    const double cu = u == 0 ? std::sqrt(0.125) : 0.5;
                    const double cv = v == 0 ? std::sqrt(0.125) : 0.5;
                    sum += cu * cv * in[v * 8 + u] * std::cos((2 * x + 1) * u * M_PI / 16)
                        * std::cos((2 * y + 1) * v * M_PI / 16);
                }
            }
            out[y * 8 + x] = sum;
        }
    }
}

void ForwardDct(const double* in, int16_t* out)
{
    for (int v = 0; v < 8; ++v) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    sum +=
                        in[y * 8 + x] * std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
                }
            }
            const double cu = u == 0 ? std::sqrt(0.125) : 0.5;
            const double cv = v == 0 ? std::sqrt(0.125) : 0.5;
            double c = std::floor(cu * cv * sum + 0.5);
            c = c < -2048 ? -2048 : (c > 2047 ? 2047 : c);
            out[v * 8 + u] = static_cast<int16_t>(c);
        }
    }
}

// The plain primitives alone: their arithmetic against its definition.
class PlainPrimitives : public ::testing::Test
{
protected:
    void SetUp() override { FillPlainPrimitives(m_plain); }
    ReconstructionTable m_plain;
};

// Each processor set (m_set) against the plain one; the plain set itself runs too, so the
// cases that check exact values hold for every set a machine may pick.
class Primitives : public ::testing::TestWithParam<PrimitiveSet>
{
protected:
    void SetUp() override
    {
        FillPlainPrimitives(m_plain);
        if (FillPrimitives(m_set, GetParam()) != GetParam()) {
            ASSERT_EQ(GetParam(), PrimitiveSet::kAvx2) << "every x86-64 processor has SSE2";
            GTEST_SKIP() << "this processor lacks AVX2";
        }
    }
    ReconstructionTable m_plain;
    ReconstructionTable m_set;
};

INSTANTIATE_TEST_SUITE_P(EverySet, Primitives, ::testing::ValuesIn(kAllPrimitiveSets),
                         [](const ::testing::TestParamInfo<PrimitiveSet>& info) {
                             return std::string(PrimitiveSetName(info.param));
                         });

struct AccuracyCase {
    int low;
    int high;
    int sign;
};

// The accuracy an integer IDCT for video must reach (peak error, mean squared and
// mean errors per position and overall, on random blocks of three input ranges).
TEST_F(PlainPrimitives, IdctIsAccurateAgainstTheExactTransform)
{
    const AccuracyCase cases[] = {{-256, 255, 1}, {-5, 5, 1}, {-300, 300, 1}, {-256, 255, -1}};
    std::mt19937 random(1180);
    for (const AccuracyCase& c : cases) {
        double squared[64] = {};
        double mean[64] = {};
        int peak = 0;
        const int blocks = 10000;
        for (int n = 0; n < blocks; ++n) {
            double pixels[64];
            std::uniform_int_distribution<int> dist(c.low, c.high);
            for (double& p : pixels) {
                p = c.sign * dist(random);
            }
            Block in;
            ForwardDct(pixels, in.v);
            double exact[64];
            ReferenceIdct(in.v, exact);
            Block ours = in;
            m_plain.idct8x8(ours.v);
            for (int i = 0; i < 64; ++i) {
                double e = std::floor(exact[i] + 0.5);
                e = e < -256 ? -256 : (e > 255 ? 255 : e);
                const int o = ours.v[i] < -256 ? -256 : (ours.v[i] > 255 ? 255 : ours.v[i]);
                const double d = o - e;
                squared[i] += d * d;
                mean[i] += d;
                peak = std::max(peak, static_cast<int>(std::abs(d)));
            }
        }
        double overallSquared = 0;
        double overallMean = 0;
        for (int i = 0; i < 64; ++i) {
            EXPECT_LE(squared[i] / blocks, 0.06) << "position " << i << " range " << c.low << ".." << c.high;
            EXPECT_LE(std::abs(mean[i] / blocks), 0.015) << "position " << i;
            overallSquared += squared[i];
            overallMean += mean[i];
        }
        EXPECT_LE(peak, 1);
        EXPECT_LE(overallSquared / (64.0 * blocks), 0.02);
        EXPECT_LE(std::abs(overallMean / (64.0 * blocks)), 0.0015);
    }
}

// Blocks as decoding meets them: transforms of residuals and sparse small levels,
// plus DC-only blocks over the whole coefficient range. None leaves 16 bits inside
// the transform, where the two versions are defined to agree bit for bit.
TEST_P(Primitives, IdctVariantsAgreeOnEveryInRangeBlock)
{
    std::mt19937 random(7);
    Block previousInput{};
    Block previousOutput{};
    m_plain.idct8x8(previousOutput.v);
    for (int n = 0; n < 20000; ++n) {
        Block a{};
        switch (n % 3) {
        case 0:
            a.v[0] = static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048);
            break;
        case 1: {
            double pixels[64];
            const int range = 1 + static_cast<int>(random() % 256);
            for (double& p : pixels) {
                p = static_cast<int>(random() % (2 * range)) - range;
            }
            ForwardDct(pixels, a.v);
            break;
        }
        default: {
            // Levels anywhere, or only in the first two or four rows, as most inter blocks
            // have them; every second such block with the odd last coefficient the MPEG
            // method's mismatch control leaves in otherwise low-frequency blocks.
            const int area = (n / 3) % 3 == 0 ? 16 : ((n / 3) % 3 == 1 ? 32 : 64);
            for (int i = 0; i < 6; ++i) {
                a.v[random() % area] = static_cast<int16_t>(static_cast<int>(random() % 129) - 64);
            }
            if ((n / 9) % 2 == 1) {
                a.v[63] = static_cast<int16_t>(random() % 2 == 0 ? 1 : -1);
            }
            break;
        }
        }
        Block b = a;
        // The pair transform meets this block beside the one before, of another kind.
        alignas(32) int16_t pair[128];
        std::memcpy(pair, previousInput.v, sizeof(previousInput.v));
        std::memcpy(pair + 64, a.v, sizeof(a.v));
        previousInput = a;
        m_plain.idct8x8(a.v);
        m_set.idct8x8(b.v);
        ASSERT_EQ(std::memcmp(a.v, b.v, sizeof(a.v)), 0) << "block " << n;
        m_set.idct8x8Pair(pair);
        ASSERT_EQ(std::memcmp(pair, previousOutput.v, sizeof(previousOutput.v)), 0) << "pair ending at block " << n;
        ASSERT_EQ(std::memcmp(pair + 64, a.v, sizeof(a.v)), 0) << "pair ending at block " << n;
        previousOutput = a;
    }
}

TEST_P(Primitives, IdctOfDcOnlyBlocks)
{
    struct DcCase {
        int16_t dc;
        int16_t rows0to2;
        int16_t rows3and4;
        int16_t rows5to7;
    };
    const DcCase cases[] = {{8, 1, 1, 1}, {1024, 128, 128, 128}, {0, 0, 0, 0}, {-4, 0, -1, 0}};
    for (const ReconstructionTable* t : {&m_plain, &m_set}) {
        for (const DcCase& c : cases) {
            Block b{};
            b.v[0] = c.dc;
            t->idct8x8(b.v);
            for (int i = 0; i < 64; ++i) {
                const int row = i / 8;
                const int16_t expected = row < 3 ? c.rows0to2 : (row < 5 ? c.rows3and4 : c.rows5to7);
                ASSERT_EQ(b.v[i], expected) << "DC " << c.dc << " position " << i;
            }
        }
    }
}

// The fused transform-and-write must give the pictures what the transform followed by
// storeBlock or addBlock gives, and leave its blocks zero, for every pairing of block
// kinds (the vector sets keep the rows in registers, and take shortcuts for zero rows and
// blocks holding a DC value alone) and for the places a macroblock puts its pairs: luma
// side by side, the two fields' rows interleaved, and the chroma planes apart. Prediction
// samples near 0 and 255 make the clamping count.
TEST_P(Primitives, FusedPairTransformWritesLikeTransformThenWriteAndClears)
{
    // Sparse levels anywhere, in the first four rows only, or in the first two only; and the
    // kinds the MPEG method's mismatch control makes of them: an odd last coefficient beside
    // the DC value or the first rows, sometimes with more of row 7.
    enum Kind {
        kZero,
        kDcOnly,
        kSmooth,
        kSparse,
        kSparseRows0To3,
        kSparseRows0To1,
        kDcAndLast,
        kRows0To3AndLast,
        kRows0To1AndRow7,
        kKinds
    };
    std::mt19937 random(29);
    auto makeBlock = [&random](int kind, int16_t* v) {
        std::memset(v, 0, 64 * sizeof(int16_t));
        if (kind == kDcOnly) {
            v[0] = static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048);
        } else if (kind == kSmooth) {
            double pixels[64];
            const int range = 1 + static_cast<int>(random() % 256);
            for (double& p : pixels) {
                p = static_cast<int>(random() % (2 * range)) - range;
            }
            ForwardDct(pixels, v);
        } else if (kind == kDcAndLast) {
            v[0] = static_cast<int16_t>(static_cast<int>(random() % 4096) - 2048);
        } else if (kind >= kSparse) {
            const int area = kind == kSparse ? 64 : (kind == kSparseRows0To3 || kind == kRows0To3AndLast ? 32 : 16);
            for (int i = 0; i < 4; ++i) {
                v[random() % area] = static_cast<int16_t>(static_cast<int>(random() % 257) - 128);
            }
        }
        if (kind >= kDcAndLast) {
            v[63] = static_cast<int16_t>(random() % 2 == 0 ? 1 : -1);
        }
        if (kind == kRows0To1AndRow7) {
            v[56 + random() % 7] = static_cast<int16_t>(static_cast<int>(random() % 257) - 128);
        }
    };
    struct Placement {
        const char* name;
        int offset1;     // the second block's start, from the first's
        int strideScale; // rows of the picture between the blocks' rows
    };
    const int stride = 48;
    const Placement placements[] = {{"side by side", 8, 1}, {"fields", stride, 2}, {"apart", 24 * stride, 1}};
    std::vector<uint8_t> prediction(stride * 48);
    for (int n = 0; n < 400; ++n) {
        for (uint8_t& p : prediction) {
            const uint32_t r = random();
            p = static_cast<uint8_t>((r & 3) == 0 ? (r >> 8) % 8 : ((r & 3) == 1 ? 255 - (r >> 8) % 8 : r >> 8));
        }
        for (int kindA = 0; kindA < kKinds; ++kindA) {
            for (int kindB = 0; kindB < kKinds; ++kindB) {
                alignas(32) int16_t pair[128];
                makeBlock(kindA, pair);
                makeBlock(kindB, pair + 64);
                for (const Placement& place : placements) {
                    for (const bool add : {false, true}) {
                        std::vector<uint8_t> want(prediction);
                        const int s = place.strideScale * stride;
                        alignas(32) int16_t transformed[128];
                        std::memcpy(transformed, pair, sizeof(pair));
                        m_plain.idct8x8Pair(transformed);
                        const BlockWriteFn write = add ? m_plain.addBlock : m_plain.storeBlock;
                        write(want.data() + 4, transformed, s);
                        write(want.data() + 4 + place.offset1, transformed + 64, s);
                        // The entries for blocks side by side must give what the general
                        // ones give wherever the blocks lie so.
                        const bool sideBySide = place.offset1 == 8 && place.strideScale == 1;
                        for (const int entry : {0, 1, 2, 3}) { // general, side, dense, side dense
                            const bool side = (entry & 1) != 0;
                            const bool dense = (entry & 2) != 0;
                            if ((side && !sideBySide) || (dense && !add)) {
                                continue;
                            }
                            std::vector<uint8_t> got(prediction);
                            alignas(32) int16_t blocks[128];
                            std::memcpy(blocks, pair, sizeof(pair));
                            const IdctPairWriteFn addEntries[4] = {m_set.idctPairAdd, m_set.idctPairAddSide,
                                                                   m_set.idctPairAddDense, m_set.idctPairAddSideDense};
                            const IdctPairWriteFn fused =
                                add ? addEntries[entry] : (side ? m_set.idctPairStoreSide : m_set.idctPairStore);
                            fused(blocks, got.data() + 4, s, got.data() + 4 + place.offset1, s);
                            ASSERT_EQ(want, got)
                                << "kinds " << kindA << "," << kindB << " " << place.name << (add ? " add" : " store")
                                << (side ? " side entry" : "") << (dense ? " dense" : "") << " round " << n;
                            // The decoder reads the next levels into these blocks without clearing.
                            const int16_t* nonZero =
                                std::find_if(blocks, blocks + 128, [](int16_t v) { return v != 0; });
                            ASSERT_EQ(nonZero, blocks + 128)
                                << "kinds " << kindA << "," << kindB << (add ? " add" : " store") << " round " << n;
                        }
                    }
                }
            }
        }
    }
}

TEST_P(Primitives, H263DequantisationSaturates)
{
    for (const ReconstructionTable* t : {&m_plain, &m_set}) {
        Block in{};
        Block out{};
        in.v[0] = 1000;
        in.v[1] = 600;
        in.v[2] = -600;
        in.v[3] = 1;
        t->iquantH263Intra(out.v, in.v, 31, 46);
        EXPECT_EQ(out.v[0], 2047);
        EXPECT_EQ(out.v[1], 2047);
        EXPECT_EQ(out.v[2], -2048);
        EXPECT_EQ(out.v[3], 2 * 31 + 31);
        EXPECT_EQ(out.v[4], 0);

        Block inter{};
        inter.v[0] = 1;
        inter.v[1] = -1;
        t->iquantH263Inter(out.v, inter.v, 2);
        EXPECT_EQ(out.v[0], 5);
        EXPECT_EQ(out.v[1], -5);
        t->iquantH263Inter(out.v, inter.v, 3);
        EXPECT_EQ(out.v[0], 9);
    }
}

TEST_P(Primitives, DequantisationVariantsAgreeOnRandomLevels)
{
    std::mt19937 random(3);
    for (int n = 0; n < 5000; ++n) {
        Block in{};
        for (int i = 0; i < 64; ++i) {
            in.v[i] = static_cast<int16_t>(static_cast<int>(random() % 4097) - 2048);
            if (random() % 3 == 0) {
                in.v[i] = 0;
            }
        }
        const uint32_t q = 1 + random() % 31;
        Block a{};
        Block b{};
        m_plain.iquantH263Intra(a.v, in.v, q, 8 + q % 30);
        m_set.iquantH263Intra(b.v, in.v, q, 8 + q % 30);
        ASSERT_EQ(std::memcmp(a.v, b.v, sizeof(a.v)), 0);
        m_plain.iquantH263Inter(a.v, in.v, q);
        m_set.iquantH263Inter(b.v, in.v, q);
        ASSERT_EQ(std::memcmp(a.v, b.v, sizeof(a.v)), 0);
    }
}

// The MPEG method's intra rule by its definition, in 64 bits, against every set: levels of
// every size, matrices as streams carry them and far beyond (the primitive takes 16-bit
// weights), quantisers of the syntax and far beyond.
TEST_P(Primitives, MpegIntraDequantisationFollowsItsDefinition)
{
    std::mt19937 random(17);
    uint16_t matrix[64];
    for (int n = 0; n < 6000; ++n) {
        Block in{};
        for (int i = 0; i < 64; ++i) {
            const uint32_t kind = random() % 8;
            int32_t level = 0;
            if (kind < 3) {
                level = static_cast<int32_t>(random() % 129) - 64;
            } else if (kind < 5) {
                level = static_cast<int32_t>(random() % 4097) - 2048;
            } else if (kind == 5) {
                level = static_cast<int32_t>(random() % 65536) - 32768;
            }
            in.v[i] = static_cast<int16_t>(level);
        }
        for (int i = 0; i < 64; ++i) {
            switch (n % 3) {
            case 0:
                matrix[i] = kDefaultIntraMatrix[i];
                break;
            case 1:
                matrix[i] = static_cast<uint16_t>(1 + random() % 255);
                break;
            default:
                matrix[i] = static_cast<uint16_t>(random() % 4 == 0 ? (random() % 2) * 65535 : random() % 65536);
                break;
            }
        }
        const uint32_t q = n % 10 == 9 ? random() % 100000 : 1 + random() % 31;
        const uint32_t scaler = 8 + random() % 39;
        Block out{};
        m_set.iquantMpegIntra(out.v, in.v, q, scaler, matrix);
        const int32_t dc = in.v[0] * static_cast<int32_t>(scaler);
        ASSERT_EQ(out.v[0], std::clamp(dc, -2048, 2047)) << "round " << n;
        for (int i = 1; i < 64; ++i) {
            const int64_t level = in.v[i];
            const int64_t m = (std::abs(level) * matrix[i] * int64_t{q}) >> 3;
            const int64_t want =
                level == 0 ? 0 : (level > 0 ? std::min<int64_t>(m, 2047) : -std::min<int64_t>(m, 2048));
            ASSERT_EQ(out.v[i], want) << "round " << n << " position " << i << " level " << level << " weight "
                                      << matrix[i] << " q " << q;
        }
    }
}

TEST_F(PlainPrimitives, MpegDequantisation)
{
    Block in{};
    Block out{};
    m_plain.iquantMpegInter(out.v, in.v, 5, kDefaultInterMatrix);
    for (int i = 0; i < 63; ++i) {
        EXPECT_EQ(out.v[i], 0);
    }
    EXPECT_EQ(out.v[63], 1); // mismatch control on an even sum
    in.v[1] = 2;
    in.v[2] = -2;
    m_plain.iquantMpegIntra(out.v, in.v, 5, 10, kDefaultIntraMatrix);
    EXPECT_EQ(out.v[1], (2 * 17 * 5) >> 3);
    EXPECT_EQ(out.v[2], -((2 * 18 * 5) >> 3));
    EXPECT_EQ(out.v[63], 0); // no mismatch control for intra blocks
}

TEST_P(Primitives, PixelVariantsAgreeForBothRoundings)
{
    std::mt19937 random(11);
    const int stride = 40;
    std::vector<uint8_t> source(stride * 20);
    for (int n = 0; n < 2000; ++n) {
        for (uint8_t& s : source) {
            s = static_cast<uint8_t>(random());
        }
        for (int r = 0; r < 2; ++r) {
            for (auto member : {&ReconstructionTable::halfpelH8x8, &ReconstructionTable::halfpelV8x8,
                                &ReconstructionTable::halfpelHV8x8, &ReconstructionTable::halfpelH16x16,
                                &ReconstructionTable::halfpelV16x16, &ReconstructionTable::halfpelHV16x16}) {
                std::vector<uint8_t> a(stride * 20, 0);
                std::vector<uint8_t> b(stride * 20, 0);
                (m_plain.*member)(a.data() + 1, source.data() + 3, stride, r);
                (m_set.*member)(b.data() + 1, source.data() + 3, stride, r);
                ASSERT_EQ(a, b);
            }
            // Both chroma planes in one call, each as the plain one-plane entry predicts it;
            // the planes' contents differ so that a swap or a mix shows.
            for (int kind = 0; kind < 4; ++kind) {
                std::vector<uint8_t> want(2 * stride * 20, 0);
                std::vector<uint8_t> got(2 * stride * 20, 0);
                const size_t second = stride * 20;
                const uint8_t* u = source.data() + 3;
                const uint8_t* v = source.data() + stride + 5;
                if (kind == 0) {
                    m_plain.copyBlock8x8(want.data() + 1, u, stride);
                    m_plain.copyBlock8x8(want.data() + second + 1, v, stride);
                } else {
                    const HalfpelFn one =
                        kind == 1 ? m_plain.halfpelH8x8 : (kind == 2 ? m_plain.halfpelV8x8 : m_plain.halfpelHV8x8);
                    one(want.data() + 1, u, stride, r);
                    one(want.data() + second + 1, v, stride, r);
                }
                m_set.predictTwo8x8[kind](got.data() + 1, got.data() + second + 1, u, v, stride, r);
                ASSERT_EQ(want, got) << "kind " << kind << " rounding " << r;
            }
        }
        Block residual{};
        for (int16_t& v : residual.v) {
            v = static_cast<int16_t>(static_cast<int>(random() % 65536) - 32768);
        }
        std::vector<uint8_t> a(source);
        std::vector<uint8_t> b(source);
        m_plain.addBlock(a.data() + 5, residual.v, stride);
        m_set.addBlock(b.data() + 5, residual.v, stride);
        ASSERT_EQ(a, b);
        m_plain.storeBlock(a.data() + 5, residual.v, stride);
        m_set.storeBlock(b.data() + 5, residual.v, stride);
        ASSERT_EQ(a, b);
        m_plain.copyBlock8x8(a.data(), source.data() + 2, stride);
        m_set.copyBlock8x8(b.data(), source.data() + 2, stride);
        ASSERT_EQ(a, b);
        m_plain.copyBlock16x16(a.data() + 1, source.data() + 3, stride);
        m_set.copyBlock16x16(b.data() + 1, source.data() + 3, stride);
        ASSERT_EQ(a, b);
    }
}

// Motion compensation as the decoder calls it on real pictures: every prediction entry (each
// block size, each half-sample case, the two-plane chroma ones) at every alignment of source
// and destination within a 16-byte line, on the strides of the pictures the decoder lays out
// (1280 and 1920 wide luma and chroma with their borders) and an odd one, with values near 0
// and 255 where a sum or an average overflows. Each set must write what the plain set writes
// and not one byte outside the block.
TEST_P(Primitives, MotionCompensationAgreesAtEveryAlignmentAndStride)
{
    struct Entry {
        const char* name;
        int columns;
        int rows;
        BlockCopyFn ReconstructionTable::*copy;
        HalfpelFn ReconstructionTable::*halfpel;
        int twoPlaneKind; // predictTwo8x8[kind], or -1
    };
    const Entry entries[] = {
        {"copy 8x8", 8, 8, &ReconstructionTable::copyBlock8x8, nullptr, -1},
        {"copy 8x4", 8, 4, &ReconstructionTable::copyBlock8x4, nullptr, -1},
        {"copy 16x16", 16, 16, &ReconstructionTable::copyBlock16x16, nullptr, -1},
        {"H 8x8", 8, 8, nullptr, &ReconstructionTable::halfpelH8x8, -1},
        {"V 8x8", 8, 8, nullptr, &ReconstructionTable::halfpelV8x8, -1},
        {"HV 8x8", 8, 8, nullptr, &ReconstructionTable::halfpelHV8x8, -1},
        {"H 8x4", 8, 4, nullptr, &ReconstructionTable::halfpelH8x4, -1},
        {"V 8x4", 8, 4, nullptr, &ReconstructionTable::halfpelV8x4, -1},
        {"HV 8x4", 8, 4, nullptr, &ReconstructionTable::halfpelHV8x4, -1},
        {"H 16x16", 16, 16, nullptr, &ReconstructionTable::halfpelH16x16, -1},
        {"V 16x16", 16, 16, nullptr, &ReconstructionTable::halfpelV16x16, -1},
        {"HV 16x16", 16, 16, nullptr, &ReconstructionTable::halfpelHV16x16, -1},
        {"two planes copy", 8, 8, nullptr, nullptr, 0},
        {"two planes H", 8, 8, nullptr, nullptr, 1},
        {"two planes V", 8, 8, nullptr, nullptr, 2},
        {"two planes HV", 8, 8, nullptr, nullptr, 3},
    };
    if (GetParam() == PrimitiveSet::kPlain) {
        GTEST_SKIP() << "the plain set is what the others are held to";
    }
    const int32_t strides[] = {1280 + 64, (1280 + 64) / 2, 1920 + 64, (1920 + 64) / 2, 41};
    std::mt19937 random(86);
    for (const int32_t stride : strides) {
        // Room for 17 rows of a block starting up to 15 bytes into a line, and a second plane.
        const size_t plane = static_cast<size_t>(stride) * 20 + 64;
        // Extremes and random values mixed, so that sums of four 255s and averages of 0 and
        // 255 turn up in every row.
        std::vector<uint8_t> source(2 * plane);
        for (uint8_t& b : source) {
            const uint32_t v = random();
            b = static_cast<uint8_t>((v & 3) == 0 ? 255 : ((v & 3) == 1 ? 0 : v >> 8));
        }
        std::vector<uint8_t> want(2 * plane);
        std::vector<uint8_t> got(2 * plane);
        for (const Entry& e : entries) {
            for (int sourceAt = 0; sourceAt < 16; ++sourceAt) {
                for (const int destinationAt : {0, 1, 8, 15}) {
                    for (int rounding = 0; rounding < 2; ++rounding) {
                        std::fill(want.begin(), want.end(), uint8_t{0xA5});
                        std::fill(got.begin(), got.end(), uint8_t{0xA5});
                        const uint8_t* src0 = source.data() + 16 + sourceAt;
                        const uint8_t* src1 = source.data() + plane + 16 + sourceAt;
                        uint8_t* w0 = want.data() + 16 + destinationAt;
                        uint8_t* g0 = got.data() + 16 + destinationAt;
                        if (e.copy != nullptr) {
                            (m_plain.*e.copy)(w0, src0, stride);
                            (m_set.*e.copy)(g0, src0, stride);
                        } else if (e.halfpel != nullptr) {
                            (m_plain.*e.halfpel)(w0, src0, stride, rounding);
                            (m_set.*e.halfpel)(g0, src0, stride, rounding);
                        } else {
                            m_plain.predictTwo8x8[e.twoPlaneKind](w0, w0 + plane, src0, src1, stride, rounding);
                            m_set.predictTwo8x8[e.twoPlaneKind](g0, g0 + plane, src0, src1, stride, rounding);
                        }
                        if (std::memcmp(want.data(), got.data(), want.size()) == 0) {
                            continue;
                        }
                        const auto firstDifference = std::mismatch(want.begin(), want.end(), got.begin());
                        FAIL() << e.name << ", stride " << stride << ", source at " << sourceAt << ", destination at "
                               << destinationAt << ", rounding " << rounding << ": first difference at byte "
                               << (firstDifference.first - want.begin());
                    }
                }
            }
        }
    }
}

// Bit 31 without bit 7 keeps a host on the plain set; otherwise the best set the processor
// runs is installed, never one it lacks.
TEST(PrimitiveSelection, InitFlagsChooseTheSet)
{
    ReconstructionTable best;
    const PrimitiveSet bestSet = FillPrimitives(best, PrimitiveSet::kAvx2);
    EXPECT_NE(bestSet, PrimitiveSet::kPlain);
    const struct {
        uint32_t flags;
        BlockWriteFn addBlock;
        HalfpelFn halfpelHV16x16;
    } cases[] = {
        {0x80000000u, AddBlockPlain, HalfpelHV16x16Plain},
        {0x80000080u, best.addBlock, best.halfpelHV16x16},
        {0u, best.addBlock, best.halfpelHV16x16},
    };
    for (const auto& c : cases) {
        MP4_Dec_Init(static_cast<int32_t>(c.flags));
        EXPECT_EQ(g_reconstruction.addBlock, c.addBlock) << std::hex << c.flags;
        EXPECT_EQ(g_reconstruction.halfpelHV16x16, c.halfpelHV16x16) << std::hex << c.flags;
    }
    MP4_Dec_Init(0);
}

TEST_P(Primitives, InterpolationRounding)
{
    uint8_t src[16 * 10];
    uint8_t dst[16 * 10];
    std::memset(src, 77, sizeof(src));
    for (const ReconstructionTable* t : {&m_plain, &m_set}) {
        for (int r = 0; r < 2; ++r) {
            t->halfpelHV8x8(dst, src, 16, r);
            EXPECT_EQ(dst[0], 77);
            t->halfpelHV8x4(dst, src, 16, r);
            EXPECT_EQ(dst[3 * 16 + 7], 77);
        }
        src[0] = 0;
        src[1] = 1;
        t->halfpelH8x8(dst, src, 16, 0);
        EXPECT_EQ(dst[0], 1);
        t->halfpelH8x8(dst, src, 16, 1);
        EXPECT_EQ(dst[0], 0);
        std::memset(src, 77, sizeof(src));
    }
    uint8_t pixel[8 * 8];
    std::memset(pixel, 10, sizeof(pixel));
    Block r{};
    r.v[0] = 32767;
    r.v[1] = -32768;
    m_set.addBlock(pixel, r.v, 8);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
}

TEST(BitReader, ReadsZeroBitsPastTheEndAndNothingOutside)
{
    // A heap copy of exactly three bytes: any read beyond them is caught by ASan.
    std::vector<uint8_t> data = {0xA5, 0xFF, 0x01};
    CBitReader r(data.data(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(r.PeekBits(32), 0xA5FF0100u);
    EXPECT_EQ(r.ReadBits(4), 0xAu);
    EXPECT_EQ(r.ReadBits(20), 0x5FF01u);
    EXPECT_EQ(r.ReadBits(32), 0u);
    EXPECT_EQ(r.BytePosition(), 7);
    CBitReader empty(nullptr, 0);
    EXPECT_EQ(empty.ReadBits(32), 0u);
}

std::vector<uint8_t> Bits(const char* text)
{
    std::vector<uint8_t> out;
    int n = 0;
    uint8_t acc = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (*p != '0' && *p != '1') {
            continue;
        }
        acc = static_cast<uint8_t>((acc << 1) | (*p - '0'));
        if (++n == 8) {
            out.push_back(acc);
            n = 0;
            acc = 0;
        }
    }
    if (n != 0) {
        out.push_back(static_cast<uint8_t>(acc << (8 - n)));
    }
    return out;
}

TEST(CoefficientReading, EscapesAndShortCodes)
{
    BuildCoefficientTable();
    struct Case {
        const char* bits;
        bool intra;
        int level;
        int run;
        int last;
    };
    const Case cases[] = {
        {"10 0", false, 1, 0, 0},                                  // shortest inter code
        {"10 1", true, -1, 0, 0},                                  // intra: last 0, run 0, level 1, negative
        {"0111 0", false, 1, 0, 1},                                // inter last 0, run 0
        {"0000011 11 0 000011 1 111111111111 1", false, -1, 3, 0}, // type 3: level bits 0xFFF
        {"0000011 0 10 0", false, 13, 0, 0},                       // type 1: level 1 + LMAX 12
        {"0000011 10 10 1", false, -1, 27, 0},                     // type 2: run 0 + RMAX 26 + 1
        {"000000000000 0", false, 0, -1, 0},                       // no such code
    };
    for (const Case& c : cases) {
        const auto data = Bits(c.bits);
        CBitReader r(data.data(), static_cast<int32_t>(data.size()));
        const Coefficient got = ReadCoefficient(r, c.intra);
        EXPECT_EQ(got.run, c.run) << c.bits;
        if (c.run >= 0) {
            EXPECT_EQ(got.level, c.level) << c.bits;
            EXPECT_EQ(got.last, c.last) << c.bits;
        }
    }
    const auto mcbpc = Bits("000000001 1");
    CBitReader stuffing(mcbpc.data(), 2);
    EXPECT_EQ(ReadMcbpcIntra(stuffing), -2);
    EXPECT_EQ(ReadMcbpcIntra(stuffing), kModeIntra);
    const auto invalid = Bits("000000000 000");
    CBitReader bad(invalid.data(), 2);
    EXPECT_EQ(ReadMcbpcInter(bad), -1);
    const auto dc = Bits("10 01 000000001 1");
    CBitReader dcReader(dc.data(), 2);
    EXPECT_EQ(ReadDcDifferential(dcReader, 2), 2);
    EXPECT_EQ(ReadDcDifferential(dcReader, 2), -2);
    EXPECT_EQ(ReadDcDifferential(dcReader, 9), -510); // a marker bit follows sizes above 8
    EXPECT_EQ(dcReader.BitPosition(), 14u);
}

// The motion vector and DC size readers count leading zeros for most codes instead of
// looking them up; every 16-bit start must read as a plain prefix match over the code tables
// does: the same value and the same bits consumed, and nothing consumed for a start that
// begins no code.
TEST(CoefficientReading, VectorAndDcSizeCodesMatchTheirTables)
{
    BuildCoefficientTable();
    struct VlcCode {
        uint32_t bits;
        int length;
    };
    static const VlcCode kMvCodes[33] = {
        {1, 1},   {1, 2},   {1, 3},   {1, 4},   {3, 6},   {5, 7},   {4, 7},   {3, 7},   {11, 9}, {10, 9}, {9, 9},
        {17, 10}, {16, 10}, {15, 10}, {14, 10}, {13, 10}, {12, 10}, {11, 10}, {10, 10}, {9, 10}, {8, 10}, {7, 10},
        {6, 10},  {5, 10},  {4, 10},  {7, 11},  {6, 11},  {5, 11},  {4, 11},  {3, 11},  {2, 11}, {3, 12}, {2, 12}};
    static const VlcCode kDcLuma[13] = {{3, 3}, {3, 2}, {2, 2}, {2, 3}, {1, 3},  {1, 4}, {1, 5},
                                        {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}};
    static const VlcCode kDcChroma[13] = {{3, 2}, {2, 2}, {1, 2}, {1, 3},  {1, 4},  {1, 5}, {1, 6},
                                          {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}};
    struct Expected {
        int32_t value; // `none` for a start that begins no code
        uint64_t bits;
    };
    // The code of `table` that `start` (16 bits, most significant first) begins with; a
    // non-zero motion vector magnitude takes the sign bit after its code.
    const auto match = [](const VlcCode* table, int count, uint32_t start, bool signedValue, int32_t none) -> Expected {
        for (int i = 0; i < count; ++i) {
            if ((start >> (16 - table[i].length)) == table[i].bits) {
                if (!signedValue || i == 0) {
                    return {i, static_cast<uint64_t>(table[i].length)};
                }
                const bool negative = ((start >> (15 - table[i].length)) & 1u) != 0;
                return {negative ? -i : i, static_cast<uint64_t>(table[i].length + 1)};
            }
        }
        return {none, 0};
    };
    for (uint32_t start = 0; start < (1u << 16); ++start) {
        // Two bytes of the start and a third of ones, so that every reader sees a one after
        // the start where the table match found none in it.
        const uint8_t data[3] = {static_cast<uint8_t>(start >> 8), static_cast<uint8_t>(start), 0xFF};
        const std::string what = "start " + std::to_string(start);
        {
            CBitReader r(data, 2); // cut after the start: the bits past it read as zero
            const Expected want = match(kMvCodes, 33, start, true, INT32_MIN);
            EXPECT_EQ(ReadMvData(r), want.value) << what;
            EXPECT_EQ(r.BitPosition(), want.bits) << what;
        }
        {
            CBitReader r(data, 2);
            const Expected want = match(kDcLuma, 13, start, false, -1);
            EXPECT_EQ(ReadDcSize(r, true), want.value) << what;
            EXPECT_EQ(r.BitPosition(), want.bits) << what;
        }
        {
            CBitReader r(data, 2);
            const Expected want = match(kDcChroma, 13, start, false, -1);
            EXPECT_EQ(ReadDcSize(r, false), want.value) << what;
            EXPECT_EQ(r.BitPosition(), want.bits) << what;
        }
        if (HasFailure()) {
            return;
        }
    }
}

// The macroblock decoding reads an intra DC's size code, differential and marker in one look;
// from every 16-bit start followed by random bits it must give what the size and differential
// readers give one after the other, and stop at the same bit: on the data itself where there
// is room, and through the reader with the data cut short after the DC.
TEST(CoefficientReading, IntraDcInOneLookReadsAsSizeThenDifferential)
{
    std::mt19937 random(5);
    std::vector<uint8_t> data(64);
    for (uint32_t start = 0; start < (1u << 16); ++start) {
        for (uint8_t& b : data) {
            b = static_cast<uint8_t>(random());
        }
        data[0] = static_cast<uint8_t>(start >> 8);
        data[1] = static_cast<uint8_t>(start);
        for (const bool luma : {true, false}) {
            for (const int32_t length : {64, 4}) {
                const std::string what = "start " + std::to_string(start) + (luma ? " luma" : " chroma") + " length "
                    + std::to_string(length);
                CBitReader one(data.data(), length);
                const int32_t size = ReadDcSize(one, luma);
                const int32_t want = size < 0 ? INT32_MIN : ReadDcDifferential(one, size);
                const uint64_t wantPosition = size < 0 ? 0 : one.BitPosition();
                CBitReader reader(data.data(), length);
                int32_t got = 0;
                if (reader.HasRoomFor(25)) {
                    DirectBits in(reader);
                    got = ReadIntraDc(in, luma);
                    in.Finish(reader);
                } else {
                    CheckedBits in(reader);
                    got = ReadIntraDc(in, luma);
                    in.Finish(reader);
                }
                EXPECT_EQ(got, want) << what;
                EXPECT_EQ(reader.BitPosition(), wantPosition) << what;
            }
        }
        if (HasFailure()) {
            return;
        }
    }
}

// The one-look reader of a one-vector macroblock's frame vector takes only what it can read
// whole: where it reads, it must leave the same vector and bit position as the general
// reader, for every fcode and for predictions up to the edges of the range it wraps around;
// where it declines, it must leave the reader where it was.
TEST(CoefficientReading, ShortFrameVectorsReadAsTheGeneralReaderDoes)
{
    BuildCoefficientTable();
    std::mt19937 random(61);
    std::vector<uint8_t> data(96);
    for (int32_t fcode = 0; fcode <= 8; ++fcode) {
        const int32_t scale = 1 << (fcode < 1 ? 0 : fcode - 1);
        int32_t taken = 0;
        for (int trial = 0; trial < 4000; ++trial) {
            for (auto& b : data) {
                b = static_cast<uint8_t>(random());
            }
            // Each trial starts at another bit of the data, so codes cross byte and refill edges.
            const int skip = static_cast<int>(random() % 64);
            const int32_t length = trial % 8 == 0 ? 20 : static_cast<int32_t>(data.size()); // some near the end
            const MotionVector prediction = {static_cast<int32_t>(random() % (64 * scale)) - 32 * scale,
                                             trial % 3 == 0 ? 32 * scale - 1 : -32 * scale};
            CBitReader fast(data.data(), length);
            fast.SkipBits(skip);
            CBitReader general = fast;
            const uint64_t start = fast.BitPosition();
            MotionVector quick = {7, 7};
            const std::string what = "fcode " + std::to_string(fcode) + " trial " + std::to_string(trial);
            if (!ReadShortFrameVector(fast, prediction, fcode, &quick)) {
                // Also when the first component was short and the second is not.
                EXPECT_EQ(fast.BitPosition(), start) << what;
                EXPECT_EQ(quick.x, 7) << what;
                EXPECT_EQ(quick.y, 7) << what;
                continue;
            }
            ++taken;
            MotionVector want = {};
            ASSERT_TRUE(ReadMotionVector(general, prediction, fcode, false, &want)) << what;
            EXPECT_EQ(quick.x, want.x) << what;
            EXPECT_EQ(quick.y, want.y) << what;
            EXPECT_EQ(fast.BitPosition(), general.BitPosition()) << what;
            if (HasFailure()) {
                return;
            }
        }
        // Random bits begin a short code at either component about 15 times in 16.
        if (fcode >= 1 && fcode <= 7) {
            EXPECT_GT(taken, 2000) << "fcode " << fcode;
        } else {
            EXPECT_EQ(taken, 0) << "fcode " << fcode;
        }
    }
}

// A block as the block readers must leave it, read one ReadCoefficient at a time.
struct ReadBlock {
    int16_t levels[64] = {};
    int16_t dequantised[64] = {}; // intra levels by the H.263 rule, where a reader dequantises them
    uint64_t position = 0;
    int32_t result = 0;
};

// Inter blocks are dequantised by the H.263 method, or by the MPEG method with `matrix`.
ReadBlock ReferenceBlock(const std::vector<uint8_t>& data, int32_t length, bool intra, int32_t first, int32_t quant,
                         const uint16_t* matrix, int32_t scanIndex)
{
    const uint8_t* scan = kScanTables[scanIndex];
    ReadBlock out;
    CBitReader r(data.data(), length);
    const int32_t q2 = 2 * quant;
    const int32_t qa = (quant & 1) ? quant : quant - 1;
    for (int32_t p = first;; ++p) {
        const Coefficient c = ReadCoefficient(r, intra);
        if (c.run < 0) {
            out.result = -1;
            break;
        }
        p += c.run;
        if (p > 63) {
            break;
        }
        int32_t v = c.level;
        if (!intra && matrix != nullptr && v != 0) {
            const int64_t m = ((2 * std::abs(int64_t{v}) + 1) * matrix[scan[p]] * quant) >> 4;
            v = v > 0 ? static_cast<int32_t>(std::min<int64_t>(m, 2047))
                      : -static_cast<int32_t>(std::min<int64_t>(m, 2048));
        } else if (!intra && v > 0) {
            v = std::min(q2 * v + qa, 2047);
        } else if (!intra && v < 0) {
            v = std::max(q2 * v - qa, -2048);
        }
        out.levels[scan[p]] = static_cast<int16_t>(v);
        if (intra && v != 0) {
            out.dequantised[scan[p]] =
                static_cast<int16_t>(v > 0 ? std::min(q2 * v + qa, 2047) : std::max(q2 * v - qa, -2048));
        }
        if (c.last) {
            break;
        }
    }
    if (!intra && matrix != nullptr) { // mismatch control, however the block ended
        int32_t sum = 0;
        for (const int16_t level : out.levels) {
            sum += level;
        }
        if (sum % 2 == 0) {
            out.levels[63] = static_cast<int16_t>(out.levels[63] ^ 1);
        }
    }
    out.position = r.BitPosition();
    return out;
}

// `dequantising`: the intra reader of the H.263 method, which dequantises as it reads and keeps
// the levels of the first row and column alone; they are put back at their raster positions.
ReadBlock BlockReaderResult(const std::vector<uint8_t>& data, int32_t length, bool intra, int32_t first, int32_t quant,
                            const uint16_t* matrix, bool dequantising, int32_t scanIndex)
{
    ReadBlock out;
    CBitReader r(data.data(), length);
    const uint8_t* scan = kScanTables[scanIndex];
    if (intra && dequantising) {
        CWaterMarkReader waterMark;
        alignas(16) int16_t edges[16] = {};
        out.result = ReadIntraBlockH263(waterMark, r, edges, out.dequantised, scanIndex, first, quant);
        for (int i = 0; i < 8; ++i) {
            out.levels[i] = edges[i];
            out.levels[8 * i] = i == 0 ? edges[0] : edges[8 + i];
        }
    } else if (intra) {
        CWaterMarkReader waterMark;
        out.result = ReadIntraBlock(waterMark, r, out.levels, scan, first);
    } else if (matrix != nullptr) {
        uint16_t weights[64];
        MpegInterWeights(matrix, scan, quant, weights);
        ReadInterBlockMpeg(r, out.levels, scan, weights);
        out.result = 0;
    } else {
        ReadInterBlockH263(r, out.levels, scan, quant);
        out.result = 0;
    }
    out.position = r.BitPosition();
    return out;
}

void ExpectSameBlock(ReadBlock want, const ReadBlock& got, bool intra, bool dequantising, const std::string& what)
{
    if (intra) { // an inter block reader reports no result
        EXPECT_EQ(got.result, want.result) << what;
    }
    EXPECT_EQ(got.position, want.position) << what;
    if (dequantising) { // the levels of the first row and column alone
        for (int i = 8; i < 64; ++i) {
            if ((i & 7) != 0) {
                want.levels[i] = 0;
            }
        }
        EXPECT_EQ(std::memcmp(got.dequantised, want.dequantised, sizeof(want.dequantised)), 0) << what;
    }
    EXPECT_EQ(std::memcmp(got.levels, want.levels, sizeof(want.levels)), 0) << what;
}

// One way of reading a block: intra or inter, with or without an MPEG matrix, dequantised as
// read or not.
struct BlockReadMethod {
    const char* name;
    bool intra;
    const uint16_t* matrix;
    bool dequantising;
};

// The block readers take most codes from a table that includes the sign bit, and skip the
// end-of-data tests when the block cannot reach the end; either way they must read exactly
// what ReadCoefficient reads. Every 14-bit start (every code of both tables with its sign,
// escapes and invalid codes) is followed by random codes, in data long enough for the
// unchecked loop and in data cut short for the checked one. Inter blocks are read by both
// methods, the MPEG one with the default matrix and with weights large enough to saturate;
// intra blocks as levels alone and, for the H.263 method, with each level dequantised as read
// (escaped levels up to the 12-bit limits saturate there).
TEST(CoefficientReading, BlockReadersMatchReadingOneCodeAtATime)
{
    BuildCoefficientTable();
    uint16_t heavyMatrix[64];
    for (int i = 0; i < 64; ++i) {
        heavyMatrix[i] = static_cast<uint16_t>(i % 3 == 0 ? 255 : 1 + 4 * i);
    }
    const BlockReadMethod methods[] = {
        {"inter H.263", false, nullptr, false},
        {"inter MPEG default matrix", false, kDefaultInterMatrix, false},
        {"inter MPEG heavy matrix", false, heavyMatrix, false},
        {"intra", true, nullptr, false},
        {"intra H.263 dequantised as read", true, nullptr, true},
    };
    std::mt19937 random(2024);
    for (const BlockReadMethod& method : methods) {
        const bool intra = method.intra;
        for (uint32_t start = 0; start < (1u << 14); ++start) {
            std::vector<uint8_t> data(400);
            for (uint8_t& b : data) {
                b = static_cast<uint8_t>(random());
            }
            data[0] = static_cast<uint8_t>(start >> 6);
            data[1] = static_cast<uint8_t>((data[1] & 0x03) | ((start & 0x3F) << 2));
            const int32_t first = intra ? static_cast<int32_t>(start & 1) : 0;
            const int32_t quant = 1 + static_cast<int32_t>(start % 31);
            const int32_t scan = static_cast<int32_t>(start / 7 % 3);
            for (const int32_t length : {400, 3 + static_cast<int32_t>(start % 12)}) {
                const std::string what = std::string(method.name) + " start " + std::to_string(start) + " length "
                    + std::to_string(length) + " scan " + std::to_string(scan);
                ExpectSameBlock(
                    ReferenceBlock(data, length, intra, first, quant, method.matrix, scan),
                    BlockReaderResult(data, length, intra, first, quant, method.matrix, method.dequantising, scan),
                    intra, method.dequantising, what);
                if (HasFailure()) {
                    return;
                }
            }
        }
    }
}

// Escapes of the third type take 30 bits, so that after one the bits in hand may not hold
// another: runs of them, after short codes that move them through every bit of a byte, must
// read as one code at a time does by every block reader.
TEST(CoefficientReading, ConsecutiveLongEscapesReadAsOneCodeAtATime)
{
    BuildCoefficientTable();
    for (int leading = 0; leading < 8; ++leading) {
        std::string bits;
        for (int i = 0; i < leading; ++i) {
            bits += "10 1 "; // run 0, level -1 in both tables
        }
        const char* levels[] = {"000000101001", "111111000111", "011111111111", "100000000001", "000000000011"};
        for (int i = 0; i < 5; ++i) {
            bits += std::string("0000011 11 ") + (i == 4 ? "1" : "0") + " 000001 1 " + levels[i] + " 1 ";
        }
        const std::vector<uint8_t> data = [&bits] {
            std::vector<uint8_t> d = Bits(bits.c_str());
            d.resize(400, 0x55);
            return d;
        }();
        const int32_t length = static_cast<int32_t>(data.size());
        const BlockReadMethod methods[] = {
            {"inter H.263", false, nullptr, false},
            {"inter MPEG", false, kDefaultInterMatrix, false},
            {"intra", true, nullptr, false},
            {"intra H.263 dequantised as read", true, nullptr, true},
        };
        for (const BlockReadMethod& m : methods) {
            const std::string what = std::string(m.name) + " after " + std::to_string(leading) + " codes";
            const ReadBlock want = ReferenceBlock(data, length, m.intra, 0, 3, m.matrix, 0);
            ASSERT_EQ(want.result, 0) << what;
            ExpectSameBlock(want, BlockReaderResult(data, length, m.intra, 0, 3, m.matrix, m.dequantising, 0), m.intra,
                            m.dequantising, what);
        }
    }
}

// A macroblock's coded inter blocks are read in one call; it must leave the blocks and the
// reader as reading them one block at a time does, by either method, with the data long
// enough for the unchecked loop and cut short inside any of the blocks.
TEST(CoefficientReading, MacroblockReaderMatchesReadingBlockByBlock)
{
    BuildCoefficientTable();
    uint16_t weights[64];
    MpegInterWeights(kDefaultInterMatrix, kScanTables[0], 7, weights);
    std::mt19937 random(77);
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<uint8_t> data(1400);
        for (uint8_t& b : data) {
            // Mostly ones and short codes, with now and then a run of zeros for long codes,
            // escapes and invalid codes.
            b = static_cast<uint8_t>(random() % 8 == 0 ? random() & 0x0F : random());
        }
        // Up to eight blocks: more than a macroblock's six, which the MPEG reader takes six at a time.
        const int32_t count = 1 + trial % 8;
        const int32_t quant = 1 + trial % 31;
        const int32_t length = trial % 2 == 0 ? 1400 : 2 + trial % 40;
        for (const bool mpeg : {false, true}) {
            alignas(32) int16_t want[8 * 64] = {};
            alignas(32) int16_t got[8 * 64] = {};
            CBitReader one(data.data(), length);
            for (int32_t i = 0; i < count; ++i) {
                if (mpeg) {
                    ReadInterBlockMpeg(one, want + 64 * i, kScanTables[0], weights);
                } else {
                    ReadInterBlockH263(one, want + 64 * i, kScanTables[0], quant);
                }
            }
            CBitReader all(data.data(), length);
            if (mpeg) {
                ReadInterBlocksMpeg(all, got, count, kScanTables[0], weights);
            } else {
                ReadInterBlocksH263(all, got, count, kScanTables[0], quant);
            }
            const std::string what = "trial " + std::to_string(trial) + (mpeg ? " MPEG" : " H.263");
            EXPECT_EQ(all.BitPosition(), one.BitPosition()) << what;
            EXPECT_EQ(std::memcmp(got, want, sizeof(want)), 0) << what;
            if (HasFailure()) {
                return;
            }
        }
    }
}

TEST(CoefficientReading, ScansArePermutations)
{
    for (const auto& scan : kScanTables) {
        bool seen[64] = {};
        for (uint8_t p : scan) {
            ASSERT_LT(p, 64);
            EXPECT_FALSE(seen[p]);
            seen[p] = true;
        }
    }
}

TEST(Prediction, FirstMacroblockPredictsDcFromTheLeftDefault)
{
    std::vector<MacroblockInfo> table(4);
    std::memset(static_cast<void*>(table.data()), 0, sizeof(MacroblockInfo) * table.size());
    IntraEdges own;
    alignas(16) int16_t predictors[8];
    IntraSources sources = SelectIntraSources(table.data(), 0, 0, 2, 4, 0, own);
    EXPECT_EQ(IntraPredict(sources, 0, 4, DcScaleOf(4, true), true, predictors), 2);
    EXPECT_EQ(predictors[0], 128);
    EXPECT_EQ(AcRescale(2, 4, 3), 2);
    EXPECT_EQ(AcRescale(5, 5, -7), -7);

    // An inter neighbour counts as unavailable even when it holds values.
    table[0].mode = kModeInter;
    table[0].predValues[1][0] = 16;
    table[1].mode = kModeIntra;
    sources = SelectIntraSources(table.data(), 1, 0, 2, 4, 0, own);
    IntraPredict(sources, 0, 4, DcScaleOf(4, true), false, predictors);
    EXPECT_EQ(predictors[0], 128);

    // Truncation toward zero of a negative DC.
    table[0].mode = kModeIntra;
    table[0].predValues[1][0] = -5;
    sources = SelectIntraSources(table.data(), 1, 0, 2, 4, 0, own);
    IntraPredict(sources, 0, 4, DcScaleOf(4, true), false, predictors);
    EXPECT_EQ(predictors[0], -1);
}

// The DC prediction divides by multiplying with a reciprocal: for every quantiser's luma and
// chroma scaler and every value a neighbour can store it must round as the division does.
TEST(Prediction, DcDividedByReciprocalAsByDivision)
{
    for (int32_t quant = 1; quant <= 31; ++quant) {
        for (const bool luma : {true, false}) {
            const DcScale& scale = DcScaleOf(quant, luma);
            const int32_t s = scale.scaler;
            ASSERT_GE(s, 8);
            ASSERT_LE(s, 64);
            for (int32_t f = INT16_MIN; f <= INT16_MAX; ++f) {
                const int32_t want = f > 0 ? (f + s / 2) / s : (f - s / 2) / s;
                ASSERT_EQ(PredictDc(f, scale), want) << "quant " << quant << " scaler " << s << " value " << f;
            }
        }
    }
    EXPECT_EQ(DcScaleOf(4, true).scaler, 8);
    EXPECT_EQ(DcScaleOf(8, true).scaler, 16);
    EXPECT_EQ(DcScaleOf(24, true).scaler, 32);
    EXPECT_EQ(DcScaleOf(31, true).scaler, 46);
    EXPECT_EQ(DcScaleOf(24, false).scaler, 18);
    EXPECT_EQ(DcScaleOf(31, false).scaler, 25);
}

// Adding the prediction chooses the row or the column by masks instead of a branch: for every
// direction the levels, the stored values and (H.263 method) the dequantised first row and
// column must be what adding to the one edge and dequantising it gives, with 16-bit wrap-around
// and the limits of the dequantisation, and everything else left alone.
TEST(Prediction, PredictionAddsToTheChosenEdgeOnly)
{
    std::mt19937 random(9);
    for (int trial = 0; trial < 3000; ++trial) {
        const int32_t direction = trial % 3;
        const int32_t quant = 1 + trial % 31;
        const int32_t scaler = DcScaleOf(quant, trial % 2 == 0).scaler;
        const int32_t q2 = 2 * quant;
        const int32_t qa = (quant & 1) ? quant : quant - 1;
        const auto value = [&random, trial]() {
            const int32_t range = trial % 5 == 0 ? 65536 : 64; // now and then anything, to wrap
            return static_cast<int16_t>(static_cast<int32_t>(random() % range) - range / 2);
        };
        alignas(16) int16_t levels[64];
        alignas(16) int16_t predictors[8];
        alignas(16) int16_t coefficients[64];
        for (int i = 0; i < 64; ++i) {
            levels[i] = i < 8 || (i & 7) == 0 ? value() : static_cast<int16_t>(random() % 7);
            coefficients[i] = static_cast<int16_t>(1000 + i);
        }
        for (int16_t& p : predictors) {
            p = value();
        }
        // As read: the whole block for AcDcStore, its first row and column for AcDcStoreH263.
        alignas(16) int16_t edges[16];
        for (int i = 0; i < 8; ++i) {
            edges[i] = levels[i];
            edges[8 + i] = i == 0 ? static_cast<int16_t>(7777) : levels[8 * i];
        }
        int16_t want[64];
        std::memcpy(want, levels, sizeof(want));
        want[0] = static_cast<int16_t>(want[0] + predictors[0]);
        for (int i = 1; i < 8; ++i) {
            if (direction == 1) {
                want[i] = static_cast<int16_t>(want[i] + predictors[i]);
            } else if (direction == 2) {
                want[8 * i] = static_cast<int16_t>(want[8 * i] + predictors[i]);
            }
        }
        int16_t wantValues[15];
        wantValues[0] = static_cast<int16_t>(want[0] * scaler);
        for (int i = 1; i < 8; ++i) {
            wantValues[i] = want[i];
            wantValues[7 + i] = want[8 * i];
        }
        const std::string what = "trial " + std::to_string(trial) + " direction " + std::to_string(direction);
        for (const bool h263 : {false, true}) {
            MacroblockInfo info{};
            info.acpredDirections[3] = static_cast<int8_t>(direction);
            IntraEdges own;
            alignas(16) int16_t block[64];
            alignas(16) int16_t dequantised[64];
            std::memcpy(block, levels, sizeof(block));
            std::memcpy(dequantised, coefficients, sizeof(dequantised));
            if (h263) {
                AcDcStoreH263(info, own, 3, edges, dequantised, quant, scaler, predictors);
                const int32_t dc = want[0] * scaler;
                EXPECT_EQ(dequantised[0], std::clamp(dc, -2048, 2047)) << what;
                for (int i = 1; i < 64; ++i) {
                    const int32_t l = want[i];
                    const int32_t rule = l == 0 ? 0 : std::clamp(q2 * l + (l > 0 ? qa : -qa), -2048, 2047);
                    EXPECT_EQ(dequantised[i], i < 8 || (i & 7) == 0 ? rule : coefficients[i]) << what << " at " << i;
                }
            } else {
                AcDcStore(info, own, 3, block, scaler, predictors);
                EXPECT_EQ(std::memcmp(block, want, sizeof(want)), 0) << what;
            }
            EXPECT_EQ(std::memcmp(info.predValues[3], wantValues, sizeof(wantValues)), 0) << what;
            EXPECT_EQ(std::memcmp(own.row[3], wantValues, 8 * sizeof(int16_t)), 0) << what;
            EXPECT_EQ(std::memcmp(own.column[3] + 1, wantValues + 8, 7 * sizeof(int16_t)), 0) << what;
            // The other blocks' values stay as they were.
            EXPECT_EQ(info.predValues[2][14], 0) << what;
            EXPECT_EQ(info.predValues[4][0], 0) << what;
        }
        if (HasFailure()) {
            return;
        }
    }
}

TEST(Prediction, MotionVectorCandidatesRespectThePacket)
{
    std::vector<MacroblockInfo> table(6);
    std::memset(static_cast<void*>(table.data()), 0, sizeof(MacroblockInfo) * table.size());
    for (int n = 0; n < 6; ++n) {
        for (auto& v : table[static_cast<size_t>(n)].mvs) {
            v = {n + 1, -(n + 1)};
        }
    }
    // 3 macroblocks per row; a packet starting at macroblock 3 (start of row 1).
    const MotionVector first = PredictMotionVector(table.data(), 3, 3, 0, 1, 0);
    EXPECT_EQ(first.x, 0);
    const MotionVector second = PredictMotionVector(table.data(), 3, 3, 1, 1, 0);
    EXPECT_EQ(second.x, 4); // only the left macroblock
    const MotionVector median = PredictMotionVector(table.data(), 3, 0, 1, 1, 0);
    EXPECT_EQ(median.x, 3); // median of 4, 2, 3

    table[0].mvs[1] = {1, 5};
    table[1].mvs[2] = {4, -2};
    table[2].mvs[2] = {3, 3};
    std::vector<MacroblockInfo> grid(6);
    std::memset(static_cast<void*>(grid.data()), 0, sizeof(MacroblockInfo) * grid.size());
    grid[3].mvs[1] = {1, 5};
    grid[1].mvs[2] = {4, -2};
    grid[2].mvs[2] = {3, 3};
    const MotionVector interlaced = PredictInterlacedVector(grid.data(), 3, 0, 1, 1);
    EXPECT_EQ(interlaced.x, 3);
    EXPECT_EQ(interlaced.y, 3);
    const MotionVector topRow = PredictInterlacedVector(grid.data(), 3, 0, 1, 0);
    EXPECT_EQ(topRow.x, 0);
}

TEST(ImagePlanes, EdgesRepeatTheNearestPictureSample)
{
    const int w = 176;
    const int h = 144;
    const int pitch = w + 64;
    std::vector<uint8_t> luma(static_cast<size_t>(pitch) * (h + 64));
    std::vector<uint8_t> cb(static_cast<size_t>(pitch / 2) * (h / 2 + 32));
    std::vector<uint8_t> cr(cb.size());
    ImagePlanes planes{luma.data() + 32 * pitch + 32, cb.data() + 16 * (pitch / 2) + 16,
                       cr.data() + 16 * (pitch / 2) + 16};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            planes.y[y * pitch + x] = static_cast<uint8_t>(x * 7 + y * 3);
        }
    }
    ASSERT_EQ(ImageSetEdges(planes, pitch, w, h), 0);
    EXPECT_EQ(planes.y[-32 * pitch - 32], planes.y[0]);
    EXPECT_EQ(planes.y[175 * pitch + 207], planes.y[143 * pitch + 175]);
    EXPECT_EQ(planes.y[10 * pitch - 5], planes.y[10 * pitch]);
    EXPECT_EQ(ImageSetEdges(ImagePlanes{nullptr, nullptr, nullptr}, pitch, w, h), -1);

    void* aligned = AlignedMalloc(100, 32);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 32, 0u);
    const uint8_t distance = static_cast<uint8_t*>(aligned)[-1];
    EXPECT_GE(distance, 1);
    EXPECT_LE(distance, 32);
    AlignedFree(aligned);
    AlignedFree(nullptr);
}

// A decoder fills the borders row by row as it goes, the rows sometimes in jumps (video
// packets), and those above and below at the end: the planes must come out as one pass over
// the finished picture leaves them, odd sizes included.
TEST(ImagePlanes, EdgesFilledRowByRowEqualOnePass)
{
    struct Case {
        int width;
        int height;
        int pitch;
    };
    const Case cases[] = {{176, 144, 240}, {100, 70, 164}, {64, 32, 112}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const int h16 = (c.height + 15) & ~15;
        const size_t lumaBytes = static_cast<size_t>(c.pitch) * (h16 + 64);
        const size_t chromaBytes = static_cast<size_t>(c.pitch / 2) * (h16 / 2 + 32);
        std::vector<uint8_t> whole(lumaBytes + 2 * chromaBytes, 0);
        for (size_t i = 0; i < whole.size(); ++i) {
            whole[i] = static_cast<uint8_t>(i * 13 + (i >> 7));
        }
        std::vector<uint8_t> rows = whole;
        const auto planesOf = [&](std::vector<uint8_t>& bytes) {
            return ImagePlanes{bytes.data() + 32 * c.pitch + 32, bytes.data() + lumaBytes + 16 * (c.pitch / 2) + 16,
                               bytes.data() + lumaBytes + chromaBytes + 16 * (c.pitch / 2) + 16};
        };
        ASSERT_EQ(ImageSetEdges(planesOf(whole), c.pitch, c.width, c.height), 0);
        const ImagePlanes p = planesOf(rows);
        const int mbRows = h16 / 16;
        ImageExtendSides(p, c.pitch, c.width, 0, 1);
        ImageExtendSides(p, c.pitch, c.width, 1, mbRows - 1 > 1 ? mbRows - 1 : 1);
        ImageExtendSides(p, c.pitch, c.width, mbRows - 1 > 1 ? mbRows - 1 : 1, mbRows);
        ImageExtendTopBottom(p, c.pitch, c.width, c.height);
        EXPECT_TRUE(rows == whole);
    }
}

TEST(ImagePlanes, OwnPlanesCopyOutAndFieldWeave)
{
    const uint32_t ew = 16 * (2 + 4);
    const uint32_t eh = 16 * (2 + 4);
    ImagePlanes planes{};
    ASSERT_EQ(ImageAllocate(planes, ew, eh), 0);
    EXPECT_EQ(planes.y[-32 * static_cast<int>(ew) - 32], 0); // the luma block starts zeroed
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            planes.y[y * static_cast<int>(ew) + x] = static_cast<uint8_t>(y * 32 + x);
        }
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            planes.u[y * static_cast<int>(ew / 2) + x] = static_cast<uint8_t>(100 + y);
            planes.v[y * static_cast<int>(ew / 2) + x] = static_cast<uint8_t>(200 + x);
        }
    }
    std::vector<uint8_t> y(32 * 32, 0xEE), u(16 * 16, 0xEE), v(16 * 16, 0xEE);
    const PlanePicture out{y.data(), u.data(), v.data(), 32, 16, 16};
    MacroblockCopyOut(planes, static_cast<int32_t>(ew), 24, out, 0, 1, 2); // limited to 24 of 32 columns
    EXPECT_EQ(y[16 * 32 + 0], planes.y[16 * static_cast<int>(ew)]);
    EXPECT_EQ(y[31 * 32 + 23], planes.y[31 * static_cast<int>(ew) + 23]);
    EXPECT_EQ(y[16 * 32 + 24], 0xEE);
    EXPECT_EQ(y[15 * 32], 0xEE);
    EXPECT_EQ(u[8 * 16 + 11], 108);
    EXPECT_EQ(u[8 * 16 + 12], 0xEE);
    ImageFree(planes, ew);

    // Top field stored above the bottom field becomes an interleaved frame.
    std::vector<uint8_t> sy(4 * 4), su(2 * 2), sv(2 * 2);
    for (int i = 0; i < 16; ++i) {
        sy[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 4); // rows 0, 1 (top) then 2, 3 (bottom)
    }
    std::vector<uint8_t> dy(16, 0xEE), du(4, 0xEE), dv(4, 0xEE);
    const ImagePlanes from{sy.data(), su.data(), sv.data()};
    const ImagePlanes to{dy.data(), du.data(), dv.data()};
    FieldWeave(from, to, 4, 4, 4);
    EXPECT_EQ(dy, std::vector<uint8_t>(16, 0xEE)); // any mode but 5 writes nothing
    FieldWeave(from, to, 4, 4, 5);
    EXPECT_EQ(dy[0], 0);
    EXPECT_EQ(dy[4], 2);
    EXPECT_EQ(dy[8], 1);
    EXPECT_EQ(dy[12], 3);
}

TEST(ImagePlanes, CopyPlanesKeepsTheDestinationsOwnPointers)
{
    int32_t flagA = 0;
    int32_t flagB = 0;
    uint8_t a = 0;
    uint8_t b = 0;
    PictureDescriptor destination{};
    destination.y = &a;
    destination.referenceFlag = &flagA;
    PictureDescriptor source{};
    source.y = &b;
    source.yBase = &b;
    source.yStride = 240;
    source.tag = 9;
    source.referenceFlag = &flagB;
    PictureCopyPlanes(destination, source);
    EXPECT_EQ(destination.y, &a);
    EXPECT_EQ(destination.referenceFlag, &flagA);
    EXPECT_EQ(destination.yBase, &b);
    EXPECT_EQ(destination.yStride, 240);
    EXPECT_EQ(destination.tag, 9);
    PictureSwap(destination, source);
    EXPECT_EQ(destination.referenceFlag, &flagB);
    EXPECT_EQ(source.referenceFlag, &flagA);
}

TEST(ColourConversion, Bt601StudioRangeAndFormats)
{
    ReconstructionTable table;
    FillPlainPrimitives(table);
    g_reconstruction = table;
    uint8_t y[4 * 4];
    uint8_t u[2 * 2];
    uint8_t v[2 * 2];
    std::memset(y, 16, sizeof(y));
    std::memset(u, 128, sizeof(u));
    std::memset(v, 128, sizeof(v));
    y[0] = 235;
    ImagePlanes planes{y, u, v};
    uint8_t bgr[4 * 4 * 3];
    ASSERT_EQ(ImageConvertOut(planes, 4, 4, 4, bgr, 4, kFormatBgr24), 0);
    EXPECT_EQ(bgr[0], 254);
    EXPECT_EQ(bgr[1], 254);
    EXPECT_EQ(bgr[2], 254);
    EXPECT_EQ(bgr[3], 0);
    EXPECT_EQ(ImageConvertOut(planes, 4, 4, 4, bgr, 4, 5), -1);
    EXPECT_EQ(ImageConvertOut(planes, 4, 4, 4, bgr, 4, kFormatNone), 0);

    // Flipped packed YUV: the first output row is the last luma row.
    y[12] = 99;
    uint8_t yuyv[4 * 4 * 2];
    ASSERT_EQ(ImageConvertOut(planes, 4, 4, 4, yuyv, 4, static_cast<int32_t>(0x80000000u | kFormatYuyv)), 0);
    EXPECT_EQ(yuyv[0], 99);
    EXPECT_EQ(yuyv[1], 128);

    uint8_t planar1[4 * 4 + 8] = {};
    uint8_t planar4[4 * 4 + 8] = {};
    u[0] = 1;
    v[0] = 2;
    ImageConvertOut(planes, 4, 4, 4, planar1, 4, kFormatPlanarYuv);
    ImageConvertOut(planes, 4, 4, 4, planar4, 4, kFormatPlanarYvu);
    EXPECT_EQ(planar1[16], 1);
    EXPECT_EQ(planar4[16], 2);
    EXPECT_EQ(std::memcmp(planar1, planar4, 16), 0);

    // 5-6-5 with error diffusion: grey 130 is 16 in five bits; the three dropped
    // bits carry into the next pixel of the row, so the fourth pixel rounds up.
    uint8_t grey[8 * 2];
    std::memset(grey, 128, sizeof(grey));
    uint8_t cb[4 * 1];
    uint8_t crv[4 * 1];
    std::memset(cb, 128, sizeof(cb));
    std::memset(crv, 128, sizeof(crv));
    uint8_t rgb565[8 * 2 * 2];
    ASSERT_EQ(ImageConvertOut(ImagePlanes{grey, cb, crv}, 8, 2, 8, rgb565, 8, kFormatRgb565), 0);
    auto word = [&](int i) { return static_cast<uint16_t>(rgb565[2 * i] | (rgb565[2 * i + 1] << 8)); };
    EXPECT_EQ(word(0), (16 << 11) | (32 << 5) | 16);
    EXPECT_EQ(word(3) >> 11, 17);
    EXPECT_EQ(word(8), word(0)); // the second row starts with its own carry

    PlaneOutput out{};
    ASSERT_EQ(ImageConvertOut(planes, 4, 4, 4, &out, 0, kFormatPlanes), 0);
    EXPECT_EQ(out.y, y);
    EXPECT_EQ(out.cStride, 2);
}

} // namespace
