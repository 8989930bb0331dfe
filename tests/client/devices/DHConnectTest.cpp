// Vendor 3's connection against the simulator's vendor-3 personality: the login and its
// refusals, record search in rounds, files that run past midnight fetched whole, the LAN
// search past broken answers, streams that stop for good and a lost device reported.
#include "devices/CDHConnect.h"

#include "storage/RecordFileItem.h"

#include "CCallbackRecorder.h"
#include "CDeviceSimulator.h"
#include "QuorilWire.h"
#include "CWireWriter.h"
#include "dhnetsdk.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Seconds since 1970 of a local date and time.
int32_t At(const char* when)
{
    // The texts carry no zone, so Qt reads them as local time and the tests mean the same
    // wall-clock times in every time zone.
    return static_cast<int32_t>(QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate).toSecsSinceEpoch());
}

// Each test gets a fresh simulator and a fresh connection that is not logged in. Tests that need
// other simulator options call Start again, which replaces both.
class DHConnect : public ::testing::Test
{
protected:
    void SetUp() override { Start(CDeviceSimulator::Options()); }
    // Can be called again within a test. The old simulator and connection go first, and the ports
    // are read only once the new simulator runs, because they can change with every start. An
    // ASSERT here leaves only this method, not the calling test.
    void Start(CDeviceSimulator::Options options)
    {
        REQUIRE_SIMULATOR();
        m_sim.Stop();
        m_connection.reset();
        // `options` is a copy, so the added port options do not show up in the caller's object.
        options.portOptions << QStringLiteral("--dhnet-port") << QStringLiteral("--dhnet-search-port");
        ASSERT_TRUE(m_sim.Start(options)) << m_sim.Output().toStdString();
        m_port = m_sim.OptionPort(QStringLiteral("--dhnet-port"));
        m_searchPort = m_sim.OptionPort(QStringLiteral("--dhnet-search-port"));
        m_connection = std::make_unique<CDHConnect>();
    }
    void TearDown() override
    {
        // The connection goes before the simulator, so its sessions and streams end while the
        // device can still answer.
        m_connection.reset();
        m_sim.Stop();
    }
    Pelk_DeviceInfo Device(const char* password = "admin") const
    {
        Pelk_DeviceInfo device;
        std::strcpy(device.Address, "127.0.0.1");
        std::strcpy(device.Password, password);
        device.Port = m_port;
        device.Vendor = 3;
        return device;
    }
    // Returns what ConnectDevice returned: a positive handle, or a value of 0 or below for a
    // refusal. Callers that need the login check it themselves.
    int Login()
    {
        Pelk_DeviceInfo in = Device();
        Pelk_DeviceInfo out = in;
        return m_connection->ConnectDevice(in, out);
    }

    CDeviceSimulator m_sim;
    int m_port = 0;
    int m_searchPort = 0;
    std::unique_ptr<CDHConnect> m_connection;
};

// What a record search answered, one call at a time.
struct SearchAnswers {
    struct Call {
        bool null;
        int count;
    };
    // One entry per callback call, including calls without files; `entries` below gathers the
    // files of all rounds in order.
    std::vector<Call> calls;
    std::vector<RecordFileEntry> entries;

    // A null `found` is recorded but never read, whatever the count says. Entries are copied, so
    // they stay usable after the callback returns.
    static void OnFound(int, const RecordFileEntry* found, int count, void* user)
    {
        auto* answers = static_cast<SearchAnswers*>(user);
        answers->calls.push_back({found == nullptr, count});
        for (int i = 0; found && i < count; ++i)
            answers->entries.push_back(found[i]);
    }
    // A call that claims files but passes null becomes -100, a value no case expects, so it fails
    // the comparison. An end with 0 or a failure with -1 goes through unchanged.
    std::vector<int> Counts() const
    {
        std::vector<int> counts;
        for (const Call& call : calls)
            counts.push_back(call.null && call.count > 0 ? -100 : call.count);
        return counts;
    }
};

} // namespace

