#include "CFrameScaler.h"

#include "Rendax.h"

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// Colour settings (0-128, neutral 64) as swscale's 16.16 corrections: brightness moves
// the picture by up to half the range, contrast and saturation scale by 0 to 2.
int Brightness(int value) { return ((value - RENDAX_COLOR_NEUTRAL) * (1 << 16)) / (2 * RENDAX_COLOR_NEUTRAL); }
int Factor(int value) { return (value * (1 << 16)) / RENDAX_COLOR_NEUTRAL; }

void ApplyScalerColor(SwsContext* context, const int color[4])
{
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(context, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                 &saturation) >= 0) {
        sws_setColorspaceDetails(context, inverse, sourceRange, table, targetRange, Brightness(color[0]),
                                 Factor(color[1]), Factor(color[2]));
    }
}

} // namespace

CFrameScaler::~CFrameScaler() { Free(); }

void CFrameScaler::Free()
{
    CScalerCache::Instance().Release(m_entry);
    sws_freeContext(m_context);
    m_context = nullptr;
    m_coloured = nullptr;
    sws_freeContext(m_planeScaler);
    m_planeScaler = nullptr;
    av_frame_free(&m_planes);
    m_twoSteps = false;
}

bool CFrameScaler::Cut(const AVFrame* frame, const QRect& part, Source& source)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!format || part.isEmpty() || !QRect(0, 0, frame->width, frame->height).contains(part))
        return false;
    source = Source();
    for (int plane = 0; plane < 4 && frame->data[plane]; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        const int x = chroma ? part.left() >> format->log2_chroma_w : part.left();
        const int y = chroma ? part.top() >> format->log2_chroma_h : part.top();
        const int step = format->comp[std::min(plane, static_cast<int>(format->nb_components) - 1)].step;
        source.planes[plane] = frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane] + x * step;
        source.strides[plane] = frame->linesize[plane];
    }
    source.width = part.width();
    source.height = part.height();
    source.format = frame->format;
    return true;
}

QSize CFrameScaler::Written(int width, QSize fitted)
{
    return QSize(fitted.width() != width ? (fitted.width() + 1) & ~1 : fitted.width(), fitted.height());
}

QImage& CFrameScaler::Canvas(QImage& canvas, QSize size, int rowPixels)
{
    // Rows padded to 64 bytes past the scaler's last block, and one spare row after the picture.
    const int reach = RowReach(std::max(size.width(), rowPixels));
    const qsizetype stride = (static_cast<qsizetype>(reach) * 4 + 63) / 64 * 64;
    if (canvas.size() == size && canvas.bytesPerLine() == stride && canvas.isDetached())
        return canvas;
    canvas = QImage();
    auto* bytes = static_cast<uchar*>(std::malloc(static_cast<size_t>(stride) * (size.height() + 1)));
    if (bytes)
        canvas = QImage(bytes, size.width(), size.height(), stride, QImage::Format_RGB32, std::free, bytes);
    return canvas;
}

bool CFrameScaler::PrepareShared(const Source& source, QSize size, const int color[4])
{
    CScalerCache::Shape shape;
    shape.sourceWidth = source.width;
    shape.sourceHeight = source.height;
    shape.sourceFormat = source.format;
    shape.width = size.width();
    shape.height = size.height();
    shape.format = AV_PIX_FMT_BGRA;
    shape.flags = SWS_BILINEAR;
    CScalerCache& cache = CScalerCache::Instance();
    if (!m_entry || m_entry->shape != shape) {
        cache.Release(m_entry);
        bool made = false;
        m_entry = cache.Acquire(shape, made);
        if (!m_entry)
            return false;
    }
    // Another port of this thread may have left its own colour on the shared context.
    CScalerCache::Entry& entry = *m_entry;
    if (entry.coloured && std::equal(color, color + 4, entry.color))
        return true;
    ApplyScalerColor(entry.context, color);
    entry.coloured = true;
    std::copy(color, color + 4, entry.color);
    return true;
}

bool CFrameScaler::PreparePlanes(const Source& source, QSize size)
{
    const auto format = static_cast<AVPixelFormat>(source.format);
    const bool planar420 = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    if (!planar420 || QSize(source.width, source.height) == size)
        return false;
    m_planeScaler = sws_getCachedContext(m_planeScaler, source.width, source.height, format, size.width(),
                                         size.height(), format, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_planeScaler)
        return false;
    if (!m_planes && !(m_planes = av_frame_alloc()))
        return false;
    if (m_planes->width == size.width() && m_planes->height == size.height() && m_planes->format == format)
        return true;
    // Made again only for a new size: the same pages are written picture after picture.
    av_frame_unref(m_planes);
    m_planes->width = size.width();
    m_planes->height = size.height();
    m_planes->format = format;
    return av_frame_get_buffer(m_planes, 0) >= 0;
}

bool CFrameScaler::Prepare(const Source& source, QSize size, const int color[4])
{
    // Planes that cannot be had leave the picture to the one step.
    m_twoSteps = PreparePlanes(source, size);
    if (!m_twoSteps && m_planes)
        av_frame_unref(m_planes);   // a tile sized to its picture keeps no planes
    Source colourFrom = source;
    if (m_twoSteps) {
        colourFrom.width = size.width();
        colourFrom.height = size.height();
    }
    if (m_shared)
        return PrepareShared(colourFrom, size, color);
    m_context = sws_getCachedContext(m_context, colourFrom.width, colourFrom.height,
                                     static_cast<AVPixelFormat>(source.format), size.width(), size.height(),
                                     AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_context)
        return false;
    if (m_coloured != m_context || !std::equal(color, color + 4, m_color)) {
        ApplyScalerColor(m_context, color);
        m_coloured = m_context;
        std::copy(color, color + 4, m_color);
    }
    return true;
}

void CFrameScaler::Scale(const Source& source, uint8_t* target, int stride)
{
    uint8_t* planes[4] = {target, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    if (m_twoSteps) {
        sws_scale(m_planeScaler, source.planes, source.strides, 0, source.height, m_planes->data, m_planes->linesize);
        sws_scale(Context(), m_planes->data, m_planes->linesize, 0, m_planes->height, planes, strides);
        return;
    }
    sws_scale(Context(), source.planes, source.strides, 0, source.height, planes, strides);
}
