// VOP and macroblock decoding of CDecoder: I- and P-VOPs, video packets, intra
// blocks with AC/DC prediction, motion vectors, frame and field motion
// compensation and the inter residual.
#include "CDecoder.h"

#include "CBitReader.h"
#include "CoefficientReading.h"
#include "ImagePlanes.h"
#include "Prediction.h"
#include "Reconstruction.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace lumacor {

namespace {

const int32_t kDquant[4] = {-1, -2, 1, 2};

// How many macroblocks ahead the reference is asked for: far enough for the rows to arrive
// from the outer caches before that macroblock predicts.
constexpr int32_t kPrefetchAhead = 4;

// Quantisers up to this one code nearly every row of an inter block (see idctPairAddDense).
constexpr int32_t kDenseQuant = 2;

inline int32_t ClampQuant(int32_t q)
{
    return q < 1 ? 1 : (q > 31 ? 31 : q);
}

inline int32_t Clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : (v > high ? high : v);
}

// Chroma vector from a luma vector (one-vector macroblocks and field vectors).
inline int32_t ChromaFromLuma(int32_t v)
{
    return (v >> 1) | (v & 1);
}

// Chroma vector from the sum of four luma vectors.
inline int32_t ChromaFromSum(int32_t s)
{
    static const int32_t kRound[16] = {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1};
    return (s >> 3) + kRound[s & 15];
}

// The window of a plane that the caller's buffer and the edge extension cover.
struct PlaneWindow {
    int32_t pitch;       // bytes between rows of the predicted picture (or field)
    int32_t width;       // picture columns rounded up to whole blocks
    int32_t height;      // picture rows (or field rows) rounded up to whole blocks
    int32_t leftBorder;  // replicated columns left of the picture
    int32_t rightBorder; // replicated columns right of it
    int32_t border;      // replicated rows above and below
};

// The window of a whole plane (not a field) of `width` x `height` whole blocks.
PlaneWindow FrameWindow(int32_t pitch, int32_t width, int32_t height, int32_t border)
{
    return {pitch, width, height, border, Clamp(pitch - border - width, 0, border), border};
}

// Where a `columns` x `rows` prediction at (bx, by) displaced by the half-sample vector
// `mv` reads, as an offset from the plane's origin. A source beyond the replicated border
// is moved back into it: every pixel out there equals the nearest edge pixel, so the
// result is unchanged.
ptrdiff_t SourceOffset(const PlaneWindow& w, int32_t bx, int32_t by, MotionVector mv, int32_t columns, int32_t rows)
{
    const int32_t ix = Clamp(bx + (mv.x >> 1), -w.leftBorder, w.width + w.rightBorder - (columns + 1));
    const int32_t iy = Clamp(by + (mv.y >> 1), -w.border, w.height + w.border - (rows + 1));
    return static_cast<ptrdiff_t>(iy) * w.pitch + ix;
}

// Fetches a block of `rows` rows (8 wide, or 16 x 16) at (bx, by) displaced by a
// half-sample vector.
// Forced inline: every call passes its size as a constant, which leaves one of the three
// switches; the call itself, every P macroblock, cost about as much as choosing.
__attribute__((always_inline)) inline void Predict(uint8_t* dst, const uint8_t* refOrigin, const PlaneWindow& w,
                                                   int32_t bx, int32_t by, MotionVector mv, int32_t rows,
                                                   int32_t rounding)
{
    const ReconstructionTable& rt = g_reconstruction;
    const uint8_t* src = refOrigin + SourceOffset(w, bx, by, mv, rows == 16 ? 16 : 8, rows);
    const int32_t kind = ((mv.x & 1) != 0 ? 1 : 0) | ((mv.y & 1) != 0 ? 2 : 0);
    if (rows == 16) {
        switch (kind) {
        case 0:
            rt.copyBlock16x16(dst, src, w.pitch);
            break;
        case 1:
            rt.halfpelH16x16(dst, src, w.pitch, rounding);
            break;
        case 2:
            rt.halfpelV16x16(dst, src, w.pitch, rounding);
            break;
        default:
            rt.halfpelHV16x16(dst, src, w.pitch, rounding);
            break;
        }
        return;
    }
    if (rows == 8) {
        switch (kind) {
        case 0:
            rt.copyBlock8x8(dst, src, w.pitch);
            break;
        case 1:
            rt.halfpelH8x8(dst, src, w.pitch, rounding);
            break;
        case 2:
            rt.halfpelV8x8(dst, src, w.pitch, rounding);
            break;
        default:
            rt.halfpelHV8x8(dst, src, w.pitch, rounding);
            break;
        }
        return;
    }
    switch (kind) {
    case 0:
        rt.copyBlock8x4(dst, src, w.pitch);
        break;
    case 1:
        rt.halfpelH8x4(dst, src, w.pitch, rounding);
        break;
    case 2:
        rt.halfpelV8x4(dst, src, w.pitch, rounding);
        break;
    default:
        rt.halfpelHV8x4(dst, src, w.pitch, rounding);
        break;
    }
}

