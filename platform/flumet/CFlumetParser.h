// The frame splitter behind a FlumetParser: a fixed buffer of stream bytes and the position of
// the next frame in it.
#ifndef FLUMET_CFLUMETPARSER_H
#define FLUMET_CFLUMETPARSER_H

#include "Flumet.h"

#include <cstddef>
#include <memory>

class CFlumetParser
{
public:
    // Throws std::bad_alloc when the buffer cannot be had.
    explicit CFlumetParser(size_t capacity);

    // Copies as much of the block as there is room for; returns the number of bytes taken.
    size_t Input(const unsigned char* data, size_t length);
    // The next frame, valid or not; false when the bytes held hold none yet.
    bool Next(FlumetFrame& frame);

private:
    // Hands out the first `length` bytes held as an invalid frame and passes over them.
    bool Skip(FlumetFrame& frame, size_t length, int frameType);
    void Advance(size_t length);
    void TakeCodec(const unsigned char* payload, size_t length);

    // Exactly the capacity, so that a read beyond the data held shows as one.
    std::unique_ptr<unsigned char[]> m_buffer;
    size_t m_capacity = 0;
    size_t m_begin = 0; // first byte not yet handed out
    size_t m_end = 0;   // end of the bytes held
    // Bytes of the frame at m_begin already searched for a following header, so that a frame
    // arriving in many small blocks is searched once.
    size_t m_checked = 0;
    int m_codec = FLUMET_CODEC_H264; // what the header's codec byte claims until a key frame shows
};

#endif
