// The "Alarm Info" function window: the shared alarm list it is handed, a counter of untreated
// over all alarms that also marks every alarm processed, and "Clear List". The window owns no
// alarm data; rows, states and counts live in the alarm list, and the window only forwards the
// operator's actions to it. GUI thread only.
#pragma once

#include "widgets/CDropWidget.h"

class CAlarmListModel;
class QModelIndex;
class QTableView;
class QToolButton;

class CAlarmInfoWidget : public CDropWidget
{
    Q_OBJECT
public:
    explicit CAlarmInfoWidget(CAlarmListModel& alarms, QWidget* parent = nullptr);

    // The local settings page keeps the row limit here too; the alarm list applies it.
    void setMaxAlarmInfoNum(int count) { m_maxAlarmInfoNum = count; }
    int maxAlarmInfoNum() const { return m_maxAlarmInfoNum; }
    void onLogsNumChanged(int index);

    QTableView* alarmTable() const { return m_alarmTable; }
    QToolButton* countButton() const { return m_countButton; }
    QToolButton* clearButton() const { return m_clearButton; }

public slots:
    void onUpdateAlarmNum(int rows, int unprocessed);
    void onProcessAllInfo();
    void onItemDoubleClicked(const QModelIndex& index);

private:
    CAlarmListModel& m_alarms;
    QTableView* m_alarmTable = nullptr;
    QToolButton* m_countButton = nullptr;
    QToolButton* m_clearButton = nullptr;
    int m_maxAlarmInfoNum = 0;
};
