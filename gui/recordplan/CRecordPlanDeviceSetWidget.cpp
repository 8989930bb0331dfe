/*
 * Edits the assignment of device channels to record-plan channels in a table model that is the
 * working copy until saved. Each row carries a "device_channel" key in its first cell; the
 * handlers decide by that key, while most other cells are only for display. The first show fills
 * the model from the store, the tree's signal and the remove commands change it, and onBtnSave()
 * turns every row back into a record. m_currentRow, set by the table's signals, names the row that
 * an added device goes to.
 */
#include "recordplan/CRecordPlanDeviceSetWidget.h"

#include "recordplan/CenteredTextItem.h"
#include "liveview/CDeviceTreeWidget.h"
#include "recordplan/CRecordPlanDeviceSetTableView.h"
#include "recordplan/IRecordPlanStore.h"
#include "ground/IRecordPlanLogic.h"
#include "ground/FieldText.h"
#include "widgets/CMessageBox.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolButton>

#include <array>

namespace {

// Marks a row with no device. It has the same form as a real key, and splitKey() answers false for
// it.
const QString kUnconfiguredKey = QStringLiteral("-1_-1");

// False without a library or when the device is not known; callers must not read `info` then.
bool LookUp(IRecordPlanLogic* logic, long device, Pelk_DeviceInfo* info)
{
    return logic && logic->getDeviceInfo(static_cast<int>(device), info) > 0;
}

// One on each side of the buttons keeps them centred under the table.
QWidget* RowFiller(QWidget* parent)
{
    auto* filler = new QWidget(parent);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    filler->setFixedHeight(30);
    return filler;
}

} // namespace

CRecordPlanDeviceSetWidget::CRecordPlanDeviceSetWidget(IRecordPlanLogic* logic, const CDeviceTrees& devices,
                                                       QWidget* parent)
    : QWidget(parent), m_logic(logic), m_libraryStore(IRecordPlanStore::overLogic(logic))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(10);
    m_tree = new CDeviceTreeWidget(this, 8, devices);
    m_tree->setFixedWidth(220);
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(m_tree, 0, 0, 2, 1);

    // Starts without rows; they are made by fill() at the first show, so nothing is read from the
    // store while the window is being built.
    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels(
        {QString(), tr("Plan Channel No."), tr("Device Name"), tr("Channel"), tr("Mac"), tr("CloudID")});
    m_table = new CRecordPlanDeviceSetTableView(this);
    m_table->setModel(m_model);
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, column == 0 ? 30 : 120);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(m_table, 0, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RowFiller(this));
    auto* remove = new QToolButton(this);
    remove->setText(tr("Remove"));
    auto* save = new QToolButton(this);
    save->setText(tr("Save"));
    for (QToolButton* button : {remove, save}) {
        button->setFixedSize(90, 30);
        buttons->addWidget(button);
    }
    buttons->addWidget(RowFiller(this));
    grid->addLayout(buttons, 1, 1);

    connect(m_tree, &CDeviceTreeWidget::addDeviceToRecordPlan, this,
            &CRecordPlanDeviceSetWidget::onAddDeviceToRecordPlan);
    connect(remove, &QToolButton::clicked, this, &CRecordPlanDeviceSetWidget::onBtnRemove);
    connect(save, &QToolButton::clicked, this, &CRecordPlanDeviceSetWidget::onBtnSave);
    connect(m_table, &QTableView::clicked, this, &CRecordPlanDeviceSetWidget::onClickedDeviceSetTable);
    connect(m_table, &CRecordPlanDeviceSetTableView::rightClickedTable, this,
            &CRecordPlanDeviceSetWidget::onRightClickedDeviceSetTable);
    // The table handles mouse presses itself and does not pass them to QTableView, so this signal
    // is how a press reaches m_currentRow.
    connect(m_table, &CRecordPlanDeviceSetTableView::setCurrentTableRow, this,
            &CRecordPlanDeviceSetWidget::onSetCurrentTableRow);
}

// The flag limits loading to the first show. Loading again on a later show would throw away
// assignments not saved yet, since fill() starts by removing all rows.
void CRecordPlanDeviceSetWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loadPending)
        return;
    std::array<Pelk_RecordPlanDevice, kRows> records{};
    const int count = IRecordPlanStore::current(m_libraryStore.get())->allDevices(records.data(), kRows);
    fill(records.data(), count);
    m_loadPending = false;
}

// Channels count from 0 inside and from 1 on screen: channel 0 named "Gate" reads "Channel1:Gate"
// untranslated. Type 2 gets no name part. onBtnSave() splits this text at the colon to get the
// name back, so the two must change together.
QString CRecordPlanDeviceSetWidget::channelText(int channel, int deviceType, const QString& name)
{
    QString text = tr("Channel") + QString::number(channel + 1);
    if (deviceType != 2)
        text += QLatin1Char(':') + name;
    return text;
}

