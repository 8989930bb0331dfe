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
#include <cstddef>
#include <cstdint>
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

// CPU seconds libavcodec alone takes for `frames` frames of `loop`, frame i being
// loop.frames[frameAt(i)]; -1 when no H.264 decoder opens.
template <typename FrameAt>
double decodeAloneCpuSeconds(const CSimMedia::Loop& loop, size_t frames, FrameAt frameAt)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return -1;
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return -1;
    }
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

// CPU seconds libavcodec and swscale alone take to decode `frames` frames of `loop` and scale
// each into one reused 32-bit picture that fits width x height, as a tile of that size shows
// it; -1 when no H.264 decoder opens. A bench that needs tens of thousands of frames may time
// a sample and multiply.
inline double decodeAndScaleCpuSeconds(const CSimMedia::Loop& loop, size_t frames, int width, int height)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context || width <= 0 || height <= 0 || loop.width <= 0 || loop.height <= 0) {
        avcodec_free_context(&context);
        return -1;
    }
    context->thread_count = 1;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return -1;
    }
    // Fitted inside the tile with the picture's own ratio, as the tile fits it, at the even
    // width swscale's fast paths take.
    const QSize fitted = QSize(loop.width, loop.height).scaled(width, height, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const int fittedWidth = fitted.width() != loop.width ? (fitted.width() + 1) & ~1 : fitted.width();
    const int fittedHeight = fitted.height();
    const int stride = (fittedWidth * 4 + 63) / 64 * 64;
    std::vector<uint8_t> picture(static_cast<size_t>(stride) * (fittedHeight + 1));
    SwsContext* scaler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const double start = threadCpuSeconds();
    for (size_t i = 0; i < frames; ++i) {
        const CSimMedia::EncodedFrame& encoded = loop.frames[i % loop.frames.size()];
        packet->data = const_cast<uint8_t*>(encoded.payload.data());
        packet->size = static_cast<int>(encoded.payload.size());
        if (avcodec_send_packet(context, packet) != 0)
            continue;
        while (avcodec_receive_frame(context, frame) == 0) {
            scaler = sws_getCachedContext(scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                          fittedWidth, fittedHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                          nullptr);
            uint8_t* planes[4] = {picture.data(), nullptr, nullptr, nullptr};
            int strides[4] = {stride, 0, 0, 0};
            if (scaler)
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            av_frame_unref(frame);
        }
    }
    const double used = threadCpuSeconds() - start;
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return used;
}

// The same for the loop played straight round.
inline double decodeAloneCpuSeconds(const CSimMedia::Loop& loop, size_t frames)
{
    return decodeAloneCpuSeconds(loop, frames, [](size_t i) { return i; });
}

} // namespace decodebench
