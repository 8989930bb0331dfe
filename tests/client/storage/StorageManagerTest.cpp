#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <cstring>
#include <functional>

#include <unistd.h>

#include "base/util/TextUtils.h"
#include "exports/ClientLifecycle.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"
#include "storage/OpenRecordFiles.h"

namespace {

constexpr int kTen = 36000; // 10:00:00 on the first day, in seconds

RecordFileItem Item(const QString& path, int start, int end, int type = 4, uint32_t dev = 3, int channel = 1)
{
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

QString MakeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("frames");
    return path;
}

// A statement on a connection of its own to `file`, as another process would read the index.
int CountIndexRows(const QString& file, const QString& sql = "SELECT count(*) FROM ManualRecord")
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-side");
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("test-side");
    return count;
}

// Bounded wait for what the store's writer thread brings about.
bool Eventually(const std::function<bool()>& condition)
{
    for (int waited = 0; waited < 30000; waited += 10) {
        if (condition())
            return true;
        QThread::msleep(10);
    }
    return condition();
}

// A store of its own folder; the files noted as being written are forgotten at its end.
struct WritingStore {
    QTemporaryDir dir;
    CStorageManager store{dir.path(), RecordPlans()};
    ~WritingStore() { open_record_files::Clear(); }
};

} // namespace

TEST(StorageStore, SchemaMatchesTheTables)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    const struct {
        const char* table;
        QStringList columns;
    } tables[] = {
        {"ManualRecord",
         {"ID", "Wnd", "DevID", "Channel", "Date", "StartTime", "EndTime", "Type", "FileSize", "FileDriver", "FilePath",
          "Provider"}},
        {"Plan",
         {"Wnd", "Enable", "DaysOfWeek", "Begin", "End", "bDaysWeek", "bMon", "bTue", "bWedn", "bThur", "bFri", "bSat",
          "bSun"}},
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

TEST(StorageStore, ChannelQueryFindsOverlapsWithTouchingEnds)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    const QString file = MakeFile(dir.path() + "/rec/Records/3/a.avi");
    ASSERT_TRUE(store.insertRecordFile(Item(file, kTen, kTen + 300))); // 10:00:00 to 10:05:00
    const struct {
        int begin;
        int end;
        int found;
    } cases[] = {
        {kTen + 300, kTen + 360, 1}, // starts where the file ends
        {kTen - 3600, kTen, 1},      // ends where the file starts
        {kTen + 301, kTen + 360, 0}, // one second after
        {kTen - 3600, kTen - 1, 0},  // one second before
        {kTen + 10, kTen + 20, 1},   // inside
        {kTen - 10, kTen + 400, 1},  // around
    };
    for (const auto& c : cases) {
        QList<RecordFileItem> out;
        EXPECT_EQ(store.queryRecordFilesByChannel(3, 1, c.begin, c.end, out, 0), c.found) << c.begin << ".." << c.end;
    }
    QList<RecordFileItem> out;
    EXPECT_EQ(store.queryRecordFilesByChannel(3, 2, kTen, kTen, out, 0), 0); // another channel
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

TEST(StorageStore, GoneFilesAreLeftOutExceptMotionAlarms)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    ASSERT_TRUE(store.insertRecordFile(Item(dir.path() + "/gone-manual.avi", kTen, kTen + 60, 4)));
    ASSERT_TRUE(store.insertRecordFile(Item(dir.path() + "/gone-motion.avi", kTen, kTen + 60, 2)));
    ASSERT_TRUE(store.insertRecordFile(Item(dir.path() + "/it's 100%1 \xc3\xa9.avi", kTen, kTen + 60, 4)));
    MakeFile(dir.path() + "/it's 100%1 \xc3\xa9.avi");
    QList<RecordFileItem> out;
    ASSERT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen + 60, out, 0), 2);
    EXPECT_EQ(out[0].Type, 2);
    EXPECT_EQ(FieldText(out[1].FilePath), dir.path() + "/it's 100%1 \xc3\xa9.avi");
}

