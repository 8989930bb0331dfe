// The shared models over the real library: a local operator is logged in inside a throw-away
// base folder, devices are added through the facade (and log in to simulated devices), so the
// models read real records; events no peer produces here are emitted on the facade.
#include "widgets/CAlarmListModel.h"
#include "widgets/CDeviceListModel.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CLanSearchModel.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"

#include "ground/CAppSettings.h"
#include "ground/CGlobalData.h"
#include "ground/CGlobalLogic.h"
#include "ground/CSkin.h"
#include "ground/FieldText.h"

#include "../ground/FacadeTestSupport.h"
#include "CDeviceSimulator.h"
#include "CTempBaseFolder.h"
#include "WaitUntil.h"

#include "Quoril.h"

#include <QDir>
#include <QImage>
#include <QMap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace {

constexpr int kBudgetMs = 30000;

// Icons of the fixture skin: one solid colour each, so an item's icon tells which file it is.
const std::map<QString, QColor>& iconColours()
{
    static const std::map<QString, QColor> colours{
        {QStringLiteral("Group"), QColor(10, 10, 10)},
        {QStringLiteral("DVR_Disconnected"), QColor(200, 0, 0)},
        {QStringLiteral("DVR_Connected"), QColor(0, 200, 0)},
        {QStringLiteral("IPC_Disconnected"), QColor(200, 0, 200)},
        {QStringLiteral("IPC_Connected"), QColor(0, 0, 200)},
        {QStringLiteral("IPC_RealPlayed"), QColor(0, 200, 200)},
        {QStringLiteral("Channel_Disconnected"), QColor(200, 200, 0)},
        {QStringLiteral("Channel_Connected"), QColor(100, 100, 100)},
        {QStringLiteral("View"), QColor(250, 250, 250)},
    };
    return colours;
}

QString iconName(const QStandardItem* item)
{
    const QImage image = item->icon().pixmap(8, 8).toImage();
    if (image.isNull())
        return QStringLiteral("none");
    const QColor colour = image.pixelColor(4, 4);
    for (const auto& [name, expected] : iconColours()) {
        if (expected == colour)
            return name;
    }
    return QStringLiteral("?");
}

class ModelEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(s_base->IsValid());
        const QString icons = s_base->FilePath(QStringLiteral("program/skin/test/icons"));
        ASSERT_TRUE(QDir().mkpath(icons));
        for (const auto& [name, colour] : iconColours()) {
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(colour);
            ASSERT_TRUE(image.save(icons + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
        loadSkin(s_base->FilePath(QStringLiteral("program")), QStringLiteral("test"));

        CGlobalLogic* facade = CGlobalLogic::instance();
        ASSERT_NE(facade, nullptr);
        ASSERT_EQ(facade->userLogin(QStringLiteral("admin"), QStringLiteral("tovek"), 0, QString()), 1);
        ASSERT_TRUE(
            waitUntil([] { return logRows("operateLogInfo", QStringLiteral("SubLogType = 1")) >= 1; }, kBudgetMs));
        CModelManager::instance();
        // As the shell does after the login: the stored groups (the default one) and devices.
        facade->loadDevices();
    }
    void TearDown() override
    {
        CModelManager::destroyInstance();
        CGlobalLogic::destroyInstance();
        s_base.reset();
    }

private:
    static inline std::unique_ptr<CTempBaseFolder> s_base = std::make_unique<CTempBaseFolder>();
};

[[maybe_unused]] const auto* const g_modelManagerEnvironment =
    ::testing::AddGlobalTestEnvironment(new ModelEnvironment);

// The client keeps one device per address: each simulator gets a loopback address of its own.
CDeviceSimulator::Options simOptions(const char* address, int deviceType, int analog, int digital)
{
    CDeviceSimulator::Options options;
    options.channels = analog;
    options.digitalChannels = digital;
    options.records = 0;
    options.extra = {QStringLiteral("--device-type"), QString::number(deviceType), QStringLiteral("--address"),
                     QString::fromLatin1(address)};
    return options;
}

// One line per tree: "group{device;device}" with groups in row order and devices sorted
// (devices of trees 2 and 3 come in the order they connect). A device is "name/icon", then
// its channel rows as one character each: '.' idle, '>' playing (icon, role and stream agree).
QString describe(const QStandardItemModel* model)
{
    QStringList groups;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QStandardItem* group = model->item(row);
        QStringList devices;
        for (int d = 0; d < group->rowCount(); ++d) {
            const QStandardItem* device = group->child(d);
            QString line = device->text() + QLatin1Char('/') + iconName(device);
            if (device->data(ItemRole::Playing).toInt() == 1)
                line += QLatin1Char('>');
            if (device->rowCount() > 0) {
                line += QLatin1Char('(');
                for (int c = 0; c < device->rowCount(); ++c) {
                    const QStandardItem* channel = device->child(c);
                    const bool playing = channel->data(ItemRole::Playing).toInt() == 1;
                    const bool consistent = playing == (iconName(channel) == QLatin1String("Channel_Connected"))
                        && (playing || channel->data(ItemRole::Stream).toInt() == 2
                            || !channel->data(ItemRole::Stream).isValid())
                        && channel->data(ItemRole::Id).toInt() == c;
                    line += !consistent ? QLatin1Char('?') : playing ? QLatin1Char('>') : QLatin1Char('.');
                }
                line += QLatin1Char(')');
            }
            devices << line;
        }
        std::sort(devices.begin(), devices.end());
        groups << group->text() + QLatin1Char('{') + devices.join(QLatin1Char(';')) + QLatin1Char('}');
    }
    return groups.join(QStringLiteral(" | "));
}

// A device of a vendor, added on an address of its own into a group.
struct GroupedDevice {
    QString name;
    const char* address;
    int group;
    int vendor;
};

class ModelManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_facade = CGlobalLogic::instance();
        m_manager = CModelManager::instance();
        ASSERT_NE(m_facade, nullptr);
    }
    // A logged-in device's removal waits for its logout, which a busy machine may not answer
    // within the library's limit: the device is then removed by a later try. Left in the list,
    // it would show in the trees of the next test.
    void TearDown() override
    {
        for (int device : m_devices)
            EXPECT_TRUE(removeDeviceAndWait(device)) << device;
    }

    QStandardItemModel* tree(int number) const { return m_manager->model(number); }

    int addDevice(const QString& name, const char* address, int port, int group = 0,
                  const QString& password = QStringLiteral("admin"))
    {
        const int id = m_facade->addDevice(group, 0, QString::fromLatin1(address), port, QString(),
                                           QStringLiteral("admin"), password, name, 0, true);
        if (id > 0)
            m_devices << id;
        return id;
    }
    // A device of its vendor in its group, at a port where nobody listens; its id joins `ids`.
    int addGrouped(const GroupedDevice& d, std::vector<int>& ids)
    {
        const int id = m_facade->addDevice(d.group, 0, QString::fromLatin1(d.address), CDeviceSimulator::FreePort(),
                                           QString(), QStringLiteral("admin"), QString(), d.name, d.vendor, true);
        if (id > 0) {
            m_devices << id;
            ids.push_back(id);
        }
        return id;
    }
    void removeDevice(int id)
    {
        m_devices.removeAll(id);
        EXPECT_TRUE(removeDeviceAndWait(id)) << id;
    }
    bool connected(int id) const
    {
        const QStandardItem* item = m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id);
        return item && item->data(ItemRole::Connected).toInt() == 1;
    }
    // Connected, and the record read after the login is in the trees.
    bool settled(int id) const
    {
        const QStandardItem* item = m_manager->trees()->findDeviceItem(ModelNo::DeviceOnlyTree, id);
        return connected(id) && item && item->data(ItemRole::TreeDeviceType).isValid();
    }

    CGlobalLogic* m_facade = nullptr;
    CModelManager* m_manager = nullptr;
    QList<int> m_devices;
};

} // namespace

TEST_F(ModelManager, ModelNumbersAndLookupsOutsideTheirModelsGiveNull)
{
    EXPECT_EQ(m_manager->model(-1), nullptr);
    EXPECT_EQ(m_manager->model(12), nullptr);
    for (int number = 0; number < ModelNo::Count; ++number) {
        const bool list = number == ModelNo::AddedDeviceList || number == ModelNo::UpgradeList;
        EXPECT_NE(list ? static_cast<QAbstractItemModel*>(m_manager->deviceList(number))
                       : static_cast<QAbstractItemModel*>(m_manager->model(number)),
                  nullptr)
            << number;
    }
    for (int number : {5, 7, 8, 9, 10, 12, -1}) {
        EXPECT_EQ(m_manager->trees()->findGroupItem(number, 0), nullptr) << number;
        EXPECT_EQ(m_manager->trees()->findDeviceItem(number, 1), nullptr) << number;
        EXPECT_EQ(m_manager->trees()->findChannelItem(number, 1, 0, NodeKind::Channel), nullptr) << number;
    }
    EXPECT_EQ(m_manager->trees()->findGroupItem(ModelNo::DeviceTree, 0)->text(), QStringLiteral("Default Group"));

    // The library offers other vendors than its own: the search list names the vendor.
    const bool vendorColumn = (m_facade->getVendorCap() & ~1) != 0;
    QStandardItemModel* lan = m_manager->model(ModelNo::LanSearchList);
    EXPECT_EQ(lan->columnCount(), vendorColumn ? 6 : 5);
    EXPECT_EQ(m_manager->lanSearch()->groupColumn(), lan->columnCount() - 1);
    EXPECT_EQ(lan->headerData(m_manager->lanSearch()->groupColumn(), Qt::Horizontal).toString(),
              QStringLiteral("Group"));
    EXPECT_EQ(lan->headerData(2, Qt::Horizontal).toString(), QStringLiteral("CloudID"));
    QStandardItemModel* tours = m_manager->model(ModelNo::TourPlanList);
    EXPECT_EQ(tours->columnCount(), 3);
    EXPECT_EQ(tours->rowCount(), 0);
}

