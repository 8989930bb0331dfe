// CDeviceRules: what adding, editing and removing a stored device means beyond its row. An add
// checks and inserts in one step, asks the login module to log the device in and gives it an
// idle live-view window; an edit that changes how the device is reached logs it in again; a
// removal logs a logged-in device out first and forgets it only once the logout has ended. The
// LAN search results live here too, since a reply moves the stored device it names.
//
// The lifecycle builds it with its parts and releases it with the client context.
#pragma once

#include "handles/CDeviceRunState.h"
#include "base/core/CHeldEvents.h"
#include "base/core/CPartSource.h"
#include "base/core/CStoreSource.h"
#include "base/core/IEventSink.h"
#include "api/PelkClient.h"
#include "devices/DeviceLoginServices.h"

#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <map>
#include <set>
#include <vector>

class CDeviceInfoManager;
class CMessageHub;

class CDeviceRules
{
public:
    // What the rules use: the device store, the message hub (the live-view windows an added
    // device takes and a removed one frees, and the events), the run-time tables of the client
    // context, and the login module's entry points of the moment (none while it does not run).
    struct Parts {
        CStoreSource<CDeviceInfoManager> devices;
        CPartSource<CMessageHub> hub;
        CPartSource<CDeviceRunState> runState;
        std::function<DeviceLoginServices()> services;
    };

    explicit CDeviceRules(Parts parts);

    // The rules, created on first call with `parts` (ClientContext's companion in the lifecycle).
    static CDeviceRules* GetInstance(const Parts& parts);
    static void Release();

    // The new id, or -12 name in use, -13 address in use, -6 no such group, -100 the store
    // is full, -1 a text holds a control character, -53 the file took no row (why: the
    // store's addFailure()), 0 no store. The checks and the
    // insert are one step: adds running at once never both pass them.
    int AddDevice(Pelk_DeviceInfo& device);
    // 0 done; -1 another device has the name; -2 no such device; -3 the store refused (also
    // for a text holding a control character). Only the stored fields change.
    int EditDevice(int id, const Pelk_DeviceInfo& device);
    // Forgets the device at once: its row, the windows kept for it, its run-time state.
    void RemoveDeviceNow(int id);
    // 0 removed (was not logged in), 1 logged out and removed, -1 the logout failed (kept),
    // -2 no such device, -4 no answer to the logout within 5 s (kept).
    int RemoveDevice(int id);
    // True when removed; a device whose logout fails or does not answer within 5 s stays.
    bool RemoveDeviceById(const char* idText);
    bool RemoveAllDevices();
    // Called by the login module when the logout a removal asked for has ended.
    void ReportRemoveResult(int deviceId, int result);
    bool SetAutoModifyIP(bool enable);

    // What a LAN search last saw of each device, by its key (serial number, '_', MAC).
    // Remembers the record. A stored device with that key (its id string) follows the record:
    // its address and port become the record's (its name too, when the name was its address),
    // it is saved, and when not logged in it is pinged and queued for login. A device the
    // operator added by address (login type 0) is never moved by a LAN reply: the record is
    // remembered, the device keeps the address it was given.
    void SetLanSearchResult(const QString& key, const Pelk_LanDeviceInfo& record);
    // True when found. A key containing "000000000000" matches any stored key containing
    // what is left of it.
    bool GetLanSearchResult(const QString& key, Pelk_LanDeviceInfo& out) const;
    // SetLanSearchResult under the record's key (CConfigureHandle::LanDeviceKey).
    void RememberLanSearchRecord(const Pelk_LanDeviceInfo& record);
    // How many remembered records carry this IPv4 address text (more than one: an address clash).
    int CountLanResultsByAddress(const QString& ipv4) const;
    int CountLanResultsBySerial(const QString& serial) const;

private:
    using EventHold = CHeldEvents::Hold;

    DeviceLoginServices Services() const;
    bool GetDeviceInfo(int id, Pelk_DeviceInfo& out) const;
    bool GetDeviceById(const char* idText, Pelk_DeviceInfo& out) const;
    std::vector<Pelk_DeviceInfo> GetDevices() const;
    int DeviceLoginState(int id) const;
    int WaitForRemoval(int id, int timeoutMs);
    void Ping(int id, const QString& address);

    const Parts m_parts;
    const CPartSource<IEventSink> m_events;

    mutable QMutex m_lanMutex;
    std::map<QString, Pelk_LanDeviceInfo> m_lanResults;

    // One waiter per device being removed; the login module's answer is matched by device id.
    QMutex m_removeMutex;
    QWaitCondition m_removeDone;
    std::map<int, int> m_removeResults; // device id -> result, present once answered
    std::multiset<int> m_removeWaiting; // device ids whose removals wait for their answer
};
