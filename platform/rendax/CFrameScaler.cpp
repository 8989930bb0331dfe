/*
 * Turns part of a decoded picture into colour pixels, or into smaller planes for a view that does
 * its own colour step. Cut describes the part by pointers into the frame, without copying. Prepare
 * then shrinks it, halving 4:2:0 planes while they are large and leaving the remaining step to
 * swscale, and Scale converts what Prepare left, so Prepare must succeed for a picture before
 * Scale runs. PreparePlanes is the other path, ending in the caller's frame. The swscale contexts
 * come from CScalerCache and are shared, so the colour last applied is recorded with the context.
 */
#include "CFrameScaler.h"

#include "PlaneHalving.h"
#include "Rendax.h"
#include "ZeroPages.h"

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
int Brightness(int value)
{
    // 64 gives 0, 128 gives 32768 (half of 65536) and 0 gives -32768. Multiplying before dividing
    // keeps the fraction.
    return ((value - RENDAX_COLOR_NEUTRAL) * (1 << 16)) / (2 * RENDAX_COLOR_NEUTRAL);
}
int Factor(int value)
{
    // 64 gives 65536, a factor of one; 128 gives 131072, a factor of two.
    return (value * (1 << 16)) / RENDAX_COLOR_NEUTRAL;
}

// Reads the context's settings first, so that its matrices and ranges go back unchanged and only
// the three corrections differ. When swscale reports no such settings for the conversion, the
// context is left alone.
void ApplyScalerColor(SwsContext* context, const int color[4])
{
    int* inverse = nullptr;
    int* table = nullptr;
    int sourceRange = 0, targetRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(context, &inverse, &sourceRange, &table, &targetRange, &brightness, &contrast,
                                 &saturation)
        >= 0) {
        sws_setColorspaceDetails(context, inverse, sourceRange, table, targetRange, Brightness(color[0]),
                                 Factor(color[1]), Factor(color[2]));
    }
}

} // namespace

CFrameScaler::~CFrameScaler()
{
    Free();
}

void CFrameScaler::Free()
{
    CScalerCache& cache = CScalerCache::Instance();
    cache.Release(m_planeScaler);
    cache.Release(m_colourScaler);
    m_planeScalerMade = false;
    av_frame_free(&m_halved);
    av_frame_free(&m_planes);
    // m_prepared may still point into the frames just freed; with this false, Scale does not read
    // it.
    m_ownPlanes = false;
}

// The Source borrows the frame's memory and holds no reference, so the frame must outlive it. An
// empty part, or one reaching outside the picture, is refused before any pointer is formed.
bool CFrameScaler::Cut(const AVFrame* frame, const QRect& part, Source& source)
{
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!format || part.isEmpty() || !QRect(0, 0, frame->width, frame->height).contains(part))
        return false;
    source = Source();
    for (int plane = 0; plane < 4 && frame->data[plane]; ++plane) {
        const bool chroma = plane == 1 || plane == 2;
        // Chroma positions round down: with halved chroma, a left edge of 5 starts at chroma
        // sample 2, which covers luma columns 4 and 5.
        const int x = chroma ? part.left() >> format->log2_chroma_w : part.left();
        const int y = chroma ? part.top() >> format->log2_chroma_h : part.top();
        // Bytes from one sample to the next: 1 in a planar format, 2 in NV12's interleaved chroma,
        // where sample 2 lies 4 bytes in.
        const int step = format->comp[std::min(plane, static_cast<int>(format->nb_components) - 1)].step;
        source.planes[plane] = frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane] + x * step;
        source.strides[plane] = frame->linesize[plane];
    }
    source.width = part.width();
    source.height = part.height();
    source.format = frame->format;
    return true;
}

QSize CFrameScaler::Written(QSize part, QSize fitted)
{
    // A picture shown at its own size is only converted, and stays exactly that size.
    const auto even = [](int shown, int own) { return shown != own ? (shown + 1) & ~1 : shown; };
    // A side of 101 fitted from 200 becomes 102, but stays 101 if the part itself is 101 long.
    return QSize(even(fitted.width(), part.width()), even(fitted.height(), part.height()));
}

