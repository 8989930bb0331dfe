// Decoding speed of Lumacor against libavcodec's mpeg4 decoder (one thread) on the
// same FFmpeg-made streams, reported in frames per second and as a ratio.
#include "CLumacorBuffers.h"
#include "Mpeg4Streams.h"
#include "Lumacor.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

struct Sequence {
    const char* name;
    int width;
    int height;
    int frames;
    std::vector<std::vector<uint8_t>> packets;
};

std::vector<Sequence>& Sequences()
{
    static std::vector<Sequence> sequences = [] {
        std::vector<Sequence> s = {{"352x288", 352, 288, 48, {}}, {"1280x720", 1280, 720, 24, {}},
                                   {"1920x1080", 1920, 1080, 24, {}}};
        for (Sequence& q : s) {
            EncodeOptions o;
            o.width = q.width;
            o.height = q.height;
            o.frames = q.frames;
            o.gop = 12;
            o.qscale = 4;
            q.packets = EncodeMpeg4(o);
        }
        return s;
    }();
    return sequences;
}

void DecodeSequenceWithLumacor(const Sequence& s, CLumacorBuffers& buffers)
{
    {
        MP4_Dec_OpenParam param = {s.width, s.height};
        void* handle = MP4_Dec_Open(&param);
        for (const auto& packet : s.packets) {
            const int free = buffers.FirstFree();
            MP4_Dec_Picture picture = buffers.Picture(free < 0 ? 0 : free);
            MP4_Dec_Input input{&picture, packet.data(), static_cast<int32_t>(packet.size()), 0, 0, 0};
            MP4_Dec_Output output{};
            benchmark::DoNotOptimize(MP4_Dec_Decode(handle, &input, &output));
        }
        MP4_Dec_Close(handle);
        buffers.ReleaseAll();
    }
}

void DecodeWithLumacor(benchmark::State& state, int32_t initFlags)
{
    const Sequence& s = Sequences()[static_cast<size_t>(state.range(0))];
    MP4_Dec_Init(initFlags);
    CLumacorBuffers buffers(s.width, s.height);
    for (auto _ : state) {
        DecodeSequenceWithLumacor(s, buffers);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.packets.size()));
    state.SetLabel(s.name);
    MP4_Dec_Init(0);
}

void BM_LumacorSse2(benchmark::State& state) { DecodeWithLumacor(state, 0); }
void BM_LumacorPlain(benchmark::State& state) { DecodeWithLumacor(state, static_cast<int32_t>(0x80000000u)); }

void DecodeSequenceWithLibavcodec(const Sequence& s)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    {
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        ctx->thread_count = 1;
        avcodec_open2(ctx, codec, nullptr);
        for (const auto& packet : s.packets) {
            av_new_packet(pkt, static_cast<int>(packet.size()));
            std::memcpy(pkt->data, packet.data(), packet.size());
            avcodec_send_packet(ctx, pkt);
            av_packet_unref(pkt);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                av_frame_unref(frame);
            }
        }
        avcodec_send_packet(ctx, nullptr);
        while (avcodec_receive_frame(ctx, frame) == 0) {
            av_frame_unref(frame);
        }
        avcodec_free_context(&ctx);
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
}

void BM_Libavcodec(benchmark::State& state)
{
    const Sequence& s = Sequences()[static_cast<size_t>(state.range(0))];
    for (auto _ : state) {
        DecodeSequenceWithLibavcodec(s);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.packets.size()));
    state.SetLabel(s.name);
}

BENCHMARK(BM_LumacorSse2)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumacorPlain)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libavcodec)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The ratio is measured with the two decoders taking turns on the same stream and
// counting this thread's processor time, so other load on the machine affects
// both sides alike.
void PrintPairedRatios()
{
    MP4_Dec_Init(0);
    std::printf("\nframes per second (thread time, decoders taking turns), Lumacor with SSE2 against "
                "libavcodec mpeg4 on one thread:\n");
    for (const Sequence& s : Sequences()) {
        CLumacorBuffers buffers(s.width, s.height);
        DecodeSequenceWithLumacor(s, buffers); // warm-up
        DecodeSequenceWithLibavcodec(s);
        double lumacor = 0;
        double libav = 0;
        const int rounds = s.width > 1000 ? 10 : 40;
        for (int r = 0; r < rounds; ++r) {
            const double t0 = ThreadSeconds();
            DecodeSequenceWithLumacor(s, buffers);
            const double t1 = ThreadSeconds();
            DecodeSequenceWithLibavcodec(s);
            const double t2 = ThreadSeconds();
            lumacor += t1 - t0;
            libav += t2 - t1;
        }
        const double frames = static_cast<double>(rounds) * static_cast<double>(s.packets.size());
        std::printf("%-10s libavcodec %8.1f  Lumacor %8.1f  ratio %.2f\n", s.name, frames / libav, frames / lumacor,
                    libav / lumacor);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Sequences(); // make the streams before any timing
    benchmark::RunSpecifiedBenchmarks();
    PrintPairedRatios();
    benchmark::Shutdown();
    return 0;
}
