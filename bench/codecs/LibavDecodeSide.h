// The libavcodec side of the decoder benchmarks, timed exactly as our side is: the packets are
// copied once into reference-counted packets before any timing (so sending one costs a reference,
// not an allocation and a copy), and only the send/receive calls count, in this thread's
// processor time. Our decoders write into buffers their caller made beforehand, so libavcodec
// gets the same: its context is opened once and decodes the stream once untimed, which fills
// its frame pools; each timed pass starts from a flush, outside the clock, and takes its
// pictures from those pools instead of setting fresh buffers up (page faults included).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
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
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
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

    // Decodes every packet once, draining the delayed frames at the end; answers the thread
    // seconds spent in the decode calls alone (0 without a decoder or when it cannot open).
    double TimedDecode()
    {
        if (!Open())
            return 0;
        avcodec_flush_buffers(m_context);
        const double start = ThreadSeconds();
        DecodeAll();
        return ThreadSeconds() - start;
    }

    // A short clip as a player meets one: a context of its own opened, the first `packets`
    // packets decoded and drained, the context freed; all of it timed, or with `openAndClose`
    // false the decode alone (the open and the free outside the clock). -1 when it cannot open.
    double TimedClip(size_t packets, bool openAndClose = true)
    {
        if (!m_codec)
            return -1;
        double start = ThreadSeconds();
        AVCodecContext* context = avcodec_alloc_context3(m_codec);
        if (!context)
            return -1;
        if (m_configure)
            m_configure(context);
        context->thread_count = 1;
        if (avcodec_open2(context, m_codec, nullptr) < 0) {
            avcodec_free_context(&context);
            return -1;
        }
        if (!m_frame)
            m_frame = av_frame_alloc();
        if (!openAndClose)
            start = ThreadSeconds();
        for (size_t i = 0; i < std::min(packets, m_packets.size()); ++i) {
            avcodec_send_packet(context, m_packets[i]);
            while (avcodec_receive_frame(context, m_frame) == 0)
                av_frame_unref(m_frame);
        }
        avcodec_send_packet(context, nullptr);
        while (avcodec_receive_frame(context, m_frame) == 0)
            av_frame_unref(m_frame);
        const double decoded = ThreadSeconds();
        avcodec_free_context(&context);
        return (openAndClose ? ThreadSeconds() : decoded) - start;
    }

    // TimedDecode for a stream of `frames` frames (pictures, or blocks of samples): -1 when
    // the decode gave another number, which the interleaved tables and the timed loops report
    // as a wrong decode instead of a time.
    double TimedDecode(int frames)
    {
        const double seconds = TimedDecode();
        return m_frames == frames ? seconds : -1;
    }

private:
    // The context, opened and warmed by one untimed pass on first use.
    bool Open()
    {
        if (m_context != nullptr || m_codec == nullptr)
            return m_context != nullptr;
        m_context = avcodec_alloc_context3(m_codec);
        if (m_configure)
            m_configure(m_context);
        m_context->thread_count = 1;
        if (avcodec_open2(m_context, m_codec, nullptr) < 0) {
            avcodec_free_context(&m_context);
            m_codec = nullptr; // never tried again
            return false;
        }
        m_frame = av_frame_alloc();
        DecodeAll();
        return true;
    }

    void DecodeAll()
    {
        m_frames = 0;
        for (const AVPacket* p : m_packets) {
            avcodec_send_packet(m_context, p);
            Drain();
        }
        avcodec_send_packet(m_context, nullptr);
        Drain();
    }

    void Drain()
    {
        while (avcodec_receive_frame(m_context, m_frame) == 0) {
            ++m_frames;
            av_frame_unref(m_frame);
        }
    }

    const AVCodec* m_codec;
    Configure m_configure;
    std::vector<AVPacket*> m_packets;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    int m_frames = 0;
};

