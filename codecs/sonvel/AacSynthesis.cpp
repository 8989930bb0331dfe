#include "AacSynthesis.h"

#include <string.h>

#include "AacTables.h"

namespace sonvel {
namespace {

// The high 32 bits of a x b: with a Q31 window value this is a x w / 2.
inline int32_t MulHigh(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 32);
}

inline int16_t ToPcm(int64_t v) {
    v = (v + 4) >> 3;
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return static_cast<int16_t>(v);
}

const int32_t* LongWindow(int shape) { return shape ? kKbdLong : kSineLong; }
const int32_t* ShortWindow(int shape) { return shape ? kKbdShort : kSineShort; }

// The time value n (0 .. 2 x size - 1) of the inverse MDCT from the DCT-IV outputs y.
inline int32_t ImdctValue(const int32_t* y, int size, int n) {
    const int half = size / 2;
    if (n < half) return y[n + half];
    if (n < 3 * half) return -y[3 * half - 1 - n];
    return -y[n - 3 * half];
}

}  // namespace

void Dct4(int32_t* data, int size, int32_t* scratch) {
    const bool isLong = size == 1024;
    const int points = size / 2;
    const int32_t* pre = isLong ? kPreTwiddleLong : kPreTwiddleShort;
    const int32_t* post = isLong ? kPostTwiddleLong : kPostTwiddleShort;
    const int32_t* tw = isLong ? kFftTwiddleLong : kFftTwiddleShort;
    const uint16_t* rev = isLong ? kBitReverseLong : kBitReverseShort;

    // Pre-twiddle: z[n] = (x[2n] + i x[size-1-2n]) e^(-i pi (n + 1/4) / size), halved, stored in
    // bit-reversed order.
    int span = 1;
    if (points == 512) {
        // An odd number of radix-2 stages: the first one is done here. Bit reversal puts
        // z[n] and z[n + points/2] side by side, and their butterfly needs no twiddle.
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
        span = 2;
    } else {
        for (int n = 0; n < points; ++n) {
            const int64_t re = data[2 * n];
            const int64_t im = data[size - 1 - 2 * n];
            const int64_t c = pre[2 * n];
            const int64_t s = pre[2 * n + 1];
            int32_t* dst = scratch + 2 * rev[n];
            dst[0] = static_cast<int32_t>((re * c + im * s) >> 32);
            dst[1] = static_cast<int32_t>((im * c - re * s) >> 32);
        }
    }
    // Radix-4 passes; each divides by 4, so the transform is scaled by 1 / points.
    for (; span < points; span *= 4) {
        const int step = points / (4 * span);  // twiddle index of w = e^(-2 pi i j / (4 span)) is j x step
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
                    u1r = t1r; u1i = t1i; u2r = t2r; u2i = t2i; u3r = t3r; u3i = t3i;
                }
                const int64_t x0r = x0[0], x0i = x0[1];
                const int64_t sr = x0r + u1r, si = x0i + u1i;   // x0 + u1
                const int64_t dr = x0r - u1r, di = x0i - u1i;   // x0 - u1
                const int64_t pr = u2r + u3r, pi = u2i + u3i;   // u2 + u3
                const int64_t mr = u2r - u3r, mi = u2i - u3i;   // u2 - u3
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
    // Post-twiddle by e^(-i pi k / size), halved.
    for (int k = 0; k < points; ++k) {
        const int64_t re = scratch[2 * k];
        const int64_t im = scratch[2 * k + 1];
        const int64_t c = post[2 * k];
        const int64_t s = post[2 * k + 1];
        data[2 * k] = static_cast<int32_t>((re * c + im * s) >> 32);
        data[size - 1 - 2 * k] = static_cast<int32_t>(-((im * c - re * s) >> 32));
    }
}

void SynthesizeChannel(AAC_DEC_Context* ctx, int channel, int outChannel, int16_t* out, int stride) {
    AAC_DEC_State& st = *ctx->state;
    ChannelData& c = st.ch[channel];
    const int sequence = c.ics.windowSequence;
    const int shape = c.ics.windowShape;
    const int previous = st.previousShape[outChannel];
    int32_t* overlap = st.overlap[outChannel];
    int32_t* y = c.coef;

    if (sequence == kEightShort) {
        int32_t* frame = st.work;
        memset(frame, 0, sizeof(st.work));
        const int32_t* fall = ShortWindow(shape);
        for (int w = 0; w < 8; ++w) {
            int32_t* yw = y + 128 * w;
            Dct4(yw, 128, st.fft);
            const int32_t* rise = ShortWindow(w == 0 ? previous : shape);
            int32_t* dst = frame + 448 + 128 * w;
            for (int n = 0; n < 128; ++n) dst[n] += MulHigh(ImdctValue(yw, 128, n), rise[n]);
            for (int n = 0; n < 128; ++n) dst[128 + n] += MulHigh(ImdctValue(yw, 128, 128 + n), fall[127 - n]);
        }
        for (int n = 0; n < 1024; ++n) out[n * stride] = ToPcm(static_cast<int64_t>(overlap[n]) + frame[n]);
        memcpy(overlap, frame + 1024, sizeof(int32_t) * 1024);
    } else {
        Dct4(y, 1024, st.fft);
        // First half: rising window (previous shape) over inverse-MDCT values 0 .. 1023.
        if (sequence == kLongStop) {
            const int32_t* rise = ShortWindow(previous);
            for (int n = 0; n < 448; ++n) out[n * stride] = ToPcm(overlap[n]);
            for (int n = 448; n < 576; ++n)
                out[n * stride] = ToPcm(static_cast<int64_t>(overlap[n]) + MulHigh(ImdctValue(y, 1024, n), rise[n - 448]));
            for (int n = 576; n < 1024; ++n)
                out[n * stride] = ToPcm(static_cast<int64_t>(overlap[n]) + (ImdctValue(y, 1024, n) >> 1));
        } else {
            const int32_t* rise = LongWindow(previous);
            for (int n = 0; n < 512; ++n) out[n * stride] = ToPcm(static_cast<int64_t>(overlap[n]) + MulHigh(y[n + 512], rise[n]));
            for (int n = 512; n < 1024; ++n)
                out[n * stride] = ToPcm(static_cast<int64_t>(overlap[n]) + MulHigh(-y[1535 - n], rise[n]));
        }
        // Second half: falling window (current shape) over values 1024 .. 2047.
        if (sequence == kLongStart) {
            const int32_t* fall = ShortWindow(shape);
            for (int n = 0; n < 448; ++n) overlap[n] = ImdctValue(y, 1024, 1024 + n) >> 1;
            for (int n = 448; n < 576; ++n) overlap[n] = MulHigh(ImdctValue(y, 1024, 1024 + n), fall[127 - (n - 448)]);
            for (int n = 576; n < 1024; ++n) overlap[n] = 0;
        } else {
            const int32_t* fall = LongWindow(shape);
            for (int n = 0; n < 512; ++n) overlap[n] = MulHigh(-y[511 - n], fall[1023 - n]);
            for (int n = 512; n < 1024; ++n) overlap[n] = MulHigh(-y[n - 512], fall[1023 - n]);
        }
    }
    st.previousShape[outChannel] = static_cast<uint8_t>(shape);
    ctx->rawOutput[outChannel & 1] = nullptr;
    ctx->rawOutputBytes = 0;
    ctx->rawOutputFractionBits = 0;
}

}  // namespace sonvel
