// The Playback window over the real library, without devices: reports mark the window they
// name, progress moves only the current window's slider, slider clicks seek within 0 to 1000,
// local paths that do not fit are refused, and a search stops the windows and empties the views.
#include "../ground/FacadeTestSupport.h"
#include "PlaybackTestSupport.h"
#include "WaitUntil.h"

#include "liveview/CDisplayWidget.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "playback/CPlaybackRecordList.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CPlaybackToolBtnPanel.h"
#include "playback/CPlaybackWidget.h"
#include "playback/CTimePanel.h"
#include "widgets/DesktopSeams.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <thread>

namespace {

[[maybe_unused]] const auto* const g_playbackWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

const QDateTime kWidgetBegin(QDate(2026, 3, 14), QTime(10, 0));

class PlaybackWindow : public ::testing::Test
{
protected:
    bool playing(int index) const
    {
        CVideoWnd* grid = m_window.display()->videoWnd();
        CVideoWidget* tile = grid->wndWidget(grid->wndHandleAt(index));
        return tile && tile->isPlaying();
    }
    void SetUp() override
    {
        m_window.resize(1280, 800);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        clearToast();
    }
    void TearDown() override { DesktopSeams::setOpenFileHandler(nullptr); }

    CPlaybackWidget m_window{CGlobalLogic::instance(), *CModelManager::instance()->trees(), nullptr, 256};
};

TEST_F(PlaybackWindow, StartsWithFourWindowsAndTheFileListChosen)
{
    EXPECT_EQ(m_window.currentWindow(), 256);
    EXPECT_EQ(m_window.display()->videoWnd()->shownCount(), 4);
    EXPECT_EQ(m_window.shownView(), m_window.fileList());
    EXPECT_TRUE(m_window.fileList()->isHidden());
    m_window.recordToggle()->click();
    EXPECT_FALSE(m_window.fileList()->isHidden());
    m_window.toolBar()->modeBox()->setCurrentIndex(1);
    EXPECT_EQ(m_window.shownView(), m_window.timeView());
    EXPECT_FALSE(m_window.timeView()->isHidden());
    EXPECT_TRUE(m_window.fileList()->isHidden());
    EXPECT_TRUE(m_window.slider()->isHidden());
}

TEST_F(PlaybackWindow, AReportMarksTheWindowItNamesNotTheCurrentOne)
{
    m_window.display()->onActiveWnd(2);
    m_window.onActiveWnd(2);
    m_window.onStoped(false, 7, 1, 257);
    EXPECT_TRUE(playing(1));
    EXPECT_FALSE(playing(2));
    EXPECT_TRUE(m_window.display()->isChannelShown(7, 1));
    // The facade's own stop confirmation names no playback window.
    m_window.onStoped(true, 0, 0, 0);
    EXPECT_TRUE(playing(1));
    m_window.onStoped(true, 7, 1, 257);
    EXPECT_FALSE(playing(1));
    // Windows the display does not have change nothing.
    m_window.onStoped(false, 7, 1, 900);
    m_window.onStoped(false, 7, 1, -5);
}

TEST_F(PlaybackWindow, ProgressMovesOnlyTheCurrentWindowsSlider)
{
    m_window.onPlayTimeChanged(257, 400, kWidgetBegin.toSecsSinceEpoch());
    EXPECT_EQ(m_window.slider()->value(), 0);
    m_window.onPlayTimeChanged(256, 400, kWidgetBegin.toSecsSinceEpoch());
    EXPECT_EQ(m_window.slider()->value(), 400);
    m_window.onPlayTimeChanged(256, 5000, kWidgetBegin.toSecsSinceEpoch());
    EXPECT_EQ(m_window.slider()->value(), 1000);
    QSignalSpy closed(&m_window, &CPlaybackWidget::emitclosePlayWnd);
    m_window.onStoped(false, 7, 1, 258);
    m_window.onPlayTimeChanged(258, -1, 0);
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][0].toInt(), 258);
    EXPECT_FALSE(playing(2));
    EXPECT_EQ(m_window.slider()->value(), 0);
    // The time view follows every window; rows and windows outside it change nothing.
    m_window.onPlayTimeChanged(1000, 10, kWidgetBegin.toSecsSinceEpoch());
    m_window.onPlayTimeChanged(-3, 10, kWidgetBegin.toSecsSinceEpoch());
}

