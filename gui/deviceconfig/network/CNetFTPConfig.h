// The "FTP" tab (id 7): whether the device uploads by FTP, the server, anonymous login or an
// account, the largest file and the remote path.
#pragma once

#include "CNetTextFields.h"

#include "deviceconfig/framework/CConfigPageBase.h"

class QCheckBox;
class QLineEdit;

class CNetFTPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetFTPConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);
    void onServerPortChanged(int oldPos, int newPos);
    void oncheckBoxAnonymousChanged(int state);

private:
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_anonymous = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_maxFileLength = nullptr;
    QLineEdit* m_remotePath = nullptr;
    CNetTextFields m_texts;
};
