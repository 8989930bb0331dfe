#include "AacSynthesisKernels.h"

#include <string.h>

#include <atomic>

#include "AacTables.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SONVEL_HAVE_AVX2_KERNELS 1
#endif

namespace sonvel {
namespace {

inline int32_t MulHigh(int32_t a, int32_t b)
{
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 32);
}

// (v + 4) >> 3 without the sum overflowing: ((v >> 1) + 2) >> 2 is the same value.
inline int16_t ToPcm(int32_t v)
{
    const int32_t r = ((v >> 1) + 2) >> 2;
    if (r > 32767)
        return 32767;
    if (r < -32768)
        return -32768;
    return static_cast<int16_t>(r);
}

// No branch per value: kPow43[0] is 0 and rounds to 0, and the sign goes back on through a
// mask, so bands full of zeros and mixed signs cost the same.
void DequantizePlain(int32_t* x, int count, int32_t gain, int shift)
{
    const uint64_t half = static_cast<uint64_t>(1) << (shift - 1);
    const uint64_t g = static_cast<uint64_t>(gain);
    for (int i = 0; i < count; ++i) {
        const int32_t q = x[i];
        const uint32_t sign = static_cast<uint32_t>(q >> 31);
        uint32_t m = (static_cast<uint32_t>(q) ^ sign) - sign;
        m = m < kPow43Size - 1 ? m : kPow43Size - 1;
        uint64_t v = (kPow43[m] * g + half) >> shift;
        v = v < INT32_MAX ? v : INT32_MAX;
        x[i] = static_cast<int32_t>((static_cast<uint32_t>(v) ^ sign) - sign);
    }
}

void DequantizeSmallPlain(int32_t* x, int count, const int32_t* magnitudes)
{
    for (int i = 0; i < count; ++i) {
        const int32_t q = x[i];
        const uint32_t sign = static_cast<uint32_t>(q >> 31);
        // Masked, so that a value out of range cannot read past the row.
        const uint32_t m = ((static_cast<uint32_t>(q) ^ sign) - sign) & 15;
        x[i] = static_cast<int32_t>((static_cast<uint32_t>(magnitudes[m]) ^ sign) - sign);
    }
}

void PreTwiddlePlain(const int32_t* data, const int32_t* pre, const uint16_t* rev, int32_t* scratch, int size)
{
    const int points = size / 2;
    if (size != 1024) {
        for (int n = 0; n < points; ++n) {
            const int64_t re = data[2 * n];
            const int64_t im = data[size - 1 - 2 * n];
            const int64_t c = pre[2 * n];
            const int64_t s = pre[2 * n + 1];
            int32_t* dst = scratch + 2 * rev[n];
            dst[0] = static_cast<int32_t>((re * c + im * s) >> 32);
            dst[1] = static_cast<int32_t>((im * c - re * s) >> 32);
        }
        return;
    }
    for (int n = 0; n < points / 2; ++n) {
        const int m = n + points / 2;
        int64_t ar, ai, br, bi;
        {
            const int64_t re = data[2 * n], im = data[size - 1 - 2 * n];
            const int64_t c = pre[2 * n], s = pre[2 * n + 1];
            ar = (re * c + im * s) >> 32;
            ai = (im * c - re * s) >> 32;
        }
        {
            const int64_t re = data[2 * m], im = data[size - 1 - 2 * m];
            const int64_t c = pre[2 * m], s = pre[2 * m + 1];
            br = (re * c + im * s) >> 32;
            bi = (im * c - re * s) >> 32;
        }
        int32_t* dst = scratch + 2 * rev[n];
        dst[0] = static_cast<int32_t>((ar + br) >> 1);
        dst[1] = static_cast<int32_t>((ai + bi) >> 1);
        dst[2] = static_cast<int32_t>((ar - br) >> 1);
        dst[3] = static_cast<int32_t>((ai - bi) >> 1);
    }
}

void PostTwiddlePlain(const int32_t* z, const int32_t* twiddles, int32_t* data, int size)
{
    for (int k = 0; k < size / 2; ++k) {
        const int64_t re = z[2 * k];
        const int64_t im = z[2 * k + 1];
        const int64_t c = twiddles[2 * k];
        const int64_t s = twiddles[2 * k + 1];
        data[2 * k] = static_cast<int32_t>((re * c + im * s) >> 32);
        data[size - 1 - 2 * k] = static_cast<int32_t>(-((im * c - re * s) >> 32));
    }
}

void WindowAddPlain(const int32_t* x, const int32_t* w, const int32_t* add, int32_t* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = add[i] + MulHigh(x[i], w[i]);
}

void WindowPlain(const int32_t* x, const int32_t* w, int32_t* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = MulHigh(x[i], w[i]);
}

void ToPcmPlain(const int32_t* v, int16_t* out, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = ToPcm(v[i]);
}

void ToPcmStereoPlain(const int32_t* left, const int32_t* right, int16_t* out, int count)
{
    for (int i = 0; i < count; ++i) {
        out[2 * i] = ToPcm(left[i]);
        out[2 * i + 1] = ToPcm(right[i]);
    }
}

// Wrapping negation, as the vector version's subtraction from zero: -INT32_MIN stays itself.
void ReverseNegatePlain(const int32_t* src, int32_t* dst, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = WrappingNegate(src[count - 1 - i]);
}

void WindowNegatedPlain(const int32_t* src, bool reversed, const int32_t* w, const int32_t* add, int32_t* dst,
                        int count)
{
    for (int i = 0; i < count; ++i) {
        const int32_t v = MulHigh(WrappingNegate(reversed ? src[count - 1 - i] : src[i]), w[i]);
        dst[i] = add != nullptr ? add[i] + v : v;
    }
}

// Each twiddled z[k] gives y[2 k] and y[1023 - 2 k], of which one lies in the upper half
// (whose values make this frame's output, with the old overlap) and one in the lower half
// (whose values make the next overlap). All upper values go first, so that the overlap is
// read whole before it is overwritten.
void PostTwiddleWindowLongPlain(const int32_t* z, const int32_t* twiddles, const int32_t* rise, const int32_t* fall,
                                int32_t* overlap, int32_t* out)
{
    for (int upper = 1; upper >= 0; --upper) {
        for (int k = 0; k < 512; ++k) {
            const int64_t re = z[2 * k];
            const int64_t im = z[2 * k + 1];
            const int64_t c = twiddles[2 * k];
            const int64_t s = twiddles[2 * k + 1];
            const bool evenIsUpper = k >= 256;
            int m;
            int32_t y;
            if (evenIsUpper == (upper != 0)) {
                m = 2 * k;
                y = static_cast<int32_t>((re * c + im * s) >> 32);
            } else {
                m = 1023 - 2 * k;
                y = static_cast<int32_t>(-((im * c - re * s) >> 32));
            }
            if (upper != 0) {
                out[m - 512] = overlap[m - 512] + MulHigh(y, rise[m - 512]);
                out[1535 - m] = overlap[1535 - m] + MulHigh(WrappingNegate(y), rise[1535 - m]);
            } else {
                overlap[511 - m] = MulHigh(WrappingNegate(y), fall[511 - m]);
                overlap[512 + m] = MulHigh(WrappingNegate(y), fall[512 + m]);
            }
        }
    }
}

inline uint32_t Magnitude(int32_t v)
{
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

inline int32_t ClampHalf(int32_t v)
{
    const int32_t high = (1 << 30) - 1;
    const int32_t low = -(1 << 30);
    return v > high ? high : (v < low ? low : v);
}

// Both forms for every value and a select, all in 32 bits, so the loop vectorises; the
// AVX2 set compiles the same loop for wider registers.
__attribute__((always_inline)) inline void MidSideLoop(int32_t* __restrict l, int32_t* __restrict r, int count)
{
    for (int i = 0; i < count; ++i) {
        const int32_t a = l[i];
        const int32_t b = r[i];
        // Near full scale: add the halves and clamp, so the sum cannot wrap.
        const bool nearFull = (Magnitude(a) | Magnitude(b)) >= (1u << 30);
        const int32_t halfSum = ClampHalf((a >> 1) + (b >> 1));
        const int32_t halfDiff = ClampHalf((a >> 1) - (b >> 1));
        const uint32_t sum = static_cast<uint32_t>(a) + static_cast<uint32_t>(b);
        const uint32_t diff = static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
        l[i] = nearFull ? 2 * halfSum : static_cast<int32_t>(sum);
        r[i] = nearFull ? 2 * halfDiff : static_cast<int32_t>(diff);
    }
}

void MidSidePlain(int32_t* l, int32_t* r, int count)
{
    MidSideLoop(l, r, count);
}

void ScaleNoisePlain(int32_t* x, int count, int64_t factor, int shift)
{
    const int64_t half = static_cast<int64_t>(1) << (shift - 1);
    for (int i = 0; i < count; ++i) {
        const int64_t v = (x[i] * factor + half) >> shift;
        x[i] = static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : v));
    }
}

