#include "devices/CLoginDeviceMdl.h"

#include "devices/CIcmpPing.h"
#include "devices/ISocketInterFace.h"

#include "devices/IDeviceRecords.h"
#include "base/core/CHeldEvents.h"
#include "base/core/CMessageHub.h"
#include "base/core/CComponentRegistry.h"
#include "api/PelkClient.h"
#include "base/util/TextUtils.h"

#include <QDate>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QReadWriteLock>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <limits>

Q_LOGGING_CATEGORY(lcLogin, "pelk.devices.login", QtInfoMsg)

namespace {

// The module the connections' callbacks reach. Callbacks hold the read lock while they run,
// so the destructor (write lock) knows none is still inside the module.
QReadWriteLock g_instanceLock(QReadWriteLock::Recursive);
CLoginDeviceMdl* g_instance = nullptr;
std::atomic<CLoginDeviceMdl::CloseDevice> g_closeDevice{nullptr};
std::atomic<CLoginDeviceMdl::ServicesSink> g_servicesSink{nullptr};

void OfferServices(DeviceLoginServices services)
{
    if (const CLoginDeviceMdl::ServicesSink sink = g_servicesSink.load())
        sink(std::move(services));
}

// The user value handed to a connection: a token naming the module and the connection's vendor,
// never a pointer to the module. Every vendor's SDK numbers its logins from 1, so a login handle
// names a device only together with the vendor whose connection reported it.
constexpr intptr_t kCallbackTokenBase = intptr_t{MODULE_LOGIN} << 8;

void* CallbackToken(int vendor)
{
    return reinterpret_cast<void*>(kCallbackTokenBase | vendor);
}

// The vendor of a token this module handed out, or -1.
int VendorOfToken(void* user)
{
    const intptr_t token = reinterpret_cast<intptr_t>(user);
    return (token & ~intptr_t{0xff}) == kCallbackTokenBase ? static_cast<int>(token & 0xff) : -1;
}

template <typename Fn>
void WithInstance(Fn fn)
{
    QReadLocker lock(&g_instanceLock);
    if (g_instance)
        fn(*g_instance);
}

ISocketInterFace* ConnectionFor(const Pelk_DeviceInfo& device)
{
    return ISocketInterFace::GetSocketInterFace(device.DeviceType, device.Vendor);
}

bool HasText(const char* field, std::size_t size)
{
    return size > 0 && strnlen(field, size) > 0;
}

// Seconds since 1970 of a device's local date and time, or -1 when a field is out of range or
// the moment does not fit the notification's 32-bit time.
int64_t AlarmTime(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1970 || year > 2038 || !QDate::isValid(year, month, day) || hour < 0 || hour > 23 || minute < 0
        || minute > 59 || second < 0 || second > 59)
        return -1;
    struct tm parts = {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    const int64_t time = static_cast<int64_t>(std::mktime(&parts));
    return time >= 0 && time <= std::numeric_limits<int32_t>::max() ? time : -1;
}

} // namespace

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase* owner, Parts parts, bool startWorkers)
    : CProcessBase(owner, false), m_records(std::move(parts.records)), m_events(std::move(parts.events))
{
    for (CMyThread& worker : m_reloginThreads)
        worker.SetThreadFunc(&CLoginDeviceMdl::ReloginThreadProc, this);
    m_alarmThread.SetThreadFunc(&CLoginDeviceMdl::AlarmThreadProc, this);
    m_checkLinkThread.SetThreadFunc(&CLoginDeviceMdl::CheckLinkThreadProc, this);
    {
        QWriteLocker lock(&g_instanceLock);
        g_instance = this;
    }
    InstallCallbacks(true);

    DeviceLoginServices services;
    services.ping = [](const QString& address, int timeoutMs) { return PingHost(address, timeoutMs); };
    services.queueLogin = [](int id) { WithInstance([id](CLoginDeviceMdl& m) { m.QueueLogin(id); }); };
    services.queueRelogin = [](int id) { WithInstance([id](CLoginDeviceMdl& m) { m.QueueRelogin(id); }); };
    services.reloginDevice = [](int id) { WithInstance([id](CLoginDeviceMdl& m) { m.ReloginDevice(id); }); };
    services.startLinkCheck = [] { WithInstance([](CLoginDeviceMdl& m) { m.StartCheckLinkThread(); }); };
    services.setAutoModifyIP = [](bool enable) {
        bool done = false;
        WithInstance([&](CLoginDeviceMdl& m) {
            m.SetAutoModifyIP(enable);
            done = true;
        });
        return done;
    };
    // The live-view handle ends the device's previews and talk; once the previews are stopped
    // this module logs the device out on its own thread and reports the result.
    services.closeDevice = [](int id) {
        const CloseDevice close = g_closeDevice.load();
        return close && close(id);
    };
    OfferServices(std::move(services));

    if (!startWorkers)
        return;
    m_reloginStop.store(false);
    for (CMyThread& worker : m_reloginThreads)
        worker.start(QThread::InheritPriority);
    m_alarmStop.store(false);
    m_alarmThread.start(QThread::InheritPriority);
}

CLoginDeviceMdl::~CLoginDeviceMdl()
{
    qCDebug(lcLogin) << "RegisterAllCallback before";
    InstallCallbacks(false);
    OfferServices({});
    {
        // Waits for callbacks still running on SDK threads.
        QWriteLocker lock(&g_instanceLock);
        if (g_instance == this)
            g_instance = nullptr;
    }
    qCDebug(lcLogin) << "StopReloginThread() before";
    {
        QMutexLocker lock(&m_listMutex);
        m_reloginStop.store(true);
        m_reloginWake.wakeAll();
        // A permit for each worker: one given before the pacing worker sleeps wakes it at once.
        m_paceStop.release(kReloginWorkers);
    }
    for (CMyThread& worker : m_reloginThreads)
        worker.wait();
    qCDebug(lcLogin) << "StopAlarmThread() before";
    {
        QMutexLocker lock(&m_alarmMutex);
        m_alarmStop.store(true);
        m_alarmWake.wakeAll();
    }
    m_alarmThread.wait();
    qCDebug(lcLogin) << "StopCheckAllDevLinkStatus() before";
    m_checkLinkStop.store(true);
    m_checkLinkThread.wait();
    // The module thread itself is stopped by the router before the module is deleted; a
    // module deleted without a router stops it here.
    if (!StopThread(-1))
        WaitUntilEnded();
}

void CLoginDeviceMdl::Register(Parts parts)
{
    CComponentRegistry::SetModuleFactory(MODULE_LOGIN, [parts](CProcessBase* owner) -> std::unique_ptr<CProcessBase> {
        return std::make_unique<CLoginDeviceMdl>(owner, parts);
    });
}

