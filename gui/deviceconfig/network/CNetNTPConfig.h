// The NTP page (configuration id 14): the time server, its port, the device's time zone and how
// often it synchronises. A server the device holds as a host name is shown and kept as it is.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// Declared and not reached: no window places this page; the Network function shows its own tabs only.
class CNetNTPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetNTPConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onstateChanged(int state);

private:
    void setHostNameMode(bool hostName);

    char* m_config = nullptr;
    CFieldGuard m_guard;
    QCheckBox* m_enable = nullptr;
    QLabel* m_hostLabel = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QComboBox* m_zone = nullptr;
    QLineEdit* m_interval = nullptr;
};