// Trees 0-4 through a device's life: a camera, a recorder of device type 3 with a digital
// channel and one of type 3 with none, against three simulators.
TEST_F(ModelManager, TreesFollowAddConnectPlayStopDisconnectRegroupAndRemove)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator cam, nvr, dvr;
    ASSERT_TRUE(cam.Start(simOptions("127.0.0.11", 2, 1, 0))) << cam.Output().toStdString();
    ASSERT_TRUE(nvr.Start(simOptions("127.0.0.12", 3, 2, 1))) << nvr.Output().toStdString();
    ASSERT_TRUE(dvr.Start(simOptions("127.0.0.13", 3, 2, 0))) << dvr.Output().toStdString();
    const int north = m_facade->addGroup(QStringLiteral("North"));
    ASSERT_GT(north, 0);

    // Added devices are not logged in yet: their records carry the new record's camera type.
    const int camId = addDevice(QStringLiteral("Cam"), "127.0.0.11", cam.Port());
    const int nvrId = addDevice(QStringLiteral("Nvr"), "127.0.0.12", nvr.Port());
    const int dvrId = addDevice(QStringLiteral("Dvr"), "127.0.0.13", dvr.Port());
    ASSERT_GT(camId, 0);
    ASSERT_GT(nvrId, 0);
    ASSERT_GT(dvrId, 0);

    struct Step {
        const char* name;
        std::function<void()> act;
        std::array<const char*, 5> trees;
    };
    const std::vector<Step> steps{
        {"add",
         [] {},
         {"Default Group{Cam/IPC_Disconnected;Dvr/IPC_Disconnected;Nvr/IPC_Disconnected} | North{}",
          "Default Group{Cam/IPC_Disconnected;Dvr/IPC_Disconnected;Nvr/IPC_Disconnected} | North{}",
          "Default Group{} | North{}", "Default Group{} | North{}",
          "Default Group{Cam/IPC_Disconnected;Dvr/IPC_Disconnected;Nvr/IPC_Disconnected} | North{}"}},
        {"connect",
         [&] { ASSERT_TRUE(waitUntil([&] { return settled(camId) && settled(nvrId) && settled(dvrId); }, kBudgetMs)); },
         {"Default Group{Cam/IPC_Connected;Dvr/DVR_Connected(..);Nvr/DVR_Connected(...)} | North{}",
          "Default Group{Cam/IPC_Connected;Dvr/DVR_Connected(..);Nvr/DVR_Connected(...)} | North{}",
          "Default Group{Nvr/DVR_Connected} | North{}",
          "Default Group{Cam/IPC_Connected;Dvr/DVR_Connected(..);Nvr/DVR_Connected(..)} | North{}",
          "Default Group{Cam/IPC_Connected;Dvr/DVR_Connected;Nvr/DVR_Connected} | North{}"}},
        {"play",
         [&] {
             emit m_facade->realPlayStarted(nvrId, 2, 1);
             emit m_facade->realPlayStarted(camId, 0, 0);
             emit m_facade->realPlayStarted(dvrId, 5, 0); // no such channel row
         },
         {"Default Group{Cam/IPC_RealPlayed>;Dvr/DVR_Connected(..);Nvr/DVR_Connected(..>)} | North{}",
          "Default Group{Cam/IPC_RealPlayed>;Dvr/DVR_Connected(..);Nvr/DVR_Connected(..>)} | North{}",
          "Default Group{Nvr/DVR_Connected} | North{}",
          "Default Group{Cam/IPC_Connected;Dvr/DVR_Connected(..);Nvr/DVR_Connected(..)} | North{}",
          "Default Group{Cam/IPC_Connected;Dvr/DVR_Connected;Nvr/DVR_Connected} | North{}"}},
        {"stop",
         [&] {
             emit m_facade->realPlayStoped(nvrId, 2);
             emit m_facade->realPlayStoped(camId, 0);
             emit m_facade->realPlayStoped(dvrId, 7);
         },
         {"Default Group{Cam/IPC_Connected;Dvr/DVR_Connected(..);Nvr/DVR_Connected(...)} | North{}",
          "Default Group{Cam/IPC_Connected;Dvr/DVR_Connected(..);Nvr/DVR_Connected(...)} | North{}",
          "Default Group{Nvr/DVR_Connected} | North{}",
          "Default Group{Cam/IPC_Connected;Dvr/DVR_Connected(..);Nvr/DVR_Connected(..)} | North{}",
          "Default Group{Cam/IPC_Connected;Dvr/DVR_Connected;Nvr/DVR_Connected} | North{}"}},
        {"disconnect",
         [&] {
             for (int id : {camId, nvrId, dvrId})
                 emit m_facade->deviceDisconected(id);
         },
         {"Default Group{Cam/IPC_Disconnected;Dvr/DVR_Disconnected;Nvr/DVR_Disconnected} | North{}",
          "Default Group{Cam/IPC_Disconnected;Dvr/DVR_Disconnected(..);Nvr/DVR_Disconnected(...)} | North{}",
          "Default Group{Nvr/DVR_Disconnected} | North{}",
          "Default Group{Cam/IPC_Disconnected;Dvr/DVR_Disconnected(..);Nvr/DVR_Disconnected(..)} | North{}",
          "Default Group{Cam/IPC_Disconnected;Dvr/DVR_Disconnected;Nvr/DVR_Disconnected} | North{}"}},
        {"rename into another group",
         [&] {
             Pelk_DeviceInfo record;
             ASSERT_EQ(m_facade->getDeviceInfo(nvrId, &record), 1);
             FieldText::copy(QStringLiteral("Nvr2"), record.Name);
             record.GroupID = north;
             ASSERT_GE(m_facade->editDevice(nvrId, &record), 0);
             ASSERT_TRUE(waitUntil(
                 [&] { return m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, nvrId)->text() == "Nvr2"; },
                 kBudgetMs));
         },
         {"Default Group{Cam/IPC_Disconnected;Dvr/DVR_Disconnected} | North{Nvr2/DVR_Disconnected}",
          "Default Group{Cam/IPC_Disconnected;Dvr/DVR_Disconnected(..)} | North{Nvr2/DVR_Disconnected(...)}",
          "Default Group{} | North{Nvr2/DVR_Disconnected}",
          "Default Group{Cam/IPC_Disconnected;Dvr/DVR_Disconnected(..)} | North{Nvr2/DVR_Disconnected(..)}",
          "Default Group{Cam/IPC_Disconnected;Dvr/DVR_Disconnected} | North{Nvr2/DVR_Disconnected}"}},
        {"remove",
         [&] {
             removeDevice(nvrId);
             removeDevice(camId);
         },
         {"Default Group{Dvr/DVR_Disconnected} | North{}", "Default Group{Dvr/DVR_Disconnected(..)} | North{}",
          "Default Group{} | North{}", "Default Group{Dvr/DVR_Disconnected(..)} | North{}",
          "Default Group{Dvr/DVR_Disconnected} | North{}"}},
    };
    for (const Step& step : steps) {
        step.act();
        if (::testing::Test::HasFatalFailure())
            return;
        for (int number = 0; number < 5; ++number)
            EXPECT_EQ(describe(tree(number)), QString::fromLatin1(step.trees[number]))
                << step.name << ", tree " << number;
    }
    for (int number = 0; number < 5; ++number) {
        EXPECT_EQ(m_manager->trees()->findDeviceItem(number, nvrId), nullptr);
        EXPECT_EQ(m_manager->trees()->findDeviceItem(number, camId), nullptr);
    }
    EXPECT_EQ(CGlobalData::instance()->findDeviceState(camId), nullptr);
    ASSERT_NE(CGlobalData::instance()->findDeviceState(dvrId), nullptr);

    // The single-channel camera's own item stands for any channel.
    m_facade->removeGroup(north);
    EXPECT_EQ(m_manager->trees()->findGroupItem(ModelNo::CheckTree, north), nullptr);
}

TEST_F(ModelManager, ADroppedDeviceLosesTreeZeroChannelsUntilItLogsInAgain)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(simOptions("127.0.0.21", 1, 4, 0))) << sim.Output().toStdString();
    const int id = addDevice(QStringLiteral("Recorder"), "127.0.0.21", sim.Port());
    ASSERT_GT(id, 0);
    QStandardItem* inTree0 = m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id);
    QStandardItem* inTree1 = m_manager->trees()->findDeviceItem(ModelNo::CheckTree, id);
    ASSERT_TRUE(inTree0 && inTree1);
    ASSERT_TRUE(waitUntil([&] { return connected(id) && inTree0->rowCount() == 4; }, kBudgetMs));
    EXPECT_EQ(iconName(inTree0), QStringLiteral("DVR_Connected"));
    EXPECT_EQ(m_manager->trees()->findChannelItem(ModelNo::DeviceTree, id, 3, NodeKind::Channel), inTree0->child(3));
    EXPECT_EQ(m_manager->trees()->findChannelItem(ModelNo::DeviceTree, id, 4, NodeKind::Channel), nullptr);
    // Channels 2 and 4 ticked in the check tree, for a record search.
    ASSERT_EQ(inTree1->rowCount(), 4);
    inTree1->child(1)->setCheckState(Qt::Checked);
    inTree1->child(3)->setCheckState(Qt::Checked);
    const auto ticks = [&] {
        QList<int> ticked;
        for (int row = 0; row < inTree1->rowCount(); ++row)
            if (inTree1->child(row)->checkState() == Qt::Checked)
                ticked << row;
        return ticked;
    };

    // Logins are refused until the lost connection has been seen: a quick relogin could turn
    // the device back before a poll saw it offline. The refusal is one the library retries.
    ASSERT_EQ(sim.Control(QStringLiteral("refuse -11307")), QStringLiteral("ok"));
    ASSERT_EQ(sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([&] { return !connected(id); }, kBudgetMs));
    EXPECT_EQ(inTree0->rowCount(), 0);
    EXPECT_EQ(iconName(inTree0), QStringLiteral("DVR_Disconnected"));
    EXPECT_EQ(inTree1->rowCount(), 4); // the check tree keeps its channels

    // The library logs the device in again by itself.
    ASSERT_EQ(sim.Control(QStringLiteral("refuse 0")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([&] { return connected(id) && inTree0->rowCount() == 4; }, kBudgetMs));
    EXPECT_EQ(iconName(inTree0), QStringLiteral("DVR_Connected"));
    EXPECT_EQ(inTree1->rowCount(), 4);
    EXPECT_EQ(ticks(), (QList<int>{1, 3})) << "the ticks of the check tree survive the drop and the return";
}

