/*
 * Computes the fixed-point windowing, overlap-add and 16-bit output conversion, once as plain
 * loops and once with AVX2 intrinsics. Each version is exposed as a constant table of function
 * pointers, and the AVX2 table is handed out only after a run-time processor check, with the plain
 * one as the fallback. The vector loops work in whole blocks and pass the remainder to the scalar
 * helpers, so a count need not be a multiple of the block size.
 */
#include "AacWindowKernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SONVEL_HAVE_AVX2_KERNELS 1
#endif

namespace sonvel {
namespace {

// The product is formed in 64 bits before the shift, so it cannot overflow. With a Q31 weight the
// result is half the weighted value: a = 1000 and b = 2^30 (0.5) give 250.
inline int32_t MulHigh(int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 32); }

// (v + 4) >> 3 without the sum overflowing: ((v >> 1) + 2) >> 2 is the same value.
inline int16_t ToPcm(int32_t v) {
    // Halving first loses nothing, as the dropped bit cannot carry past the even rounding
    // constant: 11 gives (5 + 2) >> 2 = 1, and 12 gives (6 + 2) >> 2 = 2.
    const int32_t r = ((v >> 1) + 2) >> 2;
    if (r > 32767) return 32767;
    if (r < -32768) return -32768;
    return static_cast<int16_t>(r);
}

void WindowAddPlain(const int32_t* x, const int32_t* w, const int32_t* add, int32_t* dst, int count) {
    for (int i = 0; i < count; ++i) dst[i] = add[i] + MulHigh(x[i], w[i]);
}

void WindowPlain(const int32_t* x, const int32_t* w, int32_t* dst, int count) {
    for (int i = 0; i < count; ++i) dst[i] = MulHigh(x[i], w[i]);
}

void ToPcmPlain(const int32_t* v, int16_t* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = ToPcm(v[i]);
}

void ToPcmStereoPlain(const int32_t* left, const int32_t* right, int16_t* out, int count) {
    for (int i = 0; i < count; ++i) {
        out[2 * i] = ToPcm(left[i]);
        out[2 * i + 1] = ToPcm(right[i]);
    }
}

// Entries are positional and must follow the field order of WindowKernels.
const WindowKernels kPlain = {WindowAddPlain, WindowPlain, ToPcmPlain, ToPcmStereoPlain};

#ifdef SONVEL_HAVE_AVX2_KERNELS

// The 32-bit multiply reads only the low half of each 64-bit lane, so odd elements are shifted
// down and multiplied separately. Their high halves already sit in odd positions, which mask 0xAA
// selects; the even ones are shifted into place.
__attribute__((target("avx2"))) inline __m256i MulHigh8(__m256i a, __m256i b) {
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epi32(a, b), 32);
    const __m256i odd = _mm256_mul_epi32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(b, 32));
    return _mm256_blend_epi32(even, odd, 0xAA);
}

__attribute__((target("avx2"))) void WindowAddAvx2(const int32_t* x, const int32_t* w, const int32_t* add,
                                                    int32_t* dst, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i vx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        const __m256i vw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add + i));
        // Each block of add is loaded before dst is stored, so the two may be the same array.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_add_epi32(va, MulHigh8(vx, vw)));
    }
    // Finishes what is left under eight: a count of 20 takes two blocks and four scalar steps.
    for (; i < count; ++i) dst[i] = add[i] + MulHigh(x[i], w[i]);
}

__attribute__((target("avx2"))) void WindowAvx2(const int32_t* x, const int32_t* w, int32_t* dst, int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i vx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
        const __m256i vw = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), MulHigh8(vx, vw));
    }
    for (; i < count; ++i) dst[i] = MulHigh(x[i], w[i]);
}

// Eight values rounded to 16-bit range, still in 32-bit lanes.
__attribute__((target("avx2"))) inline __m256i Round8(const int32_t* v) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v));
    // Leaves out ToPcm's clamp, so results may still exceed 16 bits; the callers' signed pack
    // saturates them.
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_srai_epi32(x, 1), _mm256_set1_epi32(2)), 2);
}

__attribute__((target("avx2"))) void ToPcmAvx2(const int32_t* v, int16_t* out, int count) {
    int i = 0;
    // The pack yields values 0-3, 8-11, 4-7, 12-15; 0xD8 swaps the middle two quarters.
    for (; i + 16 <= count; i += 16) {
        // Saturating pack works per 128-bit lane; restore the order afterwards.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(Round8(v + i), Round8(v + i + 8)), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), packed);
    }
    for (; i < count; ++i) out[i] = ToPcm(v[i]);
}

__attribute__((target("avx2"))) void ToPcmStereoAvx2(const int32_t* left, const int32_t* right, int16_t* out,
                                                      int count) {
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // Interleave the 32-bit values first (per 128-bit lane: l0 r0 l1 r1 | l4 r4 l5 r5 ...),
        // then pack; the lane order comes out right.
        const __m256i l = Round8(left + i);
        const __m256i r = Round8(right + i);
        const __m256i lo = _mm256_unpacklo_epi32(l, r);  // l0 r0 l1 r1 | l4 r4 l5 r5
        const __m256i hi = _mm256_unpackhi_epi32(l, r);  // l2 r2 l3 r3 | l6 r6 l7 r7
        const __m256i packed = _mm256_packs_epi32(lo, hi);  // l0 r0 l1 r1 l2 r2 l3 r3 | l4 ... l7 r7
        // Eight frames fill sixteen samples, hence the doubled offset.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i), packed);
    }
    for (; i < count; ++i) {
        out[2 * i] = ToPcm(left[i]);
        out[2 * i + 1] = ToPcm(right[i]);
    }
}

const WindowKernels kAvx2 = {WindowAddAvx2, WindowAvx2, ToPcmAvx2, ToPcmStereoAvx2};

#endif

}  // namespace

const WindowKernels& PlainWindowKernels() { return kPlain; }

const WindowKernels* Avx2WindowKernels() {
#ifdef SONVEL_HAVE_AVX2_KERNELS
    // Makes the feature query valid even if this runs before the program's constructors have.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &kAvx2;
#endif
    return nullptr;
}

const WindowKernels& BestWindowKernels() {
    const WindowKernels* avx2 = Avx2WindowKernels();
    return avx2 != nullptr ? *avx2 : kPlain;
}

}  // namespace sonvel
