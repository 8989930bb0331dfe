// Decoding speed of Lumacor against libavcodec's mpeg4 decoder on the same FFmpeg-made
// streams, one thread on both sides. Only the decode calls are timed on either side: the
// packets are prepared, the decoders opened and their picture buffers made before the clock
// starts (libavcodec's by a first untimed pass, ours by the caller's buffer pool). libavcodec
// runs with the xvid IDCT (the transform Lumacor's output matches) and its default flags.
// High-definition clips are 48 frames or more, so that the pictures, not the start, dominate.
//
// With --load the rounds run beside one busy process per processor, with --cache-load beside
// one process per processor streaming through a buffer larger than the last-level cache (see
// BackgroundLoad.h): the table prints the machine's load beside each round either way.
#include "../BackgroundLoad.h"
#include "../LibavDecodeSide.h"
#include "CLumacorBuffers.h"
#include "Lumacor.h"
#include "Mpeg4Streams.h"
#include "Reconstruction.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using lumacor::PrimitiveSet;

// Noise of the grainy camera's samples (see Sequences), either way.
constexpr int kGrain = 5;

struct Sequence {
    std::string name;
    int width;
    int height;
    int frames;
    int gop;
    int qscale;
    bool mpegQuant;
    int grain;
    std::vector<std::vector<uint8_t>> packets;
    std::unique_ptr<codecbench::CLibavDecodeSide> libav;
    std::string file; // packets from this elementary stream file instead of the encoder
};

// An MPEG-4 elementary stream file (as `ffmpeg ... -c:v mpeg4 -f m4v` writes one) cut into one
// packet per picture: each picture's start code begins a packet, and the headers before the
// first picture go with it. At most `frames` packets; none when the file cannot be read.
std::vector<std::vector<uint8_t>> ReadElementaryStream(const std::string& path, int frames)
{
    std::vector<std::vector<uint8_t>> packets;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return packets;
    }
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
    }
    std::fclose(f);
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 < data.size(); ++i) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0xB6) {
            starts.push_back(starts.empty() ? 0 : i);
        }
    }
    starts.push_back(data.size());
    for (size_t p = 0; p + 1 < starts.size() && static_cast<int>(packets.size()) < frames; ++p) {
        packets.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(starts[p]),
                             data.begin() + static_cast<std::ptrdiff_t>(starts[p + 1]));
    }
    return packets;
}

// The streams of LUMACOR_BENCH_FILES, a comma-separated list of `path@WIDTHxHEIGHT`, for
// streams made elsewhere, such as a camera's recording or one made by the ffmpeg program.
void AddFileSequences(std::vector<Sequence>& sequences)
{
    const char* list = std::getenv("LUMACOR_BENCH_FILES");
    std::string rest = list != nullptr ? list : "";
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string item = rest.substr(0, comma);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        const size_t at = item.rfind('@');
        int width = 0;
        int height = 0;
        if (at == std::string::npos || std::sscanf(item.c_str() + at + 1, "%dx%d", &width, &height) != 2 || width <= 0
            || height <= 0) {
            std::fprintf(stderr, "LUMACOR_BENCH_FILES: \"%s\" is not path@WIDTHxHEIGHT\n", item.c_str());
            continue;
        }
        const std::string path = item.substr(0, at);
        const size_t slash = path.rfind('/');
        sequences.push_back({path.substr(slash == std::string::npos ? 0 : slash + 1),
                             width,
                             height,
                             50,
                             0,
                             0,
                             false,
                             0,
                             {},
                             nullptr,
                             path});
    }
}

void UseXvidIdct(AVCodecContext* ctx)
{
    ctx->idct_algo = FF_IDCT_XVID;
}

