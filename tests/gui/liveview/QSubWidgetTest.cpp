// The render area: the eight PTZ directions around a dead zone, the start/stop commands of a
// real mouse drag, the region selection for the digital zoom, the placement of the video surface
// with a kept ratio, tiny areas, and the surface's picture buffer.
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/QSubWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// A tile on its own whose render area is exactly 400 x 300 with its 20-pixel bar.
struct Area {
    explicit Area(QSize size = QSize(400, 300))
    {
        tile = std::make_unique<CVideoWidget>(nullptr, 0, 6);
        tile->resize(size + QSize(2, 2)); // the inner margin of 1 on each side
        tile->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tile.get()));
        area = tile->renderArea();
    }
    // A hover (no button held) over the video surface; the offscreen platform turns no cursor
    // move into events, so it is sent as the application would, and must reach the area.
    void hover(QPoint at) const
    {
        QWidget* surface = area->videoFrame();
        const QPoint local = surface->mapFrom(area, at);
        QMouseEvent move(QEvent::MouseMove, local, surface->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(surface, &move);
    }
    std::vector<std::pair<int, int>> commands(const QSignalSpy& spy) const
    {
        std::vector<std::pair<int, int>> out;
        for (const QList<QVariant>& args : spy)
            out.emplace_back(args[0].toInt(), args[1].toInt());
        return out;
    }
    std::unique_ptr<CVideoWidget> tile;
    QSubWidget* area = nullptr;
};

TEST(RenderArea, PointerPositionsGiveTheirDirections)
{
    Area a;
    ASSERT_EQ(a.area->size(), QSize(400, 300));
    a.area->setMouseMode(1);
    QSignalSpy ptz(a.area, &QSubWidget::sig_sendPtzCommand);
    struct Case {
        QPoint at;
        int direction;
    };
    // Half 200 x 150, dead zone 40 x 30.
    const Case cases[] = {
        {{300, 150}, 4}, {{300, 200}, 8}, {{210, 250}, 2}, {{230, 160}, 0}, {{100, 50}, 5},
        {{100, 150}, 3}, {{200, 20}, 1},  {{100, 250}, 6}, {{300, 50}, 7},
    };
    for (const Case& c : cases) {
        a.hover(c.at);
        QTest::mousePress(a.area, Qt::LeftButton, {}, c.at);
        QTest::mouseRelease(a.area, Qt::LeftButton, {}, c.at);
        const auto sent = a.commands(ptz);
        ASSERT_EQ(sent.size(), 2u) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(sent[0], std::make_pair(c.direction, 0)) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(sent[1], std::make_pair(c.direction, 1)) << c.at.x() << "," << c.at.y();
        ptz.clear();
    }
}

TEST(RenderArea, DragAcrossSectorsStopsTheOldDirectionAndStartsTheNew)
{
    Area a;
    a.area->setMouseMode(1);
    QSignalSpy ptz(a.area, &QSubWidget::sig_sendPtzCommand);
    a.hover(QPoint(300, 150));
    QTest::mousePress(a.area, Qt::LeftButton, {}, QPoint(300, 150));
    QTest::mouseMove(a.area, QPoint(300, 260));
    QTest::mouseRelease(a.area, Qt::LeftButton, {}, QPoint(300, 260));
    const std::vector<std::pair<int, int>> want = {{4, 0}, {4, 1}, {8, 0}, {8, 1}};
    EXPECT_EQ(a.commands(ptz), want);
}

TEST(RenderArea, RegionDragReportsSurfaceCoordinatesAndSmallDragsNothing)
{
    Area a;
    a.area->setMouseMode(2);
    ASSERT_EQ(a.area->surfacePosition(), QPoint(0, 20));
    QSignalSpy region(a.area, &QSubWidget::sig_selectRegion);
    QSignalSpy band(a.area, &QSubWidget::sig_RectanglePoint);

    QTest::mousePress(a.area, Qt::LeftButton, {}, QPoint(10, 30));
    QTest::mouseMove(a.area, QPoint(110, 130));
    // The rubber band follows while the button is held.
    ASSERT_TRUE(band.wait(5000) || !band.isEmpty());
    EXPECT_EQ(band.last()[1].toPoint(), QPoint(10, 10));
    EXPECT_EQ(band.last()[2].toPoint(), QPoint(110, 110));
    QTest::mouseRelease(a.area, Qt::LeftButton, {}, QPoint(110, 130));
    ASSERT_EQ(region.count(), 1);
    EXPECT_EQ(region[0][0].value<void*>(), a.area->wndHandle());
    EXPECT_EQ(region[0][1].toPoint(), QPoint(10, 10));
    EXPECT_EQ(region[0][2].toPoint(), QPoint(110, 110));
    EXPECT_EQ(region[0][3].toInt(), 400);
    EXPECT_EQ(region[0][4].toInt(), 300);
    // The band is cleared at the end.
    EXPECT_EQ(band.last()[1].toPoint(), band.last()[2].toPoint());

    region.clear();
    QTest::mousePress(a.area, Qt::LeftButton, {}, QPoint(10, 30));
    QTest::mouseMove(a.area, QPoint(12, 33));
    QTest::mouseRelease(a.area, Qt::LeftButton, {}, QPoint(12, 33));
    EXPECT_EQ(region.count(), 0);
}

