/*
 * Runs the form that adds a device or edits an existing one, with m_deviceId telling which: -1
 * means adding. The constructor builds the widgets, fills the fixed lists, connects the signals
 * and then calls initialise(), which loads the form and runs again at each show and after each
 * successful save. Saving goes through formError() first and then either writes the form into a
 * freshly read record or adds a new device. A refusal is shown both as a message and in a label on
 * the form, which stays open for correction. The login type decides which address fields are
 * visible, which are checked and where their text goes.
 */
#include "devicemanager/CDeviceEditDlg.h"

#include "devicemanager/DeviceGroups.h"
#include "devicemanager/DeviceInputRules.h"
#include "devicemanager/DeviceLimit.h"
#include "ground/CAppSettings.h"
#include "ground/CLogicTexts.h"
#include "ground/IDeviceManagerLogic.h"
#include "ground/VendorProtocol.h"
#include "ground/FieldText.h"
#include "widgets/FancyMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A maxLength of 0 or less keeps Qt's own limit. The limit counts characters, not UTF-8 bytes.
QLineEdit* makeEdit(const char* name, int maxLength, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedHeight(25);
    edit->setMaximumWidth(250);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* makeCombo(const char* name, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setFixedHeight(25);
    combo->setMaximumWidth(250);
    return combo;
}

// The configured cloud name wins over the translated default. A free function has no tr(), so the
// translation context is spelled out.
QString cloudTitle()
{
    const QString name = CAppSettings::getDefaultCloudName();
    return name.isEmpty() ? QCoreApplication::translate("CEditDeviceDlg", "CloudID") : name;
}

// The drop-down list grows with the longest group name, in steps of ten bytes.
int groupListWidth(int longestBytes)
{
    // The length is in UTF-8 bytes, so a name in a script that takes three bytes a character
    // widens the list sooner: ten such characters make 30 bytes and a width of 350. From 56 bytes
    // on the width stays at 650.
    if (longestBytes <= 25)
        return 250;
    if (longestBytes <= 35)
        return 350;
    if (longestBytes <= 45)
        return 450;
    if (longestBytes <= 55)
        return 550;
    return 650;
}

} // namespace

CDeviceEditDlg::CDeviceEditDlg(IDeviceManagerLogic* logic, QWidget* parent) : CFramelessDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("DeviceEditDlg"));
    buildForm();

    // The lists are filled before the signals are connected, so the slots do not run on a
    // half-prepared form. The cloud ID must stay the second entry, because initialise() selects it
    // by index 1 for a cloud account.
    m_loginType->addItem(tr("IP/Domain"), ByAddress);
    m_loginType->addItem(cloudTitle(), ByCloudId);
    m_loginType->addItem(tr("UUID"), ByUuid);
    m_loginType->addItem(tr("IPV6 Address"), ByIpv6);
    showRow(m_cloudIdLabel, m_cloudId, false);
    m_cloudIdLabel->setText(cloudTitle());
    showRow(m_uuidLabel, m_uuid, false);
    showRow(m_ipv6Label, m_ipv6, false);
    fillVendors();

    connect(m_ok, &QPushButton::clicked, this, &CDeviceEditDlg::onAccept);
    connect(m_cancel, &QPushButton::clicked, this, &CDeviceEditDlg::onCancel);
    connect(m_saveAndContinue, &QPushButton::clicked, this, &CDeviceEditDlg::onSaveDeviceInfo);
    connect(m_loginType, &QComboBox::currentIndexChanged, this, &CDeviceEditDlg::onSelectedLoginType);
    // textEdited fires for the operator's typing only, so addresses that initialise() loads or
    // clears do not overwrite the name.
    for (QLineEdit* edit : {m_address, m_cloudId, m_uuid, m_ipv6})
        connect(edit, &QLineEdit::textEdited, this, &CDeviceEditDlg::onAddrChanged);
    // textChanged, by contrast, also fires for text set by the program, so a name copied from the
    // address or read from a record passes the same check as a typed one.
    connect(m_name, &QLineEdit::textChanged, this, &CDeviceEditDlg::onDeviceNameChanged);
    connect(m_vendor, &QComboBox::currentIndexChanged, this, &CDeviceEditDlg::showBasicRtsp);
    connect(m_basicRtsp, &QCheckBox::toggled, this, &CDeviceEditDlg::showBasicRtsp);
    initialise();
}

