#include "recordplan/CStorageVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <unistd.h>

namespace {

CStorageVolumes::Source& InjectedSource()
{
    static CStorageVolumes::Source source;
    return source;
}

// /proc/self/mounts writes blanks, tabs, newlines and backslashes of a path as \ooo.
QString DecodeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && code >= 0 && code < 256) {
                out.append(static_cast<char>(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromLocal8Bit(out);
}

QString WithoutTrailingSlash(QString root)
{
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

} // namespace

QList<CStorageVolume> CStorageVolumes::list()
{
    QList<CStorageVolume> volumes = InjectedSource() ? InjectedSource()() : systemVolumes();
    QList<CStorageVolume> offered;
    for (CStorageVolume& volume : volumes) {
        volume.root = WithoutTrailingSlash(volume.root);
        if (volume.root.isEmpty() || volume.root.contains(QLatin1Char(',')))
            continue;
        volume.system = volume.root == QLatin1String("/");
        offered.append(volume);
    }
    return offered;
}

bool CStorageVolumes::find(const QString& root, CStorageVolume* out)
{
    const QString wanted = WithoutTrailingSlash(root);
    for (const CStorageVolume& volume : list()) {
        if (volume.root == wanted) {
            if (out)
                *out = volume;
            return true;
        }
    }
    return false;
}

bool CStorageVolumes::holding(const QString& path, CStorageVolume* out)
{
    const QString cleaned = WithoutTrailingSlash(QDir::cleanPath(path));
    const CStorageVolume* best = nullptr;
    const QList<CStorageVolume> volumes = list();
    for (const CStorageVolume& volume : volumes) {
        const bool above = volume.root == cleaned || volume.root == QLatin1String("/")
            || cleaned.startsWith(volume.root + QLatin1Char('/'));
        if (above && (!best || volume.root.size() > best->root.size()))
            best = &volume;
    }
    if (best && out)
        *out = *best;
    return best != nullptr;
}

void CStorageVolumes::setSource(Source source)
{
    InjectedSource() = std::move(source);
}

QList<CStorageVolume> CStorageVolumes::systemVolumes()
{
    // The mount table is read directly: asking Qt for all volumes would query every mount,
    // and a network mount whose server is gone blocks that query for minutes.
    QFile table(QStringLiteral("/proc/self/mounts"));
    QList<CStorageVolume> volumes;
    if (!table.open(QIODevice::ReadOnly))
        return volumes;
    QStringList seen;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 4 || !fields[0].startsWith("/dev/"))
            continue;
        const QString mountPoint = DecodeMountField(fields[1]);
        if (seen.contains(mountPoint))
            continue;
        const QFileInfo folder(mountPoint);
        if (!folder.isDir() || ::access(QFile::encodeName(mountPoint).constData(), W_OK) != 0)
            continue;
        const QStorageInfo info(mountPoint);
        if (!info.isValid() || !info.isReady() || info.isReadOnly())
            continue;
        seen << mountPoint;
        CStorageVolume volume;
        volume.root = WithoutTrailingSlash(mountPoint);
        volume.totalBytes = info.bytesTotal();
        // As the recorder measures it: blocks kept for root are no room for recordings.
        volume.freeBytes = info.bytesAvailable();
        volumes.append(volume);
    }
    return volumes;
}
