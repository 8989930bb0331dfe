// A tile that scales the decoded frame itself while it paints, straight into the window's
// image: the same pixels as a picture scaled beforehand, the frame kept from the decoder while
// it is held, and the ways back to an ordinary paint where the window's image cannot take it.
#include "CFrameScaler.h"
#include "CRendaxView.h"
#include "CScalerCache.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

const QColor kPageColour(40, 90, 160);
const QPoint kTilePlace(37, 21);
const QSize kDecoded(352, 288);
const int kNeutral[4] = {64, 64, 64, 64};

void RunPaintEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool WaitForPaints(const std::function<bool()>& done)
{
    return waitUntil(done);
}

struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

// A decoded 4:2:0 picture with fine detail in every plane, so a pixel out of place shows.
Frame DecodedFrame(int shade = 0, QSize size = kDecoded)
{
    Frame frame(av_frame_alloc());
    frame->width = size.width();
    frame->height = size.height();
    frame->format = 0; // AV_PIX_FMT_YUV420P
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x)
            frame->data[0][y * frame->linesize[0] + x] =
                static_cast<uint8_t>((x * 3 + y * 5 + shade + ((x ^ y) & 8) * 8) & 255);
    }
    for (int y = 0; y < frame->height / 2; ++y) {
        for (int x = 0; x < frame->width / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] = static_cast<uint8_t>(64 + x);
            frame->data[2][y * frame->linesize[2] + x] = static_cast<uint8_t>(200 - y);
        }
    }
    return frame;
}

// The picture the decode thread scales for a tile of `tile` (fitted, with the scaler's own
// even width), as it hands it to the link.
QImage ScaledBeforehand(const AVFrame* frame, QSize tile)
{
    const QSize decoded(frame->width, frame->height);
    const QSize fitted = decoded.scaled(tile, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QSize written = CFrameScaler::Written(decoded, fitted);
    CFrameScaler scaler;
    CFrameScaler::Source source;
    QImage picture;
    if (!CFrameScaler::Cut(frame, QRect(QPoint(0, 0), decoded), source) || !scaler.Prepare(source, written, kNeutral)
        || CFrameScaler::Canvas(picture, fitted, written.width()).isNull())
        return QImage();
    scaler.Scale(source, picture.bits(), static_cast<int>(picture.bytesPerLine()));
    return picture;
}

// A window with one native tile in it, bound to a link as a port binds the tile it plays in.
class TileWindow
{
public:
    explicit TileWindow(QSize tileSize) : window(new QWidget)
    {
        window->resize(tileSize + QSize(90, 60));
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, kPageColour);
        window->setPalette(palette);
        tile = new QWidget(window.get());
        tile->setGeometry(QRect(kTilePlace, tileSize));
        tile->winId();
        window->show();
        link = CViewLink::Attach(static_cast<uint64_t>(tile->winId()));
    }
    ~TileWindow()
    {
        CViewLink::Detach(link);
        RunPaintEvents();
    }
    bool Bound()
    {
        return link && WaitForPaints([&] { return link->TargetSize() == tile->size(); });
    }
    bool ShowFrame(const AVFrame* frame)
    {
        return Shown([&] { return link->KeepFrame(frame, QRect(0, 0, frame->width, frame->height), kNeutral); });
    }
    bool ShowPicture(const QImage& picture)
    {
        return Shown([&] { return link->Keep(picture); });
    }
    // Planes a decode thread shrank for the tile, shown at `fitted`.
    bool ShowPlanes(const AVFrame* planes, QSize fitted)
    {
        return Shown(
            [&] { return link->KeepFrame(planes, QRect(0, 0, planes->width, planes->height), kNeutral, fitted); });
    }
    // What the window's image holds now, as it is put on the screen.
    QImage OnScreen() const
    {
        QPaintDevice* device = window->backingStore() ? window->backingStore()->paintDevice() : nullptr;
        return device && device->devType() == QInternal::Image ? static_cast<QImage*>(device)->copy() : QImage();
    }

    std::unique_ptr<QWidget> window;
    QWidget* tile = nullptr;
    std::shared_ptr<CViewLink> link;

private:
    bool Shown(const std::function<bool()>& keep)
    {
        const uint32_t drawn = link->PicturesDrawn();
        if (keep())
            link->AskRepaint();
        return WaitForPaints([&] { return link->PicturesDrawn() > drawn; });
    }
};

