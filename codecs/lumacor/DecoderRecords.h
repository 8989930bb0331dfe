// Records shared by the decoder's parts: the picture descriptor tying a decoded
// picture to the caller's buffers, and the per-macroblock prediction state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumacor {

struct PictureDescriptor {
    uint8_t* y; // origins (top-left visible pixel); same layout as ImagePlanes
    uint8_t* u;
    uint8_t* v;
    uint8_t* yBase;
    uint8_t* uBase;
    uint8_t* vBase;
    int32_t yStride;
    int32_t uStride;
    int32_t vStride;
    int32_t yWidth;
    int32_t uWidth;
    int32_t vWidth;
    int32_t yHeight;
    int32_t uHeight;
    int32_t vHeight;
    int32_t* referenceFlag;
    int32_t tag;
    int32_t bufferWidth;
    int32_t bufferHeight;
};
static_assert(sizeof(PictureDescriptor) == 112, "PictureDescriptor layout");
static_assert(offsetof(PictureDescriptor, yStride) == 48, "PictureDescriptor layout");
static_assert(offsetof(PictureDescriptor, referenceFlag) == 88, "PictureDescriptor layout");
static_assert(offsetof(PictureDescriptor, bufferHeight) == 104, "PictureDescriptor layout");

struct MotionVector {
    int32_t x;
    int32_t y;
};

enum MacroblockMode : int32_t {
    kModeInter = 0,
    kModeInterQ = 1,
    kModeInter4V = 2,
    kModeIntra = 3,
    kModeIntraQ = 4,
    kModeNotCoded = 16,
};

// What every macroblock writes and its neighbours read, the vectors and the mode, fills the
// first cache line of the entry; the intra predictors, which only intra macroblocks touch,
// follow. A P picture then reads and writes one line per macroblock instead of two or three
// of an entry that straddled them: at large sizes the table does not stay in the caches.
struct alignas(64) MacroblockInfo {
    MotionVector mvs[4]; // luma vectors of blocks 0..3 in half samples
    int32_t mode;
    int32_t quant;
    int32_t fieldDct;
    int32_t fieldPred;
    int32_t fieldForTop;
    int32_t fieldForBottom;
    MotionVector fieldAverage;
    int16_t predValues[6][15]; // DC and first row / first column per block
    // 0 none, 1 from the left, 2 from above; a byte each keeps the entry at four lines.
    int8_t acpredDirections[6];
};
static_assert(sizeof(MacroblockInfo) == 256, "MacroblockInfo layout");
static_assert(offsetof(MacroblockInfo, mode) == 32, "MacroblockInfo layout");
static_assert(offsetof(MacroblockInfo, fieldAverage) == 56, "MacroblockInfo layout");
static_assert(offsetof(MacroblockInfo, predValues) == 64, "MacroblockInfo layout");
static_assert(offsetof(MacroblockInfo, acpredDirections) == 244, "MacroblockInfo layout");

inline bool IsIntraMode(int32_t mode)
{
    return mode == kModeIntra || mode == kModeIntraQ;
}

} // namespace lumacor
