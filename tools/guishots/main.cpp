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
#include "widgets/CDrawerBox.h"
#include "widgets/CFramelessWidget.h"
#include "widgets/CListWidget.h"
#include "widgets/CLoadingTableView.h"
#include "widgets/CMessageBox.h"
#include "widgets/CQrEncoder.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/FlowLayout.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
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

// The QR symbol as the device version page draws it: 5-pixel modules in a 5-pixel white margin.
QPixmap qrPicture(const QByteArray& text)
{
    CQrEncoder qr;
    if (!qr.encodeData(CQrEncoder::LevelM, 0, true, -1, text.constData(), int(text.size())))
        return QPixmap();
    const int side = qr.symbolSize() * 5 + 10;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int x = 0; x < qr.symbolSize(); ++x) {
        for (int y = 0; y < qr.symbolSize(); ++y) {
            if (qr.isDark(x, y))
                painter.fillRect(5 + x * 5, 5 + y * 5, 5, 5, Qt::black);
        }
    }
    return QPixmap::fromImage(image);
}

// The widget library side by side: a drawer with its second section open, a device table
// waiting behind the loading overlay, a list with close cells, a flow of buttons, a movable
// frameless panel and a QR symbol.
QWidget* showWidgets()
{
    auto* page = new QWidget;
    page->setWindowTitle(QApplication::translate("guishots", "Widgets"));
    auto* columns = new QHBoxLayout(page);

    auto* drawer = new CDrawerBox;
    for (const char* name : {"Alarm input", "Motion detection", "Video loss"}) {
        auto* section = new QLabel(QApplication::translate("guishots", "Channels 1-16: schedule and linkage"));
        section->setWordWrap(true);
        section->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        section->setMinimumHeight(80);
        drawer->addItem(QApplication::translate("guishots", name), section);
    }
    drawer->setCurrentItem(1);
    drawer->setMinimumWidth(220);
    columns->addWidget(drawer);

    auto* middle = new QVBoxLayout;
    auto* table = new CLoadingTableView;
    auto* model = new QStandardItemModel(4, 3, table);
    model->setHorizontalHeaderLabels({QApplication::translate("guishots", "Name"),
                                      QApplication::translate("guishots", "Address"),
                                      QApplication::translate("guishots", "Status")});
    for (int row = 0; row < 4; ++row) {
        model->setItem(row, 0, new QStandardItem(QStringLiteral("Camera %1").arg(row + 1)));
        model->setItem(row, 1, new QStandardItem(QStringLiteral("192.168.1.%1").arg(64 + row)));
        model->setItem(row, 2, new QStandardItem(QApplication::translate("guishots", "Offline")));
    }
    table->setModel(model);
    table->setMinimumSize(360, 200);
    table->setEnabled(false); // waiting: the overlay shows
    middle->addWidget(table);

    auto* list = new CListWidget;
    for (const char* name : {"Live view 1", "Playback", "Device manager"})
        list->addItem(QApplication::translate("guishots", name));
    list->setCurrentRow(0);
    list->setMaximumHeight(70);
    middle->addWidget(list);

    auto* flowBox = new QGroupBox(QApplication::translate("guishots", "Flow layout"));
    auto* flow = new FlowLayout(flowBox, 6, 6, 6);
    for (const char* name : {"1", "4", "9", "16", "25", "36", "64", "Full screen"})
        flow->addWidget(new QPushButton(QApplication::translate("guishots", name)));
    flowBox->setMinimumWidth(360);
    middle->addWidget(flowBox);

    auto* panelHost = new QWidget;
    panelHost->setMinimumSize(360, 90);
    panelHost->setAutoFillBackground(true);
    auto* panel = new CFramelessWidget(QRect(10, 10, 340, 70), panelHost, true);
    // White, as the cover rectangle of a video preview paints it.
    panel->setStyleSheet(QStringLiteral("background-color: white;"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setGeometry(40, 15, 160, 60);
    middle->addWidget(panelHost);
    columns->addLayout(middle);

    auto* qr = new QLabel;
    qr->setPixmap(qrPicture("Orvane 1.2.3.4 SN:ABC0042"));
    qr->setAlignment(Qt::AlignTop);
    columns->addWidget(qr);

    page->show();
    return page;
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
    {"widgets", showWidgets, true},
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
