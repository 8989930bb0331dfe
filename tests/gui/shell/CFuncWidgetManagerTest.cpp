// The function-window manager through the real library: windows made once per id, the desktop
// tip with its hidden alarm list, the live-view page flags, the tray menu without a tray, the
// LAN search start, and the picture dialog: failed loads, kept and dropped pictures, automatic
// snapshots left alone, and a picture that arrives while another is shown.
#include "../ground/FacadeTestSupport.h"

#include "ground/CAutoCapture.h"
#include "shell/CFuncWidgetManager.h"
#include "ground/ICaptureTarget.h"
#include "ground/IPictureDialog.h"
#include "widgets/FancyMessageBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <functional>

namespace {

// GoogleTest takes ownership of the environment, so nothing here deletes it. The pointer exists to
// make the registration run during static initialisation, before any test starts.
[[maybe_unused]] const auto* const g_funcWidgetManagerEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// Gives each test a new manager, because the singleton would otherwise carry its windows and page
// flags into the next test. Plain widgets stand in for windows 6, 12 and 34.
class FuncWidgetManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CFuncWidgetManager::destroyInstance();
        m_manager = CFuncWidgetManager::instance();
        for (int id : {6, 12, 34})
            m_manager->setWindowFactory(id, [this](int) {
                // The fixture owns the window through m_made, so it outlives the manager that
                // TearDown destroys. m_made also keeps the order of creation, which the desktop
                // tip test relies on.
                auto* window = new QWidget;
                m_made.emplace_back(window);
                return window;
            });
    }
    void TearDown() override { CFuncWidgetManager::destroyInstance(); }

    CFuncWidgetManager* m_manager = nullptr;
    std::vector<std::unique_ptr<QWidget>> m_made;
};

