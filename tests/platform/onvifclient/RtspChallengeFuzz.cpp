// What a camera sends on the relay's RTSP connection, split into messages and frames as the
// relay splits it, each answer's head read for a challenge and the answer to it written. The
// first byte's low bit allows Basic. A challenge taken is one the relay can answer: Digest
// with a nonce and qop auth or none, Basic only when offered and allowed.
#include "CRtspRelay.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Expect(bool condition)
{
    if (!condition)
        std::abort();
}

void ReadAnswer(const std::string& head, bool allowBasic)
{
    using onvif::CRtspRelay;
    CRtspRelay::Challenge challenge = CRtspRelay::ReadChallenge(head, allowBasic);
    switch (challenge.scheme) {
    case CRtspRelay::Scheme::kNone:
        Expect(!allowBasic || !challenge.basicOffered);
        break;
    case CRtspRelay::Scheme::kBasic:
        Expect(allowBasic && challenge.basicOffered);
        break;
    case CRtspRelay::Scheme::kDigest: {
        Expect(!challenge.digest.nonce.empty() && (challenge.digest.qop.empty() || challenge.digest.qop == "auth"));
        const std::string answer = onvif::DigestAuthorization("admin", "secret", challenge.digest, "DESCRIBE",
                                                              "rtsp://192.0.2.10:554/stream1");
        Expect(answer.compare(0, 7, "Digest ") == 0 && answer.find_first_of("\r\n") == std::string::npos
               && challenge.digest.nc == 1);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool allowBasic = (data[0] & 1) != 0;
    std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
    for (;;) {
        size_t headSize = 0;
        const size_t length = onvif::CRtspRelay::MessageSize(stream, headSize);
        if (length == 0 || length == std::string::npos)
            return 0;
        if (headSize != 0)
            ReadAnswer(stream.substr(0, headSize), allowBasic);
        stream.erase(0, length);
    }
}
