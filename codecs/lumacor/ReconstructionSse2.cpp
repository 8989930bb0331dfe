// SSE2 versions of the hot primitives. Each gives the same bytes as its plain
// counterpart (the inverse DCT for every block whose intermediate sums stay inside
// 16 bits, which all conforming streams satisfy).
#include "Reconstruction.h"

#if defined(__SSE2__)
#include <cstddef>
#include <emmintrin.h>

namespace lumacor {
namespace {

struct alignas(16) RowTables {
    int16_t t[4][4][8];
};

// Built at compile time: the AVX2 set reads these tables too, and a decoder opened from another
// library's static constructor must never find them still empty.
constexpr RowTables MakeRowTables()
{
    const int16_t c[4][8] = {
        {0, 22725, 21407, 19266, 16384, 12873, 8867, 4520},
        {0, 31521, 29692, 26722, 22725, 17855, 12299, 6270},
        {0, 29692, 27969, 25172, 21407, 16819, 11585, 5906},
        {0, 26722, 25172, 22654, 19266, 15137, 10426, 5315},
    };
    RowTables r{};
    for (int k = 0; k < 4; ++k) {
        const int16_t* C = c[k];
        const int16_t t1[8] = {
            C[4], C[2], C[4], C[6], C[4], static_cast<int16_t>(-C[6]), C[4], static_cast<int16_t>(-C[2])};
        const int16_t t2[8] = {
            C[4], C[6], static_cast<int16_t>(-C[4]), static_cast<int16_t>(-C[2]), static_cast<int16_t>(-C[4]),
            C[2], C[4], static_cast<int16_t>(-C[6])};
        const int16_t t3[8] = {C[1], C[3],
                               C[3], static_cast<int16_t>(-C[7]),
                               C[5], static_cast<int16_t>(-C[1]),
                               C[7], static_cast<int16_t>(-C[5])};
        const int16_t t4[8] = {C[5], C[7], static_cast<int16_t>(-C[1]), static_cast<int16_t>(-C[5]), C[7],
                               C[3], C[3], static_cast<int16_t>(-C[1])};
        for (int i = 0; i < 8; ++i) {
            r.t[k][0][i] = t1[i];
            r.t[k][1][i] = t2[i];
            r.t[k][2][i] = t3[i];
            r.t[k][3][i] = t4[i];
        }
    }
    return r;
}

constexpr RowTables kRow = MakeRowTables();

__attribute__((always_inline)) inline __m128i RowPass(__m128i x, int row)
{
    const int16_t(*t)[8] = kRow.t[kIdctRowTableOfRow[row]];
    const __m128i lo = _mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i hi = _mm_shufflehi_epi16(x, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i p = _mm_shuffle_epi32(lo, 0x00);
    const __m128i u = _mm_shuffle_epi32(lo, 0x55);
    const __m128i q = _mm_shuffle_epi32(hi, 0xAA);
    const __m128i v = _mm_shuffle_epi32(hi, 0xFF);
    const __m128i rnd = _mm_set1_epi32(kIdctRowRounder[row]);
    const __m128i a =
        _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(p, _mm_load_si128(reinterpret_cast<const __m128i*>(t[0]))),
                                    _mm_madd_epi16(q, _mm_load_si128(reinterpret_cast<const __m128i*>(t[1])))),
                      rnd);
    const __m128i b = _mm_add_epi32(_mm_madd_epi16(u, _mm_load_si128(reinterpret_cast<const __m128i*>(t[2]))),
                                    _mm_madd_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(t[3]))));
    const __m128i s = _mm_srai_epi32(_mm_add_epi32(a, b), 11);
    const __m128i d = _mm_shuffle_epi32(_mm_srai_epi32(_mm_sub_epi32(a, b), 11), _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_packs_epi32(s, d);
}