// After a drop the channel rows are made anew at the login: they take the device's channel
// names again, not the numbered names a row starts with.
TEST_F(ModelManager, AReconnectedDeviceShowsItsChannelNamesAgain)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(simOptions("127.0.0.23", 1, 4, 0))) << sim.Output().toStdString();
    const int id = addDevice(QStringLiteral("Named"), "127.0.0.23", sim.Port());
    ASSERT_GT(id, 0);
    QStandardItem* inTree0 = m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id);
    ASSERT_NE(inTree0, nullptr);
    const auto named = [&] {
        if (!connected(id) || inTree0->rowCount() != 4)
            return false;
        for (int c = 0; c < 4; ++c)
            if (inTree0->child(c)->text() != QStringLiteral("CAM%1").arg(c + 1))
                return false;
        return true;
    };
    ASSERT_TRUE(waitUntil(named, kBudgetMs)) << inTree0->rowCount();

    // A drop seen before the login comes back, and one the library logs in again at once.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        QSignalSpy lost(m_facade, &CGlobalLogic::deviceDisconected);
        if (refused) {
            ASSERT_EQ(sim.Control(QStringLiteral("refuse -11307")), QStringLiteral("ok"));
        }
        ASSERT_EQ(sim.Control(QStringLiteral("drop")), QStringLiteral("ok"));
        ASSERT_TRUE(waitUntil([&] { return lost.count() > 0; }, kBudgetMs));
        ASSERT_EQ(sim.Control(QStringLiteral("refuse 0")), QStringLiteral("ok"));
        EXPECT_TRUE(waitUntil(named, kBudgetMs))
            << (inTree0->rowCount() > 0 ? inTree0->child(0)->text().toStdString() : std::string("no rows"));
        EXPECT_EQ(m_manager->trees()->channelName(id, 3), QStringLiteral("CAM4"));
    }
}

TEST_F(ModelManager, CheckMarksSpreadDownAndUpAndSurviveOtherChanges)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(simOptions("127.0.0.31", 1, 4, 0))) << sim.Output().toStdString();
    const int group = m_facade->addGroup(QStringLiteral("Marks"));
    ASSERT_GT(group, 0);
    const int id = addDevice(QStringLiteral("Marked"), "127.0.0.31", sim.Port(), group);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitUntil(
        [&] { return settled(id) && m_manager->trees()->findDeviceItem(ModelNo::CheckTree, id)->rowCount() == 4; },
        kBudgetMs));
    QStandardItem* groupItem = m_manager->trees()->findGroupItem(ModelNo::CheckTree, group);
    QStandardItem* device = m_manager->trees()->findDeviceItem(ModelNo::CheckTree, id);
    const auto marks = [&] {
        QString out;
        for (int c = 0; c < device->rowCount(); ++c)
            out += device->child(c)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('-');
        return out;
    };

    groupItem->setCheckState(Qt::Checked);
    EXPECT_EQ(device->checkState(), Qt::Checked);
    EXPECT_EQ(marks(), QStringLiteral("xxxx"));
    groupItem->setCheckState(Qt::Unchecked);
    EXPECT_EQ(device->checkState(), Qt::Unchecked);
    EXPECT_EQ(marks(), QStringLiteral("----"));

    // The last channel checked checks its device; the device's mark leaves its group's alone.
    for (int c = 0; c < 3; ++c)
        device->child(c)->setCheckState(Qt::Checked);
    EXPECT_EQ(device->checkState(), Qt::Unchecked);
    device->child(3)->setCheckState(Qt::Checked);
    EXPECT_EQ(device->checkState(), Qt::Checked);
    EXPECT_EQ(groupItem->checkState(), Qt::Unchecked);
    // Mixed channels leave the device as it was; the last one unchecked unchecks it.
    device->child(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(device->checkState(), Qt::Checked);
    EXPECT_EQ(marks(), QStringLiteral("-xxx"));
    for (int c = 1; c < 4; ++c)
        device->child(c)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(device->checkState(), Qt::Unchecked);

    // A rename, a lost connection and a play mark are no check changes: the marks stay.
    device->child(1)->setCheckState(Qt::Checked);
    device->child(2)->setCheckState(Qt::Checked);
    Pelk_DeviceInfo record;
    ASSERT_EQ(m_facade->getDeviceInfo(id, &record), 1);
    FieldText::copy(QStringLiteral("Marked again"), record.Name);
    ASSERT_GE(m_facade->editDevice(id, &record), 0);
    ASSERT_TRUE(waitUntil([&] { return device->text() == QLatin1String("Marked again"); }, kBudgetMs));
    emit m_facade->realPlayStarted(id, 1, 0);
    emit m_facade->deviceDisconected(id);
    EXPECT_EQ(marks(), QStringLiteral("-xx-"));
    EXPECT_EQ(device->checkState(), Qt::Unchecked);
    m_facade->removeGroup(group);
    m_devices.removeAll(id);
    // The logged-in device goes on the removal thread and its group after it: the next test's
    // store and trees must not find them half gone.
    EXPECT_TRUE(waitUntil(
        [&] {
            Pelk_DeviceGroupInfo gone;
            return Pelk_Client_GetGroupInfo(group, &gone) < 1
                && !m_manager->trees()->findGroupItem(ModelNo::CheckTree, group);
        },
        kBudgetMs));
}

// The request buffer is the manager's from the request to its answer; the answer is the
// shell's copy of it: 64 names of 64 bytes at most, a full entry without terminator, empty
// entries; answers that say nothing change nothing. The library's side is played by the test.
TEST_F(ModelManager, ChannelNamesAreReadBoundedAndOnlyFromAGoodAnswer)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator wide, camera;
    ASSERT_TRUE(wide.Start(simOptions("127.0.0.41", 1, 64, 1))) << wide.Output().toStdString();
    ASSERT_TRUE(camera.Start(simOptions("127.0.0.42", 2, 1, 0))) << camera.Output().toStdString();
    const int id = addDevice(QStringLiteral("Wide"), "127.0.0.41", wide.Port());
    const int camId = addDevice(QStringLiteral("Camera"), "127.0.0.42", camera.Port());
    ASSERT_GT(id, 0);
    ASSERT_GT(camId, 0);
    ASSERT_TRUE(waitUntil([&] { return settled(id) && settled(camId); }, kBudgetMs));
    QStandardItem* device = m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id);
    ASSERT_EQ(device->rowCount(), 65);
    // The answers below are the test's own: the library's answers to the connects come first
    // (a library that takes no such request has none outstanding).
    ASSERT_TRUE(waitUntil(
        [&] {
            return m_manager->trees()->pendingChannelNameRequests(id)
                + m_manager->trees()->pendingChannelNameRequests(camId)
                == 0;
        },
        kBudgetMs));
    const QString before = device->child(0)->text();

    // The library's side of the request: it takes the buffer (answer 1) or refuses it.
    struct Library {
        Library(CDeviceTrees* manager, CGlobalLogic* facade) : manager(manager), facade(facade)
        {
            QObject::disconnect(manager, &CDeviceTrees::getChannelName, facade, &CGlobalLogic::onGetChannelName);
            taking = QObject::connect(manager, &CDeviceTrees::getChannelName, manager, [this](long, char* buffer) {
                handed = buffer;
                return answer;
            });
        }
        ~Library()
        {
            QObject::disconnect(taking);
            QObject::connect(manager, &CDeviceTrees::getChannelName, facade, &CGlobalLogic::onGetChannelName);
        }
        CDeviceTrees* manager;
        CGlobalLogic* facade;
        QMetaObject::Connection taking;
        char* handed = nullptr;
        int answer = 1;
    } library(m_manager->trees(), m_facade);

    const int pending = m_manager->trees()->pendingChannelNameRequests(id);
    library.answer = -1;
    emit m_facade->outputModeConfigChanged(id, 0); // saving the overlay page asks again
    ASSERT_NE(library.handed, nullptr);
    EXPECT_EQ(m_manager->trees()->pendingChannelNameRequests(id), pending); // refused: no answer will come
    library.answer = 1;
    emit m_facade->outputModeConfigChanged(id, 0);
    EXPECT_EQ(m_manager->trees()->pendingChannelNameRequests(id), pending + 1);
    EXPECT_EQ(QByteArray(library.handed, 4096), QByteArray(4096, '\0'));

    QByteArray names(65 * 64, '\0');
    for (int j = 0; j < 65; ++j) {
        const QByteArray name = "Cam " + QByteArray::number(j);
        std::memcpy(names.data() + j * 64, name.constData(), static_cast<size_t>(name.size()));
    }
    std::memset(names.data() + 1 * 64, 'X', 64);   // full: no terminator
    std::memset(names.data() + 3 * 64, 0, 2 * 64); // entries 3 and 4 empty
    const QString full(64, QLatin1Char('X'));
    const auto texts = [](const QStandardItem* item, std::initializer_list<int> rows) {
        QStringList out;
        for (int row : rows)
            out << item->child(row)->text();
        return out;
    };

    struct Answer {
        const char* what;
        int device;
        int result;
    };
    const Answer unchanged[] = {
        {"unknown device", 999999, 1},
        {"single-channel device", camId, 1},
        {"result -1 of another request", id, -1},
    };
    for (const Answer& answer : unchanged) {
        emit m_facade->updateChannelNames(answer.device, names, answer.result);
        EXPECT_EQ(device->child(0)->text(), before) << answer.what;
    }
    // The device's answer, a failed one too, frees the buffer of its oldest request.
    EXPECT_EQ(m_manager->trees()->pendingChannelNameRequests(id), pending);

    emit m_facade->outputModeConfigChanged(id, 0);
    ASSERT_EQ(m_manager->trees()->pendingChannelNameRequests(id), pending + 1);
    std::memcpy(library.handed, names.constData(), 4096); // the library fills what it was given
    emit m_facade->updateChannelNames(id, QByteArray(library.handed, 4096), 0);
    EXPECT_EQ(device->child(0)->text(), before) << "result 0";
    EXPECT_EQ(m_manager->trees()->pendingChannelNameRequests(id), pending);

    // A longer copy than any answer: its 65th entry is not read.
    emit m_facade->updateChannelNames(id, names, 1);
    for (int number : {ModelNo::DeviceTree, ModelNo::CheckTree}) {
        const QStandardItem* item = m_manager->trees()->findDeviceItem(number, id);
        EXPECT_EQ(texts(item, {0, 1, 2, 3, 4, 63, 64}),
                  (QStringList{"Cam 0", full, "Cam 2", "", "", "Cam 63", "Channel65"}))
            << number;
        EXPECT_EQ(item->child(2)->toolTip(), QStringLiteral("Cam 2"));
    }
    // The source tree has the analog channels only.
    const QStandardItem* sources = m_manager->trees()->findDeviceItem(ModelNo::SourceTree, id);
    ASSERT_EQ(sources->rowCount(), 64);
    EXPECT_EQ(texts(sources, {0, 1, 63}), (QStringList{"Cam 0", full, "Cam 63"}));
    EXPECT_EQ(m_manager->trees()->channelName(id, 1), full);
    EXPECT_EQ(m_manager->trees()->channelName(id, 64), QStringLiteral("Channel65"));
    EXPECT_EQ(m_manager->trees()->channelName(id, 65), QStringLiteral("Channel66"));
    EXPECT_EQ(m_manager->trees()->channelName(camId, 0), QStringLiteral("Channel1"));
    EXPECT_EQ(m_manager->trees()->findChannelItem(ModelNo::CheckTree, camId, 9, NodeKind::Channel),
              m_manager->trees()->findDeviceItem(ModelNo::CheckTree, camId));

    // A short copy is read no further than it goes.
    emit m_facade->updateChannelNames(id, QByteArray("Short", 5), 1);
    EXPECT_EQ(device->child(0)->text(), QStringLiteral("Cam 0"));
}

