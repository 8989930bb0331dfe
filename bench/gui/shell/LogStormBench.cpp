// logs.db under load: an alarm storm of 100 000 records queued at full speed (records written
// per second, records the queue's bound dropped), and the log window's page query on page 1 and
// pages 1 to 20 and 1 to 700 against a hand-written keyset page query on the same file, as a
// ratio of the median page times. Then the search of the last day in a long history (100 000
// and 300 000 rows, one every 30 seconds): the window's first pages of the day against a keyset
// query on an index (LogType, time) on the same file, per round the ratio of the median page
// times over several walks of those pages, over several rounds min/median/max.
#include "ground/CSqlLogManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kStorm = 100000;
constexpr int kPageSize = 128;
const QDateTime kStart(QDate(2024, 3, 1), QTime(0, 0, 0));

Pelk_LogInfo Alarm(int i)
{
    const QDateTime time = kStart.addSecs(i);
    Pelk_LogInfo record;
    record.LogType = PELK_LOG_ALARM;
    record.SubLogType = i % 5;
    record.year = time.date().year();
    record.month = time.date().month();
    record.day = time.date().day();
    record.hour = time.time().hour();
    record.minute = time.time().minute();
    record.second = time.time().second();
    record.DeviceID = i % 64;
    record.Status = 1;
    return record;
}

// One file with the storm's rows, shared by the page benchmarks.
struct StormFile {
    QTemporaryDir dir;
    QString file() const { return dir.filePath("logs.db"); }
};

StormFile& TheStormFile()
{
    static StormFile storm;
    return storm;
}

void BM_AlarmStorm(benchmark::State& state)
{
    uint64_t written = 0;
    uint64_t dropped = 0;
    double seconds = 0;
    for (auto _ : state) {
        QFile::remove(TheStormFile().file());
        QElapsedTimer clock;
        clock.start();
        {
            CSqlLogManager manager(TheStormFile().file());
            for (int i = 0; i < kStorm; ++i)
                manager.addLog(Alarm(i));
            manager.shutdown();
            written = manager.writtenCount();
            dropped = manager.droppedCount();
        }
        seconds = clock.nsecsElapsed() / 1e9;
    }
    state.counters["written"] = static_cast<double>(written);
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["written_per_s"] = written / seconds;
}
BENCHMARK(BM_AlarmStorm)->Iterations(1)->Unit(benchmark::kMillisecond);

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The manager's page queries while paging forward from the first page to `pages`: the time of
// each request, rows emitted included.
std::vector<double> ManagerPageNs(int pages)
{
    CSqlLogManager manager(TheStormFile().file());
    const QDateTime end = kStart.addDays(10);
    int rows = 0;
    QObject::connect(&manager, &CSqlLogManager::queryLogInfoResult, [&rows](Pelk_LogInfo) { ++rows; });
    std::vector<double> ns;
    for (int page = 1; page <= pages; ++page) {
        QElapsedTimer clock;
        clock.start();
        manager.queryLogInfo(kPageSize, kStart, end, PELK_LOG_ALARM, 0, page == 1 ? 0 : 2);
        ns.push_back(static_cast<double>(clock.nsecsElapsed()));
    }
    benchmark::DoNotOptimize(rows);
    return ns;
}

// The same pages by hand on one open connection: the rows after the previous page's last id,
// through the primary key, each row's values read.
std::vector<double> HandPageNs(int pages)
{
    std::vector<double> ns;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-hand");
        db.setDatabaseName(TheStormFile().file());
        db.open();
        int after = 0;
        for (int page = 1; page <= pages; ++page) {
            QElapsedTimer clock;
            clock.start();
            QSqlQuery query(db);
            query.prepare("select id,time,DeviceID,ChannelID,LogType,SubLogType,Info,Status from alarmLogInfo "
                          "where id > :after order by id limit :n");
            query.bindValue(":after", after);
            query.bindValue(":n", kPageSize);
            query.exec();
            // The page's rows are read, as the manager reads them to hand them on.
            while (query.next()) {
                after = query.value(0).toInt();
                for (int column = 1; column < 8; ++column)
                    benchmark::DoNotOptimize(query.value(column));
            }
            ns.push_back(static_cast<double>(clock.nsecsElapsed()));
        }
    }
    QSqlDatabase::removeDatabase("bench-hand");
    return ns;
}

void BM_PageQuery(benchmark::State& state)
{
    const int pages = static_cast<int>(state.range(0));
    std::vector<double> manager;
    std::vector<double> hand;
    for (auto _ : state) {
        manager = ManagerPageNs(pages);
        hand = HandPageNs(pages);
    }
    const double managerMedian = MedianOf(manager);
    const double handMedian = MedianOf(hand);
    state.counters["manager_us"] = managerMedian / 1000;
    state.counters["hand_us"] = handMedian / 1000;
    state.counters["last_manager_us"] = manager.back() / 1000;
    state.counters["last_hand_us"] = hand.back() / 1000;
    state.counters["ratio"] = handMedian > 0 ? managerMedian / handMedian : 0;
}
BENCHMARK(BM_PageQuery)->Arg(20)->Arg(700)->Iterations(1)->Unit(benchmark::kMillisecond);

