// Inverse transform (DCT-IV through a half-size complex FFT), windowing, overlap-add and
// the rounding, saturation and interleaving of one channel's 1024 output samples.
#ifndef SONVEL_AACSYNTHESIS_H
#define SONVEL_AACSYNTHESIS_H

#include "AacState.h"
#include "AacSynthesisKernels.h"

namespace sonvel {

// Computes the 1024 output values of decoding channel `channel` into the output buffer of
// output channel `outChannel`, using and updating that channel's overlap and window shape.
void SynthesizeChannel(AAC_DEC_Context* ctx, int channel, int outChannel);

// Rounds the output buffers of `channels` channels (1 or 2) to interleaved 16-bit samples.
void EmitPcm(AAC_DEC_State& st, int channels, int16_t* out);

// In-place DCT-IV of `size` (1024 or 128) values, scaled by 1 / (2 x size); `scratch`
// holds size values. Exposed for tests.
void Dct4(int32_t* data, int size, int32_t* scratch, const SynthesisKernels& kernels);
// The same without the last step: the size / 2 complex values in `scratch` that the
// post-twiddle turns into the DCT-IV outputs; `data` is left as it was.
void Dct4Rotated(const int32_t* data, int size, int32_t* scratch, const SynthesisKernels& kernels);

} // namespace sonvel

#endif
