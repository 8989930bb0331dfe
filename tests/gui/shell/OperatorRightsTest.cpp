// What an operator may change, as the administrator set him up: the operator is made and given
// his rights in the user management window, logs in as at a start, and works the live page's
// device tree as he would. Each action that changes a device or the setup is done when he holds
// the right it needs, and otherwise refused with "No Power!" before anything reaches the device
// or the stores.
#include "../ground/FacadeModelsEnvironment.h"
#include "MainWindowTestSupport.h"
#include "UserWindowSupport.h"

#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CTourConfigWidget.h"
#include "liveview/CTourNodeWidget.h"
#include "shell/CFuncWidgetManager.h"

#include "ground/AppRights.h"
#include "ground/CGlobalLogic.h"
#include "ground/COperatorNotice.h"
#include "ground/FieldText.h"
#include "widgets/CModelManager.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/ItemRoles.h"

#include "../liveview/AnswerBox.h"
#include "CDeviceSimulator.h"
#include "WaitUntil.h"

#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using UserWindow::grantInUserWindow;
using UserWindow::logIn;

namespace {

constexpr int kBudgetMs = 30000;

// The function windows (the live page) go before the models and the facade. The base folder is
// made when the environment comes up, not at the program's start: the shell's programs run some
// of their cases again in a child with a base folder of its own.
class RightsEnvironment : public FacadeModelsEnvironment
{
public:
    void TearDown() override
    {
        CFuncWidgetManager::destroyInstance();
        FacadeModelsEnvironment::TearDown();
    }
};

[[maybe_unused]] const auto* const g_operatorRightsEnvironment =
    ::testing::AddGlobalTestEnvironment(new RightsEnvironment);

class OperatorRights : public ::testing::Test
{
protected:
    void TearDown() override
    {
        m_window.reset();
        // The tests after this one in the program expect the administrator logged in.
        logIn("admin", "tovek");
    }

    // The main window as start-up shows it after the login, with the first live page chosen as
    // the home page chooses it; the page's device tree.
    CDeviceTreeWidget* liveTree()
    {
        m_window = std::make_unique<COrvaneMainWidget>(nullptr, Qt::FramelessWindowHint, 0);
        m_window->resize(1280, 800);
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_window->onSelectedFuction(CFuncWidgetManager::FuncLiveView1);
        QWidget* page = m_window->pageStack()->currentWidget();
        return page ? page->findChild<CDeviceTreeWidget*>() : nullptr;
    }
    // Right-clicks `item`'s row of the tree and triggers `entry` of its menu; false when the
    // menu had no such entry.
    static bool runTreeMenu(CDeviceTreeWidget* panel, const QStandardItem* item, const QString& entry)
    {
        if (!item)
            return false;
        bool found = false;
        const auto connection =
            QObject::connect(panel->tree(), &CDeviceTree::menuAboutToShow, panel->tree(), [&](QMenu* menu) {
                QTimer::singleShot(0, menu, [&, menu] {
                    for (QAction* action : menu->actions()) {
                        if (action->text() == entry) {
                            found = true;
                            menu->setActiveAction(action);
                            QTest::keyClick(menu, Qt::Key_Return);
                            return;
                        }
                    }
                    menu->close();
                });
            });
        CDeviceTreeView* view = panel->tree()->view();
        view->scrollTo(item->index());
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(item->index()).center());
        QObject::disconnect(connection);
        return found;
    }

    // Waits for the "No Power!" among what the operator was told since `told` started.
    static bool toldNoPower(QSignalSpy& told)
    {
        return waitUntil(
            [&] {
                for (const QList<QVariant>& notice : told)
                    if (notice.value(0).toString() == QStringLiteral("No Power!"))
                        return true;
                return false;
            },
            kBudgetMs);
    }

    std::unique_ptr<COrvaneMainWidget> m_window;
};

} // namespace

