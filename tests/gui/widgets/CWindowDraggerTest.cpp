// The one dragger of frameless windows: which presses start a drag, that the grabbed point stays
// under the cursor, and that a window whose move the window system does not take (offscreen)
// follows the mouse itself.
#include "widgets/CWindowDragger.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A frameless window with a label over its left half; the right half is empty.
struct Window {
    explicit Window(int options)
    {
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.resize(200, 100);
        label = new QLabel(QStringLiteral("Alarm"), &window);
        label->setGeometry(0, 0, 100, 100);
        CWindowDragger::install(&window, options);
        window.move(100, 100);
        window.show();
    }
    // Presses at `at`, moves by `by` and releases; returns how far the window went.
    QPoint drag(Qt::MouseButton button, QPoint at, QPoint by)
    {
        const QPoint before = window.pos();
        QTest::mousePress(&window, button, {}, at);
        QTest::mouseMove(&window, at + by);
        QTest::mouseRelease(&window, button, {}, at + by);
        return window.pos() - before;
    }
    QWidget window;
    QLabel* label = nullptr;
};

} // namespace

TEST(WindowDragger, DragsFromThePointsItsOptionsGrip)
{
    const QPoint by(40, 25);
    const struct Case {
        const char* name;
        int options;
        Qt::MouseButton button;
        QPoint at;
        bool moves;
    } cases[] = {
        {"empty area", 0, Qt::LeftButton, QPoint(150, 50), true},
        {"on the label", 0, Qt::LeftButton, QPoint(50, 50), false},
        {"right button", 0, Qt::RightButton, QPoint(150, 50), false},
        {"anywhere: on the label", CWindowDragger::GripAnywhere, Qt::LeftButton, QPoint(50, 50), true},
        {"anywhere: right button", CWindowDragger::GripAnywhere, Qt::RightButton, QPoint(50, 50), false},
        {"system move where the system takes none", CWindowDragger::SystemMove, Qt::LeftButton, QPoint(150, 50), true},
        {"system move on the label", CWindowDragger::SystemMove, Qt::LeftButton, QPoint(50, 50), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Window w(c.options);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
        EXPECT_EQ(w.drag(c.button, c.at, by), c.moves ? by : QPoint());
    }
}

TEST(WindowDragger, AMoveAfterTheReleaseLeavesTheWindowWhereItIs)
{
    Window w(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    ASSERT_EQ(w.drag(Qt::LeftButton, QPoint(150, 50), QPoint(10, 10)), QPoint(10, 10));
    const QPoint after = w.window.pos();
    QTest::mouseMove(&w.window, QPoint(20, 20));
    EXPECT_EQ(w.window.pos(), after);
}

// A grip inside the window (a title bar) moves the window; the rest of the window does not.
TEST(WindowDragger, AGripMovesItsWindowAndOnlyTheGripStartsADrag)
{
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(200, 100);
    auto* grip = new QWidget(&window);
    grip->setGeometry(0, 0, 200, 30);
    auto* title = new QLabel(QStringLiteral("PTZ"), grip);
    title->setGeometry(0, 0, 60, 30);
    int announced = 0;
    QObject::connect(CWindowDragger::installGrip(grip, &window), &CWindowDragger::aboutToMove,
                     [&announced] { ++announced; });
    window.move(100, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const auto drag = [&window](QWidget* on, QPoint at, QPoint by) {
        const QPoint before = window.pos();
        QTest::mousePress(on, Qt::LeftButton, {}, at);
        QTest::mouseMove(on, at + by);
        QTest::mouseRelease(on, Qt::LeftButton, {}, at + by);
        return window.pos() - before;
    };
    EXPECT_EQ(drag(grip, QPoint(150, 15), QPoint(30, 20)), QPoint(30, 20));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(drag(&window, QPoint(150, 60), QPoint(30, 20)), QPoint());
    EXPECT_EQ(drag(grip, QPoint(30, 15), QPoint(30, 20)), QPoint()); // on the grip's label
    EXPECT_EQ(announced, 1);
}
