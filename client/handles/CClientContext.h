// CClientContext: the client library's shared state. It knows who is logged in and where that
// user's files live, holds the run-time state of devices and channels that modules share (its
// CDeviceRunState, the device records' run-time tables the modules are handed), keeps
// the media folders, runs the load pass that fills the stores on a login, and is the
// facade through which the exports reach the device, group, user and alarm stores. What adding,
// editing and removing a device means, and the LAN search results that move stored devices, are
// CDeviceRules': the modules reach them through this class's device records.
//
// Records handed out are copies made under the stores' locks.
//
// Parts that arrive later plug in without changing this class:
// - Device logins: SetDeviceServices() with the login module's and live-view handle's entry
//   points (queue a login, relogin, link check, close a device before removal ...). Until then
//   devices are stored but never logged in.
// - Further per-user stores (tours, views, record plans ...): AddUserStore() with a step number
//   (the order within the load pass, see LoadStep), an `open` run on each login with the new
//   data folder and account kind, and a `load` run by the load pass.
#pragma once

#include "handles/CDeviceRunState.h"
#include "handles/CLoggedInUser.h"
#include "base/core/CHeldEvents.h"
#include "base/core/CPartSource.h"
#include "base/core/CStoreSource.h"
#include "base/core/IAppReceiver.h"
#include "base/core/IEventSink.h"
#include "api/PelkClient.h"
#include "devices/CPtzPresetStore.h"
#include "devices/DeviceLoginServices.h"
#include "devices/IDeviceRecords.h"
#include "media/IRecordSettings.h"
#include "storage/CXmlAlarmLinkManager.h"
#include "storage/CXmlBackUpManager.h"
#include "storage/CXmlBackupPeriodTimeManager.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CAlarmManager;
class CAlarmSettingsCache;
class CDeviceInfoManager;
class CDeviceRules;
class CMessageHub;
class CUserInfoManager;

// The modules below are handed the parts they use as the interfaces IDeviceRecords,
// IRecordSettings and the PTZ preset store (the lifecycle builds their sources); they never
// include this header. The application thread hands it notification 8 (a login learned
// something about a device that its row must keep).
class CClientContext : public IDeviceRecords, public IRecordSettings, public IAppReceiver
{
public:
    // What the context uses: the message hub (the live-view windows an added device takes and
    // a removed one frees, and the events), and the stores a login may replace: devices and
    // groups, users, the alarm settings the load pass reads.
    struct Parts {
        CPartSource<CMessageHub> hub;
        CStoreSource<CDeviceInfoManager> devices;
        CStoreSource<CUserInfoManager> users;
        CStoreSource<CAlarmSettingsCache> alarmSettings;
        // The alarm store the settings cache reads and writes, opened with the user's stores.
        CStoreSource<CAlarmManager> alarms;
        // The device rules: the cloud devices a login brings are added by them, and the
        // removals and LAN results the modules report through the device records go to them.
        CPartSource<CDeviceRules> rules;
    };

    // Order of the steps of the load pass after a login.
    enum LoadStep {
        StepDevices = 1,  // groups, then devices, then the login module's link check
        StepProjects = 3, // view projects, tour projects
        StepXml = 4,      // alarm linkage, backup plans
        StepPaths = 5,    // media folders, record settings
        StepRecordPlans = 6,
        StepAlarms = 7, // alarm settings
    };

    struct UserStore {
        int step = StepProjects;
        std::function<void(const QString& dataDir, int accountKind)> open;
        std::function<void()> load;
    };

    using DeviceServices = DeviceLoginServices;

    static void AddUserStore(UserStore store);
    static void SetDeviceServices(DeviceServices services);
    // The login module's entry points of the moment (none while it does not run).
    static DeviceServices CurrentDeviceServices();

    // The context, created on first call with `parts` (the library start creates it).
    static CClientContext* GetInstance(const Parts& parts);
    static CClientContext* Existing();
    static void Release();

