/*
 * Decodes a test stream packet by packet into the caller's open decoder, handing out each picture
 * before the frame is reused, and reduces a picture to one number so two decodes can be compared.
 */
#include "DecodedPictures.h"

#include "CFrameSplitter.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct SplitPacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct SplitPictureFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

} // namespace

uint64_t PictureHash(const AVFrame& picture)
{
    uint64_t hash = 1469598103934665603ULL;
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma sizes round up so that an odd edge counts: a width of 5 gives 3 samples.
        const int width = plane == 0 ? picture.width : (picture.width + 1) / 2;
        const int height = plane == 0 ? picture.height : (picture.height + 1) / 2;
        for (int y = 0; y < height; ++y) {
            // Rows lie linesize bytes apart, which can exceed the width; padding stays out of the
            // hash.
            const uint8_t* row = picture.data[plane] + static_cast<ptrdiff_t>(y) * picture.linesize[plane];
            for (int x = 0; x < width; ++x)
                hash = (hash ^ row[x]) * 1099511628211ULL;
        }
    }
    return hash;
}

bool DecodeStream(AVCodecContext* decoder, const TestStream& stream, const std::function<void(AVFrame*)>& picture,
                  const std::function<void(size_t)>& decoded)
{
    std::unique_ptr<AVFrame, SplitPictureFree> frameOut(av_frame_alloc());
    std::unique_ptr<AVPacket, SplitPacketFree> packet(av_packet_alloc());
    CFrameSplitter splitter;
    for (size_t i = 0; i < stream.frames.size(); ++i) {
        splitter.Feed(stream.frames[i].data(), stream.frames[i].size());
        CFrameSplitter::Frame frame;
        while (splitter.Next(frame)) {
            // av_new_packet adds the zeroed padding that libavcodec's readers may touch past the
            // payload.
            if (av_new_packet(packet.get(), static_cast<int>(frame.payloadSize)) < 0)
                return false;
            std::copy(frame.payload, frame.payload + frame.payloadSize, packet->data);
            avcodec_send_packet(decoder, packet.get());
            av_packet_unref(packet.get());
            // A packet can yield no picture or several, so this drains until the decoder has none
            // ready.
            while (avcodec_receive_frame(decoder, frameOut.get()) == 0) {
                picture(frameOut.get());
                av_frame_unref(frameOut.get());
            }
            // Runs per frame split off, so an index repeats if one entry completes two.
            if (decoded)
                decoded(i);
        }
    }
    return true;
}
