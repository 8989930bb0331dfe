/*
 * Shows a device's outgoing mail settings and takes the edits back into the page's block, which is
 * then either saved or sent under a second id as a test mail. A reply must pass acceptReply before
 * any widget changes. Save and test share storeForm, which checks the texts and the port before it
 * writes the first field, so a refusal leaves the block as it was. Most texts travel as a group
 * through m_texts, while the port and the two flags are moved one by one. The outcome of a test
 * arrives later and is matched with the device remembered at the last load.
 */
#include "CNetEmailConfig.h"

#include "NetForm.h"
#include "NetRules.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include <QIntValidator>
#include <QPushButton>

namespace {

// The stored recipient that means "no recipient".
const QString kNoRecipient = QStringLiteral("none");

} // namespace

CNetEmailConfig::CNetEmailConfig(QWidget* parent) : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetEmailConfig"));
    setWindowTitle(QStringLiteral("CNetEmailConfig"));
    QGridLayout* grid = netform::pageGrid(this);
    grid->setColumnStretch(3, 1);
    m_enable = netform::checkBox(this, "checkBoxEnable", tr("Enable"));
    m_test = new QPushButton(tr("Test"), this);
    m_test->setObjectName(QStringLiteral("pushButtonTest"));
    m_test->setMaximumSize(80, 35);
    m_status = netform::label(this, "labelStatus", tr("Status"));
    grid->addWidget(m_enable, 0, 0);
    grid->addWidget(m_test, 0, 1);
    grid->addWidget(m_status, 0, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 3);
    m_server = netform::lineEdit(this, "lineEditSMTPServerAddr");
    m_port = netform::lineEdit(this, "lineEditSMTPPort");
    m_ssl = netform::checkBox(this, "checkBoxSafeConnection", tr("This Server Need Safe Connection"));
    m_userName = netform::lineEdit(this, "lineEditUserName");
    m_password = netform::lineEdit(this, "lineEditPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_sender = netform::lineEdit(this, "lineEditSender");
    m_recipient = netform::lineEdit(this, "lineEditRecipient");
    m_subject = netform::lineEdit(this, "lineEditSubject");
    // The table copies the widget pointers, so it has to come after the fields are created. A null
    // label name marks the check box, which has its own caption and spans the columns. QT_TR_NOOP
    // only marks a text for translation; the tr() in the loop looks it up.
    const struct {
        const char* labelName;
        const char* text;
        QWidget* field;
    } rows[] = {{"label", QT_TR_NOOP("SMTP Server"), m_server},
                {"label_2", QT_TR_NOOP("Port"), m_port},
                {nullptr, nullptr, m_ssl},
                {"label_3", QT_TR_NOOP("UserName"), m_userName},
                {"label_4", QT_TR_NOOP("Password"), m_password},
                {"label_5", QT_TR_NOOP("Sender"), m_sender},
                {"label_6", QT_TR_NOOP("Recipient"), m_recipient},
                {"label_7", QT_TR_NOOP("Subject"), m_subject}};
    // Row 0 already holds the switch, the button and the status. The eight entries take rows 1 to
    // 8, so the loop leaves row at 9 for the spacer that pushes the form upwards.
    int row = 1;
    for (const auto& r : rows) {
        if (r.labelName) {
            grid->addWidget(netform::label(this, r.labelName, tr(r.text)), row, 0);
            grid->addWidget(r.field, row++, 1, 1, 2);
        } else {
            grid->addWidget(r.field, row++, 0, 1, 3);
        }
    }
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0);
    // Addresses and subjects are long: the fields are wider than the least the form asks.
    for (QLineEdit* edit : {m_server, m_userName, m_password, m_sender, m_recipient, m_subject})
        edit->setMinimumWidth(260);
    // The validator limits typing only: setText still shows whatever the device stored. It lets 0
    // through, because the stricter minimum for a test mail is applied in storeForm.
    m_port->setValidator(new QIntValidator(0, 65535, this));
    setConfigBuffer<char>(cfg::IdEmail, nullptr, cfg::blockSize(cfg::IdEmail));
    // Each text is registered once with its offset and width from the layout struct, and load, fit
    // and store then work from that one entry. A text field left out here would be neither shown
    // nor saved.
    m_texts.add(m_server, CFG_OFFSET(Email, smtpServer), sizeof(cfg::Email::smtpServer), tr("SMTP Server"));
    m_texts.add(m_sender, CFG_OFFSET(Email, sender), sizeof(cfg::Email::sender), tr("Sender"));
    m_texts.add(m_subject, CFG_OFFSET(Email, subject), sizeof(cfg::Email::subject), tr("Subject"));
    m_texts.add(m_userName, CFG_OFFSET(Email, userName), sizeof(cfg::Email::userName), tr("UserName"));
    m_texts.add(m_recipient, CFG_OFFSET(Email, recipient), sizeof(cfg::Email::recipient), tr("Recipient"));
    m_texts.add(m_password, CFG_OFFSET(Email, password), sizeof(cfg::Email::password), tr("Password"));
    connect(m_enable, &QCheckBox::stateChanged, this, &CNetEmailConfig::onCheckEnabledChanged);
    connect(m_test, &QPushButton::clicked, this, &CNetEmailConfig::onbtnTest);
    // The caption is only there for building the label; the place stays blank until a test has
    // something to report.
    m_status->clear();
}

