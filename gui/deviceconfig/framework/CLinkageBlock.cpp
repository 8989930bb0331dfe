/*
 * Shows one event linkage record in widgets and writes the operator's changes back into it. fill()
 * loads the record at m_at and has the guard remember what each widget shows. While the operator
 * works, the slots keep the item data of the channel and PTZ combos up to date, since the check
 * box, operation and number fields only show the selected channel. collect() then reads the item
 * data and the plain fields, and stores what the guard reports as changed. The weekly schedule
 * takes its own path: the period dialog's answer goes straight into the record.
 */
#include "CLinkageBlock.h"

#include "CAlarmPeriod.h"
#include "CConfigPageBase.h"
#include "ConfigLayouts.h"

#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {

// Offsets from the start of one record, so each use adds m_at, or m_periodAt for the dialog's
// answer.
constexpr int kRecordMask = CFG_OFFSET(EventLinkage, recordMask);
constexpr int kRecordDelay = CFG_OFFSET(EventLinkage, recordDelay);
constexpr int kTourMask = CFG_OFFSET(EventLinkage, tourMask);
constexpr int kSnapshotMask = CFG_OFFSET(EventLinkage, snapshotMask);
constexpr int kAlarmOutMask = CFG_OFFSET(EventLinkage, alarmOutMask);
constexpr int kInterval = CFG_OFFSET(EventLinkage, interval);
constexpr int kAlarmOutDelay = CFG_OFFSET(EventLinkage, alarmOutDelay);
constexpr int kPtz = CFG_OFFSET(EventLinkage, ptz);
constexpr int kSchedule = CFG_OFFSET(EventLinkage, schedule);

// The position in this table is the operation number stored in the record. The texts are only
// marked for translation here and translated where they are shown.
const char* const kOperations[] = {
    QT_TRANSLATE_NOOP("CLinkageBlock", "None"), QT_TRANSLATE_NOOP("CLinkageBlock", "Preset"),
    QT_TRANSLATE_NOOP("CLinkageBlock", "Cruise"), QT_TRANSLATE_NOOP("CLinkageBlock", "Pattern")};

QString operationName(int op)
{
    // An operation outside 0 to 3 is named like 0, which keeps the table index in range. Only the
    // text falls back; the number itself is not touched.
    return QCoreApplication::translate("CLinkageBlock", kOperations[op >= 0 && op <= 3 ? op : 0]);
}

QString channelText(int index, bool selected)
{
    QString text = QStringLiteral("%1%2").arg(QCoreApplication::translate("CLinkageBlock", "Channel")).arg(index + 1);
    if (selected)
        text += QLatin1Char(' ') + QCoreApplication::translate("CLinkageBlock", "Enable");
    return text;
}

// The selections of a channel combo, one byte per item: what the guard compares.
QByteArray selections(const QComboBox* combo)
{
    QByteArray bytes;
    for (int i = 0; i < combo->count(); ++i)
        bytes.append(combo->itemData(i, Qt::UserRole).toBool() ? '\1' : '\0');
    return bytes;
}

} // namespace

