// The live view's device tree over the real library: a local operator logged in inside a
// throw-away base folder, devices added through the facade log in to simulated devices, and
// the tree is driven with real clicks, context menus and answers to its questions.
#include "../shell/OperatorEnvironment.h"
#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CTreeCommandHandler.h"

#include "ground/CGlobalLogic.h"
#include "ground/COperatorNotice.h"
#include "widgets/CDeviceListModel.h"
#include "widgets/CMessageBox.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CMyListView.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include "../ground/FacadeTestSupport.h"
#include "AnswerBox.h"
#include "CDeviceSimulator.h"
#include "CTempBaseFolder.h"
#include "DoubleClick.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr int kBudgetMs = 30000;

[[maybe_unused]] const auto* const g_deviceTreeEnvironment =
    ::testing::AddGlobalTestEnvironment(new OperatorEnvironment);

class DeviceTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_facade = CGlobalLogic::instance();
        m_manager = CModelManager::instance();
        m_panel = std::make_unique<CDeviceTreeWidget>(nullptr, TreeUsage::LiveView, *m_manager->trees(),
                                                      m_manager->model(ModelNo::ViewList), m_facade);
        m_panel->resize(300, 600);
        m_panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
        m_handler = new CTreeCommandHandler(m_facade, *m_manager->trees(), m_panel.get());
        QObject::connect(m_panel.get(), &CDeviceTreeWidget::rebootDevice, m_handler,
                         &CTreeCommandHandler::onRebootDevice);
        QObject::connect(m_panel.get(), &CDeviceTreeWidget::synDeviceTime, m_handler,
                         &CTreeCommandHandler::onSynDeviceTime);
        QObject::connect(m_panel.get(), &CDeviceTreeWidget::syncDeviceTimeByGroup, m_handler,
                         &CTreeCommandHandler::onSyncDeviceTimeByGroup);
        QObject::connect(m_panel.get(), &CDeviceTreeWidget::removeGroup, m_handler,
                         &CTreeCommandHandler::onRemoveGroup);
    }
    void TearDown() override
    {
        m_panel.reset();
        for (int device : m_devices)
            m_facade->removeDevice(device);
    }

    int addDevice(const QString& name, const char* address, int port, int group = 0)
    {
        const int id = m_facade->addDevice(group, 0, QString::fromLatin1(address), port, QString(),
                                           QStringLiteral("admin"), QStringLiteral("admin"), name, 0, true);
        if (id > 0)
            m_devices << id;
        return id;
    }
    bool channelsShown(int id) const
    {
        const QStandardItem* item = m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id);
        return item && item->data(ItemRole::Connected).toInt() == 1 && item->rowCount() == 2;
    }
    CDeviceTreeView* view() const { return m_panel->tree()->view(); }
    QModelIndex indexOf(const QStandardItem* item) const { return item ? item->index() : QModelIndex(); }

    // Right-clicks the row and, in the menu, runs `inMenu` then triggers the entry `entry`
    // (empty: closes the menu). Returns the menu's entries.
    QStringList contextMenu(const QModelIndex& row, const QString& entry, std::function<void()> inMenu = {})
    {
        QStringList entries;
        const auto connection =
            QObject::connect(m_panel->tree(), &CDeviceTree::menuAboutToShow, m_panel->tree(), [&](QMenu* menu) {
                QTimer::singleShot(0, menu, [&, menu] {
                    if (inMenu)
                        inMenu();
                    QAction* chosen = nullptr;
                    for (QAction* action : menu->actions()) {
                        entries << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
                        if (action->text() == entry)
                            chosen = action;
                    }
                    if (!chosen) {
                        menu->close();
                        return;
                    }
                    menu->setActiveAction(chosen);
                    QTest::keyClick(menu, Qt::Key_Return);
                });
            });
        view()->scrollTo(row);
        QTest::mouseClick(view()->viewport(), Qt::RightButton, {}, view()->visualRect(row).center());
        QObject::disconnect(connection);
        return entries;
    }
    QString history(CDeviceSimulator& sim) { return sim.Control(QStringLiteral("history")); }

    CGlobalLogic* m_facade = nullptr;
    CModelManager* m_manager = nullptr;
    std::unique_ptr<CDeviceTreeWidget> m_panel;
    CTreeCommandHandler* m_handler = nullptr;
    QList<int> m_devices;
};

} // namespace