// The row depends on the vendor and the warning on the tick as well, so both controls' signals
// lead here, and initialise() calls it for the case where neither changed.
void CDeviceEditDlg::showBasicRtsp()
{
    const bool rtsp = Pelk_VendorCan(m_vendor->currentData().toInt(), PELK_CAN_ALLOW_BASIC_RTSP);
    showRow(m_basicLabel, m_basicRtsp, rtsp);
    m_basicWarning->setVisible(rtsp && m_basicRtsp->isChecked());
    // The warning wraps over lines of its own: the dialog grows to show them whole.
    if (QLayout* outer = layout()) {
        // The layout must take in the rows just shown or hidden before it is asked for its height.
        // The dialog only grows here: a height already larger than needed is kept.
        outer->activate();
        if (outer->hasHeightForWidth())
            resize(width(), std::max(height(), outer->totalHeightForWidth(width())));
    }
}

void CDeviceEditDlg::buildForm()
{
    resize(481, 424);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 38, 6, 6);
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("widget"));
    outer->addWidget(form);
    auto* grid = new QGridLayout(form);
    grid->setSpacing(10);
    grid->setContentsMargins(64, 10, 20, 10);

    int row = 0;
    // Adds one labelled line and moves on to the next grid row, so the order of the calls is the
    // order on screen. The label is returned for those rows that showRow() later hides together
    // with their field.
    const auto addRow = [&](const char* labelName, const QString& text, QWidget* field) {
        auto* label = new QLabel(text, form);
        label->setObjectName(QLatin1String(labelName));
        label->setFixedHeight(25);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
        return label;
    };
    m_name = makeEdit("DeviceName", 31, form);
    m_name->setContextMenuPolicy(Qt::NoContextMenu);
    addRow("label_4", tr("Device Name:"), m_name);
    m_group = makeCombo("Group", form);
    addRow("label_8", tr("Group:"), m_group);
    m_loginType = makeCombo("LoginType", form);
    addRow("label_5", tr("Login Type:"), m_loginType);
    m_address = makeEdit("IPorDomain", 64, form);
    m_addressLabel = addRow("labelAddr", tr("IP/Domain:"), m_address);
    m_port = makeEdit("Port", 5, form);
    m_portLabel = addRow("labelPort", tr("Port:"), m_port);
    m_cloudId = makeEdit("CloudID", 16, form);
    // The validator filters typing alone; text set by the program passes it, and the length is not
    // settled here. formError() therefore checks the digits and the length again.
    m_cloudId->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9a-fA-F]+$")), m_cloudId));
    m_cloudIdLabel = addRow("labelCloudID", tr("Cloud ID(Serial NO):"), m_cloudId);
    m_uuid = makeEdit("lineEditUUID", 64, form);
    m_uuidLabel = addRow("labelUUID", tr("UID"), m_uuid);
    m_ipv6 = makeEdit("lineEditIPV6Address", 64, form);
    m_ipv6Label = addRow("labelIPV6Address", tr("IPV6 Address"), m_ipv6);
    m_user = makeEdit("UserName", 31, form);
    addRow("label_2", tr("UserName:"), m_user);
    m_password = makeEdit("Password", 31, form);
    m_password->setEchoMode(QLineEdit::Password);
    addRow("label_3", tr("Password:"), m_password);
    m_vendor = makeCombo("comboBoxVendor", form);
    m_vendorLabel = addRow("labelVendor", tr("Vendor:"), m_vendor);
    m_basicRtsp = new QCheckBox(tr("Allow Basic authentication"), form);
    m_basicRtsp->setObjectName(QStringLiteral("checkBoxBasicRtsp"));
    m_basicLabel = addRow("labelBasicRtsp", tr("Stream login:"), m_basicRtsp);
    m_basicWarning = new QLabel(tr("Warning: with Basic authentication the password crosses the network in clear. "
                                   "Allow it only for a camera that offers nothing else."),
                                form);
    m_basicWarning->setObjectName(QStringLiteral("BasicRtspWarning"));
    m_basicWarning->setWordWrap(true);
    grid->addWidget(m_basicWarning, row++, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(2);
    m_saveAndContinue = new QPushButton(tr("Save And Continue"), form);
    m_saveAndContinue->setObjectName(QStringLiteral("SaveAndContinueBtn"));
    m_saveAndContinue->setMinimumSize(130, 35);
    m_ok = new QPushButton(tr("OK"), form);
    m_ok->setObjectName(QStringLiteral("AcceptBtn"));
    m_ok->setMinimumSize(80, 33);
    m_cancel = new QPushButton(tr("Cancel"), form);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    m_cancel->setMinimumSize(80, 33);
    for (QPushButton* button : {m_saveAndContinue, m_ok, m_cancel}) {
        // Return belongs to the dialog (it acts as "OK"), not to whichever button has focus.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        button->setObjectName(QStringLiteral("CommonToolButton"));
    }
    grid->addLayout(buttons, row, 0, 1, 2);
    m_refusal = new QLabel(form);
    m_refusal->setObjectName(QStringLiteral("RefusalLabel"));
    m_refusal->setWordWrap(true);
    m_refusal->hide();
    // The refusal sits below the buttons, and the empty row after it takes the spare height, so
    // the rows above stay together at the top.
    grid->addWidget(m_refusal, row + 1, 0, 1, 2);
    grid->setRowStretch(row + 2, 1);
}

