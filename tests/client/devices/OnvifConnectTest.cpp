// The ONVIF connection against the simulator's ONVIF personality and the loopback RTSP
// server: logins, live video and sound, PTZ, key frames, the clock, reboot, discovery and
// the keep-alive.
#include "devices/COnvifConnect.h"
#include "devices/CZeltConnect.h"

#include "CCallbackRecorder.h"
#include "CDeviceSimulator.h"
#include "CRtspServer.h"
#include "CLoopbackPeer.h"
#include "Flumet.h"
#include "OnvifClient.h"
#include "media/AviFileWriter.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QDateTime>
#include <QNetworkProxy>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// An ONVIF device of the simulator, with an RTSP server behind it when streams are wanted.
class OnvifDevice
{
public:
    // The tests fill this by position, as in {2, 1, true, false, {}} for two channels, one device,
    // streams, H.264 and no extra arguments. The order of the fields is therefore part of its use:
    // a new field belongs at the end, or every such list changes its meaning.
    struct Options {
        int channels = 1;
        // Each device is one more ONVIF port on the same simulator process, not a process of its
        // own, so killing the simulator takes all of them down together.
        int devices = 1;
        bool rtsp = false;
        // Read only when rtsp is set, because it goes to the RTSP server and not to the simulator.
        bool h265 = false;
        // Simulator arguments passed on as they are. A test that brings its own stream address
        // puts "--rtsp-url" in here and leaves rtsp false, so that no second address is appended.
        QStringList extra;
    };

    // The RTSP server has to start first: its address is known only then, and the simulator takes
    // it as a command-line argument. If the server fails to start, the simulator is not started at
    // all, and the caller sees one false for either failure.
    bool Start(const Options& options)
    {
        if (options.rtsp) {
            CRtspServer::Options rtsp;
            rtsp.channels = options.channels;
            rtsp.h265 = options.h265;
            if (!m_rtsp.Start(rtsp))
                return false;
        }
        CDeviceSimulator::Options sim;
        sim.channels = options.channels;
        sim.extra = options.extra;
        // The option is repeated once per device, and OnvifPort(i) later asks for the port of its
        // i-th occurrence. The position in this list is thus the device index the tests use.
        for (int i = 0; i < options.devices; ++i)
            sim.portOptions << QStringLiteral("--onvif-port");
        if (options.rtsp)
            sim.extra << QStringLiteral("--rtsp-url") << m_rtsp.Url();
        return m_sim.Start(sim);
    }

    // Builds the record a login starts from. The user name is fixed, so a test provokes a refusal
    // through the password alone; the port is the one of the chosen device, so the simulator must
    // be running before this is called.
    Pelk_DeviceInfo Record(const char* password = "admin", int device = 0) const
    {
        Pelk_DeviceInfo record;
        std::strcpy(record.Address, "127.0.0.1");
        record.Port = OnvifPort(device);
        std::strcpy(record.UserName, "admin");
        std::strncpy(record.Password, password, sizeof record.Password - 1);
        record.Vendor = 1;
        return record;
    }
    // The answer looks like "ok first | second": mid(3) cuts the "ok " and the split gives the
    // entries. An empty history does not give an empty list but a list with one empty string,
    // because splitting an empty string does so; comparisons with "nothing noted" must expect
    // QStringList{QString()}.
    QStringList History() { return m_sim.Control(QStringLiteral("history")).mid(3).split(QStringLiteral(" | ")); }
    int OnvifPort(int device = 0) const { return m_sim.OptionPort(QStringLiteral("--onvif-port"), device); }
    CDeviceSimulator& Sim() { return m_sim; }

private:
    // Declared before the simulator so that it is destroyed after it: the simulator hands out this
    // server's address for as long as it lives.
    CRtspServer m_rtsp;
    CDeviceSimulator m_sim;
};

// Frames a stream delivered, as the preview's callback sees them.
struct OnvifFrames {
    // The callback writes the fields below through Note, on a thread of the library. A test reads
    // them in a WaitFor predicate or while it holds recorder.Mutex(); the two atomics at the end
    // are the exception and need no lock.
    CCallbackRecorder recorder{60000};
    std::vector<std::vector<unsigned char>> video; // whole frames, header included
    int audio = 0;
    std::vector<unsigned char> lastAudio;
    // Set by the test once DisconnectChanel has returned. From then on each callback counts in
    // afterStop, so a test that expects silence compares that count with zero.
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};

    static void OnData(int, int dataType, const unsigned char* data, int length, void* user)
    {
        auto* self = static_cast<OnvifFrames*>(user);
        // Counted before the filter below, so that a late callback of another data type or with a
        // short buffer is noticed too.
        if (self->stopped)
            ++self->afterStop;
        // Eight bytes is the shortest frame header, which makes the look at data[3] below valid
        // and keeps headerless scraps out of the counts.
        if (dataType != 0 || length < 8)
            return;
        // The fourth byte tells the kind: 0xFA is sound, and what remains is taken as video, 0xFC
        // for a key frame and 0xFD for the others. Video stops being stored at 400 frames, which
        // bounds memory on a long wait and keeps the beginning of the stream, so video.front()
        // stays the first frame that came.
        self->recorder.Note([&] {
            if (data[3] == 0xFA) {
                ++self->audio;
                self->lastAudio.assign(data, data + length);
            } else if (self->video.size() < 400) {
                self->video.emplace_back(data, data + length);
            }
        });
    }
};

// Collects the login handle of each reported loss. Repeats are kept, so a test can tell one report
// from two by comparing the whole vector.
struct Events {
    CCallbackRecorder recorder{60000};
    std::vector<int> disconnects;
    static void OnEvent(int, int login, void* user)
    {
        auto* self = static_cast<Events*>(user);
        self->recorder.Note([&] { self->disconnects.push_back(login); });
    }
};

// Looks for a NAL unit of the given type behind a 00 00 01 start code, beginning at `from` to skip
// the private header. The four-byte form 00 00 00 01 is found as well, through its last three
// bytes. Writing the bound as i + 3 < size keeps the byte after the start code inside the buffer
// and does not wrap for an empty frame.
bool HasNal(const std::vector<unsigned char>& frame, size_t from, bool hevc, int type)
{
    for (size_t i = from; i + 3 < frame.size(); ++i) {
        if (frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 1) {
            // H.264 keeps the type in the low five bits, so 0x67 gives 7, a sequence parameter
            // set. H.265 keeps it in the six bits above the lowest, so 0x40 gives 32, a video
            // parameter set.
            const int nal = hevc ? (frame[i + 3] >> 1) & 0x3F : frame[i + 3] & 0x1F;
            if (nal == type)
                return true;
        }
    }
    return false;
}

