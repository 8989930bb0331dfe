#include "CNetworkConfig.h"

#include "CNetDASConfig.h"
#include "CNetDDNSConfig.h"
#include "CNetEmailConfig.h"
#include "CNetFTPConfig.h"
#include "CNetPPOEConfig.h"
#include "CNetRTSPConfig.h"
#include "CNetTCPIPConfig.h"
#include "CNetZeltCloudConfig.h"

#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/framework/TabContainerForm.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

namespace {

template <typename Page>
Page* ensure(Page*& page, QWidget* parent)
{
    if (!page)
        page = new Page(parent);
    return page;
}

} // namespace

CNetworkConfig::CNetworkConfig(QWidget* parent) : QWidget(parent)
{
    m_tabs = tabform::build(this, this, &CNetworkConfig::onApply, &CNetworkConfig::onOk, &CNetworkConfig::onCancel);
    // Cancel saves nothing: its click goes straight back to the main panel.
    const QList<QToolButton*> buttons = findChildren<QToolButton*>(QStringLiteral("CommonToolButton"));
    if (!buttons.isEmpty())
        connect(buttons.back(), &QToolButton::clicked, this, &CNetworkConfig::returnToMainPanel);
}

void CNetworkConfig::placePage(CConfigPageBase* page, const QString& caption)
{
    if (!page)
        return;
    for (const auto& placed : m_placed)
        if (placed.first == page)
            return;
    page->setParent(this);
    page->hide();
    m_placed.emplace_back(page, caption);
    // The roads of the pages that search for access points or clear the PMS counter, joined
    // by name: a page offers them or not.
    const QMetaObject* meta = page->metaObject();
    if (meta->indexOfSignal("emitSearchWifiDevices(char*)") >= 0)
        connect(page, SIGNAL(emitSearchWifiDevices(char*)), this, SIGNAL(emitSearchWifiDevices(char*)), Qt::UniqueConnection);
    if (meta->indexOfSlot("ongetSeviceWifiDevices(char*)") >= 0)
        connect(this, SIGNAL(getSeviceWifiDevices(char*)), page, SLOT(ongetSeviceWifiDevices(char*)), Qt::UniqueConnection);
    if (meta->indexOfSignal("emitclearPhoneInfoNum(int,char*,int)") >= 0)
        connect(page, SIGNAL(emitclearPhoneInfoNum(int,char*,int)), this, SIGNAL(emitclearPhoneInfoNum(int,char*,int)),
                Qt::UniqueConnection);
    if (meta->indexOfSlot("onUpdateNetPMSClearPhoneInfoNum(int)") >= 0)
        connect(this, SIGNAL(updateNetPMSClearPhoneInfoNum(int)), page, SLOT(onUpdateNetPMSClearPhoneInfoNum(int)),
                Qt::UniqueConnection);
    if (isVisible())
        rebuildTabs(false);
}

bool CNetworkConfig::capabilitiesKnown() const
{
    const CDeviceConfigWidget* window = nullptr;
    for (QWidget* ancestor = parentWidget(); ancestor && !window; ancestor = ancestor->parentWidget())
        window = qobject_cast<CDeviceConfigWidget*>(ancestor);
    // The panel's block is the capability block of the device bound now only once its reply
    // for that device and channel has arrived; before, it may be another device's.
    return window && window->panel()
           && window->panel()->blockLoadedFor(window->currentDevice(), window->currentChannel());
}

std::vector<CNetworkConfig::Tab> CNetworkConfig::wantedTabs()
{
    std::vector<Tab> tabs{{ensure(m_tcpip, this), tr("TCP/IP")}};
    if (capabilitiesKnown()) {
        const auto offer = [&tabs, this](int capability, auto*& page, const char* caption) {
            if (CDeviceConfigPanel::capability(capability))
                tabs.push_back({ensure(page, this), tr(caption)});
        };
        offer(cfg::CapDas, m_das, QT_TR_NOOP("DAS"));
        offer(cfg::CapCloud, m_cloud, QT_TR_NOOP("Cloud"));
        if (CDeviceConfigPanel::capability(cfg::CapEmail) && !m_email) {
            m_email = new CNetEmailConfig(this);
            connect(this, &CNetworkConfig::updateNetEmailTestResult, m_email, &CNetEmailConfig::onUpdateNetEmailTestResult);
        }
        offer(cfg::CapEmail, m_email, QT_TR_NOOP("Email"));
        offer(cfg::CapFtp, m_ftp, QT_TR_NOOP("FTP"));
        offer(cfg::CapDdns, m_ddns, QT_TR_NOOP("DDNS"));
        offer(cfg::CapPppoe, m_pppoe, QT_TR_NOOP("PPPOE"));
        offer(cfg::CapRtsp, m_rtsp, QT_TR_NOOP("RTSP"));
    }
    for (const auto& placed : m_placed)
        if (placed.first)
            tabs.push_back({placed.first, placed.second});
    return tabs;
}

void CNetworkConfig::rebuildTabs(bool fromStart)
{
    const std::vector<Tab> wanted = wantedTabs();
    bool same = !fromStart && static_cast<int>(wanted.size()) == m_tabs->count();
    for (int i = 0; same && i < m_tabs->count(); ++i)
        same = m_tabs->widget(i) == wanted[static_cast<std::size_t>(i)].page;
    if (same)
        return;
    QWidget* current = fromStart ? nullptr : m_tabs->currentWidget();
    m_tabs->clear();
    for (const Tab& tab : wanted)
        m_tabs->addTab(tab.page, tab.caption);
    // Pages out of the tab bar are hidden: a page left visible would still answer the window.
    for (QWidget* page : findChildren<CConfigPageBase*>(QString(), Qt::FindDirectChildrenOnly))
        if (m_tabs->indexOf(page) < 0)
            page->hide();
    const int index = current ? m_tabs->indexOf(current) : -1;
    m_tabs->setCurrentIndex(index >= 0 ? index : 0);
}

void CNetworkConfig::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
            if (auto* window = qobject_cast<CDeviceConfigWidget*>(ancestor)) {
                connect(window, &CDeviceConfigWidget::updateConfig, this, &CNetworkConfig::onWindowConfig,
                        Qt::UniqueConnection);
                break;
            }
        }
        rebuildTabs(true);
    }
    QWidget::showEvent(event);
}

void CNetworkConfig::onWindowConfig(int nType, long, int, char*)
{
    // The window announces a reply once the page that asked has it: the panel holds the
    // capability block by now, and the tabs follow it.
    if (nType == 0)
        QMetaObject::invokeMethod(
            this, [this] {
                if (isVisible())
                    rebuildTabs(false);
            },
            Qt::QueuedConnection);
}

CConfigPageBase* CNetworkConfig::currentPage() const
{
    return qobject_cast<CConfigPageBase*>(m_tabs->currentWidget());
}

void CNetworkConfig::onApply()
{
    if (CConfigPageBase* page = currentPage())
        page->onSaveConfig();
}

void CNetworkConfig::onOk()
{
    onApply();
    emit returnToMainPanel();
}

void CNetworkConfig::onCancel() {}