void CLoginDeviceMdl::RegisterServices()
{
    CComponentRegistry::Service maker;
    maker.stage = CComponentRegistry::Stage::Backend;
    maker.start = [] { ISocketInterFace::GetSocketInterFace(0, PELK_VENDOR_MAKER); };
    maker.release = [] { ISocketInterFace::ReleaseSocketInterFace(0, PELK_VENDOR_MAKER); };
    CComponentRegistry::AddService(std::move(maker));
}

void CLoginDeviceMdl::SetCloseDevice(CloseDevice close)
{
    g_closeDevice.store(close);
}

void CLoginDeviceMdl::SetServicesSink(ServicesSink sink)
{
    g_servicesSink.store(sink);
}

CLoginDeviceMdl* CLoginDeviceMdl::Instance()
{
    QReadLocker lock(&g_instanceLock);
    return g_instance;
}

void CLoginDeviceMdl::InstallCallbacks(bool install)
{
    // Every connection that reports disconnects and alarms is told (a lost device of one that
    // was not would stay "online" for ever).
    for (const Pelk_VendorAbilities& row : kPelkVendors) {
        if (!(row.abilities & PELK_CAN_REPORT_EVENTS))
            continue;
        const int vendor = row.code;
        // Connections are created on demand; at shut-down only existing ones are told.
        ISocketInterFace* connection = install ? ISocketInterFace::GetSocketInterFace(0, vendor)
                                               : ISocketInterFace::ExistingSocketInterFace(vendor);
        if (!connection)
            continue;
        connection->SetMessageCallback(1, nullptr, install ? &CLoginDeviceMdl::OnConnectionEvent : nullptr,
                                       install ? CallbackToken(vendor) : nullptr);
        connection->SetMessageCallback(0, install ? &CLoginDeviceMdl::OnDeviceMessage : nullptr, nullptr,
                                       install ? CallbackToken(vendor) : nullptr);
    }
}

// ---- messages

int CLoginDeviceMdl::HandleRequest(const ModuleMessage& msg)
{
    switch (msg.code) {
    case REQ_LOGIN_DEVICE: {
        const int deviceId = msg.GetInt(Slot::Device);
        bool changed = false;
        const int result = LoginDevice(deviceId, changed);
        if (changed) {
            ModuleMessage note;
            note.code = NOTE_DEVICE_RECORD_CHANGED;
            note.direction = MSG_NOTIFY;
            note.SetInt(Slot::Device, deviceId);
            PostToApp(note);
        }
        if (result == 0 || result == 1) {
            Reply(msg, result);
            PostDeviceState(deviceId, MODULE_APP, 0);
            return 0;
        }
        return result;
    }
    case REQ_REMOVE_DEVICE: {
        IDeviceRecords* context = m_records.Get();
        const int deviceId = msg.GetInt(Slot::Device);
        if (!context)
            return -1;
        const int state = context->GetDeviceLoginState(deviceId);
        if (state != 0 && state != 3)
            return -1;
        // The context's removal may call back into the lists, so their mutex is not held
        // across it; the id leaves the lists afterwards.
        context->RemoveDeviceNow(deviceId);
        QMutexLocker lock(&m_listMutex);
        RemoveFromLists(deviceId);
        m_retryStates.erase(deviceId);
        m_retryDueKnown = false;
        return 0;
    }
    default:
        return -1;
    }
}

int CLoginDeviceMdl::HandleNotification(const ModuleMessage& msg)
{
    IDeviceRecords* context = m_records.Get();
    switch (msg.code) {
    case NOTE_LOGOUT_DEVICE: {
        const int deviceId = msg.GetInt(Slot::Device);
        const int result = msg.result == 0 ? LogoutDevice(deviceId, msg.GetInt(Slot::LoginHandle)) : msg.result;
        if (context)
            context->ReportRemoveResult(deviceId, result);
        break;
    }
    case NOTE_DISCONNECT: {
        ISocketInterFace* connection = ISocketInterFace::GetSocketInterFace(msg.GetInt(DisconnectSlot::DeviceType),
                                                                            msg.GetInt(DisconnectSlot::Vendor));
        const int32_t loginHandle = msg.GetInt(DisconnectSlot::LoginHandle);
        if (connection && loginHandle != 0)
            connection->DisconnectDevice(loginHandle);
        // Answered even without a connection, so that nobody waits for it.
        if (context)
            context->ReportRemoveResult(msg.GetInt(DisconnectSlot::Device), 0);
        break;
    }
    case NOTE_CONNECTION_LOST:
        HandleDisconnect(msg.GetInt(DisconnectSlot::Vendor), msg.GetInt(Slot::LoginHandle));
        break;
    default:
        break;
    }
    return 0;
}

int CLoginDeviceMdl::HandleReply(const ModuleMessage& reply, const ModuleMessage& request)
{
    if (request.code != REQ_CLOSE_DEVICE_VIDEO)
        return -1;
    ModuleMessage parked;
    if (TakeParkedMessage(reply.parkKey, parked) != 0)
        return -1;
    const int deviceId = parked.GetInt(Slot::Device);
    LogoutDevice(deviceId, 0);
    ModuleMessage note;
    note.code = NOTE_DEVICE_STATE;
    note.direction = MSG_NOTIFY;
    note.SetInt(DeviceStateSlot::LoggedOutDevice, deviceId);
    PostToApp(note);
    return 0;
}

void CLoginDeviceMdl::PostToApp(ModuleMessage& msg)
{
    msg.source = MODULE_LOGIN;
    msg.destination = MODULE_APP;
    PostMsg(msg);
}

void CLoginDeviceMdl::PostDeviceState(int deviceId, int destination, int loginHandle)
{
    ModuleMessage msg;
    msg.code = NOTE_DEVICE_STATE;
    msg.direction = MSG_NOTIFY;
    msg.SetInt(Slot::Device, deviceId);
    msg.SetInt(Slot::LoginHandle, loginHandle);
    msg.source = MODULE_LOGIN;
    msg.destination = destination;
    PostMsg(msg);
}

void CLoginDeviceMdl::PostDeviceLoggedOut(int deviceId)
{
    ModuleMessage msg;
    msg.code = NOTE_DEVICE_LOGGED_OUT;
    msg.direction = MSG_NOTIFY;
    msg.SetInt(Slot::Device, deviceId);
    PostToApp(msg);
}

void CLoginDeviceMdl::PostAlarmMessage(int deviceId, int kind, int channel, int64_t time, int state)
{
    ModuleMessage msg;
    msg.code = NOTE_ALARM;
    msg.direction = MSG_NOTIFY;
    msg.SetInt(AlarmSlot::Channel, channel);
    msg.SetInt(AlarmSlot::Kind, kind);
    msg.SetInt(AlarmSlot::State, state);
    msg.SetInt(AlarmSlot::Device, deviceId);
    msg.SetInt(AlarmSlot::Time, static_cast<int32_t>(time));
    IEventSink* hub = m_events.Get();
    if (hub) {
        msg.SetInt(AlarmSlot::Counted, 1);
        hub->NoteAlarmSent();
    }
    PostToApp(msg);
}

