#include "CPackageInstaller.h"

#include "CBaseFolderRule.h"
#include "CPrivilegedInstall.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace {

// pkexec's own exit codes: the operator dismissed the prompt or was not authorised, or no
// authentication agent could ask.
constexpr int kPromptDismissed = 126;
constexpr int kPromptUnavailable = 127;

} // namespace

CPackageInstaller::CPackageInstaller(QObject* parent)
    : QObject(parent), m_privilegeProgram(QStandardPaths::findExecutable(QStringLiteral("pkexec")))
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::finished, this, &CPackageInstaller::onFinished);
}

CPackageInstaller::~CPackageInstaller()
{
    cancel();
}

void CPackageInstaller::cancel()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    disconnect(&m_process, nullptr, this, nullptr);
    // The end of its input tells the privileged half to stop apt-get; a prompt still asking
    // runs as this user and is ended itself (the privileged half, root's, cannot be signalled).
    m_process.closeWriteChannel();
    m_process.terminate();
    if (!m_process.waitForFinished(60000))
        m_process.kill();
}

bool CPackageInstaller::isSystemInstallation(const QString& installDir)
{
    // Root may write into the package's folder, and the package manager still owns it.
    return CBaseFolderRule::IsInstallation(installDir) || !CBaseFolderRule::IsWritable(installDir);
}

QString CPackageInstaller::manualCommand(const QString& program, const QByteArray& sha256, const QString& package)
{
    // Quoted for the shell whatever the paths hold: a quote in one ends the quoting and
    // starts a new one around an escaped quote.
    const auto quoted = [](QString text) {
        text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    };
    // The privileged half, as the prompt would run it: it installs the package only as the
    // digest names it, whatever lies at the path by then.
    const QStringList arguments = CPrivilegedInstall::commandLine(sha256, package);
    return QStringLiteral("sudo %1 %2 %3 %4")
        .arg(quoted(program), arguments.at(0), arguments.at(1), quoted(arguments.at(2)));
}

QString CPackageInstaller::manualCommand() const
{
    return manualCommand(installProgram(), m_sha256, m_package);
}

QString CPackageInstaller::installProgram()
{
    return QCoreApplication::applicationFilePath();
}

void CPackageInstaller::setPrivilegeProgram(const QString& program)
{
    m_privilegeProgram = program;
}

bool CPackageInstaller::start(const QString& package, const QByteArray& sha256)
{
    m_package = package;
    m_sha256 = sha256;
    if (!package.endsWith(QLatin1String(".deb"))) {
        m_error =
            tr("\"%1\" is not a package this system can install. The installed version is unchanged.").arg(package);
        return false;
    }
    if (m_privilegeProgram.isEmpty()) {
        m_error = tr("Installing needs an administrator. Install the new version with:\n%1").arg(manualCommand());
        return false;
    }
    // The write channel stays open: its end is the privileged half's cancel.
    m_process.start(m_privilegeProgram,
                    QStringList{installProgram()} + CPrivilegedInstall::commandLine(sha256, package));
    if (!m_process.waitForStarted()) {
        m_error = tr("The package installer cannot be started (%1). Install the new version with:\n%2")
                      .arg(m_process.errorString(), manualCommand());
        return false;
    }
    return true;
}

void CPackageInstaller::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (status == QProcess::NormalExit && exitCode == 0) {
        emit finished(true, QString());
        return;
    }
    QString reason;
    if (status != QProcess::NormalExit) {
        reason = tr("The package installer stopped unexpectedly.");
    } else if (exitCode == kPromptDismissed) {
        reason = tr("Installing was not authorised; the installed version is unchanged.");
    } else if (exitCode == kPromptUnavailable) {
        reason = tr("No administrator could be asked for consent; the installed version is unchanged.");
    } else if (exitCode == CPrivilegedInstall::kNotVerified) {
        reason = tr("The downloaded package was changed or cannot be read and no longer matches the SHA-256 the "
                    "update service named; it is not installed.");
    } else if (exitCode == CPrivilegedInstall::kNotInstalled) {
        reason = tr("The package installer installed nothing: this version is installed already, or a newer one.");
    } else if (exitCode == CPrivilegedInstall::kTimedOut) {
        reason = tr("The package installer did not finish in time and was stopped; the installation may need "
                    "\"sudo dpkg --configure -a\".");
    } else {
        // apt-get's last lines name the problem (a missing dependency, a locked database).
        const QStringList lines = QString::fromLocal8Bit(m_process.readAll()).trimmed().split(QLatin1Char('\n'));
        reason = tr("The package installer failed (exit code %1):\n%2")
                     .arg(exitCode)
                     .arg(lines.mid(qMax(0, lines.size() - 3)).join(QLatin1Char('\n')));
    }
    emit finished(false, tr("%1\nInstall the new version with:\n%2").arg(reason, manualCommand()));
}
