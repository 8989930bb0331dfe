// Inverse transform (DCT-IV through a half-size complex FFT), windowing, overlap-add and
// the rounding, saturation and interleaving of one channel's 1024 output samples.
#ifndef SONVEL_AACSYNTHESIS_H
#define SONVEL_AACSYNTHESIS_H

#include "AacState.h"

namespace sonvel {

// Writes 1024 samples of decoding channel `channel` to out[0], out[stride], ... using and
// updating the overlap and window shape of output channel `outChannel`.
void SynthesizeChannel(AAC_DEC_Context* ctx, int channel, int outChannel, int16_t* out, int stride);

// In-place DCT-IV of `size` (1024 or 128) values, scaled by 1 / (2 x size); `scratch`
// holds size values. Exposed for tests.
void Dct4(int32_t* data, int size, int32_t* scratch);

}  // namespace sonvel

#endif
