// The record settings window against the library: Apply for "All" (64 plans through the real
// library into the user's storage.db, and the storage settings) as a ratio to the same 64 rows
// written by hand in one QtSql transaction in the same run; and one show of each page that
// lists the machine's volumes, over the real volumes.
#include "recordplan/CRecordPlanDiskSetWidget.h"
#include "recordplan/CRecordSettings.h"
#include "ground/CAppPaths.h"
#include "ground/CGlobalLogic.h"
#include "ground/CSqlLogManager.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Milliseconds, used for two waits: the log writer's drain inside LoginRows and main's polling of
// LoginRows. One call can block this long by itself, so the two bounds can add up.
constexpr int kWaitMs = 60000;

// Gives the number of operateLogInfo rows with SubLogType 1, or -1 when there is no manager, the
// writer does not drain in time, or the file cannot be opened or queried. Since -1 also fails
// main's test for at least one row, an early failure just means another try.
int LoginRows()
{
    CSqlLogManager* logs = CSqlLogManager::instance();
    if (!logs || !logs->waitUntilWritten(kWaitMs))
        return -1;
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-logs"));
        db.setDatabaseName(logs->databaseFile());
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("SELECT COUNT(*) FROM operateLogInfo WHERE SubLogType = 1"))
            && query.next())
            rows = query.value(0).toInt();
    }
    // The block above has ended, so the query and the connection handle are gone; Qt warns about a
    // connection still in use if it is removed while they live.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-logs"));
    return rows;
}

// 64 plan rows in one transaction, the way a store that batches them would write.
double HandWrittenNs(const QString& file)
{
    QElapsedTimer clock;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-hand"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery query(db);
        // The file is kept between rounds, so the first round inserts its rows and later rounds
        // replace the same primary keys.
        query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Plan (Wnd INTEGER PRIMARY KEY,Enable INTEGER,"
                                  "DaysOfWeek INTEGER,Begin INTEGER,End INTEGER,bDaysWeek INTEGER,bMon INTEGER,"
                                  "bTue INTEGER,bWedn INTEGER,bThur INTEGER,bFri INTEGER,bSat INTEGER,bSun INTEGER)"));
        // Opening the file and creating the table stay outside the measured time; preparing,
        // inserting and committing are inside it.
        clock.start();
        db.transaction();
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO Plan VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"));
        for (int wnd = 0; wnd < CRecordSettings::kWindows; ++wnd) {
            const QVariantList values{wnd, 1, 1, 3600, 7200, 1, 1, 1, 1, 1, 1, 1, 1};
            for (int i = 0; i < values.size(); ++i)
                query.bindValue(i, values[i]);
            query.exec();
        }
        db.commit();
    }
    const double ns = static_cast<double>(clock.nsecsElapsed());
    QSqlDatabase::removeDatabase(QStringLiteral("bench-hand"));
    return ns;
}

void BM_ApplyAll(benchmark::State& state)
{
    CRecordSettings window(CGlobalLogic::instance());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window did not show");
        return;
    }
    window.windowList()->setCurrentIndex(0); // "All"
    QToolButton* apply = nullptr;
    // The button is found by its visible text, so the label must read exactly this; with several
    // matches the last one wins.
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->text() == QStringLiteral("Apply"))
            apply = button;
    QTemporaryDir hand;
    double applyNs = 0;
    double handNs = 0;
    int round = 0;
    for (auto _ : state) {
        // Each round applies a start time unlike the previous one: 01:00, then 01:01, up to 01:04
        // in the fifth. It is set before the clock starts, so the edit is not timed.
        window.findChild<QTimeEdit*>(QStringLiteral("m_teStart"))->setTime(QTime(1, 0, round++ % 60));
        QElapsedTimer clock;
        clock.start();
        // The click is delivered synchronously, so the clock covers what the button's handler does
        // before it returns, not work it defers.
        QTest::mouseClick(apply, Qt::LeftButton);
        applyNs += static_cast<double>(clock.nsecsElapsed());
        handNs += HandWrittenNs(hand.filePath(QStringLiteral("plans.db")));
    }
    state.counters["apply_ms"] = applyNs / state.iterations() / 1e6;
    state.counters["hand_ms"] = handNs / state.iterations() / 1e6;
    // The ratio of the sums equals the ratio of the means: 30 ms against 10 ms gives 3.
    state.counters["ratio"] = handNs > 0 ? applyNs / handNs : 0;
}
BENCHMARK(BM_ApplyAll)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_ShowRecordSettings(benchmark::State& state)
{
    for (auto _ : state) {
        CRecordSettings window(CGlobalLogic::instance()); // the volume boxes are made here
        window.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_ShowRecordSettings)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ShowDiskSet(benchmark::State& state)
{
    CRecordPlanDiskSetWidget page;
    for (auto _ : state) {
        page.show(); // the volumes are listed on every show
        QApplication::processEvents();
        state.PauseTiming();
        // Showing a visible widget does nothing, so the page is hidden, untimed, before the next
        // round.
        page.hide();
        state.ResumeTiming();
    }
    state.counters["volumes"] = page.model()->rowCount();
}
BENCHMARK(BM_ShowDiskSet)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir base;
    qputenv(CAppPaths::kBaseFolderVariable, base.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (!facade || facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) != 1) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    // The login's load pass must be over before plans are written.
    if (!QTest::qWaitFor([] { return LoginRows() >= 1; }, kWaitMs)) {
        std::fprintf(stderr, "the user's data did not load\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CGlobalLogic::destroyInstance();
    return 0;
}
