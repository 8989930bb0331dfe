// The alarms since start-up, one row each (number, processing status, kind, time, device,
// channel), which the alarm window shows and the desktop tip counts. Made by the model manager
// over the device-list slice, whose alarm reports it follows. GUI thread only.
#pragma once

#include "widgets/ModelCells.h"

#include "PelkClient.h"

#include <QObject>

class IDeviceListLogic;
class QStandardItemModel;

class CAlarmListModel : public QObject
{
    Q_OBJECT
public:
    explicit CAlarmListModel(IDeviceListLogic* logic, QObject* parent = nullptr);

    QStandardItemModel* model() const { return m_model; }
    int unprocessedAlarmNum() const { return m_unprocessed; }

signals:
    // (rows of the alarm list, rows not yet processed)
    void updateUnprocessedAlarmNum(int rows, int unprocessed);

public slots:
    void onAlarmInfo(Pelk_LogInfo info);
    // The alarm window: empties the list.
    void onClearList();
    // Marks one row (or every row for -1) processed or not.
    void onProcessSatusChanged(int row, bool processed);

private:
    void setAlarmStatus(int row, bool processed);

    CListLogicRef m_logic;
    QStandardItemModel* m_model = nullptr;
    int m_unprocessed = 0;
};
