#include "playback/BackupCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>

#include <cstdio>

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
bool replace(const QString& temporary, const QString& target)
{
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    QFile::remove(temporary);
    return false;
}

// An empty file that only the source's readers may read, made before a byte of the source is
// in it: the data files are the user's alone, and a copy must not hand them to anyone else.
bool createLike(const QString& source, const QString& temporary, QFile& out)
{
    out.setFileName(temporary);
    if (!out.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return false;
    if (!out.setPermissions(QFile::permissions(source))) {
        out.close();
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool snapshotDatabase(const QString& source, const QString& temporary)
{
    {
        // The snapshot goes into this empty file and keeps its mode.
        QFile out;
        if (!createLike(source, temporary, out))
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
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!done)
        QFile::remove(temporary);
    return done;
}

bool copyBytes(const QString& source, const QString& temporary)
{
    QFile in(source);
    QFile out;
    if (!in.open(QIODevice::ReadOnly) || !createLike(source, temporary, out))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0 || (read > 0 && out.write(buffer, read) != read)) {
            out.close();
            QFile::remove(temporary);
            return false;
        }
        if (read == 0)
            break;
    }
    if (!out.flush()) {
        out.close();
        QFile::remove(temporary);
        return false;
    }
    out.close();
    return true;
}

} // namespace

bool copyFile(const QString& source, const QString& target)
{
    const QString temporary = temporaryName(target);
    const bool written =
        source.endsWith(QStringLiteral(".db")) ? snapshotDatabase(source, temporary) : copyBytes(source, temporary);
    return written && replace(temporary, target);
}

int copyFiles(const QString& from, const QString& to, const QStringList& patterns)
{
    int failed = 0;
    const QFileInfoList files = QDir(from).entryInfoList(patterns, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        if (!copyFile(file.absoluteFilePath(), to + QLatin1Char('/') + file.fileName()))
            ++failed;
    }
    return failed;
}

bool makeRealFolder(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return true;
    if (info.isSymLink() || info.exists())
        QFile::remove(path);
    return QDir(folder).mkdir(name);
}

} // namespace BackupCopy
