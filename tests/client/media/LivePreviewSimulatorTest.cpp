// Live preview through the exports against the device simulator, with the library's own decode
// channels drawing into widgets (offscreen): the windows open and report their picture size,
// draw beneath the widgets over them, take snapshots and colours, move to another window and
// stop; every other vendor's device plays the same way. The test links every part of the
// library, as the shared library holds them.
#include "LiveTestSupport.h"

#include "CRtspServer.h"
#include "CombedPixels.h"

#include "base/core/CLogicMdl.h"
#include "exports/ClientLifecycle.h"
#include "media/CMonitorMdl.h"

#include "WaitUntil.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace live_test;

namespace {

class LivePreview : public LiveSimulatorTest
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        StartLibrary(nullptr);
        // The pool starts with the library and makes the player's channels.
        ASSERT_NE(ProcessDecodePool()->GetChannel(0), nullptr);
        for (int i = 0; i < 2; ++i) {
            m_windows[i] = std::make_unique<QWidget>();
            m_windows[i]->resize(352, 288);
            m_windows[i]->show();
            Pelk_Client_CreatePlayWindow(i, static_cast<uintptr_t>(m_windows[i]->winId()), 0);
        }
    }

    // Waits until the window opened the device's channel and reported its picture size.
    void ExpectPlaying(int wnd, int channel, int stream, int width, int height)
    {
        const int device = m_device;
        ASSERT_TRUE(m_log.WaitFor([=](const Event& e) {
            return e.type == 2 && e.kind == 0 && e.a == device && e.b == channel && e.c == stream && e.d == 0;
        }));
        ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, channel, wnd)));
        ASSERT_TRUE(m_log.WaitFor(Is(3, 7, wnd, width, height)));
    }

    static int Colours(const QImage& image, const QRect& area)
    {
        QSet<QRgb> seen;
        for (int y = area.top(); y <= area.bottom(); y += 4) {
            for (int x = area.left(); x <= area.right(); x += 4)
                seen.insert(image.pixel(x, y));
        }
        return seen.size();
    }

    CMonitorMdl* Module() const
    {
        CMessageHub* hub = CMessageHub::Existing();
        CLogicMdl* router = hub ? hub->ExistingLogicMdl() : nullptr;
        return router ? dynamic_cast<CMonitorMdl*>(router->GetModule(MODULE_MONITOR)) : nullptr;
    }

    std::unique_ptr<QWidget> m_windows[2];
};

// The simulator's device also answers as an ONVIF (with the RTSP server behind it), an HCNetSDK
// and a dhnetsdk device; each is added by its own name of the loopback host, since the library
// keeps one device per address.
class LiveEveryVendor : public LivePreview
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        m_rtspStarted = CRtspServer::Available() && m_rtsp.Start();
        m_simOptions.portOptions << QStringLiteral("--hcnet-port") << QStringLiteral("--dhnet-port");
        if (m_rtspStarted) {
            m_simOptions.portOptions << QStringLiteral("--onvif-port");
            m_simOptions.extra << QStringLiteral("--rtsp-url") << m_rtsp.Url();
        }
        LivePreview::SetUp();
        m_onvifPort = m_sim.OptionPort(QStringLiteral("--onvif-port"));
        m_hcPort = m_sim.OptionPort(QStringLiteral("--hcnet-port"));
        m_dhPort = m_sim.OptionPort(QStringLiteral("--dhnet-port"));
    }
    int AddLoggedIn(const char* address, int port, int vendor, const char* name)
    {
        const int id = Pelk_Client_AddDeviceByIP(address, port, "admin", "admin", vendor, name, 0);
        EXPECT_GT(id, 0) << name;
        if (id > 0) {
            EXPECT_TRUE(m_log.WaitFor([id](const Event& e) {
                return e.type == 1 && e.kind == 3 && e.a == id && e.c > 0;
            })) << name
                << " logs in";
        }
        return id;
    }

    CRtspServer m_rtsp;
    bool m_rtspStarted = false;
    int m_onvifPort = 0;
    int m_hcPort = 0;
    int m_dhPort = 0;
};

} // namespace

