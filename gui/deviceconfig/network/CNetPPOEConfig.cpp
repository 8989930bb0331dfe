/*
 * Edits the PPPoE switch, the account and the address held in the block. The two account texts go
 * through m_texts, which loads, checks and stores them by the offsets given in the constructor,
 * while the address is converted separately by netrules. A save checks the address first and then
 * the texts, and changes the block only once both have passed.
 */
#include "CNetPPOEConfig.h"

#include "NetForm.h"
#include "NetRules.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "widgets/FancyMessageBox.h"

CNetPPOEConfig::CNetPPOEConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetPPOEConfig"));
    setWindowTitle(QStringLiteral("CNetPPOEConfig"));
    QGridLayout* grid = netform::pageGrid(this);
    grid->setColumnStretch(3, 1);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    m_userName = netform::lineEdit(this, "lineEditUserName");
    m_password = netform::lineEdit(this, "lineEditPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_ip = netform::lineEdit(this, "lineEditIP");
    // A mask and no validator: what does not parse is refused on save.
    m_ip->setInputMask(QStringLiteral("000.000.000.000"));
    grid->addWidget(m_enable, 0, 0);
    grid->addWidget(netform::label(this, "label", tr("UserName")), 1, 0);
    grid->addWidget(m_userName, 1, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    grid->addWidget(netform::label(this, "label_2", tr("Password")), 2, 0);
    grid->addWidget(m_password, 2, 1);
    grid->addWidget(netform::label(this, "label_3", tr("IP")), 3, 0);
    grid->addWidget(m_ip, 3, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    // The type is spelled out because a bare nullptr gives the template nothing to deduce it from.
    // This page keeps no block pointer of its own and reaches the data through block().
    setConfigBuffer<char>(cfg::IdPppoe, nullptr, cfg::blockSize(cfg::IdPppoe));
    // Ties each edit to its offset and width in the block; load, fit and store then work from
    // these entries. The last argument is the field's label text.
    m_texts.add(m_userName, CFG_OFFSET(Pppoe, userName), sizeof(cfg::Pppoe::userName), tr("UserName"));
    m_texts.add(m_password, CFG_OFFSET(Pppoe, password), sizeof(cfg::Pppoe::password), tr("Password"));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetPPOEConfig::onCheckEnabledChanged);
}

void CNetPPOEConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    const bool on = fields.flag(CFG_OFFSET(Pppoe, enable));
    // This can run onCheckEnabledChanged at once, but only when the state differs from the one
    // shown.
    m_enable->setChecked(on);
    m_texts.load(fields);
    m_ip->setText(netrules::formatAddress(netrules::blockAddress(fields, CFG_OFFSET(Pppoe, ipAddress))));
    for (QLineEdit* edit : {m_password, m_userName, m_ip})
        edit->setEnabled(on);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetPPOEConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // A field left with the mask's dots alone means no address; anything else must be one.
    quint32 address = 0;
    // An untouched edit reads "...", which strips to nothing, so address stays 0 and 0 is stored.
    // A half-filled "10.0.." strips to "100", is not empty, and so has to get through
    // parseAddress.
    const bool empty = m_ip->text().remove(QLatin1Char('.')).trimmed().isEmpty();
    if (!empty && !netrules::parseAddress(m_ip->text(), address)) {
        FancyMessageBox::showMessage(tr("IP address error"));
        return;
    }
    // The last check before the first write: a text that does not fit leaves the block untouched.
    if (!m_texts.fit())
        return;
    CBlockFields fields(block(), blockSize());
    fields.setFlag(CFG_OFFSET(Pppoe, enable), m_enable->isChecked());
    m_texts.store(fields);
    netrules::setBlockAddress(fields, CFG_OFFSET(Pppoe, ipAddress), address);
    CConfigPageBase::onSaveConfig();
}

void CNetPPOEConfig::onCheckEnabledChanged(int state)
{
    // Qt::Unchecked is 0, so any other state counts as on.
    m_password->setEnabled(state != 0);
    m_userName->setEnabled(state != 0);
    m_ip->setEnabled(false);
}
