// What a configuration read or write costs through the whole road (export, configure module,
// configuration library, the maker's SDK, the simulated device) against the SDK's own raw get
// and set of the same device objects, in the same run: time and peak heap per call, and their
// ratio to the raw calls (goal: at most 1.5).
#include "exports/ClientLifecycle.h"
#include "api/PelkClient.h"
#include "base/core/CComponentRegistry.h"
#include "handles/CConfigureHandle.h"
#include "handles/CMonitorHandle.h"
#include "devices/CConfigureMdl.h"
#include "devices/CIcmpPing.h"
#include "devices/CLoginDeviceMdl.h"
#include "devices/ConfigIdTable.h"

#include "CDeviceSimulator.h"
#include "CTempBaseFolder.h"
#include "Quoril.h"
#include "Varnel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

// ---- peak heap of C++ allocations, per measured call
namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
// Room in front of each block for its size. Taking a whole maximum alignment, rather than just
// `sizeof(std::size_t)`, keeps the address handed to the caller as aligned as the one malloc
// returned.
constexpr std::size_t kHead = alignof(std::max_align_t);

// Raises the peak to `live` unless it is already higher. A failed exchange reloads `peak`, so the
// loop ends as soon as this value is stored or another thread has recorded a greater one.
void NotePeak(long long live)
{
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {}
}
} // namespace

// Replaces the global allocation for the whole program, so allocations on any thread count, while
// direct malloc calls in C code do not. Only the requested size is counted, not the header.
void* operator new(std::size_t size)
{
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHead));
    if (!block)
        throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    // `fetch_add` returns the total before the addition, so the size is added again: with 100
    // bytes live, a request for 24 notes a peak of 124.
    NotePeak(g_live.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) + static_cast<long long>(size));
    return block + kHead;
}

// Accepts only pointers from the operator new above (or null): it steps back over the header to
// find both the size to subtract and the address malloc gave.
void operator delete(void* pointer) noexcept
{
    if (!pointer)
        return;
    auto* block = static_cast<unsigned char*>(pointer) - kHead;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    g_live.fetch_sub(static_cast<long long>(size), std::memory_order_relaxed);
    std::free(block);
}

// The size in the header is the one subtracted, so the sized form can ignore its argument and
// forward.
void operator delete(void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

namespace {

using Clock = std::chrono::steady_clock;

// What the library's callback has reported so far. The callback writes the fields under `mutex`,
// and the benchmark reads them under it.
struct Answers {
    std::mutex mutex;
    std::condition_variable changed;
    long reads = 0;
    long writes = 0;
    int device = 0;
    // Static so that it can be passed as a plain callback; `user` is the Answers object given to
    // Pelk_Client_Init.
    static void OnEvent(int type, int kind, int a, int, int, intptr_t, intptr_t, int, void* user)
    {
        auto* self = static_cast<Answers*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (type == 4 && kind == 0)
            ++self->reads;
        if (type == 4 && kind == 1)
            ++self->writes;
        if (type == 1 && kind == 3 && a > 0)
            self->device = a;
        // Wakes waiters on every event, since they wait for different things; each one checks its
        // own condition again.
        self->changed.notify_all();
    }
    // `counter` must be one of this object's own counts: it is taken by reference and read again
    // under the lock at each wake-up. Returns false if `target` is not reached within 60 seconds.
    bool Wait(long& counter, long target)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return counter >= target; });
    }
};

// One simulator and one library run for the whole benchmark.
struct Setup {
    // The destructor's body runs before any member is destroyed, so logout and UnInit still find
    // the simulator running and `answers` alive for late events.
    CTempBaseFolder base;
    CDeviceSimulator sim;
    Answers answers;
    int device = 0;
    int rawLogin = 0;
    bool ok = false;
    bool started = false;

    Setup()
    {
        if (!base.IsValid() || !sim.Start()) {
            std::fprintf(stderr, "ConfigureBench: the simulator did not start\n");
            return;
        }
        // The simulator answers on loopback; no ICMP echo (and its privileges) is needed.
        CIcmpPing::SetProbe([](const QString&, int) { return true; });
        // The parts the shared library plugs in when it is loaded; a static link keeps only
        // what a program names.
        CComponentRegistry::Clear();
        CLoginDeviceMdl::Register(LoginParts());
        RegisterMonitorHandle();
        RegisterConfigureHandle();
        CConfigureMdl::Register(ConfigureParts());
        started = Pelk_Client_Init(0, &Answers::OnEvent, &answers, 0) == 0;
        if (!started || Pelk_Client_UserLogin("admin", "tovek", 0, nullptr) != 1) {
            std::fprintf(stderr, "ConfigureBench: the library did not start\n");
            return;
        }
        device = Pelk_Client_AddDeviceByIP("127.0.0.1", sim.Port(), "admin", "admin", 0, "Bench", 0);
        // Locked only after the add call, so the callback is free to run during it. An event that
        // came before this point is not lost, because the condition looks at the stored device
        // number.
        std::unique_lock<std::mutex> lock(answers.mutex);
        if (device <= 0
            || !answers.changed.wait_for(lock, std::chrono::seconds(60), [&] { return answers.device == device; })) {
            std::fprintf(stderr, "ConfigureBench: the device did not log in (%d)\n", device);
            return;
        }
        // The callback needs this mutex; keeping it through the raw login would hold up event
        // delivery.
        lock.unlock();
        QuorilDeviceInfo info{};
        int error = 0;
        // A second login, separate from the library's, so the raw calls run on their own handle.
        rawLogin = Quoril_Login("127.0.0.1", static_cast<uint16_t>(sim.Port()), "admin", "admin", &info, &error, 1);
        ok = rawLogin > 0;
    }
    ~Setup()
    {
        if (rawLogin > 0)
            Quoril_Logout(rawLogin);
        if (started)
            Pelk_Client_UnInit();
    }
};