// A search looks at a file on disk only the first time it meets it; the files it lists are
// looked at again in the background, so a file removed behind the index's back is listed by
// the search right after (no disk look per row) and left out once that look is done. Files
// that appear later, and rows deleted and indexed again, are looked at anew.
TEST(StorageStore, SearchesTrustKnownFilesAndDropGoneOnesAfterTheBackgroundLook)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    const QString kept = MakeFile(dir.path() + "/rec/kept.avi");
    const QString removed = MakeFile(dir.path() + "/rec/removed.avi");
    const QString later = dir.path() + "/rec/later.avi";
    ASSERT_TRUE(store.insertRecordFile(Item(kept, kTen, kTen + 60)));
    ASSERT_TRUE(store.insertRecordFile(Item(removed, kTen + 60, kTen + 120)));
    ASSERT_TRUE(store.insertRecordFile(Item(later, kTen + 120, kTen + 180)));
    QList<RecordFileItem> out;
    ASSERT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen + 180, out, 0), 2); // later.avi is not there yet
    store.waitForFileChecks(); // the look this search started sees the file still there

    ASSERT_TRUE(QFile::remove(removed));
    MakeFile(later);
    const auto paths = [&out] {
        QStringList names;
        for (const RecordFileItem& item : out)
            names << QFileInfo(FieldText(item.FilePath)).fileName();
        return names;
    };
    ASSERT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen + 180, out, 0), 3);
    EXPECT_EQ(paths(), QStringList({"kept.avi", "removed.avi", "later.avi"})) << "known files are not looked at";
    store.waitForFileChecks();
    ASSERT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen + 180, out, 0), 2);
    EXPECT_EQ(paths(), QStringList({"kept.avi", "later.avi"}));
    EXPECT_EQ(store.queryRecordFilesByWnd(2, kTen, kTen + 180, out), 2);

    // The file comes back (a record disk mounted again): it is looked at anew.
    MakeFile(removed);
    EXPECT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen + 180, out, 0), 3);

    // A deleted row takes what was known of its file along: indexed again, it is looked at anew.
    ASSERT_TRUE(store.deleteRecordFile(kept));
    ASSERT_TRUE(QFile::remove(kept));
    ASSERT_TRUE(store.insertRecordFile(Item(kept, kTen, kTen + 60)));
    ASSERT_EQ(store.queryRecordFilesByChannel(3, 1, kTen + 10, kTen + 20, out, 0), 0);
}

TEST(StorageStore, OldestSelectionTakesTheTenOldestUnderTheRecordDisksOnly)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    const QString disk1 = dir.path() + "/disk1";
    const QString disk2 = dir.path() + "/disk2";
    const QString elsewhere = dir.path() + "/disk10"; // shares a text prefix with disk1
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(
            store.insertRecordFile(Item(QString("%1/Records/1/%2.avi").arg(disk1).arg(i), kTen + i, kTen + i + 1)));
        ASSERT_TRUE(store.insertRecordFile(Item(QString("%1/Records/1/%2.avi").arg(elsewhere).arg(i), kTen, kTen + 1)));
        ASSERT_TRUE(
            store.insertRecordFile(Item(QString("%1/Records/1/%2.avi").arg(disk2).arg(i), kTen + i, kTen + i + 1)));
    }
    QList<RecordFileItem> out;
    EXPECT_EQ(store.queryOldestRecordFiles(out, {disk1 + "/", disk2}), 10);
    for (const RecordFileItem& item : out) {
        EXPECT_FALSE(FieldText(item.FilePath).startsWith(elsewhere)) << item.FilePath;
    }
    EXPECT_TRUE(FieldText(out[0].FilePath).endsWith("disk1/Records/1/0.avi"));
    EXPECT_TRUE(FieldText(out[1].FilePath).endsWith("disk2/Records/1/0.avi"));
    QList<RecordFileItem> none;
    EXPECT_EQ(store.queryOldestRecordFiles(none, {}), 0); // no record disk, nothing to clean
}

