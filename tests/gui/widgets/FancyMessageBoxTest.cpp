#include "widgets/FancyMessageBox.h"

#include "ground/CSkin.h"
#include "widgets/CWindowPlacement.h"

#include "WaitUntil.h"
#include "CSkinGuard.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace {

class Toast : public ::testing::Test
{
protected:
    void TearDown() override { FancyMessageBox::release(); }

    static bool showing(const QString& text)
    {
        const FancyMessageBox* toast = FancyMessageBox::instance();
        return toast && toast->isVisible() && toast->text() == text;
    }
};

int expectedWidth(const QString& text)
{
    QFont font;
    font.setWeight(QFont::Bold);
    font.setPointSize(10);
    return QFontMetrics(font).horizontalAdvance(text) + 20;
}

} // namespace

// A library thread posts before anything made the toast: it is made and shown on the GUI thread.
TEST_F(Toast, PostFromAnotherThreadIsShownOnTheGuiThread)
{
    FancyMessageBox::release();
    std::atomic<bool> madeElsewhere{true};
    std::thread poster([&madeElsewhere] {
        FancyMessageBox::postMessage("Capture Failed!");
        madeElsewhere = FancyMessageBox::instance() != nullptr;
    });
    poster.join();
    EXPECT_FALSE(madeElsewhere);

    ASSERT_TRUE(waitUntil([] { return showing("Capture Failed!"); }));
    EXPECT_EQ(FancyMessageBox::instance()->thread(), qApp->thread());
}

TEST_F(Toast, ShowFromAnotherThreadIsHandedToTheMadeToast)
{
    FancyMessageBox* toast = FancyMessageBox::instance(); // as main() makes it at start-up
    std::thread poster([] { FancyMessageBox::showMessage("Upgrade Success"); });
    poster.join();
    ASSERT_TRUE(waitUntil([] { return showing("Upgrade Success"); }));
    EXPECT_EQ(FancyMessageBox::instance(), toast);
}

TEST_F(Toast, NoticeShowsSizedToItsTextFadesAndHides)
{
    const QString text = "Channel has been binded!";
    FancyMessageBox::showMessage(text);
    FancyMessageBox* toast = FancyMessageBox::instance();
    ASSERT_TRUE(showing(text));
    EXPECT_EQ(toast->size(), QSize(expectedWidth(text), 50));
    EXPECT_TRUE(toast->isFading());
    const Qt::WindowFlags flags = toast->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(flags & Qt::Tool, Qt::Tool);

    EXPECT_TRUE(waitUntil([toast] { return !toast->isVisible(); }, 30000));
    EXPECT_FALSE(toast->isFading());
}

TEST_F(Toast, NewNoticeReplacesTheTextAndRestartsTheFade)
{
    FancyMessageBox::showMessage("first");
    FancyMessageBox* toast = FancyMessageBox::instance();
    ASSERT_TRUE(waitUntil([toast] { return toast->opacity() > 0.0; }));
    FancyMessageBox::showMessage("a second, longer notice");
    EXPECT_TRUE(showing("a second, longer notice"));
    EXPECT_EQ(toast->width(), expectedWidth("a second, longer notice"));
    EXPECT_EQ(toast->opacity(), 0.0);
    EXPECT_TRUE(toast->isFading());

    // The second notice runs its own whole fade: fully shown before it hides, whatever was left
    // of the first one's.
    double brightest = 0.0;
    EXPECT_TRUE(waitUntil(
        [&] {
            brightest = std::max(brightest, toast->opacity());
            return !toast->isVisible();
        },
        30000));
    EXPECT_GT(brightest, 0.95);
    EXPECT_EQ(toast->text(), QStringLiteral("a second, longer notice"));
}

TEST_F(Toast, HugeTextNeverMakesAWindowWiderThanTheScreen)
{
    FancyMessageBox::showMessage(QString(200000, 'W'));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int limit = screen ? screen->availableGeometry().width() : 4096;
    EXPECT_LE(FancyMessageBox::instance()->width(), std::max(limit, 50));
    FancyMessageBox::showMessage("");
    EXPECT_TRUE(showing(""));
}

