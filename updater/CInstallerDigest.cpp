#include "CInstallerDigest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include <cctype>

QByteArray CInstallerDigest::fromUrl(const QString& url)
{
    const QString fragment = QUrl(url).fragment(QUrl::FullyDecoded);
    static const QString kPrefix = QStringLiteral("sha256=");
    if (!fragment.startsWith(kPrefix, Qt::CaseInsensitive))
        return QByteArray();
    const QByteArray text = fragment.mid(kPrefix.size()).toLatin1();
    QByteArray digest;
    if (text.size() == 2 * kSize) {
        for (const char c : text) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return QByteArray();
        }
        digest = QByteArray::fromHex(text);
    } else if (text.size() == 43) {
        const auto decoded = QByteArray::fromBase64Encoding(
            text, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            digest = *decoded;
    }
    return digest.size() == kSize ? digest : QByteArray();
}

QByteArray CInstallerDigest::ofFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

bool CInstallerDigest::matches(const QString& path, const QByteArray& expected, QString* error)
{
    QString problem;
    const QByteArray actual = ofFile(path);
    if (expected.size() != kSize)
        problem = QCoreApplication::translate("CInstallerDigest",
                                              "The update names no valid SHA-256 of the installer; it is not installed.");
    else if (actual.isEmpty())
        problem = QCoreApplication::translate("CInstallerDigest", "The installer \"%1\" cannot be read.").arg(path);
    else if (actual != expected)
        problem = QCoreApplication::translate("CInstallerDigest",
                                              "The installer \"%1\" does not match the SHA-256 the update service named "
                                              "(expected %2, received %3); it is not installed.")
                      .arg(path, QString::fromLatin1(expected.toHex()), QString::fromLatin1(actual.toHex()));
    if (problem.isEmpty())
        return true;
    if (error)
        *error = problem;
    return false;
}