// Built at the first call and kept until the program exits. A failed set-up is not tried again:
// every later call returns null as well.
Setup* TheSetup()
{
    static std::unique_ptr<Setup> setup = std::make_unique<Setup>();
    return setup->ok ? setup.get() : nullptr;
}

// The device objects an id's read moves, as its calls to the configuration library ask for them.
std::vector<int> ObjectsOf(int id)
{
    // Order matters: RawCost writes back only the last object of the list, so for id 39 that is
    // VARNEL_CMD_ENCODE.
    switch (id) {
    case 39:
        return {VARNEL_CMD_GENERAL, VARNEL_CMD_ENCODE};
    case 40:
        return {VARNEL_CMD_DISPLAY, VARNEL_CMD_GENERAL};
    default:
        return {VARNEL_CMD_GENERAL, VARNEL_CMD_DIGITAL_CHANNEL};
    }
}

// The id must be in the table, as the result of the lookup is used unchecked. Ids with a channel
// use channel 0, the others pass -1.
int ChannelOf(int id)
{
    return FindConfigId(id)->channel ? 0 : -1;
}

// The raw side: the same objects read (and, for a write, read and written back) through the
// SDK alone. Returns seconds per call and the peak heap of one call.
std::pair<double, double> RawCost(Setup& setup, int id, bool write, int calls)
{
    // Allocated before the first `base` is taken, so the buffer does not count towards the raw
    // peak.
    std::vector<char> buffer(QUORIL_MAX_CONFIG_SIZE);
    const std::vector<int> objects = ObjectsOf(id);
    const int lastObject = objects.back();
    double peak = 0;
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) {
        // Restarts the peak from what is live now, so each call is judged by its own growth: 1000
        // bytes live before and a peak of 1600 give 600.
        g_peak = g_live.load();
        const long long base = g_live.load();
        // A read of id 39 fetches both of its objects; a write fetches only the last one and sends
        // the same bytes back.
        for (int command : write ? std::vector<int>{lastObject} : objects) {
            int returned = 0;
            Quoril_GetDevConfig(setup.rawLogin, command, ChannelOf(id), buffer.data(), static_cast<int>(buffer.size()),
                                &returned, 10000);
            if (write)
                Quoril_SetDevConfig(setup.rawLogin, command, ChannelOf(id), buffer.data(), std::max(returned, 1),
                                    10000);
        }
        peak = std::max(peak, static_cast<double>(g_peak.load() - base));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / calls;
    return {seconds, peak};
}

void BM_ConfigRoad(benchmark::State& state)
{
    Setup* setup = TheSetup();
    if (!setup) {
        state.SkipWithError("devicesim or the library did not start");
        return;
    }
    const int id = static_cast<int>(state.range(0));
    const bool write = state.range(1) != 0;
    const int size = FindConfigId(id)->size;
    std::vector<unsigned char> block(static_cast<std::size_t>(size), 0);
    long reads = 0;
    {
        // The count is taken before the request, so an answer that arrives before the wait begins
        // still satisfies it.
        std::lock_guard<std::mutex> lock(setup->answers.mutex);
        reads = setup->answers.reads;
    }
    // One read ahead of the clock keeps first-call costs out of the figures, and a write run then
    // passes a block that has already been through a read.
    Pelk_Client_GetDeviceConfig(setup->device, 0, id, block.data(), size, 0);
    setup->answers.Wait(setup->answers.reads, reads + 1);

    double peak = 0;
    long calls = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        g_peak = g_live.load();
        const long long base = g_live.load();
        long target = 0;
        {
            std::lock_guard<std::mutex> lock(setup->answers.mutex);
            // With 4 writes answered so far the target is 5. Requests go out one at a time, so the
            // next answer of that kind belongs to this call.
            target = (write ? setup->answers.writes : setup->answers.reads) + 1;
        }
        if (write)
            Pelk_Client_SetDeviceConfig(setup->device, 0, id, block.data(), size);
        else
            Pelk_Client_GetDeviceConfig(setup->device, 0, id, block.data(), size, 0);
        setup->answers.Wait(write ? setup->answers.writes : setup->answers.reads, target);
        peak = std::max(peak, static_cast<double>(g_peak.load() - base));
        ++calls;
    }
    // The `max` keeps the division defined when the loop made no calls.
    const double perCall = std::chrono::duration<double>(Clock::now() - start).count() / std::max<long>(calls, 1);
    const auto [rawSeconds, rawPeak] = RawCost(*setup, id, write, 10);
    state.counters["us_per_call"] = perCall * 1e6;
    state.counters["raw_us_per_call"] = rawSeconds * 1e6;
    // A call of 3 ms against a raw one of 2 ms gives 1.5; a raw figure of zero gives 0 instead of
    // a division by zero.
    state.counters["time_ratio"] = rawSeconds > 0 ? perCall / rawSeconds : 0;
    state.counters["peak_heap_kB"] = peak / 1024;
    state.counters["raw_peak_heap_kB"] = rawPeak / 1024;
    state.counters["heap_ratio"] = rawPeak > 0 ? peak / rawPeak : 0;
}
// Three ids, each read and written, make six runs of ten calls. Real time is used because the
// benchmark thread spends the call waiting for an answer, which its CPU time would not show.
BENCHMARK(BM_ConfigRoad)
    ->ArgsProduct({{39, 40, 61}, {0, 1}})
    ->ArgNames({"id", "write"})
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
