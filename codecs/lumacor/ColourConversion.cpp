/*
 * Turns a decoded picture with half-size chroma planes into the output format a caller asks for:
 * RGB in 16, 24 or 32 bits, packed 4:2:2, planar, or just pointers to the planes. ImageConvertOut
 * splits the format into a code and a flip bit, passes a flip on as a negative height, and calls
 * the converter through g_reconstruction. The RGB converters share one walk over 2 x 2 areas and
 * differ only in the writer that stores a pixel. They read lookup tables that FillColourConverters
 * builds, so it has to run before the first conversion.
 */
#include "ColourConversion.h"

#include "ImagePlanes.h"

#include <cstring>
#include <initializer_list>

namespace lumacor {
namespace {

// Products in 13-bit fixed point (8192 is 1.0), already offset by 16 for luma and 128 for chroma,
// so that a pixel costs only additions and a shift. They are zero until BuildTables runs.
int32_t g_tableY[256];
int32_t g_tableBCb[256];
int32_t g_tableGCb[256];
int32_t g_tableGCr[256];
int32_t g_tableRCr[256];

inline int32_t Clamp255(int32_t v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

void BuildTables()
{
    for (int32_t i = 0; i < 256; ++i) {
        // 9535 / 8192 is about 1.164, which stretches luma 16..235 to nearly the full range: 235
        // gives 9535 * 219 = 2088165, and >> 13 makes that 254.
        g_tableY[i] = 9535 * (i - 16);
        g_tableBCb[i] = 16531 * (i - 128);
        g_tableGCb[i] = 3203 * (i - 128);
        g_tableGCr[i] = 6660 * (i - 128);
        g_tableRCr[i] = 13074 * (i - 128);
    }
}

// Source row pointers with the flip applied; the destination is always top-down.
struct SourceWalk {
    // Rows are reached as start + row * step; the steps are negative for a flipped picture, so the
    // loops need no case for it.
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
    int32_t yStep;
    int32_t cStep;
    int32_t height;
};

// A negative height asks for a flip: the walk starts at the last row of each plane and steps
// backwards. For -4 it starts at luma row 3 and chroma row 1, so the first output pair takes luma
// rows 3 and 2 with the chroma row they share.
SourceWalk Walk(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t yStride, int32_t cStride, int32_t height)
{
    if (height >= 0) {
        return {y, u, v, yStride, cStride, height};
    }
    const int32_t h = -height;
    // A height of 1 would give row -1 here, so the result is held at 0.
    const int32_t lastChromaRow = h / 2 - 1 < 0 ? 0 : h / 2 - 1;
    return {y + static_cast<ptrdiff_t>(h - 1) * yStride,
            u + static_cast<ptrdiff_t>(lastChromaRow) * cStride,
            v + static_cast<ptrdiff_t>(lastChromaRow) * cStride,
            -yStride,
            -cStride,
            h};
}

// Components before clamping: they can lie below 0 or above 255, and each writer clamps them when
// it stores.
struct Rgb {
    int32_t r, g, b;
};

// The green term is subtracted because both of its chroma factors are kept positive in the tables.
// The shift comes after the sum, so the fractions of luma and chroma are added before they are cut
// off.
inline Rgb Pixel(int32_t yy, int32_t rTerm, int32_t gTerm, int32_t bTerm)
{
    const int32_t l = g_tableY[yy];
    return {(l + rTerm) >> 13, (l - gTerm) >> 13, (l + bTerm) >> 13};
}

// Walks every 2 x 2 area and hands its four pixels to the writer.
template <typename Writer>
void ConvertRgb(uint8_t* dst, int32_t dstStride, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t yStride,
                int32_t cStride, int32_t width, int32_t height, Writer&& write)
{
    const SourceWalk w = Walk(y, u, v, yStride, cStride, height);
    // Only whole pairs of rows and columns are converted: with an odd width or height the last
    // column or row of the destination is left unwritten.
    for (int32_t pair = 0; pair < w.height / 2; ++pair) {
        const uint8_t* y0 = w.y + static_cast<ptrdiff_t>(2 * pair) * w.yStep;
        const uint8_t* y1 = y0 + w.yStep;
        const uint8_t* cb = w.u + static_cast<ptrdiff_t>(pair) * w.cStep;
        const uint8_t* cr = w.v + static_cast<ptrdiff_t>(pair) * w.cStep;
        write.BeginPair();
        for (int32_t x = 0; x < width / 2; ++x) {
            // One chroma sample serves four pixels, so its three terms are worked out once per
            // area.
            const int32_t rTerm = g_tableRCr[cr[x]];
            const int32_t gTerm = g_tableGCb[cb[x]] + g_tableGCr[cr[x]];
            const int32_t bTerm = g_tableBCb[cb[x]];
            // Within each row the left pixel has to be written before the right one, since the
            // 16-bit writer carries its rounding error from one call to the next.
            write(dst, dstStride, 2 * pair, 2 * x, Pixel(y0[2 * x], rTerm, gTerm, bTerm));
            write(dst, dstStride, 2 * pair, 2 * x + 1, Pixel(y0[2 * x + 1], rTerm, gTerm, bTerm));
            write(dst, dstStride, 2 * pair + 1, 2 * x, Pixel(y1[2 * x], rTerm, gTerm, bTerm));
            write(dst, dstStride, 2 * pair + 1, 2 * x + 1, Pixel(y1[2 * x + 1], rTerm, gTerm, bTerm));
        }
    }
}

struct Bgr24Writer {
    void BeginPair() {}
    void operator()(uint8_t* dst, int32_t stride, int32_t row, int32_t col, Rgb p) const
    {
        // The stride counts pixels, not bytes: it is scaled by the pixel size together with the
        // column.
        uint8_t* o = dst + (static_cast<ptrdiff_t>(row) * stride + col) * 3;
        o[0] = static_cast<uint8_t>(Clamp255(p.b));
        o[1] = static_cast<uint8_t>(Clamp255(p.g));
        o[2] = static_cast<uint8_t>(Clamp255(p.r));
    }
};

struct Rgb32Writer {
    void BeginPair() {}
    void operator()(uint8_t* dst, int32_t stride, int32_t row, int32_t col, Rgb p) const
    {
        uint8_t* o = dst + (static_cast<ptrdiff_t>(row) * stride + col) * 4;
        o[0] = static_cast<uint8_t>(Clamp255(p.b));
        o[1] = static_cast<uint8_t>(Clamp255(p.g));
        o[2] = static_cast<uint8_t>(Clamp255(p.r));
        o[3] = 0;
    }
};

// 16-bit output with per-row error diffusion: each row of a pair carries the low
// three bits of the previous pixel's components into the next one.
template <bool Green6>
struct Rgb16Writer {
    // One set of components per row of the pair, because the walk alternates between the two rows
    // inside each area.
    int32_t carry[2][3] = {};
    // Clearing here keeps the error at the end of one pair from reaching the start of the next.
    void BeginPair() { std::memset(carry, 0, sizeof(carry)); }
    void operator()(uint8_t* dst, int32_t stride, int32_t row, int32_t col, Rgb p)
    {
        int32_t* c = carry[row & 1];
        // A constant red of 12 shows the effect: the first pixel stores 12 >> 3 = 1 and leaves 4,
        // the next has 16 and stores 2, leaving 0, so the average stays 1.5 steps. The mask also
        // gives 0 to 7 for a negative sum.
        const int32_t r = p.r + (c[0] & 7);
        const int32_t g = p.g + (c[1] & 7);
        const int32_t b = p.b + (c[2] & 7);
        // The sum is kept whole and unclamped; the mask is applied when the next pixel reads it.
        c[0] = r;
        c[1] = g;
        c[2] = b;
        uint16_t word;
        if (Green6) {
            word = static_cast<uint16_t>(((Clamp255(r) >> 3) << 11) | ((Clamp255(g) >> 2) << 5) | (Clamp255(b) >> 3));
        } else {
            word = static_cast<uint16_t>(((Clamp255(r) >> 3) << 10) | ((Clamp255(g) >> 3) << 5) | (Clamp255(b) >> 3));
        }
        uint8_t* o = dst + (static_cast<ptrdiff_t>(row) * stride + col) * 2;
        // Stored byte by byte, low byte first, whatever the byte order of the host or the
        // alignment of the destination.
        o[0] = static_cast<uint8_t>(word & 0xFF);
        o[1] = static_cast<uint8_t>(word >> 8);
    }
};

void YuvToBgr24(uint8_t* dst, int32_t ds, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t ys, int32_t cs,
                int32_t w, int32_t h)
{
    ConvertRgb(dst, ds, y, u, v, ys, cs, w, h, Bgr24Writer{});
}

void YuvToRgb32(uint8_t* dst, int32_t ds, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t ys, int32_t cs,
                int32_t w, int32_t h)
{
    ConvertRgb(dst, ds, y, u, v, ys, cs, w, h, Rgb32Writer{});
}

void YuvToRgb555(uint8_t* dst, int32_t ds, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t ys, int32_t cs,
                 int32_t w, int32_t h)
{
    ConvertRgb(dst, ds, y, u, v, ys, cs, w, h, Rgb16Writer<false>{});
}

void YuvToRgb565(uint8_t* dst, int32_t ds, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t ys, int32_t cs,
                 int32_t w, int32_t h)
{
    ConvertRgb(dst, ds, y, u, v, ys, cs, w, h, Rgb16Writer<true>{});
}

// Two pixels become four bytes with one pair of chroma samples, and each chroma row is used for
// two output rows. `ds` counts pixels, hence the factor of 2. Swapping the `u` and `v` arguments
// gives the format with the chroma order reversed.
template <bool ChromaFirst>
void PackedYuv(uint8_t* dst, int32_t ds, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t ys, int32_t cs,
               int32_t w, int32_t h)
{
    const SourceWalk walk = Walk(y, u, v, ys, cs, h);
    for (int32_t row = 0; row < walk.height; ++row) {
        const uint8_t* yr = walk.y + static_cast<ptrdiff_t>(row) * walk.yStep;
        const uint8_t* ur = walk.u + static_cast<ptrdiff_t>(row / 2) * walk.cStep;
        const uint8_t* vr = walk.v + static_cast<ptrdiff_t>(row / 2) * walk.cStep;
        uint8_t* o = dst + static_cast<ptrdiff_t>(row) * ds * 2;
        for (int32_t x = 0; x < w / 2; ++x, o += 4) {
            if (ChromaFirst) {
                o[0] = ur[x];
                o[1] = yr[2 * x];
                o[2] = vr[x];
                o[3] = yr[2 * x + 1];
            } else {
                o[0] = yr[2 * x];
                o[1] = ur[x];
                o[2] = yr[2 * x + 1];
                o[3] = vr[x];
            }
        }
    }
}

void YuvToPlanar(uint8_t* dst, int32_t ds, const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t ys, int32_t cs,
                 int32_t w, int32_t h)
{
    if (h < 0) {
        h = -h; // the planar copy has no flipped form: it copies top-down
    }
    uint8_t* o = dst;
    for (int32_t row = 0; row < h; ++row, o += ds) {
        std::memcpy(o, y + static_cast<ptrdiff_t>(row) * ys, static_cast<size_t>(w));
    }
    // `o` now stands just past the luma rows, and the chroma planes follow without a gap at half
    // the stride. For a stride of 352 and 288 rows they start at bytes 101376 and 126720.
    const int32_t cds = ds >> 1;
    for (const uint8_t* plane : {u, v}) {
        for (int32_t row = 0; row < h / 2; ++row, o += cds) {
            std::memcpy(o, plane + static_cast<ptrdiff_t>(row) * cs, static_cast<size_t>(w >> 1));
        }
    }
}

} // namespace

// Can be called again without harm to the lookup tables, as they are filled with the same values
// each time.
void FillColourConverters(ReconstructionTable& table)
{
    BuildTables();
    table.yuvToBgr24 = YuvToBgr24;
    table.yuvToPlanar = YuvToPlanar;
    table.yuvToYuyv = PackedYuv<false>;
    table.yuvToUyvy = PackedYuv<true>;
    table.yuvToRgb555 = YuvToRgb555;
    table.yuvToRgb565 = YuvToRgb565;
    table.yuvToRgb32 = YuvToRgb32;
}

// Answers 0 when the format is known and -1, with nothing written, when it is not. The chroma
// stride is taken as half of `lumaStride`, so the source planes have to be laid out that way.
int32_t ImageConvertOut(const ImagePlanes& source, int32_t width, int32_t height, int32_t lumaStride, void* destination,
                        int32_t destinationStride, int32_t format)
{
    // The top bit is tested and removed as unsigned, so the switch sees the same code with or
    // without a flip.
    const bool flip = (static_cast<uint32_t>(format) & 0x80000000u) != 0;
    const int32_t code = static_cast<int32_t>(static_cast<uint32_t>(format) & 0x7FFFFFFFu);
    const int32_t h = flip ? -height : height;
    const int32_t cs = lumaStride / 2;
    auto* dst = static_cast<uint8_t*>(destination);
    const ReconstructionTable& t = g_reconstruction;
    switch (code) {
    case kFormatBgr24:
        t.yuvToBgr24(dst, destinationStride, source.y, source.u, source.v, lumaStride, cs, width, h);
        return 0;
    case kFormatPlanarYuv:
        t.yuvToPlanar(dst, destinationStride, source.y, source.u, source.v, lumaStride, cs, width, h);
        return 0;
    case kFormatPlanarYvu:
        // The converter writes its first chroma argument first, so passing `v` before `u` is all
        // this order needs.
        t.yuvToPlanar(dst, destinationStride, source.y, source.v, source.u, lumaStride, cs, width, h);
        return 0;
    case kFormatYuyv:
        t.yuvToYuyv(dst, destinationStride, source.y, source.u, source.v, lumaStride, cs, width, h);
        return 0;
    case kFormatYvyu:
        t.yuvToYuyv(dst, destinationStride, source.y, source.v, source.u, lumaStride, cs, width, h);
        return 0;
    case kFormatUyvy:
        t.yuvToUyvy(dst, destinationStride, source.y, source.u, source.v, lumaStride, cs, width, h);
        return 0;
    case kFormatRgb555:
        t.yuvToRgb555(dst, destinationStride, source.y, source.u, source.v, lumaStride, cs, width, h);
        return 0;
    case kFormatRgb565:
        t.yuvToRgb565(dst, destinationStride, source.y, source.u, source.v, lumaStride, cs, width, h);
        return 0;
    case kFormatRgb32:
        t.yuvToRgb32(dst, destinationStride, source.y, source.u, source.v, lumaStride, cs, width, h);
        return 0;
    case kFormatPlanes: {
        // Here the destination is a PlaneOutput, not a pixel buffer. No pixels are copied: the
        // pointers lead into the source planes and are good only as long as those are, and the
        // flip bit and size have no effect.
        auto* out = static_cast<PlaneOutput*>(destination);
        out->y = source.y;
        out->u = source.u;
        out->v = source.v;
        out->yStride = lumaStride;
        out->cStride = cs;
        return 0;
    }
    case kFormatNone:
    case kFormatNoneAlt:
        return 0;
    default:
        return -1;
    }
}

} // namespace lumacor
