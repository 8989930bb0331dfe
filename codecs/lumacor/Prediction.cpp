/*
 * Predicts the first row and column of intra blocks, and motion vectors, from macroblocks already
 * decoded. For intra, SelectIntraSources gathers pointers to neighbouring edges, IntraPredict
 * picks a direction and prepares the predictors, and AcDcStore or AcDcStoreH263 adds them and
 * records the result for later blocks. Luma blocks must go in order 0 to 3, each stored before the
 * next is predicted, because they read each other's edges through IntraEdges. The store step takes
 * the direction from acpredDirections, which must be set before it. The vector predictors take a
 * median of three neighbours.
 */
#include "Prediction.h"

#include "Reconstruction.h"

#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumacor {
namespace {

// Used in place of a missing or non-intra neighbour. The layout is that of predValues: the DC,
// seven row values, then seven column values.
const int16_t kDefaultPredictor[15] = {1024, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// R[q] = 65536 / q + 1: the rescale divides by multiplying.
struct Reciprocals {
    int64_t r[32];
    Reciprocals()
    {
        r[0] = 0;
        for (int q = 1; q < 32; ++q) {
            r[q] = 65536 / q + 1;
        }
    }
};
const Reciprocals kReciprocal;

// The DC scale grows piecewise with the quantiser: 10 gives 10 + 8 = 18 for luma and (10 + 13) / 2
// = 11 for chroma, by integer division.
constexpr int32_t DcScaler(int32_t q, bool luma)
{
    if (q < 5) {
        return 8;
    }
    if (luma) {
        if (q < 9) {
            return 2 * q;
        }
        if (q < 25) {
            return q + 8;
        }
        return 2 * q - 16;
    }
    if (q < 25) {
        return (q + 13) / 2;
    }
    return q - 6;
}

// [chroma 0, luma 1][quantiser]; quantiser 0 never occurs and gets the scale of 1.
struct DcScales {
    DcScale scale[2][32];
};

constexpr DcScales MakeDcScales()
{
    DcScales t{};
    for (int luma = 0; luma < 2; ++luma) {
        for (int32_t q = 0; q < 32; ++q) {
            const uint32_t s = static_cast<uint32_t>(DcScaler(q < 1 ? 1 : q, luma != 0));
            // The second member is 2^23 / s rounded up, for dividing by multiplying and shifting;
            // for s = 18 it is 466034. Rounding down instead could bring an exact multiple of s
            // out one too low.
            t.scale[luma][q] = {static_cast<int32_t>(s), ((1u << 23) + s - 1) / s};
        }
    }
    return t;
}

constexpr DcScales kDcScales = MakeDcScales();

// A neighbour macroblock whose values predict: inside the picture, not before the bound, intra.
const MacroblockInfo* Neighbour(const MacroblockInfo* table, int32_t n, bool exists, int32_t bound)
{
    // At x = 0 the index n - 1 names the last macroblock of the row above, or -1 in the first row,
    // so the caller's coordinate test has to come before the table is read.
    if (!exists || n < bound) {
        return nullptr;
    }
    const MacroblockInfo* m = &table[n];
    return IsIntraMode(m->mode) ? m : nullptr;
}

#if defined(__SSE2__)
using Edge = __m128i;

// An unaligned load, because column edges start at predValues[7] and so need not lie on a 16-byte
// boundary.
inline Edge LoadEdge(const int16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
// The destination must be 16-byte aligned, or the store faults. This binds the callers'
// predictors, levels and coefficients as well as the IntraEdges rows.
inline void StoreAligned(int16_t* p, Edge e)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(p), e);
}

// The first row and column of a block's levels, each starting with levels[0].
inline Edge RowOf(const int16_t* levels)
{
    return _mm_setr_epi16(levels[0], levels[1], levels[2], levels[3], levels[4], levels[5], levels[6], levels[7]);
}
inline Edge ColumnOf(const int16_t* levels)
{
    return _mm_setr_epi16(levels[0], levels[8], levels[16], levels[24], levels[32], levels[40], levels[48], levels[56]);
}

// Lanes 1 to 7 of a column back to their raster places.
inline void ScatterColumn(int16_t* block, Edge column)
{
    block[8] = static_cast<int16_t>(_mm_extract_epi16(column, 1));
    block[16] = static_cast<int16_t>(_mm_extract_epi16(column, 2));
    block[24] = static_cast<int16_t>(_mm_extract_epi16(column, 3));
    block[32] = static_cast<int16_t>(_mm_extract_epi16(column, 4));
    block[40] = static_cast<int16_t>(_mm_extract_epi16(column, 5));
    block[48] = static_cast<int16_t>(_mm_extract_epi16(column, 6));
    block[56] = static_cast<int16_t>(_mm_extract_epi16(column, 7));
}

inline int32_t Lane0(Edge e)
{
    // The intrinsic returns lanes 0 and 1 together; the cast drops lane 1 and restores the sign.
    return static_cast<int16_t>(_mm_cvtsi128_si32(e));
}
inline Edge WithLane0(Edge e, int32_t v)
{
    return _mm_insert_epi16(e, v, 0);
}

// The prediction's masks for a direction: the DC and the row for 1, the DC alone for 0 and 2;
// the column (from lane 1) for 2.
inline void DirectionMasks(int32_t direction, Edge* rowMask, Edge* columnMask)
{
    const Edge d = _mm_set1_epi16(static_cast<int16_t>(direction));
    *rowMask = _mm_or_si128(_mm_cmpeq_epi16(d, _mm_set1_epi16(1)), _mm_setr_epi16(-1, 0, 0, 0, 0, 0, 0, 0));
    *columnMask = _mm_cmpeq_epi16(d, _mm_set1_epi16(2));
}

inline Edge Add(Edge levels, Edge predictors, Edge mask)
{
    return _mm_add_epi16(levels, _mm_and_si128(predictors, mask));
}

// H263Dequantised for eight levels.
inline Edge DequantisedH263(Edge level, int32_t q2, int32_t qa)
{
    const Edge factor = _mm_set1_epi16(static_cast<int16_t>(q2));
    // The low and high halves of the products are interleaved back into 32-bit values, so that the
    // packing can saturate them.
    const Edge lo = _mm_mullo_epi16(level, factor);
    const Edge hi = _mm_mulhi_epi16(level, factor);
    // Products beyond 16 bits are beyond the limits as well, and saturate there.
    const Edge product = _mm_packs_epi32(_mm_unpacklo_epi16(lo, hi), _mm_unpackhi_epi16(lo, hi));
    const Edge sign = _mm_srai_epi16(level, 15);
    // The exclusive or and the subtraction negate the addend where the level is negative, moving
    // the result away from zero. For quantiser 5 (q2 = 10, qa = 5), level 3 gives 35 and level -3
    // gives -35.
    const Edge addend = _mm_sub_epi16(_mm_xor_si128(_mm_set1_epi16(static_cast<int16_t>(qa)), sign), sign);
    Edge v = _mm_adds_epi16(product, addend);
    v = _mm_min_epi16(_mm_max_epi16(v, _mm_set1_epi16(-2048)), _mm_set1_epi16(2047));
    // A zero level must stay zero; without this mask it would become the bare addend.
    return _mm_andnot_si128(_mm_cmpeq_epi16(level, _mm_setzero_si128()), v);
}
#else
// The same eight lanes for builds without SSE2. The functions below mirror the vector ones, and a
// change to one set has to be made in the other.
struct Edge {
    int16_t v[8];
};

inline Edge LoadEdge(const int16_t* p)
{
    Edge e;
    std::memcpy(e.v, p, sizeof(e.v));
    return e;
}
inline void StoreAligned(int16_t* p, const Edge& e)
{
    std::memcpy(p, e.v, sizeof(e.v));
}
inline Edge RowOf(const int16_t* levels)
{
    return LoadEdge(levels);
}
inline Edge ColumnOf(const int16_t* levels)
{
    Edge e;
    for (int i = 0; i < 8; ++i) {
        e.v[i] = levels[8 * i];
    }
    return e;
}
inline void ScatterColumn(int16_t* block, const Edge& column)
{
    for (int i = 1; i < 8; ++i) {
        block[8 * i] = column.v[i];
    }
}
inline int32_t Lane0(const Edge& e)
{
    return e.v[0];
}
inline Edge WithLane0(Edge e, int32_t v)
{
    e.v[0] = static_cast<int16_t>(v);
    return e;
}
inline void DirectionMasks(int32_t direction, Edge* rowMask, Edge* columnMask)
{
    for (int i = 0; i < 8; ++i) {
        rowMask->v[i] = static_cast<int16_t>(i == 0 || direction == 1 ? -1 : 0);
        columnMask->v[i] = static_cast<int16_t>(direction == 2 ? -1 : 0);
    }
}
inline Edge Add(Edge levels, const Edge& predictors, const Edge& mask)
{
    for (int i = 0; i < 8; ++i) {
        levels.v[i] = static_cast<int16_t>(levels.v[i] + (predictors.v[i] & mask.v[i]));
    }
    return levels;
}
inline Edge DequantisedH263(Edge level, int32_t q2, int32_t qa)
{
    for (int16_t& v : level.v) {
        v = H263Dequantised(v, q2, qa);
    }
    return level;
}
#endif

// The first row and column of a block after its prediction (each starting with the DC, the
// column's [0] not used), recorded as the block's stored values in the macroblock's entry
// and in `own`.
struct PredictedEdges {
    Edge row;
    Edge column;
};

inline PredictedEdges Predicted(MacroblockInfo& info, IntraEdges& own, int32_t block, Edge row, Edge column,
                                int32_t dcScaler, const int16_t* predictors)
{
    Edge rowMask;
    Edge columnMask;
    DirectionMasks(info.acpredDirections[block], &rowMask, &columnMask);
    const Edge p = LoadEdge(predictors);
    const PredictedEdges e = {Add(row, p, rowMask), Add(column, p, columnMask)};
    // The recorded DC is multiplied by its scaler, so that blocks with another scaler can predict
    // from it, while the returned row keeps the plain level: level 60 with scaler 16 is recorded
    // as 960. The other values are recorded as levels and rescaled by IntraPredict when quantisers
    // differ.
    const Edge stored = WithLane0(e.row, static_cast<int32_t>(static_cast<uint32_t>(Lane0(e.row) * dcScaler)));
    StoreAligned(own.row[block], stored);
    StoreAligned(own.column[block], e.column);
    // The column first, its [0] at predValues[7] then replaced by the row's last value.
    int16_t* pv = info.predValues[block];
    std::memcpy(pv + 7, own.column[block], sizeof(own.column[block]));
    std::memcpy(pv, own.row[block], sizeof(own.row[block]));
    return e;
}

} // namespace