// The page is the parent of both this object and its widgets, so it deletes them. `row` moves on
// with each row built, and m_nextRow tells the page where its own rows can go on. The signals are
// connected last, when every widget the slots touch exists.
CLinkageBlock::CLinkageBlock(QWidget* page, QGridLayout* grid, int row, const Options& options)
    : QObject(page), m_page(page), m_options(options)
{
    m_period = new CAlarmPeriod(page);
    m_period->hide();

    m_periodLabel = new QLabel(tr("Period"), page);
    m_periodButton = new QToolButton(page);
    m_periodButton->setObjectName(options.periodButton);
    m_periodButton->setText(tr("Setting"));
    m_periodButton->setFixedSize(80, 25);
    grid->addWidget(m_periodLabel, row, 0);
    grid->addWidget(m_periodButton, row, 1);
    ++row;
    if (options.interval) {
        auto* label = new QLabel(tr("Interval"), page);
        m_interval = new QLineEdit(page);
        m_interval->setObjectName(QStringLiteral("lineEditInterval"));
        m_interval->setFixedWidth(80);
        m_interval->setContextMenuPolicy(Qt::NoContextMenu);
        m_interval->setValidator(new QIntValidator(0, 600, m_interval));
        auto* seconds = new QLabel(tr("Seconds"), page);
        grid->addWidget(label, row, 0);
        grid->addWidget(m_interval, row, 1);
        grid->addWidget(seconds, row, 2);
        m_intervalRow = {label, m_interval, seconds};
        ++row;
    }
    m_alarmOut = makeRow(grid, row++, QStringLiteral("AlarmOut"), tr("AlarmOut"), true, options.secondsAlarmOut);
    // Entry 1 of `extra` is the edit, by the order in which makeRow() lists the delay widgets.
    m_alarmOutDelay = qobject_cast<QLineEdit*>(m_alarmOut.extra.value(1));
    // The validator lets values below 10 be typed; collect() holds the lower limit.
    m_alarmOutDelay->setValidator(new QIntValidator(0, 3000, m_alarmOutDelay));
    m_record = makeRow(grid, row++, QStringLiteral("Record"), tr("Record"), true, options.secondsRecord);
    m_recordDelay = qobject_cast<QLineEdit*>(m_record.extra.value(1));
    m_recordDelay->setValidator(new QIntValidator(0, 300, m_recordDelay));
    m_snapshot = makeRow(grid, row++, QStringLiteral("Snapshot"), tr("Snapshot"), false, QString());
    m_tour = makeRow(grid, row++, QStringLiteral("Tour"), tr("Tour"), false, QString());

    m_ptzLabel = new QLabel(tr("PTZ Activation"), page);
    m_ptzLabel->setObjectName(QStringLiteral("labelPTZLink"));
    m_ptzChannel = new QComboBox(page);
    m_ptzChannel->setObjectName(QStringLiteral("comboBoxPTZActivitionChannel"));
    m_ptzChannel->setMinimumWidth(130);
    m_ptzOperation = new QComboBox(page);
    m_ptzOperation->setObjectName(QStringLiteral("comboBoxPTZActionOpr"));
    m_ptzOperation->setMinimumWidth(80);
    m_ptzNumber = new QLineEdit(page);
    m_ptzNumber->setObjectName(QStringLiteral("lineEditPTZActivitionParam"));
    m_ptzNumber->setFixedWidth(80);
    m_ptzNumber->setValidator(new QIntValidator(0, 255, m_ptzNumber));
    grid->addWidget(m_ptzLabel, row, 0);
    grid->addWidget(m_ptzChannel, row, 1);
    grid->addWidget(m_ptzOperation, row, 2);
    grid->addWidget(m_ptzNumber, row, 3);
    ++row;

    // Two rows of on/off actions.
    auto* first = new QWidget(page);
    auto* second = new QWidget(page);
    new QHBoxLayout(first);
    new QHBoxLayout(second);
    first->layout()->setContentsMargins(0, 0, 0, 0);
    second->layout()->setContentsMargins(0, 0, 0, 0);
    using L = cfg::EventLinkage;
    // One entry per on/off action: its holder row, widget names, text and the offset of its byte
    // in the record. The combo's name also serves as the guard key and decides in fill() which
    // capability shows the action.
    const struct {
        QWidget* holder;
        const char* label;
        const char* text;
        const char* combo;
        int offset;
    } actions[] = {
        {first, "labelShowMessage", QT_TR_NOOP("Show Message"), "comboBoxShowMessage",
         static_cast<int>(offsetof(L, showMessage))},
        {first, "labelSendEmail", QT_TR_NOOP("Send Email"), "comboBoxSendEmail",
         static_cast<int>(offsetof(L, sendEmail))},
        {first, "labelWriteLog", QT_TR_NOOP("Write Log"), "comboBoxWriteLog", static_cast<int>(offsetof(L, writeLog))},
        {second, "labelBuzzer", QT_TR_NOOP("Buzzer"), "comboBoxBuzzer", static_cast<int>(offsetof(L, buzzer))},
        {second, "labelFTP", QT_TR_NOOP("FTP"), "comboBoxFTP", static_cast<int>(offsetof(L, ftp))},
        {second, "labelPMS", QT_TR_NOOP("Phone Report"), "comboBoxPhoneReport",
         static_cast<int>(offsetof(L, phoneReport))},
    };
    for (const auto& a : actions) {
        QComboBox* combo = makeAction(a.holder, QString::fromLatin1(a.label), tr(a.text), QString::fromLatin1(a.combo));
        // The label is found again by the name makeAction() has just given it, so that name must
        // be unique within the page. a.combo points to a string literal and stays valid after this
        // local table is gone.
        m_actions.append({m_page->findChild<QLabel*>(QString::fromLatin1(a.label)), combo, a.offset, a.combo});
    }
    static_cast<QHBoxLayout*>(first->layout())->addStretch();
    static_cast<QHBoxLayout*>(second->layout())->addStretch();
    grid->addWidget(first, row++, 0, 1, 6);
    grid->addWidget(second, row++, 0, 1, 6);
    m_nextRow = row;

    // Selecting a channel shows its state in the check box, and ticking the box writes the state
    // into the selected item. The action combos need no slot because collect() reads them
    // directly.
    connect(m_alarmOut.combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLinkageBlock::onAlarmOutChannelSelected);
    connect(m_record.combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLinkageBlock::onRecordChannelSelected);
    connect(m_snapshot.combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLinkageBlock::onSnapshotChannelSelected);
    connect(m_tour.combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLinkageBlock::onTourChannelSelected);
    connect(m_alarmOut.enable, &QCheckBox::stateChanged, this, &CLinkageBlock::onAlarmOutEnableStatusChanged);
    connect(m_record.enable, &QCheckBox::stateChanged, this, &CLinkageBlock::onRecordEnableStatusChanged);
    connect(m_snapshot.enable, &QCheckBox::stateChanged, this, &CLinkageBlock::onSnapshotEnableStatusChanged);
    connect(m_tour.enable, &QCheckBox::stateChanged, this, &CLinkageBlock::onTourEnableStatusChanged);
    connect(m_ptzOperation, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLinkageBlock::onPTZActiveOprSelected);
    connect(m_ptzChannel, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLinkageBlock::onPTZActivitionChannelSelected);
    // textEdited, unlike textChanged, is not sent for setText(), so showing another channel's
    // number does not count as an edit of that channel.
    connect(m_ptzNumber, &QLineEdit::textEdited, this, &CLinkageBlock::onPTZActivitionParamEdit);
    connect(m_periodButton, &QToolButton::clicked, this, &CLinkageBlock::onBtnPeriodSetting);
    connect(m_period, &CAlarmPeriod::getAlarmPeriod, this, &CLinkageBlock::onGetAlarmPeriod);
}

