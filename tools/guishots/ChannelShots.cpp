/*
 * Brings the channel pages and dialogs of the device configuration into a state fit for a picture,
 * fed by a simulated recorder. Each show function goes through showPage(), which calls recorder()
 * first: it starts the simulator, fills its configuration over the control port and adds the
 * device to the program. After that the window is driven as a user would, and every step waits for
 * the replies it depends on. The recorder and the configuration window are shared between the
 * pictures, so a page can follow any other. A null result means that a step failed or ran out of
 * time.
 */
#include "ChannelShots.h"
#include "ShotWait.h"

#include "TvWallShots.h"

#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/FunctionIds.h"
#include "deviceconfig/general/CChannelManagerConfig.h"
#include "deviceconfig/general/CChannelModeConfig.h"
#include "deviceconfig/general/CChannelNameSet.h"
#include "deviceconfig/general/CDigitalChannelConfig.h"
#include "deviceconfig/general/CDigitalChannelStatusConfig.h"
#include "deviceconfig/general/COutputModeConfig.h"
#include "deviceconfig/general/CRemoteChannelDlg.h"
#include "deviceconfig/general/CRemoteNetSetDlg.h"
#include "liveview/CDeviceTreeWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "ground/CGlobalLogic.h"

#include <QApplication>
#include <QComboBox>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

