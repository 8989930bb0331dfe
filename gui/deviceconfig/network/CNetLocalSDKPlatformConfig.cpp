/*
 * Edits the account, address and port of the local SDK platform held in the page's block. The
 * constructor builds the whole form, hides the controls that have no counterpart in loading or
 * saving, and ties the rest to the enable box. A reply is shown field by field and remembered in
 * m_guard; a save passes the same fields at the same offsets to a CNetFormWriter and continues in
 * the base class once the commit succeeds. A field added to one direction therefore needs its
 * partner in the other.
 */
#include "CNetLocalSDKPlatformConfig.h"

#include "CNetFormWriter.h"
#include "NetForm.h"
#include "NetPageForm.h"
#include "NetRules.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Shared by the service, ID, password and user name fields, for reading and for writing.
constexpr int kPlatformTextWidth = 32;

} // namespace

CNetLocalSDKPlatformConfig::CNetLocalSDKPlatformConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetLocalSDKPlatformConfig"));
    resize(688, 372);
    QGridLayout* grid = netform::grid(this, 9, 9);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    m_isp = netform::comboBox(this, "comboBoxNetISP");
    netform::addRow(grid, 1, netform::label(this, "labelNetISP", tr("NetISP")), m_isp);
    QLineEdit* deviceName = netform::lineEdit(this, "lineEditDeviceName", 150);
    netform::addRow(grid, 1, netform::label(this, "labelDeviceName", tr("DeviceName")), deviceName, 2);
    m_port = netform::lineEdit(this, "lineEditHostPort", 150);
    netform::addRow(grid, 2, netform::label(this, "labelHostPort", tr("Port")), m_port);
    QLineEdit* domainId = netform::lineEdit(this, "lineEditDomionID", 150);
    netform::addRow(grid, 2, netform::label(this, "labelDomionID", tr("DomainID")), domainId, 2);
    m_idLabel = netform::label(this, "labelID", tr("ID"));
    m_id = netform::lineEdit(this, "lineEditID", 150);
    netform::addRow(grid, 3, m_idLabel, m_id);
    // Builds a titled box with two radio buttons and appends them to the caller's list. Qt makes
    // radio buttons with the same parent exclusive, so giving each pair its own box keeps the two
    // modes independent.
    auto radioGroup = [this](const char* name, const QString& title, const char* first, const char* firstText,
                             const char* second, const char* secondText, QList<QRadioButton*>& buttons) {
        auto* box = new QGroupBox(title, this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(140);
        auto* layout = new QVBoxLayout(box);
        for (const auto& [object, text] : {std::pair{first, firstText}, std::pair{second, secondText}}) {
            auto* button = new QRadioButton(QString::fromLatin1(text), box);
            button->setObjectName(QString::fromLatin1(object));
            layout->addWidget(button);
            buttons.append(button);
        }
        return box;
    };
    // Collects the buttons of both boxes, four in all, so that they can be hidden and switched
    // together below.
    QList<QRadioButton*> radios;
    // The box covers rows 3 and 4 in the right-hand columns, beside the ID and user name rows; the
    // playback box does the same at rows 6 and 7.
    grid->addWidget(radioGroup("groupBoxMediaMode", tr("Media Mode"), "radioButtonMediaUDP", "UDP",
                               "radioButtonMediaTCP", "TCP", radios),
                    3, 2, 2, 2);
    m_userLabel = netform::label(this, "labelUserName", tr("UserName"));
    m_user = netform::lineEdit(this, "lineEditUserName", 150);
    netform::addRow(grid, 4, m_userLabel, m_user);
    m_passwordLabel = netform::label(this, "labelPassWord", tr("Password"));
    m_password = netform::lineEdit(this, "lineEditPassWord", 150);
    // Masks the password on screen; the text read for saving is still the real one.
    m_password->setEchoMode(QLineEdit::Password);
    netform::addRow(grid, 5, m_passwordLabel, m_password);
    m_ipLabel = netform::label(this, "labelIPAddress", tr("IP"));
    m_ip = netform::lineEdit(this, "lineEditIPAddress", 150);
    netform::addRow(grid, 6, m_ipLabel, m_ip);
    grid->addWidget(radioGroup("groupBoxPlaybackMode", tr("Playback Mode"), "radioButtonPlaybackTCP", "TCP",
                               "radioButtonPlaybackUDP", "UDP", radios),
                    6, 2, 2, 2);
    m_serviceLabel = netform::label(this, "labelNetService", tr("NetService"));
    m_service = netform::lineEdit(this, "lineEditNetService", 150);
    netform::addRow(grid, 7, m_serviceLabel, m_service);
    netform::closeGrid(grid, 7, 4);

    setConfigBuffer(cfg::IdLocalSdk, &m_config, static_cast<int>(sizeof(cfg::LocalSdk)));
    // These two edits and the radio buttons are not filled from the block or written to it, so
    // they are kept out of sight.
    deviceName->hide();
    domainId->hide();
    for (QRadioButton* radio : radios)
        radio->hide();
    // Limits input to 16 characters, half the 32 bytes each of these fields has in the block.
    for (QLineEdit* edit : {m_service, m_id, m_password, m_user})
        edit->setMaxLength(16);
    m_isp->clear();
    // The order matters because the block holds a position, not a name: 0 selects ISP_AUTO and 2
    // selects ISP_UNIONCOM. Moving an entry would change the meaning of stored values. QT_TR_NOOP
    // marks the literals for the translation tools, which cannot see through the variable passed
    // to tr().
    for (const char* isp : {QT_TR_NOOP("ISP_AUTO"), QT_TR_NOOP("ISP_TELCOM"), QT_TR_NOOP("ISP_UNIONCOM"),
                            QT_TR_NOOP("ISP_CNC"), QT_TR_NOOP("ISP_MOBILE"), QT_TR_NOOP("ISP_USER")})
        m_isp->addItem(tr(isp));
    // Everything the enable box switches. The box itself is left out, since disabling it would
    // leave no way to turn the page on again.
    m_settings = {m_isp, m_port, m_id, m_ip, m_service, m_password, m_user, deviceName, domainId};
    for (QRadioButton* radio : radios)
        m_settings.append(radio);
    netform::switchWith(m_enable, m_settings);
}

void CNetLocalSDKPlatformConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    CBlockFields fields(block(), blockSize());
    m_guard.clear();
    // The enable value is a 32-bit integer here, and any nonzero number counts as on. The save
    // uses flag32 to write it at that same width.
    netform::showChecked(m_guard, m_enable, fields.int32(CFG_OFFSET(LocalSdk, enable)) != 0);
    netform::showIndex(m_guard, m_isp, fields.int32(CFG_OFFSET(LocalSdk, isp)));
    netform::showText(m_guard, m_service, fields.text(CFG_OFFSET(LocalSdk, service), kPlatformTextWidth));
    netform::showText(m_guard, m_id, fields.text(CFG_OFFSET(LocalSdk, id), kPlatformTextWidth));
    // The address is handed over as raw bytes in the block rather than as text, and the save
    // writes it back through the matching ipv4 call.
    netform::showIpv4(m_guard, m_ip, block() + CFG_OFFSET(LocalSdk, ipAddress));
    netform::showNumber(m_guard, m_port, fields.int32(CFG_OFFSET(LocalSdk, port)));
    netform::showText(m_guard, m_password, fields.text(CFG_OFFSET(LocalSdk, password), kPlatformTextWidth));
    netform::showText(m_guard, m_user, fields.text(CFG_OFFSET(LocalSdk, userName), kPlatformTextWidth));
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetLocalSDKPlatformConfig::onSaveConfig()
{
    // With no block loaded there is nothing to compare or fill in, so the base class handles the
    // request alone.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    CNetFormWriter writer(m_guard, block(), blockSize());
    writer.flag32(CFG_OFFSET(LocalSdk, enable), m_enable);
    writer.index(CFG_OFFSET(LocalSdk, isp), m_isp);
    writer.text(CFG_OFFSET(LocalSdk, service), kPlatformTextWidth, m_service, netform::fieldName(m_serviceLabel));
    writer.text(CFG_OFFSET(LocalSdk, id), kPlatformTextWidth, m_id, netform::fieldName(m_idLabel));
    writer.ipv4(CFG_OFFSET(LocalSdk, ipAddress), m_ip, netform::fieldName(m_ipLabel));
    writer.number(CFG_OFFSET(LocalSdk, port), m_port);
    writer.text(CFG_OFFSET(LocalSdk, password), kPlatformTextWidth, m_password, netform::fieldName(m_passwordLabel));
    writer.text(CFG_OFFSET(LocalSdk, userName), kPlatformTextWidth, m_user, netform::fieldName(m_userLabel));
    // Stops before the base class save if the writer could not commit the fields.
    if (!writer.commit(block()))
        return;
    CConfigPageBase::onSaveConfig();
}