TEST(StorageStore, CleanerRemovesOnlyIndexedFilesOnTheRecordDisks)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    const QString disk = dir.path() + "/disk";
    const QString outside = MakeFile(dir.path() + "/precious.txt");
    const QString present = MakeFile(disk + "/Records/1/present.avi");
    const QString unindexed = MakeFile(disk + "/Records/1/unindexed.avi");
    ASSERT_TRUE(store.insertRecordFile(Item(disk + "/Records/1/already-gone.avi", kTen, kTen + 1)));
    ASSERT_TRUE(store.insertRecordFile(Item(present, kTen, kTen + 1)));
    ASSERT_TRUE(store.insertRecordFile(Item(disk + "/../precious.txt", kTen, kTen + 1))); // escapes the disk
    ASSERT_TRUE(store.insertRecordFile(Item(outside, kTen, kTen + 1)));                   // not on a disk

    const CStorageManager::Freed freed = store.freeRecordSpace(disk, qint64{1} << 40, {});
    EXPECT_EQ(freed.files, 1);
    EXPECT_EQ(freed.bytes, 6) << "only the file on the disk counts";
    EXPECT_FALSE(QFile::exists(present));
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(QFile::exists(unindexed));
    QList<RecordFileItem> rest;
    EXPECT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen + 1, rest, 0), 1); // the row of the outside file
    EXPECT_EQ(store.freeRecordSpace({}, qint64{1} << 40, {}).files, 0);
    EXPECT_EQ(store.freeRecordSpace(dir.path(), 0, {}).files, 0) << "nothing wanted, nothing deleted";
    EXPECT_TRUE(QFile::exists(outside));
}

// A disk shared by the desktop users: a row an older version's recovery filed for another user's
// recording in the shared Records folder makes no room by deleting it; the row goes, this user's
// own recordings (the older layout's and the new) are deleted.
TEST(StorageStore, CleanerNeverDeletesAnotherUsersRecording)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave a file of a second user on the record disk";
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    const QString disk = dir.path() + "/disk";
    const QString theirs = MakeFile(disk + "/Records/2/theirs.avi");
    const QString mineOld = MakeFile(disk + "/Records/1/mine-old.avi");
    const QString mine = MakeFile(QString("%1/Records/u%2/1/mine.avi").arg(disk).arg(::geteuid()));
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 4242, 4242), 0);
    ASSERT_TRUE(store.insertRecordFile(Item(theirs, kTen, kTen + 1)));
    ASSERT_TRUE(store.insertRecordFile(Item(mineOld, kTen + 1, kTen + 2)));
    ASSERT_TRUE(store.insertRecordFile(Item(mine, kTen + 2, kTen + 3)));

    const CStorageManager::Freed freed = store.freeRecordSpace(disk, qint64{1} << 40, {});
    EXPECT_EQ(freed.files, 2);
    EXPECT_EQ(freed.bytes, 12);
    EXPECT_TRUE(QFile::exists(theirs));
    EXPECT_FALSE(QFile::exists(mineOld));
    EXPECT_FALSE(QFile::exists(mine));
    EXPECT_FALSE(store.hasRecordFile(theirs)) << "the row of a file that is not this user's goes";
}

TEST(StorageStore, CleanerPassesOverFilesItCannotRemove)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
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

    EXPECT_EQ(store.freeRecordSpace(disk, 10 * 6, {}).files, 10); // the next ten oldest, not none
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(QFile::exists(files[i]), i >= 10) << i;
    }
    EXPECT_EQ(store.freeRecordSpace(disk, 10 * 6, {}).files, 2);
    EXPECT_EQ(store.freeRecordSpace(disk, 10 * 6, {}).files, 0);
    QList<RecordFileItem> kept;
    EXPECT_EQ(store.queryOldestRecordFiles(kept, {disk}), 10); // the stuck ones keep their rows
    EXPECT_TRUE(QFileInfo(disk + "/Records/1/stuck-0.avi").isDir());
}

