// Converters from the decoder's 4:2:0 planes to packed RGB and packed YUV, with the
// BT.601 studio-range lookup tables they share. The decode path hands out planes
// and does not use them; they serve hosts that link the library statically.
#pragma once

#include "Reconstruction.h"

#include <cstdint>

namespace lumacor {

struct ImagePlanes;

// Builds the lookup tables and fills the seven converter entries of the table.
void FillColourConverters(ReconstructionTable& table);

// Output format codes of ImageConvertOut; bit 31 asks for a vertically flipped result.
enum ColourFormat : int32_t {
    kFormatBgr24 = 0,
    kFormatPlanarYuv = 1,
    kFormatYuyv = 2,
    kFormatUyvy = 3,
    kFormatPlanarYvu = 4,
    kFormatRgb555 = 10,
    kFormatRgb565 = 11,
    kFormatPlanes = 12,
    kFormatRgb32 = 1000,
    kFormatYvyu = 1002,
    kFormatNone = 1004,
    kFormatNoneAlt = 9999,
};

// Record receiving the planes themselves for format 12.
struct PlaneOutput {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int32_t yStride;
    int32_t cStride;
};

// 0, or -1 for a format code not known (nothing written).
int32_t ImageConvertOut(const ImagePlanes& source, int32_t width, int32_t height, int32_t lumaStride, void* destination,
                        int32_t destinationStride, int32_t format);

} // namespace lumacor
