// The new alarm plan wizard: "Previous", "Next"/"Save" and the tabs walk the three steps;
// "Save" keeps nothing; the source table mirrors the channels checked in its tree (the shared
// check model), each row with the alarm type chosen when the checks last changed.
#include "ArmTestSupport.h"

#include "alarms/CAlarmConfigNewPlanWidget.h"
#include "alarms/CNewPlanSource.h"
#include "liveview/CDeviceTree.h"
#include "liveview/CDeviceTreeView.h"
#include "liveview/CDeviceTreeWidget.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

namespace {

// The initializer runs before main(), so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, so nothing here may delete it.
[[maybe_unused]] const auto* const g_alarmConfigNewPlanWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new ArmEnvironment);

// A language in which every text reads differently.
class MarkingTranslator : public QTranslator
{
public:
    // Context, disambiguation and count are ignored: "Next" becomes "~Next" wherever it is asked
    // for.
    QString translate(const char*, const char* source, const char*, int) const override
    {
        return QStringLiteral("~") + QString::fromUtf8(source);
    }
    // No message file is loaded, so the base class would answer true, and installTranslator()
    // reports failure for an empty translator.
    bool isEmpty() const override { return false; }
};

class NewPlanWizard : public ::testing::Test
{
protected:
    static void TearDownTestSuite() { SimulatedDevice::release(); }
    void SetUp() override
    {
        // Each test gets a new dialog, but the trees and the list model belong to the shared
        // CModelManager, so a channel left checked would carry over into the next test.
        m_dialog =
            std::make_unique<CAlarmConfigNewPlanWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                                        *CModelManager::instance()->model(ModelNo::ViewList));
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    void click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    std::unique_ptr<CAlarmConfigNewPlanWidget> m_dialog;
};

// The row of a channel in the view of a tree widget, or an invalid index.
QModelIndex channelRow(CDeviceTreeWidget* tree, int device, int channel)
{
    // Searching the view's own model yields indexes that its scrollTo() and visualRect() accept;
    // an index of another model would not do.
    QAbstractItemModel* model = tree->tree()->view()->model();
    // The -1 asks for every match, since channel numbers repeat across devices; the loop then
    // picks the one whose owner fits.
    const QModelIndexList found =
        model->match(model->index(0, 0), ItemRole::Kind, NodeKind::Channel, -1, Qt::MatchExactly | Qt::MatchRecursive);
    for (const QModelIndex& index : found) {
        if (index.data(ItemRole::OwnerDevice).toInt() == device && index.data(ItemRole::Id).toInt() == channel)
            return index;
    }
    return {};
}

} // namespace

TEST_F(NewPlanWizard, TheButtonsAndTabsWalkTheStepsAndSaveKeepsNothing)
{
    struct Step {
        const char* action; // "next", "previous" or "tab N"
        int step;
        bool previousShown;
        const char* nextCaption;
    };
    // The entries form one walk, each starting at the step the entry before it left. The third
    // "next" presses "Save" on the last step and must stay at 2.
    const Step steps[] = {
        {"next", 1, true, "Next"},     {"next", 2, true, "Save"},      {"next", 2, true, "Save"},
        {"previous", 1, true, "Next"}, {"previous", 0, false, "Next"}, {"tab 2", 2, true, "Save"},
        {"tab 0", 0, false, "Next"},   {"tab 1", 1, true, "Next"},     {"previous", 0, false, "Next"},
    };
    EXPECT_EQ(m_dialog->step(), 0);
    EXPECT_FALSE(m_dialog->previousButton()->isVisible());
    QTabBar* bar = m_dialog->tabs()->tabBar();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.action);
        // For a tab entry the last character is the tab index, so "tab 2" clicks the centre of tab
        // 2; this holds for single digits only.
        const QString action = QLatin1String(s.action);
        if (action == QLatin1String("next"))
            click(m_dialog->nextButton());
        else if (action == QLatin1String("previous"))
            click(m_dialog->previousButton());
        else
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(action.right(1).toInt()).center());
        EXPECT_EQ(m_dialog->step(), s.step);
        EXPECT_EQ(m_dialog->tabs()->currentIndex(), s.step);
        EXPECT_EQ(m_dialog->previousButton()->isVisible(), s.previousShown);
        EXPECT_EQ(m_dialog->nextButton()->text(), QLatin1String(s.nextCaption));
        EXPECT_TRUE(m_dialog->cancelButton()->isVisible());
    }
    // Out-of-range steps change nothing.
    m_dialog->onchangeBtnShow(3);
    m_dialog->onchangeBtnShow(-1);
    EXPECT_EQ(m_dialog->step(), 0);

    // The spy has to exist before the click, as it records only signals emitted after its
    // construction.
    QSignalSpy rejected(m_dialog.get(), &QDialog::rejected);
    click(m_dialog->cancelButton());
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(NewPlanWizard, PreviousStaysTheSameWordInEveryLanguage)
{
    MarkingTranslator marking;
    // The translator is installed only while the constructor runs; the marked texts checked below
    // were set there and outlast its removal.
    QCoreApplication::installTranslator(&marking);
    CAlarmConfigNewPlanWidget translated(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                         *CModelManager::instance()->model(ModelNo::ViewList));
    QCoreApplication::removeTranslator(&marking);
    // The unmarked caption shows it bypasses translation, while the "~" on the others proves the
    // translator was active.
    EXPECT_EQ(translated.previousButton()->text(), QStringLiteral("Previous"));
    EXPECT_EQ(translated.nextButton()->text(), QStringLiteral("~Next"));
    EXPECT_EQ(translated.cancelButton()->text(), QStringLiteral("~Cancel"));
    EXPECT_EQ(translated.tabs()->tabText(0), QStringLiteral("~Source"));
}

