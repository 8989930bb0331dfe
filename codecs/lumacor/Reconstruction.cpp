/*
 * Rebuilds 8x8 blocks from quantised levels to pixels in portable C++, and fills the table of
 * function pointers through which these steps are called. Levels pass through an Iquant function,
 * then the inverse transform, which works in place with rows before columns, and then either
 * overwrite the destination or are added to a prediction already there. That prediction comes from
 * the copy and half-pixel functions, which use one stride for source and destination.
 * FillPrimitives installs the plain functions first and then lets the SSE2 and AVX2 fillers build
 * on them.
 */
#include "Reconstruction.h"

#include "ColourConversion.h"

#include <cstring>

namespace lumacor {

ReconstructionTable g_reconstruction;

// Indexed like the levels, so both must be in the same order. Entry 0 has no effect in
// IquantMpegIntraPlain, which replaces that result with the scaled DC.
const uint16_t kDefaultIntraMatrix[64] = {8,  17, 18, 19, 21, 23, 25, 27, 17, 18, 19, 21, 23, 25, 27, 28, //
                                          20, 21, 22, 23, 24, 26, 28, 30, 21, 22, 23, 24, 26, 28, 30, 32, //
                                          22, 23, 24, 26, 28, 30, 32, 35, 23, 24, 26, 28, 30, 32, 35, 38, //
                                          25, 26, 28, 30, 32, 35, 38, 41, 27, 28, 30, 32, 35, 38, 41, 45};
// Entry 0 counts here, since IquantMpegInterPlain has no separate DC rule: level 1 with weight 16
// and quantiser 4 gives (3 * 16 * 4) >> 4 = 12.
const uint16_t kDefaultInterMatrix[64] = {16, 17, 18, 19, 20, 21, 22, 23, 17, 18, 19, 20, 21, 22, 23, 24, //
                                          18, 19, 20, 21, 22, 23, 24, 25, 19, 20, 21, 22, 23, 24, 26, 27, //
                                          20, 21, 22, 23, 25, 26, 27, 28, 21, 22, 23, 24, 26, 27, 28, 30, //
                                          22, 23, 24, 26, 27, 28, 30, 31, 23, 24, 25, 27, 28, 30, 31, 33};

namespace {

// Row coefficient sets C1..C7 (index 0 unused) and rounders per row.
const uint32_t kRowTable[4][8] = {
    {0, 22725, 21407, 19266, 16384, 12873, 8867, 4520},
    {0, 31521, 29692, 26722, 22725, 17855, 12299, 6270},
    {0, 29692, 27969, 25172, 21407, 16819, 11585, 5906},
    {0, 26722, 25172, 22654, 19266, 15137, 10426, 5315},
};

// The transform is defined on 32-bit wrapping arithmetic; unsigned operations keep
// that defined for any input.
inline uint32_t U(int32_t v)
{
    return static_cast<uint32_t>(v);
}
inline int32_t S(uint32_t v)
{
    return static_cast<int32_t>(v);
}
// Keeps the low 16 bits without saturating: 40000 becomes -25536.
inline int16_t Low16(int32_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v)));
}
// Multiplies by c / 65536, rounding down. The constant is unsigned because 43790 does not fit a
// signed 16-bit value; the low 32 bits of the product are the same either way, and the signed
// shift restores the sign.
inline int32_t MulShift16(int32_t x, uint32_t c)
{
    return S(U(x) * c) >> 16;
}

