/*
 * Lists the partitions of a device's disks in a table and sends storage actions for the selected
 * one. An accepted reply fills the table in onUpdateConfig(), and a click on a row stores the
 * selection. A button then passes through act(), or through the partition dialog, to send(), which
 * writes the request into the same block the table was read from and saves it. From there
 * m_inFlight keeps the buttons disabled until a result or a fresh table arrives.
 */
#include "CDiskConfig.h"

#include "CDiskPartitionWidget.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "ground/CLogicTexts.h"
#include "ground/IDeviceConfigLogic.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"

#include "PelkClient.h"

#include <QApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The first cell of a row carries the disk's index in the block under this role, because the
// number shown comes from the device's own field and may differ from it.
constexpr int kDiskRole = Qt::UserRole + 1;
constexpr int kPartitionRole = Qt::UserRole + 2;
// Partition type codes, the same ones typeText() names.
constexpr int kReadOnly = 1;
constexpr int kSnapshot = 4;

int diskAt(int disk)
{
    return CFG_OFFSET(Storage, disks) + disk * static_cast<int>(sizeof(cfg::Disk));
}

// Reads a time as consecutive 32-bit words; the one at +12, between day and hour, is not used.
// Values that form no valid date or time are printed as they are, so a time of all zeros shows as
// 0000-00-00 00:00:00.
QString timeText(const CBlockFields& f, int at)
{
    const int y = f.int32(at), mo = f.int32(at + 4), d = f.int32(at + 8);
    const int h = f.int32(at + 16), mi = f.int32(at + 20), s = f.int32(at + 24);
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (date.isValid() && time.isValid())
        return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
}

QString typeText(int type)
{
    switch (type) {
    case 0:
        return CDiskConfig::tr("Read/Write");
    case 1:
        return CDiskConfig::tr("Read Only");
    case 3:
        return CDiskConfig::tr("Redundant");
    case 4:
        return CDiskConfig::tr("Snapshot");
    default:
        return CDiskConfig::tr("Unknown");
    }
}

// The item belongs to the model once its row is appended. Without setEditable(false) a double
// click would open an editor in the cell.
QStandardItem* cell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}

// Sums of partition sizes are kept in 64 bits and can exceed an int. This holds them at INT_MAX,
// and turns a negative sum into 0.
int clampToInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, 0, INT_MAX));
}

} // namespace

