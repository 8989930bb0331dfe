/*
 * Manages bordered 4:2:0 plane sets: allocation, edge extension, row copies, field interleaving
 * and descriptor exchange. A plane pointer is the top-left visible pixel, so the border lies at
 * negative offsets and the heap block is reached again only by subtracting the offset
 * ImageAllocate added. Chroma planes use half the luma pitch, size and border. Edge extension
 * fills the sides of the rows first and then copies whole rows up and down, because the second
 * step takes the finished sides along.
 */
#include "ImagePlanes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace lumacor {

void* AlignedMalloc(uint64_t size, uint32_t alignment)
{
    const uint32_t a = alignment & 0xFF;
    // With no alignment asked for, one extra byte still goes in front, so that AlignedFree finds a
    // distance of 1 there.
    if (a == 0) {
        auto* block = static_cast<uint8_t*>(std::malloc(size + 1));
        if (block == nullptr) {
            return nullptr;
        }
        block[0] = 1;
        return block + 1;
    }
    auto* block = static_cast<uint8_t*>(std::malloc(size + a));
    if (block == nullptr) {
        return nullptr;
    }
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    // An aligned address still moves by a full a, which leaves room for the distance byte. With a
    // = 32, an address 16 past a multiple of 32 moves by 16, one on a multiple by 32.
    const uintptr_t distance = a - (address % a); // 1 .. a
    uint8_t* aligned = block + distance;
    aligned[-1] = static_cast<uint8_t>(distance);
    return aligned;
}

// Takes only pointers from AlignedMalloc, as the byte in front is read as the distance back. Null
// is accepted, which ImageAllocate relies on after a partial failure.
void AlignedFree(void* pointer)
{
    if (pointer == nullptr) {
        return;
    }
    auto* aligned = static_cast<uint8_t*>(pointer);
    const uint32_t distance = aligned[-1] == 0 ? 256 : aligned[-1];
    std::free(aligned - distance);
}

namespace {

// The border is a constant so that the fills of each row's sides become a few stores in
// place, not two library calls per row.
template <int32_t border>
void ExtendSides(uint8_t* origin, int32_t pitch, int32_t rowLength, int32_t firstRow, int32_t endRow)
{
    // The room to the right can be narrower than the border. A luma width of 1000 rounds up to
    // 1008; a pitch of 1064 then leaves 1064 - 32 - 1008 = 24 bytes, and filling 32 would
    // overwrite the next row's left border.
    const int32_t rightBorder = pitch - border - rowLength < border ? pitch - border - rowLength : border;
    for (int32_t r = firstRow; r < endRow; ++r) {
        uint8_t* row = origin + static_cast<ptrdiff_t>(r) * pitch;
        std::memset(row - border, row[0], border);
        if (rightBorder == border) {
            std::memset(row + rowLength, row[rowLength - 1], border);
        } else if (rightBorder > 0) {
            std::memset(row + rowLength, row[rowLength - 1], static_cast<size_t>(rightBorder));
        }
    }
}

// The rows above and below repeat the first and last rows, their sides included.
template <int32_t border>
void ExtendTopBottom(uint8_t* origin, int32_t pitch, int32_t rowLength, int32_t rows)
{
    const int32_t rightBorder = pitch - border - rowLength < border ? pitch - border - rowLength : border;
    // One copy covers left border, row and right border, so the sides of the first and last rows
    // must already be filled.
    const size_t span = static_cast<size_t>(border + rowLength + (rightBorder > 0 ? rightBorder : 0));
    const uint8_t* first = origin - border;
    const uint8_t* last = origin + static_cast<ptrdiff_t>(rows - 1) * pitch - border;
    for (int32_t r = 1; r <= border; ++r) {
        std::memcpy(origin - border - static_cast<ptrdiff_t>(r) * pitch, first, span);
        std::memcpy(origin + static_cast<ptrdiff_t>(rows - 1 + r) * pitch - border, last, span);
    }
}

} // namespace

