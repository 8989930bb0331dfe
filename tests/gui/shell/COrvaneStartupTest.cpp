// The program's whole run, in-process over the real library in a throw-away base folder: the
// login dialog of a first start, the main window it leads to, automatic and remembered logins,
// a second copy refused while another holds the base folder, and the restart of a skin change.
//
// The library starts once per process and is shut down for good when a run ends, so each test
// past the login runs in a process of its own (ctest runs every test alone); run together in
// one process, the later ones skip.
#include "playback/CBackupWidget.h"
#include "widgets/DesktopSeams.h"
#include "ground/CAppControl.h"
#include "ground/IAppControl.h"
#include "ground/CAppPaths.h"
#include "widgets/CButtonPanel.h"
#include "shell/CDesktopInfoTipWidget.h"
#include "widgets/CFunToolButton.h"
#include "shell/CFuncWidgetManager.h"
#include "ground/CGlobalLogic.h"
#include "ground/COperatorNotice.h"
#include "shell/CHomeWidget.h"
#include "shell/CLoginDlg.h"
#include "shell/CMainTabBar.h"
#include "shell/COrvaneMainWidget.h"
#include "shell/COrvaneStartup.h"
#include "ground/CSettingsFile.h"
#include "ground/CSqlLogManager.h"
#include "shell/CWizardDlg.h"
#include "ground/PasswordHex.h"
#include "ground/ILiveViewPage.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/CVToolBtnPanel.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "widgets/CMessageBox.h"
#include "widgets/CModelManager.h"
#include "widgets/FancyMessageBox.h"

#include "CDeviceSimulator.h"
#include "CLoopbackHttpServer.h"
#include "CSingleInstance.h"
#include "CTempBaseFolder.h"
#include "OnWindow.h"
#include "InstanceHolderProcess.h"
#include "RecordFolders.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QProcessEnvironment>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>
#include <functional>

namespace {

// Far beyond any start-up, even of a sanitizer build on a busy machine: a run that hangs ends
// with a failure instead of the test's time-out.
constexpr int kWatchdogMs = 180000;

bool g_libraryStarted = false;
// Owns the window watchers of the running test; the fixture ends them with the test, so none
// fires into a later test's run.
QObject* g_watchers = nullptr;

QString encipherForStartup(const char* password)
{
    char hex[256] = {};
    EXPECT_EQ(encryptPasswordHex(password, hex, sizeof hex), 1);
    return QString::fromLatin1(hex);
}

// Runs `step` once, from the event loop of the run, on the first visible top-level widget of
// type T (a modal dialog runs its own loop, which serves the timer too). Deleting the returned
// watcher stops it.
template <typename T>
QTimer* onWindow(std::function<void(T*)> step)
{
    return onWindowOwnedBy<T>(g_watchers ? g_watchers : qApp, std::move(step));
}

// Shows `see` every event of the application while it lives.
class CEventWatch : public QObject
{
public:
    explicit CEventWatch(std::function<void(QObject*, QEvent*)> see) : m_see(std::move(see))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_see(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_see;
};

QToolButton* buttonWithText(QWidget* parent, const QString& text)
{
    for (QToolButton* button : parent->findChildren<QToolButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Ends the run as the operator does through the tray menu's "Quit".
void quitThroughTrayMenu()
{
    const QList<QAction*> actions = CFuncWidgetManager::instance()->trayMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    actions.at(1)->trigger();
}

// Once the main window shows: waits until the shared models have built the login's device rows,
// notes whether they have, and ends the run.
void quitOnceTheDeviceRowsAreBuilt(bool& built)
{
    onWindow<COrvaneMainWidget>([&built](COrvaneMainWidget*) {
        built = waitUntil([] { return !CModelManager::instance()->holdingRows(); }, kWatchdogMs / 2);
        quitThroughTrayMenu();
    });
}

class OrvaneStartup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_watchers = new QObject;
        ASSERT_TRUE(m_base.IsValid());
        m_watchdog.setSingleShot(true);
        QObject::connect(&m_watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "the run did not end";
            for (QWidget* widget : QApplication::topLevelWidgets())
                widget->close();
            QApplication::exit(0);
        });
    }

    void TearDown() override
    {
        delete g_watchers;
        g_watchers = nullptr;
    }

    // The whole run; false when this process has run the library already.
    bool run(const COrvaneStartup::sSeams& seams = {})
    {
        if (g_libraryStarted)
            return false;
        g_libraryStarted = true;
        m_watchdog.start(kWatchdogMs);
        int argc = 0;
        m_result = COrvaneStartup::run(argc, nullptr, seams);
        m_watchdog.stop();
        return true;
    }

    void writeGlobal(const QVariantMap& values) const
    {
        QSettings settings(CAppPaths::configFile(), QSettings::IniFormat);
        for (auto it = values.begin(); it != values.end(); ++it)
            settings.setValue(it.key(), it.value());
    }
    QVariant global(const char* key) const
    {
        // The file's own spelling of the section counts, as for the program.
        const QString spelled = CSettingsFile(CAppPaths::configFile()).resolve(QLatin1String(key));
        return QSettings(CAppPaths::configFile(), QSettings::IniFormat).value(spelled);
    }
    // The administrator's folder, with Monitor/ResumePreview on and `preview` as the preview
    // file left by the last run; empty when it cannot be written.
    QString resumingUser(const QByteArray& preview) const
    {
        const QString userFolder = m_base.FilePath(QStringLiteral("data/users/admin"));
        if (!QDir().mkpath(userFolder))
            return QString();
        QSettings(userFolder + QStringLiteral("/config.ini"), QSettings::IniFormat)
            .setValue(QStringLiteral("Monitor/ResumePreview"), true);
        QFile file(userFolder + QStringLiteral("/preview.xml"));
        if (!file.open(QIODevice::WriteOnly) || file.write(preview) != preview.size())
            return QString();
        return userFolder;
    }
    // Waits for the lasting box that names each of `names`, keeps its text in `told` and clicks
    // its OK; a name whose box went with that click is added to `dismissed`.
    static void readLastingNotices(const QStringList& names, QStringList& told, QStringList& dismissed)
    {
        const auto naming = [](const QString& name) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<CMessageBox*>(top);
                if (!box || box->objectName() != QLatin1String("LastingNotice") || !box->isVisible())
                    continue;
                if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                    text && text->text().contains(name))
                    return box;
            }
            return static_cast<CMessageBox*>(nullptr);
        };
        for (const QString& name : names) {
            if (!waitUntil([&] { return naming(name) != nullptr; }, kWatchdogMs / 3))
                continue;
            QPointer<CMessageBox> box = naming(name);
            told << box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    QTest::mouseClick(button, Qt::LeftButton);
            if (waitUntil([&] { return !box || !box->isVisible(); }, kWatchdogMs / 3))
                dismissed << name;
        }
    }
    // The administrator logs in without the dialog, with `more` settings besides.
    void logInAutomatically(QVariantMap more) const
    {
        more.insert({{QStringLiteral("Login/username"), QStringLiteral("admin")},
                     {QStringLiteral("Login/password"), encipherForStartup("tovek")},
                     {QStringLiteral("Login/savepassword"), true},
                     {QStringLiteral("Login/autologin"), true}});
        writeGlobal(more);
    }
    QString applicationName() const { return COrvaneStartup::applicationName(QCoreApplication::applicationFilePath()); }
    // The Logout rows of the administrator's log; -1 when it cannot be read.
    int logoutRows() const
    {
        int logouts = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("logout-rows"));
            db.setDatabaseName(m_base.FilePath(QStringLiteral("data/users/admin/logs.db")));
            if (db.open()) {
                QSqlQuery query(db);
                if (query.exec(
                        QStringLiteral("select count(*) from operateLogInfo where SubLogType = %1").arg(PELK_OP_LOGOUT))
                    && query.next())
                    logouts = query.value(0).toInt();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("logout-rows"));
        return logouts;
    }

    CTempBaseFolder m_base;
    QTimer m_watchdog;
    int m_result = -1;
};

