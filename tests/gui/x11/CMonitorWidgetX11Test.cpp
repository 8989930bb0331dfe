// The live tiles' tool bar on a real X server. The video surface of a tile is a native window,
// and so is the bar beside it: what the operator sees of the bar is what lands on the screen,
// which only a grab of the screen shows. A small stand-in player paints loud stripes into the
// surfaces, so video that stays where a bar now is cannot go unnoticed.
#include "X11Desktop.h"

#include "liveview/CMonitorWidget.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "liveview/VideoTileTypes.h"
#include "ground/CLiveLayoutModel.h"
#include "ground/CSkin.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QRgb kStripeA = qRgb(255, 0, 255);
const QRgb kStripeB = qRgb(0, 255, 255);

// Paints every surface it watches as the player does, from an event filter, in two colours no
// skin uses.
class StripePlayer : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* surface = static_cast<QWidget*>(watched);
        QPainter painter(surface);
        for (int x = 0; x < surface->width(); x += 8) {
            painter.fillRect(x, 0, 4, surface->height(), QColor(kStripeA));
            painter.fillRect(x + 4, 0, 4, surface->height(), QColor(kStripeB));
        }
        return true;
    }
};

class LiveTileBarOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!x11::onX11())
            GTEST_SKIP() << "needs an X server (tests/gui/x11/run-x11)";
        // The shipped skin, as the program loads it: its images and its style sheet.
        loadSkin(QDir(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../gui")).absolutePath(), QStringLiteral("default"));
        qApp->setStyleSheet(CSkin::global().styleSheet());
        m_grid = std::make_unique<CVideoWnd>();
        m_grid->setStyleSheet(QStringLiteral("#CVideoWnd{background-color:rgb(92,101,118);}"));
        m_grid->initWindows(CVideoWnd::MonitorTile, 64, 6);
        m_grid->SetShowWndNum(64);
        m_grid->setGeometry(40, 40, 1280, 960);
        for (int i = 0; i < 64; ++i) {
            CVideoWidget* tile = m_grid->wndWidget(m_grid->wndHandleAt(i));
            tile->renderArea()->videoFrame()->installEventFilter(&m_player);
            m_grid->layoutModel()->opened(i, 1, i);
            m_grid->setWndTitle(tile->wndHandle(), QStringLiteral("Camera %1").arg(i + 1));
        }
        ASSERT_TRUE(x11::showAndWait(m_grid.get()));
    }
    void TearDown() override
    {
        m_grid.reset();
        qApp->setStyleSheet(QString());
    }

    CVideoWidget* tile(int index) const { return m_grid->wndWidget(m_grid->wndHandleAt(index)); }

    // Two colours a screen shows for the same painting: a gradient lands a step apart in the
    // screen's pixel format.
    static bool near(QRgb a, QRgb b)
    {
        return qAbs(qRed(a) - qRed(b)) <= 6 && qAbs(qGreen(a) - qGreen(b)) <= 6 && qAbs(qBlue(a) - qBlue(b)) <= 6;
    }

    // True when the screen shows `bar` as the bar paints itself, with no stripe of video in it.
    static bool barOnScreen(QWidget* bar, const QImage& screen, QString* why)
    {
        const QImage painted = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QPoint origin = bar->mapToGlobal(QPoint(0, 0));
        int differing = 0;
        int stripes = 0;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                const QRgb shown = screen.pixel(origin + QPoint(x, y)) & 0xFFFFFF;
                differing += !near(shown, painted.pixel(x, y));
                stripes += shown == (kStripeA & 0xFFFFFF) || shown == (kStripeB & 0xFFFFFF);
            }
        }
        *why = QStringLiteral("%1 of %2 pixels differ from the bar's painting, %3 are video")
                   .arg(differing)
                   .arg(painted.width() * painted.height())
                   .arg(stripes);
        return differing == 0 && stripes == 0;
    }

    // Waits until the first `count` tiles' bars are on the screen as they paint themselves.
    void expectBarsOnScreen(int count)
    {
        QString why;
        const bool shown = x11::waitForScreen([&](const QImage& screen) {
            for (int i = 0; i < count; ++i) {
                if (!barOnScreen(tile(i)->toolBar(), screen, &why)) {
                    why = QStringLiteral("tile %1: ").arg(i) + why;
                    return false;
                }
            }
            return true;
        });
        EXPECT_TRUE(shown) << why.toStdString();
    }

    StripePlayer m_player;
    std::unique_ptr<CVideoWnd> m_grid;
};

