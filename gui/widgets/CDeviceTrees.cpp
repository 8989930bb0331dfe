/*
 * Keeps the five kinds of device view in step with the library's signals: item trees of groups,
 * devices and channels, and two flat device lists. A signal handler first offers itself to m_held
 * and stops if the call is kept; the getters and lookups settle m_held before they read. Handlers
 * then find rows through a per-tree index of ids, which the class's own edits patch or mark stale
 * and which edits by others mark stale through watchTree. Devices announced while a group loads
 * are gathered and inserted together when the load ends. Channel names come back later, into
 * buffers kept per device until the library answers.
 */
#include "widgets/CDeviceTrees.h"

#include "widgets/CDeviceListModel.h"
#include "widgets/CHeldRows.h"
#include "widgets/ItemRoles.h"

#include "ground/CAppSettings.h"
#include "ground/CGlobalData.h"
#include "ground/CLogicSignals.h"
#include "ground/CLogicTexts.h"
#include "ground/FieldText.h"
#include "ground/IDeviceListLogic.h"

#include <QHash>
#include <QIcon>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// A device of type 2 has no channel rows: its own row carries the playing and stream state that
// channel rows carry for other devices.
bool isSingleChannel(const Pelk_DeviceInfo& device)
{
    return device.DeviceType == 2;
}

// Each count is clamped on its own, so a negative one cannot eat into the other: -1 analog and 8
// digital channels give 8, not 7.
int channelCount(const Pelk_DeviceInfo& device)
{
    return std::max(0, device.AnalogChan) + std::max(0, device.DigitalChan);
}

// Called once a new device's rows are in the lists; onDeviceRemoved takes the state out again by
// the same id.
void registerDeviceState(const Pelk_DeviceInfo& device)
{
    sDeviceState state;
    state.kind = device.Vendor;
    state.deviceId = device.ID;
    state.talking = 0;
    CGlobalData::instance()->addDeviceState(state);
}

// Removing the rows deletes the child items, so a pointer to a channel item must not be kept
// across this call.
void removeChildren(QStandardItem* item)
{
    if (item->rowCount() > 0)
        item->removeRows(0, item->rowCount());
}

} // namespace

// The trees and both lists must exist before the signals are wired, because the handlers use them
// without testing for null.
CDeviceTrees::CDeviceTrees(IDeviceListLogic* logic, CHeldRows& held, QObject* parent)
    : QObject(parent), m_logic(logic), m_held(held)
{
    for (QStandardItemModel*& tree : m_trees)
        tree = new QStandardItemModel(this);
    const QString cloudTitle =
        CAppSettings::getDefaultCloudName().isEmpty() ? tr("CloudID") : CAppSettings::getDefaultCloudName();
    m_added = new CDeviceListModel(
        CDeviceListModel::AddedDevices,
        {QString(), tr("Name"), cloudTitle, tr("IP/Port"), tr("Group"), tr("Status"), tr("Operation")}, this);
    m_upgrade = new CDeviceListModel(CDeviceListModel::Upgrade,
                                     {QString(), tr("Device Name"), tr("Device Status"), tr("Device Type"), tr("Group"),
                                      tr("Upgrade Progress"), tr("Result")},
                                     this);
    for (int tree = 0; tree < kTreeCount; ++tree)
        watchTree(tree);
    // Only the check tree passes marks between parents and children, so only its item changes are
    // followed.
    connect(m_trees[ModelNo::CheckTree], &QStandardItemModel::itemChanged, this, &CDeviceTrees::onTreeItemChanged);
    // Without a notifier nothing is wired, and the models stay empty until someone else fills
    // them.
    if (m_logic.notifier())
        wireSignals(m_logic.notifier());
}

void CDeviceTrees::wireSignals(CLogicSignals* source)
{
    // This one runs the other way, from here to the library side. requestChannelNames uses the
    // slot's return value, which a queued connection would not deliver, so the call has to be
    // direct.
    connect(this, &CDeviceTrees::getChannelName, source, &CLogicSignals::onGetChannelName);
    connect(source, &CLogicSignals::groupAdded, this, &CDeviceTrees::onGroupAdded);
    connect(source, &CLogicSignals::groupRemoved, this, &CDeviceTrees::onGroupRemoved);
    connect(source, &CLogicSignals::deviceAdded, this, &CDeviceTrees::onDeviceAdded);
    connect(source, &CLogicSignals::groupDevicesLoading, this, &CDeviceTrees::onGroupDevicesLoading);
    connect(source, &CLogicSignals::groupDevicesLoaded, this, &CDeviceTrees::onGroupDevicesLoaded);
    connect(source, &CLogicSignals::deviceRemoved, this, &CDeviceTrees::onDeviceRemoved);
    connect(source, &CLogicSignals::updateDeviceInfo, this, &CDeviceTrees::onUpdateDeviceInfo);
    connect(source, &CLogicSignals::deviceConnected, this, &CDeviceTrees::onDeviceConnected);
    connect(source, &CLogicSignals::deviceDisconected, this, &CDeviceTrees::onDeviceDisconnected);
    connect(source, &CLogicSignals::realPlayStarted, this, &CDeviceTrees::onRealPlayStarted);
    connect(source, &CLogicSignals::realPlayStoped, this, &CDeviceTrees::onRealPlayStoped);
    connect(source, &CLogicSignals::updateChannelNames, this, &CDeviceTrees::onUpdateChannelName);
    connect(source, &CLogicSignals::outputModeConfigChanged, this, &CDeviceTrees::onOutputModeConfigChanged);
    connect(source, &CLogicSignals::updateDeviceStatus, this, &CDeviceTrees::onDeviceStatusChanged);
}

