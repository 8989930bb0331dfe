// What a killed run leaves in a record folder, found at the next start: the cut-off AVI file is
// finished, files the index misses get their rows, empty ones go, and what may be recording now
// or is no recording of ours stays as it is.
#include "media/CRecordFileRecovery.h"

#include "media/AviFileWriter.h"
#include "media/RecordFileTag.h"
#include "exports/ClientLifecycle.h"
#include "storage/CStorageManager.h"

#include "AviTestFrames.h"
#include "IndexedRecordings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <utility>

#include <unistd.h>

using namespace avi_test;

namespace {

// A recording of a key frame and P frames (25 a second) whose process died before the close.
void WriteKilledAvi(const QString& path, int frames = 6, size_t pFrameSize = 1000)
{
    AviFileWriter* writer = AviFileOpen(QFile::encodeName(path).constData());
    ASSERT_NE(writer, nullptr);
    for (int i = 0; i < frames; ++i) {
        const Bytes frame = i == 0 ? KeyFrame(3000) : PFrame(pFrameSize);
        const FlumetFrame info = VideoInfo(i == 0);
        ASSERT_EQ(AviFileWriteFrame(writer, frame.data(), static_cast<int>(frame.size()), &info), 0);
    }
    // No close: only what the writer had handed to the system is there.
    std::fclose(writer->file);
    delete writer;
}

void WriteBytes(const QString& path, qint64 size, const QDateTime& modified = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(size, 'x'));
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

TEST(CRecordFileRecovery, FinishesIndexesAndClearsWhatAnEarlierRunLeft)
{
    QTemporaryDir data;
    QTemporaryDir records;
    ASSERT_TRUE(data.isValid() && records.isValid());
    CStorageManager store(data.path(), RecordPlans());
    const QString root = records.path();
    const QString killed = root + QStringLiteral("/1/20240517134530000.avi");
    const QString raw = root + QStringLiteral("/1/20240517140000000.h264");
    const QString indexed = root + QStringLiteral("/2/20240517150000000.h264");
    const QString empty = root + QStringLiteral("/2/20240517160000000.h264");
    const QString recordingNow = root + QStringLiteral("/1/20240517170000000.h264");
    const QString notOurs = root + QStringLiteral("/1/notes.txt");
    const QString noWindow = root + QStringLiteral("/x/20240517150000000.h264");
    QDir().mkpath(root + QStringLiteral("/1"));
    ASSERT_NO_FATAL_FAILURE(WriteKilledAvi(killed));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(raw, 50000));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(indexed, 50000));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(empty, 2048));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(notOurs, 50000));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(noWindow, 50000));
    const qint64 before = QDateTime::currentMSecsSinceEpoch() + 100000;
    ASSERT_NO_FATAL_FAILURE(WriteBytes(recordingNow, 50000, QDateTime::fromMSecsSinceEpoch(before + 100000)));
    RecordFileItem row;
    row.DevID = 7;
    row.Wnd = 1;
    row.Type = 4;
    row.StartTime = 1000;
    row.EndTime = 2000;
    std::snprintf(row.FilePath, sizeof row.FilePath, "%s", indexed.toUtf8().constData());
    ASSERT_TRUE(store.insertRecordFile(row));

    const CRecordFileRecovery::Result result = CRecordFileRecovery::Run(root, before, store);
    EXPECT_EQ(result.repaired, 1);
    EXPECT_EQ(result.indexed, 2);
    EXPECT_EQ(result.removed, 1);
    EXPECT_TRUE(result.cut.empty()) << "an untagged file names no camera whose recording was cut";

    EXPECT_EQ(IndexedPaths(store, 0), (QStringList{killed, raw}));
    EXPECT_EQ(IndexedPaths(store, 1), QStringList{indexed}) << "no second row for an indexed file";
    QList<RecordFileItem> rows;
    store.queryRecordFilesByWnd(0, 0, INT_MAX, rows);
    ASSERT_FALSE(rows.isEmpty());
    const QDateTime start(QDate(2024, 5, 17), QTime(13, 45, 30));
    EXPECT_EQ(rows.front().StartTime, start.toSecsSinceEpoch()) << "the start is the file's name";
    EXPECT_GE(rows.front().EndTime, rows.front().StartTime);
    EXPECT_EQ(rows.front().Type, 4);

    EXPECT_EQ(AviFileRepair(QFile::encodeName(killed).constData()), 1) << "the killed file is finished";
    EXPECT_FALSE(QFile::exists(empty));
    for (const QString& left : {recordingNow, notOurs, noWindow})
        EXPECT_TRUE(QFile::exists(left)) << left.toStdString();
    EXPECT_EQ(QFileInfo(recordingNow).size(), 50000);

    // A second look finds nothing left to do.
    const CRecordFileRecovery::Result again = CRecordFileRecovery::Run(root, before, store);
    EXPECT_EQ(again.repaired + again.indexed + again.removed, 0);
}

