/*
 * Builds and reads the text that passes between an ONVIF client and a device: SOAP envelopes and
 * faults, WS-Security tokens, times and zones, HTTP messages, Digest answers and WS-Discovery
 * datagrams. It opens no socket; callers bring the bytes and send the strings. ParseEnvelope keeps
 * the parsed document and pointers into it, which Child, Find and Text then walk by local name,
 * whatever prefix a device uses. Two objects carry state between calls: HttpParser gathers one
 * message over many Feed calls, with Finish for a closed connection, and a DigestChallenge filled
 * by ReadDigestChallenge counts its uses in DigestAuthorization.
 */
#include "OnvifSoap.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace onvif {

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes of UTF-8 text become where char is signed.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

namespace {

// A text of nothing but white space gives an empty string: the first loop runs to the end and the
// second then has nothing left to cut.
std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Compares without the prefix, so "s:Body" and "Body" both match "Body". The namespace behind the
// prefix is not compared. The element must not be null.
bool LocalIs(const tinyxml2::XMLElement* element, const char* local)
{
    return std::strcmp(LocalName(element->Name()), local) == 0;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // January and February count as the last months of the year before, so that a leap day falls
    // at the very end of the counted year and needs no special case.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
    // negative years as well.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counted from March: March gives 0, April (153 + 2) / 5 = 31, May (306
    // + 2) / 5 = 61.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 2000-03-01 the era is 5 and
    // the day within it 0, so the result is 5 * 146097 - 719468 = 11017.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Second 60 is let through for leap seconds; the later arithmetic turns 23:59:60 into midnight of
// the next day.
bool ValidDate(int year, int month, int day, int hour, int minute, int second)
{
    return year >= 1970 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23
        && minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
}

// Leaves value untouched on failure. A missing parent, a missing child and an empty element all
// fail the same way, since Child and Text pass null through as an empty string.
bool ReadInt(const tinyxml2::XMLElement* parent, const char* local, int& value)
{
    const std::string text = Text(Child(parent, local));
    // Nine characters at most keep the number below 1000000000, so neither strtol nor the cast to
    // int can overflow.
    if (text.empty() || text.size() > 9)
        return false;
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // Refuses trailing characters, so "12x" is not read as 12.
    if (*end != '\0')
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

// ---- XML

const char* LocalName(const char* name)
{
    // Null becomes an empty string so that callers can hand the result straight to strcmp. The
    // result points into the given name and lives only as long as it does.
    if (!name)
        return "";
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Looks at direct children only and returns the first match. A null parent gives null, which is
// why calls can be nested, as in Child(Child(fault, "Reason"), "Text"), without a check at each
// step.
const tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* parent, const char* local)
{
    if (!parent)
        return nullptr;
    for (const tinyxml2::XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (LocalIs(e, local))
            return e;
    }
    return nullptr;
}

// Searches the whole subtree in document order, children before siblings, and returns the first
// match. The parent itself is not tested. Use Child where the same name may also occur deeper
// down.
const tinyxml2::XMLElement* Find(const tinyxml2::XMLElement* parent, const char* local)
{
    if (!parent)
        return nullptr;
    // Iterative walk: the parser bounds the depth, but the walk needs no stack of its own.
    const tinyxml2::XMLElement* e = parent->FirstChildElement();
    while (e) {
        if (LocalIs(e, local))
            return e;
        if (const tinyxml2::XMLElement* first = e->FirstChildElement()) {
            e = first;
            continue;
        }
        // At a leaf, climb until some ancestor has a next sibling. Stopping at the parent keeps
        // the search inside its subtree; without that test it would go on into the parent's own
        // siblings.
        while (e && e != parent && !e->NextSiblingElement()) {
            const tinyxml2::XMLNode* up = e->Parent();
            e = up ? up->ToElement() : nullptr;
        }
        if (!e || e == parent)
            return nullptr;
        e = e->NextSiblingElement();
    }
    return nullptr;
}

// A missing element, an empty one and one holding only blanks all give an empty string; callers
// that must tell them apart have to look at the element itself.
std::string Text(const tinyxml2::XMLElement* element)
{
    if (!element || !element->GetText())
        return {};
    return Trim(element->GetText());
}

// Matches by local name like Child, but returns the value untrimmed. A missing attribute and an
// empty one look the same.
std::string Attribute(const tinyxml2::XMLElement* element, const char* local)
{
    if (!element)
        return {};
    for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        if (std::strcmp(LocalName(a->Name()), local) == 0)
            return a->Value() ? a->Value() : "";
    }
    return {};
}

// Both kinds of quote are replaced too, so the result fits attribute values as well as element
// text. Each input character is looked at once, so the ampersands added here are not escaped
// again.
std::string Escape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool ParseEnvelope(const char* data, size_t size, Envelope& out)
{
    // The size is checked before parsing, so an oversized message never gets a document tree built
    // for it.
    if (!data || size == 0 || size > kMaxMessageBytes)
        return false;
    if (out.doc.Parse(data, size) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = out.doc.RootElement();
    if (!root || !LocalIs(root, "Envelope"))
        return false;
    out.header = Child(root, "Header");
    out.body = Child(root, "Body");
    if (!out.body)
        return false;
    // The first element in the body, whatever its name; null when the body is empty, which is not
    // an error here.
    out.payload = out.body->FirstChildElement();
    const tinyxml2::XMLElement* fault = Child(out.body, "Fault");
    if (fault) {
        out.fault = true;
        const tinyxml2::XMLElement* code = Child(fault, "Code");
        out.faultCode = Text(Child(code, "Value"));
        // Subcodes nest; the innermost tells most.
        for (const tinyxml2::XMLElement* sub = Child(code, "Subcode"); sub; sub = Child(sub, "Subcode"))
            out.faultSubcode = Text(Child(sub, "Value"));
        // When the reason is given in several languages, the first one is taken.
        out.faultReason = Text(Child(Child(fault, "Reason"), "Text"));
    }
    return true;
}

// Compares the innermost subcode without its prefix: "ter:NotAuthorized" matches "NotAuthorized".
// The top-level code, such as a plain "s:Sender", is not looked at.
bool FaultIs(const Envelope& envelope, const char* local)
{
    return envelope.fault && std::strcmp(LocalName(envelope.faultSubcode.c_str()), local) == 0;
}

// Header and body go in as they are, so callers must have escaped the values inside them. All
// prefixes are declared on the root element, which lets fragments such as those of
// UsernameTokenHeader and BuildProbe use them without declarations of their own.
std::string BuildEnvelope(const std::string& header, const std::string& body)
{
    std::string out;
    out.reserve(header.size() + body.size() + 1024);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<s:Envelope";
    const std::pair<const char*, const char*> prefixes[] = {
        {"s", ns::kSoap},       {"tds", ns::kDevice},       {"trt", ns::kMedia},      {"tptz", ns::kPtz},
        {"timg", ns::kImaging}, {"tev", ns::kEvents},       {"tt", ns::kSchema},      {"ter", ns::kError},
        {"wsse", ns::kWsse},    {"wsu", ns::kWsu},          {"wsa", ns::kAddressing}, {"d", ns::kDiscovery},
        {"dn", ns::kNetwork},   {"wsnt", ns::kNotification}};
    for (const auto& [prefix, uri] : prefixes) {
        out += " xmlns:";
        out += prefix;
        out += "=\"";
        out += uri;
        out += '"';
    }
    out += '>';
    // The header element is left out altogether when there is nothing to put in it.
    if (!header.empty())
        out += "<s:Header>" + header + "</s:Header>";
    out += "<s:Body>" + body + "</s:Body></s:Envelope>\n";
    return out;
}

// The subcodes come as one text separated by spaces, outermost first, and are nested in that
// order. "ter:A ter:B" puts ter:B inside ter:A; the closing tags are gathered in a second string
// and added after the last one.
std::string BuildFault(const std::string& code, const std::string& subcodes, const std::string& reason)
{
    std::string out = "<s:Fault><s:Code><s:Value>" + Escape(code) + "</s:Value>";
    std::string close;
    size_t at = 0;
    while (at < subcodes.size()) {
        // find gives npos for the last subcode, and min turns that into the end of the text. The
        // step past it then ends the loop.
        const size_t end = std::min(subcodes.find(' ', at), subcodes.size());
        // Skips the empty pieces that doubled or leading spaces produce.
        if (end > at) {
            out += "<s:Subcode><s:Value>" + Escape(subcodes.substr(at, end - at)) + "</s:Value>";
            close += "</s:Subcode>";
        }
        at = end + 1;
    }
    out += close + "</s:Code><s:Reason><s:Text xml:lang=\"en\">" + Escape(reason) + "</s:Text></s:Reason></s:Fault>";
    return out;
}

// ---- WS-Security

std::string PasswordDigest(const std::string& nonce, const std::string& created, const std::string& password)
{
    // The UsernameToken profile fixes the order nonce, created, password. The nonce goes in as raw
    // bytes, not in its Base64 form, and the 20 digest bytes are encoded themselves, not a hex
    // text of them.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(QByteArrayView(nonce.data(), static_cast<qsizetype>(nonce.size())));
    hash.addData(QByteArrayView(created.data(), static_cast<qsizetype>(created.size())));
    hash.addData(QByteArrayView(password.data(), static_cast<qsizetype>(password.size())));
    const QByteArray digest = hash.result();
    return Base64(std::string(digest.constData(), static_cast<size_t>(digest.size())));
}

std::string UsernameTokenHeader(const std::string& user, const std::string& password, const std::string& nonce,
                                const std::string& created)
{
    // The created text goes into the digest and into the Created element, and the two must be the
    // same to the letter or the device computes another digest. It is inserted unescaped, so it
    // should be a plain time as FormatUtc writes it.
    return "<wsse:Security s:mustUnderstand=\"1\"><wsse:UsernameToken><wsse:Username>" + Escape(user)
        + "</wsse:Username><wsse:Password Type=\"" + ns::kPasswordDigest + "\">"
        + PasswordDigest(nonce, created, password) + "</wsse:Password><wsse:Nonce EncodingType=\"" + ns::kBase64Binary
        + "\">" + Base64(nonce) + "</wsse:Nonce><wsu:Created>" + created
        + "</wsu:Created></wsse:UsernameToken></wsse:Security>";
}

// Only reads the token; comparing the digest is left to the caller. Without a token, present keeps
// its initial value and the other fields stay as constructed; a token that lacks a field gives an
// empty string for it.
UsernameToken ReadUsernameToken(const Envelope& envelope)
{
    UsernameToken token;
    const tinyxml2::XMLElement* element = Child(Child(envelope.header, "Security"), "UsernameToken");
    if (!element)
        return token;
    token.present = true;
    token.user = Text(Child(element, "Username"));
    const tinyxml2::XMLElement* password = Child(element, "Password");
    token.passwordType = Attribute(password, "Type");
    token.password = Text(password);
    // A nonce that is not valid Base64 is left empty while the token still counts as present.
    if (!FromBase64(Text(Child(element, "Nonce")), token.nonce))
        token.nonce.clear();
    token.created = Text(Child(element, "Created"));
    return token;
}

// ---- time

std::string FormatUtc(int64_t ms)
{
    // Milliseconds are dropped, not rounded: 1500 gives 1970-01-01T00:00:01Z.
    const time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm parts = {};
    // gmtime_r fills the caller's own structure; gmtime would share one static buffer between
    // threads.
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

// Reads date and time with an optional fraction and an optional zone; a text without a zone is
// taken as UTC. The output is written only on success.
bool ParseUtc(const std::string& text, int64_t& ms)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    // %n stores how many characters were read and does not count as a conversion, hence 6 and not
    // 7. The fraction and the zone are then read from that position.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute, &second, &consumed)
        != 6)
        return false;
    if (!ValidDate(year, month, day, hour, minute, second))
        return false;
    size_t at = static_cast<size_t>(consumed);
    int fraction = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        int digits = 0;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            // Three digits make milliseconds; further ones are checked to be digits but ignored,
            // so ".1239" gives 123.
            if (digits < 3)
                fraction = fraction * 10 + (text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0)
            return false;
        // Pads short fractions: ".5" is read as 5 and becomes 500.
        for (; digits < 3; ++digits)
            fraction *= 10;
    }
    int offsetMinutes = 0;
    if (at < text.size()) {
        const std::string zone = text.substr(at);
        int zh = 0, zm = 0;
        // Z means no offset, so the branch has nothing to do.
        if (zone == "Z") {
        } else if ((zone[0] == '+' || zone[0] == '-') && std::sscanf(zone.c_str() + 1, "%2d:%2d", &zh, &zm) == 2
                   && zone.size() == 6 && zh <= 14 && zm <= 59) {
            // The length test above refuses anything after the minutes. "+08:00" gives 480 and
            // "-03:30" gives -210.
            offsetMinutes = (zh * 60 + zm) * (zone[0] == '-' ? -1 : 1);
        } else {
            return false;
        }
    }
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // The offset is subtracted because a zone ahead of UTC shows a later clock. For
    // 1970-01-02T01:00:00.5+01:00 this is 86400 + 3600 - 3600 seconds, so 86400500 ms.
    ms = ((days * 86400 + hour * 3600 + minute * 60 + second) - offsetMinutes * 60) * 1000 + fraction;
    return true;
}

// Reads the form in which Date and Time are child elements with one number each. The fields are
// taken as UTC, so the caller must pass the UTC element and not the local one. All six numbers
// must be there; otherwise ms stays untouched.
bool ReadDateTime(const tinyxml2::XMLElement* dateTime, int64_t& ms)
{
    const tinyxml2::XMLElement* date = Child(dateTime, "Date");
    const tinyxml2::XMLElement* time = Child(dateTime, "Time");
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadInt(date, "Year", year) || !ReadInt(date, "Month", month) || !ReadInt(date, "Day", day)
        || !ReadInt(time, "Hour", hour) || !ReadInt(time, "Minute", minute) || !ReadInt(time, "Second", second))
        return false;
    if (!ValidDate(year, month, day, hour, minute, second))
        return false;
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    ms = (days * 86400 + hour * 3600 + minute * 60 + second) * 1000;
    return true;
}

