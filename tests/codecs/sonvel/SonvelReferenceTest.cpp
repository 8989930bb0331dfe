// Sonvel against libavcodec's AAC decoder on streams made by libavcodec's AAC-LC encoder:
// sample-exact to a few LSB without noise substitution, equal band energy with it, and
// the same PCM from every framing of the same blocks (ADTS, CRC multi-block ADTS, ADIF,
// arbitrary input slices). The comparisons run each processor set of the decoder's inner
// loops through the whole decoder, as a machine without AVX2 would run it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <complex>
#include <map>
#include <thread>

#include "AacFixtures.h"
#include "AacState.h"
#include "AacSynthesisKernels.h"
#include "Sonvel.h"

using namespace aactest;

namespace {

// Calls `check` once a set, with that set forced on the decoders it opens; a set this
// processor lacks is left out (and said so).
template <typename Check>
void ForEachKernelSet(Check check)
{
    const struct {
        const char* name;
        const sonvel::SynthesisKernels* set;
    } sets[] = {{"plain", &sonvel::PlainSynthesisKernels()},
                {"AVX2", sonvel::Avx2SynthesisKernels()},
                {"AVX-512", sonvel::Avx512SynthesisKernels()}};
    for (const auto& s : sets) {
        if (s.set == nullptr) {
            std::printf("this processor has no %s set: not run\n", s.name);
            continue;
        }
        SCOPED_TRACE(s.name);
        sonvel::ForceSynthesisKernels(s.set);
        AAC_DEC_Context* ctx = nullptr;
        ASSERT_EQ(AAC_DEC_Open(&ctx), 0);
        EXPECT_EQ(ctx->state->kernels, s.set) << "a decoder opened now takes the forced set";
        AAC_DEC_Close(ctx);
        check();
        sonvel::ForceSynthesisKernels(nullptr);
    }
}

struct StreamCase {
    const char* name;
    const char* source;
    int channels;
    int rate;
    const char* options;
};

// Noise substitution is off where samples are compared: its noise is the decoder's own.
const StreamCase kStreams[] = {
    {"Mono8k", "aevalsrc='0.4*sin(2*PI*330*t)+0.2*sin(2*PI*1250*t)*sin(2*PI*0.7*t)':s=8000", 1, 8000,
     "-aac_pns 0 -aac_is 0 -b:a 24k"},
    {"Stereo44k",
     "aevalsrc='0.4*sin(2*PI*440*t)+0.1*sin(2*PI*5000*t)|0.3*sin(2*PI*660*t+1)+0.1*sin(2*PI*3100*t)':s=44100", 2, 44100,
     "-aac_pns 0 -aac_is 0 -b:a 128k"},
    {"Stereo48kNoise", "anoisesrc=r=48000:a=0.3:c=pink:seed=7", 2, 48000, "-aac_pns 0 -aac_is 0 -b:a 160k"},
    // Bursts force short windows and TNS; both window shapes occur.
    {"Transients44k",
     "aevalsrc='0.9*exp(-15*mod(t,0.3))*(sin(2*PI*800*t)+0.5*sin(2*PI*5000*t))/1.5|"
     "if(lt(mod(t+0.1,0.25),0.01),0.8*sin(2*PI*2000*t),0.05*sin(2*PI*500*t))':s=44100",
     2, 44100, "-aac_pns 0 -aac_is 0 -b:a 128k"},
    // Channel configuration 0: the channels come from the first block's elements.
    {"ProgramConfig48k", "aevalsrc='0.3*sin(2*PI*440*t)|0.3*sin(2*PI*550*t)':s=48000", 2, 48000,
     "-aac_pns 0 -aac_is 0 -aac_pce 1"},
    {"Intensity44k",
     "aevalsrc='0.3*sin(2*PI*440*t)+0.2*sin(2*PI*9000*t)|0.25*sin(2*PI*440*t)+0.1*sin(2*PI*9000*t+2)':s=44100", 2,
     44100, "-aac_pns 0 -aac_is 1 -b:a 40k"},
};

const std::vector<uint8_t>& Stream(const StreamCase& c)
{
    static std::map<std::string, std::vector<uint8_t>> cache;
    auto it = cache.find(c.name);
    if (it == cache.end())
        it = cache.emplace(c.name, EncodeAdts(c.source, c.channels, c.rate, 2.5, c.options)).first;
    return it->second;
}

class SonvelReference : public ::testing::TestWithParam<StreamCase>
{
protected:
    void SetUp() override
    {
        if (!HaveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed";
    }
};

// The ADIF form of the same raw data blocks: one program config element, no length fields.
std::vector<uint8_t> ToAdif(const std::vector<uint8_t>& adts, int channels, int sfIndex)
{
    CBitWriter w;
    w.Bytes({'A', 'D', 'I', 'F'});
    w.Put(0, 1); // no copyright id
    w.Put(0, 2); // original_copy, home
    w.Put(1, 1); // variable rate: no buffer fullness
    w.Put(128000, 23);
    w.Put(0, 4); // one program config element
    w.Put(0, 4); // tag
    w.Put(1, 2); // Low Complexity
    w.Put(static_cast<uint32_t>(sfIndex), 4);
    w.Put(1, 4); // one front element
    w.Put(0, 4 + 4 + 2 + 3 + 4);
    w.Put(0, 3); // no mixdowns
    w.Put(channels == 2 ? 1 : 0, 1);
    w.Put(0, 4);
    w.Align();
    w.Put(0, 8); // no comment
    w.Align();
    std::vector<uint8_t> out = w.Data();
    for (const auto& frame : SplitAdts(adts))
        out.insert(out.end(), frame.begin() + AdtsHeaderBytes(frame), frame.end());
    return out;
}

// Groups of four single-block frames repacked as CRC-protected four-block frames.
std::vector<uint8_t> ToCrcMultiBlock(const std::vector<uint8_t>& adts, size_t* framesUsed)
{
    const auto frames = SplitAdts(adts);
    std::vector<uint8_t> out;
    size_t used = 0;
    for (; used + 4 <= frames.size(); used += 4) {
        std::vector<std::vector<uint8_t>> blocks;
        size_t body = 0;
        for (size_t i = 0; i < 4; ++i) {
            const auto& f = frames[used + i];
            blocks.emplace_back(f.begin() + AdtsHeaderBytes(f), f.end());
            body += blocks.back().size() + 2;
        }
        const size_t length = 7 + 2 * 3 + 2 + body;
        std::vector<uint8_t> header =
            AdtsHeader(1, (frames[used][2] >> 2) & 0xF, ((frames[used][2] & 1) << 2) | (frames[used][3] >> 6),
                       static_cast<int>(length), 4);
        header[1] &= 0xFE; // protection present
        out.insert(out.end(), header.begin(), header.end());
        size_t position = 0;
        for (size_t i = 1; i < 4; ++i) {
            position += blocks[i - 1].size() + 2;
            out.push_back(static_cast<uint8_t>(position >> 8));
            out.push_back(static_cast<uint8_t>(position));
        }
        out.push_back(0x12); // header CRC; the decoder does not check it
        out.push_back(0x34);
        for (const auto& b : blocks) {
            out.insert(out.end(), b.begin(), b.end());
            out.push_back(0x56);
            out.push_back(0x78);
        }
    }
    *framesUsed = used;
    return out;
}

int SfIndexOf(int rate)
{
    const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
    for (int i = 0; i < 12; ++i)
        if (rates[i] == rate)
            return i;
    return -1;
}

} // namespace

TEST_P(SonvelReference, MatchesLibavcodecWithinFourLsb)
{
    const StreamCase& c = GetParam();
    const std::vector<uint8_t>& adts = Stream(c);
    ASSERT_FALSE(adts.empty());
    const std::vector<int16_t> reference = ReferenceDecode(adts);
    ASSERT_FALSE(reference.empty());
    ForEachKernelSet([&] {
        const DecodeOutcome ours = SonvelDecode(adts);
        EXPECT_EQ(ours.result, 0);
        EXPECT_EQ(ours.consumed, static_cast<int32_t>(adts.size()));
        EXPECT_EQ(ours.channels, c.channels);
        ASSERT_EQ(ours.pcm.size(), reference.size());
        const Difference d = Compare(ours.pcm, reference);
        EXPECT_LE(d.maxAbs, 4);
        EXPECT_LE(d.rms, 1.0);
    });
}

TEST_P(SonvelReference, EveryFramingOfTheBlocksGivesTheSamePcm)
{
    const StreamCase& c = GetParam();
    const std::vector<uint8_t>& adts = Stream(c);
    ASSERT_FALSE(adts.empty());
    const DecodeOutcome whole = SonvelDecode(adts);
    ASSERT_EQ(whole.result, 0);

    SCOPED_TRACE("random slices");
    for (unsigned seed : {1u, 2u}) {
        EXPECT_EQ(SonvelDecodeSliced(adts, seed, seed == 1 ? 7 : 900), whole.pcm);
    }

    if (std::string(c.options).find("aac_pce 1") == std::string::npos) {
        SCOPED_TRACE("ADIF");
        const std::vector<uint8_t> adif = ToAdif(adts, c.channels, SfIndexOf(c.rate));
        const DecodeOutcome fromAdif = SonvelDecode(adif);
        EXPECT_EQ(fromAdif.result, 0);
        EXPECT_EQ(fromAdif.consumed, static_cast<int32_t>(adif.size()));
        EXPECT_EQ(fromAdif.pcm, whole.pcm);
        EXPECT_EQ(SonvelDecodeSliced(adif, 3, 300), whole.pcm);
    }

    SCOPED_TRACE("CRC-protected four-block frames");
    size_t framesUsed = 0;
    const std::vector<uint8_t> multi = ToCrcMultiBlock(adts, &framesUsed);
    const DecodeOutcome fromMulti = SonvelDecode(multi);
    EXPECT_EQ(fromMulti.result, 0);
    const std::vector<int16_t> expected(whole.pcm.begin(), whole.pcm.begin() + framesUsed * 1024 * c.channels);
    EXPECT_EQ(fromMulti.pcm, expected);
}

INSTANTIATE_TEST_SUITE_P(Streams, SonvelReference, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

namespace {

// Mean power per band of 2048-sample frames of one channel (Hann window, radix-2 FFT).
std::vector<double> BandPower(const std::vector<int16_t>& pcm, int channels, int channel, int bands)
{
    const int n = 2048;
    std::vector<double> power(bands, 0.0);
    const size_t frames = pcm.size() / channels / n;
    for (size_t f = 0; f < frames; ++f) {
        std::vector<std::complex<double>> x(n);
        for (int i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
            x[i] = w * pcm[(f * n + i) * channels + channel];
        }
        for (int i = 1, j = 0; i < n; ++i) {
            int bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(x[i], x[j]);
        }
        for (int len = 2; len <= n; len <<= 1) {
            const std::complex<double> wl = std::polar(1.0, -2 * M_PI / len);
            for (int i = 0; i < n; i += len) {
                std::complex<double> w(1.0);
                for (int k = 0; k < len / 2; ++k, w *= wl) {
                    const std::complex<double> u = x[i + k];
                    const std::complex<double> v = x[i + k + len / 2] * w;
                    x[i + k] = u + v;
                    x[i + k + len / 2] = u - v;
                }
            }
        }
        for (int k = 1; k < n / 2; ++k)
            power[static_cast<size_t>(k) * bands / (n / 2)] += std::norm(x[k]);
    }
    return power;
}

} // namespace

TEST(SonvelNoiseSubstitution, BandEnergyMatchesLibavcodec)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::vector<uint8_t> adts =
        EncodeAdts("anoisesrc=r=44100:a=0.2:c=white:seed=3", 2, 44100, 3.0, "-aac_pns 1 -aac_is 0 -b:a 48k");
    ASSERT_FALSE(adts.empty());

    // The fixture must really use noise bands.
    bool noiseSeen = false;
    {
        AAC_DEC_Context* ctx = nullptr;
        ASSERT_EQ(AAC_DEC_Open(&ctx), 0);
        std::vector<int16_t> pcm(4096);
        for (const auto& frame : SplitAdts(adts)) {
            int32_t consumed = 0;
            int32_t produced = 0;
            ASSERT_EQ(
                AAC_DEC_Decode(ctx, frame.data(), pcm.data(), static_cast<int32_t>(frame.size()), &consumed, &produced),
                0);
            noiseSeen = noiseSeen || ctx->pnsUsed;
        }
        AAC_DEC_Close(ctx);
    }
    ASSERT_TRUE(noiseSeen);

    const std::vector<int16_t> reference = ReferenceDecode(adts);
    ForEachKernelSet([&] {
        const DecodeOutcome ours = SonvelDecode(adts);
        ASSERT_EQ(ours.result, 0);
        ASSERT_EQ(ours.pcm.size(), reference.size());
        for (int channel = 0; channel < 2; ++channel) {
            const std::vector<double> a = BandPower(ours.pcm, 2, channel, 16);
            const std::vector<double> b = BandPower(reference, 2, channel, 16);
            for (size_t band = 0; band < a.size(); ++band) {
                if (b[band] < 1e6)
                    continue; // nothing coded there
                SCOPED_TRACE(band);
                EXPECT_NEAR(10 * std::log10(a[band] / b[band]), 0.0, 1.0);
            }
        }
    });
}

// Every sampling rate has its own band tables: a short stream with transients at each.
class SonvelSamplingRate : public ::testing::TestWithParam<int>
{
};

TEST_P(SonvelSamplingRate, MatchesLibavcodecWithinFourLsb)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const int rate = GetParam();
    const std::string source =
        "aevalsrc='0.3*sin(2*PI*440*t)+0.2*exp(-20*mod(t,0.3))*sin(2*PI*2500*t)':s=" + std::to_string(rate);
    const std::vector<uint8_t> adts = EncodeAdts(source, 1, rate, 1.0, "-aac_pns 0 -aac_is 0");
    ASSERT_FALSE(adts.empty());
    const std::vector<int16_t> reference = ReferenceDecode(adts);
    ForEachKernelSet([&] {
        const DecodeOutcome ours = SonvelDecode(adts);
        EXPECT_EQ(ours.result, 0);
        ASSERT_EQ(ours.pcm.size(), reference.size());
        const Difference d = Compare(ours.pcm, reference);
        EXPECT_LE(d.maxAbs, 4);
        EXPECT_LE(d.rms, 1.0);
    });
}

