// Pictures every window of the GUI program without a display. The program starts as it does for
// an operator (the real start-up, a simulated device from devicesim beside this program, the
// administrator typed into the login dialog); then each window of the table below is made,
// shown offscreen and grabbed into <output>/<nn>-<name>.png. The program's data goes to a
// temporary base folder (ORVANE_HOME) unless one is given, so a run leaves nothing behind.
//
//     guishots <output folder>      write the pictures; exit 1 when a window did not open
//     guishots --list               print the names, one a line, in the order of the files
//
// A new window is one more line in kShots.

#include "liveview/CAddViewProjectDlg.h"
#include "liveview/CCaptureDialog.h"
#include "liveview/CColorControlWidget.h"
#include "liveview/CDisplayWidget.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/CVToolBtnPanel.h"
#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CPtzCtrlPanel.h"
#include "liveview/CTourConfigWidget.h"
#include "liveview/CTourProjectConfig.h"
#include "shell/CAppPaths.h"
#include "shell/CDesktopInfoTipWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/CGlobalLogic.h"
#include "shell/CLoginDlg.h"
#include "shell/COrvaneMainWidget.h"
#include "shell/COrvaneStartup.h"
#include "shell/CUserAuthorityWidget.h"
#include "shell/CUserInfoWidget.h"
#include "shell/CUserListWidget.h"
#include "shell/CUserManageWidget.h"
#include "shell/CWaitingWidget.h"
#include "shell/CWizardDlg.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "widgets/CAboutDialog.h"
#include "widgets/CDrawerBox.h"
#include "widgets/CFramelessWidget.h"
#include "widgets/CListWidget.h"
#include "widgets/CLoadingTableView.h"
#include "widgets/CMessageBox.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"
#include "widgets/CQrEncoder.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/FlowLayout.h"

#include "PelkClient.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStackedLayout>
#include <QProcess>
#include <QToolButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Generous: a sanitizer build on a busy machine is slow to show and fade a window.
constexpr int kWaitMs = 20000;
// The whole run; a start-up that hangs ends the program with a failure instead.
constexpr int kWatchdogMs = 300000;

// Makes the window and shows it; null when it cannot be opened. A window with a null parent
// belongs to the caller, which deletes it after the picture.
using MakeWindow = std::function<QWidget*()>;

// For the table: shows a window made with `new` and hands it on.
[[maybe_unused]] QWidget* shown(QWidget* window)
{
    window->show();
    return window;
}

// The visible top-level window of type T the start-up opened, or null.
template <typename T>
T* openWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<T*>(widget);
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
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

// The desktop tip with three alarms not yet looked at.
QWidget* showDesktopTip()
{
    auto* tip = new CDesktopInfoTipWidget;
    tip->onUpdateUnprocessedInfoNum(3, 3);
    tip->show();
    return tip;
}

// The wizard the first start opened; one of our own if the start-up showed none.
QWidget* showWizard()
{
    if (CWizardDlg* wizard = openWindow<CWizardDlg>())
        return wizard;
    return shown(new CWizardDlg(CModelManager::instance()));
}

// The user manager of the main window, with an operator just added (its card asks for a password).
QWidget* showUserManager()
{
    auto* window = openWindow<COrvaneMainWidget>();
    if (!window)
        return nullptr;
    window->onSelectedFuction(CFuncWidgetManager::FuncUserManager);
    auto* users = qobject_cast<CUserManageWidget*>(CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncUserManager));
    if (!users || window->pageStack()->currentWidget() != users)
        return nullptr;
    QTest::mouseClick(users->userList()->addButton(), Qt::LeftButton);
    return window;
}

// The rights dialog of the last card, with some rights ticked. Shown without its modal loop.
QWidget* showUserRights()
{
    auto* users = qobject_cast<CUserManageWidget*>(CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncUserManager));
    if (!users || users->userList()->cards().isEmpty())
        return nullptr;
    CUserInfoWidget* card = users->userList()->cards().last();
    Pelk_UserInfo user = card->user();
    user.Right = 0x0b;
    card->authorityDialog()->onShowUserAuthority(user);
    card->authorityDialog()->show();
    return card->authorityDialog();
}

enum class Phase {
    Login,     // the login dialog, with admin and the password typed
    LoggedIn,  // everything after the login
};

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

