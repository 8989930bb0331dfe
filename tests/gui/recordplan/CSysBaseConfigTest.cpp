// The basic settings page over its real stores: the two config.ini files, the library's folders,
// the autostart entry in a temporary XDG_CONFIG_HOME and the log writer's retention.
#include "RecordPlanTestSupport.h"

#include "widgets/DesktopSeams.h"
#include "recordplan/CAutoStartEntry.h"
#include "ground/CAppPaths.h"
#include "recordplan/CSysBaseConfig.h"
#include "recordplan/CSystemConfigWidget.h"
#include "ground/AppSettingKeys.h"
#include "ground/CAppControl.h"
#include "ground/CAppSettings.h"
#include "ground/CAutoCapture.h"
#include "shell/CLoginDlg.h"
#include "shell/COrvaneAppControl.h"
#include "ground/CSqlLogManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSettings>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Languages are the translations the program ships: a folder of its own for this test program.
class SysConfigEnvironment : public RecordPlanEnvironment
{
protected:
    // A failed ASSERT returns from prepare() at once, so the program folder and XDG_CONFIG_HOME
    // are redirected after the temporary folders and the translation files are known to exist.
    void prepare() override
    {
        ASSERT_TRUE(s_program.isValid() && s_config.isValid());
        QDir(s_program.path()).mkpath(QStringLiteral("translations"));
        // Five files yield two languages: Russian.qm and SimpChinese.qm. Russian_Qt.qm,
        // notes.qm.txt and Readme are there to be passed over, and English is listed although it
        // has no file here. A name added to this list also changes what the first test expects.
        for (const char* name : {"Russian.qm", "Russian_Qt.qm", "SimpChinese.qm", "notes.qm.txt", "Readme"}) {
            QFile file(s_program.path() + QStringLiteral("/translations/") + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        CAppPaths::setProgramFolder(s_program.path());
        qputenv("XDG_CONFIG_HOME", s_config.path().toUtf8());
    }

public:
    static QString configHome() { return s_config.path(); }

private:
    // Static, so the fixture can ask for configHome() without holding the environment object. The
    // folders last until the program's static objects are destroyed, and QTemporaryDir then
    // removes them.
    static inline QTemporaryDir s_program;
    static inline QTemporaryDir s_config;
};

// Initialising this variable registers the environment before main() starts the tests. GoogleTest
// takes ownership of the object, so it must not be deleted here; the pointer exists to give the
// call a place to run.
[[maybe_unused]] const auto* const g_sysBaseConfigEnvironment =
    ::testing::AddGlobalTestEnvironment(new SysConfigEnvironment);

// Opens the config file as INI by itself and asks whether the key is there. That tells a removed
// key from one whose value is merely empty, which a getter cannot show.
bool globalHas(const QString& key)
{
    return QSettings(CAppPaths::configFile(), QSettings::IniFormat).contains(key);
}

// Each test opens the window over stores that outlive it, so what one test applies is still stored
// when the next starts. SetUp() resets the language, the capture settings, the two library folders
// and the autostart entry. It does not reset retention, alarm rows, the login flags or the wizard
// flag: a test that depends on one of these has to set it or read the box first.
class SysBaseConfig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearToast();
        // "autostart" may be left as a folder or, by the test that blocks the entry, as a plain
        // file. removeRecursively() clears the folder and the next line the file; with one of them
        // missing, a leftover would decide whether the next entry can be written.
        QDir(SysConfigEnvironment::configHome() + QStringLiteral("/autostart")).removeRecursively();
        QFile::remove(SysConfigEnvironment::configHome() + QStringLiteral("/autostart"));
        CAppSettings::setLanguage(QStringLiteral("English"));
        CAppSettings::setAutoCapture(false);
        CAppSettings::setAutoCaptureTime(60);
        m_pictures = m_folders.path() + QStringLiteral("/pictures");
        m_downloads = m_folders.path() + QStringLiteral("/downloads");
        QDir().mkpath(m_pictures);
        QDir().mkpath(m_downloads);
        CGlobalLogic::instance()->setCapturePath(m_pictures);
        CGlobalLogic::instance()->setDownloadPath(m_downloads);
    }
    void TearDown() override
    {
        // The window goes first, while the handler it may call is still set. The handler and the
        // capture run are shared by the whole process: left alone, a later test would get this
        // test's folder, or captures would go on running.
        m_window.reset();
        DesktopSeams::setDirectoryHandler({});
        CAutoCapture::instance()->onAutoCapture(false, 0);
    }