TEST_F(DHConnect, LoginGivesAPositiveHandleAndSetsTheDeviceClock)
{
    Pelk_DeviceInfo in = Device();
    Pelk_DeviceInfo out = in;
    const int login = m_connection->ConnectDevice(in, out);
    EXPECT_EQ(login, 1);
    EXPECT_EQ(out.loginResult, 1);
    EXPECT_EQ(out.AnalogChan, 4);
    EXPECT_EQ(out.AlarmChan, 1);
    // The clock is set as part of the login: the device's history begins with it although the test
    // has sent no such command.
    EXPECT_TRUE(m_sim.Control(QStringLiteral("history")).startsWith(QStringLiteral("ok settime ")));
    EXPECT_TRUE(m_connection->SetAlarmListen(login, true));
    EXPECT_TRUE(m_connection->DisconnectDevice(login));
}

TEST_F(DHConnect, RefusedLoginsAreNeverAHandle)
{
    // Every expected result is 0 or below, so a caller that tests for a positive handle cannot
    // take a refusal for a login.
    const struct Case {
        const char* what;
        const char* password;
        const char* refuse;
        int result;
    } cases[] = {
        {"wrong password", "wrong", nullptr, -7},
        {"account locked", "admin", "refuse -11303", -27},
        {"no right", "admin", "refuse -11300", -15},
        // A reason the table does not know is no status, never a login.
        {"device busy", "admin", "refuse -11200", 0},
    };
    for (const Case& c : cases) {
        // Takes back the refusal of the case before; otherwise a case without its own would be
        // answered with the previous reason.
        ASSERT_EQ(m_sim.Control(QStringLiteral("refuse 0")), QStringLiteral("ok"));
        if (c.refuse) {
            ASSERT_EQ(m_sim.Control(QString::fromLatin1(c.refuse)), QStringLiteral("ok"));
        }
        Pelk_DeviceInfo in = Device(c.password);
        Pelk_DeviceInfo out = in;
        EXPECT_EQ(m_connection->ConnectDevice(in, out), c.result) << c.what;
        // The reason must be in the output record as well as in the return value.
        EXPECT_EQ(out.loginResult, c.result) << c.what;
    }
}

TEST_F(DHConnect, CloudLoginIsNotSupportedAndLeavesTheOutputAlone)
{
    Pelk_DeviceInfo in = Device();
    in.LoginType = 2;
    Pelk_DeviceInfo out = in;
    // 77 is just a marker: if it is still there afterwards, the refusal did not write the output's
    // login result.
    out.loginResult = 77;
    EXPECT_EQ(m_connection->ConnectDevice(in, out), -25);
    // The input record is changed even though the login is refused: its connect mode takes the
    // login type.
    EXPECT_EQ(in.connectMode, 2);
    EXPECT_EQ(out.loginResult, 77);
    // No session on the device: the refusal comes without a login there.
    EXPECT_EQ(m_sim.Control(QStringLiteral("sessions")), QStringLiteral("ok 0"));
}

TEST_F(DHConnect, RecordSearchGoesOnInRoundsUntilOneComesBackShort)
{
    CDeviceSimulator::Options options;
    options.records = 150; // one file every five minutes from midnight on the record date
    Start(options);
    const int login = Login();
    ASSERT_GT(login, 0);
    // 150 files at 64 a round come as 64 + 64 + 22, and the short round ends the search. Up to
    // 10:40 there are 640 / 5 = 128 files, exactly two full rounds; the empty third one brings no
    // further call. A search with no files at all does report once, with 0, and a handle nobody
    // was given reports -1.
    const struct Case {
        const char* what;
        int login;
        const char* begin;
        const char* end;
        int perRound;
        std::vector<int> counts;
    } cases[] = {
        {"three rounds", login, "2026-03-14T00:00:00", "2026-03-15T00:00:00", 64, {64, 64, 22}},
        {"one round", login, "2026-03-14T00:00:00", "2026-03-15T00:00:00", 200, {150}},
        {"exactly full, then nothing", login, "2026-03-14T00:00:00", "2026-03-14T10:40:00", 64, {64, 64}},
        {"nothing there", login, "2026-03-15T00:00:00", "2026-03-16T00:00:00", 64, {0}},
        {"search fails", login + 7, "2026-03-14T00:00:00", "2026-03-15T00:00:00", 64, {-1}},
    };
    for (const Case& c : cases) {
        RecordSearchRequest request;
        request.loginHandle = c.login;
        request.channel = 1;
        request.begin = At(c.begin);
        request.end = At(c.end);
        request.filesPerRound = c.perRound;
        SearchAnswers answers;
        // The return value is 1 even when the search fails or finds nothing; those outcomes reach
        // the caller only through the callback.
        EXPECT_EQ(m_connection->FindRecordFile(request, &SearchAnswers::OnFound, &answers), 1) << c.what;
        EXPECT_EQ(answers.Counts(), c.counts) << c.what;
        for (const SearchAnswers::Call& call : answers.calls)
            EXPECT_EQ(call.null, call.count <= 0) << c.what;
    }
}

