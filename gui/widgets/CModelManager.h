// The one owner of the item models several function windows show at once (device trees, the
// LAN search list, added devices, views, alarms, map, tours, batch upgrade). Windows attach
// views to these models and never keep copies of their own. The two device lists (added devices,
// batch upgrade) are table models over the device records; the others are item models. Made before the login: making it
// makes the client facade, which starts the client library. GUI thread only.
//
// Model numbers and item roles are in widgets/ItemRoles.h.
#pragma once

#include "ground/CLogicSignals.h"
#include "ground/ILanSearchList.h"

#include "PelkClient.h"

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CDeviceListModel;
class IDeviceListLogic;
class QStandardItem;
class QStandardItemModel;

class CModelManager : public QObject, public ILanSearchList
{
    Q_OBJECT
public:
    static constexpr int kModelCount = 12;
    static constexpr int kTreeCount = 5;
    // The channel-name answer: up to 64 names of 64 bytes.
    static constexpr int kChannelNameBufferSize = 4096;
    static constexpr int kChannelNameSize = 64;
    static constexpr int kChannelNameEntries = kChannelNameBufferSize / kChannelNameSize;

    static CModelManager* instance();
    static void destroyInstance();

    // The item model of that number (0-11), or null; the two device lists are no item models.
    QStandardItemModel* model(int number) const;
    // The device list of that number (6 added devices, 11 batch upgrade), or null.
    CDeviceListModel* deviceList(int number) const;
    // Trees 0-4 only: the group's top-level item.
    QStandardItem* findGroupItem(int model, int groupId) const;
    // Trees 0-4 only: the device item under its group.
    QStandardItem* findDeviceItem(int model, int deviceId) const;
    // The channel's item; a single-channel device's own item for any channel.
    QStandardItem* findChannelItem(int model, int deviceId, int channel, int nodeKind) const;
    // The channel's display name: the name the device reported, or "Channel<n>".
    QString channelName(int deviceId, int channel) const;
    // The one name of a camera in windows that show it apart from the trees (maps, decoder
    // outputs): "device - channel", as a live tile titles it; a camera's single channel is its
    // device's name alone.
    QString cameraTitle(int deviceId, int channel) const;

    int unprocessedAlarmNum() const { return m_unprocessedAlarmNum; }
    // The column of the LAN search list that carries the group (4, or 5 after a vendor column).
    int lanGroupColumn() const { return m_lanGroupColumn; }
    // Channel-name buffers handed to the library and not answered yet (of one device, or all).
    int pendingChannelNameRequests(int device = -1) const;

    QAbstractItemModel* lanSearchList() override;

    // The login's rows wait while the main window is first shown, which lists no device: from
    // here on the device rows of the trees and lists are not built and every device event is
    // kept in the order it came. Whoever asks for a tree, the search list, a device list, an
    // item or a channel's name first gets everything kept played before the answer, so no
    // reader sees rows missing.
    void holdRows();
    bool holdingRows() const { return m_holding; }

    // The upgrade list's type column: "DVR", "NVR" or "IPC"; empty for an unknown type.
    static QString deviceTypeText(int deviceType);

signals:
    // (rows of the alarm list, rows not yet processed)
    void updateUnprocessedAlarmNum(int rows, int unprocessed);
    // Asks the library for a device's channel names into a 4096-byte buffer; the connected
    // facade slot's result (negative when the library did not take the request) says whether
    // an answer will come.
    int getChannelName(long device, char* buffer);
    // A device's rows are being removed: after its added-device row, before its upgrade row.
    void removeDevice(long device);
    // The device's channel names arrived and the trees show them.
    void channelNamesChanged(long device);

public slots:
    // Builds the rows held since `holdRows` and plays the events kept, in the order they came.
    void releaseRows();
    // The LAN search thread's start: empties the search list.
    void onStartSearchDevice();
    // The alarm window: empties the alarm list.
    void onClearList();
    // Marks one alarm row (or every row for -1) processed or not.
    void onProcessSatusChanged(int row, bool processed);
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
    void onDeviceSearched(Pelk_LanDeviceInfo record, int kind);
    void onViewProjectAdded(int projectId, const QString& name);
    void onAlarmInfo(Pelk_LogInfo info);

private:
    CModelManager();
    ~CModelManager() override;

    void wireSignals(CLogicSignals* source);
    void watchTree(int tree);
    // The slice while its signals' object lives; null once it is gone (the library is stopped
    // then).
    IDeviceListLogic* logic() const { return m_notifier ? m_logic : nullptr; }
    bool readDevice(int deviceId, Pelk_DeviceInfo& out) const;
    // While rows are held: keeps the event to be played in its turn and says so; false when it
    // is to be handled now (nothing held, or it is being played).
    template <typename Event>
    bool held(Event&& event);
    // The answers of the lookups are those of the rows as they would be without holding.
    void releaseHeld() const;
    QString groupName(int groupId, bool forUpdate) const;
    QString statusText(int status) const;
    // The skin's "/icons/<file>" as an icon.
    QIcon icon(const char* file) const;

    // Trees.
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

    // Lists.
    // The group's name for a new list row. The login adds every stored device in one go: the
    // names read then are kept until the event loop runs again.
    QString newRowGroupName(int groupId);
    bool isAlreadyAdded(const Pelk_LanDeviceInfo& record) const;

    void setAlarmStatus(int row, bool processed);

    IDeviceListLogic* m_logic = nullptr;
    QPointer<CLogicSignals> m_notifier;
    mutable QString m_iconSkin;
    mutable QHash<QLatin1String, QIcon> m_icons;
    // Null at the two device lists' numbers.
    std::array<QStandardItemModel*, kModelCount> m_models{};
    CDeviceListModel* m_added = nullptr;
    CDeviceListModel* m_upgrade = nullptr;
    QHash<int, QString> m_newRowGroups;
    // The trees' device row with every role it carries, copied for each device; the check
    // tree's with its box.
    mutable std::unique_ptr<QStandardItem> m_deviceCell;
    mutable std::unique_ptr<QStandardItem> m_checkDeviceCell;
    // The group whose stored devices are being loaded, and their rows not inserted yet.
    struct LoadingGroup
    {
        bool active = false;
        int groupId = 0;
        std::array<QStandardItem*, kTreeCount> groups{};
        std::array<QList<QStandardItem*>, kTreeCount> rows;
        std::vector<Pelk_DeviceInfo> devices;
    };
    LoadingGroup m_loading;
    // The events kept while rows are held; `m_replaying` lets the one being played through.
    bool m_holding = false;
    bool m_playing = false;
    bool m_replaying = false;
    std::vector<std::function<void()>> m_held;
    int m_unprocessedAlarmNum = 0;
    int m_lanGroupColumn = 4;

    // Lookups of group and device items by id, per tree. Kept by the manager's own edits;
    // an edit by anyone else marks the tree's index stale and the next lookup rebuilds it.
    struct TreeIndex
    {
        QHash<int, QStandardItem*> groups;
        QHash<int, QStandardItem*> devices;
        bool stale = false;
    };
    mutable std::array<TreeIndex, kTreeCount> m_treeIndex;
    int m_ownEdits = 0;

    // Addresses ("address:port") and serials of the added devices, read again from the added
    // list after any change of it.
    mutable QSet<QString> m_addedEndpoints;
    mutable QSet<QString> m_addedSerials;
    mutable bool m_addedStale = true;

    // Channel-name buffers by device, oldest first: the library writes into each on its own
    // thread until its answer for that device arrives (answers come in request order).
    std::map<int, std::deque<std::unique_ptr<char[]>>> m_nameBuffers;
};