#define RUN_ONCE(...)                                                                                                  \
    if (!run(__VA_ARGS__))                                                                                             \
    GTEST_SKIP() << "the library already ran in this process"

} // namespace

TEST_F(OrvaneStartup, FirstStartLogsTheAdministratorInToACentredMainWindowWithHome)
{
    bool mainWindowSeen = false;
    // A window a tab was dragged into: its page still reaches the library while it goes.
    bool detachedPageGone = false;
    bool libraryUpWhenPageWent = false;
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("UserName"));
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        EXPECT_EQ(user->text(), QStringLiteral("admin"));
        EXPECT_TRUE(password->text().isEmpty());
        EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("CommonCheckButton"))->isChecked());
        QTest::keyClicks(password, QStringLiteral("tovek"));
        QTest::keyClick(password, Qt::Key_Return);

        onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
            mainWindowSeen = true;
            const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
            EXPECT_EQ(window->geometry(),
                      QRect(desktop.x() + (desktop.width() - 1080) / 2, desktop.y() + (desktop.height() - 720) / 2,
                            1080, 720));
            EXPECT_EQ(window->windowTitle(), applicationName());
            EXPECT_EQ(window->pageStack()->currentWidget(), window->homeWidget());
            CFunToolButton* users = window->homeWidget()->panel(1)->button(CFuncWidgetManager::FuncUserManager);
            EXPECT_NE(users, nullptr);
            // The desktop tip stands at the bottom right of the desktop, clear of the live view's
            // tree at the top right, and belongs to the main window.
            QWidget* tip = CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDesktopTip);
            ASSERT_NE(tip, nullptr);
            EXPECT_TRUE(tip->isVisible());
            const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_EQ(tip->pos(),
                      QPoint(available.right() + 1 - tip->width() - 40, available.bottom() + 1 - tip->height() - 40));
            EXPECT_EQ(tip->windowHandle()->transientParent(), window->windowHandle());
            // A local account's first start brings the wizard over the main window.
            auto* wizard = window->findChild<CWizardDlg*>();
            ASSERT_NE(wizard, nullptr);
            EXPECT_TRUE(wizard->isVisible());

            auto* detached = new COrvaneMainWidget(nullptr, Qt::FramelessWindowHint, 1);
            auto* page = new QWidget(detached);
            QObject::connect(page, &QObject::destroyed, [&] {
                detachedPageGone = true;
                libraryUpWhenPageWent = CGlobalLogic::instance() != nullptr;
            });
            CFuncWidgetManager::instance()->addDetachedWindow(detached);
            detached->show();
            quitThroughTrayMenu();
        });
    });
    RUN_ONCE();

    EXPECT_TRUE(detachedPageGone);
    EXPECT_TRUE(libraryUpWhenPageWent);
    // Without Monitor/ResumePreview nothing of the live view is kept for the next start.
    EXPECT_FALSE(QFile::exists(m_base.FilePath(QStringLiteral("data/users/admin/preview.xml"))));

    EXPECT_EQ(m_result, 0);
    EXPECT_TRUE(mainWindowSeen);
    EXPECT_EQ(global("Login/username").toString(), QStringLiteral("admin"));
    EXPECT_TRUE(global("Login/password").toString().isEmpty());
}

// Also: the window shows as GUI/windowstatus says, and a user who resumes the preview finds
// the preview file written at exit.
TEST_F(OrvaneStartup, GoodAutomaticLoginShowsNoDialogAndWritesNoLogin)
{
    const QString cipher = encipherForStartup("tovek");
    writeGlobal({{QStringLiteral("Login/username"), QStringLiteral("admin")},
                 {QStringLiteral("Login/password"), cipher},
                 {QStringLiteral("Login/savepassword"), true},
                 {QStringLiteral("Login/autologin"), true},
                 {QStringLiteral("GUI/windowstatus"), 1}});
    const QString userFolder = m_base.FilePath(QStringLiteral("data/users/admin"));
    ASSERT_TRUE(QDir().mkpath(userFolder));
    QSettings(userFolder + QStringLiteral("/config.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("Monitor/ResumePreview"), true);
    bool dialogSeen = false;
    onWindow<CLoginDlg>([&](CLoginDlg*) { dialogSeen = true; });
    bool mainWindowSeen = false;
    bool minimized = false;
    onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
        mainWindowSeen = true;
        minimized = window->isMinimized();
        quitThroughTrayMenu();
    });
    RUN_ONCE();

    EXPECT_TRUE(mainWindowSeen);
    EXPECT_TRUE(minimized);
    EXPECT_TRUE(QFile::exists(userFolder + QStringLiteral("/preview.xml")));
    EXPECT_FALSE(dialogSeen);
    EXPECT_EQ(global("Login/password").toString(), cipher);
    EXPECT_EQ(global("Login/username").toString(), QStringLiteral("admin"));
}

// The home page lists no device: the shared models build the login's device rows once the main
// window has painted its first picture, without anybody asking for a model.
TEST_F(OrvaneStartup, TheLoginsDeviceRowsWaitForTheWindowsFirstPicture)
{
    logInAutomatically({});
    bool painted = false;
    bool heldWhilePainted = false;
    CEventWatch firstPaint([&](QObject* watched, QEvent* event) {
        if (event->type() == QEvent::Paint && !painted && watched->isWidgetType()
            && qobject_cast<COrvaneMainWidget*>(static_cast<QWidget*>(watched)->window())) {
            painted = true;
            heldWhilePainted = CModelManager::instance()->holdingRows();
        }
    });
    bool released = false;
    quitOnceTheDeviceRowsAreBuilt(released);
    RUN_ONCE();

    EXPECT_TRUE(painted);
    EXPECT_TRUE(heldWhilePainted);
    EXPECT_TRUE(released);
}

