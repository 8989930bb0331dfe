/*
 * Shows the alarm list's own model in a table and turns clicks into calls on that list. Changes
 * travel one way round: a click asks the list, and the list's updateUnprocessedAlarmNum signal
 * rewrites the counter button, so no slot here edits a row or works out a count. The list is held
 * by reference and must outlive the window.
 */
#include "alarms/CAlarmInfoWidget.h"

#include "ground/CAppSettings.h"
#include "widgets/CAlarmListModel.h"
#include "widgets/ItemRoles.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <iterator>

namespace {
constexpr int kStatusColumn = 1;
constexpr int kAlarmColumnWidths[] = {40, 300, 180, 180, 180, 180};
} // namespace

CAlarmInfoWidget::CAlarmInfoWidget(CAlarmListModel& alarmList, QWidget* parent)
    : CDropWidget(parent), m_alarms(alarmList)
{
    setObjectName(QStringLiteral("AlarmInfoWidget"));
    m_maxAlarmInfoNum = CAppSettings::getMaxAlarmInfoNum();
    QStandardItemModel* alarms = m_alarms.model();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(35, 30, 35, 30);
    grid->addWidget(new QLabel(tr("Untreated") + QLatin1Char('/') + tr("All"), this), 0, 0);

    m_countButton = new QToolButton(this);
    m_countButton->setObjectName(QStringLiteral("CommonToolButton"));
    grid->addWidget(m_countButton, 0, 1);
    // The list outlives its windows: a window built over alarms already processed counts them
    // from the start, not only once the list next changes.
    onUpdateAlarmNum(alarms ? alarms->rowCount() : 0, m_alarms.unprocessedAlarmNum());

    m_clearButton = new QToolButton(this);
    m_clearButton->setObjectName(QStringLiteral("CommonToolButton"));
    m_clearButton->setText(tr("Clear List"));
    grid->addWidget(m_clearButton, 0, 2);

    auto* filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 0, 3);

    m_alarmTable = new QTableView(this);
    m_alarmTable->verticalHeader()->hide();
    // The model has to be set before the widths below: without it the header has no sections, and
    // setColumnWidth would change nothing.
    m_alarmTable->setModel(alarms);
    m_alarmTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_alarmTable->setSelectionMode(QAbstractItemView::NoSelection);
    for (int column = 0; column < static_cast<int>(std::size(kAlarmColumnWidths)); ++column)
        m_alarmTable->setColumnWidth(column, kAlarmColumnWidths[column]);
    grid->addWidget(m_alarmTable, 1, 0, 1, 6);

    connect(&m_alarms, &CAlarmListModel::updateUnprocessedAlarmNum, this, &CAlarmInfoWidget::onUpdateAlarmNum);
    connect(m_countButton, &QToolButton::clicked, this, &CAlarmInfoWidget::onProcessAllInfo);
    connect(m_clearButton, &QToolButton::clicked, &m_alarms, &CAlarmListModel::onClearList);
    connect(m_alarmTable, &QTableView::doubleClicked, this, &CAlarmInfoWidget::onItemDoubleClicked);
}

void CAlarmInfoWidget::onLogsNumChanged(int index)
{
    // A combo box reports -1 when nothing is selected, and that must not replace the stored
    // choice.
    if (index != -1)
        CAppSettings::setAlarmLogsNumType(index);
}

void CAlarmInfoWidget::onUpdateAlarmNum(int rows, int unprocessed)
{
    // The parameters follow the signal, rows first, but the text puts the unprocessed count first:
    // (10, 3) shows "3/10".
    m_countButton->setText(QStringLiteral("%1/%2").arg(unprocessed).arg(rows));
}

void CAlarmInfoWidget::onProcessAllInfo()
{
    // Row -1 stands for the whole list.
    m_alarms.onProcessSatusChanged(-1, true);
}

void CAlarmInfoWidget::onItemDoubleClicked(const QModelIndex& index)
{
    if (index.column() != kStatusColumn)
        return;
    // No proxy sits between table and list, so the view's row is also the list's row. Passing the
    // negated state makes the double click a toggle.
    m_alarms.onProcessSatusChanged(index.row(), !index.data(ItemRole::Processed).toBool());
}
