/*
 * Moves one shared linkage panel around a drawer of channel headers, so that it sits below the
 * current header and edits that channel's arm record.
 */
#include "alarms/CAlarmDefineDrawer.h"

#include "alarms/CAlarmChnlDefinedUint.h"
#include "alarms/CAlarmLinkPanel.h"

#include <QVBoxLayout>

CAlarmDefineDrawer::CAlarmDefineDrawer(CAlarmLinkPanel* linkPanel, QWidget* parent)
    : CDrawerBox(parent), m_linkPanel(linkPanel)
{
    setAlignment(Qt::AlignTop);
    setItemTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSizeConstraint(QLayout::SetMinAndMaxSize);
    if (m_linkPanel) {
        // The drawer owns the panel from now on; it enters the layout when a header is pressed.
        m_linkPanel->setParent(this);
        m_linkPanel->hide();
    }
}

void CAlarmDefineDrawer::setCurrentItem(CDrawerBoxItem* item)
{
    if (!m_linkPanel || !item)
        return;
    // A second press on the same header folds the panel away or opens it again, without binding
    // the record anew.
    if (item == currentItem()) {
        m_linkPanel->setVisible(!m_linkPanel->isVisible());
        return;
    }
    if (auto* channel = qobject_cast<CAlarmChnlDefinedUint*>(item)) {
        m_linkPanel->setAlarmSource(channel->deviceId(), channel->kind(), channel->channel(), channel->armConfig());
        m_layout->removeWidget(m_linkPanel);
        m_linkPanel->hide();
        // Looked up after the panel has left the layout. With header, panel, header at 0, 1, 2,
        // the second header moves to 1 and the panel goes in at 2; the old index would be one too
        // high.
        const int at = m_layout->indexOf(item);
        if (at >= 0) {
            m_layout->insertWidget(at + 1, m_linkPanel);
            m_linkPanel->show();
        }
    }
    // Called last, because the comparison above needs currentItem() to still name the earlier
    // header.
    CDrawerBox::setCurrentItem(item);
}
