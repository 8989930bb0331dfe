/*
 * Opens the Device Config window on a chosen network-service page, ready for guishots to picture.
 * The public functions name a page class and a configuration id and leave the work to showPlaced,
 * which selects the simulated device, opens the network container, brings the page's tab forward
 * and waits for the device's answers. The IP filter and Wi-Fi pictures also pass a callback that
 * works the loaded form. A null result means that a step failed or ran out of time. The window is
 * fetched from CFuncWidgetManager, not made here, so a caller must not delete it.
 */
#include "NetServiceShots.h"
#include "ShotWait.h"

#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/network/CNet3GConfig.h"
#include "deviceconfig/network/CNetARSPConfig.h"
#include "deviceconfig/network/CNetAlarmCenterConfig.h"
#include "deviceconfig/network/CNetDomainServerSetConfig.h"
#include "deviceconfig/network/CNetGodEyeConfig.h"
#include "deviceconfig/network/CNetIPFiliter.h"
#include "deviceconfig/network/CNetIpv6Config.h"
#include "deviceconfig/network/CNetKeyBoardConfig.h"
#include "deviceconfig/network/CNetLocalSDKPlatformConfig.h"
#include "deviceconfig/network/CNetMobileConfig.h"
#include "deviceconfig/network/CNetNTPConfig.h"
#include "deviceconfig/network/CNetPMSConfig.h"
#include "deviceconfig/network/CNetPhoneConfig.h"
#include "deviceconfig/network/CNetPhoneMultiMediaMsgConfig.h"
#include "deviceconfig/network/CNetSPVMNConfig.h"
#include "deviceconfig/network/CNetTutkConfig.h"
#include "deviceconfig/network/CNetUPNPConfig.h"
#include "deviceconfig/network/CNetVPNConfig.h"
#include "deviceconfig/network/CNetWifiConfig.h"
#include "deviceconfig/network/CNetworkConfig.h"
#include "liveview/CDeviceTreeWidget.h"
#include "shell/CFuncWidgetManager.h"

#include "PelkClient.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// Walks the client library's device list and returns the id of the first entry with this exact
// name, or 0 when there is none. The name must stay the same as the one addSimulatedDevice in
// main.cpp gives the device.
int simulatedDevice()
{
    Pelk_DeviceInfo device;
    for (int more = Pelk_Client_GetFirstDevice(&device); more == 1; more = Pelk_Client_GetNextDevice(&device))
        if (QByteArray(device.Name) == "Simulated device")
            return device.ID;
    return 0;
}

// The Device Config window on the simulated device's "Network" function with the further
// service page of configuration id `id` placed (once, as its row of the page table makes it, or
// as `place` does), current and loaded; `prepare` then works the form.
template <typename T>
QWidget* showPlaced(int id, const std::function<bool(T*)>& prepare = {},
                    const std::function<CConfigPageBase*(CNetworkConfig*)>& place = {})
{
    const int device = simulatedDevice();
    auto* window = qobject_cast<CDeviceConfigWidget*>(
        CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
    if (!window || device <= 0)
        return nullptr;
    window->resize(1200, 760);
    window->show();
    // An earlier picture may have left the window on a function's page, so it goes back to the
    // main panel first; the wait below watches that panel.
    window->onReturnMainPanel();
    // Stands in for a click in the device tree; channel -1 means the device itself, not one of its
    // cameras.
    emit window->tree()->channelClicked(device, -1);
    if (!QTest::qWaitFor([window] { return window->panel()->isEnabled(); }, kShotWaitMs))
        return nullptr;
    window->onFunctionSelected(17);
    auto* network = qobject_cast<CNetworkConfig*>(window->pageOf(17));
    if (!network)
        return nullptr;
    // With `place` given, `id` is not used. The QPointer turns null if the page is deleted.
    QPointer<CConfigPageBase> page = place ? place(network) : network->placePage(id);
    if (!page)
        return nullptr;
    network->tabs()->setCurrentWidget(page);
    // An enabled page is not enough: a reply still on its way could refill the form after
    // `prepare` has changed it, so the window's request count must be 0 as well.
    if (!QTest::qWaitFor([&] { return page->isEnabled() && window->pendingRequests() == 0; }, kShotWaitMs))
        return nullptr;
    // T must be the class of the page placed, because qobject_cast gives null for another class
    // and the callbacks use the pointer directly. A callback that returns false makes the whole
    // shot fail.
    if (prepare && !prepare(qobject_cast<T*>(page.data())))
        return nullptr;
    return window;
}

// Types an address into the IP filter's field and adds it to the list shown.
void addAddress(CNetIPFiliter* page, const QString& address)
{
    auto* field = page->findChild<QLineEdit*>(QStringLiteral("lineEditIPAddress"));
    field->setText(address);
    QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("toolButtonAddIPAddress")), Qt::LeftButton);
}