CDeviceTrees::~CDeviceTrees()
{
    // Rows gathered for a group still loading belong to no model yet, so nobody else would delete
    // them.
    for (QList<QStandardItem*>& rows : m_loading.rows)
        qDeleteAll(rows);
    // With no notifier there is nothing to wait for, and the buffers go with the other members.
    if (m_nameBuffers.empty() || !m_logic.notifier())
        return;
    // The library may still write into the buffers of unanswered requests: they go when the
    // facade goes, which stops the library first.
    auto orphans = std::make_shared<decltype(m_nameBuffers)>(std::move(m_nameBuffers));
    CLogicSignals* notifier = m_logic.notifier();
    // The closure owns the buffers through the shared pointer and has the notifier as its context.
    // It must not use this object, which is gone by the time the notifier is destroyed.
    connect(notifier, &QObject::destroyed, notifier, [orphans] { orphans->clear(); });
}

// Null for a number that is not a tree. Held calls are settled first, so the caller does not start
// from a model that lags behind.
QStandardItemModel* CDeviceTrees::tree(int number) const
{
    if (!ModelNo::isTree(number))
        return nullptr;
    m_held.settle();
    return m_trees[number];
}

// Null for a number that is neither of the two lists.
CDeviceListModel* CDeviceTrees::deviceList(int number) const
{
    m_held.settle();
    if (number == ModelNo::AddedDeviceList)
        return m_added;
    return number == ModelNo::UpgradeList ? m_upgrade : nullptr;
}

// An edit of a tree's group or device rows by anyone but the part makes its lookups stale.
void CDeviceTrees::watchTree(int tree)
{
    QStandardItemModel* model = m_trees[tree];
    // The parent tells the level: an invalid one means group rows, a group means device rows, and
    // a device, which has a valid parent itself, means channel rows. m_ownEdits is above zero
    // while the class edits a tree and looks after the index itself.
    const auto structural = [this, tree](const QModelIndex& parent) {
        // Channel rows (below a device) do not move groups or devices.
        if (m_ownEdits == 0 && !(parent.isValid() && parent.parent().isValid()))
            m_treeIndex[tree].stale = true;
    };
    const auto any = [this, tree] {
        if (m_ownEdits == 0)
            m_treeIndex[tree].stale = true;
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, structural);
    // The mark is set while the rows still exist, ahead of the deletion of items the index points
    // to.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, structural);
    connect(model, &QAbstractItemModel::rowsMoved, this, any);
    connect(model, &QAbstractItemModel::layoutChanged, this, any);
    connect(model, &QAbstractItemModel::modelReset, this, any);
    // An empty role list means that anything may have changed, so it counts as a change of id or
    // kind.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, tree](const QModelIndex& first, const QModelIndex&, const QList<int>& roles) {
                // An id or kind written by someone else moves the lookup too.
                if (m_ownEdits == 0
                    && (roles.isEmpty() || roles.contains(ItemRole::Id) || roles.contains(ItemRole::Kind))
                    && !(first.parent().isValid() && first.parent().parent().isValid()))
                    m_treeIndex[tree].stale = true;
            });
}

// A negative device counts the requests of all devices.
int CDeviceTrees::pendingChannelNameRequests(int device) const
{
    m_held.settle();
    int count = 0;
    for (const auto& [owner, buffers] : m_nameBuffers) {
        if (device < 0 || owner == device)
            count += static_cast<int>(buffers.size());
    }
    return count;
}

// ---------------------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------------------

void CDeviceTrees::rebuildTreeIndex(int tree) const
{
    // In scan order, so that of two items with one id the first is found, as a scan would.
    TreeIndex& index = m_treeIndex[tree];
    index.groups.clear();
    index.devices.clear();
    const QStandardItemModel* model = m_trees[tree];
    // Two levels are enough, as only groups and devices are indexed; findChannelItem scans a
    // device's few rows instead. The index holds plain pointers to items the model owns, so it
    // must be rebuilt or patched whenever such an item goes.
    for (int row = 0; row < model->rowCount(); ++row) {
        QStandardItem* group = model->item(row);
        if (!group || group->data(ItemRole::Kind).toInt() != NodeKind::Group)
            continue;
        const int groupId = group->data(ItemRole::Id).toInt();
        if (!index.groups.contains(groupId))
            index.groups.insert(groupId, group);
        for (int child = 0; child < group->rowCount(); ++child) {
            QStandardItem* device = group->child(child);
            if (!device || device->data(ItemRole::Kind).toInt() != NodeKind::Device)
                continue;
            const int deviceId = device->data(ItemRole::Id).toInt();
            if (!index.devices.contains(deviceId))
                index.devices.insert(deviceId, device);
        }
    }
    index.stale = false;
}

// The order matters: settling may change the tree and make the index stale, so staleness is tested
// afterwards. The rebuild waits for a lookup, so a run of edits costs one rebuild rather than one
// per edit.
const CDeviceTrees::TreeIndex* CDeviceTrees::currentIndex(int tree) const
{
    if (!ModelNo::isTree(tree))
        return nullptr;
    m_held.settle();
    if (m_treeIndex[tree].stale)
        rebuildTreeIndex(tree);
    return &m_treeIndex[tree];
}

QStandardItem* CDeviceTrees::findGroupItem(int model, int groupId) const
{
    const TreeIndex* index = currentIndex(model);
    return index ? index->groups.value(groupId, nullptr) : nullptr;
}

QStandardItem* CDeviceTrees::findDeviceItem(int model, int deviceId) const
{
    const TreeIndex* index = currentIndex(model);
    return index ? index->devices.value(deviceId, nullptr) : nullptr;
}

