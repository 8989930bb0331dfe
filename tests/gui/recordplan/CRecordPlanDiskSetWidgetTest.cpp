// The disk set tab over made-up volumes and the real per-user settings: what the table shows,
// what OK stores, what it asks and what it refuses.
#include "RecordPlanTestSupport.h"

#include "recordplan/CRecordPlanDiskSetWidget.h"
#include "ground/CAppSettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

[[maybe_unused]] const auto* const g_recordPlanDiskSetWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new RecordPlanEnvironment);

// Each test starts from settings without a RecordPlan group, so the page shows its defaults until
// the test stores something.
class DiskSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removing the group drops every key under it. The change is written when file goes out of
        // scope at the end of SetUp(), before a page reads the settings.
        QSettings file(userConfigFile(), QSettings::IniFormat);
        file.remove(QStringLiteral("RecordPlan"));
        clearToast();
    }
    // Volumes and settings have to be in place before this call, as the page fills its table and
    // fields from them.
    CRecordPlanDiskSetWidget& open()
    {
        m_page = std::make_unique<CRecordPlanDiskSetWidget>();
        m_page->resize(900, 500);
        m_page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        return *m_page;
    }
    QString cell(int row, int column) const { return m_page->model()->item(row, column)->text(); }
    QStandardItem* check(int row) const { return m_page->model()->item(row, 0); }
    QLineEdit* field(const char* name) const { return m_page->findChild<QLineEdit*>(QLatin1String(name)); }
    void ok() { QTest::mouseClick(m_page->findChild<QToolButton*>(QStringLiteral("toolButtonOK")), Qt::LeftButton); }
    // Ticks a row's box as the operator does, with a click on the cell.
    void tickRow(int row)
    {
        QTableView* table = m_page->table();
        const QRect rect = table->visualRect(m_page->model()->index(row, 0));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Outlives m_page, being declared first, so the made-up volumes stay in place for as long as
    // the page exists.
    FakeVolumes m_volumes;
    std::unique_ptr<CRecordPlanDiskSetWidget> m_page;
};