TEST_F(LiveEveryVendor, EachVendorsWindowPlaysAndReportsItsPictureSize)
{
    struct Case {
        const char* name;
        const char* address;
        int port;
        int vendor;
    };
    QList<Case> cases{{"HCNet", "127.1", m_hcPort, 2}, {"DhNet", "127.0.1", m_dhPort, 3}};
    if (m_rtspStarted)
        cases.append({"Onvif", "localhost", m_onvifPort, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int device = AddLoggedIn(c.address, c.port, c.vendor, c.name);
        ASSERT_GT(device, 0);
        {
            std::lock_guard<std::mutex> lock(m_log.mutex);
            m_log.events.clear();
        }
        Pelk_Client_StartPreview(device, 0, 0, 0, 0);
        ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, 0, 0)));
        ASSERT_TRUE(
            m_log.WaitFor([](const Event& e) { return e.type == 3 && e.kind == 7 && e.a == 0 && e.b > 0 && e.c > 0; }));
        int width = 0, height = 0;
        ASSERT_EQ(Pelk_Client_GetVideoSize(0, &width, &height), 1);
        EXPECT_GE(m_log.Count(Is(3, 7, 0, width, height)), 1) << "the size reported is the window's";
        const QRect video(0, 0, 352, 288);
        EXPECT_TRUE(waitUntil([&] { return Colours(m_windows[0]->grab().toImage(), video) > 4; })) << "a picture shows";
        Pelk_Client_StopPreviewByWnd(0);
        ASSERT_TRUE(m_log.WaitFor(Is(3, 1, device, 0, 0)));
    }
    if (!m_rtspStarted)
        GTEST_SKIP() << "no RTSP server here: the ONVIF device was left out";
}

// An ONVIF device of several sources that an earlier version kept as a camera (type 2 with its
// channel count in devices.db) is a device with channels again once it logs in after its user
// logged in anew, in the library's record and in the stored file.
TEST_F(LiveEveryVendor, AnOnvifDeviceStoredAsACameraHasItsChannelsAfterItsNextLogin)
{
    if (!m_rtspStarted)
        GTEST_SKIP() << "no RTSP server here: the simulator has no ONVIF device";
    const int device = AddLoggedIn("localhost", m_onvifPort, 1, "Onvif");
    ASSERT_GT(device, 0);
    const QString file = m_base.Path() + QStringLiteral("/data/users/admin/devices.db");
    // The type and channel count the file holds for the device; -1 when it cannot be read.
    const auto stored = [&](const char* column) {
        int value = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stored-kind"));
            db.setDatabaseName(file);
            QSqlQuery query(db);
            if (db.open()
                && query.exec(
                    QStringLiteral("select %1 from Devices where ID = %2").arg(QLatin1String(column)).arg(device))
                && query.next())
                value = query.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("stored-kind"));
        return value;
    };
    const int sources = m_simOptions.channels;
    ASSERT_GT(sources, 1);
    Pelk_DeviceInfo record;
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(device, &record), 1);
    EXPECT_EQ(record.DeviceType, 0);
    EXPECT_EQ(record.AnalogChan, sources);

    // Another user's session, meanwhile the file is written as the earlier version left it.
    ASSERT_GT(Pelk_Client_AddUser("other", "pw", 65535), 0);
    ASSERT_EQ(Pelk_Client_UserLogin("other", "pw", 0, nullptr), 1);
    CClientContext::Existing()->WaitLoadAll(30000);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-kind"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("update Devices set DeviceType = 2 where ID = %1").arg(device)));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-kind"));
    ASSERT_EQ(stored("DeviceType"), 2);
    {
        std::lock_guard<std::mutex> lock(m_log.mutex);
        m_log.events.clear();
    }

    ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
    CClientContext::Existing()->WaitLoadAll(30000);
    ASSERT_TRUE(
        m_log.WaitFor([device](const Event& e) { return e.type == 1 && e.kind == 3 && e.a == device && e.c > 0; }));
    ASSERT_EQ(Pelk_Client_GetDeviceInfo(device, &record), 1);
    EXPECT_EQ(record.DeviceType, 0);
    EXPECT_EQ(record.AnalogChan, sources);
    EXPECT_TRUE(waitUntil([&] { return stored("DeviceType") == 0; })) << stored("DeviceType");
    EXPECT_EQ(stored("AnalogChan"), sources);
}

