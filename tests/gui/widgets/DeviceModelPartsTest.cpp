// The shared models' parts built alone over a fake device-list slice, without the library: the
// device trees and the LAN search list share one gate for the login's held rows, and the alarm
// list outlives the slice's signals.
#include "FakeDeviceListLogic.h"

#include "widgets/CAlarmListModel.h"
#include "widgets/CDeviceListModel.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CHeldRows.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/ItemRoles.h"

#include "ground/CLogicSignals.h"
#include "ground/FieldText.h"

#include "PelkAlarmKinds.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace modelparts {

Pelk_LanDeviceInfo found(const char* address, int port)
{
    Pelk_LanDeviceInfo record;
    FieldText::copy(QByteArray(address), record.ipAddress);
    record.port = port;
    return record;
}

QStringList foundEndpoints(const QStandardItemModel* list)
{
    QStringList endpoints;
    for (int row = 0; row < list->rowCount(); ++row)
        endpoints << list->item(row, 3)->text();
    return endpoints;
}

} // namespace modelparts

// While the main window is first painted every event waits; the search list's first reader gets
// them played in the order they came, the device trees' events with them: a find that the device
// added before it makes "already added" stays out, one that came before the add shows.
TEST(DeviceModelParts, HeldEventsOfTheTreesAndTheSearchListPlayInTheOrderTheyCame)
{
    FakeDeviceListLogic slice;
    CHeldRows held;
    CDeviceTrees trees(&slice, held);
    CLanSearchModel lan(&slice, held, trees.addedDevices());
    CLogicSignals* facade = slice.notifier();
    emit facade->groupAdded(Pelk_DeviceGroupInfo{});

    held.hold();
    emit facade->searchedOneDevice(modelparts::found("10.0.0.5", 37777), 0); // before its add: shown
    emit facade->deviceAdded(slice.add(7, "Gate", "10.0.0.5", 37777));
    emit facade->searchedOneDevice(modelparts::found("10.0.0.5", 37777), 0); // after: left out
    emit facade->searchedOneDevice(modelparts::found("10.0.0.6", 37777), 0);
    EXPECT_EQ(trees.addedDevices()->rowCount(), 0);

    const QStandardItemModel* list = lan.model();
    EXPECT_FALSE(held.holding());
    EXPECT_EQ(modelparts::foundEndpoints(list), (QStringList{"10.0.0.5:37777", "10.0.0.6:37777"}));
    ASSERT_EQ(trees.addedDevices()->rowCount(), 1);
    EXPECT_EQ(trees.addedDevices()->idAt(0), 7);
    ASSERT_NE(trees.findDeviceItem(ModelNo::DeviceTree, 7), nullptr);
    EXPECT_EQ(trees.findDeviceItem(ModelNo::DeviceTree, 7)->text(), QStringLiteral("Gate"));

    // A search started anew empties the list; nothing is held any more.
    lan.onStartSearchDevice();
    emit facade->searchedOneDevice(modelparts::found("10.0.0.5", 37777), 0);
    emit facade->searchedOneDevice(modelparts::found("10.0.0.8", 37777), 0);
    EXPECT_EQ(modelparts::foundEndpoints(list), QStringList{"10.0.0.8:37777"});
}

// An alarm names its device from the slice; once the library has stopped (its signals gone) an
// alarm still joins the list, counted, without a device name to read.
TEST(DeviceModelParts, TheAlarmListOutlivesTheLibrarysSignals)
{
    FakeDeviceListLogic slice;
    CAlarmListModel alarms(&slice);
    slice.add(3, "Yard", "10.0.0.3", 37777);

    Pelk_LogInfo info;
    info.DeviceID = 3;
    info.ChannelID = 1;
    info.SubLogType = static_cast<int>(Pelk_AlarmKind::Motion);
    emit slice.notifier()->alarmInfo(info);
    slice.stop();
    alarms.onAlarmInfo(info);

    const QStandardItemModel* list = alarms.model();
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 4)->text(), QStringLiteral("Yard"));
    EXPECT_EQ(list->item(0, 5)->text(), QStringLiteral("2"));
    EXPECT_EQ(list->item(1, 4)->text(), QString());
    EXPECT_EQ(alarms.unprocessedAlarmNum(), 2);
}
