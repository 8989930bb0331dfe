/*
 * Fills a detection page from its block and writes the edits back, around a shared Enable box and
 * linkage rows. The constructor fixes the offsets, and buildForm() must run before a reply or a
 * save is handled, since both use m_enable and m_linkage. A reply sets the Enable state, then
 * calls fillOwn(), then fills the linkage rows; a save takes the Enable flag, collectOwn() and
 * collect() in that order before the base class sends the block.
 */
#include "CDetectionPage.h"

#include "CAlarmPeriod.h"
#include "CBlockFields.h"
#include "CDeviceConfigPanel.h"
#include "CLinkageBlock.h"
#include "ConfigIdSizes.h"
#include "ConfigLayouts.h"

#include <QCheckBox>
#include <QGridLayout>

#include <algorithm>

CDetectionPage::CDetectionPage(QWidget* parent, int id, int enableAt, int linkageAt)
    : CConfigPageBase(parent), m_enableAt(enableAt), m_linkageAt(linkageAt)
{
    setConfigBuffer<char>(id, nullptr, cfg::blockSize(id));
}

void CDetectionPage::buildForm(const QString& formName, int linkageRow, bool interval, const QString& secondsAlarmOut,
                               const QString& secondsRecord, const QString& periodButton)
{
    setObjectName(formName);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(40, 40, 40, 40);
    m_grid->setSpacing(6);
    // setSpacing() sets both directions, so the vertical value has to come after it.
    m_grid->setVerticalSpacing(15);
    m_enable = new QCheckBox(tr("Enable"), this);
    m_enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_grid->addWidget(m_enable, 0, 0);
    CLinkageBlock::Options options;
    options.interval = interval;
    options.secondsAlarmOut = secondsAlarmOut;
    options.secondsRecord = secondsRecord;
    options.periodButton = periodButton;
    m_linkage = new CLinkageBlock(this, m_grid, linkageRow, options);
    m_grid->setRowStretch(m_linkage->nextRow(), 1);
    m_grid->setColumnStretch(6, 1);
    connect(m_enable, &QCheckBox::stateChanged, this, &CDetectionPage::onEnableCheckStatusChanged);
}

bool CDetectionPage::keptByEnable(QWidget* widget) const
{
    return widget == m_enable;
}

void CDetectionPage::onEnableCheckStatusChanged(int state)
{
    // Direct children suffice because Qt disables nested widgets with their parent. Separate
    // windows such as dialogs are skipped, and the linkage period is switched explicitly after the
    // loop.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!keptByEnable(child) && !child->isWindow())
            child->setEnabled(state == Qt::Checked);
    }
    m_linkage->period()->setEnabled(state == Qt::Checked);
}

void CDetectionPage::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    const bool on = fields.flag(m_enableAt);
    // The slot is called directly and the box's signal blocked, because setChecked() emits nothing
    // when the state stays the same, while the widgets must be switched on every accepted reply.
    onEnableCheckStatusChanged(on ? Qt::Checked : Qt::Unchecked);
    {
        const QSignalBlocker blocker(m_enable);
        m_enable->setChecked(on);
    }
    m_guard.remember(QStringLiteral("checkBoxEnable"), on);
    fillOwn();
    using H = cfg::DetectionHead;
    CLinkageBlock::Caps caps;
    caps.phoneReport = fields.flag(offsetof(H, phoneReport));
    caps.record = fields.flag(offsetof(H, recordLinkage));
    caps.snapshot = fields.flag(offsetof(H, snapshotLinkage));
    caps.ftp = fields.flag(offsetof(H, ftpUpload));
    caps.ptz = fields.flag(offsetof(H, ptzActivation));
    caps.writeLog = fields.flag(offsetof(H, writeLog));
    // Summed in 64 bits: two hostile counts must not wrap into a small one.
    const qint64 channels = qint64(fields.int32(offsetof(H, channelCount1))) + fields.int32(offsetof(H, channelCount2));
    // Counts of 2000000000 each sum to 4000000000 and are cut to the limit; a negative sum becomes
    // 0.
    caps.channels = static_cast<int>(std::clamp<qint64>(channels, 0, cfg::kMaxLinkageChannels));
    caps.outputs = fields.int32(offsetof(H, alarmOutputs));
    caps.showMessage = CDeviceConfigPanel::s_deviceType != cfg::DeviceIpCamera;
    m_linkage->fill(fields, m_linkageAt, caps);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CDetectionPage::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CBlockFields fields(block(), blockSize());
    // A flag the guard reports as unchanged is not rewritten, so a device byte of 2, shown as on,
    // stays 2 instead of becoming 1.
    if (m_guard.changed(QStringLiteral("checkBoxEnable"), m_enable->isChecked()))
        fields.setFlag(m_enableAt, m_enable->isChecked());
    collectOwn();
    // A false answer from the linkage rows ends the save before anything is sent.
    if (!m_linkage->collect())
        return;
    CConfigPageBase::onSaveConfig();
}
