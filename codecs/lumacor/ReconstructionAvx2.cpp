// AVX2 versions of the primitives where two 8-sample rows or a whole 16-sample row fit one
// register, and the transform of two blocks side by side. Compiled for AVX2 function by
// function, so the rest of the library still runs on any x86-64; installed only after the
// processor confirms AVX2. Each gives the same bytes as its plain counterpart.
#include "Reconstruction.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cstddef>
#include <immintrin.h>

#define LUMACOR_AVX2 __attribute__((target("avx2")))

namespace lumacor {
namespace {
// The helpers share their names with the SSE2 ones but are compiled for AVX2: a namespace of
// their own keeps the two apart wherever both files are compiled together.
namespace avx2 {

LUMACOR_AVX2 inline __m128i Load8(const uint8_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
LUMACOR_AVX2 inline __m128i Load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
LUMACOR_AVX2 inline void Store8(uint8_t* p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}
LUMACOR_AVX2 inline void Store16(uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Rows p and p + stride, eight bytes each, widened to sixteen 16-bit lanes.
LUMACOR_AVX2 inline __m256i WidenTwoRows8(const uint8_t* p, int32_t stride)
{
    const __m128i rows = _mm_unpacklo_epi64(Load8(p), Load8(p + stride));
    return _mm256_cvtepu8_epi16(rows);
}

// Sixteen 16-bit lanes of two 8-sample rows back to bytes, saturated, one row per half.
LUMACOR_AVX2 inline void StoreTwoRows8(uint8_t* dst, int32_t stride, __m256i v)
{
    const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    Store8(dst, packed);
    Store8(dst + stride, _mm_srli_si128(packed, 8));
}

LUMACOR_AVX2 void StoreBlockAvx2(uint8_t* dst, const int16_t* src, int32_t stride)
{
    const __m256i* s = reinterpret_cast<const __m256i*>(src);
    for (int y = 0; y < 8; y += 2, dst += 2 * stride) {
        StoreTwoRows8(dst, stride, _mm256_loadu_si256(s + y / 2));
    }
}

// The 16-bit saturating add cannot change the result: a sum beyond 16 bits lies beyond
// 0..255 on the same side.
LUMACOR_AVX2 void AddBlockAvx2(uint8_t* dst, const int16_t* src, int32_t stride)
{
    const __m256i* s = reinterpret_cast<const __m256i*>(src);
    for (int y = 0; y < 8; y += 2, dst += 2 * stride) {
        StoreTwoRows8(dst, stride, _mm256_adds_epi16(WidenTwoRows8(dst, stride), _mm256_loadu_si256(s + y / 2)));
    }
}

// 2qL + qa (with the sign of L) for sixteen levels, limited to -2048..2047, 0 for 0.
LUMACOR_AVX2 inline __m256i H263Levels(__m256i level, __m256i q2, __m256i qa)
{
    const __m256i lo = _mm256_mullo_epi16(level, q2);
    const __m256i hi = _mm256_mulhi_epi16(level, q2);
    const __m256i sign = _mm256_srai_epi16(level, 15);
    const __m256i qaSigned = _mm256_sub_epi16(_mm256_xor_si256(qa, sign), sign);
    // The unpacks work within each 128-bit half, and the pack below puts the halves back
    // in the same order, so the lanes end where they began.
    const __m256i p0 = _mm256_add_epi32(_mm256_unpacklo_epi16(lo, hi),
                                        _mm256_srai_epi32(_mm256_unpacklo_epi16(qaSigned, qaSigned), 16));
    const __m256i p1 = _mm256_add_epi32(_mm256_unpackhi_epi16(lo, hi),
                                        _mm256_srai_epi32(_mm256_unpackhi_epi16(qaSigned, qaSigned), 16));
    __m256i r = _mm256_packs_epi32(p0, p1);
    r = _mm256_min_epi16(_mm256_max_epi16(r, _mm256_set1_epi16(-2048)), _mm256_set1_epi16(2047));
    return _mm256_andnot_si256(_mm256_cmpeq_epi16(level, _mm256_setzero_si256()), r);
}

LUMACOR_AVX2 void IquantH263InterAvx2(int16_t* out, const int16_t* in, uint32_t q)
{
    const __m256i q2 = _mm256_set1_epi16(static_cast<int16_t>(2 * q));
    const __m256i qa = _mm256_set1_epi16(static_cast<int16_t>((q & 1) ? q : q - 1));
    for (int i = 0; i < 4; ++i) {
        const __m256i level = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in) + i);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out) + i, H263Levels(level, q2, qa));
    }
}

LUMACOR_AVX2 void IquantH263IntraAvx2(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler)
{
    const int32_t dc = in[0] * static_cast<int32_t>(dcScaler);
    IquantH263InterAvx2(out, in, q);
    out[0] = static_cast<int16_t>(dc < -2048 ? -2048 : (dc > 2047 ? 2047 : dc));
}

// The MPEG method's intra rule for sixteen levels and their weights (the matrix times the
// quantiser, limited to 16384 as the plain version does): (|L| * W) >> 3 with the sign of L,
// at most 2047 or, for negative levels, 2048; 0 for 0. The unsigned magnitude (32768 at
// most) times the weight stays below 2^29; the 16-bit result is the product's high half's
// low three bits above its low half's top thirteen, or beyond every limit when the high
// half has more.
LUMACOR_AVX2 inline __m256i MpegIntraLevels(__m256i level, __m256i weight)
{
    const __m256i magnitude = _mm256_abs_epi16(level);
    const __m256i lo = _mm256_mullo_epi16(magnitude, weight);
    const __m256i hi = _mm256_mulhi_epu16(magnitude, weight);
    const __m256i fits = _mm256_cmpeq_epi16(_mm256_srli_epi16(hi, 3), _mm256_setzero_si256());
    __m256i m = _mm256_or_si256(_mm256_srli_epi16(lo, 3), _mm256_slli_epi16(hi, 13));
    m = _mm256_or_si256(m, _mm256_andnot_si256(fits, _mm256_set1_epi16(-1)));
    const __m256i limit = _mm256_sub_epi16(_mm256_set1_epi16(2047), _mm256_srai_epi16(level, 15));
    return _mm256_sign_epi16(_mm256_min_epu16(m, limit), level);
}

LUMACOR_AVX2 void IquantMpegIntraAvx2(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler,
                                      const uint16_t* matrix)
{
    const int32_t dc = in[0] * static_cast<int32_t>(dcScaler);
    // The weights in 16 bits: a product that leaves them is beyond the limit.
    const __m256i q16 = _mm256_set1_epi16(static_cast<int16_t>(q < 16384 ? q : 16384));
    for (int i = 0; i < 4; ++i) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(matrix) + i);
        const __m256i wlo = _mm256_mullo_epi16(w, q16);
        const __m256i wfits = _mm256_cmpeq_epi16(_mm256_mulhi_epu16(w, q16), _mm256_setzero_si256());
        const __m256i weight = _mm256_min_epu16(_mm256_or_si256(wlo, _mm256_andnot_si256(wfits, _mm256_set1_epi16(-1))),
                                                _mm256_set1_epi16(16384));
        const __m256i level = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in) + i);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out) + i, MpegIntraLevels(level, weight));
    }
    out[0] = static_cast<int16_t>(dc < -2048 ? -2048 : (dc > 2047 ? 2047 : dc));
}

