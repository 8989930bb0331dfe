// The ARSP page (configuration id 15): five registration-service slots, of which the combo box
// lists those in use ("None" marks a free one); the form edits the slot chosen there.
#pragma once

#include "CNetSlotListPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetARSPConfig : public CNetSlotListPage
{
    Q_OBJECT
public:
    explicit CNetARSPConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onchangedDDNSType(int index);
    void onstateChanged(int state);

protected:
    void showSlot(int slot) override;
    bool storeSlot(int slot) override;

private:
    char* m_config = nullptr;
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