TEST_F(ModelManager, TheSearchListHidesOnlyDevicesAlreadyAdded)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator::Options options = simOptions("127.0.0.1", 1, 1, 0);
    options.devices = 3;
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    QStandardItemModel* lan = m_manager->model(ModelNo::LanSearchList);
    const auto search = [&](int port, int rows) {
        Quoril_SetSearchTarget("127.0.0.1", port);
        // A search listens for its whole window and a slow machine may answer after it.
        for (int attempt = 0; attempt < 20; ++attempt) {
            m_manager->lanSearch()->onStartSearchDevice();
            m_facade->searchDevice(1, 1500, 0);
            if (lan->rowCount() >= rows)
                break;
        }
        Quoril_SetSearchTarget(nullptr, 0);
    };
    const auto ports = [&] {
        QList<int> out;
        // Devices of the other vendors' searches on this machine are not ours.
        for (int row = 0; row < lan->rowCount(); ++row) {
            if (lan->item(row)->data(ItemRole::Vendor).toInt() == 0)
                out << lan->item(row)->data(ItemRole::Port).toInt();
        }
        std::sort(out.begin(), out.end());
        return out;
    };

    search(sim.SearchPort(), 3);
    QList<int> all{sim.Port(0), sim.Port(1), sim.Port(2)};
    std::sort(all.begin(), all.end());
    ASSERT_EQ(ports(), all);
    for (int row = 0; row < lan->rowCount(); ++row) {
        const QStandardItem* first = lan->item(row);
        if (first->data(ItemRole::Vendor).toInt() != 0)
            continue;
        const QString serial = first->data(ItemRole::CloudId).toString();
        EXPECT_FALSE(serial.isEmpty());
        EXPECT_EQ(first->data(ItemRole::DeviceKey).toString(),
                  serial + QLatin1Char('_') + first->data(ItemRole::Mac).toString());
        EXPECT_EQ(lan->item(row, 1)->text(), QStringLiteral("127.0.0.1"));
    }

    // All three share one address: adding one hides that one only.
    ASSERT_GT(addDevice(QStringLiteral("First"), "127.0.0.1", sim.Port(0)), 0);
    search(sim.SearchPort(), 2);
    all.removeOne(sim.Port(0));
    EXPECT_EQ(ports(), all);

    // A device added without a serial (it never logged in) hides no device without one.
    CDeviceSimulator::Options bare = simOptions("127.0.0.81", 1, 1, 0);
    bare.extra << QStringLiteral("--no-serial");
    CDeviceSimulator old;
    ASSERT_TRUE(old.Start(bare)) << old.Output().toStdString();
    const int offline = addDevice(QStringLiteral("Offline"), "127.0.0.51", CDeviceSimulator::FreePort());
    ASSERT_GT(offline, 0);
    CDeviceListModel* added = m_manager->deviceList(ModelNo::AddedDeviceList);
    const int offlineRow = added->rowOf(offline);
    ASSERT_GE(offlineRow, 0);
    EXPECT_TRUE(added->index(offlineRow, 0).data(ItemRole::CloudId).toString().isEmpty());
    search(old.SearchPort(), 1);
    EXPECT_EQ(ports(), (QList<int>{old.Port(0)}));
}

// Records of the vendors no simulator plays, as the search reports them, and of a code no vendor
// row names (5, a vendor no connection speaks).
TEST_F(ModelManager, SearchRowsFollowTheVendor)
{
    QStandardItemModel* lan = m_manager->model(ModelNo::LanSearchList);
    const int vendorColumn = m_manager->lanSearch()->groupColumn() == 5 ? 4 : -1;
    struct Case {
        int vendor;
        const char* key;
        const char* cloud;
        const char* vendorText;
        bool endpointEditable;
    };
    const QString defaultVendor = CAppSettings::getDefaultVendor();
    // The key is the one the library remembers the record under (dhnetsdk's: its MAC twice).
    const Case cases[] = {
        {0, "SN0_MAC0", "SN0", nullptr, true}, {1, "SN1_SN1", "Not Available", "Onvif", false},
        {2, "", "Not Available", "HK", false}, {3, "MAC3_MAC3", "Not Available", "DH", false},
        {5, "", "Not Available", "", false},
    };
    for (const Case& c : cases) {
        m_manager->lanSearch()->onStartSearchDevice();
        Pelk_LanDeviceInfo record;
        record.vendor = c.vendor;
        record.port = 8000 + c.vendor;
        FieldText::copy(QStringLiteral("10.1.2.%1").arg(c.vendor), record.ipAddress);
        FieldText::copy(QStringLiteral("255.255.0.0"), record.subnetMask);
        FieldText::copy(QStringLiteral("10.1.0.1"), record.gateway);
        FieldText::copy(QStringLiteral("SN%1").arg(c.vendor), record.serialNumber);
        FieldText::copy(QStringLiteral("MAC%1").arg(c.vendor), record.mac);
        emit m_facade->searchedOneDevice(record, 0);
        ASSERT_EQ(lan->rowCount(), 1) << c.vendor;
        const QStandardItem* first = lan->item(0);
        EXPECT_EQ(first->data(ItemRole::DeviceKey).toString(), QString::fromLatin1(c.key)) << c.vendor;
        EXPECT_EQ(first->data(ItemRole::Vendor).toInt(), c.vendor);
        EXPECT_EQ(first->data(ItemRole::SubnetMask).toString(), QStringLiteral("255.255.0.0"));
        EXPECT_EQ(first->data(ItemRole::GroupId).toInt(), 0);
        EXPECT_EQ(first->data(ItemRole::UserName).toString(), CAppSettings::getDefaultUser());
        EXPECT_EQ(lan->item(0, 2)->text(), QString::fromLatin1(c.cloud)) << c.vendor;
        EXPECT_EQ(lan->item(0, 3)->text(), QStringLiteral("10.1.2.%1:%2").arg(c.vendor).arg(8000 + c.vendor));
        if (vendorColumn > 0) {
            EXPECT_EQ(lan->item(0, vendorColumn)->text(),
                      c.vendorText ? QString::fromLatin1(c.vendorText) : defaultVendor)
                << c.vendor;
        }
        EXPECT_EQ(lan->item(0, m_manager->lanSearch()->groupColumn())->text(), QStringLiteral("Default Group"));
        EXPECT_FALSE(first->isEditable());
        EXPECT_TRUE(first->isCheckable());
        EXPECT_TRUE(lan->item(0, 1)->isEditable());
        EXPECT_FALSE(lan->item(0, 2)->isEditable());
        EXPECT_EQ(lan->item(0, 3)->isEditable(), c.endpointEditable) << c.vendor;
        EXPECT_TRUE(lan->item(0, m_manager->lanSearch()->groupColumn())->isEditable());
    }

    // An IPv6 record shows its IPv6 address and is compared by its IPv4 text.
    m_manager->lanSearch()->onStartSearchDevice();
    Pelk_LanDeviceInfo record;
    FieldText::copy(QStringLiteral("10.9.9.9"), record.ipAddress);
    FieldText::copy(QStringLiteral("fe80::1"), record.ipv6Address);
    FieldText::copy(QStringLiteral("64"), record.ipv6Prefix);
    emit m_facade->searchedOneDevice(record, 1);
    ASSERT_EQ(lan->rowCount(), 1);
    EXPECT_EQ(lan->item(0, 1)->text(), QStringLiteral("fe80::1"));
    EXPECT_EQ(lan->item(0)->data(ItemRole::Address).toString(), QStringLiteral("fe80::1"));
    EXPECT_EQ(lan->item(0)->data(ItemRole::SubnetMask).toString(), QStringLiteral("64"));

    // Full fields have no terminator: each is read no further than itself.
    m_manager->lanSearch()->onStartSearchDevice();
    Pelk_LanDeviceInfo full;
    std::memset(full.ipAddress, '7', sizeof full.ipAddress);
    std::memset(full.subnetMask, '8', sizeof full.subnetMask);
    std::memset(full.serialNumber, 'S', sizeof full.serialNumber);
    std::memset(full.mac, 'M', sizeof full.mac);
    emit m_facade->searchedOneDevice(full, 0);
    ASSERT_EQ(lan->rowCount(), 1);
    EXPECT_EQ(lan->item(0)->data(ItemRole::Address).toString(), QString(16, QLatin1Char('7')));
    EXPECT_EQ(lan->item(0)->data(ItemRole::SubnetMask).toString(), QString(16, QLatin1Char('8')));
    EXPECT_EQ(lan->item(0)->data(ItemRole::DeviceKey).toString(),
              QString(64, QLatin1Char('S')) + QLatin1Char('_') + QString(32, QLatin1Char('M')));
    m_manager->lanSearch()->onStartSearchDevice();
}

