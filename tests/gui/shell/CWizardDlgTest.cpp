// The first-run wizard and its countdown over the real library with admin logged in: the
// countdown, "Do not show" written at once, the per-user address setting after "Yes", and the
// devices of the search list added when the countdown ends.
#include "../ground/FacadeTestSupport.h"
#include "UserWindowSupport.h"

#include "ground/CAppPaths.h"
#include "ground/CAppSettings.h"
#include "shell/CWaitingWidget.h"
#include "shell/CWizardDlg.h"
#include "ground/ILanSearchList.h"
#include "widgets/CMessageBox.h"
#include "widgets/ItemRoles.h"

#include <QApplication>

#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Registering during static initialisation gets the environment in place before the tests run.
// GoogleTest takes ownership of the object and deletes it, so the pointer is kept only to give the
// call an initialiser to run in.
[[maybe_unused]] const auto* const g_wizardDlgEnvironment = ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// Hands the wizard a search list that a test fills by hand. The model is held by value, so the
// pointer given out lives only as long as this object; the tests therefore declare the list before
// the wizard, which is then destroyed first.
struct SearchList : ILanSearchList {
    // The list without its vendor column: the group is the fifth column.
    static constexpr int kGroupColumn = 4;

    QAbstractItemModel* lanSearchList() override { return &model; }

    // One found device; a negative group leaves the row without its group item.
    void add(const QString& address, const QString& serial, int groupId)
    {
        QList<QStandardItem*> row;
        // The device's fields all sit as item roles on the first column; only the group has a
        // column of its own.
        auto* first = new QStandardItem(address);
        first->setData(address, ItemRole::Address);
        first->setData(80, ItemRole::Port);
        first->setData(serial, ItemRole::CloudId);
        first->setData(QStringLiteral("00:11:22:33:44:55"), ItemRole::Mac);
        first->setData(1, ItemRole::Vendor);
        first->setData(QStringLiteral("admin"), ItemRole::UserName);
        first->setData(QString(), ItemRole::Password);
        row << first;
        // Empty items fill columns 1 to 3, so that the group item appended next lands in column 4,
        // where kGroupColumn says it is.
        for (int column = 1; column < kGroupColumn; ++column)
            row << new QStandardItem;
        if (groupId >= 0) {
            auto* group = new QStandardItem;
            group->setData(groupId, ItemRole::GroupId);
            row << group;
        }
        // The model takes ownership of the items here. A row of four items is allowed beside rows
        // of five: its cell in column 4 simply has no item and yields no group.
        model.appendRow(row);
    }
    // Reads the Address role in row order. Tests call it after a run to see which rows the wizard
    // took out and which it left.
    QStringList addresses() const
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row)
            out << model.data(model.index(row, 0), ItemRole::Address).toString();
        return out;
    }

    QStandardItemModel model;
};

// The stored devices whose names `match`.
template <typename Match>
QList<Pelk_DeviceInfo> storedDevices(Match match)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    QList<Pelk_DeviceInfo> found;
    Pelk_DeviceInfo device;
    // A result of 1 means the struct was filled with a device; anything else ends the walk, so an
    // empty store gives an empty list. Copies are collected and returned only after the walk is
    // over, which lets a caller remove devices without disturbing it.
    for (int ok = facade->getFirstDevice(&device); ok == 1; ok = facade->getNextDevice(&device))
        if (match(QString::fromUtf8(device.Name)))
            found << device;
    return found;
}

// The group of the stored device named `name`, or -1 when there is none.
int storedGroupOf(const QString& name)
{
    const QList<Pelk_DeviceInfo> found = storedDevices([&](const QString& stored) { return stored == name; });
    return found.isEmpty() ? -1 : found.first().GroupID;
}

// Searches the whole base folder rather than one expected path, so a key written to another user's
// or a shared config.ini shows up too. Paths come back relative to the base folder, which keeps
// expectations independent of where that folder is.
QStringList settingsFilesWith(const QString& key)
{
    QStringList files;
    QDirIterator it(FacadeEnvironment::basePath(), {QStringLiteral("config.ini")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QSettings(path, QSettings::IniFormat).contains(key))
            files << QDir(FacadeEnvironment::basePath()).relativeFilePath(path);
    }
    return files;
}

