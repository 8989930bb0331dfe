// Recording index: how many rows per second the recorder's insert indexes, and the record
// search of one channel's last day in an index of 100 000 rows (16 channels, 175-second files,
// about twelve days), timed against an anchor in the same run: the bare bounded query written by
// hand with its lower time bound, on a connection of its own, copying the same rows, with no look
// at the disk. Per round (ten searches each) the ratio store / anchor of the medians; the rounds'
// min/median/max.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include "base/util/TextUtils.h"
#include "exports/ClientLifecycle.h"
#include "storage/CStorageManager.h"

namespace {

constexpr int kChannels = 16;
constexpr int kIndexRows = 100000;
constexpr int kSpan = 175;
constexpr int kFirstStart = 1700000000;
constexpr int kSearchedChannel = 5;
constexpr int kInsertRows = 1000;

QString PathOf(const QString& folder, int channel, int n)
{
    return QStringLiteral("%1/%2/%3.avi").arg(folder).arg(channel).arg(n);
}

RecordFileItem Row(const QString& folder, int i)
{
    RecordFileItem item;
    item.DevID = 1;
    item.Channel = static_cast<uint8_t>(i % kChannels);
    item.Type = 4;
    item.StartTime = kFirstStart + (i / kChannels) * kSpan;
    item.EndTime = item.StartTime + kSpan;
    item.FileSize = 10240;
    CopyTextBounded(PathOf(folder, i % kChannels, i), item.FilePath);
    return item;
}

void BM_InsertRows(benchmark::State& state)
{
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        CStorageManager store(dir.path(), RecordPlans());
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kInsertRows; ++i)
            store.insertRecordFile(Row(dir.path(), i));
        // Rows count once a search finds them.
        QList<RecordFileItem> rows;
        store.queryRecordFilesByWnd(0, 0, INT32_MAX, rows);
        seconds += clock.nsecsElapsed() / 1e9;
    }
    state.counters["rows_per_s"] = seconds > 0 ? state.iterations() * kInsertRows / seconds : 0;
}
BENCHMARK(BM_InsertRows)->Unit(benchmark::kMillisecond)->Iterations(1);

// A store with 100 000 rows written in one transaction; the searched channel's files of the
// last day exist on disk, as the search reports only files that are there.
struct FullIndex {
    QTemporaryDir dir;
    std::unique_ptr<CStorageManager> store;
    int lastEnd = 0;

    FullIndex()
    {
        store = std::make_unique<CStorageManager>(dir.path(), RecordPlans());
        std::vector<QVariantList> rows;
        rows.reserve(kIndexRows);
        for (int i = 0; i < kIndexRows; ++i) {
            const RecordFileItem item = Row(dir.path(), i);
            rows.push_back({0, 1, item.Channel, 0, item.StartTime, item.EndTime, item.Type, item.FileSize,
                            QLatin1String(""), QString::fromUtf8(item.FilePath), 0});
            lastEnd = std::max(lastEnd, static_cast<int>(item.EndTime));
        }
        store->ExecBatch(
            QStringLiteral("INSERT INTO ManualRecord (Wnd,DevID,Channel,Date,StartTime,EndTime,Type,FileSize,"
                           "FileDriver,FilePath,Provider)VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
            rows);
        QDir().mkpath(QStringLiteral("%1/%2").arg(dir.path()).arg(kSearchedChannel));
        for (int i = kSearchedChannel; i < kIndexRows; i += kChannels) {
            const RecordFileItem item = Row(dir.path(), i);
            if (item.EndTime >= lastEnd - 86400) {
                QFile file(QString::fromUtf8(item.FilePath));
                file.open(QIODevice::WriteOnly);
            }
        }
    }
};

// The hand-written search: the lower bound is known here (every file lasts kSpan seconds).
// The rows are what the index holds; whether the files are there is not asked.
int AnchorSearch(QSqlDatabase& db, int64_t begin, int64_t end, QList<RecordFileItem>& out)
{
    out.clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM ManualRecord WHERE DevID=? AND Channel=? AND StartTime>=? AND "
                                 "StartTime<=? AND EndTime>=?"));
    for (const QVariant& v : QVariantList{1, kSearchedChannel, static_cast<qlonglong>(begin - kSpan),
                                          static_cast<qlonglong>(end), static_cast<qlonglong>(begin)})
        query.addBindValue(v);
    query.exec();
    while (query.next()) {
        RecordFileItem item;
        item.Wnd = static_cast<uint8_t>(query.value(1).toInt());
        item.DevID = static_cast<uint32_t>(query.value(2).toLongLong());
        item.Channel = static_cast<uint8_t>(query.value(3).toInt());
        item.StartTime = query.value(5).toInt();
        item.EndTime = query.value(6).toInt();
        item.Type = static_cast<uint8_t>(query.value(7).toInt());
        item.FileSize = query.value(8).toInt();
        CopyTextBounded(query.value(10).toString(), item.FilePath);
        item.Provider = query.value(11).toInt();
        out.append(item);
    }
    return static_cast<int>(out.size());
}

double MedianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void BM_SearchLastDay(benchmark::State& state)
{
    constexpr int kRounds = 7;
    constexpr int kPerRound = 10;
    FullIndex index;
    const int64_t end = index.lastEnd;
    const int64_t begin = end - 86400;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-anchor"));
    db.setDatabaseName(index.store->FilePath());
    db.open();
    std::vector<double> storeMs;
    std::vector<double> anchorMs;
    std::vector<double> ratios;
    int found = 0;
    int anchorFound = 0;
    QList<RecordFileItem> rows;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            std::vector<double> storeNs;
            std::vector<double> anchorNs;
            for (int i = 0; i < kPerRound; ++i) {
                QElapsedTimer clock;
                clock.start();
                found = index.store->queryRecordFilesByChannel(1, kSearchedChannel, begin, end, rows, 0);
                storeNs.push_back(static_cast<double>(clock.nsecsElapsed()));
                clock.restart();
                anchorFound = AnchorSearch(db, begin, end, rows);
                anchorNs.push_back(static_cast<double>(clock.nsecsElapsed()));
            }
            const double store = MedianOf(storeNs);
            const double anchor = MedianOf(anchorNs);
            storeMs.push_back(store / 1e6);
            anchorMs.push_back(anchor / 1e6);
            ratios.push_back(anchor > 0 ? store / anchor : 0);
        }
    }
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-anchor"));
    std::sort(ratios.begin(), ratios.end());
    state.counters["found"] = found;
    state.counters["anchor_found"] = anchorFound;
    state.counters["store_ms"] = MedianOf(storeMs);
    state.counters["anchor_ms"] = MedianOf(anchorMs);
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = MedianOf(ratios);
    state.counters["ratio_max"] = ratios.back();
}
BENCHMARK(BM_SearchLastDay)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
