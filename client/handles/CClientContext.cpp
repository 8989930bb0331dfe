#include "handles/CClientContext.h"
#include "handles/CDeviceRules.h"

#include "base/util/CBaseFolder.h"
#include "base/core/CComponentRegistry.h"
#include "base/core/CMessageHub.h"
#include "base/util/CWriteLogThread.h"
#include "base/core/IAppReceiver.h"
#include "base/util/PathUtils.h"
#include "base/util/TextUtils.h"
#include "base/settings/CDataFile.h"
#include "base/settings/ConfigKeys.h"
#include "devices/CLoginDeviceMdl.h"
#include "storage/CAlarmManager.h"
#include "storage/CAlarmSettingsCache.h"
#include "storage/CDeviceInfoManager.h"
#include "storage/CSqlStore.h"
#include "storage/CUserFolderPaths.h"
#include "storage/CUserInfoManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

std::atomic<CClientContext*> g_context{nullptr};

QMutex g_hookMutex;
std::vector<CClientContext::UserStore>& UserStores()
{
    static std::vector<CClientContext::UserStore> stores;
    return stores;
}
CClientContext::DeviceServices& Services()
{
    static CClientContext::DeviceServices services;
    return services;
}

CClientContext::DeviceServices CurrentServices()
{
    QMutexLocker lock(&g_hookMutex);
    return Services();
}

// The error log's fixed lines. They never carry a password.
void AppendErrorLog(const QString& line)
{
    CWriteLogThread::Log(line);
}

} // namespace

std::shared_ptr<CDeviceInfoManager> CClientContext::Devices() const
{
    return m_parts.devices.Get();
}

std::shared_ptr<CUserInfoManager> CClientContext::Users() const
{
    auto users = m_parts.users.Get();
    if (users)
        return users;
    // The administrator's first password is a setting of the installation; it is used only
    // when the user file is created.
    const QSettings settings(CDataFile::SettingsFileName(CBaseFolder::ConfigFile()), QSettings::IniFormat);
    QString adminPassword = ConfigKey::InitialAdminPassword.Read(settings);
    // A key left blank is a key not set, never an administrator without a password.
    if (adminPassword.isEmpty())
        adminPassword = ConfigKey::InitialAdminPassword.DefaultValue();
    if (!CUserInfoManager::PasswordFits(adminPassword))
        AppendErrorLog(QStringLiteral("%1 refused: longer than %2 bytes; the administrator is created only with a "
                                      "password that fits")
                           .arg(ConfigKey::InitialAdminPassword.Key())
                           .arg(sizeof(Pelk_UserInfo::Password) - 1));
    return CUserInfoManager::openInstance(CBaseFolder::Path(), adminPassword);
}

// ---- singleton and hooks

void CClientContext::AddUserStore(UserStore store)
{
    QMutexLocker lock(&g_hookMutex);
    UserStores().push_back(std::move(store));
}

void CClientContext::SetDeviceServices(DeviceServices services)
{
    QMutexLocker lock(&g_hookMutex);
    Services() = std::move(services);
}

CClientContext::DeviceServices CClientContext::CurrentDeviceServices()
{
    return CurrentServices();
}

CClientContext* CClientContext::GetInstance(const Parts& parts)
{
    static QMutex creation;
    if (CClientContext* context = g_context.load())
        return context;
    EventHold hold; // a damaged user file is reported once the context is there
    QMutexLocker lock(&creation);
    if (!g_context.load())
        g_context.store(new CClientContext(parts));
    return g_context.load();
}

CClientContext* CClientContext::Existing()
{
    return g_context.load();
}

void CClientContext::Release()
{
    delete g_context.exchange(nullptr);
}

int CClientContext::OnReply(const ModuleMessage&, const ModuleMessage&)
{
    return 0;
}

int CClientContext::OnNotify(const ModuleMessage& msg)
{
    if (msg.code == NOTE_DEVICE_RECORD_CHANGED)
        SaveDevice(msg.GetInt(Slot::Device));
    return 0;
}

