// The login module (module 7): every device login of the library.
//
// - Request 202 logs a device in for whoever asked (the asker parks its own request).
// - Relogin workers log in the devices queued for login, then retry those that failed, one
//   device every 100 ms in all. A few logins may run at once, each device's by one worker at
//   a time, so a device that does not answer holds back only itself. A device that keeps failing is retried less and less often (at
//   most 10 s apart, so a camera that comes back is seen again within seconds), and refusals
//   that another try cannot mend (wrong password, no such user, user locked, black list, a
//   login kind the connection cannot do) are not retried at all. Many failing devices share
//   one bounded rate of tries: each pause is at least long enough for the others to have
//   their turn, up to 100 s, so a wall of offline devices costs next to nothing.
// - One login per device runs at a time: a second one waits for the first and then finds the
//   device logged in, instead of opening a second session that nobody would ever close.
// - A link-check worker, started after the user's devices are loaded, pings every device
//   once and queues it for login or retry.
// - Disconnects and alarms arrive from the connections on SDK threads; disconnects mark the
//   device lost and tell the application, alarms go through a queue to the application as
//   notification 2.
// - With automatic address change on (off by default), a device of the maker's protocol that
//   no longer answers at its address but was seen by a LAN search, or whose address several
//   LAN search records share, is moved into this computer's subnet before its login, with the
//   device's own stored credentials. A clash with no search record of the device to move it
//   by puts the device back on the retry list instead of logging in at a shared address.
#pragma once

#include "devices/DeviceLoginServices.h"
#include "devices/IDeviceRecords.h"

#include "base/core/CMyThread.h"
#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"
#include "base/core/CProcessBase.h"

#include <QHostAddress>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <random>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

class CLoginDeviceMdl : public CProcessBase
{
public:
    // Alarm data longer than this is cut.
    static constexpr int kAlarmDataSize = 256;
    // Alarms a device may have waiting for the alarm worker, so a device that floods alarms costs
    // a bounded amount of memory and holds back no other device. The waiting alarms of one
    // channel and kind keep the order the device sent them in, so the state passed on last is
    // the device's last: a repeat of the state its last waiting alarm has only renews that one's
    // time. Beyond this, the oldest alarm that a later one of its channel and kind follows goes
    // together with that later one (a beginning and its end, or an end and the next beginning),
    // so the states still take turns and end where the device's do; only when every waiting
    // alarm is of another channel or kind does the oldest go alone.
    static constexpr std::size_t kMaxWaitingAlarms = 256;
    // Merged, dropped and malformed alarms are told once per burst and device (an event the
    // caller logs, and a line here): when the device lost none for kAlarmQuietMs, and while a
    // burst goes on, at most every kAlarmReportMs.
    static constexpr int kAlarmQuietMs = 2000;
    static constexpr int kAlarmReportMs = 10000;
    // Longest pause between two retries of one device while few devices fail.
    static constexpr int kMaxRetryDelayMs = 10000;
    // Share of the retry rate each failing device takes: with n devices failing, no device is
    // retried sooner than n times this after its last failure. Together they are tried at the
    // relogin pace, one device every 100 ms, as a single worker going round them would ...
    static constexpr int kRetrySpacingMs = 100;
    // ... but a device that comes back is seen again within this, however many fail (a
    // thousand failing devices take all of it, as that worker's round would).
    static constexpr int kMaxSharedRetryDelayMs = 100000;
    // The relogin pace: a try starts no sooner than this after the one before it, whichever
    // worker runs it, so that a wall of offline devices is tried at a bounded rate from the
    // first pass on.
    static constexpr int kReloginPaceMs = 100;
    // Logins that may run at once: a device that does not answer holds back only itself.
    static constexpr int kReloginWorkers = 4;

    struct AlarmRecord {
        int32_t deviceId = 0;
        int32_t loginHandle = 0;
        uint8_t reserved[64] = {};
        int32_t kind = 0;
        uint8_t data[kAlarmDataSize] = {};
        int32_t length = 0;
    };
    static_assert(sizeof(AlarmRecord) == 336, "alarm record layout");