// The live view's device tree once the simulated device has logged in and shows its channels.
QWidget* showDeviceTree()
{
    auto* panel = new CDeviceTreeWidget(nullptr, TreeUsage::LiveView);
    panel->resize(260, 420);
    panel->show();
    const QStandardItemModel* tree = CModelManager::instance()->model(ModelNo::DeviceTree);
    // Without the channels the picture is still taken, of the device alone.
    [[maybe_unused]] const bool channelsShown = QTest::qWaitFor(
        [tree] {
            for (int g = 0; g < tree->rowCount(); ++g) {
                for (int d = 0; d < tree->item(g)->rowCount(); ++d) {
                    if (tree->item(g)->child(d)->rowCount() > 0)
                        return true;
                }
            }
            return false;
        },
        kWaitMs);
    panel->tree()->view()->expandAll();
    return panel;
}

// The device id of the simulated device in the list; 0 when it is not there.
int simulatedDeviceId()
{
    Pelk_DeviceInfo device;
    for (int more = Pelk_Client_GetFirstDevice(&device); more == 1; more = Pelk_Client_GetNextDevice(&device)) {
        if (QByteArray(device.Name) == "Simulated device")
            return device.ID;
    }
    return 0;
}

// True once the grid's picture of the tile shows more than a flat colour: the player drew into it.
bool tileShowsVideo(CVideoWnd* grid, const QImage& shot, int index)
{
    CVideoWidget* tile = grid->wndWidget(grid->wndHandleAt(index));
    if (!tile || !tile->isPlaying())
        return false;
    const QRect area(tile->mapTo(grid, QPoint(0, 0)), tile->size());
    QSet<QRgb> seen;
    for (int y = area.top() + 24; y < area.bottom(); y += 4)
        for (int x = area.left() + 2; x < area.right(); x += 4)
            seen.insert(shot.pixel(x, y));
    return seen.size() > 4;
}

// A 16-tile live grid whose first four tiles play the simulated device's channels.
QWidget* showVideoGrid()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int device = simulatedDeviceId();
    if (!facade || device <= 0)
        return nullptr;
    constexpr int kPlaying = 4;
    auto* grid = new CVideoWnd;
    grid->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    grid->initWindows(CVideoWnd::MonitorTile, 64, 6);
    grid->setKeepProportion(true);
    grid->SetShowWndNum(16);
    grid->SetActiveWnd(0);
    grid->resize(1056, 864);
    QObject::connect(facade, &CGlobalLogic::showVideoRsp, grid, [grid](int wnd, long binding) {
        void* handle = grid->wndHandleAt(wnd);
        grid->setWndBinding(handle, static_cast<int>(binding));
        grid->setWndStatus(handle, 1);
        grid->setWndTitle(handle, QApplication::translate("guishots", "Simulated device - %1").arg(wnd + 1));
    });
    QObject::connect(grid, &QObject::destroyed, facade, [facade] {
        for (int wnd = 0; wnd < kPlaying; ++wnd)
            facade->stopPreviewByWnd(wnd);
    });
    grid->show();
    for (int channel = 0; channel < kPlaying; ++channel) {
        facade->createPlayWindow(channel, reinterpret_cast<uintptr_t>(grid->wndHandleAt(channel)), 0);
        facade->startPreview(device, channel, channel, 0);
    }
    const bool playing = QTest::qWaitFor([grid] {
        const QImage shot = grid->grab().toImage();
        for (int i = 0; i < kPlaying; ++i)
            if (!tileShowsVideo(grid, shot, i))
                return false;
        return true;
    }, kWaitMs);
    // A grid without pictures would hide a broken player behind a picture of idle tiles.
    if (!playing) {
        delete grid;
        return nullptr;
    }
    return grid;
}

// The device of 64 channels that fills the 16- and 64-window pages; 0 when it is not there.
int bigDeviceId()
{
    Pelk_DeviceInfo device;
    for (int more = Pelk_Client_GetFirstDevice(&device); more == 1; more = Pelk_Client_GetNextDevice(&device)) {
        if (QByteArray(device.Name) == "Recorder 64")
            return device.ID;
    }
    return 0;
}

