// A configuration page as the operator waits for it, against the simulated device: from the
// page's show to the page enabled with its block, and from Apply to the save result, for ids 45
// (motion, 2.7 kB) and 48 (alarm inputs, 166 kB), each as a ratio to the bare facade round trip
// of the same id in the same run (a read into a buffer of the caller's, a write from one). The
// page's cost over the bare trip is its own buffer, the copy into its block and its widgets.
#include "deviceconfig/framework/CAlarmInputConfig.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/CVDMotionDetect.h"
#include "deviceconfig/framework/CVideoDetectConfig.h"
#include "liveview/CDeviceTreeWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/CGlobalLogic.h"

#include "CDeviceSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QPair>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWaitMs = 60000;

struct World {
    std::unique_ptr<QTemporaryDir> base = std::make_unique<QTemporaryDir>();
    std::unique_ptr<CDeviceSimulator> sim;
    CDeviceConfigWidget* window = nullptr;
    long device = 0;
    bool ready = false;
};

// Seconds per bare trip, by id and direction, for the pages' ratios.
QMap<QPair<int, bool>, double>& bareSeconds()
{
    static QMap<QPair<int, bool>, double> seconds;
    return seconds;
}

World& world()
{
    static World w;
    return w;
}

CConfigPageBase* pageOf(int id)
{
    World& w = world();
    if (id == 48) {
        w.window->onFunctionSelected(24);
        return qobject_cast<CConfigPageBase*>(w.window->pageOf(24));
    }
    w.window->onFunctionSelected(23);
    auto* detect = qobject_cast<CVideoDetectConfig*>(w.window->pageOf(23));
    detect->tabs()->setCurrentWidget(detect->motionPage());
    return detect->motionPage();
}

// Seconds for the bare read and write of `id` through the facade.
void bareTrip(benchmark::State& state, int id, bool write)
{
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no simulated device");
        return;
    }
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int size = id == 48 ? 166432 : 2720;
    QByteArray block(size, '\0');
    QSignalSpy read(facade, &CGlobalLogic::deviceConfigUpdated);
    facade->getDeviceConfig(static_cast<int>(w.device), 0, id, block.data(), size, id == 48 ? 0 : -1);
    if (!QTest::qWaitFor([&] { return !read.isEmpty(); }, kWaitMs)) {
        state.SkipWithError("no reply");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (write) {
            QSignalSpy saved(facade, &CGlobalLogic::deviceConfigSaved);
            facade->setDeviceConfig(static_cast<int>(w.device), 0, id, block.data(), size);
            if (!QTest::qWaitFor([&] { return !saved.isEmpty(); }, kWaitMs))
                state.SkipWithError("no save result");
        } else {
            read.clear();
            facade->getDeviceConfig(static_cast<int>(w.device), 0, id, block.data(), size, id == 48 ? 0 : -1);
            if (!QTest::qWaitFor([&] { return !read.isEmpty(); }, kWaitMs))
                state.SkipWithError("no reply");
        }
    }
    bareSeconds()[{id, write}] = clock.nsecsElapsed() / 1e9 / static_cast<double>(state.iterations());
}

void pageTrip(benchmark::State& state, int id, bool write)
{
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no simulated device");
        return;
    }
    CConfigPageBase* page = pageOf(id);
    if (!QTest::qWaitFor([&] { return page->isEnabled() && page->blockLoaded(); }, kWaitMs)) {
        state.SkipWithError("the page was not filled");
        return;
    }
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        if (write) {
            QSignalSpy result(w.window, &CDeviceConfigWidget::notifySaveConfigResult);
            page->onSaveConfig();
            if (!QTest::qWaitFor([&] { return !result.isEmpty(); }, kWaitMs))
                state.SkipWithError("no save result");
        } else {
            page->hide();
            page->show();
            if (!QTest::qWaitFor([&] { return page->isEnabled() && page->blockLoaded(); }, kWaitMs))
                state.SkipWithError("the page was not filled");
        }
    }
    const double seconds = clock.nsecsElapsed() / 1e9 / static_cast<double>(state.iterations());
    const double bare = bareSeconds().value({id, write});
    if (bare > 0)
        state.counters["ratio"] = seconds / bare; // goal: at most 1.3
}

void BM_BareRead45(benchmark::State& state) { bareTrip(state, 45, false); }
void BM_PageShow45(benchmark::State& state) { pageTrip(state, 45, false); }
void BM_BareWrite45(benchmark::State& state) { bareTrip(state, 45, true); }
void BM_PageApply45(benchmark::State& state) { pageTrip(state, 45, true); }
void BM_BareRead48(benchmark::State& state) { bareTrip(state, 48, false); }
void BM_PageShow48(benchmark::State& state) { pageTrip(state, 48, false); }
void BM_BareWrite48(benchmark::State& state) { bareTrip(state, 48, true); }
void BM_PageApply48(benchmark::State& state) { pageTrip(state, 48, true); }

BENCHMARK(BM_BareRead45)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageShow45)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWrite45)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageApply45)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRead48)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageShow48)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWrite48)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageApply48)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    World& w = world();
    qputenv("ORVANE_HOME", w.base->path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    w.sim = std::make_unique<CDeviceSimulator>();
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (w.sim->Start() && facade && facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) == 1) {
        QSignalSpy connected(facade, &CGlobalLogic::deviceConnected);
        w.device = facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), w.sim->Port(), QString(), QStringLiteral("admin"),
                                     QStringLiteral("admin"), QStringLiteral("Bench"), 0, true);
        w.window = qobject_cast<CDeviceConfigWidget*>(
            CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
        if (w.device > 0 && w.window && QTest::qWaitFor([&] { return !connected.isEmpty(); }, kWaitMs)) {
            w.window->resize(1200, 760);
            w.window->show();
            emit w.window->tree()->channelClicked(w.device, 0);
            w.ready = QTest::qWaitFor([&] { return w.window->panel()->isEnabled(); }, kWaitMs);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CFuncWidgetManager::destroyInstance();
    w.sim.reset();
    CGlobalLogic::destroyInstance();
    return 0;
}
