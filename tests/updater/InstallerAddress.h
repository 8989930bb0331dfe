// Installer addresses as the update service hands them to Kestrup: the file's SHA-256 rides
// in the fragment.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

inline QString withSha256(const QString& address, const QByteArray& content)
{
    return address + QStringLiteral("#sha256=")
        + QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}
