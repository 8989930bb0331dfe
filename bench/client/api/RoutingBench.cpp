// Cost of the routing core: the round trip of one request from the handle call to the
// user callback through a module thread, and how many messages per second the router
// carries to a module from four producer threads. Each is timed against an anchor in the
// same run: the same messages, the same number of producers, through a plain locked queue
// to one consumer thread that hands them to a callback; `ratio` is library / anchor. Both run
// in rounds, the library's and the anchor's one after the other, and each figure is printed as
// the median of the rounds (plain name) with their minimum and maximum (`_min`, `_max`).

#include "exports/ClientLifecycle.h"
#include "handles/CAppThread.h"
#include "base/core/CComponentRegistry.h"
#include "handles/CDevCtrlHandle.h"
#include "base/core/CLogicMdl.h"
#include "base/core/CMessageHub.h"
#include "base/core/CProcessBase.h"
#include "api/PelkClient.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Answers a reboot request with notification 22 and then its reply, as the device-control
// module does (without the reply every request would stay in the application's pending
// table, which grows by one entry per round trip), and counts the notifications it receives.
class EchoModule : public CProcessBase
{
public:
    explicit EchoModule(CProcessBase* owner) : CProcessBase(owner, false) {}
    ~EchoModule() override { StopThread(-1); }
    int HandleRequest(const ModuleMessage& req) override
    {
        ModuleMessage done;
        done.code = 22;
        done.direction = MSG_NOTIFY;
        done.result = 1;
        done.SetInt(48, req.GetInt(48));
        done.source = MODULE_DEVCTRL;
        done.destination = MODULE_APP;
        PostMsg(done);
        ModuleMessage reply;
        MakeReply(req, reply, 0);
        PostMsg(reply);
        return 0;
    }
    int HandleNotification(const ModuleMessage&) override
    {
        if (s_received.fetch_add(1, std::memory_order_relaxed) + 1 == s_target.load()) {
            std::lock_guard<std::mutex> lock(s_mutex);
            s_cv.notify_all();
        }
        return 0;
    }

    static std::atomic<long> s_received;
    static std::atomic<long> s_target;
    static std::mutex s_mutex;
    static std::condition_variable s_cv;
};

std::atomic<long> EchoModule::s_received{0};
std::atomic<long> EchoModule::s_target{0};
std::mutex EchoModule::s_mutex;
std::condition_variable EchoModule::s_cv;

struct Arrival {
    std::mutex mutex;
    std::condition_variable cv;
    long count = 0;
};

void OnEvent(int type, int kind, int, int, int, intptr_t, intptr_t, int, void* user)
{
    if (type != 1 || kind != 7)
        return;
    auto* arrival = static_cast<Arrival*>(user);
    std::lock_guard<std::mutex> lock(arrival->mutex);
    ++arrival->count;
    arrival->cv.notify_all();
}

void StartLibrary(Arrival* arrival)
{
    CComponentRegistry::Clear();
    CComponentRegistry::SetModuleFactory(MODULE_DEVCTRL,
                                         [](CProcessBase* owner) { return std::make_unique<EchoModule>(owner); });
    Pelk_Client_Init(0, &OnEvent, arrival, 0);
}

void StopLibrary()
{
    Pelk_Client_UnInit();
    CComponentRegistry::Clear();
}

// Resident memory of this process in megabytes, from the kernel's status lines (0 when unread).
double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
    }
    return 0;
}

// Messages the router's and the echo module's queues have room for.
std::size_t RoutingQueueCapacity()
{
    CMessageHub* hub = CMessageHub::Existing();
    CLogicMdl* router = hub ? hub->ExistingLogicMdl() : nullptr;
    if (!router)
        return 0;
    const CProcessBase* module = router->GetModule(MODULE_DEVCTRL);
    return router->QueueCapacity() + (module ? module->QueueCapacity() : 0);
}

// Waits until the queues are back to their size before the burst, a bounded time (a library
// that keeps what a burst grew never gets there).
void WaitUntilQueuesSettle(std::size_t before)
{
    for (int i = 0; i < 2000 && RoutingQueueCapacity() > before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// One figure per round, printed as `name` (the median), `name_min` and `name_max`.
void SetSpread(benchmark::State& state, const std::string& name, const std::vector<double>& perRound)
{
    state.counters[name] = Percentile(perRound, 0.5);
    state.counters[name + "_min"] = Percentile(perRound, 0.0);
    state.counters[name + "_max"] = Percentile(perRound, 1.0);
}

// The anchor: producers push whole messages into a deque under one mutex; one consumer
// thread takes them and calls `deliver` for each.
class LockedQueueAnchor
{
public:
    template <typename Deliver>
    explicit LockedQueueAnchor(Deliver deliver)
        : m_consumer([this, deliver] {
            for (;;) {
                ModuleMessage msg;
                {
                    std::unique_lock<std::mutex> lock(m_mutex);
                    m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
                    if (m_queue.empty())
                        return;
                    msg = m_queue.front();
                    m_queue.pop_front();
                }
                deliver(msg);
            }
        })
    {
    }
    ~LockedQueueAnchor()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_consumer.join();
    }
    void Post(const ModuleMessage& msg)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back(msg);
        }
        m_wake.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<ModuleMessage> m_queue;
    bool m_stop = false;
    std::thread m_consumer;
};

// Round trips through the anchor, one at a time: post, and wait until the callback ran.
std::vector<double> AnchorRoundTrips(int count)
{
    Arrival arrival;
    LockedQueueAnchor anchor([&arrival](const ModuleMessage&) {
        std::lock_guard<std::mutex> lock(arrival.mutex);
        ++arrival.count;
        arrival.cv.notify_all();
    });
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(count));
    for (long expected = 1; expected <= count; ++expected) {
        const auto t0 = Clock::now();
        ModuleMessage msg;
        msg.code = 22;
        anchor.Post(msg);
        std::unique_lock<std::mutex> lock(arrival.mutex);
        arrival.cv.wait(lock, [&] { return arrival.count >= expected; });
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return micros;
}

