// The TUTK page (configuration id 33): the device's UID for the service, read-only, and the
// service's switch, kept hidden.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetTutkConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetTutkConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onStateChanged(int state);

private:
    char* m_config = nullptr;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_uid = nullptr;
};
