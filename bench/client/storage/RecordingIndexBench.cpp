// Recording index: writing 10 000 rows through the insert the recorder uses, and the overlap
// query of one channel-day that record search and playback run against a full index.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QList>
#include <QTemporaryDir>

#include "api/util/TextUtils.h"
#include "storage/CStorageManager.h"

namespace {

constexpr int kRows = 10000;
constexpr int kChannels = 16;
constexpr int kDayStart = 1700000000;

RecordFileItem Row(int i) {
  RecordFileItem item;
  item.DevID = 1 + (i % 4);
  item.Channel = static_cast<uint8_t>(i % kChannels);
  item.Type = 4;
  item.StartTime = kDayStart + (i / (4 * kChannels)) * 300;  // five-minute files
  item.EndTime = item.StartTime + 300;
  item.FileSize = 10240;
  CopyTextBounded(QStringLiteral("/srv/rec1/Records/%1/%2.avi").arg(i % kChannels).arg(i), item.FilePath);
  return item;
}

void FillIndex(CStorageManager& store) {
  for (int i = 0; i < kRows; ++i) {
    store.insertRecordFile(Row(i));
  }
}

void BM_Insert10000Rows(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    QTemporaryDir dir;
    CStorageManager store(dir.path());
    state.ResumeTiming();
    FillIndex(store);
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Insert10000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OverlapQueryOneChannelDay(benchmark::State& state) {
  QTemporaryDir dir;
  CStorageManager store(dir.path());
  FillIndex(store);
  QList<RecordFileItem> found;
  for (auto _ : state) {
    // The files are not on disk; motion-alarm filtering aside, this measures the select and
    // the row copies of every match.
    benchmark::DoNotOptimize(store.queryRecordFilesByChannel(2, 5, kDayStart, kDayStart + 86400, found, 0));
  }
}
BENCHMARK(BM_OverlapQueryOneChannelDay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