// Rows p and p + stride, sixteen bytes each, in one register.
LUMACOR_AVX2 inline __m256i LoadTwoRows16(const uint8_t* p, int32_t stride)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load16(p)), Load16(p + stride), 1);
}

LUMACOR_AVX2 inline void StoreTwoRows16(uint8_t* dst, int32_t stride, __m256i v)
{
    Store16(dst, _mm256_castsi256_si128(v));
    Store16(dst + stride, _mm256_extracti128_si256(v, 1));
}

// (a + b + 1 - r) >> 1, exact for both roundings.
LUMACOR_AVX2 inline __m256i Average(__m256i a, __m256i b, int32_t rounding)
{
    const __m256i up = _mm256_avg_epu8(a, b);
    if (rounding == 0) {
        return up;
    }
    return _mm256_sub_epi8(up, _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

LUMACOR_AVX2 void HalfpelH16x16Avx2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    for (int y = 0; y < 16; y += 2, dst += 2 * stride, src += 2 * stride) {
        StoreTwoRows16(dst, stride, Average(LoadTwoRows16(src, stride), LoadTwoRows16(src + 1, stride), rounding));
    }
}

LUMACOR_AVX2 void HalfpelV16x16Avx2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    for (int y = 0; y < 16; y += 2, dst += 2 * stride, src += 2 * stride) {
        StoreTwoRows16(dst, stride, Average(LoadTwoRows16(src, stride), LoadTwoRows16(src + stride, stride), rounding));
    }
}

