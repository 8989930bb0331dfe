// The alarm information window over the shared alarm list: alarms raised on the simulated
// device arrive as rows, the counter follows processing and clearing, a double-click on the
// status cell toggles one alarm, and the function-window manager builds the window for its id
// and, hidden, for the desktop tip.
#include "AlarmsTestSupport.h"
#include "WaitUntil.h"

#include "CDeviceSimulator.h"

#include "alarms/CAlarmInfoWidget.h"
#include "alarms/CLogInfoWidget.h"
#include "ground/CAppSettings.h"
#include "shell/CFuncWidgetManager.h"
#include "widgets/CModelManager.h"
#include "widgets/CAlarmListModel.h"
#include "widgets/ItemRoles.h"
#include "DoubleClick.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

// Treats the window as a view over one process-wide alarm list. Rows come either straight through
// the list model's onAlarmInfo() or from a simulated device logged in through the facade, and the
// tests read back table cells and the counter button, whose text is unprocessed alarms over all
// alarms. The list outlives its windows, so the fixture empties it before and after a test. The
// device fixture adds the login and turns on the alarm switches, without which the device's alarms
// would not be passed on.
[[maybe_unused]] const auto* const g_alarmInfoWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new AlarmsEnvironment);

constexpr int kAlarmInfoBudgetMs = 30000;

QStandardItemModel* alarmInfoList()
{
    return CModelManager::instance()->model(ModelNo::AlarmList);
}

// Rows of the list made by the model manager itself, as an alarm of the facade would.
void addAlarms(int count)
{
    // Calls the list directly instead of waiting for a signal, so the rows are there on return and
    // the tests need no wait.
    for (int i = 0; i < count; ++i) {
        Pelk_LogInfo info;
        info.LogType = PELK_LOG_ALARM;
        info.SubLogType = PELK_ALARM_MOTION;
        info.year = 2026;
        info.month = 3;
        info.day = 14;
        // Cycles through channels 0 to 3: a count of 5 gives 0, 1, 2, 3, 0.
        info.ChannelID = i % 4;
        CModelManager::instance()->alarms()->onAlarmInfo(info);
    }
}

void doubleClick(QTableView* table, int row, int column)
{
    const QModelIndex index = table->model()->index(row, column);
    // A cell scrolled out of view has no clickable point in the viewport; its rectangle must be
    // asked for after scrolling.
    table->scrollTo(index);
    const QPoint centre = table->visualRect(index).center();
    // A double-click is a press and release, then a double-click event.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
    doubleClickAt(table->viewport(), centre);
}

class AlarmInfoWindow : public ::testing::Test
{
protected:
    void SetUp() override { CModelManager::instance()->alarms()->onClearList(); }
    void TearDown() override { CModelManager::instance()->alarms()->onClearList(); }

    std::unique_ptr<CAlarmInfoWidget> show()
    {
        auto window = std::make_unique<CAlarmInfoWidget>(*CModelManager::instance()->alarms());
        window->resize(1200, 600);
        window->show();
        // EXPECT rather than ASSERT: a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }
};

// The simulated device "Gate", logged in, with the four device alarm types passed on.
class AlarmInfoWindowDevice : public AlarmInfoWindow
{
protected:
    void SetUp() override
    {
        AlarmInfoWindow::SetUp();
        REQUIRE_SIMULATOR();
        ASSERT_TRUE(sim.Start()) << sim.Output().toStdString();
        CGlobalLogic* facade = CGlobalLogic::instance();
        QList<long> connected;
        // Ends the connection when SetUp() returns; the lambda refers to a local list and must not
        // run later.
        QObject receiver;
        QObject::connect(facade, &CGlobalLogic::deviceConnected, &receiver, [&](long id) { connected.append(id); });
        device = facade->addDevice(0, 0, QStringLiteral("127.0.0.1"), sim.Port(), QString(), QStringLiteral("admin"),
                                   QStringLiteral("admin"), QStringLiteral("Gate"), 0, true);
        ASSERT_GT(device, 0);
        ASSERT_TRUE(waitUntil([&] { return connected.contains(device); }, kAlarmInfoBudgetMs));
        setAlarmTypes(true);
    }
    // Runs even when SetUp() stopped at a failed assertion, so nothing here may assume a device.
    void TearDown() override
    {
        setAlarmTypes(false);
        // Still 0 when SetUp() did not get as far as addDevice().
        if (device > 0)
            CGlobalLogic::instance()->removeDevice(device);
        // Comes last, so rows of alarms that came in before the device was removed are cleared
        // too.
        AlarmInfoWindow::TearDown();
    }
    static void setAlarmTypes(bool on)
    {
        CAppSettings::setAlarmIOAlarm(on);
        CAppSettings::setAlarmMotionDetect(on);
        CAppSettings::setAlarmVideoLoss(on);
        CAppSettings::setAlarmBlindDetect(on);
    }

