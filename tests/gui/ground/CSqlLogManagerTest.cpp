// logs.db: table layout, the writer, paging, filters and bad files.
#include "ground/CSqlLogManager.h"
#include "ground/COperatorNotice.h"

#include "CTempBaseFolder.h"
#include "FileMode.h"
#include "ThreadWakeups.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <functional>
#include <memory>

namespace {

constexpr int kBudgetMs = 30000;

Pelk_LogInfo Record(int logType, int subType, const QDateTime& time, const char* info = "", int status = 0)
{
    Pelk_LogInfo record;
    record.LogType = logType;
    record.SubLogType = subType;
    record.year = time.date().year();
    record.month = time.date().month();
    record.day = time.date().day();
    record.hour = time.time().hour();
    record.minute = time.time().minute();
    record.second = time.time().second();
    record.DeviceID = 7;
    record.ChannelID = 2;
    std::strncpy(record.Info, info, sizeof record.Info - 1);
    record.Status = status;
    return record;
}

const QDateTime kStart(QDate(2024, 3, 1), QTime(10, 0, 0));

// Runs `body` with a connection of its own to `file`.
void WithDatabase(const QString& file, const std::function<void(QSqlDatabase&)>& body)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-side");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        body(db);
    }
    QSqlDatabase::removeDatabase("test-side");
}

int Count(const QString& file, const QString& sql)
{
    int count = -1;
    WithDatabase(file, [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (query.exec(sql) && query.next())
            count = query.value(0).toInt();
    });
    return count;
}

// Bounded wait for a condition that another thread brings about.
bool Eventually(const std::function<bool()>& condition)
{
    for (int waited = 0; waited < kBudgetMs; waited += 10) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return condition();
}

// What the manager's signals carried (they are emitted on the calling thread).
struct Signals {
    explicit Signals(CSqlLogManager* manager)
    {
        QObject::connect(manager, &CSqlLogManager::queryLogInfoResult, &context,
                         [this](Pelk_LogInfo record) { rows.append(record); });
        QObject::connect(manager, &CSqlLogManager::getQueryLogInfoNumResult, &context,
                         [this](int page, int count, int first, int last) {
                             numbers.append({page, count, first, last});
                         });
        QObject::connect(manager, &CSqlLogManager::emitCreateExcel, &context, [this] { ++created; });
        QObject::connect(manager, &CSqlLogManager::emitGetBackupLogInfo, &context, [this](Pelk_LogInfo record, int n) {
            exported.append(record);
            exportNumbers.append(n);
        });
        QObject::connect(manager, &CSqlLogManager::emitCloseExcel, &context, [this] { ++closed; });
    }
    QObject context;
    QList<Pelk_LogInfo> rows;
    QList<QList<int>> numbers;
    QList<Pelk_LogInfo> exported;
    QList<int> exportNumbers;
    int created = 0;
    int closed = 0;
};

struct Page {
    QList<int> ids;
    QList<int> numbers; // page, count, first id, last id
};

class SqlLogManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_manager = std::make_unique<CSqlLogManager>(File());
    }

    QString File() const { return m_dir.filePath("logs.db"); }

    void AddAndWait(const QList<Pelk_LogInfo>& records)
    {
        for (const Pelk_LogInfo& record : records)
            ASSERT_EQ(m_manager->addLog(record), 1);
        ASSERT_TRUE(m_manager->waitUntilWritten(kBudgetMs));
    }

    Page Query(int logType, int filter, int move, int pageSize = 128, const QDateTime& end = kStart.addDays(1))
    {
        Signals seen(m_manager.get());
        m_manager->queryLogInfo(pageSize, kStart, end, logType, filter, move);
        Page page;
        for (const Pelk_LogInfo& row : seen.rows)
            page.ids.append(row.id);
        m_lastRows = seen.rows;
        EXPECT_EQ(seen.numbers.size(), 1);
        if (!seen.numbers.isEmpty())
            page.numbers = seen.numbers[0];
        return page;
    }

    static QList<int> Range(int first, int last)
    {
        QList<int> ids;
        for (int id = first; id <= last; ++id)
            ids.append(id);
        return ids;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CSqlLogManager> m_manager;
    QList<Pelk_LogInfo> m_lastRows;
};

} // namespace