// A window started minimised paints nothing: its device rows wait for nothing.
TEST_F(OrvaneStartup, AMinimisedStartBuildsTheDeviceRowsAtOnce)
{
    logInAutomatically({{QStringLiteral("GUI/windowstatus"), 1}});
    bool released = false;
    quitOnceTheDeviceRowsAreBuilt(released);
    RUN_ONCE();

    EXPECT_TRUE(released);
}

// A cloud account (the loopback cloud service) works on the cloud's devices: no wizard for the
// local network, no backup of local recordings.
TEST_F(OrvaneStartup, CloudAccountGetsNeitherWizardNorBackup)
{
    CLoopbackHttpServer cloud([](const CLoopbackHttpServer::Request& request) {
        CLoopbackHttpServer::Reply reply;
        const bool devices = request.path == "/cloud/v1/devices/list";
        reply.body = devices ? R"({"result":1,"devices":[]})" : R"({"result":1})";
        return reply;
    });
    ASSERT_TRUE(cloud.Start());
    writeGlobal({{QStringLiteral("Login/username"), QStringLiteral("carol")},
                 {QStringLiteral("Login/password"), encipherForStartup("pw")},
                 {QStringLiteral("Login/type"), 1},
                 {QStringLiteral("Login/savepassword"), true},
                 {QStringLiteral("Login/autologin"), true},
                 {QStringLiteral("Cloud/Url"), QString::fromStdString(cloud.Address())}});
    bool mainWindowSeen = false;
    onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
        mainWindowSeen = true;
        EXPECT_EQ(window->findChild<CWizardDlg*>(), nullptr);
        EXPECT_EQ(window->homeWidget()->panel(2)->button(CFuncWidgetManager::FuncBackup), nullptr);
        EXPECT_NE(window->homeWidget()->panel(2)->button(CFuncWidgetManager::FuncMap), nullptr);
        quitThroughTrayMenu();
    });
    RUN_ONCE();
    cloud.Stop();

    EXPECT_TRUE(mainWindowSeen);
}

TEST_F(OrvaneStartup, FailedAutomaticLoginShowsItsToastAndTheDialog)
{
    writeGlobal({{QStringLiteral("Login/username"), QStringLiteral("admin")},
                 {QStringLiteral("Login/password"), encipherForStartup("wrong")},
                 {QStringLiteral("Login/savepassword"), true},
                 {QStringLiteral("Login/autologin"), true}});
    bool mainWindowSeen = false;
    onWindow<COrvaneMainWidget>([&](COrvaneMainWidget*) { mainWindowSeen = true; });
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        FancyMessageBox* toast = FancyMessageBox::instance();
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->text(), QStringLiteral("Invalid Password"));
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("Password"))->text(), QStringLiteral("wrong"));
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Exit")), Qt::LeftButton);
    });
    RUN_ONCE();

    EXPECT_EQ(m_result, 0);
    EXPECT_FALSE(mainWindowSeen);
}

// The user store replaced by bytes that are no database: no login can succeed, and a refused
// login alone says "User Not Exist". A box over the login dialog names the file and why; the
// file is left as it was for mending.
TEST_F(OrvaneStartup, ADamagedUserStoreIsNamedOverTheLoginDialog)
{
    const QString usersFolder = m_base.FilePath(QStringLiteral("data/users"));
    ASSERT_TRUE(QDir().mkpath(usersFolder));
    const QByteArray garbage(20000, '\x5a');
    QFile users(usersFolder + QStringLiteral("/users.db"));
    ASSERT_TRUE(users.open(QIODevice::WriteOnly) && users.write(garbage) == garbage.size());
    users.close();

    // The box each time it stands over the dialog: as the dialog opens, and after a login.
    QStringList told;
    int dismissed = 0;
    QString refusal;
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        const auto readAndDismiss = [&] {
            QPointer<CMessageBox> box;
            const bool shown = waitUntil(
                [&] {
                    for (QWidget* top : QApplication::topLevelWidgets()) {
                        auto* open = qobject_cast<CMessageBox*>(top);
                        auto* text = open ? open->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")) : nullptr;
                        if (open && open->objectName() == QLatin1String("LastingNotice") && open->isVisible() && text
                            && text->text().contains(QStringLiteral("users.db")))
                            box = open;
                    }
                    return box != nullptr;
                },
                kWatchdogMs / 4);
            if (!shown)
                return;
            told << box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            for (QPushButton* button : box->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK"))
                    QTest::mouseClick(button, Qt::LeftButton);
            dismissed += waitUntil([&] { return !box || !box->isVisible(); }, kWatchdogMs / 4) ? 1 : 0;
        };
        readAndDismiss();
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        // Return in the password field, as operators log in: the key does not press the box's OK.
        QTest::keyClicks(password, QStringLiteral("tovek"));
        QTest::keyClick(password, Qt::Key_Return);
        if (FancyMessageBox* toast = FancyMessageBox::instance())
            refusal = toast->text();
        readAndDismiss();
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Exit")), Qt::LeftButton);
    });
    RUN_ONCE();

    ASSERT_EQ(told.size(), 2) << told.join(QStringLiteral(" | ")).toStdString();
    for (const QString& text : told)
        EXPECT_TRUE(text.contains(QStringLiteral("file is not a database"))) << text.toStdString();
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(refusal, QStringLiteral("User Not Exist"));
    ASSERT_TRUE(users.open(QIODevice::ReadOnly));
    EXPECT_EQ(users.readAll(), garbage) << "the damaged file is left for mending";
}

// A named pipe at the name of the settings file: Qt's settings class reads nothing from it and no
// change (Remember Password, the window's size) can be kept. A box over the login dialog names the
// file and why, as for a store; the pipe is left as it was.
TEST_F(OrvaneStartup, ASettingsFileThatCannotBeKeptIsNamedOverTheLoginDialog)
{
    const QString config = CAppPaths::configFile();
    QFile::remove(config);
    ASSERT_EQ(::mkfifo(QFile::encodeName(config).constData(), 0600), 0);

    QStringList told;
    QStringList dismissed;
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        readLastingNotices({QStringLiteral("config.ini")}, told, dismissed);
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Exit")), Qt::LeftButton);
    });
    RUN_ONCE();

    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(told[0],
              QStringLiteral("The settings are not kept: %1: not a regular file (a link, a folder, a pipe or "
                             "a device)")
                  .arg(config));
    EXPECT_EQ(dismissed, QStringList{QStringLiteral("config.ini")});
    EXPECT_FALSE(QFileInfo(config).isFile()) << "the pipe is left as it was";
}

