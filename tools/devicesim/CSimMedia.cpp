/*
 * Draws a synthetic picture sequence, encodes it once for each of two picture sizes with
 * libavcodec, and then hands out single frames wrapped in the wire format's headers. Prepare has
 * to succeed before frames are asked for, because FramedVideo and NextKeyFrame index into the
 * loops it fills. Their frame number may run on past the end, since it is taken modulo the loop
 * length. Handing out a frame does not involve the encoder; just the header is built anew.
 */
#include "CSimMedia.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

using namespace quoril::wire;

namespace {

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Colour bars under a bright square that travels across, so motion and colour both show.
void DrawTestPicture(AVFrame* frame, int index, int width, int height)
{
    // At 352x288 the box is 72 pixels wide, moves 8 pixels per picture and starts over after 35
    // pictures (280 / 8). Its top swings between 72 and 144, so it stays inside the picture. The
    // width must exceed a quarter of the height, or the modulo has no positive range.
    const int boxSize = height / 4;
    const int boxX = (index * 8) % (width - boxSize);
    const int boxY = (height - boxSize) / 2 + static_cast<int>(std::lround(std::sin(index / 8.0) * height / 8));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < width; ++x) {
            const bool inBox = x >= boxX && x < boxX + boxSize && y >= boxY && y < boxY + boxSize;
            // The eight bars step from 16 to 205 in luma, and the box at 235 is brighter than all
            // of them. At width 352, x = 100 falls in bar 2 and gets 16 + 2 * 27 = 70.
            row[x] = inBox ? 235 : static_cast<uint8_t>(16 + (x * 8 / width) * 27);
        }
    }
    static const uint8_t barU[8] = {128, 16, 166, 54, 202, 90, 240, 128};
    static const uint8_t barV[8] = {128, 146, 16, 34, 222, 240, 110, 128};
    // In 4:2:0 the colour planes have half the width and height. Doubling x puts the bar edges
    // where the luma has them: x = 50 here is bar 2, like x = 100 above.
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* u = frame->data[1] + y * frame->linesize[1];
        uint8_t* v = frame->data[2] + y * frame->linesize[2];
        for (int x = 0; x < width / 2; ++x) {
            const int bar = (x * 2 * 8) / width;
            u[x] = barU[bar];
            v[x] = barV[bar];
        }
    }
}

} // namespace

bool CSimMedia::Prepare(bool h265, int frameRate, QString& error)
{
    m_frameRate = frameRate > 0 ? frameRate : 25;
    av_log_set_level(AV_LOG_ERROR); // the encoders' statistics are noise here
    // Two seconds of picture, a whole number of groups of pictures, so the loop joins
    // on a key frame.
    const int gop = m_frameRate < 50 ? m_frameRate : 50;
    // At 25 frames per second this gives 50 frames with key frames at 0 and 25. From 50 per second
    // on, the loop stays at 100 frames.
    const int frames = 2 * gop;
    if (!EncodeLoop(h265, 352, 288, frames, m_main, error) || !EncodeLoop(h265, 176, 144, frames, m_sub, error))
        return false;

    // 1 kHz at 8 kHz sampling: 320 samples per 40 ms.
    Bytes tone;
    // One period is 8 samples, so 320 samples hold exactly 40 periods and the same frame can be
    // repeated without a jump in the wave.
    for (int i = 0; i < 320; ++i)
        tone.push_back(
            LinearToAlaw(static_cast<int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * 1000.0 * i / 8000.0)))));
    m_audio.clear();
    AppendAudioFrameHeader(m_audio, static_cast<uint16_t>(tone.size()));
    m_audio.insert(m_audio.end(), tone.begin(), tone.end());
    return true;
}