// Each row's horizontal pair sums are kept for the row below, sixteen 16-bit lanes a row.
LUMACOR_AVX2 void HalfpelHV16x16Avx2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    const __m256i r = _mm256_set1_epi16(static_cast<int16_t>(2 - rounding));
    __m256i above = _mm256_add_epi16(_mm256_cvtepu8_epi16(Load16(src)), _mm256_cvtepu8_epi16(Load16(src + 1)));
    for (int y = 0; y < 16; ++y, dst += stride) {
        src += stride;
        const __m256i below =
            _mm256_add_epi16(_mm256_cvtepu8_epi16(Load16(src)), _mm256_cvtepu8_epi16(Load16(src + 1)));
        const __m256i sum = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(above, below), r), 2);
        Store16(dst, _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
        above = below;
    }
}

// Sum of row p's samples and their right neighbours, eight 16-bit lanes.
LUMACOR_AVX2 inline __m128i PairSums8(const uint8_t* p)
{
    return _mm_add_epi16(_mm_cvtepu8_epi16(Load8(p)), _mm_cvtepu8_epi16(Load8(p + 1)));
}

LUMACOR_AVX2 void HalfpelHV8x8Avx2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    const __m256i r = _mm256_set1_epi16(static_cast<int16_t>(2 - rounding));
    // Each row's pair sums serve the output rows above and below it, so the nine source
    // rows are summed once; an output pair holds rows y and y + 1, one in each half.
    __m128i above = PairSums8(src);
    for (int y = 0; y < 8; y += 2, dst += 2 * stride) {
        const __m128i middle = PairSums8(src + (y + 1) * stride);
        const __m128i below = PairSums8(src + (y + 2) * stride);
        const __m256i top = _mm256_inserti128_si256(_mm256_castsi128_si256(above), middle, 1);
        const __m256i bottom = _mm256_inserti128_si256(_mm256_castsi128_si256(middle), below, 1);
        StoreTwoRows8(dst, stride, _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(top, bottom), r), 2));
        above = below;
    }
}

// The same eight bytes of two planes side by side: the first plane's in the low half.
LUMACOR_AVX2 inline __m128i LoadTwo8(const uint8_t* p0, const uint8_t* p1, ptrdiff_t at)
{
    return _mm_unpacklo_epi64(Load8(p0 + at), Load8(p1 + at));
}

LUMACOR_AVX2 inline void StoreTwo8(uint8_t* p0, uint8_t* p1, ptrdiff_t at, __m128i v)
{
    Store8(p0 + at, v);
    _mm_storeh_pd(reinterpret_cast<double*>(p1 + at), _mm_castsi128_pd(v));
}

// Average for one 16-byte register.
LUMACOR_AVX2 inline __m128i Average16(__m128i a, __m128i b, int32_t rounding)
{
    const __m128i up = _mm_avg_epu8(a, b);
    if (rounding == 0) {
        return up;
    }
    return _mm_sub_epi8(up, _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// The chroma pair: each row of the two planes fills one register, so one pass does both.
LUMACOR_AVX2 void CopyTwo8x8Avx2(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, int32_t stride,
                                 int32_t)
{
    for (int y = 0; y < 8; ++y) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * stride;
        Store8(dst0 + at, Load8(src0 + at));
        Store8(dst1 + at, Load8(src1 + at));
    }
}

LUMACOR_AVX2 void HalfpelHTwo8x8Avx2(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1,
                                     int32_t stride, int32_t rounding)
{
    for (int y = 0; y < 8; ++y) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * stride;
        StoreTwo8(dst0, dst1, at, Average16(LoadTwo8(src0, src1, at), LoadTwo8(src0, src1, at + 1), rounding));
    }
}

