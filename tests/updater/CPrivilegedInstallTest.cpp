// The administrator's half of a package update, with apt-get, dpkg-deb and dpkg-query played by
// scripts: what apt-get is handed, against a user's process that replaces the package.
#include "CPrivilegedInstall.h"
#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// 40 bytes repeated 500 times, 20000 in all. It need not be a real package, since the dpkg-deb
// script answers without reading it.
const QByteArray kPackage = QByteArray("!<arch>\ndebian-binary   the new version\n").repeated(500);

// Gives the 32 raw bytes; comparisons with sha256sum's text need toHex().
QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The test and the scripts talk through files in m_dir: the test writes "mode", "state" and
// "source", and the apt-get script leaves its "apt-" notes. m_plan puts the scripts in place of
// the real tools, so nothing on the machine is installed.
class PrivilegedInstallFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testApplication();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(work()));
        m_source = m_dir.path() + QStringLiteral("/updates/20260101_000000/orvane_1.0.1_amd64.deb");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(m_source).path()));
        write(m_source, kPackage);
        write(path("source"), m_source.toUtf8());
        // The dpkg-query script prints this file, and the apt-get script rewrites it to "ii
        // 1.0.1". That change is how an installation becomes visible.
        write(path("state"), "ii 1.0.0");
        // apt-get notes what it was given and how it was run, then does what "mode" says.
        script("apt-get",
               "for last; do :; done\n"
               "printf '%s\\n' \"$@\" > D/apt-arguments\n"
               "cat > D/apt-input\n"
               "stat -c %a \"$(dirname \"$last\")\" > D/apt-folder\n"
               "echo $$ > D/apt-pid\n"
               "case $(cat D/mode) in\n"
               "swap) printf swapped > \"$(cat D/source)\" ;;\n"
               "hang) exec sleep 600 ;;\n"
               "fail) echo 'E: Unmet dependencies. Try apt --fix-broken install'; exit 100 ;;\n"
               "esac\n"
               "sha256sum < \"$last\" | cut -d' ' -f1 > D/apt-saw\n"
               "[ \"$(cat D/mode)\" = nothing ] || echo 'ii 1.0.1' > D/state\n");
        // Names package and version whatever the arguments, so the package on offer is 1.0.1 in
        // every test.
        script("dpkg-deb", "printf 'orvane\\n1.0.1\\n'\n");
        script("dpkg-query", "cat D/state\n");
        m_plan.packageTool = path("apt-get");
        m_plan.debTool = path("dpkg-deb");
        m_plan.queryTool = path("dpkg-query");
        // A folder of the test's own, so that a copy left behind shows up as a folder that is not
        // empty.
        m_plan.workBase = work();
        setMode("install");

        // Our input is the caller's pipe, held open as Kestrup holds it while it waits; no
        // child of ours holds its other end.
        int ends[2];
        // A child that inherited the write end would keep the pipe open after m_cancel is closed,
        // and the end of input would not arrive. The copy dup2 puts on standard input does not
        // carry the close-on-exec flag.
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        // dup2 replaces standard input for the whole test process; this duplicate lets TearDown
        // put the real one back.
        m_savedInput = ::dup(STDIN_FILENO);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
        // Nothing is written to this end. Closing it is the whole signal.
        m_cancel = ends[1];
    }

    void TearDown() override
    {
        // -1 says the test closed it already; a second close could hit a descriptor that has since
        // taken the same number.
        if (m_cancel >= 0)
            ::close(m_cancel);
        ::dup2(m_savedInput, STDIN_FILENO);
        ::close(m_savedInput);
    }

    QString path(const char* name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QString work() const { return m_dir.path() + QStringLiteral("/var-tmp"); }

    // The file is closed on return, so scripts see all of it. A failed ASSERT leaves only this
    // function, and the calling test goes on with the failure recorded.
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }

    // "(none)" keeps a file that cannot be opened apart from an empty one; trimming drops the
    // newline the shell commands add.
    QByteArray read(const char* name) const
    {
        QFile in(path(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll().trimmed() : QByteArray("(none)");
    }

    void script(const char* name, QByteArray body)
    {
        // Each "D/" becomes the test folder, so "> D/apt-pid" writes into m_dir. A script body
        // must not contain those two characters in another sense.
        body.replace("D/", QFile::encodeName(m_dir.path()) + '/');
        write(path(name), "#!/bin/sh\n" + body);
        ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), 0755), 0);
    }

    // "install" matches no branch of the script, which then notes the hash of its last argument
    // and sets the state to 1.0.1. "swap" first overwrites the user's file, "nothing" leaves the
    // state alone, "fail" exits with 100 before hashing, and "hang" turns the script into a long
    // sleep.
    void setMode(const QByteArray& mode) { write(path("mode"), mode); }

    // The default digest stays that of kPackage whatever lies at m_source, which is how a swapped
    // file comes to mismatch.
    int run(const QByteArray& digest = sha256(kPackage))
    {
        return CPrivilegedInstall::run(CPrivilegedInstall::commandLine(digest, m_source), m_plan);
    }

    QTemporaryDir m_dir;
    QString m_source;
    CPrivilegedInstall::sPlan m_plan;
    int m_savedInput = -1;
    int m_cancel = -1;
};

