// The live display area over a fake live slice: no library, no simulator, no login. What the
// display asks is what the slice receives, and what the tiles show follows the slice's answers.
// The device panel over model parts a fake device-list slice fills lists what it is handed.
#include "../widgets/FakeDeviceListLogic.h"
#include "AnswerBox.h"
#include "DoubleClick.h"
#include "FakeLiveViewLogic.h"

#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"
#include "liveview/CDisplayWidget.h"
#include "liveview/CMonitorWidget.h"
#include "liveview/CVideoWnd.h"
#include "ground/CGlobalLogic.h"
#include "ground/CLiveLayoutModel.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CHeldRows.h"
#include "widgets/CMyListView.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class LiveToastEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { FancyMessageBox::release(); }
};

[[maybe_unused]] const auto* const g_liveFakeEnvironment =
    ::testing::AddGlobalTestEnvironment(new LiveToastEnvironment);

// The second live page: its windows are 64 … 127.
constexpr int kPageBase = 64;

using RenderCall = std::tuple<int, int, int>;

QList<int> windowRange(int first, int last)
{
    QList<int> windows;
    for (int window = first; window < last; ++window)
        windows << window;
    return windows;
}

class DisplayOnFakeLogic : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_display =
            std::make_unique<CDisplayWidget>(&m_logic, m_devices, nullptr, CDisplayWidget::LiveTiles, kPageBase, 4);
        // A tile's title names the channel from the device tree's model, which the library
        // fills; here a tile is titled by its binding.
        m_display->videoWnd()->setTitleSource(
            [](int device, int channel) { return QStringLiteral("%1/%2").arg(device).arg(channel); });
        m_display->resize(800, 600);
        m_display->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_display.get()));
        FancyMessageBox::showMessage(QStringLiteral("-"));
    }
    void TearDown() override
    {
        // The page's model belongs to the ground and outlives the display.
        CLiveLayoutModel* model = m_display->videoWnd()->layoutModel();
        for (int index = 0; index < CVideoWnd::kMaxTiles; ++index)
            model->closed(index);
        m_display.reset();
    }

    CMonitorWidget* tile(int index) const
    {
        CVideoWnd* grid = m_display->videoWnd();
        return qobject_cast<CMonitorWidget*>(grid->wndWidget(grid->wndHandleAt(index)));
    }

    FakeLiveViewLogic m_logic;
    // The device trees without a library: no device, nothing held.
    CHeldRows m_held;
    CDeviceTrees m_devices{nullptr, m_held};
    std::unique_ptr<CDisplayWidget> m_display;
};

} // namespace

// The tiles shown are bound to the page's windows as they first appear, and only they draw;
// a count outside 1 … 64 (from a stored view or tour) asks nothing and keeps the split.
TEST_F(DisplayOnFakeLogic, SplitBindsNewTilesAndDrawsOnlyTheShownWindows)
{
    EXPECT_EQ(m_logic.created, (QList<QPair<int, int>>{{64, 0}, {65, 0}, {66, 0}, {67, 0}}));
    struct Case {
        const char* what;
        int count;
        int shown;
        QList<RenderCall> render;
        QList<int> bound;
    };
    const Case cases[] = {
        {"nine tiles", 9, 9, {{64, 73, 1}, {73, 128, 0}}, windowRange(68, 73)},
        {"back to four", 4, 4, {{64, 68, 1}, {68, 128, 0}}, {}},
        {"no tile", 0, 4, {}, {}},
        {"more than a page", 65, 4, {}, {}},
        {"the whole page", 64, 64, {{64, 128, 1}, {128, 128, 0}}, windowRange(73, 128)},
        {"one tile", 1, 1, {{64, 65, 1}, {65, 128, 0}}, {}},
    };
    for (const Case& c : cases) {
        m_logic.created.clear();
        m_logic.render.clear();
        m_display->setWindowMode(c.count);
        EXPECT_EQ(m_display->getWindowMode(), c.shown) << c.what;
        EXPECT_EQ(m_logic.render, c.render) << c.what;
        QList<int> bound;
        for (const auto& [window, kind] : m_logic.created) {
            EXPECT_EQ(kind, 0) << c.what << ": a live window";
            bound << window;
        }
        EXPECT_EQ(bound, c.bound) << c.what;
    }
}

