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

MotionVector PredictMotionVector(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x,
                                 int32_t y, int32_t block);
MotionVector PredictInterlacedVector(const MacroblockInfo* table, int32_t mbWidth, int32_t bound, int32_t x,
                                     int32_t y);

int32_t AcRescale(int32_t neighbourQuant, int32_t quant, int32_t value);

} // namespace lumacor
