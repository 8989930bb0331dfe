#include "base/core/CProcessBase.h"

#include "base/core/CSpinPace.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcProcess, "pelk.process", QtInfoMsg)

CProcessBase::CProcessBase(CProcessBase* owner, bool routing) : m_owner(owner), m_routing(routing) {}

CProcessBase::~CProcessBase()
{
    // A derived class stops its thread before its own members go; this is the last
    // guard so a QThread is never destroyed while it runs.
    if (isRunning()) {
        m_stop.store(true, std::memory_order_release);
        WakeLoop();
        wait();
    }
    {
        QMutexLocker lock(&m_queueMutex);
        m_queue.clear();
        m_batch.clear();
    }
    {
        QMutexLocker lock(&m_pendingMutex);
        m_pending.clear();
    }
    QMutexLocker lock(&m_parkedMutex);
    m_parked.clear();
}

void CProcessBase::Start(QThread::Priority priority)
{
    m_stop.store(false, std::memory_order_release);
    start(priority);
}

bool CProcessBase::StopThread(int ms)
{
    if (ms < 0)
        ms = kDefaultStopMs;
    m_stop.store(true, std::memory_order_release);
    WakeLoop();
    if (!isRunning())
        return true;
    if (wait(QDeadlineTimer(ms)))
        return true;
    exit(0);
    return false;
}

void CProcessBase::WaitUntilEnded()
{
    if (isRunning()) {
        qCWarning(lcProcess) << "thread did not stop within its bound; waiting for its handler to return";
        wait();
    }
}

int CProcessBase::RouteMessage(const ModuleMessage&)
{
    return 0;
}

int CProcessBase::HandleRequest(const ModuleMessage&)
{
    return 0;
}

int CProcessBase::HandleNotification(const ModuleMessage&)
{
    return 0;
}

int CProcessBase::HandleReply(const ModuleMessage&, const ModuleMessage&)
{
    return 0;
}

int CProcessBase::EnqueueMessage(const ModuleMessage& msg)
{
    bool wake = false;
    {
        CQueueWake::LockForSender(m_queueMutex);
        const std::unique_lock<QMutex> lock(m_queueMutex, std::adopt_lock);
        m_queue.push_back(msg);
        m_queueWake.NoteArrival();
        wake = m_queueWake.TakeSleeper();
    }
    // Only a sleeping loop is signalled (a busy or watching one finds the message on its own),
    // and only after the lock is released, so it takes the message at once instead of waking to
    // block on the lock its waker still holds.
    if (wake)
        m_queueWake.Signal();
    return 0;
}

void CProcessBase::WakeLoop()
{
    m_queueWake.WakeAll(m_queueMutex);
}

int32_t CProcessBase::NextSequence()
{
    return NextMessageKey(m_sequence);
}

void CProcessBase::AddPendingRequest(ModuleMessage& msg)
{
    msg.sequence = NextSequence();
    QMutexLocker lock(&m_pendingMutex);
    m_pending.insert_or_assign(msg.sequence, msg);
}

int CProcessBase::PostMsg(ModuleMessage& msg, CProcessBase* target)
{
    if (!target)
        target = m_owner;
    if (!target)
        return -1;
    // The pending copy exists before the target can see the request, so even an
    // immediate reply finds it.
    if (msg.direction == MSG_REQUEST)
        AddPendingRequest(msg);
    target->EnqueueMessage(msg);
    return 0;
}

int CProcessBase::TakePendingRequest(int32_t sequence, ModuleMessage& out)
{
    QMutexLocker lock(&m_pendingMutex);
    auto it = m_pending.find(sequence);
    if (it == m_pending.end())
        return -1;
    out = it->second;
    m_pending.erase(it);
    return 0;
}

int32_t CProcessBase::ParkMessage(const ModuleMessage& msg)
{
    const int32_t key = NextMessageKey(m_parkKey);
    QMutexLocker lock(&m_parkedMutex);
    m_parked.insert_or_assign(key, msg);
    return key;
}

int CProcessBase::TakeParkedMessage(int32_t key, ModuleMessage& out)
{
    QMutexLocker lock(&m_parkedMutex);
    auto it = m_parked.find(key);
    if (it == m_parked.end())
        return -1;
    out = it->second;
    m_parked.erase(it);
    return 0;
}

void CProcessBase::Reply(const ModuleMessage& request, int result)
{
    ModuleMessage reply;
    MakeReply(request, reply, result);
    PostMsg(reply);
}

void CProcessBase::PostNotification(ModuleMessage& msg, int source)
{
    msg.direction = MSG_NOTIFY;
    msg.source = source;
    msg.destination = MODULE_APP;
    PostMsg(msg);
}