// "Close All Video" in a tile's menu stops the window of every tile the page has made, those a
// smaller split hides too, and no other page's.
TEST_F(DisplayOnFakeLogic, CloseAllInTheTileMenuStopsEveryWindowOfThePage)
{
    m_display->setWindowMode(9);
    m_display->setWindowMode(4);
    QStringList entries;
    QObject::connect(m_display.get(), &CDisplayWidget::menuAboutToShow, m_display.get(), [&](QMenu* menu) {
        for (QAction* action : menu->actions())
            entries << action->text();
        QTimer::singleShot(0, menu, [menu] {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().first()).center());
        });
    });
    QWidget* area = tile(2)->findChild<QWidget*>(QStringLiteral("CSubWidget"));
    ASSERT_NE(area, nullptr);
    QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
    EXPECT_EQ(entries, QStringList{QStringLiteral("Close All Video")}) << "an idle tile offers no zoom";
    QList<int> stopped = m_logic.stopped;
    std::sort(stopped.begin(), stopped.end());
    EXPECT_EQ(stopped, windowRange(64, 73));
}

// "Close All Video" where a smaller split hides windows that record (by the operator or by
// their plan) asks first, as the tree's double-click does, naming them: No closes the rest and
// leaves them playing and recording, Yes closes them too. A hidden window that records nothing,
// and one the operator sees recording, close unasked.
TEST_F(DisplayOnFakeLogic, CloseAllAsksBeforeItStopsHiddenWindowsThatRecord)
{
    enum Answer { NoBox, Yes, No };
    struct Case {
        const char* what;
        QSet<int> manual;
        QSet<int> plans;
        Answer answer;
        const char* question;
        QList<int> kept; // playing on after the Close All
    };
    const Case cases[] = {
        {"one by its plan, No", {}, {70}, No, "The camera records in window 71, hidden by the split. Stop it?", {70}},
        {"one by its plan, Yes", {}, {70}, Yes, "The camera records in window 71, hidden by the split. Stop it?", {}},
        {"two, No", {69}, {70}, No, "Windows 70, 71 record, hidden by the split. Stop them?", {69, 70}},
        {"two, Yes", {69}, {70}, Yes, "Windows 70, 71 record, hidden by the split. Stop them?", {}},
        {"shown one records", {65}, {}, NoBox, "", {}},
    };
    CLiveLayoutModel* layout = m_display->videoWnd()->layoutModel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_display->setWindowMode(9);
        for (int index : {1, 5, 6, 7})
            layout->opened(index, 3, index);
        m_display->setWindowMode(4);
        m_logic.manual = c.manual;
        m_logic.plans = c.plans;
        m_logic.stopped.clear();
        QString asked;
        bool boxSeen = false;
        // Answers a box of this case only: the timer ends with the case.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            answer.stop();
            boxSeen = true;
            if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                asked = text->text();
            const QString press = c.answer == No ? QStringLiteral("No") : QStringLiteral("Yes");
            for (QPushButton* button : box->panel()->findChildren<QPushButton*>())
                if (button->text() == press)
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        answer.start(20);
        QObject menuWatch;
        QObject::connect(m_display.get(), &CDisplayWidget::menuAboutToShow, &menuWatch, [](QMenu* menu) {
            QTimer::singleShot(0, menu, [menu] {
                for (QAction* action : menu->actions())
                    if (action->text() == QStringLiteral("Close All Video"))
                        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            });
        });
        QWidget* area = tile(1)->findChild<QWidget*>(QStringLiteral("CSubWidget"));
        ASSERT_NE(area, nullptr);
        QTest::mouseClick(area, Qt::RightButton, {}, area->rect().center());
        EXPECT_EQ(boxSeen, c.answer != NoBox);
        EXPECT_EQ(asked, QString::fromUtf8(c.question));
        QList<int> stopped = m_logic.stopped;
        std::sort(stopped.begin(), stopped.end());
        QList<int> expected;
        for (int window : windowRange(64, 73))
            if (!c.kept.contains(window))
                expected << window;
        EXPECT_EQ(stopped, expected);
        for (int index = 0; index < CVideoWnd::kMaxTiles; ++index)
            layout->closed(index);
    }
}

