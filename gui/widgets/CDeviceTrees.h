// The device rows every window that lists devices shows: the five trees (every device, the
// check tree, decoders, video sources, devices without channels) and the two device lists
// (added devices, batch upgrade; table models over the device records). Both follow the same
// device events and the login's loading of a group's stored devices, so they are one part.
// Also asks the library for channel names and keeps their buffers. Made by the model manager
// over the device-list slice; its device events wait while the owner's rows are held.
// GUI thread only.
//
// Tree numbers and item roles are in widgets/ItemRoles.h.
#pragma once

#include "widgets/ModelCells.h"

#include "PelkClient.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class CDeviceListModel;
class CHeldRows;
class CLogicSignals;
class IDeviceListLogic;
class QStandardItem;
class QStandardItemModel;

class CDeviceTrees : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTreeCount = 5;
    // The channel-name answer: up to 64 names of 64 bytes.
    static constexpr int kChannelNameBufferSize = 4096;
    static constexpr int kChannelNameSize = 64;
    static constexpr int kChannelNameEntries = kChannelNameBufferSize / kChannelNameSize;

    // Follows the signals of the slice's notifier (none without a slice); `held` decides when
    // its device events are handled.
    CDeviceTrees(IDeviceListLogic* logic, CHeldRows& held, QObject* parent = nullptr);
    ~CDeviceTrees() override;

    // Tree 0-4, or null.
    QStandardItemModel* tree(int number) const;
    // The device list of that number (6 added devices, 11 batch upgrade), or null.
    CDeviceListModel* deviceList(int number) const;
    // The added devices as they are now (held rows not played), for the LAN search list.
    const CDeviceListModel* addedDevices() const { return m_added; }
    // Trees 0-4 only: the group's top-level item.
    QStandardItem* findGroupItem(int tree, int groupId) const;
    // Trees 0-4 only: the device item under its group.
    QStandardItem* findDeviceItem(int tree, int deviceId) const;
    // The channel's item; a single-channel device's own item for any channel.
    QStandardItem* findChannelItem(int tree, int deviceId, int channel, int nodeKind) const;
    // The channel's display name: the name the device reported, or "Channel<n>".
    QString channelName(int deviceId, int channel) const;
    // The one name of a camera in windows that show it apart from the trees (maps, decoder
    // outputs): "device - channel", as a live tile titles it; a camera's single channel is its
    // device's name alone.
    QString cameraTitle(int deviceId, int channel) const;
    // Channel-name buffers handed to the library and not answered yet (of one device, or all).
    int pendingChannelNameRequests(int device = -1) const;

    // The upgrade list's type column: "DVR", "NVR" or "IPC"; empty for an unknown type.
    static QString deviceTypeText(int deviceType);

signals:
    // Asks the library for a device's channel names into a 4096-byte buffer; the connected
    // facade slot's result (negative when the library did not take the request) says whether
    // an answer will come.
    int getChannelName(long device, char* buffer);
    // A device's rows are being removed: after its added-device row, before its upgrade row.
    void removeDevice(long device);
    // The device's channel names arrived and the trees show them.
    void channelNamesChanged(long device);

public slots:
    // A tree-1 channel's mark moves to its device when all its siblings agree.
    void onTreeCheckChildChanged(QStandardItem* item);

    void onTreeItemChanged(QStandardItem* item);
    void onGroupAdded(Pelk_DeviceGroupInfo group);
    void onGroupRemoved(long groupId);
    void onDeviceAdded(Pelk_DeviceInfo device);
    // The login's stored devices of one group: their rows are gathered in between and
    // inserted at the end, one insertion per tree and list.
    void onGroupDevicesLoading(int groupId);
    void onGroupDevicesLoaded(int groupId);
    void onDeviceRemoved(Pelk_DeviceInfo device);
    void onUpdateDeviceInfo(Pelk_DeviceInfo device);
    void onDeviceConnected(long device);
    void onDeviceDisconnected(long device);
    void onRealPlayStarted(long device, int channel, int stream);
    void onRealPlayStoped(long device, int channel);
    void onUpdateChannelName(long device, const QByteArray& names, int result);
    void onOutputModeConfigChanged(long device, int value);
    void onDeviceStatusChanged(long device, int status);

private:
    void wireSignals(CLogicSignals* source);
    void watchTree(int tree);
    QString groupName(int groupId, bool forUpdate) const;
    QString statusText(int status) const;

    QStandardItem* makeDeviceItem(int tree, const Pelk_DeviceInfo& device) const;
    // A group or device row of the check tree: a check box, unchecked, and nothing passed down yet.
    static void makeCheckable(QStandardItem* item);
    QStandardItem* makeChannelItem(int tree, const Pelk_DeviceInfo& device, int channel, bool onConnect) const;
    void appendDevice(int tree, QStandardItem* group, QStandardItem* device);
    void appendDevices(int tree, QStandardItem* group, const QList<QStandardItem*>& devices);
    // The device's rows for the three trees that list every device, into `rows` of the trees
    // whose group item is given.
    void buildDeviceRows(const Pelk_DeviceInfo& device, const std::array<QStandardItem*, kTreeCount>& groups,
                         std::array<QList<QStandardItem*>, kTreeCount>& rows) const;
    std::array<QStandardItem*, kTreeCount> groupItems(int groupId) const;
    // Inserts the rows gathered for the loading group; nothing when no group is loading.
    void finishLoadingGroup();
    void takeDevice(int tree, QStandardItem* device);
    void rebuildTreeIndex(int tree) const;
    void requestChannelNames(int device);
    // The group's name for a new list row. The login adds every stored device in one go: the
    // names read then are kept until the event loop runs again.
    QString newRowGroupName(int groupId);

    CListLogicRef m_logic;
    CHeldRows& m_held;
    CSkinIcons m_icons;
    std::array<QStandardItemModel*, kTreeCount> m_trees{};
    CDeviceListModel* m_added = nullptr;
    CDeviceListModel* m_upgrade = nullptr;
    QHash<int, QString> m_newRowGroups;
    // The trees' device row with every role it carries, copied for each device; the check
    // tree's with its box.
    mutable std::unique_ptr<QStandardItem> m_deviceCell;
    mutable std::unique_ptr<QStandardItem> m_checkDeviceCell;
    // The group whose stored devices are being loaded, and their rows not inserted yet.
    struct LoadingGroup {
        bool active = false;
        int groupId = 0;
        std::array<QStandardItem*, kTreeCount> groups{};
        std::array<QList<QStandardItem*>, kTreeCount> rows;
        std::vector<Pelk_DeviceInfo> devices;
    };
    LoadingGroup m_loading;

    // Lookups of group and device items by id, per tree. Kept by the part's own edits;
    // an edit by anyone else marks the tree's index stale and the next lookup rebuilds it.
    struct TreeIndex {
        QHash<int, QStandardItem*> groups;
        QHash<int, QStandardItem*> devices;
        bool stale = false;
    };
    mutable std::array<TreeIndex, kTreeCount> m_treeIndex;
    // The tree's lookups with the held rows played and brought up to date; null for no tree.
    const TreeIndex* currentIndex(int tree) const;
    int m_ownEdits = 0;

    // Channel-name buffers by device, oldest first: the library writes into each on its own
    // thread until its answer for that device arrives (answers come in request order).
    std::map<int, std::deque<std::unique_ptr<char[]>>> m_nameBuffers;
};