// Reads a little-endian number byte by byte, whatever the machine's own order or the alignment of
// p: 00 00 01 FC gives 0xFC010000. Each byte is widened before the shift, as a plain int shifted
// by 24 would overflow for a top byte of 0x80 or more.
uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Sends one SOAP request with a hand-made UsernameToken and returns the HTTP answer.
QByteArray PostWithToken(int port, const QByteArray& passwordType, const QByteArray& password, const QByteArray& nonce,
                         const QByteArray& created)
{
    // The type is only the part after the "#" of the profile's address, such as PasswordDigest.
    // The nonce travels in base64, while Digest hashes its raw bytes; the caller passes the same
    // raw nonce to both, or the device computes another digest.
    const QByteArray body =
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
        "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
        "<s:Header><wsse:Security><wsse:UsernameToken><wsse:Username>admin</wsse:Username>"
        "<wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#"
        + passwordType + "\">" + password + "</wsse:Password><wsse:Nonce>" + nonce.toBase64()
        + "</wsse:Nonce><wsu:Created>" + created
        + "</wsu:Created></wsse:UsernameToken></wsse:Security></s:Header><s:Body>"
          "<GetDeviceInformation xmlns=\"http://www.onvif.org/ver10/device/wsdl\"/></s:Body></s:Envelope>";
    QTcpSocket socket;
    // A proxy set for the application or the system must not get between the test and the loopback
    // address.
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    // An empty answer is the only sign of a failed connection; the callers notice it because it
    // does not start with "HTTP/1.1".
    if (!socket.waitForConnected(10000))
        return {};
    socket.write("POST /onvif/device_service HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/soap+xml\r\n"
                 "Content-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // The length of the answer is not parsed: reading goes on until the peer closes the connection
    // or sends nothing for ten seconds. The readAll after the loop picks up bytes that came in
    // together with the close.
    QByteArray answer;
    while (socket.waitForReadyRead(10000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

// Writes the video frames as the local recording does (through the stream parser into the AVI
// writer) and reads the file back with libavformat: the number of video packets, or -1.
int RecordAndReadBack(const std::vector<std::vector<unsigned char>>& frames, const QString& path)
{
    AviFileWriter* writer = AviFileOpen(path.toUtf8().constData());
    FlumetParser* parser = Flumet_Create(FLUMET_MODE_STREAM, 4 * 1024 * 1024);
    if (!writer || !parser)
        return -1;
    int written = 0;
    for (const auto& frame : frames) {
        // The parser has to take the whole frame at once. Taking only a part counts as a failure,
        // since the rest would be lost and the packet count at the end would no longer match the
        // number of frames.
        if (Flumet_InputData(parser, frame.data(), static_cast<int>(frame.size())) != static_cast<int>(frame.size()))
            return -1;
        FlumetFrame info{};
        // Drains the parser after each input, since one call hands out one frame and there may be
        // several ready, or none. Only frames the writer accepted are counted.
        while (Flumet_GetNextFrame(parser, &info) == 1)
            written += AviFileWriteFrame(writer, info.data, info.length, &info) == 0 ? 1 : 0;
    }
    Flumet_Destroy(parser);
    // The close comes before the file is opened for reading, and its result counts: a recording
    // that could not be finished, or that holds no frame, is a failure and not a count of zero.
    if (AviFileClose(writer) != 0 || written == 0)
        return -1;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return -1;
    int packets = 0;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // Packets are counted for H.264 alone. A video stream of another codec gives 0 and a file
    // without video gives -1, so neither can be mistaken for a recording with all its frames.
    if (video >= 0 && format->streams[video]->codecpar->codec_id == AV_CODEC_ID_H264) {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0) {
            packets += packet->stream_index == video ? 1 : 0;
            // av_read_frame hands over a new reference with each packet, sound included, so each
            // one is released here before the packet is filled again.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return video >= 0 ? packets : -1;
}

// The password digest of a WS-Security UsernameToken: base64 of SHA-1 over nonce, creation time
// and password, joined in this order. The nonce goes in raw, not in the base64 form that is sent,
// and `created` must be the very text of the Created element.
QByteArray Digest(const QByteArray& nonce, const QByteArray& created, const QByteArray& password)
{
    return QCryptographicHash::hash(nonce + created + password, QCryptographicHash::Sha1).toBase64();
}

class OnvifConnectTest : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_SIMULATOR(); }

    // One object serves all logins of a test, also when the test starts several devices in turn.
    // The handles are what keeps them apart, so each case closes its own login.
    COnvifConnect m_connection;
};

// ---- login

TEST_F(OnvifConnectTest, LoginResultsFollowTheDeviceAnswer)
{
    struct Case {
        const char* name;
        QStringList simArguments;
        const char* password;
        int expected; // 1: a handle
    };
    // The two clock cases succeed only if the login dates its token by the device's clock: the
    // simulator refuses a token created six minutes ago, as the test with hand-made tokens shows,
    // and these clocks are sixty minutes off.
    const Case cases[] = {
        {"right password", {}, "admin", 1},
        {"wrong password", {}, "nimda", PELK_ERR_WRONG_PASSWORD},
        {"device clock an hour ahead", {QStringLiteral("--clock-offset"), QStringLiteral("3600")}, "admin", 1},
        {"device clock an hour behind", {QStringLiteral("--clock-offset"), QStringLiteral("-3600")}, "admin", 1},
        {"HTTP Digest", {QStringLiteral("--onvif-auth"), QStringLiteral("digest")}, "admin", 1},
        {"HTTP Digest, wrong password",
         {QStringLiteral("--onvif-auth"), QStringLiteral("digest")},
         "nimda",
         PELK_ERR_WRONG_PASSWORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnvifDevice device;
        ASSERT_TRUE(device.Start({1, 1, false, false, c.simArguments}));
        Pelk_DeviceInfo in = device.Record(c.password);
        Pelk_DeviceInfo out = in;
        // A mark to recognise later: a successful login must overwrite it with the device's own
        // identity, and a refused one must leave it untouched.
        std::strcpy(out.CloudID, "kept");
        const int handle = m_connection.ConnectDevice(in, out);
        if (c.expected == 1) {
            ASSERT_GT(handle, 0);
            EXPECT_EQ(out.loginResult, 1);
            // The identity is made from the port, padded with zeros to five digits: port 8899
            // gives SIMONVIF08899. It thus also proves that the answer came from this case's
            // device.
            EXPECT_EQ(QString::fromUtf8(out.CloudID),
                      QStringLiteral("SIMONVIF%1").arg(device.OnvifPort(), 5, 10, QLatin1Char('0')));
            EXPECT_EQ(out.AlarmChan, 2);
            EXPECT_TRUE(m_connection.DisconnectDevice(handle));
        } else {
            EXPECT_EQ(handle, c.expected);
            EXPECT_EQ(out.loginResult, c.expected);
            // Nothing of a device we could not log in to is read.
            EXPECT_STREQ(out.CloudID, "kept");
        }
    }
}

TEST_F(OnvifConnectTest, UnreachableDevicesGiveOfflineOrTimeout)
{
    Pelk_DeviceInfo in;
    std::strcpy(in.Address, "127.0.0.1");
    in.Vendor = 1;
    in.Port = CDeviceSimulator::FreePort(); // nobody listens
    Pelk_DeviceInfo out = in;
    EXPECT_EQ(m_connection.ConnectDevice(in, out), PELK_ERR_DEVICE_OFFLINE);
    EXPECT_EQ(out.loginResult, PELK_ERR_DEVICE_OFFLINE);

    // A peer that takes the connection and never answers.
    QTcpServer silent;
    // The test never accepts a connection, yet connecting succeeds, because the system completes
    // the handshake for a listening socket. The login therefore gets past the connect and waits
    // for an answer, which is what separates a timeout from an offline device.
    silent.setProxy(QNetworkProxy::NoProxy);
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    in.Port = silent.serverPort();
    out = in;
    EXPECT_EQ(m_connection.ConnectDevice(in, out), PELK_ERR_TIMEOUT);
    EXPECT_EQ(out.loginResult, PELK_ERR_TIMEOUT);

    // The .invalid ending is reserved and does not resolve. For this case the return value only
    // has to be no handle, while loginResult must say offline.
    std::strcpy(in.Address, "no-such-host.invalid");
    out = in;
    EXPECT_LE(m_connection.ConnectDevice(in, out), 0);
    EXPECT_EQ(out.loginResult, PELK_ERR_DEVICE_OFFLINE);
}

// An HTTP peer that answers the clock request and challenges everything else with 401.
class ChallengingPeer : public CLoopbackPeer
{
public:
    // The loop is started here and not by the base class, because Serve is virtual and uses
    // m_challenge: both are ready only in this constructor's body.
    explicit ChallengingPeer(std::string challenge) : m_challenge(std::move(challenge)) { Start(); }
    // Stops the loop before m_challenge is destroyed. In the base class's destructor it would be
    // too late, as the members of this class are gone by then.
    ~ChallengingPeer() override { Stop(); }

private:
    // Serves one connection at a time and one request per connection, then closes it. Requests are
    // thus kept in the order in which they came, and the test relies on that order when it looks
    // at their index.
    void Serve() override
    {
        while (!Stopping()) {
            pollfd p{ListenFd(), POLLIN, 0};
            // A short wait, so that the loop looks at Stopping() about ten times a second even
            // when nobody connects.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const int client = ::accept(ListenFd(), nullptr, nullptr);
            if (client < 0)
                continue;
            std::string request;
            char buffer[4096];
            // Head, then as much body as Content-Length says.
            for (;;) {
                pollfd c{client, POLLIN, 0};
                // A client that stops in the middle of a request holds the loop for five seconds
                // at most; what came until then is kept and answered.
                if (::poll(&c, 1, 5000) <= 0)
                    break;
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(n));
                const size_t head = request.find("\r\n\r\n");
                const size_t length = request.find("Content-Length: ");
                // The request is whole when it holds the head, the four bytes of the blank line
                // and the announced body: a head that ends at byte 200 with a Content-Length of 50
                // needs 254 bytes. The header name is matched with exactly this spelling.
                if (head != std::string::npos && length != std::string::npos
                    && request.size() >= head + 4 + std::stoul(request.substr(length + 16)))
                    break;
            }
            // Kept before the answer is sent, so that the list is complete by the time the client
            // has its result and the test reads it.
            Keep(request);
            std::string answer;
            // The clock request is the one call answered without a login, and its answer names no
            // time. The client thus goes on to a call that needs a password, which is the one the
            // test wants to see.
            if (request.find("GetSystemDateAndTime") != std::string::npos) {
                const std::string body = "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body>"
                                         "<GetSystemDateAndTimeResponse/></s:Body></s:Envelope>";
                answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
            } else {
                answer =
                    "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: " + m_challenge + "\r\nContent-Length: 0\r\n\r\n";
            }
            ::send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(client);
        }
    }

    std::string m_challenge;
};

TEST_F(OnvifConnectTest, PasswordsNeverCrossTheWireReadable)
{
    struct Case {
        const char* challenge;
        bool digestAnswered;
    };
    for (const Case& c : {Case{"Basic realm=\"cam\"", false},
                          Case{"Digest realm=\"cam\", qop=\"auth\", nonce=\"abc123\", algorithm=MD5", true}}) {
        SCOPED_TRACE(c.challenge);
        ChallengingPeer peer(c.challenge);
        Pelk_DeviceInfo in;
        std::strcpy(in.Address, "127.0.0.1");
        in.Port = peer.Port();
        in.Vendor = 1;
        // A text that appears nowhere else in a request, so finding it means that the password
        // itself was sent.
        std::strcpy(in.Password, "pass-in-clear");
        Pelk_DeviceInfo out = in;
        EXPECT_EQ(m_connection.ConnectDevice(in, out), PELK_ERR_WRONG_PASSWORD);
        const std::vector<std::string> requests = peer.Requests();
        // At least the clock request and one call with credentials must have come, otherwise the
        // checks below would pass on requests that carried nothing to hide.
        ASSERT_GE(requests.size(), 2u);
        int digests = 0;
        for (size_t i = 0; i < requests.size(); ++i) {
            const std::string& request = requests[i];
            EXPECT_EQ(request.find("pass-in-clear"), std::string::npos);
            EXPECT_EQ(request.find("PasswordText"), std::string::npos);
            EXPECT_EQ(request.find("Authorization: Basic"), std::string::npos);
            // HTTP Digest only once the device asked for it.
            const bool digest = request.find("Authorization: Digest") != std::string::npos;
            // Request 0 is the clock and request 1 the first call that gets a 401, so the
            // challenge is known from request 2 on. A Digest header before that would be an answer
            // to a question nobody asked.
            EXPECT_FALSE(digest && i < 2) << request;
            digests += digest;
        }
        // The peer refuses the Digest answer as well. Exactly one means that the same password is
        // not tried again, and a Basic challenge gets no HTTP credentials at all.
        EXPECT_EQ(digests, c.digestAnswered ? 1 : 0);
    }
}

TEST_F(OnvifConnectTest, DeviceTakesDigestTokensOnlyAndRefusesTheRest)
{
    OnvifDevice device;
    ASSERT_TRUE(device.Start({}));
    Pelk_DeviceInfo in = device.Record();
    Pelk_DeviceInfo out = in;
    const int handle = m_connection.ConnectDevice(in, out);
    ASSERT_GT(handle, 0);
    // Read before the hand-made tokens below, because it must show what the library itself sent: a
    // digest token was accepted and nothing was refused on the way.
    const QStringList history = device.History();
    EXPECT_TRUE(history.contains(QStringLiteral("login admin wsse-digest"))) << history.join('\n').toStdString();
    for (const QString& entry : history)
        EXPECT_FALSE(entry.startsWith(QLatin1String("refused"))) << entry.toStdString();
    m_connection.DisconnectDevice(handle);

    // Hand-made tokens: what a careless client sends is refused with the standard fault.
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toLatin1();
    const QByteArray stale = QDateTime::currentDateTimeUtc().addSecs(-360).toString(Qt::ISODate).toLatin1();
    const QByteArray nonce = QByteArray::number(QRandomGenerator::global()->generate64());
    struct Case {
        const char* name;
        QByteArray type, password, nonce, created;
        const char* reason; // null: accepted
    };
    // The order matters: the second case is refused only because the first has already used its
    // nonce. The later cases append a letter to the nonce and hash the same changed value, so that
    // each is refused for its own reason and not for reuse.
    const Case cases[] = {
        {"digest", "PasswordDigest", Digest(nonce, now, "admin"), nonce, now, nullptr},
        {"the same nonce again", "PasswordDigest", Digest(nonce, now, "admin"), nonce, now, "nonce-reused"},
        {"text password", "PasswordText", "admin", nonce + "t", now, "password-text"},
        {"created six minutes ago", "PasswordDigest", Digest(nonce + "s", stale, "admin"), nonce + "s", stale,
         "created-off"},
        {"wrong password", "PasswordDigest", Digest(nonce + "w", now, "nimda"), nonce + "w", now, "wrong-password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the comparison at the end of the loop sees this case's
        // refusal and nothing else.
        ASSERT_EQ(device.Sim().Control(QStringLiteral("history clear")), QStringLiteral("ok"));
        const QByteArray answer = PostWithToken(device.OnvifPort(), c.type, c.password, c.nonce, c.created);
        if (!c.reason) {
            EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(200).toStdString();
            EXPECT_TRUE(answer.contains("SerialNumber"));
            continue;
        }
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.left(200).toStdString();
        EXPECT_TRUE(answer.contains(":NotAuthorized</")) << answer.toStdString();
        EXPECT_EQ(device.History(), QStringList{QStringLiteral("refused admin %1").arg(QLatin1String(c.reason))});
    }
}

// The sources tell the channel count and the kind: one source is a camera, several a device
// with channels, whatever kind the stored record had from an earlier login.
TEST_F(OnvifConnectTest, SourcesTellTheChannelCountAndTheKind)
{
    struct Case {
        int sources;
        int storedType;
        int type;
    };
    // Each stored kind is the opposite of the expected one, so a login that merely kept the stored
    // value would fail in all three cases.
    for (const Case& c : {Case{1, 0, ISocketInterFace::kCameraType}, Case{2, ISocketInterFace::kCameraType, 0},
                          Case{4, ISocketInterFace::kCameraType, 0}}) {
        const int sources = c.sources;
        SCOPED_TRACE(sources);
        OnvifDevice device;
        ASSERT_TRUE(device.Start({sources, 1, false, false, {}}));
        Pelk_DeviceInfo in = device.Record();
        in.DeviceType = c.storedType;
        Pelk_DeviceInfo out = in;
        // Counts that no case expects, to show that the login writes both fields, the zero for
        // DigitalChan included.
        out.AnalogChan = 99;
        out.DigitalChan = 99;
        const int handle = m_connection.ConnectDevice(in, out);
        ASSERT_GT(handle, 0);
        EXPECT_EQ(out.AnalogChan, sources);
        EXPECT_EQ(out.DigitalChan, 0);
        EXPECT_EQ(out.DeviceType, c.type);
        OnvifDeviceInfo info{};
        int returned = 0;
        ASSERT_EQ(Onvif_GetDeviceInfo(handle, 0, -1, &info, sizeof info, &returned), ONVIF_OK);
        EXPECT_EQ(info.deviceClass, sources == 1 ? 0 : 3);
        m_connection.DisconnectDevice(handle);
    }
}

// ---- live video

TEST_F(OnvifConnectTest, LiveStreamsArriveAsPrivateFrames)
{
    REQUIRE_RTSP_SERVER();
    struct Case {
        bool h265;
        int stream;
        int width, height;
    };
    for (const Case& c : {Case{false, 0, 704, 576}, Case{true, 1, 352, 288}}) {
        SCOPED_TRACE(c.h265 ? "H.265" : "H.264");
        OnvifDevice device;
        ASSERT_TRUE(device.Start({2, 1, true, c.h265, {}}));
        Pelk_DeviceInfo in = device.Record();
        Pelk_DeviceInfo out = in;
        const int login = m_connection.ConnectDevice(in, out);
        ASSERT_GT(login, 0);
        OnvifFrames frames;
        // Channels count from zero, so channel 1 is the second of the two. This also shows that
        // the stream is chosen by channel and not simply taken from the first source.
        const int stream = m_connection.ConnectChanel(login, 1, c.stream, nullptr, &OnvifFrames::OnData, &frames);
        ASSERT_GT(stream, 0);
        ASSERT_TRUE(frames.recorder.WaitFor([&] { return frames.video.size() >= 30 && frames.audio >= 5; }))
            << frames.video.size() << " video, " << frames.audio << " audio";
        // The stream ends before the frames are examined and before `frames` goes out of scope,
        // since the callback holds a pointer to it.
        m_connection.DisconnectChanel(stream, login, 1);
        frames.stopped = true;

        std::lock_guard<std::mutex> lock(frames.recorder.Mutex());
        // The first frame is a key frame a decoder can start with.
        const auto& key = frames.video.front();
        ASSERT_GE(key.size(), 16u);
        // A key frame has a 16-byte header. Width and height are stored in units of eight, so that
        // one byte is enough: 704 x 576 gives 88 and 72, and 352 x 288 gives 44 and 36. The last
        // four bytes hold the payload length, little-endian and without the header.
        EXPECT_EQ(Le32(key.data()), 0xFC010000u);
        EXPECT_EQ(key[4], 2);
        EXPECT_EQ(key[5], 25);
        EXPECT_EQ(key[6], c.width / 8);
        EXPECT_EQ(key[7], c.height / 8);
        EXPECT_EQ(Le32(key.data() + 12), key.size() - 16);
        EXPECT_TRUE(HasNal(key, 16, c.h265, c.h265 ? 32 : 7)) << "no parameter sets before the key frame";
        int keys = 0;
        for (const auto& frame : frames.video) {
            ASSERT_GE(frame.size(), 8u);
            const bool isKey = frame[3] == 0xFC;
            ASSERT_TRUE(isKey || frame[3] == 0xFD);
            // The two kinds of video differ in header size and in where the length stands: at byte
            // 12 of 16 for a key frame, at byte 4 of 8 for the others. The length is compared with
            // the real size, so a cut or glued frame is noticed.
            const size_t header = isKey ? 16 : 8;
            EXPECT_EQ(Le32(frame.data() + (isKey ? 12 : 4)), frame.size() - header);
            EXPECT_TRUE(frame[header] == 0 && frame[header + 1] == 0) << "payload is not Annex B";
            keys += isKey;
        }
        EXPECT_GE(keys, 1);
        // A-law sound behind the audio header.
        ASSERT_GE(frames.lastAudio.size(), 8u);
        EXPECT_EQ(frames.lastAudio[4], 0x0E);
        EXPECT_EQ(frames.lastAudio[5], 0x02);
        // Sound has only two bytes for its length, low byte first, right before the payload: 0x40
        // 0x01 stands for 320 bytes of sound in a frame of 328.
        EXPECT_EQ(frames.lastAudio[6] | frames.lastAudio[7] << 8, static_cast<int>(frames.lastAudio.size()) - 8);
        // H.265 is left out because RecordAndReadBack counts packets of H.264 files only.
        if (!c.h265) {
            // The frames go into a local AVI recording unchanged, and ordinary readers open it.
            QTemporaryDir folder;
            ASSERT_TRUE(folder.isValid());
            EXPECT_EQ(RecordAndReadBack(frames.video, folder.filePath(QStringLiteral("onvif.avi"))),
                      static_cast<int>(frames.video.size()));
        }
        m_connection.DisconnectDevice(login);
    }
}

// A stream that cannot start tells why, so the window can say it: a camera that asks for the
// password in clear (refused), one whose RTSP account refuses the answer it was given, and a
// stream address where nothing listens.
TEST_F(OnvifConnectTest, AStreamThatCannotStartTellsWhy)
{
    REQUIRE_RTSP_SERVER();
    CRtspServer basicOnly;
    CRtspServer::Options options;
    options.basic = true;
    ASSERT_TRUE(basicOnly.Start(options)) << basicOnly.Output().toStdString();
    CRtspServer otherAccount;
    CRtspServer::Options otherOptions;
    // The ONVIF login still uses the right password and succeeds; it is the stream's own server
    // that refuses the same account.
    otherOptions.password = QStringLiteral("not-the-onvif-one");
    ASSERT_TRUE(otherAccount.Start(otherOptions)) << otherAccount.Output().toStdString();
    // Listening on a port the system picks and letting the socket go at the end of the block
    // leaves a port number where nobody answers.
    int closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    struct Case {
        const char* name;
        QString rtspUrl;
        int result;
    };
    for (const Case& c : {Case{"Basic only", basicOnly.Url(), PELK_ERR_STREAM_INSECURE_AUTH},
                          Case{"another RTSP account", otherAccount.Url(), PELK_ERR_WRONG_PASSWORD},
                          Case{"nothing listens", QStringLiteral("rtsp://127.0.0.1:%1").arg(closedPort),
                               PELK_ERR_STREAM_UNREACHABLE}}) {
        SCOPED_TRACE(c.name);
        OnvifDevice device;
        ASSERT_TRUE(device.Start({1, 1, false, false, {QStringLiteral("--rtsp-url"), c.rtspUrl}}));
        Pelk_DeviceInfo in = device.Record();
        Pelk_DeviceInfo out = in;
        const int login = m_connection.ConnectDevice(in, out);
        ASSERT_GT(login, 0);
        OnvifFrames frames;
        // The reason is the return value of the call itself, so the stream's first exchange with
        // the server has ended, one way or the other, when ConnectChanel returns.
        EXPECT_EQ(m_connection.ConnectChanel(login, 0, 0, nullptr, &OnvifFrames::OnData, &frames), c.result);
        m_connection.DisconnectDevice(login);
    }
}

// Basic for the stream is a choice of the device: a camera that asks for Basic alone streams
// for the device that allows it, and is refused for one that does not, with the same library.
TEST_F(OnvifConnectTest, BasicForTheStreamFollowsTheDevicesChoice)
{
    REQUIRE_RTSP_SERVER();
    CRtspServer basicOnly;
    CRtspServer::Options options;
    options.basic = true;
    ASSERT_TRUE(basicOnly.Start(options)) << basicOnly.Output().toStdString();
    OnvifDevice device;
    ASSERT_TRUE(device.Start({1, 1, false, false, {QStringLiteral("--rtsp-url"), basicOnly.Url()}}));
    // Allowed, refused and allowed again, against the same device: the refusal must not be
    // softened by the earlier permission, and the later permission must not suffer from the
    // refusal. Each round has a new login, and the choice belongs to its handle.
    for (const bool allowed : {true, false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        Pelk_DeviceInfo in = device.Record();
        Pelk_DeviceInfo out = in;
        const int login = m_connection.ConnectDevice(in, out);
        ASSERT_GT(login, 0);
        // As a session tells it from the device record before it starts the stream.
        m_connection.SetBasicAllowed(login, allowed);
        OnvifFrames frames;
        const int stream = m_connection.ConnectChanel(login, 0, 0, nullptr, &OnvifFrames::OnData, &frames);
        if (allowed) {
            ASSERT_GT(stream, 0);
            EXPECT_TRUE(frames.recorder.WaitFor([&] { return frames.video.size() >= 5; }));
            EXPECT_TRUE(m_connection.DisconnectChanel(stream, login, 0));
        } else {
            EXPECT_EQ(stream, PELK_ERR_STREAM_INSECURE_AUTH);
        }
        frames.stopped = true;
        m_connection.DisconnectDevice(login);
    }
}

// Onvif/StreamStallSeconds in milliseconds, counted without wrapping: a very large setting is
// the longest stall the library takes, never a short one.
TEST(OnvifConnectStall, StallSecondsBecomeMillisecondsWithinTheLibrarysRange)
{
    // The limit is 600 seconds, and zero or less gives 0. 2147484 is the first number of seconds
    // whose thousandfold, 2147484000, no longer fits a 32-bit int; multiplied as int it would
    // typically come out negative and look like no stall time at all.
    const struct {
        int seconds;
        int ms;
    } cases[] = {{10, 10000},   {1, 1000},         {0, 0},           {-5, 0}, {600, 600000},
                 {601, 600000}, {2147484, 600000}, {INT_MAX, 600000}};
    for (const auto& c : cases)
        EXPECT_EQ(COnvifConnect::StallMilliseconds(c.seconds), c.ms) << c.seconds;
}

TEST_F(OnvifConnectTest, NoFrameFollowsTheStopAndAnUnreachableStreamHostFallsBackToTheLogin)
{
    REQUIRE_RTSP_SERVER();
    OnvifDevice device;
    // The device names 127.0.0.2 in its addresses and stream URIs; nothing listens there, so
    // the stream is read from the login's host.
    ASSERT_TRUE(device.Start({1, 1, true, false, {QStringLiteral("--advertise-host"), QStringLiteral("127.0.0.2")}}));
    Pelk_DeviceInfo in = device.Record();
    Pelk_DeviceInfo out = in;
    const int login = m_connection.ConnectDevice(in, out);
    ASSERT_GT(login, 0);
    OnvifFrames frames;
    const int stream = m_connection.ConnectChanel(login, 0, 0, nullptr, &OnvifFrames::OnData, &frames);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(frames.recorder.WaitFor([&] { return frames.video.size() >= 10; }));
    EXPECT_TRUE(m_connection.DisconnectChanel(stream, login, 0));
    frames.stopped = true;
    // Gives a frame that was still on its way half a second to arrive and be counted, since a
    // check right after the stop would prove little.
    QThread::msleep(500);
    EXPECT_EQ(frames.afterStop.load(), 0);
    // A stream can be closed once; its handle is unknown afterwards, while the login it belonged
    // to is still valid and is closed next.
    EXPECT_FALSE(m_connection.DisconnectChanel(stream, login, 0));
    EXPECT_TRUE(m_connection.DisconnectDevice(login));
}

// ---- PTZ, key frames, clock, reboot

TEST_F(OnvifConnectTest, PtzCommandsReachTheDeviceAsOnvifCalls)
{
    OnvifDevice device;
    ASSERT_TRUE(device.Start({2, 1, false, false, {}}));
    Pelk_DeviceInfo in = device.Record();
    Pelk_DeviceInfo out = in;
    const int login = m_connection.ConnectDevice(in, out);
    ASSERT_GT(login, 0);
    struct Case {
        int command, channel, value1, value2;
        bool stop;
        bool accepted;
        // The numbers after the call's name are the channel, then pan, tilt and zoom for a move,
        // the speed for the focus, or the preset's number.
        const char* entry; // what the device noted; null: nothing
    };
    // A speed is the panel's value divided by eight: 4 gives 0.5 and 8 gives 1. For presets value1
    // is the preset's number. The preset rows build on each other: 5 is set, visited and removed,
    // and only then is a visit to it refused, so they cannot be reordered. A refused command must
    // leave no entry on the device.
    const Case cases[] = {
        {0, 0, 4, 4, false, true, "ptz ContinuousMove 0 0 0.5 0"},
        {3, 1, 8, 8, false, true, "ptz ContinuousMove 1 1 0 0"},
        {3, 1, 8, 8, true, true, "ptz Stop 1"},
        {8, 0, 0, 4, false, true, "ptz ContinuousMove 0 0 0 -0.5"}, // the panel's "ZoomReduce": out
        {9, 0, 0, 4, false, true, "ptz ContinuousMove 0 0 0 0.5"},  // the panel's "ZoomAdd": in
        {10, 0, 0, 4, false, true, "ptz FocusMove 0 -0.5"},
        {10, 0, 0, 4, true, true, "ptz FocusStop 0"},
        {12, 0, 0, 4, false, false, nullptr}, // no iris in ONVIF
        {17, 0, 5, 2, false, true, "ptz SetPreset 0 5"},
        {17, 0, 5, 2, false, true, "ptz SetPreset 0 5"}, // the same preset again
        {15, 0, 5, 2, false, true, "ptz GotoPreset 0 5"},
        {19, 0, 5, 2, false, true, "ptz GotoPreset 0 5"}, // the system's go-to keeps it
        {16, 0, 0, 0, false, true, "ptz GotoHomePosition 0"},
        {18, 0, 5, 2, false, true, "ptz RemovePreset 0 5"},
        {15, 0, 5, 2, false, false, nullptr}, // gone
        {18, 0, 6, 2, false, false, nullptr}, // never set
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.command << (c.stop ? " stop" : ""));
        ASSERT_EQ(device.Sim().Control(QStringLiteral("history clear")), QStringLiteral("ok"));
        PtzParams params;
        params.value1 = c.value1;
        params.value2 = c.value2;
        params.stop = c.stop ? 1 : 0;
        EXPECT_EQ(m_connection.PTZControl(login, c.command, c.channel, params, nullptr, 0, false), c.accepted);
        const QStringList history = device.History();
        // Without an entry the history is still a list with one empty string, as History() splits
        // an empty answer.
        if (c.entry)
            EXPECT_EQ(history, QStringList{QString::fromLatin1(c.entry)});
        else
            EXPECT_EQ(history, QStringList{QString()});
    }

    ASSERT_EQ(device.Sim().Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    EXPECT_TRUE(m_connection.MakeKeyFrame(login, 1, 1));
    EXPECT_TRUE(m_connection.MakeKeyFrame(login, 0, 0));
    // The device has two channels, so channel 7 is refused, and the history below shows that the
    // device noted nothing for it.
    EXPECT_FALSE(m_connection.MakeKeyFrame(login, 7, 0));
    EXPECT_EQ(device.History(), (QStringList{QStringLiteral("keyframe 1 1"), QStringLiteral("keyframe 0 0")}));
    m_connection.DisconnectDevice(login);
}

TEST(OnvifConnectClock, ZoneMinutesAreUtcMinusLocalAcrossMidnight)
{
    // A null value means that TZ was not set, which differs from an empty one; the end of the test
    // uses this to remove the variable or to put the old text back. Later tests in the same
    // process depend on it.
    const QByteArray saved = qgetenv("TZ");
    struct Case {
        const char* zone;
        const char* utc; // local 01:00 of the next day at UTC+8
        int minutes;
    };
    // In this notation the sign is what has to be added to local time to get UTC, so CST-8 lies
    // eight hours east. There 17:00 UTC is 01:00 of the next day: 17:00 minus 25:00 is -480
    // minutes. Comparing the clock faces without the date would give 960.
    const Case cases[] = {
        {"CST-8", "2026-03-13T17:00:00Z", -480},
        {"EST5", "2026-03-13T17:00:00Z", 300},
        {"IST-5:30", "2026-03-13T20:00:00Z", -330},
        {"UTC0", "2026-03-13T23:59:00Z", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        qputenv("TZ", c.zone);
        // Changing the variable alone is not enough: tzset makes the C library read it again.
        tzset();
        const time_t when = QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate).toSecsSinceEpoch();
        EXPECT_EQ(COnvifConnect::ZoneMinutes(when), c.minutes);
    }
    saved.isNull() ? qunsetenv("TZ") : qputenv("TZ", saved);
    tzset();
}

TEST_F(OnvifConnectTest, ClockAndRebootReachTheDevice)
{
    OnvifDevice device;
    ASSERT_TRUE(device.Start({1, 1, false, false, {QStringLiteral("--clock-offset"), QStringLiteral("-7200")}}));
    Pelk_DeviceInfo in = device.Record();
    Pelk_DeviceInfo out = in;
    const int login = m_connection.ConnectDevice(in, out);
    ASSERT_GT(login, 0);
    ASSERT_EQ(device.Sim().Control(QStringLiteral("history clear")), QStringLiteral("ok"));

    const QByteArray saved = qgetenv("TZ");
    // The zone is changed only around the call that reads it. The check in between is an EXPECT,
    // which goes on after a failure, so the old zone is put back in any case.
    qputenv("TZ", "IST-5:30");
    tzset();
    EXPECT_EQ(m_connection.SyncDeviceTime(login), 1);
    saved.isNull() ? qunsetenv("TZ") : qputenv("TZ", saved);
    tzset();
    EXPECT_EQ(m_connection.RebootDevice(login), 1);
    const QStringList history = device.History();
    // An ASSERT, because the entries are read by index below. The order is that of the calls: the
    // clock first, then the reboot.
    ASSERT_EQ(history.size(), 2) << history.join('\n').toStdString();
    const QStringList settime = history[0].split(' ');
    ASSERT_EQ(settime.size(), 3);
    EXPECT_EQ(settime[0], QStringLiteral("settime"));
    // The device gets the zone in the same notation as TZ, with the minus sign for a zone east of
    // UTC, while the time itself is sent as UTC.
    EXPECT_EQ(settime[2], QStringLiteral("UTC-5:30"));
    const QDateTime set = QDateTime::fromString(settime[1], Qt::ISODate);
    // A minute of tolerance in either direction covers a slow machine, and is still far from the
    // two hours by which the device's clock was behind.
    EXPECT_LE(std::llabs(set.secsTo(QDateTime::currentDateTimeUtc())), 60) << settime[1].toStdString();
    EXPECT_EQ(history[1], QStringLiteral("reboot"));

    // The device's clock now follows ours: a login still works with tokens dated by it.
    Pelk_DeviceInfo again = in;
    const int second = m_connection.ConnectDevice(in, again);
    EXPECT_GT(second, 0);
    m_connection.DisconnectDevice(second);
    m_connection.DisconnectDevice(login);
    // With the login closed both calls return 0, the answer for a handle that is no longer known.
    EXPECT_EQ(m_connection.RebootDevice(login), 0);
    EXPECT_EQ(m_connection.SyncDeviceTime(login), 0);
}

TEST_F(OnvifConnectTest, AlarmListeningIsAPullPointSubscription)
{
    OnvifDevice device;
    ASSERT_TRUE(device.Start({}));
    Pelk_DeviceInfo in = device.Record();
    Pelk_DeviceInfo out = in;
    const int login = m_connection.ConnectDevice(in, out);
    ASSERT_GT(login, 0);
    ASSERT_EQ(device.Sim().Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    // Switching on subscribes and switching off unsubscribes, both before the call returns: the
    // history is read right afterwards, without waiting.
    EXPECT_TRUE(m_connection.SetAlarmListen(login, true));
    EXPECT_TRUE(m_connection.SetAlarmListen(login, false));
    EXPECT_EQ(device.History(), (QStringList{QStringLiteral("subscribe 1"), QStringLiteral("unsubscribe")}));
    m_connection.DisconnectDevice(login);
    EXPECT_FALSE(m_connection.SetAlarmListen(login, true));
}

TEST_F(OnvifConnectTest, RecordSearchIsNotSupported)
{
    struct Answer {
        int login = 0, count = 0, calls = 0;
    } answer;
    RecordSearchRequest request;
    // No login has this handle. The answer must be the same, and the number must come back in the
    // callback unchanged.
    request.loginHandle = 7;
    EXPECT_EQ(m_connection.FindRecordFile(
                  request,
                  [](int login, const RecordFileEntry* entries, int count, void* user) {
                      auto* a = static_cast<Answer*>(user);
                      a->login = login;
                      // A refusal comes with no entries and with the error code in place of the
                      // count. If entries were passed all the same, 1000 takes the place of the
                      // count and makes the comparison fail.
                      a->count = entries ? 1000 : count;
                      ++a->calls;
                  },
                  &answer),
              PELK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_EQ(answer.login, 7);
    EXPECT_EQ(answer.count, PELK_ERR_NOT_SUPPORTED);
}

// ---- keep-alive

TEST_F(OnvifConnectTest, ALostDeviceIsReportedOnceAfterThreeMissedKeepAlives)
{
    OnvifDevice device;
    ASSERT_TRUE(device.Start({}));
    // Set before the login, and for the whole library, as the call takes no handle. The waits of
    // this test are measured by it: 2500 ms covers two intervals of a device that is alive, and
    // 3500 ms after the report covers three more.
    Onvif_SetKeepAlive(1000);
    Events events;
    m_connection.SetMessageCallback(1, nullptr, &Events::OnEvent, &events);
    Pelk_DeviceInfo in = device.Record();
    Pelk_DeviceInfo out = in;
    const int login = m_connection.ConnectDevice(in, out);
    ASSERT_GT(login, 0);
    // Alive devices are not reported.
    QThread::msleep(2500);
    {
        std::lock_guard<std::mutex> lock(events.recorder.Mutex());
        EXPECT_TRUE(events.disconnects.empty());
    }
    device.Sim().Kill();
    // The first report ends this wait; the pause after it gives a second one time to come. The
    // vector must then hold the handle exactly once.
    ASSERT_TRUE(events.recorder.WaitFor([&] { return !events.disconnects.empty(); }));
    QThread::msleep(3500);
    {
        std::lock_guard<std::mutex> lock(events.recorder.Mutex());
        EXPECT_EQ(events.disconnects, std::vector<int>{login});
    }
    // Reporting a loss does not close the login: the handle is still valid and the caller has to
    // give it back.
    EXPECT_TRUE(m_connection.DisconnectDevice(login));
    // `events` is a local and is destroyed before the fixture's connection, which would otherwise
    // keep a pointer to it.
    m_connection.SetMessageCallback(1, nullptr, nullptr, nullptr);
}

// ---- discovery

// Answers probes on a loopback port with garbage, an answer to another probe, two devices
// and one of them twice.
class ScriptedResponder
{
public:
    // Binding to port 0 lets the system choose a free port, and getsockname tells which one it
    // was. The thread starts last, when the socket it reads from exists.
    ScriptedResponder()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    // The order is needed: the flag ends the loop within one poll of 100 ms, the join waits for
    // that, and only then is the socket closed, so the thread never polls a closed descriptor.
    ~ScriptedResponder()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    int Port() const { return m_port; }

private:
    // Builds one probe answer. relatesTo must repeat the id of the probe for the searcher to
    // accept it, uuid tells devices apart, and xaddr and scopes may hold several values separated
    // by blanks.
    static std::string Match(const std::string& relatesTo, const std::string& uuid, const std::string& xaddr,
                             const std::string& scopes)
    {
        return "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
               "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
               "xmlns:w=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><e:Header><a:RelatesTo>"
            + relatesTo
            + "</a:RelatesTo></e:Header><e:Body><w:ProbeMatches><w:ProbeMatch><a:EndpointReference><a:Address>"
              "urn:uuid:"
            + uuid + "</a:Address></a:EndpointReference><w:Scopes>" + scopes + "</w:Scopes><w:XAddrs>" + xaddr
            + "</w:XAddrs></w:ProbeMatch></w:ProbeMatches></e:Body></e:Envelope>";
    }

    void Run()
    {
        char buffer[65536];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n <= 0)
                continue;
            const std::string probe(buffer, static_cast<size_t>(n));
            const size_t begin = probe.find("MessageID>");
            const size_t end = probe.find("</", begin);
            if (begin == std::string::npos || end == std::string::npos)
                continue;
            // Takes the id from between the tags, whatever namespace prefix the client uses:
            // "MessageID>" has 10 characters, and the text runs up to the next "</". A probe
            // without an id is dropped above, since no answer could refer to it.
            const std::string id = probe.substr(begin + 10, end - begin - 10);
            // Of the six answers two devices must remain. Two are no complete XML, one refers to
            // another probe, and the second device comes after a repeat of the first. The repeat
            // has no scopes, so it must not wipe out the name learned before. The first answer is
            // given with its length of 11, because as a C string it would end at its leading zero
            // byte.
            const std::string answers[] = {
                std::string("\x00\xff<Envelope", 11),
                "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body>",
                Match("urn:uuid:00000000-0000-0000-0000-000000000000", "aaaaaaaa-0000-0000-0000-000000000009",
                      "http://10.9.9.9/onvif/device_service", ""),
                Match(id, "11111111-2222-3333-4444-555555555555", "http://127.0.0.1:8899/onvif/device_service",
                      "onvif://www.onvif.org/name/Front%20door onvif://www.onvif.org/hardware/cam"),
                Match(id, "11111111-2222-3333-4444-555555555555", "http://127.0.0.1:8899/onvif/device_service", ""),
                Match(id, "66666666-7777-8888-9999-000000000000",
                      "https://127.0.0.3/onvif/device_service http://127.0.0.3:8080/onvif/device_service",
                      "onvif://www.onvif.org/mac/00:12:34:56:78:9a"),
            };
            for (const std::string& answer : answers)
                ::sendto(m_fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(OnvifConnectTest, SearchKeepsAnswersToItsOwnProbeOncePerDevice)
{
    ScriptedResponder responder;
    Onvif_SetSearchTarget("127.0.0.1", responder.Port());
    std::vector<Pelk_LanDeviceInfo> found(8);
    // Goes in as the room the caller offers and comes back as the number of devices found, so it
    // has to be set again before each search.
    int count = static_cast<int>(found.size());
    ASSERT_TRUE(m_connection.SearchDevice(found.data(), static_cast<int>(found.size()), &count, 1500));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(found[0].ipAddress, "127.0.0.1");
    EXPECT_EQ(found[0].port, 8899);
    EXPECT_STREQ(found[0].hostName, "Front door");
    EXPECT_EQ(found[0].vendor, 1);
    // Neither serial nor MAC: the endpoint's uuid tells the device apart.
    EXPECT_STREQ(found[0].serialNumber, "11111111-2222-3333-4444-555555555555");
    // That answer names another host than its sender's: the sender is the device.
    EXPECT_STREQ(found[1].ipAddress, "127.0.0.1");
    // The device lists an https address first and an http one second; the port is that of the http
    // address.
    EXPECT_EQ(found[1].port, 8080);
    EXPECT_STREQ(found[1].mac, "00:12:34:56:78:9a");
    // With a MAC in the scopes the serial number is derived from it, by the same function as for
    // the other kind of connection, and not from the uuid.
    EXPECT_EQ(QString::fromLatin1(found[1].serialNumber), CZeltConnect::SerialFromMac("00:12:34:56:78:9a"));

    // The caller's count bounds the answer too.
    count = 1;
    ASSERT_TRUE(m_connection.SearchDevice(found.data(), static_cast<int>(found.size()), &count, 1500));
    EXPECT_EQ(count, 1);
}

TEST_F(OnvifConnectTest, SimulatedDevicesAnswerProbes)
{
    OnvifDevice device;
    const int discovery = CDeviceSimulator::FreePort(true);
    ASSERT_TRUE(device.Start({1,
                              2,
                              false,
                              false,
                              {QStringLiteral("--discovery-port"), QString::number(discovery),
                               QStringLiteral("--advertise-host"), QStringLiteral("127.0.0.1")}}));
    Onvif_SetSearchTarget("127.0.0.1", discovery);
    std::vector<Pelk_LanDeviceInfo> found(8);
    int count = static_cast<int>(found.size());
    ASSERT_TRUE(m_connection.SearchDevice(found.data(), static_cast<int>(found.size()), &count, 2000));
    ASSERT_EQ(count, 2);
    // The two answers may come in either order, so both lists are sorted before they are compared.
    QList<int> ports{found[0].port, found[1].port};
    std::sort(ports.begin(), ports.end());
    QList<int> expected{device.OnvifPort(0), device.OnvifPort(1)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ports, expected);
    EXPECT_STRNE(found[0].serialNumber, found[1].serialNumber);
    // 36 characters is the length of a uuid in text form, 32 hexadecimal digits and 4 hyphens:
    // these devices too are told apart by their endpoint.
    EXPECT_EQ(std::strlen(found[0].serialNumber), 36u);
}

} // namespace
