/*
 * Builds the pages once and then only moves them in and out of the tab widget, so a page keeps its
 * object while the selected device changes. The static device type and digital channel count of
 * CDeviceConfigPanel decide the tabs. The buttons reach the page in front through currentPage(),
 * while OK and Cancel also reset the digital page, whichever tab is open.
 */
#include "CChannelManagerConfig.h"

#include "CChannelModeConfig.h"
#include "CDigitalChannelConfig.h"
#include "CDigitalChannelStatusConfig.h"

#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/ConfigPageTable.h"
#include "deviceconfig/framework/FunctionIds.h"
#include "deviceconfig/framework/TabContainerForm.h"

#include <QShowEvent>
#include <QTabWidget>

namespace {

// A page's tab caption, as its row names it.
QString channelTabOf(const CConfigPageBase* page)
{
    // A page without a row, or a row without a tab text, gets an empty caption.
    const cfg::PageRow* row = cfg::pageRowOf(page->configId());
    return row && row->tab ? CChannelManagerConfig::tr(row->tab) : QString();
}

} // namespace

CChannelManagerConfig::CChannelManagerConfig(QWidget* parent) : QWidget(parent)
{
    // The pages of the function's rows, and the mode page, whose row holds no class; which of
    // them shows is the container's rule below.
    for (const cfg::PageRow* row : cfg::partsOf(fn::Channels)) {
        // The first page of each class is kept. The rows must yield both, because the code after
        // the loop uses m_digital and m_status without a check.
        QWidget* page = row->create(this);
        if (!m_digital)
            m_digital = qobject_cast<CDigitalChannelConfig*>(page);
        if (!m_status)
            m_status = qobject_cast<CDigitalChannelStatusConfig*>(page);
    }
    m_mode = new CChannelModeConfig(this);
    m_tabs = tabform::build(this, this, &CChannelManagerConfig::onApply, &CChannelManagerConfig::onOk,
                            &CChannelManagerConfig::onCancel);
    // Child widgets appear along with their parent unless hidden explicitly, and these have no tab
    // until showEvent gives them one.
    m_digital->hide();
    m_status->hide();
    m_mode->hide();
    connect(this, &CChannelManagerConfig::updateDigRemoteChannelConfig, m_digital,
            &CDigitalChannelConfig::updateDigRemoteChannelConfig);
    connect(this, &CChannelManagerConfig::updateDigRemoteChannelSearchDevice, m_digital,
            &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice);
    connect(this, &CChannelManagerConfig::updateDigitalChannelModifyDeviceIP, m_digital,
            &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CChannelManagerConfig::onTabChanged);
}

void CChannelManagerConfig::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimizing;
    // rebuilding then would throw the operator back to the first tab.
    if (event->spontaneous())
        return;
    // Removing and adding tabs shows pages: the first tab is made current once, at the end.
    const QSignalBlocker blocker(m_tabs);
    // clear() removes the tabs without deleting the pages, so they can be added again. With 4
    // digital channels, type 3 gets all three tabs and another type gets status and mode; with 0
    // channels only mode remains.
    m_tabs->clear();
    if (CDeviceConfigPanel::s_deviceType == 3 && CDeviceConfigPanel::s_digitalChannels > 0)
        m_tabs->addTab(m_digital, channelTabOf(m_digital));
    else
        m_digital->hide();
    if (CDeviceConfigPanel::s_digitalChannels > 0)
        m_tabs->addTab(m_status, channelTabOf(m_status));
    else
        m_status->hide();
    m_tabs->addTab(m_mode, channelTabOf(m_mode));
    m_tabs->setCurrentIndex(0);
}

CConfigPageBase* CChannelManagerConfig::currentPage() const
{
    return qobject_cast<CConfigPageBase*>(m_tabs->currentWidget());
}

void CChannelManagerConfig::onApply()
{
    if (CConfigPageBase* page = currentPage())
        page->onSaveConfig();
}

void CChannelManagerConfig::onOk()
{
    // Saving comes first, while the page is still in front and the digital page's state is not yet
    // cleared.
    onApply();
    m_digital->clearReady();
    emit returnToMainPanel();
}

void CChannelManagerConfig::onCancel()
{
    m_digital->clearReady();
    emit returnToMainPanel();
}

void CChannelManagerConfig::onTabChanged(int) {}
