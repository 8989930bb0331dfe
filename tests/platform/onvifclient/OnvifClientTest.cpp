// The library's own promises about its threads: a stream stopped from inside its callback,
// a logout or clean-up while streams run, a logout from inside the disconnect callback; and
// nothing is called back once a stop has returned.
#include "CCallbackRecorder.h"
#include "CDeviceSimulator.h"
#include "CRtspServer.h"
#include "CLoopbackPeer.h"
#include "OnvifClient.h"
#include "ThreadWakeups.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QThread>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Stream {
    CCallbackRecorder recorder{60000};
    int frames = 0;
    int handle = 0;
    bool stopInside = false;
    std::atomic<bool> ended{false};
    std::atomic<int> afterEnd{0};
    // The payloads of the audio frames whose header says A-law, and how many frames said else.
    std::vector<unsigned char> alaw;
    int otherAudio = 0;

    static int OnData(int streamHandle, const OnvifStreamInfo* info, const unsigned char* data, int length, void* user)
    {
        auto* self = static_cast<Stream*>(user);
        if (self->ended)
            ++self->afterEnd;
        bool stop = false;
        static const unsigned char kAlawHead[6] = {0, 0, 1, 0xFA, 0x0E, 0x02};
        self->recorder.Note([&] {
            ++self->frames;
            stop = self->stopInside && self->frames == 1;
            if (!info || info->frameType != 2)
                return;
            if (length > 8 && std::memcmp(data, kAlawHead, sizeof kAlawHead) == 0
                && data[6] + 256 * data[7] == length - 8)
                self->alaw.insert(self->alaw.end(), data + 8, data + length);
            else
                ++self->otherAudio;
        });
        if (stop) {
            EXPECT_EQ(Onvif_StopRealStream(streamHandle), ONVIF_OK);
            self->ended = true;
        }
        return 1;
    }
};

class OnvifClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        REQUIRE_RTSP_SERVER();
        CRtspServer::Options rtsp;
        rtsp.channels = 2;
        ASSERT_TRUE(m_rtsp.Start(rtsp)) << m_rtsp.Output().toStdString();
        CDeviceSimulator::Options sim;
        sim.channels = 2;
        sim.portOptions << QStringLiteral("--onvif-port");
        sim.extra << QStringLiteral("--rtsp-url") << m_rtsp.Url();
        ASSERT_TRUE(m_sim.Start(sim)) << m_sim.Output().toStdString();
        m_port = m_sim.OptionPort(QStringLiteral("--onvif-port"));
        Onvif_Init();
        int error = -1;
        m_login = Onvif_Login("127.0.0.1", m_port, "admin", "admin", 0, 0, 0, &error);
        ASSERT_GT(m_login, 0);
        EXPECT_EQ(error, ONVIF_OK);
    }
    void TearDown() override { Onvif_Cleanup(); }

    int Start(Stream& stream, int channel)
    {
        OnvifStreamRequest request{};
        request.channel = channel;
        stream.handle = Onvif_StartRealStream(m_login, &request, &Stream::OnData, &stream);
        return stream.handle;
    }

    CRtspServer m_rtsp;
    CDeviceSimulator m_sim;
    int m_port = 0;
    int m_login = 0;
};

TEST_F(OnvifClientTest, StreamsStopFromTheirOwnCallbackAndWithTheLogout)
{
    Stream inside;
    inside.stopInside = true;
    Stream other;
    ASSERT_GT(Start(inside, 0), 0);
    ASSERT_GT(Start(other, 1), 0);
    ASSERT_TRUE(other.recorder.WaitFor([&] { return other.frames >= 20; }));
    ASSERT_TRUE(inside.recorder.WaitFor([&] { return inside.frames >= 1; }));
    EXPECT_EQ(Onvif_StopRealStream(inside.handle), ONVIF_ERR_PARAMETER); // already gone

    EXPECT_EQ(Onvif_Logout(m_login), ONVIF_OK);
    other.ended = true;
    QThread::msleep(300);
    EXPECT_EQ(inside.afterEnd.load(), 0);
    EXPECT_EQ(other.afterEnd.load(), 0);
    EXPECT_EQ(Onvif_StopRealStream(other.handle), ONVIF_ERR_PARAMETER);
    // A logged-out handle serves nothing any more.
    OnvifStreamRequest request{};
    EXPECT_LT(Onvif_StartRealStream(m_login, &request, &Stream::OnData, &other), 0);
    EXPECT_EQ(Onvif_Logout(m_login), ONVIF_ERR_PARAMETER);
}

