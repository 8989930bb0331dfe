/*
 * Moves the domain server settings between their block and a single form. An accepted reply
 * empties m_guard and shows the fields through it; a save hands the same guard to a
 * CNetFormWriter, gathers the fields and commits them before the base page's save. The enable box
 * is tied to its four edits once, in the constructor, so neither direction sets their state
 * itself.
 */
#include "CNetDomainServerSetConfig.h"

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

namespace {

// Server name, user name and password are all read and written with this width, so it must agree
// with their fields in the layout.
constexpr int kDomainTextWidth = 64;

} // namespace

CNetDomainServerSetConfig::CNetDomainServerSetConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetDomainServerSetConfig"));
    resize(690, 434);
    QGridLayout* grid = netform::grid(this, 9, 9);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    m_serverLabel = netform::label(this, "labelServerName", tr("Server Name"));
    m_server = netform::lineEdit(this, "lineEditServerName", 150);
    netform::addRow(grid, 1, m_serverLabel, m_server);
    m_port = netform::lineEdit(this, "lineEditHostPort", 150);
    netform::addRow(grid, 2, netform::label(this, "labelHostPort", tr("Server Port")), m_port);
    m_heart = netform::lineEdit(this, "lineEdit_3", 150);
    // No byte of the block stands behind the heartbeat: what was typed there was never sent.
    m_heart->setEnabled(false);
    netform::addRow(grid, 3, netform::label(this, "labelHeart", tr("Heart")), m_heart);
    m_userLabel = netform::label(this, "labelUserName", tr("UserName"));
    m_user = netform::lineEdit(this, "lineEditUserName", 150);
    netform::addRow(grid, 4, m_userLabel, m_user);
    m_passwordLabel = netform::label(this, "labelPassword", tr("Password"));
    m_password = netform::lineEdit(this, "lineEditPassword", 150);
    m_password->setEchoMode(QLineEdit::Password);
    netform::addRow(grid, 5, m_passwordLabel, m_password);
    netform::closeGrid(grid, 5);

    setConfigBuffer(cfg::IdDomainServer, &m_config, static_cast<int>(sizeof(cfg::DomainServer)));
    // The heartbeat edit must stay out of this list, or ticking the box could make it editable.
    // The four edits have to exist by now, as their pointers are passed on here.
    netform::switchWith(m_enable, {m_server, m_port, m_user, m_password});
}

void CNetDomainServerSetConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    // A reply that is not accepted leaves both the form and the guard as they are.
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    // Comes before the show calls, which fill the guard anew; clearing it after them would take
    // away what the writer is given on a save.
    m_guard.clear();
    netform::showChecked(m_guard, m_enable, fields.flag(CFG_OFFSET(DomainServer, enable)));
    netform::showText(m_guard, m_server, fields.text(CFG_OFFSET(DomainServer, serverName), kDomainTextWidth));
    netform::showNumber(m_guard, m_port, fields.int32(CFG_OFFSET(DomainServer, port)));
    netform::showText(m_guard, m_user, fields.text(CFG_OFFSET(DomainServer, userName), kDomainTextWidth));
    netform::showText(m_guard, m_password, fields.text(CFG_OFFSET(DomainServer, password), kDomainTextWidth));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetDomainServerSetConfig::onSaveConfig()
{
    // With no block loaded there is nowhere to write the form, so the request goes straight to the
    // base page.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // The offsets and widths below must match those used for showing, or a field would be saved to
    // another place than it was read from.
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.flag(CFG_OFFSET(DomainServer, enable), m_enable);
    writer.text(CFG_OFFSET(DomainServer, serverName), kDomainTextWidth, m_server, netform::fieldName(m_serverLabel));
    writer.number(CFG_OFFSET(DomainServer, port), m_port);
    writer.text(CFG_OFFSET(DomainServer, userName), kDomainTextWidth, m_user, netform::fieldName(m_userLabel));
    writer.text(CFG_OFFSET(DomainServer, password), kDomainTextWidth, m_password, netform::fieldName(m_passwordLabel));
    // The base page's save is reached only after a successful commit; otherwise the form stays
    // open to correction with what the operator typed.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}
