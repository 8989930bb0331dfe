/*
 * Changes the password of one account on a device. A successful setUserManagerInfo comes first: it
 * fills the user list and gives m_request its size. OK then runs the checks, builds the request
 * and sends it, and the reply arrives in onUpdateModifyPasswordResult. Between the two,
 * m_changingLogin and m_loginPassword carry what the reply needs to update the login stored on the
 * client side.
 */
#include "CUserManagerModifyPassword.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/ConfigLayouts.h"

#include "ground/IDeviceConfigLogic.h"
#include "ground/FieldText.h"
#include "widgets/CMessageBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

CUserManagerModifyPassword::CUserManagerModifyPassword(QWidget* parent) : CUserManagerDialog(parent)
{
    setObjectName(QStringLiteral("CUserManagerModifyPassword"));
    setWindowTitle(tr("CUserManagerModifyPassword"));
    resize(448, 314);

    auto* outer = named(new QGridLayout(this), "gridLayout_3");
    outer->setContentsMargins(40, 60, 40, 40);
    outer->setHorizontalSpacing(10);
    outer->setVerticalSpacing(20);
    auto* fields = named(new QGridLayout, "gridLayout");
    fields->setHorizontalSpacing(0);
    fields->setVerticalSpacing(20);
    m_users = named(new QComboBox(this), "comboBoxUserName");
    m_users->setFixedSize(120, 25);
    m_old = named(new QLineEdit(this), "lineEditOldPassword");
    m_new = named(new QLineEdit(this), "lineEditNewPassword");
    m_confirm = named(new QLineEdit(this), "lineEditConfirmPassword");
    const struct {
        const char* name;
        QString text;
        int width;
    } labels[] = {{"labelUserName", tr("UserName"), 90},
                  {"labelOldPassword", tr("Old Password"), 90},
                  {"labelNewPassword", tr("New Password"), 110},
                  {"labelConfirmPassword", tr("Confirm Password"), 120}};
    for (int row = 0; row < 4; ++row) {
        auto* label = named(new QLabel(labels[row].text, this), labels[row].name);
        label->setFixedSize(labels[row].width, 25);
        fields->addWidget(label, row, 0);
    }
    fields->addWidget(m_users, 0, 1);
    int row = 1;
    // The user list holds row 0, so counting starts at 1: old, new and confirm land on rows 1, 2
    // and 3, beside labels[1] to labels[3]. Reordering one list means reordering the other.
    for (QLineEdit* secret : {m_old, m_new, m_confirm}) {
        // Counts QString characters, not the bytes a text takes once encoded, so onbtnOK still
        // puts the texts through fitsField before writing them.
        secret->setMaxLength(16);
        secret->setEchoMode(QLineEdit::Password);
        secret->setFixedSize(150, 25);
        fields->addWidget(secret, row++, 1);
    }
    outer->addLayout(fields, 0, 0);
    outer->addLayout(buttonRow(tr("OK"), "gridLayout_2"), 1, 0);

    connect(okButton(), &QAbstractButton::clicked, this, &CUserManagerModifyPassword::onbtnOK);
}

int CUserManagerModifyPassword::setUserManagerInfo(int deviceId, int channel, int configId, const QByteArray* database)
{
    if (!prepare(deviceId, channel, configId, database))
        return -1;
    m_request = QByteArray(int(sizeof(cfg::ModifyPassword)), '\0');
    // Only channel -1 lists the account named "default"; a window opened with channel 0, for
    // instance, leaves it out.
    m_bHideDefaultUser = channel != -1;
    for (QLineEdit* secret : {m_old, m_new, m_confirm})
        secret->clear();
    m_users->clear();
    // The first item added to an empty combo box becomes current by itself, so onbtnOK finds an
    // index below 0 only when no user was added.
    for (const AccountUser& user : m_accounts.users())
        if (!m_bHideDefaultUser || user.name != QLatin1String("default"))
            m_users->addItem(user.name, user.name);
    return 1;
}