// A notice stands centred over the window the operator works in (a refused login's over the
// login dialog), belongs to it, and stays on the screen; without such a window, on the screen.
TEST_F(Toast, StandsOverTheWindowThatRaisedItAndOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget login;
    login.setGeometry(screen.x() + 40, screen.y() + 60, 400, 300);
    login.show();
    login.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&login));

    FancyMessageBox::showMessage("Invalid Password");
    FancyMessageBox* toast = FancyMessageBox::instance();
    ASSERT_TRUE(showing("Invalid Password"));
    EXPECT_LE((toast->frameGeometry().center() - login.frameGeometry().center()).manhattanLength(), 2);
    EXPECT_EQ(toast->windowHandle()->transientParent(), login.windowHandle());

    // A long notice over a window near the screen's edge is moved onto the screen.
    login.move(screen.right() - 100, screen.bottom() - 100);
    FancyMessageBox::showMessage(QString(60, 'W'));
    EXPECT_TRUE(screen.contains(toast->frameGeometry()));

    login.hide();
    ASSERT_TRUE(waitUntil([] {
        return QApplication::activeWindow() == nullptr || QApplication::activeWindow() == FancyMessageBox::instance();
    }));
    FancyMessageBox::showMessage("Device is online");
    EXPECT_LE((toast->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

// A dialog or tool window that reports its result as it closes ("Added Success!", a refused
// name, a saved view): the notice stays with the first visible window it came from, the main
// window, and never with the hidden one, which would take it down behind the main window.
TEST_F(Toast, ANoticeOfAWindowThatClosesMovesToTheWindowItCameFrom)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget main;
    main.setGeometry(screen.x() + 20, screen.y() + 20, 900, 700);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    // A dialog of the main window, and a tool window that belongs to it only as its owner.
    QDialog dialog(&main);
    QWidget tool(nullptr, Qt::Tool);
    CWindowPlacement::setOwner(&tool, &main);
    struct Case {
        const char* what;
        QWidget* window;
    } cases[] = {{"dialog", &dialog}, {"tool window", &tool}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.window->setGeometry(screen.x() + 500, screen.y() + 400, 300, 200);
        c.window->show();
        c.window->activateWindow();
        // Not isActiveWindow(): a window that shares its owner's activation reports true then.
        ASSERT_TRUE(waitUntil([&c] { return QApplication::activeWindow() == c.window; }));

        FancyMessageBox::showMessage("Added Success!");
        FancyMessageBox* toast = FancyMessageBox::instance();
        ASSERT_EQ(toast->windowHandle()->transientParent(), c.window->windowHandle());
        c.window->hide();
        EXPECT_TRUE(showing("Added Success!"));
        EXPECT_EQ(toast->windowHandle()->transientParent(), main.windowHandle());
        EXPECT_LE((toast->frameGeometry().center() - main.frameGeometry().center()).manhattanLength(), 2);

        // Raised while that window is still the active one but already hidden: the same owner.
        FancyMessageBox::showMessage("name exists");
        EXPECT_EQ(toast->windowHandle()->transientParent(), main.windowHandle());
    }
}

// The toast paints its frame and fill from the skin when the skin names them, grey otherwise.
TEST_F(Toast, PaintsWithTheSkinsToastColours)
{
    const auto topLeftInside = [] {
        FancyMessageBox* toast = FancyMessageBox::instance();
        toast->setOpacity(1.0);
        QImage image(toast->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        toast->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return std::pair<QColor, QColor>(image.pixelColor(0, 0), image.pixelColor(1, 1));
    };
    FancyMessageBox::showMessage("grey");
    const auto [greyBorder, greyFill] = topLeftInside();
    EXPECT_EQ(greyBorder, QColor(0x7F, 0x7F, 0x7F));
    EXPECT_GT(greyFill.red(), 0x90);
    EXPECT_EQ(greyFill.red(), greyFill.blue());

    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    ASSERT_TRUE(QDir(program.path()).mkpath("skin/default"));
    QFile skinXml(program.filePath("skin/default/skin.xml"));
    ASSERT_TRUE(skinXml.open(QIODevice::WriteOnly));
    skinXml.write("<skin><Color><c name=\"#ToastBorder\" value=\"#00FF00\"/>"
                  "<c name=\"#ToastBackBegin\" value=\"#FF0000\"/></Color></skin>");
    skinXml.close();
    const CSkinGuard restoreSkin;
    loadSkin(program.path(), "default");
    const auto [skinBorder, skinFill] = topLeftInside();
    EXPECT_EQ(skinBorder, QColor(0, 255, 0));
    EXPECT_GT(skinFill.red(), 0xF0);
    EXPECT_LT(skinFill.blue(), 0x10);
}
