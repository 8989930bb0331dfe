// Readers of the variable-length syntax: transform coefficients (with the three
// escape modes), motion vector data, the macroblock header codes and the intra DC.
#pragma once

#include "CBitReader.h"
#include "DecoderRecords.h"

#include <climits>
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
    int32_t run; // -1 for an invalid code
    int32_t last;
};

Coefficient ReadCoefficient(CBitReader& reader, bool intra);

// Bits a block's codes can take at most: 64 codes, each at most an escape of the third type
// (7 + 2 + 1 + 6 + 1 + 12 + 1 bits).
constexpr uint32_t kMaxBlockBits = 64 * 30;
// The same for an intra macroblock: six blocks, each with a DC of at most 25 bits.
constexpr uint32_t kMaxIntraMacroblockBits = 6 * (kMaxBlockBits + 25);

// The bits of coefficient blocks where the data has room for all of them (HasRoomFor), read
// from the data itself: the next bits are the eight bytes at the position's byte shifted by
// its bit, and those eight bytes are loaded as soon as a code's length gives the position, a
// code ahead of their use, so that the next code's look-up waits for the shift alone (a
// reader's cache makes its refill wait for the bits it holds, and so for the look-up before).
// Finish puts the reader where the blocks ended.
struct DirectBits {
    const uint8_t* data;
    const uint8_t* at; // the byte of the position
    uint64_t bit;      // the position's bit in it, 0 to 7
    uint64_t word;     // the eight bytes from `at` on

    explicit DirectBits(const CBitReader& reader)
        : data(reader.Data())
        , at(data + (reader.BitPosition() >> 3))
        , bit(reader.BitPosition() & 7)
        , word(CBitReader::LoadWord(at))
    {
    }

    // The next bits, at least 57 of them, the first on top.
    uint64_t Peek() const { return word << bit; }
    // Skips at most 32 bits and answers the bits after them: at least 57 - n of them, enough
    // for a code of the tables after a skip of at most 13 bits; after a longer skip, Peek.
    uint64_t SkipAndPeek(int n)
    {
        const uint64_t total = bit + static_cast<uint64_t>(n);
        const uint64_t next = word << total;
        at += total >> 3;
        bit = total & 7;
        word = CBitReader::LoadWord(at);
        return next;
    }
    // SkipAndPeek for a code of the packed inter table, whose entry holds the code's length in
    // its low six bits: the entry is the shift's count as it is, as x86 counts modulo 64, so
    // the next code's look-up waits for an add and a shift after this one's, not a mask too.
    uint64_t SkipCodeAndPeek(uint32_t entry)
    {
        const uint64_t next = word << ((bit + entry) & 63);
        const uint64_t total = bit + (entry & 63);
        at += total >> 3;
        bit = total & 7;
        word = CBitReader::LoadWord(at);
        return next;
    }
    void Finish(CBitReader& reader) const { reader.SkipInsideTo(8 * static_cast<uint64_t>(at - data) + bit); }
};

// The same interface on a copy of the reader, which tests for the end of the data at every
// skip: for blocks near the end.
struct CheckedBits {
    CBitReader r;

    explicit CheckedBits(const CBitReader& reader) : r(reader) {}

    // The next 32 bits on top.
    uint64_t Peek() const { return static_cast<uint64_t>(r.PeekBits(32)) << 32; }
    uint64_t SkipAndPeek(int n)
    {
        r.SkipShort(n);
        return Peek();
    }
    uint64_t SkipCodeAndPeek(uint32_t entry) { return SkipAndPeek(static_cast<int>(entry & 63)); }
    void Finish(CBitReader& reader) const { reader = r; }
};

// Levels stored undequantised at their raster position; every level is offered to the
// watermark reader. 0, or -1 for an invalid code.
int32_t ReadIntraBlock(CWaterMarkReader& waterMark, CBitReader& reader, int16_t* block, const uint8_t* scan,
                       int32_t firstPosition);
// The H.263 method: each level dequantised at once (every AC rule of the method's intra
// dequantisation) into `coefficients` at its raster position, and the levels of the first row
// and column kept as read in `edges` (16-byte aligned, 16 values): the row at [0..7], the
// column's levels 1 to 7 at [9..15], [8] taking any other. `coefficients` needs to be zero on
// entry and `edges` zero but for a DC read before. `scan` is the index of the scan. The DC and
// the predicted first row or column are the caller's to dequantise after the prediction.
int32_t ReadIntraBlockH263(CWaterMarkReader& waterMark, CBitReader& reader, int16_t* edges, int16_t* coefficients,
                           int32_t scan, int32_t firstPosition, int32_t quant);
