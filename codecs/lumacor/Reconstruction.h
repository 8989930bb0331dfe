// Pixel and coefficient primitives of the decoder, reached through one table of
// variants that MP4_Dec_Init fills once; every reconstruction step calls through it.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumacor {

using IdctFn = void (*)(int16_t* block);
// Two blocks, one after the other (128 coefficients), each as IdctFn would transform it.
using IdctPairFn = void (*)(int16_t* blocks);
using IquantH263IntraFn = void (*)(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler);
using IquantH263InterFn = void (*)(int16_t* out, const int16_t* in, uint32_t q);
using IquantMpegIntraFn = void (*)(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler,
                                   const uint16_t* matrix);
using IquantMpegInterFn = void (*)(int16_t* out, const int16_t* in, uint32_t q, const uint16_t* matrix);
using BlockWriteFn = void (*)(uint8_t* dst, const int16_t* src, int32_t stride);
// Transforms two blocks as IdctPairFn and writes them as BlockWriteFn does, the first to
// dst0, the second to dst1; leaves both blocks zero, ready for the levels of the next
// macroblock, so that the caller need not clear them before reading.
using IdctPairWriteFn = void (*)(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1);
using BlockCopyFn = void (*)(uint8_t* dst, const uint8_t* src, int32_t stride);
using HalfpelFn = void (*)(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);
// The same 8 x 8 prediction in two planes of one stride (the chroma planes): dst0 from
// src0 and dst1 from src1.
using PredictTwoFn = void (*)(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, int32_t stride,
                              int32_t rounding);
using ColourConvertFn = void (*)(uint8_t* dst, int32_t dstStride, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                 int32_t yStride, int32_t cStride, int32_t width, int32_t height);

struct ReconstructionTable {
    IquantH263IntraFn iquantH263Intra = nullptr;
    IdctFn idct8x8 = nullptr;
    IquantH263InterFn iquantH263Inter = nullptr;
    IquantMpegIntraFn iquantMpegIntra = nullptr;
    IquantMpegInterFn iquantMpegInter = nullptr;
    BlockWriteFn storeBlock = nullptr;
    BlockWriteFn addBlock = nullptr;
    BlockCopyFn copyBlock8x8 = nullptr;
    BlockCopyFn copyBlock8x4 = nullptr;
    HalfpelFn halfpelH8x8 = nullptr;
    HalfpelFn halfpelV8x8 = nullptr;
    HalfpelFn halfpelHV8x8 = nullptr;
    HalfpelFn halfpelH8x4 = nullptr;
    HalfpelFn halfpelV8x4 = nullptr;
    HalfpelFn halfpelHV8x4 = nullptr;
    // Whole 16 x 16 luma areas of one-vector macroblocks, the same arithmetic as
    // four 8 x 8 calls.
    BlockCopyFn copyBlock16x16 = nullptr;
    HalfpelFn halfpelH16x16 = nullptr;
    HalfpelFn halfpelV16x16 = nullptr;
    HalfpelFn halfpelHV16x16 = nullptr;
    // Both chroma blocks of a macroblock in one call, indexed by the vector's half samples
    // (bit 0 horizontal, bit 1 vertical): copy, H, V, HV, each as the 8 x 8 entry does.
    PredictTwoFn predictTwo8x8[4] = {nullptr, nullptr, nullptr, nullptr};
    // The residual blocks of one macroblock go through the transform two at a time, which
    // fills the wider registers of the vector sets.
    IdctPairFn idct8x8Pair = nullptr;
    // The pair transform with storeBlock (intra) or addBlock (inter) behind it: the vector
    // sets keep the transformed rows in registers instead of writing and reading them again.
    IdctPairWriteFn idctPairStore = nullptr;
    IdctPairWriteFn idctPairAdd = nullptr;
    // The same for a second block right beside the first (dst1 is dst0 + 8, on the same
    // stride), as a macroblock's luma blocks 0 and 1 or 2 and 3 lie: a row of both is one
    // 16-byte row of the picture.
    IdctPairWriteFn idctPairStoreSide = nullptr;
    IdctPairWriteFn idctPairAddSide = nullptr;
    // The add entries again for the residuals of the finest quantisers, with nearly every row
    // of their blocks coded: the whole transform for every block. Which rows are zero then
    // follows no pattern from block to block, and the tests that would skip them, mispredicted
    // about every third block, cost more than the row passes they save; at coarser quantisers
    // they pay.
    IdctPairWriteFn idctPairAddDense = nullptr;
    IdctPairWriteFn idctPairAddSideDense = nullptr;
    ColourConvertFn yuvToBgr24 = nullptr;
    ColourConvertFn yuvToPlanar = nullptr;
    ColourConvertFn yuvToYuyv = nullptr;
    ColourConvertFn yuvToUyvy = nullptr;
    ColourConvertFn yuvToRgb555 = nullptr;
    ColourConvertFn yuvToRgb565 = nullptr;
    ColourConvertFn yuvToRgb32 = nullptr;
};

// The process-wide table; filled by MP4_Dec_Init before any decoder exists.
extern ReconstructionTable g_reconstruction;

// Fills every pixel entry with its plain version.
void FillPlainPrimitives(ReconstructionTable& table);
// Replaces the entries that have an SSE2 version; false (nothing changed) where the
// processor or the build has none.
bool FillSse2Primitives(ReconstructionTable& table);
// Replaces the entries that have an AVX2 version (over a table already holding the
// SSE2 set); false (nothing changed) where the processor or the build has none.
bool FillAvx2Primitives(ReconstructionTable& table);

