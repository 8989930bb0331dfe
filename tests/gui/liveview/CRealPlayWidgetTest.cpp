// The live-view page over the real library, player and simulated devices: a local operator in
// a throw-away base folder, channels double-clicked in the page's own device tree, the tiles'
// buttons, the panel's split and function buttons and the questions answered as an operator
// would.
#include "../shell/OperatorEnvironment.h"
#include "AnswerBox.h"
#include "RecordFolders.h"
#include "CFacadeSpy.h"
#include "devicemanager/CDeviceEditDlg.h"
#include "liveview/CAddViewProjectDlg.h"
#include "liveview/CColorControlWidget.h"
#include "liveview/CCaptureDialog.h"
#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CDisplayWidget.h"
#include "ground/CLiveLayoutModel.h"
#include "liveview/CMonitorWidget.h"
#include "liveview/CPtzCtrlPanel.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/CRubberBandOverlay.h"
#include "liveview/CVToolBtnPanel.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "recordplan/CRecordSettings.h"

#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "ground/CAutoCapture.h"
#include "shell/CFuncWidgetManager.h"
#include "ground/CGlobalData.h"
#include "ground/CGlobalLogic.h"
#include "ground/COperatorNotice.h"
#include "ground/ILiveViewPages.h"
#include "ground/CSkin.h"
#include "ground/CSqlLogManager.h"
#include "ground/CTalkWatch.h"
#include "ground/FieldText.h"
#include "widgets/CMessageBox.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CMyListView.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include "AviProbe.h"
#include "CDeviceSimulator.h"
#include "CRtspServer.h"
#include "DoubleClick.h"
#include "FullDiskRun.h"
#include "PaintedImage.h"
#include "CTempBaseFolder.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QScopeGuard>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QGroupBox>
#include <QSet>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QSlider>
#include <QSpinBox>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTime>
#include <QTimeEdit>
#include <QTest>
#include <QScrollBar>
#include <QTimer>
#include <QCheckBox>
#include <QToolButton>
#include <QToolTip>
#include <QTranslator>
#include <QWindow>

#include <climits>
#include <cmath>
#include <atomic>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

#include <dlfcn.h>

namespace {

constexpr int kRealPlayBudgetMs = 60000;

// The library's preview calls the program makes, counted on their way to the library: these
// definitions come before the library's for every caller in the test program.
std::atomic<int> g_previewStarts{0};
std::atomic<int> g_previewStops{0};
std::atomic<int> g_capturesAsked{0};

template <typename Function>
Function libraryFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int Pelk_Client_StartPreview(int deviceId, int wndNo, int channel, int stream, uint8_t keepPlaying)
{
    static const auto next = libraryFunction<int (*)(int, int, int, int, uint8_t)>("Pelk_Client_StartPreview");
    ++g_previewStarts;
    return next(deviceId, wndNo, channel, stream, keepPlaying);
}

extern "C" int Pelk_Client_StopPreview(int deviceId, int channel)
{
    static const auto next = libraryFunction<int (*)(int, int)>("Pelk_Client_StopPreview");
    ++g_previewStops;
    return next(deviceId, channel);
}

extern "C" int Pelk_Client_CaptureByWnd(int wndNo, int reserved, const char* path)
{
    static const auto next = libraryFunction<int (*)(int, int, const char*)>("Pelk_Client_CaptureByWnd");
    ++g_capturesAsked;
    return next(wndNo, reserved, path);
}

extern "C" int Pelk_Client_StopPreviewByWnd(int wndNo)
{
    static const auto next = libraryFunction<int (*)(int)>("Pelk_Client_StopPreviewByWnd");
    ++g_previewStops;
    return next(wndNo);
}

namespace {

class PageEnvironment : public OperatorEnvironment
{
protected:
    void prepare() override
    {
        // Talk takes a tone instead of a microphone and plays nothing.
        qputenv("RENDAX_AUDIO_INPUT", "tone:1000");
        qputenv("RENDAX_AUDIO_OUTPUT", "none");
        loadSkin(QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath(), QStringLiteral("default"));
    }
};

[[maybe_unused]] const auto* const g_realPlayWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new PageEnvironment);

QString toast()
{
    FancyMessageBox* box = FancyMessageBox::instance();
    return box ? box->text() : QString();
}

// Chooses `entry` in the next pop-up menu.
void chooseInNextPlayMenu(const QString& entry)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        ADD_FAILURE() << "no menu entry " << entry.toStdString();
        menu->close();
    });
    timer->start(20);
}

// A device of `channels` channels on its own loopback address (one device per address).
CDeviceSimulator::Options device(const char* address, int channels = 4)
{
    CDeviceSimulator::Options options;
    options.channels = channels;
    options.records = 0;
    options.extra = {QStringLiteral("--address"), QString::fromLatin1(address)};
    return options;
}

class LivePage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        m_facade = CGlobalLogic::instance();
        m_models = CModelManager::instance();
        CAppSettings::setAutoStream(false);
    }
    void TearDown() override
    {
        // Stopped first and removed once every window closed: the library drops a stop that
        // answers after its device went, and the next test's pages would find the window open.
        for (int id : m_devices)
            m_facade->stopPreviewAllChannels(id);
        EXPECT_TRUE(waitUntil(
            [this] {
                for (int wnd = 0; wnd < 256; ++wnd) {
                    int device = 0, channel = 0;
                    if (m_facade->getWndChannelInfo(wnd, &device, &channel) > 0)
                        return false;
                }
                return true;
            },
            kRealPlayBudgetMs));
        for (int id : m_devices)
            m_facade->removeDevice(id);
        m_pages.clear();
        CGlobalData::instance()->setTalkDevice(-1);
        // The pages' models outlive the pages: a refusal one test left on a tile would greet the
        // next test's page there, whatever order the tests run in.
        const CGlobalData* data = CGlobalData::instance();
        for (int pageIndex = 0; data->liveLayout(pageIndex); ++pageIndex) {
            CLiveLayoutModel* layout = data->liveLayout(pageIndex);
            for (int index = 0; index < layout->tileCount(); ++index)
                layout->clear(index);
        }
    }

    // Starts a simulated device and adds it; the id, once its channels are in the tree.
    int addDevice(CDeviceSimulator& sim, const char* address, int channels = 4)
    {
        if (!sim.Start(device(address, channels))) {
            ADD_FAILURE() << sim.Output().toStdString();
            return 0;
        }
        const int id =
            m_facade->addDevice(0, 0, QString::fromLatin1(address), sim.Port(), QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Sim %1").arg(QLatin1String(address)), 0, true);
        return connectedInTree(id, channels);
    }
    // The device just added, once the tree shows it connected (with `channels` rows, when not
    // -1) and it is removed after the test; 0 when either failed.
    int connectedInTree(int id, int channels)
    {
        if (id <= 0) {
            ADD_FAILURE() << "add " << id;
            return 0;
        }
        m_devices << id;
        const bool shown = waitUntil(
            [&] {
                const QStandardItem* item = m_models->trees()->findDeviceItem(ModelNo::DeviceTree, id);
                return item && item->data(ItemRole::Connected).toInt() == 1
                    && (channels < 0 || item->rowCount() == channels);
            },
            kRealPlayBudgetMs);
        EXPECT_TRUE(shown) << "device " << id << " connected in the tree";
        return shown ? id : 0;
    }
    // An ONVIF camera at `address` of `sources` video sources whose streams come from `rtsp`,
    // added as `name`; the id once it is connected (with a row per source when there are
    // several), else 0.
    int addOnvifCamera(CDeviceSimulator& sim, const CRtspServer& rtsp, const char* address, const QString& name,
                       int sources = 1)
    {
        CDeviceSimulator::Options options = device(address, sources);
        options.portOptions << QStringLiteral("--onvif-port");
        options.extra << QStringLiteral("--rtsp-url") << rtsp.Url();
        if (!sim.Start(options)) {
            ADD_FAILURE() << sim.Output().toStdString();
            return 0;
        }
        return connectedInTree(m_facade->addDevice(0, 0, QString::fromLatin1(address),
                                                   sim.OptionPort(QStringLiteral("--onvif-port")), QString(),
                                                   QStringLiteral("admin"), QStringLiteral("admin"), name, 1, true),
                               sources > 1 ? sources : -1);
    }
    CRealPlayWidget* makePage(int baseWindow)
    {
        auto page = std::make_unique<CRealPlayWidget>(m_facade, *m_models->trees(), *m_models->model(ModelNo::ViewList),
                                                      nullptr, baseWindow);
        page->resize(1280, 800);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        page->deviceTree()->tree()->view()->expandAll();
        m_pages.push_back(std::move(page));
        return m_pages.back().get();
    }
    // A new page over window 0 whose first tile plays the main stream (352 x 288) of channel 1 of
    // a simulated device at `address`, with the pictures it captures shown; null when it does
    // not play.
    CRealPlayWidget* playFirstChannel(CDeviceSimulator& sim, const char* address)
    {
        const int id = addDevice(sim, address);
        if (id <= 0)
            return nullptr;
        CFuncWidgetManager::instance(); // shows captured pictures
        CRealPlayWidget* page = makePage(0);
        emit page->deviceTree()->realPlay(id, 0, 0, 1);
        const bool shown = waitUntil([&] { return playing(page, 0); }, kRealPlayBudgetMs) && showsPicture(page, 0);
        EXPECT_TRUE(shown) << "the first tile plays";
        return shown ? page : nullptr;
    }
    static CVideoWnd* grid(CRealPlayWidget* page) { return page->displayWidget()->videoWnd(); }
    static CMonitorWidget* tile(CRealPlayWidget* page, int index)
    {
        return qobject_cast<CMonitorWidget*>(grid(page)->wndWidget(grid(page)->wndHandleAt(index)));
    }
    static bool playing(CRealPlayWidget* page, int index) { return tile(page, index)->isPlaying(); }
    // The talk frames the simulated device has heard.
    static int talkFrames(CDeviceSimulator& sim)
    {
        return sim.Control(QStringLiteral("talk")).section(QLatin1Char(' '), 1, 1).toInt();
    }
    static QImage surfaceShot(CRealPlayWidget* page, int index)
    {
        QSubWidget* area = tile(page, index)->renderArea();
        return area->grab(area->videoFrame()->geometry()).toImage();
    }
    static bool showsPicture(CRealPlayWidget* page, int index)
    {
        return waitUntil([&] { return sampledColours(surfaceShot(page, index)) > 4; }, kRealPlayBudgetMs);
    }
    void doubleClickChannel(CRealPlayWidget* page, int id, int channel)
    {
        CDeviceTreeView* view = page->deviceTree()->tree()->view();
        view->expandAll();
        const QStandardItem* item =
            m_models->trees()->findChannelItem(ModelNo::DeviceTree, id, channel, NodeKind::Channel);
        ASSERT_NE(item, nullptr);
        const QModelIndex row = item->index();
        view->scrollTo(row);
        const QPoint at = view->visualRect(row).center();
        // The view takes a double click only on the row the first press went to.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        doubleClickAt(view->viewport(), at);
    }
    // Plays channels 0 … n-1 of the device in tiles 0 … n-1 by double clicks, each showing its picture.
    // A page whose first tile plays channel 0 of a simulated device at `address` (its id into
    // `id`), or null.
    CRealPlayWidget* pagePlayingOneChannel(CDeviceSimulator& sim, const char* address, int* id)
    {
        *id = addDevice(sim, address);
        if (*id <= 0)
            return nullptr;
        CRealPlayWidget* page = makePage(0);
        playChannels(page, *id, 1);
        return page;
    }
    void playChannels(CRealPlayWidget* page, int id, int n)
    {
        for (int channel = 0; channel < n; ++channel)
            doubleClickChannel(page, id, channel);
        for (int channel = 0; channel < n; ++channel)
            ASSERT_TRUE(waitUntil([&] { return playing(page, channel); }, kRealPlayBudgetMs)) << "tile " << channel;
    }
    static int binding(CRealPlayWidget* page, int index) { return page->displayWidget()->wndBinding(index); }
    static void clickSplit(CRealPlayWidget* page, int tiles)
    {
        QTest::mouseClick(page->toolPanel()->splitButton(tiles), Qt::LeftButton);
    }

    CGlobalLogic* m_facade = nullptr;
    CModelManager* m_models = nullptr;
    QList<int> m_devices;
    std::vector<std::unique_ptr<CRealPlayWidget>> m_pages;
};

} // namespace

TEST_F(LivePage, DoubleClicksFillTilesInOrderShowPicturesAndMoveChannelsBetweenPages)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.41");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    const QImage idle = surfaceShot(page, 0);
    if (sampledColours(idle) > 4) {
        idle.save("/tmp/idle-fail.png");
        tile(page, 0)->renderArea()->grab().save("/tmp/idle-area.png");
        page->grab().save("/tmp/idle-page.png");
    }

    playChannels(page, id, 4);
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(binding(page, index), TileBinding::pack(id, index)) << index;
        EXPECT_TRUE(showsPicture(page, index)) << "tile " << index << " shows the simulator's picture";
    }
    EXPECT_LE(sampledColours(idle), 4) << "before playing, the idle picture";
    // The fourth double click moved the active tile on past the last one: back to the first.
    EXPECT_EQ(grid(page)->activeWndIndex(), 0);
    EXPECT_EQ(page->activeWindow(), 0);

    // The tree knows channel 2 plays: a second double click stops it.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStandardItem* item =
                m_models->trees()->findChannelItem(ModelNo::DeviceTree, id, 2, NodeKind::Channel);
            return item && item->data(ItemRole::Stream).toInt() != 2;
        },
        kRealPlayBudgetMs));
    doubleClickChannel(page, id, 2);
    EXPECT_TRUE(waitUntil([&] { return !playing(page, 2); }, kRealPlayBudgetMs));
    EXPECT_EQ(binding(page, 2), 0);

    // A channel asked for on page 2 leaves its window on page 1.
    CRealPlayWidget* second = makePage(64);
    emit second->deviceTree()->realPlay(id, 1, 0, 0);
    EXPECT_TRUE(waitUntil([&] { return playing(second, 0) && !playing(page, 1); }, kRealPlayBudgetMs));
    EXPECT_EQ(binding(second, 0), TileBinding::pack(id, 1));
    EXPECT_TRUE(playing(page, 0)) << "page 1's other windows play on";
    EXPECT_EQ(second->activeWindow(), 65);
}

TEST_F(LivePage, SplitsCreatePlayWindowsOnlyAsTheyGrow)
{
    CRealPlayWidget* page = makePage(128);
    CDisplayWidget* display = page->displayWidget();
    EXPECT_EQ(page->getWindowMode(), 4);
    EXPECT_EQ(display->createdPlayWindows(), 4);
    clickSplit(page, 9);
    EXPECT_EQ(page->getWindowMode(), 9);
    EXPECT_EQ(display->createdPlayWindows(), 9);
    clickSplit(page, 1);
    clickSplit(page, 9);
    EXPECT_EQ(display->createdPlayWindows(), 9);
    clickSplit(page, 16);
    const int tiles = grid(page)->createdCount();
    clickSplit(page, 4);
    clickSplit(page, 16);
    clickSplit(page, 4);
    EXPECT_EQ(grid(page)->createdCount(), tiles) << "4 -> 16 -> 4 makes no tile";
    EXPECT_EQ(display->createdPlayWindows(), 16);
    // Counts from stored views or tours outside 1 … 64 change nothing.
    for (int bad : {0, -1, 65, 1000}) {
        emit page->emitChangeWindowMode(bad);
        EXPECT_EQ(page->getWindowMode(), 4) << bad;
        EXPECT_EQ(display->createdPlayWindows(), 16) << bad;
    }
    clickSplit(page, 64);
    EXPECT_EQ(grid(page)->wndCount(), 64);
    EXPECT_EQ(display->createdPlayWindows(), 64);
}

// A smaller split leaves the active tile among the shown ones, so the next double-click plays
// where the operator sees it; a tile made active marks its channel in the tree without
// unfolding the device or scrolling the tree away from the pointer.
TEST_F(LivePage, TheActiveTileIsAShownOneAndTheTreeKeepsItsPlace)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.47");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(64);
    clickSplit(page, 9);
    QTest::mouseClick(tile(page, 6)->renderArea(), Qt::LeftButton, {}, tile(page, 6)->renderArea()->rect().center());
    ASSERT_EQ(grid(page)->activeWndIndex(), 6);
    clickSplit(page, 4);
    EXPECT_EQ(grid(page)->activeWndIndex(), 0);

    doubleClickChannel(page, id, 2);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 0); }, kRealPlayBudgetMs));
    EXPECT_EQ(TileBinding::channel(binding(page, 0)), 2);
    EXPECT_FALSE(playing(page, 6));
    // The tile names the camera it shows (the device may report its channel names after the
    // channel started playing: the tile follows).
    QStandardItem* channelItem = m_models->trees()->findChannelItem(ModelNo::DeviceTree, id, 2, NodeKind::Channel);
    const auto expectedTitle = [&] { return QStringLiteral("Sim 127.0.0.47 - ") + channelItem->text(); };
    waitUntil([&] { return tile(page, 0)->title() == expectedTitle(); }, kRealPlayBudgetMs);
    EXPECT_EQ(tile(page, 0)->title(), expectedTitle());
    channelItem->setText(QStringLiteral("Gate"));
    EXPECT_TRUE(
        waitUntil([&] { return tile(page, 0)->title() == QStringLiteral("Sim 127.0.0.47 - Gate"); }, kRealPlayBudgetMs))
        << tile(page, 0)->title().toStdString();

    CDeviceTreeView* view = page->deviceTree()->tree()->view();
    const QModelIndex deviceRow = m_models->trees()->findDeviceItem(ModelNo::DeviceTree, id)->index();
    view->collapse(deviceRow);
    view->setCurrentIndex(deviceRow);
    const int scrolled = view->verticalScrollBar()->value();
    QTest::mouseClick(tile(page, 0)->renderArea(), Qt::LeftButton, {}, tile(page, 0)->renderArea()->rect().center());
    ASSERT_EQ(grid(page)->activeWndIndex(), 0);
    EXPECT_EQ(view->currentIndex(),
              m_models->trees()->findChannelItem(ModelNo::DeviceTree, id, 2, NodeKind::Channel)->index());
    EXPECT_FALSE(view->isExpanded(deviceRow));
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
}