// Channels are matched by kind and id, not by row position.
QStandardItem* CDeviceTrees::findChannelItem(int model, int deviceId, int channel, int nodeKind) const
{
    QStandardItem* device = findDeviceItem(model, deviceId);
    if (!device)
        return nullptr;
    // A single-channel device without children stands for its own channel, whatever channel number
    // and node kind were asked for.
    if (device->rowCount() == 0 && device->data(ItemRole::SingleChannel).toInt() == 1)
        return device;
    for (int row = 0; row < device->rowCount(); ++row) {
        QStandardItem* child = device->child(row);
        if (child && child->data(ItemRole::Kind).toInt() == nodeKind && child->data(ItemRole::Id).toInt() == channel)
            return child;
    }
    return nullptr;
}

// The name shown in the check tree, or a numbered one when there is none. Channel numbers count
// from 0 and the shown ones from 1, so channel 0 falls back to "Channel1" in the untranslated
// text.
QString CDeviceTrees::channelName(int deviceId, int channel) const
{
    m_held.settle();
    const QString fallback = QStringLiteral("%1%2").arg(tr("Channel")).arg(channel + 1);
    Pelk_DeviceInfo device;
    if (!m_logic.readDevice(deviceId, device) || isSingleChannel(device))
        return fallback;
    QStandardItem* item = findDeviceItem(ModelNo::CheckTree, deviceId);
    // The record's count and the tree's rows are both tested, since the rows may have been made
    // from an earlier record. The channel serves as the row number, which holds because the rows
    // are appended in channel order.
    if (!item || channel < 0 || channel >= channelCount(device) || channel >= item->rowCount())
        return fallback;
    QStandardItem* child = item->child(channel);
    return child ? child->text() : fallback;
}

// A single-channel device shows its name alone. Another one shows "name - channel", or just the
// channel text when the name is empty or the device cannot be read.
QString CDeviceTrees::cameraTitle(int deviceId, int channel) const
{
    Pelk_DeviceInfo device;
    const bool known = m_logic.readDevice(deviceId, device);
    const QString name = known ? FieldText::read(device.Name) : QString();
    if (known && isSingleChannel(device))
        return name;
    const QString channelText = channelName(deviceId, channel);
    return name.isEmpty() ? channelText : QStringLiteral("%1 - %2").arg(name, channelText);
}

// ---------------------------------------------------------------------------------------------
// Trees
// ---------------------------------------------------------------------------------------------

void CDeviceTrees::onGroupAdded(Pelk_DeviceGroupInfo group)
{
    // The pattern of the handlers here: the closure copies the arguments and repeats the same
    // call, so a kept call has done nothing yet. The test must come before any change, or the
    // replay would apply that change twice.
    if (m_held.keep([this, group] { onGroupAdded(group); }))
        return;
    // Devices gathered before this signal go in first, which keeps the order of the announcements.
    finishLoadingGroup();
    const QString name = group.ID == 0 ? tr("Default Group") : FieldText::read(group.Name);
    // Cached group names are dropped, so a name looked up before this group existed, possibly an
    // empty one, is not used for later rows.
    m_newRowGroups.clear();
    for (int tree = 0; tree < kTreeCount; ++tree) {
        auto* item = new QStandardItem(m_icons.icon("Group.png"), name);
        item->setToolTip(name);
        item->setData(name, ItemRole::Name);
        item->setData(NodeKind::Group, ItemRole::Kind);
        item->setData(group.ID, ItemRole::Id);
        item->setEditable(false);
        if (tree == ModelNo::CheckTree)
            makeCheckable(item);
        // Without the counter the append would mark the index stale through watchTree, and the
        // next lookup would scan the whole tree again. The new item is entered by hand below
        // instead.
        ++m_ownEdits;
        m_trees[tree]->appendRow(item);
        --m_ownEdits;
        TreeIndex& index = m_treeIndex[tree];
        // A stale index is left alone, as its rebuild will find the item. An id already present
        // keeps its entry, because the first item of an id wins, as in rebuildTreeIndex.
        if (!index.stale && !index.groups.contains(group.ID))
            index.groups.insert(group.ID, item);
    }
}

void CDeviceTrees::onGroupRemoved(long groupId)
{
    if (m_held.keep([this, groupId] { onGroupRemoved(groupId); }))
        return;
    finishLoadingGroup();
    m_newRowGroups.clear();
    for (int tree = 0; tree < kTreeCount; ++tree) {
        QStandardItem* group = findGroupItem(tree, static_cast<int>(groupId));
        if (!group)
            continue;
        // Its devices may still hang below (the facade removes them first, one by one).
        m_trees[tree]->removeRow(group->row());
        // Devices below the group were deleted with it, so their entries are void as well as the
        // group's; a full rebuild covers both.
        m_treeIndex[tree].stale = true;
    }
}

// Returns an item that belongs to no model: the caller must insert it or delete it. It starts as
// disconnected, and onDeviceConnected changes that.
QStandardItem* CDeviceTrees::makeDeviceItem(int tree, const Pelk_DeviceInfo& device) const
{
    // A copy of a row that carries every role already: the device's values replace them in place,
    // where a bare item grew its list of roles one at a time.
    if (!m_deviceCell) {
        m_deviceCell = std::make_unique<QStandardItem>(QIcon(), QString());
        m_deviceCell->setToolTip(QString());
        // A role added to the values set further down belongs in this list too, or it is appended
        // to every clone separately.
        for (int role : {ItemRole::Name, ItemRole::Kind, ItemRole::Id, ItemRole::SingleChannel, ItemRole::Connected,
                         ItemRole::Vendor, ItemRole::GroupId})
            m_deviceCell->setData(0, role);
        m_deviceCell->setEditable(false);
        // Both patterns are made together, so testing m_deviceCell alone is enough. The plain one
        // must be finished before it is cloned.
        m_checkDeviceCell.reset(m_deviceCell->clone());
        makeCheckable(m_checkDeviceCell.get());
    }
    const QString name = FieldText::read(device.Name);
    QStandardItem* item = (tree == ModelNo::CheckTree ? m_checkDeviceCell : m_deviceCell)->clone();
    item->setIcon(m_icons.icon(isSingleChannel(device) ? "IPC_Disconnected.png" : "DVR_Disconnected.png"));
    item->setText(name);
    item->setToolTip(name);
    item->setData(name, ItemRole::Name);
    item->setData(NodeKind::Device, ItemRole::Kind);
    item->setData(device.ID, ItemRole::Id);
    item->setData(isSingleChannel(device) ? 1 : 0, ItemRole::SingleChannel);
    item->setData(0, ItemRole::Connected);
    item->setData(device.Vendor, ItemRole::Vendor);
    item->setData(device.GroupID, ItemRole::GroupId);
    return item;
}

