// The face road at full speed: a 1920 x 1080 frame with 5 faces stored from a worker-like
// caller, published by the right list's worker through the GUI thread, shown by both lists
// (portraits, cut-outs saved as PNG files). Reported: µs per result and the peak resident
// memory the road adds, each also as a ratio to a plain copy of the same bytes (frame and face
// records) measured in the same run.
#include "alarms/CAiFaceLeftInfoWidget.h"
#include "alarms/CAiFaceRightInfoWidget.h"
#include "ground/CGlobalLogic.h"
#include "../../common/ResidentMemory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFaces = 5;

// Filled in by main and read by the benchmark. While ready is false, the benchmark skips itself
// with an error instead of using the null pointers.
struct World {
    std::unique_ptr<QTemporaryDir> base = std::make_unique<QTemporaryDir>();
    std::unique_ptr<QTemporaryDir> capture = std::make_unique<QTemporaryDir>();
    std::unique_ptr<QWidget> window;
    // Owned by window through its Qt parent, so it dangles once window is reset.
    CAiFaceRightInfoWidget* right = nullptr;
    bool ready = false;
    // Counts emitSetAiFaceInfo signals. The handler in main raises it on the GUI thread, where the
    // benchmark also reads it, so a plain int is enough.
    int published = 0;
};

World& world()
{
    static World instance;
    return instance;
}

struct Frame {
    // Only the first kFaces records are filled in below. The rest stay value-initialised, but
    // plainCopy copies all 30.
    std::vector<Pelk_AIFaceInfo_CV_Face> faces = std::vector<Pelk_AIFaceInfo_CV_Face>(30);
    std::vector<unsigned char> picture = std::vector<unsigned char>(size_t(kWidth) * kHeight * 3);
    Frame()
    {
        // The shifted term changes the pattern every 2048 bytes; without it the bytes would repeat
        // every 256. Byte 0 is 0, while byte 2048 is 63488 + 1, which is 1 after the cast.
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<unsigned char>(i * 31 + (i >> 11));
        for (int i = 0; i < kFaces; ++i) {
            Pelk_AIFaceInfo_CV_Face& face = faces[size_t(i)];
            // Keeps the boxes apart and inside the picture: the lefts run 100, 450, 800, 1150,
            // 1500, so the last box ends at 1702 of 1920, and the lowest bottom is 640 of 1080.
            face.CV_Rect_left = 100 + i * 350;
            face.CV_Rect_top = 300 + (i % 2) * 100;
            face.CV_Rect_right = face.CV_Rect_left + 202;
            face.CV_Rect_bottom = face.CV_Rect_top + 240;
            face.CV_Attribute_age = 20 + i;
            face.CV_Attribute_male = i % 2;
            face.CV_Attribute_smiling = i % 3 == 0;
        }
    }
};

// µs per plain copy of one result's bytes, and the resident memory its buffers add.
struct CopyCost {
    double micros = 0;
    long addedKb = 0;
};

CopyCost plainCopy(const Frame& frame, int rounds)
{
    const long before = benchmem::residentKilobytes();
    // Both vectors are written when constructed, so their pages are already resident when the
    // timer starts and the loop measures copying alone.
    std::vector<Pelk_AIFaceInfo_CV_Face> faces(30);
    std::vector<unsigned char> picture(frame.picture.size());
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        std::copy(frame.faces.begin(), frame.faces.end(), faces.begin());
        std::memcpy(picture.data(), frame.picture.data(), picture.size());
        // Keeps the compiler from dropping copies whose result nobody reads.
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
    CopyCost cost;
    cost.micros = double(timer.nsecsElapsed()) / 1000.0 / rounds;
    // Read while both buffers are still alive. The floor of 1 keeps the caller's memory ratio from
    // dividing by zero.
    cost.addedKb = std::max(1L, benchmem::residentKilobytes() - before);
    return cost;
}

void BM_FaceRoad(benchmark::State& state)
{
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("no facade or window");
        return;
    }
    // The frame and the copy measurement come before the baseline reading, so the source picture
    // is not counted as memory the road adds.
    Frame frame;
    const CopyCost copy = plainCopy(frame, 50);
    const long before = benchmem::residentKilobytes();
    long peak = before;
    QElapsedTimer timer;
    qint64 spent = 0;
    for (auto _ : state) {
        // Taken before the store, so a result published at any later moment ends the wait.
        const int seen = w.published;
        timer.start();
        w.right->storeAiFaceData(kFaces, frame.faces.data(), frame.picture.data(), kWidth, kHeight, 1);
        // processEvents returns at once when nothing is pending, so this polls without sleeping
        // and no wake-up delay enters the time. It ends only when the count changes.
        while (w.published == seen)
            QApplication::processEvents(QEventLoop::AllEvents);
        // The clock is read before the memory sample, which keeps the /proc read out of
        // us_per_result.
        spent += timer.nsecsElapsed();
        peak = std::max(peak, benchmem::residentKilobytes());
    }
    const double micros = double(spent) / 1000.0 / double(std::max<int64_t>(1, state.iterations()));
    state.counters["us_per_result"] = micros;
    state.counters["us_plain_copy"] = copy.micros;
    state.counters["time_ratio"] = micros / std::max(copy.micros, 1e-3);
    state.counters["peak_added_MB"] = double(peak - before) / 1024.0;
    state.counters["memory_ratio"] = double(std::max(1L, peak - before)) / double(copy.addedKb);
}
BENCHMARK(BM_FaceRoad)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so this has to be set before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    World& w = world();
    qputenv("ORVANE_HOME", w.base->path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CGlobalLogic* facade = CGlobalLogic::instance();
    // If the login or the capture path fails, ready stays false. The captures go to a temporary
    // directory that is removed when the static World is destroyed.
    if (facade && facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) == 1
        && facade->setCapturePath(w.capture->path()) == 1) {
        w.window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(w.window.get());
        layout->addWidget(new CAiFaceLeftInfoWidget(CGlobalLogic::instance(), w.window.get()));
        w.right = new CAiFaceRightInfoWidget(CGlobalLogic::instance(), w.window.get());
        w.right->setFixedWidth(560);
        layout->addWidget(w.right);
        // With the window as context object, the handler runs on the GUI thread and is
        // disconnected when the window goes.
        QObject::connect(facade, &CGlobalLogic::emitSetAiFaceInfo, w.window.get(),
                         [&w](int, Pelk_AIFaceInfo_CV_Face*, unsigned char*, int, int) { ++w.published; });
        w.window->resize(1000, 300);
        w.window->show();
        w.ready = QTest::qWaitForWindowExposed(w.window.get());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The widgets must go while QApplication and the facade they were given still exist. Left to
    // the static World, they would be destroyed only after main returns.
    w.window.reset();
    CGlobalLogic::destroyInstance();
    return 0;
}
