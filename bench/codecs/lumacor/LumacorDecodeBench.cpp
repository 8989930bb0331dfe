// Decoding speed of Lumacor against libavcodec's mpeg4 decoder on the same FFmpeg-made
// streams, one thread on both sides. Only the decode calls are timed on either side: the
// packets are prepared, the decoders opened and their picture buffers made before the clock
// starts (libavcodec's by a first untimed pass, ours by the caller's buffer pool). libavcodec
// runs with the xvid IDCT (the transform Lumacor's output matches) and its default flags.
// High-definition clips are 48 frames or more, so that the pictures, not the start, dominate.
#include "../LibavDecodeSide.h"
#include "CLumacorBuffers.h"
#include "Lumacor.h"
#include "Mpeg4Streams.h"
#include "Reconstruction.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using lumacor::PrimitiveSet;

struct Sequence {
    const char* name;
    int width;
    int height;
    int frames;
    int gop;
    int qscale;
    bool mpegQuant;
    std::vector<std::vector<uint8_t>> packets;
    std::unique_ptr<codecbench::CLibavDecodeSide> libav;
};

void UseXvidIdct(AVCodecContext* ctx) { ctx->idct_algo = FF_IDCT_XVID; }

// Short GOPs at a moderate quantiser, then what cameras send: one intra picture in several
// seconds, and a fine quantiser (high bit rate); each with the H.263 and with the MPEG
// quantisation method.
std::vector<Sequence>& Sequences()
{
    static std::vector<Sequence> sequences = [] {
        std::vector<Sequence> s;
        for (const bool mpeg : {false, true}) {
            s.push_back({mpeg ? "352x288 gop12 q4 mpeg" : "352x288 gop12 q4", 352, 288, 48, 12, 4, mpeg, {}, nullptr});
            s.push_back({mpeg ? "1280x720 gop12 q4 mpeg" : "1280x720 gop12 q4", 1280, 720, 48, 12, 4, mpeg, {}, nullptr});
            s.push_back({mpeg ? "1920x1080 gop12 q4 mpeg" : "1920x1080 gop12 q4", 1920, 1080, 48, 12, 4, mpeg, {}, nullptr});
            s.push_back({mpeg ? "1280x720 gop250 q2 mpeg" : "1280x720 gop250 q2", 1280, 720, 50, 250, 2, mpeg, {}, nullptr});
            s.push_back({mpeg ? "1920x1080 gop250 q2 mpeg" : "1920x1080 gop250 q2", 1920, 1080, 50, 250, 2, mpeg, {}, nullptr});
        }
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
    q.packets = EncodeMpeg4(o);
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

double DecodeWithLibav(const Sequence& s) { return s.libav->TimedDecode(static_cast<int>(s.packets.size())); }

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
    state.SetLabel(s.name);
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

void BM_LumacorPlain(benchmark::State& state) { BM_Lumacor(state, PrimitiveSet::kPlain); }
void BM_LumacorSse2(benchmark::State& state) { BM_Lumacor(state, PrimitiveSet::kSse2); }
void BM_LumacorAvx2(benchmark::State& state) { BM_Lumacor(state, PrimitiveSet::kAvx2); }

void BM_Libavcodec(benchmark::State& state)
{
    const Sequence& s = Prepared(static_cast<size_t>(state.range(0)));
    RunTimed(state, s, [&] { return DecodeWithLibav(s); });
}

// Arguments 0 to 4: the H.263 quantisation streams; 5 to 9: the same with MPEG quantisation.
BENCHMARK(BM_LumacorAvx2)->DenseRange(0, 9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumacorSse2)->DenseRange(0, 9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumacorPlain)->DenseRange(0, 9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libavcodec)->DenseRange(0, 9)->UseManualTime()->Unit(benchmark::kMillisecond);

// The ratios come from rounds in which every decoder takes its turn on the same stream, so a
// burst of load on the shared machine affects all alike: the rates are each decoder's fastest
// round, the ratios the min/median/max of the rounds' own ratios.
void PrintPairedRatios()
{
    std::printf("\nframes per second (decode calls only, thread time, one thread, decoders taking turns, fastest\n"
                "round); ratio = Lumacor / libavcodec mpeg4 with the xvid IDCT, min/median/max over the rounds:\n");
    std::printf("%-25s %7s %9s %8s %14s %8s %14s %8s %14s\n", "stream", "kbit/s", "libav", "plain", "ratio", "SSE2",
                "ratio", "AVX2", "ratio");
    for (size_t which = 0; which < Sequences().size(); ++which) {
        const Sequence& s = Prepared(which);
        CLumacorBuffers buffers(s.width, s.height);
        std::vector<std::function<double()>> decoders = {[&] { return DecodeWithLibav(s); }};
        std::vector<bool> available = {true};
        for (PrimitiveSet set : lumacor::kAllPrimitiveSets) {
            available.push_back(UseSet(set) == set);
            decoders.push_back([&, set] {
                UseSet(set);
                return DecodeWithLumacor(s, buffers);
            });
        }
        const int rounds = s.width > 1000 ? 8 : 30;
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
        std::printf("%-25s %7.0f %9s", s.name, static_cast<double>(bytes) * 8 * 25 / frames / 1000,
                    rate(times.Fastest(0)).c_str());
        for (size_t d = 1; d < decoders.size(); ++d) {
            if (available[d]) {
                std::printf(" %8s %14s", rate(times.Fastest(d)).c_str(), times.RatioSpread(0, d).c_str());
            } else {
                std::printf(" %8s %14s", "-", "-");
            }
        }
        std::printf("\n");
    }
    MP4_Dec_Init(0);
}

} // namespace

int main(int argc, char** argv)
{
    const bool paired = codecbench::TakePairedFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (paired) {
        PrintPairedRatios();
    }
    benchmark::Shutdown();
    return 0;
}