bool CSimMedia::EncodeLoop(bool h265, int width, int height, int frames, Loop& loop, QString& error) const
{
    // The named encoders come first because the options set further down are theirs; any other
    // encoder for the format is the fallback.
    const AVCodec* codec = avcodec_find_encoder_by_name(h265 ? "libx265" : "libx264");
    if (!codec)
        codec = avcodec_find_encoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!codec) {
        error = QStringLiteral("no %1 encoder in this libavcodec").arg(h265 ? "H.265" : "H.264");
        return false;
    }
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    if (!context || !frame || !packet) {
        error = QStringLiteral("out of memory");
        return false;
    }
    // Half the loop is one group, which relies on Prepare passing twice the group length.
    const int gop = frames / 2;
    context->width = width;
    context->height = height;
    context->time_base = AVRational{1, m_frameRate};
    context->framerate = AVRational{m_frameRate, 1};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->gop_size = gop;
    context->keyint_min = gop;
    // Without B frames the packets come out in display order, so a position in the loop is also
    // the picture's number, and each frame is either a key frame or a P frame, the two kinds
    // FramedVideo has headers for.
    context->max_b_frames = 0;
    context->bit_rate = width * height * 2;
    // The encoder cuts a picture into one slice per thread: a fixed count gives every machine the
    // same recordings, whatever its cores, so what a test sees does not depend on where it runs.
    context->thread_count = 4;
    // The results are ignored on purpose of the fallback: an encoder that does not know these
    // options can still be opened.
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    if (h265)
        av_opt_set(context->priv_data, "x265-params", "log-level=error", 0);
    if (avcodec_open2(context.get(), codec, nullptr) < 0) {
        error = QStringLiteral("cannot open encoder %1").arg(codec->name);
        return false;
    }
    frame->format = context->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) {
        error = QStringLiteral("out of memory");
        return false;
    }

    loop = Loop();
    loop.width = width;
    loop.height = height;
    // Receiving ends both when the encoder wants more input and when it is finished. The payload
    // is copied because the packet's buffer is given back right after.
    auto drain = [&]() {
        while (avcodec_receive_packet(context.get(), packet.get()) == 0) {
            EncodedFrame encoded;
            encoded.payload.assign(packet->data, packet->data + packet->size);
            encoded.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            loop.frames.push_back(std::move(encoded));
            av_packet_unref(packet.get());
        }
    };
    for (int index = 0; index < frames; ++index) {
        // The encoder may still hold a reference to the picture sent last; this gives the frame
        // its own buffer again before it is drawn over.
        if (av_frame_make_writable(frame.get()) < 0)
            break;
        DrawTestPicture(frame.get(), index, width, height);
        frame->pts = index;
        // The picture type is forced, so with 50 frames key frames fall on 0 and 25 whatever the
        // encoder would choose for itself.
        frame->pict_type = index % gop == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        if (avcodec_send_frame(context.get(), frame.get()) < 0)
            break;
        drain();
    }
    // A null frame tells the encoder that the input has ended, and the second drain collects what
    // it still held back.
    avcodec_send_frame(context.get(), nullptr);
    drain();
    if (loop.frames.empty() || !loop.frames.front().key) {
        error = QStringLiteral("encoder %1 gave no key frame first").arg(codec->name);
        return false;
    }
    return true;
}

Bytes CSimMedia::FramedVideo(int stream, size_t index, const QDateTime& when) const
{
    const Loop& loop = Stream(stream);
    const EncodedFrame& frame = loop.frames[index % loop.frames.size()];
    Bytes out;
    out.reserve(frame.payload.size() + kKeyHeaderSize);
    const auto length = static_cast<uint32_t>(frame.payload.size());
    // Only a key frame's header carries frame rate, picture size and time, so a receiver can start
    // decoding there and not in between.
    if (frame.key) {
        const QDate date = when.date();
        const QTime time = when.time();
        AppendKeyFrameHeader(
            out, m_frameRate, loop.width, loop.height,
            PackFrameTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()), length);
    } else {
        AppendPFrameHeader(out, length);
    }
    out.insert(out.end(), frame.payload.begin(), frame.payload.end());
    return out;
}

size_t CSimMedia::NextKeyFrame(int stream, size_t index) const
{
    // The result is a position inside the loop, not a running number. With 50 frames and key
    // frames at 0 and 25, index 10 gives 25, index 30 wraps round to 0 and index 75 gives 25.
    const Loop& loop = Stream(stream);
    for (size_t step = 0; step < loop.frames.size(); ++step) {
        const size_t at = (index + step) % loop.frames.size();
        if (loop.frames[at].key)
            return at;
    }
    return 0;
}
