#pragma once
// Library-wide junction between the exports and the module threads: the caller's event
// callback, the application side's tables of incoming messages and pending requests,
// the router, and the table of the caller's video windows.

#include "base/core/CMessageRing.h"
#include "base/core/CQueueWake.h"
#include "base/core/IEventSink.h"
#include "base/core/ModuleMessage.h"
#include "api/PelkClient.h"

#include <QMutex>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <memory_resource>
#include <utility>

class CLogicMdl;
class CPlayWindow;
class CSpinPace;
class CXmlAlarmLinkage;

// An alarm whose linked actions the live-view side still has to carry out: the key it is
// filed under, the alarm's source and a copy of its linkage settings.
struct AlarmLinkRecord {
    int32_t key = 0;
    int32_t deviceId = 0;
    int32_t channel = 0;
    int32_t kind = 0;
    std::shared_ptr<CXmlAlarmLinkage> linkage;
};

class CMessageHub : public IEventSink
{
public:
    static constexpr int32_t kLiveWindowCount = 256;
    static constexpr int32_t kPlaybackWindowCount = 64;
    static constexpr int32_t kSpareWindowCount = 9;

    // The singleton, created on first call.
    static CMessageHub* GetInstance();
    // The singleton when it exists, else null; never creates one.
    static CMessageHub* Existing();
    // Destroys the singleton; its destructor stops and deletes the router first.
    static void Release();

    CMessageHub(const CMessageHub&) = delete;
    CMessageHub& operator=(const CMessageHub&) = delete;

    // The router, constructed and started on first call.
    CLogicMdl* GetLogicMdl();
    // The router when it exists, else null.
    CLogicMdl* ExistingLogicMdl() const;
    void ReleaseLogicMdl();

    void SetCallback(Pelk_EventCallback callback, void* user);
    bool HasCallback() const;
    // Calls the caller's callback on this thread with (type, kind, a, b, c, p1, p2, d, user);
    // does nothing while none is registered.
    void CallUserCallback(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d) const override;
    // The same for a named event.
    void CallUserCallback(Pelk_Event event, int a, int b, int c, intptr_t p1, intptr_t p2, int d) const
    {
        CallUserCallback(Pelk_EventTypeOf(event), Pelk_EventKindOf(event), a, b, c, p1, p2, d);
    }
    // Reports a text as event (7, 0) with its length in c.
    void PostTextEvent(const char* text) const;

    // Incoming replies and notifications for the application thread, oldest first.
    int32_t PushModuleMessage(const ModuleMessage& msg) override;
    int TakeModuleMessage(ModuleMessage& out);
    // Like TakeModuleMessage, but sleeps up to `ms` for a message when the table is empty.
    int WaitModuleMessage(ModuleMessage& out, int ms);
    // Sleeps until a message comes or `stop` is set (then -1); whoever sets `stop` calls
    // WakeWaiters afterwards. The flag is read under the table's lock, so no wake-up is lost.
    // `pace` is the waiting thread's own, kept from call to call: while messages flow densely
    // the thread watches for the next one a moment before it sleeps.
    int WaitModuleMessage(ModuleMessage& out, const std::atomic<bool>& stop, CSpinPace& pace);
    // Wakes a thread sleeping in WaitModuleMessage (used when stopping).
    void WakeWaiters();
    std::size_t IncomingCount() const;
    // Messages the incoming table's block has room for.
    std::size_t IncomingCapacity() const;

    // Alarms of the login module on their way to the caller's callback. The module sends the
    // next one only while fewer than kAlarmsInFlight travel, so a device that floods alarms
    // fills the module's own bounded queue, where repeats are merged and the oldest dropped,
    // instead of every queue between the device and the callback.
    static constexpr int kAlarmsInFlight = 256;
    void NoteAlarmSent() override;
    void NoteAlarmDelivered() override;
    // Waits up to `ms` until another alarm may be sent; true when it may.
    bool WaitAlarmRoom(int ms) override;

    // Requests the application posted and still waits on.
    void AddPendingRequest(ModuleMessage& msg);
    int TakePendingRequest(int32_t sequence, ModuleMessage& out);
    std::size_t PendingCount() const;
    // The application side's counter, shared with the playback session ids.
    int32_t NextSequence();

    enum class Table { Incoming, Pending };
    // Takes the message filed under `key` (arrival key of the incoming table, sequence of the
    // pending table) out of that table: 0, or -1 when there is none.
    int TakeMessageByKey(Table table, int32_t key, ModuleMessage& out);

    // Files `record` under a new key (first 1), writes the key into it and returns the key.
    int32_t AddAlarmLinkRecord(AlarmLinkRecord record);
    // Takes the record filed under `key`: 0, or -1 when there is none.
    int TakeAlarmLinkRecord(int32_t key, AlarmLinkRecord& out);
    // Drops every record with its linkage copy.
    void ClearAlarmLinkRecords();
    std::size_t AlarmLinkCount() const;

