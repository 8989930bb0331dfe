#include "ImaAdpcm.h"

namespace tavrin {
namespace {

const int16_t kStepTable[kMaxStepIndex + 1] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

const int8_t kIndexAdjust[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

inline int32_t ClampSample(int32_t v) {
    if (v > 32767) return 32767;
    if (v < -32768) return -32768;
    return v;
}

inline int32_t ClampIndex(int32_t i) {
    if (i < 0) return 0;
    if (i > kMaxStepIndex) return kMaxStepIndex;
    return i;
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
    int32_t step = kStepTable[index];
    bool pending = false;
    for (int32_t i = 1; i < samples; ++i) {
        int32_t diff = pcm[i] - predictor;
        const bool negative = diff < 0;
        if (negative) diff = -diff;
        int32_t code = 0;
        int32_t delta = step >> 3;
        if (diff >= step) {
            code = 4;
            diff -= step;
            delta += step;
        }
        if (diff >= (step >> 1)) {
            code |= 2;
            diff -= step >> 1;
            delta += step >> 1;
        }
        if (diff >= (step >> 2)) {
            code |= 1;
            delta += step >> 2;
        }
        predictor = ClampSample(negative ? predictor - delta : predictor + delta);
        if (negative) code |= 8;
        index = ClampIndex(index + kIndexAdjust[code]);
        step = kStepTable[index];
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
    int32_t step = kStepTable[index];
    *pcm++ = static_cast<int16_t>(predictor);
    for (int32_t i = 4; i < blockBytes; ++i) {
        const uint8_t byte = block[i];
        for (int shift = 0; shift <= 4; shift += 4) {
            const int32_t code = (byte >> shift) & 0x0F;
            index = ClampIndex(index + kIndexAdjust[code]);
            int32_t delta = step >> 3;
            if (code & 4) delta += step;
            if (code & 2) delta += step >> 1;
            if (code & 1) delta += step >> 2;
            predictor = ClampSample((code & 8) ? predictor - delta : predictor + delta);
            *pcm++ = static_cast<int16_t>(predictor);
            step = kStepTable[index];
        }
    }
    *stepIndex = static_cast<int16_t>(index);
    *predictorOut = static_cast<int16_t>(predictor);
}

}  // namespace tavrin
