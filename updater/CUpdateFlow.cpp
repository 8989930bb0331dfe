#include "CUpdateFlow.h"

#include "CInstallerDigest.h"
#include "CKestrupSettings.h"
#include "CSingleInstance.h"
#include "IUpdatePrompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CUpdateFlow::CUpdateFlow(IUpdatePrompts& prompts, QObject* parent)
    : QObject(parent)
    , m_prompts(prompts)
    , m_launcher([](const QString& installer) {
        // The installer takes one empty argument, as the installers of this product expect.
        return QProcess::startDetached(installer, {QString()});
    })
    , m_applicationLauncher([](const QString& program) { return QProcess::startDetached(program, {}); })
{
    connect(&m_downloadThread, &CDownloadThread::updateDownloadProgress, this, &CUpdateFlow::onProgress);
    connect(&m_backupThread, &CBackupThread::updateBackupProgress, this, &CUpdateFlow::onProgress);
    connect(&m_downloadThread, &CDownloadThread::downloadFinished, this, &CUpdateFlow::onDownloadFinish);
    connect(&m_backupThread, &CBackupThread::backupFinish, this, &CUpdateFlow::onBackupFinish);
    connect(&m_packageInstaller, &CPackageInstaller::finished, this, &CUpdateFlow::onPackageInstalled);
}

CUpdateFlow::~CUpdateFlow()
{
    abandon();
}

void CUpdateFlow::setInstanceKeys(const SingleInstanceKeys& keys)
{
    m_keys = keys;
}

void CUpdateFlow::setInstallerLauncher(InstallerLauncher launcher)
{
    m_launcher = std::move(launcher);
}

void CUpdateFlow::setApplicationLauncher(InstallerLauncher launcher)
{
    m_applicationLauncher = std::move(launcher);
}

void CUpdateFlow::setStallTimeout(int milliseconds)
{
    m_downloadThread.setStallTimeout(milliseconds);
}

void CUpdateFlow::setSystemInstallation(bool system)
{
    m_systemInstallation = system;
}

QString CUpdateFlow::installerPath() const
{
    return m_downloadThread.downloadedFile();
}

QString CUpdateFlow::timeStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

bool CUpdateFlow::start(const CKestrupArguments& arguments)
{
    if (m_state != State::Idle || m_abandoned)
        return false;
    QString problem;
    if (!arguments.validateInstallDir(&problem)) {
        setFailure(State::Failed, problem);
        return false;
    }
    const QDir base(arguments.downloadBaseDir);
    if (arguments.downloadBaseDir.isEmpty() || !base.exists()) {
        setFailure(State::Failed, tr("The download folder \"%1\" does not exist.").arg(arguments.downloadBaseDir));
        return false;
    }
    // What earlier runs left: their installers, and the part of one a kill cut short.
    removeStampedFolders(base);
    const QString folder = makeNewFolder(base, timeStamp());
    if (folder.isEmpty()) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        setFailure(State::Failed,
                   tr("No new download folder can be created in \"%1\": %2").arg(arguments.downloadBaseDir, reason));
        return false;
    }
    m_downloadDir = folder + QLatin1Char('/');
    m_appName = arguments.appName;
    m_installDir = QDir::cleanPath(arguments.installDir);

    m_downloadThread.setDownloadInfo(arguments.url, m_downloadDir);
    // The address may come from anywhere on the way; the digest beside it is what the
    // update service vouched for, and nothing else is installed.
    m_sha256 = CInstallerDigest::fromUrl(arguments.url);
    m_downloadThread.requireSha256(m_sha256);
    // The installer server is trusted as the library trusts its servers.
    m_downloadThread.setCaFile(CKestrupSettings::caFile(QCoreApplication::applicationDirPath()));
    setState(State::Downloading);
    m_downloadThread.start();
    return true;
}

void CUpdateFlow::abandon()
{
    // Notices still queued from the threads must not move the flow on afterwards.
    m_abandoned = true;
    m_downloadThread.stopDownload();
    m_backupThread.stopBackup();
    m_packageInstaller.cancel();
    m_downloadThread.wait();
}

QString CUpdateFlow::makeNewFolder(const QDir& base, const QString& stamp)
{
    // The installer that is run later is written here, so the folder must be ours:
    // one of that name made earlier, or a link of that name, may hold other files or
    // lead elsewhere. A taken name gets a number instead.
    QString path = base.absoluteFilePath(stamp);
    for (int number = 2; ::mkdir(QFile::encodeName(path).constData(), 0755) != 0; ++number) {
        if (errno != EEXIST || number > 100)
            return QString();
        path = base.absoluteFilePath(stamp + QLatin1Char('_') + QString::number(number));
    }
    return path;
}

void CUpdateFlow::removeStampedFolders(const QDir& base)
{
    // Only folders this flow names (a stamp, perhaps numbered), never a link: the download
    // folder may be shared with other files.
    static const QRegularExpression stamped(QStringLiteral("^\\d{8}_\\d{6}(_\\d+)?$"));
    const QFileInfoList entries = base.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && stamped.match(entry.fileName()).hasMatch())
            QDir(entry.absoluteFilePath()).removeRecursively();
    }
}

int CUpdateFlow::progressPercent(qint64 done, qint64 total)
{
    if (total <= 0 || done < 0 || done > total)
        return -1; // size not known yet (Qt reports -1), or nonsense
    // Single precision, as the bar always showed it: 1 of 3 is 33, not 33.33.
    const float quotient = static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
    return static_cast<int>(quotient * 100.0f);
}

void CUpdateFlow::onProgress(qint64 done, qint64 total)
{
    const int percent = progressPercent(done, total);
    if (percent >= 0 && !m_abandoned)
        emit progressChanged(percent);
}