// Both chroma blocks of a macroblock at (bx, by) displaced by `mv`, placed as Predict
// places an 8 x 8 block; the two planes share the window.
inline void PredictChroma(uint8_t* dstU, uint8_t* dstV, const uint8_t* refU, const uint8_t* refV, const PlaneWindow& w,
                          int32_t bx, int32_t by, MotionVector mv, int32_t rounding)
{
    const ptrdiff_t from = SourceOffset(w, bx, by, mv, 8, 8);
    g_reconstruction.predictTwo8x8[(mv.x & 1) | ((mv.y & 1) << 1)](dstU, dstV, refU + from, refV + from, w.pitch,
                                                                   rounding);
}

// A hint to bring the line holding `p` into the caches. The compiler takes a function made of
// nothing but __builtin_prefetch for one without effects and drops every call to it, so on
// x86 the instruction is written out.
inline void PrefetchLine(const uint8_t* p)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*p));
#else
    __builtin_prefetch(p);
#endif
}

// Asks the caches for the lines that `Rows` rows of `Width` bytes from `p` on (at most 64)
// touch and the same rows `Width` bytes further left do not: the macroblock left of the one
// asked for, a call before, asked for those (along a row; the first few of a row are left to
// the caches, as before). Only the line of a row's last byte can be new,
// when that byte lies within the line's first `Width` bytes. A stride of whole lines puts every
// row at the same place in its line, one of half lines every second row: one test serves
// them all.
template <int32_t Rows, int32_t Width>
__attribute__((always_inline)) inline void PrefetchNewLines(const uint8_t* p, int32_t stride)
{
    const uint8_t* end = p + Width - 1;
    const auto isNew = [](const uint8_t* q) { return (reinterpret_cast<uintptr_t>(q) & 63) < Width; };
    if ((stride & 63) == 0) {
        if (isNew(end)) {
#pragma GCC unroll 17
            for (int32_t row = 0; row < Rows; ++row) {
                PrefetchLine(end + static_cast<ptrdiff_t>(row) * stride);
            }
        }
        return;
    }
    if ((stride & 31) == 0) {
        // Rows 0, 2, 4 ... lie at one place in their lines, rows 1, 3, 5 ... half a line on.
        if (isNew(end)) {
#pragma GCC unroll 9
            for (int32_t row = 0; row < Rows; row += 2) {
                PrefetchLine(end + static_cast<ptrdiff_t>(row) * stride);
            }
        }
        if (isNew(end + stride)) {
#pragma GCC unroll 9
            for (int32_t row = 1; row < Rows; row += 2) {
                PrefetchLine(end + static_cast<ptrdiff_t>(row) * stride);
            }
        }
        return;
    }
    for (int32_t row = 0; row < Rows; ++row, end += stride) {
        if (isNew(end)) {
            PrefetchLine(end);
        }
    }
}

// How far ahead of the reader the packet's data is asked for: a few macroblocks' codes.
constexpr int64_t kDataAhead = 512;

// A packet is read once, front to back, and mostly comes from beyond the nearer caches at any
// picture size; the line a few macroblocks on is asked for, so that the codes are there when
// the reader gets to them. One request a macroblock costs next to nothing.
inline void PrefetchData(const CBitReader& reader)
{
    const int64_t at = reader.BytePosition() + kDataAhead;
    if (at < reader.Length()) {
        PrefetchLine(reader.Data() + at);
    }
}

// Single 8 x 8 predictions (four-vector luma blocks and their chroma) start no
// further out than `low` and no further than the picture's last column or row
// plus one, where the half sample toward the outside is dropped. For pictures of
// whole macroblocks this changes nothing (everything out there is edge); for other
// sizes it predicts as the common encoders do, which keeps their streams free of
// drift.
MotionVector LimitToPicture(MotionVector mv, int32_t bx, int32_t by, int32_t low, int32_t width, int32_t height)
{
    auto limit = [low](int32_t v, int32_t origin, int32_t high) {
        int32_t position = origin + (v >> 1);
        int32_t half = v & 1;
        if (position < low) {
            position = low;
        } else if (position >= high) {
            position = high;
            half = 0;
        }
        return 2 * (position - origin) + half;
    };
    return {limit(mv.x, bx, width), limit(mv.y, by, height)};
}

// How a macroblock's coded inter blocks go through the pair transforms, for each of the 64
// coded block patterns: worked out once, not per macroblock with a test per block, which
// the predictor misses on most macroblocks as the patterns change.
enum CodedPairKind : uint8_t {
    // Two luma blocks side by side (0 and 1, or 2 and 3): a row of both is one 16-byte row.
    kPairSide,
    // Two blocks apart.
    kPairApart,
    // An odd last block with the spare samples as its partner: a macroblock has six blocks
    // and every one not read is zero, whose transform adds nothing to the spare samples it
    // writes. One fused pass costs less than the single-block transform with its add and
    // clearing behind it. A last luma block 0 or 2 with an uncoded block right of it takes
    // that block as its side partner instead (kPairSide): adding nothing leaves it as it is.
    kPairSpare,
};

struct CodedPair {
    uint8_t first; // block numbers, 0 to 5
    uint8_t second;
    CodedPairKind kind;
};