TEST_F(SqlLogManager, TablesHaveTheStoredColumns)
{
    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart)});
    const QStringList expected{"id:INTEGER",  "time:DATETIME",  "DeviceID:INT",           "ChannelID:INT",
                               "LogType:INT", "SubLogType:INT", "DeviceName:VARCHAR(64)", "Info:VARCHAR(256)",
                               "Status:INT"};
    for (const char* table : {"operateLogInfo", "alarmLogInfo"}) {
        QStringList columns;
        WithDatabase(File(), [&](QSqlDatabase& db) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QString("PRAGMA table_info(%1)").arg(table)));
            while (query.next())
                columns << query.value(1).toString() + ":" + query.value(2).toString().toUpper();
        });
        EXPECT_EQ(columns, expected) << table;
    }
}

TEST_F(SqlLogManager, TheLogIsItsOwnersOnlyAsEveryOtherStore)
{
    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart)});
    EXPECT_EQ(FileMode(File()), 0600);
}

TEST_F(SqlLogManager, PagesWalkForwardAndBack)
{
    EXPECT_EQ(Query(PELK_LOG_OPERATION, 0, 0).numbers, QList<int>({0, 128, 0, 0})); // empty: the page size
    QList<Pelk_LogInfo> records;
    for (int i = 0; i < 300; ++i)
        records.append(Record(PELK_LOG_OPERATION, 1 + i % 21, kStart.addSecs(i)));
    AddAndWait(records);

    struct Step {
        int move;
        int first;
        int last;
        int page;
    };
    const Step steps[] = {{0, 1, 128, 0},   {2, 129, 256, 1}, {2, 257, 300, 2},
                          {1, 129, 256, 1}, {1, 1, 128, 0},   {1, 1, 128, 0}};
    for (const Step& step : steps) {
        const Page page = Query(PELK_LOG_OPERATION, 0, step.move);
        EXPECT_EQ(page.ids, Range(step.first, step.last)) << "move " << step.move << " to page " << step.page;
        EXPECT_EQ(page.numbers, QList<int>({step.page, 128, step.first, step.last}));
    }
    // Another log type starts again at its first page, even when asked for the next one.
    Query(PELK_LOG_OPERATION, 0, 2);
    EXPECT_TRUE(Query(PELK_LOG_ALARM, 0, 2).ids.isEmpty());
    EXPECT_EQ(Query(PELK_LOG_OPERATION, 0, 2).ids, Range(1, 128));
}

// The pages are read on one connection kept from the first page on; rows written meanwhile
// show on the next page, so the kept connection holds no stale read open.
TEST_F(SqlLogManager, PagesShareOneKeptConnectionAndSeeRowsWrittenMeanwhile)
{
    QList<Pelk_LogInfo> records;
    for (int i = 0; i < 10; ++i)
        records.append(Record(PELK_LOG_OPERATION, 1, kStart.addSecs(i)));
    AddAndWait(records);

    const QStringList before = QSqlDatabase::connectionNames();
    EXPECT_EQ(Query(PELK_LOG_OPERATION, 0, 0, 4).ids, Range(1, 4));
    const QStringList kept = QSqlDatabase::connectionNames();
    EXPECT_EQ(kept.size(), before.size() + 1) << "the first page opens the page connection and keeps it";
    EXPECT_EQ(Query(PELK_LOG_OPERATION, 0, 2, 4).ids, Range(5, 8));
    EXPECT_EQ(Query(PELK_LOG_OPERATION, 0, 2, 4).ids, Range(9, 10));
    EXPECT_EQ(QSqlDatabase::connectionNames(), kept) << "paging opens no further connection";

    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart.addSecs(20)), Record(PELK_LOG_OPERATION, 1, kStart.addSecs(21))});
    EXPECT_EQ(Query(PELK_LOG_OPERATION, 0, 1, 4).ids, Range(5, 8));
    EXPECT_EQ(Query(PELK_LOG_OPERATION, 0, 2, 4).ids, Range(9, 12));

    QString pageConnection;
    for (const QString& name : kept) {
        if (!before.contains(name))
            pageConnection = name;
    }
    m_manager.reset();
    EXPECT_FALSE(QSqlDatabase::connectionNames().contains(pageConnection))
        << "the manager takes its page connection with it";
}

