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

// What a backup could not copy: how many files, and the first of them with the system's reason,
// which is usually the reason for all (a full disk, a folder nobody may write).
struct Failures {
    int count = 0;
    QString first;

    void add(const QString& name, const QString& reason);
};

// Copies the regular, visible files of `from` matching `patterns` into `to`; those that could
// not be copied are added to `failures`.
void copyFiles(const QString& from, const QString& to, const QStringList& patterns, Failures& failures);
// `folder`/`name` as a real folder: a link or file of that name is replaced. False on failure,
// which is added to `failures`.
bool makeRealFolder(const QString& folder, const QString& name, Failures& failures);
// One file, a database by snapshot; false on failure (the target is then untouched), with the
// reason in `error`.
bool copyFile(const QString& source, const QString& target, QString& error);

} // namespace BackupCopy