    // make_unique builds the new window before the assignment destroys the old one. Tests that
    // open the page repeatedly therefore reset m_window first, so that two windows are not alive
    // together and the new one reads what the old one stored.
    CSysBaseConfig& open()
    {
        m_window = std::make_unique<CSystemConfigWidget>(CGlobalLogic::instance());
        m_window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        return *m_window->basePage();
    }
    // Finds a widget by its object name, so renaming one in the page breaks the tests that use it.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    template <typename T>
    T* child(const char* name) const
    {
        T* found = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QCheckBox* box(const char* name) const { return child<QCheckBox>(name); }
    void apply() { clickText<QToolButton>(m_window.get(), QStringLiteral("Apply")); }

    // Declared before m_window and so destroyed after it: the folders still exist while the window
    // is torn down.
    QTemporaryDir m_folders;
    QString m_pictures;
    QString m_downloads;
    std::unique_ptr<CSystemConfigWidget> m_window;
};

TEST_F(SysBaseConfig, TheWindowHoldsOneBasicTabAndOnlyQmFilesAreLanguages)
{
    open();
    auto* tabs = m_window->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Basic Config"));
    QStringList languages;
    QComboBox* list = m_window->basePage()->languageList();
    // The item data is the value that gets stored, while the item text is what the user reads.
    // Sorting keeps the test independent of the order in the list.
    for (int i = 0; i < list->count(); ++i)
        languages << list->itemData(i).toString();
    languages.sort();
    EXPECT_EQ(languages,
              (QStringList{QStringLiteral("English"), QStringLiteral("Russian"), QStringLiteral("SimpChinese")}));
}

// Random valid stored values, shown and applied unedited, read back as they were.
TEST_F(SysBaseConfig, ApplyingUneditedKeepsEveryStoredValue)
{
    // The fixed seed gives the same six rounds in every run, so a failure can be repeated; the
    // trace names the round.
    QRandomGenerator random(107);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        clearToast();
        const int days = QList<int>{30, 60, 90}[random.bounded(3)];
        const int rows = QList<int>{30000, 60000, 90000}[random.bounded(3)];
        const QString language = QStringList{QStringLiteral("English"), QStringLiteral("Russian")}[random.bounded(2)];
        const bool capture = random.bounded(2);
        // 30 + 0..5970 gives 30 to 6000, exactly the range the page accepts. A wider range would
        // make Apply refuse some rounds.
        const int interval = 30 + random.bounded(5971);
        const bool remember = random.bounded(2);
        // Each login flag can be true only if the one before it is. This leaves four of the eight
        // combinations: none, password, password with auto login, and all three. The others would
        // not survive an unedited Apply as a consistent set.
        const bool autoLogin = remember && random.bounded(2);
        const bool autoStart = autoLogin && random.bounded(2);
        const bool stream = random.bounded(2);
        const bool resume = random.bounded(2);
        const bool wizard = random.bounded(2);
        CAppSettings::setLogSavingDays(days);
        CAppSettings::setMaxAlarmInfoNum(rows);
        CAppSettings::setLanguage(language);
        CAppSettings::setAutoCapture(capture);
        CAppSettings::setAutoCaptureTime(interval);
        CAppSettings::setSavePassword(remember);
        CAppSettings::setAutoLogin(autoLogin);
        ASSERT_TRUE(autoStart ? CAutoStartEntry::install() : CAutoStartEntry::remove());
        CAppSettings::setAutoStream(stream);
        CAppSettings::setResumePreview(resume);
        CAppSettings::setShowWizard(wizard);

        open();
        apply();
        EXPECT_EQ(toastText(), QStringLiteral("Success!"));
        EXPECT_EQ(CAppSettings::getLogSavingDays(), days);
        // The stored number and the one the running log writer uses are checked separately, since
        // Apply has to reach both. The same goes for auto capture and its isRunning() below.
        EXPECT_EQ(CSqlLogManager::instance()->keepDays(), days);
        EXPECT_EQ(CAppSettings::getMaxAlarmInfoNum(), rows);
        EXPECT_EQ(CAppSettings::getLanguage(), language);
        EXPECT_EQ(CAppSettings::getAutoCapture(), capture);
        EXPECT_EQ(CAppSettings::getAutoCaptureTime(), interval);
        EXPECT_EQ(CAutoCapture::instance()->isRunning(), capture);
        EXPECT_EQ(CAppSettings::getSavePassword(), remember);
        EXPECT_EQ(CAppSettings::getAutoLogin(), autoLogin);
        EXPECT_EQ(CAutoStartEntry::isInstalled(), autoStart);
        EXPECT_EQ(CAppSettings::getAutoStream(), stream);
        EXPECT_EQ(CAppSettings::getResumePreview(), resume);
        EXPECT_EQ(CAppSettings::getShowWizard(), wizard);
        EXPECT_EQ(CGlobalLogic::instance()->getCapturePath(), m_pictures);
        EXPECT_EQ(CGlobalLogic::instance()->getDownloadPath(), m_downloads);
        // Closed before the next round writes new values, so that each window is filled from the
        // stores and not from the previous round.
        m_window.reset();
    }
    CAutoStartEntry::remove();
}

