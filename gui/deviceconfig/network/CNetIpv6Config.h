// The IPv6 page (configuration id 32): the device's static IPv6 address with its prefix length
// and its default gateway, which must lie inside the address's prefix.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QLabel;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetIpv6Config : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetIpv6Config(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;

private:
    char* m_config = nullptr;
    CFieldGuard m_guard;
    QLabel* m_addressLabel = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLabel* m_gatewayLabel = nullptr;
    QLineEdit* m_gateway = nullptr;
};
