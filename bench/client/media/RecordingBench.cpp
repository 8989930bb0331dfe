// Cost of local recording: N channels of a 704 x 576 25 fps H.264 stream at 4 Mbit/s with its
// A-law sound (encoded in set-up with libx264, privately framed), each fed frame by frame from
// memory by its own thread (as the device SDK's threads feed them) through
// CDecodeSoftChannel::InputData into an AVI recording on disk: the stream reader Flumet splits the
// frames and the AVI writer writes them. Beside it, in the same run, the same bytes written
// plainly with fwrite, one file per channel and thread. Reported: CPU microseconds per frame and
// MB/s of stream recorded, each also as a ratio to the plain writes.
//
//   bin/RecordingBench
#include "media/CDecodeSoftChannel.h"

#include "CRendaxTestStream.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr int kFrames = 50; // two seconds, a key frame each second
constexpr int kLoops = 3;   // six seconds of stream per channel and pass
constexpr int kFirstPort = 100;

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The blocks one channel receives: each video frame, then a 40 ms sound frame.
struct Blocks {
    std::vector<Bytes> blocks;
    int64_t bytes = 0;
    int64_t videoFrames = 0;
};

const Blocks& StreamBlocks()
{
    static const Blocks blocks = [] {
        const TestStream& stream = EncodedStream(false, kWidth, kHeight, kFrames, 25, Scene::BusyCamera);
        const Bytes sound = AudioFrame();
        Blocks out;
        for (int loop = 0; loop < kLoops; ++loop) {
            for (const Bytes& frame : stream.frames) {
                out.blocks.push_back(frame);
                out.blocks.push_back(sound);
                out.bytes += static_cast<int64_t>(frame.size() + sound.size());
                ++out.videoFrames;
            }
        }
        return out;
    }();
    return blocks;
}

struct Pass {
    double cpu = 0;
    double wall = 0;
};

// Runs `work(channel)` on one thread per channel and measures the whole.
template <typename Work>
Pass Measure(int channels, Work work)
{
    const double cpu = CpuSeconds();
    const double wall = WallSeconds();
    std::vector<std::thread> threads;
    for (int i = 0; i < channels; ++i)
        threads.emplace_back([&work, i] { work(i); });
    for (std::thread& thread : threads)
        thread.join();
    return {CpuSeconds() - cpu, WallSeconds() - wall};
}

void BM_RecordChannels(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    const Blocks& stream = StreamBlocks();
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/recording-bench-XXXXXX"));
    if (!dir.isValid()) {
        state.SkipWithError("no folder to record into");
        return;
    }
    Pass recorded;
    Pass plain;
    int passes = 0;
    for (auto _ : state) {
        // The channels record as a live channel does, with no player port behind them.
        std::vector<std::unique_ptr<CDecodeSoftChannel>> decode;
        for (int i = 0; i < channels; ++i) {
            decode.push_back(std::make_unique<CDecodeSoftChannel>(kFirstPort + i));
            decode.back()->open(0, DecodeSource::MakerStream, 1);
            decode.back()->close();
            const std::string path = dir.filePath(QStringLiteral("%1.avi").arg(i)).toStdString();
            if (!decode.back()->StartRecord(0, path.c_str())) {
                state.SkipWithError("cannot record");
                return;
            }
        }
        const Pass record = Measure(channels, [&](int i) {
            for (const Bytes& block : stream.blocks)
                decode[i]->InputData(0, block.data(), static_cast<int>(block.size()), 0, 0, 0, false);
            decode[i]->StopRecord(0, nullptr);
        });
        const Pass write = Measure(channels, [&](int i) {
            const std::string path = dir.filePath(QStringLiteral("%1.raw").arg(i)).toStdString();
            FILE* file = std::fopen(path.c_str(), "wb");
            if (!file)
                return;
            for (const Bytes& block : stream.blocks)
                std::fwrite(block.data(), 1, block.size(), file);
            std::fclose(file);
        });
        state.SetIterationTime(record.wall);
        recorded.cpu += record.cpu;
        recorded.wall += record.wall;
        plain.cpu += write.cpu;
        plain.wall += write.wall;
        ++passes;
        for (int i = 0; i < channels; ++i) {
            QFile::remove(dir.filePath(QStringLiteral("%1.avi").arg(i)));
            QFile::remove(dir.filePath(QStringLiteral("%1.raw").arg(i)));
        }
    }
    const double frames = static_cast<double>(stream.videoFrames) * channels * passes;
    const double megabytes = static_cast<double>(stream.bytes) * channels * passes / 1e6;
    state.counters["cpu_us_per_frame"] = recorded.cpu * 1e6 / frames;
    state.counters["plain_cpu_us_per_frame"] = plain.cpu * 1e6 / frames;
    state.counters["cpu_ratio"] = plain.cpu > 0 ? recorded.cpu / plain.cpu : 0;
    state.counters["MB_per_s"] = megabytes / recorded.wall;
    state.counters["plain_MB_per_s"] = megabytes / plain.wall;
    state.counters["MB_per_s_ratio"] = plain.wall > 0 ? plain.wall / recorded.wall : 0;
    state.counters["stream_Mbit_per_s"] = static_cast<double>(stream.bytes) * 8 / 1e6 / (kFrames * kLoops / 25.0);
}

BENCHMARK(BM_RecordChannels)->Arg(1)->Arg(16)->Arg(64)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