// Short GOPs at a moderate quantiser, then what cameras send: one intra picture in several
// seconds, and a fine quantiser (high bit rate); each with the H.263 and with the MPEG
// quantisation method. Last, the long-GOP fine-quantiser streams of a camera with a grainy
// sensor, H.263 quantisation, at the rates such cameras send (about 29 Mbit/s at 720p, 65 at
// 1080p): nearly every block coded, with many levels each.
std::vector<Sequence>& Sequences()
{
    static std::vector<Sequence> sequences = [] {
        std::vector<Sequence> s;
        for (const bool mpeg : {false, true}) {
            s.push_back(
                {mpeg ? "352x288 gop12 q4 mpeg" : "352x288 gop12 q4", 352, 288, 48, 12, 4, mpeg, 4, {}, nullptr, {}});
            s.push_back({mpeg ? "1280x720 gop12 q4 mpeg" : "1280x720 gop12 q4",
                         1280,
                         720,
                         48,
                         12,
                         4,
                         mpeg,
                         4,
                         {},
                         nullptr,
                         {}});
            s.push_back({mpeg ? "1920x1080 gop12 q4 mpeg" : "1920x1080 gop12 q4",
                         1920,
                         1080,
                         48,
                         12,
                         4,
                         mpeg,
                         4,
                         {},
                         nullptr,
                         {}});
            s.push_back({mpeg ? "1280x720 gop250 q2 mpeg" : "1280x720 gop250 q2",
                         1280,
                         720,
                         50,
                         250,
                         2,
                         mpeg,
                         4,
                         {},
                         nullptr,
                         {}});
            s.push_back({mpeg ? "1920x1080 gop250 q2 mpeg" : "1920x1080 gop250 q2",
                         1920,
                         1080,
                         50,
                         250,
                         2,
                         mpeg,
                         4,
                         {},
                         nullptr,
                         {}});
        }
        s.push_back({"1280x720 gop250 q2 grain", 1280, 720, 50, 250, 2, false, kGrain, {}, nullptr, {}});
        s.push_back({"1920x1080 gop250 q2 grain", 1920, 1080, 50, 250, 2, false, kGrain, {}, nullptr, {}});
        AddFileSequences(s);
        return s;
    }();
    return sequences;
}

// Sequence `which`, its packets encoded on first use (encoding all of them takes far longer
// than decoding one, which a profile of one stream would mostly show).
const Sequence& Prepared(size_t which)
{
    Sequence& q = Sequences()[which];
    if (q.libav) {
        return q;
    }
    EncodeOptions o;
    o.width = q.width;
    o.height = q.height;
    o.frames = q.frames;
    o.gop = q.gop;
    o.mpegQuant = q.mpegQuant;
    o.qscale = q.qscale;
    o.grain = q.grain;
    q.packets = q.file.empty() ? EncodeMpeg4(o) : ReadElementaryStream(q.file, q.frames);
    q.libav = std::make_unique<codecbench::CLibavDecodeSide>(avcodec_find_decoder(AV_CODEC_ID_MPEG4), UseXvidIdct);
    for (const auto& packet : q.packets) {
        q.libav->AddPacket(packet.data(), packet.size());
    }
    return q;
}

// Decodes the sequence once on a decoder opened before the clock starts; answers the thread
// seconds of the decode calls, or -1 when they gave fewer pictures than the stream holds (a
// decode that fails part way must not pass for a fast one).
double DecodeWithLumacor(const Sequence& s, CLumacorBuffers& buffers)
{
    MP4_Dec_OpenParam param = {s.width, s.height};
    void* handle = MP4_Dec_Open(&param);
    size_t pictures = 0;
    const double start = codecbench::ThreadSeconds();
    for (const auto& packet : s.packets) {
        const int free = buffers.FirstFree();
        MP4_Dec_Picture picture = buffers.Picture(free < 0 ? 0 : free);
        MP4_Dec_Input input{&picture, packet.data(), static_cast<int32_t>(packet.size()), 0, 0, 0};
        MP4_Dec_Output output{};
        const int32_t used = MP4_Dec_Decode(handle, &input, &output);
        pictures += used >= 0 && output.ready != 0 ? 1 : 0;
    }
    const double seconds = codecbench::ThreadSeconds() - start;
    MP4_Dec_Close(handle);
    buffers.ReleaseAll();
    return pictures == s.packets.size() ? seconds : -1;
}

