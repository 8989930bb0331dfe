/*
 * Keeps a few "key=value" text lines beside a recording and turns them back into a Tag. Write,
 * Read and Remove all find the file through PathOf, so they agree on its name even after the
 * recording's extension has changed; StemOf goes the other way, from a listed file name to the
 * stem. Read fills the caller's tag only once the whole text has passed its checks.
 */
#include "media/RecordFileTag.h"

#include "base/settings/CDataFile.h"

#include <QFile>
#include <QFileInfo>

namespace record_file_tag {

namespace {

constexpr qint64 kLargestTag = 256;

} // namespace

QString PathOf(const QString& recordingPath)
{
    const QFileInfo file(recordingPath);
    // Only the last extension is dropped: "/r/a.b.mp4" gives "/r/.a.b.tag".
    return file.path() + QStringLiteral("/.") + file.completeBaseName() + QStringLiteral(".tag");
}

bool Write(const QString& recordingPath, const Tag& tag)
{
    QString text = QStringLiteral("device=%1\nchannel=%2\ntype=%3\n").arg(tag.device).arg(tag.channel).arg(tag.type);
    if (tag.provider >= 0)
        text += QStringLiteral("provider=%1\n").arg(tag.provider);
    return CDataFile::Write(PathOf(recordingPath), text.toLatin1());
}

bool Read(const QString& recordingPath, Tag& tag)
{
    QByteArray bytes;
    if (CDataFile::Read(PathOf(recordingPath), kLargestTag, bytes) != CDataFile::ReadOk)
        return false;
    Tag read;
    int found = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        const int equals = line.indexOf('=');
        // Skips the empty piece after the last newline and a line without a key.
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals);
        bool ok = false;
        const int value = line.mid(equals + 1).trimmed().toInt(&ok);
        // A value that is no number fails the whole tag, even under an unknown key.
        if (!ok)
            return false;
        // The provider is optional: older tags have none.
        if (key == "provider")
            read.provider = value;
        else if (key == "device")
            read.device = value;
        else if (key == "channel")
            read.channel = value;
        else if (key == "type")
            read.type = value;
        if (key == "device" || key == "channel" || key == "type")
            ++found;
    }
    if (found != 3 || read.device < 0 || read.provider < -1 || read.channel < 0 || read.channel > 255
        || (read.type != kPlanRecordType && read.type != kManualRecordType))
        return false;
    tag = read;
    return true;
}

void Remove(const QString& recordingPath)
{
    QFile::remove(PathOf(recordingPath));
}

QString StemOf(const QString& tagName)
{
    // Five is the leading dot and ".tag": ".a.tag" gives "a", while ".tag" alone has no stem.
    if (!tagName.startsWith(QLatin1Char('.')) || !tagName.endsWith(QLatin1String(".tag")) || tagName.size() <= 5)
        return QString();
    return tagName.mid(1, tagName.size() - 5);
}

} // namespace record_file_tag