// Transforms one row in place. `row` must be the block's real row number: the tables differ by a
// scale per row (c[4] is 16384 in one and 22725 in another), which IdctColumn relies on, as it
// takes x1 to x3 without a factor of their own.
void IdctRow(int16_t* x, int row)
{
    const uint32_t* c = kRowTable[kIdctRowTableOfRow[row]];
    const uint32_t rnd = kIdctRowRounder[row];
    const uint32_t x0 = U(x[0]), x1 = U(x[1]), x2 = U(x[2]), x3 = U(x[3]);
    const uint32_t x4 = U(x[4]), x5 = U(x[5]), x6 = U(x[6]), x7 = U(x[7]);
    // With only x[0] set, all b terms are 0 and a0 to a3 are equal, so the full calculation would
    // give this same value eight times. The shortcut saves time and changes no result.
    if ((x[1] | x[2] | x[3] | x[4] | x[5] | x[6] | x[7]) == 0) {
        const int16_t v = Low16(S(c[4] * x0 + rnd) >> 11);
        for (int i = 0; i < 8; ++i) {
            x[i] = v;
        }
        return;
    }
    const uint32_t a0 = c[4] * x0 + c[2] * x2 + c[4] * x4 + c[6] * x6 + rnd;
    const uint32_t a1 = c[4] * x0 + c[6] * x2 - c[4] * x4 - c[2] * x6 + rnd;
    const uint32_t a2 = c[4] * x0 - c[6] * x2 - c[4] * x4 + c[2] * x6 + rnd;
    const uint32_t a3 = c[4] * x0 - c[2] * x2 + c[4] * x4 - c[6] * x6 + rnd;
    const uint32_t b0 = c[1] * x1 + c[3] * x3 + c[5] * x5 + c[7] * x7;
    const uint32_t b1 = c[3] * x1 - c[7] * x3 - c[1] * x5 - c[5] * x7;
    const uint32_t b2 = c[5] * x1 - c[1] * x3 + c[7] * x5 + c[3] * x7;
    const uint32_t b3 = c[7] * x1 - c[5] * x3 + c[3] * x5 - c[1] * x7;
    // Outputs i and 7 - i share one even part (a) and one odd part (b) and differ only in the sign
    // of b.
    x[0] = Low16(S(a0 + b0) >> 11);
    x[1] = Low16(S(a1 + b1) >> 11);
    x[2] = Low16(S(a2 + b2) >> 11);
    x[3] = Low16(S(a3 + b3) >> 11);
    x[4] = Low16(S(a3 - b3) >> 11);
    x[5] = Low16(S(a2 - b2) >> 11);
    x[6] = Low16(S(a1 - b1) >> 11);
    x[7] = Low16(S(a0 - b0) >> 11);
}

// Transforms one column in place, with elements 8 apart; all eight are read before the first
// write. It adds no rounding term before the shift by 6, so the rounders of the row pass are the
// only ones, and the two passes cannot be swapped.
void IdctColumn(int16_t* col)
{
    const int32_t x0 = col[0], x1 = col[8], x2 = col[16], x3 = col[24];
    const int32_t x4 = col[32], x5 = col[40], x6 = col[48], x7 = col[56];
    const int32_t t1 = S(U(x1) + U(MulShift16(x7, 13036)));
    const int32_t u1 = S(U(MulShift16(x1, 13036)) - U(x7));
    const int32_t t3 = S(U(x3) + U(MulShift16(x5, 43790)));
    const int32_t u3 = S(U(MulShift16(x3, 43790)) - U(x5));
    const int32_t e0 = S(U(t1) + U(t3));
    const int32_t e1 = S(U(t1) - U(t3));
    const int32_t f0 = S(U(u1) + U(u3));
    const int32_t f1 = S(U(u1) - U(u3));
    // 23170 / 65536 is about 0.3536, so the doubled result is about 0.7071 times the input.
    // Doubling after the shift drops the low bit: 100 gives 35, then 70. Merging the two steps
    // would change the output.
    const int32_t sA = S(U(MulShift16(S(U(e1) + U(f0)), 23170)) * 2u);
    const int32_t sB = S(U(MulShift16(S(U(e1) - U(f0)), 23170)) * 2u);
    const int32_t t2 = S(U(x2) + U(MulShift16(x6, 27146)));
    const int32_t u2 = S(U(MulShift16(x2, 27146)) - U(x6));
    // Plain signed arithmetic is enough here, because two 16-bit values cannot overflow 32 bits.
    const int32_t p0 = x0 + x4;
    const int32_t p1 = x0 - x4;
    const int32_t q0 = S(U(p0) + U(t2));
    const int32_t q3 = S(U(p0) - U(t2));
    const int32_t q1 = S(U(p1) + U(u2));
    const int32_t q2 = S(U(p1) - U(u2));
    col[0] = Low16(S(U(q0) + U(e0)) >> 6);
    col[8] = Low16(S(U(q1) + U(sA)) >> 6);
    col[16] = Low16(S(U(q2) + U(sB)) >> 6);
    col[24] = Low16(S(U(q3) + U(f1)) >> 6);
    col[32] = Low16(S(U(q3) - U(f1)) >> 6);
    col[40] = Low16(S(U(q2) - U(sB)) >> 6);
    col[48] = Low16(S(U(q1) - U(sA)) >> 6);
    col[56] = Low16(S(U(q0) - U(e0)) >> 6);
}