inline __m128i Load8(const uint8_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
inline void Store8(uint8_t* p, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
}

// Where the transform puts its rows: back into the block, or clamped to pixels over the
// prediction (as AddBlockSse2; kAddDense the same for the whole transform, see IdctTo) or in
// place of it (as StoreBlockSse2).
enum class BlockOutput { kBlock, kAdd, kAddDense, kStore };

template <BlockOutput Output>
struct BlockSink {
    int16_t* block;
    uint8_t* dst;
    int32_t stride;

    __attribute__((always_inline)) inline void Row(int r, __m128i v) const
    {
        if (Output == BlockOutput::kBlock) {
            _mm_store_si128(reinterpret_cast<__m128i*>(block) + r, v);
            return;
        }
        uint8_t* p = dst + static_cast<ptrdiff_t>(r) * stride;
        if (Output == BlockOutput::kAdd || Output == BlockOutput::kAddDense) {
            v = _mm_adds_epi16(v, _mm_unpacklo_epi8(Load8(p), _mm_setzero_si128()));
        }
        Store8(p, _mm_packus_epi16(v, v));
    }
};

// The column pass over the row pass results x[0..Rows-1], and x[7] too when Row7 says so,
// written out row by row. The other rows come from zero coefficient rows, and a zero row
// leaves the row pass as its rounder >> 11: ones for row 2, zeros for rows 3 to 7. The
// saturating adds and subtractions of those zeros change nothing and are left out.
template <int Rows, bool Row7, BlockOutput Output>
__attribute__((always_inline)) inline void ColumnPass(const __m128i* x, const BlockSink<Output>& sink)
{
    const __m128i tan1 = _mm_set1_epi16(13036);
    const __m128i tan2 = _mm_set1_epi16(27146);
    const __m128i tan3m1 = _mm_set1_epi16(static_cast<int16_t>(43790 - 65536));
    const __m128i sqrt2 = _mm_set1_epi16(23170);

    __m128i t1 = x[1];
    __m128i u1 = _mm_mulhi_epi16(x[1], tan1);
    if (Row7 || Rows == 8) {
        t1 = _mm_adds_epi16(t1, _mm_mulhi_epi16(x[7], tan1));
        u1 = _mm_subs_epi16(u1, x[7]);
    }
    __m128i t2;
    __m128i u2;
    __m128i e0;
    __m128i e1;
    __m128i f0;
    __m128i f1;
    __m128i p0 = x[0];
    __m128i p1 = x[0];
    if (Rows == 2) {
        // Row 2 of the row pass holds ones (u2 = 0), row 3 zeros.
        t2 = _mm_set1_epi16(1);
        u2 = _mm_setzero_si128();
        e0 = e1 = t1;
        f0 = f1 = u1;
    } else {
        __m128i t3 = x[3];
        __m128i u3 = _mm_adds_epi16(x[3], _mm_mulhi_epi16(x[3], tan3m1));
        t2 = x[2];
        u2 = _mm_mulhi_epi16(x[2], tan2);
        if (Rows == 8) {
            t3 = _mm_adds_epi16(t3, _mm_adds_epi16(x[5], _mm_mulhi_epi16(x[5], tan3m1)));
            u3 = _mm_subs_epi16(u3, x[5]);
            t2 = _mm_adds_epi16(t2, _mm_mulhi_epi16(x[6], tan2));
            u2 = _mm_subs_epi16(u2, x[6]);
            p0 = _mm_adds_epi16(p0, x[4]);
            p1 = _mm_subs_epi16(p1, x[4]);
        }
        e0 = _mm_adds_epi16(t1, t3);
        e1 = _mm_subs_epi16(t1, t3);
        f0 = _mm_adds_epi16(u1, u3);
        f1 = _mm_subs_epi16(u1, u3);
    }
    __m128i sA = _mm_mulhi_epi16(_mm_adds_epi16(e1, f0), sqrt2);
    sA = _mm_adds_epi16(sA, sA);
    __m128i sB = _mm_mulhi_epi16(_mm_subs_epi16(e1, f0), sqrt2);
    sB = _mm_adds_epi16(sB, sB);
    const __m128i q0 = _mm_adds_epi16(p0, t2);
    const __m128i q3 = _mm_subs_epi16(p0, t2);
    const __m128i q1 = Rows == 2 ? p1 : _mm_adds_epi16(p1, u2);
    const __m128i q2 = Rows == 2 ? p1 : _mm_subs_epi16(p1, u2);
    sink.Row(0, _mm_srai_epi16(_mm_adds_epi16(q0, e0), 6));
    sink.Row(1, _mm_srai_epi16(_mm_adds_epi16(q1, sA), 6));
    sink.Row(2, _mm_srai_epi16(_mm_adds_epi16(q2, sB), 6));
    sink.Row(3, _mm_srai_epi16(_mm_adds_epi16(q3, f1), 6));
    sink.Row(4, _mm_srai_epi16(_mm_subs_epi16(q3, f1), 6));
    sink.Row(5, _mm_srai_epi16(_mm_subs_epi16(q2, sB), 6));
    sink.Row(6, _mm_srai_epi16(_mm_subs_epi16(q1, sA), 6));
    sink.Row(7, _mm_srai_epi16(_mm_subs_epi16(q0, e0), 6));
}

// Rows 1 to 3 through the row pass, or row 1 alone when rows 2 and 3 (`middle`) are zero,
// and the column pass, for a block whose rows 4 to 6 are zero (row 7 too unless Row7, which
// x[7] then holds).
template <bool Row7, BlockOutput Output>
__attribute__((always_inline)) inline void UpperRows(__m128i* x, const __m128i* b, __m128i middle,
                                                     const BlockSink<Output>& sink)
{
    x[1] = RowPass(_mm_load_si128(b + 1), 1);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(middle, _mm_setzero_si128())) == 0xFFFF) {
        ColumnPass<2, Row7>(x, sink);
        return;
    }
    x[2] = RowPass(_mm_load_si128(b + 2), 2);
    x[3] = RowPass(_mm_load_si128(b + 3), 3);
    ColumnPass<4, Row7>(x, sink);
}

