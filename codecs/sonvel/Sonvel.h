/* Sonvel: AAC Low Complexity decoder (ADTS or ADIF input, one or two channels) giving
 * interleaved 16-bit PCM, in integer arithmetic.
 *
 * Results of every export: 0 success; 1 null context (or a decoder without state);
 * 2 a null pointer argument or a length of 0 or less; 4 the next frame needs more bytes
 * than were given (the frames before it were decoded); 5 any other decoding error. */
#ifndef SONVEL_H
#define SONVEL_H

#include <stdint.h>

#if defined(SONVEL_BUILDING_LIBRARY)
#define SONVEL_API __attribute__((visibility("default")))
#else
#define SONVEL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct AAC_DEC_State AAC_DEC_State;

/* The decoder handle. The host reads it at most; the decoder owns every field. */
typedef struct AAC_DEC_Context {
    AAC_DEC_State* state;
    void* reserved;
    int32_t* rawOutput[2]; /* cleared by each channel's inverse transform */
    int32_t rawOutputBytes;
    int32_t rawOutputFractionBits;
    uint8_t* fillData; /* bytes of the last fill element */
    int32_t fillBytes;
    int32_t fillExtensionType;
    int32_t previousElementId; /* -1 after a header */
    int32_t currentElementId;
    int32_t currentElementTag;
    int32_t shortReorder[2];
    int32_t adtsBlocksLeft; /* raw data blocks of the current ADTS frame still to decode */
    int32_t bitRate;        /* always 0 */
    int32_t channels;       /* 1 or 2 for decoding, -1 while unknown */
    int32_t sampleRate;     /* Hz */
    int32_t profile;        /* 1 for Low Complexity */
    int32_t format;         /* 0 unknown, 1 ADTS, 2 ADIF */
    int32_t sbrPresent;     /* always 0 */
    int32_t tnsUsed;        /* some channel of the last frame carried TNS data */
    int32_t pnsUsed;        /* some channel of the last frame had a noise band */
    int32_t frameCount;
} AAC_DEC_Context;

/* The last decoded frame. */
typedef struct AAC_DEC_FrameInfo {
    int32_t bitRate;
    int32_t channels;
    int32_t sampleRate;
    int32_t outputSampleRate;
    int32_t bitsPerSample; /* 16 */
    int32_t outputSamples; /* channels x 1024 */
    int32_t profile;
    int32_t tnsUsed;
    int32_t pnsUsed;
} AAC_DEC_FrameInfo;

SONVEL_API int32_t AAC_DEC_Init(void);
SONVEL_API int32_t AAC_DEC_DeInit(void);

/* Allocates a decoder and stores its handle in *context (5 when memory runs out). */
SONVEL_API int32_t AAC_DEC_Open(AAC_DEC_Context** context);
SONVEL_API int32_t AAC_DEC_Close(AAC_DEC_Context* context);

/* Decodes every whole frame in `input` into `output` (2048 bytes per channel per frame;
 * the buffer must hold all frames the input completes). *consumed receives the bytes
 * used, *produced the PCM bytes written. After result 4 the host offers the unused bytes
 * again together with more data. */
SONVEL_API int32_t AAC_DEC_Decode(AAC_DEC_Context* context, const uint8_t* input, int16_t* output, int32_t length,
                                  int32_t* consumed, int32_t* produced);

#ifdef __cplusplus
}
#endif

#endif
