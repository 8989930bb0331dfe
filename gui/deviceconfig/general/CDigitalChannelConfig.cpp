/*
 * Edits the digital channels of a configuration block in place: switches, time and decode
 * settings, and each channel's list of remote devices. onUpdateConfig takes a reply, rebuilds the
 * lists and calls fillChannel to show one record; storeChannel writes changed fields back when
 * another channel is chosen or the page is saved. Table rows stand for the entries in use, tied to
 * them by kEntryRole, and the mode decides whether a check means the one chosen entry or a flag in
 * each. Adding, editing and deleting entries changes the block at once, as does the choice in
 * single link.
 */
#include "CDigitalChannelConfig.h"
#include "RemoteChannelEntry.h"

#include "CRemoteChannelDlg.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cstddef>

namespace {

// Places in the block, its channel records and their entries: offsetof of the configuration
// library's structures, where the device reads them.
using Block = ::DIGIT_CHANNEL_CONFIG_INFO;
using Record = ::DIGIT_CHANNEL_INFO;
// Casts the size_t of offsetof in one place, so that the results can be added to int positions
// without mixing signs.
#define DCC_AT(type, field) static_cast<int>(offsetof(type, field))
constexpr int kSyncLocked = DCC_AT(Block, syncLocked), kTimeModeValid = DCC_AT(Block, timeModeValid),
              kTimeModeSupported = DCC_AT(Block, timeModeSupported), kDecodeSupported = DCC_AT(Block, decodeSupported);
// The decode levels, decode values and time modes are arrays of 32-bit numbers, read at 4 * index.
// The last two have one element per channel and lie outside the channel records.
constexpr int kChannelCount = DCC_AT(Block, channelCount), kChannelOffset = DCC_AT(Block, channelOffset),
              kDecodeLevels = DCC_AT(Block, decodeLevels), kDecodeValue = DCC_AT(Block, decodeValue),
              kTimeMode = DCC_AT(Block, timeMode);
constexpr int kChannelRecordBytes = static_cast<int>(sizeof(Record));
// In a channel record.
constexpr int kEnable = DCC_AT(Record, enable), kConnectMode = DCC_AT(Record, connectMode),
              kTourInterval = DCC_AT(Record, tourInterval), kSingleConfigNo = DCC_AT(Record, singleConfigNo),
              kSyncTime = DCC_AT(Record, syncTime);
#undef DCC_AT
// In an entry.
using RemoteChannelEntry::kAddress, RemoteChannelEntry::kAddressBytes, RemoteChannelEntry::kConfigName,
    RemoteChannelEntry::kConfigNameBytes, RemoteChannelEntry::kDeviceType;
using RemoteChannelEntry::kEntryBytes;

constexpr int kEntryRole = Qt::UserRole + 1;  // the entry a row stands for
// Unset on a new row until applyLinkChecks runs for MulLink; storeTableChecks takes an unset role
// as a check not stored yet.
constexpr int kLoadedRole = Qt::UserRole + 2; // the row's check as the channel was shown

// Indexed by an entry's device type. Types 0, 3 and 5 share a name, so the text cannot lead back
// to the number, and applyLinkChecks treats type 3 differently from the others.
const char* const kDeviceTypes[] = {
    QT_TRANSLATE_NOOP("CDigitalChannelConfig", "IPC"), QT_TRANSLATE_NOOP("CDigitalChannelConfig", "DVR"),
    QT_TRANSLATE_NOOP("CDigitalChannelConfig", "HVR"), QT_TRANSLATE_NOOP("CDigitalChannelConfig", "IPC"),
    QT_TRANSLATE_NOOP("CDigitalChannelConfig", "NVR"), QT_TRANSLATE_NOOP("CDigitalChannelConfig", "IPC")};

// Text that is empty, not a number or too large for an int counts as 0, which the callers raise to
// the minimum of 10.
int tourValue(const QLineEdit* edit)
{
    bool ok = false;
    const int value = edit->text().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CDigitalChannelConfig::CDigitalChannelConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CDigitalChannelConfig"));
    setWindowTitle(QStringLiteral("CDigitalChannelConfig"));
    setConfigBuffer<char>(61, nullptr, kBlockSize);

    auto* grid = new QGridLayout(this);
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(tr(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        // The items come with each reply: the list grows to its longest one.
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return c;
    };
    m_channel = combo("comboBoxChannel");
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_syncLabel = label("labelSync", QT_TR_NOOP("Sync"));
    m_sync = new QCheckBox(this);
    m_sync->setObjectName(QStringLiteral("checkBoxSync"));
    m_time = combo("comboBoxTime");
    m_decodeLabel = label("labelDecode", QT_TR_NOOP("Decode"));
    m_decode = combo("comboBoxDecode");
    m_mode = combo("comboBoxMode");
    m_tourLabel = label("labelTourTime", QT_TR_NOOP("TourTime"));
    m_tour = new QLineEdit(this);
    m_tour->setObjectName(QStringLiteral("lineEditTourTime"));
    m_secLabel = label("labelSec", QT_TR_NOOP("Sec"));
    grid->addWidget(label("labelChannel", QT_TR_NOOP("Channel")), 0, 0);
    grid->addWidget(m_channel, 0, 1);
    grid->addWidget(m_enable, 0, 2);
    grid->addWidget(m_syncLabel, 1, 0);
    auto* syncBox = new QHBoxLayout;
    syncBox->addWidget(m_sync);
    syncBox->addWidget(m_time);
    grid->addLayout(syncBox, 1, 1);
    grid->addWidget(m_decodeLabel, 1, 2);
    grid->addWidget(m_decode, 1, 3);
    grid->addWidget(label("labelMode", QT_TR_NOOP("Mode")), 2, 0);
    grid->addWidget(m_mode, 2, 1);
    grid->addWidget(m_tourLabel, 2, 2);
    grid->addWidget(m_tour, 2, 3);
    grid->addWidget(m_secLabel, 2, 4);
    auto* listLabel = label("labelNetConfigList", QT_TR_NOOP("NetConfigList"));
    listLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(listLabel, 3, 0, 1, 6);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableViewNetConfigList"));
    grid->addWidget(m_table, 4, 0, 1, 6);
    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("toolButtonAdd"));
    m_add->setText(tr("Add"));
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("toolButtonDelete"));
    m_delete->setText(tr("Delete"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addLayout(buttons, 6, 0, 1, 6);
    // The fields keep their own width; the room to the right stays empty.
    grid->setColumnStretch(5, 1);

    m_remoteChannelDlg = new CRemoteChannelDlg(this, 0);
    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(
        {tr("No."), tr("Config Name"), tr("Device Type"), tr("IP Address"), tr("Remote Channel")});
    m_table->setModel(m_model);
    const int widths[] = {70, 100, 100, 100, 100};
    for (int i = 0; i < 5; ++i)
        m_table->setColumnWidth(i, widths[i]);
    for (int i = 0; i < 4; ++i)
        m_table->horizontalHeader()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sync->setChecked(false);
    // The index is the stored time mode, so the order must hold; applyLinkChecks also picks Zone
    // Time by its index, 3.
    m_time->addItems({tr("AuxOff"), tr("UTC Date"), tr("Local Time"), tr("Zone Time")});
    m_time->hide();

    connect(m_table, &QTableView::doubleClicked, this, &CDigitalChannelConfig::onDoubleClickedRow);
    connect(m_table, &QTableView::clicked, this, &CDigitalChannelConfig::onClickedRow);
    connect(m_channel, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDigitalChannelConfig::onChangedChannel);
    connect(m_mode, qOverload<int>(&QComboBox::currentIndexChanged), this, &CDigitalChannelConfig::onChangedMode);
    connect(m_add, &QToolButton::clicked, this, &CDigitalChannelConfig::onBtnAdd);
    connect(m_delete, &QToolButton::clicked, this, &CDigitalChannelConfig::onBtnDelete);
    connect(m_enable, &QCheckBox::stateChanged, this, &CDigitalChannelConfig::onSetBtnEnable);
    connect(m_tour, &QLineEdit::textChanged, this, &CDigitalChannelConfig::onTourTimeChanged);
    connect(m_tour, &QLineEdit::editingFinished, this, &CDigitalChannelConfig::onTourTimeEditingFinished);
    // The dialog receives these three updates through signals of the page, to which its slots are
    // tied here.
    connect(this, &CDigitalChannelConfig::updateDigRemoteChannelConfig, m_remoteChannelDlg,
            &CRemoteChannelDlg::onUpdateDeviceCofnig);
    connect(this, &CDigitalChannelConfig::updateDigRemoteChannelSearchDevice, m_remoteChannelDlg,
            &CRemoteChannelDlg::onUpdateSearchDevice);
    connect(this, &CDigitalChannelConfig::updateDigitalChannelModifyDeviceIP, m_remoteChannelDlg,
            &CRemoteChannelDlg::onUpdateModifyDeviceIP);
}

int CDigitalChannelConfig::channelCount() const
{
    // The block holds 64 channel records: a larger count never reaches past them.
    return std::clamp(CBlockFields(const_cast<char*>(block()), blockSize()).int32(kChannelCount), 0, kChannels);
}

// Maps the chosen channel item to the record on view. With 8 channels the data 0 to 7 are records
// of their own, while "All" carries 8 and falls back to record 0, as does an empty list.
int CDigitalChannelConfig::recordShown() const
{
    const int data = m_channel->currentData().toInt();
    return data >= 0 && data < channelCount() ? data : 0;
}

// Row and entry numbers differ, because the table skips free entries and puts new rows at the end.
// Go through here before touching the block for a row; a row outside the table gives -1.
int CDigitalChannelConfig::entryOfRow(int row) const
{
    if (row < 0 || row >= m_model->rowCount())
        return -1;
    return m_model->item(row, 0)->data(kEntryRole).toInt();
}

// An entry counts as used when the first byte of its address is set; its other fields play no
// part.
bool CDigitalChannelConfig::entryInUse(int channel, int entry) const
{
    const CBlockFields block(const_cast<char*>(this->block()), blockSize());
    return block.byte(entryAt(channel, entry) + kAddress) != 0;
}

// Builds the five cells of a row, unchecked and with only the number filled in; setRowTexts adds
// the rest once the row is in the model. kLoadedRole is left unset here.
QList<QStandardItem*> CDigitalChannelConfig::rowItems(int entry) const
{
    QList<QStandardItem*> row;
    // The entry's own number: a device that leaves gaps in its list shows them.
    auto* first = new QStandardItem(QString::number(entry + 1));
    first->setCheckable(true);
    first->setCheckState(Qt::Unchecked);
    first->setData(entry, kEntryRole);
    row.append(first);
    for (int i = 1; i < 5; ++i)
        row.append(new QStandardItem);
    for (QStandardItem* item : row) {
        item->setTextAlignment(Qt::AlignCenter);
        item->setEditable(false);
    }
    return row;
}

// The row must already be in the model, as its items are used without a null check. The last
// column is widened to 64 bits before 1 is added, so that the largest int32 cannot overflow.
void CDigitalChannelConfig::setRowTexts(int row, int channel, int entry)
{
    const CBlockFields block(this->block(), blockSize());
    const int at = entryAt(channel, entry);
    const int type = block.int32(at + kDeviceType);
    // A kind this page has no name for shows its number.
    const QString typeText = type >= 0 && type < 6 ? tr(kDeviceTypes[type]) : QString::number(type);
    m_model->item(row, 1)->setText(block.text(at + kConfigName, kConfigNameBytes));
    m_model->item(row, 2)->setText(typeText);
    m_model->item(row, 3)->setText(block.text(at + kAddress, kAddressBytes));
    m_model->item(row, 4)->setText(QString::number(static_cast<int64_t>(block.int32(at + 268)) + 1));
}

void CDigitalChannelConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields block(this->block(), blockSize());
    // Clearing and refilling the lists fires their index signals. While m_ready is false the
    // channel and mode slots return at once, instead of storing half-built widgets into the new
    // block.
    m_ready = false;
    m_syncLocked = block.flag(kSyncLocked);
    m_timeModeValid = block.flag(kTimeModeValid);
    m_deviceId = lDeviceID;
    const int count = channelCount();
    m_channel->clear();
    // The text is the number for the user, the data the record index: with an offset of 16, record
    // 0 reads 17.
    for (int i = 0; i < count; ++i)
        m_channel->addItem(QString::number(static_cast<int64_t>(i) + 1 + block.int32(kChannelOffset)), i);
    // "All" carries the count as its data, which is no valid record index; recordShown,
    // onChangedChannel and onSaveConfig tell it by that. A device with one channel gets no such
    // item.
    if (count != 1)
        m_channel->addItem(tr("All"), count);
    m_mode->clear();
    m_mode->addItems({tr("SingleLink"), tr("MulLink")});
    m_decode->clear();
    const bool decode = block.flag(kDecodeSupported);
    m_decodeLabel->setVisible(decode);
    m_decode->setVisible(decode);
    // The seven items must stay in step with the seven levels that fillChannel searches and
    // storeChannel reads by index.
    if (decode) {
        for (int i = 1; i <= 2; ++i)
            m_decode->addItem(tr("RealPriority") + QLatin1Char(' ') + QString::number(i));
        m_decode->addItem(tr("Middle"));
        for (int i = 1; i <= 4; ++i)
            m_decode->addItem(tr("FlowPriority") + QLatin1Char(' ') + QString::number(i));
    }
    const bool timeMode = block.flag(kTimeModeSupported);
    m_sync->setVisible(!timeMode);
    m_time->setVisible(timeMode);
    m_ready = true;
    m_curChannel = 0;
    fillChannel(0);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Shows record ch, which must be the one the channel box stands on, because applyLinkChecks takes
// its channel from recordShown(). The order counts: rows first, then their checks, then the
// enabled states, and the snapshot at the end.
void CDigitalChannelConfig::fillChannel(int ch)
{
    if (!m_ready || ch < 0 || ch >= kChannels)
        return;
    const CBlockFields block(this->block(), blockSize());
    const int record = recordAt(ch);
    m_timeLocked = false;
    m_enable->setChecked(block.flag(record + kEnable));
    m_sync->setChecked(block.flag(record + kSyncTime));
    if (m_timeModeValid)
        m_sync->setChecked(block.int32(kTimeMode + 4 * ch) > 0);
    // A mode other than 0 shows as MulLink. Its stored number stays until the user changes the
    // mode, since storeChannel writes changed fields only.
    const int mode = block.int32(record + kConnectMode) == 0 ? 0 : 1;
    {
        // The table is rebuilt below: the mode's own reaction would store the old rows.
        const QSignalBlocker blocker(m_mode);
        m_mode->setCurrentIndex(mode);
    }
    m_lastMode = mode;
    m_model->removeRows(0, m_model->rowCount());
    for (int j = 0; j < kEntries; ++j) {
        if (!entryInUse(ch, j))
            continue;
        m_model->appendRow(rowItems(j));
        setRowTexts(m_model->rowCount() - 1, ch, j);
    }
    m_time->setEnabled(true);
    // isHidden() tells whether the widget itself was hidden, so this also works before the page is
    // on screen, when isVisible() would be false for both.
    m_sync->setVisible(m_time->isHidden());
    applyLinkChecks(mode);
    if (m_decode->count() > 0) {
        // Finds the level whose bracket holds the value, given rising levels: if they begin 10,
        // 20, 30, a value of 15 selects index 1. A value above the last level matches none, and
        // the box keeps its index.
        const uint32_t v = block.uint32(kDecodeValue + 4 * ch);
        for (int k = 0; k < 7; ++k) {
            const uint32_t level = block.uint32(kDecodeLevels + 4 * k);
            if (v <= level && (k == 0 || v > block.uint32(kDecodeLevels + 4 * (k - 1)))) {
                m_decode->setCurrentIndex(k);
                break;
            }
        }
    }
    // Called directly because stateChanged stays silent when the box already had this state, and
    // after applyLinkChecks because that settles m_timeLocked.
    onSetBtnEnable(m_enable->checkState());
    if (m_timeModeValid) {
        // A stored mode off the list shows as no choice (-1). Its number stays in the block as
        // long as the box is not changed.
        const int time = block.int32(kTimeMode + 4 * ch);
        m_time->setCurrentIndex(time >= 0 && time < m_time->count() ? time : -1);
    }
    // Sets up the memory that onClickedRow compares with: the rows' checks in single link, all
    // zero in MulLink.
    for (int i = 0; i < 64; ++i)
        m_checkMemory[static_cast<std::size_t>(ch)][static_cast<std::size_t>(i)] = 0;
    if (mode == 0)
        for (int r = 0; r < m_model->rowCount() && r < 64; ++r)
            m_checkMemory[static_cast<std::size_t>(ch)][static_cast<std::size_t>(r)] =
                m_model->item(r, 0)->checkState() == Qt::Checked;
    // Must come last: a widget set after the snapshot would look like an edit by the user.
    rememberChannel(ch);
}

// Sets the checks from the block, so edited checks must be stored before this runs. In MulLink the
// flag at the start of each entry gives its row's check; in single link the one entry numbered in
// the record is checked. A checked entry of device type 3 disables the time box and sets it to
// Zone Time.
void CDigitalChannelConfig::applyLinkChecks(int mode)
{
    const CBlockFields block(this->block(), blockSize());
    const int ch = recordShown();
    const int record = recordAt(ch);
    const bool multi = mode != 0;
    m_tourLabel->setVisible(multi);
    m_tour->setVisible(multi);
    m_secLabel->setVisible(multi);
    bool lock = false;
    if (multi) {
        m_tour->setText(QString::number(block.int32(record + kTourInterval)));
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const int entry = entryOfRow(r);
            const bool on = block.flag(entryAt(ch, entry));
            m_model->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            m_model->item(r, 0)->setData(on, kLoadedRole);
            lock = lock || (on && block.int32(entryAt(ch, entry) + kDeviceType) == 3);
        }
    } else {
        // A number outside 1 to 32 chooses no entry and reads none.
        const int chosen = block.int32(record + kSingleConfigNo) - 1;
        // The stored number counts from 1: a 3 checks the row standing for entry 2, and a 0 checks
        // none.
        for (int r = 0; r < m_model->rowCount(); ++r) {
            const bool on = chosen >= 0 && chosen < kEntries && entryOfRow(r) == chosen;
            m_model->item(r, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            lock = lock || (on && block.int32(entryAt(ch, chosen) + kDeviceType) == 3);
        }
    }
    if (lock) {
        m_time->setEnabled(false);
        m_time->setCurrentIndex(3);
        m_timeLocked = true;
    }
}

void CDigitalChannelConfig::rememberChannel(int ch)
{
    // Drops the previous channel's values, so that later comparisons are with this channel alone.
    m_guard.clear();
    m_guard.remember(QStringLiteral("channel"), ch);
    m_guard.remember(QStringLiteral("enable"), m_enable->isChecked());
    m_guard.remember(QStringLiteral("sync"), m_sync->isChecked());
    m_guard.remember(QStringLiteral("time"), m_time->currentIndex());
    m_guard.remember(QStringLiteral("decode"), m_decode->currentIndex());
    m_guard.remember(QStringLiteral("mode"), m_mode->currentIndex());
    m_guard.remember(QStringLiteral("tour"), m_tour->text());
}

// Writes the fields that differ from the snapshot, so untouched values stay as the device sent
// them, even those the widgets cannot show exactly. The channel passed must be m_curChannel, since
// storeTableChecks writes to that one.
void CDigitalChannelConfig::storeChannel(int ch)
{
    if (ch == channelCount() || ch < 0 || ch >= kChannels)
        return;
    CBlockFields block(this->block(), blockSize());
    const int record = recordAt(ch);
    if (m_guard.changed(QStringLiteral("enable"), m_enable->isChecked()))
        block.setFlag(record + kEnable, m_enable->isChecked());
    if (m_timeModeValid) {
        if (m_guard.changed(QStringLiteral("time"), m_time->currentIndex())) {
            // The sync flag follows the time mode: AuxOff, index 0, clears it and the later items
            // set it.
            block.setFlag(record + kSyncTime, m_time->currentIndex() > 0);
            block.setInt32(kTimeMode + 4 * ch, m_time->currentIndex());
        }
    } else if (m_guard.changed(QStringLiteral("sync"), m_sync->isChecked())) {
        block.setFlag(record + kSyncTime, m_sync->isChecked());
    }
    if (m_guard.changed(QStringLiteral("mode"), m_mode->currentIndex()))
        block.setInt32(record + kConnectMode, m_mode->currentIndex());
    // An unchanged choice keeps a value lying between two levels; a new choice stores the level
    // itself.
    if (m_decode->currentIndex() >= 0 && m_guard.changed(QStringLiteral("decode"), m_decode->currentIndex()))
        block.setUint32(kDecodeValue + 4 * ch, block.uint32(kDecodeLevels + 4 * m_decode->currentIndex()));
    storeTableChecks(m_lastMode);
}

// The mode passed is the one the checks were made in, which may not be the one the box shows:
// onChangedMode calls this for the old mode after the box has moved on.
void CDigitalChannelConfig::storeTableChecks(int mode)
{
    if (mode == 0)
        return; // single link writes its choice when it is clicked
    CBlockFields block(this->block(), blockSize());
    // Not recordShown(): on a channel change the box already stands on the new channel, while the
    // rows still belong to m_curChannel.
    const int ch = m_curChannel;
    if (ch < 0 || ch >= kChannels)
        return;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        QStandardItem* item = m_model->item(r, 0);
        const bool on = item->checkState() == Qt::Checked;
        // A row added since the checks were last set has no kLoadedRole, and its check is written
        // whether on or off.
        if (on != item->data(kLoadedRole).toBool() || !item->data(kLoadedRole).isValid()) {
            block.setByte(entryAt(ch, entryOfRow(r)), on ? 1 : 0);
            // The block holds this check now: a later uncheck back to the load is a change again.
            item->setData(on, kLoadedRole);
        }
    }
    if (m_guard.changed(QStringLiteral("tour"), m_tour->text())) {
        // The text may be stored while still below the minimum, so the limit is applied here too;
        // an empty field counts as 0 and becomes 10.
        if (tourValue(m_tour) < 10)
            m_tour->setText(QStringLiteral("10"));
        // With no rows in the table the interval is not written.
        if (m_model->rowCount() > 0)
            block.setInt32(recordAt(ch) + kTourInterval, tourValue(m_tour));
        m_guard.remember(QStringLiteral("tour"), m_tour->text());
    }
}

void CDigitalChannelConfig::onChangedChannel(int index)
{
    if (!m_ready || index < 0)
        return;
    const int data = m_channel->itemData(index).toInt();
    if (data == channelCount()) {
        // "All": record 0 is shown and edited; the channel shown before keeps what it stored.
        m_curChannel = 0;
        fillChannel(0);
        return;
    }
    // Has to run before m_curChannel moves, as storeTableChecks writes to that channel, and before
    // fillChannel replaces what the widgets hold.
    storeChannel(m_curChannel);
    m_curChannel = data;
    fillChannel(data);
}

// Redraws the checks for the new mode from the block. The old mode's checks are stored first,
// because applyLinkChecks would overwrite them. The mode number itself is written later, by
// storeChannel.
void CDigitalChannelConfig::onChangedMode(int index)
{
    if (!m_ready || index < 0)
        return;
    if (index != m_lastMode) {
        storeTableChecks(m_lastMode);
        m_lastMode = index;
    }
    const bool wasLocked = m_timeLocked;
    m_timeLocked = false;
    m_time->setEnabled(true);
    applyLinkChecks(index);
    m_timeLocked = wasLocked;
    const int ch = recordShown();
    // The memory restarts from the checks just set; for MulLink it is zeroed.
    for (int r = 0; r < m_model->rowCount() && r < 64; ++r)
        m_checkMemory[static_cast<std::size_t>(ch)][static_cast<std::size_t>(r)] =
            index == 0 && m_model->item(r, 0)->checkState() == Qt::Checked;
    // applyLinkChecks may have put the record's interval into the field. That is no edit, so the
    // snapshot follows it.
    m_guard.remember(QStringLiteral("tour"), m_tour->text());
}

// Makes the check boxes act as one choice in single link. The box has already toggled when the
// click arrives, so a row differing from the memory tells a click on a box from one elsewhere in
// the row, which just selects it for Delete.
void CDigitalChannelConfig::onClickedRow(const QModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0 || !index.model())
        return;
    m_selectedRow = index.row();
    if (m_mode->currentIndex() > 0)
        return;
    const int ch = recordShown();
    auto& memory = m_checkMemory[static_cast<std::size_t>(ch)];
    int changed = -1;
    for (int r = 0; r < m_model->rowCount() && r < 64; ++r) {
        const bool on = m_model->item(r, 0)->checkState() == Qt::Checked;
        if (on != (memory[static_cast<std::size_t>(r)] != 0)) {
            changed = r;
            break;
        }
    }
    if (changed < 0)
        return;
    const bool nowChecked = m_model->item(changed, 0)->checkState() == Qt::Checked;
    // The other rows are cleared in table and memory alike; if the two drifted apart, the next
    // click would find a change that was not made.
    for (int r = 0; r < m_model->rowCount() && r < 64; ++r) {
        if (r != m_selectedRow) {
            m_model->item(r, 0)->setCheckState(Qt::Unchecked);
            memory[static_cast<std::size_t>(r)] = 0;
        }
    }
    if (m_selectedRow < 64)
        memory[static_cast<std::size_t>(m_selectedRow)] = nowChecked ? 1 : 0;
    // Checking the row of entry 4 stores 5; unchecking it stores 0, for no choice.
    CBlockFields(block(), blockSize())
        .setInt32(recordAt(ch) + kSingleConfigNo, nowChecked ? entryOfRow(m_selectedRow) + 1 : 0);
}