// Only one side is ever stretched, so no picture detail is lost here: 704 x 576 at 16:11 becomes
// 1024 x 576. Half the divisor is added to round to nearest, and the products are 64-bit to avoid
// overflow.
QSize CFrameScaler::Shown(QSize part, const AVFrame* frame)
{
    const AVRational sar = frame ? frame->sample_aspect_ratio : AVRational{0, 1};
    // Ratios beyond 4:1 either way are taken for garbage.
    if (sar.num <= 0 || sar.den <= 0 || sar.num == sar.den || sar.num > 4 * int64_t{sar.den}
        || sar.den > 4 * int64_t{sar.num})
        return part;
    if (sar.num > sar.den)
        return QSize(static_cast<int>((int64_t{part.width()} * sar.num + sar.den / 2) / sar.den), part.height());
    return QSize(part.width(), static_cast<int>((int64_t{part.height()} * sar.den + sar.num / 2) / sar.num));
}

QImage& CFrameScaler::Canvas(QImage& canvas, QSize size, int rowPixels)
{
    // Rows padded to 64 bytes past the scaler's last block, and one spare row after the picture.
    const int reach = RowReach(std::max(size.width(), rowPixels));
    const qsizetype stride = (static_cast<qsizetype>(reach) * 4 + 63) / 64 * 64;
    // An image still shared with another holder is not reused, since drawing into it would change
    // or copy that holder's picture.
    if (canvas.size() == size && canvas.bytesPerLine() == stride && canvas.isDetached())
        return canvas;
    canvas = QImage();
    auto* bytes = static_cast<uchar*>(std::malloc(static_cast<size_t>(stride) * (size.height() + 1)));
    if (bytes)
        canvas = QImage(bytes, size.width(), size.height(), stride, QImage::Format_RGB32, std::free, bytes);
    // Null when the allocation failed; otherwise the pixels are not yet initialised.
    return canvas;
}

bool CFrameScaler::Hold(CScalerCache::Entry*& held, bool& made, const CScalerCache::Shape& shape)
{
    made = false;
    if (held && held->shape == shape)
        return true;
    CScalerCache& cache = CScalerCache::Instance();
    cache.Release(held);
    held = cache.Acquire(shape, made);
    return held != nullptr;
}

// Expects 4:2:0 planes. For 1920 x 1080 down to 400 x 220 it halves twice, to 480 x 270, and stops
// because 270 is not a multiple of 4. `planes` is moved on to the result, which may still be
// larger than `size`.
bool CFrameScaler::HalveWhileLarge(Source& planes, QSize size, AVFrame* last)
{
    // Whole 2 x 2 blocks in the chroma planes too, and still at least twice the size each way.
    const auto halvable = [&](int width, int height) {
        return width % 4 == 0 && height % 4 == 0 && 2 * size.width() <= width && 2 * size.height() <= height;
    };
    int halvings = 0;
    for (int width = planes.width, height = planes.height; halvable(width, height); width /= 2, height /= 2)
        ++halvings;
    // 1920 x 1080 to 480 x 270 ends exactly: the second halving goes straight to `last`, and
    // m_halved holds just the 960 x 540 step.
    const bool endsInLast = last && halvings > 0 && QSize(planes.width >> halvings, planes.height >> halvings) == size;
    if (halvings - (endsInLast ? 1 : 0) == 0) {
        av_frame_free(&m_halved);
    } else {
        const int width = planes.width / 2, height = planes.height / 2;
        if (!m_halved && !(m_halved = av_frame_alloc()))
            return false;
        if (m_halved->width != width || m_halved->height != height || m_halved->format != planes.format) {
            av_frame_unref(m_halved);
            m_halved->width = width;
            m_halved->height = height;
            m_halved->format = planes.format;
            if (av_frame_get_buffer(m_halved, 0) < 0) {
                // The test above compares sizes, not buffers, so a frame kept here without memory
                // would pass for usable at the next picture.
                av_frame_free(&m_halved);
                return false;
            }
        }
    }
    const RendaxHalvePlaneFn halve = RendaxHalvePlane();
    // The first halving reads the decoded picture; the further ones work in place, but for the
    // one that ends in `last`.
    for (int done = 0; done < halvings; ++done) {
        AVFrame* into = endsInLast && done == halvings - 1 ? last : m_halved;
        planes.width /= 2;
        planes.height /= 2;
        for (int plane = 0; plane < 3; ++plane) {
            const int shift = plane == 0 ? 0 : 1;
            halve(planes.planes[plane], planes.strides[plane], into->data[plane], into->linesize[plane],
                  planes.width >> shift, planes.height >> shift);
            planes.planes[plane] = into->data[plane];
            planes.strides[plane] = into->linesize[plane];
        }
    }
    return true;
}

