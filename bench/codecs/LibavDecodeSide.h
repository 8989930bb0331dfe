// The libavcodec side of the decoder benchmarks, timed exactly as our side is: the packets are
// copied once into reference-counted packets before any timing (so sending one costs a reference,
// not an allocation and a copy), the context is opened and freed outside the timed region, and
// only the send/receive calls count, in this thread's processor time.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace codecbench {

// Processor time of the calling thread: load elsewhere on the machine changes wall time far more.
inline double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

class CLibavDecodeSide
{
public:
    using Configure = std::function<void(AVCodecContext*)>;

    // `configure` may set the context up before it opens; the thread count is always one, as ours.
    CLibavDecodeSide(const AVCodec* codec, Configure configure) : m_codec(codec), m_configure(std::move(configure)) {}
    ~CLibavDecodeSide()
    {
        for (AVPacket*& p : m_packets)
            av_packet_free(&p);
    }
    CLibavDecodeSide(const CLibavDecodeSide&) = delete;
    CLibavDecodeSide& operator=(const CLibavDecodeSide&) = delete;

    void AddPacket(const uint8_t* data, size_t size)
    {
        AVPacket* p = av_packet_alloc();
        if (av_new_packet(p, static_cast<int>(size)) == 0)
            std::memcpy(p->data, data, size);
        m_packets.push_back(p);
    }

    bool Available() const { return m_codec != nullptr; }

    // Decodes every packet once on a fresh context, draining the delayed frames at the end;
    // answers the thread seconds spent in the decode calls alone (0 without a decoder).
    double TimedDecode()
    {
        if (m_codec == nullptr)
            return 0;
        AVCodecContext* ctx = avcodec_alloc_context3(m_codec);
        AVFrame* frame = av_frame_alloc();
        if (m_configure)
            m_configure(ctx);
        ctx->thread_count = 1;
        avcodec_open2(ctx, m_codec, nullptr);
        const double start = ThreadSeconds();
        for (const AVPacket* p : m_packets) {
            avcodec_send_packet(ctx, p);
            while (avcodec_receive_frame(ctx, frame) == 0)
                av_frame_unref(frame);
        }
        avcodec_send_packet(ctx, nullptr);
        while (avcodec_receive_frame(ctx, frame) == 0)
            av_frame_unref(frame);
        const double seconds = ThreadSeconds() - start;
        av_frame_free(&frame);
        avcodec_free_context(&ctx);
        return seconds;
    }

private:
    const AVCodec* m_codec;
    Configure m_configure;
    std::vector<AVPacket*> m_packets;
};

// Each decoder, given as a function that decodes the whole stream once and answers its own
// timed seconds, runs in turn for `rounds` rounds; the fastest round of each is kept, so a burst
// of load on the shared machine spoils single rounds, never one side only.
inline std::vector<double> FastestInterleaved(int rounds, const std::vector<std::function<double()>>& decoders)
{
    std::vector<double> best(decoders.size(), 1e30);
    for (int round = 0; round < rounds; ++round) {
        for (size_t d = 0; d < decoders.size(); ++d) {
            const double seconds = decoders[d]();
            if (seconds < best[d])
                best[d] = seconds;
        }
    }
    return best;
}

// Removes "--no_paired" from the arguments; answers whether the paired table is wanted. A
// profile of one decoder runs a filtered benchmark without it.
inline bool TakePairedFlag(int& argc, char** argv)
{
    bool paired = true;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no_paired") == 0)
            paired = false;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return paired;
}

} // namespace codecbench