CLinkageBlock::ChannelRow CLinkageBlock::makeRow(QGridLayout* grid, int row, const QString& name, const QString& text,
                                                 bool delay, const QString& secondsName)
{
    ChannelRow r;
    r.label = new QLabel(text, m_page);
    r.label->setObjectName(QStringLiteral("label") + name);
    r.combo = new QComboBox(m_page);
    r.combo->setObjectName(QStringLiteral("comboBox%1Channel").arg(name));
    r.combo->setMinimumWidth(130);
    r.enable = new QCheckBox(tr("Enable"), m_page);
    r.enable->setObjectName(QStringLiteral("checkBoxEnable") + name);
    grid->addWidget(r.label, row, 0);
    grid->addWidget(r.combo, row, 1);
    grid->addWidget(r.enable, row, 2);
    if (delay) {
        auto* delayLabel = new QLabel(tr("Delay"), m_page);
        delayLabel->setObjectName(QStringLiteral("labelDelay") + name);
        auto* edit = new QLineEdit(m_page);
        edit->setObjectName(QStringLiteral("lineEdit%1Delay").arg(name));
        edit->setFixedWidth(80);
        auto* seconds = new QLabel(tr("Seconds"), m_page);
        seconds->setObjectName(secondsName);
        grid->addWidget(delayLabel, row, 3);
        grid->addWidget(edit, row, 4);
        grid->addWidget(seconds, row, 5);
        // The order matters: the constructor takes the edit by its index, 1.
        r.extra = {delayLabel, edit, seconds};
    }
    return r;
}

