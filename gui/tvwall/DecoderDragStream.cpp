#include "tvwall/DecoderDragStream.h"

#include <QDataStream>

namespace DecoderDrag {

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
        stream >> record.row >> record.column >> record.roles;
        if (stream.status() != QDataStream::Ok) {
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
