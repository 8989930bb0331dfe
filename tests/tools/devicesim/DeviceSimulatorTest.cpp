/*
 * Runs the device simulator as a real process and checks what a test driving it relies on: the
 * answers to control lines, the refusal of bad arguments, and the failure when its port is taken.
 * The control test sends its whole table to one simulator, while the bad command lines each get a
 * fresh process.
 */
#include "CDeviceSimulator.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

class DeviceSimulator : public ::testing::Test
{
protected:
    void SetUp() override { REQUIRE_SIMULATOR(); }
};

} // namespace

TEST_F(DeviceSimulator, ControlCommandsAnswerOkOrError)
{
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.Output().toStdString();
    struct Case {
        const char* line;
        const char* answer; // exact, or the start of an error
    };
    // Channels count from 0: 3 is accepted and 4 refused. The simulator lives through the whole
    // table, so a setting made by one line lasts into the next.
    const Case cases[] = {
        {"alarm 0 1", "ok"},
        {"alarm 3 25", "ok"},
        {"alarm 4 1", "error:"},
        {"alarm -1 1", "error:"},
        {"alarm x 1", "error:"},
        {"alarm 1", "error:"},
        {"alarm-end 3 25", "ok"},
        {"alarm-end 4 1", "error:"},
        {"alarm-end 1", "error: usage: alarm-end CHANNEL TYPE"},
        {"drop", "ok"},
        {"drop now", "error:"},
        {"slow 10", "ok"},
        {"slow 0", "ok"},
        {"slow -5", "error:"},
        {"fail -11300", "ok"},
        {"fail 0", "ok"},
        {"fail 3", "error:"},
        {"refuse -11303", "ok"},
        {"refuse 0", "ok"},
        {"refuse", "error:"},
        {"ptz", "ok 0"},
        {"sessions", "ok 0"},
        {"", "error:"},
        {"reboot", "error:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const QString answer = sim.Control(QString::fromLatin1(c.line));
        // A bare "error:" accepts any error text; a longer one, such as the alarm-end usage, must
        // match in full.
        if (QByteArray(c.answer) == "error:")
            EXPECT_TRUE(answer.startsWith(QLatin1String("error: "))) << answer.toStdString();
        else
            EXPECT_EQ(answer, QLatin1String(c.answer));
    }
    EXPECT_EQ(sim.Control(QStringLiteral("quit")), "ok");
}

TEST_F(DeviceSimulator, BadCommandLinesAreRefusedBeforeListening)
{
    // Where 34567 is given the port is valid, so the other argument must cause the refusal; 70000
    // exceeds the 65535 limit.
    const QStringList cases[] = {
        {},
        {"--port", "0"},
        {"--port", "70000"},
        {"--port", "34567", "--channels", "0"},
        {"--port", "34567", "--fps", "abc"},
        {"--port", "34567", "--record-date", "14.03.2026"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        process.start(CDeviceSimulator::ProgramPath(), arguments);
        // A simulator that accepted the arguments and kept serving would time out here.
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_NE(process.exitCode(), 0);
        EXPECT_FALSE(process.readAllStandardOutput().contains("ready"));
    }
}

TEST_F(DeviceSimulator, TakenPortIsReportedNotIgnored)
{
    CDeviceSimulator first;
    ASSERT_TRUE(first.Start());
    QProcess second;
    // `first` stays alive until the test ends, so its port is still held when this one starts.
    second.start(CDeviceSimulator::ProgramPath(), {"--port", QString::number(first.Port()), "--search-port", "0"});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("port"));
}
