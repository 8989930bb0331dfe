// The maker's connection against the simulated device: logins, alarms, disconnects and a
// record search over several rounds.
#include "devices/CZeltConnect.h"

#include "CDeviceSimulator.h"
#include "CTempBaseFolder.h"
#include "Quoril.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Checks what a login returns, what it writes to the login log and which reports reach the
// registered callbacks. The fixture registers its handlers before any login. They store what they
// get in one Reports object under its mutex and wake the test, which has triggered the event and
// waits with a limit. Alarms are awaited only after a login and SetAlarmListen, while the
// disconnect test needs the login alone. Tests that compare the log from its first byte across
// several logins remove the file beforehand.
constexpr auto kPatience = std::chrono::seconds(30);

// What the connection's callbacks reported, waited on by the test thread.
struct Reports {
    // Held by the callbacks for every write. A test that reads after WaitFor while more reports
    // could still arrive takes it again.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> alarms;  // login handle, alarm type
    std::vector<QuorilAlarmMessage> messages; // as the device sent them
    std::vector<int> disconnects;
    std::vector<int> counts; // record-search answers
    // Counts only entries with a record type above 0, so it matches the number of records just
    // when each one was given a type.
    int searchTotal = 0;
    bool searchDone = false;

    // The predicate runs with the mutex held and must not lock it again. The result is the
    // predicate's last value, so false means the time ran out.
    template <typename Pred>
    bool WaitFor(Pred pred)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, kPatience, pred);
    }

    static void OnMessage(int login, int type, const char* message, int length, void* user)
    {
        auto* r = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->alarms.emplace_back(login, type);
        // Zeroed first, and the copy is limited to the smaller of both sizes: a shorter message
        // leaves zeros behind it, a longer one cannot write past the structure.
        QuorilAlarmMessage copy{};
        std::memcpy(&copy, message, std::min<std::size_t>(sizeof copy, static_cast<std::size_t>(length)));
        r->messages.push_back(copy);
        r->changed.notify_all();
    }
    // The login handle is the second argument here, while OnMessage gets it first.
    static void OnEvent(int, int login, void* user)
    {
        auto* r = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->disconnects.push_back(login);
        r->changed.notify_all();
    }
    static void OnSearch(int, const RecordFileEntry* entries, int count, void* user)
    {
        auto* r = static_cast<Reports*>(user);
        std::lock_guard<std::mutex> lock(r->mutex);
        r->counts.push_back(count);
        for (int i = 0; i < count; ++i)
            r->searchTotal += entries[i].recordType > 0 ? 1 : 0;
        // The 64 must equal the filesPerRound of the request. With 150 records the counts are 64,
        // 64 and 22; with 128 they are 64, 64 and 0. A failure of -1 is below 64 too and so also
        // ends the wait.
        r->searchDone = count < 64;
        r->changed.notify_all();
    }
};

class ZeltConnectSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(m_base.IsValid());
        ASSERT_TRUE(m_sim.Start()) << m_sim.Output().toStdString();
        m_connection = std::make_unique<CZeltConnect>();
        Quoril_SetKeepAlive(3); // a busy machine may starve the simulator for seconds
        // The first argument picks the slot, 0 for messages and 1 for events, and each call fills
        // only the handler of its slot. The second call must leave the first registration in
        // place.
        m_connection->SetMessageCallback(0, &Reports::OnMessage, nullptr, &m_reports);
        m_connection->SetMessageCallback(1, nullptr, &Reports::OnEvent, &m_reports);
    }
    void TearDown() override
    {
        // The connection goes first because its callbacks write into m_reports, and because not
        // every test logs out before it ends.
        m_connection.reset();
        m_sim.Stop();
    }

    // Builds a login record for the simulator's current port. After a restart of the simulator it
    // has to be called again.
    Pelk_DeviceInfo Device(const char* password = "admin") const
    {
        Pelk_DeviceInfo device;
        std::strcpy(device.Address, "127.0.0.1");
        device.Port = m_sim.Port();
        std::strcpy(device.UserName, "admin");
        std::strcpy(device.Password, password);
        return device;
    }

    CTempBaseFolder m_base;
    CDeviceSimulator m_sim;
    // Declared before the connection and so destroyed after it, which keeps the callbacks' target
    // alive as long as they can run.
    Reports m_reports;
    std::unique_ptr<CZeltConnect> m_connection;
};

} // namespace

