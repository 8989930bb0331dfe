// The Playback window against the simulated recorder through the real library: a day's search
// fills the file list and one time-view row, a double-click plays the file in the current window
// and moves on to the next, a download arrives byte for byte and is shown through the reveal
// seam, a time download lands in the download folder, the downloaded raw file converts to AVI,
// a search that includes devices without record search names them, and a local recording
// removed or cut after its search is named with why instead of starting.
#include "../ground/FacadeTestSupport.h"
#include "CFacadeSpy.h"
#include "PlaybackTestSupport.h"

#include "AviProbe.h"
#include "CDeviceSimulator.h"
#include "FullDiskRun.h"
#include "WaitUntil.h"

#include "liveview/CDisplayWidget.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "playback/CBackupWidget.h"
#include "playback/CDownloadByTimeDialog.h"
#include "playback/CPlaybackRecordList.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CPlaybackSearchDevice.h"
#include "playback/CPlaybackToolBtnPanel.h"
#include "playback/CPlaybackWidget.h"
#include "playback/CTimePanel.h"
#include "playback/CTimePanelItem.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/DesktopSeams.h"
#include "ground/CGlobalData.h"
#include "widgets/ItemRoles.h"
#include "ground/COperatorNotice.h"
#include "DoubleClick.h"

#include <QCryptographicHash>
#include <algorithm>
#include <functional>
#include <optional>
#include <QDateTimeEdit>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSet>
#include <QTimer>
#include <QMenu>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

[[maybe_unused]] const auto* const g_playbackSimulatorEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

constexpr int kSimulatorBudgetMs = 60000;
const QDate kSimulatorDay(2026, 3, 14);

int colours(const QImage& image)
{
    QSet<QRgb> seen;
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            seen.insert(image.pixel(x, y));
    return seen.size();
}

QByteArray sha1Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
}

class PlaybackSimulator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        m_facade = CGlobalLogic::instance();
        ASSERT_TRUE(m_downloads.isValid());
        ASSERT_EQ(m_facade->setDownloadPath(m_downloads.path()), 1);
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
        CFacadeSpy connected(m_facade, &CGlobalLogic::deviceConnected);
        m_device =
            m_facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), m_sim.Port(), QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QStringLiteral("Sim"), 0, true);
        ASSERT_GT(m_device, 0);
        ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty(); }, kSimulatorBudgetMs));
        m_window = std::make_unique<CPlaybackWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                                     nullptr, 256);
        m_window->resize(1400, 900);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->searchTabs()->setCurrentIndex(1);
    }
    void TearDown() override
    {
        DesktopSeams::setRevealHandler(nullptr);
        if (m_window) {
            for (int wnd = 256; wnd < 265; ++wnd)
                m_facade->stopPlayback(wnd);
        }
        m_window.reset();
        if (m_device > 0)
            m_facade->removeDevice(m_device);
        CGlobalData::instance()->reset();
        m_sim.Stop();
    }
    // A day of channel 0 through the device pane, as its Search sends it for a checked channel.
    void searchDay()
    {
        CPlaybackSearchDevice* pane = m_window->devicePane();
        pane->beginEdit()->setDateTime(QDateTime(kSimulatorDay, QTime(0, 0)));
        pane->endEdit()->setDateTime(QDateTime(kSimulatorDay, QTime(23, 59, 59)));
        m_window->onSearchRecord_CloseAllPlayBack();
        pane->onGetedSearchedChannel(m_device, 0);
        ASSERT_TRUE(waitUntil([&] { return list()->model()->rowCount() == 200; }, kSimulatorBudgetMs));
    }
    CPlaybackRecordList* list() const { return m_window->fileList(); }
    // Selects the list's first file and double-clicks it, as the operator starts it.
    void playFirstRow()
    {
        QTableView* view = list()->view();
        const QRect cell = view->visualRect(list()->model()->index(0, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        doubleClickAt(view->viewport(), cell.center());
    }
    QImage surface(int index) const
    {
        CVideoWnd* grid = m_window->display()->videoWnd();
        QSubWidget* area = grid->wndWidget(grid->wndHandleAt(index))->renderArea();
        return area->grab(area->videoFrame()->geometry()).toImage();
    }
    bool playing(int index) const
    {
        CVideoWnd* grid = m_window->display()->videoWnd();
        return grid->wndWidget(grid->wndHandleAt(index))->isPlaying();
    }

    // Three seconds of the camera recorded by the operator's Record into `folder`, then found
    // by the local search: the file list shows its one row.
    void recordAndListLocally(const QString& folder)
    {
        QWidget live;
        live.resize(352, 288);
        live.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&live));
        m_facade->createPlayWindow(0, static_cast<uintptr_t>(live.winId()), 0);
        CFacadeSpy opened(m_facade, &CGlobalLogic::showVideoRsp);
        ASSERT_EQ(m_facade->startPreview(m_device, 0, 0, 0), 1);
        ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }, kSimulatorBudgetMs));
        ASSERT_EQ(m_facade->startManualRecord(0, folder), 1);
        QElapsedTimer recorded;
        recorded.start();
        // Three seconds of pictures in the file.
        ASSERT_TRUE(waitUntil(
            [&] {
                QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
                return recorded.elapsed() >= 3000 && it.hasNext() && QFileInfo(it.next()).size() > 0;
            },
            kSimulatorBudgetMs));
        ASSERT_EQ(m_facade->stopManualRecord(0), 1);
        m_facade->stopPreviewByWnd(0);

        m_window->searchTabs()->setCurrentIndex(0);
        m_window->recordToggle()->setChecked(true);
        const QDate today = QDate::currentDate();
        ASSERT_TRUE(waitUntil(
            [&] {
                m_window->onSearchRecord_CloseAllPlayBack();
                m_window->onQueryLocalRecord(m_device, 0, QDateTime(today.addDays(-1), QTime(0, 0)),
                                             QDateTime(today.addDays(1), QTime(23, 59, 59)), 0);
                return list()->model()->rowCount() == 1;
            },
            kSimulatorBudgetMs));
    }

    CDeviceSimulator m_sim;
    CGlobalLogic* m_facade = nullptr;
    int m_device = 0;
    QTemporaryDir m_downloads;
    std::unique_ptr<CPlaybackWidget> m_window;
};

