/*
 * Speaks ONVIF over SOAP to one device. Call is the path that each request takes: it builds the
 * envelope, authenticates, posts, and turns transport errors, HTTP status and SOAP faults into one
 * result code. Login has to come first; it learns the clock offset, the service paths, the sources
 * and their profiles, in that order, and the stream, key frame and PTZ methods then look up a
 * profile by channel and stream. An empty service path means that the device does not offer that
 * service. The HTTP Digest challenge and the event subscription's path each have a mutex of their
 * own.
 */
#include "COnvifDevice.h"

#include "COnvifHttp.h"
#include "OnvifClient.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cctype>
#include <cstdlib>
#include <ctime>

namespace onvif {

namespace {

// No more video sources than a channel table can count.
constexpr size_t kMaxSources = 256;

// Wall-clock time, because it is compared with the device's clock and dates the login tokens.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Takes plain digits only, at most six, so std::stoi can neither throw nor overflow. Anything else
// counts as 0: "1920" gives 1920, "-1" and "1920.0" give 0.
int ReadNumber(const tinyxml2::XMLElement* element)
{
    const std::string text = Text(element);
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(text);
}

} // namespace

COnvifDevice::COnvifDevice(std::string host, int port, std::string user, std::string password, int timeoutMs)
    : m_host(std::move(host))
    , m_port(port)
    , m_user(std::move(user))
    , m_password(std::move(password))
    , m_timeoutMs(timeoutMs)
{
}

COnvifDevice::~COnvifDevice()
{
    Wipe();
}

// Overwrites the credentials and forgets the Digest challenge. Authenticated calls cannot succeed
// afterwards, as nothing here restores the user and password.
void COnvifDevice::Wipe()
{
    SecureClear(m_password);
    SecureClear(m_user);
    std::lock_guard<std::mutex> lock(m_digestMutex);
    SecureClear(m_challenge.nonce);
    m_digest = false;
}

// Sends one request, and a second one only to answer a Digest challenge. The challenge is kept, so
// later calls authenticate at the first try. With auth false no credentials are sent, even when
// the device asks for them. On ONVIF_OK reply.payload is never null, which the callers rely on.
int COnvifDevice::Call(const std::string& service, const std::string& action, const std::string& body, bool auth,
                       Envelope& reply, int timeoutMs)
{
    // Zero or less means the timeout given at construction.
    if (timeoutMs <= 0)
        timeoutMs = m_timeoutMs;
    HttpParser response(false);
    for (int attempt = 0; attempt < 2; ++attempt) {
        HttpRequest request;
        request.host = m_host;
        request.port = m_port;
        request.path = service;
        request.headers = "Content-Type: application/soap+xml; charset=utf-8; action=\"" + action + "\"\r\n";
        std::string header;
        if (auth) {
            // The token is dated by the device's clock, since devices refuse tokens that look too
            // old or too new. With a device 90 s behind, the offset is -90000 and the token is
            // dated 90 s before local time. Each attempt has a new nonce and date.
            const std::string created = FormatUtc(NowMs() + m_clockOffsetMs.load());
            header = UsernameTokenHeader(m_user, m_password, RandomBytes(16), created);
            std::lock_guard<std::mutex> lock(m_digestMutex);
            if (m_digest)
                request.headers +=
                    "Authorization: " + DigestAuthorization(m_user, m_password, m_challenge, "POST", service) + "\r\n";
        }
        request.body = BuildEnvelope(header, body);
        // A new parser for each attempt, so that nothing of the 401 answer remains in the second
        // one.
        response = HttpParser(false);
        const int rc = HttpPost(request, timeoutMs, response);
        if (rc != ONVIF_OK)
            return rc;
        if (response.status != 401)
            break;
        // HTTP Digest only when the device asks for it; Basic is never answered, it would
        // send the password in clear.
        if (!auth || attempt > 0)
            return ONVIF_ERR_NOT_AUTHORIZED;
        // The scheme is searched in lower case but cut from the original text, because the nonce
        // is case-sensitive. In 'Basic realm="x", Digest realm="y"' the search gives 17, and the
        // Basic part is passed over.
        const std::string challenge = response.Header("www-authenticate");
        const size_t at = Lower(challenge).find("digest ");
        DigestChallenge read;
        if (at == std::string::npos || !ReadDigestChallenge(challenge.substr(at), read))
            return ONVIF_ERR_NOT_AUTHORIZED;
        std::lock_guard<std::mutex> lock(m_digestMutex);
        m_digest = true;
        m_challenge = read;
    }
    // The body is read before the status is judged: SOAP faults usually come with an HTTP error
    // status, and the reason is in the body.
    if (!ParseEnvelope(response.body.data(), response.body.size(), reply))
        return response.status == 401 ? ONVIF_ERR_NOT_AUTHORIZED : ONVIF_ERR_PROTOCOL;
    if (reply.fault)
        return FaultIs(reply, "NotAuthorized") ? ONVIF_ERR_NOT_AUTHORIZED : ONVIF_ERR_FAULT;
    if (response.status != 200 || !reply.payload)
        return ONVIF_ERR_PROTOCOL;
    return ONVIF_OK;
}

// Asks without authentication, because a token needs the offset that this call finds out. A date
// that cannot be read leaves the earlier offset in place.
int COnvifDevice::SyncClock(int timeoutMs)
{
    Envelope reply;
    const int64_t sent = NowMs();
    const int rc = Call(m_devicePath, std::string(ns::kDevice) + "/GetSystemDateAndTime", "<tds:GetSystemDateAndTime/>",
                        false, reply, timeoutMs);
    // A device that wants authentication even here still answers; its clock stays unknown.
    if (rc == ONVIF_ERR_FAULT || rc == ONVIF_ERR_NOT_AUTHORIZED)
        return ONVIF_OK;
    if (rc != ONVIF_OK)
        return rc;
    int64_t device = 0;
    // The device is taken to have read its clock halfway between sending and receiving. Sent at
    // 1000 ms, answered at 1200 ms with a device time of 6100 ms, the offset is 6100 - 1100 = 5000
    // ms.
    if (ReadDateTime(Find(reply.payload, "UTCDateTime"), device))
        m_clockOffsetMs = device - (sent + NowMs()) / 2;
    return ONVIF_OK;
}

// Gives the path part of a service address, or the fallback when the address is empty or cannot be
// split. ReadCapabilities passes an empty fallback for the optional services, which marks them as
// absent.
std::string COnvifDevice::LocalPath(const std::string& xaddr, const std::string& fallback) const
{
    // Only the path of a service address is used: the device may name another host (a
    // NAT address, a name of its own), and credentials go to the login's host alone.
    std::string scheme, host, path;
    int port = 0;
    if (xaddr.empty() || !SplitUrl(xaddr, scheme, host, port, path))
        return fallback;
    return path;
}

// The order matters: authenticated calls need the clock offset, later requests need the paths from
// the capabilities, and profiles can only be attached to sources already read. The first failure
// ends the login and leaves what was read so far.
int COnvifDevice::Login()
{
    int rc = SyncClock(m_timeoutMs);
    if (rc != ONVIF_OK)
        return rc;
    if ((rc = ReadCapabilities()) != ONVIF_OK)
        return rc;
    if ((rc = ReadDeviceInformation()) != ONVIF_OK)
        return rc;
    if ((rc = ReadSources()) != ONVIF_OK)
        return rc;
    return ReadProfiles();
}

int COnvifDevice::ReadCapabilities()
{
    Envelope reply;
    const int rc = Call(m_devicePath, std::string(ns::kDevice) + "/GetCapabilities",
                        "<tds:GetCapabilities><tds:Category>All</tds:Category></tds:GetCapabilities>", true, reply);
    if (rc != ONVIF_OK)
        return rc;
    const tinyxml2::XMLElement* caps = Find(reply.payload, "Capabilities");
    // The device path keeps its current value when the device names none, as all the management
    // calls depend on it.
    m_devicePath = LocalPath(Text(Child(Child(caps, "Device"), "XAddr")), m_devicePath);
    m_mediaPath = LocalPath(Text(Child(Child(caps, "Media"), "XAddr")), "");
    m_ptzPath = LocalPath(Text(Child(Child(caps, "PTZ"), "XAddr")), "");
    m_imagingPath = LocalPath(Text(Child(Child(caps, "Imaging"), "XAddr")), "");
    m_eventsPath = LocalPath(Text(Child(Child(caps, "Events"), "XAddr")), "");
    return ONVIF_OK;
}

int COnvifDevice::ReadDeviceInformation()
{
    Envelope reply;
    const int rc = Call(m_devicePath, std::string(ns::kDevice) + "/GetDeviceInformation", "<tds:GetDeviceInformation/>",
                        true, reply);
    if (rc != ONVIF_OK)
        return rc;
    manufacturer = Text(Child(reply.payload, "Manufacturer"));
    model = Text(Child(reply.payload, "Model"));
    firmware = Text(Child(reply.payload, "FirmwareVersion"));
    serial = Text(Child(reply.payload, "SerialNumber"));
    hardwareId = Text(Child(reply.payload, "HardwareId"));
    return ONVIF_OK;
}

int COnvifDevice::ReadSources()
{
    Envelope relays;
    // Not every device has relays; a fault only means none.
    const int relayRc =
        Call(m_devicePath, std::string(ns::kDevice) + "/GetRelayOutputs", "<tds:GetRelayOutputs/>", true, relays);
    // These three errors would meet the following calls as well, so they end the login; any other
    // failure just leaves the relay count at 0.
    if (relayRc == ONVIF_ERR_NOT_AUTHORIZED || relayRc == ONVIF_ERR_TIMEOUT || relayRc == ONVIF_ERR_CONNECT)
        return relayRc;
    relayOutputs = 0;
    if (relayRc == ONVIF_OK) {
        for (const tinyxml2::XMLElement* e = relays.payload->FirstChildElement(); e; e = e->NextSiblingElement())
            relayOutputs += std::strcmp(LocalName(e->Name()), "RelayOutputs") == 0 ? 1 : 0;
    }
    // Cleared before the check for a media service, so that a repeated login does not keep old
    // channels and a device without media ends with none.
    m_channels.clear();
    if (m_mediaPath.empty())
        return ONVIF_OK;
    Envelope reply;
    const int rc =
        Call(m_mediaPath, std::string(ns::kMedia) + "/GetVideoSources", "<trt:GetVideoSources/>", true, reply);
    if (rc != ONVIF_OK)
        return rc;
    for (const tinyxml2::XMLElement* e = reply.payload->FirstChildElement(); e && m_channels.size() < kMaxSources;
         e = e->NextSiblingElement()) {
        if (std::strcmp(LocalName(e->Name()), "VideoSources") != 0)
            continue;
        Channel channel;
        channel.sourceToken = Attribute(e, "token");
        // The position in m_channels is the channel number used everywhere else. A source without
        // a token cannot be matched to a profile, so it is left out and takes up no number.
        if (!channel.sourceToken.empty())
            m_channels.push_back(std::move(channel));
    }
    return ONVIF_OK;
}

// Hangs each profile on the channel with the same source token, then orders each channel's
// profiles so that index 0 is the main stream. Profiles without a token or without a matching
// source are dropped, and a channel takes at most 16.
int COnvifDevice::ReadProfiles()
{
    if (m_mediaPath.empty())
        return ONVIF_OK;
    Envelope reply;
    const int rc = Call(m_mediaPath, std::string(ns::kMedia) + "/GetProfiles", "<trt:GetProfiles/>", true, reply);
    if (rc != ONVIF_OK)
        return rc;
    for (const tinyxml2::XMLElement* e = reply.payload->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(LocalName(e->Name()), "Profiles") != 0)
            continue;
        Profile profile;
        profile.token = Attribute(e, "token");
        profile.sourceToken = Text(Child(Child(e, "VideoSourceConfiguration"), "SourceToken"));
        const tinyxml2::XMLElement* encoder = Child(e, "VideoEncoderConfiguration");
        profile.encoding = Text(Child(encoder, "Encoding"));
        const tinyxml2::XMLElement* resolution = Child(encoder, "Resolution");
        profile.width = ReadNumber(Child(resolution, "Width"));
        profile.height = ReadNumber(Child(resolution, "Height"));
        if (profile.token.empty())
            continue;
        for (Channel& channel : m_channels) {
            if (channel.sourceToken == profile.sourceToken && channel.profiles.size() < 16) {
                channel.profiles.push_back(profile);
                break;
            }
        }
    }
    // The main stream is the largest picture the reader can show: a larger MJPEG profile would
    // leave the window black.
    for (Channel& channel : m_channels) {
        // Encoding rank decides first, then the picture area: H264 at 1280x720 comes before JPEG
        // at 2560x1440. Equal profiles keep the device's order. The product is taken in 64 bits,
        // as two six-digit sizes would overflow an int.
        std::stable_sort(channel.profiles.begin(), channel.profiles.end(), [](const Profile& a, const Profile& b) {
            const int rankA = EncodingRank(a.encoding);
            const int rankB = EncodingRank(b.encoding);
            if (rankA != rankB)
                return rankA > rankB;
            return int64_t(a.width) * a.height > int64_t(b.width) * b.height;
        });
    }
    return ONVIF_OK;
}