struct CodedPairs {
    int32_t blocks; // coded blocks, read one after the other
    int32_t pairs;
    CodedPair pair[3];
};

struct CodedPairTable {
    CodedPairs patterns[64];

    // Block i is bit 5 - i of the pattern.
    CodedPairTable() : patterns()
    {
        for (int32_t cbp = 0; cbp < 64; ++cbp) {
            uint8_t coded[6] = {};
            int32_t count = 0;
            for (int32_t block = 0; block < 6; ++block) {
                if ((cbp & (32 >> block)) != 0) {
                    coded[count++] = static_cast<uint8_t>(block);
                }
            }
            CodedPairs& plan = patterns[cbp];
            plan.blocks = count;
            plan.pairs = (count + 1) / 2;
            for (int32_t n = 0; n < plan.pairs; ++n) {
                const uint8_t a = coded[2 * n];
                CodedPair& pair = plan.pair[n];
                pair.first = a;
                if (2 * n + 1 < count) {
                    const uint8_t b = coded[2 * n + 1];
                    pair.second = b;
                    pair.kind = a < 4 && (a & 1) == 0 && b == a + 1 ? kPairSide : kPairApart;
                } else {
                    pair.second = a;
                    pair.kind = a == 0 || a == 2 ? kPairSide : kPairSpare;
                }
            }
        }
    }
};

const CodedPairTable kCodedPairs;

} // namespace

bool CDecoder::CheckResyncMarker(const CBitReader& reader, int32_t extraBits) const
{
    const int n = reader.BitsToByteBoundary();
    const int markerBits = 17 + extraBits;
    const uint32_t bits = reader.PeekBits(n + markerBits);
    const uint32_t expected = ((((1u << (n - 1)) - 1u)) << markerBits) | 1u;
    return bits == expected;
}

bool CDecoder::ReadVideoPacketHeader(CBitReader& reader, int32_t extraBits, int32_t* macroblock, int32_t* quant)
{
    reader.SkipBits(reader.BitsToByteBoundary());
    reader.SkipBits(17 + extraBits);
    const int32_t count = m_mbWidth * m_mbHeight;
    const int32_t numberBits = SignificantBits(static_cast<uint32_t>(count - 1));
    *macroblock = numberBits > 0 ? static_cast<int32_t>(reader.ReadBits(numberBits)) : 0;
    *quant = ClampQuant(static_cast<int32_t>(reader.ReadBits(m_stream.quantBits)));
    if (reader.ReadBit()) {
        // Header extension: a copy of the VOP header's timing and coding fields,
        // which this decoder already has; read past it.
        while (reader.ReadBit() != 0) {
            if (reader.BytePosition() > reader.Length()) {
                return false;
            }
        }
        reader.SkipBits(1);
        reader.SkipBits(m_stream.timeIncrementBits);
        reader.SkipBits(1);
        const uint32_t type = reader.ReadBits(2);
        reader.SkipBits(3); // intra_dc_vlc_thr
        if (type != 0) {
            reader.SkipBits(3);
        }
        if (type == 2) {
            reader.SkipBits(3);
        }
    }
    return true;
}

void CDecoder::PlaceBlocks()
{
    const int32_t s = m_current.yStride;
    const int32_t c = m_current.uStride;
    for (int32_t field = 0; field < 2; ++field) {
        for (int32_t block = 0; block < 6; ++block) {
            BlockPlace& p = m_blockPlaces[field][block];
            if (block >= 4) {
                p = {block == 4 ? m_current.u : m_current.v, static_cast<ptrdiff_t>(8) * c, 8, c};
                continue;
            }
            // Field blocks take every second row, the bottom ones starting a row down.
            const ptrdiff_t down = field != 0 ? (block >> 1) : 8 * (block >> 1);
            p = {m_current.y + down * s + 8 * (block & 1), static_cast<ptrdiff_t>(16) * s, 16, field != 0 ? 2 * s : s};
        }
    }
}

inline uint8_t* CDecoder::BlockDestination(int32_t block, int32_t x, int32_t y, bool fieldDct, int32_t* stride) const
{
    const BlockPlace& p = m_blockPlaces[fieldDct ? 1 : 0][block];
    *stride = p.stride;
    return p.origin + y * p.rowStep + x * p.columnStep;
}

