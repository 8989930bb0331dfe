// The windowing and output primitives of the synthesis, in a plain version and an AVX2
// version with the same results; a decoder picks one when it is opened.
#ifndef SONVEL_AACWINDOWKERNELS_H
#define SONVEL_AACWINDOWKERNELS_H

#include <stdint.h>

namespace sonvel {

struct WindowKernels {
    // dst[i] = add[i] + high32(x[i] * w[i]); dst may be add.
    void (*windowAdd)(const int32_t* x, const int32_t* w, const int32_t* add, int32_t* dst, int count);
    // dst[i] = high32(x[i] * w[i])
    void (*window)(const int32_t* x, const int32_t* w, int32_t* dst, int count);
    // out[i] = (v[i] + 4) >> 3 saturated to 16 bits
    void (*toPcm)(const int32_t* v, int16_t* out, int count);
    // The same for two channels, interleaved: out[2 i] from left, out[2 i + 1] from right.
    void (*toPcmStereo)(const int32_t* left, const int32_t* right, int16_t* out, int count);
};

const WindowKernels& PlainWindowKernels();
// Null when the processor lacks AVX2.
const WindowKernels* Avx2WindowKernels();
// The fastest set this processor runs.
const WindowKernels& BestWindowKernels();

}  // namespace sonvel

#endif