QString CDeviceEditDlg::beingRemovedText(const QString& deviceName)
{
    return tr("The device %1 is being removed and cannot be edited.").arg(deviceName);
}

// The label keeps the reason readable in the form until the next initialise() clears it.
void CDeviceEditDlg::refuse(const QString& reason)
{
    FancyMessageBox::showMessage(reason);
    m_refusal->setText(reason);
    m_refusal->show();
}

void CDeviceEditDlg::clearRefusal()
{
    m_refusal->clear();
    m_refusal->hide();
}

void CDeviceEditDlg::fillVendors()
{
    // The vendors the library says it can add, each by its row of the vendor table.
    const int cap = m_logic ? m_logic->getVendorCap() : 1 << PELK_VENDOR_MAKER;
    for (const Pelk_VendorAbilities& row : kPelkVendors)
        if (cap & (1 << row.code))
            m_vendor->addItem(VendorProtocol::name(row.code), static_cast<int>(row.code));
    if (m_vendor->count() > 0)
        m_vendor->setCurrentIndex(0);
    // With a single vendor there is nothing to choose and the row is hidden, but saving still
    // reads the vendor from the list.
    showRow(m_vendorLabel, m_vendor, m_vendor->count() > 1);
}

// Both halves must change together, since the grid row collapses only when nothing in it is
// visible.
void CDeviceEditDlg::showRow(QLabel* label, QWidget* field, bool shown)
{
    label->setVisible(shown);
    field->setVisible(shown);
}

void CDeviceEditDlg::fillGroups()
{
    // Clearing also drops the selection, so initialise() picks a group again afterwards.
    m_group->clear();
    int longest = 0;
    for (const DeviceGroups::Group& group : DeviceGroups::list(m_logic)) {
        m_group->addItem(group.name, group.id);
        longest = std::max(longest, static_cast<int>(group.name.toUtf8().size()));
    }
    m_group->view()->setFixedWidth(groupListWidth(longest));
}

// A type that is not in the list leaves the selection alone.
void CDeviceEditDlg::selectLoginType(int type)
{
    const int index = m_loginType->findData(type);
    if (index < 0)
        return;
    m_loginType->setCurrentIndex(index);
    // Called directly because setCurrentIndex() signals only a real change; with the type already
    // selected the visible rows would otherwise not be brought up to date. After a change it runs
    // twice, with the same outcome.
    onSelectedLoginType(index);
}

