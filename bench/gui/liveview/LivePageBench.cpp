// A live-view page showing 16 and then 64 channels of a simulated 64-channel recorder (the
// simulator runs as its own process) for 20 s each: this process's CPU time per channel-second,
// beside the CPU time per channel-second of libavcodec decoding the same streams alone (the
// simulator's own encoded loops, one decoder thread each, as the player decodes), and how late
// a 10 ms timer of the GUI thread fires meanwhile.
//
// Counters: page_cpu_per_ch_s and avcodec_cpu_per_ch_s in CPU seconds per channel-second,
// ratio = page / avcodec (goal below 1.5), gui_late_p99_ms and gui_late_max_ms.
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CDisplayWidget.h"
#include "liveview/CRealPlayWidget.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CModelManager.h"

#include "../common/DecodeCpuBench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kChannels = 64;
constexpr int kMeasureSeconds = 20;
constexpr int kFrameRate = 25;

// What the benchmarks share: the simulator, the logged-in facade with the recorder, the page.
struct Rig
{
    QTemporaryDir home;
    QProcess simulator;
    int device = 0;
    std::unique_ptr<CRealPlayWidget> page;
    CSimMedia media;
    QString error;

    bool start()
    {
        if (!home.isValid())
            return fail(QStringLiteral("no temporary folder"));
        qputenv("ORVANE_HOME", home.path().toUtf8());
        const quint16 port = decodebench::startSimulator(
            simulator, {QStringLiteral("--channels"), QString::number(kChannels), QStringLiteral("--fps"),
                        QString::number(kFrameRate)});
        if (port == 0)
            return fail(QStringLiteral("devicesim did not start"));
        if (!media.Prepare(false, kFrameRate, error))
            return false;

        CGlobalLogic* facade = CGlobalLogic::instance();
        if (facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) != 1)
            return fail(QStringLiteral("login refused"));
        CModelManager::instance();
        QSignalSpy connected(facade, &CGlobalLogic::deviceConnected);
        device = facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), port, QString(), QStringLiteral("admin"),
                                   QStringLiteral("admin"), QStringLiteral("Recorder 64"), 0, true);
        if (device <= 0 || !QTest::qWaitFor([&] { return !connected.isEmpty(); }, 60000))
            return fail(QStringLiteral("the recorder did not connect"));
        page = std::make_unique<CRealPlayWidget>(nullptr, 0);
        page->resize(1600, 900);
        page->show();
        return QTest::qWaitForWindowExposed(page.get());
    }
    bool fail(const QString& why)
    {
        error = why;
        return false;
    }
    bool allPlaying(int tiles) const
    {
        CVideoWnd* grid = page->displayWidget()->videoWnd();
        for (int i = 0; i < tiles; ++i) {
            const CVideoWidget* tile = grid->wndWidget(grid->wndHandleAt(i));
            if (!tile || !tile->isPlaying())
                return false;
        }
        return true;
    }
    ~Rig()
    {
        page.reset();
        CModelManager::destroyInstance();
        CGlobalLogic::destroyInstance();
        simulator.kill();
        simulator.waitForFinished(10000);
    }
};

Rig* g_rig = nullptr;

void BM_LivePage(benchmark::State& state)
{
    const int tiles = static_cast<int>(state.range(0));
    const int stream = static_cast<int>(state.range(1));
    if (!g_rig) {
        state.SkipWithError("no rig");
        return;
    }
    CRealPlayWidget* page = g_rig->page.get();
    CGlobalLogic* facade = CGlobalLogic::instance();
    for (auto _ : state) {
        emit page->emitChangeWindowMode(tiles);
        page->displayWidget()->videoWnd()->SetActiveWnd(0);
        page->setActiveWindow(0);
        emit page->deviceTree()->playDevice(g_rig->device, stream);
        if (!QTest::qWaitFor([&] { return g_rig->allPlaying(tiles); }, 60000)) {
            state.SkipWithError("the tiles did not all play");
            return;
        }
        QTest::qWait(3000); // pictures flowing in every tile

        std::vector<double> lateMs;
        lateMs.reserve(kMeasureSeconds * 100 + 100);
        QElapsedTimer clock;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        qint64 last = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            lateMs.push_back(std::max(0.0, (now - last) / 1e6 - 10.0));
            last = now;
        });
        const double cpuBefore = decodebench::processCpuSeconds();
        clock.start();
        tick.start();
        // A real event loop that sleeps while nothing happens, as the program's does.
        QEventLoop loop;
        QTimer::singleShot(kMeasureSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        tick.stop();
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double pageCpu = decodebench::processCpuSeconds() - cpuBefore;

        const double channelSeconds = tiles * seconds;
        const double alone = decodebench::decodeAloneCpuSeconds(g_rig->media.Stream(stream),
                                                                 static_cast<size_t>(channelSeconds * kFrameRate));
        std::sort(lateMs.begin(), lateMs.end());
        const double p99 = lateMs.empty() ? 0 : lateMs[static_cast<size_t>(lateMs.size() * 0.99)];
        state.counters["page_cpu_per_ch_s"] = pageCpu / channelSeconds;
        state.counters["avcodec_cpu_per_ch_s"] = alone / channelSeconds;
        state.counters["ratio"] = alone > 0 ? pageCpu / alone : 0;
        state.counters["gui_late_p99_ms"] = p99;
        state.counters["gui_late_max_ms"] = lateMs.empty() ? 0 : lateMs.back();
        state.counters["ticks"] = static_cast<double>(lateMs.size());
        state.SetIterationTime(seconds);
        facade->stopPreviewAllChannels(g_rig->device);
        [[maybe_unused]] const bool stopped = QTest::qWaitFor([&] { return !g_rig->allPlaying(1); }, 30000);
    }
}

// 16 tiles of main streams (352 x 288), then 64 tiles of sub streams (176 x 144) as the tree's
// "OpenAll By Sub Stream" fills them.
BENCHMARK(BM_LivePage)->Args({16, 0})->Args({64, 1})->Args({64, 0})->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto rig = std::make_unique<Rig>();
    if (!rig->start()) {
        std::fprintf(stderr, "set-up failed: %s\n", qPrintable(rig->error));
        return 1;
    }
    g_rig = rig.get();
    benchmark::RunSpecifiedBenchmarks();
    g_rig = nullptr;
    rig.reset();
    benchmark::Shutdown();
    return 0;
}