const DcScale& DcScaleOf(int32_t quant, bool luma)
{
    // The mask keeps the index inside the table: 32 wraps to entry 0, which holds the scale of 1.
    return kDcScales.scale[luma ? 1 : 0][quant & 31];
}

int32_t AcRescale(int32_t neighbourQuant, int32_t quant, int32_t value)
{
    if (value == 0) {
        return 0;
    }
    // Computes value * neighbourQuant / quant, rounded to nearest with halves away from zero.
    // Value 3 from quantiser 10 to 4 is (30 + 2) * 16385 >> 16 = 8, for 7.5. Negative values are
    // negated around the shift, so -3 gives -8.
    const int64_t r = kReciprocal.r[quant & 31];
    const int64_t vp = static_cast<int64_t>(value) * neighbourQuant;
    if (value > 0) {
        return static_cast<int32_t>(((vp + (quant >> 1)) * r) >> 16);
    }
    return static_cast<int32_t>(-((((quant >> 1) - vp) * r) >> 16));
}

// Returns pointers, not values: entries into own are read when IntraPredict runs, so one call can
// serve the whole macroblock, and own and the table must outlive the result. For each block, a is
// the left neighbour, b the one diagonally above left and c the one above. Block 3, for example,
// uses blocks 2, 0 and 1 of the same macroblock.
IntraSources SelectIntraSources(const MacroblockInfo* table, int32_t x, int32_t y, int32_t mbWidth, int32_t quant,
                                int32_t bound, const IntraEdges& own)
{
    const int32_t n = x + y * mbWidth;
    const MacroblockInfo* left = Neighbour(table, n - 1, x != 0, bound);
    const MacroblockInfo* top = Neighbour(table, n - mbWidth, y != 0, bound);
    const MacroblockInfo* diag = Neighbour(table, n - mbWidth - 1, x != 0 && y != 0, bound);
    auto pv = [](const MacroblockInfo* m, int b) { return m != nullptr ? m->predValues[b] : kDefaultPredictor; };
    // A missing neighbour gets the current quantiser, so its zero AC values skip the rescale. The
    // diagonal one needs no quantiser, as only its DC is compared.
    const int32_t qL = left != nullptr ? left->quant : quant;
    const int32_t qT = top != nullptr ? top->quant : quant;
    // Blocks 0 to 3 are the luma quarters (top-left, top-right, bottom-left, bottom-right),
    // whose neighbours are partly the macroblock's own blocks; 4 and 5 the chroma blocks.
    return {
        {pv(left, 1), own.row[0], pv(left, 3), own.row[2], pv(left, 4), pv(left, 5)},
        {pv(left, 1) + 7, own.column[0], pv(left, 3) + 7, own.column[2], pv(left, 4) + 7, pv(left, 5) + 7},
        {pv(diag, 3), pv(top, 2), pv(left, 1), own.row[0], pv(diag, 4), pv(diag, 5)},
        {pv(top, 2), pv(top, 3), own.row[0], own.row[1], pv(top, 4), pv(top, 5)},
        {qL, quant, qL, quant, qL, qL},
        {qT, qT, quant, quant, qT, qT},
    };
}

