// A configuration page as the operator waits for it, against the simulated device: from the
// page's show to the page enabled with its block, and from Apply to the save result, for ids 45
// (motion, 2.7 kB), 48 (alarm inputs, 166 kB) and 39 (encoding, 3.9 MB), each as a ratio to the
// bare facade round trip of the same id in the same run (a read into a buffer of the caller's, a
// write from one). The page's cost over the bare trip is the window's own buffer, the copy into
// the page's block and its widgets; id 39 has no widgets in its bench page, so its ratio is the
// cost of the window's buffer and the copy alone, at the largest block a page holds.
//
// Every case also reports how busy the GUI thread was: its CPU time against the wall time, and
// the worst lateness of a 10 ms timer ticking through the case (what an operator sees as a
// stalled window). The waits process events as they come and never sleep, so a trip is timed to
// its answer rather than to the next poll.
#include "deviceconfig/framework/CAlarmInputConfig.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/framework/CVDMotionDetect.h"
#include "deviceconfig/framework/CVideoDetectConfig.h"
#include "deviceconfig/framework/ConfigIdSizes.h"
#include "liveview/CDeviceTreeWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/COrvaneAppControl.h"
#include "ground/CAppControl.h"
#include "ground/CGlobalLogic.h"

#include "CDeviceSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QPair>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

namespace {

constexpr int kWaitMs = 60000;

constexpr int kEncodeId = 39;

// The smallest page of the encoding block: it holds the block and nothing else.
class CBenchEncodePage : public CConfigPageBase
{
public:
    CBenchEncodePage() { setConfigBuffer<char>(kEncodeId, nullptr, cfg::blockSize(kEncodeId)); }

    void onUpdateConfig(int nType, long lDeviceID, int nChannel, char* pConfig) override
    {
        if (!acceptReply(nType, lDeviceID, nChannel, pConfig))
            return;
        CConfigPageBase::onUpdateConfig(nType, lDeviceID, nChannel, pConfig);
    }
};

struct World {
    std::unique_ptr<QTemporaryDir> base = std::make_unique<QTemporaryDir>();
    std::unique_ptr<CDeviceSimulator> sim;
    CDeviceConfigWidget* window = nullptr;
    CBenchEncodePage* encodePage = nullptr; // owned by the window's stack
    long device = 0;
    bool ready = false;
};

// Runs the GUI thread's events until `done` holds or kWaitMs pass. Blocks in the event loop
// between events instead of sleeping, so the answer is seen the moment it is delivered.
template <typename Done>
bool waitUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake; // bounds each blocking wait, so the deadline is checked even when nothing comes
    wake.start(100);
    while (!done()) {
        if (clock.elapsed() > kWaitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The GUI thread's load over a case: CPU time against wall time, and a 10 ms tick's lateness.
class GuiLoad
{
public:
    GuiLoad()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 late = m_sinceTick.nsecsElapsed() - kTickNs;
            m_worstLateNs = qMax(m_worstLateNs, late);
            m_sinceTick.restart();
        });
    }

    void start()
    {
        m_cpu = threadCpuSeconds();
        m_wall.start();
        m_sinceTick.start();
        m_tick.start(static_cast<int>(kTickNs / 1000000));
    }

    // Stops and reports: gui_busy (CPU / wall), gui_ms (CPU per iteration), tick_late_ms.
    double stop(benchmark::State& state)
    {
        m_tick.stop();
        const double wall = m_wall.nsecsElapsed() / 1e9;
        const double cpu = threadCpuSeconds() - m_cpu;
        const double iterations = static_cast<double>(qMax<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["gui_busy"] = wall > 0 ? cpu / wall : 0;
        state.counters["gui_ms"] = cpu * 1e3 / iterations;
        state.counters["tick_late_ms"] = m_worstLateNs / 1e6;
        return wall / iterations;
    }

private:
    static constexpr qint64 kTickNs = 10000000;
    QTimer m_tick;
    QElapsedTimer m_wall;
    QElapsedTimer m_sinceTick;
    double m_cpu = 0;
    qint64 m_worstLateNs = 0;
};

int readExtra(int id)
{
    return id == 48 ? 0 : -1;
}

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
    if (id == kEncodeId) {
        w.window->stack()->setCurrentWidget(w.encodePage);
        return w.encodePage;
    }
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
    const int size = cfg::blockSize(id);
    QByteArray block(size, '\0');
    // Only this id's answers count: the encoding read is followed by other notes of its own.
    bool answered = false;
    const QMetaObject::Connection onRead = QObject::connect(
        facade, &CGlobalLogic::deviceConfigUpdated,
        [&](long, int, int configId, const char*, int, int) { answered = answered || configId == id; });
    const QMetaObject::Connection onSaved =
        QObject::connect(facade, &CGlobalLogic::deviceConfigSaved,
                         [&](long, int, int configId, int) { answered = answered || configId == id; });
    facade->getDeviceConfig(static_cast<int>(w.device), 0, id, block.data(), size, readExtra(id));
    if (!waitUntil([&] { return answered; })) {
        state.SkipWithError("no reply");
    } else {
        GuiLoad load;
        load.start();
        for (auto _ : state) {
            answered = false;
            if (write)
                facade->setDeviceConfig(static_cast<int>(w.device), 0, id, block.data(), size);
            else
                facade->getDeviceConfig(static_cast<int>(w.device), 0, id, block.data(), size, readExtra(id));
            if (!waitUntil([&] { return answered; })) {
                state.SkipWithError(write ? "no save result" : "no reply");
                break;
            }
        }
        bareSeconds()[{id, write}] = load.stop(state);
    }
    QObject::disconnect(onRead);
    QObject::disconnect(onSaved);
}

