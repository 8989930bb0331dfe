// logs.db under load: an alarm storm of 100 000 records queued at full speed (records written
// per second, records the queue's bound dropped), and the log window's page query on page 1 and
// page 700 against a hand-written indexed page query on the same file, as a ratio.
#include "ground/CSqlLogManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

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

// The manager's page query reached by paging forward to `page`; the time of that last request.
double ManagerPageNs(int page)
{
    CSqlLogManager manager(TheStormFile().file());
    const QDateTime end = kStart.addDays(10);
    manager.queryLogInfo(kPageSize, kStart, end, PELK_LOG_ALARM, 0, 0);
    for (int next = 2; next < page; ++next)
        manager.queryLogInfo(kPageSize, kStart, end, PELK_LOG_ALARM, 0, 2);
    QElapsedTimer clock;
    clock.start();
    manager.queryLogInfo(kPageSize, kStart, end, PELK_LOG_ALARM, 0, page == 1 ? 0 : 2);
    return static_cast<double>(clock.nsecsElapsed());
}

// The same page by hand: rows after the previous page's last id, through the primary key.
double HandPageNs(int page)
{
    double ns = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-hand");
        db.setDatabaseName(TheStormFile().file());
        db.open();
        QElapsedTimer clock;
        clock.start();
        QSqlQuery query(db);
        query.prepare("select id,time,DeviceID,ChannelID,LogType,SubLogType,Info,Status from alarmLogInfo "
                      "where id > :after order by id limit :n");
        query.bindValue(":after", (page - 1) * kPageSize);
        query.bindValue(":n", kPageSize);
        query.exec();
        int rows = 0;
        while (query.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
        ns = static_cast<double>(clock.nsecsElapsed());
    }
    QSqlDatabase::removeDatabase("bench-hand");
    return ns;
}

void BM_PageQuery(benchmark::State& state)
{
    const int page = static_cast<int>(state.range(0));
    double manager = 0;
    double hand = 0;
    for (auto _ : state) {
        manager = ManagerPageNs(page);
        hand = HandPageNs(page);
    }
    state.counters["manager_us"] = manager / 1000;
    state.counters["hand_us"] = hand / 1000;
    state.counters["ratio"] = hand > 0 ? manager / hand : 0;
}
BENCHMARK(BM_PageQuery)->Arg(1)->Arg(700)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
