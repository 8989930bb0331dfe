// Device operations of the maker's connection against the simulated device: live stream
// forwarding and its stop, configuration with mapped and raw results, the three PTZ forms,
// record searches beyond the worker ring, download by file, LAN search and address change.
#include "devices/CZeltConnect.h"

#include "storage/RecordFileItem.h"

#include "CCallbackRecorder.h"
#include "CDeviceSimulator.h"
#include "CQuorilFrameLog.h"
#include "CTempBaseFolder.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Each test gets its own simulator and a fresh login, then passes that login's handle to one
// operation after another and compares the return codes. Results that arrive by callback go
// through the user pointer into a log object on the test's stack, and the test waits on that log
// before it reads it. Text commands to the simulator make it fail, slow down or tell what it
// received, so both ends of a call can be checked. A setting made that way holds for the calls
// after it until it is set back.
constexpr int kPatienceMs = 40000;

// Collects the answers of one or several searches. It must outlive every search that was given its
// address, so tests wait for all answers before it leaves scope.
struct SearchLog {
    CCallbackRecorder waiter{kPatienceMs};
    int answers = 0;
    int failures = 0;
    std::vector<RecordFileEntry> entries;
    static void OnSearch(int, const RecordFileEntry* entries, int count, void* user)
    {
        auto* log = static_cast<SearchLog*>(user);
        log->waiter.Note([&] {
            ++log->answers;
            // A negative count marks a failed search. It still counts as an answer, so a waiting
            // test ends instead of timing out, and the loop below then copies nothing.
            log->failures += count < 0 ? 1 : 0;
            for (int i = 0; i < count; ++i)
                log->entries.push_back(entries[i]);
        });
    }
};

// Progress of one download, filled by the position callback until the transfer reports its end.
struct TransferLog {
    CCallbackRecorder waiter{kPatienceMs};
    int total = 0;
    int done = 0;
    bool finished = false;
    static void OnPos(int, int total, int done, void* user)
    {
        auto* log = static_cast<TransferLog*>(user);
        log->waiter.Note([&] {
            // A done value of -1 is the end marker and not a position, so the last real total and
            // done stay as they were.
            if (done == -1) {
                log->finished = true;
                return;
            }
            log->total = total;
            log->done = done;
        });
    }
};

// Turns the eight-number time of a record entry into epoch seconds, read as local time like the
// bounds in DayRequest. Indexes 0 to 2 are the date and 4 to 6 the time; 3 and 7 are not used.
int64_t Seconds(const int32_t t[8])
{
    return QDateTime(QDate(t[0], t[1], t[2]), QTime(t[4], t[5], t[6])).toSecsSinceEpoch();
}

class ZeltConnectOperations : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, but TearDown still runs. That is
    // why TearDown checks both the connection and the login before it logs out.
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(m_base.IsValid());
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
        m_connection = std::make_unique<CZeltConnect>();
        Pelk_DeviceInfo in;
        std::strcpy(in.Address, "127.0.0.1");
        in.Port = m_sim.Port();
        std::strcpy(in.Password, "admin");
        Pelk_DeviceInfo out = in;
        m_login = m_connection->ConnectDevice(in, out);
        ASSERT_GT(m_login, 0);
    }
    void TearDown() override
    {
        if (m_connection && m_login > 0)
            m_connection->DisconnectDevice(m_login);
        m_connection.reset();
        // The search target is set by a free function and not on the connection, so it is cleared
        // here to keep it from reaching into later tests.
        Quoril_SetSearchTarget(nullptr, 0);
        m_sim.Stop();
    }

    // Asks for the simulator's whole recording day, from local midnight to the next midnight. With
    // 1024 files per round, a day with fewer records is answered in a single round, which lets
    // tests count one answer per search.
    RecordSearchRequest DayRequest(int channel, int perRound) const
    {
        const QDate day = QDate::fromString(m_sim.Settings().recordDate, Qt::ISODate);
        RecordSearchRequest request;
        request.loginHandle = m_login;
        request.channel = channel;
        request.begin = static_cast<int32_t>(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch());
        request.end = static_cast<int32_t>(QDateTime(day.addDays(1), QTime(0, 0)).toSecsSinceEpoch());
        request.filesPerRound = perRound;
        return request;
    }

    CTempBaseFolder m_base;
    CDeviceSimulator m_sim;
    std::unique_ptr<CZeltConnect> m_connection;
    int m_login = 0;
};

} // namespace

