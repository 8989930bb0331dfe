/*
 * Fills the page's widgets from its configuration block and merges the user's edits back into that
 * block before the base class saves it. An accepted reply rebuilds the list of offered events,
 * then selecting one loads its enable flag, linkage flags and extras. One set of widgets serves
 * whichever event is shown, so m_shownEvent says whose values they hold and m_guard what those
 * were at load. Saving writes only that event's changed fields. Event numbers 0 to 4 tie the event
 * table, the offsets and the special cases for 1, 3 and 4 together.
 */
#include "CExceptionHandling.h"

#include "CBlockFields.h"
#include "CDeviceConfigPanel.h"
#include "ConfigIdSizes.h"
#include "ConfigLayouts.h"
#include "PageButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

using L = cfg::EventLinkage;

// An event's number is its index here, and it travels as the list entry's item data. The list
// position can differ: with byte 9 clear, event 0 is left out and event 1 stands at index 0.
const struct {
    const char* text;
    // Byte of the block that is nonzero when the event is offered.
    int offeredByte;
} kEvents[] = {
    {QT_TRANSLATE_NOOP("CExceptionHandling", "Storage Device Not Exist"), 9},
    {QT_TRANSLATE_NOOP("CExceptionHandling", "Storage Space Lack Alarm"), 8},
    {QT_TRANSLATE_NOOP("CExceptionHandling", "Storage Failure"), 7},
    {QT_TRANSLATE_NOOP("CExceptionHandling", "IP Conflict"), 5},
    {QT_TRANSLATE_NOOP("CExceptionHandling", "Network Abort"), 6},
};
// The order of the list: the number each entry carries.
const int kListOrder[] = {0, 1, 2, 3, 4};

} // namespace

// Maps an event number to the block offsets of its enable flag and of its linkage record. Load and
// save both go through here, so they address the same bytes. The default branch serves number 4; a
// new event needs its own case, or it would share that one's fields.
CExceptionHandling::Event CExceptionHandling::eventOf(int number)
{
    switch (number) {
    case 0:
        return {CFG_OFFSET(Exception, noDiskEnable), CFG_OFFSET(Exception, noDisk)};
    case 1:
        return {CFG_OFFSET(Exception, lowSpaceEnable), CFG_OFFSET(Exception, lowSpace)};
    case 2:
        return {CFG_OFFSET(Exception, storageFailureEnable), CFG_OFFSET(Exception, storageFailure)};
    case 3:
        return {CFG_OFFSET(Exception, ipConflictEnable), CFG_OFFSET(Exception, ipConflict)};
    default:
        return {CFG_OFFSET(Exception, netAbortEnable), CFG_OFFSET(Exception, netAbort)};
    }
}

