// Path helpers of the client library.
#ifndef PELK_PATH_UTILS_H
#define PELK_PATH_UTILS_H

#include <QSemaphore>
#include <QString>

#include <string>

// Creates every missing directory of `path`, outermost first ('\\' is taken as '/'). Returns
// true when the whole path exists as a directory afterwards; false when a level could not be
// created or the path is empty or longer than 4095 bytes.
bool MakeDirPath(const std::string& path);

// Takes every resource currently available from `semaphore` (waiting at most 100 ms for
// them). Returns whether they were taken.
bool DrainSemaphore(QSemaphore& semaphore);

// Removes every occurrence of the absolute path of the folder above `programFolder` (the
// running program's folder by default) from `path` and puts ".." in front: for a path inside
// that folder, the path relative to the program folder.
QString PathFromAppParent(const QString& path, const QString& programFolder = QString());

#endif // PELK_PATH_UTILS_H