// A search of a time span reads the rows in time order through an index on (type, time); a
// file of an older version, without the index, gets it when the manager opens it. Rows of the
// same second keep the order they were written in, across page boundaries both ways.
TEST_F(SqlLogManager, PagesFollowTheRowsTimesThroughTheTypeTimeIndex)
{
    m_manager.reset();
    QFile::remove(File());
    WithDatabase(File(), [](QSqlDatabase& db) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("create table alarmLogInfo(id INTEGER primary key AUTOINCREMENT, time DateTime,"
                               "DeviceID int,ChannelID int,LogType int,SubLogType int, DeviceName varchar(64),"
                               "Info varchar(256),Status int)"));
        // Written out of time order (ids 1 to 8): devices report alarms late.
        const int seconds[] = {30, 10, 10, 20, 10, 40, 20, 0};
        for (int second : seconds) {
            QSqlQuery insert(db);
            insert.prepare("insert into alarmLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,Info,Status) "
                           "values(:time,7,2,1,0,'',1)");
            insert.bindValue(":time", kStart.addSecs(second));
            ASSERT_TRUE(insert.exec());
        }
    });
    m_manager = std::make_unique<CSqlLogManager>(File());

    struct Step {
        int move;
        QList<int> ids;
        int page;
    };
    const Step steps[] = {
        {0, {8, 2, 3}, 0}, {2, {5, 4, 7}, 1}, {2, {1, 6}, 2}, {2, {}, 3}, {1, {1, 6}, 2}, {1, {5, 4, 7}, 1},
    };
    for (const Step& step : steps) {
        const Page page = Query(PELK_LOG_ALARM, 0, step.move, 3);
        EXPECT_EQ(page.ids, step.ids) << "move " << step.move << " to page " << step.page;
        EXPECT_EQ(page.numbers.value(0), step.page);
    }
    EXPECT_EQ(Query(PELK_LOG_ALARM, 1, 0, 3).ids, QList<int>({8, 2, 3})); // filter 1: alarm type 0

    EXPECT_EQ(Count(File(),
                    "select count(*) from sqlite_master where type = 'index' and "
                    "tbl_name = 'alarmLogInfo' and sql like '%LogType%time%'"),
              1);
    EXPECT_EQ(Count(File(),
                    "select count(*) from sqlite_master where type = 'index' and "
                    "tbl_name = 'operateLogInfo' and sql like '%LogType%time%'"),
              1);
}

TEST_F(SqlLogManager, PagingBeyondTheRememberedPagesGoesOn)
{
    QList<Pelk_LogInfo> records;
    for (int i = 0; i < 140; ++i)
        records.append(Record(PELK_LOG_OPERATION, 1, kStart.addSecs(i)));
    AddAndWait(records);
    Page page = Query(PELK_LOG_OPERATION, 0, 0, 1);
    for (int next = 1; next < 140; ++next)
        page = Query(PELK_LOG_OPERATION, 0, 2, 1);
    EXPECT_EQ(page.ids, QList<int>({140}));
    EXPECT_EQ(page.numbers[0], CSqlLogManager::kPages - 1);
    EXPECT_EQ(Query(PELK_LOG_OPERATION, 0, 1, 1).ids, QList<int>({139}));
}

