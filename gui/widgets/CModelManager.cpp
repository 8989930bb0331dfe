#include "widgets/CModelManager.h"

#include "widgets/CDeviceListModel.h"
#include "widgets/ItemRoles.h"

#include "ground/AlarmKinds.h"
#include "ground/AlarmState.h"
#include "ground/CAppSettings.h"
#include "ground/CGlobalData.h"
#include "ground/CLogicTexts.h"
#include "ground/IDeviceListLogic.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"
#include "ground/VendorProtocol.h"

#include <QHash>
#include <QIcon>
#include <QStandardItemModel>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

CModelManager* s_instance = nullptr;

// More events than a login of the most devices brings with its first answers: beyond that the
// rows are built at once rather than the events kept.
constexpr size_t kMostHeldEvents = 8192;

bool isSingleChannel(const Pelk_DeviceInfo& device) { return device.DeviceType == 2; }

int channelCount(const Pelk_DeviceInfo& device) { return std::max(0, device.AnalogChan) + std::max(0, device.DigitalChan); }

// A thousand devices make thousands of list cells that differ only in their text: each is a copy
// of one centred cell and shares its roles until its text is set.
QStandardItem* centred(const QString& value = QString())
{
    static const std::unique_ptr<QStandardItem> prototype = [] {
        auto item = std::make_unique<QStandardItem>(QString());
        item->setTextAlignment(Qt::AlignCenter);
        return item;
    }();
    QStandardItem* item = prototype->clone();
    if (!value.isNull())
        item->setText(value);
    return item;
}

QStandardItem* readOnly(QStandardItem* item)
{
    item->setEditable(false);
    return item;
}

void registerDeviceState(const Pelk_DeviceInfo& device)
{
    sDeviceState state;
    state.kind = device.Vendor;
    state.deviceId = device.ID;
    state.talking = 0;
    CGlobalData::instance()->addDeviceState(state);
}

void removeChildren(QStandardItem* item)
{
    if (item->rowCount() > 0)
        item->removeRows(0, item->rowCount());
}

// The key a search row is added by: the one the library remembered the record under, by the
// vendor row's rule. Devices added by address need none, but carry it all the same.
QString lanKey(int vendor, const QString& serial, const QString& mac)
{
    return QString::fromStdString(Pelk_LanSearchKey(vendor, serial.toStdString(), mac.toStdString()));
}

} // namespace

CModelManager* CModelManager::instance()
{
    if (!s_instance)
        s_instance = new CModelManager;
    return s_instance;
}

void CModelManager::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

CModelManager::CModelManager()
{
    // The slice is the facade, which starts the client library, unless a test set another;
    // every model is filled from its signals.
    m_logic = IDeviceListLogic::current();
    m_notifier = m_logic ? m_logic->notifier() : nullptr;
    for (int number = 0; number < kModelCount; ++number) {
        if (number != ModelNo::AddedDeviceList && number != ModelNo::UpgradeList)
            m_models[number] = new QStandardItemModel(this);
    }

    const QString cloudTitle = CAppSettings::getDefaultCloudName().isEmpty() ? tr("CloudID")
                                                                             : CAppSettings::getDefaultCloudName();
    QStringList lanHeader{QString(), tr("Name"), cloudTitle, tr("IP/Port")};
    // Bit 0 is the maker's own protocol; any other vendor gets a column that names it.
    const int vendorCap = logic() ? logic()->getVendorCap() : 0;
    if ((vendorCap & ~1) != 0)
        lanHeader << tr("Vendor");
    lanHeader << tr("Group");
    m_lanGroupColumn = static_cast<int>(lanHeader.size()) - 1;
    m_models[ModelNo::LanSearchList]->setHorizontalHeaderLabels(lanHeader);
    m_added = new CDeviceListModel(
        CDeviceListModel::AddedDevices,
        {QString(), tr("Name"), cloudTitle, tr("IP/Port"), tr("Group"), tr("Status"), tr("Operation")}, this);
    m_models[ModelNo::AlarmList]->setHorizontalHeaderLabels(
        {tr("No."), tr("Processing Status"), tr("Alarm Type"), tr("Time"), tr("Device"), tr("Channel")});
    m_models[ModelNo::TourPlanList]->setHorizontalHeaderLabels({tr("Plan Name"), tr("Plan Description"), tr("Operation")});
    m_upgrade = new CDeviceListModel(CDeviceListModel::Upgrade,
                                     {QString(), tr("Device Name"), tr("Device Status"), tr("Device Type"), tr("Group"),
                                      tr("Upgrade Progress"), tr("Result")},
                                     this);

    for (int tree = 0; tree < kTreeCount; ++tree)
        watchTree(tree);
    const auto addedChanged = [this] { m_addedStale = true; };
    connect(m_added, &QAbstractItemModel::dataChanged, this, addedChanged);
    connect(m_added, &QAbstractItemModel::rowsInserted, this, addedChanged);
    connect(m_added, &QAbstractItemModel::rowsRemoved, this, addedChanged);
    connect(m_added, &QAbstractItemModel::modelReset, this, addedChanged);

    connect(m_models[ModelNo::CheckTree], &QStandardItemModel::itemChanged, this, &CModelManager::onTreeItemChanged);
    if (m_notifier)
        wireSignals(m_notifier);
}