    // What the module uses: the device records and run-time tables it logs devices in from, and
    // the way its alarms take to the caller (their pace).
    struct Parts {
        CPartSource<IDeviceRecords> records;
        CPartSource<IEventSink> events;
    };

    // Without `startWorkers` the relogin and alarm workers stay idle; tests then drive
    // ReloginOnce and DispatchOneAlarm themselves.
    CLoginDeviceMdl(CProcessBase* owner, Parts parts, bool startWorkers = true);
    ~CLoginDeviceMdl() override;

    // Puts the login module, built with `parts`, into the router. The library's lifecycle calls
    // it; tests that build their own router call it.
    static void Register(Parts parts);
    // Puts the maker's connection into the library's start-up and shut-down (once, when the
    // library is loaded).
    static void RegisterServices();
    // The running module, or null.
    static CLoginDeviceMdl* Instance();
    // Ends a device's previews and talk before its logout and asks for the logout; true when
    // it was asked. The live-view handle gives it when it registers.
    using CloseDevice = bool (*)(int deviceId);
    static void SetCloseDevice(CloseDevice close);
    // Where the module offers its entry points while it runs (and an empty set when it goes):
    // the client context's, which it gives when the library is loaded.
    using ServicesSink = void (*)(DeviceLoginServices services);
    static void SetServicesSink(ServicesSink sink);

    int HandleRequest(const ModuleMessage& msg) override;
    int HandleNotification(const ModuleMessage& msg) override;
    int HandleReply(const ModuleMessage& reply, const ModuleMessage& request) override;

    void QueueLogin(int deviceId);
    void QueueRelogin(int deviceId);
    void ReloginDevice(int deviceId);
    void StartCheckLinkThread();
    void SetAutoModifyIP(bool enable) { m_autoModifyIP.store(enable); }
    bool AutoModifyIP() const { return m_autoModifyIP.load(); }

    // Results: 100 logged in now, 1 already logged in, 0 no connection for the vendor, -1 no
    // client context, -2 no such device (also when it was removed while the login was under
    // way; that login is closed again), else the device's refusal. Waits while another login
    // of the same device runs.
    int LoginDevice(int deviceId, bool& changed);
    int LogoutDevice(int deviceId, int loginHandle);
    // A lost connection and a device's alarm, as the connection of `vendor` reports them: a
    // login handle means a device only together with the vendor whose SDK gave it out.
    // `streamOnly`: the login lost a stream while its device still answered.
    void HandleDisconnect(int vendor, int loginHandle, bool streamOnly = false);
    void PushAlarm(int vendor, int loginHandle, int kind, const char* data, int length);

    // One relogin round (what the worker does every 100 ms); tests drive it directly.
    // False when there was nothing due.
    bool ReloginOnce();
    // Whether a login result is worth another try.
    static bool IsRetryable(int result);
    // Delay before the next try after `failures` failed attempts in a row.
    static int RetryDelayMs(int failures);
    // The same while `failingDevices` devices (this one included) wait for a retry.
    static int RetryDelayMs(int failures, int failingDevices);

    using Clock = std::chrono::steady_clock;
    // Replaces the clock the retry pauses are measured with (an empty function restores it).
    void SetClock(std::function<Clock::time_point()> now);

    std::vector<int> LoginList() const;
    std::vector<int> RetryList() const;
    std::size_t QueuedAlarms() const;
    // Handles one queued alarm, the devices taking turns; false when none was queued.
    bool DispatchOneAlarm();
    // What became of the alarms a device sent that were not passed on, since the module began.
    struct AlarmLosses {
        uint64_t merged = 0;    // repeats of the state a waiting alarm has
        uint64_t dropped = 0;   // beyond kMaxWaitingAlarms
        uint64_t malformed = 0; // no channel of the device, no date or too short
    };
    AlarmLosses AlarmLossesOf(int deviceId) const;
    // Tells the losses of each device whose burst ended or lasted kAlarmReportMs since its first
    // loss not told (what the alarm worker does between alarms and when idle; tests drive it
    // directly). The milliseconds until the next is due, -1 when no loss waits to be told.
    int64_t ReportDueAlarmLosses();

