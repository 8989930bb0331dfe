/*
 * Shows and saves the enable flag and port of the mobile service. Loading and the check box signal
 * apply the same rule, that the port can be edited only while the box is ticked. Saving goes
 * through a CNetFormWriter and reaches the base class only after a successful commit.
 */
#include "CNetMobileConfig.h"

#include "CNetFormWriter.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

CNetMobileConfig::CNetMobileConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetMobileConfig"));
    resize(534, 354);
    QGridLayout* grid = netform::grid(this, 40, 40);
    m_enable = netform::checkBox(this, "checkBoxEnableMobile", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    m_port = netform::lineEdit(this, "lineEditHostPort", 150);
    netform::addRow(grid, 1, netform::label(this, "label_2", tr("Port")), m_port);
    netform::closeGrid(grid, 1);

    setConfigBuffer(cfg::IdMobile, &m_config, static_cast<int>(sizeof(cfg::Mobile)));
    // Restricts what the user can type; QLineEdit does not apply a validator to text set by code,
    // so a port from the device is shown as it is.
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetMobileConfig::onstateChanged);
}

void CNetMobileConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    netform::showChecked(m_guard, m_enable, fields.flag(CFG_OFFSET(Mobile, enable)));
    // Needed besides the signal: stateChanged is not emitted when a reply leaves the box as it
    // was.
    m_port->setEnabled(m_enable->isChecked());
    netform::showNumber(m_guard, m_port, fields.int32(CFG_OFFSET(Mobile, port)));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetMobileConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.flag(CFG_OFFSET(Mobile, enable), m_enable);
    writer.number(CFG_OFFSET(Mobile, port), m_port);
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}

void CNetMobileConfig::onstateChanged(int)
{
    m_port->setEnabled(m_enable->isChecked());
}
