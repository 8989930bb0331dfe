// The library's own promises about its threads: a stream stopped from inside its callback,
// a logout or clean-up while streams run, a logout from inside the disconnect callback; and
// nothing is called back once a stop has returned.
#include "CCallbackRecorder.h"
#include "CDeviceSimulator.h"
#include "CRtspServer.h"
#include "OnvifClient.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>

namespace {

struct Stream {
    CCallbackRecorder recorder{60000};
    int frames = 0;
    int handle = 0;
    bool stopInside = false;
    std::atomic<bool> ended{false};
    std::atomic<int> afterEnd{0};

    static int OnData(int streamHandle, const OnvifStreamInfo*, const unsigned char*, int, void* user)
    {
        auto* self = static_cast<Stream*>(user);
        if (self->ended)
            ++self->afterEnd;
        bool stop = false;
        self->recorder.Note([&] {
            ++self->frames;
            stop = self->stopInside && self->frames == 1;
        });
        if (stop) {
            EXPECT_EQ(Onvif_StopRealStream(streamHandle), ONVIF_OK);
            self->ended = true;
        }
        return 1;
    }
};

class OnvifClientTest : public ::testing::Test {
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
        m_port = CDeviceSimulator::FreePort();
        sim.extra << QStringLiteral("--onvif-port") << QString::number(m_port) << QStringLiteral("--rtsp-url")
                  << m_rtsp.Url();
        ASSERT_TRUE(m_sim.Start(sim));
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
    int logoutResult = 1;
    static void OnDisconnect(int login, void* user)
    {
        auto* self = static_cast<Lost*>(user);
        // The login module may log the device out from inside the report.
        const int result = Onvif_Logout(login);
        self->recorder.Note([&] {
            self->handles.push_back(login);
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
    EXPECT_EQ(lost.logoutResult, ONVIF_OK);
}

} // namespace
