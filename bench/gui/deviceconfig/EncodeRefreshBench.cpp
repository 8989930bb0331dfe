// The encode page of a 64-channel device as the operator changes the main resolution: from the
// pick until the main bit rates are answered and the extra stream's lists are rebuilt (with the
// questions that rebuild asks answered too), against the simulated device. Reported as a ratio
// to the same two questions (main stream, then extra stream) put to the bare bit-rate export in
// the same run, with the peak memory of the question copies the window keeps meanwhile (each
// question carries a copy of the 3.9 MB block until its answer).
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/general/CEncodeConfig.h"
#include "deviceconfig/general/CEncodeMediaConfig.h"
#include "deviceconfig/general/GeneralLayouts.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "liveview/CDeviceTreeWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/COrvaneAppControl.h"
#include "ground/CAppControl.h"
#include "ground/CGlobalLogic.h"

#include "CDeviceSimulator.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kBlockSize = gen::encode::kSize;
// What one kept question holds: the block, its 32 words and a 32-byte format.
constexpr double kQuestionMb = (kBlockSize + 128 + 32) / 1048576.0;

struct World {
    std::unique_ptr<QTemporaryDir> base = std::make_unique<QTemporaryDir>();
    std::unique_ptr<CDeviceSimulator> sim;
    CDeviceConfigWidget* window = nullptr;
    CEncodeMediaConfig* page = nullptr;
    long device = 0;
    bool ready = false;
    double bareSeconds = 0;
};

World& world()
{
    static World w;
    return w;
}

template <typename Done>
bool waitUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (clock.elapsed() > kWaitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_BareQuestions(benchmark::State& state)
{
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no simulated device");
        return;
    }
    CGlobalLogic* facade = CGlobalLogic::instance();
    QByteArray block(w.page->block(), w.page->blockSize());
    int32_t words[32] = {};
    int answers = 0;
    const QMetaObject::Connection onAnswer = QObject::connect(facade, &CGlobalLogic::deviceConfigGetEncodeBitRateValue,
                                                              [&](long, int, int, QByteArray, int) { ++answers; });
    QElapsedTimer clock;
    clock.start();
    for (auto _ : state) {
        answers = 0;
        for (int stream : {0, 1}) {
            facade->getDeviceEncodeConfigBitRateValue(static_cast<int>(w.device), 0, block.data(), 0, stream, words);
            if (!waitUntil([&] { return answers > stream; })) {
                state.SkipWithError("no answer");
                break;
            }
        }
    }
    w.bareSeconds =
        clock.nsecsElapsed() / 1e9 / static_cast<double>(qMax<benchmark::IterationCount>(state.iterations(), 1));
    QObject::disconnect(onAnswer);
}

void BM_PageMainResolutionChange(benchmark::State& state)
{
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no simulated device");
        return;
    }
    auto* resolution = w.page->findChild<QComboBox*>(QStringLiteral("comboBoxResolutionMain"));
    auto* extraRates = w.page->findChild<QComboBox*>(QStringLiteral("comboBoxFPSExtra"));
    CGlobalLogic* facade = CGlobalLogic::instance();
    int extraAnswers = 0;
    int allAnswers = 0;
    const QMetaObject::Connection onAnswer = QObject::connect(facade, &CGlobalLogic::deviceConfigGetEncodeBitRateValue,
                                                              [&](long, int, int stream, QByteArray, int) {
                                                                  ++allAnswers;
                                                                  extraAnswers += stream == 1 ? 1 : 0;
                                                              });
    int peakQuestions = 0;
    QElapsedTimer clock;
    clock.start();
    int next = 0;
    for (auto _ : state) {
        extraAnswers = 0;
        // Between two rows, so that every pick is a change.
        next = next == 0 ? 3 : 0;
        resolution->setCurrentIndex(next);
        const bool done = waitUntil([&] {
            peakQuestions = qMax(peakQuestions, w.window->pendingQuestions());
            return extraAnswers > 0 && w.window->pendingQuestions() == 0 && extraRates->count() > 0;
        });
        if (!done) {
            state.SkipWithError("the extra lists were not rebuilt");
            break;
        }
    }
    const double iterations = static_cast<double>(qMax<benchmark::IterationCount>(state.iterations(), 1));
    const double seconds = clock.nsecsElapsed() / 1e9 / iterations;
    state.counters["questions"] = allAnswers / iterations;
    state.counters["peak_copy_mb"] = peakQuestions * kQuestionMb;
    if (w.bareSeconds > 0)
        state.counters["ratio"] = seconds / w.bareSeconds;
    QObject::disconnect(onAnswer);
}

BENCHMARK(BM_BareQuestions)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageMainResolutionChange)->Iterations(20)->Unit(benchmark::kMillisecond);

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
    CDeviceSimulator::Options options;
    options.channels = 64;
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (w.sim->Start(options) && facade
        && facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) == 1) {
        QSignalSpy connected(facade, &CGlobalLogic::deviceConnected);
        w.device =
            facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), w.sim->Port(), QString(), QStringLiteral("admin"),
                              QStringLiteral("admin"), QStringLiteral("Bench"), 0, true);
        w.window = qobject_cast<CDeviceConfigWidget*>(
            CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
        if (w.device > 0 && w.window && QTest::qWaitFor([&] { return !connected.isEmpty(); }, kWaitMs)) {
            w.window->resize(1200, 760);
            w.window->show();
            emit w.window->tree()->channelClicked(w.device, 0);
            auto* encode = qobject_cast<CEncodeConfig*>(w.window->pageOf(18));
            if (encode && QTest::qWaitFor([&] { return w.window->panel()->isEnabled(); }, kWaitMs)) {
                w.window->onFunctionSelected(18);
                w.page = encode->mediaPage();
                w.ready = QTest::qWaitFor([&] { return w.page->isEnabled() && w.page->blockLoaded(); }, kWaitMs);
                // The simulated device names no extra resolutions for a main one; these let
                // every rebuild offer rows and reselect the extra one, as a real device's would.
                CBlockFields fields(w.page->block(), w.page->blockSize());
                for (int row = 0; row < gen::encode::kRows; ++row)
                    fields.setUint32(gen::encode::kExtraMasks + 4 * row, 0x1B);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CFuncWidgetManager::destroyInstance();
    w.sim.reset();
    CGlobalLogic::destroyInstance();
    return 0;
}
