// Scales a decoded picture, or the part of it a tile shows, to 32-bit colour at a given size,
// with the tile's brightness, contrast and saturation. The decode thread uses one to fill a
// tile's picture; a view uses one to scale straight into the image its widget is painted in.
// Both take the same steps with the same contexts' settings, so a tile shows the same pixels
// whichever thread scaled them. A thread's scalers share their contexts with its others of
// the same shape.
#ifndef RENDAX_CFRAMESCALER_H
#define RENDAX_CFRAMESCALER_H

#include "CScalerCache.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>

struct AVFrame;
struct SwsContext;

class CFrameScaler
{
public:
    // The planes of the part of a picture that is scaled.
    struct Source {
        const uint8_t* planes[4] = {};
        int strides[4] = {};
        int width = 0;
        int height = 0;
        int format = -1; // AVPixelFormat
    };

    CFrameScaler() = default;
    ~CFrameScaler();
    CFrameScaler(const CFrameScaler&) = delete;
    CFrameScaler& operator=(const CFrameScaler&) = delete;

    // The planes of `part` of `frame`; `part` on even coordinates lines the chroma planes up.
    // False for a frame of no known format or a part outside it.
    static bool Cut(const AVFrame* frame, const QRect& part, Source& source);
    // The size the scaler writes for a picture `fitted` from a `part` of another size: swscale's
    // vector paths take even widths only (an odd one costs three times the scale), and its fast
    // colour converter even heights only (an odd one costs five times), so it writes one column
    // more than an odd fitted width and one row more than an odd fitted height. The picture
    // shown keeps the fitted size.
    static QSize Written(QSize part, QSize fitted);
    // The size at which `part` of `frame` is shown: its pixels stretched by the frame's sample
    // aspect ratio (wider, or taller when the pixels are narrow, so that no detail is lost);
    // the part itself when the frame tells no ratio.
    static QSize Shown(QSize part, const AVFrame* frame);
    // swscale writes the rows of its 32-bit colour in whole blocks (8 pixels when it scales,
    // 16 when it only converts): a row of `width` pixels takes this many in the target, the
    // last ones beyond the picture written over.
    static int RowReach(int width) { return (width + 15) & ~15; }
    // An image for a picture `size` large whose rows hold `rowPixels` and a spare row after
    // them, for the scaler's whole blocks and the row it writes below an odd height; `canvas`
    // itself when it is one already and its only holder, else a new one put in its place. Null
    // when it cannot be had.
    static QImage& Canvas(QImage& canvas, QSize size, int rowPixels);

    // Makes the scaler from `source` to `size` ready, with the colour settings (0-128, neutral
    // 64: brightness, contrast, saturation, hue), and takes every step but the last one. False
    // when it cannot be made.
    // A 4:2:0 picture of another size is taken in steps: halved by 2 x 2 means while it is
    // still at least twice the size each way (swscale's shrinker filters every row of the
    // source), its planes then scaled as they are into a picture of `size` the scaler keeps,
    // and that converted to colour without scaling: swscale's scaler writing colour costs
    // nearly twice that (its vector paths write planes, and only the plain conversion has them
    // for colour). Any other picture goes in one step.
    bool Prepare(const Source& source, QSize size, const int color[4]);
    // The same steps for a tile whose view converts the picture to colour as it paints it: the
    // picture is shrunk into the planes of `into` (a frame nobody else holds) at `size`, in
    // `source`'s format, halved first while large, the last halving or the scale writing
    // straight into it. `into` is given planes of `size` unless it has them. Nothing of the
    // colour step is kept. False, with `into` left as it may be, when it cannot be made.
    bool PreparePlanes(const Source& source, QSize size, AVFrame* into);
    // Writes the prepared picture at `target`: size.height() rows of `stride` bytes,
    // RowReach(size.width()) pixels of each row written. `source` is the one Prepare was given, its planes unchanged.
    void Scale(const Source& source, uint8_t* target, int stride);
    // Lets the contexts and pictures go; the next Prepare makes them again.
    void Free();

private:
    // Holds the calling thread's context of `shape` in `held`, in place of the one held before.
    // Contexts come from the thread's shared ones: the ports of a decode thread scaling
    // pictures of one size to tiles of one size, or the views the GUI thread paints, use one
    // each; every call is made on that thread (Free may come from any).
    static bool Hold(CScalerCache::Entry*& held, bool& made, const CScalerCache::Shape& shape);
    // Halves `planes` into m_halved while they are at least twice `size` each way; false when
    // no room for the halves can be had. With `last`, the halving that gives `size` itself
    // writes there instead.
    bool HalveWhileLarge(Source& planes, QSize size, AVFrame* last = nullptr);
    // Scales `planes` as they are into `into` at its size.
    bool ScalePlanesInto(const Source& planes, AVFrame* into);
    // Scales `planes` as they are into m_planes of `size`, and points them there.
    bool ScalePlanes(Source& planes, QSize size);

    CScalerCache::Entry* m_planeScaler = nullptr;
    CScalerCache::Entry* m_colourScaler = nullptr;
    // The plane scaler was made for this scaler: the pages it never writes go back after its
    // first picture.
    bool m_planeScalerMade = false;
    AVFrame* m_halved = nullptr;
    AVFrame* m_planes = nullptr;
    // What the last step converts when it is not the source itself: the halved or scaled planes.
    Source m_prepared;
    bool m_ownPlanes = false;
};

#endif