    // A member, so it lives through the whole test and ends after TearDown() has removed the
    // device.
    CDeviceSimulator sim;
    int device = 0;
};

} // namespace

TEST_F(AlarmInfoWindow, TheDesktopTipFirstMakesTheWindowHiddenAndTheIdsMakeTheRealWindows)
{
    CFuncWidgetManager::destroyInstance();
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    // The tip is asked for before the alarm window: that the latter is then found hidden is the
    // point of this order.
    std::unique_ptr<QWidget> tip(manager->getWidget(CFuncWidgetManager::FuncDesktopTip));
    ASSERT_NE(tip, nullptr);
    std::unique_ptr<QWidget> alarms(manager->getWidget(CFuncWidgetManager::FuncAlarmInfo));
    ASSERT_NE(qobject_cast<CAlarmInfoWidget*>(alarms.get()), nullptr);
    EXPECT_TRUE(alarms->isHidden());
    std::unique_ptr<QWidget> logs(manager->getWidget(CFuncWidgetManager::FuncLog));
    ASSERT_NE(qobject_cast<CLogInfoWidget*>(logs.get()), nullptr);
    EXPECT_EQ(manager->getWidget(CFuncWidgetManager::FuncLog), logs.get());
    // The three windows are still owned by this test and are deleted after the manager.
    CFuncWidgetManager::destroyInstance();
}