TEST_F(FuncWidgetManager, WindowsAreMadeOnceAndUnknownIdsHaveNone)
{
    QWidget* devices = m_manager->getWidget(6);
    ASSERT_NE(devices, nullptr);
    EXPECT_EQ(m_manager->getWidget(6), devices);
    // A plain QWidget starts with the Preferred policy, so Expanding shows that the manager set it
    // when it took the window from the factory.
    EXPECT_EQ(devices->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(m_made.size(), 1u);
    // 1 becomes a page, 17 and 40 are no function.
    for (int id : {1, 17, 40, -5})
        EXPECT_EQ(m_manager->getWidget(id), nullptr) << id;
}

// The fixture sets no factory for 7 and 35, so the manager has to build these windows itself.
// Their types are checked by class name, which needs no header of either widget.
TEST_F(FuncWidgetManager, PlaybackAndBackupAreTheProgramsOwnWindows)
{
    QWidget* playback = m_manager->getWidget(7);
    ASSERT_NE(playback, nullptr);
    EXPECT_STREQ(playback->metaObject()->className(), "CPlaybackWidget");
    EXPECT_EQ(playback->parentWidget(), nullptr);
    QWidget* backup = m_manager->getWidget(35);
    ASSERT_NE(backup, nullptr);
    EXPECT_STREQ(backup->metaObject()->className(), "CBackupWidget");
    EXPECT_EQ(backup->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(m_manager->getWidget(35), backup);
}

TEST_F(FuncWidgetManager, TheDesktopTipBringsAHiddenAlarmList)
{
    QWidget* tip = m_manager->getWidget(34);
    ASSERT_NE(tip, nullptr);
    // One request made two windows: 34 first, then 12. The fatal check also guards the index 1 on
    // the next line.
    ASSERT_EQ(m_made.size(), 2u);
    QWidget* alarms = m_made[1].get();
    EXPECT_TRUE(alarms->isHidden());
    EXPECT_EQ(m_manager->getWidget(12), alarms);
}

TEST_F(FuncWidgetManager, LiveViewPagesAreTakenLowestFirst)
{
    m_manager->setPreviewPageState(0, true);
    m_manager->setPreviewPageState(2, true);
    // An argument of 0 takes no page, although 1 and 3 are still free. With 1 the free pages go
    // out in rising order, then -1 says that all four are taken.
    EXPECT_EQ(m_manager->allocPreviewPage(0), -1);
    EXPECT_EQ(m_manager->allocPreviewPage(1), 1);
    EXPECT_EQ(m_manager->allocPreviewPage(1), 3);
    EXPECT_EQ(m_manager->allocPreviewPage(1), -1);
    // The argument is a function id, not a page: ids 2 to 5 stand for pages 0 to 3. 1 and 6 lie
    // just outside that range and 0 and 9 further out, so no page may close.
    for (int id : {1, 6, 0, 9})
        m_manager->setPreviewPageClosed(id);
    for (int page = 0; page < 4; ++page)
        EXPECT_TRUE(m_manager->isPreviewPageOpen(page));
    // Id 4 is page 4 - 2 = 2, which becomes the one free page, so the next allocation has to
    // return 2.
    m_manager->setPreviewPageClosed(4);
    EXPECT_FALSE(m_manager->isPreviewPageOpen(2));
    EXPECT_EQ(m_manager->allocPreviewPage(1), 2);
    EXPECT_FALSE(m_manager->isPreviewPageOpen(7));
}

TEST_F(FuncWidgetManager, RightsFollowTheTableForTheAdministrator)
{
    for (int id : {0, 1, 2, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 34, 35, 36, 37, 38, 39, 99})
        EXPECT_TRUE(m_manager->checkRight(id)) << id;
    EXPECT_EQ(CFuncWidgetManager::rightOf(11), 8);
    EXPECT_EQ(CFuncWidgetManager::rightOf(39), 7);
    // Function 15 has no right number, yet it is in the list above: checkRight() still grants it
    // to the administrator.
    EXPECT_EQ(CFuncWidgetManager::rightOf(15), -1);
}

TEST_F(FuncWidgetManager, TheTrayMenuWorksWithoutATray)
{
    QMenu* menu = m_manager->trayMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Hide alarm tip"));
    // The spies are connected before the triggers. Both signals arrive during trigger(), so the
    // counts can be read without running an event loop.
    QSignalSpy tip(m_manager, &CFuncWidgetManager::setAlarmTipWidget);
    QSignalSpy quit(m_manager, &CFuncWidgetManager::closeAllWidget);
    menu->actions().at(0)->trigger();
    menu->actions().at(1)->trigger();
    EXPECT_EQ(tip.size(), 1);
    EXPECT_EQ(quit.size(), 1);
    m_manager->onSetActionText(QStringLiteral("Show alarm tip"));
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Show alarm tip"));
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_EQ(m_manager->trayIcon(), nullptr);
    }
}

// The program's own tip, as start-up takes it from the manager: the tray's first action hides
// and shows it and is renamed after what it will do next.
TEST_F(FuncWidgetManager, TheTrayActionSwitchesTheDesktopTip)
{
    // An empty factory takes the fixture's plain widget out of the way. It has to be set before
    // the first getWidget(34), because a window once made is kept.
    m_manager->setWindowFactory(34, {});
    QWidget* tip = m_manager->getWidget(34);
    ASSERT_NE(tip, nullptr);
    tip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip));
    QAction* toggle = m_manager->trayMenu()->actions().at(0);
    const struct {
        bool visible;
        const char* action;
    } steps[] = {{false, "Show alarm tip"}, {true, "Hide alarm tip"}, {false, "Show alarm tip"}};
    // The tip starts visible, so the first trigger hides it and the text becomes "Show alarm tip".
    // The third step repeats the first, which shows that the action keeps alternating.
    for (const auto& step : steps) {
        toggle->trigger();
        EXPECT_EQ(tip->isVisible(), step.visible);
        EXPECT_EQ(toggle->text(), QLatin1String(step.action));
    }
}

