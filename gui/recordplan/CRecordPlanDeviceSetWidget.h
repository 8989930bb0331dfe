// The "Device Set" tab of the record plan window: the 36 record-plan channels, each naming the
// device channel assigned to it. The operator selects a row, then double-clicks a channel in
// the device tree; Save hands one record per row to the store. The table is loaded once.
#pragma once

#include "recordplan/IRecordPlanStore.h"

#include "PelkClient.h"

#include <QModelIndex>
#include <QWidget>

class CDeviceTreeWidget;
class CDeviceTrees;
class CRecordPlanDeviceSetTableView;
class QAction;
class QStandardItemModel;

class IRecordPlanLogic;

class CRecordPlanDeviceSetWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRows = 36;
    enum Column { CheckColumn, PlanColumn, NameColumn, ChannelColumn, MacColumn, CloudColumn, ColumnCount };

    // `logic` is the record plan slice of the facade (not owned; null: no library); `devices`
    // fills the device tree (not owned; it outlives the tab).
    CRecordPlanDeviceSetWidget(IRecordPlanLogic* logic, const CDeviceTrees& devices, QWidget* parent = nullptr);

    QStandardItemModel* model() const { return m_model; }
    CRecordPlanDeviceSetTableView* table() const { return m_table; }
    CDeviceTreeWidget* deviceTree() const { return m_tree; }
    int currentRow() const { return m_currentRow; }

public slots:
    void onAddDeviceToRecordPlan(long device, int channel, const QString& name);
    void onBtnRemove();
    void onBtnSave();
    void onClickedDeviceSetTable(const QModelIndex& index);
    void onRightClickedDeviceSetTable(int row);
    void onRightClickedCommand(QAction* action);
    void onSetCurrentTableRow(int row);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fill(const Pelk_RecordPlanDevice* records, int count);
    void setRow(int row, const QString& key, const QString& name, const QString& channel, const QString& mac,
                const QString& cloud);
    void setUnconfigured(int row);
    QString keyOf(int row) const;
    static bool splitKey(const QString& key, long* device, int* channel);
    static QString channelText(int channel, int deviceType, const QString& name);

    CDeviceTreeWidget* m_tree = nullptr;
    CRecordPlanDeviceSetTableView* m_table = nullptr;
    QStandardItemModel* m_model = nullptr;
    int m_currentRow = -1;
    bool m_loadPending = true;
    IRecordPlanLogic* m_logic = nullptr;
    std::unique_ptr<IRecordPlanStore> m_libraryStore;
};