double DecodeWithLibav(const Sequence& s)
{
    return s.libav->TimedDecode(static_cast<int>(s.packets.size()));
}

// Installs `set` (or the best below it this processor runs) as the decoder's primitives.
PrimitiveSet UseSet(PrimitiveSet set)
{
    MP4_Dec_Init(0);
    return lumacor::FillPrimitives(lumacor::g_reconstruction, set);
}

void RunTimed(benchmark::State& state, const Sequence& s, const std::function<double()>& decode)
{
    for (auto _ : state) {
        const double seconds = decode();
        if (seconds < 0) {
            state.SkipWithError("a decode gave fewer pictures than the stream holds");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.packets.size()));
    state.SetLabel(s.name.c_str());
}

void BM_Lumacor(benchmark::State& state, PrimitiveSet wanted)
{
    const Sequence& s = Prepared(static_cast<size_t>(state.range(0)));
    if (UseSet(wanted) != wanted) {
        state.SkipWithError("this processor lacks the set");
        return;
    }
    CLumacorBuffers buffers(s.width, s.height);
    RunTimed(state, s, [&] { return DecodeWithLumacor(s, buffers); });
    MP4_Dec_Init(0);
}

void BM_LumacorPlain(benchmark::State& state)
{
    BM_Lumacor(state, PrimitiveSet::kPlain);
}
void BM_LumacorSse2(benchmark::State& state)
{
    BM_Lumacor(state, PrimitiveSet::kSse2);
}
void BM_LumacorAvx2(benchmark::State& state)
{
    BM_Lumacor(state, PrimitiveSet::kAvx2);
}

void BM_Libavcodec(benchmark::State& state)
{
    const Sequence& s = Prepared(static_cast<size_t>(state.range(0)));
    RunTimed(state, s, [&] { return DecodeWithLibav(s); });
}

