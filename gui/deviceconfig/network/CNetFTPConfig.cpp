/*
 * Fills the FTP form from a device's block and writes it back on save. The texts move together
 * through m_texts, and the port and file length are read as numbers with limits. A save first
 * checks the text lengths and both numbers and only then writes, so a refused value leaves the
 * block unchanged. Between load and save, slots enable or disable the inputs and correct the port
 * while it is being edited.
 */
#include "CNetFTPConfig.h"

#include "NetForm.h"
#include "NetRules.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QIntValidator>

namespace {

// Shared by the validator and by the check on save, so that both stop at the same value.
constexpr int kMaxFileLengthMax = 10000;

} // namespace

CNetFTPConfig::CNetFTPConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetFTPConfig"));
    setWindowTitle(tr("CNetFTPConfig"));
    QGridLayout* grid = netform::pageGrid(this);
    grid->setColumnStretch(3, 1);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    m_server = netform::lineEdit(this, "lineEditServerAddr");
    m_port = netform::lineEdit(this, "lineEditServerPort");
    m_anonymous = netform::checkBox(this, "checkBoxAnonymous", tr("Anonymous"));
    m_userName = netform::lineEdit(this, "lineEditUserName");
    m_password = netform::lineEdit(this, "lineEditPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_maxFileLength = netform::lineEdit(this, "lineEditMaxFileLen");
    // Five characters are just enough for the largest value, 10000.
    m_maxFileLength->setMaxLength(5);
    m_maxFileLength->setMinimumWidth(80);
    m_maxFileLength->setFixedWidth(80);
    m_remotePath = netform::lineEdit(this, "lineEditRemotePath");
    grid->addWidget(m_enable, 0, 0);
    grid->addWidget(netform::label(this, "label", tr("Server Address")), 1, 0);
    grid->addWidget(m_server, 1, 1, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    grid->addWidget(netform::label(this, "label_2", tr("Server Port")), 2, 0);
    grid->addWidget(m_port, 2, 1, 1, 2);
    grid->addWidget(m_anonymous, 3, 0);
    grid->addWidget(netform::label(this, "label_3", tr("UserName")), 4, 0);
    grid->addWidget(m_userName, 4, 1, 1, 2);
    grid->addWidget(netform::label(this, "label_4", tr("Password")), 5, 0);
    grid->addWidget(m_password, 5, 1, 1, 2);
    grid->addWidget(netform::label(this, "label_5", tr("Max File Len")), 6, 0);
    grid->addWidget(m_maxFileLength, 6, 1);
    grid->addWidget(netform::label(this, "label_7", tr("MB")), 6, 2);
    grid->addWidget(netform::label(this, "label_6", tr("Remote Path")), 7, 0);
    grid->addWidget(m_remotePath, 7, 1, 1, 2);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 8, 0);
    // This limits what can be typed, but an empty field is still possible and setText is not held
    // to it. That is why the save checks the range again.
    m_port->setValidator(new QIntValidator(1, 65535, this));
    // The device keeps files of at most 10000 MB.
    m_maxFileLength->setValidator(new QIntValidator(1, kMaxFileLengthMax, this));
    setConfigBuffer<char>(cfg::IdFtp, nullptr, cfg::blockSize(cfg::IdFtp));
    // The widths come from the layout struct, so the length check and the store follow the real
    // field sizes. The port and the file length are integers and are handled separately in load
    // and save.
    m_texts.add(m_server, CFG_OFFSET(Ftp, server), sizeof(cfg::Ftp::server), tr("Server Address"));
    m_texts.add(m_remotePath, CFG_OFFSET(Ftp, remotePath), sizeof(cfg::Ftp::remotePath), tr("Remote Path"));
    m_texts.add(m_userName, CFG_OFFSET(Ftp, userName), sizeof(cfg::Ftp::userName), tr("UserName"));
    m_texts.add(m_password, CFG_OFFSET(Ftp, password), sizeof(cfg::Ftp::password), tr("Password"));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetFTPConfig::onCheckEnabledChanged);
    // Typing or deleting moves the cursor, so this signal runs the correction during editing.
    connect(m_port, &QLineEdit::cursorPositionChanged, this, &CNetFTPConfig::onServerPortChanged);
    connect(m_anonymous, &QCheckBox::stateChanged, this, &CNetFTPConfig::oncheckBoxAnonymousChanged);
}

void CNetFTPConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    // A reply that is not accepted leaves the form as it is, including edits not yet saved.
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    const bool on = fields.flag(CFG_OFFSET(Ftp, enable));
    m_enable->setChecked(on);
    m_anonymous->setChecked(fields.flag(CFG_OFFSET(Ftp, anonymous)));
    m_texts.load(fields);
    m_port->setText(QString::number(fields.int32(CFG_OFFSET(Ftp, port))));
    // The correction runs on cursor moves; a new text of the old length moves none.
    onServerPortChanged(0, 0);
    m_maxFileLength->setText(QString::number(fields.int32(CFG_OFFSET(Ftp, maxFileLength))));
    // Called directly because setChecked gives no signal when the box already has the loaded
    // state, and the inputs must match it in that case too.
    onCheckEnabledChanged(on ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetFTPConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // All checks come before the first write below. A path that is too long or a refused number
    // therefore ends the save with the block still as loaded.
    if (!m_texts.fit())
        return;
    CBlockFields fields(block(), blockSize());
    const bool on = m_enable->isChecked();
    // Both locals start with the stored values, so a field that readNumber leaves alone is written
    // back unchanged.
    int32_t port = fields.int32(CFG_OFFSET(Ftp, port));
    int32_t maxFileLength = fields.int32(CFG_OFFSET(Ftp, maxFileLength));
    // The switch decides whether the numbers are required, so a service that is off can be saved
    // with them empty. The file length may be 0 here although the validator starts at 1, so a
    // stored 0 that is shown and left alone does not block the save.
    if (!netrules::readNumber(m_port, tr("Server Port"), 1, 65535, on, port)
        || !netrules::readNumber(m_maxFileLength, tr("Max File Len"), 0, kMaxFileLengthMax, on, maxFileLength))
        return;
    fields.setFlag(CFG_OFFSET(Ftp, enable), on);
    fields.setFlag(CFG_OFFSET(Ftp, anonymous), m_anonymous->isChecked());
    fields.setInt32(CFG_OFFSET(Ftp, port), port);
    fields.setInt32(CFG_OFFSET(Ftp, maxFileLength), maxFileLength);
    m_texts.store(fields);
    CConfigPageBase::onSaveConfig();
}

// The enable box is left out of the list so that the service can be switched on again.
void CNetFTPConfig::onCheckEnabledChanged(int state)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_anonymous, m_maxFileLength, m_password, m_remotePath,
                                                            m_server, m_port, m_userName})
        control->setEnabled(state != 0);
}

// An anonymous login uses no account, so ticking the box (state 2) disables both account fields
// and clearing it (state 0) enables them. Their texts are kept and are still stored on save.
void CNetFTPConfig::oncheckBoxAnonymousChanged(int state)
{
    m_userName->setEnabled(state == 0);
    m_password->setEnabled(state == 0);
}

void CNetFTPConfig::onServerPortChanged(int, int)
{
    const QString text = m_port->text();
    const QString corrected = netrules::clampedPortText(text, false);
    // Setting the text can move the cursor and so call this slot again. The comparison ends that:
    // once the text equals its corrected form, nothing more is set.
    if (corrected != text)
        m_port->setText(corrected);
}