// A device renamed while its channel plays (as Device Manager renames it): the tile plays on
// and takes the new name.
TEST_F(LivePage, ARenamedDevicesTilePlaysOnUnderTheNewName)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.48");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(64);
    doubleClickChannel(page, id, 1);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 0); }, kRealPlayBudgetMs));
    QStandardItem* channelItem = m_models->trees()->findChannelItem(ModelNo::DeviceTree, id, 1, NodeKind::Channel);
    ASSERT_NE(channelItem, nullptr);

    Pelk_DeviceInfo record;
    ASSERT_EQ(m_facade->getDeviceInfo(id, &record), 1);
    FieldText::copy(QStringLiteral("Gate East"), record.Name);
    ASSERT_EQ(m_facade->editDevice(id, &record), 1);
    const QString renamed = QStringLiteral("Gate East - ") + channelItem->text();
    EXPECT_TRUE(waitUntil([&] { return tile(page, 0)->title() == renamed; }, kRealPlayBudgetMs))
        << tile(page, 0)->title().toStdString();
    EXPECT_TRUE(playing(page, 0));
    EXPECT_EQ(binding(page, 0), TileBinding::pack(id, 1));
}

// An ONVIF camera whose RTSP server offers only Basic authentication is refused, as it should
// An ONVIF camera that refuses the stream says why in its tile and in the log: one that asks for
// the password in clear, one whose RTSP account refuses the answer it was given, and one that
// sends MPEG-2 video (its tile names what to set on the camera).
TEST_F(LivePage, AFailedOpenSaysWhyInItsTileAndInTheLog)
{
    REQUIRE_RTSP_SERVER();
    struct Case {
        const char* address; // one device per address
        bool basicOnly;
        const char* rtspPassword;
        const char* video;
        const char* reason;
    };
    for (const Case& c :
         {Case{"127.0.0.1", true, "admin", "", "Refused: password would be sent in clear"},
          Case{"127.0.0.61", false, "another", "", "Wrong user name or password"},
          Case{"127.0.0.64", false, "admin", "mpeg2", "Camera sends MPEG-2: set it to H.264 or H.265"}}) {
        SCOPED_TRACE(c.reason);
        CRtspServer rtsp;
        CRtspServer::Options rtspOptions;
        rtspOptions.basic = c.basicOnly;
        rtspOptions.password = QString::fromLatin1(c.rtspPassword);
        rtspOptions.video = QString::fromLatin1(c.video);
        ASSERT_TRUE(rtsp.Start(rtspOptions)) << rtsp.Output().toStdString();
        const QDateTime begin = QDateTime::currentDateTime().addSecs(-1);
        CDeviceSimulator sim;
        const int id =
            addOnvifCamera(sim, rtsp, c.address, QStringLiteral("Door camera %1").arg(QLatin1String(c.address)));
        ASSERT_GT(id, 0);
        CRealPlayWidget* page = makePage(192);

        doubleClickChannel(page, id, 0);
        const QString reason = QString::fromLatin1(c.reason);
        EXPECT_TRUE(waitUntil([&] { return tile(page, 0)->renderArea()->message() == reason; }, kRealPlayBudgetMs))
            << tile(page, 0)->renderArea()->message().toStdString();
        EXPECT_FALSE(playing(page, 0));

        CSqlLogManager* logs = CSqlLogManager::instance();
        ASSERT_NE(logs, nullptr);
        ASSERT_TRUE(logs->waitUntilWritten(kRealPlayBudgetMs));
        QStringList starts;
        QObject context;
        QObject::connect(logs, &CSqlLogManager::queryLogInfoResult, &context, [&](Pelk_LogInfo record) {
            if (record.DeviceID == id && record.SubLogType == PELK_OP_START_PREVIEW)
                starts << FieldText::read(record.Info);
        });
        logs->queryLogInfo(100, begin, QDateTime::currentDateTime().addSecs(1), PELK_LOG_OPERATION,
                           PELK_OP_START_PREVIEW, 0);
        EXPECT_EQ(starts, QStringList{QStringLiteral("Open failed: ") + reason});
        m_facade->stopPreviewByWnd(192);
    }
}

// An old camera that asks for Basic alone is refused until its device allows Basic in the edit
// dialog; then the same channel plays, while the other devices still refuse it.
TEST_F(LivePage, ABasicOnlyCameraPlaysOnceItsDeviceAllowsBasic)
{
    REQUIRE_RTSP_SERVER();
    CRtspServer rtsp;
    CRtspServer::Options rtspOptions;
    rtspOptions.basic = true;
    ASSERT_TRUE(rtsp.Start(rtspOptions)) << rtsp.Output().toStdString();
    CDeviceSimulator sim;
    const int id = addOnvifCamera(sim, rtsp, "127.0.0.63", QStringLiteral("Old camera"));
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    doubleClickChannel(page, id, 0);
    const QString refused = QStringLiteral("Refused: password would be sent in clear");
    ASSERT_TRUE(waitUntil([&] { return tile(page, 0)->renderArea()->message() == refused; }, kRealPlayBudgetMs))
        << tile(page, 0)->renderArea()->message().toStdString();

    CDeviceEditDlg dialog(m_facade);
    dialog.setDeviceId(id);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QCheckBox* basic = dialog.basicRtspBox();
    ASSERT_TRUE(basic->isVisible());
    QTest::mouseClick(basic, Qt::LeftButton, {}, QPoint(8, basic->height() / 2));
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // The choice holds for the next stream start, without a new login.
    doubleClickChannel(page, id, 0);
    // The refused tile keeps its reason; the channel opens in the next one.
    EXPECT_TRUE(waitUntil([&] { return playing(page, 1); }, kRealPlayBudgetMs))
        << tile(page, 1)->renderArea()->message().toStdString();
}

// An ONVIF device of two video sources beside a maker's recorder in one tree is a device with
// two channel rows, as the recorder is, and each of its channels plays in a tile of its own.
TEST_F(LivePage, AnOnvifDeviceOfTwoSourcesShowsBothChannelsAndEachPlays)
{
    REQUIRE_RTSP_SERVER();
    CRtspServer rtsp;
    CRtspServer::Options rtspOptions;
    rtspOptions.channels = 2;
    ASSERT_TRUE(rtsp.Start(rtspOptions)) << rtsp.Output().toStdString();
    CDeviceSimulator recorderSim;
    const int recorder = addDevice(recorderSim, "127.0.0.74", 2);
    ASSERT_GT(recorder, 0);
    CDeviceSimulator onvifSim;
    const int onvif = addOnvifCamera(onvifSim, rtsp, "127.0.0.75", QStringLiteral("Yard"), 2);
    ASSERT_GT(onvif, 0);
    const QStandardItem* item = m_models->trees()->findDeviceItem(ModelNo::DeviceTree, onvif);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data(ItemRole::SingleChannel).toInt(), 0);

    CRealPlayWidget* page = makePage(0);
    playChannels(page, onvif, 2);
    for (int index = 0; index < 2; ++index) {
        EXPECT_EQ(binding(page, index), TileBinding::pack(onvif, index)) << index;
        EXPECT_TRUE(showsPicture(page, index)) << "tile " << index;
    }
}

// The Audio button of a tile whose sound nothing here can play does not stay on over silence:
// it goes off again and the operator reads why: a camera whose audio is Opus, and what to set
// instead; a computer without sound output (no sound server, no card), for any camera.
TEST_F(LivePage, SoundThatCannotBeHeardTurnsTheAudioButtonOffAndSaysWhy)
{
    REQUIRE_RTSP_SERVER();
    CRtspServer rtsp;
    CRtspServer::Options rtspOptions;
    rtspOptions.audio = QStringLiteral("opus");
    ASSERT_TRUE(rtsp.Start(rtspOptions)) << rtsp.Output().toStdString();
    CDeviceSimulator camera;
    const int onvif = addOnvifCamera(camera, rtsp, "127.0.0.62", QStringLiteral("Gate camera"));
    ASSERT_GT(onvif, 0);
    CDeviceSimulator recorder;
    const int maker = addDevice(recorder, "127.0.0.63", 1);
    ASSERT_GT(maker, 0);
    struct Case {
        int device;
        QByteArray output; // the computer's sound output
        QString why;
    };
    const Case cases[] = {
        {onvif, "none",
         QStringLiteral("Gate camera channel 1: the sound cannot be played. Opus: set the camera to G.711 or AAC.")},
        {maker, "missing",
         QStringLiteral("Sim 127.0.0.63 channel 1: the sound cannot be played: this computer has no sound output.")},
    };
    // The page environment's output again, whatever way the test ends.
    struct OutputBack {
        ~OutputBack() { qputenv("RENDAX_AUDIO_OUTPUT", "none"); }
    } outputBack;
    CRealPlayWidget* page = makePage(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output.constData());
        qputenv("RENDAX_AUDIO_OUTPUT", c.output);
        doubleClickChannel(page, c.device, 0);
        int index = -1;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (int wnd = 0; wnd < 4; ++wnd) {
                    int device = 0, channel = 0;
                    if (m_facade->getWndChannelInfo(wnd, &device, &channel) > 0 && device == c.device)
                        index = wnd;
                }
                return index >= 0 && playing(page, index);
            },
            kRealPlayBudgetMs));

        QStringList notices;
        QObject context;
        QObject::connect(COperatorNotice::instance(), &COperatorNotice::message, &context,
                         [&](const QString& text) { notices << text; });
        QToolButton* audio = tile(page, index)->audioButton();
        QTest::mouseClick(audio, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return notices.contains(c.why); }, kRealPlayBudgetMs))
            << notices.join('|').toStdString();
        EXPECT_TRUE(waitUntil([&] { return !audio->isChecked(); }, kRealPlayBudgetMs));
        EXPECT_FALSE(tile(page, index)->isSoundOn());
        EXPECT_EQ(Pelk_Client_isSounding(index), 0);
        EXPECT_TRUE(playing(page, index)) << "the picture goes on";
    }
}

TEST_F(LivePage, StreamChoiceFollowsTheSplitAndTheActiveTile)
{
    CRealPlayWidget* page = makePage(0);
    struct Case {
        bool autoStream;
        int tiles;
        int activeTile;
        int requested;
        int source;
        int expected;
    };
    const Case cases[] = {
        {true, 4, 2, 1, 0, 0},                          // up to 4 tiles: main
        {true, 6, 0, 1, 0, 0},                          // the large first tile of 6
        {true, 6, 3, 0, 0, 1},                          // a small tile of 6
        {true, 8, 0, 1, 0, 0},   {true, 9, 0, 0, 0, 1}, // 9 and more: sub
        {true, 16, 5, 0, 1, 0},                         // an explicit choice is honoured
        {false, 16, 5, 0, 0, 0},                        // without automatic choice the request stands
        {false, 1, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        CAppSettings::setAutoStream(c.autoStream);
        clickSplit(page, c.tiles);
        // A click in the tile makes it active, as the operator does.
        QSubWidget* area = tile(page, c.activeTile)->renderArea();
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        ASSERT_EQ(page->activeWindow(), c.activeTile);
        EXPECT_EQ(page->autoStream(c.requested, c.source), c.expected)
            << c.tiles << " tiles, tile " << c.activeTile << ", source " << c.source;
    }
    CAppSettings::setAutoStream(false);
}

TEST_F(LivePage, PtzPanelSteersTheCameraOfTheActiveTile)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.42");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 2);
    // Tile 1 is active: its PTZ button opens the panel, which steers channel 1.
    QTest::mouseClick(tile(page, 1)->ptzButton(), Qt::LeftButton);
    CPtzCtrlPanel* panel = grid(page)->ptzPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }, 5000));
    ASSERT_EQ(page->activeWindow(), 1);

    auto last = [&] { return sim.Control(QStringLiteral("ptz")); };
    auto count = [&] { return last().section(QLatin1Char(' '), 1, 1).toInt(); };
    // What reaches the camera for each panel request: channel, command, three values and the
    // stop flag, as the simulator logs them.
    struct Case {
        const char* what;
        std::function<void()> act;
        const char* expected; // empty: nothing reaches the camera
    };
    const Case cases[] = {
        {"up pressed", [&] { emit panel->ptzContral(0, 1); }, "1 0 5 0 0 0"},
        {"up released", [&] { emit panel->ptzContral(0, 0); }, "1 0 5 0 0 1"},
        {"zoom in pressed", [&] { emit panel->ptzContral(9, 1); }, "1 9 0 0 0 0"},
        {"iris released", [&] { emit panel->ptzContral(12, 0); }, "1 12 0 0 0 1"},
        {"focus pressed", [&] { emit panel->ptzContral(11, 1); }, "1 11 0 0 0 0"},
        {"speed 7", [&] { emit panel->ptzContral(24, 7); }, ""},
        {"unused code 22", [&] { emit panel->ptzContral(22, 1); }, ""},
        {"right pressed at speed 7", [&] { emit panel->ptzContral(3, 1); }, "1 3 7 0 0 0"},
        {"set preset 64", [&] { emit panel->ptzContral(15, 64); }, "1 17 64 2 3 0"},
        {"go to preset 64", [&] { emit panel->ptzContral(14, 64); }, "1 19 64 2 3 0"},
        {"cruise 1: add preset 3 for 10 s", [&] { emit panel->cruiseControl(19, 1, 3, 10); }, "1 26 1 3 10 0"},
        {"clear cruise 1", [&] { emit panel->cruiseControl(21, 1, 0, 0); }, "1 30 1 2 3 0"},
        {"clear preset 64", [&] { emit panel->ptzContral(16, 64); }, "1 18 64 2 3 0"},
    };
    for (const Case& c : cases) {
        const int before = count();
        c.act();
        if (QByteArray(c.expected).isEmpty()) {
            // Proven by the next case: it finds exactly one more command.
            EXPECT_EQ(count(), before) << c.what;
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return count() > before; }, kRealPlayBudgetMs))
            << c.what << ": " << last().toStdString();
        EXPECT_EQ(count(), before + 1) << c.what;
        EXPECT_EQ(last().section(QLatin1Char(' '), 2, 7).toStdString(), c.expected) << c.what;
    }
    EXPECT_EQ(page->ptzSpeed(), 7);
}

// A recorder of the maker's protocol beside the same recorder reached through the HCNet SDK,
// which has no PTZ: presets set, called and deleted from the panel as an operator does. What
// the device did not do is told naming camera, channel and preset, and only what it did is
// logged as an operation.
TEST_F(LivePage, PresetsTheDeviceDidNotTakeAreToldAndNotLogged)
{
    CDeviceSimulator sim;
    CDeviceSimulator::Options options = device("127.0.0.54");
    options.portOptions << QStringLiteral("--hcnet-port");
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    const int maker =
        m_facade->addDevice(0, 0, QStringLiteral("127.0.0.54"), sim.Port(), QString(), QStringLiteral("admin"),
                            QStringLiteral("admin"), QStringLiteral("Gate"), 0, true);
    const int hcnet =
        m_facade->addDevice(0, 0, QStringLiteral("127.54"), sim.OptionPort(QStringLiteral("--hcnet-port")), QString(),
                            QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Yard"), 2, true);
    ASSERT_GT(maker, 0);
    ASSERT_GT(hcnet, 0);
    m_devices << maker << hcnet;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (int id : {maker, hcnet}) {
                const QStandardItem* item = m_models->trees()->findDeviceItem(ModelNo::DeviceTree, id);
                if (!item || item->data(ItemRole::Connected).toInt() != 1 || item->rowCount() != 4)
                    return false;
            }
            return true;
        },
        kRealPlayBudgetMs));
    CRealPlayWidget* page = makePage(0);
    doubleClickChannel(page, maker, 1);
    doubleClickChannel(page, hcnet, 1);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 0) && playing(page, 1); }, kRealPlayBudgetMs));

    QSignalSpy notices(COperatorNotice::instance(), &COperatorNotice::message);
    const auto ptzLogged = [&](int id) {
        CSqlLogManager* logs = CSqlLogManager::instance();
        EXPECT_TRUE(logs->waitUntilWritten(kRealPlayBudgetMs));
        int rows = 0;
        QObject context;
        QObject::connect(logs, &CSqlLogManager::queryLogInfoResult, &context, [&](Pelk_LogInfo record) {
            rows += record.DeviceID == id && record.SubLogType == PELK_OP_PTZ_CONTROL;
        });
        logs->queryLogInfo(100, QDateTime::currentDateTime().addSecs(-3600), QDateTime::currentDateTime().addSecs(1),
                           PELK_LOG_OPERATION, PELK_OP_PTZ_CONTROL, 0);
        return rows;
    };
    const int makerLogged = ptzLogged(maker);
    const int hcnetLogged = ptzLogged(hcnet);

    // The operator picks a preset in the panel of the active tile and presses a preset button.
    QTest::mouseClick(tile(page, 0)->ptzButton(), Qt::LeftButton);
    CPtzCtrlPanel* panel = grid(page)->ptzPanel();
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }, 5000));
    const auto press = [&](const char* button, int preset) {
        panel->presetBox()->setCurrentText(QString::number(preset));
        auto* target = panel->findChild<QToolButton*>(QLatin1String(button));
        ASSERT_NE(target, nullptr) << button;
        QTest::mouseClick(target, Qt::LeftButton);
    };

    // The maker's recorder sets preset 5 and says so by going quiet; preset 9 was never set.
    page->setActiveWindow(0);
    press("PresetAdd", 5);
    ASSERT_TRUE(waitUntil([&] { return sim.Control(QStringLiteral("presets 1")) == QStringLiteral("ok 5"); },
                          kRealPlayBudgetMs));
    press("PresetGoto", 9);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, kRealPlayBudgetMs));
    EXPECT_EQ(notices.takeFirst()[0].toString(), QStringLiteral("Gate channel 2: preset 9 could not be called."));

    // The HCNet recorder's SDK has no presets: refused at once, naming it.
    page->setActiveWindow(1);
    press("PresetAdd", 5);
    EXPECT_EQ(toast(), QStringLiteral("Yard channel 2: preset 5 could not be set. Function is not supported"));
    EXPECT_EQ(sim.Control(QStringLiteral("presets 1")), QStringLiteral("ok 5"));

    // Back on the maker's tile, deleting the preset it has is done, silently.
    page->setActiveWindow(0);
    press("PresetDelete", 5);
    ASSERT_TRUE(
        waitUntil([&] { return sim.Control(QStringLiteral("presets 1")) == QStringLiteral("ok"); }, kRealPlayBudgetMs));
    // The reports reach the log after the device acted.
    EXPECT_TRUE(waitUntil([&] { return ptzLogged(maker) - makerLogged == 2; }, kRealPlayBudgetMs))
        << "preset 5 set and deleted: " << ptzLogged(maker) - makerLogged;
    EXPECT_EQ(ptzLogged(hcnet) - hcnetLogged, 0);
    EXPECT_TRUE(notices.isEmpty()) << notices.first()[0].toString().toStdString();
}

