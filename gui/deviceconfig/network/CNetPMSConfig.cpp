/*
 * Switches the device's push-message service on or off and can order its counter to be cleared.
 * Loading and saving touch only the enable flag, so the rest of the block goes back as it came.
 * Clearing takes a separate path: onbtnClear emits a request under its own id, and the result
 * comes back through onUpdateNetPMSClearPhoneInfoNum, which resets the counter in the block and in
 * the label.
 */
#include "CNetPMSConfig.h"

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
#include <QToolButton>

// Four zero bytes, the size of one 32-bit word; the clear request sends them unchanged.
CNetPMSConfig::CNetPMSConfig(QWidget* parent) : CConfigPageBase(parent), m_clearRequest(4, '\0')
{
    setObjectName(QStringLiteral("CNetPMSConfig"));
    setWindowTitle(QStringLiteral("CNetPMSConfig"));
    QGridLayout* grid = netform::grid(this, 40, 40);
    grid->setSpacing(6);
    grid->setVerticalSpacing(15);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    QLabel* serverLabel = netform::label(this, "labelServerName", tr("Server Address"));
    m_server = netform::lineEdit(this, "lineEditServerName", 150);
    netform::addRow(grid, 1, serverLabel, m_server);
    QLabel* portLabel = netform::label(this, "labelHostPort", tr("Server Port"));
    m_port = netform::lineEdit(this, "lineEditHostPort", 150);
    netform::addRow(grid, 2, portLabel, m_port);
    QLabel* boxId = netform::label(this, "labelBoxID", tr("BoxID"));
    grid->addWidget(boxId, 3, 0);
    m_maxSub = netform::label(this, "labelMaxSub", tr("MaxSub"));
    grid->addWidget(m_maxSub, 4, 0, 1, 2);
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("toolButtonClear"));
    m_clear->setText(tr("Clear"));
    m_clear->setMinimumSize(80, 30);
    grid->addWidget(m_clear, 4, 2);
    netform::closeGrid(grid, 4, 3);

    setConfigBuffer(cfg::IdPms, &m_config, static_cast<int>(sizeof(cfg::Pms)));
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    // Everything but the switch is built, named and then hidden, so the pointers stay valid for
    // the code that uses them, such as the counter label.
    for (QWidget* hidden :
         {static_cast<QWidget*>(boxId), static_cast<QWidget*>(serverLabel), static_cast<QWidget*>(portLabel),
          static_cast<QWidget*>(m_maxSub), static_cast<QWidget*>(m_port), static_cast<QWidget*>(m_server),
          static_cast<QWidget*>(m_clear)})
        hidden->hide();
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetPMSConfig::onstateChanged);
}

void CNetPMSConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    m_guard.clear();
    netform::showChecked(m_guard, m_enable, CBlockFields(block(), blockSize()).flag(CFG_OFFSET(Pms, enable)));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetPMSConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // The hidden controls were never loaded: only the switch is the operator's.
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.flag(CFG_OFFSET(Pms, enable), m_enable);
    // The base class is reached only if the writer accepts the flag.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}

// The switch governs no other control here, as the ones beside it are hidden.
void CNetPMSConfig::onstateChanged(int) {}

void CNetPMSConfig::onbtnClear()
{
    // The receiver gets a pointer into m_clearRequest, not a copy; it stays valid while the page
    // lives and the array is not changed.
    emit emitclearPhoneInfoNum(cfg::IdPmsClear, m_clearRequest.data(), m_clearRequest.size());
}

void CNetPMSConfig::onUpdateNetPMSClearPhoneInfoNum(int nResult)
{
    // Only a positive result counts as success; zero or a negative one leaves the counter as it
    // was.
    if (nResult <= 0)
        return;
    // The block is changed together with the label, so that the old count does not stay behind in
    // the data a later save works from.
    CBlockFields(block(), blockSize()).setInt32(CFG_OFFSET(Pms, maxSubscribers), 0);
    m_maxSub->setText(QStringLiteral("%1 %2").arg(tr("MaxSub")).arg(0));
}