TEST_F(AlarmInfoWindowDevice, AlarmsOfTheSimulatedDeviceArriveAsUnprocessedRows)
{
    // Opened before the first alarm, so the counter must follow rows added while it is shown.
    auto window = show();
    EXPECT_EQ(window->countButton()->text(), QStringLiteral("0/0"));
    // Position 1 with code 4 is motion; the list shows it as channel 2, counting from 1.
    ASSERT_EQ(sim.Control(QStringLiteral("alarm 1 4")), QStringLiteral("ok"));
    ASSERT_EQ(sim.Control(QStringLiteral("alarm 2 1")), QStringLiteral("ok"));
    ASSERT_TRUE(waitUntil([] { return alarmInfoList()->rowCount() == 2; }, kAlarmInfoBudgetMs));
    EXPECT_EQ(window->countButton()->text(), QStringLiteral("2/2"));

    QAbstractItemModel* rows = window->alarmTable()->model();
    QStringList types;
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(rows->index(row, 0).data().toString(), QString::number(row + 1));
        const QModelIndex status = rows->index(row, 1);
        EXPECT_EQ(status.data().toString(), QStringLiteral("Unprocessed"));
        EXPECT_EQ(status.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::white));
        EXPECT_EQ(status.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
        EXPECT_EQ(rows->index(row, 4).data().toString(), QStringLiteral("Gate"));
        types << rows->index(row, 2).data().toString();
    }
    // Cells also carry the state after the type, so the match is on part of the text. No order of
    // arrival is assumed, hence the count here and the sorted channels below.
    EXPECT_TRUE(types.filter(QStringLiteral("Motion Detect")).size() == 1) << types.join(',').toStdString();
    EXPECT_TRUE(types.filter(QStringLiteral("External")).size() == 1) << types.join(',').toStdString();
    QStringList channels{rows->index(0, 5).data().toString(), rows->index(1, 5).data().toString()};
    channels.sort();
    EXPECT_EQ(channels, (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}

// The device reports the start of every alarm type with state 1 and its end with 0: each start
// reads "Happen", each end "Stop", whatever the type.
TEST_F(AlarmInfoWindowDevice, EachTypesStartShowsHappenAndItsEndStop)
{
    auto window = show();
    QAbstractItemModel* rows = window->alarmTable()->model();
    const struct {
        int eventCode; // the device's code of the alarm
        const char* type;
    } cases[] = {{4, "Motion Detect"}, {1, "External"}, {0, "Video Loss"}, {6, "Video Blind"}};
    // Index of the next row. Rows pile up over all cases: motion start and end are rows 0 and 1,
    // blind start and end rows 6 and 7.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        for (const char* command : {"alarm", "alarm-end"}) {
            ASSERT_EQ(sim.Control(QStringLiteral("%1 1 %2").arg(QLatin1String(command)).arg(c.eventCode)),
                      QStringLiteral("ok"));
            // Waiting here before the next command ties row n to the command just sent.
            ASSERT_TRUE(waitUntil([&] { return alarmInfoList()->rowCount() == n + 1; }, kAlarmInfoBudgetMs));
            const QString expected = QLatin1String(c.type) + QLatin1Char(' ')
                + (QLatin1String(command) == QLatin1String("alarm") ? QStringLiteral("Happen")
                                                                    : QStringLiteral("Stop"));
            EXPECT_EQ(rows->index(n, 2).data().toString().trimmed(), expected) << command;
            ++n;
        }
    }
}

