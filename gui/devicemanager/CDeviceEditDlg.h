// Adds one device by address, cloud ID (serial number), UUID or IPv6 address, or edits an
// added device. The device manager owns one and sets the device id before each run: -1 adds,
// a device's id edits it. Every show fills the form again for the current mode; every check
// happens before the library hears of the device, and every refusal is shown with its reason.
#pragma once

#include "widgets/CFramelessDialog.h"

class IDeviceManagerLogic;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDeviceEditDlg : public CFramelessDialog
{
    Q_OBJECT
public:
    // The login types the dialog offers, by the library's code.
    enum LoginType { ByAddress = 0, ByCloudId = 2, ByUuid = 4, ByIpv6 = 5 };

    explicit CDeviceEditDlg(IDeviceManagerLogic* logic, QWidget* parent = nullptr);

    void setDeviceId(int deviceId) { m_deviceId = deviceId; }

    // Why a device whose removal has started is not edited: the facade keeps it as good as gone,
    // and a bare refusal would leave the operator guessing.
    static QString beingRemovedText(const QString& deviceName);
    int deviceId() const { return m_deviceId; }

    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* groupCombo() const { return m_group; }
    QComboBox* loginTypeCombo() const { return m_loginType; }
    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* portEdit() const { return m_port; }
    QLineEdit* cloudIdEdit() const { return m_cloudId; }
    QLineEdit* uuidEdit() const { return m_uuid; }
    QLineEdit* ipv6Edit() const { return m_ipv6; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QComboBox* vendorCombo() const { return m_vendor; }
    // ONVIF devices only: whether the device's stream may use Basic authentication, and the
    // warning shown while it is ticked.
    QCheckBox* basicRtspBox() const { return m_basicRtsp; }
    QLabel* basicRtspWarning() const { return m_basicWarning; }
    QPushButton* saveAndContinueButton() const { return m_saveAndContinue; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The reason of the last refusal, shown in the dialog itself; hidden while there is none.
    QLabel* refusalLabel() const { return m_refusal; }

public slots:
    void onAccept();
    void onCancel();
    bool onSaveDeviceInfo();
    void onSelectedLoginType(int index);
    void onAddrChanged(const QString& text);
    void onDeviceNameChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();
    void fillVendors();
    void initialise();
    void fillGroups();
    void showRow(QLabel* label, QWidget* field, bool shown);
    void selectLoginType(int type);
    // The Basic choice is offered for ONVIF devices, whose streams come from RTSP servers.
    void showBasicRtsp();
    // The checks of the form, in order; the first failure's message, or empty.
    QString formError(int type, int* port) const;
    // Shows why the dialog refused, as a notice and under its buttons, where the operator
    // looks while the dialog holds the focus.
    void refuse(const QString& reason);
    void clearRefusal();

    int m_deviceId = -1;
    QString m_lastAcceptedName;
    bool m_cloudAccount = false;

    QLineEdit* m_name = nullptr;
    QComboBox* m_group = nullptr;
    QComboBox* m_loginType = nullptr;
    QLabel* m_addressLabel = nullptr;
    QLineEdit* m_address = nullptr;
    QLabel* m_portLabel = nullptr;
    QLineEdit* m_port = nullptr;
    QLabel* m_cloudIdLabel = nullptr;
    QLineEdit* m_cloudId = nullptr;
    QLabel* m_uuidLabel = nullptr;
    QLineEdit* m_uuid = nullptr;
    QLabel* m_ipv6Label = nullptr;
    QLineEdit* m_ipv6 = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_vendorLabel = nullptr;
    QComboBox* m_vendor = nullptr;
    QLabel* m_basicLabel = nullptr;
    QCheckBox* m_basicRtsp = nullptr;
    QLabel* m_basicWarning = nullptr;
    QPushButton* m_saveAndContinue = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_refusal = nullptr;
    IDeviceManagerLogic* m_logic;
};
