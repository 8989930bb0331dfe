// What the view benchmarks that play simulated streams share: this process's CPU time, the
// simulator started as its own process, and the CPU time libavcodec alone takes to decode the
// same frames, one decoder thread as the player uses, so a view's cost reads as a ratio that does
// not depend on the machine.
#pragma once

#include "CSimMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QSize>
#include <QStringList>
#include <QTcpServer>
#include <QTest>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace decodebench {

inline double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Starts tools/devicesim from beside the benchmark on a free loopback port with `arguments`
// added; the port, or 0 when it did not report ready within a minute.
inline quint16 startSimulator(QProcess& simulator, const QStringList& arguments)
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    simulator.setProcessChannelMode(QProcess::MergedChannels);
    simulator.start(QCoreApplication::applicationDirPath() + QStringLiteral("/devicesim"),
                    QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--search-port"),
                                QStringLiteral("0")}
                        + arguments);
    return QTest::qWaitFor([&] { return simulator.readAll().contains("ready"); }, 60000) ? port : 0;
}

// An H.264 decoder on the calling thread alone, as the player opens one; null when none opens.
inline AVCodecContext* openH264Decoder()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return nullptr;
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

// CPU seconds libavcodec alone takes for `frames` frames of `loop`, frame i being
// loop.frames[frameAt(i)]; -1 when no H.264 decoder opens.
template <typename FrameAt>
double decodeAloneCpuSeconds(const CSimMedia::Loop& loop, size_t frames, FrameAt frameAt)
{
    AVCodecContext* context = openH264Decoder();
    if (!context)
        return -1;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const double start = threadCpuSeconds();
    for (size_t i = 0; i < frames; ++i) {
        const CSimMedia::EncodedFrame& encoded = loop.frames[frameAt(i) % loop.frames.size()];
        packet->data = const_cast<uint8_t*>(encoded.payload.data());
        packet->size = static_cast<int>(encoded.payload.size());
        if (avcodec_send_packet(context, packet) == 0)
            while (avcodec_receive_frame(context, frame) == 0)
                av_frame_unref(frame);
    }
    const double used = threadCpuSeconds() - start;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return used;
}

// How the anchor scales a decoded picture to 32-bit colour: in one swscale step, or in two,
// shrinking the planes first and converting the small picture, which costs far less where the
// tile is much smaller than the picture (the colour conversion then runs over the tile's pixels,
// not the picture's). The anchor takes the cheaper of the two, a floor nobody beats by choosing
// the other.
enum class ScaleSteps { One, Two };

// One stream decoded by libavcodec and each picture scaled by swscale into one reused 32-bit
// picture that fits width x height, as a tile of that size shows it.
class ScaledDecoder
{
public:
    ScaledDecoder(const CSimMedia::Loop& loop, int width, int height, ScaleSteps steps = ScaleSteps::Two)
        : m_steps(steps)
    {
        if (width <= 0 || height <= 0 || loop.width <= 0 || loop.height <= 0)
            return;
        m_context = openH264Decoder();
        if (!m_context)
            return;
        // Fitted inside the tile with the picture's own ratio, as the tile fits it, at the even
        // width swscale's fast paths take.
        const QSize fitted =
            QSize(loop.width, loop.height).scaled(width, height, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        m_width = fitted.width() != loop.width ? (fitted.width() + 1) & ~1 : fitted.width();
        m_height = fitted.height();
        m_stride = (m_width * 4 + 63) / 64 * 64;
        m_picture.resize(static_cast<size_t>(m_stride) * (m_height + 1));
        m_planeStrides[0] = (m_width + 63) / 64 * 64;
        m_planeStrides[1] = m_planeStrides[2] = (m_width / 2 + 1 + 63) / 64 * 64;
        const int chromaRows = (m_height + 1) / 2 + 1;
        m_planes.resize(static_cast<size_t>(m_planeStrides[0]) * (m_height + 1)
                        + 2 * static_cast<size_t>(m_planeStrides[1]) * chromaRows);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        m_open = m_packet && m_frame;
    }
    ~ScaledDecoder()
    {
        sws_freeContext(m_scaler);
        sws_freeContext(m_converter);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_context);
    }
    ScaledDecoder(const ScaledDecoder&) = delete;
    ScaledDecoder& operator=(const ScaledDecoder&) = delete;

    bool open() const { return m_open; }

