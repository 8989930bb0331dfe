// Pictures every window of the GUI program, offscreen or on a real X server (tools/shots --x11,
// where each picture is grabbed from the screen). The program starts as it does for
// an operator (the real start-up, a simulated device from devicesim beside this program, the
// administrator typed into the login dialog); then each window of the table below is made,
// shown and grabbed into <output>/<nn>-<name>.png. The program's data goes to a
// temporary base folder (ORVANE_HOME) unless one is given, so a run leaves nothing behind.
//
//     guishots <output folder>      write the pictures; exit 1 when a window did not open
//     guishots <output folder> NAME...  only the pictures of these names (numbered as in a full run)
//     guishots --list               print the names, one a line, in the order of the files
//
// A new window is one more line in kShots.

#include "devicemanager/CAddGroupDlg.h"
#include "CPaintWait.h"
#include "ShotWait.h"
#include "devicemanager/CBatchUpgradeWidget.h"
#include "devicemanager/CDeviceEditDlg.h"
#include "devicemanager/CDeviceManagerWidget.h"
#include "devicemanager/CModifyIPWidget.h"
#include "deviceconfig/framework/CAlarmPeriod.h"
#include "deviceconfig/framework/CAreaSelect.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/CLinkageBlock.h"
#include "deviceconfig/framework/CVDMotionDetect.h"
#include "deviceconfig/framework/CVideoDetectConfig.h"
#include "deviceconfig/general/CCameraParamConfig.h"
#include "deviceconfig/general/CDSTSettingDlg.h"
#include "deviceconfig/general/CEncodeSnapShotConfig.h"
#include "deviceconfig/general/CSystemVersion.h"
#include "deviceconfig/general/GeneralLayouts.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/general/CToolManagerConfig.h"
#include "deviceconfig/maintenance/CDiskConfig.h"
#include "deviceconfig/maintenance/CDiskPartitionWidget.h"
#include "deviceconfig/maintenance/CRebootDevcie.h"
#include "deviceconfig/maintenance/CUserManagerAddUser.h"
#include "deviceconfig/maintenance/CUserManagerConfig.h"
#include "deviceconfig/network/CNetworkConfig.h"
#include "alarms/AiFaceSupport.h"
#include "alarms/CAIFaceTipWidget.h"
#include "alarms/CAiFaceLeftInfoWidget.h"
#include "alarms/CAiFaceRightInfoWidget.h"
#include "alarms/CAlarmChnlDefinedUint.h"
#include "alarms/CAlarmConfigNewPlanWidget.h"
#include "alarms/CAlarmConfigPanel.h"
#include "alarms/CAlarmConfigWidget.h"
#include "alarms/CAlarmDefineDrawer.h"
#include "alarms/CAlarmDefinedPanel.h"
#include "alarms/CAlarmDefinedTable.h"
#include "alarms/CAlarmLinkPanel.h"
#include "alarms/CNewPlanSource.h"
#include "alarms/IAlarmArmStore.h"
#include "alarms/CAlarmInfoWidget.h"
#include "alarms/CLogInfoClient.h"
#include "alarms/CLogInfoDevice.h"
#include "alarms/CLogInfoWidget.h"
#include "emap/CEMapView.h"
#include "emap/CEMapWidget.h"
#include "emap/CEditMapSources.h"
#include "emap/CMapLabelItem.h"
#include "emap/CMapScene.h"
#include "emap/CThumbnail.h"
#include "liveview/CAddViewProjectDlg.h"
#include "liveview/CCaptureDialog.h"
#include "liveview/CColorControlWidget.h"
#include "liveview/CDisplayWidget.h"
#include "liveview/CMonitorWidget.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/CVToolBtnPanel.h"
#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CPtzCtrlPanel.h"
#include "liveview/CTourConfigWidget.h"
#include "liveview/CTourProjectConfig.h"
#include "playback/CBackupWidget.h"
#include "playback/CDownloadByTimeDialog.h"
#include "playback/CDownloadByTimeFinishedDialog.h"
#include "playback/CPlaybackRecordList.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CPlaybackSearchDevice.h"
#include "playback/CPlaybackToolBtnPanel.h"
#include "playback/CPlaybackWidget.h"
#include "liveview/CDisplayWidget.h"
#include "ground/CAppControl.h"
#include "ground/CAppPaths.h"
#include "shell/CDesktopInfoTipWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/COrvaneAppControl.h"
#include "ground/CGlobalData.h"
#include "ground/CGlobalLogic.h"
#include "shell/CLoginDlg.h"
#include "ground/CSqlLogManager.h"
#include "shell/COrvaneMainWidget.h"
#include "shell/COrvaneStartup.h"
#include "shell/CUserAuthorityWidget.h"
#include "shell/CUserInfoWidget.h"
#include "shell/CUserListWidget.h"
#include "shell/CUserManageWidget.h"
#include "shell/CWaitingWidget.h"
#include "shell/CWizardDlg.h"
#include "ChannelShots.h"
#include "NetServiceShots.h"
#include "RecordPlanShots.h"
#include "TvWallShots.h"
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
#include "widgets/CAlarmListModel.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/ItemRoles.h"
#include "widgets/CQrEncoder.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/FlowLayout.h"

#include "PelkClient.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStackedLayout>
#include <QTabWidget>
#include <QProcess>
#include <QToolButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The control port of the simulated device the operator's list starts with.
quint16 g_simulatorControlPort = 0;

// One control command to that device; true when it answered "ok".
bool simulatorControl(const QString& line)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, g_simulatorControlPort);
    if (!socket.waitForConnected(kShotWaitMs))
        return false;
    socket.write((line + QLatin1Char('\n')).toUtf8());
    QDeadlineTimer deadline(kShotWaitMs);
    while (!socket.canReadLine() && socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {}
    return socket.canReadLine() && socket.readLine().trimmed() == "ok";
}

// Generous: a sanitizer build on a busy machine is slow to show and fade a window.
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
    if (!toast || !QTest::qWaitFor([toast] { return toast->opacity() > 0.99; }, kShotWaitMs))
        return nullptr;
    return toast;
}

// The question box alone.
QWidget* showQuestion()
{
    auto* box = new CMessageBox(QMessageBox::Question, QApplication::translate("guishots", "Tip"),
                                QApplication::translate("guishots", "Are you sure to delete the device?"),
                                QDialogButtonBox::Yes | QDialogButtonBox::No, nullptr);
    box->show();
    return box;
}

// The tile's Record button on a window its plan records: stopping asks first.
// A question with Yes and No as the program asks it, its texts translated in `context`; shown.
CMessageBox* yesNoQuestion(const char* context, const QString& text, QWidget* parent = nullptr)
{
    auto* box = new CMessageBox(QMessageBox::Question, QApplication::translate(context, "Prompt"), text,
                                QDialogButtonBox::NoButton, parent);
    box->addButton(QApplication::translate(context, "Yes"), QDialogButtonBox::ActionRole);
    box->addButton(QApplication::translate(context, "No"), QDialogButtonBox::ActionRole);
    box->show();
    return box;
}

QWidget* showStopPlannedRecordingQuestion()
{
    return yesNoQuestion(
        "CDisplayWidget",
        QApplication::translate("CDisplayWidget", "Window %1 records by its record plan. Stop and disable the plan?")
            .arg(1));
}

// A camera that records where the split hides its window, double-clicked in the tree.
QWidget* showStopHiddenRecordingQuestion()
{
    return yesNoQuestion(
        "CDisplayWidget",
        QApplication::translate("CDisplayWidget", "The camera records in window %1, hidden by the split. Stop it?")
            .arg(11));
}

// "Close All Video" on a page whose smaller split hides two windows that record.
QWidget* showCloseAllHiddenRecordingQuestion()
{
    return yesNoQuestion(
        "CDisplayWidget",
        QApplication::translate("CDisplayWidget", "Windows %1 record, hidden by the split. Stop them?").arg("10, 13"));
}

// The main window's close button while three windows record.
QWidget* showQuitWhileRecordingQuestion()
{
    return yesNoQuestion(
        "COrvaneMainWidget",
        QApplication::translate("COrvaneMainWidget", "%n windows are recording. Quit and stop recording?", nullptr, 3));
}

// The start's warning of windows whose plan has no camera, with a plan for every window: a box
// over the program until the operator's OK.
QWidget* showPlansWithoutCameraNotice()
{
    auto* box = new CMessageBox(QMessageBox::Warning, QApplication::translate("main", "Prompt"),
                                QApplication::translate("CGlobalLogic",
                                                        "Windows %1 have an enabled record plan but no camera: they "
                                                        "record nothing until a camera is opened in them.")
                                    .arg(QStringLiteral("2, 5–64")),
                                QDialogButtonBox::Ok, nullptr);
    box->show();
    return box;
}

// A camera whose window records in view, double-clicked in the tree.
QWidget* showStopRecordingCameraQuestion()
{
    return yesNoQuestion(
        "CRealPlayWidget",
        QApplication::translate("CRealPlayWidget", "The camera records in window %1. Stop it?").arg(2));
}

// A question open over the main window, as "remove view" asks it: the picture is of the main
// window, darkened, with the box on it.
QPointer<CMessageBox> g_openQuestion;

QWidget* showQuestionOverMainWindow()
{
    auto* window = openWindow<COrvaneMainWidget>();
    if (!window)
        return nullptr;
    CMessageBox* box = yesNoQuestion(
        "guishots", QApplication::translate("guishots", "Are you sure to remove the view: Lobby ?"), window);
    g_openQuestion = box;
    return QTest::qWaitForWindowExposed(box, kShotWaitMs) ? window : nullptr;
}

// A refused login: a wrong password typed and Return pressed; the toast "Invalid Password"
// stands over the login dialog. The right password goes back afterwards for the real login.
QString g_typedPassword;