// The record button of a playing tile: without a disk the operator is offered the record
// settings and nothing records; otherwise the press starts or stops the operator's own
// recording. A window its plan records is stopped only by disabling the plan, and only when
// the operator answers Yes; the operator's recording beside a plan's stops without a question.
TEST_F(DisplayOnFakeLogic, RecordButtonFollowsTheSlice)
{
    enum Answer { NoBox, Yes, No };
    struct Case {
        const char* what;
        bool disk;
        bool manual; // the operator records the window already
        bool plan;   // its plan records it
        int startResult;
        int disableResult;
        Answer answer; // the question the press brings, and the answer given
        QList<int> started;
        QList<int> stopped;
        QList<int> disabled;
        bool checked;
        QString toast;
        int settingsOffered;
    };
    const QString dash = QStringLiteral("-");
    const Case cases[] = {
        {"no disk", false, false, false, 1, 1, Yes, {}, {}, {}, false, dash, 1},
        {"refused", true, false, false, -1, 1, NoBox, {65}, {}, {}, false, CGlobalLogic::getErrorText(-1), 0},
        {"started", true, false, false, 1, 1, NoBox, {65}, {}, {}, true, dash, 0},
        {"stopped", true, true, false, 1, 1, NoBox, {}, {65}, {}, false, dash, 0},
        {"beside the plan", true, true, true, 1, 1, NoBox, {}, {65}, {}, false, dash, 0},
        {"plan kept", true, false, true, 1, 1, No, {}, {}, {}, true, dash, 0},
        {"plan disabled", true, false, true, 1, 1, Yes, {}, {}, {65}, false, dash, 0},
        {"plan not saved",
         true,
         false,
         true,
         1,
         0,
         Yes,
         {},
         {},
         {65},
         false,
         QStringLiteral(
             "The record plan of window 66 is disabled until the program ends: the change could not be saved."),
         0},
    };
    for (const Case& c : cases) {
        m_logic.settings = Pelk_RecordSettings();
        if (c.disk)
            m_logic.settings.Disks.push_back("/srv/record");
        m_logic.startResult = c.startResult;
        m_logic.disableResult = c.disableResult;
        m_logic.started.clear();
        m_logic.stoppedRecords.clear();
        m_logic.disabledPlans.clear();
        m_logic.manual.clear();
        m_logic.plans.clear();
        if (c.manual)
            m_logic.manual.insert(65);
        if (c.plan)
            m_logic.plans.insert(65);
        m_display->videoWnd()->layoutModel()->opened(1, 5, 0);
        CMonitorWidget* playing = tile(1);
        ASSERT_NE(playing, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return playing->recordButton()->isVisible(); }, 5000)) << c.what;
        playing->recordButton()->setChecked(m_logic.isRecording(65) == 1);
        FancyMessageBox::showMessage(dash);
        QSignalSpy offered(m_display.get(), &CDisplayWidget::gotoFunctionWidget);
        QString question;
        if (c.answer != NoBox) {
            answerNextBox([&](CMessageBox* box) {
                if (auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
                    question = text->text();
                if (c.answer == Yes)
                    pressYes(box);
                else
                    pressEscape(box);
            });
        }
        QTest::mouseClick(playing->recordButton(), Qt::LeftButton);
        EXPECT_EQ(m_logic.started, c.started) << c.what;
        EXPECT_EQ(m_logic.stoppedRecords, c.stopped) << c.what;
        EXPECT_EQ(m_logic.disabledPlans, c.disabled) << c.what;
        EXPECT_EQ(playing->recordButton()->isChecked(), c.checked) << c.what;
        EXPECT_EQ(FancyMessageBox::instance()->text(), c.toast) << c.what;
        EXPECT_EQ(offered.count(), c.settingsOffered) << c.what;
        EXPECT_EQ(question.isEmpty(), c.answer == NoBox) << c.what;
        if (c.plan && !c.manual) {
            EXPECT_TRUE(question.startsWith(QStringLiteral("Window 66 records by its record plan.")))
                << c.what << ": " << question.toStdString();
        }
        m_display->videoWnd()->layoutModel()->closed(1);
    }
}

