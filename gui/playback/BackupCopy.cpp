#include "playback/BackupCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

namespace BackupCopy {

namespace {

// A fresh name beside the target that no file has yet.
QString temporaryName(const QString& target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.')
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
}

// rename() replaces a link at the target itself rather than the file it points to.
bool replace(const QString& temporary, const QString& target, QString& error)
{
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    error = qt_error_string(errno);
    QFile::remove(temporary);
    return false;
}

// Gives up a half-made copy and says why.
bool discard(QFile& out, QString& error)
{
    error = out.errorString();
    out.close();
    out.remove();
    return false;
}

// An empty file that only the source's readers may read, made before a byte of the source is
// in it: the data files are the user's alone, and a copy must not hand them to anyone else.
bool createLike(const QString& source, const QString& temporary, QFile& out, QString& error)
{
    out.setFileName(temporary);
    if (!out.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        error = out.errorString();
        return false;
    }
    if (!out.setPermissions(QFile::permissions(source)))
        return discard(out, error);
    return true;
}

// SQLite's own words ("database or disk is full"); the driver's are about Qt's steps.
QString sqlReason(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

bool snapshotDatabase(const QString& source, const QString& temporary, QString& error)
{
    {
        // The snapshot goes into this empty file and keeps its mode.
        QFile out;
        if (!createLike(source, temporary, out, error))
            return false;
    }
    const QString connection = QStringLiteral("backup-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(source);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("VACUUM INTO ?"));
            query.addBindValue(temporary);
            done = query.exec();
            if (!done)
                error = sqlReason(query.lastError());
        } else {
            error = sqlReason(db.lastError());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!done)
        QFile::remove(temporary);
    return done;
}

bool copyBytes(const QString& source, const QString& temporary, QString& error)
{
    QFile in(source);
    QFile out;
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    if (!createLike(source, temporary, out, error))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0) {
            error = in.errorString();
            out.close();
            out.remove();
            return false;
        }
        if (read > 0 && out.write(buffer, read) != read)
            return discard(out, error);
        if (read == 0)
            break;
    }
    if (!out.flush())
        return discard(out, error);
    out.close();
    return true;
}

} // namespace

void Failures::add(const QString& name, const QString& reason)
{
    if (count++ == 0)
        first = name + QStringLiteral(": ") + reason;
}

bool copyFile(const QString& source, const QString& target, QString& error)
{
    const QString temporary = temporaryName(target);
    const bool written = source.endsWith(QStringLiteral(".db")) ? snapshotDatabase(source, temporary, error)
                                                                : copyBytes(source, temporary, error);
    return written && replace(temporary, target, error);
}

void copyFiles(const QString& from, const QString& to, const QStringList& patterns, Failures& failures)
{
    const QFileInfoList files = QDir(from).entryInfoList(patterns, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        QString error;
        if (!copyFile(file.absoluteFilePath(), to + QLatin1Char('/') + file.fileName(), error))
            failures.add(file.fileName(), error);
    }
}

bool makeRealFolder(const QString& folder, const QString& name, Failures& failures)
{
    const QString path = folder + QLatin1Char('/') + name;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return true;
    if (info.isSymLink() || info.exists())
        QFile::remove(path);
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    failures.add(name, qt_error_string(errno));
    return false;
}

} // namespace BackupCopy
