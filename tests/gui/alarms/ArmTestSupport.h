// What the arm and linkage panel tests share: a store holding arm records in place of the
// library (which keeps none), random records within the ranges a sound record holds, and one
// simulated device (4 channels, 2 alarm inputs) logged in for the whole test program.
#pragma once

#include "AlarmsTestSupport.h"
#include "CDeviceSimulator.h"
#include "WaitUntil.h"

#include "alarms/IAlarmArmStore.h"
#include "ground/CGlobalLogic.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"

#include <QMap>
#include <QRandomGenerator>
#include <QStandardItemModel>

#include <cstring>
#include <memory>
#include <tuple>

struct FakeArmStore : IAlarmArmStore {
    using Key = std::tuple<int, int, int>; // device, channel, kind
    int getAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config) override
    {
        const auto found = records.constFind({device, channel, kind});
        if (found == records.constEnd())
            return 0;
        *config = *found;
        return 1;
    }
    int setAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config) override
    {
        received.insert({device, channel, kind}, *config);
        return setAnswer;
    }
    QMap<Key, Pelk_AlarmArmConfig> records;
    QMap<Key, Pelk_AlarmArmConfig> received;
    int setAnswer = 1;
};

// Puts a store in place for the life of the object.
struct ScopedArmStore {
    explicit ScopedArmStore(IAlarmArmStore* store) { IAlarmArmStore::setCurrent(store); }
    ~ScopedArmStore() { IAlarmArmStore::setCurrent(nullptr); }
};

inline bool sameBytes(const Pelk_AlarmArmConfig& a, const Pelk_AlarmArmConfig& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every byte random, then armed 0/1 and linkCount 0-9; the used rows link channels 0 to
// `channels` - 1 of `device` with reserved 0, a window 0-8, preset 0 (none) or 1-255 and a
// stay time 10-999. Rows past linkCount and entries 3 and 4 stay random.
inline Pelk_AlarmArmConfig randomArmRecord(QRandomGenerator& random, int device, int channels)
{
    Pelk_AlarmArmConfig record;
    auto* bytes = reinterpret_cast<unsigned char*>(&record);
    for (size_t i = 0; i < sizeof record; ++i)
        bytes[i] = static_cast<unsigned char>(random.bounded(256));
    for (int e = 0; e < 3; ++e) {
        Pelk_AlarmArmEntry& entry = record.entries[e];
        entry.armed = static_cast<uint8_t>(random.bounded(2));
        entry.linkCount = random.bounded(10);
        for (int r = 0; r < entry.linkCount; ++r) {
            Pelk_AlarmLinkRow& link = entry.links[r];
            link.deviceId = device;
            link.channel = random.bounded(channels);
            link.reserved = 0;
            link.window = random.bounded(9);
            link.preset = random.bounded(3) == 0 ? 0 : 1 + random.bounded(255);
            link.stayTime = 10 + random.bounded(990);
        }
    }
    return record;
}

// The device tree item of `device` in `model`, searched through the groups.
inline QModelIndex deviceIndex(int modelNo, int device)
{
    QStandardItemModel* model = CModelManager::instance()->model(modelNo);
    const QModelIndexList found =
        model->match(model->index(0, 0), ItemRole::Id, device, -1, Qt::MatchExactly | Qt::MatchRecursive);
    for (const QModelIndex& index : found) {
        if (index.data(ItemRole::Kind).toInt() == NodeKind::Device)
            return index;
    }
    return {};
}

// One simulated device, logged in once for the whole program and removed at its end.
class SimulatedDevice
{
public:
    static int id() { return s_device; }

    // Starts and logs in the device on first use; false (and a skip by the caller) when the
    // simulator is not there.
    static bool ensure(QString* error)
    {
        if (s_device > 0)
            return true;
        if (!CDeviceSimulator::Built()) {
            *error = QStringLiteral("devicesim not built");
            return false;
        }
        s_sim = std::make_unique<CDeviceSimulator>();
        CDeviceSimulator::Options options;
        options.channels = 4;
        options.alarmInputs = 2;
        if (!s_sim->Start(options)) {
            *error = s_sim->Output();
            return false;
        }
        // The trees take groups and devices from the facade's load.
        CModelManager::instance();
        CGlobalLogic* facade = CGlobalLogic::instance();
        facade->loadDevices();
        const int device =
            facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), s_sim->Port(), QString(), QStringLiteral("admin"),
                              QStringLiteral("admin"), QStringLiteral("Gate"), 0, true);
        if (device <= 0) {
            *error = QStringLiteral("addDevice answered %1").arg(device);
            return false;
        }
        // Connected once the live tree shows its channels and the record its counts.
        const bool ready = waitUntil(
            [device] {
                Pelk_DeviceInfo info;
                const QModelIndex item = deviceIndex(ModelNo::DeviceTree, device);
                return CGlobalLogic::instance()->getDeviceInfo(device, &info) > 0 && info.AnalogChan == 4
                    && item.isValid() && item.model()->rowCount(item) == 4;
            },
            30000);
        if (!ready) {
            Pelk_DeviceInfo info;
            const int result = CGlobalLogic::instance()->getDeviceInfo(device, &info);
            const QModelIndex item = deviceIndex(ModelNo::DeviceTree, device);
            *error = QStringLiteral("the device did not connect: record %1 analog %2 tree item %3 rows %4")
                         .arg(result)
                         .arg(info.AnalogChan)
                         .arg(item.isValid())
                         .arg(item.isValid() ? item.model()->rowCount(item) : -1);
            return false;
        }
        s_device = device;
        return true;
    }

    // Removes the device and stops the simulator. Suites that use the device call it when they
    // end, so the suites after them in the same program find no "Gate" they did not add.
    static void release()
    {
        if (s_device > 0 && CGlobalLogic::instance())
            CGlobalLogic::instance()->removeDevice(s_device);
        s_device = 0;
        s_sim.reset();
    }

private:
    static inline std::unique_ptr<CDeviceSimulator> s_sim;
    static inline int s_device = 0;
};

// The facade environment that also lets the simulated device go before the facade.
class ArmEnvironment : public AlarmsEnvironment
{
public:
    void TearDown() override
    {
        SimulatedDevice::release();
        AlarmsEnvironment::TearDown();
    }
};

#define REQUIRE_ARM_DEVICE()                                                                                           \
    do {                                                                                                               \
        QString why;                                                                                                   \
        if (!SimulatedDevice::ensure(&why))                                                                            \
            GTEST_SKIP() << why.toStdString();                                                                         \
    } while (0)
