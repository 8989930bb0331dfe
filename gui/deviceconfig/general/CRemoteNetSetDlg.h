// The address, mask and gateway of a device on a recorder's network, which the recorder changes
// without logging in to it. The caller fills the inputs before exec() and, after OK, sends
// ipSet() as configuration id 64. Every field must be a dotted IPv4 address and the user name
// and password must fit their 32-byte fields; otherwise OK says which field is wrong.
#pragma once

#include "widgets/CFramelessDialog.h"

#include <QByteArray>
#include <QString>

#include <array>

class QLineEdit;

class CRemoteNetSetDlg : public CFramelessDialog
{
    Q_OBJECT
public:
    static constexpr int kNetCommonBytes = 144;
    static constexpr int kIpSetBytes = 220;
    using Octets = std::array<unsigned char, 4>;

    explicit CRemoteNetSetDlg(QWidget* parent = nullptr);

    // Inputs, set before each run.
    QString m_userName;
    QString m_password;
    bool m_fromRecord = false; // the fields start from m_netCommon, else from m_address
    QByteArray m_netCommon;    // 144 bytes: the device's network record
    QString m_address;         // an existing entry's address text
    Octets m_mask{};
    Octets m_gateway{};
    int m_deviceKind = 0;
    int m_channel = 0;
    Octets m_hostIp{};
    Octets m_hostMask{};
    Octets m_hostGateway{};

    // The change built by OK (220 bytes).
    const QByteArray& ipSet() const { return m_ipSet; }
    QLineEdit* addressEdit() const { return m_addressEdit; }
    QLineEdit* maskEdit() const { return m_maskEdit; }
    QLineEdit* gatewayEdit() const { return m_gatewayEdit; }

    static QString format(const unsigned char* octets);
    // Four decimal octets 0 to 255 joined by dots; false for anything else.
    static bool parse(const QString& text, Octets& out);

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onBtnAuto();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_addressEdit = nullptr;
    QLineEdit* m_maskEdit = nullptr;
    QLineEdit* m_gatewayEdit = nullptr;
    QByteArray m_ipSet;
};
