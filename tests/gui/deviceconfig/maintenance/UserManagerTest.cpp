// The User Manager tab against the simulated device: every account request through its dialog,
// what the device then holds, the table read again only after a success, the password that
// the device accepts afterwards, limits, empty lists, hostile databases, and requests that
// must not be sent twice or to a device the operator has left.
#include "../framework/DeviceConfigFixture.h"
#include "CFacadeSpy.h"

#include "deviceconfig/framework/CBlockFields.h"
#include "deviceconfig/framework/ConfigLayouts.h"
#include "deviceconfig/general/CToolManagerConfig.h"
#include "deviceconfig/maintenance/CAccountDatabase.h"
#include "deviceconfig/maintenance/CUserManagerAddGroup.h"
#include "deviceconfig/maintenance/CUserManagerAddUser.h"
#include "deviceconfig/maintenance/CUserManagerConfig.h"
#include "deviceconfig/maintenance/CUserManagerDeleteGroup.h"
#include "deviceconfig/maintenance/CUserManagerModifyPassword.h"
#include "deviceconfig/maintenance/CUserManagerModifyUser.h"
#include "widgets/CMessageBox.h"

#include "Quoril.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <functional>

namespace {

// The initialiser runs before main, so the environment is registered before googletest starts the
// tests. Googletest takes ownership of the object and deletes it; the pointer exists only to make
// the call happen, hence maybe_unused.
[[maybe_unused]] const auto* const g_userManagerEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// openPage() hands this number both to open() and to pageOf(); the two must agree, or the page
// that was opened is not the one the test then holds.
constexpr int kTools = 31;

// The search goes down through all levels below parent. A missing widget is recorded as a failure
// and null is returned, because a function with a return value cannot use ASSERT. Most callers use
// the result at once, so the name has to exist in the form.
template <typename T>
T* child(QWidget* parent, const char* name)
{
    T* widget = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A button of a page or dialog by its form name (the style sheet's name is the same for all).
QAbstractButton* formButton(QWidget* parent, const char* formName)
{
    // Only direct children are searched: the account dialogs live below the page and have buttons
    // with the same object name, so a deeper search on the page could return a button of a hidden
    // dialog. The formName property then tells the direct children apart.
    for (QAbstractButton* b :
         parent->findChildren<QAbstractButton*>(QStringLiteral("CommonToolButton"), Qt::FindDirectChildrenOnly))
        if (b->property("formName").toString() == QLatin1String(formName))
            return b;
    ADD_FAILURE() << "no button " << formName;
    return nullptr;
}

void click(QAbstractButton* button)
{
    // Null means that formButton() has already recorded the failure, so the click is left out and
    // the test goes on to its own checks.
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces the text the way an operator would, through key events and not setText(), so that
// whatever the field does with typed input also happens here. An empty text leaves the field
// cleared.
void type(QWidget* dialog, const char* name, const QString& text)
{
    QLineEdit* edit = child<QLineEdit>(dialog, name);
    edit->clear();
    // Key by key; a character without a key of its own arrives as the text of a key event.
    for (const QChar ch : text) {
        // keyClick() takes a plain char, which is enough for 'a' (97). U+4E2D lies above 127 and
        // has no such char, so it is sent as the text of an event with an unknown key. The loop
        // goes by UTF-16 units, so the test texts keep to characters of one unit.
        if (ch.unicode() < 128)
            QTest::keyClick(edit, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The confirming button is named toolButtonOK in some dialogs and toolButtonModify in others; the
// first direct child with either name is clicked. A disabled button is still found and gets the
// click without acting on it, which the test of the second OK relies on.
void pressOk(QWidget* dialog)
{
    for (QAbstractButton* b :
         dialog->findChildren<QAbstractButton*>(QStringLiteral("CommonToolButton"), Qt::FindDirectChildrenOnly)) {
        const QString name = b->property("formName").toString();
        if (name == QLatin1String("toolButtonOK") || name == QLatin1String("toolButtonModify")) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    }
    ADD_FAILURE() << "no OK button";
}

// The ASSERT leaves only this function: with an unknown text the combo keeps its entry and the
// caller runs on with a fatal failure recorded. Choosing the entry that is already current emits
// no change signal, as setCurrentIndex() reports only real changes.
void choose(QWidget* dialog, const char* comboName, const QString& text)
{
    QComboBox* combo = child<QComboBox>(dialog, comboName);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

// Column 0 of this model carries the check boxes, one row for each right; the tests tick and read
// them through item(row, 0). The result is null if the view has a model of another class.
QStandardItemModel* rights(QWidget* dialog)
{
    return qobject_cast<QStandardItemModel*>(child<QTableView>(dialog, "tableViewRight")->model());
}

// Answers the next question box with its button of that text.
void answerQuestion(const QString& text)
{
    // Call this before the action that raises the question, since that action does not return
    // while the box is open. The timer fires inside the box's own event loop. It has no parent and
    // lives until a box appears, so each call needs a question to follow; otherwise it would
    // answer a later one.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text] {
        // An account dialog can itself be the active modal widget while the question is still to
        // come. The cast gives null for it, and the timer simply tries again 20 ms later.
        auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the click, because the click can run further events and a second timeout
        // must not answer another box. The timer is inside its own signal here, so it is deleted
        // later and not at once.
        timer->stop();
        timer->deleteLater();
        for (QPushButton* button : box->panel()->findChildren<QPushButton*>())
            if (button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        // With no button of that text the box is turned away, so the caller blocked behind it gets
        // control back and the test can fail on its own checks.
        box->reject();
    });
    timer->start(20);
}

// Edits of the device's table as the "accounts" control shows it.
void setField(QJsonObject& table, const char* list, int index, const char* key, const QJsonValue& value)
{
    // Qt's JSON containers are values: toArray() and at() hand out copies. The changed entry
    // therefore goes back into the array and the array back into the table; without both steps the
    // table would stay as it was. The index must name an existing entry.
    QJsonArray entries = table.value(QLatin1String(list)).toArray();
    QJsonObject entry = entries.at(index).toObject();
    entry.insert(QLatin1String(key), value);
    entries.replace(index, entry);
    table.insert(QLatin1String(list), entries);
}

void append(QJsonObject& table, const char* list, const QJsonObject& entry)
{
    // A list the table does not have reads as an empty array, so the insert below creates it with
    // this one entry.
    QJsonArray entries = table.value(QLatin1String(list)).toArray();
    entries.append(entry);
    table.insert(QLatin1String(list), entries);
}

// The entries behind the removed one move up by one, just as the device is expected to report
// them, so a later index has to count from the shortened list.
void removeAt(QJsonObject& table, const char* list, int index)
{
    QJsonArray entries = table.value(QLatin1String(list)).toArray();
    entries.removeAt(index);
    table.insert(QLatin1String(list), entries);
}

QStringList names(const QJsonObject& table, const char* list, bool hideDefault = false)
{
    QStringList all;
    for (const QJsonValue& entry : table.value(QLatin1String(list)).toArray()) {
        const QString name = entry.toObject().value(QStringLiteral("name")).toString();
        if (!hideDefault || name != QLatin1String("default"))
            all << name;
    }
    return all;
}

// Fixture for the account tests. openPage() brings up the tab and waits for its read, openDialog()
// and selectRow() act on it with real clicks, and accounts() asks the simulator directly.
// Comparing listed() with accounts() thus sets what the client shows against what the device
// holds, without trusting the client's own copy.
class DeviceAccounts : public DeviceConfigFixture
{
public:
    // Public: the request table's actions reach them through a reference.
    void TearDown() override
    {
        // The dialogs belong to the page and can outlast a test that stopped halfway. One still
        // open is closed before the base class tears down. m_page is null when openPage() never
        // got as far as the tab.
        if (m_page)
            for (CUserManagerDialog* dialog : m_page->findChildren<CUserManagerDialog*>())
                if (dialog->isVisible())
                    dialog->reject();
        DeviceConfigFixture::TearDown();
    }

    // The tab shown for the device itself, its database read.
    void openPage()
    {
        // An ASSERT that fails in select() or open() returns only from that function, so the
        // failure is looked up after each call. Without these checks the next step would run on a
        // page that never opened.
        select(-1);
        if (HasFatalFailure())
            return;
        open(kTools);
        if (HasFatalFailure())
            return;
        m_tools = qobject_cast<CToolManagerConfig*>(m_window->pageOf(kTools));
        ASSERT_NE(m_tools, nullptr);
        m_page = qobject_cast<CUserManagerConfig*>(m_tools->tabPage(CToolManagerConfig::UserManagerTab));
        ASSERT_NE(m_page, nullptr);
        // The tab has to be in front before the wait, because waitLoaded() asks for a visible page
        // and would otherwise run until its time is used up.
        m_tools->tabs()->setCurrentWidget(m_page);
        waitLoaded();
    }
    void waitLoaded()
    {
        // No pending request is not enough by itself, as that also holds before a read has
        // started. The page must also be shown, enabled and bound to the fixture's device. On a
        // timeout the last toast is printed, which usually names the reason.
        ASSERT_TRUE(waitUntil(
            [&] {
                return m_page->isVisible() && m_page->isEnabled() && m_page->deviceId() == device()
                    && m_window->pendingRequests() == 0;
            },
            kBudgetMs))
            << toast().toStdString();
    }
    static QJsonObject accounts()
    {
        // The control answers with "ok " followed by the JSON text; mid(3) cuts those three
        // characters off. Any other answer is recorded as a failure, and the caller goes on with
        // whatever object the rest parses to, an empty one if it is no JSON.
        const QString answer = sim().Control(QStringLiteral("accounts"));
        EXPECT_TRUE(answer.startsWith(QLatin1String("ok "))) << answer.toStdString();
        return QJsonDocument::fromJson(answer.mid(3).toUtf8()).object();
    }
    // The counts are groups, users and rights, in that order: "2 5 19" gives two groups, five
    // users and nineteen rights. Only the device changes; the page shows the new table after its
    // next read, so fill() normally comes before openPage(). One test reverses that on purpose.
    static void fill(const QString& counts)
    {
        ASSERT_EQ(sim().Control(QStringLiteral("accounts fill ") + counts), QStringLiteral("ok"));
    }
    // Names in the order of the rows, taken from column 1; column 0 holds the running number.
    QStringList listed() const
    {
        QStringList all;
        for (int row = 0; row < m_page->userModel()->rowCount(); ++row)
            all << m_page->userModel()->item(row, 1)->text();
        return all;
    }
    QAbstractButton* pageButton(const char* formName) const { return formButton(m_page, formName); }
    // D picks the dialog by its class, not by the button: Add Group and Modify Group both lead to
    // CUserManagerAddGroup. If nothing opened, the failure is recorded and the pointer, possibly
    // null, is returned all the same.
    template <typename D>
    D* openDialog(const char* formName)
    {
        click(pageButton(formName));
        D* dialog = m_page->findChild<D*>();
        EXPECT_TRUE(dialog && dialog->isVisible()) << formName;
        return dialog;
    }
    // Clicks the middle of the name cell. Item views take mouse events on their viewport, and
    // visualRect() is given in the viewport's coordinates, so the two fit together. The row has to
    // be scrolled into view for the click to land on it.
    void selectRow(int row)
    {
        QTableView* table = m_page->userTable();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(m_page->userModel()->index(row, 1)).center());
    }
    // The toast is one shared box that keeps its last text. Clearing it before an action makes
    // sure that waitToast() sees the answer to this action and not an equal text from the one
    // before.
    static void clearToast() { FancyMessageBox::instance()->setText(QString()); }
    static bool waitToast(const QString& text)
    {
        return waitUntil([&] { return toast() == text; }, kBudgetMs);
    }
    static int historyCount(const QString& entry)
    {
        // Counts occurrences of the text, not whole entries, so a shortened number would match
        // each longer one that begins with it. Callers that want a single request pass its full
        // number.
        return static_cast<int>(sim().Control(QStringLiteral("history")).count(entry));
    }

    // Neither pointer is owned here. Both are null until openPage() has found the container and
    // its tab, so the helpers that use m_page need a successful openPage() first.
    CToolManagerConfig* m_tools = nullptr;
    CUserManagerConfig* m_page = nullptr;
};

// Builds an entry with the same keys as the simulator's "accounts" answer, because the tests
// compare whole objects. The order of the keys does not matter in a QJsonObject, but the order of
// the rights does, as they form an array. Users added through the dialog are never reserved.
QJsonObject user(const char* name, const char* group, const char* memo, const QStringList& rights, bool shareable)
{
    return QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                       {QStringLiteral("group"), QString::fromUtf8(group)},
                       {QStringLiteral("memo"), QString::fromUtf8(memo)},
                       {QStringLiteral("rights"), QJsonArray::fromStringList(rights)},
                       {QStringLiteral("reserved"), false},
                       {QStringLiteral("shareable"), shareable}};
}

const QStringList kViewing = {QStringLiteral("Monitor_01"), QStringLiteral("Monitor_02"), QStringLiteral("Monitor_03"),
                              QStringLiteral("Monitor_04"), QStringLiteral("Replay_01"),  QStringLiteral("Replay_02"),
                              QStringLiteral("Replay_03"),  QStringLiteral("Replay_04")};

} // namespace

// Table test: each case starts from a reset device, sends one request through the page, and is
// then judged by the toast, the dialog, the page's list and the device's whole table. The closures
// in the table only describe the request; they run in the loop, once the page is open.
TEST_F(DeviceAccounts, EachRequestChangesTheDeviceAsAskedOrIsRefusedAndOnlySuccessReadsAgain)
{
    using Act = std::function<QWidget*(DeviceAccounts&)>;
    struct Case {
        const char* what;
        const char* fill; // the device's own table when empty
        Act act;          // sends one request; the dialog it used, if any
        const char* toast;
        // Decides what must follow the toast: after a success the page reads the accounts again,
        // after a refusal no request may be under way.
        bool success;
        // Looked at only if act returned a dialog, so the value has no effect for Delete User,
        // which works from the selected row.
        bool dialogStays;
        // Applies the expected effect to a copy of the device's table taken beforehand. Null means
        // that the table must come back unchanged, which covers the refusals and also a successful
        // password change, since the reported table does not show it.
        std::function<void(QJsonObject&)> change;
    };
    const auto addUser = [](const QString& name) -> Act {
        // The name is captured by value, as the closure runs long after the call that made it has
        // returned.
        return [name](DeviceAccounts& t) -> QWidget* {
            auto* d = t.openDialog<CUserManagerAddUser>("toolButtonAddUser");
            type(d, "lineEditUserName", name);
            type(d, "lineEditUserPassword", QStringLiteral("a1"));
            type(d, "lineEditConfirmPassword", QStringLiteral("a1"));
            type(d, "lineEditDescribe", QStringLiteral("night shift"));
            choose(d, "comboBoxGroup", QStringLiteral("user"));
            // Every right of the group ticked but two: the rights are sent in table order
            // without them.
            click(child<QCheckBox>(d, "checkBoxSelectAll"));
            // With rows 0 and 2 cleared, rows 1 and 3 to 8 are left: the seven names in `sent`.
            // One gap lies at the start and one in the middle, so a dialog that sent the first
            // seven rows, or stopped at a gap, would be noticed.
            rights(d)->item(0, 0)->setCheckState(Qt::Unchecked);
            rights(d)->item(2, 0)->setCheckState(Qt::Unchecked);
            // The expected entry has shareable false, so this click takes away a tick that the box
            // has when the dialog opens.
            click(child<QCheckBox>(d, "checkBoxSharable"));
            pressOk(d);
            return d;
        };
    };
    const auto addGroup = [](const QString& name) -> Act {
        return [name](DeviceAccounts& t) -> QWidget* {
            auto* d = t.openDialog<CUserManagerAddGroup>("toolButtonAddGroup");
            type(d, "lineEditGroup", name);
            type(d, "lineEditDescribe", QStringLiteral("late"));
            // Every right ticked, then every right cleared, then two ticked.
            click(child<QCheckBox>(d, "checkBoxSelectAll"));
            click(child<QCheckBox>(d, "checkBoxSelectAll"));
            // Row 3 is ticked before row 0, yet the expected array is ShutDown, QueryLog: the
            // rights go out in the order of the rows, not in the order of the clicks.
            rights(d)->item(3, 0)->setCheckState(Qt::Checked);
            rights(d)->item(0, 0)->setCheckState(Qt::Checked);
            pressOk(d);
            return d;
        };
    };
    const auto modifyGroup = [](const QString& newName) -> Act {
        return [newName](DeviceAccounts& t) -> QWidget* {
            auto* d = t.openDialog<CUserManagerAddGroup>("toolButtonModGroup");
            // The group to change is chosen before the new name is typed, so nothing that reacts
            // to the choice can replace the typed text. The later modify closures keep the same
            // order.
            choose(d, "comboBoxGroupName", QStringLiteral("user"));
            type(d, "lineEditGroup", newName);
            pressOk(d);
            return d;
        };
    };
    const auto modifyUser = [](const QString& who, const QString& newName, const QString& memo) -> Act {
        return [=](DeviceAccounts& t) -> QWidget* {
            auto* d = t.openDialog<CUserManagerModifyUser>("toolButtonModUser");
            choose(d, "comboBoxUserName", who);
            type(d, "lineEditUser", newName);
            type(d, "lineEditDescribe", memo);
            pressOk(d);
            return d;
        };
    };
    // Only the old password varies. The account "default" has an empty one after the reset, so an
    // empty QString is the right answer and "wrong" is refused.
    const auto modifyPassword = [](const QString& old) -> Act {
        return [old](DeviceAccounts& t) -> QWidget* {
            auto* d = t.openDialog<CUserManagerModifyPassword>("toolButtonModPassword");
            choose(d, "comboBoxUserName", QStringLiteral("default"));
            type(d, "lineEditOldPassword", old);
            type(d, "lineEditNewPassword", QStringLiteral("d1"));
            type(d, "lineEditConfirmPassword", QStringLiteral("d1"));
            pressOk(d);
            return d;
        };
    };
    const auto deleteUser = [](int row) -> Act {
        return [row](DeviceAccounts& t) -> QWidget* {
            t.selectRow(row);
            // Set up before the click, because the click does not return until the question has
            // been answered. No account dialog takes part, so null is returned and the dialog
            // checks are skipped.
            answerQuestion(QStringLiteral("Yes"));
            click(t.pageButton("toolButtonDeleteUser"));
            return nullptr;
        };
    };
    const auto deleteGroup = [](const QString& name) -> Act {
        return [name](DeviceAccounts& t) -> QWidget* {
            auto* d = t.openDialog<CUserManagerDeleteGroup>("toolButtonDeleteGroup");
            choose(d, "comboBoxGroup", name);
            pressOk(d);
            return d;
        };
    };
    const QStringList sent = {QStringLiteral("Monitor_01"), QStringLiteral("Monitor_03"), QStringLiteral("Monitor_04"),
                              QStringLiteral("Replay_01"),  QStringLiteral("Replay_02"),  QStringLiteral("Replay_03"),
                              QStringLiteral("Replay_04")};
    // The filled tables give the rows their meaning. With "2 3 19", row 2 is the third user, who
    // can be deleted, while row 1 is the reserved "default". With "3 2 19", index 2 is group03, a
    // group without users. The leading blank of " op1" is expected back from the device, so names
    // are not trimmed on the way.
    const Case cases[] = {
        {"add user", "", addUser(QStringLiteral(" op1")), "Add User Success!", true, false,
         [&](QJsonObject& t) { append(t, "users", user(" op1", "user", "night shift", sent, false)); }},
        {"add a user that exists", "", addUser(QStringLiteral("default")), "The User is Existing!", false, true,
         nullptr},
        {"add group", "", addGroup(QStringLiteral("night")), "Add Group Success!", true, false,
         [](QJsonObject& t) {
             append(t, "groups",
                    QJsonObject{{"name", "night"}, {"memo", "late"}, {"rights", QJsonArray{"ShutDown", "QueryLog"}}});
         }},
        {"add a group that exists", "", addGroup(QStringLiteral("user")), "This Group is Existing!", false, true,
         nullptr},
        {"modify group", "", modifyGroup(QStringLiteral("viewers")), "Modify Group Success!", true, false,
         [](QJsonObject& t) {
             // A renamed group takes its members along: user 1 belonged to "user" and must now
             // name "viewers", or it would point at a group that no longer exists.
             setField(t, "groups", 1, "name", QStringLiteral("viewers"));
             setField(t, "users", 1, "group", QStringLiteral("viewers"));
         }},
        {"rename a group onto another", "", modifyGroup(QStringLiteral("admin")), "This Group is Existing!", false,
         true, nullptr},
        {"modify user", "",
         modifyUser(QStringLiteral("default"), QStringLiteral("default"), QStringLiteral("front desk")),
         "Modify User Success!", true, false,
         [](QJsonObject& t) { setField(t, "users", 1, "memo", QStringLiteral("front desk")); }},
        {"rename a reserved user", "", modifyUser(QStringLiteral("admin"), QStringLiteral("root"), QString()),
         "The User is Reserved!", false, true, nullptr},
        {"modify password", "", modifyPassword(QString()), "Modify Password Success!", true, false, nullptr},
        {"modify password with a wrong old one", "", modifyPassword(QStringLiteral("wrong")), "The Password is Error!",
         false, true, nullptr},
        {"delete user", "2 3 19", deleteUser(2), "Delete User Success!", true, false,
         [](QJsonObject& t) { removeAt(t, "users", 2); }},
        {"delete a reserved user", "2 3 19", deleteUser(1), "The User is Reserved!", false, false, nullptr},
        {"delete group", "3 2 19", deleteGroup(QStringLiteral("group03")), "Delete Group Success!", true, true,
         [](QJsonObject& t) { removeAt(t, "groups", 2); }},
        {"delete a group that has users", "3 2 19", deleteGroup(QStringLiteral("user")),
         "It exists Users in this Group!", false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reset makes each case independent of what the earlier ones left behind. It has to
        // come before the fill, which it would otherwise undo, and both come before openPage(),
        // which reads the result.
        ASSERT_EQ(sim().Control(QStringLiteral("config reset")), QStringLiteral("ok"));
        if (*c.fill)
            fill(QString::fromLatin1(c.fill));
        openPage();
        ASSERT_FALSE(HasFatalFailure());
        // The expectation starts from what the device really reports, and only the asked change is
        // applied to it. Comparing the complete object at the end therefore also catches a change
        // that nobody asked for.
        QJsonObject expected = accounts();
        ASSERT_EQ(listed(), names(expected, "users"));
        if (c.change)
            c.change(expected);
        clearToast();
        QWidget* dialog = c.act(*this);
        ASSERT_TRUE(waitToast(QString::fromLatin1(c.toast))) << toast().toStdString();
        if (dialog) {
            EXPECT_EQ(dialog->isVisible(), c.dialogStays);
        }
        if (c.success) {
            // The table is the device's again: read anew after the success.
            EXPECT_TRUE(waitUntil(
                [&] { return m_window->pendingRequests() == 0 && listed() == names(expected, "users"); }, kBudgetMs))
                << listed().join(QLatin1Char(',')).toStdString();
        } else {
            EXPECT_EQ(m_window->pendingRequests(), 0) << "a refusal reads nothing again";
        }
        EXPECT_EQ(accounts(), expected);
        // A refused request, and Delete Group even after a success, leaves its dialog open. It is
        // closed here so that it does not block the page for the next case.
        if (dialog && dialog->isVisible())
            qobject_cast<QDialog*>(dialog)->reject();
    }
}

// Uses an account of its own, op1, so that the client's login is not touched. The proof is a login
// with the new and the old password, because the table the device reports does not show passwords.
TEST_F(DeviceAccounts, AChangedPasswordIsTheOneTheDeviceThenAccepts)
{
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    auto* add = openDialog<CUserManagerAddUser>("toolButtonAddUser");
    type(add, "lineEditUserName", QStringLiteral("op1"));
    type(add, "lineEditUserPassword", QStringLiteral("a1"));
    type(add, "lineEditConfirmPassword", QStringLiteral("a1"));
    choose(add, "comboBoxGroup", QStringLiteral("user"));
    clearToast();
    pressOk(add);
    ASSERT_TRUE(waitToast(QStringLiteral("Add User Success!")));
    // The password dialog offers the users the page knows, so op1 has to be in the list before it
    // opens. The toast alone comes too early for that.
    ASSERT_TRUE(waitUntil([&] { return listed().contains(QStringLiteral("op1")) && m_window->pendingRequests() == 0; },
                          kBudgetMs));

    auto* password = openDialog<CUserManagerModifyPassword>("toolButtonModPassword");
    choose(password, "comboBoxUserName", QStringLiteral("op1"));
    type(password, "lineEditOldPassword", QStringLiteral("a1"));
    type(password, "lineEditNewPassword", QStringLiteral("b2"));
    // A confirmation that differs in case only is refused before anything is sent.
    type(password, "lineEditConfirmPassword", QStringLiteral("B2"));
    clearToast();
    pressOk(password);
    // Checked without waiting: the two fields are compared in the dialog itself, so the text is
    // there when the click returns and no request is under way.
    EXPECT_EQ(toast(), QStringLiteral("The New Password is not the same with the Confirm Password !"));
    EXPECT_EQ(m_window->pendingRequests(), 0);
    type(password, "lineEditConfirmPassword", QStringLiteral("b2"));
    pressOk(password);
    ASSERT_TRUE(waitToast(QStringLiteral("Modify Password Success!")));
    EXPECT_FALSE(password->isVisible());

    // Logs in through the library and past the client's pages, so the answer comes from the device
    // alone. A handle above zero means accepted; it is given back at once so that no session stays
    // open.
    const auto login = [](const char* secret) {
        QuorilDeviceInfo info{};
        int error = 0;
        const int handle =
            Quoril_Login("127.0.0.1", static_cast<uint16_t>(sim().Port()), "op1", secret, &info, &error, 0);
        if (handle > 0)
            Quoril_Logout(handle);
        return handle > 0;
    };
    EXPECT_TRUE(login("b2"));
    // The old password must fail as well. Otherwise a device that accepts anything would pass the
    // line before.
    EXPECT_FALSE(login("a1"));

    // A wrong old password: refused, the dialog stays with what was typed until it closes.
    ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
    password = openDialog<CUserManagerModifyPassword>("toolButtonModPassword");
    EXPECT_TRUE(child<QLineEdit>(password, "lineEditNewPassword")->text().isEmpty());
    choose(password, "comboBoxUserName", QStringLiteral("op1"));
    type(password, "lineEditOldPassword", QStringLiteral("a1"));
    type(password, "lineEditNewPassword", QStringLiteral("c3"));
    type(password, "lineEditConfirmPassword", QStringLiteral("c3"));
    clearToast();
    pressOk(password);
    ASSERT_TRUE(waitToast(QStringLiteral("The Password is Error!")));
    EXPECT_TRUE(password->isVisible());
    // After a refusal the typed texts stay, so the operator can correct one field and try again.
    // Closing the dialog empties all three, as the loop after Escape checks, so no password waits
    // there for the next person.
    EXPECT_EQ(child<QLineEdit>(password, "lineEditOldPassword")->text(), QStringLiteral("a1"));
    EXPECT_EQ(child<QLineEdit>(password, "lineEditNewPassword")->text(), QStringLiteral("c3"));
    QTest::keyClick(password, Qt::Key_Escape);
    EXPECT_FALSE(password->isVisible());
    for (const char* field : {"lineEditOldPassword", "lineEditNewPassword", "lineEditConfirmPassword"})
        EXPECT_TRUE(child<QLineEdit>(password, field)->text().isEmpty()) << field;
    // The refused request must not have changed anything: the password set before still works.
    EXPECT_TRUE(login("b2"));
}

// Each rule the device enforces on its accounts comes back as its reason, not as the plain
// failure of the request: here the user limit, reached on the device after the page read it.
TEST_F(DeviceAccounts, TheDevicesAccountRulesAreNamedWhenItRefuses)
{
    const struct {
        int result;
        const char* text;
    } reasons[] = {
        {PELK_ERR_ACCOUNT_TOO_MANY_USERS, "The device holds no more users!"},
        {PELK_ERR_ACCOUNT_TOO_MANY_GROUPS, "The device holds no more groups!"},
        {PELK_ERR_ACCOUNT_TOO_MANY_RIGHTS, "Too many rights are chosen for the device!"},
        {PELK_ERR_ACCOUNT_RIGHT_NOT_ALLOWED,
         "A chosen right is not allowed: it is outside the group's rights or the device's list!"},
        {PELK_ERR_ACCOUNT_BAD_NAME, "The name must not be empty!"},
    };
    // The second argument is the plain failure text that a result without its own wording would
    // give. None of the listed results may fall back to it.
    for (const auto& r : reasons)
        EXPECT_EQ(CUserManagerDialog::failureText(r.result, QStringLiteral("Add User Failed!")),
                  QString::fromLatin1(r.text))
            << r.result;

    // The page reads 59 users, one below the limit of 60, so its own check lets the dialog open.
    // The second fill brings the device to 60 behind the page's back. The request for one more
    // user is therefore really sent, and the refusal comes from the device.
    fill(QStringLiteral("2 59 19"));
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    fill(QStringLiteral("2 60 19"));
    auto* add = openDialog<CUserManagerAddUser>("toolButtonAddUser");
    ASSERT_NE(add, nullptr);
    type(add, "lineEditUserName", QStringLiteral("late"));
    type(add, "lineEditUserPassword", QStringLiteral("a1"));
    type(add, "lineEditConfirmPassword", QStringLiteral("a1"));
    choose(add, "comboBoxGroup", QStringLiteral("user"));
    clearToast();
    pressOk(add);
    EXPECT_TRUE(waitToast(QStringLiteral("The device holds no more users!"))) << toast().toStdString();
    // The dialog stays open after the refusal with its input, and is closed by hand below.
    EXPECT_TRUE(add->isVisible());
    add->reject();
}

// The password of the account the client itself logs in with: the operator is asked first, and
// once the device took it the stored login follows, so the device stays connected after the
// next login.
TEST_F(DeviceAccounts, ChangingTheLoginAccountsPasswordAsksAndKeepsTheDeviceConnected)
{
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    // Reads the record from the client's logic anew at each call, so it shows what the client
    // would use for its next login and not what the dialog typed.
    const auto storedPassword = [] {
        Pelk_DeviceInfo record;
        CGlobalLogic::instance()->getDeviceInfo(static_cast<int>(device()), &record);
        return QString::fromUtf8(record.Password);
    };
    ASSERT_EQ(storedPassword(), QStringLiteral("admin"));
    // One password change from opening the dialog to OK. The answer is prepared before pressOk(),
    // as the question is raised inside that click and holds it up. The dialog is returned so that
    // the caller can see whether it stayed open.
    const auto change = [&](const QString& from, const QString& to, const QString& answer) {
        auto* password = openDialog<CUserManagerModifyPassword>("toolButtonModPassword");
        choose(password, "comboBoxUserName", QStringLiteral("admin"));
        type(password, "lineEditOldPassword", from);
        type(password, "lineEditNewPassword", to);
        type(password, "lineEditConfirmPassword", to);
        answerQuestion(answer);
        clearToast();
        pressOk(password);
        return password;
    };
    // No: nothing is sent.
    CUserManagerModifyPassword* password = change(QStringLiteral("admin"), QStringLiteral("n3w"), QStringLiteral("No"));
    EXPECT_TRUE(password->isVisible());
    EXPECT_EQ(m_window->pendingRequests(), 0);
    EXPECT_EQ(historyCount(QStringLiteral("config 31057")), 0);
    password->reject();

    // The spies are set up before the change is sent, because signals emitted earlier than a spy
    // are lost to it.
    CFacadeSpy connected(CGlobalLogic::instance(), &CGlobalLogic::deviceConnected);
    QSignalSpy readResults(m_window, &CDeviceConfigWidget::notifyUpdateConfigResult);
    QSignalSpy readAgain(m_window, &CDeviceConfigWidget::updateUserManagerInfo);
    // A device that answers slowly takes a while to log in again: a read sent at the success
    // would meet it logged out.
    ASSERT_EQ(sim().Control(QStringLiteral("slow 300")), QStringLiteral("ok"));
    change(QStringLiteral("admin"), QStringLiteral("n3w"), QStringLiteral("Yes"));
    ASSERT_TRUE(waitToast(QStringLiteral("Modify Password Success!"))) << toast().toStdString();
    EXPECT_EQ(storedPassword(), QStringLiteral("n3w"));
    // The library logs in again with the stored password, and the device takes it.
    ASSERT_TRUE(waitUntil([&] { return !connected.isEmpty(); }, kBudgetMs));
    Pelk_DeviceInfo record;
    CGlobalLogic::instance()->getDeviceInfo(static_cast<int>(device()), &record);
    EXPECT_EQ(record.loginResult, 1);
    // The accounts are read again once the device is back: a read sent while it logs in again
    // fails as offline, and its toast would replace the success.
    EXPECT_TRUE(waitUntil([&] { return !readAgain.isEmpty(); }, kBudgetMs));
    // Argument 0 is the request and argument 1 its result. A failed repeat read of the accounts
    // must not be among them, which would mean that the read was sent while the device was still
    // logged out.
    for (const QList<QVariant>& failed : readResults)
        EXPECT_NE(failed.at(0).toInt(), int(cfg::IdUsersAgain)) << "read failed: " << failed.at(1).toInt();
    ASSERT_EQ(sim().Control(QStringLiteral("slow 0")), QStringLiteral("ok"));

    // Back to the fixture's password for the tests that follow.
    ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
    // Opened again because the device was logged out and in again meanwhile, and the page must
    // hold a fresh table before the next dialog.
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    change(QStringLiteral("n3w"), QStringLiteral("admin"), QStringLiteral("Yes"));
    ASSERT_TRUE(waitToast(QStringLiteral("Modify Password Success!"))) << toast().toStdString();
    EXPECT_EQ(storedPassword(), QStringLiteral("admin"));
}

// First the limits with the device itself selected, then the same page on a channel, where a
// hidden user makes row numbers and database positions differ.
TEST_F(DeviceAccounts, LimitsAndTheHiddenDefaultUserOnAChannel)
{
    const struct {
        const char* counts;
        // The limits are 50 groups and 60 users. With 49 and 59 there is room for exactly one more
        // of each, so both dialogs open; with 50 and 60 neither does.
        bool userRoom, groupRoom;
    } limits[] = {{"49 59 200", true, true}, {"50 60 200", false, false}};
    for (const auto& l : limits) {
        SCOPED_TRACE(l.counts);
        fill(QString::fromLatin1(l.counts));
        openPage();
        ASSERT_FALSE(HasFatalFailure());
        clearToast();
        click(pageButton("toolButtonAddUser"));
        // The dialog is taken from the page and not through openDialog(), which would record a
        // failure when the dialog rightly stays closed.
        EXPECT_EQ(m_page->addUserDialog()->isVisible(), l.userRoom);
        if (!l.userRoom) {
            EXPECT_EQ(toast(), QStringLiteral("The number of users isn't more than 60 !"));
        }
        m_page->addUserDialog()->reject();
        click(pageButton("toolButtonAddGroup"));
        EXPECT_EQ(m_page->groupDialog()->isVisible(), l.groupRoom);
        if (l.groupRoom) {
            // All 200 rights the device reports get a row, so the rights at their upper limit are
            // not cut short.
            EXPECT_EQ(rights(m_page->groupDialog())->rowCount(), 200);
        } else {
            EXPECT_EQ(toast(), QStringLiteral("The number of groups isn't more than 50 !"));
        }
        m_page->groupDialog()->reject();
    }

    // On a channel the user "default" is left out and the rows are numbered as listed.
    fill(QStringLiteral("2 5 19"));
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(listed(), (QStringList{"admin", "default", "user03", "user04", "user05"}));
    // Channel 0 of the same device, where -1 would stand for the device itself. The signal of the
    // tree is emitted directly, as a click on the channel would do.
    emit m_window->tree()->channelClicked(device(), 0);
    // The container shows again for the new selection, with its first tab in front.
    m_tools->tabs()->setCurrentWidget(m_page);
    ASSERT_TRUE(waitUntil([&] { return m_page->isVisible() && m_page->isEnabled() && m_page->deviceId() == device(); },
                          kBudgetMs));
    ASSERT_EQ(listed(), (QStringList{"admin", "user03", "user04", "user05"}));
    // The numbers run from 1 to 4 without a gap, although the second user of the database is left
    // out.
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(m_page->userModel()->item(row, 0)->text(), QString::number(row + 1));
    auto* modify = openDialog<CUserManagerModifyUser>("toolButtonModUser");
    EXPECT_EQ(child<QComboBox>(modify, "comboBoxUserName")->findText(QStringLiteral("default")), -1);
    modify->reject();

    // Delete User takes the user its row shows, not the one at that database position.
    selectRow(2);
    answerQuestion(QStringLiteral("Yes"));
    clearToast();
    click(pageButton("toolButtonDeleteUser"));
    ASSERT_TRUE(waitToast(QStringLiteral("Delete User Success!")));
    EXPECT_EQ(names(accounts(), "users"), (QStringList{"admin", "default", "user03", "user05"}));
    EXPECT_TRUE(waitUntil([&] { return listed() == QStringList{"admin", "user03", "user05"}; }, kBudgetMs));

    // No row chosen, or the question answered No: nothing is sent.
    m_page->userTable()->clearSelection();
    clearToast();
    click(pageButton("toolButtonDeleteUser"));
    EXPECT_EQ(toast(), QStringLiteral("Please Select One User!"));
    // Row 1 is user03. The answer No has to leave it on the device, which the last check confirms.
    selectRow(1);
    answerQuestion(QStringLiteral("No"));
    click(pageButton("toolButtonDeleteUser"));
    EXPECT_EQ(m_window->pendingRequests(), 0);
    EXPECT_EQ(names(accounts(), "users"), (QStringList{"admin", "default", "user03", "user05"}));
}

// Shows that a bad name is stopped in the dialog, then that the longest name that fits really
// reaches the device. The history is cleared first, so a count of zero speaks for this test only.
TEST_F(DeviceAccounts, TextsThatDoNotFitOrFailTheNameCheckSendNothing)
{
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim().Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    auto* dialog = openDialog<CUserManagerAddGroup>("toolButtonAddGroup");
    const QString nameRule =
        QStringLiteral("group name can not contain .[ ] %\\, can not begin with &, also can not be empty");
    const QString tooLong = QStringLiteral("Group is too long: at most 31 bytes");
    // One character that takes three bytes in UTF-8, because the limit counts bytes. Ten of them
    // and "ab" make 32 bytes, eleven make 33, and both are too long; ten and a single "a" make
    // exactly 31 and pass further down, although they are only 11 characters.
    const QString three = QString::fromUtf8("\xe4\xb8\xad");
    const struct {
        QString name;
        QString toast;
    } refused[] = {
        // clang-format off
        {QStringLiteral("a.b"), nameRule},  {QStringLiteral("a[b"), nameRule}, {QStringLiteral("a]b"), nameRule},
        {QStringLiteral("a%b"), nameRule},  {QStringLiteral("a\"b"), nameRule}, {QStringLiteral("a\\b"), nameRule},
        {QStringLiteral("&ab"), nameRule},  {QStringLiteral("   "), nameRule},  {QString(), nameRule},
        {three.repeated(10) + QStringLiteral("ab"), tooLong}, {three.repeated(11), tooLong},
        // clang-format on
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name.toStdString());
        type(dialog, "lineEditGroup", r.name);
        clearToast();
        pressOk(dialog);
        EXPECT_EQ(toast(), r.toast);
        EXPECT_TRUE(dialog->isVisible());
        // The refused text must still be in the field. This also shows that the name arrived as
        // typed, so the refusal was about this text and not about one the field had altered.
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditGroup")->text(), r.name);
    }
    EXPECT_EQ(m_window->pendingRequests(), 0);
    EXPECT_EQ(historyCount(QStringLiteral("config 31054")), 0);

    // 31 bytes fit with the terminator, and an ampersand after the first character passes.
    for (const QString& name : {three.repeated(10) + QStringLiteral("a"), QStringLiteral("a&b")}) {
        SCOPED_TRACE(name.toStdString());
        // Opened anew in each round, since a success closes the dialog. The wait at the end lets
        // the repeat read finish before the next name is sent.
        dialog = openDialog<CUserManagerAddGroup>("toolButtonAddGroup");
        type(dialog, "lineEditGroup", name);
        clearToast();
        pressOk(dialog);
        ASSERT_TRUE(waitToast(QStringLiteral("Add Group Success!")));
        EXPECT_TRUE(names(accounts(), "groups").contains(name));
        ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
    }
}

// With no groups and no users the dialogs still open, but OK has nothing to act on. Each must say
// so, stay open and send nothing.
TEST_F(DeviceAccounts, EmptyListsSendNothing)
{
    fill(QStringLiteral("0 0 19"));
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim().Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    const struct {
        const char* button;
        const char* toast;
    } cases[] = {
        {"toolButtonDeleteGroup", "There is no group"}, {"toolButtonModPassword", "There is no user"},
        {"toolButtonModUser", "There is no user"},      {"toolButtonAddUser", "There is no group"},
        {"toolButtonModGroup", "There is no group"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        click(pageButton(c.button));
        // The five buttons lead to different classes, so the dialog is taken as the active modal
        // widget and not by its type.
        QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Add User also needs a name. With one typed, the missing group is what stops the request,
        // and not an empty name field.
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("lineEditUserName")))
            QTest::keyClicks(name, QStringLiteral("x"));
        clearToast();
        pressOk(dialog);
        EXPECT_EQ(toast(), QString::fromLatin1(c.toast));
        EXPECT_TRUE(dialog->isVisible());
        dialog->reject();
    }
    EXPECT_EQ(m_window->pendingRequests(), 0);
    // The shortened number matches each request from 31050 to 31059, so this rules out the whole
    // range at once and not just one kind of request.
    EXPECT_FALSE(sim().Control(QStringLiteral("history")).contains(QLatin1String("config 3105")));
}

// The combo box and the dialog's copy of the groups must lose the same entry at each deletion. The
// groups are admin, user, group03, empty and late: "empty" at position 3 has no rights and is
// deleted first, then "late" behind it. If the two lists drifted apart, the second deletion would
// hit the wrong group or none.
TEST_F(DeviceAccounts, DeleteGroupKeepsItsListAndCopyInStepPastAGroupWithoutRights)
{
    fill(QStringLiteral("3 2 19"));
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    for (const auto& [name, anyRight] :
         {std::pair{QStringLiteral("empty"), false}, std::pair{QStringLiteral("late"), true}}) {
        auto* add = openDialog<CUserManagerAddGroup>("toolButtonAddGroup");
        type(add, "lineEditGroup", name);
        if (!anyRight) {
            // The first click ticks every right and the second clears them, so the group is sent
            // without any.
            click(child<QCheckBox>(add, "checkBoxSelectAll"));
            click(child<QCheckBox>(add, "checkBoxSelectAll"));
        }
        clearToast();
        pressOk(add);
        ASSERT_TRUE(waitToast(QStringLiteral("Add Group Success!")));
        ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
    }
    ASSERT_EQ(names(accounts(), "groups"), (QStringList{"admin", "user", "group03", "empty", "late"}));
    // Confirms on the device that the group really has no rights; otherwise the rest would test an
    // ordinary group.
    ASSERT_TRUE(accounts().value("groups").toArray().at(3).toObject().value("rights").toArray().isEmpty());

    auto* dialog = openDialog<CUserManagerDeleteGroup>("toolButtonDeleteGroup");
    for (const QString& name : {QStringLiteral("empty"), QStringLiteral("late")}) {
        choose(dialog, "comboBoxGroup", name);
        EXPECT_EQ(child<QLineEdit>(dialog, "lineEditGroupName")->text(), name);
        clearToast();
        pressOk(dialog);
        ASSERT_TRUE(waitToast(QStringLiteral("Delete Group Success!")));
        // Open for the next deletion, with nothing chosen: OK again deletes nothing.
        EXPECT_TRUE(dialog->isVisible());
        auto* groups = child<QComboBox>(dialog, "comboBoxGroup");
        EXPECT_EQ(groups->currentIndex(), -1);
        // The focus returns to the combo box, so the operator can go straight on to the next
        // group.
        EXPECT_EQ(dialog->focusWidget(), groups);
        EXPECT_TRUE(child<QLineEdit>(dialog, "lineEditGroupName")->text().isEmpty());
        ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
        // Taken after the deletion has been settled, so that the second OK can be shown to leave
        // the device's groups as they are.
        const QStringList left = names(accounts(), "groups");
        clearToast();
        pressOk(dialog);
        EXPECT_TRUE(waitToast(QStringLiteral("Please choose the group to delete")));
        EXPECT_EQ(m_window->pendingRequests(), 0);
        EXPECT_EQ(names(accounts(), "groups"), left);
    }
    EXPECT_EQ(names(accounts(), "groups"), (QStringList{"admin", "user", "group03"}));
    const QComboBox* list = child<QComboBox>(dialog, "comboBoxGroup");
    // The same dialog has been open all along, so its list must have followed both deletions by
    // itself: three entries, with group03 last.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), QStringLiteral("group03"));
}

TEST_F(DeviceAccounts, ModifyUserKeepsTheUsersOwnFlags)
{
    fill(QStringLiteral("2 3 19"));
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    // Carried through the loop: each round adds its own new memo, so the comparison also shows
    // that the users changed earlier keep theirs.
    QJsonObject expected = accounts();
    // admin: reserved and shareable; default: reserved only; user03: neither.
    const char* const who[] = {"admin", "default", "user03"};
    for (int u = 0; u < 3; ++u) {
        SCOPED_TRACE(who[u]);
        auto* dialog = openDialog<CUserManagerModifyUser>("toolButtonModUser");
        choose(dialog, "comboBoxUserName", QString::fromLatin1(who[u]));
        // The box must show the flag of the chosen user. A tick left over from the previous user
        // would be sent with OK and change that flag on the device.
        EXPECT_EQ(child<QCheckBox>(dialog, "checkBoxSharable")->isChecked(),
                  expected.value("users").toArray().at(u).toObject().value("shareable").toBool());
        type(dialog, "lineEditDescribe", QStringLiteral("memo %1").arg(u));
        clearToast();
        pressOk(dialog);
        ASSERT_TRUE(waitToast(QStringLiteral("Modify User Success!")));
        ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
        // Only the memo may differ. The two flags and the rights are part of the compared object,
        // so losing one of them in the round trip through the dialog fails here.
        setField(expected, "users", u, "memo", QStringLiteral("memo %1").arg(u));
        EXPECT_EQ(accounts(), expected);
    }
}

TEST_F(DeviceAccounts, ASecondOkWhileTheFirstIsUnansweredSendsNothing)
{
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim().Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    // Two seconds without an answer leave room for the second OK while the first request is still
    // open. The old password is wrong on purpose: the dialog then stays, and its button can be
    // checked again after the answer.
    ASSERT_EQ(sim().Control(QStringLiteral("slow 2000")), QStringLiteral("ok"));
    auto* dialog = openDialog<CUserManagerModifyPassword>("toolButtonModPassword");
    choose(dialog, "comboBoxUserName", QStringLiteral("default"));
    type(dialog, "lineEditOldPassword", QStringLiteral("wrong"));
    type(dialog, "lineEditNewPassword", QStringLiteral("n1"));
    type(dialog, "lineEditConfirmPassword", QStringLiteral("n1"));
    clearToast();
    pressOk(dialog);
    QAbstractButton* ok = formButton(dialog, "toolButtonOK");
    EXPECT_FALSE(ok->isEnabled());
    pressOk(dialog);
    // Calls the slot by name and so gets past the disabled button. The slot itself has to refuse
    // while a request is open, as a disabled button stops only clicks.
    QMetaObject::invokeMethod(dialog, "onbtnOK");
    EXPECT_EQ(m_window->pendingRequests(), 1);
    ASSERT_TRUE(waitToast(QStringLiteral("The Password is Error!")));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
    // The number of pending requests is the client's view; the history shows that the device, too,
    // received exactly one.
    EXPECT_EQ(historyCount(QStringLiteral("config 31057")), 1);
}

TEST_F(DeviceAccounts, ARebindToAnotherDeviceEmptiesTheTableAndDisablesTheButtons)
{
    // The client keeps one device per address: the second one answers on an address of its own.
    CDeviceSimulator second;
    CDeviceSimulator::Options options;
    options.records = 0;
    options.extra = {QStringLiteral("--address"), QStringLiteral("127.0.0.29")};
    ASSERT_TRUE(second.Start(options)) << second.Output().toStdString();
    // Set before the client knows this device, so no read of its accounts can succeed and the page
    // has nothing to show for it.
    ASSERT_EQ(second.Control(QStringLiteral("config fail 31052 -4")), QStringLiteral("ok"));
    CGlobalLogic* facade = CGlobalLogic::instance();
    // Created before addDevice(), because the login can finish as soon as events are processed.
    // The first argument of the signal is the device's id, and the wait below looks for the new
    // one among possible others.
    CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
    const long other =
        facade->addDevice(0, 0, QStringLiteral("127.0.0.29"), second.Port(), QString(), QStringLiteral("admin"),
                          QStringLiteral("admin"), QStringLiteral("Second"), 0, true);
    ASSERT_GT(other, 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const auto& args : connected)
                if (args.value(0).toLongLong() == other)
                    return true;
            return false;
        },
        kBudgetMs));