TEST_F(PlaybackSimulator, ADaysSearchFillsBothViewsAndADoubleClickPlaysTheFile)
{
    ASSERT_NO_FATAL_FAILURE(searchDay());
    CPlaybackRecordTime* time = m_window->timeView();
    EXPECT_EQ(time->lastRow(), 0);
    const QList<Pelk_RecordInfo> row = time->rowRecords(0);
    ASSERT_EQ(row.size(), 200);
    for (int i = 1; i < row.size(); ++i)
        EXPECT_LT(row[i - 1].beginTime, row[i].beginTime);

    m_window->recordToggle()->setChecked(true);
    playFirstRow();
    EXPECT_EQ(m_window->currentWindow(), 257) << "the next window is current";
    ASSERT_TRUE(waitUntil([&] { return playing(0); }, kSimulatorBudgetMs));
    EXPECT_FALSE(playing(1));
    EXPECT_TRUE(waitUntil([&] { return colours(surface(0)) > 4; }, kSimulatorBudgetMs));
    // Progress of window 256 moves its time-view cursor, not the slider of window 257.
    const QDateTime at = QDateTime::fromSecsSinceEpoch(row[0].beginTime + 30);
    m_facade->emitPlaybackTimePos(256, 300, static_cast<long>(at.toSecsSinceEpoch()));
    EXPECT_EQ(m_window->slider()->value(), 0);
    EXPECT_EQ(time->panel()->bar(0)->cursorTime(), at);
}

