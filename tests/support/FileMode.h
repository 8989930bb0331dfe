// The permission bits of a file or folder, for tests that check what the library keeps to
// its owner. -1 when the path does not exist.
#ifndef ORVANE_FILEMODE_H
#define ORVANE_FILEMODE_H

#include <QFile>
#include <QString>

#include <sys/stat.h>

inline int FileMode(const QString& path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 0777);
}

// Whether the folder keeps others from removing what is not theirs in it, as /tmp does.
inline bool HasStickyBit(const QString& path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && (info.st_mode & S_ISVTX) != 0;
}

#endif // ORVANE_FILEMODE_H
