/*
 * Plays the SOAP side of an ONVIF camera over HTTP, with one request and one answer per
 * connection. Bytes collect in a parser per socket; a complete request goes from onData to Handle,
 * which parses the envelope, has Authenticate check the login and passes the payload to Dispatch.
 * Dispatch picks a branch by the operation's name and builds the response text from the settings
 * and from the clock offset, time zone and presets kept here. The clock matters twice: a client
 * can set it, and token logins are measured against it. PTZ moves, key frame requests and reboots
 * are just written to the history.
 */
#include "CSimOnvif.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace onvif;

namespace {

// A token may be created up to five minutes before or after the device's own time.
constexpr qint64 kCreatedToleranceMs = 5 * 60 * 1000;
// Bounds both nonce stores, though they shed entries differently: the token store drops its oldest
// one, the HTTP digest store is emptied as a whole.
constexpr int kMaxNonces = 10000;
// The realm goes into the digest hash as well as into the challenge, so both have to use this one
// text or no response would match.
const char* kRealm = "devicesim";

std::string Str(const QString& text)
{
    return text.toStdString();
}

QByteArray Qb(const std::string& text)
{
    // Copies by length and not up to the first zero byte, so a nonce with zeros in it is kept
    // whole.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Fault(const char* code, const char* subcode, const char* reason)
{
    return BuildEnvelope("", BuildFault(code, subcode, reason));
}

// ONVIF velocities are xs:float; anything else reads as 0.
QString Number(const std::string& text)
{
    // Four significant digits give equal speeds equal history entries: "0.50" and "0.5" both
    // become 0.5, and 0.333333 becomes 0.3333.
    bool ok = false;
    const double value = QString::fromStdString(text).toDouble(&ok);
    return ok ? QString::number(value, 'g', 4) : QStringLiteral("0");
}

} // namespace

CSimOnvif::CSimOnvif(const Settings& settings, const CSimDevice::Settings& device, CSimHistory& history,
                     QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_device(device)
    , m_history(history)
    , m_clockOffsetMs(settings.clockOffsetSeconds * 1000)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CSimOnvif::onNewConnection);
}

bool CSimOnvif::Listen(QString& error)
{
    if (m_server.listen(m_device.address, static_cast<quint16>(m_settings.port)))
        return true;
    error = QStringLiteral("ONVIF port %1: %2").arg(m_settings.port).arg(m_server.errorString());
    return false;
}

QString CSimOnvif::Endpoint() const
{
    // A version 5 UUID is computed from its name, so the same port gives the same endpoint on
    // every run and a client recognises the device after a restart, while devices on different
    // ports stay distinct.
    const QUuid uuid = QUuid::createUuidV5(QUuid(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8")),
                                           QStringLiteral("devicesim-onvif-%1").arg(m_settings.port));
    return QStringLiteral("urn:uuid:") + uuid.toString(QUuid::WithoutBraces);
}

QString CSimOnvif::ServiceUrl(const char* service) const
{
    // The advertised host replaces the listen address for clients that reach the simulator under
    // another name. The port is the listening port in either case.
    const QString host = m_settings.advertiseHost.isEmpty() ? m_device.address.toString() : m_settings.advertiseHost;
    return QStringLiteral("http://%1:%2/onvif/%3").arg(host).arg(m_settings.port).arg(QLatin1String(service));
}

QString CSimOnvif::DeviceServiceUrl() const
{
    return ServiceUrl("device_service");
}

QString CSimOnvif::Scopes() const
{
    // The scopes are joined by single spaces, and GetScopes splits at them again, so no scope may
    // contain a space itself. The index counts from 0 and the name from 1.
    return QStringLiteral("onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/type/ptz "
                          "onvif://www.onvif.org/hardware/devicesim onvif://www.onvif.org/location/lab "
                          "onvif://www.onvif.org/name/SimOnvif-%1")
        .arg(m_settings.index + 1);
}

qint64 CSimOnvif::DeviceNowMs() const
{
    // The device's time is an offset on the host's clock, so it keeps running after it was set and
    // the host's clock is left alone.
    return QDateTime::currentMSecsSinceEpoch() + m_clockOffsetMs;
}

void CSimOnvif::onNewConnection()
{
    // One newConnection signal can stand for several waiting connections, so all of them are
    // taken.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Each socket has its own parser, as a request may arrive in pieces. Shared ownership
        // keeps the parser alive in onData even when the map entry is removed meanwhile.
        m_parsers.insert(socket, std::make_shared<HttpParser>(true));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_parsers.remove(socket);
            // The slot runs inside the socket's own signal, so the socket must not be deleted
            // before control is back in the event loop.
            socket->deleteLater();
        });
    }
}