TEST_F(DeviceTree, RebootAsksAndOnlyYesReboots)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.31"))) << sim.Output().toStdString();
    const int id = addDevice(QStringLiteral("Nvr"), "127.0.0.31", sim.Port());
    ASSERT_GT(id, 0);
    ASSERT_TRUE(waitUntil([&] { return channelsShown(id); }, kBudgetMs));
    const QModelIndex row = indexOf(m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id));

    answerNextBox(pressEscape);
    const QStringList entries = contextMenu(row, QStringLiteral("Reboot Device"));
    EXPECT_EQ(entries,
              (QStringList{"OpenAll By Main Stream", "OpenAll By Sub Stream", "CloseAll Channels", "Reboot Device",
                           "Sync The System Time", "Talk", "Config"}));
    QTest::qWait(0);
    EXPECT_FALSE(history(sim).contains(QStringLiteral("reboot")));

    answerNextBox(pressYes);
    contextMenu(row, QStringLiteral("Reboot Device"));
    EXPECT_TRUE(waitUntil([&] { return history(sim).contains(QStringLiteral("reboot")); }, kBudgetMs))
        << history(sim).toStdString();
}

TEST_F(DeviceTree, GroupTimeSyncReachesOnlyThatGroupsDevices)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator inGroup, outside;
    ASSERT_TRUE(inGroup.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.32"))) << inGroup.Output().toStdString();
    ASSERT_TRUE(outside.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.33"))) << outside.Output().toStdString();
    const int east = m_facade->addGroup(QStringLiteral("East"));
    ASSERT_GT(east, 0);
    const int a = addDevice(QStringLiteral("A"), "127.0.0.32", inGroup.Port(), east);
    const int b = addDevice(QStringLiteral("B"), "127.0.0.33", outside.Port());
    ASSERT_TRUE(waitUntil([&] { return channelsShown(a) && channelsShown(b); }, kBudgetMs));

    // The login itself may set the clock: count from here.
    inGroup.Control(QStringLiteral("history clear"));
    outside.Control(QStringLiteral("history clear"));
    const QModelIndex group = indexOf(m_manager->trees()->findGroupItem(ModelNo::DeviceTree, east));
    EXPECT_EQ(contextMenu(group, QStringLiteral("Sync all device System Time")),
              (QStringList{"Remove", "Sync all device System Time"}));
    EXPECT_TRUE(waitUntil([&] { return history(inGroup).count(QStringLiteral("settime")) == 1; }, kBudgetMs))
        << history(inGroup).toStdString();
    // A sync of its own afterwards: once it arrived, any sync from the group's request would have too.
    m_facade->sycDeviceTime(b);
    EXPECT_TRUE(waitUntil([&] { return history(outside).contains(QStringLiteral("settime")); }, kBudgetMs));
    EXPECT_EQ(history(outside).count(QStringLiteral("settime")), 1) << history(outside).toStdString();

    // The default group has no "Remove".
    const QModelIndex defaultGroup = indexOf(m_manager->trees()->findGroupItem(ModelNo::DeviceTree, 0));
    EXPECT_EQ(contextMenu(defaultGroup, QString()), QStringList{"Sync all device System Time"});
    m_facade->removeGroup(east);
}

// The library takes a time synchronisation at once and answers later; a device that refuses the
// time is named to the operator, one that takes it is not.
TEST_F(DeviceTree, ATimeTheDeviceRefusesIsToldToTheOperator)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.38"))) << sim.Output().toStdString();
    const int id = addDevice(QStringLiteral("Clock"), "127.0.0.38", sim.Port());
    ASSERT_TRUE(waitUntil([&] { return channelsShown(id); }, kBudgetMs));
    QSignalSpy told(COperatorNotice::instance(), &COperatorNotice::message);
    const QModelIndex row = indexOf(m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id));

    sim.Control(QStringLiteral("history clear"));
    contextMenu(row, QStringLiteral("Sync The System Time"));
    ASSERT_TRUE(waitUntil([&] { return history(sim).contains(QStringLiteral("settime")); }, kBudgetMs));
    // The device has answered once its history shows the request; the library answers the
    // second, refused, request after it.
    ASSERT_EQ(sim.Control(QStringLiteral("fail -1")), QStringLiteral("ok"));
    contextMenu(row, QStringLiteral("Sync The System Time"));
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }, kBudgetMs));
    ASSERT_EQ(sim.Control(QStringLiteral("fail 0")), QStringLiteral("ok"));
    QStringList texts;
    for (const QList<QVariant>& notice : told)
        texts << notice.value(0).toString();
    ASSERT_EQ(told.count(), 1) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(told[0][0].toString(), QStringLiteral("Clock: the device's time could not be set."));
}

