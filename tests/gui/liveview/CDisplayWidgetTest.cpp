// The display area as an operator without the PTZ right sees it (the PTZ button shows
// "No Power!" and no panel), and the tile menu of the live and the playback display areas.
#include "liveview/CDisplayWidget.h"
#include "liveview/CMonitorWidget.h"
#include "liveview/CPtzCtrlPanel.h"
#include "liveview/CVideoWnd.h"
#include "ground/CGlobalLogic.h"
#include "ground/CLiveLayoutModel.h"
#include "widgets/CModelManager.h"
#include "widgets/FancyMessageBox.h"

#include "CTempBaseFolder.h"
#include "../ground/FacadeTestSupport.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ViewerEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(s_base->IsValid());
        CGlobalLogic* facade = CGlobalLogic::instance();
        ASSERT_NE(facade, nullptr);
        ASSERT_EQ(loginAndWaitForStores(QStringLiteral("admin"), QStringLiteral("tovek")), 1);
        // Live view (bit 0) and playback (bit 1), not PTZ (bit 2).
        ASSERT_GT(facade->addUser(QStringLiteral("viewer"), QStringLiteral("watch"), 0x3), 0);
        ASSERT_EQ(loginAndWaitForStores(QStringLiteral("viewer"), QStringLiteral("watch")), 1);
    }
    void TearDown() override
    {
        CGlobalLogic::destroyInstance();
        s_base.reset();
    }

private:
    static inline std::unique_ptr<CTempBaseFolder> s_base = std::make_unique<CTempBaseFolder>();
};

[[maybe_unused]] const auto* const g_displayWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new ViewerEnvironment);

} // namespace

TEST(DisplayRights, PtzButtonWithoutThePtzRightShowsNoPanel)
{
    const CUserSwitch viewer(QStringLiteral("viewer"), QStringLiteral("watch"));
    ASSERT_TRUE(viewer.switched());
    ASSERT_FALSE(CGlobalLogic::instance()->getUserPower(2));
    CDisplayWidget display(CGlobalLogic::instance(), *CModelManager::instance()->trees(), nullptr,
                           CDisplayWidget::LiveTiles, 0, 4);
    display.resize(800, 600);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    CVideoWnd* grid = display.videoWnd();
    void* handle = grid->wndHandleAt(1);
    grid->layoutModel()->opened(1, 1, 1); // playing: the tile's tool bar shows
    auto* tile = qobject_cast<CMonitorWidget*>(grid->wndWidget(handle));
    ASSERT_NE(tile, nullptr);
    FancyMessageBox::showMessage(QStringLiteral("-"));
    QTest::mouseClick(tile->ptzButton(), Qt::LeftButton);
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("No Power!"));
    EXPECT_FALSE(grid->ptzPanel()->isVisible());
    EXPECT_EQ(grid->activeWndIndex(), 1) << "the click still made the tile active";
}