TEST_F(ZeltConnectOperations, LiveFramesReachTheCallerUntilTheStreamStops)
{
    CQuorilFrameLog log;
    const int stream = m_connection->ConnectChanel(m_login, 1, 0, nullptr, &CQuorilFrameLog::OnData, &log);
    ASSERT_GT(stream, 0);
    EXPECT_TRUE(m_connection->MakeKeyFrame(m_login, 1, 0));
    ASSERT_TRUE(log.recorder.WaitFor([&] { return log.frames.size() >= 10; }));
    ASSERT_TRUE(m_connection->DisconnectChanel(stream, m_login, 1));
    // Set only after the stop has returned: frames that arrive while the stream is still being
    // stopped are legitimate and must not count as late.
    log.stopped = true;
    ISocketInterFace::StreamCallbackEntry entry;
    // -1 means the handle has no entry, so the stop also took the callback out of the map.
    EXPECT_EQ(m_connection->GetHandleCallback(stream, entry), -1);
    // Gives a frame still on its way time to show up; without the pause the zero below would prove
    // little.
    QThread::msleep(200);
    EXPECT_EQ(log.afterStop.load(), 0);
    EXPECT_EQ(log.malformed, 0);
    // A channel the device does not have gives no stream and no callback entry.
    EXPECT_EQ(m_connection->ConnectChanel(m_login, 99, 0, nullptr, &CQuorilFrameLog::OnData, &log), 0);
}

TEST_F(ZeltConnectOperations, ConfigurationRoundTripWithMappedAndRawResults)
{
    std::vector<unsigned char> written(1372);
    // The product is cut to a byte, so i = 37 gives 259 - 256 = 3. As 7 is odd, the pattern
    // repeats only after 256 bytes, and a shifted or shortened block would not compare equal.
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<unsigned char>(i * 7);
    EXPECT_EQ(m_connection->SetDevConfig(m_login, 0, 35, 1, written.data(), static_cast<int>(written.size()), false),
              1);
    // Filled with a value unlike nearly all of the pattern, so bytes the call leaves untouched
    // show up in the comparison.
    std::vector<unsigned char> read(written.size(), 0xEE);
    int returned = -1;
    EXPECT_EQ(
        m_connection->GetDevConfig(m_login, 0, 35, 1, read.data(), static_cast<int>(read.size()), &returned, false), 1);
    EXPECT_EQ(returned, static_cast<int>(written.size()));
    EXPECT_EQ(read, written);

    std::vector<unsigned char> info(150, 0);
    // Preset to -1 so that the 0 expected below must have been written by the call.
    returned = -1;
    EXPECT_GT(m_connection->GetDevConfig(m_login, 0, 0xffff, 0, info.data(), 150, &returned, true), 0);
    EXPECT_EQ(returned, 0);

    // The injected error stays in force for the next three calls. The last argument picks the form
    // of the result: false maps -11300 to -15, true hands it through unchanged.
    ASSERT_EQ(m_sim.Control(QStringLiteral("fail -11300")), QStringLiteral("ok"));
    EXPECT_EQ(m_connection->GetDevConfig(m_login, 0, 37, 0, read.data(), 16, &returned, false), -15);
    EXPECT_EQ(m_connection->GetDevConfig(m_login, 0, 37, 0, read.data(), 16, &returned, true), -11300);
    EXPECT_EQ(m_connection->SetDevConfig(m_login, 0, 37, 0, written.data(), 16, false), -15);
    // Cleared before the unknown login is tried, so that its -3 cannot be mixed up with the
    // injected error.
    ASSERT_EQ(m_sim.Control(QStringLiteral("fail 0")), QStringLiteral("ok"));
    // A login the device does not know.
    EXPECT_EQ(m_connection->GetDevConfig(4242, 0, 37, 0, read.data(), 16, &returned, false), -3);
}

