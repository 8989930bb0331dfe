// The record and snapshot schedule pages against the simulated device: an unedited save
// returns the device's object unchanged, edits land in their own day and field, and the
// begin-before-end check covers every edited section, never an unedited one.
#include "MaintenanceFixture.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/maintenance/CRecordConfig.h"
#include "deviceconfig/maintenance/CSnapConfig.h"
#include "deviceconfig/maintenance/CWeekSchedule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>

#include <climits>
#include <functional>

namespace {

// The initializer runs before main, which is when GoogleTest wants environments registered.
// GoogleTest takes ownership of the object, so nothing here deletes it, and the pointer exists
// only to make the call happen.
[[maybe_unused]] const auto* const g_scheduleConfigEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// Commands the simulator files its objects under. openPage and the tests take page 27 for kRecord
// and page 28 for the other, so a third command would need its own case there.
constexpr int kRecord = 31035;
constexpr int kSnapshot = 31036;

// Days and sections count from 0, so the begin hour of Monday's fifth row is key(1, 4,
// "startHour"), which gives "schedule.1.4.startHour".
QString key(int day, int section, const char* word)
{
    return QStringLiteral("schedule.%1.%2.%3").arg(day).arg(section).arg(QLatin1String(word));
}

// The trigger bits of a section are one number kept apart from its times. The tests below tie 1 to
// the General box and 4 to the Detect box.
QString mask(int day, int section)
{
    return QStringLiteral("triggers.%1.%2").arg(day).arg(section);
}

// Every day's section `section` set to the same words.
void setEveryDay(QJsonObject& o, int section, int beginHour, int endHour, int endMinute, int bits)
{
    // Only the caller's copy changes until setObject sends it. startMinute is not written, so each
    // day keeps the begin minute it had.
    for (int day = 0; day < 7; ++day) {
        o.insert(key(day, section, "enable"), 1);
        o.insert(key(day, section, "startHour"), beginHour);
        o.insert(key(day, section, "endHour"), endHour);
        o.insert(key(day, section, "endMinute"), endMinute);
        o.insert(mask(day, section), bits);
    }
}

class ScheduleConfig : public MaintenanceFixture
{
protected:
    // Opens the schedule page of `command` for channel 0, the channel whose object the tests read
    // back, and returns it once its values have arrived.
    CConfigPageBase* openPage(int command)
    {
        select(0);
        open(command == kRecord ? 27 : 28);
        auto* page = qobject_cast<CConfigPageBase*>(m_window->pageOf(command == kRecord ? 27 : 28));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns one. A page that never loads is reported and still handed
        // back.
        EXPECT_TRUE(waitLoaded(page));
        return page;
    }
    // The two pages share the week widget but no accessor for it in their base class, so the type
    // is tried first. The page must be one of these two.
    CWeekSchedule* schedule(CConfigPageBase* page)
    {
        if (auto* record = qobject_cast<CRecordConfig*>(page))
            return record->schedule();
        return qobject_cast<CSnapConfig*>(page)->schedule();
    }
    // Apply, and whether the device took a write.
    bool applyWrites(CConfigPageBase* page, int command)
    {
        // Read before the click, so that waiting for one more write cannot be satisfied by a save
        // from earlier in the same test.
        const int before = writes(command);
        QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
        return waitWrites(command, before + 1);
    }
    void refusedApply(CConfigPageBase* page, int command, const QString& text)
    {
        const int before = writes(command);
        QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
        // The message is read straight after the click without waiting, so a refusal has to come
        // from the page itself and not from a device's answer.
        EXPECT_EQ(toast(), text);
        // Gives a write sent in spite of the message time to reach the simulator. Without the
        // pause the count would be compared too early and the check would pass for nothing.
        QTest::qWait(50);
        EXPECT_EQ(writes(command), before);
    }
};

} // namespace

