// The disks of a simulated device, kept in its storage object (the configuration library's
// disk table): what a device starts with, and the actions a client writes into the object's
// control area: set a partition's type, recover it, split a disk into a record and a snapshot
// partition, format a partition.
#ifndef DEVICESIM_CSIMSTORAGE_H
#define DEVICESIM_CSIMSTORAGE_H

#include <QJsonObject>
#include <QString>

namespace simstorage {

// `disks` disks of 1 TiB, each a record partition and, with `snapshotDisks`, a snapshot
// partition; `locked` devices refuse every action.
void Populate(QJsonObject& object, int disks, bool snapshotDisks, bool locked);
// Carries out the action of `written`'s control area on `stored`: 0, QUORIL_ERR_NEEDS_RESTART
// after a split or a format, or QUORIL_ERR_INVALID_ARGUMENT (nothing changes) for an action
// the disks refuse.
int Apply(QJsonObject& stored, const QJsonObject& written);
// The disks as one JSON line: [{"number":0,"partitions":[{"type":0,"totalMb":..,"freeMb":..,
// "status":0,"start":"yyyy-MM-dd hh:mm:ss","end":...}]}].
QString Describe(const QJsonObject& stored);
// Marks a partition faulty (status 1); false when there is no such partition.
bool SetError(QJsonObject& stored, int disk, int partition);

} // namespace simstorage

#endif
