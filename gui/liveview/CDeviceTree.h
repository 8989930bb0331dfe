// The device tree of the device panels: the tree view over one of the device trees its panel
// hands it, its context menus and the dispatcher that turns a row and an operation into a
// signal. The tree never calls the library; its owner does.
#pragma once

#include <QFrame>
#include <QPersistentModelIndex>
#include <QString>

class CDeviceTrees;
class CDeviceTreeView;
class QAction;
class QLineEdit;
class QStandardItem;
class QStandardItemModel;

// Where a tree command came from.
enum Triggered_Source { Triggered_DoubleClick = 0, Triggered_ContextMenu = 1 };

// Who places a device panel; decides the model, the pages and what clicks do.
namespace TreeUsage {
constexpr int LiveView = 0;
constexpr int RecordSearchDevice = 1;
constexpr int RecordSearchLocal = 2;
constexpr int AlarmPlan = 3;
constexpr int TourEditor = 6;
constexpr int DeviceConfig = 7;
constexpr int RecordPlan = 8;

int modelFor(int usage);
} // namespace TreeUsage

// Operation codes of the menus and of onDeviceOperation.
namespace TreeOp {
constexpr int PlayMain = 0;
constexpr int PlaySub = 1;
constexpr int Stop = 2;
constexpr int PlayDeviceMain = 3;
constexpr int PlayDeviceSub = 4;
constexpr int StopDevice = 5;
constexpr int Reboot = 8;
constexpr int SyncTime = 9;
constexpr int RemoveGroup = 10;
constexpr int Talk = 11;
constexpr int Config = 12;
constexpr int SyncGroupTime = 13;
constexpr int AddToRecordPlan = 14;
} // namespace TreeOp

class CDeviceTree : public QFrame
{
    Q_OBJECT
public:
    // `trees` is not owned; it outlives the tree.
    CDeviceTree(QWidget* parent, int usage, const CDeviceTrees& trees);

    int usage() const { return m_usage; }
    CDeviceTreeView* view() const { return m_view; }
    QStandardItemModel* treeModel() const;
    // The row the next menu command acts on; invalid once the model dropped it.
    QModelIndex rememberedRow() const { return m_row; }

    void selectDevice(long deviceId);
    void setCurrentItem(QStandardItem* item);

signals:
    void realPlay(long lDeviceID, int nChannel, int nStream, int nSource);
    void stopRealPlay(long lDeviceID, int nChannel);
    void playDevice(long lDeviceID, int nStream);
    void stopDevice(long lDeviceID);
    void rebootDevice(long lDeviceID);
    void synDeviceTime(long lDeviceID);
    void syncDeviceTimeByGroup(long lDeviceID);
    void removeGroup(long lDeviceID);
    void talk(long lDeviceID);
    void config(long lDeviceID);
    void GetRecordDevice(long lDeviceID, int nChannel);
    void GetRecordLocal(long lDeviceID, int nChannel);
    void channelClicked(long lDeviceID, int nChannel);
    void changedCheck(const QModelIndex& index);
    void clearSourcetable();
    // Declared and never emitted (the panel passes it on as its own all the same).
    void doubleClickedChannel(long lDeviceID, int nChannel);
    void addDeviceToRecordPlan(long lDeviceID, int nChannel, const QString& strName);
    // The context menu is about to run (tests and tools reach it here).
    void menuAboutToShow(QMenu* menu);

public slots:
    void onCommand(QAction* action);
    void onDeviceOperation(int nType, long id, int channel, Triggered_Source emSource);
    void onDoubleClicked(const QModelIndex& index);
    void onLeftClicked(const QModelIndex& index);
    void onRightClicked(const QModelIndex& index);
    void onCheckChanged(const QModelIndex& index);
    void onRowsInsert(const QModelIndex& parent, int first, int last);

private:
    void addAction(QMenu* menu, const QString& text, int operation, bool checkable = false, bool checked = false);

    const CDeviceTrees& m_trees;
    int m_usage;
    // Persistent: a menu left open while the device disconnects must act on nothing.
    QPersistentModelIndex m_row;
    QLineEdit* m_filter = nullptr;
    CDeviceTreeView* m_view = nullptr;
};