QImage Opaque(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// `inPlace` painted what it shows straight into its window's image, and the window shows what
// a tile of its size shows with `frame` scaled to colour beforehand by the decode thread. The
// scaler's blocks past the picture's right edge, and the row it writes below an odd height,
// leave the window as it was.
void ExpectShownAsScaledBeforehand(TileWindow& inPlace, const AVFrame* frame)
{
    TileWindow beforehand(inPlace.tile->size());
    ASSERT_TRUE(beforehand.Bound());
    ASSERT_TRUE(beforehand.ShowPicture(ScaledBeforehand(frame, inPlace.tile->size())));
    EXPECT_EQ(inPlace.link->PicturesDrawnInPlace(), inPlace.link->PicturesDrawn());
    const QImage shown = inPlace.OnScreen();
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(Opaque(shown) == Opaque(beforehand.OnScreen()));
    const QRect tile = inPlace.tile->geometry();
    for (int y = tile.top(); y <= tile.bottom(); y += 7)
        ASSERT_EQ(shown.pixelColor(tile.right() + 1, y), kPageColour) << "row " << y;
    for (int x = tile.left(); x <= tile.right() + 16; ++x)
        ASSERT_EQ(shown.pixelColor(x, tile.bottom() + 1), kPageColour) << "column " << x;
}

} // namespace

