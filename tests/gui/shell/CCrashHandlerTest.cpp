// The crash handler, seen from outside: the test program starts itself again as a child that
// installs the handler and crashes in the way the parent asks; the parent checks the exit code,
// the dump in the child's base folder and what a stand-in reporter (a small script named
// Tollek in the child's program folder) was started with.
#include "ground/CAppPaths.h"
#include "ground/CAppVersionInfo.h"
#include "shell/CCrashHandler.h"

#include "CTempBaseFolder.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <qplatformdefs.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <cstdlib>

namespace {

constexpr const char* kChildVariable = "ORVANE_TEST_CRASH";
constexpr const char* kProgramVariable = "ORVANE_TEST_CRASH_PROGRAM";

volatile bool g_stop = false;

__attribute__((no_sanitize("address", "undefined"))) void WriteThroughNull()
{
    volatile int* volatile pointer = nullptr;
    *pointer = 1;
}

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (g_stop)
        return frame[0];
    return Recurse(depth + 1) + frame[0];
}

// In the child (the variable set), installs the handler once the QApplication exists and
// crashes; the parent never sets the variable and runs the tests.
class CrashChild : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QByteArray mode = qgetenv(kChildVariable);
        if (mode.isEmpty())
            return;
        CAppPaths::setProgramFolder(qEnvironmentVariable(kProgramVariable));
        QCoreApplication::setApplicationName(QStringLiteral("Orvane"));
        if (!CCrashHandler::install())
            std::_Exit(2);
        if (mode == "replaced") {
            // Someone else takes SIGSEGV over; the re-check must take it back.
            std::signal(SIGSEGV, SIG_DFL);
            if (CCrashHandler::keepCrashFilter() != 1)
                std::_Exit(3);
            WriteThroughNull();
        } else if (mode == "null") {
            WriteThroughNull();
        } else if (mode == "abort") {
            std::abort();
        } else if (mode == "overflow") {
            std::_Exit(Recurse(0));
        }
        std::_Exit(4); // did not crash
    }
};
const auto* const g_child = ::testing::AddGlobalTestEnvironment(new CrashChild);

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

struct Case {
    const char* mode;
    const char* signal;
    bool reporter;
};

TEST(CrashHandler, CrashWritesTheDumpStartsTheReporterAndEndsWith255)
{
    const Case cases[] = {
        {"null", "signal: 11 SIGSEGV", true},     {"abort", "signal: 6 SIGABRT", true},
        {"overflow", "signal: 11 SIGSEGV", true}, {"replaced", "signal: 11 SIGSEGV", true},
        {"null", "signal: 11 SIGSEGV", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.reporter ? " with Tollek" : " without Tollek"));
        CTempBaseFolder base;
        QTemporaryDir program;
        ASSERT_TRUE(base.IsValid() && program.isValid());
        const QString dump = base.FilePath(QStringLiteral("CrashDumpFile.dmp"));
        const QString arguments = program.filePath(QStringLiteral("tollek-arguments"));
        ASSERT_TRUE(WriteAll(dump, "an older dump"));
        ASSERT_TRUE(WriteAll(program.filePath(QStringLiteral("version.txt")),
                             "[info]\nversion=V3.0.4.7.101\nreleasedate=20240301\nappname=Orvane\n"));
        if (c.reporter) {
            const QString script = program.filePath(QStringLiteral("Tollek"));
            ASSERT_TRUE(WriteAll(script,
                                 "#!/bin/sh\n"
                                 "out=\"$(dirname \"$0\")/tollek-arguments\"\n"
                                 "printf '%s\\0' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n"));
            ASSERT_TRUE(QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner));
        }

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildVariable), QLatin1String(c.mode));
        environment.insert(QLatin1String(kProgramVariable), program.path());
        environment.insert(QStringLiteral("ORVANE_HOME"), base.Path());
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CrashHandler.ReporterArgumentsComeFromTheVersionFile")});
        ASSERT_TRUE(child.waitForFinished(60000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), CCrashHandler::kExitCode);

        const QByteArray written = ReadAll(dump);
        EXPECT_TRUE(written.startsWith("Orvane crash dump\n")) << written.left(200).toStdString();
        EXPECT_TRUE(written.contains(c.signal));
        EXPECT_TRUE(written.contains("\nthread: "));
        EXPECT_TRUE(written.contains("\nbacktrace:\n"));
        EXPECT_TRUE(written.contains("\nmaps:\n"));
        EXPECT_TRUE(written.contains("[stack]")); // the memory map itself
        if (!c.reporter) {
            EXPECT_FALSE(QFile::exists(arguments));
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(arguments); }, 30000));
        const QList<QByteArray> got = ReadAll(arguments).split('\0');
        ASSERT_EQ(got.size(), 8); // seven arguments, each ended by a zero
        EXPECT_EQ(QString::fromLocal8Bit(got[0]), QCoreApplication::applicationFilePath());
        EXPECT_EQ(got[1], "Orvane");
        EXPECT_EQ(got[2], "20");
        EXPECT_EQ(got[3], "V3.0.4.7.101");
        EXPECT_EQ(got[4], "101");
        EXPECT_EQ(got[5], "20240301");
        EXPECT_TRUE(got[6].startsWith(QByteArray("Signal:") + QByteArray(c.signal).mid(8))) << got[6].toStdString();
    }
}