inline int16_t Sat2048(int32_t v)
{
    return static_cast<int16_t>(v < -2048 ? -2048 : (v > 2047 ? 2047 : v));
}
inline uint8_t ClampPixel(int32_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

inline int16_t H263Level(int32_t level, int32_t q2, int32_t qa)
{
    return H263Dequantised(level, q2, qa);
}

// Averages each pixel with its right neighbour, so nine source pixels are read per row. `rounding`
// is 0 or 1 and decides ties: 10 and 11 give 11 with 0, and 10 with 1.
template <int Rows>
void HalfpelH(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    const int32_t r = 1 - rounding;
    for (int y = 0; y < Rows; ++y, dst += stride, src += stride) {
        for (int x = 0; x < 8; ++x) {
            dst[x] = static_cast<uint8_t>((src[x] + src[x + 1] + r) >> 1);
        }
    }
}

// Averages each pixel with the one below, so Rows + 1 source rows must be readable.
template <int Rows>
void HalfpelV(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    const int32_t r = 1 - rounding;
    for (int y = 0; y < Rows; ++y, dst += stride, src += stride) {
        for (int x = 0; x < 8; ++x) {
            dst[x] = static_cast<uint8_t>((src[x] + src[x + stride] + r) >> 1);
        }
    }
}

// Averages four pixels in one step from 9 by Rows + 1 source pixels. Pixels 10, 10, 11, 11 give 44
// >> 2 = 11 with rounding 0 and 43 >> 2 = 10 with rounding 1. Chaining the two other filters would
// round twice and could differ.
template <int Rows>
void HalfpelHV(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    const int32_t r = 2 - rounding;
    for (int y = 0; y < Rows; ++y, dst += stride, src += stride) {
        for (int x = 0; x < 8; ++x) {
            dst[x] = static_cast<uint8_t>((src[x] + src[x + 1] + src[x + stride] + src[x + stride + 1] + r) >> 2);
        }
    }
}

} // namespace

// A lone DC of 64 becomes 512 in the row pass (64 * 16384 >> 11, before the rounder) and 8 after
// the column pass, an eighth of the DC in every pixel.
void IdctPlain(int16_t* block)
{
    for (int row = 0; row < 8; ++row) {
        IdctRow(block + 8 * row, row);
    }
    for (int col = 0; col < 8; ++col) {
        IdctColumn(block + col);
    }
}

void IquantH263IntraPlain(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler)
{
    const int32_t q2 = static_cast<int32_t>(2 * q);
    // The addend is odd for any q from 1 up: q = 5 gives q2 = 10 and qa = 5, q = 6 gives 12 and 5.
    // A q of 0 would make it -1.
    const int32_t qa = static_cast<int32_t>((q & 1) ? q : q - 1);
    out[0] = Sat2048(in[0] * static_cast<int32_t>(dcScaler));
    for (int i = 1; i < 64; ++i) {
        out[i] = H263Level(in[i], q2, qa);
    }
}

void IquantH263InterPlain(int16_t* out, const int16_t* in, uint32_t q)
{
    const int32_t q2 = static_cast<int32_t>(2 * q);
    const int32_t qa = static_cast<int32_t>((q & 1) ? q : q - 1);
    for (int i = 0; i < 64; ++i) {
        out[i] = H263Level(in[i], q2, qa);
    }
}

