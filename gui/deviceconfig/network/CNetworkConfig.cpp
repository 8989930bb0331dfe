/*
 * Builds the Network function's tabs from the page table and keeps them in step with what the
 * bound device offers. Pages come from two stores: m_own holds those made from table rows by id,
 * m_placed lists those added after them. Each show rebuilds the tab bar from the start, and a
 * reply of type 0 rebuilds it again if the wanted pages changed. Apply and OK act on the current
 * tab's page, while signals relay Wi-Fi search, phone counter and email test traffic between the
 * window and the pages.
 */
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
#include "deviceconfig/framework/ConfigPageTable.h"
#include "deviceconfig/framework/FunctionIds.h"
#include "deviceconfig/framework/TabContainerForm.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Gives null both when the page has not been made yet and when it is of another class.
template <typename Page>
Page* ownPage(const CNetworkConfig* container, int id)
{
    return qobject_cast<Page*>(container->pageOf(id));
}

} // namespace

CNetworkConfig::CNetworkConfig(QWidget* parent) : QWidget(parent)
{
    m_tabs = tabform::build(this, this, &CNetworkConfig::onApply, &CNetworkConfig::onOk, &CNetworkConfig::onCancel);
    // Cancel saves nothing: its click goes straight back to the main panel.
    const QList<QToolButton*> buttons = findChildren<QToolButton*>(QStringLiteral("CommonToolButton"));
    // Takes the last button of that object name as Cancel, so this depends on the order in which
    // tabform::build creates the buttons.
    if (!buttons.isEmpty())
        connect(buttons.back(), &QToolButton::clicked, this, &CNetworkConfig::returnToMainPanel);
}

// A null page or one already placed is ignored. The tab appears at once if the container is
// visible, otherwise with the next show.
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
    // The lookup needs the normalized signature, without spaces. Checking first avoids a failed
    // connect on pages that lack the signal or slot.
    if (meta->indexOfSignal("emitSearchWifiDevices(char*)") >= 0)
        connect(page, SIGNAL(emitSearchWifiDevices(char*)), this, SIGNAL(emitSearchWifiDevices(char*)),
                Qt::UniqueConnection);
    if (meta->indexOfSlot("ongetSeviceWifiDevices(char*)") >= 0)
        connect(this, SIGNAL(getSeviceWifiDevices(char*)), page, SLOT(ongetSeviceWifiDevices(char*)),
                Qt::UniqueConnection);
    if (meta->indexOfSignal("emitclearPhoneInfoNum(int,char*,int)") >= 0)
        connect(page, SIGNAL(emitclearPhoneInfoNum(int, char*, int)), this,
                SIGNAL(emitclearPhoneInfoNum(int, char*, int)), Qt::UniqueConnection);
    if (meta->indexOfSlot("onUpdateNetPMSClearPhoneInfoNum(int)") >= 0)
        connect(this, SIGNAL(updateNetPMSClearPhoneInfoNum(int)), page, SLOT(onUpdateNetPMSClearPhoneInfoNum(int)),
                Qt::UniqueConnection);
    if (isVisible())
        rebuildTabs(false);
}

// Only rows marked kPlacedOnly qualify. Asking twice for an id returns the same page, since ensure
// keeps it and the other overload skips duplicates.
CConfigPageBase* CNetworkConfig::placePage(int id)
{
    const cfg::PageRow* row = cfg::pageRowOf(id);
    if (!row || row->function != fn::Network || row->capability != cfg::kPlacedOnly || !row->tab || !row->create)
        return nullptr;
    CConfigPageBase* page = ensure(id, row->create);
    placePage(page, tr(row->tab));
    return page;
}

// Also false while the container is not inside a device window or the window has no panel.
bool CNetworkConfig::capabilitiesKnown() const
{
    const CDeviceConfigWidget* window = CDeviceConfigWidget::enclosing(this);
    // The panel's block is the capability block of the device bound now only once its reply
    // for that device and channel has arrived; before, it may be another device's.
    return window && window->panel()
        && window->panel()->blockLoadedFor(window->currentDevice(), window->currentChannel());
}

std::vector<CNetworkConfig::Tab> CNetworkConfig::wantedTabs()
{
    // Until the bound device's capabilities are known only the rows offered always show.
    std::vector<Tab> tabs;
    const bool known = capabilitiesKnown();
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    for (int i = 0; i < count; ++i) {
        const cfg::PageRow& row = rows[i];
        // A capability of 0 or more depends on the device's block, so such a row is skipped before
        // cfg::offered is asked while that block is not known.
        if (row.function != fn::Network || !row.tab || !row.create || (row.capability >= 0 && !known)
            || !cfg::offered(row))
            continue;
        tabs.push_back({ensure(row.id, row.create), tr(row.tab)});
    }
    // The pointer turns null when a placed page is deleted elsewhere; its entry is then passed
    // over.
    for (const auto& placed : m_placed)
        if (placed.first)
            tabs.push_back({placed.first, placed.second});
    return tabs;
}