TEST_F(AlarmInfoWindow, ADoubleClickTogglesOnlyOnTheStatusCell)
{
    addAlarms(3);
    auto window = show();
    QTableView* table = window->alarmTable();
    QAbstractItemModel* rows = table->model();
    // Reads the flag behind the status cell, not its text.
    auto processed = [rows](int row) { return rows->index(row, 1).data(ItemRole::Processed).toBool(); };

    struct Step {
        int row;
        int column;
        bool processedAfter;
        const char* counter;
    };
    // The steps share one list and build on each other. Five double-clicks beside the status
    // column change nothing; row 1 then goes to processed (2/3) and back (3/3), and row 2 ends
    // processed (2/3).
    const Step steps[] = {
        {0, 0, false, "3/3"}, {0, 2, false, "3/3"}, {0, 3, false, "3/3"}, {0, 4, false, "3/3"},
        {0, 5, false, "3/3"}, {1, 1, true, "2/3"},  {1, 1, false, "3/3"}, {2, 1, true, "2/3"},
    };
    for (const Step& step : steps) {
        doubleClick(table, step.row, step.column);
        EXPECT_EQ(processed(step.row), step.processedAfter) << step.row << ',' << step.column;
        EXPECT_EQ(window->countButton()->text(), QLatin1String(step.counter)) << step.row << ',' << step.column;
    }
    const QModelIndex done = rows->index(2, 1);
    EXPECT_EQ(done.data().toString(), QStringLiteral("Processed"));
    EXPECT_EQ(done.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(219, 221, 225));
    EXPECT_EQ(done.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
}

TEST_F(AlarmInfoWindow, TheCounterMarksEveryAlarmAndClearEmptiesTheList)
{
    addAlarms(4);
    auto window = show();
    // One row is processed beforehand: the click below must finish the other three and not turn
    // this one back.
    CModelManager::instance()->alarms()->onProcessSatusChanged(0, true);
    ASSERT_EQ(window->countButton()->text(), QStringLiteral("3/4"));
    QTest::mouseClick(window->countButton(), Qt::LeftButton);
    EXPECT_EQ(window->countButton()->text(), QStringLiteral("0/4"));
    // The counter text alone could be right with rows left unmarked.
    for (int row = 0; row < 4; ++row)
        EXPECT_TRUE(alarmInfoList()->index(row, 1).data(ItemRole::Processed).toBool()) << row;

    QTest::mouseClick(window->clearButton(), Qt::LeftButton);
    EXPECT_EQ(alarmInfoList()->rowCount(), 0);
    EXPECT_EQ(window->countButton()->text(), QStringLiteral("0/0"));
    // Clearing an empty list keeps 0/0.
    QTest::mouseClick(window->clearButton(), Qt::LeftButton);
    EXPECT_EQ(window->countButton()->text(), QStringLiteral("0/0"));
}

TEST_F(AlarmInfoWindow, AWindowBuiltOverAFilledListShowsItsRowsAndTheTrueUntreatedCount)
{
    addAlarms(5);
    // Done before the window exists, so the window has to start from the rows it finds: 5 alarms
    // less 1 gives 4/5.
    CModelManager::instance()->alarms()->onProcessSatusChanged(1, true);
    auto window = show();
    EXPECT_EQ(window->countButton()->text(), QStringLiteral("4/5"));
    EXPECT_EQ(window->alarmTable()->model()->rowCount(), 5);
    EXPECT_TRUE(window->alarmTable()->verticalHeader()->isHidden());
    // A new alarm is unprocessed and raises both numbers.
    addAlarms(1);
    EXPECT_EQ(window->countButton()->text(), QStringLiteral("5/6"));
}

// The window is built again over the list an earlier one handled (the list outlives its
// windows): its counter starts from what the operator did there and follows what comes next.
TEST_F(AlarmInfoWindow, AWindowBuiltAgainCountsWhatTheEarlierOneProcessed)
{
    struct Case {
        const char* name;
        int alarms;
        // A row listed twice is toggled twice and ends as it began.
        std::vector<int> toggled; // status cells double-clicked in the earlier window
        bool allProcessed;        // the earlier window's counter clicked
        const char* built;
        const char* afterOneMore;
        const char* afterRowZeroToggled;
    };
    // In the second case rows 0 and 3 of 5 are processed, giving 3/5; one more alarm makes 4/6,
    // and toggling row 0 back makes 5/6. Where row 0 was unprocessed, as in the first case, the
    // toggle lowers the count instead: 4/4 to 3/4.
    const Case cases[] = {
        {"nothing processed", 3, {}, false, "3/3", "4/4", "3/4"},
        {"two processed", 5, {0, 3}, false, "3/5", "4/6", "5/6"},
        {"one processed and back", 4, {2, 2}, false, "4/4", "5/5", "4/5"},
        {"all processed", 4, {}, true, "0/4", "1/5", "2/5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CModelManager::instance()->alarms()->onClearList();
        addAlarms(c.alarms);
        {
            // Destroyed at the end of this block, so what it did survives in the list alone.
            auto earlier = show();
            for (const int row : c.toggled)
                doubleClick(earlier->alarmTable(), row, 1);
            if (c.allProcessed)
                QTest::mouseClick(earlier->countButton(), Qt::LeftButton);
        }
        auto window = show();
        EXPECT_EQ(window->countButton()->text(), QLatin1String(c.built));
        addAlarms(1);
        EXPECT_EQ(window->countButton()->text(), QLatin1String(c.afterOneMore));
        doubleClick(window->alarmTable(), 0, 1);
        EXPECT_EQ(window->countButton()->text(), QLatin1String(c.afterRowZeroToggled));
        // Clearing must also reset the window's count; a leftover from this case would show in the
        // 2/2 below.
        QTest::mouseClick(window->clearButton(), Qt::LeftButton);
        EXPECT_EQ(window->countButton()->text(), QStringLiteral("0/0"));
        addAlarms(2);
        EXPECT_EQ(window->countButton()->text(), QStringLiteral("2/2"));
    }
}