// Always builds kRows rows and merges the records into them by ID. The records must come in rising
// ID order without duplicates, because `next` moves on only when a record matches its row. A count
// of 0 leaves every row unconfigured.
void CRecordPlanDeviceSetWidget::fill(const Pelk_RecordPlanDevice* records, int count)
{
    m_model->removeRows(0, m_model->rowCount());
    int next = 0;
    for (int row = 0; row < kRows; ++row) {
        m_model->appendRow({new QStandardItem, CenteredTextItem(QString()), CenteredTextItem(QString()),
                            CenteredTextItem(QString()), CenteredTextItem(QString()), CenteredTextItem(QString())});
        QStandardItem* check = m_model->item(row, CheckColumn);
        check->setCheckable(true);
        check->setEditable(false);
        // Record IDs start at 1. With IDs 1 and 3, rows 0 and 2 are filled; row 1 finds ID 3
        // waiting instead of 2 and stays unconfigured.
        if (next >= count || records[next].ID != row + 1) {
            setUnconfigured(row);
            continue;
        }
        const Pelk_RecordPlanDevice& record = records[next++];
        Pelk_DeviceInfo info;
        const bool found = LookUp(m_logic, record.DeviceID, &info);
        QString name = FieldText::read(record.Name);
        if (!found)
            name += tr(" does not exist");
        // A device no longer known keeps its key and stored texts, so the operator can see what
        // was assigned. Its type cannot be read, so 2 stands in and the channel shows without a
        // name.
        setRow(row, QStringLiteral("%1_%2").arg(record.DeviceID).arg(record.RecordChannel), name,
               channelText(record.RecordChannel, found ? info.DeviceType : 2, FieldText::read(record.ChannelName)),
               FieldText::read(record.MAC), FieldText::read(record.CloudID));
    }
}

// The row must already exist with all its cells. The tick is left as it was; the key goes into the
// check cell, where keyOf() reads it.
void CRecordPlanDeviceSetWidget::setRow(int row, const QString& key, const QString& name, const QString& channel,
                                        const QString& mac, const QString& cloud)
{
    m_model->item(row, CheckColumn)->setData(key, ItemRole::RecordPlanKey);
    m_model->item(row, PlanColumn)->setText(tr("Plan Channel ") + QString::number(row + 1));
    m_model->item(row, NameColumn)->setText(name);
    m_model->item(row, ChannelColumn)->setText(channel);
    m_model->item(row, MacColumn)->setText(mac);
    m_model->item(row, CloudColumn)->setText(cloud);
}

void CRecordPlanDeviceSetWidget::setUnconfigured(int row)
{
    setRow(row, kUnconfiguredKey, tr("UnConfig"), QString(), QString(), QString());
}

// A row outside the table, such as -1, has no item and counts as unconfigured.
QString CRecordPlanDeviceSetWidget::keyOf(int row) const
{
    const QStandardItem* item = m_model->item(row, CheckColumn);
    return item ? item->data(ItemRole::RecordPlanKey).toString() : kUnconfiguredKey;
}

// "7_0" gives device 7, channel 0 and true. Both outputs are written even when the answer is false
// ("-1_-1" gives -1 and -1), so callers have to test the result before using them.
bool CRecordPlanDeviceSetWidget::splitKey(const QString& key, long* device, int* channel)
{
    const QStringList parts = key.split(QLatin1Char('_'));
    *device = parts.value(0).toLong();
    *channel = parts.value(1).toInt();
    return parts.size() == 2 && *device != -1 && *channel != -1;
}

// Puts a device channel into the current row of the model; the store sees it only at the next
// save. The checks run from the device (known, logged in) to the table (row selected, channel not
// yet used), and each refusal leaves the table as it was.
void CRecordPlanDeviceSetWidget::onAddDeviceToRecordPlan(long device, int channel, const QString& name)
{
    Pelk_DeviceInfo info;
    if (!LookUp(m_logic, device, &info))
        return;
    if (info.loginHandle <= 0) {
        FancyMessageBox::showMessage(tr("Device is not login,And can not add."));
        return;
    }
    if (m_currentRow < 0 || m_currentRow >= m_model->rowCount()) {
        FancyMessageBox::showMessage(tr("Please Select a Record Plan Channel."));
        return;
    }
    const QString key = QStringLiteral("%1_%2").arg(device).arg(channel);
    // One device channel may hold only one row. The scan includes the current row, so adding the
    // same channel to its own row again is refused too.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (keyOf(row) == key) {
            FancyMessageBox::showMessage(tr("This device's id has added."));
            return;
        }
    }
    long current = -1;
    int currentChannel = -1;
    Pelk_DeviceInfo existing;
    // Asks only when the row holds a device that is still known. An unconfigured row, or one whose
    // device is gone, is overwritten at once.
    if (splitKey(keyOf(m_currentRow), &current, &currentChannel) && LookUp(m_logic, current, &existing)) {
        const QString text =
            tr("Are you sure you override ") + m_model->item(m_currentRow, PlanColumn)->text() + tr(" Config");
        if (CMessageBox::question(QApplication::activeWindow(), tr("Prompt"), text, tr("Yes"), tr("No")) != 0)
            return;
    }
    setRow(m_currentRow, key, FieldText::read(info.Name), channelText(channel, info.DeviceType, name),
           FieldText::read(info.MAC), FieldText::read(info.CloudID));
}

