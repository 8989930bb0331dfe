// Tavrin's decoder against libavcodec's adpcm_ima_wav on the same blocks, as real-time
// factors, with their ratio printed after the run. Both sides get the stream block for
// block, one call (one packet) per block, as a host that receives blocks feeds them.
#include "../AudioBenchSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Tavrin.h"

namespace {

constexpr int kRate = 8000;
constexpr int kSeconds = 30;

struct Stream {
    int32_t blockBytes;
    std::vector<uint8_t> blocks;
    double seconds;
    std::vector<audiobench::Packet> packets; // one per block
};

Stream MakeStream(int32_t blockBytes)
{
    const int32_t samplesPerBlock = 2 * blockBytes - 7;
    const int32_t blockCount = kRate * kSeconds / samplesPerBlock;
    std::vector<int16_t> pcm(static_cast<size_t>(blockCount) * samplesPerBlock);
    uint32_t seed = 5;
    for (size_t i = 0; i < pcm.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        pcm[i] = static_cast<int16_t>(9000 * std::sin(0.05 * static_cast<double>(i)) + static_cast<int32_t>(seed >> 20)
                                      - 2048);
    }
    Stream s{blockBytes,
             std::vector<uint8_t>(static_cast<size_t>(blockCount) * blockBytes),
             static_cast<double>(pcm.size()) / kRate,
             {}};
    IMA_State* state = nullptr;
    IMA_Init(&state);
    IMA_Buffer in{pcm.data(), static_cast<int32_t>(pcm.size() * 2)};
    int32_t bytes = 0;
    IMA_Encode(state, &in, 2 * samplesPerBlock, &bytes, s.blocks.data());
    IMA_Cleanup(state);
    for (size_t at = 0; at < s.blocks.size(); at += static_cast<size_t>(blockBytes))
        s.packets.push_back({at, static_cast<size_t>(blockBytes)});
    return s;
}

const Stream& StreamFor(int32_t blockBytes)
{
    return audiobench::Cached<int32_t, Stream>(blockBytes, MakeStream);
}

// Decodes the stream once, one call per block, on a state made before the clock starts;
// answers the thread seconds of the decode calls, or -1 when a call failed or gave other than
// one block of samples (a decode that fails must not pass for a fast one).
double DecodeWithTavrin(const Stream& s)
{
    static std::vector<int16_t> pcm;
    const int32_t samplesPerBlock = 2 * s.blockBytes - 7;
    pcm.resize(s.packets.size() * static_cast<size_t>(samplesPerBlock));
    IMA_State* state = nullptr;
    IMA_Init(&state);
    // The first call sets the state up for the block size; an empty one does nothing else.
    IMA_Buffer out{pcm.data(), 0};
    IMA_Decode(state, s.blocks.data(), 0, s.blockBytes, &out);
    int32_t failures = 0;
    const double start = codecbench::ThreadSeconds();
    int16_t* at = pcm.data();
    for (const audiobench::Packet& p : s.packets) {
        out = {at, 0};
        const int32_t result =
            IMA_Decode(state, s.blocks.data() + p.offset, static_cast<int32_t>(p.length), s.blockBytes, &out);
        failures += result != 0 || out.length != 2 * samplesPerBlock ? 1 : 0;
        at += samplesPerBlock;
    }
    const double seconds = codecbench::ThreadSeconds() - start;
    IMA_Cleanup(state);
    benchmark::DoNotOptimize(pcm.data());
    return failures == 0 ? seconds : -1;
}

codecbench::CLibavDecodeSide& Libav(const Stream& s)
{
    const int32_t blockBytes = s.blockBytes;
    const auto configure = [blockBytes](AVCodecContext* ctx) {
        ctx->sample_rate = kRate;
        av_channel_layout_default(&ctx->ch_layout, 1);
        ctx->block_align = blockBytes;
        ctx->bits_per_coded_sample = 4;
    };
    return audiobench::LibavSide(avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV), configure, s.blocks.data(),
                                 s.packets);
}

void BM_TavrinDecode(benchmark::State& st)
{
    const Stream& s = StreamFor(static_cast<int32_t>(st.range(0)));
    audiobench::RunTimed(st, s.seconds, [&] { return DecodeWithTavrin(s); });
}

void BM_LibavDecode(benchmark::State& st)
{
    const Stream& s = StreamFor(static_cast<int32_t>(st.range(0)));
    if (!Libav(s).Available()) {
        st.SkipWithError("no adpcm_ima_wav decoder");
        return;
    }
    audiobench::RunTimed(st, s.seconds, [&] { return Libav(s).TimedDecode(static_cast<int>(s.packets.size())); });
}

BENCHMARK(BM_TavrinDecode)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavDecode)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);

// A real-time factor for printing, or "wrong".
std::string Factor(double streamSeconds, double seconds)
{
    return seconds < 0 ? "wrong" : std::to_string(static_cast<long>(streamSeconds / seconds + 0.5));
}

void PrintInterleavedRatios()
{
    std::printf("\nreal-time factors (decode calls only, one call per block on both sides, thread time, one\n"
                "thread, decoders taking turns, fastest round; ratio min/median/max over the rounds):\n");
    for (int32_t blockBytes : {256, 1024}) {
        const Stream& s = StreamFor(blockBytes);
        const int blocks = static_cast<int>(s.packets.size());
        const codecbench::InterleavedTimes times = codecbench::TimeInterleaved(
            25, {[&] { return DecodeWithTavrin(s); }, [&] { return Libav(s).TimedDecode(blocks); }});
        std::printf("%4d-byte blocks: Tavrin %6s  adpcm_ima_wav %6s   Tavrin/adpcm_ima_wav %s\n", blockBytes,
                    Factor(s.seconds, times.Fastest(0)).c_str(), Factor(s.seconds, times.Fastest(1)).c_str(),
                    times.RatioSpread(1, 0).c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool paired = codecbench::TakePairedFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (paired)
        PrintInterleavedRatios();
    return 0;
}
