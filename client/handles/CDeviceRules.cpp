/*
 * Carries a change to a stored device through to the login module, the live-view windows, the
 * run-time tables and the event sink. Additions and edits reach the store first and the other
 * parts after it. A removal of a logged-in device runs the other way: WaitForRemoval asks for the
 * logout and sleeps until ReportRemoveResult delivers the answer, and only then is the row
 * deleted. The remembered LAN records and the removal answers each have their own mutex. The login
 * services are fetched anew for each use, and each one is tested before it is called.
 */
#include "handles/CDeviceRules.h"

#include "handles/CConfigureHandle.h"
#include "base/core/CMessageHub.h"
#include "base/core/CPlayWindow.h"
#include "base/util/CWriteLogThread.h"
#include "base/util/TextUtils.h"
#include "storage/CDeviceInfoManager.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>

// The LAN search's decisions are logged under the context's category, where they always were.
Q_LOGGING_CATEGORY(lcDeviceRules, "pelk.context", QtInfoMsg)

namespace {

std::atomic<CDeviceRules*> g_rules{nullptr};

// Devices the operator added by their address (IPv4 or a name, or IPv6): their address is the
// operator's, and a LAN reply, which anyone on the segment can send, must not move them.
bool AddedByAddress(const Pelk_DeviceInfo& device)
{
    return device.LoginType == 0 || device.LoginType == 5;
}

} // namespace

// m_events captures the hub source out of m_parts, because the parameter has already been moved
// from. This relies on m_parts being declared before m_events, since members are initialised in
// declaration order. The hub itself is looked up at each use.
CDeviceRules::CDeviceRules(Parts parts)
    : m_parts(std::move(parts)), m_events([hub = m_parts.hub]() -> IEventSink* { return hub.Get(); })
{
}

// Only the call that creates the object uses its parts; later calls get the existing object and
// their argument is ignored.
CDeviceRules* CDeviceRules::GetInstance(const Parts& parts)
{
    static QMutex creation;
    if (CDeviceRules* rules = g_rules.load())
        return rules;
    QMutexLocker lock(&creation);
    // Checked again under the lock: two threads may both have found null above, and the second
    // must not build another object.
    if (!g_rules.load())
        g_rules.store(new CDeviceRules(parts));
    return g_rules.load();
}

void CDeviceRules::Release()
{
    // The pointer is cleared before the object is destroyed, so a later GetInstance builds a new
    // one. Pointers handed out earlier must not be used after this.
    delete g_rules.exchange(nullptr);
}

DeviceLoginServices CDeviceRules::Services() const
{
    return m_parts.services ? m_parts.services() : DeviceLoginServices{};
}

int CDeviceRules::DeviceLoginState(int id) const
{
    CDeviceRunState* runState = m_parts.runState.Get();
    return runState ? runState->GetDeviceLoginState(id) : 0;
}

bool CDeviceRules::GetDeviceInfo(int id, Pelk_DeviceInfo& out) const
{
    auto devices = m_parts.devices.Get();
    return devices && devices->getDeviceInfo(id, out);
}

bool CDeviceRules::GetDeviceById(const char* idText, Pelk_DeviceInfo& out) const
{
    auto devices = m_parts.devices.Get();
    return devices && devices->getDeviceInfoByID(idText, out);
}

std::vector<Pelk_DeviceInfo> CDeviceRules::GetDevices() const
{
    auto devices = m_parts.devices.Get();
    return devices ? devices->devices() : std::vector<Pelk_DeviceInfo>();
}

// ---- add, edit, remove

void CDeviceRules::Ping(int id, const QString& address)
{
    DeviceLoginServices services = Services();
    // A missing ping service counts as no answer, so the device goes to the relogin queue instead
    // of the login queue.
    bool answered = services.ping && services.ping(address, 100);
    CWriteLogThread::Log(QStringLiteral("Add device succeed, ping result = %1").arg(answered ? "true" : "false"));
    if (answered) {
        if (services.queueLogin)
            services.queueLogin(id);
    } else if (services.queueRelogin) {
        services.queueRelogin(id);
    }
}

