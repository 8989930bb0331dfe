// Readers of the variable-length syntax: transform coefficients (with the three
// escape modes), motion vector data, the macroblock header codes and the intra DC.
#pragma once

#include "CBitReader.h"
#include "DecoderRecords.h"

#include <cstdint>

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
// Motion vector data as a signed value (0 .. +-32), or INT32_MIN for an invalid code.
int32_t ReadMvData(CBitReader& reader);

} // namespace lumacor