TEST_F(LiveEveryVendor, ARecordSearchOnADeviceWithoutRecordsIsAnsweredNotSupported)
{
    const int device = AddLoggedIn("127.1", m_hcPort, 2, "HCNet");
    ASSERT_GT(device, 0);
    ASSERT_EQ(Pelk_Client_QueryDeviceRecord(device, 0, 0, 2000000000, 0, 1), 0);
    EXPECT_TRUE(m_log.WaitFor(Is(1, 12, device, 0, PELK_ERR_NOT_SUPPORTED)));
}

// A PTZ command the SDK of the window's device cannot carry is refused as the operator asks for
// it, and nothing reaches the device: an HCNet device has no PTZ, a dhnet device moves but keeps
// no presets or cruises. What the SDK can do still goes through.
TEST_F(LiveEveryVendor, PtzCommandsTheDevicesSdkLacksAreRefusedAtOnce)
{
    const int hcnet = AddLoggedIn("127.1", m_hcPort, 2, "HCNet");
    const int dhnet = AddLoggedIn("127.0.1", m_dhPort, 3, "DhNet");
    ASSERT_GT(hcnet, 0);
    ASSERT_GT(dhnet, 0);
    Pelk_Client_StartPreview(hcnet, 0, 0, 0, 0);
    Pelk_Client_StartPreview(dhnet, 1, 0, 0, 0);
    ASSERT_TRUE(m_log.WaitFor(Is(3, 0, hcnet, 0, 0)));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 0, dhnet, 0, 1)));
    const auto ptzCount = [&] { return m_sim.Control(QStringLiteral("ptz")).section(QLatin1Char(' '), 1, 1).toInt(); };

    struct Case {
        const char* what;
        int wnd;
        int command;
        int value2;
    };
    const Case refused[] = {
        {"HCNet up", 0, 0, 0},          {"HCNet zoom", 0, 9, 0},        {"HCNet go to preset", 0, 19, 3},
        {"dhnet set preset", 1, 17, 3}, {"dhnet run cruise", 1, 28, 1},
    };
    const int before = ptzCount();
    for (const Case& c : refused)
        EXPECT_EQ(Pelk_Client_SendPTZCommand(c.wnd, c.command, 5, c.value2), PELK_ERR_NOT_SUPPORTED) << c.what;

    // An accepted move after the refused ones: once it has arrived, a refused one would have too.
    EXPECT_EQ(Pelk_Client_SendPTZCommand(1, 0, 5, 0), 1) << "dhnet up";
    EXPECT_TRUE(waitUntil([&] { return ptzCount() > before; }));
    EXPECT_EQ(ptzCount(), before + 1);
    EXPECT_EQ(m_sim.Control(QStringLiteral("ptz")).section(QLatin1Char(' '), 2, 3), QStringLiteral("0 0"));
}