void CModelManager::wireSignals(CLogicSignals* source)
{
    connect(this, &CModelManager::getChannelName, source, &CLogicSignals::onGetChannelName);
    connect(source, &CLogicSignals::groupAdded, this, &CModelManager::onGroupAdded);
    connect(source, &CLogicSignals::groupRemoved, this, &CModelManager::onGroupRemoved);
    connect(source, &CLogicSignals::deviceAdded, this, &CModelManager::onDeviceAdded);
    connect(source, &CLogicSignals::groupDevicesLoading, this, &CModelManager::onGroupDevicesLoading);
    connect(source, &CLogicSignals::groupDevicesLoaded, this, &CModelManager::onGroupDevicesLoaded);
    connect(source, &CLogicSignals::deviceRemoved, this, &CModelManager::onDeviceRemoved);
    connect(source, &CLogicSignals::updateDeviceInfo, this, &CModelManager::onUpdateDeviceInfo);
    connect(source, &CLogicSignals::deviceConnected, this, &CModelManager::onDeviceConnected);
    connect(source, &CLogicSignals::deviceDisconected, this, &CModelManager::onDeviceDisconnected);
    connect(source, &CLogicSignals::realPlayStarted, this, &CModelManager::onRealPlayStarted);
    connect(source, &CLogicSignals::realPlayStoped, this, &CModelManager::onRealPlayStoped);
    connect(source, &CLogicSignals::updateChannelNames, this, &CModelManager::onUpdateChannelName);
    connect(source, &CLogicSignals::outputModeConfigChanged, this, &CModelManager::onOutputModeConfigChanged);
    connect(source, &CLogicSignals::updateDeviceStatus, this, &CModelManager::onDeviceStatusChanged);
    connect(source, &CLogicSignals::searchedOneDevice, this, &CModelManager::onDeviceSearched);
    connect(source, &CLogicSignals::viewProjectAdded, this, &CModelManager::onViewProjectAdded);
    qRegisterMetaType<Pelk_LogInfo>("Pelk_LogInfo");
    connect(source, &CLogicSignals::alarmInfo, this, &CModelManager::onAlarmInfo);
}

CModelManager::~CModelManager()
{
    for (QList<QStandardItem*>& rows : m_loading.rows)
        qDeleteAll(rows);
    if (m_nameBuffers.empty() || !m_notifier)
        return;
    // The library may still write into the buffers of unanswered requests: they go when the
    // facade goes, which stops the library first.
    auto orphans = std::make_shared<decltype(m_nameBuffers)>(std::move(m_nameBuffers));
    connect(m_notifier.data(), &QObject::destroyed, m_notifier.data(), [orphans] { orphans->clear(); });
}

// An edit of a tree's group or device rows by anyone but the manager makes its lookups stale.
void CModelManager::watchTree(int tree)
{
    QStandardItemModel* model = m_models[tree];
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
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, structural);
    connect(model, &QAbstractItemModel::rowsMoved, this, any);
    connect(model, &QAbstractItemModel::layoutChanged, this, any);
    connect(model, &QAbstractItemModel::modelReset, this, any);
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this, tree](const QModelIndex& first, const QModelIndex&, const QList<int>& roles) {
                // An id or kind written by someone else moves the lookup too.
                if (m_ownEdits == 0 && (roles.isEmpty() || roles.contains(ItemRole::Id) || roles.contains(ItemRole::Kind))
                    && !(first.parent().isValid() && first.parent().parent().isValid()))
                    m_treeIndex[tree].stale = true;
            });
}

// Thousands of channel rows share a handful of files: one icon each, made again when the
// skin changes.
QIcon CModelManager::icon(const char* file) const
{
    const QString skin = getSkinPath();
    if (skin != m_iconSkin) {
        m_iconSkin = skin;
        m_icons.clear();
    }
    const QLatin1String name(file);
    auto found = m_icons.find(name);
    if (found == m_icons.end())
        found = m_icons.insert(name, QIcon(skin + QStringLiteral("/icons/") + name));
    return *found;
}

QStandardItemModel* CModelManager::model(int number) const
{
    if (number < 0 || number >= kModelCount)
        return nullptr;
    // The alarms, views, map and tours are no device rows: they are never held.
    if (ModelNo::isTree(number) || number == ModelNo::LanSearchList)
        releaseHeld();
    return m_models[number];
}

CDeviceListModel* CModelManager::deviceList(int number) const
{
    releaseHeld();
    if (number == ModelNo::AddedDeviceList)
        return m_added;
    return number == ModelNo::UpgradeList ? m_upgrade : nullptr;
}

QAbstractItemModel* CModelManager::lanSearchList()
{
    return model(ModelNo::LanSearchList);
}

int CModelManager::pendingChannelNameRequests(int device) const
{
    releaseHeld();
    int count = 0;
    for (const auto& [owner, buffers] : m_nameBuffers) {
        if (device < 0 || owner == device)
            count += static_cast<int>(buffers.size());
    }
    return count;
}

bool CModelManager::readDevice(int deviceId, Pelk_DeviceInfo& out) const
{
    return logic() && logic()->getDeviceInfo(deviceId, &out) > 0;
}

// ---------------------------------------------------------------------------------------------
// Held rows
// ---------------------------------------------------------------------------------------------

void CModelManager::holdRows()
{
    m_holding = true;
}

template <typename Event>
bool CModelManager::held(Event&& event)
{
    if (!m_holding)
        return false;
    if (m_replaying) {
        m_replaying = false;
        return false;
    }
    m_held.emplace_back(std::forward<Event>(event));
    if (m_held.size() >= kMostHeldEvents && !m_playing)
        releaseRows();
    return true;
}

