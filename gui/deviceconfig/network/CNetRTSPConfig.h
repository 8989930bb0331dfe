// The "RTSP" tab (id 10, its own copy of the network settings block; only the RTSP part of it
// reaches the device): whether RTSP is on and its port, checked against the other ports.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"

class QCheckBox;
class QLineEdit;

class CNetRTSPConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CNetRTSPConfig(QWidget* parent = nullptr);

    bool checkPortConflict();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onCheckEnabledChanged(int state);
    void onPortChanged(int oldPos, int newPos);

private:
    QCheckBox* m_enable = nullptr;
    QLineEdit* m_port = nullptr;
};
