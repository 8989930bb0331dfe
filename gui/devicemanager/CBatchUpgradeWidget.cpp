/*
 * Window that sends one upgrade file to the devices ticked in a shared list model and shows their
 * progress there. onBtnUpgrade checks the file and the ticks, starts the batch through the logic,
 * keeps the started ids in m_pending and disables the button. Progress then arrives by signal and
 * is written into the device's row. The button comes back when the last pending device has failed
 * or succeeded, or when the logic reports the end of the whole batch.
 */
#include "devicemanager/CBatchUpgradeWidget.h"

#include "widgets/CItemProcessbarDelegate.h"
#include "ground/CLogicTexts.h"
#include "ground/CLogicSignals.h"
#include "ground/IDeviceManagerLogic.h"
#include "ground/DeviceName.h"
#include "widgets/CDeviceListModel.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QTableView>
#include <QToolButton>

Q_LOGGING_CATEGORY(lcBatchUpgrade, "orvane.batchupgrade")

namespace {

constexpr int kProgressColumn = CDeviceListModel::kUpgradeProgressColumn;
constexpr int kResultColumn = CDeviceListModel::kUpgradeResultColumn;

// The values of the state argument in progress reports. Failed and Succeeded end a device's
// upgrade; 2 to 5 also index the text table in the progress slot, so the numbers and that table
// have to change together.
enum UpgradeState { Failed = 0, Succeeded = 1, Started = 2, Downloading = 3, SendingData = 4, Upgrading = 5 };

} // namespace

// The model is held by reference and not owned, so it has to outlive this widget. The logic may be
// null: the window then opens, but receives no progress and can start nothing.
CBatchUpgradeWidget::CBatchUpgradeWidget(IDeviceManagerLogic* logic, CDeviceListModel& upgrades, QWidget* parent)
    : QWidget(parent), m_logic(logic), m_upgrades(upgrades)
{
    setObjectName(QStringLiteral("CBatchUpgradeWidget"));
    setWindowTitle(tr("Batch Upgrade"));
    resize(893, 577);
    auto* outer = new QGridLayout(this);
    outer->setSpacing(10);
    outer->setContentsMargins(30, 30, 30, 30);
    auto* grid = new QGridLayout;
    grid->setSpacing(10);
    grid->setContentsMargins(10, 10, 10, 10);
    outer->addLayout(grid, 0, 0);

    auto* note = new QLabel(
        tr("Note:During the upgrade, do not modify the device, remove the device, or restart the device!"), this);
    note->setObjectName(QStringLiteral("label"));
    note->setMinimumHeight(25);
    grid->addWidget(note, 0, 0, 1, 9);

    auto* fileLabel = new QLabel(tr("Upgrade File"), this);
    fileLabel->setObjectName(QStringLiteral("labelUpgradeFile"));
    // At least 120 wide; "Aktualisierungsdatei" needs more.
    fileLabel->setMinimumWidth(120);
    fileLabel->setFixedHeight(30);
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("lineEditUpgradeFilePath"));
    m_path->setMinimumSize(400, 30);
    m_path->setMaximumHeight(30);
    // Only the file dialog fills it.
    m_path->setEnabled(false);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("CommonToolButton"));
    m_browse->setText(tr("Browse"));
    m_browse->setMinimumSize(100, 30);
    grid->addWidget(fileLabel, 1, 0, 1, 2);
    grid->addWidget(m_path, 1, 2, 1, 5);
    grid->addWidget(m_browse, 1, 7);
    // Spans rows 1 and 2 in the last column, taking up spare width beside both the file row and
    // the selection row.
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding), 1, 8, 2, 1);

    m_selectAll = new QCheckBox(tr("Select All"), this);
    m_selectAll->setObjectName(QStringLiteral("checkBoxSelectAll"));
    m_selectIpc = new QCheckBox(tr("Select All IPC"), this);
    m_selectIpc->setObjectName(QStringLiteral("checkBoxSelectAllIPC"));
    m_selectDvr = new QCheckBox(tr("Select All DVR"), this);
    m_selectDvr->setObjectName(QStringLiteral("checkBoxSelectAllDVR"));
    m_selectNvr = new QCheckBox(tr("Select All NVR"), this);
    m_selectNvr->setObjectName(QStringLiteral("checkBoxSelectAllNVR"));
    m_defaultNote = new QLabel(tr("(The default selection, online devices)"), this);
    m_defaultNote->setObjectName(QStringLiteral("label_2"));
    m_upgrade = new QToolButton(this);
    m_upgrade->setObjectName(QStringLiteral("CommonToolButton"));
    m_upgrade->setText(tr("Upgrade"));
    m_upgrade->setMinimumSize(100, 30);
    grid->addWidget(m_selectAll, 2, 0);
    grid->addWidget(m_selectIpc, 2, 1, 1, 2);
    grid->addWidget(m_selectDvr, 2, 3);
    grid->addWidget(m_selectNvr, 2, 4);
    grid->addWidget(m_defaultNote, 2, 5);
    grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding), 2, 6);
    grid->addWidget(m_upgrade, 2, 7);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDeviceUpgrade"));
    // Set before the widths below, because the header has no sections to resize until the view has
    // a model.
    m_table->setModel(&m_upgrades);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[] = {30, 200, 150, 100, 100, 250, 150};
    // The bound has to match the number of widths. Stretching the last section, set below,
    // overrides the width of whichever visible column comes last.
    for (int column = 0; column < 7; ++column)
        m_table->setColumnWidth(column, widths[column]);
    // The view does not take ownership of a delegate; the table as its parent deletes it.
    m_table->setItemDelegateForColumn(kProgressColumn, new CItemProcessbarDelegate(m_table));
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows cannot be highlighted, so the ticks are the one way to choose devices; onBtnUpgrade
    // reads them from the model.
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    grid->addWidget(m_table, 3, 0, 1, 9);

    // Of the selection row only Select All and the Upgrade button stay visible. The hidden boxes
    // remain connected and are still reset by uncheckOthers.
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_selectIpc, m_selectDvr, m_selectNvr, m_defaultNote})
        hidden->hide();

    connect(m_browse, &QToolButton::clicked, this, &CBatchUpgradeWidget::onBtnUpgradeFileBroswe);
    connect(m_upgrade, &QToolButton::clicked, this, &CBatchUpgradeWidget::onBtnUpgrade);
    connect(m_selectAll, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllChanged);
    connect(m_selectIpc, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllIPCChanged);
    connect(m_selectDvr, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllDVRChanged);
    connect(m_selectNvr, &QCheckBox::stateChanged, this, &CBatchUpgradeWidget::onSelectAllNVRChanged);
    if (m_logic)
        connect(m_logic->notifier(), &CLogicSignals::updateDeviceBatchUpgradeProgress, this,
                &CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress);
}

