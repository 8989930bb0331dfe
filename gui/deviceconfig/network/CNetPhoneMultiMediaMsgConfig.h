// The multimedia message page (configuration id 25): three phone numbers and the gateway and
// MMSC the device sends its messages through.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetPhoneMultiMediaMsgConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetPhoneMultiMediaMsgConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;

private:
    char* m_config = nullptr;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QLabel* m_labels[7] = {};
    QLineEdit* m_edits[7] = {}; // numbers 1 to 3, gateway domain and port, MMSC domain and port
};