QWidget* showRefusedLogin()
{
    auto* dialog = openWindow<CLoginDlg>();
    auto* password = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("Password")) : nullptr;
    if (!password)
        return nullptr;
    g_typedPassword = password->text();
    password->clear();
    QTest::keyClicks(password, QStringLiteral("not-the-password"));
    QTest::keyClick(password, Qt::Key_Return);
    FancyMessageBox* toast = FancyMessageBox::instance();
    if (!toast || !QTest::qWaitFor([toast] { return toast->isVisible() && toast->opacity() > 0.99; }, kShotWaitMs))
        return nullptr;
    return dialog;
}

void restoreLogin()
{
    if (FancyMessageBox* toast = FancyMessageBox::instance())
        toast->hide();
    auto* dialog = openWindow<CLoginDlg>();
    if (auto* password = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("Password")) : nullptr) {
        password->clear();
        QTest::keyClicks(password, g_typedPassword);
    }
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
    return shown(new CWizardDlg(CModelManager::instance()->lanSearch()));
}

// The user manager of the main window, with an operator just added (its card asks for a password).
QWidget* showUserManager()
{
    auto* window = openWindow<COrvaneMainWidget>();
    if (!window)
        return nullptr;
    window->onSelectedFuction(CFuncWidgetManager::FuncUserManager);
    auto* users = qobject_cast<CUserManageWidget*>(
        CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncUserManager));
    if (!users || window->pageStack()->currentWidget() != users)
        return nullptr;
    QTest::mouseClick(users->userList()->addButton(), Qt::LeftButton);
    return window;
}

// The rights dialog of the last card, with some rights ticked. Shown without its modal loop.
QWidget* showUserRights()
{
    auto* users = qobject_cast<CUserManageWidget*>(
        CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncUserManager));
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
    Login,    // the login dialog, with admin and the password typed
    LoggedIn, // everything after the login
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
    auto* panel = new CDeviceTreeWidget(nullptr, TreeUsage::LiveView, *CModelManager::instance()->trees(),
                                        CModelManager::instance()->model(ModelNo::ViewList), CGlobalLogic::instance());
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
        kShotWaitMs);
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

// A log record of the simulated device at `when`.
Pelk_LogInfo logRecord(int logType, int subType, const QDateTime& when, int channel)
{
    Pelk_LogInfo record;
    record.LogType = logType;
    record.SubLogType = subType;
    record.year = when.date().year();
    record.month = when.date().month();
    record.day = when.date().day();
    record.hour = when.time().hour();
    record.minute = when.time().minute();
    record.second = when.time().second();
    record.DeviceID = simulatedDeviceId();
    record.ChannelID = channel;
    return record;
}

// Six alarms of the simulated device, the first two already looked at, and a full record disk.
QWidget* showAlarmInfo()
{
    CModelManager* models = CModelManager::instance();
    models->alarms()->onClearList();
    const QDateTime now = QDateTime::currentDateTime();
    const int types[] = {PELK_ALARM_MOTION, PELK_ALARM_INPUT,          PELK_ALARM_VIDEO_LOSS,
                         PELK_ALARM_MOTION, PELK_ALARM_CAMERA_MASKING, PELK_ALARM_INPUT};
    for (int i = 0; i < 6; ++i) {
        Pelk_LogInfo alarm = logRecord(PELK_LOG_ALARM, types[i], now.addSecs(-60 * (6 - i)), i % 4);
        alarm.Status = types[i] == PELK_ALARM_INPUT ? 1 : 0;
        models->alarms()->onAlarmInfo(alarm);
    }
    // This client's own record disk ran full: no device, no channel, the disk named.
    Pelk_LogInfo diskFull = logRecord(PELK_LOG_ALARM, PELK_ALARM_DISK_FULL, now, -1);
    diskFull.DeviceID = 0;
    diskFull.Status = 1;
    std::snprintf(diskFull.Info, sizeof diskFull.Info, "%s", "/media/records1");
    models->alarms()->onAlarmInfo(diskFull);
    models->alarms()->onProcessSatusChanged(0, true);
    models->alarms()->onProcessSatusChanged(1, true);
    auto* window = new CAlarmInfoWidget(*models->alarms());
    window->resize(1200, 420);
    window->show();
    return window;
}

// The Log window on its Client tab, a page of today's operations searched.
QWidget* showClientLog()
{
    CSqlLogManager* logs = CSqlLogManager::instance();
    if (!logs)
        return nullptr;
    const QDateTime start(QDate::currentDate(), QTime(8, 0, 0));
    for (int i = 0; i < 24; ++i) {
        Pelk_LogInfo record = logRecord(PELK_LOG_OPERATION, i % 21 + 1, start.addSecs(97 * i), i % 4);
        // A recording's end with its cause, as the record log writes it.
        if (record.SubLogType == PELK_OP_STOP_RECORD) {
            const QByteArray remark =
                CGlobalLogic::tr("Stopped: %1").arg(CGlobalLogic::stopCauseText(PELK_RECORD_STOP_NO_FILE)).toUtf8();
            qstrncpy(record.Info, remark.constData(), sizeof record.Info);
        }
        logs->addLog(record);
    }
    logs->waitUntilWritten(kShotWaitMs);
    auto* window = new CLogInfoWidget(CGlobalLogic::instance());
    window->resize(1100, 700);
    window->show();
    QTest::mouseClick(window->clientTab()->searchButton(), Qt::LeftButton);
    return window;
}

// The Log window on its Device tab, the first page of the simulated device's own log.
QWidget* showDeviceLog()
{
    const int device = simulatedDeviceId();
    [[maybe_unused]] const bool loggedIn = QTest::qWaitFor(
        [device] {
            Pelk_DeviceInfo record;
            return Pelk_Client_GetDeviceInfo(device, &record) == 1 && record.loginHandle > 0;
        },
        kShotWaitMs);
    auto* window = new CLogInfoWidget(CGlobalLogic::instance());
    window->resize(1100, 700);
    window->show();
    window->tabWidget()->setCurrentIndex(1);
    CLogInfoDevice* tab = window->deviceTab();
    QTest::mouseClick(tab->searchButton(), Qt::LeftButton);
    // Without an answer the picture is still taken, of the empty table.
    [[maybe_unused]] const bool filled =
        QTest::qWaitFor([tab] { return tab->logModel()->rowCount() >= CLogInfoClient::kPageSize; }, kShotWaitMs);
    return window;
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

// A live grid of `tiles` windows, `size` large, whose first `playing` tiles play the simulated
// device's channels.
QWidget* playingGrid(int tiles, int playing, QSize size)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int device = simulatedDeviceId();
    if (!facade || device <= 0)
        return nullptr;
    auto* grid = new CVideoWnd;
    grid->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
    grid->initWindows(CVideoWnd::MonitorTile, 64, 6);
    // The grid views the first live page's model, which the facade writes from the library's
    // reports about windows 0 … 63, as that page's display does.
    grid->setLayoutModel(CGlobalData::instance()->liveLayout(0));
    grid->setTitleSource(
        [](int, int channel) { return QApplication::translate("guishots", "Simulated device - %1").arg(channel + 1); });
    grid->setKeepProportion(true);
    grid->SetShowWndNum(tiles);
    grid->SetActiveWnd(0);
    grid->resize(size);
    QObject::connect(grid, &QObject::destroyed, facade, [facade, playing] {
        for (int wnd = 0; wnd < playing; ++wnd)
            facade->stopPreviewByWnd(wnd);
    });
    grid->show();
    for (int channel = 0; channel < playing; ++channel) {
        facade->createPlayWindow(channel, reinterpret_cast<uintptr_t>(grid->wndHandleAt(channel)), 0);
        facade->startPreview(device, channel, channel, 0);
    }
    const bool shown = QTest::qWaitFor(
        [grid, playing] {
            const QImage shot = grid->grab().toImage();
            for (int i = 0; i < playing; ++i)
                if (!tileShowsVideo(grid, shot, i))
                    return false;
            return true;
        },
        kShotWaitMs);
    // A grid without pictures would hide a broken player behind a picture of idle tiles.
    if (!shown) {
        delete grid;
        return nullptr;
    }
    return grid;
}

// A 16-tile live grid whose first four tiles play the simulated device's channels.
QWidget* showVideoGrid()
{
    return playingGrid(16, 4, QSize(1056, 864));
}

// One playing tile, large enough to read its tool bar: title, proportion, Record, Snapshot,
// Audio, PTZ, Video Color and Close over the top of the picture.
QWidget* showPlayingTile()
{
    return playingGrid(1, 1, QSize(720, 460));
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
    auto* page =
        qobject_cast<CRealPlayWidget*>(CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncLiveView1));
    if (page)
        page->show(); // the previous picture of the page put it away
    return page;
}

