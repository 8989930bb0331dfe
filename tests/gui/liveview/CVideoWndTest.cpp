// The video window manager: tiles keyed by their surfaces' native handles, activation by click
// and by the owner with the signals in their order, the next tile, the channel test, the audio
// button's sound flag, the stream switch a double-click asks for, and the live tile's buttons.
#include "liveview/CMonitorWidget.h"
#include "liveview/CVideoFrame.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWindow.h"
#include "liveview/CVideoWnd.h"
#include "liveview/QSubWidget.h"
#include "liveview/VideoTileTypes.h"
#include "ground/CGlobalLogic.h"
#include "ground/CLiveLayoutModel.h"

#include "PelkClient.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class VideoWnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_manager = std::make_unique<CVideoWnd>();
        m_manager->initWindows(CVideoWnd::MonitorTile, 64, 6);
        m_manager->resize(800, 600);
        m_manager->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_manager.get()));
    }
    CVideoWidget* tile(int index) const { return m_manager->wndWidget(m_manager->wndHandleAt(index)); }
    CMonitorWidget* monitor(int index) const { return qobject_cast<CMonitorWidget*>(tile(index)); }
    void click(int index)
    {
        QSubWidget* area = tile(index)->renderArea();
        QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
    }
    std::unique_ptr<CVideoWnd> m_manager;
};

TEST_F(VideoWnd, TilesAreKeyedByTheirSurfacesNumbersWithoutNativeWindows)
{
    m_manager->SetShowWndNum(4);
    ASSERT_EQ(m_manager->wndCount(), 4);
    for (int i = 0; i < 4; ++i) {
        void* handle = m_manager->wndHandleAt(i);
        ASSERT_NE(handle, nullptr);
        const CVideoFrame* surface = tile(i)->renderArea()->videoFrame();
        EXPECT_EQ(reinterpret_cast<quintptr>(handle), surface->surfaceId());
        EXPECT_EQ(surface->property(PELK_SURFACE_PROPERTY).toULongLong(), surface->surfaceId());
        // A native window per tile would be clipped, exposed and put on the screen on its own.
        EXPECT_FALSE(surface->testAttribute(Qt::WA_NativeWindow));
        EXPECT_FALSE(tile(i)->testAttribute(Qt::WA_NativeWindow));
        EXPECT_EQ(m_manager->indexOfWnd(handle), i);
        EXPECT_EQ(tile(i)->index(), i);
    }
    EXPECT_EQ(m_manager->wndHandleAt(4), nullptr);
    EXPECT_EQ(m_manager->indexOfWnd(reinterpret_cast<void*>(1)), -1);
    EXPECT_TRUE(m_manager->wndFrameGeometry(nullptr, nullptr).isNull());
}

TEST_F(VideoWnd, ActivationSignalsFollowTheirOrder)
{
    m_manager->SetShowWndNum(9);
    QStringList order;
    QObject::connect(m_manager.get(), &CVideoWnd::sig_activeWnd, [&](void*) { order << "sig_activeWnd"; });
    QObject::connect(m_manager.get(), &CVideoWnd::activeWnd,
                     [&](int i) { order << QStringLiteral("activeWnd %1").arg(i); });
    QSignalSpy sound(m_manager.get(), &CVideoWnd::soundWndChanged);

    // The owner's first activation tells only the sound side.
    m_manager->SetActiveWnd(0);
    EXPECT_TRUE(order.isEmpty());
    ASSERT_EQ(sound.count(), 1);
    EXPECT_EQ(sound[0][0].value<void*>(), nullptr);
    EXPECT_EQ(sound[0][1].value<void*>(), m_manager->wndHandleAt(0));
    EXPECT_TRUE(tile(0)->isActive());

    click(5);
    EXPECT_EQ(order, QStringList({"sig_activeWnd", "activeWnd 5"}));
    ASSERT_EQ(sound.count(), 2);
    EXPECT_EQ(sound[1][0].value<void*>(), m_manager->wndHandleAt(0));
    EXPECT_FALSE(tile(0)->isActive());
    EXPECT_TRUE(tile(5)->isActive());

    // Clicking the active tile again says nothing.
    click(5);
    EXPECT_EQ(order.size(), 2);
    EXPECT_EQ(sound.count(), 2);
}

TEST_F(VideoWnd, NextTileWrapsAndWaitsWhileATileIsEnlarged)
{
    m_manager->SetShowWndNum(9);
    m_manager->SetActiveWnd(8);
    m_manager->ActiveNext();
    EXPECT_EQ(m_manager->activeWndIndex(), 0);
    m_manager->ActiveNext();
    EXPECT_EQ(m_manager->activeWndIndex(), 1);

    m_manager->slot_dbWndClick(m_manager->wndHandleAt(1));
    ASSERT_EQ(m_manager->page(0)->layoutState(), CVideoWindow::Enlarged);
    m_manager->ActiveNext();
    EXPECT_EQ(m_manager->activeWndIndex(), 1);
}