// Both on the bits of a macroblock's blocks, one block after the other.
int32_t ReadIntraBlock(CWaterMarkReader& waterMark, DirectBits& in, int16_t* block, const uint8_t* scan,
                       int32_t firstPosition);
int32_t ReadIntraBlock(CWaterMarkReader& waterMark, CheckedBits& in, int16_t* block, const uint8_t* scan,
                       int32_t firstPosition);
int32_t ReadIntraBlockH263(CWaterMarkReader& waterMark, DirectBits& in, int16_t* edges, int16_t* coefficients,
                           int32_t scan, int32_t firstPosition, int32_t quant);
int32_t ReadIntraBlockH263(CWaterMarkReader& waterMark, CheckedBits& in, int16_t* edges, int16_t* coefficients,
                           int32_t scan, int32_t firstPosition, int32_t quant);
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
int32_t ReadMcbpcIntra(CBitReader& reader); // mode + 16 * cbpc, or -2 for stuffing
int32_t ReadMcbpcInter(CBitReader& reader); // mode + 16 * cbpc, or -2 for stuffing
int32_t ReadCbpy(CBitReader& reader, bool intra);
int32_t ReadDcSize(CBitReader& reader, bool luma);
int32_t ReadDcDifferential(CBitReader& reader, int32_t size);
// The intra DC differential: its size code (luma or chroma table), the differential and,
// above size 8, the marker bit, taken from one look at the next 32 bits (at most 25 of them)
// and skipped at once, as ReadDcSize and ReadDcDifferential read them one after the other.
// INT32_MIN, with nothing read, for a size code that does not exist. Without a branch on the
// size: it follows the picture, not a pattern. `Bits` is DirectBits or CheckedBits.
template <typename Bits>
inline int32_t ReadIntraDc(Bits& in, bool luma)
{
    const uint32_t bits = static_cast<uint32_t>(in.Peek() >> 32);
    // Past a few short codes each size is a run of zero bits ended by a one: luma 001 for 4 up
    // to ten zeros and a one for 12, chroma 01 for 2 up to eleven zeros and a one for 12.
    const int32_t offset = luma ? 2 : 1;
    const int32_t zeros = __builtin_clz(bits | 1u);
    if (zeros > 12 - offset) {
        return INT32_MIN;
    }
    // The short codes by their first three bits: luma 010 (3), 011 (0), 10 (2), 11 (1);
    // chroma 10 (1), 11 (0). Each entry is the size and the code's length.
    static constexpr uint8_t kShort[2][8][2] = {
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 2}, {1, 2}, {0, 2}, {0, 2}},
        {{0, 0}, {0, 0}, {3, 3}, {0, 3}, {2, 2}, {2, 2}, {1, 2}, {1, 2}},
    };
    const uint8_t* shortCode = kShort[luma ? 1 : 0][bits >> 29];
    const bool isShort = zeros < offset;
    const int32_t size = isShort ? shortCode[0] : zeros + offset;
    const int32_t length = isShort ? shortCode[1] : zeros + 1;
    // The `size` bits after the code, taken through 64 bits so that a size of 0 gives 0.
    const uint32_t raw = static_cast<uint32_t>((static_cast<uint64_t>(bits << length) << size) >> 32);
    // A first bit of 0 marks a negative differential, stored as its ones' complement.
    const int32_t value = static_cast<int32_t>(raw);
    const int32_t differential = value < ((1 << size) >> 1) ? value - ((1 << size) - 1) : value;
    in.SkipAndPeek(length + size + (size > 8 ? 1 : 0));
    return differential;
}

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
    // One component from the bits at `used`, or false for a code this cannot take. The two
    // stay in registers: kept in an array on the stack, they were written one by one and
    // then loaded as one 64-bit value for StoreVector, a load that waits for both stores.
    const auto component = [&](int32_t& c) {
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
        return true;
    };
    int32_t vx = prediction.x;
    int32_t vy = prediction.y;
    if (!component(vx) || !component(vy)) {
        return false;
    }
    reader.SkipInside(used);
    StoreVector(out, vx, vy);
    return true;
}

} // namespace lumacor
