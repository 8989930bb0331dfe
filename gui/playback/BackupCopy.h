// The copies a data backup makes. Each file is written under a temporary name in the target
// folder, with the mode of its original from the start, and renamed over the old one, so a
// failed copy leaves the older backup as it was and a private file stays private; a link in
// the target is replaced by the rename, never followed. A database is copied as a consistent
// snapshot taken through its own read-only connection, never byte by byte while the library
// may be writing it.
#pragma once

#include <QString>
#include <QStringList>

namespace BackupCopy {

// Copies the regular, visible files of `from` matching `patterns` into `to`; returns the number
// of files that could not be copied.
int copyFiles(const QString& from, const QString& to, const QStringList& patterns);
// `folder`/`name` as a real folder: a link or file of that name is replaced. False on failure.
bool makeRealFolder(const QString& folder, const QString& name);
// One file, a database by snapshot; false on failure (the target is then untouched).
bool copyFile(const QString& source, const QString& target);

} // namespace BackupCopy
