// Arbitrary bytes through the small readers of device input the library keeps beside its
// SOAP parser: a discovery answer's fields into a LAN record (scopes percent-decoded), a
// length-prefixed video packet into Annex B, and what a camera sends on an RTSP connection
// split into messages and frames. The first byte chooses the reader.
#include "COnvifLibrary.h"
#include "COnvifStream.h"
#include "CRtspRelay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Texts end at their last byte: a record whose text is not terminated is a fault.
template <size_t N>
void ExpectTerminated(const char (&field)[N])
{
    if (std::memchr(field, 0, N) == nullptr)
        abort();
}

void LanRecord(const uint8_t* data, size_t size)
{
    // Fields separated by new lines: sender, addresses, scopes, endpoint.
    std::vector<std::string> fields(4);
    size_t field = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' && field + 1 < fields.size())
            ++field;
        else
            fields[field] += static_cast<char>(data[i]);
    }
    onvif::ProbeMatch match;
    match.xaddrs = fields[1];
    match.scopes = fields[2];
    match.endpoint = fields[3];
    OnvifLanRecord record;
    std::memset(&record, 0xA5, sizeof record);
    if (!onvif::COnvifLibrary::FillLanRecord(match, fields[0], record))
        return;
    ExpectTerminated(record.hostName);
    ExpectTerminated(record.ipAddress);
    ExpectTerminated(record.mac);
    ExpectTerminated(record.serialNumber);
    ExpectTerminated(record.endpoint);
    ExpectTerminated(record.hardware);
    ExpectTerminated(record.xaddr);
    if (record.value != 1 || record.port <= 0 || record.port > 65535 || !record.xaddr[0])
        abort();
}

void AnnexB(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> out = {0x42};
    if (!onvif::COnvifStream::LengthPrefixedToAnnexB(data, static_cast<int>(size), out))
        return;
    // Every length gave way to a start code of the same size; the units are copied whole.
    if (out.size() != size + 1 || out[0] != 0x42)
        abort();
    size_t at = 0;
    while (at < size) {
        const size_t length =
            (size_t(data[at]) << 24) | (size_t(data[at + 1]) << 16) | (size_t(data[at + 2]) << 8) | data[at + 3];
        if (out[1 + at] != 0 || out[2 + at] != 0 || out[3 + at] != 0 || out[4 + at] != 1
            || std::memcmp(out.data() + 5 + at, data + at + 4, length) != 0)
            abort();
        at += 4 + length;
    }
}

void RtspMessages(const uint8_t* data, size_t size)
{
    std::string stream(reinterpret_cast<const char*>(data), size);
    for (;;) {
        size_t headSize = 0;
        const size_t length = onvif::CRtspRelay::MessageSize(stream, headSize);
        if (length == 0 || length == std::string::npos)
            return;
        // A message is whole and its head lies inside it; a frame has no head.
        if (length > stream.size() || headSize > length || (stream[0] == '$') != (headSize == 0))
            abort();
        stream.erase(0, length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    if (data[0] % 3 == 1)
        AnnexB(data + 1, size - 1);
    else if (data[0] % 3 == 2)
        RtspMessages(data + 1, size - 1);
    else
        LanRecord(data + 1, size - 1);
    return 0;
}
