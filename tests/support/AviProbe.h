// Reads a recorded AVI file back with libavformat, as any player would, and sums up what a
// test checks of it. Header only: a test that includes it links libavformat and libavcodec.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Owners of what libavformat and libavcodec hand out, for std::unique_ptr.
struct AvInputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct AvCodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct AvPacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct AvFrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

struct AviProbe {
    bool opened = false;
    std::string format;
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    int64_t videoFramesInHeader = 0; // the stream header's frame count
    AVRational frameRate{0, 1};      // of the video stream's slots
    // The picture size the main header states, as a player takes it that does not parse the
    // pictures (libavformat corrects `width` and `height` from the parameter sets).
    int statedWidth = 0;
    int statedHeight = 0;
    bool firstPictureKey = false;
    std::vector<double> pictureSeconds; // when each picture (non-empty video chunk) is shown
    int64_t videoPackets = 0;           // video chunks read
    int64_t keyPackets = 0;
    AVCodecID audioCodec = AV_CODEC_ID_NONE;
    int64_t audioBytes = 0;
    // The packed time kept in the 8 bytes before each key frame's payload (00 00 00 FD, time).
    std::vector<uint32_t> keyTimes;
};

inline AviProbe ReadAvi(const std::string& path)
{
    AviProbe probe;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) != 0)
        return probe;
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return probe;
    }
    probe.opened = true;
    probe.format = input->iformat->name;
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int audio = av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (video >= 0) {
        const AVStream* stream = input->streams[video];
        probe.videoCodec = stream->codecpar->codec_id;
        probe.width = stream->codecpar->width;
        probe.height = stream->codecpar->height;
        probe.videoFramesInHeader = stream->nb_frames;
        probe.frameRate = stream->r_frame_rate;
    }
    if (audio >= 0)
        probe.audioCodec = input->streams[audio]->codecpar->codec_id;
    AVPacket* packet = av_packet_alloc();
    while (packet && av_read_frame(input, packet) == 0) {
        if (packet->stream_index == video && packet->size > 0) {
            if (probe.pictureSeconds.empty())
                probe.firstPictureKey = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            // AVI keeps decoding times only.
            const int64_t when = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            probe.pictureSeconds.push_back(
                when == AV_NOPTS_VALUE ? -1.0 : static_cast<double>(when) * av_q2d(input->streams[video]->time_base));
        }
        if (packet->stream_index == video) {
            ++probe.videoPackets;
            if (packet->flags & AV_PKT_FLAG_KEY) {
                ++probe.keyPackets;
                const unsigned char* d = packet->data;
                if (packet->size > 8 && d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 0xFD)
                    probe.keyTimes.push_back(uint32_t{d[4]} | uint32_t{d[5]} << 8 | uint32_t{d[6]} << 16
                                             | uint32_t{d[7]} << 24);
            }
        } else if (packet->stream_index == audio) {
            probe.audioBytes += packet->size;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&input);
    // avih: "avih", its size, then eight 32-bit fields before width and height.
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        unsigned char head[256] = {};
        const size_t got = std::fread(head, 1, sizeof head, file);
        std::fclose(file);
        for (size_t at = 0; at + 48 <= got; ++at) {
            if (std::memcmp(head + at, "avih", 4) != 0)
                continue;
            const auto u32 = [&](size_t from) {
                return static_cast<int>(head[from] | head[from + 1] << 8 | head[from + 2] << 16 | head[from + 3] << 24);
            };
            probe.statedWidth = u32(at + 8 + 32);
            probe.statedHeight = u32(at + 8 + 36);
            break;
        }
    }
    return probe;
}