CDiskConfig::CDiskConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CDiskConfig"));
    setConfigBuffer<char>(cfg::IdStorage, nullptr, cfg::blockSize(cfg::IdStorage));
    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(15);
    grid->setContentsMargins(40, 40, 20, 20);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewDisk"));
    m_table->setMinimumSize(600, 300);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setContextMenuPolicy(Qt::NoContextMenu);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The table spans grid rows 0 to 7, beside the column of action buttons and the spacer below
    // them.
    grid->addWidget(m_table, 0, 0, 8, 1);
    // Entry b becomes m_buttons[b], so the order must agree with the enumerators used as indexes,
    // such as SnapshotDisk in onUpdateConfig(). QT_TR_NOOP only marks the texts; tr() in the loop
    // translates them.
    const struct {
        const char* name;
        const char* text;
        void (CDiskConfig::*slot)();
    } buttons[ButtonCount] = {
        {"toolButtonRWDisk", QT_TR_NOOP("R/W Disk"), &CDiskConfig::onClickedBtnReadWriteDisk},
        {"toolButtonSnapshotDisk", QT_TR_NOOP("Snapshot Disk"), &CDiskConfig::onClickedBtnSnapshotDisk},
        {"toolButtonReadOnlyDisk", QT_TR_NOOP("Read Only Disk"), &CDiskConfig::onClickedBtnReadOnlyDisk},
        {"toolButtonRedundantDisk", QT_TR_NOOP("Redundant Disk"), &CDiskConfig::onClickedBtnRedundantDisk},
        {"toolButtonFormat", QT_TR_NOOP("Format"), &CDiskConfig::onClickedBtnFormatDisk},
        {"toolButtonRecover", QT_TR_NOOP("Recover"), &CDiskConfig::onClickedBtnRecoverDisk},
        {"toolButtonPartition", QT_TR_NOOP("Partition"), &CDiskConfig::onClickedBtnPartitionDisk},
    };
    for (int b = 0; b < ButtonCount; ++b) {
        auto* button = new QToolButton(this);
        button->setText(tr(buttons[b].text));
        // At least the form's width, and as wide as the longest text of the column needs.
        button->setMinimumSize(120, 30);
        button->setFixedHeight(30);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The object name is the same for all the action buttons, so each one's own name is kept
        // in this property.
        button->setProperty("formName", QString::fromLatin1(buttons[b].name));
        // The skin styles the action buttons by this name.
        button->setObjectName(QStringLiteral("EnableToolButton"));
        // Disabled until a block has arrived that allows actions; setInFlight() then enables them.
        button->setEnabled(false);
        grid->addWidget(button, b, 1);
        connect(button, &QToolButton::clicked, this, buttons[b].slot);
        m_buttons[b] = button;
    }
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 1);
    auto* cancel = new QToolButton(this);
    cancel->setText(tr("Cancel"));
    cancel->setMinimumSize(80, 35);
    cancel->setObjectName(QStringLiteral("CommonToolButton"));
    grid->addWidget(cancel, 8, 2);

    m_pDiskModel = new QStandardItemModel(0, 7, this);
    const char* const headers[] = {QT_TR_NOOP("No."),           QT_TR_NOOP("Type"),      QT_TR_NOOP("Status"),
                                   QT_TR_NOOP("Total Size"),    QT_TR_NOOP("Free Size"), QT_TR_NOOP("Record StartTime"),
                                   QT_TR_NOOP("Record EndTime")};
    for (int c = 0; c < 7; ++c)
        m_pDiskModel->setHeaderData(c, Qt::Horizontal, tr(headers[c]));
    m_table->setModel(m_pDiskModel);
    const int widths[] = {60, 80, 80, 70, 70, 130, 130};
    for (int c = 0; c < 7; ++c)
        m_table->setColumnWidth(c, widths[c]);
    // The number, type, state and sizes as wide as their titles and values need (longer in some
    // languages); the two times keep their width and wrap. The table takes the room the page has.
    m_table->horizontalHeader()->setMinimumSectionSize(60);
    for (int c = 0; c < 5; ++c)
        m_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_table->setWordWrap(true);
    grid->setColumnStretch(0, 1);

    connect(m_table, &QTableView::clicked, this, &CDiskConfig::onClickedTableViewDisk);
    connect(cancel, &QToolButton::clicked, this, &CDiskConfig::returnToMainPanel);
}

// 1023 gives "1023MB", 1024 gives "1.00GB" and 1536 gives "1.50GB".
QString CDiskConfig::sizeText(qint64 mb)
{
    if (mb <= 1023)
        return QStringLiteral("%1MB").arg(mb);
    return QString::asprintf("%0.2fGB", static_cast<double>(mb) / 1024.0);
}

int CDiskConfig::diskCount() const
{
    // A hostile count never reaches past the sixteen records the block holds.
    return std::clamp(CBlockFields(const_cast<char*>(block()), blockSize()).int32(CFG_OFFSET(Storage, diskCount)), 0,
                      kMaxDisks);
}

// Only the count is clamped, not `disk`: callers pass an index below diskCount() or one that
// hasSelection() has checked.
int CDiskConfig::partitionCount(int disk) const
{
    const CBlockFields f(const_cast<char*>(block()), blockSize());
    return std::clamp(f.int32(diskAt(disk) + CFG_OFFSET(Disk, partitionCount)), 0, kMaxPartitions);
}

// The partition's type is the first word of its record, which is why callers read it at this
// offset directly.
int CDiskConfig::partitionAt(int disk, int partition) const
{
    return diskAt(disk) + CFG_OFFSET(Disk, partitions) + partition * static_cast<int>(sizeof(cfg::DiskPartition));
}

