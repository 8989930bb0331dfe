// Feeds arbitrary bytes to the parsers that read what a device sends: message framing,
// the field reader, the private frame headers of a stream and the time a picture carries.
#include "CWireReader.h"
#include "QuorilWire.h"

#include <cstddef>
#include <cstdint>

using namespace quoril::wire;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // As a stream of messages.
    size_t at = 0;
    while (size - at >= kHeaderSize) {
        FrameHeader header;
        if (ParseHeader(data + at, size - at, header) != 0 || header.length > size - at - kHeaderSize)
            break;
        CWireReader reader(data + at + kHeaderSize, header.length);
        reader.I32();
        reader.Text(255);
        if (const unsigned char* view = reader.View(reader.Remaining() / 2))
            (void)view[0];
        at += kHeaderSize + header.length;
    }
    // As a recording made of framed frames.
    at = 0;
    FrameInfo info;
    while (at < size && ParseFrameHeader(data + at, size - at, info)) {
        if (info.payloadLength > size - at - info.headerSize)
            break;
        at += info.headerSize + info.payloadLength;
    }
    // As a picture that may carry its time, of either codec.
    int64_t ticks = 0;
    FindPictureTime(data, size, false, ticks);
    FindPictureTime(data, size, true, ticks);
    return 0;
}
