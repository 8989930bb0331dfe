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

LUMACOR_AVX2 inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
LUMACOR_AVX2 inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
LUMACOR_AVX2 inline void Store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }
LUMACOR_AVX2 inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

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
        StoreTwoRows16(dst, stride,
                       Average(LoadTwoRows16(src, stride), LoadTwoRows16(src + stride, stride), rounding));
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
LUMACOR_AVX2 void CopyTwo8x8Avx2(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1,
                                 int32_t stride, int32_t)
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

// The SSE2 row pass on both halves at once: every instruction works within its half.
LUMACOR_AVX2 inline __m256i RowPass(__m256i x, int row)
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

// A zero row in both blocks gives its rounder >> 11: ones for rows 1 and 2, zeros for the
// others. One test of the whole register decides, without moving a mask out of it.
LUMACOR_AVX2 inline __m256i RowPassUnlessZero(__m256i rows, int r)
{
    if (_mm256_testz_si256(rows, rows)) {
        return (r == 1 || r == 2) ? _mm256_set1_epi16(1) : _mm256_setzero_si256();
    }
    return RowPass(rows, r);
}

// What the SSE2 single-block transform gives, row by row, for a block holding the DC value
// `dc` alone: with rows 1 and 2 of the row pass giving ones, every column is the same and
// takes three values.
struct DcOnlyRows {
    __m128i row[8];
};

LUMACOR_AVX2 inline DcOnlyRows DcOnly(int16_t dc)
{
    const int32_t d = (16384 * static_cast<int32_t>(dc) + 65536) >> 11; // row 0: C4 and its rounder
    const int32_t x0 = d < -32768 ? -32768 : (d > 32767 ? 32767 : d);
    const __m128i first = _mm_set1_epi16(static_cast<int16_t>((x0 + 2) >> 6));
    const __m128i middle = _mm_set1_epi16(static_cast<int16_t>((x0 - 1) >> 6));
    const __m128i other = _mm_set1_epi16(static_cast<int16_t>(x0 >> 6));
    return {{first, other, other, middle, middle, other, other, other}};
}

// Where the pair transform puts its rows: back into the blocks, or clamped to pixels over
// the prediction (addBlock) or in place of it (storeBlock).
enum class PairOutput { kBlocks, kAdd, kStore };

// Row r of both blocks written as AddBlockAvx2 or StoreBlockAvx2 writes it: the first
// block's row in the low half, the second's in the high half.
template <PairOutput Output>
LUMACOR_AVX2 inline void WriteRowPair(uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1, int r,
                                      __m256i v)
{
    uint8_t* a = dst0 + static_cast<ptrdiff_t>(r) * stride0;
    uint8_t* b = dst1 + static_cast<ptrdiff_t>(r) * stride1;
    if (Output == PairOutput::kAdd) {
        v = _mm256_adds_epi16(v, _mm256_cvtepu8_epi16(_mm_unpacklo_epi64(Load8(a), Load8(b))));
    }
    const __m128i packed = _mm_packus_epi16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    Store8(a, packed);
    Store8(b, _mm_srli_si128(packed, 8));
}