TEST_F(DHConnect, FoundFilesAreNamedSoTheyCanBeFetchedAgain)
{
    CDeviceSimulator::Options options;
    options.records = 3;
    Start(options);
    RecordSearchRequest request;
    // A default search request is filled here without a round size, so the three files are
    // expected with whatever the request starts with.
    request.loginHandle = Login();
    request.channel = 2;
    request.begin = At("2026-03-14T00:00:00");
    request.end = At("2026-03-14T01:00:00");
    SearchAnswers answers;
    m_connection->FindRecordFile(request, &SearchAnswers::OnFound, &answers);
    ASSERT_EQ(answers.entries.size(), 3u);
    const RecordFileEntry& second = answers.entries[1];
    EXPECT_EQ(second.channel, 2);
    // The files take turns: regular, motion, alarm, manual. Each keeps what started it.
    const int types[] = {answers.entries[0].recordType, second.recordType, answers.entries[2].recordType};
    // The first three files are regular, motion and alarm in that order, which the client reports
    // as 3, 2 and 1.
    EXPECT_EQ(std::vector<int>(types, types + 3), (std::vector<int>{3, 2, 1}));
    // With a file every five minutes from midnight, the second one begins at 00:05 and, being four
    // minutes long, ends at 00:09.
    EXPECT_EQ(std::vector<int>(second.begin, second.begin + 8), (std::vector<int>{2026, 3, 14, 6, 0, 5, 0, 0}));
    EXPECT_EQ(std::vector<int>(second.end, second.end + 8), (std::vector<int>{2026, 3, 14, 6, 0, 9, 0, 0}));
    // The length is limited to the field's 108 bytes, so a name that fills it without a
    // terminating zero is not read past its end.
    const QString name = QString::fromLatin1(second.fileName, static_cast<int>(strnlen(second.fileName, 108)));
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("^/idea0/2026-03-14/002/00\\.05\\.00-00\\.09\\.00\\[0 [0-9a-f]+\\]\\[2 0\\]\\[0\\]\\.h264$"))
            .match(name)
            .hasMatch())
        << name.toStdString();
}