namespace {

// Gives `frame` planes of `size` in `format` unless it has them.
bool HaveFrame(AVFrame*& frame, QSize size, int format)
{
    if (!frame && !(frame = av_frame_alloc()))
        return false;
    // The buffer is tested too: after a failed allocation the frame has the right size but no
    // memory, and must be tried again.
    if (frame->buf[0] && frame->width == size.width() && frame->height == size.height() && frame->format == format)
        return true;
    // Made again only for a new size: the same pages are written picture after picture.
    av_frame_unref(frame);
    frame->width = size.width();
    frame->height = size.height();
    frame->format = format;
    return av_frame_get_buffer(frame, 0) >= 0;
}

} // namespace

bool CFrameScaler::ScalePlanesInto(const Source& planes, AVFrame* into)
{
    const CScalerCache::Shape shape{planes.width, planes.height, planes.format, into->width,
                                    into->height, planes.format, SWS_BILINEAR};
    if (!Hold(m_planeScaler, m_planeScalerMade, shape))
        return false;
    sws_scale(m_planeScaler->context, planes.planes, planes.strides, 0, planes.height, into->data, into->linesize);
    // Done after the first picture only, once the scaler has run.
    if (m_planeScalerMade) {
        // A planar scaler leaves the colour tables of its context zero (a third of it).
        RendaxReturnZeroPagesOfBlock(m_planeScaler->context);
        m_planeScalerMade = false;
    }
    return true;
}

bool CFrameScaler::ScalePlanes(Source& planes, QSize size)
{
    if (!HaveFrame(m_planes, size, planes.format)) {
        av_frame_free(&m_planes);
        return false;
    }
    if (!ScalePlanesInto(planes, m_planes))
        return false;
    // Saved because `planes` is cleared next, which also leaves no stale fourth plane.
    const int format = planes.format;
    planes = Source();
    for (int plane = 0; plane < 3; ++plane) {
        planes.planes[plane] = m_planes->data[plane];
        planes.strides[plane] = m_planes->linesize[plane];
    }
    planes.width = size.width();
    planes.height = size.height();
    planes.format = format;
    return true;
}

bool CFrameScaler::PreparePlanes(const Source& source, QSize size, AVFrame* into)
{
    m_ownPlanes = false;
    // The view converts to colour: nothing of that step is kept here.
    CScalerCache::Instance().Release(m_colourScaler);
    av_frame_free(&m_planes);
    if (!HaveFrame(into, size, source.format))
        return false;
    Source planes = source;
    const auto format = static_cast<AVPixelFormat>(source.format);
    const bool planar420 = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    if (planar420 && !HalveWhileLarge(planes, size, into))
        return false;
    // Otherwise swscale fills the frame, even when source and target sizes are equal.
    if (planes.planes[0] == into->data[0])
        return true; // the last halving wrote it
    return ScalePlanesInto(planes, into);
}

bool CFrameScaler::Prepare(const Source& source, QSize size, const int color[4])
{
    m_ownPlanes = false;
    Source planes = source;
    const auto format = static_cast<AVPixelFormat>(source.format);
    const bool planar420 = format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P;
    if (planar420 && !HalveWhileLarge(planes, size))
        return false;
    if (planar420 && QSize(planes.width, planes.height) != size) {
        if (!ScalePlanes(planes, size))
            return false;
    } else {
        // A tile sized to its picture (or to its halves) keeps no planes.
        CScalerCache::Instance().Release(m_planeScaler);
        av_frame_free(&m_planes);
    }
    // False when nothing was reduced; Scale then reads the source passed to it.
    m_ownPlanes = planes.planes[0] != source.planes[0];
    m_prepared = planes;
    // After the 4:2:0 steps both sizes are equal and this scaler only converts; for other formats
    // it also resizes.
    const CScalerCache::Shape shape{planes.width,  planes.height,   planes.format, size.width(),
                                    size.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR};
    bool made = false;
    if (!Hold(m_colourScaler, made, shape))
        return false;
    // Another scaler of this thread may have left its own colour on the shared context.
    CScalerCache::Entry& entry = *m_colourScaler;
    if (entry.coloured && std::equal(color, color + 4, entry.color))
        return true;
    ApplyScalerColor(entry.context, color);
    entry.coloured = true;
    std::copy(color, color + 4, entry.color);
    return true;
}

// `target` needs room for the size given to Prepare, at four bytes a pixel. When Prepare made its
// own planes, `source` is ignored.
void CFrameScaler::Scale(const Source& source, uint8_t* target, int stride)
{
    if (!m_colourScaler)
        return;
    const Source& from = m_ownPlanes ? m_prepared : source;
    uint8_t* planes[4] = {target, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(m_colourScaler->context, from.planes, from.strides, 0, from.height, planes, strides);
}