// The play button tells what a click on it will do to the window the operator selected.
TEST_F(PlaybackSimulator, ThePlayButtonFollowsTheSelectedWindow)
{
    ASSERT_NO_FATAL_FAILURE(searchDay());
    m_window->recordToggle()->setChecked(true);
    playFirstRow();
    ASSERT_TRUE(waitUntil([&] { return playing(0); }, kSimulatorBudgetMs));
    // The file plays in window 256 and the next window, empty, is the selected one: a click
    // would start a file there, not pause the one playing.
    ASSERT_EQ(m_window->currentWindow(), 257);
    QToolButton* play = m_window->toolBar()->button(CPlaybackToolBtnPanel::PlayBtn);
    EXPECT_FALSE(play->isChecked());
    EXPECT_EQ(play->toolTip(), QStringLiteral("Play"));

    CVideoWnd* grid = m_window->display()->videoWnd();
    auto select = [&](int index) {
        QSubWidget* area = grid->wndWidget(grid->wndHandleAt(index))->renderArea();
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        ASSERT_EQ(m_window->currentWindow(), 256 + index);
    };
    const struct {
        int index;
        bool checked;
        const char* tip;
    } steps[] = {{1, false, "Play"}, {0, true, "Pause"}, {2, false, "Play"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.index);
        ASSERT_NO_FATAL_FAILURE(select(step.index));
        EXPECT_EQ(play->isChecked(), step.checked);
        EXPECT_EQ(play->toolTip(), QString::fromLatin1(step.tip));
    }
}

// A new search stops the selected window whether it plays or was paused: afterwards nothing
// plays there and the play button offers "Play".
TEST_F(PlaybackSimulator, ANewSearchLeavesThePlayButtonAtPlayForAPlayingOrPausedWindow)
{
    QToolButton* play = m_window->toolBar()->button(CPlaybackToolBtnPanel::PlayBtn);
    CVideoWnd* grid = m_window->display()->videoWnd();
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused);
        ASSERT_NO_FATAL_FAILURE(searchDay());
        m_window->recordToggle()->setChecked(true);
        playFirstRow();
        ASSERT_TRUE(waitUntil([&] { return playing(0); }, kSimulatorBudgetMs));
        QSubWidget* area = grid->wndWidget(grid->wndHandleAt(0))->renderArea();
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
        ASSERT_EQ(m_window->currentWindow(), 256);
        EXPECT_EQ(play->toolTip(), QStringLiteral("Pause"));
        if (paused) {
            QTest::mouseClick(play, Qt::LeftButton);
            ASSERT_EQ(m_facade->getPlaybackStatus(256), 2);
            EXPECT_EQ(play->toolTip(), QStringLiteral("Play"));
        }

        ASSERT_NO_FATAL_FAILURE(searchDay());
        EXPECT_EQ(m_facade->getPlaybackStatus(256), 0);
        EXPECT_FALSE(playing(0));
        EXPECT_FALSE(play->isChecked());
        EXPECT_EQ(play->toolTip(), QStringLiteral("Play"));
    }
}

TEST_F(PlaybackSimulator, ADownloadArrivesWholeAndIsShownInTheFileManager)
{
    ASSERT_NO_FATAL_FAILURE(searchDay());
    m_window->recordToggle()->setChecked(true);
    const QString name = list()->model()->item(0, 0)->data(ItemRole::RecordFileName).toString();
    QTest::mouseClick(list()->fileButton(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return list()->model()->item(0, 5)->data(ItemRole::DownloadProgress).toInt() == 1000; },
                          kSimulatorBudgetMs));
    EXPECT_EQ(list()->fileButton(0)->toolTip(), QStringLiteral("Go to File"));
    const QString path = list()->model()->item(0, 0)->data(ItemRole::DownloadPath).toString();
    ASSERT_TRUE(path.startsWith(m_downloads.path())) << path.toStdString();
    const QStringList expected = m_sim.Control(QStringLiteral("checksum 0 %1").arg(name)).split(QLatin1Char(' '));
    ASSERT_EQ(expected.size(), 3);
    ASSERT_TRUE(waitUntil([&] { return sha1Of(path) == expected[2].toLatin1(); }, kSimulatorBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return !list()->isBusy(); }, kSimulatorBudgetMs));

    QString revealed;
    DesktopSeams::setRevealHandler([&](const QString& shown) {
        revealed = shown;
        return true;
    });
    QTest::mouseClick(list()->fileButton(0), Qt::LeftButton);
    EXPECT_EQ(revealed, path);

    // The raw file converts into an AVI that holds its pictures.
    QTemporaryDir out;
    CBackupWidget backup(CGlobalLogic::instance());
    DesktopSeams::setOpenFileHandler([&](const QString&, const QString&) { return path; });
    DesktopSeams::setDirectoryHandler([&](const QString&) { return out.path(); });
    QTest::mouseClick(backup.button(QStringLiteral("Browse"), 2), Qt::LeftButton);
    QTest::mouseClick(backup.button(QStringLiteral("Browse"), 3), Qt::LeftButton);
    DesktopSeams::setOpenFileHandler(nullptr);
    DesktopSeams::setDirectoryHandler(nullptr);
    if (!path.endsWith(QStringLiteral(".h264")))
        GTEST_SKIP() << "the download is not a raw stream";
    QSignalSpy converted(&backup, &CBackupWidget::converted);
    QTest::mouseClick(backup.button(QStringLiteral("H264 to avi Convert")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !converted.isEmpty(); }, kSimulatorBudgetMs));
    EXPECT_EQ(converted[0][0].toInt(), 1);
    const QString avi = out.filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".avi"));
    const AviProbe probe = ReadAvi(avi.toStdString());
    ASSERT_TRUE(probe.opened) << avi.toStdString();
    EXPECT_GT(probe.videoPackets, 0);
    EXPECT_EQ(probe.videoFramesInHeader, probe.videoPackets);
}