QComboBox* CLinkageBlock::makeAction(QWidget* holder, const QString& labelName, const QString& text,
                                     const QString& comboName)
{
    auto* label = new QLabel(text, holder);
    label->setObjectName(labelName);
    label->setMinimumWidth(80);
    auto* combo = new QComboBox(holder);
    combo->setObjectName(comboName);
    combo->addItems({tr("OFF"), tr("ON")});
    holder->layout()->addWidget(label);
    holder->layout()->addWidget(combo);
    return combo;
}

QList<QWidget*> CLinkageBlock::widgets() const
{
    QList<QWidget*> all{m_periodLabel, m_periodButton, m_ptzLabel, m_ptzChannel, m_ptzOperation, m_ptzNumber};
    // Empty when the block was built without the interval row.
    all += m_intervalRow;
    for (const ChannelRow* row : {&m_alarmOut, &m_record, &m_snapshot, &m_tour}) {
        all << row->label << row->combo << row->enable;
        all += row->extra;
    }
    for (const Action& action : m_actions)
        all << action.label << action.combo;
    return all;
}

QString CLinkageBlock::ptzText(int channel, int op, const QString& number, bool withNumber)
{
    if (withNumber)
        return QStringLiteral("%1%2-%3-%4").arg(tr("Channel")).arg(channel + 1).arg(operationName(op), number);
    return QStringLiteral("%1%2-%3").arg(tr("Channel")).arg(channel + 1).arg(operationName(op));
}

// Rebuilds a channel combo from one mask byte per channel; any value but 0 counts as selected.
// clear() and the first addItem() change the current index, so itemSelected() runs during the
// refill and brings the check box in line. The guard is told last, when the items are complete.
// With a count of 0 it remembers an empty selection, and collectMask() then leaves the mask alone.
void CLinkageBlock::fillMask(ChannelRow& row, int maskAt, int count, const QString& key)
{
    row.combo->clear();
    for (int i = 0; i < count; ++i) {
        const bool selected = m_fields.byte(m_at + maskAt + i) != 0;
        row.combo->addItem(channelText(i, selected), selected);
    }
    row.combo->setCurrentIndex(0);
    m_guard.remember(key, selections(row.combo));
}

