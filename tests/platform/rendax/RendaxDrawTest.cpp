// The player drawing into real widgets, offscreen: what a grab of the widget shows, while
// playing and after stop, close or the widget's deletion.
#include "CRendaxTestStream.h"
#include "CombedPixels.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kDrawPool = 4096000;
const QColor kBackground(0, 96, 0);
const QColor kLabel(255, 0, 255);

QApplication& WidgetApplication()
{
    static int argc = 1;
    static char name[] = "rendax-draw-tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's thread storage must outlive the last worker thread.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

void ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool WaitForGui(const std::function<bool()>& done)
{
    return WaitFor(done, ProcessEvents);
}

// Names `widget` to the player as a live tile is named: by a surface number in its property, with
// no native window of its own.
uint64_t SurfaceHandle(QWidget* widget)
{
    static uint64_t next = uint64_t{1} << 40;
    widget->setProperty(RENDAX_SURFACE_PROPERTY, QVariant::fromValue<quint64>(++next));
    return next;
}

// A video window with a label over its top-left corner, on a plain green background.
class VideoWindow
{
public:
    VideoWindow(int width = 352, int height = 288) : widget((WidgetApplication(), new QWidget))
    {
        widget->resize(width, height);
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, kBackground);
        widget->setPalette(palette);
        label = new QLabel(QStringLiteral("Camera 1"), widget.get());
        label->setGeometry(0, 0, 80, 24);
        label->setAutoFillBackground(true);
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::Window, kLabel);
        label->setPalette(labelPalette);
        widget->show();
        ProcessEvents();
    }
    uint64_t Handle() const { return static_cast<uint64_t>(widget->winId()); }
    QImage Grab() const { return widget->grab().toImage(); }

    std::unique_ptr<QWidget> widget;
    QLabel* label = nullptr;
};

bool Near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

QObject* RepaintClock()
{
    return qApp->findChild<QObject*>(QStringLiteral("RendaxRepaintClock"), Qt::FindDirectChildrenOnly);
}

bool RepaintClockTicks()
{
    QObject* clock = RepaintClock();
    return clock && !QAbstractEventDispatcher::instance()->registeredTimers(clock).isEmpty();
}

// The clock does not tick and has rested a tick since its last pass: a picture marked now is
// repainted at once.
bool RepaintClockSleeps()
{
    QObject* clock = RepaintClock();
    if (!clock)
        return true;
    const qint64 now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return !RepaintClockTicks() && now >= clock->property("restsFromNs").toLongLong();
}

class RendaxDraw : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WidgetApplication();
        const unsigned char header = 0;
        ASSERT_EQ(Rendax_OpenStream(kPort, &header, 1, kDrawPool), 1);
    }
    void TearDown() override { Rendax_CloseStream(kPort); }
    uint32_t Drawn() { return Stats(kPort).picturesDrawn; }
    void ExpectDeletedWidgetNeverTouched(bool native);
    // The port's last decoded picture, as its snapshot writes it; null when none was written.
    QImage Snapshot()
    {
        const std::string path = TempPath("snapshot.bmp");
        if (Rendax_CapturePicture(kPort, path.c_str(), 0) != 1)
            return QImage();
        return QImage(QString::fromStdString(path), "BMP");
    }
    void FeedFirst(int count)
    {
        const TestStream& stream = EncodedStream(false, 352, 288);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(Feed(kPort, stream.frames[static_cast<size_t>(i)]));
    }

    // Plays the first picture into `window` once the repaint clock sleeps, then runs only the
    // calls posted to the GUI thread: the wake-up call, then the repaint it asked for.
    void PlayOnePictureWhileTheClockSleeps(VideoWindow& window)
    {
        ASSERT_EQ(Rendax_Play(kPort, window.Handle()), 1);
        ProcessEvents(); // the repaint the view asks for when it binds, with no picture yet
        ASSERT_TRUE(WaitForGui([] { return RepaintClockSleeps(); }));
        FeedFirst(1);
        ASSERT_TRUE(WaitFor([&] { return Stats(kPort).blocksDone == 1; }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }

    static constexpr int kPort = 7;
};

struct DisplayCounter {
    std::atomic<int> calls{0};
    std::atomic<int> width{0}, height{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> afterStop{0};
    static void OnDisplay(int, const char*, int32_t, int32_t width, int32_t height, void* user)
    {
        auto* self = static_cast<DisplayCounter*>(user);
        if (self->stopped)
            ++self->afterStop;
        self->width = width;
        self->height = height;
        ++self->calls;
    }
};

// The pixel buffers the port handed to the display callback.
struct PictureBuffers {
    std::mutex mutex;
    std::set<const char*> seen;
    static void OnDisplay(int, const char* data, int32_t, int32_t, int32_t, void* user)
    {
        auto* self = static_cast<PictureBuffers*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->seen.insert(data);
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.size();
    }
};

// The last picture the port handed to its display callback, copied.
struct LastPicture {
    std::mutex mutex;
    std::vector<unsigned char> bytes;
    std::atomic<int> calls{0};
    static void OnDisplay(int, const char* data, int32_t size, int32_t, int32_t, void* user)
    {
        auto* self = static_cast<LastPicture*>(user);
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->bytes.assign(data, data + size);
        }
        ++self->calls;
    }
    std::vector<unsigned char> Bytes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bytes;
    }
};

// True while the player's repaint clock has no tick pending (or was never started).

// Paint events a widget received.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

