// The Client tab of the Log window over the real log database writer: records queued with
// addLog are paged 128 at a time by time range and sub type through real clicks, with the
// page buttons following the rows each page delivered.
#include "AlarmsTestSupport.h"
#include "WaitUntil.h"

#include "CDeviceSimulator.h"

#include "alarms/CLogInfoClient.h"

#include "ground/FieldText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QSet>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

[[maybe_unused]] const auto* const g_logInfoClientEnvironment =
    ::testing::AddGlobalTestEnvironment(new AlarmsEnvironment);

// Each data set lives on a day of its own, after today, so the writer's age limit keeps it and
// the records of the login never fall into a searched range.
QDateTime dayStart(int daysAhead)
{
    return QDateTime(QDate::currentDate().addDays(daysAhead), QTime(0, 0, 0));
}

void queue(const QDateTime& when, int subType, const QString& info, int device = -1, int channel = -1)
{
    Pelk_LogInfo record;
    record.LogType = PELK_LOG_OPERATION;
    record.SubLogType = subType;
    record.year = when.date().year();
    record.month = when.date().month();
    record.day = when.date().day();
    record.hour = when.time().hour();
    record.minute = when.time().minute();
    record.second = when.time().second();
    record.DeviceID = device;
    record.ChannelID = channel;
    FieldText::copy(info, record.Info);
    ASSERT_EQ(CSqlLogManager::instance()->addLog(record), 1);
}

void written()
{
    ASSERT_TRUE(CSqlLogManager::instance()->waitUntilWritten(120000));
}

enum class Click { Search, Next, Previous };

class ClientLog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // 300 records a minute apart over every sub type; channels -1 to 2.
        for (int i = 0; i < 300; ++i)
            queue(dayStart(2).addSecs(60 * i), i % 21 + 1, QStringLiteral("op %1").arg(i), -1, i % 4 - 1);
        written();
    }
    // The log outlives the suite: the data sets go, so a later run finds only its own.
    static void TearDownTestSuite()
    {
        const QString from = dayStart(2).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        EXPECT_TRUE(removeLogRows("operateLogInfo", QStringLiteral("datetime(time) >= datetime('%1')").arg(from)));
    }

    void SetUp() override
    {
        m_tab = std::make_unique<CLogInfoClient>(CGlobalLogic::instance());
        m_tab->resize(1100, 700);
        m_tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_tab.get()));
        clearToast();
    }

    void setRange(const QDateTime& begin, const QDateTime& end)
    {
        m_tab->beginTimeEdit()->setDateTime(begin);
        m_tab->endTimeEdit()->setDateTime(end);
    }

    void click(Click what)
    {
        QToolButton* button = what == Click::Search ? m_tab->searchButton()
            : what == Click::Next                   ? m_tab->nextPageButton()
                                                    : m_tab->previousPageButton();
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString cell(int row, int column) const { return m_tab->logModel()->index(row, column).data().toString(); }
    int rows() const { return m_tab->logModel()->rowCount(); }
    bool previous() const { return m_tab->previousPageButton()->isEnabled(); }
    bool next() const { return m_tab->nextPageButton()->isEnabled(); }

    std::unique_ptr<CLogInfoClient> m_tab;
};

} // namespace

