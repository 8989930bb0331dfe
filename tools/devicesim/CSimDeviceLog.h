// The device's own log: entries of a type text, a user, a data text and a time, read in
// pages of at most 128 by the log search. Made up at start (every entry type the client knows,
// one a minute) or read from a file of lines "type|user|data|yyyy-MM-dd hh:mm:ss".
#ifndef DEVICESIM_CSIMDEVICELOG_H
#define DEVICESIM_CSIMDEVICELOG_H

#include "QuorilWire.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class CSimDeviceLog
{
public:
    struct Entry {
        QByteArray type;
        QByteArray user;
        QByteArray data;
        QDateTime time;
    };

    // `count` entries cycling through every type, one a minute from `first` on.
    void Generate(int count, const QDateTime& first);
    // False and an error text for a file that cannot be read or a line that is no entry.
    bool Load(const QString& path, QString& error);
    // "TYPE|USER|DATA|yyyy-MM-dd hh:mm:ss"; false when the line is no entry.
    bool Add(const QString& line);
    void Clear() { m_entries.clear(); }
    int Count() const { return static_cast<int>(m_entries.size()); }

    // The answer to a 72-byte query: the count and the entries of the query's type (0 all, else
    // the group 1-8 of the entry's type), within its span, from its start position on.
    quoril::wire::Bytes Page(const quoril::wire::Bytes& query) const;

private:
    QList<Entry> m_entries;
};

#endif