QString CBatchUpgradeWidget::upgradeFile() const
{
    return m_path->text();
}

// The limit is in UTF-8 bytes, so a path of 100 three-byte characters counts 300. A refused path
// leaves the earlier one in the field.
bool CBatchUpgradeWidget::setUpgradeFile(const QString& path)
{
    if (path.toUtf8().size() > kMaxPathBytes) {
        FancyMessageBox::showMessage(tr("The upgrade file path is too long!"));
        return false;
    }
    m_path->setText(path);
    return true;
}

void CBatchUpgradeWidget::onBtnUpgradeFileBroswe()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Upgrade File"), QStringLiteral("/"), tr("Bin (*.bin)"));
    // Cancelling the dialog returns an empty path, and the file chosen before is kept.
    if (!path.isEmpty())
        setUpgradeFile(path);
}

void CBatchUpgradeWidget::onBtnUpgrade()
{
    const QString path = m_path->text();
    if (path.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select one upgrade file"));
        return;
    }
    // Only a device that can take the upgrade has a box to tick.
    m_selected = m_upgrades.checkedIds();
    if (m_selected.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select one device"));
        return;
    }
    // Takes the first kMaxDevices ids in the order the model gives them, or all of them when there
    // are fewer. Further ticked devices keep their ticks but are not part of this batch.
    const QList<int> batch = m_selected.mid(0, kMaxDevices);
    // The facade hands the path on as UTF-8 with its length in bytes.
    const int result = m_logic ? m_logic->startDeviceBatchUpgrade(path, batch) : 0;
    // Below 1 is a refusal, and 0 also stands for no logic. Returning here leaves the button
    // enabled and m_pending as it was, so the operator can try again.
    if (result < 1) {
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
        return;
    }
    // Filled from batch, not from m_selected: an id that was never started would get no final
    // report and would hold the button disabled.
    m_pending = QSet<int>(batch.begin(), batch.end());
    m_upgrade->setEnabled(false);
}

// Call only with m_selectGuard lowered. setChecked emits stateChanged at once, and with the guard
// up each cleared box would run its own slot, Select All's unticking every row.
void CBatchUpgradeWidget::uncheckOthers(QCheckBox* keep)
{
    for (QCheckBox* box : {m_selectAll, m_selectIpc, m_selectDvr, m_selectNvr})
        if (box != keep)
            box->setChecked(false);
}

void CBatchUpgradeWidget::onSelectAllChanged(int state)
{
    // True means the operator caused the change; false means another of these slots is changing
    // the boxes, and the nested call has to do nothing.
    if (!m_selectGuard)
        return;
    m_selectGuard = false;
    // state is a Qt::CheckState, 0 for unchecked and 2 for checked. Clearing the box has no other
    // box to reset, but still passes 0 on to the model and so unticks the rows.
    if (state > 0)
        uncheckOthers(m_selectAll);
    // A device that cannot take the upgrade has no box to tick.
    m_upgrades.setAllChecked(static_cast<Qt::CheckState>(state));
    m_selectGuard = true;
}

