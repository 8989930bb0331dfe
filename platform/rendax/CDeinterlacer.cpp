#include "CDeinterlacer.h"

#include <cstdint> // before FFmpeg's C headers, which want its integer-constant macros
#include <cstdio>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

bool CDeinterlacer::Wants(const AVFrame* picture) const { return m_graph || picture->interlaced_frame; }

void CDeinterlacer::Reset()
{
    avfilter_graph_free(&m_graph);
    m_source = nullptr;
    m_sink = nullptr;
    m_width = m_height = 0;
    m_format = -1;
}

bool CDeinterlacer::Open(const AVFrame* picture)
{
    Reset();
    m_graph = avfilter_graph_alloc();
    if (!m_graph)
        return false;
    // One thread: the port's decode thread does the work, as it does the decoding.
    m_graph->nb_threads = 1;
    const AVRational sar = picture->sample_aspect_ratio;
    char arguments[160];
    std::snprintf(arguments, sizeof arguments, "video_size=%dx%d:pix_fmt=%d:time_base=1/25:pixel_aspect=%d/%d",
                  picture->width, picture->height, picture->format, sar.num > 0 ? sar.num : 0,
                  sar.den > 0 ? sar.den : 1);
    AVFilterContext* yadif = nullptr;
    // A picture out for each picture in (mode 0), field order from the picture, and only the
    // pictures that say they are interlaced (deint 1).
    if (avfilter_graph_create_filter(&m_source, avfilter_get_by_name("buffer"), "in", arguments, nullptr, m_graph) < 0
        || avfilter_graph_create_filter(&yadif, avfilter_get_by_name("yadif"), "yadif", "mode=0:parity=-1:deint=1",
                                        nullptr, m_graph) < 0
        || avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, m_graph) < 0
        || avfilter_link(m_source, 0, yadif, 0) < 0 || avfilter_link(yadif, 0, m_sink, 0) < 0
        || avfilter_graph_config(m_graph, nullptr) < 0) {
        Reset();
        return false;
    }
    m_width = picture->width;
    m_height = picture->height;
    m_format = picture->format;
    return true;
}

bool CDeinterlacer::Send(AVFrame* picture)
{
    // A new size or format (the camera's setting changed) starts the filter afresh.
    if ((!m_graph || picture->width != m_width || picture->height != m_height || picture->format != m_format)
        && !Open(picture))
        return false;
    return av_buffersrc_add_frame_flags(m_source, picture, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0;
}

bool CDeinterlacer::Receive(AVFrame* out)
{
    return m_sink && av_buffersink_get_frame(m_sink, out) >= 0;
}
