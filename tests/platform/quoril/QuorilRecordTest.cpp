/*
 * Checks searching, downloading and playing recordings on the simulator. SearchAll gathers the
 * file records, a record or a time span then starts a transfer, and TransferLog notes its
 * callbacks until a done value of -1 reports the end. WholeFrames afterwards checks that a
 * downloaded file is made of complete frames. The log's address goes along as the user pointer, so
 * the log has to outlive its transfer. Expected counts rest on the simulator's recordings of one
 * fixed day.
 */
#include "QuorilTestSupport.h"
#include "QuorilWire.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <set>
#include <vector>

using namespace quoril::wire;

namespace {

// Records asked for in one search round; a round that brings fewer is the last.
constexpr int kPerRound = 64;

QuorilTimeCondition DayCondition(int channel, int fileType = QUORIL_FILE_ALL)
{
    QuorilTimeCondition condition{};
    condition.channel = channel;
    condition.fileType = fileType;
    // Covers the whole day on which the simulator has its recordings.
    condition.begin = QuorilTime6{2026, 3, 14, 0, 0, 0};
    condition.end = QuorilTime6{2026, 3, 14, 23, 59, 59};
    return condition;
}

// Searches in rounds the way the client does: a full round asks again from the end of
// its last file.
std::vector<std::vector<QuorilFileRecord>> SearchAll(int login, QuorilTimeCondition condition)
{
    std::vector<std::vector<QuorilFileRecord>> rounds;
    // The limit keeps the search from running forever if each round comes back full. With a count
    // that divides evenly, such as 128 files, an empty third round ends it.
    for (int round = 0; round < 100; ++round) {
        std::vector<QuorilFileRecord> records(kPerRound);
        int found = 0;
        // A failed search also ends the loop, so the caller sees it only as missing rounds.
        if (Quoril_FindFile(login, &condition, records.data(), kPerRound * static_cast<int>(sizeof(QuorilFileRecord)),
                            &found, 5000)
            <= 0)
            break;
        records.resize(static_cast<size_t>(found));
        rounds.push_back(records);
        if (found != kPerRound)
            break;
        // The condition is this function's own copy, so moving its begin does not touch the
        // caller's.
        const QuorilTime8& end = records.back().end;
        condition.begin = QuorilTime6{end.year, end.month, end.day, end.hour, end.minute, end.second};
    }
    return rounds;
}

// Walks a recording frame by frame; true when it is nothing but whole, valid frames.
bool WholeFrames(const QByteArray& content, int& frames)
{
    frames = 0;
    size_t at = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(content.constData());
    const size_t size = static_cast<size_t>(content.size());
    FrameInfo info;
    while (at < size) {
        // The header is parsed first, as info has usable lengths only after that. The second test
        // then makes sure the whole frame lies within the remaining bytes, so the step below
        // cannot go past the end.
        if (!ParseFrameHeader(data + at, size - at, info) || info.headerSize + info.payloadLength > size - at)
            return false;
        at += info.headerSize + info.payloadLength;
        ++frames;
    }
    // Empty content has no broken frame but is no recording either.
    return frames > 0;
}

// Gathers what the callbacks of one transfer report. They change the fields inside recorder.Note,
// and the tests wait on the same recorder for a condition on those fields.
struct TransferLog {
    CCallbackRecorder recorder;
    int total = 0;
    int lastDone = 0;
    bool finished = false;
    bool wentBack = false;
    int frames = 0;
    static void OnPos(int, int total, int done, void* user)
    {
        auto* log = static_cast<TransferLog*>(user);
        log->recorder.Note([&] {
            // Returns before lastDone is touched, so the final byte count stays there for the
            // tests to compare.
            if (done == -1) {
                log->finished = true;
                return;
            }
            // Compared before lastDone is replaced, and kept once set: reports of 500, 400 and 600
            // still count as having gone back.
            log->wentBack = log->wentBack || done < log->lastDone;
            log->total = total;
            log->lastDone = done;
        });
    }
    static void OnData(int, int, const unsigned char* data, int length, void* user)
    {
        auto* log = static_cast<TransferLog*>(user);
        FrameInfo info;
        // A piece counts as a frame only if it begins with a valid frame header.
        const bool valid = ParseFrameHeader(data, static_cast<size_t>(length), info);
        log->recorder.Note([&] { log->frames += valid ? 1 : 0; });
    }
};

} // namespace

using QuorilRecord = QuorilSimulatorSuite;