TEST_F(SqlLogManager, FiltersRangeAndStoredFields)
{
    const QString longText(100, 'a');
    AddAndWait({
        Record(PELK_LOG_OPERATION, 3, kStart, longText.toUtf8().constData(), 5), // id 1
        Record(PELK_LOG_OPERATION, 4, kStart.addSecs(1)),                        // id 2
        Record(PELK_LOG_OPERATION, 3, kStart.addDays(1)),                        // id 3: the range's end
        Record(PELK_LOG_OPERATION, 3, kStart.addDays(1).addSecs(1)),             // id 4: after it
        Record(PELK_LOG_ALARM, 2, kStart, "alarm text", 9),                      // alarm id 1
        Record(PELK_LOG_ALARM, 3, kStart),                                       // alarm id 2
        Record(2, 1, kStart),                                                    // never stored
    });

    Page page = Query(PELK_LOG_OPERATION, 3, 0);
    EXPECT_EQ(page.ids, QList<int>({1, 3}));
    EXPECT_EQ(page.numbers, QList<int>({0, 2, 1, 3})); // with a filter: the rows found
    const Pelk_LogInfo first = m_lastRows[0];
    EXPECT_EQ(std::string(first.Info), std::string(100, 'a'));
    EXPECT_EQ(first.Status, 0);
    EXPECT_EQ(first.year, 2024);
    EXPECT_EQ(first.hour, 10);
    EXPECT_EQ(first.DeviceID, 7);

    page = Query(PELK_LOG_ALARM, 3, 0); // filter 3: motion detection, alarm type 2
    EXPECT_EQ(page.ids, QList<int>({1}));
    const Pelk_LogInfo alarm = m_lastRows[0];
    EXPECT_STREQ(alarm.Info, "alarm text") << "an alarm keeps its text (this client's disk alarms name the disk)";
    EXPECT_EQ(alarm.Status, 9);

    EXPECT_EQ(Query(PELK_LOG_OPERATION, 0, 0).ids, QList<int>({1, 2, 3}));
    EXPECT_EQ(Count(File(), "select count(*) from operateLogInfo where Status = 0 and DeviceName is null"), 4);
    EXPECT_EQ(Count(File(), "select count(*) from alarmLogInfo where Info = ''"), 1);
}

// The time column holds what Qt wrote, and rows from elsewhere may hold another shape of it:
// every shape a page can select comes back as the same date and time fields.
TEST_F(SqlLogManager, StoredTimesOfEveryShapeComeBackAsTheirFields)
{
    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart)}); // id 1, written by the manager
    struct Case {
        const char* stored;
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {"2024-03-01T10:00:05", 2024, 3, 1, 10, 0, 5},   {"2024-03-01T10:00:06.000", 2024, 3, 1, 10, 0, 6},
        {"2024-03-01 10:00:07", 2024, 3, 1, 10, 0, 7},   {"2024-03-01T10:00:08Z", 2024, 3, 1, 10, 0, 8},
        {"2024-03-01T23:59:59", 2024, 3, 1, 23, 59, 59},
    };
    WithDatabase(File(), [&](QSqlDatabase& db) {
        for (const Case& c : cases) {
            QSqlQuery insert(db);
            insert.prepare("insert into operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,Info,Status) "
                           "values(:time,7,2,0,1,'',0)");
            insert.bindValue(":time", QString::fromLatin1(c.stored));
            ASSERT_TRUE(insert.exec());
        }
    });
    const Page page = Query(PELK_LOG_OPERATION, 0, 0);
    ASSERT_EQ(page.ids, Range(1, 1 + static_cast<int>(std::size(cases))));
    EXPECT_EQ(m_lastRows[0].hour, 10);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Pelk_LogInfo& row = m_lastRows[static_cast<int>(i) + 1];
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(QList<int>({row.year, row.month, row.day, row.hour, row.minute, row.second}),
                  QList<int>({c.year, c.month, c.day, c.hour, c.minute, c.second}));
    }
}

