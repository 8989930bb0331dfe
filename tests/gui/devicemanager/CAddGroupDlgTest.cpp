// The group dialog over the real library: the name checks before anything is stored, what each
// button does with the dialog afterwards, and a new group reaching every list that offers groups.
#include "devicemanager/CAddGroupDlg.h"
#include "devicemanager/CDeviceEditDlg.h"
#include "devicemanager/CDeviceManagerWidget.h"
#include "devicemanager/DeviceGroups.h"

#include "DeviceManagerTestSupport.h"
#include "CDeviceSimulator.h"
#include "Quoril.h"

#include <QComboBox>
#include <QTableView>

#include "widgets/CLoadingTableView.h"
#include "DoubleClick.h"
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Types and clicks in CAddGroupDlg and reads the outcome from the toast, the dialog's own state
// and the stored groups. The fixture opens a fresh dialog for each test and first notes which
// group ids exist, so that TearDown can tell the added ones apart. Where a test needs a name that
// is already taken, it stores it with addGroup, past the dialog. The last test drops the fixture's
// dialog and follows a new group from the device manager window into the trees, the edit dialog
// and the table of found devices.
[[maybe_unused]] const auto* const g_addGroupDlgEnvironment =
    ::testing::AddGlobalTestEnvironment(new DeviceManagerEnvironment);

// Compares names exactly, upper and lower case included, which the LOBBY case relies on.
bool groupExists(const QString& name)
{
    for (const DeviceGroups::Group& group : DeviceGroups::list(CGlobalLogic::instance()))
        if (group.name == name)
            return true;
    return false;
}

class AddGroupDlg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Taken before the dialog exists, so everything a test stores, through the dialog or
        // directly, counts as new.
        for (const DeviceGroups::Group& group : DeviceGroups::list(CGlobalLogic::instance()))
            m_groupsBefore << group.id;
        clearToast();
        m_dialog = std::make_unique<CAddGroupDlg>(CGlobalLogic::instance());
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    // The groups a case added go again: the user's store keeps them, and a later run adding the
    // same names would be refused.
    void TearDown() override
    {
        m_dialog.reset();
        for (const DeviceGroups::Group& group : DeviceGroups::list(CGlobalLogic::instance()))
            if (!m_groupsBefore.contains(group.id)) {
                // EXPECT rather than ASSERT, so that one group that cannot be removed does not
                // keep the rest in the store.
                EXPECT_GE(CGlobalLogic::instance()->removeGroup(group.id), 1) << group.name.toStdString();
            }
    }
    // Key clicks add to what is in the field, and a refused name stays there, so the field is
    // emptied first.
    void type(const QString& name)
    {
        m_dialog->nameEdit()->clear();
        QTest::keyClicks(m_dialog->nameEdit(), name);
    }

    std::unique_ptr<CAddGroupDlg> m_dialog;
    QList<int> m_groupsBefore;
};

} // namespace

TEST_F(AddGroupDlg, NameChecksRefuseBeforeTheStoreAndKeepTheTypedName)
{
    // Has to be stored before the loop: both the Lobby and the LOBBY case are judged against it.
    ASSERT_GT(CGlobalLogic::instance()->addGroup(QStringLiteral("Lobby")), 0);
    const QString limit = QStringLiteral("Group name Maximum character limit is 64");
    // The length is counted in UTF-8 bytes and 63 is the longest taken; 64 already brings the
    // limit text. 22 characters of three bytes are refused at 66 bytes, though 22 characters alone
    // would be far below the limit. Default Group is taken without the test adding it.
    const struct {
        QString name;
        QString toast; // empty: the group is added
    } cases[] = {
        {QString(), QStringLiteral("Input group name!")},
        {QString(63, QLatin1Char('a')), QString()},
        {QString(64, QLatin1Char('b')), limit},
        {QString(21, QChar(0x76D1)), QString()}, // 63 bytes
        {QString(22, QChar(0x76D2)), limit},     // 66 bytes
        {QStringLiteral("It's"), QStringLiteral("Group name can't contains American single quotes!")},
        {QStringLiteral("Lobby"), QStringLiteral("Group name exist!")},
        {QStringLiteral("Default Group"), QStringLiteral("Group name exist!")},
        {QStringLiteral("LOBBY"), QString()}, // another case is another name
    };
    for (const auto& c : cases) {
        clearToast();
        // Replaces the whole text, so a name left by a refused case does not run into the next
        // one.
        m_dialog->nameEdit()->setText(c.name);
        QTest::mouseClick(m_dialog->saveAndContinueButton(), Qt::LeftButton);
        // This button keeps the dialog open either way. The field tells the outcomes apart:
        // emptied for the next name after a success, kept for correction after a refusal.
        EXPECT_TRUE(m_dialog->isVisible()) << c.name.toStdString();
        if (c.toast.isEmpty()) {
            EXPECT_EQ(toastText(), QStringLiteral("Added Success!")) << c.name.toStdString();
            EXPECT_TRUE(m_dialog->nameEdit()->text().isEmpty());
            EXPECT_TRUE(groupExists(c.name)) << c.name.toStdString();
        } else {
            EXPECT_EQ(toastText(), c.toast) << c.name.toStdString();
            EXPECT_EQ(m_dialog->nameEdit()->text(), c.name);
        }
    }
}

