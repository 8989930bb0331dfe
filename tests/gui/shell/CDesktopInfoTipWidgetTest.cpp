// The desktop alarm tip: the count it shows (red as painted under the program's style sheet
// while alarms wait), its animation, "Hide" from its menu, the double
// click and dragging, with a small animated picture in a temporary skin folder.
#include "shell/CDesktopInfoTipWidget.h"
#include "ground/CSkin.h"
#include "DoubleClick.h"

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMovie>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A two-frame 1 × 1 GIF that loops for ever.
const unsigned char kAnimation[] = {
    'G', 'I', 'F',  '8',  '9', 'a', 1,   0,   1,   0,   0x80, 0, 0, 0, 0,    0,    0xff, 0xff, 0xff, 0x21, 0xff, 0x0b,
    'N', 'E', 'T',  'S',  'C', 'A', 'P', 'E', '2', '.', '0',  3, 1, 0, 0,    0,    0x21, 0xf9, 4,    0,    10,   0,
    0,   0,   0x2c, 0,    0,   0,   0,   1,   0,   1,   0,    0, 2, 2, 0x44, 1,    0,    0x21, 0xf9, 4,    0,    10,
    0,   0,   0,    0x2c, 0,   0,   0,   0,   1,   0,   1,    0, 0, 2, 2,    0x4c, 1,    0,    0x3b};

// The skin folder is made and loaded once, before the first tip exists, and is removed after the
// last test; each test gets a fresh tip of its own. The tip's animation comes from the one picture
// written here, so its path under the program folder must match what the skin looks up.
class DesktopTip : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_program = new QTemporaryDir;
        QDir(s_program->path()).mkpath(QStringLiteral("skin/default/image"));
        QFile gif(s_program->path() + QStringLiteral("/skin/default/image/alarmtip.gif"));
        ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
        gif.write(reinterpret_cast<const char*>(kAnimation), sizeof kAnimation);
        gif.close();
        loadSkin(s_program->path(), QStringLiteral("default"));
    }
    static void TearDownTestSuite()
    {
        delete s_program;
        s_program = nullptr;
    }

    QLabel* count() const { return m_tip.findChild<QLabel*>(QStringLiteral("DesktopInfoLabel")); }
    // Whether the count as painted has red in it (the skin's style sheet decides its colour).
    bool countPaintedRed() const
    {
        // Grabbing renders the label with the style sheet in force, so this sees the colour the
        // operator would see, not a property that a sheet could override.
        const QImage painted = count()->grab().toImage();
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QColor colour(painted.pixel(x, y));
                // Red has to stand out from the other two channels: (200, 50, 50) counts, while a
                // light grey (200, 200, 200) fails on green. The margins leave room for the
                // blended edges of the digits.
                if (colour.red() > 180 && colour.green() < 80 && colour.blue() < 80)
                    return true;
            }
        }
        return false;
    }

    static inline QTemporaryDir* s_program = nullptr;
    CDesktopInfoTipWidget m_tip;
};

} // namespace

TEST_F(DesktopTip, ShowsAPlainZeroOrARedRunningCount)
{
    // The program's own style sheet, as start-up sets it for the whole application.
    CSkin sheet;
    // The sheet is read from the source tree, since the temporary skin folder holds nothing but
    // the picture.
    sheet.load(QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath(), QStringLiteral("default"));
    qApp->setStyleSheet(sheet.styleSheet());
    m_tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tip));
    ASSERT_TRUE(m_tip.movie()->isValid());
    EXPECT_EQ(count()->text(), QStringLiteral("0"));
    EXPECT_FALSE(countPaintedRed());
    EXPECT_NE(m_tip.movie()->state(), QMovie::Running);

    // The order matters: 12 to 0 shows that a running animation stops and the red goes, and the
    // last 1 that both come back. A negative count is shown as a plain 0.
    const struct Case {
        int unprocessed;
        const char* text;
        bool red;
    } cases[] = {{3, "3", true}, {12, "12", true}, {0, "0", false}, {-1, "0", false}, {1, "1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unprocessed);
        // The first number stays at 40 throughout, so the text can only follow the second.
        m_tip.onUpdateUnprocessedInfoNum(40, c.unprocessed);
        EXPECT_EQ(count()->text(), QLatin1String(c.text));
        EXPECT_EQ(countPaintedRed(), c.red);
        EXPECT_EQ(m_tip.movie()->state() == QMovie::Running, c.red);
    }
    // The sheet belongs to the whole application and would otherwise colour the widgets of later
    // tests.
    qApp->setStyleSheet(QString());
}

TEST_F(DesktopTip, HideFromItsMenuAndTheToggleRelabelTheTrayAction)
{
    QStringList labels;
    QObject::connect(&m_tip, &CDesktopInfoTipWidget::setActionText, [&labels](const QString& text) { labels << text; });
    m_tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tip));
    // The menu is looked up as a child of the tip only after the right click that brings it up.
    QTest::mouseClick(&m_tip, Qt::RightButton, {}, QPoint(5, 5));
    auto* menu = m_tip.findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Hide"));
    menu->actions().first()->trigger();
    EXPECT_FALSE(m_tip.isVisible());

    m_tip.onSetAlarmTipWidget(); // the tray action
    EXPECT_TRUE(m_tip.isVisible());
    // Each label names what the tray action would do next, so hiding gives "Show alarm tip". The
    // list is compared whole: the plain show() at the start must not have sent a label.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Show alarm tip"), QStringLiteral("Hide alarm tip")}));
}

TEST_F(DesktopTip, OnlyALeftDoubleClickAsksForTheAlarmWindow)
{
    QList<int> asked;
    QObject::connect(&m_tip, &CDesktopInfoTipWidget::showFunction, [&asked](int id) { asked << id; });
    m_tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tip));
    // The right double click comes first and must add nothing; any menu it opened is hidden so
    // that it cannot take the left double click that follows.
    doubleClickAt(&m_tip, QPoint(5, 5), Qt::RightButton);
    if (QMenu* menu = m_tip.findChild<QMenu*>())
        menu->hide();
    doubleClickAt(&m_tip, QPoint(5, 5));
    EXPECT_EQ(asked, QList<int>{12});
}

// The grabbed point stays under the cursor; a right-button drag leaves the tip where it is.
TEST_F(DesktopTip, LeftDragKeepsTheGrabbedPointUnderTheCursor)
{
    m_tip.move(200, 150);
    m_tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_tip));
    // The position is read back after showing, because a window manager may place the tip
    // elsewhere than asked.
    const QPoint start = m_tip.pos();
    QTest::mousePress(&m_tip, Qt::LeftButton, {}, QPoint(10, 0));
    QTest::mouseMove(&m_tip, QPoint(60, 30));
    QTest::mouseRelease(&m_tip, Qt::LeftButton, {}, QPoint(60, 30));
    // Grabbed at (10, 0) and drawn to (60, 30), the tip moves by the difference, (50, 30). The
    // release names the same point within the tip, which has moved by then, so this also holds
    // that letting go shifts it no further.
    EXPECT_EQ(m_tip.pos(), start + QPoint(50, 30));

    const QPoint moved = m_tip.pos();
    QTest::mousePress(&m_tip, Qt::RightButton, {}, QPoint(10, 0));
    if (QMenu* menu = m_tip.findChild<QMenu*>())
        menu->hide();
    QTest::mouseMove(&m_tip, QPoint(40, 0));
    QTest::mouseRelease(&m_tip, Qt::RightButton, {}, QPoint(40, 0));
    EXPECT_EQ(m_tip.pos(), moved);
}