TEST_F(LivePage, SnapshotShowsTheCaptureDialogWhichKeepsOrDeletesThePicture)
{
    CDeviceSimulator sim;
    CRealPlayWidget* page = playFirstChannel(sim, "127.0.0.43");
    ASSERT_NE(page, nullptr);

    for (const bool save : {true, false}) {
        QString path;
        QString size;
        onNextModal<CCaptureDialog>([&](CCaptureDialog* dialog) {
            path = dialog->savePathEdit()->text() + QLatin1Char('/') + dialog->pictureBox()->title();
            size = dialog->sizeLabel()->text();
            QTest::mouseClick(save ? dialog->saveButton() : dialog->cancelButton(), Qt::LeftButton);
        });
        QTest::mouseClick(tile(page, 0)->snapshotButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !path.isEmpty(); }, kRealPlayBudgetMs)) << "the capture dialog showed";
        EXPECT_EQ(size.toStdString(), "352*288");
        EXPECT_TRUE(path.endsWith(QLatin1String(".bmp"))) << path.toStdString();
        if (save) {
            EXPECT_TRUE(waitUntil([&] { return QFile::exists(path); }, kRealPlayBudgetMs)) << "Save keeps the picture";
            EXPECT_EQ(QImage(path).size(), QSize(352, 288));
        } else {
            EXPECT_TRUE(waitUntil([&] { return !QFile::exists(path); }, kRealPlayBudgetMs)) << "Cancel deletes it";
        }
    }
}

// The picture folder on a disk that is full: the Snapshot button says the capture failed and
// leaves no empty picture behind, nor do the automatic captures of the playing tile, each into a
// channel folder of its own. The disk is played by the space shim in a run of this program of
// its own (the case below).
TEST(LivePageOnAFullDisk, SnapshotsIntoTheFullPictureFolderLeaveNoFile)
{
    REQUIRE_SIMULATOR();
    EXPECT_TRUE(full_disk::RunCase(ORVANE_DISK_SPACE_SHIM, "LivePage.DISABLED_SnapshotsIntoTheFullFolder"));
}

// Only in the run above, under the shim.
TEST_F(LivePage, DISABLED_SnapshotsIntoTheFullFolder)
{
    const QString full = QString::fromStdString(full_disk::Folder());
    ASSERT_FALSE(full.isEmpty());
    ASSERT_EQ(m_facade->setCapturePath(full), 1);
    CDeviceSimulator sim;
    CRealPlayWidget* page = playFirstChannel(sim, "127.0.0.44");
    ASSERT_NE(page, nullptr);

    // Automatic captures every second, as System Config switches them on, for two passes; they
    // fail without a word. The Snapshot's answer comes after theirs: the library takes a
    // channel's captures in turn.
    const int asked = g_capturesAsked;
    CAutoCapture::instance()->onAutoCapture(true, 1);
    const bool twice = waitUntil([&] { return g_capturesAsked - asked >= 2; }, kRealPlayBudgetMs);
    CAutoCapture::instance()->onAutoCapture(false, 1);
    ASSERT_TRUE(twice);

    QSignalSpy notices(COperatorNotice::instance(), &COperatorNotice::message);
    QTest::mouseClick(tile(page, 0)->snapshotButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, kRealPlayBudgetMs));
    EXPECT_EQ(notices[0][0].toString(), QStringLiteral("Capture Failed!"));
    EXPECT_EQ(full_disk::Contents(), "");
}

namespace {

QStringList recordings(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

bool planEnabled(int wnd)
{
    Pelk_RecordPlan plan;
    return Pelk_Client_GetRecordPlan(wnd, &plan) == 1 && plan.Enable != 0;
}

// Indexed local recordings of the device channel of the given type (0 every type) made since
// `since` (seconds since 1970): the index outlives a test, and a device added again may get
// the id of an earlier one.
int indexedRecordings(int device, int channel, int type, qint64 since)
{
    Pelk_RecordInfo records[8];
    int count = 8;
    return Pelk_Client_QureyLocalRecordByChannel(device, channel, since, INT_MAX, type, records, &count);
}

constexpr int kRegularRecording = 3;
constexpr int kManualRecording = 4;
// The record module looks for disks and plans every few seconds: a busy machine takes longer.
constexpr int kRecordBudgetMs = 120000;

} // namespace

namespace {

// Ticks or unticks a check box on its indicator, where a wide box is sure to take the click.
void setTicked(QAbstractButton* box, bool ticked)
{
    ASSERT_NE(box, nullptr);
    if (box->isChecked() != ticked)
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    EXPECT_EQ(box->isChecked(), ticked);
}

// The record settings function window as the main window opens it, shown; null when it is not
// that window.
CRecordSettings* openRecordSettings(int function)
{
    auto* window = qobject_cast<CRecordSettings*>(CFuncWidgetManager::instance()->getWidget(function));
    if (!window)
        return nullptr;
    window->show();
    return QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

void pressApply(CRecordSettings* window)
{
    for (QToolButton* button : window->findChildren<QToolButton*>()) {
        if (button->text() == QStringLiteral("Apply"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
}

// In the record settings window: the disk `root` ticked alone (an empty text: none), applied.
void applyRecordDisk(CRecordSettings* window, const QString& root)
{
    ASSERT_NE(window, nullptr);
    if (!root.isEmpty()) {
        ASSERT_TRUE(window->driveRoots().contains(root)) << root.toStdString() << " is offered";
    }
    for (const QString& offered : window->driveRoots())
        setTicked(window->driveBox(offered), offered == root);
    pressApply(window);
    EXPECT_EQ(toast(), QStringLiteral("Success!"));
}

// In the record settings window: window `wnd` chosen in its list and its plan switched on for
// the whole of every day (or off), applied.
void applyRecordPlan(CRecordSettings* window, int wnd, bool enabled)
{
    ASSERT_NE(window, nullptr);
    QComboBox* windows = window->windowList();
    const int row = windows->findData(wnd);
    ASSERT_GE(row, 1) << "window " << wnd << " is in the list";
    windows->setCurrentIndex(row);
    setTicked(window->findChild<QCheckBox*>(QStringLiteral("m_ckbEnable")), enabled);
    if (enabled)
        setTicked(window->findChild<QCheckBox*>(QStringLiteral("m_ckbEveryDay")), true);
    pressApply(window);
    EXPECT_EQ(toast(), QStringLiteral("Success!")) << "window " << wnd;
}

// The disk a machine with a single volume offers for recordings: the system volume's record folder.
QString systemDisk()
{
    return CRecordSettings::systemRecordFolder();
}

// As the operator does it: the record settings opened from the main window, the disk `root`
// ticked alone there (an empty text: none) and applied, the window closed again.
void setRecordDisk(const QString& root)
{
    CRecordSettings* window = openRecordSettings(CFuncWidgetManager::FuncRecordSettings);
    ASSERT_NE(window, nullptr);
    applyRecordDisk(window, root);
    window->hide();
}

// As the operator does it: the plan of each of `windows` switched on for the whole of every day
// (or off) in the record settings, the window closed again.
void setWindowPlans(const QList<int>& windows, bool enabled)
{
    CRecordSettings* window = openRecordSettings(CFuncWidgetManager::FuncRecordSettings);
    ASSERT_NE(window, nullptr);
    for (int wnd : windows)
        applyRecordPlan(window, wnd, enabled);
    window->hide();
}

// The files recorded in window `wnd`'s folder on `disk`, oldest first, less those in `before`.
QStringList windowRecordings(const QString& disk, int wnd, const QStringList& before = {})
{
    QStringList files = recordings(OwnRecordFolder(disk) + QStringLiteral("/%1").arg(wnd + 1));
    for (const QString& old : before)
        files.removeAll(old);
    files.sort();
    return files;
}

} // namespace

// What the operator records with the tile's button is a manual recording on the disk ticked in
// the record settings, in the folder the plans record to, indexed as one; no record plan is
// written for it. Set up from a fresh base folder as the operator does it: the button asks for
// a disk, the record settings window gets one (the system volume's folder, the one a machine
// with a single volume offers).
TEST_F(LivePage, RecordButtonAsksForADiskFirstAndRecordsOnceOneIsSet)
{
    const qint64 since = QDateTime::currentSecsSinceEpoch();
    CDeviceSimulator sim;
    int id = 0;
    CRealPlayWidget* page = pagePlayingOneChannel(sim, "127.0.0.44", &id);
    ASSERT_NE(page, nullptr);
    QToolButton* record = tile(page, 0)->recordButton();

    ASSERT_NO_FATAL_FAILURE(setRecordDisk(QString())); // what an earlier test ticked goes
    QSignalSpy goTo(page, &CRealPlayWidget::emitGotoFunctionWidget);
    onNextModal<CMessageBox>(pressEscape);
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_FALSE(record->isChecked());
    EXPECT_EQ(m_facade->isRecording(0), 0) << "Escape: recording stays off";
    EXPECT_TRUE(goTo.isEmpty());
    onNextModal<CMessageBox>(pressYes);
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_EQ(m_facade->isRecording(0), 0);
    ASSERT_EQ(goTo.count(), 1);
    EXPECT_EQ(goTo[0][0].toInt(), 8) << "Yes opens the record settings";

    CRecordSettings* settings = openRecordSettings(goTo[0][0].toInt());
    ASSERT_NE(settings, nullptr);
    const QString disk = CRecordSettings::systemRecordFolder();
    applyRecordDisk(settings, disk);
    settings->hide();
    const QString folder = OwnRecordFolder(disk) + QStringLiteral("/1");
    const QStringList before = recordings(folder);
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_facade->isManualRecording(0) == 1; }, kRecordBudgetMs))
        << toast().toStdString();
    EXPECT_TRUE(waitUntil([&] { return record->isChecked(); }, kRealPlayBudgetMs)) << "the library's record event";
    EXPECT_FALSE(planEnabled(0)) << "the operator's recording is no plan";
    const auto recorded = [&] {
        QStringList files = recordings(folder);
        for (const QString& old : before)
            files.removeAll(old);
        return files;
    };
    // Some seconds of pictures: a file of a few bytes is no recording and is not kept.
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList files = recorded();
            return !files.isEmpty() && QFileInfo(files.first()).size() > 20000;
        },
        kRecordBudgetMs));
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 0; }, kRecordBudgetMs));
    EXPECT_TRUE(waitUntil([&] { return !record->isChecked(); }, kRealPlayBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return indexedRecordings(id, 0, kManualRecording, since) == 1; }, kRecordBudgetMs));
    EXPECT_EQ(indexedRecordings(id, 0, kRegularRecording, since), 0);
    const QStringList files = recorded();
    ASSERT_EQ(files.size(), 1);
    const AviProbe probe = ReadAvi(files[0].toStdString());
    EXPECT_TRUE(probe.opened) << files[0].toStdString();
    EXPECT_GT(probe.videoPackets, 0);

    setRecordDisk(QString());
}

// The operator's recording belongs to the camera of its window: when another camera takes the
// window (chosen in the tree's menu, or played there after the tile was closed) the recording
// ends with a whole file, none starts for the new camera unasked, and the Record button goes off
// with no click on the tile, so it shows what records.
TEST_F(LivePage, ARecordingEndsWithItsWindowsCameraAndTheRecordButtonGoesOff)
{
    const qint64 since = QDateTime::currentSecsSinceEpoch();
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.57");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    const QString disk = systemDisk();
    ASSERT_NO_FATAL_FAILURE(setRecordDisk(disk));
    const auto cleanUp = qScopeGuard([] { setRecordDisk(QString()); });
    CDeviceTreeView* view = page->deviceTree()->tree()->view();
    const auto channelRow = [&](int channel) {
        const QStandardItem* item =
            m_models->trees()->findChannelItem(ModelNo::DeviceTree, id, channel, NodeKind::Channel);
        view->scrollTo(item->index());
        return view->visualRect(item->index()).center();
    };
    const auto clickTile = [&](int index) {
        QSubWidget* area = tile(page, index)->renderArea();
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    };
    const struct {
        const char* how;
        std::function<void()> replace;
    } cases[] = {
        {"Main Stream of another camera in the tree's menu",
         [&] {
             chooseInNextPlayMenu(QStringLiteral("Main Stream"));
             QTest::mouseClick(view->viewport(), Qt::RightButton, {}, channelRow(1));
         }},
        {"the tile closed and another camera double-clicked into it",
         [&] {
             QTest::mouseClick(tile(page, 0)->closeButton(), Qt::LeftButton);
             ASSERT_TRUE(waitUntil([&] { return !playing(page, 0); }, kRealPlayBudgetMs));
             doubleClickChannel(page, id, 1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const int indexed = indexedRecordings(id, 0, kManualRecording, since);
        clickTile(0);
        ASSERT_TRUE(waitUntil([&] { return page->activeWindow() == 0; }, kRealPlayBudgetMs));
        chooseInNextPlayMenu(QStringLiteral("Main Stream"));
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, channelRow(0));
        ASSERT_TRUE(waitUntil([&] { return playing(page, 0) && binding(page, 0) == TileBinding::pack(id, 0); },
                              kRealPlayBudgetMs));
        const QStringList before = windowRecordings(disk, 0);
        QToolButton* record = tile(page, 0)->recordButton();
        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(
            waitUntil([&] { return m_facade->isManualRecording(0) == 1 && record->isChecked(); }, kRecordBudgetMs))
            << toast().toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList files = windowRecordings(disk, 0, before);
                return !files.isEmpty() && QFileInfo(files.first()).size() > 20000;
            },
            kRecordBudgetMs));

        ASSERT_NO_FATAL_FAILURE(c.replace());
        ASSERT_TRUE(waitUntil([&] { return playing(page, 0) && binding(page, 0) == TileBinding::pack(id, 1); },
                              kRealPlayBudgetMs));
        EXPECT_TRUE(waitUntil([&] { return !record->isChecked(); }, kRealPlayBudgetMs))
            << "the Record button still shows a recording";
        EXPECT_EQ(m_facade->isManualRecording(0), 0) << "the new camera is not recorded unasked";
        EXPECT_TRUE(waitUntil([&] { return indexedRecordings(id, 0, kManualRecording, since) == indexed + 1; },
                              kRecordBudgetMs));
        EXPECT_EQ(indexedRecordings(id, 1, kManualRecording, since), 0);
        const QStringList files = windowRecordings(disk, 0, before);
        ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
        const AviProbe probe = ReadAvi(files[0].toStdString());
        EXPECT_TRUE(probe.opened && probe.videoPackets > 0) << files[0].toStdString();
    }
}

// A record folder the program cannot write in (here a file stands where the window's folder
// goes): the Record button's recording does not start, the operator reads why and where, and
// the button is off again; once the folder can be written the same button records.
TEST_F(LivePage, ARecordingThatCannotBeWrittenIsReportedNamingItsFolder)
{
    CDeviceSimulator sim;
    int id = 0;
    CRealPlayWidget* page = pagePlayingOneChannel(sim, "127.0.0.45", &id);
    ASSERT_NE(page, nullptr);
    QToolButton* record = tile(page, 0)->recordButton();

    const QString disk = systemDisk();
    ASSERT_NO_FATAL_FAILURE(setRecordDisk(disk));
    const QString records = OwnRecordFolder(disk);
    const QString windowFolder = records + QStringLiteral("/1");
    ASSERT_TRUE(QDir(windowFolder).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(records));
    QFile blocker(windowFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto cleanUp = qScopeGuard([&] {
        QFile::remove(windowFolder);
        setRecordDisk(QString());
    });

    QStringList notices;
    QObject context;
    QObject::connect(COperatorNotice::instance(), &COperatorNotice::message, &context,
                     [&](const QString& text) { notices << text; });
    QTest::mouseClick(record, Qt::LeftButton);
    const QString told = QStringLiteral("Sim 127.0.0.45 channel 1: the recording could not start, no file can be "
                                        "written in %1.")
                             .arg(records);
    EXPECT_TRUE(waitUntil([&] { return notices.contains(told); }, kRecordBudgetMs)) << notices.join('|').toStdString();
    EXPECT_TRUE(waitUntil([&] { return !record->isChecked(); }, kRealPlayBudgetMs));
    EXPECT_EQ(m_facade->isManualRecording(0), 0);
    EXPECT_EQ(m_facade->isRecording(0), 0);

    ASSERT_TRUE(QFile::remove(windowFolder));
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_facade->isManualRecording(0) == 1; }, kRecordBudgetMs))
        << toast().toStdString();
    EXPECT_TRUE(waitUntil([&] { return record->isChecked(); }, kRealPlayBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return !recordings(windowFolder).isEmpty(); }, kRecordBudgetMs));
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 0; }, kRecordBudgetMs));
}

