#include "CPackageInstaller.h"

#include "CBaseFolderRule.h"

#include <QStandardPaths>

namespace {

// pkexec's own exit codes: the operator dismissed the prompt or was not authorised, or no
// authentication agent could ask.
constexpr int kPromptDismissed = 126;
constexpr int kPromptUnavailable = 127;

} // namespace

CPackageInstaller::CPackageInstaller(QObject* parent)
    : QObject(parent)
    , m_privilegeProgram(QStandardPaths::findExecutable(QStringLiteral("pkexec")))
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    connect(&m_process, &QProcess::finished, this, &CPackageInstaller::onFinished);
}

CPackageInstaller::~CPackageInstaller()
{
    // The installer runs as an administrator and must not be cut off half-way: it is left
    // to finish on its own when Kestrup ends.
    if (m_process.state() != QProcess::NotRunning) {
        disconnect(&m_process, nullptr, this, nullptr);
        m_process.waitForFinished(-1);
    }
}

bool CPackageInstaller::isSystemInstallation(const QString& installDir)
{
    // Root may write into the package's folder, and the package manager still owns it.
    return CBaseFolderRule::IsInstallation(installDir) || !CBaseFolderRule::IsWritable(installDir);
}

QString CPackageInstaller::manualCommand(const QString& package)
{
    // Quoted for the shell whatever the path holds: a quote in it ends the quoting and
    // starts a new one around an escaped quote.
    QString quoted = package;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QStringLiteral("sudo apt install '%1'").arg(quoted);
}

void CPackageInstaller::setPrivilegeProgram(const QString& program)
{
    m_privilegeProgram = program;
}

void CPackageInstaller::setPackageTool(const QString& tool)
{
    m_packageTool = tool;
}

bool CPackageInstaller::start(const QString& package)
{
    m_package = package;
    if (!package.endsWith(QLatin1String(".deb"))) {
        m_error = tr("\"%1\" is not a package this system can install. The installed version is unchanged.")
                      .arg(package);
        return false;
    }
    if (m_privilegeProgram.isEmpty()) {
        m_error = tr("Installing needs an administrator. Install the new version with:\n%1")
                      .arg(manualCommand(package));
        return false;
    }
    // An absolute path, so apt-get takes it for a file, not a package name.
    m_process.start(m_privilegeProgram, {m_packageTool, QStringLiteral("install"), QStringLiteral("-y"), package});
    if (!m_process.waitForStarted()) {
        m_error = tr("The package installer cannot be started (%1). Install the new version with:\n%2")
                      .arg(m_process.errorString(), manualCommand(package));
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
    } else {
        // apt-get's last lines name the problem (a missing dependency, a locked database).
        const QStringList lines = QString::fromLocal8Bit(m_process.readAll()).trimmed().split(QLatin1Char('\n'));
        reason = tr("The package installer failed (exit code %1):\n%2")
                     .arg(exitCode)
                     .arg(lines.mid(qMax(0, lines.size() - 3)).join(QLatin1Char('\n')));
    }
    emit finished(false, tr("%1\nInstall the new version with:\n%2").arg(reason, manualCommand(m_package)));
}
