#include "base/util/CWriteLogThread.h"

#include "CTempBaseFolder.h"
#include "FileMode.h"
#include "ThreadWakeups.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <thread>
#include <vector>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ErrorLog : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_base.IsValid()); }
    void TearDown() override { CWriteLogThread::Release(); }

    CTempBaseFolder m_base;
};

TEST_F(ErrorLog, FileIsNamedByTheStartTimeAndOpensWithTheMarkerLine)
{
    const QString fileName = CWriteLogThread::GetInstance()->FileName();
    CWriteLogThread::Release();

    const QFileInfo info(fileName);
    EXPECT_EQ(info.absolutePath(), QDir(m_base.Path()).filePath(QStringLiteral("ErrorLog")));
    const QRegularExpression pattern(
        QStringLiteral("^Orvane_Error_Log_\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}\\.txt$"));
    EXPECT_TRUE(pattern.match(info.fileName()).hasMatch()) << info.fileName().toStdString();
    EXPECT_EQ(ReadAll(fileName),
              QByteArray("--------------------->Orvane Error Info Start<----------------------\r\n"));
    // The lines name devices, addresses and users: for the owner's eyes only, like the stores.
    EXPECT_EQ(FileMode(info.absolutePath()), 0700);
    EXPECT_EQ(FileMode(fileName), 0600);
}

TEST_F(ErrorLog, AnIdleWriterSleepsUntilALineArrives)
{
    CWriteLogThread* writer = CWriteLogThread::GetInstance();
    writer->WaitUntilWritten();
    // A writer that looked at its queue once a second would have woken twice.
    const long long wakeups = ThreadWakeupsWhileIdle("ErrorLogWriter", 2500);
    EXPECT_GE(wakeups, 0) << "no thread of that name";
    EXPECT_LE(wakeups, 1);
    CWriteLogThread::Log(QStringLiteral("Login device failed"));
    writer->WaitUntilWritten();
    EXPECT_TRUE(ReadAll(writer->FileName()).endsWith("Login device failed\r\n"));
}

TEST_F(ErrorLog, EveryLineQueuedBeforeReleaseReachesTheFileInOrder)
{
    const QString fileName = CWriteLogThread::GetInstance()->FileName();
    QByteArray expected = CWriteLogThread::FirstLine().toUtf8() + "\r\n";
    for (int i = 0; i < 500; ++i) {
        const QString line = QStringLiteral("Add device failed: PELK_CLIENT_ERROR_DEVICE_NAMEHASEXIST %1").arg(i);
        CWriteLogThread::Log(line);
        expected += line.toUtf8() + "\r\n";
    }
    CWriteLogThread::Release(); // right after the burst: nothing may be dropped
    EXPECT_EQ(ReadAll(fileName), expected);
}

TEST_F(ErrorLog, LinesFromManyThreadsKeepEachThreadsOrder)
{
    const QString fileName = CWriteLogThread::GetInstance()->FileName();
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                CWriteLogThread::Log(QStringLiteral("t%1 %2").arg(t).arg(i));
        });
    for (auto& w : writers)
        w.join();
    CWriteLogThread::Release();

    const QList<QByteArray> lines = ReadAll(fileName).split('\n');
    int next[kThreads] = {};
    int count = 0;
    for (const QByteArray& raw : lines) {
        if (!raw.startsWith('t'))
            continue;
        ASSERT_TRUE(raw.endsWith('\r'));
        const QList<QByteArray> parts = raw.chopped(1).mid(1).split(' ');
        ASSERT_EQ(parts.size(), 2);
        const int t = parts[0].toInt();
        EXPECT_EQ(parts[1].toInt(), next[t]++);
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(ErrorLog, RemovedFileIsCreatedAgainWithoutTheMarkerLine)
{
    CWriteLogThread* log = CWriteLogThread::GetInstance();
    log->WaitUntilWritten();
    ASSERT_TRUE(QFile::remove(log->FileName()));
    log->WriteLog(QStringLiteral("Add device succeed, ping result = true"));
    log->WaitUntilWritten();
    EXPECT_EQ(ReadAll(log->FileName()), QByteArray("Add device succeed, ping result = true\r\n"));
}

TEST_F(ErrorLog, UnwritableFolderLosesLinesWithoutHangingOrCrashing)
{
    // ErrorLog exists as a plain file, so no log file can be created under it.
    QFile blocker(m_base.FilePath(QStringLiteral("ErrorLog")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    CWriteLogThread* log = CWriteLogThread::GetInstance();
    const QString fileName = log->FileName();
    log->WriteLog(QStringLiteral("lost"));
    log->WaitUntilWritten();
    CWriteLogThread::Release();
    EXPECT_FALSE(QFileInfo::exists(fileName));
}

TEST_F(ErrorLog, ANewWriterAfterReleaseStartsItsOwnFileWithTheMarkerLine)
{
    CWriteLogThread::Log(QStringLiteral("first"));
    CWriteLogThread::Release();
    CWriteLogThread* second = CWriteLogThread::GetInstance();
    second->WaitUntilWritten();
    EXPECT_TRUE(ReadAll(second->FileName()).startsWith(CWriteLogThread::FirstLine().toUtf8() + "\r\n"));
}

// A program that ends without releasing the writer (a tool, a test program, a path of the
// program's own end) ends while the writer may still be appending what it was given last; the
// end must not pull the writer's state away under it. Before, the files it keeps open went with
// the program's static objects and the writer crashed on them, now and then.
TEST_F(ErrorLog, AProgramEndingWhileTheWriterAppendsEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EXIT(
            {
                for (int i = 0; i < 20000; ++i)
                    CWriteLogThread::Log(QStringLiteral("a line given right before the program ends"));
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
