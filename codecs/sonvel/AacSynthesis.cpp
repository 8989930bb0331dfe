#include "AacSynthesis.h"

#include <string.h>

#include "AacTables.h"

namespace sonvel {
namespace {

const int32_t* LongRise(int shape)
{
    return shape ? kKbdLong : kSineLong;
}
const int32_t* LongFall(int shape)
{
    return shape ? kKbdLongFall : kSineLongFall;
}
const int32_t* ShortRise(int shape)
{
    return shape ? kKbdShort : kSineShort;
}
const int32_t* ShortFall(int shape)
{
    return shape ? kKbdShortFall : kSineShortFall;
}

// The 2 x size time values of the inverse MDCT from the DCT-IV outputs y, by the
// transform's symmetries.
void Negate(const int32_t* __restrict src, int32_t* __restrict dst, int count)
{
    for (int n = 0; n < count; ++n)
        dst[n] = WrappingNegate(src[n]);
}

void ToTime(const int32_t* y, int size, int32_t* x, const SynthesisKernels& k)
{
    const int half = size / 2;
    memcpy(x, y + half, sizeof(int32_t) * half);
    k.reverseNegate(y, x + half, size);
    Negate(y, x + 3 * half, half);
}

} // namespace

void Dct4Rotated(const int32_t* data, int size, int32_t* scratch, const SynthesisKernels& kernels)
{
    const bool isLong = size == 1024;
    const int points = size / 2;
    const int32_t* pre = isLong ? kPreTwiddleLong : kPreTwiddleShort;
    const int32_t* tw = isLong ? kFftTwiddleLong : kFftTwiddleShort;
    const uint16_t* rev = isLong ? kBitReverseLong : kBitReverseShort;
    const int32_t* passTwiddles = isLong ? kFftPassTwiddleLong : kFftPassTwiddleShort;

    // Pre-twiddle: z[n] = (x[2n] + i x[size-1-2n]) e^(-i pi (n + 1/4) / size), halved, stored in
    // bit-reversed order. With 512 points the stages are an odd number of radix-2 ones: the
    // kernel does the first.
    int span = points == 512 ? 2 : 1;
    if (isLong && kernels.preTwiddleSpan2Long != nullptr) {
        kernels.preTwiddleSpan2Long(data, pre, rev, tw, scratch);
        span = 8;
    } else {
        kernels.preTwiddle(data, pre, rev, scratch, size);
    }
    // Radix-4 passes; each divides by 4, so the transform is scaled by 1 / points.
    for (; span < points; span *= 4) {
        if (span == 2 && kernels.fftPass4Span2 != nullptr) {
            kernels.fftPass4Span2(scratch, tw);
            continue;
        }
        if (span >= 4) {
            const int32_t* twiddles = passTwiddles;
            passTwiddles += 6 * span;
            if (kernels.fftPass4 != nullptr) {
                kernels.fftPass4(scratch, points, span, twiddles);
                continue;
            }
        }
        const int step = points / (4 * span); // twiddle index of w = e^(-2 pi i j / (4 span)) is j x step
        for (int j = 0; j < span; ++j) {
            const int32_t* w1 = tw + 2 * (j * step);
            const int32_t* w2 = tw + 2 * (2 * j * step);
            const int32_t* w3 = tw + 2 * (3 * j * step);
            const int64_t c1 = w1[0], s1 = w1[1], c2 = w2[0], s2 = w2[1], c3 = w3[0], s3 = w3[1];
            for (int start = j; start < points; start += 4 * span) {
                int32_t* x0 = scratch + 2 * start;
                int32_t* x1 = x0 + 2 * span;
                int32_t* x2 = x1 + 2 * span;
                int32_t* x3 = x2 + 2 * span;
                int64_t u1r = x1[0], u1i = x1[1], u2r = x2[0], u2i = x2[1], u3r = x3[0], u3i = x3[1];
                if (j != 0) {
                    // x times e^(-i a) = (xr c + xi s) + i (xi c - xr s), with Q31 (c, s).
                    const int64_t t1r = (u1r * c2 + u1i * s2) >> 31;
                    const int64_t t1i = (u1i * c2 - u1r * s2) >> 31;
                    const int64_t t2r = (u2r * c1 + u2i * s1) >> 31;
                    const int64_t t2i = (u2i * c1 - u2r * s1) >> 31;
                    const int64_t t3r = (u3r * c3 + u3i * s3) >> 31;
                    const int64_t t3i = (u3i * c3 - u3r * s3) >> 31;
                    u1r = t1r;
                    u1i = t1i;
                    u2r = t2r;
                    u2i = t2i;
                    u3r = t3r;
                    u3i = t3i;
                }
                const int64_t x0r = x0[0], x0i = x0[1];
                const int64_t sr = x0r + u1r, si = x0i + u1i; // x0 + u1
                const int64_t dr = x0r - u1r, di = x0i - u1i; // x0 - u1
                const int64_t pr = u2r + u3r, pi = u2i + u3i; // u2 + u3
                const int64_t mr = u2r - u3r, mi = u2i - u3i; // u2 - u3
                x0[0] = static_cast<int32_t>((sr + pr) >> 2);
                x0[1] = static_cast<int32_t>((si + pi) >> 2);
                x2[0] = static_cast<int32_t>((sr - pr) >> 2);
                x2[1] = static_cast<int32_t>((si - pi) >> 2);
                // y1 = (x0 - u1) - i (u2 - u3), y3 = (x0 - u1) + i (u2 - u3)
                x1[0] = static_cast<int32_t>((dr + mi) >> 2);
                x1[1] = static_cast<int32_t>((di - mr) >> 2);
                x3[0] = static_cast<int32_t>((dr - mi) >> 2);
                x3[1] = static_cast<int32_t>((di + mr) >> 2);
            }
        }
    }
}

void Dct4(int32_t* data, int size, int32_t* scratch, const SynthesisKernels& kernels)
{
    Dct4Rotated(data, size, scratch, kernels);
    // Post-twiddle by e^(-i pi k / size), halved.
    kernels.postTwiddle(scratch, size == 1024 ? kPostTwiddleLong : kPostTwiddleShort, data, size);
}

void SynthesizeChannel(AAC_DEC_Context* ctx, int channel, int outChannel)
{
    AAC_DEC_State& st = *ctx->state;
    const SynthesisKernels& k = *st.kernels;
    ChannelData& c = st.ch[channel];
    const int sequence = c.ics.windowSequence;
    const int shape = c.ics.windowShape;
    const int previous = st.previousShape[outChannel];
    int32_t* overlap = st.overlap[outChannel];
    int32_t* y = c.coef;
    int32_t* t = st.output[outChannel & 1];

    if (sequence == kEightShort) {
        // Eight short windows overlap-added into one frame at 448 + 128 w.
        int32_t* frame = st.work;
        memset(frame, 0, sizeof(st.work));
        const int32_t* fall = ShortFall(shape);
        int32_t* xs = st.shortTime;
        for (int w = 0; w < 8; ++w) {
            int32_t* yw = y + 128 * w;
            Dct4(yw, 128, st.fft, k);
            ToTime(yw, 128, xs, k);
            int32_t* dst = frame + 448 + 128 * w;
            k.windowAdd(xs, ShortRise(w == 0 ? previous : shape), dst, dst, 128);
            k.windowAdd(xs + 128, fall, dst + 128, dst + 128, 128);
        }
        for (int n = 0; n < 1024; ++n)
            t[n] = overlap[n] + frame[n];
        memcpy(overlap, frame + 1024, sizeof(int32_t) * 1024);
    } else if (sequence == kOnlyLong && k.postTwiddleWindowLong != nullptr) {
        Dct4Rotated(y, 1024, st.fft, k);
        k.postTwiddleWindowLong(st.fft, kPostTwiddleLong, LongRise(previous), LongFall(shape), overlap, t);
    } else if (sequence == kOnlyLong) {
        Dct4(y, 1024, st.fft, k);
        // The time values are y[512..1024), then y mirrored and negated, then the first half
        // of y negated: each quarter is windowed straight from y.
        const int32_t* rise = LongRise(previous);
        const int32_t* fall = LongFall(shape);
        k.windowAdd(y + 512, rise, overlap, t, 512);
        k.windowNegated(y + 512, true, rise + 512, overlap + 512, t + 512, 512);
        k.windowNegated(y, true, fall, nullptr, overlap, 512);
        k.windowNegated(y, false, fall + 512, nullptr, overlap + 512, 512);
    } else {
        Dct4(y, 1024, st.fft, k);
        int32_t* x = st.work;
        ToTime(y, 1024, x, k);
        // First half: rising window (previous shape) plus the overlap.
        if (sequence == kLongStop) {
            memcpy(t, overlap, sizeof(int32_t) * 448);
            k.windowAdd(x + 448, ShortRise(previous), overlap + 448, t + 448, 128);
            for (int n = 576; n < 1024; ++n)
                t[n] = overlap[n] + (x[n] >> 1);
        } else {
            k.windowAdd(x, LongRise(previous), overlap, t, 1024);
        }
        // Second half: falling window (current shape) becomes the next overlap.
        if (sequence == kLongStart) {
            for (int n = 0; n < 448; ++n)
                overlap[n] = x[1024 + n] >> 1;
            k.window(x + 1472, ShortFall(shape), overlap + 448, 128);
            memset(overlap + 576, 0, sizeof(int32_t) * 448);
        } else {
            k.window(x + 1024, LongFall(shape), overlap, 1024);
        }
    }
    st.previousShape[outChannel] = static_cast<uint8_t>(shape);
    ctx->rawOutput[outChannel & 1] = nullptr;
    ctx->rawOutputBytes = 0;
    ctx->rawOutputFractionBits = 0;
}

void EmitPcm(AAC_DEC_State& st, int channels, int16_t* out)
{
    if (channels == 2) {
        st.kernels->toPcmStereo(st.output[0], st.output[1], out, 1024);
    } else {
        st.kernels->toPcm(st.output[0], out, 1024);
    }
}

} // namespace sonvel
