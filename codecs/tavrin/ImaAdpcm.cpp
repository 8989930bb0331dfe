#include "ImaAdpcm.h"

namespace tavrin {
namespace {

constexpr int16_t kStepTable[kMaxStepIndex + 1] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int8_t kIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

inline int32_t ClampSample(int32_t v)
{
    return v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
}

inline int32_t ClampIndex(int32_t i)
{
    if (i < 0)
        return 0;
    if (i > kMaxStepIndex)
        return kMaxStepIndex;
    return i;
}

// For every step index and 4-bit code: the signed difference the code adds to the
// predictor and the index that follows, so that decoding a sample is two look-ups and
// a saturation, with no branch on the code's bits.
struct DecodeTables {
    int32_t delta[kMaxStepIndex + 1][16];
    uint8_t next[kMaxStepIndex + 1][16];

    constexpr DecodeTables() : delta(), next()
    {
        for (int index = 0; index <= kMaxStepIndex; ++index) {
            const int32_t step = kStepTable[index];
            for (int code = 0; code < 16; ++code) {
                int32_t d = step >> 3;
                if (code & 4)
                    d += step;
                if (code & 2)
                    d += step >> 1;
                if (code & 1)
                    d += step >> 2;
                delta[index][code] = (code & 8) ? -d : d;
                const int32_t n = index + kIndexAdjust[code];
                next[index][code] = static_cast<uint8_t>(n < 0 ? 0 : (n > kMaxStepIndex ? kMaxStepIndex : n));
            }
        }
    }
};

constexpr DecodeTables kDecode;

// The same walk taken a whole byte (two codes) at a time: for every step index and byte,
// the two differences and the index after both. The index is the chain every sample waits
// on; stepping it once a byte halves that wait. Indexes are kept multiplied by 256, so the
// next entry is found by adding the byte alone.
struct ByteTables {
    int32_t delta[(kMaxStepIndex + 1) * 256][2];
    uint16_t next[(kMaxStepIndex + 1) * 256];

    constexpr ByteTables() : delta(), next()
    {
        for (int index = 0; index <= kMaxStepIndex; ++index) {
            for (int byte = 0; byte < 256; ++byte) {
                const int low = byte & 0x0F, high = byte >> 4;
                const int middle = kDecode.next[index][low];
                delta[index * 256 + byte][0] = kDecode.delta[index][low];
                delta[index * 256 + byte][1] = kDecode.delta[middle][high];
                next[index * 256 + byte] = static_cast<uint16_t>(kDecode.next[middle][high] * 256);
            }
        }
    }
};

constexpr ByteTables kDecodeBytes;

inline void DecodeCode(int32_t code, int32_t& predictor, int32_t& index)
{
    predictor = ClampSample(predictor + kDecode.delta[index][code]);
    index = kDecode.next[index][code];
}

} // namespace

void EncodeBlock(const int16_t* pcm, int32_t samples, int16_t* stepIndex, int16_t* predictorOut, uint8_t* out)
{
    int32_t index = ClampIndex(*stepIndex);
    int32_t predictor = pcm[0];
    out[0] = static_cast<uint8_t>(predictor & 0xFF);
    out[1] = static_cast<uint8_t>((predictor >> 8) & 0xFF);
    out[2] = static_cast<uint8_t>(index);
    out[3] = 0;
    uint8_t* codes = out + 4;
    bool pending = false;
    for (int32_t i = 1; i < samples; ++i) {
        // The code's bits come from comparisons turned into masks; the reconstruction then
        // follows the decoder's tables, so encoder and decoder cannot drift apart.
        const int32_t step = kStepTable[index];
        int32_t diff = pcm[i] - predictor;
        const int32_t sign = diff < 0 ? 8 : 0;
        diff = diff < 0 ? -diff : diff;
        int32_t bit = diff >= step;
        int32_t code = bit << 2;
        diff -= step & -bit;
        bit = diff >= (step >> 1);
        code |= bit << 1;
        diff -= (step >> 1) & -bit;
        code |= static_cast<int32_t>(diff >= (step >> 2)) | sign;
        DecodeCode(code, predictor, index);
        if (!pending) {
            *codes = static_cast<uint8_t>(code);
        } else {
            *codes++ |= static_cast<uint8_t>(code << 4);
        }
        pending = !pending;
    }
    *stepIndex = static_cast<int16_t>(index);
    *predictorOut = static_cast<int16_t>(predictor);
}

namespace {

// Walks the codes of one block from `predictor` and `at` (index times 256), clamping every
// sample as the format asks.
void DecodeClamped(const uint8_t* codes, int32_t count, int32_t predictor, uint32_t& at, int16_t* pcm)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t entry = at + codes[i];
        predictor = ClampSample(predictor + kDecodeBytes.delta[entry][0]);
        pcm[0] = static_cast<int16_t>(predictor);
        predictor = ClampSample(predictor + kDecodeBytes.delta[entry][1]);
        pcm[1] = static_cast<int16_t>(predictor);
        at = kDecodeBytes.next[entry];
        pcm += 2;
    }
}

// The same walk without the clamp, which sits on the chain every sample waits for; it only
// notes the lowest and highest value reached. When neither left the 16-bit range no clamp
// would have acted, and the samples are the clamped walk's to the bit.
bool DecodeUnclamped(const uint8_t* codes, int32_t count, int32_t predictor, uint32_t& at, int16_t* pcm)
{
    int32_t low = predictor, high = predictor;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t entry = at + codes[i];
        predictor += kDecodeBytes.delta[entry][0];
        pcm[0] = static_cast<int16_t>(predictor);
        low = predictor < low ? predictor : low;
        high = predictor > high ? predictor : high;
        predictor += kDecodeBytes.delta[entry][1];
        pcm[1] = static_cast<int16_t>(predictor);
        low = predictor < low ? predictor : low;
        high = predictor > high ? predictor : high;
        at = kDecodeBytes.next[entry];
        pcm += 2;
    }
    return low >= -32768 && high <= 32767;
}

} // namespace

void DecodeBlock(const uint8_t* block, int32_t blockBytes, int16_t* stepIndex, int16_t* predictorOut, int16_t* pcm)
{
    const int32_t first = static_cast<int16_t>(block[0] | (block[1] << 8));
    // The index is one byte followed by a zero byte; a damaged header must not lead
    // outside the step table.
    const uint32_t start = static_cast<uint32_t>(ClampIndex(block[2])) * 256;
    pcm[0] = static_cast<int16_t>(first);
    const int32_t count = blockBytes > 4 ? blockBytes - 4 : 0;
    uint32_t at = start;
    // Most blocks of real sound never reach full scale: one pass without the clamp, and
    // only a block that did is walked again the careful way.
    if (!DecodeUnclamped(block + 4, count, first, at, pcm + 1)) {
        at = start;
        DecodeClamped(block + 4, count, first, at, pcm + 1);
    }
    *stepIndex = static_cast<int16_t>(at / 256);
    *predictorOut = pcm[2 * count];
}

} // namespace tavrin