TEST(DHRecordName, ReadsBackOnlyWholeValidNames)
{
    // A name holds only the begin date, so an end time before the begin time means the next day:
    // 23:50 to 00:10 on 14 March ends on the 15th, and 31 December runs over into 2027. Refused
    // are a missing last bracket, month 13, second 61, a 100 in the second bracket, and a name of
    // another form.
    const struct Case {
        const char* name;
        bool valid;
        DhTime end;
    } cases[] = {
        {"/idea0/2026-03-14/001/10.00.00-10.04.00[2 1f][3 0][1].h264", true, {2026, 3, 14, 10, 4, 0}},
        // A file that runs past midnight ends on the next day, also across a month's end.
        {"/idea0/2026-03-14/000/23.50.00-00.10.00[0 0][0 0][0].h264", true, {2026, 3, 15, 0, 10, 0}},
        {"/idea0/2026-12-31/000/23.59.00-00.01.00[0 0][0 0][0].h264", true, {2027, 1, 1, 0, 1, 0}},
        {"/idea0/2026-03-14/001/10.00.00-10.04.00[2 1f][3 0].h264", false, {}},
        {"/idea0/2026-13-14/001/10.00.00-10.04.00[2 1f][3 0][1].h264", false, {}},
        {"/idea0/2026-03-14/001/10.00.61-10.04.00[2 1f][3 0][1].h264", false, {}},
        {"/idea0/2026-03-14/001/10.00.00-10.04.00[2 1f][3 100][1].h264", false, {}},
        {"20260314_100000_ch02[R].h264", false, {}},
    };
    for (const Case& c : cases) {
        DhRecordFile file;
        // The record is filled with a pattern first, so a field the parser forgets holds
        // 0xABABABAB or the like instead of a zero that could pass for a value.
        std::memset(&file, 0xAB, sizeof file);
        ASSERT_EQ(CDHConnect::ParseRecordName(c.name, std::strlen(c.name), file), c.valid) << c.name;
        // For a refused name only the return value counts; the record is not looked at.
        if (!c.valid)
            continue;
        EXPECT_EQ(std::vector<uint32_t>(
                      {file.end.year, file.end.month, file.end.day, file.end.hour, file.end.minute, file.end.second}),
                  std::vector<uint32_t>({c.end.year, c.end.month, c.end.day, c.end.hour, c.end.minute, c.end.second}))
            << c.name;
        // Building the name from the parsed record must give the same text, so no part of it may
        // get lost in parsing. The buffer starts uninitialised, so RecordName has to write the
        // terminating zero itself.
        char again[108];
        CDHConnect::RecordName(file, again);
        EXPECT_STREQ(again, c.name);
    }
}

TEST_F(DHConnect, AFileRunningPastMidnightDownloadsWhole)
{
    CDeviceSimulator::Options options;
    options.records = 10;
    options.extra << QStringLiteral("--midnight-record");
    Start(options);
    const int login = Login();
    RecordSearchRequest request;
    request.loginHandle = login;
    request.channel = 0;
    // The window from 23:00 to 01:00 leaves out the ten ordinary files, the last of which begins
    // at 00:45 on the 14th, so exactly the file across midnight is found.
    request.begin = At("2026-03-14T23:00:00");
    request.end = At("2026-03-15T01:00:00");
    SearchAnswers answers;
    m_connection->FindRecordFile(request, &SearchAnswers::OnFound, &answers);
    ASSERT_EQ(answers.entries.size(), 1u);
    const RecordFileEntry& found = answers.entries[0];
    EXPECT_TRUE(QByteArray(found.fileName, static_cast<int>(strnlen(found.fileName, 108)))
                    .startsWith("/idea0/2026-03-14/000/23.50.00-00.10.00["))
        << found.fileName;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("midnight.h264"));
    RecordFileItem item;
    item.Channel = 0;
    // The end lies on the following day, 20 minutes after the begin. Taking the begin date for
    // both would give an end almost a day too early.
    item.StartTime = At("2026-03-14T23:50:00");
    item.EndTime = At("2026-03-15T00:10:00");
    std::memcpy(item.FilePath, found.fileName, strnlen(found.fileName, 108));
    item.FileSize = found.size;
    struct Progress {
        CCallbackRecorder recorder;
        int done = 0;
        // Negative positions mark the end of the download. The value is set inside the recorder's
        // Note, so that the waiting test is told of the change.
        static void OnPosition(int, int, int done, void* user)
        {
            auto* progress = static_cast<Progress*>(user);
            progress->recorder.Note([&] { progress->done = done; });
        }
    } progress;
    const int download = m_connection->DownLoadByRecordFile(login, 0, &item, path.toUtf8().constData(),
                                                            &Progress::OnPosition, &progress);
    ASSERT_GT(download, 0);
    ASSERT_TRUE(progress.recorder.WaitFor([&] { return progress.done < 0; }));
    // -1 is the good end; another negative value would end the wait as well but fail here.
    EXPECT_EQ(progress.done, -1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The device counts bytes, the entry whole KB (a part counting as one).
    EXPECT_EQ((bytes.size() + 1023) / 1024, found.size);
    // The length 4 has to be given because the marker starts with zero bytes, which would end a
    // plain C string at once.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x00\x00\x01\xFC", 4)));

    // A name that does not read back fetches nothing.
    std::strcpy(item.FilePath, "/idea0/2026-03-14/000/23.50.00-00.10.00.h264");
    // The name lacks its bracketed parts, so the call gives 0, which is no download handle, even
    // though channel and times are still filled in.
    EXPECT_EQ(m_connection->DownLoadByRecordFile(login, 0, &item, path.toUtf8().constData(), &Progress::OnPosition,
                                                 &progress),
              0);
}