TEST_F(PlaybackSimulator, ATimeDownloadLandsInTheDownloadFolder)
{
    ASSERT_NO_FATAL_FAILURE(searchDay());
    m_window->recordToggle()->setChecked(true);
    const QString name = list()->model()->item(0, 0)->data(ItemRole::RecordFileName).toString();
    QString title;
    QWidget* owner = nullptr;
    Qt::WindowFlags flags;
    whenModal<CDownloadByTimeDialog>([&](CDownloadByTimeDialog* dialog) {
        title = dialog->windowTitle();
        owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
        flags = dialog->windowFlags();
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    });
    QTest::mouseClick(list()->timeButton(0), Qt::LeftButton);
    ASSERT_TRUE(list()->isBusy());
    ASSERT_TRUE(waitUntil([&] { return list()->model()->item(0, 0)->data(ItemRole::TimeDownloadState).toInt() == 2; },
                          kSimulatorBudgetMs));
    EXPECT_FALSE(list()->isBusy());
    EXPECT_EQ(list()->timeButton(0)->icon().isNull(), false);
    const QStringList files = QDir(m_downloads.path()).entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_GT(QFileInfo(m_downloads.filePath(files.first())).size(), 0);
    EXPECT_TRUE(files.join(QLatin1Char('|')).contains(QFileInfo(name).completeBaseName().left(8)))
        << files.join(QLatin1Char(' ')).toStdString();
    // The dialog was the playback window's own, under a title of its own and without the window
    // manager's minimise and maximise buttons.
    EXPECT_EQ(title, QStringLiteral("Download by Time"));
    EXPECT_EQ(owner, m_window.get());
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
}

// The download folder on a disk that is full: a download by file and one by time end with the
// operator told that the folder has no room, not that the transfer broke off (which sends the
// operator to the device), and leave nothing there; a downloaded recording converted into that
// folder says the same. The disk is played by the space shim in a run of this program of its
// own (the case below).
TEST(PlaybackOnAFullDisk, DownloadsAndAConversionIntoTheFullFolderNameItsLackOfRoom)
{
    REQUIRE_SIMULATOR();
    EXPECT_TRUE(full_disk::RunCase(ORVANE_DISK_SPACE_SHIM, "PlaybackSimulator.DISABLED_IntoTheFullFolder"));
}