CExceptionHandling::CExceptionHandling(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CExceptionHandling"));
    setConfigBuffer<char>(cfg::IdException, nullptr, cfg::blockSize(cfg::IdException));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(40, 40, 40, 40);
    grid->setSpacing(6);
    grid->setVerticalSpacing(15);
    m_eventLabel = new QLabel(tr("Event"), this);
    m_eventLabel->setObjectName(QStringLiteral("labelEventTag"));
    m_events = new QComboBox(this);
    m_events->setObjectName(QStringLiteral("comboBoxExceptionHandlingEvent"));
    m_events->setMinimumWidth(200);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    grid->addWidget(m_eventLabel, 0, 0);
    grid->addWidget(m_events, 0, 1, 1, 2);
    grid->addWidget(m_enable, 0, 4);
    auto* lowerLabel = new QLabel(tr("Lower Limit"), this);
    lowerLabel->setObjectName(QStringLiteral("labelLowerLimit"));
    m_lowerLimit = new QLineEdit(this);
    m_lowerLimit->setObjectName(QStringLiteral("lineEditLowerLimit"));
    m_lowerLimit->setFixedWidth(100);
    // The validator restricts typing only; a value loaded with setText is shown as the block holds
    // it.
    m_lowerLimit->setValidator(new QIntValidator(0, 100, m_lowerLimit));
    auto* percent = new QLabel(QStringLiteral("%"), this);
    percent->setObjectName(QStringLiteral("labelPercent"));
    grid->addWidget(lowerLabel, 1, 0);
    grid->addWidget(m_lowerLimit, 1, 1);
    grid->addWidget(percent, 1, 2);
    m_lowerLimitRow = {lowerLabel, m_lowerLimit, percent};
    const auto box = [this, grid](int row, const char* name, const QString& text) {
        auto* b = new QCheckBox(text, this);
        b->setObjectName(QString::fromLatin1(name));
        grid->addWidget(b, row, 0, 1, 2);
        return b;
    };
    m_screenTip = box(2, "checkBoxScreenTip", tr("Screen Tip"));
    m_buzzer = box(3, "checkBoxBusser", tr("Buzzer"));
    m_writeLog = box(4, "checkBoxWriteLog", tr("WriteLog"));
    m_email = box(5, "checkBoxSendEmail", tr("Send Email"));
    m_phone = box(6, "checkBoxPMS", tr("Phone Report"));
    // The box stays hidden but is still loaded and compared like the others, so the stored log
    // flag survives a save.
    m_writeLog->hide();
    m_recordLabel = new QLabel(tr("Record"), this);
    m_recordLabel->setObjectName(QStringLiteral("labelRecord"));
    m_recordChannels = new QComboBox(this);
    m_recordChannels->setObjectName(QStringLiteral("comboBoxRecordChannel"));
    m_recordEnable = new QCheckBox(tr("Enable"), this);
    m_recordEnable->setObjectName(QStringLiteral("checkBoxEnableRecord"));
    grid->addWidget(m_recordLabel, 7, 0);
    grid->addWidget(m_recordChannels, 7, 1);
    grid->addWidget(m_recordEnable, 7, 2);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(5, 1);
    QHBoxLayout* buttons = pagebuttons::build(this, &CExceptionHandling::onApply, &CExceptionHandling::onOK,
                                              &CExceptionHandling::returnToMainPanel);
    grid->addLayout(buttons, 9, 0, 1, 9);
    // Spacer items have no widget and are skipped. The collected buttons are exempt from the
    // greying in onEnableFunction; otherwise switching an event off would also disable the buttons
    // needed to save that choice.
    for (int i = 0; i < buttons->count(); ++i)
        if (QWidget* w = buttons->itemAt(i)->widget())
            m_buttons.append(w);

    connect(m_events, qOverload<int>(&QComboBox::currentIndexChanged), this, &CExceptionHandling::onEventSelected);
    connect(m_recordChannels, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CExceptionHandling::onSelectRecordChannel);
    connect(m_recordEnable, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableChannelRecord);
    connect(m_enable, &QCheckBox::stateChanged, this, &CExceptionHandling::onEnableFunction);
}

int CExceptionHandling::recordChannels() const
{
    // The record mask holds 128 channels: no count of the device's record offers more.
    return qBound(0, CDeviceConfigPanel::s_analogChannels, cfg::kMaskEntries);
}