// The first live-view page, in front in the main window.
CRealPlayWidget* livePage()
{
    auto* window = openWindow<COrvaneMainWidget>();
    if (!window)
        return nullptr;
    window->onSelectedFuction(CFuncWidgetManager::FuncLiveView1);
    auto* page = qobject_cast<CRealPlayWidget*>(CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncLiveView1));
    if (page)
        page->show(); // the previous picture of the page put it away
    return page;
}

// True once the first `count` tiles of the page show pictures the player drew.
bool pageShowsVideo(CRealPlayWidget* page, int count)
{
    CVideoWnd* grid = page->displayWidget()->videoWnd();
    return QTest::qWaitFor([grid, count] {
        const QImage shot = grid->grab().toImage();
        for (int i = 0; i < count; ++i)
            if (!tileShowsVideo(grid, shot, i))
                return false;
        return true;
    }, 60000);
}

// The page with `tiles` windows, each playing a channel of `device` from the tree's
// "OpenAll" entry for the stream.
QWidget* showLivePage(int tiles, int device, int stream)
{
    CRealPlayWidget* page = livePage();
    if (!page || device <= 0)
        return nullptr;
    QTest::mouseClick(page->toolPanel()->splitButton(tiles), Qt::LeftButton);
    page->displayWidget()->videoWnd()->SetActiveWnd(0);
    page->setActiveWindow(page->baseWindow());
    emit page->deviceTree()->playDevice(device, stream);
    return pageShowsVideo(page, tiles) ? page : nullptr;
}

QWidget* showLivePage4() { return showLivePage(4, simulatedDeviceId(), 0); }
QWidget* showLivePage16() { return showLivePage(16, bigDeviceId(), 0); }

// The tree's menu of the 64-channel recorder: its picture is kept, then "OpenAll By Sub Stream"
// is chosen, which the 64-window page shows next.
QWidget* showTreeMenu()
{
    static QPixmap menuPicture; // made on first use: a pixmap needs the application
    menuPicture = QPixmap();
    CRealPlayWidget* page = livePage();
    const int device = bigDeviceId();
    if (!page || device <= 0)
        return nullptr;
    QTest::mouseClick(page->toolPanel()->splitButton(64), Qt::LeftButton);
    page->displayWidget()->videoWnd()->SetActiveWnd(0);
    page->setActiveWindow(page->baseWindow());
    CDeviceTree* tree = page->deviceTree()->tree();
    const QStandardItem* row = CModelManager::instance()->findDeviceItem(ModelNo::DeviceTree, device);
    if (!row)
        return nullptr;
    const auto connection = QObject::connect(tree, &CDeviceTree::menuAboutToShow, tree, [](QMenu* menu) {
        QTimer::singleShot(200, menu, [menu] {
            menuPicture = menu->grab();
            for (QAction* action : menu->actions()) {
                if (action->text() == QApplication::translate("CDeviceTree", "OpenAll By Sub Stream")) {
                    menu->setActiveAction(action);
                    QTest::keyClick(menu, Qt::Key_Return);
                    return;
                }
            }
            menu->close();
        });
    });
    CDeviceTreeView* view = tree->view();
    view->scrollTo(row->index());
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(row->index()).center());
    QObject::disconnect(connection);
    if (menuPicture.isNull())
        return nullptr;
    auto* picture = new QLabel;
    picture->setPixmap(menuPicture);
    picture->setFixedSize(menuPicture.deviceIndependentSize().toSize());
    picture->show();
    return picture;
}

QWidget* showLivePage64()
{
    CRealPlayWidget* page = livePage();
    return page && page->getWindowMode() == 64 && pageShowsVideo(page, 64) ? page : nullptr;
}

// A snapshot of the page's first tile: the function-window manager shows it in the capture
// dialog, whose picture is kept before Save closes it.
QWidget* showCaptureDialog()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    CRealPlayWidget* page = livePage();
    if (!facade || !page)
        return nullptr;
    QPixmap picture;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &picture] {
        auto* dialog = qobject_cast<CCaptureDialog*>(QApplication::activeModalWidget());
        if (!dialog || !QTest::qWaitForWindowExposed(dialog, kWaitMs))
            return;
        timer->stop();
        timer->deleteLater();
        picture = dialog->grab();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    });
    timer->start(50);
    if (facade->captureByWnd(page->baseWindow(), 0, QString()) < 1
        || !QTest::qWaitFor([&picture] { return !picture.isNull(); }, kWaitMs)) {
        delete timer;
        return nullptr;
    }
    auto* shown = new QLabel;
    shown->setPixmap(picture);
    shown->setFixedSize(picture.deviceIndependentSize().toSize());
    shown->show();
    return shown;
}

