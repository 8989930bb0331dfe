#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstring>

#include "api/util/TextUtils.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"

namespace {

constexpr int kTen = 36000;  // 10:00:00 on the first day, in seconds

RecordFileItem Item(const QString& path, int start, int end, int type = 4, uint32_t dev = 3, int channel = 1) {
  RecordFileItem item;
  item.DevID = dev;
  item.Channel = static_cast<uint8_t>(channel);
  item.Wnd = 2;
  item.Type = static_cast<uint8_t>(type);
  item.StartTime = start;
  item.EndTime = end;
  item.FileSize = 2048;
  item.Provider = 1;
  CopyTextBounded(path, item.FilePath);
  return item;
}

QString MakeFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.write("frames");
  return path;
}

}  // namespace

TEST(StorageStore, SchemaMatchesTheTables) {
  QTemporaryDir dir;
  CStorageManager store(dir.path());
  const struct {
    const char* table;
    QStringList columns;
  } tables[] = {
      {"ManualRecord", {"ID", "Wnd", "DevID", "Channel", "Date", "StartTime", "EndTime", "Type", "FileSize",
                        "FileDriver", "FilePath", "Provider"}},
      {"Plan", {"Wnd", "Enable", "DaysOfWeek", "Begin", "End", "bDaysWeek", "bMon", "bTue", "bWedn", "bThur", "bFri",
                "bSat", "bSun"}},
  };
  for (const auto& table : tables) {
    QSqlQuery query = store.Query();
    ASSERT_TRUE(query.exec(QString("PRAGMA table_info(%1)").arg(table.table)));
    QStringList names;
    while (query.next()) {
      names << query.value(1).toString();
    }
    EXPECT_EQ(names, table.columns) << table.table;
  }
}

TEST(StorageStore, ChannelQueryFindsOverlapsWithTouchingEnds) {
  QTemporaryDir dir;
  CStorageManager store(dir.path());
  const QString file = MakeFile(dir.path() + "/rec/Records/3/a.avi");
  ASSERT_TRUE(store.insertRecordFile(Item(file, kTen, kTen + 300)));  // 10:00:00 to 10:05:00
  const struct {
    int begin;
    int end;
    int found;
  } cases[] = {
      {kTen + 300, kTen + 360, 1},   // starts where the file ends
      {kTen - 3600, kTen, 1},        // ends where the file starts
      {kTen + 301, kTen + 360, 0},   // one second after
      {kTen - 3600, kTen - 1, 0},    // one second before
      {kTen + 10, kTen + 20, 1},     // inside
      {kTen - 10, kTen + 400, 1},    // around
  };
  for (const auto& c : cases) {
    QList<RecordFileItem> out;
    EXPECT_EQ(store.queryRecordFilesByChannel(3, 1, c.begin, c.end, out, 0), c.found) << c.begin << ".." << c.end;
  }
  QList<RecordFileItem> out;
  EXPECT_EQ(store.queryRecordFilesByChannel(3, 2, kTen, kTen, out, 0), 0);  // another channel
  ASSERT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen, out, 4), 1);
  EXPECT_EQ(FieldText(out[0].FilePath), file);
  EXPECT_EQ(out[0].Wnd, 2);
  EXPECT_EQ(out[0].FileSize, 2048);
  EXPECT_EQ(out[0].Provider, 1);
  EXPECT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen, out, 2), 0);
  EXPECT_EQ(store.queryRecordFilesByWnd(2, kTen, kTen, out), 1);
  int64_t start = 0;
  int64_t end = 0;
  ASSERT_TRUE(store.getRecordTime(3, 1, kTen, start, end));
  EXPECT_EQ(end, kTen + 300);
  EXPECT_FALSE(store.getRecordTime(3, 1, kTen + 1, start, end));
}

TEST(StorageStore, GoneFilesAreLeftOutExceptMotionAlarms) {
  QTemporaryDir dir;
  CStorageManager store(dir.path());
  ASSERT_TRUE(store.insertRecordFile(Item(dir.path() + "/gone-manual.avi", kTen, kTen + 60, 4)));
  ASSERT_TRUE(store.insertRecordFile(Item(dir.path() + "/gone-motion.avi", kTen, kTen + 60, 2)));
  ASSERT_TRUE(store.insertRecordFile(Item(dir.path() + "/it's 100%1 \xc3\xa9.avi", kTen, kTen + 60, 4)));
  MakeFile(dir.path() + "/it's 100%1 \xc3\xa9.avi");
  QList<RecordFileItem> out;
  ASSERT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen + 60, out, 0), 2);
  EXPECT_EQ(out[0].Type, 2);
  EXPECT_EQ(FieldText(out[1].FilePath), dir.path() + "/it's 100%1 \xc3\xa9.avi");
}

