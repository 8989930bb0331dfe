// What an RTSP server asks of a client before it serves a stream, learnt from one DESCRIBE
// without credentials. The stream reader answers Basic as readily as Digest, and Basic sends
// the password in clear; so the password is handed over only once we know how the server
// will ask for it.
#pragma once

#include <string>

namespace onvif {

enum class RtspAuth {
    kNone,      // the server answered without asking for credentials
    kDigest,    // it offers HTTP Digest (perhaps Basic beside it; Digest is what gets answered)
    kBasicOnly, // it offers nothing but Basic
    kUnknown    // it refuses without offering a scheme we know
};

// The scheme a response head ("RTSP/1.0 401 …" up to the empty line) asks for; kNone for any
// other status than 401, kUnknown for a head that is no RTSP response.
RtspAuth ReadRtspAuth(const std::string& head);

// Sends DESCRIBE for `url` (no credentials in it) and reads the answer's head. ONVIF_OK with
// `auth` set, or ONVIF_ERR_CONNECT / ONVIF_ERR_TIMEOUT / ONVIF_ERR_STREAM.
int ProbeRtspAuth(const std::string& url, int timeoutMs, RtspAuth& auth);

} // namespace onvif
