// The time set tab, its day bars, hour scale and period dialog, over a store that keeps what
// it is given.
#include "FakeRecordPlanStore.h"
#include "RecordPlanTestSupport.h"

#include "../liveview/AnswerBox.h"

#include "recordplan/CRecordPlanPeriodTextWidget.h"
#include "recordplan/CRecordPlanPeriodWidget.h"
#include "recordplan/CRecordPlanTimWeekDayWidget.h"
#include "recordplan/CRecordPlanTimeSetWidget.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// These have to match the painted colours exactly, as the pixel checks allow no tolerance.
const QColor kCell(112, 146, 190);
const QColor kGrid(240, 240, 240);
const QColor kNormal(0, 255, 0);
const QColor kMotion(128, 238, 255);
const QColor kAlarm(255, 0, 0);

// No toast yet and a toast with cleared text both read as an empty string, so tests need not tell
// them apart.
QString toastText()
{
    FancyMessageBox* toast = FancyMessageBox::instance();
    return toast ? toast->text() : QString();
}

void clearToast()
{
    // Blanks the existing toast, because it is shared and its text would carry over into the next
    // test.
    if (FancyMessageBox* toast = FancyMessageBox::instance())
        toast->setText(QString());
}

// Works the next period dialog once it is up.
void answerNextDialog(std::function<void(CRecordPlanPeriodWidget*)> answer)
{
    // On the heap because it has to outlive this function. It looks every 20 ms for the dialog,
    // which opens only after the caller has gone on to click.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto* dialog = qobject_cast<CRecordPlanPeriodWidget*>(QApplication::activeModalWidget());
        // Another modal widget, or a dialog not yet visible, is left alone until a later tick.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the answer runs, since the clicks in it can process events and fire the
        // timer again. deleteLater() is used because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start(20);
}