TEST_F(ModelManager, AddedAndUpgradeRowsShowStatusAndNoPassword)
{
    const QString password = QStringLiteral("s3cret-pw");
    const int group = m_facade->addGroup(QStringLiteral("Lists"));
    ASSERT_GT(group, 0);
    const int id = addDevice(QStringLiteral("Listed"), "127.0.0.71", CDeviceSimulator::FreePort(), group, password);
    ASSERT_GT(id, 0);
    CDeviceListModel* added = m_manager->deviceList(ModelNo::AddedDeviceList);
    CDeviceListModel* upgrade = m_manager->deviceList(ModelNo::UpgradeList);
    const int row = added->rowOf(id);
    ASSERT_GE(row, 0);
    const QModelIndex first = added->index(row, 0);
    const int upgradeRow = upgrade->rowOf(id);
    Pelk_DeviceInfo record;
    ASSERT_EQ(m_facade->getDeviceInfo(id, &record), 1);
    EXPECT_EQ(first.data(ItemRole::DeviceKey).toString(),
              FieldText::read(record.CloudID) + QLatin1Char('_') + FieldText::read(record.MAC));
    EXPECT_EQ(added->index(row, 1).data().toString(), QStringLiteral("Listed"));
    EXPECT_EQ(added->index(row, 3).data().toString(), QStringLiteral("127.0.0.71:%1").arg(record.Port));
    EXPECT_EQ(added->index(row, 4).data().toString(), QStringLiteral("Lists"));
    EXPECT_EQ(upgrade->index(upgradeRow, 3).data().toString(), QStringLiteral("IPC"));
    EXPECT_EQ(upgrade->index(upgradeRow, 4).data().toString(), QStringLiteral("Lists"));

    // No role of any cell of the row holds the password.
    for (int column = 0; column < added->columnCount(); ++column) {
        for (int role = 0; role < ItemRole::role(100); ++role)
            EXPECT_NE(added->index(row, column).data(role).toString(), password) << column << " " << role;
    }

    struct Case {
        int status;
        QString text;
    };
    const Case cases[] = {{1, QStringLiteral("Connected")},
                          {0, QStringLiteral("Offline")},
                          {-7, CGlobalLogic::getErrorText(-7)}};
    for (const Case& c : cases) {
        // Straight to the manager: the facade's own handling of a status would reconnect windows.
        m_manager->trees()->onDeviceStatusChanged(id, c.status);
        EXPECT_EQ(added->index(row, 5).data().toString(), c.text) << c.status;
        EXPECT_EQ(upgrade->index(upgradeRow, 2).data().toString(), c.text) << c.status;
    }
    EXPECT_FALSE(CGlobalLogic::getErrorText(-7).isEmpty());

    // Between the two removals the device-manager row is gone and the upgrade row still there.
    int addedRowsSeen = -1;
    int upgradeRowsSeen = -1;
    const QMetaObject::Connection seen =
        QObject::connect(m_manager->trees(), &CDeviceTrees::removeDevice, [&](long device) {
            EXPECT_EQ(device, id);
            addedRowsSeen = added->rowOf(id) >= 0 ? 1 : 0;
            upgradeRowsSeen = upgrade->rowOf(id) >= 0 ? 1 : 0;
        });
    removeDevice(id);
    QObject::disconnect(seen);
    EXPECT_EQ(addedRowsSeen, 0);
    EXPECT_EQ(upgradeRowsSeen, 1);
    EXPECT_EQ(upgrade->rowOf(id), -1);
    m_facade->removeGroup(group);
}

// Devices of two vendors in two groups: each device's row is one and the same in the three trees
// (the check tree's with its box, unchecked), under its own group, and its list cells are
// centred, with the texts of its vendor.
TEST_F(ModelManager, ADeviceRowIsTheSameInEveryTreeAndItsListCellsFollowTheVendor)
{
    const int north = m_facade->addGroup(QStringLiteral("North"));
    const int south = m_facade->addGroup(QStringLiteral("South"));
    ASSERT_GT(north, 0);
    ASSERT_GT(south, 0);
    using Case = GroupedDevice;
    const Case cases[] = {{QStringLiteral("Maker cam"), "127.0.0.93", north, 0},
                          {QStringLiteral("Onvif cam"), "127.0.0.94", south, 1}};
    CDeviceListModel* added = m_manager->deviceList(ModelNo::AddedDeviceList);
    CDeviceListModel* upgrade = m_manager->deviceList(ModelNo::UpgradeList);
    for (const Case& c : cases) {
        const int id = m_facade->addDevice(c.group, 0, QString::fromLatin1(c.address), CDeviceSimulator::FreePort(),
                                           QString(), QStringLiteral("admin"), QString(), c.name, c.vendor, true);
        ASSERT_GT(id, 0) << c.name.toStdString();
        m_devices << id;
        Pelk_DeviceInfo record;
        ASSERT_EQ(m_facade->getDeviceInfo(id, &record), 1);

        const QStandardItem* plain = m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id);
        ASSERT_NE(plain, nullptr);
        // Icons are told apart by their colour: a QVariant of an icon never equals another.
        QMap<int, QVariant> roles = tree(ModelNo::DeviceTree)->itemData(plain->index());
        roles.remove(Qt::DecorationRole);
        EXPECT_EQ(plain->text(), c.name);
        EXPECT_EQ(plain->toolTip(), c.name);
        EXPECT_EQ(roles.value(ItemRole::Name).toString(), c.name);
        EXPECT_EQ(roles.value(ItemRole::Kind).toInt(), NodeKind::Device);
        EXPECT_EQ(roles.value(ItemRole::Id).toInt(), id);
        EXPECT_EQ(roles.value(ItemRole::Vendor).toInt(), c.vendor);
        EXPECT_EQ(roles.value(ItemRole::GroupId).toInt(), c.group);
        EXPECT_EQ(roles.value(ItemRole::Connected).toInt(), 0);
        EXPECT_EQ(roles.value(ItemRole::SingleChannel).toInt(), record.DeviceType == 2 ? 1 : 0);
        EXPECT_FALSE(roles.contains(Qt::CheckStateRole));
        EXPECT_EQ(iconName(plain),
                  record.DeviceType == 2 ? QStringLiteral("IPC_Disconnected") : QStringLiteral("DVR_Disconnected"));

        for (int number : {ModelNo::DeviceTree, ModelNo::CheckTree, ModelNo::DeviceOnlyTree}) {
            SCOPED_TRACE(number);
            const QStandardItem* item = m_manager->trees()->findDeviceItem(number, id);
            ASSERT_NE(item, nullptr);
            ASSERT_NE(item->parent(), nullptr);
            EXPECT_EQ(item->parent()->data(ItemRole::Id).toInt(), c.group);
            EXPECT_FALSE(item->isEditable());
            EXPECT_EQ(iconName(item), iconName(plain));
            QMap<int, QVariant> own = tree(number)->itemData(item->index());
            own.remove(Qt::DecorationRole);
            const bool checkTree = number == ModelNo::CheckTree;
            EXPECT_EQ(item->isCheckable(), checkTree);
            if (checkTree) {
                EXPECT_EQ(item->checkState(), Qt::Unchecked);
                EXPECT_EQ(own.take(ItemRole::PropagatedCheck).toInt(), Qt::Unchecked);
                own.remove(Qt::CheckStateRole);
            }
            EXPECT_EQ(own, roles);
        }

        const int row = added->rowOf(id);
        const QStringList texts{
            c.name, c.vendor == 0 ? FieldText::read(record.CloudID) : QStringLiteral("Not Available"),
            QStringLiteral("%1:%2").arg(QLatin1String(c.address)).arg(record.Port),
            c.group == north ? QStringLiteral("North") : QStringLiteral("South"), QStringLiteral("Not Connected")};
        for (int column = 1; column <= texts.size(); ++column) {
            EXPECT_EQ(added->index(row, column).data().toString(), texts[column - 1]) << column;
            EXPECT_EQ(added->index(row, column).data(Qt::TextAlignmentRole).toInt(), Qt::AlignCenter) << column;
        }
        EXPECT_TRUE(added->flags(added->index(row, 0)).testFlag(Qt::ItemIsUserCheckable));
        EXPECT_EQ(added->index(row, 0).data(ItemRole::Vendor).toInt(), c.vendor);

        const int upgradeRow = upgrade->rowOf(id);
        const QStringList upgradeTexts{c.name, QStringLiteral("Not Connected"),
                                       CDeviceTrees::deviceTypeText(record.DeviceType), texts[3]};
        for (int column = 1; column <= upgradeTexts.size(); ++column) {
            EXPECT_EQ(upgrade->index(upgradeRow, column).data().toString(), upgradeTexts[column - 1]) << column;
            EXPECT_EQ(upgrade->index(upgradeRow, column).data(Qt::TextAlignmentRole).toInt(), Qt::AlignCenter)
                << column;
        }
        // Only the maker's own devices take the firmware upgrade.
        EXPECT_EQ(upgrade->flags(upgrade->index(upgradeRow, 0)).testFlag(Qt::ItemIsUserCheckable), c.vendor == 0);
        EXPECT_EQ(upgrade->index(upgradeRow, 6).data().toString(),
                  c.vendor == 0 ? QString() : CGlobalLogic::getErrorText(PELK_ERR_NOT_SUPPORTED));
    }
    for (int id : m_devices)
        EXPECT_TRUE(removeDeviceAndWait(id)) << id;
    m_devices.clear();
    m_facade->removeGroup(north);
    m_facade->removeGroup(south);
}