inline bool IsZero(__m128i v)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128())) == 0xFFFF;
}

// The transform of one block with its rows going straight from the registers to where Output
// says. A block holding a DC value alone (common in predicted pictures) takes a shortcut:
// all-zero rows 1 and 2 still become rows of ones through their rounders, so every column
// equals one computed column. Otherwise the zero rows at the end of the block, nearly all of
// them at fine quantisers too, skip the row pass in groups: rows 4 to 7, rows 4 to 6 (the MPEG
// method's mismatch control puts its bit into the last coefficient of blocks otherwise low in
// frequency) and rows 2 and 3; but not for kAddDense, the residuals of the finest quantisers.
template <BlockOutput Output>
__attribute__((always_inline)) inline void IdctTo(int16_t* block, uint8_t* dst, int32_t stride)
{
    const BlockSink<Output> sink{block, dst, stride};
    const __m128i* b = reinterpret_cast<const __m128i*>(block);
    const __m128i lowerButLast =
        _mm_or_si128(_mm_or_si128(_mm_load_si128(b + 4), _mm_load_si128(b + 5)), _mm_load_si128(b + 6));
    const __m128i lower = _mm_or_si128(lowerButLast, _mm_load_si128(b + 7));
    const __m128i middle = _mm_or_si128(_mm_load_si128(b + 2), _mm_load_si128(b + 3));
    const __m128i rest = _mm_or_si128(_mm_or_si128(_mm_srli_si128(_mm_load_si128(b + 0), 2), _mm_load_si128(b + 1)),
                                      _mm_or_si128(middle, lower));
    if (IsZero(rest)) {
        // The row pass gives x0 in row 0, ones in rows 1 and 2 and zeros below; the column pass
        // of that column takes three values: `first` in row 0, `middle` in rows 3 and 4 and
        // `other` in the rest.
        int32_t x0 = (16384 * static_cast<int32_t>(block[0]) + 65536) >> 11; // row 0: C4 and its rounder
        x0 = x0 < -32768 ? -32768 : (x0 > 32767 ? 32767 : x0);
        const __m128i first = _mm_set1_epi16(static_cast<int16_t>((x0 + 2) >> 6));
        const __m128i middle = _mm_set1_epi16(static_cast<int16_t>((x0 - 1) >> 6));
        const __m128i other = _mm_set1_epi16(static_cast<int16_t>(x0 >> 6));
        sink.Row(0, first);
        sink.Row(1, other);
        sink.Row(2, other);
        sink.Row(3, middle);
        sink.Row(4, middle);
        sink.Row(5, other);
        sink.Row(6, other);
        sink.Row(7, other);
        return;
    }
    __m128i x[8];
    x[0] = RowPass(_mm_load_si128(b + 0), 0);
    if (Output != BlockOutput::kAddDense) {
        if (IsZero(lower)) {
            UpperRows<false>(x, b, middle, sink);
            return;
        }
        if (IsZero(lowerButLast)) {
            x[7] = RowPass(_mm_load_si128(b + 7), 7);
            UpperRows<true>(x, b, middle, sink);
            return;
        }
    }
#pragma GCC unroll 8
    for (int r = 1; r < 8; ++r) {
        x[r] = RowPass(_mm_load_si128(b + r), r);
    }
    ColumnPass<8, true>(x, sink);
}