TEST_F(SysBaseConfig, TheLoginBoxesKeepStartAtLoginBehindAutoLoginAndRememberedPassword)
{
    open();
    QCheckBox* remember = box("checkBoxRememberPassword");
    QCheckBox* autoLogin = box("checkBoxAutoLogin");
    QCheckBox* autoStart = box("checkBoxAutoStartApp");
    struct Step {
        QCheckBox* clicked;
        bool remember, autoLogin, autoStart; // the three boxes afterwards
    };
    // The steps build on each other: each starts from the boxes as the previous one left them, so
    // they cannot be reordered alone. Traced as password, auto login, start at login: all on, all
    // off, auto login alone, all on, password alone. Apply is not pressed, so nothing here is
    // meant to reach the stores.
    const Step steps[] = {
        {autoStart, true, true, true},                                    // ticking start at login ticks both others
        {remember, false, false, false},                                  // clearing the password clears both others
        {autoLogin, false, true, false},                                  // auto login alone does not tick the password
        {autoStart, true, true, true},   {autoLogin, true, false, false}, // clearing auto login clears start at login
    };
    for (const Step& step : steps) {
        // tick() is one click, so it also clears a box that is set, as the second and the last
        // step need.
        tick(step.clicked);
        EXPECT_EQ(remember->isChecked(), step.remember) << step.clicked->objectName().toStdString();
        EXPECT_EQ(autoLogin->isChecked(), step.autoLogin) << step.clicked->objectName().toStdString();
        EXPECT_EQ(autoStart->isChecked(), step.autoStart) << step.clicked->objectName().toStdString();
    }
}

TEST_F(SysBaseConfig, TheCaptureIntervalIsCheckedOnlyWhileCaptureIsOn)
{
    struct Case {
        bool capture;
        const char* text;
        bool stored;
        const char* toast;
    };
    // The limits are tested from both sides: 29 and 6001 are refused, 30 and 6000 are stored.
    const Case cases[] = {
        {true, "29", false, "Auto capture time interval must be more than 30 seconds"},
        {true, "30", true, "Success!"},
        {true, "6000", true, "Success!"},
        {true, "6001", false, "Auto capture time interval must be at most 6000 seconds"},
        {true, "", false, "Auto capture time interval must be more than 30 seconds"},
        {false, "5", true, "Success!"}, // off: a stale interval blocks nothing and is not stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        clearToast();
        // The starting values differ from what the case enters, so a stored value can be told from
        // an untouched one. Retention starts at 30 days and the page selects 60.
        CAppSettings::setAutoCapture(false);
        CAppSettings::setAutoCaptureTime(60);
        CAppSettings::setLogSavingDays(30);
        open();
        if (c.capture)
            tick(box("checkBoxAutoCapture"));
        EXPECT_EQ(child<QLineEdit>("lineEditAutoCapture")->isEnabled(), c.capture);
        QLineEdit* interval = child<QLineEdit>("lineEditAutoCapture");
        interval->setValidator(nullptr); // what a pasted or stored text can hold
        interval->setText(QString::fromLatin1(c.text));
        // A second, valid change on the same page. When the interval is refused, this one must not
        // be stored either.
        child<QComboBox>("comboBoxLogRetentionTime")->setCurrentIndex(1);
        apply();
        EXPECT_EQ(toastText(), QString::fromLatin1(c.toast));
        EXPECT_EQ(CAppSettings::getLogSavingDays(), c.stored ? 60 : 30) << "all or nothing";
        EXPECT_EQ(CAppSettings::getAutoCapture(), c.stored && c.capture);
        // The && binds before the ?:, so the text is expected only if the case is stored with
        // capture on. For {false, "5"} Apply succeeds, yet the interval stays 60.
        EXPECT_EQ(CAppSettings::getAutoCaptureTime(), c.stored && c.capture ? QString::fromLatin1(c.text).toInt() : 60);
        m_window.reset();
    }
}

