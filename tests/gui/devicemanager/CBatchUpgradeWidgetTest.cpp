// The batch upgrade window over the real library: simulated devices, one that is not connected
// and one that stands still take one firmware file; each row ends with its own result, and
// "Upgrade" comes back when the batch is over. The file's path may hold any characters.
#include "devicemanager/CBatchUpgradeWidget.h"
#include "widgets/CItemProcessbarDelegate.h"

#include "DeviceManagerTestSupport.h"
#include "CDeviceSimulator.h"
#include "Quoril.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Runs batches through CBatchUpgradeWidget and checks each device's row, the toast and the state
// of the Upgrade button. Devices are added through CGlobalLogic and appear in the shared upgrade
// list, whose cells the tests read by device id. A batch needs a file and at least one ticked row;
// the button goes disabled at the start and enabled at the end, which is how the tests know when
// results can be read. Devices that must answer come from a simulator, while those that must fail
// are given a free port where nothing answers.
[[maybe_unused]] const auto* const g_batchUpgradeWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeviceManagerEnvironment);

// Columns of the upgrade list. The tests also use column 0 for the tick box and column 2 for the
// connection status.
constexpr int kProgressColumn = 5;
constexpr int kResultColumn = 6;

// Window and tests share one list model, so a cell read here is what the table shows. The model is
// not owned by the fixture and stays when the window goes.
class BatchUpgradeWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearToast();
        m_list = listOf(ModelNo::UpgradeList);
        m_window = std::make_unique<CBatchUpgradeWidget>(CGlobalLogic::instance(), *listOf(ModelNo::UpgradeList));
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        // The window goes before the devices, so it does not have to follow their removal. The
        // devices have to go as well, since the list outlives the test and the next one ticks
        // every row in it.
        m_window.reset();
        removeAllDevices();
    }

    // Devices of the simulator, added and logged in.
    QList<int> addSimulated(CDeviceSimulator& sim, int count, int firstAddress)
    {
        CDeviceSimulator::Options options;
        options.devices = count;
        options.channels = 1;
        options.records = 0;
        for (int device = 0; device < count; ++device)
            options.extra << QStringLiteral("--address") << QStringLiteral("127.0.0.%1").arg(firstAddress + device);
        if (!sim.Start(options)) {
            ADD_FAILURE() << sim.Output().toStdString();
            return {};
        }
        QList<int> ids;
        for (int device = 0; device < count; ++device) {
            const int id = CGlobalLogic::instance()->addDevice(
                0, 0, QStringLiteral("127.0.0.%1").arg(firstAddress + device), sim.Port(device), QString(),
                QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Sim%1").arg(firstAddress + device), 0,
                true);
            EXPECT_GT(id, 0);
            ids << id;
        }
        // A second loop, so that all devices log in side by side and the waits do not add up. A
        // device that never connects is reported, yet its id is still returned.
        for (int id : ids)
            EXPECT_TRUE(waitUntil([&] { return statusOf(id) == QStringLiteral("Connected"); }, kBudgetMs)) << id;
        return ids;
    }
    QString statusOf(int id) const { return cell(id, 2).data().toString(); }
    // Looks the row up by id at every call, so a test may hold on to ids while rows move. An
    // unknown id gives an invalid index, whose data reads as an empty text or 0; a wait on
    // statusOf therefore simply goes on until the row is there.
    QModelIndex cell(int id, int column) const
    {
        const int row = m_list->rowOf(id);
        return row >= 0 ? m_list->index(row, column) : QModelIndex();
    }
    // Creates the folder if needed and writes a simulator image into it. The local QFile is
    // flushed and closed on return, so the file is complete before the window gets its path. A
    // failed write is recorded, and the path is returned all the same.
    static QString firmware(const QString& folder)
    {
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/firmware.bin");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(CDeviceSimulator::FirmwareImage("V9.9.SIM", 1 << 20)) <= 0)
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    // Upgrades every device in the list and returns when the batch is over. A failed ASSERT ends
    // only this method, not the test that called it.
    void upgradeAll(const QString& path)
    {
        ASSERT_TRUE(m_window->setUpgradeFile(path));
        QTest::mouseClick(m_window->selectAllBox(), Qt::LeftButton);
        QTest::mouseClick(m_window->upgradeButton(), Qt::LeftButton);
        // Shows that the batch really began. After a refused start the button would still be
        // enabled and the wait below would end at once; the toast in the message then tells the
        // reason.
        EXPECT_FALSE(m_window->upgradeButton()->isEnabled()) << toastText().toStdString();
        ASSERT_TRUE(waitUntil([&] { return m_window->upgradeButton()->isEnabled(); }, 4 * kBudgetMs));
    }

    // Not owned: the application's own upgrade list, the same object the window is built on.
    CDeviceListModel* m_list = nullptr;
    std::unique_ptr<CBatchUpgradeWidget> m_window;
    // A new folder for each test, deleted with its contents when the fixture goes.
    QTemporaryDir m_folder;
};

} // namespace

