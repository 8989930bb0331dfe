// The numbers of the shared item models and the item data roles they carry, in one place:
// every model, view and delegate names them only through this header. The roles are numbered
// 32 upward in the program's own tables; here role n is Qt::UserRole + (n - 32), so none of
// them falls into the range Qt keeps for itself. No file stores a role number.
#pragma once

#include <Qt>

// The models of CModelManager.
namespace ModelNo {

constexpr int DeviceTree = 0;      // groups, devices, channels once a device connects
constexpr int CheckTree = 1;       // the same with check boxes; channels from the add on
constexpr int DecoderTree = 2;     // decoders (device type 3 with digital channels)
constexpr int SourceTree = 3;      // single-channel devices and analog channels
constexpr int DeviceOnlyTree = 4;  // groups and devices, no channels
constexpr int LanSearchList = 5;   // devices found by the LAN search
constexpr int AddedDeviceList = 6; // devices added to the client
constexpr int ViewList = 7;        // saved view projects
constexpr int AlarmList = 8;       // alarms since start-up
constexpr int MapTree = 9;         // electronic map, filled by the map itself
constexpr int TourPlanList = 10;   // tour plans (headers only)
constexpr int UpgradeList = 11;    // devices for the batch upgrade
constexpr int Count = 12;

constexpr bool isTree(int model)
{
    return model >= DeviceTree && model <= DeviceOnlyTree;
}

} // namespace ModelNo

// Node kinds of the trees (role NodeKind).
namespace NodeKind {
constexpr int Group = 0;
constexpr int Device = 1;
constexpr int Channel = 2;
} // namespace NodeKind

namespace ItemRole {

constexpr int role(int n)
{
    return Qt::UserRole + (n - 32);
}

// 32: batch upgrade progress in tenths of a percent (the upgrade window's own), -1000 failed.
constexpr int UpgradeProgress = role(32);
// 33: alarm list: processed flag of the status item; view list: the view project id.
constexpr int Processed = role(33);
constexpr int ViewProjectId = role(33);
// 33: record-plan device table: the row key "<device id>_<channel>", "-1_-1" unconfigured.
constexpr int RecordPlanKey = role(33);
// 34: trees: group or device name; device rows of the LAN and added lists: the device key.
constexpr int Name = role(34);
constexpr int DeviceKey = role(34);
// 35: group id, device id or channel index from 0.
constexpr int Id = role(35);
// 36: NodeKind of a tree item.
constexpr int Kind = role(36);
// 37: 1 for a single-channel device (it stands for its channel 0), else 0.
constexpr int SingleChannel = role(37);
// 38: device items: 1 connected, 0 not; channel items: the owning device id.
constexpr int Connected = role(38);
constexpr int OwnerDevice = role(38);
// 39: the device record's DeviceType, on tree items.
constexpr int TreeDeviceType = role(39);
// 40: rows of trees 2 and 3: the number of the model they belong to, so a drop can tell the
// decoder tree's rows from the camera tree's.
constexpr int ModelNumber = role(40);
// 41-47: device rows of the LAN and added lists.
constexpr int DeviceName = role(41);
constexpr int Address = role(42);
constexpr int Port = role(43);
constexpr int CloudId = role(44);
constexpr int Mac = role(45);
constexpr int Vendor = role(46);
constexpr int DeviceType = role(47);
constexpr int UserName = role(50);
// 51: only the LAN list carries it (empty): a reader of an added device takes the password
// from the device record, never from a model.
constexpr int Password = role(51);
constexpr int GroupId = role(52);
// 53: 1 while live video of the channel (or single-channel device) plays.
constexpr int Playing = role(53);
// 54-61, 67-72, 75: rows of the playback file list (column 0): the record and its downloads.
// The download progress in per mille is role 32, on column 0 and on the drawn column.
constexpr int DownloadProgress = role(32);
constexpr int RecordWindow = role(54);
constexpr int RecordDevice = role(55);
constexpr int RecordChannel = role(56);
constexpr int RecordType = role(57);
constexpr int RecordBegin = role(58);
constexpr int RecordEnd = role(59);
constexpr int RecordFileSize = role(60);
constexpr int RecordSource = role(61);
// 62: stream of that video, 0 main, 1 sub, 2 none.
constexpr int Stream = role(62);
constexpr int SubnetMask = role(65);
constexpr int Gateway = role(66);
constexpr int RecordFileName = role(67);
constexpr int DownloadPath = role(68);
constexpr int DownloadHandle = role(69);
// 70: file download 1 running, 0 finished, -1 stopped; no value before the first.
constexpr int FileDownloadState = role(70);
constexpr int TimeDownloadFile = role(71);
// 72: time download 1 running, 2 finished, 0 none.
constexpr int TimeDownloadState = role(72);
constexpr int RecordFileKind = role(75);
// 55, 56 on the first cell of an alarm linkage row: the linked device and its channel from 0.
constexpr int LinkDevice = role(55);
constexpr int LinkChannel = role(56);
// The map tree gives 67 a meaning of its own: the name of a sub-map read from the map file.
constexpr int MapName = role(67);
// 73, 74: map tree: x and y of the entry's mark on its map.
constexpr int MapPosX = role(73);
constexpr int MapPosY = role(74);

// The manager's own note on tree 1 items: the check state it last propagated.
constexpr int PropagatedCheck = role(90);

// CListWidget rows: 33 the caller's value of the row, 82 non-zero for a row a click must not
// make current.
constexpr int ListValue = role(33);
constexpr int ListLocked = role(82);

} // namespace ItemRole
