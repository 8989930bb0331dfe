#include "CEncodeConfig.h"

#include "CEncodeMediaConfig.h"
#include "CEncodeSnapShotConfig.h"

#include "deviceconfig/framework/TabContainerForm.h"

#include <QTabWidget>

CEncodeConfig::CEncodeConfig(QWidget* parent) : QWidget(parent)
{
    m_tabs = tabform::build(this, this, &CEncodeConfig::onApply, &CEncodeConfig::onOk, &CEncodeConfig::onConcel);
    m_media = new CEncodeMediaConfig(this);
    m_snapshot = new CEncodeSnapShotConfig(this);
    m_snapshot->hide();
    m_tabs->addTab(m_media, tr("Media"));
    connect(m_snapshot, &CEncodeSnapShotConfig::getConfig, this, &CEncodeConfig::getConfig);
    connect(m_snapshot, &CEncodeSnapShotConfig::saveConfig, this, &CEncodeConfig::saveConfig);
    connect(this, &CEncodeConfig::updateEncodeBitRateValue, m_media, &CEncodeMediaConfig::onUpdateEncodeBitRateValue);
    connect(this, &CEncodeConfig::updateQualifiedRate, m_media, &CEncodeMediaConfig::onUpdateQualifiedRate);
    connect(m_media, &CEncodeMediaConfig::getCodeStearmValue, this, &CEncodeConfig::getCodeStearmValue);
    connect(m_media, &CEncodeMediaConfig::getCodeStreamValueByFrameChanged, this,
            &CEncodeConfig::getCodeStreamValueByFrameChanged);
    connect(m_tabs, &QTabWidget::currentChanged, this, &CEncodeConfig::tabCurrentChanged);
}

void CEncodeConfig::showEvent(QShowEvent* event)
{
    m_tabs->setCurrentIndex(0);
    QWidget::showEvent(event);
}

void CEncodeConfig::onApply()
{
    if (auto* page = qobject_cast<CConfigPageBase*>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CEncodeConfig::onOk()
{
    onApply();
    emit returnToMainPanel();
}

void CEncodeConfig::onConcel()
{
    emit returnToMainPanel();
}

void CEncodeConfig::tabCurrentChanged(int)
{
}
