// The auto-hiding side strips: expanding under the cursor, fading back to the handle, the item
// column of SideBar and the PTZ and colour panels all bars share.
#include "liveview/CColorControlWidget.h"
#include "liveview/CPtzCtrlPanel.h"
#include "liveview/SideBar.h"

#include "WaitUntil.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kSideBarBudgetMs = 30000;

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// A strip left by the cursor fades and then shrinks to its handle; the cursor coming back during
// the fade brings it back at once, at full opacity.
template <typename Strip>
void fadesToItsHandle(int expandedWidth)
{
    Strip strip;
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    EXPECT_TRUE(strip.isCollapsed());
    EXPECT_EQ(strip.width(), 12);

    QTest::mouseMove(&strip, QPoint(5, 30));
    EXPECT_FALSE(strip.isCollapsed());
    EXPECT_EQ(strip.width(), expandedWidth);

    leave(&strip);
    EXPECT_EQ(strip.fadeAnimation()->state(), QAbstractAnimation::Running);
    QTest::mouseMove(&strip, QPoint(6, 30));
    EXPECT_EQ(strip.fadeAnimation()->state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(strip.fader(), 1.0f);
    EXPECT_FALSE(strip.isCollapsed());

    leave(&strip);
    EXPECT_TRUE(waitUntil([&] { return strip.isCollapsed(); }, kSideBarBudgetMs));
    EXPECT_EQ(strip.width(), 12);
    EXPECT_EQ(strip.fader(), 1.0f);

    // Locked, it never collapses.
    strip.setLocked(true);
    strip.setCollapsed(true, false);
    EXPECT_FALSE(strip.isCollapsed());
}

} // namespace

TEST(SideBar, FadesToItsHandleAfterTheCursorLeaves)
{
    fadesToItsHandle<SideBar>(SideBar::kExpandedWidth);
}

// Items stack in the middle of the bar, 60 pixels each; a press toggles the item under it, a
// press in the gap above or below them selects nothing.
TEST(SideBar, PressesToggleTheItemUnderTheCursor)
{
    SideBar bar;
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QTest::mouseMove(&bar, QPoint(5, 5));
    bar.resize(bar.width(), 200); // two items in the middle: 40 … 160
    QSignalSpy pressed(&bar, &SideBar::itemPressed);
    QSignalSpy clicked(&bar, &SideBar::itemClicked);
    const QList<QAction*> items = bar.items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("PTZ"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("VideoColor"));

    for (int y : {20, 170}) {
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(10, y));
        EXPECT_EQ(pressed.count() + clicked.count(), 0) << y;
    }
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(10, 130));
    ASSERT_EQ(pressed.count(), 1);
    EXPECT_EQ(pressed.at(0).at(0).value<QAction*>(), items[1]);
    EXPECT_EQ(clicked.at(0).at(0).value<QAction*>(), items[1]);
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());
    items[1]->setChecked(false);
}

// The panels exist once for all bars and outlive the bar that made them. Hiding a panel by any
// means unchecks its item; checking the item again shows the panel beside the bar.
TEST(SideBar, BarsShareThePanelsWhateverBarGoesFirst)
{
    auto first = std::make_unique<SideBar>();
    SideBar second;
    CPtzCtrlPanel* ptz = SideBar::ptzPanel();
    CColorControlWidget* color = SideBar::colorPanel();
    ASSERT_NE(ptz, nullptr);
    ASSERT_NE(color, nullptr);
    EXPECT_NE(ptz->parent(), first.get());
    first.reset();
    ASSERT_EQ(SideBar::ptzPanel(), ptz);

    second.move(600, 100);
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    QAction* ptzItem = second.items().at(0);
    QAction* colorItem = second.items().at(1);
    ptzItem->setChecked(true);
    colorItem->setChecked(true);
    EXPECT_TRUE(ptz->isVisible());
    EXPECT_TRUE(color->isVisible());
    const QPoint barAt = second.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(ptz->pos(), QPoint(barAt.x() - ptz->width(), barAt.y()));
    EXPECT_EQ(color->pos(), QPoint(barAt.x() - color->width(), barAt.y() + SideBar::kItemHeight));

    ptz->hide();
    EXPECT_FALSE(ptzItem->isChecked());
    EXPECT_TRUE(colorItem->isChecked());
    colorItem->setChecked(false);
    EXPECT_FALSE(color->isVisible());
    ptzItem->setChecked(true);
    EXPECT_TRUE(ptz->isVisible());
    ptzItem->setChecked(false);
}