const SynthesisKernels kPlain = {DequantizePlain,
                                 nullptr,
                                 PreTwiddlePlain,
                                 PostTwiddlePlain,
                                 nullptr,
                                 WindowAddPlain,
                                 WindowPlain,
                                 ToPcmPlain,
                                 ToPcmStereoPlain,
                                 ReverseNegatePlain,
                                 WindowNegatedPlain,
                                 MidSidePlain,
                                 ScaleNoisePlain,
                                 DequantizeSmallPlain,
                                 PostTwiddleWindowLongPlain,
                                 nullptr};

#ifdef SONVEL_HAVE_AVX2_KERNELS

__attribute__((target("avx2"))) inline __m256i MulHigh8(__m256i a, __m256i b)
{
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(a, b), 32);
    const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// x times e^(-i a) for four complex values (re, im pairs) and Q31 (cos a, sin a) pairs,
// divided by 2^33: (xr c + xi s, xi c - xr s) >> 33.
__attribute__((target("avx2"))) inline __m256i ComplexMul4(__m256i x, __m256i w)
{
    const __m256i xi = _mm256_srli_epi64(x, 32);
    const __m256i s = _mm256_srli_epi64(w, 32);
    const __m256i re = _mm256_add_epi64(_mm256_mul_epi32(x, w), _mm256_mul_epi32(xi, s));
    const __m256i im = _mm256_sub_epi64(_mm256_mul_epi32(xi, w), _mm256_mul_epi32(x, s));
    // The high halves are the products divided by 2^32; one more arithmetic shift.
    const __m256i reHigh = _mm256_srai_epi32(_mm256_srli_epi64(re, 32), 1);
    const __m256i imHigh = _mm256_srai_epi32(im, 1);
    return _mm256_blend_epi32(reHigh, imHigh, 0xAA);
}

// The radix-4 butterfly of the scaled terms: y0 = s + p, y1 = d - i m', y2 = s - p,
// y3 = d + i m' with s, d = x0 +- u1, p, m' = u2 +- u3.
__attribute__((target("avx2"))) inline void Butterfly4(__m256i x0, __m256i u1, __m256i u2, __m256i u3, __m256i* y)
{
    // Multiplying by -i swaps re and im and negates the new im.
    const __m256i conj = _mm256_setr_epi32(1, -1, 1, -1, 1, -1, 1, -1);
    const __m256i s = _mm256_add_epi32(x0, u1);
    const __m256i d = _mm256_sub_epi32(x0, u1);
    const __m256i p = _mm256_add_epi32(u2, u3);
    const __m256i m = _mm256_sign_epi32(_mm256_shuffle_epi32(_mm256_sub_epi32(u2, u3), 0xB1), conj);
    y[0] = _mm256_add_epi32(s, p);
    y[1] = _mm256_add_epi32(d, m);
    y[2] = _mm256_sub_epi32(s, p);
    y[3] = _mm256_sub_epi32(d, m);
}

__attribute__((target("avx2"))) void FftPass4Avx2(int32_t* data, int points, int span, const int32_t* twiddles)
{
    const int32_t* tw1 = twiddles;
    const int32_t* tw2 = twiddles + 2 * span;
    const int32_t* tw3 = twiddles + 4 * span;
    for (int start = 0; start < points; start += 4 * span) {
        for (int j = 0; j < span; j += 4) {
            int32_t* p0 = data + 2 * (start + j);
            int32_t* p1 = p0 + 2 * span;
            int32_t* p2 = p1 + 2 * span;
            int32_t* p3 = p2 + 2 * span;
            const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tw1 + 2 * j));
            const __m256i w2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tw2 + 2 * j));
            const __m256i w3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(tw3 + 2 * j));
            // Each term is divided by 4 before the sums, so they stay within 32 bits.
            const __m256i x0 = _mm256_srai_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p0)), 2);
            const __m256i u1 = ComplexMul4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p1)), w2);
            const __m256i u2 = ComplexMul4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p2)), w1);
            const __m256i u3 = ComplexMul4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p3)), w3);
            __m256i y[4];
            Butterfly4(x0, u1, u2, u3, y);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p0), y[0]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p1), y[1]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p2), y[2]);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p3), y[3]);
        }
    }
}