// The operator of the report (live view, client log and e-map only) and operators holding one
// right more, each on the same devices: every action of the tree that changes a device or the
// setup against each of them.
TEST_F(OperatorRights, EachChangeIsDoneOnlyWithTheRightItNeeds)
{
    REQUIRE_SIMULATOR();
    CDeviceSimulator clock;
    CDeviceSimulator rebooted;
    ASSERT_TRUE(clock.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.61"))) << clock.Output().toStdString();
    ASSERT_TRUE(rebooted.Start(CDeviceSimulator::Options::RecorderAt("127.0.0.62"))) << rebooted.Output().toStdString();
    const QString name = QStringLiteral("operator");
    const QString password = QStringLiteral("opw");

    // The administrator makes the operator with every right, who adds his devices and a spare
    // group as the device manager does; then his rights are set case by case.
    ASSERT_NO_FATAL_FAILURE(grantInUserWindow(name, password, PELK_RIGHT_ALL & ((1 << AppRights::Count) - 1)));
    ASSERT_NO_FATAL_FAILURE(logIn("operator", "opw"));
    CGlobalLogic* facade = CGlobalLogic::instance();
    const int group = facade->addGroup(QStringLiteral("Night"));
    ASSERT_GT(group, 0);
    const int clockId =
        facade->addDevice(group, 0, QStringLiteral("127.0.0.61"), clock.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Clock"), 0, true);
    const int rebootId =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.62"), rebooted.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Gate"), 0, true);
    ASSERT_GT(clockId, 0);
    ASSERT_GT(rebootId, 0);
    const int spare = facade->addGroup(QStringLiteral("Spare"));
    ASSERT_GT(spare, 0);

    CModelManager* models = CModelManager::instance();
    // Logged in by this login (which sets the device's clock on its way), and shown so.
    const auto connected = [models, facade](int id) {
        Pelk_DeviceInfo record;
        const QStandardItem* item = models->trees()->findDeviceItem(ModelNo::DeviceTree, id);
        return facade->getDeviceInfo(id, &record) == 1 && record.loginHandle != 0 && item
            && item->data(ItemRole::Connected).toInt() == 1 && item->rowCount() == 2;
    };
    const auto history = [](CDeviceSimulator& sim) { return sim.Control(QStringLiteral("history")); };

    enum Action { SyncTime, SyncGroupTime, Reboot, RemoveGroup };
    const struct Row {
        Action action;
        const char* what;
        int right;
    } rows[] = {
        {SyncTime, "tree: Sync The System Time", AppRights::DeviceConfig},
        {SyncGroupTime, "tree: Sync all device System Time", AppRights::DeviceConfig},
        {Reboot, "tree: Reboot Device", AppRights::DeviceConfig},
        {RemoveGroup, "tree: Remove (group)", AppRights::DeviceManage},
    };
    const int issueOperator = PELK_RIGHT_LIVE_VIEW | PELK_RIGHT_CLIENT_LOG | PELK_RIGHT_EMAP;
    // The group removal, done, is the last case's.
    const int cases[] = {issueOperator, issueOperator | PELK_RIGHT_DEVICE_CONFIG,
                         issueOperator | PELK_RIGHT_DEVICE_MANAGE};

    for (const int rights : cases) {
        SCOPED_TRACE(rights);
        ASSERT_NO_FATAL_FAILURE(grantInUserWindow(name, password, rights));
        ASSERT_NO_FATAL_FAILURE(logIn("operator", "opw"));
        ASSERT_TRUE(waitUntil([&] { return connected(clockId) && connected(rebootId); }, kBudgetMs));
        CDeviceTreeWidget* tree = liveTree();
        ASSERT_NE(tree, nullptr);

        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const bool held = (rights & (1 << row.right)) != 0;
            QSignalSpy told(COperatorNotice::instance(), &COperatorNotice::message);
            // What the tree's own handler showed for the result, read as soon as it has run
            // (connected after it): a refusal says the program's one text there too.
            QStringList shownByTheTree;
            const auto readToast = [&shownByTheTree](long) { shownByTheTree << toastText(); };
            const QList<QMetaObject::Connection> handled{
                QObject::connect(tree, &CDeviceTreeWidget::synDeviceTime, tree, readToast),
                QObject::connect(tree, &CDeviceTreeWidget::rebootDevice, tree, readToast),
                QObject::connect(tree, &CDeviceTreeWidget::removeGroup, tree, readToast)};
            clock.Control(QStringLiteral("history clear"));
            rebooted.Control(QStringLiteral("history clear"));
            std::function<bool()> done;
            switch (row.action) {
            case SyncTime:
                ASSERT_TRUE(runTreeMenu(tree, models->trees()->findDeviceItem(ModelNo::DeviceTree, clockId),
                                        QStringLiteral("Sync The System Time")));
                done = [&] { return history(clock).contains(QStringLiteral("settime")); };
                break;
            case SyncGroupTime:
                ASSERT_TRUE(runTreeMenu(tree, models->trees()->findGroupItem(ModelNo::DeviceTree, group),
                                        QStringLiteral("Sync all device System Time")));
                done = [&] { return history(clock).contains(QStringLiteral("settime")); };
                break;
            case Reboot:
                // A reboot of the case before may still be taking the device out and back.
                answerNextBox(pressYes);
                ASSERT_TRUE(waitUntil(
                    [&] {
                        return runTreeMenu(tree, models->trees()->findDeviceItem(ModelNo::DeviceTree, rebootId),
                                           QStringLiteral("Reboot Device"));
                    },
                    kBudgetMs));
                done = [&] { return history(rebooted).contains(QStringLiteral("reboot")); };
                break;
            case RemoveGroup:
                answerNextBox(pressYes);
                ASSERT_TRUE(runTreeMenu(tree, models->trees()->findGroupItem(ModelNo::DeviceTree, spare),
                                        QStringLiteral("Remove")));
                done = [&] {
                    Pelk_DeviceGroupInfo info;
                    return facade->getGroupInfo(spare, &info) < 1
                        && !models->trees()->findGroupItem(ModelNo::DeviceTree, spare);
                };
                break;
            }
            if (held) {
                QStringList texts;
                EXPECT_TRUE(waitUntil(done, kBudgetMs)) << [&] {
                    for (const QList<QVariant>& notice : told)
                        texts << notice.value(0).toString();
                    return (texts.join(QLatin1Char('|')) + QStringLiteral(" / ") + history(rebooted)).toStdString();
                }();
                QTest::qWait(0);
                for (const QList<QVariant>& notice : told)
                    EXPECT_NE(notice.value(0).toString(), QStringLiteral("No Power!"));
            } else {
                EXPECT_TRUE(toldNoPower(told));
                EXPECT_FALSE(done());
                for (const QString& shown : shownByTheTree)
                    EXPECT_EQ(shown.toStdString(), "No Power!");
            }
            for (const QMetaObject::Connection& connection : handled)
                QObject::disconnect(connection);
        }
    }
}

