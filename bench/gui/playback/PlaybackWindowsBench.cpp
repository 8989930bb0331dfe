// Nine playback windows of the Playback window playing a day of device recordings of a simulated
// 9-channel recorder (the simulator runs as its own process) for 20 s: this process's CPU time
// per window-second, beside the CPU time per window-second of libavcodec decoding the same files
// alone in the same run (one decoder thread, as the player decodes).
//
// Counters: playback_cpu_per_wnd_s and avcodec_cpu_per_wnd_s in CPU seconds per window-second,
// ratio = playback / avcodec (goal at most 1.5).
#include "liveview/CDisplayWidget.h"
#include "liveview/CVideoWidget.h"
#include "liveview/CVideoWnd.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CPlaybackSearchDevice.h"
#include "playback/CPlaybackWidget.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CModelManager.h"

#include "../common/DecodeCpuBench.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWindows = 9;
constexpr int kFirstWindow = 256;
constexpr int kMeasureSeconds = 20;
constexpr int kFrameRate = 25;
const QDate kDay(2026, 3, 14);

struct Rig {
    QTemporaryDir home;
    QProcess simulator;
    int device = 0;
    std::unique_ptr<CPlaybackWidget> window;
    CSimMedia media;
    QString error;

    bool start()
    {
        if (!home.isValid())
            return fail(QStringLiteral("no temporary folder"));
        qputenv("ORVANE_HOME", home.path().toUtf8());
        const quint16 port = decodebench::startSimulator(simulator,
                                                         {QStringLiteral("--channels"), QString::number(kWindows),
                                                          QStringLiteral("--fps"), QString::number(kFrameRate),
                                                          QStringLiteral("--record-date"), kDay.toString(Qt::ISODate)});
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
                                   QStringLiteral("admin"), QStringLiteral("Recorder 9"), 0, true);
        if (device <= 0 || !QTest::qWaitFor([&] { return !connected.isEmpty(); }, 60000))
            return fail(QStringLiteral("the recorder did not connect"));
        window = std::make_unique<CPlaybackWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                                   nullptr, kFirstWindow);
        window->resize(1600, 900);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return fail(QStringLiteral("the window was not shown"));
        window->display()->changeWindowMode(kWindows);
        return searchDay();
    }
    // The day of every channel through the device pane, one time-view row each.
    bool searchDay()
    {
        window->searchTabs()->setCurrentIndex(1);
        CPlaybackSearchDevice* pane = window->devicePane();
        pane->beginEdit()->setDateTime(QDateTime(kDay, QTime(0, 0)));
        pane->endEdit()->setDateTime(QDateTime(kDay, QTime(23, 59, 59)));
        window->onSearchRecord_CloseAllPlayBack();
        for (int channel = 0; channel < kWindows; ++channel)
            pane->onGetedSearchedChannel(device, channel);
        CPlaybackRecordTime* time = window->timeView();
        const bool found = QTest::qWaitFor(
            [&] {
                if (time->lastRow() != kWindows - 1)
                    return false;
                for (int row = 0; row < kWindows; ++row)
                    if (time->rowRecords(row).size() < kMeasureSeconds + 10)
                        return false;
                return true;
            },
            60000);
        return found ? true : fail(QStringLiteral("the search did not find every channel's files"));
    }
    bool fail(const QString& why)
    {
        error = why;
        return false;
    }
    bool allPlaying() const
    {
        CVideoWnd* grid = window->display()->videoWnd();
        for (int i = 0; i < kWindows; ++i) {
            const CVideoWidget* tile = grid->wndWidget(grid->wndHandleAt(i));
            if (!tile || !tile->isPlaying())
                return false;
        }
        return true;
    }
    ~Rig()
    {
        if (window) {
            for (int wnd = kFirstWindow; wnd < kFirstWindow + kWindows; ++wnd)
                CGlobalLogic::instance()->stopPlayback(wnd);
        }
        window.reset();
        CModelManager::destroyInstance();
        CGlobalLogic::destroyInstance();
        simulator.kill();
        simulator.waitForFinished(10000);
    }
};

Rig* g_rig = nullptr;