TEST_F(RendaxDraw, TheGrabShowsThePictureBeneathTheLabel)
{
    VideoWindow window;
    // Played from a thread other than the GUI's, as the library's module threads do.
    std::thread([&] { EXPECT_EQ(Rendax_Play(kPort, window.Handle()), 1); }).join();
    FeedFirst(1);
    ASSERT_TRUE(WaitForGui([&] { return Drawn() > 0; }));
    const QImage snapshot = Snapshot();
    const QImage grab = window.Grab();
    ASSERT_EQ(grab.size(), snapshot.size());
    // Outside the label the widget shows the decoded picture, inside it the label.
    for (const QPoint& at : {QPoint(20, 100), QPoint(70, 200), QPoint(200, 50), QPoint(300, 270)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        EXPECT_TRUE(Near(grab.pixelColor(at), snapshot.pixelColor(at)));
        EXPECT_FALSE(Near(grab.pixelColor(at), kBackground, 8));
    }
    EXPECT_EQ(grab.pixelColor(QPoint(75, 2)), kLabel);
}

// A tile larger than the picture paints straight from the decoded frame, which it holds. The
// camera then sends another codec at another size while the tile is not drawn: the decoder and
// the pool its pictures came from are made anew, and the tile, painted again, still shows its
// picture whole, until the port is closed.
TEST_F(RendaxDraw, ATileKeepsItsPictureWhenTheDecoderIsMadeAnew)
{
    VideoWindow window(704, 576);
    delete window.label;
    ASSERT_EQ(Rendax_Play(kPort, window.Handle()), 1);
    FeedFirst(1);
    ASSERT_TRUE(WaitForGui([&] { return Drawn() > 0; }));
    const QImage before = window.Grab();
    ASSERT_FALSE(Near(before.pixelColor(QPoint(100, 100)), kBackground, 8));

    const int32_t off = 0;
    ASSERT_EQ(Rendax_SetRenderStatus(kPort, RENDAX_RENDER_SWITCH, &off, 0), 1);
    const TestStream& other = EncodedStream(true, 320, 180, 10, 5);
    for (const Bytes& frame : other.frames)
        ASSERT_TRUE(Feed(kPort, frame));
    ASSERT_TRUE(WaitForGui([&] { return Stats(kPort).videoFrames == 1 + other.frames.size(); }));
    int32_t width = 0, height = 0;
    ASSERT_EQ(Rendax_GetPictureSize(kPort, &width, &height), 1);
    ASSERT_EQ(width, 320);
    window.widget->update();
    ProcessEvents();
    EXPECT_EQ(window.Grab(), before);
    // Closed, from a thread other than the GUI's, while the tile still holds that picture: the
    // tile lets it go after the port and its pool are gone.
    std::thread([&] { EXPECT_EQ(Rendax_CloseStream(kPort), 1); }).join();
    for (int i = 0; i < 20; ++i)
        ProcessEvents();
    EXPECT_EQ(window.Grab().pixelColor(QPoint(200, 200)), kBackground);
}

// Two tiles of one size shrinking pictures of one size on one decode thread share its scalers;
// each tile keeps its own colour settings, whichever tile was scaled before it.
TEST_F(RendaxDraw, TilesOfOneDecodeThreadKeepTheirOwnColour)
{
    // Ports as many apart as there are decode threads are served by the same one.
    const int other = kPort + std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 2, 16);
    const unsigned char header = 0;
    ASSERT_EQ(Rendax_OpenStream(other, &header, 1, kDrawPool), 1);
    VideoWindow first(176, 144);
    VideoWindow second(176, 144);
    LastPicture firstShown;
    LastPicture secondShown;
    ASSERT_EQ(Rendax_SetDisplayCallback(kPort, &LastPicture::OnDisplay, &firstShown), 1);
    ASSERT_EQ(Rendax_SetDisplayCallback(other, &LastPicture::OnDisplay, &secondShown), 1);
    ASSERT_EQ(Rendax_Play(kPort, first.Handle()), 1);
    ASSERT_EQ(Rendax_Play(other, second.Handle()), 1);
    const Bytes& key = EncodedStream(false, 352, 288).frames.front();
    const auto show = [&](int port, LastPicture& shown) {
        const int calls = shown.calls;
        ASSERT_TRUE(Feed(port, key));
        ASSERT_TRUE(WaitForGui([&] { return shown.calls > calls; }));
    };
    show(kPort, firstShown);
    show(other, secondShown);
    const std::vector<unsigned char> neutral = secondShown.Bytes();
    ASSERT_FALSE(neutral.empty());
    EXPECT_EQ(firstShown.Bytes(), neutral);

    const int bright = 2 * RENDAX_COLOR_NEUTRAL;
    ASSERT_EQ(Rendax_SetColor(kPort, 0, bright, RENDAX_COLOR_NEUTRAL, RENDAX_COLOR_NEUTRAL, RENDAX_COLOR_NEUTRAL), 1);
    show(kPort, firstShown);
    const std::vector<unsigned char> brightened = firstShown.Bytes();
    EXPECT_NE(brightened, neutral);
    // Each scaled right after the other tile.
    show(other, secondShown);
    EXPECT_EQ(secondShown.Bytes(), neutral);
    show(kPort, firstShown);
    EXPECT_EQ(firstShown.Bytes(), brightened);
    Rendax_CloseStream(other);
}

