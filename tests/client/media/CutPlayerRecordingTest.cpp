// A manual recording is the player's own AVI file, written by libavformat, whose header counts
// its frames only at the close. One cut off by a kill is found by the next run's recovery and
// indexed under its camera from its start to the end of the frames in it, so a time search
// inside the recording finds it.
#include "media/AviFileWriter.h"
#include "media/CRecordFileRecovery.h"
#include "media/RecordFileTag.h"
#include "exports/ClientLifecycle.h"
#include "storage/CStorageManager.h"

#include "CRendaxTestStream.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>

namespace {

constexpr int kCutRecordPort = 21;

TEST(CutPlayerRecording, IsIndexedToTheEndOfTheFramesInIt)
{
    QTemporaryDir data;
    QTemporaryDir records;
    ASSERT_TRUE(data.isValid() && records.isValid());
    // Four seconds at 25 pictures a second, a key frame every second, sound with every picture.
    const TestStream& stream = EncodedStream(false, 352, 288, 100, 25);
    ASSERT_EQ(Rendax_OpenStream(kCutRecordPort, nullptr, 0, 4096000), 1);
    ASSERT_EQ(Rendax_Play(kCutRecordPort, 0), 1);
    const QString writing = records.path() + QStringLiteral("/writing.avi");
    ASSERT_EQ(Rendax_StartDataRecord(kCutRecordPort, QFile::encodeName(writing).constData(), 0), 1);
    for (const Bytes& frame : stream.frames) {
        ASSERT_TRUE(Feed(kCutRecordPort, frame));
        ASSERT_TRUE(Feed(kCutRecordPort, AudioFrame()));
    }
    // What a kill leaves: the bytes the recorder has handed to the system so far (at the
    // latest at each key frame).
    const QDateTime start(QDate(2024, 5, 17), QTime(13, 45, 30));
    const QString cut = records.path() + QStringLiteral("/3/20240517134530000.avi");
    ASSERT_TRUE(QDir().mkpath(records.path() + QStringLiteral("/3")));
    ASSERT_TRUE(QFile::copy(writing, cut));
    ASSERT_EQ(Rendax_StopDataRecord(kCutRecordPort), 1);
    Rendax_CloseStream(kCutRecordPort);

    const QByteArray cutName = QFile::encodeName(cut);
    EXPECT_EQ(AviFileDurationMs(cutName.constData()), 0) << "its header counts no frame";
    EXPECT_EQ(AviFileRepair(cutName.constData()), 1) << "not our writer's file: left as it is";
    EXPECT_EQ(AviFileFramesMs(QFile::encodeName(writing).constData()), 4000) << "the finished file's 100 frames";
    const int64_t framesMs = AviFileFramesMs(cutName.constData());
    EXPECT_GE(framesMs, 3000) << "at least up to the last key frame";
    EXPECT_LE(framesMs, 4000);

    ASSERT_TRUE(record_file_tag::Write(cut, {7, 2, record_file_tag::kManualRecordType, 0}));
    {
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(start.addSecs(3600), QFileDevice::FileModificationTime));
    }
    CStorageManager store(data.path(), RecordPlans());
    const qint64 before = QDateTime::currentMSecsSinceEpoch() + 100000;
    EXPECT_EQ(CRecordFileRecovery::Run(records.path(), before, store).indexed, 1);

    QList<RecordFileItem> rows;
    ASSERT_EQ(store.queryRecordFilesByChannel(7, 2, 0, INT_MAX, rows, 0), 1);
    EXPECT_EQ(QString::fromUtf8(rows[0].FilePath), cut);
    EXPECT_EQ(rows[0].Type, record_file_tag::kManualRecordType);
    EXPECT_EQ(rows[0].Wnd, 2);
    EXPECT_EQ(rows[0].StartTime, start.toSecsSinceEpoch());
    EXPECT_EQ(rows[0].EndTime, start.toSecsSinceEpoch() + framesMs / 1000) << "the end of its frames";
    const qint64 inside = start.toSecsSinceEpoch() + 2;
    EXPECT_EQ(store.queryRecordFilesByChannel(7, 2, inside, inside, rows, 0), 1) << "a time search inside it";
}

} // namespace