// True once the first `count` tiles of the page show pictures the player drew.
bool pageShowsVideo(CRealPlayWidget* page, int count)
{
    CVideoWnd* grid = page->displayWidget()->videoWnd();
    return QTest::qWaitFor(
        [grid, count] {
            const QImage shot = grid->grab().toImage();
            for (int i = 0; i < count; ++i)
                if (!tileShowsVideo(grid, shot, i))
                    return false;
            return true;
        },
        60000);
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

QWidget* showLivePage4()
{
    return showLivePage(4, simulatedDeviceId(), 0);
}

// The first live page with four tiles after its tile `index` stopped and asked for the same
// channel of the simulated device again, so the library's report that follows is about it;
// null when the page is not so.
CRealPlayWidget* askTileAgain(int index)
{
    CRealPlayWidget* page = livePage();
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (!page || !facade || page->getWindowMode() != 4)
        return nullptr;
    CVideoWnd* grid = page->displayWidget()->videoWnd();
    const int window = page->baseWindow() + index;
    facade->stopPreviewByWnd(window);
    CVideoWidget* tile = grid->wndWidget(grid->wndHandleAt(index));
    if (!tile || !QTest::qWaitFor([tile] { return !tile->isPlaying(); }, kShotWaitMs))
        return nullptr;
    CGlobalData::instance()->askWindow(window, simulatedDeviceId(), index, 0);
    return page;
}

// The page of four tiles after the camera of tile `index` refused to open with `result`: the
// tile says why it has no picture.
QWidget* refuseTile(int index, int result)
{
    CRealPlayWidget* page = askTileAgain(index);
    if (page)
        CGlobalLogic::onClientEvent(3, 1, simulatedDeviceId(), index, page->baseWindow() + index, 0, 0, result,
                                    CGlobalLogic::instance());
    return page;
}

// The same page after the second tile's stream could not be opened again (the library tries
// again by itself) and the third tile's device dropped, as the library reports them: both
// keep their camera's name and say they are reconnecting.
QWidget* showLostTiles()
{
    if (!askTileAgain(1))
        return nullptr;
    CRealPlayWidget* page = askTileAgain(2);
    if (!page)
        return nullptr;
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int device = simulatedDeviceId();
    const int lost = page->baseWindow() + 2;
    CGlobalLogic::onClientEvent(2, 4, device, 1, page->baseWindow() + 1, 0, 0, PELK_ERR_STREAM_UNREACHABLE, facade);
    CGlobalLogic::onClientEvent(2, 3, device, 2, lost, 0, 0, 0, facade);
    CGlobalLogic::onClientEvent(3, 1, device, 2, lost, 0, 0, 0, facade);
    return page;
}

// The last tile's camera asks for the password in clear; the one before it refuses the RTSP
// account it was given.
QWidget* showRefusedTile()
{
    return refuseTile(3, PELK_ERR_STREAM_INSECURE_AUTH);
}
QWidget* showWrongPasswordTile()
{
    return refuseTile(2, PELK_ERR_WRONG_PASSWORD);
}
// Its camera (an old encoder) sends MPEG-2 video: the tile names it and what to set instead.
QWidget* showTileRefusedForItsCodec()
{
    return refuseTile(3, PELK_ERR_STREAM_MPEG2);
}

// The main window of the page of four tiles once the toast stands over it, fully there; null
// when no toast shows. It shows for seconds: the tiles hold their picture meanwhile, so that a
// grab from the screen settles at once.
QWidget* toastOverPage(CRealPlayWidget* page)
{
    FancyMessageBox* toast = FancyMessageBox::instance();
    if (!toast || !QTest::qWaitFor([toast] { return toast->isVisible() && toast->opacity() > 0.99; }, kShotWaitMs))
        return nullptr;
    CGlobalLogic::instance()->setPlayRenderStatus(page->baseWindow(), page->baseWindow() + 4, 0);
    return page->window();
}

// The first tile's Audio button pressed over a camera whose audio format cannot be played: the
// button goes off again and the toast says why.
QWidget* showAudioRefused()
{
    CRealPlayWidget* page = livePage();
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (!page || !facade || page->getWindowMode() != 4)
        return nullptr;
    CVideoWnd* grid = page->displayWidget()->videoWnd();
    auto* tile = qobject_cast<CMonitorWidget*>(grid->wndWidget(grid->wndHandleAt(0)));
    if (!tile || !tile->isPlaying())
        return nullptr;
    QTest::mouseClick(tile->audioButton(), Qt::LeftButton);
    // Refused as the library reports it for such a camera.
    CGlobalLogic::onClientEvent(3, 19, simulatedDeviceId(), 0, 0, PELK_ERR_AUDIO_FORMAT, PELK_AUDIO_FORMAT_OPUS,
                                page->baseWindow(), facade);
    if (!QTest::qWaitFor([tile] { return !tile->audioButton()->isChecked(); }, kShotWaitMs))
        return nullptr;
    return toastOverPage(page);
}

// The library played the simulated camera's sound all along: it goes off with the toast.
void hideAudioRefusal()
{
    if (FancyMessageBox* toast = FancyMessageBox::instance())
        toast->hide();
    CRealPlayWidget* page = livePage();
    if (!page || !CGlobalLogic::instance())
        return;
    CGlobalLogic::instance()->closeSound(page->baseWindow());
    CGlobalLogic::instance()->setPlayRenderStatus(page->baseWindow(), page->baseWindow() + 4, 1);
}

QWidget* showLivePage16()
{
    return showLivePage(16, bigDeviceId(), 0);
}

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
    const QStandardItem* row = CModelManager::instance()->trees()->findDeviceItem(ModelNo::DeviceTree, device);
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

// The More menu of the first tile of the 64-window page, over the main window: what the tile's
// bar has no room for beside the camera's name.
QWidget* showTileMoreMenu()
{
    CRealPlayWidget* page = livePage();
    if (!page || page->getWindowMode() != 64)
        return nullptr;
    CVideoWnd* grid = page->displayWidget()->videoWnd();
    CVideoWidget* tile = grid->wndWidget(grid->wndHandleAt(0));
    if (!tile || !tile->moreButton()->isVisible())
        return nullptr;
    QTest::mouseClick(tile->moreButton(), Qt::LeftButton);
    QMenu* menu = tile->moreMenu();
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, kShotWaitMs))
        return nullptr;
    return page->window();
}

void hideTileMoreMenu()
{
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(shown))
            menu->close();
    }
}

// Sixteen tiles of the recorder, then four chosen while the plan of window 11 is enabled: the
// windows the split hides stop, window 11 plays on hidden, and the toast says so.
constexpr int kHiddenPlannedTile = 10;

QWidget* showHiddenRecordingWindow()
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    auto* page = qobject_cast<CRealPlayWidget*>(showLivePage(16, bigDeviceId(), 1));
    if (!page || !facade)
        return nullptr;
    Pelk_RecordPlan plan;
    plan.Wnd = page->baseWindow() + kHiddenPlannedTile;
    plan.Enable = 1;
    plan.bDaysWeek = 1;
    facade->setRecordPlan(&plan);
    QTest::mouseClick(page->toolPanel()->splitButton(4), Qt::LeftButton);
    return toastOverPage(page);
}

void hideHiddenRecordingWindow()
{
    if (FancyMessageBox* toast = FancyMessageBox::instance())
        toast->hide();
    CGlobalLogic* facade = CGlobalLogic::instance();
    CRealPlayWidget* page = livePage();
    if (!page || !facade)
        return;
    Pelk_RecordPlan plan;
    plan.Wnd = page->baseWindow() + kHiddenPlannedTile;
    plan.Enable = 0;
    facade->setRecordPlan(&plan);
    facade->stopPreviewByWnd(plan.Wnd);
    facade->setPlayRenderStatus(page->baseWindow(), page->baseWindow() + 4, 1);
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
        if (!dialog || !QTest::qWaitForWindowExposed(dialog, kShotWaitMs))
            return;
        timer->stop();
        timer->deleteLater();
        picture = dialog->grab();
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    });
    timer->start(50);
    if (facade->captureByWnd(page->baseWindow(), 0, QString()) < 1
        || !QTest::qWaitFor([&picture] { return !picture.isNull(); }, kShotWaitMs)) {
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
    auto* window = new CTourConfigWidget(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                         *CModelManager::instance()->model(ModelNo::ViewList));
    window->resize(1100, 520);
    window->show();
    return window;
}

QWidget* showTourEditor()
{
    const int first = storeTourProjects();
    if (first < 0)
        return nullptr;
    auto* editor = new CTourProjectConfig(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                          *CModelManager::instance()->model(ModelNo::ViewList));
    editor->loadProject(first);
    editor->show();
    editor->deviceTree()->tree()->view()->expandAll();
    return editor;
}

// The device manager with three devices found on the LAN (the shots' simulator answers no
// search, so the rows come as the search would report them) beside the added ones.
QWidget* showDeviceManager()
{
    // The start-up's own search empties the list when it begins and keeps the table busy.
    QThread* search = CFuncWidgetManager::instance()->searchDeviceThread();
    if (search && !QTest::qWaitFor([search] { return !search->isRunning(); }, kShotWaitMs))
        return nullptr;
    QTest::qWait(0);
    CModelManager* models = CModelManager::instance();
    models->lanSearch()->onStartSearchDevice();
    for (int i = 0; i < 3; ++i) {
        Pelk_LanDeviceInfo found;
        qstrncpy(found.hostName, "NVR", sizeof found.hostName);
        qstrncpy(found.ipAddress, QStringLiteral("192.168.1.%1").arg(64 + i).toLatin1().constData(),
                 sizeof found.ipAddress);
        qstrncpy(found.subnetMask, "255.255.255.0", sizeof found.subnetMask);
        qstrncpy(found.gateway, "192.168.1.1", sizeof found.gateway);
        qstrncpy(found.serialNumber, QStringLiteral("5a1d00000000%1").arg(4 + i).toLatin1().constData(),
                 sizeof found.serialNumber);
        qstrncpy(found.mac, QStringLiteral("00:12:31:5a:00:0%1").arg(4 + i).toLatin1().constData(), sizeof found.mac);
        models->lanSearch()->onDeviceSearched(found, 0);
    }
    auto* window = new CDeviceManagerWidget(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                            *CModelManager::instance()->lanSearch());
    window->resize(1115, 578);
    window->show();
    window->onSearchDeviceEnded();
    return window;
}

// The add dialog with the rows of one login type filled in.
QWidget* showDeviceEdit(int loginType)
{
    auto* dialog = new CDeviceEditDlg(CGlobalLogic::instance());
    dialog->setDeviceId(-1);
    dialog->show();
    QComboBox* types = dialog->loginTypeCombo();
    types->setCurrentIndex(types->findData(loginType));
    switch (loginType) {
    case CDeviceEditDlg::ByCloudId:
        dialog->cloudIdEdit()->setText(QStringLiteral("5a1d00000004"));
        break;
    case CDeviceEditDlg::ByUuid:
        dialog->uuidEdit()->setText(QStringLiteral("A1B2C3D4E5F60718"));
        break;
    case CDeviceEditDlg::ByIpv6:
        dialog->ipv6Edit()->setText(QStringLiteral("fd00::64"));
        break;
    default:
        dialog->addressEdit()->setText(QStringLiteral("192.168.1.64"));
        break;
    }
    dialog->nameEdit()->setText(QApplication::translate("guishots", "Entrance NVR"));
    return dialog;
}