namespace {

// The entries of the menu a right click in tile `index` opens (the menu is closed unused).
QStringList tileMenu(CDisplayWidget& display, int index)
{
    QStringList entries;
    const auto connection = QObject::connect(&display, &CDisplayWidget::menuAboutToShow, &display, [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            entries << action->text() + (action->isCheckable() ? QStringLiteral("[]") : QString());
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    auto* tile = display.videoWnd()->wndWidget(display.videoWnd()->wndHandleAt(index));
    QWidget* area = tile->findChild<QWidget*>(QStringLiteral("CSubWidget"));
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    QObject::disconnect(connection);
    return entries;
}

} // namespace

TEST(DisplayMenu, EntriesDependOnTheKindAndThePlayingTile)
{
    enum State { Idle, Playing, Lost, Reconnecting };
    struct Case {
        const char* what;
        int kind;
        int base;
        State state;
        QStringList expected;
    };
    // A tile that holds a camera names it and offers Close: a lost or reconnecting one has no
    // tool bar, and its menu is the operator's way to it.
    const Case cases[] = {
        {"live, idle tile", CDisplayWidget::LiveTiles, 64, Idle, {"Close All Video"}},
        {"live, playing tile",
         CDisplayWidget::LiveTiles,
         64,
         Playing,
         {"Gate", "Close", "Close All Video", "Digital Zoom[]"}},
        {"live, lost tile", CDisplayWidget::LiveTiles, 64, Lost, {"Gate", "Close", "Close All Video"}},
        {"live, reconnecting tile", CDisplayWidget::LiveTiles, 64, Reconnecting, {"Gate", "Close", "Close All Video"}},
        {"playback, idle tile", CDisplayWidget::PlaybackTiles, 256, Idle, {}},
        {"playback, playing tile", CDisplayWidget::PlaybackTiles, 256, Playing, {"Digital Zoom[]", "Audio[]"}},
    };
    for (const Case& c : cases) {
        CDisplayWidget display(CGlobalLogic::instance(), *CModelManager::instance()->trees(), nullptr, c.kind, c.base,
                               4);
        display.resize(800, 600);
        display.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
        EXPECT_EQ(display.createdPlayWindows(), 4) << c.what;
        CVideoWnd* grid = display.videoWnd();
        grid->setTitleSource([](int, int) { return QStringLiteral("Gate"); });
        CLiveLayoutModel* layout = grid->layoutModel();
        switch (c.state) {
        case Idle:
            break;
        case Playing:
            layout->opened(2, 1, 2);
            break;
        case Lost:
            layout->opened(2, 1, 2);
            layout->lost(2, 1, 2, 0);
            break;
        case Reconnecting:
            layout->ask(2, 1, 2, 0);
            layout->reconnecting(2, 1, 2, -1);
            break;
        }
        EXPECT_EQ(tileMenu(display, 2), c.expected) << c.what;
    }
}

// Close in a lost tile's menu stops that tile's window, as its tool bar's Close would.
TEST(DisplayMenu, CloseInALostTilesMenuStopsItsWindow)
{
    CDisplayWidget display(CGlobalLogic::instance(), *CModelManager::instance()->trees(), nullptr,
                           CDisplayWidget::LiveTiles, 64, 4);
    display.resize(800, 600);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    CLiveLayoutModel* layout = display.videoWnd()->layoutModel();
    layout->opened(3, 1, 2);
    layout->lost(3, 1, 2, 0);
    QList<int> stopped;
    QObject::connect(&display, &CDisplayWidget::stopVideo, &display, [&](int window) { stopped << window; });
    const auto connection = QObject::connect(&display, &CDisplayWidget::menuAboutToShow, &display, [&](QMenu* menu) {
        QTimer::singleShot(0, menu, [menu] {
            for (QAction* action : menu->actions())
                if (action->text() == QLatin1String("Close"))
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        });
    });
    auto* tile = display.videoWnd()->wndWidget(display.videoWnd()->wndHandleAt(3));
    QWidget* area = tile->findChild<QWidget*>(QStringLiteral("CSubWidget"));
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    QObject::disconnect(connection);
    EXPECT_EQ(stopped, QList<int>{67});
}

// The windows of an "open all" are reported open together and shown a few per turn of the event
// loop: every report still reaches its tile, a later report for a window replaces one not shown
// yet, and a close cancels one not shown yet.
TEST(DisplayOpened, ABurstOfOpenReportsReachesEveryTile)
{
    constexpr int kBase = 64;
    constexpr int kTiles = 64;
    constexpr int kDevice = 9;
    CDisplayWidget display(CGlobalLogic::instance(), *CModelManager::instance()->trees(), nullptr,
                           CDisplayWidget::LiveTiles, kBase, kTiles);
    display.resize(1280, 800);
    display.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&display));
    CVideoWnd* grid = display.videoWnd();
    const auto playing = [&](int index) { return grid->wndWidget(grid->wndHandleAt(index))->isPlaying(); };

    for (int index = 0; index < kTiles; ++index)
        display.onVideoOpened(kBase + index, TileBinding::pack(kDevice, index));
    display.onVideoOpened(kBase + 5, TileBinding::pack(kDevice, 40));
    display.onCloseVideo(kBase + 7);
    // Tiles are shown in order: once the last one plays, every report has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return playing(kTiles - 1); }, 10000));
    for (int index = 0; index < kTiles; ++index) {
        const int channel = index == 5 ? 40 : index;
        EXPECT_EQ(playing(index), index != 7) << "tile " << index;
        EXPECT_EQ(display.wndBinding(index), index == 7 ? 0 : TileBinding::pack(kDevice, channel)) << "tile " << index;
    }
    for (int index = 0; index < kTiles; ++index)
        display.onCloseVideo(kBase + index);
}
