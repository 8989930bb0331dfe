/* Tavrin: one-channel IMA ADPCM encoder and decoder in the WAV block layout.
 *
 * Both directions take input in pieces of any length: the coder keeps a partial block
 * in a buffer of its own and codes each block as soon as it is whole. One IMA_State
 * serves one direction of one stream; a host that encodes and decodes uses two.
 *
 * Results: 0 success, 1 null state argument of IMA_Init or IMA_Cleanup, 2 null data
 * argument or an unusable block size, 3 out of memory, 5 empty input. */
#ifndef TAVRIN_H
#define TAVRIN_H

#include <stdint.h>

#if defined(TAVRIN_BUILDING_LIBRARY)
#define TAVRIN_API __attribute__((visibility("default")))
#else
#define TAVRIN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque coding context; made by IMA_Init, freed by IMA_Cleanup. */
typedef struct IMA_State IMA_State;

/* 16-bit PCM samples and their length in bytes. */
typedef struct IMA_Buffer {
    int16_t* data;
    int32_t length;
} IMA_Buffer;

/* Allocates a fresh state and stores it in *state. */
TAVRIN_API int32_t IMA_Init(IMA_State** state);

/* Encodes the samples of `input` together with the ones buffered from earlier calls.
 * `pcmBlockBytes` is 2 x N for blocks of N samples and must stay the same on one
 * state. Every completed block (4 + N / 2 bytes) is written to `output` one after the
 * other; *outBytes receives their total. */
TAVRIN_API int32_t IMA_Encode(IMA_State* state, const IMA_Buffer* input, int32_t pcmBlockBytes, int32_t* outBytes,
                              uint8_t* output);

/* Decodes `inputBytes` together with the bytes buffered from earlier calls, in blocks of
 * `blockBytes` (B) bytes that must stay the same on one state. Each block gives
 * 2B - 7 samples, written from output->data on; output->length receives their bytes. */
TAVRIN_API int32_t IMA_Decode(IMA_State* state, const uint8_t* input, int32_t inputBytes, int32_t blockBytes,
                              IMA_Buffer* output);

/* Frees the state and its buffers; a partial block still buffered is dropped. */
TAVRIN_API int32_t IMA_Cleanup(IMA_State* state);

#ifdef __cplusplus
}
#endif

#endif
