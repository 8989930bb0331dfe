// What the audio decoder benchmarks share: each one decodes the same stream with our decoder
// and with libavcodec, both timed over the decode calls alone, reports real-time factors, and
// prints ratios from rounds in which the decoders take turns.
#pragma once

#include "LibavDecodeSide.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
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

// Runs `timedDecode` (which answers the seconds of its decode calls, negative when its output
// was wrong) as the benchmark's manually timed loop; the counter "realtime_x" is the seconds
// of audio decoded per second of decoding.
inline void RunTimed(benchmark::State& st, double streamSeconds, const std::function<double()>& timedDecode)
{
    double total = 0;
    for (auto _ : st) {
        const double seconds = timedDecode();
        if (seconds < 0) {
            st.SkipWithError("the decode failed or gave wrong output");
            return;
        }
        st.SetIterationTime(seconds);
        total += seconds;
    }
    if (total > 0)
        st.counters["realtime_x"] = streamSeconds * static_cast<double>(st.iterations()) / total;
}

// One packet of a stream held in memory: where it starts and how long it is.
struct Packet {
    size_t offset;
    size_t length;
};

// A libavcodec decoder holding the packets of `stream`, copied beforehand.
inline codecbench::CLibavDecodeSide& LibavSide(const AVCodec* codec, codecbench::CLibavDecodeSide::Configure configure,
                                               const uint8_t* stream, const std::vector<Packet>& packets)
{
    static std::map<std::pair<const AVCodec*, const uint8_t*>, std::unique_ptr<codecbench::CLibavDecodeSide>> sides;
    auto& side = sides[{codec, stream}];
    if (!side) {
        side = std::make_unique<codecbench::CLibavDecodeSide>(codec, std::move(configure));
        for (const Packet& p : packets)
            side->AddPacket(stream + p.offset, p.length);
    }
    return *side;
}

} // namespace audiobench
