// The alarm linkage of one alarm source: per alarm type of the source, up to nine linked
// channels with a window, a preset point and a stay time. The rows live in one entry of the
// arm record the panel is given; the panel edits that record in place and owns nothing of it.
#pragma once

#include "PelkClient.h"

#include <QFrame>
#include <QModelIndex>

class CDeviceTrees;
class IAlarmLogic;
class QComboBox;
class QTableWidget;
class QTreeView;

class CAlarmLinkPanel : public QFrame
{
    Q_OBJECT
public:
    enum Column { ColDevice, ColChannel, ColWindow, ColPreset, ColStayTime, ColDelete, ColumnCount };
    static constexpr int kMaxLinks = 9;

    // `devices` gives the device tree the linked channels are dragged from.
    CAlarmLinkPanel(IAlarmLogic* logic, CDeviceTrees& devices, QWidget* parent = nullptr);

    // Stores the rows shown into the record held so far, then shows the first alarm type of
    // the new source. A null record leaves the panel holding none: nothing is stored from
    // then on until a record is given again.
    void setAlarmSource(int device, int kind, int channel, Pelk_AlarmArmConfig* config);
    // Writes the rows shown into the entry they came from; without a record nothing.
    void saveLinks();
    void loadLinks();
    void addLink(const Pelk_AlarmLinkRow& link);

    Pelk_AlarmArmConfig* armConfig() const { return m_config; }
    QComboBox* alarmTypeCombo() const { return m_cmbAlarmType; }
    QTableWidget* linkList() const { return m_linkList; }
    QTreeView* deviceTree() const { return m_deviceTree; }

    // The range of a column's numbers; false for a column that is not a number to edit.
    static bool columnRange(int column, int* low, int* high);

public slots:
    void changeAlarmTypeCmb(int nType);
    void onPolicyAlarmType(int index);
    void onTreeDoubleClicked(const QModelIndex& index);
    void onDeletePolicy();

private:
    QComboBox* m_cmbAlarmType = nullptr;
    QTableWidget* m_linkList = nullptr;
    QTreeView* m_deviceTree = nullptr;
    Pelk_AlarmArmConfig* m_config = nullptr;
    int m_device = 0;
    int m_channel = 0;
    int m_entryShown = -1;
    bool m_refilling = false;
    IAlarmLogic* m_logic;
};
