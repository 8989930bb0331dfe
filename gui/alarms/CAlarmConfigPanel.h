// "Arm or Disarm": the devices on the left; the arm settings of the device pressed last on the
// right; "Apply" hands every channel's arm record to the store and tells what came of it.
#pragma once

#include <QFrame>
#include <QModelIndex>

class CDeviceTrees;
class IAlarmLogic;
class CAlarmDefinedPanel;
class QLabel;
class QToolButton;
class QTreeView;

// Declared and not reached: the alarm configuration window shows its global settings tab only.
class CAlarmConfigPanel : public QFrame
{
    Q_OBJECT
public:
    // `devices` gives the device tree the operator picks a source from, and the linkage's tree.
    CAlarmConfigPanel(IAlarmLogic* logic, CDeviceTrees& devices, QWidget* parent = nullptr);

    void setDevice(int device);

    QTreeView* deviceTree() const { return m_tree; }
    CAlarmDefinedPanel* definedPanel() const { return m_definedTable; }
    QToolButton* applyButton() const { return m_btnApply; }
    QLabel* titleLabel() const { return m_lbDefinCfg; }

public slots:
    void onTreePressed(const QModelIndex& index);
    void onApply();

private:
    QTreeView* m_tree = nullptr;
    QLabel* m_lbDefinCfg = nullptr;
    CAlarmDefinedPanel* m_definedTable = nullptr;
    QToolButton* m_btnApply = nullptr;
    IAlarmLogic* m_logic;
};
