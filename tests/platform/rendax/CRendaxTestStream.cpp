/*
 * Makes the video the tests play by drawing pictures and encoding them with libavcodec, so no
 * recorded files are needed. The Encoded... functions look in a cache of their own first; on a
 * miss an encoder is set up, RunEncoder draws and encodes the pictures, and each packet is stored,
 * with the device's private header for a TestStream and bare for a ReorderedStream. Setup failures
 * and streams that do not begin with a key frame throw, and nothing is cached then. The remaining
 * helpers feed a port, poll for a condition, read a port's figures and name temporary files.
 */
#include "CRendaxTestStream.h"

#include "QuorilWire.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
}

using namespace quoril::wire;

namespace {

// Draws eight vertical bars and a square, a quarter of the height wide, that moves 8 pixels a
// picture. At 352 x 288 the square is 72 wide and starts over after (352 - 72) / 8 = 35 pictures.
// The width must be more than a quarter of the height, or the remainder has no valid divisor.
void DrawPicture(AVFrame* frame, int index, bool interlaced)
{
    const int width = frame->width, height = frame->height;
    const int box = height / 4;
    const int boxY = (height - box) / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The bottom field is taken half a picture later: the square has moved on by then.
            const int boxX = (index * 8 + (interlaced && y % 2 ? 24 : 0)) % (width - box);
            const bool inBox = x >= boxX && x < boxX + box && y >= boxY && y < boxY + box;
            // The bars' brightness climbs in steps of 27 from 16 to 16 + 7 * 27 = 205, so the
            // square at 235 stands out from every bar.
            frame->data[0][y * frame->linesize[0] + x] = inBox ? 235 : static_cast<uint8_t>(16 + (x * 8 / width) * 27);
        }
    static const uint8_t barU[8] = {128, 16, 166, 54, 202, 90, 240, 128};
    static const uint8_t barV[8] = {128, 146, 16, 34, 222, 240, 110, 128};
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            // The colour planes have half the width, hence 16 and not 8: at a width of 352, x ends
            // at 175 and 175 * 16 / 352 = 7, the last bar. The square has no colour of its own and
            // shows that of the bar behind it.
            frame->data[1][y * frame->linesize[1] + x] = barU[x * 16 / width];
            frame->data[2][y * frame->linesize[2] + x] = barV[x * 16 / width];
        }
}

// Smooth texture that moves a few pixels each picture, a bright square crossing it and
// fresh noise in every picture: nearly every block changes, as in a camera's picture.
void DrawCameraPicture(AVFrame* frame, int index, uint32_t& noise)
{
    const int width = frame->width, height = frame->height;
    const int box = height / 4;
    const int boxX = (index * 8) % (width - box);
    const int boxY = (height - box) / 3;
    const int pan = index * 3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The generator's state belongs to the caller and runs on from picture to picture, so
            // the grain differs in each, yet the same starting value gives the same stream again.
            noise = noise * 1664525u + 1013904223u;
            const int u = x + pan;
            // The texture lies between 60 and 60 + 63 + 60 = 183, and the grain, from the top four
            // bits of the noise, between -8 and 7. The square, at 212 to 227, therefore stays
            // brighter than anything around it.
            const int texture = 60 + ((u * 7 ^ y * 5) & 63) + ((u / 16 + y / 16) % 2) * 60;
            const int grain = static_cast<int>(noise >> 28) - 8;
            const bool inBox = x >= boxX && x < boxX + box && y >= boxY && y < boxY + box;
            frame->data[0][y * frame->linesize[0] + x] =
                static_cast<uint8_t>(std::clamp((inBox ? 220 : texture) + grain, 16, 235));
        }
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            // Half the pan, because a colour sample covers two pixels: the colour keeps pace with
            // the brightness texture.
            const int u = x + pan / 2;
            frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(112 + (u / 24 + y / 20) % 4 * 8);
            frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(136 - (u / 20 + y / 24) % 3 * 8);
        }
}