QWidget* showSaveViewDialog()
{
    auto* dialog = new CAddViewProjectDlg;
    dialog->nameEdit()->setText(QApplication::translate("guishots", "Entrance and yard"));
    dialog->show();
    return dialog;
}

// Three tour projects of the simulated device's channels, stored once; the first one's index.
int storeTourProjects()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int device = simulatedDeviceId();
    if (!facade || device <= 0)
        return -1;
    Pelk_ProjectInfo project;
    if (facade->getTourProjectsCount() > 0 && Pelk_Client_GetFirstTourProject(&project) == 1)
        return project.TourIndex;
    const struct {
        const char* name;
        int stay;
        int mode;
    } tours[] = {{"Entrance", 15, 4}, {"Parking", 30, 6}, {"Warehouse", 20, 9}};
    int first = -1;
    for (const auto& tour : tours) {
        project = Pelk_ProjectInfo{};
        qstrncpy(project.Name, tour.name, sizeof(project.Name));
        project.StayTime = tour.stay;
        project.WindowMode = tour.mode;
        for (int wnd = 0; wnd < 4; wnd += 2)
            project.windows[wnd] = Pelk_ProjectWindow{1, device, wnd / 2, wnd == 0 ? 0 : 1};
        if (facade->appendTourProject(&project) == 1 && first < 0)
            first = project.TourIndex;
    }
    return first;
}

QWidget* showTourConfig()
{
    if (storeTourProjects() < 0)
        return nullptr;
    auto* window = new CTourConfigWidget;
    window->resize(1100, 520);
    window->show();
    return window;
}

QWidget* showTourEditor()
{
    const int first = storeTourProjects();
    if (first < 0)
        return nullptr;
    auto* editor = new CTourProjectConfig;
    editor->loadProject(first);
    editor->show();
    editor->deviceTree()->tree()->view()->expandAll();
    return editor;
}

struct Shot {
    const char* name;
    MakeWindow make;
    bool owned; // the shots program deletes the window afterwards
    Phase phase = Phase::LoggedIn;
};

// One line a window, in the order of the files (the login's first), e.g.
//     {"about", [] { return shown(new CAboutDialog); }, true},
const Shot kShots[] = {
    {"login", [] { return openWindow<CLoginDlg>(); }, false, Phase::Login},
    {"main-window-home", [] { return openWindow<COrvaneMainWidget>(); }, false},
    {"users", showUserManager, false},
    {"user-rights", showUserRights, false},
    {"wizard", showWizard, false},
    {"waiting", [] { return shown(new CWaitingWidget(10, QApplication::translate("guishots", "Searching the devices of the local network..."))); }, true},
    {"desktop-tip", showDesktopTip, true},
    {"toast", showToast, false},
    {"message-box", showQuestion, false},
    {"about", [] { return shown(new CAboutDialog); }, true},
    {"widgets", showWidgets, true},
    {"device-tree", showDeviceTree, true},
    {"ptz-panel", [] { return shown(new CPtzCtrlPanel); }, true},
    {"colour-panel", [] { return shown(new CColorControlWidget); }, true},
    {"live-grid-16", showVideoGrid, true},
    {"live-page-4", showLivePage4, false},
    {"live-page-16", showLivePage16, false},
    {"tree-menu", showTreeMenu, true},
    {"live-page-64", showLivePage64, false},
    {"capture-dialog", showCaptureDialog, true},
    {"save-view-dialog", showSaveViewDialog, true},
    {"tour-config", showTourConfig, true},
    {"tour-editor", showTourEditor, true},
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
    // Windows of the start-up stay as they are; the others are put away.
    if (!shot.owned && shot.phase != Phase::Login && qobject_cast<COrvaneMainWidget*>(window) == nullptr)
        window->hide();
    return file;
}

class CShots
{
public:
    explicit CShots(const QDir& output) : m_output(output) {}

