/*
 * Takes the SHA-256 an update address carries in its fragment and checks an installer against it,
 * either in place or through a sealed copy in memory. An empty byte array stands for a missing
 * digest, and mismatch() turns the expected and the actual digest into an error text that is empty
 * when they agree. matches() hashes the file at a path; sealedCopy() first puts the bytes where
 * they can no longer change, then hashes that copy and hands out a descriptor on it.
 */
#include "CInstallerDigest.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include <cctype>
#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// An absent digest and a malformed one both come back empty, so the result alone does not tell
// them apart.
QByteArray CInstallerDigest::fromUrl(const QString& url)
{
    const QString fragment = QUrl(url).fragment(QUrl::FullyDecoded);
    static const QString kPrefix = QStringLiteral("sha256=");
    if (!fragment.startsWith(kPrefix, Qt::CaseInsensitive))
        return QByteArray();
    const QByteArray text = fragment.mid(kPrefix.size()).toLatin1();
    QByteArray digest;
    if (text.size() == 2 * kSize) {
        // fromHex() skips characters that are not hex digits: 63 good ones and one bad one would
        // still make 32 bytes.
        for (const char c : text) {
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return QByteArray();
        }
        digest = QByteArray::fromHex(text);
    } else if (text.size() == 43) {
        // Unpadded base64url: 43 characters of 6 bits hold 258 bits, enough for the 256 of a
        // digest.
        const auto decoded = QByteArray::fromBase64Encoding(
            text,
            QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            digest = *decoded;
    }
    return digest.size() == kSize ? digest : QByteArray();
}

// Empty means the file could not be opened or read; a file without content still has a full
// digest.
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

// The download calls this while its part file is still open, so the bytes must be flushed first.
// `error` may be null and is untouched on a match.
bool CInstallerDigest::matches(const QString& path, const QByteArray& expected, QString* error)
{
    const QString problem = mismatch(path, expected, ofFile(path));
    if (problem.isEmpty())
        return true;
    if (error)
        *error = problem;
    return false;
}

QString CInstallerDigest::mismatch(const QString& path, const QByteArray& expected, const QByteArray& actual)
{
    QString problem;
    if (expected.size() != kSize)
        problem = QCoreApplication::translate(
            "CInstallerDigest", "The update names no valid SHA-256 of the installer; it is not installed.");
    else if (actual.isEmpty())
        problem = QCoreApplication::translate("CInstallerDigest", "The installer \"%1\" cannot be read.").arg(path);
    else if (actual != expected)
        problem =
            QCoreApplication::translate("CInstallerDigest",
                                        "The installer \"%1\" does not match the SHA-256 the update service named "
                                        "(expected %2, received %3); it is not installed.")
                .arg(path, QString::fromLatin1(expected.toHex()), QString::fromLatin1(actual.toHex()));
    return problem;
}

namespace {

// Reads what is left of `fd` into `sink`; false on a read failure or when more than `maxBytes`
// come.
template <typename Sink>
bool readAll(int fd, qint64 maxBytes, Sink sink)
{
    std::vector<char> buffer(1 << 16);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        total += got;
        // Counted before the sink sees the chunk: with a limit of 100, 100 bytes pass and the
        // chunk that brings the 101st is not handed on.
        if (total > maxBytes || !sink(buffer.data(), got))
            return false;
    }
}

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        // Zero counts as a failure, since retrying it could loop forever.
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

// The caller owns the returned descriptor and must close it; -1 means refused.
int CInstallerDigest::sealedCopy(const QString& path, const QByteArray& expected, qint64 maxBytes, QString* error)
{
    QByteArray actual;
    const int written = ::memfd_create("installer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    // O_NONBLOCK keeps a pipe at this path from blocking the open; S_ISREG then turns it away.
    const int in =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info = {};
    int copy = -1;
    // The size is bounded here and again while reading, since the file may grow in between.
    if (written >= 0 && in >= 0 && ::fstat(in, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= maxBytes
        && readAll(in, maxBytes, [written](const char* data, ssize_t size) { return writeAll(written, data, size); })
        && ::fchmod(written, 0700) == 0
        && ::fcntl(written, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0) {
        // A file still open for writing cannot be run: the copy is kept open for reading only.
        copy = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(written)).constData(), O_RDONLY | O_CLOEXEC);
    }
    if (written >= 0)
        ::close(written);
    if (copy >= 0) {
        // Taken from the sealed bytes, which are the ones that run.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // Hashing leaves the offset at the end, so the descriptor is rewound before it is handed
        // out.
        if (readAll(copy, maxBytes,
                    [&hash](const char* data, ssize_t size) {
                        hash.addData(QByteArrayView(data, size));
                        return true;
                    })
            && ::lseek(copy, 0, SEEK_SET) == 0)
            actual = hash.result();
    }
    if (in >= 0)
        ::close(in);
    // A failure above leaves `actual` empty, which mismatch() reports, so no problem here implies
    // that `copy` is open.
    const QString problem = mismatch(path, expected, actual);
    if (problem.isEmpty())
        return copy;
    if (copy >= 0)
        ::close(copy);
    if (error)
        *error = problem;
    return -1;
}
