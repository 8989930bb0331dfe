/*
 * Runs the calls that act on a logged-in device against the simulator: configuration, alarms, PTZ,
 * talk, clock, device log and firmware upgrade. Sim().Control() injects faults or events and reads
 * back what the device received, while the callback logs collect what the library reports. Those
 * logs change under their recorder, whose WaitFor the tests use before they check contents.
 * Injected states such as "fail" and "slow" stay on until reset, so a test has to undo them before
 * later calls.
 */
#include "QuorilTestSupport.h"

#include <QTemporaryDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using QuorilDeviceOperations = QuorilSimulatorSuite;

TEST_F(QuorilDeviceOperations, ConfigurationRoundTripsPerCommandAndChannel)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    std::vector<unsigned char> written(1372);
    // Seven is odd, so the bytes run through all 256 values before they repeat, and a shifted or
    // cut block would not compare equal. For example, index 36 gives 252 and index 37 gives 259,
    // stored as 3.
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<unsigned char>(i * 7);
    ASSERT_EQ(Quoril_SetDevConfig(login.Handle(), 35, 1, written.data(), static_cast<int>(written.size()), 5000), 1);

    // The 0xEE filling makes an untouched buffer differ from the written pattern, so a call that
    // returns 1 without copying anything fails the comparison.
    std::vector<unsigned char> read(written.size(), 0xEE);
    int returned = 0;
    ASSERT_EQ(Quoril_GetDevConfig(login.Handle(), 35, 1, read.data(), static_cast<int>(read.size()), &returned, 5000),
              1);
    EXPECT_EQ(returned, static_cast<int>(written.size()));
    EXPECT_EQ(read, written);

    // Another channel of the same command holds its own (never written, so empty) block.
    std::vector<unsigned char> other(written.size(), 0xEE);
    ASSERT_EQ(Quoril_GetDevConfig(login.Handle(), 35, 2, other.data(), static_cast<int>(other.size()), &returned, 5000),
              1);
    EXPECT_EQ(other, std::vector<unsigned char>(written.size(), 0));

    // A smaller buffer gets no more than it holds.
    std::vector<unsigned char> small(100, 0xEE);
    ASSERT_EQ(Quoril_GetDevConfig(login.Handle(), 35, 1, small.data(), 100, &returned, 5000), 1);
    EXPECT_EQ(returned, 100);
    // This form of std::equal walks the small buffer only, so it compares the first 100 bytes of
    // the 1372 written.
    EXPECT_TRUE(std::equal(small.begin(), small.end(), written.begin()));

    std::vector<unsigned char> ability(150, 0xEE);
    EXPECT_EQ(Quoril_GetConfigByKind(login.Handle(), ability.data(), 150, QUORIL_KIND_SYSTEM_INFO, 30000), 1);

    // A null buffer and a zero length are both refused as bad arguments, although the command and
    // channel are the ones that worked above.
    EXPECT_EQ(Quoril_GetDevConfig(login.Handle(), 35, 1, nullptr, 10, &returned, 5000), QUORIL_ERR_INVALID_ARGUMENT);
    EXPECT_EQ(Quoril_SetDevConfig(login.Handle(), 35, 1, written.data(), 0, 5000), QUORIL_ERR_INVALID_ARGUMENT);
}

TEST_F(QuorilDeviceOperations, InjectedFailuresAndSlowRepliesComeBackAsErrors)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    unsigned char block[16] = {};
    int returned = 0;

    ASSERT_EQ(Sim().Control("fail -11300"), "ok");
    // The two calls report failure differently. The configuration call returns the error itself,
    // while the play call returns 0, which is no valid handle, and leaves the reason to
    // Quoril_GetLastError.
    EXPECT_EQ(Quoril_GetDevConfig(login.Handle(), 37, 0, block, sizeof block, &returned, 5000), QUORIL_ERR_NO_RIGHT);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_NO_RIGHT);
    EXPECT_EQ(Quoril_RealPlay(login.Handle(), 0, 0), 0);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_NO_RIGHT);
    // The failure has to be switched off here, or the timeout checks below would meet the refusal
    // instead.
    ASSERT_EQ(Sim().Control("fail 0"), "ok");

    ASSERT_EQ(Sim().Control("slow 2000"), "ok");
    // The device answers after 2000 ms and the call waits 200 ms, so it must give up long before
    // the answer comes.
    EXPECT_EQ(Quoril_GetDevConfig(login.Handle(), 37, 0, block, sizeof block, &returned, 200), QUORIL_ERR_TIMEOUT);
    ASSERT_EQ(Sim().Control("slow 0"), "ok");
    // The late answer to the abandoned request is dropped; the login keeps working.
    EXPECT_EQ(Quoril_GetDevConfig(login.Handle(), 37, 0, block, sizeof block, &returned, 30000), 1);
}

