// The live demo plays the simulated device's four channels offscreen and says so.

#include "CDeviceSimulator.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

TEST(LiveDemo, PlaysFourWindowsOfTheSimulatedDevice)
{
    REQUIRE_SIMULATOR();
    // The simulator has to run before its port can be passed on, and it stays alive until the test
    // ends because the demo plays from it.
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start()) << sim.Output().toStdString();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORVANE_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    demo.setProcessEnvironment(env);
    // The demo ends by itself after five seconds of playing. The wait below is far longer, so a
    // slow start does not fail the test.
    demo.start(
        QStringLiteral(LIVEDEMO_PATH),
        {QStringLiteral("--port"), QString::number(sim.Port()), QStringLiteral("--seconds"), QStringLiteral("5")});
    ASSERT_TRUE(demo.waitForFinished(120000));
    const QString out = QString::fromUtf8(demo.readAllStandardOutput());
    // The exit code means something only after a normal exit, so a crash has to stop the test
    // first.
    ASSERT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0) << qPrintable(out) << demo.readAllStandardError().constData();
    EXPECT_TRUE(out.contains(QStringLiteral("4 of 4 windows playing"))) << qPrintable(out);
    // The demo numbers its windows from 1, and each must report the size of a picture it received.
    for (int window = 1; window <= 4; ++window)
        EXPECT_TRUE(out.contains(QStringLiteral("window %1: picture 352 x 288").arg(window))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("PelkClient stopped"))) << qPrintable(out);
}
