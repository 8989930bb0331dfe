/*
 * Keeps the disk table of a simulated recorder in one JSON object with flat, dotted keys instead
 * of nested objects. Populate() writes the first table, Apply() carries out one disk action on it,
 * SetError() marks a partition as failed and Describe() turns the table into nested JSON text. The
 * stored counts decide what exists: keys beyond them may remain in the object but are not read.
 * The error mark stays until action 1 clears it or action 2 lays the disk out anew.
 */
#include "CSimStorage.h"

#include "Quoril.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace simstorage {

namespace {

constexpr qint64 kDiskMb = 1024 * 1024; // 1 TiB
constexpr qint64 kSnapshotMb = 100 * 1024;
constexpr int kMinPartitionMb = 1024;

// Builds keys such as "disks.2.number"; the dots are part of the key.
QString diskKey(int disk, const char* word)
{
    return QStringLiteral("disks.%1.%2").arg(disk).arg(QLatin1String(word));
}

QString partKey(int disk, int partition, const QString& word)
{
    return QStringLiteral("disks.%1.partitions.%2.%3").arg(disk).arg(partition).arg(word);
}

// A missing key or a value that is no whole number reads as 0. Callers build on that: a table
// without "actionsAllowed" refuses every action.
int value(const QJsonObject& o, const QString& key)
{
    return o.value(key).toInt();
}

const char* const kTimeWords[8] = {"year", "month", "day", "weekday", "hour", "minute", "second", "spare"};

// Writes the start and end of the recorded span, or zeros in all fields when nothing is recorded.
// The weekdays count from Sunday as 0 and have to fit the dates if those are changed.
void setTimes(QJsonObject& o, int disk, int partition, bool recorded)
{
    const int start[8] = {2026, 3, 1, 0, 0, 0, 0, 0};
    const int end[8] = {2026, 3, 14, 6, 12, 30, 45, 0};
    for (int w = 0; w < 8; ++w) {
        o.insert(partKey(disk, partition, QStringLiteral("start.") + QLatin1String(kTimeWords[w])),
                 recorded ? start[w] : 0);
        o.insert(partKey(disk, partition, QStringLiteral("end.") + QLatin1String(kTimeWords[w])),
                 recorded ? end[w] : 0);
    }
}

// Overwrites every field of a partition, so an earlier error status or recorded span doesn't
// survive.
void setPartition(QJsonObject& o, int disk, int partition, int type, qint64 totalMb, qint64 freeMb, bool recorded)
{
    o.insert(partKey(disk, partition, QStringLiteral("type")), type);
    o.insert(partKey(disk, partition, QStringLiteral("totalMb")), static_cast<double>(totalMb));
    o.insert(partKey(disk, partition, QStringLiteral("freeMb")), static_cast<double>(freeMb));
    o.insert(partKey(disk, partition, QStringLiteral("status")), 0);
    setTimes(o, disk, partition, recorded);
}

// Clamped on reading, so a stored count out of range can't lead the loops past 16 disks.
int diskCount(const QJsonObject& o)
{
    return std::clamp(value(o, QStringLiteral("diskCount")), 0, 16);
}

int partitionCount(const QJsonObject& o, int disk)
{
    return std::clamp(value(o, diskKey(disk, "partitionCount")), 0, 4);
}

// The weekday and the spare field are read but not printed. A partition without recordings gives
// "0000-00-00 00:00:00".
QString timeText(const QJsonObject& o, int disk, int partition, const char* which)
{
    int w[8];
    for (int i = 0; i < 8; ++i)
        w[i] =
            value(o, partKey(disk, partition, QLatin1String(which) + QLatin1Char('.') + QLatin1String(kTimeWords[i])));
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", w[0], w[1], w[2], w[4], w[5], w[6]);
}

} // namespace

void Populate(QJsonObject& o, int disks, bool snapshotDisks, bool locked)
{
    disks = std::clamp(disks, 0, 16);
    o.insert(QStringLiteral("snapshotSupported"), snapshotDisks ? 1 : 0);
    o.insert(QStringLiteral("actionsAllowed"), locked ? 0 : 1);
    o.insert(QStringLiteral("diskCount"), disks);
    // Covers all 16 slots, so that disks beyond the count get an explicit partition count of 0
    // instead of one left from an earlier call.
    for (int d = 0; d < 16; ++d) {
        const int partitions = d >= disks ? 0 : snapshotDisks ? 2 : 1;
        o.insert(diskKey(d, "number"), d);
        o.insert(diskKey(d, "partitionCount"), partitions);
        if (partitions == 0)
            continue;
        // With snapshots, a disk of 1048576 MB is split into 946176 MB for recording, half of it
        // free, and 102400 MB for snapshots, a quarter of it free.
        const qint64 record = snapshotDisks ? kDiskMb - kSnapshotMb : kDiskMb;
        setPartition(o, d, 0, 0, record, record / 2, true);
        if (snapshotDisks)
            setPartition(o, d, 1, 4, kSnapshotMb, kSnapshotMb / 4, true);
    }
}

