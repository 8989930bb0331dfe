// Readers of the variable-length syntax: transform coefficients (with the three
// escape modes), motion vector data, the macroblock header codes and the intra DC.
#pragma once

#include "CBitReader.h"
#include "DecoderRecords.h"

#include <cstdint>
#include <cstring>

namespace lumacor {

class CWaterMarkReader;

// Raster positions of the zigzag (0), alternate-horizontal (1) and
// alternate-vertical (2) scans.
extern const uint8_t kScanTables[3][64];

// Builds the process-wide VLC lookup tables; run by MP4_Dec_Init.
void BuildCoefficientTable();

struct Coefficient {
    int32_t level;
    int32_t run;  // -1 for an invalid code
    int32_t last;
};

Coefficient ReadCoefficient(CBitReader& reader, bool intra);

// Levels stored undequantised at their raster position; every level is offered to
// the watermark reader. 0, or -1 for an invalid code.
int32_t ReadIntraBlock(CWaterMarkReader& waterMark, CBitReader& reader, int16_t* block, const uint8_t* scan,
                       int32_t firstPosition);
// The same for the H.263 method, each level also dequantised at once (every AC rule of the
// method's intra dequantisation) into `coefficients` at its raster position; both blocks need
// to be zero on entry. The DC and the predicted first row or column are the caller's to
// dequantise after the prediction.
int32_t ReadIntraBlockH263(CWaterMarkReader& waterMark, CBitReader& reader, int16_t* levels, int16_t* coefficients,
                           const uint8_t* scan, int32_t firstPosition, int32_t quant);
// Inter blocks arrive dequantised; an invalid code or a run past the block ends it. Both
// readers need the block zero on entry.
void ReadInterBlockH263(CBitReader& reader, int16_t* block, const uint8_t* scan, int32_t quant);
// The MPEG method's weights: the inter matrix times the quantiser, in the order of `scan`
// (weights[p] for the p-th scanned position), made once for a quantiser, not per level.
void MpegInterWeights(const uint16_t* interMatrix, const uint8_t* scan, int32_t quant, uint16_t* weights);
// With mismatch control over the whole block.
void ReadInterBlockMpeg(CBitReader& reader, int16_t* block, const uint8_t* scan, const uint16_t* weights);
// The same for `count` consecutive blocks (64 levels apart) in one call, as a macroblock's
// coded blocks are read.
void ReadInterBlocksH263(CBitReader& reader, int16_t* blocks, int32_t count, const uint8_t* scan, int32_t quant);
void ReadInterBlocksMpeg(CBitReader& reader, int16_t* blocks, int32_t count, const uint8_t* scan,
                         const uint16_t* weights);

// Short codes; each answers -1 for a code that does not exist.
int32_t ReadMcbpcIntra(CBitReader& reader);  // mode + 16 * cbpc, or -2 for stuffing
int32_t ReadMcbpcInter(CBitReader& reader);  // mode + 16 * cbpc, or -2 for stuffing
int32_t ReadCbpy(CBitReader& reader, bool intra);
int32_t ReadDcSize(CBitReader& reader, bool luma);
int32_t ReadDcDifferential(CBitReader& reader, int32_t size);
// Motion vector data of a magnitude above 3 (a code of more than four bits), `bits` being the
// next 32 bits: ReadMvData's table part.
int32_t ReadLongMvData(CBitReader& reader, uint32_t bits);

// Motion vector data as a signed value (0 .. +-32), or INT32_MIN for an invalid code. Inline
// for magnitudes 0 to 3, nearly every vector: each P macroblock reads two, and a call cost
// more than the reading.
inline int32_t ReadMvData(CBitReader& reader)
{
    // One look serves the code (at most 12 bits) and the sign bit after it.
    const uint32_t bits = reader.PeekBits(32);
    if (bits < (1u << 28)) {
        return ReadLongMvData(reader, bits);
    }
    // Magnitudes 0 to 3 are that many zero bits and a one bit: counted, not looked up in a
    // table that would take first-level cache lines from the block tables.
    const int32_t magnitude = __builtin_clz(bits);
    const int32_t length = magnitude + 1; // of the code, without the sign
    // A sign bit follows every magnitude but 0. One skip for every code keeps the reader's
    // refill inline here.
    const uint32_t signBits = magnitude != 0 ? 1u : 0u;
    const int32_t sign = -static_cast<int32_t>((bits >> (31 - length)) & signBits);
    reader.SkipShort(length + static_cast<int32_t>(signBits));
    return (magnitude ^ sign) - sign;
}

// A motion vector (both components: data and residual each) predicted by `prediction`, in
// the range of `fcode` (below 1 taken as 1); a field vector's vertical component is read in
// field units and stored doubled. False for an invalid code.
bool ReadMotionVector(CBitReader& reader, MotionVector prediction, int32_t fcode, bool field, MotionVector* out);

// Stores a vector in one store: the caller copies it to the other block vectors at once, and
// a load of both halves from two separate stores waits for them to be written instead of
// taking them from the store queue.
inline void StoreVector(MotionVector* out, int32_t x, int32_t y)
{
    static_assert(sizeof(MotionVector) == sizeof(uint64_t), "a vector is two 32-bit halves");
    const uint64_t ux = static_cast<uint32_t>(x);
    const uint64_t uy = static_cast<uint32_t>(y);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    const uint64_t both = ux | (uy << 32);
#else
    const uint64_t both = (ux << 32) | uy;
#endif
    std::memcpy(out, &both, sizeof(both));
}

// ReadMotionVector for a frame vector whose components both have magnitudes up to 3, nearly
// every vector of a one-vector macroblock: both are taken from one look at the cache and
// skipped at once, so that the reader's end-of-data tests and refill run once, not after
// each of up to four fields. False, with nothing read, for any other vector, near the end of
// the data or for an fcode outside 1 to 7: the caller then reads it with ReadMotionVector from
// the same position. Inline: every P macroblock reads one.
inline bool ReadShortFrameVector(CBitReader& reader, MotionVector prediction, int32_t fcode, MotionVector* out)
{
    // Two codes of at most five bits with their signs and two residuals of at most six.
    constexpr uint32_t kMostBits = 2 * (5 + 6);
    if (fcode < 1 || fcode > 7 || !reader.HasRoomFor(kMostBits)) {
        return false;
    }
    reader.TopUpInside();
    const uint64_t cache = reader.PeekCache(); // at least 56 bits
    const int32_t residualBits = fcode - 1;
    const int32_t scale = 1 << residualBits;
    int32_t used = 0;
    int32_t components[2] = {prediction.x, prediction.y};
    for (int32_t& c : components) {
        const uint32_t bits = static_cast<uint32_t>((cache << used) >> 32);
        if (bits < (1u << 28)) { // a magnitude above 3, or no valid code
            return false;
        }
        // Magnitude m is m zero bits and a one; a sign bit and the residual follow all but 0.
        const int32_t magnitude = __builtin_clz(bits);
        if (magnitude != 0) {
            const uint32_t afterCode = bits << (magnitude + 1);
            const bool negative = (afterCode >> 31) != 0;
            const int32_t residual =
                residualBits == 0 ? 0 : static_cast<int32_t>((afterCode << 1) >> (32 - residualBits));
            const int32_t size = (magnitude - 1) * scale + residual + 1;
            c += negative ? -size : size;
            used += magnitude + 2 + residualBits;
        } else {
            ++used;
        }
        if (c < -32 * scale) {
            c += 64 * scale;
        } else if (c > 32 * scale - 1) {
            c -= 64 * scale;
        }
    }
    reader.SkipInside(used);
    StoreVector(out, components[0], components[1]);
    return true;
}

} // namespace lumacor
