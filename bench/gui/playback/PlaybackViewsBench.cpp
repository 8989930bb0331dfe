// The record views at the size a busy search gives: 6 400 results (8 channels of 800 files)
// into the file list and the time view, and a repaint of the time panel with 9 rows of 1 000
// segments. Each is reported with "ratio", its time over the time of filling a plain
// QStandardItemModel table with the same rows in the same run. Goal: ratio at most 3.
#include "playback/CPlaybackRecordList.h"
#include "playback/CPlaybackRecordTime.h"
#include "playback/CTimePanel.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CModelManager.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

namespace {

constexpr int kChannels = 8;
constexpr int kFilesPerChannel = 800;
constexpr int kRows = 9;
constexpr int kSegments = 1000;

// Set in main() before anything else needs it. As a global it outlives main(), so the folder is
// removed only after CGlobalLogic::destroyInstance() has run.
std::unique_ptr<QTemporaryDir> g_base;

// Builds the same record for the same arguments, so the views and the plain table are fed equal
// data. The name counts channels from 1 while the field counts from 0: channel 0, i 5 gives
// "20260314_000005_ch01.h264".
Pelk_RecordInfo record(int channel, int i)
{
    Pelk_RecordInfo r;
    r.deviceId = 1;
    r.channel = channel;
    r.source = 1;
    // Cycles through 1, 2, 3, 4, so neighbouring rows differ in type.
    r.recordType = 1 + i % 4;
    r.fileSize = 1000 + i;
    std::snprintf(r.fileName, sizeof r.fileName, "20260314_%06d_ch%02d.h264", i, channel + 1);
    // Files start 100 s apart and last 90 s, which leaves a 10 s gap between them. The last one, i
    // = 799, starts 79 900 s after local midnight (22:11:40), so a channel's files stay within one
    // day.
    r.beginTime = QDateTime(QDate(2026, 3, 14), QTime(0, 0)).toSecsSinceEpoch() + i * 100;
    r.endTime = r.beginTime + 90;
    return r;
}

// The plain table: seven text cells a row, as the file list shows.
double plainTableMs()
{
    QElapsedTimer clock;
    clock.start();
    QStandardItemModel model;
    for (int c = 0; c < kChannels; ++c) {
        for (int i = 0; i < kFilesPerChannel; ++i) {
            const Pelk_RecordInfo r = record(c, i);
            QList<QStandardItem*> row;
            row << new QStandardItem(QStringLiteral("Device")) << new QStandardItem(QString::number(c))
                << new QStandardItem(QString::number(r.recordType))
                << new QStandardItem(QDateTime::fromSecsSinceEpoch(r.beginTime).toString())
                << new QStandardItem(QDateTime::fromSecsSinceEpoch(r.endTime).toString())
                << new QStandardItem(QString::number(r.fileSize)) << new QStandardItem;
            // The model takes ownership of the items, so nothing is deleted here.
            model.appendRow(row);
        }
    }
    // The clock is read before the model's destructor runs, so freeing the rows is not counted.
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Measures the baseline afresh at each call. The caller has already read its own clock by then, so
// the table filling does not add to ms. For example, 30 ms against a baseline of 20 ms gives ratio
// 1.5; a zero baseline gives 0 instead of a division by zero.
void report(benchmark::State& state, double ms)
{
    const double baseline = plainTableMs();
    state.counters["ms"] = ms;
    state.counters["baseline_ms"] = baseline;
    state.counters["ratio"] = baseline > 0 ? ms / baseline : 0;
}

void BM_SearchResultsIntoBothViews(benchmark::State& state)
{
    for (auto _ : state) {
        CPlaybackRecordList list(CGlobalLogic::instance(), *CModelManager::instance()->trees(), 256);
        CPlaybackRecordTime time(CGlobalLogic::instance(), 256);
        list.resize(1200, 300);
        time.resize(1200, 300);
        // The same source number that record() puts in each result, given before the first result
        // arrives.
        list.onGetRecordSource(1);
        // Started after both views are built and sized, so only the inserts and the event handling
        // below are timed.
        QElapsedTimer clock;
        clock.start();
        for (int c = 0; c < kChannels; ++c) {
            for (int i = 0; i < kFilesPerChannel; ++i) {
                const Pelk_RecordInfo r = record(c, i);
                list.onRecordSearched(r.deviceId, r.channel, r, 0);
                time.onRecordSearched(r.deviceId, r.channel, r, 0);
            }
        }
        // Inside the timed span, so that work the views leave to the event loop is counted too.
        QCoreApplication::processEvents();
        report(state, static_cast<double>(clock.nsecsElapsed()) / 1e6);
        state.counters["rows"] = list.model()->rowCount();
    }
}
// The benchmark's own time also covers building the views and the baseline run, so read the "ms"
// counter instead. A further iteration would overwrite the counters, not average them.
BENCHMARK(BM_SearchResultsIntoBothViews)->Iterations(1)->Unit(benchmark::kMillisecond);

// The two views apart, to tell which one costs.
void BM_SearchResultsIntoTheFileList(benchmark::State& state)
{
    for (auto _ : state) {
        CPlaybackRecordList list(CGlobalLogic::instance(), *CModelManager::instance()->trees(), 256);
        list.resize(1200, 300);
        list.onGetRecordSource(1);
        QElapsedTimer clock;
        clock.start();
        for (int c = 0; c < kChannels; ++c) {
            for (int i = 0; i < kFilesPerChannel; ++i) {
                const Pelk_RecordInfo r = record(c, i);
                list.onRecordSearched(r.deviceId, r.channel, r, 0);
            }
        }
        QCoreApplication::processEvents();
        report(state, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
}
BENCHMARK(BM_SearchResultsIntoTheFileList)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchResultsIntoTheTimeView(benchmark::State& state)
{
    for (auto _ : state) {
        CPlaybackRecordTime time(CGlobalLogic::instance(), 256);
        time.resize(1200, 300);
        QElapsedTimer clock;
        clock.start();
        for (int c = 0; c < kChannels; ++c) {
            for (int i = 0; i < kFilesPerChannel; ++i) {
                const Pelk_RecordInfo r = record(c, i);
                time.onRecordSearched(r.deviceId, r.channel, r, 0);
            }
        }
        QCoreApplication::processEvents();
        report(state, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
}
BENCHMARK(BM_SearchResultsIntoTheTimeView)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RepaintNineRowsOfSegments(benchmark::State& state)
{
    CTimePanel panel;
    panel.resize(1400, 30 + kRows * 26);
    for (int row = 0; row < kRows; ++row) {
        // Rows the panel already has are used first, so it ends with at least kRows rows.
        if (row >= panel.rowCount())
            panel.addRow();
        for (int s = 0; s < kSegments; ++s) {
            // The last segment starts at 999 * 86 = 85 914 s and ends 60 s later, before the 86
            // 400 s of a normal day are over.
            const QDateTime begin = QDateTime(QDate::currentDate(), QTime(0, 0)).addSecs(s * 86);
            panel.addTime(row, begin, begin.addSecs(60), QColor(0, 128, 0));
        }
    }
    // Showing the panel and handling its first events here keeps that work out of the timed grab.
    panel.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // grab() renders the widget into a pixmap at once, without waiting for a paint event; the
        // conversion to an image is timed with it.
        const QImage picture = panel.grab().toImage();
        benchmark::DoNotOptimize(picture.constBits());
        report(state, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
}
BENCHMARK(BM_RepaintNineRowsOfSegments)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_base = std::make_unique<QTemporaryDir>();
    // Set before the first CGlobalLogic::instance() call, so the variable is in place when that
    // object is created.
    qputenv("ORVANE_HOME", g_base->path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CGlobalLogic* facade = CGlobalLogic::instance();
    if (facade)
        facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Done while the application object and the temporary folder still exist.
    CGlobalLogic::destroyInstance();
    return 0;
}