void IquantMpegIntraPlain(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler, const uint16_t* matrix)
{
    // Taken before the loop, which overwrites out[0] and would destroy the level if `out` and `in`
    // were the same array.
    const int16_t dc = Sat2048(in[0] * static_cast<int32_t>(dcScaler));
    // Without a branch per level, which intra blocks mispredict at every other position, and
    // in 32 bits: a weight (matrix times quantiser) of 16384 or more already gives a product
    // beyond the limit unless the level is 0, so limiting it to 16384 changes no result and
    // keeps every product of a 16-bit level below 2^29.
    const uint32_t limitedQ = q < 16384 ? q : 16384;
    for (int i = 0; i < 64; ++i) {
        const int32_t level = in[i];
        // The sign is 0 or -1, and (v ^ sign) - sign negates v only for -1. Shifting the magnitude
        // truncates toward zero: level -3, matrix 17 and q = 5 give 255 >> 3 = 31, hence -31.
        const int32_t sign = level >> 31;
        const uint32_t magnitude = static_cast<uint32_t>((level ^ sign) - sign);
        uint32_t weight = matrix[i] * limitedQ;
        weight = weight < 16384 ? weight : 16384;
        uint32_t m = (magnitude * weight) >> 3;
        // 2047 for positive levels and 2048 for negative ones, the range of Sat2048.
        const uint32_t limit = static_cast<uint32_t>(2047 - sign);
        m = m < limit ? m : limit;
        out[i] = static_cast<int16_t>((static_cast<int32_t>(m) ^ sign) - sign);
    }
    out[0] = dc;
}

// Works on magnitudes, so results truncate toward zero: level 3 or -3 with weight 18 and q = 4
// gives 504 >> 4 = 31 or -31. A zero level stays 0 and skips the added 1.
void IquantMpegInterPlain(int16_t* out, const int16_t* in, uint32_t q, const uint16_t* matrix)
{
    uint32_t sum = 0;
    for (int i = 0; i < 64; ++i) {
        const int64_t level = in[i];
        int16_t v = 0;
        if (level > 0) {
            const int64_t m = ((2 * level + 1) * matrix[i] * q) >> 4;
            v = static_cast<int16_t>(m > 2047 ? 2047 : m);
        } else if (level < 0) {
            const int64_t m = ((-2 * level + 1) * matrix[i] * q) >> 4;
            v = static_cast<int16_t>(-(m > 2048 ? 2048 : m));
        }
        out[i] = v;
        sum += static_cast<uint32_t>(v);
    }
    // MPEG mismatch control: the sum of the coefficients must be odd, so an even one flips the
    // lowest bit of the last coefficient. This needs the saturated values, and it applies to an
    // all-zero block too, whose out[63] becomes 1.
    if ((sum & 1) == 0) {
        out[63] = static_cast<int16_t>(out[63] ^ 1);
    }
}

void StoreBlockPlain(uint8_t* dst, const int16_t* src, int32_t stride)
{
    for (int y = 0; y < 8; ++y, dst += stride, src += 8) {
        for (int x = 0; x < 8; ++x) {
            dst[x] = ClampPixel(src[x]);
        }
    }
}

// `dst` must already hold the prediction. The sum is clamped, not wrapped: 250 + 10 stores 255.
void AddBlockPlain(uint8_t* dst, const int16_t* src, int32_t stride)
{
    for (int y = 0; y < 8; ++y, dst += stride, src += 8) {
        for (int x = 0; x < 8; ++x) {
            dst[x] = ClampPixel(dst[x] + src[x]);
        }
    }
}

void CopyBlock8x8Plain(uint8_t* dst, const uint8_t* src, int32_t stride)
{
    for (int y = 0; y < 8; ++y, dst += stride, src += stride) {
        std::memcpy(dst, src, 8);
    }
}

void CopyBlock8x4Plain(uint8_t* dst, const uint8_t* src, int32_t stride)
{
    for (int y = 0; y < 4; ++y, dst += stride, src += stride) {
        std::memcpy(dst, src, 8);
    }
}

void HalfpelH8x8Plain(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    HalfpelH<8>(d, s, st, r);
}
void HalfpelV8x8Plain(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    HalfpelV<8>(d, s, st, r);
}
void HalfpelHV8x8Plain(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    HalfpelHV<8>(d, s, st, r);
}
void HalfpelH8x4Plain(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    HalfpelH<4>(d, s, st, r);
}
void HalfpelV8x4Plain(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    HalfpelV<4>(d, s, st, r);
}
void HalfpelHV8x4Plain(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    HalfpelHV<4>(d, s, st, r);
}

namespace {
// Filters 16x16 as four 8x8 quadrants. Quadrants read source pixels across their shared borders,
// so the result equals one 16x16 pass as long as `dst` does not overlap the source.
template <HalfpelFn Fn>
void Quad(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    Fn(d, s, st, r);
    Fn(d + 8, s + 8, st, r);
    Fn(d + 8 * st, s + 8 * st, st, r);
    Fn(d + 8 * st + 8, s + 8 * st + 8, st, r);
}
} // namespace