void CNetEmailConfig::onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig)
{
    if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
        return;
    // Kept so that a test result can be checked against the device whose values are on the form.
    m_deviceId = static_cast<int>(lDeviceID);
    m_channel = nChannel;
    const CBlockFields fields(block(), blockSize());
    const bool on = fields.flag(CFG_OFFSET(Email, enable));
    m_enable->setChecked(on);
    m_texts.load(fields);
    m_port->setText(QString::number(fields.int32(CFG_OFFSET(Email, smtpPort))));
    // "none" is shown as no recipient; left so, it goes back as "none".
    if (m_recipient->text() == kNoRecipient) {
        m_recipient->clear();
        // This has to follow the clear: the empty text becomes the shown state. Otherwise it would
        // count as an edit and the next store would replace the stored word with an empty text.
        m_texts.rememberShown(m_recipient);
    }
    m_ssl->setChecked(fields.flag(CFG_OFFSET(Email, ssl)));
    // setChecked signals only when the state changes. A box that was off and is loaded as off
    // would signal nothing and leave the fields enabled, so the state is applied here directly.
    onCheckEnabledChanged(on ? Qt::Checked : Qt::Unchecked);
    // An earlier test outcome says nothing about the values just loaded.
    m_status->clear();
    CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
}

bool CNetEmailConfig::storeForm(bool forTest)
{
    if (!m_texts.fit())
        return false;
    CBlockFields fields(block(), blockSize());
    // A mail needs a server port: the service switched on, or a test mail, refuses an empty
    // field (and a test port 0) by name. Switched off, an empty field keeps the stored port.
    int32_t port = fields.int32(CFG_OFFSET(Email, smtpPort));
    const bool on = m_enable->isChecked();
    // The number is read into a local, so a refusal here has not touched the block. With "0" in
    // the field a save stores 0, while a test is refused because its minimum is 1.
    if (!netrules::readNumber(m_port, tr("Port"), forTest ? 1 : 0, 65535, on || forTest, port))
        return false;
    fields.setFlag(CFG_OFFSET(Email, enable), on);
    fields.setInt32(CFG_OFFSET(Email, smtpPort), port);
    // The lengths were checked by fit() at the top, so no text is found too long after the flag
    // and port have been written.
    m_texts.store(fields);
    fields.setFlag(CFG_OFFSET(Email, ssl), m_ssl->isChecked());
    return true;
}

void CNetEmailConfig::onSaveConfig()
{
    // With no block loaded there is nothing to write the form into, so the form is not read and
    // the base class handles the request.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    if (storeForm(false))
        CConfigPageBase::onSaveConfig();
}

// The enable box itself is not in the list, or it could not be switched on again. The Test button
// is, so a service that is switched off cannot be tested.
void CNetEmailConfig::onCheckEnabledChanged(int state)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_ssl, m_password, m_recipient, m_sender, m_port, m_server,
                                                            m_subject, m_userName, m_test})
        control->setEnabled(state != 0);
}

void CNetEmailConfig::onbtnTest()
{
    // The same guard as a save: a block that is not the bound device's is never sent.
    if (!blockLoaded())
        return CConfigPageBase::onSaveConfig();
    // The test values go into the page's own block, the same one a save sends, so they remain
    // there after the test.
    if (!storeForm(true))
        return;
    CDeviceConfigWidget* window = configWindow();
    if (!window)
        return;
    // The button and the text are set before the request goes out, so a result delivered during
    // the call replaces "Checking..." and is not overwritten by it. Without a window the method
    // has already returned, and the button stays usable.
    m_test->setEnabled(false);
    m_status->setText(tr("Checking..."));
    // The window sends a copy it keeps until the result: the block may be read into again
    // meanwhile, and the page may go.
    window->requestWrite(this, cfg::IdEmailTest, block(), blockSize());
}

// The button comes back first whatever the outcome, so a failed test can be repeated. A result for
// another device is shown as a failed check even if its value is 1, since it does not concern the
// values on this form. The channel is not compared.
void CNetEmailConfig::onUpdateNetEmailTestResult(long lDeviceID, int, int nResult)
{
    m_test->setEnabled(true);
    if (lDeviceID != m_deviceId)
        m_status->setText(tr("Checking Failed!"));
    else if (nResult == 1)
        m_status->setText(tr("Test Success!"));
    else
        m_status->setText(tr("Connect Server Failed!"));
}

void CNetEmailConfig::onNotifySavedResult(int nType, int nResult)
{
    // A test the library refused at once never gets a result of its own.
    if (nType == cfg::IdEmailTest)
        return onUpdateNetEmailTestResult(m_deviceId, m_channel, nResult);
    CConfigPageBase::onNotifySavedResult(nType, nResult);
}