    void decode(const CSimMedia::EncodedFrame& encoded)
    {
        m_packet->data = const_cast<uint8_t*>(encoded.payload.data());
        m_packet->size = static_cast<int>(encoded.payload.size());
        if (avcodec_send_packet(m_context, m_packet) != 0)
            return;
        while (avcodec_receive_frame(m_context, m_frame) == 0) {
            scale();
            av_frame_unref(m_frame);
        }
    }

private:
    void scale()
    {
        const auto format = static_cast<AVPixelFormat>(m_frame->format);
        uint8_t* picture[4] = {m_picture.data(), nullptr, nullptr, nullptr};
        int pictureStrides[4] = {m_stride, 0, 0, 0};
        const bool resized = m_frame->width != m_width || m_frame->height != m_height;
        if (m_steps == ScaleSteps::One || !resized || format != AV_PIX_FMT_YUV420P) {
            m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, format, m_width, m_height,
                                            AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (m_scaler)
                sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, picture, pictureStrides);
            return;
        }
        uint8_t* planes[4] = {m_planes.data(), nullptr, nullptr, nullptr};
        planes[1] = planes[0] + static_cast<size_t>(m_planeStrides[0]) * (m_height + 1);
        planes[2] = planes[1] + static_cast<size_t>(m_planeStrides[1]) * ((m_height + 1) / 2 + 1);
        int strides[4] = {m_planeStrides[0], m_planeStrides[1], m_planeStrides[2], 0};
        m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, format, m_width, m_height,
                                        AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        m_converter = sws_getCachedContext(m_converter, m_width, m_height, AV_PIX_FMT_YUV420P, m_width, m_height,
                                           AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!m_scaler || !m_converter)
            return;
        sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        sws_scale(m_converter, planes, strides, 0, m_height, picture, pictureStrides);
    }

    ScaleSteps m_steps = ScaleSteps::Two;
    AVCodecContext* m_context = nullptr;
    SwsContext* m_scaler = nullptr;
    SwsContext* m_converter = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    std::vector<uint8_t> m_picture;
    std::vector<uint8_t> m_planes; // the shrunk 4:2:0 picture of the two steps
    int m_planeStrides[3] = {};
    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    bool m_open = false;
};

// CPU seconds libavcodec and swscale alone take to decode `frames` frames of `loop` and scale
// each to fit width x height in `steps`, one frame straight after the other; -1 when no H.264
// decoder opens. A bench that needs tens of thousands of frames may time a sample and multiply.
inline double decodeAndScaleCpuSeconds(const CSimMedia::Loop& loop, size_t frames, int width, int height,
                                       ScaleSteps steps)
{
    ScaledDecoder decoder(loop, width, height, steps);
    if (!decoder.open())
        return -1;
    const double start = threadCpuSeconds();
    for (size_t i = 0; i < frames; ++i)
        decoder.decode(loop.frames[i % loop.frames.size()]);
    return threadCpuSeconds() - start;
}

// The same, the cheaper of one step and two.
inline double decodeAndScaleCpuSeconds(const CSimMedia::Loop& loop, size_t frames, int width, int height)
{
    const double one = decodeAndScaleCpuSeconds(loop, frames, width, height, ScaleSteps::One);
    const double two = decodeAndScaleCpuSeconds(loop, frames, width, height, ScaleSteps::Two);
    return one < 0 || two < 0 ? std::max(one, two) : std::min(one, two);
}

// The same work at the pace of live streams: `streams` decoders of `loop`, shared among `threads`
// threads in consecutive groups, each thread waking once per frame interval of `frameRate` to
// decode and scale one frame of each of its streams, for `seconds`. A player pays for caches
// gone cold over each interval and for the wake-ups, which the loop above never does: on a
// virtual machine a lone stream's picture costs two to three times as much this way. The
// processor seconds per picture, -1 when no H.264 decoder opens.
inline double decodeAndScalePacedCpuPerFrame(const CSimMedia::Loop& loop, int streams, int threads, int frameRate,
                                             double seconds, int width, int height)
{
    if (streams <= 0 || frameRate <= 0 || loop.frames.empty())
        return -1;
    threads = std::clamp(threads, 1, streams);
    const auto interval = std::chrono::nanoseconds(1000000000 / frameRate);
    const size_t bursts = static_cast<size_t>(seconds * frameRate) + 1;
    const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    std::vector<double> used(threads, -1);
    std::vector<size_t> decoded(threads, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const int first = streams * t / threads;
            const int last = streams * (t + 1) / threads;
            std::vector<std::unique_ptr<ScaledDecoder>> decoders;
            for (int i = first; i < last; ++i) {
                decoders.push_back(std::make_unique<ScaledDecoder>(loop, width, height));
                if (!decoders.back()->open())
                    return;
            }
            // The first burst opens the decoders' pictures and the scalers, as the page's
            // opening does before its play is measured.
            double from = 0;
            for (size_t burst = 0; burst < bursts; ++burst) {
                std::this_thread::sleep_until(start + burst * interval);
                if (burst == 1)
                    from = threadCpuSeconds();
                for (auto& decoder : decoders)
                    decoder->decode(loop.frames[burst % loop.frames.size()]);
            }
            used[t] = threadCpuSeconds() - from;
            decoded[t] = (bursts - 1) * decoders.size();
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    double total = 0;
    size_t frames = 0;
    for (int t = 0; t < threads; ++t) {
        if (used[t] < 0)
            return -1;
        total += used[t];
        frames += decoded[t];
    }
    return frames > 0 ? total / frames : -1;
}

// The same for the loop played straight round.
inline double decodeAloneCpuSeconds(const CSimMedia::Loop& loop, size_t frames)
{
    return decodeAloneCpuSeconds(loop, frames, [](size_t i) { return i; });
}

} // namespace decodebench
