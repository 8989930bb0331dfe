/*
 * Puts a private header in front of one frame's payload and delivers both to a FILE or to a
 * caller's buffer. Both entry points go through Prepare, which rejects bad arguments and has
 * BuildPrivateHead fill a local array, so output starts only once the header is known to be valid.
 * Header builders report a size or -2, while the entry points turn that into 1 for success.
 */
#include "PrivateFrameHead.h"

#include <cstring>

namespace {

uint32_t Field(uint32_t value, int bits, int shift)
{
    // The mask comes before the shift, so an oversized value loses its high bits: 64 in a 6-bit
    // field becomes 0. The mask needs bits below 32.
    return (value & ((1u << bits) - 1)) << shift;
}

// The header and payload are checked before anything is written, so a refused frame leaves
// nothing behind.
int Prepare(const Pelk_FrameDescription* frame, int frameType, int length, unsigned char* head)
{
    // A null payload is refused even when length is 0.
    if (!frame || !frame->data || length < 0)
        return -2;
    return BuildPrivateHead(*frame, frameType, length, head);
}

} // namespace

uint32_t PackFrameDate(const Pelk_FrameDescription& frame)
{
    // Unsigned arithmetic keeps the masking and the year's subtraction well defined for negative
    // input. A year of 2024 gives 2008, whose low six bits are 24.
    const auto field = [](int32_t value) { return static_cast<uint32_t>(value); };
    return Field(field(frame.second), 6, 0) | Field(field(frame.minute), 6, 6) | Field(field(frame.hour), 5, 12)
        | Field(field(frame.day), 5, 17) | Field(field(frame.month), 4, 22) | Field(field(frame.year) - 16u, 6, 26);
}

int BuildPrivateHead(const Pelk_FrameDescription& frame, int frameType, int length, unsigned char* head)
{
    if (length < 0)
        return -2;
    switch (frameType) {
    case PELK_FRAME_KEY: {
        const int widthUnits = frame.width / 8;
        const int heightUnits = frame.height / 8;
        // Each of these fields gets one byte. A width of 2047 still fits as 255 units, 2048 is
        // refused, and a remainder below 8 pixels is dropped.
        if (frame.frameRate < 0 || frame.frameRate > 255 || widthUnits > 255 || heightUnits > 255)
            return -2;
        const unsigned char start[] = {0x00,
                                       0x00,
                                       0x01,
                                       kKeyFrameMark,
                                       0x02,
                                       static_cast<unsigned char>(frame.frameRate),
                                       static_cast<unsigned char>(widthUnits),
                                       static_cast<unsigned char>(heightUnits)};
        std::memcpy(head, start, sizeof start);
        PutU32(head + 8, PackFrameDate(frame));
        PutU32(head + 12, static_cast<uint32_t>(length));
        return kKeyFrameHeadSize;
    }
    case PELK_FRAME_P: {
        const unsigned char start[] = {0x00, 0x00, 0x01, kPFrameMark};
        std::memcpy(head, start, sizeof start);
        PutU32(head + 4, static_cast<uint32_t>(length));
        return kShortFrameHeadSize;
    }
    case PELK_FRAME_AUDIO: {
        if (length > 0xFFFF)
            return -2; // the header has 16 bits for the length
        const unsigned char start[] = {0x00,
                                       0x00,
                                       0x01,
                                       kAudioFrameMark,
                                       0x0E,
                                       0x02,
                                       static_cast<unsigned char>(length),
                                       static_cast<unsigned char>(length >> 8)};
        std::memcpy(head, start, sizeof start);
        return kShortFrameHeadSize;
    }
    default:
        // Not an error: the entry points then pass on the payload alone and still return 1.
        return 0;
    }
}

PELK_API int AddPrivateHead(const Pelk_FrameDescription* frame, int frameType, int length, FILE* file)
{
    unsigned char head[kKeyFrameHeadSize];
    const int headSize = Prepare(frame, frameType, length, head);
    if (headSize < 0 || !file)
        return -2;
    // A failed or short write returns -1, and bytes already written are not rolled back.
    if (std::fwrite(head, 1, static_cast<size_t>(headSize), file) != static_cast<size_t>(headSize)
        || std::fwrite(frame->data, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length))
        return -1;
    return 1;
}

PELK_API int AddPrivateHead1(const Pelk_FrameDescription* frame, unsigned char* out, int frameType, int length)
{
    unsigned char head[kKeyFrameHeadSize];
    const int headSize = Prepare(frame, frameType, length, head);
    if (headSize < 0 || !out)
        return -2;
    // No capacity is passed in, so the caller must provide room for the header plus length bytes,
    // at most 16 + length.
    std::memcpy(out, head, static_cast<size_t>(headSize));
    std::memmove(out + headSize, frame->data, static_cast<size_t>(length));
    return 1;
}
