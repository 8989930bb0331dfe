#include "NetServiceShots.h"
#include "ShotWait.h"

#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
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
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {


int simulatedDevice()
{
    Pelk_DeviceInfo device;
    for (int more = Pelk_Client_GetFirstDevice(&device); more == 1; more = Pelk_Client_GetNextDevice(&device))
        if (QByteArray(device.Name) == "Simulated device")
            return device.ID;
    return 0;
}

// The Device Config window on the simulated device's "Network" function with the page of type T
// placed (once) under `caption`, current and loaded; `prepare` then works the form.
template <typename T>
QWidget* showPlaced(const QString& caption, const std::function<bool(T*)>& prepare = {})
{
    static QHash<QString, QPointer<CConfigPageBase>> placed;
    const int device = simulatedDevice();
    auto* window = qobject_cast<CDeviceConfigWidget*>(CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
    if (!window || device <= 0)
        return nullptr;
    window->resize(1200, 760);
    window->show();
    window->onReturnMainPanel();
    emit window->tree()->channelClicked(device, -1);
    if (!QTest::qWaitFor([window] { return window->panel()->isEnabled(); }, kShotWaitMs))
        return nullptr;
    window->onFunctionSelected(17);
    auto* network = qobject_cast<CNetworkConfig*>(window->pageOf(17));
    if (!network)
        return nullptr;
    QPointer<CConfigPageBase>& page = placed[caption];
    if (!page) {
        page = new T;
        network->placePage(page, caption);
    }
    network->tabs()->setCurrentWidget(page);
    if (!QTest::qWaitFor([&] { return page->isEnabled() && window->pendingRequests() == 0; }, kShotWaitMs))
        return nullptr;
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

QWidget* showIpFilter(bool whiteShown)
{
    return showPlaced<CNetIPFiliter>(QStringLiteral("IP Filter"), [whiteShown](CNetIPFiliter* page) {
        auto* enable = page->findChild<QCheckBox*>(QStringLiteral("checkBoxEnableIPFiliter"));
        if (!enable->isChecked())
            enable->click();
        auto* lists = page->findChild<QComboBox*>(QStringLiteral("comboBoxRestrictType"));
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

QWidget* showNetIpFilterBlack() { return showIpFilter(false); }
QWidget* showNetIpFilterWhite() { return showIpFilter(true); }
QWidget* showNetNtp() { return showPlaced<CNetNTPConfig>(QStringLiteral("NTP")); }
QWidget* showNetArsp() { return showPlaced<CNetARSPConfig>(QStringLiteral("ARSP")); }
QWidget* showNet3G() { return showPlaced<CNet3GConfig>(QStringLiteral("3G")); }
QWidget* showNetMobile() { return showPlaced<CNetMobileConfig>(QStringLiteral("Mobile")); }
QWidget* showNetUpnp() { return showPlaced<CNetUPNPConfig>(QStringLiteral("UPnP")); }
QWidget* showNetAlarmCenter() { return showPlaced<CNetAlarmCenterConfig>(QStringLiteral("Alarm Center")); }
QWidget* showNetPms() { return showPlaced<CNetPMSConfig>(QStringLiteral("PMS")); }
QWidget* showNetPhone() { return showPlaced<CNetPhoneConfig>(QStringLiteral("Phone")); }
QWidget* showNetMms() { return showPlaced<CNetPhoneMultiMediaMsgConfig>(QStringLiteral("MMS")); }
QWidget* showNetDomainServer() { return showPlaced<CNetDomainServerSetConfig>(QStringLiteral("Domain Server")); }
QWidget* showNetGodEye() { return showPlaced<CNetGodEyeConfig>(QStringLiteral("GodEye")); }
QWidget* showNetKeyboard() { return showPlaced<CNetKeyBoardConfig>(QStringLiteral("Keyboard")); }
QWidget* showNetLocalSdk() { return showPlaced<CNetLocalSDKPlatformConfig>(QStringLiteral("SDK Platform")); }
QWidget* showNetSpvmn() { return showPlaced<CNetSPVMNConfig>(QStringLiteral("SPVMN")); }
QWidget* showNetVpn() { return showPlaced<CNetVPNConfig>(QStringLiteral("VPN")); }
QWidget* showNetIpv6() { return showPlaced<CNetIpv6Config>(QStringLiteral("IPv6")); }
QWidget* showNetTutk() { return showPlaced<CNetTutkConfig>(QStringLiteral("TUTK")); }

QWidget* showNetWifi()
{
    return showPlaced<CNetWifiConfig>(QStringLiteral("Wi-Fi"), [](CNetWifiConfig* page) {
        auto* table = page->findChild<QTableView*>(QStringLiteral("tableViewAPList"));
        QAbstractItemModel* model = table->model();
        QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("toolButtonSearch")), Qt::LeftButton);
        if (!QTest::qWaitFor([model] { return model->rowCount() > 1; }, kShotWaitMs))
            return false;
        table->selectRow(1);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(model->index(1, 0)).center());
        return true;
    });
}