TEST_F(ClientLog, PagesFollowTheSubTypeAndTheRange)
{
    struct Step {
        Click click;
        int subType;
        int beginMinute; // of the data set's day; -1 leaves the editors as they are
        int endMinute;
        int rows;
        const char* firstRemark;
        bool previous;
        bool next;
    };
    const Step steps[] = {
        {Click::Search, 0, 0, 1439, 128, "op 0", false, true},
        {Click::Next, 0, -1, 0, 128, "op 128", true, true},
        {Click::Next, 0, -1, 0, 44, "op 256", true, false},
        {Click::Previous, 0, -1, 0, 128, "op 128", true, true},
        {Click::Previous, 0, -1, 0, 128, "op 0", false, true},
        // Sub type 3 ("Start Preview") is every 21st record from the third.
        {Click::Search, 3, 0, 1439, 15, "op 2", false, false},
        {Click::Search, 0, 0, 99, 100, "op 0", false, false},
        {Click::Search, 0, 100, 299, 128, "op 100", false, true},
        {Click::Next, 0, -1, 0, 72, "op 228", true, false},
        // A page button queries with the editors as they are now, not as they were searched.
        {Click::Search, 0, 0, 1439, 128, "op 0", false, true},
        {Click::Next, 0, 200, 1439, 100, "op 200", true, false},
    };
    const QDateTime day = dayStart(2);
    int number = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(number++);
        m_tab->subTypeComboBox()->setCurrentIndex(step.subType);
        if (step.beginMinute >= 0)
            setRange(day.addSecs(60 * step.beginMinute), day.addSecs(60 * step.endMinute + 59));
        click(step.click);
        ASSERT_EQ(rows(), step.rows);
        EXPECT_EQ(cell(0, 6), QLatin1String(step.firstRemark));
        EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
        EXPECT_EQ(cell(rows() - 1, 0), QString::number(rows()));
        EXPECT_EQ(previous(), step.previous);
        EXPECT_EQ(next(), step.next);
    }
    EXPECT_EQ(toastText(), QString());
}