// Each of the six blocks predicts from its neighbours, reads its DC and levels and stores its
// predictors: small steps that, as calls, cost about as much as their work, inlined here by
// the flattening of the caller. The blocks' bits come from `in` one after the other, with
// nothing between one block's last code and the next block's DC but the prediction, which
// waits for no bits.
template <typename Bits>
int32_t CDecoder::ReadIntraBlocks(Bits& in, MacroblockInfo& mb, int32_t x, int32_t y, bool acPred, int32_t cbp,
                                  int32_t quant, int32_t dcThreshold, int32_t bound)
{
    const ReconstructionTable& rt = g_reconstruction;
    // The H.263 method's levels are dequantised as they are read; the MPEG method's wait for the
    // whole block, as its matrix weighs every position.
    const bool h263 = m_stream.quantType == 0;
    // Filled by AcDcStore before a block reads it; zeroed so that GCC, compiling this file
    // alone, sees no read of an uninitialised value through the reference.
    IntraEdges own{};
    const IntraSources sources = SelectIntraSources(m_tables[m_currentTable], x, y, m_mbWidth, quant, bound, own);
    const DcScale& lumaScale = DcScaleOf(quant, true);
    const DcScale& chromaScale = DcScaleOf(quant, false);
    for (int32_t i = 0; i < 6; ++i) {
        const bool luma = i < 4;
        const DcScale& scale = luma ? lumaScale : chromaScale;
        alignas(16) int16_t predictors[8];
        const int32_t direction = IntraPredict(sources, i, quant, scale, acPred, predictors);
        mb.acpredDirections[i] = static_cast<int8_t>(acPred ? direction : 0);
        int16_t* coefficients = m_residual + 64 * i;
        // The H.263 method keeps the first row and column of the levels alone, the MPEG method
        // the whole block.
        alignas(16) int16_t edges[16] = {};
        int16_t* levels = edges;
        if (!h263) {
            ClearBlock(m_levels);
            levels = m_levels;
        }
        int32_t first = 0;
        if (quant < dcThreshold) {
            const int32_t dc = ReadIntraDc(in, luma);
            if (dc == INT32_MIN) {
                return i;
            }
            levels[0] = static_cast<int16_t>(dc);
            first = 1;
        }
        if ((cbp & (32 >> i)) != 0) {
            const int32_t scan = m_vop.alternateVerticalScan ? 2 : mb.acpredDirections[i];
            const int32_t fault = h263 ? ReadIntraBlockH263(m_waterMark, in, edges, coefficients, scan, first, quant)
                                       : ReadIntraBlock(m_waterMark, in, m_levels, kScanTables[scan], first);
            if (fault != 0) {
                // The block read in part is not shown, and the next macroblock needs it zero.
                ClearBlock(coefficients);
                return i;
            }
        }
        if (h263) {
            AcDcStoreH263(mb, own, i, edges, coefficients, quant, scale.scaler, predictors);
        } else {
            AcDcStore(mb, own, i, m_levels, scale.scaler, predictors);
            rt.iquantMpegIntra(coefficients, m_levels, static_cast<uint32_t>(quant),
                               static_cast<uint32_t>(scale.scaler), m_stream.intraMatrix);
        }
    }
    return 6;
}

// The blocks' bits are read from the data itself where it has room for the largest macroblock,
// else through the reader. The six blocks are dequantised first and transformed two at a time
// afterwards; the prediction from the neighbours works on levels, never on the pictures'
// samples. After a fault the blocks read before it are still written, as one at a time would.
__attribute__((flatten)) int32_t CDecoder::DecodeIntraMacroblock(MacroblockInfo& mb, int32_t x, int32_t y, bool acPred,
                                                                 int32_t cbp, CBitReader& reader, int32_t quant,
                                                                 int32_t dcThreshold, int32_t bound)
{
    int32_t blocks = 0;
    if (reader.HasRoomFor(kMaxIntraMacroblockBits)) {
        DirectBits in(reader);
        blocks = ReadIntraBlocks(in, mb, x, y, acPred, cbp, quant, dcThreshold, bound);
        in.Finish(reader);
    } else {
        CheckedBits in(reader);
        blocks = ReadIntraBlocks(in, mb, x, y, acPred, cbp, quant, dcThreshold, bound);
        in.Finish(reader);
    }
    const ReconstructionTable& rt = g_reconstruction;
    const bool fieldDct = mb.fieldDct != 0;
    int32_t n = 0;
    for (; n + 1 < blocks; n += 2) {
        int32_t stride0 = 0;
        int32_t stride1 = 0;
        uint8_t* dst0 = BlockDestination(n, x, y, fieldDct, &stride0);
        uint8_t* dst1 = BlockDestination(n + 1, x, y, fieldDct, &stride1);
        // Luma blocks 0 and 1, and 2 and 3, lie side by side in frame and field order.
        (n < 4 ? rt.idctPairStoreSide : rt.idctPairStore)(m_residual + 64 * n, dst0, stride0, dst1, stride1);
    }
    if (n < blocks) {
        int32_t stride = 0;
        uint8_t* dst = BlockDestination(n, x, y, fieldDct, &stride);
        rt.idct8x8(m_residual + 64 * n);
        rt.storeBlock(dst, m_residual + 64 * n, stride);
        // The inter macroblocks read their levels into blocks they expect zero.
        ClearBlock(m_residual + 64 * n);
    }
    if (blocks < 6) {
        std::printf("%s:%d get_intra_block ERROR\n", __FILE__, __LINE__);
        return -1;
    }
    return 0;
}

// The picture being decoded is the next one's reference, whose borders must repeat its edges.
// Each macroblock row gets its sides as soon as the row is done, while its samples are still
// in the caches, instead of in a pass over the whole picture before the next one.
void CDecoder::ExtendRows(int32_t* extended, int32_t upTo) const
{
    if (upTo > *extended) {
        ImageExtendSides(ImagePlanes{m_current.y, m_current.u, m_current.v}, m_current.yStride, m_width, *extended,
                         upTo);
        *extended = upTo;
    }
}

