// The record search and playback exports over a temporary recording index: how many records a
// local search copies, and a local file whose path did not fit the record plays from its
// index row's whole path.

#include "FakePlaybackChannel.h"
#include "RoutingTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "base/core/CMessageHub.h"
#include "handles/CPlaybackHandle.h"
#include "storage/CStorageManager.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace routing_test;

namespace {

constexpr int kDevice = 12;
constexpr int kChannel = 2;

// Ties a record index in a temporary folder to the library under test. Tests fill the index
// through AddRecording and read it back through the exports; m_channel stands in for the playback
// window's channel.
class PlaybackExports : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        // ASSERT rather than EXPECT, because every path below, the index included, is built on
        // this folder.
        ASSERT_TRUE(m_base.IsValid());
        m_index = CStorageManager::openInstance(m_base.Path(), RecordPlans());
    }
    void TearDown() override
    {
        // The library ends first, while the channel source and the index are still there for the
        // playback it stops. The source may refer to this fixture's channel, so it is cleared
        // before the fixture goes, and m_index drops its share before the instance is destroyed.
        LibraryTest::TearDown();
        CPlaybackHandle::SetChannelSource(nullptr);
        m_index.reset();
        CStorageManager::destroyInstance();
    }

    // A recorded file on disk and its index row.
    QByteArray AddRecording(const QString& relative, int32_t begin, int32_t end)
    {
        const QString path = m_base.FilePath(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("frames");
        RecordFileItem item;
        item.DevID = kDevice;
        item.Channel = kChannel;
        item.Type = 4;
        item.Wnd = 5;
        item.StartTime = begin;
        item.EndTime = end;
        item.FileSize = 3;
        item.Provider = 1;
        const QByteArray utf8 = path.toUtf8();
        // Strictly less, so the path leaves at least one byte of the field free for a terminator.
        // The memcpy below copies the path bytes alone.
        EXPECT_LT(utf8.size(), static_cast<int>(sizeof(item.FilePath)));
        std::memcpy(item.FilePath, utf8.constData(), static_cast<std::size_t>(utf8.size()));
        EXPECT_TRUE(m_index->insertRecordFile(item));
        return utf8;
    }

    std::shared_ptr<CStorageManager> m_index;
    FakeChannel m_channel{256}; // outlives the library, which stops its playback when it ends
};

} // namespace

TEST_F(PlaybackExports, LocalSearchCopiesAtMostCountAndReturnsAllFound)
{
    // The files follow each other without gaps: file 0 spans 1000 to 1099, file 9 spans 1900 to
    // 1999 and file 24 spans 3400 to 3499.
    for (int i = 0; i < 25; ++i)
        AddRecording(QStringLiteral("rec/%1.h264").arg(i), 1000 + i * 100, 1099 + i * 100);

    // Two entries more than count allows, so that a write past the limit lands in out[10] and is
    // seen.
    Pelk_RecordInfo out[12];
    int count = 10;
    // The return value is the number found, while count goes in as the room in out and comes back
    // as the number copied.
    EXPECT_EQ(Pelk_Client_QureyLocalRecordByChannel(kDevice, kChannel, 0, 100000, 0, out, &count), 25);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(out[0].beginTime, 1000);
    EXPECT_EQ(out[9].endTime, 1999);
    // The row was stored with Type 4, so fileKind is not simply the stored number.
    EXPECT_EQ(out[0].fileKind, 1);
    EXPECT_EQ(out[0].wndNo, 5);
    EXPECT_EQ(out[0].source, 0);
    EXPECT_EQ(out[10].beginTime, 0) << "nothing past *count is written";

    struct Case {
        const char* what;
        int deviceId;
        int64_t begin, end;
        int countIn;
        int found;
        int countOut;
    };
    // With nothing found the count stays at 7, but a negative count becomes 0 even though 25 files
    // match. In the last row only file 24 reaches second 3499, so both ends of a span are
    // inclusive.
    const Case cases[] = {
        {"nothing found leaves count", kDevice + 1, 0, 100000, 7, 0, 7},
        {"span before every file", kDevice, 0, 999, 7, 0, 7},
        {"negative count copies nothing", kDevice, 0, 100000, -3, 25, 0},
        {"a touching end counts", kDevice, 3499, 3499, 4, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Four entries are enough because the rows passing 7 find nothing. A new row that finds
        // files must not pass a count above four.
        Pelk_RecordInfo records[4];
        records[0].deviceId = -77;
        int n = c.countIn;
        EXPECT_EQ(Pelk_Client_QureyLocalRecordByChannel(c.deviceId, kChannel, c.begin, c.end, 0, records, &n), c.found);
        EXPECT_EQ(n, c.countOut);
        if (c.countOut == 0) {
            EXPECT_EQ(records[0].deviceId, -77);
        }
    }
}

TEST_F(PlaybackExports, LocalFileWhoseNameWasCutPlaysFromItsWholePath)
{
    // The relative part alone is 4 + 150 + 1 + 19 = 174 characters: too long for the record's
    // fileName, yet short enough for the index row.
    const QByteArray whole =
        AddRecording(QStringLiteral("rec/%1/20240101120000.h264").arg(QString(150, 'd')), 500, 800);
    FakeChannel& channel = m_channel;
    // Only window 256 has a channel; any other number yields null, which the last check of this
    // test relies on.
    CPlaybackHandle::SetChannelSource(
        [&](int wndNo) -> IPlaybackChannel* { return wndNo == 256 ? &channel : nullptr; });
    RegisterPlaybackHandle();
    StartLibrary();
    CMessageHub::GetInstance()->SetPlaybackWindowHandle(0x99, 256);

    Pelk_RecordInfo record;
    int count = 1;
    ASSERT_EQ(Pelk_Client_QureyLocalRecordByChannel(kDevice, kChannel, 0, 1000, 0, &record, &count), 1);
    // Guards the premise: if fileName ever grew to hold the whole path, the OpenFile check below
    // would no longer prove that the index row was used.
    ASSERT_LT(std::strlen(record.fileName), static_cast<std::size_t>(whole.size())) << "the record holds a cut name";
    EXPECT_EQ(Pelk_Client_PlaybackByFile(256, &record, 1, 0, nullptr, nullptr), 1);
    EXPECT_EQ(channel.CountOf("OpenFile 1 " + whole.toStdString()), 1);
    int playState = 0;
    EXPECT_EQ(Pelk_Client_GetPlayStatus(256, &playState), 1);
    EXPECT_EQ(playState, 3);
    EXPECT_EQ(Pelk_Client_GetPlaySpeed(256), 1024);
    EXPECT_EQ(Pelk_Client_FastPlayback(256), 1);
    EXPECT_EQ(Pelk_Client_FastPlayback(256), 1);
    // Two fast steps take the speed from 1024 to 4096, a factor of four.
    EXPECT_EQ(Pelk_Client_GetPlaySpeed(256), 4096);
    EXPECT_EQ(Pelk_Client_PlaybackByFile(257, &record, 1, 0, nullptr, nullptr), PELK_ERR_NO_SUCH_WINDOW);
}
