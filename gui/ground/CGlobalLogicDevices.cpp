// The facade's device list: groups and devices added, edited and removed, the device database,
// the LAN search and address changes without login.
#include "ground/CGlobalLogic.h"

#include "ground/CGlobalData.h"
#include "ground/COperatorNotice.h"
#include "ground/FacadeSupport.h"
#include "ground/FieldText.h"

#include <QStringList>

#include <algorithm>
#include <vector>

using FacadeSupport::utf8;

namespace {

// Every device of a group, into `devices`: a login reads its groups one after the other into one
// buffer, whose memory is taken once. The library fills at most the buffer it is given and says
// nothing of the devices left over, so a full buffer is read again at twice the size.
void readGroupDevices(int groupId, std::vector<Pelk_DeviceInfo>& devices)
{
    constexpr size_t kMostDevices = size_t{1} << 20;
    const size_t first = std::max<size_t>(CGlobalLogic::kGroupDevicesMax, devices.capacity());
    for (size_t capacity = first; capacity <= kMostDevices; capacity *= 2) {
        // A full buffer is read again whole: its records need no move into the larger one.
        devices.clear();
        devices.resize(capacity);
        int count = static_cast<int>(capacity);
        if (Pelk_Client_GetLocalDeviceList(groupId, devices.data(), &count) < 0) {
            devices.clear();
            return;
        }
        if (count < static_cast<int>(capacity) || capacity >= kMostDevices) {
            devices.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int>(capacity))));
            return;
        }
    }
}

// Whether an edit keeps what the library logs the device in with; any change of it logs the
// device out and in again.
bool sameConnection(const Pelk_DeviceInfo& stored, const Pelk_DeviceInfo& edited)
{
    using FieldText::read;
    return read(stored.UserName) == read(edited.UserName) && read(stored.Password) == read(edited.Password)
        && read(stored.Address) == read(edited.Address) && read(stored.CloudID) == read(edited.CloudID)
        && stored.LoginType == edited.LoginType && stored.Port == edited.Port;
}

} // namespace

int CGlobalLogic::addDeviceToUser()
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    return Pelk_Client_AddDeviceToUser();
}
int CGlobalLogic::removeDeviceFromUser()
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    return Pelk_Client_RemoveDeviceFromUser();
}
int CGlobalLogic::exportDevicesDB(const QString& folder)
{
    return Pelk_Client_ExportDevicesDB(folder);
}
int CGlobalLogic::importDevicesDB(const QString& folder)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    return Pelk_Client_ImportDevicesDB(folder);
}
int CGlobalLogic::getFirstDevice(Pelk_DeviceInfo* out)
{
    return Pelk_Client_GetFirstDevice(out);
}
int CGlobalLogic::getNextDevice(Pelk_DeviceInfo* out)
{
    return Pelk_Client_GetNextDevice(out);
}
int CGlobalLogic::enableAutoModDeviceIP(bool enable)
{
    // Turning the change of found devices' addresses off needs no right.
    if (enable) {
        if (const int refused = refuseWithout(AppRights::DeviceManage))
            return refused;
    }
    return Pelk_Client_EnableAutoModDeviceIP(enable);
}
int CGlobalLogic::modifyIPWithoutLogin(const QString& key, const QString& ip, int port, const QString& mask,
                                       const QString& gateway, const QString& user, const QString& password)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    return Pelk_Client_ModifyIPWithoutLogin(utf8(key).constData(), utf8(ip).constData(), port, utf8(mask).constData(),
                                            utf8(gateway).constData(), utf8(user).constData(),
                                            utf8(password).constData());
}
int CGlobalLogic::editGroup()
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    return Pelk_Client_EditGroup();
}
int CGlobalLogic::removeGroupByName()
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    return Pelk_Client_RemoveGroupByName();
}
int CGlobalLogic::getCloudDeviceList()
{
    return Pelk_Client_GetCloudDeviceList();
}
int CGlobalLogic::getDeviceByID(const QString& id, Pelk_DeviceInfo* out)
{
    return Pelk_Client_GetDeviceByID(utf8(id).constData(), out);
}
int CGlobalLogic::getDeviceByCloudID(const QString& cloudId, Pelk_DeviceInfo* out)
{
    return Pelk_Client_GetDeviceByCloudID(utf8(cloudId).constData(), out);
}
int CGlobalLogic::editDeviceByID(const QString& id, const QString& user, const QString& password, const QString& name)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    return Pelk_Client_EditDeviceByID(utf8(id).constData(), utf8(user).constData(), utf8(password).constData(),
                                      utf8(name).constData());
}
int CGlobalLogic::removeDeviceByID(const QString& id)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    return Pelk_Client_RemoveDeviceByID(utf8(id).constData());
}
int CGlobalLogic::removeAllDevice()
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    return Pelk_Client_RemoveAllDevice();
}
int CGlobalLogic::getGroupList(Pelk_DeviceGroupInfo* out, int* count)
{
    if (!out || !count)
        return -1;
    return Pelk_Client_GetGroupList(out, count);
}