template <typename T>
T* named(QWidget* parent, const QString& name)
{
    T* child = parent->findChild<T*>(name);
    // A missing child is recorded as a failure but null is still returned, as a fatal check cannot
    // be used in a function with a result.
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

// A week with a single period set. The type is a sum of bits, 4 for normal, 2 for motion and 1 for
// alarm, and the times are seconds since midnight.
Pelk_RecordPlanTime weekWith(int day, int period, int type, int start, int end)
{
    Pelk_RecordPlanTime time;
    time.days[day].periods[period] = {type, start, end};
    return time;
}

QImage barShot(const Pelk_RecordPlanTime& time, int day, int width)
{
    // The bar gets the whole week and paints the one day it was built for. grab() renders it
    // without a window being shown.
    CRecordPlanTimWeekDayWidget bar(day);
    bar.resize(width, 42);
    bar.setRecordPlanTime(time);
    return bar.grab().toImage();
}

// The middle row of a band (0 top) of a bar 42 high.
int bandY(int band)
{
    // Gives 7, 21 and 35 for bands 0 to 2, as three bands of 14 fill the 42 rows.
    return band * 14 + 7;
}

TEST(RecordPlanDayBar, PeriodsFillTheirBandsFromStartToJustBeforeEndUnderTheHourGrid)
{
    // 6 pixels are kept free on each side, so 10:00 lies 200 pixels and 13:30 lies 270 pixels into
    // the day.
    const int width = 492; // 480 pixels of day: 20 per hour, 180 seconds per pixel
    const int x10 = CRecordPlanTimWeekDayWidget::xOf(10 * 3600, width);
    const int x13 = CRecordPlanTimWeekDayWidget::xOf(13 * 3600 + 1800, width);
    ASSERT_EQ(x10, 6 + 200);
    ASSERT_EQ(x13, 6 + 270);

    // Normal only: the top band from x(s) to x(e) - 1, the hour lines over it.
    const QImage normal = barShot(weekWith(2, 0, 4, 10 * 3600, 13 * 3600 + 1800), 2, width);
    EXPECT_EQ(normal.pixelColor(x10 + 3, bandY(0)), kNormal);
    EXPECT_EQ(normal.pixelColor(x13 - 1, bandY(0)), kNormal);
    EXPECT_EQ(normal.pixelColor(x13, bandY(0)), kCell) << "x(e) itself is not painted";
    EXPECT_EQ(normal.pixelColor(x10 + 20, bandY(0)), kGrid) << "the 11 o'clock line crosses the period";
    EXPECT_EQ(normal.pixelColor(x10 + 3, bandY(1)), kCell);
    EXPECT_EQ(normal.pixelColor(x10 + 3, 0), kGrid) << "the top grid line";

    // Type 7 fills all three bands; another day's bar shows nothing of it.
    const Pelk_RecordPlanTime all = weekWith(3, 1, 7, 3600, 7200);
    // 7 is 4 + 2 + 1, so every band is filled. The period runs from x 26 to 46, and x 36 is its
    // middle, away from the hour lines.
    const QImage seven = barShot(all, 3, width);
    for (const auto& [band, colour] : {std::pair{0, kNormal}, {1, kMotion}, {2, kAlarm}})
        EXPECT_EQ(seven.pixelColor(6 + 30, bandY(band)), colour) << band;
    EXPECT_EQ(barShot(all, 4, width).pixelColor(6 + 30, bandY(2)), kCell);

    struct Empty {
        const char* name;
        int type, start, end;
    };
    // None of these may paint anything. A period needs a type other than 0 and an end later than
    // its start.
    const Empty empties[] = {{"start = end", 7, 7200, 7200},
                             {"end before start", 7, 7200, 3600},
                             {"type 0", 0, 3600, 7200}};
    for (const Empty& e : empties) {
        const QImage image = barShot(weekWith(0, 0, e.type, e.start, e.end), 0, width);
        for (int band = 0; band < 3; ++band)
            EXPECT_EQ(image.pixelColor(6 + 30, bandY(band)), kCell) << e.name;
    }
    // Times outside the day are clamped to it.
    const QImage clamped = barShot(weekWith(0, 0, 4, -500, 99999), 0, width);
    // Next to the hour line at x 6, so the period starts at midnight although -500 lies before it.
    EXPECT_EQ(clamped.pixelColor(7, bandY(0)), kNormal);
    EXPECT_EQ(clamped.pixelColor(width - 7 - 1, bandY(0)), kNormal);
}

TEST(RecordPlanHourScale, LongTicksStandOverTheBarsHourLines)
{
    // 488 pixels of day do not divide evenly by 24, so scale and bar agree only if both round in
    // the same way.
    const int width = 500;
    CRecordPlanPeriodTextWidget scale;
    scale.resize(width, 20);
    const QImage ticks = scale.grab().toImage();
    const QImage bar = barShot(Pelk_RecordPlanTime(), 0, width);
    for (int hour = 0; hour <= 24; ++hour) {
        // Multiplies before dividing: hour 5 is 6 + 2440 / 24 = 107, while a rounded width of 20
        // per hour would give 106.
        const int x = 6 + (width - 12) * hour / 24;
        EXPECT_EQ(ticks.pixelColor(x, 15), QColor(Qt::black)) << "long tick " << hour;
        EXPECT_EQ(bar.pixelColor(x, 20), kGrid) << "hour line " << hour;
    }
    // The first half hour lies at 6 + 488 / 48 = 16. Ticks rise from the bottom edge, so a short
    // one covers row 18 but not row 13.
    const int half = 6 + (width - 12) * 1 / 48;
    EXPECT_NE(ticks.pixelColor(half, 13), QColor(Qt::black)) << "a half-hour tick is short";
    EXPECT_EQ(ticks.pixelColor(half, 18), QColor(Qt::black));
}

class TimeSet : public ::testing::Test
{
protected:
    void SetUp() override { clearToast(); }
    // The store has to be filled first, since showing the page lists the channels and loads the
    // first one.
    CRecordPlanTimeSetWidget& open()
    {
        m_page = std::make_unique<CRecordPlanTimeSetWidget>(CGlobalLogic::instance());
        m_page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        return *m_page;
    }
    void click(const char* name)
    {
        QTest::mouseClick(named<QToolButton>(m_page.get(), QLatin1String(name)), Qt::LeftButton);
    }
    // Opens the period dialog of a day and works it.
    void editDay(int day, std::function<void(CRecordPlanPeriodWidget*)> work)
    {
        // The answer is armed before the click, because the click returns only after the dialog
        // has closed.
        answerNextDialog(std::move(work));
        QTest::mouseClick(m_page->dayButton(day), Qt::LeftButton);
    }

    // Declared before the page and so destroyed after it.
    FakeRecordPlanStore m_store;
    std::unique_ptr<CRecordPlanTimeSetWidget> m_page;
};

TEST_F(TimeSet, ChannelsAreListedFromTheStoreWithNamesReadWithinTheirField)
{
    m_store.devices = {
        FakeRecordPlanStore::device(1, 7, 0, "Gate"),
        FakeRecordPlanStore::device(2, 8, 3, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789AB")};
    open();
    QComboBox* list = m_page->channelList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("Gate:Channel1"));
    // The second name is 64 characters long and must come out as exactly 64, with nothing from the
    // fields behind it.
    EXPECT_EQ(list->itemText(1).size(), 64 + QStringLiteral(":Channel4").size());
    // The entry's data keeps the channel as stored, counted from 0, while the text counts from 1.
    EXPECT_EQ(list->itemData(1).toString(), QStringLiteral("8:3"));
    EXPECT_EQ(m_page->workingRecord().DeviceID, 7) << "the first channel is loaded";
}

TEST_F(TimeSet, AnEmptyListLoadsNothing)
{
    open();
    EXPECT_EQ(m_page->channelList()->count(), 0);
    // Device 0 is what an untouched working record holds.
    EXPECT_EQ(m_page->workingRecord().DeviceID, 0);
}

TEST_F(TimeSet, SwitchingWithUnsavedEditsAsksOnceAndYesSavesThemToThePreviousChannel)
{
    m_store.devices = {FakeRecordPlanStore::device(1, 7, 0, "Gate"), FakeRecordPlanStore::device(2, 8, 1, "Yard")};
    open();
    QComboBox* list = m_page->channelList();

    // PeriodNum alone is no change.
    Pelk_RecordPlanTime numbered = m_page->workingRecord();
    numbered.days[0].PeriodNum = 3;
    // Put straight into the store, so that it differs from the loaded week in PeriodNum alone. No
    // answer is armed for the switches below, as no question may come up.
    m_store.times[{7, 0}] = numbered;
    list->setCurrentIndex(1);
    list->setCurrentIndex(0);
    list->setCurrentIndex(0); // the loaded one: nothing happens

    // The refusing pass has to come first. It leaves the store as it was, so the second pass finds
    // the box unticked again, and tick() toggles.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        editDay(1, [](CRecordPlanPeriodWidget* dialog) {
            // Names in the dialog count periods from 1, so this is periods[0].
            tick(named<QCheckBox>(dialog, QStringLiteral("checkBoxNormal_1")));
            named<QTimeEdit>(dialog, QStringLiteral("timeEditEndTime_1"))->setTime(QTime(6, 0));
            QTest::mouseClick(named<QToolButton>(dialog, QStringLiteral("toolButtonOK")), Qt::LeftButton);
        });
        ASSERT_EQ(m_page->workingRecord().days[1].periods[0].RecordType, 4);
        int asked = 0;
        answerNextBox([&asked, yes](CMessageBox* box) {
            ++asked;
            yes ? pressYes(box) : pressEscape(box);
        });
        list->setCurrentIndex(1);
        EXPECT_EQ(asked, 1);
        // The switch goes ahead with either answer. The question decides only whether the edits
        // are saved first.
        EXPECT_EQ(m_page->workingRecord().DeviceID, 8);
        // The edit has to land under channel 7:0, which was left, and not under the one just
        // chosen.
        EXPECT_EQ(m_store.times.value({7, 0}).days[1].periods[0].RecordType, yes ? 4 : 0);
        list->setCurrentIndex(0);
    }
}

