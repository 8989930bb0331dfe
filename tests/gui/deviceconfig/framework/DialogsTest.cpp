// The weekly schedule dialog and the motion grid, driven with real keys and clicks.
#include "deviceconfig/framework/CAlarmPeriod.h"
#include "deviceconfig/framework/CAreaSelect.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/CMotionDetectArea.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QImage>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A schedule with one enabled section on every day: section `section` from start to end.
QByteArray schedule(int section, int startHour, int startMinute, int endHour, int endMinute, int seconds = 0)
{
    QByteArray block(CAlarmPeriod::kScheduleSize, '\0');
    CBlockFields fields(block);
    for (int day = 0; day < 7; ++day) {
        const int at = (day * 6 + section) * 28;
        const int words[7] = {1, startHour, startMinute, seconds, endHour, endMinute, seconds};
        for (int w = 0; w < 7; ++w)
            fields.setInt32(at + 4 * w, words[w]);
    }
    return block;
}

// As an operator does: the edit's text selected, then typed over (nothing typed: deleted).
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

} // namespace

TEST(AlarmPeriod, EditsAreHeldToTheDayAndDigitsOnly)
{
    CAlarmPeriod dialog;
    dialog.setAlarmPeriod(schedule(0, 8, 0, 9, 0).constData());
    dialog.show();
    QLineEdit* beginHour = dialog.timeEdit(0, 0);
    QLineEdit* beginMinute = dialog.timeEdit(0, 1);
    const struct {
        QLineEdit* edit;
        const char* typed;
        const char* hour;
        const char* minute;
    } cases[] = {
        {beginHour, "25", "24", "0"},  {beginMinute, "99", "24", "0"}, // an hour of 24 forces its minute to 0
        {beginHour, "7", "7", "0"},    {beginMinute, "60", "7", "59"},
        {beginMinute, "-5", "7", "5"}, // no minus sign: only digits go in
        {beginHour, "", "0", "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(beginHour->text(), QLatin1String(c.hour));
        EXPECT_EQ(beginMinute->text(), QLatin1String(c.minute));
    }
    const int day = dialog.weekCombo()->currentIndex();
    EXPECT_EQ(dialog.word(day, 0, 1), 0);
    EXPECT_EQ(dialog.word(day, 0, 2), 5);
}

TEST(AlarmPeriod, ARefusedDaySwitchKeepsItsDayAndLaterEditsLandThere)
{
    CAlarmPeriod dialog;
    dialog.setAlarmPeriod(schedule(0, 8, 0, 9, 0).constData());
    dialog.show();
    QComboBox* week = dialog.weekCombo();
    week->setCurrentIndex(1); // Monday
    type(dialog.timeEdit(0, 0), QStringLiteral("23"));
    week->setCurrentIndex(2); // refused: 23:00 to 09:00
    EXPECT_EQ(week->currentIndex(), 1);
    type(dialog.timeEdit(0, 2), QStringLiteral("24"));
    EXPECT_EQ(dialog.word(1, 0, 4), 24);
    EXPECT_EQ(dialog.word(2, 0, 4), 9);
    // Valid again: the switch goes through and shows Tuesday's own section.
    week->setCurrentIndex(2);
    EXPECT_EQ(week->currentIndex(), 2);
    EXPECT_EQ(dialog.timeEdit(0, 0)->text(), QStringLiteral("8"));
}

TEST(AlarmPeriod, OkRefusesAShownReversedSectionButCarriesHiddenOnesAndTheSeconds)
{
    CAlarmPeriod dialog;
    // Hidden section 6 reversed on every day, with seconds the dialog never shows.
    dialog.setAlarmPeriod(schedule(5, 23, 0, 22, 0, 17).constData());
    dialog.show();
    QSignalSpy answered(&dialog, &CAlarmPeriod::getAlarmPeriod);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    ASSERT_EQ(answered.count(), 1);
    EXPECT_EQ(dialog.word(3, 5, 1), 23);
    EXPECT_EQ(dialog.word(3, 5, 3), 17);

    dialog.setAlarmPeriod(schedule(0, 23, 0, 22, 0).constData());
    dialog.show();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(answered.count(), 1) << "a shown section from 23:00 to 22:00 is refused";
    EXPECT_TRUE(dialog.isVisible());
    // Cancel puts the loaded schedule back.
    type(dialog.timeEdit(0, 0), QStringLiteral("1"));
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.workingSchedule(), schedule(0, 23, 0, 22, 0));
}

TEST(AlarmPeriod, EachLoadShowsTheLoadedScheduleAndBarsStayInTheDay)
{
    CAlarmPeriod dialog;
    dialog.setAlarmPeriod(schedule(0, 23, 0, 22, 0).constData());
    dialog.show();
    const int day = dialog.weekCombo()->currentIndex();
    dialog.setAlarmPeriod(schedule(0, 6, 30, 7, 0).constData());
    EXPECT_EQ(dialog.timeEdit(0, 0)->text(), QStringLiteral("6"));
    EXPECT_EQ(dialog.timeEdit(0, 1)->text(), QStringLiteral("30"));
    EXPECT_EQ(dialog.weekCombo()->currentIndex(), day);
    // The bar area of the form: 541 pixels from x 120; 24:00 reaches its right end.
    EXPECT_EQ(dialog.barX(0), 120);
    EXPECT_EQ(dialog.barX(24 * 60), 661);
    EXPECT_EQ(dialog.barX(99 * 60), 661);
    EXPECT_EQ(dialog.barX(-300), 120);
    EXPECT_EQ(dialog.dayLine(1), 278);
    EXPECT_EQ(dialog.dayLine(7), 451);
}