// The play button tells what a click does to the current window as the library has it; no
// window plays here. Reports change nothing it shows: one of another window, and a start that a
// library thread reported just before the operator's new search stopped the windows, which
// reaches the window only after that stop (nor does that start mark the stopped window playing).
TEST_F(PlaybackWindow, ThePlayButtonFollowsTheCurrentWindowNotLateOrOtherReports)
{
    QToolButton* play = m_window.toolBar()->button(CPlaybackToolBtnPanel::PlayBtn);
    const auto reportStart = [&](int wnd) {
        std::thread([wnd] { CGlobalLogic::onClientEvent(3, 15, 7, 1, 0, 0, wnd, 1, CGlobalLogic::instance()); }).join();
    };
    // The report's signals were queued before this call, so they have reached the window when it runs.
    const auto delivered = [] {
        bool ran = false;
        QMetaObject::invokeMethod(
            qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        return waitUntil([&ran] { return ran; }, 10000);
    };
    const auto showsPlay = [&] { return !play->isChecked() && play->toolTip() == QStringLiteral("Play"); };

    reportStart(256);
    m_window.onSearchRecord_CloseAllPlayBack();
    ASSERT_TRUE(delivered());
    EXPECT_FALSE(playing(0));
    EXPECT_TRUE(showsPlay());

    reportStart(257);
    ASSERT_TRUE(delivered());
    EXPECT_TRUE(showsPlay());
}

// A click toggles the button before anything answers: when it starts nothing (the time view has
// no row for the window), the button goes back to "Play".
TEST_F(PlaybackWindow, APlayClickThatStartsNothingLeavesThePlayButtonAtPlay)
{
    QToolButton* play = m_window.toolBar()->button(CPlaybackToolBtnPanel::PlayBtn);
    m_window.toolBar()->modeBox()->setCurrentIndex(1);
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click);
        QTest::mouseClick(play, Qt::LeftButton);
        EXPECT_FALSE(play->isChecked());
        EXPECT_EQ(play->toolTip(), QStringLiteral("Play"));
    }
    m_window.toolBar()->modeBox()->setCurrentIndex(0);
}

TEST_F(PlaybackWindow, ASliderClickSeeksToThePositionUnderIt)
{
    QSlider* slider = m_window.slider();
    slider->setFixedWidth(1000);
    QCoreApplication::processEvents();
    ASSERT_EQ(slider->width(), 1000);
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(250, slider->height() / 2));
    EXPECT_EQ(slider->value(), 250);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(900, slider->height() / 2));
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1400, slider->height() / 2),
                        slider->mapToGlobal(QPointF(1400, slider->height() / 2)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &release);
    EXPECT_EQ(slider->value(), 1000);
}

TEST_F(PlaybackWindow, LocalPathsThatDoNotFitAreRefused)
{
    const QString tooLong = QStringLiteral("Open file failed, the record file path was too long");
    struct Case {
        QString path;
        bool refused;
    } cases[] = {{QStringLiteral("/") + QString(107, QLatin1Char('a')), false},
                 {QStringLiteral("/") + QString(108, QLatin1Char('a')), true},
                 {QStringLiteral("/") + QString(60, QChar(0x00E4)), true}};
    for (const Case& c : cases) {
        clearToast();
        DesktopSeams::setOpenFileHandler([&c](const QString&, const QString&) { return c.path; });
        QTest::mouseClick(m_window.toolBar()->button(CPlaybackToolBtnPanel::OpenFileBtn), Qt::LeftButton);
        EXPECT_EQ(toastText() == tooLong, c.refused) << c.path.size();
        CGlobalLogic::instance()->stopPlayback(256);
    }
    m_window.onStoped(false, 0, 0, 256);
    clearToast();
    QTest::mouseClick(m_window.toolBar()->button(CPlaybackToolBtnPanel::OpenFileBtn), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("this window is playing, please close video first"));
}

TEST_F(PlaybackWindow, AChannelAlreadyShownIsNotPlayedTwice)
{
    m_window.onStoped(false, 7, 2, 257);
    m_window.onPlaybackRecordsByFile({deviceRecord(7, 2, kWidgetBegin, kWidgetBegin.addSecs(60))});
    EXPECT_TRUE(toastText().endsWith(QStringLiteral("channel 3 is playing, close this channel first please")))
        << toastText().toStdString();
    EXPECT_EQ(m_window.currentWindow(), 256);
}

TEST_F(PlaybackWindow, ASearchEmptiesBothViewsFirst)
{
    const Pelk_RecordInfo record = deviceRecord(7, 0, kWidgetBegin, kWidgetBegin.addSecs(60));
    m_window.fileList()->onRecordSearched(7, 0, record, 0);
    m_window.timeView()->onRecordSearched(7, 0, record, 0);
    QSignalSpy cleared(&m_window, &CPlaybackWidget::preSearchRecord);
    m_window.onSearchRecord_CloseAllPlayBack();
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_EQ(m_window.fileList()->model()->rowCount(), 0);
    EXPECT_EQ(m_window.timeView()->lastRow(), -1);
}

} // namespace