TEST_F(ClientLog, ARowShowsItsSevenCells)
{
    const QDateTime day = dayStart(2);
    setRange(day, day.addSecs(3599));
    click(Click::Search);
    ASSERT_EQ(rows(), 60);
    struct Expected {
        int row;
        const char* type;
        const char* channel;
    };
    // Sub types 19-21 are not offered as a filter but are named in the results.
    for (const Expected& e : {Expected{0, "Login", ""}, Expected{1, "Logout", "1"}, Expected{13, "PTZ Control", "1"},
                              Expected{18, "Save Tour Node", "2"}, Expected{20, "Call Tour", ""}}) {
        SCOPED_TRACE(e.row);
        EXPECT_EQ(cell(e.row, 0), QString::number(e.row + 1));
        EXPECT_EQ(cell(e.row, 1), day.addSecs(60 * e.row).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        EXPECT_EQ(cell(e.row, 2), QStringLiteral("admin"));
        EXPECT_EQ(cell(e.row, 3), QLatin1String(e.type));
        EXPECT_EQ(cell(e.row, 4), QString());
        EXPECT_EQ(cell(e.row, 5), QLatin1String(e.channel));
        EXPECT_EQ(cell(e.row, 6), QStringLiteral("op %1").arg(e.row));
        EXPECT_EQ(m_tab->logModel()->item(e.row, 3)->textAlignment(), Qt::AlignCenter);
    }
    ASSERT_EQ(m_tab->subTypeComboBox()->count(), 19);
    EXPECT_EQ(m_tab->subTypeComboBox()->itemText(18), QStringLiteral("Call View"));
    EXPECT_TRUE(m_tab->backupButton()->isHidden());
}

TEST_F(ClientLog, BeginMustComeBeforeEnd)
{
    const QDateTime day = dayStart(2);
    setRange(day, day.addSecs(3599));
    click(Click::Search);
    ASSERT_EQ(rows(), 60);
    setRange(day, day);
    click(Click::Search);
    EXPECT_EQ(toastText(), QStringLiteral("Begin time more than end time"));
    EXPECT_EQ(rows(), 60) << "a refused search keeps the table";
    clearToast();
    setRange(day, day.addSecs(1));
    click(Click::Search);
    EXPECT_EQ(toastText(), QString());
    EXPECT_EQ(rows(), 1);
}

TEST_F(ClientLog, AFullChosenSubTypeOffersANextPageThatMayBeEmpty)
{
    const QDateTime day = dayStart(3);
    for (int i = 0; i < 128; ++i)
        queue(day.addSecs(60 * i), PELK_OP_PTZ_CONTROL, QStringLiteral("ptz %1").arg(i));
    queue(day.addSecs(60 * 200), PELK_OP_LOGIN, QStringLiteral("other"));
    written();
    setRange(day, day.addSecs(86399));
    m_tab->subTypeComboBox()->setCurrentIndex(PELK_OP_PTZ_CONTROL);
    click(Click::Search);
    ASSERT_EQ(rows(), 128);
    EXPECT_FALSE(previous());
    EXPECT_TRUE(next());
    click(Click::Next);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(toastText(), QStringLiteral("No logs"));
    EXPECT_TRUE(previous());
    EXPECT_FALSE(next());
    click(Click::Previous);
    EXPECT_EQ(rows(), 128);
    EXPECT_EQ(cell(0, 6), QStringLiteral("ptz 0"));
}

// Rows written while the clock stood an hour back fall outside the range and leave a gap in
// the ids of the rows shown; paging must still reach every row, both ways.
TEST_F(ClientLog, AGapInTheIdsStrandsNoPage)
{
    const QDateTime day = dayStart(4);
    for (int i = 0; i < 125; ++i)
        queue(day.addSecs(60 * i), PELK_OP_START_PREVIEW, QStringLiteral("gap %1").arg(i));
    for (int i = 0; i < 50; ++i)
        queue(day.addSecs(-3600 + i), PELK_OP_STOP_PREVIEW, QStringLiteral("earlier %1").arg(i));
    for (int i = 125; i < 300; ++i)
        queue(day.addSecs(60 * i), PELK_OP_START_PREVIEW, QStringLiteral("gap %1").arg(i));
    written();
    setRange(day, day.addSecs(86399));

    QSet<QString> seen;
    auto collect = [&] {
        for (int row = 0; row < rows(); ++row)
            seen.insert(cell(row, 6));
    };
    click(Click::Search);
    collect();
    for (const int expected : {128, 44}) {
        ASSERT_TRUE(next());
        click(Click::Next);
        ASSERT_EQ(rows(), expected);
        collect();
    }
    EXPECT_EQ(seen.size(), 300);
    EXPECT_FALSE(seen.contains(QStringLiteral("earlier 0")));
    EXPECT_FALSE(next());
    for (const char* first : {"gap 128", "gap 0"}) {
        ASSERT_TRUE(previous());
        click(Click::Previous);
        ASSERT_EQ(rows(), 128);
        EXPECT_EQ(cell(0, 6), QLatin1String(first));
    }
    EXPECT_TRUE(next());
}

TEST_F(ClientLog, TheLastRememberedPageHasNoNextPageAndSaysWhy)
{
    const QDateTime day = dayStart(5);
    constexpr int kRows = 129 * 128;
    for (int i = 0; i < kRows; ++i)
        queue(day.addSecs(i), PELK_OP_CALL_VIEW, QStringLiteral("big %1").arg(i));
    written();
    setRange(day, day.addSecs(86399));
    click(Click::Search);
    for (int page = 1; page <= CLogInfoClient::kLastPage; ++page) {
        ASSERT_TRUE(next()) << page;
        ASSERT_EQ(toastText(), QString()) << page;
        click(Click::Next);
        ASSERT_EQ(rows(), 128) << page;
    }
    EXPECT_EQ(cell(0, 6), QStringLiteral("big %1").arg(127 * 128));
    EXPECT_FALSE(next());
    EXPECT_TRUE(previous());
    // The rows after the last page are out of reach of this search: the operator is told so,
    // rather than left with a Next Page that is simply grey.
    EXPECT_EQ(toastText(), QStringLiteral("Only the first 16384 logs are shown; narrow the time range"));
    clearToast();
    click(Click::Previous);
    EXPECT_EQ(cell(0, 6), QStringLiteral("big %1").arg(126 * 128));
    EXPECT_TRUE(next());
    EXPECT_EQ(toastText(), QString());
}

TEST_F(ClientLog, TheDeviceCellNamesTheDeviceOrTheLibrarysErrorOnceItIsGone)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int device =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), CDeviceSimulator::FreePort(), QString(),
                          QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Porch"), 0, true);
    ASSERT_GT(device, 0);
    const QDateTime day = dayStart(6);
    queue(day, PELK_OP_START_RECORD, QStringLiteral("named"), device, 2);
    queue(day.addSecs(60), PELK_OP_STOP_RECORD, QStringLiteral("none"), 0, 0);
    queue(day.addSecs(120), 25, QStringLiteral("unknown"), -1, -1);
    written();
    setRange(day, day.addSecs(86399));
    click(Click::Search);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(0, 4), QStringLiteral("Porch"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("3"));
    EXPECT_EQ(cell(1, 4), QString());
    EXPECT_EQ(cell(1, 5), QStringLiteral("1"));
    EXPECT_EQ(cell(2, 3), QString()) << "a sub type without a name";

    ASSERT_GE(facade->removeDevice(device), 0);
    Pelk_DeviceInfo gone;
    const int result = facade->getDeviceInfo(device, &gone);
    ASSERT_LT(result, 1);
    click(Click::Search);
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(cell(0, 4), CGlobalLogic::getErrorText(result));
    EXPECT_FALSE(cell(0, 4).isEmpty());
}