void CDeviceEditDlg::initialise()
{
    clearRefusal();
    fillGroups();
    Pelk_UserInfo user;
    // Without a logic object, or when no user is reported, the form behaves as for an account that
    // is not a cloud account.
    m_cloudAccount = m_logic && m_logic->getLoginedUser(&user) > 0 && user.accountKind == 1;

    // Each branch also sets what the other one changes, such as the title, the vendor's enabled
    // state and the "Save And Continue" button, because the same dialog can be used for both in
    // turn.
    if (m_deviceId == -1) {
        setWindowTitle(tr("Add Device"));
        m_saveAndContinue->show();
        m_loginType->setEnabled(true);
        selectLoginType(ByAddress);
        m_port->setText(CAppSettings::getDefaultPort());
        m_user->setText(CAppSettings::getDefaultUser());
        m_password->setText(CAppSettings::getDefaultPassword());
        for (QLineEdit* edit : {m_name, m_address, m_cloudId, m_uuid, m_ipv6})
            edit->clear();
        m_group->setCurrentIndex(m_group->count() > 0 ? 0 : -1);
        m_vendor->setEnabled(true);
        m_basicRtsp->setChecked(false);
        m_lastAcceptedName.clear();
    } else {
        // The vendor of an existing device is fixed, and saving goes by the one in the record.
        m_vendor->setEnabled(false);
        setWindowTitle(tr("Edit Device"));
        m_saveAndContinue->hide();
        Pelk_DeviceInfo record;
        if (!m_logic || m_logic->getDeviceInfo(m_deviceId, &record) < 1) {
            refuse(tr("Read Device Info Error!"));
        } else {
            const int vendorIndex = m_vendor->findData(record.Vendor);
            if (vendorIndex >= 0)
                m_vendor->setCurrentIndex(vendorIndex);
            m_basicRtsp->setChecked(record.allowBasicRtsp == 1);
            // A stored login type of -1 is shown as an address login; saving leaves the -1 in the
            // record.
            const int type = record.LoginType == -1 ? ByAddress : record.LoginType;
            // Texts of the record are UTF-8, as the dialog writes them.
            m_port->setText(QString::number(record.Port));
            m_user->setText(FieldText::read(record.UserName));
            m_password->setText(FieldText::read(record.Password));
            m_cloudId->setText(FieldText::read(record.CloudID));
            m_uuid->clear();
            m_ipv6->clear();
            m_address->setText(FieldText::read(record.Address));
            // The record has no fields of its own for a UUID or an IPv6 address: the UUID shares
            // CloudID and the IPv6 address shares Address. The login type tells which field of the
            // form the text belongs in.
            switch (type) {
            case ByUuid:
                m_uuid->setText(FieldText::read(record.CloudID));
                break;
            case ByIpv6:
                m_ipv6->setText(FieldText::read(record.Address));
                m_address->clear();
                break;
            default:
                break;
            }
            if (m_loginType->findData(type) >= 0)
                selectLoginType(type);
            else
                selectLoginType(ByAddress);
            m_name->setText(FieldText::read(record.Name));
            // Taken from the field rather than the record, so that it holds what
            // onDeviceNameChanged() let stand.
            m_lastAcceptedName = m_name->text();
            // Only devices with a cloud ID log in by anything but their address.
            m_loginType->setEnabled(Pelk_VendorCan(record.Vendor, PELK_CAN_USE_CLOUD_ID));
            // A group that is no longer in the list leaves the selection as fillGroups() left it.
            const int groupIndex = m_group->findData(record.GroupID);
            if (groupIndex >= 0)
                m_group->setCurrentIndex(groupIndex);
        }
    }

    showBasicRtsp();
    // This must come after the branches above, which choose and enable a login type themselves. A
    // cloud account is held to the cloud ID login and cannot choose a group, and the ID can be
    // typed only while adding.
    if (m_cloudAccount) {
        m_group->setEnabled(false);
        m_loginType->setCurrentIndex(1);
        onSelectedLoginType(1);
        m_loginType->setEnabled(false);
        m_cloudId->setEnabled(m_deviceId == -1);
    } else {
        // Undoes the locks that an earlier run may have set for a cloud account.
        m_group->setEnabled(true);
        m_cloudId->setEnabled(true);
    }
}

// Loading at each show makes the form match the device id and the group list of that moment, and
// drops whatever was left from the last use.
void CDeviceEditDlg::showEvent(QShowEvent* event)
{
    initialise();
    CFramelessDialog::showEvent(event);
}

