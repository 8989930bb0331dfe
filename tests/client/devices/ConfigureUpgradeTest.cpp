// Firmware upgrades against the simulated device: from a file and online, with the states the
// device goes through, refusals, a device failure, a stall and a batch, each ending in one
// final report and no second login left open.
#include "ConfigureFixture.h"

#include "Varnel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <climits>

namespace {

// One upgrade report, taken from the event's p1, c and p2 in that order.
struct Step {
    int state, percent, error;
};

class ConfigureUpgrade : public ConfigureFixture
{
protected:
    CDeviceSimulator::Options SimOptions() const override
    {
        CDeviceSimulator::Options options;
        options.extra = {QStringLiteral("--firmware-version"), QStringLiteral("V4.00.OLD")};
        return options;
    }
    // Each call raises `m_files`, so the files are image1.bin, image2.bin and so on and never
    // overwrite each other. The QFile closes when the method returns, so the content is written
    // out before a caller passes the path on.
    QString WriteFile(const QByteArray& content)
    {
        const QString path = m_folder.filePath(QStringLiteral("image%1.bin").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // The upgrade steps of `device` from event position `from` up to its final one (state 0 or 1).
    std::vector<Step> Steps(std::size_t from, int device)
    {
        // The wait is an EXPECT, not an ASSERT: after a timeout the method still returns the steps
        // that did arrive, possibly none.
        EXPECT_TRUE(WaitEvent(
            [device](const ConfigEvent& e) {
                return e.type == 4 && e.kind == 6 && e.a == device && (e.p1 == 0 || e.p1 == 1);
            },
            from));
        std::vector<Step> steps;
        // Takes every matching event present after `from`, not just those up to the first final
        // one, so a second final report already there shows up in the result.
        for (const ConfigEvent& e : EventsFrom(from))
            if (e.type == 4 && e.kind == 6 && e.a == device)
                steps.push_back({static_cast<int>(e.p1), e.c, static_cast<int>(e.p2)});
        return steps;
    }
    // Folds runs of the same state into one, since a state repeats with each percent report: 2, 4,
    // 4, 4, 6, 5, 1 becomes 2, 4, 6, 5, 1. A state that comes back later is listed again.
    static std::vector<int> States(const std::vector<Step>& steps)
    {
        std::vector<int> states;
        for (const Step& s : steps)
            if (states.empty() || states.back() != s.state)
                states.push_back(s.state);
        return states;
    }
    // The second login of an upgrade is gone once the device serves the client's own login alone.
    bool OneSessionLeft()
    {
        // Asks up to 600 times with 50 ms between, so a slow logout has at least 30 seconds before
        // this counts as a failure.
        for (int i = 0; i < 600; ++i) {
            if (m_sim.Control(QStringLiteral("sessions")) == QStringLiteral("ok 1"))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QTemporaryDir m_folder;
    int m_files = 0;
};

} // namespace

TEST(UpgradePercent, IsComputedInSixtyFourBitsWithinZeroToHundred)
{
    // 30 MB times 100 is 3,145,728,000, more than a 32-bit int holds, yet 75 is expected. INT_MAX
    // - 1 of INT_MAX gives 99 because the result rounds down: 100 means complete. More sent than
    // the total stays at 100, a negative amount at 0, and a total of 0 gives 0 instead of a
    // division by zero.
    const struct {
        int64_t sent, total;
        int percent;
    } cases[] = {
        // clang-format off
        {50, 200, 25}, {30LL << 20, 40LL << 20, 75}, {INT_MAX, INT_MAX, 100}, {INT_MAX - 1, INT_MAX, 99},
        {300, 200, 100}, {-5, 200, 0}, {5, 0, 0},
        // clang-format on
    };
    for (const auto& c : cases)
        EXPECT_EQ(CConfigureMdl::UpgradePercent(c.sent, c.total), c.percent) << c.sent << "/" << c.total;
}

TEST_F(ConfigureUpgrade, AFileUpgradeGoesThroughEveryStateAndTheDeviceRestartsWithTheNewVersion)
{
    const QString path = WriteFile(CDeviceSimulator::FirmwareImage("V5.00.NEW", 300 * 1024));
    // The position is taken before the start, so even a report sent during the start call lies
    // inside the range that is searched.
    const std::size_t from = EventCount();
    ASSERT_EQ(Pelk_Client_StartDeviceUpgrade(m_device, path.toUtf8().constData(), 0, 0), 1);
    const std::vector<Step> steps = Steps(from, m_device);
    EXPECT_EQ(States(steps), (std::vector<int>{2, 4, 6, 5, 1}));
    // Starts below 0 so that a first report of 0 percent passes the rising check.
    int last = -1;
    for (const Step& s : steps) {
        EXPECT_GE(s.percent, 0);
        EXPECT_LE(s.percent, 100);
        if (s.state == 4) {
            EXPECT_GE(s.percent, last) << "sending only rises";
            last = s.percent;
        }
    }
    EXPECT_EQ(steps.back().percent, 100);
    Pelk_DeviceInfo record;
    ASSERT_TRUE(CClientContext::Existing()->GetDeviceInfo(m_device, record));
    EXPECT_EQ(record.upgradeHandle, 0) << "the second login is gone";

    // The device restarts; once logged in again it runs the image's version.
    const std::size_t restart = EventCount();
    // Only a login reported after the upgrade's end counts; the client's first login has the same
    // type, kind and result and would otherwise match at once.
    ASSERT_TRUE(WaitEvent(
        [this](const ConfigEvent& e) { return e.type == 1 && e.kind == 3 && e.a == m_device && e.c == 1; }, restart));
    SYSTEM_VIRSION_INFO version{};
    ASSERT_EQ(Read(0, 1, &version, sizeof version), 1);
    EXPECT_STREQ(version.versionText, "V5.00.NEW");
}

TEST_F(ConfigureUpgrade, AnOnlineUpgradeReportsItsDownloadFirst)
{
    const std::size_t from = EventCount();
    // The last argument 1 makes this an online upgrade, and the text argument then carries a
    // version instead of a file path. State 3 takes the place of states 4 and 6 of a file upgrade.
    ASSERT_EQ(Pelk_Client_StartDeviceUpgrade(m_device, "V6.00.ONLINE", 0, 1), 1);
    const std::vector<Step> steps = Steps(from, m_device);
    EXPECT_EQ(States(steps), (std::vector<int>{2, 3, 5, 1}));
}

TEST_F(ConfigureUpgrade, RefusalsEndInStateZeroWithTheirReason)
{
    const struct {
        const char* what;
        QString path;
        int error;
    } cases[] = {
        {"no image", WriteFile(QByteArray(4096, 'x')), QUORIL_ERR_UPGRADE_BAD_IMAGE},
        {"missing file", m_folder.filePath(QStringLiteral("none.bin")), -1},
        {"a folder", m_folder.path(), -1},
    };
    for (const auto& c : cases) {
        const std::size_t from = EventCount();
        // The start call returns 1 even for a path that cannot be used; the refusal comes only as
        // an event with state 0 and the reason in p2.
        ASSERT_EQ(Pelk_Client_StartDeviceUpgrade(m_device, c.path.toUtf8().constData(), 0, 0), 1);
        const std::vector<Step> steps = Steps(from, m_device);
        ASSERT_FALSE(steps.empty()) << c.what;
        EXPECT_EQ(steps.back().state, 0) << c.what;
        EXPECT_EQ(steps.back().error, c.error) << c.what;
        int finals = 0;
        // Each comparison adds 0 or 1, so this counts the final reports; a request that ended
        // twice would give 2.
        for (const Step& s : steps)
            finals += s.state == 0 || s.state == 1;
        EXPECT_EQ(finals, 1) << c.what;
        EXPECT_TRUE(OneSessionLeft()) << c.what;
    }
    // A device the client does not hold ends with its own kind.
    const std::size_t from = EventCount();
    // No device has this id, but the start is still accepted with 1 and the failure is reported
    // under the requested id.
    ASSERT_EQ(Pelk_Client_StartDeviceUpgrade(99999, "x", 0, 0), 1);
    ConfigEvent unknown;
    ASSERT_TRUE(
        WaitEvent([](const ConfigEvent& e) { return e.type == 4 && e.kind == 6 && e.a == 99999; }, from, &unknown));
    EXPECT_EQ(unknown.b, kUnknownDeviceUpgradeKind);
    EXPECT_EQ(unknown.p1, 0);
}

TEST_F(ConfigureUpgrade, ADeviceFailureCodeIsPassedOn)
{
    // The failure is set before the start, so the device already has it when the image arrives.
    ASSERT_EQ(m_sim.Control(QStringLiteral("upgrade fail -11701")), QStringLiteral("ok"));
    const std::size_t from = EventCount();
    // The temporary path bytes last only until this statement ends, while the upgrade goes on
    // afterwards.
    ASSERT_EQ(Pelk_Client_StartDeviceUpgrade(
                  m_device, WriteFile(CDeviceSimulator::FirmwareImage("V7", 1000)).toUtf8().constData(), 0, 0),
              1);
    const std::vector<Step> steps = Steps(from, m_device);
    EXPECT_EQ(steps.back().state, 0);
    // The device's own code has to arrive unchanged in the final report, not turned into a general
    // client error.
    EXPECT_EQ(steps.back().error, -11701);
    EXPECT_TRUE(OneSessionLeft());
}

TEST_F(ConfigureUpgrade, ASecondStartDuringATransferIsRefusedAndTheFirstGoesOn)
{
    // With the stall the first upgrade stays unfinished until "upgrade ok" is sent, which holds
    // the transfer open for the second start.
    ASSERT_EQ(m_sim.Control(QStringLiteral("upgrade stall")), QStringLiteral("ok"));
    const std::size_t from = EventCount();
    const QString path = WriteFile(CDeviceSimulator::FirmwareImage("V8", 1000));
    ASSERT_EQ(Pelk_Client_StartDeviceUpgrade(m_device, path.toUtf8().constData(), 0, 0), 1);
    // State 6 shows that the first upgrade is well under way; a second start sent earlier could
    // meet it before its transfer.
    ASSERT_TRUE(WaitEvent(
        [this](const ConfigEvent& e) { return e.type == 4 && e.kind == 6 && e.a == m_device && e.p1 == 6; }, from));
    // The refusal is searched from here on, apart from the first upgrade's earlier reports. Both
    // requests report under the same device id, so `b` is what ties the refusal to the second one.
    const std::size_t second = EventCount();
    ASSERT_EQ(Pelk_Client_StartDeviceUpgrade(m_device, path.toUtf8().constData(), 0, 2), 1);
    ConfigEvent refused;
    ASSERT_TRUE(
        WaitEvent([this](const ConfigEvent& e) { return e.type == 4 && e.kind == 6 && e.a == m_device && e.p1 == 0; },
                  second, &refused));
    EXPECT_EQ(refused.p2, -10);
    EXPECT_EQ(refused.b, 2) << "the refused request keeps its own kind";

    ASSERT_EQ(m_sim.Control(QStringLiteral("upgrade ok")), QStringLiteral("ok"));
    // Only a final state 1 for the device proves that the refused request did not break off the
    // first upgrade.
    ASSERT_TRUE(WaitEvent(
        [this](const ConfigEvent& e) { return e.type == 4 && e.kind == 6 && e.a == m_device && e.p1 == 1; }, from));
}

TEST_F(ConfigureUpgrade, ABatchWithARemovedDeviceStillEnds)
{
    ASSERT_EQ(m_sim.Control(QStringLiteral("upgrade fail -11701")), QStringLiteral("ok"));
    const QByteArray path = WriteFile(CDeviceSimulator::FirmwareImage("V9", 1000)).toUtf8();
    // The same device stands on both sides of an id the client does not hold, so the batch must
    // get past the unknown one and start the device a second time after its first failure.
    int ids[3] = {m_device, 424242, m_device};
    const std::size_t from = EventCount();
    ASSERT_EQ(Pelk_Client_StartDeviceBatchUpgrade(path.constData(), static_cast<int>(path.size()), ids, 3), 1);
    // The event with device -1 and kind 2 closes the batch; the reports of the single devices are
    // counted once it has arrived.
    ASSERT_TRUE(
        WaitEvent([](const ConfigEvent& e) { return e.type == 4 && e.kind == 6 && e.a == -1 && e.b == 2; }, from));
    int deviceEnds = 0;
    bool removedEnded = false;
    for (const ConfigEvent& e : EventsFrom(from)) {
        if (e.type != 4 || e.kind != 6)
            continue;
        // The device is listed twice and fails twice, so two ends are expected; the bool counts as
        // 0 or 1.
        deviceEnds += e.a == m_device && (e.p1 == 0 || e.p1 == 1);
        removedEnded |= e.a == 424242 && e.p1 == 0;
    }
    EXPECT_EQ(deviceEnds, 2);
    EXPECT_TRUE(removedEnded);
}
