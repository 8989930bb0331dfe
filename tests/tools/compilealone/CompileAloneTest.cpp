// tools/compile-alone names the files that compile only in their unity batch, in a tree built
// as a batch and in one that compiles each file alone, with and without its precompiled Qt
// headers: a file that includes Qt, but not the header a neighbour brought, still fails.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct Finished {
    int exitCode = -1;
    QString output;
};

Finished runProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Finished run;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        run.output = QStringLiteral("did not finish: ") + QString::fromLocal8Bit(process.readAll());
        return run;
    }
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// The files the check named as failing, from its summary's list.
QStringList namedFailures(const QString& output)
{
    QStringList names;
    const QRegularExpression failing(QStringLiteral("^--- (\\S+) does not compile alone:$"),
                                     QRegularExpression::MultilineOption);
    for (auto it = failing.globalMatch(output); it.hasNext();)
        names << it.next().captured(1);
    names.sort();
    return names;
}

} // namespace

TEST(CompileAlone, NamesEveryFileThatCompilesOnlyInItsBatch)
{
    const struct Case {
        const char* name;
        bool unity;
        bool precompile;
        int checked;                 // a unity batch's first file is compiled alone by the build itself
        const char* whole = nullptr; // objects of a target no build compiles: every file checked
    } cases[] = {
        {"unity tree", true, true, 4},
        {"editing tree", false, true, 5},
        {"unity tree, every header parsed", true, false, 4},
        {"unity tree of a target the run does not build", true, true, 5, "/fixture\\.dir/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir build;
        ASSERT_TRUE(build.isValid());
        const Finished configure =
            runProgram(QStringLiteral(COMPILE_ALONE_CMAKE),
                       {QStringLiteral("-S"), QStringLiteral(COMPILE_ALONE_FIXTURE), QStringLiteral("-B"), build.path(),
                        QStringLiteral("-DFIXTURE_UNITY=") + (c.unity ? QStringLiteral("ON") : QStringLiteral("OFF"))},
                       300000);
        ASSERT_EQ(configure.exitCode, 0) << qPrintable(configure.output);

        QStringList arguments{QStringLiteral(COMPILE_ALONE_PATH), build.path(),
                              QStringLiteral("--source-dir"),     QStringLiteral(COMPILE_ALONE_FIXTURE),
                              QStringLiteral("--jobs"),           QStringLiteral("2")};
        if (!c.precompile)
            arguments << QStringLiteral("--no-precompile");
        if (c.whole)
            arguments << QStringLiteral("--whole") << QString::fromUtf8(c.whole);
        const Finished check = runProgram(QStringLiteral(COMPILE_ALONE_PYTHON), arguments, 600000);
        EXPECT_EQ(check.exitCode, 1) << qPrintable(check.output);
        EXPECT_EQ(namedFailures(check.output).join(QLatin1Char(' ')),
                  QStringLiteral("NeedsNeighbour.cpp QStringOnly.cpp"))
            << qPrintable(check.output);
        EXPECT_TRUE(check.output.contains(QStringLiteral("compile-alone: %1 files, 2 failed").arg(c.checked)))
            << qPrintable(check.output);
        // What the check makes lives in the tree only while it runs.
        EXPECT_FALSE(QDir(build.filePath(QStringLiteral("compile-alone"))).exists());
    }
}

TEST(CompileAlone, AskedForATreeWithoutItsCompileCommandsSaysHowToGetThem)
{
    QTemporaryDir build;
    ASSERT_TRUE(build.isValid());
    const Finished check =
        runProgram(QStringLiteral(COMPILE_ALONE_PYTHON), {QStringLiteral(COMPILE_ALONE_PATH), build.path()}, 60000);
    EXPECT_EQ(check.exitCode, 2);
    EXPECT_TRUE(check.output.contains(QStringLiteral("CMAKE_EXPORT_COMPILE_COMMANDS"))) << qPrintable(check.output);
}
