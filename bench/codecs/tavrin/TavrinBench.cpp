// Tavrin's decoder against libavcodec's adpcm_ima_wav on the same blocks, as real-time
// factors, with their ratio printed after the run.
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
    std::vector<audiobench::Packet> packets;  // one per block
};

Stream MakeStream(int32_t blockBytes) {
    const int32_t samplesPerBlock = 2 * blockBytes - 7;
    const int32_t blockCount = kRate * kSeconds / samplesPerBlock;
    std::vector<int16_t> pcm(static_cast<size_t>(blockCount) * samplesPerBlock);
    uint32_t seed = 5;
    for (size_t i = 0; i < pcm.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        pcm[i] = static_cast<int16_t>(9000 * std::sin(0.05 * static_cast<double>(i)) +
                                      static_cast<int32_t>(seed >> 20) - 2048);
    }
    Stream s{blockBytes, std::vector<uint8_t>(static_cast<size_t>(blockCount) * blockBytes),
             static_cast<double>(pcm.size()) / kRate, {}};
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

const Stream& StreamFor(int32_t blockBytes) { return audiobench::Cached<int32_t, Stream>(blockBytes, MakeStream); }

// Decodes every block of the stream once on a state made before the clock starts; answers the
// thread seconds of the decode call.
double DecodeWithTavrin(const Stream& s) {
    static std::vector<int16_t> pcm;
    pcm.resize(s.blocks.size() * 2);
    IMA_State* state = nullptr;
    IMA_Init(&state);
    IMA_Buffer out{pcm.data(), 0};
    const double start = codecbench::ThreadSeconds();
    IMA_Decode(state, s.blocks.data(), static_cast<int32_t>(s.blocks.size()), s.blockBytes, &out);
    const double seconds = codecbench::ThreadSeconds() - start;
    IMA_Cleanup(state);
    benchmark::DoNotOptimize(pcm.data());
    return seconds;
}

codecbench::CLibavDecodeSide& Libav(const Stream& s) {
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

void BM_TavrinDecode(benchmark::State& st) {
    const Stream& s = StreamFor(static_cast<int32_t>(st.range(0)));
    audiobench::RunTimed(st, s.seconds, [&] { return DecodeWithTavrin(s); });
}

void BM_LibavDecode(benchmark::State& st) {
    const Stream& s = StreamFor(static_cast<int32_t>(st.range(0)));
    if (!Libav(s).Available()) {
        st.SkipWithError("no adpcm_ima_wav decoder");
        return;
    }
    audiobench::RunTimed(st, s.seconds, [&] { return Libav(s).TimedDecode(); });
}

BENCHMARK(BM_TavrinDecode)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavDecode)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintInterleavedRatios() {
    std::printf("\nreal-time factors (decode calls only, thread time, one thread, decoders taking turns):\n");
    for (int32_t blockBytes : {256, 1024}) {
        const Stream& s = StreamFor(blockBytes);
        const std::vector<double> best = codecbench::FastestInterleaved(
            25, {[&] { return DecodeWithTavrin(s); }, [&] { return Libav(s).TimedDecode(); }});
        std::printf("%4d-byte blocks: Tavrin %6.0f  adpcm_ima_wav %6.0f   Tavrin/adpcm_ima_wav %.2f\n", blockBytes,
                    s.seconds / best[0], s.seconds / best[1], best[1] / best[0]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool paired = codecbench::TakePairedFlag(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (paired) PrintInterleavedRatios();
    return 0;
}
