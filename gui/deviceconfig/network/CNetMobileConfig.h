// The mobile page (configuration id 17): whether the device's mobile service runs, and its port.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetMobileConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetMobileConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onstateChanged(int state);

private:
    char* m_config = nullptr;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_port = nullptr;
};