int CGlobalLogic::getGroupInfo(int groupId, Pelk_DeviceGroupInfo* out)
{
    return out ? Pelk_Client_GetGroupInfo(groupId, out) : -1;
}

int CGlobalLogic::getDeviceInfo(int deviceId, Pelk_DeviceInfo* out)
{
    return out ? Pelk_Client_GetDeviceInfo(deviceId, out) : -1;
}

int CGlobalLogic::addGroup(const QString& name)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    const int id = Pelk_Client_AddGroup(utf8(name).constData());
    if (id > 0) {
        Pelk_DeviceGroupInfo group;
        group.ID = id;
        FieldText::copy(name, group.Name);
        emit groupAdded(group);
    }
    return id;
}

int CGlobalLogic::removeGroup(int groupId)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    Pelk_DeviceGroupInfo group;
    if (Pelk_Client_GetGroupInfo(groupId, &group) < 1)
        return 0;
    if (m_groupRemovals.count(groupId) != 0)
        return 1;
    // The devices go before their group: one whose removal fails keeps a group that exists, so
    // the tree and the device manager still show it, and it is still there after a restart.
    std::vector<Pelk_DeviceInfo> devices;
    readGroupDevices(groupId, devices);
    std::set<int>& waiting = m_groupRemovals[groupId];
    for (const Pelk_DeviceInfo& device : devices) {
        // A logged-in device waits for its logout, on the removal thread; the others go at once.
        if (device.loginHandle != 0 || m_removal->isRemoving(device.ID)) {
            if (startRemoveDevice(device.ID) >= 0)
                waiting.insert(device.ID);
        } else {
            removeDevice(device.ID);
        }
    }
    if (waiting.empty())
        finishGroupRemoval(groupId);
    return 1;
}

void CGlobalLogic::finishGroupRemoval(int groupId)
{
    m_groupRemovals.erase(groupId);
    Pelk_DeviceGroupInfo group;
    if (Pelk_Client_GetGroupInfo(groupId, &group) < 1)
        return;
    std::vector<Pelk_DeviceInfo> left;
    readGroupDevices(groupId, left);
    if (!left.empty()) {
        QStringList names;
        for (const Pelk_DeviceInfo& device : left)
            names << FieldText::read(device.Name);
        COperatorNotice::raise(tr("The group %1 was not removed: it still holds %2. Please try again.")
                                   .arg(FieldText::read(group.Name), names.join(QStringLiteral(", "))));
        return;
    }
    if (Pelk_Client_RemoveGroup(groupId) >= 1)
        emit groupRemoved(groupId);
}