void CProcessBase::MakeReply(const ModuleMessage& request, ModuleMessage& out, int32_t result)
{
    out.Clear();
    out.CopyBodyFrom(request);
    out.direction = MSG_REPLY;
    out.result = result;
    out.source = request.destination;
    out.destination = request.source;
}

int CProcessBase::ProcessOneMessage()
{
    ModuleMessage msg;
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_queue.empty())
            return 1;
        msg = m_queue.front();
        m_queue.pop_front();
        m_handling = true;
    }
    HandleTaken(msg);
    QMutexLocker lock(&m_queueMutex);
    m_handling = false;
    return 0;
}

void CProcessBase::HandleTaken(const ModuleMessage& msg)
{
    if (m_routing)
        RouteMessage(msg);
    else
        DispatchByDirection(msg);
}

void CProcessBase::DispatchByDirection(const ModuleMessage& msg)
{
    switch (msg.direction) {
    case MSG_REQUEST: {
        const int r = HandleRequest(msg);
        if (r != 0 && m_owner) {
            // Automatic reply straight to the owner: it is not a request, so it
            // takes no sequence and leaves no pending entry.
            ModuleMessage reply;
            MakeReply(msg, reply, r);
            m_owner->EnqueueMessage(reply);
        }
        break;
    }
    case MSG_REPLY: {
        ModuleMessage request;
        if (TakePendingRequest(msg.sequence, request) == 0)
            HandleReply(msg, request);
        break;
    }
    case MSG_NOTIFY:
        HandleNotification(msg);
        break;
    default:
        break;
    }
}

void CProcessBase::run()
{
    // The loop takes everything queued in one go, by exchanging the queue with its own empty
    // batch: under a burst the senders and the loop meet on the lock once per batch instead of
    // once per message, and no message is copied twice. Idle, the thread sleeps until a message
    // arrives or it is told to stop (after a short watch while messages flow densely); the queue
    // and the stop flag are tested under the lock, so no wake-up is lost.
    CSpinPace pace;
    QMutexLocker lock(&m_queueMutex);
    while (!m_stop.load(std::memory_order_acquire)) {
        if (m_queue.empty()) {
            const int64_t watchNs = pace.IdleBegins(CSpinPace::NowNs());
            // A stop that came during the watch found nobody registered to wake: it is seen here,
            // under the lock, before the loop would sleep.
            if (watchNs > 0
                && (m_queueWake.WatchUnlocked(lock, watchNs, m_stop) || !m_queue.empty()
                    || m_stop.load(std::memory_order_acquire)))
                continue;
            // After a burst the blocks it grew are kept while messages keep coming, so steady
            // traffic allocates nothing; once none came for kBurstOverMs they go back, freed
            // outside the lock so senders are not held up meanwhile. Then the loop sleeps
            // without a bound.
            const bool grown = m_queue.Grown() || m_batch.Grown();
            const bool woken = m_queueWake.SleepUnlocked(lock, grown ? kBurstOverMs : -1);
            if (grown && !woken && m_queue.empty()) {
                std::vector<ModuleMessage> grownQueue = m_queue.ReleaseGrowth();
                std::vector<ModuleMessage> grownBatch = m_batch.ReleaseGrowth();
                m_handling = true; // not idle until the blocks are gone
                lock.unlock();
                grownQueue = {};
                grownBatch = {};
                lock.relock();
                m_handling = false;
            }
            continue;
        }
        pace.MessagesFound(CSpinPace::NowNs());
        m_batch.swap(m_queue);
        m_handling = true;
        lock.unlock();
        // The stop flag is still tested between messages.
        while (!m_batch.empty() && !m_stop.load(std::memory_order_acquire)) {
            HandleTaken(m_batch.front());
            m_batch.pop_front();
        }
        lock.relock();
        m_handling = false;
        if (!m_batch.empty())
            ReturnUnhandled();
    }
}

void CProcessBase::ReturnUnhandled()
{
    // Stopped within a batch: what was not handled goes back to the head of the queue, ahead of
    // what arrived meanwhile, as if it had never been taken.
    for (std::size_t i = 0; i < m_queue.size(); ++i)
        m_batch.push_back(m_queue.at(i));
    m_queue.clear();
    m_queue.swap(m_batch);
}

std::size_t CProcessBase::QueuedCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.size();
}

std::size_t CProcessBase::QueueCapacity() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.capacity() + m_batch.capacity();
}

bool CProcessBase::IsIdle() const
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.empty() && !m_handling;
}

std::size_t CProcessBase::PendingCount() const
{
    QMutexLocker lock(&m_pendingMutex);
    return m_pending.size();
}

std::size_t CProcessBase::ParkedCount() const
{
    QMutexLocker lock(&m_parkedMutex);
    return m_parked.size();
}
