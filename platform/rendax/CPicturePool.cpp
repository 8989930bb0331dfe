#include "CPicturePool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
}

#include <cstdint>

namespace {

// The widest vector loads libavcodec may use: each plane starts on such a boundary and the
// buffer has that much and 16 bytes more after the last plane, as libavcodec's own pool has.
constexpr int kPlaneAlign = 64;
constexpr size_t kPlaneOverread = 16 + kPlaneAlign - 1;

bool PooledFormat(int format)
{
    return format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
}

} // namespace

CPicturePool::~CPicturePool()
{
    Reset();
}

void CPicturePool::Serve(AVCodecContext* decoder)
{
    decoder->opaque = this;
    decoder->get_buffer2 = &CPicturePool::GetBuffer;
}

void CPicturePool::Reset()
{
    av_buffer_pool_uninit(&m_pool);
    m_bufferSize = 0;
}

int CPicturePool::GetBuffer(AVCodecContext* decoder, AVFrame* frame, int flags)
{
    auto* pool = static_cast<CPicturePool*>(decoder->opaque);
    if (!pool || !PooledFormat(frame->format) || !(decoder->codec->capabilities & AV_CODEC_CAP_DR1))
        return avcodec_default_get_buffer2(decoder, frame, flags);
    return pool->Fill(decoder, frame);
}

int CPicturePool::Fill(AVCodecContext* decoder, AVFrame* frame)
{
    // The padded size and the plane strides libavcodec's own pool would use, so the decoder
    // finds the room it reads and writes beyond the picture.
    int width = frame->width;
    int height = frame->height;
    int strideAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(decoder, &width, &height, strideAlign);
    const auto format = static_cast<AVPixelFormat>(frame->format);
    int linesizes[4] = {};
    for (;;) {
        if (av_image_fill_linesizes(linesizes, format, width) < 0)
            return AVERROR(EINVAL);
        bool aligned = true;
        for (int plane = 0; plane < 4; ++plane)
            aligned = aligned && (strideAlign[plane] <= 0 || linesizes[plane] % strideAlign[plane] == 0)
                && linesizes[plane] % kPlaneAlign == 0;
        if (aligned)
            break;
        // The next width with a larger power of two in it.
        width += width & ~(width - 1);
    }
    const ptrdiff_t strides[4] = {linesizes[0], linesizes[1], linesizes[2], linesizes[3]};
    size_t planeSizes[4] = {};
    if (av_image_fill_plane_sizes(planeSizes, format, height, strides) < 0)
        return AVERROR(EINVAL);
    const size_t bufferSize = planeSizes[0] + planeSizes[1] + planeSizes[2] + planeSizes[3] + kPlaneOverread;
    if (!m_pool || m_bufferSize != bufferSize) {
        // Buffers of the old size still held go back to no pool and are freed when let go.
        av_buffer_pool_uninit(&m_pool);
        m_pool = av_buffer_pool_init(bufferSize, av_buffer_allocz);
        if (!m_pool)
            return AVERROR(ENOMEM);
        m_bufferSize = bufferSize;
    }
    frame->buf[0] = av_buffer_pool_get(m_pool);
    if (!frame->buf[0])
        return AVERROR(ENOMEM);
    // The planes one after another, each a whole number of aligned rows long.
    uint8_t* next = frame->buf[0]->data;
    for (int plane = 0; plane < 4; ++plane) {
        frame->linesize[plane] = linesizes[plane];
        frame->data[plane] = planeSizes[plane] ? next : nullptr;
        next += planeSizes[plane];
    }
    frame->extended_data = frame->data;
    return 0;
}