void CDiskConfig::onSaveConfig()
{
    CConfigPageBase::onSaveConfig();
}

void CDiskConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    // A reply that is not accepted leaves table, selection and buttons as they are. From here on
    // the page's own block is read, not pConfig.
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields f(block(), blockSize());
    m_pDiskModel->removeRows(0, m_pDiskModel->rowCount());
    // The summary row goes in first to stand on top, and its sizes are filled in after the loop.
    // The model owns the items by then, but the pointers stay good while the row exists.
    QList<QStandardItem*> summary = {
        cell(tr("All")), cell(QStringLiteral("--")), cell(QString()), cell(QString()), cell(QString()), cell(QString()),
        cell(QString())};
    summary[0]->setData(-1, kDiskRole);
    summary[0]->setData(-1, kPartitionRole);
    m_pDiskModel->appendRow(summary);
    qint64 total = 0;
    qint64 free = 0;
    for (int d = 0; d < diskCount(); ++d) {
        const int number = f.int32(diskAt(d) + CFG_OFFSET(Disk, number));
        for (int q = 0; q < partitionCount(d); ++q) {
            const int at = partitionAt(d, q);
            const int type = f.int32(at);
            // Such a partition gets no row and no part in the totals. q still counts it, so the
            // partitions after it keep their true positions.
            if (type > 4)
                continue;
            const qint64 totalMb = f.int32(at + CFG_OFFSET(DiskPartition, totalMb));
            const qint64 freeMb = f.int32(at + CFG_OFFSET(DiskPartition, freeMb));
            // The first cell reads "disk-partition", both counted from 1: disk number 0 with q = 1
            // gives "1-2". onClickedTableViewDisk() takes this text apart again. The number is
            // widened before 1 is added, so the largest int does not overflow.
            QList<QStandardItem*> row = {
                cell(QStringLiteral("%1-%2").arg(static_cast<qint64>(number) + 1).arg(q + 1)),
                cell(typeText(type)),
                cell(f.int32(at + CFG_OFFSET(DiskPartition, status)) == 0 ? tr("Normal") : tr("Error")),
                cell(sizeText(totalMb)),
                cell(sizeText(freeMb)),
                cell(timeText(f, at + CFG_OFFSET(DiskPartition, recordStart))),
                cell(timeText(f, at + CFG_OFFSET(DiskPartition, recordEnd)))};
            row[0]->setData(d, kDiskRole);
            row[0]->setData(q, kPartitionRole);
            m_pDiskModel->appendRow(row);
            total += totalMb;
            free += freeMb;
        }
    }
    summary[3]->setText(sizeText(total));
    summary[4]->setText(sizeText(free));
    // The size columns keep their set width unless a sum (terabytes of disks) needs more.
    for (int c : {3, 4})
        m_table->setColumnWidth(
            c, std::max(m_table->columnWidth(c), static_cast<QAbstractItemView*>(m_table)->sizeHintForColumn(c)));
    // The old rows are gone, so a selection made on them must not steer an action on the new
    // table.
    m_selectedDiskNo = m_selectedPartition = m_selectedDiskIndex = -1;
    m_buttons[SnapshotDisk]->setVisible(f.flag(CFG_OFFSET(Storage, snapshotSupported)));
    // Has to be set before setInFlight(), which works out the buttons' state from it.
    m_actionsAllowed = f.flag(CFG_OFFSET(Storage, actionsAllowed));
    setInFlight(false);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Any result for this page's block releases the buttons, whether it reports success or failure.
void CDiskConfig::onNotifyUpdateResult(int nType, int nResult)
{
    if (nType == configId())
        setInFlight(false);
    CConfigPageBase::onNotifyUpdateResult(nType, nResult);
}

// Buttons are usable only when the device allows actions and no request is waiting, so both
// conditions are applied together here.
void CDiskConfig::setInFlight(bool inFlight)
{
    m_inFlight = inFlight;
    for (QToolButton* button : m_buttons)
        button->setEnabled(m_actionsAllowed && !inFlight);
}