void CDecoder::FinishEdges(int32_t extended) const
{
    ExtendRows(&extended, m_mbHeight);
    ImageExtendTopBottom(ImagePlanes{m_current.y, m_current.u, m_current.v}, m_current.yStride, m_width, m_height);
}

int32_t CDecoder::DecodeIVop(CBitReader& reader, const VopParameters& vop)
{
    m_vop = vop;
    PlaceBlocks();
    MacroblockInfo* table = m_tables[m_currentTable];
    const int32_t count = m_mbWidth * m_mbHeight;
    int32_t quant = vop.quant;
    int32_t bound = 0;
    int32_t extended = 0; // macroblock rows whose borders are filled
    // The position follows the index without a division per macroblock; a packet header
    // sets both anew.
    int32_t x = -1;
    int32_t y = 0;
    for (int32_t index = 0; index < count; ++index) {
        if (++x == m_mbWidth) {
            x = 0;
            ++y;
        }
        if (reader.BytePosition() > reader.Length()) {
            std::printf("Iframe stream of macroblock(%d,%d) finished\n", x, y);
            return -1;
        }
        while (reader.PeekBits(9) == 1) {
            reader.SkipBits(9);
        }
        if (CheckResyncMarker(reader, 0)) {
            int32_t n = 0;
            if (!ReadVideoPacketHeader(reader, 0, &n, &quant)) {
                return -1;
            }
            x = n % m_mbWidth;
            y = n / m_mbWidth;
            if (n > count - 1) {
                std::printf("macroblock (%d, %d) out of range (%d, %d)\n", x, y, m_mbWidth, m_mbHeight);
                return -1;
            }
            if (n < index) {
                std::printf("macroblock (%d, %d) goes back in the picture\n", x, y);
                return -1;
            }
            index = n;
            bound = n;
        }
        ExtendRows(&extended, y);
        PrefetchData(reader);
        if (m_prefetch && x + kPrefetchAhead < m_mbWidth) {
            PrefetchDestination(x + kPrefetchAhead, y);
        }
        const int32_t mcbpc = ReadMcbpcIntra(reader);
        if (mcbpc < 0) {
            std::printf("invalid mcbpc at macroblock (%d, %d)\n", x, y);
            return -1;
        }
        MacroblockInfo& mb = table[index];
        mb.mode = mcbpc & 7;
        const int32_t cbpc = mcbpc >> 4;
        const bool acPred = reader.ReadBit() != 0;
        const int32_t cbpy = ReadCbpy(reader, true);
        if (cbpy < 0) {
            std::printf("invalid cbpy at macroblock (%d, %d)\n", x, y);
            return -1;
        }
        const int32_t cbp = (cbpy << 2) | cbpc;
        if (mb.mode == kModeIntraQ) {
            quant = ClampQuant(quant + kDquant[reader.ReadBits(2)]);
        }
        mb.quant = quant;
        std::memset(mb.mvs, 0, sizeof(mb.mvs));
        mb.fieldPred = 0;
        mb.fieldAverage = {0, 0};
        mb.fieldDct = m_stream.interlaced ? static_cast<int32_t>(reader.ReadBit()) : 0;
        if (DecodeIntraMacroblock(mb, x, y, acPred, cbp, reader, quant, vop.intraDcThreshold, bound) != 0) {
            std::printf("%s:%d decoder_mbintra ERROR\n", __FILE__, __LINE__);
            return -1;
        }
    }
    FinishEdges(extended);
    return 0;
}

void CDecoder::CopyMacroblock(int32_t x, int32_t y)
{
    const ReconstructionTable& rt = g_reconstruction;
    const int32_t s = m_current.yStride;
    const int32_t c = m_current.uStride;
    const ptrdiff_t luma = static_cast<ptrdiff_t>(16 * y) * s + 16 * x;
    const ptrdiff_t chroma = static_cast<ptrdiff_t>(8 * y) * c + 8 * x;
    // The whole luma area in one call and both chroma blocks in another, as a one-vector
    // macroblock with a zero vector is predicted.
    rt.copyBlock16x16(m_current.y + luma, m_reference.y + luma, s);
    rt.predictTwo8x8[0](m_current.u + chroma, m_current.v + chroma, m_reference.u + chroma, m_reference.v + chroma, c,
                        0);
}

void CDecoder::PrefetchReference(int32_t x, int32_t y, MotionVector mv) const
{
    const int32_t s = m_current.yStride;
    const int32_t c = m_current.uStride;
    const PlaneWindow luma = FrameWindow(s, m_mbWidth * 16, m_mbHeight * 16, kLumaBorder);
    const PlaneWindow chroma = FrameWindow(c, m_mbWidth * 8, m_mbHeight * 8, kChromaBorder);
    // Columns 1 to 16 (8) of the 17 (9) read: column 0 is the left area's last.
    PrefetchNewLines<17, 16>(m_reference.y + SourceOffset(luma, 16 * x, 16 * y, mv, 16, 16) + 1, s);
    const MotionVector cv = {ChromaFromLuma(mv.x), ChromaFromLuma(mv.y)};
    const ptrdiff_t from = SourceOffset(chroma, 8 * x, 8 * y, cv, 8, 8) + 1;
    PrefetchNewLines<9, 8>(m_reference.u + from, c);
    PrefetchNewLines<9, 8>(m_reference.v + from, c);
}