TEST_F(OrvaneStartup, RememberedPasswordIsShownAndStaysCipherText)
{
    const QString cipher = encipherForStartup("tovek");
    writeGlobal({{QStringLiteral("Login/username"), QStringLiteral("admin")},
                 {QStringLiteral("Login/password"), cipher},
                 {QStringLiteral("Login/savepassword"), true}});
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        EXPECT_EQ(password->text(), QStringLiteral("tovek"));
        EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("CommonCheckButton"))->isChecked());
        QTest::keyClick(password, Qt::Key_Return);
        onWindow<COrvaneMainWidget>([](COrvaneMainWidget*) { quitThroughTrayMenu(); });
    });
    RUN_ONCE();

    const QString stored = global("Login/password").toString();
    EXPECT_EQ(stored, cipher);
    EXPECT_FALSE(stored.contains(QStringLiteral("tovek")));
    EXPECT_TRUE(global("Login/savepassword").toBool());
}

// A bare program folder (no skin, translations, sounds or version.txt) and a damaged preview
// file of a user who resumes the preview: the program starts all the same.
TEST_F(OrvaneStartup, StartsWithoutShippedFilesAndWithADamagedPreviewFile)
{
    QTemporaryDir bareProgram;
    ASSERT_TRUE(bareProgram.isValid());
    CAppPaths::setProgramFolder(bareProgram.path());
    const QString userFolder =
        resumingUser("<?xml version=\"1.0\"?><preview><page PageNo=\"99\" WndCount=\"-4\"><Monitor WndNo=");
    ASSERT_FALSE(userFolder.isEmpty());
    bool mainWindowSeen = false;
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        QTest::keyClicks(password, QStringLiteral("tovek"));
        QTest::keyClick(password, Qt::Key_Return);
        onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
            mainWindowSeen = true;
            EXPECT_EQ(window->pageStack()->currentWidget(), window->homeWidget());
            quitThroughTrayMenu();
        });
    });
    RUN_ONCE();
    CAppPaths::setProgramFolder(QString());

    EXPECT_EQ(m_result, 0);
    EXPECT_TRUE(mainWindowSeen);
}

// The operator's device list and operation log replaced by bytes that are no database (a crash,
// a disk's fault, somebody's hand): the start says which file in a box that stays until OK, where
// before a toast faded under the start's own boxes (and the log's said nothing at all); the files
// are left as they were for mending.
TEST_F(OrvaneStartup, DamagedStoresAreNamedInBoxesThatStayUntilOk)
{
    logInAutomatically({});
    const QString userFolder = m_base.FilePath(QStringLiteral("data/users/admin"));
    ASSERT_TRUE(QDir().mkpath(userFolder));
    QByteArray garbage(20000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    const QStringList damaged = {QStringLiteral("devices.db"), QStringLiteral("logs.db")};
    for (const QString& name : damaged) {
        QFile file(userFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(garbage) == garbage.size());
    }

    QStringList told;
    QStringList dismissed;
    onWindow<COrvaneMainWidget>([&](COrvaneMainWidget*) {
        readLastingNotices(damaged, told, dismissed);
        quitThroughTrayMenu();
    });
    RUN_ONCE();

    EXPECT_EQ(dismissed, damaged) << told.join(QStringLiteral(" | ")).toStdString();
    for (const QString& name : damaged) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_EQ(told.filter(name).size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(told.filter(name).first().contains(QStringLiteral("file is not a database")));
        QFile file(userFolder + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), garbage) << "the damaged file is left for mending";
    }
}

// Another program's database put at the name of the operator's device list: its tables have the
// names of ours but other columns. The start names the file and what it lacks in a box that stays
// until OK, shows none of its rows as devices, and leaves the file as it was (before, its rows
// were read by position as devices and a column was added to it).
TEST_F(OrvaneStartup, AnotherProgramsDeviceListIsNamedAndLeftAsItWas)
{
    logInAutomatically({});
    const QString userFolder = m_base.FilePath(QStringLiteral("data/users/admin"));
    ASSERT_TRUE(QDir().mkpath(userFolder));
    const QString path = userFolder + QStringLiteral("/devices.db");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign-devices"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const char* statement :
             {"CREATE TABLE Devices(id INTEGER PRIMARY KEY, name TEXT, ip TEXT, port INTEGER)",
              "CREATE TABLE Groups(gid INTEGER PRIMARY KEY, title BLOB)",
              "INSERT INTO Devices VALUES(1, '127.0.0.1', 'abc', 0)", "INSERT INTO Groups VALUES(2, x'00ff')"})
            ASSERT_TRUE(query.exec(QLatin1String(statement))) << statement;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign-devices"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    QStringList told;
    QStringList dismissed;
    int devices = -1;
    onWindow<COrvaneMainWidget>([&](COrvaneMainWidget*) {
        readLastingNotices({QStringLiteral("devices.db")}, told, dismissed);
        Pelk_DeviceInfo device;
        devices = CGlobalLogic::instance()->getFirstDevice(&device) == 0 ? 0 : 1;
        quitThroughTrayMenu();
    });
    RUN_ONCE();

    ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("table Devices lacks the columns GroupID, Address")))
        << told[0].toStdString();
    EXPECT_EQ(dismissed, QStringList{QStringLiteral("devices.db")});
    EXPECT_EQ(devices, 0) << "no row of the other program is shown as a device";
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the file is left as it was";
}

// A page saved with six tiles comes back with six, before any window of it is reopened, and
// is saved with six again at the next exit.
TEST_F(OrvaneStartup, ResumedPreviewBringsBackThePagesTileCount)
{
    const QString userFolder = resumingUser("<?xml version=\"1.0\"?><preview><page PageNo=\"0\" WndCount=\"6\">"
                                            "<Monitor WndNo=\"5\" DeviceID=\"7\" Channel=\"0\" Stream=\"1\"/>"
                                            "</page></preview>");
    ASSERT_FALSE(userFolder.isEmpty());
    int restoredCount = 0;
    bool lastTileVisible = false;
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        QTest::keyClicks(password, QStringLiteral("tovek"));
        QTest::keyClick(password, Qt::Key_Return);
        onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
            QWidget* page = CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncLiveView1);
            auto* live = dynamic_cast<ILiveViewPage*>(page);
            EXPECT_EQ(window->pageStack()->currentWidget(), page);
            if (live && page) {
                restoredCount = live->getWindowMode();
                auto* grid = page->findChild<CVideoWnd*>();
                QWidget* sixth = grid ? grid->wndWidget(grid->wndHandleAt(5)) : nullptr;
                lastTileVisible = sixth && sixth->isVisibleTo(page);
            }
            quitThroughTrayMenu();
        });
    });
    RUN_ONCE();

    EXPECT_EQ(m_result, 0);
    EXPECT_EQ(restoredCount, 6);
    EXPECT_TRUE(lastTileVisible);
    QFile saved(userFolder + QStringLiteral("/preview.xml"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("WndCount=\"6\"")) << "the count saved at exit";
}