LUMACOR_AVX2 void HalfpelVTwo8x8Avx2(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1,
                                     int32_t stride, int32_t rounding)
{
    __m128i above = LoadTwo8(src0, src1, 0);
    for (int y = 0; y < 8; ++y) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * stride;
        const __m128i below = LoadTwo8(src0, src1, at + stride);
        StoreTwo8(dst0, dst1, at, Average16(above, below, rounding));
        above = below;
    }
}

LUMACOR_AVX2 inline __m256i PairSumsTwo8(const uint8_t* src0, const uint8_t* src1, ptrdiff_t at)
{
    return _mm256_add_epi16(_mm256_cvtepu8_epi16(LoadTwo8(src0, src1, at)),
                            _mm256_cvtepu8_epi16(LoadTwo8(src0, src1, at + 1)));
}

LUMACOR_AVX2 void HalfpelHVTwo8x8Avx2(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1,
                                      int32_t stride, int32_t rounding)
{
    const __m256i r = _mm256_set1_epi16(static_cast<int16_t>(2 - rounding));
    __m256i above = PairSumsTwo8(src0, src1, 0);
    for (int y = 0; y < 8; ++y) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * stride;
        const __m256i below = PairSumsTwo8(src0, src1, at + stride);
        const __m256i sum = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(above, below), r), 2);
        StoreTwo8(dst0, dst1, at, _mm_packus_epi16(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1)));
        above = below;
    }
}

// Row r of two blocks, the first block in the low half, the second in the high half.
LUMACOR_AVX2 inline __m256i LoadRowPair(const int16_t* blocks, int r)
{
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(blocks + 8 * r));
    const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(blocks + 64 + 8 * r));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

LUMACOR_AVX2 inline void StoreRowPair(int16_t* blocks, int r, __m256i v)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(blocks + 8 * r), _mm256_castsi256_si128(v));
    _mm_store_si128(reinterpret_cast<__m128i*>(blocks + 64 + 8 * r), _mm256_extracti128_si256(v, 1));
}

LUMACOR_AVX2 inline __m256i RowTable(int row, int part)
{
    return _mm256_broadcastsi128_si256(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kIdctRowTables.coefficients[row][part])));
}