TEST_F(ZeltConnectSim, LoginFillsTheRecordAndWritesTheLoginLog)
{
    Pelk_DeviceInfo in = Device();
    Pelk_DeviceInfo out = in;
    const int handle = m_connection->ConnectDevice(in, out);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(out.loginResult, 1);
    // The login splits the channels into analog and digital ones; only their sum is compared here.
    EXPECT_EQ(out.AnalogChan + out.DigitalChan, m_sim.Settings().channels);
    EXPECT_EQ(out.AlarmInputChan, m_sim.Settings().alarmInputs);
    EXPECT_TRUE(m_connection->DisconnectDevice(handle));

    QFile log(CZeltConnect::LoginLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.startsWith("-->login type = ip login \r\nbefore login, ip=127.0.0.1,port=")) << text.constData();
    EXPECT_TRUE(text.contains(", login succeed,device type = ")) << text.constData();
    EXPECT_FALSE(text.contains("admin")) << "credentials must not reach the login log";
}

TEST_F(ZeltConnectSim, HostNameIsResolvedForTheLoginOnly)
{
    Pelk_DeviceInfo in = Device();
    std::strcpy(in.Address, "localhost");
    Pelk_DeviceInfo out = in;
    const int handle = m_connection->ConnectDevice(in, out);
    ASSERT_GT(handle, 0);
    // ConnectDevice writes the resolved address into its first argument, so a record passed there
    // does not come back unchanged.
    EXPECT_STREQ(in.Address, "127.0.0.1");
    EXPECT_STREQ(out.Address, "localhost"); // the caller's record keeps the name
    m_connection->DisconnectDevice(handle);
}

