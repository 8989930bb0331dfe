// Letterboxed live pictures on a real X server: the black bars beside the picture of a playing
// tile are what lands on the screen after the tile was shown, resized, moved to another split,
// enlarged, or covered by another window and uncovered, as a grab of the screen shows them. The real player draws into the tiles of
// a real grid, fed by a thread of its own as a device's stream feeds it.
#include "X11Desktop.h"

#include "CRendaxTestStream.h"
#include "PaintedRects.h"

#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWindow.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "ground/CLiveLayoutModel.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPalette>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kFirstPort = 60;
constexpr int kTiles = 4;
constexpr uint32_t kPool = 4096000;
// Wider than the picture is high at every split the test shows: bars left and right of it.
const QSize kPicture(352, 288);

// Feeds every port the same stream, over and over, at a camera's pace.
class Feeder
{
public:
    explicit Feeder(int ports)
        : m_thread([this, ports] {
            const TestStream& stream = EncodedStream(false, kPicture.width(), kPicture.height());
            for (size_t i = 0; !m_stop; i = (i + 1) % stream.frames.size()) {
                for (int p = 0; p < ports; ++p)
                    Feed(kFirstPort + p, stream.frames[i]);
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
            }
        })
    {
    }
    ~Feeder()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Where the player letterboxes a picture in `area`.
QRect PictureIn(const QRect& area)
{
    QRect picture(QPoint(0, 0), kPicture.scaled(area.size(), Qt::KeepAspectRatio));
    picture.moveCenter(area.center());
    return picture;
}

class LiveTileBarsOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!x11::onX11())
            GTEST_SKIP() << "needs an X server (tests/gui/x11/run-x11)";
        m_grid = std::make_unique<CVideoWnd>();
        // A loud background: whatever of it stays where a bar belongs is seen.
        m_grid->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(255,0,255);}"));
        m_grid->initWindows(CVideoWnd::MonitorTile, 16, 6);
        m_grid->SetShowWndNum(kTiles);
        m_grid->setGeometry(40, 40, 1280, 720);
        ASSERT_TRUE(x11::showAndWait(m_grid.get()));
        const unsigned char header = 0;
        for (int i = 0; i < kTiles; ++i) {
            ASSERT_EQ(Rendax_OpenStream(kFirstPort + i, &header, 1, kPool), 1);
            // The library's report that the tile's window opened, as the facade writes it.
            m_grid->layoutModel()->opened(i, 1, i);
            // Named as the program names a tile to the player: by its surface number.
            ASSERT_EQ(Rendax_Play(kFirstPort + i, reinterpret_cast<quintptr>(m_grid->wndHandleAt(i))), 1);
        }
        m_feeder = std::make_unique<Feeder>(kTiles);
    }
    void TearDown() override
    {
        m_feeder.reset();
        for (int i = 0; i < kTiles; ++i)
            Rendax_CloseStream(kFirstPort + i);
        m_grid.reset();
    }

    QWidget* surface(int index) const
    {
        return m_grid->wndWidget(m_grid->wndHandleAt(index))->renderArea()->videoFrame();
    }

    // Why the bars of `tile` are not black on `screen` (empty when they are): the columns beside
    // its picture, a pixel off the picture's edge, which scaling may blend.
    QString barsWrong(int tile, const QImage& screen) const
    {
        QWidget* shown = surface(tile);
        const QRect area(shown->mapToGlobal(QPoint(0, 0)), shown->size());
        const QRect picture = PictureIn(area);
        const QRect bars[] = {QRect(QPoint(area.left(), area.top()), QPoint(picture.left() - 2, area.bottom())),
                              QRect(QPoint(picture.right() + 2, area.top()), QPoint(area.right(), area.bottom()))};
        for (const QRect& bar : bars) {
            for (int y = bar.top(); y <= bar.bottom(); ++y) {
                for (int x = bar.left(); x <= bar.right(); ++x) {
                    const QRgb pixel = screen.pixel(x, y) & 0xFFFFFF;
                    if (pixel != 0)
                        return QStringLiteral("tile %1: pixel (%2, %3) of a bar is %4, not black (picture %5,%6 %7x%8)")
                            .arg(tile)
                            .arg(x)
                            .arg(y)
                            .arg(pixel, 6, 16, QLatin1Char('0'))
                            .arg(picture.x())
                            .arg(picture.y())
                            .arg(picture.width())
                            .arg(picture.height());
                }
            }
        }
        return QString();
    }

    // Waits until the shown tiles have painted new pictures since now and the screen shows
    // their bars black. The window is grabbed meanwhile, as a shot of it or the drag picture of
    // its page is: a render of the tiles, which must not stand for their paint on screen.
    void expectBarsBlack(const QString& after)
    {
        std::vector<uint32_t> drawn;
        for (int i = 0; i < kTiles; ++i)
            drawn.push_back(Stats(kFirstPort + i).picturesDrawn);
        ASSERT_TRUE(x11::waitFor([&] {
            m_grid->grab();
            for (int i = 0; i < kTiles; ++i) {
                if (surface(i)->isVisible() && Stats(kFirstPort + i).picturesDrawn < drawn[static_cast<size_t>(i)] + 5)
                    return false;
            }
            return true;
        })) << "the tiles stopped painting pictures "
            << after.toStdString();
        QString why;
        const bool black = x11::waitForScreen([&](const QImage& screen) {
            for (int i = 0; i < kTiles; ++i) {
                if (!surface(i)->isVisible())
                    continue;
                why = barsWrong(i, screen);
                if (!why.isEmpty())
                    return false;
            }
            return true;
        });
        EXPECT_TRUE(black) << after.toStdString() << ": " << why.toStdString();
    }

    std::unique_ptr<CVideoWnd> m_grid;
    std::unique_ptr<Feeder> m_feeder;
};

} // namespace