struct DequantizeConstants {
    __m256i g, half, largest, top, seven, fifteen, low, high;
    __m128i count64;
    __attribute__((target("avx2"))) DequantizeConstants(int32_t gain, int shift)
        : g(_mm256_set1_epi64x(gain))
        , half(_mm256_set1_epi64x(static_cast<int64_t>(1) << (shift - 1)))
        , largest(_mm256_set1_epi64x(INT32_MAX))
        , top(_mm256_set1_epi32(kPow43Size - 1))
        , seven(_mm256_set1_epi32(7))
        , fifteen(_mm256_set1_epi32(15))
        , low(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPow43)))
        , high(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(kPow43 + 8)))
        , count64(_mm_cvtsi32_si128(shift))
    {
    }
};

__attribute__((target("avx2"))) inline __m256i Dequantize8(__m256i q, const DequantizeConstants& k)
{
    const __m256i m = _mm256_min_epu32(_mm256_abs_epi32(q), k.top);
    const __m256i large = _mm256_cmpgt_epi32(m, k.fifteen);
    __m256i p;
    if (_mm256_testz_si256(large, large)) {
        p = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(k.low, m), _mm256_permutevar8x32_epi32(k.high, m),
                               _mm256_cmpgt_epi32(m, k.seven));
    } else {
        p = _mm256_i32gather_epi32(reinterpret_cast<const int*>(kPow43), m, 4);
    }
    __m256i even = _mm256_srl_epi64(_mm256_add_epi64(_mm256_mul_epu32(p, k.g), k.half), k.count64);
    __m256i odd =
        _mm256_srl_epi64(_mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(p, 32), k.g), k.half), k.count64);
    even = _mm256_blendv_epi8(even, k.largest, _mm256_cmpgt_epi64(even, k.largest));
    odd = _mm256_blendv_epi8(odd, k.largest, _mm256_cmpgt_epi64(odd, k.largest));
    const __m256i v = _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA);
    // Zero where q is zero, which is what the table gives there too.
    return _mm256_sign_epi32(v, q);
}

// Eight values per step: the table values are looked up, and the 64-bit products of the
// even and the odd lanes rounded, shifted and saturated apart, as in the plain loop. Most
// magnitudes are below 16: those come from two registers of the table by permutes, and only
// a step with a larger one pays for a gather.
__attribute__((target("avx2"))) void DequantizeAvx2(int32_t* x, int count, int32_t gain, int shift)
{
    const DequantizeConstants k(gain, shift);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        // Runs of zeros are common in the upper bands and stay zero.
        if (_mm256_testz_si256(q, q))
            continue;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + i), Dequantize8(q, k));
    }
    if (i + 4 <= count) {
        // Bands are multiples of four wide: a last four in the low half, the high half zero
        // (it stays zero). Plain 16-byte moves: masked stores are slow on some processors,
        // and the many four-wide low bands all end here.
        const __m256i q = _mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)));
        if (!_mm256_testz_si256(q, q)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(x + i), _mm256_castsi256_si128(Dequantize8(q, k)));
        }
        i += 4;
    }
    DequantizePlain(x + i, count - i, gain, shift);
}

// The row's entry for |q| of eight values, sign(q) put back; the permutes take the low three
// bits of |q|, the comparison the fourth.
__attribute__((target("avx2"))) inline __m256i LookUpSmall8(__m256i q, __m256i low, __m256i high, __m256i seven)
{
    const __m256i m = _mm256_abs_epi32(q);
    const __m256i p = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, m), _mm256_permutevar8x32_epi32(high, m),
                                         _mm256_cmpgt_epi32(m, seven));
    return _mm256_sign_epi32(p, q);
}

__attribute__((target("avx2"))) void DequantizeSmallAvx2(int32_t* x, int count, const int32_t* magnitudes)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(magnitudes));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(magnitudes + 8));
    const __m256i seven = _mm256_set1_epi32(7);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i q = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + i), LookUpSmall8(q, low, high, seven));
    }
    if (i + 4 <= count) {
        // A last four, as in DequantizeAvx2.
        const __m256i q = _mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x + i), _mm256_castsi256_si128(LookUpSmall8(q, low, high, seven)));
        i += 4;
    }
    DequantizeSmallPlain(x + i, count - i, magnitudes);
}

// (x[2n + 2j] + i x[size-1-2n-2j]) times twiddle n + j for j = 0..3, high 32 bits, as
// four (re, im) pairs.
__attribute__((target("avx2"))) inline __m256i PreTwiddle4(const int32_t* data, const int32_t* pre, int size, int n)
{
    const __m256i front = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + 2 * n));
    // x[size-1-2n-2j] sits in the odd place of lane 3 - j of the block ending there.
    const __m256i back =
        _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + size - 8 - 2 * n)), 0x1B);
    const __m256i x = _mm256_blend_epi32(front, back, 0xAA);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pre + 2 * n));
    const __m256i xi = _mm256_srli_epi64(x, 32);
    const __m256i s = _mm256_srli_epi64(w, 32);
    const __m256i re = _mm256_add_epi64(_mm256_mul_epi32(x, w), _mm256_mul_epi32(xi, s));
    const __m256i im = _mm256_sub_epi64(_mm256_mul_epi32(xi, w), _mm256_mul_epi32(x, s));
    return _mm256_blend_epi32(_mm256_srli_epi64(re, 32), im, 0xAA);
}