// An old ONVIF camera added with Basic allowed for its stream: the warning shows under the choice.
QWidget* showOnvifBasicEdit()
{
    auto* dialog = static_cast<CDeviceEditDlg*>(showDeviceEdit(CDeviceEditDlg::ByAddress));
    QComboBox* vendors = dialog->vendorCombo();
    vendors->setCurrentIndex(vendors->findData(static_cast<int>(PELK_VENDOR_ONVIF)));
    dialog->basicRtspBox()->setChecked(true);
    dialog->nameEdit()->setText(QApplication::translate("guishots", "Loading bay camera"));
    return dialog;
}

QWidget* showIpEditor()
{
    auto* editor = new CModifyIPWidget(CGlobalLogic::instance());
    editor->setAddress(QStringLiteral("192.168.1.64"), 34567, QStringLiteral("255.255.255.0"),
                       QStringLiteral("192.168.1.1"));
    editor->passwordEdit()->setText(QStringLiteral("password"));
    editor->show();
    return editor;
}

// The batch upgrade window while the simulated device writes its new firmware.
QWidget* showBatchUpgrade()
{
    auto* window =
        new CBatchUpgradeWidget(CGlobalLogic::instance(), *CModelManager::instance()->deviceList(ModelNo::UpgradeList));
    window->resize(893, 577);
    window->setUpgradeFile(QStringLiteral("/home/operator/firmware/General_NVR_V5.00.R02.bin"));
    window->onUpdateDeviceBatchUpgradeProgress(simulatedDeviceId(), 0, 0, 45, 5, 0);
    window->show();
    return window;
}

// The Device Config window with a channel of the simulated device selected (-1: the device):
// its main panel, or the page of a function button filled from the device (`tab`: the tab of
// the video detection container).
CDeviceConfigWidget* showDeviceConfig(int channel, int function, int tab = 0)
{
    const int device = simulatedDeviceId();
    auto* window = qobject_cast<CDeviceConfigWidget*>(
        CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
    if (!window || device <= 0)
        return nullptr;
    window->resize(1200, 760);
    window->show();
    window->onReturnMainPanel();
    emit window->tree()->channelClicked(device, channel);
    if (!QTest::qWaitFor([window] { return window->panel()->isEnabled(); }, kShotWaitMs))
        return nullptr;
    if (function <= 0)
        return window;
    window->onFunctionSelected(function);
    QWidget* page = window->pageOf(function);
    if (auto* detect = qobject_cast<CVideoDetectConfig*>(page)) {
        detect->tabs()->setCurrentIndex(tab);
        page = detect->tabs()->currentWidget();
    }
    if (!page || !QTest::qWaitFor([page] { return page->isEnabled(); }, kShotWaitMs))
        return nullptr;
    // A reply still on its way would refill the page (and close a dialog opened on it).
    if (!QTest::qWaitFor([window] { return window->pendingRequests() == 0; }, kShotWaitMs))
        return nullptr;
    return window;
}

// The main panel for a device of another vendor's protocol: a word instead of the buttons.
QWidget* showOtherVendorPanel()
{
    CDeviceConfigWidget* window = showDeviceConfig(-1, 0);
    if (!window)
        return nullptr;
    const int device = CGlobalLogic::instance()->addDevice(0, 0, QStringLiteral("192.0.2.40"), 8000, QString(),
                                                           QStringLiteral("admin"), QStringLiteral("admin"),
                                                           QStringLiteral("Other vendor"), PELK_VENDOR_HCNET, true);
    if (device <= 0)
        return nullptr;
    emit window->tree()->channelClicked(device, -1);
    if (!QTest::qWaitFor([window] { return window->panel()->vendorNotice()->isVisible(); }, kShotWaitMs))
        return nullptr;
    return window;
}

// The System page after an answer the client could not read: empty, disabled fields.
QWidget* showSystemUnread()
{
    if (!simulatorControl(QStringLiteral("config put 31037 -1 languageCount 999")))
        return nullptr;
    CDeviceConfigWidget* window = showDeviceConfig(-1, 29);
    simulatorControl(QStringLiteral("config reset"));
    return window;
}

CVDMotionDetect* motionPage()
{
    CDeviceConfigWidget* window = showDeviceConfig(0, 23, 0);
    auto* detect = window ? qobject_cast<CVideoDetectConfig*>(window->pageOf(23)) : nullptr;
    return detect ? detect->motionPage() : nullptr;
}

// The motion page's weekly schedule, as its period button opens it.
QWidget* showSchedule()
{
    CVDMotionDetect* page = motionPage();
    if (!page)
        return nullptr;
    CAlarmPeriod* dialog = page->linkage()->period();
    dialog->show();
    return dialog;
}

// The snapshot encode page, which has no tab: shown on its own over the simulated device.
QWidget* showSnapshotPage()
{
    if (!showDeviceConfig(0, 18))
        return nullptr;
    auto* page = new CEncodeSnapShotConfig;
    page->resize(520, 260);
    page->show();
    if (!QTest::qWaitFor([page] { return page->isEnabled() && page->blockLoaded(); }, kShotWaitMs)) {
        delete page;
        return nullptr;
    }
    return page;
}

// The Tool Manager's "User Manager" tab with the device's accounts read, one operator added
// through its dialog so that the table shows more than the device's own two.
CUserManagerConfig* userPage()
{
    CDeviceConfigWidget* window = showDeviceConfig(-1, 31);
    auto* tools = window ? qobject_cast<CToolManagerConfig*>(window->pageOf(31)) : nullptr;
    auto* page =
        tools ? qobject_cast<CUserManagerConfig*>(tools->tabPage(CToolManagerConfig::UserManagerTab)) : nullptr;
    if (!page)
        return nullptr;
    tools->tabs()->setCurrentWidget(page);
    const auto loaded = [window, page] {
        return page->isEnabled() && page->deviceId() > 0 && window->pendingRequests() == 0;
    };
    if (!QTest::qWaitFor(loaded, kShotWaitMs))
        return nullptr;
    if (page->userModel()->rowCount() < 3) {
        page->onAddUser();
        CUserManagerAddUser* dialog = page->addUserDialog();
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditUserName"))->setText(QStringLiteral("operator1"));
        dialog->findChild<QLineEdit*>(QStringLiteral("lineEditDescribe"))->setText(QStringLiteral("night shift"));
        dialog->findChild<QComboBox*>(QStringLiteral("comboBoxGroup"))->setCurrentIndex(1);
        dialog->onbtnOK();
        if (!QTest::qWaitFor([page, loaded] { return page->userModel()->rowCount() >= 3 && loaded(); }, kShotWaitMs))
            return nullptr;
    }
    return page;
}

// The camera page with a manual shutter chosen: the time window gives way.
QWidget* showCameraManual()
{
    CDeviceConfigWidget* window = showDeviceConfig(0, 20);
    auto* exposure =
        window ? window->pageOf(20)->findChild<QComboBox*>(QStringLiteral("comboBoxExposureMode")) : nullptr;
    if (!exposure || exposure->count() < 2)
        return nullptr;
    exposure->setCurrentIndex(2);
    return window;
}

// The daylight-saving rule dialog by week or by date.
QWidget* showDstDialog(bool byWeek)
{
    const DstPoint start = byWeek ? DstPoint{2026, 3, 5, 0, 2, 0} : DstPoint{2026, 3, 0, 29, 2, 0};
    const DstPoint end = byWeek ? DstPoint{2026, 10, 5, 0, 3, 0} : DstPoint{2026, 10, 0, 25, 3, 0};
    auto* dialog = new CDSTSettingDlg;
    dialog->setDSTPoints(&start, &end);
    dialog->show();
    return dialog;
}

// A tab of the Tool Manager filled from the device.
QWidget* showToolTab(CToolManagerConfig::Tab tab)
{
    CDeviceConfigWidget* window = showDeviceConfig(-1, 31);
    auto* tools = window ? qobject_cast<CToolManagerConfig*>(window->pageOf(31)) : nullptr;
    CConfigPageBase* page = tools ? tools->tabPage(tab) : nullptr;
    if (!page)
        return nullptr;
    tools->tabs()->setCurrentWidget(page);
    if (!QTest::qWaitFor([window, page] { return page->isEnabled() && window->pendingRequests() == 0; }, kShotWaitMs))
        return nullptr;
    return window;
}

// The storage page's partition dialog for the first disk, as its Partition button fills it.
QWidget* showPartitionDialog()
{
    auto* dialog = new CDiskPartitionWidget;
    dialog->m_recPartitionSize = 946176;
    dialog->m_picPartitionSize = 102400;
    dialog->m_totalSize = 1048576;
    dialog->show();
    return dialog;
}

// The version page of a device added by UUID: its facts and the QR image of the UUID.
QWidget* showVersionUuid()
{
    using namespace gen::version;
    auto* page = new CSystemVersion;
    page->resize(760, 520);
    // Shown first: a page shown reads its block, and the picture is of the block set below.
    page->show();
    if (!QTest::qWaitFor([page] { return page->isEnabled(); }, kShotWaitMs)) {
        delete page;
        return nullptr;
    }
    CBlockFields fields(page->block(), page->blockSize());
    fields.setText(kVersionText, kVersionTextWidth, QStringLiteral("V5.00.R02.000529C3"));
    fields.setText(kNatText, kNatTextWidth, QStringLiteral("P2P"));
    fields.setInt32(kNatState, 3);
    fields.setInt32(kBuildFacts, 1);
    fields.setText(kModel, kModelWidth, QStringLiteral("IPC-HX"));
    fields.setInt32(kBuildYear, 2026);
    fields.setInt32(kBuildMonth, 3);
    fields.setInt32(kBuildDay, 14);
    fields.setInt32(kVersionNumber, 0x01020304);
    fields.setInt32(kUuidPresent, 1);
    fields.setText(kUuid, kUuidWidth, QStringLiteral("RVF7ZK3M2WQ8XN5DPL6T"));
    Pelk_DeviceInfo info;
    info.LoginType = 4;
    info.AnalogChan = 1;
    page->showVersion(info);
    return page;
}

QWidget* showUserPage()
{
    CUserManagerConfig* page = userPage();
    return page ? page->window() : nullptr;
}

// One of the page's dialogs as its button opens it.
QWidget* showUserDialog(void (CUserManagerConfig::*open)())
{
    CUserManagerConfig* page = userPage();
    if (!page)
        return nullptr;
    (page->*open)();
    for (auto* dialog : page->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly))
        if (dialog->isVisible())
            return dialog;
    return nullptr;
}

