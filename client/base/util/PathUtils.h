// Path helpers of the client library.
#ifndef PELK_PATH_UTILS_H
#define PELK_PATH_UTILS_H

#include <QByteArray>
#include <QSemaphore>
#include <QString>

#include <string>

// Creates every missing directory of `path`, outermost first ('\\' is taken as '/'). Returns
// true when the whole path exists as a directory afterwards; false when a level could not be
// created or the path is empty or longer than 4095 bytes.
bool MakeDirPath(const std::string& path);

// Creates `path` (with its parents) when missing and gives the folder to its owner only (0700;
// an existing folder is narrowed too). True when the folder exists afterwards.
bool MakeOwnerOnlyFolder(const QString& path);

// Appends `bytes` to the file at `path`, creating it readable and writable by its owner only
// (0600; an existing file is narrowed to that too). With `rotateAtBytes` above 0, a file that
// would grow past that size is first renamed to `path` + ".1" (replacing an older one), so the
// log keeps at most about twice that size on disk. False when the file cannot be written.
bool AppendToOwnerOnlyFile(const QString& path, const QByteArray& bytes, qint64 rotateAtBytes = 0);

// Takes every resource currently available from `semaphore` (waiting at most 100 ms for
// them). Returns whether they were taken.
bool DrainSemaphore(QSemaphore& semaphore);

// Removes every occurrence of the absolute path of the folder above `programFolder` (the
// running program's folder by default) from `path` and puts ".." in front: for a path inside
// that folder, the path relative to the program folder.
QString PathFromAppParent(const QString& path, const QString& programFolder = QString());

#endif // PELK_PATH_UTILS_H