__attribute__((target("avx2"))) void PreTwiddleAvx2(const int32_t* data, const int32_t* pre, const uint16_t* rev,
                                                    int32_t* scratch, int size)
{
    const int points = size / 2;
    alignas(32) int32_t lanes[16];
    if (size != 1024) {
        for (int n = 0; n < points; n += 4) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), PreTwiddle4(data, pre, size, n));
            for (int j = 0; j < 4; ++j)
                memcpy(scratch + 2 * rev[n + j], lanes + 2 * j, 8);
        }
        return;
    }
    const __m256i one = _mm256_set1_epi32(1);
    for (int n = 0; n < points / 2; n += 4) {
        const __m256i a = PreTwiddle4(data, pre, size, n);
        const __m256i b = PreTwiddle4(data, pre, size, n + points / 2);
        // (a + b) >> 1 and (a - b) >> 1 of the 64-bit plain sums, without leaving 32 bits:
        // halve first, then put back the carry of the two low bits.
        const __m256i ha = _mm256_srai_epi32(a, 1);
        const __m256i hb = _mm256_srai_epi32(b, 1);
        const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(ha, hb), _mm256_and_si256(_mm256_and_si256(a, b), one));
        const __m256i diff =
            _mm256_sub_epi32(_mm256_sub_epi32(ha, hb), _mm256_and_si256(_mm256_andnot_si256(a, b), one));
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_unpacklo_epi64(sum, diff));
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 8), _mm256_unpackhi_epi64(sum, diff));
        // lanes: (sum, diff) of j = 0, 2 then of j = 1, 3.
        memcpy(scratch + 2 * rev[n], lanes, 16);
        memcpy(scratch + 2 * rev[n + 2], lanes + 4, 16);
        memcpy(scratch + 2 * rev[n + 1], lanes + 8, 16);
        memcpy(scratch + 2 * rev[n + 3], lanes + 12, 16);
    }
}

// Four values of data at 2 k0 .. 2 k0 + 7 per step: their even places are the real parts of
// z[k0 .. k0 + 3], their odd places the negated imaginary parts of z[points - 1 - k0 ..
// points - 4 - k0], in that falling order. Exact: the 64-bit sums are formed as in the plain loop.
__attribute__((target("avx2"))) void PostTwiddleAvx2(const int32_t* z, const int32_t* twiddles, int32_t* data, int size)
{
    const int points = size / 2;
    const __m256i zero = _mm256_setzero_si256();
    for (int k0 = 0; k0 < points; k0 += 4) {
        const int k1 = points - 4 - k0;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(z + 2 * k0));
        const __m256i wa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(twiddles + 2 * k0));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(z + 2 * k1));
        const __m256i wb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(twiddles + 2 * k1));
        // re c + im s, high half moved to the even place.
        const __m256i re =
            _mm256_srli_epi64(_mm256_add_epi64(_mm256_mul_epi32(a, wa),
                                               _mm256_mul_epi32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(wa, 32))),
                              32);
        // im c - re s, high half left in the odd place, negated, lanes reversed.
        const __m256i im = _mm256_sub_epi64(_mm256_mul_epi32(_mm256_srli_epi64(b, 32), wb),
                                            _mm256_mul_epi32(b, _mm256_srli_epi64(wb, 32)));
        const __m256i negIm = _mm256_permute4x64_epi64(_mm256_sub_epi32(zero, im), 0x1B);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + 2 * k0), _mm256_blend_epi32(re, negIm, 0xAA));
    }
}

// The (cos, sin) pairs of w, w^2 and w^3 for j = 1 of the span-2 pass over 512 points,
// w = e^(-2 pi i / 8): twiddle indices 64, 128 and 192, each pair as one 64-bit value.
inline void Span2TwiddlePairs(const int32_t* tw, int64_t* pairs)
{
    memcpy(&pairs[0], tw + 2 * 64, 8);
    memcpy(&pairs[1], tw + 2 * 128, 8);
    memcpy(&pairs[2], tw + 2 * 192, 8);
}

__attribute__((target("avx2"))) void FftPass4Span2Avx2(int32_t* data, const int32_t* tw)
{
    int64_t pairs[3];
    Span2TwiddlePairs(tw, pairs);
    const __m256i w1 = _mm256_set1_epi64x(pairs[0]);
    const __m256i w2 = _mm256_set1_epi64x(pairs[1]);
    const __m256i w3 = _mm256_set1_epi64x(pairs[2]);
    // Two groups of eight complex values per step; x_k of a group is its values 2k and 2k + 1,
    // of j = 0 (64-bit lanes 0 and 2, untwiddled) and j = 1. As in the other passes, each term
    // is divided by 4 before the sums.
    for (int start = 0; start < 512; start += 16) {
        int32_t* g0 = data + 2 * start;
        int32_t* g1 = g0 + 16;
        __m256i x[4];
        for (int k = 0; k < 4; ++k) {
            x[k] = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g0 + 4 * k))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(g1 + 4 * k)), 1);
        }
        const __m256i x0 = _mm256_srai_epi32(x[0], 2);
        const __m256i u1 = _mm256_blend_epi32(_mm256_srai_epi32(x[1], 2), ComplexMul4(x[1], w2), 0xCC);
        const __m256i u2 = _mm256_blend_epi32(_mm256_srai_epi32(x[2], 2), ComplexMul4(x[2], w1), 0xCC);
        const __m256i u3 = _mm256_blend_epi32(_mm256_srai_epi32(x[3], 2), ComplexMul4(x[3], w3), 0xCC);
        __m256i y[4];
        Butterfly4(x0, u1, u2, u3, y);
        for (int k = 0; k < 4; ++k) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g0 + 4 * k), _mm256_castsi256_si128(y[k]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g1 + 4 * k), _mm256_extracti128_si256(y[k], 1));
        }
    }
}

__attribute__((target("avx2"))) void WindowAddAvx2(const int32_t* x, const int32_t* w, const int32_t* add, int32_t* dst,
                                                   int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i vx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        const __m256i vw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_add_epi32(va, MulHigh8(vx, vw)));
    }
    for (; i < count; ++i)
        dst[i] = add[i] + MulHigh(x[i], w[i]);
}

__attribute__((target("avx2"))) void WindowAvx2(const int32_t* x, const int32_t* w, int32_t* dst, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i vx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        const __m256i vw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), MulHigh8(vx, vw));
    }
    for (; i < count; ++i)
        dst[i] = MulHigh(x[i], w[i]);
}

// Eight values rounded to 16-bit range, still in 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i Round8(const int32_t* v)
{
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_srai_epi32(x, 1), _mm256_set1_epi32(2)), 2);
}

__attribute__((target("avx2"))) void ToPcmAvx2(const int32_t* v, int16_t* out, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        // Saturating pack works per 128-bit lane; restore the order afterwards.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(Round8(v + i), Round8(v + i + 8)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    for (; i < count; ++i)
        out[i] = ToPcm(v[i]);
}

