#include "ImagePlanes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumacor {

void* AlignedMalloc(uint64_t size, uint32_t alignment)
{
    const uint32_t a = alignment & 0xFF;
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
    const uintptr_t distance = a - (address % a); // 1 .. a
    uint8_t* aligned = block + distance;
    aligned[-1] = static_cast<uint8_t>(distance);
    return aligned;
}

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

void ExtendPlane(uint8_t* origin, int32_t pitch, int32_t border, int32_t rowLength, int32_t rows)
{
    const int32_t rightBorder = pitch - border - rowLength < border ? pitch - border - rowLength : border;
    auto extendRow = [&](uint8_t* row) {
        std::memset(row - border, row[0], static_cast<size_t>(border));
        if (rightBorder > 0) {
            std::memset(row + rowLength, row[rowLength - 1], static_cast<size_t>(rightBorder));
        }
    };
    for (int32_t r = 0; r < rows; ++r) {
        extendRow(origin + static_cast<ptrdiff_t>(r) * pitch);
    }
    const size_t span = static_cast<size_t>(border + rowLength + (rightBorder > 0 ? rightBorder : 0));
    const uint8_t* first = origin - border;
    const uint8_t* last = origin + static_cast<ptrdiff_t>(rows - 1) * pitch - border;
    for (int32_t r = 1; r <= border; ++r) {
        std::memcpy(origin - border - static_cast<ptrdiff_t>(r) * pitch, first, span);
        std::memcpy(origin + static_cast<ptrdiff_t>(rows - 1 + r) * pitch - border, last, span);
    }
}

} // namespace

int32_t ImageSetEdges(const ImagePlanes& picture, int32_t pitch, int32_t width, int32_t height)
{
    if (picture.y == nullptr) {
        std::printf("%s:%d image_setedges ERROR\n", __FILE__, __LINE__);
        return -1;
    }
    const int32_t w16 = (width + 15) & ~15;
    const int32_t h16 = (height + 15) & ~15;
    ExtendPlane(picture.y, pitch, kLumaBorder, w16, h16);
    ExtendPlane(picture.u, pitch / 2, kChromaBorder, w16 / 2, h16 / 2);
    ExtendPlane(picture.v, pitch / 2, kChromaBorder, w16 / 2, h16 / 2);
    return 0;
}

void PictureSwap(PictureDescriptor& a, PictureDescriptor& b)
{
    const PictureDescriptor copy = a;
    a = b;
    b = copy;
}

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
