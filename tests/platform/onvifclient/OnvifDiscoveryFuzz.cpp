// Arbitrary datagrams as discovery answers and probes.
#include "OnvifSoap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    std::string relatesTo;
    std::vector<onvif::ProbeMatch> matches;
    if (onvif::ParseProbeMatches(text, size, relatesTo, matches)) {
        for (const onvif::ProbeMatch& match : matches) {
            if (match.endpoint.empty())
                abort();
            std::string scheme, host, path;
            int port = 0;
            if (onvif::SplitUrl(match.xaddrs, scheme, host, port, path) && (port <= 0 || port > 65535))
                abort();
        }
    }
    std::string messageId;
    onvif::ParseProbe(text, size, messageId);
    return 0;
}
