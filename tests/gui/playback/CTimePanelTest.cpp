// The time axis: zoom levels, the time under a pixel, clicks against drags on a bar, the rows'
// labels and segments, and painting at widths too narrow for any label.
#include "playback/CTimeAxle.h"
#include "playback/CTimePanel.h"
#include "playback/CTimePanelItem.h"
#include "playback/CTimeScale.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// The delta goes in as the vertical angle, where 120 is one wheel notch. sendEvent returns after
// the event is handled, so callers can check the scale on the next line.
void wheel(QWidget* target, int delta)
{
    QWheelEvent event(QPointF(10, 5), target->mapToGlobal(QPointF(10, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// A move event carries no button of its own. The held buttons passed here are what tell a drag
// from a hover.
void move(QWidget* target, int x, Qt::MouseButtons buttons)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(x, 5), target->mapToGlobal(QPointF(x, 5)), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

class TimePanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_panel.resize(190 + 800, 200);
        m_panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_panel));
    }
    // Returns a reference, so each call after a wheel or a drag reads the panel's current state
    // and not a copy.
    const CTimeScale& scale() const { return m_panel.axle()->scale(); }

    CTimePanel m_panel;
};

TEST_F(TimePanel, StartsWithFourRowsAtTodayNoon)
{
    ASSERT_EQ(m_panel.rowCount(), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(m_panel.rowLabel(row), QStringLiteral("(%1)").arg(row + 1));
    EXPECT_EQ(m_panel.tree()->currentItem(), m_panel.tree()->topLevelItem(0));
    EXPECT_EQ(scale().anchorTime(), QDateTime(QDate::currentDate(), QTime(12, 0)));
    // A span of 86400 seconds is one whole day, and a label step is a twelfth of it: 86400 / 12 =
    // 7200, or two hours.
    EXPECT_EQ(scale().span(), 86400);
    EXPECT_EQ(scale().labelStep(), 7200);
}

TEST_F(TimePanel, WheelZoomsThroughFiveLevelsAndSmallDeltasZoomIn)
{
    // Each notch halves the span, from 86400 down to 5400 after four. The repeated 5400 checks
    // that a fifth notch stays at the closest level, where the label step is 5400 / 12 = 450
    // seconds.
    const double spans[] = {43200, 21600, 10800, 5400, 5400};
    for (double span : spans) {
        wheel(m_panel.axle(), -120);
        EXPECT_EQ(scale().span(), span);
        EXPECT_EQ(scale().labelStep(), span / 12);
    }
    // Four notches already lead from 5400 back to 86400; the fifth checks that zooming out stops
    // at a full day.
    for (int i = 0; i < 5; ++i)
        wheel(m_panel.axle(), 120);
    EXPECT_EQ(scale().span(), 86400);
    // A delta below 8 rounds to no step, which counts as zooming in.
    for (int delta = -7; delta <= 7; ++delta) {
        // Goes back to the full day first, so that every delta is judged from the same span and
        // must end exactly one level in. That holds for 1 to 7 too, although +120 zooms out.
        while (scale().span() < 86400)
            wheel(m_panel.axle(), 120);
        wheel(m_panel.axle(), delta);
        EXPECT_EQ(scale().span(), 43200) << delta;
    }
}

TEST_F(TimePanel, ClickUnderNoonLabelSeeksToNoon)
{
    QSignalSpy seek(&m_panel, &CTimePanel::currentTimeChanged);
    CTimePanelItem* bar = m_panel.bar(1);
    ASSERT_NE(bar, nullptr);
    // The anchor time, noon, is not drawn at mid() itself but half a label width further right,
    // less one pixel.
    const int x = static_cast<int>(scale().mid() + scale().halfLabelWidth() - 1);
    // The bar sits where the axis does, so its x maps as the axis' does.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 5));
    // A move that covers no distance must not turn the press into a drag.
    move(bar, x, Qt::LeftButton);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(x, 5));
    ASSERT_EQ(seek.size(), 1);
    // The signal carries the row of the bar first and then the time under the pixel.
    EXPECT_EQ(seek.at(0).at(0).toInt(), 1);
    EXPECT_EQ(seek.at(0).at(1).toDateTime(), QDateTime(QDate::currentDate(), QTime(12, 0)));
}

TEST_F(TimePanel, ReleaseIsAClickOnlyWithinFourPixelsAndOnlyOnABar)
{
    // The limit is inclusive on both sides: 4 pixels still count as a click, 5 are a drag. The
    // last case does not move at all, so only its target, the axis, can be why nothing is sent.
    struct Case {
        int dx;
        bool onBar;
        bool seeks;
    } cases[] = {{4, true, true}, {-4, true, true}, {5, true, false}, {-5, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        // A new spy for each case starts its count at zero. Only the count is compared, not the
        // time, because an earlier drag may have shifted the axis.
        QSignalSpy seek(&m_panel, &CTimePanel::currentTimeChanged);
        QWidget* target = c.onBar ? static_cast<QWidget*>(m_panel.bar(0)) : m_panel.axle();
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
        move(target, 300 + c.dx, Qt::LeftButton);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, QPoint(300 + c.dx, 5));
        EXPECT_EQ(seek.size(), c.seeks ? 1 : 0) << c.dx << " " << c.onBar;
    }
}