// Refused while the helper holds the guard of this base folder; once it is killed (as a crash
// would end it), the next start reaches the login.
TEST_F(OrvaneStartup, SecondCopyIsRefusedUntilTheFirstHasEnded)
{
    {
        InstanceHolderProcess holder(singleInstanceKeys(applicationName(), CAppPaths::baseFolder()));
        ASSERT_TRUE(holder.waitUntilHeld());
        QString shownText;
        onWindow<QMessageBox>([&](QMessageBox* box) {
            shownText = box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        bool dialogSeen = false;
        QTimer* loginWatcher = onWindow<CLoginDlg>([&](CLoginDlg*) { dialogSeen = true; });
        int argc = 0;
        EXPECT_EQ(COrvaneStartup::run(argc, nullptr), 0);
        delete loginWatcher;
        EXPECT_EQ(shownText, applicationName() + QStringLiteral(" is running"));
        EXPECT_FALSE(dialogSeen);
        // Nothing of the refused copy is in the base folder.
        EXPECT_TRUE(QDir(m_base.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        ASSERT_TRUE(holder.kill());
    }
    bool dialogSeen = false;
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        dialogSeen = true;
        QTest::mouseClick(buttonWithText(dialog, QStringLiteral("Exit")), Qt::LeftButton);
    });
    RUN_ONCE();
    EXPECT_TRUE(dialogSeen);
    EXPECT_EQ(m_result, 0);
}

// The skin menu's restart: the settings are on disk and the guard is free before the new copy
// is asked for, so the new copy is not refused.
TEST_F(OrvaneStartup, SkinChangeWithYesRestartsAfterReleasingTheGuard)
{
    struct Start {
        QString program;
        QStringList arguments;
        bool guardFree = false;
        QString theme;
    };
    QList<Start> starts;
    COrvaneStartup::sSeams seams;
    seams.startDetached = [&](const QString& program, const QStringList& arguments) {
        CSingleInstance next(singleInstanceKeys(applicationName(), CAppPaths::baseFolder()));
        next.lock();
        const bool free = next.tryClaim();
        next.giveUp();
        next.unlock();
        starts.append({program, arguments, free, global("GUI/theme").toString()});
        return true;
    };
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        QTest::keyClicks(password, QStringLiteral("tovek"));
        QTest::keyClick(password, Qt::Key_Return);
        onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
            onWindow<CMessageBox>([&](CMessageBox* box) {
                QPushButton* yes = nullptr;
                for (QPushButton* button : box->panel()->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("Yes"))
                        yes = button;
                ASSERT_NE(yes, nullptr);
                QTest::mouseClick(yes, Qt::LeftButton);
            });
            QMetaObject::invokeMethod(
                window->tabBar(), [window] { window->tabBar()->onSelectSkin(QStringLiteral("light")); },
                Qt::QueuedConnection);
        });
    });
    RUN_ONCE(seams);

    EXPECT_EQ(m_result, 0);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].program, QCoreApplication::applicationFilePath());
    EXPECT_TRUE(starts[0].arguments.isEmpty());
    EXPECT_TRUE(starts[0].guardFree);
    EXPECT_EQ(starts[0].theme, QStringLiteral("light"));
    // The run that ended for the restart is logged out as any other end of a run.
    EXPECT_EQ(logoutRows(), 1);
}

// SIGTERM (a session's end, Kestrup's "Close Orvane") ends the run as the tray's Quit does: the
// run returns in order and the Logout row is written.
TEST_F(OrvaneStartup, TerminationSignalEndsTheRunAsAQuitDoes)
{
    logInAutomatically({});
    onWindow<COrvaneMainWidget>([](COrvaneMainWidget*) { ::kill(::getpid(), SIGTERM); });
    RUN_ONCE();

    EXPECT_EQ(m_result, 0);
    EXPECT_EQ(logoutRows(), 1);
}

namespace {

// Presses the main window's close button; the text of the question it brought (empty: none),
// answered with the button `answer`, or with the Return key when it is empty.
QString closeMainWindow(COrvaneMainWidget* window, const QString& answer)
{
    QString asked;
    QTimer* watcher = onWindow<CMessageBox>([&](CMessageBox* box) {
        if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            asked = text->text();
        if (answer.isEmpty())
            QTest::keyClick(box, Qt::Key_Return);
        for (QPushButton* button : box->panel()->findChildren<QPushButton*>())
            if (button->text() == answer)
                QTest::mouseClick(button, Qt::LeftButton);
    });
    QTest::mouseClick(window->tabBar()->findChild<QToolButton*>(QStringLiteral("BtnClose")), Qt::LeftButton);
    delete watcher;
    return asked;
}

} // namespace

// A run in which the operator records: a simulated camera at an address of the test's own, a
// folder for the recordings, and the administrator logged in automatically.
class RecordingStartup : public OrvaneStartup
{
protected:
    void begin(const char* address)
    {
        m_address = QString::fromLatin1(address);
        CDeviceSimulator::Options options;
        options.records = 0;
        options.extra = {QStringLiteral("--address"), m_address};
        ASSERT_TRUE(m_sim.Start(options)) << m_sim.Output().toStdString();
        ASSERT_TRUE(m_disk.isValid());
        logInAutomatically({});
    }

    // Adds the camera, gives recordings the folder and lets the operator record each of
    // `windows` (window n plays channel n); true once all of them record.
    bool recordWindows(const QList<int>& windows)
    {
        CGlobalLogic* facade = CGlobalLogic::instance();
        const int device = facade->addDevice(0, 0, m_address, m_sim.Port(), QString(), QStringLiteral("admin"),
                                             QStringLiteral("admin"), QStringLiteral("Sim"), 0, true);
        Pelk_DeviceInfo record;
        if (device <= 0
            || !waitUntil([&] { return facade->getDeviceInfo(device, &record) >= 1 && record.loginHandle > 0; },
                          kWatchdogMs / 4))
            return false;
        Pelk_RecordSettings settings;
        settings.LeaveSpace = 1;
        settings.Disks = {m_disk.path().toStdString()};
        facade->setRecordSettings(&settings);
        for (int window : windows)
            facade->startPreview(device, window, window, 0);
        return waitUntil(
            [&] {
                for (int window : windows) {
                    if (facade->isManualRecording(window) != 1)
                        facade->startRecord(window); // once the window plays
                    if (facade->isManualRecording(window) != 1)
                        return false;
                }
                return true;
            },
            kWatchdogMs / 4);
    }

    QString m_address;
    CDeviceSimulator m_sim;
    QTemporaryDir m_disk;
};

