#include "shell/COrvaneStartup.h"

#include "devicemanager/CSearchDeviceThread.h"
#include "ground/AppSettingKeys.h"
#include "ground/CAlarmSound.h"
#include "ground/CAppControl.h"
#include "ground/CAppPaths.h"
#include "ground/COperatorNotice.h"
#include "ground/CAppSettings.h"
#include "ground/CAppVersionInfo.h"
#include "ground/CAutoCapture.h"
#include "shell/CCrashHandler.h"
#include "shell/CDesktopInfoTipWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "ground/CGlobalData.h"
#include "ground/CGlobalLogic.h"
#include "ground/CLanguages.h"
#include "shell/CLoginDlg.h"
#include "shell/CMainTabBar.h"
#include "shell/COrvaneAppControl.h"
#include "shell/COrvaneMainWidget.h"
#include "shell/CQuitOnTermination.h"
#include "shell/LastingNotice.h"
#include "ground/CSettingsFile.h"
#include "ground/CSkin.h"
#include "shell/CWizardDlg.h"
#include "ground/ILiveViewPage.h"
#include "ground/ILiveViewPages.h"
#include "widgets/CAboutDialog.h"
#include "widgets/CMessageBox.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/CModelManager.h"
#include "widgets/CAlarmListModel.h"
#include "widgets/CWindowPlacement.h"
#include "widgets/FancyMessageBox.h"

#include "CBaseFolderRule.h"
#include "CSingleInstance.h"

#include <QApplication>
#include <QLabel>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTranslator>

#include <cstdio>
#include <memory>

namespace {

// Reopening the live-view pages of the preview file through the main window's functions.
class CMainWindowPages : public ILiveViewPages
{
public:
    explicit CMainWindowPages(COrvaneMainWidget* window) : m_window(window) {}
    void showLiveViewPage(int page, int windowCount) override
    {
        const int function = CFuncWidgetManager::FuncLiveView1 + page;
        m_window->onSelectedFuction(function);
        // The saved count comes back before the windows are reopened: a window beyond the
        // page's default four would otherwise play hidden, bound to no tile.
        if (auto* live = dynamic_cast<ILiveViewPage*>(CFuncWidgetManager::instance()->getWidget(function)))
            live->setWindowMode(windowCount);
    }

private:
    COrvaneMainWidget* m_window;
};

bool userResumesPreview(const QString& userFolder)
{
    return !userFolder.isEmpty()
        && CSettingsFile(userFolder + QStringLiteral("/config.ini")).read(AppKey::ResumePreview);
}

void loadTranslator(QTranslator& translator, const QString& file)
{
    // A missing file leaves the program in English.
    if (translator.load(file))
        QCoreApplication::installTranslator(&translator);
}

// The refusal of a second copy. The caller still holds the guard, so a third copy waits
// until this box is closed.
void showAlreadyRunning(const QString& applicationName)
{
    QMessageBox box(QMessageBox::Information, QString(),
                    QStringLiteral("%1 %2").arg(applicationName, QCoreApplication::translate("main", "is running")));
    box.setWindowFlags(Qt::Drawer);
    box.setWindowIcon(QIcon(QStringLiteral("orvane.png")));
    box.exec();
}

void installTabBarDialogs()
{
    CMainTabBar::sDialogs dialogs;
    dialogs.question = [](QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) {
        return CMessageBox::question(parent, title, text, buttons.value(0), buttons.value(1), buttons.value(2));
    };
    dialogs.about = [](QWidget* parent) {
        CAboutDialog about(parent);
        about.exec();
    };
    CMainTabBar::setDialogs(dialogs);
}

// Plays the shared models' held rows once the window's first picture is painted: the home page
// shows no device, so the operator sees the window without waiting for them.
class CFirstPaintRelease : public QObject
{
public:
    CFirstPaintRelease(QWidget* window, CModelManager* models) : QObject(window), m_window(window), m_models(models)
    {
        // The window itself gets no paint of its own where its pages cover it: any of its
        // widgets' paint is the window's picture.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()
            || static_cast<QWidget*>(watched)->window() != m_window)
            return false;
        // After the paint under way, which is the whole window's.
        if (m_models)
            QMetaObject::invokeMethod(m_models, &CModelManager::releaseRows, Qt::QueuedConnection);
        qApp->removeEventFilter(this);
        deleteLater();
        return false;
    }

private:
    QWidget* m_window;
    QPointer<CModelManager> m_models;
};

