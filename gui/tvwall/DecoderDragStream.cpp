#include "tvwall/DecoderDragStream.h"

#include <QDataStream>
#include <QIODevice>
#include <QMetaType>

namespace DecoderDrag {

namespace {

// The kinds of values a tree row carries (texts, numbers, flags, its icon and colours). A
// stream's value of any other kind is refused before it is read: reading some kinds (lists
// among them) first reserves whatever count the stream claims, so a few hostile bytes could
// ask for gigabytes.
bool isRowValueType(quint32 type)
{
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QSize:
    case QMetaType::QFont:
    case QMetaType::QBrush:
    case QMetaType::QColor:
    case QMetaType::QIcon:
    case QMetaType::QPixmap:
    case QMetaType::QImage:
        return true;
    default:
        return false;
    }
}

bool readRoles(QDataStream& stream, QMap<int, QVariant>& roles)
{
    quint32 count = 0;
    stream >> count;
    QIODevice* device = stream.device();
    // Each role takes at least its number, its value's kind and its null flag.
    if (stream.status() != QDataStream::Ok || count > static_cast<quint64>(device->bytesAvailable()) / 9)
        return false;
    for (quint32 i = 0; i < count; ++i) {
        qint32 role = 0;
        stream >> role;
        const qint64 at = device->pos();
        quint32 type = 0;
        stream >> type;
        if (stream.status() != QDataStream::Ok || !isRowValueType(type) || !device->seek(at))
            return false;
        QVariant value;
        stream >> value;
        if (stream.status() != QDataStream::Ok)
            return false;
        roles.insert(role, value);
    }
    return true;
}

} // namespace

QList<Record> read(const QByteArray& data, bool* complete)
{
    QList<Record> records;
    QDataStream stream(data);
    bool whole = true;
    while (!stream.atEnd()) {
        if (records.size() >= kMaxRecords) {
            whole = false;
            break;
        }
        Record record;
        stream >> record.row >> record.column;
        if (stream.status() != QDataStream::Ok || !readRoles(stream, record.roles)) {
            whole = false;
            break;
        }
        records.append(record);
    }
    if (complete)
        *complete = whole;
    return records;
}

} // namespace DecoderDrag