TEST(RenderArea, SurfaceKeepsTheDisplayRatioBelowTheBar)
{
    struct Case {
        double ratio;
        QRect surface;
    };
    const Case cases[] = {
        {16.0 / 9.0, QRect(0, 67, 400, 205)},
        {4.0 / 3.0, QRect(0, 20, 400, 300)},
        {1.0, QRect(50, 20, 300, 300)},
        {0.0, QRect(0, 20, 400, 300)},
    };
    Area a(QSize(400, 320));
    a.area->setKeepProportion(true);
    for (const Case& c : cases) {
        a.area->setRatio(c.ratio);
        EXPECT_EQ(a.area->videoFrame()->geometry(), c.surface) << c.ratio;
    }
    // Without keeping proportions the ratio is not applied.
    a.area->setRatio(16.0 / 9.0);
    a.area->setKeepProportion(false);
    EXPECT_EQ(a.area->videoFrame()->geometry(), QRect(0, 20, 400, 300));
}

QString s_warnings;
void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        s_warnings += text + QLatin1Char('\n');
}

TEST(RenderArea, TinyAreasKeepASurfaceAndPaintTheirMessage)
{
    for (const QSize size : {QSize(0, 0), QSize(3, 2), QSize(24, 10)}) {
        Area a(size);
        a.area->resize(size);
        a.area->setKeepProportion(true);
        a.area->setRatio(16.0 / 9.0);
        a.area->setMessage(QStringLiteral("Connecting"));
        EXPECT_GE(a.area->videoFrame()->width(), 1);
        EXPECT_GE(a.area->videoFrame()->height(), 1);
        // Painting with a font of width / 25 points would ask for 0 points here, which Qt refuses
        // with a warning.
        s_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(&collectWarning);
        a.area->grab();
        qInstallMessageHandler(previous);
        EXPECT_FALSE(s_warnings.contains(QStringLiteral("Point size"))) << s_warnings.toStdString();
        a.area->setMouseMode(1);
        QSignalSpy ptz(a.area, &QSubWidget::sig_sendPtzCommand);
        QTest::mousePress(a.area, Qt::LeftButton, {}, QPoint(0, 0));
        QTest::mouseRelease(a.area, Qt::LeftButton, {}, QPoint(0, 0));
        EXPECT_EQ(ptz.count(), 2);
    }
}

TEST(VideoFrame, BufferFollowsEveryChangeOfLength)
{
    CVideoFrame frame;
    QSignalSpy status(&frame, &CVideoFrame::setWndStatus);
    QByteArray small(16, 'a');
    frame.slot_BufferChanged(reinterpret_cast<ulong>(small.constData()), 4, 4, small.size());
    EXPECT_EQ(frame.status(), 1);
    EXPECT_EQ(frame.buffer(), small);
    // Same picture size, longer buffer: a copy into the old 16 bytes would run past them.
    QByteArray large(4096, 'b');
    frame.slot_BufferChanged(reinterpret_cast<ulong>(large.constData()), 4, 4, large.size());
    EXPECT_EQ(frame.length(), 4096);
    EXPECT_EQ(frame.buffer(), large);

    frame.slot_BufferChanged(1, 0, 0, 0);
    EXPECT_EQ(frame.status(), 0);
    EXPECT_EQ(frame.length(), 0);
    frame.slot_BufferChanged(0, 0, 0, 0);
    EXPECT_TRUE(frame.buffer().isEmpty());
    ASSERT_EQ(status.count(), 4);
    EXPECT_EQ(status[0][0].toInt(), 1);
    EXPECT_EQ(status[3][0].toInt(), 0);
}

} // namespace
