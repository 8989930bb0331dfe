// The "Record Plan Time" dialog: the six record periods of one day of a channel's week, each a
// start, an end and the kinds it records, with a copy of the day to other days on OK. It edits
// its own copy of the week; the caller takes it back after OK. Frameless like the schedule
// dialogs of the device pages: painted title band, rounded corners, dragged by its background.
#pragma once

#include "PelkClient.h"

#include "widgets/CFramelessDialog.h"

class QCheckBox;
class QTimeEdit;

class CRecordPlanPeriodWidget : public CFramelessDialog
{
    Q_OBJECT
public:
    static constexpr int kPeriods = 6;
    static constexpr int kDays = 7;

    CRecordPlanPeriodWidget(const Pelk_RecordPlanTime& time, int day, QWidget* parent = nullptr);

    bool getRecordPlanTime(Pelk_RecordPlanTime* out) const;

public slots:
    void onBtnOK();
    void onBtnCancel();
    void onSelectAllWeek(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();

    Pelk_RecordPlanTime m_time;
    int m_day = 0;
    QTimeEdit* m_starts[kPeriods] = {};
    QTimeEdit* m_ends[kPeriods] = {};
    QCheckBox* m_normal[kPeriods] = {};
    QCheckBox* m_motion[kPeriods] = {};
    QCheckBox* m_alarm[kPeriods] = {};
    QCheckBox* m_days[kDays] = {};
    QCheckBox* m_allWeek = nullptr;
};