int CClientContext::AccountKind()
{
    return CLoggedInUser::CurrentAccountKind();
}

CClientContext::CClientContext(Parts parts)
    : m_parts(std::move(parts)), m_events([hub = m_parts.hub]() -> IEventSink* { return hub.Get(); })
{
    // The reporter outlives the context: it keeps the sink's source, never the context.
    CSqlStore::SetFailureReporter([events = m_events](const QString& logLine, const QString& errorText) {
        if (!logLine.isEmpty())
            AppendErrorLog(logLine);
        if (!errorText.isEmpty())
            CHeldEvents::RaiseText(events, PELK_EVENT_OPERATOR_MESSAGE, errorText.toUtf8());
    });
    // The global user store opens with the library, before any login.
    if (auto users = Users())
        users->readAllUsers();
}

CClientContext::~CClientContext()
{
    SavePaths();
    // The account kind is the process's: a context made after this one starts before any login.
    m_loggedIn.Clear();
}

// ---- user and data folder

bool CClientContext::SetUser(const Pelk_UserInfo& user)
{
    return m_loggedIn.SetUser(user);
}

Pelk_UserInfo CClientContext::GetUser() const
{
    return m_loggedIn.User();
}

QString CClientContext::GetDataDir() const
{
    return m_loggedIn.DataDir();
}

int CClientContext::GetUserPower(int bit) const
{
    if (bit < 0 || bit > 31)
        return 0;
    return (static_cast<uint32_t>(GetUser().Right) >> bit) & 1u;
}

void CClientContext::OpenUserStores(const QString& dataDir, int accountKind)
{
    CDeviceInfoManager::openInstance(dataDir, accountKind);
    CAlarmManager::openInstance(dataDir);
    CAlarmSettingsCache::openInstance(m_parts.alarms);
    std::vector<UserStore> stores;
    {
        QMutexLocker lock(&g_hookMutex);
        stores = UserStores();
    }
    for (const UserStore& store : stores) {
        if (store.open)
            store.open(dataDir, accountKind);
    }
}

bool CClientContext::SwitchUser(const Pelk_UserInfo& user, const std::vector<Pelk_DeviceInfo>& cloudDevices)
{
    if (CLoggedInUser::DataFolderFor(user).isEmpty())
        return false;
    EventHold hold; // a store that fails to open reports it after the load lock is released
    // No pass of another thread's login may run while its stores are replaced.
    QMutexLocker loadLock(&m_loadMutex);
    if (!SetUser(user))
        return false;
    const QString dataDir = GetDataDir();
    const QString base = CBaseFolder::Path();
    MakeOwnerOnlyFolder(base + QStringLiteral("/data"));
    MakeOwnerOnlyFolder(QFileInfo(dataDir).absolutePath());
    MakeOwnerOnlyFolder(dataDir);
    m_runState.ClearLoginStates();
    m_runState.ClearChannelOpenStates();
    OpenUserStores(dataDir, user.accountKind);
    loadLock.unlock();
    if (CDeviceRules* rules = m_parts.rules.Get()) {
        for (Pelk_DeviceInfo device : cloudDevices)
            rules->AddDevice(device);
    }
    // The stores are read before the login returns: a caller builds its lists of groups,
    // devices, tours and views right after it, and an unread store lists nothing. The pass
    // reads local files only; the devices are logged in later, by the login module's threads.
    LoadAll();
    return true;
}

// ---- load pass

bool CClientContext::WaitLoadAll(int timeoutMs)
{
    if (!m_loadMutex.tryLock(timeoutMs))
        return false;
    m_loadMutex.unlock();
    return true;
}