void CUserManagerModifyPassword::onbtnOK()
{
    if (requestPending())
        return;
    if (m_new->text() != m_confirm->text()) {
        refuse(tr("The New Password is not the same with the Confirm Password !"));
        return;
    }
    if (m_users->currentIndex() < 0) {
        refuse(tr("There is no user"));
        return;
    }
    const QString user = m_users->currentData().toString();
    if (!fitsField(user, tr("UserName")) || !fitsField(m_old->text(), tr("Old Password"))
        || !fitsField(m_new->text(), tr("New Password")))
        return;
    // The account the client itself logs in to the device with: the operator is told, and the
    // stored login changes with the device's.
    Pelk_DeviceInfo device;
    IDeviceConfigLogic* library = CConfigPageBase::logicOf(this);
    // The order of the tests matters: the library pointer is checked before it is used, and
    // device.UserName is read only after getDeviceInfo has returned more than 0. For a channel
    // other than -1 the stored login is never considered.
    const bool loginAccount = m_channel == -1 && library && library->getDeviceInfo(m_deviceId, &device) > 0
        && FieldText::read(device.UserName) == user;
    // Answer 0 is the first button, Yes. Any other answer leaves before the request is touched.
    if (loginAccount
        && CMessageBox::question(this, tr("Prompt"),
                                 tr("Orvane logs in to this device as %1: the stored password changes with it. "
                                    "Change the password?")
                                     .arg(user),
                                 tr("Yes"), tr("No"))
            != 0)
        return;
    // Bytes that no setText below writes must go out as zero.
    m_request.fill('\0');
    CBlockFields fields(m_request);
    fields.setText(CFG_OFFSET(ModifyPassword, userName), cfg::kAccountText, user);
    fields.setText(CFG_OFFSET(ModifyPassword, oldPassword), cfg::kAccountText, m_old->text());
    fields.setText(CFG_OFFSET(ModifyPassword, newPassword), cfg::kAccountText, m_new->text());
    // The window sends its own copy, cleared once answered; this one goes at once.
    m_changingLogin = send(m_request, tr("Modify Password Failed!")) && loginAccount;
    // The password is kept only when send succeeded and the account is the client's own login;
    // otherwise an empty string replaces whatever was held.
    m_loginPassword = m_changingLogin ? m_new->text() : QString();
    m_request.fill('\0');
}

void CUserManagerModifyPassword::onUpdateModifyPasswordResult(int result)
{
    // A result of 0 or less means the stored login must keep the old password, which is then still
    // the one to log in with.
    const bool storeLogin = m_changingLogin && result > 0;
    const QString password = m_loginPassword;
    // Both members are emptied before the library is called, so a repeated reply finds false and
    // does not store the password a second time.
    m_changingLogin = false;
    m_loginPassword.clear();
    IDeviceConfigLogic* library = CConfigPageBase::logicOf(this);
    // storeDevicePassword runs only when storeLogin is true and a library exists. With result 1
    // and a store that returns 0 the longer message is used; with result 0 the test ends at
    // storeLogin and the plain pair of texts below applies.
    if (storeLogin && (!library || library->storeDevicePassword(m_deviceId, password) <= 0)) {
        // The device has the new password; the stored login could not follow.
        answered(result,
                 tr("Modify Password Success!") + QLatin1Char(' ')
                     + tr("The stored login password could not be changed: edit the device to enter it"),
                 tr("Modify Password Failed!"));
        return;
    }
    answered(result, tr("Modify Password Success!"), tr("Modify Password Failed!"));
}

// QDialog's accept and reject both end in done, so clearing here covers OK, Cancel and closing by
// the window frame alike. The fields are emptied before the base class finishes the dialog.
void CUserManagerModifyPassword::done(int result)
{
    for (QLineEdit* secret : {m_old, m_new, m_confirm})
        secret->clear();
    CUserManagerDialog::done(result);
}
