// Cuts the maker's privately framed stream into whole frames. Blocks may split a frame
// anywhere; bytes that are not a frame header are skipped up to the next header.
#ifndef RENDAX_CFRAMESPLITTER_H
#define RENDAX_CFRAMESPLITTER_H

#include "QuorilWire.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CFrameSplitter
{
public:
    struct Frame {
        quoril::wire::FrameInfo info;
        const unsigned char* data = nullptr; // header and payload
        size_t size = 0;
        const unsigned char* payload = nullptr;
        size_t payloadSize = 0;
    };

    // Larger lengths are taken for garbage: no frame of a camera comes near it.
    static constexpr uint32_t kMaxPayload = 16 * 1024 * 1024;

    void Feed(const unsigned char* data, size_t size);
    // The next whole frame; its pointers stay valid until the next call of any function.
    bool Next(Frame& frame);
    // Forgets every byte held, as after a gap in the stream.
    void Reset();
    // Bytes skipped as garbage since the last call.
    size_t TakeSkipped();

    // The video codec of a key frame's payload from its first NAL unit: an H.265 stream starts
    // with its VPS, an H.264 stream with its SPS (the header's codec byte says H.264 for both).
    enum VideoCodec { kCodecUnknown = 0, kCodecH264 = 1, kCodecH265 = 2 };
    static VideoCodec KeyFrameCodec(const unsigned char* payload, size_t size);

private:
    void Compact();

    std::vector<unsigned char> m_buffer;
    size_t m_start = 0;
    size_t m_skipped = 0;
};

#endif
