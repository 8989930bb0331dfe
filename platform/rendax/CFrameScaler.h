// Scales a decoded picture, or the part of it a tile shows, to 32-bit colour at a given size,
// with the tile's brightness, contrast and saturation. The decode thread uses one to fill a
// tile's picture; a view uses one to scale straight into the image its widget is painted in.
// A decode thread's scalers share their contexts with its other ports' of the same shape.
#ifndef RENDAX_CFRAMESCALER_H
#define RENDAX_CFRAMESCALER_H

#include "CScalerCache.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>

struct AVFrame;
struct SwsContext;

class CFrameScaler {
public:
    // The planes of the part of a picture that is scaled.
    struct Source {
        const uint8_t* planes[4] = {};
        int strides[4] = {};
        int width = 0;
        int height = 0;
        int format = -1;   // AVPixelFormat
    };

    // `shared`: the context comes from the calling thread's shared ones (CScalerCache); every
    // call is then made on that thread, and Free (or the destructor) lets it go.
    explicit CFrameScaler(bool shared = false) : m_shared(shared) {}
    ~CFrameScaler();
    CFrameScaler(const CFrameScaler&) = delete;
    CFrameScaler& operator=(const CFrameScaler&) = delete;

    // The planes of `part` of `frame`; `part` on even coordinates lines the chroma planes up.
    // False for a frame of no known format or a part outside it.
    static bool Cut(const AVFrame* frame, const QRect& part, Source& source);
    // The width the scaler writes for a picture `fitted` from a part `width` wide: swscale's
    // vector paths take even widths only (an odd one costs three times the scale), so it writes
    // one column more than an odd fitted width, and the picture shown keeps the fitted width.
    static QSize Written(int width, QSize fitted);
    // swscale writes the rows of its 32-bit colour in whole blocks (8 pixels when it scales,
    // 16 when it only converts): a row of `width` pixels takes this many in the target, the
    // last ones beyond the picture written over.
    static int RowReach(int width) { return (width + 15) & ~15; }
    // An image for a picture `size` large whose rows hold `rowPixels` and a spare row after
    // them, for the scaler's whole blocks; `canvas` itself when it is one already and its only
    // holder, else a new one put in its place. Null when it cannot be had.
    static QImage& Canvas(QImage& canvas, QSize size, int rowPixels);

    // Makes the scaler from `source` to `size` ready, with the colour settings (0-128, neutral
    // 64: brightness, contrast, saturation, hue). False when it cannot be made.
    // A 4:2:0 picture of another size is taken in two steps: its planes scaled as they are
    // into a picture of `size` the scaler keeps, then converted to colour without scaling.
    // swscale's scaler writing colour costs nearly twice that (its vector paths write planes,
    // and only the plain conversion has them for colour). A decode thread's port hands its
    // shared scaler planes of the size already, scaled with contexts the thread's ports share.
    bool Prepare(const Source& source, QSize size, const int color[4]);
    // Writes the prepared picture at `target`: `stride` bytes a row, RowReach(size.width())
    // pixels of each row written.
    void Scale(const Source& source, uint8_t* target, int stride);
    // Frees the scaler; the next Prepare makes a new one.
    void Free();

private:
    SwsContext* Context() const { return m_entry ? m_entry->context : m_context; }
    bool PrepareShared(const Source& source, QSize size, const int color[4]);
    // The planes step for `source` to `size`; false when the picture goes in one step.
    bool PreparePlanes(const Source& source, QSize size);

    const bool m_shared;
    CScalerCache::Entry* m_entry = nullptr;   // the shared context held
    SwsContext* m_context = nullptr;          // the scaler's own, when not shared
    const SwsContext* m_coloured = nullptr;   // the context the colour below was set on
    int m_color[4] = {};
    // The planes step of a scaler of its own: its context and the planes it writes, which the
    // colour context above converts.
    SwsContext* m_planeScaler = nullptr;
    AVFrame* m_planes = nullptr;
    bool m_twoSteps = false;
};

#endif