// The SSE2 row pass on both halves at once: every instruction works within its half. Forced
// inline: as a call, the row's table and rounder are looked up by index at run time instead
// of being constants at each of the transform's call sites.
LUMACOR_AVX2 __attribute__((always_inline)) inline __m256i RowPass(__m256i x, int row)
{
    const __m256i lo = _mm256_shufflelo_epi16(x, _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i hi = _mm256_shufflehi_epi16(x, _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i p = _mm256_shuffle_epi32(lo, 0x00);
    const __m256i u = _mm256_shuffle_epi32(lo, 0x55);
    const __m256i q = _mm256_shuffle_epi32(hi, 0xAA);
    const __m256i v = _mm256_shuffle_epi32(hi, 0xFF);
    const __m256i a = _mm256_add_epi32(
        _mm256_add_epi32(_mm256_madd_epi16(p, RowTable(row, 0)), _mm256_madd_epi16(q, RowTable(row, 1))),
        _mm256_set1_epi32(kIdctRowTables.rounders[row]));
    const __m256i b = _mm256_add_epi32(_mm256_madd_epi16(u, RowTable(row, 2)), _mm256_madd_epi16(v, RowTable(row, 3)));
    const __m256i s = _mm256_srai_epi32(_mm256_add_epi32(a, b), 11);
    const __m256i d = _mm256_shuffle_epi32(_mm256_srai_epi32(_mm256_sub_epi32(a, b), 11), _MM_SHUFFLE(0, 1, 2, 3));
    return _mm256_packs_epi32(s, d);
}

// What the SSE2 single-block transform gives for a block holding the DC value alone: with
// rows 1 and 2 of the row pass giving ones, every column is the same and takes three
// values, `first` in row 0, `middle` in rows 3 and 4 and `other` in the rest. Worked out
// for both blocks at once from their row 0, the first block's values in the low half.
struct DcOnlyRows {
    __m256i first;
    __m256i middle;
    __m256i other;

    LUMACOR_AVX2 __attribute__((always_inline)) inline __m256i Row(int r) const
    {
        return r == 0 ? first : (r == 3 || r == 4 ? middle : other);
    }
};

// Forced inline: as a call of its own, its three rows went back to the transform through the
// stack.
LUMACOR_AVX2 __attribute__((always_inline)) inline DcOnlyRows DcOnly(__m256i row0)
{
    // The DC value of each block in every 32-bit lane of its half.
    const __m256i dc = _mm256_srai_epi32(_mm256_slli_epi32(_mm256_shuffle_epi32(row0, 0), 16), 16);
    // Row 0: C4 and its rounder, limited to 16 bits as the row pass's pack does.
    const __m256i d = _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(dc, 14), _mm256_set1_epi32(65536)), 11);
    const __m256i x0 = _mm256_min_epi32(_mm256_max_epi32(d, _mm256_set1_epi32(-32768)), _mm256_set1_epi32(32767));
    const __m256i first = _mm256_srai_epi32(_mm256_add_epi32(x0, _mm256_set1_epi32(2)), 6);
    const __m256i middle = _mm256_srai_epi32(_mm256_sub_epi32(x0, _mm256_set1_epi32(1)), 6);
    const __m256i other = _mm256_srai_epi32(x0, 6);
    return {_mm256_packs_epi32(first, first), _mm256_packs_epi32(middle, middle), _mm256_packs_epi32(other, other)};
}

// Where the pair transform puts its rows: back into the blocks, or clamped to pixels over
// the prediction (addBlock) or in place of it (storeBlock); the Side kinds for a second block
// right of the first on the same rows, whose row pairs are one 16-byte row of the picture.
enum class PairOutput { kBlocks, kAdd, kStore, kAddSide, kStoreSide };

// Row r of both blocks written as AddBlockAvx2 or StoreBlockAvx2 writes it: the first
// block's row in the low half, the second's in the high half.
template <PairOutput Output>
LUMACOR_AVX2 inline void WriteRowPair(uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1, int r, __m256i v)
{
    uint8_t* a = dst0 + static_cast<ptrdiff_t>(r) * stride0;
    if (Output == PairOutput::kAddSide || Output == PairOutput::kStoreSide) {
        if (Output == PairOutput::kAddSide) {
            v = _mm256_adds_epi16(v, _mm256_cvtepu8_epi16(Load16(a)));
        }
        Store16(a, _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
        return;
    }
    uint8_t* b = dst1 + static_cast<ptrdiff_t>(r) * stride1;
    if (Output == PairOutput::kAdd) {
        v = _mm256_adds_epi16(v, _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(Load8(a), Load8(b))));
    }
    const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    Store8(a, packed);
    _mm_storeh_pd(reinterpret_cast<double*>(b), _mm_castsi128_pd(packed));
}

// Where the rows of a pair transform go: row r of both blocks, the first block in the low half.
template <PairOutput Output>
struct PairSink {
    int16_t* blocks;
    uint8_t* dst0;
    int32_t stride0;
    uint8_t* dst1;
    int32_t stride1;

    LUMACOR_AVX2 __attribute__((always_inline)) inline void Row(int r, __m256i v) const
    {
        if (Output == PairOutput::kBlocks) {
            StoreRowPair(blocks, r, v);
        } else {
            WriteRowPair<Output>(dst0, stride0, dst1, stride1, r, v);
        }
    }
};

