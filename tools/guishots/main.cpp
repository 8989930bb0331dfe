// Pictures every window of the GUI program without a display: each window of the table below is
// made, shown offscreen and grabbed into <output>/<nn>-<name>.png. The program's data goes to a
// temporary base folder (ORVANE_HOME) unless one is given, so a run leaves nothing behind.
//
//     guishots <output folder>      write the pictures; exit 1 when a window did not open
//     guishots --list               print the names, one a line, in the order of the files
//
// A new window is one more line in kShots.

#include "shell/CAppPaths.h"
#include "shell/CDesktopInfoTipWidget.h"
#include "shell/CLoginDlg.h"
#include "shell/CWaitingWidget.h"
#include "shell/CWizardDlg.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/CGlobalLogic.h"
#include "shell/COrvaneMainWidget.h"
#include "shell/CSkin.h"
#include "widgets/CAboutDialog.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Generous: a sanitizer build on a busy machine is slow to show and fade a window.
constexpr int kWaitMs = 20000;

// Makes the window and shows it; null when it cannot be opened. A window with a null parent
// belongs to the caller, which deletes it after the picture.
using MakeWindow = std::function<QWidget*()>;

// For the table: shows a window made with `new` and hands it on.
[[maybe_unused]] QWidget* shown(QWidget* window)
{
    window->show();
    return window;
}

QWidget* showToast()
{
    FancyMessageBox::showMessage(QApplication::translate("guishots", "Device 192.168.1.64 is online"));
    FancyMessageBox* toast = FancyMessageBox::instance();
    // The toast fades in; the picture is taken once it is fully there.
    if (!toast || !QTest::qWaitFor([toast] { return toast->opacity() > 0.99; }, kWaitMs))
        return nullptr;
    return toast;
}

// The question box darkens the screen with its layer; the picture is of its panel.
QWidget* showQuestion()
{
    auto* box = new CMessageBox(QMessageBox::Question, QApplication::translate("guishots", "Tip"),
                                QApplication::translate("guishots", "Are you sure to delete the device?"),
                                QDialogButtonBox::Yes | QDialogButtonBox::No, nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return box->panel();
}

// The main window as the administrator sees it after the login: the home page.
QWidget* showMainWindow()
{
    auto* window = new COrvaneMainWidget(nullptr, Qt::FramelessWindowHint, 0);
    window->resize(1080, 720);
    window->show();
    return window;
}

// The desktop tip with three alarms not yet looked at.
QWidget* showDesktopTip()
{
    auto* tip = new CDesktopInfoTipWidget;
    tip->onUpdateUnprocessedInfoNum(3, 3);
    tip->show();
    return tip;
}

struct Shot {
    const char* name;
    MakeWindow make;
    bool owned; // the shots program deletes the window afterwards
};

// One line a window, in the order of the files, e.g.
//     {"about", [] { return shown(new CAboutDialog); }, true},

const Shot kShots[] = {
    // Windows reached through the start-up and login come first, once the start-up exists:
    // login (admin, then the first password typed), main window with the home page, users,
    // rights, wizard and its countdown, desktop tip.
    {"login", [] { return shown(new CLoginDlg); }, true},
    {"wizard", [] { return shown(new CWizardDlg(nullptr)); }, true},
    {"waiting", [] { return shown(new CWaitingWidget(10, QApplication::translate("guishots", "Searching the devices of the local network..."))); }, true},
    {"desktop-tip", showDesktopTip, true},
    {"toast", showToast, false},
    {"message-box", showQuestion, false},
    {"about", [] { return shown(new CAboutDialog); }, true},
    {"main-window-home", showMainWindow, true},
};

bool waitUntilShown(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window, kWaitMs))
        return false;
    QApplication::processEvents();
    return window->isVisible();
}

// Returns the file written, or an empty text with `why` set.
QString takeShot(const Shot& shot, int number, const QDir& output, QString& why)
{
    QPointer<QWidget> window = shot.make();
    if (!window) {
        why = QStringLiteral("the window did not open");
        return QString();
    }
    std::unique_ptr<QWidget> owner(shot.owned ? window.data() : nullptr);
    if (!waitUntilShown(window)) {
        why = QStringLiteral("the window was not shown");
        return QString();
    }
    const QPixmap picture = window->grab();
    if (picture.isNull()) {
        why = QStringLiteral("the picture is empty");
        return QString();
    }
    const QString file = output.filePath(QStringLiteral("%1-%2.png").arg(number, 2, 10, QLatin1Char('0')).arg(QLatin1String(shot.name)));
    if (!picture.save(file, "PNG")) {
        why = QStringLiteral("%1 could not be written").arg(file);
        return QString();
    }
    if (!shot.owned)
        window->hide();
    return file;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = app.arguments().mid(1);
    if (args == QStringList{QStringLiteral("--list")}) {
        for (const Shot& shot : kShots)
            out << shot.name << '\n';
        return 0;
    }
    if (args.size() != 1) {
        err << "usage: guishots <output folder> | --list\n";
        return 2;
    }
    QDir output(args[0]);
    if (!output.mkpath(QStringLiteral("."))) {
        err << "cannot make the folder " << args[0] << '\n';
        return 2;
    }

    std::unique_ptr<QTemporaryDir> home;
    if (qEnvironmentVariableIsEmpty(CAppPaths::kBaseFolderVariable)) {
        home = std::make_unique<QTemporaryDir>();
        if (!home->isValid()) {
            err << "cannot make a temporary base folder\n";
            return 2;
        }
        qputenv(CAppPaths::kBaseFolderVariable, QFile::encodeName(home->path()));
    }

    // The look the program starts with: the default skin and its style sheet.
    loadSkin(CAppPaths::programFolder(), CSkin::kDefaultTheme);
    app.setStyleSheet(CSkin::global().styleSheet());

    // TODO(start-up): once the start-up function exists, start devicesim, run the real start-up
    // here and type admin / tovek into the login dialog; the windows it opens join kShots.
    // Until then the administrator logs in through the facade, as the login dialog would.
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (!facade || facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) != 1) {
        err << "the administrator could not log in\n";
        return 1;
    }

    int failed = 0;
    int number = 1;
    for (const Shot& shot : kShots) {
        QString why;
        const QString file = takeShot(shot, number++, output, why);
        if (file.isEmpty()) {
            err << shot.name << ": " << why << '\n';
            ++failed;
        } else {
            out << file << '\n';
        }
    }
    FancyMessageBox::release();
    return failed == 0 ? 0 : 1;
}