namespace {
// Collects the alarms of one login. The callback gets this object as its user pointer, so the
// object must outlive the registration.
struct AlarmLog {
    CCallbackRecorder recorder;
    std::vector<QuorilAlarmMessage> alarms;
    int login = 0;
    static int OnMessage(int loginHandle, const char* message, int length, void* user)
    {
        auto* log = static_cast<AlarmLog*>(user);
        // Messages for another login or of another size are passed over, which also ensures that
        // the copy below reads exactly one whole alarm.
        if (loginHandle != log->login || length != static_cast<int>(sizeof(QuorilAlarmMessage)))
            return 1;
        QuorilAlarmMessage alarm;
        // The message comes as plain bytes with no promise of alignment, so it is copied into a
        // real structure instead of being read through a cast pointer.
        std::memcpy(&alarm, message, sizeof alarm);
        log->recorder.Note([&] { log->alarms.push_back(alarm); });
        return 1;
    }
};
} // namespace

TEST_F(QuorilDeviceOperations, InjectedAlarmReachesTheMessageCallbackWhileListening)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    AlarmLog log;
    // The login is set before the callback is registered, because the callback compares each
    // message with it.
    log.login = login.Handle();
    Quoril_SetMessageCallback(&AlarmLog::OnMessage, &log);

    // Not listening yet: nothing arrives for this alarm.
    ASSERT_EQ(Sim().Control("alarm 0 1"), "ok");
    ASSERT_EQ(Quoril_StartAlarmListen(login.Handle()), 1);
    ASSERT_EQ(Sim().Control("alarm 2 4"), "ok");
    ASSERT_TRUE(log.recorder.WaitFor([&] { return !log.alarms.empty(); }));
    {
        // The callback may run on another thread, so the list is read under the recorder's mutex.
        std::lock_guard<std::mutex> lock(log.recorder.Mutex());
        // Exactly one entry shows that the alarm raised before listening, on channel 0 with code
        // 1, was neither delivered nor kept for later. The entry must be the second alarm, on
        // channel 2 with code 4.
        ASSERT_EQ(log.alarms.size(), 1u);
        EXPECT_EQ(log.alarms[0].channel, 2);
        EXPECT_EQ(log.alarms[0].eventCode, 4);
        EXPECT_EQ(log.alarms[0].state, 1);
    }
    // Only the first six characters are compared, so the wording after "error:" is free to change.
    EXPECT_EQ(Sim().Control("alarm 99 4").left(6), "error:");
    EXPECT_EQ(Quoril_StopAlarmListen(login.Handle()), 1);
    // The library holds a pointer to the local log, so the callback is taken back before the log
    // goes out of scope.
    Quoril_SetMessageCallback(nullptr, nullptr);
}

TEST_F(QuorilDeviceOperations, PtzCommandsReachTheDeviceInTheirThreeForms)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    EXPECT_EQ(Quoril_PTZControl(login.Handle(), 1, 2, 0, 5), 1);
    // section(' ', 2) drops the first two fields of the reply and keeps the rest. The arguments 1,
    // 2, 0, 5 arrive as "1 2 5 0 0 0 0", so the 5 moves up to the third field. The last field
    // tells the three forms apart: 0 here, 1 for PTZControlEx and 2 for PTZControlExt.
    EXPECT_EQ(Sim().Control("ptz").section(' ', 2), "1 2 5 0 0 0 0");
    EXPECT_EQ(Quoril_PTZControlEx(login.Handle(), 1, 20, 3, 4, 5, 1), 1);
    EXPECT_EQ(Sim().Control("ptz").section(' ', 2), "1 20 3 4 5 1 1");
    EXPECT_EQ(Quoril_PTZControlExt(login.Handle(), 3, 7, 8, 9, 0), 1);
    // This form takes no command argument, yet the device receives 31 as the second field, with 7,
    // 8, 9 and 0 behind it.
    EXPECT_EQ(Sim().Control("ptz").section(' ', 2), "3 31 7 8 9 0 2");
    EXPECT_EQ(Quoril_PTZControl(login.Handle(), 99, 2, 0, 5), QUORIL_ERR_INVALID_ARGUMENT);
}