// An HCNet recorder beside the maker's: the HCNet SDK cannot set a clock, so its menu offers no
// time synchronisation; everything else it offers as the maker's recorder does.
TEST_F(DeviceTree, TimeSyncIsOfferedOnlyForRecordersThatCanSetTheirClock)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator maker;
    CDeviceSimulator::Options options = CDeviceSimulator::Options::RecorderAt("127.0.0.34");
    options.portOptions << QStringLiteral("--hcnet-port");
    ASSERT_TRUE(maker.Start(options)) << maker.Output().toStdString();
    const int makers = addDevice(QStringLiteral("Maker"), "127.0.0.34", maker.Port());
    // The same simulated recorder, reached through the HCNet SDK under another loopback name.
    const int hcnet =
        m_facade->addDevice(0, 0, QStringLiteral("127.34"), maker.OptionPort(QStringLiteral("--hcnet-port")), QString(),
                            QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Hc"), 2, true);
    ASSERT_GT(makers, 0);
    ASSERT_GT(hcnet, 0);
    m_devices << hcnet;
    ASSERT_TRUE(waitUntil([&] { return channelsShown(makers) && channelsShown(hcnet); }, kBudgetMs));

    const auto menuOf = [&](int id) {
        return contextMenu(indexOf(m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id)), QString());
    };
    EXPECT_EQ(menuOf(makers),
              (QStringList{"OpenAll By Main Stream", "OpenAll By Sub Stream", "CloseAll Channels", "Reboot Device",
                           "Sync The System Time", "Talk", "Config"}));
    EXPECT_EQ(menuOf(hcnet),
              (QStringList{"OpenAll By Main Stream", "OpenAll By Sub Stream", "CloseAll Channels", "Reboot Device",
                           "Config"}));

    // Nor does a group's sync send the HCNet recorder a time: only the maker's recorder gets
    // one. The library answers requests in order, so the refusal of a sync sent to the HCNet
    // recorder afterwards comes after any refusal the group's sync caused.
    const int north = m_facade->addGroup(QStringLiteral("North"));
    ASSERT_GT(north, 0);
    for (int id : {makers, hcnet}) {
        Pelk_DeviceInfo record;
        ASSERT_EQ(m_facade->getDeviceInfo(id, &record), 1);
        record.GroupID = north;
        ASSERT_EQ(Pelk_Client_EditDevice(id, &record), 1);
    }
    ASSERT_TRUE(waitUntil([&] { return channelsShown(makers) && channelsShown(hcnet); }, kBudgetMs));
    QSignalSpy told(COperatorNotice::instance(), &COperatorNotice::message);
    maker.Control(QStringLiteral("history clear"));
    contextMenu(indexOf(m_manager->trees()->findGroupItem(ModelNo::DeviceTree, north)),
                QStringLiteral("Sync all device System Time"));
    EXPECT_TRUE(waitUntil([&] { return history(maker).contains(QStringLiteral("settime")); }, kBudgetMs));
    m_facade->sycDeviceTime(hcnet);
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }, kBudgetMs));
    ASSERT_EQ(told.count(), 1) << "a refusal for the group's sync too";
    EXPECT_EQ(told[0][0].toString(), QStringLiteral("Hc: the device's time could not be set."));
}