void CLinkageBlock::fill(const CBlockFields& fields, int at, const Caps& caps)
{
    // A schedule being edited belongs to the record it was opened for: a new reply closes the
    // dialog unapplied rather than let its answer land in another record.
    if (m_period->isVisible())
        m_period->reject();
    // fillRecord() passes this object's own m_fields and m_caps, so these may be self-assignments,
    // and clamping the counts a second time changes nothing. m_at has to be set before the first
    // read below, as every offset builds on it.
    m_fields = fields;
    m_at = at;
    m_periodAt = at;
    m_caps = caps;
    // The block holds 128 mask entries and 64 PTZ entries: no count a device sends offers more.
    m_caps.channels = std::clamp(caps.channels, 0, cfg::kMaxLinkageChannels);
    m_caps.outputs = std::clamp(caps.outputs, 0, cfg::kMaxAlarmOutputs);
    const int n = m_caps.channels;
    const int m = m_caps.outputs;
    // Keys of the former record must go: with fewer channels now, old PTZ keys would otherwise
    // remain.
    m_guard.clear();

    const auto showRow = [](ChannelRow& row, bool shown) {
        for (QWidget* w : QList<QWidget*>{row.label, row.combo, row.enable} + row.extra)
            w->setVisible(shown);
    };
    showRow(m_alarmOut, m >= 1);
    fillMask(m_alarmOut, kAlarmOutMask, m, QStringLiteral("alarmOut"));
    m_alarmOutDelay->setText(QString::number(m_fields.int32(m_at + kAlarmOutDelay)));
    m_guard.remember(QStringLiteral("alarmOutDelay"), m_alarmOutDelay->text());
    showRow(m_record, caps.record);
    fillMask(m_record, kRecordMask, n, QStringLiteral("record"));
    m_recordDelay->setText(QString::number(m_fields.int32(m_at + kRecordDelay)));
    m_guard.remember(QStringLiteral("recordDelay"), m_recordDelay->text());
    showRow(m_snapshot, caps.snapshot);
    fillMask(m_snapshot, kSnapshotMask, n, QStringLiteral("snapshot"));
    // A tour needs at least two channels to switch between.
    showRow(m_tour, n > 1);
    fillMask(m_tour, kTourMask, n, QStringLiteral("tour"));

    for (QWidget* w : {static_cast<QWidget*>(m_ptzLabel), static_cast<QWidget*>(m_ptzChannel),
                       static_cast<QWidget*>(m_ptzOperation)})
        w->setVisible(caps.ptz);
    // The operations first: refilled after the channels they would turn channel 1's into none.
    m_ptzOperation->clear();
    for (const char* op : kOperations)
        m_ptzOperation->addItem(QCoreApplication::translate("CLinkageBlock", op));
    m_ptzNumber->hide();
    // Emptying the combo reports index -1, which the slot ignores. The first item added becomes
    // the current one, and its slot call then sets the operation and shows the number field if
    // there is a number to edit.
    m_ptzChannel->clear();
    for (int i = 0; i < n; ++i) {
        // A PTZ entry is 8 bytes, the operation and then the number, so channel index 2 reads at
        // 16 and 20. Both are packed into one int as item data, operation in the high 16 bits:
        // operation 1 with number 5 becomes 0x10005. The unsigned casts keep a negative value from
        // the device from being shifted as a signed one.
        const int op = m_fields.int32(m_at + kPtz + 8 * i);
        const int number = m_fields.int32(m_at + kPtz + 8 * i + 4);
        const int data =
            static_cast<int>((static_cast<uint32_t>(op) << 16) | (static_cast<uint32_t>(number) & 0xFFFFu));
        m_ptzChannel->addItem(ptzText(i, op, QString::number(number & 0xFFFF), op != 0), data);
        // Remembers the packed value, so a change of either half makes collect() write both.
        m_guard.remember(QStringLiteral("ptz.%1").arg(i), data);
    }
    m_ptzChannel->setCurrentIndex(n > 0 ? 0 : -1);

    if (m_interval) {
        m_interval->setText(QString::number(m_fields.int32(m_at + kInterval)));
        m_guard.remember(QStringLiteral("interval"), m_interval->text());
    }
    for (const Action& action : m_actions) {
        bool shown = true;
        if (action.combo->objectName() == QLatin1String("comboBoxWriteLog"))
            shown = caps.writeLog;
        else if (action.combo->objectName() == QLatin1String("comboBoxPhoneReport"))
            shown = caps.phoneReport;
        else if (action.combo->objectName() == QLatin1String("comboBoxFTP"))
            shown = caps.ftp;
        else if (action.combo->objectName() == QLatin1String("comboBoxShowMessage"))
            shown = caps.showMessage;
        action.label->setVisible(shown);
        action.combo->setVisible(shown);
        // The combo holds OFF and ON only. A byte such as 2 leaves it without a selection; the
        // guard remembers -1, and the byte stays as it is until the operator picks an entry.
        action.combo->setCurrentIndex(m_fields.byte(m_at + action.offset));
        m_guard.remember(QString::fromLatin1(action.key), action.combo->currentIndex());
    }
    // The schedule is read only if the block holds all of it; otherwise the dialog gets a null
    // pointer. A temporary returned by bytes() lives until the end of this statement, so the
    // pointer holds for the call.
    m_period->setAlarmPeriod(m_fields.contains(m_at + kSchedule, CAlarmPeriod::kScheduleSize)
                                 ? m_fields.bytes(m_at + kSchedule, CAlarmPeriod::kScheduleSize).constData()
                                 : nullptr,
                             1);
}

// Stores the mask and its on flag together, and only after a change. An untouched row therefore
// keeps both as received, even where the flag and the mask disagree.
bool CLinkageBlock::collectMask(ChannelRow& row, int maskAt, int flagAt, const QString& key)
{
    if (!m_guard.changed(key, selections(row.combo)))
        return true;
    unsigned char mask[cfg::kMaskEntries];
    const bool any = CConfigPageBase::readChannelMask(mask, row.combo);
    m_fields.setBytes(m_at + maskAt, QByteArray(reinterpret_cast<const char*>(mask), sizeof mask));
    m_fields.setFlag(m_at + flagAt, any);
    return any;
}

