// The link between a port's decode thread and the widget it draws into, on its own: a paint of
// the GUI thread while the decode thread writes the next picture into the one the tile shows.
#include "CRendaxView.h"

#include "WaitUntil.h"
#include "PaintedRects.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QPalette>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QSize kTileSize(176, 144);

void RunGuiEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Runs the GUI thread's events until `done` holds; false only after a generous limit.
bool WaitWithGui(const std::function<bool()>& done)
{
    return waitUntil(done);
}

QImage Solid(const QColor& colour, QSize size = kTileSize)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// A port's decode thread writing the tile's next picture in place, paints held off, and
// offering it before it lets go, as the port does; it lets go when told (or long after).
class WritingDecoder
{
public:
    WritingDecoder(CViewLink& link, const QColor& colour)
        : m_thread([this, &link, colour] {
            std::unique_lock<std::mutex> held = link.HoldPaints();
            QImage shown = link.TakePicture();
            shown.fill(colour);
            link.Offer(shown);
            std::unique_lock<std::mutex> lock(m_mutex);
            m_writing = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_letGo; });
            m_writing = false;
        })
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_writing; });
    }
    ~WritingDecoder() { LetGo(); }
    bool Writing()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_writing;
    }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_letGo = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_writing = false;
    bool m_letGo = false;
    std::thread m_thread;
};

// A shown tile bound to a link, as a port binds the tile it plays in.
class ViewLinkTile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tile = std::make_unique<QWidget>();
        tile->resize(kTileSize);
        tile->show();
        link = CViewLink::Attach(static_cast<uint64_t>(tile->winId()));
        ASSERT_TRUE(link);
        ASSERT_TRUE(WaitWithGui([&] { return link->TargetSize() == kTileSize; }));
    }
    void TearDown() override
    {
        CViewLink::Detach(link);
        RunGuiEvents();
    }
    QColor Centre() { return At(QPoint(kTileSize.width() / 2, kTileSize.height() / 2)); }
    QColor At(QPoint where) { return tile->grab().toImage().pixelColor(where); }
    // Offers `picture` and waits until the tile painted it.
    bool Show(const QImage& picture)
    {
        const uint32_t drawn = link->PicturesDrawn();
        link->Offer(picture);
        return WaitWithGui([&] { return link->PicturesDrawn() > drawn; });
    }

    std::unique_ptr<QWidget> tile;
    std::shared_ptr<CViewLink> link;
};

} // namespace

// The decode thread runs at a lower priority and may be preempted while it writes the picture
// the tile shows: a paint that comes meanwhile returns without waiting for it, and the picture
// it writes is painted once it has let go.
TEST_F(ViewLinkTile, APaintWhileThePictureIsWrittenDoesNotWaitForTheDecodeThread)
{
    ASSERT_TRUE(Show(Solid(Qt::red)));
    EXPECT_EQ(Centre(), QColor(Qt::red));

    const uint32_t drawnBefore = link->PicturesDrawn();
    WritingDecoder decoder(*link, Qt::blue);
    tile->repaint();
    const bool returnedWhileWriting = decoder.Writing();
    decoder.LetGo();
    EXPECT_TRUE(returnedWhileWriting);
    ASSERT_TRUE(WaitWithGui([&] { return link->PicturesDrawn() > drawnBefore; }));
    EXPECT_EQ(Centre(), QColor(Qt::blue));
}

// The repaint a new picture asks for may come while the decode thread still holds it: the
// paint put off then is made once the decode thread has let go, though nothing new is offered.
TEST_F(ViewLinkTile, APaintPutOffWhileThePictureIsWrittenIsMadeAfterwards)
{
    ASSERT_TRUE(Show(Solid(Qt::red)));
    const uint32_t drawnBefore = link->PicturesDrawn();
    PaintedRects painted;
    tile->installEventFilter(&painted);
    WritingDecoder decoder(*link, Qt::blue);
    ASSERT_TRUE(WaitWithGui([&] { return !painted.rects.empty(); }));
    EXPECT_EQ(link->PicturesDrawn(), drawnBefore);
    decoder.LetGo();
    ASSERT_TRUE(WaitWithGui([&] { return link->PicturesDrawn() > drawnBefore; }));
    tile->removeEventFilter(&painted);
    EXPECT_EQ(Centre(), QColor(Qt::blue));
}