int32_t IntraPredict(const IntraSources& sources, int32_t block, int32_t quant, const DcScale& scale, bool ac,
                     int16_t* predictors)
{
    const int16_t* a = sources.a[block];
    const int16_t* b = sources.b[block];
    const int16_t* c = sources.c[block];
    // The smaller DC step marks the direction. With a = 960, b = 1000 and c = 1100, the steps are
    // 40 and 100, so the block above predicts; a tie goes to the left.
    const bool fromAbove = std::abs(a[0] - b[0]) < std::abs(b[0] - c[0]);
    // The neighbour is chosen by masks, not a branch: the directions of a picture's blocks
    // follow its content, which no predictor learns, and the compiler made each choice a
    // branch into two copies of the rest.
    const uintptr_t above = 0 - static_cast<uintptr_t>(fromAbove);
    const int16_t* edge = reinterpret_cast<const int16_t*>(
        (reinterpret_cast<uintptr_t>(c) & above) | (reinterpret_cast<uintptr_t>(sources.aColumn[block]) & ~above));
    const int32_t mask = static_cast<int32_t>(above);
    const int32_t dc = PredictDc((c[0] & mask) | (a[0] & ~mask), scale);
    const int32_t sourceQuant = (sources.quantC[block] & mask) | (sources.quantA[block] & ~mask);
    // Lane 0 of a column edge is not a DC, so the predicted DC replaces it whichever edge was
    // loaded.
    StoreAligned(predictors, WithLane0(LoadEdge(edge), dc));
    // Equal quantisers need no rescale, as the loaded levels already fit. With ac false, lanes 1
    // to 7 still hold the neighbour's levels, and the store step leaves them out only for
    // direction 0.
    if (ac && sourceQuant != quant) {
        for (int i = 1; i < 8; ++i) {
            predictors[i] = static_cast<int16_t>(AcRescale(sourceQuant, quant, edge[i]));
        }
    }
    // 1 means the row from above and 2 the column from the left, matching DirectionMasks.
    return fromAbove ? 1 : 2;
}