TEST_F(AddGroupDlg, SaveClosesOnlyOnceTheGroupWasAdded)
{
    ASSERT_GT(CGlobalLogic::instance()->addGroup(QStringLiteral("Garage")), 0);
    type(QStringLiteral("Garage"));
    QTest::mouseClick(m_dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("Group name exist!"));
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->nameEdit()->text(), QStringLiteral("Garage"));

    type(QStringLiteral("Garden"));
    QTest::mouseClick(m_dialog->saveButton(), Qt::LeftButton);
    EXPECT_EQ(toastText(), QStringLiteral("Added Success!"));
    EXPECT_FALSE(m_dialog->isVisible());
    // A hidden dialog could also have been cancelled; Accepted shows that it closed through the
    // save.
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
}

// Return in the name field saves as the Save button does.
TEST_F(AddGroupDlg, ReturnInTheNameSaves)
{
    ASSERT_GT(CGlobalLogic::instance()->addGroup(QStringLiteral("Cellar")), 0);
    type(QStringLiteral("Cellar"));
    // Tried first with a taken name: a Return that merely closed the dialog would pass the second
    // half's visibility check but not this one.
    QTest::keyClick(m_dialog->nameEdit(), Qt::Key_Return);
    EXPECT_EQ(toastText(), QStringLiteral("Group name exist!"));
    EXPECT_TRUE(m_dialog->isVisible());

    type(QStringLiteral("Attic"));
    QTest::keyClick(m_dialog->nameEdit(), Qt::Key_Return);
    EXPECT_EQ(toastText(), QStringLiteral("Added Success!"));
    EXPECT_TRUE(groupExists(QStringLiteral("Attic")));
    EXPECT_FALSE(m_dialog->isVisible());
}

TEST_F(AddGroupDlg, ANewGroupReachesTheEditDialogTheGroupEditorAndTheTrees)
{
    REQUIRE_SIMULATOR();
    // Leaves the dialog opened from the window as the only CAddGroupDlg, so whenModal cannot meet
    // the fixture's one. TearDown resets the empty pointer again, which does nothing.
    m_dialog.reset();
    CDeviceManagerWidget window(CGlobalLogic::instance(), *CModelManager::instance()->trees(),
                                *CModelManager::instance()->lanSearch());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.addGroupButton()->isVisible());
    // Set up before the click, because the click does not return until the modal dialog has
    // closed.
    whenModal<CAddGroupDlg>([](CAddGroupDlg* dialog) {
        QTest::keyClicks(dialog->nameEdit(), QStringLiteral("Roof"));
        QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
    });
    QTest::mouseClick(window.addGroupButton(), Qt::LeftButton);
    ASSERT_TRUE(groupExists(QStringLiteral("Roof")));

    for (int tree : {ModelNo::DeviceTree, ModelNo::CheckTree, ModelNo::DeviceOnlyTree}) {
        bool found = false;
        const QStandardItemModel* model = modelOf(tree);
        // Groups are looked for among the top-level rows only, and found stays true once a row has
        // matched.
        for (int row = 0; row < model->rowCount(); ++row)
            found = found || model->item(row)->text() == QStringLiteral("Roof");
        EXPECT_TRUE(found) << "tree " << tree;
    }

    CDeviceEditDlg* edit = window.editDialog();
    edit->setDeviceId(-1);
    edit->show();
    // findText gives -1 for a missing entry, so 0 or more means the group is offered.
    EXPECT_GE(edit->groupCombo()->findText(QStringLiteral("Roof")), 0);
    edit->hide();

    // The group editor of a found device offers it too.
    CDeviceSimulator sim;
    CDeviceSimulator::Options options;
    options.channels = 1;
    options.records = 0;
    options.extra << QStringLiteral("--address") << QStringLiteral("127.0.0.61");
    ASSERT_TRUE(sim.Start(options)) << sim.Output().toStdString();
    // Points the search at this simulator's own port, so that one device is found; the row count
    // awaited below depends on it.
    Quoril_SetSearchTarget("127.0.0.1", sim.SearchPort());
    window.onSearchDevice();
    auto* thread = CFuncWidgetManager::instance()->searchDeviceThread();
    // Waits for both: the end of the thread alone does not show that its result has reached the
    // model.
    ASSERT_TRUE(
        waitUntil([&] { return thread->isFinished() && modelOf(ModelNo::LanSearchList)->rowCount() == 1; }, kBudgetMs));
    const int groupColumn = CModelManager::instance()->lanSearch()->groupColumn();
    QTableView* table = window.searchedTable();
    // visualRect counts in viewport coordinates, and an item view takes its mouse events on the
    // viewport, so both clicks go there.
    const QPoint at = table->visualRect(table->model()->index(0, groupColumn)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    // Follows a complete first click, and the release after it ends the second press, as in a
    // double click by hand.
    doubleClickAt(table->viewport(), at);
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, at);
    QComboBox* combo = nullptr;
    // The cell's editor is a child of the viewport and exists only once editing has begun, so it
    // is polled for.
    ASSERT_TRUE(waitUntil([&] { return (combo = table->viewport()->findChild<QComboBox*>()) != nullptr; }, kBudgetMs));
    EXPECT_GE(combo->findText(QStringLiteral("Roof")), 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Default Group"));
    // The port set above belongs to sim, which ends with this scope.
    Quoril_SetSearchTarget(nullptr, 0);
}
