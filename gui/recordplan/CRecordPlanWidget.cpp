/*
 * Creates the pages and hands them to a tab widget, which shows one at a time; the time set
 * therefore reads its channels again whenever its tab comes up.
 */
#include "recordplan/CRecordPlanWidget.h"

#include "recordplan/CRecordPlanDeviceSetWidget.h"
#include "recordplan/CRecordPlanDiskSetWidget.h"
#include "recordplan/CRecordPlanTimeSetWidget.h"

#include <QHBoxLayout>
#include <QTabWidget>

CRecordPlanWidget::CRecordPlanWidget(IRecordPlanLogic* logic, const CDeviceTrees& devices, QWidget* parent)
    : QWidget(parent)
{
    m_deviceSet = new CRecordPlanDeviceSetWidget(logic, devices, this);
    // Takes no `logic`, unlike the other two pages: its values live in the per-user settings.
    m_diskSet = new CRecordPlanDiskSetWidget(this);
    m_timeSet = new CRecordPlanTimeSetWidget(logic, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(m_deviceSet, tr("Device Set"));
    m_tabs->addTab(m_diskSet, tr("Disk Set"));
    m_tabs->addTab(m_timeSet, tr("Time Set"));
    m_tabs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_tabs);
}