// Works down the rows and stops at the first delay it refuses. What was stored before that stays
// in the record and the guard knows it, so the next call does not write it again.
bool CLinkageBlock::collect(bool intervalFirst)
{
    using L = cfg::EventLinkage;
    // Without the interval row m_interval is null, and the guard is not asked.
    const auto writeInterval = [this] {
        if (m_interval && m_guard.changed(QStringLiteral("interval"), m_interval->text()))
            m_fields.setInt32(m_at + kInterval, m_interval->text().toInt());
    };
    collectMask(m_alarmOut, kAlarmOutMask, static_cast<int>(offsetof(L, alarmOutOn)), QStringLiteral("alarmOut"));
    // Only a delay the operator can see is held to its range: a hidden row goes back as it came.
    if (!m_alarmOut.combo->isHidden()) {
        // Empty text reads as 0 and is refused; 10 and 3000 themselves pass. The check comes
        // before the guard, so a loaded value outside the range is refused too, even if the
        // operator never touched it.
        const int delay = m_alarmOutDelay->text().toInt();
        if (delay < 10) {
            FancyMessageBox::showMessage(tr("The time of alarmout delay must be more than the 10!"));
            return false;
        }
        if (delay > 3000) {
            FancyMessageBox::showMessage(tr("The time of alarmout delay must be less than the 3000!"));
            return false;
        }
        // Asked only after both checks, because a true answer makes the guard take the text as
        // stored. A refused delay must not be remembered that way.
        if (m_guard.changed(QStringLiteral("alarmOutDelay"), m_alarmOutDelay->text()))
            m_fields.setInt32(m_at + kAlarmOutDelay, delay);
    }
    collectMask(m_record, kRecordMask, static_cast<int>(offsetof(L, recordOn)), QStringLiteral("record"));
    // The order shows only when the record delay is refused: stored here, the interval is already
    // in the record by then.
    if (intervalFirst)
        writeInterval();
    // isHidden() tells whether the row itself was hidden by fill(). isVisible() would also be
    // false while a parent is not shown, and the check would be skipped.
    if (!m_record.combo->isHidden()) {
        const int delay = m_recordDelay->text().toInt();
        if (delay < 10) {
            FancyMessageBox::showMessage(tr("The time of record delay must be more than the 10!"));
            return false;
        }
        if (delay > 300) {
            FancyMessageBox::showMessage(tr("The time of record delay must be less than the 300!"));
            return false;
        }
        if (m_guard.changed(QStringLiteral("recordDelay"), m_recordDelay->text()))
            m_fields.setInt32(m_at + kRecordDelay, delay);
    }
    if (!intervalFirst)
        writeInterval();
    collectMask(m_snapshot, kSnapshotMask, static_cast<int>(offsetof(L, snapshotOn)), QStringLiteral("snapshot"));
    collectMask(m_tour, kTourMask, static_cast<int>(offsetof(L, tourOn)), QStringLiteral("tour"));
    for (int i = 0; i < m_ptzChannel->count() && i < cfg::kMaxLinkageChannels; ++i) {
        const int data = m_ptzChannel->itemData(i).toInt();
        if (!m_guard.changed(QStringLiteral("ptz.%1").arg(i), data))
            continue;
        // Undoes the packing of fill(): 0x10005 gives operation 1 and number 5.
        m_fields.setInt32(m_at + kPtz + 8 * i, data >> 16);
        m_fields.setInt32(m_at + kPtz + 8 * i + 4, data & 0xFFFF);
    }
    // Set by each collect() that gets this far, whether or not a widget changed.
    m_fields.setByte(m_at + static_cast<int>(offsetof(L, saved)), 1);
    for (const Action& action : m_actions) {
        if (m_guard.changed(QString::fromLatin1(action.key), action.combo->currentIndex()))
            m_fields.setFlag(m_at + action.offset, action.combo->currentIndex() != 0);
    }
    return true;
}

// The combo already stands on the new item when this runs. If the box flips, enableChanged()
// therefore writes the new item's own state back to it and leaves the previous channel alone.
// Index -1, sent when the combo is emptied, clears the box.
void CLinkageBlock::itemSelected(ChannelRow& row, int index)
{
    row.enable->setChecked(index >= 0 && row.combo->itemData(index, Qt::UserRole).toBool());
}