    // The logged-in account's kind (0 local, 1 cloud; 0 before any login).
    static int AccountKind();

    // ---- logged-in user and data folder
    // Sets the user and its data folder (no folder is made, no store is opened). False, and
    // nothing changes, for a name that cannot be a folder name (CLoggedInUser::IsSafeUserName).
    bool SetUser(const Pelk_UserInfo& user);
    Pelk_UserInfo GetUser() const;
    QString GetDataDir() const;

    // Logs `user` in as the current user: sets it, creates its folders (owner-only), opens the
    // per-user stores on its folder and runs the load pass before it returns. Waits for a pass
    // another thread runs first. `cloudDevices` are added (in memory) before the pass. False,
    // and nothing changes, when the user's name cannot be a folder name.
    bool SwitchUser(const Pelk_UserInfo& user, const std::vector<Pelk_DeviceInfo>& cloudDevices = {});

    int GetUserPower(int bit) const;

    // ---- load pass
    // Waits for a load pass another thread's login runs; true when none runs afterwards.
    bool WaitLoadAll(int timeoutMs);
    // Reads every store of the logged-in user, starts the link check and reports (3, 21).
    void LoadAll();
    QMutex& LoadMutex() { return m_loadMutex; }

    // ---- users (global store)
    int AddUser(const char* name, const char* password, int rights);
    int EditUser(const char* name, Pelk_UserInfo* user);
    bool RemoveUser(const char* name);
    bool GetUserByName(const char* name, Pelk_UserInfo& out) const;
    // When the user store could not be read, tells the caller which file and why (its failure
    // at the library's start came before any callback was there to hear it) and answers true.
    bool TellUnreadableUsers() const;
    bool GetFirstUser(Pelk_UserInfo& out);
    bool GetNextUser(Pelk_UserInfo& out);

    // ---- groups and devices
    bool GetDeviceInfo(int id, Pelk_DeviceInfo& out) const override;
    bool GetDeviceByName(const char* name, Pelk_DeviceInfo& out) const;
    bool GetDeviceById(const char* idText, Pelk_DeviceInfo& out) const;
    bool GetDeviceByCloudId(const char* cloudId, Pelk_DeviceInfo& out) const;
    bool GetFirstDevice(Pelk_DeviceInfo& out);
    bool GetNextDevice(Pelk_DeviceInfo& out);
    int GetDeviceCount() const;
    // Why the last add the device list's file refused was refused ("<file>: <reason>").
    QString GetDeviceAddFailure() const;
    std::vector<Pelk_DeviceInfo> GetDevices() const override;
    // A group's devices in id order into `out`, at most `capacity`; how many were copied.
    int GetGroupDevices(int groupId, Pelk_DeviceInfo* out, int capacity) const;
    std::vector<Pelk_DeviceGroupInfo> GetGroups() const;
    bool GetGroupInfo(int id, Pelk_DeviceGroupInfo& out) const;
    int AddGroup(Pelk_DeviceGroupInfo& group);
    bool RemoveGroup(int id);
    // Changes the held record's run-time fields in place (login handle and the like).
    bool ModifyDevice(int id, const std::function<void(Pelk_DeviceInfo&)>& change) override;
    // Writes the device's current record back to its row (after a login learned its channels).
    void SaveDevice(int id) override;
    void ReloadDevices();
    int ExportDevices(const QString& folder);
    // 0 when every line was a device; the number of refused lines when some were not; -1 when
    // the file is missing or unreadable, or the store takes no import (a cloud account, a
    // device file that is no database). After devices were added the list is read again.
    int ImportDevices(const QString& folder);

    // ---- device rules, as the modules reach them (CDeviceRules)
    void RemoveDeviceNow(int id) override;
    void ReportRemoveResult(int deviceId, int result) override;
    void SetLanSearchResult(const QString& key, const Pelk_LanDeviceInfo& record) override;
    bool GetLanSearchResult(const QString& key, Pelk_LanDeviceInfo& out) const override;
    void RememberLanSearchRecord(const Pelk_LanDeviceInfo& record) override;
    int CountLanResultsByAddress(const QString& ipv4) const override;

