/*
 * Passes replies and notifications from the threads that push them to the thread sleeping in
 * WaitModuleMessage, and files posted requests by sequence number until their answer claims them.
 * Around these two tables it owns the router, built on first demand, the window records and the
 * caller's callback. The message, request, alarm and window tables have a mutex each, so work on
 * one does not hold up another. Shut-down has a fixed order: the router and its modules stop
 * first, while the tables they still use exist, and only then does the hub go.
 */
#include "base/core/CMessageHub.h"

#include "base/core/CLazyInstance.h"
#include "base/core/CLogicMdl.h"
#include "base/core/CPlayWindow.h"
#include "base/core/CProcessBase.h"
#include "base/core/CSpinPace.h"

#include <QDeadlineTimer>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

using PlayKind = CPlayWindow::Binding::PlayKind;

// The slot holds a plain pointer and has no destructor of its own, so the hub lives until Release
// is called.
CLazyInstance<CMessageHub> g_hub;

} // namespace

CMessageHub* CMessageHub::GetInstance()
{
    // A lambda inside a member may use the private constructor, which a general factory such as
    // std::make_unique could not.
    return g_hub.Get([] { return new CMessageHub(); });
}

CMessageHub* CMessageHub::Existing()
{
    return g_hub.Existing();
}

void CMessageHub::Release()
{
    CMessageHub* hub = g_hub.Existing();
    if (!hub)
        return;
    // The hub stays published while the router and its modules stop, so a module still
    // finishing a handler reaches this hub rather than building a fresh one.
    hub->ReleaseLogicMdl();
    // Take empties the slot, so a later GetInstance builds a new hub with fresh tables and no
    // callback.
    delete g_hub.Take();
}

// m_target starts as an empty pair rather than null, and SetCallback only ever stores another
// pair; HasCallback relies on this when it dereferences without a test.
CMessageHub::CMessageHub() : m_target(std::make_shared<CallbackTarget>())
{
    // The map by handle borrows plain pointers. They survive the move into m_liveWindows, because
    // moving a unique_ptr does not move the record it owns.
    for (int32_t n = 0; n < kLiveWindowCount; ++n) {
        auto wnd = std::make_unique<CPlayWindow>(n);
        // Every record enters under handle 0, so handle 0 ends up naming window 255.
        m_windowsByHandle[0] = wnd.get();
        m_liveWindows.emplace(n, std::move(wnd));
    }
    for (int32_t n = 0; n < kPlaybackWindowCount; ++n)
        m_playbackWindows.emplace(n, std::make_unique<CPlayWindow>(n));
    for (int32_t n = 0; n < kSpareWindowCount; ++n)
        m_spareWindows[static_cast<std::size_t>(n)] = std::make_unique<CPlayWindow>(n);
}

CMessageHub::~CMessageHub()
{
    // Finds nothing to do after Release. It stands in the body because the tables, destroyed after
    // it, must outlast modules that are still finishing a handler.
    ReleaseLogicMdl();
}

CLogicMdl* CMessageHub::GetLogicMdl()
{
    // The acquire load pairs with the release store below: whoever sees the pointer also sees the
    // started router behind it.
    CLogicMdl* router = m_logicMdl.load(std::memory_order_acquire);
    if (router)
        return router;
    QMutexLocker lock(&m_routerMutex);
    // Looked up again, since another thread may have built the router while this one waited for
    // the lock.
    router = m_logicMdl.load(std::memory_order_acquire);
    if (!router) {
        // The module factories run in this constructor with m_routerMutex held, so they must not
        // call GetLogicMdl: the mutex is not recursive and the thread would wait for itself.
        router = new CLogicMdl();
        router->StartAll();
        // Published only after StartAll. A module thread that asks for the router earlier waits at
        // the mutex until this store is done.
        m_logicMdl.store(router, std::memory_order_release);
    }
    return router;
}

CLogicMdl* CMessageHub::ExistingLogicMdl() const
{
    return m_logicMdl.load(std::memory_order_acquire);
}

void CMessageHub::ReleaseLogicMdl()
{
    QMutexLocker lock(&m_routerMutex);
    CLogicMdl* router = m_logicMdl.load(std::memory_order_acquire);
    if (!router)
        return;
    // The router stops its modules in its destructor; it stays reachable meanwhile.
    delete router;
    // Cleared after the delete, not before. With a null pointer, a module calling GetLogicMdl
    // while it stops would wait for m_routerMutex, held here, while the destructor waits for that
    // module.
    m_logicMdl.store(nullptr, std::memory_order_release);
}

