/*
 * Installs a .deb only when its bytes match the SHA-256 given on the command line. run() copies
 * the package into a fresh folder, hashing it on the way, and the later steps work on that copy,
 * since the original can still change. The name and version read from the copy are compared with
 * what is installed, before and after apt-get runs. While apt-get works, one loop watches for its
 * end, the time limit and the caller closing our standard input. The outcome is returned as an
 * exit code.
 */
#include "CPrivilegedInstall.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void report(const QString& text)
{
    std::fprintf(stderr, "Kestrup: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// A descriptor closed when it goes out of scope.
struct CFd {
    int fd = -1;
    explicit CFd(int value) : fd(value) {}
    ~CFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
};

// A folder of its own, made by root inside a folder anyone may write, which only root may
// enter; removed with what it holds at the end of the run.
class CWorkFolder
{
public:
    explicit CWorkFolder(const QString& base)
    {
        // mkdtemp writes the final name over the six X's in this buffer and creates the folder
        // with mode 0700. On failure m_path stays empty, which run() checks.
        QByteArray pattern = QFile::encodeName(base + QStringLiteral("/orvane-update.XXXXXX"));
        if (::mkdtemp(pattern.data()))
            m_path = QFile::decodeName(pattern);
    }
    ~CWorkFolder()
    {
        // An empty path means the current folder to QDir, so without this test a failed mkdtemp
        // would end in deleting the working folder.
        if (!m_path.isEmpty())
            QDir(m_path).removeRecursively();
    }
    CWorkFolder(const CWorkFolder&) = delete;
    CWorkFolder& operator=(const CWorkFolder&) = delete;
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Copies `source` into the new file `target` and returns the SHA-256 of the bytes written;
// empty (with `problem` filled) when the source is no regular file, is larger than `limit`
// or cannot be read whole. The source is opened without following a link and without
// waiting on a pipe: it lies in a folder another user controls.
QByteArray copyAndDigest(const QString& source, const QString& target, qint64 limit, QString* problem)
{
    // Without O_NONBLOCK, opening a pipe put at this path would wait for a writer. The checks
    // below ask the open descriptor, not the path, so replacing the file at the path afterwards
    // changes nothing here.
    const CFd in(
        ::open(QFile::encodeName(source).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status = {};
    if (in.fd < 0 || ::fstat(in.fd, &status) != 0) {
        *problem = QStringLiteral("the package %1 cannot be opened: %2")
                       .arg(source, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        *problem = QStringLiteral("the package %1 is not a regular file").arg(source);
        return {};
    }
    if (status.st_size > limit) {
        *problem = QStringLiteral("the package %1 is larger than %2 bytes").arg(source).arg(limit);
        return {};
    }
    const CFd out(
        ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) {
        *problem =
            QStringLiteral("no copy can be made in %1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(1 << 16);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *problem = QStringLiteral("the package %1 cannot be read: %2")
                           .arg(source, QString::fromLocal8Bit(std::strerror(errno)));
            return {};
        }
        if (got == 0)
            break;
        // A file that grows while it is read is cut at the bound, not followed.
        total += got;
        if (total > limit) {
            *problem = QStringLiteral("the package %1 is larger than %2 bytes").arg(source).arg(limit);
            return {};
        }
        // write() may take less than it is given: of 65536 bytes it may take 40000, and the next
        // round then writes the remaining 25536.
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out.fd, buffer.data() + written, size_t(got - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                *problem = QStringLiteral("the copy %1 cannot be written: %2")
                               .arg(target, QString::fromLocal8Bit(std::strerror(errno)));
                return {};
            }
            written += n;
        }
        // Hashes the same buffer that was just written, so the digest describes the copy and the
        // source is read only once.
        hash.addData(QByteArrayView(buffer.data(), got));
    }
    // An empty package still gives a 32-byte digest, so an empty result can only mean failure.
    return hash.result();
}

// What a short query prints, or empty when it fails.
QString output(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(5000);
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The version of `name` when it is installed whole, else empty.
QString installedVersion(const CPrivilegedInstall::sPlan& plan, const QString& name)
{
    // The query prints a three-character state and then the version: "ii 1.4.2" gives "1.4.2",
    // while "rc 1.4.2", a removed package whose configuration files remain, gives an empty string.
    const QString line =
        output(plan.queryTool, {QStringLiteral("-W"), QStringLiteral("-f=${db:Status-Abbrev}${Version}"), name});
    static const QString kInstalled = QStringLiteral("ii ");
    return line.startsWith(kInstalled) ? line.mid(kInstalled.size()).trimmed() : QString();
}

// Ends the process group of `child`: asked first, then killed; reaped either way.
void endGroup(pid_t child)
{
    ::kill(-child, SIGTERM);
    // These 20 s must stay below the 60 s that CPackageInstaller::cancel() waits, or the caller
    // gives up before apt-get has been stopped and reaped here.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (::waitpid(child, nullptr, WNOHANG) == child)
            return;
        ::poll(nullptr, 0, 100);
    }
    ::kill(-child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
}

// True when our standard input is the caller's pipe, whose end means cancel.
bool inputIsCancelChannel()
{
    struct stat status = {};
    // CPackageInstaller's QProcess gives us a pipe here. A terminal, as with sudo typed by hand,
    // or /dev/null is not watched, so its end of input does not stop the installation.
    return ::fstat(STDIN_FILENO, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

// Runs apt-get on the verified copy in a process group of its own, with no input, while the
// caller may cancel and within the bound. Returns an exit code of ours.
int runPackageTool(const CPrivilegedInstall::sPlan& plan, const QString& package)
{
    // A configuration file the administrator changed is kept, one they did not is replaced,
    // and nothing is asked: nobody could answer.
    const QStringList arguments = {plan.packageTool,
                                   QStringLiteral("install"),
                                   QStringLiteral("-y"),
                                   QStringLiteral("-q"),
                                   QStringLiteral("-o"),
                                   QStringLiteral("Dpkg::Options::=--force-confdef"),
                                   QStringLiteral("-o"),
                                   QStringLiteral("Dpkg::Options::=--force-confold"),
                                   package};
    // argv and environment hold bare pointers into byte arrays, which must therefore live until
    // execve. All of it is built before fork, so the child has only system calls left to make.
    std::vector<QByteArray> argumentBytes;
    for (const QString& argument : arguments)
        argumentBytes.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> environmentBytes = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "DEBIAN_FRONTEND=noninteractive",
                                                "APT_LISTCHANGES_FRONTEND=none"};
    for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
        if (const char* value = std::getenv(name))
            environmentBytes.push_back(QByteArray(name) + '=' + value);
    }
    std::vector<char*> environment;
    for (QByteArray& bytes : environmentBytes)
        environment.push_back(bytes.data());
    environment.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        report(QStringLiteral("apt-get cannot be started: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return CPrivilegedInstall::kAptFailed;
    }
    // setsid() makes the child leader of a new process group numbered like its pid, so endGroup()
    // can signal -child without hitting this process. execve searches no PATH, so packageTool must
    // be a path. If a step fails, the loop below sees exit code 127 and reports it.
    if (child == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDONLY);
        if (null < 0 || ::dup2(null, STDIN_FILENO) < 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), environment.data());
        ::_exit(127);
    }

    const bool watchInput = inputIsCancelChannel();
    const QDeadlineTimer deadline(plan.timeoutMs);
    for (;;) {
        int status = 0;
        // Asked before the deadline and the input, so an installation that has just ended is
        // reported by its own result even if time ran out or the caller hung up in the same round.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
                return CPrivilegedInstall::kInstalled;
            report(WIFEXITED(status) ? QStringLiteral("apt-get failed with exit code %1").arg(WEXITSTATUS(status))
                                     : QStringLiteral("apt-get ended by signal %1").arg(WTERMSIG(status)));
            return CPrivilegedInstall::kAptFailed;
        }
        if (deadline.hasExpired()) {
            endGroup(child);
            report(QStringLiteral("apt-get did not finish within %1 s and was stopped").arg(plan.timeoutMs / 1000));
            return CPrivilegedInstall::kTimedOut;
        }
        if (!watchInput) {
            ::poll(nullptr, 0, 100);
            continue;
        }
        // The 100 ms wait is also the pause between two looks at apt-get. A closed pipe wakes
        // poll() though only POLLIN is asked for, and read() then returns 0, which cancels; data
        // that arrives is thrown away.
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 100) <= 0)
            continue;
        char ignored[256];
        const ssize_t got = ::read(STDIN_FILENO, ignored, sizeof ignored);
        if (got > 0 || (got < 0 && errno == EINTR))
            continue;
        endGroup(child);
        report(QStringLiteral("cancelled"));
        return CPrivilegedInstall::kCancelled;
    }
}

} // namespace

// run() expects these three arguments in this order, and CPackageInstaller::manualCommand() picks
// them by index, so all three places must change together. A 32-byte digest becomes 64 hexadecimal
// digits.
QStringList CPrivilegedInstall::commandLine(const QByteArray& sha256, const QString& package)
{
    return {QLatin1String(kOption), QString::fromLatin1(sha256.toHex()), package};
}

int CPrivilegedInstall::run(const QStringList& arguments)
{
    return run(arguments, sPlan());
}

int CPrivilegedInstall::run(const QStringList& arguments, const sPlan& plan)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (arguments.size() != 3 || arguments.at(0) != QLatin1String(kOption) || !hex.match(arguments.at(1)).hasMatch()
        || !QDir::isAbsolutePath(arguments.at(2)) || !arguments.at(2).endsWith(QLatin1String(".deb"))) {
        report(QStringLiteral("usage: Kestrup %1 <sha256 in hexadecimal> <absolute path of the .deb>")
                   .arg(QLatin1String(kOption)));
        return kUsage;
    }
    const QByteArray expected = QByteArray::fromHex(arguments.at(1).toLatin1());
    const QString source = arguments.at(2);

    // Lives until run() returns, so the copy is there for the whole apt-get run and its removal is
    // tried on every return.
    const CWorkFolder work(plan.workBase);
    if (work.path().isEmpty()) {
        report(QStringLiteral("no folder of its own can be made in %1: %2")
                   .arg(plan.workBase, QString::fromLocal8Bit(std::strerror(errno))));
        return kAptFailed;
    }
    // The slash in this path makes apt-get take it for a file; a bare word would be looked up as a
    // package name in its sources.
    const QString package = work.path() + QStringLiteral("/package.deb");
    QString problem;
    const QByteArray actual = copyAndDigest(source, package, plan.maxPackageSize, &problem);
    if (actual.isEmpty()) {
        report(problem);
        return kNotVerified;
    }
    if (actual != expected) {
        report(
            QStringLiteral("the package %1 does not match the SHA-256 it was verified with (expected %2, received %3)")
                .arg(source, QString::fromLatin1(expected.toHex()), QString::fromLatin1(actual.toHex())));
        return kNotVerified;
    }

    // Runs only after the digest matched. Name and version come on a line each, and output() trims
    // the last newline, so the split gives two fields; an empty version leaves one, refused below.
    const QStringList fields =
        output(plan.debTool,
               {QStringLiteral("--showformat=${Package}\\n${Version}\\n"), QStringLiteral("--show"), package})
            .split(QLatin1Char('\n'));
    // The first character must be a letter or digit, so the name cannot pass for an option when it
    // is handed to the query tool.
    static const QRegularExpression packageName(QStringLiteral("^[a-z0-9][a-z0-9+.-]+$"));
    if (fields.size() != 2 || !packageName.match(fields.at(0)).hasMatch() || fields.at(1).isEmpty()) {
        report(QStringLiteral("%1 is not a package dpkg can read").arg(source));
        return kAptFailed;
    }
    const QString name = fields.at(0);
    const QString version = fields.at(1);
    // apt-get finds nothing to do and ends with 0; that is no update.
    if (installedVersion(plan, name) == version) {
        report(QStringLiteral("%1 %2 is installed already").arg(name, version));
        return kNotInstalled;
    }
    const int result = runPackageTool(plan, package);
    if (result != kInstalled)
        return result;
    // Exit code 0 is not taken as proof, so the query is made again. If the package is 2.1.0 and
    // the query still gives 2.0.0, the result is kNotInstalled.
    const QString installed = installedVersion(plan, name);
    if (installed != version) {
        report(QStringLiteral("apt-get ended without installing %1 %2 (installed: %3)")
                   .arg(name, version, installed.isEmpty() ? QStringLiteral("none") : installed));
        return kNotInstalled;
    }
    return kInstalled;
}
