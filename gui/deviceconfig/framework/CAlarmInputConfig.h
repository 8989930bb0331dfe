// The alarm input page (id 48): whether an alarm input is handled, its sensor type, and what it
// sets off. The block holds the device's own alarm input record and one record per digital
// channel for the camera there; the alarm type selector picks "Local Alarm" or "IPC Alarm".
#pragma once

#include "CConfigPageBase.h"
#include "CFieldGuard.h"

class CAlarmPeriod;
class CLinkageBlock;
class QCheckBox;
class QComboBox;
class QLabel;

class CAlarmInputConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CAlarmInputConfig(QWidget* parent = nullptr);

    CLinkageBlock* linkage() const { return m_linkage; }
    // Offset of the record the widgets show, or -1 when the reply offered none.
    int shownRecord() const { return m_shownAt; }

signals:
    void returnToMainPanel();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onEnableCheckStatusChanged(int state);
    void onAlarmTypeSelected(int index);
    void onOK();
    void onApply();

private:
    void showRecord(int at, bool ipc);
    bool collectConfig();

    QLabel* m_typeLabel = nullptr;
    QComboBox* m_alarmType = nullptr;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_sensorType = nullptr;
    CLinkageBlock* m_linkage = nullptr;
    bool m_hasLocalAlarm = false;
    bool m_hasIpcAlarm = false;
    int m_ipcIndex = 0;
    bool m_showingIpc = false;
    int m_shownAt = -1;
    CFieldGuard m_guard;
};