// A window its plan records around the clock, set up from a fresh base folder in the record
// settings: the Record button asks before it stops it. No leaves the plan and its recording as
// they were; Yes disables the plan (its days and span stay) and the recording ends. The camera
// is still the operator's to record: the button pressed again records a file of its own.
TEST_F(LivePage, StoppingAPlannedWindowAsksAndKeepsThePlanUnlessTheOperatorSaysSo)
{
    const qint64 since = QDateTime::currentSecsSinceEpoch();
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.53", 1);
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 1);
    QToolButton* record = tile(page, 0)->recordButton();

    const QString disk = systemDisk();
    const QStringList before = windowRecordings(disk, 0);
    ASSERT_NO_FATAL_FAILURE(setRecordDisk(disk));
    ASSERT_NO_FATAL_FAILURE(setWindowPlans({0}, true));
    const auto cleanUp = qScopeGuard([] {
        setWindowPlans({0}, false);
        setRecordDisk(QString());
    });
    ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 1; }, kRecordBudgetMs));
    EXPECT_TRUE(waitUntil([&] { return record->isChecked(); }, kRealPlayBudgetMs));

    QString asked;
    auto answer = [&](bool yes) {
        onNextModal<CMessageBox>([&asked, yes](CMessageBox* box) {
            if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                asked = text->text();
            yes ? pressYes(box) : pressEscape(box);
        });
    };
    answer(false);
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Window 1 records by its record plan."))) << asked.toStdString();
    EXPECT_TRUE(planEnabled(0)) << "No keeps the plan";
    EXPECT_TRUE(record->isChecked());
    EXPECT_EQ(m_facade->isManualRecording(0), 0) << "nor does it start a recording of its own";
    ASSERT_TRUE(waitUntil([&] { return !windowRecordings(disk, 0, before).isEmpty(); }, kRecordBudgetMs));
    EXPECT_EQ(m_facade->isRecording(0), 1);

    Pelk_RecordPlan planned;
    ASSERT_EQ(Pelk_Client_GetRecordPlan(0, &planned), 1);
    asked.clear();
    answer(true);
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_FALSE(planEnabled(0)) << "Yes disables the plan";
    ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 0; }, kRecordBudgetMs));
    EXPECT_TRUE(waitUntil([&] { return !record->isChecked(); }, kRealPlayBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return indexedRecordings(id, 0, kRegularRecording, since) >= 1; }, kRecordBudgetMs));
    EXPECT_EQ(indexedRecordings(id, 0, kManualRecording, since), 0);

    Pelk_RecordPlan stored;
    ASSERT_EQ(Pelk_Client_GetRecordPlan(0, &stored), 1);
    EXPECT_EQ(stored.Enable, 0);
    EXPECT_EQ((std::vector<int>{stored.Begin, stored.End, stored.bDaysWeek}),
              (std::vector<int>{planned.Begin, planned.End, 1}));

    // Record again: no question now, a recording of the operator's, on the same disk.
    const QStringList byPlan = windowRecordings(disk, 0);
    asked.clear();
    QTest::mouseClick(record, Qt::LeftButton);
    EXPECT_TRUE(asked.isEmpty()) << asked.toStdString();
    ASSERT_TRUE(waitUntil([&] { return m_facade->isManualRecording(0) == 1; }, kRecordBudgetMs))
        << toast().toStdString();
    EXPECT_TRUE(waitUntil([&] { return record->isChecked(); }, kRealPlayBudgetMs));
    EXPECT_FALSE(planEnabled(0)) << "the operator's recording enables no plan";
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList files = windowRecordings(disk, 0, byPlan).filter(QStringLiteral(".avi"));
            return !files.isEmpty() && QFileInfo(files.first()).size() > 20000;
        },
        kRecordBudgetMs))
        << windowRecordings(disk, 0, byPlan).join(QLatin1Char(' ')).toStdString();
    QTest::mouseClick(record, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 0; }, kRecordBudgetMs));
    EXPECT_TRUE(waitUntil([&] { return !record->isChecked(); }, kRealPlayBudgetMs));
    EXPECT_TRUE(waitUntil([&] { return indexedRecordings(id, 0, kManualRecording, since) == 1; }, kRecordBudgetMs));
}

// Windows that record by plan, one of them (window 1, the one "All" once showed for every window)
// stopped from its tile with "Yes" while the record settings stay open: an Apply there of what
// the operator changed meanwhile (the file length on "All" or on the stopped window, another
// window's span), and a later one on "All" opened afresh, leaves the plans as they were. The
// other windows go on recording, the stopped one stays stopped.
TEST_F(LivePage, AnApplyAfterATilesPlanWasStoppedKeepsTheOtherWindowsRecording)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.55", 3);
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 3);
    const QList<int> windows{0, 1, 2};
    const QString disk = systemDisk();
    ASSERT_NO_FATAL_FAILURE(setRecordDisk(disk));
    const auto cleanUp = qScopeGuard([&] {
        setWindowPlans(windows, false);
        setRecordDisk(QString());
    });
    const auto packageTime = [this] {
        Pelk_RecordSettings stored;
        m_facade->getRecordSettings(&stored);
        return stored.PackageTime;
    };
    const auto typeInto = [](QAbstractSpinBox* box, const QString& text) {
        box->selectAll();
        QTest::keyClicks(box, text);
    };

    const struct {
        const char* what;
        int shown;   // the window the record settings show, or "All"
        bool length; // the file length edited, else the shown window's start time
    } rounds[] = {{"the file length on All", CRecordSettings::kAllKey, true},
                  {"the file length, the stopped window shown", 0, true},
                  {"another window's span", 2, false}};
    int minutes = 30;
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.what);
        ASSERT_NO_FATAL_FAILURE(setWindowPlans(windows, true));
        for (int wnd : windows) {
            ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(wnd) == 1; }, kRecordBudgetMs))
                << "window " << wnd;
            EXPECT_TRUE(waitUntil([&] { return tile(page, wnd)->recordButton()->isChecked(); }, kRealPlayBudgetMs));
        }
        // The operator leaves the record settings open and stops window 1 from its tile.
        CRecordSettings* settings = openRecordSettings(CFuncWidgetManager::FuncRecordSettings);
        ASSERT_NE(settings, nullptr);
        QComboBox* list = settings->windowList();
        list->setCurrentIndex(list->findData(round.shown));
        onNextModal<CMessageBox>(pressYes);
        QTest::mouseClick(tile(page, 0)->recordButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 0; }, kRecordBudgetMs));
        EXPECT_TRUE(waitUntil([&] { return !tile(page, 0)->recordButton()->isChecked(); }, kRealPlayBudgetMs));

        if (round.length) {
            minutes += 5;
            typeInto(settings->findChild<QSpinBox*>(QStringLiteral("m_sbPackageTime")), QString::number(minutes));
        } else {
            settings->findChild<QTimeEdit*>(QStringLiteral("m_teStart"))->setTime(QTime(0, 0, 1));
        }
        pressApply(settings);
        EXPECT_EQ(toast(), QStringLiteral("Success!"));
        EXPECT_EQ(packageTime(), minutes);
        EXPECT_FALSE(planEnabled(0)) << "the stopped window stays stopped";
        for (int wnd : {1, 2})
            EXPECT_TRUE(planEnabled(wnd)) << "window " << wnd;
        settings->hide();
    }

    // Opened afresh, "All" reads every window again and an Apply there keeps each plan.
    CRecordSettings* settings = openRecordSettings(CFuncWidgetManager::FuncRecordSettings);
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->windowList()->currentData().toInt(), CRecordSettings::kAllKey);
    EXPECT_EQ(settings->findChild<QCheckBox*>(QStringLiteral("m_ckbEnable"))->checkState(), Qt::PartiallyChecked)
        << "window 1 off, two of the others on";
    typeInto(settings->findChild<QSpinBox*>(QStringLiteral("m_sbPackageTime")), QStringLiteral("30"));
    pressApply(settings);
    EXPECT_EQ(toast(), QStringLiteral("Success!"));
    EXPECT_EQ(packageTime(), 30);
    settings->hide();
    EXPECT_FALSE(planEnabled(0));

    // The recordings go on: each other window writes on into a file of the disk (the record
    // module's plan passes go by meanwhile), and window 1 is not started again.
    for (int wnd : {1, 2}) {
        EXPECT_TRUE(planEnabled(wnd)) << "window " << wnd;
        EXPECT_EQ(m_facade->isRecording(wnd), 1) << "window " << wnd;
        EXPECT_TRUE(tile(page, wnd)->recordButton()->isChecked()) << "window " << wnd;
        const QStringList files = windowRecordings(disk, wnd);
        ASSERT_FALSE(files.isEmpty()) << "window " << wnd;
        const qint64 size = QFileInfo(files.last()).size();
        EXPECT_TRUE(waitUntil(
            [&] {
                const QStringList now = windowRecordings(disk, wnd);
                return now.size() > files.size() || QFileInfo(files.last()).size() > size;
            },
            kRecordBudgetMs))
            << "window " << wnd << " writes on";
    }
    EXPECT_EQ(m_facade->isRecording(0), 0);
    EXPECT_FALSE(tile(page, 0)->recordButton()->isChecked());
    EXPECT_FALSE(planEnabled(0));
}

namespace {

// The live windows the library plays the device's channel in.
QList<int> windowsShowing(CGlobalLogic* facade, int device, int channel)
{
    QList<int> windows;
    for (int wnd = 0; wnd < 256; ++wnd) {
        int shownDevice = 0;
        int shownChannel = 0;
        if (facade->getWndChannelInfo(wnd, &shownDevice, &shownChannel) > 0 && shownDevice == device
            && shownChannel == channel)
            windows << wnd;
    }
    return windows;
}

// The device's channels the page's tree marks live.
QList<int> markedLive(CModelManager* models, int device, int channels)
{
    QList<int> live;
    for (int channel = 0; channel < channels; ++channel) {
        const QStandardItem* item =
            models->trees()->findChannelItem(ModelNo::DeviceTree, device, channel, NodeKind::Channel);
        if (item && item->data(ItemRole::Playing).toInt() == 1)
            live << channel;
    }
    return live;
}

// The windows and the split the preview file in `folder` holds for the next start.
QList<int> previewWindows(const QString& folder)
{
    QFile file(folder + QStringLiteral("/preview.xml"));
    QList<int> windows;
    if (!file.open(QIODevice::ReadOnly))
        return windows;
    const QString text = QString::fromUtf8(file.readAll());
    for (const QRegularExpressionMatch& match :
         QRegularExpression(QStringLiteral("WndNo=\"(\\d+)\"")).globalMatch(text))
        windows << match.captured(1).toInt();
    return windows;
}
int previewSplit(const QString& folder)
{
    QFile file(folder + QStringLiteral("/preview.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("WndCount=\"(\\d+)\"")).match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Live pages whose preview file is kept in a folder of the test's, recording onto a disk of the
// test's: a window by a whole-day plan, one by the operator.
class LivePageSplit : public LivePage
{
protected:
    void SetUp() override
    {
        LivePage::SetUp();
        ASSERT_TRUE(m_user.isValid() && m_disk.isValid());
        CGlobalData::instance()->keepPreviewCurrent(m_user.path());
        Pelk_RecordSettings settings;
        settings.Disks = {m_disk.path().toStdString()};
        ASSERT_EQ(m_facade->setRecordSettings(&settings), 1);
    }
    void TearDown() override
    {
        for (int wnd : m_planned) {
            Pelk_RecordPlan plan;
            plan.Wnd = wnd;
            plan.Enable = 0;
            Pelk_Client_SetRecordPlan(&plan);
        }
        for (int wnd = 0; wnd < 64; ++wnd)
            if (m_facade->isManualRecording(wnd))
                m_facade->stopRecord(wnd);
        EXPECT_TRUE(waitUntil(
            [&] {
                for (int wnd = 0; wnd < 64; ++wnd)
                    if (m_facade->isRecording(wnd))
                        return false;
                return true;
            },
            kRecordBudgetMs));
        CGlobalData::instance()->keepPreviewCurrent(QString());
        LivePage::TearDown();
    }
    void planWholeDay(int wnd)
    {
        Pelk_RecordPlan plan;
        plan.Wnd = wnd;
        plan.Enable = 1;
        plan.bDaysWeek = 1;
        plan.Begin = 0;
        plan.End = 0; // the whole day
        ASSERT_EQ(Pelk_Client_SetRecordPlan(&plan), 1);
        m_planned << wnd;
    }
    // The question a double-click on the camera's channel asks, answered No (Escape).
    QString questionOnDoubleClick(CRealPlayWidget* page, int id, int channel)
    {
        QString asked;
        onNextModal<CMessageBox>([&asked](CMessageBox* box) {
            if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                asked = text->text();
            pressEscape(box);
        });
        doubleClickChannel(page, id, channel);
        return asked;
    }
    qint64 recordedBytes() const
    {
        qint64 bytes = 0;
        for (const QString& file : recordings(m_disk.path()))
            bytes += QFileInfo(file).size();
        return bytes;
    }
    // Sixteen channels of a recorder playing in a page of 16 tiles.
    CRealPlayWidget* sixteenPlaying(CDeviceSimulator& sim, const char* address, int* id)
    {
        *id = addDevice(sim, address, 16);
        if (*id <= 0)
            return nullptr;
        CRealPlayWidget* page = makePage(0);
        page->resize(1600, 1000);
        clickSplit(page, 16);
        emit page->deviceTree()->playDevice(*id, 1);
        for (int index = 0; index < 16; ++index)
            EXPECT_TRUE(waitUntil([&] { return playing(page, index); }, kRealPlayBudgetMs)) << index;
        EXPECT_TRUE(waitUntil([&] { return markedLive(m_models, *id, 16).size() == 16; }, kRealPlayBudgetMs));
        return page;
    }

    QTemporaryDir m_user;
    QTemporaryDir m_disk;
    QList<int> m_planned;
};

} // namespace

// 16 -> 4 -> 6: what the four tiles show plays on; the twelve windows the split hid are closed in
// the library, unmarked in the tree and gone from the preview file, and a camera of theirs
// double-clicked plays once, in the tile the operator chose.
TEST_F(LivePageSplit, ASmallerSplitStopsWhatOnlyItsHiddenTilesPlayed)
{
    CDeviceSimulator sim;
    int id = 0;
    CRealPlayWidget* page = sixteenPlaying(sim, "127.0.0.67", &id);
    ASSERT_NE(page, nullptr);

    clickSplit(page, 4);
    clickSplit(page, 6);
    const QList<int> shown{0, 1, 2, 3};
    EXPECT_TRUE(waitUntil(
        [&] {
            for (int channel = 4; channel < 16; ++channel)
                if (!windowsShowing(m_facade, id, channel).isEmpty())
                    return false;
            return true;
        },
        kRealPlayBudgetMs))
        << "hidden windows still play";
    for (int channel : shown)
        EXPECT_EQ(windowsShowing(m_facade, id, channel), QList<int>{channel});
    EXPECT_TRUE(waitUntil([&] { return markedLive(m_models, id, 16) == shown; }, kRealPlayBudgetMs));
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(playing(page, index), index < 4) << index;
    EXPECT_TRUE(waitUntil([&] { return previewWindows(m_user.path()) == shown; }, kRealPlayBudgetMs));
    EXPECT_EQ(previewSplit(m_user.path()), 6);

    QSubWidget* fifth = tile(page, 4)->renderArea();
    QTest::mouseClick(fifth, Qt::LeftButton, {}, fifth->rect().center());
    doubleClickChannel(page, id, 10);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 4); }, kRealPlayBudgetMs));
    EXPECT_EQ(binding(page, 4), TileBinding::pack(id, 10));
    EXPECT_EQ(windowsShowing(m_facade, id, 10), QList<int>{4});
    EXPECT_TRUE(waitUntil(
        [&] {
            return markedLive(m_models, id, 16) == QList<int>{0, 1, 2, 3, 10};
        },
        kRealPlayBudgetMs));
    EXPECT_TRUE(waitUntil(
        [&] {
            return previewWindows(m_user.path()) == QList<int>{0, 1, 2, 3, 4};
        },
        kRealPlayBudgetMs));
}

// The notice of recording windows a smaller split hides stays on one line: runs of windows are
// ranges, and a list that would still run off the screen becomes a count.
TEST(HiddenRecordingNotice, NumbersFoldIntoRangesOrACount)
{
    QList<int> everyOther;
    for (int window = 1; window < 64; window += 2)
        everyOther << window;
    QList<int> fromSeventeen;
    for (int window = 16; window < 64; ++window)
        fromSeventeen << window;
    const struct {
        QList<int> windows;
        const char* text;
    } cases[] = {
        {{4}, "Window 5 records and plays on, hidden by the split: a larger split shows it."},
        {{12, 9}, "Windows 10, 13 record and play on, hidden by the split: a larger split shows them."},
        {fromSeventeen, "Windows 17\u201364 record and play on, hidden by the split: a larger split shows them."},
        {{0, 1, 2, 5, 6, 9, 10, 11, 12},
         "Windows 1\u20133, 6, 7, 10\u201313 record and play on, hidden by the split: "
         "a larger split shows them."},
        {everyOther, "32 windows record and play on, hidden by the split: a larger split shows them."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CRealPlayWidget::hiddenRecordingText(c.windows).toStdString(),
                  QString::fromUtf8(c.text).toStdString());
    }
}

// A window its plan records and one the operator records are what they were opened for: a
// smaller split leaves both playing and recording where it hides them, says so, and keeps them
// in the tree and the preview file; the larger split shows them again.
TEST_F(LivePageSplit, AWindowThatRecordsPlaysOnHiddenAndTheOperatorIsTold)
{
    constexpr int kPlanned = 9;
    constexpr int kManual = 12;
    planWholeDay(kPlanned);
    CDeviceSimulator sim;
    int id = 0;
    CRealPlayWidget* page = sixteenPlaying(sim, "127.0.0.68", &id);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(kPlanned) == 1; }, kRecordBudgetMs));
    ASSERT_EQ(m_facade->startRecord(kManual), 1);
    ASSERT_TRUE(waitUntil([&] { return m_facade->isManualRecording(kManual) == 1; }, kRecordBudgetMs));

    clickSplit(page, 4);
    EXPECT_EQ(toast(),
              QStringLiteral("Windows 10, 13 record and play on, hidden by the split: a larger split shows them."));
    const QList<int> kept{0, 1, 2, 3, kPlanned, kManual};
    EXPECT_TRUE(waitUntil(
        [&] {
            for (int channel = 4; channel < 16; ++channel)
                if (!kept.contains(channel) && !windowsShowing(m_facade, id, channel).isEmpty())
                    return false;
            return true;
        },
        kRealPlayBudgetMs))
        << "hidden windows that do not record still play";
    EXPECT_EQ(windowsShowing(m_facade, id, kPlanned), QList<int>{kPlanned});
    EXPECT_EQ(windowsShowing(m_facade, id, kManual), QList<int>{kManual});
    EXPECT_EQ(m_facade->isRecording(kPlanned), 1);
    EXPECT_EQ(m_facade->isManualRecording(kManual), 1);
    EXPECT_TRUE(waitUntil([&] { return markedLive(m_models, id, 16) == kept; }, kRealPlayBudgetMs));
    EXPECT_TRUE(waitUntil([&] { return previewWindows(m_user.path()) == kept; }, kRealPlayBudgetMs));
    EXPECT_EQ(previewSplit(m_user.path()), 4);
    // Still recording while hidden: the files grow.
    const qint64 hiddenAt = recordedBytes();
    EXPECT_TRUE(waitUntil([&] { return recordedBytes() > hiddenAt + 40000; }, kRecordBudgetMs));

    // A double-click on a camera recording hidden neither plays it a second time nor ends its
    // recording unasked: No leaves it as it was, Yes stops it.
    const QString asked = questionOnDoubleClick(page, id, kPlanned);
    EXPECT_EQ(asked, QStringLiteral("The camera records in window 10, hidden by the split. Stop it?"));
    EXPECT_EQ(windowsShowing(m_facade, id, kPlanned), QList<int>{kPlanned});
    EXPECT_EQ(m_facade->isRecording(kPlanned), 1);
    onNextModal<CMessageBox>(pressYes);
    doubleClickChannel(page, id, kManual);
    // The library answers at once; its window's closed report reaches the hidden tile after.
    EXPECT_TRUE(waitUntil(
        [&] {
            return windowsShowing(m_facade, id, kManual).isEmpty() && m_facade->isRecording(kManual) == 0
                && !playing(page, kManual);
        },
        kRecordBudgetMs));

    clickSplit(page, 16);
    // A stream on a busy machine may be between two tries at this moment: wait for it.
    EXPECT_TRUE(waitUntil([&] { return playing(page, kPlanned); }, kRealPlayBudgetMs));
    EXPECT_EQ(binding(page, kPlanned), TileBinding::pack(id, kPlanned));
    EXPECT_TRUE(showsPicture(page, kPlanned));
    for (int index = 4; index < 16; ++index)
        EXPECT_EQ(playing(page, index), index == kPlanned) << index;
}