TEST_F(TimeSet, AReShowKeepsTheLoadedChannelAndItsEdits)
{
    m_store.devices = {FakeRecordPlanStore::device(1, 7, 0, "Gate"), FakeRecordPlanStore::device(2, 8, 1, "Yard")};
    open();
    m_page->channelList()->setCurrentIndex(1);
    editDay(5, [](CRecordPlanPeriodWidget* dialog) {
        tick(named<QCheckBox>(dialog, QStringLiteral("checkBoxAlarm_2")));
        QTest::mouseClick(named<QToolButton>(dialog, QStringLiteral("toolButtonOK")), Qt::LeftButton);
    });
    m_page->hide();
    m_page->show();
    // The list is read again on each show, but the channel chosen before is found in it and kept
    // with its unsaved edits.
    EXPECT_EQ(m_store.listed, 2);
    EXPECT_EQ(m_page->channelList()->currentIndex(), 1);
    EXPECT_EQ(m_page->workingRecord().days[5].periods[1].RecordType, 1);
    // A channel no longer listed gives way to the first.
    m_store.devices.pop_back();
    m_page->hide();
    m_page->show();
    EXPECT_EQ(m_page->workingRecord().DeviceID, 7);
}

TEST_F(TimeSet, DefaultAndSaveChangeTheWeekOnlyWhenTheStoreTakesIt)
{
    m_store.devices = {FakeRecordPlanStore::device(1, 7, 0, "Gate")};
    open();
    editDay(0, [](CRecordPlanPeriodWidget* dialog) {
        tick(named<QCheckBox>(dialog, QStringLiteral("checkBoxMontion_3")));
        QTest::mouseClick(named<QToolButton>(dialog, QStringLiteral("toolButtonOK")), Qt::LeftButton);
    });
    m_store.takeTimes = false;
    click("toolButtonDefault");
    EXPECT_EQ(m_page->workingRecord().days[0].periods[2].RecordType, 2) << "a refused Default keeps the edits";
    // A day that was not edited shows that the default was not applied in part.
    EXPECT_EQ(m_page->workingRecord().days[4].periods[0].RecordType, 0);
    EXPECT_EQ(toastText(), QStringLiteral("Save Failed"));
    click("toolButtonSave");
    EXPECT_EQ(toastText(), QStringLiteral("Save Failed"));
    // Refused saves are not counted, so neither Default nor Save got anything into the store.
    EXPECT_EQ(m_store.timesAdded, 0);

    m_store.takeTimes = true;
    click("toolButtonDefault");
    EXPECT_EQ(toastText(), QStringLiteral("Default Success"));
    // The default records normally all day in the first period, up to 23:59:59. The last period
    // spans the same time with type 0, so it is switched off.
    for (const Pelk_RecordPlanDay& day : m_page->workingRecord().days) {
        EXPECT_EQ(day.periods[0].RecordType, 4);
        EXPECT_EQ(day.periods[0].EndTime, 86399);
        EXPECT_EQ(day.periods[5].RecordType, 0);
        EXPECT_EQ(day.periods[5].EndTime, 86399);
    }
    // Default stores the week by itself, as Save has not been clicked since the store started
    // accepting.
    EXPECT_FALSE(CRecordPlanTimeSetWidget::differs(m_page->workingRecord(), m_store.times.value({7, 0})));
    const QImage bar = m_page->dayBar(3)->grab().toImage();
    EXPECT_EQ(bar.pixelColor(10, bandY(0)), kNormal) << "the bars show the default";
}

