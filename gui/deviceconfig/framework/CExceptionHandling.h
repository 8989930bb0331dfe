// The exception events page (id 44): a missing storage device, storage short of space, a
// storage failure, an IP conflict and a lost network, each switched on or off with its on-screen
// tip, buzzer, e-mail and phone report; the storage-space event has a lower limit in percent and
// the lost network may record chosen channels.
#pragma once

#include "CConfigPageBase.h"
#include "CFieldGuard.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CExceptionHandling : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CExceptionHandling(QWidget* parent = nullptr);

signals:
    void returnToMainPanel();

public slots:
    void onSaveConfig() override;
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onEventSelected(int index);
    void onSelectRecordChannel(int index);
    void onEnableChannelRecord(int state);
    void onEnableFunction(int state);
    void onOK();
    void onApply();

private:
    struct Event {
        int enableAt;
        int linkageAt;
    };
    static Event eventOf(int number);
    int recordChannels() const;

    QComboBox* m_events = nullptr;
    QCheckBox* m_enable = nullptr;
    QLabel* m_eventLabel = nullptr;
    QList<QWidget*> m_lowerLimitRow;
    QLineEdit* m_lowerLimit = nullptr;
    QCheckBox* m_screenTip = nullptr;
    QCheckBox* m_buzzer = nullptr;
    QCheckBox* m_writeLog = nullptr;
    QCheckBox* m_email = nullptr;
    QCheckBox* m_phone = nullptr;
    QLabel* m_recordLabel = nullptr;
    QComboBox* m_recordChannels = nullptr;
    QCheckBox* m_recordEnable = nullptr;
    QList<QWidget*> m_buttons;
    int m_shownEvent = -1;
    CFieldGuard m_guard;
};
