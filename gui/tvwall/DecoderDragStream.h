// The item-model drag format of the device trees ("application/x-qabstractitemmodeldatalist"):
// one record per dragged cell, the row, the column and the cell's role map. Drops on the wall
// and on a decoder output read it here, with every read checked, so a truncated or hostile
// stream ends the reading instead of being read past its end.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace DecoderDrag {

constexpr const char* kMimeType = "application/x-qabstractitemmodeldatalist";
// Far more rows than a tree can drag at once; a stream claiming more is not read further.
constexpr int kMaxRecords = 4096;

struct Record {
    int row = 0;
    int column = 0;
    QMap<int, QVariant> roles;

    // A missing role reads as 0 or as an empty text.
    int intRole(int role) const { return roles.value(role).toInt(); }
    // Ids travel as 64-bit values; a device id is the low 32 bits.
    int idRole(int role) const { return static_cast<int>(roles.value(role).toLongLong()); }
    QString textRole(int role) const { return roles.value(role).toString(); }
};

// The whole records of `data`, in order. `complete` (when given) tells whether the stream
// ended exactly after the last record.
QList<Record> read(const QByteArray& data, bool* complete = nullptr);

} // namespace DecoderDrag
