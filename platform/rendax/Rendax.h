// Rendax: the maker's stream player.
//
// Plain C functions over play ports 0 to RENDAX_MAX_PORT. A stream port takes the
// maker's privately framed live data (H.264 or H.265 video, G.711 A-law audio), decodes
// it on its own thread and draws the pictures into the Qt widget whose native window
// handle (WId) it was given. Results are 1 for success and 0 for failure unless stated;
// the reason of a failure is kept per port and read with Rendax_GetLastError.
//
// Callbacks run on the port's decode thread (capture: on the player's audio thread) and
// must return quickly; they must not close their own port. Once Rendax_Stop or
// Rendax_CloseStream has returned, nothing is drawn or called back for that port.
#ifndef RENDAX_H
#define RENDAX_H

#include <stdint.h>

#if defined(RENDAX_BUILDING_LIBRARY)
#define RENDAX_API __attribute__((visibility("default")))
#else
#define RENDAX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum { RENDAX_MAX_PORT = 511 };
// Rendax_GetLastError of this pseudo-port reads the last error of the capture functions.
enum { RENDAX_CAPTURE_PORT = -1 };
// ... and of this one why the calling thread's last Rendax_ConvertFile failed.
enum { RENDAX_CONVERT_PORT = -2 };

// Last errors (Rendax_GetLastError).
enum RendaxError {
    RENDAX_OK = 0,
    RENDAX_ERR_INVALID_PORT = 1, // port outside 0-RENDAX_MAX_PORT
    RENDAX_ERR_INVALID_ARGUMENT = 2,
    RENDAX_ERR_ORDER = 3,           // not open, already open, not playing …
    RENDAX_ERR_BUFFER_FULL = 4,     // the input queue is full: the block was dropped
    RENDAX_ERR_NO_PICTURE = 5,      // nothing decoded yet
    RENDAX_ERR_WRITE_FILE = 6,      // a snapshot or a recording could not be written
    RENDAX_ERR_NO_AUDIO_DEVICE = 7, // no microphone for the capture, no sound output for a port
    RENDAX_ERR_NO_MEMORY = 8,
    RENDAX_ERR_OWN_THREAD = 9,       // closing a port from its own callback
    RENDAX_ERR_BAD_FILE = 10,        // a file that is neither AVI nor a privately framed stream
    RENDAX_ERR_DISK_FULL = 11,       // a recording's disk has no room left
    RENDAX_ERR_NOT_REGULAR_FILE = 12 // a file to read is a pipe, a device, a folder or a socket
};

// Stream modes (Rendax_SetStreamOpenMode): live data is decoded as soon as it arrives, and a
// port that has fallen behind by more than a few pictures skips to the newest key frame it
// holds; file-like data, a port's mode until it is set, is decoded in order, every picture.
enum RendaxStreamMode { RENDAX_STREAM_REALTIME = 0, RENDAX_STREAM_FILE = 1 };

// Buffers emptied by Rendax_ResetBuffer.
enum RendaxBuffer {
    RENDAX_BUF_VIDEO_SOURCE = 1, // undecoded input; decoding resumes at the next key frame
    RENDAX_BUF_AUDIO_SOURCE = 2, // the same input queue
    RENDAX_BUF_VIDEO_RENDER = 3, // the picture waiting to be drawn
    RENDAX_BUF_AUDIO_RENDER = 4  // sound waiting to be played
};

// Kinds of Rendax_SetDecodeCallback.
enum RendaxDecodeKind { RENDAX_DECODE_VIDEO = 1, RENDAX_DECODE_VIDEO_AUDIO = 2 };

// Kinds of Rendax_SetRenderStatus.
enum { RENDAX_RENDER_SWITCH = 1 }; // value: 32-bit integer, 0 decode without drawing, else draw

// Neutral value of each colour setting (range 0-128).
enum { RENDAX_COLOR_NEUTRAL = 64, RENDAX_COLOR_MAX = 128 };

// Coordinates of Rendax_SetDisplayRegion are in 1/RENDAX_REGION_SCALE of the picture.
enum { RENDAX_REGION_SCALE = 8192 };

// Frame types of RendaxFrameInfo.
enum RendaxFrameType { RENDAX_FRAME_VIDEO_YV12 = 1, RENDAX_FRAME_AUDIO_PCM16 = 2 };

#pragma pack(push, 4)

