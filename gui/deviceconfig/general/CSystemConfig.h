// The "System Config" page: time zone, device clock, daylight saving, formats, language,
// disk-full action, video standard and standby time of a device (block 37). A save writes only
// the settings the operator changed, so values no widget can show go back as they came; an
// untouched clock is sent as the loaded time plus the time since the load, never wound back.
#pragma once

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CFieldGuard.h"

#include <QDateTime>
#include <QElapsedTimer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;
class QToolButton;

class CSystemConfig : public CConfigPageBase
{
    Q_OBJECT
public:
    explicit CSystemConfig(QWidget* parent = nullptr);

    // The zone's item value (signed hhmm) for minutes west of UTC, and back.
    static int zoneValue(int minutesWest);
    static int zoneMinutes(int value);

signals:
    void returnToMainPanel();

public slots:
    void onSaveConfig() override;
    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override;
    void onBtnDstSetting();
    void onEnableDst(int state);
    void onOK();
    void onApply();
    void onNotifyUpdateResult(int nType, int nResult) override;

private:
    // Without an answer it could read the page shows no values of its own making: the fields
    // are emptied and disabled until the next load.
    void setFieldsShown(bool shown);

    QComboBox* m_zone = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QCheckBox* m_dst = nullptr;
    QToolButton* m_dstSetting = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QComboBox* m_separator = nullptr;
    QComboBox* m_timeFormat = nullptr;
    QComboBox* m_language = nullptr;
    QComboBox* m_diskFull = nullptr;
    QComboBox* m_standard = nullptr;
    QLineEdit* m_standby = nullptr;
    CFieldGuard m_guard;
    QDateTime m_loadedClock; // invalid when the device sent no valid date and time
    QElapsedTimer m_sinceLoad;
};
