// Bordered 4:2:0 planes: the aligned allocator, edge extension of a reference
// picture and the operations on picture descriptors.
#pragma once

#include "DecoderRecords.h"

#include <cstdint>

namespace lumacor {

struct ImagePlanes {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
};

constexpr int32_t kLumaBorder = 32;
constexpr int32_t kChromaBorder = 16;

// Blocks aligned to the low 8 bits of `alignment`; the byte before the block holds
// the distance back to the heap address.
void* AlignedMalloc(uint64_t size, uint32_t alignment);
void AlignedFree(void* pointer);

// Fills the borders of the three planes so that every border pixel equals the
// nearest pixel of the picture rounded up to whole macroblocks. The right border
// is as wide as the pitch leaves room for (at most the full border). -1 with a
// message when the luma origin is null.
int32_t ImageSetEdges(const ImagePlanes& picture, int32_t pitch, int32_t width, int32_t height);
// ImageSetEdges in two steps, for a picture extended while it is decoded: the left and right
// borders of the macroblock rows [firstRow, endRow), then, once every row has its sides, the
// borders above and below. The planes must be set.
void ImageExtendSides(const ImagePlanes& picture, int32_t pitch, int32_t width, int32_t firstRow, int32_t endRow);
void ImageExtendTopBottom(const ImagePlanes& picture, int32_t pitch, int32_t width, int32_t height);

// A set of bordered planes of its own for an edged size (luma pitch EW, EH rows):
// 0 with the origins set, or -1 with nothing allocated and all pointers null.
int32_t ImageAllocate(ImagePlanes& planes, uint32_t edgedWidth, uint32_t edgedHeight);
void ImageFree(ImagePlanes& planes, uint32_t edgedWidth);

// A picture record of three plane pointers followed by their three pitches.
struct PlanePicture {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int32_t yPitch;
    int32_t uPitch;
    int32_t vPitch;
};

// Copies a horizontal run of `count` macroblocks at (column, row), at most
// `widthLimit` luma bytes wide, from bordered planes into a picture.
void MacroblockCopyOut(const ImagePlanes& source, int32_t sourcePitch, int32_t widthLimit,
                       const PlanePicture& destination, int32_t column, int32_t row, int32_t count);
// Interleaves a frame stored as its top field followed by its bottom field (packed
// planes) when mode is 5; any other mode writes nothing.
void FieldWeave(const ImagePlanes& source, const ImagePlanes& destination, int32_t width, uint32_t height,
                int32_t mode);
void CopyRows(const uint8_t* source, int32_t sourcePitch, uint8_t* destination, int32_t destinationPitch,
              int32_t rowLength, int32_t rows);

void PictureSwap(PictureDescriptor& a, PictureDescriptor& b);
void PictureCopyPlanes(PictureDescriptor& destination, const PictureDescriptor& source);

} // namespace lumacor
