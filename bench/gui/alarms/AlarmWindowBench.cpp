// The alarm information window, shown, over a long alarm list (30 000 and 90 000 rows, the
// limits the settings page offers): the time of 1 000 alarms arriving at full speed, of "process
// all" through the counter button and of "Clear List", each step timed once on its own, with
// the GUI thread's lateness on a 10 ms timer meanwhile (p99) and the resident memory per
// 10 000 rows. Goal: each step under 1 s at 90 000 rows.
#include "alarms/CAlarmInfoWidget.h"
#include "ground/CAppSettings.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CModelManager.h"
#include "widgets/CAlarmListModel.h"
#include "widgets/ItemRoles.h"
#include "../../common/ResidentMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kArrivals = 1000;

struct World {
    std::unique_ptr<QTemporaryDir> base = std::make_unique<QTemporaryDir>();
    CModelManager* manager = nullptr;
    std::unique_ptr<CAlarmInfoWidget> window;
    bool ready = false;
    // Resident memory with the window shown over an empty list.
    long emptyKb = 0;
};

World& world()
{
    static World instance;
    return instance;
}

Pelk_LogInfo alarm(int i)
{
    Pelk_LogInfo info;
    info.LogType = PELK_LOG_ALARM;
    info.SubLogType = i % 2 == 0 ? PELK_ALARM_MOTION : PELK_ALARM_INPUT;
    info.year = 2026;
    info.month = 3;
    info.day = 14;
    info.hour = (i / 3600) % 24;
    info.minute = (i / 60) % 60;
    info.second = i % 60;
    info.ChannelID = i % 16;
    info.Status = i % 2;
    return info;
}

QStandardItemModel* alarms()
{
    return world().manager->model(ModelNo::AlarmList);
}

// How late a 10 ms timer fires on the GUI thread while a step runs.
class LatenessProbe
{
public:
    LatenessProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_late.push_back(std::max<qint64>(0, m_clock.restart() - 10)); });
        m_clock.start();
        m_timer.start();
    }
    double p99Ms()
    {
        m_timer.stop();
        m_late.push_back(std::max<qint64>(0, m_clock.elapsed() - 10));
        std::sort(m_late.begin(), m_late.end());
        return static_cast<double>(m_late[std::min(m_late.size() - 1, m_late.size() * 99 / 100)]);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    std::vector<qint64> m_late;
};

// Fills the list to `rows` before a step; not timed.
void fill(int rows)
{
    CModelManager* manager = world().manager;
    manager->alarms()->onClearList();
    for (int i = 0; i < rows; ++i)
        manager->alarms()->onAlarmInfo(alarm(i));
    QApplication::processEvents();
}

// One step over a list filled to `filled` rows: `act` is timed, with the timer's lateness.
template <typename Act>
void runStep(benchmark::State& state, int filled, Act act)
{
    if (!world().ready) {
        state.SkipWithError("the library did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        fill(filled);
        // Freed rows stay with the allocator, so the list's memory is measured against the start.
        state.counters["rss_kb_per_10000"] =
            filled > 0 ? static_cast<double>(benchmem::residentKilobytes() - world().emptyKb) * 10000.0 / filled : 0.0;
        state.ResumeTiming();
        LatenessProbe probe;
        QElapsedTimer clock;
        clock.start();
        act();
        QApplication::processEvents();
        state.counters["ms"] = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.counters["late_p99_ms"] = probe.p99Ms();
    }
}

void BM_AlarmsArrive(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    runStep(state, rows - kArrivals, [rows] {
        // As the facade's signal brings them: queued to the GUI thread, one call each.
        for (int i = 0; i < kArrivals; ++i)
            QMetaObject::invokeMethod(world().manager, "onAlarmInfo", Qt::QueuedConnection,
                                      Q_ARG(Pelk_LogInfo, alarm(i)));
        while (alarms()->rowCount() < rows)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    });
}

void BM_ProcessAll(benchmark::State& state)
{
    runStep(state, static_cast<int>(state.range(0)),
            [] { QTest::mouseClick(world().window->countButton(), Qt::LeftButton); });
}

void BM_Clear(benchmark::State& state)
{
    runStep(state, static_cast<int>(state.range(0)),
            [] { QTest::mouseClick(world().window->clearButton(), Qt::LeftButton); });
}

BENCHMARK(BM_AlarmsArrive)->Arg(30000)->Arg(90000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessAll)->Arg(30000)->Arg(90000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clear)->Arg(30000)->Arg(90000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    World& w = world();
    qputenv("ORVANE_HOME", w.base->path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (facade && facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) == 1) {
        // The largest limit the settings page offers, so no list below it is cut.
        CAppSettings::setMaxAlarmInfoNum(90000);
        w.manager = CModelManager::instance();
        w.window = std::make_unique<CAlarmInfoWidget>(*CModelManager::instance()->alarms());
        w.window->resize(1200, 700);
        w.window->show();
        w.ready = QTest::qWaitForWindowExposed(w.window.get());
        w.emptyKb = benchmem::residentKilobytes();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.window.reset();
    CModelManager::destroyInstance();
    CGlobalLogic::destroyInstance();
    return 0;
}
