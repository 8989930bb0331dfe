// The installer's SHA-256 as the update service gives it: the fragment of the download
// address, "sha256=" followed by 64 hexadecimal digits or 43 unpadded base64url characters
// (the shorter form leaves more of the address field for the address itself). The address
// reaches Orvane only over the update service's authenticated connection, so the digest
// vouches for the file whatever server it is fetched from; nothing that fails to match it
// is ever run.
#pragma once

#include <QByteArray>
#include <QString>

class CInstallerDigest
{
public:
    static constexpr int kSize = 32;

    // The 32 bytes named by the address's fragment; empty when it names none or a malformed one.
    static QByteArray fromUrl(const QString& url);
    // The SHA-256 of the file's content; empty when it cannot be read.
    static QByteArray ofFile(const QString& path);
    // True only for a readable file whose content has exactly this digest. Fills `error`
    // (translated) when not.
    static bool matches(const QString& path, const QByteArray& expected, QString* error = nullptr);
};