// Devices of every vendor in one tree, each a personality of one simulated recorder on a
// loopback name of its own: a recorder's menu offers the clock and talk where the vendor's row
// says the library does them (a camera's menu follows its row's camera entries), and every clock
// the menus offer is set, where a vendor without one is refused.
TEST_F(DeviceTree, EachVendorsDeviceOffersTheClockAndTalkItsRowGives)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    CDeviceSimulator::Options options = CDeviceSimulator::Options::RecorderAt("127.0.0.1");
    options.portOptions << QStringLiteral("--onvif-port") << QStringLiteral("--hcnet-port")
                        << QStringLiteral("--dhnet-port");
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    struct Reach {
        const char* address;
        int port;
    };
    const auto reach = [&](Pelk_VendorType vendor) -> Reach {
        switch (vendor) {
        case PELK_VENDOR_MAKER:
            return {"127.0.0.1", sim.Port()};
        case PELK_VENDOR_ONVIF:
            return {"localhost", sim.OptionPort(QStringLiteral("--onvif-port"))};
        case PELK_VENDOR_HCNET:
            return {"127.1", sim.OptionPort(QStringLiteral("--hcnet-port"))};
        case PELK_VENDOR_DHNET:
            return {"127.0.1", sim.OptionPort(QStringLiteral("--dhnet-port"))};
        }
        return {};
    };
    QList<QPair<const Pelk_VendorAbilities*, int>> devices;
    for (const Pelk_VendorAbilities& row : kPelkVendors) {
        const Reach r = reach(row.code);
        const int id =
            m_facade->addDevice(0, 0, QString::fromLatin1(r.address), r.port, QString(), QStringLiteral("admin"),
                                QStringLiteral("admin"), QString::fromLatin1(row.name), row.code, true);
        ASSERT_GT(id, 0) << row.name;
        m_devices << id;
        devices << qMakePair(&row, id);
    }
    const auto connected = [&](int id) {
        const QStandardItem* item = m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id);
        return item && item->data(ItemRole::Connected).toInt() == 1;
    };
    ASSERT_TRUE(waitUntil(
        [&] { return std::all_of(devices.begin(), devices.end(), [&](const auto& d) { return connected(d.second); }); },
        kBudgetMs));

    QSignalSpy told(COperatorNotice::instance(), &COperatorNotice::message);
    int refusing = 0;
    for (const auto& [row, id] : devices) {
        SCOPED_TRACE(row->name);
        const QStandardItem* item = m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id);
        const bool camera = item->data(ItemRole::SingleChannel).toInt() == 1;
        const bool clock = (row->abilities & PELK_CAN_SYNC_TIME) != 0;
        const bool offersClock = camera ? (row->abilities & PELK_CAN_CAMERA_MENU) != 0 : clock;
        const bool offersTalk =
            camera ? (row->abilities & PELK_CAN_CAMERA_MENU) != 0 : (row->abilities & PELK_CAN_TALK) != 0;
        // A camera's clock is offered only where the library can set it.
        EXPECT_TRUE(!offersClock || clock);
        const QStringList entries =
            contextMenu(indexOf(item), offersClock ? QStringLiteral("Sync The System Time") : QString());
        EXPECT_EQ(entries.contains(QStringLiteral("Sync The System Time")), offersClock)
            << entries.join(u',').toStdString();
        EXPECT_EQ(entries.contains(QStringLiteral("Talk")), offersTalk) << entries.join(u',').toStdString();
        if (!clock)
            refusing = id;
    }
    // The library answers in order: once the refusal for a vendor without a clock has come, the
    // answers to the syncs the menus sent are in, and none of them was a refusal.
    ASSERT_GT(refusing, 0) << "a vendor whose devices keep their own clock";
    m_facade->sycDeviceTime(refusing);
    ASSERT_TRUE(waitUntil([&] { return !told.isEmpty(); }, kBudgetMs));
    ASSERT_EQ(told.count(), 1) << told[0][0].toString().toStdString();
    EXPECT_TRUE(told[0][0].toString().endsWith(QStringLiteral(": the device's time could not be set.")));
}