// A row keeps what was true when it was written: the name its device had then (a renamed or
// removed device does not change old rows), and its whole text up to the row's field (a German
// text used to be cut at 64 characters).
TEST_F(ClientLog, ARowKeepsItsDevicesNameOfThenAndItsWholeText)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int device =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), CDeviceSimulator::FreePort(), QString(),
                          QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Porch"), 0, true);
    ASSERT_GT(device, 0);
    facade->writeRecordLog(device, 1, PELK_OP_START_RECORD);
    Pelk_DeviceInfo record;
    ASSERT_EQ(facade->getDeviceInfo(device, &record), 1);
    FieldText::copy(QStringLiteral("Gate"), record.Name);
    ASSERT_EQ(facade->editDevice(device, &record), 1);
    facade->writeRecordLog(device, 1, PELK_OP_STOP_RECORD);
    Pelk_ViewProjectInfo view;
    const QString longName = QStringLiteral("Einfahrt Nordseite über die Laderampe bei Tor 7, Halle 3");
    FieldText::copy(longName, view.Name);
    facade->writeRemoveViewLog(view);
    written();

    const auto rowOf = [this](const QString& type) {
        for (int row = 0; row < rows(); ++row)
            if (cell(row, 3) == type)
                return row;
        return -1;
    };
    const QDateTime today(QDate::currentDate(), QTime(0, 0, 0));
    setRange(today, today.addSecs(86399));
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "after the device was removed" : "with the device renamed");
        click(Click::Search);
        const int started = rowOf(QStringLiteral("Start Record"));
        const int stopped = rowOf(QStringLiteral("Stop Record"));
        const int viewRow = rowOf(QStringLiteral("Remove View"));
        ASSERT_GE(started, 0);
        ASSERT_GE(stopped, 0);
        ASSERT_GE(viewRow, 0);
        EXPECT_EQ(cell(started, 4), QStringLiteral("Porch"));
        EXPECT_EQ(cell(stopped, 4), QStringLiteral("Gate"));
        EXPECT_EQ(cell(viewRow, 6), QStringLiteral("%1 : %2").arg(CGlobalLogic::tr("View Name"), longName));
        if (!removed) {
            ASSERT_TRUE(removeDeviceAndWait(device));
        }
    }
    // Today's rows of these kinds only: the suite's data sets lie on later days.
    const QString from = today.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString to = today.addDays(1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    EXPECT_TRUE(removeLogRows("operateLogInfo",
                              QStringLiteral("datetime(time) >= datetime('%1') and datetime(time) < datetime('%5') "
                                             "and SubLogType in (%2, %3, %4)")
                                  .arg(from)
                                  .arg(PELK_OP_START_RECORD)
                                  .arg(PELK_OP_STOP_RECORD)
                                  .arg(PELK_OP_REMOVE_VIEW)
                                  .arg(to)));
}