// Where no tray shows the icon, nothing could bring a hidden tip back: its right click offers
// no "Hide", and the tip stays.
TEST_F(FuncWidgetManager, WithoutATrayTheDesktopTipCannotBeHidden)
{
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a tray";
    m_manager->setWindowFactory(34, {});
    QWidget* tip = m_manager->getWidget(34);
    ASSERT_NE(tip, nullptr);
    tip->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tip));
    QTest::mouseClick(tip, Qt::RightButton, {}, QPoint(5, 5));
    QStringList offered;
    for (const QMenu* menu : tip->findChildren<QMenu*>()) {
        // A menu may exist as a child of the tip without being open, so only entries of visible
        // menus count as offered.
        if (menu->isVisible())
            for (const QAction* action : menu->actions())
                offered << action->text();
    }
    // The texts are joined so that a failure prints the entries that were offered, not just their
    // number.
    EXPECT_EQ(offered.join(QStringLiteral(", ")).toStdString(), "");
    EXPECT_TRUE(tip->isVisible());
}

// Stands in for the real search thread and only counts its runs. The counter is atomic because
// run() executes in the new thread while the test reads it from its own.
class RecordingThread : public QThread
{
protected:
    void run() override { runs.fetch_add(1); }

public:
    std::atomic<int> runs{0};
};

TEST_F(FuncWidgetManager, TheLanSearchGetsItsTimeOutAndType)
{
    EXPECT_EQ(m_manager->startSearchDevice(4000, 0), 1); // no search thread in this program: nothing
    RecordingThread* thread = nullptr;
    // The parent passed in by the manager becomes the thread's owner, so the test keeps a plain
    // pointer and deletes nothing.
    m_manager->setSearchThreadFactory([&thread](QObject* parent) {
        thread = new RecordingThread;
        thread->setParent(parent);
        return thread;
    });
    // The result is the same 1 as without a search thread, so it does not tell whether a search
    // began. The checks below do.
    EXPECT_EQ(m_manager->startSearchDevice(3000, 1), 1);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(m_manager->searchDeviceThread(), thread);
    EXPECT_EQ(thread->property("timeoutMs").toInt(), 3000);
    EXPECT_EQ(thread->property("searchType").toInt(), 1);
    // The thread must have ended before its owner deletes it, as Qt aborts when a running QThread
    // is destroyed. wait() also returns true for a thread that was never started, hence the run
    // count after it.
    ASSERT_TRUE(thread->wait(30000));
    EXPECT_EQ(thread->runs.load(), 1);
}

// ---- the picture dialog

struct FakePictureDialog : IPictureDialog {
    // Reports 0 for a file that exists and -1 otherwise, which is how a test chooses between a
    // good and a failed load. The path is recorded in both cases, so filled lists attempts and
    // shown lists pictures that reached exec().
    int setCaptureInfo(long, int, int, const QString& path) override
    {
        filled.append(path);
        return QFile::exists(path) ? 0 : -1;
    }
    int exec() override
    {
        shown.append(filled.last());
        if (whileOpen) {
            // The hook is taken out before it is called, so the exec() for a second picture does
            // not run it again.
            auto action = std::move(whileOpen);
            action();
        }
        // 1 makes the manager keep the picture file, 0 makes it delete the file.
        return accept ? 1 : 0;
    }
    QStringList filled;
    QStringList shown;
    bool accept = false;
    std::function<void()> whileOpen;
};

class PictureDialog : public FuncWidgetManager
{
protected:
    void SetUp() override
    {
        FuncWidgetManager::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        auto dialog = std::make_unique<FakePictureDialog>();
        // The manager owns the dialog after the move below. This pointer only observes it and is
        // valid as long as the manager keeps that dialog.
        m_dialog = dialog.get();
        m_manager->setPictureDialog(std::move(dialog));
    }
    QString picture(const QString& name)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The content need not be a real bitmap, because the fake dialog looks only at whether the
        // file exists. The file is closed when the function returns, before a test uses the path.
        file.write("BM");
        return path;
    }

    QTemporaryDir m_folder;
    FakePictureDialog* m_dialog = nullptr;
};