namespace {

// A tile showing pictures narrower than itself: bars left and right of them.
class LetterboxedTile : public ViewLinkTile
{
protected:
    const QSize narrow{kTileSize.width() / 2, kTileSize.height()};
    const QRect pictureRect{QPoint(kTileSize.width() / 4, 0), narrow};
    const QPoint inBar{4, kTileSize.height() / 2};

    // What the tile's window holds at `where`: what lands on the screen, unlike a grab, which
    // paints the tile anew.
    QColor OnScreen(QPoint where)
    {
        QPaintDevice* device = tile->backingStore() ? tile->backingStore()->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return QColor();
        return static_cast<QImage*>(device)->pixelColor(tile->mapTo(tile->window(), where));
    }
    // The rectangles the tile is asked to paint while `act` runs.
    std::vector<QRect> PaintedWhile(const std::function<void()>& act)
    {
        PaintedRects painted;
        tile->installEventFilter(&painted);
        act();
        tile->removeEventFilter(&painted);
        return painted.rects;
    }
};

} // namespace

// A picture that takes the place of one of the same size repaints its own rectangle alone: the
// bars around it stay as painted. A picture of another shape, or the same after the tile was
// resized, repaints the whole tile, bars too.
TEST_F(LetterboxedTile, ANewPictureRepaintsItsRectangleAloneWhileItsPlaceStays)
{
    ASSERT_TRUE(Show(Solid(Qt::red, narrow)));
    EXPECT_EQ(OnScreen(inBar), QColor(Qt::black));

    const std::vector<QRect> samePlace = PaintedWhile([&] { ASSERT_TRUE(Show(Solid(Qt::blue, narrow))); });
    ASSERT_FALSE(samePlace.empty());
    for (const QRect& rect : samePlace)
        EXPECT_EQ(rect, pictureRect);
    EXPECT_EQ(OnScreen(pictureRect.center()), QColor(Qt::blue));

    const std::vector<QRect> otherShape = PaintedWhile([&] { ASSERT_TRUE(Show(Solid(Qt::green))); });
    ASSERT_FALSE(otherShape.empty());
    EXPECT_EQ(otherShape.back(), tile->rect());
    EXPECT_EQ(OnScreen(inBar), QColor(Qt::green));

    // Wider: the narrow picture's place moves with the tile's middle, and the old bars and
    // picture are left where the new bars are.
    ASSERT_TRUE(Show(Solid(Qt::red, narrow)));
    tile->resize(kTileSize.width() + 40, kTileSize.height());
    ASSERT_TRUE(WaitWithGui([&] { return link->TargetSize() == tile->size(); }));
    const std::vector<QRect> resized = PaintedWhile([&] { ASSERT_TRUE(Show(Solid(Qt::blue, narrow))); });
    ASSERT_FALSE(resized.empty());
    EXPECT_EQ(OnScreen(QPoint(tile->width() - 4, kTileSize.height() / 2)), QColor(Qt::black));
    EXPECT_EQ(OnScreen(inBar), QColor(Qt::black));
}

// A grab of the window (a drag picture of its page, a shot) paints the tile into a picture of
// its own: the bars it paints there are not on the screen, so the paint that follows on screen
// still covers the whole tile.
TEST_F(LetterboxedTile, AGrabOfTheTileLeavesItsBarsToBePaintedOnScreen)
{
    // The tile's own look is on the screen first, in a colour no bar has.
    QPalette palette = tile->palette();
    palette.setColor(QPalette::Window, Qt::magenta);
    tile->setPalette(palette);
    tile->update();
    ASSERT_TRUE(WaitWithGui([&] { return OnScreen(inBar) == QColor(Qt::magenta); }));

    const uint32_t drawn = link->PicturesDrawn();
    ASSERT_TRUE(link->Keep(Solid(Qt::red, narrow)));
    const QImage grabbed = tile->grab().toImage();
    EXPECT_EQ(grabbed.pixelColor(inBar), QColor(Qt::black));
    link->AskRepaint();
    ASSERT_TRUE(WaitWithGui([&] { return link->PicturesDrawn() > drawn + 1; }));
    ASSERT_TRUE(Show(Solid(Qt::blue, narrow)));
    EXPECT_EQ(OnScreen(inBar), QColor(Qt::black));
    EXPECT_EQ(OnScreen(pictureRect.center()), QColor(Qt::blue));
}