void CClientContext::LoadAll()
{
    std::vector<UserStore> stores;
    {
        QMutexLocker lock(&g_hookMutex);
        stores = UserStores();
    }
    EventHold hold; // (3, 21) and the steps' reports reach the caller without the load lock held
    auto runSteps = [&stores](int step) {
        for (const UserStore& store : stores) {
            if (store.step == step && store.load)
                store.load();
        }
    };
    {
        QMutexLocker lock(&m_loadMutex);
        if (auto devices = Devices()) {
            devices->readAllGroups();
            devices->readAllDevices();
            Pelk_DeviceInfo first;
            devices->getFirstDeviceInfo(first);
        }
        if (auto start = CurrentServices().startLinkCheck)
            start();
        runSteps(StepDevices);
        runSteps(StepProjects);
        const QString dataDir = GetDataDir();
        {
            QMutexLocker linkLock(&m_alarmLinkMutex);
            m_alarmLink.loadFile(QFile::encodeName(dataDir + QStringLiteral("/alarmlink.xml")).constData());
        }
        m_backupPlan.loadFile(QFile::encodeName(dataDir + QStringLiteral("/backup.xml")).constData());
        m_backupPeriods.loadFile(QFile::encodeName(dataDir + QStringLiteral("/backupPeriod.xml")).constData());
        runSteps(StepXml);
        LoadPaths();
        runSteps(StepPaths);
        runSteps(StepRecordPlans);
        if (auto cache = m_parts.alarmSettings.Get())
            cache->load();
        runSteps(StepAlarms);
    }
    RaiseEvent(PELK_EVENT_USER_DATA_LOADED, -1, -1, -1);
}

// ---- users

int CClientContext::AddUser(const char* name, const char* password, int rights)
{
    Pelk_UserInfo user;
    CopyTextBounded(name, user.Name);
    CopyTextBounded(password, user.Password);
    user.Type = 1;
    user.Right = rights;
    auto users = Users();
    return users ? users->addUser(user) : 0;
}

int CClientContext::EditUser(const char* name, Pelk_UserInfo* user)
{
    auto users = Users();
    Pelk_UserInfo held;
    if (!users || !users->getUserInfoByName(name, held))
        return PELK_ERR_NO_SUCH_USER;
    if (!user)
        return PELK_ERR_INVALID_PARAM;
    const QString oldName = FieldText(held.Name);
    const QString newName = FieldText(user->Name);
    if (newName == oldName)
        return users->editUser(held.ID, *user);

    // The user's data (devices, views, settings) lies in a folder named after the user and
    // moves with the name. The logged-in user's stores hold their files open there, so that
    // user keeps the name while logged in.
    Pelk_UserInfo other;
    if (users->getUserInfoByName(newName.toUtf8().constData(), other))
        return -2;
    const Pelk_UserInfo loggedIn = m_loggedIn.User();
    if (loggedIn.accountKind == CLoggedInUser::LocalAccount && loggedIn.ID == held.ID)
        return PELK_ERR_INVALID_PARAM;
    Pelk_UserInfo renamed = held;
    CopyTextBounded(user->Name, renamed.Name);
    const QString oldFolder = CLoggedInUser::DataFolderFor(held);
    const QString newFolder = CLoggedInUser::DataFolderFor(renamed);
    if (newFolder.isEmpty())
        return PELK_ERR_INVALID_PARAM;
    // A folder of the new name is another user's data left behind: taking it over would give
    // this user those files, and merging would mix the two.
    if (QFileInfo::exists(newFolder) || QFileInfo(newFolder).isSymLink())
        return PELK_ERR_FOLDER_EXISTS;
    const bool moving = !oldFolder.isEmpty() && QFileInfo::exists(oldFolder);
    if (moving && !QDir().rename(oldFolder, newFolder))
        return PELK_ERR_INVALID_PARAM;
    const int result = users->editUser(held.ID, *user);
    if (result < 0 && moving)
        QDir().rename(newFolder, oldFolder);
    if (result < 0 || !moving)
        return result;
    const QStringList unwritten = CUserFolderPaths::Carry(oldFolder, newFolder);
    if (!unwritten.isEmpty()) {
        const QString text =
            QStringLiteral("The user \"%1\" is now \"%2\", but these files still name the old "
                           "folder %3: %4")
                .arg(oldName, newName, QDir::toNativeSeparators(oldFolder), unwritten.join(QStringLiteral("; ")));
        CWriteLogThread::Log(text);
        CHeldEvents::RaiseText(m_events, PELK_EVENT_OPERATOR_MESSAGE, text.toUtf8());
    }
    return result;
}