void CMessageHub::SetCallback(Pelk_EventCallback callback, void* user)
{
    // A new pair is swapped in and the old one is never altered. A call already under way holds
    // its own reference, so the old callback can still be running when this returns.
    auto target = std::make_shared<CallbackTarget>();
    target->callback = callback;
    target->user = user;
    std::atomic_store(&m_target, std::shared_ptr<const CallbackTarget>(std::move(target)));
}

bool CMessageHub::HasCallback() const
{
    return std::atomic_load(&m_target)->callback != nullptr;
}

void CMessageHub::CallUserCallback(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d) const
{
    // Callback and user pointer are read as one pair, so a second Init that replaces
    // them never pairs the new callback with the old user pointer.
    const std::shared_ptr<const CallbackTarget> target = std::atomic_load(&m_target);
    if (target && target->callback)
        target->callback(type, kind, a, b, c, p1, p2, d, target->user);
}

void CMessageHub::PostTextEvent(const char* text) const
{
    if (!text)
        return;
    // The length counts bytes without the terminator; an empty text is still reported, with length
    // 0. The pointer goes out uncopied, so a callback that wants to keep the text must copy it.
    const int length = static_cast<int>(std::strlen(text));
    CallUserCallback(PELK_EVENT_OPERATOR_MESSAGE, 0, 0, length, reinterpret_cast<intptr_t>(text), 0, 0);
}

int32_t CMessageHub::PushModuleMessage(const ModuleMessage& msg)
{
    // Prepared before the lock, which then covers little more than the key and the push.
    ModuleMessage body;
    body.Clear();
    body.CopyBodyFrom(msg);
    int32_t key = 0;
    bool wake = false;
    {
        CQueueWake::LockForSender(m_incomingMutex);
        // The mutex is already held here; without adopt_lock the thread would lock it a second
        // time and wait for itself.
        const std::unique_lock<QMutex> lock(m_incomingMutex, std::adopt_lock);
        // Keys are taken under the lock, so arrival order and key order are one.
        m_incomingKey = (m_incomingKey == INT32_MAX) ? 1 : m_incomingKey + 1;
        // The first key is 1, and INT32_MAX is followed by 1 again, so 0 and negative numbers
        // never name a message.
        key = m_incomingKey;
        m_incoming.push_back({key, body});
        m_incomingWake.NoteArrival();
        wake = m_incomingWake.TakeSleeper();
    }
    // Only when the application thread sleeps, and after the lock is released, so it does not
    // wake only to wait for it.
    if (wake)
        m_incomingWake.Signal();
    return key;
}

void CMessageHub::NoteAlarmSent()
{
    // WaitAlarmRoom only tests and reserves nothing, so the limit holds exactly when a single
    // thread waits, sends and counts in turn.
    QMutexLocker lock(&m_alarmFlowMutex);
    ++m_alarmsInFlight;
}

void CMessageHub::NoteAlarmDelivered()
{
    QMutexLocker lock(&m_alarmFlowMutex);
    // A delivery without a counted sending must not push the number below 0, or more than
    // kAlarmsInFlight could travel later.
    if (m_alarmsInFlight > 0)
        --m_alarmsInFlight;
    m_alarmFlowRoom.wakeAll();
}

bool CMessageHub::WaitAlarmRoom(int ms)
{
    QMutexLocker lock(&m_alarmFlowMutex);
    // One wait, no loop: after a wake-up without room the answer is false and the sender asks
    // again. With 256 in flight, one delivery makes it 255 and the answer true.
    if (m_alarmsInFlight >= kAlarmsInFlight)
        m_alarmFlowRoom.wait(&m_alarmFlowMutex, QDeadlineTimer(ms));
    return m_alarmsInFlight < kAlarmsInFlight;
}

int CMessageHub::TakeModuleMessage(ModuleMessage& out)
{
    QMutexLocker lock(&m_incomingMutex);
    if (m_incoming.empty())
        return -1;
    out = m_incoming.front().body;
    m_incoming.pop_front();
    return 0;
}