class Wizard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts with the wizard enabled, a one-second countdown and no settings file
        // for the logged-in user, so an address setting found later was written by the test
        // itself.
        CAppSettings::setShowWizard(true);
        CAppSettings::setWizardWaitTime(1);
        QFile::remove(CAppPaths::loggedInSettingsFolder() + QStringLiteral("/config.ini"));
    }
    // The devices the wizard added (named serial_MAC) go again: the library keeps them, and a
    // later run's adds of the same names would be refused.
    void TearDown() override
    {
        // The suffix is the MAC that SearchList::add gives every row. The two must change
        // together, or the added devices would stay in the library.
        const auto added = [](const QString& name) { return name.endsWith(QLatin1String("_00:11:22:33:44:55")); };
        for (const Pelk_DeviceInfo& device : storedDevices(added))
            EXPECT_TRUE(removeDeviceAndWait(device.ID)) << device.Name;
    }

    // Finds a descendant by object name and type, and gives null when either does not match. The
    // names passed in must therefore equal the object names set in the dialogs.
    template <typename T>
    static T* child(QWidget& parent, const char* name)
    {
        return parent.findChild<T*>(QLatin1String(name));
    }
    // Matches the visible caption exactly, so the tests depend on the English button texts. The
    // first match wins, and null means there was no such button.
    static QToolButton* button(QWidget& parent, const QString& text)
    {
        for (QToolButton* candidate : parent.findChildren<QToolButton*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }
};

} // namespace

TEST_F(Wizard, CountdownShowsTheSecondsLeftAndEndsWithItsSignal)
{
    // Two seconds leaves room for an intermediate value to be seen; zero covers the shortest wait.
    for (int seconds : {2, 0}) {
        SCOPED_TRACE(seconds);
        CWaitingWidget waiting(seconds, QStringLiteral("Waiting"));
        int timeouts = 0;
        QObject::connect(&waiting, &CWaitingWidget::sig_timeout, [&timeouts] { ++timeouts; });
        QLabel* timer = child<QLabel>(waiting, "labelTimer");
        waiting.show();
        EXPECT_TRUE(waiting.start());
        EXPECT_EQ(timer->text(), QStringLiteral("%1(Seconds)").arg(seconds));
        // For 2 the label goes from "2(Seconds)" to "1(Seconds)" with the widget still showing.
        // For 0 there is no value in between to look for.
        if (seconds > 1) {
            EXPECT_TRUE(waitUntil([&] { return timer->text() == QStringLiteral("%1(Seconds)").arg(seconds - 1); }));
            EXPECT_TRUE(waiting.isVisible());
        }
        // A wait of 0 ends at the first tick.
        EXPECT_TRUE(waitUntil([&] { return timeouts == 1; }));
        EXPECT_FALSE(waiting.isVisible());
    }
}

