// The user manager over the real user store, the administrator logged in: cards, adding
// operators, the name rules, renames and their data, the rights dialog and the password guard.
#include "../ground/FacadeTestSupport.h"
#include "../liveview/AnswerBox.h"
#include "UserWindowSupport.h"

#include "emap/CEMapWidget.h"
#include "emap/CMapDocument.h"
#include "liveview/CDeviceTreeView.h"
#include "recordplan/CSystemConfigWidget.h"
#include "shell/CFuncWidgetManager.h"
#include "shell/CUserAuthorityWidget.h"
#include "shell/CUserInfoWidget.h"
#include "shell/CUserListWidget.h"
#include "shell/CUserManageWidget.h"
#include "widgets/CModelManager.h"
#include "widgets/FancyMessageBox.h"
#include "widgets/ItemRoles.h"
#include "DoubleClick.h"

#include <QCheckBox>
#include <QLabel>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

[[maybe_unused]] const auto* const g_userManageWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// The user's record as the store holds it now; ID 0 when there is none.
Pelk_UserInfo storedUser(const char* name)
{
    Pelk_UserInfo user;
    for (int more = Pelk_Client_GetFirstUser(&user); more == 1; more = Pelk_Client_GetNextUser(&user)) {
        if (std::strcmp(user.Name, name) == 0)
            return user;
    }
    return Pelk_UserInfo{};
}

QString visibleToastText()
{
    const FancyMessageBox* toast = FancyMessageBox::instance();
    return toast && toast->isVisible() ? toast->text() : QString();
}

template <typename T>
T* child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

void retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Logs in and waits until the login's load pass has ended (its login record is written), so
// the user's stores are in place.
void loginAndWait(const char* name, const char* password)
{
    Pelk_UserInfo current;
    CGlobalLogic::instance()->getLoginedUser(&current);
    // The user logged in already is not loaded again.
    if (std::strcmp(current.Name, name) == 0)
        return;
    const QString loginRecords = QStringLiteral("SubLogType = 1");
    const int before = logRows("operateLogInfo", loginRecords);
    ASSERT_EQ(CGlobalLogic::instance()->userLogin(QString::fromUtf8(name), QString::fromUtf8(password), 0, QString()),
              1);
    ASSERT_TRUE(waitUntil([&] { return logRows("operateLogInfo", loginRecords) > before; }, 30000));
}

QString userFolder(const QString& name)
{
    return FacadeEnvironment::basePath() + QStringLiteral("/data/users/") + name;
}

// Runs `step` on the dialog once it is shown modally.
void whenShown(CUserAuthorityWidget* dialog, std::function<void()> step)
{
    auto* timer = new QTimer(dialog);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, dialog, [timer, dialog, step] {
        if (!dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        step();
    });
    timer->start();
}

class UserManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CGlobalLogic* facade = CGlobalLogic::instance();
        ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "tovek"));
        // Every test starts with the administrator alone.
        QStringList others;
        Pelk_UserInfo user;
        for (int more = Pelk_Client_GetFirstUser(&user); more == 1; more = Pelk_Client_GetNextUser(&user)) {
            if (user.Type != 0)
                others << QString::fromUtf8(user.Name);
        }
        // The library leaves a removed user's data folder (devices, settings) behind, and a
        // rename to that name would find it in the way.
        for (const QString& name : others) {
            ASSERT_TRUE(facade->removeUser(name));
            QDir folder(FacadeEnvironment::basePath() + QStringLiteral("/data/users/") + name);
            ASSERT_TRUE(!folder.exists() || folder.removeRecursively()) << folder.path().toStdString();
        }
        m_page = std::make_unique<CUserManageWidget>();
        m_page->resize(1080, 650);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    }
    void TearDown() override
    {
        m_page.reset();
        if (FancyMessageBox* toast = FancyMessageBox::instance())
            toast->hide();
        // The tests after this one in the program expect the administrator logged in.
        ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "tovek"));
    }

    CUserListWidget* list() const { return m_page->userList(); }
    CUserInfoWidget* card(const QString& name) const
    {
        for (CUserInfoWidget* candidate : list()->cards())
            if (QString::fromUtf8(candidate->user().Name) == name)
                return candidate;
        return nullptr;
    }
    void clickAdd() const { QTest::mouseClick(list()->addButton(), Qt::LeftButton); }
    // Renames a stored account on its card, as the administrator does: the pencil, the new name
    // and password, OK.
    static void rename(CUserInfoWidget* card, const QString& name, const QString& password)
    {
        QTest::mouseClick(child<QToolButton>(card, "EditDeviceButton"), Qt::LeftButton);
        retype(child<QLineEdit>(card, "lineEditName"), name);
        retype(child<QLineEdit>(card, "lineEditPassword"), password);
        QTest::keyClicks(child<QLineEdit>(card, "lineEditConfirmPsw"), password);
        QTest::mouseClick(child<QToolButton>(card, "toolButtonOK"), Qt::LeftButton);
    }
    // Sets the password of a card through its edit mode.
    static void setPassword(CUserInfoWidget* card, const QString& password)
    {
        if (!card->isEditing())
            QTest::mouseClick(child<QToolButton>(card, "EditDeviceButton"), Qt::LeftButton);
        retype(child<QLineEdit>(card, "lineEditPassword"), password);
        QTest::keyClicks(child<QLineEdit>(card, "lineEditConfirmPsw"), password);
        QTest::mouseClick(child<QToolButton>(card, "toolButtonOK"), Qt::LeftButton);
    }

    std::unique_ptr<CUserManageWidget> m_page;
};

} // namespace

