// The alarm centre page (configuration id 21): five alarm-centre slots, of which the combo box
// lists those in use ("NONE" marks a free one); the form edits the slot chosen there.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CNetAlarmCenterConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetAlarmCenterConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void updateChangedType(int index);
    void onstateChanged(int state);

private:
    int slotOf(int item) const;
    void showSlot(int slot);
    // Writes the form into `slot` of the block; false (nothing written) when a field is refused.
    bool storeSlot(int slot);

    int m_nLastTypeIndex = 0;
    char* m_config = nullptr;
    CFieldGuard m_guard;
    QComboBox* m_type = nullptr;
    QCheckBox* m_enable = nullptr;
    QLabel* m_serverLabel = nullptr;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_alarmReport = nullptr;
    QCheckBox* m_logReport = nullptr;
};