TEST_F(ScheduleConfig, AnUneditedApplyReturnsTheObjectByteForByte)
{
    // Wrapped in std::function because every lambda has a type of its own and an array needs one
    // common type. Their position in the array is the shape number used in the loop below.
    const std::function<void(QJsonObject&)> shapes[] = {
        [](QJsonObject& o) { setEveryDay(o, 1, 8, 24, 0, 5); },     // seven equal days ending 24:00
        [](QJsonObject& o) { setEveryDay(o, 1, 8, 23, 59, 1); },    // ending 23:59
        [](QJsonObject& o) { setEveryDay(o, 2, 1, 3, 0, 8 | 1); },  // a mask bit no box shows
        [](QJsonObject& o) { o.insert(key(3, 0, "endHour"), 25); }, // a time no edit shows
        [](QJsonObject& o) {
            o.insert(key(1, 4, "startHour"), 20);
            o.insert(mask(1, 4), 1);
        }, // hidden row reversed
    };
    for (const int command : {kRecord, kSnapshot}) {
        // Shapes 0 to 4 edit a freshly reset object through the table above. Shapes 5 to 7 have no
        // entry there and pass their own number to the simulator's random command.
        for (int shape = 0; shape < 8; ++shape) {
            SCOPED_TRACE(QStringLiteral("command %1, shape %2").arg(command).arg(shape).toStdString());
            if (shape < 5) {
                // Drops the words the previous shape wrote; otherwise the shapes would pile up and
                // a failure could not be put down to one of them.
                ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
                QJsonObject o = object(command, 0);
                shapes[shape](o);
                // Mode 2 is Auto, the mode in which a reversed section is refused. In any other
                // mode the shape with the reversed hidden row would be saved whether or not
                // unedited rows are checked.
                o.insert(command == kRecord ? QStringLiteral("recordMode") : QStringLiteral("snapshotMode"), 2);
                ASSERT_TRUE(setObject(command, 0, o));
            } else {
                ASSERT_EQ(sim().Control(QStringLiteral("config random %1 0 %2").arg(command).arg(shape)), "ok");
            }
            // Taken from the simulator after the change, not built from `o`, so both sides of the
            // comparison are text written by the same hand.
            const QString before = get(command, 0);
            CConfigPageBase* page = openPage(command);
            // The write has to be seen first. An Apply that sent nothing would leave the object
            // equal as well, and the comparison below would prove nothing.
            ASSERT_TRUE(applyWrites(page, command)) << toast().toStdString();
            EXPECT_EQ(get(command, 0), before);
        }
    }
}

TEST_F(ScheduleConfig, AfterAFailedReadApplySendsNothing)
{
    for (const int command : {kRecord, kSnapshot}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 -10005").arg(command)), "ok");
        // The steps of openPage are repeated here without its wait for a load, since this read is
        // made to fail.
        select(0);
        open(command == kRecord ? 27 : 28);
        auto* page = qobject_cast<CConfigPageBase*>(m_window->pageOf(command == kRecord ? 27 : 28));
        // The page becoming enabled again marks the end of the failed read.
        ASSERT_TRUE(waitUntil([&] { return page->isEnabled(); }, kBudgetMs));
        // The failure is lifted before the click. Were it still on, a save the page wrongly sent
        // could fail in the simulator and stay out of the write count.
        ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 off").arg(command)), "ok");
        QTest::mouseClick(button(page, QStringLiteral("Apply")), Qt::LeftButton);
        QTest::qWait(50);
        EXPECT_EQ(writes(command), 0);
        EXPECT_FALSE(history().contains(QStringLiteral("config %1 0").arg(command)));
    }
}

// An answer the client cannot read, or none at all: the record page offers no save it could only
// refuse, and says why for as long as it is open; a readable answer gives both back.
TEST_F(ScheduleConfig, ARecordPageNotReadOffersNoApplyAndSaysWhy)
{
    // Each entry is a complete simulator command, so the loop can treat an unreadable answer and a
    // failed one alike.
    const char* const answers[] = {"config pad 31035 0 4194304", "config fail 31035 -10005"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        ASSERT_EQ(sim().Control(QString::fromLatin1(answer)), "ok");
        // The message box is one shared instance that keeps its text. Without clearing it, the
        // second round's wait would be met by the first round's message.
        FancyMessageBox::instance()->setText(QString());
        select(0);
        open(27);
        auto* page = qobject_cast<CRecordConfig*>(m_window->pageOf(27));
        // Both conditions are needed, since an enabled page alone does not show that the read has
        // ended with a message.
        ASSERT_TRUE(waitUntil([&] { return page->isEnabled() && !toast().isEmpty(); }, kBudgetMs));
        EXPECT_FALSE(button(page, QStringLiteral("Apply"))->isEnabled());
        EXPECT_FALSE(button(page, QStringLiteral("OK"))->isEnabled());
        // Only the two saving buttons are withheld. The page itself stays enabled so that the
        // operator can still leave it.
        EXPECT_TRUE(button(page, QStringLiteral("Cancel"))->isEnabled());
        auto* notice = page->findChild<QLabel*>(QStringLiteral("labelNotRead"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->isVisible());

        // The reset alone has to make the next answer readable, because no other command takes
        // back the fault set above.
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), "ok");
        // Leaving and opening again makes the page read anew. It is the same page object, so
        // `page` and `notice` stay valid and show whether the earlier state was undone.
        m_window->onReturnMainPanel();
        open(27);
        ASSERT_TRUE(waitLoaded(page));
        EXPECT_TRUE(button(page, QStringLiteral("Apply"))->isEnabled());
        EXPECT_FALSE(notice->isVisible());
        m_window->onReturnMainPanel();
    }
}