// Tiles as the layouts make them: maximised (odd and even widths and heights), a quarter of the
// page, a little larger than the picture, the picture's own size (converted, not scaled, in
// blocks of 16 pixels), and a tall one with bars above and below. The frame scaled in place shows
// what the decode thread's picture showed, bars and the window around the tile included.
TEST(RendaxPaintScale, AFrameScaledInPlaceShowsThePixelsOfThePictureScaledBeforehand)
{
    const struct {
        QSize decoded;
        QSize tile;
    } cases[] = {
        {kDecoded, {1107, 906}},  {kDecoded, {1108, 906}}, {kDecoded, {1106, 905}},
        {kDecoded, {690, 394}},   {kDecoded, {353, 289}},  {kDecoded, {352, 288}},
        {{354, 288}, {354, 288}}, {kDecoded, {705, 577}},  {kDecoded, {401, 700}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(testing::Message() << one.decoded.width() << "x" << one.decoded.height() << " in "
                                        << one.tile.width() << "x" << one.tile.height());
        const Frame frame = DecodedFrame(0, one.decoded);
        ASSERT_TRUE(frame);
        TileWindow inPlace(one.tile);
        ASSERT_TRUE(inPlace.Bound());
        ASSERT_TRUE(inPlace.ShowFrame(frame.get()));
        ExpectShownAsScaledBeforehand(inPlace, frame.get());
    }
}

// A wall's tiles (a page of 16 and of 64, a quarter of the picture reached by halving alone,
// halvings then a shrink, odd sizes, a tile with bars beside): the decode thread shrinks the
// planes for the tile, and the view converts them to colour straight into the window's image,
// with no tile-sized colour picture in between. The window shows what the decode thread's
// picture scaled to colour showed, and nothing beside the tile is written.
TEST(RendaxPaintScale, ShrunkPlanesAreConvertedIntoTheWindowWithThePixelsOfThePictureScaledBeforehand)
{
    const struct {
        QSize decoded;
        QSize tile;
    } cases[] = {
        {kDecoded, {390, 218}},   {kDecoded, {195, 108}}, {kDecoded, {176, 144}}, {{704, 576}, {176, 144}},
        {{704, 576}, {300, 240}}, {kDecoded, {235, 192}}, {kDecoded, {99, 81}},   {kDecoded, {401, 120}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(testing::Message() << one.decoded.width() << "x" << one.decoded.height() << " in "
                                        << one.tile.width() << "x" << one.tile.height());
        const Frame frame = DecodedFrame(0, one.decoded);
        ASSERT_TRUE(frame);
        const QSize fitted = one.decoded.scaled(one.tile, Qt::KeepAspectRatio);
        CFrameScaler shrinker;
        CFrameScaler::Source source;
        const Frame planes(av_frame_alloc());
        ASSERT_TRUE(CFrameScaler::Cut(frame.get(), QRect(QPoint(0, 0), one.decoded), source));
        ASSERT_TRUE(shrinker.PreparePlanes(source, CFrameScaler::Written(one.decoded, fitted), planes.get()));
        TileWindow inPlace(one.tile);
        ASSERT_TRUE(inPlace.Bound());
        ASSERT_TRUE(inPlace.ShowPlanes(planes.get(), fitted));
        ExpectShownAsScaledBeforehand(inPlace, frame.get());
    }
}

// The link holds a reference to the frame it shows: the decoder, which writes only into frames
// nobody else holds, leaves it alone until a newer one takes its place, and no paint keeps one.
TEST(RendaxPaintScale, TheFrameShownIsNotWrittenByTheDecoderUntilANewerOneReplacesIt)
{
    const Frame first = DecodedFrame(0);
    const Frame second = DecodedFrame(100);
    TileWindow window(QSize(704, 576));
    ASSERT_TRUE(window.Bound());
    ASSERT_TRUE(window.ShowFrame(first.get()));
    EXPECT_FALSE(av_frame_is_writable(first.get()));
    window.tile->repaint();
    EXPECT_FALSE(av_frame_is_writable(first.get()));

    ASSERT_TRUE(window.ShowFrame(second.get()));
    EXPECT_TRUE(av_frame_is_writable(first.get()));
    EXPECT_FALSE(av_frame_is_writable(second.get()));
    window.link->DropPicture();
    EXPECT_TRUE(av_frame_is_writable(second.get()));
}

// A tile that scaled frames while it painted and is then handed the decode thread's pictures
// (a maximised tile put back into a wall) keeps neither planes nor contexts for its old size.
TEST(RendaxPaintScale, ATileShownScaledPicturesAgainLetsItsScalerGo)
{
    const Frame frame = DecodedFrame();
    TileWindow window(QSize(704, 576));
    ASSERT_TRUE(window.Bound());
    ASSERT_TRUE(window.ShowFrame(frame.get()));
    EXPECT_EQ(CScalerCache::Instance().Count(), 2u); // the planes' and the colour's
    ASSERT_TRUE(window.ShowPicture(ScaledBeforehand(frame.get(), QSize(176, 144))));
    EXPECT_EQ(CScalerCache::Instance().Count(), 0u);
}

// Where the window's image cannot take the frame the tile paints it through a picture of its
// own, with the same pixels: into a pixmap (a grab of the tile), and a paint clipped to a part
// of the tile (a child repainted over it). Rendered into an image at an offset, the frame is
// scaled in place again, and nothing beside the tile is written.
TEST(RendaxPaintScale, ATileFallsBackWhereTheImageCannotTakeTheFrame)
{
    const Frame frame = DecodedFrame();
    const QSize size(1107, 906);
    TileWindow window(size);
    ASSERT_TRUE(window.Bound());
    ASSERT_TRUE(window.ShowFrame(frame.get()));
    const QRect tile = window.tile->geometry();
    const QImage onScreen = Opaque(window.OnScreen().copy(tile));

    const uint32_t inPlace = window.link->PicturesDrawnInPlace();
    const uint32_t drawn = window.link->PicturesDrawn();
    EXPECT_TRUE(Opaque(window.tile->grab().toImage()) == onScreen);
    EXPECT_EQ(window.link->PicturesDrawn(), drawn + 1);
    EXPECT_EQ(window.link->PicturesDrawnInPlace(), inPlace);

    QWidget* child = new QWidget(window.tile);
    child->setGeometry(500, 400, 60, 30);
    child->show();
    RunPaintEvents();
    const uint32_t beforeClip = window.link->PicturesDrawn();
    const uint32_t inPlaceBeforeClip = window.link->PicturesDrawnInPlace();
    child->update();
    ASSERT_TRUE(WaitForPaints([&] { return window.link->PicturesDrawn() > beforeClip; }));
    EXPECT_EQ(window.link->PicturesDrawnInPlace(), inPlaceBeforeClip);
    EXPECT_TRUE(Opaque(window.OnScreen().copy(tile)) == onScreen);
    delete child;

    QImage rendered(size + QSize(40, 20), QImage::Format_RGB32);
    rendered.fill(Qt::red);
    const uint32_t inPlaceBeforeRender = window.link->PicturesDrawnInPlace();
    window.tile->render(&rendered, QPoint(10, 10));
    EXPECT_EQ(window.link->PicturesDrawnInPlace(), inPlaceBeforeRender + 1);
    EXPECT_TRUE(Opaque(rendered.copy(QRect(QPoint(10, 10), size))) == onScreen);
    for (int y = 0; y < rendered.height(); y += 5)
        ASSERT_EQ(rendered.pixelColor(10 + size.width(), y), QColor(Qt::red)) << "row " << y;
}

// A picture of odd height fills its tile: the scaler writes one row more, below the tile (the
// next widget or the window), which stays as it was. Where that row is not in the image the
// paint goes through a picture of its own and shows the same pixels.
TEST(RendaxPaintScale, TheRowWrittenBelowAnOddHeightLeavesWhatIsBelowTheTile)
{
    const Frame frame = DecodedFrame();
    for (const QSize size : {QSize(353, 289), QSize(1106, 905)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        TileWindow window(size);
        ASSERT_TRUE(window.Bound());
        ASSERT_TRUE(window.ShowFrame(frame.get()));

        QImage below(size + QSize(40, 20), QImage::Format_RGB32);
        below.fill(Qt::red);
        const uint32_t inPlace = window.link->PicturesDrawnInPlace();
        window.tile->render(&below, QPoint(10, 10));
        EXPECT_EQ(window.link->PicturesDrawnInPlace(), inPlace + 1);
        for (int x = 0; x < below.width(); ++x)
            ASSERT_EQ(below.pixelColor(x, 10 + size.height()), QColor(Qt::red)) << "column " << x;

        // The tile's last row is the image's last.
        QImage last(size + QSize(40, 10), QImage::Format_RGB32);
        last.fill(Qt::red);
        window.tile->render(&last, QPoint(10, 10));
        EXPECT_EQ(window.link->PicturesDrawnInPlace(), inPlace + 1);
        EXPECT_TRUE(Opaque(last.copy(QRect(QPoint(10, 10), size))) == Opaque(below.copy(QRect(QPoint(10, 10), size))));
    }
}
