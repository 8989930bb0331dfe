// Windows that belong to the main window, on a plain X11 desktop (openbox, no compositor), with
// the main window maximised as operators keep it: a tab dragged out into a window of its own and
// the notice of a dialog that closes as it reports must stay above the main window after a click
// there, and so must the PTZ panel opened from a live tile when the operator clicks into the
// tiles. Stacking is the window manager's, read from the order it keeps.
#include "X11Desktop.h"

#include "../liveview/FakeLiveViewLogic.h"

#include "liveview/CDisplayWidget.h"
#include "liveview/CPtzCtrlPanel.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CHeldRows.h"
#include "widgets/CWindowPlacement.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

class OwnedWindowsOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!x11::onX11())
            GTEST_SKIP() << "needs an X server (tests/gui/x11/run-x11)";
        m_main = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
        m_main->setStyleSheet(QStringLiteral("background: #4080C0;"));
        m_main->showMaximized();
        ASSERT_TRUE(x11::waitFor([this] {
            return m_main->windowHandle() && m_main->windowHandle()->isExposed()
                && m_main->width() >= QGuiApplication::primaryScreen()->availableGeometry().width() - 2;
        }));
    }
    void TearDown() override { FancyMessageBox::release(); }

    // Clicks the main window far from `other`, and waits until the click made it active.
    void clickMainBeside(const QWidget* other)
    {
        const QRect screen = m_main->frameGeometry();
        QPoint at(screen.left() + 20, screen.bottom() - 20);
        if (other->frameGeometry().contains(at))
            at = QPoint(screen.right() - 20, screen.top() + 20);
        ASSERT_FALSE(other->frameGeometry().contains(at));
        // No --sync: the pointer may stand there already, and xdotool would wait for a motion.
        ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                  QStringLiteral("click"), QStringLiteral("1")}));
        ASSERT_TRUE(x11::waitFor([this] { return m_main->isActiveWindow(); })) << "the click missed the main window";
    }

    std::unique_ptr<QWidget> m_main;
};

} // namespace

// A window of the main window's own kind (a dragged-out tab) is no dialog: the window manager
// learns its owner all the same, and keeps it above the maximised main window.
TEST_F(OwnedWindowsOnScreen, ADetachedWindowStaysAboveItsMaximisedOwner)
{
    QWidget detached(nullptr, Qt::FramelessWindowHint);
    detached.setStyleSheet(QStringLiteral("background: #40C080;"));
    detached.setGeometry(300, 200, 600, 400);
    CWindowPlacement::setOwner(&detached, m_main.get());
    ASSERT_TRUE(x11::showAndWait(&detached));
    ASSERT_TRUE(x11::waitFor([&] { return x11::stackedAbove(&detached, m_main.get()); }));

    clickMainBeside(&detached);
    EXPECT_TRUE(x11::waitFor([&] { return x11::stackedAbove(&detached, m_main.get()); }))
        << "the detached window fell behind the main window";

    // Shown again (Qt forgets the owner on every mapping of such a window), it still belongs.
    detached.hide();
    ASSERT_TRUE(x11::showAndWait(&detached));
    clickMainBeside(&detached);
    EXPECT_TRUE(x11::waitFor([&] { return x11::stackedAbove(&detached, m_main.get()); }))
        << "shown again, the detached window fell behind the main window";
}

// "Added Success!" raised by a dialog that closes right after: the notice is seen over the main
// window, also after the operator clicks there.
TEST_F(OwnedWindowsOnScreen, TheNoticeOfAClosingDialogStaysAboveTheMainWindow)
{
    QDialog dialog(m_main.get());
    dialog.resize(400, 300);
    ASSERT_TRUE(x11::showAndWait(&dialog));
    dialog.activateWindow();
    ASSERT_TRUE(x11::waitFor([&] { return QApplication::activeWindow() == &dialog; }));

    FancyMessageBox::showMessage(QStringLiteral("Added Success!"));
    FancyMessageBox* toast = FancyMessageBox::instance();
    // Held fully shown, so what is checked does not depend on how long the checks take.
    auto* fade = toast->findChild<QPropertyAnimation*>();
    ASSERT_NE(fade, nullptr);
    fade->pause();
    toast->setOpacity(1.0);
    dialog.accept();

    ASSERT_TRUE(x11::waitFor([toast] { return toast->windowHandle() && toast->windowHandle()->isExposed(); }));
    clickMainBeside(toast);
    EXPECT_TRUE(x11::waitFor([&] { return x11::stackedAbove(toast, m_main.get()); }))
        << "the notice went behind the main window";
    // The notice stands centred over the main window: the main window's face is not seen there.
    const QPoint middle = m_main->frameGeometry().center();
    const QRgb face = m_main->grab().toImage().pixel(m_main->rect().center());
    EXPECT_TRUE(x11::waitForScreen([middle, face](const QImage& screen) {
        return (screen.pixel(middle) & 0xFFFFFF) != (face & 0xFFFFFF);
    })) << "the notice is not on the screen";
}

