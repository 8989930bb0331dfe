/*
 * Builds a small form for a device's network address and sends the entered values to the logic.
 * The delegate fills in the row, key and current address first; saving then checks the addresses,
 * the port and the login fields in that order, and the first failure ends the attempt with a
 * message. The signal that reports success is emitted only after the logic returned a positive
 * result.
 */
#include "devicemanager/CModifyIPWidget.h"

#include "devicemanager/DeviceInputRules.h"
#include "ground/CAppSettings.h"
#include "ground/CLogicTexts.h"
#include "ground/IDeviceManagerLogic.h"
#include "widgets/FancyMessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

// Four dotted parts of 0 to 255; a part above 255 cannot be typed.
const QRegularExpression& ipv4Pattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^((25[0-5]|2[0-4][0-9]|1[0-9]{2}|[0-9]{1,2})\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9]{2}|[0-9]{1,2})$"));
    return pattern;
}

} // namespace

CModifyIPWidget::CModifyIPWidget(IDeviceManagerLogic* logic, QWidget* parent) : QWidget(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("CModifyIPWidget"));
    setWindowTitle(QStringLiteral("CModifyIPWidget"));
    setAutoFillBackground(true);
    resize(168, 154);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));
    grid->setSpacing(2);
    grid->setContentsMargins(2, 2, 2, 2);

    const auto addRow = [&](int row, const char* labelName, const QString& text, const char* editName, int maxLength) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(labelName));
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(editName));
        edit->setMaxLength(maxLength);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    m_ip = addRow(0, "label", tr("IP"), "lineEditIP", 16);
    m_port = addRow(1, "label_6", tr("Port"), "lineEditPort", 5);
    m_mask = addRow(2, "label_2", tr("Submask"), "lineEditSubMask", 16);
    m_gateway = addRow(3, "label_3", tr("Gateway"), "lineEditGateway", 16);
    m_user = addRow(4, "label_4", tr("UserName"), "lineEditUserName", 31);
    m_password = addRow(5, "label_5", tr("Password"), "lineEditPassword", 31);
    // The device's password is a secret like any other.
    m_password->setEchoMode(QLineEdit::Password);
    // Only the user name is prefilled; the password has to be typed for each change.
    m_user->setText(CAppSettings::getDefaultUser());
    for (QLineEdit* address : {m_ip, m_mask, m_gateway})
        address->setValidator(new QRegularExpressionValidator(ipv4Pattern(), address));

    m_ok = new QToolButton(this);
    m_ok->setObjectName(QStringLiteral("toolButtonOK"));
    m_ok->setText(tr("OK"));
    m_ok->setMinimumWidth(60);
    grid->addWidget(m_ok, 6, 1);
    connect(m_ok, &QToolButton::clicked, this, &CModifyIPWidget::onSave);
    // Translated labels can need more than the initial 168 pixels, so the width grows to the
    // layout's hint while the height stays.
    resize(qMax(width(), sizeHint().width()), height());
}

void CModifyIPWidget::setAddress(const QString& ip, int port, const QString& mask, const QString& gateway)
{
    m_ip->setText(ip);
    m_port->setText(QString::number(port));
    m_mask->setText(mask);
    m_gateway->setText(gateway);
}

void CModifyIPWidget::onSave()
{
    // The validators let unfinished text such as "192.168." stand, and setText does not enforce
    // them, so each address is matched in full again here. The focus goes to the first field that
    // fails.
    for (QLineEdit* address : {m_ip, m_mask, m_gateway}) {
        if (!ipv4Pattern().match(address->text()).hasMatch()) {
            FancyMessageBox::showMessage(tr("Invalid IP address!"));
            address->setFocus();
            return;
        }
    }
    // The port receives its value only when the check returns no error, and every error leaves
    // this method before it is used.
    int port = 0;
    QString error = DeviceInputRules::portError(m_port->text(), &port);
    if (error.isEmpty())
        error = DeviceInputRules::loginFieldError(tr("UserName"), m_user->text());
    if (error.isEmpty())
        error = DeviceInputRules::loginFieldError(tr("Password"), m_password->text());
    if (!error.isEmpty()) {
        FancyMessageBox::showMessage(error);
        return;
    }
    if (!m_logic)
        return;
    const int result = m_logic->modifyIPWithoutLogin(m_key, m_ip->text(), port, m_mask->text(), m_gateway->text(),
                                                     m_user->text(), m_password->text());
    // Zero counts as a failure like the negative codes. The form keeps its values, so the operator
    // can correct them and save again.
    if (result <= 0) {
        FancyMessageBox::showMessage(CLogicTexts::getErrorText(result));
        return;
    }
    FancyMessageBox::showMessage(tr("Success!"));
    emit ipSaved(m_row, m_ip->text(), port, m_mask->text(), m_gateway->text());
}