int CMessageHub::WaitModuleMessage(ModuleMessage& out, int ms)
{
    QMutexLocker lock(&m_incomingMutex);
    // Sleeps at most once, so WakeWaiters, or another thread taking the message first, can end the
    // call with -1 before `ms` has passed.
    if (m_incoming.empty())
        m_incomingWake.SleepUnlocked(lock, ms);
    if (m_incoming.empty())
        return -1;
    out = m_incoming.front().body;
    m_incoming.pop_front();
    return 0;
}

int CMessageHub::WaitModuleMessage(ModuleMessage& out, const std::atomic<bool>& stop, CSpinPace& pace)
{
    QMutexLocker lock(&m_incomingMutex);
    // Messages go before the stop: while the table holds any, they are returned even with `stop`
    // set, and -1 comes only once it is empty.
    while (m_incoming.empty() && !stop.load(std::memory_order_acquire)) {
        // Like a module's queue: a short watch while messages flow densely; what a burst grew
        // stays while messages keep coming and goes back, freed outside the lock, once none
        // came for kBurstOverMs.
        const int64_t watchNs = pace.IdleBegins(CSpinPace::NowNs());
        // A stop during the watch found nobody registered to wake: the loop's test sees it.
        if (watchNs > 0
            && (m_incomingWake.WatchUnlocked(lock, watchNs, stop) || !m_incoming.empty()
                || stop.load(std::memory_order_acquire)))
            continue;
        // A table that grew limits the sleep to kBurstOverMs, so the thread gets a chance to
        // shrink it; otherwise it sleeps until woken.
        const bool grown = m_incoming.Grown();
        const bool woken = m_incomingWake.SleepUnlocked(lock, grown ? CProcessBase::kBurstOverMs : -1);
        // Only a sleep that ran out with the table still empty shows that the burst is over.
        if (grown && !woken && m_incoming.empty()) {
            std::vector<IncomingMessage> grownTable = m_incoming.ReleaseGrowth();
            lock.unlock();
            grownTable = {};
            // The loop's test reads the table under the lock, and finds a message that arrived
            // while the block was being freed.
            lock.relock();
        }
    }
    if (m_incoming.empty())
        return -1;
    pace.MessagesFound(CSpinPace::NowNs());
    out = m_incoming.front().body;
    m_incoming.pop_front();
    return 0;
}

void CMessageHub::WakeWaiters()
{
    m_incomingWake.WakeAll(m_incomingMutex);
}

std::size_t CMessageHub::IncomingCount() const
{
    QMutexLocker lock(&m_incomingMutex);
    return m_incoming.size();
}

std::size_t CMessageHub::IncomingCapacity() const
{
    QMutexLocker lock(&m_incomingMutex);
    return m_incoming.capacity();
}

int32_t CMessageHub::NextSequence()
{
    return NextMessageKey(m_sequence);
}

void CMessageHub::AddPendingRequest(ModuleMessage& msg)
{
    // Call this before posting the request: the number written into `msg` is what its reply is
    // matched by, and a quick reply must find the entry already filed.
    msg.sequence = NextSequence();
    ModuleMessage body;
    body.Clear();
    body.CopyBodyFrom(msg);
    QMutexLocker lock(&m_pendingMutex);
    // Built in its node from the copy, not zero-filled first and then overwritten.
    m_pending.insert_or_assign(msg.sequence, body);
}

int CMessageHub::TakePendingRequest(int32_t sequence, ModuleMessage& out)
{
    QMutexLocker lock(&m_pendingMutex);
    auto it = m_pending.find(sequence);
    if (it == m_pending.end())
        return -1;
    // Looked up and removed under one lock, so a request goes to one taker; a second reply with
    // the same number gets -1.
    out = it->second;
    m_pending.erase(it);
    return 0;
}

std::size_t CMessageHub::PendingCount() const
{
    QMutexLocker lock(&m_pendingMutex);
    return m_pending.size();
}

int CMessageHub::TakeMessageByKey(Table table, int32_t key, ModuleMessage& out)
{
    if (table == Table::Pending)
        return TakePendingRequest(key, out);
    // Arrival keys and sequence numbers are counted separately: key 5 here has nothing to do with
    // pending request 5.
    QMutexLocker lock(&m_incomingMutex);
    for (std::size_t i = 0; i < m_incoming.size(); ++i) {
        if (m_incoming.at(i).key == key) {
            out = m_incoming.at(i).body;
            m_incoming.erase(i);
            return 0;
        }
    }
    return -1;
}

