/*
 * Lays out a fixed-width device tree on the left and a read-only table on the right, whose model
 * starts with six headed columns and no rows. The column order is fixed by the header labels, and
 * the widths follow the same order.
 */
#include "alarms/CNewPlanLinkageTable.h"

#include "liveview/CDeviceTreeWidget.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

CNewPlanLinkageTable::CNewPlanLinkageTable(const CDeviceTrees& devices, QAbstractItemModel& views, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    m_tree = new CDeviceTreeWidget(this, 3, devices, &views);
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_tree->setFixedWidth(190);
    layout->addWidget(m_tree);
    m_model = new QStandardItemModel(0, 6, this);
    m_model->setHorizontalHeaderLabels(
        {tr("Linkage Channel"), tr("Video"), tr("Record"), tr("Preset"), tr("Remaining time(s)"), tr("Operation")});
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    // The model is set before this point because sectionSizeHint can measure only sections that
    // exist. A heading that needs 96 pixels widens a 70 pixel column to 96; one that needs 40
    // leaves it at 70.
    const int widths[] = {150, 70, 50, 50, 70, 50};
    // Each column at least as wide as its heading in the language shown ("Aufnahme").
    for (int column = 0; column < 6; ++column)
        m_table->setColumnWidth(column, qMax(widths[column], m_table->horizontalHeader()->sectionSizeHint(column)));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_table);
}