TEST_F(QuorilRecord, SearchOverSeveralRoundsFindsEveryFileOnce)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    const auto rounds = SearchAll(login.Handle(), DayCondition(1));
    // 200 files of the channel: three full rounds and a last one of 8.
    ASSERT_EQ(rounds.size(), 4u);
    EXPECT_EQ(rounds[0].size(), 64u);
    EXPECT_EQ(rounds[1].size(), 64u);
    EXPECT_EQ(rounds[2].size(), 64u);
    EXPECT_EQ(rounds[3].size(), 8u);
    // A file returned by two rounds would collapse to one name here, so 200 names out of 200
    // records means that none came twice.
    std::set<std::string> names;
    for (const auto& round : rounds) {
        for (const QuorilFileRecord& record : round) {
            EXPECT_EQ(record.channel, 1);
            EXPECT_GT(record.fileSize, 0);
            // The length is bounded because a name may fill its array without a terminator.
            names.insert(std::string(record.fileName, strnlen(record.fileName, sizeof record.fileName)));
        }
    }
    EXPECT_EQ(names.size(), 200u);

    const auto motion = SearchAll(login.Handle(), DayCondition(1, QUORIL_FILE_MOTION));
    ASSERT_EQ(motion.size(), 1u);
    EXPECT_EQ(motion[0].size(), 50u);
    for (const QuorilFileRecord& record : motion[0])
        EXPECT_NE(std::strstr(record.fileName, "[M]"), nullptr);
}

TEST_F(QuorilRecord, SearchOutsideTheRecordingsFindsNothing)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    QuorilTimeCondition condition = DayCondition(0);
    condition.begin.day = condition.end.day = 20;
    std::vector<QuorilFileRecord> records(kPerRound);
    int found = -1;
    // Finding nothing is a success: the call returns 1 and sets found to 0.
    EXPECT_EQ(Quoril_FindFile(login.Handle(), &condition, records.data(), kPerRound * 200, &found, 5000), 1);
    EXPECT_EQ(found, 0);
    // Too small a buffer for one record, and an impossible date.
    EXPECT_EQ(Quoril_FindFile(login.Handle(), &condition, records.data(), 199, &found, 5000),
              QUORIL_ERR_INVALID_ARGUMENT);
    condition.begin.month = 13;
    EXPECT_EQ(Quoril_FindFile(login.Handle(), &condition, records.data(), kPerRound * 200, &found, 5000),
              QUORIL_ERR_INVALID_ARGUMENT);
}

TEST_F(QuorilRecord, DownloadByFileWritesTheRecordingsBytes)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    const auto rounds = SearchAll(login.Handle(), DayCondition(2));
    ASSERT_FALSE(rounds.empty());
    const QuorilFileRecord record = rounds[0][3];
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    // Both downloads go to the same path. Equal contents show that the second one replaced the
    // file and did not append to it.
    QByteArray contents[2];
    for (QByteArray& content : contents) {
        const QString path = folder.filePath(QStringLiteral("download.h264"));
        TransferLog log;
        const int download = Quoril_GetFileByName(login.Handle(), &record, path.toUtf8().constData(),
                                                  &TransferLog::OnPos, &log, nullptr);
        ASSERT_GT(download, 0);
        ASSERT_TRUE(log.recorder.WaitFor([&] { return log.finished; }));
        // The download is stopped before the file is opened for reading.
        EXPECT_EQ(Quoril_StopGetFile(download), 1);
        EXPECT_EQ(log.total, record.fileSize);
        EXPECT_EQ(log.lastDone, record.fileSize);
        EXPECT_FALSE(log.wentBack);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        content = file.readAll();
    }
    EXPECT_EQ(contents[0].size(), record.fileSize);
    int frames = 0;
    EXPECT_TRUE(WholeFrames(contents[0], frames));
    EXPECT_EQ(static_cast<unsigned char>(contents[0][3]), 0xFC); // a recording starts with a key frame
    EXPECT_EQ(contents[0], contents[1]);
}