namespace {

// The simulated device as the program and this code know it: its id in the program, where 0 means
// there is none, and the port that takes control commands.
struct Recorder {
    int id = 0;
    quint16 control = 0;
};

// Sends one command line over a connection of its own and returns the reply line without its line
// end. It blocks without running the event loop. The result is empty when nobody listens or no
// reply comes.
QString control(quint16 port, const QString& line)
{
    QTcpSocket socket;
    socket.setProxy(QNetworkProxy::NoProxy);
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return QString();
    socket.write((line + QLatin1Char('\n')).toUtf8());
    // A reply may arrive in pieces, so this reads on until a whole line is there. The five seconds
    // count anew for each piece; a timeout or a closed connection ends the loop.
    while (!socket.canReadLine() && socket.waitForReadyRead(5000)) {}
    return QString::fromUtf8(socket.readLine()).trimmed();
}

// What the pictures show: two masks and both titles on channel 0, three remote devices on
// digital channel 1 taking turns, three channel modes.
void prepare(quint16 port)
{
    // Each row is a configuration number, a channel of -1, a path into that configuration and a
    // value, with texts in quotes. Indexes in the paths count from 0, and modeCount has to match
    // the number of modes rows.
    const QStringList puts = {
        "31040 -1 channels.0.masks.0.shown 1",
        "31040 -1 channels.0.masks.0.left 600",
        "31040 -1 channels.0.masks.0.top 900",
        "31040 -1 channels.0.masks.0.right 2200",
        "31040 -1 channels.0.masks.0.bottom 2600",
        "31040 -1 channels.0.masks.1.shown 1",
        "31040 -1 channels.0.masks.1.left 5400",
        "31040 -1 channels.0.masks.1.top 4400",
        "31040 -1 channels.0.masks.1.right 7000",
        "31040 -1 channels.0.masks.1.bottom 6200",
        "31040 -1 channels.0.titleText \"Lobby\"",
        "31040 -1 names.0 \"Lobby\"",
        "31061 -1 decodeSupported 1",
        "31061 -1 timeModeSupported 1",
        "31061 -1 timeModeValid 1",
        "31061 -1 channels.0.enable 1",
        "31061 -1 channels.0.connectMode 1",
        "31061 -1 channels.0.tourInterval 30",
        "31061 -1 timeMode.0 2",
        "31069 -1 playbackSupport 1",
        "31069 -1 modeCount 3",
        "31069 -1 currentMode 1",
        "31069 -1 modes.0 \"AAAEBAAABAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAEAAAEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\"",
        "31069 -1 modes.1 \"AAAAAgAABAACAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAACAAACAAACAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\"",
        "31069 -1 modes.2 \"AAAIAAAACAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAACAAAAAAIAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA==\"",
    };
    // control() returns after the reply, so the puts take effect one after the other although each
    // uses a new connection.
    for (const QString& put : puts)
        control(port, QStringLiteral("config put ") + put);
    // Name, address and enable flag of each remote device, all as text because they are pasted
    // into command lines.
    const char* const entries[][3] = {{"Front door", "192.168.1.101", "1"},
                                      {"Car park", "192.168.1.102", "0"},
                                      {"Loading bay", "192.168.1.103", "1"}};
    // For e = 1 the first command reads: config put 31061 -1 channels.0.remoteConfigs.1.configName
    // "Car park".
    for (int e = 0; e < 3; ++e) {
        const QString p = QStringLiteral("config put 31061 -1 channels.0.remoteConfigs.%1.").arg(e);
        control(port, p + QStringLiteral("configName \"%1\"").arg(QLatin1String(entries[e][0])));
        control(port, p + QStringLiteral("address \"%1\"").arg(QLatin1String(entries[e][1])));
        control(port, p + QStringLiteral("enable %1").arg(QLatin1String(entries[e][2])));
        control(port, p + QStringLiteral("port 34567"));
    }
}

// A recorder beside the program, added once; its id, or 0.
Recorder recorder()
{
    // Kept after the first success, so later pictures reuse the same device. A failed attempt
    // leaves the id at 0 and the next call tries again.
    static Recorder made;
    if (made.id > 0)
        return made;
    // Listening without a port number lets the system pick a free one. The probe is closed before
    // the simulator starts, as the simulator has to bind that port itself.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return {};
    const quint16 controlPort = probe.serverPort();
    probe.close();
    auto* simulator = new QProcess(qApp); // ends with the application
    quint16 port = 0;
    // Type 3 is the one the simulator gives a decoder. The four remote devices are what the search
    // in the remote channel dialog finds, and the address of its own keeps this device apart from
    // others on 127.0.0.1.
    if (!startDeviceSimulator(
            *simulator, port,
            {QStringLiteral("--device-type"), QStringLiteral("3"), QStringLiteral("--digital-channels"),
             QStringLiteral("8"), QStringLiteral("--remote-devices"), QStringLiteral("4"), QStringLiteral("--address"),
             QStringLiteral("127.0.0.63"), QStringLiteral("--control-port"), QString::number(controlPort)}))
        return {};
    // Before addDevice(), so that the program reads the prepared configuration from its first
    // request on.
    prepare(controlPort);
    CGlobalLogic* facade = CGlobalLogic::instance();
    // The spy exists before the device is added; a connection reported during addDevice() would
    // otherwise be missed and the wait would run out.
    QSignalSpy connected(facade, &CGlobalLogic::deviceConnected);
    const int id = facade->addDevice(0, 0, QStringLiteral("127.0.0.63"), port, QString(), QStringLiteral("admin"),
                                     QStringLiteral("admin"), QStringLiteral("Recorder"), 0, true);
    if (id <= 0 || !QTest::qWaitFor([&] { return !connected.isEmpty(); }, kShotWaitMs))
        return {};
    made = {id, controlPort};
    return made;
}

CDeviceConfigWidget* configWindow()
{
    return qobject_cast<CDeviceConfigWidget*>(
        CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
}

// The Device Config window with the recorder's `channel` selected and the page of `function` in
// front once its block is in and no reply is on its way.
QWidget* showPage(int channel, int function)
{
    const Recorder r = recorder();
    CDeviceConfigWidget* window = configWindow();
    if (r.id <= 0 || !window)
        return nullptr;
    window->resize(1200, 760);
    window->show();
    // The window is shared, so the page of an earlier picture may still be in front; this goes
    // back to the main panel first.
    window->onReturnMainPanel();
    // Emits the tree's own signal, which has the effect of a click on the channel. The panel is
    // enabled once that choice is taken in, and a function is picked after that.
    emit window->tree()->channelClicked(r.id, channel);
    if (!QTest::qWaitFor([window] { return window->panel()->isEnabled(); }, kShotWaitMs))
        return nullptr;
    window->onFunctionSelected(function);
    QWidget* page = window->pageOf(function);
    if (!page || !QTest::qWaitFor([window] { return window->pendingRequests() == 0; }, kShotWaitMs))
        return nullptr;
    return page;
}

// Opens the channel manager at tab 0, 1 or 2. Null also when the manager has fewer tabs, which the
// count check catches before the index is used.
CChannelManagerConfig* showManagerTab(int tab)
{
    auto* manager = qobject_cast<CChannelManagerConfig*>(showPage(-1, fn::Channels));
    CDeviceConfigWidget* window = configWindow();
    if (!manager || manager->tabs()->count() <= tab)
        return nullptr;
    manager->tabs()->setCurrentIndex(tab);
    QWidget* page = manager->tabs()->currentWidget();
    // Changing the tab can start requests of its own, so the wait in showPage() is not enough and
    // is repeated here for the new page.
    if (!QTest::qWaitFor([page, window] { return page->isEnabled() && window->pendingRequests() == 0; }, kShotWaitMs))
        return nullptr;
    return manager;
}

CRemoteChannelDlg* remoteDialogAfterSearch()
{
    CChannelManagerConfig* manager = showManagerTab(0);
    if (!manager)
        return nullptr;
    CRemoteChannelDlg* dialog = manager->digitalPage()->remoteDialog();
    // Taken before setRemoteConfig() asks the recorder. The dialog is reused and its counter goes
    // on, so after one earlier answer the wait is for the second, not for the old one.
    const int answers = dialog->remoteInfoAnswers();
    // The page would run it modally for Add: here it is shown for the picture.
    dialog->setRemoteConfig(nullptr, 3, 0, recorder().id, 0);
    dialog->show();
    if (!QTest::qWaitFor([&] { return dialog->remoteInfoAnswers() > answers; }, kShotWaitMs))
        return nullptr;
    auto* protocols = dialog->findChild<QComboBox*>(QStringLiteral("comboBoxProtocol1"));
    // Chosen by the item's data and not by its text or position, and before the click, as the
    // search goes by the protocol selected.
    protocols->setCurrentIndex(protocols->findData(65536));
    QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("toolButtonSearch")), Qt::LeftButton);
    if (!QTest::qWaitFor([dialog] { return dialog->model()->rowCount() > 0 && dialog->table()->isEnabled(); },
                         kShotWaitMs))
        return nullptr;
    QTableView* table = dialog->table();
    // visualRect() is in viewport coordinates and the viewport receives the table's mouse events,
    // so the click goes there. It selects the first device found.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(dialog->model()->index(0, 1)).center());
    return dialog;
}

} // namespace

