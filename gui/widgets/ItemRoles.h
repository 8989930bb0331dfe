// Item data roles of the program's shared models, in one place.
#pragma once

#include <Qt>

namespace ItemRole {

// The LAN search list: roles of a row's first-column item, and of its group-column item.
constexpr int LanAddress = Qt::UserRole + 42;
constexpr int LanPort = Qt::UserRole + 43;
constexpr int LanSerial = Qt::UserRole + 44;
constexpr int LanMac = Qt::UserRole + 45;
constexpr int LanVendor = Qt::UserRole + 46;
constexpr int LanUser = Qt::UserRole + 50;
constexpr int LanPassword = Qt::UserRole + 51;
constexpr int LanGroupId = Qt::UserRole + 52;

// The column of the LAN search list whose item carries the chosen group.
constexpr int LanGroupColumn = 4;

// CListWidget rows (role n of the program's tables is Qt::UserRole + n - 32): 33 the caller's
// value of the row, 82 non-zero for a row a click must not make current.
constexpr int ListValue = Qt::UserRole + 1;
constexpr int ListLocked = Qt::UserRole + 50;

} // namespace ItemRole