// The tour window opens for every operator (it has no right of its own), but what it stores is
// the live view's: an operator without the live view's right, who cannot open a live page
// either, deletes no tour there.
TEST_F(OperatorRights, TheTourWindowOpensForEveryoneButDeletesOnlyWithTheLiveViewRight)
{
    const QString name = QStringLiteral("operator");
    const QString password = QStringLiteral("opw");
    ASSERT_NO_FATAL_FAILURE(grantInUserWindow(name, password, PELK_RIGHT_ALL & ((1 << AppRights::Count) - 1)));
    ASSERT_NO_FATAL_FAILURE(logIn("operator", "opw"));
    CGlobalLogic* facade = CGlobalLogic::instance();
    // What the tour editor stores when the operator saves it.
    Pelk_ProjectInfo project;
    FieldText::copy(QStringLiteral("Rounds"), project.Name);
    project.StayTime = 15;
    project.WindowMode = 4;
    ASSERT_EQ(facade->appendTourProject(&project), 1);
    const int tour = project.TourIndex;

    const struct Case {
        const char* who;
        int rights;
        bool deleted;
    } cases[] = {
        {"client log and e-map", PELK_RIGHT_CLIENT_LOG | PELK_RIGHT_EMAP, false},
        {"live view, client log and e-map", PELK_RIGHT_LIVE_VIEW | PELK_RIGHT_CLIENT_LOG | PELK_RIGHT_EMAP, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        ASSERT_NO_FATAL_FAILURE(grantInUserWindow(name, password, c.rights));
        ASSERT_NO_FATAL_FAILURE(logIn("operator", "opw"));
        CFuncWidgetManager* manager = CFuncWidgetManager::instance();
        EXPECT_TRUE(manager->checkRight(CFuncWidgetManager::FuncTourConfig));
        EXPECT_EQ(manager->checkRight(CFuncWidgetManager::FuncLiveView1), c.deleted);
        // The window as the function-window manager makes it, after this login.
        CTourConfigWidget window(facade, *CModelManager::instance()->trees(),
                                 *CModelManager::instance()->model(ModelNo::ViewList));
        window.resize(1100, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(waitUntil([&] { return window.node(tour) != nullptr; }, kBudgetMs));
        QSignalSpy told(COperatorNotice::instance(), &COperatorNotice::message);
        answerNextBox(pressYes);
        QTest::mouseClick(window.node(tour)->closeButton(), Qt::LeftButton);
        Pelk_ProjectInfo stored;
        if (c.deleted) {
            EXPECT_EQ(facade->getTourProject(tour, &stored), 0);
            EXPECT_TRUE(waitUntil([&] { return window.node(tour) == nullptr; }, kBudgetMs));
        } else {
            EXPECT_TRUE(toldNoPower(told));
            EXPECT_EQ(facade->getTourProject(tour, &stored), 1);
            EXPECT_NE(window.node(tour), nullptr);
        }
    }
}