void AcDcStore(MacroblockInfo& info, IntraEdges& own, int32_t block, int16_t* levels, int32_t dcScaler,
               const int16_t* predictors)
{
    const PredictedEdges e = Predicted(info, own, block, RowOf(levels), ColumnOf(levels), dcScaler, predictors);
    // The row carries the predicted DC into levels[0]; ScatterColumn starts at lane 1 and so
    // leaves it alone.
    StoreAligned(levels, e.row);
    ScatterColumn(levels, e.column);
}

// Reads the row from edges[0..7] and the column from edges[8..15], and writes dequantised values.
// Only the first row and column of coefficients are written; the other 49 places are left as they
// are.
void AcDcStoreH263(MacroblockInfo& info, IntraEdges& own, int32_t block, const int16_t* edges, int16_t* coefficients,
                   int32_t quant, int32_t dcScaler, const int16_t* predictors)
{
    const PredictedEdges e = Predicted(info, own, block, LoadEdge(edges), LoadEdge(edges + 8), dcScaler, predictors);
    // Every level of the first row and column again, predicted or not: a level not predicted
    // gives what it gave as read, and nothing waits for the direction.
    const int32_t q2 = 2 * quant;
    // The addend is made odd: quantiser 5 gives 5, quantiser 4 gives 3, so level 2 at quantiser 4
    // becomes 2 * 8 + 3 = 19.
    const int32_t qa = (quant & 1) ? quant : quant - 1;
    const int32_t dc = Lane0(e.row) * dcScaler;
    // The DC uses its own scaler instead of the quantiser, so lane 0 is replaced after the others
    // are dequantised. It has the same limits: level 140 with scaler 16 is 2240 and becomes 2047.
    StoreAligned(coefficients, WithLane0(DequantisedH263(e.row, q2, qa), dc < -2048 ? -2048 : (dc > 2047 ? 2047 : dc)));
    ScatterColumn(coefficients, DequantisedH263(e.column, q2, qa));
}