// An ONVIF camera whose audio cannot be played (Opus) refuses the sound of its window with that
// reason and names the format, and the window's sound stays off; one whose mu-law is played
// switches it on (on a computer with a sound output; this one plays to nothing).
TEST_F(LiveEveryVendor, SoundOfAStreamWhoseAudioCannotBePlayedIsRefusedWithItsReason)
{
    if (!m_rtspStarted)
        GTEST_SKIP() << "no RTSP server here";
    qputenv("RENDAX_AUDIO_OUTPUT", "none");
    struct OutputBack {
        ~OutputBack() { qunsetenv("RENDAX_AUDIO_OUTPUT"); }
    } outputBack;
    struct Case {
        const char* audio;
        const char* address; // one device per address: each case has its own name of the host
        int result;          // of the sound report
        int sounding;        // Pelk_Client_isSounding afterwards
        int format;          // the audio format the report names
    };
    for (const Case& c : {Case{"opus", "localhost", PELK_ERR_AUDIO_FORMAT, 0, PELK_AUDIO_FORMAT_OPUS},
                          Case{"mulaw", "127.1", -1, 1, PELK_AUDIO_FORMAT_UNNAMED}}) {
        SCOPED_TRACE(c.audio);
        CRtspServer rtsp;
        CRtspServer::Options options;
        options.audio = QString::fromLatin1(c.audio);
        ASSERT_TRUE(rtsp.Start(options)) << rtsp.Output().toStdString();
        CDeviceSimulator camera;
        CDeviceSimulator::Options cameraOptions;
        cameraOptions.portOptions << QStringLiteral("--onvif-port");
        cameraOptions.extra << QStringLiteral("--rtsp-url") << rtsp.Url();
        ASSERT_TRUE(camera.Start(cameraOptions)) << camera.Output().toStdString();
        const int device = AddLoggedIn(c.address, camera.OptionPort(QStringLiteral("--onvif-port")), 1, c.audio);
        ASSERT_GT(device, 0);
        Pelk_Client_StartPreview(device, 1, 0, 0, 0);
        ASSERT_TRUE(m_log.WaitFor(Is(3, 0, device, 0, 1)));
        EXPECT_EQ(Pelk_Client_OpenSound(1), PELK_OK);
        ASSERT_TRUE(m_log.WaitFor([device](const Event& e) { return e.type == 3 && e.kind == 19 && e.a == device; }));
        {
            std::lock_guard<std::mutex> lock(m_log.mutex);
            const auto report = std::find_if(m_log.events.rbegin(), m_log.events.rend(), [device](const Event& e) {
                return e.type == 3 && e.kind == 19 && e.a == device;
            });
            EXPECT_EQ(report->p1, c.result);
            EXPECT_EQ(report->c, c.sounding);
            EXPECT_EQ(report->format, c.format) << "a refusal names the format, so the operator learns what to set";
            EXPECT_EQ(report->d, 1) << "the window that asked";
        }
        EXPECT_EQ(Pelk_Client_isSounding(1), c.sounding);
        Pelk_Client_CloseSound(1);
        Pelk_Client_StopPreviewByWnd(1);
        ASSERT_TRUE(m_log.WaitFor(Is(3, 1, device, 0, 1)));
    }
}

TEST_F(LivePreview, WindowsPlayDrawBeneathTheirWidgetsAndStop)
{
    QLabel* label = new QLabel(QStringLiteral("over the video"), m_windows[0].get());
    label->setStyleSheet(QStringLiteral("background: rgb(255, 0, 255); color: black;"));
    label->move(8, 8);
    label->show();
    Pelk_Client_StartPreview(m_device, 0, 0, 0, 0);
    Pelk_Client_StartPreview(m_device, 1, 1, 1, 0);
    ExpectPlaying(0, 0, 0, 352, 288);
    ExpectPlaying(1, 1, 1, 176, 144);

    // The test picture shows beside the label, and the label stays on top of it.
    QWidget& window = *m_windows[0];
    const QRect video(0, 100, 352, 188);
    EXPECT_TRUE(waitUntil([&] { return Colours(window.grab().toImage(), video) > 4; }));
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(shot.pixel(label->x() + 2, label->y() + 2), qRgb(255, 0, 255));

    const QString picture = m_base.Path() + QStringLiteral("/shots/window0.bmp");
    ASSERT_EQ(Pelk_Client_CaptureByWnd(0, 0, picture.toUtf8().constData()), 1);
    ASSERT_TRUE(waitUntil([&] { return !QImage(picture).isNull(); }));
    EXPECT_EQ(QImage(picture).size(), QSize(352, 288));

    Pelk_ColorInfo colour{80, 70, 60, 50};
    Pelk_Client_SetColorInfo(0, &colour);
    Pelk_ColorInfo back;
    EXPECT_TRUE(waitUntil([&] {
        Pelk_Client_GetColorInfo(0, &back);
        return back.brightness == 80 && back.contrast == 70 && back.saturation == 60 && back.hue == 50;
    }));
    const int32_t region[2] = {0, 0};
    const int32_t second[2] = {4096, 4096};
    EXPECT_EQ(Pelk_Client_DisplayRegion(0, region, second, 0, 0, 1), 1);

    Pelk_Client_StopPreviewByWnd(0);
    ASSERT_TRUE(m_log.WaitFor(Is(3, 1, m_device, 0, 0)));
    EXPECT_EQ(Pelk_Client_IsWindowPlaying(0), 0);
}