// The picture of the channel is optional: a timeout is accepted and the page is returned without
// it, while a missing page gives null.
QWidget* showOverlayPage()
{
    auto* page = qobject_cast<COutputModeConfig*>(showPage(0, fn::Overlay));
    if (!page)
        return nullptr;
    // The still picture of the channel, when the recorder sends one in time.
    [[maybe_unused]] const bool pictured = QTest::qWaitFor([page] { return !page->picture().isNull(); }, kShotWaitMs);
    return configWindow();
}

QWidget* showChannelNameDialog()
{
    auto* page = qobject_cast<COutputModeConfig*>(showPage(0, fn::Overlay));
    if (!page)
        return nullptr;
    auto* dialog = new CChannelNameSet;
    // Twelve names: the simulator's 4 analog channels, its default, and the 8 digital ones asked
    // for in recorder(). The names are read from the page's loaded block, so the page has to be
    // open first.
    dialog->setChannelInfo(page->block() + 23056, 12, 4, 8);
    // Two names to a row: 12 / 2 = 6 rows of 35 pixels plus 100 for the rest gives a height of
    // 310.
    dialog->resize(550, (12 / 2) * 35 + 100);
    dialog->show();
    return dialog;
}

QWidget* showDigitalChannelTab()
{
    return showManagerTab(0) ? configWindow() : nullptr;
}

QWidget* showChannelStatusTab()
{
    return showManagerTab(1) ? configWindow() : nullptr;
}

QWidget* showChannelModeTab()
{
    return showManagerTab(2) ? configWindow() : nullptr;
}

// Returns the dialog itself and not the configuration window, with search results listed and the
// first one selected.
QWidget* showRemoteChannelDialog()
{
    return remoteDialogAfterSearch();
}

QWidget* showRemoteNetSetDialog()
{
    CRemoteChannelDlg* dialog = remoteDialogAfterSearch();
    if (!dialog)
        return nullptr;
    // Hidden so that it does not cover the network dialog, which belongs to it and is fetched from
    // it next.
    dialog->hide();
    CRemoteNetSetDlg* netSet = dialog->netSetDialog();
    // As NetConfig fills it for the device found first.
    netSet->m_fromRecord = false;
    netSet->m_address = QStringLiteral("192.168.1.101");
    netSet->m_mask = {255, 255, 255, 0};
    netSet->m_gateway = {192, 168, 1, 1};
    netSet->m_hostIp = {192, 168, 1, 10};
    netSet->m_hostMask = {255, 255, 255, 0};
    netSet->m_hostGateway = {192, 168, 1, 1};
    netSet->show();
    return netSet;
}