// One record disk, two desktop users: this user's start-up recovery finishes, files and clears
// only its own recordings. Another user's cut-off recording, small file and window folder stay
// as they are and unindexed, and a link named like a recording (to this user's own file
// outside the disk) is neither repaired nor followed.
TEST(CRecordFileRecovery, TouchesOnlyRegularFilesOfThisUserInFoldersOfItsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave files of a second user on the record disk";
    constexpr uid_t kOther = 4242;
    QTemporaryDir data;
    QTemporaryDir records;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(data.isValid() && records.isValid() && elsewhere.isValid());
    CStorageManager store(data.path(), RecordPlans());
    const QString root = records.path();
    const QString mine = root + QStringLiteral("/1/20240517134530000.avi");
    const QString theirsCut = root + QStringLiteral("/1/20240517140000000.avi");
    const QString theirsSmall = root + QStringLiteral("/1/20240517150000000.h264");
    const QString theirFolder = root + QStringLiteral("/2");
    const QString inTheirFolder = theirFolder + QStringLiteral("/20240517160000000.h264");
    const QString linked = root + QStringLiteral("/1/20240517170000000.avi");
    const QString outside = elsewhere.filePath(QStringLiteral("20240517170000000.avi"));
    QDir().mkpath(root + QStringLiteral("/1"));
    ASSERT_NO_FATAL_FAILURE(WriteKilledAvi(mine));
    ASSERT_NO_FATAL_FAILURE(WriteKilledAvi(theirsCut));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(theirsSmall, 100));
    ASSERT_NO_FATAL_FAILURE(WriteBytes(inTheirFolder, 50000));
    ASSERT_NO_FATAL_FAILURE(WriteKilledAvi(outside));
    ASSERT_TRUE(QFile::link(outside, linked));
    for (const QString& path : {theirsCut, theirsSmall, theirFolder, inTheirFolder})
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kOther, kOther), 0);
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray theirsBefore = bytesOf(theirsCut);
    const QByteArray outsideBefore = bytesOf(outside);

    const qint64 before = QDateTime::currentMSecsSinceEpoch() + 100000;
    const CRecordFileRecovery::Result result = CRecordFileRecovery::Run(root, before, store);
    EXPECT_EQ(result.repaired, 1);
    EXPECT_EQ(result.indexed, 1);
    EXPECT_EQ(result.removed, 0);
    EXPECT_EQ(IndexedPaths(store, 0), QStringList{mine});
    EXPECT_TRUE(IndexedPaths(store, 1).isEmpty());
    EXPECT_EQ(bytesOf(theirsCut), theirsBefore) << "another user's recording was rewritten";
    EXPECT_TRUE(QFile::exists(theirsSmall));
    EXPECT_TRUE(QFile::exists(inTheirFolder));
    EXPECT_EQ(bytesOf(outside), outsideBefore) << "a file outside the disk was rewritten through a link";
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
}

