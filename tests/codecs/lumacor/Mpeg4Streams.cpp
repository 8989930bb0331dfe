/*
 * Makes MPEG-4 streams from synthetic pictures, decodes them with libavcodec as a reference and
 * measures how far two pictures differ. EncodeMpeg4 draws each frame with MakeTestPicture, pushes
 * it through the encoder and collects the packets; ReferenceDecode takes those packets and returns
 * pictures with packed planes, which Compare can set against another decoder's output. The
 * functions share no state, and the pictures depend only on the arguments, seed included. A codec
 * that cannot be opened is reported by an exception.
 */
#include "Mpeg4Streams.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

// Draws picture number index of a sequence without needing the ones before it. Width and height
// should be even, since the chroma planes have half of each, and grain must not be negative. A pan
// of 0 stops only the background; the two objects move on.
Picture MakeTestPicture(int width, int height, int index, int seed, double pan, int grain)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.y.resize(static_cast<size_t>(width) * height);
    p.u.resize(static_cast<size_t>(width / 2) * (height / 2));
    p.v.resize(p.u.size());
    // Each picture gets its own noise sequence: seed 1 starts picture 0 from 7919 and picture 1
    // from 7920, so the noise cannot be predicted from the picture before.
    std::mt19937 noise(static_cast<unsigned>(seed * 7919 + index));
    // A textured background panning slowly, two objects moving at different
    // speeds and some noise, so the encoder uses every vector kind and intra blocks.
    const double panX = index * 1.5 * pan;
    const double panY = index * 0.75 * pan;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double bx = x + panX;
            const double by = y + panY;
            double v = 128 + 50 * std::sin(bx * 0.07 + seed) * std::cos(by * 0.05) + 20 * std::sin((bx + by) * 0.31);
            const double ox = width * 0.3 + index * 3.3;
            const double oy = height * 0.4 + index * 1.7;
            // The box moves 3.3 samples right and 1.7 down per picture, but its pattern depends on
            // x and y alone. The outline thus slides over a standing texture, which plain motion
            // compensation cannot match exactly.
            if (std::abs(x - ox) < width * 0.12 && std::abs(y - oy) < height * 0.12) {
                v = 230 - ((x * 3 + y * 5) & 31);
            }
            const double cx = width * 0.7 - index * 2.6;
            const double cy = height * 0.6 - index * 2.1;
            // The disc drifts left and up against the box. It is drawn later, so it wins where the
            // two overlap.
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) < (height * 0.1) * (height * 0.1)) {
                v = 30 + ((x ^ y) & 63);
            }
            // With grain 4 the remainder is 0 to 8 and the noise -4 to 4; with grain 0 the
            // remainder is always 0 and the picture stays free of noise.
            v += static_cast<int>(noise() % static_cast<unsigned>(2 * grain + 1)) - grain;
            // The clamp has to come before the cast, as converting a double outside 0 to 255 to a
            // byte is undefined. The box reaches 230, so a grain of 26 can already get to 256.
            p.y[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
        }
    }
    // Chroma has half the resolution, so the pan is halved to keep it in step with luma. Values
    // stay within 68 to 188 and need no clamp.
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            const size_t i = static_cast<size_t>(y) * (width / 2) + x;
            p.u[i] = static_cast<uint8_t>(128 + 60 * std::sin((x + panX / 2) * 0.09 + index * 0.1));
            p.v[i] = static_cast<uint8_t>(128 + 60 * std::cos((y + panY / 2) * 0.08) * std::sin(x * 0.03));
        }
    }
    return p;
}

