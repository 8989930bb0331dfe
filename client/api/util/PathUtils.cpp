#include "api/util/PathUtils.h"

#include "api/util/CBaseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QString>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool MakeDirPath(const std::string& path)
{
    constexpr std::size_t kMaxPath = 4095;
    if (path.empty() || path.size() > kMaxPath)
        return false;
    std::string walk = path;
    for (char& c : walk)
        if (c == '\\')
            c = '/';
    if (walk.back() != '/')
        walk.push_back('/');

    // Each level in turn, so a failure names the level that could not be made.
    for (std::size_t at = walk.find('/', 1); at != std::string::npos; at = walk.find('/', at + 1)) {
        const QString level = QString::fromLocal8Bit(walk.data(), static_cast<qsizetype>(at));
        if (level.isEmpty() || QFileInfo(level).isDir())
            continue;
        QDir().mkdir(level);
    }
    return QFileInfo(QString::fromLocal8Bit(walk.data(), static_cast<qsizetype>(walk.size()))).isDir();
}

bool MakeOwnerOnlyFolder(const QString& path)
{
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        return false;
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return true;
}

bool AppendToOwnerOnlyFile(const QString& path, const QByteArray& bytes, qint64 rotateAtBytes)
{
    // One writer at a time, so two threads never both rotate the same file.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    const QByteArray native = QFile::encodeName(path);
    if (rotateAtBytes > 0) {
        struct stat info {};
        if (::stat(native.constData(), &info) == 0 && info.st_size > 0 && info.st_size + bytes.size() > rotateAtBytes) {
            const QByteArray older = native + ".1";
            ::rename(native.constData(), older.constData());
        }
    }
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Changing the mode marks the file changed on disk even when it stays the same, so only a
    // file that is not owner-only yet gets it.
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || (opened.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= written;
    }
    ::close(fd);
    return left == 0;
}

bool DrainSemaphore(QSemaphore& semaphore)
{
    return semaphore.tryAcquire(semaphore.available(), 100);
}

QString PathFromAppParent(const QString& path, const QString& programFolder)
{
    const QString folder = programFolder.isEmpty() ? CBaseFolder::ProgramFolder() : programFolder;
    QString above = QFileInfo(QDir::cleanPath(QDir(folder).absolutePath())).path();
    // The root folder is removed as nothing: its separator stays as the path's own.
    while (above.endsWith(QLatin1Char('/')))
        above.chop(1);
    QString relative = path;
    if (!above.isEmpty())
        relative.remove(above, Qt::CaseSensitive);
    return QStringLiteral("..") + relative;
}