    openPage();
    ASSERT_FALSE(HasFatalFailure());
    const QJsonObject before = accounts();
    ASSERT_FALSE(listed().isEmpty());
    auto* dialog = openDialog<CUserManagerAddUser>("toolButtonAddUser");

    // The change of device takes effect within this call, so the checks below do not wait. The
    // dialog must close, because an OK in it would otherwise concern a device that is no longer
    // selected.
    emit m_window->tree()->channelClicked(other, -1);
    EXPECT_FALSE(dialog->isVisible()) << "a dialog of the device left behind closes";
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(m_page->deviceId(), -1);

    // The other device's database cannot be read: the page stays empty and does nothing.
    CDeviceConfigPanel* panel = m_window->panel();
    ASSERT_TRUE(waitUntil([&] { return panel->isEnabled(); }, kBudgetMs));
    clearToast();
    open(kTools);
    m_tools->tabs()->setCurrentWidget(m_page);
    // The page is enabled again even though the read failed, so the toast is awaited as well; only
    // then is it certain that the answer has been dealt with.
    ASSERT_TRUE(waitUntil(
        [&] { return m_page->isEnabled() && toast().startsWith(QLatin1String("User Manager Get Config")); }, kBudgetMs))
        << toast().toStdString();
    EXPECT_TRUE(listed().isEmpty());
    for (const char* button :
         {"toolButtonModUser", "toolButtonModGroup", "toolButtonModPassword", "toolButtonAddUser", "toolButtonAddGroup",
          "toolButtonDeleteUser", "toolButtonDeleteGroup", "toolButtonRefrush"})
        EXPECT_FALSE(pageButton(button)->isEnabled()) << button;
    // Calls the slot directly, past the disabled button: without a database the page must not open
    // the dialog by this way either.
    m_page->onAddUser();
    EXPECT_FALSE(m_page->addUserDialog()->isVisible());
    // Neither device may have been written to: the first still holds the table from before, and
    // the second counts no write.
    EXPECT_EQ(accounts(), before);
    EXPECT_EQ(second.Control(QStringLiteral("config writes 31053")), QStringLiteral("ok 0"));
    // Removed while its simulator is still running, as `second` ends with this function, and so
    // that later tests find only the fixture's device.
    facade->removeDevice(other);
}