// All settings have to be in the context before avcodec_open2. Packets come in coding order, which
// differs from display order when B-frames are used.
std::vector<std::vector<uint8_t>> EncodeMpeg4(const EncodeOptions& o)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    if (codec == nullptr) {
        throw std::runtime_error("no mpeg4 encoder");
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = o.width;
    ctx->height = o.height;
    ctx->time_base = AVRational{1, 25};
    ctx->pix_fmt = AV_PIX_FMT_YUV420P;
    ctx->gop_size = o.gop;
    ctx->max_b_frames = o.bFrames;
    // A single thread and the bit-exact flag keep the stream from depending on the number of
    // cores.
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_BITEXACT;
    ctx->qmin = 1;
    ctx->qmax = 31;
    // Rate control with masking lets the quantiser change between macroblocks. The other branch
    // fixes it, and libavcodec wants that value in lambda units, hence the factor.
    if (o.adaptiveQuant) {
        ctx->bit_rate = 300000;
        ctx->lumi_masking = 0.4f;
        ctx->spatial_cplx_masking = 0.4f;
        ctx->dark_masking = 0.3f;
    } else {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * o.qscale;
    }
    if (o.fourMv) {
        ctx->flags |= AV_CODEC_FLAG_4MV;
    }
    if (o.interlaced) {
        ctx->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    }
    if (o.packetBytes > 0) {
        // The search flag lets the option be found in the encoder's private options as well as in
        // the context.
        av_opt_set_int(ctx, "ps", o.packetBytes, AV_OPT_SEARCH_CHILDREN);
    }
    if (o.mpegQuant) {
        av_opt_set_int(ctx->priv_data, "mpeg_quant", 1, 0);
    }
    if (o.customMatrices) {
        // The context releases these arrays with libavutil's own free function, so they must come
        // from its allocator, not from new or malloc.
        auto* intra = static_cast<uint16_t*>(av_mallocz(64 * sizeof(uint16_t)));
        auto* inter = static_cast<uint16_t*>(av_mallocz(64 * sizeof(uint16_t)));
        for (int i = 0; i < 64; ++i) {
            // Rows and columns rise by different steps, so a matrix loaded transposed gives other
            // values: intra[1] is 15 but intra[8] is 14.
            intra[i] = static_cast<uint16_t>(i == 0 ? 8 : 12 + (i % 8) * 3 + (i / 8) * 2);
            inter[i] = static_cast<uint16_t>(10 + (i % 8) + (i / 8) * 4);
        }
        ctx->intra_matrix = intra; // owned and freed by the context
        ctx->inter_matrix = inter;
    }
    if (o.alternateScan) {
        av_opt_set_int(ctx->priv_data, "alternate_scan", 1, 0);
    }
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        throw std::runtime_error("cannot open the mpeg4 encoder");
    }
    std::vector<std::vector<uint8_t>> packets;
    AVFrame* frame = av_frame_alloc();
    frame->format = ctx->pix_fmt;
    frame->width = o.width;
    frame->height = o.height;
    av_frame_get_buffer(frame, 32);
    AVPacket* pkt = av_packet_alloc();
    // Takes packets until the encoder has none ready. That may be none at all for a frame held
    // back for B-frames, or several at once when flushing.
    auto drain = [&]() {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            packets.emplace_back(pkt->data, pkt->data + pkt->size);
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; i < o.frames; ++i) {
        // The encoder may still hold a reference to the buffer of the frame sent before; this call
        // then gives the frame a fresh one, so drawing does not change a picture that is still to
        // be coded.
        av_frame_make_writable(frame);
        const Picture p = MakeTestPicture(o.width, o.height, i, o.seed, o.pan, o.grain);
        // Copied row by row because linesize may be larger than the width.
        for (int y = 0; y < o.height; ++y) {
            std::memcpy(frame->data[0] + y * frame->linesize[0], &p.y[static_cast<size_t>(y) * o.width],
                        static_cast<size_t>(o.width));
        }
        for (int y = 0; y < o.height / 2; ++y) {
            std::memcpy(frame->data[1] + y * frame->linesize[1], &p.u[static_cast<size_t>(y) * (o.width / 2)],
                        static_cast<size_t>(o.width / 2));
            std::memcpy(frame->data[2] + y * frame->linesize[2], &p.v[static_cast<size_t>(y) * (o.width / 2)],
                        static_cast<size_t>(o.width / 2));
        }
        frame->pts = i;
        if (!o.adaptiveQuant) {
            frame->quality = FF_QP2LAMBDA * o.qscale; // a fixed quantiser is taken per picture
        }
        avcodec_send_frame(ctx, frame);
        drain();
    }
    // A null frame starts the flush; without it, the pictures the encoder still holds would be
    // lost.
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    // Stream headers live in the first packet unless the encoder was asked for
    // global headers; prepend them when it was not.
    if (ctx->extradata_size > 0 && !packets.empty()) {
        packets[0].insert(packets[0].begin(), ctx->extradata, ctx->extradata + ctx->extradata_size);
    }
    avcodec_free_context(&ctx);
    return packets;
}

