/*
 * Tests the four-argument command line at two levels: the parser called directly in this process,
 * and the built program run as a child process whose exit code is read back. The first case pins
 * which position feeds which field. The second runs the real executable with too few arguments, so
 * it also covers the way from the failed parse to the process's exit status.
 */
#include "CKestrupArguments.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

TEST(KestrupCommandLine, TakesTheFourArgumentsInOrder)
{
    CKestrupArguments arguments;
    // The list starts with the program's name, as argv does, so the address is its second entry.
    // The sixth entry is surplus and must not make the parse fail.
    ASSERT_TRUE(arguments.parse({QStringLiteral("Kestrup"), QStringLiteral("http://h/setup.run"),
                                 QStringLiteral("/opt/Orvane/updates/"), QStringLiteral("Orvane"),
                                 QStringLiteral("/opt/Orvane"), QStringLiteral("ignored")}));
    EXPECT_EQ(arguments.url, QStringLiteral("http://h/setup.run"));
    EXPECT_EQ(arguments.downloadBaseDir, QStringLiteral("/opt/Orvane/updates/"));
    EXPECT_EQ(arguments.appName, QStringLiteral("Orvane"));
    EXPECT_EQ(arguments.installDir, QStringLiteral("/opt/Orvane"));
}

TEST(KestrupCommandLine, MissingArgumentsEndTheProgramWithMinusOne)
{
    testApplication();
    QTemporaryDir workDir;
    ASSERT_TRUE(workDir.isValid());
    // None, one and three arguments: the last list is just one short of the four needed, with only
    // the install folder absent.
    const QList<QStringList> commandLines{
        {},
        {QStringLiteral("http://127.0.0.1:1/setup.run")},
        {QStringLiteral("http://127.0.0.1:1/setup.run"), workDir.path(), QStringLiteral("Orvane")},
    };
    for (const QStringList& args : commandLines) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        QProcess kestrup;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets a Qt program with a user interface start on a machine
        // without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        kestrup.setProcessEnvironment(environment);
        kestrup.setWorkingDirectory(workDir.path());
        kestrup.start(QStringLiteral(KESTRUP_PROGRAM), args);
        // False after a minute, and also when the program could not be started, so the exit checks
        // below only see a finished process.
        ASSERT_TRUE(kestrup.waitForFinished(60000));
        EXPECT_EQ(kestrup.exitStatus(), QProcess::NormalExit);
        // Unix keeps only the low eight bits of an exit status, so -1 comes back as 255; the cast
        // to signed char turns it into -1 again.
        EXPECT_EQ(static_cast<signed char>(kestrup.exitCode()), CKestrupArguments::kMissingArgumentsExitCode);
    }
}

} // namespace
