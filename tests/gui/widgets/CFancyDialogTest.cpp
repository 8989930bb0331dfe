// The frameless dialog base: its window centred over the dark layer, dragged by its surface.
#include "widgets/CFancyDialog.h"
#include "widgets/CWindow.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(FancyDialog, WindowIsCentredRoundedAndDraggedOnlyByItsSurface)
{
    CFancyDialog dialog;
    dialog.move(100, 100);
    dialog.show();
    CWindow* window = dialog.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(dialog.size(), QSize(400, 300));
    EXPECT_EQ(window->size(), QSize(400, 300));
    EXPECT_EQ(window->pos(), dialog.pos());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->contentsMargins(), QMargins(6, 38, 6, 6));
    // The corners are cut by the mask; the middle of each edge is not.
    EXPECT_FALSE(window->mask().contains(QPoint(1, 1)));
    EXPECT_FALSE(window->mask().contains(QPoint(398, 298)));
    EXPECT_TRUE(window->mask().contains(QPoint(200, 0)));
    EXPECT_TRUE(window->mask().contains(QPoint(0, 150)));

    auto* button = new QPushButton(QStringLiteral("OK"), window);
    button->setGeometry(150, 200, 100, 30);
    button->show();

    // A press on the button stays the button's: the window does not move.
    const QPoint before = window->pos();
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(button, QPoint(60, 25));
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(60, 25));
    EXPECT_EQ(window->pos(), before);

    // A press on the title band, then on an empty spot of the body, moves it.
    for (const QPoint start : {QPoint(200, 20), QPoint(30, 150)}) {
        const QPoint origin = window->pos();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(window, start + QPoint(40, 25));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(window->mapToGlobal(start)));
        EXPECT_EQ(window->pos(), origin + QPoint(40, 25));
    }
}