TEST_F(DeviceTree, GroupRemovalAsksNamingItsDevicesAndEscapeKeepsIt)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.34"))) << sim.Output().toStdString();
    const int west = m_facade->addGroup(QStringLiteral("West"));
    ASSERT_GT(west, 0);
    const int id = addDevice(QStringLiteral("W"), "127.0.0.34", sim.Port(), west);
    ASSERT_TRUE(waitUntil([&] { return channelsShown(id); }, kBudgetMs));

    QString asked;
    answerNextBox([&](CMessageBox* box) {
        for (QLabel* label : box->panel()->findChildren<QLabel*>())
            asked += label->text();
        pressEscape(box);
    });
    contextMenu(indexOf(m_manager->trees()->findGroupItem(ModelNo::DeviceTree, west)), QStringLiteral("Remove"));
    EXPECT_TRUE(asked.contains(QStringLiteral("West and its 1 devices"))) << asked.toStdString();
    Pelk_DeviceGroupInfo info;
    EXPECT_EQ(m_facade->getGroupInfo(west, &info), 1);
    EXPECT_NE(m_manager->trees()->findGroupItem(ModelNo::DeviceTree, west), nullptr);

    answerNextBox(pressYes);
    contextMenu(indexOf(m_manager->trees()->findGroupItem(ModelNo::DeviceTree, west)), QStringLiteral("Remove"));
    EXPECT_TRUE(
        waitUntil([&] { return m_manager->trees()->findGroupItem(ModelNo::DeviceTree, west) == nullptr; }, kBudgetMs));
    EXPECT_TRUE(
        waitUntil([&] { return m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id) == nullptr; }, kBudgetMs));
    EXPECT_LT(m_facade->getGroupInfo(west, &info), 1);
    // The logged-in device goes once the library has logged it out, after the call.
    Pelk_DeviceInfo record;
    EXPECT_TRUE(waitUntil([&] { return m_facade->getDeviceInfo(id, &record) < 1; }, kBudgetMs));
    m_devices.removeAll(id);
}

// A group of two vendors' recorders whose HCNet recorder cannot be removed (its SDK refuses the
// logout, and the library keeps the device): the maker's recorder goes, the group stays with the
// HCNet recorder in it, in the tree, in the device manager's list and for the next start, and
// the operator is told which device stayed.
TEST_F(DeviceTree, AGroupWhoseDeviceCannotBeRemovedStaysWithItAndTheOperatorIsTold)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    CDeviceSimulator::Options options = CDeviceSimulator::Options::RecorderAt("127.0.0.37");
    options.portOptions << QStringLiteral("--hcnet-port");
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    const int yard = m_facade->addGroup(QStringLiteral("Yard"));
    ASSERT_GT(yard, 0);
    const int maker = addDevice(QStringLiteral("Maker"), "127.0.0.37", sim.Port(), yard);
    // The same simulated recorder, reached through the HCNet SDK under another loopback name.
    const int hcnet =
        m_facade->addDevice(yard, 0, QStringLiteral("127.37"), sim.OptionPort(QStringLiteral("--hcnet-port")),
                            QString(), QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("Hc"), 2, true);
    ASSERT_GT(maker, 0);
    ASSERT_GT(hcnet, 0);
    m_devices << hcnet;
    ASSERT_TRUE(waitUntil([&] { return channelsShown(maker) && channelsShown(hcnet); }, kBudgetMs));
    m_facade->setDeviceRemover([hcnet](int device) { return device == hcnet ? -1 : Pelk_Client_RemoveDevice(device); });
    QSignalSpy told(COperatorNotice::instance(), &COperatorNotice::message);

    answerNextBox(pressYes);
    contextMenu(indexOf(m_manager->trees()->findGroupItem(ModelNo::DeviceTree, yard)), QStringLiteral("Remove"));
    ASSERT_TRUE(waitUntil([&] { return !m_facade->isRemovingDevices(); }, kBudgetMs));
    m_facade->setDeviceRemover(nullptr);

    Pelk_DeviceInfo record;
    EXPECT_LT(m_facade->getDeviceInfo(maker, &record), 1);
    EXPECT_EQ(m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, maker), nullptr);
    ASSERT_EQ(m_facade->getDeviceInfo(hcnet, &record), 1);
    EXPECT_EQ(record.GroupID, yard);
    Pelk_DeviceGroupInfo info;
    EXPECT_EQ(m_facade->getGroupInfo(yard, &info), 1);
    const auto shownInYard = [&] {
        const QStandardItem* item = m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, hcnet);
        const CDeviceListModel* added = m_manager->deviceList(ModelNo::AddedDeviceList);
        const int row = added->rowOf(hcnet);
        return item && item->parent() == m_manager->trees()->findGroupItem(ModelNo::DeviceTree, yard) && row >= 0
            && added->index(row, 4).data().toString() == QStringLiteral("Yard");
    };
    EXPECT_TRUE(shownInYard());
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(told[0][0].toString(),
              QStringLiteral("The group Yard was not removed: it still holds Hc. Please try again."));
    // What the next start reads: the group, and the device in it.
    Pelk_DeviceInfo inYard[4];
    int count = 4;
    ASSERT_EQ(Pelk_Client_GetLocalDeviceList(yard, inYard, &count), 1);
    EXPECT_EQ(inYard[0].ID, hcnet);

    // Asked again, with the device's logout coming, the group goes with it.
    answerNextBox(pressYes);
    contextMenu(indexOf(m_manager->trees()->findGroupItem(ModelNo::DeviceTree, yard)), QStringLiteral("Remove"));
    EXPECT_TRUE(
        waitUntil([&] { return m_manager->trees()->findGroupItem(ModelNo::DeviceTree, yard) == nullptr; }, kBudgetMs));
    EXPECT_LT(m_facade->getDeviceInfo(hcnet, &record), 1);
    EXPECT_LT(m_facade->getGroupInfo(yard, &info), 1);
    EXPECT_EQ(told.count(), 1);
    m_devices.removeAll(hcnet);
}