namespace {
// Joins the device's audio into one string in order of arrival, so a test can wait for a total
// length however the audio is cut into pieces.
struct TalkLog {
    CCallbackRecorder recorder;
    std::string received;
    static void OnAudio(int, const char* data, int length, int, void* user)
    {
        auto* log = static_cast<TalkLog*>(user);
        log->recorder.Note([&] { log->received.append(data, static_cast<size_t>(length)); });
    }
};
} // namespace

TEST_F(QuorilDeviceOperations, TalkSendsAudioAndReceivesTheDevicesAudio)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    TalkLog log;
    const int talk = Quoril_StartTalk(login.Handle(), &TalkLog::OnAudio, &log);
    ASSERT_GT(talk, 0);
    // One talk at a time.
    EXPECT_EQ(Quoril_StartTalk(login.Handle(), &TalkLog::OnAudio, &log), 0);
    EXPECT_EQ(Quoril_GetLastError(), QUORIL_ERR_DEVICE_BUSY);
    const std::string frame(320, '\x55');
    ASSERT_EQ(Quoril_SendTalk(talk, frame.data(), static_cast<int>(frame.size())), 1);
    // The wait asks for at least the 320 bytes sent, in one piece or several. Only the amount is
    // checked, not the content.
    ASSERT_TRUE(log.recorder.WaitFor([&] { return log.received.size() >= frame.size(); }));
    EXPECT_EQ(Quoril_StopTalk(talk), 1);
    // A stopped talk's handle is no longer valid, so sending on it is a bad argument and not a
    // connection error.
    EXPECT_EQ(Quoril_SendTalk(talk, frame.data(), static_cast<int>(frame.size())), QUORIL_ERR_INVALID_ARGUMENT);
}

TEST_F(QuorilDeviceOperations, ClockAndDeviceLogPages)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    const QuorilClock clock{2026, 3, 14, 0, 12, 30, 0, 0};
    EXPECT_EQ(Quoril_SetDeviceTime(login.Handle(), &clock), 1);

    // The simulator keeps 300 entries: pages of 128, 128 and 44.
    std::vector<unsigned char> page(20484);
    const int expected[] = {128, 128, 44};
    int start = 0;
    for (int count : expected) {
        unsigned char query[72] = {};
        // The position to start from goes into the query at byte 4; the rest of the query stays
        // zero.
        std::memcpy(query + 4, &start, 4);
        ASSERT_EQ(Quoril_FindDeviceLog(login.Handle(), query, page.data(), static_cast<int>(page.size()), 4000), 1);
        int32_t entries = 0;
        std::memcpy(&entries, page.data(), 4);
        ASSERT_EQ(entries, count);
        int32_t lastPosition = 0;
        // An entry keeps its position in its last four bytes, at offset 156. On a full page that
        // is 4 + 127 * 160 + 156 = 20480, so the read ends exactly at the buffer's end. The count
        // was asserted just before, which keeps this offset inside the page.
        std::memcpy(&lastPosition, page.data() + 4 + (entries - 1) * 160 + 156, 4);
        // Positions count from 0 without gaps. The three pages start at 0, 128 and 256 and end at
        // 127, 255 and 299.
        EXPECT_EQ(lastPosition, start + count - 1);
        start = lastPosition + 1;
    }
    unsigned char query[72] = {};
    // A buffer of 20000 bytes cannot hold a full page of 20484 and is refused, even though fewer
    // entries might have fitted.
    EXPECT_EQ(Quoril_FindDeviceLog(login.Handle(), query, page.data(), 20000, 4000), QUORIL_ERR_INVALID_ARGUMENT);
}

namespace {
// Keeps the progress reports in order as (total, sent) pairs. Some pairs are markers instead of
// amounts: (total, -1) once the device has the image, then (-1, percent) while it writes.
struct UpgradeLog {
    CCallbackRecorder recorder;
    std::vector<std::pair<int, int>> reports;
    static void OnProgress(int, int, int total, int sent, void* user)
    {
        auto* log = static_cast<UpgradeLog*>(user);
        log->recorder.Note([&] { log->reports.emplace_back(total, sent); });
    }
};
// Writes a firmware image the simulator takes; its size, or 0 when it could not be written.
int WriteFirmware(const QString& path, int payload)
{
    QFile file(path);
    const QByteArray image = CDeviceSimulator::FirmwareImage("V5.00.SIM", payload);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        return 0;
    // This is the size of the whole image, not of the payload asked for, because the progress
    // reports are compared with it. The file is closed when it goes out of scope, so the upgrade
    // finds it complete.
    return static_cast<int>(image.size());
}
} // namespace

