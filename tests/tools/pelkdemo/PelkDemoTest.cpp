// The console demo starts the library, reports its capabilities and its error-log file,
// and shuts the library down again.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

TEST(PelkDemo, ReportsCapabilitiesAndTheErrorLogOfTheRun)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The run gets an empty home folder of its own, so the log files found there afterwards come
    // from this run alone.
    env.insert(QStringLiteral("ORVANE_HOME"), home.path());
    demo.setProcessEnvironment(env);
    demo.start(QStringLiteral(PELKDEMO_PATH), {});
    ASSERT_TRUE(demo.waitForFinished(60000));
    // After a crash the exit code is not valid, so the kind of exit is checked before it.
    ASSERT_EQ(demo.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().constData();
    const QString out = QString::fromUtf8(demo.readAllStandardOutput());

    EXPECT_TRUE(out.contains(QStringLiteral("PelkClient started"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Vendor capabilities: 143 (device vendor codes 0, 1, 2, 3, 7)")))
        << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("Platform capabilities: 3 (local login, cloud login)"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("PelkClient stopped"))) << qPrintable(out);

    // The full name of the log is not known beforehand, so the folder is searched by pattern and
    // the name found is used to check the printed path.
    const QStringList logs = QDir(home.filePath(QStringLiteral("ErrorLog")))
                                 .entryList({QStringLiteral("Orvane_Error_Log_*.txt")}, QDir::Files);
    // Exactly one log belongs to one run. This has to be an assertion because logs[0] is read
    // next.
    ASSERT_EQ(logs.size(), 1);
    // The demo must print the absolute path of the very file that exists, not just its name.
    EXPECT_TRUE(out.contains(QStringLiteral("Error log: ")
                             + QDir(home.path()).absoluteFilePath(QStringLiteral("ErrorLog/") + logs[0])))
        << qPrintable(out);
}
