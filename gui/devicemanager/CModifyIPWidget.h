// The editor of a found device's address cell: a new IPv4 address, port, subnet mask and
// gateway, sent with the device's user name and password to the device over the LAN without a
// login. The library addresses the device by the key it recorded during the search.
#pragma once

#include <QWidget>

class IDeviceManagerLogic;
class QLineEdit;
class QToolButton;

class CModifyIPWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CModifyIPWidget(IDeviceManagerLogic* logic, QWidget* parent = nullptr);

    // The found device's row and its key (serial number, "_", MAC), set by the delegate.
    void setRow(int row) { m_row = row; }
    int row() const { return m_row; }
    void setKey(const QString& key) { m_key = key; }
    QString key() const { return m_key; }
    void setAddress(const QString& ip, int port, const QString& mask, const QString& gateway);

    QLineEdit* ipEdit() const { return m_ip; }
    QLineEdit* portEdit() const { return m_port; }
    QLineEdit* maskEdit() const { return m_mask; }
    QLineEdit* gatewayEdit() const { return m_gateway; }
    QLineEdit* userEdit() const { return m_user; }
    QLineEdit* passwordEdit() const { return m_password; }
    QToolButton* okButton() const { return m_ok; }

signals:
    // The device took the change: (row, ip, port, subnet mask, gateway).
    void ipSaved(int row, QString ip, int port, QString mask, QString gateway);

public slots:
    void onSave();

private:
    int m_row = -1;
    QString m_key;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_mask = nullptr;
    QLineEdit* m_gateway = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QToolButton* m_ok = nullptr;
    IDeviceManagerLogic* m_logic;
};
