// The control bar: split choices and the return from full screen, the mode box showing Sync
// Play, and the speed tips over the speed ladder.
#include "playback/CPlaybackToolBtnPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The bar's open-file button calls its parent's onOpenFile().
class Owner : public QWidget
{
    Q_OBJECT
public:
    int opened = 0;
public slots:
    void onOpenFile() { ++opened; }
};

// The window must be exposed before a test runs, as the mouse clicks go to shown widgets. A failed
// ASSERT in SetUp makes googletest skip the test body.
class ToolBtnPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_owner.resize(1000, 60);
        m_owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_owner));
    }
    Owner m_owner;
    // m_owner has to stay declared above this line: members are initialised in declaration order,
    // and its address is passed here.
    CPlaybackToolBtnPanel* m_bar = new CPlaybackToolBtnPanel(&m_owner);
};

TEST_F(ToolBtnPanel, SplitChoicesAndTheReturnFromFullScreen)
{
    QSignalSpy mode(m_bar, &CPlaybackToolBtnPanel::changeWindowMode);
    QSignalSpy maximize(m_bar, &CPlaybackToolBtnPanel::emitMaximizeWindow);
    m_bar->splitBox()->setCurrentIndex(2);
    // Index 3 asks for a maximised window and sends no mode, so the mode spy still holds only the
    // 9 from index 2.
    m_bar->splitBox()->setCurrentIndex(3);
    ASSERT_EQ(mode.size(), 1);
    EXPECT_EQ(mode[0][0].toInt(), 9);
    ASSERT_EQ(maximize.size(), 1);
    // Coming back from full screen picks the last real split again: the box leaves index 3 for
    // "Split 9", and changeWindowMode goes out a second time with 9.
    m_bar->onSetWndModeNum();
    EXPECT_EQ(m_bar->splitBox()->currentText(), QStringLiteral("Split 9"));
    ASSERT_EQ(mode.size(), 2);
    EXPECT_EQ(mode[1][0].toInt(), 9);
}

TEST_F(ToolBtnPanel, ButtonsSendTheirSignalsAndTimeModeShowsSyncPlay)
{
    EXPECT_TRUE(m_bar->syncPlayBox()->isHidden());
    QSignalSpy type(m_bar, &CPlaybackToolBtnPanel::emitChangeRecordPanelType);
    QSignalSpy sync(m_bar, &CPlaybackToolBtnPanel::changeSynPlayState);
    QSignalSpy play(m_bar, &CPlaybackToolBtnPanel::playOrPause);
    QSignalSpy stop(m_bar, &CPlaybackToolBtnPanel::stop);
    m_bar->modeBox()->setCurrentIndex(1);
    EXPECT_FALSE(m_bar->syncPlayBox()->isHidden());
    EXPECT_FALSE(m_bar->blankLabel()->isHidden());
    // A check box reacts only to clicks on its indicator or text, so the click lands 5 pixels from
    // the left edge rather than in the middle.
    QTest::mouseClick(m_bar->syncPlayBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, m_bar->syncPlayBox()->height() / 2));
    QTest::mouseClick(m_bar->syncPlayBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(5, m_bar->syncPlayBox()->height() / 2));
    m_bar->modeBox()->setCurrentIndex(0);
    EXPECT_TRUE(m_bar->syncPlayBox()->isHidden());
    EXPECT_EQ(type.size(), 2);
    ASSERT_EQ(sync.size(), 2);
    // The argument is a Qt::CheckState: 2 is checked, 0 is unchecked.
    EXPECT_EQ(sync[0][0].toInt(), 2);
    EXPECT_EQ(sync[1][0].toInt(), 0);

    QTest::mouseClick(m_bar->button(CPlaybackToolBtnPanel::PlayBtn), Qt::LeftButton);
    QTest::mouseClick(m_bar->button(CPlaybackToolBtnPanel::OpenFileBtn), Qt::LeftButton);
    EXPECT_EQ(play.size(), 1);
    EXPECT_EQ(m_owner.opened, 1);
    // The test emits the bar's own signal to drive its style. False disables Stop, so the click
    // below must not produce a stop signal.
    emit m_bar->emitChangedStopedStyle(false);
    EXPECT_FALSE(m_bar->button(CPlaybackToolBtnPanel::StopBtn)->isEnabled());
    QTest::mouseClick(m_bar->button(CPlaybackToolBtnPanel::StopBtn), Qt::LeftButton);
    EXPECT_EQ(stop.size(), 0);
    emit m_bar->emitChangedPausedStyle(true);
    EXPECT_EQ(m_bar->button(CPlaybackToolBtnPanel::PlayBtn)->toolTip(), QStringLiteral("Play"));
    EXPECT_FALSE(m_bar->button(CPlaybackToolBtnPanel::PlayBtn)->isChecked());
    emit m_bar->emitChangedPausedStyle(false);
    EXPECT_EQ(m_bar->button(CPlaybackToolBtnPanel::PlayBtn)->toolTip(), QStringLiteral("Pause"));
}

TEST_F(ToolBtnPanel, SpeedTipsFollowTheLadder)
{
    struct Case {
        int speed;
        const char* slow;
        const char* fast;
    } cases[] = {{128, "Slow X1/8", "Fast"}, {256, "Slow X1/4", "Fast"}, {512, "Slow X1/2", "Fast"},
                 {1024, "Slow", "Fast"},     {2048, "Slow", "Fast X2"},  {4096, "Slow", "Fast X4"},
                 {8192, "Slow", "Fast X8"},  {3000, "Slow", "Fast"},     {-1, "Slow", "Fast"}};
    for (const Case& c : cases) {
        // Both slots get every speed, and one bar serves all cases, so a tip left from the case
        // before would show: 3000 must clear the "Fast X8" set by 8192.
        m_bar->onFastedSpeed(c.speed);
        m_bar->onSlowedSpeed(c.speed);
        EXPECT_EQ(m_bar->button(CPlaybackToolBtnPanel::SlowBtn)->toolTip(), QString::fromLatin1(c.slow)) << c.speed;
        EXPECT_EQ(m_bar->button(CPlaybackToolBtnPanel::FastBtn)->toolTip(), QString::fromLatin1(c.fast)) << c.speed;
    }
}

} // namespace

#include "CPlaybackToolBtnPanelTest.moc"
