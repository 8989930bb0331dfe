// The UPnP page (configuration id 18): the device's UPnP switch, and the ports UPnP maps on the
// router, which are the device's to report and shown read-only.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetUPNPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetUPNPConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;

private:
    char* m_config = nullptr;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_ports[3] = {}; // HTTP, TCP, mobile
};
