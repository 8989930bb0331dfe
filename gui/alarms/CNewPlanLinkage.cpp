/*
 * Puts the channel page and the alarm output page into a tab widget that fills the step. Both
 * pages get the same device trees and saved views, and the tab widget owns the pages, so nothing
 * here deletes them.
 */
#include "alarms/CNewPlanLinkage.h"

#include "alarms/CNewPlanLinkageAlarmOutput.h"
#include "alarms/CNewPlanLinkageChannel.h"

#include <QHBoxLayout>
#include <QTabWidget>

CNewPlanLinkage::CNewPlanLinkage(const CDeviceTrees& devices, QAbstractItemModel& views, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setStyleSheet(QStringLiteral("QTabWidget{background:transparent;}"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* channel = new CNewPlanLinkageChannel(devices, views, m_tabs);
    auto* output = new CNewPlanLinkageAlarmOutput(devices, views, m_tabs);
    channel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    output->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tabs->addTab(channel, tr("Channel"));
    m_tabs->addTab(output, tr("Alarm Output"));
    layout->addWidget(m_tabs);
}
