// The login dialog over the real library in a throw-away base folder: what the operator sees
// on the first start, typing and Return, the remembered password, automatic login and refusals.
#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "ground/CGlobalLogic.h"
#include "shell/CLoginDlg.h"
#include "ground/PasswordHex.h"
#include "widgets/FancyMessageBox.h"

#include "WaitUntil.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The library reads ORVANE_HOME when it starts: the folder is set before the facade exists.
// Nobody is logged in: logging in is what the dialog does.
class LoginEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(s_base->isValid());
        qputenv("ORVANE_HOME", s_base->path().toUtf8());
        ASSERT_NE(CGlobalLogic::instance(), nullptr);
    }
    // Runs before static objects are destroyed, so the library is shut down while its base folder
    // still exists.
    void TearDown() override
    {
        FancyMessageBox::release();
        CGlobalLogic::destroyInstance();
    }
    // Created during static initialisation and kept until the program exits. Its destructor then
    // removes the folder with everything the tests stored in it.
    static inline std::unique_ptr<QTemporaryDir> s_base = std::make_unique<QTemporaryDir>();
};

[[maybe_unused]] const auto* const g_loginDlgEnvironment = ::testing::AddGlobalTestEnvironment(new LoginEnvironment);

// Every message the program writes while a test runs, to show no password reaches a log line.
QMutex g_logMutex;
// Guarded by g_logMutex, because Qt calls the message handler in whichever thread writes the
// message.
QStringList g_logLines;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    QMutexLocker lock(&g_logMutex);
    g_logLines.append(text);
}

// Gives the cipher text the program would store. The tests use it both to prepare a remembered
// login and as the expected value, which works because the same password gives the same text each
// time.
QString encipher(const char* password)
{
    char hex[256] = {};
    EXPECT_EQ(encryptPasswordHex(password, hex, sizeof hex), 1);
    return QString::fromLatin1(hex);
}

QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened reads as empty, so two comparisons of a missing file count as
    // equal.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test begins as a first start, with no configuration file, no loaded settings and an empty
// log. Tests that need a remembered login write one with remember() before they create the dialog.
class LoginDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both the file and the settings already loaded have to go, since either could bring back
        // the login of an earlier test.
        QFile::remove(CAppPaths::configFile());
        CAppSettings::unload();
        QMutexLocker lock(&g_logMutex);
        g_logLines.clear();
        m_previousHandler = qInstallMessageHandler(captureMessage);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previousHandler);
        // The toast is shared by all tests. If it stayed visible, toastShows() could accept a
        // message from the test before.
        if (FancyMessageBox* toast = FancyMessageBox::instance())
            toast->hide();
    }

    // The remembered login as a previous run left it.
    static void remember(const QString& password, bool save, int type = 0, bool autoLogin = false)
    {
        // Without saving, the password is stored as an empty string, as the program itself leaves
        // it when the box is not ticked.
        CAppSettings::setLoginInfo(QStringLiteral("admin"), save ? encipher(password.toUtf8().constData()) : QString(),
                                   type);
        CAppSettings::setSavePassword(save);
        CAppSettings::setAutoLogin(autoLogin);
        // Drops the loaded values, so the next dialog has to read the login from the file as after
        // a real restart.
        CAppSettings::unload();
    }

    // Returns void because the fatal GoogleTest checks can only be used in such functions.
    static void showAndWait(CLoginDlg& dialog)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // The edits are found by object name, so a name changed in the dialog gives a null pointer
    // here.
    static QLineEdit* edit(CLoginDlg& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name); }
    static QCheckBox* rememberBox(CLoginDlg& dialog)
    {
        return dialog.findChild<QCheckBox*>(QStringLiteral("CommonCheckButton"));
    }
    // The buttons are found by their caption, so the tests depend on the English texts "Login" and
    // "Exit". Without a match the result is null.
    static QToolButton* button(CLoginDlg& dialog, const QString& text)
    {
        for (QToolButton* candidate : dialog.findChildren<QToolButton*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }
    static bool toastShows(const QString& text)
    {
        const FancyMessageBox* toast = FancyMessageBox::instance();
        // The text alone would not do, because the toast object stays after it is hidden and may
        // still hold an older message.
        return toast && toast->isVisible() && toast->text() == text;
    }
    static bool logsMention(const QString& text)
    {
        QMutexLocker lock(&g_logMutex);
        for (const QString& line : g_logLines)
            if (line.contains(text))
                return true;
        return false;
    }
    // Reads the file through a QSettings of its own, past the values CAppSettings holds. A missing
    // key gives an invalid value, which converts to an empty string, 0 or false.
    static QVariant stored(const char* key)
    {
        return QSettings(CAppPaths::configFile(), QSettings::IniFormat).value(QLatin1String(key));
    }

    QtMessageHandler m_previousHandler = nullptr;
};

} // namespace