TEST_F(DHConnect, PlaybackOfAFoundFileDeliversItsFramesToTheEnd)
{
    CDeviceSimulator::Options options;
    options.records = 2;
    Start(options);
    const int login = Login();
    struct Playback {
        CCallbackRecorder recorder;
        int frames = 0;
        int done = 0;
        bool keyFrameFirst = false;
        // Counts every frame and checks only the first, whose fourth byte must be 0xFC, the start
        // marker also seen in downloaded files. The length is checked before the data is read.
        static void OnData(int, int, const unsigned char* data, int length, void* user)
        {
            auto* playback = static_cast<Playback*>(user);
            playback->recorder.Note([&] {
                if (playback->frames++ == 0)
                    playback->keyFrameFirst = length > 4 && data[3] == 0xFC;
            });
        }
        static void OnPosition(int, int, int done, void* user)
        {
            auto* playback = static_cast<Playback*>(user);
            playback->recorder.Note([&] { playback->done = done; });
        }
    } playback;
    // Only channel, begin and end are set: playback finds the file by these, without a name or a
    // size.
    RecordFileItem item;
    item.Channel = 1;
    item.StartTime = At("2026-03-14T00:05:00");
    item.EndTime = At("2026-03-14T00:09:00");
    // A null item is refused with 0, so no stream starts and the callbacks stay unused.
    EXPECT_EQ(m_connection->PlayBackByRecordFile(login, 1, nullptr, &Playback::OnPosition, &Playback::OnData, &playback,
                                                 nullptr),
              0);
    const int handle = m_connection->PlayBackByRecordFile(login, 1, &item, &Playback::OnPosition, &Playback::OnData,
                                                          &playback, nullptr);
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(m_connection->PausePlayBack(handle, 0, 0, true));
    // Playback has to be resumed, or it would not reach the end that is waited for below.
    EXPECT_TRUE(m_connection->PausePlayBack(handle, 0, 0, false));
    EXPECT_TRUE(m_connection->SeekPlayBack(handle, 0, 0, 0, 0));
    // The end must come before `playback` goes out of scope, since the callbacks hold its address.
    ASSERT_TRUE(playback.recorder.WaitFor([&] { return playback.done < 0; }));
    EXPECT_EQ(playback.done, -1);
    EXPECT_GT(playback.frames, 0);
    EXPECT_TRUE(playback.keyFrameFirst);
    // 0 is what a refused start returns, so stopping it must be answered with false and not touch
    // a real stream.
    EXPECT_FALSE(m_connection->StopPlayBack(0, 0, 0));
    EXPECT_FALSE(m_connection->StopDownLoad(0, 0, 0));
}

