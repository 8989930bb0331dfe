// Rows of the flow layout over real widgets.
#include "widgets/FlowLayout.h"

#include <QProxyStyle>
#include <QSpacerItem>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A fixed-size widget whose size hint is its size.
QWidget* box(QWidget* parent, int width, int height = 20)
{
    auto* widget = new QWidget(parent);
    widget->setFixedSize(width, height);
    return widget;
}

// Gaps the parent's style gives: 7 across, 11 down.
class GapStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_LayoutHorizontalSpacing)
            return 7;
        if (metric == PM_LayoutVerticalSpacing)
            return 11;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    int layoutSpacing(QSizePolicy::ControlType, QSizePolicy::ControlType, Qt::Orientation orientation,
                      const QStyleOption*, const QWidget*) const override
    {
        return orientation == Qt::Horizontal ? 3 : 5;
    }
};

} // namespace

TEST(FlowLayout, WrapsWhenTheNextWidgetPassesTheRightEdge)
{
    struct Case {
        const char* name;
        int width;
        QList<QPoint> positions;
        int height;
    };
    const Case cases[] = {
        {"two then one", 120, {{0, 0}, {60, 0}, {0, 30}}, 50},
        // The last widget ends exactly on the right edge: it still fits.
        {"all in one row", 170, {{0, 0}, {60, 0}, {120, 0}}, 20},
        {"one pixel short", 169, {{0, 0}, {60, 0}, {0, 30}}, 50},
        {"one per row", 50, {{0, 0}, {0, 30}, {0, 60}}, 80},
        // A first widget wider than the rectangle is still placed, alone in its row.
        {"too narrow for any", 30, {{0, 0}, {0, 30}, {0, 60}}, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        auto* flow = new FlowLayout(&parent, 0, 10, 10);
        QList<QWidget*> widgets;
        for (int i = 0; i < 3; ++i) {
            widgets << box(&parent, 50);
            flow->addWidget(widgets.last());
        }
        flow->setGeometry(QRect(0, 0, c.width, 200));
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(widgets[i]->pos(), c.positions[i]) << i;
        EXPECT_EQ(flow->heightForWidth(c.width), c.height);
    }
}

TEST(FlowLayout, NegativeSpacingsTakeTheGapsFromTheParent)
{
    QWidget parent;
    GapStyle style;
    parent.setStyle(&style);
    auto* flow = new FlowLayout(&parent, 0, -1, -1);
    EXPECT_EQ(flow->horizontalGap(), 7);
    EXPECT_EQ(flow->verticalGap(), 11);

    // Inside another layout the gaps are that layout's spacing; without a parent there are none.
    FlowLayout owner(0, 4, 4);
    owner.setSpacing(9);
    auto* inner = new FlowLayout(-1, -1, -1);
    owner.addItem(inner);
    inner->setParent(&owner);
    EXPECT_EQ(inner->horizontalGap(), 9);
    FlowLayout orphan(0, -1, -1);
    EXPECT_EQ(orphan.horizontalGap(), -1);
}

// With no gap of its own at all, each item's widget's style decides; a spacer, which has no
// widget, takes the parent's style instead of crashing.
TEST(FlowLayout, ItemWithoutWidgetTakesTheGapsFromTheParentsStyle)
{
    class NoMetric : public GapStyle
    {
    public:
        int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
        {
            if (metric == PM_LayoutHorizontalSpacing || metric == PM_LayoutVerticalSpacing)
                return -1;
            return GapStyle::pixelMetric(metric, option, widget);
        }
    } noMetric;
    QWidget parent;
    parent.setStyle(&noMetric);
    auto* flow = new FlowLayout(&parent, 0, -1, -1);
    flow->addItem(new QSpacerItem(50, 20, QSizePolicy::Fixed, QSizePolicy::Fixed));
    QWidget* after = box(&parent, 50);
    after->setStyle(&noMetric);
    flow->addWidget(after);
    flow->setGeometry(QRect(0, 0, 200, 100));
    EXPECT_EQ(after->pos(), QPoint(53, 0));
    EXPECT_EQ(flow->heightForWidth(60), 20 + 5 + 20);
}

TEST(FlowLayout, HeightNeverShrinksAsTheWidthNarrowsAndEmptyIsTwiceTheMargin)
{
    QWidget parent;
    auto* flow = new FlowLayout(&parent, 6, 4, 4);
    EXPECT_EQ(flow->minimumSize(), QSize(12, 12));
    for (int i = 0; i < 9; ++i)
        flow->addWidget(box(&parent, 20 + 7 * i, 19));
    int previous = flow->heightForWidth(1000);
    for (int width = 1000; width >= 10; width -= 7) {
        const int height = flow->heightForWidth(width);
        EXPECT_GE(height, previous) << width;
        previous = height;
    }
    EXPECT_EQ(flow->sizeHint(), QSize(20 + 7 * 8 + 12, 19 + 12));
}
