// Starts the loopback RTSP server (rtsp-server.py, copied beside the tests) on a free port,
// waits for its "ready" line and stops it in the destructor.
//
//   CRtspServer rtsp;
//   ASSERT_TRUE(rtsp.Start({2}));
//   devicesim … --rtsp-url rtsp.Url()   (paths /ch<N>/main and /ch<N>/sub)
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <memory>

class CRtspServer
{
public:
    struct Options {
        int channels = 1;
        QString user = QStringLiteral("admin");
        QString password = QStringLiteral("admin");
        bool h265 = false;
        bool basic = false; // asks for Basic alone instead of Digest
        int rate = 25;      // pictures a second
        QString mainSize;   // "WIDTHxHEIGHT" of the main streams; empty: 704x576
        // "h264", "h265", "mjpeg" or "mpeg4" (FFmpeg's encoder); empty: as `h265` says.
        QString video;
        QString sar;                            // the pictures' sample aspect ratio "N/D"; empty: square
        bool interlaced = false;                // H.264 of interlaced pictures
        int bFrames = 0;                        // B-pictures between references (H.264, H.265)
        QString profile;                        // of H.264: "main" or "high"; empty: baseline, main with B-pictures
        QString pattern;                        // the test picture (videotestsrc's names); empty: a ball on black
        QString audio = QStringLiteral("alaw"); // or "mulaw", "aac", "opus"
        bool udpOnly = false;                   // refuses interleaved TCP in SETUP
        QString address = QStringLiteral("127.0.0.1"); // a loopback address: 127.0.0.2 is a second host
    };

    CRtspServer() = default;
    ~CRtspServer();
    CRtspServer(const CRtspServer&) = delete;
    CRtspServer& operator=(const CRtspServer&) = delete;

    bool Start(const Options& options);
    bool Start() { return Start(Options()); }
    void Stop();
    // Starts the server again on the port it had, as a camera whose stream service restarts;
    // false when it does not come up.
    bool Restart();
    // Stops the server process where it is (SIGSTOP): its sessions stay open and send
    // nothing; false resumes it.
    void Pause(bool paused);

    int Port() const { return m_port; }
    // "rtsp://ADDRESS:PORT", without credentials.
    QString Url() const;
    QString Output() const { return m_output; }

    // The script beside the running program, or ORVANE_RTSP_SERVER when set.
    static QString ScriptPath();
    // Debian's Python (the GStreamer bindings are installed for it, not for others on PATH).
    static QString Python();
    static bool Available();

private:
    bool Launch(const Options& options);
    bool LaunchOnPort();

    std::unique_ptr<QProcess> m_process;
    Options m_options;
    int m_port = 0;
    QString m_address = QStringLiteral("127.0.0.1");
    QString m_output;
};

// Skips the running test when the RTSP server or its Python cannot be found.
#define REQUIRE_RTSP_SERVER()                                                                                          \
    do {                                                                                                               \
        if (!CRtspServer::Available())                                                                                 \
            GTEST_SKIP() << "rtsp-server.py or /usr/bin/python3 is missing";                                           \
    } while (0)