void ClearBlockSse2(int16_t* block)
{
    __m128i* b = reinterpret_cast<__m128i*>(block);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        _mm_store_si128(b + i, _mm_setzero_si128());
    }
}

// Both blocks of a pair straight to their pixels, then cleared for the next macroblock's
// levels. A block transformed onto pixels is cleared before the next one is read; its rows
// were read into registers before any pixel was written, so dst may not overlap it anyway.
template <BlockOutput Output>
void IdctPairWriteSse2(int16_t* blocks, uint8_t* dst0, int32_t stride0, uint8_t* dst1, int32_t stride1)
{
    IdctTo<Output>(blocks, dst0, stride0);
    IdctTo<Output>(blocks + 64, dst1, stride1);
    ClearBlockSse2(blocks);
    ClearBlockSse2(blocks + 64);
}

} // namespace

void IdctSse2(int16_t* block)
{
    IdctTo<BlockOutput::kBlock>(block, nullptr, 0);
}

namespace {

// One row of eight levels: 2qL + qa (sign of L), limited to -2048..2047, 0 for 0.
inline __m128i H263Row(__m128i level, __m128i q2, __m128i qa)
{
    const __m128i lo = _mm_mullo_epi16(level, q2);
    const __m128i hi = _mm_mulhi_epi16(level, q2);
    __m128i p0 = _mm_unpacklo_epi16(lo, hi);
    __m128i p1 = _mm_unpackhi_epi16(lo, hi);
    const __m128i sign = _mm_srai_epi16(level, 15);
    const __m128i qaSigned = _mm_sub_epi16(_mm_xor_si128(qa, sign), sign);
    const __m128i add0 = _mm_srai_epi32(_mm_unpacklo_epi16(qaSigned, qaSigned), 16);
    const __m128i add1 = _mm_srai_epi32(_mm_unpackhi_epi16(qaSigned, qaSigned), 16);
    p0 = _mm_add_epi32(p0, add0);
    p1 = _mm_add_epi32(p1, add1);
    __m128i r = _mm_packs_epi32(p0, p1);
    r = _mm_min_epi16(_mm_max_epi16(r, _mm_set1_epi16(-2048)), _mm_set1_epi16(2047));
    const __m128i zero = _mm_cmpeq_epi16(level, _mm_setzero_si128());
    return _mm_andnot_si128(zero, r);
}

void IquantH263IntraSse2(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler)
{
    const __m128i q2 = _mm_set1_epi16(static_cast<int16_t>(2 * q));
    const __m128i qa = _mm_set1_epi16(static_cast<int16_t>((q & 1) ? q : q - 1));
    const int32_t dc = in[0] * static_cast<int32_t>(dcScaler);
    for (int i = 0; i < 8; ++i) {
        const __m128i level = _mm_load_si128(reinterpret_cast<const __m128i*>(in) + i);
        _mm_store_si128(reinterpret_cast<__m128i*>(out) + i, H263Row(level, q2, qa));
    }
    out[0] = static_cast<int16_t>(dc < -2048 ? -2048 : (dc > 2047 ? 2047 : dc));
}

void IquantH263InterSse2(int16_t* out, const int16_t* in, uint32_t q)
{
    const __m128i q2 = _mm_set1_epi16(static_cast<int16_t>(2 * q));
    const __m128i qa = _mm_set1_epi16(static_cast<int16_t>((q & 1) ? q : q - 1));
    for (int i = 0; i < 8; ++i) {
        const __m128i level = _mm_load_si128(reinterpret_cast<const __m128i*>(in) + i);
        _mm_store_si128(reinterpret_cast<__m128i*>(out) + i, H263Row(level, q2, qa));
    }
}

// The smaller of two sets of unsigned 16-bit lanes, which SSE2 has no instruction for.
inline __m128i MinUnsigned16(__m128i a, __m128i b)
{
    return _mm_sub_epi16(a, _mm_subs_epu16(a, b));
}

// The MPEG method's intra dequantisation of eight levels with their weights (matrix times
// quantiser, at most 16384): (|L| * weight) >> 3, at most 2047, or 2048 for negative levels,
// with the sign of L. The product of 32 bits is taken in two halves: it shifts into 16 bits
// when its high half has no bit above its low three.
inline __m128i MpegIntraLevels(__m128i level, __m128i weight)
{
    const __m128i sign = _mm_srai_epi16(level, 15);
    const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(level, sign), sign);
    const __m128i lo = _mm_mullo_epi16(magnitude, weight);
    const __m128i hi = _mm_mulhi_epu16(magnitude, weight);
    const __m128i fits = _mm_cmpeq_epi16(_mm_srli_epi16(hi, 3), _mm_setzero_si128());
    __m128i m = _mm_or_si128(_mm_srli_epi16(lo, 3), _mm_slli_epi16(hi, 13));
    m = _mm_or_si128(m, _mm_andnot_si128(fits, _mm_set1_epi16(-1)));
    const __m128i limited = MinUnsigned16(m, _mm_sub_epi16(_mm_set1_epi16(2047), sign));
    return _mm_sub_epi16(_mm_xor_si128(limited, sign), sign);
}

