/*
 * Shows and edits one alarm input record out of a block that holds the device's own record and a
 * series of camera records. A reply enters through onUpdateConfig, which works out the records the
 * channel has and calls showRecord to fill the widgets from one of them. m_shownAt, the byte
 * offset of that record, and m_showingIpc then decide where collectConfig writes and which fields
 * it may write. Saving runs collectConfig first and then lets the base class send the block.
 */
#include "CAlarmInputConfig.h"

#include "CAlarmPeriod.h"
#include "CBlockFields.h"
#include "CDeviceConfigPanel.h"
#include "CLinkageBlock.h"
#include "ConfigIdSizes.h"
#include "ConfigLayouts.h"
#include "PageButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kIpcRecords = 64;

// Byte offset of a camera record from the start of the block: index 0 is the start of the array,
// index 2 lies two record sizes further. The index is not checked here and must be from 0 to
// kIpcRecords - 1.
int ipcRecordAt(int index)
{
    return CFG_OFFSET(AlarmIn, ipcAlarm) + index * static_cast<int>(sizeof(cfg::AlarmInRecord));
}

} // namespace

CAlarmInputConfig::CAlarmInputConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CAlarmInputConfig"));
    setConfigBuffer<char>(cfg::IdAlarmIn, nullptr, cfg::blockSize(cfg::IdAlarmIn));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(40, 40, 40, 40);
    grid->setSpacing(6);
    grid->setVerticalSpacing(15);
    m_typeLabel = new QLabel(tr("AlarmType"), this);
    m_typeLabel->setObjectName(QStringLiteral("labelAlarmType"));
    m_alarmType = new QComboBox(this);
    m_alarmType->setObjectName(QStringLiteral("comboBoxAlarmType"));
    grid->addWidget(m_typeLabel, 0, 0);
    grid->addWidget(m_alarmType, 0, 1);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    grid->addWidget(m_enable, 1, 0);
    auto* typeLabel = new QLabel(tr("Type"), this);
    typeLabel->setObjectName(QStringLiteral("labelType"));
    m_sensorType = new QComboBox(this);
    m_sensorType->setObjectName(QStringLiteral("comboBoxType"));
    m_sensorType->addItems({tr("Normal Close"), tr("Normal Open")});
    grid->addWidget(typeLabel, 2, 0);
    grid->addWidget(m_sensorType, 2, 1);
    CLinkageBlock::Options options;
    options.periodButton = QStringLiteral("toolButtoPeriodSetting");
    options.interval = true;
    options.modal = false;
    // The linkage rows start at grid row 3, and nextRow() tells where they end. The stretch row
    // and the buttons are placed from it, so they stay below the rows whatever their number.
    m_linkage = new CLinkageBlock(this, grid, 3, options);
    grid->setRowStretch(m_linkage->nextRow(), 1);
    grid->setColumnStretch(6, 1);
    grid->addLayout(pagebuttons::build(this, &CAlarmInputConfig::onApply, &CAlarmInputConfig::onOK,
                                       &CAlarmInputConfig::returnToMainPanel),
                    m_linkage->nextRow() + 1, 0, 1, 7);
    connect(m_alarmType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CAlarmInputConfig::onAlarmTypeSelected);
    connect(m_enable, &QCheckBox::stateChanged, this, &CAlarmInputConfig::onEnableCheckStatusChanged);
}

void CAlarmInputConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    // Forgets the record of the previous reply. If this channel offers no alarm type, m_shownAt
    // stays -1 and a save cannot write into the old record.
    m_hasLocalAlarm = false;
    m_hasIpcAlarm = false;
    m_shownAt = -1;
    const int analog = fields.int32(CFG_OFFSET(AlarmIn, analogChannels));
    const int local = fields.int32(CFG_OFFSET(AlarmIn, localInputs));
    const int digital = fields.int32(CFG_OFFSET(AlarmIn, digitalChannels));
    const bool selector = fields.flag(CFG_OFFSET(AlarmIn, typeSelectorShown));
    m_typeLabel->setVisible(selector);
    m_alarmType->setVisible(selector);
    // clear and addItem change the current index, which would run onAlarmTypeSelected while the
    // flags are half set. The blocker holds to the end of the method, so the record is shown by
    // the explicit calls below.
    const QSignalBlocker blocker(m_alarmType);
    m_alarmType->clear();
    // With 4 local inputs, channels 0 to 3 get the local entry and channel 4 does not.
    if (local != 0 && nChannel < local) {
        m_alarmType->addItem(tr("Local Alarm"));
        m_hasLocalAlarm = true;
    }
    // The block holds 64 camera records: a channel past them has none to offer.
    const qint64 ipcIndex = qint64(nChannel) - analog;
    // Camera channels are numbered after the analog ones: with 16 analog channels, channel 18 uses
    // record 2, while channel 10 gives -6 and has no camera entry. The difference is taken in 64
    // bits so that odd counts in the block cannot overflow it.
    if (digital != 0 && ipcIndex >= 0 && ipcIndex < kIpcRecords) {
        m_ipcIndex = static_cast<int>(ipcIndex);
        m_alarmType->addItem(tr("IPC Alarm"));
        m_hasIpcAlarm = true;
    }
    m_alarmType->setCurrentIndex(m_alarmType->count() > 0 ? 0 : -1);
    if (m_hasLocalAlarm)
        showRecord(CFG_OFFSET(AlarmIn, localAlarm), false);
    else if (m_hasIpcAlarm)
        showRecord(ipcRecordAt(m_ipcIndex), true);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

// Index 0 means the local record only if that entry was added. On a channel with just the camera
// entry, index 0 falls through to the camera record.
void CAlarmInputConfig::onAlarmTypeSelected(int index)
{
    if (index == 0 && m_hasLocalAlarm)
        showRecord(CFG_OFFSET(AlarmIn, localAlarm), false);
    else if (m_hasIpcAlarm)
        showRecord(ipcRecordAt(m_ipcIndex), true);
}

// Fills the page from the record at byte offset `at`. m_showingIpc is set first because
// onEnableCheckStatusChanged reads it, and the guard is emptied so that values of the record shown
// before are not compared with this one.
void CAlarmInputConfig::showRecord(int at, bool ipc)
{
    const CBlockFields fields(block(), blockSize());
    m_showingIpc = ipc;
    m_shownAt = at;
    m_guard.clear();
    const bool on = fields.flag(at);
    onEnableCheckStatusChanged(on ? Qt::Checked : Qt::Unchecked);
    {
        // Blocked so that setChecked does not run the slot again; it has just been called
        // directly, which also covers the case where the check state does not change.
        const QSignalBlocker blocker(m_enable);
        m_enable->setChecked(on);
    }
    const int sensor = fields.int32(at + CFG_OFFSET(AlarmInRecord, sensorType));
    // A stored value other than 0 or 1 shows as no selection. collectConfig skips index -1, so
    // such a value stays in the block as it was reported.
    m_sensorType->setCurrentIndex(sensor == 0 || sensor == 1 ? sensor : -1);
    // Remembered after the widgets are set: this is the state collectConfig compares with to find
    // what the operator changed.
    m_guard.remember(m_enable->objectName(), on);
    m_guard.remember(m_sensorType->objectName(), m_sensorType->currentIndex());
    CLinkageBlock::Caps caps;
    caps.phoneReport = fields.flag(CFG_OFFSET(AlarmIn, phoneReport));
    caps.ftp = fields.flag(CFG_OFFSET(AlarmIn, ftpOffered));
    caps.writeLog = fields.flag(CFG_OFFSET(AlarmIn, writeLogOffered));
    caps.ptz = fields.flag(CFG_OFFSET(AlarmIn, ptzOffered));
    caps.record = fields.flag(CFG_OFFSET(AlarmIn, recordOffered));
    caps.snapshot = fields.flag(CFG_OFFSET(AlarmIn, snapshotOffered));
    // Added in 64 bits and then clamped: two counts of 2000000000 make 4000000000, too much for an
    // int, and end as kMaxLinkageChannels; a negative sum ends as 0.
    const qint64 channels =
        qint64(fields.int32(CFG_OFFSET(AlarmIn, analogChannels))) + fields.int32(CFG_OFFSET(AlarmIn, digitalChannels));
    caps.channels = static_cast<int>(std::clamp<qint64>(channels, 0, cfg::kMaxLinkageChannels));
    caps.outputs = fields.int32(CFG_OFFSET(AlarmIn, alarmOutputs));
    caps.showMessage = CDeviceConfigPanel::s_deviceType != cfg::DeviceIpCamera;
    m_linkage->fill(CBlockFields(block(), blockSize()), at + CFG_OFFSET(AlarmInRecord, linkage), caps);
    // The enable state again: the fill made the rows' widgets visible and enabled.
    onEnableCheckStatusChanged(on ? Qt::Checked : Qt::Unchecked);
}

