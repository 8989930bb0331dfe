/*
 * Shows the detection pages of the selected device as tabs and saves the current one. Each
 * showEvent rebuilds the tabs from the page table, while the pages themselves stay in m_pages and
 * are reused. Snapshot requests go out through catchPicture, and the picture's path comes back
 * through updateCapturePic.
 */
#include "CVideoDetectConfig.h"

#include "CDeviceConfigPanel.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "ConfigLayouts.h"
#include "ConfigPageTable.h"
#include "FunctionIds.h"
#include "TabContainerForm.h"

#include <QTabWidget>

CVideoDetectConfig::CVideoDetectConfig(QWidget* parent) : QWidget(parent)
{
    m_tabs = tabform::build(this, this, &CVideoDetectConfig::onApply, &CVideoDetectConfig::onOk,
                            &CVideoDetectConfig::returnToMainPanel);
}

void CVideoDetectConfig::showEvent(QShowEvent* event)
{
    // QTabWidget::clear removes the tabs without deleting their pages, so the pointers in m_pages
    // stay valid and can be added again.
    m_tabs->clear();
    // The detection pages the device offers, in the page table's order; each is made once.
    int count = 0;
    const cfg::PageRow* rows = cfg::pageRows(count);
    for (int i = 0; i < count; ++i) {
        const cfg::PageRow& row = rows[i];
        // The container's own row has this function too, but no tab text; that test keeps it from
        // creating another container inside itself.
        if (row.function != fn::VideoDetect || !row.tab || !row.create || !cfg::offered(row))
            continue;
        if (!m_pages.count(row.id))
            m_pages[row.id] = adopt(row.create(this));
        m_tabs->addTab(m_pages[row.id], tr(row.tab));
    }
    for (const auto& entry : m_pages) {
        // A page made for an earlier device may have no tab now; it is still a live widget and
        // must not stay visible.
        if (m_tabs->indexOf(entry.second) < 0)
            entry.second->hide();
    }
    if (m_tabs->count() > 0)
        m_tabs->setCurrentIndex(0);
    QWidget::showEvent(event);
}

QWidget* CVideoDetectConfig::adopt(QWidget* page)
{
    // The motion page asks the window for a snapshot of its channel and gets its path back.
    if (auto* motion = qobject_cast<CVDMotionDetect*>(page)) {
        connect(motion, &CVDMotionDetect::catchPicture, this, &CVideoDetectConfig::catchPicture);
        connect(this, &CVideoDetectConfig::updateCapturePic, motion, &CVDMotionDetect::onUpdateCapturePic);
    }
    return page;
}

CVDMotionDetect* CVideoDetectConfig::motionPage() const
{
    return qobject_cast<CVDMotionDetect*>(pageOf(cfg::IdMotion));
}

CVDBlindDetect* CVideoDetectConfig::blindPage() const
{
    return qobject_cast<CVDBlindDetect*>(pageOf(cfg::IdBlind));
}

CVDVideoLoss* CVideoDetectConfig::videoLossPage() const
{
    return qobject_cast<CVDVideoLoss*>(pageOf(cfg::IdVideoLoss));
}

QWidget* CVideoDetectConfig::pageOf(int id) const
{
    // find, unlike operator[], adds no null entry, which showEvent would take for a page already
    // made.
    const auto found = m_pages.find(id);
    return found == m_pages.end() ? nullptr : found->second;
}

CConfigPageBase* CVideoDetectConfig::currentPage() const
{
    // Without tabs currentWidget is null, and qobject_cast passes that null on.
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