TEST_F(BatchUpgradeWidget, EachDeviceEndsWithItsOwnResultAndUpgradeComesBack)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    const QList<int> devices = addSimulated(sim, 2, 71);
    ASSERT_EQ(devices.size(), 2);
    // The port is free and no simulator is started at this address, so the device stays
    // unconnected throughout.
    const int offline =
        CGlobalLogic::instance()->addDevice(0, 0, QStringLiteral("127.0.1.71"), CDeviceSimulator::FreePort(), QString(),
                                            QStringLiteral("admin"), QString(), QStringLiteral("Away"), 0, true);
    ASSERT_GT(offline, 0);

    upgradeAll(firmware(m_folder.path()));

    for (int id : devices) {
        EXPECT_EQ(cell(id, kProgressColumn).data().toString(), QStringLiteral("Upgrade Success")) << id;
        // The progress cell carries a text and, under its own role, the value the bar is drawn
        // from. Both are checked, as one could be right without the other.
        EXPECT_EQ(cell(id, kProgressColumn).data(ItemRole::UpgradeProgress).toInt(), CItemProcessbarDelegate::kFull)
            << id;
        EXPECT_TRUE(cell(id, kResultColumn).data().toString().isEmpty());
    }
    EXPECT_EQ(cell(offline, kProgressColumn).data().toString(), QStringLiteral("Upgrade Failed"));
    EXPECT_EQ(cell(offline, kProgressColumn).data(ItemRole::UpgradeProgress).toInt(), CItemProcessbarDelegate::kFailed);
    EXPECT_EQ(cell(offline, kResultColumn).data().toString(), QStringLiteral("Device is not connected"));
    // The toast holds only the last message, and which device ends last is not fixed, so any of
    // the three will do. The prefix Sim7 covers both Sim71 and Sim72.
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("Device: Sim7"))
                || toastText().startsWith(QStringLiteral("Device: Away (127.0.1.71)")))
        << toastText().toStdString();
}