// zoneMinutes is UTC minus local time, as in OnvifTimeBlock, so its sign can be used directly:
// -480 gives "UTC-8", 210 gives "UTC+3:30" and 0 gives "UTC+0".
std::string PosixZone(int zoneMinutes)
{
    // POSIX counts the offset the other way round from ISO: UTC+8 is "UTC-8".
    const int magnitude = zoneMinutes < 0 ? -zoneMinutes : zoneMinutes;
    char text[48];
    if (magnitude % 60)
        std::snprintf(text, sizeof text, "UTC%c%d:%02d", zoneMinutes < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    else
        std::snprintf(text, sizeof text, "UTC%c%d", zoneMinutes < 0 ? '-' : '+', magnitude / 60);
    return text;
}

// The reverse of PosixZone, with the same sign. Only the standard name and its offset are read; a
// daylight saving part after them is ignored, so "CET-1CEST,M3.5.0,M10.5.0/3" gives -60.
bool ParsePosixZone(const std::string& text, int& zoneMinutes)
{
    size_t at = 0;
    while (at < text.size() && std::isalpha(static_cast<unsigned char>(text[at])))
        ++at;
    // POSIX zone names have at least three letters, and the offset is required: a bare "UTC" is
    // refused.
    if (at < 3 || at >= text.size())
        return false;
    const char sign = text[at];
    // An offset without a sign counts as positive, west of Greenwich: "EST5" gives 300.
    int sign1 = 1;
    if (sign == '-' || sign == '+') {
        sign1 = sign == '-' ? -1 : 1;
        ++at;
    }
    int hours = 0, minutes = 0, consumed = 0;
    const std::string rest = text.substr(at);
    if (std::sscanf(rest.c_str(), "%2d%n", &hours, &consumed) != 1)
        return false;
    if (static_cast<size_t>(consumed) < rest.size() && rest[static_cast<size_t>(consumed)] == ':') {
        if (std::sscanf(rest.c_str() + consumed + 1, "%2d", &minutes) != 1)
            return false;
    }
    if (hours > 24 || minutes > 59)
        return false;
    zoneMinutes = sign1 * (hours * 60 + minutes);
    return true;
}

// ---- crypto helpers

std::string Base64(const std::string& bytes)
{
    const QByteArray out = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    return std::string(out.constData(), static_cast<size_t>(out.size()));
}

// Fails on the first invalid character; without the abort option Qt skips such characters and
// returns whatever is left. The output is untouched on failure.
bool FromBase64(const std::string& text, std::string& bytes)
{
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    bytes.assign(decoded.decoded.constData(), static_cast<size_t>(decoded.decoded.size()));
    return true;
}

// The digits are lowercase, which matters because DigestResponse hashes this text again; uppercase
// ones would give another result.
std::string Md5Hex(const std::string& bytes)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                                     QCryptographicHash::Md5)
                                .toHex();
    return std::string(hash.constData(), static_cast<size_t>(hash.size()));
}