// The device refuses a user that exists: the toast the add user dialog shows.
QWidget* showUserRefusal()
{
    CUserManagerConfig* page = userPage();
    if (!page)
        return nullptr;
    page->onAddUser();
    CUserManagerAddUser* dialog = page->addUserDialog();
    dialog->findChild<QLineEdit*>(QStringLiteral("lineEditUserName"))->setText(QStringLiteral("admin"));
    FancyMessageBox* toast = FancyMessageBox::instance();
    toast->setText(QString());
    dialog->onbtnOK();
    const bool refused =
        QTest::qWaitFor([toast] { return !toast->text().isEmpty() && toast->opacity() > 0.99; }, kShotWaitMs);
    dialog->reject();
    return refused ? toast : nullptr;
}

// The "Network" container for the simulated device, on its tab `index`, filled from the device.
CDeviceConfigWidget* showNetworkTab(int index)
{
    CDeviceConfigWidget* window = showDeviceConfig(-1, 17);
    auto* network = window ? qobject_cast<CNetworkConfig*>(window->pageOf(17)) : nullptr;
    if (!network || !QTest::qWaitFor([network, index] { return network->tabs()->count() > index; }, kShotWaitMs))
        return nullptr;
    network->tabs()->setCurrentIndex(index);
    QWidget* page = network->tabs()->currentWidget();
    if (!QTest::qWaitFor([page] { return page->isEnabled(); }, kShotWaitMs)
        || !QTest::qWaitFor([window] { return window->pendingRequests() == 0; }, kShotWaitMs))
        return nullptr;
    return window;
}

// The e-mail tab filled in, after a test mail the simulated device sent.
QWidget* showEmailTest()
{
    CDeviceConfigWidget* window = showNetworkTab(3);
    QWidget* page = window ? qobject_cast<CNetworkConfig*>(window->pageOf(17))->tabs()->currentWidget() : nullptr;
    if (!page)
        return nullptr;
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    if (!enable->isChecked())
        enable->click();
    const struct {
        const char* field;
        const char* text;
    } fields[] = {{"lineEditSMTPServerAddr", "smtp.example.com"},
                  {"lineEditUserName", "nvr-entrance"},
                  {"lineEditPassword", "password"},
                  {"lineEditSender", "nvr-entrance@example.com"},
                  {"lineEditRecipient", "security@example.com"},
                  {"lineEditSubject", "Entrance NVR alarm"}};
    for (const auto& f : fields)
        page->findChild<QLineEdit*>(QString::fromLatin1(f.field))->setText(QString::fromLatin1(f.text));
    auto* test = page->findChild<QPushButton*>(QStringLiteral("pushButtonTest"));
    test->click();
    if (!QTest::qWaitFor([test] { return test->isEnabled(); }, kShotWaitMs))
        return nullptr;
    return window;
}

// The toast of a refused save: a PPPoE user name longer than its field.
QWidget* showNetworkRefusal()
{
    CDeviceConfigWidget* window = showNetworkTab(6);
    auto* network = window ? qobject_cast<CNetworkConfig*>(window->pageOf(17)) : nullptr;
    if (!network)
        return nullptr;
    QWidget* page = network->tabs()->currentWidget();
    auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnable"));
    if (!enable->isChecked())
        enable->click();
    page->findChild<QLineEdit*>(QStringLiteral("lineEditUserName"))->setText(QString(65, QLatin1Char('u')));
    network->onApply();
    FancyMessageBox* toast = FancyMessageBox::instance();
    if (!toast || !QTest::qWaitFor([toast] { return toast->opacity() > 0.99; }, kShotWaitMs))
        return nullptr;
    return toast;
}

// A floor plan drawn for the map pictures: rooms, doors and a title, on a light ground.
QImage floorPlan(int width, int height, const QString& title)
{
    QImage plan(width, height, QImage::Format_RGB32);
    plan.fill(QColor(236, 233, 224));
    QPainter painter(&plan);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(70, 76, 88), 6));
    painter.drawRect(20, 20, width - 40, height - 40);
    painter.setPen(QPen(QColor(70, 76, 88), 3));
    painter.drawLine(width / 3, 20, width / 3, height - 140);
    painter.drawLine(2 * width / 3, 140, 2 * width / 3, height - 20);
    painter.drawLine(20, height / 2, width / 3 - 60, height / 2);
    painter.drawLine(2 * width / 3 + 60, height / 2, width - 20, height / 2);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 22, QFont::Bold));
    painter.drawText(QRect(0, height - 90, width, 60), Qt::AlignCenter, title);
    return plan;
}

// The e-map with a map holding two cameras of the simulated device and a link to a sub-map,
// the thumbnail open and the first camera's mark blinking; `edit` shows edit mode instead.
QWidget* showEMap(bool edit)
{
    const QString user = CAppPaths::loggedInSettingsFolder();
    const int device = simulatedDeviceId();
    if (user.isEmpty() || device <= 0)
        return nullptr;
    QDir().mkpath(user + QStringLiteral("/maps"));
    const QString ground = user + QStringLiteral("/maps/Ground floor.png");
    const QString cellar = user + QStringLiteral("/maps/Cellar.png");
    if (!floorPlan(1200, 800, QStringLiteral("Ground floor")).save(ground)
        || !floorPlan(800, 600, QStringLiteral("Cellar")).save(cellar))
        return nullptr;
    QFile file(user + QStringLiteral("/map.xml"));
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MapInfo><Maps>"
                              "<Map id=\"1\" pos=\"0:0\" name=\"Ground floor\" image=\"%1\">"
                              "<Camera id=\"%3_0\" type=\"1\" direction=\"0\" pos=\"420:330\"/>"
                              "<Camera id=\"%3_1\" type=\"1\" direction=\"0\" pos=\"880:240\"/>"
                              "<Map id=\"2\" pos=\"700:560\" name=\"Cellar\" image=\"%2\"/></Map>"
                              "</Maps><NextMap id=\"3\"/></MapInfo>\n")
                   .arg(ground, cellar)
                   .arg(device)
                   .toUtf8());
    file.close();

    auto* window = new CEMapWidget(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                   *CModelManager::instance()->model(ModelNo::MapTree));
    window->resize(1280, 760);
    window->show();
    const QStandardItemModel* maps = CModelManager::instance()->model(ModelNo::MapTree);
    if (maps->rowCount() < 1)
        return window;
    window->mapTree()->selectIndex(maps->item(0)->index());
    window->view()->thumbnail()->toggleButton()->click();
    if (edit) {
        window->view()->editButton()->click();
        return window;
    }
    const QString camera = QStringLiteral("%1_0").arg(device);
    window->view()->on_emapAlarm(camera, 2, 1);
    window->view()->centerAt(600, 400);
    // The picture is taken while the blinking label is red.
    CMapLabelItem* mark = window->view()->shownScene()->item(camera);
    // Without the red phase the picture is still taken.
    if (mark) [[maybe_unused]]
        const bool red = QTest::qWaitFor([mark] { return mark->textColor() == Qt::red; }, kShotWaitMs);
    return window;
}

QWidget* showMapSource()
{
    auto* dialog = new CEditMapSources;
    dialog->setPicturePath(QStringLiteral("/home/operator/plans/ground.floor.png"));
    dialog->show();
    return dialog;
}