int32_t CMessageHub::AddAlarmLinkRecord(AlarmLinkRecord record)
{
    record.key = NextMessageKey(m_alarmLinkKey);
    // Read out first, because the record is moved into the map below.
    const int32_t key = record.key;
    QMutexLocker lock(&m_alarmLinkMutex);
    m_alarmLinks[key] = std::move(record);
    return key;
}

int CMessageHub::TakeAlarmLinkRecord(int32_t key, AlarmLinkRecord& out)
{
    QMutexLocker lock(&m_alarmLinkMutex);
    auto it = m_alarmLinks.find(key);
    if (it == m_alarmLinks.end())
        return -1;
    out = std::move(it->second);
    m_alarmLinks.erase(it);
    return 0;
}

void CMessageHub::ClearAlarmLinkRecords()
{
    std::map<int32_t, AlarmLinkRecord> dropped;
    {
        QMutexLocker lock(&m_alarmLinkMutex);
        dropped.swap(m_alarmLinks);
    }
    // The linkage copies go here, outside the lock.
}

std::size_t CMessageHub::AlarmLinkCount() const
{
    QMutexLocker lock(&m_alarmLinkMutex);
    return m_alarmLinks.size();
}

CPlayWindow* CMessageHub::GetPlayWindow(int32_t wndNo) const
{
    // The lock covers only the lookup. The pointer stays good afterwards because live-view records
    // are never removed or replaced before the hub itself goes.
    QMutexLocker lock(&m_windowMutex);
    auto it = m_liveWindows.find(wndNo);
    return it == m_liveWindows.end() ? nullptr : it->second.get();
}

CPlayWindow* CMessageHub::GetPlaybackWindow(int32_t wndNo) const
{
    // The map can hold a record under a negative number, bound by SetPlaybackWindowHandle, but
    // this lookup does not give it out.
    if (wndNo < 0)
        return nullptr;
    QMutexLocker lock(&m_windowMutex);
    auto it = m_playbackWindows.find(wndNo);
    return it == m_playbackWindows.end() ? nullptr : it->second.get();
}

CPlayWindow* CMessageHub::GetSpareWindow(int32_t index) const
{
    // No lock is needed: the array is filled in the constructor and its pointers do not change
    // after that.
    if (index < 0 || index >= kSpareWindowCount)
        return nullptr;
    return m_spareWindows[static_cast<std::size_t>(index)].get();
}

CPlayWindow* CMessageHub::GetPlayWindowByHandle(uint64_t handle) const
{
    QMutexLocker lock(&m_windowMutex);
    auto it = m_windowsByHandle.find(handle);
    return it == m_windowsByHandle.end() ? nullptr : it->second;
}

void CMessageHub::SetPlayWindowHandle(uint64_t handle, int32_t wndNo)
{
    QMutexLocker lock(&m_windowMutex);
    auto it = m_liveWindows.find(wndNo);
    if (it != m_liveWindows.end()) {
        // An existing record only changes its handle; the handle map keeps the handle
        // the record had when it was created.
        it->second->SetWnd(handle);
        return;
    }
    auto wnd = std::make_unique<CPlayWindow>(wndNo);
    wnd->SetWnd(handle);
    // Only windows created here enter under their handle. Binding handle 500 to the existing
    // window 3 adds no entry, while binding it to a new window 300 makes 500 name that window; a
    // later new window with the same handle takes the entry over.
    m_windowsByHandle[handle] = wnd.get();
    m_liveWindows.emplace(wndNo, std::move(wnd));
}

void CMessageHub::SetPlaybackWindowHandle(uint64_t handle, int32_t wndNo)
{
    QMutexLocker lock(&m_windowMutex);
    auto it = m_playbackWindows.find(wndNo);
    // An existing number from 0 up keeps its record and changes the handle; an unknown number gets
    // a new record. A negative number bound again, such as -1 twice, gets a fresh record each
    // time, and the former one moves to m_retiredWindows.
    if (it != m_playbackWindows.end() && wndNo >= 0) {
        it->second->SetWnd(handle);
        return;
    }
    auto wnd = std::make_unique<CPlayWindow>(wndNo);
    wnd->SetWnd(handle);
    if (it != m_playbackWindows.end()) {
        m_retiredWindows.push_back(std::move(it->second));
        it->second = std::move(wnd);
        return;
    }
    m_playbackWindows.emplace(wndNo, std::move(wnd));
}

