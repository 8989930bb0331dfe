/*
 * Builds the form for a device's addresses, ports and transmission policy, fills it from the block
 * a reply brings, and writes it back into that block on a save. Port edits emit textChanged on a
 * load as well as on typing, so correctPort uses m_filling to tell the two apart. A save parses
 * addresses and ports into locals, writes them to the block, checks the ports there for a clash,
 * and only then goes on to the base class. m_guard remembers the policy entry that was shown, so
 * an untouched policy is not written.
 */
#include "CNetTCPIPConfig.h"

#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

using netform::label;

namespace {

// Creates an edit owned by the page through Qt parenting. The name must be Latin-1, as it is
// converted with fromLatin1.
QLineEdit* lineEdit(QWidget* page, const char* name)
{
    auto* edit = new QLineEdit(page);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

} // namespace

CNetTCPIPConfig::CNetTCPIPConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetTCPIPConfig"));
    setWindowTitle(QStringLiteral("CNetTCPIPConfig"));
    auto* outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout_2"));
    outer->setSpacing(10);
    outer->setContentsMargins(40, 40, 20, 20);
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(15);
    outer->addLayout(grid, 0, 0);
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    outer->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    m_interfaces = new QComboBox(this);
    m_interfaces->setObjectName(QStringLiteral("comboBoxInterfaces"));
    m_interfaces->setMinimumWidth(150);
    m_interfaces->addItem(tr("Wired Interface"));
    m_interfaces->setEnabled(false);
    grid->addWidget(label(this, "label", tr("Interface")), 0, 0);
    grid->addWidget(m_interfaces, 0, 1);
    m_dhcp = new QCheckBox(tr("Enable DHCP"), this);
    m_dhcp->setObjectName(QStringLiteral("checkBoxEnableDHCP"));
    grid->addWidget(m_dhcp, 0, 2);

    // Each row carries the address of a member pointer, so the loop below both creates the edit
    // and sets the member. QT_TR_NOOP only marks the text for translation; tr(a.text) looks it up
    // when the label is made.
    const struct {
        const char* labelName;
        const char* text;
        const char* editName;
        QLineEdit** edit;
    } addresses[] = {{"label_2", QT_TR_NOOP("IP"), "lineEditIP", &m_ip},
                     {"label_3", QT_TR_NOOP("Submask"), "lineEditSubmask", &m_submask},
                     {"label_4", QT_TR_NOOP("Gateway"), "lineEditGateway", &m_gateway},
                     {"label_5", QT_TR_NOOP("Primary DNS"), "lineEditPrimaryDNS", &m_primaryDns},
                     {"label_6", QT_TR_NOOP("Secondary DNS"), "lineEditSecDNS", &m_secondaryDns}};
    // The five addresses take grid rows 1 to 5, and the ports below are placed at a fixed row 6.
    // Another entry in the table would land on the ports' row unless the later rows move too.
    int row = 1;
    // The length limit of 15 is exactly that of the longest dotted address, such as
    // 255.255.255.255.
    for (const auto& a : addresses) {
        *a.edit = lineEdit(this, a.editName);
        (*a.edit)->setMaxLength(15);
        (*a.edit)->setMinimumWidth(150);
        netrules::prepareAddressEdit(*a.edit);
        grid->addWidget(label(this, a.labelName, tr(a.text)), row, 0);
        grid->addWidget(*a.edit, row++, 1);
    }

    // One validator serves the three port edits and belongs to the page, so it outlives none of
    // them by accident of order. Its range starts at 0, while a save asks readNumber for 1 to
    // 65535.
    auto* ports = new QIntValidator(0, 65535, this);
    m_tcpPort = lineEdit(this, "lineEditTCPPort");
    m_tcpPort->setFixedWidth(75);
    m_httpPort = lineEdit(this, "lineEditHttpPort");
    m_httpPort->setMaximumWidth(75);
    m_onvifPort = lineEdit(this, "lineEditOnvifPort");
    m_onvifPort->setMaximumSize(75, 20);
    m_onvifLabel = label(this, "labelOnvifPort", tr("Onvif Port"));
    for (QLineEdit* edit : {m_tcpPort, m_httpPort, m_onvifPort})
        edit->setValidator(ports);
    m_tcpPort->setContextMenuPolicy(Qt::NoContextMenu);
    m_httpPort->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(label(this, "label_7", tr("TCP Port")), 6, 0);
    grid->addWidget(m_tcpPort, 6, 1);
    grid->addWidget(label(this, "label_8", tr("Http Port")), 6, 2);
    grid->addWidget(m_httpPort, 6, 3);
    grid->addWidget(m_onvifLabel, 6, 4);
    grid->addWidget(m_onvifPort, 6, 5);