TEST_F(ScheduleConfig, EditedFieldsReachTheirOwnKeysAndDays)
{
    // The record length and the pre-snapshot count.
    {
        CConfigPageBase* page = openPage(kRecord);
        auto* length = child<QLineEdit>(page, QStringLiteral("lineEditRecordLen"));
        // Selects the loaded value so that the typed digits replace it instead of being added to
        // it.
        length->selectAll();
        QTest::keyClicks(length, QStringLiteral("45"));
        ASSERT_TRUE(applyWrites(page, kRecord));
        EXPECT_EQ(object(kRecord, 0).value(QStringLiteral("recordMinutes")).toInt(), 45);
    }
    {
        CConfigPageBase* page = openPage(kSnapshot);
        auto* pre = child<QLineEdit>(page, QStringLiteral("lineEditPreRecord"));
        pre->selectAll();
        QTest::keyClicks(pre, QStringLiteral("2"));
        ASSERT_TRUE(applyWrites(page, kSnapshot));
        EXPECT_EQ(object(kSnapshot, 0).value(QStringLiteral("preSnapshots")).toInt(), 2);
    }
    // Monday's and Tuesday's edits each in their own day, whatever day is shown after.
    for (const int command : {kRecord, kSnapshot}) {
        SCOPED_TRACE(command);
        QJsonObject o = object(command, 0);
        o.insert(key(5, 3, "enable"), 1); // unequal days: today is shown
        // In Auto mode the order check runs too, so the edits below must leave their sections with
        // the begin before the end.
        o.insert(command == kRecord ? QStringLiteral("recordMode") : QStringLiteral("snapshotMode"), 2);
        ASSERT_TRUE(setObject(command, 0, o));
        CConfigPageBase* page = openPage(command);
        CWeekSchedule* week = schedule(page);
        // From 1 on, the index in the day list is the day number in the keys, so index 1 edits
        // what key(1, ...) reads.
        week->week()->setCurrentIndex(1);
        week->beginEdit(1)->setTime(QTime(6, 30));
        week->week()->setCurrentIndex(2);
        QTest::mouseClick(week->triggerBox(2, CWeekSchedule::Detect), Qt::LeftButton);
        week->endEdit(2)->setTime(QTime(1, 0));
        // Moves on to a third day, so both edits must already be kept with their own day. A save
        // that took only the rows on screen would lose them.
        week->week()->setCurrentIndex(3);
        ASSERT_TRUE(applyWrites(page, command));
        const QJsonObject now = object(command, 0);
        EXPECT_EQ(now.value(key(1, 1, "startHour")).toInt(), 6);
        EXPECT_EQ(now.value(key(1, 1, "startMinute")).toInt(), 30);
        // Monday's 6:30 was set in the same row, so a begin hour of 6 here would mean that the
        // edit had followed the change of day.
        EXPECT_EQ(now.value(key(2, 1, "startHour")).toInt(), 0);
        EXPECT_EQ(now.value(mask(2, 2)).toInt(), 4);
        EXPECT_EQ(now.value(key(2, 2, "endHour")).toInt(), 1);
        EXPECT_EQ(now.value(mask(1, 2)).toInt(), 0);
        // The four words the edits may change. Tuesday's endMinute is left out, so setting 1:00
        // must leave that minute as it was.
        const QStringList edited = {key(1, 1, "startHour"), key(1, 1, "startMinute"), mask(2, 2), key(2, 2, "endHour")};
        // Walks the object as it was before the page opened, which catches a save that rewrites a
        // word nobody touched.
        for (const QString& k : o.keys()) {
            if (!edited.contains(k)) {
                EXPECT_EQ(now.value(k), o.value(k)) << k.toStdString();
            }
        }
    }
}