// Every row of a tree, top down: each item's roles (its icon by colour) and check box.
QStringList dumpTree(const QStandardItemModel* model)
{
    QStringList lines;
    const std::function<void(const QStandardItem*, int)> dump = [&](const QStandardItem* item, int depth) {
        QMap<int, QVariant> roles = model->itemData(item->index());
        roles.remove(Qt::DecorationRole);
        QString line = QString(depth, QLatin1Char(' ')) + iconName(item);
        line += item->isCheckable() ? QStringLiteral(" box") : QStringLiteral(" -");
        line += item->isEditable() ? QStringLiteral(" edit") : QStringLiteral(" fixed");
        for (auto role = roles.cbegin(); role != roles.cend(); ++role)
            line += QStringLiteral(" %1=%2").arg(role.key()).arg(role.value().toString());
        lines << line;
        for (int row = 0; row < item->rowCount(); ++row)
            dump(item->child(row), depth + 1);
    };
    for (int row = 0; row < model->rowCount(); ++row)
        dump(model->item(row), 0);
    return lines;
}

// Every row of a device list: its cells' texts, the box and the id.
QStringList dumpList(const CDeviceListModel* list)
{
    QStringList lines;
    for (int row = 0; row < list->rowCount(); ++row) {
        QString line = QString::number(list->idAt(row));
        line += list->flags(list->index(row, 0)).testFlag(Qt::ItemIsUserCheckable) ? QStringLiteral(" box")
                                                                                   : QStringLiteral(" -");
        for (int column = 1; column < list->columnCount(); ++column)
            line += QLatin1Char('|') + list->index(row, column).data().toString();
        lines << line;
    }
    return lines;
}

struct ModelDump {
    std::array<QStringList, CDeviceTrees::kTreeCount> trees;
    QStringList added;
    QStringList upgrade;
};

ModelDump dumpModels(const CModelManager* manager)
{
    ModelDump dump;
    for (int number = 0; number < CDeviceTrees::kTreeCount; ++number)
        dump.trees[static_cast<size_t>(number)] = dumpTree(manager->model(number));
    dump.added = dumpList(manager->deviceList(ModelNo::AddedDeviceList));
    dump.upgrade = dumpList(manager->deviceList(ModelNo::UpgradeList));
    return dump;
}

// An earlier version removed a group before its devices and left behind each device that failed
// to go, under a group no list shows. The next login lists such a device in the default group,
// in the trees and the device manager's list, and keeps it there.
TEST_F(ModelManager, ADeviceWhoseGroupIsGoneIsListedInTheDefaultGroupAtTheLogin)
{
    const int gone = m_facade->addGroup(QStringLiteral("Gone"));
    ASSERT_GT(gone, 0);
    std::vector<int> ids;
    const int left = addGrouped({QStringLiteral("Left behind"), "127.0.1.9", gone, 2}, ids);
    ASSERT_GT(left, 0);
    // What such a version left in the store: the group without its device.
    ASSERT_EQ(Pelk_Client_RemoveGroup(gone), 1);

    CModelManager::destroyInstance();
    m_manager = CModelManager::instance();
    m_facade->loadDevices();

    for (int number : {ModelNo::CheckTree, ModelNo::DeviceOnlyTree, ModelNo::DeviceTree}) {
        const QStandardItem* item = m_manager->trees()->findDeviceItem(number, left);
        ASSERT_NE(item, nullptr) << number;
        EXPECT_EQ(item->parent(), m_manager->trees()->findGroupItem(number, 0)) << number;
    }
    const CDeviceListModel* added = m_manager->deviceList(ModelNo::AddedDeviceList);
    ASSERT_GE(added->rowOf(left), 0);
    EXPECT_EQ(added->index(added->rowOf(left), 4).data().toString(), QStringLiteral("Default Group"));
    Pelk_DeviceInfo record;
    ASSERT_EQ(m_facade->getDeviceInfo(left, &record), 1);
    EXPECT_EQ(record.GroupID, 0);
    EXPECT_EQ(FieldText::read(record.Name), QStringLiteral("Left behind"));
}

// The login's load inserts each group's stored devices together, and the rows it builds are
// those the devices got one by one as they were added: same rows, names, roles, boxes and order
// in every tree and list, before and after one device is added and one removed.
TEST_F(ModelManager, TheLoginsRowsMatchThoseBuiltDeviceByDevice)
{
    const int north = m_facade->addGroup(QStringLiteral("North side"));
    const int south = m_facade->addGroup(QStringLiteral("South side"));
    ASSERT_GT(north, 0);
    ASSERT_GT(south, 0);
    const GroupedDevice devices[] = {{QStringLiteral("Gate maker"), "127.0.1.1", north, 0},
                                     {QStringLiteral("Gate onvif"), "127.0.1.2", north, 1},
                                     {QStringLiteral("Yard maker"), "127.0.1.3", south, 0},
                                     {QStringLiteral("Lobby onvif"), "127.0.1.4", 0, 1},
                                     {QStringLiteral("Yard onvif"), "127.0.1.5", south, 1}};
    std::vector<int> ids;
    const auto add = [&](const GroupedDevice& d) { return addGrouped(d, ids); };
    for (size_t i = 0; i + 1 < std::size(devices); ++i)
        ASSERT_GT(add(devices[i]), 0) << i;

    // The shell's login: a fresh set of models filled by the facade.
    const auto login = [this] {
        CModelManager::destroyInstance();
        m_manager = CModelManager::instance();
        std::map<std::pair<int, int>, int> insertions; // (tree, group) to rowsInserted below it
        for (int number = 0; number < CDeviceTrees::kTreeCount; ++number) {
            QObject::connect(tree(number), &QAbstractItemModel::rowsInserted, m_manager,
                             [&insertions, number](const QModelIndex& parent) {
                                 if (parent.isValid() && !parent.parent().isValid())
                                     ++insertions[{number, parent.data(ItemRole::Id).toInt()}];
                             });
        }
        QSignalSpy added(m_manager->deviceList(ModelNo::AddedDeviceList), &QAbstractItemModel::rowsInserted);
        QSignalSpy upgrade(m_manager->deviceList(ModelNo::UpgradeList), &QAbstractItemModel::rowsInserted);
        m_facade->loadDevices();
        for (int number = 0; number < CDeviceTrees::kTreeCount; ++number)
            QObject::disconnect(tree(number), &QAbstractItemModel::rowsInserted, m_manager, nullptr);
        return std::make_tuple(insertions, added.count(), upgrade.count());
    };

    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        const ModelDump oneByOne = dumpModels(m_manager);
        const auto [insertions, addedInsertions, upgradeInsertions] = login();
        const ModelDump loaded = dumpModels(m_manager);
        for (int number = 0; number < CDeviceTrees::kTreeCount; ++number)
            EXPECT_EQ(loaded.trees[static_cast<size_t>(number)].join(QLatin1Char('\n')).toStdString(),
                      oneByOne.trees[static_cast<size_t>(number)].join(QLatin1Char('\n')).toStdString())
                << number;
        // The lists come group by group at the login, in the order added before it.
        const auto sorted = [](QStringList lines) {
            lines.sort();
            return lines.join(QLatin1Char('\n')).toStdString();
        };
        EXPECT_EQ(sorted(loaded.added), sorted(oneByOne.added));
        EXPECT_EQ(sorted(loaded.upgrade), sorted(oneByOne.upgrade));

        // One insertion per group and tree that lists every device, and per group in each list.
        std::map<std::pair<int, int>, int> expected;
        std::set<int> groups;
        for (int id : ids) {
            Pelk_DeviceInfo record;
            ASSERT_EQ(m_facade->getDeviceInfo(id, &record), 1);
            groups.insert(record.GroupID);
            for (int number : {ModelNo::DeviceTree, ModelNo::CheckTree, ModelNo::DeviceOnlyTree})
                expected[{number, record.GroupID}] = 1;
            for (int number : {ModelNo::DeviceTree, ModelNo::CheckTree, ModelNo::DeviceOnlyTree}) {
                const QStandardItem* item = m_manager->trees()->findDeviceItem(number, id);
                ASSERT_NE(item, nullptr) << number;
                EXPECT_EQ(item->parent()->data(ItemRole::Id).toInt(), record.GroupID) << number;
                if (number == ModelNo::CheckTree) {
                    EXPECT_EQ(item->checkState(), Qt::Unchecked);
                }
            }
        }
        EXPECT_EQ(insertions, expected);
        EXPECT_EQ(addedInsertions, static_cast<int>(groups.size()));
        EXPECT_EQ(upgradeInsertions, static_cast<int>(groups.size()));

        if (step == 0) {
            // After the login: one device more, one less, each on its own.
            ASSERT_GT(add(devices[std::size(devices) - 1]), 0);
            const int gone = ids.front();
            ids.erase(ids.begin());
            removeDevice(gone);
            for (int number : {ModelNo::DeviceTree, ModelNo::CheckTree, ModelNo::DeviceOnlyTree}) {
                EXPECT_EQ(m_manager->trees()->findDeviceItem(number, gone), nullptr) << number;
                EXPECT_NE(m_manager->trees()->findDeviceItem(number, ids.back()), nullptr) << number;
            }
            EXPECT_EQ(m_manager->deviceList(ModelNo::AddedDeviceList)->rowOf(gone), -1);
            EXPECT_GE(m_manager->deviceList(ModelNo::UpgradeList)->rowOf(ids.back()), 0);
        }
    }
    for (int id : ids)
        removeDevice(id);
    m_facade->removeGroup(north);
    m_facade->removeGroup(south);
}

