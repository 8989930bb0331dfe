// The ARSP page (configuration id 15): five registration-service slots, of which the combo box
// lists those in use ("None" marks a free one); the form edits the slot chosen there.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CNetARSPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetARSPConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onchangedDDNSType(int index);
    void onstateChanged(int state);

private:
    int slotOf(int item) const;
    void showSlot(int slot);
    bool storeSlot(int slot);

    int m_nLastTypeIndex = 0;
    char* m_config = nullptr;
    CFieldGuard m_guard;
    QComboBox* m_type = nullptr;
    QCheckBox* m_enable = nullptr;
    QLabel* m_hostLabel = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_interval = nullptr;
    QLabel* m_userLabel = nullptr;
    QLineEdit* m_user = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_password = nullptr;
};