// For groups and devices. Recording the unchecked state as already propagated lets
// onTreeItemChanged ignore the first rename or icon change instead of clearing everything below.
// Channels have nothing below them and take a plain check box.
void CDeviceTrees::makeCheckable(QStandardItem* item)
{
    item->setCheckable(true);
    item->setData(Qt::Unchecked, ItemRole::PropagatedCheck);
}

// The shown number is one above the stored id, so channel 3 reads "Channel4" untranslated. The
// playing and stream roles are set only for rows made at a connect; rows made when the device is
// added get a tool tip instead. The caller owns the item.
QStandardItem* CDeviceTrees::makeChannelItem(int tree, const Pelk_DeviceInfo& device, int channel, bool onConnect) const
{
    const QString name = QStringLiteral("%1%2").arg(tr("Channel")).arg(channel + 1);
    auto* item = new QStandardItem(m_icons.icon("Channel_Disconnected.png"), name);
    item->setData(NodeKind::Channel, ItemRole::Kind);
    item->setData(0, ItemRole::SingleChannel);
    item->setData(channel, ItemRole::Id);
    item->setData(device.ID, ItemRole::OwnerDevice);
    if (tree == ModelNo::DecoderTree || tree == ModelNo::SourceTree)
        item->setData(tree, ItemRole::ModelNumber);
    if (onConnect) {
        item->setData(0, ItemRole::Playing);
        // The same value that onRealPlayStoped puts back.
        item->setData(2, ItemRole::Stream);
        item->setData(device.Vendor, ItemRole::Vendor);
    } else {
        item->setToolTip(name);
    }
    item->setEditable(false);
    if (tree == ModelNo::CheckTree)
        item->setCheckable(true);
    return item;
}

// The group takes ownership of the device item. The index is patched under the same rules as in
// onGroupAdded.
void CDeviceTrees::appendDevice(int tree, QStandardItem* group, QStandardItem* device)
{
    ++m_ownEdits;
    group->appendRow(device);
    --m_ownEdits;
    TreeIndex& index = m_treeIndex[tree];
    const int id = device->data(ItemRole::Id).toInt();
    if (!index.stale && !index.devices.contains(id))
        index.devices.insert(id, device);
}

// One insertion for the whole list, so views hear of one change instead of one per device. The ids
// are entered after it, in row order, so the first of two equal ids wins.
void CDeviceTrees::appendDevices(int tree, QStandardItem* group, const QList<QStandardItem*>& devices)
{
    ++m_ownEdits;
    group->appendRows(devices);
    --m_ownEdits;
    TreeIndex& index = m_treeIndex[tree];
    if (index.stale)
        return;
    for (QStandardItem* device : devices) {
        const int id = device->data(ItemRole::Id).toInt();
        if (!index.devices.contains(id))
            index.devices.insert(id, device);
    }
}

// Removing the row deletes the item and its channels: the pointer passed in is dead after this
// call. An item without a parent is left as it is.
void CDeviceTrees::takeDevice(int tree, QStandardItem* device)
{
    QStandardItem* group = device->parent();
    if (!group)
        return;
    ++m_ownEdits;
    group->removeRow(device->row());
    --m_ownEdits;
    // Another item of the same id further down may now be the first one.
    m_treeIndex[tree].stale = true;
}

// The decoder and source trees' slots stay null, because those trees get their devices in
// onDeviceConnected.
std::array<QStandardItem*, CDeviceTrees::kTreeCount> CDeviceTrees::groupItems(int groupId) const
{
    std::array<QStandardItem*, kTreeCount> groups{};
    for (int tree : {ModelNo::CheckTree, ModelNo::DeviceOnlyTree, ModelNo::DeviceTree})
        groups[tree] = findGroupItem(tree, groupId);
    return groups;
}

void CDeviceTrees::buildDeviceRows(const Pelk_DeviceInfo& device, const std::array<QStandardItem*, kTreeCount>& groups,
                                   std::array<QList<QStandardItem*>, kTreeCount>& rows) const
{
    // The three trees show the same device row: it is made once and copied (a copy shares the
    // roles until it changes them); the check tree's, with its check box, is made from a row that
    // has the box already.
    std::unique_ptr<QStandardItem> plain(makeDeviceItem(ModelNo::DeviceTree, device));
    for (int tree : {ModelNo::CheckTree, ModelNo::DeviceOnlyTree, ModelNo::DeviceTree}) {
        // A tree that lacks the group gets no row. If that is the device tree, the plain item is
        // never released and its unique pointer deletes it.
        if (!groups[tree])
            continue;
        // This relies on the device tree coming last in the loop: its turn gives the plain item
        // away, and the devices-only tree must have cloned it before that.
        QStandardItem* item = tree == ModelNo::DeviceTree ? plain.release()
            : tree == ModelNo::CheckTree                  ? makeDeviceItem(tree, device)
                                                          : plain->clone();
        // The check tree has its channels from the start, so they can be ticked before the device
        // has ever connected. The item is still outside the model, so adding them sends no model
        // signals.
        if (tree == ModelNo::CheckTree && !isSingleChannel(device)) {
            QList<QStandardItem*> channels;
            for (int channel = 0; channel < channelCount(device); ++channel)
                channels << makeChannelItem(tree, device, channel, false);
            item->appendRows(channels);
        }
        rows[tree] << item;
    }
}