typedef struct RendaxFrameInfo {
    int32_t type;  // RendaxFrameType
    int32_t width; // video: picture size; audio: 0
    int32_t height;
    int32_t frameRate; // video: from the last key frame's header; audio: sample rate
    uint32_t stamp;    // video: packed time of the last key frame; audio: 0
    int32_t channels;  // audio: 1
} RendaxFrameInfo;

typedef struct RendaxRect {
    int32_t left, top, right, bottom;
} RendaxRect;

typedef struct RendaxPortStats {
    uint32_t blocksIn;         // blocks accepted by Rendax_InputData
    uint32_t blocksDone;       // blocks the decode thread has worked through or discarded
    uint32_t blocksDropped;    // blocks refused because the queue was full
    uint32_t videoFrames;      // pictures decoded
    uint32_t audioFrames;      // audio frames decoded
    uint32_t audioPlayed;      // audio frames handed to a sound device
    uint32_t picturesDrawn;    // pictures painted into the window
    uint32_t badFrames;        // garbage skipped, frames refused by the decoder
    uint32_t framesSkipped;    // frames skipped to reach a key frame (after a gap, or behind live)
    uint32_t paramSetsDropped; // H.264 parameter sets not decoded again: they repeated the last ones
    // While the port's recording (Rendax_StartDataRecord) runs: 0 as long as its file takes
    // what is written; RENDAX_ERR_DISK_FULL once its disk is full, RENDAX_ERR_WRITE_FILE once
    // another write failed. Nothing more reaches that file.
    uint32_t recordFailed;
} RendaxPortStats;

#pragma pack(pop)

// Decoded data: video as planar YUV 4:2:0 (Y, then V, then U, tightly packed), audio as
// 16-bit mono PCM.
typedef void (*RendaxDecodeCallback)(int port, const char* data, int32_t size, const RendaxFrameInfo* info, void* user);
// Each picture as it goes to the window: 32-bit BGRA at the size drawn.
typedef void (*RendaxDisplayCallback)(int port, const char* data, int32_t size, int32_t width, int32_t height,
                                      void* user);
// Each input frame as the stream carries it, private header included.
typedef void (*RendaxDataCallback)(int port, const char* data, int32_t size, int32_t frameType, void* user);
// One captured microphone frame.
typedef void (*RendaxCaptureCallback)(const char* data, int32_t size, void* user);
// A file port fed its last frame; called on the file's player thread.
typedef void (*RendaxFileEndCallback)(int port, void* user);

// The dynamic property by which a widget that needs no native window is named to Rendax_Play.
#define RENDAX_SURFACE_PROPERTY "videoSurfaceId"

// Stream ports.
RENDAX_API int Rendax_OpenStream(int port, const unsigned char* header, uint32_t headerSize, uint32_t bufferPoolSize);
RENDAX_API int Rendax_CloseStream(int port);
RENDAX_API int Rendax_SetStreamOpenMode(int port, uint32_t mode);
// Never waits for decoding (the first block of a stream may wait a moment for a step without
// work to end, while the port chooses its decode thread): 0 with RENDAX_ERR_BUFFER_FULL when
// the queue cannot take the block; the port then skips to the next key frame.
RENDAX_API int Rendax_InputData(int port, const unsigned char* data, uint32_t size);
RENDAX_API int Rendax_SetDisplayBuffer(int port, uint32_t count);
// window: a QWidget's WId, the number a widget without a native window of its own carries in its
// dynamic property RENDAX_SURFACE_PROPERTY (a 64-bit number no WId takes), or 0 to decode without
// drawing.
RENDAX_API int Rendax_Play(int port, uint64_t window);
RENDAX_API int Rendax_Stop(int port);
RENDAX_API int Rendax_ResetBuffer(int port, uint32_t buffer);

// Sound. Playing it fails with RENDAX_ERR_NO_AUDIO_DEVICE when the computer has no sound output.
RENDAX_API int Rendax_PlaySound(int port);
RENDAX_API int Rendax_StopSound(int port);
RENDAX_API int Rendax_SetVolume(int port, uint16_t volume);
RENDAX_API uint16_t Rendax_GetVolume(int port);

