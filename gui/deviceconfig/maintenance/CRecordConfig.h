// The record schedule page (id 35) of a channel: mode, record file length, pre-record time,
// the redundancy, SD and USB switches and the weekly sections with their triggers. Function 27
// of the Device Config window.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class CWeekSchedule;
class QCheckBox;
class QLineEdit;

class CRecordConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CRecordConfig(QWidget* parent = nullptr);

    CWeekSchedule* schedule() const { return m_schedule; }

signals:
    void returnToMainPanel();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onApply();
    void onOK();

private:
    // The checks of Apply and OK, then the save; false when a check refused.
    bool checkAndSave();
    // Stores the page into the block and sends it; false when the schedule check refused.
    bool storeAndSend();

    CWeekSchedule* m_schedule = nullptr;
    QCheckBox* m_reduce = nullptr;
    QCheckBox* m_sd = nullptr;
    QCheckBox* m_usb = nullptr;
    QLineEdit* m_recordLen = nullptr;
    QLineEdit* m_preRecord = nullptr;
    CFieldGuard m_guard;
};