    static bool PingHost(const QString& host, int timeoutMs);

    // This computer's side of an automatic address change.
    struct LocalInterface {
        QString hardwareAddress;
        QHostAddress address;
        QHostAddress netmask;
    };
    using LocalInterfaceSource = std::function<bool(LocalInterface& out)>;
    // Replaces the look-up of this computer's interface (an empty function restores it).
    static void SetLocalInterfaceSource(LocalInterfaceSource source);
    static bool LocalInterfaceFor(LocalInterface& out);

private:
    const CPartSource<IDeviceRecords> m_records;
    const CPartSource<IEventSink> m_events;

    static void ReloginThreadProc(void* self);
    static void AlarmThreadProc(void* self);
    static void CheckLinkThreadProc(void* self);
    static void OnConnectionEvent(int kind, int loginHandle, void* user);
    static void OnDeviceMessage(int loginHandle, int alarmType, const char* message, int length, void* user);

    void ReloginLoop();
    void CheckAllDevLinkStatus();
    struct LoginClaim;

    // The device the connection of `vendor` logged in under `loginHandle`, or 0.
    int DeviceOfLogin(int vendor, int loginHandle) const;
    void RemoveFromLists(int deviceId);
    // Takes the next device that is due and not being logged in, and claims its login.
    bool TakeNext(int& deviceId);
    void ClaimLogin(int deviceId);
    void ReleaseLogin(int deviceId);
    int LoginClaimed(int deviceId, bool& changed);
    Clock::time_point Now() const;
    // Milliseconds until a listed device may be taken, 0 when one may now, -1 when none is
    // listed that no login holds (guarded by m_listMutex).
    int64_t MsUntilDueLocked() const;
    // Milliseconds from now until `moment` on the module's clock, 0 when it has passed.
    int64_t MsUntilLocked(Clock::time_point moment) const;
    // When the first listed retry that no login holds is due: min() when one is due at once,
    // max() when none is listed (guarded by m_listMutex). Kept until the lists, the pauses or
    // the running logins change, so that idle wake-ups do not scan every offline device.
    Clock::time_point EarliestRetryDueLocked() const;
    // Whether the first listed retry that no login holds is due by `now`. A wall of offline
    // devices is always behind the pace: its head is due, and nobody needs the earliest one,
    // which a try would otherwise look for among every offline device (guarded by m_listMutex).
    bool HeadRetryDueLocked(Clock::time_point now) const;
    // Whether a device on the retry list is due before a relogin worker looks at the lists by
    // itself (guarded by m_listMutex).
    bool DueBeforeWorkersWakeLocked(int deviceId) const;
    // When a listed device is due (guarded by m_listMutex).
    Clock::time_point RetryDueLocked(int deviceId) const;
    // A device became a candidate for a retry (guarded by m_listMutex).
    void NoteCandidateLocked(int deviceId);
    void NoteFailure(int deviceId);
    void ForgetFailures(int deviceId);
    // False when the device was put back on the retry list instead of being logged in now.
    bool TryAutoModifyIP(int deviceId);
    struct LossWatch;
    void PostDeviceState(int deviceId, int destination, int loginHandle);
    void PostDeviceLoggedOut(int deviceId);
    void PostAlarmMessage(int deviceId, int kind, int channel, int64_t time, int state);
    void PostToApp(ModuleMessage& msg);
    void InstallCallbacks(bool install);

    struct RetryState {
        int failures = 0;
        Clock::time_point due{};
    };