TEST_F(TimePanel, OnlyALeftDragScrolls)
{
    QTest::mousePress(m_panel.axle(), Qt::RightButton, Qt::NoModifier, QPoint(100, 5));
    move(m_panel.axle(), 160, Qt::RightButton);
    // Left and right held together do not scroll either, but the position is still followed. The
    // left-only move to 250 therefore scrolls by 250 - 220 = 30, not by the 150 pixels since the
    // press at 100.
    move(m_panel.axle(), 220, Qt::LeftButton | Qt::RightButton);
    EXPECT_EQ(scale().offset(), 0);
    EXPECT_FALSE(m_panel.hoverText().isEmpty());
    move(m_panel.axle(), 250, Qt::LeftButton);
    EXPECT_EQ(scale().offset(), 30);
    // Dragging to the right pulls earlier times into the centre.
    EXPECT_LT(scale().centreTime(), scale().anchorTime());
}

TEST_F(TimePanel, RowsLabelsAndSegmentsStayInRange)
{
    const QDateTime begin(QDate::currentDate(), QTime(10, 0));
    // Rows run from 0 to 3 here, so 7 and -1 are ignored rather than creating a row or touching
    // another one.
    m_panel.addTime(7, begin, begin.addSecs(60), Qt::red);
    m_panel.addTime(-1, begin, begin.addSecs(60), Qt::red);
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(m_panel.bar(row)->records().isEmpty());
    m_panel.addRow();
    EXPECT_EQ(m_panel.rowLabel(4), QStringLiteral("(5)"));

    m_panel.setRowText(0, QStringLiteral("Dev-1"));
    EXPECT_EQ(m_panel.rowLabel(0), QStringLiteral("(1) Dev-1"));
    m_panel.setRowText(0, QString());
    EXPECT_EQ(m_panel.rowLabel(0), QStringLiteral("(1)"));

    m_panel.setRowText(1, QStringLiteral("Gate-2"));
    m_panel.addTime(1, begin, begin.addSecs(60), Qt::red);
    m_panel.addTime(2, begin, begin.addSecs(60), Qt::red);
    m_panel.setCurrentTime(2, begin);
    // With a row, clear() drops the segments and the cursor of that row alone. Without one, as
    // below, it empties every row and removes the label texts, leaving just the numbers.
    m_panel.clear(2);
    EXPECT_TRUE(m_panel.bar(2)->records().isEmpty());
    EXPECT_FALSE(m_panel.bar(2)->cursorTime().isValid());
    EXPECT_EQ(m_panel.bar(1)->records().size(), 1);
    EXPECT_EQ(m_panel.rowLabel(1), QStringLiteral("(2) Gate-2"));
    m_panel.clear();
    EXPECT_TRUE(m_panel.bar(1)->records().isEmpty());
    EXPECT_EQ(m_panel.rowLabel(1), QStringLiteral("(2)"));
}

TEST_F(TimePanel, SegmentEndingAtMidnightIsDrawnToTheEndOfItsDay)
{
    const QDate day = QDate::currentDate();
    // The end is midnight of the same day, so taken literally it lies ten hours before the
    // beginning.
    m_panel.addTime(0, QDateTime(day, QTime(10, 0)), QDateTime(day, QTime(0, 0)), Qt::blue);
    const QImage picture = m_panel.bar(0)->grab().toImage();
    // 23:00 lies on the bar only when the end was taken as 23:59:59 rather than 00:00.
    const int x = m_panel.axle()->xForTime(QDateTime(day, QTime(23, 0)));
    ASSERT_GE(x, 0);
    ASSERT_LT(x, picture.width());
    // Comparing blue with red instead of an exact colour lets the bar paint any bluish shade.
    const QColor at = picture.pixelColor(x, 10);
    EXPECT_GT(at.blue(), at.red());
}

TEST(TimeScale, NarrowAxesPaintAndMapWithoutDividingByZero)
{
    // At width 0 the grabbed picture is a null image, whose width is also 0, so the same check
    // holds for every width.
    for (int width = 0; width <= 80; ++width) {
        CTimeAxle axle;
        axle.resize(width, 30);
        const QImage picture = axle.grab().toImage();
        EXPECT_EQ(picture.width(), width);
        EXPECT_TRUE(axle.timeAtX(5).isValid()) << width;
        axle.scrollBy(3);
        (void)axle.grab();
    }
}

TEST(TimeScale, LabelCorrectionMakesUpForRoundedSpacing)
{
    CTimeScale scale;
    // Leaves 1040 - 40 = 1000 pixels for the day. A twelfth of that is 83.33, rounded to 83. At
    // 86.4 seconds per pixel, 83 pixels make 7171.2 seconds, so the correction has to supply the
    // 28.8 missing from 7200.
    scale.setGeometry(1000 + 40, 40);
    ASSERT_EQ(scale.labelSpacing(), 83);
    EXPECT_EQ(scale.labelCorrection(0), 0);
    // One label spacing dragged is exactly one label step, not 83 pixels' worth of seconds.
    EXPECT_DOUBLE_EQ(scale.labelCorrection(83) + 83 * scale.secondsPerPixel(), scale.labelStep());
    scale.scrollBy(83);
    EXPECT_EQ(scale.centreTime().secsTo(scale.anchorTime()), 7200);
}

} // namespace