// Double-click plays or stops a channel by its playing flag; a menu left open while the device
// disconnects (its channel rows go) acts on nothing.
TEST_F(DeviceTree, ChannelDoubleClickAndStaleMenu)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.35"))) << sim.Output().toStdString();
    const int id = addDevice(QStringLiteral("C"), "127.0.0.35", sim.Port());
    ASSERT_TRUE(waitUntil([&] { return channelsShown(id); }, kBudgetMs));
    QSignalSpy play(m_panel.get(), &CDeviceTreeWidget::realPlay);
    QSignalSpy stop(m_panel.get(), &CDeviceTreeWidget::stopRealPlay);

    auto channel = [&](int c) {
        return indexOf(m_manager->trees()->findChannelItem(ModelNo::DeviceTree, id, c, NodeKind::Channel));
    };
    auto doubleClick = [&](const QModelIndex& row) {
        view()->scrollTo(row);
        // The view takes a double click only on the row the first press went to.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->visualRect(row).center());
        doubleClickAt(view()->viewport(), view()->visualRect(row).center());
    };
    doubleClick(channel(1));
    ASSERT_EQ(play.count(), 1);
    EXPECT_EQ(play.at(0), (QList<QVariant>{QVariant::fromValue(long(id)), 1, 0, 0}));
    emit m_facade->realPlayStarted(id, 1, 1);
    doubleClick(channel(1));
    ASSERT_EQ(stop.count(), 1);
    EXPECT_EQ(stop.at(0), (QList<QVariant>{QVariant::fromValue(long(id)), 1}));
    // A recorder row does nothing on a double-click.
    doubleClick(indexOf(m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id)));
    EXPECT_EQ(play.count() + stop.count(), 2);
    view()->expandAll(); // the double click folded the recorder

    // The playing channel's menu shows its stream and "Close".
    EXPECT_EQ(contextMenu(channel(1), QString()), (QStringList{"Main Stream", "Extra Stream*", "Close"}));
    contextMenu(channel(1), QStringLiteral("Close"), [&] { emit m_facade->deviceDisconected(id); });
    EXPECT_EQ(channel(1), QModelIndex());
    EXPECT_FALSE(m_panel->tree()->rememberedRow().isValid());
    EXPECT_EQ(stop.count(), 1);
}

namespace {

// Chooses `entry` in the next pop-up menu, or closes it when `entry` is empty.
void chooseInNextMenu(const QString& entry)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, entry] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions()) {
            if (action->text() == entry) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        menu->close();
    });
    timer->start(20);
}

} // namespace