TEST_F(LoginDialog, FirstStartShowsTheDefaultsAndReturnLogsInWithoutRememberingThePassword)
{
    CLoginDlg dialog;
    showAndWait(dialog);
    EXPECT_EQ(edit(dialog, "UserName")->text(), QStringLiteral("admin"));
    EXPECT_TRUE(edit(dialog, "Password")->text().isEmpty());
    EXPECT_EQ(edit(dialog, "Password")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(rememberBox(dialog)->isChecked());
    EXPECT_FALSE(dialog.findChild<QLabel*>(QStringLiteral("labelRegister"))->isVisible());
    // The drag test picks its empty point inside this size, so a changed layout affects both
    // tests.
    EXPECT_EQ(dialog.size(), QSize(500, 300));

    QTest::keyClicks(edit(dialog, "Password"), QStringLiteral("tovek"));
    QTest::keyClick(edit(dialog, "Password"), Qt::Key_Return);

    // The login is finished when keyClick() returns, so the result can be checked without waiting.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(stored("Login/username").toString(), QStringLiteral("admin"));
    EXPECT_TRUE(stored("Login/password").toString().isEmpty());
    EXPECT_EQ(stored("Login/type").toInt(), 0);
    EXPECT_FALSE(stored("Login/savepassword").toBool());
    EXPECT_FALSE(logsMention(QStringLiteral("tovek")));
}

TEST_F(LoginDialog, TickedBoxStoresCipherTextThatTheNextDialogShows)
{
    {
        CLoginDlg dialog;
        showAndWait(dialog);
        QTest::keyClicks(edit(dialog, "Password"), QStringLiteral("tovek"));
        // A check box reacts only over its mark and caption. The default click goes to the middle
        // of the widget, which may lie beyond a short caption, so the click goes 5 pixels from the
        // left edge.
        QTest::mouseClick(rememberBox(dialog), Qt::LeftButton, {}, QPoint(5, rememberBox(dialog)->height() / 2));
        ASSERT_TRUE(rememberBox(dialog)->isChecked());
        QTest::mouseClick(button(dialog, QStringLiteral("Login")), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // The inner block has destroyed the first dialog by now, so the next one can know the password
    // only from what was stored.
    const QString cipher = stored("Login/password").toString();
    EXPECT_FALSE(cipher.isEmpty());
    EXPECT_FALSE(cipher.contains(QStringLiteral("tovek")));
    // Comparing with the cipher text of the same password shows that the stored value is the whole
    // password and not some other text that merely lacks it.
    EXPECT_EQ(cipher, encipher("tovek"));
    EXPECT_TRUE(stored("Login/savepassword").toBool());

    CLoginDlg next;
    showAndWait(next);
    EXPECT_EQ(edit(next, "Password")->text(), QStringLiteral("tovek"));
    EXPECT_TRUE(rememberBox(next)->isChecked());
    // Neither the typed password nor the remembered one or its cipher text is logged.
    EXPECT_FALSE(logsMention(QStringLiteral("tovek")));
    EXPECT_FALSE(logsMention(cipher));
}

// Start-up calls onAccept() on the hidden dialog; the dialog is shown only when that fails.
TEST_F(LoginDialog, AutomaticLogin)
{
    const struct Case {
        const char* password;
        bool loggedIn;
    } cases[] = {{"tovek", true}, {"wrong", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        remember(QString::fromLatin1(c.password), true, 0, true);
        // Taken after remember() and before the dialog exists, so a write by the constructor would
        // be noticed as well as one by onAccept().
        const QByteArray before = fileBytes(CAppPaths::configFile());

        CLoginDlg dialog;
        EXPECT_EQ(dialog.onAccept(), c.loggedIn);
        EXPECT_FALSE(dialog.isVisible());
        // A good automatic login writes nothing back; a bad one neither.
        EXPECT_EQ(fileBytes(CAppPaths::configFile()), before);
        // After a good login the dialog is not needed again. The rest checks what the operator
        // sees after a refusal: the toast, then the dialog filled with the remembered login.
        if (c.loggedIn)
            continue;
        EXPECT_TRUE(toastShows(QStringLiteral("Invalid Password")));
        showAndWait(dialog);
        EXPECT_EQ(edit(dialog, "UserName")->text(), QStringLiteral("admin"));
        EXPECT_EQ(edit(dialog, "Password")->text(), QStringLiteral("wrong"));
        EXPECT_FALSE(logsMention(QStringLiteral("wrong")));
    }
}

TEST_F(LoginDialog, RefusalsLeaveTheDialogOpenWithTheirToast)
{
    const struct Case {
        const char* user;
        const char* password;
        const char* toast;
    } cases[] = {
        {"", "tovek", "Identification failed: user is empty!"},
        {"admin", "nope", "Invalid Password"},
        {"nobody", "tovek", "User Not Exist"},
    };
    // The three expected texts differ, so a toast left from the case before cannot satisfy the
    // next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast);
        CLoginDlg dialog;
        showAndWait(dialog);
        // The edit starts with "admin", so it has to be emptied first. For the case with an empty
        // user, keyClicks() then types nothing and the edit stays empty.
        edit(dialog, "UserName")->clear();
        QTest::keyClicks(edit(dialog, "UserName"), QString::fromLatin1(c.user));
        QTest::keyClicks(edit(dialog, "Password"), QString::fromLatin1(c.password));
        QTest::mouseClick(button(dialog, QStringLiteral("Login")), Qt::LeftButton);
        EXPECT_TRUE(toastShows(QString::fromLatin1(c.toast)));
        EXPECT_TRUE(dialog.isVisible());
        // A refusal keeps the typed password, so the operator can correct one field without
        // filling in the other again.
        EXPECT_EQ(edit(dialog, "Password")->text(), QString::fromLatin1(c.password));
    }
    // Either there is no file, or it has no savepassword key. The key is looked up only when the
    // file exists.
    EXPECT_FALSE(QFile::exists(CAppPaths::configFile()) && stored("Login/savepassword").isValid());
}

// The keypad Enter key is the Login button's shortcut: it logs in from either edit and from the
// remember box; Return does so only from the password edit.
TEST_F(LoginDialog, KeypadEnterLogsInWhereverTheFocusIs)
{
    const struct Case {
        const char* focus;
        const char* user;
        const char* toast; // null: logged in
    } cases[] = {
        {"UserName", "admin", nullptr},
        {"UserName", "", "Identification failed: user is empty!"},
        {"UserName", "nobody", "User Not Exist"},
        {"Password", "admin", nullptr},
        {"Password", "", "Identification failed: user is empty!"},
        {"CommonCheckButton", "admin", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " '" + c.user + "'");
        // The second and the fifth case expect the same text. Without hiding the toast, the one
        // from the second could still be visible and let the fifth pass without a refusal.
        if (FancyMessageBox* toast = FancyMessageBox::instance())
            toast->hide();
        CLoginDlg dialog;
        showAndWait(dialog);
        edit(dialog, "UserName")->clear();
        QTest::keyClicks(edit(dialog, "UserName"), QString::fromLatin1(c.user));
        QTest::keyClicks(edit(dialog, "Password"), QStringLiteral("tovek"));
        auto* focus = dialog.findChild<QWidget*>(QLatin1String(c.focus));
        ASSERT_NE(focus, nullptr);
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Enter, Qt::KeypadModifier);
        if (c.toast) {
            // A Qt button answers its shortcut with an animated click that takes effect a little
            // later, so the outcome is waited for here and in the other branch.
            EXPECT_TRUE(waitUntil([&] { return toastShows(QString::fromLatin1(c.toast)); }));
            EXPECT_TRUE(dialog.isVisible());
        } else {
            EXPECT_TRUE(waitUntil([&] { return dialog.result() == QDialog::Accepted; }));
            EXPECT_FALSE(dialog.isVisible());
        }
    }

    // Return in the user name edit leaves the dialog as it is.
    CLoginDlg dialog;
    showAndWait(dialog);
    // User name and password are both valid, so if Return did trigger a login from the user name
    // edit, it would succeed and close the dialog.
    QTest::keyClicks(edit(dialog, "Password"), QStringLiteral("tovek"));
    QTest::keyClick(edit(dialog, "UserName"), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // Rejected is also the value a new dialog starts with. Together with the visible dialog it
    // means that nothing has ended it yet.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(LoginDialog, ExitRejects)
{
    CLoginDlg dialog;
    showAndWait(dialog);
    QTest::mouseClick(button(dialog, QStringLiteral("Exit")), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The result alone proves little, since a dialog nobody has answered reports Rejected too.
    // That the dialog is gone shows the button worked.
    EXPECT_FALSE(dialog.isVisible());
}

// A cloud account shows the registration hint; the kind box stays hidden either way.
TEST_F(LoginDialog, RememberedCloudKindShowsTheRegistrationLink)
{
    // 0 is the local account and 1 the cloud account.
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        remember(QString(), false, type);
        CLoginDlg dialog;
        // A child widget counts as visible only once its window is shown. Without this step the
        // checks for hidden widgets would pass whatever the dialog does.
        showAndWait(dialog);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("labelRegister"))->isVisible(), type == 1);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("labelNoAccount"))->isVisible(), type == 1);
        EXPECT_FALSE(dialog.findChild<QWidget*>(QStringLiteral("comboBoxAccountType"))->isVisible());
    }
}

// The dialog moves when dragged by a point no widget covers.
TEST_F(LoginDialog, DragsByAnEmptyArea)
{
    CLoginDlg dialog;
    showAndWait(dialog);
    const QPoint start = dialog.pos();
    const QPoint empty(250, 20);
    // Guards the premise of the test: with a widget at (250, 20) the drag would no longer begin on
    // an empty area.
    ASSERT_EQ(dialog.childAt(empty), nullptr);
    QTest::mousePress(&dialog, Qt::LeftButton, {}, empty);
    QTest::mouseMove(&dialog, empty + QPoint(30, 40));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, empty + QPoint(30, 40));
    // The dialog follows the mouse by the same distance, so one that started at (100, 100) ends at
    // (130, 140).
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 40));
}
