#include "CChannelManagerConfig.h"

#include "CChannelModeConfig.h"
#include "CDigitalChannelConfig.h"
#include "CDigitalChannelStatusConfig.h"

#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/TabContainerForm.h"

#include <QShowEvent>
#include <QTabWidget>

CChannelManagerConfig::CChannelManagerConfig(QWidget* parent) : QWidget(parent)
{
    m_digital = new CDigitalChannelConfig(this);
    m_status = new CDigitalChannelStatusConfig(this);
    m_mode = new CChannelModeConfig(this);
    m_tabs = tabform::build(this, this, &CChannelManagerConfig::onApply, &CChannelManagerConfig::onOk,
                            &CChannelManagerConfig::onCancel);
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
    if (event->spontaneous())
        return;
    // Removing and adding tabs shows pages: the first tab is made current once, at the end.
    const QSignalBlocker blocker(m_tabs);
    m_tabs->clear();
    if (CDeviceConfigPanel::s_deviceType == 3 && CDeviceConfigPanel::s_digitalChannels > 0)
        m_tabs->addTab(m_digital, tr("Digital Channel"));
    else
        m_digital->hide();
    if (CDeviceConfigPanel::s_digitalChannels > 0)
        m_tabs->addTab(m_status, tr("Channel Status"));
    else
        m_status->hide();
    m_tabs->addTab(m_mode, tr("Channel Mode"));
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
    onApply();
    m_digital->clearReady();
    emit returnToMainPanel();
}

void CChannelManagerConfig::onCancel()
{
    m_digital->clearReady();
    emit returnToMainPanel();
}

void CChannelManagerConfig::onTabChanged(int)
{
}
