/*
 * Derives both lock names from the user id and a hash of the base folder's cleaned absolute path.
 */
#include "SingleInstanceKeys.h"

#include <QCryptographicHash>
#include <QDir>

#include <unistd.h>

SingleInstanceKeys singleInstanceKeys(const QString& applicationName, const QString& baseFolder)
{
    // Spellings of the same folder ("a/b/", "a/./b") name the same instance.
    const QString folder = QDir::cleanPath(QDir(baseFolder).absolutePath());
    // Sixteen hex digits, 64 bits of the hash, keep the names short and free of slashes however
    // long the path is.
    const QByteArray folderHash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString scope = QStringLiteral("-%1-%2").arg(::getuid()).arg(QString::fromLatin1(folderHash));
    // Only the guard key varies with applicationName; the instance key depends on user and folder
    // alone.
    return SingleInstanceKeys{applicationName + scope, QStringLiteral("SystemObject") + scope, folder};
}