TEST_F(OnvifClientTest, TheKeepAliveTicksOnlyWhileADeviceIsLoggedIn)
{
    Onvif_SetKeepAlive(100);
    // Logged in, the device is asked at every interval once the first one is over.
    long long ticks = 0;
    for (int waited = 0; ticks < 5 && waited < 60000; waited += 1000)
        ticks += std::max(ThreadWakeupsWhileIdle("OnvifKeepAlive", 1000), 0LL);
    ASSERT_GE(ticks, 5);
    ASSERT_EQ(Onvif_Logout(m_login), ONVIF_OK);
    // With nobody logged in the thread sleeps until a login comes: at most the pass that was
    // already due when the device logged out, where a ticking thread would look twenty times.
    EXPECT_LE(ThreadWakeupsWhileIdle("OnvifKeepAlive", 2000), 2);
}

TEST_F(OnvifClientTest, CleanUpEndsRunningStreams)
{
    Stream stream;
    ASSERT_GT(Start(stream, 0), 0);
    ASSERT_TRUE(stream.recorder.WaitFor([&] { return stream.frames >= 5; }));
    Onvif_Cleanup();
    stream.ended = true;
    QThread::msleep(300);
    EXPECT_EQ(stream.afterEnd.load(), 0);
    EXPECT_EQ(Onvif_StopRealStream(stream.handle), ONVIF_ERR_NOT_INITIALISED);
}

struct Lost {
    CCallbackRecorder recorder{60000};
    std::vector<int> handles;
    std::vector<int> causes;
    int logoutResult = 1;
    static void OnDisconnect(int login, int cause, void* user)
    {
        auto* self = static_cast<Lost*>(user);
        // The login module may log the device out from inside the report.
        const int result = Onvif_Logout(login);
        self->recorder.Note([&] {
            self->handles.push_back(login);
            self->causes.push_back(cause);
            self->logoutResult = result;
        });
    }
};

TEST_F(OnvifClientTest, ALostDeviceMayBeLoggedOutFromItsReport)
{
    Lost lost;
    Onvif_SetDisconnectCallback(&Lost::OnDisconnect, &lost);
    Onvif_SetKeepAlive(300);
    Stream stream;
    ASSERT_GT(Start(stream, 0), 0);
    m_sim.Kill();
    ASSERT_TRUE(lost.recorder.WaitFor([&] { return !lost.handles.empty(); }));
    QThread::msleep(1500);
    std::lock_guard<std::mutex> lock(lost.recorder.Mutex());
    EXPECT_EQ(lost.handles, std::vector<int>{m_login});
    EXPECT_EQ(lost.causes, std::vector<int>{ONVIF_LOST_DEVICE});
    EXPECT_EQ(lost.logoutResult, ONVIF_OK);
}

// The stream falls silent with its device: noticed first by the stream, the loss is still the
// device's, as the device no longer answers.
TEST_F(OnvifClientTest, AStreamThatStopsWithItsDeviceIsReportedAsTheDevicesLoss)
{
    Lost lost;
    Onvif_SetDisconnectCallback(&Lost::OnDisconnect, &lost);
    Onvif_SetStreamStall(1000);
    Stream stream;
    ASSERT_GT(Start(stream, 0), 0);
    ASSERT_TRUE(stream.recorder.WaitFor([&] { return stream.frames >= 10; }));
    m_sim.Kill();
    m_rtsp.Pause(true);
    ASSERT_TRUE(lost.recorder.WaitFor([&] { return !lost.handles.empty(); }));
    m_rtsp.Pause(false);
    std::lock_guard<std::mutex> lock(lost.recorder.Mutex());
    EXPECT_EQ(lost.handles, std::vector<int>{m_login});
    EXPECT_EQ(lost.causes, std::vector<int>{ONVIF_LOST_DEVICE});
}

