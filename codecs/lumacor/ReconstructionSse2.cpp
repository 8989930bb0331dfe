// SSE2 versions of the hot primitives. Each gives the same bytes as its plain
// counterpart (the inverse DCT for every block whose intermediate sums stay inside
// 16 bits, which all conforming streams satisfy).
#include "Reconstruction.h"

#if defined(__SSE2__)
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
        const int16_t t1[8] = {C[4], C[2], C[4], C[6], C[4], static_cast<int16_t>(-C[6]), C[4], static_cast<int16_t>(-C[2])};
        const int16_t t2[8] = {C[4], C[6], static_cast<int16_t>(-C[4]), static_cast<int16_t>(-C[2]),
                               static_cast<int16_t>(-C[4]), C[2], C[4], static_cast<int16_t>(-C[6])};
        const int16_t t3[8] = {C[1], C[3], C[3], static_cast<int16_t>(-C[7]), C[5], static_cast<int16_t>(-C[1]),
                               C[7], static_cast<int16_t>(-C[5])};
        const int16_t t4[8] = {C[5], C[7], static_cast<int16_t>(-C[1]), static_cast<int16_t>(-C[5]), C[7], C[3],
                               C[3], static_cast<int16_t>(-C[1])};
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

inline __m128i RowPass(__m128i x, int row)
{
    const int16_t(*t)[8] = kRow.t[kIdctRowTableOfRow[row]];
    const __m128i lo = _mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i hi = _mm_shufflehi_epi16(x, _MM_SHUFFLE(3, 1, 2, 0));
    const __m128i p = _mm_shuffle_epi32(lo, 0x00);
    const __m128i u = _mm_shuffle_epi32(lo, 0x55);
    const __m128i q = _mm_shuffle_epi32(hi, 0xAA);
    const __m128i v = _mm_shuffle_epi32(hi, 0xFF);
    const __m128i rnd = _mm_set1_epi32(kIdctRowRounder[row]);
    const __m128i a = _mm_add_epi32(
        _mm_add_epi32(_mm_madd_epi16(p, _mm_load_si128(reinterpret_cast<const __m128i*>(t[0]))),
                      _mm_madd_epi16(q, _mm_load_si128(reinterpret_cast<const __m128i*>(t[1])))),
        rnd);
    const __m128i b = _mm_add_epi32(_mm_madd_epi16(u, _mm_load_si128(reinterpret_cast<const __m128i*>(t[2]))),
                                    _mm_madd_epi16(v, _mm_load_si128(reinterpret_cast<const __m128i*>(t[3]))));
    const __m128i s = _mm_srai_epi32(_mm_add_epi32(a, b), 11);
    const __m128i d = _mm_shuffle_epi32(_mm_srai_epi32(_mm_sub_epi32(a, b), 11), _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_packs_epi32(s, d);
}

// The column pass of the plain transform for one column, used when every column
// is the same.
void ColumnOfDcOnlyBlock(int32_t x0, int32_t x1, int32_t x2, int16_t* out)
{
    const int32_t t1 = x1;
    const int32_t u1 = (x1 * 13036) >> 16;
    const int32_t e0 = t1;
    const int32_t e1 = t1;
    const int32_t f0 = u1;
    const int32_t f1 = u1;
    const int32_t sA = ((e1 + f0) * 23170 >> 16) * 2;
    const int32_t sB = ((e1 - f0) * 23170 >> 16) * 2;
    const int32_t t2 = x2;
    const int32_t u2 = (x2 * 27146) >> 16;
    const int32_t q0 = x0 + t2;
    const int32_t q3 = x0 - t2;
    const int32_t q1 = x0 + u2;
    const int32_t q2 = x0 - u2;
    out[0] = static_cast<int16_t>((q0 + e0) >> 6);
    out[1] = static_cast<int16_t>((q1 + sA) >> 6);
    out[2] = static_cast<int16_t>((q2 + sB) >> 6);
    out[3] = static_cast<int16_t>((q3 + f1) >> 6);
    out[4] = static_cast<int16_t>((q3 - f1) >> 6);
    out[5] = static_cast<int16_t>((q2 - sB) >> 6);
    out[6] = static_cast<int16_t>((q1 - sA) >> 6);
    out[7] = static_cast<int16_t>((q0 - e0) >> 6);
}

} // namespace