void ImageExtendSides(const ImagePlanes& picture, int32_t pitch, int32_t width, int32_t firstRow, int32_t endRow)
{
    // Rounding up to whole macroblocks means the pixel repeated to the right is the last decoded
    // one, which may lie beyond the visible width.
    const int32_t w16 = (width + 15) & ~15;
    ExtendSides<kLumaBorder>(picture.y, pitch, w16, 16 * firstRow, 16 * endRow);
    ExtendSides<kChromaBorder>(picture.u, pitch / 2, w16 / 2, 8 * firstRow, 8 * endRow);
    ExtendSides<kChromaBorder>(picture.v, pitch / 2, w16 / 2, 8 * firstRow, 8 * endRow);
}

void ImageExtendTopBottom(const ImagePlanes& picture, int32_t pitch, int32_t width, int32_t height)
{
    const int32_t w16 = (width + 15) & ~15;
    const int32_t h16 = (height + 15) & ~15;
    ExtendTopBottom<kLumaBorder>(picture.y, pitch, w16, h16);
    ExtendTopBottom<kChromaBorder>(picture.u, pitch / 2, w16 / 2, h16 / 2);
    ExtendTopBottom<kChromaBorder>(picture.v, pitch / 2, w16 / 2, h16 / 2);
}

int32_t ImageSetEdges(const ImagePlanes& picture, int32_t pitch, int32_t width, int32_t height)
{
    if (picture.y == nullptr) {
        std::printf("%s:%d image_setedges ERROR\n", __FILE__, __LINE__);
        return -1;
    }
    // A partly covered last macroblock row counts too: height 1080 gives 68 rows, the same 1088
    // lines ImageExtendTopBottom works with.
    ImageExtendSides(picture, pitch, width, 0, (height + 15) / 16);
    ImageExtendTopBottom(picture, pitch, width, height);
    return 0;
}

int32_t ImageAllocate(ImagePlanes& planes, uint32_t edgedWidth, uint32_t edgedHeight)
{
    planes = {nullptr, nullptr, nullptr};
    // Widened to 64 bits so that the size products below cannot overflow 32 bits.
    const uint64_t ew = edgedWidth;
    const uint64_t eh = edgedHeight;
    auto* luma = static_cast<uint8_t*>(AlignedMalloc(ew * (eh + 1) + 64, 32));
    if (luma == nullptr) {
        return -1;
    }
    std::memset(luma, 0, ew * eh + 64);
    const uint64_t chromaBytes = (ew / 2) * (eh / 2) + 64;
    auto* cb = static_cast<uint8_t*>(AlignedMalloc(chromaBytes, 32));
    auto* cr = cb != nullptr ? static_cast<uint8_t*>(AlignedMalloc(chromaBytes, 32)) : nullptr;
    // cr is null if either chroma allocation failed, since the second is not tried after the first
    // fails. The caller still sees the null pointers set at the start.
    if (cr == nullptr) {
        AlignedFree(cb);
        AlignedFree(luma);
        return -1;
    }
    // Each origin skips the top border rows and then the left border. For an edged width of 1984,
    // luma starts 32 * 1984 + 32 = 63520 bytes into its block and chroma 16 * 992 + 16 = 15888.
    planes.y = luma + static_cast<ptrdiff_t>(kLumaBorder) * static_cast<ptrdiff_t>(ew) + kLumaBorder;
    planes.u = cb + static_cast<ptrdiff_t>(kChromaBorder) * static_cast<ptrdiff_t>(ew / 2) + kChromaBorder;
    planes.v = cr + static_cast<ptrdiff_t>(kChromaBorder) * static_cast<ptrdiff_t>(ew / 2) + kChromaBorder;
    return 0;
}

void ImageFree(ImagePlanes& planes, uint32_t edgedWidth)
{
    // The offsets are recomputed, so edgedWidth must be the value given to ImageAllocate; another
    // one would give AlignedFree a wrong address. The pointers in planes keep their values.
    const ptrdiff_t lumaOffset = static_cast<ptrdiff_t>(kLumaBorder) * edgedWidth + kLumaBorder;
    const ptrdiff_t chromaOffset = static_cast<ptrdiff_t>(kChromaBorder) * (edgedWidth / 2) + kChromaBorder;
    if (planes.y != nullptr) {
        AlignedFree(planes.y - lumaOffset);
    }
    if (planes.u != nullptr) {
        AlignedFree(planes.u - chromaOffset);
    }
    if (planes.v != nullptr) {
        AlignedFree(planes.v - chromaOffset);
    }
}

