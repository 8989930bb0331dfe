#include "base/util/PathUtils.h"

#include "base/settings/CDataFile.h"
#include "base/util/CBaseFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <vector>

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

namespace {

// A file appended to lately, still open. An offline device's login is logged at every retry,
// and opening and closing the log around each line cost more than writing it.
struct SKeptAppendFile {
    QByteArray path;
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
};

constexpr std::size_t kKeptAppendFiles = 4;

// Never destroyed: the error log's writer may still append while the program ends, after the
// static objects have gone.
std::vector<SKeptAppendFile>& KeptAppendFiles()
{
    static auto* files = new std::vector<SKeptAppendFile>;
    return *files;
}

// An owner-only descriptor for appending to `native`, opened now or kept from an earlier call.
// `onDisk` is what the path names now, when `exists`: a file renamed or removed since it was
// opened is let go, so the lines go where the path leads.
int AppendDescriptor(const QByteArray& native, bool exists, const struct stat& onDisk)
{
    std::vector<SKeptAppendFile>& kept = KeptAppendFiles();
    const auto found =
        std::find_if(kept.begin(), kept.end(), [&](const SKeptAppendFile& f) { return f.path == native; });
    if (found != kept.end()) {
        if (exists && found->device == onDisk.st_dev && found->inode == onDisk.st_ino) {
            if ((onDisk.st_mode & 07777) != 0600)
                ::fchmod(found->fd, 0600);
            return found->fd;
        }
        ::close(found->fd);
        kept.erase(found);
    }
    // Never through a link: a log linked to a device or to a file of the system would have the
    // lines, and the narrowed rights, land there. The link itself gives way to a fresh log.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(native.constData(), flags, 0600);
    if (fd < 0 && errno == ELOOP && ::unlink(native.constData()) == 0)
        fd = ::open(native.constData(), flags, 0600);
    if (fd < 0)
        return -1;
    // Changing the mode marks the file changed on disk even when it stays the same, so only a
    // file that is not owner-only yet gets it.
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return -1;
    }
    if ((opened.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    if (kept.size() >= kKeptAppendFiles) {
        ::close(kept.front().fd);
        kept.erase(kept.begin());
    }
    kept.push_back({native, fd, opened.st_dev, opened.st_ino});
    return fd;
}

} // namespace

bool AppendToOwnerOnlyFile(const QString& path, const QByteArray& bytes, qint64 rotateAtBytes)
{
    // One writer at a time, so two threads never both rotate the same file. A basic mutex is
    // never destroyed, for the same reason as the kept files.
    static QBasicMutex mutex;
    QMutexLocker lock(&mutex);
    const QByteArray native = QFile::encodeName(path);
    struct stat onDisk = {};
    bool exists = ::stat(native.constData(), &onDisk) == 0;
    if (rotateAtBytes > 0 && exists && onDisk.st_size > 0 && onDisk.st_size + bytes.size() > rotateAtBytes) {
        const QByteArray older = native + ".1";
        ::rename(native.constData(), older.constData());
        exists = false;
    }
    const int fd = AppendDescriptor(native, exists, onDisk);
    if (fd < 0)
        return false;
    return CDataFile::WriteAll(fd, bytes);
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
