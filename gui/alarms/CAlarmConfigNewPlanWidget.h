// The new alarm plan wizard: name, description and enable above three steps ("Source",
// "Linkage", "Time"), walked with "Previous", "Next" ("Save" on the last step) and "Cancel".
// It keeps no plan: nothing entered leaves the dialog.
#pragma once

#include "widgets/CFramelessDialog.h"

class CDeviceTrees;
class IAlarmLogic;
class CNewPlanSource;
class QAbstractItemModel;
class QTabWidget;
class QToolButton;

// Declared and not reached: nothing opens the wizard; alarms follow the global alarm settings.
class CAlarmConfigNewPlanWidget : public CFramelessDialog
{
    Q_OBJECT
public:
    // `devices` and `views` (the saved views) fill the steps' device panels; not owned, they
    // outlive the dialog.
    CAlarmConfigNewPlanWidget(IAlarmLogic* logic, const CDeviceTrees& devices, QAbstractItemModel& views,
                              QWidget* parent = nullptr);

    int step() const { return m_step; }
    QTabWidget* tabs() const { return m_tabs; }
    CNewPlanSource* source() const { return m_source; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* cancelButton() const { return m_cancel; }

signals:
    void changeTabShow(int index);

public slots:
    void onchangeBtnShow(int index);
    void onPreChangeTabShow();
    void onNextChangeTabShow();
    void onCancel();

private:
    int m_step = 0;
    QTabWidget* m_tabs = nullptr;
    CNewPlanSource* m_source = nullptr;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_cancel = nullptr;
    IAlarmLogic* m_logic;
};