// The SSE2 transform of two blocks side by side, skipping the row pass where both blocks
// have a zero row; row r of the result goes to y[r], the first block in the low half.
// Blocks holding a DC value alone get the single-block transform's shortcut values; two of
// them skip the transform altogether.
// Inlined into each output form, so that the rows stay in registers.
LUMACOR_AVX2 __attribute__((always_inline)) inline void IdctPairRows(const int16_t* blocks, __m256i* y)
{
    // The rows are loaded where they are used, twice over: loads from the first-level cache
    // cost less than keeping eight registers of rows, which would go to the stack.
    // Everything but the DC values, gathered in one register, says which blocks are DC-only.
    const __m256i notDc = _mm256_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, -1, -1, -1, -1, 0);
    const __m256i rest = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(LoadRowPair(blocks, 0), notDc), LoadRowPair(blocks, 1)),
                        _mm256_or_si256(LoadRowPair(blocks, 2), LoadRowPair(blocks, 3))),
        _mm256_or_si256(_mm256_or_si256(LoadRowPair(blocks, 4), LoadRowPair(blocks, 5)),
                        _mm256_or_si256(LoadRowPair(blocks, 6), LoadRowPair(blocks, 7))));
    const bool dcOnlyA = _mm256_testz_si256(rest, _mm256_set_epi64x(0, 0, -1, -1)) != 0;
    const bool dcOnlyB = _mm256_testz_si256(rest, _mm256_set_epi64x(-1, -1, 0, 0)) != 0;
    const int16_t* a = blocks;
    const int16_t* b = blocks + 64;
    if (dcOnlyA && dcOnlyB) {
        const DcOnlyRows rowsA = DcOnly(a[0]);
        const DcOnlyRows rowsB = DcOnly(b[0]);
        for (int r = 0; r < 8; ++r) {
            y[r] = _mm256_set_m128i(rowsB.row[r], rowsA.row[r]);
        }
        return;
    }
    const __m256i x0 = RowPass(LoadRowPair(blocks, 0), 0);
    const __m256i x1 = RowPassUnlessZero(LoadRowPair(blocks, 1), 1);
    const __m256i x2 = RowPassUnlessZero(LoadRowPair(blocks, 2), 2);
    const __m256i x3 = RowPassUnlessZero(LoadRowPair(blocks, 3), 3);
    const __m256i x4 = RowPassUnlessZero(LoadRowPair(blocks, 4), 4);
    const __m256i x5 = RowPassUnlessZero(LoadRowPair(blocks, 5), 5);
    const __m256i x6 = RowPassUnlessZero(LoadRowPair(blocks, 6), 6);
    const __m256i x7 = RowPassUnlessZero(LoadRowPair(blocks, 7), 7);

    const __m256i tan1 = _mm256_set1_epi16(13036);
    const __m256i tan2 = _mm256_set1_epi16(27146);
    const __m256i tan3m1 = _mm256_set1_epi16(static_cast<int16_t>(43790 - 65536));
    const __m256i sqrt2 = _mm256_set1_epi16(23170);

    const __m256i t1 = _mm256_adds_epi16(x1, _mm256_mulhi_epi16(x7, tan1));
    const __m256i u1 = _mm256_subs_epi16(_mm256_mulhi_epi16(x1, tan1), x7);
    const __m256i t3 = _mm256_adds_epi16(x3, _mm256_adds_epi16(x5, _mm256_mulhi_epi16(x5, tan3m1)));
    const __m256i u3 = _mm256_subs_epi16(_mm256_adds_epi16(x3, _mm256_mulhi_epi16(x3, tan3m1)), x5);
    const __m256i e0 = _mm256_adds_epi16(t1, t3);
    const __m256i e1 = _mm256_subs_epi16(t1, t3);
    const __m256i f0 = _mm256_adds_epi16(u1, u3);
    const __m256i f1 = _mm256_subs_epi16(u1, u3);
    __m256i sA = _mm256_mulhi_epi16(_mm256_adds_epi16(e1, f0), sqrt2);
    sA = _mm256_adds_epi16(sA, sA);
    __m256i sB = _mm256_mulhi_epi16(_mm256_subs_epi16(e1, f0), sqrt2);
    sB = _mm256_adds_epi16(sB, sB);
    const __m256i t2 = _mm256_adds_epi16(x2, _mm256_mulhi_epi16(x6, tan2));
    const __m256i u2 = _mm256_subs_epi16(_mm256_mulhi_epi16(x2, tan2), x6);
    const __m256i p0 = _mm256_adds_epi16(x0, x4);
    const __m256i p1 = _mm256_subs_epi16(x0, x4);
    const __m256i q0 = _mm256_adds_epi16(p0, t2);
    const __m256i q3 = _mm256_subs_epi16(p0, t2);
    const __m256i q1 = _mm256_adds_epi16(p1, u2);
    const __m256i q2 = _mm256_subs_epi16(p1, u2);
    y[0] = _mm256_srai_epi16(_mm256_adds_epi16(q0, e0), 6);
    y[1] = _mm256_srai_epi16(_mm256_adds_epi16(q1, sA), 6);
    y[2] = _mm256_srai_epi16(_mm256_adds_epi16(q2, sB), 6);
    y[3] = _mm256_srai_epi16(_mm256_adds_epi16(q3, f1), 6);
    y[4] = _mm256_srai_epi16(_mm256_subs_epi16(q3, f1), 6);
    y[5] = _mm256_srai_epi16(_mm256_subs_epi16(q2, sB), 6);
    y[6] = _mm256_srai_epi16(_mm256_subs_epi16(q1, sA), 6);
    y[7] = _mm256_srai_epi16(_mm256_subs_epi16(q0, e0), 6);
    if (dcOnlyA) {
        const DcOnlyRows rows = DcOnly(a[0]);
        for (int r = 0; r < 8; ++r) {
            y[r] = _mm256_inserti128_si256(y[r], rows.row[r], 0);
        }
    }
    if (dcOnlyB) {
        const DcOnlyRows rows = DcOnly(b[0]);
        for (int r = 0; r < 8; ++r) {
            y[r] = _mm256_inserti128_si256(y[r], rows.row[r], 1);
        }
    }
}