// The processor variants, each a superset of the one before; every variant gives the
// same bytes as the plain one.
enum class PrimitiveSet { kPlain, kSse2, kAvx2 };
constexpr PrimitiveSet kAllPrimitiveSets[] = {PrimitiveSet::kPlain, PrimitiveSet::kSse2, PrimitiveSet::kAvx2};
const char* PrimitiveSetName(PrimitiveSet set);
// Fills the whole table with `set`, or with the best set below it that this processor
// runs; answers the set installed. Tests and benchmarks force a set through this.
PrimitiveSet FillPrimitives(ReconstructionTable& table, PrimitiveSet set);

// The coefficient set each of the eight rows of the transform takes, and the rounder added to
// each row: the same for the plain and the vector transforms.
inline constexpr int kIdctRowTableOfRow[8] = {0, 1, 2, 3, 0, 3, 2, 1};
inline constexpr int32_t kIdctRowRounder[8] = {65536, 3597, 2260, 1203, 0, 120, 512, 512};

// The row pass tables of the vector transforms, four parts of eight per row, and the
// row rounders; made by the SSE2 set and shared with the AVX2 one.
struct alignas(16) IdctRowTables {
    int16_t coefficients[8][4][8];
    int32_t rounders[8];
};
extern const IdctRowTables kIdctRowTables;
// The SSE2 single-block transform; the AVX2 pair transform gives the same values for
// DC-only blocks as its shortcut does.
void IdctSse2(int16_t* block);

extern const uint16_t kDefaultIntraMatrix[64];
extern const uint16_t kDefaultInterMatrix[64];

// Plain versions, also the reference the SSE2 ones are tested against.
void IdctPlain(int16_t* block);
void IdctPairPlain(int16_t* blocks);
void IquantH263IntraPlain(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler);
void IquantH263InterPlain(int16_t* out, const int16_t* in, uint32_t q);
void IquantMpegIntraPlain(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler, const uint16_t* matrix);
void IquantMpegInterPlain(int16_t* out, const int16_t* in, uint32_t q, const uint16_t* matrix);
void StoreBlockPlain(uint8_t* dst, const int16_t* src, int32_t stride);
void AddBlockPlain(uint8_t* dst, const int16_t* src, int32_t stride);

// The H.263 method's dequantisation of one level: 2q|L| + (q if q is odd, else q - 1) with the
// sign of L, 0 for 0, limited to -2048 .. 2047; q2 is 2q and qa the odd addend. Without a
// branch: the signs of the levels it is given follow no pattern.
inline int16_t H263Dequantised(int32_t level, int32_t q2, int32_t qa)
{
    const int32_t sign = level >> 31;
    int32_t v = q2 * level + ((qa ^ sign) - sign);
    v = v < -2048 ? -2048 : v;
    v = v > 2047 ? 2047 : v;
    return static_cast<int16_t>(level == 0 ? 0 : v);
}

// Clears one block of 64 levels (16-byte aligned) with straight stores: for this size the
// compiler emits a string store, whose start-up costs more than the whole clearing, and
// it runs for every coded block.
inline void ClearBlock(int16_t* block)
{
#if defined(__SSE2__)
    __m128i* b = reinterpret_cast<__m128i*>(block);
    const __m128i zero = _mm_setzero_si128();
    _mm_store_si128(b + 0, zero);
    _mm_store_si128(b + 1, zero);
    _mm_store_si128(b + 2, zero);
    _mm_store_si128(b + 3, zero);
    _mm_store_si128(b + 4, zero);
    _mm_store_si128(b + 5, zero);
    _mm_store_si128(b + 6, zero);
    _mm_store_si128(b + 7, zero);
#else
    std::memset(block, 0, 64 * sizeof(int16_t));
#endif
}

inline void ClearBlockPair(int16_t* blocks)
{
    ClearBlock(blocks);
    ClearBlock(blocks + 64);
}

// The pair transform followed by a store (intra) or an add (inter) of each block, for the
// sets that have no version keeping the rows in registers.
template <void (*Pair)(int16_t*), void (*Put)(uint8_t*, const int16_t*, int32_t)>
void IdctPairThen(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1)
{
    Pair(blocks);
    Put(dst0, blocks, stride0);
    Put(dst1, blocks + 64, stride1);
    ClearBlockPair(blocks);
}
// The two-plane predictions of the sets that have none of their own: the one-plane
// primitive on each plane.
template <void (*Copy)(uint8_t*, const uint8_t*, int32_t)>
void CopyTwo(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, int32_t stride, int32_t)
{
    Copy(dst0, src0, stride);
    Copy(dst1, src1, stride);
}
template <void (*Halfpel)(uint8_t*, const uint8_t*, int32_t, int32_t)>
void HalfpelTwo(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, int32_t stride,
                int32_t rounding)
{
    Halfpel(dst0, src0, stride, rounding);
    Halfpel(dst1, src1, stride, rounding);
}
void CopyBlock8x8Plain(uint8_t* dst, const uint8_t* src, int32_t stride);
void CopyBlock8x4Plain(uint8_t* dst, const uint8_t* src, int32_t stride);
void HalfpelH8x8Plain(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);
void HalfpelV8x8Plain(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);
void HalfpelHV8x8Plain(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);
void HalfpelH8x4Plain(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);
void HalfpelV8x4Plain(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);
void HalfpelHV8x4Plain(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);
void CopyBlock16x16Plain(uint8_t* dst, const uint8_t* src, int32_t stride);
void HalfpelH16x16Plain(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);
void HalfpelV16x16Plain(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);
void HalfpelHV16x16Plain(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding);

} // namespace lumacor
