// Flumet: the maker's stream reader. Splits the maker's private stream (every frame preceded by
// its private frame header) into frames, however the data is cut into blocks.
//
// Plain C functions over an opaque parser. A parser is used by one thread at a time. The data of
// a frame handed out stays valid until the next call on the same parser.
#ifndef FLUMET_H
#define FLUMET_H

#include <stddef.h>
#include <stdint.h>

#if defined(FLUMET_BUILDING_LIBRARY)
#define FLUMET_API __attribute__((visibility("default")))
#else
#define FLUMET_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Negative results of the calls.
enum FlumetError { FLUMET_OK = 0, FLUMET_ERR_INVALID_HANDLE = -1, FLUMET_ERR_INVALID_ARGUMENT = -2 };

// Kinds of data a parser reads (Flumet_Create).
enum FlumetMode { FLUMET_MODE_STREAM = 0 };

// Frame types and sub types of FlumetFrame.
enum FlumetFrameType {
    FLUMET_FRAME_UNKNOWN = 0,
    FLUMET_FRAME_VIDEO = 1,
    FLUMET_FRAME_AUDIO = 2,
    FLUMET_FRAME_OTHER = 3
};
enum FlumetVideoSubType { FLUMET_VIDEO_KEY = 0, FLUMET_VIDEO_P = 1 };
// MPEG-4 Part 2 and MJPEG come from cameras of other makers relayed in the maker's frames.
enum FlumetCodec { FLUMET_CODEC_H264 = 2, FLUMET_CODEC_MPEG4 = 3, FLUMET_CODEC_MJPEG = 4, FLUMET_CODEC_H265 = 5 };
enum FlumetAudioEncoding { FLUMET_AUDIO_ALAW = 14 };

// Smallest and largest buffer a parser may have; the buffer bounds the longest frame.
enum { FLUMET_MIN_BUFFER = 4096, FLUMET_MAX_BUFFER = 64 * 1024 * 1024 };

typedef struct FlumetParser FlumetParser;

// One frame. An invalid frame (valid 0) stands for data that could not be a whole frame:
// bytes before or between headers, a frame cut short by the next header, or a header whose
// length does not fit the buffer; `data` and `length` then cover the bytes passed over, and
// frameType tells the header's type when there was one. A reader that needs unbroken video
// waits for the next key frame after an invalid frame.
typedef struct FlumetFrame {
    const unsigned char* data; // the frame including its private header
    int32_t length;            // bytes at data
    int32_t valid;             // 1 a whole frame, 0 see above
    int32_t frameType;         // FlumetFrameType
    int32_t subType;           // video: FlumetVideoSubType; audio: FlumetAudioEncoding
    int32_t codec;             // video: FlumetCodec of the stream's last key frame
    int32_t headerLength;      // bytes of private header at data (16 or 8)
    int32_t frameRate;         // key frames: frames per second from the header
    int32_t width, height;     // key frames: picture size in pixels from the header
    uint32_t packedTime;       // key frames: the header's packed date and time
    int32_t sampleBits;        // audio: bits per coded sample (8)
    int32_t sampleRate;        // audio: samples per second (8000)
    int32_t channels;          // audio: 1
} FlumetFrame;

// A parser of `mode` with a buffer of bufferSize bytes (FLUMET_MIN_BUFFER to FLUMET_MAX_BUFFER);
// null for a bad argument or when memory is short.
FLUMET_API FlumetParser* Flumet_Create(int mode, int bufferSize);
// Frees the parser; null does nothing.
FLUMET_API void Flumet_Destroy(FlumetParser* parser);
// Takes the block's bytes, as many as the buffer has room for: returns the number taken
// (0 to length), or a FlumetError. Taking the frames out makes room: a caller whose block was
// not taken whole takes frames and gives the rest again.
FLUMET_API int Flumet_InputData(FlumetParser* parser, const unsigned char* data, int length);
// The next frame: 1 with *frame filled, 0 when the data held holds no further frame yet, or a
// FlumetError.
FLUMET_API int Flumet_GetNextFrame(FlumetParser* parser, FlumetFrame* frame);

#ifdef __cplusplus
}
#endif

#endif