__attribute__((target("avx2"))) void ToPcmStereoAvx2(const int32_t* left, const int32_t* right, int16_t* out, int count)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Interleave the 32-bit values first (per 128-bit lane: l0 r0 l1 r1 | l4 r4 l5 r5 ...),
        // then pack; the lane order comes out right.
        const __m256i l = Round8(left + i);
        const __m256i r = Round8(right + i);
        const __m256i lo = _mm256_unpacklo_epi32(l, r);    // l0 r0 l1 r1 | l4 r4 l5 r5
        const __m256i hi = _mm256_unpackhi_epi32(l, r);    // l2 r2 l3 r3 | l6 r6 l7 r7
        const __m256i packed = _mm256_packs_epi32(lo, hi); // l0 r0 l1 r1 l2 r2 l3 r3 | l4 ... l7 r7
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), packed);
    }
    for (; i < count; ++i) {
        out[2 * i] = ToPcm(left[i]);
        out[2 * i + 1] = ToPcm(right[i]);
    }
}

__attribute__((target("avx2"))) void ReverseNegateAvx2(const int32_t* src, int32_t* dst, int count)
{
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + count - 8 - i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_sub_epi32(zero, _mm256_permutevar8x32_epi32(v, reverse)));
    }
    for (; i < count; ++i)
        dst[i] = WrappingNegate(src[count - 1 - i]);
}

template <bool kReversed, bool kAdd>
__attribute__((target("avx2"))) void WindowNegatedLoop(const int32_t* src, const int32_t* w, const int32_t* add,
                                                       int32_t* dst, int count)
{
    const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kReversed ? src + count - 8 - i : src + i));
        if (kReversed)
            v = _mm256_permutevar8x32_epi32(v, reverse);
        const __m256i vw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        __m256i y = MulHigh8(_mm256_sub_epi32(zero, v), vw);
        if (kAdd)
            y = _mm256_add_epi32(y, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), y);
    }
    if (i < count) {
        WindowNegatedPlain(kReversed ? src : src + i, kReversed, w + i, kAdd ? add + i : nullptr, dst + i, count - i);
    }
}

__attribute__((target("avx2"))) void WindowNegatedAvx2(const int32_t* src, bool reversed, const int32_t* w,
                                                       const int32_t* add, int32_t* dst, int count)
{
    if (reversed) {
        if (add != nullptr)
            return WindowNegatedLoop<true, true>(src, w, add, dst, count);
        return WindowNegatedLoop<true, false>(src, w, add, dst, count);
    }
    if (add != nullptr)
        return WindowNegatedLoop<false, true>(src, w, add, dst, count);
    WindowNegatedLoop<false, false>(src, w, add, dst, count);
}

// The 64-bit products x * factor of four lanes, from two 32 x 32 products: factor =
// high * 2^31 + low with both parts below 2^31, so each part is a signed multiply.
__attribute__((target("avx2"))) inline __m256i NoiseProducts(__m256i x, __m256i high, __m256i low)
{
    return _mm256_add_epi64(_mm256_slli_epi64(_mm256_mul_epi32(x, high), 31), _mm256_mul_epi32(x, low));
}

// Rounds, shifts and saturates four 64-bit products. AVX2 has no 64-bit arithmetic shift:
// the sum is offset by 2^63 into unsigned range, shifted, and the offset's share taken off
// again, which is the same floor.
struct NoiseScaleConstants {
    __m256i high, low, half, offset, offsetShare, largest, smallest;
    __m128i count64;
    __attribute__((target("avx2"))) NoiseScaleConstants(int64_t factor, int shift)
        : high(_mm256_set1_epi64x(factor >> 31))
        , low(_mm256_set1_epi64x(factor & 0x7FFFFFFF))
        , half(_mm256_set1_epi64x(static_cast<int64_t>(1) << (shift - 1)))
        , offset(_mm256_set1_epi64x(INT64_MIN))
        , offsetShare(_mm256_set1_epi64x(static_cast<int64_t>(UINT64_C(1) << (63 - shift))))
        , largest(_mm256_set1_epi64x(INT32_MAX))
        , smallest(_mm256_set1_epi64x(INT32_MIN))
        , count64(_mm_cvtsi32_si128(shift))
    {
    }
};

__attribute__((target("avx2"))) inline __m256i ScaleNoise4(__m256i x, const NoiseScaleConstants& k)
{
    __m256i v = _mm256_add_epi64(NoiseProducts(x, k.high, k.low), k.half);
    v = _mm256_sub_epi64(_mm256_srl_epi64(_mm256_xor_si256(v, k.offset), k.count64), k.offsetShare);
    v = _mm256_blendv_epi8(v, k.largest, _mm256_cmpgt_epi64(v, k.largest));
    return _mm256_blendv_epi8(v, k.smallest, _mm256_cmpgt_epi64(k.smallest, v));
}

// Eight values a step, the even and the odd lanes apart.
__attribute__((target("avx2"))) void ScaleNoiseAvx2(int32_t* x, int count, int64_t factor, int shift)
{
    const NoiseScaleConstants k(factor, shift);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        const __m256i even = ScaleNoise4(v, k);
        const __m256i odd = ScaleNoise4(_mm256_srli_epi64(v, 32), k);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(x + i),
                            _mm256_blend_epi32(even, _mm256_slli_epi64(odd, 32), 0xAA));
    }
    ScaleNoisePlain(x + i, count - i, factor, shift);
}

__attribute__((target("avx2"))) void MidSideAvx2(int32_t* l, int32_t* r, int count)
{
    MidSideLoop(l, r, count);
}

const SynthesisKernels kAvx2 = {DequantizeAvx2,    FftPass4Avx2,        PreTwiddleAvx2,    PostTwiddleAvx2,
                                FftPass4Span2Avx2, WindowAddAvx2,       WindowAvx2,        ToPcmAvx2,
                                ToPcmStereoAvx2,   ReverseNegateAvx2,   WindowNegatedAvx2, MidSideAvx2,
                                ScaleNoiseAvx2,    DequantizeSmallAvx2, nullptr,           nullptr};

// The AVX-512 set: the same arithmetic as the AVX2 one, sixteen 32-bit lanes a register, so
// every result equals the AVX2 set's. Steps too short for a whole register, and the kernels
// that gain nothing from the width, are the AVX2 ones.
#define SONVEL_AVX512 __attribute__((target("avx512f")))
// GCC 12 takes the undefined source operand inside some of its AVX-512 intrinsics for an
// uninitialised read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