// The simulator's files begin every 5 minutes through the day; each holds the first 25, 30, 35
// or 40 frames of the main loop in turn.
constexpr int kFileSpacingSeconds = 300;
int framesOfFile(int index)
{
    return kFrameRate + (index % 4) * 5;
}

// The frames of files [first, last] of a row, as a window plays them, at most `frames` of them.
double decodeFilesAlone(int first, int last, size_t frames)
{
    std::vector<size_t> order;
    for (int file = first; file <= last && order.size() < frames; ++file)
        for (int f = 0; f < framesOfFile(file) && order.size() < frames; ++f)
            order.push_back(static_cast<size_t>(f));
    return decodebench::decodeAloneCpuSeconds(g_rig->media.Stream(0), order.size(), [&](size_t i) { return order[i]; });
}

void BM_NinePlaybackWindows(benchmark::State& state)
{
    if (!g_rig) {
        state.SkipWithError("no rig");
        return;
    }
    CPlaybackWidget* window = g_rig->window.get();
    for (auto _ : state) {
        for (int row = 0; row < kWindows; ++row)
            window->onPlaybackRecordsByTime(row, window->timeView()->rowRecords(row), QDateTime());
        if (!QTest::qWaitFor([&] { return g_rig->allPlaying(); }, 60000)) {
            state.SkipWithError("the windows did not all play");
            return;
        }
        QTest::qWait(3000); // pictures flowing in every window

        // Which file each window shows at the start and at the end of the measurement, from
        // the times the windows report, to decode the very files they played.
        const qint64 dayStart = QDateTime(kDay, QTime(0, 0)).toSecsSinceEpoch();
        std::vector<int> firstFile(kWindows, -1);
        std::vector<int> lastFile(kWindows, -1);
        const QMetaObject::Connection progress =
            QObject::connect(CGlobalLogic::instance(), &CGlobalLogic::playbackTimePos, [&](long wnd, long, long time) {
                const long row = wnd - kFirstWindow;
                if (row < 0 || row >= kWindows || time < dayStart)
                    return;
                const int file = static_cast<int>((time - dayStart) / kFileSpacingSeconds);
                if (firstFile[static_cast<size_t>(row)] < 0)
                    firstFile[static_cast<size_t>(row)] = file;
                lastFile[static_cast<size_t>(row)] = file;
            });
        QElapsedTimer clock;
        const double cpuBefore = decodebench::processCpuSeconds();
        clock.start();
        // A real event loop that sleeps while nothing happens, as the program's does.
        QEventLoop loop;
        QTimer::singleShot(kMeasureSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        const double playbackCpu = decodebench::processCpuSeconds() - cpuBefore;
        const bool stillPlaying = g_rig->allPlaying();
        QObject::disconnect(progress);

        // Without reports, the frames of real-time play from the first file.
        const size_t realTimeFrames = static_cast<size_t>(seconds * kFrameRate);
        double alone = 0;
        double files = 0;
        for (size_t row = 0; row < kWindows; ++row) {
            const bool reported = firstFile[row] >= 0;
            const int first = reported ? firstFile[row] : 0;
            const int last = reported ? lastFile[row] : 1000000;
            files += reported ? last - first + 1 : 0;
            alone += decodeFilesAlone(first, last, reported ? static_cast<size_t>(-1) : realTimeFrames);
        }

        const double windowSeconds = kWindows * seconds;
        state.counters["playback_cpu_per_wnd_s"] = playbackCpu / windowSeconds;
        state.counters["avcodec_cpu_per_wnd_s"] = alone / windowSeconds;
        state.counters["ratio"] = alone > 0 ? playbackCpu / alone : 0;
        state.counters["windows"] = kWindows;
        state.counters["files_per_wnd"] = files / kWindows;
        state.SetLabel(stillPlaying ? "all nine windows playing throughout" : "a window stopped before the end");
        state.SetIterationTime(seconds);
        for (int wnd = kFirstWindow; wnd < kFirstWindow + kWindows; ++wnd)
            CGlobalLogic::instance()->stopPlayback(wnd);
        [[maybe_unused]] const bool stopped = QTest::qWaitFor([&] { return !g_rig->allPlaying(); }, 30000);
    }
}
BENCHMARK(BM_NinePlaybackWindows)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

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