// A window the split hides plays on only for its recording: once the operator switches its plan
// off, the split's rule stops it, as it stopped the hidden windows that recorded nothing; the
// windows in view play on.
TEST_F(LivePageSplit, AHiddenWindowWhosePlanIsSwitchedOffStopsStreaming)
{
    constexpr int kPlanned = 9;
    planWholeDay(kPlanned);
    CDeviceSimulator sim;
    int id = 0;
    CRealPlayWidget* page = sixteenPlaying(sim, "127.0.0.72", &id);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(kPlanned) == 1; }, kRecordBudgetMs));
    clickSplit(page, 4);
    ASSERT_EQ(windowsShowing(m_facade, id, kPlanned), QList<int>{kPlanned});

    Pelk_RecordPlan plan;
    plan.Wnd = kPlanned;
    plan.Enable = 0;
    plan.bDaysWeek = 1;
    ASSERT_EQ(m_facade->setRecordPlan(&plan), 1);
    EXPECT_TRUE(waitUntil(
        [&] { return m_facade->isRecording(kPlanned) == 0 && windowsShowing(m_facade, id, kPlanned).isEmpty(); },
        kRecordBudgetMs))
        << "the hidden window streams on unseen";
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(windowsShowing(m_facade, id, channel), QList<int>{channel});
}

// A double-click on a playing camera stops it, but not unasked where its window records by plan
// in view: the plan would record nothing from then on, and after the next start the window
// would stay empty. No keeps it playing and recording; Yes stops it. A camera whose window
// records nothing stops at once.
TEST_F(LivePageSplit, ADoubleClickOnACameraWhoseWindowRecordsAsksBeforeItStops)
{
    constexpr int kPlanned = 1;
    planWholeDay(kPlanned);
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.69", 4);
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 2);
    ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(kPlanned) == 1; }, kRecordBudgetMs));

    const QString asked = questionOnDoubleClick(page, id, kPlanned);
    EXPECT_EQ(asked, QStringLiteral("The camera records in window 2. Stop it?"));
    EXPECT_EQ(windowsShowing(m_facade, id, kPlanned), QList<int>{kPlanned});
    EXPECT_TRUE(playing(page, kPlanned));
    EXPECT_EQ(m_facade->isRecording(kPlanned), 1);

    doubleClickChannel(page, id, 0);
    EXPECT_TRUE(
        waitUntil([&] { return windowsShowing(m_facade, id, 0).isEmpty() && !playing(page, 0); }, kRealPlayBudgetMs));

    onNextModal<CMessageBox>(pressYes);
    doubleClickChannel(page, id, kPlanned);
    EXPECT_TRUE(waitUntil(
        [&] {
            return windowsShowing(m_facade, id, kPlanned).isEmpty() && m_facade->isRecording(kPlanned) == 0
                && !playing(page, kPlanned);
        },
        kRecordBudgetMs));
}

namespace {

// The start-up's pages: a live page made and given its split as the preview file says.
struct MadePages : ILiveViewPages {
    std::function<void(int page, int count)> show;
    void showLiveViewPage(int page, int count) override { show(page, count); }
};

} // namespace

// The next start finds a window its plan records beyond the page's split: its tile and play
// window are made before it reopens, so it records at once and the larger split shows its
// picture; a window that played there without recording stays closed.
TEST_F(LivePageSplit, AWindowRestoredBeyondTheSplitRecordsAndShowsItsPictureOnceTheSplitGrows)
{
    constexpr int kPlanned = 9;
    planWholeDay(kPlanned);
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.69");
    ASSERT_GT(id, 0);
    QFile last(m_user.filePath(QStringLiteral("preview.xml")));
    ASSERT_TRUE(last.open(QIODevice::WriteOnly));
    last.write(QStringLiteral("<?xml version=\"1.0\"?><preview><page PageNo=\"0\" WndCount=\"4\">"
                              "<Monitor WndNo=\"1\" DeviceID=\"%1\" Channel=\"1\"/>"
                              "<Monitor WndNo=\"9\" DeviceID=\"%1\" Channel=\"2\"/>"
                              "<Monitor WndNo=\"11\" DeviceID=\"%1\" Channel=\"3\"/></page></preview>")
                   .arg(id)
                   .toUtf8());
    last.close();

    CRealPlayWidget* page = nullptr;
    MadePages pages;
    pages.show = [&](int, int count) {
        page = makePage(0);
        page->setWindowMode(count);
    };
    m_facade->restoreLiveWindows(m_user.path(), true, &pages);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getWindowMode(), 4);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 1) && windowsShowing(m_facade, id, 2) == QList<int>{kPlanned}; },
                          kRealPlayBudgetMs))
        << "tile 1 playing " << playing(page, 1)
        << ", windows showing channel 1: " << windowsShowing(m_facade, id, 1).size()
        << ", channel 2: " << windowsShowing(m_facade, id, 2).size() << ", the hidden window's tile "
        << (grid(page)->wndHandleAt(kPlanned) != nullptr);
    EXPECT_NE(grid(page)->wndHandleAt(kPlanned), nullptr) << "the hidden window's tile";
    EXPECT_TRUE(waitUntil([&] { return m_facade->isRecording(kPlanned) == 1; }, kRecordBudgetMs));
    EXPECT_TRUE(windowsShowing(m_facade, id, 3).isEmpty()) << "window 12, which recorded nothing, stays closed";

    clickSplit(page, 16);
    EXPECT_EQ(binding(page, kPlanned), TileBinding::pack(id, 2));
    EXPECT_TRUE(showsPicture(page, kPlanned));
    EXPECT_FALSE(playing(page, 11));
}

namespace {

// The start tells of the windows whose plan records nothing, in a box the operator reads to its
// end: a plan for every window leaves all but the camera's folded into a range, and windows
// scattered across the pages give way to their count.
class LivePageStartWarning : public LivePageSplit
{
protected:
    // What the start tells with plans on `planned` and, when `camera` is true, the device's
    // second camera left in window 1 by the last run (the add shows its first one in window 0).
    QString toldAtStart(const QList<int>& planned, bool camera)
    {
        CDeviceSimulator sim;
        const int id = addDevice(sim, "127.0.0.72");
        EXPECT_GT(id, 0);
        for (int wnd : planned)
            planWholeDay(wnd);
        if (camera) {
            QFile last(m_user.filePath(QStringLiteral("preview.xml")));
            EXPECT_TRUE(last.open(QIODevice::WriteOnly));
            last.write(QStringLiteral("<?xml version=\"1.0\"?><preview><page PageNo=\"0\" WndCount=\"4\">"
                                      "<Monitor WndNo=\"1\" DeviceID=\"%1\" Channel=\"1\"/></page></preview>")
                           .arg(id)
                           .toUtf8());
        }
        QSignalSpy told(COperatorNotice::instance(), &COperatorNotice::lastingMessage);
        MadePages pages;
        CRealPlayWidget* page = nullptr;
        pages.show = [&](int, int count) {
            page = makePage(0);
            page->setWindowMode(count);
        };
        m_facade->restoreLiveWindows(m_user.path(), false, &pages);
        EXPECT_TRUE(waitUntil([&] { return told.count() == 1; }));
        if (camera) {
            EXPECT_TRUE(
                waitUntil([&] { return page && playing(page, 1) && m_facade->isRecording(1) == 1; }, kRecordBudgetMs))
                << "the camera's plan records";
        }
        return told.isEmpty() ? QString() : told.first().at(0).toString();
    }
};

} // namespace

TEST_F(LivePageStartWarning, APlanForEveryWindowFoldsTheWindowsWithoutACameraIntoARange)
{
    QList<int> every;
    for (int wnd = 0; wnd < 64; ++wnd)
        every << wnd;
    EXPECT_EQ(
        toldAtStart(every, true),
        QStringLiteral("Windows 1, 3\u201364 have an enabled record plan but no camera: they record nothing until a "
                       "camera is opened in them."));
}

TEST_F(LivePageStartWarning, WindowsScatteredOverThePagesAreCounted)
{
    QList<int> everyOther;
    for (int wnd = 0; wnd < 64; wnd += 2)
        everyOther << wnd;
    EXPECT_EQ(toldAtStart(everyOther, false),
              QStringLiteral("32 windows have an enabled record plan but no camera: they record nothing until a "
                             "camera is opened in them."));
}

// The tiles a smaller split hides stop drawing; those of the next page go on: its first tile's
// picture still moves after the split of the page before it changed.
TEST_F(LivePage, ASmallerSplitLeavesTheNextPagesTilesDrawing)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.70");
    ASSERT_GT(id, 0);
    CRealPlayWidget* first = makePage(0);
    CRealPlayWidget* second = makePage(64);
    emit second->deviceTree()->realPlay(id, 0, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return playing(second, 0); }, kRealPlayBudgetMs));
    ASSERT_TRUE(showsPicture(second, 0));

    clickSplit(first, 16);
    clickSplit(first, 4);
    // The simulated picture moves: a tile that draws shows another picture soon.
    QImage before;
    ASSERT_TRUE(waitUntil(
        [&] {
            before = surfaceShot(second, 0);
            return sampledColours(before) > 4;
        },
        kRealPlayBudgetMs));
    EXPECT_TRUE(waitUntil([&] { return surfaceShot(second, 0) != before; }, kRealPlayBudgetMs))
        << "window 65 no longer draws";
}

namespace {

// The recordings of the device's channel the library indexed.
int indexedRecordings(int device, int channel)
{
    Pelk_RecordInfo records[16];
    int count = 16;
    Pelk_Client_QureyLocalRecordByChannel(device, channel, 0, INT_MAX, 0, records, &count);
    return count;
}

constexpr qint64 kKeptRecordingBytes = 64 * 1024;

} // namespace

namespace {

struct LogRow {
    int type = 0;
    QString info;
};

// Runs `read` on the user's log database once everything queued is written, as the log window
// reads it.
void onStoredLog(const std::function<void(QSqlDatabase&)>& read)
{
    CSqlLogManager* logs = CSqlLogManager::instance();
    if (!logs || !logs->waitUntilWritten(30000))
        return;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("live-page-log"));
        db.setDatabaseName(logs->databaseFile());
        if (db.open())
            read(db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("live-page-log"));
}

// The operation-log rows of a device stored after row `after`, oldest first.
QList<LogRow> storedLogRows(int device, qint64 after)
{
    QList<LogRow> rows;
    onStoredLog([&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(
            QStringLiteral("SELECT SubLogType, Info FROM operateLogInfo WHERE DeviceID = ? AND id > ? ORDER BY id"));
        query.addBindValue(device);
        query.addBindValue(after);
        if (query.exec())
            while (query.next())
                rows.append({query.value(0).toInt(), query.value(1).toString()});
    });
    return rows;
}

qint64 lastLogRow()
{
    qint64 last = 0;
    onStoredLog([&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT MAX(id) FROM operateLogInfo")) && query.next())
            last = query.value(0).toLongLong();
    });
    return last;
}

int indexOfRow(const QList<LogRow>& rows, int type, const QString& info, int from = 0)
{
    for (int i = from; i < rows.size(); ++i)
        if (rows[i].type == type && rows[i].info == info)
            return i;
    return -1;
}

std::string describe(const QList<LogRow>& rows)
{
    std::string text;
    for (const LogRow& row : rows)
        text += std::to_string(row.type) + " '" + row.info.toStdString() + "'\n";
    return text;
}

// The recording rows of one outage, in the order the log shows them: the window's recording
// stopped for `cause` and recorded again after it, its plan's rows saying so ("Record plan, ")
// and the operator's not; and no start without the stop before it.
// The rows are those of the device stored after row `after`, read once the start is there.
void expectOutageRows(int device, qint64 after, bool plan, const QString& cause)
{
    const QString prefix = plan ? QStringLiteral("Record plan, ") : QString();
    const QString again = prefix + QStringLiteral("Recording again after: ") + cause;
    waitUntil([&] { return indexOfRow(storedLogRows(device, after), PELK_OP_START_RECORD, again) >= 0; }, 30000);
    const QList<LogRow> rows = storedLogRows(device, after);
    const int stop = indexOfRow(rows, PELK_OP_STOP_RECORD, prefix + QStringLiteral("Stopped: ") + cause);
    const int start = indexOfRow(rows, PELK_OP_START_RECORD, again);
    EXPECT_GE(stop, 0) << describe(rows);
    EXPECT_GT(start, stop) << describe(rows);
    int recording = 1;
    for (const LogRow& row : rows) {
        if (row.type == PELK_OP_STOP_RECORD) {
            EXPECT_EQ(recording--, 1) << describe(rows);
        } else if (row.type == PELK_OP_START_RECORD) {
            EXPECT_EQ(recording++, 0) << describe(rows);
        }
    }
}

} // namespace

// Nobody clicks: a camera's tile records when the camera's stream goes away, and comes back by
// itself. Meanwhile the tile keeps the camera's name and says it is reconnecting; afterwards it
// plays again and its recording went on in a second file, indexed under the camera.
class LivePageReconnect : public LivePage
{
protected:
    void SetUp() override
    {
        LivePage::SetUp();
        m_before = windowRecordings(m_disk, 0);
    }
    void TearDown() override
    {
        setWindowPlans({0}, false);
        setRecordDisk(QString());
        LivePage::TearDown();
    }
    // What window 0 (the pages' first tile) recorded in this test, oldest first.
    QStringList recorded() const { return windowRecordings(m_disk, 0, m_before); }
    // Records tile 0 of the page (its channel 0) onto the disk by a plan for every day, both set
    // in the record settings, as a window that records while nobody watches does.
    void record(CRealPlayWidget* page)
    {
        ASSERT_EQ(page->baseWindow(), 0);
        ASSERT_NO_FATAL_FAILURE(setRecordDisk(m_disk));
        ASSERT_NO_FATAL_FAILURE(setWindowPlans({0}, true));
        ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 1; }, kRecordBudgetMs));
        // Long enough to be kept: the library drops a file too small to hold a picture.
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList files = recorded();
                return !files.isEmpty() && QFileInfo(files[0]).size() > kKeptRecordingBytes;
            },
            kRecordBudgetMs));
    }
    // The tile says it waits for its camera, under the name it played under (which begins
    // with `camera`).
    static bool saysReconnecting(CRealPlayWidget* page, const QString& camera, const QString& state)
    {
        return waitUntil(
            [&] {
                const QString title = tile(page, 0)->title();
                return !playing(page, 0) && title.startsWith(camera)
                    && tile(page, 0)->renderArea()->message() == title + QLatin1Char('\n') + state;
            },
            90000);
    }
    // Plays and records again, into a second file; both files are indexed once the recording stops.
    void expectBackAndRecordingInASecondFile(CRealPlayWidget* page, int id)
    {
        ASSERT_TRUE(waitUntil([&] { return playing(page, 0); }, 120000))
            << tile(page, 0)->renderArea()->message().toStdString();
        EXPECT_TRUE(tile(page, 0)->renderArea()->message().isEmpty());
        EXPECT_TRUE(showsPicture(page, 0));
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList files = recorded();
                return files.size() >= 2 && QFileInfo(files.last()).size() > kKeptRecordingBytes;
            },
            kRecordBudgetMs))
            << recorded().join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 1; }, kRecordBudgetMs));
        // The plan ends, and with it the recording.
        ASSERT_NO_FATAL_FAILURE(setWindowPlans({0}, false));
        ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 0; }, kRecordBudgetMs));
        EXPECT_TRUE(waitUntil([&] { return indexedRecordings(id, 0) >= 2; }, kRecordBudgetMs))
            << indexedRecordings(id, 0) << " indexed";
    }

    // The operator's record disk, as the record settings offer it on a machine of one volume.
    const QString m_disk = systemDisk();
    QStringList m_before;
};

