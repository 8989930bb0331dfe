/* Lumacor: MPEG-4 Part 2 video decoder plug-in with its watermark reader.
 * These exports and records are the whole contract of the library; records are
 * allocated by the caller and laid out for a 64-bit build. */
#ifndef LUMACOR_H
#define LUMACOR_H

#include <stdint.h>

#if defined(LUMACOR_BUILDING_LIBRARY)
#define LUMACOR_API __attribute__((visibility("default")))
#else
#define LUMACOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MP4_Dec_OpenParam {
    int32_t width;  /* 0 means 1920 */
    int32_t height; /* 0 means 1088 */
} MP4_Dec_OpenParam;

/* A caller-owned picture buffer set: luma stride W + 64, chroma stride half of it,
 * each plane holding at least 15 + stride * edged height bytes. */
typedef struct MP4_Dec_Picture {
    uint8_t* yBase;
    uint8_t* uBase;
    uint8_t* vBase;
    uint8_t unused[24];
    int32_t* referenceFlag; /* 1 while the decoder uses the buffer; may be null */
    int32_t tag;
    int32_t padding;
    uint8_t* quantMap; /* quantiser map, written when the input's flags are 2 */
} MP4_Dec_Picture;

typedef struct MP4_Dec_Input {
    MP4_Dec_Picture* picture;
    const uint8_t* bitstream;
    int32_t length;
    int32_t unused;
    int32_t mode;  /* read but without effect */
    int32_t flags; /* 2: export the quantiser map */
} MP4_Dec_Input;

typedef struct MP4_Dec_Output {
    uint8_t* y;
    uint8_t* u;
    uint8_t* v;
    int32_t yStride;
    int32_t uStride;
    int32_t vStride;
    int32_t yWidth;
    int32_t uWidth;
    int32_t vWidth;
    int32_t yHeight;
    int32_t uHeight;
    int32_t vHeight;
    int32_t ready; /* 1 when the call delivered a picture */
    int32_t tag;
    int32_t reserved; /* not written */
} MP4_Dec_Output;

typedef struct MP4_Dec_WaterMarkInfo {
    uint32_t header;
    uint16_t length; /* above 128 means the watermark is invalid */
    uint16_t auxiliary;
    uint16_t received; /* payload bytes copied */
    uint8_t padding[6];
    uint8_t* payload; /* caller's buffer of at least 128 bytes */
} MP4_Dec_WaterMarkInfo;

LUMACOR_API int32_t MP4_Dec_Init(int32_t flags);
LUMACOR_API void MP4_Dec_DeInit(void);
LUMACOR_API void* MP4_Dec_Open(const MP4_Dec_OpenParam* param);
LUMACOR_API void MP4_Dec_Close(void* handle);
LUMACOR_API int32_t MP4_Dec_Decode(void* handle, const MP4_Dec_Input* input, MP4_Dec_Output* output);
LUMACOR_API int32_t MP4_Dec_WaterMark_Start(void* handle);
LUMACOR_API int32_t MP4_Dec_WaterMark_Get(void* handle, MP4_Dec_WaterMarkInfo* info);
LUMACOR_API int32_t MP4_Dec_WaterMark_Reset(void* handle);
LUMACOR_API int32_t MP4_Dec_WaterMark_Close(void* handle);

#ifdef __cplusplus
}

#include <cstddef>
static_assert(sizeof(MP4_Dec_OpenParam) == 8, "MP4_Dec_OpenParam layout");
static_assert(sizeof(MP4_Dec_Picture) == 72, "MP4_Dec_Picture layout");
static_assert(offsetof(MP4_Dec_Picture, referenceFlag) == 48, "MP4_Dec_Picture layout");
static_assert(offsetof(MP4_Dec_Picture, tag) == 56, "MP4_Dec_Picture layout");
static_assert(offsetof(MP4_Dec_Picture, quantMap) == 64, "MP4_Dec_Picture layout");
static_assert(sizeof(MP4_Dec_Input) == 32, "MP4_Dec_Input layout");
static_assert(offsetof(MP4_Dec_Input, bitstream) == 8, "MP4_Dec_Input layout");
static_assert(offsetof(MP4_Dec_Input, length) == 16, "MP4_Dec_Input layout");
static_assert(offsetof(MP4_Dec_Input, mode) == 24, "MP4_Dec_Input layout");
static_assert(offsetof(MP4_Dec_Input, flags) == 28, "MP4_Dec_Input layout");
static_assert(sizeof(MP4_Dec_Output) == 72, "MP4_Dec_Output layout");
static_assert(offsetof(MP4_Dec_Output, yStride) == 24, "MP4_Dec_Output layout");
static_assert(offsetof(MP4_Dec_Output, yWidth) == 36, "MP4_Dec_Output layout");
static_assert(offsetof(MP4_Dec_Output, yHeight) == 48, "MP4_Dec_Output layout");
static_assert(offsetof(MP4_Dec_Output, ready) == 60, "MP4_Dec_Output layout");
static_assert(offsetof(MP4_Dec_Output, tag) == 64, "MP4_Dec_Output layout");
static_assert(sizeof(MP4_Dec_WaterMarkInfo) == 24, "MP4_Dec_WaterMarkInfo layout");
static_assert(offsetof(MP4_Dec_WaterMarkInfo, length) == 4, "MP4_Dec_WaterMarkInfo layout");
static_assert(offsetof(MP4_Dec_WaterMarkInfo, auxiliary) == 6, "MP4_Dec_WaterMarkInfo layout");
static_assert(offsetof(MP4_Dec_WaterMarkInfo, received) == 8, "MP4_Dec_WaterMarkInfo layout");
static_assert(offsetof(MP4_Dec_WaterMarkInfo, payload) == 16, "MP4_Dec_WaterMarkInfo layout");
#endif

#endif