// The column pass of the SSE2 transform over the row pass results x[0..Rows-1], and x[7]
// too when Row7 says so, written out row by row. The other rows come from zero coefficient
// rows in both blocks, and a zero row leaves the row pass as its rounder >> 11: ones for
// row 2, zeros for rows 3 to 7. The saturating adds and subtractions of those zeros change
// nothing and are left out. A block holding a DC value alone gets the single-block
// transform's shortcut rows in its half instead, by a blend: which of a pair is DC-only is
// too irregular for a branch per block.
template <int Rows, bool Row7, PairOutput Output>
LUMACOR_AVX2 __attribute__((always_inline)) inline void ColumnPass(const __m256i* x, const int16_t* blocks,
                                                                   __m256i dcOnly, const PairSink<Output>& sink)
{
    static_assert(Rows == 8 || Rows == 4 || Rows == 2, "the row counts IdctPairTo tells apart");
    const __m256i tan1 = _mm256_set1_epi16(13036);
    const __m256i tan2 = _mm256_set1_epi16(27146);
    const __m256i tan3m1 = _mm256_set1_epi16(static_cast<int16_t>(43790 - 65536));
    const __m256i sqrt2 = _mm256_set1_epi16(23170);

    __m256i t1 = x[1];
    __m256i u1 = _mm256_mulhi_epi16(x[1], tan1);
    if (Row7 && Rows < 8) {
        t1 = _mm256_adds_epi16(t1, _mm256_mulhi_epi16(x[7], tan1));
        u1 = _mm256_subs_epi16(u1, x[7]);
    }
    __m256i t2;
    __m256i u2;
    __m256i e0;
    __m256i e1;
    __m256i f0;
    __m256i f1;
    __m256i p0 = x[0];
    __m256i p1 = x[0];
    if (Rows == 2) {
        // Row 2 of the row pass holds ones (u2 = 0), row 3 zeros.
        t2 = _mm256_set1_epi16(1);
        u2 = _mm256_setzero_si256();
        e0 = e1 = t1;
        f0 = f1 = u1;
    } else {
        __m256i t3 = x[3];
        __m256i u3 = _mm256_adds_epi16(x[3], _mm256_mulhi_epi16(x[3], tan3m1));
        t2 = x[2];
        u2 = _mm256_mulhi_epi16(x[2], tan2);
        if (Rows == 8) {
            t1 = _mm256_adds_epi16(t1, _mm256_mulhi_epi16(x[7], tan1));
            u1 = _mm256_subs_epi16(u1, x[7]);
            t3 = _mm256_adds_epi16(t3, _mm256_adds_epi16(x[5], _mm256_mulhi_epi16(x[5], tan3m1)));
            u3 = _mm256_subs_epi16(u3, x[5]);
            t2 = _mm256_adds_epi16(t2, _mm256_mulhi_epi16(x[6], tan2));
            u2 = _mm256_subs_epi16(u2, x[6]);
            p0 = _mm256_adds_epi16(p0, x[4]);
            p1 = _mm256_subs_epi16(p1, x[4]);
        }
        e0 = _mm256_adds_epi16(t1, t3);
        e1 = _mm256_subs_epi16(t1, t3);
        f0 = _mm256_adds_epi16(u1, u3);
        f1 = _mm256_subs_epi16(u1, u3);
    }
    __m256i sA = _mm256_mulhi_epi16(_mm256_adds_epi16(e1, f0), sqrt2);
    sA = _mm256_adds_epi16(sA, sA);
    __m256i sB = _mm256_mulhi_epi16(_mm256_subs_epi16(e1, f0), sqrt2);
    sB = _mm256_adds_epi16(sB, sB);
    const __m256i q0 = _mm256_adds_epi16(p0, t2);
    const __m256i q3 = _mm256_subs_epi16(p0, t2);
    const __m256i q1 = Rows == 2 ? p1 : _mm256_adds_epi16(p1, u2);
    const __m256i q2 = Rows == 2 ? p1 : _mm256_subs_epi16(p1, u2);
    __m256i y[8];
    y[0] = _mm256_srai_epi16(_mm256_adds_epi16(q0, e0), 6);
    y[1] = _mm256_srai_epi16(_mm256_adds_epi16(q1, sA), 6);
    y[2] = _mm256_srai_epi16(_mm256_adds_epi16(q2, sB), 6);
    y[3] = _mm256_srai_epi16(_mm256_adds_epi16(q3, f1), 6);
    y[4] = _mm256_srai_epi16(_mm256_subs_epi16(q3, f1), 6);
    y[5] = _mm256_srai_epi16(_mm256_subs_epi16(q2, sB), 6);
    y[6] = _mm256_srai_epi16(_mm256_subs_epi16(q1, sA), 6);
    y[7] = _mm256_srai_epi16(_mm256_subs_epi16(q0, e0), 6);
    if (!_mm256_testz_si256(dcOnly, dcOnly)) {
        const DcOnlyRows dc = DcOnly(LoadRowPair(blocks, 0));
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) {
            y[r] = _mm256_blendv_epi8(y[r], dc.Row(r), dcOnly);
        }
    }
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
        sink.Row(r, y[r]);
    }
}

