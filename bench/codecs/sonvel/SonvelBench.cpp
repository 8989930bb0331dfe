// Sonvel against libavcodec's aac_fixed and aac decoders on the same ADTS streams, as
// real-time factors, with the ratios printed after the run. The streams are made once with
// the ffmpeg tool, which also decodes each once for the PCM every timed Sonvel decode is
// checked against: a wrong decode must not pass for a fast one. Then short clips as a player
// meets them, with each decoder's open and close timed along with the decode.
#include "../AudioBenchSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "AacFixtures.h"
#include "Sonvel.h"

namespace {

struct Stream {
    std::vector<uint8_t> adts;
    std::vector<audiobench::Packet> frames;
    int channels = 0;
    double seconds = 0;
    std::vector<int16_t> reference; // libavcodec's PCM of the whole stream
};

// How far Sonvel's samples may lie from libavcodec's (its reference tests' bound).
constexpr int kMaxSampleDifference = 4;

struct StreamRecipe {
    const char* label;
    const char* source;
    int channels;
    int rate;
    const char* bitrate;
};

const StreamRecipe kRecipes[] = {
    {"stereo 44.1 kHz 128k",
     "aevalsrc=0.4*sin(2*PI*440*t)+0.1*sin(2*PI*5000*t)|0.3*sin(2*PI*660*t)+0.1*sin(2*PI*3100*t):s=44100", 2, 44100,
     "128k"},
    {"mono 8 kHz 24k", "anoisesrc=r=8000:a=0.3:c=pink:seed=7", 1, 8000, "24k"},
    {"stereo 48 kHz 256k", "anoisesrc=r=48000:a=0.2:c=pink:seed=3", 2, 48000, "256k"},
};
constexpr double kSeconds = 20.0;

// Without perceptual noise substitution, whose noise no two decoders draw alike, so that
// every sample can be checked.
Stream MakeStream(int which)
{
    const StreamRecipe& recipe = kRecipes[which];
    Stream s;
    s.adts = aactest::EncodeAdts(recipe.source, recipe.channels, recipe.rate, kSeconds,
                                 std::string("-aac_pns 0 -b:a ") + recipe.bitrate);
    for (size_t at = 0; at + 7 <= s.adts.size();) {
        const size_t len = ((s.adts[at + 3] & 3u) << 11) | (s.adts[at + 4] << 3) | (s.adts[at + 5] >> 5);
        if (len < 7 || at + len > s.adts.size())
            break;
        s.frames.push_back({at, len});
        at += len;
    }
    s.channels = recipe.channels;
    s.seconds = static_cast<double>(s.frames.size()) * 1024 / recipe.rate;
    if (!s.adts.empty())
        s.reference = aactest::ReferenceDecode(s.adts);
    return s;
}

const Stream& StreamFor(int which)
{
    return audiobench::Cached<int, Stream>(which, MakeStream);
}

// Decodes the whole stream once, frame by frame, on a decoder opened before the clock starts,
// each frame's samples into their own place; answers the thread seconds of the decode calls,
// or -1 when a call failed or the PCM is not libavcodec's (checked after the clock stops).
double DecodeWithSonvel(const Stream& s)
{
    static std::vector<int16_t> pcm;
    pcm.assign(s.frames.size() * 2048 + 2048, 0);
    AAC_DEC_Context* ctx = nullptr;
    AAC_DEC_Open(&ctx);
    int32_t failures = 0;
    size_t samples = 0;
    const double start = codecbench::ThreadSeconds();
    for (const auto& [at, len] : s.frames) {
        int32_t consumed = 0;
        int32_t produced = 0;
        const int32_t result = AAC_DEC_Decode(ctx, s.adts.data() + at, pcm.data() + samples, static_cast<int32_t>(len),
                                              &consumed, &produced);
        failures += result != 0 ? 1 : 0;
        samples += static_cast<size_t>(produced) / 2;
    }
    const double seconds = codecbench::ThreadSeconds() - start;
    AAC_DEC_Close(ctx);
    pcm.resize(samples);
    if (failures != 0 || pcm.size() != s.reference.size()
        || aactest::Compare(pcm, s.reference).maxAbs > kMaxSampleDifference) {
        return -1;
    }
    return seconds;
}

// A clip of the stream's first `frames` frames as a player meets one: a decoder opened, the
// clip decoded, the decoder closed; all of it timed, or with `openAndClose` false the decode
// alone. -1 when a call failed or the samples are not libavcodec's.
double ClipWithSonvel(const Stream& s, size_t frames, bool openAndClose)
{
    static std::vector<int16_t> pcm;
    pcm.assign(frames * 2048 + 2048, 0);
    int32_t failures = 0;
    size_t samples = 0;
    double start = codecbench::ThreadSeconds();
    AAC_DEC_Context* ctx = nullptr;
    failures += AAC_DEC_Open(&ctx) != 0 ? 1 : 0;
    if (!openAndClose)
        start = codecbench::ThreadSeconds();
    for (size_t i = 0; i < frames && i < s.frames.size() && ctx != nullptr; ++i) {
        int32_t consumed = 0;
        int32_t produced = 0;
        failures += AAC_DEC_Decode(ctx, s.adts.data() + s.frames[i].offset, pcm.data() + samples,
                                   static_cast<int32_t>(s.frames[i].length), &consumed, &produced)
            != 0;
        samples += static_cast<size_t>(produced) / 2;
    }
    const double decoded = codecbench::ThreadSeconds();
    AAC_DEC_Close(ctx);
    const double seconds = (openAndClose ? codecbench::ThreadSeconds() : decoded) - start;
    pcm.resize(samples);
    const std::vector<int16_t> reference(
        s.reference.begin(), s.reference.begin() + static_cast<std::ptrdiff_t>(std::min(samples, s.reference.size())));
    if (failures != 0 || samples == 0 || reference.size() != samples
        || aactest::Compare(pcm, reference).maxAbs > kMaxSampleDifference) {
        return -1;
    }
    return seconds;
}

// A decoder opened and closed with nothing decoded, `times` times over: what a clip pays
// before and after its decode. -1 when an open failed.
double OpenCloseSonvel(int times)
{
    int32_t failures = 0;
    const double start = codecbench::ThreadSeconds();
    for (int i = 0; i < times; ++i) {
        AAC_DEC_Context* ctx = nullptr;
        failures += AAC_DEC_Open(&ctx) != 0 ? 1 : 0;
        AAC_DEC_Close(ctx);
    }
    const double seconds = codecbench::ThreadSeconds() - start;
    return failures != 0 ? -1 : seconds;
}

codecbench::CLibavDecodeSide& Libav(const Stream& s, const char* name)
{
    return audiobench::LibavSide(avcodec_find_decoder_by_name(name), nullptr, s.adts.data(), s.frames);
}

void BM_Sonvel(benchmark::State& st)
{
    const Stream& s = StreamFor(static_cast<int>(st.range(0)));
    if (s.frames.empty()) {
        st.SkipWithError("no stream (is ffmpeg installed?)");
        return;
    }
    audiobench::RunTimed(st, s.seconds, [&] { return DecodeWithSonvel(s); });
}

void BM_Libav(benchmark::State& st, const char* name)
{
    const Stream& s = StreamFor(static_cast<int>(st.range(0)));
    if (s.frames.empty() || !Libav(s, name).Available()) {
        st.SkipWithError("no stream or no decoder");
        return;
    }
    audiobench::RunTimed(st, s.seconds, [&] { return Libav(s, name).TimedDecode(static_cast<int>(s.frames.size())); });
}

void BM_LibavAacFixed(benchmark::State& st)
{
    BM_Libav(st, "aac_fixed");
}
void BM_LibavAac(benchmark::State& st)
{
    BM_Libav(st, "aac");
}

// Arg 0: stereo 44.1 kHz at 128 kbit/s; arg 1: mono 8 kHz at 24 kbit/s; arg 2: stereo 48 kHz
// at 256 kbit/s.
BENCHMARK(BM_Sonvel)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavAacFixed)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibavAac)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

