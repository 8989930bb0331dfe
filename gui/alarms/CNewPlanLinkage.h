// The "Linkage" step of the new alarm plan: what an alarm sets off, channels and alarm
// outputs, one tab each.
#pragma once

#include <QWidget>

class CDeviceTrees;
class QAbstractItemModel;
class QTabWidget;

class CNewPlanLinkage : public QWidget
{
    Q_OBJECT
public:
    // `devices` and `views` (the saved views) fill the pages' device panels; not owned, they
    // outlive the step.
    CNewPlanLinkage(const CDeviceTrees& devices, QAbstractItemModel& views, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

private:
    QTabWidget* m_tabs = nullptr;
};
