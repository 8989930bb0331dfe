// Reboot and clock synchronisation through the device-control module: the device hears them,
// the operator gets events (1, 7) and (1, 9) with the outcome, and a device that is missing,
// removed or not logged in is reported as failed, not as done.
#include "DevControlFixture.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// The clock the simulator was last set to, from its history; invalid when none.
QDateTime LastClockSet(CDeviceSimulator& sim)
{
    const QString history = sim.Control(QStringLiteral("history"));
    QDateTime last;
    const QRegularExpression setTime(QStringLiteral("settime (\\S+)"));
    for (auto match = setTime.globalMatch(history); match.hasNext();)
        last = QDateTime::fromString(match.next().captured(1), Qt::ISODate);
    return last;
}

} // namespace

using DevControl = DevControlFixture;

TEST_F(DevControl, ClockSyncSetsTheDeviceToTheComputersLocalTime)
{
    const int device = AddLoggedInDevice();
    ASSERT_GT(device, 0);
    ASSERT_EQ(m_sim.Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    const QDateTime before = QDateTime::currentDateTime();
    ASSERT_EQ(Pelk_Client_SycDeviceTime(device), 1);
    EXPECT_EQ(m_log.WaitFor(1, 9, device), 1);
    const QDateTime after = QDateTime::currentDateTime();
    const QDateTime set = LastClockSet(m_sim);
    ASSERT_TRUE(set.isValid()) << m_sim.Control(QStringLiteral("history")).toStdString();
    // Whole seconds of local time, taken between the request and its answer.
    EXPECT_GE(set.toSecsSinceEpoch(), before.toSecsSinceEpoch() - 1);
    EXPECT_LE(set.toSecsSinceEpoch(), after.toSecsSinceEpoch() + 1);
}

TEST_F(DevControl, RebootReachesTheDeviceAndReportsDone)
{
    const int device = AddLoggedInDevice();
    ASSERT_GT(device, 0);
    ASSERT_EQ(Pelk_Client_RebootDevice(device), 1);
    EXPECT_EQ(m_log.WaitFor(1, 7, device), 1);
    EXPECT_TRUE(m_sim.Control(QStringLiteral("history")).contains(QStringLiteral("reboot")));
}

TEST_F(DevControl, DevicesThatCannotBeReachedReportFailure)
{
    const int removed = AddLoggedInDevice();
    ASSERT_GT(removed, 0);
    ASSERT_GE(Pelk_Client_RemoveDevice(removed), 0);
    const int wrongPassword = Pelk_Client_AddDeviceByIP("127.0.0.1", m_sim.Port(), "admin", "wrong", 0, "Locked", 0);
    ASSERT_GT(wrongPassword, 0);
    ASSERT_EQ(m_log.WaitFor(1, 3, wrongPassword), -7);
    const int missing = 987654;

    ASSERT_EQ(m_sim.Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    for (int device : {removed, wrongPassword, missing}) {
        ASSERT_EQ(Pelk_Client_RebootDevice(device), 1);
        ASSERT_EQ(Pelk_Client_SycDeviceTime(device), 1);
        EXPECT_EQ(m_log.WaitFor(1, 7, device), 0) << "device " << device;
        EXPECT_EQ(m_log.WaitFor(1, 9, device), 0) << "device " << device;
    }
    EXPECT_EQ(m_sim.Control(QStringLiteral("history")), QStringLiteral("ok"));
}