// ---- login and logout

// Ends a claimed login when it goes out of scope.
struct CLoginDeviceMdl::LoginClaim {
    CLoginDeviceMdl& module;
    int deviceId;
    ~LoginClaim() { module.ReleaseLogin(deviceId); }
};

void CLoginDeviceMdl::ClaimLogin(int deviceId)
{
    QMutexLocker lock(&m_listMutex);
    while (m_loggingIn.count(deviceId) > 0)
        m_loginEnded.wait(&m_listMutex);
    m_loggingIn.insert(deviceId);
    // One candidate fewer: the kept time can only be early now, which TakeNext mends.
}

void CLoginDeviceMdl::ReleaseLogin(int deviceId)
{
    QMutexLocker lock(&m_listMutex);
    m_loggingIn.erase(deviceId);
    m_loginEnded.wakeAll();
    // A listed device waited for this login to end. A failed retry puts its own device back
    // before it ends: that one is due later and wakes nobody, as when it was listed.
    const auto listed = [deviceId](const std::deque<int>& list) {
        return std::find(list.begin(), list.end(), deviceId) != list.end();
    };
    const bool retryListed = listed(m_retryList);
    if (retryListed)
        NoteCandidateLocked(deviceId);
    if ((listed(m_loginList) && !m_pacing) || (retryListed && DueBeforeWorkersWakeLocked(deviceId)))
        m_reloginWake.wakeOne();
}

int CLoginDeviceMdl::LoginDevice(int deviceId, bool& changed)
{
    changed = false;
    // Two logins of one device at once would both open a session on the device, and the
    // second handle stored would leave the first open for good. A login that finds another
    // one running waits for it; it then finds the device logged in, or tries again itself.
    ClaimLogin(deviceId);
    const LoginClaim claim{*this, deviceId};
    return LoginClaimed(deviceId, changed);
}

// Keeps the losses the connections report while a login runs; the last login to end forgets
// those that no login took.
struct CLoginDeviceMdl::LossWatch {
    CLoginDeviceMdl& module;
    explicit LossWatch(CLoginDeviceMdl& m) : module(m)
    {
        QMutexLocker lock(&module.m_lossMutex);
        ++module.m_loginsConnecting;
    }
    ~LossWatch()
    {
        QMutexLocker lock(&module.m_lossMutex);
        if (--module.m_loginsConnecting == 0)
            module.m_lostDuringLogin.clear();
    }
};

int CLoginDeviceMdl::LoginClaimed(int deviceId, bool& changed)
{
    changed = false;
    IDeviceRecords* context = m_records.Get();
    if (!context)
        return -1;
    Pelk_DeviceInfo device;
    if (!context->GetDeviceInfo(deviceId, device))
        return PELK_ERR_NO_SUCH_ENTRY;
    ISocketInterFace* connection = ConnectionFor(device);
    if (!connection)
        return PELK_NO_STATUS;
    if (context->GetDeviceLoginState(deviceId) == 2) {
        ForgetFailures(deviceId);
        return 1;
    }

    Pelk_DeviceInfo in = device;
    Pelk_DeviceInfo out = device;
    context->SetDeviceLoginState(deviceId, 1);
    const LossWatch watch(*this);
    qCDebug(lcLogin) << "pSocket->ConnectDevice() before" << device.Address;
    const int handle = connection->ConnectDevice(in, out);
    qCDebug(lcLogin) << "pSocket->ConnectDevice() after";

    int result = 0;
    int reported = 0;
    if (handle <= 0) {
        result = out.loginResult;
        // The output record starts as a copy of the stored one: a result left over from an
        // earlier login must not turn this failure into a success.
        if (result > 0)
            result = handle < 0 ? handle : PELK_ERR_INVALID_PARAM;
        context->ModifyDevice(deviceId, [&](Pelk_DeviceInfo& d) { d.loginResult = result; });
        reported = result;
    } else {
        connection->SetAlarmListen(handle, true);
        changed = out.AnalogChan != device.AnalogChan || out.DigitalChan != device.DigitalChan
            || out.AlarmChan != device.AlarmChan || out.DeviceType != device.DeviceType;
        const bool stillStored = context->ModifyDevice(deviceId, [&](Pelk_DeviceInfo& d) {
            d.loginResult = out.loginResult;
            d.DeviceType = out.DeviceType;
            d.AnalogChan = out.AnalogChan;
            d.DigitalChan = out.DigitalChan;
            d.AlarmInputChan = out.AlarmInputChan;
            d.AlarmChan = out.AlarmChan;
            d.connectMode = out.connectMode;
            std::memcpy(d.CloudID, out.CloudID, sizeof d.CloudID);
            d.loginHandle = handle;
        });
        if (!stillStored) {
            // Removed while the login was under way: nobody would ever log this handle out.
            connection->DisconnectDevice(handle);
            context->RemoveDeviceLoginState(deviceId);
            changed = false;
            return PELK_ERR_NO_SUCH_ENTRY;
        }
        if (changed)
            context->SaveDevice(deviceId);
        bool lost = false;
        {
            QMutexLocker lock(&m_lossMutex);
            lost = m_lostDuringLogin.erase({device.Vendor, handle}) > 0;
            if (!lost)
                context->SetDeviceLoginState(deviceId, 2);
        }
        if (lost) {
            // The connection closed before the login ended: the login failed, and is tried
            // again as any failed login is. Marked logged in, the device would hold a dead
            // login for good, and its windows would wait for streams that never come.
            qCInfo(lcLogin) << "device" << deviceId << "was lost before its login ended";
            connection->DisconnectDevice(handle);
            result = PELK_ERR_DEVICE_OFFLINE;
            context->ModifyDevice(deviceId, [&](Pelk_DeviceInfo& d) {
                d.loginHandle = 0;
                d.loginResult = result;
            });
            CHeldEvents::Raise(m_events, PELK_EVENT_DEVICE_LOGIN, deviceId, 0, result);
            return result;
        }
        // Whoever logged it in, a later loss starts again from the shortest pause.
        ForgetFailures(deviceId);
        result = 100;
        reported = out.loginResult;
    }
    CHeldEvents::Raise(m_events, PELK_EVENT_DEVICE_LOGIN, deviceId, 0, reported);
    return result;
}