void releaseRowsAfterFirstPaint(QWidget* window, CModelManager* models)
{
    if (!models->holdingRows())
        return;
    // A window that is not painted now (started minimised) waits for nothing.
    if (!window->isVisible() || window->isMinimized()) {
        QMetaObject::invokeMethod(models, &CModelManager::releaseRows, Qt::QueuedConnection);
        return;
    }
    new CFirstPaintRelease(window, models);
}

// Asks the live-view page for its tour, once that page is part of the program.
void startAutoTour(COrvaneMainWidget* window)
{
    QWidget* page = CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncLiveView1);
    if (!page)
        return;
    window->onSelectedFuction(CFuncWidgetManager::FuncLiveView1);
    QMetaObject::invokeMethod(page, "onTriggerFunction", Qt::DirectConnection, Q_ARG(int, 2));
}

// Builds, shows and runs the main window of the logged-in operator; returns the event loop's
// exit code. Everything made here is gone when it returns, detached windows and their pages
// too: they call the library, which is shut down after this.
int runMainWindow(QApplication& app, const QString& applicationName)
{
    app.setQuitOnLastWindowClosed(true);
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    QObject::connect(manager, &CFuncWidgetManager::closeAllWidget, &app, &QApplication::closeAllWindows);
    CGlobalLogic* facade = CGlobalLogic::instance();
    CModelManager* models = CModelManager::instance();
    manager->setSearchThreadFactory(
        [facade, models](QObject* parent) { return new CSearchDeviceThread(facade, *models->lanSearch(), parent); });

    auto window = std::make_unique<COrvaneMainWidget>(nullptr, COrvaneMainWidget::windowFlagsFromSettings(), 0);
    models->holdRows();
    facade->loadDevices();
    facade->loadViewProjects();

    window->setWindowTitle(applicationName);
    window->setMinimumSize(CAppSettings::getMinimizeSize());
    const QSize size = CAppSettings::getWindowSize();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    window->setGeometry(desktop.x() + (desktop.width() - size.width()) / 2,
                        desktop.y() + (desktop.height() - size.height()) / 2, size.width(), size.height());
    window->showAsStored();
    releaseRowsAfterFirstPaint(window.get(), models);
    QObject::connect(manager, &CFuncWidgetManager::activated, window.get(), &COrvaneMainWidget::OnSystemTrayClicked);
    QObject::connect(CAppVersionInfo::instance(), &CAppVersionInfo::kestrupd, window->tabBar(),
                     &CMainTabBar::setUpdateAvailable);

    QPointer<QWidget> tip = manager->getWidget(CFuncWidgetManager::FuncDesktopTip);
    if (auto* desktopTip = qobject_cast<CDesktopInfoTipWidget*>(tip.data())) {
        QObject::connect(desktopTip, &CDesktopInfoTipWidget::showFunction, window.get(),
                         &COrvaneMainWidget::onSelectedFuction);
        QObject::connect(models->alarms(), &CAlarmListModel::updateUnprocessedAlarmNum, desktopTip,
                         &CDesktopInfoTipWidget::onUpdateUnprocessedInfoNum);
        // Anywhere fixed on the desktop it would lie over some page's buttons of a maximised
        // window (OK and Cancel, Playback's Search, the TV wall's): it keeps to the window.
        CWindowPlacement::setOwner(desktopTip, window.get());
        desktopTip->followWindow(window.get());
        desktopTip->show();
    }

    // What the start finds wrong is shown once the window and the wizard are up, over them,
    // until the operator dismisses it.
    QStringList lasting;
    bool started = false;
    QPointer<QWidget> noticeOwner = window.get();
    QObject lastingNotices;
    QObject::connect(COperatorNotice::instance(), &COperatorNotice::lastingMessage, &lastingNotices,
                     [&](const QString& text) {
                         if (started)
                             showLastingNotice(noticeOwner ? noticeOwner.data() : window.get(), text);
                         else
                             lasting << text;
                     });
    lasting << COperatorNotice::takeHeldLasting();

    const QString userFolder = CAppPaths::loggedInSettingsFolder();
    const bool resumePreview = userResumesPreview(userFolder);
    const bool autoTour = CSettingsFile(CAppPaths::configFile()).read(AppKey::AutoStartTour);
    // The pages opened now play devices at once: the device rows are there first.
    if (resumePreview || autoTour || !facade->plannedWindows().isEmpty())
        models->releaseRows();
    if (!userFolder.isEmpty()) {
        CMainWindowPages pages(window.get());
        facade->restoreLiveWindows(userFolder, resumePreview, &pages);
    }
    if (autoTour)
        startAutoTour(window.get());
    // A stored "on" counts only for an operator who may change devices (earlier versions let
    // the wizard write it for anyone); it is not a refusal to tell him at every start.
    facade->enableAutoModDeviceIP(CAppSettings::getAutoModifyIp() && facade->getUserPower(AppRights::DeviceManage));

    Pelk_UserInfo user{};
    if (CAppSettings::getShowWizard() && facade->getLoginedUser(&user) == 1 && user.accountKind == 0) {
        auto* wizard = new CWizardDlg(models->lanSearch(), window.get());
        wizard->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(wizard, &CWizardDlg::sig_action, window.get(), &COrvaneMainWidget::onSelectedFuction);
        wizard->show();
        noticeOwner = wizard;
    }
    started = true;
    for (const QString& text : std::as_const(lasting))
        showLastingNotice(noticeOwner ? noticeOwner.data() : window.get(), text);
    CAutoCapture::instance()->onAutoCapture(CAppSettings::getAutoCapture(), CAppSettings::getAutoCaptureTime());
    // The login started the device stores and their threads; one of them may have taken the
    // crash signals.
    CCrashHandler::keepCrashFilter();

    const int exitCode = app.exec();
    // The preview file holds the live pages as the run ended, before the teardown touches
    // them; a user who resumes the preview finds it written at every exit.
    CGlobalData::instance()->keepPreviewCurrent(QString());
    if (resumePreview)
        CGlobalData::instance()->savePreview(userFolder);

    delete tip.data();
    window.reset();
    // Detached main windows hold pages that call the library too.
    CFuncWidgetManager::destroyInstance();
    return exitCode;
}

