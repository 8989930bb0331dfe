// The TV wall's output box on a real X server with a window manager and no compositor. The box
// is a tool window of the window that holds the decoder window: a camera is dragged onto it
// from that window's camera tree, so a click in that window must not bury it, and asking for it
// again must bring it to the front. Stacking is the window manager's, so the test reads the
// order it keeps (_NET_CLIENT_LIST_STACKING) and what the screen shows.
#include "X11Desktop.h"

#include "../tvwall/TvWallTestSupport.h"

#include "widgets/CDialogTitle.h"
#include "ground/CSkin.h"
#include "tvwall/CDecCofingPanel.h"
#include "tvwall/CDecoderDisplayBox.h"
#include "widgets/CMyFilterTreeView.h"

#include <QDir>
#include <QVBoxLayout>

#include <memory>

namespace {

[[maybe_unused]] const auto* const g_decoderDisplayBoxX11Environment =
    ::testing::AddGlobalTestEnvironment(new TvWallEnvironment);

// True when the middle of `box`'s title bar shows on the screen as the box paints it.
bool shownOnScreen(CDecoderDisplayBox* box, const QImage& screen)
{
    QWidget* title = box->titleBar();
    const QImage painted = title->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = title->mapToGlobal(QPoint(0, 0));
    for (int y = 0; y < painted.height(); y += 2)
        for (int x = painted.width() / 4; x < painted.width() * 3 / 4; x += 2)
            if ((screen.pixel(origin + QPoint(x, y)) & 0xFFFFFF) != (painted.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

class DisplayBoxOnScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!x11::onX11() || !CDeviceSimulator::Built())
            return;
        s_sim = new CDeviceSimulator;
        ASSERT_TRUE(s_sim->Start(simOptions("127.0.0.71", 3, 4, 8))) << s_sim->Output().toStdString();
        s_decoder = addDevice(QStringLiteral("Wall Decoder"), "127.0.0.71", s_sim->Port());
    }
    static void TearDownTestSuite()
    {
        if (s_decoder > 0)
            CGlobalLogic::instance()->removeDevice(s_decoder);
        delete s_sim;
    }
    void SetUp() override
    {
        if (!x11::onX11())
            GTEST_SKIP() << "needs an X server (tests/gui/x11/run-x11)";
        REQUIRE_SIMULATOR();
        ASSERT_GT(s_decoder, 0);
        loadSkin(QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath(), QStringLiteral("default"));
        // The decoder window inside a main window, as the main window's tab stack holds it.
        m_main = std::make_unique<QWidget>();
        m_main->setWindowTitle(QStringLiteral("Orvane"));
        auto* layout = new QVBoxLayout(m_main.get());
        m_panel = new CDecCofingPanel(CGlobalLogic::instance(), *CModelManager::instance()->trees());
        layout->addWidget(m_panel);
        m_main->setGeometry(60, 60, 1400, 900);
        ASSERT_TRUE(x11::showAndWait(m_main.get()));
    }
    void TearDown() override { m_main.reset(); }

    CDecoderDisplayBox* showBox()
    {
        m_panel->onShowDecoderDisplay(s_decoder);
        CDecoderDisplayBox* box = m_panel->displayBox();
        if (!box)
            return nullptr;
        box->waitForWorker();
        return x11::waitFor(
                   [box] { return box->isVisible() && box->windowHandle() && box->windowHandle()->isExposed(); })
            ? box
            : nullptr;
    }
    // A point of the main window that the box does not cover and where a click changes
    // nothing: the empty space of the decoder tree.
    QPoint besideTheBox(const CDecoderDisplayBox* box) const
    {
        QWidget* tree = m_panel->decoderTree()->viewport();
        const QPoint at = tree->mapToGlobal(QPoint(tree->width() / 2, tree->height() - 10));
        return tree->isVisible() && !box->frameGeometry().contains(at) ? at : QPoint();
    }

    static inline CDeviceSimulator* s_sim = nullptr;
    static inline int s_decoder = 0;
    std::unique_ptr<QWidget> m_main;
    CDecCofingPanel* m_panel = nullptr;
};

TEST_F(DisplayBoxOnScreen, StaysAboveItsWindowAfterAClickThere)
{
    CDecoderDisplayBox* box = showBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(x11::waitForScreen([box](const QImage& screen) { return shownOnScreen(box, screen); }))
        << "the box never showed";

    const QPoint beside = besideTheBox(box);
    ASSERT_FALSE(beside.isNull());
    // No --sync: the pointer may stand there already, and xdotool would wait for a motion.
    ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QString::number(beside.x()), QString::number(beside.y()),
                              QStringLiteral("click"), QStringLiteral("1")}));
    // The window manager focuses and raises the clicked window in one go.
    ASSERT_TRUE(x11::waitFor([this] { return m_main->isActiveWindow(); })) << "the click did not reach the main window";
    EXPECT_TRUE(x11::waitFor([&] { return x11::stackedAbove(box, m_main.get()); })) << "the box fell behind its window";
    EXPECT_TRUE(x11::waitForScreen([box](const QImage& screen) { return shownOnScreen(box, screen); }))
        << "the box is not on the screen after the click";
}

TEST_F(DisplayBoxOnScreen, ComesToTheFrontWhenAskedForAgain)
{
    CDecoderDisplayBox* box = showBox();
    ASSERT_NE(box, nullptr);
    // Another program's window over the box, which stays open behind it.
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.setGeometry(box->frameGeometry().adjusted(-20, -20, 20, 20));
    ASSERT_TRUE(x11::showAndWait(&other));
    ASSERT_TRUE(x11::waitFor([&] { return x11::stackedAbove(&other, box); }));

    // The operator opens the same decoder's box again.
    ASSERT_EQ(showBox(), box);
    EXPECT_TRUE(x11::waitFor([&] { return x11::stackedAbove(box, &other); })) << "the box stayed behind";
    EXPECT_TRUE(x11::waitForScreen([box](const QImage& screen) { return shownOnScreen(box, screen); }));
}

} // namespace