// What another user of the machine may have left at the dump's name, or at the name it is
// written under first: the crash must neither write through a link nor wait on a pipe.
TEST(CrashHandler, DumpIsANewOwnerOnlyFileNeverALinksTargetNorAPipe)
{
    enum Planted { LinkAtDump, LinkAtPart, PipeAtDump, PipeAtPart, FolderAtDump };
    const struct {
        Planted planted;
        bool dumpWritten;
    } cases[] = {{LinkAtDump, true},
                 {LinkAtPart, false},
                 {PipeAtDump, false},
                 {PipeAtPart, false},
                 {FolderAtDump, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.planted));
        CTempBaseFolder base;
        QTemporaryDir program;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(base.IsValid() && program.isValid() && elsewhere.isValid());
        const QString dump = base.FilePath(QStringLiteral("CrashDumpFile.dmp"));
        const QString part = dump + QStringLiteral(".part");
        const QString victim = elsewhere.filePath(QStringLiteral("victim"));
        ASSERT_TRUE(WriteAll(victim, "the victim's own data"));
        const QString at = (c.planted == LinkAtPart || c.planted == PipeAtPart) ? part : dump;
        switch (c.planted) {
        case LinkAtDump:
        case LinkAtPart:
            ASSERT_TRUE(QFile::link(victim, at));
            break;
        case PipeAtDump:
        case PipeAtPart:
            ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0666), 0);
            break;
        case FolderAtDump:
            ASSERT_TRUE(QDir().mkpath(at));
            break;
        }

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kChildVariable), QStringLiteral("null"));
        environment.insert(QLatin1String(kProgramVariable), program.path());
        environment.insert(QStringLiteral("ORVANE_HOME"), base.Path());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=CrashHandler.ReporterArgumentsComeFromTheVersionFile")});
        // A pipe opened to write waits for a reader: the old handler never ended.
        const bool ended = child.waitForFinished(60000);
        if (!ended)
            child.kill();
        ASSERT_TRUE(ended) << "the crashed program hangs";
        EXPECT_EQ(child.exitCode(), CCrashHandler::kExitCode);
        EXPECT_EQ(ReadAll(victim), "the victim's own data");

        QT_STATBUF info{};
        if (c.dumpWritten) {
            ASSERT_EQ(QT_LSTAT(QFile::encodeName(dump).constData(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_mode & 07777, 0600u);
            EXPECT_TRUE(ReadAll(dump).startsWith("Orvane crash dump\n"));
        }
        // What was planted and is not ours stays as it was.
        if (c.planted != LinkAtDump) {
            ASSERT_EQ(QT_LSTAT(QFile::encodeName(at).constData(), &info), 0);
            EXPECT_EQ(S_ISLNK(info.st_mode), c.planted == LinkAtPart);
            EXPECT_EQ(S_ISFIFO(info.st_mode), c.planted == PipeAtDump || c.planted == PipeAtPart);
        }
    }
}

TEST(CrashHandler, ReporterArgumentsComeFromTheVersionFile)
{
    sVersionInfo version;
    version.version = QStringLiteral("V1.2.3.4.5");
    version.numbers[4] = 5;
    version.releaseDate = QDate(2015, 6, 9);
    EXPECT_EQ(CCrashHandler::reporterArguments(QStringLiteral("/opt/orvane/Orvane"), QStringLiteral("Orvane"), version),
              (QStringList{QStringLiteral("/opt/orvane/Orvane"), QStringLiteral("Orvane"), QStringLiteral("20"),
                           QStringLiteral("V1.2.3.4.5"), QStringLiteral("5"), QStringLiteral("20150609")}));
    // No version.txt: the places stay, empty, so the crash text is still the seventh.
    EXPECT_EQ(CCrashHandler::reporterArguments(QStringLiteral("a"), QStringLiteral("b"), sVersionInfo()).size(), 6);
}

} // namespace
