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

void PictureSwap(PictureDescriptor& a, PictureDescriptor& b);
void PictureCopyPlanes(PictureDescriptor& destination, const PictureDescriptor& source);

} // namespace lumacor
