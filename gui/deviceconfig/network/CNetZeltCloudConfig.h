// The "Cloud" tab (id 4): whether the cloud service is on and its MTU.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

class QCheckBox;
class QLineEdit;

class CNetZeltCloudConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetZeltCloudConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);

private:
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_mtu = nullptr;
};
