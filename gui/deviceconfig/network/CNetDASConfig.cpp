/*
 * Shows and saves the DAS settings block. The four text fields are registered with m_texts by
 * offset and width, so that loading, checking and storing them takes one call each; the enable
 * flag and the port are handled separately. A save first checks the texts and the port and writes
 * to the block only afterwards, so a refused value leaves the block as it was.
 */
#include "CNetDASConfig.h"

#include "NetForm.h"
#include "NetRules.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QIntValidator>

CNetDASConfig::CNetDASConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetDASConfig"));
    setWindowTitle(QStringLiteral("CNetDASConfig"));
    QGridLayout* grid = netform::pageGrid(this);
    grid->setColumnStretch(5, 1);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    grid->addWidget(m_enable, 0, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 5);
    // Each row holds the address of a member pointer, so the loop both creates the edit and sets
    // the member. The members are null until then, which is why the calls that use m_password,
    // m_port and the others follow the loop.
    const struct {
        const char* labelName;
        const char* text;
        const char* editName;
        QLineEdit** edit;
    } rows[] = {{"label", QT_TR_NOOP("SerialNO"), "lineEditSerialNO", &m_serial},
                {"label_2", QT_TR_NOOP("Server Address"), "lineEditServerAddr", &m_server},
                {"label_3", QT_TR_NOOP("Server Port"), "lineEditServerPort", &m_port},
                {"label_4", QT_TR_NOOP("UserName"), "lineEditUserName", &m_userName},
                {"label_5", QT_TR_NOOP("Password"), "lineEditPassword", &m_password}};
    int row = 1;
    for (const auto& r : rows) {
        *r.edit = netform::lineEdit(this, r.editName);
        grid->addWidget(netform::label(this, r.labelName, tr(r.text)), row, 0);
        grid->addWidget(*r.edit, row++, 3);
    }
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    m_password->setEchoMode(QLineEdit::Password);
    m_port->setValidator(new QIntValidator(0, 65535, this));
    // The page keeps no block pointer of its own and reaches the block through block(). The type
    // is spelled out because it cannot be deduced from nullptr.
    setConfigBuffer<char>(cfg::IdDas, nullptr, cfg::blockSize(cfg::IdDas));
    m_texts.add(m_serial, CFG_OFFSET(Das, deviceId), sizeof(cfg::Das::deviceId), tr("SerialNO"));
    m_texts.add(m_userName, CFG_OFFSET(Das, userName), sizeof(cfg::Das::userName), tr("UserName"));
    m_texts.add(m_server, CFG_OFFSET(Das, serverAddress), sizeof(cfg::Das::serverAddress), tr("Server Address"));
    m_texts.add(m_password, CFG_OFFSET(Das, password), sizeof(cfg::Das::password), tr("Password"));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetDASConfig::onCheckEnabledChanged);
}

void CNetDASConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    const CBlockFields fields(block(), blockSize());
    const bool on = fields.flag(CFG_OFFSET(Das, enable));
    m_enable->setChecked(on);
    m_texts.load(fields);
    m_port->setText(QString::number(fields.int32(CFG_OFFSET(Das, serverPort))));
    // Needed when the box was already in this state, since setChecked then emits no signal and the
    // edits would not be updated.
    onCheckEnabledChanged(on ? Qt::Checked : Qt::Unchecked);
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

void CNetDASConfig::onSaveConfig()
{
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    if (!m_texts.fit())
        return;
    CBlockFields fields(block(), blockSize());
    // Starts from the stored port, so the value written below is the device's own unless
    // readNumber replaces it.
    int32_t port = fields.int32(CFG_OFFSET(Das, serverPort));
    if (!netrules::readNumber(m_port, tr("Server Port"), 0, 65535, m_enable->isChecked(), port))
        return;
    // The checks are passed, so flag, texts and port go into the block together.
    fields.setFlag(CFG_OFFSET(Das, enable), m_enable->isChecked());
    m_texts.store(fields);
    fields.setInt32(CFG_OFFSET(Das, serverPort), port);
    CConfigPageBase::onSaveConfig();
}

void CNetDASConfig::onCheckEnabledChanged(int state)
{
    // Any state but unchecked enables the edits.
    for (QLineEdit* edit : {m_serial, m_server, m_port, m_userName, m_password})
        edit->setEnabled(state != 0);
}