// The main window's close button ends every recording: while windows record the operator is
// asked, with how many; No, also Return, keeps the program running and recording. Once nothing records the
// close ends the run without a question.
TEST_F(RecordingStartup, ClosingTheMainWindowWhileWindowsRecordAsksFirst)
{
    REQUIRE_SIMULATOR();
    ASSERT_NO_FATAL_FAILURE(begin("127.0.0.74"));
    bool recording = false;
    QStringList asked;
    QList<bool> runsAndRecords;
    QString lastAsked = QStringLiteral("-");
    onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
        CGlobalLogic* facade = CGlobalLogic::instance();
        recording = recordWindows({0, 1});
        if (!recording) {
            quitThroughTrayMenu();
            return;
        }
        asked << closeMainWindow(window, QStringLiteral("No"));
        runsAndRecords << (window->isVisible() && facade->isManualRecording(0) == 1
                           && facade->isManualRecording(1) == 1);
        facade->stopRecord(1);
        // Return presses No: a key pressed in passing keeps the recordings.
        asked << closeMainWindow(window, QString());
        runsAndRecords << (window->isVisible() && facade->isManualRecording(0) == 1);
        facade->stopRecord(0);
        // Nothing records now: the close ends the run at once (a box would be answered Yes).
        lastAsked = closeMainWindow(window, QStringLiteral("Yes"));
    });
    RUN_ONCE();

    ASSERT_TRUE(recording);
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("2 windows are recording. Quit and stop recording?"),
                           QStringLiteral("1 window is recording. Quit and stop recording?")}));
    EXPECT_EQ(runsAndRecords, (QList<bool>{true, true}));
    EXPECT_EQ(lastAsked, QString());
    EXPECT_EQ(m_result, 0);
    EXPECT_EQ(logoutRows(), 1);
}

// A session's end or Kestrup's SIGTERM while windows record ends the run as before: no question
// waits for an operator who is gone.
TEST_F(RecordingStartup, TerminationWhileWindowsRecordEndsTheRunUnasked)
{
    REQUIRE_SIMULATOR();
    ASSERT_NO_FATAL_FAILURE(begin("127.0.0.75"));
    bool recording = false;
    QString asked;
    onWindow<COrvaneMainWidget>([&](COrvaneMainWidget*) {
        recording = recordWindows({0});
        // A question would hold the run; the watcher notes it and answers it.
        onWindow<CMessageBox>([&](CMessageBox* box) {
            const auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            asked = text ? text->text() : QStringLiteral("a box");
            box->done(0);
        });
        ::kill(::getpid(), SIGTERM);
    });
    RUN_ONCE();

    EXPECT_TRUE(recording);
    EXPECT_EQ(asked, QString());
    EXPECT_EQ(m_result, 0);
    EXPECT_EQ(logoutRows(), 1);
}

// "Recovery" ends the run; Mendrow starts only after the shut-down, once the guard is free, with
// the chosen folder and the operator's data folder.
TEST_F(OrvaneStartup, RecoveryStartsMendrowAfterTheRunWithTheGuardFree)
{
    QTemporaryDir program;
    QTemporaryDir backup;
    const QString mendrow = program.filePath(QStringLiteral("Mendrow"));
    {
        QFile file(mendrow);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
    }
    QFile::setPermissions(mendrow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Start {
        QString program;
        QStringList arguments;
        bool guardFree = false;
        bool libraryDown = false;
    };
    QList<Start> starts;
    QString dataFolder;
    COrvaneStartup::sSeams seams;
    seams.startDetached = [&](const QString& started, const QStringList& arguments) {
        CSingleInstance next(singleInstanceKeys(applicationName(), CAppPaths::baseFolder()));
        next.lock();
        const bool free = next.tryClaim();
        next.giveUp();
        next.unlock();
        starts.append({started, arguments, free, CGlobalLogic::instance() == nullptr});
        return true;
    };
    DesktopSeams::setDirectoryHandler([&](const QString&) { return backup.path(); });
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        QTest::keyClicks(password, QStringLiteral("tovek"));
        QTest::keyClick(password, Qt::Key_Return);
        onWindow<COrvaneMainWidget>([&](COrvaneMainWidget*) {
            auto* page = qobject_cast<CBackupWidget*>(CFuncWidgetManager::instance()->getWidget(35));
            ASSERT_NE(page, nullptr);
            dataFolder = CBackupWidget::userDataFolder(CGlobalLogic::instance(), false);
            CAppPaths::setProgramFolder(program.path());
            QTest::mouseClick(page->button(QStringLiteral("Browse"), 1), Qt::LeftButton);
            onWindow<CMessageBox>([&](CMessageBox* box) {
                for (QPushButton* button : box->panel()->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("Yes"))
                        QTest::mouseClick(button, Qt::LeftButton);
            });
            QMetaObject::invokeMethod(
                page, [page] { QTest::mouseClick(page->button(QStringLiteral("Recovery")), Qt::LeftButton); },
                Qt::QueuedConnection);
        });
    });
    RUN_ONCE(seams);
    DesktopSeams::setDirectoryHandler(nullptr);
    CAppPaths::setProgramFolder(QString());

    EXPECT_EQ(m_result, 0);
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].program, QFileInfo(mendrow).absoluteFilePath());
    EXPECT_EQ(starts[0].arguments, (QStringList{backup.path(), dataFolder}));
    EXPECT_FALSE(dataFolder.isEmpty());
    EXPECT_TRUE(starts[0].guardFree);
    EXPECT_TRUE(starts[0].libraryDown);
    // The run installed the roof's control for its own time only: an area's request after it
    // ends starts nothing.
    CAppControl::get()->startAfterExit(mendrow, {});
    EXPECT_TRUE(COrvaneStartup::pendingStartProgram().isEmpty());
    COrvaneStartup::startAfterExit(QString(), {});
}

// ---- scheduled recording across a kill and a restart