TEST_F(ScheduleConfig, AllDaysKeepsTheEndOfTheDayAndStoresAnEditInEveryDay)
{
    QJsonObject o = object(kRecord, 0);
    o.insert(QStringLiteral("recordMode"), 2);
    ASSERT_TRUE(setObject(kRecord, 0, o));
    CConfigPageBase* page = openPage(kRecord);
    CWeekSchedule* week = schedule(page);
    // Seven equal days open the list on all days at once. The test stops here if not, because the
    // edits below would then reach one day only.
    ASSERT_EQ(week->week()->currentIndex(), CWeekSchedule::kAllDays);
    // The device holds 24:00, as the check for hour 24 below confirms. QTime ends at 23:59, so
    // that is how the end of the day appears.
    EXPECT_EQ(week->endEdit(0)->time(), QTime(23, 59));
    QTest::mouseClick(week->triggerBox(1, CWeekSchedule::General), Qt::LeftButton);
    // In the other direction, 23:59 set by hand stands for the end of the day and is stored as
    // 24:00. A 23:59 that came from the device and was not edited stays 23:59, as the first test
    // shows.
    week->endEdit(1)->setTime(QTime(23, 59));
    ASSERT_TRUE(applyWrites(page, kRecord));
    const QJsonObject now = object(kRecord, 0);
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(now.value(key(day, 0, "endHour")).toInt(), 24) << day;
        EXPECT_EQ(now.value(key(day, 1, "endHour")).toInt(), 24) << day;
        EXPECT_EQ(now.value(key(day, 1, "endMinute")).toInt(), 0) << day;
        EXPECT_EQ(now.value(mask(day, 1)).toInt(), 1) << day;
    }
}

TEST_F(ScheduleConfig, RecordLengthAndSectionOrderAreChecked)
{
    QJsonObject o = object(kRecord, 0);
    o.insert(QStringLiteral("recordMode"), 2);
    // A reversed flagged section in hidden row 5, and one on Wednesday: both unedited.
    o.insert(key(0, 4, "startHour"), 10);
    o.insert(key(0, 4, "endHour"), 8);
    // The trigger bit makes this a section that is in use, so it is left out of the check because
    // it was not edited and not because it is idle.
    o.insert(mask(0, 4), 1);
    o.insert(key(3, 0, "startHour"), 23);
    ASSERT_TRUE(setObject(kRecord, 0, o));
    CConfigPageBase* page = openPage(kRecord);
    auto* length = child<QLineEdit>(page, QStringLiteral("lineEditRecordLen"));
    const struct {
        const char* text;
        // Null means that the text is accepted and Apply must write.
        const char* refusal;
    } lengths[] = {{"", "record length can't empty"},
                   {"0", "record length can't equal zero"},
                   {"00", "record length can't equal zero"},
                   {"120", nullptr}};
    // The last text, 120, is saved while the unedited section from 10:00 to 8:00 is still in the
    // week, which shows that such a section does not block a save.
    for (const auto& c : lengths) {
        SCOPED_TRACE(c.text);
        length->clear();
        QTest::keyClicks(length, QString::fromLatin1(c.text));
        if (c.refusal)
            refusedApply(page, kRecord, QString::fromLatin1(c.refusal));
        else
            EXPECT_TRUE(applyWrites(page, kRecord)) << toast().toStdString();
    }

    CWeekSchedule* week = schedule(page);
    // An edited reversed section on Monday, then another day shown: refused in Auto.
    week->week()->setCurrentIndex(1);
    week->beginEdit(0)->setTime(QTime(10, 0));
    week->endEdit(0)->setTime(QTime(8, 0));
    // Monday is no longer on screen when Apply is clicked, so the check has to look at the kept
    // sections and not just at the visible rows.
    week->week()->setCurrentIndex(2);
    refusedApply(page, kRecord, QStringLiteral("begin time bigger than or equal to the end time"));
    // The same in Manual mode is saved.
    QTest::mouseClick(week->modeButton(1), Qt::LeftButton);
    ASSERT_TRUE(applyWrites(page, kRecord));
    const QJsonObject now = object(kRecord, 0);
    EXPECT_EQ(now.value(QStringLiteral("recordMode")).toInt(), 1);
    // The reversed times are stored as entered, 10 to 8; leaving Auto neither drops nor swaps
    // them.
    EXPECT_EQ(now.value(key(1, 0, "startHour")).toInt(), 10);
    EXPECT_EQ(now.value(key(1, 0, "endHour")).toInt(), 8);
    EXPECT_EQ(now.value(key(0, 4, "startHour")).toInt(), 10);
}