// Only in the run above, under the shim.
TEST_F(PlaybackSimulator, DISABLED_IntoTheFullFolder)
{
    const QString full = QString::fromStdString(full_disk::Folder());
    ASSERT_FALSE(full.isEmpty());
    ASSERT_EQ(m_facade->setDownloadPath(full), 1);
    ASSERT_NO_FATAL_FAILURE(searchDay());
    m_window->recordToggle()->setChecked(true);
    const QString noRoom = QStringLiteral("Sim channel 1: no room is left in the download folder %1, the download "
                                          "stopped before its end and nothing was kept.")
                               .arg(full);
    struct Case {
        const char* what;
        std::function<void()> start;
    } cases[] = {
        {"by file", [&] { QTest::mouseClick(list()->fileButton(0), Qt::LeftButton); }},
        {"by time",
         [&] {
             whenModal<CDownloadByTimeDialog>(
                 [](CDownloadByTimeDialog* dialog) { QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton); });
             QTest::mouseClick(list()->timeButton(0), Qt::LeftButton);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSignalSpy notices(COperatorNotice::instance(), &COperatorNotice::message);
        c.start();
        ASSERT_TRUE(waitUntil([&] { return !notices.isEmpty(); }, kSimulatorBudgetMs));
        EXPECT_EQ(notices[0][0].toString(), noRoom);
        ASSERT_TRUE(waitUntil([&] { return !list()->isBusy(); }, kSimulatorBudgetMs));
        EXPECT_EQ(full_disk::Contents(), "");
    }

    // A recording downloaded where there is room, converted into the full folder.
    ASSERT_EQ(m_facade->setDownloadPath(m_downloads.path()), 1);
    QTest::mouseClick(list()->fileButton(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return list()->model()->item(0, 5)->data(ItemRole::DownloadProgress).toInt() == 1000; },
                          kSimulatorBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return !list()->isBusy(); }, kSimulatorBudgetMs));
    const QString path = list()->model()->item(0, 0)->data(ItemRole::DownloadPath).toString();
    ASSERT_TRUE(path.endsWith(QStringLiteral(".h264"))) << path.toStdString();
    CBackupWidget backup(CGlobalLogic::instance());
    DesktopSeams::setOpenFileHandler([&](const QString&, const QString&) { return path; });
    DesktopSeams::setDirectoryHandler([&](const QString&) { return full; });
    QTest::mouseClick(backup.button(QStringLiteral("Browse"), 2), Qt::LeftButton);
    QTest::mouseClick(backup.button(QStringLiteral("Browse"), 3), Qt::LeftButton);
    DesktopSeams::setOpenFileHandler(nullptr);
    DesktopSeams::setDirectoryHandler(nullptr);
    clearToast();
    QSignalSpy converted(&backup, &CBackupWidget::converted);
    QTest::mouseClick(backup.button(QStringLiteral("H264 to avi Convert")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !converted.isEmpty(); }, kSimulatorBudgetMs));
    EXPECT_EQ(converted[0][0].toInt(), static_cast<int>(PELK_ERR_DISK_FULL));
    EXPECT_EQ(toastText(), QStringLiteral("Convert failed: no room is left in %1.").arg(full));
    EXPECT_EQ(full_disk::Contents(), "");
}

// A span the device refuses (the gap between two files) comes back as ended: the list is free
// for the next download instead of answering "downloading" until a restart.
TEST_F(PlaybackSimulator, ATimeDownloadTheDeviceRefusesFreesTheList)
{
    ASSERT_NO_FATAL_FAILURE(searchDay());
    m_window->recordToggle()->setChecked(true);
    whenModal<CDownloadByTimeDialog>([](CDownloadByTimeDialog* dialog) {
        // Files last 240 s every 300 s: the last 40 s after this one's end hold nothing.
        const QDateTime end = dialog->endTime();
        dialog->beginEdit()->setDateTime(end.addSecs(10));
        dialog->endEdit()->setDateTime(end.addSecs(50));
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    });
    QTest::mouseClick(list()->timeButton(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !list()->isBusy(); }, kSimulatorBudgetMs));
    EXPECT_EQ(list()->model()->item(0, 0)->data(ItemRole::TimeDownloadState).toInt(), 0);
    EXPECT_TRUE(QDir(m_downloads.path()).entryList(QDir::Files).isEmpty());
}

