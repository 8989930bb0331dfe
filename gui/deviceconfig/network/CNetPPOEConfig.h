// The "PPPOE" tab (id 9): whether PPPoE is on, the account, and the address held in the block.
#pragma once

#include "CNetTextFields.h"

#include "deviceconfig/framework/CConfigPageBase.h"

class QCheckBox;
class QLineEdit;

class CNetPPOEConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetPPOEConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);

private:
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_ip = nullptr;
    CNetTextFields m_texts;
};