// A page starts after the last row of the page before, whatever shape that row's time was
// stored in: paging one row at a time meets every row once, in time order, and back again.
TEST_F(SqlLogManager, PagingOneRowAtATimeMeetsRowsOfEveryStoredTimeShapeOnce)
{
    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart.addSecs(9))}); // id 1, written by the manager
    // Written out of time order, as rows from elsewhere may be: ids 2 to 7.
    const char* const stored[] = {"2024-03-01T10:00:05",  "2024-03-01T10:00:02.500", "2024-03-01 10:00:07",
                                  "2024-03-01T10:00:04Z", "2024-03-01T10:00:05.000", "2024-03-01T11:00:03+01:00"};
    WithDatabase(File(), [&](QSqlDatabase& db) {
        for (const char* time : stored) {
            QSqlQuery insert(db);
            insert.prepare("insert into operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,Info,Status) "
                           "values(:time,7,2,0,1,'',0)");
            insert.bindValue(":time", QString::fromLatin1(time));
            ASSERT_TRUE(insert.exec());
        }
    });
    // By time (a zone counts as its UTC time), then by id within a second.
    const QList<int> order{3, 7, 5, 2, 6, 4, 1};
    QList<int> forward = Query(PELK_LOG_OPERATION, 0, 0, 1).ids;
    for (int next = 1; next < order.size(); ++next)
        forward += Query(PELK_LOG_OPERATION, 0, 2, 1).ids;
    EXPECT_EQ(forward, order);
    EXPECT_TRUE(Query(PELK_LOG_OPERATION, 0, 2, 1).ids.isEmpty()) << "a page after the last row";
    QList<int> back;
    for (int previous = 0; previous < order.size(); ++previous)
        back.prepend(Query(PELK_LOG_OPERATION, 0, 1, 1).ids.value(0));
    EXPECT_EQ(back, order) << "previous pages return to the rows before";
}

// The range the operator gives bounds every page, also when it moved since the page before.
TEST_F(SqlLogManager, ANextPageKeepsToARangeMovedSinceThePageBefore)
{
    QList<Pelk_LogInfo> records;
    for (int i = 0; i < 6; ++i)
        records.append(Record(PELK_LOG_ALARM, 0, kStart.addSecs(10 * i))); // ids 1 to 6
    AddAndWait(records);
    EXPECT_EQ(Query(PELK_LOG_ALARM, 0, 0, 2).ids, QList<int>({1, 2}));
    Signals seen(m_manager.get());
    m_manager->queryLogInfo(2, kStart.addSecs(35), kStart.addDays(1), PELK_LOG_ALARM, 0, 2);
    QList<int> ids;
    for (const Pelk_LogInfo& row : seen.rows)
        ids.append(row.id);
    EXPECT_EQ(ids, QList<int>({5, 6}));
}

TEST_F(SqlLogManager, LongTextsComeBackCutAtACharacterBoundary)
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QChar(0x00E9); // two bytes each
    // A text that fills the record's field comes back whole; one written by another program,
    // longer than the field, comes back cut.
    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart.addSecs(1), text.left(127).toUtf8().constData())});
    WithDatabase(File(), [&](QSqlDatabase& db) {
        QSqlQuery query(db);
        ASSERT_TRUE(query.prepare("insert into operateLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,DeviceName,"
                                  "Info,Status) values (:time,7,2,0,1,:name,:info,0)"));
        query.bindValue(":time", kStart);
        query.bindValue(":name", text);
        query.bindValue(":info", text);
        ASSERT_TRUE(query.exec());
    });
    Query(PELK_LOG_OPERATION, 0, 0);
    ASSERT_EQ(m_lastRows.size(), 2);
    const Pelk_LogInfo record = m_lastRows[0];
    EXPECT_EQ(QString::fromUtf8(record.Info), text.left(127)) << "the field's 255 bytes, whole characters";
    EXPECT_EQ(QString::fromUtf8(record.DeviceName), text.left(31));
    EXPECT_EQ(QString::fromUtf8(m_lastRows[1].Info), text.left(127));
    EXPECT_STREQ(m_lastRows[1].DeviceName, "");
}

