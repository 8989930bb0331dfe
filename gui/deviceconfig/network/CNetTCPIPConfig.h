// The "TCP/IP" tab (id 2, the device's network settings): addresses, DHCP, the TCP, HTTP and
// ONVIF ports, high-speed download and the transmission policy; the MAC address is shown only.
// A save refuses an address that does not parse and ports that clash (see netrules).
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CNetTCPIPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetTCPIPConfig(QWidget* parent = nullptr);

    bool checkPortConflict();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onEnableDHCP(int state);
    void onTCPPortChanged(const QString& text);
    void onHttpPortChanged(const QString& text);
    void onOnvifPortChanged(const QString& text);

private:
    void correctPort(QLineEdit* edit, const QString& text);

    QComboBox* m_interfaces = nullptr;
    QCheckBox* m_dhcp = nullptr;
    QLineEdit* m_ip = nullptr;
    QLineEdit* m_submask = nullptr;
    QLineEdit* m_gateway = nullptr;
    QLineEdit* m_primaryDns = nullptr;
    QLineEdit* m_secondaryDns = nullptr;
    QLineEdit* m_tcpPort = nullptr;
    QLineEdit* m_httpPort = nullptr;
    QLabel* m_onvifLabel = nullptr;
    QLineEdit* m_onvifPort = nullptr;
    QLineEdit* m_mac = nullptr;
    QCheckBox* m_highSpeed = nullptr;
    QComboBox* m_policy = nullptr;
    CFieldGuard m_guard;
    bool m_filling = false; // the load is putting the device's ports into the fields
};