void IdctSse2(int16_t* block)
{
    __m128i* b = reinterpret_cast<__m128i*>(block);
    // Blocks holding only a DC value are common in predicted pictures: all-zero
    // rows 1 and 2 still become rows of ones through their rounders, so every
    // column equals one computed column.
    __m128i rest = _mm_or_si128(_mm_or_si128(_mm_load_si128(b + 1), _mm_load_si128(b + 2)),
                                _mm_or_si128(_mm_load_si128(b + 3), _mm_load_si128(b + 4)));
    rest = _mm_or_si128(rest, _mm_or_si128(_mm_or_si128(_mm_load_si128(b + 5), _mm_load_si128(b + 6)),
                                           _mm_load_si128(b + 7)));
    rest = _mm_or_si128(rest, _mm_srli_si128(_mm_load_si128(b + 0), 2));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(rest, _mm_setzero_si128())) == 0xFFFF) {
        const int32_t dc = (16384 * static_cast<int32_t>(block[0]) + 65536) >> 11; // row 0: C4 and its rounder
        int16_t column[8];
        ColumnOfDcOnlyBlock(static_cast<int16_t>(dc < -32768 ? -32768 : (dc > 32767 ? 32767 : dc)), 1, 1, column);
        for (int row = 0; row < 8; ++row) {
            _mm_store_si128(b + row, _mm_set1_epi16(column[row]));
        }
        return;
    }
    // An all-zero row gives its rounder >> 11: ones for rows 1 and 2, zeros for
    // the others, so only rows holding coefficients need the row pass.
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    auto row = [&](int r) {
        const __m128i in = _mm_load_si128(b + r);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(in, zero)) == 0xFFFF) {
            return (r == 1 || r == 2) ? ones : zero;
        }
        return RowPass(in, r);
    };
    const __m128i x0 = RowPass(_mm_load_si128(b + 0), 0);
    const __m128i x1 = row(1);
    const __m128i x2 = row(2);
    const __m128i x3 = row(3);
    const __m128i x4 = row(4);
    const __m128i x5 = row(5);
    const __m128i x6 = row(6);
    const __m128i x7 = row(7);

    const __m128i tan1 = _mm_set1_epi16(13036);
    const __m128i tan2 = _mm_set1_epi16(27146);
    const __m128i tan3m1 = _mm_set1_epi16(static_cast<int16_t>(43790 - 65536));
    const __m128i sqrt2 = _mm_set1_epi16(23170);

    const __m128i t1 = _mm_adds_epi16(x1, _mm_mulhi_epi16(x7, tan1));
    const __m128i u1 = _mm_subs_epi16(_mm_mulhi_epi16(x1, tan1), x7);
    const __m128i t3 = _mm_adds_epi16(x3, _mm_adds_epi16(x5, _mm_mulhi_epi16(x5, tan3m1)));
    const __m128i u3 = _mm_subs_epi16(_mm_adds_epi16(x3, _mm_mulhi_epi16(x3, tan3m1)), x5);
    const __m128i e0 = _mm_adds_epi16(t1, t3);
    const __m128i e1 = _mm_subs_epi16(t1, t3);
    const __m128i f0 = _mm_adds_epi16(u1, u3);
    const __m128i f1 = _mm_subs_epi16(u1, u3);
    __m128i sA = _mm_mulhi_epi16(_mm_adds_epi16(e1, f0), sqrt2);
    sA = _mm_adds_epi16(sA, sA);
    __m128i sB = _mm_mulhi_epi16(_mm_subs_epi16(e1, f0), sqrt2);
    sB = _mm_adds_epi16(sB, sB);
    const __m128i t2 = _mm_adds_epi16(x2, _mm_mulhi_epi16(x6, tan2));
    const __m128i u2 = _mm_subs_epi16(_mm_mulhi_epi16(x2, tan2), x6);
    const __m128i p0 = _mm_adds_epi16(x0, x4);
    const __m128i p1 = _mm_subs_epi16(x0, x4);
    const __m128i q0 = _mm_adds_epi16(p0, t2);
    const __m128i q3 = _mm_subs_epi16(p0, t2);
    const __m128i q1 = _mm_adds_epi16(p1, u2);
    const __m128i q2 = _mm_subs_epi16(p1, u2);
    _mm_store_si128(b + 0, _mm_srai_epi16(_mm_adds_epi16(q0, e0), 6));
    _mm_store_si128(b + 1, _mm_srai_epi16(_mm_adds_epi16(q1, sA), 6));
    _mm_store_si128(b + 2, _mm_srai_epi16(_mm_adds_epi16(q2, sB), 6));
    _mm_store_si128(b + 3, _mm_srai_epi16(_mm_adds_epi16(q3, f1), 6));
    _mm_store_si128(b + 4, _mm_srai_epi16(_mm_subs_epi16(q3, f1), 6));
    _mm_store_si128(b + 5, _mm_srai_epi16(_mm_subs_epi16(q2, sB), 6));
    _mm_store_si128(b + 6, _mm_srai_epi16(_mm_subs_epi16(q1, sA), 6));
    _mm_store_si128(b + 7, _mm_srai_epi16(_mm_subs_epi16(q0, e0), 6));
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

inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
inline void Store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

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

void HalfpelHV8x8Sse2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i r = _mm_set1_epi16(static_cast<int16_t>(2 - rounding));
    __m128i above = _mm_add_epi16(_mm_unpacklo_epi8(Load8(src), zero), _mm_unpacklo_epi8(Load8(src + 1), zero));
    for (int y = 0; y < 8; ++y, dst += stride) {
        src += stride;
        const __m128i below =
            _mm_add_epi16(_mm_unpacklo_epi8(Load8(src), zero), _mm_unpacklo_epi8(Load8(src + 1), zero));
        const __m128i sum = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(above, below), r), 2);
        Store8(dst, _mm_packus_epi16(sum, sum));
        above = below;
    }
}

inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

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

void HalfpelHV16x16Sse2(uint8_t* dst, const uint8_t* src, int32_t stride, int32_t rounding)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i r = _mm_set1_epi16(static_cast<int16_t>(2 - rounding));
    __m128i a = Load16(src);
    __m128i b = Load16(src + 1);
    __m128i aboveLo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    __m128i aboveHi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    for (int y = 0; y < 16; ++y, dst += stride) {
        src += stride;
        a = Load16(src);
        b = Load16(src + 1);
        const __m128i belowLo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i belowHi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(aboveLo, belowLo), r), 2);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(aboveHi, belowHi), r), 2);
        Store16(dst, _mm_packus_epi16(lo, hi));
        aboveLo = belowLo;
        aboveHi = belowHi;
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
    table.storeBlock = StoreBlockSse2;
    table.addBlock = AddBlockSse2;
    table.copyBlock8x8 = CopyBlock8x8Sse2;
    table.halfpelH8x8 = HalfpelH8x8Sse2;
    table.halfpelV8x8 = HalfpelV8x8Sse2;
    table.halfpelHV8x8 = HalfpelHV8x8Sse2;
    table.predictTwo8x8[0] = CopyTwo<CopyBlock8x8Sse2>;
    table.predictTwo8x8[1] = HalfpelTwo<HalfpelH8x8Sse2>;
    table.predictTwo8x8[2] = HalfpelTwo<HalfpelV8x8Sse2>;
    table.predictTwo8x8[3] = HalfpelTwo<HalfpelHV8x8Sse2>;
    table.copyBlock16x16 = CopyBlock16x16Sse2;
    table.halfpelH16x16 = HalfpelH16x16Sse2;
    table.halfpelV16x16 = HalfpelV16x16Sse2;
    table.halfpelHV16x16 = HalfpelHV16x16Sse2;
    table.idct8x8Pair = IdctPairSse2;
    table.idctPairStore = IdctPairThen<IdctPairSse2, StoreBlockSse2>;
    table.idctPairAdd = IdctPairThen<IdctPairSse2, AddBlockSse2>;
    table.idctPairStoreSide = table.idctPairStore;
    table.idctPairAddSide = table.idctPairAdd;
    return true;
}

} // namespace lumacor

#else

namespace lumacor {
bool FillSse2Primitives(ReconstructionTable&) { return false; }
} // namespace lumacor

#endif