void CUpdateFlow::onDownloadFinish()
{
    if (m_state != State::Downloading || m_abandoned)
        return;
    // The notice comes from the thread's last step; waiting makes sure the file is
    // closed and renamed before anything looks at it.
    m_downloadThread.wait();
    if (!m_downloadThread.succeeded()) {
        setFailure(State::DownloadFailed, m_downloadThread.errorText());
        return;
    }
    emit progressChanged(100);
    setState(State::Downloaded);
    if (!m_prompts.confirmInstall())
        return;
    if (!m_appName.isEmpty() && !waitForApplicationEnd()) {
        setState(State::Cancelled);
        emit closeRequested();
        return;
    }
    if (m_systemInstallation.value_or(CPackageInstaller::isSystemInstallation(m_installDir)))
        installPackage();
    else
        beginBackup();
}

bool CUpdateFlow::waitForApplicationEnd()
{
    // The guard is held while we ask, so an instance starting meanwhile waits
    // for our answer instead of slipping in between the test and the backup.
    // Orvane scopes its keys by the base folder it works on: ORVANE_HOME, which we inherit
    // from it, else the installation folder it runs from.
    CSingleInstance instance(
        m_keys.value_or(singleInstanceKeys(m_appName, CKestrupSettings::baseFolder(m_installDir))));
    instance.lock();
    while (!instance.tryClaim()) {
        const IUpdatePrompts::WhileRunning answer = m_prompts.continueWhileRunning(m_appName);
        if (answer == IUpdatePrompts::WhileRunning::GiveUp)
            return false; // the destructor releases the guard
        if (answer == IUpdatePrompts::WhileRunning::CloseIt)
            closeApplication(instance.holderPid());
    }
    instance.unlock();
    instance.giveUp();
    return true;
}

void CUpdateFlow::closeApplication(qint64 pid)
{
    // Asked to end as at a log-out; what a kill cuts short (a recording) is finished at its
    // next start. The wait is short: the test that follows finds it gone, or asks again.
    if (pid <= 0 || ::kill(static_cast<pid_t>(pid), SIGTERM) != 0)
        return;
    const QDeadlineTimer deadline(10000);
    while (::kill(static_cast<pid_t>(pid), 0) == 0 && !deadline.hasExpired())
        QThread::msleep(50);
}

void CUpdateFlow::beginBackup()
{
    const QString stamp = timeStamp();
    QDir(m_installDir).mkpath(QStringLiteral("backups"));
    m_backupDir = m_installDir + QStringLiteral("/backups/") + stamp;
    setState(State::BackingUp);
    emit progressChanged(0);
    m_backupThread.startBackup(m_installDir, m_backupDir);
}

void CUpdateFlow::onBackupFinish()
{
    if (m_state != State::BackingUp || m_abandoned)
        return;
    m_backupThread.wait();
    if (!m_backupThread.succeeded() && !m_prompts.confirmInstallAfterBackupFailure(m_backupThread.errorText())) {
        setFailure(State::BackupFailed, m_backupThread.errorText());
        return;
    }
    startInstaller();
}

void CUpdateFlow::installPackage()
{
    const QString package = m_downloadThread.downloadedFile();
    if (!matchesDigest(package))
        return;
    setState(State::Installing);
    if (!m_packageInstaller.start(package, m_sha256))
        setFailure(State::InstallerFailed, m_packageInstaller.errorText());
}

bool CUpdateFlow::matchesDigest(const QString& file)
{
    // Checked again right before the file is handed on: it lay on disk through the question,
    // the wait and the backup.
    QString problem;
    if (!file.isEmpty() && !CInstallerDigest::matches(file, m_sha256, &problem)) {
        setFailure(State::InstallerFailed, problem);
        return false;
    }
    return true;
}

void CUpdateFlow::onPackageInstalled(bool ok, const QString& text)
{
    if (m_state != State::Installing || m_abandoned)
        return;
    if (!ok) {
        setFailure(State::InstallerFailed, text);
        return;
    }
    // Installed: the package has done its work and the disk gets its space back.
    QDir(m_downloadDir).removeRecursively();
    // The operator started the update from the application, which ended for it: it comes back,
    // now the new version.
    if (!m_appName.isEmpty())
        m_applicationLauncher(m_installDir + QLatin1Char('/') + m_appName);
    setState(State::Finished);
    emit closeRequested();
}

void CUpdateFlow::startInstaller()
{
    // Any process of this user can replace the downloaded file, after a check by its name as
    // well as before: what runs is a sealed copy of it, and the digest is taken from that copy.
    const QString installer = m_downloadThread.downloadedFile();
    QString problem;
    const int copy = installer.isEmpty()
        ? -1
        : CInstallerDigest::sealedCopy(installer, m_sha256, CDownloadThread::kDefaultMaxBytes, &problem);
    if (!problem.isEmpty()) {
        setFailure(State::InstallerFailed, problem);
        return;
    }
    // The installer inherits the copy's descriptor and is run, and reads itself, through it.
    const bool started =
        copy >= 0 && ::fcntl(copy, F_SETFD, 0) == 0 && m_launcher(QStringLiteral("/proc/self/fd/%1").arg(copy));
    if (copy >= 0)
        ::close(copy);
    if (!started) {
        setFailure(State::InstallerFailed, tr("The installer \"%1\" cannot be started.").arg(installer));
        return;
    }
    setState(State::Finished);
    emit closeRequested();
}

void CUpdateFlow::setState(State state)
{
    m_state = state;
    emit stateChanged(state);
}

void CUpdateFlow::setFailure(State state, const QString& text)
{
    m_error = text;
    setState(state);
}