// Arguments 0 to 4: the H.263 quantisation streams; 5 to 9: the same with MPEG quantisation;
// 10 and 11: the grainy camera's; then the files of LUMACOR_BENCH_FILES.
void RegisterTimedLoops()
{
    const int last = static_cast<int>(Sequences().size()) - 1;
    const std::pair<const char*, void (*)(benchmark::State&)> loops[] = {{"BM_LumacorAvx2", BM_LumacorAvx2},
                                                                         {"BM_LumacorSse2", BM_LumacorSse2},
                                                                         {"BM_LumacorPlain", BM_LumacorPlain},
                                                                         {"BM_Libavcodec", BM_Libavcodec}};
    for (const auto& loop : loops) {
        benchmark::RegisterBenchmark(loop.first, loop.second)
            ->DenseRange(0, last)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

// The ratios come from rounds in which every decoder takes its turn on the same stream, so a
// burst of load on the shared machine affects all alike: the rates are each decoder's fastest
// round, the ratios the min/median/max of the rounds' own ratios, each against the mean of the
// anchor's runs just before and just after the vector sets.
//
// LUMACOR_BENCH_STREAMS, when set, limits the table to the streams whose names contain it
// ("grain", "gop250", "1080"), and LUMACOR_BENCH_ROUNDS sets the rounds of each.
void PrintPairedRatios()
{
    const char* only = std::getenv("LUMACOR_BENCH_STREAMS");
    const char* roundsText = std::getenv("LUMACOR_BENCH_ROUNDS");
    const int roundsWanted = roundsText != nullptr ? std::atoi(roundsText) : 0;
    std::printf("\nframes per second (decode calls only, thread time, one thread, decoders taking turns, fastest\n"
                "round); ratio = Lumacor / libavcodec mpeg4 with the xvid IDCT (the mean of its runs just\n"
                "before and after the SSE2 and AVX2 ones), min/median/max over the rounds;\n"
                "load = the machine's one-minute load (/proc/loadavg) over the rounds, and below each stream\n"
                "every round's own ratios beside the load it began at:\n");
    std::printf("%-25s %7s %9s %8s %14s %8s %14s %8s %14s %11s\n", "stream", "kbit/s", "libav", "plain", "ratio",
                "SSE2", "ratio", "AVX2", "ratio", "load");
    for (size_t which = 0; which < Sequences().size(); ++which) {
        if (only != nullptr && std::strstr(Sequences()[which].name.c_str(), only) == nullptr) {
            continue;
        }
        const Sequence& s = Prepared(which);
        CLumacorBuffers buffers(s.width, s.height);
        // Each round: the plain set, then libavcodec, the vector sets and libavcodec again. The
        // vector sets, whose ratios the goals are about, lie between two runs of the anchor,
        // whose mean is their anchor: a load that rises or falls during the round shifts both
        // sides alike (the plain set, three times slower, is kept outside the bracket).
        std::vector<std::function<double()>> decoders;
        std::vector<size_t> setColumn(std::size(lumacor::kAllPrimitiveSets));
        std::vector<bool> available(setColumn.size());
        const auto addSet = [&](size_t index) {
            const PrimitiveSet set = lumacor::kAllPrimitiveSets[index];
            available[index] = UseSet(set) == set;
            setColumn[index] = decoders.size();
            decoders.push_back([&, set] {
                UseSet(set);
                return DecodeWithLumacor(s, buffers);
            });
        };
        addSet(0);
        const size_t libavBefore = decoders.size();
        decoders.push_back([&] { return DecodeWithLibav(s); });
        for (size_t index = 1; index < setColumn.size(); ++index) {
            addSet(index);
        }
        const size_t libavAfter = decoders.size();
        decoders.push_back([&] { return DecodeWithLibav(s); });
        const int rounds = roundsWanted > 0 ? roundsWanted : (s.width > 1000 ? 8 : 30);
        const codecbench::InterleavedTimes times = codecbench::TimeInterleaved(rounds, decoders);
        size_t bytes = 0;
        for (const auto& p : s.packets) {
            bytes += p.size();
        }
        const double frames = static_cast<double>(s.packets.size());
        // A decoder that ever gave fewer pictures than the stream holds shows "wrong".
        const auto rate = [frames](double seconds) {
            char text[32];
            std::snprintf(text, sizeof(text), "%.1f", frames / seconds);
            return seconds < 0 ? std::string("wrong") : std::string(text);
        };
        const double libavFastest = times.Wrong(libavBefore) || times.Wrong(libavAfter)
            ? -1
            : std::min(times.Fastest(libavBefore), times.Fastest(libavAfter));
        std::printf("%-25s %7.0f %9s", s.name.c_str(), static_cast<double>(bytes) * 8 * 25 / frames / 1000,
                    rate(libavFastest).c_str());
        for (size_t index = 0; index < setColumn.size(); ++index) {
            if (available[index]) {
                std::printf(" %8s %14s", rate(times.Fastest(setColumn[index])).c_str(),
                            times.RatioSpread(libavBefore, setColumn[index], libavAfter).c_str());
            } else {
                std::printf(" %8s %14s", "-", "-");
            }
        }
        std::printf(" %11s\n", times.LoadSpread().c_str());
        for (size_t r = 0; r < times.loads.size(); ++r) {
            std::printf("  round %-2zu load %5.1f", r + 1, times.loads[r]);
            for (size_t index = 0; index < setColumn.size(); ++index) {
                if (available[index]) {
                    std::printf("  %s %5.2f", lumacor::PrimitiveSetName(lumacor::kAllPrimitiveSets[index]),
                                times.Ratio(libavBefore, setColumn[index], r, libavAfter));
                }
            }
            std::printf("\n");
        }
    }
    MP4_Dec_Init(0);
}

} // namespace

int main(int argc, char** argv)
{
    const bool paired = codecbench::TakePairedFlag(argc, argv);
    const codecbench::CBackgroundLoad::Kind loadKind = codecbench::CBackgroundLoad::TakeFlag(argc, argv);
    RegisterTimedLoops();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    codecbench::CBackgroundLoad load;
    if (!load.Start(loadKind)) {
        std::fprintf(stderr, "set-up failed: the background load did not start\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (paired) {
        PrintPairedRatios();
    }
    benchmark::Shutdown();
    return 0;
}