TEST(StorageStore, OldestSelectionTakesTenLowestIdsUnderTheRecordDisksOnly) {
  QTemporaryDir dir;
  CStorageManager store(dir.path());
  const QString disk1 = dir.path() + "/disk1";
  const QString disk2 = dir.path() + "/disk2";
  const QString elsewhere = dir.path() + "/disk10";  // shares a text prefix with disk1
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(store.insertRecordFile(Item(QString("%1/Records/1/%2.avi").arg(disk1).arg(i), kTen + i, kTen + i + 1)));
    ASSERT_TRUE(store.insertRecordFile(Item(QString("%1/Records/1/%2.avi").arg(elsewhere).arg(i), kTen, kTen + 1)));
    ASSERT_TRUE(store.insertRecordFile(Item(QString("%1/Records/1/%2.avi").arg(disk2).arg(i), kTen + i, kTen + i + 1)));
  }
  QList<RecordFileItem> out;
  EXPECT_EQ(store.queryOldestRecordFiles(out, {disk1 + "/", disk2}), 10);
  for (const RecordFileItem& item : out) {
    EXPECT_FALSE(FieldText(item.FilePath).startsWith(elsewhere)) << item.FilePath;
  }
  EXPECT_TRUE(FieldText(out[0].FilePath).endsWith("disk1/Records/1/0.avi"));
  EXPECT_TRUE(FieldText(out[1].FilePath).endsWith("disk2/Records/1/0.avi"));
  QList<RecordFileItem> none;
  EXPECT_EQ(store.queryOldestRecordFiles(none, {}), 0);  // no record disk, nothing to clean
}

TEST(StorageStore, CleanerRemovesOnlyIndexedFilesOnTheRecordDisks) {
  QTemporaryDir dir;
  CStorageManager store(dir.path());
  const QString disk = dir.path() + "/disk";
  const QString outside = MakeFile(dir.path() + "/precious.txt");
  const QString present = MakeFile(disk + "/Records/1/present.avi");
  const QString unindexed = MakeFile(disk + "/Records/1/unindexed.avi");
  ASSERT_TRUE(store.insertRecordFile(Item(disk + "/Records/1/already-gone.avi", kTen, kTen + 1)));
  ASSERT_TRUE(store.insertRecordFile(Item(present, kTen, kTen + 1)));
  ASSERT_TRUE(store.insertRecordFile(Item(disk + "/../precious.txt", kTen, kTen + 1)));  // escapes the disk
  ASSERT_TRUE(store.insertRecordFile(Item(outside, kTen, kTen + 1)));                  // not on a disk

  EXPECT_EQ(store.deleteOldestRecordFiles({disk}), 3);
  EXPECT_FALSE(QFile::exists(present));
  EXPECT_TRUE(QFile::exists(outside));
  EXPECT_TRUE(QFile::exists(unindexed));
  QList<RecordFileItem> rest;
  EXPECT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen + 1, rest, 0), 1);  // the row of the outside file
  EXPECT_EQ(store.deleteOldestRecordFiles({}), 0);
  EXPECT_TRUE(QFile::exists(outside));
}

TEST(StorageStore, CleanerPassesOverFilesItCannotRemove) {
  QTemporaryDir dir;
  CStorageManager store(dir.path());
  const QString disk = dir.path() + "/disk";
  // The ten oldest entries cannot be removed (a folder stands where the file was).
  for (int i = 0; i < 10; ++i) {
    const QString stuck = QString("%1/Records/1/stuck-%2.avi").arg(disk).arg(i);
    ASSERT_TRUE(QDir().mkpath(stuck + "/inside"));
    ASSERT_TRUE(store.insertRecordFile(Item(stuck, kTen + i, kTen + i + 1)));
  }
  QStringList files;
  for (int i = 0; i < 12; ++i) {
    files << MakeFile(QString("%1/Records/1/file-%2.avi").arg(disk).arg(i));
    ASSERT_TRUE(store.insertRecordFile(Item(files.back(), kTen + 100 + i, kTen + 101 + i)));
  }

  EXPECT_EQ(store.deleteOldestRecordFiles({disk}), 10);  // the next ten oldest, not none
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(QFile::exists(files[i]), i >= 10) << i;
  }
  EXPECT_EQ(store.deleteOldestRecordFiles({disk}), 2);
  EXPECT_EQ(store.deleteOldestRecordFiles({disk}), 0);
  QList<RecordFileItem> kept;
  EXPECT_EQ(store.queryOldestRecordFiles(kept, {disk}), 10);  // the stuck ones keep their rows
  EXPECT_TRUE(QFileInfo(disk + "/Records/1/stuck-0.avi").isDir());
}

TEST(StorageStore, PlansInsertUpdateAndLoadIntoTheScheduler) {
  QTemporaryDir dir;
  CStorageManager store(dir.path());
  Pelk_RecordPlan plan;
  plan.Wnd = 5;
  plan.Enable = 1;
  plan.DaysOfWeek = 127;
  plan.Begin = 3600;
  plan.End = 7200;
  plan.bTue = 1;
  ASSERT_TRUE(store.insertPlan(plan));
  EXPECT_FALSE(store.insertPlan(plan));  // one row per window
  plan.bSun = 1;
  ASSERT_TRUE(store.updatePlan(plan));
  Pelk_RecordPlan other = plan;
  other.Wnd = 6;
  EXPECT_FALSE(store.updatePlan(other));  // a window without a row is not added

  Pelk_RecordPlan read;
  ASSERT_TRUE(store.getPlan(5, read));
  EXPECT_EQ(read.DaysOfWeek, 1);  // never taken from the column
  EXPECT_EQ(read.Begin, 3600);
  EXPECT_EQ(read.bTue, 1);
  EXPECT_EQ(read.bSun, 1);
  EXPECT_EQ(read.bMon, 0);
  EXPECT_FALSE(store.getPlan(6, read));

  ASSERT_TRUE(store.loadAllPlans());
  CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
  QMutexLocker lock(&scheduler->Mutex());
  CRecordPlanItem* item = scheduler->FindPlan(5);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Plan().End, 7200);
  EXPECT_EQ(item->Plan().Wnd, 5);
}