TEST_F(ZeltConnectOperations, PtzCommandsTakeTheirThreeForms)
{
    PtzParams params;
    params.value1 = 5;
    EXPECT_TRUE(m_connection->PTZControl(m_login, 2, 1, params, nullptr, 0, false));
    // The first two fields of the reply are skipped. The rest shows the third argument, then the
    // second, the four values and a last number that tells the forms apart: 0 here, 1 for command
    // 20 and 2 for command 31.
    EXPECT_EQ(m_sim.Control(QStringLiteral("ptz")).section(' ', 2), QStringLiteral("1 2 5 0 0 0 0"));
    params = PtzParams{3, 4, 5, 1};
    EXPECT_TRUE(m_connection->PTZControl(m_login, 20, 1, params, nullptr, 0, false));
    EXPECT_EQ(m_sim.Control(QStringLiteral("ptz")).section(' ', 2), QStringLiteral("1 20 3 4 5 1 1"));
    params = PtzParams{7, 8, 9, 0};
    EXPECT_TRUE(m_connection->PTZControl(m_login, 31, 3, params, nullptr, 0, false));
    EXPECT_EQ(m_sim.Control(QStringLiteral("ptz")).section(' ', 2), QStringLiteral("3 31 7 8 9 0 2"));
}

TEST_F(ZeltConnectOperations, SearchesBeyondTheWorkerRingAreAnsweredNotDropped)
{
    // Six more searches than there are worker threads, so some must be taken on while all workers
    // are busy.
    constexpr int kSearches = CZeltConnect::kSearchThreads + 6;
    // Slows the answers so that the early searches are still running when the last ones are handed
    // over.
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 300")), QStringLiteral("ok"));
    SearchLog log;
    for (int i = 0; i < kSearches; ++i)
        m_connection->FindRecordFile(DayRequest(i % 4, 1024), &SearchLog::OnSearch, &log);
    ASSERT_TRUE(log.waiter.WaitFor([&] { return log.answers >= kSearches; }));
    EXPECT_EQ(log.failures, 0);
    // Each search must bring the full day of its channel. A lost search would time out above,
    // while a cut one would show only in this total.
    EXPECT_EQ(static_cast<int>(log.entries.size()), kSearches * m_sim.Settings().records);
    ASSERT_EQ(m_sim.Control(QStringLiteral("slow 0")), QStringLiteral("ok"));
}

TEST_F(ZeltConnectOperations, DownloadByFileWritesTheWholeRecording)
{
    SearchLog search;
    m_connection->FindRecordFile(DayRequest(2, 1024), &SearchLog::OnSearch, &search);
    ASSERT_TRUE(search.waiter.WaitFor([&] { return search.answers >= 1; }));
    // Guards the index 3 used next, which needs at least four entries.
    ASSERT_GT(search.entries.size(), 3u);
    const RecordFileEntry& entry = search.entries[3];

    RecordFileItem item;
    item.Channel = static_cast<uint8_t>(entry.channel);
    // The size is passed on in the entry's unit: a recording of 1025 bytes stands here as 2, which
    // is also what the rounding at the end yields, (1025 + 1023) / 1024 = 2.
    item.FileSize = entry.size;
    std::memcpy(item.FilePath, entry.fileName, sizeof entry.fileName);
    item.StartTime = static_cast<int32_t>(Seconds(entry.begin));
    item.EndTime = static_cast<int32_t>(Seconds(entry.end));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Kept in a named array because constData() is handed out twice below and is valid only while
    // the array lives.
    const QByteArray path = folder.filePath(QStringLiteral("download.h264")).toUtf8();
    TransferLog log;
    const int download =
        m_connection->DownLoadByRecordFile(m_login, 2, &item, path.constData(), &TransferLog::OnPos, &log);
    ASSERT_GT(download, 0);
    ASSERT_TRUE(log.waiter.WaitFor([&] { return log.finished; }));
    // A download that has reached its end still holds its handle, so stopping it succeeds.
    EXPECT_TRUE(m_connection->StopDownLoad(download, 0, 0));
    // The device counts bytes, the entry whole KB (a part counting as one).
    EXPECT_EQ((QFileInfo(QString::fromUtf8(path)).size() + 1023) / 1024, entry.size);
    // Without a record there is nothing to fetch, and the result is 0 instead of a handle.
    EXPECT_EQ(m_connection->DownLoadByRecordFile(m_login, 2, nullptr, path.constData(), &TransferLog::OnPos, &log), 0);
}