// Takes the ticked rows out of the table altogether, unlike the menu command, which empties a row
// in place. Rows below move up, and as a save numbers records by row, their devices get lower plan
// channels.
void CRecordPlanDeviceSetWidget::onBtnRemove()
{
    QList<int> ticked;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->item(row, CheckColumn)->checkState() == Qt::Checked)
            ticked << row;
    if (ticked.isEmpty()) {
        FancyMessageBox::showMessage(tr("Please select device."));
        return;
    }
    // From the last row to the first: with rows 2 and 5 ticked, removing 2 first would move the
    // other to 4 and the wrong row would go.
    for (auto it = ticked.crbegin(); it != ticked.crend(); ++it)
        m_model->removeRow(*it);
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_model->item(row, PlanColumn)->setText(QString::number(row + 1));
}

// Writes one record per row, with the row number plus 1 as its ID, the numbering fill() expects
// back. Unconfigured rows are written too, with device and channel -1, and so is a row whose
// device cannot be looked up now.
void CRecordPlanDeviceSetWidget::onBtnSave()
{
    IRecordPlanStore* store = IRecordPlanStore::current(m_libraryStore.get());
    bool taken = true;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        Pelk_RecordPlanDevice record;
        record.ID = row + 1;
        long device = -1;
        int channel = -1;
        Pelk_DeviceInfo info;
        if (!splitKey(keyOf(row), &device, &channel) || !LookUp(m_logic, device, &info)) {
            record.DeviceID = -1;
            record.RecordChannel = -1;
            // addDevice() stands before `taken` so that it runs even after an earlier row failed;
            // the other way round, the first failure would skip all later rows.
            taken = store->addDevice(record) != 0 && taken;
            continue;
        }
        // Device data is read afresh from the library, not from the cells, so a device renamed
        // since the table was loaded is saved under its present name. Only the channel and its
        // name come from the row.
        record.DeviceID = info.ID;
        FieldText::copy(FieldText::read(info.Name), record.Name);
        FieldText::copy(FieldText::read(info.Address), record.Address);
        record.Port = info.Port;
        FieldText::copy(FieldText::read(info.CloudID), record.CloudID);
        FieldText::copy(FieldText::read(info.MAC), record.MAC);
        FieldText::copy(FieldText::read(info.UserName), record.UserName);
        FieldText::copy(FieldText::read(info.Password), record.Password);
        record.RecordChannel = channel;
        // "Channel1:Gate" yields "Gate". A text without a colon, as for type 2, is stored whole.
        const QStringList parts = m_model->item(row, ChannelColumn)->text().split(QLatin1Char(':'));
        FieldText::copy(parts.size() >= 2 ? parts[1] : parts.value(0), record.ChannelName);
        record.DeviceType = info.DeviceType;
        record.LoginType = info.LoginType;
        record.VendorType = info.Vendor;
        record.RecordLen = 10;
        record.AlarmRecordLen = 60;
        taken = store->addDevice(record) != 0 && taken;
    }
    // Success only when the store took every row.
    FancyMessageBox::showMessage(taken ? tr("Save Success!") : tr("Save Failed"));
}

void CRecordPlanDeviceSetWidget::onClickedDeviceSetTable(const QModelIndex& index)
{
    m_currentRow = index.row();
}

// -1 arrives when the press hits no row; adding a device then asks for a row first.
void CRecordPlanDeviceSetWidget::onSetCurrentTableRow(int row)
{
    m_currentRow = row;
}

// Offers the menu only on a configured row. The table reports the current row before it reports
// the right press, so the command, which works on m_currentRow, meets this same row.
void CRecordPlanDeviceSetWidget::onRightClickedDeviceSetTable(int row)
{
    long device = -1;
    int channel = -1;
    if (!splitKey(keyOf(row), &device, &channel))
        return;
    // One menu per right-click, freed when it closes.
    QMenu menu;
    menu.addAction(tr("Remove this Config"));
    connect(&menu, &QMenu::triggered, this, &CRecordPlanDeviceSetWidget::onRightClickedCommand);
    menu.exec(QCursor::pos());
}

// The menu has a single entry, so the action need not be looked at. The range is checked because
// onBtnRemove() can shorten the table without adjusting m_currentRow.
void CRecordPlanDeviceSetWidget::onRightClickedCommand(QAction*)
{
    if (m_currentRow < 0 || m_currentRow >= m_model->rowCount())
        return;
    setUnconfigured(m_currentRow);
}