void CDigitalChannelConfig::onSetBtnEnable(int state)
{
    QWidget* controls[] = {m_sync, m_decode, m_mode, m_table, m_add, m_delete, m_tour};
    for (QWidget* w : controls)
        w->setEnabled(state != 0);
    // Enabling the channel must not free a time box that applyLinkChecks has locked.
    m_time->setEnabled(state != 0 && !m_timeLocked);
    // Comes after the loop, which has just enabled m_sync along with the other controls.
    if (state != 0 && m_syncLocked)
        m_sync->setEnabled(false);
}

// Caps the value during typing. setText fires this slot once more with 600, which is not above the
// limit, so it ends there. The minimum waits for the end of editing, or the 1 of 15 would turn
// into 10 at once.
void CDigitalChannelConfig::onTourTimeChanged(const QString& text)
{
    if (text.toInt() > 600)
        m_tour->setText(QStringLiteral("600"));
}

// A pasted number too large for an int reads as 0, so it ends as 10 and not as 600.
void CDigitalChannelConfig::onTourTimeEditingFinished()
{
    const int value = tourValue(m_tour);
    if (value > 600)
        m_tour->setText(QStringLiteral("600"));
    else if (value < 10)
        m_tour->setText(QStringLiteral("10"));
}

void CDigitalChannelConfig::onBtnAdd()
{
    const int ch = recordShown();
    int slot = -1;
    // The first free entry is taken, so gaps fill up before the end: with entries 0 and 2 in use
    // the new device becomes entry 1, though its row goes to the bottom of the table.
    for (int j = 0; j < kEntries && slot < 0; ++j)
        if (!entryInUse(ch, j))
            slot = j;
    if (slot < 0) {
        FancyMessageBox::showMessage(tr("A channel holds at most 32 remote devices"));
        return;
    }
    m_remoteChannelDlg->setRemoteConfig(nullptr, m_model->rowCount(), 0, m_deviceId, ch);
    if (m_remoteChannelDlg->exec() != QDialog::Accepted)
        return;
    QByteArray entry(kEntryBytes, '\0');
    m_remoteChannelDlg->getRemoteConfig(entry.data());
    // Without an address the entry would count as free while a row stood for it.
    if (entry.at(kAddress) == '\0')
        return;
    CBlockFields(block(), blockSize()).setBytes(entryAt(ch, slot), entry);
    m_model->appendRow(rowItems(slot));
    setRowTexts(m_model->rowCount() - 1, ch, slot);
}