// The motion page's area dialog over a snapshot of the channel.
QWidget* showMotionArea()
{
    CVDMotionDetect* page = motionPage();
    auto* window = qobject_cast<CDeviceConfigWidget*>(
        CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
    if (!page || !window)
        return nullptr;
    QString snapshot;
    const QMetaObject::Connection listening = QObject::connect(window, &CDeviceConfigWidget::updateCapturePic, window,
                                                               [&snapshot](const QString& path) { snapshot = path; });
    // The motion page would run the dialog modally: the picture is taken here instead.
    const QSignalBlocker blocker(window->pageOf(23));
    window->onCatchPicture();
    // Without a snapshot the grid shows on a blank background.
    [[maybe_unused]] const bool pictured = QTest::qWaitFor([&snapshot] { return !snapshot.isEmpty(); }, kShotWaitMs);
    QObject::disconnect(listening);
    CAreaSelect* area = page->areaDialog();
    uint32_t words[32] = {};
    for (int row = 4; row < 12; ++row)
        words[row] = 0x3FC0u;
    area->setRegion(18, 22, words);
    area->setPicture(snapshot);
    area->show();
    return area;
}

// The Playback window after a search of today's recordings of the simulated device's four
// channels, the first file of each playing in windows 256 to 259; the file list or, in Time
// mode, the time view below them.
QWidget* showPlayback(bool timeMode)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int device = simulatedDeviceId();
    if (!facade || device <= 0)
        return nullptr;
    constexpr int kPlaying = 4;
    auto* window = new CPlaybackWidget(CGlobalLogic::instance(), *CModelManager::instance()->trees(), nullptr, 256);
    window->resize(1400, 900);
    window->show();
    window->searchTabs()->setCurrentIndex(1);
    CPlaybackSearchDevice* pane = window->devicePane();
    pane->beginEdit()->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    pane->endEdit()->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    window->onSearchRecord_CloseAllPlayBack();
    for (int channel = 0; channel < kPlaying; ++channel)
        pane->onGetedSearchedChannel(device, channel);
    CPlaybackRecordTime* time = window->timeView();
    if (!QTest::qWaitFor(
            [time] { return time->lastRow() == kPlaying - 1 && !time->rowRecords(kPlaying - 1).isEmpty(); },
            kShotWaitMs)) {
        delete window;
        return nullptr;
    }
    // The simulator's recordings hold a second or so of pictures: a busy machine could paint
    // them after the playback has already ended. Stalled, the device sends each playback's
    // first picture and then nothing, so the tiles keep showing it.
    if (!simulatorControl(QStringLiteral("stall"))) {
        delete window;
        return nullptr;
    }
    // The window is half gone here: its slots must not hear the stops.
    QObject::connect(window, &QObject::destroyed, facade, [facade](QObject* gone) {
        QObject::disconnect(facade, nullptr, gone, nullptr);
        for (int wnd = 256; wnd < 256 + kPlaying; ++wnd)
            facade->stopPlayback(wnd);
        simulatorControl(QStringLiteral("stall 0"));
    });
    for (int row = 0; row < kPlaying; ++row)
        facade->playbackByFile(256 + row, {time->rowRecords(row).first()}, QDateTime());
    window->recordToggle()->setChecked(true);
    if (timeMode)
        window->toolBar()->modeBox()->setCurrentIndex(1);
    CVideoWnd* grid = window->display()->videoWnd();
    const bool playing = QTest::qWaitFor(
        [grid] {
            const QImage shot = grid->grab().toImage();
            for (int i = 0; i < kPlaying; ++i)
                if (!tileShowsVideo(grid, shot, i))
                    return false;
            return true;
        },
        kShotWaitMs);
    if (!playing) {
        delete window;
        return nullptr;
    }
    return window;
}

QWidget* showDownloadByTime()
{
    // The dialog borrows its record for its whole life.
    static Pelk_RecordInfo record;
    record.beginTime = QDateTime(QDate::currentDate(), QTime(10, 0)).toSecsSinceEpoch();
    record.endTime = record.beginTime + 240;
    return shown(new CDownloadByTimeDialog(record));
}

// The arm schedule table with four channels, a few kinds defined.
QWidget* showArmSchedule()
{
    auto* table = new CAlarmDefinedTable;
    table->resize(640, 200);
    table->setRowCount(4);
    for (int row = 0; row < 4; ++row) {
        table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Channel %1").arg(row + 1)));
        for (int column = 1; column < 5; ++column) {
            const int chosen = (row + column) % 3 == 0 ? 1 : 0;
            auto* cell = new QTableWidgetItem(chosen ? QApplication::translate("CAlarmDefinedTable", "Day Time")
                                                     : QApplication::translate("CAlarmDefinedTable", "Not Defined"));
            cell->setData(CAlarmDefinedTableDelegate::kAlarmDefinedRole, chosen);
            table->setItem(row, column, cell);
        }
    }
    return shown(table);
}

// The library keeps no arm records: the arm panel's picture shows records of this store, a
// few kinds armed and motion linked to two channels.
class CShotArmStore : public IAlarmArmStore
{
public:
    int getAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config) override
    {
        *config = Pelk_AlarmArmConfig();
        for (int entry = 0; entry < 3; ++entry)
            config->entries[entry].armed = static_cast<uint8_t>((channel + entry + kind) % 2);
        Pelk_AlarmArmEntry& motion = config->entries[0];
        motion.linkCount = 2;
        for (int row = 0; row < 2; ++row) {
            motion.links[row].deviceId = device;
            motion.links[row].channel = (channel + row + 1) % 4;
            motion.links[row].window = row;
            motion.links[row].preset = row == 0 ? 0 : 12;
            motion.links[row].stayTime = 20 + 10 * row;
        }
        return 1;
    }
    int setAlarmArmConfig(int, int, int, Pelk_AlarmArmConfig*) override { return 1; }
};

// "Arm or Disarm" for the simulated device, its first channel's linkage open.
QWidget* showArmPanel()
{
    static CShotArmStore store;
    IAlarmArmStore::setCurrent(&store);
    auto* panel = new CAlarmConfigPanel(CGlobalLogic::instance(), *CModelManager::instance()->trees());
    panel->resize(1100, 720);
    panel->deviceTree()->expandAll();
    panel->setDevice(simulatedDeviceId());
    CAlarmDefinedPanel* defined = panel->definedPanel();
    if (CAlarmChnlDefinedUint* first = defined->items().value(QStringLiteral("0-0")))
        defined->drawer()->setCurrentItem(first);
    defined->linkPanel()->deviceTree()->expandAll();
    IAlarmArmStore::setCurrent(nullptr);
    return shown(panel);
}

// The new alarm plan wizard on step `step`; the source step with two channels of the simulated
// device for motion detection.
QWidget* showNewPlan(int step)
{
    auto* dialog = new CAlarmConfigNewPlanWidget(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                                 *CModelManager::instance()->model(ModelNo::ViewList));
    dialog->setWindowTitle(QApplication::translate("guishots", "New Alarm Plan"));
    CNewPlanSource* source = dialog->source();
    source->alarmTypeCombo()->setCurrentIndex(2);
    for (int channel : {0, 2})
        source->onchangedChannelCheck(simulatedDeviceId(), channel);
    for (int i = 0; i < step; ++i)
        dialog->onNextChangeTabShow();
    return shown(dialog);
}

// A detection frame (blue, green, red bytes) with stock portraits standing in for faces.
struct ShotFaceFrame {
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 200;
    std::vector<Pelk_AIFaceInfo_CV_Face> faces = std::vector<Pelk_AIFaceInfo_CV_Face>(30);
    std::vector<unsigned char> bytes;
    int count = 5;
    ShotFaceFrame()
    {
        QImage frame(kWidth, kHeight, QImage::Format_RGB888);
        frame.fill(QColor(70, 86, 100));
        QPainter painter(&frame);
        for (int i = 0; i < count; ++i) {
            Pelk_AIFaceInfo_CV_Face& face = faces[size_t(i)];
            face.CV_Attribute_male = i % 2;
            face.CV_Attribute_glasses = (i / 2) % 2;
            face.CV_Attribute_smiling = i % 3 == 0;
            face.CV_Attribute_hat = i == 3;
            face.CV_Attribute_age = 24 + 7 * i;
            face.CV_Rect_left = 20 + i * 120;
            face.CV_Rect_top = 40 + (i % 2) * 20;
            face.CV_Rect_right = face.CV_Rect_left + 92;
            face.CV_Rect_bottom = face.CV_Rect_top + 90;
            const QImage portrait(AiFace::portraitFile(face.CV_Attribute_glasses, face.CV_Attribute_male,
                                                       face.CV_Attribute_smiling, face.CV_Attribute_hat));
            painter.drawImage(QPoint(face.CV_Rect_left, face.CV_Rect_top), portrait);
        }
        painter.end();
        bytes.resize(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y) {
            const uchar* row = frame.constScanLine(y);
            for (int x = 0; x < kWidth; ++x) {
                unsigned char* to = &bytes[(size_t(y) * kWidth + x) * 3];
                to[0] = row[x * 3 + 2];
                to[1] = row[x * 3 + 1];
                to[2] = row[x * 3];
            }
        }
    }
};

// Both face lists side by side after one detection result of five faces.
QWidget* showFaceLists()
{
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Faces"));
    auto* layout = new QHBoxLayout(window);
    auto* left = new CAiFaceLeftInfoWidget(CGlobalLogic::instance(), window);
    auto* right = new CAiFaceRightInfoWidget(CGlobalLogic::instance(), window);
    left->setFixedWidth(300);
    right->setFixedWidth(560);
    layout->addWidget(left);
    layout->addWidget(right);
    window->resize(900, 260);
    window->show();
    QApplication::processEvents();
    ShotFaceFrame frame;
    CGlobalLogic::instance()->setAiFaceInfo(frame.count, frame.faces.data(), frame.bytes.data(), ShotFaceFrame::kWidth,
                                            ShotFaceFrame::kHeight);
    return window;
}

// The face pop-up filled with a smiling man's portrait, before it fades.
QWidget* showFaceTip()
{
    auto* tip = new CAIFaceTipWidget(0);
    const int attributes[5] = {1, 1, 1, 0, 38};
    tip->showFaceInfo(attributes, nullptr);
    tip->fadeTimer()->stop();
    return shown(tip);
}

struct Shot {
    const char* name;
    MakeWindow make;
    bool owned; // the shots program deletes the window afterwards
    Phase phase = Phase::LoggedIn;
    // Offscreen, the windows that belong to this one (a box, a toast) are painted over its
    // picture where they stand, as the screen would show them.
    bool withOwnedWindows = false;
    // Run after the picture: puts away what the shot opened besides its window.
    std::function<void()> after = nullptr;
};

