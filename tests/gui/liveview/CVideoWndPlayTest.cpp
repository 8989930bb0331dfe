// Tiles of a 16-tile grid playing channels of the simulated device through the real library and
// player: a tile's key is given to the player as its play window, the player draws the
// simulator's test picture into the tile's video surface, and the idle picture shows in a tile
// that plays nothing.
#include "../ground/FacadeTestSupport.h"
#include "CFacadeSpy.h"

#include "CDeviceSimulator.h"
#include "DoubleClick.h"
#include "PaintedImage.h"
#include "WaitUntil.h"

#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "ground/CAppSettings.h"
#include "ground/CSkin.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

[[maybe_unused]] const auto* const g_videoWndPlayEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kVideoWndBudgetMs = 30000;

class VideoWndPlay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        // The shipped skin's idle picture, from the source tree.
        loadSkin(QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath(), QStringLiteral("default"));
        m_facade = CGlobalLogic::instance();
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
        CFacadeSpy connected(m_facade, &CGlobalLogic::deviceConnected);
        m_device =
            m_facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), m_sim.Port(), QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Sim"), 0, true);
        ASSERT_GT(m_device, 0);
        ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty(); }, kVideoWndBudgetMs));

        m_manager = std::make_unique<CVideoWnd>();
        m_manager->initWindows(CVideoWnd::MonitorTile, 64, 6);
        // The tiles view the first live page's model, as that page's display makes them: the
        // facade writes the library's reports about windows 0 … 63 into it.
        m_manager->setLayoutModel(CGlobalData::instance()->liveLayout(0));
        m_manager->SetShowWndNum(16);
        m_manager->resize(1056, 864);
        m_manager->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_manager.get()));
    }
    void TearDown() override
    {
        m_manager.reset();
        if (m_device > 0)
            m_facade->removeDevice(m_device);
        CGlobalData::instance()->reset();
        m_sim.Stop();
    }
    QImage surfaceShot(int index) const
    {
        CVideoWidget* tile = m_manager->wndWidget(m_manager->wndHandleAt(index));
        // Through the render area: its idle picture shows wherever the player draws nothing.
        QSubWidget* area = tile->renderArea();
        return area->grab(area->videoFrame()->geometry()).toImage();
    }

    CDeviceSimulator m_sim;
    CGlobalLogic* m_facade = nullptr;
    int m_device = 0;
    std::unique_ptr<CVideoWnd> m_manager;
};

TEST_F(VideoWndPlay, PlayingTileShowsTheSimulatorsPictureNotTheIdleOne)
{
    const QRgb idle = qRgb(36, 41, 50);
    const QImage before = surfaceShot(0);
    ASSERT_FALSE(before.isNull());
    EXPECT_EQ(before.pixel(before.width() / 2, before.height() / 2), idle);

    // Four channels in tiles smaller than the pictures: the player shrinks them to odd sizes.
    for (int wnd = 0; wnd < 4; ++wnd) {
        m_facade->createPlayWindow(wnd, reinterpret_cast<uintptr_t>(m_manager->wndHandleAt(wnd)), 0);
        ASSERT_EQ(m_facade->startPreview(m_device, wnd, wnd, 0), 1);
    }
    // The player draws the first picture on its own; the library's answer that binds the tile to
    // the channel reaches the GUI thread as an event, which may come a moment later.
    for (int wnd = 0; wnd < 4; ++wnd) {
        EXPECT_TRUE(waitUntil([&] { return sampledColours(surfaceShot(wnd)) > 4; }, kVideoWndBudgetMs)) << wnd;
        EXPECT_TRUE(waitUntil([&] { return m_manager->isChannelShown(m_device, wnd); }, kVideoWndBudgetMs)) << wnd;
    }
    const QImage playing = surfaceShot(0);
    EXPECT_NE(playing.pixel(playing.width() / 2, playing.height() / 2), idle);
    // A tile that plays nothing keeps its idle picture.
    const QImage other = surfaceShot(5);
    EXPECT_EQ(other.pixel(other.width() / 2, other.height() / 2), idle);

    m_facade->stopPreviewByWnd(0);
    EXPECT_TRUE(
        waitUntil([&] { return !m_manager->wndWidget(m_manager->wndHandleAt(0))->isPlaying(); }, kVideoWndBudgetMs));
    EXPECT_TRUE(waitUntil(
        [&] {
            const QImage shot = surfaceShot(0);
            return shot.pixel(shot.width() / 2, shot.height() / 2) == idle;
        },
        kVideoWndBudgetMs));
}

} // namespace

namespace {

// Monitor/AutoStream lives in the logged-in user's settings file: with it on, each double-click
// asks for the stream that suits the layout it leaves behind.
TEST(VideoWndAutoStream, DoubleClickAsksForTheStreamOfTheNewLayout)
{
    CAppSettings::setAutoStream(true);
    CVideoWnd manager;
    manager.initWindows(CVideoWnd::MonitorTile, 64, 6);
    manager.SetShowWndNum(4);
    manager.resize(640, 480);
    manager.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&manager));
    QSignalSpy stream(&manager, &CVideoWnd::sig_DoubleClickChangedStreamType);
    QSubWidget* area = manager.wndWidget(manager.wndHandleAt(2))->renderArea();
    doubleClickAt(area, area->rect().center());
    doubleClickAt(area, area->rect().center());
    manager.SetShowWndNum(1);
    QSubWidget* single = manager.wndWidget(manager.wndHandleAt(0))->renderArea();
    doubleClickAt(single, single->rect().center());
    ASSERT_EQ(stream.count(), 3);
    EXPECT_EQ(stream[0][0].value<void*>(), manager.wndHandleAt(2));
    EXPECT_EQ(stream[0][1].toInt(), 2);
    EXPECT_EQ(stream[1][1].toInt(), 0);
    EXPECT_EQ(stream[2][1].toInt(), 1);

    CAppSettings::setAutoStream(false);
    stream.clear();
    doubleClickAt(single, single->rect().center());
    EXPECT_EQ(stream.count(), 0);
}

} // namespace