// A failed refresh on the same device keeps the last table and its buttons, unlike a change of
// device, where the old table must go because it belongs to another device.
TEST_F(DeviceAccounts, ARefreshThatFailsSaysSoAndKeepsTheTable)
{
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    const QStringList shown = listed();
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 31052 -4")), QStringLiteral("ok"));
    clearToast();
    click(pageButton("toolButtonRefrush"));
    // Only the beginning of the text is compared, so the test does not depend on how the rest
    // words the error.
    ASSERT_TRUE(waitUntil([&] { return toast().startsWith(QLatin1String("User Manager Get Config ")); }, kBudgetMs))
        << toast().toStdString();
    EXPECT_EQ(listed(), shown);
    EXPECT_TRUE(pageButton("toolButtonAddUser")->isEnabled());
    // The failure stays set on the simulator until it is switched off, and the reads of later
    // tests would run into it.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 31052 off")), QStringLiteral("ok"));
}

TEST_F(DeviceAccounts, TheContainersApplyAndOkLeaveTheAccountsAlone)
{
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim().Control(QStringLiteral("history clear")), QStringLiteral("ok"));
    const QJsonObject before = accounts();
    // Apply comes first because OK leaves the page for the main panel. The accounts are sent only
    // by their own dialogs, so neither button may send an account request.
    for (const char* text : {"Apply", "OK"}) {
        // The container's own button: a dialog an earlier test opened on the page keeps an "OK"
        // of the same name, hidden, and a click on it would send that dialog's request.
        QToolButton* b = nullptr;
        for (QToolButton* candidate :
             m_tools->findChildren<QToolButton*>(QStringLiteral("CommonToolButton"), Qt::FindDirectChildrenOnly))
            if (candidate->text() == QLatin1String(text))
                b = candidate;
        ASSERT_NE(b, nullptr) << text;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // OK goes back to the main panel, which may read the device's capabilities again: whatever
    // went out is answered first, so that an account request sent would be in the history.
    ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
    EXPECT_FALSE(sim().Control(QStringLiteral("history")).contains(QLatin1String("config 3105")));
    EXPECT_EQ(accounts(), before);
}