TEST_F(OnvifClientTest, AStreamWhoseServerStopsSendingIsReportedAsALostConnection)
{
    Lost lost;
    Onvif_SetDisconnectCallback(&Lost::OnDisconnect, &lost);
    Onvif_SetStreamStall(1500);
    Stream stream;
    Stream other;
    ASSERT_GT(Start(stream, 0), 0);
    ASSERT_GT(Start(other, 1), 0);
    ASSERT_TRUE(stream.recorder.WaitFor([&] { return stream.frames >= 10; }));
    // The device still answers its keep-alive; only the RTSP server falls silent.
    m_rtsp.Pause(true);
    ASSERT_TRUE(lost.recorder.WaitFor([&] { return !lost.handles.empty(); }));
    m_rtsp.Pause(false);
    QThread::msleep(500);
    std::lock_guard<std::mutex> lock(lost.recorder.Mutex());
    EXPECT_EQ(lost.handles, std::vector<int>{m_login}) << "one report for the login, not one per stream";
    EXPECT_EQ(lost.causes, std::vector<int>{ONVIF_LOST_STREAM}) << "the device answered all along";
    EXPECT_EQ(lost.logoutResult, ONVIF_OK);
}

// An RTSP server that answers each request as its script says, given the connection's number
// (from 0) and the request, and keeps every request it received.
class ScriptedRtspServer : public CLoopbackPeer
{
public:
    using Script = std::function<std::string(size_t connection, const std::string& request)>;
    // What to send on a connection unasked, at each turn of the server's loop (empty: nothing).
    using Feed = std::function<std::string(size_t connection)>;
    explicit ScriptedRtspServer(Script script, Feed feed = {}) : m_script(std::move(script)), m_feed(std::move(feed))
    {
        Start();
    }
    ~ScriptedRtspServer() override { Stop(); }