void CModelManager::releaseRows()
{
    if (!m_holding || m_playing)
        return;
    m_playing = true;
    // An event played may bring another at once (a signal answered on the spot): it is kept
    // behind the ones before it.
    for (size_t next = 0; next < m_held.size(); ++next) {
        const std::function<void()> event = std::move(m_held[next]);
        m_replaying = true;
        event();
        m_replaying = false;
    }
    m_held.clear();
    m_held.shrink_to_fit();
    m_playing = false;
    m_holding = false;
}

void CModelManager::releaseHeld() const
{
    // Logically const: the answer is what it would have been had nothing been held.
    if (m_holding && !m_playing)
        const_cast<CModelManager*>(this)->releaseRows();
}

// ---------------------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------------------

void CModelManager::rebuildTreeIndex(int tree) const
{
    // In scan order, so that of two items with one id the first is found, as a scan would.
    TreeIndex& index = m_treeIndex[tree];
    index.groups.clear();
    index.devices.clear();
    const QStandardItemModel* model = m_models[tree];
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

QStandardItem* CModelManager::findGroupItem(int model, int groupId) const
{
    if (!ModelNo::isTree(model))
        return nullptr;
    releaseHeld();
    if (m_treeIndex[model].stale)
        rebuildTreeIndex(model);
    return m_treeIndex[model].groups.value(groupId, nullptr);
}

QStandardItem* CModelManager::findDeviceItem(int model, int deviceId) const
{
    if (!ModelNo::isTree(model))
        return nullptr;
    releaseHeld();
    if (m_treeIndex[model].stale)
        rebuildTreeIndex(model);
    return m_treeIndex[model].devices.value(deviceId, nullptr);
}

QStandardItem* CModelManager::findChannelItem(int model, int deviceId, int channel, int nodeKind) const
{
    QStandardItem* device = findDeviceItem(model, deviceId);
    if (!device)
        return nullptr;
    if (device->rowCount() == 0 && device->data(ItemRole::SingleChannel).toInt() == 1)
        return device;
    for (int row = 0; row < device->rowCount(); ++row) {
        QStandardItem* child = device->child(row);
        if (child && child->data(ItemRole::Kind).toInt() == nodeKind && child->data(ItemRole::Id).toInt() == channel)
            return child;
    }
    return nullptr;
}

QString CModelManager::channelName(int deviceId, int channel) const
{
    releaseHeld();
    const QString fallback = QStringLiteral("%1%2").arg(tr("Channel")).arg(channel + 1);
    Pelk_DeviceInfo device;
    if (!readDevice(deviceId, device) || isSingleChannel(device))
        return fallback;
    QStandardItem* item = findDeviceItem(ModelNo::CheckTree, deviceId);
    if (!item || channel < 0 || channel >= channelCount(device) || channel >= item->rowCount())
        return fallback;
    QStandardItem* child = item->child(channel);
    return child ? child->text() : fallback;
}

QString CModelManager::cameraTitle(int deviceId, int channel) const
{
    Pelk_DeviceInfo device;
    const bool known = readDevice(deviceId, device);
    const QString name = known ? FieldText::read(device.Name) : QString();
    if (known && isSingleChannel(device))
        return name;
    const QString channelText = channelName(deviceId, channel);
    return name.isEmpty() ? channelText : QStringLiteral("%1 - %2").arg(name, channelText);
}

// ---------------------------------------------------------------------------------------------
// Trees
// ---------------------------------------------------------------------------------------------

void CModelManager::onGroupAdded(Pelk_DeviceGroupInfo group)
{
    if (held([this, group] { onGroupAdded(group); }))
        return;
    finishLoadingGroup();
    const QString name = group.ID == 0 ? tr("Default Group") : FieldText::read(group.Name);
    m_newRowGroups.clear();
    for (int tree = 0; tree < kTreeCount; ++tree) {
        auto* item = new QStandardItem(icon("Group.png"), name);
        item->setToolTip(name);
        item->setData(name, ItemRole::Name);
        item->setData(NodeKind::Group, ItemRole::Kind);
        item->setData(group.ID, ItemRole::Id);
        item->setEditable(false);
        if (tree == ModelNo::CheckTree)
            makeCheckable(item);
        ++m_ownEdits;
        m_models[tree]->appendRow(item);
        --m_ownEdits;
        TreeIndex& index = m_treeIndex[tree];
        if (!index.stale && !index.groups.contains(group.ID))
            index.groups.insert(group.ID, item);
    }
}

void CModelManager::onGroupRemoved(long groupId)
{
    if (held([this, groupId] { onGroupRemoved(groupId); }))
        return;
    finishLoadingGroup();
    m_newRowGroups.clear();
    for (int tree = 0; tree < kTreeCount; ++tree) {
        QStandardItem* group = findGroupItem(tree, static_cast<int>(groupId));
        if (!group)
            continue;
        // Its devices may still hang below (the facade removes them first, one by one).
        m_models[tree]->removeRow(group->row());
        m_treeIndex[tree].stale = true;
    }
}

QStandardItem* CModelManager::makeDeviceItem(int tree, const Pelk_DeviceInfo& device) const
{
    // A copy of a row that carries every role already: the device's values replace them in place,
    // where a bare item grew its list of roles one at a time.
    if (!m_deviceCell) {
        m_deviceCell = std::make_unique<QStandardItem>(QIcon(), QString());
        m_deviceCell->setToolTip(QString());
        for (int role : {ItemRole::Name, ItemRole::Kind, ItemRole::Id, ItemRole::SingleChannel, ItemRole::Connected,
                         ItemRole::Vendor, ItemRole::GroupId})
            m_deviceCell->setData(0, role);
        m_deviceCell->setEditable(false);
        m_checkDeviceCell.reset(m_deviceCell->clone());
        makeCheckable(m_checkDeviceCell.get());
    }
    const QString name = FieldText::read(device.Name);
    QStandardItem* item = (tree == ModelNo::CheckTree ? m_checkDeviceCell : m_deviceCell)->clone();
    item->setIcon(icon(isSingleChannel(device) ? "IPC_Disconnected.png" : "DVR_Disconnected.png"));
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

void CModelManager::makeCheckable(QStandardItem* item)
{
    item->setCheckable(true);
    item->setData(Qt::Unchecked, ItemRole::PropagatedCheck);
}

QStandardItem* CModelManager::makeChannelItem(int tree, const Pelk_DeviceInfo& device, int channel, bool onConnect) const
{
    const QString name = QStringLiteral("%1%2").arg(tr("Channel")).arg(channel + 1);
    auto* item = new QStandardItem(icon("Channel_Disconnected.png"), name);
    item->setData(NodeKind::Channel, ItemRole::Kind);
    item->setData(0, ItemRole::SingleChannel);
    item->setData(channel, ItemRole::Id);
    item->setData(device.ID, ItemRole::OwnerDevice);
    if (tree == ModelNo::DecoderTree || tree == ModelNo::SourceTree)
        item->setData(tree, ItemRole::ModelNumber);
    if (onConnect) {
        item->setData(0, ItemRole::Playing);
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

void CModelManager::appendDevice(int tree, QStandardItem* group, QStandardItem* device)
{
    ++m_ownEdits;
    group->appendRow(device);
    --m_ownEdits;
    TreeIndex& index = m_treeIndex[tree];
    const int id = device->data(ItemRole::Id).toInt();
    if (!index.stale && !index.devices.contains(id))
        index.devices.insert(id, device);
}

void CModelManager::appendDevices(int tree, QStandardItem* group, const QList<QStandardItem*>& devices)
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

void CModelManager::takeDevice(int tree, QStandardItem* device)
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

std::array<QStandardItem*, CModelManager::kTreeCount> CModelManager::groupItems(int groupId) const
{
    std::array<QStandardItem*, kTreeCount> groups{};
    for (int tree : {ModelNo::CheckTree, ModelNo::DeviceOnlyTree, ModelNo::DeviceTree})
        groups[tree] = findGroupItem(tree, groupId);
    return groups;
}

void CModelManager::buildDeviceRows(const Pelk_DeviceInfo& device, const std::array<QStandardItem*, kTreeCount>& groups,
                                    std::array<QList<QStandardItem*>, kTreeCount>& rows) const
{
    // The three trees show the same device row: it is made once and copied (a copy shares the
    // roles until it changes them); the check tree's, with its check box, is made from a row that
    // has the box already.
    std::unique_ptr<QStandardItem> plain(makeDeviceItem(ModelNo::DeviceTree, device));
    for (int tree : {ModelNo::CheckTree, ModelNo::DeviceOnlyTree, ModelNo::DeviceTree}) {
        if (!groups[tree])
            continue;
        QStandardItem* item = tree == ModelNo::DeviceTree ? plain.release()
            : tree == ModelNo::CheckTree                  ? makeDeviceItem(tree, device)
                                                          : plain->clone();
        if (tree == ModelNo::CheckTree && !isSingleChannel(device)) {
            QList<QStandardItem*> channels;
            for (int channel = 0; channel < channelCount(device); ++channel)
                channels << makeChannelItem(tree, device, channel, false);
            item->appendRows(channels);
        }
        rows[tree] << item;
    }
}

void CModelManager::onDeviceAdded(Pelk_DeviceInfo device)
{
    if (held([this, device] { onDeviceAdded(device); }))
        return;
    if (m_loading.active && device.GroupID == m_loading.groupId) {
        // Read from the library a moment ago with its group: its rows wait for the group's end.
        buildDeviceRows(device, m_loading.groups, m_loading.rows);
        m_loading.devices.push_back(device);
        return;
    }
    // Rows gathered so far come first, as they were announced first.
    finishLoadingGroup();
    Pelk_DeviceInfo known;
    if (!readDevice(device.ID, known))
        return;
    const std::array<QStandardItem*, kTreeCount> groups = groupItems(device.GroupID);
    std::array<QList<QStandardItem*>, kTreeCount> rows;
    buildDeviceRows(device, groups, rows);
    for (int tree : {ModelNo::CheckTree, ModelNo::DeviceOnlyTree, ModelNo::DeviceTree}) {
        if (!rows[tree].isEmpty())
            appendDevice(tree, groups[tree], rows[tree].front());
    }
    const QString group = newRowGroupName(device.GroupID);
    m_added->appendDevice(device, group);
    m_upgrade->appendDevice(device, group);
    registerDeviceState(device);
}

void CModelManager::onGroupDevicesLoading(int groupId)
{
    if (held([this, groupId] { onGroupDevicesLoading(groupId); }))
        return;
    finishLoadingGroup();
    m_loading.active = true;
    m_loading.groupId = groupId;
    m_loading.groups = groupItems(groupId);
}

void CModelManager::onGroupDevicesLoaded(int groupId)
{
    if (held([this, groupId] { onGroupDevicesLoaded(groupId); }))
        return;
    finishLoadingGroup();
}

void CModelManager::finishLoadingGroup()
{
    if (!m_loading.active)
        return;
    m_loading.active = false;
    for (int tree : {ModelNo::CheckTree, ModelNo::DeviceOnlyTree, ModelNo::DeviceTree}) {
        QList<QStandardItem*> rows;
        rows.swap(m_loading.rows[tree]);
        // The group item may have gone while its devices were read.
        if (rows.isEmpty() || findGroupItem(tree, m_loading.groupId) != m_loading.groups[tree])
            qDeleteAll(rows);
        else
            appendDevices(tree, m_loading.groups[tree], rows);
    }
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

void CModelManager::onDeviceConnected(long deviceId)
{
    if (held([this, deviceId] { onDeviceConnected(deviceId); }))
        return;
    Pelk_DeviceInfo device;
    if (!readDevice(static_cast<int>(deviceId), device))
        return;
    const bool single = isSingleChannel(device);

    // Decoders and video sources appear in their trees at their first connect.
    const auto addOnConnect = [&](int tree) {
        QStandardItem* group = findGroupItem(tree, device.GroupID);
        if (!group || findDeviceItem(tree, device.ID))
            return;
        QStandardItem* item = makeDeviceItem(tree, device);
        item->setToolTip(QString());
        item->setIcon(icon("DVR_Connected.png"));
        item->setData(device.DeviceType, ItemRole::TreeDeviceType);
        item->setData(tree, ItemRole::ModelNumber);
        appendDevice(tree, group, item);
    };
    if (device.DeviceType == 3 && device.DigitalChan > 0)
        addOnConnect(ModelNo::DecoderTree);
    if (single || device.AnalogChan > 0)
        addOnConnect(ModelNo::SourceTree);

    for (int tree = 0; tree < kTreeCount; ++tree) {
        QStandardItem* item = findDeviceItem(tree, device.ID);
        if (!item)
            continue;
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
        if (tree != ModelNo::DeviceTree)
            removeChildren(item);
        item->setData(1, ItemRole::Connected);
        item->setData(single ? 1 : 0, ItemRole::SingleChannel);
        if (single) {
            item->setIcon(icon("IPC_Connected.png"));
            removeChildren(item);
            item->setData(2, ItemRole::Stream);
            continue;
        }
        item->setIcon(icon("DVR_Connected.png"));
        if (tree == ModelNo::DecoderTree || tree == ModelNo::DeviceOnlyTree) {
            removeChildren(item);
            item->setData(2, ItemRole::Stream);
            continue;
        }
        const int channels = tree == ModelNo::SourceTree ? std::max(0, device.AnalogChan) : channelCount(device);
        QList<QStandardItem*> rows;
        rows.reserve(channels);
        for (int channel = 0; channel < channels; ++channel) {
            rows << makeChannelItem(tree, device, channel, true);
            if (rows.last()->isCheckable())
                rows.last()->setCheckState(ticked.value(channel, Qt::Unchecked));
        }
        item->appendRows(rows);
    }
    requestChannelNames(device.ID);
}

void CModelManager::requestChannelNames(int device)
{
    if (!logic())
        return;
    auto buffer = std::make_unique<char[]>(kChannelNameBufferSize); // zero-filled
    char* raw = buffer.get();
    auto& queue = m_nameBuffers[device];
    queue.push_back(std::move(buffer));
    // A request the library did not take gets no answer: its buffer is free at once.
    if (emit getChannelName(device, raw) < 0) {
        queue.pop_back();
        if (queue.empty())
            m_nameBuffers.erase(device);
    }
}

void CModelManager::onOutputModeConfigChanged(long device, int value)
{
    if (held([this, device, value] { onOutputModeConfigChanged(device, value); }))
        return;
    requestChannelNames(static_cast<int>(device));
}

void CModelManager::onUpdateChannelName(long deviceId, const QByteArray& names, int result)
{
    if (held([this, deviceId, names, result] { onUpdateChannelName(deviceId, names, result); }))
        return;
    // This device's oldest request is answered: the library is done with its buffer.
    const auto pending = m_nameBuffers.find(static_cast<int>(deviceId));
    if (pending != m_nameBuffers.end()) {
        pending->second.pop_front();
        if (pending->second.empty())
            m_nameBuffers.erase(pending);
    }
    if (result <= 0)
        return;
    Pelk_DeviceInfo device;
    if (!readDevice(static_cast<int>(deviceId), device) || isSingleChannel(device))
        return;
    const int entries = std::min({channelCount(device), kChannelNameEntries,
                                  static_cast<int>(names.size() / kChannelNameSize)});
    for (int tree = ModelNo::DeviceTree; tree <= ModelNo::SourceTree; ++tree) {
        QStandardItem* item = findDeviceItem(tree, device.ID);
        if (!item)
            continue;
        for (int j = 0; j < entries && j < item->rowCount(); ++j) {
            const char* entry = names.constData() + j * kChannelNameSize;
            const void* zero = std::memchr(entry, 0, kChannelNameSize);
            const int length = zero ? static_cast<int>(static_cast<const char*>(zero) - entry) : kChannelNameSize;
            const QString name = QString::fromUtf8(entry, length);
            QStandardItem* child = item->child(j);
            child->setText(name);
            child->setToolTip(name);
        }
    }
    emit channelNamesChanged(deviceId);
}

void CModelManager::onDeviceDisconnected(long deviceId)
{
    if (held([this, deviceId] { onDeviceDisconnected(deviceId); }))
        return;
    for (int tree = 0; tree < kTreeCount; ++tree) {
        QStandardItem* item = findDeviceItem(tree, static_cast<int>(deviceId));
        if (!item)
            continue;
        item->setData(0, ItemRole::Connected);
        item->setIcon(icon(item->data(ItemRole::SingleChannel).toInt() == 1 ? "IPC_Disconnected.png"
                                                                                 : "DVR_Disconnected.png"));
        if (tree == ModelNo::DeviceTree)
            removeChildren(item);
    }
}

void CModelManager::onRealPlayStarted(long deviceId, int channel, int stream)
{
    if (held([this, deviceId, channel, stream] { onRealPlayStarted(deviceId, channel, stream); }))
        return;
    for (int tree : {ModelNo::DeviceTree, ModelNo::CheckTree}) {
        QStandardItem* item = findDeviceItem(tree, static_cast<int>(deviceId));
        if (!item)
            continue;
        if (item->data(ItemRole::SingleChannel).toInt() == 1) {
            item->setData(1, ItemRole::Playing);
            item->setData(stream, ItemRole::Stream);
            item->setIcon(icon("IPC_RealPlayed.png"));
        } else if (QStandardItem* child = channel >= 0 ? item->child(channel) : nullptr) {
            child->setIcon(icon("Channel_Connected.png"));
            child->setData(1, ItemRole::Playing);
            child->setData(stream, ItemRole::Stream);
        }
    }
}

void CModelManager::onRealPlayStoped(long deviceId, int channel)
{
    if (held([this, deviceId, channel] { onRealPlayStoped(deviceId, channel); }))
        return;
    for (int tree : {ModelNo::DeviceTree, ModelNo::CheckTree}) {
        QStandardItem* item = findDeviceItem(tree, static_cast<int>(deviceId));
        if (!item)
            continue;
        if (item->data(ItemRole::SingleChannel).toInt() == 1) {
            item->setIcon(icon("IPC_Connected.png"));
            item->setData(0, ItemRole::Playing);
            item->setData(2, ItemRole::Stream);
        } else if (QStandardItem* child = channel >= 0 ? item->child(channel) : nullptr) {
            child->setIcon(icon("Channel_Disconnected.png"));
            child->setData(0, ItemRole::Playing);
            child->setData(2, ItemRole::Stream);
        }
    }
}

void CModelManager::onUpdateDeviceInfo(Pelk_DeviceInfo device)
{
    if (held([this, device] { onUpdateDeviceInfo(device); }))
        return;
    const QString name = FieldText::read(device.Name);
    for (int tree = 0; tree < kTreeCount; ++tree) {
        QStandardItem* item = findDeviceItem(tree, device.ID);
        if (!item)
            continue;
        if (item->data(ItemRole::GroupId).toInt() != device.GroupID && item->parent()) {
            if (QStandardItem* group = findGroupItem(tree, device.GroupID)) {
                QStandardItem* oldGroup = item->parent();
                ++m_ownEdits;
                const QList<QStandardItem*> taken = oldGroup->takeRow(item->row());
                group->appendRow(taken);
                --m_ownEdits;
                item->setData(device.GroupID, ItemRole::GroupId);
            }
        }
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

    const QString group = groupName(device.GroupID, true);
    m_added->updateDevice(device, group);
    m_upgrade->updateDevice(device, group);
}

void CModelManager::onDeviceRemoved(Pelk_DeviceInfo device)
{
    if (held([this, device] { onDeviceRemoved(device); }))
        return;
    finishLoadingGroup();
    for (int tree = 0; tree < kTreeCount; ++tree) {
        if (!findGroupItem(tree, device.GroupID))
            continue;
        if (QStandardItem* item = findDeviceItem(tree, device.ID))
            takeDevice(tree, item);
    }
    m_added->removeDevice(device.ID);
    emit removeDevice(device.ID);
    m_upgrade->removeDevice(device.ID);
    CGlobalData::instance()->removeDeviceState(device.ID);
}

// A group's or device's mark goes down to everything below it, but only when the mark itself
// changed: the same signal reports renames, icons and connection changes, which must not
// wipe the operator's channel marks.
void CModelManager::onTreeItemChanged(QStandardItem* item)
{
    if (!item || !item->isCheckable())
        return;
    if (item->data(ItemRole::Kind).toInt() == NodeKind::Channel) {
        onTreeCheckChildChanged(item);
        return;
    }
    const Qt::CheckState state = item->checkState();
    const QVariant propagated = item->data(ItemRole::PropagatedCheck);
    if (propagated.isValid() && propagated.toInt() == state)
        return;
    item->setData(state, ItemRole::PropagatedCheck); // re-enters and stops at the test above
    const Qt::CheckState target = state == Qt::Checked ? Qt::Checked : Qt::Unchecked;
    const std::function<void(QStandardItem*)> apply = [&](QStandardItem* parent) {
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* child = parent->child(row);
            if (!child)
                continue;
            apply(child);
            if (child->isCheckable() && child->checkState() != target)
                child->setCheckState(target);
        }
    };
    apply(item);
    if (item->checkState() != target)
        item->setCheckState(target);
}

void CModelManager::onTreeCheckChildChanged(QStandardItem* item)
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
        case Qt::Checked: anyChecked = true; break;
        case Qt::Unchecked: anyUnchecked = true; break;
        default: anyPartial = true; break;
        }
    }
    if (!parent->isCheckable())
        return;
    if (anyPartial || (anyChecked && anyUnchecked)) {
        if (parent->isUserTristate() || parent->isAutoTristate())
            parent->setCheckState(Qt::PartiallyChecked);
        return;
    }
    const Qt::CheckState state = anyChecked ? Qt::Checked : Qt::Unchecked;
    if (parent->checkState() != state)
        parent->setCheckState(state);
}

// ---------------------------------------------------------------------------------------------
// LAN search, added devices, upgrade rows
// ---------------------------------------------------------------------------------------------

QString CModelManager::groupName(int groupId, bool forUpdate) const
{
    if (groupId == 0)
        return tr("Default Group");
    Pelk_DeviceGroupInfo group;
    const int result = logic() ? logic()->getGroupInfo(groupId, &group) : 0;
    if (result < 1)
        return forUpdate ? tr("Default Group") : QString();
    return FieldText::read(group.Name);
}

QString CModelManager::statusText(int status) const
{
    if (status >= 1)
        return tr("Connected");
    if (status == 0)
        return tr("Offline");
    return CLogicTexts::getErrorText(status);
}

QString CModelManager::deviceTypeText(int type) { return CDeviceListModel::deviceTypeText(type); }

QString CModelManager::newRowGroupName(int groupId)
{
    if (m_newRowGroups.isEmpty())
        QTimer::singleShot(0, this, [this] { m_newRowGroups.clear(); });
    auto known = m_newRowGroups.constFind(groupId);
    if (known == m_newRowGroups.constEnd())
        known = m_newRowGroups.insert(groupId, groupName(groupId, false));
    return *known;
}

void CModelManager::onDeviceStatusChanged(long deviceId, int status)
{
    if (held([this, deviceId, status] { onDeviceStatusChanged(deviceId, status); }))
        return;
    const QString statusLine = statusText(status);
    m_added->setStatus(static_cast<int>(deviceId), statusLine);
    m_upgrade->setStatus(static_cast<int>(deviceId), statusLine);
}

void CModelManager::onStartSearchDevice()
{
    if (held([this] { onStartSearchDevice(); }))
        return;
    QStandardItemModel* lan = m_models[ModelNo::LanSearchList];
    lan->removeRows(0, lan->rowCount());
}

// A found device is left out when it is one already added: the same address and port, or the
// same serial number. An empty serial says nothing, and simulated or forwarded devices share
// one address on different ports.
bool CModelManager::isAlreadyAdded(const Pelk_LanDeviceInfo& record) const
{
    if (m_addedStale) {
        m_addedEndpoints.clear();
        m_addedSerials.clear();
        for (int row = 0; row < m_added->rowCount(); ++row) {
            const Pelk_DeviceInfo* device = m_added->deviceAt(row);
            m_addedEndpoints.insert(QStringLiteral("%1:%2").arg(FieldText::read(device->Address)).arg(device->Port));
            const QString serial = FieldText::read(device->CloudID);
            if (!serial.isEmpty())
                m_addedSerials.insert(serial);
        }
        m_addedStale = false;
    }
    const QString serial = FieldText::read(record.serialNumber);
    return m_addedEndpoints.contains(QStringLiteral("%1:%2").arg(FieldText::read(record.ipAddress)).arg(record.port))
        || (!serial.isEmpty() && m_addedSerials.contains(serial));
}

void CModelManager::onDeviceSearched(Pelk_LanDeviceInfo record, int kind)
{
    if (held([this, record, kind] { onDeviceSearched(record, kind); }))
        return;
    if (isAlreadyAdded(record))
        return;
    const bool ipv6 = kind == 1;
    const QString address = ipv6 ? FieldText::read(record.ipv6Address) : FieldText::read(record.ipAddress);
    const QString mask = ipv6 ? FieldText::read(record.ipv6Prefix) : FieldText::read(record.subnetMask);
    const QString gateway = ipv6 ? FieldText::read(record.ipv6Gateway) : FieldText::read(record.gateway);
    const QString serial = FieldText::read(record.serialNumber);
    const QString mac = FieldText::read(record.mac);
    const int vendor = record.vendor;

    const QString key = lanKey(vendor, serial, mac);

    const auto setAddressRoles = [&](QStandardItem* item) {
        item->setData(address, ItemRole::Address);
        item->setData(record.port, ItemRole::Port);
        item->setData(mask, ItemRole::SubnetMask);
        item->setData(gateway, ItemRole::Gateway);
        item->setData(mac, ItemRole::Mac);
        item->setData(serial, ItemRole::CloudId);
    };

    QStandardItem* first = readOnly(centred());
    first->setCheckable(true);
    setAddressRoles(first);
    first->setData(address, ItemRole::DeviceName);
    // The value after the vendor is the device type (0 from the maker's own search).
    first->setData(record.adapterValue, ItemRole::DeviceType);
    first->setData(vendor, ItemRole::Vendor);
    first->setData(key, ItemRole::DeviceKey);
    first->setData(0, ItemRole::GroupId);
    first->setData(CAppSettings::getDefaultUser(), ItemRole::UserName);
    first->setData(QString(), ItemRole::Password);

    QStandardItem* endpoint = centred(QStringLiteral("%1:%2").arg(address).arg(record.port));
    endpoint->setEditable(Pelk_VendorCan(vendor, PELK_CAN_CHANGE_ADDRESS));
    setAddressRoles(endpoint);

    QList<QStandardItem*> row{first, centred(address),
                              readOnly(centred(Pelk_VendorCan(vendor, PELK_CAN_USE_CLOUD_ID) ? serial : tr("Not Available"))),
                              endpoint};
    if (m_lanGroupColumn == 5) {
        QStandardItem* vendorItem = readOnly(centred(VendorProtocol::name(vendor)));
        vendorItem->setData(vendor, ItemRole::Vendor);
        row << vendorItem;
    }
    QStandardItem* group = centred(tr("Default Group"));
    group->setData(0, ItemRole::GroupId);
    row << group;
    m_models[ModelNo::LanSearchList]->appendRow(row);
}

// ---------------------------------------------------------------------------------------------
// Views
// ---------------------------------------------------------------------------------------------

void CModelManager::onViewProjectAdded(int projectId, const QString& name)
{
    auto* item = new QStandardItem(icon("View.png"), name);
    item->setToolTip(name);
    item->setData(projectId, ItemRole::ViewProjectId);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    item->setEditable(false);
    m_models[ModelNo::ViewList]->appendRow(item);
}

// ---------------------------------------------------------------------------------------------
// Alarms
// ---------------------------------------------------------------------------------------------

namespace {

QString alarmStateText(int type, int status)
{
    if (!AlarmState::starts(status))
        return CModelManager::tr("Stop");
    const std::optional<Pelk_AlarmKind> kind = Pelk_AlarmKindOf(type);
    if (!kind)
        return CModelManager::tr("Happen ");
    switch (*kind) {
    // A full or failing disk is a state, not an event: its type says it all ("Disk Full").
    case Pelk_AlarmKind::DiskFull:
    case Pelk_AlarmKind::DiskError: return QString();
    case Pelk_AlarmKind::Input: return CModelManager::tr("Happen");
    case Pelk_AlarmKind::VideoLoss:
    case Pelk_AlarmKind::Motion:
    case Pelk_AlarmKind::VideoAnalysis:
    case Pelk_AlarmKind::CameraMasking: return CModelManager::tr("Happen ");
    }
    return CModelManager::tr("Happen ");
}

void paintStatus(QStandardItem* item, bool processed)
{
    item->setForeground(QBrush(processed ? QColor(0x00, 0x00, 0x00) : QColor(0xFF, 0xFF, 0xFF)));
    item->setBackground(QBrush(processed ? QColor(0xDB, 0xDD, 0xE1) : QColor(0xFF, 0x00, 0x00)));
}

} // namespace

void CModelManager::onAlarmInfo(Pelk_LogInfo info)
{
    QStandardItemModel* alarms = m_models[ModelNo::AlarmList];
    if (alarms->rowCount() >= CAppSettings::maxAlarmInfoNum())
        onClearList();
    const int n = alarms->rowCount();
    ++m_unprocessedAlarmNum;
    emit updateUnprocessedAlarmNum(n + 1, m_unprocessedAlarmNum);

    QStandardItem* status = readOnly(centred(tr("Unprocessed")));
    status->setData(false, ItemRole::Processed);
    paintStatus(status, false);
    const QString time = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", info.year, info.month, info.day, info.hour,
                                           info.minute, info.second);
    QString device;
    Pelk_DeviceInfo record;
    if (info.DeviceID > 0 && readDevice(info.DeviceID, record))
        device = FieldText::read(record.Name);
    // This client's own disk-full alarm names its disk where a device's would name the device.
    else if (info.DeviceID == 0 && Pelk_AlarmKindOf(info.SubLogType) == Pelk_AlarmKind::DiskFull)
        device = FieldText::read(info.Info);
    const QString state = alarmStateText(info.SubLogType, info.Status);
    const QString kind = AlarmKinds::listText(info.SubLogType);
    alarms->insertRow(n, {centred(QString::number(n + 1)), status,
                          centred(state.isEmpty() ? kind : QStringLiteral("%1 %2").arg(kind, state)),
                          centred(time), centred(device),
                          centred(info.ChannelID >= 0 ? QString::number(info.ChannelID + 1) : QString())});
}

void CModelManager::setAlarmStatus(int row, bool processed)
{
    QStandardItem* status = m_models[ModelNo::AlarmList]->item(row, 1);
    if (!status)
        return;
    status->setText(processed ? tr("Processed") : tr("Unprocessed"));
    status->setTextAlignment(Qt::AlignCenter);
    if (status->data(ItemRole::Processed).toBool() == processed)
        return;
    status->setData(processed, ItemRole::Processed);
    paintStatus(status, processed);
    m_unprocessedAlarmNum += processed ? -1 : 1;
}

void CModelManager::onProcessSatusChanged(int row, bool processed)
{
    QStandardItemModel* alarms = m_models[ModelNo::AlarmList];
    if (row == -1) {
        for (int each = 0; each < alarms->rowCount(); ++each)
            setAlarmStatus(each, processed);
    } else if (row >= 0 && row < alarms->rowCount()) {
        setAlarmStatus(row, processed);
    }
    emit updateUnprocessedAlarmNum(alarms->rowCount(), m_unprocessedAlarmNum);
}

void CModelManager::onClearList()
{
    QStandardItemModel* alarms = m_models[ModelNo::AlarmList];
    alarms->removeRows(0, alarms->rowCount());
    m_unprocessedAlarmNum = 0;
    emit updateUnprocessedAlarmNum(0, 0);
}