int CLoginDeviceMdl::LogoutDevice(int deviceId, int loginHandle)
{
    IDeviceRecords* context = m_records.Get();
    if (!context)
        return -1;
    Pelk_DeviceInfo device;
    if (!context->GetDeviceInfo(deviceId, device))
        return -1;
    ISocketInterFace* connection = ConnectionFor(device);
    if (!connection)
        return -1;
    if (context->GetDeviceLoginState(deviceId) == 0)
        return 0;

    if (loginHandle != 0) {
        // The connection dropped: the SDK may already have forgotten the handle, so a
        // refused logout must not keep the device from being logged in again.
        if (!connection->DisconnectDevice(loginHandle))
            qCDebug(lcLogin) << "logout of a lost login was refused by the device SDK";
        context->ModifyDevice(deviceId, [](Pelk_DeviceInfo& d) { d.loginHandle = 0; });
        context->SetDeviceLoginState(deviceId, 3);
        context->SetDeviceChannelsOpenState(deviceId, 0, 0);
        QueueLogin(deviceId);
    } else {
        if (device.loginHandle > 0 && !connection->DisconnectDevice(device.loginHandle))
            return -1;
        context->ModifyDevice(deviceId, [](Pelk_DeviceInfo& d) { d.loginHandle = 0; });
        // Logged out on purpose: an earlier loss of its stream no longer names what it lost.
        context->SetDeviceLossCause(deviceId, PELK_RECORD_STOP_DEVICE_OFFLINE);
        context->SetDeviceLoginState(deviceId, 0);
        PostDeviceState(deviceId, MODULE_APP, 0);
    }
    PostDeviceLoggedOut(deviceId);
    return 1;
}

int CLoginDeviceMdl::DeviceOfLogin(int vendor, int loginHandle) const
{
    IDeviceRecords* context = m_records.Get();
    if (!context || loginHandle <= 0)
        return 0;
    for (const Pelk_DeviceInfo& device : context->GetDevices()) {
        if (device.Vendor == vendor && device.loginHandle == loginHandle)
            return device.ID;
    }
    return 0;
}

void CLoginDeviceMdl::HandleDisconnect(int vendor, int loginHandle, bool streamOnly)
{
    IDeviceRecords* records = m_records.Get();
    if (!records)
        return;
    int deviceId = 0;
    {
        QMutexLocker lock(&m_lossMutex);
        deviceId = DeviceOfLogin(vendor, loginHandle);
        // No device holds the handle yet, or its login has not ended: the login reports it.
        if (deviceId <= 0 || records->GetDeviceLoginState(deviceId) == 1) {
            if (m_loginsConnecting > 0 && loginHandle > 0)
                m_lostDuringLogin.insert({vendor, loginHandle});
            return;
        }
        // Said before the loss is: the windows' recordings stop for it.
        records->SetDeviceLossCause(deviceId,
                                    streamOnly ? PELK_RECORD_STOP_STREAM_LOST : PELK_RECORD_STOP_DEVICE_OFFLINE);
        records->SetDeviceLoginState(deviceId, 3);
    }
    PostDeviceState(deviceId, MODULE_APP, loginHandle);
}

// ---- lists

void CLoginDeviceMdl::RemoveFromLists(int deviceId)
{
    m_loginList.erase(std::remove(m_loginList.begin(), m_loginList.end(), deviceId), m_loginList.end());
    // One candidate fewer: the kept time can only be early now, which TakeNext mends.
    m_retryList.erase(std::remove(m_retryList.begin(), m_retryList.end(), deviceId), m_retryList.end());
}

CLoginDeviceMdl::Clock::time_point CLoginDeviceMdl::RetryDueLocked(int deviceId) const
{
    const auto state = m_retryStates.find(deviceId);
    // Listed without a failure: due at once.
    return state == m_retryStates.end() ? Clock::time_point::min() : state->second.due;
}

void CLoginDeviceMdl::NoteCandidateLocked(int deviceId)
{
    // A scan of every offline device at each try would cost more than the try: a new candidate
    // only moves the kept time earlier.
    if (m_retryDueKnown && m_loggingIn.count(deviceId) == 0)
        m_retryDue = std::min(m_retryDue, RetryDueLocked(deviceId));
}

void CLoginDeviceMdl::QueueLogin(int deviceId)
{
    QMutexLocker lock(&m_listMutex);
    RemoveFromLists(deviceId);
    m_loginList.push_back(deviceId);
    // The worker waiting for the pace takes it when the pace is over; the link check lists
    // every device in turn, and a wake-up for each would cost more than its login.
    if (!m_pacing)
        m_reloginWake.wakeOne();
}

void CLoginDeviceMdl::QueueRelogin(int deviceId)
{
    QMutexLocker lock(&m_listMutex);
    RemoveFromLists(deviceId);
    m_retryList.push_back(deviceId);
    NoteCandidateLocked(deviceId);
    if (DueBeforeWorkersWakeLocked(deviceId))
        m_reloginWake.wakeOne();
}

bool CLoginDeviceMdl::DueBeforeWorkersWakeLocked(int deviceId) const
{
    // The worker waiting for the pace looks at the lists when it is over.
    if (m_pacing)
        return false;
    const auto state = m_retryStates.find(deviceId);
    if (state == m_retryStates.end())
        return true;
    // A worker whose login runs now looks at the lists again when it ends and sleeps until the
    // next retry itself, so a retry due later wakes nobody: a failed retry puts its own device
    // back, and waking a worker for it would cost more than the try.
    if (m_runningTries > 0 && state->second.due > Now())
        return false;
    return state->second.due < m_reloginSleepUntil;
}

void CLoginDeviceMdl::ReloginDevice(int deviceId)
{
    LogoutDevice(deviceId, 0);
    // Asked for by the operator (an edited address or password, a reconnect): the pauses of the
    // old failures say nothing about the device as it is now.
    ForgetFailures(deviceId);
    QueueLogin(deviceId);
}

std::vector<int> CLoginDeviceMdl::LoginList() const
{
    QMutexLocker lock(&m_listMutex);
    return {m_loginList.begin(), m_loginList.end()};
}

std::vector<int> CLoginDeviceMdl::RetryList() const
{
    QMutexLocker lock(&m_listMutex);
    return {m_retryList.begin(), m_retryList.end()};
}

bool CLoginDeviceMdl::IsRetryable(int result)
{
    switch (result) {
    case PELK_ERR_WRONG_PASSWORD:
    case PELK_ERR_NO_SUCH_USER:
    case PELK_ERR_USER_LOCKED:
    case PELK_ERR_IN_BLACK_LIST:
    case PELK_ERR_NO_SUCH_ENTRY:
    // A login kind the connection cannot do (cloud ID and UUID without the maker's relay)
    // never succeeds however often it is tried.
    case PELK_ERR_NOT_SUPPORTED:
        return false;
    default:
        return result <= 0;
    }
}

int CLoginDeviceMdl::RetryDelayMs(int failures)
{
    if (failures <= 0)
        return 0;
    // 1 s after the first failure, doubling up to the cap.
    const int shift = std::min(failures - 1, 16);
    return std::min(1000 << shift, kMaxRetryDelayMs);
}

