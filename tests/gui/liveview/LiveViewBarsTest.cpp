// The bars under and beside the video grids: the live page's split and function buttons, the
// decoder box's monitor tool bar, and the fading filter line.
#include "liveview/CMonitorToolBar.h"
#include "liveview/CVToolBtnPanel.h"
#include "liveview/FilterWidget.h"
#include "liveview/HintLineEdit.h"
#include "liveview/IconButton.h"

#include "WaitUntil.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The order matters: the buttons are clicked in it and the reported ids are compared with this
// same list.
const QList<int> kLiveSplits{1, 4, 6, 8, 9, 16, 25, 36, 64};

// Takes the first argument of each emission, in the order emitted, so one comparison checks both
// the values and the sequence of the clicks. The signal spied on must carry at least one argument,
// as args[0] is read without a check.
QList<int> ints(const QSignalSpy& spy)
{
    QList<int> out;
    for (const QList<QVariant>& args : spy)
        out.append(args[0].toInt());
    return out;
}

} // namespace

TEST(ToolButtonPanel, SplitAndFunctionButtonsReportTheirIds)
{
    CVToolBtnPanel panel(kLiveSplits, static_cast<int>(kLiveSplits.size()));
    panel.show();
    // A spy records from its construction on, so both are attached before the first click.
    QSignalSpy splits(&panel, &CVToolBtnPanel::changeWindowMode);
    QSignalSpy functions(&panel, &CVToolBtnPanel::triggerFunction);
    for (int tiles : kLiveSplits) {
        // An ASSERT, because the next lines dereference the button.
        ASSERT_NE(panel.splitButton(tiles), nullptr) << tiles;
        EXPECT_EQ(panel.splitButton(tiles)->toolTip(), QStringLiteral("%1 Split").arg(tiles));
        QTest::mouseClick(panel.splitButton(tiles), Qt::LeftButton);
    }
    EXPECT_EQ(ints(splits), kLiveSplits);
    for (int id : {CVToolBtnPanel::FuncTour, CVToolBtnPanel::FuncMaximize, CVToolBtnPanel::FuncSaveView})
        QTest::mouseClick(panel.functionButton(id), Qt::LeftButton);
    // The ids follow the order of the clicks, so Tour is 2, Maximize 0 and Save View 1. The
    // literals pin these values: renumbering the ids fails here.
    EXPECT_EQ(ints(functions), (QList<int>{2, 0, 1}));
    EXPECT_EQ(panel.functionButton(CVToolBtnPanel::FuncSaveView)->toolTip(), QStringLiteral("Save View"));
    EXPECT_TRUE(splits.count() == kLiveSplits.size()) << "function buttons change no split";
}

// With the last argument true the panel has its six split buttons and no other tool button. The
// accessors answer null for a button that was not made, for a missing function as for a split
// outside the list, so callers have to check.
TEST(ToolButtonPanel, WithoutFunctionsOnlySplitsExist)
{
    const QList<int> editorSplits{1, 4, 6, 8, 9, 16};
    CVToolBtnPanel panel(editorSplits, 6, nullptr, true);
    EXPECT_EQ(panel.findChildren<QToolButton*>().size(), 6);
    EXPECT_EQ(panel.functionButton(CVToolBtnPanel::FuncMaximize), nullptr);
    EXPECT_EQ(panel.tourButton(), nullptr);
    EXPECT_EQ(panel.splitButton(64), nullptr);
    panel.onUpdateTourStatus(true); // no Tour button: nothing to change
}

TEST(ToolButtonPanel, TourIconFollowsTheTourState)
{
    CVToolBtnPanel panel(kLiveSplits, static_cast<int>(kLiveSplits.size()));
    EXPECT_EQ(panel.tourButton()->property("iconName").toString(), QStringLiteral("StartTour"));
    // Emitting the panel's own signal, instead of calling the slot, also checks that the panel
    // connects the two.
    emit panel.updateTourStatus(true);
    EXPECT_EQ(panel.tourButton()->property("iconName").toString(), QStringLiteral("StopTour"));
    emit panel.updateTourStatus(false);
    EXPECT_EQ(panel.tourButton()->property("iconName").toString(), QStringLiteral("StartTour"));
}