// The rest of a pair transform whose rows 4 to 6 are zero in both blocks (row 7 too unless
// Row7, which x[7] then holds): rows 1 to 3 through the row pass, or row 1 alone when rows 2
// and 3 (`middle`) are zero as well, and the column pass.
template <bool Row7, PairOutput Output>
LUMACOR_AVX2 __attribute__((always_inline)) inline void UpperRows(__m256i* x, const int16_t* blocks, __m256i middle,
                                                                  __m256i dcOnly, const PairSink<Output>& sink)
{
    x[1] = RowPass(LoadRowPair(blocks, 1), 1);
    if (_mm256_testz_si256(middle, middle)) {
        ColumnPass<2, Row7>(x, blocks, dcOnly, sink);
        return;
    }
    x[2] = RowPass(LoadRowPair(blocks, 2), 2);
    x[3] = RowPass(LoadRowPair(blocks, 3), 3);
    ColumnPass<4, Row7>(x, blocks, dcOnly, sink);
}

// The SSE2 transform of two blocks side by side, with its rows going straight from the
// registers to where Output says. Blocks holding a DC value alone get the single-block
// transform's shortcut values; two of them skip the transform altogether.
//
// Forced inline into each table entry: as a call of its own it added a second entry, with
// the stack alignment and register saves of a function using the wide registers, to every
// pair.
template <PairOutput Output>
LUMACOR_AVX2 __attribute__((always_inline)) inline void IdctPairTo(int16_t* blocks, uint8_t* dst0, int32_t stride0,
                                                                   uint8_t* dst1, int32_t stride1)
{
    const PairSink<Output> sink{blocks, dst0, stride0, dst1, stride1};
    // The rows are loaded where they are used, twice over: loads from the first-level cache
    // cost less than keeping eight registers of rows, which would go to the stack.
    // Everything but the DC values, gathered in one register, says which blocks are DC-only;
    // rows 4 to 7 apart say whether the lower half of the row pass has anything to do, and
    // rows 4 to 6 whether row 7 is all it has: the MPEG method's mismatch control puts its
    // bit into the last coefficient of blocks that are otherwise low in frequency.
    const __m256i notDc = _mm256_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, 0);
    const __m256i lowerButLast =
        _mm256_or_si256(_mm256_or_si256(LoadRowPair(blocks, 4), LoadRowPair(blocks, 5)), LoadRowPair(blocks, 6));
    const __m256i lower = _mm256_or_si256(lowerButLast, LoadRowPair(blocks, 7));
    const __m256i middle = _mm256_or_si256(LoadRowPair(blocks, 2), LoadRowPair(blocks, 3));
    const __m256i rest = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(LoadRowPair(blocks, 0), notDc), LoadRowPair(blocks, 1)),
                        middle),
        lower);
    if (_mm256_testz_si256(rest, rest)) {
        const DcOnlyRows dc = DcOnly(LoadRowPair(blocks, 0));
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r) {
            sink.Row(r, dc.Row(r));
        }
        return;
    }
    // All ones in the half of a block holding a DC value alone.
    const __m256i zero64 = _mm256_cmpeq_epi64(rest, _mm256_setzero_si256());
    const __m256i dcOnly = _mm256_and_si256(zero64, _mm256_shuffle_epi32(zero64, _MM_SHUFFLE(1, 0, 3, 2)));
    __m256i x[8];
    x[0] = RowPass(LoadRowPair(blocks, 0), 0);
    if (_mm256_testz_si256(lower, lower)) {
        // One test for all the zero rows at the end of both blocks; the rows before go
        // through the row pass, zero or not: a branch per row costs more in mispredictions
        // than the row pass of a zero row, which gives the same values.
        UpperRows<false>(x, blocks, middle, dcOnly, sink);
        return;
    }
    if (_mm256_testz_si256(lowerButLast, lowerButLast)) {
        x[7] = RowPass(LoadRowPair(blocks, 7), 7);
        UpperRows<true>(x, blocks, middle, dcOnly, sink);
        return;
    }
