// The link between a port's decode thread and the widget it draws into, on its own: a paint of
// the GUI thread while the decode thread writes the next picture into the one the tile shows.
#include "CRendaxView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

const QSize kTileSize(176, 144);

void RunGuiEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

// Runs the GUI thread's events until `done` holds; false only after a generous limit.
bool WaitWithGui(const std::function<bool()>& done)
{
    for (int round = 0; round < 20000 && !done(); ++round) {
        RunGuiEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

QImage Solid(const QColor& colour)
{
    QImage picture(kTileSize, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// A shown tile bound to a link, as a port binds the tile it plays in.
class ViewLinkTile : public ::testing::Test {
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
    QColor Centre() { return tile->grab().toImage().pixelColor(kTileSize.width() / 2, kTileSize.height() / 2); }

    std::unique_ptr<QWidget> tile;
    std::shared_ptr<CViewLink> link;
};

} // namespace

// The decode thread runs at a lower priority and may be preempted while it writes the picture
// the tile shows: a paint that comes meanwhile returns without waiting for it, and the picture
// it writes is painted once it is offered.
TEST_F(ViewLinkTile, APaintWhileThePictureIsWrittenDoesNotWaitForTheDecodeThread)
{
    link->Offer(Solid(Qt::red));
    ASSERT_TRUE(WaitWithGui([&] { return link->PicturesDrawn() >= 1; }));
    EXPECT_EQ(Centre(), QColor(Qt::red));

    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool paintReturned = false;
    std::thread decoder([&] {
        std::unique_lock<std::mutex> held = link->HoldPaints();
        QImage shown = link->TakePicture();
        shown.fill(Qt::blue);
        {
            std::unique_lock<std::mutex> lock(mutex);
            writing = true;
            changed.notify_all();
            // The writing goes on until the GUI thread's paint has returned (or long after).
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return paintReturned; });
        }
        link->Offer(shown);
        std::lock_guard<std::mutex> lock(mutex);
        writing = false;
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return writing; });
    }
    const uint32_t drawnBefore = link->PicturesDrawn();
    tile->repaint();
    bool returnedWhileWriting = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        returnedWhileWriting = writing;
        paintReturned = true;
    }
    changed.notify_all();
    decoder.join();
    EXPECT_TRUE(returnedWhileWriting);

    ASSERT_TRUE(WaitWithGui([&] { return link->PicturesDrawn() > drawnBefore; }));
    EXPECT_EQ(Centre(), QColor(Qt::blue));
}
