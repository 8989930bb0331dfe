#include "CSingleInstance.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder only this user can reach: a lock file another user could make or remove first
// would let that user refuse or double our instance.
bool isPrivateFolder(const QString& folder)
{
    struct stat info = {};
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

int openLockFile(const QString& path, int access)
{
    if (path.isEmpty())
        return -1;
    // Not inherited: a program we start (the updater, a restarted copy) would hold our lock.
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), access | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int lockFd(int fd, int operation)
{
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

QString lockPath(const QString& folder, const QString& key)
{
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + key + QStringLiteral(".lock");
}

} // namespace

QString CSingleInstance::lockFolder(const QString& baseFolder)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + QStringLiteral("/orvane-%1").arg(::geteuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    if (isPrivateFolder(own))
        return own;
    // Someone else took our name in the temporary folder: the base folder is ours alone.
    if (!QDir::isAbsolutePath(baseFolder))
        return QString();
    const QString inBase = QDir::cleanPath(baseFolder) + QStringLiteral("/.instance-locks");
    ::mkdir(QFile::encodeName(inBase).constData(), 0700);
    return isPrivateFolder(inBase) ? inBase : QString();
}

CSingleInstance::CSingleInstance(const SingleInstanceKeys& keys)
{
    const QString folder = lockFolder(keys.baseFolder);
    m_guardPath = lockPath(folder, keys.guardKey);
    m_instancePath = lockPath(folder, keys.instanceKey);
    if (folder.isEmpty())
        qWarning("No private folder for the single-instance lock files (XDG_RUNTIME_DIR, %s/orvane-%u, "
                 "%s/.instance-locks): copies on one base folder are not kept apart",
                 qPrintable(QDir::tempPath()), unsigned(::geteuid()), qPrintable(keys.baseFolder));
}

CSingleInstance::~CSingleInstance()
{
    unlock();
    giveUp();
}

bool CSingleInstance::lock()
{
    if (m_guardFd >= 0)
        return true;
    const int fd = openLockFile(m_guardPath, O_RDWR);
    if (fd < 0)
        return false;
    if (lockFd(fd, LOCK_EX) != 0) {
        ::close(fd);
        return false;
    }
    m_guardFd = fd;
    return true;
}

void CSingleInstance::unlock()
{
    if (m_guardFd < 0)
        return;
    ::close(m_guardFd); // closing the only descriptor drops the lock
    m_guardFd = -1;
}

bool CSingleInstance::tryClaim()
{
    if (m_instanceFd >= 0)
        return true;
    // Without a lock folder there is nothing to claim, and a copy that refused itself for that
    // would never start.
    if (m_instancePath.isEmpty())
        return true;
    const int fd = openLockFile(m_instancePath, O_RDWR);
    if (fd < 0)
        return false;
    if (lockFd(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_instanceFd = fd;
    // The claim holds without the id too: only Kestrup's offer to close Orvane reads it.
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) != pid.size())
        qWarning("Cannot write the process id into %s", qPrintable(m_instancePath));
    return true;
}

qint64 CSingleInstance::holderPid()
{
    if (m_instanceFd >= 0)
        return 0;
    const int fd = openLockFile(m_instancePath, O_RDONLY);
    if (fd < 0)
        return 0;
    qint64 pid = 0;
    // A lock we can share is one nobody holds.
    if (lockFd(fd, LOCK_SH | LOCK_NB) != 0) {
        char text[32] = {};
        const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
        if (got > 0)
            pid = std::strtoll(text, nullptr, 10);
    }
    ::close(fd);
    return pid > 0 && pid != ::getpid() ? pid : 0;
}

void CSingleInstance::giveUp()
{
    if (m_instanceFd < 0)
        return;
    // The file stays: removing it while a starting copy has it open would let that copy lock
    // a file nobody else finds any more.
    ::close(m_instanceFd);
    m_instanceFd = -1;
}