// A device arrives either inside a group's load, where its rows are only gathered, or alone, where
// they go in at once.
void CDeviceTrees::onDeviceAdded(Pelk_DeviceInfo device)
{
    if (m_held.keep([this, device] { onDeviceAdded(device); }))
        return;
    // A device of another group does not join the load: it ends the load early and goes in by
    // itself, and later devices of the loading group then take the single path too.
    if (m_loading.active && device.GroupID == m_loading.groupId) {
        // Read from the library a moment ago with its group: its rows wait for the group's end.
        buildDeviceRows(device, m_loading.groups, m_loading.rows);
        m_loading.devices.push_back(device);
        return;
    }
    // Rows gathered so far come first, as they were announced first.
    finishLoadingGroup();
    // The read only proves that the device still exists by the time a held call runs; the rows are
    // made from the record the signal brought.
    Pelk_DeviceInfo known;
    if (!m_logic.readDevice(device.ID, known))
        return;
    const std::array<QStandardItem*, kTreeCount> groups = groupItems(device.GroupID);
    std::array<QList<QStandardItem*>, kTreeCount> rows;
    buildDeviceRows(device, groups, rows);
    for (int tree : {ModelNo::CheckTree, ModelNo::DeviceOnlyTree, ModelNo::DeviceTree}) {
        // One device gives at most one row per tree, and a non-empty list means the group was
        // found.
        if (!rows[tree].isEmpty())
            appendDevice(tree, groups[tree], rows[tree].front());
    }
    const QString group = newRowGroupName(device.GroupID);
    m_added->appendDevice(device, group);
    m_upgrade->appendDevice(device, group);
    registerDeviceState(device);
}

void CDeviceTrees::onGroupDevicesLoading(int groupId)
{
    if (m_held.keep([this, groupId] { onGroupDevicesLoading(groupId); }))
        return;
    finishLoadingGroup();
    m_loading.active = true;
    m_loading.groupId = groupId;
    // The group items are remembered so that rows can be built without a lookup per device.
    // finishLoadingGroup compares them with a fresh lookup before it uses them.
    m_loading.groups = groupItems(groupId);
}

void CDeviceTrees::onGroupDevicesLoaded(int groupId)
{
    if (m_held.keep([this, groupId] { onGroupDevicesLoaded(groupId); }))
        return;
    // The id is not compared: any end signal closes the load in progress, and without one this
    // does nothing.
    finishLoadingGroup();
}

void CDeviceTrees::finishLoadingGroup()
{
    if (!m_loading.active)
        return;
    // Cleared first, so that a call coming back here during the insertions returns at once instead
    // of inserting the rows again.
    m_loading.active = false;
    for (int tree : {ModelNo::CheckTree, ModelNo::DeviceOnlyTree, ModelNo::DeviceTree}) {
        QList<QStandardItem*> rows;
        // The swap leaves the gathering list empty for the next load. From here the rows have no
        // owner but this function, so each branch must either insert or delete them. The
        // remembered group pointer is compared before it is used, as its item may be deleted.
        rows.swap(m_loading.rows[tree]);
        // The group item may have gone while its devices were read.
        if (rows.isEmpty() || findGroupItem(tree, m_loading.groupId) != m_loading.groups[tree])
            qDeleteAll(rows);
        else
            appendDevices(tree, m_loading.groups[tree], rows);
    }
    // The flat lists take the devices even when the group's item is gone from a tree, because
    // their rows need only the group's name.
    std::vector<Pelk_DeviceInfo> devices;
    devices.swap(m_loading.devices);
    if (devices.empty())
        return;
    const QString group = newRowGroupName(m_loading.groupId);
    m_added->appendDevices(devices, group);
    m_upgrade->appendDevices(devices, group);
    for (const Pelk_DeviceInfo& device : devices)
        registerDeviceState(device);
}