void CMessageHub::SetSpareWindowHandle(uint64_t handle, int32_t index)
{
    if (CPlayWindow* wnd = GetSpareWindow(index))
        wnd->SetWnd(handle);
}

bool CMessageHub::SetPlaybackWindowHandleIfExists(uint64_t handle, int32_t wndNo)
{
    if (CPlayWindow* wnd = GetPlaybackWindow(wndNo)) {
        wnd->SetWnd(handle);
        return true;
    }
    return false;
}

bool CMessageHub::ResetPlayWindowByHandle(uint64_t handle)
{
    // Goes by the handle map, so a handle given to an already existing window is not found here.
    if (CPlayWindow* wnd = GetPlayWindowByHandle(handle)) {
        wnd->Reset();
        return true;
    }
    return false;
}

CPlayWindow* CMessageHub::FindLiveWindow(int32_t deviceId, int32_t channel) const
{
    QMutexLocker lock(&m_windowMutex);
    for (const auto& entry : m_liveWindows) {
        // Taken once, so the three tests below look at the same values.
        const CPlayWindow::Binding shown = entry.second->GetBinding();
        if (shown.PlayState == PlayKind::Live && shown.DeviceId == deviceId && shown.Channel == channel)
            return entry.second.get();
    }
    return nullptr;
}

CPlayWindow* CMessageHub::FindPlaybackWindow(int32_t deviceId, int32_t channel) const
{
    QMutexLocker lock(&m_windowMutex);
    // Counts through the numbers instead of walking the map, which leaves out records bound under
    // negative numbers or above 63.
    for (int32_t n = 0; n < kPlaybackWindowCount; ++n) {
        auto it = m_playbackWindows.find(n);
        if (it == m_playbackWindows.end())
            continue;
        const CPlayWindow::Binding shown = it->second->GetBinding();
        if (shown.PlayState != PlayKind::Idle && shown.PlayState != PlayKind::Live && shown.DeviceId == deviceId
            && shown.Channel == channel)
            return it->second.get();
    }
    return nullptr;
}

CPlayWindow* CMessageHub::GetFirstPlayWindow()
{
    QMutexLocker lock(&m_windowMutex);
    auto it = m_liveWindows.begin();
    if (it == m_liveWindows.end()) {
        m_cursor = -1;
        return nullptr;
    }
    // The cursor keeps a number, not an iterator, so windows may be added between calls. The hub
    // has just one, so two iterations at a time would disturb each other.
    m_cursor = it->first;
    return it->second.get();
}

CPlayWindow* CMessageHub::GetNextPlayWindow()
{
    QMutexLocker lock(&m_windowMutex);
    auto it = m_liveWindows.upper_bound(m_cursor);
    // INT32_MAX marks the end and stays until GetFirstPlayWindow starts over, even if windows are
    // added meanwhile. Without a first call the cursor is -1 and the walk begins at window 0.
    if (m_cursor == INT32_MAX || it == m_liveWindows.end()) {
        m_cursor = INT32_MAX;
        return nullptr;
    }
    m_cursor = it->first;
    return it->second.get();
}

void CMessageHub::SetGeneralCallback(int kind, Pelk_GeneralCallback fn, void* user)
{
    // The kind is the index into a table of two, so other values are ignored.
    if (kind != 0 && kind != 1)
        return;
    QMutexLocker lock(&m_generalMutex);
    m_generalCallbacks[static_cast<std::size_t>(kind)] = fn;
    // Both kinds share one user pointer: registering kind 1 also replaces what was given with kind
    // 0.
    m_generalUser = user;
}

Pelk_GeneralCallback CMessageHub::GetGeneralCallback(int kind) const
{
    if (kind != 0 && kind != 1)
        return nullptr;
    QMutexLocker lock(&m_generalMutex);
    return m_generalCallbacks[static_cast<std::size_t>(kind)];
}

void* CMessageHub::GetGeneralCallbackUser() const
{
    QMutexLocker lock(&m_generalMutex);
    return m_generalUser;
}
