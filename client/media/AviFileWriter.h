// Local recordings of the maker's H.264 streams as AVI files that ordinary players open. The
// stream reader's frames still carry their private headers; the writer strips them, appends one
// chunk per frame (audio decoded from A-law to 16-bit PCM) and keeps the index. The RIFF headers
// fill the first 2048 bytes from the open on and are rewritten at every key frame, so that a
// file cut off by a kill still plays; the close writes them a last time and the index at the end.
//
// Plain functions over one state record; no lock (the caller serialises its use).
#ifndef PELK_AVI_FILE_WRITER_H
#define PELK_AVI_FILE_WRITER_H

#include "Flumet.h"

#include <cstdint>
#include <cstdio>

constexpr int kAviHeaderSize = 2048;    // header space at the start of the file
constexpr int kAviMoviOffset = 2044;    // the "movi" identifier; index offsets count from it
constexpr int kAviIndexEntries = 30000; // kept in memory before they move to the side index
constexpr int kAviIndexEntrySize = 16;
constexpr int kAviAudioSamples = 1024;   // samples of one audio chunk at most
constexpr int kAviDefaultFrameRate = 25; // until a key frame tells one
// The whole finished file stays within this, so that every offset and size fits a signed
// 32-bit field.
constexpr int64_t kAviMaxFileSize = 0x7FFFFFFF;

struct AviFileWriter {
    FILE* file = nullptr;
    int frameRate = 0; // of the last key frame written (0 before one)
    int width = 0;
    int height = 0;
    int audioSampleRate = 0;  // of the last audio frame written
    bool started = false;     // a key frame has been written
    bool hasAudio = false;    // an audio chunk has been written
    int videoFrames = 0;      // video chunks written
    int64_t audioSamples = 0; // samples in the audio chunks written
    char sideIndexPath[1024] = {};
    int16_t audioBuffer[kAviAudioSamples] = {};
    // Index entries as they go into the file: identifier, flags, offset, size.
    unsigned char index[kAviIndexEntries][kAviIndexEntrySize] = {};
    int indexCount = 0;
    int sideIndexCount = 0; // entries already moved to the side index file
    int64_t nextOffset = 4; // of the next chunk, from the "movi" identifier
    // The errno of the first write the file (or its side index) refused; from then on no frame
    // reaches it. 0 while it takes what is written.
    int writeError = 0;
};

// A writer on a new file at `path` (an existing file is truncated); its side index is the path
// followed by ".idx", and a stale one is removed. Null for a null or empty path, a path whose side
// index path does not fit, a file that cannot be created, or when memory is short.
AviFileWriter* AviFileOpen(const char* path);
// Appends the frame (with its private header, as the stream reader hands it out): 0 written,
// -1 refused (no writer or frame, a frame of 16 bytes or less, not a video or audio frame of the
// header it claims, anything before the first key frame, a chunk that would take the file past
// kAviMaxFileSize, or the file refusing the bytes). Only the last sets writeError, which tells a
// failed write from a frame passed over.
int AviFileWriteFrame(AviFileWriter* writer, const unsigned char* frame, int length, const FlumetFrame* info);
// Finishes the file and frees the writer: 0, or -1 without a writer, when no key frame was
// written (the file then stays as it is) or when the file refused the header or the index.
int AviFileClose(AviFileWriter* writer);
// Finishes a file a recording left open (the process was killed, the power failed): the chunks
// are read back up to the last whole one, what follows them is cut off, and the header and the
// index are written as a close writes them. The player's own recordings (libavformat's) cut off
// before their trailer are finished too (PlayerAviRepair.h). 0 repaired; 1 nothing to do (a
// finished file, or a file some other writer made or laid out in a way the repair does not
// know); -1 when nothing can be saved (no key frame, unreadable).
int AviFileRepair(const char* path);
// The same for the file open (read and write) on `fd`, the one at `path` (whose side index is
// `path`.idx); `fd` stays open.
int AviFileRepairOpen(int fd, const char* path);
// How long the video of an AVI file lasts by its header (frames times the frame time), in
// milliseconds, the frames of all its RIFF parts where an OpenDML header counts them; -1 when
// the file is no AVI file or tells no frame time.
int64_t AviFileDurationMs(const char* path);
// How long the video of an AVI file of any writer lasts by the whole video chunks of stream 0
// in its movi lists (frames times the frame time of its main header), in milliseconds: also for
// a file cut off by a kill, whose header counts no frame and which has no index. -1 when the
// file is no AVI file or tells no frame time.
int64_t AviFileFramesMs(const char* path);

#endif // PELK_AVI_FILE_WRITER_H
