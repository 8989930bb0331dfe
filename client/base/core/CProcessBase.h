#pragma once
// Base of the router and of every module thread: an inbound FIFO of messages, the
// requests this thread still waits on, and messages it put aside while a request of
// its own is answered. Only the module's own thread dequeues; any thread enqueues.

#include "base/core/CMessageRing.h"
#include "base/core/CQueueWake.h"
#include "base/core/ModuleMessage.h"

#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <vector>

class CProcessBase : public QThread
{
public:
    // Stop waits this long when given -1.
    static constexpr int kDefaultStopMs = 5000;
    // A queue that stayed empty this long after a burst gives back the memory the burst grew;
    // shorter quiet spells happen within a burst on a loaded machine, and regrowing costs more.
    static constexpr int kBurstOverMs = 1000;

    CProcessBase(CProcessBase* owner, bool routing);
    ~CProcessBase() override;

    CProcessBase(const CProcessBase&) = delete;
    CProcessBase& operator=(const CProcessBase&) = delete;

    virtual void Start(QThread::Priority priority = QThread::InheritPriority);
    // Sets the stop flag and waits up to `ms` (-1: 5000 ms) for the loop to end.
    // Returns true when the thread has ended (or never ran). On a time-out the thread
    // is asked to exit and keeps running its current handler; the object must then
    // not be destroyed before WaitUntilEnded.
    virtual bool StopThread(int ms);
    virtual int RouteMessage(const ModuleMessage& msg);
    virtual int HandleRequest(const ModuleMessage& msg);
    virtual int HandleNotification(const ModuleMessage& msg);
    virtual int HandleReply(const ModuleMessage& reply, const ModuleMessage& request);

    // The only way into a module; any thread may call it. Returns 0.
    int EnqueueMessage(const ModuleMessage& msg);
    // Sends `msg` to `target`, or to the owner when target is null. A request first
    // gets its sequence number and a pending copy. -1 when there is nobody to send to.
    int PostMsg(ModuleMessage& msg, CProcessBase* target = nullptr);
    // Gives a request its sequence number and keeps a copy until its reply arrives.
    void AddPendingRequest(ModuleMessage& msg);
    int TakePendingRequest(int32_t sequence, ModuleMessage& out);
    // Puts a message aside; the key (first 1) travels in parkKey of the request sent
    // meanwhile and comes back with its reply.
    int32_t ParkMessage(const ModuleMessage& msg);
    int TakeParkedMessage(int32_t key, ModuleMessage& out);
    // The reply to `request`: body copied, routing swapped, direction reply.
    static void MakeReply(const ModuleMessage& request, ModuleMessage& out, int32_t result);
    // Handles the oldest queued message; 1 when the queue was empty, else 0.
    int ProcessOneMessage();

    // Waits without limit for a thread whose bounded stop timed out.
    void WaitUntilEnded();

    CProcessBase* Owner() const { return m_owner; }
    bool IsRouting() const { return m_routing; }
    bool StopRequested() const { return m_stop.load(std::memory_order_acquire); }
    std::size_t QueuedCount() const;
    // Messages the queue's blocks have room for (the inbound queue and the batch being handled).
    std::size_t QueueCapacity() const;
    // Nothing queued and no message being handled.
    bool IsIdle() const;
    std::size_t PendingCount() const;
    std::size_t ParkedCount() const;

protected:
    void run() override;
    // Posts the reply to `request`, with `result`, to the owner.
    void Reply(const ModuleMessage& request, int result);
    // Posts `msg` as a notification of module `source` to the application.
    void PostNotification(ModuleMessage& msg, int source);
    // Hands a message to HandleRequest (with the automatic reply to the owner for a
    // non-zero result), to HandleReply with its pending request, or to
    // HandleNotification; other directions are dropped.
    void DispatchByDirection(const ModuleMessage& msg);

private:
    // One message taken from the queue: to RouteMessage on a routing thread, else by direction.
    void HandleTaken(const ModuleMessage& msg);
    // Wakes the loop when it sleeps (to stop).
    void WakeLoop();
    // Puts the rest of a batch cut short by a stop back in the queue; the caller holds m_queueMutex.
    void ReturnUnhandled();
    int32_t NextSequence();

    std::atomic<bool> m_stop{false};
    CProcessBase* const m_owner;
    const bool m_routing;

    mutable QMutex m_queueMutex;
    CQueueWake m_queueWake;
    CMessageRing<ModuleMessage> m_queue;
    bool m_handling = false; // under m_queueMutex: a message taken from the queue is being handled
    // The loop's own: what it took from the queue in one go and still handles, oldest first.
    CMessageRing<ModuleMessage> m_batch;

    // The tables' nodes come back to their pool when taken out, so a request that is answered
    // leaves nothing to allocate for the next one.
    mutable QMutex m_pendingMutex;
    std::pmr::unsynchronized_pool_resource m_pendingPool;
    std::pmr::map<int32_t, ModuleMessage> m_pending{&m_pendingPool};
    std::atomic<uint32_t> m_sequence{0};

    mutable QMutex m_parkedMutex;
    std::pmr::unsynchronized_pool_resource m_parkedPool;
    std::pmr::map<int32_t, ModuleMessage> m_parked{&m_parkedPool};
    std::atomic<uint32_t> m_parkKey{0};
};