// Writing through a volatile pointer keeps the compiler from dropping the zeros as dead stores
// just before clear. Only this string's current contents are overwritten, not copies made from it
// earlier.
void SecureClear(std::string& text)
{
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

// Draws from the operating system's generator, one value from 0 to 255 per byte. The result may
// hold zero bytes, so use its size and not a C string length.
std::string RandomBytes(size_t count)
{
    std::string out(count, '\0');
    for (char& c : out)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return out;
}

// Without braces, which is the form BuildProbe expects after its "urn:uuid:" prefix.
std::string NewUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
}

// ---- HTTP

std::string HttpParser::Header(const std::string& lowerName) const
{
    // Names are stored in lowercase by ParseHead, so the argument must be lowercase as well. A
    // missing header and an empty one both give an empty string.
    const auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
}

// The error is final: Feed and Finish act only in the kNeedMore state, so a failed parser takes no
// further bytes.
HttpParser::State HttpParser::Fail(const char* why)
{
    m_error = why;
    m_state = kError;
    return m_state;
}

// Reads the start line, then the headers, then decides how the body ends: m_chunked, a length in
// m_remaining, or m_untilClose. Feed has already cut the closing empty line, so the head still
// ends with one line break and the first search always finds one.
bool HttpParser::ParseHead()
{
    size_t lineEnd = m_head.find("\r\n");
    const std::string start = m_head.substr(0, lineEnd);
    if (m_request) {
        const size_t a = start.find(' ');
        // When the first space is missing, b takes over npos, so one test below covers both
        // missing spaces.
        const size_t b = a == std::string::npos ? a : start.find(' ', a + 1);
        if (b == std::string::npos || start.compare(b + 1, 7, "HTTP/1.") != 0)
            return false;
        method = start.substr(0, a);
        target = start.substr(a + 1, b - a - 1);
        if (method.empty() || target.empty())
            return false;
    } else {
        // "HTTP/1.1 200" is the shortest start accepted: eight characters of version, a space at 8
        // and three digits at 9 to 11. The reason phrase is optional and ignored.
        if (start.size() < 12 || start.compare(0, 7, "HTTP/1.") != 0 || start[8] != ' ')
            return false;
        status = 0;
        for (size_t i = 9; i < 12; ++i) {
            if (!std::isdigit(static_cast<unsigned char>(start[i])))
                return false;
            status = status * 10 + (start[i] - '0');
        }
    }
    size_t at = lineEnd + 2;
    while (at < m_head.size()) {
        lineEnd = m_head.find("\r\n", at);
        if (lineEnd == std::string::npos)
            lineEnd = m_head.size();
        const std::string line = m_head.substr(at, lineEnd - at);
        at = lineEnd + 2;
        if (line.empty())
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            return false;
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string value = Trim(line.substr(colon + 1));
        // Repeated headers are joined as HTTP allows; a repeated length is refused below.
        auto it = headers.find(name);
        if (it != headers.end()) {
            // Equal repeated lengths count as one. Two different ones end the parse, because it
            // would be unclear where the body stops.
            if (name == "content-length" && it->second != value)
                return false;
            if (name != "content-length")
                it->second += ", " + value;
        } else {
            headers.emplace(name, value);
        }
    }
    const std::string encoding = Lower(Header("transfer-encoding"));
    const std::string length = Header("content-length");
    if (!encoding.empty()) {
        // Other codings, also in a list with chunked, are refused, since Feed can undo only the
        // chunking. Chunked is tested before the length and wins when both are present.
        if (encoding != "chunked")
            return false;
        m_chunked = true;
    } else if (!length.empty()) {
        // Nine digits at most keep stoul from throwing on overflow; the real limit is applied
        // right after.
        if (length.size() > 9 || length.find_first_not_of("0123456789") != std::string::npos)
            return false;
        m_remaining = static_cast<size_t>(std::stoul(length));
        if (m_remaining > kMaxMessageBytes)
            return false;
    } else if (!m_request && status != 204 && status != 304 && !(status >= 100 && status < 200)) {
        // A reply with neither header lasts until the connection closes, except for 1xx, 204 and
        // 304, which have no body. A request with neither header has no body and is complete after
        // its head.
        m_untilClose = true;
    }
    return true;
}