struct sPendingStart {
    QString program;
    QStringList arguments;
};
// Set on the GUI thread by a window, read once the run has shut down on that thread.
sPendingStart s_startAfterExit;

} // namespace

QString COrvaneStartup::usage()
{
    return QStringLiteral("Usage: orvane [--help | --version]\n"
                          "  -h, --help     print this help and exit\n"
                          "  -v, --version  print the version and exit\n");
}

void COrvaneStartup::startAfterExit(const QString& program, const QStringList& arguments)
{
    s_startAfterExit = {program, arguments};
}

QString COrvaneStartup::pendingStartProgram()
{
    return s_startAfterExit.program;
}

QString COrvaneStartup::applicationName(const QString& applicationFile)
{
    QString name = QFileInfo(applicationFile).fileName();
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

QString COrvaneStartup::unknownArgument(const QStringList& arguments)
{
    // Qt's own options, which the application takes away before the program sees them.
    static const QStringList qtWithValue = {QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
                                            QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
                                            QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
                                            QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
                                            QStringLiteral("style"),           QStringLiteral("stylesheet"),
                                            QStringLiteral("display"),         QStringLiteral("geometry"),
                                            QStringLiteral("title"),           QStringLiteral("name")};
    static const QStringList qtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                        QStringLiteral("nograb"), QStringLiteral("dograb")};
    static const QStringList ours = {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version"),
                                     QStringLiteral("-v")};
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (ours.contains(argument))
            continue;
        QString option = argument.startsWith(QLatin1String("--")) ? argument.mid(2)
            : argument.startsWith(QLatin1Char('-'))               ? argument.mid(1)
                                                                  : QString();
        const bool withInlineValue = option.contains(QLatin1Char('='));
        option = option.section(QLatin1Char('='), 0, 0);
        if (qtFlags.contains(option) && !withInlineValue)
            continue;
        if (qtWithValue.contains(option)) {
            if (!withInlineValue)
                ++i;
            if (i < arguments.size())
                continue;
        }
        return argument;
    }
    return QString();
}

