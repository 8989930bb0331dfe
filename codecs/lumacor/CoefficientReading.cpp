#include "CoefficientReading.h"

#include "CWaterMarkReader.h"
#include "Reconstruction.h"

#include <climits>

namespace lumacor {

const uint8_t kScanTables[3][64] = {
    {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
     41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
     30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63},
    {0,  1,  2,  3,  8,  9,  16, 17, 10, 11, 4,  5,  6,  7,  15, 14, 13, 12, 19, 18, 24, 25,
     32, 33, 26, 27, 20, 21, 22, 23, 28, 29, 30, 31, 34, 35, 40, 41, 48, 49, 42, 43, 36, 37,
     38, 39, 44, 45, 46, 47, 50, 51, 56, 57, 58, 59, 52, 53, 54, 55, 60, 61, 62, 63},
    {0,  8,  16, 24, 1,  9,  2,  10, 17, 25, 32, 40, 48, 56, 57, 49, 41, 33, 26, 18, 3,  11,
     4,  12, 19, 27, 34, 42, 50, 58, 35, 43, 51, 59, 20, 28, 5,  13, 6,  14, 21, 29, 36, 44,
     52, 60, 37, 45, 53, 61, 22, 30, 7,  15, 23, 31, 38, 46, 54, 62, 39, 47, 55, 63},
};

namespace {

struct Code {
    uint16_t bits;
    uint8_t length;
};

// TCOEF codes without the sign bit, in order of (last, run, level).
const Code kIntraCodes[102] = {
    {0x2, 2},   {0x6, 3},   {0xf, 4},   {0xd, 5},   {0xc, 5},   {0x15, 6},  {0x13, 6},  {0x12, 6},  {0x17, 7},
    {0x1f, 8},  {0x1e, 8},  {0x1d, 8},  {0x25, 9},  {0x24, 9},  {0x23, 9},  {0x21, 9},  {0x21, 10}, {0x20, 10},
    {0xf, 10},  {0xe, 10},  {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x21, 11}, {0x50, 12}, {0x51, 12}, {0x52, 12},
    {0xe, 4},   {0x14, 6},  {0x16, 7},  {0x1c, 8},  {0x20, 9},  {0x1f, 9},  {0xd, 10},  {0x22, 11}, {0x53, 12},
    {0x55, 12}, {0xb, 5},   {0x15, 7},  {0x1e, 9},  {0xc, 10},  {0x56, 12}, {0x11, 6},  {0x1b, 8},  {0x1d, 9},
    {0xb, 10},  {0x10, 6},  {0x22, 9},  {0xa, 10},  {0xd, 6},   {0x1c, 9},  {0x8, 10},  {0x12, 7},  {0x1b, 9},
    {0x54, 12}, {0x14, 7},  {0x1a, 9},  {0x57, 12}, {0x19, 8},  {0x9, 10},  {0x18, 8},  {0x23, 11}, {0x17, 8},
    {0x19, 9},  {0x18, 9},  {0x7, 10},  {0x58, 12}, {0x7, 4},   {0xc, 6},   {0x16, 8},  {0x17, 9},  {0x6, 10},
    {0x5, 11},  {0x4, 11},  {0x59, 12}, {0xf, 6},   {0x16, 9},  {0x5, 10},  {0xe, 6},   {0x4, 10},  {0x11, 7},
    {0x24, 11}, {0x10, 7},  {0x25, 11}, {0x13, 7},  {0x5a, 12}, {0x15, 8},  {0x5b, 12}, {0x14, 8},  {0x13, 8},
    {0x1a, 8},  {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x26, 11}, {0x27, 11}, {0x5c, 12},
    {0x5d, 12}, {0x5e, 12}, {0x5f, 12},
};
// Levels per run for (last 0, last 1) of the intra table.
const uint8_t kIntraMaxLevel[2][21] = {
    {27, 10, 5, 4, 3, 3, 3, 3, 2, 2, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
    {8, 3, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

const Code kInterCodes[102] = {
    {0x2, 2},   {0xf, 4},   {0x15, 6},  {0x17, 7},  {0x1f, 8},  {0x25, 9},  {0x24, 9},  {0x21, 10}, {0x20, 10},
    {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x6, 3},   {0x14, 6},  {0x1e, 8},  {0xf, 10},  {0x21, 11}, {0x50, 12},
    {0xe, 4},   {0x1d, 8},  {0xe, 10},  {0x51, 12}, {0xd, 5},   {0x23, 9},  {0xd, 10},  {0xc, 5},   {0x22, 9},
    {0x52, 12}, {0xb, 5},   {0xc, 10},  {0x53, 12}, {0x13, 6},  {0xb, 10},  {0x54, 12}, {0x12, 6},  {0xa, 10},
    {0x11, 6},  {0x9, 10},  {0x10, 6},  {0x8, 10},  {0x16, 7},  {0x55, 12}, {0x15, 7},  {0x14, 7},  {0x1c, 8},
    {0x1b, 8},  {0x21, 9},  {0x20, 9},  {0x1f, 9},  {0x1e, 9},  {0x1d, 9},  {0x1c, 9},  {0x1b, 9},  {0x1a, 9},
    {0x22, 11}, {0x23, 11}, {0x56, 12}, {0x57, 12}, {0x7, 4},   {0x19, 9},  {0x5, 11},  {0xf, 6},   {0x4, 11},
    {0xe, 6},   {0xd, 6},   {0xc, 6},   {0x13, 7},  {0x12, 7},  {0x11, 7},  {0x10, 7},  {0x1a, 8},  {0x19, 8},
    {0x18, 8},  {0x17, 8},  {0x16, 8},  {0x15, 8},  {0x14, 8},  {0x13, 8},  {0x18, 9},  {0x17, 9},  {0x16, 9},
    {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x7, 10},  {0x6, 10},  {0x5, 10},  {0x4, 10},
    {0x24, 11}, {0x25, 11}, {0x26, 11}, {0x27, 11}, {0x58, 12}, {0x59, 12}, {0x5a, 12}, {0x5b, 12}, {0x5c, 12},
    {0x5d, 12}, {0x5e, 12}, {0x5f, 12},
};
// clang-format off
const uint8_t kInterMaxLevel[2][41] = {
    {12, 6, 4, 3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {3, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on

struct TableEntry {
    uint8_t length; // the code and its sign bit: the skip of a code without escape
    uint8_t last;
    uint8_t run;
    int8_t level; // 0: no valid code starts with these bits
};

TableEntry g_coefficients[2][4096]; // [intra][next 12 bits]

// The intra codes of up to kSignedBits - 1 bits with their sign bit, nearly every code of a
// block, in a table small enough to stay in the first-level cache: one look-up gives the
// signed level and the whole length. Level 0 sends longer codes, escapes and invalid codes
// to the full table. Inter blocks, shorter and dequantised as they are read, do better with
// the full table alone: one look-up and no choice between two ways per code.
constexpr int kSignedBits = 10;
struct SignedEntry {
    int8_t level;
    uint8_t run;
    uint8_t last;
    uint8_t length; // the code and its sign bit
};
SignedEntry g_signedIntra[1 << kSignedBits]; // [next kSignedBits bits]

// The inter table again, each entry in 16 bits, half the first-level cache lines of the full
// entries: the codes of a block land all over the table, and the pictures' rows streaming
// through the cache for each macroblock push its lines out. 0 for escapes and invalid codes.
// Bits 0-3: the code's length with its sign bit (at most 13); 4-5: zero; 6-11: the run (at
// most 40); 12-15: the level and last as one kind, the level's magnitude (1 to 12) when not
// last, 12 more (13 to 15) when last. The low six bits are the length alone, so the entry
// itself is the count of a shift, which x86 takes modulo 64: each code's look-up leads to the
// next one's bits through an add and a shift, without a mask between them.
uint16_t g_packedInter[4096]; // [next 12 bits]

constexpr uint32_t kLastKind = 12; // kinds above are last codes

struct PackedEntry {
    explicit PackedEntry(uint32_t bits) : bits(bits) {}
    int32_t run() const { return static_cast<int32_t>((bits >> 6) & 63u); }
    uint32_t kind() const { return bits >> 12; }
    bool last() const { return kind() > kLastKind; }
    // 0 or -1: the sign bit, last of the code's bits, moved to the top and spread (the entry
    // less one has the length less one in its low six bits).
    int32_t Sign(uint64_t codeBits) const
    {
        return static_cast<int32_t>(static_cast<int64_t>(codeBits << ((bits - 1) & 63)) >> 63);
    }
    // The level's magnitude of a kind.
    static int32_t Magnitude(uint32_t kind) { return static_cast<int32_t>(kind > kLastKind ? kind - kLastKind : kind); }
    uint32_t bits;
};

// Each scan position's raster position and, above it (<< 8), its slot in the first row and
// column of an intra block's levels (ReadIntraBlockH263): the row's positions at 0 to 7, the
// column's below the first at 9 to 15, every other position at 8. One load gives both.
uint16_t g_scanSlots[3][64]; // [scan][position in the scan]

// The H.263 method's dequantisation of every level the code tables give (magnitudes up to 27)
// for each quantiser: a load instead of the arithmetic with the quantiser per code.
constexpr int32_t kMaxTableLevel = 27;
int16_t g_h263Levels[32][2 * kMaxTableLevel + 1]; // [quant][kMaxTableLevel + level]

uint8_t g_maxLevel[2][2][64]; // LMAX [intra][last][run]
uint8_t g_maxRun[2][2][64];   // RMAX [intra][last][level]

// Two bytes, as every value fits one (mcbpc at most 4 + 16 * 3), so the 12-bit tables
// take 8 KB each and leave the first-level cache to the coefficient tables.
struct ShortEntry {
    int8_t value;
    uint8_t length; // 0: invalid
};
ShortEntry g_mcbpcIntra[512]; // 9 bits
ShortEntry g_mcbpcInter[512]; // 9 bits
ShortEntry g_cbpy[64];        // 6 bits, intra meaning
ShortEntry g_mvData[4096];    // 12 bits, magnitude only

template <size_t N>
void Fill(ShortEntry (&table)[N], int indexBits, uint32_t code, int length, int32_t value)
{
    const int spare = indexBits - length;
    const uint32_t first = code << spare;
    for (uint32_t i = 0; i < (1u << spare); ++i) {
        table[first + i] = {static_cast<int8_t>(value), static_cast<uint8_t>(length)};
    }
}

template <int Runs>
void BuildTcoefTable(int intra, const Code* codes, const uint8_t (&maxLevel)[2][Runs])
{
    TableEntry* table = g_coefficients[intra];
    for (int i = 0; i < 4096; ++i) {
        table[i] = {0, 0, 0, 0};
    }
    for (int last = 0; last < 2; ++last) {
        for (int run = 0; run < 64; ++run) {
            g_maxLevel[intra][last][run] = 0;
            g_maxRun[intra][last][run] = 0;
        }
    }
    int index = 0;
    for (int last = 0; last < 2; ++last) {
        for (int run = 0; run < Runs; ++run) {
            const int levels = maxLevel[last][run];
            g_maxLevel[intra][last][run] = static_cast<uint8_t>(levels);
            for (int level = 1; level <= levels; ++level, ++index) {
                const Code c = codes[index];
                const int spare = 12 - c.length;
                const uint32_t first = static_cast<uint32_t>(c.bits) << spare;
                for (uint32_t k = 0; k < (1u << spare); ++k) {
                    table[first + k] = {static_cast<uint8_t>(c.length + 1), static_cast<uint8_t>(last),
                                        static_cast<uint8_t>(run), static_cast<int8_t>(level)};
                }
                g_maxRun[intra][last][level] = static_cast<uint8_t>(run);
            }
        }
    }
    if (!intra) {
        for (int i = 0; i < 4096; ++i) {
            const TableEntry e = table[i];
            const uint32_t kind = static_cast<uint32_t>(e.level) + (e.last != 0 ? kLastKind : 0);
            g_packedInter[i] =
                e.level == 0 ? uint16_t{0} : static_cast<uint16_t>(e.length | (e.run << 6) | (kind << 12));
        }
        return;
    }
    SignedEntry* signedTable = g_signedIntra;
    for (uint32_t i = 0; i < (1u << kSignedBits); ++i) {
        const TableEntry e = table[i << (12 - kSignedBits)];
        if (e.level == 0 || e.length > kSignedBits) {
            signedTable[i] = {0, 0, 0, 0};
            continue;
        }
        const bool negative = ((i >> (kSignedBits - e.length)) & 1u) != 0;
        signedTable[i] = {static_cast<int8_t>(negative ? -e.level : e.level), e.run, e.last, e.length};
    }
}

// A code without escape: (level magnitude, run, last, length) or level 0 when invalid.
inline TableEntry LookUp(CBitReader& reader, bool intra)
{
    return g_coefficients[intra ? 1 : 0][reader.PeekBits(12)];
}

} // namespace

void BuildCoefficientTable()
{
    for (int scan = 0; scan < 3; ++scan) {
        for (int p = 0; p < 64; ++p) {
            const int r = kScanTables[scan][p];
            const int slot = r < 8 ? r : ((r & 7) == 0 ? 8 + (r >> 3) : 8);
            g_scanSlots[scan][p] = static_cast<uint16_t>(r | slot << 8);
        }
    }
    for (int32_t quant = 0; quant < 32; ++quant) {
        const int32_t q = quant < 1 ? 1 : quant;
        for (int32_t level = -kMaxTableLevel; level <= kMaxTableLevel; ++level) {
            g_h263Levels[quant][kMaxTableLevel + level] = H263Dequantised(level, 2 * q, (q & 1) ? q : q - 1);
        }
    }
    BuildTcoefTable<21>(1, kIntraCodes, kIntraMaxLevel);
    BuildTcoefTable<41>(0, kInterCodes, kInterMaxLevel);

    for (auto& e : g_mcbpcIntra) {
        e = {-1, 0};
    }
    Fill(g_mcbpcIntra, 9, 1, 1, kModeIntra);
    Fill(g_mcbpcIntra, 9, 1, 3, kModeIntra + 16);
    Fill(g_mcbpcIntra, 9, 2, 3, kModeIntra + 32);
    Fill(g_mcbpcIntra, 9, 3, 3, kModeIntra + 48);
    Fill(g_mcbpcIntra, 9, 1, 4, kModeIntraQ);
    Fill(g_mcbpcIntra, 9, 1, 6, kModeIntraQ + 16);
    Fill(g_mcbpcIntra, 9, 2, 6, kModeIntraQ + 32);
    Fill(g_mcbpcIntra, 9, 3, 6, kModeIntraQ + 48);
    Fill(g_mcbpcIntra, 9, 1, 9, -2);

    for (auto& e : g_mcbpcInter) {
        e = {-1, 0};
    }
    struct McbpcCode {
        uint32_t code;
        int length;
        int mode;
        int cbpc;
    };
    static const McbpcCode interCodes[] = {
        {1, 1, kModeInter, 0},   {3, 4, kModeInter, 1},   {2, 4, kModeInter, 2},   {5, 6, kModeInter, 3},
        {3, 3, kModeInterQ, 0},  {7, 7, kModeInterQ, 1},  {6, 7, kModeInterQ, 2},  {5, 9, kModeInterQ, 3},
        {2, 3, kModeInter4V, 0}, {5, 7, kModeInter4V, 1}, {4, 7, kModeInter4V, 2}, {5, 8, kModeInter4V, 3},
        {3, 5, kModeIntra, 0},   {4, 8, kModeIntra, 1},   {3, 8, kModeIntra, 2},   {3, 7, kModeIntra, 3},
        {4, 6, kModeIntraQ, 0},  {4, 9, kModeIntraQ, 1},  {3, 9, kModeIntraQ, 2},  {2, 9, kModeIntraQ, 3},
    };
    for (const McbpcCode& c : interCodes) {
        Fill(g_mcbpcInter, 9, c.code, c.length, static_cast<int16_t>(c.mode + 16 * c.cbpc));
    }
    Fill(g_mcbpcInter, 9, 1, 9, -2);

    static const Code cbpyCodes[16] = {{3, 4}, {5, 5}, {4, 5}, {9, 4},  {3, 5}, {7, 4}, {2, 6}, {11, 4},
                                       {2, 5}, {3, 6}, {5, 4}, {10, 4}, {4, 4}, {8, 4}, {6, 4}, {3, 2}};
    for (auto& e : g_cbpy) {
        e = {-1, 0};
    }
    for (int i = 0; i < 16; ++i) {
        Fill(g_cbpy, 6, cbpyCodes[i].bits, cbpyCodes[i].length, static_cast<int16_t>(i));
    }

    static const Code mvCodes[33] = {
        {1, 1},   {1, 2},   {1, 3},   {1, 4},   {3, 6},   {5, 7},   {4, 7},   {3, 7},   {11, 9}, {10, 9}, {9, 9},
        {17, 10}, {16, 10}, {15, 10}, {14, 10}, {13, 10}, {12, 10}, {11, 10}, {10, 10}, {9, 10}, {8, 10}, {7, 10},
        {6, 10},  {5, 10},  {4, 10},  {7, 11},  {6, 11},  {5, 11},  {4, 11},  {3, 11},  {2, 11}, {3, 12}, {2, 12}};
    for (auto& e : g_mvData) {
        e = {-1, 0};
    }
    for (int i = 0; i < 33; ++i) {
        Fill(g_mvData, 12, mvCodes[i].bits, mvCodes[i].length, static_cast<int16_t>(i));
    }
}

namespace {
inline Coefficient ReadCoefficientInline(CBitReader& reader, bool intra)
{
    const int table = intra ? 1 : 0;
    // One look at the next 32 bits serves the common case: the code and its sign.
    const uint32_t bits = reader.PeekBits(32);
    if ((bits >> 25) != 3) {
        const TableEntry e = g_coefficients[table][bits >> 20];
        if (e.level == 0) {
            return {0, -1, 0};
        }
        const bool negative = ((bits >> (32 - e.length)) & 1u) != 0;
        reader.SkipBits(e.length);
        return {negative ? -e.level : e.level, e.run, e.last};
    }
    reader.SkipBits(7);
    const uint32_t mode = reader.PeekBits(2);
    if ((mode & 2) == 0) { // type 1: level offset
        reader.SkipBits(1);
        const TableEntry e = LookUp(reader, intra);
        if (e.level == 0) {
            return {0, -1, 0};
        }
        reader.SkipBits(e.length - 1);
        const int32_t magnitude = e.level + g_maxLevel[table][e.last][e.run];
        return {reader.ReadBit() ? -magnitude : magnitude, e.run, e.last};
    }
    if (mode == 2) { // type 2: run offset
        reader.SkipBits(2);
        const TableEntry e = LookUp(reader, intra);
        if (e.level == 0) {
            return {0, -1, 0};
        }
        reader.SkipBits(e.length - 1);
        const int32_t run = e.run + g_maxRun[table][e.last][e.level] + 1;
        const int32_t level = reader.ReadBit() ? -e.level : e.level;
        return {level, run, e.last};
    }
    reader.SkipBits(2); // type 3: fixed length
    const int32_t last = static_cast<int32_t>(reader.ReadBit());
    const int32_t run = static_cast<int32_t>(reader.ReadBits(6));
    reader.SkipBits(1);
    int32_t level = static_cast<int32_t>(reader.ReadBits(12));
    if (level >= 2048) {
        level -= 4096;
    }
    reader.SkipBits(1);
    return {level, run, last};
}
} // namespace

Coefficient ReadCoefficient(CBitReader& reader, bool intra)
{
    return ReadCoefficientInline(reader, intra);
}

namespace {
// An escaped code with its length, `bits` being the next 32 bits from its start: the whole
// escape (at most 30 bits) is in them, so its fields are taken from them and the escape is
// skipped at once, where ReadCoefficientInline reads them one skip at a time. An invalid code
// has run -1 and the length of the escape's fixed part.
struct Escaped {
    Coefficient c;
    int length;
};

__attribute__((always_inline)) inline Escaped EscapeFields(int table, uint32_t bits)
{
    const auto field = [bits](int first, int count) { // `count` bits from bit `first` on
        return (bits << first) >> (32 - count);
    };
    if (field(7, 1) == 0) { // type 1: level offset
        const TableEntry e = g_coefficients[table][field(8, 12)];
        if (e.level == 0) {
            return {{0, -1, 0}, 8};
        }
        const int32_t magnitude = e.level + g_maxLevel[table][e.last][e.run];
        const bool negative = field(7 + e.length, 1) != 0;
        return {{negative ? -magnitude : magnitude, e.run, e.last}, 8 + e.length};
    }
    if (field(8, 1) == 0) { // type 2: run offset
        const TableEntry e = g_coefficients[table][field(9, 12)];
        if (e.level == 0) {
            return {{0, -1, 0}, 9};
        }
        const int32_t run = e.run + g_maxRun[table][e.last][e.level] + 1;
        const bool negative = field(8 + e.length, 1) != 0;
        return {{negative ? -e.level : e.level, run, e.last}, 9 + e.length};
    }
    // type 3: last, run, marker, 12-bit level, marker
    int32_t level = static_cast<int32_t>(field(17, 12));
    if (level >= 2048) {
        level -= 4096;
    }
    return {{level, static_cast<int32_t>(field(10, 6)), static_cast<int32_t>(field(9, 1))}, 30};
}

// An escaped code in a block loop, `bits` being in.Peek(): taken from those bits at once on the
// data itself, through the reader one field at a time near the end of the data. Inline: a
// call in the inter loop would leave its values only the few registers a call keeps, and send
// the rest to the stack for every code, not only for the rare escapes.
__attribute__((always_inline)) inline Coefficient EscapeInLoop(DirectBits& in, int table, uint64_t bits)
{
    const Escaped e = EscapeFields(table, static_cast<uint32_t>(bits >> 32));
    in.SkipAndPeek(e.length);
    return e.c;
}

__attribute__((always_inline)) inline Coefficient EscapeInLoop(CheckedBits& in, int table, uint64_t)
{
    return ReadCoefficientInline(in.r, table == 1);
}

// The same kept out of the intra block loop, whose registers it would otherwise take. On the
// data itself the call gets the bits and gives back the fields and the length, and the loop
// skips: a reference to `in` would send its position and word to the stack for every code of
// the block, not only for the rare escapes, and each code's look-up would wait for them to come
// back through memory. The answer comes packed into one register, the level in bits 0 to 15,
// the run plus one in 16 to 23 (0 for an invalid code), last in bit 24 and the length from bit
// 32 on: as a record of four values it went back through the stack, in two stores read by one
// load, which waits for both to be written; at fine quantisers an intra block has several
// escapes.
__attribute__((noinline)) uint64_t IntraEscapeFields(uint64_t bits)
{
    const Escaped e = EscapeFields(1, static_cast<uint32_t>(bits >> 32));
    return static_cast<uint64_t>(static_cast<uint16_t>(e.c.level))
        | (static_cast<uint64_t>(static_cast<uint8_t>(e.c.run + 1)) << 16) | (static_cast<uint64_t>(e.c.last & 1) << 24)
        | (static_cast<uint64_t>(e.length) << 32);
}

__attribute__((always_inline)) inline Coefficient IntraEscape(DirectBits& in, uint64_t bits)
{
    const uint64_t packed = IntraEscapeFields(bits);
    in.SkipAndPeek(static_cast<int>(packed >> 32));
    return {static_cast<int16_t>(packed & 0xFFFFu), static_cast<int32_t>((packed >> 16) & 0xFFu) - 1,
            static_cast<int32_t>((packed >> 24) & 1u)};
}

// Near the end of the data, field by field through the reader: few blocks come here.
__attribute__((noinline)) Coefficient IntraEscape(CheckedBits& in, uint64_t bits)
{
    return EscapeInLoop(in, 1, bits);
}

// Where an intra block's levels go, given by their position in the scan: as read alone, at
// their raster positions, for the MPEG method, whose dequantisation waits for the whole block
// and its prediction.
struct IntraLevels {
    const uint8_t* scan;
    int16_t* levels;

    void Put(int32_t p, int32_t level) const { levels[scan[p]] = static_cast<int16_t>(level); }
    void PutEscaped(int32_t p, int32_t level) const { Put(p, level); }
};

// The H.263 method's levels dequantised at once at their raster positions, no pass over the
// whole block afterwards; as read, only those of the first row and column are kept (in their
// edge slots), which the prediction adds to and dequantises again.
struct IntraLevelsH263 {
    const uint16_t* scanSlots;
    const int16_t* dequantised; // g_h263Levels of the quantiser, at level 0
    int16_t* edges;
    int16_t* coefficients;
    int32_t quant;

    // Codes of the table, all but the escapes: magnitudes of at most 27.
    void Put(int32_t p, int32_t level) const
    {
        const uint32_t to = scanSlots[p];
        edges[to >> 8] = static_cast<int16_t>(level);
        coefficients[to & 255] = dequantised[level];
    }
    void PutEscaped(int32_t p, int32_t level) const
    {
        const uint32_t to = scanSlots[p];
        edges[to >> 8] = static_cast<int16_t>(level);
        coefficients[to & 255] = H263Dequantised(level, 2 * quant, (quant & 1) ? quant : quant - 1);
    }
};

// The loop of the intra block readers on `in`, a DirectBits or CheckedBits. `Marked`: the
// watermark reader is on and is offered every level; it is mostly off, and a look at it per
// level would be a load the stores of levels keep it from hoisting.
template <bool Marked, typename Bits, typename Levels>
inline int32_t IntraBlock(CWaterMarkReader& waterMark, Bits& in, const Levels& out, int32_t firstPosition)
{
    int32_t p = firstPosition;
    uint64_t bits = in.Peek();
    for (;;) {
        Coefficient c;
        bool escaped = false;
        const SignedEntry s = g_signedIntra[bits >> (64 - kSignedBits)];
        if (s.level != 0) {
            bits = in.SkipAndPeek(s.length);
            c = {s.level, s.run, s.last};
        } else if ((bits >> 57) != 3) {
            const TableEntry e = g_coefficients[1][bits >> 52];
            if (e.level == 0) {
                return -1;
            }
            const bool negative = ((bits >> (64 - e.length)) & 1u) != 0;
            bits = in.SkipAndPeek(e.length);
            c = {negative ? -e.level : e.level, e.run, e.last};
        } else {
            c = IntraEscape(in, bits);
            if (c.run < 0) {
                return -1;
            }
            escaped = true;
            bits = in.Peek();
        }
        p += c.run;
        if (p > 63) {
            return 0;
        }
        if (Marked) {
            waterMark.Collect(c.level, p);
        }
        if (escaped) {
            out.PutEscaped(p, c.level);
        } else {
            out.Put(p, c.level);
        }
        ++p;
        if (c.last) {
            return 0;
        }
    }
}

template <typename Bits, typename Levels>
inline int32_t IntraBlockMarkedOrNot(CWaterMarkReader& waterMark, Bits& in, const Levels& out, int32_t firstPosition)
{
    return waterMark.Enabled() ? IntraBlock<true>(waterMark, in, out, firstPosition)
                               : IntraBlock<false>(waterMark, in, out, firstPosition);
}

// A block on its own: from the data itself where it has room, else through the reader.
template <typename Levels>
int32_t ReadIntraLevels(CWaterMarkReader& waterMark, CBitReader& reader, const Levels& out, int32_t firstPosition)
{
    if (reader.HasRoomFor(kMaxBlockBits)) {
        DirectBits in(reader);
        const int32_t result = IntraBlockMarkedOrNot(waterMark, in, out, firstPosition);
        in.Finish(reader);
        return result;
    }
    CheckedBits in(reader);
    const int32_t result = IntraBlockMarkedOrNot(waterMark, in, out, firstPosition);
    in.Finish(reader);
    return result;
}

IntraLevelsH263 H263Levels(int16_t* edges, int16_t* coefficients, int32_t scan, int32_t quant)
{
    return {g_scanSlots[scan], g_h263Levels[quant & 31] + kMaxTableLevel, edges, coefficients, quant};
}
} // namespace

int32_t ReadIntraBlock(CWaterMarkReader& waterMark, CBitReader& reader, int16_t* block, const uint8_t* scan,
                       int32_t firstPosition)
{
    return ReadIntraLevels(waterMark, reader, IntraLevels{scan, block}, firstPosition);
}

int32_t ReadIntraBlockH263(CWaterMarkReader& waterMark, CBitReader& reader, int16_t* edges, int16_t* coefficients,
                           int32_t scan, int32_t firstPosition, int32_t quant)
{
    return ReadIntraLevels(waterMark, reader, H263Levels(edges, coefficients, scan, quant), firstPosition);
}

int32_t ReadIntraBlock(CWaterMarkReader& waterMark, DirectBits& in, int16_t* block, const uint8_t* scan,
                       int32_t firstPosition)
{
    return IntraBlockMarkedOrNot(waterMark, in, IntraLevels{scan, block}, firstPosition);
}

int32_t ReadIntraBlock(CWaterMarkReader& waterMark, CheckedBits& in, int16_t* block, const uint8_t* scan,
                       int32_t firstPosition)
{
    return IntraBlockMarkedOrNot(waterMark, in, IntraLevels{scan, block}, firstPosition);
}

int32_t ReadIntraBlockH263(CWaterMarkReader& waterMark, DirectBits& in, int16_t* edges, int16_t* coefficients,
                           int32_t scan, int32_t firstPosition, int32_t quant)
{
    return IntraBlockMarkedOrNot(waterMark, in, H263Levels(edges, coefficients, scan, quant), firstPosition);
}

int32_t ReadIntraBlockH263(CWaterMarkReader& waterMark, CheckedBits& in, int16_t* edges, int16_t* coefficients,
                           int32_t scan, int32_t firstPosition, int32_t quant)
{
    return IntraBlockMarkedOrNot(waterMark, in, H263Levels(edges, coefficients, scan, quant), firstPosition);
}

namespace {
// The H.263 method's inter rule: 2q|L| + (q if q is odd, else q - 1), with the sign of L.
struct H263Rule {
    int32_t q2;
    int32_t qa;

    explicit H263Rule(int32_t quant) : q2(2 * quant), qa((quant & 1) ? quant : quant - 1) {}

    // Codes of the table, nearly all of a block: their magnitudes (at most 12) dequantise to
    // at most 2 * 31 * 12 + 31, inside the limits, so the sign (0 or -1) is applied without
    // a branch and nothing needs limiting.
    int16_t FromTable(uint32_t kind, int32_t sign, int32_t) const
    {
        return static_cast<int16_t>(((q2 * PackedEntry::Magnitude(kind) + qa) ^ sign) - sign);
    }
    int16_t FromEscape(int32_t level, int32_t) const
    {
        int32_t v = 0;
        if (level > 0) {
            v = q2 * level + qa;
            v = v > 2047 ? 2047 : v;
        } else if (level < 0) {
            v = q2 * level - qa;
            v = v < -2048 ? -2048 : v;
        }
        return static_cast<int16_t>(v);
    }
    void EndBlockIf(int32_t) const {}
    void EndBlock() const {}
    void Finish(int16_t*, int32_t) const {}
};

// The MPEG method's inter rule: ((2|L| + 1) * weight) >> 4 with the sign of L, at most 2047,
// or 2048 for negative levels. With weights of at most 255 * 31 and magnitudes of at most
// 2048 every product fits 32 bits. The mismatch control needs the parity of each block's sum:
// the block starts zero and every position is written once, so the parity of the values
// written is that sum's, and a value and its negation share it. The parity is kept at every
// table code, without a branch on its being last, and the blocks whose sum is even are
// corrected after the loop.
struct MpegRule {
    const uint16_t* weights; // in scan order
    int32_t parity = 0;
    // The blocks one rule reads at most: a macroblock's.
    static constexpr int32_t kMostBlocks = 6;
    int32_t block = 0;                  // the index of the block being read
    int32_t parities[kMostBlocks] = {}; // of the blocks read

    explicit MpegRule(const uint16_t* w) : weights(w) {}

    int16_t FromTable(uint32_t kind, int32_t sign, int32_t p)
    {
        return FromMagnitude(PackedEntry::Magnitude(kind), sign, p);
    }
    int16_t FromEscape(int32_t level, int32_t p)
    {
        return level == 0 ? int16_t{0} : FromMagnitude(level < 0 ? -level : level, level < 0 ? -1 : 0, p);
    }
    int16_t FromMagnitude(int32_t magnitude, int32_t sign, int32_t p)
    {
        const int32_t limit = 2047 - sign;
        int32_t m = ((2 * magnitude + 1) * weights[p]) >> 4;
        m = m < limit ? m : limit;
        parity ^= m;
        return static_cast<int16_t>((m ^ sign) - sign);
    }
    // `last` is -1 when the block ends here, else 0.
    void EndBlockIf(int32_t last)
    {
        parities[block] = parity;
        parity &= ~last;
        block -= last;
    }
    void EndBlock()
    {
        parities[block] = parity;
        parity = 0;
        ++block;
    }
    void Finish(int16_t* blocks, int32_t count) const
    {
        for (int32_t i = 0; i < count; ++i) {
            if ((parities[i] & 1) == 0) {
                blocks[64 * i + 63] = static_cast<int16_t>(blocks[64 * i + 63] ^ 1);
            }
        }
    }
};

// The loop of the inter block readers on `in`, a DirectBits or CheckedBits: all the blocks'
// codes in one loop, a last code moving on to the next block without leaving it. Leaving the
// loop at each block's last code was a branch mispredicted about once a block (a block's count
// of codes follows no pattern), while an inter block has only a few codes; now only the
// macroblock's last code is. A run past the block or an invalid code ends the block, and the
// next block reads on from there. `rule` sees each block's end (EndBlockIf at every table
// code, with -1 for a last one; EndBlock at the others) and finishes the blocks after the
// loop. Forced inline, so that `in` stays in registers.
template <typename Bits, typename Rule>
__attribute__((always_inline)) inline void InterBlocks(Bits& in, int16_t* blocks, int32_t count, const uint8_t* scan,
                                                       Rule rule)
{
    int16_t* block = blocks;
    int16_t* const end = blocks + 64 * count;
    int32_t p = 0;
    uint64_t bits = in.Peek();
    while (block != end) {
        const PackedEntry e(g_packedInter[bits >> 52]);
        if (e.bits != 0) {
            const int32_t sign = e.Sign(bits);
            bits = in.SkipCodeAndPeek(e.bits);
            p += e.run();
            if (p > 63) {
                rule.EndBlock();
                block += 64;
                p = 0;
                continue;
            }
            block[scan[p]] = rule.FromTable(e.kind(), sign, p);
            // -1 after a last code, whose next code is the next block's first; else 0.
            const int32_t last = -static_cast<int32_t>(e.last());
            rule.EndBlockIf(last);
            p = (p + 1) & ~last;
            block += 64 & last;
            continue;
        }
        Coefficient c{0, -1, 1};
        if ((bits >> 57) == 3) {
            c = EscapeInLoop(in, 0, bits);
            bits = in.Peek();
        }
        p += c.run;
        if (c.run < 0 || p > 63) {
            rule.EndBlock();
            block += 64;
            p = 0;
            continue;
        }
        block[scan[p]] = rule.FromEscape(c.level, p);
        ++p;
        if (c.last) {
            rule.EndBlock();
            block += 64;
            p = 0;
        }
    }
    rule.Finish(blocks, count);
}

// The `count` blocks of a macroblock one after the other, each with a fresh copy of `rule`.
// One call for all of them: entering and leaving costs about as much as the few codes of a
// typical inter block. With room for all of them the codes are read from the data itself
// (DirectBits). Otherwise, on one copy of the reader, whether the end-of-data tests can go is
// decided block by block, as the room for one block is what they need: at small picture sizes
// the room for a whole macroblock's worst case would be a large part of a packet.
template <typename Rule>
void ReadInterBlocks(CBitReader& reader, int16_t* blocks, int32_t count, const uint8_t* scan, const Rule& rule)
{
    if (reader.HasRoomFor(static_cast<uint32_t>(count) * kMaxBlockBits)) {
        DirectBits in(reader);
        InterBlocks(in, blocks, count, scan, rule);
        in.Finish(reader);
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (reader.HasRoomFor(kMaxBlockBits)) {
            DirectBits in(reader);
            InterBlocks(in, blocks + 64 * i, 1, scan, rule);
            in.Finish(reader);
        } else {
            CheckedBits in(reader);
            InterBlocks(in, blocks + 64 * i, 1, scan, rule);
            in.Finish(reader);
        }
    }
}
} // namespace

void ReadInterBlockH263(CBitReader& reader, int16_t* block, const uint8_t* scan, int32_t quant)
{
    ReadInterBlocks(reader, block, 1, scan, H263Rule(quant));
}

void ReadInterBlocksH263(CBitReader& reader, int16_t* blocks, int32_t count, const uint8_t* scan, int32_t quant)
{
    ReadInterBlocks(reader, blocks, count, scan, H263Rule(quant));
}

void MpegInterWeights(const uint16_t* interMatrix, const uint8_t* scan, int32_t quant, uint16_t* weights)
{
    for (int32_t p = 0; p < 64; ++p) {
        weights[p] = static_cast<uint16_t>(interMatrix[scan[p]] * quant);
    }
}

void ReadInterBlockMpeg(CBitReader& reader, int16_t* block, const uint8_t* scan, const uint16_t* weights)
{
    ReadInterBlocks(reader, block, 1, scan, MpegRule(weights));
}

void ReadInterBlocksMpeg(CBitReader& reader, int16_t* blocks, int32_t count, const uint8_t* scan,
                         const uint16_t* weights)
{
    constexpr int32_t kMost = MpegRule::kMostBlocks;
    for (; count > kMost; count -= kMost, blocks += 64 * kMost) {
        ReadInterBlocks(reader, blocks, kMost, scan, MpegRule(weights));
    }
    ReadInterBlocks(reader, blocks, count, scan, MpegRule(weights));
}

namespace {
template <size_t N>
int32_t ReadShort(CBitReader& reader, const ShortEntry (&table)[N], int indexBits)
{
    const ShortEntry e = table[reader.PeekBits(indexBits) & (N - 1)];
    if (e.length == 0) {
        return -1;
    }
    reader.SkipBits(e.length);
    return e.value;
}
} // namespace

int32_t ReadMcbpcIntra(CBitReader& reader)
{
    return ReadShort(reader, g_mcbpcIntra, 9);
}
int32_t ReadMcbpcInter(CBitReader& reader)
{
    return ReadShort(reader, g_mcbpcInter, 9);
}

int32_t ReadCbpy(CBitReader& reader, bool intra)
{
    const int32_t v = ReadShort(reader, g_cbpy, 6);
    if (v < 0) {
        return -1;
    }
    return intra ? v : 15 - v;
}

int32_t ReadDcSize(CBitReader& reader, bool luma)
{
    // Past a few short codes each size is a run of zero bits ended by a one, so the size
    // follows from the count of leading zeros, without a table taking cache lines from the
    // block tables.
    const uint32_t bits = reader.PeekBits(32);
    int32_t size = 0;
    int32_t length = 0;
    if (luma && (bits >> 30) != 0) { // 010, 011, 10, 11
        static const int8_t kShort[6][2] = {{3, 3}, {0, 3}, {2, 2}, {2, 2}, {1, 2}, {1, 2}};
        size = kShort[(bits >> 29) - 2][0];
        length = kShort[(bits >> 29) - 2][1];
    } else if (!luma && (bits >> 31) != 0) { // 11 for 0, 10 for 1
        size = static_cast<int32_t>((bits >> 30) & 1) ^ 1;
        length = 2;
    } else {
        // Luma: 001 for 4 up to ten zeros and a one for 12; chroma: 01 for 2 up to eleven
        // zeros and a one for 12.
        const int32_t offset = luma ? 2 : 1;
        const int32_t zeros = bits == 0 ? 32 : __builtin_clz(bits);
        if (zeros > 12 - offset) {
            return -1;
        }
        size = zeros + offset;
        length = zeros + 1;
    }
    reader.SkipShort(length);
    return size;
}

int32_t ReadDcDifferential(CBitReader& reader, int32_t size)
{
    if (size == 0) {
        return 0;
    }
    const int32_t bits = static_cast<int32_t>(reader.ReadBits(size));
    int32_t diff = bits;
    if ((bits >> (size - 1)) == 0) {
        diff = -(bits ^ ((1 << size) - 1));
    }
    if (size > 8) {
        reader.SkipBits(1);
    }
    return diff;
}

int32_t ReadLongMvData(CBitReader& reader, uint32_t bits)
{
    const ShortEntry e = g_mvData[bits >> 20];
    if (e.length == 0) {
        return INT32_MIN;
    }
    // Every magnitude here is above 0 and has its sign bit.
    const int32_t sign = -static_cast<int32_t>((bits >> (31 - e.length)) & 1u);
    reader.SkipShort(e.length + 1);
    return (e.value ^ sign) - sign;
}

bool ReadMotionVector(CBitReader& reader, MotionVector prediction, int32_t fcode, bool field, MotionVector* out)
{
    if (fcode < 1) {
        fcode = 1;
    }
    const int32_t scale = 1 << (fcode - 1);
    const int32_t range = 64 * scale;
    const int32_t low = -32 * scale;
    const int32_t high = 32 * scale - 1;
    int32_t components[2] = {prediction.x, field ? prediction.y / 2 : prediction.y};
    for (int32_t& c : components) {
        const int32_t data = ReadMvData(reader);
        if (data == INT32_MIN) {
            return false;
        }
        int32_t difference = data;
        if (scale != 1 && data != 0) {
            const int32_t magnitude =
                ((data < 0 ? -data : data) - 1) * scale + static_cast<int32_t>(reader.ReadBits(fcode - 1)) + 1;
            difference = data < 0 ? -magnitude : magnitude;
        }
        c += difference;
        if (c < low) {
            c += range;
        } else if (c > high) {
            c -= range;
        }
    }
    StoreVector(out, components[0], field ? components[1] * 2 : components[1]);
    return true;
}

} // namespace lumacor
