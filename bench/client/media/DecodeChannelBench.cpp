// Cost of live tiles: N simultaneous 704 x 576 25 fps H.264 channels of a camera-like scene at a
// camera's bit rate (encoded in set-up with libx264, privately framed) fed through
// CDecodeSoftChannel::InputData and drawn into offscreen widgets of a grid's tile size. Reported
// per benchmark: CPU time per channel-second of decode + scale + draw (and the GUI thread's part of
// it), the CPU time of libavcodec alone decoding the same frames at the same pace with the player's
// thread settings (one decoder thread per channel), their ratio, heap and resident memory per open
// channel, and the heap an idle channel holds.
//
//   QT_QPA_PLATFORM=offscreen bin/DecodeChannelBench
#include "media/CDecodeSoftChannel.h"

#include "CRendaxTestStream.h"
#include "../../common/ResidentMemory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr int kWidth = 704;
constexpr int kHeight = 576;
constexpr int kFps = 25;
constexpr int kFrames = 50; // two seconds, a key frame each second
constexpr int kTileWidth = 352;
constexpr int kTileHeight = 288;

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The calling thread's CPU time: on the GUI thread, what painting and the event loop cost.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double HeapBytes()
{
    return static_cast<double>(mallinfo2().uordblks);
}

void ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The GUI thread runs its event loop (painting what the decoders hand over) and otherwise
// sleeps in it until `until`: waiting costs no CPU, as in the real program.
void RunEventsUntil(std::chrono::steady_clock::time_point until)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
        ProcessEvents();
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(left, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

const TestStream& Stream()
{
    return EncodedStream(false, kWidth, kHeight, kFrames, kFps, Scene::Camera);
}

// libavcodec alone, as the channels decode: one decoder with one thread per channel, each
// receiving a frame every 40 ms and sleeping in between. Returns the CPU seconds spent.
double ReferenceDecodeSeconds(int count)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    auto decode = [codec](std::chrono::steady_clock::time_point next) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        for (const Bytes& framed : Stream().frames) {
            const size_t head = framed[3] == 0xFC ? 16 : 8;
            av_new_packet(packet, static_cast<int>(framed.size() - head));
            std::copy(framed.begin() + static_cast<long>(head), framed.end(), packet->data);
            avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            while (avcodec_receive_frame(context, frame) == 0)
                benchmark::DoNotOptimize(frame->data[0]);
            next += std::chrono::microseconds(1000000 / kFps);
            std::this_thread::sleep_until(next);
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    };
    const double start = CpuSeconds();
    const auto now = std::chrono::steady_clock::now();
    std::vector<std::thread> decoders;
    for (int i = 0; i < count; ++i)
        decoders.emplace_back(decode, now);
    for (std::thread& decoder : decoders)
        decoder.join();
    return CpuSeconds() - start;
}

void BM_LiveChannels(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const TestStream& stream = Stream();
    const double heapBase = HeapBytes();
    std::vector<std::unique_ptr<CDecodeSoftChannel>> channels;
    for (int port = 0; port < count; ++port)
        channels.push_back(std::make_unique<CDecodeSoftChannel>(port));
    const double idleHeap = (HeapBytes() - heapBase) / count;

    std::vector<std::unique_ptr<QWidget>> tiles;
    for (int port = 0; port < count; ++port) {
        auto tile = std::make_unique<QWidget>();
        tile->resize(kTileWidth, kTileHeight);
        tile->show();
        channels[static_cast<size_t>(port)]->SetPlayWnd(static_cast<uint64_t>(tile->winId()));
        tiles.push_back(std::move(tile));
    }
    ProcessEvents();
    const double heapOpen = HeapBytes();
    const double residentOpen = 1024.0 * benchmem::residentKilobytes();
    for (auto& channel : channels) {
        channel->open(0, DecodeSource::MakerStream, 1);
        channel->StartPreview(0);
    }

    double channelSeconds = 0, guiSeconds = 0, videoSeconds = 0, referenceSeconds = 0;
    double heapPlaying = 0, residentPlaying = 0;
    for (auto _ : state) {
        // Live pacing: every channel receives a frame each 40 ms, as from cameras.
        const auto period = std::chrono::microseconds(1000000 / kFps);
        auto next = std::chrono::steady_clock::now();
        const double start = CpuSeconds();
        const double guiStart = ThreadCpuSeconds();
        for (const Bytes& frame : stream.frames) {
            for (auto& channel : channels)
                channel->InputData(0, frame.data(), static_cast<int>(frame.size()), 0, 0, 0, false);
            next += period;
            RunEventsUntil(next);
        }
        // Until every accepted block is decoded (a refused one counts as dropped).
        for (int port = 0; port < count; ++port)
            while (Stats(port).blocksDone < Stats(port).blocksIn)
                RunEventsUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
        RunEventsUntil(std::chrono::steady_clock::now() + period);
        channelSeconds += CpuSeconds() - start;
        guiSeconds += ThreadCpuSeconds() - guiStart;
        videoSeconds += static_cast<double>(count) * kFrames / kFps;
        heapPlaying = HeapBytes();
        residentPlaying = 1024.0 * benchmem::residentKilobytes();
        referenceSeconds += ReferenceDecodeSeconds(count);
    }
    uint32_t dropped = 0;
    for (int port = 0; port < count; ++port)
        dropped += Stats(port).blocksDropped;
    for (auto& channel : channels)
        channel->close();
    const double heapClosed = HeapBytes();

    state.counters["cpu_ms_per_channel_s"] = channelSeconds / videoSeconds * 1e3;
    state.counters["gui_thread_ms_per_channel_s"] = guiSeconds / videoSeconds * 1e3;
    state.counters["decode_only_ms_per_channel_s"] = referenceSeconds / videoSeconds * 1e3;
    state.counters["ratio"] = channelSeconds / referenceSeconds;
    state.counters["heap_kB_per_open_channel"] = (heapPlaying - heapOpen) / count / 1024;
    state.counters["rss_kB_per_open_channel"] = (residentPlaying - residentOpen) / count / 1024;
    state.counters["idle_heap_B_per_channel"] = idleHeap;
    state.counters["closed_heap_kB_per_channel"] = (heapClosed - heapOpen) / count / 1024;
    state.counters["dropped"] = dropped;
    double bytes = 0;
    for (const Bytes& frame : stream.frames)
        bytes += static_cast<double>(frame.size());
    state.counters["stream_kbit_s"] = bytes * 8 / (static_cast<double>(kFrames) / kFps) / 1000;
}

BENCHMARK(BM_LiveChannels)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Stream(); // encoded once, before anything is measured
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