int CDeviceRules::AddDevice(Pelk_DeviceInfo& device)
{
    auto devices = m_parts.devices.Get();
    if (!devices)
        return 0;
    using AddResult = CDeviceInfoManager::AddResult;
    switch (devices->addDevice(device)) {
    case AddResult::Added:
        break;
    case AddResult::TooMany:
        return PELK_ERR_TOO_MANY_DEVICES;
    case AddResult::BadText:
        return PELK_ERR_INVALID_PARAM;
    case AddResult::NameInUse:
        CWriteLogThread::Log(QStringLiteral("Add device failed: PELK_CLIENT_ERROR_DEVICE_NAMEHASEXIST"));
        device.ID = -1;
        return PELK_ERR_DEVICE_NAME_EXISTS;
    case AddResult::AddressInUse:
        CWriteLogThread::Log(QStringLiteral("Add device failed: PELK_CLIENT_ERROR_DEVICE_IPHASEXIST"));
        device.ID = -1;
        return PELK_ERR_DEVICE_ADDRESS_EXISTS;
    case AddResult::NoGroup:
        CWriteLogThread::Log(QStringLiteral("Add device failed: PELK_CLIENT_ERROR_GROUP_NOTEXIST"));
        return PELK_ERR_GROUP_NOT_EXIST;
    case AddResult::StoreFailed:
        CWriteLogThread::Log(
            QStringLiteral("Add device failed: the device list cannot be written: %1").arg(devices->addFailure()));
        return PELK_ERR_DEVICE_LIST_WRITE;
    }
    // From here on the code relies on the store having put the new id into device.ID: the login,
    // the window and the return value all use it. The ping runs before the window lock is taken,
    // so a slow one does not hold up other additions there.
    Ping(device.ID, FieldText(device.Address));

    // The new device appears in the first idle live-view window once it is logged in. Adds
    // running at once take one window each.
    static QMutex windowMutex;
    QMutexLocker windowLock(&windowMutex);
    if (CMessageHub* hub = m_parts.hub.Get()) {
        for (int wnd = 0; wnd < CMessageHub::kLiveWindowCount; ++wnd) {
            CPlayWindow* window = hub->GetPlayWindow(wnd);
            // Checked and taken in one step, so two adds never take the same window.
            const bool taken = window && window->Update([&](CPlayWindow::Binding& b) {
                // All four fields must be clear, because a window reserved by an earlier addition
                // may not be playing yet. If devices 7 and 8 are added together and 7 gets window
                // 0, then 8 finds Bound 1 there and tries window 1. When no window is free the
                // device is still added, just without one.
                if (b.PlayState != CPlayWindow::Binding::PlayKind::Idle || b.Bound != 0 || b.DeviceId != 0
                    || b.WaitReconnect != 0)
                    return false;
                b.Bound = 1;
                b.WaitReconnect = 1;
                b.DeviceId = device.ID;
                b.Channel = 0;
                b.Stream = 1;
                return true;
            });
            if (taken)
                break;
        }
    }
    return device.ID;
}

int CDeviceRules::EditDevice(int id, const Pelk_DeviceInfo& device)
{
    auto devices = m_parts.devices.Get();
    if (!devices)
        return -2;
    Pelk_DeviceInfo other;
    // Finding the name on the device being edited is no clash, so an edit may keep its name.
    if (devices->getDeviceInfoByName(FieldText(device.Name), other) && other.ID != id)
        return -1;
    Pelk_DeviceInfo old;
    if (!devices->getDeviceInfo(id, old))
        return -2;
    Pelk_DeviceInfo fresh = device;
    // The id argument decides which row is written, whatever ID the caller's structure holds.
    fresh.ID = id;
    if (!devices->updateDevice(fresh))
        return -3;
    // Compared with the row as it was before the update, which is why it was read first. A new
    // name alone does not cause a relogin.
    const bool connectionChanged = FieldString(old.UserName) != FieldString(fresh.UserName)
        || FieldString(old.Password) != FieldString(fresh.Password)
        || FieldString(old.Address) != FieldString(fresh.Address)
        || FieldString(old.CloudID) != FieldString(fresh.CloudID) || old.LoginType != fresh.LoginType
        || old.Port != fresh.Port;
    if (connectionChanged) {
        if (auto relogin = Services().reloginDevice)
            relogin(id);
    }
    CHeldEvents::Raise(m_events, PELK_EVENT_DEVICE_EDITED, id, 0, 1);
    return 0;
}