void CopyBlock16x16Plain(uint8_t* dst, const uint8_t* src, int32_t stride)
{
    for (int y = 0; y < 16; ++y, dst += stride, src += stride) {
        std::memcpy(dst, src, 16);
    }
}
void HalfpelH16x16Plain(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    Quad<HalfpelH8x8Plain>(d, s, st, r);
}
void HalfpelV16x16Plain(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    Quad<HalfpelV8x8Plain>(d, s, st, r);
}
void HalfpelHV16x16Plain(uint8_t* d, const uint8_t* s, int32_t st, int32_t r)
{
    Quad<HalfpelHV8x8Plain>(d, s, st, r);
}

// Takes two blocks stored back to back, 128 coefficients in all.
void IdctPairPlain(int16_t* blocks)
{
    IdctPlain(blocks);
    IdctPlain(blocks + 64);
}

void FillPlainPrimitives(ReconstructionTable& table)
{
    table.iquantH263Intra = IquantH263IntraPlain;
    table.idct8x8 = IdctPlain;
    table.iquantH263Inter = IquantH263InterPlain;
    table.iquantMpegIntra = IquantMpegIntraPlain;
    table.iquantMpegInter = IquantMpegInterPlain;
    table.storeBlock = StoreBlockPlain;
    table.addBlock = AddBlockPlain;
    table.copyBlock8x8 = CopyBlock8x8Plain;
    table.copyBlock8x4 = CopyBlock8x4Plain;
    table.halfpelH8x8 = HalfpelH8x8Plain;
    table.halfpelV8x8 = HalfpelV8x8Plain;
    table.halfpelHV8x8 = HalfpelHV8x8Plain;
    // Bit 0 of the index selects the horizontal half-pixel step and bit 1 the vertical one, so 3
    // is both.
    table.predictTwo8x8[0] = CopyTwo<CopyBlock8x8Plain>;
    table.predictTwo8x8[1] = HalfpelTwo<HalfpelH8x8Plain>;
    table.predictTwo8x8[2] = HalfpelTwo<HalfpelV8x8Plain>;
    table.predictTwo8x8[3] = HalfpelTwo<HalfpelHV8x8Plain>;
    table.halfpelH8x4 = HalfpelH8x4Plain;
    table.halfpelV8x4 = HalfpelV8x4Plain;
    table.halfpelHV8x4 = HalfpelHV8x4Plain;
    table.copyBlock16x16 = CopyBlock16x16Plain;
    table.halfpelH16x16 = HalfpelH16x16Plain;
    table.halfpelV16x16 = HalfpelV16x16Plain;
    table.halfpelHV16x16 = HalfpelHV16x16Plain;
    table.idct8x8Pair = IdctPairPlain;
    table.idctPairStore = IdctPairThen<IdctPairPlain, StoreBlockPlain>;
    table.idctPairAdd = IdctPairThen<IdctPairPlain, AddBlockPlain>;
    // The plain set has no special Side or Dense versions, so these entries repeat the general
    // ones, which must be assigned first.
    table.idctPairStoreSide = table.idctPairStore;
    table.idctPairAddSide = table.idctPairAdd;
    table.idctPairAddDense = table.idctPairAdd;
    table.idctPairAddSideDense = table.idctPairAdd;
    FillColourConverters(table);
}

const char* PrimitiveSetName(PrimitiveSet set)
{
    switch (set) {
    case PrimitiveSet::kPlain:
        return "plain";
    case PrimitiveSet::kSse2:
        return "SSE2";
    case PrimitiveSet::kAvx2:
        return "AVX2";
    }
    return "?";
}

// Answers the set actually reached, which may be lower than the one asked for when a filler
// returns false. The order matters: each filler runs over the entries of the set below, so those
// it leaves alone keep a working function.
PrimitiveSet FillPrimitives(ReconstructionTable& table, PrimitiveSet set)
{
    FillPlainPrimitives(table);
    if (set == PrimitiveSet::kPlain || !FillSse2Primitives(table)) {
        return PrimitiveSet::kPlain;
    }
    if (set == PrimitiveSet::kSse2 || !FillAvx2Primitives(table)) {
        return PrimitiveSet::kSse2;
    }
    return PrimitiveSet::kAvx2;
}

} // namespace lumacor