// The validators let three digits through for 120 (two for 30): a typed value beyond a field's
// range is refused by name, a device's own value goes back as it came.
TEST_F(ScheduleConfig, TypedLengthsBeyondTheirRangeAreRefusedByName)
{
    // Puts a length beyond the page's range of 1 to 120 on the device itself, past the page's own
    // checks.
    ASSERT_EQ(sim().Control(QStringLiteral("config put %1 0 recordMinutes 500").arg(kRecord)), "ok");
    CConfigPageBase* page = openPage(kRecord);
    auto* length = child<QLineEdit>(page, QStringLiteral("lineEditRecordLen"));
    auto* pre = child<QLineEdit>(page, QStringLiteral("lineEditPreRecord"));
    EXPECT_EQ(length->text(), QStringLiteral("500"));
    // Nothing was typed, so the 500 must be written back rather than refused or cut to 120.
    ASSERT_TRUE(applyWrites(page, kRecord)) << toast().toStdString();
    EXPECT_EQ(object(kRecord, 0).value(QStringLiteral("recordMinutes")).toInt(), 500);
    const struct {
        QLineEdit* edit;
        const char* text;
        const char* refusal;
    } cases[] = {{length, "999", "RecordLen must be a number from 1 to 120"},
                 {length, "121", "RecordLen must be a number from 1 to 120"},
                 {pre, "99", "PreRecord must be a number from 0 to 30"},
                 {pre, "", "PreRecord must not be empty"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        c.edit->clear();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.text));
        // Makes sure that the validator let the whole text through. If it had dropped a digit, the
        // refusal below would be about another value.
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.text));
        refusedApply(page, kRecord, QString::fromLatin1(c.refusal));
        c.edit->clear();
        // 30 lies within both ranges, 1 to 120 and 0 to 30, so the next case can be refused only
        // for the field it types into.
        QTest::keyClicks(c.edit, QStringLiteral("30"));
    }
    ASSERT_TRUE(applyWrites(page, kRecord)) << toast().toStdString();
    const QJsonObject now = object(kRecord, 0);
    EXPECT_EQ(now.value(QStringLiteral("recordMinutes")).toInt(), 30);
    EXPECT_EQ(now.value(QStringLiteral("preRecordSeconds")).toInt(), 30);
}

// Through the page's reply slot: the simulator keeps hours within a day, a device need not.
TEST(ScheduleCheck, AnEditedRowWithAnExtremeDeviceTimeIsOrderedWithoutOverflow)
{
    // Only Monday's first trigger is edited: its begin and end stay the device's words, and the
    // check orders them as the numbers they are.
    const struct {
        int word; // offset in the section
        int value;
        // Worked through with 8 to 9 as the other words: a begin of INT_MAX is after 9 and
        // refused, INT_MIN is before 9 and saved, an end of INT_MAX is after 8 and saved, INT_MIN
        // is before 8 and refused. Turning such hours into minutes in a 32-bit int would overflow.
        bool saved;
    } cases[] = {{CFG_OFFSET(TimeSection, startHour), INT_MAX, false},
                 {CFG_OFFSET(TimeSection, startHour), INT_MIN, true},
                 {CFG_OFFSET(TimeSection, endHour), INT_MAX, true},
                 {CFG_OFFSET(TimeSection, endHour), INT_MIN, false}};
    // Each day has six sections, stored one after the other from day 0, so Monday's first section
    // starts six sections into the schedule.
    const int monday = CFG_OFFSET(Record, schedule) + 6 * static_cast<int>(sizeof(cfg::TimeSection));
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("word %1 value %2").arg(c.word).arg(c.value).toStdString());
        CRecordConfig page;
        page.setSelection(1, 0);
        // All zero to begin with, so no section has a trigger until the General box is checked
        // below.
        QByteArray reply(page.blockSize(), '\0');
        CBlockFields f(reply);
        f.setInt32(CFG_OFFSET(Record, recordMode), 2);
        // A length within the range, so that a refusal can only come from the times.
        f.setInt32(CFG_OFFSET(Record, recordMinutes), 60);
        f.setInt32(monday + CFG_OFFSET(TimeSection, startHour), 8);
        f.setInt32(monday + CFG_OFFSET(TimeSection, endHour), 9);
        // Written last, so that it replaces the 8 or the 9 set just above.
        f.setInt32(monday + c.word, c.value);
        page.onUpdateConfig(cfg::IdRecord, 1, 0, reply.data());
        CWeekSchedule* week = page.schedule();
        week->week()->setCurrentIndex(1);
        QCheckBox* general = week->triggerBox(0, CWeekSchedule::General);
        // The box starts unchecked, so this is a real change and marks the row as edited without
        // touching its times.
        general->setChecked(true);
        QByteArray sent;
        // The block is copied inside the slot, because the pointer is not known to outlive the
        // signal. The slot runs directly, so `sent` is filled, or still empty after a refusal, by
        // the time onApply returns.
        QObject::connect(&page, &CConfigPageBase::saveConfig,
                         [&sent](int, char* block, int length) { sent = QByteArray(block, length); });
        page.onApply();
        if (!c.saved) {
            EXPECT_TRUE(sent.isEmpty());
            continue;
        }
        ASSERT_EQ(sent.size(), reply.size());
        const CBlockFields out(sent);
        // The triggers are one 32-bit word per section, so Monday's first is word 6, at byte 24.
        // General is its lowest bit.
        EXPECT_EQ(out.uint32(CFG_OFFSET(Record, triggers) + 6 * 4), 1U);
        EXPECT_EQ(out.int32(monday + c.word), c.value);
    }
}