// A history of `rows` alarm rows, one every 30 seconds, written straight into a file the
// manager created (as an older version left it: the manager adds its index when it opens).
struct LongHistory {
    QTemporaryDir dir;
    QDateTime last;
    QString file() const { return dir.filePath("logs.db"); }

    explicit LongHistory(int rows)
    {
        {
            CSqlLogManager create(file());
        }
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-history");
        db.setDatabaseName(file());
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare("insert into alarmLogInfo(time,DeviceID,ChannelID,LogType,SubLogType,Info,Status) "
                       "values(?,?,0,1,?,'',1)");
        for (int i = 0; i < rows; ++i) {
            last = kStart.addSecs(30LL * i);
            insert.addBindValue(last);
            insert.addBindValue(i % 64);
            insert.addBindValue(i % 5);
            insert.exec();
        }
        db.commit();
        // The anchor's own index on the stored text.
        QSqlQuery(db).exec("create index if not exists benchTypeTime on alarmLogInfo(LogType, time)");
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("bench-history");
    }
};

constexpr int kDayPages = 5;

// The manager's first pages of the last day (first page, then next pages).
std::vector<double> ManagerDayNs(CSqlLogManager& manager, const QDateTime& begin, const QDateTime& end)
{
    std::vector<double> ns;
    for (int page = 0; page < kDayPages; ++page) {
        QElapsedTimer clock;
        clock.start();
        manager.queryLogInfo(kPageSize, begin, end, PELK_LOG_ALARM, 0, page == 0 ? 0 : 2);
        ns.push_back(static_cast<double>(clock.nsecsElapsed()));
    }
    return ns;
}

// The same pages by hand: a keyset query on the index (LogType, time), each row's values read.
std::vector<double> KeysetDayNs(QSqlDatabase& db, const QDateTime& begin, const QDateTime& end)
{
    std::vector<double> ns;
    QString afterTime = begin.toString(Qt::ISODateWithMs);
    int afterId = -1;
    for (int page = 0; page < kDayPages; ++page) {
        QElapsedTimer clock;
        clock.start();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare("select id,time,DeviceID,ChannelID,LogType,SubLogType,Info,Status from alarmLogInfo "
                      "where LogType = 1 and time >= :from and time <= :end and (time > :after or id > :id) "
                      "order by time, id limit :n");
        query.bindValue(":from", afterTime);
        query.bindValue(":end", end.toString(Qt::ISODateWithMs));
        query.bindValue(":after", afterTime);
        query.bindValue(":id", afterId);
        query.bindValue(":n", kPageSize);
        query.exec();
        while (query.next()) {
            afterId = query.value(0).toInt();
            afterTime = query.value(1).toString();
            for (int column = 2; column < 8; ++column)
                benchmark::DoNotOptimize(query.value(column));
        }
        ns.push_back(static_cast<double>(clock.nsecsElapsed()));
    }
    return ns;
}

void BM_LastDaySearch(benchmark::State& state)
{
    constexpr int kRounds = 7;
    constexpr int kWalksPerRound = 5;
    LongHistory history(static_cast<int>(state.range(0)));
    const QDateTime end = history.last;
    const QDateTime begin = end.addDays(-1);
    std::vector<double> ratios;
    std::vector<double> managerMs;
    std::vector<double> keysetMs;
    int rows = 0;
    for (auto _ : state) {
        CSqlLogManager manager(history.file());
        QObject::connect(&manager, &CSqlLogManager::queryLogInfoResult, [&rows](Pelk_LogInfo) { ++rows; });
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-keyset");
            db.setDatabaseName(history.file());
            db.open();
            for (int round = 0; round < kRounds; ++round) {
                // A round walks the pages several times, the manager's and the anchor's walks
                // one after the other, so that a moment of load on a shared machine moves
                // one walk of each rather than the round's whole figure.
                std::vector<double> minePages;
                std::vector<double> anchorPages;
                for (int walk = 0; walk < kWalksPerRound; ++walk) {
                    for (double ns : ManagerDayNs(manager, begin, end))
                        minePages.push_back(ns);
                    for (double ns : KeysetDayNs(db, begin, end))
                        anchorPages.push_back(ns);
                }
                const double mine = MedianOf(minePages);
                const double anchor = MedianOf(anchorPages);
                managerMs.push_back(mine / 1e6);
                keysetMs.push_back(anchor / 1e6);
                ratios.push_back(anchor > 0 ? mine / anchor : 0);
            }
        }
        QSqlDatabase::removeDatabase("bench-keyset");
    }
    benchmark::DoNotOptimize(rows);
    std::sort(ratios.begin(), ratios.end());
    state.counters["manager_ms"] = MedianOf(managerMs);
    state.counters["keyset_ms"] = MedianOf(keysetMs);
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = MedianOf(ratios);
    state.counters["ratio_max"] = ratios.back();
}
BENCHMARK(BM_LastDaySearch)->Arg(100000)->Arg(300000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