    void takePhase(Phase phase)
    {
        int number = 1;
        for (const Shot& shot : kShots) {
            const int thisNumber = number++;
            if (shot.phase != phase)
                continue;
            QString why;
            const QString file = takeShot(shot, thisNumber, m_output, why);
            if (file.isEmpty()) {
                m_err << shot.name << ": " << why << '\n';
                ++m_failed;
            } else {
                m_out << file << '\n';
            }
            m_out.flush();
            m_err.flush();
        }
    }
    void fail(const QString& why)
    {
        m_err << why << '\n';
        m_err.flush();
        ++m_failed;
    }
    int failed() const { return m_failed; }

private:
    QDir m_output;
    QTextStream m_out{stdout};
    QTextStream m_err{stderr};
    int m_failed = 0;
};

// Runs `step` once on the first visible top-level window of type T.
template <typename T>
void onWindow(std::function<void(T*)> step)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, step] {
        if (T* window = openWindow<T>()) {
            timer->stop();
            timer->deleteLater();
            step(window);
        }
    });
    timer->start();
}

// A port nobody listens on now.
quint16 freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// A simulated device beside this program, with `channels` channels on a free port of `address`.
bool startDeviceSimulator(QProcess& simulator, quint16& port, int channels = 4,
                          const QString& address = QStringLiteral("127.0.0.1"))
{
    port = freePort();
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    simulator.start(CAppPaths::programFile(QStringLiteral("devicesim")),
                    {QStringLiteral("--port"), QString::number(port), QStringLiteral("--channels"), QString::number(channels),
                     QStringLiteral("--search-port"), QStringLiteral("0"), QStringLiteral("--address"), address});
    if (!simulator.waitForStarted(kWaitMs))
        return false;
    while (simulator.state() == QProcess::Running) {
        if (simulator.canReadLine()) {
            if (simulator.readLine().startsWith("ready"))
                return true;
            continue;
        }
        simulator.waitForReadyRead(kWaitMs);
    }
    return false;
}

// The simulated device joins the administrator's device list, as tools/run-orvane adds it.
void addSimulatedDevice(quint16 port, quint16 bigPort)
{
    // Through the facade, so the models get the new rows as the device manager gives them.
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (!facade)
        return;
    const int group = facade->addGroup(QStringLiteral("Simulated devices"));
    if (group <= 0)
        return;
    facade->addDevice(group, 0, QStringLiteral("127.0.0.1"), port, QString(), QStringLiteral("admin"),
                      QStringLiteral("admin"), QStringLiteral("Simulated device"), 0, true);
    facade->addDevice(group, 0, QStringLiteral("127.0.0.2"), bigPort, QString(), QStringLiteral("admin"),
                      QStringLiteral("admin"), QStringLiteral("Recorder 64"), 0, true);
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

    QProcess simulator;
    quint16 port = 0;
    QProcess bigSimulator;
    quint16 bigPort = 0;
    if (!startDeviceSimulator(simulator, port) || !startDeviceSimulator(bigSimulator, bigPort, 64, QStringLiteral("127.0.0.2"))) {
        err << "the simulated devices did not start\n";
        return 1;
    }

    CShots shots(output);
    bool loggedIn = false;
    onWindow<CLoginDlg>([&](CLoginDlg* dialog) {
        auto* user = dialog->findChild<QLineEdit*>(QStringLiteral("UserName"));
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("Password"));
        user->clear();
        QTest::keyClicks(user, QStringLiteral("admin"));
        QTest::keyClicks(password, QStringLiteral("tovek"));
        shots.takePhase(Phase::Login);
        QTest::keyClick(password, Qt::Key_Return);
        onWindow<COrvaneMainWidget>([&](COrvaneMainWidget*) {
            loggedIn = true;
            addSimulatedDevice(port, bigPort);
            shots.takePhase(Phase::LoggedIn);
            FancyMessageBox::release();
            QApplication::closeAllWindows();
        });
    });
    QTimer::singleShot(kWatchdogMs, &app, [&] {
        shots.fail(QStringLiteral("the start-up did not reach the main window"));
        QApplication::closeAllWindows();
        QApplication::exit(0);
    });
    COrvaneStartup::run(argc, argv);

    for (QProcess* sim : {&simulator, &bigSimulator}) {
        sim->kill();
        sim->waitForFinished(kWaitMs);
    }
    if (!loggedIn)
        shots.fail(QStringLiteral("the administrator did not log in"));
    return shots.failed() == 0 ? 0 : 1;
}