// Fills both lists whichever one is to be shown, so the two pictures differ only in the final
// choice of the combo box. Index 1 is the white list and index 0 the black one.
QWidget* showIpFilter(bool whiteShown)
{
    return showPlaced<CNetIPFiliter>(cfg::IdIpFilter, [whiteShown](CNetIPFiliter* page) {
        auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableIPFiliter"));
        // click() toggles the box and emits clicked() as an operator's click does, so it is used
        // only while the box is off.
        if (!enable->isChecked())
            enable->click();
        auto* lists = page->findChild<QComboBox*>(QStringLiteral("comboBoxRestrictType"));
        // addAddress adds to the list now shown, so the list is switched before each group: two
        // addresses go to the white list, then three to the black one.
        lists->setCurrentIndex(1);
        for (const char* address : {"192.168.1.20", "192.168.1.21"})
            addAddress(page, QString::fromLatin1(address));
        lists->setCurrentIndex(0);
        for (const char* address : {"203.0.113.7", "198.51.100.23", "198.51.100.24"})
            addAddress(page, QString::fromLatin1(address));
        lists->setCurrentIndex(whiteShown ? 1 : 0);
        return true;
    });
}

} // namespace

QWidget* showNetIpFilterBlack()
{
    return showIpFilter(false);
}
QWidget* showNetIpFilterWhite()
{
    return showIpFilter(true);
}
// Without a callback the page is pictured with what the device answered; the other one-line
// functions here work the same way.
QWidget* showNetNtp()
{
    return showPlaced<CNetNTPConfig>(cfg::IdNtp);
}
QWidget* showNetArsp()
{
    return showPlaced<CNetARSPConfig>(cfg::IdArsp);
}
QWidget* showNet3G()
{
    return showPlaced<CNet3GConfig>(cfg::Id3G);
}
QWidget* showNetMobile()
{
    return showPlaced<CNetMobileConfig>(cfg::IdMobile);
}
QWidget* showNetUpnp()
{
    return showPlaced<CNetUPNPConfig>(cfg::IdUpnp);
}
QWidget* showNetAlarmCenter()
{
    return showPlaced<CNetAlarmCenterConfig>(cfg::IdAlarmCenter);
}
QWidget* showNetPms()
{
    return showPlaced<CNetPMSConfig>(cfg::IdPms);
}
QWidget* showNetPhone()
{
    return showPlaced<CNetPhoneConfig>(cfg::IdPhone);
}
QWidget* showNetMms()
{
    return showPlaced<CNetPhoneMultiMediaMsgConfig>(cfg::IdPhoneMms);
}
QWidget* showNetDomainServer()
{
    return showPlaced<CNetDomainServerSetConfig>(cfg::IdDomainServer);
}
QWidget* showNetGodEye()
{
    return showPlaced<CNetGodEyeConfig>(cfg::IdGodEye);
}
QWidget* showNetKeyboard()
{
    return showPlaced<CNetKeyBoardConfig>(cfg::IdKeyboard);
}
QWidget* showNetLocalSdk()
{
    return showPlaced<CNetLocalSDKPlatformConfig>(cfg::IdLocalSdk);
}
QWidget* showNetSpvmn()
{
    return showPlaced<CNetSPVMNConfig>(cfg::IdSpvmn);
}
QWidget* showNetVpn()
{
    return showPlaced<CNetVPNConfig>(cfg::IdVpn);
}
QWidget* showNetIpv6()
{
    return showPlaced<CNetIpv6Config>(cfg::IdIpv6);
}
QWidget* showNetTutk()
{
    // The TUTK page has no row (its replies pass at any size): it is placed as a page.
    return showPlaced<CNetTutkConfig>(cfg::IdTutk, {}, [](CNetworkConfig* network) {
        // Kept between calls so that the tab is added once. If the page has been deleted
        // meanwhile, the QPointer is null and a new page is made and placed.
        static QPointer<CConfigPageBase> page;
        if (!page) {
            page = new CNetTutkConfig;
            network->placePage(page, QStringLiteral("TUTK"));
        }
        return page.data();
    });
}

QWidget* showNetWifi()
{
    return showPlaced<CNetWifiConfig>(cfg::IdWifi, [](CNetWifiConfig* page) {
        auto* table = page->findChild<QTableView*>(QStringLiteral("tableViewAPList"));
        QAbstractItemModel* model = table->model();
        QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("toolButtonSearch")), Qt::LeftButton);
        // Row 1 is the second row, so at least two access points must be listed before it can be
        // chosen; with fewer, the shot fails after the wait.
        if (!QTest::qWaitFor([model] { return model->rowCount() > 1; }, kShotWaitMs))
            return false;
        table->selectRow(1);
        // selectRow only changes the selection; the click also makes the view emit clicked().
        // visualRect is in viewport coordinates, which is why the event goes to the viewport.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(1, 0)).center());
        return true;
    });
}
