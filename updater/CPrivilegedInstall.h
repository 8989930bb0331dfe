// The administrator's half of an update of the system's installation, run by the privilege
// prompt as `Kestrup --install-package <sha256> <package>`. The package lies in the user's own
// folder, where any process of that user may replace it while the administrator types the
// password; so the bytes apt reads are a copy in a folder only root can enter, and it is that
// copy whose SHA-256 must be the one the update service named. dpkg gets a policy for a
// configuration file the administrator changed (theirs is kept) and no input to wait on; the
// run is bounded, and the end of the caller's pipe on our standard input (Kestrup's Cancel, or
// Kestrup gone) ends it. Success means the package's version is installed afterwards: apt that
// finds it installed already installs nothing and says so with exit code 0.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class CPrivilegedInstall
{
public:
    static constexpr const char* kOption = "--install-package";

    // Exit codes; 126 and 127 stay pkexec's own.
    enum ExitCode {
        kInstalled = 0,
        kUsage = 2,
        kNotVerified = 3,  // unreadable, not a regular file, too large, or another digest
        kAptFailed = 4,    // apt-get failed; its last lines say why
        kNotInstalled = 5, // apt-get ended well and the package's version is still not installed
        kCancelled = 6,
        kTimedOut = 7,
    };

    // Where the job works; tests replace the tools and the folder, the program never does: a
    // caller of the privileged command chooses only the digest and the package.
    struct sPlan {
        QString packageTool = QStringLiteral("/usr/bin/apt-get");
        QString debTool = QStringLiteral("/usr/bin/dpkg-deb");
        QString queryTool = QStringLiteral("/usr/bin/dpkg-query");
        QString workBase = QStringLiteral("/var/tmp");
        int timeoutMs = 30 * 60 * 1000;
        qint64 maxPackageSize = qint64(2) << 30;
    };

    // `arguments` as main() has them after the program name: the option, the 64 hexadecimal
    // digits of the SHA-256, the package's path. Reports on standard error; returns an ExitCode.
    static int run(const QStringList& arguments);
    static int run(const QStringList& arguments, const sPlan& plan);

    // The arguments for the privilege prompt, after the program: the option, digest, package.
    static QStringList commandLine(const QByteArray& sha256, const QString& package);
};