bool CClientContext::RemoveUser(const char* name)
{
    auto users = Users();
    Pelk_UserInfo held;
    if (!users || !users->getUserInfoByName(name, held) || !users->removeUser(name))
        return false;
    // The user's data (devices with their passwords, views, settings) goes with the user: a
    // user added later under the same name starts empty instead of inheriting it. The logged-in
    // user's stores hold their files open there, so that user's folder stays.
    const Pelk_UserInfo loggedIn = m_loggedIn.User();
    const bool inUse = loggedIn.accountKind == CLoggedInUser::LocalAccount && loggedIn.ID == held.ID;
    const QString folder = CLoggedInUser::DataFolderFor(held);
    if (!inUse && !folder.isEmpty() && QFileInfo(folder).isDir())
        QDir(folder).removeRecursively();
    return true;
}

bool CClientContext::GetUserByName(const char* name, Pelk_UserInfo& out) const
{
    auto users = Users();
    return users && users->getUserInfoByName(name, out);
}

bool CClientContext::TellUnreadableUsers() const
{
    auto users = Users();
    if (!users || users->OpenError().isEmpty())
        return false;
    CHeldEvents::RaiseText(m_events, PELK_EVENT_OPERATOR_MESSAGE, users->OpenError().toUtf8());
    return true;
}

bool CClientContext::GetFirstUser(Pelk_UserInfo& out)
{
    auto users = Users();
    return users && users->getFirstUser(out);
}

bool CClientContext::GetNextUser(Pelk_UserInfo& out)
{
    auto users = Users();
    return users && users->getNextUser(out);
}

// ---- groups and devices (facade)

bool CClientContext::GetDeviceInfo(int id, Pelk_DeviceInfo& out) const
{
    auto devices = Devices();
    return devices && devices->getDeviceInfo(id, out);
}

bool CClientContext::GetDeviceByName(const char* name, Pelk_DeviceInfo& out) const
{
    auto devices = Devices();
    return name && devices && devices->getDeviceInfoByName(QString::fromUtf8(name), out);
}

bool CClientContext::GetDeviceById(const char* idText, Pelk_DeviceInfo& out) const
{
    auto devices = Devices();
    return devices && devices->getDeviceInfoByID(idText, out);
}

bool CClientContext::GetDeviceByCloudId(const char* cloudId, Pelk_DeviceInfo& out) const
{
    auto devices = Devices();
    return cloudId && devices && devices->getDeviceInfoByCloudID(QString::fromUtf8(cloudId), out);
}

bool CClientContext::GetFirstDevice(Pelk_DeviceInfo& out)
{
    auto devices = Devices();
    return devices && devices->getFirstDeviceInfo(out);
}

bool CClientContext::GetNextDevice(Pelk_DeviceInfo& out)
{
    auto devices = Devices();
    return devices && devices->getNextDeviceInfo(out);
}

int CClientContext::GetDeviceCount() const
{
    auto devices = Devices();
    return devices ? devices->deviceCount() : 0;
}

QString CClientContext::GetDeviceAddFailure() const
{
    auto devices = Devices();
    return devices ? devices->addFailure() : QString();
}

std::vector<Pelk_DeviceInfo> CClientContext::GetDevices() const
{
    auto devices = Devices();
    return devices ? devices->devices() : std::vector<Pelk_DeviceInfo>();
}

int CClientContext::GetGroupDevices(int groupId, Pelk_DeviceInfo* out, int capacity) const
{
    auto devices = Devices();
    return devices ? devices->groupDevices(groupId, out, capacity) : 0;
}

std::vector<Pelk_DeviceGroupInfo> CClientContext::GetGroups() const
{
    auto devices = Devices();
    return devices ? devices->groups() : std::vector<Pelk_DeviceGroupInfo>();
}

bool CClientContext::GetGroupInfo(int id, Pelk_DeviceGroupInfo& out) const
{
    auto devices = Devices();
    return devices && devices->getGroupInfo(id, out);
}