// One line a window, in the order of the files (the login's first), e.g.
//     {"about", [] { return shown(new CAboutDialog); }, true},
const Shot kShots[] = {
    // clang-format off
    {"login", [] { return openWindow<CLoginDlg>(); }, false, Phase::Login},
    {"login-refused-toast", showRefusedLogin, false, Phase::Login, true, restoreLogin},
    {"main-window-home", [] { return openWindow<COrvaneMainWidget>(); }, false},
    {"users", showUserManager, false},
    {"user-rights", showUserRights, false},
    {"wizard", showWizard, false},
    {"waiting", [] { return shown(new CWaitingWidget(10, QApplication::translate("guishots", "Searching the devices of the local network..."))); }, true},
    {"desktop-tip", showDesktopTip, true},
    {"toast", showToast, false},
    {"message-box", showQuestion, true},
    {"record-plan-stop-question", showStopPlannedRecordingQuestion, true},
    {"hidden-recording-stop-question", showStopHiddenRecordingQuestion, true},
    {"close-all-hidden-recording-question", showCloseAllHiddenRecordingQuestion, true},
    {"quit-while-recording-question", showQuitWhileRecordingQuestion, true},
    {"plans-without-camera-notice", showPlansWithoutCameraNotice, true},
    {"recording-camera-stop-question", showStopRecordingCameraQuestion, true},
    {"question-over-main-window", showQuestionOverMainWindow, false, Phase::LoggedIn, true,
     [] { delete g_openQuestion.data(); }},
    {"about", [] { return shown(new CAboutDialog); }, true},
    {"widgets", showWidgets, true},
    {"device-tree", showDeviceTree, true},
    {"ptz-panel", [] { return shown(new CPtzCtrlPanel); }, true},
    {"colour-panel", [] { return shown(new CColorControlWidget); }, true},
    {"live-grid-16", showVideoGrid, true},
    {"live-tile", showPlayingTile, true},
    {"live-page-4", showLivePage4, false},
    {"live-page-refused", showRefusedTile, false},
    {"live-page-refused-codec", showTileRefusedForItsCodec, false},
    {"live-page-wrong-password", showWrongPasswordTile, false},
    {"live-page-audio-refused", showAudioRefused, false, Phase::LoggedIn, true, hideAudioRefusal},
    {"live-page-lost", showLostTiles, false},
    {"live-page-16", showLivePage16, false},
    {"tree-menu", showTreeMenu, true},
    {"live-page-64", showLivePage64, false},
    {"live-tile-more-menu", showTileMoreMenu, false, Phase::LoggedIn, true, hideTileMoreMenu},
    {"live-page-hidden-recording", showHiddenRecordingWindow, false, Phase::LoggedIn, true, hideHiddenRecordingWindow},
    {"capture-dialog", showCaptureDialog, true},
    {"save-view-dialog", showSaveViewDialog, true},
    {"tour-config", showTourConfig, true},
    {"tour-editor", showTourEditor, true},
    {"device-manager", showDeviceManager, true},
    {"device-add-address", [] { return showDeviceEdit(CDeviceEditDlg::ByAddress); }, true},
    {"device-add-cloud-id", [] { return showDeviceEdit(CDeviceEditDlg::ByCloudId); }, true},
    {"device-add-uuid", [] { return showDeviceEdit(CDeviceEditDlg::ByUuid); }, true},
    {"device-add-ipv6", [] { return showDeviceEdit(CDeviceEditDlg::ByIpv6); }, true},
    {"device-add-onvif-basic", showOnvifBasicEdit, true},
    {"device-ip-editor", showIpEditor, true},
    {"add-group", [] { return shown(new CAddGroupDlg(CGlobalLogic::instance())); }, true},
    {"batch-upgrade", showBatchUpgrade, true},
    {"device-config-panel", [] { return static_cast<QWidget*>(showDeviceConfig(0, 0)); }, false},
    {"device-config-exceptions", [] { return static_cast<QWidget*>(showDeviceConfig(-1, 22)); }, false},
    {"device-config-motion", [] { return static_cast<QWidget*>(showDeviceConfig(0, 23, 0)); }, false},
    {"device-config-camera-masking", [] { return static_cast<QWidget*>(showDeviceConfig(0, 23, 1)); }, false},
    {"device-config-video-loss", [] { return static_cast<QWidget*>(showDeviceConfig(0, 23, 2)); }, false},
    {"device-config-alarm-input", [] { return static_cast<QWidget*>(showDeviceConfig(0, 24)); }, false},
    {"device-config-alarm-output", [] { return static_cast<QWidget*>(showDeviceConfig(-1, 25)); }, false},
    {"device-config-schedule", showSchedule, false},
    {"device-config-disks", [] { return static_cast<QWidget*>(showDeviceConfig(-1, 26)); }, false},
    {"device-config-disk-partition", showPartitionDialog, true},
    // The reboot stub's dialog, made directly: the stub itself opens it modally when shown.
    {"device-config-reboot-dialog", [] { return shown(new CRebootDialog); }, true},
    {"device-config-record", [] { return static_cast<QWidget*>(showDeviceConfig(0, 27)); }, false},
    {"device-config-snapshot", [] { return static_cast<QWidget*>(showDeviceConfig(0, 28)); }, false},
    {"device-config-resume-default", [] { return showToolTab(CToolManagerConfig::ResumeDefaultTab); }, false},
    {"device-config-other-function", [] { return showToolTab(CToolManagerConfig::OtherFunctionTab); }, false},
    {"device-config-area", showMotionArea, false},
    {"device-config-encode-media", [] { return static_cast<QWidget*>(showDeviceConfig(0, 18)); }, false},
    {"device-config-encode-snapshot", showSnapshotPage, true},
    {"device-config-camera-auto", [] { return static_cast<QWidget*>(showDeviceConfig(0, 20)); }, false},
    {"device-config-camera-manual", showCameraManual, false},
    {"device-config-system", [] { return static_cast<QWidget*>(showDeviceConfig(-1, 29)); }, false},
    {"device-config-system-unread", showSystemUnread, false},
    {"device-config-dst-by-week", [] { return showDstDialog(true); }, true},
    {"device-config-dst-by-date", [] { return showDstDialog(false); }, true},
    {"device-config-ptz", [] { return static_cast<QWidget*>(showDeviceConfig(0, 19)); }, false},
    {"device-config-version", [] { return static_cast<QWidget*>(showDeviceConfig(-1, 30)); }, false},
    {"device-config-version-uuid", showVersionUuid, true},
    {"device-config-overlay", showOverlayPage, false},
    {"device-config-channel-names", showChannelNameDialog, true},
    {"device-config-digital-channel", showDigitalChannelTab, false},
    {"device-config-channel-status", showChannelStatusTab, false},
    {"device-config-channel-mode", showChannelModeTab, false},
    {"device-config-remote-channel", showRemoteChannelDialog, false},
    {"device-config-remote-network", showRemoteNetSetDialog, false},
    {"device-config-users", showUserPage, false},
    {"device-config-user-add", [] { return showUserDialog(&CUserManagerConfig::onAddUser); }, false},
    {"device-config-user-modify", [] { return showUserDialog(&CUserManagerConfig::onModifyUser); }, false},
    {"device-config-group-add", [] { return showUserDialog(&CUserManagerConfig::onAddGroup); }, false},
    {"device-config-group-modify", [] { return showUserDialog(&CUserManagerConfig::onModifyGroup); }, false},
    {"device-config-password", [] { return showUserDialog(&CUserManagerConfig::onModifyPassword); }, false},
    {"device-config-group-delete", [] { return showUserDialog(&CUserManagerConfig::onDeleteGroup); }, false},
    {"device-config-user-refused", showUserRefusal, false},
    {"device-config-network-tcpip", [] { return static_cast<QWidget*>(showNetworkTab(0)); }, false},
    {"device-config-network-das", [] { return static_cast<QWidget*>(showNetworkTab(1)); }, false},
    {"device-config-network-cloud", [] { return static_cast<QWidget*>(showNetworkTab(2)); }, false},
    {"device-config-network-email", [] { return static_cast<QWidget*>(showNetworkTab(3)); }, false},
    {"device-config-network-ftp", [] { return static_cast<QWidget*>(showNetworkTab(4)); }, false},
    {"device-config-network-ddns", [] { return static_cast<QWidget*>(showNetworkTab(5)); }, false},
    {"device-config-network-pppoe", [] { return static_cast<QWidget*>(showNetworkTab(6)); }, false},
    {"device-config-network-rtsp", [] { return static_cast<QWidget*>(showNetworkTab(7)); }, false},
    {"device-config-network-email-test", showEmailTest, false},
    {"device-config-network-refusal", showNetworkRefusal, false},
    {"device-config-net-alarm-center", showNetAlarmCenter, false},
    {"device-config-net-arsp", showNetArsp, false},
    {"device-config-net-3g", showNet3G, false},
    {"device-config-net-domain-server", showNetDomainServer, false},
    {"device-config-net-godeye", showNetGodEye, false},
    {"device-config-net-ipv6", showNetIpv6, false},
    {"device-config-net-keyboard", showNetKeyboard, false},
    {"device-config-net-sdk-platform", showNetLocalSdk, false},
    {"device-config-net-ip-filter-black", showNetIpFilterBlack, false},
    {"device-config-net-ip-filter-white", showNetIpFilterWhite, false},
    {"device-config-net-ntp", showNetNtp, false},
    {"device-config-net-mobile", showNetMobile, false},
    {"device-config-net-phone", showNetPhone, false},
    {"device-config-net-mms", showNetMms, false},
    {"device-config-net-wifi", showNetWifi, false},
    {"device-config-net-pms", showNetPms, false},
    {"device-config-net-spvmn", showNetSpvmn, false},
    {"device-config-net-vpn", showNetVpn, false},
    {"device-config-net-upnp", showNetUpnp, false},
    {"device-config-net-tutk", showNetTutk, false},
    {"alarm-info", showAlarmInfo, true},
    {"log-client", showClientLog, true},
    {"log-device", showDeviceLog, true},
    {"emap", [] { return showEMap(false); }, true},
    {"emap-edit", [] { return showEMap(true); }, true},
    {"emap-source", showMapSource, true},
    {"tvwall-no-scheme", showTvWallNoScheme, false},
    {"tvwall-editing", showTvWallEditing, false},
    {"tvwall-viewing", showTvWallViewing, false},
    {"tvwall-output-box", showTvWallOutputBox, false},
    {"tvwall-output-box-after-click", showTvWallOutputBoxAfterClick, false},
    {"tvwall-camera-refused", showTvWallCameraRefused, false, Phase::LoggedIn, true, putAwayTvWallCameraRefused},
    {"tvwall-name-dialog", showTvWallNameDialog, true},
    {"tvwall-digital-channel-panel", [] { return shown(new CDigiChannelCfgPanel); }, true},
    {"tvwall-remote-channel-dialog", [] { return shown(new CRemoteChannelCfgPanel); }, true},
    {"tvwall-function-bar", [] { return shown(new CDecoderFuncBar); }, true},
    {"playback", [] { return showPlayback(false); }, true},
    {"playback-time-view", [] { return showPlayback(true); }, true},
    {"download-by-time", showDownloadByTime, true},
    {"download-by-time-finished", [] { return shown(new CDownloadByTimeFinishedDialog); }, true},
    {"backup", [] { return shown(new CBackupWidget(CGlobalLogic::instance())); }, true},
    {"alarm-config", [] { return shown(new CAlarmConfigWidget); }, true},
    {"arm-schedule", showArmSchedule, true},
    {"record-settings", [] { return showRecordSettings(false); }, true},
    {"record-settings-all", [] { return showRecordSettings(true); }, true},
    {"system-config", showSystemConfig, true},
    {"record-plan-device-set", [] { return showRecordPlan(0, simulatedDeviceId()); }, true},
    {"record-plan-disk-set", [] { return showRecordPlan(1, 0); }, true},
    {"record-plan-time-set", [] { return showRecordPlan(2, 0); }, true},
    {"record-plan-period", showPeriodDialog, true},
    {"alarm-prompt", showAlarmPrompt, true},
    {"cloud-account", showCloudForm, true},
    {"device-set-list", showDeviceSetList, true},
    {"arm-panel", showArmPanel, true},
    {"new-plan-source", [] { return showNewPlan(0); }, true},
    {"new-plan-linkage", [] { return showNewPlan(1); }, true},
    {"new-plan-time", [] { return showNewPlan(2); }, true},
    {"face-lists", showFaceLists, true},
    {"face-tip", showFaceTip, true},
    // Last: the device of another vendor it adds stays in the lists of every later picture.
    {"device-config-other-vendor", showOtherVendorPanel, false},
    // clang-format on
};