// A device panel lists, selects and picks from the device trees its window hands it, and shows
// the saved views it is handed: here parts a fake slice filled, beside no library at all.
TEST(DevicePanelOnFakeParts, ListsSelectsAndPicksFromThePartsItIsHanded)
{
    FakeDeviceListLogic slice;
    CHeldRows held;
    CDeviceTrees trees(&slice, held);
    CLogicSignals* library = slice.notifier();
    emit library->groupAdded(Pelk_DeviceGroupInfo{});
    emit library->deviceAdded(slice.add(7, "Gate", "10.0.0.5", 37777, 2));
    emit library->deviceConnected(7);
    QStandardItem* channel = trees.findChannelItem(ModelNo::DeviceTree, 7, 1, NodeKind::Channel);
    ASSERT_NE(channel, nullptr);
    QStandardItemModel views;
    auto* hall = new QStandardItem(QStringLiteral("Hall"));
    hall->setData(3, ItemRole::ViewProjectId);
    views.appendRow(hall);

    // The live page's panel: the device tree and the saved views.
    CDeviceTreeWidget live(nullptr, TreeUsage::LiveView, trees, &views);
    EXPECT_EQ(live.tree()->view()->model(), trees.tree(ModelNo::DeviceTree));
    EXPECT_EQ(live.viewPage()->model(), &views);
    live.onSelectDeviceChannel(7, 1);
    EXPECT_EQ(live.tree()->view()->currentIndex(), channel->index());
    live.selectDevice(7);
    EXPECT_EQ(live.tree()->view()->currentIndex(), trees.findDeviceItem(ModelNo::DeviceTree, 7)->index());

    // The record plan's panel: a double-clicked channel goes to the plan with the name its row shows.
    CDeviceTreeWidget plan(nullptr, TreeUsage::RecordPlan, trees);
    plan.resize(300, 400);
    plan.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plan));
    CDeviceTreeView* view = plan.tree()->view();
    view->expandAll();
    QSignalSpy added(&plan, &CDeviceTreeWidget::addDeviceToRecordPlan);
    const QPoint at = view->visualRect(channel->index()).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    doubleClickAt(view->viewport(), at);
    ASSERT_EQ(added.count(), 1);
    EXPECT_EQ(added.first().at(0).toLongLong(), 7);
    EXPECT_EQ(added.first().at(1).toInt(), 1);
    EXPECT_EQ(added.first().at(2).toString(), channel->text());

    // The playback search's picker: the channels checked in the check tree it is handed.
    CDeviceTreeWidget picker(nullptr, TreeUsage::RecordSearchDevice, trees);
    EXPECT_EQ(picker.tree()->view()->model(), trees.tree(ModelNo::CheckTree));
    trees.findChannelItem(ModelNo::CheckTree, 7, 1, NodeKind::Channel)->setCheckState(Qt::Checked);
    EXPECT_EQ(picker.checkedChannels(), (QList<QPair<long, int>>{{7, 1}}));
}