TEST_F(TimeSet, ThePeriodDialogCopiesTheDayToTheTickedDaysOnlyOnOk)
{
    m_store.devices = {FakeRecordPlanStore::device(1, 7, 0, "Gate")};
    Pelk_RecordPlanTime week = weekWith(2, 0, 4, 100, 200);
    week.DeviceID = 7;
    // PeriodNum and a period on day 6 are set to tell later which days were copied and which were
    // left alone.
    week.days[2].PeriodNum = 5;
    week.days[6].periods[3] = {1, 50, 60};
    m_store.times[{7, 0}] = week;
    open();

    editDay(2, [](CRecordPlanPeriodWidget* dialog) {
        // Day 2 is Tuesday, so the week counts from Sunday as 0. The edited day cannot be picked
        // as a copy target, and All Week passes over it.
        QCheckBox* own = named<QCheckBox>(dialog, QStringLiteral("checkBoxTuesday"));
        EXPECT_FALSE(own->isEnabled());
        tick(named<QCheckBox>(dialog, QStringLiteral("checkBoxAllWeek")));
        EXPECT_TRUE(named<QCheckBox>(dialog, QStringLiteral("checkBoxSaturday"))->isChecked());
        EXPECT_FALSE(own->isChecked());
        // A second click on All Week clears the other days, so Monday alone is ticked when OK is
        // pressed.
        tick(named<QCheckBox>(dialog, QStringLiteral("checkBoxAllWeek")));
        EXPECT_FALSE(named<QCheckBox>(dialog, QStringLiteral("checkBoxSunday"))->isChecked());
        // 200 seconds are 3 minutes and 20 seconds.
        EXPECT_EQ(named<QTimeEdit>(dialog, QStringLiteral("timeEditEndTime_1"))->time(), QTime(0, 3, 20));
        tick(named<QCheckBox>(dialog, QStringLiteral("checkBoxMonday")));
        // A start after its end is taken as entered.
        named<QTimeEdit>(dialog, QStringLiteral("timeEditStartTime_2"))->setTime(QTime(9, 0));
        named<QTimeEdit>(dialog, QStringLiteral("timeEditEndTime_2"))->setTime(QTime(8, 0));
        tick(named<QCheckBox>(dialog, QStringLiteral("checkBoxAlarm_2")));
        QTest::mouseClick(named<QToolButton>(dialog, QStringLiteral("toolButtonOK")), Qt::LeftButton);
    });
    const Pelk_RecordPlanTime& edited = m_page->workingRecord();
    // Monday gets the whole day, PeriodNum and the untouched first period included, and not just
    // the period edited in the dialog.
    EXPECT_EQ(edited.days[1].PeriodNum, 5);
    EXPECT_EQ(edited.days[1].periods[0].EndTime, 200);
    EXPECT_EQ(edited.days[1].periods[1].StartTime, 9 * 3600);
    EXPECT_EQ(edited.days[1].periods[1].EndTime, 8 * 3600);
    EXPECT_EQ(edited.days[6].periods[3].RecordType, 1) << "an unticked day keeps its periods";

    editDay(6, [](CRecordPlanPeriodWidget* dialog) {
        tick(named<QCheckBox>(dialog, QStringLiteral("checkBoxNormal_1")));
        QTest::mouseClick(named<QToolButton>(dialog, QStringLiteral("toolButtonCancel")), Qt::LeftButton);
    });
    // The dialog works on a copy of its own, so a tick followed by Cancel leaves the working
    // record as it was.
    EXPECT_EQ(m_page->workingRecord().days[6].periods[0].RecordType, 0);
}

} // namespace