TEST_F(LiveTileBarsOnScreen, BarsBesideThePictureStayBlackAsTheOperatorRearrangesTheView)
{
    PaintedRects painted;
    surface(0)->installEventFilter(&painted);
    expectBarsBlack(QStringLiteral("while playing"));
    // Steady play repaints the picture alone, not the bars beside it.
    ASSERT_TRUE(x11::waitFor([&] {
        return std::count(painted.rects.begin(), painted.rects.end(), PictureIn(surface(0)->rect())) >= 3;
    })) << "no paint of the picture's rectangle alone";
    surface(0)->removeEventFilter(&painted);

    m_grid->resize(1500, 800);
    expectBarsBlack(QStringLiteral("after the window grew"));
    m_grid->resize(1100, 640);
    expectBarsBlack(QStringLiteral("after the window shrank"));

    for (int split : {1, 9, 16, 4}) {
        m_grid->SetShowWndNum(split);
        expectBarsBlack(QStringLiteral("after the split of %1").arg(split));
    }

    m_grid->page(0)->changeShowMode(m_grid->wndHandleAt(2));
    expectBarsBlack(QStringLiteral("with a tile enlarged"));
    m_grid->page(0)->changeShowMode(m_grid->wndHandleAt(2));
    expectBarsBlack(QStringLiteral("after the enlarged tile went back"));

    QWidget cover;
    cover.setAutoFillBackground(true);
    QPalette palette = cover.palette();
    palette.setColor(QPalette::Window, QColor(0, 255, 0));
    cover.setPalette(palette);
    cover.setGeometry(m_grid->geometry().adjusted(100, 80, -100, -80));
    ASSERT_TRUE(x11::showAndWait(&cover));
    cover.hide();
    expectBarsBlack(QStringLiteral("after another window covered the tiles and went away"));
}

// The live page shows its grid full screen as a window of its own and takes it back on Escape:
// the tiles, which have no native window each, go with their grid into the new window and back,
// and play on there with black bars.
TEST_F(LiveTileBarsOnScreen, TheTilesPlayOnWhenTheirGridGoesFullScreenAndBack)
{
    QWidget page;
    page.setGeometry(40, 40, 1280, 720);
    auto* layout = new QVBoxLayout(&page);
    layout->addWidget(m_grid.get());
    // Given back before the page goes: the fixture owns the grid.
    const auto giveBack = qScopeGuard([&] { m_grid->setParent(nullptr); });
    ASSERT_TRUE(x11::showAndWait(&page));
    expectBarsBlack(QStringLiteral("in its page"));

    m_grid->setWindowFlags(Qt::Window);
    m_grid->showFullScreen();
    ASSERT_TRUE(x11::waitFor([&] { return m_grid->isVisible() && m_grid->width() > page.width(); }));
    expectBarsBlack(QStringLiteral("full screen"));

    m_grid->setWindowFlags(Qt::Widget);
    m_grid->show();
    ASSERT_TRUE(x11::waitFor([&] { return m_grid->isVisible() && m_grid->window() == &page; }));
    expectBarsBlack(QStringLiteral("back in its page"));
}
