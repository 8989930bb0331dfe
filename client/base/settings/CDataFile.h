// Reading and writing the files a user (or anyone who can write the data folder) may have
// replaced: settings, side files, tags, logs. A link in the data folder may lead to a device
// (/dev/zero reads without end) or to a file of the system, and the programs may run as root:
// a reader takes only regular files and at most a bound of bytes, and a writer replaces only a
// regular file, never what a link leads to. Header only, so the client library, Orvane and
// Kestrup share the one rule.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class CDataFile
{
public:
    enum eRead { ReadOk, ReadMissing, ReadNotRegular, ReadTooLarge, ReadFailed, ReadLink };
    // Whether a reader takes a link that leads to a regular file (ReadLink for any link else).
    enum eLinks { FollowLinks, RefuseLinks };

    // No settings file comes near this; Qt's settings class reads a file whole.
    static constexpr qint64 kMaxSettingsBytes = 16 * 1024 * 1024;

    // Reads `path` (a link to a regular file is followed, unless `links` refuses it) into
    // `bytes` when it is a regular file of at most `maxBytes`; at most `maxBytes` + 1 bytes are
    // read, so a file that grows, or one whose size the system does not know (/proc), never
    // costs more. `bytes` is left empty on any refusal.
    static eRead Read(const QString& path, qint64 maxBytes, QByteArray& bytes, eLinks links = FollowLinks)
    {
        bytes.clear();
        // Non-blocking, so a named pipe does not hold the open until a writer comes. A link is
        // refused by the open itself, so the file judged is the file read.
        const int noFollow = links == RefuseLinks ? O_NOFOLLOW : 0;
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | noFollow);
        if (fd < 0 && noFollow && errno == ELOOP)
            return ReadLink;
        if (fd < 0)
            return errno == ENOENT || errno == ENOTDIR ? ReadMissing : ReadFailed;
        struct stat info = {};
        eRead result = ReadOk;
        if (::fstat(fd, &info) != 0)
            result = ReadFailed;
        else if (!S_ISREG(info.st_mode))
            result = ReadNotRegular;
        else if (info.st_size > maxBytes)
            result = ReadTooLarge;
        QByteArray read;
        while (result == ReadOk) {
            const qint64 want = maxBytes + 1 - read.size();
            if (want <= 0) {
                result = ReadTooLarge;
                break;
            }
            char chunk[16384];
            const ssize_t got = ::read(fd, chunk, static_cast<size_t>(qMin<qint64>(want, sizeof chunk)));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                result = ReadFailed;
            if (got <= 0)
                break;
            read.append(chunk, static_cast<qsizetype>(got));
        }
        ::close(fd);
        if (result == ReadOk)
            bytes = read;
        return result;
    }

    // Why a read was refused, for a log line ("not a regular file", …); empty for ReadOk.
    static QString ReadError(eRead result, qint64 maxBytes)
    {
        switch (result) {
        case ReadOk:
            return QString();
        case ReadMissing:
            return QStringLiteral("missing");
        case ReadNotRegular:
            return QStringLiteral("not a regular file");
        case ReadTooLarge:
            return QStringLiteral("larger than %1 bytes").arg(maxBytes);
        case ReadFailed:
            return QStringLiteral("unreadable");
        case ReadLink:
            return QStringLiteral("a link");
        }
        return QString();
    }

    // The name to hand Qt's settings class for reading `path`: `path` itself when it is a
    // regular file (or a link to one) of at most kMaxSettingsBytes, or nothing yet; else a name
    // below it that cannot exist, so the class reads nothing from a device or a pipe (whose
    // open waits for a writer that never comes) or a huge file, and can write nothing there.
    static QString SettingsFileName(const QString& path)
    {
        struct stat info = {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0
            || (S_ISREG(info.st_mode) && info.st_size <= kMaxSettingsBytes))
            return path;
        return path + QStringLiteral("/.not-a-regular-file");
    }

    // Whether a writer may put a file at `path`: nothing is there, or a regular file (not a
    // link to one). A link is replaced by the writers below; a device, a pipe or a folder is
    // never replaced.
    static bool IsReplaceable(const QString& path)
    {
        struct stat info = {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return errno == ENOENT;
        return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
    }

    // Whether `path` is a regular file (not a link to one) or nothing yet: what a writer that
    // follows links (SQLite) may open.
    static bool IsRegularOrMissing(const QString& path)
    {
        struct stat info = {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return errno == ENOENT;
        return S_ISREG(info.st_mode);
    }

    // What a store that opens its file by name and follows links (SQLite) can do with it.
    enum eStoreAccess { StoreReadWrite, StoreReadOnly, StoreUnusable };

    static QString NotRegularText()
    {
        return QStringLiteral("not a regular file (a link, a folder, a pipe or a device)");
    }

    // Why the system refused `path` (its `error`), in words an operator can act on; `doing` is
    // what was refused ("read", "write", "create").
    static QString Refusal(int error, const char* doing)
    {
        switch (error) {
        case EACCES:
        case EPERM:
            return QStringLiteral("no permission to %1 it").arg(QLatin1String(doing));
        case EROFS:
            return QStringLiteral("on a read-only file system");
        case ENOTDIR:
            return QStringLiteral("a part of its path is not a folder");
        case ENOENT:
            return std::strcmp(doing, "create") == 0 ? QStringLiteral("its folder is missing")
                                                     : QStringLiteral("missing");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("no room left on its disk");
        case ELOOP:
            return NotRegularText();
        default:
            return QString::fromLocal8Bit(std::strerror(error));
        }
    }

    // Whether such a store may open `path`, and `reason` why not (empty for StoreReadWrite),
    // from the system's own refusal. Only a regular file (not a link to one) is a store. With
    // `create`, a missing file is made empty, and a regular file is narrowed to its owner
    // (0600), as CreateOwnerOnly does; without, a missing file is unusable.
    static eStoreAccess StoreFileAccess(const QString& path, bool create, QString* reason = nullptr)
    {
        const QByteArray native = QFile::encodeName(path);
        QString why;
        const eStoreAccess access = StoreFileAccessOf(native, create, why);
        if (reason)
            *reason = why;
        return access;
    }

    // Why Qt's settings class can neither read nor keep the settings file at `path`, from the
    // system's refusal; empty when it can, or when nothing is there yet (the first change makes
    // it). A link to a regular file is read through and replaced by a copy at the first change.
    static QString SettingsProblem(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        struct stat info = {};
        if (::lstat(native.constData(), &info) != 0)
            return errno == ENOENT ? QString() : LookRefusal(errno);
        if (S_ISLNK(info.st_mode)) {
            QByteArray ignored;
            const eRead read = Read(path, kMaxSettingsBytes, ignored);
            return read == ReadMissing ? QString() : ReadError(read, kMaxSettingsBytes);
        }
        QString reason;
        if (StoreFileAccess(path, false, &reason) == StoreReadWrite && info.st_size > kMaxSettingsBytes)
            reason = ReadError(ReadTooLarge, kMaxSettingsBytes);
        return reason;
    }

    // Writes all of `bytes` to `fd`, going on after an interrupted write; false when the
    // system took less (a full disk).
    static bool WriteAll(int fd, const QByteArray& bytes)
    {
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
        return left == 0;
    }

    // Replaces `path` by `bytes`, readable by its owner only, through a temporary file in the
    // same folder renamed over it once complete (a crash or a full disk leaves the old file).
    // The rename replaces a link itself, so what it led to is left alone. False, and nothing
    // changed, when `path` is a device, a pipe or a folder or the file cannot be written.
    static bool Write(const QString& path, const QByteArray& bytes)
    {
        if (path.isEmpty() || !IsReplaceable(path))
            return false;
        QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // made 0600
        if (fd < 0)
            return false;
        const bool complete = WriteAll(fd, bytes) && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (!complete || !closed || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
            ::unlink(temporary.constData());
            return false;
        }
        return true;
    }

    // Makes `path` ready for a writer that follows links and keeps a file's permissions (Qt's
    // settings and save files): afterwards it is a regular file of its owner only (0600), made
    // empty when it was missing. A link is replaced by a regular copy of the file it led to (an
    // empty one when it led to no regular file), so the write lands in the data folder. False
    // when `path` is a device, a pipe or a folder, a file larger than `maxBytes` or a link to
    // one: the caller must not write it then.
    static bool MakeOwnerOnlyRegular(const QString& path, qint64 maxBytes = kMaxSettingsBytes)
    {
        if (!FreeSettingsLock(path))
            return false;
        struct stat info = {};
        const bool exists = ::lstat(QFile::encodeName(path).constData(), &info) == 0;
        if (exists && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
            return false;
        if (exists && S_ISLNK(info.st_mode)) {
            QByteArray led;
            const eRead read = Read(path, maxBytes, led);
            if (read == ReadTooLarge || read == ReadFailed || !Write(path, led))
                return false;
        }
        return CreateOwnerOnly(path) && QFileInfo(path).size() <= maxBytes;
    }

    // Qt's settings class takes "<path>.lock" before it writes `path`, and waits for it without
    // end: a lock file it made is its own to judge (a dead holder's, or one older than its stale
    // time, is taken over), but anything else under that name it can neither take nor read (a
    // folder, a pipe, a link to one) would hold every save for good. A link, a pipe, a socket
    // or a device there is no lock and goes; a folder may hold someone's files and stays, and
    // then false: `path` must not be written meanwhile.
    static bool FreeSettingsLock(const QString& path)
    {
        const QByteArray lock = QFile::encodeName(path) + ".lock";
        struct stat info = {};
        if (::lstat(lock.constData(), &info) != 0)
            return errno == ENOENT;
        if (S_ISREG(info.st_mode))
            return true;
        if (S_ISDIR(info.st_mode)) {
            std::fprintf(stderr, "settings not written: %s is a folder, in the way of the settings' lock\n",
                         lock.constData());
            return false;
        }
        return ::unlink(lock.constData()) == 0 || errno == ENOENT;
    }

    // Creates `path` empty when it is missing and narrows a regular file there to its owner
    // (0600), never following a link (whose target may be anybody's). True when `path` is a
    // regular file afterwards.
    static bool CreateOwnerOnly(const QString& path)
    {
        const QByteArray native = QFile::encodeName(path);
        struct stat info = {};
        if (::lstat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return false;
        const int fd =
            ::open(native.constData(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
        if (fd < 0)
            return false;
        const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        if (regular && (info.st_mode & 07777) != 0600)
            ::fchmod(fd, 0600);
        ::close(fd);
        return regular;
    }

private:
    // Why looking at a file (lstat) failed: a folder on the way that this user may not enter
    // hides the file, whatever it is.
    static QString LookRefusal(int error)
    {
        return error == EACCES
            ? QStringLiteral("no permission to reach it (a folder on its way is closed to this user)")
            : Refusal(error, "read");
    }

    static eStoreAccess StoreFileAccessOf(const QByteArray& native, bool create, QString& reason)
    {
        struct stat info = {};
        if (::lstat(native.constData(), &info) != 0) {
            if (errno != ENOENT || !create) {
                reason = LookRefusal(errno);
                return StoreUnusable;
            }
        } else if (!S_ISREG(info.st_mode)) {
            reason = NotRegularText();
            return StoreUnusable;
        }
        constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        eStoreAccess access = StoreReadWrite;
        int fd = ::open(native.constData(), O_RDWR | (create ? O_CREAT : 0) | kFlags, 0600);
        if (fd < 0) {
            const int writeError = errno;
            fd = ::open(native.constData(), O_RDONLY | kFlags);
            if (fd < 0) {
                // A file that was not there could not be made in its folder.
                const int readError = errno;
                reason = readError == ENOENT ? Refusal(writeError, "create") : Refusal(readError, "read");
                return StoreUnusable;
            }
            access = StoreReadOnly;
            reason = Refusal(writeError, "write");
        }
        // What stands there now (it may have been replaced since the look above).
        const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        if (create && regular && (info.st_mode & 07777) != 0600)
            ::fchmod(fd, 0600);
        ::close(fd);
        if (!regular) {
            reason = NotRegularText();
            return StoreUnusable;
        }
        return access;
    }
};