void CDeviceTrees::onDeviceConnected(long deviceId)
{
    if (m_held.keep([this, deviceId] { onDeviceConnected(deviceId); }))
        return;
    Pelk_DeviceInfo device;
    if (!m_logic.readDevice(static_cast<int>(deviceId), device))
        return;
    // Type and channel counts come from the record just read, not from the rows, since they may
    // differ from those known when the device was added.
    const bool single = isSingleChannel(device);

    // Decoders and video sources appear in their trees at their first connect.
    const auto addOnConnect = [&](int tree) {
        QStandardItem* group = findGroupItem(tree, device.GroupID);
        // A device that is already there keeps its row, so reconnecting adds no second one. A
        // missing group means no row in this tree.
        if (!group || findDeviceItem(tree, device.ID))
            return;
        QStandardItem* item = makeDeviceItem(tree, device);
        item->setToolTip(QString());
        item->setIcon(m_icons.icon("DVR_Connected.png"));
        item->setData(device.DeviceType, ItemRole::TreeDeviceType);
        item->setData(tree, ItemRole::ModelNumber);
        appendDevice(tree, group, item);
    };
    // A device can enter both trees. One of type 3 with 4 digital and 2 analog channels gets a row
    // in the decoder tree and another in the source tree.
    if (device.DeviceType == 3 && device.DigitalChan > 0)
        addOnConnect(ModelNo::DecoderTree);
    if (single || device.AnalogChan > 0)
        addOnConnect(ModelNo::SourceTree);

    for (int tree = 0; tree < kTreeCount; ++tree) {
        QStandardItem* item = findDeviceItem(tree, device.ID);
        if (!item)
            continue;
        // A repeated connect signal leaves the device tree's channels alone, along with their
        // playing state and names.
        if (tree == ModelNo::DeviceTree && item->data(ItemRole::Connected).toInt() > 0)
            continue;
        // The rows are made anew; the channels the operator ticked for a search (a drop and
        // return of the device while nobody looked) stay ticked.
        QHash<int, Qt::CheckState> ticked;
        for (int row = 0; row < item->rowCount(); ++row) {
            const QStandardItem* child = item->child(row);
            if (child && child->isCheckable() && child->checkState() != Qt::Unchecked)
                ticked.insert(child->data(ItemRole::Id).toInt(), child->checkState());
        }
        // The device tree needs no clearing here: its channels are made only below and dropped at
        // a disconnect, so a row not marked connected has none.
        if (tree != ModelNo::DeviceTree)
            removeChildren(item);
        item->setData(1, ItemRole::Connected);
        item->setData(single ? 1 : 0, ItemRole::SingleChannel);
        if (single) {
            item->setIcon(m_icons.icon("IPC_Connected.png"));
            // Covers a device that had channel rows and now reports itself as single-channel;
            // findChannelItem takes the row for the channel only when it has no children.
            removeChildren(item);
            item->setData(2, ItemRole::Stream);
            continue;
        }
        item->setIcon(m_icons.icon("DVR_Connected.png"));
        if (tree == ModelNo::DecoderTree || tree == ModelNo::DeviceOnlyTree) {
            removeChildren(item);
            item->setData(2, ItemRole::Stream);
            continue;
        }
        // The source tree lists analog channels only. With 4 analog and 8 digital ones it shows 4
        // rows, while the check tree and the device tree show 12.
        const int channels = tree == ModelNo::SourceTree ? std::max(0, device.AnalogChan) : channelCount(device);
        QList<QStandardItem*> rows;
        rows.reserve(channels);
        for (int channel = 0; channel < channels; ++channel) {
            rows << makeChannelItem(tree, device, channel, true);
            // The marks are restored while the rows are outside the model, so onTreeItemChanged
            // does not run for them. A mark on a channel the device no longer has is dropped.
            if (rows.last()->isCheckable())
                rows.last()->setCheckState(ticked.value(channel, Qt::Unchecked));
        }
        item->appendRows(rows);
    }
    // Asked for after the rows exist, since the answer only renames rows it finds.
    requestChannelNames(device.ID);
}

void CDeviceTrees::requestChannelNames(int device)
{
    if (!m_logic.get())
        return;
    // The library writes through the raw pointer. Moving the unique pointer into the queue does
    // not move the array, so the address stays good until the entry is popped.
    auto buffer = std::make_unique<char[]>(kChannelNameBufferSize); // zero-filled
    char* raw = buffer.get();
    auto& queue = m_nameBuffers[device];
    queue.push_back(std::move(buffer));
    // A request the library did not take gets no answer: its buffer is free at once.
    if (emit getChannelName(device, raw) < 0) {
        // Takes off the back the buffer pushed just above; answers take theirs off the front. With
        // two requests pending and a third refused, the first two keep their buffers.
        queue.pop_back();
        if (queue.empty())
            m_nameBuffers.erase(device);
    }
}

void CDeviceTrees::onOutputModeConfigChanged(long device, int value)
{
    if (m_held.keep([this, device, value] { onOutputModeConfigChanged(device, value); }))
        return;
    // The rows keep their present names until the answer arrives.
    requestChannelNames(static_cast<int>(device));
}

void CDeviceTrees::onUpdateChannelName(long deviceId, const QByteArray& names, int result)
{
    if (m_held.keep([this, deviceId, names, result] { onUpdateChannelName(deviceId, names, result); }))
        return;
    // This device's oldest request is answered: the library is done with its buffer.
    const auto pending = m_nameBuffers.find(static_cast<int>(deviceId));
    // Done before the result is looked at, because a failed request is finished too. This pairs
    // answers with buffers by order alone, so requests of one device must be answered in the order
    // they were sent.
    if (pending != m_nameBuffers.end()) {
        pending->second.pop_front();
        if (pending->second.empty())
            m_nameBuffers.erase(pending);
    }
    if (result <= 0)
        return;
    Pelk_DeviceInfo device;
    if (!m_logic.readDevice(static_cast<int>(deviceId), device) || isSingleChannel(device))
        return;
    // The smallest of three limits: the device's channels, the entries a buffer can hold, and the
    // whole entries received. A cut-off last entry is lost in the division, so ten and a half
    // entries count as ten.
    const int entries =
        std::min({channelCount(device), kChannelNameEntries, static_cast<int>(names.size() / kChannelNameSize)});
    // The loop runs over the tree numbers themselves, so renumbering ModelNo changes which trees
    // get the names.
    for (int tree = ModelNo::DeviceTree; tree <= ModelNo::SourceTree; ++tree) {
        QStandardItem* item = findDeviceItem(tree, device.ID);
        if (!item)
            continue;
        // Entry j belongs to row j. The row limit matters where a tree shows fewer channels than
        // the device has, as the source tree does with its analog ones, or none at all.
        for (int j = 0; j < entries && j < item->rowCount(); ++j) {
            const char* entry = names.constData() + j * kChannelNameSize;
            // A name that fills its entry has no terminating zero. The search stays within the
            // entry, and the full size is then taken as the length, so the next channel's name is
            // not run into this one.
            const void* zero = std::memchr(entry, 0, kChannelNameSize);
            const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - entry) : kChannelNameSize;
            const QString name = QString::fromUtf8(entry, length);
            QStandardItem* child = item->child(j);
            child->setText(name);
            child->setToolTip(name);
        }
    }
    // Sent once, after the trees are done, so a listener that reads channelName gets the new text.
    emit channelNamesChanged(deviceId);
}