// Room is made from the oldest recordings by their start (a file indexed late by a restart's
// recovery is as old as its start), only until the wanted bytes are freed, and never from a file
// being written.
TEST(StorageStore, MakingRoomTakesTheOldestUntilEnoughAndSparesFilesBeingWritten)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    const QString disk = dir.path() + "/disk";
    const auto file = [&disk](const char* name, qint64 bytes) {
        const QString path = disk + "/Records/1/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.resize(bytes);
        return path;
    };
    const QString newest = file("newest.avi", 4000);
    const QString writing = file("writing.avi", 8000);
    const QString oldest = file("oldest.avi", 1000);
    const QString second = file("second.avi", 2000);
    const QString third = file("third.avi", 3000);
    ASSERT_TRUE(store.insertRecordFile(Item(newest, kTen + 400, kTen + 500)));
    ASSERT_TRUE(store.insertRecordFile(Item(writing, kTen - 100, kTen))); // listed, but being written
    ASSERT_TRUE(store.insertRecordFile(Item(third, kTen + 300, kTen + 400)));
    ASSERT_TRUE(store.insertRecordFile(Item(oldest, kTen + 100, kTen + 200)));
    ASSERT_TRUE(store.insertRecordFile(Item(second, kTen + 200, kTen + 300)));

    const CStorageManager::Freed freed = store.freeRecordSpace(disk, 2500, {writing});
    EXPECT_EQ(freed.files, 2);
    EXPECT_EQ(freed.bytes, 3000);
    EXPECT_FALSE(QFile::exists(oldest));
    EXPECT_FALSE(QFile::exists(second));
    for (const QString& kept : {newest, writing, third})
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(store.hasRecordFile(writing));
}

// A recording being written is listed by its channel's search before its file closes, with its
// end so far (its last write); once its close indexed it, its row lists it, once.
TEST(StorageStore, TheRecordingBeingWrittenIsListedWithItsEndSoFar)
{
    WritingStore writing;
    QTemporaryDir& dir = writing.dir;
    CStorageManager& store = writing.store;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString path = dir.path() + "/rec/3/writing.avi";
    QDir().mkpath(dir.path() + "/rec/3");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'f'));
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(now - 60), QFileDevice::FileModificationTime));
    }
    RecordFileItem item = Item(path, static_cast<int>(now - 600), static_cast<int>(now - 600), 3, 7, 2);
    item.Provider = 2;
    open_record_files::Opened(item);

    QList<RecordFileItem> rows;
    ASSERT_EQ(store.queryRecordFilesByChannel(7, 2, now - 300, now - 300, rows, 0), 1) << "a moment inside it";
    EXPECT_EQ(FieldText(rows[0].FilePath), path);
    EXPECT_EQ(rows[0].StartTime, now - 600);
    EXPECT_EQ(rows[0].EndTime, now - 60) << "its last write";
    EXPECT_EQ(rows[0].Type, 3);
    EXPECT_EQ(rows[0].Provider, 2);
    EXPECT_EQ(rows[0].Wnd, 2);
    EXPECT_EQ(store.queryRecordFilesByChannel(7, 2, now - 30, now, rows, 0), 0) << "after its last write";
    EXPECT_EQ(store.queryRecordFilesByChannel(7, 2, now - 300, now, rows, 4), 0) << "of another type";
    EXPECT_EQ(store.queryRecordFilesByChannel(7, 1, now - 300, now, rows, 0), 0) << "of another channel";

    // Closed and indexed: the row, not a second entry.
    item.EndTime = static_cast<int32_t>(now - 50);
    ASSERT_TRUE(store.insertRecordFile(item));
    ASSERT_EQ(store.queryRecordFilesByChannel(7, 2, now - 300, now, rows, 0), 1);
    EXPECT_EQ(rows[0].EndTime, now - 50);
    open_record_files::Closed(path);
    EXPECT_EQ(store.queryRecordFilesByChannel(7, 2, now - 300, now, rows, 0), 1);

    // A file noted as being written that is not there is not listed.
    RecordFileItem gone = Item(dir.path() + "/rec/3/gone.avi", static_cast<int>(now - 100), 0, 3, 7, 2);
    open_record_files::Opened(gone);
    EXPECT_EQ(store.queryRecordFilesByChannel(7, 2, now - 100, now, rows, 0), 1);
    EXPECT_EQ(open_record_files::Paths(), QStringList{dir.path() + "/rec/3/gone.avi"});
}