// A device that takes the file and then stands still ends as failed with "Timeout", and the
// devices behind it in the batch are upgraded.
TEST_F(BatchUpgradeWidget, ADeviceThatStandsStillFailsWithTimeoutAndTheBatchGoesOn)
{
    REQUIRE_SIMULATOR();
    // The stall is ordered from a whole simulator, so the device that hangs needs one of its own,
    // apart from the healthy two.
    CDeviceSimulator stalled;
    const QList<int> first = addSimulated(stalled, 1, 61);
    ASSERT_EQ(first.size(), 1);
    ASSERT_EQ(stalled.Control(QStringLiteral("upgrade stall")), QStringLiteral("ok"));
    CDeviceSimulator healthy;
    const QList<int> behind = addSimulated(healthy, 2, 62);
    ASSERT_EQ(behind.size(), 2);
    // Seconds in place of the SDK's minutes, still far more than a healthy device's step takes.
    Quoril_SetUpgradeStallTime(5);
    // Runs on every way out, a failed ASSERT included, so the short stall time does not reach
    // later tests.
    const auto restore = qScopeGuard([] { Quoril_SetUpgradeStallTime(0); });

    ASSERT_TRUE(m_window->setUpgradeFile(firmware(m_folder.path())));
    QTest::mouseClick(m_window->selectAllBox(), Qt::LeftButton);
    // The order matters: the stalled device must stand in front, or the others could be done
    // before it hangs and the test would prove nothing about going on.
    ASSERT_EQ(m_list->checkedIds(), first + behind);
    QTest::mouseClick(m_window->upgradeButton(), Qt::LeftButton);
    ASSERT_FALSE(m_window->upgradeButton()->isEnabled()) << toastText().toStdString();
    // Written out here instead of calling upgradeAll, so that the order can be checked before the
    // start and a timeout can tell where the first device stands.
    ASSERT_TRUE(waitUntil([&] { return m_window->upgradeButton()->isEnabled(); }, 4 * kBudgetMs))
        << "the batch is held at " << cell(first[0], kProgressColumn).data().toString().toStdString();

    EXPECT_EQ(cell(first[0], kProgressColumn).data().toString(), QStringLiteral("Upgrade Failed"));
    EXPECT_EQ(cell(first[0], kProgressColumn).data(ItemRole::UpgradeProgress).toInt(),
              CItemProcessbarDelegate::kFailed);
    EXPECT_EQ(cell(first[0], kResultColumn).data().toString(), QStringLiteral("Timeout"));
    for (int id : behind) {
        EXPECT_EQ(cell(id, kProgressColumn).data().toString(), QStringLiteral("Upgrade Success"))
            << id << " " << cell(id, kResultColumn).data().toString().toStdString();
        EXPECT_TRUE(cell(id, kResultColumn).data().toString().isEmpty()) << id;
    }
}

TEST_F(BatchUpgradeWidget, AFileUnderAPathWithMultiByteCharactersUpgrades)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    const QList<int> devices = addSimulated(sim, 1, 81);
    ASSERT_EQ(devices.size(), 1);
    // The folder name has six characters in twelve bytes: two of three bytes, a space, and two
    // accented letters around a plain one. A path cut by character count or turned into a narrower
    // encoding would not open.
    upgradeAll(firmware(m_folder.path() + QStringLiteral("/\u56fa\u4ef6 \u00e9t\u00e9")));
    EXPECT_EQ(cell(devices[0], kProgressColumn).data().toString(), QStringLiteral("Upgrade Success"))
        << cell(devices[0], kResultColumn).data().toString().toStdString();
    // With a single device in the batch the last toast is known in full, so it is compared whole.
    EXPECT_EQ(toastText(), QStringLiteral("Device: Sim81 (127.0.0.81) Upgrade Success"));
}