// The picture being decoded was last written two pictures ago, so at large sizes its rows
// have left the caches: every store to it would wait for its line to be read first, and the
// stores of a macroblock would fill the store buffer. Asking for the lines ahead lets those
// reads overlap the macroblocks before. The same holds for the macroblock's record at large
// sizes (m_prefetchRecords): the line its vectors and mode fill, of a table that takes turns
// with the other one picture by picture.
void CDecoder::PrefetchDestination(int32_t x, int32_t y) const
{
    if (m_prefetchRecords) {
        PrefetchLine(
            reinterpret_cast<const uint8_t*>(m_tables[m_currentTable] + static_cast<ptrdiff_t>(y) * m_mbWidth + x));
    }
    const int32_t s = m_current.yStride;
    const int32_t c = m_current.uStride;
    PrefetchNewLines<16, 16>(m_current.y + static_cast<ptrdiff_t>(16 * y) * s + 16 * x, s);
    const ptrdiff_t chroma = static_cast<ptrdiff_t>(8 * y) * c + 8 * x;
    PrefetchNewLines<8, 8>(m_current.u + chroma, c);
    PrefetchNewLines<8, 8>(m_current.v + chroma, c);
}

void CDecoder::PredictFourVectors(const MacroblockInfo& mb, int32_t x, int32_t y, int32_t rounding)
{
    const int32_t s = m_current.yStride;
    const int32_t c = m_current.uStride;
    const PlaneWindow luma = FrameWindow(s, m_mbWidth * 16, m_mbHeight * 16, kLumaBorder);
    const PlaneWindow chroma = FrameWindow(c, m_mbWidth * 8, m_mbHeight * 8, kChromaBorder);
    for (int32_t k = 0; k < 4; ++k) {
        const int32_t bx = 16 * x + 8 * (k & 1);
        const int32_t by = 16 * y + 8 * (k >> 1);
        const MotionVector v = LimitToPicture(mb.mvs[k], bx, by, -16, m_width, m_height);
        Predict(m_current.y + static_cast<ptrdiff_t>(by) * s + bx, m_reference.y, luma, bx, by, v, 8, rounding);
    }
    MotionVector cv;
    cv.x = ChromaFromSum(mb.mvs[0].x + mb.mvs[1].x + mb.mvs[2].x + mb.mvs[3].x);
    cv.y = ChromaFromSum(mb.mvs[0].y + mb.mvs[1].y + mb.mvs[2].y + mb.mvs[3].y);
    cv = LimitToPicture(cv, 8 * x, 8 * y, -8, m_width / 2, m_height / 2);
    const ptrdiff_t at = static_cast<ptrdiff_t>(8 * y) * c + 8 * x;
    PredictChroma(m_current.u + at, m_current.v + at, m_reference.u, m_reference.v, chroma, 8 * x, 8 * y, cv, rounding);
}

// Inline for the one-vector macroblocks, nearly all of a P picture: a luma area and the
// chroma pair, each one call of the primitives.
__attribute__((always_inline)) inline void CDecoder::PredictFrame(const MacroblockInfo& mb, int32_t x, int32_t y,
                                                                  int32_t rounding)
{
    if (mb.mode == kModeInter4V) {
        PredictFourVectors(mb, x, y, rounding);
        return;
    }
    const int32_t s = m_current.yStride;
    const int32_t c = m_current.uStride;
    const PlaneWindow luma = FrameWindow(s, m_mbWidth * 16, m_mbHeight * 16, kLumaBorder);
    const PlaneWindow chroma = FrameWindow(c, m_mbWidth * 8, m_mbHeight * 8, kChromaBorder);
    const MotionVector mv = mb.mvs[0];
    Predict(m_current.y + static_cast<ptrdiff_t>(16 * y) * s + 16 * x, m_reference.y, luma, 16 * x, 16 * y, mv, 16,
            rounding);
    const MotionVector cv = {ChromaFromLuma(mv.x), ChromaFromLuma(mv.y)};
    const ptrdiff_t at = static_cast<ptrdiff_t>(8 * y) * c + 8 * x;
    PredictChroma(m_current.u + at, m_current.v + at, m_reference.u, m_reference.v, chroma, 8 * x, 8 * y, cv, rounding);
}