TEST_F(DiskSet, DefaultsAndCapacitiesAreShownAndTheSystemVolumeCannotBeChosen)
{
    m_volumes.addRoot(QStringLiteral("/"), 931 * kGiB, 400 * kGiB);
    const QString data = m_volumes.add(931 * kGiB, 400 * kGiB);
    const QString tiny = m_volumes.add(kGiB / 2, kGiB / 4);
    // Names the system volume as already chosen, to show that the page does not take that over.
    CAppSettings::setDiskNo(QStringLiteral("/,") + tiny);
    open();
    EXPECT_EQ(field("lineEditDiskReserveSpace")->text(), QStringLiteral("5"));
    EXPECT_EQ(field("lineEditPackageTime")->text(), QStringLiteral("60"));
    EXPECT_EQ(field("lineEditAlarmRecordTime")->text(), QStringLiteral("10"));
    EXPECT_TRUE(m_page->findChild<QCheckBox*>(QStringLiteral("checkBoxOverwrite"))->isChecked());
    ASSERT_EQ(m_page->model()->rowCount(), 3);
    // The columns are path, total, used, free and free percentage in whole GiB. 931 - 400 gives
    // 531, and 400 * 100 / 931 is 42.9, cut to 42.
    const QStringList expected[] = {{"/", "931", "531", "400", "42"},
                                    {data, "931", "531", "400", "42"},
                                    {tiny, "0", "0", "0", "0"}}; // under 1 GiB: 0 %, no division by 0
    // Column 0 holds the check box, so the expected texts are one position behind the columns.
    for (int row = 0; row < 3; ++row)
        for (int column = 1; column <= 5; ++column)
            EXPECT_EQ(cell(row, column), expected[row][column - 1]) << row << "," << column;
    EXPECT_FALSE(check(0)->isEnabled());
    EXPECT_EQ(check(0)->checkState(), Qt::Unchecked) << "named in DiskNo, still not chosen";
    EXPECT_EQ(check(2)->checkState(), Qt::Checked);
    EXPECT_TRUE(QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << "nothing made on a volume";
    // A click on the disabled box changes nothing. OK then stores the ticked volume alone, and the
    // / that was in DiskNo is gone.
    tickRow(0);
    ok();
    EXPECT_EQ(CAppSettings::getDiskNo(), tiny);
}

TEST_F(DiskSet, OkStoresOrAsksOrRefuses)
{
    // Both volumes hold 500 GiB in total and differ in what is free, which shows that the reserve
    // is measured against free space.
    const QString big = m_volumes.add(500 * kGiB, 120 * kGiB);
    const QString small = m_volumes.add(500 * kGiB, 40 * kGiB);
    struct Case {
        const char* name;
        const char* reserve;
        const char* packet;
        const char* alarm;
        bool tickBoth;
        enum { NoQuestion, Yes, No, Escape } answer;
        bool stored;
        const char* toast;
    };
    // A reserve of 50 exceeds the 40 free on one volume but fits the 120 of the other, so nothing
    // is asked. A reserve of 120 equals the larger free space and already asks. Escape counts as
    // No. A bad value in one field keeps all three from being stored.
    const Case cases[] = {
        {"fits one volume", "50", "30", "20", true, Case::NoQuestion, true, ""},
        {"larger than every volume, yes", "120", "30", "20", false, Case::Yes, true, ""},
        {"larger than every volume, no", "120", "30", "20", true, Case::No, false, ""},
        {"larger than every volume, escape", "120", "30", "20", true, Case::Escape, false, ""},
        {"packet time not a number", "50", "abc", "20", true, Case::NoQuestion, false,
         "File Packet Time must be a whole number of 0 or more"},
        {"negative reserve", "-1", "30", "20", true, Case::NoQuestion, false,
         "Disk Reserve Space must be a whole number of 0 or more"},
        {"alarm time with a fraction", "50", "30", "2.5", true, Case::NoQuestion, false,
         "Alarm Record Time must be a whole number of 0 or more"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand for each case, since the fixture runs it once per test and a stored case
        // would otherwise change the defaults that the next one expects.
        SetUp();
        open();
        // setText() is not held back by a validator, so the check made on OK has to catch the bad
        // values.
        field("lineEditDiskReserveSpace")->setText(QString::fromLatin1(c.reserve));
        field("lineEditPackageTime")->setText(QString::fromLatin1(c.packet));
        field("lineEditAlarmRecordTime")->setText(QString::fromLatin1(c.alarm));
        if (c.tickBoth) {
            tickRow(0);
            tickRow(1);
        }
        bool asked = false;
        // Set up before ok(), which does not return until the question has been answered.
        if (c.answer != Case::NoQuestion)
            answerNextBox([&asked, answer = c.answer](CMessageBox* box) {
                asked = true;
                if (answer == Case::Yes)
                    pressYes(box);
                else if (answer == Case::Escape)
                    pressEscape(box);
                else
                    clickText<QPushButton>(box->panel(), QStringLiteral("No"));
            });
        ok();
        EXPECT_EQ(asked, c.answer != Case::NoQuestion);
        EXPECT_EQ(toastText(), QString::fromLatin1(c.toast));
        // Without storing, the settings read back as their defaults of 5, 60 and 10.
        EXPECT_EQ(CAppSettings::getDiskReserveSpace(), c.stored ? QString::fromLatin1(c.reserve).toInt() : 5);
        EXPECT_EQ(CAppSettings::getFilePacketTime(), c.stored ? 30 : 60);
        EXPECT_EQ(CAppSettings::getAlarmRecordDelayTime(), c.stored ? 20 : 10);
        // The chosen volumes are joined with a comma in row order. The accepted case ticks none,
        // so it stores numbers but an empty list.
        EXPECT_EQ(CAppSettings::getDiskNo(), c.stored && c.tickBoth ? big + QLatin1Char(',') + small : QString());
        m_page.reset();
    }
}

TEST_F(DiskSet, WithoutVolumesOkAlwaysAsksAndAShowDropsUnsavedText)
{
    // No volume can hold even the default reserve of 5, so OK asks. The answer No leaves the
    // packet time at 60.
    open();
    EXPECT_EQ(m_page->model()->rowCount(), 0);
    field("lineEditPackageTime")->setText(QStringLiteral("45"));
    answerNextBox([](CMessageBox* box) { clickText<QPushButton>(box->panel(), QStringLiteral("No")); });
    ok();
    EXPECT_EQ(CAppSettings::getFilePacketTime(), 60);
    // Showing the page again reads the settings afresh, which replaces the typed 45.
    m_page->hide();
    m_page->show();
    EXPECT_EQ(field("lineEditPackageTime")->text(), QStringLiteral("60"));
}

} // namespace