// Checks everything before it changes anything, so an invalid argument leaves the table as it was.
// A result of 0 means done; "needs restart" also means the change was stored. Fields missing in
// `written` read as 0.
int Apply(QJsonObject& stored, const QJsonObject& written)
{
    if (value(stored, QStringLiteral("actionsAllowed")) == 0)
        return QUORIL_ERR_INVALID_ARGUMENT;
    const int action = value(written, QStringLiteral("action"));
    const int disk = value(written, QStringLiteral("diskIndex"));
    const int partition = value(written, QStringLiteral("partition"));
    if (disk < 0 || disk >= diskCount(stored))
        return QUORIL_ERR_INVALID_ARGUMENT;
    const int partitions = partitionCount(stored, disk);
    const bool partitionKnown = partition >= 0 && partition < partitions;
    switch (action) {
    case 0: {
        const int type = value(written, QStringLiteral("newType"));
        // Type 4, the one Populate() gives to snapshot partitions, is accepted only if the table
        // says snapshots are supported.
        const bool typeKnown =
            type == 0 || type == 1 || type == 3 || (type == 4 && value(stored, QStringLiteral("snapshotSupported")));
        if (!partitionKnown || !typeKnown)
            return QUORIL_ERR_INVALID_ARGUMENT;
        stored.insert(partKey(disk, partition, QStringLiteral("type")), type);
        return 0;
    }
    // Clears the error status that SetError() sets; size, type and recordings stay.
    case 1:
        if (!partitionKnown)
            return QUORIL_ERR_INVALID_ARGUMENT;
        stored.insert(partKey(disk, partition, QStringLiteral("status")), 0);
        return 0;
    // Divides the whole disk anew, so the partition index is ignored and the old partitions only
    // supply the total.
    case 2: {
        qint64 total = 0;
        for (int q = 0; q < partitions; ++q) {
            if (value(stored, partKey(disk, q, QStringLiteral("type"))) == 1)
                return QUORIL_ERR_INVALID_ARGUMENT; // a read-only partition keeps its disk whole
            total += value(stored, partKey(disk, q, QStringLiteral("totalMb")));
        }
        const qint64 record = value(written, QStringLiteral("recordMb"));
        const qint64 snapshot = value(written, QStringLiteral("snapshotMb"));
        // The two sizes must use up the disk exactly: for 1048576 MB, 946176 and 102400 pass,
        // while one MB more or less is refused. With at least 1024 MB each, a disk below 2048 MB
        // can't be divided.
        if (record < kMinPartitionMb || snapshot < kMinPartitionMb || record + snapshot != total)
            return QUORIL_ERR_INVALID_ARGUMENT;
        stored.insert(diskKey(disk, "partitionCount"), 2);
        // Both partitions start empty: free space equals the size and no span is recorded.
        setPartition(stored, disk, 0, 0, record, record, false);
        setPartition(stored, disk, 1, 4, snapshot, snapshot, false);
        return QUORIL_ERR_NEEDS_RESTART;
    }
    case 3:
        if (!partitionKnown)
            return QUORIL_ERR_INVALID_ARGUMENT;
        // Empties one partition by making all of its space free and clearing its span. Type and
        // status are kept.
        stored.insert(partKey(disk, partition, QStringLiteral("freeMb")),
                      stored.value(partKey(disk, partition, QStringLiteral("totalMb"))));
        setTimes(stored, disk, partition, false);
        return QUORIL_ERR_NEEDS_RESTART;
    default:
        return QUORIL_ERR_INVALID_ARGUMENT;
    }
}

// Lists only disks and partitions within the stored counts, as a compact array ordered by index.
QString Describe(const QJsonObject& stored)
{
    QJsonArray disks;
    for (int d = 0; d < diskCount(stored); ++d) {
        QJsonArray partitions;
        for (int q = 0; q < partitionCount(stored, d); ++q) {
            QJsonObject p;
            p.insert(QStringLiteral("type"), value(stored, partKey(d, q, QStringLiteral("type"))));
            p.insert(QStringLiteral("totalMb"), value(stored, partKey(d, q, QStringLiteral("totalMb"))));
            p.insert(QStringLiteral("freeMb"), value(stored, partKey(d, q, QStringLiteral("freeMb"))));
            p.insert(QStringLiteral("status"), value(stored, partKey(d, q, QStringLiteral("status"))));
            p.insert(QStringLiteral("start"), timeText(stored, d, q, "start"));
            p.insert(QStringLiteral("end"), timeText(stored, d, q, "end"));
            partitions.append(p);
        }
        QJsonObject disk;
        disk.insert(QStringLiteral("number"), value(stored, diskKey(d, "number")));
        disk.insert(QStringLiteral("partitions"), partitions);
        disks.append(disk);
    }
    return QString::fromUtf8(QJsonDocument(disks).toJson(QJsonDocument::Compact));
}

// Returns false and changes nothing if the disk or partition doesn't exist in the table.
bool SetError(QJsonObject& stored, int disk, int partition)
{
    if (disk < 0 || disk >= diskCount(stored) || partition < 0 || partition >= partitionCount(stored, disk))
        return false;
    stored.insert(partKey(disk, partition, QStringLiteral("status")), 1);
    return true;
}

} // namespace simstorage
