// Window reports of the library's threads, carried to the GUI thread in batches: a device of
// 64 channels opening sends a few reports per window, and one posted event per receiver of
// each would fill the GUI thread's queue so that a call posted meanwhile waits its turn behind
// hundreds. Here the first report since the last delivery posts one call, which delivers
// every report queued by then, in the order they came. A delivery that runs longer than a
// slice leaves the rest to a call posted behind what waits meanwhile, where the order of the
// reports among the GUI thread's other events allows it.
#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class CReportBatch
{
public:
    struct Report {
        int type = 0;
        int kind = 0;
        int a = 0;
        int b = 0;
        int c = 0;
        intptr_t p1 = 0;
        intptr_t p2 = 0;
        int d = 0;
    };
    using Deliver = std::function<void(const Report&)>;

    // The time one posted call may deliver for before it lets the event loop run.
    static constexpr std::chrono::milliseconds kSlice{8};

    // `context` lives on the GUI thread and outlives the batch; the calls posted go to it and
    // die with it.
    CReportBatch(QObject* context, Deliver deliver);

    // Any thread: queues the report; the first one since the last delivery posts the call.
    void add(const Report& report);
    // Any thread: reports added from now on wait for a call posted after them, so that none is
    // delivered before what the caller posts next (a signal queued to the same receivers).
    void seal();
    // GUI thread: delivers every report queued, before the caller handles one of its own.
    void flush();
    // Calls posted so far for new reports (not those that go on with a long delivery).
    uint64_t postedCalls() const;
    // GUI thread: the slice a delivery may run for (kSlice unless changed).
    void setSlice(std::chrono::nanoseconds slice) { m_slice = slice; }

private:
    // GUI thread: delivers the reports queued up to the call `batch` (all when it is 0).
    void deliverUpTo(uint64_t batch);
    // With m_mutex held: posts the call that delivers up to `batch`.
    void post(uint64_t batch);

    QObject* const m_context;
    Deliver m_deliver;
    mutable std::mutex m_mutex;
    std::vector<std::pair<uint64_t, Report>> m_queued; // with the batch each joined
    uint64_t m_batch = 0;                              // the last call posted
    uint64_t m_sealedAfter = 0;                        // the last call posted when a seal came last
    bool m_open = false;                               // a posted call still takes what is added now
    std::chrono::nanoseconds m_slice = kSlice;
    std::vector<std::pair<uint64_t, Report>> m_delivering; // GUI thread only, kept for its room
};