SONVEL_AVX512 inline __m512i MulHigh16(__m512i a, __m512i b)
{
    const __m512i even = _mm512_srli_epi64(_mm512_mul_epi32(a, b), 32);
    const __m512i odd = _mm512_mul_epi32(_mm512_srli_epi64(a, 32), _mm512_srli_epi64(b, 32));
    return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

// ComplexMul4 for eight complex values.
SONVEL_AVX512 inline __m512i ComplexMul8(__m512i x, __m512i w)
{
    const __m512i xi = _mm512_srli_epi64(x, 32);
    const __m512i s = _mm512_srli_epi64(w, 32);
    const __m512i re = _mm512_add_epi64(_mm512_mul_epi32(x, w), _mm512_mul_epi32(xi, s));
    const __m512i im = _mm512_sub_epi64(_mm512_mul_epi32(xi, w), _mm512_mul_epi32(x, s));
    const __m512i reHigh = _mm512_srai_epi32(_mm512_srli_epi64(re, 32), 1);
    const __m512i imHigh = _mm512_srai_epi32(im, 1);
    return _mm512_mask_blend_epi32(0xAAAA, reHigh, imHigh);
}

// Butterfly4 for eight complex values.
SONVEL_AVX512 inline void Butterfly8(__m512i x0, __m512i u1, __m512i u2, __m512i u3, __m512i* y)
{
    const __m512i s = _mm512_add_epi32(x0, u1);
    const __m512i d = _mm512_sub_epi32(x0, u1);
    const __m512i p = _mm512_add_epi32(u2, u3);
    // Times -i: re and im swapped, the new im negated.
    const __m512i swapped = _mm512_shuffle_epi32(_mm512_sub_epi32(u2, u3), _MM_PERM_CDAB);
    const __m512i m = _mm512_mask_sub_epi32(swapped, 0xAAAA, _mm512_setzero_si512(), swapped);
    y[0] = _mm512_add_epi32(s, p);
    y[1] = _mm512_add_epi32(d, m);
    y[2] = _mm512_sub_epi32(s, p);
    y[3] = _mm512_sub_epi32(d, m);
}

// Four 128-bit blocks of each of four registers exchanged so that block i of register k
// becomes block k of register i.
SONVEL_AVX512 inline void TransposeBlocks(__m512i* v)
{
    const __m512i t0 = _mm512_shuffle_i64x2(v[0], v[1], 0x44);
    const __m512i t1 = _mm512_shuffle_i64x2(v[0], v[1], 0xEE);
    const __m512i t2 = _mm512_shuffle_i64x2(v[2], v[3], 0x44);
    const __m512i t3 = _mm512_shuffle_i64x2(v[2], v[3], 0xEE);
    v[0] = _mm512_shuffle_i64x2(t0, t2, 0x88);
    v[1] = _mm512_shuffle_i64x2(t0, t2, 0xDD);
    v[2] = _mm512_shuffle_i64x2(t1, t3, 0x88);
    v[3] = _mm512_shuffle_i64x2(t1, t3, 0xDD);
}

SONVEL_AVX512 void FftPass4Avx512(int32_t* data, int points, int span, const int32_t* twiddles)
{
    if (span < 8) {
        FftPass4Avx2(data, points, span, twiddles);
        return;
    }
    const int32_t* tw1 = twiddles;
    const int32_t* tw2 = twiddles + 2 * span;
    const int32_t* tw3 = twiddles + 4 * span;
    for (int start = 0; start < points; start += 4 * span) {
        for (int j = 0; j < span; j += 8) {
            int32_t* p0 = data + 2 * (start + j);
            int32_t* p1 = p0 + 2 * span;
            int32_t* p2 = p1 + 2 * span;
            int32_t* p3 = p2 + 2 * span;
            const __m512i w1 = _mm512_loadu_si512(tw1 + 2 * j);
            const __m512i w2 = _mm512_loadu_si512(tw2 + 2 * j);
            const __m512i w3 = _mm512_loadu_si512(tw3 + 2 * j);
            const __m512i x0 = _mm512_srai_epi32(_mm512_loadu_si512(p0), 2);
            const __m512i u1 = ComplexMul8(_mm512_loadu_si512(p1), w2);
            const __m512i u2 = ComplexMul8(_mm512_loadu_si512(p2), w1);
            const __m512i u3 = ComplexMul8(_mm512_loadu_si512(p3), w3);
            __m512i y[4];
            Butterfly8(x0, u1, u2, u3, y);
            _mm512_storeu_si512(p0, y[0]);
            _mm512_storeu_si512(p1, y[1]);
            _mm512_storeu_si512(p2, y[2]);
            _mm512_storeu_si512(p3, y[3]);
        }
    }
}

// As PostTwiddleAvx2's step: the sixteen values data[2 k0, 2 k0 + 16) from eight values of z
// at each end.
SONVEL_AVX512 inline __m512i PostTwiddle16(const int32_t* z, const int32_t* twiddles, int points, int k0)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const int k1 = points - 8 - k0;
    const __m512i a = _mm512_loadu_si512(z + 2 * k0);
    const __m512i wa = _mm512_loadu_si512(twiddles + 2 * k0);
    const __m512i b = _mm512_loadu_si512(z + 2 * k1);
    const __m512i wb = _mm512_loadu_si512(twiddles + 2 * k1);
    const __m512i re =
        _mm512_srli_epi64(_mm512_add_epi64(_mm512_mul_epi32(a, wa),
                                           _mm512_mul_epi32(_mm512_srli_epi64(a, 32), _mm512_srli_epi64(wa, 32))),
                          32);
    const __m512i im = _mm512_sub_epi64(_mm512_mul_epi32(_mm512_srli_epi64(b, 32), wb),
                                        _mm512_mul_epi32(b, _mm512_srli_epi64(wb, 32)));
    const __m512i negIm = _mm512_permutexvar_epi64(reverse, _mm512_sub_epi32(zero, im));
    return _mm512_mask_blend_epi32(0xAAAA, re, negIm);
}

SONVEL_AVX512 void PostTwiddleAvx512(const int32_t* z, const int32_t* twiddles, int32_t* data, int size)
{
    const int points = size / 2;
    for (int k0 = 0; k0 < points; k0 += 8)
        _mm512_storeu_si512(data + 2 * k0, PostTwiddle16(z, twiddles, points, k0));
}

