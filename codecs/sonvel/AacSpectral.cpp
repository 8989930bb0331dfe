#include "AacSpectral.h"

#include <cmath>

#include "AacTables.h"

namespace sonvel {
namespace {

const uint8_t kTnsMaxBandsLong[12] = {31, 31, 34, 40, 42, 51, 46, 46, 42, 42, 42, 39};
const uint8_t kTnsMaxBandsShort[12] = {9, 9, 10, 14, 14, 14, 14, 14, 14, 14, 14, 14};

inline int32_t Saturate(int64_t v)
{
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// v x 2^shift for a signed 64-bit v, rounded and saturated to 32 bits.
inline int32_t ScaleBy(int64_t v, int shift)
{
    if (shift >= 0) {
        if (v == 0)
            return 0;
        if (shift > 32)
            return v > 0 ? INT32_MAX : INT32_MIN;
        const int64_t limit = static_cast<int64_t>(1) << (62 - shift);
        if (v >= limit)
            return INT32_MAX;
        if (v <= -limit)
            return INT32_MIN;
        return Saturate(v * (static_cast<int64_t>(1) << shift));
    }
    const int s = -shift;
    if (s >= 63)
        return 0;
    return Saturate((v + (static_cast<int64_t>(1) << (s - 1))) >> s);
}

inline bool MsOn(const AAC_DEC_State& st, int idx)
{
    return st.msMaskPresent == 2 || (st.msMaskPresent == 1 && st.msUsed[idx]);
}

// Calls fn(bandIndex, first, count) for every coded band of every window of a channel;
// bandIndex addresses the per-group side information.
template <typename Fn>
void ForEachBand(const IcsInfo& ics, int sfIndex, Fn fn)
{
    if (ics.windowSequence != kEightShort) {
        const uint16_t* swb = kSwbOffsetLong[sfIndex];
        for (int b = 0; b < ics.maxSfb; ++b)
            fn(b, swb[b], swb[b + 1] - swb[b]);
        return;
    }
    const uint16_t* swb = kSwbOffsetShort[sfIndex];
    int window = 0;
    for (int g = 0; g < ics.numWindowGroups; ++g) {
        for (int w = 0; w < ics.windowGroupLength[g]; ++w, ++window) {
            for (int b = 0; b < ics.maxSfb; ++b)
                fn(g * 15 + b, window * 128 + swb[b], swb[b + 1] - swb[b]);
        }
    }
}

// floor(sqrt(v)) for v below 2^63: the double's root is within a step of it, and the two
// loops put that right.
uint64_t SquareRoot(uint64_t v)
{
    uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v)
        --r;
    while ((r + 1) * (r + 1) <= v)
        ++r;
    return r;
}

// The generator advanced four steps at once: state' = kA4 * state + kC4.
constexpr uint32_t kNoiseA = 1664525u;
constexpr uint32_t kNoiseC = 1013904223u;
constexpr uint32_t kNoiseA2 = kNoiseA * kNoiseA;
constexpr uint32_t kNoiseC2 = kNoiseA * kNoiseC + kNoiseC;
constexpr uint32_t kNoiseA4 = kNoiseA2 * kNoiseA2;
constexpr uint32_t kNoiseC4 = kNoiseA2 * kNoiseC2 + kNoiseC2;

// Fills x[0..count) with the next values of the noise generator (its top 16 bits, signed)
// and answers the sum of their squares. Four interleaved chains of the same sequence, so
// the multiplications do not wait on each other; the values are those of one step at a time.
uint64_t FillNoise(uint32_t& noiseState, int32_t* x, int count)
{
    uint32_t s0 = noiseState * kNoiseA + kNoiseC;
    uint32_t s1 = s0 * kNoiseA + kNoiseC;
    uint32_t s2 = s1 * kNoiseA + kNoiseC;
    uint32_t s3 = s2 * kNoiseA + kNoiseC;
    uint64_t energy = 0;
    int i = 0;
    uint32_t last = noiseState;
    for (; i + 4 <= count; i += 4) {
        const int32_t v0 = static_cast<int32_t>(s0) >> 16;
        const int32_t v1 = static_cast<int32_t>(s1) >> 16;
        const int32_t v2 = static_cast<int32_t>(s2) >> 16;
        const int32_t v3 = static_cast<int32_t>(s3) >> 16;
        x[i] = v0;
        x[i + 1] = v1;
        x[i + 2] = v2;
        x[i + 3] = v3;
        energy += static_cast<uint64_t>(static_cast<uint32_t>(v0 * v0) + static_cast<uint32_t>(v1 * v1))
            + (static_cast<uint32_t>(v2 * v2) + static_cast<uint64_t>(static_cast<uint32_t>(v3 * v3)));
        last = s3;
        s0 = s0 * kNoiseA4 + kNoiseC4;
        s1 = s1 * kNoiseA4 + kNoiseC4;
        s2 = s2 * kNoiseA4 + kNoiseC4;
        s3 = s3 * kNoiseA4 + kNoiseC4;
    }
    for (; i < count; ++i) {
        last = NextNoise(last);
        x[i] = static_cast<int32_t>(last) >> 16;
        energy += static_cast<uint32_t>(x[i] * x[i]);
    }
    noiseState = last;
    return energy;
}

// The dequantised magnitudes 0 to 15 of every scale factor from 0 to 255, as DequantizeValue
// gives them. The codebooks below the escape one carry magnitudes up to 12, so their bands
// take each value from the row of the band's scale factor rather than multiplying it out.
constexpr int kSmallScaleFactors = 256;
struct SmallMagnitudes {
    alignas(64) int32_t row[kSmallScaleFactors][16];
};

} // namespace

int32_t DequantizeValue(int32_t q, int32_t scaleFactor)
{
    if (q == 0)
        return 0;
    int32_t m = q < 0 ? -q : q;
    if (m >= kPow43Size)
        m = kPow43Size - 1;
    // kPow43 has 14 fraction bits and kPow14 30; the result carries 5.
    const int64_t p = static_cast<int64_t>(kPow43[m]) * kPow14[scaleFactor & 3];
    const int d = (scaleFactor - 100) >> 2;
    const int32_t v = ScaleBy(p, d - 39);
    return q < 0 ? -v : v;
}

uint32_t NextNoise(uint32_t state)
{
    return state * 1664525u + 1013904223u;
}

namespace {

// Made once, on first use; fetched once a channel.
const SmallMagnitudes& SmallMagnitudeRows()
{
    static const struct Rows {
        SmallMagnitudes t{};
        Rows()
        {
            for (int sf = 0; sf < kSmallScaleFactors; ++sf) {
                for (int m = 0; m < 16; ++m)
                    t.row[sf][m] = DequantizeValue(m, sf);
            }
        }
    } rows;
    return rows.t;
}

} // namespace

void DequantizeChannel(AAC_DEC_Context* ctx, int channel)
{
    AAC_DEC_State& st = *ctx->state;
    ChannelData& c = st.ch[channel];
    const SmallMagnitudes& small = SmallMagnitudeRows();
    // Pulses add up to 15 to values of a long window, past what the rows hold.
    const bool rowsHold = !c.pulse.present || c.ics.windowSequence == kEightShort;
    c.noiseBands = 0;
    c.intensityBands = 0;
    ForEachBand(c.ics, st.sfIndex, [&](int idx, int first, int count) {
        const int cb = c.codebook[idx];
        if (cb == kNoiseHcb) {
            c.noiseBands = 1;
            return;
        }
        if (cb == kIntensityHcb || cb == kIntensityHcb2) {
            c.intensityBands = 1;
            return;
        }
        if (cb == kZeroHcb || cb == kReservedHcb)
            return;
        const int32_t sf = c.scaleFactor[idx];
        int32_t* x = c.coef + first;
        if (cb < kEscHcb && rowsHold && sf >= 0 && sf < kSmallScaleFactors) {
            st.kernels->dequantizeSmall(x, count, small.row[sf]);
            return;
        }
        const int64_t gain = kPow14[sf & 3];
        const int shift = ((sf - 100) >> 2) - 39;
        if (shift < 0 && shift > -63) {
            // The usual range: a rounding right shift whose result may still need saturating.
            st.kernels->dequantize(x, count, static_cast<int32_t>(gain), -shift);
            return;
        }
        for (int i = 0; i < count; ++i) {
            const int32_t q = x[i];
            if (q == 0)
                continue;
            int32_t m = q < 0 ? -q : q;
            if (m >= kPow43Size)
                m = kPow43Size - 1;
            const int32_t v = ScaleBy(static_cast<int64_t>(kPow43[m]) * gain, shift);
            x[i] = q < 0 ? -v : v;
        }
    });
    ctx->pnsUsed |= c.noiseBands;
}

void StereoProcess(AAC_DEC_State& st)
{
    if (!st.commonWindow)
        return;
    ChannelData& left = st.ch[0];
    ChannelData& right = st.ch[1];
    if (st.msMaskPresent == 0 && !right.intensityBands)
        return;
    ForEachBand(left.ics, st.sfIndex, [&](int idx, int first, int count) {
        const int cb = right.codebook[idx];
        int32_t* l = left.coef + first;
        int32_t* r = right.coef + first;
        if (cb == kNoiseHcb)
            return;
        if (cb == kIntensityHcb || cb == kIntensityHcb2) {
            int direction = cb == kIntensityHcb ? 1 : -1;
            if (st.msMaskPresent == 1 && st.msUsed[idx])
                direction = -direction;
            // right = left x 2^(-position / 4)
            const int32_t v = -right.scaleFactor[idx];
            const int64_t scale = direction * static_cast<int64_t>(kPow14[v & 3]);
            const int shift = (v >> 2) - 30;
            for (int i = 0; i < count; ++i)
                r[i] = ScaleBy(l[i] * scale, shift);
            return;
        }
        if (!MsOn(st, idx))
            return;
        st.kernels->midSide(l, r, count);
    });
}

void ApplyNoise(AAC_DEC_State& st, int channel, bool isCpe)
{
    ChannelData& c = st.ch[channel];
    if (!c.noiseBands)
        return;
    const bool shared = isCpe && st.commonWindow;
    ChannelData& other = st.ch[channel ^ 1];
    ForEachBand(c.ics, st.sfIndex, [&](int idx, int first, int count) {
        if (c.codebook[idx] != kNoiseHcb)
            return;
        int32_t* x = c.coef + first;
        // Correlated noise: with M/S on, the right channel keeps the left channel's noise.
        const bool keepCopied = channel == 1 && shared && other.codebook[idx] == kNoiseHcb && MsOn(st, idx);
        // Every value is below 2^15 in magnitude, so each square fits 32 bits unsigned.
        uint64_t energy = 0;
        if (!keepCopied) {
            energy = FillNoise(st.noiseState, x, count);
        } else {
            for (int i = 0; i < count; ++i)
                energy += static_cast<uint32_t>(x[i] * x[i]);
        }
        if (channel == 0 && shared && other.codebook[idx] == kNoiseHcb) {
            for (int i = 0; i < count; ++i)
                other.coef[first + i] = x[i];
        }
        // Scale to an energy of 2^(n/2) in the standard's units: x * 32 * 2^(n/4) / sqrt(energy).
        if (energy == 0)
            return;
        const int64_t root = static_cast<int64_t>(SquareRoot(energy));
        const int32_t n = c.scaleFactor[idx];
        // factor = 2^(n/4) / root with 60 fraction bits; |x| <= root keeps x * factor in range.
        const int64_t factor = (static_cast<int64_t>(kPow14[n & 3]) << 30) / root;
        const int shift = 5 + (n >> 2) - 60;
        if (shift < 0 && shift > -63) {
            // The usual range, without ScaleBy's branches per value.
            st.kernels->scaleNoise(x, count, factor, -shift);
            return;
        }
        for (int i = 0; i < count; ++i)
            x[i] = ScaleBy(x[i] * factor, shift);
    });
}

void ApplyTns(AAC_DEC_State& st, int channel)
{
    ChannelData& c = st.ch[channel];
    const TnsData& t = c.tns;
    if (!t.present)
        return;
    const IcsInfo& ics = c.ics;
    const bool isShort = ics.windowSequence == kEightShort;
    const int sfIndex = st.sfIndex;
    const uint16_t* swb = isShort ? kSwbOffsetShort[sfIndex] : kSwbOffsetLong[sfIndex];
    const int numSwb = isShort ? kNumSwbShort[sfIndex] : kNumSwbLong[sfIndex];
    const int maxOrder = isShort ? kTnsMaxOrderShort : kTnsMaxOrderLong;
    const int tnsMaxBands = isShort ? kTnsMaxBandsShort[sfIndex] : kTnsMaxBandsLong[sfIndex];
    const int maxBand = ics.maxSfb < tnsMaxBands ? ics.maxSfb : tnsMaxBands;
    const int windows = isShort ? 8 : 1;
    for (int w = 0; w < windows; ++w) {
        int32_t* spectrum = c.coef + w * 128;
        int top = numSwb;
        const int32_t* table = t.coefRes[w] == 4 ? kTnsCoef4 : kTnsCoef3;
        for (int f = 0; f < t.nFilt[w]; ++f) {
            const int bottom = top - t.length[w][f] > 0 ? top - t.length[w][f] : 0;
            const int order = t.order[w][f] < maxOrder ? t.order[w][f] : maxOrder;
            const int start = swb[bottom < maxBand ? bottom : maxBand];
            const int end = swb[top < maxBand ? top : maxBand];
            top = bottom;
            if (order == 0 || start >= end)
                continue;
            // Reflection coefficients to the (negated) LPC coefficients, Q20.
            int32_t a[kTnsMaxOrderLong] = {};
            for (int i = 0; i < order; ++i) {
                const int64_t k = -static_cast<int64_t>(table[t.coef[w][f][i] & 15]);
                int32_t next[kTnsMaxOrderLong];
                for (int j = 0; j < i; ++j)
                    next[j] = a[j] - static_cast<int32_t>(((k * a[i - 1 - j]) >> 32) * 2);
                for (int j = 0; j < i; ++j)
                    a[j] = next[j];
                a[i] = static_cast<int32_t>(k >> 11);
            }
            // All-pole filter over the region, upward or downward.
            int32_t state[kTnsMaxOrderLong] = {};
            const int step = t.direction[w][f] ? -1 : 1;
            int pos = t.direction[w][f] ? end - 1 : start;
            for (int n = start; n < end; ++n, pos += step) {
                int64_t acc = static_cast<int64_t>(spectrum[pos]) * (1 << 20);
                for (int m = 0; m < order; ++m)
                    acc += static_cast<int64_t>(state[m]) * a[m];
                for (int m = order - 1; m > 0; --m)
                    state[m] = state[m - 1];
                const int32_t y = Saturate(acc >> 20);
                state[0] = y;
                spectrum[pos] = y;
            }
        }
    }
}

} // namespace sonvel