namespace {

// What the first run of a plan test is given by the test that starts it.
const char* const kPlanSimAddress = "ORVANE_TEST_PLAN_ADDRESS";
const char* const kPlanSimPort = "ORVANE_TEST_PLAN_PORT";
const char* const kPlanDisk = "ORVANE_TEST_PLAN_DISK";
const char* const kPlanEnd = "ORVANE_TEST_PLAN_END"; // "kill" or "quit"

// Windows of the plan tests: 0 plays a camera and records by its plan, 1 has an enabled plan
// and no camera, 2 plays a camera with no plan, 9 plays one and records by its plan where the
// page's split of four hides it.
constexpr int kPlannedWindow = 0;
constexpr int kPlannedWindowWithoutCamera = 1;
constexpr int kWindowWithoutPlan = 2;
constexpr int kHiddenPlannedWindow = 9;
constexpr int kHiddenCamera = 2;

void enableWholeDayPlan(CGlobalLogic* facade, int wnd)
{
    Pelk_RecordPlan plan;
    plan.Wnd = wnd;
    plan.Enable = 1;
    plan.bDaysWeek = 1;
    plan.Begin = 0;
    plan.End = 0;
    EXPECT_EQ(facade->setRecordPlan(&plan), 1);
}

bool windowShows(CGlobalLogic* facade, int wnd, int device, int channel)
{
    int shownDevice = 0;
    int shownChannel = 0;
    return facade->getWndChannelInfo(wnd, &shownDevice, &shownChannel) > 0 && shownDevice == device
        && shownChannel == channel;
}

QStringList planRecordings(const QString& disk)
{
    QStringList files;
    QDirIterator it(OwnRecordFolder(disk), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

// Run only as the first run of a plan test, in the base folder of that test: adds the
// simulated device, gives the windows their plans and cameras, and once window 0 has recorded
// some seconds and the preview file holds the windows, is killed or quits as the test asks.
TEST(OrvaneStartupPlanRun, DISABLED_RecordsByPlanThenEnds)
{
    const QString address = qEnvironmentVariable(kPlanSimAddress);
    const int port = qEnvironmentVariableIntValue(kPlanSimPort);
    const QString disk = qEnvironmentVariable(kPlanDisk);
    const bool kill = qEnvironmentVariable(kPlanEnd) == QStringLiteral("kill");
    ASSERT_FALSE(address.isEmpty());
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { std::abort(); });
    watchdog.start(kWatchdogMs);
    bool ready = false;
    onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
        CGlobalLogic* facade = CGlobalLogic::instance();
        const int device = facade->addDevice(0, 0, address, port, QString(), QStringLiteral("admin"),
                                             QStringLiteral("admin"), QStringLiteral("Sim"), 0, true);
        Pelk_DeviceInfo record;
        const bool online = device > 0
            && waitUntil([&] { return facade->getDeviceInfo(device, &record) >= 1 && record.loginHandle > 0; },
                         kWatchdogMs / 4);
        Pelk_RecordSettings settings;
        settings.LeaveSpace = 1;
        settings.Disks = {disk.toStdString()};
        facade->setRecordSettings(&settings);
        enableWholeDayPlan(facade, kPlannedWindow);
        enableWholeDayPlan(facade, kPlannedWindowWithoutCamera);
        enableWholeDayPlan(facade, kHiddenPlannedWindow);
        window->onSelectedFuction(CFuncWidgetManager::FuncLiveView1);
        auto* page = dynamic_cast<CRealPlayWidget*>(
            CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncLiveView1));
        ASSERT_NE(page, nullptr);
        QTest::mouseClick(page->toolPanel()->splitButton(16), Qt::LeftButton);
        facade->startPreview(device, 0, kPlannedWindow, 0);
        facade->startPreview(device, 1, kWindowWithoutPlan, 0);
        facade->startPreview(device, kHiddenCamera, kHiddenPlannedWindow, 0);
        const bool hiddenRecords =
            waitUntil([&] { return facade->isRecording(kHiddenPlannedWindow) == 1; }, kWatchdogMs / 4);
        // The operator goes back to four tiles: window 9 records on where no tile shows it.
        QTest::mouseClick(page->toolPanel()->splitButton(4), Qt::LeftButton);
        const QString preview = CAppPaths::loggedInSettingsFolder() + QStringLiteral("/preview.xml");
        ready = online && hiddenRecords
            && waitUntil(
                    [&] {
                        QFile file(preview);
                        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                        const QStringList files = planRecordings(disk);
                        // Some seconds of pictures: a file of a few bytes is no recording and is not kept.
                        return facade->isRecording(kPlannedWindow) == 1
                            && facade->isRecording(kHiddenPlannedWindow) == 1 && text.contains("WndNo=\"0\"")
                            && text.contains("WndNo=\"2\"") && text.contains("WndNo=\"9\"")
                            && text.contains("WndCount=\"4\"") && !files.isEmpty()
                            && QFileInfo(files.last()).size() > 20000;
                    },
                    kWatchdogMs / 2);
        if (ready && kill)
            std::raise(SIGKILL);
        quitThroughTrayMenu();
    });
    int argc = 0;
    COrvaneStartup::run(argc, nullptr);
    EXPECT_TRUE(ready);
}

namespace {

class PlannedRecordingStartup : public OrvaneStartup
{
protected:
    // A first run records windows 0 and 9 by their plans, shows four tiles and ends as `end`
    // says; the next start, with the default setting (the preview is not resumed), finds
    // windows 0 and 9 (still hidden by the split) playing and recording into new files again,
    // window 2 (no plan) empty, and tells in a box over the start wizard, until dismissed, that
    // window 1 has a plan and no camera.
    void plannedWindowsComeBack(const char* end)
    {
        REQUIRE_SIMULATOR();
        const QString address = QStringLiteral("127.0.0.71");
        CDeviceSimulator::Options options;
        options.records = 0;
        options.extra = {QStringLiteral("--address"), address};
        CDeviceSimulator sim;
        ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
        QTemporaryDir disk;
        ASSERT_TRUE(disk.isValid());
        logInAutomatically({});

        QProcess first;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kPlanSimAddress), address);
        environment.insert(QString::fromLatin1(kPlanSimPort), QString::number(sim.Port()));
        environment.insert(QString::fromLatin1(kPlanDisk), disk.path());
        environment.insert(QString::fromLatin1(kPlanEnd), QString::fromLatin1(end));
        first.setProcessEnvironment(environment);
        first.setProcessChannelMode(QProcess::ForwardedChannels);
        first.setProgram(QCoreApplication::applicationFilePath());
        first.setArguments({QStringLiteral("--gtest_also_run_disabled_tests"),
                            QStringLiteral("--gtest_filter=OrvaneStartupPlanRun.*")});
        first.start();
        ASSERT_TRUE(first.waitForFinished(kWatchdogMs));
        if (qstrcmp(end, "kill") == 0) {
            ASSERT_EQ(first.exitStatus(), QProcess::CrashExit);
        } else {
            ASSERT_EQ(first.exitStatus(), QProcess::NormalExit);
            ASSERT_EQ(first.exitCode(), 0);
        }
        const QStringList before = planRecordings(disk.path());
        ASSERT_FALSE(before.isEmpty()) << "the first run recorded";