// A program killed and started again at once: the killed run's last writes fall in the second
// the new run starts in, a little before its start, and are the earlier run's all the same; what
// changed after the start, in the same second, is the new run's.
TEST(CRecordFileRecovery, AFileWrittenInTheSecondTheRunStartedBeforeItStartedIsRecovered)
{
    QTemporaryDir data;
    QTemporaryDir records;
    ASSERT_TRUE(data.isValid() && records.isValid());
    CStorageManager store(data.path(), RecordPlans());
    const QString root = records.path();
    const QDateTime second = QDateTime::currentDateTime().addSecs(-60);
    const QDateTime secondStart = QDateTime::fromSecsSinceEpoch(second.toSecsSinceEpoch());
    const qint64 started = secondStart.addMSecs(600).toMSecsSinceEpoch();
    struct Case {
        const char* name;
        int writtenAtMs; // into the second the run started in
        bool earlierRuns;
    } cases[] = {{"20240517134530000.h264", 200, true}, {"20240517134540000.h264", 900, false}};
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(WriteBytes(root + QStringLiteral("/1/") + QLatin1String(c.name), 50000,
                                           secondStart.addMSecs(c.writtenAtMs)));
    }
    EXPECT_EQ(CRecordFileRecovery::Run(root, started, store).indexed, 1);
    for (const Case& c : cases) {
        EXPECT_EQ(IndexedPaths(store, 0).contains(root + QStringLiteral("/1/") + QLatin1String(c.name)), c.earlierRuns)
            << c.name;
    }
}

// A plan recording of device 7, channel 2, killed 15 seconds after it started and found two
// minutes later: its row names its camera, so the camera's search finds it, and it ends where
// its frames end, not when the repair rewrote it. A tag whose recording is gone goes too.
TEST(CRecordFileRecovery, AKilledRecordingIsFiledUnderItsCameraAndEndsWithItsFrames)
{
    QTemporaryDir data;
    QTemporaryDir records;
    ASSERT_TRUE(data.isValid() && records.isValid());
    CStorageManager store(data.path(), RecordPlans());
    const QString root = records.path();
    const QDateTime start(QDate(2024, 5, 17), QTime(13, 45, 30));
    const QString killed = root + QStringLiteral("/3/20240517134530000.avi");
    const QString gone = root + QStringLiteral("/3/20240517120000000.avi");
    QDir().mkpath(root + QStringLiteral("/3"));
    ASSERT_NO_FATAL_FAILURE(WriteKilledAvi(killed, 15 * 25, 100)); // 15 seconds
    QFile file(killed);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(start.addSecs(15), QFileDevice::FileModificationTime));
    file.close();
    ASSERT_TRUE(record_file_tag::Write(killed, {7, 2, record_file_tag::kPlanRecordType}));
    ASSERT_TRUE(record_file_tag::Write(gone, {7, 2, record_file_tag::kPlanRecordType}));
    for (const QString& tag : {record_file_tag::PathOf(killed), record_file_tag::PathOf(gone)}) {
        QFile old(tag);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(start, QFileDevice::FileModificationTime));
    }

    const qint64 before = start.addSecs(15 + 120).toMSecsSinceEpoch();
    const CRecordFileRecovery::Result result = CRecordFileRecovery::Run(root, before, store);
    EXPECT_EQ(result.repaired, 1);
    EXPECT_EQ(result.indexed, 1);

    QList<RecordFileItem> rows;
    store.queryRecordFilesByChannel(7, 2, 0, INT_MAX, rows, 0);
    ASSERT_EQ(rows.size(), 1) << "the camera's own search finds it";
    EXPECT_EQ(QString::fromUtf8(rows[0].FilePath), killed);
    EXPECT_EQ(rows[0].Wnd, 2);
    EXPECT_EQ(rows[0].Type, record_file_tag::kPlanRecordType);
    EXPECT_EQ(rows[0].StartTime, start.toSecsSinceEpoch());
    EXPECT_EQ(rows[0].EndTime, start.addSecs(15).toSecsSinceEpoch());
    EXPECT_FALSE(QFile::exists(record_file_tag::PathOf(killed))) << "the index holds it now";
    EXPECT_FALSE(QFile::exists(record_file_tag::PathOf(gone)));
    // The run ended while it recorded: told as its camera's recording cut at its end.
    ASSERT_EQ(result.cut.size(), 1u);
    EXPECT_EQ(result.cut[0].device, 7);
    EXPECT_EQ(result.cut[0].channel, 2);
    EXPECT_EQ(result.cut[0].window, 2);
    EXPECT_FALSE(result.cut[0].manual);
    EXPECT_EQ(result.cut[0].end, start.addSecs(15).toSecsSinceEpoch());
}