TEST_F(ZeltConnectSim, CloudAndUuidLoginsWriteTheirOwnLogLines)
{
    const struct {
        int loginType;
        const char* expected;
        int connectMode;
    } cases[] = {
        {2, "-->login type = cloud sn \r\nip=10.9.9.9,port=1234, login failed", 2},
        {4, "ip=10.9.9.9,port=1234, login failed", 6},
    };
    for (const auto& c : cases) {
        // The whole file is compared below, so the lines of the previous case must be gone. Both
        // cases share one connection, so the log must appear again at its path after the removal.
        QFile::remove(CZeltConnect::LoginLogPath());
        Pelk_DeviceInfo in = Device();
        std::strcpy(in.Address, "10.9.9.9"); // never contacted: these logins go by the cloud ID
        in.Port = 1234;
        std::strcpy(in.CloudID, "SN0123456789");
        in.LoginType = c.loginType;
        Pelk_DeviceInfo out = in;
        // Only the failure matters here, so 0 and every negative code are accepted.
        EXPECT_LE(m_connection->ConnectDevice(in, out), 0);
        // The connect mode is filled in by the login, even a failed one: login type 2 gives 2,
        // login type 4 gives 6.
        EXPECT_EQ(in.connectMode, c.connectMode);
        QFile log(CZeltConnect::LoginLogPath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_EQ(log.readAll(), QByteArray(c.expected));
    }
}

TEST_F(ZeltConnectSim, WrongPasswordIsMinusSeven)
{
    Pelk_DeviceInfo in = Device("wrong");
    Pelk_DeviceInfo out = in;
    // 1 is the value of a successful login. If the failed login did not overwrite it, the caller
    // would take the device for connected.
    out.loginResult = 1; // left over from an earlier login
    EXPECT_EQ(m_connection->ConnectDevice(in, out), -7);
    EXPECT_EQ(out.loginResult, -7);
}

TEST_F(ZeltConnectSim, AddressWhereNoDeviceListensFailsWithTimeOut)
{
    Pelk_DeviceInfo in = Device();
    // A port on which nothing listens, so the login runs into -4 and not into a refusal such as
    // -7.
    in.Port = CDeviceSimulator::FreePort();
    Pelk_DeviceInfo out = in;
    out.loginResult = 1;
    EXPECT_EQ(m_connection->ConnectDevice(in, out), -4);
    EXPECT_EQ(out.loginResult, -4);
}

// An offline device is tried again all day long: each try leaves its rows in the login log, in
// the order of the tries, and takes back whatever it opened.
TEST_F(ZeltConnectSim, EveryTryOfAnOfflineDeviceIsLoggedAndLeavesNothingOpen)
{
    QFile::remove(CZeltConnect::LoginLogPath());
    Pelk_DeviceInfo offline = Device();
    offline.Port = CDeviceSimulator::FreePort();
    const QByteArray port = QByteArray::number(offline.Port);
    // The rows of one try, byte for byte. No line break stands between the port and the second
    // "ip=", so the two parts follow each other directly.
    const QByteArray failedTry = "-->login type = ip login \r\nbefore login, ip=127.0.0.1,port=" + port
        + "ip=127.0.0.1,port=" + port + ", login failed";
    // The first try opens the log file, which then stays open.
    Pelk_DeviceInfo out = offline;
    ASSERT_LT(m_connection->ConnectDevice(offline, out), 0);
    // Counted after the first try, so the log file it opened is already included. Whatever listing
    // the directory itself adds is in both counts and cancels out.
    const int descriptors = QDir(QStringLiteral("/proc/self/fd")).count();
    const int threads = QDir(QStringLiteral("/proc/self/task")).count();
    constexpr int kTries = 4;
    // Starts at 1 because the first try was made above: three more make the four that the log is
    // checked for.
    for (int i = 1; i < kTries; ++i) {
        out = offline;
        EXPECT_LT(m_connection->ConnectDevice(offline, out), 0);
    }
    EXPECT_EQ(QDir(QStringLiteral("/proc/self/fd")).count(), descriptors);
    EXPECT_EQ(QDir(QStringLiteral("/proc/self/task")).count(), threads);

    Pelk_DeviceInfo online = Device();
    out = online;
    const int handle = m_connection->ConnectDevice(online, out);
    ASSERT_GT(handle, 0);
    m_connection->DisconnectDevice(handle);

    QFile log(CZeltConnect::LoginLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.startsWith(failedTry.repeated(kTries))) << text.constData();
    // Cuts off exactly four failed tries; what remains must begin with the login that succeeded,
    // which shows that the rows keep the order of the tries.
    const QByteArray rest = text.mid(failedTry.size() * kTries);
    EXPECT_TRUE(rest.startsWith(
        "-->login type = ip login \r\nbefore login, ip=127.0.0.1,port=" + QByteArray::number(online.Port)
        + "ip=127.0.0.1,port=" + QByteArray::number(online.Port) + ", login succeed,device type = "))
        << rest.constData();
}

TEST_F(ZeltConnectSim, UnknownHostNameFailsWithoutSuccessLeftOver)
{
    Pelk_DeviceInfo in = Device();
    // The top-level domain "invalid" is reserved and never resolves, so the login fails at the
    // name and no device is contacted.
    std::strcpy(in.Address, "no-such-host.invalid");
    Pelk_DeviceInfo out = in;
    out.loginResult = 1;
    // An unresolved name gives 0, unlike the negative codes for a wrong password or a silent
    // address.
    EXPECT_EQ(m_connection->ConnectDevice(in, out), 0);
    EXPECT_LE(out.loginResult, 0);
}

TEST_F(ZeltConnectSim, InjectedAlarmArrivesWithItsAlarmType)
{
    Pelk_DeviceInfo in = Device();
    Pelk_DeviceInfo out = in;
    const int handle = m_connection->ConnectDevice(in, out);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(m_connection->SetAlarmListen(handle, true));
    // The command takes the channel and then the event code. Code 4 arrives as alarm type 2, and
    // code 25 on the next line as type 3.
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 1 4")), QStringLiteral("ok"));
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 0 25")), QStringLiteral("ok"));
    ASSERT_TRUE(m_reports.WaitFor([&] { return m_reports.alarms.size() >= 2; }));
    EXPECT_EQ(m_reports.alarms[0], std::make_pair(handle, 2));
    EXPECT_EQ(m_reports.alarms[1], std::make_pair(handle, 3));
    m_connection->DisconnectDevice(handle);
}

TEST_F(ZeltConnectSim, DigitalChannelsAndTheEndOfAnAlarmReachTheLogin)
{
    CDeviceSimulator::Options options;
    options.channels = 2;
    options.digitalChannels = 3;
    // SetUp has already started a simulator with its default channels, so it is stopped and
    // started again with the new options.
    m_sim.Stop();
    ASSERT_TRUE(m_sim.Start(options)) << m_sim.Output().toStdString();
    // Built after the restart, because the port is read from the running simulator.
    Pelk_DeviceInfo in = Device();
    Pelk_DeviceInfo out = in;
    const int handle = m_connection->ConnectDevice(in, out);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(out.AnalogChan, 2);
    EXPECT_EQ(out.DigitalChan, 3);
    ASSERT_TRUE(m_connection->SetAlarmListen(handle, true));
    // A digital channel (after the analog ones) raises and ends a motion alarm.
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm 4 4")), QStringLiteral("ok"));
    ASSERT_EQ(m_sim.Control(QStringLiteral("alarm-end 4 4")), QStringLiteral("ok"));
    // Two analog and three digital channels are numbered 0 to 4, so 4 is the last digital one and
    // 5 does not exist.
    EXPECT_EQ(m_sim.Control(QStringLiteral("alarm-end 5 4")), QStringLiteral("error: no channel 5"));
    ASSERT_TRUE(m_reports.WaitFor([&] { return m_reports.messages.size() >= 2; }));
    std::lock_guard<std::mutex> lock(m_reports.mutex);
    const std::pair<int, int> motion(handle, 2);
    // Start and end carry the same type, so a receiver can tell them apart only by the state in
    // the message: 1 for the start, 0 for the end.
    EXPECT_EQ(m_reports.alarms, (std::vector<std::pair<int, int>>{motion, motion}));
    EXPECT_EQ(m_reports.messages[0].channel, 4);
    EXPECT_EQ(m_reports.messages[0].state, 1);
    EXPECT_EQ(m_reports.messages[1].channel, 4);
    EXPECT_EQ(m_reports.messages[1].state, 0);
}

TEST_F(ZeltConnectSim, DroppedDeviceIsReportedAsDisconnect)
{
    Pelk_DeviceInfo in = Device();
    Pelk_DeviceInfo out = in;
    const int handle = m_connection->ConnectDevice(in, out);
    ASSERT_GT(handle, 0);
    // The test itself never logs out before the wait, so the report can only come from the device
    // ending the session.
    ASSERT_EQ(m_sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    ASSERT_TRUE(m_reports.WaitFor([&] { return !m_reports.disconnects.empty(); }));
    EXPECT_EQ(m_reports.disconnects.front(), handle);
}

TEST_F(ZeltConnectSim, RecordSearchRunsInFullRoundsUntilAShortOne)
{
    Pelk_DeviceInfo in = Device();
    Pelk_DeviceInfo out = in;
    const int handle = m_connection->ConnectDevice(in, out);
    ASSERT_GT(handle, 0);
    const QDate day = QDate::fromString(m_sim.Settings().recordDate, Qt::ISODate);
    RecordSearchRequest request;
    request.loginHandle = handle;
    request.channel = 0;
    request.begin = static_cast<int32_t>(QDateTime(day, QTime(0, 0)).toSecsSinceEpoch());
    request.end = static_cast<int32_t>(QDateTime(day.addDays(1), QTime(0, 0)).toSecsSinceEpoch());
    request.filesPerRound = 64;
    // 0 says only that the search was accepted; its results come through the callback.
    EXPECT_EQ(m_connection->FindRecordFile(request, &Reports::OnSearch, &m_reports), 0);
    ASSERT_TRUE(m_reports.WaitFor([&] { return m_reports.searchDone; }));
    std::lock_guard<std::mutex> lock(m_reports.mutex);
    ASSERT_GE(m_reports.counts.size(), 2u);
    // Written as i + 1 < size to leave out the last round, which is the short one.
    for (std::size_t i = 0; i + 1 < m_reports.counts.size(); ++i)
        EXPECT_EQ(m_reports.counts[i], 64);
    EXPECT_LT(m_reports.counts.back(), 64);
    EXPECT_GE(m_reports.counts.back(), 0);
    // No record may be lost or repeated where one round ends and the next begins.
    EXPECT_EQ(m_reports.searchTotal, m_sim.Settings().records);
    m_connection->DisconnectDevice(handle);
}

TEST_F(ZeltConnectSim, SearchOnAnUnknownLoginAnswersMinusOne)
{
    RecordSearchRequest request;
    request.loginHandle = 4242;
    request.channel = 2;
    request.begin = 0;
    request.end = 3600;
    // The failure is reported through the callback as a count of -1, so a caller that looks only
    // for entries would miss it.
    m_connection->FindRecordFile(request, &Reports::OnSearch, &m_reports);
    ASSERT_TRUE(m_reports.WaitFor([&] { return !m_reports.counts.empty(); }));
    EXPECT_EQ(m_reports.counts.front(), -1);
}