namespace {

// A LAN search peer of vendor 3 that answers the first question with the given records.
class FakeSearchPeer
{
public:
    // Port 0 lets the system choose a free port, which getsockname then reads back for Port(). The
    // thread starts last, when the socket, its timeout and the records are ready for it.
    explicit FakeSearchPeer(std::vector<DhLanRecord> records) : m_records(std::move(records))
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // Without a question the thread gives up after 20 seconds, so a search that never asks
        // cannot hang the test for good.
        timeval wait{20, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        m_thread = std::thread([this] { Answer(); });
    }
    // The shutdown comes first to wake a thread still waiting for a question, and the close comes
    // after the join, so the thread never works on a closed descriptor.
    ~FakeSearchPeer()
    {
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
    }
    int Port() const { return m_port; }

private:
    // Answers one question and ends. A datagram that is not a valid vendor-3 message gets no
    // reply, and the replies repeat the question's sequence number so that the search can match
    // them.
    void Answer()
    {
        unsigned char question[2048];
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t got = recvfrom(m_fd, question, sizeof question, 0, reinterpret_cast<sockaddr*>(&from), &size);
        quoril::wire::FrameHeader header;
        if (got < 0
            || quoril::wire::ParseHeader(question, static_cast<size_t>(got), header, quoril::wire::kDhNetMagic) != 0)
            return;
        // Garbage and another vendor's answer first: neither is a record.
        sendto(m_fd, "garbage", 7, 0, reinterpret_cast<sockaddr*>(&from), size);
        // Carries a good record and the right sequence number but the default frame magic instead
        // of vendor 3's, so only the magic tells it apart. It uses the first record, so the peer
        // needs at least one.
        const auto foreign = quoril::wire::BuildMessage(
            quoril::wire::kSearch | quoril::wire::kReplyBit, header.sequence,
            quoril::wire::CWireWriter().I32(0).Raw(&m_records[0], sizeof(DhLanRecord)).Take());
        sendto(m_fd, foreign.data(), foreign.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        for (const DhLanRecord& record : m_records) {
            // Each record travels in its own datagram behind a leading 0, sent in list order,
            // which decides what a search with a limited count gets to see.
            const auto reply = quoril::wire::BuildMessage(
                quoril::wire::kSearch | quoril::wire::kReplyBit, header.sequence,
                quoril::wire::CWireWriter().I32(0).Raw(&record, sizeof record).Take(), quoril::wire::kDhNetMagic);
            sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), size);
        }
    }

    std::vector<DhLanRecord> m_records;
    int m_fd = -1;
    int m_port = 0;
    std::thread m_thread;
};

// The record is zeroed first, so fields not set here are empty and the copied texts leave no stray
// bytes behind them.
DhLanRecord LanRecord(const char* address, int port, const char* mac)
{
    DhLanRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.address, address);
    record.port = port;
    std::strcpy(record.mask, "255.255.255.0");
    std::strcpy(record.gateway, "192.168.1.1");
    std::strcpy(record.mac, mac);
    return record;
}

} // namespace

TEST_F(DHConnect, LanSearchFindsTheSimulatedDevice)
{
    // The target is shared by the whole process, so the test sets it back to null at the end.
    DH_SetSearchTarget("127.0.0.1", m_searchPort);
    Pelk_LanDeviceInfo found[8];
    // Goes in as the room in the array and comes back as the number of devices found.
    int count = 8;
    ASSERT_TRUE(m_connection->SearchDevice(found, 8, &count, 1000));
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(found[0].ipAddress, "127.0.0.1");
    EXPECT_EQ(found[0].port, m_port);
    EXPECT_EQ(found[0].vendor, 3);
    // For this vendor the serial number is expected to be the same text as the MAC.
    EXPECT_STREQ(found[0].serialNumber, found[0].mac);
    DH_SetSearchTarget(nullptr, 0);
}

TEST_F(DHConnect, LanSearchSkipsAddressesTooShortAndStopsAtTheCallersCount)
{
    // The first address, "1.2.3", is too short to be one. The three good records after it show
    // whether the search goes on past the caller's limit of 2.
    FakeSearchPeer peer(
        {LanRecord("1.2.3", 37777, "00:11:22:33:44:00"), LanRecord("192.168.1.20", 37777, "00:11:22:33:44:20"),
         LanRecord("192.168.1.21", 37778, "00:11:22:33:44:21"), LanRecord("192.168.1.22", 37779, "00:11:22:33:44:22")});
    DH_SetSearchTarget("127.0.0.1", peer.Port());
    Pelk_LanDeviceInfo found[2];
    int count = 2;
    ASSERT_TRUE(m_connection->SearchDevice(found, 2, &count, 1500));
    ASSERT_EQ(count, 1); // two records asked for, the first of them broken
    EXPECT_STREQ(found[0].ipAddress, "192.168.1.20");
    EXPECT_STREQ(found[0].subnetMask, "255.255.255.0");
    EXPECT_STREQ(found[0].gateway, "192.168.1.1");
    EXPECT_STREQ(found[0].mac, "00:11:22:33:44:20");
    EXPECT_EQ(found[0].port, 37777);
    DH_SetSearchTarget(nullptr, 0);
}