INSTANTIATE_TEST_SUITE_P(Rates, SonvelSamplingRate,
                         ::testing::Values(96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025,
                                           8000));

// A player opens a decoder for every clip, and the memory of the decoder closed last serves the
// next one. A decoder opened after another was closed in the middle of a loud stream of another
// layout and rate, and decoders opened and closed in several threads at once, give exactly the
// PCM of a decoder on memory no decoder had used.
TEST(SonvelReopen, DecodersOpenedAfterOthersClosedDecodeAsFreshOnes)
{
    if (!HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed";
    const std::vector<uint8_t> clip =
        EncodeAdts("aevalsrc='0.3*sin(2*PI*440*t)+0.2*exp(-20*mod(t,0.3))*sin(2*PI*2500*t)':s=8000", 1, 8000, 1.0,
                   "-aac_pns 0 -aac_is 0 -b:a 24k");
    const std::vector<uint8_t> loud =
        EncodeAdts("anoisesrc=r=48000:a=0.6:c=pink:seed=5", 2, 48000, 1.0, "-aac_pns 0 -b:a 256k");
    ASSERT_FALSE(clip.empty());
    ASSERT_FALSE(loud.empty());
    const std::vector<std::vector<uint8_t>> loudFrames = SplitAdts(loud);
    // Half of the loud stream on a decoder that is then closed, its state in full swing.
    const auto decodeHalfOfLoud = [&loudFrames] {
        AAC_DEC_Context* ctx = nullptr;
        if (AAC_DEC_Open(&ctx) != 0)
            return false;
        std::vector<int16_t> pcm(4096);
        bool ok = true;
        for (size_t i = 0; i < loudFrames.size() / 2; ++i) {
            int32_t consumed = 0;
            int32_t produced = 0;
            ok = ok
                && AAC_DEC_Decode(ctx, loudFrames[i].data(), pcm.data(), static_cast<int32_t>(loudFrames[i].size()),
                                  &consumed, &produced)
                    == 0;
        }
        AAC_DEC_Close(ctx);
        return ok;
    };

    AAC_DEC_DeInit(); // no memory of an earlier decoder kept
    const DecodeOutcome fresh = SonvelDecode(clip);
    ASSERT_EQ(fresh.result, 0);
    ASSERT_FALSE(fresh.pcm.empty());

    ASSERT_TRUE(decodeHalfOfLoud());
    const DecodeOutcome after = SonvelDecode(clip);
    EXPECT_EQ(after.result, 0);
    EXPECT_TRUE(after.pcm == fresh.pcm) << "a decoder opened after one was closed mid-stream";

    std::atomic<int> wrong{0};
    std::vector<std::thread> players;
    for (int t = 0; t < 4; ++t) {
        players.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                if (!decodeHalfOfLoud())
                    ++wrong;
                const DecodeOutcome again = SonvelDecode(clip);
                if (again.result != 0 || again.pcm != fresh.pcm)
                    ++wrong;
            }
        });
    }
    for (std::thread& p : players)
        p.join();
    EXPECT_EQ(wrong.load(), 0) << "decoders opened and closed in four threads at once";
}