// The machine's load as /proc/loadavg gives it (runnable tasks over the last minute), or -1
// where it cannot be read: the shared machine's load changes a round's figures, so the tables
// print it beside them.
inline double MachineLoad()
{
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (f == nullptr)
        return -1;
    double load = -1;
    if (std::fscanf(f, "%lf", &load) != 1)
        load = -1;
    std::fclose(f);
    return load;
}

// The seconds of each decoder in each round of an interleaved run (see TimeInterleaved).
struct InterleavedTimes {
    // rounds[d] holds decoder d's seconds, one per round; a negative entry is a wrong decode.
    std::vector<std::vector<double>> rounds;
    // The machine's load at the start of each round (MachineLoad).
    std::vector<double> loads;

    // No second anchor run: the anchor ran once per round.
    static constexpr size_t kNoAfter = static_cast<size_t>(-1);

    // The anchor's seconds in round `r`: its one run, or with `after` the mean of its runs
    // before and after ours, which cancels a load that rose or fell steadily during the round.
    double AnchorSeconds(size_t anchor, size_t after, size_t r) const
    {
        const double a = rounds[anchor][r];
        if (after == kNoAfter)
            return a;
        const double b = rounds[after][r];
        return a < 0 || b < 0 ? -1 : (a + b) / 2;
    }

    // The ratio of the anchor (see AnchorSeconds) to `ours` in round `r` (above 1 means ours is
    // faster), -1 when either was wrong in it.
    double Ratio(size_t anchor, size_t ours, size_t r, size_t after = kNoAfter) const
    {
        const double a = AnchorSeconds(anchor, after, r);
        const double o = rounds[ours][r];
        return a < 0 || o <= 0 ? -1 : a / o;
    }

    // The lowest and highest load of the rounds, as "low-high" for printing.
    std::string LoadSpread() const
    {
        if (loads.empty())
            return "-";
        char text[48];
        std::snprintf(text, sizeof(text), "%.1f-%.1f", *std::min_element(loads.begin(), loads.end()),
                      *std::max_element(loads.begin(), loads.end()));
        return text;
    }

    bool Wrong(size_t d) const
    {
        return std::any_of(rounds[d].begin(), rounds[d].end(), [](double s) { return s < 0; });
    }

    // The fastest round of decoder `d`, or -1 when any of its rounds was wrong.
    double Fastest(size_t d) const { return Wrong(d) ? -1 : *std::min_element(rounds[d].begin(), rounds[d].end()); }

    // The ratio `anchor` / `ours` of each round (above 1 means ours is faster), as
    // "min/median/max" for printing, or "wrong" when either decoder ever was. Both decoders ran
    // back to back in each round, so a round's ratio saw one load on the shared machine; with
    // `after`, the anchor's runs before and after ours are averaged (AnchorSeconds).
    std::string RatioSpread(size_t anchor, size_t ours, size_t after = kNoAfter) const
    {
        if (Wrong(anchor) || Wrong(ours) || (after != kNoAfter && Wrong(after)))
            return "wrong";
        std::vector<double> ratios;
        for (size_t r = 0; r < rounds[anchor].size(); ++r)
            ratios.push_back(Ratio(anchor, ours, r, after));
        std::sort(ratios.begin(), ratios.end());
        char text[48];
        std::snprintf(text, sizeof(text), "%.2f/%.2f/%.2f", ratios.front(), ratios[ratios.size() / 2], ratios.back());
        return text;
    }
};

// Each decoder, given as a function that decodes the whole stream once and answers its own
// timed seconds (negative when its output was wrong), runs in turn for `rounds` rounds, so a
// burst of load on the shared machine spoils single rounds, never one side only.
inline InterleavedTimes TimeInterleaved(int rounds, const std::vector<std::function<double()>>& decoders)
{
    InterleavedTimes times;
    times.rounds.resize(decoders.size());
    for (int round = 0; round < rounds; ++round) {
        times.loads.push_back(MachineLoad());
        for (size_t d = 0; d < decoders.size(); ++d)
            times.rounds[d].push_back(decoders[d]());
    }
    return times;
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
