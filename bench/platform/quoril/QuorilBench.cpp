// How fast one login to the simulator delivers live frames, and how long a viewer waits
// from the login call to the first key frame, on loopback.
#include "CDeviceSimulator.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace quoril::wire;

namespace {

struct FrameCounter {
    std::mutex mutex;
    std::condition_variable changed;
    long video = 0;
    bool key = false;
    static void OnData(int, int, const unsigned char* data, int length, void* user)
    {
        auto* counter = static_cast<FrameCounter*>(user);
        FrameInfo info;
        if (!ParseFrameHeader(data, static_cast<size_t>(length), info) || info.kind == kAudioFrameKind)
            return;
        std::lock_guard<std::mutex> lock(counter->mutex);
        ++counter->video;
        counter->key = counter->key || info.kind == kKeyFrameKind;
        counter->changed.notify_all();
    }
};

// One simulator for the whole run, streaming as fast as its timer allows.
CDeviceSimulator* Simulator()
{
    static std::unique_ptr<CDeviceSimulator> simulator = [] {
        auto started = std::make_unique<CDeviceSimulator>();
        CDeviceSimulator::Options options;
        options.fps = 1000;
        options.records = 0;
        if (!started->Start(options))
            started.reset();
        Quoril_Init(nullptr, nullptr);
        return started;
    }();
    return simulator.get();
}

void BM_LiveFramesPerSecond(benchmark::State& state)
{
    CDeviceSimulator* sim = Simulator();
    if (!sim) {
        state.SkipWithError("devicesim did not start");
        return;
    }
    QuorilDeviceInfo info{};
    int error = 0;
    const int login = Quoril_Login("127.0.0.1", static_cast<uint16_t>(sim->Port()), "admin", "admin", &info, &error, 0);
    FrameCounter counter;
    const int play = Quoril_RealPlay(login, 0, static_cast<int>(state.range(0)));
    Quoril_SetRealDataCallback(play, &FrameCounter::OnData, &counter);
    long frames = 0;
    for (auto _ : state) {
        std::unique_lock<std::mutex> lock(counter.mutex);
        const long target = counter.video + 100;
        counter.changed.wait_for(lock, std::chrono::seconds(10), [&] { return counter.video >= target; });
        frames += 100;
    }
    Quoril_StopRealPlay(play);
    Quoril_Logout(login);
    state.SetItemsProcessed(frames);
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LiveFramesPerSecond)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_LoginToFirstKeyFrame(benchmark::State& state)
{
    CDeviceSimulator* sim = Simulator();
    if (!sim) {
        state.SkipWithError("devicesim did not start");
        return;
    }
    for (auto _ : state) {
        FrameCounter counter;
        QuorilDeviceInfo info{};
        int error = 0;
        const int login =
            Quoril_Login("127.0.0.1", static_cast<uint16_t>(sim->Port()), "admin", "admin", &info, &error, 0);
        const int play = Quoril_RealPlay(login, 0, 0);
        Quoril_SetRealDataCallback(play, &FrameCounter::OnData, &counter);
        {
            std::unique_lock<std::mutex> lock(counter.mutex);
            counter.changed.wait_for(lock, std::chrono::seconds(10), [&] { return counter.key; });
        }
        state.PauseTiming();
        Quoril_StopRealPlay(play);
        Quoril_Logout(login);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoginToFirstKeyFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