int CClientContext::AddGroup(Pelk_DeviceGroupInfo& group)
{
    auto devices = Devices();
    return devices ? devices->addGroup(group) : 0;
}

bool CClientContext::RemoveGroup(int id)
{
    auto devices = Devices();
    return devices && devices->deleteGroup(id);
}

bool CClientContext::ModifyDevice(int id, const std::function<void(Pelk_DeviceInfo&)>& change)
{
    auto devices = Devices();
    return devices && devices->modifyDevice(id, change);
}

void CClientContext::SaveDevice(int id)
{
    auto devices = Devices();
    Pelk_DeviceInfo device;
    if (devices && devices->getDeviceInfo(id, device))
        devices->updateDevice(device);
}

void CClientContext::ReloadDevices()
{
    if (auto devices = Devices()) {
        devices->readAllDevices();
        Pelk_DeviceInfo first;
        devices->getFirstDeviceInfo(first);
    }
    if (auto start = CurrentServices().startLinkCheck)
        start();
}

int CClientContext::ExportDevices(const QString& folder)
{
    auto devices = Devices();
    return devices ? devices->exportDevicesDB(folder) : -1;
}

int CClientContext::ImportDevices(const QString& folder)
{
    auto devices = Devices();
    if (!devices)
        return -1;
    int refused = 0;
    int added = devices->importDevicesDB(folder, &refused);
    if (added < 0)
        return -1;
    AppendErrorLog(QStringLiteral("import devices: %1 added, %2 line(s) refused").arg(added).arg(refused));
    if (added > 0)
        ReloadDevices(); // the imported devices show, and log in, without a new login
    return refused;
}

// ---- device rules (CDeviceRules): the modules reach them through the device records

void CClientContext::RemoveDeviceNow(int id)
{
    if (CDeviceRules* rules = m_parts.rules.Get())
        rules->RemoveDeviceNow(id);
}

void CClientContext::ReportRemoveResult(int deviceId, int result)
{
    if (CDeviceRules* rules = m_parts.rules.Get())
        rules->ReportRemoveResult(deviceId, result);
}

void CClientContext::SetLanSearchResult(const QString& key, const Pelk_LanDeviceInfo& record)
{
    if (CDeviceRules* rules = m_parts.rules.Get())
        rules->SetLanSearchResult(key, record);
}

void CClientContext::RememberLanSearchRecord(const Pelk_LanDeviceInfo& record)
{
    if (CDeviceRules* rules = m_parts.rules.Get())
        rules->RememberLanSearchRecord(record);
}

bool CClientContext::GetLanSearchResult(const QString& key, Pelk_LanDeviceInfo& out) const
{
    CDeviceRules* rules = m_parts.rules.Get();
    return rules && rules->GetLanSearchResult(key, out);
}

int CClientContext::CountLanResultsByAddress(const QString& ipv4) const
{
    CDeviceRules* rules = m_parts.rules.Get();
    return rules ? rules->CountLanResultsByAddress(ipv4) : 0;
}

// ---- run-time tables (CDeviceRunState)

int CClientContext::GetDeviceLoginState(int id) const
{
    return m_runState.GetDeviceLoginState(id);
}

void CClientContext::SetDeviceLoginState(int id, int state)
{
    m_runState.SetDeviceLoginState(id, state);
}

void CClientContext::RemoveDeviceLoginState(int id)
{
    m_runState.RemoveDeviceLoginState(id);
}

int CClientContext::GetDeviceLossCause(int id) const
{
    return m_runState.GetDeviceLossCause(id);
}

void CClientContext::SetDeviceLossCause(int id, int why)
{
    m_runState.SetDeviceLossCause(id, why);
}

void CClientContext::SetChannelOpenState(const QString& key, int open, int stream)
{
    m_runState.SetChannelOpenState(key, open, stream);
}

bool CClientContext::GetChannelOpenState(const QString& key, int& open, int& stream) const
{
    return m_runState.GetChannelOpenState(key, open, stream);
}

void CClientContext::SetDeviceChannelsOpenState(int id, int open, int stream)
{
    m_runState.SetDeviceChannelsOpenState(id, open, stream);
}