// A real-time factor for printing, or "wrong".
std::string Factor(double streamSeconds, double seconds)
{
    return seconds < 0 ? "wrong" : std::to_string(static_cast<long>(streamSeconds / seconds + 0.5));
}

// Rounds' seconds times `scale` as "min/median/max".
std::string Spread(std::vector<double> seconds, double scale)
{
    std::sort(seconds.begin(), seconds.end());
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f/%.2f/%.2f", seconds.front() * scale, seconds[seconds.size() / 2] * scale,
                  seconds.back() * scale);
    return text;
}

void PrintInterleavedRatios()
{
    std::printf("\nreal-time factors (decode calls only, thread time, one thread, decoders taking turns, fastest\n"
                "round; Sonvel's output checked against libavcodec's in every round); ratios min/median/max over\n"
                "the rounds:\n");
    for (int which = 0; which < static_cast<int>(std::size(kRecipes)); ++which) {
        const Stream& s = StreamFor(which);
        if (s.frames.empty())
            continue;
        const int frames = static_cast<int>(s.frames.size());
        const codecbench::InterleavedTimes times = codecbench::TimeInterleaved(
            15,
            {[&] { return DecodeWithSonvel(s); }, [&] { return Libav(s, "aac_fixed").TimedDecode(frames); },
             [&] { return Libav(s, "aac").TimedDecode(frames); }});
        std::printf("%-22s Sonvel %5s  aac_fixed %5s  aac %5s   Sonvel/aac_fixed %s  Sonvel/aac %s\n",
                    kRecipes[which].label, Factor(s.seconds, times.Fastest(0)).c_str(),
                    Factor(s.seconds, times.Fastest(1)).c_str(), Factor(s.seconds, times.Fastest(2)).c_str(),
                    times.RatioSpread(1, 0).c_str(), times.RatioSpread(2, 0).c_str());
    }
    // One second of each stream: about 43 frames at 44.1 kHz, 8 at 8 kHz; first with each
    // decoder's open and close timed along with the decode, then the decode alone.
    for (const bool openAndClose : {true, false}) {
        std::printf("\nclips of 1 s, each decoder opened, the clip decoded and the decoder closed, %s; ratios\n"
                    "min/median/max over the rounds:\n",
                    openAndClose ? "all timed" : "the decode alone timed");
        for (int which = 0; which < static_cast<int>(std::size(kRecipes)); ++which) {
            const Stream& s = StreamFor(which);
            if (s.frames.empty())
                continue;
            const size_t frames = static_cast<size_t>(kRecipes[which].rate / 1024) + 1;
            const codecbench::InterleavedTimes times =
                codecbench::TimeInterleaved(101,
                                            {[&] { return ClipWithSonvel(s, frames, openAndClose); },
                                             [&] { return Libav(s, "aac_fixed").TimedClip(frames, openAndClose); },
                                             [&] { return Libav(s, "aac").TimedClip(frames, openAndClose); }});
            std::printf(
                "%-22s Sonvel %7.1f us  aac_fixed %7.1f us  aac %7.1f us   Sonvel/aac_fixed %s  Sonvel/aac %s\n",
                kRecipes[which].label, times.Fastest(0) * 1e6, times.Fastest(1) * 1e6, times.Fastest(2) * 1e6,
                times.RatioSpread(1, 0).c_str(), times.RatioSpread(2, 0).c_str());
        }
    }
    // The open and close alone (libavcodec's: a context allocated, opened, flushed with nothing
    // sent, freed), 20 of each per round.
    const Stream& s = StreamFor(0);
    if (s.frames.empty())
        return;
    constexpr int kPairs = 20;
    const auto libavPairs = [&](const char* name) {
        double total = 0;
        for (int i = 0; i < kPairs; ++i) {
            const double one = Libav(s, name).TimedClip(0);
            if (one < 0)
                return -1.0;
            total += one;
        }
        return total;
    };
    const codecbench::InterleavedTimes times =
        codecbench::TimeInterleaved(101,
                                    {[&] { return OpenCloseSonvel(kPairs); }, [&] { return libavPairs("aac_fixed"); },
                                     [&] { return libavPairs("aac"); }});
    std::printf("\nopen + close alone, per pair (fastest round), min/median/max over the rounds:\n"
                "Sonvel %.2f us (%s)  aac_fixed %.2f us (%s)  aac %.2f us (%s)\n",
                times.Fastest(0) * 1e6 / kPairs, Spread(times.rounds[0], 1e6 / kPairs).c_str(),
                times.Fastest(1) * 1e6 / kPairs, Spread(times.rounds[1], 1e6 / kPairs).c_str(),
                times.Fastest(2) * 1e6 / kPairs, Spread(times.rounds[2], 1e6 / kPairs).c_str());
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
