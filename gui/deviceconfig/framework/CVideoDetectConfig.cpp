#include "CVideoDetectConfig.h"

#include "CDeviceConfigPanel.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "ConfigLayouts.h"
#include "TabContainerForm.h"

#include <QTabWidget>

CVideoDetectConfig::CVideoDetectConfig(QWidget* parent) : QWidget(parent)
{
    m_tabs = tabform::build(this, this, &CVideoDetectConfig::onApply, &CVideoDetectConfig::onOk,
                            &CVideoDetectConfig::returnToMainPanel);
}

void CVideoDetectConfig::showEvent(QShowEvent* event)
{
    m_tabs->clear();
    if (CDeviceConfigPanel::capability(cfg::CapMotionDetect)) {
        if (!m_motion) {
            m_motion = new CVDMotionDetect(this);
            connect(m_motion, &CVDMotionDetect::catchPicture, this, &CVideoDetectConfig::catchPicture);
            connect(this, &CVideoDetectConfig::updateCapturePic, m_motion, &CVDMotionDetect::onUpdateCapturePic);
        }
        m_tabs->addTab(m_motion, tr("Motion Detect"));
    }
    if (CDeviceConfigPanel::capability(cfg::CapBlindDetect)) {
        if (!m_blind)
            m_blind = new CVDBlindDetect(this);
        m_tabs->addTab(m_blind, tr("Camera Masking"));
    }
    if (CDeviceConfigPanel::capability(cfg::CapVideoLoss)) {
        if (!m_videoLoss)
            m_videoLoss = new CVDVideoLoss(this);
        m_tabs->addTab(m_videoLoss, tr("Video Loss"));
    }
    for (QWidget* page : {static_cast<QWidget*>(m_motion), static_cast<QWidget*>(m_blind), static_cast<QWidget*>(m_videoLoss)}) {
        if (page && m_tabs->indexOf(page) < 0)
            page->hide();
    }
    if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
    QWidget::showEvent(event);
}

CConfigPageBase* CVideoDetectConfig::currentPage() const
{
    return qobject_cast<CConfigPageBase*>(m_tabs->currentWidget());
}

void CVideoDetectConfig::onApply()
{
    // Without a detection tab there is nothing to save.
    if (CConfigPageBase* page = currentPage())
        page->onSaveConfig();
}

void CVideoDetectConfig::onOk()
{
    onApply();
    emit returnToMainPanel();
}
