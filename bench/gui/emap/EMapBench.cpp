// The e-map at a large site: 50 maps with 2 sub-maps each (150 pictures of 2000 x 1500) and 3000
// cameras of 47 devices. Each step runs once: the window's construction (time and resident
// memory) against tinyxml2 parsing the same file plus QImageReader decoding the pictures alone,
// the removal of a 64-channel device, and 1000 alarm begin/end pairs arriving from another thread
// while a 10 ms timer measures how late the GUI thread serves it. Goals: construction at most
// 1.5 times the parse-and-decode, memory at most 1.2 times the decoded pictures, removal under
// 1 s.
#include "emap/CEMapView.h"
#include "emap/CEMapWidget.h"
#include "emap/CMapScene.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"
#include "../../common/ResidentMemory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kMaps = 50;
constexpr int kSubMaps = 2;
constexpr int kCameras = 3000;
constexpr int kChannels = 64;
constexpr int kAlarmPairs = 1000;

struct World {
    std::unique_ptr<QTemporaryDir> base = std::make_unique<QTemporaryDir>();
    QString user;
    QStringList pictures;
    std::unique_ptr<CEMapWidget> window;
    double baselineMs = 0;
    double decodedMb = 0;
    bool ready = false;
};

World& world()
{
    static World instance;
    return instance;
}

// One plan encoded once and copied: every copy costs the same to decode.
bool writeSite(World& w)
{
    const QString maps = w.user + QStringLiteral("/maps");
    if (!QDir().mkpath(maps))
        return false;
    QImage plan(2000, 1500, QImage::Format_RGB32);
    plan.fill(QColor(236, 233, 224));
    {
        QPainter painter(&plan);
        painter.setPen(QPen(QColor(70, 76, 88), 5));
        for (int x = 100; x < 2000; x += 300)
            painter.drawLine(x, 50, x, 1450);
        for (int y = 100; y < 1500; y += 250)
            painter.drawLine(50, y, 1950, y);
    }
    const QString first = maps + QStringLiteral("/plan0.png");
    if (!plan.save(first, "PNG"))
        return false;

    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MapInfo><Maps>";
    int id = 1;
    int camera = 0;
    auto cameras = [&camera](int count) {
        QByteArray out;
        for (int i = 0; i < count && camera < kCameras; ++i, ++camera) {
            out += QStringLiteral("<Camera id=\"%1_%2\" type=\"1\" direction=\"0\" pos=\"%3:%4\"/>")
                       .arg(1 + camera / kChannels)
                       .arg(camera % kChannels)
                       .arg(100 + (camera * 37) % 1800)
                       .arg(100 + (camera * 53) % 1300)
                       .toUtf8();
        }
        return out;
    };
    const int perMap = kCameras / (kMaps * (1 + kSubMaps));
    for (int m = 0; m < kMaps; ++m) {
        auto picture = [&](int n) {
            const QString path = maps + QStringLiteral("/plan%1.png").arg(n);
            if (n > 0)
                QFile::copy(first, path);
            w.pictures << path;
            return path;
        };
        const int top = id++;
        xml += QStringLiteral("<Map id=\"%1\" pos=\"0:0\" name=\"Floor %1\" image=\"%2\">")
                   .arg(top)
                   .arg(picture(top - 1))
                   .toUtf8();
        xml += cameras(perMap);
        for (int s = 0; s < kSubMaps; ++s) {
            const int sub = id++;
            xml += QStringLiteral("<Map id=\"%1\" pos=\"%2:300\" name=\"Room %1\" image=\"%3\">")
                       .arg(sub)
                       .arg(400 + 600 * s)
                       .arg(picture(sub - 1))
                       .toUtf8();
            xml += cameras(perMap) + "</Map>";
        }
        xml += "</Map>";
    }
    xml += QStringLiteral("</Maps><NextMap id=\"%1\"/></MapInfo>\n").arg(id).toUtf8();
    QFile file(w.user + QStringLiteral("/map.xml"));
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size();
}