TEST_F(LivePreview, ReopeningAChannelInAnotherWindowClosesTheFirstWindowsChannel)
{
    Pelk_Client_StartPreview(m_device, 0, 2, 0, 0);
    ExpectPlaying(0, 2, 0, 352, 288);
    Pelk_Client_StartPreview(m_device, 1, 2, 0, 0);
    ASSERT_TRUE(m_log.WaitFor(Is(3, 0, m_device, 2, 1)));
    ASSERT_TRUE(m_log.WaitFor(Is(3, 7, 1, 352, 288)));
    int width = 0;
    int height = 0;
    CDecodeChannel* first = ProcessDecodePool()->GetChannel(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->GetPictureSize(0, &width, &height) && width > 0) << "window 0 still decodes";
}

TEST_F(LivePreview, ASnapshotOfAChannelNotPlayingLeavesNoSession)
{
    const QString picture = m_base.Path() + QStringLiteral("/shots/channel3.bmp");
    ASSERT_EQ(Pelk_Client_CaptureByChannel(m_device, 3, 0, picture.toUtf8().constData()), 1);
    ASSERT_TRUE(m_log.WaitFor([device = m_device](const Event& e) {
        return e.type == 3 && e.kind == 2 && e.a == device && e.b == 3 && e.c == -1;
    }));
    EXPECT_EQ(QImage(picture).size(), QSize(352, 288));
    ASSERT_NE(Module(), nullptr);
    EXPECT_EQ(Module()->SessionCount(), 0u);
}

namespace {

// An ONVIF camera as they come from the field, behind the simulator's ONVIF device: an older
// codec, a D1 picture of pixels that are not square.
struct FieldCamera {
    const char* name;
    const char* video;
    const char* sar;
    const char* pattern;
    bool interlaced = false;
};

void PrintTo(const FieldCamera& camera, std::ostream* out)
{
    *out << camera.name;
}

class LiveFieldCamera : public LivePreview, public ::testing::WithParamInterface<FieldCamera>
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        REQUIRE_RTSP_SERVER();
        CRtspServer::Options options;
        options.video = QString::fromLatin1(GetParam().video);
        options.sar = QString::fromLatin1(GetParam().sar);
        options.pattern = QString::fromLatin1(GetParam().pattern);
        options.interlaced = GetParam().interlaced;
        ASSERT_TRUE(m_rtsp.Start(options)) << m_rtsp.Output().toStdString();
        m_simOptions.portOptions << QStringLiteral("--onvif-port");
        m_simOptions.extra << QStringLiteral("--rtsp-url") << m_rtsp.Url();
        LivePreview::SetUp();
    }

    // Adds the camera and plays its main stream in window 0; the device, or 0 or less.
    int PlayInWindowZero()
    {
        const int port = m_sim.OptionPort(QStringLiteral("--onvif-port"));
        const int device = Pelk_Client_AddDeviceByIP("localhost", port, "admin", "admin", 1, "Field camera", 0);
        EXPECT_GT(device, 0);
        EXPECT_TRUE(
            m_log.WaitFor([device](const Event& e) { return e.type == 1 && e.kind == 3 && e.a == device && e.c > 0; }));
        Pelk_Client_StartPreview(device, 0, 0, 0, 0);
        EXPECT_TRUE(m_log.WaitFor(Is(3, 0, device, 0, 0)));
        EXPECT_TRUE(m_log.WaitFor(Is(3, 7, 0, 704, 576)));
        return device;
    }

    CRtspServer m_rtsp;
};

