#pragma once
// G.711 A-law and mu-law coders for the talk sender. A sample is coded by its magnitude (the
// most negative sample counts as 32767) with bit 7 cleared for a negative sample: for positive
// samples this is the ITU-T code; a negative sample whose magnitude is exactly the lowest value
// of a quantisation interval gets that interval, where the ITU-T reference coder (which codes
// the one's complement) gives the interval below. Peers decode either within one step.

#include <cstdint>

// Encode byteCount / 2 (rounded toward zero) 16-bit little-endian signed samples into one byte
// each; *outLength (when given) becomes that count. 1, or 0 for a null buffer.
int EncodeG711A(const unsigned char* pcm, unsigned char* out, int byteCount, int* outLength);
int EncodeG711U(const unsigned char* pcm, unsigned char* out, int byteCount, int* outLength);
uint8_t EncodeG711ASample(int16_t sample);
uint8_t EncodeG711USample(int16_t sample);

// Expands count A-law codes into 16-bit samples; *outBytes (when given) becomes 2 * count.
// 1, or 0 for a null buffer.
int DecodeG711A(const unsigned char* codes, int16_t* pcm, int count, int* outBytes);
int16_t DecodeG711ASample(uint8_t code);
