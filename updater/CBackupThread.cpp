#include "CBackupThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Copies a regular file's bytes and permissions into a new file `to`; false with errno set at the
// first call that fails. Our own loop rather than QFile::copy, whose text for a full disk
// ("Failure to write block") hides the reason the operator needs. A cut copy is removed.
bool copyFile(const QString& from, const QString& to)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    struct stat status = {};
    const QByteArray target = QFile::encodeName(to);
    const int out = ::fstat(in, &status) == 0
        ? ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 0777)
        : -1;
    bool ok = out >= 0;
    std::vector<char> block(256 * 1024);
    while (ok) {
        const ssize_t got = ::read(in, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(out, block.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR)
                ok = false;
            else if (put > 0)
                done += put;
        }
    }
    // The mode given at creation is narrowed by the umask; the copy gets the source's.
    if (ok)
        ok = ::fchmod(out, status.st_mode & 0777) == 0;
    int error = errno; // the failing call's, before the closes below change it
    if (out >= 0 && ::close(out) != 0 && ok) {
        ok = false;
        error = errno;
    }
    ::close(in);
    if (!ok) {
        if (out >= 0)
            ::unlink(target.constData());
        errno = error;
    }
    return ok;
}

} // namespace

CBackupThread::CBackupThread(QObject* parent) : QThread(parent) {}

CBackupThread::~CBackupThread()
{
    stopBackup();
}

const QStringList& CBackupThread::skippedFolders()
{
    static const QStringList names{QStringLiteral("data"),    QStringLiteral("datas"),  QStringLiteral("update"),
                                   QStringLiteral("updates"), QStringLiteral("backup"), QStringLiteral("backups")};
    return names;
}

void CBackupThread::startBackup(const QString& sourceDir, const QString& targetDir)
{
    if (isRunning())
        return;
    m_sourceDir = sourceDir;
    m_targetDir = targetDir;
    m_stopRequested = false;
    {
        QMutexLocker locker(&m_mutex);
        m_error.clear();
        m_succeeded = false;
    }
    start();
}

void CBackupThread::stopBackup()
{
    m_stopRequested = true;
    wait();
}

bool CBackupThread::succeeded() const
{
    QMutexLocker locker(&m_mutex);
    return m_succeeded;
}

QString CBackupThread::errorText() const
{
    QMutexLocker locker(&m_mutex);
    return m_error;
}

void CBackupThread::run()
{
    const bool ok = copyFolder(m_sourceDir, m_targetDir, true);
    {
        QMutexLocker locker(&m_mutex);
        m_succeeded = ok;
    }
    emit backupFinish();
}

bool CBackupThread::fail(const QString& text)
{
    QMutexLocker locker(&m_mutex);
    if (m_error.isEmpty())
        m_error = text;
    return false;
}

bool CBackupThread::copyFolder(const QString& from, const QString& to, bool overwrite)
{
    if (!QFileInfo(to).isDir() && !QDir().mkdir(QFileInfo(to).absoluteFilePath()))
        return fail(tr("The backup folder \"%1\" cannot be created.").arg(to));

    // "." and ".." stay in the listing so that the count is that of the whole folder;
    // Hidden brings in dot-files, which are ordinary files of the installation here
    // (a restore without them would lack them); System brings in links whose target
    // is missing, which are copied as well.
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    const qint64 count = entries.size();
    qint64 number = 0;
    for (const QFileInfo& entry : entries) {
        emit updateBackupProgress(++number, count);
        if (m_stopRequested)
            return fail(tr("The backup was cancelled."));
        const QString name = entry.fileName();
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        const QString target = to + QLatin1Char('/') + name;
        if (entry.isDir() && skippedFolders().contains(name))
            continue;
        if (entry.isDir() && !entry.isSymLink()) {
            if (!copyFolder(entry.filePath(), target, overwrite))
                return false;
            continue;
        }
        if (!copyEntry(entry.filePath(), target, overwrite))
            return false;
    }
    return true;
}

bool CBackupThread::copyEntry(const QString& from, const QString& to, bool overwrite)
{
    const QFileInfo source(from);
    if (overwrite && (QFileInfo::exists(to) || QFileInfo(to).isSymLink()))
        QFile::remove(to);

    if (source.isSymLink()) {
        // The link itself, with its target text unchanged: following it could copy
        // a whole other tree or a file outside the installation into the backup.
        QByteArray linkTarget(4096, '\0');
        const QByteArray path = QFile::encodeName(from);
        const ssize_t length = ::readlink(path.constData(), linkTarget.data(), linkTarget.size());
        if (length < 0 || length >= linkTarget.size())
            return fail(tr("The link \"%1\" cannot be read: %2").arg(from, systemError()));
        linkTarget.truncate(static_cast<int>(length));
        if (::symlink(linkTarget.constData(), QFile::encodeName(to).constData()) != 0)
            return fail(tr("The link \"%1\" cannot be copied: %2").arg(from, systemError()));
        return true;
    }
    if (!source.isFile())
        return true; // pipes, sockets and devices are not part of an installation
    if (!copyFile(from, to))
        return fail(tr("The file \"%1\" cannot be copied: %2").arg(from, systemError()));
    return true;
}