void CSimOnvif::onData(QTcpSocket* socket)
{
    // The entry is removed once a request has been answered, so bytes that arrive while the
    // connection closes find no parser and are ignored.
    const auto parser = m_parsers.value(socket);
    if (!parser)
        return;
    const QByteArray data = socket->readAll();
    size_t used = 0;
    // Just the newly arrived bytes are fed in, and the parser remembers the earlier ones. How many
    // it used does not matter, because the connection closes after this one answer and anything
    // behind the request is dropped.
    const HttpParser::State state = parser->Feed(data.constData(), static_cast<size_t>(data.size()), used);
    if (state == HttpParser::kNeedMore)
        return;
    Answer answer;
    if (state == HttpParser::kError) {
        answer.status = 400;
        answer.body = Fault("s:Sender", "ter:WellFormed", "Malformed HTTP request");
    } else {
        answer = Handle(*parser);
    }
    // Any status not listed here is sent with the text of a 500, so a new status needs its own
    // entry.
    const char* reason = answer.status == 200 ? "OK"
        : answer.status == 401                ? "Unauthorized"
        : answer.status == 400                ? "Bad Request"
                                              : "Internal Server Error";
    // The extra headers are followed directly by the blank line, so each of them must bring its
    // own line end. The length counts the bytes of the UTF-8 body, not its characters.
    QByteArray out = QByteArray("HTTP/1.1 ") + QByteArray::number(answer.status) + ' ' + reason
        + "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(static_cast<qsizetype>(answer.body.size())) + "\r\nConnection: close\r\n" + answer.headers
        + "\r\n" + Qb(answer.body);
    m_parsers.remove(socket);
    socket->write(out);
    // Qt sends what is still waiting to be written before it closes the connection, so the answer
    // is not cut off.
    socket->disconnectFromHost();
}

// Checks the login by one of two schemes, picked by the settings: HTTP digest in the request
// header or a UsernameToken in the SOAP envelope. On success `refusal` stays untouched, which lets
// Handle pass in its own answer; on failure it holds the complete response to send.
bool CSimOnvif::Authenticate(const HttpParser& request, const Envelope& envelope, const QString& operation,
                             Answer& refusal)
{
    const QString user = QString::fromUtf8(m_device.userName);
    if (m_settings.httpDigest) {
        std::map<std::string, std::string> params;
        const std::string header = request.Header("authorization");
        bool ok = false;
        QString who = QStringLiteral("-");
        // A request without digest parameters is the normal first step of this scheme. It gets a
        // challenge but no history entry, so `refused` stands for credentials that were really
        // tried.
        if (ParseDigestParams(header, params)) {
            who = QString::fromStdString(params["username"]).left(32);
            // The nonce must come from an earlier challenge, and the uri must be the one
            // requested, since the response is hashed over it. A parameter that was not sent reads
            // as empty from the map. A nonce stays valid after use, so one challenge serves many
            // requests.
            ok = m_digestNonces.contains(Qb(params["nonce"])) && params["username"] == Str(user)
                && params["uri"] == request.target
                && params["response"]
                    == DigestResponse(params["username"], kRealm, m_device.password.toStdString(), request.method,
                                      params["uri"], params["nonce"], params["nc"], params["cnonce"], params["qop"]);
            if (!ok)
                m_history.Add(QStringLiteral("refused %1 http-digest").arg(who));
        }
        if (ok) {
            // Logins are noted for these two operations alone; credentials come with each request,
            // and an entry for each would crowd out the rest of the history.
            if (operation == QLatin1String("GetCapabilities") || operation == QLatin1String("GetServices"))
                m_history.Add(QStringLiteral("login %1 http-digest").arg(who));
            return true;
        }
        const std::string nonce = Md5Hex(RandomBytes(16));
        // Emptying comes before the insert, so the nonce about to be sent survives. A client still
        // using an older one gets a new challenge on its next request.
        if (m_digestNonces.size() > kMaxNonces)
            m_digestNonces.clear();
        m_digestNonces.insert(Qb(nonce));
        refusal.status = 401;
        refusal.headers = QByteArray("WWW-Authenticate: Digest realm=\"") + kRealm + "\", qop=\"auth\", nonce=\""
            + Qb(nonce) + "\", algorithm=MD5\r\n";
        refusal.body = Fault("s:Sender", "ter:NotAuthorized", "Sender not Authorized");
        return false;
    }

    const UsernameToken token = ReadUsernameToken(envelope);
    QString reason;
    const QString who = QString::fromStdString(token.user).left(32);
    int64_t created = 0;
    // The first check that fails names the reason, and an empty reason at the end means accepted.
    // The order shows in the history: a wrong password sent with a time ten minutes off is logged
    // as created-off, not as wrong-password.
    if (!token.present) {
        reason = QStringLiteral("no-token");
    } else if (token.passwordType != ns::kPasswordDigest) {
        // A text password crosses the network readable; the device does not take it.
        reason = QStringLiteral("password-text");
    } else if (!ParseUtc(token.created, created) || std::llabs(created - DeviceNowMs()) > kCreatedToleranceMs) {
        reason = QStringLiteral("created-off");
    } else if (token.nonce.size() < 8 || m_nonces.contains(Qb(token.nonce))) {
        // A nonce shorter than 8 bytes is refused under this same reason.
        reason = QStringLiteral("nonce-reused");
    } else if (token.user != Str(user)
               || token.password != PasswordDigest(token.nonce, token.created, m_device.password.toStdString())) {
        reason = QStringLiteral("wrong-password");
    }
    // The nonce is remembered even when the token was refused, so a retry needs a new one. The set
    // answers lookups and the queue holds the order of arrival. Leaving out known nonces keeps the
    // two in step: a nonce queued twice would be dropped from the set while its second entry still
    // waited.
    if (token.present && token.nonce.size() >= 8 && !m_nonces.contains(Qb(token.nonce))) {
        m_nonces.insert(Qb(token.nonce));
        m_nonceOrder.push_back(token.nonce);
        // The 10001st nonce pushes out the oldest, from both the set and the queue.
        if (m_nonceOrder.size() > kMaxNonces) {
            m_nonces.remove(Qb(m_nonceOrder.front()));
            m_nonceOrder.pop_front();
        }
    }
    if (reason.isEmpty()) {
        if (operation == QLatin1String("GetCapabilities") || operation == QLatin1String("GetServices"))
            m_history.Add(QStringLiteral("login %1 wsse-digest").arg(who));
        return true;
    }
    // Without a token there is no user name to show, so a dash takes its place.
    m_history.Add(QStringLiteral("refused %1 %2").arg(token.present ? who : QStringLiteral("-"), reason));
    // A refused token is a SOAP fault with status 400. Status 401 is left to the HTTP digest
    // branch, where it comes with the challenge it calls for.
    refusal.status = 400;
    refusal.body = Fault("s:Sender", "ter:NotAuthorized", "Sender not Authorized");
    return false;
}