TEST_F(DeviceAccounts, HostileDatabasesGiveClampedListsAndDialogs)
{
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    // Counts the answers that pass through the client's logic, both the injected one and the real
    // refusal, so the test can tell when the latter has arrived.
    CFacadeSpy replies(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigUpdated);
    const struct {
        const char* what;
        int rights, groups, users;
        // The listed numbers are the injected ones brought into range: 61 users become 60, 51
        // groups 50 and 201 rights 200, while -1 becomes 0 and gives empty lists, not a huge
        // count.
        int listedUsers, listedGroups, listedRights;
    } cases[] = {
        {"one past every limit", 201, 51, 61, 60, 50, 200},
        {"negative counts", -1, -1, -1, 0, 0, 0},
    };
    using namespace cfg;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = replies.count();
        // The device refuses the read, so the library never writes the window's buffer: the
        // database injected here is the only one the window hands on.
        ASSERT_EQ(sim().Control(QStringLiteral("config fail 31052 -4")), QStringLiteral("ok"));
        m_page->hide();
        m_page->show(); // a new read
        // The buffer belongs to the window's open read. It exists only while that read is pending,
        // so it has to be fetched after show() and before events are processed.
        char* buffer = m_window->pendingReadBuffer(IdUsers);
        ASSERT_NE(buffer, nullptr);
        const int size = int(sizeof(AccountDatabase));
        std::memset(buffer, 'x', static_cast<size_t>(size)); // no text has a terminator
        CBlockFields fields(buffer, size);
        fields.setInt32(CFG_OFFSET(AccountDatabase, rightCount), c.rights);
        fields.setInt32(CFG_OFFSET(AccountDatabase, groupCount), c.groups);
        fields.setInt32(CFG_OFFSET(AccountDatabase, userCount), c.users);
        // The counts inside the single groups and users are made wrong as well. Correcting only
        // the three totals would still let a record run past its own list of rights.
        for (int g = 0; g < kMaxAccountGroups; ++g)
            fields.setInt32(CAccountDatabase::groupOffset(g) + CFG_OFFSET(GroupRecord, rightCount), c.rights);
        for (int u = 0; u < kMaxAccountUsers; ++u)
            fields.setInt32(CAccountDatabase::userOffset(u) + CFG_OFFSET(UserRecord, rightCount), c.rights);
        // Emitted directly, so the page has taken the database when the call returns and no wait
        // is needed. The final 1 marks the read as successful.
        emit CGlobalLogic::instance()->deviceConfigUpdated(device(), -1, IdUsers, buffer, size, 1);
        ASSERT_TRUE(m_page->isEnabled());
        ASSERT_EQ(listed().size(), c.listedUsers);
        if (c.listedUsers > 0) {
            // The text field is 32 bytes wide and has no terminator, so the name must end with the
            // field. A longer one would mean that reading went on into the next field.
            EXPECT_EQ(listed().front(), QString(32, QLatin1Char('x')));
        }

        auto* group = openDialog<CUserManagerAddGroup>("toolButtonModGroup");
        EXPECT_EQ(child<QComboBox>(group, "comboBoxGroupName")->count(), c.listedGroups);
        EXPECT_EQ(rights(group)->rowCount(), c.listedRights);
        group->reject();
        auto* remove = openDialog<CUserManagerDeleteGroup>("toolButtonDeleteGroup");
        EXPECT_EQ(child<QComboBox>(remove, "comboBoxGroup")->count(), c.listedGroups);
        remove->reject();
        auto* modify = openDialog<CUserManagerModifyUser>("toolButtonModUser");
        EXPECT_EQ(child<QComboBox>(modify, "comboBoxUserName")->count(), c.listedUsers);
        modify->reject();
        // The device's refusal still comes, to a read already answered: it changes nothing.
        ASSERT_TRUE(waitUntil([&] { return replies.count() > before + 1; }, kBudgetMs));
        ASSERT_EQ(sim().Control(QStringLiteral("config fail 31052 off")), QStringLiteral("ok"));
        ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
        EXPECT_EQ(listed().size(), c.listedUsers);
    }
}