TEST_F(SqlLogManager, ExportCarriesEveryMatchingRow)
{
    QList<Pelk_LogInfo> records;
    for (int i = 0; i < 200; ++i)
        records.append(Record(PELK_LOG_ALARM, i % 2, kStart.addSecs(i), "", 4));
    AddAndWait(records);
    Signals seen(m_manager.get());
    m_manager->backupLogInfo(kStart, kStart.addDays(1), PELK_LOG_ALARM, 2); // alarm type 1
    EXPECT_EQ(seen.created, 1);
    ASSERT_EQ(seen.exported.size(), 100);
    EXPECT_EQ(seen.exportNumbers.last(), 100);
    EXPECT_EQ(seen.exported.last().SubLogType, 1);
    EXPECT_EQ(seen.exported.last().Status, 4);
    EXPECT_EQ(seen.closed, 1);

    m_manager->backupLogInfo(kStart, kStart.addDays(1), 5, 0);
    EXPECT_EQ(seen.created, 1);
    EXPECT_EQ(seen.closed, 2);
}

TEST_F(SqlLogManager, ShutDownWritesEverythingQueued)
{
    // Queued at once, mostly before the writer has opened the file.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(m_manager->addLog(Record(PELK_LOG_OPERATION, 2, kStart.addSecs(i))), 1);
    m_manager.reset();
    EXPECT_EQ(Count(File(), "select count(*) from operateLogInfo"), 1000);
}

TEST_F(SqlLogManager, AFailedInsertIsSkippedAndTheWriterGoesOn)
{
    AddAndWait({Record(PELK_LOG_ALARM, 1, kStart)});
    WithDatabase(File(), [](QSqlDatabase& db) { ASSERT_TRUE(QSqlQuery(db).exec("drop table alarmLogInfo")); });
    AddAndWait({Record(PELK_LOG_ALARM, 1, kStart), Record(PELK_LOG_OPERATION, 1, kStart)});
    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart)});
    EXPECT_EQ(m_manager->failedCount(), 1u);
    EXPECT_EQ(Count(File(), "select count(*) from operateLogInfo"), 2);
}

TEST_F(SqlLogManager, OldRowsGoWhenTheSpanExceedsTheKeepDays)
{
    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart), Record(PELK_LOG_OPERATION, 1, kStart.addDays(50)),
                Record(PELK_LOG_OPERATION, 1, kStart.addDays(100))});
    m_manager->setKeepDays(60);
    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart.addDays(100))}); // the writer cleans up first
    EXPECT_EQ(Count(File(), "select count(*) from operateLogInfo"), 3);
    EXPECT_EQ(Count(File(), "select min(id) from operateLogInfo"), 2);
}

TEST_F(SqlLogManager, AnIdleWriterSleepsUntilARecordOrAKeepDaysChangeArrives)
{
    AddAndWait({Record(PELK_LOG_OPERATION, 1, kStart), Record(PELK_LOG_OPERATION, 1, kStart.addDays(50)),
                Record(PELK_LOG_OPERATION, 1, kStart.addDays(100))});
    // A writer that looked at its queue on a clock would wake several times in a second.
    const long long wakeups = ThreadWakeupsWhileIdle("LogsDbWriter", 1000);
    EXPECT_GE(wakeups, 0) << "no thread of that name";
    EXPECT_LE(wakeups, 1);

    // The new span is work of its own: the old rows go without another record coming.
    m_manager->setKeepDays(60);
    EXPECT_TRUE(Eventually([&] { return Count(File(), "select count(*) from operateLogInfo") == 2; }));
    AddAndWait({Record(PELK_LOG_ALARM, 1, kStart.addDays(100))});
    EXPECT_EQ(Count(File(), "select count(*) from alarmLogInfo"), 1);
}