void MacroblockCopyOut(const ImagePlanes& source, int32_t sourcePitch, int32_t widthLimit,
                       const PlanePicture& destination, int32_t column, int32_t row, int32_t count)
{
    // The limit counts from the start of the run, not from the picture's left edge. Three
    // macroblocks with a limit of 40 copy 40 luma and 20 chroma bytes per row.
    const int32_t length = 16 * count < widthLimit ? 16 * count : widthLimit;
    CopyRows(source.y + static_cast<ptrdiff_t>(16 * row) * sourcePitch + 16 * column, sourcePitch,
             destination.y + static_cast<ptrdiff_t>(16 * row) * destination.yPitch + 16 * column, destination.yPitch,
             length, 16);
    const int32_t chromaPitch = sourcePitch / 2;
    CopyRows(source.u + static_cast<ptrdiff_t>(8 * row) * chromaPitch + 8 * column, chromaPitch,
             destination.u + static_cast<ptrdiff_t>(8 * row) * destination.uPitch + 8 * column, destination.uPitch,
             length >> 1, 8);
    CopyRows(source.v + static_cast<ptrdiff_t>(8 * row) * chromaPitch + 8 * column, chromaPitch,
             destination.v + static_cast<ptrdiff_t>(8 * row) * destination.vPitch + 8 * column, destination.vPitch,
             length >> 1, 8);
}

void FieldWeave(const ImagePlanes& source, const ImagePlanes& destination, int32_t width, uint32_t height, int32_t mode)
{
    if (mode != 5) {
        return;
    }
    const int32_t h = static_cast<int32_t>(height);
    for (int32_t i = 0; i < h / 2; ++i) {
        std::memcpy(destination.y + static_cast<ptrdiff_t>(2 * i) * width, source.y + static_cast<ptrdiff_t>(i) * width,
                    static_cast<size_t>(width));
        std::memcpy(destination.y + static_cast<ptrdiff_t>(2 * i + 1) * width,
                    source.y + static_cast<ptrdiff_t>(width) * h / 2 + static_cast<ptrdiff_t>(i) * width,
                    static_cast<size_t>(width));
    }
    const int32_t c = width / 2;
    const int32_t hc = h / 2;
    for (const auto& planes : {std::make_pair(source.u, destination.u), std::make_pair(source.v, destination.v)}) {
        for (int32_t i = 0; i < hc / 2; ++i) {
            std::memcpy(planes.second + static_cast<ptrdiff_t>(2 * i) * c, planes.first + static_cast<ptrdiff_t>(i) * c,
                        static_cast<size_t>(c));
            std::memcpy(planes.second + static_cast<ptrdiff_t>(2 * i + 1) * c,
                        planes.first + static_cast<ptrdiff_t>(hc) * c / 2 + static_cast<ptrdiff_t>(i) * c,
                        static_cast<size_t>(c));
        }
    }
}

void CopyRows(const uint8_t* source, int32_t sourcePitch, uint8_t* destination, int32_t destinationPitch,
              int32_t rowLength, int32_t rows)
{
    // A negative length would turn into a huge size_t below; MacroblockCopyOut passes one on when
    // its limit is negative.
    if (rowLength <= 0) {
        return;
    }
    for (int32_t r = 0; r < rows; ++r) {
        std::memcpy(destination + static_cast<ptrdiff_t>(r) * destinationPitch,
                    source + static_cast<ptrdiff_t>(r) * sourcePitch, static_cast<size_t>(rowLength));
    }
}

void PictureSwap(PictureDescriptor& a, PictureDescriptor& b)
{
    const PictureDescriptor copy = a;
    a = b;
    b = copy;
}

// Copies no pixels: the destination takes over the source's sizes, strides, tag and base pointers
// but keeps its own plane origins and reference flag.
void PictureCopyPlanes(PictureDescriptor& destination, const PictureDescriptor& source)
{
    uint8_t* y = destination.y;
    uint8_t* u = destination.u;
    uint8_t* v = destination.v;
    int32_t* flag = destination.referenceFlag;
    destination = source;
    destination.y = y;
    destination.u = u;
    destination.v = v;
    destination.referenceFlag = flag;
}

} // namespace lumacor