// The skin gives every widget a background; the chart must still be seen over it.
TEST(AlarmPeriod, TheWeekChartIsDrawnOverTheSkinsWidgetBackground)
{
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QWidget { background-color: #203040; }"));
    CAlarmPeriod dialog;
    dialog.setAlarmPeriod(schedule(0, 6, 0, 12, 0).constData());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage shot = dialog.grab().toImage();
    qApp->setStyleSheet(sheet);
    const int inDay = (dialog.dayLine(2) + dialog.dayLine(3)) / 2;
    // 9:00 lies in the section, 18:00 after it; the area is white where no section runs.
    EXPECT_EQ(QColor(shot.pixel(dialog.barX(9 * 60), inDay)), QColor(0, 128, 0));
    EXPECT_EQ(QColor(shot.pixel(dialog.barX(18 * 60), inDay)), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(dialog.barX(24 * 60), inDay)), QColor(Qt::black)) << "the closing line";
}

TEST(MotionGrid, CellsSplitTheAreaAndTheLastOnesTakeTheRest)
{
    CMotionDetectArea grid(nullptr, 711, 401);
    ASSERT_TRUE(grid.setGridSize(18, 22));
    EXPECT_EQ(grid.cellRect(0, 0), QRect(0, 0, 32, 22));
    EXPECT_EQ(grid.cellRect(17, 21).width(), 39);
    EXPECT_EQ(grid.cellRect(17, 21).height(), 27);
    const struct {
        int rows, columns;
        bool taken;
    } sizes[] = {{0, 5, false}, {5, 0, false}, {37, 5, false}, {5, 37, false}, {36, 36, true}, {1, 1, true}};
    for (const auto& s : sizes)
        EXPECT_EQ(grid.setGridSize(s.rows, s.columns), s.taken) << s.rows << "x" << s.columns;
}

TEST(MotionGrid, PressTogglesADragDownRightSelectsAnyOtherDragClears)
{
    CMotionDetectArea grid(nullptr, 711, 401);
    grid.setGridSize(18, 22);
    grid.show();
    // A press on the border between columns 0 and 1 belongs to the left one.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(32, 5));
    EXPECT_TRUE(grid.cell(0, 0));
    EXPECT_FALSE(grid.cell(0, 1));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_FALSE(grid.cell(0, 0));

    // One and a half cells down and right: the rectangle is selected.
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(16, 11));
    QTest::mouseMove(&grid, QPoint(16 + 48, 11 + 33));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(16 + 48, 11 + 33));
    for (int r = 0; r <= 1; ++r)
        for (int c = 0; c <= 1; ++c)
            EXPECT_TRUE(grid.cell(r, c)) << r << "," << c;
    // Straight down from a selected cell clears the column stretch, the pressed cell too.
    QTest::mousePress(&grid, Qt::LeftButton, {}, QPoint(16, 11));
    QTest::mouseMove(&grid, QPoint(16, 11 + 70));
    QTest::mouseRelease(&grid, Qt::LeftButton, {}, QPoint(16, 11 + 70));
    for (int r = 0; r <= 3; ++r)
        EXPECT_FALSE(grid.cell(r, 0)) << r;
    EXPECT_TRUE(grid.cell(1, 1));
}

TEST(AreaSelect, RegionWordsComeFromTheGridOnlyOnOk)
{
    CAreaSelect dialog;
    uint32_t words[32] = {};
    words[0] = 0x5;
    dialog.setRegion(2, 16, words);
    dialog.show();
    EXPECT_TRUE(dialog.grid()->cell(0, 0));
    EXPECT_TRUE(dialog.grid()->cell(0, 2));
    dialog.onSelectAll();
    dialog.onbtnCancel();
    EXPECT_EQ(dialog.word(0), 0x5u);
    EXPECT_FALSE(dialog.regionEdited());
    dialog.show();
    EXPECT_FALSE(dialog.grid()->cell(0, 1)) << "a cancelled edit is gone at the next showing";
    dialog.onSelectAll();
    dialog.onbtnOK();
    EXPECT_EQ(dialog.word(0), 0xFFFFu);
    EXPECT_EQ(dialog.word(1), 0xFFFFu);
    EXPECT_EQ(dialog.word(2), 0u);
    EXPECT_TRUE(dialog.regionEdited());
}

TEST(AreaSelect, HostileRegionsStayWithinTheWords)
{
    CAreaSelect dialog;
    uint32_t words[32];
    std::fill(std::begin(words), std::end(words), 0xFFFFFFFFu);
    dialog.setRegion(4, 8, words);
    dialog.setRegion(33, 40, words); // more rows than words: ignored
    EXPECT_EQ(dialog.rows(), 4);
    dialog.setRegion(32, 40, words); // more columns than bits: held to 32
    EXPECT_EQ(dialog.columns(), 32);
    dialog.setRegion(-1, 1000, nullptr);
    EXPECT_EQ(dialog.rows(), 0);
    EXPECT_EQ(dialog.columns(), 32);
    dialog.show();
    dialog.onbtnOK();
    for (int r = 0; r < 32; ++r)
        EXPECT_EQ(dialog.word(r), 0u);
}
