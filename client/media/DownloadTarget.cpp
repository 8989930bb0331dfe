#include "media/DownloadTarget.h"

#include "base/util/PathUtils.h"
#include "media/RecordDisk.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kMaxSuffix = 9999;

// The longest prefix of `text` of at most `maxBytes` that ends on a character boundary.
QByteArray CutAtCharacter(const QByteArray& text, int maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    int end = maxBytes;
    // Step back over continuation bytes to the start of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.left(end);
}

} // namespace

QByteArray SafeFileName(const QByteArray& name, int maxBytes)
{
    QByteArray out;
    out.reserve(name.size());
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0)
            break;
        out.append(c == '/' || c == '\\' || u < 0x20 || u == 0x7F ? '_' : c);
    }
    while (out.contains(".."))
        out.replace("..", "_");
    int start = 0;
    while (start < out.size() && (out[start] == '.' || out[start] == ' '))
        ++start;
    return CutAtCharacter(out.mid(start), maxBytes).trimmed();
}

QByteArray CreateFileInFolder(const QByteArray& folder, const QByteArray& name)
{
    const QByteArray safe = SafeFileName(name);
    if (folder.isEmpty() || safe.isEmpty() || !MakeDirPath(folder.toStdString()))
        return {};
    const QString root = QFileInfo(QString::fromUtf8(folder)).canonicalFilePath();
    if (root.isEmpty())
        return {};
    const int dot = safe.lastIndexOf('.');
    const QByteArray base = dot > 0 ? safe.left(dot) : safe;
    const QByteArray extension = dot > 0 ? safe.mid(dot) : QByteArray();
    for (int n = 0; n <= kMaxSuffix; ++n) {
        const QByteArray file = n == 0 ? safe : base + '_' + QByteArray::number(n) + extension;
        const QByteArray path = QFile::encodeName(root) + '/' + file;
        // The name has no separator, so the path is a direct child of the folder; the
        // exclusive create neither follows a link nor opens what someone else made.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            if (QFileInfo(QFile::decodeName(path)).canonicalPath() != root) {
                ::unlink(path.constData());
                return {};
            }
            return path;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void RemoveDownloadFile(const QByteArray& path)
{
    if (!path.isEmpty())
        ::unlink(path.constData());
}

QByteArray KeepAsPartial(const QByteArray& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(QFile::decodeName(path));
    if (!info.isFile() || info.isSymLink())
        return {};
    if (info.size() == 0) {
        RemoveDownloadFile(path);
        return {};
    }
    const QByteArray name = QFile::encodeName(info.fileName());
    const int dot = name.lastIndexOf('.');
    const QByteArray partialName = dot > 0 ? name.left(dot) + ".partial" + name.mid(dot) : name + ".partial";
    // A new empty file reserves the name; the rename then puts the download in its place.
    const QByteArray target = CreateFileInFolder(QFile::encodeName(info.absolutePath()), partialName);
    if (target.isEmpty())
        return {};
    if (std::rename(path.constData(), target.constData()) != 0) {
        ::unlink(target.constData());
        return {};
    }
    return target;
}

bool DiskFullFor(const QByteArray& path)
{
    if (path.isEmpty())
        return false;
    int64_t freeMiB = 0;
    return record_disk::GetDiskSpace(freeMiB, QFileInfo(QFile::decodeName(path)).absolutePath(), record_disk::kFreeMiB)
        && freeMiB == 0;
}