void CExceptionHandling::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    // A refused reply leaves the widgets and the shown event as they were. After an accepted one
    // everything is read from block(), not from pConfig.
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    m_screenTip->setVisible(!fields.flag(11));
    // If the new block offers no event, onEventSelected returns early. Without this reset a save
    // would then write the previous event's widgets into the new block.
    m_shownEvent = -1;
    {
        // Clearing the list and adding its first entry both move the current index, which would
        // load an event while the list is half built.
        const QSignalBlocker blocker(m_events);
        m_events->clear();
        for (int number : kListOrder)
            if (fields.flag(kEvents[number].offeredByte))
                m_events->addItem(tr(kEvents[number].text), number);
    }
    m_events->setCurrentIndex(m_events->count() > 0 ? 0 : -1);
    // Called directly because the first insertion has already made index 0 current, so
    // setCurrentIndex(0) emits no signal.
    onEventSelected(m_events->currentIndex());
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CExceptionHandling::onEventSelected(int index)
{
    if (index < 0)
        return;
    const int number = m_events->itemData(index).toInt();
    const CBlockFields fields(block(), blockSize());
    const Event event = eventOf(number);
    // IP conflict and network loss show no e-mail or phone box, even when the block offers them.
    // The hidden boxes are still loaded, so their stored flags stay untouched on save.
    const bool netEvent = number == 3 || number == 4;
    m_buzzer->setVisible(fields.flag(2));
    m_email->setVisible(fields.flag(1) && !netEvent);
    m_phone->setVisible(fields.flag(0) && !netEvent);
    for (QWidget* w : m_lowerLimitRow)
        w->setVisible(number == 1);
    const bool recordRow = number == 4 && fields.flag(10) && fields.flag(11);
    for (QWidget* w : {static_cast<QWidget*>(m_recordLabel), static_cast<QWidget*>(m_recordChannels),
                       static_cast<QWidget*>(m_recordEnable)})
        w->setVisible(recordRow);

    // Events share the same widgets and thus the same guard keys, so the values remembered for the
    // previous event must go.
    m_guard.clear();
    // Blocked because stateChanged comes only when the state differs; the call at the end applies
    // the greying in either case, after the widgets are loaded.
    const QSignalBlocker blocker(m_enable);
    m_enable->setChecked(fields.flag(event.enableAt));
    const struct {
        QCheckBox* box;
        int offset;
    } flags[] = {{m_screenTip, static_cast<int>(offsetof(L, showMessage))},
                 {m_email, static_cast<int>(offsetof(L, sendEmail))},
                 {m_phone, static_cast<int>(offsetof(L, phoneReport))},
                 {m_buzzer, static_cast<int>(offsetof(L, buzzer))},
                 {m_writeLog, static_cast<int>(offsetof(L, writeLog))}};
    for (const auto& f : flags) {
        f.box->setChecked(fields.flag(event.linkageAt + f.offset));
        m_guard.remember(f.box->objectName(), f.box->isChecked());
    }
    m_guard.remember(m_enable->objectName(), m_enable->isChecked());
    if (number == 1) {
        m_lowerLimit->setText(QString::number(fields.int32(CFG_OFFSET(Exception, lowSpacePercent))));
        m_guard.remember(m_lowerLimit->objectName(), m_lowerLimit->text());
    }
    {
        const QSignalBlocker recordBlocker(m_recordChannels);
        m_recordChannels->clear();
        if (recordRow) {
            for (int k = 0; k < recordChannels(); ++k) {
                // The mask has one byte per channel. Each entry's item data holds that channel's
                // state and is the working copy that the checkbox edits and the save collects.
                const bool on = fields.flag(event.linkageAt + static_cast<int>(offsetof(L, recordMask)) + k);
                QString text = QStringLiteral("%1%2").arg(tr("Channel")).arg(k + 1);
                if (on)
                    text += QLatin1Char(' ') + tr("Enable");
                m_recordChannels->addItem(text, on);
            }
        }
    }
    m_recordChannels->setCurrentIndex(m_recordChannels->count() > 0 ? 0 : -1);
    onSelectRecordChannel(m_recordChannels->currentIndex());
    // One byte per channel, built exactly as in onSaveConfig so the two compare equal when nothing
    // changed: four channels with only the second on give 0, 1, 0, 0. Without a record row it is
    // empty.
    QByteArray shown;
    for (int k = 0; k < m_recordChannels->count(); ++k)
        shown.append(m_recordChannels->itemData(k).toBool() ? '\1' : '\0');
    m_guard.remember(QStringLiteral("recordMask"), shown);
    m_shownEvent = number;
    onEnableFunction(m_enable->checkState());
}