SONVEL_AVX512 void WindowAddAvx512(const int32_t* x, const int32_t* w, const int32_t* add, int32_t* dst, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i y = MulHigh16(_mm512_loadu_si512(x + i), _mm512_loadu_si512(w + i));
        _mm512_storeu_si512(dst + i, _mm512_add_epi32(_mm512_loadu_si512(add + i), y));
    }
    WindowAddAvx2(x + i, w + i, add + i, dst + i, count - i);
}

SONVEL_AVX512 void WindowAvx512(const int32_t* x, const int32_t* w, int32_t* dst, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        _mm512_storeu_si512(dst + i, MulHigh16(_mm512_loadu_si512(x + i), _mm512_loadu_si512(w + i)));
    }
    WindowAvx2(x + i, w + i, dst + i, count - i);
}

template <bool kReversed, bool kAdd>
SONVEL_AVX512 void WindowNegatedLoop512(const int32_t* src, const int32_t* w, const int32_t* add, int32_t* dst,
                                        int count)
{
    const __m512i reverse = _mm512_set_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i zero = _mm512_setzero_si512();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        __m512i v = _mm512_loadu_si512(kReversed ? src + count - 16 - i : src + i);
        if (kReversed)
            v = _mm512_permutexvar_epi32(reverse, v);
        __m512i y = MulHigh16(_mm512_sub_epi32(zero, v), _mm512_loadu_si512(w + i));
        if (kAdd)
            y = _mm512_add_epi32(y, _mm512_loadu_si512(add + i));
        _mm512_storeu_si512(dst + i, y);
    }
    if (i < count) {
        WindowNegatedPlain(kReversed ? src : src + i, kReversed, w + i, kAdd ? add + i : nullptr, dst + i, count - i);
    }
}

SONVEL_AVX512 void WindowNegatedAvx512(const int32_t* src, bool reversed, const int32_t* w, const int32_t* add,
                                       int32_t* dst, int count)
{
    if (reversed) {
        if (add != nullptr)
            return WindowNegatedLoop512<true, true>(src, w, add, dst, count);
        return WindowNegatedLoop512<true, false>(src, w, add, dst, count);
    }
    if (add != nullptr)
        return WindowNegatedLoop512<false, true>(src, w, add, dst, count);
    WindowNegatedLoop512<false, false>(src, w, add, dst, count);
}

// PreTwiddle4 for eight values.
SONVEL_AVX512 inline __m512i PreTwiddle8(const int32_t* data, const int32_t* pre, int size, int n)
{
    const __m512i reverse = _mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i front = _mm512_loadu_si512(data + 2 * n);
    const __m512i back = _mm512_permutexvar_epi64(reverse, _mm512_loadu_si512(data + size - 16 - 2 * n));
    const __m512i x = _mm512_mask_blend_epi32(0xAAAA, front, back);
    const __m512i w = _mm512_loadu_si512(pre + 2 * n);
    const __m512i xi = _mm512_srli_epi64(x, 32);
    const __m512i s = _mm512_srli_epi64(w, 32);
    const __m512i re = _mm512_add_epi64(_mm512_mul_epi32(x, w), _mm512_mul_epi32(xi, s));
    const __m512i im = _mm512_sub_epi64(_mm512_mul_epi32(xi, w), _mm512_mul_epi32(x, s));
    return _mm512_mask_blend_epi32(0xAAAA, _mm512_srli_epi64(re, 32), im);
}

// The first radix-2 stage of the long transform over the twiddled a = z[n, n + 8) and
// b = z[n + 256, n + 264): their sums and differences halved, rounded as the plain step
// rounds. Block k of *lo holds (sum, difference) of n + 2 k, of *hi those of n + 2 k + 1.
SONVEL_AVX512 inline void HalvedSumDiff(__m512i a, __m512i b, __m512i* lo, __m512i* hi)
{
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i ha = _mm512_srai_epi32(a, 1);
    const __m512i hb = _mm512_srai_epi32(b, 1);
    const __m512i sum = _mm512_add_epi32(_mm512_add_epi32(ha, hb), _mm512_and_si512(_mm512_and_si512(a, b), one));
    const __m512i diff = _mm512_sub_epi32(_mm512_sub_epi32(ha, hb), _mm512_and_si512(_mm512_andnot_si512(a, b), one));
    *lo = _mm512_unpacklo_epi64(sum, diff);
    *hi = _mm512_unpackhi_epi64(sum, diff);
}

// As PreTwiddleAvx2 for the long transform; the short one is left to it.
SONVEL_AVX512 void PreTwiddleAvx512(const int32_t* data, const int32_t* pre, const uint16_t* rev, int32_t* scratch,
                                    int size)
{
    if (size != 1024) {
        PreTwiddleAvx2(data, pre, rev, scratch, size);
        return;
    }
    const int points = size / 2;
    for (int n = 0; n < points / 2; n += 8) {
        __m512i lo, hi;
        HalvedSumDiff(PreTwiddle8(data, pre, size, n), PreTwiddle8(data, pre, size, n + points / 2), &lo, &hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + 2 * rev[n]), _mm512_castsi512_si128(lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + 2 * rev[n + 1]), _mm512_castsi512_si128(hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + 2 * rev[n + 2]), _mm512_extracti32x4_epi32(lo, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + 2 * rev[n + 3]), _mm512_extracti32x4_epi32(hi, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + 2 * rev[n + 4]), _mm512_extracti32x4_epi32(lo, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + 2 * rev[n + 5]), _mm512_extracti32x4_epi32(hi, 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + 2 * rev[n + 6]), _mm512_extracti32x4_epi32(lo, 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(scratch + 2 * rev[n + 7]), _mm512_extracti32x4_epi32(hi, 3));
    }
}