int CLoginDeviceMdl::RetryDelayMs(int failures, int failingDevices)
{
    if (failures <= 0)
        return 0;
    // The devices failing together are spread over one shared pause, so their tries add up to
    // a bounded rate; a device also keeps doubling its own pause up to that longer cap.
    const int64_t shared =
        std::min<int64_t>(int64_t{std::max(failingDevices, 0)} * kRetrySpacingMs, kMaxSharedRetryDelayMs);
    const int cap = static_cast<int>(std::max<int64_t>(shared, kMaxRetryDelayMs));
    const int shift = std::min(failures - 1, 16);
    const int doubled = static_cast<int>(std::min<int64_t>(int64_t{1000} << shift, cap));
    return std::max(doubled, static_cast<int>(shared));
}

void CLoginDeviceMdl::SetClock(std::function<Clock::time_point()> now)
{
    QMutexLocker lock(&m_listMutex);
    m_now = std::move(now);
    m_retryDueKnown = false;
}

CLoginDeviceMdl::Clock::time_point CLoginDeviceMdl::Now() const
{
    return m_now ? m_now() : Clock::now();
}

void CLoginDeviceMdl::NoteFailure(int deviceId)
{
    QMutexLocker lock(&m_listMutex);
    RetryState& state = m_retryStates[deviceId];
    ++state.failures;
    const int failing = static_cast<int>(std::min<std::size_t>(m_retryStates.size(), INT_MAX));
    int delay = RetryDelayMs(state.failures, failing);
    // Where many devices share the pause, a little of it is left out at random, so that devices
    // that failed together drift apart instead of being tried in one burst again and again.
    if (delay > kMaxRetryDelayMs)
        delay -= static_cast<int>(m_jitter() % static_cast<unsigned>(delay / 10 + 1));
    state.due = Now() + std::chrono::milliseconds(delay);
    // A later due time needs no new look for the earliest: TakeNext mends a kept time that
    // turns out early.
}

void CLoginDeviceMdl::ForgetFailures(int deviceId)
{
    QMutexLocker lock(&m_listMutex);
    m_retryStates.erase(deviceId);
    m_retryDueKnown = false;
}

bool CLoginDeviceMdl::TakeNext(int& deviceId)
{
    QMutexLocker lock(&m_listMutex);
    // A device whose login runs now stays in its place until that login has ended.
    const auto take = [&](std::deque<int>& list, auto due) {
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (m_loggingIn.count(*it) > 0 || !due(*it))
                continue;
            deviceId = *it;
            list.erase(it);
            m_loggingIn.insert(deviceId);
            // The earliest one taken: the next earliest is looked for once, when needed.
            if (m_retryDueKnown && RetryDueLocked(deviceId) <= m_retryDue)
                m_retryDueKnown = false;
            return true;
        }
        return false;
    };
    if (take(m_loginList, [](int) { return true; }))
        return true;
    // The first retry whose pause is over; the others keep their places. A wall of offline
    // devices is scanned only when one of them is due.
    const Clock::time_point now = Now();
    if (m_retryList.empty() || (!HeadRetryDueLocked(now) && EarliestRetryDueLocked() > now))
        return false;
    if (take(m_retryList, [&](int id) { return RetryDueLocked(id) <= now; }))
        return true;
    // The kept time was early (its device has been taken or is being logged in).
    m_retryDueKnown = false;
    return false;
}

bool CLoginDeviceMdl::ReloginOnce()
{
    int deviceId = 0;
    if (!TakeNext(deviceId))
        return false;
    const LoginClaim claim{*this, deviceId};
    if (deviceId == 0)
        return true;
    IDeviceRecords* context = m_records.Get();
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(deviceId, device)) {
        ForgetFailures(deviceId);
        return true;
    }

    if (m_autoModifyIP.load() && Pelk_VendorCan(device.Vendor, PELK_CAN_CHANGE_ADDRESS)
        && HasText(device.Address, sizeof device.Address) && !TryAutoModifyIP(deviceId))
        return true;

    bool changed = false;
    const int result = LoginClaimed(deviceId, changed);
    if (result > 0 || result == PELK_ERR_NO_SUCH_ENTRY) {
        {
            QMutexLocker lock(&m_listMutex);
            RemoveFromLists(deviceId);
            m_retryStates.erase(deviceId);
            m_retryDueKnown = false;
        }
        if (result == 100)
            PostDeviceState(deviceId, MODULE_APP, 0);
    } else if (!IsRetryable(result)) {
        ForgetFailures(deviceId);
    } else {
        NoteFailure(deviceId);
        QueueRelogin(deviceId);
    }
    return true;
}

void CLoginDeviceMdl::ReloginThreadProc(void* self)
{
    static_cast<CLoginDeviceMdl*>(self)->ReloginLoop();
}

