// Spectral processing of the channels of one element: dequantisation, M/S and intensity
// stereo, perceptual noise substitution and temporal noise shaping, all in place on the
// channel's 1024 coefficients (5 fraction bits: 32 x the standard's spectral values).
#ifndef SONVEL_AACSPECTRAL_H
#define SONVEL_AACSPECTRAL_H

#include "AacState.h"

namespace sonvel {

void DequantizeChannel(AAC_DEC_Context* ctx, int channel);
// For a CPE with a common window.
void StereoProcess(AAC_DEC_State& st);
void ApplyNoise(AAC_DEC_State& st, int channel, bool isCpe);
void ApplyTns(AAC_DEC_State& st, int channel);

// Exposed for tests of the integer rules.
int32_t DequantizeValue(int32_t q, int32_t scaleFactor);
uint32_t NextNoise(uint32_t state);

} // namespace sonvel

#endif
