// The facade's reads of the stored device list through the real library. Its hundreds of devices
// keep the library's logins busy long after a test ends, so these tests run in a program of their
// own, apart from the event tests, which count every report.
#include "FacadeTestSupport.h"

#include "ground/CGlobalLogic.h"

#include <QObject>

#include <set>

namespace {

[[maybe_unused]] const auto* const g_globalLogicGroupsEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

class GlobalLogicGroups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_facade = CGlobalLogic::instance();
        ASSERT_NE(m_facade, nullptr);
    }

    CGlobalLogic* m_facade = nullptr;
};

} // namespace

// A group may hold more devices than the list buffer's first size: the login's load announces
// every one of them, and removing the group removes every one.
TEST_F(GlobalLogicGroups, AGroupLargerThanTheListBufferIsLoadedAndRemovedWhole)
{
    const int group = m_facade->addGroup(QStringLiteral("Halle"));
    ASSERT_GT(group, 0);
    constexpr int kDevices = CGlobalLogic::kGroupDevicesMax + 3;
    std::set<int> stored;
    for (int i = 0; i < kDevices; ++i) {
        // One loopback address a device, at a port where nobody listens: each login is refused at once.
        const QString address = QStringLiteral("127.3.%1.%2").arg(i / 250).arg(1 + i % 250);
        const int id = m_facade->addDevice(group, 0, address, 9, QString(), QStringLiteral("admin"), QString(),
                                           QStringLiteral("Tor %1").arg(i), 0, true);
        ASSERT_GT(id, 0) << i;
        stored.insert(id);
    }

    std::set<int> loaded;
    {
        QObject receiver;
        QObject::connect(m_facade, &CGlobalLogic::deviceAdded, &receiver, [&](Pelk_DeviceInfo device) {
            if (device.GroupID == group)
                loaded.insert(device.ID);
        });
        m_facade->loadDevices();
    }
    EXPECT_EQ(loaded, stored);

    std::set<int> removed;
    {
        QObject receiver;
        QObject::connect(m_facade, &CGlobalLogic::deviceRemoved, &receiver,
                         [&](Pelk_DeviceInfo device) { removed.insert(device.ID); });
        ASSERT_GE(m_facade->removeGroup(group), 1);
    }
    EXPECT_EQ(removed, stored);
    Pelk_DeviceInfo record;
    for (int id : stored)
        EXPECT_LT(m_facade->getDeviceInfo(id, &record), 1) << id;
}

// A device added without a name is named after its address, never stored as a blank row.
TEST_F(GlobalLogicGroups, ADeviceAddedWithoutANameIsNamedAfterItsAddress)
{
    const struct {
        const char* name;
        const char* address;
        const char* stored;
    } cases[] = {
        {"", "127.3.9.1", "127.3.9.1"},
        {"   ", "127.3.9.2", "127.3.9.2"},
        {"Gate", "127.3.9.3", "Gate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const int id = m_facade->addDevice(0, 0, QString::fromLatin1(c.address), 9, QString(), QStringLiteral("admin"),
                                           QString(), QString::fromLatin1(c.name), 0, true);
        ASSERT_GT(id, 0);
        Pelk_DeviceInfo record;
        ASSERT_EQ(m_facade->getDeviceInfo(id, &record), 1);
        EXPECT_STREQ(record.Name, c.stored);
        EXPECT_TRUE(removeDeviceAndWait(id));
    }
}