TEST_F(VideoWnd, ChannelIsShownOnlyWhilePlayingInAShownTile)
{
    m_manager->SetShowWndNum(16);
    CLiveLayoutModel* model = m_manager->layoutModel();
    // Asked for and not yet opened by the library: not shown yet.
    model->ask(10, 300, 2, 0);
    EXPECT_EQ(model->binding(10), 300 | (2 << 24));
    EXPECT_FALSE(m_manager->isChannelShown(300, 2));
    model->opened(10, 300, 2);
    EXPECT_TRUE(m_manager->isChannelShown(300, 2));
    EXPECT_FALSE(m_manager->isChannelShown(300, 3));
    EXPECT_FALSE(m_manager->isChannelShown(301, 2));
    // Hidden by a smaller split: not shown, though still playing.
    m_manager->SetShowWndNum(9);
    EXPECT_FALSE(m_manager->isChannelShown(300, 2));
}

TEST_F(VideoWnd, AudioButtonFlipsTheSoundFlagBeforeItIsReported)
{
    m_manager->SetShowWndNum(4);
    void* handle = m_manager->wndHandleAt(2);
    m_manager->layoutModel()->opened(2, 1, 2);
    bool soundWhenReported = false;
    QList<int> buttons;
    QObject::connect(m_manager.get(), &CVideoWnd::wndBtnClicked, [&](void* h, Btn_Type_EX type) {
        soundWhenReported = m_manager->isWndSoundOn(h);
        buttons << type;
    });
    QSignalSpy active(m_manager.get(), &CVideoWnd::activeWnd);
    QTest::mouseClick(monitor(2)->audioButton(), Qt::LeftButton);
    EXPECT_TRUE(soundWhenReported);
    ASSERT_EQ(active.count(), 1);
    EXPECT_EQ(active[0][0].toInt(), 2);
    // The owner's own report does not flip it.
    m_manager->slot_OnWndBtnClicked(Btn_Audio);
    EXPECT_TRUE(m_manager->isWndSoundOn(handle));

    const struct {
        QToolButton* button;
        int code;
    } table[] = {{monitor(2)->recordButton(), Btn_Record},
                 {monitor(2)->snapshotButton(), Btn_Capture},
                 {monitor(2)->closeButton(), Btn_Stop}};
    for (const auto& row : table) {
        buttons.clear();
        QTest::mouseClick(row.button, Qt::LeftButton);
        EXPECT_EQ(buttons, QList<int>({row.code}));
    }
    // Only record and audio are check states; a snapshot is not.
    m_manager->setBtnCheck(handle, Btn_Record, 1);
    m_manager->setBtnCheck(handle, Btn_Capture, 1);
    EXPECT_TRUE(monitor(2)->recordButton()->isChecked());
    EXPECT_FALSE(monitor(2)->snapshotButton()->isChecked());
}

TEST_F(VideoWnd, PlayingTilesBarPaintsEveryPixelOfItsStrip)
{
    // The bar lies beside the native video surface and so is a native window itself: a pixel it
    // leaves unpainted shows on the screen whatever was there before, old video included.
    m_manager->SetShowWndNum(4);
    m_manager->layoutModel()->opened(0, 1, 0);
    QWidget* bar = tile(0)->toolBar();
    ASSERT_TRUE(bar->isVisible());
    QImage strip(bar->size(), QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    bar->render(&strip, QPoint(), QRegion(), QWidget::DrawChildren);
    int unpainted = 0;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            unpainted += qAlpha(strip.pixel(x, y)) < 255;
    EXPECT_EQ(unpainted, 0) << "of " << strip.width() * strip.height() << " pixels";
}

TEST_F(VideoWnd, ProportionChoicesSetTheSurfaceRatio)
{
    m_manager->SetShowWndNum(1);
    m_manager->setKeepProportion(true);
    QComboBox* proportion = monitor(0)->proportionSelector();
    QSubWidget* area = tile(0)->renderArea();
    proportion->setCurrentIndex(3);
    EXPECT_DOUBLE_EQ(area->ratio(), 16.0 / 9.0);
    proportion->setCurrentIndex(2);
    EXPECT_DOUBLE_EQ(area->ratio(), 4.0 / 3.0);
    m_manager->onRealResolutionChanged(0, 1920, 1080);
    proportion->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(area->ratio(), 1920.0 / 1080.0);
    proportion->setCurrentIndex(0);
    EXPECT_DOUBLE_EQ(area->ratio(), 0.0);
    // A picture height of 0 is no ratio.
    m_manager->onRealResolutionChanged(0, 1920, 0);
    EXPECT_DOUBLE_EQ(area->ratio(), 0.0);
}

TEST_F(VideoWnd, FishEyeSelectorFillsByMountModeWithoutReporting)
{
    m_manager->SetShowWndNum(1);
    QSignalSpy fish(m_manager.get(), &CVideoWnd::sig_ChangeFishMode);
    void* handle = m_manager->wndHandleAt(0);
    QComboBox* selector = monitor(0)->fishEyeSelector();
    m_manager->showFishEyeMode(handle, true, 2);
    ASSERT_EQ(selector->count(), 4);
    EXPECT_EQ(selector->currentIndex(), 2);
    EXPECT_TRUE(selector->currentText().endsWith(QStringLiteral("_2P")));
    m_manager->showFishEyeMode(handle, true, 4);
    EXPECT_EQ(selector->count(), 1);
    m_manager->showFishEyeMode(handle, true, -1);
    EXPECT_TRUE(selector->isHidden());
    EXPECT_EQ(fish.count(), 0);
}

} // namespace

