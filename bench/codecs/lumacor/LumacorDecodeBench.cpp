// Decoding speed of Lumacor against libavcodec's mpeg4 decoder (one thread) on the
// same FFmpeg-made streams, reported in frames per second and as a ratio.
#include "CMpeg4StreamMaker.h"
#include "Lumacor.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdio>
#include <cstring>
#include <map>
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

void DecodeWithLumacor(benchmark::State& state, int32_t initFlags)
{
    Sequence& s = Sequences()[static_cast<size_t>(state.range(0))];
    MP4_Dec_Init(initFlags);
    const size_t stride = static_cast<size_t>(s.width) + 64;
    const size_t edgedHeight = 16 * (static_cast<size_t>(s.height + 15) / 16 + 4);
    struct Buffer {
        std::vector<uint8_t> y, u, v;
        int32_t flag = 0;
    };
    std::vector<Buffer> buffers(3);
    for (Buffer& b : buffers) {
        b.y.resize(15 + stride * edgedHeight);
        b.u.resize(15 + stride / 2 * edgedHeight / 2);
        b.v.resize(b.u.size());
    }
    for (auto _ : state) {
        MP4_Dec_OpenParam param = {s.width, s.height};
        void* handle = MP4_Dec_Open(&param);
        for (const auto& packet : s.packets) {
            Buffer* target = &buffers[0];
            for (Buffer& b : buffers) {
                if (b.flag == 0) {
                    target = &b;
                    break;
                }
            }
            MP4_Dec_Picture picture{};
            picture.yBase = target->y.data();
            picture.uBase = target->u.data();
            picture.vBase = target->v.data();
            picture.referenceFlag = &target->flag;
            MP4_Dec_Input input{&picture, packet.data(), static_cast<int32_t>(packet.size()), 0, 0, 0};
            MP4_Dec_Output output{};
            benchmark::DoNotOptimize(MP4_Dec_Decode(handle, &input, &output));
        }
        MP4_Dec_Close(handle);
        for (Buffer& b : buffers) {
            b.flag = 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.packets.size()));
    state.SetLabel(s.name);
    MP4_Dec_Init(0);
}

void BM_LumacorSse2(benchmark::State& state) { DecodeWithLumacor(state, 0); }
void BM_LumacorPlain(benchmark::State& state) { DecodeWithLumacor(state, static_cast<int32_t>(0x80000000u)); }

void BM_Libavcodec(benchmark::State& state)
{
    Sequence& s = Sequences()[static_cast<size_t>(state.range(0))];
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    for (auto _ : state) {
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
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.packets.size()));
    state.SetLabel(s.name);
}

BENCHMARK(BM_LumacorSse2)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LumacorPlain)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libavcodec)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// Console output plus the frame rates, so the ratios can be printed at the end.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const auto it = r.counters.find("items_per_second");
            if (it != r.counters.end()) {
                m_fps[r.benchmark_name()] = it->second.value;
            }
        }
    }

    void PrintRatios() const
    {
        std::printf("\nframes per second, Lumacor against libavcodec (one thread):\n");
        for (int i = 0; i < 3; ++i) {
            const std::string suffix = "/" + std::to_string(i);
            const double av = Get("BM_Libavcodec" + suffix);
            const double sse2 = Get("BM_LumacorSse2" + suffix);
            const double plain = Get("BM_LumacorPlain" + suffix);
            if (av <= 0) {
                continue;
            }
            std::printf("%-10s libavcodec %8.1f  Lumacor SSE2 %8.1f (ratio %.2f)  plain %8.1f (ratio %.2f)\n",
                        Sequences()[static_cast<size_t>(i)].name, av, sse2, sse2 / av, plain, plain / av);
        }
    }

private:
    double Get(const std::string& name) const
    {
        const auto it = m_fps.find(name);
        return it == m_fps.end() ? 0.0 : it->second;
    }
    std::map<std::string, double> m_fps;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Sequences(); // make the streams before any timing
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