QString COrvaneStartup::commandLineAnswer(const QStringList& arguments, const QString& programFolder,
                                          const QString& baseFolder)
{
    const bool version = arguments.contains(QStringLiteral("--version")) || arguments.contains(QStringLiteral("-v"));
    const bool help = arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
    if (!version && !help)
        return QString();
    const sVersionInfo info = CAppVersionInfo::readVersionFile(programFolder + QStringLiteral("/version.txt"));
    const QString versionLine =
        QStringLiteral("Orvane %1\n").arg(info.version.isEmpty() ? QStringLiteral("(no version file)") : info.version);
    if (!help)
        return versionLine;
    return versionLine
        + QStringLiteral("Desktop video-surveillance client: live video, playback, recording and configuration of\n"
                         "recorders and network cameras.\n"
                         "\n")
        + usage()
        + QStringLiteral("\n"
                         "Environment:\n"
                         "  ORVANE_HOME    the folder of the user's files instead of the one below\n"
                         "\n"
                         "Files (data folder %1):\n"
                         "  config.ini          settings\n"
                         "  data/               devices, users, logs.db and the other stores\n"
                         "  ErrorLog/           the error log\n"
                         "  CrashDumpFile.dmp   what a crash left\n"
                         "\n"
                         "Report a problem to %2 with the error log and the crash dump. Remove the data folder\n"
                         "to remove your own devices, settings, logs and recordings.\n")
              .arg(baseFolder, info.email.isEmpty() ? QStringLiteral("the Orvane developers") : info.email);
}