// A tile whose device dropped, or whose stream the library reconnects, is no plain unused tile:
// it keeps its camera's title and says why it is dark until it plays again, in every order the
// reports come in; a refused open still says only its reason.
TEST_F(VideoWnd, LostAndReconnectingTilesKeepTheirCameraAndSayWhyUntilTheyPlay)
{
    m_manager->SetShowWndNum(4);
    // Offline, the device's rows no longer name its channels: the tile keeps the title it played under.
    bool online = true;
    m_manager->setTitleSource([&online](int device, int channel) {
        return online ? QStringLiteral("Cam %1-%2").arg(device).arg(channel + 1) : QStringLiteral("Cam %1").arg(device);
    });
    CLiveLayoutModel* model = m_manager->layoutModel();
    const QString camera = QStringLiteral("Cam 7-3");
    const QString offline = camera + QStringLiteral("\nOffline, reconnecting…");
    // Only the stream's address does not answer: the device may well, so the tile does not say
    // the device is unreachable.
    const QString unreachable = camera + QStringLiteral("\nStream server unreachable, reconnecting…");
    const QString noReason = camera + QStringLiteral("\nReconnecting…");
    struct Step {
        const char* what;
        std::function<void()> report;
        QString message;
        bool playing;
    };
    const Step steps[] = {
        // clang-format off
        {"asked", [&] { model->ask(1, 7, 2, 0); }, QString(), false},
        {"opened", [&] { model->opened(1, 7, 2); }, QString(), true},
        {"device lost", [&] { online = false; model->lost(1, 7, 2, 0); }, offline, false},
        {"the stop's close", [&] { model->closed(1); }, offline, false},
        {"asked again on return", [&] { online = true; model->release(1); model->ask(1, 7, 2, 0); }, QString(), false},
        {"the open failed, retried", [&] { model->reconnecting(1, 7, 2, PELK_ERR_STREAM_UNREACHABLE); }, unreachable, false},
        {"reopened", [&] { model->opened(1, 7, 2); }, QString(), true},
        {"a try failed without a reason", [&] { model->reconnecting(1, 7, 2, 0); }, noReason, false},
        {"a report about another channel", [&] { model->reconnecting(1, 7, 3, PELK_ERR_TIMEOUT); }, noReason, false},
        {"reopened again", [&] { model->opened(1, 7, 2); }, QString(), true},
        {"lost, then stopped", [&] { model->lost(1, 7, 2, 0); model->release(1); }, QString(), false},
        {"refused", [&] { model->ask(1, 7, 2, 0); model->refused(1, 7, 2, PELK_ERR_STREAM_FORMAT); },
         CGlobalLogic::openFailureText(PELK_ERR_STREAM_FORMAT), false},
        // clang-format on
    };
    for (const Step& step : steps) {
        step.report();
        EXPECT_EQ(tile(1)->renderArea()->message().toStdString(), step.message.toStdString()) << step.what;
        EXPECT_EQ(tile(1)->isPlaying(), step.playing) << step.what;
        if (step.message.startsWith(camera)) {
            EXPECT_EQ(tile(1)->title().toStdString(), camera.toStdString()) << step.what;
        }
    }
    EXPECT_EQ(tile(0)->renderArea()->message(), QString()) << "an unused tile says nothing";
}
