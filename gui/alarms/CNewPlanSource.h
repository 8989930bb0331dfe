// The "Source" step of the new alarm plan: an alarm type and a table that mirrors the channels
// checked in the device tree beside it, each row with the alarm type chosen when it was added.
#pragma once

#include <QWidget>

class IAlarmLogic;
class CDeviceTreeWidget;
class CDeviceTrees;
class QAbstractItemModel;
class QComboBox;
class QStandardItemModel;
class QTableView;

class CNewPlanSource : public QWidget
{
    Q_OBJECT
public:
    enum Column { ColNumber, ColChannelName, ColAlarmType, ColOperation };

    // `devices` and `views` (the saved views) fill the device panel; not owned, they outlive
    // the step.
    CNewPlanSource(IAlarmLogic* logic, const CDeviceTrees& devices, QAbstractItemModel& views,
                   QWidget* parent = nullptr);

    QComboBox* alarmTypeCombo() const { return m_alarmType; }
    QTableView* table() const { return m_table; }
    QStandardItemModel* model() const { return m_model; }
    CDeviceTreeWidget* deviceTree() const { return m_tree; }

public slots:
    void onchangedChannelCheck(long lDeviceID, int nChannel);
    void onchangedAlarmType(int index);
    void onclearSourcetable();

private:
    QComboBox* m_alarmType = nullptr;
    QTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    CDeviceTreeWidget* m_tree = nullptr;
    QString m_alarmTypeText;
    IAlarmLogic* m_logic;
};