// The camera's RTSP service restarts behind its ONVIF service, which stays up: the device comes
// back at once, but its stream is not there yet. The tile waits for it instead of staying dark.
TEST_F(LivePageReconnect, ACameraWhoseStreamServiceRestartsPlaysAndRecordsAgainByItself)
{
    REQUIRE_RTSP_SERVER();
    CRtspServer rtsp;
    ASSERT_TRUE(rtsp.Start()) << rtsp.Output().toStdString();
    CDeviceSimulator sim;
    const int id = addOnvifCamera(sim, rtsp, "127.0.0.66", QStringLiteral("Yard camera"));
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 1);
    const QString camera = QStringLiteral("Yard camera");
    ASSERT_EQ(tile(page, 0)->title(), camera);
    ASSERT_NO_FATAL_FAILURE(record(page));
    const qint64 before = lastLogRow();

    rtsp.Stop();
    const QString unreachable =
        CGlobalLogic::openFailureText(PELK_ERR_STREAM_UNREACHABLE) + QStringLiteral(", reconnecting…");
    ASSERT_TRUE(saysReconnecting(page, camera, unreachable)) << tile(page, 0)->renderArea()->message().toStdString();
    ASSERT_TRUE(rtsp.Restart()) << rtsp.Output().toStdString();
    expectBackAndRecordingInASecondFile(page, id);
    // Read in the morning, the log says the camera's stream went, not the camera: its ONVIF
    // service answered all along. Its preview's rows say the same.
    expectOutageRows(id, before, true, QStringLiteral("stream lost"));
    const QList<LogRow> rows = storedLogRows(id, before);
    const int previewStop = indexOfRow(rows, PELK_OP_STOP_PREVIEW, QStringLiteral("Stopped: stream lost"));
    EXPECT_GE(previewStop, 0) << describe(rows);
    EXPECT_GT(
        indexOfRow(rows, PELK_OP_START_PREVIEW, QStringLiteral("Stream Type:Main Stream, again after: stream lost")),
        previewStop)
        << describe(rows);
}

// A recorder of the maker's protocol drops its connections and takes them again.
TEST_F(LivePageReconnect, ADroppedDevicesTileSaysItIsOfflineAndPlaysAndRecordsAgainOnItsReturn)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.62", 1);
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 1);
    const QString camera = QStringLiteral("Sim 127.0.0.62 - ");
    ASSERT_TRUE(tile(page, 0)->title().startsWith(camera)) << tile(page, 0)->title().toStdString();
    ASSERT_NO_FATAL_FAILURE(record(page));

    // Stopped after the drop, it stays away until the tile has been seen waiting.
    ASSERT_EQ(sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    sim.Stop();
    ASSERT_TRUE(saysReconnecting(page, camera, QStringLiteral("Offline, reconnecting…")))
        << tile(page, 0)->renderArea()->message().toStdString();
    ASSERT_TRUE(sim.Restart()) << sim.Output().toStdString();
    expectBackAndRecordingInASecondFile(page, id);
}

// Read in the morning, the log tells what the recorder's outage did to the window that recorded
// by plan, none of it reading like the operator's doing: the recording stopped because the device
// went offline, the preview with it; both came back, the recording saying what it goes on after.
TEST_F(LivePageReconnect, TheLogSaysWhenAndWhyADroppedDevicesWindowStoppedAndRecordedAgain)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.64", 1);
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 1);
    ASSERT_NO_FATAL_FAILURE(record(page));
    const qint64 before = lastLogRow();

    ASSERT_EQ(sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    sim.Stop();
    ASSERT_TRUE(waitUntil([&] { return !playing(page, 0); }, 90000));
    ASSERT_TRUE(sim.Restart()) << sim.Output().toStdString();
    ASSERT_TRUE(waitUntil([&] { return playing(page, 0); }, 120000));
    ASSERT_TRUE(waitUntil(
        [&] {
            return indexOfRow(storedLogRows(id, before), PELK_OP_START_RECORD,
                              QStringLiteral("Record plan, Recording again after: device offline"))
                >= 0;
        },
        kRecordBudgetMs))
        << describe(storedLogRows(id, before));

    expectOutageRows(id, before, true, QStringLiteral("device offline"));
    const QList<LogRow> rows = storedLogRows(id, before);
    const int previewStop = indexOfRow(rows, PELK_OP_STOP_PREVIEW, QStringLiteral("Stopped: device offline"));
    const int previewStart =
        indexOfRow(rows, PELK_OP_START_PREVIEW, QStringLiteral("Stream Type:Main Stream, again after: device offline"));
    EXPECT_GE(previewStop, 0) << describe(rows);
    EXPECT_GT(previewStart, previewStop) << describe(rows);
    for (const LogRow& row : rows)
        EXPECT_FALSE(row.info.isEmpty()) << "a row that reads like the operator's: " << row.type;

    ASSERT_NO_FATAL_FAILURE(setWindowPlans({0}, false));
    EXPECT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 0; }, kRecordBudgetMs));
}

// The operator's own recording of a tile, started with its Record button, does not end with an
// outage nobody saw: once the picture is back it goes on in a new file, the button red again,
// and an operator's stop afterwards ends it for good.
class LivePageManualReconnect : public LivePageReconnect
{
protected:
    // The operator's recordings of the disk: the pictures' files, without the tags beside them.
    QStringList manualFiles() const { return recorded().filter(QStringLiteral(".avi")); }
    // Records tile 0 with its Record button onto the record disk, some seconds of pictures.
    void recordByButton(CRealPlayWidget* page)
    {
        // The operator's recordings go where the plans record: the disk ticked in the record settings.
        ASSERT_NO_FATAL_FAILURE(setRecordDisk(m_disk));
        // The operator picks the tile, then presses its Record button.
        QSubWidget* area = tile(page, 0)->renderArea();
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        QToolButton* record = tile(page, 0)->recordButton();
        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(
            waitUntil([&] { return record->isChecked() && m_facade->isManualRecording(0) == 1; }, kRecordBudgetMs))
            << "checked " << record->isChecked() << ", recording " << m_facade->isManualRecording(0) << ", told "
            << toast().toStdString();
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList files = manualFiles();
                return files.size() == 1 && QFileInfo(files[0]).size() > kKeptRecordingBytes;
            },
            kRecordBudgetMs))
            << manualFiles().join(QLatin1Char(' ')).toStdString();
    }
    void expectRecordingGoesOnInASecondFile(CRealPlayWidget* page, int id, qint64 since)
    {
        ASSERT_TRUE(waitUntil([&] { return playing(page, 0); }, 120000))
            << tile(page, 0)->renderArea()->message().toStdString();
        QToolButton* record = tile(page, 0)->recordButton();
        EXPECT_TRUE(waitUntil(
            [&] {
                const QStringList files = manualFiles();
                return files.size() == 2 && QFileInfo(files[0]).size() > kKeptRecordingBytes
                    && QFileInfo(files[1]).size() > kKeptRecordingBytes;
            },
            kRecordBudgetMs))
            << manualFiles().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(
            waitUntil([&] { return record->isChecked() && m_facade->isManualRecording(0) == 1; }, kRecordBudgetMs));
        EXPECT_FALSE(planEnabled(page->baseWindow())) << "the operator's recording is no plan";

        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return m_facade->isRecording(0) == 0 && !record->isChecked(); }, kRecordBudgetMs));
        EXPECT_TRUE(waitUntil([&] { return indexedRecordings(id, 0, kManualRecording, since) == 2; }, kRecordBudgetMs))
            << indexedRecordings(id, 0, kManualRecording, since) << " indexed";
        // The search above lists a file still being written too: the stop may not have been
        // handled when it counted both.
        EXPECT_TRUE(waitUntil([&] { return m_facade->isManualRecording(0) == 0; }, kRecordBudgetMs));
    }
    // Plays `channel` of device `id` in tile 0, made active by a click, from the tree's menu.
    void playInFirstTile(CRealPlayWidget* page, int id, int channel)
    {
        QSubWidget* area = tile(page, 0)->renderArea();
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        ASSERT_TRUE(waitUntil([&] { return page->activeWindow() == 0; }, kRealPlayBudgetMs));
        CDeviceTreeView* view = page->deviceTree()->tree()->view();
        // A device that comes back lists its channels again once it is logged in.
        const QStandardItem* item = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                view->expandAll();
                item = m_models->trees()->findChannelItem(ModelNo::DeviceTree, id, channel, NodeKind::Channel);
                return item != nullptr;
            },
            120000));
        view->scrollTo(item->index());
        chooseInNextPlayMenu(QStringLiteral("Main Stream"));
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(item->index()).center());
        ASSERT_TRUE(
            waitUntil([&] { return playing(page, 0) && binding(page, 0) == TileBinding::pack(id, channel); }, 120000))
            << tile(page, 0)->renderArea()->message().toStdString();
    }
    // The tile records with its button when its device drops; while it waits, the operator
    // `leaves` it (closes it, or gives it another camera). The waiting recording ends there:
    // the button goes off, the record log says it stopped, and once the device is back its
    // camera played in the same tile is not recorded unasked.
    void expectTheWaitingRecordingEndsWhenTheTileIsLeft(const char* address,
                                                        const std::function<void(CRealPlayWidget*)>& leave)
    {
        CDeviceSimulator sim;
        const int id = addDevice(sim, address, 1);
        ASSERT_GT(id, 0);
        CRealPlayWidget* page = makePage(0);
        playChannels(page, id, 1);
        ASSERT_NO_FATAL_FAILURE(recordByButton(page));
        const qint64 before = lastLogRow();
        QToolButton* record = tile(page, 0)->recordButton();

        ASSERT_EQ(sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
        sim.Stop();
        ASSERT_TRUE(saysReconnecting(page, QStringLiteral("Sim "), QStringLiteral("Offline, reconnecting…")))
            << tile(page, 0)->renderArea()->message().toStdString();
        EXPECT_TRUE(record->isChecked()) << "the recording waits for its camera";

        ASSERT_NO_FATAL_FAILURE(leave(page));
        EXPECT_TRUE(waitUntil([&] { return !record->isChecked(); }, kRealPlayBudgetMs))
            << "the Record button still shows the recording the operator left";
        EXPECT_TRUE(waitUntil(
            [&] {
                const QList<LogRow> rows = storedLogRows(id, before);
                const int lost = indexOfRow(rows, PELK_OP_STOP_RECORD,
                                            QStringLiteral("Stopped: ") + QStringLiteral("device offline"));
                return lost >= 0 && indexOfRow(rows, PELK_OP_STOP_RECORD, QString(), lost + 1) > lost;
            },
            kRecordBudgetMs))
            << describe(storedLogRows(id, before));

        ASSERT_TRUE(sim.Restart()) << sim.Output().toStdString();
        ASSERT_NO_FATAL_FAILURE(playInFirstTile(page, id, 0));
        EXPECT_TRUE(showsPicture(page, 0) || waitUntil([&] { return showsPicture(page, 0); }, kRealPlayBudgetMs));
        // The resumed recording would have started before the tile heard it plays.
        EXPECT_EQ(m_facade->isManualRecording(0), 0);
        EXPECT_EQ(m_facade->isRecording(0), 0);
        EXPECT_FALSE(record->isChecked());
        EXPECT_EQ(manualFiles().size(), 1) << manualFiles().join(QLatin1Char(' ')).toStdString();
        const QList<LogRow> rows = storedLogRows(id, before);
        EXPECT_EQ(indexOfRow(rows, PELK_OP_START_RECORD, QStringLiteral("Recording again after: device offline")), -1)
            << describe(rows);
    }
};

TEST_F(LivePageManualReconnect, AManualRecordingGoesOnInANewFileAfterTheStreamServiceRestarts)
{
    REQUIRE_RTSP_SERVER();
    const qint64 since = QDateTime::currentSecsSinceEpoch();
    CRtspServer rtsp;
    ASSERT_TRUE(rtsp.Start()) << rtsp.Output().toStdString();
    CDeviceSimulator sim;
    const int id = addOnvifCamera(sim, rtsp, "127.0.0.67", QStringLiteral("Gate camera"));
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 1);
    ASSERT_NO_FATAL_FAILURE(recordByButton(page));
    const qint64 before = lastLogRow();

    rtsp.Stop();
    ASSERT_TRUE(waitUntil([&] { return !playing(page, 0); }, 90000));
    ASSERT_TRUE(rtsp.Restart()) << rtsp.Output().toStdString();
    expectRecordingGoesOnInASecondFile(page, id, since);
    expectOutageRows(id, before, false, QStringLiteral("stream lost"));
}

TEST_F(LivePageManualReconnect, AManualRecordingGoesOnInANewFileAfterTheDeviceCameBack)
{
    const qint64 since = QDateTime::currentSecsSinceEpoch();
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.68", 1);
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 1);
    ASSERT_NO_FATAL_FAILURE(recordByButton(page));
    const qint64 before = lastLogRow();

    ASSERT_EQ(sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    sim.Stop();
    ASSERT_TRUE(waitUntil([&] { return !playing(page, 0); }, 90000));
    ASSERT_TRUE(sim.Restart()) << sim.Output().toStdString();
    expectRecordingGoesOnInASecondFile(page, id, since);
    expectOutageRows(id, before, false, QStringLiteral("device offline"));
}

// The lost tile shows no tool bar: the operator closes it from its menu.
TEST_F(LivePageManualReconnect, AWaitingRecordingEndsWhenTheOperatorClosesItsTile)
{
    expectTheWaitingRecordingEndsWhenTheTileIsLeft("127.0.0.69", [](CRealPlayWidget* page) {
        chooseInNextPlayMenu(QStringLiteral("Close"));
        QSubWidget* area = tile(page, 0)->renderArea();
        QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
        ASSERT_TRUE(waitUntil([&] { return tile(page, 0)->title().isEmpty(); }, kRealPlayBudgetMs))
            << tile(page, 0)->title().toStdString();
    });
}

// Another device's camera chosen for the waiting tile takes it: the recording it waited with ends.
TEST_F(LivePageManualReconnect, AWaitingRecordingEndsWhenItsTileIsGivenAnotherCamera)
{
    CDeviceSimulator other;
    const int otherId = addDevice(other, "127.0.0.71", 1);
    ASSERT_GT(otherId, 0);
    expectTheWaitingRecordingEndsWhenTheTileIsLeft("127.0.0.70",
                                                   [&](CRealPlayWidget* page) { playInFirstTile(page, otherId, 0); });
    EXPECT_EQ(indexedRecordings(otherId, 0, kManualRecording, 0), 0);
}

TEST_F(LivePage, TalkGoesToOneDeviceAtATime)
{
    CDeviceSimulator simA;
    CDeviceSimulator simB;
    const int a = addDevice(simA, "127.0.0.45", 1);
    const int b = addDevice(simB, "127.0.0.46", 1);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    CRealPlayWidget* page = makePage(0);
    CGlobalData* data = CGlobalData::instance();

    emit page->deviceTree()->talk(a);
    EXPECT_EQ(data->getTalkDevice(), a);
    ASSERT_TRUE(waitUntil([&] { return talkFrames(simA) > 10; }, kRealPlayBudgetMs)) << "A hears the talk";

    emit page->deviceTree()->talk(b);
    EXPECT_EQ(data->getTalkDevice(), b);
    EXPECT_EQ(data->findDeviceState(a)->talking, 0);
    EXPECT_EQ(data->findDeviceState(b)->talking, 1);
    ASSERT_TRUE(waitUntil([&] { return talkFrames(simB) > 10; }, kRealPlayBudgetMs)) << "B hears the talk";
    const int aSettled = talkFrames(simA);
    const int bMark = talkFrames(simB);
    ASSERT_TRUE(waitUntil([&] { return talkFrames(simB) > bMark + 10; }, kRealPlayBudgetMs));
    EXPECT_EQ(talkFrames(simA), aSettled) << "A's talk ended";

    emit page->deviceTree()->talk(b);
    EXPECT_EQ(data->getTalkDevice(), -1);
    EXPECT_EQ(data->findDeviceState(b)->talking, 0);
}

// A computer without a microphone: the start is accepted at once, the refusal comes later and
// must unmark the talk and tell the operator.
TEST_F(LivePage, TalkWithoutAMicrophoneIsUnmarkedAndReported)
{
    CDeviceSimulator sim;
    const int device = addDevice(sim, "127.0.0.48", 1);
    ASSERT_GT(device, 0);
    CRealPlayWidget* page = makePage(0);
    CGlobalData* data = CGlobalData::instance();
    auto heard = [&] { return talkFrames(sim); };
    qputenv("RENDAX_AUDIO_INPUT", "none");
    const auto restore = qScopeGuard([] { qputenv("RENDAX_AUDIO_INPUT", "tone:1000"); });
    FancyMessageBox::showMessage(QString());

    emit page->deviceTree()->talk(device);
    EXPECT_TRUE(waitUntil([&] { return data->getTalkDevice() == -1; }, kRealPlayBudgetMs)) << "the talk is unmarked";
    EXPECT_EQ(data->findDeviceState(device)->talking, 0);
    EXPECT_EQ(toast(), QStringLiteral("Talk could not start: No microphone found"));
    EXPECT_EQ(heard(), 0);

    // With a microphone the next request starts the talk, not ends a phantom one.
    qputenv("RENDAX_AUDIO_INPUT", "tone:1000");
    emit page->deviceTree()->talk(device);
    EXPECT_EQ(data->getTalkDevice(), device);
    EXPECT_TRUE(waitUntil([&] { return heard() > 0; }, kRealPlayBudgetMs));
    emit page->deviceTree()->talk(device);
    EXPECT_EQ(data->getTalkDevice(), -1);
}

// A microphone that opens and then gives nothing: the library's talk runs and the device hears
// nothing. A look of the talk watch that passes without sound ends the talk, unmarks it and
// tells the operator which device and why; a look with sound changes nothing. The test ends
// the looks itself, or makes them short, instead of waiting for them.
TEST_F(LivePage, ATalkWhoseMicrophoneGivesNothingEndsAndSaysWhy)
{
    CDeviceSimulator sim;
    const int device = addDevice(sim, "127.0.0.49", 1);
    ASSERT_GT(device, 0);
    CRealPlayWidget* page = makePage(0);
    CGlobalData* data = CGlobalData::instance();
    CTalkWatch* watch = m_facade->talkWatch();
    auto heard = [&] { return talkFrames(sim); };
    const auto restore = qScopeGuard([] { qputenv("RENDAX_AUDIO_INPUT", "tone:1000"); });

    emit page->deviceTree()->talk(device);
    ASSERT_TRUE(waitUntil([&] { return watch->device() == device && watch->heardInThisLook(); }, kRealPlayBudgetMs));
    watch->lookEnded();
    EXPECT_EQ(data->getTalkDevice(), device);
    EXPECT_EQ(watch->device(), device);
    emit page->deviceTree()->talk(device);
    EXPECT_EQ(data->getTalkDevice(), -1);
    EXPECT_EQ(watch->device(), -1);

    // Here the watch's own timer ends the look, started by the library's report of the talk.
    qputenv("RENDAX_AUDIO_INPUT", "mute");
    watch->setLookMs(1);
    const auto lookBack = qScopeGuard([watch] { watch->setLookMs(CTalkWatch::kLookMs); });
    const int before = heard();
    FancyMessageBox::showMessage(QString());
    emit page->deviceTree()->talk(device);
    EXPECT_EQ(data->getTalkDevice(), device);
    EXPECT_TRUE(waitUntil([&] { return data->getTalkDevice() == -1; }, kRealPlayBudgetMs)) << "the talk is unmarked";
    EXPECT_EQ(data->findDeviceState(device)->talking, 0);
    EXPECT_EQ(watch->device(), -1);
    EXPECT_EQ(toast(),
              QStringLiteral("The talk with Sim 127.0.0.49 has ended: no sound came from the microphone. "
                             "Check that it is connected and not muted."));
    EXPECT_EQ(heard(), before);

    // The library's talk ended too: with a microphone the next request starts a new one.
    watch->setLookMs(CTalkWatch::kLookMs);
    qputenv("RENDAX_AUDIO_INPUT", "tone:1000");
    emit page->deviceTree()->talk(device);
    EXPECT_EQ(data->getTalkDevice(), device);
    EXPECT_TRUE(waitUntil([&] { return heard() > before; }, kRealPlayBudgetMs));
    emit page->deviceTree()->talk(device);
    EXPECT_EQ(data->getTalkDevice(), -1);
}