// A name typed and OK must not make another administrator: Add User opens on the group with
// the fewest rights and ticks none; choosing a group still shows that group's rights ticked.
TEST_F(DeviceAccounts, AddUserOpensOnTheLeastPrivilegedGroupWithNothingTicked)
{
    openPage();
    ASSERT_FALSE(HasFatalFailure());
    const QJsonArray groups = accounts().value(QStringLiteral("groups")).toArray();
    ASSERT_GE(groups.size(), 2);
    QString least;
    // Below zero means that no group has been seen yet. The strict comparison keeps the first of
    // several groups with equally few rights, and the dialog is expected to pick the same one.
    int fewest = -1;
    for (const QJsonValue& group : groups) {
        const int count = static_cast<int>(group.toObject().value(QStringLiteral("rights")).toArray().size());
        if (fewest < 0 || count < fewest) {
            fewest = count;
            least = group.toObject().value(QStringLiteral("name")).toString();
        }
    }
    // If the first group were also the least one, a dialog that simply opens on its first entry
    // would pass, and the test would prove nothing.
    ASSERT_NE(least, groups.first().toObject().value(QStringLiteral("name")).toString())
        << "the simulator's first group should not be its least one";

    auto* add = openDialog<CUserManagerAddUser>("toolButtonAddUser");
    EXPECT_EQ(child<QComboBox>(add, "comboBoxGroup")->currentText(), least);
    // The table lists the rights of the chosen group only, so the number of rows must equal that
    // group's count, even though none of them is ticked.
    EXPECT_EQ(rights(add)->rowCount(), fewest);
    for (int row = 0; row < rights(add)->rowCount(); ++row)
        EXPECT_EQ(rights(add)->item(row, 0)->checkState(), Qt::Unchecked) << row;
    type(add, "lineEditUserName", QStringLiteral("guest1"));
    type(add, "lineEditUserPassword", QStringLiteral("g1"));
    type(add, "lineEditConfirmPassword", QStringLiteral("g1"));
    clearToast();
    pressOk(add);
    ASSERT_TRUE(waitToast(QStringLiteral("Add User Success!")));
    for (const QJsonValue& entry : accounts().value(QStringLiteral("users")).toArray()) {
        const QJsonObject account = entry.toObject();
        if (account.value(QStringLiteral("name")).toString() != QLatin1String("guest1"))
            continue;
        EXPECT_EQ(account.value(QStringLiteral("group")).toString(), least);
        EXPECT_TRUE(account.value(QStringLiteral("rights")).toArray().isEmpty());
    }
    // The loop above checks nothing if guest1 is missing, so its presence is asked for separately.
    EXPECT_TRUE(names(accounts(), "users").contains(QStringLiteral("guest1")));
}