    // The MAC edit is filled by a load and read by no save, so the block keeps the device's value.
    m_mac = lineEdit(this, "lineEditMAC");
    m_mac->setReadOnly(true);
    m_mac->setMinimumWidth(150);
    m_mac->setContextMenuPolicy(Qt::NoContextMenu);
    grid->addWidget(label(this, "label_9", tr("MAC Address")), 7, 0);
    grid->addWidget(m_mac, 7, 1);
    m_highSpeed = new QCheckBox(tr("Enable High Speed Download"), this);
    m_highSpeed->setObjectName(QStringLiteral("checkBoxEnableHSD"));
    grid->addWidget(m_highSpeed, 8, 0, 1, 2);
    auto* policyRow = new QHBoxLayout;
    policyRow->setObjectName(QStringLiteral("horizontalLayout"));
    m_policy = new QComboBox(this);
    m_policy->setObjectName(QStringLiteral("comboBoxTransPolicy"));
    m_policy->setMinimumWidth(80);
    m_policy->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    policyRow->addWidget(label(this, "label_10", tr("Network Transmission Policy")));
    policyRow->addWidget(m_policy);
    policyRow->addStretch();
    grid->addLayout(policyRow, 9, 0, 1, 6);

    // No member pointer is passed for the buffer; the page reaches its data through block() and
    // blockSize() instead.
    setConfigBuffer<char>(cfg::IdNetCommon, nullptr, cfg::blockSize(cfg::IdNetCommon));
    // These signals also fire when the program changes a widget. A load that ticks DHCP therefore
    // greys the address edits through onEnableDHCP, and a load that sets a port runs correctPort.
    connect(m_dhcp, &QCheckBox::stateChanged, this, &CNetTCPIPConfig::onEnableDHCP);
    connect(m_tcpPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onTCPPortChanged);
    connect(m_httpPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onHttpPortChanged);
    connect(m_onvifPort, &QLineEdit::textChanged, this, &CNetTCPIPConfig::onOnvifPortChanged);
}

void CNetTCPIPConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    m_interfaces->clear();
    m_interfaces->addItem(tr("Wired Interface"));
    m_interfaces->setEnabled(false);
    // Only the visibility depends on dhcpOffered. The check state is loaded even for a hidden box,
    // because a save writes dhcpOn from it in either case and must return the device's own value.
    m_dhcp->setVisible(fields.flag(CFG_OFFSET(NetCommon, dhcpOffered)));
    m_dhcp->setChecked(fields.flag(CFG_OFFSET(NetCommon, dhcpOn)));
    const struct {
        QLineEdit* edit;
        int at;
    } addresses[] = {{m_ip, CFG_OFFSET(NetCommon, ipAddress)},
                     {m_submask, CFG_OFFSET(NetCommon, subnetMask)},
                     {m_gateway, CFG_OFFSET(NetCommon, gateway)},
                     {m_primaryDns, CFG_OFFSET(NetCommon, primaryDns)},
                     {m_secondaryDns, CFG_OFFSET(NetCommon, secondaryDns)}};
    for (const auto& a : addresses)
        a.edit->setText(netrules::formatAddress(netrules::blockAddress(fields, a.at)));
    // setText emits textChanged synchronously, so the flag has to be set around these calls. Left
    // set afterwards, it would make correctPort treat the operator's typing as device data.
    m_filling = true;
    m_tcpPort->setText(QString::number(fields.int32(CFG_OFFSET(NetCommon, tcpPort))));
    m_httpPort->setText(QString::number(fields.int32(CFG_OFFSET(NetCommon, httpPort))));
    // When ONVIF is not offered, its edit keeps whatever text it had. That is harmless to the
    // block because onSaveConfig tests the same flag before it reads or writes the port.
    const bool onvif = fields.flag(CFG_OFFSET(NetCommon, onvifOffered));
    m_onvifLabel->setVisible(onvif);
    m_onvifPort->setVisible(onvif);
    if (onvif)
        m_onvifPort->setText(QString::number(fields.int32(CFG_OFFSET(NetCommon, onvifPort))));
    m_filling = false;
    m_mac->setText(fields.text(CFG_OFFSET(NetCommon, mac), sizeof(cfg::NetCommon::mac)));
    m_highSpeed->setChecked(fields.flag(CFG_OFFSET(NetCommon, highSpeedDownload)));
    // The list is rebuilt on each load; without the clear, a second reply would add the entries
    // again. The entry's index is the value stored in the block, so the order of the entries must
    // not change.
    m_policy->clear();
    m_policy->addItems({tr("Adaptive"), tr("QualityPre"), tr("FluencyPre")});
    if (CDeviceConfigPanel::s_deviceType == cfg::DeviceIpCamera)
        m_policy->addItem(tr("TransMission"));
    // A policy the list does not offer selects nothing and goes back as the device sent it.
    const int policy = fields.int32(CFG_OFFSET(NetCommon, transferPolicy));
    // With three entries, a policy of 3 gives index -1; on an IP camera the fourth entry exists
    // and 3 selects it.
    m_policy->setCurrentIndex(policy >= 0 && policy < m_policy->count() ? policy : -1);
    // The guard must be filled after the index is set, since it is the index now shown that a save
    // compares with.
    m_guard.clear();
    m_guard.remember(m_policy->objectName(), m_policy->currentIndex());
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetTCPIPConfig::onSaveConfig()
{
    // With no block loaded there is nothing to write into, so the form is left alone and the base
    // class handles the request.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    const struct {
        QLineEdit* edit;
        int at;
        const char* error;
    } addresses[] = {{m_ip, CFG_OFFSET(NetCommon, ipAddress), QT_TR_NOOP("IP address error")},
                     {m_submask, CFG_OFFSET(NetCommon, subnetMask), QT_TR_NOOP("Submask address error")},
                     {m_gateway, CFG_OFFSET(NetCommon, gateway), QT_TR_NOOP("Gateway address error")},
                     {m_primaryDns, CFG_OFFSET(NetCommon, primaryDns), QT_TR_NOOP("DNS address error")},
                     {m_secondaryDns, CFG_OFFSET(NetCommon, secondaryDns), QT_TR_NOOP("DNS address error")}};
    // Parsed values wait here until every address and port has been accepted, so a text that is
    // refused leaves the block as it was. All five addresses must parse even when DHCP is on and
    // three of the edits are disabled.
    quint32 parsed[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (!netrules::parseAddress(addresses[i].edit->text(), parsed[i])) {
            FancyMessageBox::showMessage(tr(addresses[i].error));
            return;
        }
    }
    CBlockFields fields(block(), blockSize());
    const bool onvif = fields.flag(CFG_OFFSET(NetCommon, onvifOffered));
    int32_t tcpPort = fields.int32(CFG_OFFSET(NetCommon, tcpPort));
    int32_t httpPort = fields.int32(CFG_OFFSET(NetCommon, httpPort));
    int32_t onvifPort = fields.int32(CFG_OFFSET(NetCommon, onvifPort));
    // The chain stops at the first port that is refused. The ONVIF edit is consulted only when the
    // device offers that port, so stale text in the hidden edit cannot stop a save.
    if (!netrules::readNumber(m_tcpPort, tr("TCP Port"), 1, 65535, true, tcpPort)
        || !netrules::readNumber(m_httpPort, tr("Http Port"), 1, 65535, true, httpPort)
        || (onvif && !netrules::readNumber(m_onvifPort, tr("Onvif Port"), 1, 65535, true, onvifPort)))
        return;
    for (int i = 0; i < 5; ++i)
        netrules::setBlockAddress(fields, addresses[i].at, parsed[i]);
    fields.setFlag(CFG_OFFSET(NetCommon, dhcpOn), m_dhcp->isChecked());
    fields.setInt32(CFG_OFFSET(NetCommon, tcpPort), tcpPort);
    fields.setInt32(CFG_OFFSET(NetCommon, httpPort), httpPort);
    if (onvif)
        fields.setInt32(CFG_OFFSET(NetCommon, onvifPort), onvifPort);
    // This check must follow the port writes, since it reads the ports from the block and not from
    // the edits.
    if (!checkPortConflict())
        return;
    fields.setFlag(CFG_OFFSET(NetCommon, highSpeedDownload), m_highSpeed->isChecked());
    // Both tests are needed: index -1 is no policy value, and an unchanged index needs no write.
    // If the device sent 7, nothing is selected and the block still holds 7.
    if (m_policy->currentIndex() >= 0 && m_guard.changed(m_policy->objectName(), m_policy->currentIndex()))
        fields.setInt32(CFG_OFFSET(NetCommon, transferPolicy), m_policy->currentIndex());
    CConfigPageBase::onSaveConfig();
}