    CPlayWindow* GetPlayWindow(int32_t wndNo) const;
    CPlayWindow* GetPlaybackWindow(int32_t wndNo) const;
    CPlayWindow* GetSpareWindow(int32_t index) const;
    CPlayWindow* GetPlayWindowByHandle(uint64_t handle) const;
    void SetPlayWindowHandle(uint64_t handle, int32_t wndNo);
    void SetPlaybackWindowHandle(uint64_t handle, int32_t wndNo);
    void SetSpareWindowHandle(uint64_t handle, int32_t index);
    // Binds a handle to playback record wndNo only when that record exists; false otherwise.
    bool SetPlaybackWindowHandleIfExists(uint64_t handle, int32_t wndNo);
    // Resets the live-view record the handle map names for `handle`; false when none.
    bool ResetPlayWindowByHandle(uint64_t handle);
    // First live-view window in number order playing live (state 1) that device and channel.
    CPlayWindow* FindLiveWindow(int32_t deviceId, int32_t channel) const;
    // First of the playback records 0-63 playing from a device or file that device and channel.
    CPlayWindow* FindPlaybackWindow(int32_t deviceId, int32_t channel) const;
    // Iterate the live-view windows in number order; null at the end.
    CPlayWindow* GetFirstPlayWindow();
    CPlayWindow* GetNextPlayWindow();

    int32_t GetTouring() const { return m_touring.load(); }
    void SetTouring(int32_t v) { m_touring.store(v); }
    int32_t GetTalkDevice() const { return m_talkDevice.load(); }
    void SetTalkDevice(int32_t v) { m_talkDevice.store(v); }

    // What the caller gave at start-up: its role (0 the GUI program, 1 a recording-side
    // process) and the two extra callbacks of Pelk_Client_RegisterAllCallback.
    void SetProcessRole(int32_t role) { m_processRole.store(role); }
    int32_t GetProcessRole() const { return m_processRole.load(); }
    void SetGeneralCallback(int kind, Pelk_GeneralCallback fn, void* user);
    Pelk_GeneralCallback GetGeneralCallback(int kind) const;
    void* GetGeneralCallbackUser() const;

private:
    CMessageHub();
    ~CMessageHub();

    struct CallbackTarget {
        Pelk_EventCallback callback = nullptr;
        void* user = nullptr;
    };

    struct IncomingMessage {
        int32_t key = 0; // arrival key
        ModuleMessage body;
    };

    // Every reply and notification passes these tables: the ring and the pooled nodes keep
    // the path from the router to the caller's callback free of allocations.
    mutable QMutex m_incomingMutex;
    CQueueWake m_incomingWake; // threads waiting in WaitModuleMessage
    CMessageRing<IncomingMessage> m_incoming;
    int32_t m_incomingKey = 0;

    mutable QMutex m_pendingMutex;
    std::pmr::unsynchronized_pool_resource m_pendingPool;
    std::pmr::map<int32_t, ModuleMessage> m_pending{&m_pendingPool};
    std::atomic<uint32_t> m_sequence{0};

    mutable QMutex m_alarmLinkMutex;
    std::map<int32_t, AlarmLinkRecord> m_alarmLinks;
    std::atomic<uint32_t> m_alarmLinkKey{0};

    mutable QMutex m_alarmFlowMutex;
    QWaitCondition m_alarmFlowRoom;
    int m_alarmsInFlight = 0; // guarded by m_alarmFlowMutex

    mutable QMutex m_routerMutex;
    std::atomic<CLogicMdl*> m_logicMdl{nullptr};

    // Guards the shape of the window maps (records are added on binding) and the cursor;
    // the records' fields are atomics of their own.
    mutable QMutex m_windowMutex;
    std::map<int32_t, std::unique_ptr<CPlayWindow>> m_liveWindows;
    std::map<uint64_t, CPlayWindow*> m_windowsByHandle;
    std::array<std::unique_ptr<CPlayWindow>, kSpareWindowCount> m_spareWindows;
    std::map<int32_t, std::unique_ptr<CPlayWindow>> m_playbackWindows;
    // Records replaced by a new binding of a negative number stay alive with the hub,
    // since callers may still hold them.
    std::deque<std::unique_ptr<CPlayWindow>> m_retiredWindows;
    int32_t m_cursor = -1;

    std::atomic<int32_t> m_touring{0};
    std::atomic<int32_t> m_talkDevice{0};
    std::atomic<int32_t> m_processRole{0};

    mutable QMutex m_generalMutex;
    std::array<Pelk_GeneralCallback, 2> m_generalCallbacks{};
    void* m_generalUser = nullptr;

    std::shared_ptr<const CallbackTarget> m_target;
};
