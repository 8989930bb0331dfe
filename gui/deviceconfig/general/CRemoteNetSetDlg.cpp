/*
 * Lets the user edit a device's address, mask and gateway and packs the result into a 220-byte
 * change block. Showing the dialog loads the fields from the inputs, either from a 144-byte
 * network record or from separate values; Auto replaces them with values derived from the
 * recorder's own. OK checks the text, writes it into the record, then wraps the record with the
 * channel, device kind and login. Nothing is sent from here: the finished block waits in the
 * dialog for its caller.
 */
#include "CRemoteNetSetDlg.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "widgets/FancyMessageBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QStringList>
#include <QToolButton>

#include <cstring>

namespace {

// Offsets inside the 144-byte record, four octets each; in the change block the record starts at
// byte 8, so the address lands at 72.
constexpr int kIpSetAddress = 64, kIpSetMask = 68, kIpSetGateway = 72;
constexpr int kCredentialBytes = 32;

} // namespace

CRemoteNetSetDlg::CRemoteNetSetDlg(QWidget* parent)
    : CFramelessDialog(parent), m_netCommon(kNetCommonBytes, '\0'), m_ipSet(kIpSetBytes, '\0')
{
    setObjectName(QStringLiteral("CRemoteNetSetDlg"));
    setWindowTitle(tr("Remote Network Settings"));
    resize(415, 267);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(40, 60, 40, 40);
    // Each row carries the address of the member pointer it fills, so the loop can create the edit
    // and store it in one step.
    const struct {
        const char* label;
        const char* labelText;
        const char* edit;
        QLineEdit** field;
    } rows[] = {{"labelIPAddress", QT_TR_NOOP("IPAddress"), "lineEditIPAddress", &m_addressEdit},
                {"labelNetMask", QT_TR_NOOP("NetMask"), "lineEditNetMask", &m_maskEdit},
                {"labelDefaultGateWay", QT_TR_NOOP("DefaultGateWay"), "lineEditDefaultGateWay", &m_gatewayEdit}};
    int row = 0;
    for (const auto& r : rows) {
        auto* label = new QLabel(tr(r.labelText), this);
        label->setObjectName(QString::fromLatin1(r.label));
        *r.field = new QLineEdit(this);
        (*r.field)->setObjectName(QString::fromLatin1(r.edit));
        grid->addWidget(label, row, 0);
        grid->addWidget(*r.field, row++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    const struct {
        const char* name;
        const char* text;
        void (CRemoteNetSetDlg::*slot)();
    } actions[] = {{"toolButtonAuto", QT_TR_NOOP("Auto"), &CRemoteNetSetDlg::onBtnAuto},
                   {"toolButtonOK", QT_TR_NOOP("OK"), &CRemoteNetSetDlg::onbtnOK},
                   {"toolButtonCancel", QT_TR_NOOP("Cancel"), &CRemoteNetSetDlg::onbtnCancel}};
    for (const auto& a : actions) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(a.name));
        button->setText(tr(a.text));
        connect(button, &QToolButton::clicked, this, a.slot);
        buttons->addWidget(button);
    }
    buttons->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // After the loop `row` is 3, so the buttons go below the fields and span both columns.
    grid->addLayout(buttons, row, 0, 1, 2);
    centreOnScreen();
}

QString CRemoteNetSetDlg::format(const unsigned char* octets)
{
    return QStringLiteral("%1.%2.%3.%4").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
}

bool CRemoteNetSetDlg::parse(const QString& text, Octets& out)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts[i];
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        const int value = part.toInt();
        if (value > 255)
            return false;
        out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(value);
    }
    return true;
}

// Runs on every show, so inputs set before a run replace earlier edits. With m_fromRecord set,
// m_netCommon must hold at least 76 bytes, since the octets are read straight from its memory.
void CRemoteNetSetDlg::showEvent(QShowEvent* event)
{
    if (m_fromRecord) {
        const auto* record = reinterpret_cast<const unsigned char*>(m_netCommon.constData());
        m_addressEdit->setText(format(record + kIpSetAddress));
        m_maskEdit->setText(format(record + kIpSetMask));
        m_gatewayEdit->setText(format(record + kIpSetGateway));
    } else {
        m_addressEdit->setText(m_address);
        m_maskEdit->setText(format(m_mask.data()));
        m_gatewayEdit->setText(format(m_gateway.data()));
    }
    CFramelessDialog::showEvent(event);
}

