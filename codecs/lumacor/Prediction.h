// Prediction from neighbouring macroblocks: intra DC/AC coefficients and motion
// vectors. Neighbours before the first macroblock of the current video packet
// (the bound) are unavailable.
#pragma once

#include "DecoderRecords.h"

#include <cstdint>

namespace lumacor {

// Chooses the direction (stored in acpredDirections[block], 1 top, 2 left) and
// fills predictors[0] (DC) and predictors[1..7] (first row or column).
void AcDcPredict(MacroblockInfo* table, int32_t x, int32_t y, int32_t mbWidth, int32_t block, int32_t quant,
                 int32_t dcScaler, int16_t* predictors, int32_t bound);
// Same choice, DC only; the caller then sets the block's direction to 0.
void DcPredict(MacroblockInfo* table, int32_t x, int32_t y, int32_t mbWidth, int32_t block, int32_t quant,
               int32_t dcScaler, int16_t* predictors, int32_t bound);
// Adds the prediction to the block's levels (raster order) and records predValues.
void AcDcStore(MacroblockInfo& info, int32_t block, int16_t* levels, int32_t dcScaler, const int16_t* predictors);
// For blocks whose AC levels were dequantised as read (H.263 method): dequantises the levels
// AcDcStore changed, the DC by its scaler and the predicted first row or column, into
// `coefficients`.
void DequantisePredictedH263(const MacroblockInfo& info, int32_t block, const int16_t* levels,
                             int16_t* coefficients, int32_t quant, int32_t dcScaler);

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
MotionVector PredictInterlacedVector(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x,
                                     int32_t y);

int32_t AcRescale(int32_t neighbourQuant, int32_t quant, int32_t value);

} // namespace lumacor