    // ---- run-time tables
    int GetDeviceLoginState(int id) const override;
    void SetDeviceLoginState(int id, int state) override;
    void RemoveDeviceLoginState(int id) override;
    int GetDeviceLossCause(int id) const override;
    void SetDeviceLossCause(int id, int why) override;
    void SetChannelOpenState(const QString& key, int open, int stream) override;
    bool GetChannelOpenState(const QString& key, int& open, int& stream) const;
    void SetDeviceChannelsOpenState(int id, int open, int stream) override;
    void SetChannelRecording(const QString& key, bool recording) override;
    bool GetChannelRecording(const QString& key) const;
    void SetDeviceConfigBlock(int id, const std::vector<uint8_t>& block) override;
    bool GetDeviceConfigBlock(int id, std::vector<uint8_t>& out) const;
    // The tables themselves, for the device rules.
    CDeviceRunState& RunState() { return m_runState; }

    // The PTZ presets, cruises and cruise run records of every channel (one store per process).
    CPtzPresetStore& PtzPresets() { return m_ptzPresets; }

    // ---- folders
    void LoadPaths();
    void SavePaths();
    QString GetCapturePath() const;
    QString GetDownloadPath() const;
    QString GetRecordPath() const override;
    void SetCapturePath(const QString& path);
    void SetDownloadPath(const QString& path);
    void SetRecordPath(const QString& path);

    // The XML side files loaded with the user's data.
    QMutex& AlarmLinkMutex() { return m_alarmLinkMutex; }
    CXmlAlarmLinkManager& AlarmLink() { return m_alarmLink; }

    // Raises an event through the caller's callback (when one is registered). Under an
    // EventHold of this thread the event waits until the outermost hold ends.
    void RaiseEvent(Pelk_Event event, int a, int b, int c, intptr_t p1 = 0, intptr_t p2 = 0, int d = 0) const
    {
        CHeldEvents::Raise(m_events, event, a, b, c, p1, p2, d);
    }

    // Declared before a library lock is taken, it holds back the events this thread raises
    // until the hold ends, after the lock is released: the caller's callback may call any
    // export, and one that needs the same lock would otherwise wait for itself.
    using EventHold = CHeldEvents::Hold;

    // ---- record options and screen division
    // The local-recording options (always the defaults: nothing changes them). 0.
    int GetRecordOptions(RecordOptions& out) const override;
    // The decoder screen division (1 or 4) a device reported; 0 while the device is not
    // logged in or reported none.
    void SetScreenDivision(int id, int division);
    int GetScreenDivision(int id) const;

    // ---- from the application thread
    int OnReply(const ModuleMessage& request, const ModuleMessage& reply) override;
    int OnNotify(const ModuleMessage& msg) override;

private:
    explicit CClientContext(Parts parts);
    ~CClientContext() override;
    std::shared_ptr<CDeviceInfoManager> Devices() const;
    // The user store, opened on first use with the installation's first administrator password.
    std::shared_ptr<CUserInfoManager> Users() const;

    const Parts m_parts;
    const CPartSource<IEventSink> m_events;
    void OpenUserStores(const QString& dataDir, int accountKind);

    CDeviceRunState m_runState;
    CPtzPresetStore m_ptzPresets;

    QMutex m_alarmLinkMutex;
    CXmlAlarmLinkManager m_alarmLink;
    CXmlBackUpManager m_backupPlan;
    CXmlBackupPeriodTimeManager m_backupPeriods;

    CLoggedInUser m_loggedIn;

    const RecordOptions m_recordOptions;

    mutable QMutex m_pathMutex;
    QString m_capturePath;
    QString m_recordPath;
    // The data folder whose config.ini the folders were read from: they are saved only there,
    // never over another user's (or over a user's before the load pass read them).
    QString m_pathsDataDir;
    QString m_downloadPath;

    QMutex m_loadMutex;
};
