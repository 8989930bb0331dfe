// The GodEye page (configuration id 27): a main and an extra server, each with its port.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetGodEyeConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetGodEyeConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;

private:
    char* m_config = nullptr;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QLabel* m_mainLabel = nullptr;
    QLineEdit* m_main = nullptr;
    QLineEdit* m_mainPort = nullptr;
    QLabel* m_extraLabel = nullptr;
    QLineEdit* m_extra = nullptr;
    QLineEdit* m_extraPort = nullptr;
};