// Higher is preferred: 2 for H.264 and H.265, 1 when the device names no encoding, 0 for
// everything else. Case, dots, dashes and spaces are ignored, so "H.264" and "h264" rank alike.
int COnvifDevice::EncodingRank(const std::string& encoding)
{
    std::string upper;
    for (char c : encoding) {
        if (c != '.' && c != '-' && c != ' ')
            upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (upper.empty())
        return 1;
    return upper == "H264" || upper == "H265" || upper == "HEVC" ? 2 : 0;
}

// Null for an unknown channel, a negative stream or a channel without profiles. A stream number
// past the end gives the last profile: with two profiles, stream 5 gives index 1. The pointer
// leads into m_channels and is good only until a new login fills it again.
const COnvifDevice::Profile* COnvifDevice::FindProfile(int channel, int stream) const
{
    if (channel < 0 || static_cast<size_t>(channel) >= m_channels.size() || stream < 0)
        return nullptr;
    const auto& profiles = m_channels[static_cast<size_t>(channel)].profiles;
    if (profiles.empty())
        return nullptr;
    // A source with a single profile serves it for the sub stream too.
    return &profiles[std::min(static_cast<size_t>(stream), profiles.size() - 1)];
}

// The way back from a profile token to its numbers, where stream is the place after sorting. When
// nothing matches, channel and stream are left as they were.
bool COnvifDevice::FindProfileToken(const std::string& token, int& channel, int& stream) const
{
    for (size_t c = 0; c < m_channels.size(); ++c) {
        for (size_t s = 0; s < m_channels[c].profiles.size(); ++s) {
            if (m_channels[c].profiles[s].token == token) {
                channel = static_cast<int>(c);
                stream = static_cast<int>(s);
                return true;
            }
        }
    }
    return false;
}

} // namespace onvif