TEST_F(BatchUpgradeWidget, MissingFileNoTickedDeviceOrALongPathAreRefused)
{
    const int id =
        CGlobalLogic::instance()->addDevice(0, 0, QStringLiteral("127.0.1.91"), CDeviceSimulator::FreePort(), QString(),
                                            QStringLiteral("admin"), QString(), QStringLiteral("Idle"), 0, true);
    ASSERT_GT(id, 0);
    // File and tick are both missing here, and the message is about the file: that check comes
    // first.
    QTest::mouseClick(m_window->upgradeButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("Please select one upgrade file"));

    // The test writes no file at this path. The start is refused for want of a ticked device
    // before the file would be needed.
    ASSERT_TRUE(m_window->setUpgradeFile(QStringLiteral("/tmp/firmware.bin")));
    QTest::mouseClick(m_window->upgradeButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("Please select one device"));
    EXPECT_TRUE(m_window->upgradeButton()->isEnabled());

    // A slash and 86 characters of three bytes: 259 bytes, over the 256 the library takes.
    EXPECT_FALSE(m_window->setUpgradeFile(QStringLiteral("/") + QString(86, QChar(0x76D1))));
    EXPECT_EQ(toastText(), QStringLiteral("The upgrade file path is too long!"));
    EXPECT_EQ(m_window->upgradeFile(), QStringLiteral("/tmp/firmware.bin"));

    // "Select All" ticks and unticks every row.
    QTest::mouseClick(m_window->selectAllBox(), Qt::LeftButton);
    EXPECT_EQ(cell(id, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    QTest::mouseClick(m_window->selectAllBox(), Qt::LeftButton);
    EXPECT_EQ(cell(id, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
}

// A box ticked by a click in the table sends that device alone to the upgrade, and its result
// comes back to its row; the rows around it stay as they were.
TEST_F(BatchUpgradeWidget, TheBoxTickedInTheTableSendsThatDeviceAloneAndItsRowGetsTheResult)
{
    QList<int> ids;
    for (int i = 0; i < 3; ++i) {
        const int id = CGlobalLogic::instance()->addDevice(
            0, 0, QStringLiteral("127.0.1.%1").arg(101 + i), CDeviceSimulator::FreePort(), QString(),
            QStringLiteral("admin"), QString(), QStringLiteral("Row %1").arg(i), 0, true);
        ASSERT_GT(id, 0);
        ids << id;
    }
    // The middle row, so that a result put one row too high or too low would show on a neighbour.
    const int picked = ids[1];
    QTableView* table = m_window->table();
    // A cell scrolled out of view has no place in the viewport that a click could reach, so it is
    // brought in before its rectangle is taken.
    table->scrollTo(cell(picked, 0));
    const QRect box = table->visualRect(cell(picked, 0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    ASSERT_EQ(cell(picked, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    // The window starts the batch from the ticked ids, so this is checked apart from the tick
    // drawn in the cell.
    ASSERT_EQ(m_list->checkedIds(), QList<int>{picked});

    ASSERT_TRUE(m_window->setUpgradeFile(firmware(m_folder.path())));
    QTest::mouseClick(m_window->upgradeButton(), Qt::LeftButton);
    EXPECT_FALSE(m_window->upgradeButton()->isEnabled()) << toastText().toStdString();
    // Nobody answers at the device's address: its upgrade fails, the batch ends.
    ASSERT_TRUE(waitUntil([&] { return m_window->upgradeButton()->isEnabled(); }, 4 * kBudgetMs));
    EXPECT_EQ(cell(picked, kProgressColumn).data().toString(), QStringLiteral("Upgrade Failed"));
    EXPECT_EQ(cell(picked, kResultColumn).data().toString(), QStringLiteral("Device is not connected"));
    for (int id : {ids[0], ids[2]}) {
        // Not merely empty but invalid: no progress was ever set for these rows.
        EXPECT_FALSE(cell(id, kProgressColumn).data().isValid()) << id;
        EXPECT_TRUE(cell(id, kResultColumn).data().toString().isEmpty()) << id;
        EXPECT_EQ(cell(id, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked) << id;
    }
}

TEST_F(BatchUpgradeWidget, AReportForADeviceWithoutARowChangesNothing)
{
    const int rows = m_list->rowCount();
    // Calls the slot directly with an id that no row has. It must neither add a row nor raise a
    // toast naming an unknown device.
    m_window->onUpdateDeviceBatchUpgradeProgress(424242, 0, 0, 50, 5, 0);
    EXPECT_EQ(m_list->rowCount(), rows);
    EXPECT_TRUE(toastText().isEmpty());
}

// Should the library's end-of-batch report get lost, the last device's own end still brings
// "Upgrade" back.
TEST_F(BatchUpgradeWidget, UpgradeComesBackOnceEveryDeviceHasEndedWithoutTheEndReport)
{
    const int id =
        CGlobalLogic::instance()->addDevice(0, 0, QStringLiteral("127.0.1.92"), CDeviceSimulator::FreePort(), QString(),
                                            QStringLiteral("admin"), QString(), QStringLiteral("Lost"), 0, true);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(m_window->setUpgradeFile(firmware(m_folder.path())));
    QTest::mouseClick(m_window->selectAllBox(), Qt::LeftButton);
    QTest::mouseClick(m_window->upgradeButton(), Qt::LeftButton);
    ASSERT_FALSE(m_window->upgradeButton()->isEnabled());
    // From here the window hears only what the test tells it.
    QObject::disconnect(CGlobalLogic::instance(), &CGlobalLogic::updateDeviceBatchUpgradeProgress, m_window.get(),
                        nullptr);
    // Progress alone does not end the device, so the button stays disabled. The next call, with 0,
    // 0 and -1 at the end, counts as its failure, and as it is the only device in the batch, the
    // batch ends with it.
    m_window->onUpdateDeviceBatchUpgradeProgress(id, 0, 0, 30, 5, 0);
    EXPECT_FALSE(m_window->upgradeButton()->isEnabled());
    m_window->onUpdateDeviceBatchUpgradeProgress(id, 0, 0, 0, 0, -1);
    EXPECT_TRUE(m_window->upgradeButton()->isEnabled());
    EXPECT_EQ(cell(id, kResultColumn).data().toString(), QStringLiteral("Device is not connected"));
}

// The firmware transfer speaks the maker's protocol alone. In a list of several vendors only the
// maker's device gets a box ("Select All" ticks it alone) and goes to the upgrade; the others say
// why they cannot, and keep saying it after the batch.
TEST_F(BatchUpgradeWidget, OnlyTheMakersDevicesAreOfferedTheOthersShowWhyNot)
{
    struct Case {
        int vendor;
        const char* address;
    };
    // The ids are gathered in the same order, so cases[i] and ids[i] are the same device in the
    // loops below. Vendor 0 is the one that can be upgraded.
    const Case cases[] = {{0, "127.0.2.10"}, {1, "127.0.2.11"}, {2, "127.0.2.12"}, {3, "127.0.2.13"}};
    QList<int> ids;
    for (const Case& c : cases) {
        const int id = CGlobalLogic::instance()->addDevice(
            0, 0, QString::fromLatin1(c.address), CDeviceSimulator::FreePort(), QString(), QStringLiteral("admin"),
            QString(), QStringLiteral("Vendor%1").arg(c.vendor), c.vendor, true);
        ASSERT_GT(id, 0) << c.vendor;
        ids << id;
    }
    const QString notSupported = CGlobalLogic::getErrorText(PELK_ERR_NOT_SUPPORTED);
    ASSERT_TRUE(m_window->setUpgradeFile(firmware(m_folder.path())));
    QTest::mouseClick(m_window->selectAllBox(), Qt::LeftButton);
    for (int i = 0; i < ids.size(); ++i) {
        const QModelIndex box = cell(ids[i], 0);
        const bool maker = cases[i].vendor == 0;
        EXPECT_EQ(box.flags().testFlag(Qt::ItemIsUserCheckable), maker) << cases[i].vendor;
        // Without a box the role has no value at all. The state below then reads as 0, which
        // equals Unchecked, so this line is what tells a missing box from an empty one.
        EXPECT_EQ(box.data(Qt::CheckStateRole).isValid(), maker) << cases[i].vendor;
        EXPECT_EQ(box.data(Qt::CheckStateRole).toInt(), maker ? Qt::Checked : Qt::Unchecked) << cases[i].vendor;
        // Checked before the batch starts: the reason stands in the row from the beginning and is
        // not a result of the upgrade.
        EXPECT_EQ(cell(ids[i], kResultColumn).data().toString(), maker ? QString() : notSupported) << cases[i].vendor;
    }

    // Select All ticked vendor 0 alone, so this is a batch of one, and it ends as failed because
    // nothing answers at its port.
    QTest::mouseClick(m_window->upgradeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return m_window->upgradeButton()->isEnabled(); }, 4 * kBudgetMs));
    EXPECT_EQ(cell(ids[0], kResultColumn).data().toString(), QStringLiteral("Device is not connected"));
    // Starts at 1 to skip vendor 0. The others must show no progress and still give their reason,
    // so starting a batch may not clear the result of rows that take no part in it.
    for (int i = 1; i < ids.size(); ++i) {
        EXPECT_TRUE(cell(ids[i], kProgressColumn).data().toString().isEmpty()) << cases[i].vendor;
        EXPECT_EQ(cell(ids[i], kResultColumn).data().toString(), notSupported) << cases[i].vendor;
    }
}