void CDeviceTrees::onDeviceDisconnected(long deviceId)
{
    if (m_held.keep([this, deviceId] { onDeviceDisconnected(deviceId); }))
        return;
    for (int tree = 0; tree < kTreeCount; ++tree) {
        QStandardItem* item = findDeviceItem(tree, static_cast<int>(deviceId));
        if (!item)
            continue;
        item->setData(0, ItemRole::Connected);
        // The icon follows the role stored in the row, so the device's record need not be readable
        // any more.
        item->setIcon(m_icons.icon(item->data(ItemRole::SingleChannel).toInt() == 1 ? "IPC_Disconnected.png"
                                                                                    : "DVR_Disconnected.png"));
        // The other trees keep their channels. In the check tree that preserves the operator's
        // ticks, which onDeviceConnected reads from the old rows when it makes new ones.
        if (tree == ModelNo::DeviceTree)
            removeChildren(item);
    }
}

void CDeviceTrees::onRealPlayStarted(long deviceId, int channel, int stream)
{
    if (m_held.keep([this, deviceId, channel, stream] { onRealPlayStarted(deviceId, channel, stream); }))
        return;
    for (int tree : {ModelNo::DeviceTree, ModelNo::CheckTree}) {
        QStandardItem* item = findDeviceItem(tree, static_cast<int>(deviceId));
        if (!item)
            continue;
        // The channel argument is ignored for a single-channel device, whose own row shows the
        // playback. Otherwise it is used as a row number, and a channel without a row changes
        // nothing.
        if (item->data(ItemRole::SingleChannel).toInt() == 1) {
            item->setData(1, ItemRole::Playing);
            item->setData(stream, ItemRole::Stream);
            item->setIcon(m_icons.icon("IPC_RealPlayed.png"));
        } else if (QStandardItem* child = channel >= 0 ? item->child(channel) : nullptr) {
            child->setIcon(m_icons.icon("Channel_Connected.png"));
            child->setData(1, ItemRole::Playing);
            child->setData(stream, ItemRole::Stream);
        }
    }
}

void CDeviceTrees::onRealPlayStoped(long deviceId, int channel)
{
    if (m_held.keep([this, deviceId, channel] { onRealPlayStoped(deviceId, channel); }))
        return;
    for (int tree : {ModelNo::DeviceTree, ModelNo::CheckTree}) {
        QStandardItem* item = findDeviceItem(tree, static_cast<int>(deviceId));
        if (!item)
            continue;
        // Undoes onRealPlayStarted in the same two trees, back to the values a row has after a
        // connect.
        if (item->data(ItemRole::SingleChannel).toInt() == 1) {
            item->setIcon(m_icons.icon("IPC_Connected.png"));
            item->setData(0, ItemRole::Playing);
            item->setData(2, ItemRole::Stream);
        } else if (QStandardItem* child = channel >= 0 ? item->child(channel) : nullptr) {
            child->setIcon(m_icons.icon("Channel_Disconnected.png"));
            child->setData(0, ItemRole::Playing);
            child->setData(2, ItemRole::Stream);
        }
    }
}

void CDeviceTrees::onUpdateDeviceInfo(Pelk_DeviceInfo device)
{
    if (m_held.keep([this, device] { onUpdateDeviceInfo(device); }))
        return;
    const QString name = FieldText::read(device.Name);
    for (int tree = 0; tree < kTreeCount; ++tree) {
        QStandardItem* item = findDeviceItem(tree, device.ID);
        if (!item)
            continue;
        // The row's own role tells which group it was filed under, so a move is noticed by
        // comparing it with the new record.
        if (item->data(ItemRole::GroupId).toInt() != device.GroupID && item->parent()) {
            // If the tree does not have the new group, the row stays where it is and keeps its old
            // group id, so the next update tries the move again.
            if (QStandardItem* group = findGroupItem(tree, device.GroupID)) {
                QStandardItem* oldGroup = item->parent();
                ++m_ownEdits;
                // takeRow detaches the row without deleting it. The item, its channels and the
                // index entry that points to it all stay good, which is why the move may count as
                // an own edit.
                const QList<QStandardItem*> taken = oldGroup->takeRow(item->row());
                group->appendRow(taken);
                --m_ownEdits;
                item->setData(device.GroupID, ItemRole::GroupId);
            }
        }
        // Id and kind are roles watchTree listens to. The item was found by this very id, so
        // writing them does not move the lookup.
        ++m_ownEdits;
        item->setText(name);
        item->setToolTip(name);
        item->setData(name, ItemRole::Name);
        item->setData(NodeKind::Device, ItemRole::Kind);
        item->setData(isSingleChannel(device) ? 1 : 0, ItemRole::SingleChannel);
        item->setData(device.ID, ItemRole::Id);
        item->setData(device.Vendor, ItemRole::Vendor);
        item->setData(device.DeviceType, ItemRole::TreeDeviceType);
        --m_ownEdits;
    }

    // Unlike a new row, an updated one shows the default group's name when the library cannot name
    // its group.
    const QString group = groupName(device.GroupID, true);
    m_added->updateDevice(device, group);
    m_upgrade->updateDevice(device, group);
}