TEST_F(SysBaseConfig, StartAtLoginIsADesktopEntryWrittenAndRemoved)
{
    const QString entry = SysConfigEnvironment::configHome() + QStringLiteral("/autostart/")
        + QCoreApplication::applicationName() + QStringLiteral(".desktop");
    EXPECT_EQ(CAutoStartEntry::path(), entry);
    open();
    tick(box("checkBoxAutoStartApp"));
    apply();
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // The session that runs the entry at log-on has no ORVANE_HOME: the entry gives the program
    // the base folder it runs on now, where its devices and plans are.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=env \"ORVANE_HOME=") + CAppPaths::baseFolder()
                              + QStringLiteral("\" \"") + QCoreApplication::applicationFilePath()
                              + QStringLiteral("\"\n")))
        << text.toStdString();
    // A new window has to find the entry again, which shows that the box is set from what was
    // written and not remembered by the old window.
    m_window.reset();
    open();
    EXPECT_TRUE(box("checkBoxAutoStartApp")->isChecked());
    tick(box("checkBoxAutoStartApp"));
    apply();
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(toastText(), QStringLiteral("Success!"));

    // "autostart" is a file: the entry cannot be written, whoever runs the program.
    m_window.reset();
    QFile blocker(SysConfigEnvironment::configHome() + QStringLiteral("/autostart"));
    // A file cannot be created under the name of an existing folder, so the folder made by the
    // first half of the test has to go first.
    ASSERT_TRUE(QDir(blocker.fileName()).removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    open();
    tick(box("checkBoxAutoStartApp"));
    apply();
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("The autostart entry "))) << toastText().toStdString();
}

TEST_F(SysBaseConfig, RememberingThePasswordFillsTheLoginDialogAndClearingItRemovesThePassword)
{
    open();
    // The box shows whatever earlier tests left stored. A click without this check would clear it
    // when it is already set.
    if (!box("checkBoxRememberPassword")->isChecked())
        tick(box("checkBoxRememberPassword"));
    apply();
    {
        // The dialog lives in its own block, so it is gone before the password is cleared and
        // cannot take part in the second half.
        CLoginDlg login;
        QLineEdit* password = login.findChild<QLineEdit*>(QStringLiteral("Password"));
        ASSERT_NE(password, nullptr);
        EXPECT_EQ(password->text(), QStringLiteral("tovek"));
    }
    EXPECT_TRUE(globalHas(QStringLiteral("Login/password")));
    tick(box("checkBoxRememberPassword"));
    apply();
    // The key itself must be gone from the file, not just hold an empty value; the next line
    // checks what the program reads back.
    EXPECT_FALSE(globalHas(QStringLiteral("Login/password")));
    EXPECT_TRUE(CAppSettings::getLoginInfo().password.isEmpty());
}

TEST_F(SysBaseConfig, LogRetentionReachesTheLogWriterAtOnce)
{
    // The index picks 30, 60 or 90 days. In the order 1, 2, 0 each choice differs from the one
    // before, so a writer that kept its old number would be noticed, and the test ends with 30
    // days stored.
    for (int index : {1, 2, 0}) {
        open();
        child<QComboBox>("comboBoxLogRetentionTime")->setCurrentIndex(index);
        apply();
        EXPECT_EQ(CSqlLogManager::instance()->keepDays(), (QList<int>{30, 60, 90}[index]));
        m_window.reset();
    }
}