void IquantMpegIntraSse2(int16_t* out, const int16_t* in, uint32_t q, uint32_t dcScaler, const uint16_t* matrix)
{
    const int32_t dc = in[0] * static_cast<int32_t>(dcScaler);
    // The weights in 16 bits: a product that leaves them is beyond the limit.
    const __m128i q16 = _mm_set1_epi16(static_cast<int16_t>(q < 16384 ? q : 16384));
    for (int i = 0; i < 8; ++i) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(matrix) + i);
        const __m128i wlo = _mm_mullo_epi16(w, q16);
        const __m128i wfits = _mm_cmpeq_epi16(_mm_mulhi_epu16(w, q16), _mm_setzero_si128());
        const __m128i weight =
            MinUnsigned16(_mm_or_si128(wlo, _mm_andnot_si128(wfits, _mm_set1_epi16(-1))), _mm_set1_epi16(16384));
        const __m128i level = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in) + i);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + i, MpegIntraLevels(level, weight));
    }
    out[0] = static_cast<int16_t>(dc < -2048 ? -2048 : (dc > 2047 ? 2047 : dc));
}

void StoreBlockSse2(uint8_t* dst, const int16_t* src, int32_t stride)
{
    const __m128i* s = reinterpret_cast<const __m128i*>(src);
    for (int y = 0; y < 8; y += 2) {
        const __m128i packed = _mm_packus_epi16(_mm_load_si128(s + y), _mm_load_si128(s + y + 1));
        Store8(dst, packed);
        Store8(dst + stride, _mm_srli_si128(packed, 8));
        dst += 2 * stride;
    }
}

void AddBlockSse2(uint8_t* dst, const int16_t* src, int32_t stride)
{
    const __m128i* s = reinterpret_cast<const __m128i*>(src);
    const __m128i zero = _mm_setzero_si128();
    for (int y = 0; y < 8; y += 2) {
        const __m128i a = _mm_adds_epi16(_mm_unpacklo_epi8(Load8(dst), zero), _mm_load_si128(s + y));
        const __m128i b = _mm_adds_epi16(_mm_unpacklo_epi8(Load8(dst + stride), zero), _mm_load_si128(s + y + 1));
        const __m128i packed = _mm_packus_epi16(a, b);
        Store8(dst, packed);
        Store8(dst + stride, _mm_srli_si128(packed, 8));
        dst += 2 * stride;
    }
}

void CopyBlock8x8Sse2(uint8_t* dst, const uint8_t* src, int32_t stride)
{
    for (int y = 0; y < 8; ++y, dst += stride, src += stride) {
        Store8(dst, Load8(src));
    }
}

// (a + b + 1 - r) >> 1, exact for both roundings.
inline __m128i Average(__m128i a, __m128i b, int32_t rounding)
{
    const __m128i up = _mm_avg_epu8(a, b);
    if (rounding == 0) {
        return up;
    }
    const __m128i odd = _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1));
    return _mm_sub_epi8(up, odd);
}

void HalfpelH8x8Sse2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    for (int y = 0; y < 8; ++y, dst += stride, src += stride) {
        Store8(dst, Average(Load8(src), Load8(src + 1), rounding));
    }
}

void HalfpelV8x8Sse2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    __m128i above = Load8(src);
    for (int y = 0; y < 8; ++y, dst += stride) {
        src += stride;
        const __m128i below = Load8(src);
        Store8(dst, Average(above, below, rounding));
        above = below;
    }
}

