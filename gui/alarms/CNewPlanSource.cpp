/*
 * Turns channel checks in the device tree into rows of a table, each stamped with the alarm type
 * of that moment. The combo box keeps an alarm code per entry; a change of entry is translated
 * once into m_alarmTypeText, which the following rows copy. The tree drives the rest through two
 * signals, one that appends a row and one that empties the table.
 */
#include "alarms/CNewPlanSource.h"

#include "liveview/CDeviceTreeWidget.h"
#include "ground/AlarmKinds.h"
#include "ground/IAlarmLogic.h"
#include "ground/FieldText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>

CNewPlanSource::CNewPlanSource(IAlarmLogic* logic, const CDeviceTrees& devices, QAbstractItemModel& views,
                               QWidget* parent)
    : QWidget(parent), m_logic(logic)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(5, 5, 5, 5);
    grid->setSpacing(5);
    auto* label = new QLabel(tr("Alarm Type"), this);
    label->setFixedSize(85, 25);
    grid->addWidget(label, 0, 0);
    m_alarmType = new QComboBox(this);
    // At least 100 wide, as wide as its longest kind needs ("Bewegungserkennung").
    m_alarmType->setMinimumWidth(100);
    m_alarmType->setFixedHeight(25);
    // "Null" first: a channel checked while it stands adds no row. The kinds follow in the order
    // of their rows.
    m_alarmType->addItem(tr("Null"), -1);
    // The item data holds the alarm code, which onchangedAlarmType turns back into a kind, so the
    // entry's position carries no meaning beyond "Null" being at 0.
    for (Pelk_AlarmKind kind : AlarmKinds::planKinds())
        m_alarmType->addItem(tr(AlarmKinds::row(kind).planText), Pelk_AlarmCode(kind));
    grid->addWidget(m_alarmType, 0, 1);
    auto* spacer = new QWidget(this);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(spacer, 0, 2);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: black }"));
    grid->addWidget(splitter, 1, 0, 1, 3);

    m_tree = new CDeviceTreeWidget(this, 3, devices, &views);
    m_tree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_tree, 2, 0, 1, 2);

    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({tr("No."), tr("Channel Name"), tr("Alarm Type"), tr("Operation")});
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setColumnWidth(ColNumber, 40);
    m_table->setColumnWidth(ColChannelName, 200);
    m_table->setColumnWidth(ColAlarmType, 150);
    m_table->setColumnWidth(ColOperation, 150);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    grid->addWidget(m_table, 2, 2);

    // Connected once the combo is filled: the first addItem selects "Null", and m_alarmTypeText is
    // already empty as that entry needs.
    connect(m_tree, &CDeviceTreeWidget::changedChannelCheck, this, &CNewPlanSource::onchangedChannelCheck);
    connect(m_alarmType, &QComboBox::currentIndexChanged, this, &CNewPlanSource::onchangedAlarmType);
    connect(m_tree, &CDeviceTreeWidget::clearSourcetable, this, &CNewPlanSource::onclearSourcetable);
}

// A code that stands for no kind gives an empty text. Rows already in the table keep the text they
// were added with.
void CNewPlanSource::onchangedAlarmType(int index)
{
    const std::optional<Pelk_AlarmKind> kind = Pelk_AlarmKindOf(m_alarmType->itemData(index).toInt());
    m_alarmTypeText = kind ? tr(AlarmKinds::row(*kind).planText) : QString();
}

void CNewPlanSource::onclearSourcetable()
{
    m_model->removeRows(0, m_model->rowCount());
}

// Appends one row for the reported channel at the end of the table; it does not look for a row the
// channel may already have.
void CNewPlanSource::onchangedChannelCheck(long lDeviceID, int nChannel)
{
    if (m_alarmType->currentIndex() == 0)
        return;
    // The row count before the append gives the number: with 2 rows present the new one is "3".
    // The numbers run without gaps as long as the table is only emptied as a whole.
    const int n = m_model->rowCount();
    QString name;
    Pelk_DeviceInfo info;
    // Without a logic, or when the lookup fails, the name stays empty and the row is still added.
    if (m_logic && m_logic->getDeviceInfo(int(lDeviceID), &info) > 0)
        name = FieldText::read(info.Name);
    // Channels count from 0 but are shown from 1: channel 0 of device "Gate" reads "Gate/1" when
    // "/" is not translated. The sum is made in 64 bits, so the largest int does not overflow.
    QList<QStandardItem*> row = {
        new QStandardItem(QString::number(n + 1)),
        new QStandardItem(QStringLiteral("%1%2%3").arg(name, tr("/")).arg(qint64(nChannel) + 1)),
        new QStandardItem(m_alarmTypeText),
        new QStandardItem(),
    };
    for (QStandardItem* cell : row)
        cell->setTextAlignment(Qt::AlignCenter);
    m_model->appendRow(row);
}