void BM_ParseAndDecodeAlone(benchmark::State& state)
{
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("the site was not written or the login failed");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        tinyxml2::XMLDocument doc;
        doc.LoadFile((w.user + QStringLiteral("/map.xml")).toUtf8().constData());
        double bytes = 0;
        for (const QString& path : w.pictures) {
            QImageReader reader(path);
            const QImage image = reader.read();
            bytes += static_cast<double>(image.sizeInBytes());
        }
        w.baselineMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        w.decodedMb = bytes / (1024.0 * 1024.0);
    }
    state.counters["ms"] = w.baselineMs;
    state.counters["decoded_mb"] = w.decodedMb;
}
BENCHMARK(BM_ParseAndDecodeAlone)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WindowConstruction(benchmark::State& state)
{
    World& w = world();
    if (!w.ready) {
        state.SkipWithError("the site was not written or the login failed");
        return;
    }
    double ms = 0;
    double grownMb = 0;
    for (auto _ : state) {
        const long before = benchmem::residentKilobytes();
        QElapsedTimer clock;
        clock.start();
        w.window = std::make_unique<CEMapWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                                 *CModelManager::instance()->model(ModelNo::MapTree));
        ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        grownMb = static_cast<double>(benchmem::residentKilobytes() - before) / 1024.0;
    }
    state.counters["ms"] = ms;
    state.counters["time_ratio"] = w.baselineMs > 0 ? ms / w.baselineMs : 0;
    state.counters["rss_growth_mb"] = grownMb;
    state.counters["memory_ratio"] = w.decodedMb > 0 ? grownMb / w.decodedMb : 0;
    state.counters["scenes"] = w.window->view()->sceneIds().size();
}
BENCHMARK(BM_WindowConstruction)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RemoveDevice(benchmark::State& state)
{
    World& w = world();
    if (!w.window) {
        state.SkipWithError("no window");
        return;
    }
    Pelk_DeviceInfo device;
    device.ID = 1;
    device.AnalogChan = kChannels;
    device.loginHandle = 0;
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        emit CGlobalLogic::instance()->deviceRemoved(device);
        ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["ms"] = ms;
    int left = 0;
    for (const QString& id : w.window->view()->sceneIds())
        for (int channel = 0; channel < kChannels; ++channel)
            left += w.window->view()->scene(id)->item(QStringLiteral("1_%1").arg(channel)) ? 1 : 0;
    state.counters["marks_left"] = left;
}
BENCHMARK(BM_RemoveDevice)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AlarmPairs(benchmark::State& state)
{
    World& w = world();
    if (!w.window) {
        state.SkipWithError("no window");
        return;
    }
    std::vector<double> lateMs;
    for (auto _ : state) {
        CGlobalLogic* facade = CGlobalLogic::instance();
        std::atomic<bool> sent{false};
        // The library's callback thread: begins and ends of cameras spread over every map.
        std::thread library([facade, &sent] {
            for (int i = 0; i < kAlarmPairs; ++i) {
                Pelk_LogInfo info;
                info.LogType = 1;
                info.SubLogType = 2;
                const int camera = kChannels + (i * 7) % (kCameras - kChannels);
                info.DeviceID = 1 + camera / kChannels;
                info.ChannelID = camera % kChannels;
                info.Status = 1;
                emit facade->alarmInfo(info);
                info.Status = 0;
                emit facade->alarmInfo(info);
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            sent = true;
        });
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last > 0)
                lateMs.push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - 10.0));
            last = now;
        });
        tick.start();
        while (!sent)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        library.join();
        QCoreApplication::processEvents();
        tick.stop();
    }
    std::sort(lateMs.begin(), lateMs.end());
    state.counters["ticks"] = static_cast<double>(lateMs.size());
    state.counters["late_p99_ms"] = lateMs.empty() ? 0 : lateMs[static_cast<size_t>(0.99 * (lateMs.size() - 1))];
    state.counters["late_max_ms"] = lateMs.empty() ? 0 : lateMs.back();
}
BENCHMARK(BM_AlarmPairs)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    World& w = world();
    qputenv("ORVANE_HOME", w.base->path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    w.user = w.base->path() + QStringLiteral("/data/users/admin");
    CGlobalLogic* facade = CGlobalLogic::instance();
    w.ready = facade && writeSite(w)
        && facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()) == 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.window.reset();
    CGlobalLogic::destroyInstance();
    return 0;
}
