/*
 * Shows a device's UID and carries an enable switch whose widgets are hidden. A load fills both
 * from the block and leaves the UID disabled; a save passes only the switch through CNetFormWriter
 * before handing over to the base class. m_guard links the two, holding what the load showed for
 * the writer to compare with.
 */
#include "CNetTutkConfig.h"

#include "CNetFormWriter.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

CNetTutkConfig::CNetTutkConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetTutkConfig"));
    setWindowTitle(QStringLiteral("CNetTutkConfig"));
    auto* page = new QGridLayout(this);
    page->setObjectName(QStringLiteral("gridLayout_2"));
    page->setSpacing(10);
    page->setContentsMargins(20, 20, 20, 20);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(15);
    page->addLayout(grid, 0, 0);
    page->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    page->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    QLabel* enableLabel = netform::label(this, "labelEnable", tr("Enable"));
    enableLabel->setMinimumHeight(25);
    m_enable = netform::checkBox(this, "checkBoxEnable", QString());
    m_enable->setMinimumHeight(25);
    netform::addRow(grid, 0, enableLabel, m_enable);
    QLabel* uidLabel = netform::label(this, "labelTUTKUUID", tr("UID"));
    uidLabel->setMinimumHeight(25);
    m_uid = new QLineEdit(this);
    m_uid->setObjectName(QStringLiteral("lineEditTUTKUUID"));
    m_uid->setMinimumSize(200, 25);
    netform::addRow(grid, 1, uidLabel, m_uid);

    // The size is that of cfg::Tutk, the layout whose offsets the load and the save use.
    setConfigBuffer(cfg::IdTutk, &m_config, static_cast<int>(sizeof(cfg::Tutk)));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetTutkConfig::onStateChanged);
    // The switch is hidden but still loaded and offered to the writer on a save, so it must keep
    // the state the block gave it.
    enableLabel->hide();
    m_enable->hide();
    m_uid->setEnabled(false);
}

void CNetTutkConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    // The field is a 32-bit value and any nonzero number counts as on, so both 1 and 2 show a
    // tick.
    netform::showChecked(m_guard, m_enable, fields.int32(CFG_OFFSET(Tutk, enable)) != 0);
    // Read up to the terminator or the block's end, never beyond.
    m_uid->setText(fields.text(CFG_OFFSET(Tutk, uid), static_cast<int>(sizeof(cfg::Tutk::uid))));
    // This has to come after the switch is set: a change of its state can run onStateChanged,
    // which would enable the UID edit.
    m_uid->setEnabled(false);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetTutkConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // The UID is the device's: it goes back as it came, never rewritten from the field.
    CNetFormWriter writer(m_guard, block(), blockSize());
    // flag32 matches the int32 read in onUpdateConfig; the one-byte style of flag would not fit
    // this field.
    writer.flag32(CFG_OFFSET(Tutk, enable), m_enable);
    writer.commit(block());
    CConfigPageBase::onSaveConfig();
}

// Follows the switch while the page is open; each load disables the edit again.
void CNetTutkConfig::onStateChanged(int state)
{
    m_uid->setEnabled(state != Qt::Unchecked);
}
