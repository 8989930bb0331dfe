// The frameless widget dragged and resized with real mouse moves inside its bounds.
#include "widgets/CFramelessWidget.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QRect kBounds(QPoint(20, 10), QPoint(319, 239)); // BL 20, BT 10, BR 319, BB 239

class FramelessWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_parent.resize(400, 300);
        m_widget = new CFramelessWidget(kBounds, &m_parent, false);
        m_parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_parent));
    }

    // Hover at `from` (widget coordinates), press, move by `delta` and release.
    void drag(QPoint from, QPoint delta, Qt::MouseButton button = Qt::LeftButton)
    {
        // A move to where the cursor already is may come as no event at all, and the hover
        // chooses what the press will do: arrive from a neighbouring point.
        QTest::mouseMove(m_widget, from + QPoint(1, 1));
        QTest::mouseMove(m_widget, from);
        QTest::mousePress(m_widget, button, Qt::NoModifier, from);
        // The widget moves under the cursor: positions are taken from where it was at the press.
        const QPoint globalTarget = m_widget->mapToGlobal(from) + delta;
        QTest::mouseMove(m_widget, m_widget->mapFromGlobal(globalTarget));
        QTest::mouseRelease(m_widget, button, Qt::NoModifier, m_widget->mapFromGlobal(globalTarget));
    }

    QWidget m_parent;
    CFramelessWidget* m_widget = nullptr;
};

} // namespace

TEST_F(FramelessWidget, HoverChoosesTheCursorOfTheEdge)
{
    EXPECT_EQ(m_widget->geometry(), QRect(20, 10, 100, 100));
    struct Hover {
        QPoint at;
        Qt::CursorShape cursor;
    };
    const Hover hovers[] = {
        {{1, 1}, Qt::SizeAllCursor}, // top-left corner moves
        {{50, 50}, Qt::SizeAllCursor},  {{2, 50}, Qt::SizeHorCursor},   {{98, 50}, Qt::SizeHorCursor},
        {{50, 3}, Qt::SizeVerCursor},   {{50, 98}, Qt::SizeVerCursor},  {{98, 98}, Qt::SizeFDiagCursor},
        {{1, 98}, Qt::SizeBDiagCursor}, {{98, 1}, Qt::SizeBDiagCursor},
    };
    for (const Hover& h : hovers) {
        QTest::mouseMove(m_widget, h.at);
        EXPECT_EQ(m_widget->cursor().shape(), h.cursor) << h.at.x() << "," << h.at.y();
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_widget, &leave);
    EXPECT_EQ(m_widget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FramelessWidget, DragsAndResizesStopAtTheBounds)
{
    struct Case {
        const char* name;
        QPoint from;
        QPoint delta;
        QRect expected;
    };
    const Case cases[] = {
        {"move", {50, 50}, {30, 20}, QRect(50, 30, 100, 100)},
        {"move from the top-left corner", {1, 1}, {5, 5}, QRect(25, 15, 100, 100)},
        // Right and bottom limits leave the far edge one pixel inside BR and BB.
        {"move far right and down", {50, 50}, {1000, 1000}, QRect(319 - 100, 239 - 100, 100, 100)},
        {"move far left and up", {50, 50}, {-1000, -1000}, QRect(20, 10, 100, 100)},
        {"right border", {98, 50}, {1000, 0}, QRect(20, 10, 319 - 20, 100)},
        {"bottom border", {50, 98}, {0, 1000}, QRect(20, 10, 100, 239 - 10)},
        {"bottom-right corner", {98, 98}, {10, 20}, QRect(20, 10, 110, 120)},
        // Left border: dragged right it stops at 25 wide; the right edge moves one pixel in.
        {"left border inwards", {2, 50}, {1000, 0}, QRect(119 - 25, 10, 25, 100)},
        {"top border inwards", {50, 2}, {0, 1000}, QRect(20, 109 - 25, 100, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_widget->setGeometry(20, 10, 100, 100);
        drag(c.from, c.delta);
        EXPECT_EQ(m_widget->geometry(), c.expected);
        EXPECT_EQ(m_widget->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST_F(FramelessWidget, LeftAndTopBordersStopAtTheBoundsAndOtherButtonsDoNothing)
{
    m_widget->setGeometry(60, 50, 100, 100); // L 60, T 50, R 159, B 149
    drag({2, 50}, {-1000, 0});
    EXPECT_EQ(m_widget->geometry(), QRect(20, 50, 159 - 20, 100));
    m_widget->setGeometry(60, 50, 100, 100);
    drag({50, 2}, {0, -1000});
    EXPECT_EQ(m_widget->geometry(), QRect(60, 10, 100, 149 - 10));
    m_widget->setGeometry(60, 50, 100, 100);
    drag({98, 1}, {-30, -1000}); // top-right corner
    EXPECT_EQ(m_widget->geometry(), QRect(60, 10, 70, 149 - 10));

    m_widget->setGeometry(60, 50, 100, 100);
    drag({50, 50}, {40, 40}, Qt::RightButton);
    drag({50, 50}, {40, 40}, Qt::MiddleButton);
    drag({98, 50}, {40, 0}, Qt::RightButton);
    EXPECT_EQ(m_widget->geometry(), QRect(60, 50, 100, 100));
}

TEST_F(FramelessWidget, LargerThanItsBoundsItKeepsTheFarEdgesInside)
{
    m_widget->setGeometry(20, 10, 400, 300);
    drag({50, 50}, {1, 1});
    EXPECT_EQ(m_widget->geometry(), QRect(319 - 400, 239 - 300, 400, 300));
}

TEST_F(FramelessWidget, CloseButtonSitsTopLeftAndCloses)
{
    EXPECT_EQ(m_widget->closeButton(), nullptr);
    auto* closable = new CFramelessWidget(kBounds, &m_parent, true);
    closable->show();
    QToolButton* close = closable->closeButton();
    ASSERT_NE(close, nullptr);
    closable->resize(150, 80);
    EXPECT_EQ(close->geometry(), QRect(0, 0, 20, 20));
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(closable->isVisible());
}

TEST(IconFromResources, TakesTheImagesFolderFirstThenWinThenNothing)
{
    // both.png: 16 x 16 in images/, 10 x 10 in images/win/; cleartext.png only in images/win/.
    EXPECT_EQ(iconFromResources(QStringLiteral("both.png")).availableSizes(), QList<QSize>{QSize(16, 16)});
    const QIcon clear = iconFromResources(QStringLiteral("cleartext.png"));
    ASSERT_FALSE(clear.isNull());
    EXPECT_EQ(clear.pixmap(12, 12).toImage().pixelColor(5, 5), QColor(200, 0, 0));
    EXPECT_TRUE(iconFromResources(QStringLiteral("no-such-icon.png")).isNull());
}