// While the main window first shows, the login's rows are held and the device events kept. The
// trees and lists a reader then gets (a page opened later, a lookup, a device list, the window's
// first paint) are those built at once: with the device added, the one removed, the rename and
// the status line that came meanwhile, in the same order, names, roles and boxes.
TEST_F(ModelManager, RowsHeldAtTheLoginAreThoseBuiltAtOnce)
{
    const int north = m_facade->addGroup(QStringLiteral("North gate"));
    const int south = m_facade->addGroup(QStringLiteral("South gate"));
    ASSERT_GT(north, 0);
    ASSERT_GT(south, 0);
    std::vector<int> ids;
    const auto add = [&](const GroupedDevice& d) { return addGrouped(d, ids); };
    const GroupedDevice stored[] = {{QStringLiteral("Dock maker"), "127.0.2.1", north, 0},
                                    {QStringLiteral("Dock onvif"), "127.0.2.2", north, 1},
                                    {QStringLiteral("Ramp maker"), "127.0.2.3", south, 0},
                                    {QStringLiteral("Hall onvif"), "127.0.2.4", 0, 1},
                                    {QStringLiteral("Ramp onvif"), "127.0.2.5", south, 1}};
    for (const GroupedDevice& device : stored)
        ASSERT_GT(add(device), 0) << device.address;
    const GroupedDevice later[] = {{QStringLiteral("Gate late maker"), "127.0.2.11", south, 0},
                                   {QStringLiteral("Gate late onvif"), "127.0.2.12", north, 1},
                                   {QStringLiteral("Hall late maker"), "127.0.2.13", 0, 0},
                                   {QStringLiteral("Dock late onvif"), "127.0.2.14", north, 1}};

    // What reaches the rows after the login, the same with rows held or not but for the device
    // added and the one removed, which change the store and come only once.
    const auto renameAndReport = [this](int renamed, int reported) {
        Pelk_DeviceInfo record;
        ASSERT_EQ(m_facade->getDeviceInfo(renamed, &record), 1);
        FieldText::copy(QStringLiteral("Renamed %1").arg(renamed), record.Name);
        emit m_facade->updateDeviceInfo(record);
        emit m_facade->updateDeviceStatus(reported, PELK_ERR_SERVER_CONNECT);
    };
    const auto sorted = [](QStringList lines) {
        lines.sort();
        return lines.join(QLatin1Char('\n')).toStdString();
    };

    QTreeView page;
    struct Case {
        const char* reader;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"a page opened later", [&] { page.setModel(m_manager->model(ModelNo::CheckTree)); }},
        {"a lookup", [&] { m_manager->trees()->findDeviceItem(ModelNo::DeviceOnlyTree, ids.back()); }},
        {"a device list", [&] { m_manager->deviceList(ModelNo::UpgradeList); }},
        {"the window's first paint", [&] { m_manager->releaseRows(); }},
    };
    for (size_t step = 0; step < std::size(cases); ++step) {
        SCOPED_TRACE(cases[step].reader);
        CModelManager::destroyInstance();
        m_manager = CModelManager::instance();
        m_manager->holdRows();
        m_facade->loadDevices();
        ASSERT_GT(add(later[step]), 0);
        const int gone = ids.front();
        ids.erase(ids.begin());
        removeDevice(gone);
        renameAndReport(ids[1], ids[2]);
        EXPECT_TRUE(m_manager->holdingRows());
        cases[step].read();
        EXPECT_FALSE(m_manager->holdingRows());
        const ModelDump held = dumpModels(m_manager);
        for (int number : {ModelNo::DeviceTree, ModelNo::CheckTree, ModelNo::DeviceOnlyTree})
            EXPECT_EQ(m_manager->trees()->findDeviceItem(number, gone), nullptr) << number;
        EXPECT_EQ(m_manager->deviceList(ModelNo::AddedDeviceList)->rowOf(gone), -1);

        // The same login with every row built as it comes.
        CModelManager::destroyInstance();
        m_manager = CModelManager::instance();
        m_facade->loadDevices();
        renameAndReport(ids[1], ids[2]);
        const ModelDump atOnce = dumpModels(m_manager);
        for (int number = 0; number < CDeviceTrees::kTreeCount; ++number)
            EXPECT_EQ(held.trees[static_cast<size_t>(number)].join(QLatin1Char('\n')).toStdString(),
                      atOnce.trees[static_cast<size_t>(number)].join(QLatin1Char('\n')).toStdString())
                << number;
        // The login lists group by group, a device added after it at the end.
        EXPECT_EQ(sorted(held.added), sorted(atOnce.added));
        EXPECT_EQ(sorted(held.upgrade), sorted(atOnce.upgrade));
        EXPECT_EQ(held.added.size(), static_cast<qsizetype>(ids.size()));
    }
    for (int id : ids)
        removeDevice(id);
    m_facade->removeGroup(north);
    m_facade->removeGroup(south);
}

TEST_F(ModelManager, StatusLinesReachTheirDevicesRowsAfterRemovalsAndSorting)
{
    const char* const addresses[] = {"127.0.0.81", "127.0.0.82", "127.0.0.83", "127.0.0.84"};
    QList<int> ids;
    for (const char* address : addresses) {
        const int id =
            addDevice(QStringLiteral("Row %1").arg(QLatin1String(address)), address, CDeviceSimulator::FreePort());
        ASSERT_GT(id, 0);
        ids << id;
    }
    CDeviceListModel* added = m_manager->deviceList(ModelNo::AddedDeviceList);
    CDeviceListModel* upgrade = m_manager->deviceList(ModelNo::UpgradeList);
    const auto statusOf = [&](int id) {
        const int row = added->rowOf(id);
        const int upgradeRow = upgrade->rowOf(id);
        if (row < 0 || upgradeRow < 0 || added->index(row, 0).data(ItemRole::Id).toInt() != id
            || upgrade->index(upgradeRow, 0).data(ItemRole::Id).toInt() != id)
            return QStringLiteral("lost");
        return added->index(row, 5).data().toString() + QLatin1Char('/')
            + upgrade->index(upgradeRow, 2).data().toString();
    };
    const QString offline = QStringLiteral("Offline/Offline");
    const QString online = QStringLiteral("Connected/Connected");

    // Every status event before the next change of the rows: the lookup is kept, not rebuilt.
    for (int id : ids)
        m_manager->trees()->onDeviceStatusChanged(id, 0);
    removeDevice(ids.takeAt(1));
    added->sort(1, Qt::DescendingOrder);
    upgrade->sort(1, Qt::DescendingOrder);
    m_manager->trees()->onDeviceStatusChanged(ids[1], 1);
    EXPECT_EQ(statusOf(ids[0]), offline);
    EXPECT_EQ(statusOf(ids[1]), online);
    EXPECT_EQ(statusOf(ids[2]), offline);

    // A row someone else renumbers answers to its new id.
    const int stranger = 987654;
    added->setData(added->index(added->rowOf(ids[2]), 0), stranger, ItemRole::Id);
    EXPECT_EQ(added->rowOf(ids[2]), -1);
    m_manager->trees()->onDeviceStatusChanged(stranger, 1);
    EXPECT_EQ(added->index(added->rowOf(stranger), 5).data().toString(), QStringLiteral("Connected"));
    added->setData(added->index(added->rowOf(stranger), 0), ids[2], ItemRole::Id);
    EXPECT_EQ(statusOf(ids[2]), QStringLiteral("Connected/Offline"));
}

