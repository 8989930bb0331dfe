#include "ImaAdpcm.h"

namespace tavrin {
namespace {

constexpr int16_t kStepTable[kMaxStepIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int8_t kIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

inline int32_t ClampSample(int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

inline int32_t ClampIndex(int32_t i) {
    if (i < 0) return 0;
    if (i > kMaxStepIndex) return kMaxStepIndex;
    return i;
}

// For every step index and 4-bit code: the signed difference the code adds to the
// predictor and the index that follows, so that decoding a sample is two look-ups and
// a saturation, with no branch on the code's bits.
struct DecodeTables {
    int32_t delta[kMaxStepIndex + 1][16];
    uint8_t next[kMaxStepIndex + 1][16];

    constexpr DecodeTables() : delta(), next() {
        for (int index = 0; index <= kMaxStepIndex; ++index) {
            const int32_t step = kStepTable[index];
            for (int code = 0; code < 16; ++code) {
                int32_t d = step >> 3;
                if (code & 4) d += step;
                if (code & 2) d += step >> 1;
                if (code & 1) d += step >> 2;
                delta[index][code] = (code & 8) ? -d : d;
                const int32_t n = index + kIndexAdjust[code];
                next[index][code] = static_cast<uint8_t>(n < 0 ? 0 : (n > kMaxStepIndex ? kMaxStepIndex : n));
            }
        }
    }
};

constexpr DecodeTables kDecode;

inline void DecodeCode(int32_t code, int32_t& predictor, int32_t& index) {
    predictor = ClampSample(predictor + kDecode.delta[index][code]);
    index = kDecode.next[index][code];
}

}  // namespace

void EncodeBlock(const int16_t* pcm, int32_t samples, int16_t* stepIndex, int16_t* predictorOut,
                 uint8_t* out) {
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

void DecodeBlock(const uint8_t* block, int32_t blockBytes, int16_t* stepIndex,
                 int16_t* predictorOut, int16_t* pcm) {
    int32_t predictor = static_cast<int16_t>(block[0] | (block[1] << 8));
    // The index is one byte followed by a zero byte; a damaged header must not lead
    // outside the step table.
    int32_t index = ClampIndex(block[2]);
    *pcm++ = static_cast<int16_t>(predictor);
    for (int32_t i = 4; i < blockBytes; ++i) {
        const uint8_t byte = block[i];
        DecodeCode(byte & 0x0F, predictor, index);
        pcm[0] = static_cast<int16_t>(predictor);
        DecodeCode(byte >> 4, predictor, index);
        pcm[1] = static_cast<int16_t>(predictor);
        pcm += 2;
    }
    *stepIndex = static_cast<int16_t>(index);
    *predictorOut = static_cast<int16_t>(predictor);
}

}  // namespace tavrin