MotionVector PredictMotionVectorAtEdges(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x,
                                        int32_t y, int32_t block)
{
    struct Ref {
        int32_t dx;
        int32_t dy;
        int32_t vector;
    };
    // Per block, three candidates as macroblock offset and vector index. Offset 0, 0 is the
    // current macroblock, so its earlier vectors must be in the table before blocks 1 to 3 are
    // predicted.
    static const Ref kRefs[4][3] = {
        {{-1, 0, 1}, {0, -1, 2}, {1, -1, 2}},
        {{0, 0, 0}, {0, -1, 3}, {1, -1, 2}},
        {{-1, 0, 3}, {0, 0, 0}, {0, 0, 1}},
        {{0, 0, 2}, {0, 0, 0}, {0, 0, 1}},
    };
    MotionVector v[3] = {};
    int32_t available = 0;
    MotionVector only = {0, 0};
    for (int i = 0; i < 3; ++i) {
        const Ref& r = kRefs[block][i];
        const int32_t cx = x + r.dx;
        const int32_t cy = y + r.dy;
        // Columns are checked before the index is formed, because one outside the row would land
        // on a macroblock of an adjacent row.
        if (cx < 0 || cy < 0 || cx >= mbWidth) {
            continue;
        }
        const int32_t m = cx + cy * mbWidth;
        if (m < bound) {
            continue;
        }
        v[i] = CandidateVector(table[m], r.vector);
        only = v[i];
        ++available;
    }
    // A single available candidate is used as it is. Otherwise missing ones count as zero: x
    // values 4 and 6 with one missing give a median of 4, and with none available the result is
    // zero.
    if (available == 1) {
        return only;
    }
    return {MedianOfThree(v[0].x, v[1].x, v[2].x), MedianOfThree(v[0].y, v[1].y, v[2].y)};
}

// Uses the neighbours and rules that PredictMotionVectorAtEdges applies to block 0: left with
// vector 1, above and above right with vector 2.
MotionVector PredictInterlacedVector(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x, int32_t y)
{
    const int32_t n = x + y * mbWidth;
    MotionVector v[3] = {};
    bool has[3] = {false, false, false};
    auto take = [&](int i, int32_t m, int vector) {
        v[i] = CandidateVector(table[m], vector);
        has[i] = true;
    };
    if (x - 1 >= 0 && n - 1 >= bound) {
        take(0, n - 1, 1);
    }
    if (y > 0 && n - mbWidth >= bound) {
        take(1, n - mbWidth, 2);
    }
    if (y > 0 && x + 1 < mbWidth && n - mbWidth + 1 >= bound) {
        take(2, n - mbWidth + 1, 2);
    }
    const int count = static_cast<int>(has[0]) + static_cast<int>(has[1]) + static_cast<int>(has[2]);
    // With one neighbour the loop finds it wherever it sits; with none the prediction is zero.
    if (count <= 1) {
        for (int i = 2; i >= 0; --i) {
            if (has[i]) {
                return v[i];
            }
        }
        return {0, 0};
    }
    return {MedianOfThree(v[0].x, v[1].x, v[2].x), MedianOfThree(v[0].y, v[1].y, v[2].y)};
}

} // namespace lumacor