TEST_F(SysBaseConfig, AFolderTooLongForTheLibraryIsRefusedWithItsOwnText)
{
    struct Case {
        const char* button;
        const char* field;
        int bytes;
        const char* toast;
    };
    const Case cases[] = {
        {"picture", "lineEditPicturePath", 171, "Picture path is too long, please reset the picture path"},
        {"picture", "lineEditPicturePath", 170, ""},
        {"download", "lineEditDownloadPath", 171, "Download path is too long, please reset the download path"},
        {"download", "lineEditDownloadPath", 170, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        clearToast();
        open();
        // Two-byte characters: the limit is the library's field, in UTF-8 bytes.
        const QString folder =
            QLatin1Char('/') + QString(c.bytes / 2 - 1, QChar(0xE9)) + QString(c.bytes % 2 + 1, QLatin1Char('a'));
        // For 171 bytes: one slash, 171 / 2 - 1 = 84 two-byte characters (168 bytes) and 171 % 2 +
        // 1 = 2 letters, 1 + 168 + 2 = 171. For 170 there is one letter less. In characters these
        // are 87 and 86, so a limit counted in characters would let both through.
        ASSERT_EQ(folder.toUtf8().size(), c.bytes);
        // Takes the place of the folder dialog, which would wait for a user. The folder is
        // captured by value because the handler outlives this round of the loop.
        DesktopSeams::setDirectoryHandler([folder](const QString&) { return folder; });
        const QString before = child<QLineEdit>(c.field)->text();
        // Both buttons carry the same text, so they are told apart by their order among the
        // window's children: picture first, download second. Swapping them in the page would make
        // each case press the wrong one.
        QList<QToolButton*> browse;
        for (QToolButton* button : m_window->findChildren<QToolButton*>())
            if (button->text() == QStringLiteral("Browse"))
                browse << button;
        ASSERT_EQ(browse.size(), 2);
        QTest::mouseClick(browse[QLatin1String(c.button) == QLatin1String("picture") ? 0 : 1], Qt::LeftButton);
        EXPECT_EQ(toastText(), QString::fromLatin1(c.toast));
        EXPECT_EQ(child<QLineEdit>(c.field)->text(), *c.toast ? before : folder);
        m_window.reset();
    }
}

// A fresh installation stores the system locale's name, which is no item of the list: the list
// shows the same language (English when it has none) and an unedited Apply neither switches to
// another language nor asks for a restart.
TEST_F(SysBaseConfig, AStoredLocaleShowsItsLanguageAndAnUneditedApplyKeepsIt)
{
    const QString german = CAppPaths::programFile(QStringLiteral("translations/de_DE.qm"));
    {
        QFile file(german);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Runs on a failed ASSERT too. If the file stayed, de_DE would turn up in the list of later
    // tests, and the first test expects exactly three languages.
    const auto removeGerman = qScopeGuard([&german] { QFile::remove(german); });
    // A locale without a file of its own falls back to a translation of the same language, so
    // de_AT and de show de_DE. fr_FR has none and shows English, while a stored translation name
    // such as Russian is matched directly.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"en_US", "English"}, {"C", "English"}, {"", "English"},    {"fr_FR", "English"},
                 {"de_AT", "de_DE"},   {"de", "de_DE"},  {"de_DE", "de_DE"}, {"Russian", "Russian"}};
    // Apply would block inside a modal question. The timer still fires in that box's own event
    // loop, counts the box and closes it, so an unwanted question fails the test instead of
    // hanging it. The counter is declared before the timer that refers to it and is not reset
    // between cases.
    int asked = 0;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&asked] {
        auto* box = qobject_cast<CMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            ++asked;
            pressEscape(box);
        }
    });
    watcher.start(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        clearToast();
        CAppSettings::setLanguage(QLatin1String(c.stored));
        open();
        EXPECT_EQ(m_window->basePage()->languageList()->currentData().toString(), QLatin1String(c.shown));
        // A translation named after a locale shows its language's own name, not the file's.
        QComboBox* list = m_window->basePage()->languageList();
        EXPECT_EQ(list->itemText(list->findData(QStringLiteral("de_DE"))), QStringLiteral("Deutsch"));
        apply();
        EXPECT_EQ(toastText(), QStringLiteral("Success!"));
        // The stored text must stay as it was: for de_AT the list shows de_DE, but de_AT is still
        // what is stored after Apply.
        EXPECT_EQ(CAppSettings::getLanguage(), QLatin1String(c.stored));
        EXPECT_EQ(asked, 0);
        m_window.reset();
    }
}