TEST_F(LiveTileBarOnScreen, StripShowsItsButtonsAboveTheVideoAlsoAfterTheSplitShrinks)
{
    // The player's pictures are on the screen first.
    QWidget* surface = tile(0)->renderArea()->videoFrame();
    ASSERT_TRUE(x11::waitForScreen([surface](const QImage& screen) {
        return screen.pixel(surface->mapToGlobal(surface->rect().center())) == kStripeA
            || screen.pixel(surface->mapToGlobal(surface->rect().center())) == kStripeB;
    })) << "the stand-in player's stripes never reached the screen";

    // The painted strip is not a flat colour: its buttons show on it.
    auto* monitor = qobject_cast<CMonitorWidget*>(tile(0));
    ASSERT_NE(monitor, nullptr);
    const QImage bar = monitor->toolBar()->grab().toImage();
    const QPoint record = monitor->recordButton()->geometry().center();
    const QRgb strip = bar.pixel(record.x(), 1);
    int drawn = 0;
    const QRect button = monitor->recordButton()->geometry();
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            drawn += (bar.pixel(x, y) & 0xFFFFFF) != (strip & 0xFFFFFF);
    EXPECT_GT(drawn, button.width() * button.height() / 10) << "Record shows nothing on the strip";
    expectBarsOnScreen(64);

    // 64 -> 6: six tiles grow over the places of the hidden ones and their video.
    m_grid->SetShowWndNum(6);
    expectBarsOnScreen(6);
}

TEST_F(LiveTileBarOnScreen, RealClicksAndHoverReachTheBarsButtons)
{
    // Four tiles: their bars have room for every button beside the camera's name.
    m_grid->SetShowWndNum(4);
    auto* monitor = qobject_cast<CMonitorWidget*>(tile(1));
    ASSERT_NE(monitor, nullptr);
    QList<int> clicked;
    QObject::connect(m_grid.get(), &CVideoWnd::wndBtnClicked, m_grid.get(),
                     [&clicked](void*, Btn_Type_EX type) { clicked << type; });
    int colourPanel = 0;
    int ptzPanel = 0;
    QObject::connect(monitor, &CVideoWidget::sig_colorBtnClicked, m_grid.get(), [&colourPanel] { ++colourPanel; });
    QObject::connect(monitor, &CMonitorWidget::sig_onPtzClicked, m_grid.get(), [&ptzPanel] { ++ptzPanel; });

    // Tool tips show in the active window; Video Color comes last, as its panel takes the focus.
    m_grid->activateWindow();
    ASSERT_TRUE(x11::waitFor([this] { return m_grid->isActiveWindow(); }));
    const struct {
        QToolButton* button;
        const char* tip;
    } buttons[] = {{monitor->recordButton(), "Record"}, {monitor->snapshotButton(), "Snapshot"},
                   {monitor->audioButton(), "Audio"},   {monitor->ptzButton(), "PTZ"},
                   {monitor->closeButton(), "Close"},   {monitor->colorButton(), "Video Color"}};
    for (const auto& b : buttons) {
        const QPoint at = b.button->mapToGlobal(b.button->rect().center());
        // No --sync: the pointer may stand there already, and xdotool would wait for a motion.
        ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
        EXPECT_TRUE(x11::waitFor([&] { return QToolTip::isVisible() && QToolTip::text() == QLatin1String(b.tip); }))
            << "no tool tip " << b.tip;
        ASSERT_TRUE(x11::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    }
    EXPECT_TRUE(x11::waitFor([&] { return clicked.size() == 4 && colourPanel == 1 && ptzPanel == 1; }));
    EXPECT_EQ(clicked, QList<int>({Btn_Record, Btn_Capture, Btn_Audio, Btn_Stop}));
    EXPECT_TRUE(monitor->recordButton()->isChecked());
    EXPECT_TRUE(monitor->audioButton()->isChecked());
}

// A tile of 64 has no room on its bar for every button: a real click on More opens the menu
// over the video, and a real click on an entry there is the button's.
TEST_F(LiveTileBarOnScreen, AButtonTheBarHasNoRoomForIsClickedInItsMoreMenu)
{
    auto* monitor = qobject_cast<CMonitorWidget*>(tile(1));
    ASSERT_NE(monitor, nullptr);
    ASSERT_FALSE(monitor->snapshotButton()->isVisible()) << "the bar of a tile of 64 shows Snapshot";
    QToolButton* more = monitor->moreButton();
    ASSERT_TRUE(more->isVisible());
    QList<int> clicked;
    QObject::connect(m_grid.get(), &CVideoWnd::wndBtnClicked, m_grid.get(),
                     [&clicked](void*, Btn_Type_EX type) { clicked << type; });
    m_grid->activateWindow();
    ASSERT_TRUE(x11::waitFor([this] { return m_grid->isActiveWindow(); }));

    const QPoint at = more->mapToGlobal(more->rect().center());
    ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
    ASSERT_TRUE(x11::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    QMenu* menu = monitor->moreMenu();
    ASSERT_TRUE(x11::waitFor([&] { return menu->isVisible() && QApplication::activePopupWidget() == menu; }))
        << "no menu under More";
    QAction* snapshot = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Snapshot"))
            snapshot = action;
    ASSERT_NE(snapshot, nullptr);
    const QPoint entry = menu->mapToGlobal(menu->actionGeometry(snapshot).center());
    ASSERT_TRUE(x11::xdotool({QStringLiteral("mousemove"), QString::number(entry.x()), QString::number(entry.y())}));
    ASSERT_TRUE(x11::xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(x11::waitFor([&] { return clicked == QList<int>({Btn_Capture}); }));
    EXPECT_EQ(m_grid->activeWndIndex(), 1);
}

} // namespace
