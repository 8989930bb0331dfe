// The "DAS" tab (id 3): whether the DAS service is on, its server and port, the account and the
// serial number the device registers with.
#pragma once

#include "CNetTextFields.h"

#include "deviceconfig/framework/CConfigPageBase.h"

class QCheckBox;
class QLineEdit;

class CNetDASConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetDASConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);

private:
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_serial = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    CNetTextFields m_texts;
};