void CDeviceEditDlg::onSelectedLoginType(int index)
{
    if (index < 0 || index >= m_loginType->count())
        return;
    const int type = m_loginType->itemData(index).toInt();
    // Hidden fields keep their text, so switching the type back and forth loses nothing. The port
    // is shown only for the two types that connect to an address.
    showRow(m_addressLabel, m_address, type == ByAddress);
    showRow(m_portLabel, m_port, type == ByAddress || type == ByIpv6);
    showRow(m_cloudIdLabel, m_cloudId, type == ByCloudId);
    showRow(m_uuidLabel, m_uuid, type == ByUuid);
    showRow(m_ipv6Label, m_ipv6, type == ByIpv6);
    if (type == ByCloudId)
        m_cloudIdLabel->setText(cloudTitle());
}

void CDeviceEditDlg::onAddrChanged(const QString& text)
{
    // The name follows the address as long as the operator has not typed a name of their own.
    const QString name = m_name->text().trimmed();
    if (name.size() < text.size() && text.startsWith(name))
        m_name->setText(text);
}

void CDeviceEditDlg::onDeviceNameChanged(const QString& text)
{
    if (DeviceInputRules::hasForbiddenNameCharacter(text)) {
        refuse(DeviceInputRules::forbiddenNameMessage());
        // Setting the text enters this slot again, but with a name that has already passed the
        // check, so it ends there.
        m_name->setText(m_lastAcceptedName);
        return;
    }
    m_lastAcceptedName = text;
}

// Returns the first error found, or an empty text when the form can be saved. The port is written
// through the pointer, which must not be null; after an early return it may be untouched, so it
// counts only when there is no error.
QString CDeviceEditDlg::formError(int type, int* port) const
{
    QString error = DeviceInputRules::deviceNameError(m_name->text());
    if (!error.isEmpty())
        return error;
    switch (type) {
    case ByCloudId: {
        static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]*$"));
        const QString id = m_cloudId->text();
        // Only 10, 12 or 16 digits are accepted, so an ID of 11 hexadecimal digits is refused.
        if ((id.size() != 10 && id.size() != 12 && id.size() != 16) || !hex.match(id).hasMatch())
            return tr("Wrong serial format!");
        break;
    }
    case ByUuid:
        if (m_uuid->text().trimmed().isEmpty())
            return tr("Input UUID!");
        break;
    case ByIpv6:
        if (m_ipv6->text().trimmed().isEmpty())
            return tr("Input ipv6 address!");
        // Parsed only to see whether it is valid; the resulting bytes are dropped.
        if (unsigned char bytes[16]; parseIpv6Address(m_ipv6->text().trimmed().toLatin1().constData(), bytes) != 1)
            return tr("Invalid ipv6 address!");
        break;
    case ByAddress:
        if (m_address->text().trimmed().isEmpty())
            return tr("Input IP or Domain!");
        // Only text shaped like an IPv4 address is held to the IPv4 rules, so domain names are let
        // through.
        if (DeviceInputRules::looksLikeIpv4(m_address->text()) && !DeviceInputRules::isIpv4(m_address->text()))
            return tr("Invalid IP address!");
        break;
    default:
        break;
    }
    // For the other types the port is hidden, so a bad one is not reported to an operator who
    // cannot see it; text that is not a number then becomes 0.
    if (type == ByAddress || type == ByIpv6) {
        error = DeviceInputRules::portError(m_port->text(), port);
        if (!error.isEmpty())
            return error;
    } else {
        *port = m_port->text().toInt();
    }
    if (m_user->text().isEmpty())
        return tr("User name is Empty!");
    error = DeviceInputRules::loginFieldError(tr("User name"), m_user->text());
    if (error.isEmpty())
        error = DeviceInputRules::loginFieldError(tr("Password"), m_password->text());
    return error;
}