// The byte average of a pair of samples, and which of its lanes rounded up (bit 0 of their
// XOR: the pair's sum was odd).
struct PairAverage {
    __m128i average;
    __m128i odd;
};

inline PairAverage PairOf(__m128i a, __m128i b)
{
    return {_mm_avg_epu8(a, b), _mm_xor_si128(a, b)};
}

// (a + b + c + d + 2 - r) >> 2 from the pair averages of a, b (above) and c, d (below) without
// widening to 16 bits: the average of the two averages, less one where rounding up at both
// steps went past the four-sample value. With rounding 0 that is where the two averages differ
// in bit 0 and either pair rounded up; with rounding 1, where they differ in bit 0 or both
// pairs rounded up. Exact for all four-byte values (every one was checked). Half the
// operations of sums in 16-bit lanes, which widen, add, shift and pack every row.
template <int Rounding>
inline __m128i AverageOfPairs(const PairAverage& above, const PairAverage& below)
{
    const __m128i up = _mm_avg_epu8(above.average, below.average);
    const __m128i differ = _mm_xor_si128(above.average, below.average);
    const __m128i excess = Rounding == 0 ? _mm_and_si128(_mm_or_si128(above.odd, below.odd), differ)
                                         : _mm_or_si128(_mm_and_si128(above.odd, below.odd), differ);
    return _mm_sub_epi8(up, _mm_and_si128(excess, _mm_set1_epi8(1)));
}

inline __m128i Load16(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(uint8_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

void CopyBlock16x16Sse2(uint8_t* dst, const uint8_t* src, int32_t stride)
{
    for (int y = 0; y < 16; ++y, dst += stride, src += stride) {
        Store16(dst, Load16(src));
    }
}

void HalfpelH16x16Sse2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    for (int y = 0; y < 16; ++y, dst += stride, src += stride) {
        Store16(dst, Average(Load16(src), Load16(src + 1), rounding));
    }
}

void HalfpelV16x16Sse2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    __m128i above = Load16(src);
    for (int y = 0; y < 16; ++y, dst += stride) {
        src += stride;
        const __m128i below = Load16(src);
        Store16(dst, Average(above, below, rounding));
        above = below;
    }
}

// The HV prediction of `Rows` rows as wide as Load and Store take (8 or 16 samples).
template <int Rounding, int Rows, __m128i (*Load)(const uint8_t*), void (*Store)(uint8_t*, __m128i)>
void HalfpelHVRounded(uint8_t* dst, const uint8_t* src, int32_t stride)
{
    PairAverage above = PairOf(Load(src), Load(src + 1));
    for (int y = 0; y < Rows; ++y, dst += stride) {
        src += stride;
        const PairAverage below = PairOf(Load(src), Load(src + 1));
        Store(dst, AverageOfPairs<Rounding>(above, below));
        above = below;
    }
}

template <int Rows, __m128i (*Load)(const uint8_t*), void (*Store)(uint8_t*, __m128i)>
void HalfpelHVSse2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    if (rounding == 0) {
        HalfpelHVRounded<0, Rows, Load, Store>(dst, src, stride);
    } else {
        HalfpelHVRounded<1, Rows, Load, Store>(dst, src, stride);
    }
}

// Both chroma blocks of a macroblock at once, the first plane's row in the low half of a
// register and the second's in the high half: an 8-sample row alone leaves half of each
// operation idle, and the chroma predictions of every P macroblock took as long as its luma.
inline __m128i LoadTwo8(const uint8_t* src0, const uint8_t* src1, ptrdiff_t at)
{
    return _mm_unpacklo_epi64(Load8(src0 + at), Load8(src1 + at));
}

inline void StoreTwo8(uint8_t* dst0, uint8_t* dst1, ptrdiff_t at, __m128i v)
{
    Store8(dst0 + at, v);
    _mm_storeh_pd(reinterpret_cast<double*>(dst1 + at), _mm_castsi128_pd(v));
}

void HalfpelHTwo8x8Sse2(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, int32_t stride,
                        int32_t rounding)
{
    for (int y = 0; y < 8; ++y) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * stride;
        StoreTwo8(dst0, dst1, at, Average(LoadTwo8(src0, src1, at), LoadTwo8(src0, src1, at + 1), rounding));
    }
}