TEST_F(PictureDialog, AnAcceptedPictureIsKeptAndAnotherIsDeleted)
{
    const QString kept = picture(QStringLiteral("a.bmp"));
    m_dialog->accept = true;
    m_manager->onPictureCaptured(1, 0, 0, kept);
    EXPECT_TRUE(QFile::exists(kept));

    const QString dropped = picture(QStringLiteral("b.bmp"));
    m_dialog->accept = false;
    m_manager->onPictureCaptured(1, 0, 0, dropped);
    EXPECT_FALSE(QFile::exists(dropped));
    EXPECT_EQ(m_dialog->shown, (QStringList{kept, dropped}));
}

TEST_F(PictureDialog, APictureThatDoesNotLoadGivesTheToastAndIsNotShown)
{
    // filePath() only composes a name and creates nothing, so the fake reports a failed load.
    const QString missing = m_folder.filePath(QStringLiteral("gone.bmp"));
    m_manager->onPictureCaptured(1, 0, 0, missing);
    EXPECT_EQ(FancyMessageBox::instance()->text(), QStringLiteral("load picture failed"));
    EXPECT_TRUE(m_dialog->shown.isEmpty());
    m_manager->onPictureCaptured(1, 0, 0, QString()); // an empty path is never removed
    EXPECT_TRUE(m_dialog->shown.isEmpty());
}

TEST_F(PictureDialog, APictureArrivingWhileOneIsShownWaitsItsTurn)
{
    const QString first = picture(QStringLiteral("first.bmp"));
    const QString second = picture(QStringLiteral("second.bmp"));
    m_dialog->accept = true;
    // Runs inside exec() of the first picture, which is the moment when a second capture can
    // arrive. It captures by reference, which works because it is called before the test body
    // ends.
    m_dialog->whileOpen = [&] {
        m_manager->onPictureCaptured(1, 1, 0, second);
        // Not shown inside the open dialog, and not deleted unseen.
        EXPECT_EQ(m_dialog->shown, QStringList{first});
        EXPECT_TRUE(QFile::exists(second));
    };
    m_manager->onPictureCaptured(1, 0, 0, first);
    // The outer call returns only after the waiting picture has had its turn too, so both are
    // listed here without any waiting.
    EXPECT_EQ(m_dialog->shown, (QStringList{first, second}));
    EXPECT_TRUE(QFile::exists(second));
}

struct FakeCaptureTarget : ICaptureTarget {
    QString capturePath() override { return folder; }
    QString deviceName(int) override { return QStringLiteral("cam"); }
    // Claims success without writing a file, so a test that needs the picture has to create it at
    // the recorded path.
    bool captureByWnd(int, const QString& path) override
    {
        asked.append(path);
        return true;
    }
    QString folder;
    QStringList asked;
};

TEST_F(PictureDialog, AutomaticSnapshotsAreNeitherShownNorDeleted)
{
    FakeCaptureTarget target;
    target.folder = m_folder.path();
    CGlobalData::instance()->reset();
    CGlobalData::instance()->askWindow(0, 3, 0, 0);
    CAutoCapture::instance()->setTarget(&target);
    CAutoCapture::instance()->capturePass();
    // The target is a local object and CAutoCapture is a singleton, so the pointer has to be
    // replaced before the test ends. This is done ahead of the first fatal check, which could
    // leave the function early.
    CAutoCapture::instance()->setTarget(CGlobalLogic::instance());
    CGlobalData::instance()->reset();
    ASSERT_EQ(target.asked.size(), 1);
    const QString shot = target.asked.first();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(shot).path()));
    QFile file(shot);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    m_manager->onPictureCaptured(3, 0, 1, shot);
    // The list of load attempts is empty, which is stronger than nothing shown: the manager did
    // not even hand the picture to the dialog.
    EXPECT_TRUE(m_dialog->filled.isEmpty());
    EXPECT_TRUE(QFile::exists(shot));
    // The operator's own capture of the same path later is shown as usual.
    m_dialog->accept = true;
    // The arguments are the same as in the first call. The path counts as an automatic snapshot
    // once, and that first call used it up.
    m_manager->onPictureCaptured(3, 0, 1, shot);
    EXPECT_EQ(m_dialog->shown, QStringList{shot});
}

} // namespace