TEST_F(UserManager, TheAdministratorAloneHasATaggedCardWithoutRemoveAndKeepsItsName)
{
    ASSERT_EQ(list()->cards().size(), 1);
    CUserInfoWidget* admin = card(QStringLiteral("admin"));
    ASSERT_NE(admin, nullptr);
    EXPECT_FALSE(child<QToolButton>(admin, "TabCloseButton")->isVisible());
    EXPECT_TRUE(child<QToolButton>(admin, "ButtonUserTag")->isVisible());
    EXPECT_TRUE(list()->addButton()->isVisible());
    EXPECT_FALSE(child<QLineEdit>(admin, "lineEditConfirmPsw")->isVisible());
    // The logged-in administrator may change the password, not the name its data folder has.
    QTest::mouseClick(child<QToolButton>(admin, "EditDeviceButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>(admin, "lineEditPassword")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(admin, "lineEditName")->isEnabled());
}

// A new operator may do nothing until given rights; its card asks for a password at once, and
// the account is stored only with the card's OK.
TEST_F(UserManager, AddingProposesOperatorThenOperator2WithoutRightsStoredOnlyOnOk)
{
    clickAdd();
    clickAdd();
    for (const char* name : {"operator", "operator2"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(storedUser(name).ID, 0);
        CUserInfoWidget* added = card(QString::fromLatin1(name));
        ASSERT_NE(added, nullptr);
        EXPECT_TRUE(added->isEditing());
        EXPECT_TRUE(child<QLineEdit>(added, "lineEditConfirmPsw")->isVisible());
        EXPECT_TRUE(child<QToolButton>(added, "TabCloseButton")->isVisible());
        EXPECT_FALSE(child<QToolButton>(added, "ButtonUserTag")->isVisible());
    }
    setPassword(card(QStringLiteral("operator")), QStringLiteral("opw"));
    EXPECT_FALSE(card(QStringLiteral("operator"))->isEditing());
    const Pelk_UserInfo stored = storedUser("operator");
    EXPECT_STREQ(stored.Password, "opw");
    EXPECT_EQ(stored.Right, 0);
    EXPECT_EQ(stored.Type, 1);
    EXPECT_EQ(card(QStringLiteral("operator"))->user().ID, stored.ID);
    EXPECT_EQ(storedUser("operator2").ID, 0);
    EXPECT_EQ(list()->cards().size(), 3);

    // The window gone while a card is still open (as on a crash) leaves no account behind.
    m_page = std::make_unique<CUserManageWidget>();
    m_page->show();
    EXPECT_EQ(storedUser("operator2").ID, 0);
    ASSERT_EQ(list()->cards().size(), 2);
    EXPECT_NE(card(QStringLiteral("operator")), nullptr);
}

// A card in show mode never tells how long the stored password is; an edit starts empty.
TEST_F(UserManager, ThePasswordShownIsTheSameWhateverItsLength)
{
    clickAdd();
    clickAdd();
    setPassword(card(QStringLiteral("operator")), QStringLiteral("a"));
    setPassword(card(QStringLiteral("operator2")), QStringLiteral("a much longer password"));
    const QString shortShown = child<QLineEdit>(card(QStringLiteral("operator")), "lineEditPassword")->text();
    const QString longShown = child<QLineEdit>(card(QStringLiteral("operator2")), "lineEditPassword")->text();
    EXPECT_EQ(shortShown, longShown);
    EXPECT_NE(shortShown, QStringLiteral("a"));
    QTest::mouseClick(child<QToolButton>(card(QStringLiteral("operator2")), "EditDeviceButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(card(QStringLiteral("operator2")), "lineEditPassword")->text(), QString());
    QTest::mouseClick(child<QToolButton>(card(QStringLiteral("operator2")), "toolButtonCancel"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(card(QStringLiteral("operator2")), "lineEditPassword")->text(), longShown);
    EXPECT_STREQ(storedUser("operator2").Password, "a much longer password");
}

TEST_F(UserManager, FiveCardsHideTheAddButtonAndARemovalShowsItAgain)
{
    for (int i = 0; i < 4; ++i)
        clickAdd();
    EXPECT_EQ(list()->cards().size(), 5);
    EXPECT_FALSE(list()->addButton()->isVisible());

    QTest::mouseClick(child<QToolButton>(card(QStringLiteral("operator3")), "TabCloseButton"), Qt::LeftButton);
    EXPECT_EQ(list()->cards().size(), 4);
    EXPECT_EQ(card(QStringLiteral("operator3")), nullptr);
    EXPECT_EQ(storedUser("operator3").ID, 0);
    EXPECT_TRUE(list()->addButton()->isVisible());
    // The freed name is taken again first.
    clickAdd();
    EXPECT_NE(card(QStringLiteral("operator3")), nullptr);
}

TEST_F(UserManager, NameRulesTakeOutWhatBreaksThemWhileTyping)
{
    clickAdd();
    CUserInfoWidget* added = card(QStringLiteral("operator"));
    ASSERT_NE(added, nullptr);
    QLineEdit* name = child<QLineEdit>(added, "lineEditName");
    const QString containsToast = QStringLiteral("user name can not contain <>.[ ] %\"\\ /|:*'?");
    const struct Case {
        const char* typed;
        const char* shown;
        QString toast;
    } cases[] = {
        {"ab/c", "abc", containsToast},
        {"a.b", "ab", containsToast},
        {"x:y?", "xy", containsToast},
        {"q'\"<>", "q", containsToast},
        {"&lead", "lead", QStringLiteral("user name an not begin with &")},
        {"night shift", "night shift", {}},
        {"Anna_2", "Anna_2", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (FancyMessageBox* toast = FancyMessageBox::instance())
            toast->hide();
        name->clear();
        QTest::keyClicks(name, QString::fromUtf8(c.typed));
        EXPECT_EQ(name->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(visibleToastText(), c.toast);
    }
}

TEST_F(UserManager, RenamingOntoAnotherUserIsRefusedAndShowsTheStoredName)
{
    clickAdd();
    clickAdd();
    setPassword(card(QStringLiteral("operator")), QStringLiteral("opw"));
    setPassword(card(QStringLiteral("operator2")), QStringLiteral("opw"));
    CUserInfoWidget* first = card(QStringLiteral("operator"));
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(child<QToolButton>(first, "EditDeviceButton"), Qt::LeftButton);
    retype(child<QLineEdit>(first, "lineEditName"), QStringLiteral("operator2"));
    QTest::mouseClick(child<QToolButton>(first, "toolButtonOK"), Qt::LeftButton);
    EXPECT_EQ(visibleToastText(), QStringLiteral("the user was exist"));
    EXPECT_EQ(child<QLineEdit>(first, "lineEditName")->text(), QStringLiteral("operator"));
    EXPECT_TRUE(first->isEditing());
    EXPECT_GT(storedUser("operator").ID, 0);
}

// OK is offered only while the two passwords match; an empty name is refused on OK.
TEST_F(UserManager, OkNeedsMatchingPasswordsAndAName)
{
    clickAdd();
    CUserInfoWidget* added = card(QStringLiteral("operator"));
    QToolButton* ok = child<QToolButton>(added, "toolButtonOK");
    QLabel* match = child<QLabel>(added, "labelConfirmRight");
    retype(child<QLineEdit>(added, "lineEditPassword"), QStringLiteral("pw"));
    QTest::keyClicks(child<QLineEdit>(added, "lineEditConfirmPsw"), QStringLiteral("pq"));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(match->isVisible());
    retype(child<QLineEdit>(added, "lineEditConfirmPsw"), QStringLiteral("pw"));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(match->isVisible());

    retype(child<QLineEdit>(added, "lineEditName"), QString());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(visibleToastText(), QStringLiteral("Input username please!"));
    EXPECT_TRUE(added->isEditing());
    EXPECT_EQ(storedUser("operator").ID, 0);
}

// The user's devices lie in a folder named after the user; a rename takes them along, and a
// password change keeps the rights.
TEST_F(UserManager, ARenamedUserStillSeesTheirDevicesAndKeepsTheirRights)
{
    clickAdd();
    setPassword(card(QStringLiteral("operator")), QStringLiteral("opw"));
    ASSERT_EQ(Pelk_Client_EditUser("operator", "operator", "opw", 5), 1);
    ASSERT_NO_FATAL_FAILURE(loginAndWait("operator", "opw"));
    ASSERT_GT(Pelk_Client_AddDeviceByIP("10.0.0.7", 34567, "admin", "pw", 0, "Gate", 0), 0);
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "tovek"));

    // The card still holds the rights it was shown with; the page is read again as it would be.
    m_page = std::make_unique<CUserManageWidget>();
    m_page->show();
    CUserInfoWidget* operatorCard = card(QStringLiteral("operator"));
    ASSERT_NE(operatorCard, nullptr);
    QTest::mouseClick(child<QToolButton>(operatorCard, "EditDeviceButton"), Qt::LeftButton);
    retype(child<QLineEdit>(operatorCard, "lineEditName"), QStringLiteral("watcher"));
    retype(child<QLineEdit>(operatorCard, "lineEditPassword"), QStringLiteral("wpw"));
    QTest::keyClicks(child<QLineEdit>(operatorCard, "lineEditConfirmPsw"), QStringLiteral("wpw"));
    QTest::mouseClick(child<QToolButton>(operatorCard, "toolButtonOK"), Qt::LeftButton);
    ASSERT_FALSE(operatorCard->isEditing());
    EXPECT_EQ(visibleToastText(), QString());
    EXPECT_EQ(storedUser("watcher").Right, 5);

    ASSERT_NO_FATAL_FAILURE(loginAndWait("watcher", "wpw"));
    CGlobalLogic* facade = CGlobalLogic::instance();
    Pelk_DeviceInfo device;
    ASSERT_EQ(Pelk_Client_GetFirstDevice(&device), 1);
    EXPECT_STREQ(device.Name, "Gate");
    EXPECT_FALSE(facade->getUserPower(1));
    EXPECT_TRUE(facade->getUserPower(2));
}

TEST_F(UserManager, SelectAllInTheRightsDialogStores1023)
{
    clickAdd();
    clickAdd();
    const auto selectAll = [](CUserInfoWidget* card) {
        CUserAuthorityWidget* dialog = card->authorityDialog();
        whenShown(dialog, [dialog] {
            QCheckBox* all = child<QCheckBox>(dialog, "checkBoxSelectAll");
            QTest::mouseClick(all, Qt::LeftButton, {}, QPoint(5, all->height() / 2));
            for (QToolButton* button : dialog->findChildren<QToolButton*>())
                if (button->text() == QStringLiteral("OK"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(card, "UserButton"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    };
    // A stored account takes the rights at once; leaving for the dialog ends the card's edit.
    CUserInfoWidget* stored = card(QStringLiteral("operator"));
    setPassword(stored, QStringLiteral("opw"));
    QTest::mouseClick(child<QToolButton>(stored, "EditDeviceButton"), Qt::LeftButton);
    selectAll(stored);
    EXPECT_EQ(storedUser("operator").Right, 1023);
    EXPECT_EQ(stored->user().Right, 1023);
    EXPECT_FALSE(stored->isEditing());

    // A proposed one keeps them, and what was typed, until its OK stores it.
    CUserInfoWidget* proposed = card(QStringLiteral("operator2"));
    retype(child<QLineEdit>(proposed, "lineEditName"), QStringLiteral("night"));
    selectAll(proposed);
    EXPECT_EQ(storedUser("operator2").ID, 0);
    EXPECT_TRUE(proposed->isEditing());
    EXPECT_EQ(child<QLineEdit>(proposed, "lineEditName")->text(), QStringLiteral("night"));
    setPassword(proposed, QStringLiteral("npw"));
    EXPECT_EQ(storedUser("night").Right, 1023);
    EXPECT_EQ(storedUser("operator2").ID, 0);
}

TEST_F(UserManager, TheAdministratorsRightsAreShownAllTickedAndLocked)
{
    CUserInfoWidget* admin = card(QStringLiteral("admin"));
    CUserAuthorityWidget* dialog = admin->authorityDialog();
    int checked = -1;
    bool tableEnabled = true;
    whenShown(dialog, [&] {
        auto* model = qobject_cast<QStandardItemModel*>(dialog->table()->model());
        checked = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            checked += model->item(row, 0)->checkState() == Qt::Checked ? 1 : 0;
        tableEnabled = dialog->table()->isEnabled();
        dialog->close();
    });
    QTest::mouseClick(child<QToolButton>(admin, "UserButton"), Qt::LeftButton);
    EXPECT_EQ(checked, 10);
    EXPECT_FALSE(tableEnabled);
    EXPECT_EQ(storedUser("admin").Right, 65535);
}

TEST_F(UserManager, PasswordEditsSwallowSelectAllCopyAndPaste)
{
    clickAdd();
    CUserInfoWidget* added = card(QStringLiteral("operator"));
    for (const char* name : {"lineEditPassword", "lineEditConfirmPsw"}) {
        SCOPED_TRACE(name);
        QLineEdit* edit = child<QLineEdit>(added, name);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_FALSE(edit->hasSelectedText());
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QStringLiteral("abc"));
        doubleClickAt(edit, edit->rect().center());
        EXPECT_FALSE(edit->hasSelectedText());
    }
}

TEST_F(UserManager, ALoggedInOperatorChangesNothing)
{
    clickAdd();
    setPassword(card(QStringLiteral("operator")), QStringLiteral("opw"));
    ASSERT_NO_FATAL_FAILURE(loginAndWait("operator", "opw"));
    m_page = std::make_unique<CUserManageWidget>();
    m_page->show();
    ASSERT_EQ(list()->cards().size(), 2);
    for (CUserInfoWidget* shown : list()->cards()) {
        SCOPED_TRACE(shown->user().Name);
        EXPECT_FALSE(child<QToolButton>(shown, "UserButton")->isEnabled());
        EXPECT_FALSE(child<QToolButton>(shown, "EditDeviceButton")->isEnabled());
    }
    EXPECT_TRUE(child<QToolButton>(card(QStringLiteral("operator")), "ButtonUserTag")->isVisible());
}

// An account that was never given a password is never one anybody can log in as.
TEST_F(UserManager, ANewOperatorNeedsAPasswordAndCancelMakesNothing)
{
    clickAdd();
    CUserInfoWidget* added = card(QStringLiteral("operator"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(child<QLineEdit>(added, "lineEditPassword")->text(), QString());
    EXPECT_EQ(storedUser("operator").ID, 0);

    // OK without a password keeps the card open and stores nothing.
    QTest::mouseClick(child<QToolButton>(added, "toolButtonOK"), Qt::LeftButton);
    EXPECT_EQ(visibleToastText(), QStringLiteral("Input password please!"));
    EXPECT_TRUE(added->isEditing());
    EXPECT_EQ(storedUser("operator").ID, 0);

    QTest::mouseClick(child<QToolButton>(added, "toolButtonCancel"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return card(QStringLiteral("operator")) == nullptr; }, 30000));
    EXPECT_EQ(storedUser("operator").ID, 0);
    EXPECT_EQ(list()->cards().size(), 1);

    // Once it has a password, Cancel is only the end of an edit.
    clickAdd();
    added = card(QStringLiteral("operator"));
    setPassword(added, QStringLiteral("opw"));
    QTest::mouseClick(child<QToolButton>(added, "EditDeviceButton"), Qt::LeftButton);
    EXPECT_EQ(child<QLineEdit>(added, "lineEditPassword")->text(), QString());
    QTest::mouseClick(child<QToolButton>(added, "toolButtonOK"), Qt::LeftButton);
    EXPECT_EQ(visibleToastText(), QStringLiteral("Input password please!"));
    QTest::mouseClick(child<QToolButton>(added, "toolButtonCancel"), Qt::LeftButton);
    EXPECT_FALSE(added->isEditing());
    EXPECT_STREQ(storedUser("operator").Password, "opw");
}

// The windows that upgrade firmware, drive decoders and back up or restore the data folder open
// only for an operator given the rights they act with.
TEST_F(UserManager, BatchUpgradeDecoderAndBackupFollowTheOperatorsRights)
{
    clickAdd();
    setPassword(card(QStringLiteral("operator")), QStringLiteral("opw"));
    CFuncWidgetManager* manager = CFuncWidgetManager::instance();
    const struct Case {
        int rights;
        bool upgradeAndDecoder;
        bool backup;
    } cases[] = {
        {0, false, false}, {1 << 3, true, false}, {1 << 1, false, true}, {1 << 8, false, false}, {1023, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rights);
        ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "tovek"));
        ASSERT_EQ(Pelk_Client_EditUser("operator", "operator", "opw", c.rights), 1);
        ASSERT_NO_FATAL_FAILURE(loginAndWait("operator", "opw"));
        EXPECT_EQ(manager->checkRight(CFuncWidgetManager::FuncBatchUpgrade), c.upgradeAndDecoder);
        EXPECT_EQ(manager->checkRight(CFuncWidgetManager::FuncDecoder), c.upgradeAndDecoder);
        EXPECT_EQ(manager->checkRight(CFuncWidgetManager::FuncBackup), c.backup);
    }
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "tovek"));
}

// A user's map pictures and its stored snapshot and download folders lie in the data folder that
// moves with a rename: afterwards they name the user's own files in the new folder, and nothing
// is made again under the old name.
TEST_F(UserManager, ARenameCarriesTheMapPictureAndTheStoredFoldersIntoTheNewFolder)
{
    ASSERT_NO_FATAL_FAILURE(
        UserWindow::grantInUserWindow(QStringLiteral("operator"), QStringLiteral("opw"), 1 << AppRights::ClientConfig));
    const QString oldFolder = userFolder(QStringLiteral("operator"));
    const QString newFolder = userFolder(QStringLiteral("mapper"));
    ASSERT_NO_FATAL_FAILURE(loginAndWait("operator", "opw"));
    // The operator's map, written by the map window's own document as its "Add Map" does.
    QTemporaryDir sources;
    const QString source = sources.path() + QStringLiteral("/map.png");
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(source, "PNG"));
    {
        QDir().mkpath(oldFolder + QStringLiteral("/maps"));
        CMapDocument maps(oldFolder + QStringLiteral("/map.xml"), oldFolder + QStringLiteral("/maps"));
        maps.load();
        ASSERT_EQ(maps.addMap(QString(), source, QStringLiteral("Floor1"), QPoint(0, 0), QStringLiteral("png")),
                  CMapDocument::AddResult::Added);
    }
    // The settings window's Apply stores the folders it shows: the user's own.
    {
        CSystemConfigWidget settings(CGlobalLogic::instance());
        settings.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
        for (QToolButton* button : settings.findChildren<QToolButton*>())
            if (button->text() == QStringLiteral("Apply"))
                QTest::mouseClick(button, Qt::LeftButton);
    }
    const QSettings stored(oldFolder + QStringLiteral("/config.ini"), QSettings::IniFormat);
    ASSERT_EQ(stored.value(QStringLiteral("Path/CapturePath")).toString(), oldFolder + QStringLiteral("/pictures"));
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "tovek"));
    FancyMessageBox::instance()->hide();

    m_page = std::make_unique<CUserManageWidget>();
    m_page->show();
    CUserInfoWidget* renamed = card(QStringLiteral("operator"));
    ASSERT_NE(renamed, nullptr);
    rename(renamed, QStringLiteral("mapper"), QStringLiteral("mpw"));
    ASSERT_FALSE(renamed->isEditing());
    EXPECT_EQ(visibleToastText(), QString());

    ASSERT_NO_FATAL_FAILURE(loginAndWait("mapper", "mpw"));
    CGlobalLogic* facade = CGlobalLogic::instance();
    EXPECT_EQ(facade->getCapturePath(), newFolder + QStringLiteral("/pictures"));
    EXPECT_EQ(facade->getDownloadPath(), newFolder + QStringLiteral("/downloads"));
    {
        CEMapWidget map(facade, *CModelManager::instance()->trees(),
                        *CModelManager::instance()->model(ModelNo::MapTree));
        map.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
        QStandardItemModel* tree = CModelManager::instance()->model(ModelNo::MapTree);
        ASSERT_EQ(tree->rowCount(), 1);
        FancyMessageBox::instance()->setText(QString());
        map.mapTree()->selectIndex(tree->item(0)->index());
        EXPECT_EQ(FancyMessageBox::instance()->text(), QString());
    }
    EXPECT_FALSE(QFileInfo::exists(oldFolder));
}

// The user's own files go with a removal: the administrator is asked first, and No keeps all.
TEST_F(UserManager, RemovingAStoredUserAsksAndOnlyYesDeletesItsFolder)
{
    clickAdd();
    setPassword(card(QStringLiteral("operator")), QStringLiteral("opw"));
    ASSERT_NO_FATAL_FAILURE(loginAndWait("operator", "opw"));
    ASSERT_NO_FATAL_FAILURE(loginAndWait("admin", "tovek"));
    const QString folder = userFolder(QStringLiteral("operator"));
    ASSERT_TRUE(QFileInfo(folder + QStringLiteral("/pictures")).isDir());
    m_page = std::make_unique<CUserManageWidget>();
    m_page->show();

    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        QString asked;
        answerNextBox([&asked, answer](CMessageBox* box) {
            for (QLabel* label : box->findChildren<QLabel*>())
                asked += label->text();
            for (QPushButton* button : box->panel()->findChildren<QPushButton*>())
                if (button->text() == QLatin1String(answer))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(card(QStringLiteral("operator")), "TabCloseButton"), Qt::LeftButton);
        EXPECT_TRUE(asked.contains(QStringLiteral("\"operator\""))) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QDir::toNativeSeparators(folder))) << asked.toStdString();
        const bool removed = std::strcmp(answer, "Yes") == 0;
        EXPECT_EQ(storedUser("operator").ID == 0, removed);
        EXPECT_EQ(QFileInfo::exists(folder), !removed);
        if (removed)
            EXPECT_TRUE(waitUntil([&] { return card(QStringLiteral("operator")) == nullptr; }, 30000));
        else
            EXPECT_NE(card(QStringLiteral("operator")), nullptr);
    }
}

// A folder of the new name left behind by an earlier user is never taken over or merged into:
// the rename is refused, and the operator reads which folder stands in the way.
TEST_F(UserManager, ARenameOntoALeftoverFolderSaysWhyAndTouchesNeitherFolder)
{
    clickAdd();
    setPassword(card(QStringLiteral("operator")), QStringLiteral("opw"));
    const QString leftover = userFolder(QStringLiteral("ghost"));
    const auto cleanup = qScopeGuard([&leftover] { QDir(leftover).removeRecursively(); });
    ASSERT_TRUE(QDir().mkpath(leftover + QStringLiteral("/pictures")));
    QFile other(leftover + QStringLiteral("/pictures/other.jpg"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    rename(card(QStringLiteral("operator")), QStringLiteral("ghost"), QStringLiteral("gpw"));
    EXPECT_EQ(visibleToastText(),
              QStringLiteral("The name cannot be taken: the data folder %1 already exists and holds files of an "
                             "earlier user. Move or delete that folder first.")
                  .arg(QDir::toNativeSeparators(leftover)));
    EXPECT_GT(storedUser("operator").ID, 0);
    EXPECT_EQ(storedUser("ghost").ID, 0);
    EXPECT_EQ(child<QLineEdit>(card(QStringLiteral("operator")), "lineEditName")->text(), QStringLiteral("operator"));
    EXPECT_EQ(QDir(leftover + QStringLiteral("/pictures")).entryList(QDir::Files), QStringList{"other.jpg"});
}