void CLoginDeviceMdl::ReloginLoop()
{
    QMutexLocker lock(&m_listMutex);
    while (!m_reloginStop.load()) {
        int64_t wait = MsUntilDueLocked();
        const int64_t paceLeft = MsUntilLocked(m_paceEnd);
        if (wait == 0 && paceLeft > 0) {
            // A device is due, but the last try started less than a pace ago. One worker waits
            // for the pace on a condition of its own; the others sleep until they are woken, so
            // a wall of due devices costs one wake-up a try, not one for every worker.
            if (m_pacing) {
                m_reloginWake.wait(&m_listMutex);
                continue;
            }
            // It sleeps on a semaphore, not on a condition: a condition's wait takes its mutex
            // back as contended, and letting it go then costs one more system call, on every
            // try of every offline device.
            m_pacing = true;
            for (int64_t left = paceLeft; left > 0 && !m_reloginStop.load(); left = MsUntilLocked(m_paceEnd)) {
                m_listMutex.unlock();
                m_paceStop.tryAcquire(1, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
                m_listMutex.lock();
            }
            m_pacing = false;
            continue;
        }
        if (wait == 0) {
            // Tries start at the relogin pace whichever worker runs them: the first pass over a
            // wall of devices costs what the later ones do, and with n devices listed each is
            // tried again within n paces, as a single worker going round them would.
            m_paceEnd = Now() + std::chrono::milliseconds(kReloginPaceMs);
            // While logins take longer than the pace (devices that do not answer), another
            // worker takes the next device at the next pace. A quick login is over before
            // then and this worker goes on itself: a wake-up costs more than such a login.
            if ((m_runningTries > 0 || m_lastTrySlow) && m_timedSleepers == 0 && !m_pacing)
                m_reloginWake.wakeOne();
            ++m_runningTries;
            lock.unlock();
            const Clock::time_point started = Clock::now();
            ReloginOnce();
            const bool slow = Clock::now() - started > std::chrono::milliseconds(kReloginPaceMs);
            lock.relock();
            --m_runningTries;
            m_lastTrySlow = slow;
            continue;
        }
        // Nothing due: sleep until a device is listed, a login ends, the next pause is over or
        // the module ends. Offline devices cost nothing between their tries. A retry due
        // before the pace is over cannot start before it: the sleep covers the pace too.
        if (wait > 0)
            wait = std::max(wait, paceLeft);
        const Clock::time_point until = wait < 0 ? Clock::time_point::max() : Now() + std::chrono::milliseconds(wait);
        // One worker sleeping until the next retry is enough: a retry that falls due wakes
        // one worker rather than all of them. The others sleep until they are woken.
        if (wait < 0 || (m_timedSleepers > 0 && m_reloginSleepUntil <= until)) {
            m_reloginWake.wait(&m_listMutex);
            continue;
        }
        ++m_timedSleepers;
        m_reloginSleepUntil = std::min(m_reloginSleepUntil, until);
        m_reloginWake.wait(&m_listMutex, QDeadlineTimer(wait));
        --m_timedSleepers;
        // Which sleeper wakes first is no longer known: listing a retry wakes a worker again.
        // This worker looks at the lists next and, with nothing to take, sleeps until the next
        // retry itself; the others need no wake-up for that.
        m_reloginSleepUntil = Clock::time_point::max();
    }
}

int64_t CLoginDeviceMdl::MsUntilLocked(Clock::time_point moment) const
{
    const Clock::time_point now = Now();
    return moment <= now ? 0 : std::chrono::ceil<std::chrono::milliseconds>(moment - now).count();
}

int64_t CLoginDeviceMdl::MsUntilDueLocked() const
{
    for (int id : m_loginList) {
        if (m_loggingIn.count(id) == 0)
            return 0;
    }
    if (HeadRetryDueLocked(Now()))
        return 0;
    const Clock::time_point due = EarliestRetryDueLocked();
    return due == Clock::time_point::max() ? -1 : MsUntilLocked(due);
}

bool CLoginDeviceMdl::HeadRetryDueLocked(Clock::time_point now) const
{
    for (int id : m_retryList) {
        if (m_loggingIn.count(id) == 0)
            return RetryDueLocked(id) <= now;
    }
    return false;
}

CLoginDeviceMdl::Clock::time_point CLoginDeviceMdl::EarliestRetryDueLocked() const
{
    if (m_retryDueKnown)
        return m_retryDue;
    m_retryDue = Clock::time_point::max();
    for (int id : m_retryList) {
        if (m_loggingIn.count(id) > 0)
            continue;
        const auto state = m_retryStates.find(id);
        // Listed without a failure: due at once.
        const Clock::time_point due = state == m_retryStates.end() ? Clock::time_point::min() : state->second.due;
        m_retryDue = std::min(m_retryDue, due);
    }
    m_retryDueKnown = true;
    return m_retryDue;
}

// ---- link check

void CLoginDeviceMdl::StartCheckLinkThread()
{
    QMutexLocker lock(&m_checkLinkStartMutex);
    if (m_checkLinkActive) {
        // The running pass may have read the device list before the devices that prompted
        // this request were there: it goes round once more instead of dropping the request.
        m_checkLinkAgain = true;
        return;
    }
    m_checkLinkThread.wait();
    m_checkLinkStop.store(false);
    m_checkLinkActive = true;
    m_checkLinkAgain = false;
    m_checkLinkThread.start(QThread::InheritPriority);
}

void CLoginDeviceMdl::CheckLinkThreadProc(void* self)
{
    auto* module = static_cast<CLoginDeviceMdl*>(self);
    for (;;) {
        module->CheckAllDevLinkStatus();
        QMutexLocker lock(&module->m_checkLinkStartMutex);
        if (!module->m_checkLinkAgain || module->m_checkLinkStop.load()) {
            module->m_checkLinkActive = false;
            return;
        }
        module->m_checkLinkAgain = false;
    }
}

void CLoginDeviceMdl::CheckAllDevLinkStatus()
{
    IDeviceRecords* context = m_records.Get();
    if (!context)
        return;
    // One socket for the whole pass.
    CIcmpPing pinger;
    for (const Pelk_DeviceInfo& device : context->GetDevices()) {
        if (m_checkLinkStop.load())
            return;
        if (HasText(device.Address, sizeof device.Address)) {
            if (pinger.Echo(QString::fromUtf8(device.Address), 200))
                QueueLogin(device.ID);
            else
                QueueRelogin(device.ID);
        } else if (HasText(device.CloudID, sizeof device.CloudID)) {
            QueueLogin(device.ID);
        }
        CMyThread::msleep(10);
    }
}

// ---- automatic address change

namespace {

QMutex g_interfaceSourceMutex;
CLoginDeviceMdl::LocalInterfaceSource g_interfaceSource;

// This computer's side of an address change: the first interface that is up, not loopback,
// with an IPv4 address; of its entries the last IPv4 one.
bool FirstLocalInterface(CLoginDeviceMdl::LocalInterface& out)
{
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.ip().isLoopback())
                continue;
            out.address = entry.ip();
            out.netmask = entry.netmask();
        }
        if (!out.address.isNull()) {
            out.hardwareAddress = iface.hardwareAddress();
            return true;
        }
    }
    return false;
}

} // namespace

void CLoginDeviceMdl::SetLocalInterfaceSource(LocalInterfaceSource source)
{
    QMutexLocker lock(&g_interfaceSourceMutex);
    g_interfaceSource = std::move(source);
}

bool CLoginDeviceMdl::LocalInterfaceFor(LocalInterface& out)
{
    LocalInterfaceSource source;
    {
        QMutexLocker lock(&g_interfaceSourceMutex);
        source = g_interfaceSource;
    }
    out = LocalInterface();
    return source ? source(out) : FirstLocalInterface(out);
}