bool waitUntilShown(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window, kShotWaitMs))
        return false;
    QApplication::processEvents();
    return window->isVisible();
}

// On a real X server the picture is what the screen shows where the window stands (its frame
// included): native child windows, windows stacked over it and what window opacity does
// without a compositor show as the operator sees them. Offscreen it is the window's own painting.
bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

QPixmap grabFromScreen(const QWidget* window)
{
    // The window and those that belong to it (a box, a toast over it) are first mapped and
    // painted as they now are, and the server has drawn them.
    QWidget* top = window->window();
    for (QWidget* other : QApplication::topLevelWidgets()) {
        const bool pictured = other == top
            || (other->isVisible() && other->windowHandle() && top->windowHandle()
                && other->windowHandle()->transientParent() == top->windowHandle());
        if (pictured && !CPaintWait(other).wait(kShotWaitMs))
            return QPixmap();
    }
    // Where it stands is known once the window manager has placed it, so it is asked only now.
    QScreen* screen = window->screen();
    if (!screen)
        return QPixmap();
    // A page inside the main window is pictured where it stands on the screen. The position is
    // the server's: on a loaded machine Qt may not yet have heard where a window was put.
    const QRect shown = CPaintWait::shownAt(top);
    // The window manager's frame around it, as Qt knows it (none where Qt has no sound one).
    const QRect frame = top->frameGeometry();
    const QMargins margins = frame.contains(top->geometry())
        ? QMargins(top->geometry().left() - frame.left(), top->geometry().top() - frame.top(),
                   frame.right() - top->geometry().right(), frame.bottom() - top->geometry().bottom())
        : QMargins();
    const QRect onScreen = window->isWindow()
        ? shown.marginsAdded(margins)
        : QRect(shown.topLeft() + window->mapTo(top, QPoint(0, 0)), window->size());
    const QRect area = onScreen.intersected(screen->geometry());
    if (area.isEmpty())
        return QPixmap();
    // The window manager maps, places and the program paints in steps; the picture is taken
    // once two grabs in a row agree (or, for moving video, when the time for it is spent).
    const auto grabArea = [&] {
        QApplication::processEvents();
        return screen->grabWindow(0, area.x() - screen->geometry().x(), area.y() - screen->geometry().y(), area.width(),
                                  area.height());
    };
    QPixmap last = grabArea();
    QDeadlineTimer settle(3000);
    while (!settle.hasExpired()) {
        QTest::qWait(100);
        QPixmap next = grabArea();
        const bool same = next.toImage() == last.toImage();
        last = next;
        if (same)
            break;
    }
    return last;
}

// The window's own painting with the visible windows that belong to it painted over it.
QPixmap grabWithOwnedWindows(QWidget* window)
{
    QPixmap shot = window->grab();
    QPainter painter(&shot);
    for (QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !other->windowHandle()
            || other->windowHandle()->transientParent() != window->windowHandle())
            continue;
        painter.drawPixmap(other->frameGeometry().topLeft() - window->frameGeometry().topLeft(), other->grab());
    }
    return shot;
}

QPixmap picture(QWidget* window, bool withOwnedWindows)
{
    if (onX11())
        return grabFromScreen(window);
    return withOwnedWindows ? grabWithOwnedWindows(window) : window->grab();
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
    const QPixmap shown = picture(window, shot.withOwnedWindows);
    if (shot.after)
        shot.after();
    if (shown.isNull()) {
        why = QStringLiteral("the picture is empty");
        return QString();
    }
    const QString file =
        output.filePath(QStringLiteral("%1-%2.png").arg(number, 2, 10, QLatin1Char('0')).arg(QLatin1String(shot.name)));
    if (!shown.save(file, "PNG")) {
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
    // `only`: the names of the shots to take; empty for every one.
    CShots(const QDir& output, const QStringList& only) : m_output(output), m_only(only) {}

    void takePhase(Phase phase)
    {
        int number = 1;
        for (const Shot& shot : kShots) {
            const int thisNumber = number++;
            if (shot.phase != phase || (!m_only.isEmpty() && !m_only.contains(QLatin1String(shot.name))))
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
    QStringList m_only;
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

// A simulated device beside this program with `channels` channels on a free port of `address`
// (the simulator's own default when empty) and what `extra` adds to its command line; with
// `controlPort`, its control commands are taken on another free port.
bool startSimulatorAt(QProcess& simulator, quint16& port, int channels, const QString& address,
                      const QStringList& extra, quint16* controlPort = nullptr)
{
    port = freePort();
    QStringList control;
    if (controlPort) {
        // The kernel may hand out the port just probed again.
        do
            *controlPort = freePort();
        while (*controlPort == port);
        control = {QStringLiteral("--control-port"), QString::number(*controlPort)};
    }
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    simulator.start(CAppPaths::programFile(QStringLiteral("devicesim")),
                    QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--channels"),
                                QString::number(channels), QStringLiteral("--search-port"), QStringLiteral("0")}
                        + (address.isEmpty() ? QStringList() : QStringList{QStringLiteral("--address"), address})
                        + control + extra);
    if (!simulator.waitForStarted(kShotWaitMs))
        return false;
    while (simulator.state() == QProcess::Running) {
        if (simulator.canReadLine()) {
            if (simulator.readLine().startsWith("ready"))
                return true;
            continue;
        }
        simulator.waitForReadyRead(kShotWaitMs);
    }
    return false;
}

} // namespace

// A simulated device beside this program, with its four channels on a free port (and what
// `extra` adds to its command line).
bool startDeviceSimulator(QProcess& simulator, quint16& port, const QStringList& extra)
{
    return startSimulatorAt(simulator, port, 4, QString(), extra);
}

namespace {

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
    // Sound plays to nothing, so each picture is the same on a machine with a sound output or
    // without one (which would refuse the tiles' sound before the refusal a picture shows).
    if (qEnvironmentVariableIsEmpty("RENDAX_AUDIO_OUTPUT"))
        qputenv("RENDAX_AUDIO_OUTPUT", "none");
    QApplication app(argc, argv);
    // The windows are built as the program builds them, without its start-up: the roof answers
    // what they ask of the program as a whole, as in a run.
    COrvaneAppControl roof;
    const CAppControl::CScope installed(&roof);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = app.arguments().mid(1);
    if (args == QStringList{QStringLiteral("--list")}) {
        for (const Shot& shot : kShots)
            out << shot.name << '\n';
        return 0;
    }
    if (args.isEmpty() || args[0].startsWith(QLatin1String("--"))) {
        err << "usage: guishots <output folder> [shot name ...] | --list\n";
        return 2;
    }
    QStringList known;
    for (const Shot& shot : kShots)
        known << QLatin1String(shot.name);
    const QStringList only = args.mid(1);
    for (const QString& name : only) {
        if (!known.contains(name)) {
            err << "no shot is named " << name << '\n';
            return 2;
        }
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
    if (!startSimulatorAt(simulator, port, 4, QString(), {}, &g_simulatorControlPort)
        || !startSimulatorAt(bigSimulator, bigPort, 64, QStringLiteral("127.0.0.2"), {})) {
        err << "the simulated devices did not start\n";
        return 1;
    }

    CShots shots(output, only);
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
    // Guards the start-up only: once the main window is there, the pictures take as long as a
    // loaded machine needs, each bounded by its own waits.
    QTimer::singleShot(kWatchdogMs, &app, [&] {
        if (loggedIn)
            return;
        shots.fail(QStringLiteral("the start-up did not reach the main window"));
        QApplication::closeAllWindows();
        QApplication::exit(0);
    });
    // The program starts as an operator starts it, with no option: the tool's own arguments are
    // not the program's.
    int programArgc = 1;
    COrvaneStartup::run(programArgc, argv);

    for (QProcess* sim : {&simulator, &bigSimulator}) {
        sim->kill();
        sim->waitForFinished(kShotWaitMs);
    }
    if (!loggedIn)
        shots.fail(QStringLiteral("the administrator did not log in"));
    return shots.failed() == 0 ? 0 : 1;
}