// A device that stops sending after its first piece: what the progress has reported is in the
// file already, not in a buffer a killed program would lose. Recordings of several sizes, as the
// first piece of some is smaller than a disk block.
TEST_F(QuorilRecord, DownloadedBytesAreInTheFileAsSoonAsTheProgressReportsThem)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    const auto rounds = SearchAll(login.Handle(), DayCondition(0));
    ASSERT_FALSE(rounds.empty());
    ASSERT_GE(rounds[0].size(), 4u);
    ASSERT_EQ(Sim().Control("stall"), "ok");
    QTemporaryDir folder;
    for (size_t index = 0; index < 4; ++index) {
        const QuorilFileRecord& record = rounds[0][index];
        const QString path = folder.filePath(QStringLiteral("part%1.h264").arg(index));
        TransferLog log;
        const int download = Quoril_GetFileByName(login.Handle(), &record, path.toUtf8().constData(),
                                                  &TransferLog::OnPos, &log, nullptr);
        // Only EXPECT from here on, so that a failure does not leave the test before the stall is
        // lifted at its end.
        EXPECT_GT(download, 0);
        // The stalled simulator sends half the recording and then nothing.
        EXPECT_TRUE(log.recorder.WaitFor([&] { return log.lastDone >= record.fileSize / 2; }));
        int reported = 0;
        // Reads the count through the recorder, since the download is still active.
        log.recorder.Note([&] { reported = log.lastDone; });
        // Compared before the download is stopped, as stopping could write out held back bytes and
        // hide the difference.
        EXPECT_EQ(QFileInfo(path).size(), reported) << "recording of " << record.fileSize << " bytes";
        EXPECT_EQ(Quoril_StopGetFile(download), 1);
    }
    EXPECT_EQ(Sim().Control("stall 0"), "ok");
}

TEST_F(QuorilRecord, DownloadByTimeNamesTheFirstFileAndJoinsTheSpan)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    QTemporaryDir folder;
    QuorilTimeCondition condition = DayCondition(0);
    condition.begin = QuorilTime6{2026, 3, 14, 0, 0, 0};
    condition.end = QuorilTime6{2026, 3, 14, 0, 12, 0}; // three files
    const QString path = folder.filePath(QStringLiteral("bytime.h264"));
    TransferLog log;
    const int download = Quoril_GetFileByTime(login.Handle(), &condition, path.toUtf8().constData(), 1,
                                              &TransferLog::OnPos, &log, nullptr);
    ASSERT_GT(download, 0);
    // The call puts the name of the span's first file into the condition, and it is there as soon
    // as the call returns.
    EXPECT_STREQ(condition.fileName, "20260314_000000_ch01[R].h264");
    ASSERT_TRUE(log.recorder.WaitFor([&] { return log.finished; }));
    Quoril_StopGetFile(download);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_EQ(content.size(), log.total);
    int frames = 0;
    EXPECT_TRUE(WholeFrames(content, frames));
    // The three files have 25, 30 and 35 frames, so the joined file must have 90, with nothing
    // lost or added where they meet.
    EXPECT_EQ(frames, 25 + 30 + 35);
}

TEST_F(QuorilRecord, PlaybackDeliversFramesUntilTheEndAndStopsOnRequest)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    const auto rounds = SearchAll(login.Handle(), DayCondition(0));
    ASSERT_FALSE(rounds.empty());
    TransferLog log;
    const int play =
        Quoril_PlayBackByName(login.Handle(), &rounds[0][0], &TransferLog::OnPos, &TransferLog::OnData, &log);
    ASSERT_GT(play, 0);
    // Playing faster may shorten the wait but must not drop frames: the file's 25 still have to
    // arrive.
    EXPECT_EQ(Quoril_PlayBackControl(play, QUORIL_PLAY_FAST, 4, 0), 1);
    ASSERT_TRUE(log.recorder.WaitFor([&] { return log.finished; }));
    EXPECT_EQ(log.frames, 25);
    EXPECT_EQ(Quoril_StopPlayBack(play), 1);
    // The first stop ends the handle, so a second one is an invalid argument.
    EXPECT_EQ(Quoril_StopPlayBack(play), QUORIL_ERR_INVALID_ARGUMENT);

    // A valid record with only its name changed, so the name alone can be the reason for the
    // refusal.
    QuorilFileRecord missing = rounds[0][0];
    std::strcpy(missing.fileName, "no such file");
    EXPECT_EQ(Quoril_PlayBackByName(login.Handle(), &missing, &TransferLog::OnPos, &TransferLog::OnData, &log), 0);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_DEVICE_NO_RESOURCE);
    // Here the device has the file but the local path cannot be created, which gives a different
    // code from a missing recording.
    EXPECT_EQ(Quoril_GetFileByName(login.Handle(), &rounds[0][0], "/no/such/folder/file.h264", &TransferLog::OnPos,
                                   &log, nullptr),
              0);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_INVALID_ARGUMENT);
    // A refused download leaves no empty file behind.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("refused.h264"));
    EXPECT_EQ(
        Quoril_GetFileByName(login.Handle(), &missing, path.toUtf8().constData(), &TransferLog::OnPos, &log, nullptr),
        0);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_DEVICE_NO_RESOURCE);
    EXPECT_FALSE(QFile::exists(path));
}
