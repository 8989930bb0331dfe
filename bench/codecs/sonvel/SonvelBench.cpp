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
    const char* label;
    const char* source;
    int channels;
    int rate;
    const char* bitrate;
};

const StreamRecipe kRecipes[] = {
    {"stereo 44.1 kHz 128k", "aevalsrc=0.4*sin(2*PI*440*t)+0.1*sin(2*PI*5000*t)|0.3*sin(2*PI*660*t)+0.1*sin(2*PI*3100*t):s=44100", 2, 44100, "128k"},
    {"mono 8 kHz 24k", "anoisesrc=r=8000:a=0.3:c=pink:seed=7", 1, 8000, "24k"},
    {"stereo 48 kHz 256k", "anoisesrc=r=48000:a=0.2:c=pink:seed=3", 2, 48000, "256k"},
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

// Decodes the whole stream once on a decoder opened before the clock starts; answers the
// thread seconds of the decode calls.
double DecodeWithSonvel(const Stream& s) {
    static std::vector<int16_t> pcm(4096 * 4);
    AAC_DEC_Context* ctx = nullptr;
    AAC_DEC_Open(&ctx);
    const double start = codecbench::ThreadSeconds();
    for (const auto& [at, len] : s.frames) {
        int32_t consumed = 0;
        int32_t produced = 0;
        AAC_DEC_Decode(ctx, s.adts.data() + at, pcm.data(), static_cast<int32_t>(len), &consumed, &produced);
        benchmark::DoNotOptimize(pcm.data());
    }
    const double seconds = codecbench::ThreadSeconds() - start;
    AAC_DEC_Close(ctx);
    return seconds;
}

codecbench::CLibavDecodeSide& Libav(const Stream& s, const char* name) {
    return audiobench::LibavSide(avcodec_find_decoder_by_name(name), nullptr, s.adts.data(), s.frames);
}

void BM_Sonvel(benchmark::State& st) {
    const Stream& s = StreamFor(static_cast<int>(st.range(0)));
    if (s.frames.empty()) {
        st.SkipWithError("no stream (is ffmpeg installed?)");
        return;
    }
    audiobench::RunTimed(st, s.seconds, [&] { return DecodeWithSonvel(s); });
}

void BM_Libav(benchmark::State& st, const char* name) {
    const Stream& s = StreamFor(static_cast<int>(st.range(0)));
    if (s.frames.empty() || !Libav(s, name).Available()) {
        st.SkipWithError("no stream or no decoder");
        return;
    }
    audiobench::RunTimed(st, s.seconds, [&] { return Libav(s, name).TimedDecode(); });
}

void BM_LibavAacFixed(benchmark::State& st) { BM_Libav(st, "aac_fixed"); }
void BM_LibavAac(benchmark::State& st) { BM_Libav(st, "aac"); }

// Arg 0: stereo 44.1 kHz at 128 kbit/s; arg 1: mono 8 kHz at 24 kbit/s; arg 2: stereo 48 kHz
// at 256 kbit/s.
BENCHMARK(BM_Sonvel)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavAacFixed)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavAac)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

void PrintInterleavedRatios() {
    std::printf("\nreal-time factors (decode calls only, thread time, one thread, decoders taking turns):\n");
    for (int which = 0; which < static_cast<int>(std::size(kRecipes)); ++which) {
        const Stream& s = StreamFor(which);
        if (s.frames.empty()) continue;
        const std::vector<double> best = codecbench::FastestInterleaved(
            15, {[&] { return DecodeWithSonvel(s); }, [&] { return Libav(s, "aac_fixed").TimedDecode(); },
                 [&] { return Libav(s, "aac").TimedDecode(); }});
        std::printf("%-22s Sonvel %5.0f  aac_fixed %5.0f  aac %5.0f   Sonvel/aac_fixed %.2f  Sonvel/aac %.2f\n",
                    kRecipes[which].label, s.seconds / best[0], s.seconds / best[1], s.seconds / best[2],
                    best[1] / best[0], best[2] / best[0]);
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