namespace onvif {

namespace {

// Speeds 1..8 (0: the middle) as the fraction of full speed ONVIF velocities use, written
// without the locale's decimal separator.
std::string Velocity(int speed, int sign)
{
    if (speed <= 0)
        speed = 4;
    speed = std::min(speed, 8);
    // Full speed 8 gives 1000 thousandths, written "1.000"; speed 3 with sign -1 gives -375,
    // written "-0.375". The minus is written apart, because -375 / 1000 is 0 and would lose it.
    // Sign 0 gives "0.000", an axis at rest.
    const int thousandths = speed * 125 * sign;
    char text[16];
    std::snprintf(text, sizeof text, "%s%d.%03d", thousandths < 0 ? "-" : "", std::abs(thousandths) / 1000,
                  std::abs(thousandths) % 1000);
    return text;
}

} // namespace

// Asks for the RTSP address of a profile and gives it in two forms with the same port and path:
// url with the host the device named, loginHostUrl with the host of the login.
int COnvifDevice::StreamUrl(int channel, int stream, std::string& url, std::string& loginHostUrl)
{
    const Profile* profile = FindProfile(channel, stream);
    if (!profile)
        return ONVIF_ERR_NOT_SUPPORTED;
    Envelope reply;
    const int rc = Call(m_mediaPath, std::string(ns::kMedia) + "/GetStreamUri",
                        "<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>"
                        "<tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup><trt:ProfileToken>"
                            + Escape(profile->token) + "</trt:ProfileToken></trt:GetStreamUri>",
                        true, reply);
    if (rc != ONVIF_OK)
        return rc;
    std::string scheme, host, path;
    int port = 0;
    if (!SplitUrl(Text(Find(reply.payload, "Uri")), scheme, host, port, path) || scheme != "rtsp")
        return ONVIF_ERR_PROTOCOL;
    // The streamer may be another host than the device service (a recorder's, a proxy's).
    // Seen through NAT the device names its own inside address, which cannot be reached
    // from here: the caller then tries the host we logged in to, on the port it named.
    // Neither carries credentials: the relay gives them only where a challenge asks.
    const auto origin = [port](const std::string& name) {
        // A colon in the host means an IPv6 address, which needs brackets, or its last group would
        // be read as the port.
        return "rtsp://" + (name.find(':') != std::string::npos ? "[" + name + "]" : name) + ":" + std::to_string(port);
    };
    url = origin(host) + path;
    loginHostUrl = origin(m_host) + path;
    return ONVIF_OK;
}

// Asks the device for a synchronization point, which makes the encoder of this profile send a key
// frame. The new frame arrives in the stream itself, not in this reply.
int COnvifDevice::KeyFrame(int channel, int stream)
{
    const Profile* profile = FindProfile(channel, stream);
    if (!profile)
        return ONVIF_ERR_NOT_SUPPORTED;
    Envelope reply;
    return Call(m_mediaPath, std::string(ns::kMedia) + "/SetSynchronizationPoint",
                "<trt:SetSynchronizationPoint><trt:ProfileToken>" + Escape(profile->token)
                    + "</trt:ProfileToken></trt:SetSynchronizationPoint>",
                true, reply);
}

// Looks up the token of a numbered preset. A matching name wins at once; a matching token is only
// remembered, as a later preset may carry the name. For number 5, a preset with token "12" and
// name "5" wins over one with token "5" and another name. ONVIF_OK with an empty token means that
// there is no such preset.
int COnvifDevice::PresetToken(const std::string& profile, int number, std::string& token)
{
    Envelope reply;
    const int rc =
        Call(m_ptzPath, std::string(ns::kPtz) + "/GetPresets",
             "<tptz:GetPresets><tptz:ProfileToken>" + Escape(profile) + "</tptz:ProfileToken></tptz:GetPresets>", true,
             reply);
    if (rc != ONVIF_OK)
        return rc;
    // Our presets are named by their number; a device's own may only have a numbered token.
    const std::string wanted = std::to_string(number);
    std::string byToken;
    token.clear();
    for (const tinyxml2::XMLElement* e = reply.payload->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(LocalName(e->Name()), "Preset") != 0)
            continue;
        const std::string presetToken = Attribute(e, "token");
        if (Text(Child(e, "Name")) == wanted) {
            token = presetToken;
            return ONVIF_OK;
        }
        if (presetToken == wanted)
            byToken = presetToken;
    }
    token = byToken;
    return ONVIF_OK;
}