void CDiskConfig::onClickedTableViewDisk(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The numbers stand in the first column, whichever cell of the row was clicked.
    const QModelIndex first = index.sibling(index.row(), 0);
    const QStringList parts = first.data().toString().split(QLatin1Char('-'));
    bool diskOk = false;
    bool partOk = false;
    const int disk = parts.value(0).toInt(&diskOk);
    const int partition = parts.value(1).toInt(&partOk);
    // The summary row "All" has no dash and yields a single part, so clicking it clears the
    // selection. A negative disk number brings a dash of its own, makes three parts and is turned
    // away too.
    if (parts.size() != 2 || !diskOk || !partOk || disk <= 0 || partition <= 0) {
        m_selectedDiskNo = m_selectedPartition = m_selectedDiskIndex = -1;
        return;
    }
    m_selectedDiskNo = disk - 1;
    m_selectedPartition = partition - 1;
    // This is the position in the block, which send() and the partition lookup need; the disk
    // number parsed above is only the device's label.
    m_selectedDiskIndex = first.data(kDiskRole).toInt();
}

// The upper bounds matter because both indexes are turned into offsets in the block.
bool CDiskConfig::hasSelection() const
{
    return m_selectedDiskNo >= 0 && m_selectedPartition >= 0 && m_selectedDiskIndex >= 0
        && m_selectedDiskIndex < kMaxDisks && m_selectedPartition < kMaxPartitions;
}

void CDiskConfig::act(const QString& question, Action action, int type)
{
    if (!hasSelection()) {
        FancyMessageBox::showMessage(tr("Please select a storage!"));
        return;
    }
    // The answer is the index of the button pressed: 0 is the first, Yes.
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), question, tr("Yes"), tr("No")) != 0)
        return;
    send(action, 0, 0, type);
}

void CDiskConfig::send(Action action, int recordMb, int snapshotMb, int type)
{
    // The block still carries the request that is under way, so a second one must not overwrite
    // it.
    if (m_inFlight)
        return;
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig(); // tells the operator; sends nothing
    CBlockFields f(block(), blockSize());
    // Clears the request area first, so nothing from an earlier action goes out with this one.
    f.setBytes(CFG_OFFSET(Storage, action), QByteArray(32, '\0'));
    f.setInt32(CFG_OFFSET(Storage, action), action);
    f.setInt32(CFG_OFFSET(Storage, diskIndex), m_selectedDiskIndex);
    // Partitioning concerns the disk as a whole, so the selected partition is not sent for it.
    f.setInt32(CFG_OFFSET(Storage, partition), action == Partition ? 0 : m_selectedPartition);
    f.setInt32(CFG_OFFSET(Storage, newType), type);
    f.setInt32(CFG_OFFSET(Storage, recordMb), recordMb);
    f.setInt32(CFG_OFFSET(Storage, snapshotMb), snapshotMb);
    // Set before the save: if the result came back during that call, setting it afterwards would
    // leave the buttons locked.
    setInFlight(true);
    // The operator may move to another device while waiting; the result is matched against this
    // one.
    m_actionDevice = selection().device;
    onSaveConfig();
}

void CDiskConfig::onClickedBtnReadWriteDisk()
{
    act(tr("This Operation will Set the Storage Equipment As Work Disk ,can be read or written"), SetType, 0);
}

void CDiskConfig::onClickedBtnSnapshotDisk()
{
    act(tr("This Operation will Set the Storage Equipment As Snapshot Disk, and Store Snapshot Only, Are You Sure to "
           "Execute?"),
        SetType, kSnapshot);
}

void CDiskConfig::onClickedBtnReadOnlyDisk()
{
    act(tr("This Operation will Set the Storage Equipment Read Only, All the Video Record will not be Covered, Are You "
           "Sure to Execute?"),
        SetType, kReadOnly);
}