// The PTZ panel opened from a tile of the maximised main window's live page: the operator clicks
// into the tiles to pick the next camera, and the panel stays above them.
TEST_F(OwnedWindowsOnScreen, ThePtzPanelOfALiveTileStaysAboveTheMainWindow)
{
    auto* grid = new CVideoWnd(m_main.get());
    auto* layout = new QVBoxLayout(m_main.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    grid->initWindows(CVideoWnd::MonitorTile, 64, 6);
    grid->SetShowWndNum(4);
    grid->show();
    CVideoWidget* tile = grid->wndWidget(grid->wndHandleAt(0));
    ASSERT_NE(tile, nullptr);
    CPtzCtrlPanel* panel = grid->ptzPanel();
    ASSERT_NE(panel, nullptr);

    emit tile->sig_ptzBtnClicked();
    ASSERT_TRUE(x11::waitFor([panel] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }));
    clickMainBeside(panel);
    EXPECT_TRUE(x11::waitFor([&] { return x11::stackedAbove(panel, m_main.get()); }))
        << "the PTZ panel went behind the main window";
}

// The live page's full-screen button: its tiles become a full-screen window of their own, and the
// hint how to leave it is seen over them at once, not behind them until Escape brings the page
// back.
TEST_F(OwnedWindowsOnScreen, TheFullScreenHintIsSeenOverTheFullScreenTiles)
{
    FakeLiveViewLogic logic;
    CHeldRows held;
    const CDeviceTrees devices(nullptr, held);
    auto* display = new CDisplayWidget(&logic, devices, m_main.get(), CDisplayWidget::LiveTiles, 0, 4);
    auto* layout = new QVBoxLayout(m_main.get());
    layout->addWidget(display);
    display->show();
    m_main->activateWindow();
    ASSERT_TRUE(x11::waitFor([this] { return m_main->isActiveWindow(); }));

    display->onShowFullScreen(true);
    CVideoWnd* grid = display->videoWnd();
    FancyMessageBox* toast = FancyMessageBox::instance();
    // Held fully shown, so what is checked does not depend on how long the checks take.
    auto* fade = toast->findChild<QPropertyAnimation*>();
    ASSERT_NE(fade, nullptr);
    fade->pause();
    toast->setOpacity(1.0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(x11::waitFor([&] { return grid->isFullScreen() && grid->frameGeometry() == screen; }));
    ASSERT_TRUE(x11::waitFor([toast] { return toast->windowHandle() && toast->windowHandle()->isExposed(); }));

    EXPECT_TRUE(x11::waitFor([&] { return x11::stackedAbove(toast, grid); })) << "the hint is behind the tiles";
    EXPECT_TRUE(screen.contains(toast->frameGeometry())) << "the hint is off the screen";
    EXPECT_LE((toast->frameGeometry().center() - screen.center()).manhattanLength(), 2)
        << "the hint is not centred over the tiles";
    // What the screen shows where the hint stands is the hint: its face left of its text.
    const QImage face = toast->grab().toImage();
    const QPoint spot(4, toast->height() / 2);
    const QPoint onScreen = toast->mapToGlobal(spot);
    QImage shot;
    EXPECT_TRUE(x11::waitForScreen(
        [&](const QImage& grab) { return (grab.pixel(onScreen) & 0xFFFFFF) == (face.pixel(spot) & 0xFFFFFF); }, &shot))
        << "the screen shows " << std::hex << (shot.pixel(onScreen) & 0xFFFFFF) << " where the hint is "
        << (face.pixel(spot) & 0xFFFFFF);

    display->onShowFullScreen(false);
    ASSERT_TRUE(x11::waitFor([&] { return grid->window() == m_main.get(); }));
}
