// Primitives of the decoder's inner loops (dequantisation, the transform's steps, windowing,
// output rounding) in a plain version, an AVX2 version and an AVX-512 one; a decoder picks one
// set when it is opened. All but the FFT passes give identical results in all three; the vector
// FFT passes scale their inputs before the sums, so they may differ from the plain pass in the
// lowest bits, and the two vector sets give the same values.
#ifndef SONVEL_AACSYNTHESISKERNELS_H
#define SONVEL_AACSYNTHESISKERNELS_H

#include <stdint.h>

namespace sonvel {

// -v, wrapping at INT32_MIN as the vector negation does, where the plain -v is undefined.
inline int32_t WrappingNegate(int32_t v)
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(v));
}

struct SynthesisKernels {
    // x[i] = sign(q) x min(|q|, 8255)^(4/3) x gain / 2^shift, rounded and saturated, for the
    // quantised q = x[i]; gain is a Q30 power 2^(k/4), shift 1 to 62.
    void (*dequantize)(int32_t* x, int count, int32_t gain, int shift);
    // One radix-4 decimation-in-time pass of span `span` (4 or more) over `points` complex
    // values, dividing by 4; `twiddles` holds w, w^2, w^3 for each j (see AacTables.h).
    // Null in the plain set, where the transform runs its own scalar pass.
    void (*fftPass4)(int32_t* data, int points, int span, const int32_t* twiddles);
    // First step of the DCT-IV: z[n] = (x[2n] + i x[size-1-2n]) times the (cos, sin) pair
    // twiddles[n], high 32 bits, stored at z[rev[n]]. For size 1024 it also does the first
    // radix-2 stage of the FFT (halving), which bit reversal makes a butterfly of z[n] and
    // z[n + 256] into the neighbouring places 2 rev[n] and 2 rev[n] + 1.
    void (*preTwiddle)(const int32_t* x, const int32_t* twiddles, const uint16_t* rev, int32_t* z, int size);
    // Last step of the DCT-IV: the `size` / 2 complex values z times the (cos, sin) pairs
    // `twiddles`, real parts to data[2 k], negated imaginary parts to data[size - 1 - 2 k],
    // each the high 32 bits of its 64-bit sum.
    void (*postTwiddle)(const int32_t* z, const int32_t* twiddles, int32_t* data, int size);
    // The radix-4 pass of span 2 over 512 points (the long transform's first one), with
    // `tw` the transform's twiddle table; like fftPass4 it divides the terms by 4 before the
    // sums. Null in the plain set.
    void (*fftPass4Span2)(int32_t* data, const int32_t* tw);
    // dst[i] = add[i] + high32(x[i] * w[i]); dst may be add.
    void (*windowAdd)(const int32_t* x, const int32_t* w, const int32_t* add, int32_t* dst, int count);
    // dst[i] = high32(x[i] * w[i])
    void (*window)(const int32_t* x, const int32_t* w, int32_t* dst, int count);
    // out[i] = (v[i] + 4) >> 3 saturated to 16 bits
    void (*toPcm)(const int32_t* v, int16_t* out, int count);
    // The same for two channels, interleaved: out[2 i] from left, out[2 i + 1] from right.
    void (*toPcmStereo)(const int32_t* left, const int32_t* right, int16_t* out, int count);
    // dst[i] = -src[count - 1 - i], the negation wrapping (INT32_MIN stays itself); the
    // inverse MDCT's mirrored quarters.
    void (*reverseNegate)(const int32_t* src, int32_t* dst, int count);
    // dst[i] = add[i] + high32(-s[i] * w[i]) with s[i] = src[count - 1 - i] when `reversed`,
    // else src[i]; no add when `add` is null; the negation wrapping. The inverse MDCT's
    // mirrored quarters windowed straight from the transform's output; dst may be add.
    void (*windowNegated)(const int32_t* src, bool reversed, const int32_t* w, const int32_t* add, int32_t* dst,
                          int count);
    // Mid/side to left/right in place: l = m + s, r = m - s in 32 bits, wrapping; where
    // either magnitude reaches 2^30 the halves are summed, clamped to 31 bits and doubled.
    void (*midSide)(int32_t* l, int32_t* r, int count);
    // x[i] = (x[i] * factor + 2^(shift-1)) >> shift saturated to 32 bits, for noise values
    // (|x| < 2^15), a positive factor whose products stay within 64 bits and shift 1 to 62.
    void (*scaleNoise)(int32_t* x, int count, int64_t factor, int shift);
    // x[i] = sign(q) x magnitudes[|q|] for the quantised q = x[i], |q| below 16: the bands of
    // the codebooks of small values, whose 16 dequantised magnitudes are made once per scale
    // factor instead of once per value.
    void (*dequantizeSmall)(int32_t* x, int count, const int32_t* magnitudes);
    // A long window's whole synthesis after the FFT, without the DCT-IV outputs y going
    // through memory: the post-twiddle of the 512 complex values z (as postTwiddle, size
    // 1024), then out[i] = overlap[i] + high32(x[i] rise[i]) and the next overlap[i] =
    // high32(x[1024 + i] fall[i]), x being the inverse MDCT's time values (y[512..1024), y
    // mirrored and negated, y[0..512) negated, as reverseNegate and windowNegated make them).
    // The same values as those steps one after the other. Null where the separate steps are
    // as fast.
    void (*postTwiddleWindowLong)(const int32_t* z, const int32_t* twiddles, const int32_t* rise, const int32_t* fall,
                                  int32_t* overlap, int32_t* out);
    // preTwiddle of size 1024 followed by fftPass4Span2, the same values, without the first
    // step's results going through memory. Null where the steps run apart.
    void (*preTwiddleSpan2Long)(const int32_t* x, const int32_t* twiddles, const uint16_t* rev, const int32_t* tw,
                                int32_t* z);
};

const SynthesisKernels& PlainSynthesisKernels();
// Null when the processor lacks AVX2.
const SynthesisKernels* Avx2SynthesisKernels();
// Null when the processor lacks AVX-512 (foundation) or AVX2.
const SynthesisKernels* Avx512SynthesisKernels();
// The fastest set this processor runs.
const SynthesisKernels& BestSynthesisKernels();
// Decoders opened after this call take `set` (null: the best set again), so tests and the
// fuzz targets run every set through the whole decoder whatever the processor prefers.
void ForceSynthesisKernels(const SynthesisKernels* set);
// The set a decoder opened now takes.
const SynthesisKernels& OpenedSynthesisKernels();

} // namespace sonvel

#endif
