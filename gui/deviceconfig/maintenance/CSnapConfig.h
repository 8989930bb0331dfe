// The snapshot schedule page (id 36) of a channel: mode, pictures taken before an event and
// the weekly sections with their triggers. Function 28 of the Device Config window.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

class CWeekSchedule;
class QLineEdit;

class CSnapConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CSnapConfig(QWidget* parent = nullptr);

    CWeekSchedule* schedule() const { return m_schedule; }

signals:
    void returnToMainPanel();

public slots:
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onSaveConfig() override;
    void onApply();
    void onOK();
    void onPrePictureChanged(const QString& text);

private:
    // Stores the page into the block and sends it; false when the schedule check refused.
    bool storeAndSend();

    CWeekSchedule* m_schedule = nullptr;
    QLineEdit* m_prePictures = nullptr;
    CFieldGuard m_guard;
};