    mutable QMutex m_listMutex;
    std::deque<int> m_loginList;
    std::deque<int> m_retryList;
    // Looked up once per listed device whenever the next due retry is sought: hashed.
    std::unordered_map<int, RetryState> m_retryStates;
    std::set<int> m_loggingIn;    // devices whose login runs now (guarded by m_listMutex)
    QWaitCondition m_loginEnded;  // a login of m_loggingIn ended
    QWaitCondition m_reloginWake; // a device was listed, a login ended, or the workers stop
    QSemaphore m_paceStop;        // the workers stop (a pacing worker waits for nothing else)
    // When the next try may start, one pace after the last one started, whichever worker ran
    // it; on the module's clock (guarded by m_listMutex).
    Clock::time_point m_paceEnd = Clock::time_point::min();
    bool m_pacing = false;      // a worker waits for m_paceEnd (guarded by m_listMutex)
    int m_runningTries = 0;     // workers' logins under way (guarded by m_listMutex)
    bool m_lastTrySlow = false; // the last one took longer than the pace (guarded by m_listMutex)
    // When a sleeping relogin worker wakes by itself, max() when unknown (guarded by
    // m_listMutex): a device listed as due later needs no worker woken now.
    Clock::time_point m_reloginSleepUntil = Clock::time_point::max();
    int m_timedSleepers = 0;                  // workers sleeping until a retry is due (guarded by m_listMutex)
    std::function<Clock::time_point()> m_now; // guarded by m_listMutex
    // A connection may drop while its login is still under way (setting the clock after the
    // login, say), before its handle is stored or its device is marked logged in: such a loss
    // is kept here, by vendor and login handle, and the login that got the handle fails when
    // it ends. Kept only while logins run (guarded by m_lossMutex).
    QMutex m_lossMutex;
    std::set<std::pair<int, int>> m_lostDuringLogin;
    int m_loginsConnecting = 0;                        // guarded by m_lossMutex
    std::minstd_rand m_jitter{std::random_device{}()}; // guarded by m_listMutex
    mutable bool m_retryDueKnown = false;              // m_retryDue is up to date (guarded by m_listMutex)
    mutable Clock::time_point m_retryDue{};

    std::array<CMyThread, kReloginWorkers> m_reloginThreads;
    std::atomic<bool> m_reloginStop{false};
    CMyThread m_alarmThread;
    std::atomic<bool> m_alarmStop{false};
    CMyThread m_checkLinkThread;
    std::atomic<bool> m_checkLinkStop{true};
    QMutex m_checkLinkStartMutex;
    bool m_checkLinkActive = false; // a pass is under way (guarded by m_checkLinkStartMutex)
    bool m_checkLinkAgain = false;  // asked for while a pass ran: run once more (same guard)

    struct DeviceAlarms {
        std::deque<AlarmRecord> waiting;
        std::unordered_map<uint64_t, uint32_t> waitingBySource; // channel and kind: alarms waiting
        AlarmLosses losses;
        AlarmLosses reported;            // the losses as the last report told them
        bool untold = false;             // it lost alarms since that report ...
        Clock::time_point firstUntold{}; // ... the first of them then
        Clock::time_point lastLoss{};
    };
    // Notes that `device` lost an alarm just now (both guarded by m_alarmMutex).
    void NoteAlarmLossLocked(DeviceAlarms& device);
    void ReportAlarmLossesLocked(int deviceId, DeviceAlarms& device);
    // Makes room for one more waiting alarm of a full device; returns how many went.
    static std::size_t DropForRoom(DeviceAlarms& device);
    mutable QMutex m_alarmMutex;
    QWaitCondition m_alarmWake;                     // an alarm was queued or the alarm thread is to stop
    std::unordered_map<int, DeviceAlarms> m_alarms; // by device
    std::deque<int> m_alarmTurns;                   // devices with waiting alarms, in the order they are served
    std::size_t m_waitingAlarms = 0;
    // No device's report is due before this (max: no loss waits to be told).
    Clock::time_point m_lossReportDue = Clock::time_point::max();

    std::atomic<bool> m_autoModifyIP{false};
    QMutex m_addressChangeMutex; // one automatic address change at a time
};