// A recording noted under the name it opened with goes on in a raw file of its stem's ".h265"
// spelling once its stream turns out to be H.265 (an AVI of the maker's framing, an ONVIF
// camera's ".h264"): the search lists it by that name, with its size and end so far, and the
// disk watch measures that file.
TEST(StorageStore, ARecordingMovedToItsH265NameIsListedByThatName)
{
    WritingStore writing;
    QTemporaryDir& dir = writing.dir;
    CStorageManager& store = writing.store;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const char* opened : {"20261218031359238.avi", "20261218031359239.h264"}) {
        SCOPED_TRACE(opened);
        open_record_files::Clear();
        const QString noted = dir.path() + "/rec/3/" + opened;
        const QString raw = QFileInfo(noted).path() + "/" + QFileInfo(noted).completeBaseName() + ".h265";
        MakeFile(raw);
        {
            QFile file(raw);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(QByteArray(3 * 1024, 'h'));
        }
        open_record_files::Opened(Item(noted, static_cast<int>(now - 120), static_cast<int>(now - 120), 3, 7, 2));

        QList<RecordFileItem> rows;
        ASSERT_EQ(store.queryRecordFilesByChannel(7, 2, now - 60, now, rows, 0), 1);
        EXPECT_EQ(FieldText(rows[0].FilePath), raw);
        EXPECT_EQ(rows[0].FileSize, 3);
        EXPECT_GE(rows[0].EndTime, now - 1) << "its last write";
        EXPECT_EQ(open_record_files::Paths(), QStringList{raw});
    }
}

TEST(StorageStore, PlansInsertUpdateAndLoadIntoTheScheduler)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    Pelk_RecordPlan plan;
    plan.Wnd = 5;
    plan.Enable = 1;
    plan.DaysOfWeek = 127;
    plan.Begin = 3600;
    plan.End = 7200;
    plan.bTue = 1;
    ASSERT_TRUE(store.insertPlan(plan));
    EXPECT_FALSE(store.insertPlan(plan)); // one row per window
    plan.bSun = 1;
    ASSERT_TRUE(store.updatePlan(plan));
    Pelk_RecordPlan other = plan;
    other.Wnd = 6;
    EXPECT_FALSE(store.updatePlan(other)); // a window without a row is not added

    Pelk_RecordPlan read;
    ASSERT_TRUE(store.getPlan(5, read));
    EXPECT_EQ(read.DaysOfWeek, 1); // never taken from the column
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

// The search reads only the index entries of its range; its lower bound comes from the longest
// file of the channel, so a file that started long before the range is still found, to the
// second at both of its ends.
TEST(StorageStore, ChannelQueryFindsALongFileThatStartedLongBeforeTheRange)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    const int day = 86400;
    for (int i = 0; i < 200; ++i) { // short files before and after the long one
        const int start = i < 100 ? kTen + i * 60 : kTen + 3 * day + i * 60;
        ASSERT_TRUE(store.insertRecordFile(
            Item(MakeFile(QString("%1/short/%2.avi").arg(dir.path()).arg(i)), start, start + 60)));
    }
    const QString longFile = MakeFile(dir.path() + "/long.avi");
    const int longStart = kTen + day;
    const int longEnd = longStart + day + 300;
    ASSERT_TRUE(store.insertRecordFile(Item(longFile, longStart, longEnd)));
    // The same span in another channel widens nothing there.
    ASSERT_TRUE(store.insertRecordFile(Item(MakeFile(dir.path() + "/other.avi"), 0, 10 * day, 4, 3, 2)));

    const struct {
        int begin;
        int end;
        int found;
    } cases[] = {
        {longEnd - 60, longEnd + 60, 1},    // the range holds only the long file's last minute
        {longEnd, longEnd + 60, 1},         // begins where the long file ends
        {longEnd + 1, longEnd + 60, 0},     // one second after its end
        {longStart - 60, longStart, 1},     // ends where it starts
        {longStart - 60, longStart - 1, 0}, // one second before
        {longStart + 10, longStart + 20, 1},
    };
    for (const auto& c : cases) {
        QList<RecordFileItem> out;
        ASSERT_EQ(store.queryRecordFilesByChannel(3, 1, c.begin, c.end, out, 0), c.found) << c.begin << ".." << c.end;
        if (c.found == 1) {
            EXPECT_EQ(FieldText(out[0].FilePath), longFile);
        }
    }
    QList<RecordFileItem> out;
    EXPECT_EQ(store.queryRecordFilesByChannel(3, 1, kTen, kTen + 4 * day, out, 0), 201); // everything
    EXPECT_EQ(store.queryRecordFilesByChannel(3, 1, kTen + 59, kTen + 60, out, 0), 2);   // touching neighbours
    EXPECT_EQ(store.queryRecordFilesByChannel(3, 2, day, day, out, 0), 1);
}

