// One HTTP/1.1 exchange over a fresh TCP connection with a time-out on every step. Redirects
// are not followed: credentials go only to the address the caller named.
#pragma once

#include "OnvifSoap.h"

#include <chrono>
#include <string>

namespace onvif {

struct HttpRequest {
    std::string host;
    int port = 80;
    std::string path = "/";
    std::string headers; // further header lines, each ending in CRLF
    std::string body;
};

// ONVIF_OK with the response in `response` (any status), or ONVIF_ERR_CONNECT,
// ONVIF_ERR_TIMEOUT or ONVIF_ERR_PROTOCOL.
int HttpPost(const HttpRequest& request, int timeoutMs, HttpParser& response);

// Connects a TCP socket to host:port within the time; the descriptor, or an OnvifError.
int ConnectTcp(const std::string& host, int port, int timeoutMs);

// Milliseconds left until `deadline`; 0 once it passed.
int RemainingMs(std::chrono::steady_clock::time_point deadline);
// Sends the whole of `data` on a non-blocking socket before `deadline`: ONVIF_OK,
// ONVIF_ERR_TIMEOUT or ONVIF_ERR_CONNECT.
int SendAll(int fd, const std::string& data, std::chrono::steady_clock::time_point deadline);

} // namespace onvif