void HalfpelVTwo8x8Sse2(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, int32_t stride,
                        int32_t rounding)
{
    __m128i above = LoadTwo8(src0, src1, 0);
    for (int y = 0; y < 8; ++y) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * stride;
        const __m128i below = LoadTwo8(src0, src1, at + stride);
        StoreTwo8(dst0, dst1, at, Average(above, below, rounding));
        above = below;
    }
}

template <int Rounding>
void HalfpelHVTwo8x8Rounded(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, int32_t stride)
{
    PairAverage above = PairOf(LoadTwo8(src0, src1, 0), LoadTwo8(src0, src1, 1));
    for (int y = 0; y < 8; ++y) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(y) * stride;
        const PairAverage below = PairOf(LoadTwo8(src0, src1, at + stride), LoadTwo8(src0, src1, at + stride + 1));
        StoreTwo8(dst0, dst1, at, AverageOfPairs<Rounding>(above, below));
        above = below;
    }
}

void HalfpelHVTwo8x8Sse2(uint8_t* dst0, uint8_t* dst1, const uint8_t* src0, const uint8_t* src1, int32_t stride,
                         int32_t rounding)
{
    if (rounding == 0) {
        HalfpelHVTwo8x8Rounded<0>(dst0, dst1, src0, src1, stride);
    } else {
        HalfpelHVTwo8x8Rounded<1>(dst0, dst1, src0, src1, stride);
    }
}

void IdctPairSse2(int16_t* blocks)
{
    IdctSse2(blocks);
    IdctSse2(blocks + 64);
}

} // namespace

constexpr IdctRowTables MakeIdctRowTables()
{
    IdctRowTables tables{};
    for (int row = 0; row < 8; ++row) {
        for (int part = 0; part < 4; ++part) {
            for (int i = 0; i < 8; ++i) {
                tables.coefficients[row][part][i] = kRow.t[kIdctRowTableOfRow[row]][part][i];
            }
        }
        tables.rounders[row] = kIdctRowRounder[row];
    }
    return tables;
}

namespace {
// Evaluated by the compiler, so the shared table below is constant-initialized.
constexpr IdctRowTables kIdctRowTablesValue = MakeIdctRowTables();
} // namespace
const IdctRowTables kIdctRowTables = kIdctRowTablesValue;

bool FillSse2Primitives(ReconstructionTable& table)
{
    table.iquantH263Intra = IquantH263IntraSse2;
    table.idct8x8 = IdctSse2;
    table.iquantH263Inter = IquantH263InterSse2;
    table.iquantMpegIntra = IquantMpegIntraSse2;
    table.storeBlock = StoreBlockSse2;
    table.addBlock = AddBlockSse2;
    table.copyBlock8x8 = CopyBlock8x8Sse2;
    table.halfpelH8x8 = HalfpelH8x8Sse2;
    table.halfpelV8x8 = HalfpelV8x8Sse2;
    table.halfpelHV8x8 = HalfpelHVSse2<8, Load8, Store8>;
    table.predictTwo8x8[0] = CopyTwo<CopyBlock8x8Sse2>;
    table.predictTwo8x8[1] = HalfpelHTwo8x8Sse2;
    table.predictTwo8x8[2] = HalfpelVTwo8x8Sse2;
    table.predictTwo8x8[3] = HalfpelHVTwo8x8Sse2;
    table.copyBlock16x16 = CopyBlock16x16Sse2;
    table.halfpelH16x16 = HalfpelH16x16Sse2;
    table.halfpelV16x16 = HalfpelV16x16Sse2;
    table.halfpelHV16x16 = HalfpelHVSse2<16, Load16, Store16>;
    table.idct8x8Pair = IdctPairSse2;
    table.idctPairStore = IdctPairWriteSse2<BlockOutput::kStore>;
    table.idctPairAdd = IdctPairWriteSse2<BlockOutput::kAdd>;
    table.idctPairStoreSide = table.idctPairStore;
    table.idctPairAddSide = table.idctPairAdd;
    table.idctPairAddDense = IdctPairWriteSse2<BlockOutput::kAddDense>;
    table.idctPairAddSideDense = table.idctPairAddDense;
    return true;
}

} // namespace lumacor

#else

namespace lumacor {
bool FillSse2Primitives(ReconstructionTable&)
{
    return false;
}
} // namespace lumacor

#endif
