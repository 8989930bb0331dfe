// The phone page (configuration id 24): three phone numbers the device reports to and how
// many times it sends.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetPhoneConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetPhoneConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;

private:
    char* m_config = nullptr;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QLabel* m_numberLabels[3] = {};
    QLineEdit* m_numbers[3] = {};
    QLineEdit* m_sendTimes = nullptr;
};
