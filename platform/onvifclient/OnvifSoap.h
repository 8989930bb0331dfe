// What an ONVIF client and an ONVIF device share: SOAP 1.2 envelopes with their namespaces,
// elements found by local name (devices choose their own prefixes), the WS-Security
// UsernameToken digest, HTTP/1.1 message framing with its limits, HTTP Digest, and the
// WS-Discovery probe and its matches. Nothing here touches a socket.
#pragma once

#include <tinyxml2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace onvif {

namespace ns {
constexpr const char* kSoap = "http://www.w3.org/2003/05/soap-envelope";
constexpr const char* kDevice = "http://www.onvif.org/ver10/device/wsdl";
constexpr const char* kMedia = "http://www.onvif.org/ver10/media/wsdl";
constexpr const char* kPtz = "http://www.onvif.org/ver20/ptz/wsdl";
constexpr const char* kImaging = "http://www.onvif.org/ver20/imaging/wsdl";
constexpr const char* kEvents = "http://www.onvif.org/ver10/events/wsdl";
constexpr const char* kSchema = "http://www.onvif.org/ver10/schema";
constexpr const char* kError = "http://www.onvif.org/ver10/error";
constexpr const char* kWsse = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
constexpr const char* kWsu = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
constexpr const char* kPasswordDigest =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
constexpr const char* kPasswordText =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText";
constexpr const char* kBase64Binary =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
constexpr const char* kAddressing = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
constexpr const char* kDiscovery = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
constexpr const char* kNetwork = "http://www.onvif.org/ver10/network/wsdl";
constexpr const char* kNotification = "http://docs.oasis-open.org/wsn/b-2";
} // namespace ns

// Largest HTTP message (head and body) and largest discovery datagram either side accepts.
constexpr size_t kMaxMessageBytes = 1024 * 1024;
constexpr size_t kMaxHeadBytes = 16 * 1024;
constexpr size_t kMaxDatagramBytes = 65507;

// Text into a fixed field: cut at a UTF-8 character boundary, always terminated.
template <size_t N>
void CopyText(char (&field)[N], const std::string& text)
{
    size_t length = std::min(text.size(), N - 1);
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// ---- XML by local name

// The name after the prefix ("tds:Foo" -> "Foo").
const char* LocalName(const char* name);
// First direct child element with the local name; null when none.
const tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* parent, const char* local);
// First element with the local name below `parent` (depth first, document order).
const tinyxml2::XMLElement* Find(const tinyxml2::XMLElement* parent, const char* local);
// Trimmed text of an element; empty for null.
std::string Text(const tinyxml2::XMLElement* element);
// Attribute by local name; empty when absent.
std::string Attribute(const tinyxml2::XMLElement* element, const char* local);
// Escapes text for an element or attribute value.
std::string Escape(const std::string& text);
// ASCII lower case of a header name or value.
std::string Lower(std::string text);

// A parsed SOAP envelope.
struct Envelope {
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* header = nullptr;
    const tinyxml2::XMLElement* body = nullptr;
    const tinyxml2::XMLElement* payload = nullptr; // first element in the body
    bool fault = false;
    std::string faultCode;    // e.g. "s:Sender"
    std::string faultSubcode; // innermost subcode, e.g. "ter:NotAuthorized"
    std::string faultReason;
};
// False when the data is no XML document with an Envelope root holding a Body.
bool ParseEnvelope(const char* data, size_t size, Envelope& out);
// Local name of the innermost subcode equals `local` (e.g. "NotAuthorized").
bool FaultIs(const Envelope& envelope, const char* local);

// A whole SOAP 1.2 envelope with the usual ONVIF prefixes declared (s, tds, trt, tptz, timg,
// tev, tt, ter, wsse, wsu, wsa, d, dn, wsnt).
std::string BuildEnvelope(const std::string& header, const std::string& body);
// A SOAP fault body; subcodes nest outermost first, separated by spaces, as in
// "ter:InvalidArgVal ter:NoProfile".
std::string BuildFault(const std::string& code, const std::string& subcodes, const std::string& reason);

// ---- WS-Security UsernameToken

// Base64(SHA-1(nonce + created + password)).
std::string PasswordDigest(const std::string& nonce, const std::string& created, const std::string& password);
// The wsse:Security header with a digest token; created is the device's UTC time.
std::string UsernameTokenHeader(const std::string& user, const std::string& password, const std::string& nonce,
                                const std::string& created);
// What a device read from a Security header.
struct UsernameToken {
    bool present = false;
    std::string user;
    std::string passwordType; // the Type attribute as sent (empty: text, as the profile says)
    std::string password;     // digest or text, as sent
    std::string nonce;        // decoded
    std::string created;
};
UsernameToken ReadUsernameToken(const Envelope& envelope);

