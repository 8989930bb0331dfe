/*
 * Builds the pages listed for the encode function and acts as the junction between them and the
 * window. The constructor creates each page, puts it in a tab or hides it, and then chains signals
 * so that questions go up from the pages and answers come down to the stream page. Apply and OK
 * save the page of the current tab, and OK and Cancel then ask to go back to the main panel.
 */
#include "CEncodeConfig.h"

#include "CEncodeMediaConfig.h"
#include "CEncodeSnapShotConfig.h"

#include "deviceconfig/framework/ConfigPageTable.h"
#include "deviceconfig/framework/FunctionIds.h"
#include "deviceconfig/framework/TabContainerForm.h"

#include <QTabWidget>

CEncodeConfig::CEncodeConfig(QWidget* parent) : QWidget(parent)
{
    m_tabs = tabform::build(this, this, &CEncodeConfig::onApply, &CEncodeConfig::onOk, &CEncodeConfig::onConcel);
    // The pages of the function's rows: a tab each, but for the one its row keeps out of them.
    for (const cfg::PageRow* row : cfg::partsOf(fn::Encode)) {
        QWidget* page = row->create(this);
        if (row->tab && row->capability != cfg::kPlacedOnly)
            m_tabs->addTab(page, tr(row->tab));
        else
            page->hide();
        // The cast gives null for pages of another type, so the first match stays. The connections
        // below need both pointers set, hence a row for each page in the table.
        if (!m_media)
            m_media = qobject_cast<CEncodeMediaConfig*>(page);
        if (!m_snapshot)
            m_snapshot = qobject_cast<CEncodeSnapShotConfig*>(page);
    }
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
    // With no tab, or a page of another base, the cast is null and nothing is saved.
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

void CEncodeConfig::tabCurrentChanged(int) {}