// Seconds for `producers` threads to carry `perProducer` messages each through the anchor.
double AnchorThroughputSeconds(int producers, long perProducer)
{
    std::atomic<long> received{0};
    const long target = perProducer * producers;
    std::mutex doneMutex;
    std::condition_variable done;
    LockedQueueAnchor anchor([&](const ModuleMessage&) {
        if (received.fetch_add(1, std::memory_order_relaxed) + 1 == target) {
            std::lock_guard<std::mutex> lock(doneMutex);
            done.notify_all();
        }
    });
    const auto t0 = Clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p) {
        threads.emplace_back([&anchor, perProducer] {
            for (long i = 0; i < perProducer; ++i) {
                ModuleMessage note;
                note.code = 354;
                note.direction = MSG_NOTIFY;
                anchor.Post(note);
            }
        });
    }
    for (auto& t : threads)
        t.join();
    std::unique_lock<std::mutex> lock(doneMutex);
    done.wait(lock, [&] { return received.load() >= target; });
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Round trips through the library, one at a time: a reboot request, and the wait until its
// notification reached the caller's callback as an event.
std::vector<double> LibraryRoundTrips(int count)
{
    Arrival arrival;
    StartLibrary(&arrival);
    CDevCtrlHandle* handle = DevCtrlHandle();
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(count));
    for (long expected = 1; expected <= count; ++expected) {
        const auto t0 = Clock::now();
        handle->RebootDevice(1);
        std::unique_lock<std::mutex> lock(arrival.mutex);
        arrival.cv.wait(lock, [&] { return arrival.count >= expected; });
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    StopLibrary();
    return micros;
}

constexpr int kRoundTripRounds = 5;

void BM_RequestRoundTrip(benchmark::State& state)
{
    constexpr int kTripsPerRound = 1000;
    std::vector<double> p50, p99, anchorP50, anchorP99, ratioP50, ratioP99;
    for (auto _ : state) {
        const std::vector<double> micros = LibraryRoundTrips(kTripsPerRound);
        const std::vector<double> anchor = AnchorRoundTrips(kTripsPerRound);
        double total = 0;
        for (double us : micros)
            total += us;
        state.SetIterationTime(total / 1e6);
        p50.push_back(Percentile(micros, 0.50));
        p99.push_back(Percentile(micros, 0.99));
        anchorP50.push_back(Percentile(anchor, 0.50));
        anchorP99.push_back(Percentile(anchor, 0.99));
        ratioP50.push_back(anchorP50.back() > 0 ? p50.back() / anchorP50.back() : 0);
        ratioP99.push_back(anchorP99.back() > 0 ? p99.back() / anchorP99.back() : 0);
    }
    SetSpread(state, "p50_us", p50);
    SetSpread(state, "p99_us", p99);
    SetSpread(state, "anchor_p50_us", anchorP50);
    SetSpread(state, "anchor_p99_us", anchorP99);
    SetSpread(state, "ratio_p50", ratioP50);
    SetSpread(state, "ratio_p99", ratioP99);
}
BENCHMARK(BM_RequestRoundTrip)->UseManualTime()->Iterations(kRoundTripRounds);

void BM_RouterThroughputFourProducers(benchmark::State& state)
{
    constexpr int kProducers = 4;
    const long perProducer = state.range(0);
    Arrival arrival;
    StartLibrary(&arrival);
    const double residentBefore = ResidentMegabytes();
    const std::size_t capacityBefore = RoutingQueueCapacity();
    std::vector<double> rates;
    for (auto _ : state) {
        EchoModule::s_received = 0;
        EchoModule::s_target = perProducer * kProducers;
        const auto t0 = Clock::now();
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p) {
            producers.emplace_back([perProducer] {
                for (long i = 0; i < perProducer; ++i) {
                    ModuleMessage note;
                    note.code = 354; // a notification for the device-control module
                    note.direction = MSG_NOTIFY;
                    CAppThread::PostRequest(note);
                }
            });
        }
        for (auto& t : producers)
            t.join();
        {
            std::unique_lock<std::mutex> lock(EchoModule::s_mutex);
            EchoModule::s_cv.wait(lock, [] { return EchoModule::s_received.load() >= EchoModule::s_target.load(); });
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(seconds);
        rates.push_back(seconds > 0 ? static_cast<double>(perProducer * kProducers) / seconds : 0);
    }
    // Everything is delivered: what the burst grew should be given back.
    WaitUntilQueuesSettle(capacityBefore);
    const double residentGrowth = ResidentMegabytes() - residentBefore;
    StopLibrary();
    // The anchor's rounds come after the library's: its queue takes memory per message, which
    // would count as the library's growth above.
    std::vector<double> anchorRates;
    for (int i = 0; i < static_cast<int>(state.iterations()); ++i) {
        const double seconds = AnchorThroughputSeconds(kProducers, perProducer);
        anchorRates.push_back(seconds > 0 ? static_cast<double>(perProducer * kProducers) / seconds : 0);
    }
    SetSpread(state, "msgs_per_s", rates);
    SetSpread(state, "anchor_msgs_per_s", anchorRates);
    // Above 1: the router carries fewer messages per second than the anchor (medians).
    const double rate = Percentile(rates, 0.5);
    state.counters["ratio"] = rate > 0 ? Percentile(anchorRates, 0.5) / rate : 0;
    state.counters["rss_growth_mb"] = residentGrowth;
}
BENCHMARK(BM_RouterThroughputFourProducers)->UseManualTime()->Arg(50000)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
