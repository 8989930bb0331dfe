// The snapshot encoding of a device (block 41, the encode block's channel 0 main-stream words):
// resolution, quality and interval of its pictures. The encode container builds it and keeps
// it out of its tabs; a save writes only what the operator changed.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class QComboBox;

class CEncodeSnapShotConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CEncodeSnapShotConfig(QWidget* parent = nullptr);

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;

private:
    QComboBox* m_resolution = nullptr;
    QComboBox* m_quality = nullptr;
    QComboBox* m_interval = nullptr;
    CFieldGuard m_guard;
};