void CExceptionHandling::onSelectRecordChannel(int index)
{
    if (index < 0)
        return;
    // Showing another channel's state must not run onEnableChannelRecord, which handles a toggle
    // by rewriting the current entry.
    const QSignalBlocker blocker(m_recordEnable);
    m_recordEnable->setChecked(m_recordChannels->itemData(index).toBool());
}

void CExceptionHandling::onEnableChannelRecord(int state)
{
    const int k = m_recordChannels->currentIndex();
    if (k < 0)
        return;
    // The text is rebuilt from the channel number, so repeated toggling cannot pile up suffixes.
    // Index 2 reads "Channel3", plus a space and "Enable" when on (untranslated), the same form
    // onEventSelected gives it.
    QString text = QStringLiteral("%1%2").arg(tr("Channel")).arg(k + 1);
    if (state == Qt::Checked)
        text += QLatin1Char(' ') + tr("Enable");
    m_recordChannels->setItemText(k, text);
    m_recordChannels->setItemData(k, state == Qt::Checked);
}

void CExceptionHandling::onEnableFunction(int state)
{
    // Direct children are enough, since Qt disables their inner parts with them. The event list
    // stays usable so another event can be chosen while this one is off. Greyed widgets keep their
    // values and still take part in a save.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == m_enable || child == m_events || child == m_eventLabel || m_buttons.contains(child))
            continue;
        child->setEnabled(state == Qt::Checked);
    }
}

void CExceptionHandling::onSaveConfig()
{
    // Without a loaded block there is nothing to merge into, so the base class handles the call
    // alone.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // With no event shown the merge is skipped, and the block goes to the base class unedited.
    if (m_shownEvent >= 0) {
        CBlockFields fields(block(), blockSize());
        const Event event = eventOf(m_shownEvent);
        // Fields that still match their loaded value are not written, so their bytes in the block
        // remain exactly as received.
        if (m_guard.changed(m_enable->objectName(), m_enable->isChecked()))
            fields.setFlag(event.enableAt, m_enable->isChecked());
        const struct {
            QCheckBox* box;
            int offset;
        } flags[] = {{m_screenTip, static_cast<int>(offsetof(L, showMessage))},
                     {m_email, static_cast<int>(offsetof(L, sendEmail))},
                     {m_phone, static_cast<int>(offsetof(L, phoneReport))},
                     {m_buzzer, static_cast<int>(offsetof(L, buzzer))},
                     {m_writeLog, static_cast<int>(offsetof(L, writeLog))}};
        for (const auto& f : flags)
            if (m_guard.changed(f.box->objectName(), f.box->isChecked()))
                fields.setFlag(event.linkageAt + f.offset, f.box->isChecked());
        if (m_shownEvent == 1 && m_guard.changed(m_lowerLimit->objectName(), m_lowerLimit->text()))
            fields.setInt32(CFG_OFFSET(Exception, lowSpacePercent), m_lowerLimit->text().toInt());
        if (m_shownEvent == 4) {
            QByteArray shown;
            for (int k = 0; k < m_recordChannels->count(); ++k)
                shown.append(m_recordChannels->itemData(k).toBool() ? '\1' : '\0');
            // When the record row was not offered, both byte strings are empty and the stored mask
            // is left alone instead of being cleared below.
            if (m_guard.changed(QStringLiteral("recordMask"), shown)) {
                const int mask = event.linkageAt + static_cast<int>(offsetof(L, recordMask));
                // The whole mask is zeroed before the shown channels are laid over its start. With
                // 4 channels listed, entries 4 to 127 end up off, whatever they held before.
                fields.setBytes(mask, QByteArray(cfg::kMaskEntries, '\0'));
                fields.setBytes(mask, shown.left(cfg::kMaskEntries));
            }
        }
    }
    CConfigPageBase::onSaveConfig();
}

void CExceptionHandling::onApply()
{
    onSaveConfig();
}

void CExceptionHandling::onOK()
{
    // The merge must come before the signal, while the widgets still hold this event's edits.
    // onSaveConfig returns no result, so the page asks to be left whatever the outcome.
    onSaveConfig();
    emit returnToMainPanel();
}