// The GUI thread paints nothing while the whole stream arrives at once: pictures replaced
// before they were painted are held back, and once the port has caught up the tile shows
// the newest one, the moving square where the last picture has it.
TEST_F(RendaxDraw, ABurstWhileTheViewIsBusyEndsOnTheNewestPicture)
{
    VideoWindow window;
    ASSERT_EQ(Rendax_Play(kPort, window.Handle()), 1);
    const TestStream& stream = EncodedStream(false, 352, 288);
    FeedFirst(static_cast<int>(stream.frames.size()));
    ASSERT_TRUE(WaitFor([&] { return Stats(kPort).blocksDone == stream.frames.size(); }));
    const uint32_t drawnBefore = Drawn();
    ASSERT_TRUE(WaitForGui([&] { return Drawn() > drawnBefore; }));
    const QImage snapshot = Snapshot();
    const QImage grab = window.Grab();
    ASSERT_EQ(grab.size(), snapshot.size());
    // (182, 140) lies inside the square only in the last picture, (108, 140) only in the ones
    // just before it.
    for (const QPoint& at : {QPoint(182, 140), QPoint(108, 140), QPoint(150, 140), QPoint(300, 270)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        EXPECT_TRUE(Near(grab.pixelColor(at), snapshot.pixelColor(at)));
    }
    EXPECT_GT(snapshot.pixelColor(QPoint(182, 140)).lightness(), 200) << "the square of the last picture";
}

// Two tiles painted by the one repaint clock: each shows the newest picture of its own port,
// never the other's, though both ports handed theirs over before the GUI thread ran.
TEST_F(RendaxDraw, EachTileShowsTheLastPictureOfItsOwnPort)
{
    constexpr int kOther = 8;
    const unsigned char header = 0;
    ASSERT_EQ(Rendax_OpenStream(kOther, &header, 1, kDrawPool), 1);
    VideoWindow first;
    VideoWindow second;
    ASSERT_EQ(Rendax_Play(kPort, first.Handle()), 1);
    ASSERT_EQ(Rendax_Play(kOther, second.Handle()), 1);
    const TestStream& stream = EncodedStream(false, 352, 288);
    FeedFirst(5);
    for (const Bytes& frame : stream.frames)
        ASSERT_TRUE(Feed(kOther, frame));
    ASSERT_TRUE(
        WaitFor([&] { return Stats(kPort).blocksDone == 5 && Stats(kOther).blocksDone == stream.frames.size(); }));
    ASSERT_TRUE(WaitForGui([&] { return Drawn() > 0 && Stats(kOther).picturesDrawn > 0; }));
    const QImage firstShot = Snapshot();
    const std::string path = TempPath("other.bmp");
    ASSERT_EQ(Rendax_CapturePicture(kOther, path.c_str(), 0), 1);
    const QImage secondShot(QString::fromStdString(path), "BMP");
    const QImage firstGrab = first.Grab();
    const QImage secondGrab = second.Grab();
    ASSERT_EQ(firstGrab.size(), firstShot.size());
    ASSERT_EQ(secondGrab.size(), secondShot.size());
    // (182, 140) lies inside the square only in the last picture of the stream.
    ASSERT_FALSE(Near(firstShot.pixelColor(QPoint(182, 140)), secondShot.pixelColor(QPoint(182, 140))));
    for (const QPoint& at : {QPoint(182, 140), QPoint(108, 140), QPoint(150, 140), QPoint(300, 270)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        EXPECT_TRUE(Near(firstGrab.pixelColor(at), firstShot.pixelColor(at)));
        EXPECT_TRUE(Near(secondGrab.pixelColor(at), secondShot.pixelColor(at)));
    }
    Rendax_CloseStream(kOther);
}

// A playing tile keeps one picture of its size: each new picture is scaled into the one the
// tile painted last, not into a second kept beside it (64 tiles kept 64 such pictures more).
// The tile still shows the newest picture.
TEST_F(RendaxDraw, APlayingTileScalesEachPictureIntoTheOneItShows)
{
    VideoWindow window;
    PictureBuffers buffers;
    ASSERT_EQ(Rendax_SetDisplayCallback(kPort, &PictureBuffers::OnDisplay, &buffers), 1);
    ASSERT_EQ(Rendax_Play(kPort, window.Handle()), 1);
    const TestStream& stream = EncodedStream(false, 352, 288);
    for (const Bytes& frame : stream.frames) {
        const uint32_t drawn = Drawn();
        ASSERT_TRUE(Feed(kPort, frame));
        ASSERT_TRUE(WaitForGui([&] { return Drawn() > drawn; }));
    }
    EXPECT_EQ(buffers.Count(), 1u);
    const QImage snapshot = Snapshot();
    const QImage grab = window.Grab();
    ASSERT_EQ(grab.size(), snapshot.size());
    for (const QPoint& at : {QPoint(182, 140), QPoint(108, 140), QPoint(300, 270)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        EXPECT_TRUE(Near(grab.pixelColor(at), snapshot.pixelColor(at)));
    }
}

TEST_F(RendaxDraw, PicturesFollowTheWidgetSizeAndTheDisplayRegion)
{
    VideoWindow window;
    DisplayCounter counter;
    Rendax_SetDisplayCallback(kPort, &DisplayCounter::OnDisplay, &counter);
    ASSERT_EQ(Rendax_Play(kPort, window.Handle()), 1);
    FeedFirst(1);
    ASSERT_TRUE(WaitForGui([&] { return counter.calls == 1; }));
    EXPECT_EQ(counter.width, 352);
    EXPECT_EQ(counter.height, 288);

    // A smaller widget gets smaller pictures, letterboxed.
    window.widget->resize(176, 200);
    ProcessEvents();
    FeedFirst(2);
    ASSERT_TRUE(WaitForGui([&] { return counter.calls == 3; }));
    EXPECT_EQ(counter.width, 176);
    EXPECT_EQ(counter.height, 144);

    // The left half of the picture, zoomed into the whole widget height: black beside it.
    window.widget->resize(352, 288);
    const RendaxRect leftHalf{0, 0, RENDAX_REGION_SCALE / 2, RENDAX_REGION_SCALE};
    ASSERT_EQ(Rendax_SetDisplayRegion(kPort, 0, &leftHalf, 0, 1), 1);
    ProcessEvents();
    const uint32_t drawn = Drawn();
    FeedFirst(3);
    ASSERT_TRUE(WaitForGui([&] { return counter.calls == 6 && Drawn() > drawn; }));
    EXPECT_EQ(counter.width, 176);
    EXPECT_EQ(counter.height, 288);
    const QImage grab = window.Grab();
    EXPECT_EQ(grab.pixelColor(QPoint(20, 200)), QColor(Qt::black));
    EXPECT_FALSE(Near(grab.pixelColor(QPoint(176, 200)), QColor(Qt::black), 8));
}

// Whether shrunk, enlarged or shown at its own size, the tile shows the picture's colours at
// the tile's scale; a brightness setting lightens what is drawn. Tiles of odd widths and
// heights (a maximised tile, a grid of three) show the picture to their last column and row. Tiles of a half, a
// quarter or less of the picture each way have it halved first, once or twice, before any shrink.
TEST_F(RendaxDraw, TheTileShowsThePictureAtItsScaleWithTheColourSettings)
{
    struct Case {
        QSize tile;
        int brightness;
    };
    const Case cases[] = {{{176, 144}, RENDAX_COLOR_NEUTRAL},    {{352, 288}, RENDAX_COLOR_NEUTRAL},
                          {{704, 576}, RENDAX_COLOR_NEUTRAL},    {{176, 144}, 2 * RENDAX_COLOR_NEUTRAL},
                          {{1107, 906}, RENDAX_COLOR_NEUTRAL},   {{235, 192}, RENDAX_COLOR_NEUTRAL},
                          {{533, 436}, RENDAX_COLOR_NEUTRAL},    {{88, 72}, RENDAX_COLOR_NEUTRAL},
                          {{110, 90}, RENDAX_COLOR_NEUTRAL},     {{66, 54}, RENDAX_COLOR_NEUTRAL},
                          {{88, 72}, 2 * RENDAX_COLOR_NEUTRAL},  {{177, 145}, RENDAX_COLOR_NEUTRAL},
                          {{99, 81}, RENDAX_COLOR_NEUTRAL},      {{353, 289}, RENDAX_COLOR_NEUTRAL},
                          {{705, 577}, 2 * RENDAX_COLOR_NEUTRAL}};
    for (const Case& one : cases) {
        SCOPED_TRACE(testing::Message() << one.tile.width() << "x" << one.tile.height() << " " << one.brightness);
        VideoWindow window(one.tile.width(), one.tile.height());
        delete window.label;
        ASSERT_EQ(
            Rendax_SetColor(kPort, 0, one.brightness, RENDAX_COLOR_NEUTRAL, RENDAX_COLOR_NEUTRAL, RENDAX_COLOR_NEUTRAL),
            1);
        ASSERT_EQ(Rendax_Play(kPort, window.Handle()), 1);
        const uint32_t drawn = Drawn();
        FeedFirst(1);
        ASSERT_TRUE(WaitForGui([&] { return Drawn() > drawn; }));
        const QImage expected = Snapshot().scaled(one.tile, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage grab = window.Grab();
        ASSERT_EQ(grab.size(), expected.size());
        // The middle of each colour bar, above and below the moving square.
        for (int bar = 0; bar < 8; ++bar)
            for (const int y : {one.tile.height() / 6, one.tile.height() * 5 / 6}) {
                const QPoint at((2 * bar + 1) * one.tile.width() / 16, y);
                SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
                if (one.brightness == RENDAX_COLOR_NEUTRAL) {
                    EXPECT_TRUE(Near(grab.pixelColor(at), expected.pixelColor(at)));
                } else if (bar < 6) {
                    EXPECT_GT(grab.pixelColor(at).lightness(), expected.pixelColor(at).lightness() + 24);
                }
            }
        // The last column is the picture's own, not the bars' black nor a stale row end.
        for (const int y : {one.tile.height() / 6, one.tile.height() * 5 / 6}) {
            const QPoint last(one.tile.width() - 1, y);
            SCOPED_TRACE(testing::Message() << "last column, row " << y);
            EXPECT_TRUE(Near(grab.pixelColor(last), grab.pixelColor(last - QPoint(3, 0))));
            if (one.brightness == RENDAX_COLOR_NEUTRAL) {
                EXPECT_TRUE(Near(grab.pixelColor(last), expected.pixelColor(last)));
            }
        }
        for (int bar = 0; bar < 8; ++bar) {
            const QPoint last((2 * bar + 1) * one.tile.width() / 16, one.tile.height() - 1);
            SCOPED_TRACE(testing::Message() << "last row, column " << last.x());
            EXPECT_TRUE(Near(grab.pixelColor(last), grab.pixelColor(last - QPoint(0, 3))));
            if (one.brightness == RENDAX_COLOR_NEUTRAL) {
                EXPECT_TRUE(Near(grab.pixelColor(last), expected.pixelColor(last)));
            }
        }
        Rendax_Stop(kPort);
    }
}

TEST_F(RendaxDraw, RenderStatusOffDecodesWithoutDrawing)
{
    VideoWindow window;
    ASSERT_EQ(Rendax_Play(kPort, window.Handle()), 1);
    const int32_t off = 0, on = 1;
    ASSERT_EQ(Rendax_SetRenderStatus(kPort, RENDAX_RENDER_SWITCH, &off, 0), 1);
    FeedFirst(5);
    ASSERT_TRUE(WaitForGui([&] { return Stats(kPort).videoFrames == 5; }));
    ProcessEvents();
    EXPECT_EQ(Drawn(), 0u);
    ASSERT_EQ(Rendax_SetRenderStatus(kPort, RENDAX_RENDER_SWITCH, &on, 0), 1);
    FeedFirst(1);
    EXPECT_TRUE(WaitForGui([&] { return Drawn() > 0; }));
}

TEST_F(RendaxDraw, NothingIsDrawnOnceStopOrCloseReturns)
{
    const TestStream& stream = EncodedStream(false, 352, 288);
    VideoWindow window;
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "stop");
        for (int round = 0; round < 5; ++round) {
            const unsigned char header = 0;
            ASSERT_EQ(Rendax_OpenStream(8, &header, 1, kDrawPool), 1);
            DisplayCounter counter;
            Rendax_SetDisplayCallback(8, &DisplayCounter::OnDisplay, &counter);
            ASSERT_EQ(Rendax_Play(8, window.Handle()), 1);
            // Fed and stopped from another thread while the GUI thread keeps painting.
            std::atomic<bool> fed{false};
            std::thread feeder([&] {
                for (const Bytes& frame : stream.frames)
                    Feed(8, frame);
                fed = true;
            });
            ASSERT_TRUE(WaitForGui([&] { return fed && counter.calls > 2; }));
            std::thread([&] {
                EXPECT_EQ(close ? Rendax_CloseStream(8) : Rendax_Stop(8), 1);
                counter.stopped = true;
            }).join();
            feeder.join();
            for (int i = 0; i < 20; ++i)
                ProcessEvents();
            EXPECT_EQ(counter.afterStop, 0);
            // The widget looks as it did before the video.
            EXPECT_EQ(window.Grab().pixelColor(QPoint(200, 200)), kBackground);
            if (!close) {
                const uint32_t drawn = Stats(8).picturesDrawn;
                for (const Bytes& frame : stream.frames)
                    Feed(8, frame);
                for (int i = 0; i < 20; ++i)
                    ProcessEvents();
                EXPECT_EQ(Stats(8).picturesDrawn, drawn);
                Rendax_CloseStream(8);
            }
        }
    }
}

// A widget is named by its native window, or by the surface number it carries; either way one
// deleted while playing is never touched, and its name then names nothing.
TEST_F(RendaxDraw, AWidgetDeletedWhilePlayingIsNeverTouched)
{
    for (const bool native : {true, false}) {
        SCOPED_TRACE(native ? "native window" : "surface number");
        ExpectDeletedWidgetNeverTouched(native);
        Rendax_CloseStream(kPort);
        const unsigned char header = 0;
        ASSERT_EQ(Rendax_OpenStream(kPort, &header, 1, kDrawPool), 1);
    }
}

// A surface number that another widget carries now names that widget, and one that no widget
// carries any more names nothing: a number is read again whenever it is looked up.
TEST_F(RendaxDraw, ASurfaceNumberNamesTheWidgetThatCarriesItNow)
{
    VideoWindow first;
    VideoWindow second;
    const uint64_t handle = SurfaceHandle(first.widget.get());
    first.widget->setProperty(RENDAX_SURFACE_PROPERTY, QVariant());
    ASSERT_EQ(Rendax_Play(kPort, handle), 1);
    FeedFirst(3);
    ASSERT_TRUE(WaitForGui([&] { return Stats(kPort).videoFrames == 3; }));
    for (int i = 0; i < 5; ++i)
        ProcessEvents();
    EXPECT_EQ(Drawn(), 0u);
    EXPECT_FALSE(first.widget->testAttribute(Qt::WA_NativeWindow));

    second.widget->setProperty(RENDAX_SURFACE_PROPERTY, QVariant::fromValue<quint64>(handle));
    ASSERT_EQ(Rendax_Play(kPort, handle), 1);
    const TestStream& stream = EncodedStream(false, 352, 288);
    ASSERT_TRUE(Feed(kPort, stream.frames[3]));
    ASSERT_TRUE(WaitForGui([&] { return Drawn() > 0; }));
    EXPECT_FALSE(Near(second.Grab().pixelColor(QPoint(200, 200)), kBackground, 8));
    EXPECT_EQ(first.Grab().pixelColor(QPoint(200, 200)), kBackground);
    EXPECT_FALSE(second.widget->testAttribute(Qt::WA_NativeWindow));
    EXPECT_EQ(Rendax_Stop(kPort), 1);
}

void RendaxDraw::ExpectDeletedWidgetNeverTouched(bool native)
{
    auto window = std::make_unique<VideoWindow>();
    const uint64_t handle = native ? window->Handle() : SurfaceHandle(window->widget.get());
    ASSERT_EQ(Rendax_Play(kPort, handle), 1);
    FeedFirst(3);
    ASSERT_TRUE(WaitForGui([&] { return Drawn() > 0; }));
    window.reset();
    const uint32_t drawn = Drawn();
    const TestStream& stream = EncodedStream(false, 352, 288);
    for (const Bytes& frame : stream.frames)
        ASSERT_TRUE(Feed(kPort, frame));
    ASSERT_TRUE(WaitForGui([&] { return Stats(kPort).videoFrames == 3 + stream.frames.size(); }));
    EXPECT_EQ(Drawn(), drawn);
    // Its handle names nothing any more: the port decodes without drawing.
    ASSERT_EQ(Rendax_Play(kPort, handle), 1);
    for (const Bytes& frame : stream.frames)
        ASSERT_TRUE(Feed(kPort, frame));
    ASSERT_TRUE(WaitForGui([&] { return Stats(kPort).videoFrames == 3 + 2 * stream.frames.size(); }));
    EXPECT_EQ(Drawn(), drawn);
    EXPECT_EQ(Rendax_Stop(kPort), 1);
}

// A wall of tiles: a new picture in one tile repaints that tile alone, not the grid beneath it
// first (64 tiles at 25 pictures a second repainted the grid 1 600 times a second). Once the
// port lets go, the tile's own look comes back over its parent.
TEST_F(RendaxDraw, ANewPictureRepaintsTheTileAloneAndStopGivesItsLookBack)
{
    VideoWindow grid(400, 320);
    // A tile with no look of its own: where it shows no picture, the grid shows through.
    auto* tile = new QWidget(grid.widget.get());
    tile->setGeometry(24, 16, 352, 288);
    tile->show();
    const uint64_t handle = SurfaceHandle(tile);
    ProcessEvents();
    PaintCounter gridPaints;
    grid.widget->installEventFilter(&gridPaints);
    ASSERT_EQ(Rendax_Play(kPort, handle), 1);
    const TestStream& stream = EncodedStream(false, 352, 288);
    ASSERT_TRUE(Feed(kPort, stream.frames[0]));
    ASSERT_TRUE(WaitForGui([&] { return Drawn() >= 1; }));
    for (int i = 0; i < 5; ++i)
        ProcessEvents();
    const int paintsBefore = gridPaints.paints;
    for (size_t i = 1; i < 10; ++i) {
        ASSERT_TRUE(Feed(kPort, stream.frames[i]));
        ASSERT_TRUE(WaitForGui([&] { return Drawn() >= i + 1; }));
    }
    EXPECT_EQ(gridPaints.paints, paintsBefore);
    EXPECT_FALSE(Near(grid.Grab().pixelColor(QPoint(200, 200)), kBackground, 8));

    ASSERT_EQ(Rendax_Stop(kPort), 1);
    ASSERT_TRUE(WaitForGui([&] { return gridPaints.paints > paintsBefore; }));
    EXPECT_EQ(grid.Grab().pixelColor(QPoint(200, 200)), kBackground);
}

// A shot of a page or the drag picture of a tile renders the window while its tiles get their
// first pictures. The render paints the picture, but must leave the tile as the window knows it:
// a tile made opaque in the middle of a render is not counted as opaque by the window's next
// pass, which then paints the grid over the bars beside the picture. The tile is made opaque
// between paints, when its picture is repainted, and its bars are black.
TEST_F(RendaxDraw, AGrabOfTheFirstPictureLeavesTheTileAsTheWindowKnowsIt)
{
    VideoWindow grid(480, 320);
    auto* tile = new QWidget(grid.widget.get());
    tile->setGeometry(24, 16, 432, 288); // wider than the picture: bars left and right of it
    tile->show();
    const uint64_t handle = SurfaceHandle(tile);
    ProcessEvents();
    ASSERT_EQ(Rendax_Play(kPort, handle), 1);
    ASSERT_TRUE(WaitForGui([] { return RepaintClockSleeps(); }));
    FeedFirst(1);
    // Decoded and handed over; the GUI thread has not run since, so only the grab paints it.
    ASSERT_TRUE(WaitFor([&] { return Stats(kPort).blocksDone == 1; }));
    ASSERT_FALSE(tile->testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage shot = grid.Grab();
    ASSERT_EQ(Drawn(), 1u) << "the grab did not paint the first picture";
    EXPECT_FALSE(tile->testAttribute(Qt::WA_OpaquePaintEvent)) << "a render changed the tile's opacity";
    EXPECT_EQ(shot.pixelColor(QPoint(24 + 4, 160)), QColor(Qt::black));

    ASSERT_TRUE(WaitForGui([&] { return Drawn() >= 2; }));
    EXPECT_TRUE(tile->testAttribute(Qt::WA_OpaquePaintEvent));
    const QImage shown = grid.Grab();
    EXPECT_EQ(shown.pixelColor(QPoint(24 + 4, 160)), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(QPoint(24 + 432 - 4, 160)), QColor(Qt::black));
}

// A picture that comes while the repaint clock sleeps is painted from the call that wakes the
// clock, not at the clock's first tick: a single stream woke the GUI thread for the start, for
// the tick and for the empty tick after it, each picture. Only posted calls run here, no timer.
TEST_F(RendaxDraw, APictureWhileTheClockSleepsIsPaintedWithoutWaitingForATick)
{
    VideoWindow window;
    ASSERT_NO_FATAL_FAILURE(PlayOnePictureWhileTheClockSleeps(window));
    EXPECT_EQ(Drawn(), 1u);
}

// A lone stream's picture is painted from the call that wakes the clock, and the clock rests
// again with no timer left: the GUI thread is not woken once more for an empty tick after each
// picture.
TEST_F(RendaxDraw, ALoneStreamWakesTheGuiThreadOncePerPicture)
{
    VideoWindow window;
    ASSERT_NO_FATAL_FAILURE(PlayOnePictureWhileTheClockSleeps(window));
    ASSERT_EQ(Drawn(), 1u);
    EXPECT_FALSE(RepaintClockTicks());
}

// A wall of tiles gets its pictures in bursts. The first picture after a rest is not painted
// from the call that wakes the clock, but with the rest of its burst: every tile whose picture
// changed is painted in one pass, and none twice. The grid's ports are `firstPort` on.
void ExpectBurstPaintedInOnePass(int tiles, int firstPort)
{
    VideoWindow grid(tiles * 60, 60);
    std::vector<int> ports;
    for (int i = 0; i < tiles; ++i)
        ports.push_back(firstPort + i);
    const unsigned char header = 0;
    for (size_t i = 0; i < ports.size(); ++i)
        ASSERT_EQ(Rendax_OpenStream(ports[i], &header, 1, kDrawPool), 1);
    for (size_t i = 0; i < ports.size(); ++i) {
        auto* tile = new QWidget(grid.widget.get());
        tile->setGeometry(static_cast<int>(i) * 60, 0, 60, 60);
        tile->show();
        ASSERT_EQ(Rendax_Play(ports[i], SurfaceHandle(tile)), 1);
    }
    // Paints of the first picture are counted from here: on a busy machine the grid shown just
    // before may be exposed once more after a tile painted it, and paint it again.
    std::vector<uint32_t> before(ports.size(), 0);
    const auto drawnAt = [&](size_t i) { return Stats(ports[i]).picturesDrawn - before[i]; };
    const auto allDrawn = [&](uint32_t count) {
        for (size_t i = 0; i < ports.size(); ++i) {
            if (drawnAt(i) != count)
                return false;
        }
        return true;
    };
    const TestStream& stream = EncodedStream(false, 352, 288);
    for (int port : ports)
        ASSERT_TRUE(Feed(port, stream.frames[0]));
    const auto drawnCounts = [&] {
        std::string counts;
        for (size_t i = 0; i < ports.size(); ++i)
            counts += std::to_string(drawnAt(i)) + " ";
        return counts;
    };
    ASSERT_TRUE(WaitForGui([&] {
        for (size_t i = 0; i < ports.size(); ++i) {
            if (drawnAt(i) == 0)
                return false;
        }
        return true;
    })) << "pictures drawn: "
        << drawnCounts();
    ASSERT_TRUE(WaitForGui([] { return RepaintClockSleeps(); }));
    for (size_t i = 0; i < ports.size(); ++i)
        before[i] = Stats(ports[i]).picturesDrawn - 1;

    // The burst's first picture wakes the clock; only posted calls run, no timer.
    ASSERT_TRUE(Feed(ports[0], stream.frames[1]));
    ASSERT_TRUE(WaitFor([&] { return Stats(ports[0]).blocksDone == 2; }));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(drawnAt(0), 1u);

    for (size_t i = 1; i < ports.size(); ++i)
        ASSERT_TRUE(Feed(ports[i], stream.frames[1]));
    ASSERT_TRUE(WaitFor([&] {
        for (int port : ports) {
            if (Stats(port).blocksDone != 2)
                return false;
        }
        return true;
    }));
    ASSERT_TRUE(WaitForGui([&] {
        for (size_t i = 0; i < ports.size(); ++i) {
            if (drawnAt(i) > 1)
                return true;
        }
        return false;
    }));
    // The pass that painted one painted them all.
    for (size_t i = 0; i < ports.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawnAt(i), 2u);
    }
    for (int i = 0; i < 5; ++i)
        ProcessEvents();
    EXPECT_TRUE(allDrawn(2));
    for (int port : ports)
        Rendax_CloseStream(port);
}

TEST_F(RendaxDraw, AWallPaintsTheTilesOfABurstInOnePass)
{
    ASSERT_NO_FATAL_FAILURE(ExpectBurstPaintedInOnePass(6, 20));
}

// A burst that is in whole when the GUI thread takes the call that wakes the clock (the
// neighbouring tiles' decode thread calls once it has decoded them all) is painted from that
// call: no gathering timer, so the GUI thread wakes once per burst.
TEST_F(RendaxDraw, ABurstFoundWholeIsPaintedWithoutGathering)
{
    constexpr int kTiles = 4;
    constexpr int kFirstPort = 40;
    VideoWindow grid(kTiles * 60, 60);
    const unsigned char header = 0;
    for (int i = 0; i < kTiles; ++i) {
        ASSERT_EQ(Rendax_OpenStream(kFirstPort + i, &header, 1, kDrawPool), 1);
        auto* tile = new QWidget(grid.widget.get());
        tile->setGeometry(i * 60, 0, 60, 60);
        tile->show();
        ASSERT_EQ(Rendax_Play(kFirstPort + i, SurfaceHandle(tile)), 1);
    }
    const auto all = [&](auto done) {
        for (int i = 0; i < kTiles; ++i) {
            if (!done(Stats(kFirstPort + i)))
                return false;
        }
        return true;
    };
    const TestStream& stream = EncodedStream(false, 352, 288);
    for (int i = 0; i < kTiles; ++i)
        ASSERT_TRUE(Feed(kFirstPort + i, stream.frames[0]));
    ASSERT_TRUE(WaitForGui([&] { return all([](const RendaxPortStats& s) { return s.picturesDrawn == 1; }); }));
    ASSERT_TRUE(WaitForGui([] { return RepaintClockSleeps(); }));

    for (int i = 0; i < kTiles; ++i)
        ASSERT_TRUE(Feed(kFirstPort + i, stream.frames[1]));
    ASSERT_TRUE(WaitFor([&] { return all([](const RendaxPortStats& s) { return s.blocksDone == 2; }); }));
    // Posted calls only, never a timer.
    EXPECT_TRUE(WaitFor([&] { return all([](const RendaxPortStats& s) { return s.picturesDrawn == 2; }); },
                        [] { QCoreApplication::sendPostedEvents(); }));
    EXPECT_FALSE(RepaintClockTicks());
    for (int i = 0; i < kTiles; ++i)
        Rendax_CloseStream(kFirstPort + i);
}

// The live page's grids of two and four tiles are walls too: the picture that wakes the clock
// waits for the rest of its burst.
TEST_F(RendaxDraw, AGridOfAFewTilesPaintsItsBurstInOnePass)
{
    for (int tiles : {2, 4}) {
        SCOPED_TRACE(tiles);
        ASSERT_NO_FATAL_FAILURE(ExpectBurstPaintedInOnePass(tiles, 30));
    }
}

// D1 and CIF recorders send pixels that are not square: the tile shows the picture at the
// aspect its stream tells, and a picture of an analog size whose stream tells none at 4:3.
// Whether the view scales the frame (a tile larger than the picture) or the decode thread
// scales it (a smaller tile), the picture fills the width and height its aspect gives.
TEST_F(RendaxDraw, TheTileShowsThePictureAtItsAspect)
{
    struct Case {
        const char* what;
        QSize picture;
        StreamShape shape;
        QSize tile;
        QSize shown; // the picture's size in the tile
    };
    const Case cases[] = {
        {"PAL D1 12:11, enlarged", {704, 576}, {12, 11}, {800, 576}, {768, 576}},
        {"PAL D1 12:11, shrunk", {704, 576}, {12, 11}, {300, 150}, {200, 150}},
        {"NTSC CIF 10:11", {352, 240}, {10, 11}, {640, 560}, {640, 480}},
        {"PAL D1 without a ratio", {704, 576}, {0, 1}, {800, 576}, {768, 576}},
        {"PAL CIF without a ratio, shrunk", {352, 288}, {0, 1}, {300, 150}, {200, 150}},
        {"a size of square pixels without a ratio", {640, 480}, {0, 1}, {800, 480}, {640, 480}},
        {"square pixels told", {704, 576}, {1, 1}, {800, 576}, {704, 576}},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        VideoWindow window(one.tile.width(), one.tile.height());
        delete window.label;
        ASSERT_EQ(Rendax_Play(kPort, window.Handle()), 1);
        const uint32_t drawn = Drawn();
        const TestStream& stream =
            EncodedStream(false, one.picture.width(), one.picture.height(), 2, 25, Scene::Bars, one.shape);
        ASSERT_TRUE(Feed(kPort, stream.frames.front()));
        ASSERT_TRUE(WaitForGui([&] { return Drawn() > drawn; }));
        const QImage grab = window.Grab();
        // The bars beside the picture are black; the test picture's right bar is light and
        // the bar right of the middle coloured, from its top row to its bottom row.
        const auto lit = [&](int x, int y) { return grab.pixelColor(x, y).lightness() > 40; };
        const int row = one.tile.height() / 2 - one.shown.height() / 3;
        const int column = one.tile.width() * 9 / 16;
        int right = one.tile.width() - 1;
        while (right > 0 && !lit(right, row))
            --right;
        int top = 0;
        while (top < one.tile.height() - 1 && !lit(column, top))
            ++top;
        const int width = 2 * (right + 1) - one.tile.width();
        const int height = one.tile.height() - 2 * top;
        EXPECT_NEAR(width, one.shown.width(), 3);
        EXPECT_NEAR(height, one.shown.height(), 3);
        Rendax_Stop(kPort);
    }
}

// A recorder's analog channel sends interlaced pictures whose fields were taken apart in time:
// the tile shows them deinterlaced, without the comb a woven picture has along the moving
// square's edges; progressive pictures of the same scene show as they are.
TEST_F(RendaxDraw, InterlacedPicturesAreShownWithoutCombs)
{
    const QSize size(704, 576);
    const QRect square(0, size.height() * 3 / 8, size.width(), size.height() / 4);
    struct Case {
        const char* what;
        bool interlaced;
    };
    for (const Case& one : {Case{"interlaced", true}, Case{"progressive", false}}) {
        SCOPED_TRACE(one.what);
        VideoWindow window(size.width(), size.height());
        delete window.label;
        ASSERT_EQ(Rendax_Play(kPort, window.Handle()), 1);
        StreamShape shape;
        shape.interlaced = one.interlaced;
        const TestStream& stream = EncodedStream(false, size.width(), size.height(), 10, 25, Scene::Bars, shape);
        for (const Bytes& frame : stream.frames)
            ASSERT_TRUE(Feed(kPort, frame));
        // The filter holds a picture back to see the next one: one picture fewer is shown.
        ASSERT_TRUE(WaitForGui([&] { return Stats(kPort).videoFrames >= stream.frames.size() - 1; }));
        ASSERT_TRUE(WaitForGui([&] { return Drawn() > 0 && !RepaintClockTicks(); }));
        const QImage grab = window.Grab();
        EXPECT_LT(CombedPixels(grab, square), 20);
        // The snapshot is of the picture as shown.
        EXPECT_LT(CombedPixels(Snapshot(), square), 20);
        Rendax_Stop(kPort);
    }
}

namespace {

// A wall of tiles in one window, as a live page lays them out: live tiles named by surface
// numbers (no native windows of their own) on a plain background, in a grid that follows the
// window's size.
class WallWindow
{
public:
    WallWindow(int side, QSize size) : window((WidgetApplication(), new QWidget))
    {
        auto* grid = new QGridLayout(window.get());
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(2);
        for (int i = 0; i < side * side; ++i) {
            auto* tile = new QWidget;
            tile->setAutoFillBackground(true);
            QPalette palette = tile->palette();
            palette.setColor(QPalette::Window, kBackground);
            tile->setPalette(palette);
            grid->addWidget(tile, i / side, i % side);
            tiles.push_back(tile);
            handles.push_back(SurfaceHandle(tile));
        }
        window->resize(size);
        window->show();
        ProcessEvents();
    }
    // What the window's image holds, as it is put on the screen: where the tiles' pictures are
    // painted, not a render of them elsewhere.
    QImage OnScreen() const
    {
        QPaintDevice* device = window->backingStore() ? window->backingStore()->paintDevice() : nullptr;
        return device && device->devType() == QInternal::Image
            ? static_cast<QImage*>(device)->convertToFormat(QImage::Format_RGB32)
            : QImage();
    }
    QRect Place(int tile) const
    {
        return QRect(tiles[static_cast<size_t>(tile)]->mapTo(window.get(), QPoint(0, 0)),
                     tiles[static_cast<size_t>(tile)]->size());
    }

    std::unique_ptr<QWidget> window;
    std::vector<QWidget*> tiles;
    std::vector<uint64_t> handles;
};

// The share of the 4 x 4 blocks of `place` in `screen` whose mean colour is not that of
// `expected` (a picture of that place's size): the means leave the scalers' own rounding of
// fine detail, while a picture moved, stale or of another tile differs in many of them.
double Unlike(const QImage& screen, const QRect& place, const QImage& expected)
{
    if (expected.size() != place.size() || !screen.rect().contains(place))
        return 1;
    constexpr int kBlock = 4;
    const auto mean = [](const QImage& image, QPoint at) {
        int sum[3] = {};
        for (int y = 0; y < kBlock; ++y)
            for (int x = 0; x < kBlock; ++x) {
                const QRgb pixel = image.pixel(at + QPoint(x, y));
                sum[0] += qRed(pixel);
                sum[1] += qGreen(pixel);
                sum[2] += qBlue(pixel);
            }
        return QColor(sum[0] / (kBlock * kBlock), sum[1] / (kBlock * kBlock), sum[2] / (kBlock * kBlock));
    };
    int unlike = 0, blocks = 0;
    for (int y = 0; y + kBlock <= place.height(); y += kBlock)
        for (int x = 0; x + kBlock <= place.width(); x += kBlock, ++blocks)
            unlike += Near(mean(screen, place.topLeft() + QPoint(x, y)), mean(expected, QPoint(x, y)), 20) ? 0 : 1;
    return blocks > 0 ? static_cast<double>(unlike) / blocks : 1;
}

// A tile's look as it shows `picture`, letterboxed in black; its own background without one.
QImage TileLook(QSize tile, const QImage& picture)
{
    QImage look(tile, QImage::Format_RGB32);
    if (picture.isNull()) {
        look.fill(kBackground);
        return look;
    }
    look.fill(Qt::black);
    // Placed as the tile places it: fitted with the picture's ratio, centred.
    QRect place(QPoint(0, 0), picture.size().scaled(tile, Qt::KeepAspectRatio));
    place.moveCenter(QRect(QPoint(0, 0), tile).center());
    QPainter painter(&look);
    painter.drawImage(place.topLeft(), picture.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return look;
}

} // namespace

// A wall of tiles, each played by its own port with pictures of its own (a panning scene, each
// port a different number of pictures into it), shows in the window's image each port's newest
// picture at its own tile's place: after the window is resized, after a port moves to another
// tile, and after one closes, whose tile then shows its own look again, not its last picture.
TEST(RendaxWall, EachTileShowsItsOwnPortsNewestPictureAtItsPlace)
{
    constexpr int kSide = 3;
    constexpr int kFirstPort = 40;
    constexpr int kPorts = kSide * kSide - 1; // the last tile stays free
    const TestStream& stream = EncodedStream(false, 352, 288, 50, 25, Scene::Camera);
    WallWindow wall(kSide, QSize(600, 450));
    std::vector<int> tileOf(kPorts); // the tile each port plays in
    std::vector<size_t> fed(kPorts, 0);
    const unsigned char header = 0;
    for (int i = 0; i < kPorts; ++i) {
        ASSERT_EQ(Rendax_OpenStream(kFirstPort + i, &header, 1, kDrawPool), 1);
        ASSERT_EQ(Rendax_Play(kFirstPort + i, wall.handles[static_cast<size_t>(i)]), 1);
        tileOf[static_cast<size_t>(i)] = i;
    }
    const auto feedTo = [&](int i, size_t count) {
        const uint32_t done = Stats(kFirstPort + i).blocksDone;
        const size_t from = fed[static_cast<size_t>(i)];
        for (size_t& next = fed[static_cast<size_t>(i)]; next < count; ++next)
            ASSERT_TRUE(Feed(kFirstPort + i, stream.frames[next]));
        ASSERT_TRUE(WaitFor([&] { return Stats(kFirstPort + i).blocksDone == done + (count - from); }));
    };
    const auto snapshot = [&](int i) {
        const std::string path = TempPath("wall-" + std::to_string(i) + ".bmp");
        return Rendax_CapturePicture(kFirstPort + i, path.c_str(), 0) == 1 ? QImage(QString::fromStdString(path), "BMP")
                                                                           : QImage();
    };
    // What each tile must show: its port's newest picture, or its own look where none plays.
    const auto expectedLooks = [&] {
        std::vector<QImage> looks(wall.tiles.size());
        for (size_t tile = 0; tile < looks.size(); ++tile)
            looks[tile] = TileLook(wall.tiles[tile]->size(), QImage());
        for (int i = 0; i < kPorts; ++i) {
            if (tileOf[static_cast<size_t>(i)] >= 0) {
                const auto tile = static_cast<size_t>(tileOf[static_cast<size_t>(i)]);
                looks[tile] = TileLook(wall.tiles[tile]->size(), snapshot(i));
            }
        }
        return looks;
    };
    const auto wallShows = [&](const std::vector<QImage>& looks) {
        const QImage screen = wall.OnScreen();
        for (size_t tile = 0; tile < looks.size(); ++tile) {
            if (Unlike(screen, wall.Place(static_cast<int>(tile)), looks[tile]) > 0.02)
                return false;
        }
        return true;
    };
    const auto expectWallShows = [&](const char* when) {
        SCOPED_TRACE(when);
        const std::vector<QImage> looks = expectedLooks();
        // The pictures differ from tile to tile, so one shown in another's place is seen.
        for (size_t tile = 1; tile < looks.size(); ++tile)
            ASSERT_GT(Unlike(TileLook(looks[tile].size(), looks[tile - 1]), looks[tile].rect(), looks[tile]), 0.1);
        const bool shown = WaitForGui([&] { return wallShows(looks); });
        const QImage screen = wall.OnScreen();
        for (size_t tile = 0; tile < looks.size(); ++tile) {
            SCOPED_TRACE(testing::Message() << "tile " << tile);
            EXPECT_LT(Unlike(screen, wall.Place(static_cast<int>(tile)), looks[tile]), 0.02);
        }
        EXPECT_TRUE(shown);
    };

    for (int i = 0; i < kPorts; ++i)
        feedTo(i, static_cast<size_t>(4 * i + 2));
    expectWallShows("playing");

    // Taller tiles than the pictures: bars above and below, and planes of another size.
    wall.window->resize(450, 620);
    ProcessEvents();
    for (int i = 0; i < kPorts; ++i)
        feedTo(i, fed[static_cast<size_t>(i)] + 1);
    expectWallShows("resized");

    // The first port goes to the free tile; its old tile shows its own look.
    ASSERT_EQ(Rendax_Stop(kFirstPort), 1);
    ASSERT_EQ(Rendax_Play(kFirstPort, wall.handles.back()), 1);
    tileOf[0] = kSide * kSide - 1;
    // A port played again starts at a key frame.
    fed[0] = static_cast<size_t>(std::find(stream.key.begin() + 1, stream.key.end(), true) - stream.key.begin());
    feedTo(0, fed[0] + 3);
    expectWallShows("moved");

    ASSERT_EQ(Rendax_CloseStream(kFirstPort + 3), 1);
    tileOf[3] = -1;
    expectWallShows("one closed");

    for (int i = 0; i < kPorts; ++i)
        Rendax_CloseStream(kFirstPort + i);
}