void CDeviceRules::RemoveDeviceNow(int id)
{
    if (auto devices = m_parts.devices.Get())
        devices->deleteDevice(id);
    // A window kept for the device (the idle window its add took, or windows waiting for it to
    // come back) is free again: nothing will play in it, and a window left bound to a device
    // that is gone counts as playing for good, so nothing reopens or takes it.
    if (CMessageHub* hub = m_parts.hub.Get()) {
        // Every window bound to the device is reset to a default binding, since several can show
        // the same device. The test and the reset happen inside one Update, so a window that has
        // meanwhile gone to another device is left alone.
        auto release = [id](CPlayWindow* window) {
            if (window)
                window->Update([id](CPlayWindow::Binding& b) {
                    if (b.DeviceId == id)
                        b = CPlayWindow::Binding{};
                });
        };
        for (int wnd = 0; wnd < CMessageHub::kLiveWindowCount; ++wnd)
            release(hub->GetPlayWindow(wnd));
        for (int spare = 0; spare < CMessageHub::kSpareWindowCount; ++spare)
            release(hub->GetSpareWindow(spare));
    }
    if (CDeviceRunState* runState = m_parts.runState.Get()) {
        runState->RemoveDeviceLoginState(id);
        runState->ForgetDevice(id);
    }
}

void CDeviceRules::ReportRemoveResult(int deviceId, int result)
{
    {
        QMutexLocker lock(&m_removeMutex);
        // The test for a waiter and the storing of the answer share one lock with the waiter's
        // sign-off, so an answer is either stored for a waiter or handled below as late.
        if (m_removeWaiting.count(deviceId) != 0) {
            m_removeResults[deviceId] = result;
            // Removals of different devices sleep on the same condition, so all are woken and each
            // looks for its own id.
            m_removeDone.wakeAll();
            return;
        }
    }
    // The removal gave up before this answer and kept the device, which its logout has now
    // taken offline: it is logged in again, as it was when the operator was told it stays.
    Pelk_DeviceInfo device;
    // A negative result means the logout failed, so there is no lost login to restore. The lookup
    // skips a device whose row has been deleted in the meantime.
    if (result >= 0 && GetDeviceInfo(deviceId, device)) {
        if (auto queueLogin = Services().queueLogin)
            queueLogin(deviceId);
    }
}

int CDeviceRules::WaitForRemoval(int id, int timeoutMs)
{
    DeviceLoginServices services = Services();
    {
        QMutexLocker lock(&m_removeMutex);
        // An answer left from an earlier attempt is dropped, and the waiter is registered before
        // the logout is requested. Registered later, a quick answer would find nobody waiting and
        // be treated as late.
        m_removeResults.erase(id);
        m_removeWaiting.insert(id);
    }
    // Called without m_removeMutex, because the answer may come in while closeDevice is still
    // running and ReportRemoveResult needs that mutex.
    const bool asked = services.closeDevice && services.closeDevice(id);
    QDeadlineTimer deadline(asked ? timeoutMs : 0);
    QMutexLocker lock(&m_removeMutex);
    int result = PELK_ERR_TIMEOUT; // nobody can log the device out, so it cannot be forgotten safely
    // The table is searched before each wait, so an answer that came before the first wait is
    // found at once. A wake-up alone proves nothing, as it may belong to another device.
    for (;;) {
        auto answered = m_removeResults.find(id);
        if (answered != m_removeResults.end()) {
            result = answered->second;
            m_removeResults.erase(answered);
            break;
        }
        if (!asked || !m_removeDone.wait(&m_removeMutex, deadline))
            break;
    }
    // Erases one entry through its iterator; erasing by id would also sign off other waiters for
    // the same device.
    m_removeWaiting.erase(m_removeWaiting.find(id));
    return result;
}

int CDeviceRules::RemoveDevice(int id)
{
    Pelk_DeviceInfo device;
    if (!GetDeviceInfo(id, device))
        return PELK_ERR_NO_SUCH_ENTRY;
    // No login handle means there is no session to end, so no answer has to be awaited.
    if (device.loginHandle == 0) {
        RemoveDeviceNow(id);
        return 0;
    }
    int result = WaitForRemoval(id, 5000);
    // The row stays after a timeout. If the logout still succeeds later, ReportRemoveResult queues
    // the device for login again.
    if (result == PELK_ERR_TIMEOUT)
        return result;
    if (result >= 0)
        RemoveDeviceNow(id);
    return result;
}

