// Entries a user, or whoever may write a data folder, can put where a program expects its own
// file: a link to a device that reads without end, a named pipe nobody writes, a link to a file
// that is not the program's to change. For the tests of every reader and writer of such files.
// A test writes only through links to entries of its own temporary folder: a writer that
// followed a link to a device would replace the device itself when the tests run as root.
#ifndef ORVANE_HOSTILEFILES_H
#define ORVANE_HOSTILEFILES_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// `path` becomes a link to `target` (whatever was there is removed first).
inline bool LinkTo(const QString& path, const QString& target)
{
    QFile::remove(path);
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

// `path` becomes a named pipe that nobody writes: a blocking read of it never returns.
inline bool MakeFifo(const QString& path)
{
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// What lstat says `path` is: a link, a pipe, a regular file; for checks that a writer left an
// entry as it was.
inline bool IsLink(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}
inline bool IsFifo(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}
inline bool IsRegularFile(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

inline QByteArray ContentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(1 << 20) : QByteArray();
}

#endif // ORVANE_HOSTILEFILES_H
