#include "AacChannelStream.h"

#include <string.h>

#include "AacTables.h"

namespace sonvel {
namespace {

const uint8_t kPredSfbMax[12] = {33, 33, 38, 40, 40, 40, 41, 41, 37, 37, 37, 34};
constexpr int kMaxEscapePrefix = 8; // values up to 8191

inline int NumBands(const IcsInfo& ics, int sfIndex)
{
    return ics.windowSequence == kEightShort ? kNumSwbShort[sfIndex] : kNumSwbLong[sfIndex];
}

int32_t ReadSectionBands(CAacBitReader& br, ChannelData& c)
{
    const IcsInfo& ics = c.ics;
    const bool isShort = ics.windowSequence == kEightShort;
    const int lenBits = isShort ? 3 : 5;
    const uint32_t escape = (1u << lenBits) - 1;
    memset(c.codebook, 0, sizeof(c.codebook));
    c.sectionCount = 0;
    for (int g = 0; g < ics.numWindowGroups; ++g) {
        int k = 0;
        while (k < ics.maxSfb) {
            const uint8_t cb = static_cast<uint8_t>(br.Get(4));
            int len = 0;
            uint32_t inc;
            do {
                inc = br.Get(lenBits);
                len += static_cast<int>(inc);
                // Each pass takes bits, so a stream that runs out ends here.
                if (br.Overrun())
                    return kNeedMore;
            } while (inc == escape);
            if (k + len > ics.maxSfb)
                return kBadElement;
            if (len == 0)
                continue;
            // Eight bands at a time, past the section's end into the bands of the sections
            // still to come, or past the group's last band (which nothing reads; the array
            // has room for the last group's).
            const uint64_t eight = cb * 0x0101010101010101ull;
            for (int i = 0; i < len; i += 8)
                memcpy(c.codebook + g * 15 + k + i, &eight, 8);
            k += len;
            // A long window's sections, for its spectral data to be read a section at a time.
            if (!isShort)
                c.sectionEnd[c.sectionCount++] = static_cast<uint8_t>(k);
        }
    }
    return kFrameOk;
}

// The symbol of the codeword at the top of `prefix` (`bits` wide; missing low bits of the
// first level read as zero) in a two-level table, its length in *length, which is 0 where the
// codeword does not fit.
uint32_t LookAhead(const uint32_t* table, uint32_t prefix, int bits, int* length)
{
    *length = 0;
    const int window = bits < kHuffPrimaryBits ? kHuffPrimaryBits : bits;
    prefix <<= window - bits;
    uint32_t e = table[prefix >> (window - kHuffPrimaryBits)];
    if (e & kHuffLink) {
        const int sub = static_cast<int>((e >> 16) & 0x1F);
        if (kHuffPrimaryBits + sub > bits)
            return 0;
        e = table[(e & 0xFFFF) + ((prefix >> (window - kHuffPrimaryBits - sub)) & ((1u << sub) - 1))];
    }
    const int found = static_cast<int>((e >> 16) & 0x1F);
    if (found == 0 || found > bits)
        return 0;
    *length = found;
    return e & 0xFFFF;
}

// Scale factor deltas from one look-up of the next kSfFastBits bits: the first codeword's
// length in bits 0-5 (0: it is longer) and its delta in bits 8-15; where the next codeword
// fits as well, its delta in bits 16-23 and the two lengths' sum in bits 24-29. Neighbouring
// bands mostly differ by a step or two, whose codewords take a few bits, so one look-up
// often gives two bands: the deltas form a chain in which each look-up waits on the last.
constexpr int kSfFastBits = 10;

const uint32_t* ScaleFactorFastTable()
{
    static const struct Table {
        uint32_t t[1 << kSfFastBits] = {};
        Table()
        {
            for (uint32_t p = 0; p < (1u << kSfFastBits); ++p) {
                int first = 0;
                const uint32_t d1 = LookAhead(kHuffSf, p, kSfFastBits, &first);
                if (first == 0)
                    continue;
                t[p] = static_cast<uint32_t>(first) | (d1 & 0xFF) << 8;
                const int rest = kSfFastBits - first;
                int second = 0;
                const uint32_t d2 = rest > 0 ? LookAhead(kHuffSf, p & ((1u << rest) - 1), rest, &second) : 0;
                if (second != 0)
                    t[p] |= (d2 & 0xFF) << 16 | static_cast<uint32_t>(first + second) << 24;
            }
        }
    } table;
    return table.t;
}

inline bool HasSpectralCodewords(int cb)
{
    return cb != kZeroHcb && cb < kReservedHcb;
}

void ReadScaleFactorBands(CAacBitReader& br, ChannelData& c, int globalGain)
{
    const uint32_t* fast = ScaleFactorFastTable();
    const IcsInfo& ics = c.ics;
    int32_t sf = globalGain;
    int32_t position = 0;
    int32_t noise = globalGain - 90 - 256;
    bool firstNoise = true;
    memset(c.scaleFactor, 0, sizeof(c.scaleFactor));
    for (int g = 0; g < ics.numWindowGroups; ++g) {
        for (int b = 0; b < ics.maxSfb; ++b) {
            const int idx = g * 15 + b;
            switch (c.codebook[idx]) {
            case kZeroHcb:
            case kReservedHcb:
                c.scaleFactor[idx] = 0;
                break;
            case kNoiseHcb:
                if (firstNoise) {
                    noise += static_cast<int32_t>(br.Get(9));
                    firstNoise = false;
                } else {
                    noise += static_cast<int16_t>(br.Huffman(kHuffSf, kHuffPrimaryBits));
                }
                c.scaleFactor[idx] = static_cast<int16_t>(noise);
                break;
            case kIntensityHcb:
            case kIntensityHcb2:
                position += static_cast<int16_t>(br.Huffman(kHuffSf, kHuffPrimaryBits));
                c.scaleFactor[idx] = static_cast<int16_t>(position);
                break;
            default: {
                const uint32_t e = fast[br.Peek(kSfFastBits)];
                if (e == 0) {
                    sf += static_cast<int16_t>(br.Huffman(kHuffSf, kHuffPrimaryBits));
                    c.scaleFactor[idx] = static_cast<int16_t>(sf);
                    break;
                }
                sf += static_cast<int8_t>(e >> 8);
                c.scaleFactor[idx] = static_cast<int16_t>(sf);
                // The next band's delta came along: taken where that band has spectral
                // codewords too (another kind of band reads its own kind of value).
                if ((e >> 24) != 0 && b + 1 < ics.maxSfb && HasSpectralCodewords(c.codebook[idx + 1])) {
                    sf += static_cast<int8_t>(e >> 16);
                    c.scaleFactor[idx + 1] = static_cast<int16_t>(sf);
                    br.Consume(static_cast<int>(e >> 24));
                    ++b;
                } else {
                    br.Consume(static_cast<int>(e & 63));
                }
                break;
            }
            }
        }
    }
}

// Runs `read` on a copy of the bit reader, which the compiler keeps in registers through
// the loops: the caller's reader lives in memory, where stores to the channel's arrays could
// alias its fields, and each read would wait on reloading the bit cache.
template <typename Read>
__attribute__((always_inline)) inline auto OnLocalReader(CAacBitReader& br, Read read)
{
    CAacBitReader local = br;
    const auto r = read(local);
    br = local;
    return r;
}

int32_t ReadSectionData(CAacBitReader& br, ChannelData& c)
{
    return OnLocalReader(br, [&](CAacBitReader& local) { return ReadSectionBands(local, c); });
}

void ReadScaleFactors(CAacBitReader& br, ChannelData& c, int globalGain)
{
    OnLocalReader(br, [&](CAacBitReader& local) {
        ReadScaleFactorBands(local, c, globalGain);
        return kFrameOk;
    });
}

int32_t ReadPulseData(CAacBitReader& br, ChannelData& c, int sfIndex)
{
    PulseData& p = c.pulse;
    p.present = static_cast<uint8_t>(br.Bit());
    if (!p.present)
        return kFrameOk;
    p.count = static_cast<uint8_t>(br.Get(2) + 1);
    p.startSfb = static_cast<uint8_t>(br.Get(6));
    for (int i = 0; i < p.count; ++i) {
        p.offset[i] = static_cast<uint8_t>(br.Get(5));
        p.amp[i] = static_cast<uint8_t>(br.Get(4));
    }
    if (c.ics.windowSequence == kEightShort)
        return kFrameOk; // read, never applied
    if (p.startSfb >= kNumSwbLong[sfIndex])
        return kBadElement;
    int pos = kSwbOffsetLong[sfIndex][p.startSfb];
    for (int i = 0; i < p.count; ++i) {
        pos += p.offset[i];
        if (pos >= 1024)
            return kBadElement;
    }
    return kFrameOk;
}

int32_t ReadTnsData(CAacBitReader& br, ChannelData& c)
{
    TnsData& t = c.tns;
    t.present = static_cast<uint8_t>(br.Bit());
    if (!t.present)
        return kFrameOk;
    const bool isShort = c.ics.windowSequence == kEightShort;
    const int windows = isShort ? 8 : 1;
    const int maxOrder = isShort ? kTnsMaxOrderShort : kTnsMaxOrderLong;
    for (int w = 0; w < windows; ++w) {
        t.nFilt[w] = static_cast<uint8_t>(br.Get(isShort ? 1 : 2));
        if (t.nFilt[w] == 0)
            continue;
        t.coefRes[w] = static_cast<uint8_t>(br.Bit() + 3);
        for (int f = 0; f < t.nFilt[w]; ++f) {
            t.length[w][f] = static_cast<uint8_t>(br.Get(isShort ? 4 : 6));
            t.order[w][f] = static_cast<uint8_t>(br.Get(isShort ? 3 : 5));
            if (t.order[w][f] > maxOrder)
                return kBadElement;
            if (t.order[w][f] == 0)
                continue;
            t.direction[w][f] = static_cast<uint8_t>(br.Bit());
            const int compress = static_cast<int>(br.Bit());
            const int bits = t.coefRes[w] - compress;
            for (int i = 0; i < t.order[w][f]; ++i) {
                const uint32_t raw = br.Get(bits) << (32 - bits);
                t.coef[w][f][i] = static_cast<int8_t>(static_cast<int32_t>(raw) >> (32 - bits));
            }
        }
    }
    return kFrameOk;
}

void SkipGainControlData(CAacBitReader& br, const IcsInfo& ics)
{
    // Windows of the sequence, then aloccode widths for the first window and the rest.
    static const uint8_t kLayout[4][3] = {{1, 5, 5}, {2, 4, 2}, {8, 2, 2}, {2, 4, 5}};
    const uint8_t* layout = kLayout[ics.windowSequence & 3];
    const int maxBand = static_cast<int>(br.Get(2));
    for (int band = 1; band <= maxBand; ++band) {
        for (int w = 0; w < layout[0]; ++w) {
            const int adjust = static_cast<int>(br.Get(3));
            for (int a = 0; a < adjust; ++a)
                br.Skip(4 + (w == 0 ? layout[1] : layout[2]));
        }
    }
}

// The escape's prefix of n ones and a zero is counted in one step rather than bit by bit.
// Inlined where it is used: a call would need the spectral loops' reader in memory, and
// each look-up would then wait on a reload of the bit cache.
__attribute__((always_inline)) inline int32_t ReadEscape(CAacBitReader& br, int32_t* value)
{
    const uint32_t ahead = br.Peek(kMaxEscapePrefix + 1) << (31 - kMaxEscapePrefix);
    const int n = __builtin_clz(~ahead); // at most kMaxEscapePrefix + 1: the bits below are ones
    if (n > kMaxEscapePrefix)
        return kBadElement;
    br.Consume(n + 1);
    *value = (1 << (n + 4)) + static_cast<int32_t>(br.Get(n + 4));
    return kFrameOk;
}

// Replaces a value of 16 or -16 of the escape codebook by the escape sequence that follows,
// keeping its sign.
__attribute__((always_inline)) inline int32_t ApplyEscape(CAacBitReader& br, int32_t* v)
{
    if (*v != 16 && *v != -16)
        return kFrameOk;
    int32_t e;
    if (ReadEscape(br, &e) != kFrameOk)
        return kBadElement;
    *v = *v < 0 ? -e : e;
    return kFrameOk;
}

// Spectral codewords come from look-ups of the next bits (up to kFastBits) that yield whole
// codewords together with their sign bits: the total length in bits 0-5 and the signed
// values in fields from bit 6. Zero where not even one codeword and its signs fit; the
// two-level decoding takes those.
// - The single table gives one codeword: a pair in two 6-bit fields, with kFastEscape where
//   escape sequences follow; a quad as two halves (see kQuadHalves) in 5-bit fields.
// - The twin table, for the books of short codewords, gives two where they fit (kTwinFlag
//   set), quads as four halves and pairs in four 6-bit fields; that halves the chain of
//   dependent look-ups there. Books of longer codewords rarely fit two, and their larger
//   tables would only crowd the cache.
// The length sits at the bottom so the entry itself is the shift count (a 64-bit shift
// takes its count's low six bits): no extraction between one look-up and the next. Twelve
// bits leave fewer of the escape codebook's codewords to the slower path than eleven.
constexpr int kFastBits = 12;
// Bits a book's look-ups take: all of kFastBits only for the books of the longest codewords
// (10 and the escape codebook), which would otherwise fall to the two-level path; the other
// books' codewords mostly fit in ten, and their tables then take a quarter of the space, so
// the few a stream uses stay in the first-level cache beside the spectrum.
inline int FastBitsOf(int cb)
{
    return cb >= 10 ? kFastBits : 10;
}
constexpr uint32_t kFastEscape = 1u << 31;
constexpr uint32_t kTwinFlag = 1u << 30;

inline bool IsQuadBook(int cb)
{
    return cb <= 4;
}

// The value pairs of quad codebooks (each value -2 to 2), by (first + 2) x 5 + second + 2: a
// look-up gives a quad as two indices here, written with two 8-byte moves instead of four
// values taken apart and stored one by one. Padded to the 32 a 5-bit index can name.
struct QuadHalves {
    int32_t v[32][2];
};
constexpr QuadHalves MakeQuadHalves()
{
    QuadHalves h{};
    for (int i = 0; i < 25; ++i) {
        h.v[i][0] = i / 5 - 2;
        h.v[i][1] = i % 5 - 2;
    }
    return h;
}
constexpr QuadHalves kQuadHalves = MakeQuadHalves();
constexpr int kQuadHalfBits = 5;

inline uint32_t QuadHalfIndex(int32_t first, int32_t second)
{
    return static_cast<uint32_t>((first + 2) * 5 + second + 2);
}

// Half k of the quads in `entry` to out[0..1].
__attribute__((always_inline)) inline void PutQuadHalf(int32_t* out, uint32_t entry, int k)
{
    memcpy(out, kQuadHalves.v[(entry >> (6 + kQuadHalfBits * k)) & 31], sizeof(kQuadHalves.v[0]));
}
inline bool IsTwinBook(int cb)
{
    return cb == 1 || cb == 2 || cb == 6;
}

// Decodes one codeword with its signs from the top of `prefix` (`bits` wide, at least
// kHuffPrimaryBits or the missing low bits read as zero). Answers the number of values
// written to v (4 or 2) and the bits taken in *taken, or 0 when it does not fit.
int DecodeAhead(int cb, uint32_t prefix, int bits, int* taken, int32_t* v)
{
    int length = 0;
    const uint32_t sym = LookAhead(kSpectralHuffman[cb], prefix, bits, &length);
    if (length == 0)
        return 0;
    const int window = bits < kHuffPrimaryBits ? kHuffPrimaryBits : bits;
    prefix <<= window - bits;
    int values = 4;
    bool isUnsigned = cb >= 3;
    if (IsQuadBook(cb)) {
        for (int k = 0; k < 4; ++k)
            v[k] = static_cast<int32_t>(sym << (16 + 4 * k)) >> 28;
    } else {
        values = 2;
        isUnsigned = cb >= 7;
        v[0] = static_cast<int32_t>(sym << 20) >> 26;
        v[1] = static_cast<int32_t>(sym << 26) >> 26;
    }
    int total = length;
    for (int k = 0; k < values && isUnsigned; ++k) {
        if (v[k] == 0)
            continue;
        if (++total > bits)
            return 0;
        if ((prefix >> (window - total)) & 1)
            v[k] = -v[k];
    }
    *taken = total;
    return values;
}

uint32_t FastEntry(int cb, uint32_t prefix)
{
    int32_t v[4];
    int taken = 0;
    const int values = DecodeAhead(cb, prefix, FastBitsOf(cb), &taken, v);
    if (values == 0)
        return 0;
    uint32_t entry = static_cast<uint32_t>(taken);
    if (cb == kEscHcb && (v[0] == 16 || v[0] == -16 || v[1] == 16 || v[1] == -16))
        entry |= kFastEscape;
    if (values == 4) {
        for (int k = 0; k < 2; ++k)
            entry |= QuadHalfIndex(v[2 * k], v[2 * k + 1]) << (6 + kQuadHalfBits * k);
        return entry;
    }
    for (int k = 0; k < values; ++k)
        entry |= (static_cast<uint32_t>(v[k]) & 0x3F) << (6 + 6 * k);
    return entry;
}

uint32_t TwinEntry(int cb, uint32_t prefix)
{
    int32_t v[8] = {};
    int first = 0;
    const int values = DecodeAhead(cb, prefix, FastBitsOf(cb), &first, v);
    if (values == 0)
        return 0;
    const int rest = FastBitsOf(cb) - first;
    int second = 0;
    const bool two = rest > 0 && DecodeAhead(cb, prefix & ((1u << rest) - 1), rest, &second, v + values) != 0;
    uint32_t entry = static_cast<uint32_t>(first + second) | (two ? kTwinFlag : 0);
    if (values == 4) {
        // Without a second codeword its halves are zeros, written and then overwritten.
        for (int k = 0; k < 4; ++k)
            entry |= QuadHalfIndex(v[2 * k], v[2 * k + 1]) << (6 + kQuadHalfBits * k);
        return entry;
    }
    for (int k = 0; k < (two ? 2 : 1) * values; ++k)
        entry |= (static_cast<uint32_t>(v[k]) & 0x3F) << (6 + 6 * k);
    return entry;
}

struct SpectralTables {
    uint32_t fast[12][1 << kFastBits];
    uint32_t twin[12][1 << kFastBits]; // for the twin books only
};

// Built once, on first use, from the two-level tables; fetched once a channel, not a band.
const SpectralTables& SpectralFastTables()
{
    static const struct Tables {
        SpectralTables t{};
        Tables()
        {
            for (int c = 1; c < 12; ++c) {
                for (uint32_t p = 0; p < (1u << FastBitsOf(c)); ++p) {
                    t.fast[c][p] = FastEntry(c, p);
                    if (IsTwinBook(c))
                        t.twin[c][p] = TwinEntry(c, p);
                }
            }
        }
    } tables;
    return tables.t;
}

inline int32_t FastValue(uint32_t entry, int k)
{
    return static_cast<int32_t>(entry << (20 - 6 * k)) >> 26;
}
inline int FastLength(uint32_t entry)
{
    return static_cast<int>(entry & 63);
}

// One quad (codebooks 1-4) at out[0..3].
__attribute__((always_inline)) inline void DecodeQuad(CAacBitReader& br, const uint32_t* fast, int bits,
                                                      const uint32_t* table, bool isUnsigned, int32_t* out)
{
    const uint32_t entry = fast[br.Peek(bits)];
    if (entry != 0) {
        br.Consume(FastLength(entry));
        PutQuadHalf(out, entry, 0);
        PutQuadHalf(out + 2, entry, 1);
        return;
    }
    const uint32_t sym = br.Huffman(table, kHuffPrimaryBits);
    int32_t v[4];
    int nonzero = 0;
    for (int k = 0; k < 4; ++k) {
        v[k] = static_cast<int32_t>(sym << (16 + 4 * k)) >> 28;
        nonzero += v[k] != 0;
    }
    if (isUnsigned) {
        // One sign bit per non-zero value, in order, 1 meaning negative; applied
        // through masks, since the signs are as good as random.
        uint32_t signs = br.GetAfterCodeword(nonzero) << ((32 - nonzero) & 31);
        for (int k = 0; k < 4; ++k) {
            const uint32_t taken = v[k] != 0;
            const int32_t neg = -static_cast<int32_t>(taken & (signs >> 31));
            v[k] = (v[k] ^ neg) - neg;
            signs <<= taken;
        }
    }
    for (int k = 0; k < 4; ++k)
        out[k] = v[k];
}

// One pair (codebooks 5-11) at out[0..1].
__attribute__((always_inline)) inline int32_t DecodePair(CAacBitReader& br, const uint32_t* fast, int bits,
                                                         const uint32_t* table, int cb, int32_t* out)
{
    const uint32_t entry = fast[br.Peek(bits)];
    if (entry != 0) {
        br.Consume(FastLength(entry));
        int32_t y = FastValue(entry, 0);
        int32_t z = FastValue(entry, 1);
        // The escapes follow the codeword's sign bits, y's first.
        if ((entry & kFastEscape) && (ApplyEscape(br, &y) != kFrameOk || ApplyEscape(br, &z) != kFrameOk)) {
            return kBadElement;
        }
        out[0] = y;
        out[1] = z;
        return kFrameOk;
    }
    const uint32_t sym = br.Huffman(table, kHuffPrimaryBits);
    int32_t y = static_cast<int32_t>(sym << 20) >> 26;
    int32_t z = static_cast<int32_t>(sym << 26) >> 26;
    if (cb >= 7) {
        // Sign bits of the non-zero values (y first), then the escapes; the signs are
        // applied through masks rather than branches.
        const uint32_t hasY = y != 0;
        const uint32_t hasZ = z != 0;
        const uint32_t signs = br.GetAfterCodeword(static_cast<int>(hasY + hasZ));
        const int32_t negY = -static_cast<int32_t>(hasY & (signs >> hasZ));
        const int32_t negZ = -static_cast<int32_t>(hasZ & signs);
        if (cb == kEscHcb && (y == 16 || z == 16)) {
            if (y == 16 && ReadEscape(br, &y) != kFrameOk)
                return kBadElement;
            if (z == 16 && ReadEscape(br, &z) != kFrameOk)
                return kBadElement;
        }
        y = (y ^ negY) - negY;
        z = (z ^ negZ) - negZ;
    }
    out[0] = y;
    out[1] = z;
    return kFrameOk;
}

// Decodes `count` values (a multiple of 4) of one band, or of bands in a row, coded with
// codebook `cb`. A twin look-up always writes two codewords' worth of values and advances by
// what it took; it stops where a second codeword would lie past the values asked for.
__attribute__((always_inline)) inline int32_t DecodeBand(CAacBitReader& br, const SpectralTables& tables, int cb,
                                                         int32_t* out, int count)
{
    if (cb == kZeroHcb || cb >= kReservedHcb) {
        memset(out, 0, sizeof(int32_t) * static_cast<size_t>(count));
        return kFrameOk;
    }
    const uint32_t* table = kSpectralHuffman[cb];
    const uint32_t* fast = tables.fast[cb];
    const uint32_t* twin = tables.twin[cb];
    const int bits = FastBitsOf(cb);
    int i = 0;
    if (IsQuadBook(cb)) {
        const bool isUnsigned = cb >= 3;
        if (IsTwinBook(cb)) {
            while (i + 8 <= count) {
                const uint32_t entry = twin[br.Peek(bits)];
                if (entry == 0) {
                    DecodeQuad(br, fast, bits, table, isUnsigned, out + i);
                    i += 4;
                    continue;
                }
                br.Consume(FastLength(entry));
                for (int k = 0; k < 4; ++k)
                    PutQuadHalf(out + i + 2 * k, entry, k);
                i += entry & kTwinFlag ? 8 : 4;
            }
        }
        for (; i < count; i += 4)
            DecodeQuad(br, fast, bits, table, isUnsigned, out + i);
        return kFrameOk;
    }
    if (IsTwinBook(cb)) {
        while (i + 4 <= count) {
            const uint32_t entry = twin[br.Peek(bits)];
            if (entry == 0) {
                if (DecodePair(br, fast, bits, table, cb, out + i) != kFrameOk)
                    return kBadElement;
                i += 2;
                continue;
            }
            br.Consume(FastLength(entry));
            for (int k = 0; k < 4; ++k)
                out[i + k] = FastValue(entry, k);
            i += entry & kTwinFlag ? 4 : 2;
        }
    }
    for (; i < count; i += 2) {
        if (DecodePair(br, fast, bits, table, cb, out + i) != kFrameOk)
            return kBadElement;
    }
    return kFrameOk;
}

// One run of bands coded with codebook kCb, in a function of its own for each book: the
// reader is copied into this small frame, where the compiler keeps its cache in registers
// through the loop. Inlined into the whole spectral reader, the loops of all books together
// left the cache and its bit count on the stack, and every look-up then waited on a store
// and a reload of them.
template <int kCb>
__attribute__((noinline)) int32_t DecodeRun(CAacBitReader& br, const SpectralTables& tables, int32_t* out, int count)
{
    CAacBitReader local = br;
    const int32_t r = DecodeBand(local, tables, kCb, out, count);
    br = local;
    return r;
}

using RunDecoder = int32_t (*)(CAacBitReader&, const SpectralTables&, int32_t*, int);

// By codebook; the books without spectral codewords (zero, reserved, noise, intensity) fill zeros.
const RunDecoder kRunDecoders[16] = {
    DecodeRun<0>, DecodeRun<1>, DecodeRun<2>,  DecodeRun<3>,  DecodeRun<4>, DecodeRun<5>, DecodeRun<6>, DecodeRun<7>,
    DecodeRun<8>, DecodeRun<9>, DecodeRun<10>, DecodeRun<11>, DecodeRun<0>, DecodeRun<0>, DecodeRun<0>, DecodeRun<0>};

int32_t ReadSpectralBands(CAacBitReader& br, ChannelData& c, int sfIndex)
{
    const IcsInfo& ics = c.ics;
    const SpectralTables& fast = SpectralFastTables();
    if (ics.windowSequence == kEightShort) {
        const uint16_t* swb = kSwbOffsetShort[sfIndex];
        int window = 0;
        for (int g = 0; g < ics.numWindowGroups; ++g) {
            for (int b = 0; b < ics.maxSfb; ++b) {
                const RunDecoder decode = kRunDecoders[c.codebook[g * 15 + b] & 15];
                for (int w = 0; w < ics.windowGroupLength[g]; ++w) {
                    int32_t* out = c.coef + (window + w) * 128 + swb[b];
                    if (decode(br, fast, out, swb[b + 1] - swb[b]) != kFrameOk)
                        return kBadElement;
                }
            }
            window += ics.windowGroupLength[g];
        }
        for (int w = 0; w < 8; ++w) {
            memset(c.coef + w * 128 + swb[ics.maxSfb], 0, sizeof(int32_t) * (128 - swb[ics.maxSfb]));
        }
        return kFrameOk;
    }
    // A long window's bands lie one after the other, so the bands of a section are decoded
    // as one run: codewords never straddle a band, whose width is a multiple of four, and the
    // narrow low bands of the higher rates no longer pay a call each.
    const uint16_t* swb = kSwbOffsetLong[sfIndex];
    for (int s = 0, b = 0; s < c.sectionCount; ++s) {
        const int end = c.sectionEnd[s];
        if (kRunDecoders[c.codebook[b] & 15](br, fast, c.coef + swb[b], swb[end] - swb[b]) != kFrameOk) {
            return kBadElement;
        }
        b = end;
    }
    memset(c.coef + swb[ics.maxSfb], 0, sizeof(int32_t) * (1024 - swb[ics.maxSfb]));
    if (c.pulse.present) {
        int pos = swb[c.pulse.startSfb];
        for (int i = 0; i < c.pulse.count; ++i) {
            pos += c.pulse.offset[i];
            c.coef[pos] += c.coef[pos] > 0 ? c.pulse.amp[i] : -c.pulse.amp[i];
        }
    }
    return kFrameOk;
}

// Every value is written, the bands without codewords as zeros, rather than clearing the
// whole spectrum first.
int32_t ReadSpectralData(CAacBitReader& br, ChannelData& c, int sfIndex)
{
    const int32_t r = ReadSpectralBands(br, c, sfIndex);
    // A broken element leaves no half-read spectrum behind.
    if (r != kFrameOk)
        memset(c.coef, 0, sizeof(c.coef));
    return r;
}

} // namespace

int32_t ReadIcsInfo(CAacBitReader& br, IcsInfo& ics, int sfIndex)
{
    ics.reservedBit = static_cast<uint8_t>(br.Bit());
    ics.windowSequence = static_cast<uint8_t>(br.Get(2));
    ics.windowShape = static_cast<uint8_t>(br.Bit());
    ics.predictorDataPresent = 0;
    if (ics.windowSequence == kEightShort) {
        ics.maxSfb = static_cast<uint8_t>(br.Get(4));
        ics.scaleFactorGrouping = static_cast<uint8_t>(br.Get(7));
        ics.numWindowGroups = 1;
        ics.windowGroupLength[0] = 1;
        for (int bit = 6; bit >= 0; --bit) {
            if (ics.scaleFactorGrouping & (1 << bit)) {
                ++ics.windowGroupLength[ics.numWindowGroups - 1];
            } else {
                ics.windowGroupLength[ics.numWindowGroups++] = 1;
            }
        }
    } else {
        ics.maxSfb = static_cast<uint8_t>(br.Get(6));
        ics.predictorDataPresent = static_cast<uint8_t>(br.Bit());
        if (ics.predictorDataPresent) {
            ics.predictorReset = static_cast<uint8_t>(br.Bit());
            if (ics.predictorReset)
                ics.predictorResetGroup = static_cast<uint8_t>(br.Get(5));
            const int bands = ics.maxSfb < kPredSfbMax[sfIndex] ? ics.maxSfb : kPredSfbMax[sfIndex];
            for (int b = 0; b < bands; ++b)
                ics.predictionUsed[b] = static_cast<uint8_t>(br.Bit());
        }
        ics.numWindowGroups = 1;
        ics.windowGroupLength[0] = 1;
    }
    if (ics.maxSfb > NumBands(ics, sfIndex))
        return kBadElement;
    return kFrameOk;
}

int32_t ReadChannelStream(AAC_DEC_Context* ctx, CAacBitReader& br, int channel, bool commonWindow)
{
    AAC_DEC_State& st = *ctx->state;
    ChannelData& c = st.ch[channel];
    const int sfIndex = st.sfIndex;
    const int globalGain = static_cast<int>(br.Get(8));
    if (commonWindow) {
        if (channel == 1)
            c.ics = st.ch[0].ics;
    } else {
        const int32_t r = ReadIcsInfo(br, c.ics, sfIndex);
        if (r != kFrameOk)
            return r;
    }
    int32_t r = ReadSectionData(br, c);
    if (r != kFrameOk)
        return r;
    ReadScaleFactors(br, c, globalGain);
    if ((r = ReadPulseData(br, c, sfIndex)) != kFrameOk)
        return r;
    if ((r = ReadTnsData(br, c)) != kFrameOk)
        return r;
    if (br.Bit())
        SkipGainControlData(br, c.ics);
    if ((r = ReadSpectralData(br, c, sfIndex)) != kFrameOk)
        return r;
    if (br.Overrun())
        return kNeedMore;
    ctx->shortReorder[channel] = 0;
    ctx->tnsUsed |= c.tns.present;
    return kFrameOk;
}

} // namespace sonvel