TEST_F(PrivilegedInstallFixture, OnlyTheVerifiedBytesReachAptAndOnlyAnInstalledVersionCounts)
{
    // LinkToVerified leads to the right bytes, so its refusal has to come from the kind of file
    // and not from the digest. NamedPipe has no writer, so an ordinary blocking open for reading
    // would hang.
    enum class Source { Verified, Swapped, LinkToVerified, NamedPipe };
    struct Case {
        const char* name;
        Source source;
        const char* mode;
        QByteArray state; // what dpkg says is installed before
        int exitCode;
        // Judged by whether "apt-arguments" exists, the first file the apt-get script writes.
        bool aptRuns;
    };
    const Case cases[] = {
        {"the verified package", Source::Verified, "install", "ii 1.0.0", CPrivilegedInstall::kInstalled, true},
        // A process of the user wrote over the file while the administrator typed the password.
        {"swapped before the prompt ended", Source::Swapped, "install", "ii 1.0.0", CPrivilegedInstall::kNotVerified,
         false},
        // ... or while apt-get was reading it: apt-get reads root's copy.
        {"swapped while apt-get runs", Source::Verified, "swap", "ii 1.0.0", CPrivilegedInstall::kInstalled, true},
        {"a link to the verified bytes", Source::LinkToVerified, "install", "ii 1.0.0",
         CPrivilegedInstall::kNotVerified, false},
        {"a named pipe", Source::NamedPipe, "install", "ii 1.0.0", CPrivilegedInstall::kNotVerified, false},
        {"nothing installed before", Source::Verified, "install", "", CPrivilegedInstall::kInstalled, true},
        // apt-get says "already the newest version" and ends with 0.
        {"this version installed already", Source::Verified, "install", "ii 1.0.1", CPrivilegedInstall::kNotInstalled,
         false},
        {"apt-get installs nothing", Source::Verified, "nothing", "ii 1.0.0", CPrivilegedInstall::kNotInstalled, true},
        {"apt-get fails", Source::Verified, "fail", "ii 1.0.0", CPrivilegedInstall::kAptFailed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Notes from the row before would make apt-get seem to have run in a row where it must
        // not.
        for (const char* old : {"apt-arguments", "apt-saw", "apt-folder", "apt-input"})
            QFile::remove(path(old));
        // The entry itself has to go: after the named pipe row, write() would open the pipe and
        // wait for a reader, and QFile::link and mkfifo fail on a name already taken.
        QFile::remove(m_source);
        switch (c.source) {
        case Source::Verified:
            write(m_source, kPackage);
            break;
        case Source::Swapped:
            write(m_source, "#!/bin/sh\necho swapped\n");
            break;
        case Source::LinkToVerified:
            write(path("elsewhere.deb"), kPackage);
            ASSERT_TRUE(QFile::link(path("elsewhere.deb"), m_source));
            break;
        case Source::NamedPipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(m_source).constData(), 0600), 0);
            break;
        }
        write(path("state"), c.state);
        setMode(c.mode);

        EXPECT_EQ(run(), c.exitCode);
        EXPECT_EQ(QFileInfo::exists(path("apt-arguments")), c.aptRuns);
        // The failing script exits before it writes "apt-saw". In the "swap" row the user's file
        // is already changed when the hash is taken, so a match proves that apt-get was given
        // another file.
        if (c.aptRuns && c.exitCode != CPrivilegedInstall::kAptFailed) {
            EXPECT_EQ(read("apt-saw"), sha256(kPackage).toHex());
        }
        // Whatever happened, root's copy is gone.
        EXPECT_TRUE(QDir(work()).isEmpty());
    }
}