// A talk the library ends by itself (its device dropped) is unmarked and told, so that the
// operator's next Talk starts a talk rather than stopping one that is gone. A stop the operator
// asked for is told by nobody, also when a new talk is asked for before the library's report of
// the stop comes.
TEST_F(LivePage, ATalkEndedByItsDeviceDroppingIsUnmarkedAndTold)
{
    CDeviceSimulator sim;
    const int device = addDevice(sim, "127.0.0.50", 1);
    ASSERT_GT(device, 0);
    CRealPlayWidget* page = makePage(0);
    CGlobalData* data = CGlobalData::instance();
    auto heard = [&] { return talkFrames(sim); };
    auto connected = [&] {
        const QStandardItem* item = m_models->trees()->findDeviceItem(ModelNo::DeviceTree, device);
        return item && item->data(ItemRole::Connected).toInt() == 1;
    };

    // Stopped and asked again at once: the stop's report belongs to the talk before.
    emit page->deviceTree()->talk(device);
    ASSERT_TRUE(waitUntil([&] { return heard() > 0; }, kRealPlayBudgetMs));
    FancyMessageBox::showMessage(QString());
    emit page->deviceTree()->talk(device);
    emit page->deviceTree()->talk(device);
    const int asked = heard();
    EXPECT_TRUE(waitUntil([&] { return heard() > asked + 10; }, kRealPlayBudgetMs)) << "the new talk runs";
    EXPECT_EQ(data->getTalkDevice(), device);
    EXPECT_EQ(toast(), QString());

    // Stopped after the drop, it stays away until the tree has seen it go.
    ASSERT_EQ(sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    sim.Stop();
    EXPECT_TRUE(waitUntil([&] { return data->getTalkDevice() == -1; }, kRealPlayBudgetMs)) << "the talk is unmarked";
    EXPECT_EQ(data->findDeviceState(device)->talking, 0);
    EXPECT_EQ(toast(), QStringLiteral("The talk with Sim 127.0.0.50 has ended."));

    // Back again, the next request starts a talk the device hears.
    ASSERT_TRUE(waitUntil([&] { return !connected(); }, kRealPlayBudgetMs));
    ASSERT_TRUE(sim.Restart()) << sim.Output().toStdString();
    ASSERT_TRUE(waitUntil(connected, 120000));
    const int before = heard();
    emit page->deviceTree()->talk(device);
    EXPECT_EQ(data->getTalkDevice(), device);
    EXPECT_TRUE(waitUntil([&] { return heard() > before; }, kRealPlayBudgetMs));
    emit page->deviceTree()->talk(device);
    EXPECT_EQ(data->getTalkDevice(), -1);
}

TEST_F(LivePage, SavedViewOfNineWindowsPlaysOnASixteenTilePage)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.47");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    clickSplit(page, 9);
    // Tiles 0, 1 and 3 play; tile 2 is left idle.
    playChannels(page, id, 3);
    emit page->deviceTree()->stopRealPlay(id, 2);
    QSubWidget* area = tile(page, 3)->renderArea();
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    emit page->deviceTree()->realPlay(id, 3, 1, 1);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 3) && !playing(page, 2); }, kRealPlayBudgetMs));

    CFacadeSpy added(m_facade, &CGlobalLogic::viewProjectAdded);
    auto saveAs = [&](const QString& name) {
        onNextModal<CAddViewProjectDlg>([name, page](CAddViewProjectDlg* dialog) {
            // The dialog belongs to the page's window: the window manager keeps it over it.
            EXPECT_EQ(dialog->windowHandle()->transientParent(), page->window()->windowHandle());
            dialog->nameEdit()->setText(name);
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            dialog->close(); // a refused name keeps the dialog open
        });
        QTest::mouseClick(page->toolPanel()->functionButton(CVToolBtnPanel::FuncSaveView), Qt::LeftButton);
    };
    saveAs(QStringLiteral("Gate's"));
    EXPECT_EQ(toast(), QStringLiteral("Group name can't contains American single quotes!"));
    saveAs(QString(64, QLatin1Char('n')));
    EXPECT_EQ(toast(), QStringLiteral("View name Maximum character limit is 64"));
    EXPECT_TRUE(added.isEmpty());
    saveAs(QStringLiteral("Nine"));
    EXPECT_EQ(toast(), QStringLiteral("View is added success"));
    ASSERT_EQ(added.count(), 1);
    const int view = added[0][0].toInt();
    saveAs(QStringLiteral("Nine"));
    EXPECT_EQ(toast(), QStringLiteral("Add view error,name is exist"));

    // Another page layout, other channels: the view replaces all of it.
    clickSplit(page, 16);
    emit page->deviceTree()->stopDevice(id);
    ASSERT_TRUE(waitUntil([&] { return !playing(page, 0) && !playing(page, 3); }, kRealPlayBudgetMs));
    area = tile(page, 12)->renderArea();
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    emit page->deviceTree()->realPlay(id, 2, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 12); }, kRealPlayBudgetMs));

    emit page->deviceTree()->doubleClickedView(view);
    EXPECT_EQ(page->getWindowMode(), 9);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 0) && playing(page, 1) && playing(page, 3); }, kRealPlayBudgetMs));
    EXPECT_EQ(binding(page, 0), TileBinding::pack(id, 0));
    EXPECT_EQ(binding(page, 1), TileBinding::pack(id, 1));
    EXPECT_EQ(binding(page, 3), TileBinding::pack(id, 3));
    EXPECT_TRUE(waitUntil([&] { return !playing(page, 12); }, kRealPlayBudgetMs)) << "the page's other windows stopped";
    for (int index : {2, 4, 5, 6, 7, 8})
        EXPECT_FALSE(playing(page, index)) << "tile " << index << " had no channel in the view";
    int device = 0, channel = 0;
    EXPECT_EQ(m_facade->getWndChannelInfo(3, &device, &channel), 1);

    emit page->deviceTree()->doubleClickedView(view + 100);
    EXPECT_EQ(toast(), QStringLiteral("Read view info error"));
    EXPECT_TRUE(playing(page, 0)) << "an unreadable view stops nothing";

    // Removing it from the tree's view list, after the question.
    QStandardItemModel* views = m_models->model(ModelNo::ViewList);
    int row = -1;
    for (int r = 0; r < views->rowCount(); ++r)
        if (views->item(r)->data(ItemRole::ViewProjectId).toInt() == view)
            row = r;
    ASSERT_GE(row, 0);
    QMetaObject::invokeMethod(
        page->deviceTree()->findChildren<QToolButton*>(QStringLiteral("DeviceTreeTitleButton")).at(1), "click");
    CMyListView* list = page->deviceTree()->viewPage();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }, 5000));
    onNextModal<CMessageBox>(pressYes);
    chooseInNextPlayMenu(QStringLiteral("Remove"));
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->visualRect(views->index(row, 0)).center());
    EXPECT_TRUE(waitUntil(
        [&] { return views->rowCount() == row || views->item(row)->data(ItemRole::ViewProjectId).toInt() != view; },
        5000));
    Pelk_ViewProjectInfo gone;
    EXPECT_LE(m_facade->getViewProject(view, &gone), 0);
}

TEST_F(LivePage, RebootFromTheTreeDropsTheTilesUntilTheDeviceReturns)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.48");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 2);
    ASSERT_EQ(sim.Control(QStringLiteral("history clear")), QStringLiteral("ok"));

    onNextModal<CMessageBox>(pressEscape);
    emit page->deviceTree()->rebootDevice(id);
    EXPECT_FALSE(sim.Control(QStringLiteral("history")).contains(QLatin1String("reboot")));

    CFacadeSpy closed(m_facade, &CGlobalLogic::closeVideoRsp);
    onNextModal<CMessageBox>(pressYes);
    emit page->deviceTree()->rebootDevice(id);
    ASSERT_TRUE(waitUntil([&] { return sim.Control(QStringLiteral("history")).contains(QLatin1String("reboot")); },
                          kRealPlayBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return closed.count() >= 2; }, kRealPlayBudgetMs)) << "the device dropped";
    // The tiles went idle and come back with the device.
    ASSERT_TRUE(waitUntil([&] { return playing(page, 0) && playing(page, 1); }, 60000));
    EXPECT_EQ(binding(page, 0), TileBinding::pack(id, 0));
    EXPECT_EQ(binding(page, 1), TileBinding::pack(id, 1));
    EXPECT_TRUE(showsPicture(page, 1));
}

TEST_F(LivePage, DigitalZoomDragZoomsThePlayingTile)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.49");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 1);
    CMonitorWidget* zoomed = tile(page, 0);
    QSubWidget* area = zoomed->renderArea();

    chooseInNextPlayMenu(QStringLiteral("Digital Zoom"));
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    ASSERT_TRUE(waitUntil([&] { return zoomed->isZoomMode(); }, 5000));

    const QPoint surface = area->surfacePosition();
    QTest::mousePress(area, Qt::LeftButton, {}, surface + QPoint(10, 10));
    QTest::mouseMove(area, surface + QPoint(110, 90));
    CRubberBandOverlay* band = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            band = page->displayWidget()->rubberBand(zoomed->wndHandle());
            return band && band->isVisible();
        },
        5000))
        << "the red outline follows the drag";
    EXPECT_EQ(band->current(), QPoint(110, 90));
    QTest::mouseRelease(area, Qt::LeftButton, {}, surface + QPoint(110, 90));
    EXPECT_FALSE(band->isVisible());
    int l = 0, t = 0, r = 0, b = 0;
    zoomed->zoomRect(&l, &t, &r, &b);
    const QSize size = area->videoFrame()->size();
    EXPECT_EQ(l, 10 * 8192 / size.width());
    EXPECT_EQ(r, 110 * 8192 / size.width());
    EXPECT_EQ(t, 10 * 8192 / size.height());
    EXPECT_EQ(b, 90 * 8192 / size.height());

    // Unchecking the entry shows the whole picture again.
    chooseInNextPlayMenu(QStringLiteral("Digital Zoom"));
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    ASSERT_TRUE(waitUntil([&] { return !zoomed->isZoomMode(); }, 5000));
    zoomed->zoomRect(&l, &t, &r, &b);
    EXPECT_EQ(QList<int>({l, t, r, b}), QList<int>({0, 0, -1, -1}));
}

TEST_F(LivePage, ClosedWindowsChangeOnlyTheirOwnPage)
{
    CRealPlayWidget* first = makePage(0);
    CRealPlayWidget* second = makePage(64);
    clickSplit(first, 9);
    clickSplit(second, 9);
    for (CRealPlayWidget* page : {first, second}) {
        CVideoWnd* wnd = grid(page);
        wnd->layoutModel()->opened(6, 7, 1);
        wnd->setColorValues(100, 90, 80, 70);
    }
    auto sliders = [](CRealPlayWidget* page) {
        QList<int> values;
        for (QSlider* slider : grid(page)->colorPanel()->findChildren<QSlider*>())
            values << slider->value();
        return values;
    };
    first->displayWidget()->onCloseVideo(70);
    second->displayWidget()->onCloseVideo(70);
    EXPECT_TRUE(playing(first, 6)) << "window 6 of page 1 is another window";
    EXPECT_EQ(binding(first, 6), TileBinding::pack(7, 1));
    EXPECT_FALSE(sliders(first).contains(64)) << "page 1's colour panel keeps its values";
    EXPECT_FALSE(playing(second, 6));
    EXPECT_EQ(binding(second, 6), 0);
    EXPECT_EQ(sliders(second), QList<int>({64, 64, 64, 64}));
}

namespace {

int playingStream(int window)
{
    for (const sPlayingWnd& wnd : CGlobalData::instance()->getPlayingWnds())
        if (wnd.wnd == window)
            return wnd.stream;
    return -1;
}

} // namespace

// The library reports a device lost for each of its windows, queued: a report that arrives
// after the device was removed, or after its window took another channel, concerns no tile
// any more. The channel playing there goes on and its tile does not turn lost.
TEST_F(LivePage, ALateLostDeviceReportLeavesTheChannelNowInItsWindowPlaying)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.46");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    const CLiveLayoutModel* layout = grid(page)->layoutModel();
    playChannels(page, id, 2);
    const CLiveLayoutModel::Tile shown = layout->tile(0);
    ASSERT_EQ(shown.state, CLiveLayoutModel::Playing);

    const struct {
        const char* what;
        int device, channel;
    } cases[] = {
        {"a removed device", id + 1000, 0},
        {"another channel of the device", id, 1},
    };
    for (const auto& c : cases) {
        emit m_facade->closeVideoByDeviceDisConnect(c.device, c.channel, 0, 1);
        EXPECT_EQ(layout->tile(0), shown) << c.what;
        int device = 0, channel = 0;
        EXPECT_EQ(m_facade->getWndChannelInfo(0, &device, &channel), 1) << c.what;
        EXPECT_EQ(device, id) << c.what;
        EXPECT_EQ(channel, 0) << c.what;
    }
    EXPECT_TRUE(playing(page, 0));
    EXPECT_TRUE(playing(page, 1));
}

// The page's layout model is the one record of what each tile shows: it follows the channels
// opened in tiles, a channel moved to another tile, and tiles closed.
TEST_F(LivePage, TheLayoutModelFollowsOpenedMovedAndClosedChannels)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.42");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    const CLiveLayoutModel* layout = grid(page)->layoutModel();
    using Tile = CLiveLayoutModel::Tile;
    const auto playingTile = [&](int channel, int stream) {
        return Tile{id, channel, stream, CLiveLayoutModel::Playing, true};
    };

    playChannels(page, id, 2);
    EXPECT_EQ(layout->tile(0), playingTile(0, 0));
    EXPECT_EQ(layout->tile(1), playingTile(1, 0));
    EXPECT_EQ(layout->tile(2), Tile());

    // Channel 0 asked for in tile 3 on the sub stream leaves tile 0.
    grid(page)->SetActiveWnd(3);
    page->setActiveWindow(3);
    emit page->deviceTree()->realPlay(id, 0, 1, 1);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 3) && !playing(page, 0); }, kRealPlayBudgetMs));
    EXPECT_EQ(layout->tile(3), playingTile(0, 1));
    EXPECT_EQ(layout->tile(0), Tile());
    EXPECT_EQ(layout->indexOf(id, 0, 4), 3);
    EXPECT_EQ(binding(page, 3), TileBinding::pack(id, 0));

    // The tile's close button: the entry is empty again, the other tiles play on.
    page->onStopVideo(1);
    ASSERT_TRUE(waitUntil([&] { return !playing(page, 1); }, kRealPlayBudgetMs));
    EXPECT_EQ(layout->tile(1), Tile());
    EXPECT_EQ(layout->tile(3), playingTile(0, 1));
    EXPECT_EQ(layout->indexOf(id, 1, 4), -1);
}

namespace {

struct Listed {
    int wnd, device, channel, stream;
    bool operator==(const Listed& o) const
    {
        return wnd == o.wnd && device == o.device && channel == o.channel && stream == o.stream;
    }
};

// What automatic capture shoots and the preview file keeps at the end of the run.
std::vector<Listed> playingList()
{
    std::vector<Listed> listed;
    for (const sPlayingWnd& wnd : CGlobalData::instance()->getPlayingWnds())
        listed.push_back({wnd.wnd, wnd.deviceId, wnd.channel, wnd.stream});
    return listed;
}

} // namespace

// The program's list of playing windows is read from the page's tiles: a channel moved to
// another tile, a tile closed, an open the device refused and a device removed leave nothing
// behind in it.
TEST_F(LivePage, ThePlayingWindowsAreThePageTilesWithNothingLeftBehind)
{
    CDeviceSimulator sim;
    CDeviceSimulator removedSim;
    const int id = addDevice(sim, "127.0.0.52");
    const int removed = addDevice(removedSim, "127.0.0.53", 1);
    ASSERT_GT(id, 0);
    ASSERT_GT(removed, 0);
    CRealPlayWidget* page = makePage(0);
    const auto playIn = [&](int index, int device, int channel, int stream) {
        grid(page)->SetActiveWnd(index);
        page->setActiveWindow(index);
        emit page->deviceTree()->realPlay(device, channel, stream, 1);
    };

    playChannels(page, id, 2);
    EXPECT_EQ(playingList(), (std::vector<Listed>{{0, id, 0, 0}, {1, id, 1, 0}}));
    playIn(3, id, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 3) && !playing(page, 0); }, kRealPlayBudgetMs));
    page->onStopVideo(1);
    ASSERT_TRUE(waitUntil([&] { return !playing(page, 1); }, kRealPlayBudgetMs));
    const std::vector<Listed> left{{3, id, 0, 1}};
    EXPECT_EQ(playingList(), left);

    // A channel the device does not have: the device refuses it and the tile stays idle.
    playIn(2, id, 9, 0);
    EXPECT_TRUE(waitUntil([&] { return playingList() == left; }, kRealPlayBudgetMs)) << "the refused channel is listed";
    EXPECT_FALSE(playing(page, 2));

    playIn(1, removed, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return playing(page, 1); }, kRealPlayBudgetMs));
    ASSERT_GE(m_facade->removeDevice(removed), 0);
    EXPECT_TRUE(waitUntil([&] { return !playing(page, 1); }, kRealPlayBudgetMs));
    EXPECT_EQ(playingList(), left) << "the removed device's tile is listed";
    EXPECT_EQ(grid(page)->layoutModel(), CGlobalData::instance()->liveLayout(0));
}