// A mode read from the device leaves the week as choosing that mode does: only a schedule that
// records by its sections offers the day list, the column heads and the rows.
TEST(ScheduleMode, AModeReadFromTheDeviceShowsTheWeekAsChoosingItDoes)
{
    const struct {
        int mode;
        const char* radio;
    } cases[] = {{0, "radioButtonClosed"}, {1, "radioButtonManual"}, {2, "radioButtonAuto"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radio);
        CRecordConfig page;
        page.setSelection(1, 0);
        QByteArray reply(page.blockSize(), '\0');
        CBlockFields f(reply);
        f.setInt32(CFG_OFFSET(Record, recordMode), c.mode);
        f.setInt32(CFG_OFFSET(Record, recordMinutes), 60);
        page.onUpdateConfig(cfg::IdRecord, 1, 0, reply.data());
        CWeekSchedule* week = page.schedule();
        const auto shown = [&] {
            // Collects six flags: the day list, one box of the first row and the four heads. Qt
            // reports a child of a disabled widget as disabled, so the Auto case also needs the
            // reply to have enabled the page.
            QList<bool> enabled{week->week()->isEnabled(), week->triggerBox(0, CWeekSchedule::General)->isEnabled()};
            for (const char* name : {"labelWeek", "labelGeneral", "labelDetect", "labelAlarm"})
                enabled << page.findChild<QWidget*>(QLatin1String(name))->isEnabled();
            return enabled;
        };
        const QList<bool> loaded = shown();
        // Builds a list of the same length holding one value, so every part must agree: all
        // enabled in mode 2 and all disabled in modes 0 and 1.
        EXPECT_EQ(loaded, QList<bool>(loaded.size(), c.mode == 2));
        page.findChild<QRadioButton*>(QLatin1String(c.radio))->click();
        // Clicking the mode that was just read must change nothing. A difference would mean that
        // loading and choosing set up the week in different ways.
        EXPECT_EQ(shown(), loaded);
    }
}

TEST_F(ScheduleConfig, ALaterReplyShowsWhatItOffers)
{
    QJsonObject o = object(kRecord, 0);
    o.insert(QStringLiteral("alarmOffered"), 0);
    o.insert(QStringLiteral("sdOffered"), 0);
    ASSERT_TRUE(setObject(kRecord, 0, o));
    CConfigPageBase* page = openPage(kRecord);
    // Kept across the second openPage below, which relies on the window showing the same page
    // object again.
    CWeekSchedule* week = schedule(page);
    EXPECT_FALSE(week->alarmHead()->isVisible());
    EXPECT_FALSE(child<QCheckBox>(page, QStringLiteral("checkBoxEnableSD"))->isVisible());
    o.insert(QStringLiteral("alarmOffered"), 1);
    o.insert(QStringLiteral("sdOffered"), 1);
    ASSERT_TRUE(setObject(kRecord, 0, o));
    page = openPage(kRecord);
    // isVisible is true only if every ancestor is shown as well, so this also needs the page to be
    // the one on screen.
    EXPECT_TRUE(week->alarmHead()->isVisible());
    EXPECT_TRUE(week->triggerBox(0, CWeekSchedule::Alarm)->isVisible());
    EXPECT_TRUE(child<QCheckBox>(page, QStringLiteral("checkBoxEnableSD"))->isVisible());
}