bool CLoginDeviceMdl::TryAutoModifyIP(int deviceId)
{
    IDeviceRecords* context = m_records.Get();
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(deviceId, device))
        return true;
    const QString key = QStringLiteral("%1_%2").arg(FieldText(device.CloudID), FieldText(device.MAC));
    Pelk_LanDeviceInfo seen;
    const bool found = context->GetLanSearchResult(key, seen);
    const QString address = FieldText(device.Address);
    // Two devices answering a LAN search at one address clash; a device a LAN search saw that
    // no longer answers at its stored address has likely been moved out of this subnet.
    const bool clash = context->CountLanResultsByAddress(address) > 1;
    if (!clash && !(found && !PingHost(address, 1000)))
        return true;
    // Without a connection the login fails and queues the device for a retry.
    ISocketInterFace* connection = ConnectionFor(device);
    if (!connection)
        return true;
    if (!found || !HasText(seen.mac, sizeof seen.mac)) {
        // A clash with no search record to move the device by: not logged in at a shared
        // address; tried again later.
        NoteFailure(deviceId);
        QueueRelogin(deviceId);
        return false;
    }

    // Relogin workers run side by side: two devices moved at once would both be given the
    // first free address.
    QMutexLocker changeLock(&m_addressChangeMutex);
    LocalInterface local;
    if (!LocalInterfaceFor(local) || local.address.protocol() != QAbstractSocket::IPv4Protocol
        || local.netmask.protocol() != QAbstractSocket::IPv4Protocol || local.address.isLoopback())
        return true;
    const quint32 own = local.address.toIPv4Address();
    const quint32 subnet = own & 0xffffff00u;

    // The first address of this computer's subnet that nobody answers at and that no device
    // (seen by a LAN search or stored) claims. Only one candidate is tried.
    std::vector<QString> stored;
    for (const Pelk_DeviceInfo& other : context->GetDevices())
        stored.push_back(FieldText(other.Address));
    QString candidate;
    for (quint32 last = 11; last <= 254 && candidate.isEmpty(); ++last) {
        const quint32 value = subnet | last;
        if (value == own)
            continue;
        const QString text = QHostAddress(value).toString();
        if (context->CountLanResultsByAddress(text) > 0 || std::find(stored.begin(), stored.end(), text) != stored.end()
            || PingHost(text, 1000))
            continue;
        candidate = text;
    }
    if (candidate.isEmpty())
        return true;

    LanIpChangeRequest request;
    request.device = seen;
    Pelk_LanDeviceInfo& lan = request.device;
    CopyTextBounded(candidate, lan.ipAddress);
    CopyTextBounded(local.netmask.toString(), lan.subnetMask);
    CopyTextBounded(QHostAddress(subnet | 1u).toString(), lan.gateway);
    // The device's own credentials: the change is refused without them, and no built-in
    // account is tried in their place.
    CopyTextBounded(device.UserName, request.userName);
    CopyTextBounded(device.Password, request.password);
    CopyTextBounded(local.hardwareAddress, request.clientMac);
    request.value = 1;
    const int result = connection->ModifyDeviceIP(request);
    std::memset(request.password, 0, sizeof request.password);
    if (result <= 0) {
        qCInfo(lcLogin).noquote() << "moving device" << deviceId << "to" << candidate << "failed:" << result;
        return true;
    }
    qCInfo(lcLogin).noquote() << "moved device" << deviceId << "from" << address << "to" << candidate;
    context->SetLanSearchResult(key, lan);
    // This module moved the device itself, so its stored address follows also when the
    // operator gave it (which a LAN reply alone never changes).
    context->ModifyDevice(deviceId, [&](Pelk_DeviceInfo& d) {
        if (FieldText(d.Name) == FieldText(d.Address))
            CopyTextBounded(candidate, d.Name);
        CopyTextBounded(candidate, d.Address);
    });
    context->SaveDevice(deviceId);
    return true;
}

// ---- alarms and disconnects from the connections

void CLoginDeviceMdl::OnConnectionEvent(int kind, int loginHandle, void* user)
{
    const int vendor = VendorOfToken(user);
    if (vendor < 0)
        return;
    WithInstance([vendor, loginHandle, kind](CLoginDeviceMdl& m) {
        m.HandleDisconnect(vendor, loginHandle, kind == kStreamLost);
    });
}

void CLoginDeviceMdl::OnDeviceMessage(int loginHandle, int alarmType, const char* message, int length, void* user)
{
    const int vendor = VendorOfToken(user);
    if (vendor < 0)
        return;
    WithInstance([&](CLoginDeviceMdl& m) { m.PushAlarm(vendor, loginHandle, alarmType, message, length); });
}

namespace {

// The channel and state of an alarm's data, -1 where the data is too short to carry them.
int AlarmField(const CLoginDeviceMdl::AlarmRecord& record, int index)
{
    int32_t value = -1;
    const int at = index * static_cast<int>(sizeof value);
    if (record.length >= at + static_cast<int>(sizeof value))
        std::memcpy(&value, record.data + at, sizeof value);
    return value;
}

// The channel and kind an alarm's state belongs to.
uint64_t AlarmSource(const CLoginDeviceMdl::AlarmRecord& record)
{
    return uint64_t{static_cast<uint32_t>(record.kind)} << 32 | static_cast<uint32_t>(AlarmField(record, 0));
}

void Forget(std::unordered_map<uint64_t, uint32_t>& bySource, uint64_t source)
{
    const auto it = bySource.find(source);
    if (it != bySource.end() && --it->second == 0)
        bySource.erase(it);
}

} // namespace

void CLoginDeviceMdl::PushAlarm(int vendor, int loginHandle, int kind, const char* data, int length)
{
    AlarmRecord record;
    record.deviceId = DeviceOfLogin(vendor, loginHandle);
    if (record.deviceId <= 0)
        return;
    record.loginHandle = loginHandle;
    record.kind = kind;
    record.length = data ? std::clamp(length, 0, kAlarmDataSize) : 0;
    if (record.length > 0)
        std::memcpy(record.data, data, static_cast<std::size_t>(record.length));
    QMutexLocker lock(&m_alarmMutex);
    DeviceAlarms& device = m_alarms[record.deviceId];
    const uint64_t source = AlarmSource(record);
    // A repeat of the state its channel's last waiting alarm has adds nothing but its newer
    // time; any other waits behind it.
    if (device.waitingBySource.count(source) != 0) {
        const auto last = std::find_if(device.waiting.rbegin(), device.waiting.rend(),
                                       [source](const AlarmRecord& w) { return AlarmSource(w) == source; });
        if (AlarmField(*last, 2) == AlarmField(record, 2)) {
            *last = record;
            ++device.losses.merged;
            NoteAlarmLossLocked(device);
            return;
        }
    }
    if (device.waiting.empty())
        m_alarmTurns.push_back(record.deviceId);
    if (device.waiting.size() >= kMaxWaitingAlarms) {
        const std::size_t gone = DropForRoom(device);
        m_waitingAlarms -= gone;
        device.losses.dropped += gone;
        NoteAlarmLossLocked(device);
    }
    device.waiting.push_back(record);
    ++device.waitingBySource[source];
    ++m_waitingAlarms;
    m_alarmWake.wakeOne();
}

std::size_t CLoginDeviceMdl::DropForRoom(DeviceAlarms& device)
{
    auto& waiting = device.waiting;
    // Every waiting alarm of another channel or kind: nothing pairs up, the oldest goes.
    if (device.waitingBySource.size() == waiting.size()) {
        Forget(device.waitingBySource, AlarmSource(waiting.front()));
        waiting.pop_front();
        return 1;
    }
    const auto first = std::find_if(waiting.begin(), waiting.end(), [&device](const AlarmRecord& w) {
        return device.waitingBySource.at(AlarmSource(w)) >= 2;
    });
    const uint64_t source = AlarmSource(*first);
    const auto next =
        std::find_if(first + 1, waiting.end(), [source](const AlarmRecord& w) { return AlarmSource(w) == source; });
    // A deque's erase moves its iterators: by place, the later first.
    const auto at = first - waiting.begin();
    waiting.erase(next);
    waiting.erase(waiting.begin() + at);
    Forget(device.waitingBySource, source);
    Forget(device.waitingBySource, source);
    return 2;
}