// Opens the encoder set up in `context`, draws `count` pictures into it (a key frame forced
// every `keyEvery`, none when 0) and hands each packet over in the order the encoder gives them;
// frees the context.
void RunEncoder(AVCodecContext* context, int count, int keyEvery, const std::function<void(AVFrame*, int)>& draw,
                const std::function<void(const AVPacket&)>& take)
{
    // Owns the context from here on, so it is freed when opening throws as well as at the normal
    // end. Callers must not touch the context after this function.
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> owner(
        context, [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (avcodec_open2(context, context->codec, nullptr) < 0)
        throw std::runtime_error("cannot open encoder");
    AVFrame* frame = av_frame_alloc();
    frame->format = context->pix_fmt;
    frame->width = context->width;
    frame->height = context->height;
    av_frame_get_buffer(frame, 0);
    AVPacket* packet = av_packet_alloc();
    // Takes packets until the encoder wants another picture or has ended. One packet is used over
    // and over and its data released after each call, so `take` must copy what it keeps.
    auto drain = [&]() {
        while (avcodec_receive_packet(context, packet) == 0) {
            take(*packet);
            av_packet_unref(packet);
        }
    };
    for (int index = 0; index < count; ++index) {
        // The encoder may still hold a reference to the last picture's buffer. Without this the
        // next drawing would change a picture that is yet to be encoded.
        av_frame_make_writable(frame);
        draw(frame, index);
        frame->pts = index;
        // Set for every picture, since the frame is reused: with keyEvery 25, pictures 0, 25, 50
        // are forced and the others must go back to the encoder's own choice.
        frame->pict_type = keyEvery > 0 && index % keyEvery == 0 ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        avcodec_send_frame(context, frame);
        drain();
    }
    // A null picture tells the encoder that no more will come, and it then gives up the ones it
    // held back. Without it a stream with B-pictures would lose its end.
    avcodec_send_frame(context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
}

// A packet with the private header of its kind, as a device sends it.
void AppendFramed(TestStream& stream, const AVPacket& packet, bool key, FrameCodec codec)
{
    // The length in the header counts the packet alone, not the header. The codec goes only into
    // key headers, so a reader learns it from the key frame that opens the stream. All key frames
    // carry the same fixed time. `frames` and `key` grow together and share their indexes.
    Bytes framed;
    const auto length = static_cast<uint32_t>(packet.size);
    if (key)
        AppendKeyFrameHeader(framed, 25, stream.width, stream.height, PackFrameTime(2024, 5, 6, 7, 8, 9), length,
                             codec);
    else
        AppendPFrameHeader(framed, length);
    framed.insert(framed.end(), packet.data, packet.data + packet.size);
    stream.frames.push_back(std::move(framed));
    stream.key.push_back(key);
}

// Encodes pictures without reordering, framed as a device sends them. The named encoder is
// preferred, but any other for the codec will do, as nothing here depends on B-pictures.
TestStream Encode(bool h265, int width, int height, int count, int gop, Scene scene, StreamShape shape)
{
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name(h265 ? "libx265" : "libx264");
    if (!codec)
        codec = avcodec_find_encoder(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!codec)
        throw std::runtime_error("no encoder");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->gop_size = gop;
    context->keyint_min = gop;
    // Without B-pictures packets leave in the order they are shown, which matters because a
    // TestStream gets no display times.
    context->max_b_frames = 0;
    context->sample_aspect_ratio = AVRational{shape.sarNum, shape.sarDen};
    // Top field first goes with DrawPicture, which draws the odd rows, the bottom field, at the
    // later position. The camera scenes draw both fields from the same moment.
    if (shape.interlaced) {
        context->flags |= AV_CODEC_FLAG_INTERLACED_DCT;
        context->field_order = AV_FIELD_TT;
    }
    // The rate follows the picture's size: at 704 x 576 the camera scene gets 704 * 576 * 5 =
    // 2,027,520 bits a second and the bars 811,008. The busy camera has its 4,000,000 at any size.
    const bool camera = scene != Scene::Bars;
    // A camera sends a 704 x 576 picture at about 2 Mbit/s, a busy one at 4.
    context->bit_rate = scene == Scene::BusyCamera ? 4000000
        : camera                                   ? static_cast<int64_t>(width) * height * 5
                                                   : width * height * 2;
    av_opt_set(context->priv_data, "preset", camera ? "veryfast" : "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    // x265 writes its own log, which the level set through libavutil does not reach.
    if (h265)
        av_opt_set(context->priv_data, "x265-params", "log-level=error", 0);

    TestStream stream;
    stream.width = width;
    stream.height = height;
    // Starts at the same value on every call, so equal parameters draw equal pictures.
    uint32_t noise = 1;
    RunEncoder(
        context, count, gop,
        [&](AVFrame* frame, int index) {
            if (camera)
                DrawCameraPicture(frame, index, noise);
            else
                DrawPicture(frame, index, shape.interlaced);
            frame->interlaced_frame = shape.interlaced ? 1 : 0;
            frame->top_field_first = shape.interlaced ? 1 : 0;
        },
        [&](const AVPacket& packet) {
            AppendFramed(stream, packet, (packet.flags & AV_PKT_FLAG_KEY) != 0, kCodecH26x);
        });
    if (stream.frames.empty() || !stream.key.front())
        throw std::runtime_error("no key frame first");
    return stream;
}

// Encodes pictures that leave the encoder in decoding order, not the order they are shown in.
// There is no fallback to another encoder, since that one might not make B-pictures. The profile
// is used for H.264 only.
ReorderedStream EncodeReordered(bool h265, const std::string& profile, int bFrames, int rate, int count)
{
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder_by_name(h265 ? "libx265" : "libx264");
    if (!codec)
        throw std::runtime_error("no encoder with B-pictures");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = 352;
    context->height = 288;
    context->time_base = AVRational{1, rate};
    context->framerate = AVRational{rate, 1};
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->gop_size = rate;
    context->max_b_frames = bFrames;
    context->bit_rate = 352 * 288 * 2;
    context->thread_count = 1;
    av_opt_set(context->priv_data, "preset", "veryfast", 0);
    if (h265) {
        const std::string params = "log-level=error:bframes=" + std::to_string(bFrames) + ":b-pyramid=1";
        av_opt_set(context->priv_data, "x265-params", params.c_str(), 0);
    } else {
        av_opt_set(context->priv_data, "profile", profile.c_str(), 0);
        // With more than two B-pictures in a row some may serve as references for others, which
        // deepens the reordering; with one or two this is switched off.
        av_opt_set(context->priv_data, "x264-params", bFrames > 2 ? "b-pyramid=normal" : "b-pyramid=none", 0);
    }
    ReorderedStream stream;
    // Copied now because RunEncoder frees the context.
    stream.width = context->width;
    stream.height = context->height;
    // No key frame is forced (keyEvery is 0): the encoder places them itself, at most `rate`
    // pictures, one second, apart.
    RunEncoder(
        context, count, 0, [](AVFrame* frame, int index) { DrawPicture(frame, index, false); },
        [&](const AVPacket& packet) {
            stream.payloads.emplace_back(packet.data, packet.data + packet.size);
            stream.key.push_back((packet.flags & AV_PKT_FLAG_KEY) != 0);
            // The time base is one picture, so this is the picture's place in display order. Two
            // B-pictures between references give 0, 3, 1, 2 for the first four packets.
            stream.shown.push_back(packet.pts);
        });
    if (stream.payloads.empty() || !stream.key.front())
        throw std::runtime_error("no key frame first");
    return stream;
}

// Encodes the older codecs at a fixed 352 x 288. Each MJPEG picture stands alone, so `gop` has no
// effect there: all its frames count as key frames and get the key header, the one that names the
// codec.
TestStream EncodeOlder(bool mjpeg, int count, int gop)
{
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_encoder(mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!codec)
        throw std::runtime_error("no encoder");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = 352;
    context->height = 288;
    context->time_base = AVRational{1, 25};
    context->framerate = AVRational{25, 1};
    context->pix_fmt = mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    context->gop_size = mjpeg ? 1 : gop;
    context->max_b_frames = 0;
    context->bit_rate = 352 * 288 * 4;
    TestStream stream;
    // Needed before encoding starts: AppendFramed writes these sides into every key header.
    stream.width = context->width;
    stream.height = context->height;
    RunEncoder(
        context, count, mjpeg ? 0 : gop, [](AVFrame* frame, int index) { DrawPicture(frame, index, false); },
        [&](const AVPacket& packet) {
            AppendFramed(stream, packet, mjpeg || (packet.flags & AV_PKT_FLAG_KEY) != 0,
                         mjpeg ? kCodecMjpeg : kCodecMpeg4);
        });
    if (stream.frames.empty() || !stream.key.front())
        throw std::runtime_error("no key frame first");
    return stream;
}

} // namespace

const std::vector<BCamera>& BPictureCameras()
{
    static const std::vector<BCamera> cameras = {
        {"H.264 main, 2 B-pictures, 25 a second", false, "main", 2, 25},
        {"H.264 high, 3 B-pictures in a pyramid, 30 a second", false, "high", 3, 30},
        {"H.265, 3 B-pictures in a pyramid, 60 a second", true, "main", 3, 60},
    };
    return cameras;
}

const ReorderedStream& EncodedBStream(bool h265, const std::string& profile, int bFrames, int rate, int frames)
{
    // Every parameter that shapes the stream is part of the key; one left out would return a
    // stream made for other settings. A std::map does not move its entries, so a returned
    // reference stays valid while later streams are added.
    static std::map<std::tuple<bool, std::string, int, int, int>, ReorderedStream> cache;
    const auto key = std::make_tuple(h265, profile, bFrames, rate, frames);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, EncodeReordered(h265, profile, bFrames, rate, frames)).first;
    return found->second;
}

const TestStream& EncodedOlderStream(bool mjpeg, int frames, int gop)
{
    static std::map<std::tuple<bool, int, int>, TestStream> cache;
    const auto key = std::make_tuple(mjpeg, frames, gop);
    auto found = cache.find(key);
    // Encodes only after a failed lookup: the arguments of emplace are evaluated before it
    // searches, so calling it straight away would encode every time.
    if (found == cache.end())
        found = cache.emplace(key, EncodeOlder(mjpeg, frames, gop)).first;
    return found->second;
}

const TestStream& EncodedStream(bool h265, int width, int height, int frames, int gop, Scene scene, StreamShape shape)
{
    static std::map<std::tuple<bool, int, int, int, int, Scene, StreamShape>, TestStream> cache;
    // Scene and shape are compared too, so StreamShape needs an ordering, and a field added to it
    // has to take part in that ordering.
    const auto key = std::make_tuple(h265, width, height, frames, gop, scene, shape);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.emplace(key, Encode(h265, width, height, frames, gop, scene, shape)).first;
    return found->second;
}

Bytes AudioFrame()
{
    Bytes frame;
    // The length announced here must match the number of bytes the loop adds. They alternate
    // between 0xD5 ^ 0x10 = 0xC5 and 0xD5 ^ 0x30 = 0xE5.
    AppendAudioFrameHeader(frame, 320);
    for (int i = 0; i < 320; ++i)
        frame.push_back(static_cast<unsigned char>(0xD5 ^ (i % 2 ? 0x30 : 0x10)));
    return frame;
}

bool Feed(int port, const Bytes& data)
{
    return Rendax_InputData(port, data.data(), static_cast<uint32_t>(data.size())) == 1;
}

// Polls every 5 ms for up to 30 seconds on a clock that adjustments of the system time do not
// affect. The condition is tested before the clock, so one that already holds returns at once.
// `between` may be empty; otherwise it runs after each failed test, for instance to feed more
// data. Both run on the caller's thread, and a slow one can stretch the limit.
bool WaitFor(const std::function<bool()>& done, const std::function<void()>& between)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (between)
            between();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

RendaxPortStats Stats(int port)
{
    // Zeroed first and the call's result is not looked at: if the call fills in nothing, the
    // caller sees zeros.
    RendaxPortStats stats{};
    Rendax_GetPortStats(port, &stats);
    return stats;
}

std::string TempPath(const std::string& name)
{
    // One folder for the whole process, removed with its contents at exit. Only a path is
    // returned, no file is created, and the same name gives the same path again.
    static QTemporaryDir folder;
    return QDir(folder.path()).filePath(QString::fromStdString(name)).toStdString();
}