// Returns the pictures in display order. Rows are copied without the decoder's padding, so the
// planes have the same layout as those of MakeTestPicture.
std::vector<Picture> ReferenceDecode(const std::vector<std::vector<uint8_t>>& packets)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->idct_algo = FF_IDCT_XVID;
    ctx->flags |= AV_CODEC_FLAG_BITEXACT;
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        throw std::runtime_error("cannot open the mpeg4 decoder");
    }
    std::vector<Picture> pictures;
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    auto drain = [&]() {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            Picture p;
            p.width = frame->width;
            p.height = frame->height;
            const int cw = frame->width / 2;
            const int ch = frame->height / 2;
            p.y.resize(static_cast<size_t>(p.width) * p.height);
            p.u.resize(static_cast<size_t>(cw) * ch);
            p.v.resize(p.u.size());
            for (int y = 0; y < p.height; ++y) {
                std::memcpy(&p.y[static_cast<size_t>(y) * p.width], frame->data[0] + y * frame->linesize[0],
                            static_cast<size_t>(p.width));
            }
            for (int y = 0; y < ch; ++y) {
                std::memcpy(&p.u[static_cast<size_t>(y) * cw], frame->data[1] + y * frame->linesize[1],
                            static_cast<size_t>(cw));
                std::memcpy(&p.v[static_cast<size_t>(y) * cw], frame->data[2] + y * frame->linesize[2],
                            static_cast<size_t>(cw));
            }
            pictures.push_back(std::move(p));
            av_frame_unref(frame);
        }
    };
    for (const auto& data : packets) {
        // av_new_packet adds the zeroed padding that libavcodec's bit reader may run into; a
        // pointer to the vector's own data would lack it.
        av_new_packet(pkt, static_cast<int>(data.size()));
        std::memcpy(pkt->data, data.data(), data.size());
        avcodec_send_packet(ctx, pkt);
        av_packet_unref(pkt);
        drain();
    }
    // A null packet makes the decoder give out the picture it may still keep back for reordering.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return pictures;
}

// Different sizes give -1 differing samples and a PSNR of 0, so neither a test for zero nor a
// lower bound on PSNR passes. Otherwise both pictures must have planes that fit their width and
// height.
Difference Compare(const Picture& a, const Picture& b)
{
    Difference d;
    if (a.width != b.width || a.height != b.height) {
        d.differingSamples = -1;
        d.where = "sizes differ: " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and "
            + std::to_string(b.width) + "x" + std::to_string(b.height);
        d.psnr = 0;
        return d;
    }
    double squared = 0;
    int64_t total = 0;
    auto plane = [&](const std::vector<uint8_t>& p, const std::vector<uint8_t>& q, int width, const char* name) {
        for (size_t i = 0; i < p.size(); ++i) {
            const int diff = std::abs(p[i] - q[i]);
            squared += static_cast<double>(diff) * diff;
            ++total;
            if (diff != 0) {
                // The count is still 0 only at the first difference, in the order luma, Cb, Cr. In
                // a plane 176 wide, index 180 is reported as (4, 1).
                if (d.differingSamples == 0) {
                    d.where = std::string(name) + " (" + std::to_string(i % static_cast<size_t>(width)) + ", "
                        + std::to_string(i / static_cast<size_t>(width)) + ")";
                }
                ++d.differingSamples;
                d.maxAbs = diff > d.maxAbs ? diff : d.maxAbs;
            }
        }
    };
    plane(a.y, b.y, a.width, "luma");
    plane(a.u, b.u, a.width / 2, "Cb");
    plane(a.v, b.v, a.width / 2, "Cr");
    const double mse = squared / static_cast<double>(total);
    // The error is averaged over the samples of all three planes together. Equal pictures get 99
    // in place of infinity; a difference of 1 in every sample gives about 48.1 dB.
    d.psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
    return d;
}