int COrvaneStartup::run(int& argc, char** argv, const sSeams& seams)
{
    // A mistyped option is said so on the terminal, before anything opens a window.
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        const QString unknown = unknownArgument(arguments);
        if (!unknown.isEmpty()) {
            std::fprintf(stderr, "orvane: unknown option %s\n%s", unknown.toLocal8Bit().constData(),
                         usage().toLocal8Bit().constData());
            return kUsageExitCode;
        }
    }
    // --version and --help answer on the terminal before anything opens a window or a file.
    if (!QCoreApplication::instance()) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        if (arguments.contains(QStringLiteral("--version")) || arguments.contains(QStringLiteral("-v"))
            || arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
            QCoreApplication core(argc, argv);
            const QString programFolder = QCoreApplication::applicationDirPath();
            const QString answer = commandLineAnswer(arguments, programFolder, CBaseFolderRule::Peek(programFolder));
            std::fputs(answer.toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    std::unique_ptr<QApplication> ownApplication;
    if (!QCoreApplication::instance())
        ownApplication = std::make_unique<QApplication>(argc, argv);
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return 0;
    // A session's end or `kill` ends the run as a Quit does.
    CQuitOnTermination termination;
    // What the areas ask of the program as a whole is answered by the roof for this run.
    COrvaneAppControl control;
    const CAppControl::CScope installed(&control);

    const QString applicationFile = QCoreApplication::applicationFilePath();
    const QString name = applicationName(applicationFile);
    QCoreApplication::setApplicationName(name);
    // The desktop entry the window belongs to: its icon and name in the task bar, and the end
    // of the launcher's start-up notice.
    QGuiApplication::setDesktopFileName(QStringLiteral("orvane"));
    CCrashHandler::install();

    const QString programFolder = CAppPaths::programFolder();
    CAppSettings::load();
    const QString language = CAppSettings::getLanguage();
    QTranslator translator;
    QTranslator qtTranslator;
    // A stored locale without a translation of its own ("de_AT") runs in the one of its
    // language, as System Config shows it.
    const QString translation = CLanguages::translationFor(programFolder, language);
    if (!translation.isEmpty()) {
        loadTranslator(translator,
                       programFolder + QStringLiteral("/translations/") + translation + QStringLiteral(".qm"));
        if (CLanguages::loadQtCatalogue(qtTranslator, programFolder, translation))
            QCoreApplication::installTranslator(&qtTranslator);
    }
    CGlobalData::instance()->setSoundPath(CAlarmSound::folderForLanguage(programFolder, language));
    // Told in the operator's language, over the login as a store that cannot open is.
    CAppSettings::tellUnusableFile();

    // Another copy on the same base folder refuses this one before anything is written.
    CSingleInstance guard(singleInstanceKeys(name, CAppPaths::baseFolder()));
    guard.lock();
    if (!guard.tryClaim()) {
        showAlreadyRunning(name);
        guard.unlock();
        return 0;
    }
    guard.unlock();

    QCoreApplication::addLibraryPath(programFolder + QStringLiteral("/plugins"));
    loadSkin(programFolder, CAppSettings::getTheme());
    const QIcon previousIcon = app->windowIcon();
    const QString previousStyleSheet = app->styleSheet();
    app->setWindowIcon(QIcon(getSkinPath() + QStringLiteral("/icons/orvane.png")));
    app->setStyleSheet(CSkin::global().styleSheet());
    installTabBarDialogs();

    // Making the model manager makes the facade, which starts the client library.
    CModelManager::instance();
    // The ground's notices become toasts for this run; one from a library thread is queued here.
    QObject toasts;
    QObject::connect(COperatorNotice::instance(), &COperatorNotice::message, &toasts,
                     [](const QString& text) { FancyMessageBox::showMessage(text); });
    CCrashHandler::keepCrashFilter();

    int exitCode = 0;
    bool loggedIn = false;
    {
        CLoginDlg login;
        if (CAppSettings::getAutoLogin())
            loggedIn = login.onAccept();
        if (!loggedIn)
            loggedIn = login.exec() == QDialog::Accepted;
    }
    if (loggedIn) {
        CCrashHandler::keepCrashFilter();
        exitCode = runMainWindow(*app, name);
    }

    CAppVersionInfo::shutdown();
    CAutoCapture::destroyInstance();
    CAppSettings::save();
    FancyMessageBox::release();
    CFuncWidgetManager::destroyInstance();
    CGlobalLogic::destroyInstance();
    CModelManager::destroyInstance();

    if (!s_startAfterExit.program.isEmpty()) {
        const sPendingStart pending = s_startAfterExit;
        s_startAfterExit = {};
        guard.giveUp();
        if (seams.startDetached)
            seams.startDetached(pending.program, pending.arguments);
        else
            QProcess::startDetached(pending.program, pending.arguments);
    } else if (exitCode == kRestartExitCode) {
        // Released first: a copy started while this one still holds the guard refuses itself.
        guard.giveUp();
        if (seams.startDetached)
            seams.startDetached(applicationFile, {});
        else
            QProcess::startDetached(applicationFile, {});
    }
    if (!ownApplication) {
        // An application of the caller (a test, a tool) gets its look back.
        app->setStyleSheet(previousStyleSheet);
        app->setWindowIcon(previousIcon);
    }
    return 0;
}
