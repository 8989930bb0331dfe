/*
 * Shrinks an 8-bit plane to half its width and height, with a plain loop and, where the build has
 * SSE2, a variant that makes 16 target pixels per step. Both use the same rounding, and the SSE2
 * loop hands the rest of a row to the plain formula, so their results agree. RendaxHalvePlane
 * picks the variant at compile time.
 */
#include "PlaneHalving.h"

#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

inline uint8_t Mean(const uint8_t* upper, const uint8_t* lower, int x)
{
    // Adding 2 before the shift rounds to nearest, halves up: 1, 1, 2, 2 gives (6 + 2) >> 2 = 2,
    // and four pixels of 255 give 1022 >> 2 = 255, so the cast loses nothing.
    return static_cast<uint8_t>((upper[2 * x] + upper[2 * x + 1] + lower[2 * x] + lower[2 * x + 1] + 2) >> 2);
}

} // namespace

void RendaxHalvePlanePlain(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width,
                           int height)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* upper = source + static_cast<ptrdiff_t>(2 * y) * sourceStride;
        const uint8_t* lower = upper + sourceStride;
        uint8_t* row = target + static_cast<ptrdiff_t>(y) * targetStride;
        for (int x = 0; x < width; ++x)
            row[x] = Mean(upper, lower, x);
    }
}

#ifdef __SSE2__
void RendaxHalvePlaneSse2(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width,
                          int height)
{
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i two = _mm_set1_epi16(2);
    // The sums of the four pixels under each of eight target pixels, from 16 source bytes of
    // each row.
    const auto sums = [&](const uint8_t* upper, const uint8_t* lower) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower));
        // Each 16-bit lane holds two neighbouring pixels: the mask keeps the even one, the shift
        // below the odd one. A lane's sum is at most 1022, far from overflow.
        const __m128i even = _mm_add_epi16(_mm_and_si128(a, lowBytes), _mm_and_si128(b, lowBytes));
        const __m128i odd = _mm_add_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(even, odd), two), 2);
    };
    for (int y = 0; y < height; ++y) {
        const uint8_t* upper = source + static_cast<ptrdiff_t>(2 * y) * sourceStride;
        const uint8_t* lower = upper + sourceStride;
        uint8_t* row = target + static_cast<ptrdiff_t>(y) * targetStride;
        int x = 0;
        // Both loads of a block come before its store, which lies at or before them in place.
        for (; x + 16 <= width; x += 16) {
            const __m128i left = sums(upper + 2 * x, lower + 2 * x);
            const __m128i right = sums(upper + 2 * x + 16, lower + 2 * x + 16);
            // No mean exceeds 255, so the saturating pack changes no value.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(left, right));
        }
        // Finishes the last width % 16 pixels; a width of 35 leaves 3.
        for (; x < width; ++x)
            row[x] = Mean(upper, lower, x);
    }
}
#endif

RendaxHalvePlaneFn RendaxHalvePlane()
{
#ifdef __SSE2__
    return &RendaxHalvePlaneSse2;
#else
    return &RendaxHalvePlanePlain;
#endif
}