// A recorder's analog channel: interlaced H.264 of a moving ball.
class LiveInterlacedCamera : public LiveFieldCamera
{
};

} // namespace

// The camera's only profile is MJPEG or MPEG-4 Part 2, or its D1 picture has 12:11 pixels: the
// window plays it, reports the picture's own size, and shows it at 4:3, letterboxed in a 352 x
// 288 tile with black bars of 12 rows above and below (an 11:9 picture would fill the tile).
TEST_P(LiveFieldCamera, PlaysAndShowsTheD1PictureAtFourToThree)
{
    const int device = PlayInWindowZero();
    ASSERT_GT(device, 0);

    QWidget& window = *m_windows[0];
    const auto lit = [](const QImage& image, int y) {
        int count = 0;
        for (int x = 8; x < image.width() - 8; x += 8)
            count += qGray(image.pixel(x, y)) > 40 ? 1 : 0;
        return count;
    };
    // The picture reaches from row 12 to row 275; the bars are black.
    EXPECT_TRUE(waitUntil([&] {
        const QImage shot = window.grab().toImage();
        return Colours(shot, QRect(0, 100, 352, 88)) > 4 && lit(shot, 16) > 10 && lit(shot, 271) > 10
            && lit(shot, 4) == 0 && lit(shot, 283) == 0;
    })) << "shown 4:3 between black bars";
    Pelk_Client_StopPreviewByWnd(0);
    ASSERT_TRUE(m_log.WaitFor(Is(3, 1, device, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(OlderCodecsAndAspect, LiveFieldCamera,
                         ::testing::Values(FieldCamera{"Mjpeg", "mjpeg", "", "smpte"},
                                           FieldCamera{"Mpeg4", "mpeg4", "12/11", ""},
                                           FieldCamera{"H264Sar12To11", "h264", "12/11", "smpte"}),
                         [](const ::testing::TestParamInfo<FieldCamera>& info) {
                             return std::string(info.param.name);
                         });

// The ball of a recorder's interlaced analog channel, shown in a tile of the picture's own size:
// its edges show no comb in any of the pictures grabbed while it moves.
TEST_P(LiveInterlacedCamera, ShowsMovingEdgesWithoutCombs)
{
    m_windows[0]->resize(704, 576);
    const int device = PlayInWindowZero();
    ASSERT_GT(device, 0);
    QWidget& window = *m_windows[0];
    const auto ballShows = [](const QImage& image) {
        int lit = 0;
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                lit += qGray(image.pixel(x, y)) > 128 ? 1 : 0;
        return lit > 20;
    };
    QImage first;
    ASSERT_TRUE(waitUntil([&] { return ballShows(first = window.grab().toImage()); }));
    QImage later;
    ASSERT_TRUE(waitUntil([&] { return ballShows(later = window.grab().toImage()) && later != first; }))
        << "the ball moves";
    EXPECT_LT(CombedPixels(later), 40);
    Pelk_Client_StopPreviewByWnd(0);
    ASSERT_TRUE(m_log.WaitFor(Is(3, 1, device, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Interlaced, LiveInterlacedCamera,
                         ::testing::Values(FieldCamera{"H264Interlaced", "h264", "", "ball", true}),
                         [](const ::testing::TestParamInfo<FieldCamera>& info) {
                             return std::string(info.param.name);
                         });