TEST_F(SysBaseConfig, AChangedLanguageAsksAndYesRestartsWithThePreviewSaved)
{
    CAppSettings::setResumePreview(true);
    const QString preview = CAppPaths::loggedInSettingsFolder() + QStringLiteral("/preview.xml");
    // Removed first, so that finding the file at the end proves that this restart wrote it.
    QFile::remove(preview);
    open();
    QComboBox* list = m_window->basePage()->languageList();

    list->setCurrentIndex(list->findData(QStringLiteral("Russian")));
    // Arranged before Apply, because apply() does not return until the question is answered.
    // Escape declines the restart, but the language has already been stored.
    answerNextBox(pressEscape);
    apply();
    EXPECT_EQ(CAppSettings::getLanguage(), QStringLiteral("Russian")) << "stored before the question";
    EXPECT_NE(toastText(), QStringLiteral("Success!"));

    // Has to differ from Russian, which is stored by now: an unchanged language asks no question.
    list->setCurrentIndex(list->findData(QStringLiteral("SimpChinese")));
    answerNextBox(pressYes);
    // The restart ends the program's main loop: run that loop here, as the program does, so the
    // loops of later tests are not ended at once. The roof answers the restart, as in a run.
    COrvaneAppControl roof;
    // Declared after the roof and so destroyed before it, which means the scope never refers to a
    // dead object.
    const CAppControl::CScope installed(&roof);
    QTimer budget;
    budget.setSingleShot(true);
    // If no restart comes within 30 seconds the loop ends with 7, which fails the comparison with
    // 799 below instead of leaving the test hanging.
    QObject::connect(&budget, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    budget.start(30000);
    // Queued so that Apply runs once exec() has started. Called directly it would come before the
    // loop, and exit() has no effect on a loop that is not yet running. With the window as
    // context, the call is dropped if the window is gone.
    QTimer::singleShot(0, m_window.get(), [this] { apply(); });
    EXPECT_EQ(QCoreApplication::exec(), 799) << "the restart ends the event loop";
    EXPECT_EQ(CAppSettings::getLanguage(), QStringLiteral("SimpChinese"));
    EXPECT_TRUE(QFile::exists(preview));
}

TEST_F(SysBaseConfig, DefaultStoresRetentionAndRowsAtOnceAndTheRestOnlyOnApply)
{
    // All three start away from their defaults, so each check below can tell a value that Default
    // wrote from one it left alone.
    CAppSettings::setLogSavingDays(90);
    CAppSettings::setMaxAlarmInfoNum(90000);
    CAppSettings::setShowWizard(true);
    open();
    clickText<QToolButton>(m_window.get(), QStringLiteral("Default"));
    EXPECT_EQ(CAppSettings::getLogSavingDays(), 30);
    EXPECT_EQ(CAppSettings::getMaxAlarmInfoNum(), 30000);
    EXPECT_EQ(CSqlLogManager::instance()->keepDays(), 30);
    // The wizard flag shows the difference: still true in the store, already cleared in the box,
    // because Apply has not been pressed.
    EXPECT_TRUE(CAppSettings::getShowWizard());
    EXPECT_FALSE(box("checkBoxShowWizard")->isChecked());
    EXPECT_EQ(child<QLineEdit>("lineEditPicturePath")->text(),
              CAppPaths::baseFolder() + QStringLiteral("/data/users/admin/pictures"));
    EXPECT_EQ(child<QLineEdit>("lineEditAutoCapture")->text(), QStringLiteral("60"));
    // SetUp() stored English, so SimpChinese in the list comes from the Default button and not
    // from the store.
    EXPECT_EQ(m_window->basePage()->languageList()->currentData().toString(), QStringLiteral("SimpChinese"));
}

} // namespace