        bool recordsAgain = false;
        bool hiddenRecordsAgain = false;
        int split = 0;
        bool newFile = false;
        bool unplannedEmpty = false;
        QString told;
        bool overTheWizard = false;
        bool dismissed = false;
        int endedRows = -1;
        int killedRows = -1;
        int againRows = -1;
        int stopRows = -1;
        const auto storedRows = [this](const QString& where) {
            int rows = -1;
            // What this run queued is in the file first.
            if (CSqlLogManager* logs = CSqlLogManager::instance())
                logs->waitUntilWritten(30000);
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plan-logs"));
                db.setDatabaseName(m_base.FilePath(QStringLiteral("data/users/admin/logs.db")));
                if (db.open()) {
                    QSqlQuery query(db);
                    if (query.exec(QStringLiteral("select count(*) from operateLogInfo where ") + where)
                        && query.next())
                        rows = query.value(0).toInt();
                }
            }
            QSqlDatabase::removeDatabase(QStringLiteral("plan-logs"));
            return rows;
        };
        onWindow<COrvaneMainWidget>([&](COrvaneMainWidget* window) {
            CGlobalLogic* facade = CGlobalLogic::instance();
            Pelk_DeviceInfo record;
            const int device = facade->getFirstDevice(&record) >= 1 ? record.ID : 0;
            recordsAgain = waitUntil(
                [&] {
                    return windowShows(facade, kPlannedWindow, device, 0) && facade->isRecording(kPlannedWindow) == 1;
                },
                kWatchdogMs / 3);
            hiddenRecordsAgain = waitUntil(
                [&] {
                    return windowShows(facade, kHiddenPlannedWindow, device, kHiddenCamera)
                        && facade->isRecording(kHiddenPlannedWindow) == 1;
                },
                kWatchdogMs / 3);
            if (auto* live = dynamic_cast<ILiveViewPage*>(
                    CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncLiveView1)))
                split = live->getWindowMode();
            // A new file of each planned window (the plan's files lie in a folder per window).
            newFile = waitUntil(
                [&] {
                    QSet<QString> windows;
                    for (const QString& file : planRecordings(disk.path()))
                        if (!before.contains(file) && QFileInfo(file).size() > 20000)
                            windows << QDir(OwnRecordFolder(disk.path()))
                                           .relativeFilePath(file)
                                           .section(QLatin1Char('/'), 0, 0);
                    return windows.size() >= 2;
                },
                kWatchdogMs / 3);
            unplannedEmpty = !windowShows(facade, kWindowWithoutPlan, device, 1);
            // Still there after all that: a box over the start wizard, until the operator's OK.
            QPointer<CMessageBox> box;
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* shown = qobject_cast<CMessageBox*>(top);
                if (shown && shown->objectName() == QLatin1String("LastingNotice") && shown->isVisible())
                    box = shown;
            }
            if (box) {
                if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                    told = text->text();
                const auto* wizard = window->findChild<CWizardDlg*>();
                overTheWizard = wizard && wizard->isVisible() && box->parentWidget() == wizard;
                for (QPushButton* button : box->findChildren<QPushButton*>())
                    if (button->text() == QStringLiteral("OK"))
                        QTest::mouseClick(button, Qt::LeftButton);
                dismissed = waitUntil([&] { return !box || !box->isVisible(); }, kWatchdogMs / 3);
            }
            endedRows = storedRows(QStringLiteral("SubLogType = 6 AND Info = 'Record plan, Stopped: program ended'"));
            // Written by this run: read once both windows' rows are there (or never come).
            waitUntil(
                [&] {
                    killedRows = storedRows(
                        QStringLiteral("SubLogType = 6 AND Info = 'Record plan, Stopped: program ended unexpectedly'"));
                    againRows = storedRows(QStringLiteral(
                        "SubLogType = 5 AND Info = 'Record plan, Recording again after: program ended unexpectedly'"));
                    return killedRows >= 2 && againRows >= 2;
                },
                qstrcmp(end, "kill") == 0 ? kWatchdogMs / 6 : 0);
            stopRows = storedRows(QStringLiteral("SubLogType = 6"));
            quitThroughTrayMenu();
        });
        RUN_ONCE();
        EXPECT_EQ(m_result, 0);
        EXPECT_TRUE(recordsAgain) << "window 0 plays and records by its plan";
        EXPECT_TRUE(hiddenRecordsAgain) << "window 9 plays and records by its plan";
        EXPECT_EQ(split, 4) << "behind the split the operator left";
        EXPECT_TRUE(newFile) << "each into a new file";
        EXPECT_TRUE(unplannedEmpty) << "a window without a plan is not resumed by default";
        EXPECT_EQ(
            told,
            QStringLiteral(
                "Window 2 has an enabled record plan but no camera: it records nothing until a camera is opened in it."));
        EXPECT_TRUE(overTheWizard) << "where the operator reads it first";
        EXPECT_TRUE(dismissed) << "OK dismisses it";
        // The log the operator reads: the first run's end stopped windows 0 and 9. A quit says
        // so as it ends; a kill leaves no word, so the next start tells it from the files the
        // kill cut, and the windows' plans record again after it.
        const bool killed = qstrcmp(end, "kill") == 0;
        EXPECT_EQ(endedRows, killed ? 0 : 2) << stopRows << " stops in all";
        EXPECT_EQ(killedRows, killed ? 2 : 0) << stopRows << " stops in all";
        EXPECT_EQ(againRows, killed ? 2 : 0);
    }
};

} // namespace

TEST_F(PlannedRecordingStartup, AWindowsPlanRecordsAgainAfterTheRunWasKilled)
{
    plannedWindowsComeBack("kill");
}

TEST_F(PlannedRecordingStartup, AWindowsPlanRecordsAgainAfterAPlainRestart)
{
    plannedWindowsComeBack("quit");
}

// `orvane --version` and `--help` answer on the terminal; they never open the login window.
TEST(OrvaneCommandLine, VersionAndHelpAreAnsweredOtherArgumentsRun)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    {
        QFile version(program.filePath("version.txt"));
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("[info]\nappname=Orvane\nversion=V1.2.3.0.45\nemail=help@orvane.example\n");
    }
    const QString base = QStringLiteral("/home/ann/.local/share/Orvane");
    struct Case {
        QStringList arguments;
        QStringList expected; // lines the answer holds; none: a run
    };
    const Case cases[] = {
        {{"--version"}, {"Orvane V1.2.3.0.45"}},
        {{"-v"}, {"Orvane V1.2.3.0.45"}},
        {{"--help"},
         {"Orvane V1.2.3.0.45", "Usage: orvane [--help | --version]", "  ORVANE_HOME", base, "help@orvane.example"}},
        {{"-h"}, {"Usage: orvane [--help | --version]"}},
        {{}, {}},
        {{"-platform", "offscreen"}, {}},
    };
    for (const Case& c : cases) {
        const QString answer = COrvaneStartup::commandLineAnswer(c.arguments, program.path(), base);
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + ": " + answer.toStdString());
        EXPECT_EQ(answer.isEmpty(), c.expected.isEmpty());
        for (const QString& line : c.expected)
            EXPECT_TRUE(answer.contains(line)) << line.toStdString();
    }
}

// A mistyped option is answered with the usage and exit code 2 on the terminal, as command-line
// programs do, never with a window (which cannot open without a display); Qt's own options still
// reach Qt.
TEST(OrvaneCommandLine, AnUnknownOptionPrintsTheUsageAndOpensNothing)
{
    struct Case {
        QStringList arguments;
        QString unknown;
    };
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"-x"}, "-x"},
        {{"file.txt"}, "file.txt"},
        {{"--version", "--bogus"}, "--bogus"},
        {{"-platform"}, "-platform"}, // its value is missing
        {{"-platform", "offscreen", "-style=fusion", "--reverse"}, ""},
        {{"-style", "fusion", "--help"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(COrvaneStartup::unknownArgument(c.arguments), c.unknown);
    }

    char program[] = "orvane";
    char bogus[] = "--bogus";
    char* argv[] = {program, bogus, nullptr};
    int argc = 2;
    const int windowsBefore = int(QApplication::topLevelWidgets().size());
    EXPECT_EQ(COrvaneStartup::run(argc, argv), COrvaneStartup::kUsageExitCode);
    EXPECT_EQ(int(QApplication::topLevelWidgets().size()), windowsBefore);
}