TEST_F(QuorilDeviceOperations, UpgradeSendsTheWholeFileAndReportsProgress)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("firmware.bin"));
    // The payload is 204817 bytes, which is no round number of kilobytes, so the sending has to
    // cope with a short last piece.
    const int total = WriteFirmware(path, 200 * 1024 + 17);
    ASSERT_GT(total, 0);

    UpgradeLog log;
    const int upgrade = Quoril_Upgrade(login.Handle(), path.toUtf8().constData(), 0, &UpgradeLog::OnProgress, &log);
    ASSERT_GT(upgrade, 0);
    // Both conditions are needed. (total, total) is also reported when the last piece is sent,
    // while the upgrade still runs, and the state may change before the closing report has reached
    // the log.
    ASSERT_TRUE(log.recorder.WaitFor([&] {
        return Quoril_GetUpgradeState(upgrade) != QUORIL_UPGRADE_RUNNING && !log.reports.empty()
            && log.reports.back() == std::make_pair(total, total);
    }));
    EXPECT_EQ(Quoril_GetUpgradeState(upgrade), QUORIL_UPGRADE_DONE);
    {
        // The file goes out in rising steps, then the device has it (-1) and writes it (-1, %).
        std::lock_guard<std::mutex> lock(log.recorder.Mutex());
        std::vector<std::pair<int, int>> sending;
        // The filter keeps only true sending steps: it leaves out the -1 markers and the (total,
        // total) pairs, which may come twice and would break the strict rise checked below.
        for (const auto& report : log.reports)
            if (report.first == total && report.second > 0 && report.second < total)
                sending.push_back(report);
        for (size_t i = 1; i < sending.size(); ++i)
            EXPECT_GT(sending[i].second, sending[i - 1].second);
        const auto complete = std::find(log.reports.begin(), log.reports.end(), std::make_pair(total, -1));
        ASSERT_NE(complete, log.reports.end());
        // The search starts at the (total, -1) marker, so it also proves that writing reached 100
        // only after the device had the whole image.
        EXPECT_NE(std::find(complete, log.reports.end(), std::make_pair(-1, 100)), log.reports.end());
    }
    EXPECT_EQ(Quoril_CloseUpgrade(upgrade), 1);
    // Closing gives up the handle, so even asking for the state of a finished upgrade is then a
    // bad argument.
    EXPECT_EQ(Quoril_GetUpgradeState(upgrade), QUORIL_ERR_INVALID_ARGUMENT);

    EXPECT_EQ(Quoril_Upgrade(login.Handle(), "/no/such/firmware.bin", 0, &UpgradeLog::OnProgress, &log),
              QUORIL_ERR_INVALID_ARGUMENT);
    // The device restarts on its new firmware; the next test must not meet that restart.
    EXPECT_TRUE(DisconnectLog::Instance().WaitFor(login.Handle()));
}

TEST_F(QuorilDeviceOperations, AnUpgradeDoneBetweenTwoAsksStillEndsItsWritingAt100)
{
    CScopedLogin login(Sim().Port());
    ASSERT_GT(login.Handle(), 0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("firmware.bin"));
    const int total = WriteFirmware(path, 1000);
    ASSERT_GT(total, 0);

    // The device takes the image and holds before its first writing step, then is done at
    // once: no percent of its writing is ever seen.
    ASSERT_EQ(Sim().Control("upgrade stall"), "ok");
    UpgradeLog log;
    const int upgrade = Quoril_Upgrade(login.Handle(), path.toUtf8().constData(), 0, &UpgradeLog::OnProgress, &log);
    ASSERT_GT(upgrade, 0);
    // The result is kept and asserted only after the two commands below. Asserting here could
    // leave the test while the simulator is still stalled.
    const bool received = log.recorder.WaitFor([&] {
        return std::find(log.reports.begin(), log.reports.end(), std::make_pair(total, -1)) != log.reports.end();
    });
    EXPECT_EQ(Sim().Control("upgrade finish"), "ok");
    EXPECT_EQ(Sim().Control("upgrade ok"), "ok");
    ASSERT_TRUE(received);
    // The (total, -1) report is already in the log, so a (total, total) at the end can only be the
    // closing one, not that of the last piece sent.
    ASSERT_TRUE(log.recorder.WaitFor(
        [&] { return !log.reports.empty() && log.reports.back() == std::make_pair(total, total); }));
    EXPECT_EQ(Quoril_GetUpgradeState(upgrade), QUORIL_UPGRADE_DONE);
    {
        std::lock_guard<std::mutex> lock(log.recorder.Mutex());
        // Taking at most the list's own size keeps the start iterator from running before the
        // beginning when fewer than three reports came.
        const std::vector<std::pair<int, int>> ending(log.reports.end() - std::min<size_t>(3, log.reports.size()),
                                                      log.reports.end());
        // The 100 is expected although the device never showed a percentage, so whoever follows
        // the progress sees the writing end before the upgrade does.
        EXPECT_EQ(ending, (std::vector<std::pair<int, int>>{{total, -1}, {-1, 100}, {total, total}}));
    }
    EXPECT_EQ(Quoril_CloseUpgrade(upgrade), 1);
    EXPECT_TRUE(DisconnectLog::Instance().WaitFor(login.Handle()));
}