// Changes only the fields; OK still has to check and pack them. A recorder ending in 20 gives 21,
// 253 gives 254, and 254 wraps to 1.
void CRemoteNetSetDlg::onBtnAuto()
{
    // The next address after the recorder's, kept to the host numbers 1 to 254.
    const int next = m_hostIp[3] + 1 > 254 ? 1 : m_hostIp[3] + 1;
    m_addressEdit->setText(QStringLiteral("%1.%2.%3.%4").arg(m_hostIp[0]).arg(m_hostIp[1]).arg(m_hostIp[2]).arg(next));
    m_maskEdit->setText(format(m_hostMask.data()));
    m_gatewayEdit->setText(format(m_hostGateway.data()));
}

// All checks come before the first write, so a refused OK leaves the dialog open and both the
// record and the earlier block untouched.
void CRemoteNetSetDlg::onbtnOK()
{
    const struct {
        QLineEdit* edit;
        const char* name;
    } fields[] = {{m_addressEdit, QT_TR_NOOP("IPAddress")},
                  {m_maskEdit, QT_TR_NOOP("NetMask")},
                  {m_gatewayEdit, QT_TR_NOOP("DefaultGateWay")}};
    // Order is address, mask, gateway, matching the consecutive offsets 64, 68 and 72 used below.
    Octets octets[3];
    for (int i = 0; i < 3; ++i) {
        if (!parse(fields[i].edit->text(), octets[i])) {
            FancyMessageBox::showMessage(tr(fields[i].name) + QLatin1Char(' ')
                                         + tr("must be four numbers from 0 to 255"));
            return;
        }
    }
    // The limit counts UTF-8 bytes, not characters: 16 two-byte characters make 32 bytes and are
    // refused.
    if (m_userName.toUtf8().size() >= kCredentialBytes || m_password.toUtf8().size() >= kCredentialBytes) {
        FancyMessageBox::showMessage((m_userName.toUtf8().size() >= kCredentialBytes ? tr("UserName") : tr("Password"))
                                     + QLatin1Char(' ') + tr("is longer than 31 bytes"));
        return;
    }
    // An existing entry's change names the device by its new address alone: nothing of an
    // earlier run's record (its name, MAC, ports) goes with it.
    if (!m_fromRecord)
        m_netCommon.fill('\0', kNetCommonBytes);
    m_netCommon.resize(kNetCommonBytes);
    CBlockFields record(m_netCommon);
    for (int i = 0; i < 3; ++i)
        record.setBytes(kIpSetAddress + 4 * i, QByteArray(reinterpret_cast<const char*>(octets[i].data()), 4));

    // Layout: channel at 0, kind at 4, record at 8 to 151, user name at 152, password at 184, last
    // integer at 216. Clearing first keeps a longer login from an earlier run from showing behind
    // a shorter one.
    m_ipSet.fill('\0', kIpSetBytes);
    CBlockFields out(m_ipSet);
    out.setInt32(0, m_channel);
    out.setInt32(4, m_deviceKind);
    out.setBytes(8, m_netCommon);
    out.setText(152, kCredentialBytes, m_userName);
    out.setText(184, kCredentialBytes, m_password);
    out.setInt32(216, 1);
    // These offsets are relative to the record, so 76 becomes byte 84 of the block. This must
    // follow the record copy above, whose zeros would otherwise overwrite the values.
    if (!m_fromRecord) {
        const struct {
            int at;
            int value;
        } ports[] = {{76, 80}, {80, 34567}, {84, 8443}, {88, 34562}, {92, 10}, {96, 0}, {100, 0}, {104, 0}};
        for (const auto& p : ports)
            out.setInt32(8 + p.at, p.value);
    }
    accept();
}

// Leaves m_ipSet as it was, so ipSet() may still return an earlier run's block; it belongs to this
// run only after OK.
void CRemoteNetSetDlg::onbtnCancel()
{
    reject();
}
