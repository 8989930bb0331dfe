// logs.db under load: an alarm storm of 100 000 records queued at full speed (records written
// per second, records the queue's bound dropped), and the log window's page query on page 1 and
// pages 1 to 20 and 1 to 700 against a hand-written keyset page query on the same file, as a
// ratio of the median page times.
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