bool CDeviceRules::RemoveDeviceById(const char* idText)
{
    QByteArray serial, mac;
    if (!SplitSerialMac(idText, serial, mac))
        return false;
    // GetDevices returns a copy, so deleting the row does not disturb the loop.
    for (const Pelk_DeviceInfo& device : GetDevices()) {
        if (FieldString(device.CloudID) != serial.toStdString() || FieldString(device.MAC) != mac.toStdString())
            continue;
        // A device whose logout failed or did not answer stays, as RemoveDevice keeps it:
        // forgetting it would leak its session.
        if (device.loginHandle != 0 && WaitForRemoval(device.ID, 5000) < 0)
            return false;
        RemoveDeviceNow(device.ID);
        return true;
    }
    return false;
}

bool CDeviceRules::RemoveAllDevices()
{
    // Runs over a copy of the list while rows are deleted. Logged-in devices are waited for one
    // after another: three that never answer take about 15 s.
    for (const Pelk_DeviceInfo& device : GetDevices())
        RemoveDevice(device.ID);
    return true;
}

bool CDeviceRules::SetAutoModifyIP(bool enable)
{
    auto set = Services().setAutoModifyIP;
    return set && set(enable);
}

void CDeviceRules::SetLanSearchResult(const QString& key, const Pelk_LanDeviceInfo& record)
{
    EventHold hold; // the edit below reports (1, 1) after the LAN table's lock is released
    // Must stay declared after hold: locals are destroyed in reverse order, so the mutex is
    // released first and the held events go out afterwards.
    QMutexLocker lock(&m_lanMutex);
    // Stored before the device lookup, so records of devices that were never added are remembered
    // too.
    m_lanResults[key] = record;
    Pelk_DeviceInfo device;
    if (!GetDeviceById(key.toUtf8().constData(), device))
        return;
    const QString address = FieldText(record.ipAddress);
    if (AddedByAddress(device)) {
        if (address != FieldText(device.Address))
            qCInfo(lcDeviceRules).noquote() << "LAN search saw device" << device.ID << "at" << address
                                            << "; it was added by address and stays at" << FieldText(device.Address);
        return;
    }
    // Must come before the address is overwritten, since it compares the name with the old
    // address. A device named after its address is renamed along with it, while one named "Gate"
    // keeps its name.
    if (FieldText(device.Name) == FieldText(device.Address))
        CopyTextBounded(address, device.Name);
    CopyTextBounded(address, device.Address);
    device.Port = record.port;
    // EditDevice compares with the stored row, so a record with unchanged address and port causes
    // no relogin.
    EditDevice(device.ID, device);
    if (DeviceLoginState(device.ID) != 2)
        Ping(device.ID, address);
}

void CDeviceRules::RememberLanSearchRecord(const Pelk_LanDeviceInfo& record)
{
    SetLanSearchResult(CConfigureHandle::LanDeviceKey(record), record);
}

bool CDeviceRules::GetLanSearchResult(const QString& key, Pelk_LanDeviceInfo& out) const
{
    static const QString zeros = QStringLiteral("000000000000");
    QMutexLocker lock(&m_lanMutex);
    if (key.contains(zeros)) {
        // An all-zero MAC part is treated as unknown and cut out, and the rest is searched for
        // inside the stored keys. For example, "SN1_000000000000" leaves "SN1_", which matches a
        // stored "SN1_A1B2C3D4E5F6". With several matches the first in key order is returned.
        QString rest = key;
        rest.remove(zeros);
        for (const auto& [stored, record] : m_lanResults) {
            if (stored.contains(rest)) {
                out = record;
                return true;
            }
        }
        return false;
    }
    auto found = m_lanResults.find(key);
    if (found == m_lanResults.end())
        return false;
    out = found->second;
    return true;
}

int CDeviceRules::CountLanResultsByAddress(const QString& ipv4) const
{
    QMutexLocker lock(&m_lanMutex);
    // Counts records, not distinct devices, by walking the whole table: the map is ordered by key
    // and the address is only a field of the record.
    return static_cast<int>(std::count_if(m_lanResults.begin(), m_lanResults.end(), [&](const auto& entry) {
        return FieldText(entry.second.ipAddress) == ipv4;
    }));
}

int CDeviceRules::CountLanResultsBySerial(const QString& serial) const
{
    QMutexLocker lock(&m_lanMutex);
    return static_cast<int>(std::count_if(m_lanResults.begin(), m_lanResults.end(), [&](const auto& entry) {
        return FieldText(entry.second.serialNumber) == serial;
    }));
}