void CLinkageBlock::enableChanged(ChannelRow& row, int state)
{
    const int k = row.combo->currentIndex();
    // No current item, as while the combo is being refilled: there is nothing to write to.
    if (k < 0)
        return;
    row.combo->setItemText(k, channelText(k, state == Qt::Checked));
    row.combo->setItemData(k, state == Qt::Checked, Qt::UserRole);
}

void CLinkageBlock::onAlarmOutChannelSelected(int index)
{
    itemSelected(m_alarmOut, index);
}
void CLinkageBlock::onRecordChannelSelected(int index)
{
    itemSelected(m_record, index);
}
void CLinkageBlock::onSnapshotChannelSelected(int index)
{
    itemSelected(m_snapshot, index);
}
void CLinkageBlock::onTourChannelSelected(int index)
{
    itemSelected(m_tour, index);
}
void CLinkageBlock::onAlarmOutEnableStatusChanged(int state)
{
    enableChanged(m_alarmOut, state);
}
void CLinkageBlock::onRecordEnableStatusChanged(int state)
{
    enableChanged(m_record, state);
}
void CLinkageBlock::onSnapshotEnableStatusChanged(int state)
{
    enableChanged(m_snapshot, state);
}
void CLinkageBlock::onTourEnableStatusChanged(int state)
{
    enableChanged(m_tour, state);
}

void CLinkageBlock::onPTZActivitionChannelSelected(int index)
{
    if (index < 0)
        return;
    const int data = m_ptzChannel->itemData(index).toInt();
    m_ptzNumber->setText(QString::number(data & 0xFFFF));
    // Only the selection follows the item: the item's own data is not rewritten by this.
    const QSignalBlocker blocker(m_ptzOperation);
    const int op = data >> 16;
    // An operation the list lacks, say 7, shows as entry 0 with the number field hidden, while the
    // item still holds 7. Unblocked, this call could store 0 in the item, and the guard would
    // report a change nobody made.
    m_ptzOperation->setCurrentIndex(op >= 0 && op <= 3 ? op : 0);
    m_ptzNumber->setVisible(op >= 1 && op <= 3 && m_caps.ptz);
}

void CLinkageBlock::onPTZActiveOprSelected(int op)
{
    const int k = m_ptzChannel->currentIndex();
    if (op < 0 || k < 0)
        return;
    m_ptzNumber->setVisible(op != 0 && m_caps.ptz);
    // Only the high half changes; the number survives a change of operation. From 0x10005,
    // choosing entry 0 gives 0x00005, and choosing entry 2 after that gives 0x20005.
    const int data = m_ptzChannel->itemData(k).toInt();
    const int number = data & 0xFFFF;
    m_ptzNumber->setText(QString::number(number));
    m_ptzChannel->setItemText(k, ptzText(k, op, QString::number(number), op != 0));
    m_ptzChannel->setItemData(k, (op << 16) | number);
}

void CLinkageBlock::onPTZActivitionParamEdit(const QString& text)
{
    const int k = m_ptzChannel->currentIndex();
    const int op = m_ptzOperation->currentIndex();
    if (k < 0 || op < 0)
        return;
    m_ptzChannel->setItemText(k, ptzText(k, op, text, true));
    // Empty text is stored as number 0, though the item text shows it as typed.
    m_ptzChannel->setItemData(k, (op << 16) | (text.toInt() & 0xFFFF));
}

void CLinkageBlock::onBtnPeriodSetting()
{
    // Ties the dialog's answer to the record shown now. The schedule is loaded again at each
    // opening, so editing starts from what the record holds, including an earlier answer.
    m_periodAt = m_at;
    if (m_fields.contains(m_at + kSchedule, CAlarmPeriod::kScheduleSize))
        m_period->setAlarmPeriod(m_fields.bytes(m_at + kSchedule, CAlarmPeriod::kScheduleSize).constData(), 1);
    if (m_options.modal)
        m_period->exec();
    else
        m_period->show();
}

void CLinkageBlock::onGetAlarmPeriod()
{
    // Written at once and without the guard; collect() does not deal with the schedule.
    m_fields.setBytes(m_periodAt + kSchedule, m_period->workingSchedule());
}