    // An answer of `status` to `request`, with further header lines.
    static std::string Answer(const std::string& request, const char* status, const std::string& headers)
    {
        const size_t cseq = request.find("CSeq: ");
        const std::string number =
            cseq == std::string::npos ? "1" : request.substr(cseq + 6, request.find('\r', cseq) - cseq - 6);
        return "RTSP/1.0 " + std::string(status) + "\r\nCSeq: " + number + "\r\n" + headers
            + "Content-Length: 0\r\n\r\n";
    }

private:
    void Serve() override
    {
        std::vector<int> clients;
        std::vector<std::string> pending;
        while (!Stopping()) {
            std::vector<pollfd> polls{{ListenFd(), POLLIN, 0}};
            for (int client : clients)
                polls.push_back({client, POLLIN, 0});
            if (m_feed) {
                for (size_t i = 0; i < clients.size(); ++i) {
                    const std::string unasked = m_feed(i);
                    if (!unasked.empty())
                        ::send(clients[i], unasked.data(), unasked.size(), MSG_NOSIGNAL);
                }
            }
            if (::poll(polls.data(), polls.size(), 20) <= 0)
                continue;
            if (polls[0].revents & POLLIN) {
                clients.push_back(::accept(ListenFd(), nullptr, nullptr));
                pending.emplace_back();
            }
            for (size_t i = 1; i < polls.size(); ++i) {
                if (!(polls[i].revents & (POLLIN | POLLHUP)))
                    continue;
                char buffer[4096];
                const ssize_t n = ::recv(polls[i].fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    continue;
                std::string& text = pending[i - 1];
                text.append(buffer, static_cast<size_t>(n));
                for (size_t end; (end = text.find("\r\n\r\n")) != std::string::npos;) {
                    const std::string request = text.substr(0, end + 4);
                    text.erase(0, end + 4);
                    // Kept before it is answered: the client acts on the answer at once.
                    Keep(request);
                    const std::string answer = m_script(i - 1, request);
                    ::send(polls[i].fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                }
            }
        }
        for (int client : clients)
            ::close(client);
    }

    Script m_script;
    Feed m_feed;
};

// The schemes of the Authorization headers of the requests, in order, each followed by a space.
std::string SchemesSent(const std::vector<std::string>& requests)
{
    std::string schemes;
    for (const std::string& sent : requests) {
        const size_t at = sent.find("Authorization: ");
        if (at != std::string::npos)
            schemes += sent.substr(at + 15, sent.find(' ', at + 15) - at - 15) + " ";
    }
    return schemes;
}

// One login to a simulated device whose stream address points at `rtspPort`.
class RtspLogin
{
public:
    RtspLogin(int rtspPort, const std::string& password, bool allowBasic)
        : RtspLogin(QStringLiteral("rtsp://127.0.0.1:%1").arg(rtspPort), password, allowBasic)
    {
    }
    // The device names `rtspUrl` (ch1/main appended) as its stream's address.
    RtspLogin(const QString& rtspUrl, const std::string& password, bool allowBasic)
    {
        CDeviceSimulator::Options options;
        options.channels = 1;
        options.password = QString::fromStdString(password);
        options.portOptions << QStringLiteral("--onvif-port");
        options.extra << QStringLiteral("--rtsp-url") << rtspUrl;
        if (!m_sim.Start(options))
            return;
        const int port = m_sim.OptionPort(QStringLiteral("--onvif-port"));
        Onvif_Init();
        Onvif_SetRtspBasic(allowBasic ? 1 : 0);
        int error = -1;
        m_login = Onvif_Login("127.0.0.1", port, "admin", password.c_str(), 0, 0, 0, &error);
    }
    ~RtspLogin() { Onvif_Cleanup(); }

    int Login() const { return m_login; }
    int StartStream(Stream& stream)
    {
        OnvifStreamRequest request{};
        stream.handle = Onvif_StartRealStream(m_login, &request, &Stream::OnData, &stream);
        return stream.handle;
    }

private:
    CDeviceSimulator m_sim;
    int m_login = 0;
};

// The password goes out only as a Digest response: a server that offers Basic alone gets no
// credentials at all, unless Basic was allowed.
TEST(OnvifRtspAuth, PasswordsLeaveOnlyAsDigestUnlessBasicIsAllowed)
{
    REQUIRE_SIMULATOR();
    const std::string password = "Pa55:w0rd";
    const QByteArray basic = QByteArray("admin:" + QByteArray::fromStdString(password)).toBase64();
    const std::string digestFirst =
        "WWW-Authenticate: Digest realm=\"cam\", nonce=\"0123456789abcdef\", qop=\"auth\"\r\n";
    struct Case {
        const char* name;
        ScriptedRtspServer::Script script;
        bool allowBasic;
        int result;          // of the stream start
        const char* schemes; // of the credentials sent, in order
    };
    const auto always = [](std::string challenges) {
        return [challenges](size_t, const std::string& request) {
            return ScriptedRtspServer::Answer(request, "401 Unauthorized", challenges);
        };
    };
    // Digest to a request without credentials on the first connection, and once answered with
    // Digest an OPTIONS is let through; everything else, later connections included, gets
    // Basic alone.
    const auto digestThenBasic = [digestFirst](size_t connection, const std::string& request) {
        const bool answered = request.find("Authorization: ") != std::string::npos;
        if (connection == 0 && !answered)
            return ScriptedRtspServer::Answer(request, "401 Unauthorized", digestFirst);
        if (connection == 0 && request.rfind("OPTIONS ", 0) == 0
            && request.find("Authorization: Digest ") != std::string::npos)
            return ScriptedRtspServer::Answer(request, "200 OK",
                                              "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN\r\n");
        return ScriptedRtspServer::Answer(request, "401 Unauthorized", "WWW-Authenticate: Basic realm=\"cam\"\r\n");
    };
    for (const Case& c :
         {Case{"Basic only", always("WWW-Authenticate: Basic realm=\"cam\"\r\n"), false, ONVIF_ERR_BASIC_REFUSED, ""},
          // These servers refuse every answer: a wrong user name or password as far as we can tell.
          Case{"Basic beside Digest", always("WWW-Authenticate: Basic realm=\"cam\"\r\n" + digestFirst), false,
               ONVIF_ERR_NOT_AUTHORIZED, "Digest "},
          Case{"Basic only, allowed", always("WWW-Authenticate: Basic realm=\"cam\"\r\n"), true,
               ONVIF_ERR_NOT_AUTHORIZED, "Basic "},
          Case{"Digest first, Basic later", digestThenBasic, false, ONVIF_ERR_BASIC_REFUSED, "Digest Digest "}}) {
        SCOPED_TRACE(c.name);
        ScriptedRtspServer rtsp(c.script);
        Stream stream;
        {
            RtspLogin login(rtsp.Port(), password, c.allowBasic);
            ASSERT_GT(login.Login(), 0);
            EXPECT_EQ(login.StartStream(stream), c.result);
        }
        const std::vector<std::string> requests = rtsp.Requests();
        ASSERT_FALSE(requests.empty());
        for (const std::string& sent : requests) {
            EXPECT_EQ(sent.find(password), std::string::npos) << sent;
            if (!c.allowBasic) {
                EXPECT_EQ(sent.find(basic.constData()), std::string::npos) << sent;
                EXPECT_EQ(sent.find("Authorization: Basic"), std::string::npos) << sent;
            }
        }
        const std::string schemes = SchemesSent(requests);
        EXPECT_EQ(schemes.substr(0, std::string(c.schemes).size()), c.schemes) << schemes;
        if (!c.allowBasic) {
            EXPECT_EQ(schemes.find("Basic"), std::string::npos) << schemes;
        }
    }
}

// A camera that asks for Basic alone streams once Basic is allowed, and is refused before.
TEST(OnvifRtspAuth, ABasicOnlyCameraStreamsOnceBasicIsAllowed)
{
    REQUIRE_SIMULATOR();
    REQUIRE_RTSP_SERVER();
    CRtspServer rtsp;
    CRtspServer::Options options;
    options.basic = true;
    ASSERT_TRUE(rtsp.Start(options)) << rtsp.Output().toStdString();
    for (const bool allowBasic : {false, true}) {
        SCOPED_TRACE(allowBasic ? "allowed" : "not allowed");
        Stream stream; // outlives the login, whose clean-up ends the stream
        RtspLogin login(rtsp.Port(), "admin", allowBasic);
        ASSERT_GT(login.Login(), 0);
        if (!allowBasic) {
            EXPECT_EQ(login.StartStream(stream), ONVIF_ERR_BASIC_REFUSED);
            continue;
        }
        ASSERT_GT(login.StartStream(stream), 0);
        EXPECT_TRUE(stream.recorder.WaitFor([&] { return stream.frames >= 10; }));
    }
}

// A camera whose RTSP account differs from the ONVIF one refuses the Digest answer it was given:
// the start names a wrong user name or password, not a stream that failed for no reason.
TEST(OnvifRtspAuth, ARefusedAnswerIsAWrongPassword)
{
    REQUIRE_SIMULATOR();
    REQUIRE_RTSP_SERVER();
    CRtspServer rtsp;
    CRtspServer::Options options;
    options.password = QStringLiteral("not-the-onvif-one");
    ASSERT_TRUE(rtsp.Start(options)) << rtsp.Output().toStdString();
    Stream stream;
    RtspLogin login(rtsp.Port(), "admin", false);
    ASSERT_GT(login.Login(), 0);
    EXPECT_EQ(login.StartStream(stream), ONVIF_ERR_NOT_AUTHORIZED);
}

// A camera that refuses interleaved TCP in SETUP (461) streams over UDP alone: the stream
// plays over UDP instead of failing as if the camera sent nothing.
TEST(OnvifRtspTransport, ACameraThatRefusesTcpPlaysOverUdp)
{
    REQUIRE_SIMULATOR();
    REQUIRE_RTSP_SERVER();
    CRtspServer rtsp;
    CRtspServer::Options options;
    options.udpOnly = true;
    ASSERT_TRUE(rtsp.Start(options)) << rtsp.Output().toStdString();
    Stream stream;
    RtspLogin login(rtsp.Port(), "admin", false);
    ASSERT_GT(login.Login(), 0);
    ASSERT_GT(login.StartStream(stream), 0);
    EXPECT_TRUE(stream.recorder.WaitFor([&] { return stream.frames >= 10; }));
}

// The streamer may be another host than the device service, and is read where the stream URI
// says; a URI host that cannot be reached from here (the device's inside address behind NAT)
// falls back to the host of the login, on the port the device named.
TEST(OnvifRtspHosts, TheStreamIsReadWhereItsUriSaysElseFromTheLoginHost)
{
    REQUIRE_SIMULATOR();
    REQUIRE_RTSP_SERVER();
    struct Case {
        const char* name;
        const char* serverAddress; // where the RTSP server listens
        const char* uriHost;       // what the device names
        int result;                // of the start: > 0 a stream, else the OnvifError
    };
    // The login is always to 127.0.0.1; nothing listens on 127.0.0.3.
    for (const Case& c : {Case{"streamer on another host", "127.0.0.2", "127.0.0.2", 1},
                          Case{"URI host unreachable", "127.0.0.1", "127.0.0.3", 1},
                          Case{"neither reachable", "127.0.0.2", "127.0.0.3", ONVIF_ERR_CONNECT}}) {
        SCOPED_TRACE(c.name);
        CRtspServer rtsp;
        CRtspServer::Options options;
        options.address = QString::fromLatin1(c.serverAddress);
        ASSERT_TRUE(rtsp.Start(options)) << rtsp.Output().toStdString();
        Stream stream;
        RtspLogin login(QStringLiteral("rtsp://%1:%2").arg(QString::fromLatin1(c.uriHost)).arg(rtsp.Port()), "admin",
                        false);
        ASSERT_GT(login.Login(), 0);
        const int started = login.StartStream(stream);
        if (c.result < 0) {
            EXPECT_EQ(started, c.result);
            continue;
        }
        ASSERT_GT(started, 0);
        EXPECT_TRUE(stream.recorder.WaitFor([&] { return stream.frames >= 10; }));
    }
}

int16_t AlawToLinear(unsigned char code)
{
    code ^= 0x55;
    int value = (code & 0x0F) << 4;
    const int segment = (code & 0x70) >> 4;
    value += segment == 0 ? 8 : 0x108;
    if (segment > 1)
        value <<= segment - 1;
    return static_cast<int16_t>(code & 0x80 ? value : -value);
}

// Cameras send G.711 mu-law or AAC as often as A-law: their audio reaches the window as the
// A-law the frame header names, and still sounds like the server's 1 kHz tone at half scale;
// audio of another format is named, not dropped in silence behind a button that lies.
TEST(OnvifRtspAudio, MuLawAndAacArriveAsTheToneTheyCarryOtherFormatsAreNamed)
{
    REQUIRE_SIMULATOR();
    REQUIRE_RTSP_SERVER();
    struct Case {
        const char* audio; // the server's --audio
        int state;         // Onvif_GetStreamAudio
        int format;        // Onvif_GetStreamAudioFormat: the dropped audio's name
    };
    // Skipped at the start: a decoder's priming samples and the resampler's delay.
    constexpr size_t kSettle = 1600;
    constexpr size_t kMeasured = 8000;
    for (const Case& c : {Case{"alaw", ONVIF_AUDIO_CARRIED, ONVIF_AUDIO_FORMAT_NONE},
                          Case{"mulaw", ONVIF_AUDIO_CARRIED, ONVIF_AUDIO_FORMAT_NONE},
                          Case{"aac", ONVIF_AUDIO_CARRIED, ONVIF_AUDIO_FORMAT_NONE},
                          Case{"opus", ONVIF_AUDIO_UNSUPPORTED, ONVIF_AUDIO_FORMAT_OPUS}}) {
        SCOPED_TRACE(c.audio);
        CRtspServer rtsp;
        CRtspServer::Options options;
        options.audio = QString::fromLatin1(c.audio);
        ASSERT_TRUE(rtsp.Start(options)) << rtsp.Output().toStdString();
        Stream stream;
        RtspLogin login(rtsp.Port(), "admin", false);
        ASSERT_GT(login.Login(), 0);
        ASSERT_GT(login.StartStream(stream), 0);
        EXPECT_EQ(Onvif_GetStreamAudio(stream.handle), c.state);
        EXPECT_EQ(Onvif_GetStreamAudioFormat(stream.handle), c.format);
        if (c.state != ONVIF_AUDIO_CARRIED) {
            EXPECT_TRUE(stream.recorder.WaitFor([&] { return stream.frames >= 50; })) << "the video plays";
            std::lock_guard<std::mutex> lock(stream.recorder.Mutex());
            EXPECT_TRUE(stream.alaw.empty());
            EXPECT_EQ(stream.otherAudio, 0);
            continue;
        }
        ASSERT_TRUE(stream.recorder.WaitFor([&] { return stream.alaw.size() >= kSettle + kMeasured; }));
        std::lock_guard<std::mutex> lock(stream.recorder.Mutex());
        EXPECT_EQ(stream.otherAudio, 0);
        double power = 0;
        int crossings = 0;
        for (size_t i = kSettle; i < kSettle + kMeasured; ++i) {
            const int sample = AlawToLinear(stream.alaw[i]);
            power += double(sample) * sample;
            crossings += (sample < 0) != (AlawToLinear(stream.alaw[i - 1]) < 0) ? 1 : 0;
        }
        // A sine of amplitude 16384 has an RMS of 11585; 1 kHz at 8 kHz crosses zero 2000 times.
        const double rms = std::sqrt(power / kMeasured);
        EXPECT_GT(rms, 8000.0);
        EXPECT_LT(rms, 15000.0);
        EXPECT_GT(crossings, 1800);
        EXPECT_LT(crossings, 2200);
    }
}

// A camera whose RTSP session offers `media` (SDP media sections): it answers every request
// without asking for credentials, and once a connection has played, `feed` says what it
// sends on it unasked.
class SdpRtspServer
{
public:
    SdpRtspServer(std::string media, std::function<std::string()> feed = {})
        : m_server(
            [this, media](size_t connection, const std::string& request) { return Answer(connection, request, media); },
            [this, feed](size_t connection) { return feed && Playing(connection) ? feed() : std::string(); })
    {
    }
    int Port() { return m_server.Port(); }

private:
    std::string Answer(size_t connection, const std::string& request, const std::string& media)
    {
        const auto header = [&](const char* name) {
            const size_t at = request.find(name);
            if (at == std::string::npos)
                return std::string();
            const size_t begin = at + std::strlen(name);
            return request.substr(begin, request.find('\r', begin) - begin);
        };
        std::string headers = "CSeq: " + header("CSeq: ") + "\r\n";
        std::string body;
        if (request.rfind("DESCRIBE ", 0) == 0) {
            body = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=camera\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n" + media;
            headers += "Content-Type: application/sdp\r\n";
        } else if (request.rfind("SETUP ", 0) == 0) {
            headers += "Transport: " + header("Transport: ") + "\r\nSession: 4711;timeout=60\r\n";
        } else if (request.rfind("PLAY ", 0) == 0) {
            headers += "Session: 4711\r\n";
            std::lock_guard<std::mutex> lock(m_mutex);
            m_playing.push_back(connection);
        } else {
            headers += "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n";
        }
        return "RTSP/1.0 200 OK\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }
    bool Playing(size_t connection)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::find(m_playing.begin(), m_playing.end(), connection) != m_playing.end();
    }

    std::mutex m_mutex;
    std::vector<size_t> m_playing;
    ScriptedRtspServer m_server; // last: it calls the members above from its thread
};

// A session whose video the player does not show gives the window nothing to show: the start
// fails with its reason instead of a black window that claims to play, and the reason names
// what the camera sends where the operator can change it on the camera.
TEST(OnvifRtspFormat, ASessionWithoutUsableVideoFailsWithItsReason)
{
    REQUIRE_SIMULATOR();
    struct Case {
        const char* what;
        const char* sdp;
        int result;
    };
    const Case cases[] = {
        {"MPEG-2", "m=video 0 RTP/AVP 32\r\na=control:track1\r\n", ONVIF_ERR_FORMAT_MPEG2},
        {"H.263", "m=video 0 RTP/AVP 34\r\na=control:track1\r\n", ONVIF_ERR_FORMAT_H263},
        {"VP8", "m=video 0 RTP/AVP 96\r\na=rtpmap:96 VP8/90000\r\na=control:track1\r\n", ONVIF_ERR_FORMAT},
        {"audio alone", "m=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:track1\r\n",
         ONVIF_ERR_FORMAT_NO_VIDEO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SdpRtspServer camera(c.sdp);
        Stream stream;
        RtspLogin login(camera.Port(), "admin", false);
        ASSERT_GT(login.Login(), 0);
        EXPECT_EQ(login.StartStream(stream), c.result);
    }
}

// A camera whose video stopped while its audio goes on: the window is frozen, so the stream
// counts as stalled and the device as lost, as when everything stops.
TEST(OnvifRtspStall, AudioAloneDoesNotKeepAStreamAlive)
{
    REQUIRE_SIMULATOR();
    // One 20 ms A-law packet on interleaved channel 2 (the second SETUP), sequence counting up.
    uint16_t sequence = 0;
    const auto audio = [&sequence] {
        std::string rtp(12 + 160, static_cast<char>(0xD5));
        rtp[0] = static_cast<char>(0x80);
        rtp[1] = 8;
        rtp[2] = static_cast<char>(sequence >> 8);
        rtp[3] = static_cast<char>(sequence & 0xFF);
        const uint32_t timestamp = uint32_t(sequence) * 160;
        for (int i = 0; i < 4; ++i)
            rtp[4 + i] = static_cast<char>(timestamp >> (24 - 8 * i));
        for (int i = 8; i < 12; ++i)
            rtp[i] = 0x11;
        ++sequence;
        std::string frame = {'$', 2, static_cast<char>(rtp.size() >> 8), static_cast<char>(rtp.size() & 0xFF)};
        return frame + rtp;
    };
    SdpRtspServer camera("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1\r\n"
                         "a=control:track1\r\nm=audio 0 RTP/AVP 8\r\na=rtpmap:8 PCMA/8000\r\na=control:track2\r\n",
                         audio);
    Lost lost;
    Stream stream;
    RtspLogin login(camera.Port(), "admin", false);
    ASSERT_GT(login.Login(), 0);
    Onvif_SetDisconnectCallback(&Lost::OnDisconnect, &lost);
    Onvif_SetStreamStall(1000);
    ASSERT_GT(login.StartStream(stream), 0);
    EXPECT_TRUE(stream.recorder.WaitFor([&] { return stream.frames >= 5; })) << "the audio arrives";
    ASSERT_TRUE(lost.recorder.WaitFor([&] { return !lost.handles.empty(); }));
    std::lock_guard<std::mutex> lock(lost.recorder.Mutex());
    EXPECT_EQ(lost.handles, std::vector<int>{login.Login()});
}

// A larger MJPEG profile listed first does not become the main stream: the largest profile
// the reader can show does, and it plays.
TEST(OnvifProfiles, TheMainStreamIsTheLargestProfileThatCanBeShown)
{
    REQUIRE_SIMULATOR();
    REQUIRE_RTSP_SERVER();
    CRtspServer rtsp;
    ASSERT_TRUE(rtsp.Start()) << rtsp.Output().toStdString();
    CDeviceSimulator sim;
    CDeviceSimulator::Options options;
    options.channels = 1;
    options.portOptions << QStringLiteral("--onvif-port");
    options.extra << QStringLiteral("--rtsp-url") << rtsp.Url() << QStringLiteral("--onvif-jpeg-profile");
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    Onvif_Init();
    int error = -1;
    const int login =
        Onvif_Login("127.0.0.1", sim.OptionPort(QStringLiteral("--onvif-port")), "admin", "admin", 0, 0, 0, &error);
    ASSERT_GT(login, 0);
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind == 0 ? "main stream" : "sub stream");
        Stream stream;
        OnvifStreamRequest request{};
        request.stream = kind;
        stream.handle = Onvif_StartRealStream(login, &request, &Stream::OnData, &stream);
        ASSERT_GT(stream.handle, 0);
        EXPECT_TRUE(stream.recorder.WaitFor([&] { return stream.frames >= 5; }));
        EXPECT_EQ(Onvif_StopRealStream(stream.handle), ONVIF_OK);
    }
    Onvif_Cleanup();
}

} // namespace
