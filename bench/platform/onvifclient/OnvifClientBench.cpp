// What live ONVIF video costs: the time from a stream start to its first key frame, and the
// CPU time per stream-second for 1 and 8 main streams, set against a bare libavformat read
// of the same RTSP URLs in the same run (the counter "ratio"; the aim is 1.2 or less).
#include "CDeviceSimulator.h"
#include "CRtspServer.h"
#include "OnvifClient.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 8;
constexpr auto kMeasure = std::chrono::seconds(4);

struct Peers {
    CRtspServer rtsp;
    CDeviceSimulator sim;
    int onvifPort = 0;
    int login = 0;
};

Peers* Setup()
{
    static std::unique_ptr<Peers> peers = [] {
        auto started = std::make_unique<Peers>();
        CRtspServer::Options rtsp;
        rtsp.channels = kChannels;
        if (!started->rtsp.Start(rtsp))
            return std::unique_ptr<Peers>();
        CDeviceSimulator::Options sim;
        sim.channels = kChannels;
        sim.records = 0;
        started->onvifPort = CDeviceSimulator::FreePort();
        sim.extra << QStringLiteral("--onvif-port") << QString::number(started->onvifPort)
                  << QStringLiteral("--rtsp-url") << started->rtsp.Url();
        if (!started->sim.Start(sim))
            return std::unique_ptr<Peers>();
        Onvif_Init();
        int error = 0;
        started->login = Onvif_Login("127.0.0.1", started->onvifPort, "admin", "admin", 0, 0, 0, &error);
        if (started->login <= 0)
            return std::unique_ptr<Peers>();
        return started;
    }();
    return peers.get();
}

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    bool key = false;
    std::atomic<long> frames{0};
    static int OnData(int, const OnvifStreamInfo* info, const unsigned char*, int, void* user)
    {
        auto* self = static_cast<Counter*>(user);
        ++self->frames;
        if (info && info->frameType == 0) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->key = true;
            self->changed.notify_all();
        }
        return 1;
    }
};

void BM_StreamStartToFirstKeyFrame(benchmark::State& state)
{
    Peers* peers = Setup();
    if (!peers) {
        state.SkipWithError("the RTSP server or devicesim did not start");
        return;
    }
    for (auto _ : state) {
        Counter counter;
        OnvifStreamRequest request{};
        const int stream = Onvif_StartRealStream(peers->login, &request, &Counter::OnData, &counter);
        std::unique_lock<std::mutex> lock(counter.mutex);
        const bool key = counter.changed.wait_for(lock, std::chrono::seconds(20), [&] { return counter.key; });
        lock.unlock();
        Onvif_StopRealStream(stream);
        if (stream <= 0 || !key) {
            state.SkipWithError("no key frame");
            return;
        }
    }
}
BENCHMARK(BM_StreamStartToFirstKeyFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Reads packets and drops them, as little as a client of libavformat can do.
void BareRead(const std::string& url, const std::atomic<bool>& stop, std::atomic<long>& packets)
{
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    const int rc = avformat_open_input(&format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0)
        return;
    avformat_find_stream_info(format, nullptr);
    AVPacket* packet = av_packet_alloc();
    while (!stop && av_read_frame(format, packet) >= 0) {
        ++packets;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
}

void BM_CpuPerStreamSecond(benchmark::State& state)
{
    Peers* peers = Setup();
    if (!peers) {
        state.SkipWithError("the RTSP server or devicesim did not start");
        return;
    }
    const int streams = static_cast<int>(state.range(0));
    double ours = 0, bare = 0;
    for (auto _ : state) {
        // Ours: the library's streams, frames framed and handed to a callback.
        std::vector<std::unique_ptr<Counter>> counters;
        std::vector<int> handles;
        for (int channel = 0; channel < streams; ++channel) {
            counters.push_back(std::make_unique<Counter>());
            OnvifStreamRequest request{};
            request.channel = channel;
            handles.push_back(Onvif_StartRealStream(peers->login, &request, &Counter::OnData, counters.back().get()));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1)); // past the start
        double cpu = CpuSeconds();
        std::this_thread::sleep_for(kMeasure);
        ours = (CpuSeconds() - cpu) / (streams * std::chrono::duration<double>(kMeasure).count());
        for (int handle : handles)
            Onvif_StopRealStream(handle);

        // Bare: the same URLs read by libavformat alone.
        std::atomic<bool> stop{false};
        std::atomic<long> packets{0};
        std::vector<std::thread> threads;
        for (int channel = 0; channel < streams; ++channel) {
            const std::string url = "rtsp://admin:admin@127.0.0.1:" + std::to_string(peers->rtsp.Port()) + "/ch"
                + std::to_string(channel + 1) + "/main";
            threads.emplace_back(BareRead, url, std::cref(stop), std::ref(packets));
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu = CpuSeconds();
        std::this_thread::sleep_for(kMeasure);
        bare = (CpuSeconds() - cpu) / (streams * std::chrono::duration<double>(kMeasure).count());
        stop = true;
        for (auto& thread : threads)
            thread.join();
    }
    state.counters["ours_cpu_ms_per_stream_s"] = ours * 1000;
    state.counters["bare_cpu_ms_per_stream_s"] = bare * 1000;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}
BENCHMARK(BM_CpuPerStreamSecond)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