TEST_F(Wizard, CancellingTheCountdownHidesItAtOnce)
{
    // Thirty seconds is long enough that the countdown does not run out by itself during the test,
    // so the hiding must come from the click.
    CWaitingWidget waiting(30, QStringLiteral("Waiting"));
    waiting.show();
    waiting.start();
    QTest::mouseClick(button(waiting, QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_FALSE(waiting.isVisible());
    EXPECT_EQ(waiting.remaining(), 0);
}

TEST_F(Wizard, DoNotShowIsWrittenAtOnceEvenWhenTheWizardIsCancelled)
{
    CWizardDlg wizard(nullptr);
    QList<int> actions;
    QObject::connect(&wizard, &CWizardDlg::sig_action, [&actions](int id) { actions << id; });
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    QCheckBox* box = child<QCheckBox>(wizard, "checkBoxDontShow");
    // The click goes near the left edge at half height, where the indicator is. A check box does
    // not react over its full width, so the default click in the centre could miss when the widget
    // is wider than its text.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    // Checked while the wizard is still open, so the value cannot have come from closing it.
    EXPECT_FALSE(QSettings(CAppPaths::configFile(), QSettings::IniFormat).value("GUI/showwizard").toBool());

    QTest::mouseClick(button(wizard, QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_FALSE(wizard.isVisible());
    // Cancel also ends with Accepted, so the dialog result does not tell the ways out apart; the
    // missing sig_action does.
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(actions.isEmpty());
    EXPECT_FALSE(CAppSettings::getShowWizard());
}

// "Yes": the address setting goes into this user's file only; when the countdown ends every
// device of the list that can be added is, a row without its group item into group 0, and
// only then is the device manager asked for.
TEST_F(Wizard, YesWritesTheUserSettingAndAddsTheFoundDevicesWhenTheCountdownEnds)
{
    SearchList found;
    found.add(QStringLiteral("192.0.2.10"), QStringLiteral("SERIALA"), 0);
    found.add(QString(70, QLatin1Char('9')), QStringLiteral("SERIALB"), 0); // too long: refused
    found.add(QStringLiteral("192.0.2.11"), QStringLiteral("SERIALC"), -1);
    CWizardDlg wizard(&found);
    QStringList asked;
    // The replacement question returns the index of the pressed button: 0 is "Yes", 1 is "No", and
    // -1 is used for a box closed without an answer.
    wizard.setQuestion([&asked](QWidget*, const QString&, const QString& text, const QStringList& buttons) {
        asked << text << buttons;
        return 0;
    });
    QStringList leftWhenAsked;
    // The list is copied at the moment of the signal, which proves the rows were already taken out
    // before the device manager was asked for.
    QObject::connect(&wizard, &CWizardDlg::sig_action, [&](int id) {
        EXPECT_EQ(id, 6);
        leftWhenAsked = found.addresses();
    });
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    // The click returns only after the question and the whole countdown, because both run inside
    // it. The checks below need no waiting.
    QTest::mouseClick(button(wizard, QStringLiteral("Ok")), Qt::LeftButton);

    // Each question appends its text and both captions, so equality with these three strings also
    // shows that it was asked exactly once.
    EXPECT_EQ(asked,
              (QStringList{QStringLiteral("This operation may modify the device's IP address,whether to continue?"),
                           QStringLiteral("Yes"), QStringLiteral("No")}));
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_FALSE(wizard.waitingWidget()->isVisible());
    // Of three rows the first and third were added and removed from the list; the refused one,
    // with its address of 70 nines, stays.
    EXPECT_EQ(leftWhenAsked, QStringList{QString(70, QLatin1Char('9'))});
    EXPECT_EQ(found.addresses(), leftWhenAsked);
    EXPECT_EQ(storedGroupOf(QStringLiteral("SERIALA_00:11:22:33:44:55")), 0);
    EXPECT_EQ(storedGroupOf(QStringLiteral("SERIALC_00:11:22:33:44:55")), 0);
    // Comparing the whole list proves both that admin's file has the key and that no other
    // config.ini does.
    EXPECT_EQ(settingsFilesWith(QStringLiteral("System/automodifyip")),
              QStringList{QStringLiteral("data/users/admin/config.ini")});
    EXPECT_TRUE(CAppSettings::getAutoModifyIp());
}

TEST_F(Wizard, EveryOtherWayAddsNothingAndOpensTheDeviceManager)
{
    // The answer is not used in the row with the real box. In the manual row it is 0, so a
    // question asked by mistake would count as "Yes" and show up as an added device or a written
    // setting. Only the cancelled countdown expects the setting: it is written once "Yes" is
    // given, and cancelling afterwards does not take it back.
    const struct Case {
        const char* name;
        bool manual;
        int answer;
        bool cancelCountdown;
        bool settingWritten;
        bool realBox = false; // the program's own warning box, closed by Escape
    } cases[] = {
        {"Escape in the warning box", false, 0, false, false, true},
        {"No", false, 1, false, false},
        {"closed box", false, -1, false, false},
        {"countdown cancelled", false, 0, true, true},
        {"manual", true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, not just once per test: the cancelled countdown leaves the setting
        // written, and the manual case after it expects none.
        QFile::remove(CAppPaths::loggedInSettingsFolder() + QStringLiteral("/config.ini"));
        // Sixty seconds keeps the countdown from ending before "Cancel" is pressed; the other
        // cases do not depend on a long wait.
        CAppSettings::setWizardWaitTime(c.cancelCountdown ? 60 : 1);
        SearchList found;
        found.add(QStringLiteral("192.0.2.20"), QStringLiteral("SERIALD"), 0);
        CWizardDlg wizard(&found);
        if (!c.realBox)
            wizard.setQuestion([&c](QWidget*, const QString&, const QString&, const QStringList&) { return c.answer; });
        QList<int> actions;
        QObject::connect(&wizard, &CWizardDlg::sig_action, [&actions](int id) { actions << id; });
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        if (c.manual)
            QTest::mouseClick(child<QRadioButton>(wizard, "radioButtonManualAdd"), Qt::LeftButton, {}, QPoint(5, 5));
        if (c.cancelCountdown) {
            // The countdown runs modally inside the click: "Cancel" is pressed from there.
            QTimer::singleShot(0, [&wizard] {
                CWaitingWidget* waiting = wizard.waitingWidget();
                // The timer is queued before the click and fires once an event loop runs, possibly
                // before the countdown is up, so it waits for the widget. A failed ASSERT here
                // leaves only the lambda, not the test.
                ASSERT_TRUE(waitUntil([waiting] { return waiting->isVisible(); }));
                QTest::mouseClick(button(*waiting, QStringLiteral("Cancel")), Qt::LeftButton);
            });
        }
        if (c.realBox) {
            // The box runs modally inside the click: Escape is pressed from there.
            QTimer::singleShot(0, [] {
                CMessageBox* box = nullptr;
                ASSERT_TRUE(waitUntil([&box] {
                    // The wizard gives no access to its warning box, so it is looked up among the
                    // application's top-level windows; hidden boxes are passed over.
                    for (QWidget* window : QApplication::topLevelWidgets())
                        if (auto* candidate = qobject_cast<CMessageBox*>(window); candidate && candidate->isVisible())
                            box = candidate;
                    return box != nullptr;
                }));
                QTest::keyClick(box, Qt::Key_Escape);
            });
        }
        QTest::mouseClick(button(wizard, QStringLiteral("Ok")), Qt::LeftButton);
        EXPECT_FALSE(wizard.isVisible());
        // Whichever way was taken, the device manager is asked for exactly once.
        EXPECT_EQ(actions, QList<int>{6});
        EXPECT_EQ(found.addresses(), QStringList{QStringLiteral("192.0.2.20")});
        EXPECT_EQ(storedGroupOf(QStringLiteral("SERIALD_00:11:22:33:44:55")), -1);
        EXPECT_EQ(CAppSettings::getAutoModifyIp(), c.settingWritten);
    }
}

// Adding what the search found is the device manager's work: an operator set up without its
// right is offered only to add devices by hand, and "Ok" adds nothing and writes no address
// setting; one who holds it is offered both.
TEST_F(Wizard, AutomaticAddingIsOfferedOnlyWithTheDeviceManagersRight)
{
    // The second row's mask keeps the lowest AppRights::Count bits of the full set: with a count
    // of 4, (1 << 4) - 1 is 15, binary 1111. The device manager's bit is then cleared from what
    // remains.
    const struct Case {
        const char* name;
        int rights;
        bool offered;
    } cases[] = {
        {"live view, client log and e-map", PELK_RIGHT_LIVE_VIEW | PELK_RIGHT_CLIENT_LOG | PELK_RIGHT_EMAP, false},
        {"every right but the device manager's",
         PELK_RIGHT_ALL & ((1 << AppRights::Count) - 1) & ~PELK_RIGHT_DEVICE_MANAGE, false},
        {"live view and device manager", PELK_RIGHT_LIVE_VIEW | PELK_RIGHT_DEVICE_MANAGE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fatal failure inside a helper returns only from that helper; the macro carries it over
        // and stops the test before it goes on with the wrong user or rights.
        ASSERT_NO_FATAL_FAILURE(
            UserWindow::grantInUserWindow(QStringLiteral("operator"), QStringLiteral("opw"), c.rights));
        ASSERT_NO_FATAL_FAILURE(UserWindow::logIn("operator", "opw"));
        // Must follow the log-in, because the folder is that of the current user and SetUp ran
        // before the operator was logged in.
        QFile::remove(CAppPaths::loggedInSettingsFolder() + QStringLiteral("/config.ini"));
        SearchList found;
        found.add(QStringLiteral("192.0.2.30"), QStringLiteral("SERIALE"), 0);
        CWizardDlg wizard(&found);
        QStringList asked;
        wizard.setQuestion([&asked](QWidget*, const QString& title, const QString&, const QStringList&) {
            asked << title;
            return 0;
        });
        QList<int> actions;
        QObject::connect(&wizard, &CWizardDlg::sig_action, [&actions](int id) { actions << id; });
        wizard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
        QRadioButton* automatic = child<QRadioButton>(wizard, "radioButtonAutoAdd");
        QRadioButton* manual = child<QRadioButton>(wizard, "radioButtonManualAdd");
        // A child counts as visible only when its window is shown too, so this check has to come
        // after the wizard is exposed.
        EXPECT_EQ(automatic->isVisible(), c.offered);
        EXPECT_EQ(automatic->isChecked(), c.offered);
        EXPECT_EQ(manual->isChecked(), !c.offered);
        // With the right held, only the offer itself is checked; pressing "Ok" would start the
        // countdown and add the device.
        if (c.offered)
            continue;
        QTest::mouseClick(button(wizard, QStringLiteral("Ok")), Qt::LeftButton);
        EXPECT_TRUE(asked.isEmpty());
        EXPECT_FALSE(wizard.waitingWidget()->isVisible());
        EXPECT_EQ(actions, QList<int>{CWizardDlg::kDeviceManagerFunction});
        EXPECT_EQ(found.addresses(), QStringList{QStringLiteral("192.0.2.30")});
        // Matching on the serial alone is wider than the full serial_MAC name, so a device stored
        // under a differently built name would be noticed as well.
        EXPECT_TRUE(
            storedDevices([](const QString& name) { return name.startsWith(QLatin1String("SERIALE")); }).isEmpty());
        EXPECT_TRUE(settingsFilesWith(QStringLiteral("System/automodifyip")).isEmpty());
    }
    // Puts admin back, so that TearDown and the tests that follow run under the user they expect.
    ASSERT_NO_FATAL_FAILURE(UserWindow::logIn("admin", "tovek"));
}
