// The record plan window: three tabs, the device set, the disk set and the time set.
#pragma once

#include <QWidget>

class CDeviceTrees;
class CRecordPlanDeviceSetWidget;
class CRecordPlanDiskSetWidget;
class CRecordPlanTimeSetWidget;
class QTabWidget;

class IRecordPlanLogic;

class CRecordPlanWidget : public QWidget
{
    Q_OBJECT
public:
    // `logic` is the record plan slice of the facade (not owned; null: no library); `devices`
    // fills the device set's tree (not owned; it outlives the window).
    CRecordPlanWidget(IRecordPlanLogic* logic, const CDeviceTrees& devices, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    CRecordPlanDeviceSetWidget* deviceSet() const { return m_deviceSet; }
    CRecordPlanDiskSetWidget* diskSet() const { return m_diskSet; }
    CRecordPlanTimeSetWidget* timeSet() const { return m_timeSet; }

private:
    CRecordPlanDeviceSetWidget* m_deviceSet = nullptr;
    CRecordPlanDiskSetWidget* m_diskSet = nullptr;
    CRecordPlanTimeSetWidget* m_timeSet = nullptr;
    QTabWidget* m_tabs = nullptr;
};
