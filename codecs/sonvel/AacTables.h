// Constant tables of the AAC-LC decoder (generated into AacTables.cpp by tools/make_tables.py).
#ifndef SONVEL_AACTABLES_H
#define SONVEL_AACTABLES_H

#include <stdint.h>

namespace sonvel {

// Two-level Huffman lookup: the first level takes the next kHuffPrimaryBits bits. A leaf
// holds the symbol in bits 0-15 and the codeword length in bits 16-20; a link (bit 31)
// holds the offset of its second-level table in bits 0-15 and that table's index width
// in bits 16-20. Spectral symbols pack their values: quadruples in four signed 4-bit
// fields (first value in the top field), pairs in two signed 6-bit fields.
constexpr int kHuffPrimaryBits = 9;
constexpr uint32_t kHuffLink = 0x80000000u;
extern const uint32_t* const kSpectralHuffman[12]; // by codebook 1 to 11
extern const uint32_t kHuffSf[];                   // scale factor deltas, symbol = delta

extern const uint16_t* const kSwbOffsetLong[12]; // by sampling frequency index
extern const uint16_t* const kSwbOffsetShort[12];
extern const uint8_t kNumSwbLong[12];
extern const uint8_t kNumSwbShort[12];

extern const int32_t kTnsCoef3[16]; // Q31, by the low four bits of the sign-extended code
extern const int32_t kTnsCoef4[16];
// Largest order of a TNS filter in the Low Complexity profile, for long and short windows.
constexpr int kTnsMaxOrderLong = 12;
constexpr int kTnsMaxOrderShort = 7;

constexpr int kPow43Size = 8256;
extern const uint32_t kPow43[kPow43Size]; // |q|^(4/3), 14 fraction bits
extern const int32_t kPow14[4];           // 2^(k/4), Q30

// Rising halves of the windows, Q31, and the falling halves (the rising ones backwards).
extern const int32_t kSineLong[1024];
extern const int32_t kKbdLong[1024];
extern const int32_t kSineShort[128];
extern const int32_t kKbdShort[128];
extern const int32_t kSineLongFall[1024];
extern const int32_t kKbdLongFall[1024];
extern const int32_t kSineShortFall[128];
extern const int32_t kKbdShortFall[128];

// DCT-IV through a half-size complex FFT: (cos, sin) pairs in Q31.
// Per radix-4 pass of span 4 or more, in pass order: w, w^2, w^3 for every j.
extern const int32_t kFftPassTwiddleLong[1008];
extern const int32_t kFftPassTwiddleShort[120];
extern const int32_t kPreTwiddleLong[1024];
extern const int32_t kPostTwiddleLong[1024];
extern const int32_t kFftTwiddleLong[1024];
extern const uint16_t kBitReverseLong[512];
extern const int32_t kPreTwiddleShort[128];
extern const int32_t kPostTwiddleShort[128];
extern const int32_t kFftTwiddleShort[128];
extern const uint16_t kBitReverseShort[64];

} // namespace sonvel

#endif