// Switches the page's controls as a group and then puts right the ones that follow another rule,
// so the order matters. It looks the widgets up anew at each call, which also reaches the ones the
// linkage block has placed on the page.
void CAlarmInputConfig::onEnableCheckStatusChanged(int state)
{
    const bool e = state == Qt::Checked;
    for (QComboBox* combo : findChildren<QComboBox*>())
        combo->setEnabled(e);
    for (QLabel* label : findChildren<QLabel*>())
        label->setEnabled(e);
    for (const char* name :
         {"checkBoxEnableAlarmOut", "checkBoxEnableRecord", "checkBoxEnableSnapshot", "checkBoxEnableTour"})
        if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(name)))
            box->setEnabled(e);
    // Direct children only, so a line edit that is part of another widget, such as the one inside
    // a spin box, is left to that widget.
    for (QLineEdit* edit : findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly))
        edit->setEnabled(e);
    m_linkage->periodButton()->setEnabled(e);
    // The local record's Enable box can always be used, or an alarm switched off could not be
    // switched on again. A camera's box follows the flag in the block.
    const bool editable = CBlockFields(block(), blockSize()).flag(CFG_OFFSET(AlarmIn, ipcEnableEditable));
    m_enable->setEnabled(!m_showingIpc || editable);
    // The loops above also caught the alarm type selector. It must stay usable, or a disabled
    // record would keep the operator from choosing the other one.
    m_typeLabel->setEnabled(true);
    m_alarmType->setEnabled(true);
}

// Writes the operator's changes into the shown record and leaves unchanged fields as the device
// reported them. It returns false when no record is shown; otherwise the linkage block's result
// decides.
bool CAlarmInputConfig::collectConfig()
{
    if (m_shownAt < 0)
        return false;
    CBlockFields fields(block(), blockSize());
    if (m_guard.changed(m_enable->objectName(), m_enable->isChecked()))
        fields.setFlag(m_shownAt, m_enable->isChecked());
    // A camera's sensor type is shown, but only the device's own is the page's to set.
    if (!m_showingIpc && m_sensorType->currentIndex() >= 0
        && m_guard.changed(m_sensorType->objectName(), m_sensorType->currentIndex()))
        fields.setInt32(m_shownAt + CFG_OFFSET(AlarmInRecord, sensorType), m_sensorType->currentIndex());
    return m_linkage->collect(!m_showingIpc);
}

// Without a loaded block there is nothing to collect, and the base class handles the call alone.
// Otherwise the widgets must be collected before the base call, which would else work on a block
// without the edits.
void CAlarmInputConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // With neither alarm type offered there is no record of this selection to send.
    if (m_shownAt < 0 || !collectConfig())
        return;
    CConfigPageBase::onSaveConfig();
}

void CAlarmInputConfig::onApply()
{
    onSaveConfig();
}

// The page is left in either case, also when onSaveConfig returned early without sending.
void CAlarmInputConfig::onOK()
{
    onSaveConfig();
    emit returnToMainPanel();
}