CSimOnvif::Answer CSimOnvif::Handle(const HttpParser& request)
{
    Answer answer;
    Envelope envelope;
    // An envelope with nothing in its body is refused here too, so Dispatch can rely on having a
    // payload.
    if (request.method != "POST" || !ParseEnvelope(request.body.data(), request.body.size(), envelope)
        || !envelope.payload) {
        answer.status = 400;
        answer.body = Fault("s:Sender", "ter:WellFormed", "Not a SOAP 1.2 envelope");
        return answer;
    }
    // The namespace prefix is cut off, so clients may choose their own. It also means that
    // operations of two services with the same name look alike, which Dispatch has to sort out for
    // Stop.
    const QString operation = QString::fromUtf8(LocalName(envelope.payload->Name()));
    // The time is given out without a login because a client with a different clock needs it
    // first: its token must be created within five minutes of the device's time.
    if (operation != QLatin1String("GetSystemDateAndTime") && !Authenticate(request, envelope, operation, answer))
        return answer;
    return Dispatch(operation, envelope);
}

bool CSimOnvif::ProfileChannel(const std::string& token, int& channel, int& stream) const
{
    // Tokens are "ch<N>_main" and "ch<N>_sub", N counted from 1 like the stream paths, and
    // "ch<N>_jpeg" (stream 2) for the MJPEG profile of --onvif-jpeg-profile.
    const QString text = QString::fromStdString(token);
    if (!text.startsWith(QLatin1String("ch")))
        return false;
    // "ch3_sub" has its underscore at 3, so the number is "3" and the result is channel 2, stream
    // 1. Without an underscore the kind becomes the whole token and is refused below.
    const int underscore = text.indexOf(QLatin1Char('_'));
    bool ok = false;
    const int number = text.mid(2, underscore - 2).toInt(&ok);
    const QString kind = text.mid(underscore + 1);
    const bool jpeg = m_settings.jpegProfile && kind == QLatin1String("jpeg");
    if (!ok || number < 1 || number > m_device.AllChannels()
        || (kind != QLatin1String("main") && kind != QLatin1String("sub") && !jpeg))
        return false;
    // The outputs are written on success only. Callers get the channel counted from 0, while
    // tokens count from 1.
    channel = number - 1;
    stream = jpeg ? 2 : kind == QLatin1String("main") ? 0 : 1;
    return true;
}

// Builds one element per profile; a negative argument means no filter. With both arguments given
// the result is a single element with nothing around it, which GetProfile depends on when it
// renames the tag.
std::string CSimOnvif::Profiles(int onlyChannel, int onlyStream) const
{
    std::string out;
    for (int channel = 0; channel < m_device.AllChannels(); ++channel) {
        // The MJPEG profile, when there is one, comes first and is the largest.
        for (int stream : {2, 0, 1}) {
            if ((onlyChannel >= 0 && channel != onlyChannel) || (onlyStream >= 0 && stream != onlyStream))
                continue;
            if (stream == 2 && !m_settings.jpegProfile)
                continue;
            // These parts form the tokens that ProfileChannel takes apart again: channel 0, stream
            // 1 becomes "ch1_sub". A change to the form has to be made in both places.
            const std::string n = std::to_string(channel + 1);
            const std::string kind = stream == 2 ? "jpeg" : stream == 0 ? "main" : "sub";
            const std::string width = stream == 2 ? "1280" : stream == 0 ? "704" : "352";
            const std::string height = stream == 2 ? "720" : stream == 0 ? "576" : "288";
            const std::string encoding = stream == 2 ? "JPEG" : "H264";
            out += "<trt:Profiles token=\"ch" + n + "_" + kind + "\" fixed=\"true\"><tt:Name>Channel " + n + " " + kind
                + "</tt:Name><tt:VideoSourceConfiguration token=\"vsc" + n + "\"><tt:Name>Source " + n
                + "</tt:Name><tt:UseCount>2</tt:UseCount><tt:SourceToken>src" + n
                + "</tt:SourceToken><tt:Bounds x=\"0\" y=\"0\" width=\"704\" height=\"576\"/>"
                  "</tt:VideoSourceConfiguration><tt:VideoEncoderConfiguration token=\"venc"
                + n + "_" + kind + "\"><tt:Name>Encoder " + n + " " + kind
                + "</tt:Name><tt:UseCount>1</tt:UseCount><tt:Encoding>" + encoding
                + "</tt:Encoding><tt:Resolution><tt:Width>" + width + "</tt:Width><tt:Height>" + height
                + "</tt:Height></tt:Resolution><tt:Quality>5</tt:Quality><tt:RateControl><tt:FrameRateLimit>25"
                  "</tt:FrameRateLimit><tt:EncodingInterval>1</tt:EncodingInterval><tt:BitrateLimit>1024"
                  "</tt:BitrateLimit></tt:RateControl><tt:H264><tt:GovLength>25</tt:GovLength><tt:H264Profile>Main"
                  "</tt:H264Profile></tt:H264><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>"
                  "0.0.0.0</tt:IPv4Address></tt:Address><tt:Port>0</tt:Port><tt:TTL>0</tt:TTL><tt:AutoStart>false"
                  "</tt:AutoStart></tt:Multicast><tt:SessionTimeout>PT60S</tt:SessionTimeout>"
                  "</tt:VideoEncoderConfiguration><tt:PTZConfiguration token=\"ptz"
                + n + "\"><tt:Name>PTZ " + n + "</tt:Name><tt:UseCount>2</tt:UseCount><tt:NodeToken>node" + n
                + "</tt:NodeToken></tt:PTZConfiguration></trt:Profiles>";
        }
    }
    return out;
}