// Takes bytes in pieces of any size and keeps its place between calls. It stops at the end of the
// message, and used tells how many bytes belonged to it; the rest of the buffer is left to the
// caller.
HttpParser::State HttpParser::Feed(const char* data, size_t size, size_t& used)
{
    used = 0;
    while (m_state == kNeedMore && used < size) {
        if (!m_inBody) {
            // The head ends with an empty line; look for it as bytes arrive.
            m_head += data[used++];
            if (m_head.size() > kMaxHeadBytes)
                return Fail("head too long");
            if (m_head.size() >= 4 && m_head.compare(m_head.size() - 4, 4, "\r\n\r\n") == 0) {
                // Drops the empty line but keeps the line break of the last header, which is what
                // ParseHead expects.
                m_head.resize(m_head.size() - 2);
                if (!ParseHead())
                    return Fail("malformed head");
                m_inBody = true;
                // A message without a body is complete here; waiting for more bytes would hang on
                // a connection that stays open.
                if (!m_chunked && !m_untilClose && m_remaining == 0)
                    m_state = kDone;
            }
            continue;
        }
        if (m_untilClose || (!m_chunked)) {
            // With a known length, no more than the missing part is taken, so the start of a
            // following message is not swallowed.
            const size_t take = m_untilClose ? size - used : std::min(m_remaining, size - used);
            if (body.size() + take > kMaxMessageBytes)
                return Fail("body too long");
            body.append(data + used, take);
            used += take;
            if (!m_untilClose) {
                m_remaining -= take;
                if (m_remaining == 0)
                    m_state = kDone;
            }
            continue;
        }
        // Chunked body.
        if (m_chunkStage == 1) {
            const size_t take = std::min(m_remaining, size - used);
            if (body.size() + take > kMaxMessageBytes)
                return Fail("body too long");
            body.append(data + used, take);
            used += take;
            m_remaining -= take;
            if (m_remaining == 0)
                m_chunkStage = 2;
            continue;
        }
        // The other chunk stages read whole lines, byte by byte: 0 is the size line, 2 the line
        // break after the chunk data, 3 the trailer lines up to an empty one. Trailers are read
        // and dropped.
        m_line += data[used++];
        if (m_line.size() > 1024)
            return Fail("chunk line too long");
        if (m_line.size() < 2 || m_line.compare(m_line.size() - 2, 2, "\r\n") != 0)
            continue;
        const std::string line = m_line.substr(0, m_line.size() - 2);
        m_line.clear();
        if (m_chunkStage == 2) {
            if (!line.empty())
                return Fail("chunk not terminated");
            m_chunkStage = 0;
        } else if (m_chunkStage == 3) {
            if (line.empty())
                m_state = kDone;
        } else {
            // Extensions after a semicolon are cut off: "1A;x=1" leaves "1A", which is 26 bytes.
            // Seven hex digits at most keep the sum below from overflowing.
            const std::string digits = Trim(line.substr(0, line.find(';')));
            if (digits.empty() || digits.size() > 7
                || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return Fail("bad chunk size");
            m_remaining = static_cast<size_t>(std::stoul(digits, nullptr, 16));
            // Checked as soon as the size is known, before any of the chunk's data is stored.
            if (body.size() + m_remaining > kMaxMessageBytes)
                return Fail("body too long");
            // Size 0 marks the last chunk, so only trailers and the final empty line can follow.
            m_chunkStage = m_remaining == 0 ? 3 : 1;
        }
    }
    return m_state;
}

// To be called when the peer has closed the connection. That is the regular end only for a body
// read until close; any other unfinished message is cut short and becomes an error. A state
// already reached is kept.
HttpParser::State HttpParser::Finish()
{
    if (m_state == kNeedMore) {
        if (m_inBody && m_untilClose)
            m_state = kDone;
        else
            Fail("connection closed early");
    }
    return m_state;
}

// ---- HTTP Digest

bool ParseDigestParams(const std::string& header, std::map<std::string, std::string>& out)
{
    // Splits the text after the "Digest " scheme into pairs with lowercase keys. It fails for
    // another scheme, an unclosed quote, an empty key or no pair at all; out may then already hold
    // some pairs. A repeated key keeps its last value.
    const std::string trimmed = Trim(header);
    if (trimmed.size() < 7 || Lower(trimmed.substr(0, 7)) != "digest ")
        return false;
    size_t at = 7;
    while (at < trimmed.size()) {
        while (at < trimmed.size() && (trimmed[at] == ' ' || trimmed[at] == ','))
            ++at;
        const size_t equals = trimmed.find('=', at);
        if (equals == std::string::npos)
            break;
        const std::string key = Lower(Trim(trimmed.substr(at, equals - at)));
        at = equals + 1;
        std::string value;
        if (at < trimmed.size() && trimmed[at] == '"') {
            ++at;
            // Quoted values may contain commas, as in qop="auth,auth-int", so they are read up to
            // the closing quote and not up to the next comma.
            while (at < trimmed.size() && trimmed[at] != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (trimmed[at] == '\\' && at + 1 < trimmed.size())
                    ++at;
                value += trimmed[at++];
            }
            if (at >= trimmed.size())
                return false;
            ++at;
        } else {
            const size_t end = trimmed.find(',', at);
            value = Trim(trimmed.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? trimmed.size() : end;
        }
        if (key.empty())
            return false;
        out[key] = value;
    }
    return !out.empty();
}

std::string DigestResponse(const std::string& user, const std::string& realm, const std::string& password,
                           const std::string& method, const std::string& uri, const std::string& nonce,
                           const std::string& nc, const std::string& cnonce, const std::string& qop)
{
    // Without a qop this is the older form of RFC 2069, which leaves out nc and cnonce. With one,
    // nc must be the same eight digits that go into the header, as the text itself is hashed.
    const std::string ha1 = Md5Hex(user + ":" + realm + ":" + password);
    const std::string ha2 = Md5Hex(method + ":" + uri);
    if (qop.empty())
        return Md5Hex(ha1 + ":" + nonce + ":" + ha2);
    return Md5Hex(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
}

namespace {

// Whether a text holds a line break or another control character (a tab aside).
bool HoldsControlCharacter(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Without the cast, bytes of UTF-8 text could be negative, compare below 0x20 and be taken
        // for control characters.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

} // namespace

// Writes to out only when the challenge can be answered: MD5 or no algorithm given, and a nonce
// present. Reading a missing key through the map yields an empty text, so an absent realm or
// opaque is accepted.
bool ReadDigestChallenge(const std::string& header, DigestChallenge& out)
{
    std::map<std::string, std::string> params;
    if (!ParseDigestParams(header, params))
        return false;
    // The values go back in the Authorization line: a line break in one (a lone CR survives the
    // split into header lines) would end that line early, so such a challenge is not answered.
    for (const char* name : {"realm", "nonce", "opaque"}) {
        if (HoldsControlCharacter(params[name]))
            return false;
    }
    const std::string algorithm = Lower(params["algorithm"]);
    const std::string qop = Lower(params["qop"]);
    if (params["nonce"].empty() || (!algorithm.empty() && algorithm != "md5")
        || (!qop.empty() && qop.find("auth") == std::string::npos))
        return false;
    out.realm = params["realm"];
    out.nonce = params["nonce"];
    out.opaque = params["opaque"];
    // Servers may offer a list; the answer names the single value "auth". An empty qop selects the
    // older form in DigestResponse.
    out.qop = qop.empty() ? "" : "auth";
    // The count belongs to the nonce, so a new challenge starts again and its first answer carries
    // 00000001.
    out.nc = 0;
    return true;
}

// Call it once for each request sent, as every call raises the count kept in the challenge; the
// server sees a new nc with the same nonce. Method and uri must be the ones in the request line,
// because both are hashed.
std::string DigestAuthorization(const std::string& user, const std::string& password, DigestChallenge& challenge,
                                const std::string& method, const std::string& uri)
{
    char nc[16];
    std::snprintf(nc, sizeof nc, "%08x", ++challenge.nc);
    const std::string cnonce = Md5Hex(RandomBytes(16)).substr(0, 16);
    std::string value = "Digest username=\"" + user + "\", realm=\"" + challenge.realm + "\", nonce=\""
        + challenge.nonce + "\", uri=\"" + uri + "\", response=\""
        + DigestResponse(user, challenge.realm, password, method, uri, challenge.nonce, nc, cnonce, challenge.qop)
        + "\", algorithm=MD5";
    // nc and cnonce are sent only together with a qop, matching the form of hash DigestResponse
    // has chosen.
    if (!challenge.qop.empty())
        value += ", qop=auth, nc=" + std::string(nc) + ", cnonce=\"" + cnonce + "\"";
    if (!challenge.opaque.empty())
        value += ", opaque=\"" + challenge.opaque + "\"";
    return value;
}

// ---- WS-Discovery

std::string BuildProbe(const std::string& messageId)
{
    // messageId is a bare UUID, as NewUuid returns it. Devices repeat the full "urn:uuid:" text in
    // RelatesTo, which is how an answer is matched to its probe.
    return BuildEnvelope("<wsa:MessageID>urn:uuid:" + messageId
                             + "</wsa:MessageID><wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
                               "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>",
                         "<d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe>");
}

// Adds to matches without clearing it, so the answers of several datagrams can be collected in one
// list. True means a valid answer, even one without a usable match. relatesTo is handed back
// unchecked for the caller to compare with its own message id.
bool ParseProbeMatches(const char* data, size_t size, std::string& relatesTo, std::vector<ProbeMatch>& matches)
{
    if (size > kMaxDatagramBytes)
        return false;
    Envelope envelope;
    if (!ParseEnvelope(data, size, envelope) || envelope.fault)
        return false;
    const tinyxml2::XMLElement* list = Child(envelope.body, "ProbeMatches");
    if (!list)
        return false;
    relatesTo = Text(Child(envelope.header, "RelatesTo"));
    for (const tinyxml2::XMLElement* m = list->FirstChildElement(); m; m = m->NextSiblingElement()) {
        if (!LocalIs(m, "ProbeMatch"))
            continue;
        ProbeMatch match;
        match.endpoint = Text(Child(Child(m, "EndpointReference"), "Address"));
        match.types = Text(Child(m, "Types"));
        match.scopes = Text(Child(m, "Scopes"));
        match.xaddrs = Text(Child(m, "XAddrs"));
        // Entries without an endpoint address are passed over, while the others of the same answer
        // are kept.
        if (!match.endpoint.empty())
            matches.push_back(std::move(match));
    }
    return true;
}

// The device's side of the exchange: accepts a Probe only with a MessageID, since an answer has to
// refer to it. The id is returned with any "urn:uuid:" prefix it came with.
bool ParseProbe(const char* data, size_t size, std::string& messageId)
{
    if (size > kMaxDatagramBytes)
        return false;
    Envelope envelope;
    if (!ParseEnvelope(data, size, envelope) || !Child(envelope.body, "Probe"))
        return false;
    messageId = Text(Child(envelope.header, "MessageID"));
    return !messageId.empty();
}

std::string StripUrlCredentials(const std::string& text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t scheme = text.find("://", at);
        if (scheme == std::string::npos) {
            out += text.substr(at);
            break;
        }
        out += text.substr(at, scheme + 3 - at);
        at = scheme + 3;
        const size_t end = text.find_first_of("/ \t\r\n\"'", at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        // The last @ before the end of the host part is used, so a password that holds an @ itself
        // is removed as a whole. The lower bound in the next test ignores an @ from earlier in the
        // text.
        const size_t userEnd = text.rfind('@', stop == 0 ? 0 : stop - 1);
        if (userEnd != std::string::npos && userEnd >= at && userEnd < stop)
            at = userEnd + 1;
    }
    return out;
}

// Returns host and path ready for a connection and a request line, with the scheme in lowercase
// and any user part dropped. The outputs may be partly written when it fails, so use them only
// after true.
bool SplitUrl(const std::string& url, std::string& scheme, std::string& host, int& port, std::string& path)
{
    // Addresses come from the device and end up in request lines: a line break in one would
    // add header lines or whole requests of the device's choosing.
    const bool control = std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || byte == ' ';
    });
    if (control)
        return false;
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return false;
    scheme = Lower(url.substr(0, colon));
    size_t hostBegin = colon + 3;
    size_t pathBegin = url.find('/', hostBegin);
    if (pathBegin == std::string::npos)
        pathBegin = url.size();
    std::string authority = url.substr(hostBegin, pathBegin - hostBegin);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    // A URL without a path gets "/", as a request line needs one. A query after the path stays
    // part of it.
    path = pathBegin < url.size() ? url.substr(pathBegin) : "/";
    port = scheme == "https" ? 443 : scheme == "rtsp" ? 554 : 80;
    // IPv6 hosts stand in brackets because they contain colons themselves. The host is returned
    // without the brackets, and only a port may follow them.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos)
            return false;
        host = authority.substr(1, close - 1);
        authority = authority.substr(close + 1);
        if (!authority.empty() && authority[0] != ':')
            return false;
    } else {
        const size_t portColon = authority.rfind(':');
        // Without a colon, portColon is npos and the whole text is the host. In both branches
        // authority ends up empty or as the colon with the port.
        host = authority.substr(0, portColon);
        authority = portColon == std::string::npos ? "" : authority.substr(portColon);
    }
    if (!authority.empty()) {
        const std::string digits = authority.substr(1);
        // A colon with nothing after it is refused. Five digits at most keep stoi within range,
        // and the check after it rejects 0 and values such as 70000.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        port = std::stoi(digits);
        if (port <= 0 || port > 65535)
            return false;
    }
    return !host.empty();
}

} // namespace onvif
