/*
 * Edits a VPN account whose server is given either by name, with a port, or by IP address. The
 * byName flag in the block picks the form: a load shows the matching widgets, and a save writes
 * only the matching server field. Both pass through m_guard, which holds what was shown, and
 * CNetFormWriter, which stages the edits. The base class's save runs only after the writer has
 * committed them to the block.
 */
#include "CNetVPNConfig.h"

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

// Offsets into cfg::Vpn, shared by load and save so that each field is written back where it was
// read.
constexpr int kByName = CFG_OFFSET(Vpn, byName);
constexpr int kVpnEnable = CFG_OFFSET(Vpn, enable);
constexpr int kServerIp = CFG_OFFSET(Vpn, serverIp);
constexpr int kUser = CFG_OFFSET(Vpn, userName);
constexpr int kPassword = CFG_OFFSET(Vpn, password);
constexpr int kVpnAddress = CFG_OFFSET(Vpn, address);
constexpr int kServerName = CFG_OFFSET(Vpn, serverName);
constexpr int kPort = CFG_OFFSET(Vpn, port);
// One width serves the user name, the password and the server name, both in the block and as the
// edits' length limit.
constexpr int kVpnTextWidth = 64;

} // namespace

CNetVPNConfig::CNetVPNConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetVPNConfig"));
    setWindowTitle(QStringLiteral("CNetVPNConfig"));
    QGridLayout* grid = netform::grid(this, 9, 9);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    m_userLabel = netform::label(this, "labelUserName", tr("UserName"));
    m_user = netform::lineEdit(this, "lineEditUserName", 150);
    netform::addRow(grid, 1, m_userLabel, m_user);
    m_passwordLabel = netform::label(this, "labelPassword", tr("Password"));
    m_password = netform::lineEdit(this, "lineEditPassword", 150);
    m_password->setEchoMode(QLineEdit::Password);
    netform::addRow(grid, 2, m_passwordLabel, m_password);
    m_serverLabel = netform::label(this, "labelServerName", tr("ServerName"));
    m_server = netform::lineEdit(this, "lineEditServerName", 150);
    netform::addRow(grid, 3, m_serverLabel, m_server);
    // The IP pair shares grid row 3 with the server name, set off by the last argument of addRow.
    // onUpdateConfig shows just one of the two pairs.
    m_hostLabel = netform::label(this, "labelHostIP", tr("IP"));
    m_host = netform::lineEdit(this, "lineEditHostIP", 150);
    netform::addRow(grid, 3, m_hostLabel, m_host, 2);
    m_addressLabel = netform::label(this, "labelIPAddress", tr("Address"));
    m_address = netform::lineEdit(this, "lineEditIPAddress", 150);
    netform::addRow(grid, 4, m_addressLabel, m_address);
    m_portLabel = netform::label(this, "labelPort", tr("Port"));
    m_port = netform::lineEdit(this, "lineEditPort", 150);
    netform::addRow(grid, 5, m_portLabel, m_port);
    netform::closeGrid(grid, 5, 4);

    setConfigBuffer(cfg::IdVpn, &m_config, static_cast<int>(sizeof(cfg::Vpn)));
    // Qt counts characters here, not bytes: 64 accented letters pass this limit yet take 128 bytes
    // in UTF-8. The writer is therefore given the field width as well.
    for (QLineEdit* edit : {m_password, m_server, m_user})
        edit->setMaxLength(kVpnTextWidth);
    // The server name and the address are not in this list, so they are not tied to the switch
    // here.
    netform::switchWith(m_enable, {m_password, m_user, m_host});
}

void CNetVPNConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    // The form offers no widget for this flag; it comes from the device and decides which server
    // fields are visible.
    const bool byName = fields.flag(kByName);
    m_hostLabel->setVisible(!byName);
    m_host->setVisible(!byName);
    for (QWidget* w : {static_cast<QWidget*>(m_serverLabel), static_cast<QWidget*>(m_server),
                       static_cast<QWidget*>(m_portLabel), static_cast<QWidget*>(m_port)})
        w->setVisible(byName);
    // In the IP form these two edits are blanked. The blank is not stored over the server name,
    // because a save tests the same flag and skips that field.
    netform::showText(m_guard, m_server, byName ? fields.text(kServerName, kVpnTextWidth) : QString());
    netform::showText(m_guard, m_port, byName ? QString::number(fields.int32(kPort)) : QString());
    // The port is the device's: shown, never edited.
    m_port->setEnabled(false);
    netform::showChecked(m_guard, m_enable, fields.flag(kVpnEnable));
    netform::showText(m_guard, m_password, fields.text(kPassword, kVpnTextWidth));
    netform::showText(m_guard, m_user, fields.text(kUser, kVpnTextWidth));
    netform::showIpv4(m_guard, m_address, block() + kVpnAddress);
    // The host is filled in both forms, even while its edit is hidden.
    netform::showIpv4(m_guard, m_host, block() + kServerIp);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetVPNConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // Each call below names its field by the label's text, so a refusal can refer to the caption
    // the operator sees.
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.text(kPassword, kVpnTextWidth, m_password, netform::fieldName(m_passwordLabel));
    writer.text(kUser, kVpnTextWidth, m_user, netform::fieldName(m_userLabel));
    writer.flag(kVpnEnable, m_enable);
    // No call here stages byName, so the flag still has the value the load used and the branch
    // matches the widgets shown.
    if (writer.staged().flag(kByName))
        writer.text(kServerName, kVpnTextWidth, m_server, netform::fieldName(m_serverLabel));
    else
        writer.ipv4(kServerIp, m_host, netform::fieldName(m_hostLabel));
    // "Address" goes back where it was loaded from, in both forms.
    writer.ipv4(kVpnAddress, m_address, netform::fieldName(m_addressLabel));
    // A failed commit ends the save here, before the base class is called, and leaves the form
    // open for correction.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}
