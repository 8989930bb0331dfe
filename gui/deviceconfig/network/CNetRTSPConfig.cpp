/*
 * Edits the RTSP switch and port inside this page's copy of the network settings block. A reply
 * fills both controls, and the port text is corrected by onPortChanged, which runs on cursor moves
 * and is also called directly after loading. A save reads the port, stores it with the switch, and
 * goes on to the base class only if the port check passes.
 */
#include "CNetRTSPConfig.h"

#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "NetRules.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QIntValidator>

CNetRTSPConfig::CNetRTSPConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetRTSPConfig"));
    setWindowTitle(QStringLiteral("CNetRTSPConfig"));
    QGridLayout* grid = netform::pageGrid(this);
    grid->setColumnStretch(2, 1);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    m_port = netform::lineEdit(this, "lineEditPort", 150);
    m_port->setMinimumWidth(100);
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    grid->addWidget(m_enable, 1, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    grid->addWidget(netform::label(this, "label", tr("Port")), 2, 0);
    grid->addWidget(m_port, 2, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 0);
    // No pointer member is given, so the type has to be named; the size comes from the table of
    // sizes by id.
    setConfigBuffer<char>(cfg::IdRtsp, nullptr, cfg::blockSize(cfg::IdRtsp));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetRTSPConfig::onCheckEnabledChanged);
    connect(m_port, &QLineEdit::cursorPositionChanged, this, &CNetRTSPConfig::onPortChanged);
}

void CNetRTSPConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    const bool on = fields.flag(CFG_OFFSET(NetCommon, rtspOn));
    // Fires onCheckEnabledChanged only if the state changes, so the port edit is also set
    // directly.
    m_enable->setChecked(on);
    m_port->setEnabled(on);
    m_port->setText(QString::number(fields.int32(CFG_OFFSET(NetCommon, rtspPort))));
    // The correction runs on cursor moves; a new text of the old length moves none.
    onPortChanged(0, 0);
    m_port->setEnabled(on);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetRTSPConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CBlockFields fields(block(), blockSize());
    // Starts from the stored port, so the variable holds the block's own value until readNumber
    // replaces it.
    int32_t port = fields.int32(CFG_OFFSET(NetCommon, rtspPort));
    // The range repeats the validator's, since setText does not apply a validator and a text still
    // being typed can be incomplete. A refusal returns before the block is changed.
    if (!netrules::readNumber(m_port, tr("Port"), 1, 65535, m_enable->isChecked(), port))
        return;
    fields.setFlag(CFG_OFFSET(NetCommon, rtspOn), m_enable->isChecked());
    fields.setInt32(CFG_OFFSET(NetCommon, rtspPort), port);
    // The check reads the ports from the block, not from the edit, so it must come after the new
    // values are stored.
    if (!checkPortConflict())
        return;
    CConfigPageBase::onSaveConfig();
}

bool CNetRTSPConfig::checkPortConflict()
{
    return netrules::checkPortConflict(CBlockFields(block(), blockSize()), "CNetRTSPConfig");
}

void CNetRTSPConfig::onCheckEnabledChanged(int state)
{
    m_port->setEnabled(state != 0);
}

void CNetRTSPConfig::onPortChanged(int, int)
{
    const QString text = m_port->text();
    const QString corrected = netrules::clampedPortText(text, false);
    // Setting the text can move the cursor and so call this slot again. The comparison ends that
    // chain once the text needs no correction, and leaves the cursor alone when the text is
    // already right.
    if (corrected != text)
        m_port->setText(corrected);
}
