// Sonvel against libavcodec's aac_fixed and aac decoders on the same ADTS streams, as
// real-time factors, with the ratios printed after the run. The streams are made once
// with the ffmpeg tool.
#include "../AudioBenchSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "Sonvel.h"

namespace {

struct Stream {
    std::vector<uint8_t> adts;
    std::vector<audiobench::Packet> frames;
    int channels = 0;
    double seconds = 0;
};

struct StreamRecipe {
    const char* source;
    int channels;
    int rate;
    const char* bitrate;
};

const StreamRecipe kRecipes[] = {
    {"aevalsrc=0.4*sin(2*PI*440*t)+0.1*sin(2*PI*5000*t)|0.3*sin(2*PI*660*t)+0.1*sin(2*PI*3100*t):s=44100", 2, 44100, "128k"},
    {"anoisesrc=r=8000:a=0.3:c=pink:seed=7", 1, 8000, "24k"},
};
constexpr double kSeconds = 20.0;

Stream MakeStream(int which) {
    const StreamRecipe& recipe = kRecipes[which];
    Stream s;
    char path[] = "/tmp/sonvel-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return s;
    close(fd);
    char cmd[1024];
    std::snprintf(cmd, sizeof(cmd),
                  "ffmpeg -nostdin -loglevel error -y -f lavfi -i \"%s\" -t %.1f -ac %d -c:a aac -b:a %s -f adts '%s'",
                  recipe.source, kSeconds, recipe.channels, recipe.bitrate, path);
    if (std::system(cmd) == 0) {
        std::ifstream in(path, std::ios::binary);
        s.adts.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    unlink(path);
    for (size_t at = 0; at + 7 <= s.adts.size();) {
        const size_t len = ((s.adts[at + 3] & 3u) << 11) | (s.adts[at + 4] << 3) | (s.adts[at + 5] >> 5);
        if (len < 7 || at + len > s.adts.size()) break;
        s.frames.push_back({at, len});
        at += len;
    }
    s.channels = recipe.channels;
    s.seconds = static_cast<double>(s.frames.size()) * 1024 / recipe.rate;
    return s;
}

const Stream& StreamFor(int which) { return audiobench::Cached<int, Stream>(which, MakeStream); }

void SetRate(benchmark::State& st, const Stream& s) { audiobench::SetRealTimeRate(st, s.seconds); }

// Decodes the whole stream once on a fresh decoder.
void DecodeWithSonvel(const Stream& s) {
    static std::vector<int16_t> pcm(4096 * 4);
    AAC_DEC_Context* ctx = nullptr;
    AAC_DEC_Open(&ctx);
    for (const auto& [at, len] : s.frames) {
        int32_t consumed = 0;
        int32_t produced = 0;
        AAC_DEC_Decode(ctx, s.adts.data() + at, pcm.data(), static_cast<int32_t>(len), &consumed, &produced);
        benchmark::DoNotOptimize(pcm.data());
    }
    AAC_DEC_Close(ctx);
}

bool DecodeWithLibav(const Stream& s, const char* name) {
    return audiobench::DecodeWithLibav(avcodec_find_decoder_by_name(name), nullptr, s.adts.data(), s.frames);
}

void BM_Sonvel(benchmark::State& st) {
    const Stream& s = StreamFor(static_cast<int>(st.range(0)));
    if (s.frames.empty()) {
        st.SkipWithError("no stream (is ffmpeg installed?)");
        return;
    }
    for (auto _ : st) DecodeWithSonvel(s);
    SetRate(st, s);
}

void Libav(benchmark::State& st, const char* name) {
    const Stream& s = StreamFor(static_cast<int>(st.range(0)));
    if (s.frames.empty() || avcodec_find_decoder_by_name(name) == nullptr) {
        st.SkipWithError("no stream or no decoder");
        return;
    }
    for (auto _ : st) DecodeWithLibav(s, name);
    SetRate(st, s);
}

void BM_LibavAacFixed(benchmark::State& st) { Libav(st, "aac_fixed"); }
void BM_LibavAac(benchmark::State& st) { Libav(st, "aac"); }

// Arg 0: stereo 44.1 kHz at 128 kbit/s; arg 1: mono 8 kHz at 24 kbit/s.
BENCHMARK(BM_Sonvel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavAacFixed)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavAac)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PrintInterleavedRatios() {
    for (int which = 0; which < 2; ++which) {
        const Stream& s = StreamFor(which);
        if (s.frames.empty()) continue;
        const std::vector<double> best = audiobench::FastestInterleaved(
            15, {[&] { DecodeWithSonvel(s); }, [&] { DecodeWithLibav(s, "aac_fixed"); },
                 [&] { DecodeWithLibav(s, "aac"); }});
        std::printf("stream %d: real-time factor Sonvel %.0f, aac_fixed %.0f, aac %.0f; "
                    "Sonvel / aac_fixed %.2f, Sonvel / aac %.2f\n",
                    which, s.seconds / best[0], s.seconds / best[1], s.seconds / best[2], best[1] / best[0],
                    best[2] / best[0]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintInterleavedRatios();
    return 0;
}