// PostTwiddleAvx512's sixteen values y[m, m + 16) a step, each windowed where it lands as
// PostTwiddleWindowLongPlain places it: the upper half's steps (m from 512) first.
SONVEL_AVX512 void PostTwiddleWindowLongAvx512(const int32_t* z, const int32_t* twiddles, const int32_t* rise,
                                               const int32_t* fall, int32_t* overlap, int32_t* out)
{
    const __m512i zero = _mm512_setzero_si512();
    const __m512i reverse32 = _mm512_set_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int step = 0; step < 64; ++step) {
        const int k0 = (step * 8 + 256) & 511;
        const __m512i y = PostTwiddle16(z, twiddles, 512, k0);
        const __m512i mirrored = _mm512_permutexvar_epi32(reverse32, _mm512_sub_epi32(zero, y));
        const int m = 2 * k0;
        if (m >= 512) {
            const int i = m - 512;
            const int j = 1520 - m;
            const __m512i direct = MulHigh16(y, _mm512_loadu_si512(rise + i));
            const __m512i back = MulHigh16(mirrored, _mm512_loadu_si512(rise + j));
            _mm512_storeu_si512(out + i, _mm512_add_epi32(_mm512_loadu_si512(overlap + i), direct));
            _mm512_storeu_si512(out + j, _mm512_add_epi32(_mm512_loadu_si512(overlap + j), back));
        } else {
            const int i = 496 - m;
            const int j = 512 + m;
            _mm512_storeu_si512(overlap + i, MulHigh16(mirrored, _mm512_loadu_si512(fall + i)));
            _mm512_storeu_si512(overlap + j, MulHigh16(_mm512_sub_epi32(zero, y), _mm512_loadu_si512(fall + j)));
        }
    }
}

// PreTwiddleAvx512 and FftPass4Span2Avx2 in one, for the long transform. A group of the
// span-2 pass (eight complex values from 8 g) gathers the pairs the first step stores for
// n, n + 128, n + 64 and n + 192, with n = bit-reversed g below 64: so the first step's
// pairs for eight n from each of those four places, already in registers, are x_0 to x_3
// of eight groups, and only the finished groups are stored, a whole register each.
SONVEL_AVX512 void PreTwiddleSpan2LongAvx512(const int32_t* data, const int32_t* pre, const uint16_t* rev,
                                             const int32_t* tw, int32_t* scratch)
{
    int64_t pairs[3];
    Span2TwiddlePairs(tw, pairs);
    const __m512i w1 = _mm512_set1_epi64(pairs[0]);
    const __m512i w2 = _mm512_set1_epi64(pairs[1]);
    const __m512i w3 = _mm512_set1_epi64(pairs[2]);
    for (int n = 0; n < 64; n += 8) {
        // lo[q] and hi[q]: the pairs of n + 64 q + j, j even and odd, one per 128-bit block.
        __m512i lo[4], hi[4];
        for (int q = 0; q < 4; ++q) {
            HalvedSumDiff(PreTwiddle8(data, pre, 1024, n + 64 * q), PreTwiddle8(data, pre, 1024, n + 64 * q + 256),
                          &lo[q], &hi[q]);
        }
        for (int odd = 0; odd < 2; ++odd) {
            const __m512i* v = odd ? hi : lo;
            const __m512i x0 = _mm512_srai_epi32(v[0], 2);
            const __m512i u1 = _mm512_mask_blend_epi32(0xCCCC, _mm512_srai_epi32(v[2], 2), ComplexMul8(v[2], w2));
            const __m512i u2 = _mm512_mask_blend_epi32(0xCCCC, _mm512_srai_epi32(v[1], 2), ComplexMul8(v[1], w1));
            const __m512i u3 = _mm512_mask_blend_epi32(0xCCCC, _mm512_srai_epi32(v[3], 2), ComplexMul8(v[3], w3));
            __m512i y[4];
            Butterfly8(x0, u1, u2, u3, y);
            TransposeBlocks(y);
            // Register k now holds the group of n + 2 k + odd.
            for (int k = 0; k < 4; ++k)
                _mm512_storeu_si512(scratch + 2 * rev[n + 2 * k + odd], y[k]);
        }
    }
}

// The whole row in one register; the narrower bands and a band's last values take the
// AVX2 steps.
SONVEL_AVX512 void DequantizeSmallAvx512(int32_t* x, int count, const int32_t* magnitudes)
{
    const __m512i row = _mm512_loadu_si512(magnitudes);
    const __m512i zero = _mm512_setzero_si512();
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m512i q = _mm512_loadu_si512(x + i);
        const __m512i p = _mm512_permutexvar_epi32(_mm512_abs_epi32(q), row);
        _mm512_storeu_si512(x + i, _mm512_mask_sub_epi32(p, _mm512_cmplt_epi32_mask(q, zero), zero, p));
    }
    if (i < count)
        DequantizeSmallAvx2(x + i, count - i, magnitudes);
}

const SynthesisKernels kAvx512 = {
    DequantizeAvx2,           FftPass4Avx512, PreTwiddleAvx512, PostTwiddleAvx512,     FftPass4Span2Avx2,
    WindowAddAvx512,          WindowAvx512,   ToPcmAvx2,        ToPcmStereoAvx2,       ReverseNegateAvx2,
    WindowNegatedAvx512,      MidSideAvx2,    ScaleNoiseAvx2,   DequantizeSmallAvx512, PostTwiddleWindowLongAvx512,
    PreTwiddleSpan2LongAvx512};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#undef SONVEL_AVX512

#endif

} // namespace

const SynthesisKernels& PlainSynthesisKernels()
{
    return kPlain;
}

const SynthesisKernels* Avx2SynthesisKernels()
{
#ifdef SONVEL_HAVE_AVX2_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return &kAvx2;
#endif
    return nullptr;
}

const SynthesisKernels* Avx512SynthesisKernels()
{
#ifdef SONVEL_HAVE_AVX2_KERNELS
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f"))
        return &kAvx512;
#endif
    return nullptr;
}

// Asked of the processor once per process (the first caller's thread sets it up; the others
// wait for it), not at every open.
const SynthesisKernels& BestSynthesisKernels()
{
    static const SynthesisKernels& best = []() -> const SynthesisKernels& {
        if (const SynthesisKernels* avx512 = Avx512SynthesisKernels())
            return *avx512;
        const SynthesisKernels* avx2 = Avx2SynthesisKernels();
        return avx2 != nullptr ? *avx2 : kPlain;
    }();
    return best;
}

namespace {
std::atomic<const SynthesisKernels*> g_forced{nullptr};
} // namespace

void ForceSynthesisKernels(const SynthesisKernels* set)
{
    g_forced.store(set, std::memory_order_relaxed);
}

const SynthesisKernels& OpenedSynthesisKernels()
{
    const SynthesisKernels* forced = g_forced.load(std::memory_order_relaxed);
    return forced != nullptr ? *forced : BestSynthesisKernels();
}

} // namespace sonvel

#undef SONVEL_HAVE_AVX2_KERNELS