TEST_F(PrivilegedInstallFixture, DpkgKeepsTheAdministratorsFilesAndAsksNothing)
{
    ASSERT_EQ(run(), CPrivilegedInstall::kInstalled);
    // The script prints one argument per line, so splitting at newlines gives back the list.
    const QList<QByteArray> arguments = read("apt-arguments").split('\n');
    ASSERT_GE(arguments.size(), 2);
    EXPECT_EQ(arguments.mid(0, 2), (QList<QByteArray>{"install", "-y"}));
    EXPECT_TRUE(arguments.contains("Dpkg::Options::=--force-confdef"));
    EXPECT_TRUE(arguments.contains("Dpkg::Options::=--force-confold"));
    // The copy lies in a folder only its owner, root, may enter, and apt-get reads nothing from
    // anyone: its input ended at once.
    EXPECT_TRUE(arguments.last().startsWith(QFile::encodeName(work())));
    // Noted by the script while it ran, because the folder is gone once run() returns.
    EXPECT_EQ(read("apt-folder"), "700");
    // The script's cat reads to the end of its input. Had it inherited the pipe this fixture holds
    // open, it would wait there; an empty file shows that it got an input of its own.
    EXPECT_EQ(read("apt-input"), "");
}

TEST_F(PrivilegedInstallFixture, CancelOrTheBoundEndsAptGetWithEverythingItStarted)
{
    setMode("hang");
    for (const bool cancel : {false, true}) { // the bound first: a cancel ends the pipe for good
        SCOPED_TRACE(cancel ? "cancelled" : "past the bound");
        // Otherwise the wait in the second pass would be satisfied by the first pass's file,
        // before the new child has started.
        QFile::remove(path("apt-pid"));
        // 500 ms is sure to pass during a sleep of 600 seconds. The cancel pass gets 600000 ms, so
        // that the bound cannot be what ended it.
        m_plan.timeoutMs = cancel ? 10 * 60 * 1000 : 500;
        int result = -1;
        // run() blocks until apt-get has ended, so it needs a thread of its own while this one
        // closes the pipe.
        std::thread job([&] { result = run(); });
        if (cancel) {
            // Kestrup's Cancel, or Kestrup gone: the end of the pipe.
            ASSERT_TRUE(processEventsUntil([&] { return QFileInfo::exists(path("apt-pid")); }));
            ::close(m_cancel);
            m_cancel = -1;
        }
        // Only after the join may result be read, as the thread writes it without a lock.
        job.join();
        EXPECT_EQ(result, cancel ? CPrivilegedInstall::kCancelled : CPrivilegedInstall::kTimedOut);
        // The script notes its own number and then execs sleep, so this is the number of the
        // sleeping process itself.
        const pid_t apt = read("apt-pid").toInt();
        // A missing file reads as "(none)", which toInt turns into 0, and kill(0, 0) would ask
        // about our own process group instead.
        ASSERT_GT(apt, 0);
        // Signal 0 only asks whether the process exists. An ended child nobody has waited for
        // still exists, so this needs it reaped as well.
        EXPECT_NE(::kill(apt, 0), 0); // the hanging child is gone
        EXPECT_TRUE(QDir(work()).isEmpty());
    }
}

TEST_F(PrivilegedInstallFixture, AMalformedCommandLineInstallsNothing)
{
    const QString hex = QString::fromLatin1(sha256(kPackage).toHex());
    // After the empty line come a missing path, a digest of 63 digits instead of 64, a relative
    // path, a name without .deb and one argument too many.
    const QStringList lines[] = {
        {},
        {QStringLiteral("--install-package"), hex},
        {QStringLiteral("--install-package"), hex.left(63), m_source},
        {QStringLiteral("--install-package"), hex, QStringLiteral("relative/orvane.deb")},
        {QStringLiteral("--install-package"), hex, m_dir.path() + QStringLiteral("/script.run")},
        {QStringLiteral("--install-package"), hex, m_source, QStringLiteral("--reinstall")},
    };
    for (const QStringList& line : lines) {
        SCOPED_TRACE(line.join(QLatin1Char(' ')).toStdString());
        // Called directly, because the fixture's run() builds its line through commandLine.
        EXPECT_EQ(CPrivilegedInstall::run(line, m_plan), CPrivilegedInstall::kUsage);
    }
    EXPECT_FALSE(QFileInfo::exists(path("apt-arguments")));
}

} // namespace
