// The 3G page (configuration id 16): the device's wireless dial-up connection.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNet3GConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNet3GConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onstateChanged(int state);

private:
    void enableSettings(bool on);

    char* m_config = nullptr;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_type = nullptr;
    QLabel* m_labels[5] = {};
    QLineEdit* m_edits[5] = {}; // AP, dial number, user name, password, IP
};