void CDecoder::PredictFields(const MacroblockInfo& mb, int32_t x, int32_t y, int32_t rounding)
{
    const int32_t s = m_current.yStride;
    const int32_t c = m_current.uStride;
    const int32_t w16 = m_mbWidth * 16;
    const int32_t h16 = m_mbHeight * 16;
    // One field of each plane: every second row, half the rows and half the border.
    const PlaneWindow luma = {2 * s,          w16, h16 / 2, kLumaBorder, Clamp(s - kLumaBorder - w16, 0, kLumaBorder),
                              kLumaBorder / 2};
    const PlaneWindow chroma = {2 * c,
                                w16 / 2,
                                h16 / 4,
                                kChromaBorder,
                                Clamp(c - kChromaBorder - w16 / 2, 0, kChromaBorder),
                                kChromaBorder / 2};
    for (int32_t field = 0; field < 2; ++field) {
        const MotionVector v = mb.mvs[field];
        const int32_t source = field == 0 ? mb.fieldForTop : mb.fieldForBottom;
        const MotionVector lv = {v.x, v.y >> 1};
        const uint8_t* refY = m_reference.y + static_cast<ptrdiff_t>(source) * s;
        uint8_t* dstY = m_current.y + static_cast<ptrdiff_t>(16 * y + field) * s + 16 * x;
        Predict(dstY, refY, luma, 16 * x, 8 * y, lv, 8, rounding);
        Predict(dstY + 8, refY, luma, 16 * x + 8, 8 * y, lv, 8, rounding);
        const MotionVector cv = {ChromaFromLuma(v.x), ChromaFromLuma(ChromaFromLuma(v.y))};
        const ptrdiff_t at = static_cast<ptrdiff_t>(8 * y + field) * c + 8 * x;
        Predict(m_current.u + at, m_reference.u + static_cast<ptrdiff_t>(source) * c, chroma, 8 * x, 4 * y, cv, 4,
                rounding);
        Predict(m_current.v + at, m_reference.v + static_cast<ptrdiff_t>(source) * c, chroma, 8 * x, 4 * y, cv, 4,
                rounding);
    }
}

// Inline into the P macroblock loop, its one caller: nearly every P macroblock has a residual.
__attribute__((always_inline)) inline void CDecoder::AddInterResidual(const MacroblockInfo& mb, int32_t x, int32_t y,
                                                                      int32_t cbp, CBitReader& reader, int32_t quant)
{
    const ReconstructionTable& rt = g_reconstruction;
    const uint8_t* scan = kScanTables[m_vop.alternateVerticalScan ? 2 : 0];
    const bool mpeg = m_stream.quantType != 0;
    if (mpeg && quant != m_mpegWeightsQuant) {
        MpegInterWeights(m_stream.interMatrix, scan, quant, m_mpegWeights);
        m_mpegWeightsQuant = quant;
    }
    // Every coded block is read first, so that the transform can take them in pairs.
    const CodedPairs& plan = kCodedPairs.patterns[cbp & 63];
    // The transforms leave the blocks zero, as the reader needs them.
    if (mpeg) {
        ReadInterBlocksMpeg(reader, m_residual, plan.blocks, scan, m_mpegWeights);
    } else {
        ReadInterBlocksH263(reader, m_residual, plan.blocks, scan, quant);
    }
    const bool fieldDct = mb.fieldDct != 0;
    const bool dense = quant <= kDenseQuant;
    int16_t* levels = m_residual;
    for (int32_t n = 0; n < plan.pairs; ++n, levels += 128) {
        const CodedPair pair = plan.pair[n];
        int32_t stride0 = 0;
        uint8_t* dst0 = BlockDestination(pair.first, x, y, fieldDct, &stride0);
        switch (pair.kind) {
        case kPairSide:
            (dense ? rt.idctPairAddSideDense : rt.idctPairAddSide)(levels, dst0, stride0, dst0 + 8, stride0);
            break;
        case kPairApart: {
            int32_t stride1 = 0;
            uint8_t* dst1 = BlockDestination(pair.second, x, y, fieldDct, &stride1);
            (dense ? rt.idctPairAddDense : rt.idctPairAdd)(levels, dst0, stride0, dst1, stride1);
            break;
        }
        default:
            (dense ? rt.idctPairAddDense : rt.idctPairAdd)(levels, dst0, stride0, m_spareSamples, 8);
            break;
        }
    }
}

