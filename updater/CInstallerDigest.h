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
    // A copy of the installer at `path` that cannot change any more, for running exactly the
    // bytes that were checked: the file (a regular file, not a link, at most `maxBytes`, opened
    // without waiting) is read once into an anonymous memory file, which is then sealed so that
    // no process, of this user either, can write it; the digest is taken from the sealed bytes.
    // The copy's descriptor (closed on exec; the caller hands it to the installer), or -1 with
    // `error` filled (translated) when the file cannot be read or does not match.
    static int sealedCopy(const QString& path, const QByteArray& expected, qint64 maxBytes, QString* error = nullptr);

private:
    // Why `actual` (empty: the file could not be read) is not the installer `expected` names;
    // empty when it is.
    static QString mismatch(const QString& path, const QByteArray& expected, const QByteArray& actual);
};