// 9 has a button of its own, while 36 is checked through its action in the More menu. Choosing one
// must uncheck the other, and an unknown count unchecks them all.
TEST(MonitorToolBar, SplitChoiceChecksOneButtonOrMoreAction)
{
    CMonitorToolBar bar;
    bar.show();
    bar.SetShowWndNo(9);
    EXPECT_TRUE(bar.splitButton(9)->isChecked());
    bar.SetShowWndNo(36);
    EXPECT_FALSE(bar.splitButton(9)->isChecked());
    EXPECT_TRUE(bar.splitAction(36)->isChecked());
    bar.SetShowWndNo(7); // no such split: nothing checked
    for (int tiles : {1, 4, 6, 8, 9, 16, 25, 36})
        EXPECT_FALSE(bar.splitAction(tiles)->isChecked()) << tiles;

    // Created after the SetShowWndNo calls, so the list holds what the clicks report and nothing
    // from the setup.
    QSignalSpy pages(&bar, &CMonitorToolBar::changePageNum);
    QTest::mouseClick(bar.splitButton(16), Qt::LeftButton);
    // "25" from the More menu.
    QTimer::singleShot(0, &bar, [&] {
        QMenu* menu = bar.moreButton()->menu();
        ASSERT_TRUE(waitUntil([&] { return menu->isVisible(); }, 5000));
        menu->setActiveAction(bar.splitAction(25));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The timer is queued before this click because the menu has to be answered while the click is
    // still being handled: the next line already expects 25.
    QTest::mouseClick(bar.moreButton(), Qt::LeftButton);
    EXPECT_EQ(ints(pages), (QList<int>{16, 25}));
}

TEST(MonitorToolBar, TileButtonsReportTheirCodesAndTakeTheirState)
{
    CMonitorToolBar bar;
    bar.show();
    QSignalSpy clicks(&bar, &CMonitorToolBar::wndBtnClicked);
    for (QToolButton* button : {bar.stopButton(), bar.recordButton(), bar.captureButton(), bar.audioButton()})
        QTest::mouseClick(button, Qt::LeftButton);
    QList<int> codes;
    // Each argument is read back as the enum and kept as an int, so the whole sequence compares
    // with one list.
    for (const QList<QVariant>& args : clicks)
        codes.append(args[0].value<Btn_Type_EX>());
    EXPECT_EQ(codes, (QList<int>{Btn_Stop, Btn_Record, Btn_Capture, Btn_Audio}));

    bar.setWndBtnState(Btn_Record, 0);
    bar.setWndBtnState(Btn_Audio, 1);
    bar.setWndBtnState(Btn_Capture, 1); // not a state button
    EXPECT_FALSE(bar.recordButton()->isChecked());
    EXPECT_TRUE(bar.audioButton()->isChecked());
    EXPECT_FALSE(bar.captureButton()->isChecked());
    // Disabling reaches the buttons that act on a tile, while More, which chooses a split, stays
    // usable.
    bar.setButtonsEnabled(false);
    EXPECT_FALSE(bar.stopButton()->isEnabled());
    EXPECT_FALSE(bar.volumeButton()->isEnabled());
    EXPECT_TRUE(bar.moreButton()->isEnabled());
}

// Four keystrokes give four filter changes but two fades: "a" fills the line and the second
// Backspace empties it, while "b" and the first Backspace leave text in it.
TEST(FilterLine, ClearButtonFadesOnlyWhenTheLineEmptiesOrFills)
{
    FilterWidget filter(nullptr, true);
    filter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&filter));
    QSignalSpy changes(&filter, &FilterWidget::filterChanged);
    IconButton* clear = filter.clearButton();

    QTest::keyClicks(filter.lineEdit(), QStringLiteral("a"));
    ASSERT_TRUE(waitUntil([&] { return clear->fader() == 1.0f; }, 5000));
    // 0.5 lies between the two resting values, so a restarted fade would show as a different
    // number. It has an exact float form, which makes the equality check below sound.
    clear->setFader(0.5f); // a second letter must not restart the fade
    QTest::keyClicks(filter.lineEdit(), QStringLiteral("b"));
    // Gives a wrongly restarted fade time to move the value; checked at once, it would still read
    // 0.5.
    QTest::qWait(400);
    EXPECT_EQ(clear->fader(), 0.5f);
    QTest::keyClick(filter.lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(filter.lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(waitUntil([&] { return clear->fader() == 0.0f; }, 5000));
    EXPECT_EQ(changes.count(), 4);
    EXPECT_EQ(changes.last()[0].toString(), QString());
}

TEST(FilterLine, ClearAndResetEmitOnlyWhenThereWasText)
{
    FilterWidget filter(nullptr, true);
    filter.show();
    QSignalSpy changes(&filter, &FilterWidget::filterChanged);
    filter.setText(QStringLiteral("cam")); // set from code: no filter change
    EXPECT_TRUE(changes.isEmpty());
    QTest::mouseClick(filter.clearButton(), Qt::LeftButton);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].toString(), QString());
    EXPECT_TRUE(filter.text().isEmpty());
    // The click has already emptied the line, so reset has nothing to clear and the count stays at
    // 1.
    filter.reset();
    EXPECT_EQ(changes.count(), 1);

    filter.setRefuseFocus(true);
    EXPECT_EQ(filter.lineEdit()->focusPolicy(), Qt::NoFocus);
    filter.setRefuseFocus(false);
    EXPECT_NE(filter.lineEdit()->focusPolicy(), Qt::NoFocus);
}