std::string CSimOnvif::DateTime(qint64 ms) const
{
    // The value is always split up as UTC, so the host's time zone has no influence. For local
    // time the caller shifts the milliseconds beforehand. Numbers are not padded: five past nine
    // gives hour 9 and minute 5.
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return "<tt:Time><tt:Hour>" + std::to_string(t.time().hour()) + "</tt:Hour><tt:Minute>"
        + std::to_string(t.time().minute()) + "</tt:Minute><tt:Second>" + std::to_string(t.time().second())
        + "</tt:Second></tt:Time><tt:Date><tt:Year>" + std::to_string(t.date().year()) + "</tt:Year><tt:Month>"
        + std::to_string(t.date().month()) + "</tt:Month><tt:Day>" + std::to_string(t.date().day())
        + "</tt:Day></tt:Date>";
}

// Runs down a chain of name comparisons in which each matching branch returns, so the order
// matters only where two conditions could hold for one name. The caller has already dealt with the
// login.
CSimOnvif::Answer CSimOnvif::Dispatch(const QString& operation, const Envelope& envelope)
{
    Answer answer;
    const tinyxml2::XMLElement* p = envelope.payload;
    // Both helpers fill the one shared answer and return a copy of it. A reply leaves the status
    // as it was constructed, a fault sets its own.
    auto reply = [&](const std::string& body) {
        answer.body = BuildEnvelope("", body);
        return answer;
    };
    auto fault = [&](int status, const char* code, const char* subcode, const char* reason) {
        answer.status = status;
        answer.body = Fault(code, subcode, reason);
        return answer;
    };
    const std::string op = Str(operation);
    int channel = 0;
    int stream = 0;
    const std::string profileToken = Text(Child(p, "ProfileToken"));

    // ---- device service
    if (op == "GetSystemDateAndTime") {
        // POSIX zones count minutes west of UTC, hence the subtraction further down: a zone one
        // hour east is -60, and local time comes out 3600000 ms later than UTC.
        int zone = 0;
        ParsePosixZone(Str(m_timeZone), zone);
        return reply("<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>Manual"
                     "</tt:DateTimeType><tt:DaylightSavings>false</tt:DaylightSavings><tt:TimeZone><tt:TZ>"
                     + Escape(Str(m_timeZone)) + "</tt:TZ></tt:TimeZone><tt:UTCDateTime>" + DateTime(DeviceNowMs())
                     + "</tt:UTCDateTime><tt:LocalDateTime>" + DateTime(DeviceNowMs() - qint64(zone) * 60000)
                     + "</tt:LocalDateTime></tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>");
    }
    if (op == "SetSystemDateAndTime") {
        const std::string type = Text(Child(p, "DateTimeType"));
        const std::string zone = Text(Child(Child(p, "TimeZone"), "TZ"));
        int zoneMinutes = 0;
        // Both the zone and the date are checked before anything is stored, so a refused request
        // changes neither clock nor zone. An empty zone means that the current one stays.
        if (!zone.empty() && !ParsePosixZone(zone, zoneMinutes))
            return fault(400, "s:Sender", "ter:InvalidArgVal ter:InvalidTimeZone",
                         "The time zone is not a POSIX TZ text");
        int64_t utc = 0;
        if (type == "Manual") {
            if (!ReadDateTime(Child(p, "UTCDateTime"), utc))
                return fault(400, "s:Sender", "ter:InvalidArgVal ter:InvalidDateTime",
                             "The date and time are not valid");
            // Only the difference is stored: setting 12:10 when the host's clock says 12:00 gives
            // 600000 ms. With NTP the offset stays as it is. Later token logins are measured
            // against the new time.
            m_clockOffsetMs = utc - QDateTime::currentMSecsSinceEpoch();
        } else if (type != "NTP") {
            return fault(400, "s:Sender", "ter:InvalidArgVal", "DateTimeType is Manual or NTP");
        }
        if (!zone.empty())
            m_timeZone = QString::fromStdString(zone);
        // Both texts are filled in by a single call, so a percent sign in the zone is not taken
        // for a placeholder.
        m_history.Add(QStringLiteral("settime %1 %2")
                          .arg(QString::fromStdString(type == "Manual" ? FormatUtc(utc) : "ntp"), m_timeZone));
        return reply("<tds:SetSystemDateAndTimeResponse/>");
    }
    if (op == "GetCapabilities") {
        // All these addresses lead to this same server, and the request path plays no part in
        // choosing the operation. The separate paths are there for the client.
        return reply(
            "<tds:GetCapabilitiesResponse><tds:Capabilities><tt:Device><tt:XAddr>" + Str(ServiceUrl("device_service"))
            + "</tt:XAddr><tt:System><tt:DiscoveryResolve>false</tt:DiscoveryResolve><tt:DiscoveryBye>false"
              "</tt:DiscoveryBye><tt:RemoteDiscovery>false</tt:RemoteDiscovery><tt:SystemBackup>false"
              "</tt:SystemBackup><tt:SystemLogging>false</tt:SystemLogging><tt:FirmwareUpgrade>false"
              "</tt:FirmwareUpgrade><tt:SupportedVersions><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor>"
              "</tt:SupportedVersions></tt:System></tt:Device><tt:Events><tt:XAddr>"
            + Str(ServiceUrl("event_service"))
            + "</tt:XAddr><tt:WSSubscriptionPolicySupport>false</tt:WSSubscriptionPolicySupport>"
              "<tt:WSPullPointSupport>true</tt:WSPullPointSupport><tt:WSPausableSubscriptionManagerInterface"
              "Support>false</tt:WSPausableSubscriptionManagerInterfaceSupport></tt:Events><tt:Imaging>"
              "<tt:XAddr>"
            + Str(ServiceUrl("imaging_service")) + "</tt:XAddr></tt:Imaging><tt:Media><tt:XAddr>"
            + Str(ServiceUrl("media_service"))
            + "</tt:XAddr><tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast><tt:RTP_TCP>true"
              "</tt:RTP_TCP><tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP></tt:StreamingCapabilities></tt:Media>"
              "<tt:PTZ><tt:XAddr>"
            + Str(ServiceUrl("ptz_service")) + "</tt:XAddr></tt:PTZ></tds:Capabilities></tds:GetCapabilitiesResponse>");
    }
    if (op == "GetServices") {
        std::string services;
        // Each namespace is paired with the path that GetCapabilities gives for the same service,
        // so both answers lead a client to the same addresses.
        const std::pair<const char*, const char*> list[] = {{ns::kDevice, "device_service"},
                                                            {ns::kMedia, "media_service"},
                                                            {ns::kPtz, "ptz_service"},
                                                            {ns::kImaging, "imaging_service"},
                                                            {ns::kEvents, "event_service"}};
        for (const auto& [space, path] : list)
            services += "<tds:Service><tds:Namespace>" + std::string(space) + "</tds:Namespace><tds:XAddr>"
                + Str(ServiceUrl(path))
                + "</tds:XAddr><tds:Version><tt:Major>2</tt:Major><tt:Minor>60</tt:Minor></tds:Version>"
                  "</tds:Service>";
        return reply("<tds:GetServicesResponse>" + services + "</tds:GetServicesResponse>");
    }
    if (op == "GetDeviceInformation") {
        // The serial number is the port padded to five digits, so port 8080 gives SIMONVIF08080
        // and devices on different ports can be told apart.
        return reply("<tds:GetDeviceInformationResponse><tds:Manufacturer>Orvane</tds:Manufacturer><tds:Model>"
                     "devicesim</tds:Model><tds:FirmwareVersion>1.0</tds:FirmwareVersion><tds:SerialNumber>"
                     + Str(QStringLiteral("SIMONVIF%1").arg(m_settings.port, 5, 10, QLatin1Char('0')))
                     + "</tds:SerialNumber><tds:HardwareId>devicesim</tds:HardwareId>"
                       "</tds:GetDeviceInformationResponse>");
    }
    if (op == "GetScopes") {
        std::string scopes;
        for (const QString& scope : Scopes().split(QLatin1Char(' ')))
            scopes += "<tds:Scopes><tt:ScopeDef>Fixed</tt:ScopeDef><tt:ScopeItem>" + Str(scope)
                + "</tt:ScopeItem></tds:Scopes>";
        return reply("<tds:GetScopesResponse>" + scopes + "</tds:GetScopesResponse>");
    }
    if (op == "GetHostname") {
        return reply("<tds:GetHostnameResponse><tds:HostnameInformation><tt:FromDHCP>false</tt:FromDHCP><tt:Name>"
                     + Str(QStringLiteral("SimOnvif-%1").arg(m_settings.index + 1))
                     + "</tt:Name></tds:HostnameInformation></tds:GetHostnameResponse>");
    }
    if (op == "GetNetworkInterfaces") {
        // The last two bytes are the high and low byte of the port: 8080 is 0x1f90 and gives an
        // address ending in 1f:90.
        const std::string mac = Str(QStringLiteral("00:12:31:6b:%1:%2")
                                        .arg((m_settings.port >> 8) & 0xff, 2, 16, QLatin1Char('0'))
                                        .arg(m_settings.port & 0xff, 2, 16, QLatin1Char('0')));
        return reply("<tds:GetNetworkInterfacesResponse><tds:NetworkInterfaces token=\"eth0\"><tt:Enabled>true"
                     "</tt:Enabled><tt:Info><tt:Name>eth0</tt:Name><tt:HwAddress>"
                     + mac
                     + "</tt:HwAddress><tt:MTU>1500</tt:MTU></tt:Info><tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config>"
                       "<tt:Manual><tt:Address>"
                     + Str(m_device.address.toString())
                     + "</tt:Address><tt:PrefixLength>8</tt:PrefixLength></tt:Manual>"
                       "<tt:DHCP>false</tt:DHCP></tt:Config></tt:IPv4></tds:NetworkInterfaces>"
                       "</tds:GetNetworkInterfacesResponse>");
    }
    if (op == "GetRelayOutputs") {
        std::string relays;
        for (int i = 1; i <= kRelayOutputs; ++i)
            relays += "<tds:RelayOutputs token=\"relay" + std::to_string(i)
                + "\"><tt:Properties><tt:Mode>Bistable</tt:Mode><tt:DelayTime>PT0S</tt:DelayTime>"
                  "<tt:IdleState>open</tt:IdleState></tt:Properties></tds:RelayOutputs>";
        return reply("<tds:GetRelayOutputsResponse>" + relays + "</tds:GetRelayOutputsResponse>");
    }
    if (op == "SystemReboot") {
        // Nothing restarts: the connection handling, the clock, the presets and the remembered
        // nonces carry on as before.
        m_history.Add(QStringLiteral("reboot"));
        return reply("<tds:SystemRebootResponse><tds:Message>Rebooting in 1 second</tds:Message>"
                     "</tds:SystemRebootResponse>");
    }

    // ---- media service
    if (op == "GetVideoSources") {
        std::string sources;
        // The tokens src1, src2 and so on are the ones the profiles refer to and the ones the
        // focus operations accept.
        for (int c = 1; c <= m_device.AllChannels(); ++c)
            sources += "<trt:VideoSources token=\"src" + std::to_string(c)
                + "\"><tt:Framerate>25</tt:Framerate><tt:Resolution><tt:Width>704</tt:Width><tt:Height>576"
                  "</tt:Height></tt:Resolution></trt:VideoSources>";
        return reply("<trt:GetVideoSourcesResponse>" + sources + "</trt:GetVideoSourcesResponse>");
    }
    if (op == "GetProfiles")
        return reply("<trt:GetProfilesResponse>" + Profiles(-1, -1) + "</trt:GetProfilesResponse>");
    if (op == "GetProfile") {
        if (!ProfileChannel(profileToken, channel, stream))
            return fault(400, "s:Sender", "ter:InvalidArgVal ter:NoProfile", "The profile does not exist");
        std::string profile = Profiles(channel, stream);
        // The single-profile answer uses the singular tag. The opening tag is changed first, which
        // shortens the text by one character, so the closing tag is located from the new size.
        // Both replacements need the text to start and end exactly with these tags.
        profile.replace(0, std::strlen("<trt:Profiles"), "<trt:Profile");
        profile.replace(profile.size() - std::strlen("</trt:Profiles>"), std::strlen("</trt:Profiles>"),
                        "</trt:Profile>");
        return reply("<trt:GetProfileResponse>" + profile + "</trt:GetProfileResponse>");
    }
    if (op == "GetStreamUri") {
        if (!ProfileChannel(profileToken, channel, stream))
            return fault(400, "s:Sender", "ter:InvalidArgVal ter:NoProfile", "The profile does not exist");
        // The host is replaced when one is advertised, and a user name or password in the
        // configured URL is removed so that it is not handed to clients. Cutting the trailing
        // slash avoids a double one before the path, which for channel 0, stream 1 is /ch1/sub.
        QUrl url(m_settings.rtspUrl);
        if (!m_settings.advertiseHost.isEmpty())
            url.setHost(m_settings.advertiseHost);
        url.setUserInfo(QString());
        const QString uri = url.toString(QUrl::StripTrailingSlash)
            + QStringLiteral("/ch%1/%2")
                  .arg(channel + 1)
                  .arg(stream == 2       ? "jpeg"
                           : stream == 0 ? "main"
                                         : "sub");
        return reply("<trt:GetStreamUriResponse><trt:MediaUri><tt:Uri>" + Escape(Str(uri))
                     + "</tt:Uri><tt:InvalidAfterConnect>false</tt:InvalidAfterConnect><tt:InvalidAfterReboot>false"
                       "</tt:InvalidAfterReboot><tt:Timeout>PT0S</tt:Timeout></trt:MediaUri>"
                       "</trt:GetStreamUriResponse>");
    }
    if (op == "SetSynchronizationPoint") {
        if (!ProfileChannel(profileToken, channel, stream))
            return fault(400, "s:Sender", "ter:InvalidArgVal ter:NoProfile", "The profile does not exist");
        // History entries count channels from 0, unlike the tokens: a request for ch1_main is
        // noted as "keyframe 0 0".
        m_history.Add(QStringLiteral("keyframe %1 %2").arg(channel).arg(stream));
        return reply("<trt:SetSynchronizationPointResponse/>");
    }

    // ---- PTZ service
    const bool imagingStop = op == "Stop" && Child(p, "VideoSourceToken");
    if (op == "ContinuousMove" || (op == "Stop" && !imagingStop) || op == "GetPresets" || op == "SetPreset"
        || op == "GotoPreset" || op == "RemovePreset" || op == "GotoHomePosition") {
        if (!ProfileChannel(profileToken, channel, stream))
            return fault(400, "s:Sender", "ter:InvalidArgVal ter:NoProfile", "The profile does not exist");
        // Presets belong to the channel, so its main and sub profiles share them. The lookup
        // creates an empty list for a channel used for the first time, which is why the profile is
        // checked before.
        std::vector<Preset>& presets = m_presets[channel];
        const std::string presetToken = Text(Child(p, "PresetToken"));
        // The result is an iterator into the vector. It is invalid after an insert or erase, so it
        // must be looked up again or used up before.
        auto findToken = [&](const std::string& token) {
            return std::find_if(presets.begin(), presets.end(), [&](const Preset& x) { return x.token == token; });
        };
        if (op == "ContinuousMove") {
            const tinyxml2::XMLElement* velocity = Child(p, "Velocity");
            const tinyxml2::XMLElement* panTilt = Child(velocity, "PanTilt");
            const tinyxml2::XMLElement* zoom = Child(velocity, "Zoom");
            m_history.Add(QStringLiteral("ptz ContinuousMove %1 %2 %3 %4")
                              .arg(channel)
                              .arg(Number(Attribute(panTilt, "x")), Number(Attribute(panTilt, "y")),
                                   Number(Attribute(zoom, "x"))));
            return reply("<tptz:ContinuousMoveResponse/>");
        }
        if (op == "Stop") {
            m_history.Add(QStringLiteral("ptz Stop %1").arg(channel));
            return reply("<tptz:StopResponse/>");
        }
        if (op == "GotoHomePosition") {
            m_history.Add(QStringLiteral("ptz GotoHomePosition %1").arg(channel));
            return reply("<tptz:GotoHomePositionResponse/>");
        }
        if (op == "GetPresets") {
            std::string list;
            for (const Preset& preset : presets)
                list += "<tptz:Preset token=\"" + Escape(preset.token) + "\"><tt:Name>" + Escape(preset.name)
                    + "</tt:Name></tptz:Preset>";
            return reply("<tptz:GetPresetsResponse>" + list + "</tptz:GetPresetsResponse>");
        }
        if (op == "SetPreset") {
            const std::string name = Text(Child(p, "PresetName"));
            // The limit counts bytes of UTF-8, so a name with accented or non-Latin letters
            // reaches it with fewer than 64 characters.
            if (name.size() > 64)
                return fault(400, "s:Sender", "ter:InvalidArgVal ter:InvalidPresetName", "The preset name is too long");
            std::string token = presetToken;
            // With a token the call renames an existing preset, and an empty name leaves the old
            // one. A client cannot invent a token: an unknown one is a fault, and new ones are
            // made below.
            if (!token.empty()) {
                auto it = findToken(token);
                if (it == presets.end())
                    return fault(400, "s:Sender", "ter:InvalidArgVal ter:NoToken", "The preset token does not exist");
                if (!name.empty())
                    it->name = name;
            } else {
                // An unnamed preset is stored with its token as name, so no stored name is empty
                // and several unnamed presets never collide here.
                if (std::any_of(presets.begin(), presets.end(), [&](const Preset& x) { return x.name == name; }))
                    return fault(400, "s:Sender", "ter:InvalidArgVal ter:PresetExist", "A preset of that name exists");
                // The limit is the same 256 that GetNode announces as the maximum number of
                // presets.
                if (presets.size() >= 256)
                    return fault(500, "s:Receiver", "ter:Action ter:TooManyPresets", "No room for another preset");
                // The counter is shared by all channels and does not go back, so the token of a
                // removed preset is not given out again.
                token = "preset" + std::to_string(m_nextPreset++);
                presets.push_back({token, name.empty() ? token : name});
            }
            // The preset is looked up anew because adding one may have moved the vector's
            // elements. The entry shows the stored name, which is the token for a preset saved
            // without a name.
            m_history.Add(
                QStringLiteral("ptz SetPreset %1 %2").arg(channel).arg(QString::fromStdString(findToken(token)->name)));
            return reply("<tptz:SetPresetResponse><tptz:PresetToken>" + Escape(token)
                         + "</tptz:PresetToken></tptz:SetPresetResponse>");
        }
        // GotoPreset and RemovePreset are the two operations left at this point, and both need an
        // existing token.
        auto it = findToken(presetToken);
        if (it == presets.end())
            return fault(400, "s:Sender", "ter:InvalidArgVal ter:NoToken", "The preset token does not exist");
        // The entry is written before the erase, which ends the life of the name it reads.
        m_history.Add(QStringLiteral("ptz %1 %2 %3").arg(operation).arg(channel).arg(QString::fromStdString(it->name)));
        if (op == "RemovePreset") {
            presets.erase(it);
            return reply("<tptz:RemovePresetResponse/>");
        }
        return reply("<tptz:GotoPresetResponse/>");
    }

    // The three queries share one loop over the channels. GetConfigurations lists a configuration
    // for each and skips the rest of the body; GetNode lets just the node with the requested token
    // through.
    if (op == "GetNodes" || op == "GetNode" || op == "GetConfigurations") {
        std::string list;
        for (int c = 1; c <= m_device.AllChannels(); ++c) {
            const std::string n = std::to_string(c);
            if (op == "GetConfigurations") {
                list += "<tptz:PTZConfiguration token=\"ptz" + n + "\"><tt:Name>PTZ " + n
                    + "</tt:Name><tt:UseCount>2</tt:UseCount><tt:NodeToken>node" + n
                    + "</tt:NodeToken></tptz:PTZConfiguration>";
                continue;
            }
            if (op == "GetNode" && Text(Child(p, "NodeToken")) != "node" + n)
                continue;
            list += "<tptz:PTZNode token=\"node" + n + "\"><tt:Name>Head " + n
                + "</tt:Name><tt:SupportedPTZSpaces><tt:ContinuousPanTiltVelocitySpace><tt:URI>"
                  "http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace</tt:URI><tt:XRange>"
                  "<tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:XRange><tt:YRange><tt:Min>-1</tt:Min><tt:Max>1"
                  "</tt:Max></tt:YRange></tt:ContinuousPanTiltVelocitySpace><tt:ContinuousZoomVelocitySpace>"
                  "<tt:URI>http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace</tt:URI><tt:XRange>"
                  "<tt:Min>-1</tt:Min><tt:Max>1</tt:Max></tt:XRange></tt:ContinuousZoomVelocitySpace>"
                  "</tt:SupportedPTZSpaces><tt:MaximumNumberOfPresets>256</tt:MaximumNumberOfPresets>"
                  "<tt:HomeSupported>true</tt:HomeSupported></tptz:PTZNode>";
        }
        if (op == "GetNode") {
            // An empty list is an error for GetNode alone, as it asked for one certain node. The
            // other two return the list as it is, in an element named after the operation.
            if (list.empty())
                return fault(400, "s:Sender", "ter:InvalidArgVal ter:NoEntity", "The node does not exist");
            return reply("<tptz:GetNodeResponse>" + list + "</tptz:GetNodeResponse>");
        }
        return reply("<tptz:" + op + "Response>" + list + "</tptz:" + op + "Response>");
    }

    // ---- imaging service
    if (op == "Move" || imagingStop) {
        const QString source = QString::fromStdString(Text(Child(p, "VideoSourceToken")));
        bool ok = false;
        // The number is read before the prefix is checked, which does no harm as the next line
        // tests both. "src2" gives 2 and appears in the history as channel 1.
        const int number = source.mid(3).toInt(&ok);
        if (!source.startsWith(QLatin1String("src")) || !ok || number < 1 || number > m_device.AllChannels())
            return fault(400, "s:Sender", "ter:InvalidArgVal ter:NoSource", "The video source does not exist");
        if (op == "Move") {
            const std::string speed = Text(Find(Child(p, "Focus"), "Speed"));
            m_history.Add(QStringLiteral("ptz FocusMove %1 %2").arg(number - 1).arg(Number(speed)));
            return reply("<timg:MoveResponse/>");
        }
        m_history.Add(QStringLiteral("ptz FocusStop %1").arg(number - 1));
        return reply("<timg:StopResponse/>");
    }

    // ---- events
    if (op == "CreatePullPointSubscription") {
        const QByteArray id = QByteArray::number(m_nextSubscription++);
        m_subscriptions.insert(id);
        m_history.Add(QStringLiteral("subscribe %1").arg(QString::fromLatin1(id)));
        // Both times are in the device's clock, not the host's, so they fit what the client was
        // told by GetSystemDateAndTime. The subscription is said to end 600000 ms, ten minutes,
        // later.
        const qint64 now = DeviceNowMs();
        return reply("<tev:CreatePullPointSubscriptionResponse><tev:SubscriptionReference><wsa:Address>"
                     + Str(ServiceUrl("subscription/")) + id.toStdString()
                     + "</wsa:Address></tev:SubscriptionReference><wsnt:CurrentTime>" + FormatUtc(now)
                     + "</wsnt:CurrentTime><wsnt:TerminationTime>" + FormatUtc(now + 600000)
                     + "</wsnt:TerminationTime></tev:CreatePullPointSubscriptionResponse>");
    }
    if (op == "PullMessages") {
        const qint64 now = DeviceNowMs();
        // The answer comes at once and carries no messages, since nothing here produces events.
        // Each pull names an end time ten minutes ahead again.
        return reply("<tev:PullMessagesResponse><tev:CurrentTime>" + FormatUtc(now)
                     + "</tev:CurrentTime><tev:TerminationTime>" + FormatUtc(now + 600000)
                     + "</tev:TerminationTime></tev:PullMessagesResponse>");
    }
    if (op == "Unsubscribe") {
        m_history.Add(QStringLiteral("unsubscribe"));
        return reply("<wsnt:UnsubscribeResponse/>");
    }
    // Unknown operations arrive here after the login check, so a client with wrong credentials is
    // told about those and not that the operation is unsupported.
    return fault(500, "s:Receiver", "ter:ActionNotSupported", "The operation is not supported");
}
