// Prediction from neighbouring macroblocks: intra DC/AC coefficients and motion
// vectors. Neighbours before the first macroblock of the current video packet
// (the bound) are unavailable.
#pragma once

#include "DecoderRecords.h"

#include <cstdint>

namespace lumacor {

// The DC scaler of a quantiser and its reciprocal, so that the DC prediction divides by a
// multiplication: a division per block took about as long as the rest of its prediction.
struct DcScale {
    int32_t scaler;
    uint32_t reciprocal; // ceil(2^23 / scaler)
};

// The scale of quantiser `quant` (1 to 31) for luma or chroma blocks, from a table.
const DcScale& DcScaleOf(int32_t quant, bool luma);

// A neighbour's stored DC rounded and divided by the scaler: (f + s/2) / s for positive f,
// (f - s/2) / s otherwise, truncated toward zero. For any 16-bit f and a scaler up to 64 the
// dividend stays below 2^17, where the reciprocal's error (below 64 / 2^23 per unit) never
// reaches the next integer.
inline int32_t PredictDc(int32_t f, const DcScale& scale)
{
    const uint64_t magnitude = static_cast<uint64_t>(f < 0 ? -f : f) + static_cast<uint64_t>(scale.scaler >> 1);
    const int32_t quotient = static_cast<int32_t>((magnitude * scale.reciprocal) >> 23);
    return f > 0 ? quotient : -quotient;
}

// The stored values of a macroblock's own blocks as its later blocks read them: the first
// row (with the scaled DC) as predValues[b][0..7] and the first column in column[b][1..7] (as
// predValues[b][8..14]). Kept apart from the macroblock's entry, where the row and column
// share a value, so that each is read back exactly as it was written: a read spanning two
// recent writes waits for both to reach the cache.
struct IntraEdges {
    alignas(16) int16_t row[6][8];
    alignas(16) int16_t column[6][8];
};

// Where each of a macroblock's six blocks takes its predictions from: the stored values of
// its left (a), above-left (b) and above (c) neighbour blocks, the default values for a
// neighbour outside the picture, before the packet's bound or not intra, and the quantisers of
// a and c. `a`, `b` and `c` point to a DC followed by the first row, `aColumn` to values whose
// [1..7] are a's first column. Worked out once per macroblock instead of per block.
struct IntraSources {
    const int16_t* a[6];
    const int16_t* aColumn[6];
    const int16_t* b[6];
    const int16_t* c[6];
    int32_t quantA[6];
    int32_t quantC[6];
};
// The macroblock's own blocks are taken from `own`, which AcDcStore fills as they are decoded.
IntraSources SelectIntraSources(const MacroblockInfo* table, int32_t x, int32_t y, int32_t mbWidth, int32_t quant,
                                int32_t bound, const IntraEdges& own);

// Chooses block `block`'s direction (1 from above, 2 from the left) and fills predictors[0]
// with its DC prediction and predictors[1..7] with the first row (1) or column (2) of that
// neighbour, rescaled to `quant` when `ac`. Answers the direction; the caller stores it, or 0
// for a macroblock without AC prediction, whose AC predictors go unused. `predictors` is
// 16-byte aligned.
int32_t IntraPredict(const IntraSources& sources, int32_t block, int32_t quant, const DcScale& scale, bool ac,
                     int16_t* predictors);

// Adds the prediction to the block's levels (raster order, 16-byte aligned): the DC, and the
// first row for direction 1 or the first column for direction 2 (0: the DC alone); records
// predValues and the block's edges in `own`. The direction chooses masks, not a branch: the
// directions of a picture's blocks follow no pattern a predictor learns.
void AcDcStore(MacroblockInfo& info, IntraEdges& own, int32_t block, int16_t* levels, int32_t dcScaler,
               const int16_t* predictors);
// AcDcStore for blocks whose AC levels were dequantised as read (H.263 method), given the
// first row and column of their levels as ReadIntraBlockH263 keeps them (`edges`): the levels
// the prediction changed are dequantised again into `coefficients` (16-byte aligned), the DC
// by its scaler and the first row and column by the H.263 rule.
void AcDcStoreH263(MacroblockInfo& info, IntraEdges& own, int32_t block, const int16_t* edges, int16_t* coefficients,
                   int32_t quant, int32_t dcScaler, const int16_t* predictors);

// The median of the left, top and top-right neighbours' vectors of a block (the four-vector
// candidates of `block` 0 to 3), fewer at the picture's and the packet's edges.
MotionVector PredictMotionVectorAtEdges(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x,
                                        int32_t y, int32_t block);

inline int32_t MedianOfThree(int32_t a, int32_t b, int32_t c)
{
    auto mx = [](int32_t p, int32_t q) { return p > q ? p : q; };
    auto mn = [](int32_t p, int32_t q) { return p < q ? p : q; };
    return mn(mx(a, b), mn(mx(b, c), mx(a, c)));
}

// A field-predicted neighbour predicts with the average of its two field vectors, as it does
// for one-vector macroblocks; its own vectors are field vectors and would predict wrongly.
inline MotionVector CandidateVector(const MacroblockInfo& e, int32_t vector)
{
    return e.fieldPred ? e.fieldAverage : e.mvs[vector];
}

// PredictMotionVectorAtEdges for any block. Inline for the common case, a one-vector
// macroblock with all three neighbours, which every P macroblock asks for: as a call its
// arguments and the bounds tests cost more than the median.
inline MotionVector PredictMotionVector(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x,
                                        int32_t y, int32_t block)
{
    const int32_t n = x + y * mbWidth;
    // With the one above inside the packet, so are the others.
    if (block == 0 && x > 0 && x + 1 < mbWidth && n - mbWidth >= bound) {
        const MotionVector a = CandidateVector(table[n - 1], 1);
        const MotionVector b = CandidateVector(table[n - mbWidth], 2);
        const MotionVector c = CandidateVector(table[n - mbWidth + 1], 2);
        return {MedianOfThree(a.x, b.x, c.x), MedianOfThree(a.y, b.y, c.y)};
    }
    return PredictMotionVectorAtEdges(table, mbWidth, bound, x, y, block);
}
MotionVector PredictInterlacedVector(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x, int32_t y);

int32_t AcRescale(int32_t neighbourQuant, int32_t quant, int32_t value);

} // namespace lumacor