TEST_F(ZeltConnectOperations, LanSearchFillsRecordsAndAddressChangeNeedsThePassword)
{
    Quoril_SetSearchTarget("127.0.0.1", m_sim.SearchPort());
    // A search listens for its whole window and a slow machine may answer after it: search
    // again until the device answered, as often as a broken test may take.
    std::vector<Pelk_LanDeviceInfo> found(10);
    int count = 0; // set by a search that found something
    for (int attempt = 0; attempt < 30 && count < 1; ++attempt)
        m_connection->SearchDevice(found.data(), static_cast<int>(found.size()), &count, 1000);
    ASSERT_GE(count, 1);
    // Copied, because the next search writes into the same buffer.
    const Pelk_LanDeviceInfo device = found[0];
    EXPECT_EQ(device.vendor, 0);
    // Six pairs of digits and five separators: 12 + 5 = 17.
    EXPECT_EQ(std::strlen(device.mac), 17u);
    EXPECT_GT(std::strlen(device.serialNumber), 0u);
    EXPECT_EQ(device.port, m_sim.Port());

    // Capacity 1 takes one record only.
    count = 0;
    for (int attempt = 0; attempt < 30 && count < 1; ++attempt)
        m_connection->SearchDevice(found.data(), 1, &count, 1000);
    EXPECT_EQ(count, 1);

    // A separate buffer, so the MAC compared below cannot be left over from the searches before.
    std::vector<Pelk_LanDeviceInfo> async(10);
    count = 0;
    for (int attempt = 0; attempt < 30 && count < 1; ++attempt)
        ASSERT_TRUE(m_connection->SearchDeviceAsync(async.data(), 10, &count, 1000, 0));
    EXPECT_GE(count, 1);
    EXPECT_STREQ(async[0].mac, device.mac);

    LanIpChangeRequest request;
    request.device = device;
    std::strcpy(request.device.ipAddress, "127.0.0.9");
    std::strcpy(request.userName, "admin");
    std::strcpy(request.password, "guess");
    // The same code a login with a wrong password gets.
    EXPECT_EQ(m_connection->ModifyDeviceIP(request), -7);
    std::strcpy(request.password, "admin");
    EXPECT_EQ(m_connection->ModifyDeviceIP(request), 1);
}

TEST_F(ZeltConnectOperations, ClockRebootAndDeviceLog)
{
    EXPECT_GT(m_connection->SyncDeviceTime(m_login), 0);
    // The page has the full size the connection asks for; a smaller one is refused with -1 before
    // the login is looked at.
    std::vector<char> page(CZeltConnect::kDeviceLogPageSize, 0);
    char query[72] = {};
    EXPECT_EQ(m_connection->SendDevCommand(m_login, query, page.data(), static_cast<int>(page.size()), 0), 1);
    EXPECT_EQ(m_connection->SendDevCommand(4242, query, page.data(), static_cast<int>(page.size()), 0), -3);

    EXPECT_EQ(m_connection->RebootDevice(4242), 0);
    // The refused reboot must leave the existing session alone. This also sets the starting point
    // for the wait below, which looks for the change from 1 to 0.
    ASSERT_EQ(m_sim.Control(QStringLiteral("sessions")), QStringLiteral("ok 1"));
    EXPECT_NE(m_connection->RebootDevice(m_login), 0);
    // The device restarts: its session ends shortly after it answered.
    bool restarted = false;
    // Up to 3000 rounds of 10 ms, so at least 30 seconds before the test gives up.
    for (int waited = 0; waited < 3000 && !restarted; ++waited) {
        restarted = m_sim.Control(QStringLiteral("sessions")) == QStringLiteral("ok 0");
        if (!restarted)
            QThread::msleep(10);
    }
    EXPECT_TRUE(restarted);
}