TEST_F(LivePage, SoundColourAndStreamFollowTheTiles)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.50");
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    playChannels(page, id, 2);

    // Sound: the audio button switches it; it follows the active tile.
    QTest::mouseClick(tile(page, 0)->audioButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return Pelk_Client_isSounding(0) == 1; }, kRealPlayBudgetMs));
    QSubWidget* second = tile(page, 1)->renderArea();
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_TRUE(waitUntil([] { return Pelk_Client_isSounding(0) == 0; }, kRealPlayBudgetMs)) << "left with its tile";
    QSubWidget* first = tile(page, 0)->renderArea();
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_TRUE(waitUntil([] { return Pelk_Client_isSounding(0) == 1; }, kRealPlayBudgetMs)) << "back with its tile";
    QTest::mouseClick(tile(page, 0)->audioButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([] { return Pelk_Client_isSounding(0) == 0; }, kRealPlayBudgetMs));

    // Colour: the panel's sliders set the active window's colour; another tile loads its own.
    CColorControlWidget* colour = grid(page)->colorPanel();
    QTest::mouseClick(tile(page, 0)->colorButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return colour->isVisible(); }, 5000));
    QSlider* brightness = colour->findChild<QSlider*>(QStringLiteral("m_chromaSlider"));
    ASSERT_NE(brightness, nullptr);
    brightness->setValue(100);
    Pelk_ColorInfo read;
    ASSERT_TRUE(
        waitUntil([&] { return m_facade->getColorInfo(0, &read) >= 0 && read.brightness == 100; }, kRealPlayBudgetMs));
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_EQ(brightness->value(), 64) << "tile 1 keeps the neutral colour";
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_EQ(brightness->value(), 100);

    // Stream: with automatic choice, enlarging a tile asks for the main stream, the grid for the sub.
    CAppSettings::setAutoStream(true);
    ASSERT_EQ(playingStream(0), 0);
    doubleClickAt(first, first->rect().center());
    ASSERT_TRUE(waitUntil([&] { return playingStream(0) == 0 && playing(page, 0); }, kRealPlayBudgetMs));
    doubleClickAt(first, first->rect().center());
    EXPECT_TRUE(waitUntil([&] { return playingStream(0) == 1; }, kRealPlayBudgetMs)) << "back in the grid: sub stream";
    EXPECT_TRUE(waitUntil([&] { return playing(page, 0); }, kRealPlayBudgetMs));
    EXPECT_EQ(binding(page, 0), TileBinding::pack(id, 0));
    EXPECT_EQ(page->activeWindow(), 0) << "an explicit stream switch keeps the tile active";
    CAppSettings::setAutoStream(false);
}

TEST_F(LivePage, SixteenAndSixtyFourTilesOfARecorderAllShowPictures)
{
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.51", 64);
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    page->resize(1600, 1000);
    clickSplit(page, 16);
    emit page->deviceTree()->playDevice(id, 0);
    for (int index = 0; index < 16; ++index) {
        ASSERT_TRUE(waitUntil([&] { return playing(page, index); }, kRealPlayBudgetMs)) << index;
        EXPECT_EQ(binding(page, index), TileBinding::pack(id, index));
        EXPECT_EQ(playingStream(index), 0);
    }
    for (int index = 0; index < 16; ++index)
        EXPECT_TRUE(showsPicture(page, index)) << index;

    // 64 from the tree's menu of the recorder.
    clickSplit(page, 64);
    QSubWidget* first = tile(page, 0)->renderArea();
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    CDeviceTreeView* view = page->deviceTree()->tree()->view();
    const QModelIndex row = m_models->trees()->findDeviceItem(ModelNo::DeviceTree, id)->index();
    view->scrollTo(row);
    chooseInNextPlayMenu(QStringLiteral("OpenAll By Sub Stream"));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(row).center());
    for (int index = 0; index < 64; ++index) {
        ASSERT_TRUE(waitUntil([&] { return playing(page, index) && playingStream(index) == 1; }, kRealPlayBudgetMs))
            << index;
        EXPECT_EQ(binding(page, index), TileBinding::pack(id, index));
    }
    for (int index = 0; index < 64; ++index)
        EXPECT_TRUE(showsPicture(page, index)) << index;
}

namespace {

// What is wrong with the bar of a tile titled `name`, empty when nothing is: the part of the
// title no other control lies over has less room than `fewest` of the name's characters and an
// ellipsis need (or the whole name, where shorter), or a control lies over the title or off the
// bar.
QString titleBarFault(CVideoWidget* tile, const QString& name, int fewest)
{
    QWidget* bar = tile->toolBar();
    QLabel* title = nullptr;
    for (QLabel* label : bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->text() == name)
            title = label;
    if (!title)
        return QStringLiteral("no title \"%1\" (\"%2\")").arg(name, tile->title());
    QRect room = title->contentsRect().translated(title->pos()) & bar->rect();
    QStringList faults;
    for (QWidget* control : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control == title || !control->isVisibleTo(bar))
            continue;
        if (control->geometry().intersects(title->geometry()))
            faults << QStringLiteral("\"%1\" lies over the title").arg(control->toolTip());
        if (!bar->rect().contains(control->geometry()))
            faults << QStringLiteral("\"%1\" is off the bar").arg(control->toolTip());
        if (control->geometry().intersects(room))
            room.setRight(std::min(room.right(), control->x() - 1));
    }
    const QFontMetrics metrics = title->fontMetrics();
    const int need =
        std::min(metrics.horizontalAdvance(name), metrics.horizontalAdvance(name.left(fewest) + QChar(0x2026)));
    if (room.width() < need)
        faults << QStringLiteral("the title has %1 of the %2 pixels it needs").arg(room.width()).arg(need);
    return faults.join(QStringLiteral("; "));
}

// The contrast of two colours as text and background are measured for reading (1 … 21).
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// A recorder with a long name fills a live page in a 1920 x 1080 window at 16 and 64 tiles, in
// both skins and both languages: every tile shows its camera's name first (whole, or its start
// and end where the tile is narrow) in a colour that reads on the skin's bar, with no button over
// it, the whole name is the title's tool tip, and the controls the bar has no room for are in its
// More menu, where they work.
TEST_F(LivePage, TileTitlesComeBeforeTheirButtonsAtSixteenAndSixtyFourTiles)
{
    CDeviceSimulator sim;
    if (!sim.Start(device("127.0.0.52", 64))) {
        FAIL() << sim.Output().toStdString();
    }
    const QString recorder = QStringLiteral("Warehouse north recorder");
    const int id =
        connectedInTree(m_facade->addDevice(0, 0, QStringLiteral("127.0.0.52"), sim.Port(), QString(),
                                            QStringLiteral("admin"), QStringLiteral("admin"), recorder, 0, true),
                        64);
    ASSERT_GT(id, 0);
    const QString gui = QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath();
    QTranslator german;
    const auto restore = qScopeGuard([&] {
        QCoreApplication::removeTranslator(&german);
        qApp->setStyleSheet(QString());
        loadSkin(gui, QStringLiteral("default"));
    });
    struct Look {
        const char* skin;
        const char* language;
    };
    for (const Look look :
         {Look{"default", "en"}, Look{"default", "de_DE"}, Look{"light", "en"}, Look{"light", "de_DE"}}) {
        SCOPED_TRACE(std::string(look.skin) + " " + look.language);
        loadSkin(gui, QLatin1String(look.skin));
        qApp->setStyleSheet(CSkin::global().styleSheet());
        QCoreApplication::removeTranslator(&german);
        if (QLatin1String(look.language) != QLatin1String("en")) {
            const QString catalogue = CAppPaths::programFile(QStringLiteral("translations/de_DE.qm"));
            if (!QFile::exists(catalogue))
                continue; // built without translations
            ASSERT_TRUE(german.load(catalogue)) << catalogue.toStdString();
            QCoreApplication::installTranslator(&german);
        }
        auto page = std::make_unique<CRealPlayWidget>(m_facade, *m_models->trees(), *m_models->model(ModelNo::ViewList),
                                                      nullptr, 0);
        page->resize(1920, 1080);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        CLiveLayoutModel* layout = grid(page.get())->layoutModel();
        const struct {
            int tiles;
            int fewest;
        } splits[] = {{16, 20}, {64, 12}};
        for (const auto& split : splits) {
            SCOPED_TRACE(split.tiles);
            clickSplit(page.get(), split.tiles);
            // The library's reports that the recorder's channels opened, as the facade writes them.
            for (int index = 0; index < split.tiles; ++index)
                layout->opened(index, id, index);
            const auto faults = [&] {
                QStringList all;
                for (int index = 0; index < split.tiles; ++index) {
                    const QString name = recorder + QStringLiteral(" - CAM%1").arg(index + 1);
                    const QString fault = titleBarFault(tile(page.get(), index), name, split.fewest);
                    if (!fault.isEmpty())
                        all << QStringLiteral("tile %1: %2").arg(index).arg(fault);
                }
                return all;
            };
            waitUntil([&] { return faults().isEmpty(); }, 5000);
            EXPECT_EQ(faults().join(QLatin1Char('\n')).toStdString(), "");
            // The channels of one recorder share the start of their names: what each title shows
            // still tells them apart.
            int narrowest = INT_MAX;
            for (int index = 0; index < split.tiles; ++index)
                narrowest = std::min(narrowest, tile(page.get(), index)->toolBar()->width());
            QSet<QByteArray> titles;
            for (int index = 0; index < split.tiles; ++index) {
                QWidget* bar = tile(page.get(), index)->toolBar();
                const QImage shown = bar->grab(QRect(0, 0, narrowest, bar->height())).toImage();
                titles.insert(QByteArray(reinterpret_cast<const char*>(shown.constBits()), shown.sizeInBytes()));
            }
            EXPECT_EQ(titles.size(), split.tiles) << "tiles whose bars look alike";

            CMonitorWidget* first = tile(page.get(), 0);
            const QString name = recorder + QStringLiteral(" - CAM1");
            QLabel* title = nullptr;
            for (QLabel* label : first->toolBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (label->text() == name)
                    title = label;
            ASSERT_NE(title, nullptr);
            const QColor text = title->palette().color(title->foregroundRole());
            for (const char* back : {"#TitleBackBegin", "#TitleBackEnd"})
                EXPECT_GE(contrast(text, CSkin::global().namedColor(QLatin1String(back), Qt::black)), 4.5)
                    << "title " << text.name().toStdString() << " on " << back;
            QHelpEvent hover(QEvent::ToolTip, QPoint(2, 2), title->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(title, &hover);
            EXPECT_EQ(QToolTip::text(), name);
            QToolTip::hideText();
        }

        // At 64 tiles the bar of a tile has no room for every control: the More menu holds the
        // others, and a choice made there is the tile's.
        CMonitorWidget* first = tile(page.get(), 0);
        QWidget* bar = first->toolBar();
        auto* more = bar->findChild<QToolButton*>(QStringLiteral("TileMoreButton"));
        EXPECT_TRUE(more && more->isVisible()) << "no More button on a tile of 64";
        auto* menu = more ? more->findChild<QMenu*>() : nullptr;
        if (!menu)
            continue;
        QStringList hidden;
        for (QWidget* control : std::initializer_list<QWidget*>{
                 first->proportionSelector(), first->recordButton(), first->snapshotButton(), first->audioButton(),
                 first->ptzButton(), first->colorButton(), first->closeButton()}) {
            if (!control->isVisible())
                hidden << control->toolTip();
        }
        EXPECT_FALSE(hidden.isEmpty());
        QTest::mouseClick(more, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 5000));
        QStringList entries;
        for (QAction* action : menu->actions()) {
            entries << action->text();
            if (action->menu() && action->menu()->actions().size() == 4)
                action->menu()->actions().at(3)->trigger(); // 16:9
        }
        menu->close();
        EXPECT_EQ(entries, hidden);
        if (!first->proportionSelector()->isVisible()) {
            EXPECT_EQ(first->proportionSelector()->currentIndex(), 3);
            EXPECT_DOUBLE_EQ(first->renderArea()->ratio(), 16.0 / 9.0);
        }
    }
}

TEST_F(LivePage, FunctionButtonsFullScreenAndTourWithoutProjects)
{
    CRealPlayWidget* page = makePage(192);
    CVideoWnd* wnd = grid(page);
    QTest::mouseClick(page->toolPanel()->functionButton(CVToolBtnPanel::FuncMaximize), Qt::LeftButton);
    EXPECT_TRUE(wnd->isWindow());
    EXPECT_TRUE(waitUntil([&] { return wnd->isFullScreen(); }, 5000));
    EXPECT_EQ(toast(), QStringLiteral("Press the key 'ESC' to exit the full screen"));
    QSignalSpy back(page->displayWidget(), &CDisplayWidget::setWndModeNum);
    QTest::keyClick(wnd, Qt::Key_Escape);
    EXPECT_FALSE(wnd->isWindow());
    EXPECT_EQ(back.count(), 1);

    ASSERT_EQ(m_facade->getTourProjectsCount(), 0);
    QTest::mouseClick(page->toolPanel()->tourButton(), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("No tour projects"));
    EXPECT_FALSE(m_facade->isTouring());
    EXPECT_EQ(page->toolPanel()->tourButton()->property("iconName").toString(), QStringLiteral("StartTour"));

    // The device tree folds away and comes back.
    QTest::mouseClick(page->toggleButton(), Qt::LeftButton);
    EXPECT_TRUE(page->deviceTree()->isHidden());
    QTest::mouseClick(page->toggleButton(), Qt::LeftButton);
    EXPECT_FALSE(page->deviceTree()->isHidden());
}

// "Open all" of a 64-channel recorder on a 64-tile page: one open per channel, and each channel
// stopped at most once on the way (it used to be stopped twice and its window once more).
TEST_F(LivePage, OpenAllOfSixtyFourChannelsCallsTheLibraryOncePerChannel)
{
    constexpr int kChannels = 64;
    CDeviceSimulator sim;
    const int id = addDevice(sim, "127.0.0.53", kChannels);
    ASSERT_GT(id, 0);
    CRealPlayWidget* page = makePage(0);
    clickSplit(page, kChannels);
    ASSERT_EQ(page->activeWindow(), 0);

    g_previewStarts = 0;
    g_previewStops = 0;
    emit page->deviceTree()->playDevice(id, 1);
    EXPECT_EQ(g_previewStarts, kChannels);
    EXPECT_LE(g_previewStops, kChannels);
    for (int index = 0; index < kChannels; ++index)
        ASSERT_TRUE(waitUntil([&] { return playing(page, index); }, kRealPlayBudgetMs)) << index;

    // Again over the tiles it fills already: still one open and at most one stop per channel.
    g_previewStarts = 0;
    g_previewStops = 0;
    emit page->deviceTree()->playDevice(id, 1);
    EXPECT_EQ(g_previewStarts, kChannels);
    EXPECT_LE(g_previewStops, kChannels);
    for (int index = 0; index < kChannels; ++index) {
        ASSERT_TRUE(waitUntil([&] { return playing(page, index); }, kRealPlayBudgetMs)) << index;
        EXPECT_EQ(binding(page, index), TileBinding::pack(id, index));
    }
}

// The library's reports about a window change the page that owns it and no other: the second
// page's tile 6 (window 70) opens, takes its picture's size and its recording state, while
// tile 6 of the first page stays as it was.
TEST_F(LivePage, AWindowsReportsReachOnlyThePageThatOwnsIt)
{
    constexpr int kDevice = 9999; // no device: the reports alone make the tile
    CRealPlayWidget* first = makePage(0);
    CRealPlayWidget* second = makePage(64);
    for (CRealPlayWidget* page : {first, second}) {
        clickSplit(page, 9);
        grid(page)->setWndFollowRatio(grid(page)->wndHandleAt(6), true);
    }
    const double firstRatio = tile(first, 6)->renderArea()->ratio();

    CGlobalLogic::onClientEvent(3, 0, kDevice, 1, 70, 0, 0, 0, m_facade); // opened
    CGlobalLogic::onClientEvent(3, 7, 70, 800, 400, 0, 0, 0, m_facade);   // its picture size
    CGlobalLogic::onClientEvent(3, 3, kDevice, 1, 70, 1, 0, 0, m_facade); // recording
    EXPECT_TRUE(playing(second, 6));
    EXPECT_DOUBLE_EQ(tile(second, 6)->renderArea()->ratio(), 2.0);
    EXPECT_TRUE(tile(second, 6)->recordButton()->isChecked());
    EXPECT_FALSE(playing(first, 6));
    EXPECT_DOUBLE_EQ(tile(first, 6)->renderArea()->ratio(), firstRatio);
    EXPECT_FALSE(tile(first, 6)->recordButton()->isChecked());

    CGlobalLogic::onClientEvent(3, 1, kDevice, 1, 70, 0, 0, 0, m_facade); // closed
    EXPECT_FALSE(playing(second, 6));
    EXPECT_EQ(binding(second, 6), 0);
}

// The page's active window and the highlighted tile are one: choosing either shows in both.
TEST_F(LivePage, ThePagesActiveWindowIsTheHighlightedTile)
{
    CRealPlayWidget* page = makePage(64);
    clickSplit(page, 9);
    page->setActiveWindow(64 + 5);
    EXPECT_EQ(grid(page)->activeWndIndex(), 5);
    EXPECT_TRUE(tile(page, 5)->isActive());
    EXPECT_FALSE(tile(page, 0)->isActive());

    QSubWidget* area = tile(page, 3)->renderArea();
    QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    EXPECT_EQ(page->activeWindow(), 64 + 3);
    EXPECT_TRUE(tile(page, 3)->isActive());
    EXPECT_FALSE(tile(page, 5)->isActive());

    page->setActiveWindow(7); // another page's window: this page's first
    EXPECT_EQ(page->activeWindow(), 64);
    EXPECT_TRUE(tile(page, 0)->isActive());
    EXPECT_FALSE(tile(page, 3)->isActive());
}