// Sorts a command to the service that carries it out: focus goes to imaging and is addressed by
// video source, while movement, home and presets go to PTZ and are addressed by the channel's main
// profile. For presets value1 is the preset number, for movement the values are speeds.
int COnvifDevice::Ptz(int channel, int command, int value1, int value2, bool stop)
{
    const Profile* profile = FindProfile(channel, 0);
    if (!profile)
        return ONVIF_ERR_NOT_SUPPORTED;
    const std::string profileToken = "<tptz:ProfileToken>" + Escape(profile->token) + "</tptz:ProfileToken>";
    // The larger of the two values counts, so a caller may put the speed in either one.
    const int speed = std::max(value1, value2);
    Envelope reply;
    if (command == ONVIF_PTZ_FOCUS_NEAR || command == ONVIF_PTZ_FOCUS_FAR) {
        if (m_imagingPath.empty())
            return ONVIF_ERR_NOT_SUPPORTED;
        const std::string source =
            "<timg:VideoSourceToken>" + Escape(profile->sourceToken) + "</timg:VideoSourceToken>";
        if (stop)
            return Call(m_imagingPath, std::string(ns::kImaging) + "/Stop", "<timg:Stop>" + source + "</timg:Stop>",
                        true, reply);
        return Call(m_imagingPath, std::string(ns::kImaging) + "/Move",
                    "<timg:Move>" + source + "<timg:Focus><tt:Continuous><tt:Speed>"
                        + Velocity(speed, command == ONVIF_PTZ_FOCUS_FAR ? 1 : -1)
                        + "</tt:Speed></tt:Continuous></timg:Focus></timg:Move>",
                    true, reply);
    }
    if (m_ptzPath.empty())
        return ONVIF_ERR_NOT_SUPPORTED;
    // Relies on the order of the command constants: the directions come first, then the zoom
    // commands, with nothing else in between.
    if (command >= ONVIF_PTZ_UP && command <= ONVIF_PTZ_ZOOM_WIDE) {
        // One stop halts pan, tilt and zoom together, whichever movement command it names.
        if (stop)
            return Call(m_ptzPath, std::string(ns::kPtz) + "/Stop",
                        "<tptz:Stop>" + profileToken
                            + "<tptz:PanTilt>true</tptz:PanTilt><tptz:Zoom>true</tptz:Zoom></tptz:Stop>",
                        true, reply);
        // Indexed by the command, so the eight directions have to be numbered 0 to 7 in this
        // order. Entry 4 is pan -1 with tilt 1, which is up and to the left; entry 0 is pan 0 with
        // tilt 1, straight up.
        static const int kPan[] = {0, 0, -1, 1, -1, 1, -1, 1};
        static const int kTilt[] = {1, -1, 0, 0, 1, 1, -1, -1};
        std::string velocity;
        if (command <= ONVIF_PTZ_DOWN_RIGHT)
            velocity = "<tt:PanTilt x=\"" + Velocity(speed, kPan[command]) + "\" y=\"" + Velocity(speed, kTilt[command])
                + "\"/>";
        else
            velocity = "<tt:Zoom x=\"" + Velocity(speed, command == ONVIF_PTZ_ZOOM_TELE ? 1 : -1) + "\"/>";
        return Call(m_ptzPath, std::string(ns::kPtz) + "/ContinuousMove",
                    "<tptz:ContinuousMove>" + profileToken + "<tptz:Velocity>" + velocity
                        + "</tptz:Velocity></tptz:ContinuousMove>",
                    true, reply);
    }
    if (command == ONVIF_PTZ_HOME)
        return Call(m_ptzPath, std::string(ns::kPtz) + "/GotoHomePosition",
                    "<tptz:GotoHomePosition>" + profileToken + "</tptz:GotoHomePosition>", true, reply);
    // Unknown commands are turned away before the preset list is fetched, which would cost a
    // request. Both remove commands do the same.
    if (command != ONVIF_PTZ_GOTO_PRESET && command != ONVIF_PTZ_SET_PRESET && command != ONVIF_PTZ_REMOVE_PRESET
        && command != ONVIF_PTZ_REMOVE_PRESET2)
        return ONVIF_ERR_NOT_SUPPORTED;
    if (value1 < 0 || value1 > 65535)
        return ONVIF_ERR_PARAMETER;
    std::string token;
    int rc = PresetToken(profile->token, value1, token);
    if (rc != ONVIF_OK)
        return rc;
    // When a token was found it is sent along, and the device replaces that preset; without one
    // the device creates a new preset and chooses the token. The number is stored as the name,
    // which is where PresetToken looks for it later.
    if (command == ONVIF_PTZ_SET_PRESET) {
        // An existing preset of that number is overwritten, not duplicated.
        return Call(m_ptzPath, std::string(ns::kPtz) + "/SetPreset",
                    "<tptz:SetPreset>" + profileToken + "<tptz:PresetName>" + std::to_string(value1)
                        + "</tptz:PresetName>"
                        + (token.empty() ? "" : "<tptz:PresetToken>" + Escape(token) + "</tptz:PresetToken>")
                        + "</tptz:SetPreset>",
                    true, reply);
    }
    // Going to or removing a preset that the device does not have is the caller's error, and
    // nothing is sent.
    if (token.empty())
        return ONVIF_ERR_PARAMETER;
    const char* operation = command == ONVIF_PTZ_GOTO_PRESET ? "GotoPreset" : "RemovePreset";
    return Call(m_ptzPath, std::string(ns::kPtz) + "/" + operation,
                std::string("<tptz:") + operation + ">" + profileToken + "<tptz:PresetToken>" + Escape(token)
                    + "</tptz:PresetToken></tptz:" + operation + ">",
                true, reply);
}