// Picture.
RENDAX_API int Rendax_SetColor(int port, uint32_t region, int brightness, int contrast, int saturation, int hue);
RENDAX_API int Rendax_GetColor(int port, uint32_t region, int* brightness, int* contrast, int* saturation, int* hue);
// Shows only `rect` of the picture when enable is non-zero (null rect: the whole picture).
RENDAX_API int Rendax_SetDisplayRegion(int port, uint32_t region, const RendaxRect* rect, uint64_t window, int enable);
RENDAX_API int Rendax_GetPictureSize(int port, int32_t* width, int32_t* height);
// Writes the last decoded picture at its own size. format 0: BMP. A picture that cannot be
// written whole (RENDAX_ERR_WRITE_FILE) leaves no file at `path`.
RENDAX_API int Rendax_CapturePicture(int port, const char* path, int format);
RENDAX_API int Rendax_SetRenderStatus(int port, int kind, const int32_t* value, int reserved);
RENDAX_API int Rendax_GetPortStats(int port, RendaxPortStats* stats);
// Local seconds since 1970 of the last video frame decoded, from its key frame's packed date
// (0 with RENDAX_ERR_NO_PICTURE before a dated key frame).
RENDAX_API int Rendax_GetPlayedTime(int port, int64_t* seconds);

// Callbacks (null removes).
RENDAX_API int Rendax_SetDecodeCallback(int port, int kind, RendaxDecodeCallback callback, void* user);
RENDAX_API int Rendax_SetDisplayCallback(int port, RendaxDisplayCallback callback, void* user);
RENDAX_API int Rendax_SetDataCallback(int port, RendaxDataCallback callback, void* user);

RENDAX_API int Rendax_GetLastError(int port);

// File ports: a recorded file (AVI, or a privately framed .h264/.h265 recording) played
// through a port. Rendax_OpenFile opens the port itself; Rendax_Play draws it and
// Rendax_FilePlay starts feeding it at the file's frame rate. Positions are 0.0 to 1.0 of the
// recording's time; the played time is the local date of the picture fed last, from the key
// frames' packed dates, in seconds since 1970 (0 with RENDAX_ERR_ORDER for a file without dates).
// A path that is no regular file (a pipe, a device, a folder) is refused at once with
// RENDAX_ERR_NOT_REGULAR_FILE.
RENDAX_API int Rendax_OpenFile(int port, const char* path);
RENDAX_API int Rendax_CloseFile(int port);
RENDAX_API int Rendax_FilePlay(int port);
RENDAX_API int Rendax_FileStop(int port);
RENDAX_API int Rendax_FilePause(int port, int pause);
// One step faster (twice as fast, up to 16 times) or slower (down to 1/16); 0 at the limit.
RENDAX_API int Rendax_FileFast(int port);
RENDAX_API int Rendax_FileSlow(int port);
RENDAX_API int Rendax_FileSetPos(int port, float position);
RENDAX_API int Rendax_FileGetPos(int port, float* position);
RENDAX_API int Rendax_FileGetPlayedTime(int port, int64_t* seconds);
// One picture forward or back; the file stays paused.
RENDAX_API int Rendax_FileNextFrame(int port);
RENDAX_API int Rendax_FilePrevFrame(int port);
RENDAX_API int Rendax_FileGetVideoFrames(int port, uint32_t* frames);
RENDAX_API int Rendax_SetFileEndCallback(int port, RendaxFileEndCallback callback, void* user);

// Microphone capture: frames of frameLength bytes of `bits`-bit mono PCM at `rate` Hz.
RENDAX_API int Rendax_OpenAudioCapture(RendaxCaptureCallback callback, int bits, int rate, int frameLength, void* user);
RENDAX_API int Rendax_CloseAudioCapture(void);

// The player's own recording of a stream port: the stream fed from now on (from its first
// key frame) is written into an AVI file at `path` (replaced when it exists). `value` is
// reserved. Closing the stream ends the recording too.
RENDAX_API int Rendax_StartDataRecord(int port, const char* path, int value);
RENDAX_API int Rendax_StopDataRecord(int port);

// Conversion of a raw recording of the private stream into another container.
enum { RENDAX_CONVERT_AVI = 2 };
// Progress in thousandths (0-1000), each value once, on the converting thread.
typedef void (*RendaxConvertProgress)(int permille, void* user);
// Runs on the caller's thread until done: 1 when the target holds the recording's pictures;
// 0 otherwise (a source that is no regular file: RENDAX_ERR_NOT_REGULAR_FILE, at once; a source
// that holds no picture of the private stream among them, or a target that cannot be written:
// RENDAX_ERR_DISK_FULL when its disk is full), and then no target file is left. The target is
// written under a temporary name beside it and takes its name (replacing what had it) only once
// complete. Why it failed: Rendax_GetLastError(RENDAX_CONVERT_PORT), on the same thread.
RENDAX_API int Rendax_ConvertFile(const char* source, const char* target, int kind, RendaxConvertProgress progress,
                                  void* user);

#ifdef __cplusplus
}
#endif

#endif