int CGlobalLogic::addDevice(int groupId, int loginType, const QString& address, int port, const QString& identifier,
                            const QString& user, const QString& password, const QString& name, int vendor,
                            bool byAddress)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    const QByteArray userText = utf8(user);
    const QByteArray passwordText = utf8(password);
    // A device without a name would be a blank row in every list: it is named after its address
    // (or the id it is added by), as the add dialog proposes.
    const QString shownName = !name.trimmed().isEmpty() ? name
        : !address.trimmed().isEmpty()                  ? address.trimmed()
                                                        : identifier;
    const QByteArray nameText = utf8(shownName);
    int id = 0;
    if (loginType == 0 || loginType == 5 || byAddress)
        id = Pelk_Client_AddDeviceByIP(utf8(address).constData(), port, userText.constData(), passwordText.constData(),
                                       vendor, nameText.constData(), groupId);
    else if (loginType == 4)
        id = Pelk_Client_AddDeviceByUUID(utf8(identifier).constData(), userText.constData(), passwordText.constData(),
                                         0, nameText.constData(), groupId);
    else
        id = Pelk_Client_AddDeviceByID(utf8(identifier).constData(), userText.constData(), passwordText.constData(),
                                       vendor, nameText.constData(), groupId);
    if (id <= 0)
        return id;
    Pelk_DeviceInfo device;
    const int read = Pelk_Client_GetDeviceInfo(id, &device);
    if (read < 1)
        return read;
    m_loginStatus.forget(id);
    emit deviceAdded(device);
    return id;
}

int CGlobalLogic::editDevice(int device, const Pelk_DeviceInfo* record)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    // A device on its way out is not logged in again with new settings: as good as gone.
    if (m_removal->isRemoving(device))
        return 0;
    Pelk_DeviceInfo stored;
    // A new name or group changes the titles and rows; the device stays logged in, its video
    // goes on.
    if (!record || Pelk_Client_GetDeviceInfo(device, &stored) < 1 || sameConnection(stored, *record))
        return Pelk_Client_EditDevice(device, record);

    // The library logs the device out and in again with the new settings. Its video stops
    // before the logout; the live tiles that showed it wait as lost tiles do, and reopen where
    // they were once the device is logged in again. Tiles that already wait for the device
    // (an edit is how an offline device is mended), or to be reopened after the restart, wait
    // on.
    CGlobalData* data = CGlobalData::instance();
    QList<sPlayingWnd> shown;
    for (const sPlayingWnd& wnd : data->getPlayingWnds()) {
        if (wnd.deviceId == device)
            shown.append(wnd);
    }
    QList<sPlayingWnd> waiting = data->getReconnectWnds(device);
    for (const sPlayingWnd& wnd : data->getRestoredWnds()) {
        if (wnd.deviceId == device)
            waiting.append(wnd);
    }
    stopPreviewAllChannels(device);
    for (const sPlayingWnd& wnd : shown + waiting)
        data->addReconnectWnd(wnd);
    const int result = Pelk_Client_EditDevice(device, record);
    if (result < 1) {
        // Refused: the device is still logged in as it was, and its tiles play again.
        for (const sPlayingWnd& wnd : shown)
            startPreview(wnd.deviceId, wnd.channel, wnd.wnd, wnd.stream);
    }
    return result;
}

int CGlobalLogic::storeDevicePassword(int device, const QString& password)
{
    if (const int refused = refuseWithout(AppRights::DeviceConfig))
        return refused;
    Pelk_DeviceInfo record;
    const int read = Pelk_Client_GetDeviceInfo(device, &record);
    if (read < 1)
        return read;
    FieldText::copy(password, record.Password);
    return Pelk_Client_EditDevice(device, &record);
}

int CGlobalLogic::removeDevice(int device)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    Pelk_DeviceInfo record;
    const int read = Pelk_Client_GetDeviceInfo(device, &record);
    if (read < 1)
        return read;
    const int result = removeDeviceFromLibrary(device);
    if (result < 0)
        return result;
    forgetRemovedDevice(record);
    return result;
}

int CGlobalLogic::removeDeviceFromLibrary(int device)
{
    DeviceRemover remover;
    {
        std::lock_guard<std::mutex> lock(m_removerMutex);
        remover = m_remover;
    }
    return remover ? remover(device) : Pelk_Client_RemoveDevice(device);
}

void CGlobalLogic::setDeviceRemover(DeviceRemover remover)
{
    std::lock_guard<std::mutex> lock(m_removerMutex);
    m_remover = std::move(remover);
}

int CGlobalLogic::startRemoveDevice(int device)
{
    if (const int refused = refuseWithout(AppRights::DeviceManage))
        return refused;
    if (m_removal->isRemoving(device))
        return 0;
    Pelk_DeviceInfo record;
    const int read = Pelk_Client_GetDeviceInfo(device, &record);
    if (read < 1)
        return read;
    m_removingRecords[device] = record;
    m_removal->start(device);
    return 1;
}

