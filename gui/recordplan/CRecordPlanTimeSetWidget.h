// The "Time Set" tab of the record plan window: the week of one record-plan channel at a time,
// seven day bars under an hour scale, a button per day for its periods, Default and Save.
// The channels are the record-plan devices the store holds; the week travels as one record.
#pragma once

#include "recordplan/IRecordPlanStore.h"

#include "PelkClient.h"

#include <QWidget>

#include <array>
#include <memory>

class CRecordPlanTimWeekDayWidget;
class QComboBox;
class QToolButton;

class IRecordPlanLogic;

class CRecordPlanTimeSetWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDays = 7;

    // `logic` is the record plan slice of the facade (not owned; null: no library).
    explicit CRecordPlanTimeSetWidget(IRecordPlanLogic* logic, QWidget* parent = nullptr);

    QComboBox* channelList() const { return m_comboBoxRecordChannel; }
    CRecordPlanTimWeekDayWidget* dayBar(int day) const { return m_bars[static_cast<size_t>(day)]; }
    QToolButton* dayButton(int day) const { return m_dayButtons[static_cast<size_t>(day)]; }
    const Pelk_RecordPlanTime& workingRecord() const { return m_working; }

    // Whether two weeks differ in what the page edits (PeriodNum is not compared).
    static bool differs(const Pelk_RecordPlanTime& a, const Pelk_RecordPlanTime& b);

public slots:
    void onPeriodSetSignalMapper(int day);
    void onRecordChannelChanged(int index);
    void onBtnDefault();
    void onBtnSave();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refillChannels();
    void showWorking();
    bool save();

    std::unique_ptr<IRecordPlanStore> m_libraryStore;
    std::array<Pelk_RecordPlanDevice, 36> m_devices{};
    int m_deviceCount = 0;
    Pelk_RecordPlanTime m_saved;
    Pelk_RecordPlanTime m_working;
    int m_currentIndex = -1;
    bool m_listReady = false;
    QComboBox* m_comboBoxRecordChannel = nullptr;
    std::array<CRecordPlanTimWeekDayWidget*, kDays> m_bars{};
    std::array<QToolButton*, kDays> m_dayButtons{};
};