// ---- time

// "yyyy-MM-ddThh:mm:ssZ" of milliseconds since 1970 (UTC).
std::string FormatUtc(int64_t ms);
// xs:dateTime with Z, an offset or none (taken as UTC); false when it is none.
bool ParseUtc(const std::string& text, int64_t& ms);
// An ONVIF tt:DateTime element (Date/Year… Time/Hour…) as milliseconds since 1970; false when
// a field is missing or out of range.
bool ReadDateTime(const tinyxml2::XMLElement* dateTime, int64_t& ms);
// A POSIX TZ text for the minutes UTC - local ("UTC-8", "UTC+5", "UTC-5:30"), and back.
std::string PosixZone(int zoneMinutes);
bool ParsePosixZone(const std::string& text, int& zoneMinutes);

// ---- crypto helpers

std::string Base64(const std::string& bytes);
bool FromBase64(const std::string& text, std::string& bytes);
std::string Md5Hex(const std::string& bytes);
std::string RandomBytes(size_t count);
// Overwrites a secret before its memory goes back, then empties it.
void SecureClear(std::string& text);
std::string NewUuid(); // "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"

// ---- HTTP/1.1 framing

// Reads one HTTP request or response as its bytes arrive: head up to kMaxHeadBytes, body by
// Content-Length or chunked, the whole at most kMaxMessageBytes; nothing else is buffered.
class HttpParser
{
public:
    enum State { kNeedMore, kDone, kError };

    explicit HttpParser(bool request) : m_request(request) {}
    // Consumes bytes; `used` tells how many belong to this message.
    State Feed(const char* data, size_t size, size_t& used);
    // A response without length ends with the connection.
    State Finish();
    State CurrentState() const { return m_state; }
    const std::string& Error() const { return m_error; }

    int status = 0;                             // response
    std::string method, target;                 // request
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;

    std::string Header(const std::string& lowerName) const;

private:
    State Fail(const char* why);
    bool ParseHead();

    bool m_request;
    State m_state = kNeedMore;
    std::string m_error;
    std::string m_head;
    bool m_inBody = false;
    bool m_chunked = false;
    bool m_untilClose = false;
    size_t m_remaining = 0; // of the body or the current chunk
    int m_chunkStage = 0;   // 0 size line, 1 data, 2 CRLF after data, 3 trailers
    std::string m_line;
};

// ---- HTTP Digest (RFC 7616, MD5, qop auth)

// key=value pairs of a Digest challenge or Authorization header; keys in lower case.
bool ParseDigestParams(const std::string& header, std::map<std::string, std::string>& out);
std::string DigestResponse(const std::string& user, const std::string& realm, const std::string& password,
                           const std::string& method, const std::string& uri, const std::string& nonce,
                           const std::string& nc, const std::string& cnonce, const std::string& qop);

// A Digest challenge this client answers: MD5, with or without qop auth.
struct DigestChallenge {
    std::string realm, nonce, opaque, qop; // qop "auth" or empty
    unsigned nc = 0;                       // requests answered with this nonce
};
// The challenge of a WWW-Authenticate value ("Digest realm=…"); false when it is no Digest
// challenge or asks for what is not answered (another algorithm or qop, no nonce).
bool ReadDigestChallenge(const std::string& header, DigestChallenge& out);
// The Authorization value ("Digest username=…") answering `challenge` for one request, whose
// count it advances.
std::string DigestAuthorization(const std::string& user, const std::string& password, DigestChallenge& challenge,
                                const std::string& method, const std::string& uri);

// ---- WS-Discovery

std::string BuildProbe(const std::string& messageId);
struct ProbeMatch {
    std::string endpoint; // EndpointReference/Address
    std::string types;
    std::string scopes;
    std::string xaddrs;
};
// The matches of a ProbeMatches message and the id it relates to; false when the datagram is
// no such message.
bool ParseProbeMatches(const char* data, size_t size, std::string& relatesTo, std::vector<ProbeMatch>& matches);
// The MessageID of a Probe; false when the datagram is no probe.
bool ParseProbe(const char* data, size_t size, std::string& messageId);

// Splits a URL "scheme://[user@]host[:port]/path" into host, port and the path with query;
// false when it is no such URL or it holds spaces or control characters.
bool SplitUrl(const std::string& url, std::string& scheme, std::string& host, int& port, std::string& path);

// The text with "user:password@" removed from every URL in it (for log lines).
std::string StripUrlCredentials(const std::string& text);

} // namespace onvif