// The pair transform with its rows going straight from the registers to where Output says.
template <PairOutput Output>
LUMACOR_AVX2 inline void IdctPairTo(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1,
                                    int32_t stride1)
{
    __m256i y[8];
    IdctPairRows(blocks, y);
    for (int r = 0; r < 8; ++r) {
        if (Output == PairOutput::kBlocks) {
            StoreRowPair(blocks, r, y[r]);
        } else {
            WriteRowPair<Output>(dst0, stride0, dst1, stride1, r, y[r]);
        }
    }
}

LUMACOR_AVX2 void IdctPairAvx2(int16_t* blocks)
{
    IdctPairTo<PairOutput::kBlocks>(blocks, nullptr, 0, nullptr, 0);
}

LUMACOR_AVX2 void IdctPairStoreAvx2(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1)
{
    IdctPairTo<PairOutput::kStore>(blocks, dst0, stride0, dst1, stride1);
}

LUMACOR_AVX2 void IdctPairAddAvx2(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1)
{
    IdctPairTo<PairOutput::kAdd>(blocks, dst0, stride0, dst1, stride1);
}

} // namespace

bool FillAvx2Primitives(ReconstructionTable& table)
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) {
        return false;
    }
    table.iquantH263Intra = IquantH263IntraAvx2;
    table.iquantH263Inter = IquantH263InterAvx2;
    table.storeBlock = StoreBlockAvx2;
    table.addBlock = AddBlockAvx2;
    table.halfpelHV8x8 = HalfpelHV8x8Avx2;
    table.halfpelH16x16 = HalfpelH16x16Avx2;
    table.halfpelV16x16 = HalfpelV16x16Avx2;
    table.halfpelHV16x16 = HalfpelHV16x16Avx2;
    table.idct8x8Pair = IdctPairAvx2;
    table.idctPairStore = IdctPairStoreAvx2;
    table.idctPairAdd = IdctPairAddAvx2;
    table.predictTwo8x8[0] = CopyTwo8x8Avx2;
    table.predictTwo8x8[1] = HalfpelHTwo8x8Avx2;
    table.predictTwo8x8[2] = HalfpelVTwo8x8Avx2;
    table.predictTwo8x8[3] = HalfpelHVTwo8x8Avx2;
    return true;
}

} // namespace lumacor

#else

namespace lumacor {
bool FillAvx2Primitives(ReconstructionTable&) { return false; }
} // namespace lumacor

#endif