// A recorder reached through DH beside the maker's one: its files show what started them, and
// no Time Download is offered that this client's DH layer could only refuse.
TEST_F(PlaybackSimulator, ADhRecordersFilesKeepTheirTypesAndOfferNoTimeDownload)
{
    CDeviceSimulator dh;
    CDeviceSimulator::Options options;
    options.portOptions << QStringLiteral("--dhnet-port");
    options.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.52")};
    ASSERT_TRUE(dh.Start(options)) << dh.Output().toStdString();
    CFacadeSpy connected(m_facade, &CGlobalLogic::deviceConnected);
    const int device = m_facade->addDevice(
        0, 0, QStringLiteral("127.0.0.52"), dh.OptionPort(QStringLiteral("--dhnet-port")), QString(),
        QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("DhRec"), 3, true);
    ASSERT_GT(device, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            return std::any_of(connected.begin(), connected.end(),
                               [device](const QList<QVariant>& e) { return e.value(0).toInt() == device; });
        },
        kSimulatorBudgetMs));

    CPlaybackSearchDevice* pane = m_window->devicePane();
    pane->beginEdit()->setDateTime(QDateTime(kSimulatorDay, QTime(0, 0)));
    pane->endEdit()->setDateTime(QDateTime(kSimulatorDay, QTime(23, 59, 59)));
    m_window->onSearchRecord_CloseAllPlayBack();
    pane->onGetedSearchedChannel(device, 0);
    ASSERT_TRUE(waitUntil([&] { return list()->model()->rowCount() >= 8; }, kSimulatorBudgetMs));
    QSet<QString> types;
    for (int row = 0; row < list()->model()->rowCount(); ++row) {
        types.insert(list()->model()->item(row, CPlaybackRecordList::ColType)->text());
        EXPECT_EQ(list()->timeButton(row), nullptr) << row;
    }
    EXPECT_EQ(types,
              (QSet<QString>{QStringLiteral("Regular"), QStringLiteral("MotionAlarm"), QStringLiteral("IOAlarm"),
                             QStringLiteral("Manual")}));
    m_window->onSearchRecord_CloseAllPlayBack();
    EXPECT_TRUE(removeDeviceAndWait(device));
}

// The operator's mixed list: the maker's recorder beside an HK recorder and an ONVIF camera,
// one channel of each checked and Search pressed. The recorder's files fill the list, and the
// two devices whose layer here has no record search are named instead of answering nothing.
TEST_F(PlaybackSimulator, ASearchOnDevicesWithoutRecordSearchNamesThem)
{
    CModelManager* models = CModelManager::instance();
    if (models->model(ModelNo::CheckTree)->rowCount() == 0)
        m_facade->loadDevices();
    CDeviceSimulator hkSim;
    CDeviceSimulator onvifSim;
    auto start = [](CDeviceSimulator& sim, const char* portOption, const char* address) {
        CDeviceSimulator::Options options;
        options.channels = 1;
        options.portOptions << QString::fromLatin1(portOption);
        options.extra = {QStringLiteral("--address"), QString::fromLatin1(address)};
        return sim.Start(options);
    };
    ASSERT_TRUE(start(hkSim, "--hcnet-port", "127.0.0.53")) << hkSim.Output().toStdString();
    ASSERT_TRUE(start(onvifSim, "--onvif-port", "127.0.0.54")) << onvifSim.Output().toStdString();
    const int hk = m_facade->addDevice(
        0, 0, QStringLiteral("127.0.0.53"), hkSim.OptionPort(QStringLiteral("--hcnet-port")), QString(),
        QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Yard"), 2, true);
    const int onvif = m_facade->addDevice(
        0, 0, QStringLiteral("127.0.0.54"), onvifSim.OptionPort(QStringLiteral("--onvif-port")), QString(),
        QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Porch"), 1, true);
    ASSERT_GT(hk, 0);
    ASSERT_GT(onvif, 0);
    // Channel 0 of a device in the search panes' tree: a camera's is the device's own row.
    const auto channelZero = [&](int id) -> QStandardItem* {
        QStandardItem* item = models->trees()->findDeviceItem(ModelNo::CheckTree, id);
        if (!item)
            return nullptr;
        return item->data(ItemRole::SingleChannel).toInt() == 1 ? item : item->child(0);
    };
    // The two cameras are logged in, so the tree knows them as cameras.
    const auto connected = [&](int id) {
        const QStandardItem* item = models->trees()->findDeviceItem(ModelNo::CheckTree, id);
        return item && item->data(ItemRole::Connected).toInt() == 1;
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            return connected(hk) && connected(onvif) && channelZero(m_device) && channelZero(hk) && channelZero(onvif);
        },
        kSimulatorBudgetMs));
    for (int id : {m_device, hk, onvif})
        channelZero(id)->setCheckState(Qt::Checked);

    CPlaybackSearchDevice* pane = m_window->devicePane();
    pane->beginEdit()->setDateTime(QDateTime(kSimulatorDay, QTime(0, 0)));
    pane->endEdit()->setDateTime(QDateTime(kSimulatorDay, QTime(23, 59, 59)));
    clearToast();
    QTest::mouseClick(pane->searchButton(), Qt::LeftButton);
    const QString told =
        QStringLiteral("No recording search here on Yard (HK), Porch (Onvif): this kind of device offers none");
    EXPECT_EQ(toastText().toStdString(), told.toStdString());
    EXPECT_TRUE(waitUntil([&] { return list()->model()->rowCount() == 200; }, kSimulatorBudgetMs));
    // Nothing the devices answered afterwards took the notice's place.
    EXPECT_EQ(toastText().toStdString(), told.toStdString());
    for (int row = 0; row < list()->model()->rowCount(); ++row)
        EXPECT_EQ(list()->model()->item(row, 0)->data(ItemRole::RecordDevice).toInt(), m_device) << row;

    for (int id : {m_device, hk, onvif})
        channelZero(id)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(removeDeviceAndWait(hk));
    EXPECT_TRUE(removeDeviceAndWait(onvif));
}