void CDiskConfig::onClickedBtnRedundantDisk()
{
    // Type 3 is the code typeText() shows as Redundant.
    act(tr("This Operation will Set the Storage Equipment As Redundant Disk, and Store Redundancy Only, Are You Sure to "
           "Execute?"),
        SetType, 3);
}

void CDiskConfig::onClickedBtnFormatDisk()
{
    act(tr("This Operation Will Clear All Video Record In the Storage Equipment, Click Yes to Continue, Click No to "
           "Suspend"),
        Format, 0);
}

void CDiskConfig::onClickedBtnRecoverDisk()
{
    act(tr("Are You Sure to Execute?"), Recover, 0);
}

// Does not use act(), because the read-only check and the dialog have to come before the question.
void CDiskConfig::onClickedBtnPartitionDisk()
{
    if (!hasSelection()) {
        FancyMessageBox::showMessage(tr("Please select a storage!"));
        return;
    }
    const CBlockFields f(block(), blockSize());
    const int disk = m_selectedDiskIndex;
    bool readOnly = f.int32(partitionAt(disk, m_selectedPartition)) == kReadOnly;
    qint64 record = 0;
    qint64 snapshot = 0;
    for (int q = 0; q < partitionCount(disk); ++q) {
        const int at = partitionAt(disk, q);
        const int type = f.int32(at);
        // One read-only partition is enough to refuse, since the new division would affect the
        // entire disk.
        readOnly = readOnly || type == kReadOnly;
        if (type == kSnapshot)
            snapshot = f.int32(at + CFG_OFFSET(DiskPartition, totalMb));
        else
            record += f.int32(at + CFG_OFFSET(DiskPartition, totalMb));
    }
    if (readOnly) {
        FancyMessageBox::showMessage(tr("Just read the disk can not be partitioned"));
        return;
    }
    // The dialog's size members carry values both ways: they are filled before exec() and read
    // again once it is accepted.
    auto dialog = std::make_unique<CDiskPartitionWidget>();
    dialog->m_recPartitionSize = clampToInt(record);
    dialog->m_picPartitionSize = clampToInt(snapshot);
    dialog->m_totalSize = clampToInt(record + snapshot);
    if (dialog->exec() != QDialog::Accepted)
        return;
    if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), tr("Are You Sure to Execute?"), tr("Yes"),
                              tr("No"))
        != 0)
        return;
    send(Partition, dialog->m_recPartitionSize, dialog->m_picPartitionSize, 0);
}

void CDiskConfig::onUpdateSaveOpertionStorageInfoResult(long lDeviceID, int, int nConfigType, int nResult)
{
    // While an action is waiting, its own device counts, even if another is selected by now.
    if (lDeviceID != (m_inFlight ? m_actionDevice : selection().device) || nConfigType != configId())
        return;
    if (nResult > 0) {
        FancyMessageBox::showMessage(tr("Save success"));
        // The buttons wait for the table read again.
        emit getConfigByRefush(configId(), block(), blockSize());
        return;
    }
    if (nResult == cfg::ResultSavedNeedsReboot) {
        // The block still holds the action that send() wrote, and that decides which message fits.
        const int action = CBlockFields(block(), blockSize()).int32(CFG_OFFSET(Storage, action));
        const QString done = action == Partition ? tr("Partition success,Need to reboot!")
            : action == Format                   ? tr("Format has finished!")
                                                 : tr("Save success!");
        FancyMessageBox::showMessage(done);
        if (IDeviceConfigLogic* library = logic())
            library->rebootDeviceAfter(static_cast<int>(lDeviceID), done);
    } else if (nResult == PELK_ERR_NO_RIGHT) {
        FancyMessageBox::showMessage(CLogicTexts::noPowerText());
    } else if (nResult == PELK_ERR_TIMEOUT) {
        FancyMessageBox::showMessage(tr("Timeout"));
    } else {
        // 0 included: the library reports an unmapped device failure so.
        FancyMessageBox::showMessage(tr("Save config failed!"));
    }
    // Reached after a failure or a result that needs a reboot; plain success has returned above
    // with the buttons still locked.
    setInFlight(false);
}