void CDigitalChannelConfig::onDoubleClickedRow(const QModelIndex& index)
{
    if (!index.isValid() || index.row() < 0 || index.column() < 0)
        return;
    const int row = index.row();
    const int entryIndex = entryOfRow(row);
    if (entryIndex < 0)
        return;
    const int ch = recordShown();
    m_remoteChannelDlg->setRemoteConfig(block() + entryAt(ch, entryIndex), 0, 0, m_deviceId, ch);
    if (m_remoteChannelDlg->exec() != QDialog::Accepted)
        return;
    // The result is fetched into a buffer of its own and replaces the whole entry once it is known
    // to hold an address.
    QByteArray entry(kEntryBytes, '\0');
    m_remoteChannelDlg->getRemoteConfig(entry.data());
    if (entry.at(kAddress) == '\0')
        return;
    CBlockFields(block(), blockSize()).setBytes(entryAt(ch, entryIndex), entry);
    setRowTexts(row, ch, entryIndex);
}

// Deletes the entry of the row last clicked and closes the gaps in the list. With entries 0, 2 and
// 5 in use, deleting 2 leaves the old 0 and 5 as 0 and 1, and a single link number of 6 becomes 2.
void CDigitalChannelConfig::onBtnDelete()
{
    if (m_selectedRow < 0 || m_selectedRow >= m_model->rowCount())
        return;
    const int ch = recordShown();
    const int removed = entryOfRow(m_selectedRow);
    CBlockFields block(this->block(), blockSize());
    const int chosen = block.int32(recordAt(ch) + kSingleConfigNo) - 1;
    // The entries left move up in order; the one chosen for single link stays chosen.
    QList<QByteArray> kept;
    int newChosen = -1;
    QHash<int, int> moved;
    for (int j = 0; j < kEntries; ++j) {
        if (j == removed || !entryInUse(ch, j))
            continue;
        if (j == chosen)
            newChosen = static_cast<int>(kept.size());
        moved.insert(j, static_cast<int>(kept.size()));
        kept.append(block.bytes(entryAt(ch, j), kEntryBytes));
    }
    // Places past the kept entries are zeroed; that clears their addresses and so marks them free.
    for (int j = 0; j < kEntries; ++j)
        block.setBytes(entryAt(ch, j), j < kept.size() ? kept[j] : QByteArray(kEntryBytes, '\0'));
    if (chosen == removed)
        block.setInt32(recordAt(ch) + kSingleConfigNo, 0);
    else if (newChosen >= 0)
        block.setInt32(recordAt(ch) + kSingleConfigNo, newChosen + 1);
    auto& memory = m_checkMemory[static_cast<std::size_t>(ch)];
    // The memory goes by row, so it closes up as the table does; otherwise the next click would
    // see a change in a row that was not touched.
    for (int r = m_selectedRow; r + 1 < 64; ++r)
        memory[static_cast<std::size_t>(r)] = memory[static_cast<std::size_t>(r + 1)];
    m_model->removeRow(m_selectedRow);
    // Checks not yet stored stay on their items, and the new entry numbers make storeTableChecks
    // write them to the moved entries.
    for (int r = 0; r < m_model->rowCount(); ++r)
        m_model->item(r, 0)->setData(moved.value(entryOfRow(r), -1), kEntryRole);
    // Another delete needs a new click, so pressing the button twice does not remove the row that
    // moved up.
    m_selectedRow = -1;
}

void CDigitalChannelConfig::onSaveConfig()
{
    // With no block loaded there are no fields to collect, and the base class handles the request
    // alone.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    const int count = channelCount();
    if (m_channel->currentData().toInt() == count) {
        // Comes before the copy is taken, so that the other channels receive the latest edits to
        // record 0.
        storeChannel(0);
        CBlockFields block(this->block(), blockSize());
        const QByteArray first = block.bytes(recordAt(0), kChannelRecordBytes);
        // "All" copies record 0 to the channels the device has, and to no record beyond.
        for (int j = 1; j < count; ++j) {
            block.setBytes(recordAt(j), first);
            // The decode value and time mode lie outside the records, so copying the record does
            // not carry them along.
            block.setInt32(kDecodeValue + 4 * j, block.int32(kDecodeValue));
            block.setInt32(kTimeMode + 4 * j, block.int32(kTimeMode));
        }
    } else {
        storeChannel(m_curChannel);
    }
    CConfigPageBase::onSaveConfig();
}
