// The user's device groups as the device manager's lists show them: in the library's order,
// the default group (id 0) under its translated name.
#pragma once

#include <QList>
#include <QString>

class IDeviceManagerLogic;

namespace DeviceGroups {

struct Group {
    int id = 0;
    QString name;
};

// Empty when the library gives no list.
QList<Group> list(IDeviceManagerLogic* logic);

} // namespace DeviceGroups