// What a double click or a click produces in each usage, on the group, the recorder and a
// channel row of the same device.
TEST_F(DeviceTree, ClicksByUsage)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.36"))) << sim.Output().toStdString();
    const int id = addDevice(QStringLiteral("U"), "127.0.0.36", sim.Port());
    ASSERT_TRUE(waitUntil([&] { return channelsShown(id); }, kBudgetMs));
    const QString dev = QString::number(id);

    struct Case {
        int usage;
        const char* row; // "group", "device" or "channel"
        bool doubleClick;
        QString expected; // the signals, one "name(args)" each
    };
    const Case cases[] = {
        {TreeUsage::LiveView, "group", true, ""},
        {TreeUsage::LiveView, "device", true, ""},
        {TreeUsage::TourEditor, "group", true, "realPlay(0,0,0,0)"},
        {TreeUsage::TourEditor, "channel", true, "realPlay(" + dev + ",1,0,0)"},
        {TreeUsage::RecordPlan, "group", true, ""},
        {TreeUsage::RecordPlan, "channel", true, "addDeviceToRecordPlan(" + dev + ",1,%name)"},
        {TreeUsage::DeviceConfig, "channel", true, ""},
        {TreeUsage::DeviceConfig, "group", false, "channelClicked(0,-1)"},
        {TreeUsage::DeviceConfig, "device", false, "channelClicked(" + dev + ",-1)"},
        {TreeUsage::DeviceConfig, "channel", false, "channelClicked(" + dev + ",1)"},
    };
    for (const Case& c : cases) {
        CDeviceTreeWidget panel(nullptr, c.usage, *m_manager->trees(), m_manager->model(ModelNo::ViewList));
        panel.resize(300, 600);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        QStringList got;
        QObject::connect(&panel, &CDeviceTreeWidget::realPlay, [&](long d, int ch, int s, int src) {
            got << QStringLiteral("realPlay(%1,%2,%3,%4)").arg(d).arg(ch).arg(s).arg(src);
        });
        QObject::connect(&panel, &CDeviceTreeWidget::stopRealPlay,
                         [&](long d, int ch) { got << QStringLiteral("stopRealPlay(%1,%2)").arg(d).arg(ch); });
        QObject::connect(&panel, &CDeviceTreeWidget::addDeviceToRecordPlan, [&](long d, int ch, const QString& name) {
            got << QStringLiteral("addDeviceToRecordPlan(%1,%2,%3)").arg(d).arg(ch).arg(name);
        });
        QObject::connect(&panel, &CDeviceTreeWidget::channelClicked,
                         [&](long d, int ch) { got << QStringLiteral("channelClicked(%1,%2)").arg(d).arg(ch); });
        const QStandardItem* item = QLatin1String(c.row) == QLatin1String("group")
            ? m_manager->trees()->findGroupItem(ModelNo::DeviceTree, 0)
            : QLatin1String(c.row) == QLatin1String("device")
            ? m_manager->trees()->findDeviceItem(ModelNo::DeviceTree, id)
            : m_manager->trees()->findChannelItem(ModelNo::DeviceTree, id, 1, NodeKind::Channel);
        CDeviceTreeView* treeView = panel.tree()->view();
        const QPoint at = treeView->visualRect(item->index()).center();
        QTest::mouseClick(treeView->viewport(), Qt::LeftButton, {}, at);
        if (c.doubleClick) {
            got.clear(); // the first click of the pair
            doubleClickAt(treeView->viewport(), at);
        }
        // The channel's name as the row shows it now (the device's names arrive after the login).
        const QString expected =
            QString(c.expected)
                .replace(QStringLiteral("%name"),
                         m_manager->trees()->findChannelItem(ModelNo::DeviceTree, id, 1, NodeKind::Channel)->text());
        EXPECT_EQ(got.join(QLatin1Char(' ')), expected) << "usage " << c.usage << ", " << c.row;
    }
}