bool CGlobalLogic::isRemovingDevice(int device) const
{
    return m_removal->isRemoving(device);
}

bool CGlobalLogic::isRemovingDevices() const
{
    return m_removal->isBusy();
}

void CGlobalLogic::endDeviceRemoval(int device, int result)
{
    const auto found = m_removingRecords.find(device);
    Pelk_DeviceInfo record;
    record.ID = device;
    if (found != m_removingRecords.end()) {
        record = found->second;
        m_removingRecords.erase(found);
    }
    if (result >= 0)
        forgetRemovedDevice(record);
    emit deviceRemovalEnded(device, result);
    for (auto group = m_groupRemovals.begin(); group != m_groupRemovals.end();) {
        const int groupId = group->first;
        const bool last = group->second.erase(device) != 0 && group->second.empty();
        ++group;
        // Erases its own entry: the iterator has moved on.
        if (last)
            finishGroupRemoval(groupId);
    }
}

void CGlobalLogic::forgetRemovedDevice(const Pelk_DeviceInfo& record)
{
    // The library closes the device's windows with it; none of them is to play again.
    CGlobalData::instance()->releaseDevice(record.ID);
    emit deviceRemoved(record);
}

int CGlobalLogic::loadDevices()
{
    // The rows are built again and start as not connected.
    m_loginStatus.clear();
    emit clearAddedDevice();
    std::vector<Pelk_DeviceGroupInfo> groups(kGroupsMax);
    int groupCount = kGroupsMax;
    if (Pelk_Client_GetGroupList(groups.data(), &groupCount) < 0)
        return 0;
    adoptDevicesOfRemovedGroups(groups, groupCount);
    std::vector<Pelk_DeviceInfo> devices;
    for (int g = 0; g < std::min(groupCount, kGroupsMax); ++g) {
        const Pelk_DeviceGroupInfo& group = groups[static_cast<size_t>(g)];
        emit groupAdded(group);
        emit groupDevicesLoading(group.ID);
        readGroupDevices(group.ID, devices);
        for (const Pelk_DeviceInfo& device : devices)
            emit deviceAdded(device);
        emit groupDevicesLoaded(group.ID);
    }
    return 0;
}

void CGlobalLogic::adoptDevicesOfRemovedGroups(const std::vector<Pelk_DeviceGroupInfo>& groups, int groupCount)
{
    // A full list may have been cut; a cloud account's groups live in memory only.
    Pelk_UserInfo user;
    if (groupCount < 0 || groupCount >= kGroupsMax || Pelk_Client_GetLoginedUser(&user) < 1 || user.accountKind != 0)
        return;
    std::set<int> held;
    for (int g = 0; g < groupCount; ++g)
        held.insert(groups[static_cast<size_t>(g)].ID);
    if (held.count(0) == 0)
        return;
    std::vector<Pelk_DeviceInfo> adopted;
    Pelk_DeviceInfo record;
    for (int more = Pelk_Client_GetFirstDevice(&record); more > 0; more = Pelk_Client_GetNextDevice(&record)) {
        if (held.count(record.GroupID) == 0)
            adopted.push_back(record);
    }
    // Only the group changes: the device is not logged in again.
    for (Pelk_DeviceInfo& device : adopted) {
        device.GroupID = 0;
        Pelk_Client_EditDevice(device.ID, &device);
    }
}

int CGlobalLogic::searchDevice(int includeAdded, int waitMs, int kind)
{
    std::vector<Pelk_LanDeviceInfo> found(kLanSearchMax);
    int count = kLanSearchMax;
    const int result = Pelk_Client_SearchDevice(found.data(), &count, includeAdded & 0xff, waitMs, kind);
    emit searchDeviceStarted();
    for (int i = 0; i < std::clamp(count, 0, kLanSearchMax); ++i)
        emit searchedOneDevice(found[static_cast<size_t>(i)], kind);
    emit searchDeviceEnded();
    return result;
}
