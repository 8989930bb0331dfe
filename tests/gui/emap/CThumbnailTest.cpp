// The map thumbnail: scale, item dots, the view's frame and the point a click picks, on an
// 800 x 600 picture with the default 200 x 150 thumbnail; sizes of nothing change nothing.
#include "emap/CThumbnail.h"

#include <QGraphicsWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks the arithmetic that ties a thumbnail to its picture. The scale is thumbnail size over
// picture size; dots and frame are multiplied by it, and a click is divided by it to give a
// picture point. setPicture() sets the scale, scaled() the zoom and frame size, and translate()
// centres the frame on a picture point. The toggle button switches between a 15 x 15 stub and the
// open thumbnail. The later tests check that unusable input leaves the state alone and that a null
// picture resets it.
QPixmap Picture(int w, int h)
{
    QPixmap picture(w, h);
    picture.fill(Qt::darkCyan);
    return picture;
}

TEST(Thumbnail, ScalesDotsFrameAndClicksFollowThePicture)
{
    QWidget host;
    host.resize(900, 700);
    CThumbnail thumbnail(&host);
    thumbnail.setPicture(Picture(800, 600));
    EXPECT_DOUBLE_EQ(thumbnail.scaleX(), 0.25);
    EXPECT_DOUBLE_EQ(thumbnail.scaleY(), 0.25);

    QGraphicsWidget item;
    item.setPos(400, 300);
    thumbnail.setItems({{QStringLiteral("1_0"), &item}, {QStringLiteral("1_1"), nullptr}});
    // 400 x 0.25 = 100 and 300 x 0.25 = 75; the key with a null item gives no dot.
    EXPECT_EQ(thumbnail.itemPoints(), QVector<QPoint>{QPoint(100, 75)});

    thumbnail.scaled(2);
    EXPECT_EQ(thumbnail.frameSize(), QSize(100, 75));
    thumbnail.translate(400, 300);
    // The centre (100, 75) less half the frame: 100 - 50 = 50, and 75 - 37.5 = 37.5, which becomes
    // 38.
    EXPECT_EQ(thumbnail.framePos(), QPoint(50, 38));

    // Below zoom 1 the frame is the whole thumbnail, at its corner.
    thumbnail.scaled(0.5);
    EXPECT_EQ(thumbnail.frameSize(), QSize(200, 150));
    thumbnail.translate(400, 300);
    EXPECT_EQ(thumbnail.framePos(), QPoint(0, 0));

    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::mouseClick(thumbnail.toggleButton(), Qt::LeftButton);
    EXPECT_EQ(thumbnail.size(), QSize(201, 151));
    QSignalSpy picked(&thumbnail, &CThumbnail::translateto);
    QTest::mouseClick(&thumbnail, Qt::LeftButton, {}, QPoint(100, 75));
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toPoint(), QPoint(400, 300));

    QTest::mouseClick(thumbnail.toggleButton(), Qt::LeftButton);
    EXPECT_EQ(thumbnail.size(), QSize(15, 15));
}

TEST(Thumbnail, NothingChangesBeforeAPictureAndANullPictureResets)
{
    CThumbnail thumbnail(nullptr);
    thumbnail.scaled(4);
    EXPECT_DOUBLE_EQ(thumbnail.zoom(), 1);
    EXPECT_EQ(thumbnail.frameSize(), QSize(200, 150));

    thumbnail.setPicture(Picture(800, 600));
    thumbnail.scaled(4);
    thumbnail.setPicture(QPixmap());
    EXPECT_DOUBLE_EQ(thumbnail.zoom(), 1);
    EXPECT_DOUBLE_EQ(thumbnail.scaleX(), 1);
    EXPECT_EQ(thumbnail.size(), QSize(15, 15));
    EXPECT_FALSE(thumbnail.toggleButton()->isChecked());
}

TEST(Thumbnail, RatiosAndZoomsOfNothingKeepTheLastValidValues)
{
    CThumbnail thumbnail(nullptr);
    thumbnail.setAspectRatio(0.5);
    // The ratio is height over width: 200 x 0.5 = 100.
    EXPECT_EQ(thumbnail.pictureHeight(), 100);
    // The last two are finite and positive but still unusable: 0.001 would give a height of 0.2
    // pixels, and 1e9 one beyond the range of int.
    for (double ratio :
         {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 0.001, 1e9}) {
        thumbnail.setAspectRatio(ratio);
        EXPECT_EQ(thumbnail.pictureHeight(), 100) << ratio;
    }
    thumbnail.setPicture(Picture(800, 600));
    thumbnail.scaled(2);
    // NaN compares false with everything, so a plain test for zero or less would let it through.
    for (double zoom : {0.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        thumbnail.scaled(zoom);
        EXPECT_DOUBLE_EQ(thumbnail.zoom(), 2) << zoom;
    }
}

} // namespace
