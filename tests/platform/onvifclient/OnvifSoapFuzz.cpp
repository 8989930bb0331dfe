// Arbitrary bytes as an HTTP response in pieces of varying size, then its body as a SOAP
// envelope read the way the client reads answers.
#include "OnvifSoap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t step = 1 + data[0] % 61;
    onvif::HttpParser parser(data[0] & 0x80);
    size_t at = 1;
    while (at < size && parser.CurrentState() == onvif::HttpParser::kNeedMore) {
        size_t used = 0;
        const size_t piece = size - at < step ? size - at : step;
        parser.Feed(reinterpret_cast<const char*>(data) + at, piece, used);
        if (used > piece)
            abort();
        at += used;
    }
    parser.Finish();
    if (parser.body.size() > onvif::kMaxMessageBytes)
        abort();
    // The whole input as an envelope too, so the XML side is reached without HTTP around it.
    for (const std::string& text : {parser.body, std::string(reinterpret_cast<const char*>(data) + 1, size - 1)}) {
        onvif::Envelope envelope;
        if (!onvif::ParseEnvelope(text.data(), text.size(), envelope))
            continue;
        onvif::ReadUsernameToken(envelope);
        int64_t ms = 0;
        onvif::ReadDateTime(onvif::Find(envelope.payload, "UTCDateTime"), ms);
        onvif::ParseUtc(onvif::Text(onvif::Find(envelope.body, "Created")), ms);
        int zone = 0;
        onvif::ParsePosixZone(onvif::Text(onvif::Find(envelope.body, "TZ")), zone);
        std::string scheme, host, path;
        int port = 0;
        onvif::SplitUrl(onvif::Text(onvif::Find(envelope.body, "Uri")), scheme, host, port, path);
        std::map<std::string, std::string> params;
        onvif::ParseDigestParams(onvif::Text(envelope.payload), params);
    }
    return 0;
}