// Returns true only when the library took the device. "Save And Continue" runs it alone and keeps
// the dialog open, while onAccept() closes the dialog on true.
bool CDeviceEditDlg::onSaveDeviceInfo()
{
    if (!m_logic)
        return false;
    const int type = m_loginType->currentData().toInt();
    const int groupId = m_group->currentData().toInt();
    int port = 0;
    const QString error = formError(type, &port);
    if (!error.isEmpty()) {
        refuse(error);
        return false;
    }
    QString address = m_address->text().trimmed();
    // Used for adding only; the edit branch writes the ID into the record itself. It stays empty
    // for address and IPv6 logins, and the IPv6 address travels in the address argument.
    QString idText;
    if (type == ByCloudId)
        idText = QStringLiteral("%1_000000000000").arg(m_cloudId->text());
    else if (type == ByUuid)
        idText = m_uuid->text().trimmed();
    else if (type == ByIpv6)
        address = m_ipv6->text().trimmed();
    const int vendor = m_vendor->currentData().toInt();
    // The box may still be ticked from a vendor chosen earlier while its row is hidden, so the
    // vendor's ability is tested again.
    const uint8_t allowBasic = Pelk_VendorCan(vendor, PELK_CAN_ALLOW_BASIC_RTSP) && m_basicRtsp->isChecked() ? 1 : 0;

    int result = 0;
    if (m_deviceId > 0) {
        // The stored record is read anew and only the form's fields are replaced, so the values
        // the form does not show survive the edit. If the read fails, nothing is written and the
        // result is reported below.
        Pelk_DeviceInfo record;
        result = m_logic->getDeviceInfo(m_deviceId, &record);
        // Asked just before writing, because the removal may have begun while the form was open.
        if (result >= 1 && m_logic->isRemovingDevice(m_deviceId)) {
            refuse(beingRemovedText(FieldText::read(record.Name)));
            return false;
        }
        if (result >= 1) {
            FieldText::copy(m_user->text(), record.UserName);
            FieldText::copy(m_password->text(), record.Password);
            FieldText::copy(m_name->text(), record.Name);
            FieldText::copy(address, record.Address);
            // A record of type -1 keeps both its type and its CloudID. The test below looks at the
            // record's type after this assignment, so it already sees the newly chosen one.
            if (record.LoginType != -1)
                record.LoginType = type;
            if (record.LoginType == ByUuid)
                FieldText::copy(m_uuid->text().trimmed(), record.CloudID);
            else if (record.LoginType != -1)
                FieldText::copy(m_cloudId->text(), record.CloudID);
            record.Port = port;
            record.GroupID = groupId;
            if (Pelk_VendorCan(record.Vendor, PELK_CAN_ALLOW_BASIC_RTSP))
                record.allowBasicRtsp = allowBasic;
            result = m_logic->editDevice(m_deviceId, &record);
        }
    } else {
        result = m_logic->addDevice(groupId, type, address, port, idText, m_user->text(), m_password->text(),
                                    m_name->text(), vendor, !Pelk_VendorCan(vendor, PELK_CAN_USE_CLOUD_ID));
        // Added refusing Basic, as every device is; allowed only where the operator asked.
        Pelk_DeviceInfo record;
        // A positive result is the new device's id, which is used to read the record back and
        // change it. The second step keeps its own result: if it fails, the device still exists,
        // so the operator is told and the adding still counts as a success.
        if (result > 0 && allowBasic) {
            int allowed = m_logic->getDeviceInfo(result, &record);
            if (allowed >= 1) {
                record.allowBasicRtsp = 1;
                allowed = m_logic->editDevice(result, &record);
            }
            if (allowed < 1)
                FancyMessageBox::showMessage(
                    tr("The device was added, but Basic authentication could not be allowed: %1")
                        .arg(CLogicTexts::getErrorText(allowed)));
        }
    }
    // Tested before the general failure, so that the message can name the limit.
    if (result == PELK_ERR_TOO_MANY_DEVICES) {
        refuse(tr("The limit of %1 devices is reached!").arg(kDeviceLimit));
        return false;
    }
    if (result < 1) {
        refuse(CLogicTexts::getErrorText(result));
        return false;
    }
    // After adding, this empties the form for the next device; after editing, it shows the record
    // as now stored.
    initialise();
    return true;
}

void CDeviceEditDlg::onAccept()
{
    if (onSaveDeviceInfo())
        accept();
}

void CDeviceEditDlg::onCancel()
{
    reject();
}

void CDeviceEditDlg::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter save like "OK"; Escape and every other key are swallowed, so a typing
    // slip cannot throw the form away.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        onAccept();
    // The base class is not called, so its own handling of Escape, which would close the dialog,
    // does not run.
    event->accept();
}
