// The alarm centre page (configuration id 21): five alarm-centre slots, of which the combo box
// lists those in use ("NONE" marks a free one); the form edits the slot chosen there.
#pragma once

#include "CNetSlotListPage.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetAlarmCenterConfig : public CNetSlotListPage
{
    Q_OBJECT
public:
    explicit CNetAlarmCenterConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void updateChangedType(int index);
    void onstateChanged(int state);

protected:
    void showSlot(int slot) override;
    bool storeSlot(int slot) override;

private:
    char* m_config = nullptr;
    QComboBox* m_type = nullptr;
    QCheckBox* m_enable = nullptr;
    QLabel* m_serverLabel = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_alarmReport = nullptr;
    QCheckBox* m_logReport = nullptr;
};
