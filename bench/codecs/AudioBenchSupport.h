// What the audio decoder benchmarks share: each one decodes the same stream with our decoder
// and with libavcodec, reports real-time factors, and prints ratios from rounds in which the
// decoders take turns.
#pragma once

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace audiobench {

// The stream made for `key`, made once on first use.
template <typename Key, typename Stream, typename Make>
const Stream& Cached(const Key& key, Make make)
{
    static std::map<Key, Stream> streams;
    auto it = streams.find(key);
    if (it == streams.end())
        it = streams.emplace(key, make(key)).first;
    return it->second;
}

// Seconds of audio decoded per second of run time, as the counter "realtime_x".
inline void SetRealTimeRate(benchmark::State& st, double streamSeconds)
{
    st.counters["realtime_x"] = benchmark::Counter(streamSeconds * static_cast<double>(st.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// One packet of a stream held in memory: where it starts and how long it is.
struct Packet {
    size_t offset;
    size_t length;
};

// Decodes the `packets` of `stream` once on a fresh libavcodec context that `configure` may set
// up before it opens; false when there is no such decoder.
inline bool DecodeWithLibav(const AVCodec* codec, const std::function<void(AVCodecContext*)>& configure,
                            const uint8_t* stream, const std::vector<Packet>& packets)
{
    if (codec == nullptr)
        return false;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (configure)
        configure(ctx);
    avcodec_open2(ctx, codec, nullptr);
    for (const Packet& p : packets) {
        packet->data = const_cast<uint8_t*>(stream) + p.offset;
        packet->size = static_cast<int>(p.length);
        avcodec_send_packet(ctx, packet);
        while (avcodec_receive_frame(ctx, frame) == 0) benchmark::DoNotOptimize(frame->data[0]);
    }
    avcodec_free_context(&ctx);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return true;
}

// On a shared machine the load changes between benchmarks, so ratios come from rounds that run
// every decoder in turn on the same stream, keeping each one's fastest round (in seconds).
inline std::vector<double> FastestInterleaved(int rounds, const std::vector<std::function<void()>>& decoders)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> best(decoders.size(), 1e30);
    for (int round = 0; round < rounds; ++round) {
        for (size_t d = 0; d < decoders.size(); ++d) {
            const auto start = Clock::now();
            decoders[d]();
            best[d] = std::min(best[d], std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    return best;
}

}  // namespace audiobench
