/*
 * Reads the group records from the logic into a fixed-size buffer and converts them to ids and
 * display names. A missing logic or a negative result gives an empty list.
 */
#include "devicemanager/DeviceGroups.h"

#include "ground/CLogicTexts.h"
#include "ground/IDeviceManagerLogic.h"
#include "ground/FieldText.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace DeviceGroups {

QList<Group> list(IDeviceManagerLogic* logic)
{
    QList<Group> groups;
    if (!logic)
        return groups;
    std::vector<Pelk_DeviceGroupInfo> records(CLogicTexts::kGroupsMax);
    int count = CLogicTexts::kGroupsMax;
    if (logic->getGroupList(records.data(), &count) < 0)
        return groups;
    // The clamp keeps the reported count inside the buffer, so a negative count reads nothing and
    // a too large one stops at kGroupsMax.
    for (int i = 0; i < std::clamp(count, 0, CLogicTexts::kGroupsMax); ++i) {
        const Pelk_DeviceGroupInfo& record = records[static_cast<size_t>(i)];
        const QString name = FieldText::read(record.Name);
        groups.append(
            {record.ID, record.ID == 0 ? QCoreApplication::translate("DeviceGroups", "Default Group") : name});
    }
    return groups;
}

} // namespace DeviceGroups