int32_t CDecoder::DecodePVop(CBitReader& reader, const VopParameters& vop)
{
    m_vop = vop;
    PlaceBlocks();
    m_mpegWeightsQuant = 0; // the scan and the matrix may have changed since the last VOP
    // The reference's borders were filled as it was decoded.
    MacroblockInfo* table = m_tables[m_currentTable];
    const int32_t count = m_mbWidth * m_mbHeight;
    const int32_t fcode = vop.fcodeForward < 1 ? 1 : vop.fcodeForward;
    int32_t quant = vop.quant;
    int32_t bound = 0;
    int32_t extended = 0; // macroblock rows whose borders are filled
    // The position follows the index without a division per macroblock; a packet header
    // sets both anew.
    int32_t x = -1;
    int32_t y = 0;
    for (int32_t index = 0; index < count; ++index) {
        if (++x == m_mbWidth) {
            x = 0;
            ++y;
        }
        if (reader.BytePosition() > reader.Length()) {
            std::printf("Pframe stream of macroblock(%d,%d) finished\n", x, y);
            return -1;
        }
        while (reader.PeekBits(10) == 1) {
            reader.SkipBits(10);
        }
        if (CheckResyncMarker(reader, fcode - 1)) {
            int32_t n = 0;
            if (!ReadVideoPacketHeader(reader, fcode - 1, &n, &quant)) {
                return -1;
            }
            x = n % m_mbWidth;
            y = n / m_mbWidth;
            if (n > count - 1) {
                std::printf("macroblock (%d, %d) out of range (%d, %d)\n", x, y, m_mbWidth, m_mbHeight);
                return -1;
            }
            if (n < index) {
                std::printf("macroblock (%d, %d) goes back in the picture\n", x, y);
                return -1;
            }
            index = n;
            bound = n;
        }
        ExtendRows(&extended, y);
        const bool ahead = m_prefetch && x + kPrefetchAhead < m_mbWidth;
        PrefetchData(reader);
        if (ahead) {
            PrefetchDestination(x + kPrefetchAhead, y);
        }
        MacroblockInfo& mb = table[index];
        mb.fieldDct = 0;
        mb.fieldPred = 0;
        mb.fieldAverage = {0, 0};
        if (reader.ReadBit()) { // not_coded
            mb.mode = kModeNotCoded;
            mb.quant = quant;
            std::memset(mb.mvs, 0, sizeof(mb.mvs));
            if (ahead) {
                PrefetchReference(x + kPrefetchAhead, y, MotionVector{0, 0});
            }
            CopyMacroblock(x, y);
            continue;
        }
        const int32_t mcbpc = ReadMcbpcInter(reader);
        if (mcbpc < 0) {
            std::printf("invalid mcbpc at macroblock (%d, %d)\n", x, y);
            return -1;
        }
        mb.mode = mcbpc & 7;
        const int32_t cbpc = mcbpc >> 4;
        const bool intra = IsIntraMode(mb.mode);
        const bool acPred = intra && reader.ReadBit() != 0;
        const int32_t cbpy = ReadCbpy(reader, intra);
        if (cbpy < 0) {
            std::printf("invalid cbpy at macroblock (%d, %d)\n", x, y);
            return -1;
        }
        const int32_t cbp = (cbpy << 2) | cbpc;
        if (mb.mode == kModeInterQ || mb.mode == kModeIntraQ) {
            quant = ClampQuant(quant + kDquant[reader.ReadBits(2)]);
        }
        mb.quant = quant;
        if (m_stream.interlaced) {
            if (cbp != 0 || intra) {
                mb.fieldDct = static_cast<int32_t>(reader.ReadBit());
            }
            if (mb.mode == kModeInter || mb.mode == kModeInterQ) {
                mb.fieldPred = static_cast<int32_t>(reader.ReadBit());
                if (mb.fieldPred) {
                    mb.fieldForTop = static_cast<int32_t>(reader.ReadBit());
                    mb.fieldForBottom = static_cast<int32_t>(reader.ReadBit());
                }
            }
        }
        if (intra) {
            std::memset(mb.mvs, 0, sizeof(mb.mvs));
            if (DecodeIntraMacroblock(mb, x, y, acPred, cbp, reader, quant, vop.intraDcThreshold, bound) != 0) {
                return -1;
            }
            continue;
        }
        bool vectorsRead = true;
        if (mb.mode == kModeInter4V) {
            for (int32_t k = 0; k < 4 && vectorsRead; ++k) {
                const MotionVector p = PredictMotionVector(table, m_mbWidth, bound, x, y, k);
                vectorsRead = ReadMotionVector(reader, p, fcode, false, &mb.mvs[k]);
            }
        } else if (mb.fieldPred) {
            const MotionVector p = PredictInterlacedVector(table, m_mbWidth, bound, x, y);
            vectorsRead = ReadMotionVector(reader, p, fcode, true, &mb.mvs[0])
                && ReadMotionVector(reader, p, fcode, true, &mb.mvs[1]);
            const int32_t sx = mb.mvs[0].x + mb.mvs[1].x;
            const int32_t sy = mb.mvs[0].y + mb.mvs[1].y;
            mb.fieldAverage = {(sx >> 1) | (sx & 1), (sy >> 1) | (sy & 1)};
            mb.mvs[2] = mb.mvs[0];
            mb.mvs[3] = mb.mvs[1];
        } else {
            const MotionVector p = m_stream.interlaced ? PredictInterlacedVector(table, m_mbWidth, bound, x, y)
                                                       : PredictMotionVector(table, m_mbWidth, bound, x, y, 0);
            if (m_stream.interlaced || !ReadShortFrameVector(reader, p, fcode, &mb.mvs[0])) {
                vectorsRead = ReadMotionVector(reader, p, fcode, false, &mb.mvs[0]);
            }
            mb.mvs[1] = mb.mvs[2] = mb.mvs[3] = mb.mvs[0];
        }
        if (!vectorsRead) {
            std::printf("invalid motion vector at macroblock (%d, %d)\n", x, y);
            return -1;
        }
        // Neighbours mostly move alike: the area this vector points to from a few macroblocks
        // on is what they will most likely read.
        if (ahead) {
            PrefetchReference(x + kPrefetchAhead, y, mb.fieldPred ? mb.fieldAverage : mb.mvs[0]);
        }
        if (mb.fieldPred) {
            PredictFields(mb, x, y, vop.rounding);
        } else {
            PredictFrame(mb, x, y, vop.rounding);
        }
        if (cbp != 0) {
            AddInterResidual(mb, x, y, cbp, reader, quant);
        }
    }
    FinishEdges(extended);
    return 0;
}

} // namespace lumacor
