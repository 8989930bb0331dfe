#include "CDeinterlacer.h"

#include <cstdint> // before FFmpeg's C headers, which want its integer-constant macros
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

namespace {

// 8-bit planar formats, each plane a byte per sample: what the stream decoders give.
bool IsPlanar8(int format)
{
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (!descriptor
        || (descriptor->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM | AV_PIX_FMT_FLAG_HWACCEL)))
        return false;
    if (descriptor->nb_components == 0 || descriptor->nb_components > 4)
        return false;
    for (int i = 0; i < descriptor->nb_components; ++i) {
        const AVComponentDescriptor& component = descriptor->comp[i];
        if (component.depth != 8 || component.step != 1 || component.shift != 0)
            return false;
    }
    return (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) || descriptor->nb_components == 1;
}

// One plane: the kept field's lines copied, each line of the other field the mean of the kept
// lines above and below it (the one there is, at the top or bottom edge).
void Interpolate(const uint8_t* source, int sourceStride, uint8_t* target, int targetStride, int width, int height,
                 int keptParity)
{
    for (int y = 0; y < height; ++y) {
        uint8_t* line = target + static_cast<std::ptrdiff_t>(y) * targetStride;
        const uint8_t* here = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
        if ((y & 1) == keptParity) {
            std::memcpy(line, here, static_cast<size_t>(width));
            continue;
        }
        const int above = y - 1 >= 0 ? y - 1 : y + 1;
        const int below = y + 1 < height ? y + 1 : y - 1;
        if (above < 0 || above >= height || below < 0 || below >= height) {
            std::memcpy(line, here, static_cast<size_t>(width)); // a plane of one line
            continue;
        }
        const uint8_t* a = source + static_cast<std::ptrdiff_t>(above) * sourceStride;
        const uint8_t* b = source + static_cast<std::ptrdiff_t>(below) * sourceStride;
        for (int x = 0; x < width; ++x)
            line[x] = static_cast<uint8_t>((a[x] + b[x] + 1) >> 1);
    }
}

} // namespace

CDeinterlacer::~CDeinterlacer()
{
    av_frame_free(&m_ready);
}

bool CDeinterlacer::Wants(const AVFrame* picture) const
{
    return m_active || picture->interlaced_frame;
}

void CDeinterlacer::Reset()
{
    av_frame_free(&m_ready);
    m_active = false;
}

bool CDeinterlacer::Send(const AVFrame* picture)
{
    if (!IsPlanar8(picture->format) || picture->width <= 0 || picture->height <= 0)
        return false;
    if (!m_ready && !(m_ready = av_frame_alloc()))
        return false;
    av_frame_unref(m_ready);
    m_active = true;
    // A progressive picture of an interlaced stream is whole already.
    if (!picture->interlaced_frame)
        return av_frame_ref(m_ready, picture) >= 0;

    m_ready->format = picture->format;
    m_ready->width = picture->width;
    m_ready->height = picture->height;
    if (av_frame_get_buffer(m_ready, 0) < 0 || av_frame_copy_props(m_ready, picture) < 0) {
        av_frame_unref(m_ready);
        return false;
    }
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture->format));
    // The field taken first is the one shown whole.
    const int keptParity = picture->top_field_first ? 0 : 1;
    for (int plane = 0; plane < 4 && picture->data[plane]; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int width = chroma ? AV_CEIL_RSHIFT(picture->width, descriptor->log2_chroma_w) : picture->width;
        const int height = chroma ? AV_CEIL_RSHIFT(picture->height, descriptor->log2_chroma_h) : picture->height;
        Interpolate(picture->data[plane], picture->linesize[plane], m_ready->data[plane], m_ready->linesize[plane],
                    width, height, keptParity);
    }
    m_ready->interlaced_frame = 0;
    return true;
}

bool CDeinterlacer::Receive(AVFrame* out)
{
    if (!m_ready || !m_ready->data[0])
        return false;
    av_frame_move_ref(out, m_ready);
    return true;
}