void CBatchUpgradeWidget::onSelectAllIPCChanged(int state)
{
    if (!m_selectGuard)
        return;
    // Lowered around uncheckOthers and raised again on the way out; a return added in between
    // would leave all four boxes dead.
    m_selectGuard = false;
    if (state > 0)
        uncheckOthers(m_selectIpc);
    m_selectGuard = true;
}

void CBatchUpgradeWidget::onSelectAllDVRChanged(int state)
{
    if (!m_selectGuard)
        return;
    m_selectGuard = false;
    // If Select All was ticked, it is cleared here while the guard is down, so its slot returns
    // early and the rows keep their ticks.
    if (state > 0)
        uncheckOthers(m_selectDvr);
    m_selectGuard = true;
}

void CBatchUpgradeWidget::onSelectAllNVRChanged(int state)
{
    if (!m_selectGuard)
        return;
    m_selectGuard = false;
    if (state > 0)
        uncheckOthers(m_selectNvr);
    m_selectGuard = true;
}

// Reached from both ends of a batch: the last pending device finishing, or the report for device
// -1. Clearing an already empty set does no harm.
void CBatchUpgradeWidget::finishBatch()
{
    m_pending.clear();
    m_upgrade->setEnabled(true);
}

// Handles one report: the batch end first, then the row lookup, the cell updates by state, and
// last the bookkeeping for a finished device. value1 and value2 go only to the log.
void CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress(long device, long value1, int value2, int percent,
                                                             int state, int result)
{
    // -1 is no device but the end of the whole batch. It re-enables the button even if some
    // devices never sent a final state.
    if (device == -1) {
        qCDebug(lcBatchUpgrade) << "CBatchUpgradeWidget::onUpdateDeviceBatchUpgradeProgress  " << device << value1
                                << value2 << percent << state << result;
        finishBatch();
        return;
    }
    CDeviceListModel* list = &m_upgrades;
    const int row = list->rowOf(static_cast<int>(device));
    // A report for a device that has no row in the list is dropped.
    if (row < 0)
        return;
    const QModelIndex progress = list->index(row, kProgressColumn);
    const QModelIndex resultCell = list->index(row, kResultColumn);
    if (!progress.isValid() || !resultCell.isValid())
        return;
    Pelk_DeviceInfo record;
    // The record only names the device in the messages. It is reset when the lookup fails, so that
    // nothing half filled is shown.
    if (!m_logic || m_logic->getDeviceInfo(static_cast<int>(device), &record) < 1)
        record = Pelk_DeviceInfo();

    // The progress cell holds two values: the text under the default role and the bar's number
    // under ItemRole::UpgradeProgress. Both are set together so that they agree.
    switch (state) {
    case Failed:
        list->setData(progress, tr("Upgrade Failed"));
        // A marker in place of a percentage, so the row no longer carries the progress reached
        // before the failure.
        list->setData(progress, CItemProcessbarDelegate::kFailed, ItemRole::UpgradeProgress);
        list->setData(resultCell, CLogicTexts::getUpgradeErrorText(result));
        FancyMessageBox::showMessage(DeviceName::about(tr("Device:"), record, tr("Upgrade Failed")));
        break;
    case Succeeded:
        list->setData(progress, tr("Upgrade Success"));
        // Stored in tenths of a percent: 45 becomes 450.
        list->setData(progress, percent * 10, ItemRole::UpgradeProgress);
        // Removes an error text that an earlier failed attempt may have left in the row.
        list->setData(resultCell, QString());
        FancyMessageBox::showMessage(DeviceName::about(tr("Device:"), record, tr("Upgrade Success")));
        break;
    case Started:
    case Downloading:
    case SendingData:
    case Upgrading: {
        // Indexed by state, which the case labels limit to 2 to 5; the two null entries only keep
        // the positions aligned. The texts are marked here and translated by tr at each report,
        // since the array is static.
        static const char* const texts[] = {nullptr,
                                            nullptr,
                                            QT_TR_NOOP("Start Upgrade"),
                                            QT_TR_NOOP("Downloading"),
                                            QT_TR_NOOP("SendData"),
                                            QT_TR_NOOP("Upgrading")};
        list->setData(progress, tr(texts[state]));
        list->setData(progress, percent * 10, ItemRole::UpgradeProgress);
        break;
    }
    default:
        break;
    }
    // With devices 3 and 7 pending, a failure of 3 leaves 7 and the button stays disabled; the
    // success of 7 empties the set and finishes the batch. The isEnabled test keeps a late report
    // from finishing a batch that is already over.
    if (state == Failed || state == Succeeded) {
        m_pending.remove(static_cast<int>(device));
        if (m_pending.isEmpty() && !m_upgrade->isEnabled())
            finishBatch();
    }
    // Schedules a repaint of the visible cells, so the progress bars follow each report that
    // reached a row.
    m_table->viewport()->update();
}