// The check tree of the record searches: the 26-pixel strip at a row's left edge toggles its
// box; the checked channels are collected per device.
TEST_F(DeviceTree, CheckStripAndCheckedChannels)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator sim;
    ASSERT_TRUE(sim.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.37"))) << sim.Output().toStdString();
    const int id = addDevice(QStringLiteral("K"), "127.0.0.37", sim.Port());
    ASSERT_TRUE(waitUntil([&] { return channelsShown(id); }, kBudgetMs));
    CDeviceTreeWidget panel(nullptr, TreeUsage::RecordSearchDevice, *m_manager->trees());
    panel.resize(300, 600);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    CDeviceTreeView* treeView = panel.tree()->view();
    QStandardItem* channel = m_manager->trees()->findChannelItem(ModelNo::CheckTree, id, 1, NodeKind::Channel);
    QStandardItem* device = m_manager->trees()->findDeviceItem(ModelNo::CheckTree, id);
    ASSERT_NE(channel, nullptr);
    QSignalSpy toggled(treeView, &CDeviceTreeView::checkChanged);
    QSignalSpy selected(&panel, &CDeviceTreeWidget::channelSelected);
    QSignalSpy notice(&panel, &CDeviceTreeWidget::noticeHasSelectedChannels);

    panel.onGetSelectedChannels(); // nothing checked: a toast, no signal
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_TRUE(notice.isEmpty());

    const QRect rect = treeView->visualRect(channel->index());
    const QPoint outsideStrip(rect.left() + CDeviceTreeView::kCheckStripWidth, rect.center().y());
    QTest::mouseClick(treeView->viewport(), Qt::LeftButton, {}, outsideStrip);
    EXPECT_EQ(channel->checkState(), Qt::Unchecked);
    const QPoint inStrip(rect.left() + CDeviceTreeView::kCheckStripWidth - 1, rect.center().y());
    QTest::mouseClick(treeView->viewport(), Qt::LeftButton, {}, inStrip);
    EXPECT_EQ(channel->checkState(), Qt::Checked);
    EXPECT_EQ(toggled.count(), 1);
    const QList<QPair<long, int>> oneChannel{{id, 1}};
    EXPECT_EQ(panel.checkedChannels(), oneChannel);
    panel.onGetSelectedChannels();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(1).toInt(), 1);
    EXPECT_EQ(notice.count(), 1);

    // The device partly checked toggles to unchecked; checked, it stands for all its channels.
    const QPoint deviceStrip(treeView->visualRect(device->index()).left() + 2,
                             treeView->visualRect(device->index()).center().y());
    if (device->checkState() == Qt::PartiallyChecked) {
        QTest::mouseClick(treeView->viewport(), Qt::LeftButton, {}, deviceStrip);
        EXPECT_EQ(device->checkState(), Qt::Unchecked);
    }
    device->setCheckState(Qt::Checked);
    EXPECT_EQ(panel.checkedChannels(), (QList<QPair<long, int>>{{id, 0}, {id, 1}}));
    device->setCheckState(Qt::Unchecked);
    channel->setCheckState(Qt::Unchecked);
}

// Removing a saved view asks first (the question names it): Escape keeps it, Yes removes the
// row. (Storing a real view needs playing windows; the library takes the removal of an id it
// does not store as done.)
TEST_F(DeviceTree, ViewRemovalAsksFirst)
{
    QStandardItemModel* views = m_manager->model(ModelNo::ViewList);
    const int before = views->rowCount();
    emit m_facade->viewProjectAdded(99999, QStringLiteral("Ghost"));
    ASSERT_EQ(views->rowCount(), before + 1);
    QMetaObject::invokeMethod(m_panel->findChildren<QToolButton*>(QStringLiteral("DeviceTreeTitleButton")).at(1),
                              "click");
    ASSERT_TRUE(m_panel->viewPage()->isVisible());

    QString asked;
    auto removeRow = [&](std::function<void(CMessageBox*)> answer) {
        answerNextBox([&asked, answer](CMessageBox* box) {
            for (QLabel* label : box->panel()->findChildren<QLabel*>())
                asked += label->text();
            answer(box);
        });
        chooseInNextMenu(QStringLiteral("Remove"));
        QTest::mouseClick(m_panel->viewPage()->viewport(), Qt::RightButton, {},
                          m_panel->viewPage()->visualRect(views->index(before, 0)).center());
    };
    removeRow(pressEscape);
    EXPECT_TRUE(asked.contains(QStringLiteral("Ghost"))) << asked.toStdString();
    EXPECT_EQ(views->rowCount(), before + 1);
    // The library stores no such view: it refuses, the refusal is shown and the row stays.
    asked.clear();
    FancyMessageBox::showMessage(QStringLiteral("-"));
    removeRow(pressYes);
    EXPECT_FALSE(asked.isEmpty());
    EXPECT_EQ(FancyMessageBox::instance()->text(), CGlobalLogic::getErrorText(0));
    EXPECT_EQ(views->rowCount(), before + 1);
    views->removeRow(before);
}