// A storage.db from before the span index gets it at open and is searched the same way; the
// table keeps its columns, so the older program still reads the file.
TEST(StorageStore, AnIndexFileWithoutTheSpanIndexIsSearchedAfterOpening)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/storage.db";
    const QString path = MakeFile(dir.path() + "/old.avi");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "test-old");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(
            query.exec("CREATE TABLE ManualRecord (ID INTEGER PRIMARY KEY AUTOINCREMENT,Wnd INTEGER NOT NULL,"
                       "DevID INTEGER NOT NULL, Channel INTEGER NOT NULL, Date INTEGER NOT NULL,StartTime INTEGER "
                       "NOT NULL, EndTime INTEGER NOT NULL, Type INTEGER NOT NULL, FileSize INTEGER NOT NULL, "
                       "FileDriver VARCHAR(256) NOT NULL,FilePath VARCHAR(256) NOT NULL,Provider INTEGER NOT NULL)"));
        ASSERT_TRUE(
            query.exec(QString("INSERT INTO ManualRecord (Wnd,DevID,Channel,Date,StartTime,EndTime,Type,FileSize,"
                               "FileDriver,FilePath,Provider) VALUES (0,3,1,0,%1,%2,4,1,'','%3',0)")
                           .arg(kTen)
                           .arg(kTen + 7200)
                           .arg(path)));
    }
    QSqlDatabase::removeDatabase("test-old");

    CStorageManager store(dir.path(), RecordPlans());
    QList<RecordFileItem> out;
    EXPECT_EQ(store.queryRecordFilesByChannel(3, 1, kTen + 7000, kTen + 7100, out, 0), 1);
    EXPECT_EQ(CountIndexRows(
                  file, "SELECT count(*) FROM sqlite_master WHERE type='index' AND name='ManualRecordChannelSpan'"),
              1);
}

// Inserted rows are written in bursts by the store's own writer: a burst ends by itself, every
// statement of the store sees rows still waiting, and closing the store writes what waits.
TEST(StorageStore, QueuedRowsAreWrittenByTheirBurstAndSeenByEveryStatement)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/storage.db";
    {
        CStorageManager store(dir.path(), RecordPlans());
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(
                store.insertRecordFile(Item(QString("%1/burst-%2.avi").arg(dir.path()).arg(i), kTen, kTen + 1)));
        }
        EXPECT_TRUE(Eventually([&] { return CountIndexRows(file) == 3; })) << "the burst was never written";

        const QString waiting = dir.path() + "/waiting.avi";
        ASSERT_TRUE(store.insertRecordFile(Item(waiting, kTen, kTen + 1)));
        EXPECT_TRUE(store.hasRecordFile(waiting));
        ASSERT_TRUE(store.insertRecordFile(Item(dir.path() + "/waiting-2.avi", kTen, kTen + 1)));
        EXPECT_TRUE(store.deleteRecordFile(dir.path() + "/waiting-2.avi"));
        EXPECT_FALSE(store.hasRecordFile(dir.path() + "/waiting-2.avi"));
    }
    EXPECT_EQ(CountIndexRows(file), 4);
}

TEST(StorageStore, ClosingTheStoreWritesEveryQueuedRow)
{
    QTemporaryDir dir;
    const int rows = static_cast<int>(CStorageManager::kBurstRows) * 3 + 7;
    {
        CStorageManager store(dir.path(), RecordPlans());
        for (int i = 0; i < rows; ++i) {
            ASSERT_TRUE(
                store.insertRecordFile(Item(QString("%1/r/%2.avi").arg(dir.path()).arg(i), kTen + i, kTen + i + 1)));
        }
    }
    EXPECT_EQ(CountIndexRows(dir.path() + "/storage.db"), rows);
    EXPECT_EQ(CountIndexRows(dir.path() + "/storage.db", "SELECT count(DISTINCT FilePath) FROM ManualRecord"), rows);
}

TEST(StorageStore, FlushWritesQueuedRowsAtOnce)
{
    QTemporaryDir dir;
    CStorageManager store(dir.path(), RecordPlans());
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(store.insertRecordFile(Item(QString("%1/f/%2.avi").arg(dir.path()).arg(i), kTen, kTen + 1)));
    }
    store.flushRecordFiles();
    EXPECT_EQ(CountIndexRows(dir.path() + "/storage.db"), 10);
}