// Recordings of the other vendors' devices are read by the player by their provider: the tag
// keeps it, and a tag of an older run without it takes the device's vendor. An older reader of
// tags reads the new line as one it does not know.
TEST(CRecordFileRecovery, RecoveredRowsKeepTheProviderOfTheirDevice)
{
    QTemporaryDir data;
    QTemporaryDir records;
    ASSERT_TRUE(data.isValid() && records.isValid());
    CStorageManager store(data.path(), RecordPlans());
    const QString root = records.path();
    const QString hcnet = root + QStringLiteral("/1/20240517100000000.avi");
    const QString dhnet = root + QStringLiteral("/1/20240517110000000.avi");
    const QString olderTag = root + QStringLiteral("/1/20240517120000000.avi");
    const QString olderTagUnknownDevice = root + QStringLiteral("/1/20240517130000000.avi");
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/1")));
    for (const QString& path : {hcnet, dhnet, olderTag, olderTagUnknownDevice})
        ASSERT_NO_FATAL_FAILURE(WriteKilledAvi(path));
    ASSERT_TRUE(record_file_tag::Write(hcnet, {7, 0, record_file_tag::kPlanRecordType, 2}));
    ASSERT_TRUE(record_file_tag::Write(dhnet, {8, 0, record_file_tag::kManualRecordType, 3}));
    for (const auto& [path, device] : {std::pair{olderTag, 9}, std::pair{olderTagUnknownDevice, 10}}) {
        QFile tag(record_file_tag::PathOf(path));
        ASSERT_TRUE(tag.open(QIODevice::WriteOnly));
        tag.write(QStringLiteral("device=%1\nchannel=0\ntype=3\n").arg(device).toLatin1());
    }
    QFile written(record_file_tag::PathOf(hcnet));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("device=7\nchannel=0\ntype=3\nprovider=2\n"));
    written.close();
    record_file_tag::Tag older;
    ASSERT_TRUE(record_file_tag::Read(olderTag, older)) << "an older tag still reads";
    EXPECT_EQ(older.provider, -1);

    const auto vendorOf = [](int device) { return device == 9 ? 3 : -1; };
    const qint64 before = QDateTime::currentMSecsSinceEpoch() + 100000;
    EXPECT_EQ(CRecordFileRecovery::Run(root, before, store, vendorOf).indexed, 4);

    const struct {
        const QString& path;
        uint32_t device;
        int provider;
    } expected[] = {{hcnet, 7, 2}, {dhnet, 8, 3}, {olderTag, 9, 3}, {olderTagUnknownDevice, 10, 0}};
    for (const auto& e : expected) {
        QList<RecordFileItem> rows;
        store.queryRecordFilesByChannel(e.device, 0, 0, INT_MAX, rows, 0);
        ASSERT_EQ(rows.size(), 1) << e.path.toStdString();
        EXPECT_EQ(QString::fromUtf8(rows[0].FilePath), e.path);
        EXPECT_EQ(rows[0].Provider, e.provider) << e.path.toStdString();
    }
}

} // namespace
