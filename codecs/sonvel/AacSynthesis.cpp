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

    // Pre-twiddle into bit-reversed order: (x[2n] + i x[size-1-2n]) e^(-i pi (n + 1/4) / size), halved.
    for (int n = 0; n < points; ++n) {
        const int64_t re = data[2 * n];
        const int64_t im = data[size - 1 - 2 * n];
        const int64_t c = pre[2 * n];
        const int64_t s = pre[2 * n + 1];
        int32_t* dst = scratch + 2 * rev[n];
        dst[0] = static_cast<int32_t>((re * c + im * s) >> 32);
        dst[1] = static_cast<int32_t>((im * c - re * s) >> 32);
    }
    // Radix-2 passes, each halving, so the transform is scaled by 1 / points.
    for (int span = 1, stride = points / 2; span < points; span *= 2, stride /= 2) {
        for (int start = 0; start < points; start += 2 * span) {
            for (int j = 0; j < span; ++j) {
                int32_t* a = scratch + 2 * (start + j);
                int32_t* b = a + 2 * span;
                const int64_t c = tw[2 * j * stride];
                const int64_t s = tw[2 * j * stride + 1];
                const int64_t br = b[0];
                const int64_t bi = b[1];
                const int64_t wr = (br * c + bi * s) >> 31;
                const int64_t wi = (bi * c - br * s) >> 31;
                const int64_t ar = a[0];
                const int64_t ai = a[1];
                a[0] = static_cast<int32_t>((ar + wr) >> 1);
                a[1] = static_cast<int32_t>((ai + wi) >> 1);
                b[0] = static_cast<int32_t>((ar - wr) >> 1);
                b[1] = static_cast<int32_t>((ai - wi) >> 1);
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