TEST_F(PlaybackSimulator, AManualRecordingIsFoundPlayedAndShown)
{
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(recordAndListLocally(folder.path()));
    QStandardItem* row = list()->model()->item(0, 0);
    EXPECT_EQ(row->data(ItemRole::RecordSource).toInt(), 0);
    const QString path = row->data(ItemRole::RecordFileName).toString();
    EXPECT_TRUE(path.startsWith(folder.path())) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path));

    QString revealed;
    DesktopSeams::setRevealHandler([&](const QString& shown) {
        revealed = shown;
        return true;
    });
    QTest::mouseClick(list()->fileButton(0), Qt::LeftButton);
    EXPECT_EQ(revealed, path);

    const auto rows = [this](int code) {
        return logRows(
            "operateLogInfo",
            QStringLiteral("DeviceID = %1 AND SubLogType = %2 AND Info = 'Local Playback'").arg(m_device).arg(code));
    };
    const int starts = rows(PELK_OP_START_PLAYBACK);
    const int stops = rows(PELK_OP_STOP_PLAYBACK);
    playFirstRow();
    EXPECT_TRUE(waitUntil([&] { return playing(0) && colours(surface(0)) > 4; }, kSimulatorBudgetMs));

    // Played to its end, the file is one start and one stop in the operation log: its end and
    // the window's stop that follows are the same stop. The next play's start row comes after
    // anything the first play wrote.
    EXPECT_TRUE(waitUntil([&] { return !playing(0) && rows(PELK_OP_STOP_PLAYBACK) > stops; }, kSimulatorBudgetMs));
    playFirstRow();
    EXPECT_TRUE(waitUntil([&] { return rows(PELK_OP_START_PLAYBACK) == starts + 2; }, kSimulatorBudgetMs));
    EXPECT_EQ(rows(PELK_OP_STOP_PLAYBACK), stops + 1);
}

