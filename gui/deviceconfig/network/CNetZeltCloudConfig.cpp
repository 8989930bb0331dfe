/*
 * Shows the cloud block's on/off flag and MTU, and writes both back on a save. A load fills the
 * form from the accepted block; a save checks the number first and only then changes the block,
 * before the base class's save runs. The MTU edit is enabled only while the box is checked.
 */
#include "CNetZeltCloudConfig.h"

#include "NetForm.h"
#include "NetRules.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QIntValidator>

namespace {

constexpr int kMtuMax = 1500;

} // namespace

CNetZeltCloudConfig::CNetZeltCloudConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetZeltCloudConfig"));
    setWindowTitle(QStringLiteral("CNetZeltCloudConfig"));
    QGridLayout* grid = netform::pageGrid(this);
    grid->setColumnStretch(3, 1);
    m_enable = netform::checkBox(this, "checkBoxEnabe", tr("Enable"));
    m_mtu = netform::lineEdit(this, "lineEditMTU");
    // The device takes an MTU of 0 to 1500 bytes.
    m_mtu->setValidator(new QIntValidator(0, kMtuMax, this));
    grid->addWidget(m_enable, 0, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(netform::label(this, "label", tr("MTU")), 1, 0);
    grid->addWidget(m_mtu, 1, 1);
    grid->addWidget(netform::label(this, "label_2", tr("Bytes")), 1, 2);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    // The page keeps no block pointer of its own and goes through block(); the type is spelled out
    // because nullptr gives the template nothing to deduce from.
    setConfigBuffer<char>(cfg::IdCloud, nullptr, cfg::blockSize(cfg::IdCloud));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetZeltCloudConfig::onCheckEnabledChanged);
}

void CNetZeltCloudConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    const bool on = fields.flag(CFG_OFFSET(Cloud, enable));
    m_enable->setChecked(on);
    // Set directly because stateChanged is silent when the box already has the loaded value: a
    // first load with the flag off would otherwise leave the edit enabled.
    m_mtu->setEnabled(on);
    m_mtu->setText(QString::number(fields.int32(CFG_OFFSET(Cloud, mtu))));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetZeltCloudConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CBlockFields fields(block(), blockSize());
    // Starts from the block's MTU, which readNumber may replace. If it returns false, the save
    // ends with neither field written.
    int32_t mtu = fields.int32(CFG_OFFSET(Cloud, mtu));
    if (!netrules::readNumber(m_mtu, tr("MTU"), 0, kMtuMax, m_enable->isChecked(), mtu))
        return;
    fields.setFlag(CFG_OFFSET(Cloud, enable), m_enable->isChecked());
    fields.setInt32(CFG_OFFSET(Cloud, mtu), mtu);
    CConfigPageBase::onSaveConfig();
}

void CNetZeltCloudConfig::onCheckEnabledChanged(int state)
{
    m_mtu->setEnabled(state != 0);
}