// A client that goes away while its image is still arriving leaves the device free for the next
// upgrade: the device drops the unfinished image with its sender's connection.
TEST_F(QuorilDeviceOperations, AnImageCutOffByItsSendersLogoutLeavesTheDeviceFreeForTheNextUpgrade)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("firmware.bin"));
    // A payload of 1 MiB takes many pieces, which leaves time to break off in the middle.
    const int total = WriteFirmware(path, 1 << 20);
    ASSERT_GT(total, 0);
    {
        CScopedLogin sender(Sim().Port());
        ASSERT_GT(sender.Handle(), 0);
        // Each piece of the image waits for its answer: the sender goes after its first.
        ASSERT_EQ(Sim().Control("slow 200"), "ok");
        UpgradeLog log;
        const int upgrade =
            Quoril_Upgrade(sender.Handle(), path.toUtf8().constData(), 0, &UpgradeLog::OnProgress, &log);
        ASSERT_GT(upgrade, 0);
        // As above, the outcome is only remembered here, so that the upgrade is closed and the
        // delay removed before an assertion can end the test.
        const bool sending = log.recorder.WaitFor([&] { return !log.reports.empty(); });
        EXPECT_EQ(Quoril_CloseUpgrade(upgrade), 1);
        EXPECT_EQ(Sim().Control("slow 0"), "ok");
        ASSERT_TRUE(sending);
        std::lock_guard<std::mutex> lock(log.recorder.Mutex());
        // The last report must lie strictly between 0 and total, or the image was not cut off
        // midway and the rest of the test would prove nothing.
        ASSERT_GT(log.reports.back().second, 0);
        ASSERT_LT(log.reports.back().second, total) << "the whole image went out before the sender left";
    }
    bool gone = false;
    // The logout is noticed by the device in its own time, so its session count is polled for up
    // to 600 * 50 ms, about 30 seconds.
    for (int i = 0; i < 600 && !gone; ++i) {
        gone = Sim().Control("sessions") == "ok 0";
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(gone) << "the device still serves the sender";

    CScopedLogin next(Sim().Port());
    ASSERT_GT(next.Handle(), 0);
    UpgradeLog log;
    const int upgrade = Quoril_Upgrade(next.Handle(), path.toUtf8().constData(), 0, &UpgradeLog::OnProgress, &log);
    ASSERT_GT(upgrade, 0);
    // The end is reported last: done (total, total) or failed (0, reason). The sending's last
    // piece reports (total, total) too, while the upgrade still runs.
    std::pair<int, int> end;
    ASSERT_TRUE(log.recorder.WaitFor([&] {
        // With no report yet, (-1, 0) stands in; it matches neither ending, so the wait goes on. A
        // failed upgrade also ends the wait, and the assertion below then shows its reason instead
        // of a timeout.
        end = log.reports.empty() ? std::make_pair(-1, 0) : log.reports.back();
        return Quoril_GetUpgradeState(upgrade) != QUORIL_UPGRADE_RUNNING
            && (end.first == 0 || end == std::make_pair(total, total));
    }));
    ASSERT_EQ(end, std::make_pair(total, total));
    EXPECT_EQ(Quoril_GetUpgradeState(upgrade), QUORIL_UPGRADE_DONE);
    EXPECT_EQ(Quoril_CloseUpgrade(upgrade), 1);
    // The device restarts on its new firmware; the next test must not meet that restart.
    EXPECT_TRUE(DisconnectLog::Instance().WaitFor(next.Handle()));
}
