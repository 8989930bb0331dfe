// The device panel of the live view and of the windows that pick channels: a title button
// and the device tree, and for some usages a second page with the saved views. It shows the
// device trees its creator hands it, and the saved views where the creator hands them (the
// channel pickers, which hide that page, need none). Given the tree slice of the facade, its
// view page offers to remove a view and the tree's Config request reaches the facade's `config`
// signal; without it the panel only picks.
#pragma once

#include <QFrame>
#include <QList>
#include <QPair>
#include <QPersistentModelIndex>

class CDeviceTree;
class CDeviceTrees;
class CMyListView;
class IDeviceTreeLogic;
class QAbstractItemModel;
class QAction;
class QToolButton;

class CDeviceTreeWidget : public QFrame
{
    Q_OBJECT
public:
    // `trees`, `views` (the saved views, or null) and `logic` are not owned; they outlive the
    // panel.
    CDeviceTreeWidget(QWidget* parent, int usage, const CDeviceTrees& trees, QAbstractItemModel* views = nullptr,
                      IDeviceTreeLogic* logic = nullptr);

    int usage() const { return m_usage; }
    CDeviceTree* tree() const { return m_tree; }
    CMyListView* viewPage() const { return m_viewPage; }

    void selectDevice(long deviceId);
    // (device id, channel) of every checked channel of the check tree.
    QList<QPair<long, int>> checkedChannels() const;

signals:
    void realPlay(long lDeviceID, int nChannel, int nStream, int nSource);
    void stopRealPlay(long lDeviceID, int nChannel);
    void playDevice(long lDeviceID, int nStream);
    void stopDevice(long lDeviceID);
    void rebootDevice(long lDeviceID);
    void synDeviceTime(long lDeviceID);
    void syncDeviceTimeByGroup(long lDeviceID);
    void talk(long lDeviceID);
    void removeGroup(long lDeviceID);
    void channelSelected(long lDeviceID, int nChannel);
    void noticeHasSelectedChannels(bool has);
    void changedChannelCheck(long lDeviceID, int nChannel);
    void channelClicked(long lDeviceID, int nChannel);
    void doubleClickedChannel(long lDeviceID, int nChannel);
    void clearSourcetable();
    void doubleClickedView(int projectId);
    void addDeviceToRecordPlan(long lDeviceID, int nChannel, const QString& strName);

public slots:
    void onGetSelectedChannels();
    void onChangedCheck(const QModelIndex& index);
    void onChangeDeviceTreeStatue(int state);
    void onViewRowDoubleClicked(const QModelIndex& index);
    void onViewRowClicked(const QModelIndex& index);
    void onViewRightClicked(const QModelIndex& index);
    void onViewCommand(int command);
    void onSelectDeviceChannel(long lDeviceID, int nChannel);

private:
    // Pairs from the check tree; a checked group counts all its devices when groupsCount.
    QList<QPair<long, int>> collectChecked(bool groupsCount) const;

    const CDeviceTrees& m_trees;
    IDeviceTreeLogic* m_logic;
    int m_usage;
    QPersistentModelIndex m_viewRow;
    QToolButton* m_devicesButton = nullptr;
    QToolButton* m_viewButton = nullptr;
    CDeviceTree* m_tree = nullptr;
    CMyListView* m_viewPage = nullptr;
    QAction* m_removeAction = nullptr;
};