// On a computer without sound output, a played recording's "Audio" does not stay ticked over
// silence: it goes off again and the operator reads why, for a device's recording as it plays
// and for one of the local disk while it stands paused.
TEST_F(PlaybackSimulator, AudioOfARecordingOnAComputerWithoutSoundOutputGoesOffAndSaysWhy)
{
    const QByteArray output = qgetenv("RENDAX_AUDIO_OUTPUT");
    qputenv("RENDAX_AUDIO_OUTPUT", "missing");
    const auto outputBack = qScopeGuard([&] { qputenv("RENDAX_AUDIO_OUTPUT", output); });
    QTemporaryDir folder;
    CVideoWnd* grid = m_window->display()->videoWnd();
    // The playing tile's menu: whether "Audio" is ticked, after a click on it if `click`.
    const auto audioEntry = [&](int index, bool click) {
        std::optional<bool> ticked;
        const auto connection =
            QObject::connect(m_window->display(), &CDisplayWidget::menuAboutToShow, m_window.get(), [&](QMenu* menu) {
                QTimer::singleShot(0, menu, [&, menu] {
                    for (QAction* action : menu->actions()) {
                        if (action->text() != QLatin1String("Audio"))
                            continue;
                        ticked = action->isChecked();
                        if (click)
                            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                    }
                    menu->close();
                });
            });
        QSubWidget* area = grid->wndWidget(grid->wndHandleAt(index))->renderArea();
        QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
        QObject::disconnect(connection);
        return ticked;
    };
    const struct Case {
        const char* what;
        bool local;
        bool paused;
    } cases[] = {{"a device's recording, playing", false, false}, {"a local recording, paused", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.local) {
            ASSERT_NO_FATAL_FAILURE(recordAndListLocally(folder.path()));
        } else {
            ASSERT_NO_FATAL_FAILURE(searchDay());
            m_window->recordToggle()->setChecked(true);
        }
        const int index = m_window->currentWindow() - 256;
        playFirstRow();
        ASSERT_TRUE(waitUntil([&] { return playing(index); }, kSimulatorBudgetMs));
        if (c.paused) {
            QSubWidget* area = grid->wndWidget(grid->wndHandleAt(index))->renderArea();
            QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
            QTest::mouseClick(m_window->toolBar()->button(CPlaybackToolBtnPanel::PlayBtn), Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return m_facade->getPlaybackStatus(256 + index) == 2; }, kSimulatorBudgetMs));
        }
        QStringList notices;
        QObject context;
        QObject::connect(COperatorNotice::instance(), &COperatorNotice::message, &context,
                         [&](const QString& text) { notices << text; });
        ASSERT_EQ(audioEntry(index, true), std::optional<bool>(false));
        EXPECT_TRUE(waitUntil(
            [&] {
                return notices.contains(
                    QStringLiteral("Sim channel 1: the sound cannot be played: this computer has no sound output."));
            },
            kSimulatorBudgetMs))
            << notices.join('|').toStdString();
        EXPECT_TRUE(
            waitUntil([&] { return !grid->wndWidget(grid->wndHandleAt(index))->isSoundOn(); }, kSimulatorBudgetMs));
        EXPECT_EQ(audioEntry(index, false), std::optional<bool>(false));
        EXPECT_TRUE(playing(index)) << "the picture stays";
        m_window->onSearchRecord_CloseAllPlayBack();
    }
}

// A listed recording removed or cut after the search: its double-click starts nothing, the
// operator is told which file and why, and the window stays the current one for the next choice.
TEST_F(PlaybackSimulator, ALocalRecordingRemovedOrCutAfterTheSearchIsToldAndKeepsTheWindow)
{
    QTemporaryDir folder;
    ASSERT_NO_FATAL_FAILURE(recordAndListLocally(folder.path()));
    const QString path = list()->model()->item(0, 0)->data(ItemRole::RecordFileName).toString();
    struct Case {
        const char* name;
        std::function<bool()> damage;
        QString told;
    } cases[] = {{"cut", [&] { return QFile::resize(path, 3000); },
                  QStringLiteral("Record file %1 cannot be played: it holds no picture that can be read")},
                 {"removed", [&] { return QFile::remove(path); },
                  QStringLiteral("Record file %1 cannot be played: it is no longer on the disk")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.damage());
        clearToast();
        playFirstRow();
        EXPECT_EQ(toastText().toStdString(), c.told.arg(QFileInfo(path).fileName()).toStdString());
        EXPECT_EQ(m_window->currentWindow(), 256);
        EXPECT_FALSE(playing(0));
    }
}

} // namespace