TEST_F(DHConnect, StreamsStopForGoodAndALostDeviceIsReported)
{
    struct Lost {
        CCallbackRecorder recorder;
        int login = 0;
        static void OnEvent(int, int loginHandle, void* user)
        {
            auto* lost = static_cast<Lost*>(user);
            lost->recorder.Note([&] { lost->login = loginHandle; });
        }
    } lost;
    // `stopped` and `afterStop` are atomic because the callback uses them outside the recorder,
    // while the test reads or sets them from its own thread.
    struct Frames {
        CCallbackRecorder recorder;
        int count = 0;
        std::atomic<bool> stopped{false};
        std::atomic<int> afterStop{0};
        static void OnData(int, int, const unsigned char*, int, void* user)
        {
            auto* frames = static_cast<Frames*>(user);
            if (frames->stopped)
                ++frames->afterStop;
            frames->recorder.Note([&] { ++frames->count; });
        }
    } frames;
    // Registered before the login, so the loss of the connection cannot come before there is
    // someone to report it to.
    m_connection->SetMessageCallback(1, nullptr, &Lost::OnEvent, &lost);
    const int login = Login();
    const int stream = m_connection->ConnectChanel(login, 2, 1, nullptr, &Frames::OnData, &frames);
    ASSERT_GT(stream, 0);
    // Several frames must have come first; a stream that never ran would pass the check for late
    // frames without proving anything.
    ASSERT_TRUE(frames.recorder.WaitFor([&] { return frames.count > 2; }));
    EXPECT_TRUE(m_connection->DisconnectChanel(stream, login, 2));
    // Set only after DisconnectChanel has returned: a frame delivered during the call is allowed,
    // one that starts after it is not.
    frames.stopped = true;
    // Removes the clock setting and other entries of the login, so the history can be compared as
    // a whole with the single key frame command.
    ASSERT_EQ(m_sim.Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    EXPECT_TRUE(m_connection->MakeKeyFrame(login, 2, 1));
    EXPECT_EQ(m_sim.Control(QStringLiteral("history")), QStringLiteral("ok keyframe 2 1"));
    // The commands to the device in between give a late frame time to show up before the count is
    // read.
    EXPECT_EQ(frames.afterStop.load(), 0);
    // The device has four channels, so channel 9 gets 0 instead of a stream handle.
    EXPECT_EQ(m_connection->ConnectChanel(login, 9, 0, nullptr, &Frames::OnData, &frames), 0);

    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    ASSERT_TRUE(lost.recorder.WaitFor([&] { return lost.login != 0; }));
    EXPECT_EQ(lost.login, login);
    // Takes the callback back while `lost` still exists; the connection lives on until TearDown
    // and would otherwise hold the address of a dead local.
    m_connection->SetMessageCallback(1, nullptr, nullptr, nullptr);
}

TEST_F(DHConnect, PtzCommandsBeyondThirteenAreRefused)
{
    const int login = Login();
    PtzParams params;
    params.value1 = 5;
    EXPECT_TRUE(m_connection->PTZControl(login, 13, 1, params, nullptr, 0, false));
    EXPECT_FALSE(m_connection->PTZControl(login, 14, 1, params, nullptr, 0, false));
    // The device shows command 13 with the value 5 and nothing of command 14, so the refusal
    // happened before anything was sent.
    EXPECT_EQ(m_sim.Control(QStringLiteral("ptz")), QStringLiteral("ok 1 1 13 5 0 0 0 0"));
}