int COnvifDevice::Reboot()
{
    Envelope reply;
    return Call(m_devicePath, std::string(ns::kDevice) + "/SystemReboot", "<tds:SystemReboot/>", true, reply);
}

// Sets the device's clock in UTC together with its time zone. Milliseconds are cut off by the
// division, so 1999 ms is sent as second 1.
int COnvifDevice::SetTime(int64_t utcMs, int zoneMinutes)
{
    const time_t seconds = static_cast<time_t>(utcMs / 1000);
    struct tm t = {};
    gmtime_r(&seconds, &t);
    char dateTime[256];
    // struct tm counts years from 1900 and months from 0: March 2024 is held as 124 and 2 and
    // written as 2024 and 3.
    std::snprintf(dateTime, sizeof dateTime,
                  "<tt:Time><tt:Hour>%d</tt:Hour><tt:Minute>%d</tt:Minute><tt:Second>%d</tt:Second></tt:Time>"
                  "<tt:Date><tt:Year>%d</tt:Year><tt:Month>%d</tt:Month><tt:Day>%d</tt:Day></tt:Date>",
                  t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    Envelope reply;
    const int rc = Call(m_devicePath, std::string(ns::kDevice) + "/SetSystemDateAndTime",
                        std::string("<tds:SetSystemDateAndTime><tds:DateTimeType>Manual</tds:DateTimeType>"
                                    "<tds:DaylightSavings>false</tds:DaylightSavings><tds:TimeZone><tt:TZ>")
                            + PosixZone(zoneMinutes) + "</tt:TZ></tds:TimeZone><tds:UTCDateTime>" + dateTime
                            + "</tds:UTCDateTime></tds:SetSystemDateAndTime>",
                        true, reply);
    // The outcome of the new clock reading is not passed on, since the time has already been set
    // by then.
    if (rc == ONVIF_OK)
        SyncClock(m_timeoutMs); // the tokens that follow are dated by the new clock
    return rc;
}

// Opens a pull-point subscription with a first lifetime of 600 s and keeps the path on which it is
// reached. The mutex is taken only after the device has answered, so other users of the path do
// not wait for the network.
int COnvifDevice::Subscribe()
{
    if (m_eventsPath.empty())
        return ONVIF_ERR_NOT_SUPPORTED;
    Envelope reply;
    const int rc = Call(m_eventsPath, std::string(ns::kEvents) + "/EventPortType/CreatePullPointSubscriptionRequest",
                        "<tev:CreatePullPointSubscription><tev:InitialTerminationTime>PT600S"
                        "</tev:InitialTerminationTime></tev:CreatePullPointSubscription>",
                        true, reply);
    if (rc != ONVIF_OK)
        return rc;
    std::string scheme, host, path;
    int port = 0;
    const std::string address = Text(Child(Child(reply.payload, "SubscriptionReference"), "Address"));
    std::lock_guard<std::mutex> lock(subscriptionMutex);
    // As with the services, only the path of the returned address is used; an address that cannot
    // be split leaves the general event path.
    subscription = SplitUrl(address, scheme, host, port, path) ? path : m_eventsPath;
    return ONVIF_OK;
}

int COnvifDevice::Unsubscribe()
{
    std::string path;
    {
        std::lock_guard<std::mutex> lock(subscriptionMutex);
        // Taking the path out under the lock means that of two callers only one ends the
        // subscription; the other finds it empty and returns ONVIF_OK. The request goes out after
        // the lock is released, and the path stays forgotten even if that request fails.
        path.swap(subscription);
    }
    if (path.empty())
        return ONVIF_OK;
    Envelope reply;
    return Call(path, "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest",
                "<wsnt:Unsubscribe/>", true, reply);
}

} // namespace onvif