void CClientContext::SetChannelRecording(const QString& key, bool recording)
{
    m_runState.SetChannelRecording(key, recording);
}

bool CClientContext::GetChannelRecording(const QString& key) const
{
    return m_runState.GetChannelRecording(key);
}

void CClientContext::SetDeviceConfigBlock(int id, const std::vector<uint8_t>& block)
{
    m_runState.SetDeviceConfigBlock(id, block);
}

bool CClientContext::GetDeviceConfigBlock(int id, std::vector<uint8_t>& out) const
{
    return m_runState.GetDeviceConfigBlock(id, out);
}

// ---- record options and screen division

int CClientContext::GetRecordOptions(RecordOptions& out) const
{
    out = m_recordOptions;
    return 0;
}

void CClientContext::SetScreenDivision(int id, int division)
{
    m_runState.SetScreenDivision(id, division);
}

int CClientContext::GetScreenDivision(int id) const
{
    if (GetDeviceLoginState(id) != 2)
        return 0;
    return m_runState.ScreenDivision(id);
}

// ---- folders

void CClientContext::LoadPaths()
{
    const QString dataDir = GetDataDir();
    QString folder = dataDir;
    if (folder.isEmpty())
        folder = CBaseFolder::Path();
    const QSettings settings(CDataFile::SettingsFileName(ConfigKey::FileIn(folder)), QSettings::IniFormat);
    QString capture = ConfigKey::PathCapture.Read(settings);
    QString download = ConfigKey::PathDownload.Read(settings);
    // The record folder has no default: manual recordings without a folder of their own are
    // refused until one is set.
    const QString record = ConfigKey::PathRecord.Read(settings);
    if (capture.isEmpty()) {
        capture = folder + QStringLiteral("/pictures");
        QDir().mkpath(capture);
    }
    if (download.isEmpty()) {
        download = folder + QStringLiteral("/downloads");
        QDir().mkpath(download);
    }
    QMutexLocker lock(&m_pathMutex);
    m_capturePath = capture;
    m_downloadPath = download;
    m_recordPath = record;
    m_pathsDataDir = dataDir;
}

void CClientContext::SavePaths()
{
    QString folder = GetDataDir();
    if (folder.isEmpty())
        return; // nothing chosen before a login; the base folder's settings stay untouched
    QMutexLocker lock(&m_pathMutex);
    if (folder != m_pathsDataDir)
        return; // the folders held are not this user's yet
    if (!CDataFile::MakeOwnerOnlyRegular(ConfigKey::FileIn(folder)))
        return; // a device or a pipe under the settings' name is never written
    QSettings settings(ConfigKey::FileIn(folder), QSettings::IniFormat);
    ConfigKey::PathCapture.Write(settings, m_capturePath);
    ConfigKey::PathRecord.Write(settings, m_recordPath);
    ConfigKey::PathDownload.Write(settings, m_downloadPath);
}

QString CClientContext::GetCapturePath() const
{
    QMutexLocker lock(&m_pathMutex);
    return m_capturePath;
}

QString CClientContext::GetDownloadPath() const
{
    QMutexLocker lock(&m_pathMutex);
    return m_downloadPath;
}

QString CClientContext::GetRecordPath() const
{
    QMutexLocker lock(&m_pathMutex);
    return m_recordPath;
}

void CClientContext::SetCapturePath(const QString& path)
{
    QMutexLocker lock(&m_pathMutex);
    m_capturePath = path;
}

void CClientContext::SetDownloadPath(const QString& path)
{
    QMutexLocker lock(&m_pathMutex);
    m_downloadPath = path;
}

void CClientContext::SetRecordPath(const QString& path)
{
    // Recordings and their index name the folder whole; a relative one would mean another
    // folder for every working folder the program is started from.
    const QString folder =
        !path.isEmpty() && QDir::isRelativePath(path) ? QDir::current().absoluteFilePath(path) : path;
    QMutexLocker lock(&m_pathMutex);
    m_recordPath = folder;
}