void CDeviceTrees::onDeviceRemoved(Pelk_DeviceInfo device)
{
    if (m_held.keep([this, device] { onDeviceRemoved(device); }))
        return;
    finishLoadingGroup();
    for (int tree = 0; tree < kTreeCount; ++tree) {
        if (!findGroupItem(tree, device.GroupID))
            continue;
        // The item is looked up afresh in each tree, as takeDevice deletes it and leaves that
        // tree's index stale.
        if (QStandardItem* item = findDeviceItem(tree, device.ID))
            takeDevice(tree, item);
    }
    m_added->removeDevice(device.ID);
    // Sent between the two removals: a receiver finds the device gone from the trees and the added
    // list but still in the upgrade list.
    emit removeDevice(device.ID);
    m_upgrade->removeDevice(device.ID);
    CGlobalData::instance()->removeDeviceState(device.ID);
}

// A group's or device's mark goes down to everything below it, but only when the mark itself
// changed: the same signal reports renames, icons and connection changes, which must not
// wipe the operator's channel marks.
void CDeviceTrees::onTreeItemChanged(QStandardItem* item)
{
    if (!item || !item->isCheckable())
        return;
    // Channels pass their mark up; groups and devices pass theirs down.
    if (item->data(ItemRole::Kind).toInt() == NodeKind::Channel) {
        onTreeCheckChildChanged(item);
        return;
    }
    const Qt::CheckState state = item->checkState();
    const QVariant propagated = item->data(ItemRole::PropagatedCheck);
    if (propagated.isValid() && propagated.toInt() == state)
        return;
    item->setData(state, ItemRole::PropagatedCheck); // re-enters and stops at the test above
    // A partial mark is not handed down as such: it clears everything below, and the item itself
    // at the end.
    const Qt::CheckState target = state == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    const std::function<void(QStandardItem*)> apply = [&](QStandardItem* parent) {
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* child = parent->child(row);
            if (!child)
                continue;
            // Deepest rows first. When a device's own mark is set and this handler runs again for
            // it, its channels are already at the target and nothing more has to change.
            apply(child);
            if (child->isCheckable() && child->checkState() != target)
                child->setCheckState(target);
        }
    };
    apply(item);
    // Changing the channels may have altered this item through onTreeCheckChildChanged, and a
    // partial mark still has to become a plain one.
    if (item->checkState() != target)
        item->setCheckState(target);
}

// Works out a parent's mark from its children. onTreeItemChanged calls it for channels only, so a
// device's mark is not carried up to its group.
void CDeviceTrees::onTreeCheckChildChanged(QStandardItem* item)
{
    QStandardItem* parent = item ? item->parent() : nullptr;
    if (!parent)
        return;
    bool anyChecked = false;
    bool anyUnchecked = false;
    bool anyPartial = false;
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem* sibling = parent->child(row);
        if (!sibling)
            continue;
        switch (sibling->checkState()) {
        case Qt::Checked:
            anyChecked = true;
            break;
        case Qt::Unchecked:
            anyUnchecked = true;
            break;
        default:
            anyPartial = true;
            break;
        }
    }
    if (!parent->isCheckable())
        return;
    // A mixed set shows as partial only on a tristate parent. Any other parent keeps its mark:
    // with four ticked channels under a ticked device, clearing one leaves the device ticked, and
    // clearing the last one clears it.
    if (anyPartial || (anyChecked && anyUnchecked)) {
        if (parent->isUserTristate() || parent->isAutoTristate())
            parent->setCheckState(Qt::PartiallyChecked);
        return;
    }
    // All children agree here. Setting the parent sends its mark back down, but they already have
    // it, so the descent changes nothing.
    const Qt::CheckState state = anyChecked ? Qt::Checked : Qt::Unchecked;
    if (parent->checkState() != state)
        parent->setCheckState(state);
}

// ---------------------------------------------------------------------------------------------
// Added devices, upgrade rows
// ---------------------------------------------------------------------------------------------

QString CDeviceTrees::groupName(int groupId, bool forUpdate) const
{
    if (groupId == 0)
        return tr("Default Group");
    Pelk_DeviceGroupInfo group;
    // Having no library counts as a failed read. Group 0 is named above without asking for it.
    const int result = m_logic.get() ? m_logic.get()->getGroupInfo(groupId, &group) : 0;
    if (result < 1)
        return forUpdate ? tr("Default Group") : QString();
    return FieldText::read(group.Name);
}

// Any positive value means connected and zero means offline; a negative one is an error code whose
// text becomes the status line.
QString CDeviceTrees::statusText(int status) const
{
    if (status >= 1)
        return tr("Connected");
    if (status == 0)
        return tr("Offline");
    return CLogicTexts::getErrorText(status);
}

QString CDeviceTrees::deviceTypeText(int type)
{
    return CDeviceListModel::deviceTypeText(type);
}

QString CDeviceTrees::newRowGroupName(int groupId)
{
    // The names live until control returns to the event loop. Adding many devices of one group in
    // a single turn therefore asks the library for its name once, while a later rename is still
    // picked up.
    if (m_newRowGroups.isEmpty())
        QTimer::singleShot(0, this, [this] { m_newRowGroups.clear(); });
    auto known = m_newRowGroups.constFind(groupId);
    // A failed lookup is remembered as an empty name and is not repeated until the cache is
    // cleared.
    if (known == m_newRowGroups.constEnd())
        known = m_newRowGroups.insert(groupId, groupName(groupId, false));
    return *known;
}

void CDeviceTrees::onDeviceStatusChanged(long deviceId, int status)
{
    if (m_held.keep([this, deviceId, status] { onDeviceStatusChanged(deviceId, status); }))
        return;
    // Made once and given to both lists. The trees do not show this text; their icons follow the
    // connect and disconnect signals.
    const QString statusLine = statusText(status);
    m_added->setStatus(static_cast<int>(deviceId), statusLine);
    m_upgrade->setStatus(static_cast<int>(deviceId), statusLine);
}