std::size_t CLoginDeviceMdl::QueuedAlarms() const
{
    QMutexLocker lock(&m_alarmMutex);
    return m_waitingAlarms;
}

CLoginDeviceMdl::AlarmLosses CLoginDeviceMdl::AlarmLossesOf(int deviceId) const
{
    QMutexLocker lock(&m_alarmMutex);
    const auto it = m_alarms.find(deviceId);
    return it == m_alarms.end() ? AlarmLosses{} : it->second.losses;
}

namespace {

int CountOf(uint64_t count)
{
    return static_cast<int>(std::min<uint64_t>(count, INT_MAX));
}

} // namespace

void CLoginDeviceMdl::NoteAlarmLossLocked(DeviceAlarms& device)
{
    const Clock::time_point now = Now();
    device.lastLoss = now;
    if (!device.untold) {
        device.untold = true;
        device.firstUntold = now;
        // An idle worker sleeps until the next report is due: this one may come sooner.
        m_alarmWake.wakeOne();
    }
    m_lossReportDue = std::min({m_lossReportDue, device.firstUntold + std::chrono::milliseconds(kAlarmReportMs),
                                now + std::chrono::milliseconds(kAlarmQuietMs)});
}

void CLoginDeviceMdl::ReportAlarmLossesLocked(int deviceId, DeviceAlarms& device)
{
    const AlarmLosses& l = device.losses;
    const AlarmLosses& r = device.reported;
    qCWarning(lcLogin).nospace() << "alarms of device " << deviceId << " not passed on: " << l.merged - r.merged
                                 << " repeats merged, " << l.dropped - r.dropped << " dropped beyond "
                                 << kMaxWaitingAlarms << " waiting, " << l.malformed - r.malformed
                                 << " without a channel of the device or a date";
    CHeldEvents::Raise(m_events, PELK_EVENT_ALARMS_NOT_PASSED_ON, deviceId, CountOf(l.merged - r.merged),
                       CountOf(l.dropped - r.dropped), 0, 0, CountOf(l.malformed - r.malformed));
    device.reported = l;
    device.untold = false;
}

int64_t CLoginDeviceMdl::ReportDueAlarmLosses()
{
    CHeldEvents::Hold hold; // the reports reach the caller once the alarm lock is released
    QMutexLocker lock(&m_alarmMutex);
    const Clock::time_point now = Now();
    if (now >= m_lossReportDue) {
        m_lossReportDue = Clock::time_point::max();
        for (auto& [id, device] : m_alarms) {
            if (!device.untold)
                continue;
            // A burst ends when the device lost none for a while; one that goes on is told in parts.
            const Clock::time_point due = std::min(device.firstUntold + std::chrono::milliseconds(kAlarmReportMs),
                                                   device.lastLoss + std::chrono::milliseconds(kAlarmQuietMs));
            if (now >= due)
                ReportAlarmLossesLocked(id, device);
            else
                m_lossReportDue = std::min(m_lossReportDue, due);
        }
    }
    if (m_lossReportDue == Clock::time_point::max())
        return -1;
    return std::max<int64_t>(std::chrono::ceil<std::chrono::milliseconds>(m_lossReportDue - now).count(), 1);
}

bool CLoginDeviceMdl::DispatchOneAlarm()
{
    AlarmRecord record;
    {
        QMutexLocker lock(&m_alarmMutex);
        if (m_alarmTurns.empty())
            return false;
        const int deviceId = m_alarmTurns.front();
        m_alarmTurns.pop_front();
        DeviceAlarms& device = m_alarms[deviceId];
        record = device.waiting.front();
        device.waiting.pop_front();
        Forget(device.waitingBySource, AlarmSource(record));
        --m_waitingAlarms;
        // The devices take turns, so one that floods holds back no other.
        if (!device.waiting.empty())
            m_alarmTurns.push_back(deviceId);
    }
    const auto malformed = [this, &record] {
        QMutexLocker lock(&m_alarmMutex);
        DeviceAlarms& device = m_alarms[record.deviceId];
        ++device.losses.malformed;
        NoteAlarmLossLocked(device);
        return true;
    };
    // Channel, (unused), state, year, month, day, (unused), hour, minute, second: an alarm
    // too short to carry them is dropped.
    if (record.length < 40)
        return malformed();
    int32_t v[10];
    std::memcpy(v, record.data, sizeof v);
    // The fields come from the device as sent: a channel the device does not have or a date
    // that is none would reach the application as a real alarm.
    IDeviceRecords* context = m_records.Get();
    Pelk_DeviceInfo device;
    if (!context || !context->GetDeviceInfo(record.deviceId, device))
        return true;
    const int64_t channels =
        std::max<int64_t>({int64_t{device.AnalogChan} + device.DigitalChan, int64_t{device.AlarmInputChan}, 1});
    if (v[0] < 0 || v[0] >= channels)
        return malformed();
    const int64_t time = AlarmTime(v[3], v[4], v[5], v[7], v[8], v[9]);
    if (time < 0)
        return malformed();
    PostAlarmMessage(record.deviceId, record.kind, v[0], time, v[2]);
    return true;
}

void CLoginDeviceMdl::AlarmThreadProc(void* self)
{
    auto* module = static_cast<CLoginDeviceMdl*>(self);
    while (!module->m_alarmStop.load()) {
        module->ReportDueAlarmLosses();
        // The next alarm goes only when the way to the callback has room; meanwhile the
        // devices' alarms wait here, bounded and merged.
        IEventSink* hub = module->m_events.Get();
        if (hub && !hub->WaitAlarmRoom(100))
            continue;
        if (module->DispatchOneAlarm())
            continue;
        // Nothing queued: sleep until an alarm comes, a report of losses is due or the module
        // ends.
        QMutexLocker lock(&module->m_alarmMutex);
        if (module->m_alarmTurns.empty() && !module->m_alarmStop.load()) {
            const Clock::time_point due = module->m_lossReportDue;
            if (due == Clock::time_point::max())
                module->m_alarmWake.wait(&module->m_alarmMutex);
            else
                module->m_alarmWake.wait(&module->m_alarmMutex,
                                         QDeadlineTimer(std::max<int64_t>(module->MsUntilLocked(due), 1)));
        }
    }
}

bool CLoginDeviceMdl::PingHost(const QString& host, int timeoutMs)
{
    return CIcmpPing::Ping(host, timeoutMs);
}