// Judges the ports held in the block. A caller that wants the typed ports checked has to store
// them there first.
bool CNetTCPIPConfig::checkPortConflict()
{
    return netrules::checkPortConflict(CBlockFields(block(), blockSize()), "CNetTCPIPConfig");
}

// The two DNS edits are not in the list, so they stay editable with DHCP on.
void CNetTCPIPConfig::onEnableDHCP(int state)
{
    const bool manual = state != Qt::Checked;
    for (QLineEdit* edit : {m_ip, m_gateway, m_submask})
        edit->setEnabled(manual);
}

// Shared by the three port slots. Typing 70000 returns early and leaves the text alone, while the
// same number arriving during a load goes on to clampedPortText.
void CNetTCPIPConfig::correctPort(QLineEdit* edit, const QString& text)
{
    // A port the operator typed beyond the range stays as typed: Apply refuses it by the field's
    // name, as every other page does, instead of sending another port than the one typed. A
    // device's own value beyond the range is shown corrected.
    if (!m_filling && netrules::decimal(text) > 65535)
        return;
    // setText emits textChanged and so enters this method again with the corrected text. The
    // comparison ends that recursion once clampedPortText hands its input back unchanged.
    const QString corrected = netrules::clampedPortText(text, true);
    if (corrected != text)
        edit->setText(corrected);
}

void CNetTCPIPConfig::onTCPPortChanged(const QString& text)
{
    correctPort(m_tcpPort, text);
}

void CNetTCPIPConfig::onHttpPortChanged(const QString& text)
{
    correctPort(m_httpPort, text);
}

void CNetTCPIPConfig::onOnvifPortChanged(const QString& text)
{
    correctPort(m_onvifPort, text);
}