// A log that cannot be used keeps none of the session's operations and alarms: records are
// refused without a crash, and the operator reads which file and why, as for every other store.
TEST_F(SqlLogManager, FilesThatCannotBeUsedRefuseRecordsWithoutCrashingAndSayWhy)
{
    m_manager.reset();
    QFile blocker(m_dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QFile corrupt(m_dir.filePath("corrupt.db"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    corrupt.write(QByteArray(8192, '\x13'));
    corrupt.close();

    ASSERT_TRUE(QDir(m_dir.path()).mkdir("a-folder"));

    const struct {
        QString file;
        QString told; // the start of the lasting notice; empty: none (no user, no file)
    } cases[] = {
        {m_dir.filePath("not-a-folder/logs.db"), m_dir.filePath("not-a-folder/logs.db") + ": "},
        {m_dir.filePath("corrupt.db"), m_dir.filePath("corrupt.db") + ": file is not a database"},
        {m_dir.filePath("a-folder"), m_dir.filePath("a-folder") + ": not a regular file"},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        const QString& file = c.file;
        // What earlier cases raised is delivered before this one listens.
        QCoreApplication::processEvents();
        QStringList told;
        QObject listener;
        QObject::connect(COperatorNotice::instance(), &COperatorNotice::lastingMessage, &listener,
                         [&told](const QString& text) { told << text; });
        CSqlLogManager manager(file);
        EXPECT_TRUE(Eventually([&] { return manager.addLog(Record(PELK_LOG_OPERATION, 1, kStart)) == -1; }))
            << file.toStdString();
        if (c.told.isEmpty()) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
        } else {
            EXPECT_TRUE(Eventually([&] {
                QCoreApplication::processEvents();
                return told.size() == 1 && told[0].startsWith(c.told);
            })) << told.join('|').toStdString();
        }
        Signals seen(&manager);
        manager.queryLogInfo(128, kStart, kStart.addDays(1), PELK_LOG_OPERATION, 1, 0);
        EXPECT_TRUE(seen.rows.isEmpty());
        ASSERT_EQ(seen.numbers.size(), 1);
        EXPECT_EQ(seen.numbers[0][1], 0);
    }
}

// A link where the log belongs: SQLite would make the log where it leads (another user's
// folder, a file of the system), with rights of its own. The log is not opened, nothing is
// made there, and records are refused.
TEST_F(SqlLogManager, ALinkAtTheLogsNameIsNotFollowed)
{
    m_manager.reset();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString target = elsewhere.filePath("planted.db");
    QFile::remove(File());
    ASSERT_TRUE(QFile::link(target, File()));
    {
        CSqlLogManager manager(File());
        EXPECT_TRUE(Eventually([&] { return manager.addLog(Record(PELK_LOG_OPERATION, 1, kStart)) == -1; }));
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo(File()).isSymLink());
}

TEST(SqlLogManagerInstance, UsesTheFolderOfTheUserTheLibraryLoggedIn)
{
    CTempBaseFolder base;
    // The library runs for the test, so the stores the login opens stop before the process ends.
    Pelk_Client_Init(0, nullptr, nullptr, 0);
    ASSERT_EQ(Pelk_Client_UserLogin("admin", "tovek", 0, nullptr), 1);
    CSqlLogManager* manager = CSqlLogManager::instance();
    EXPECT_EQ(manager->databaseFile(), base.FilePath("data/users/admin/logs.db"));
    EXPECT_EQ(manager->addLog(Record(PELK_LOG_OPERATION, 1, kStart)), 1);
    CSqlLogManager::release();
    EXPECT_EQ(Count(base.FilePath("data/users/admin/logs.db"), "select count(*) from operateLogInfo"), 1);
    Pelk_Client_UnInit();
}
