/*
 * Converts passwords between QString and the hex text kept in the stores, through std::string
 * buffers that the password cipher functions fill. Plain text crosses as UTF-8 and hex as Latin-1,
 * so the two directions must keep using the same encodings.
 */
#include "storage/StoreCipher.h"

#include "base/crypto/PasswordCipher.h"

#include <string>

QString EncipherDevicePassword(const QString& plain)
{
    std::string hex;
    EncryptPassword(plain.toUtf8().constData(), hex, 1);
    return QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size()));
}

QString DecipherDevicePassword(const QString& hex)
{
    std::string plain;
    // The null QString reports failure, but isEmpty() is also true for an empty password.
    if (!DecryptPassword(hex.toLatin1().constData(), plain, 1))
        return QString();
    return QString::fromUtf8(plain.data(), static_cast<qsizetype>(plain.size()));
}

QString EncipherUserPassword(const QString& plain)
{
    std::string hex;
    EncryptUserPassword(plain.toUtf8().constData(), hex);
    return QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size()));
}

bool DecipherUserPassword(const QString& hex, QString& plain)
{
    std::string text;
    if (!DecryptUserPassword(hex.toLatin1().constData(), text))
        return false;
    plain = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return true;
}
