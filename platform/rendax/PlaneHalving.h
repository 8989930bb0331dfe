// Halves an 8-bit picture plane in both directions, each pixel the rounded mean of the 2 x 2 it
// covers. A wall of tiles shrinks each picture to a fraction of its size, and swscale's shrinker
// filters every row of the source: halved first, as often as the tile is still at most half the
// size, it filters a quarter of the rows and columns each time, and the means are the smoothing
// its wider filter would have done.
#ifndef RENDAX_PLANEHALVING_H
#define RENDAX_PLANEHALVING_H

#include <cstdint>

// Writes `width` x `height` pixels at `target` from 2 * width x 2 * height at `source`. The
// target may be the source itself (each pixel is read before it is written over); otherwise
// the two do not overlap.
using RendaxHalvePlaneFn = void (*)(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride,
                                    int width, int height);

void RendaxHalvePlanePlain(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width,
                           int height);
#ifdef __SSE2__
void RendaxHalvePlaneSse2(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width,
                          int height);
#endif

// The fastest variant this build has; every variant writes the same pixels.
RendaxHalvePlaneFn RendaxHalvePlane();

#endif
