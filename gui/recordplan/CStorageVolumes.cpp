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

// The mount table writes blanks, tabs, newlines and backslashes of a path as \ooo.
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

namespace {

// Every disk found, offered or not, with its root cleaned and the system volume marked.
QList<CStorageVolume> FoundVolumes(const QList<CStorageVolume>& volumes)
{
    QList<CStorageVolume> found;
    for (CStorageVolume volume : volumes) {
        volume.root = WithoutTrailingSlash(volume.root);
        if (volume.root.isEmpty() || volume.root.contains(QLatin1Char(',')))
            continue;
        volume.system = volume.root == QLatin1String("/");
        found.append(volume);
    }
    return found;
}

} // namespace

QList<CStorageVolume> CStorageVolumes::list()
{
    QList<CStorageVolume> offered;
    for (const CStorageVolume& volume : FoundVolumes(InjectedSource() ? InjectedSource()() : systemVolumes()))
        if (volume.refusal == CStorageVolume::Refusal::None)
            offered.append(volume);
    return offered;
}

QList<CStorageVolume> CStorageVolumes::refused()
{
    QList<CStorageVolume> refused;
    for (const CStorageVolume& volume : FoundVolumes(InjectedSource() ? InjectedSource()() : systemVolumes()))
        if (volume.refusal != CStorageVolume::Refusal::None)
            refused.append(volume);
    return refused;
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

QStringList CStorageVolumes::diskMountPoints(const QByteArray& mountInfo)
{
    // Fields of a line: id, parent id, major:minor, the folder of the file system that is
    // mounted, the mount point, options, optional fields up to "-", type, source, options.
    static const QList<QByteArray> kNotDisks = {"tmpfs",    "devtmpfs", "proc", "sysfs", "nsfs",   "overlay",
                                                "squashfs", "iso9660",  "udf",  "ramfs", "cgroup", "cgroup2"};
    QStringList mountPoints;
    QList<QByteArray> devices;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const int dash = static_cast<int>(fields.indexOf(QByteArray("-"), 6));
        if (fields.size() < 7 || dash < 0 || dash + 2 >= fields.size())
            continue;
        const QByteArray& device = fields[2];
        const QByteArray& type = fields[dash + 1];
        const QByteArray& source = fields[dash + 2];
        // A disk's file system, mounted whole, the first time: a bind mount shows a folder of a
        // disk already offered (or of none), and space counted twice is no second disk.
        if (!source.startsWith("/dev/") || fields[3] != "/" || kNotDisks.contains(type) || devices.contains(device))
            continue;
        devices.append(device);
        mountPoints.append(DecodeMountField(fields[4]));
    }
    return mountPoints;
}

QList<CStorageVolume> CStorageVolumes::systemVolumes()
{
    // The mount table is read directly: asking Qt for all volumes would query every mount,
    // and a network mount whose server is gone blocks that query for minutes.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    QList<CStorageVolume> volumes;
    if (!table.open(QIODevice::ReadOnly))
        return volumes;
    for (const QString& mountPoint : diskMountPoints(table.readAll())) {
        if (!QFileInfo(mountPoint).isDir())
            continue;
        CStorageVolume volume;
        volume.root = WithoutTrailingSlash(mountPoint);
        const QStorageInfo info(mountPoint);
        if (!info.isValid() || !info.isReady())
            volume.refusal = CStorageVolume::Refusal::NotReady;
        else if (info.isReadOnly())
            volume.refusal = CStorageVolume::Refusal::ReadOnly;
        // Recordings go to a folder of the program's own on the system volume, never into "/"
        // itself, which no ordinary user may write: asked there, every operator but root lost
        // the only disk of a machine without another.
        else if (mountPoint != QLatin1String("/") && ::access(QFile::encodeName(mountPoint).constData(), W_OK) != 0)
            volume.refusal = CStorageVolume::Refusal::NotWritable;
        volume.totalBytes = info.bytesTotal();
        // As the recorder measures it: blocks kept for root are no room for recordings.
        volume.freeBytes = info.bytesAvailable();
        volumes.append(volume);
    }
    return volumes;
}