#pragma GCC unroll 8
    for (int r = 1; r < 8; ++r) {
        x[r] = RowPass(LoadRowPair(blocks, r), r);
    }
    ColumnPass<8, true>(x, blocks, dcOnly, sink);
}

LUMACOR_AVX2 void IdctPairAvx2(int16_t* blocks)
{
    IdctPairTo<PairOutput::kBlocks>(blocks, nullptr, 0, nullptr, 0);
}

// Zeros over both blocks once the transform has read them, so that the next macroblock's
// levels go into cleared blocks.
LUMACOR_AVX2 inline void ClearPair(int16_t* blocks)
{
    __m256i* b = reinterpret_cast<__m256i*>(blocks);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        _mm256_store_si256(b + i, _mm256_setzero_si256());
    }
}

LUMACOR_AVX2 void IdctPairStoreAvx2(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1)
{
    IdctPairTo<PairOutput::kStore>(blocks, dst0, stride0, dst1, stride1);
    ClearPair(blocks);
}

LUMACOR_AVX2 void IdctPairAddAvx2(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1)
{
    IdctPairTo<PairOutput::kAdd>(blocks, dst0, stride0, dst1, stride1);
    ClearPair(blocks);
}

LUMACOR_AVX2 void IdctPairStoreSideAvx2(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1)
{
    IdctPairTo<PairOutput::kStoreSide>(blocks, dst0, stride0, dst1, stride1);
    ClearPair(blocks);
}

LUMACOR_AVX2 void IdctPairAddSideAvx2(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1)
{
    IdctPairTo<PairOutput::kAddSide>(blocks, dst0, stride0, dst1, stride1);
    ClearPair(blocks);
}

} // namespace avx2
} // namespace

bool FillAvx2Primitives(ReconstructionTable& table)
{
    using namespace avx2;
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) {
        return false;
    }
    table.iquantH263Intra = IquantH263IntraAvx2;
    table.iquantH263Inter = IquantH263InterAvx2;
    table.iquantMpegIntra = IquantMpegIntraAvx2;
    table.storeBlock = StoreBlockAvx2;
    table.addBlock = AddBlockAvx2;
    table.halfpelHV8x8 = HalfpelHV8x8Avx2;
    table.halfpelH16x16 = HalfpelH16x16Avx2;
    table.halfpelV16x16 = HalfpelV16x16Avx2;
    table.halfpelHV16x16 = HalfpelHV16x16Avx2;
    table.idct8x8Pair = IdctPairAvx2;
    table.idctPairStore = IdctPairStoreAvx2;
    table.idctPairAdd = IdctPairAddAvx2;
    table.idctPairStoreSide = IdctPairStoreSideAvx2;
    table.idctPairAddSide = IdctPairAddSideAvx2;
    table.idctPairAddDense = IdctPairAddAvx2;
    table.idctPairAddSideDense = IdctPairAddSideAvx2;
    table.predictTwo8x8[0] = CopyTwo8x8Avx2;
    table.predictTwo8x8[1] = HalfpelHTwo8x8Avx2;
    table.predictTwo8x8[2] = HalfpelVTwo8x8Avx2;
    table.predictTwo8x8[3] = HalfpelHVTwo8x8Avx2;
    return true;
}

} // namespace lumacor

#undef LUMACOR_AVX2

#else

namespace lumacor {
bool FillAvx2Primitives(ReconstructionTable&)
{
    return false;
}
} // namespace lumacor

#endif
