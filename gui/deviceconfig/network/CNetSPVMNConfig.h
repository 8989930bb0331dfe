// The SPVMN page (configuration id 30): the platform-access form, shown but disabled, since the
// block's layout is not the page's to read; the block travels back exactly as it came.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetSPVMNConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetSPVMNConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;

private:
    char* m_config = nullptr;
    QWidget* m_form = nullptr;
};