// Devices of two vendors in two groups, read through the two list models as the windows read
// them: each device's row holds its texts, its box (the upgrade list's for the maker's devices
// only) and its roles; a status line or a changed record repaints that device's row and no
// other; a tick stays with its device when the list is sorted.
TEST_F(ModelManager, ListRowsOfTwoVendorsFollowTheirOwnDeviceOnly)
{
    const int east = m_facade->addGroup(QStringLiteral("East"));
    const int west = m_facade->addGroup(QStringLiteral("West"));
    ASSERT_GT(east, 0);
    ASSERT_GT(west, 0);
    using Case = GroupedDevice;
    const Case cases[] = {{QStringLiteral("Bravo"), "127.0.3.1", east, 0},
                          {QStringLiteral("Alpha"), "127.0.3.2", west, 1},
                          {QStringLiteral("Charlie"), "127.0.3.3", west, 0}};
    CDeviceListModel* added = m_manager->deviceList(ModelNo::AddedDeviceList);
    CDeviceListModel* upgrade = m_manager->deviceList(ModelNo::UpgradeList);
    QList<int> ids;
    for (const Case& c : cases) {
        const int id =
            m_facade->addDevice(c.group, 0, QString::fromLatin1(c.address), CDeviceSimulator::FreePort(), QString(),
                                QStringLiteral("admin"), QStringLiteral("pw"), c.name, c.vendor, true);
        ASSERT_GT(id, 0) << c.name.toStdString();
        m_devices << id;
        ids << id;
    }
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name.toStdString());
        Pelk_DeviceInfo record;
        ASSERT_EQ(m_facade->getDeviceInfo(ids[i], &record), 1);
        const int row = added->rowOf(ids[i]);
        const int upgradeRow = upgrade->rowOf(ids[i]);
        ASSERT_GE(row, 0);
        ASSERT_GE(upgradeRow, 0);
        const QString group = c.group == east ? QStringLiteral("East") : QStringLiteral("West");
        const QStringList texts{c.name,
                                c.vendor == 0 ? FieldText::read(record.CloudID) : QStringLiteral("Not Available"),
                                QStringLiteral("%1:%2").arg(QLatin1String(c.address)).arg(record.Port), group};
        for (int column = 1; column <= texts.size(); ++column)
            EXPECT_EQ(added->index(row, column).data().toString(), texts[column - 1]) << column;
        const QModelIndex first = added->index(row, 0);
        EXPECT_EQ(first.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_EQ(first.data(ItemRole::Id).toInt(), ids[i]);
        EXPECT_EQ(first.data(ItemRole::GroupId).toInt(), c.group);
        EXPECT_EQ(first.data(ItemRole::Vendor).toInt(), c.vendor);
        EXPECT_EQ(first.data(ItemRole::Address).toString(), QLatin1String(c.address));
        EXPECT_EQ(first.data(ItemRole::UserName).toString(), QStringLiteral("admin"));
        EXPECT_FALSE(first.data(ItemRole::Password).isValid());
        EXPECT_EQ(std::strlen(added->deviceAt(row)->Password), 0u);
        EXPECT_EQ(upgrade->index(upgradeRow, 4).data().toString(), group);
        EXPECT_EQ(upgrade->index(upgradeRow, 0).data(Qt::CheckStateRole).isValid(), c.vendor == 0);
        // Only the maker's devices take a tick in the upgrade list.
        EXPECT_EQ(upgrade->setData(upgrade->index(upgradeRow, 0), Qt::Checked, Qt::CheckStateRole), c.vendor == 0);
    }
    EXPECT_EQ(upgrade->checkedIds(), (QList<int>{ids[0], ids[2]}));
    upgrade->setAllChecked(Qt::Unchecked);
    EXPECT_TRUE(upgrade->checkedIds().isEmpty());

    // A status line and a changed record reach their device's row alone, in both lists.
    QSignalSpy addedChanges(added, &QAbstractItemModel::dataChanged);
    QSignalSpy upgradeChanges(upgrade, &QAbstractItemModel::dataChanged);
    const auto onlyRow = [](const QSignalSpy& spy, int row) {
        if (spy.isEmpty())
            return false;
        for (const QList<QVariant>& change : spy) {
            if (change.at(0).toModelIndex().row() != row || change.at(1).toModelIndex().row() != row)
                return false;
        }
        return true;
    };
    m_manager->trees()->onDeviceStatusChanged(ids[2], 1);
    EXPECT_TRUE(onlyRow(addedChanges, added->rowOf(ids[2])));
    EXPECT_TRUE(onlyRow(upgradeChanges, upgrade->rowOf(ids[2])));
    for (int i = 0; i < 3; ++i) {
        const QString expected = i == 2 ? QStringLiteral("Connected") : QStringLiteral("Not Connected");
        EXPECT_EQ(added->index(added->rowOf(ids[i]), 5).data().toString(), expected) << i;
        EXPECT_EQ(upgrade->index(upgrade->rowOf(ids[i]), 2).data().toString(), expected) << i;
    }
    addedChanges.clear();
    upgradeChanges.clear();
    Pelk_DeviceInfo renamed;
    ASSERT_EQ(m_facade->getDeviceInfo(ids[1], &renamed), 1);
    FieldText::copy(QStringLiteral("Alpha 2"), renamed.Name);
    emit m_facade->updateDeviceInfo(renamed);
    EXPECT_TRUE(onlyRow(addedChanges, added->rowOf(ids[1])));
    EXPECT_TRUE(onlyRow(upgradeChanges, upgrade->rowOf(ids[1])));
    EXPECT_EQ(added->index(added->rowOf(ids[1]), 1).data().toString(), QStringLiteral("Alpha 2"));
    EXPECT_EQ(upgrade->index(upgrade->rowOf(ids[1]), 1).data().toString(), QStringLiteral("Alpha 2"));
    EXPECT_EQ(added->index(added->rowOf(ids[0]), 1).data().toString(), QStringLiteral("Bravo"));

    // Sorted by name, the tick, the status and the lookup stay with their device.
    added->setData(added->index(added->rowOf(ids[0]), 0), Qt::Checked, Qt::CheckStateRole);
    const QPersistentModelIndex bravoName = added->index(added->rowOf(ids[0]), 1);
    added->sort(1, Qt::DescendingOrder);
    QStringList names;
    for (int row = 0; row < added->rowCount(); ++row) {
        const int id = added->idAt(row);
        if (ids.contains(id))
            names << added->index(row, 1).data().toString();
        EXPECT_EQ(added->rowOf(id), row);
        EXPECT_EQ(added->index(row, 0).data(Qt::CheckStateRole).toInt(), id == ids[0] ? Qt::Checked : Qt::Unchecked);
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Charlie"), QStringLiteral("Bravo"), QStringLiteral("Alpha 2")}));
    EXPECT_EQ(bravoName.data().toString(), QStringLiteral("Bravo"));
    EXPECT_EQ(added->checkedIds(), QList<int>{ids[0]});
    EXPECT_EQ(added->index(added->rowOf(ids[2]), 5).data().toString(), QStringLiteral("Connected"));

    // A removed device takes its rows along and leaves the others' ticks.
    removeDevice(ids[2]);
    EXPECT_EQ(added->rowOf(ids[2]), -1);
    EXPECT_EQ(upgrade->rowOf(ids[2]), -1);
    EXPECT_EQ(added->checkedIds(), QList<int>{ids[0]});
    added->setAllChecked(Qt::Unchecked);
    for (int id : ids)
        removeDevice(id);
    m_facade->removeGroup(east);
    m_facade->removeGroup(west);
}

TEST_F(ModelManager, AlarmListRowsCountsAndLimit)
{
    QStandardItemModel* alarms = m_manager->model(ModelNo::AlarmList);
    m_manager->alarms()->onClearList();
    QSignalSpy announced(m_manager->alarms(), &CAlarmListModel::updateUnprocessedAlarmNum);
    const int known = addDevice(QStringLiteral("Alarming"), "127.0.0.61", CDeviceSimulator::FreePort());
    ASSERT_GT(known, 0);

    struct Case {
        int type, status, device, channel;
        const char* typeText;
        const char* deviceText;
        const char* channelText;
    };
    const Case cases[] = {
        // Every type starts with a non-zero state and ends with 0, as devices report it.
        {1, 1, known, 0, "External Happen", "Alarming", "1"},
        {1, 0, known, 3, "External Stop", "Alarming", "4"},
        {2, 1, 0, -1, "Motion Detect Happen ", "", ""},
        {2, 0, 999999, 2, "Motion Detect Stop", "", "3"},
        {5, 0, -3, 0, "Disk Full Stop", "", "1"},
        {9, 1, known, 0, " Happen ", "Alarming", "1"},
        {0, 7, known, 0, "Video Loss Happen ", "Alarming", "1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Pelk_LogInfo info;
        info.LogType = 1;
        info.SubLogType = c.type;
        info.Status = c.status;
        info.DeviceID = c.device;
        info.ChannelID = c.channel;
        info.year = 2026;
        info.month = 3;
        info.day = 14;
        info.hour = 9;
        info.minute = 5;
        info.second = 7;
        // Straight to the manager: the facade's own handling would sound and log the alarm.
        m_manager->alarms()->onAlarmInfo(info);
        ASSERT_EQ(alarms->rowCount(), n + 1);
        EXPECT_EQ(alarms->item(n, 0)->text(), QString::number(n + 1));
        EXPECT_EQ(alarms->item(n, 1)->text(), QStringLiteral("Unprocessed"));
        EXPECT_EQ(alarms->item(n, 2)->text(), QString::fromLatin1(c.typeText)) << n;
        EXPECT_EQ(alarms->item(n, 3)->text(), QStringLiteral("2026-03-14 09:05:07"));
        EXPECT_EQ(alarms->item(n, 4)->text(), QString::fromLatin1(c.deviceText)) << n;
        EXPECT_EQ(alarms->item(n, 5)->text(), QString::fromLatin1(c.channelText)) << n;
        ++n;
        EXPECT_EQ(announced.last(), (QVariantList{n, n}));
    }
    const QStandardItem* status = alarms->item(0, 1);
    EXPECT_EQ(status->background().color(), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(status->foreground().color(), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_FALSE(status->data(ItemRole::Processed).toBool());

    // Two processed by hand, one of them twice, then all: the count falls by the rest.
    m_manager->alarms()->onProcessSatusChanged(0, true);
    m_manager->alarms()->onProcessSatusChanged(1, true);
    m_manager->alarms()->onProcessSatusChanged(1, true);
    EXPECT_EQ(announced.last(), (QVariantList{n, n - 2}));
    EXPECT_EQ(status->background().color(), QColor(0xDB, 0xDD, 0xE1));
    EXPECT_EQ(status->foreground().color(), QColor(0x00, 0x00, 0x00));
    m_manager->alarms()->onProcessSatusChanged(n + 5, true); // no such row: announced all the same
    EXPECT_EQ(announced.last(), (QVariantList{n, n - 2}));
    m_manager->alarms()->onProcessSatusChanged(-1, true);
    EXPECT_EQ(announced.last(), (QVariantList{n, 0}));
    EXPECT_EQ(m_manager->alarms()->unprocessedAlarmNum(), 0);
    m_manager->alarms()->onProcessSatusChanged(2, false);
    EXPECT_EQ(announced.last(), (QVariantList{n, 1}));
    EXPECT_EQ(alarms->item(2, 1)->text(), QStringLiteral("Unprocessed"));

    // With the limit 3 the fourth alarm empties the list first and becomes row 1.
    m_manager->alarms()->onClearList();
    CAppSettings::setMaxAlarmInfoNum(3);
    for (int i = 0; i < 4; ++i)
        m_manager->alarms()->onAlarmInfo(Pelk_LogInfo());
    CAppSettings::setMaxAlarmInfoNum(30000);
    EXPECT_EQ(alarms->rowCount(), 1);
    EXPECT_EQ(alarms->item(0, 0)->text(), QStringLiteral("1"));
    ASSERT_GE(announced.size(), 2);
    EXPECT_EQ(announced.at(announced.size() - 2), (QVariantList{0, 0}));
    EXPECT_EQ(announced.last(), (QVariantList{1, 1}));
    m_manager->alarms()->onClearList();
}

TEST_F(ModelManager, ViewProjectsAreListedInTheOrderTheyCome)
{
    QStandardItemModel* views = m_manager->model(ModelNo::ViewList);
    const int before = views->rowCount();
    // The library stores a view only while its windows play: the projects come as the facade
    // reports them after a login.
    const int id = 41;
    emit m_facade->viewProjectAdded(id, QStringLiteral("Lobby"));
    emit m_facade->viewProjectAdded(id + 100, QStringLiteral("Lobby"));
    ASSERT_EQ(views->rowCount(), before + 2);
    const QStandardItem* first = views->item(before);
    const QStandardItem* second = views->item(before + 1);
    EXPECT_EQ(first->text(), QStringLiteral("Lobby"));
    EXPECT_EQ(second->text(), QStringLiteral("Lobby"));
    EXPECT_EQ(first->toolTip(), QStringLiteral("Lobby"));
    EXPECT_EQ(first->data(ItemRole::ViewProjectId).toInt(), id);
    EXPECT_EQ(second->data(ItemRole::ViewProjectId).toInt(), id + 100);
    EXPECT_EQ(iconName(first), QStringLiteral("View"));
    EXPECT_FALSE(first->isEditable());
}