TEST_F(NewPlanWizard, TheSourceTableMirrorsTheCheckedChannelsWithTheTypeChosen)
{
    REQUIRE_ARM_DEVICE();
    const int device = SimulatedDevice::id();
    CNewPlanSource* source = m_dialog->source();
    CDeviceTreeWidget* tree = source->deviceTree();
    CDeviceTreeView* view = tree->tree()->view();
    // The channels may appear in the tree with a delay. Channel 3 is the highest one toggled
    // below.
    ASSERT_TRUE(waitUntil([&] { return channelRow(tree, device, 3).isValid(); }, 30000));
    // visualRect() is empty for a row under a collapsed parent, so the clicks need the tree
    // expanded.
    view->expandAll();
    // A click in the check strip of a channel's row.
    auto toggle = [&](int channel) {
        const QModelIndex row = channelRow(tree, device, channel);
        view->scrollTo(row);
        // Taken after scrollTo(), which can move the row within the viewport.
        const QRect rect = view->visualRect(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 8, rect.center().y()));
    };
    // One string per row, its four cells joined by bars; an empty fourth cell leaves the trailing
    // bar.
    auto rows = [&] {
        QStringList out;
        QStandardItemModel* model = source->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << model->index(r, c).data().toString();
            out << cells.join('|');
        }
        return out;
    };

    source->alarmTypeCombo()->setCurrentIndex(1); // "Camera Masking"
    toggle(1);
    // Channels count from zero but read from one: channel 1 shows as "Gate/2".
    EXPECT_EQ(rows(), (QStringList{"1|Gate/2|Camera Masking|"}));
    EXPECT_EQ(source->model()->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    toggle(3);
    EXPECT_EQ(rows(), (QStringList{"1|Gate/2|Camera Masking|", "2|Gate/4|Camera Masking|"}));
    // Another type alone changes no row; the next change of a check rebuilds them all.
    source->alarmTypeCombo()->setCurrentIndex(3); // "Video Loss"
    EXPECT_EQ(rows(), (QStringList{"1|Gate/2|Camera Masking|", "2|Gate/4|Camera Masking|"}));
    toggle(0);
    // Rows follow channel order, not the order of checking: channel 0, checked last, comes first
    // and the others are renumbered.
    EXPECT_EQ(rows(), (QStringList{"1|Gate/1|Video Loss|", "2|Gate/2|Video Loss|", "3|Gate/4|Video Loss|"}));
    // "Null": checks add nothing.
    source->alarmTypeCombo()->setCurrentIndex(0);
    // This unchecks channel 0. Channels 1 and 3 are still checked, yet the table empties because
    // the rebuild uses "Null".
    toggle(0);
    EXPECT_TRUE(rows().isEmpty());
    // The checks live in the shared model: leave it as found.
    toggle(1);
    // The checks since the first toggle are EXPECTs, which do not end the test, so this clean-up
    // runs even after one fails.
    toggle(3);
    EXPECT_EQ(tree->checkedChannels().size(), 0);
}