void pageTrip(benchmark::State& state, int id, bool write)
{
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no simulated device");
        return;
    }
    CConfigPageBase* page = pageOf(id);
    if (!waitUntil([&] { return page->isEnabled() && page->blockLoaded(); })) {
        state.SkipWithError("the page was not filled");
        return;
    }
    GuiLoad load;
    load.start();
    for (auto _ : state) {
        if (write) {
            QSignalSpy result(w.window, &CDeviceConfigWidget::notifySaveConfigResult);
            page->onSaveConfig();
            if (!waitUntil([&] { return !result.isEmpty(); })) {
                state.SkipWithError("no save result");
                break;
            }
        } else {
            page->hide();
            page->show();
            if (!waitUntil([&] { return page->isEnabled() && page->blockLoaded(); })) {
                state.SkipWithError("the page was not filled");
                break;
            }
        }
    }
    const double seconds = load.stop(state);
    const double bare = bareSeconds().value({id, write});
    if (bare > 0)
        state.counters["ratio"] = seconds / bare; // goal: at most 1.3
}

void BM_BareRead45(benchmark::State& state)
{
    bareTrip(state, 45, false);
}
void BM_PageShow45(benchmark::State& state)
{
    pageTrip(state, 45, false);
}
void BM_BareWrite45(benchmark::State& state)
{
    bareTrip(state, 45, true);
}
void BM_PageApply45(benchmark::State& state)
{
    pageTrip(state, 45, true);
}
void BM_BareRead48(benchmark::State& state)
{
    bareTrip(state, 48, false);
}
void BM_PageShow48(benchmark::State& state)
{
    pageTrip(state, 48, false);
}
void BM_BareWrite48(benchmark::State& state)
{
    bareTrip(state, 48, true);
}
void BM_PageApply48(benchmark::State& state)
{
    pageTrip(state, 48, true);
}
void BM_BareRead39(benchmark::State& state)
{
    bareTrip(state, kEncodeId, false);
}
void BM_PageShow39(benchmark::State& state)
{
    pageTrip(state, kEncodeId, false);
}
void BM_BareWrite39(benchmark::State& state)
{
    bareTrip(state, kEncodeId, true);
}
void BM_PageApply39(benchmark::State& state)
{
    pageTrip(state, kEncodeId, true);
}

BENCHMARK(BM_BareRead45)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageShow45)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWrite45)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageApply45)->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRead48)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageShow48)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWrite48)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageApply48)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareRead39)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageShow39)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWrite39)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageApply39)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    World& w = world();
    qputenv("ORVANE_HOME", w.base->path().toUtf8());
    QApplication app(argc, argv);
    // The Device Config window is built as the program builds it, without its start-up.
    COrvaneAppControl roof;
    const CAppControl::CScope installed(&roof);
    benchmark::Initialize(&argc, argv);
    w.sim = std::make_unique<CDeviceSimulator>();
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (w.sim->Start() && facade
        && facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) == 1) {
        QSignalSpy connected(facade, &CGlobalLogic::deviceConnected);
        w.device =
            facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), w.sim->Port(), QString(), QStringLiteral("admin"),
                              QStringLiteral("admin"), QStringLiteral("Bench"), 0, true);
        w.window = qobject_cast<CDeviceConfigWidget*>(
            CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
        if (w.device > 0 && w.window && QTest::qWaitFor([&] { return !connected.isEmpty(); }, kWaitMs)) {
            w.encodePage = new CBenchEncodePage;
            w.window->stack()->addWidget(w.encodePage);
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