// Leaves the bar alone when the same pages stand in the same order, so a repeated reply causes no
// flicker or tab change. With fromStart the bar is always rebuilt.
void CNetworkConfig::rebuildTabs(bool fromStart)
{
    const std::vector<Tab> wanted = wantedTabs();
    bool same = !fromStart && static_cast<int>(wanted.size()) == m_tabs->count();
    for (int i = 0; same && i < m_tabs->count(); ++i)
        same = m_tabs->widget(i) == wanted[static_cast<std::size_t>(i)].page;
    if (same)
        return;
    QWidget* current = fromStart ? nullptr : m_tabs->currentWidget();
    // clear() removes the tabs without deleting their pages, so they can be added again below.
    m_tabs->clear();
    for (const Tab& tab : wanted)
        m_tabs->addTab(tab.page, tab.caption);
    // Pages out of the tab bar are hidden: a page left visible would still answer the window.
    for (QWidget* page : findChildren<CConfigPageBase*>(QString(), Qt::FindDirectChildrenOnly))
        if (m_tabs->indexOf(page) < 0)
            page->hide();
    // If the former page is no longer offered, indexOf gives -1 and the first tab is selected.
    const int index = current ? m_tabs->indexOf(current) : -1;
    m_tabs->setCurrentIndex(index >= 0 ? index : 0);
}

// Spontaneous show events come from the window system, for instance when a minimized window is
// restored; they must not throw the operator back to the first tab. The connection is made on each
// other show, hence UniqueConnection.
void CNetworkConfig::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        if (CDeviceConfigWidget* window = CDeviceConfigWidget::enclosing(this))
            connect(window, &CDeviceConfigWidget::updateConfig, this, &CNetworkConfig::onWindowConfig,
                    Qt::UniqueConnection);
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
            this,
            [this] {
                // Checked when the queued call runs, as the container may have been hidden
                // meanwhile; the next show rebuilds the tabs anyway.
                if (isVisible())
                    rebuildTabs(false);
            },
            Qt::QueuedConnection);
}

// The reference into the map stays valid even if other entries are added while create runs. The
// email page is connected here because a page is made only once, so it gets one connection.
CConfigPageBase* CNetworkConfig::ensure(int id, QWidget* (*create)(QWidget*))
{
    CConfigPageBase*& page = m_own[id];
    if (page)
        return page;
    page = qobject_cast<CConfigPageBase*>(create(this));
    if (auto* email = qobject_cast<CNetEmailConfig*>(page))
        connect(this, &CNetworkConfig::updateNetEmailTestResult, email, &CNetEmailConfig::onUpdateNetEmailTestResult);
    return page;
}

// Uses find rather than the index operator, which would add an empty entry for an unknown id.
CConfigPageBase* CNetworkConfig::pageOf(int id) const
{
    const auto found = m_own.find(id);
    return found == m_own.end() ? nullptr : found->second;
}

// This getter and those below never create a page; they return null until the tab has been wanted
// once.
CNetTCPIPConfig* CNetworkConfig::tcpipPage() const
{
    return ownPage<CNetTCPIPConfig>(this, cfg::IdNetCommon);
}
CNetDASConfig* CNetworkConfig::dasPage() const
{
    return ownPage<CNetDASConfig>(this, cfg::IdDas);
}
CNetZeltCloudConfig* CNetworkConfig::cloudPage() const
{
    return ownPage<CNetZeltCloudConfig>(this, cfg::IdCloud);
}
CNetEmailConfig* CNetworkConfig::emailPage() const
{
    return ownPage<CNetEmailConfig>(this, cfg::IdEmail);
}
CNetFTPConfig* CNetworkConfig::ftpPage() const
{
    return ownPage<CNetFTPConfig>(this, cfg::IdFtp);
}
CNetDDNSConfig* CNetworkConfig::ddnsPage() const
{
    return ownPage<CNetDDNSConfig>(this, cfg::IdDdns);
}
CNetPPOEConfig* CNetworkConfig::pppoePage() const
{
    return ownPage<CNetPPOEConfig>(this, cfg::IdPppoe);
}
CNetRTSPConfig* CNetworkConfig::rtspPage() const
{
    return ownPage<CNetRTSPConfig>(this, cfg::IdRtsp);
}

// Null when there is no tab, or when the current widget is not a configuration page.
CConfigPageBase* CNetworkConfig::currentPage() const
{
    return qobject_cast<CConfigPageBase*>(m_tabs->currentWidget());
}

void CNetworkConfig::onApply()
{
    if (CConfigPageBase* page = currentPage())
        page->onSaveConfig();
}

// onSaveConfig returns no result, so the main panel comes back whatever the save did.
void CNetworkConfig::onOk()
{
    onApply();
    emit returnToMainPanel();
}

// Empty because the constructor joins the button's click directly to returnToMainPanel; the slot
// only serves as the handler tabform::build is given.
void CNetworkConfig::onCancel() {}
