/*
 * Hosts the two alarm pages in tabs and passes Apply and OK on to the page in front. The pages are
 * created at the first show, so before that there is no current page and onApply does nothing.
 */
#include "CAlarmIOConfig.h"

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "TabContainerForm.h"

#include <QTabWidget>

CAlarmIOConfig::CAlarmIOConfig(QWidget* parent) : QWidget(parent)
{
    m_tabs = tabform::build(this, this, &CAlarmIOConfig::onApply, &CAlarmIOConfig::onOk, &CAlarmIOConfig::returnToMainPanel);
}

void CAlarmIOConfig::showEvent(QShowEvent* event)
{
    // The pages are made once: a page per show would leave a connected page behind each time.
    if (!m_input) {
        m_input = new CAlarmInputConfig(this);
        m_output = new CAlarmOutputConfig(this);
    }
    // QTabWidget::clear takes the pages out without deleting them, so the same two go back in and
    // each show starts on the input tab.
    m_tabs->clear();
    m_tabs->addTab(m_input, tr("Alarm Input"));
    m_tabs->addTab(m_output, tr("Alarm Output"));
    m_tabs->setCurrentIndex(0);
    QWidget::showEvent(event);
}

void CAlarmIOConfig::onApply()
{
    if (auto* page = qobject_cast<CConfigPageBase*>(m_tabs->currentWidget()))
        page->onSaveConfig();
}

void CAlarmIOConfig::onOk()
{
    onApply();
    emit returnToMainPanel();
}
