// Reads a recorded AVI file back with libavformat, as any player would, and sums up what a
// test checks of it. Header only: a test that includes it links libavformat and libavcodec.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <string>
#include <vector>

struct AviProbe {
    bool opened = false;
    std::string format;
    AVCodecID videoCodec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    int64_t videoFramesInHeader = 0; // the stream header's frame count
    int64_t videoPackets = 0;        // video chunks read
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
    }
    if (audio >= 0)
        probe.audioCodec = input->streams[audio]->codecpar->codec_id;
    AVPacket* packet = av_packet_alloc();
    while (packet && av_read_frame(input, packet) == 0) {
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
    return probe;
}
