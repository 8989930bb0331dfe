// The Tool Manager's restore-defaults and other-function tabs against the simulated device:
// automatic maintenance sent back as received, restored categories, the online version row,
// configuration export into a safe file name and import with its refusals, and the reboot stub.
#include "MaintenanceFixture.h"

#include "CFacadeSpy.h"
#include "CTempBaseFolder.h"

#include "deviceconfig/general/CToolManagerConfig.h"
#include "deviceconfig/maintenance/COtherToolFunctionConfig.h"
#include "deviceconfig/maintenance/CRebootDevcie.h"
#include "deviceconfig/maintenance/CResumeDefaultConfig.h"
#include "widgets/DesktopSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Each fixture case sets the simulator through text commands sent with sim().Control, reopens page
// 31 so that the page reads that state, and drives the real widgets with mouse clicks. Results are
// then read on both sides: labels and toasts in the window, and stored objects, write counts and
// command history in the simulator. File dialogs are replaced by handlers in DesktopSeams, and
// questions are answered by a reply arranged before the click that raises them. Simulator replies
// arrive through the event loop, so checks wait on a condition before they compare. The last case
// needs no device and tests its page alone.
[[maybe_unused]] const auto* const g_toolManagerPagesEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// Number of the maintenance object, addressed with index -1 throughout; the record object on the
// next line is addressed with index 0. The same numbers go into the simulator's config commands
// and into get, object and writes.
constexpr int kMaintain = 31066;
constexpr int kToolPagesRecord = 31035;

// The text of the upgrade failure box on screen; empty when none is shown.
QString upgradeFailure()
{
    // The box is a top-level widget that the tests hold no pointer to, so it is looked up by
    // object name among all of them. Hidden boxes are skipped, because a box that was closed can
    // stay in the list until it is deleted.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<CMessageBox*>(widget);
        if (!box || box->objectName() != QLatin1String("UpgradeFailedBox") || !box->isVisible())
            continue;
        // The box can hold several labels; the message is the one that begins with "Device:". A
        // visible box without such a label does not end the search, and the function then returns
        // an empty string, the same as with no box.
        for (const QLabel* label : box->panel()->findChildren<QLabel*>())
            if (label->text().startsWith(QLatin1String("Device:")))
                return label->text();
    }
    return QString();
}

void closeUpgradeFailure()
{
    // The boxes are collected first and closed afterwards, since closing one may delete it or
    // change the set of top-level widgets. QPointer turns null when its object dies, so the second
    // loop skips a box that went away with an earlier one.
    QList<QPointer<CMessageBox>> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<CMessageBox*>(widget);
            box && box->objectName() == QLatin1String("UpgradeFailedBox"))
            boxes.append(box);
    for (const QPointer<CMessageBox>& box : boxes)
        if (box)
            box->close();
}
constexpr int kEncode = 31039;

// Fixture for the two tool manager tabs. Its helpers reopen the page on each call, so a test
// changes the simulator first and calls other() or defaults() afterwards to see the new state.
// Tests take the returned pointer anew after a reopening instead of keeping the one they had.
class ToolManagerPages : public MaintenanceFixture
{
protected:
    void TearDown() override
    {
        // The handlers are global and outlive the test body, and some capture a local folder by
        // reference. They are emptied before the base class tears down, so that nothing run later
        // can call into a variable that no longer exists.
        DesktopSeams::setOpenFileHandler({});
        DesktopSeams::setDirectoryHandler({});
        MaintenanceFixture::TearDown();
    }
    CConfigPageBase* openTab(CToolManagerConfig::Tab tab)
    {
        // Selecting -1 first leaves the current page, so open(31) is a fresh opening even when the
        // tool manager is already showing. Without it a second call in the same test could go on
        // showing values read before the simulator was changed.
        select(-1);
        open(31);
        auto* tools = qobject_cast<CToolManagerConfig*>(m_window->pageOf(31));
        tools->tabs()->setCurrentWidget(tools->tabPage(tab));
        CConfigPageBase* page = tools->tabPage(tab);
        // A page that does not load marks the test as failed but does not stop it here, because a
        // function that returns a value cannot use ASSERT. The caller still gets the page and
        // carries on.
        EXPECT_TRUE(waitLoaded(page));
        return page;
    }
    COtherToolFunctionConfig* other()
    {
        return qobject_cast<COtherToolFunctionConfig*>(openTab(CToolManagerConfig::OtherFunctionTab));
    }
    CResumeDefaultConfig* defaults()
    {
        return qobject_cast<CResumeDefaultConfig*>(openTab(CToolManagerConfig::ResumeDefaultTab));
    }
    // The button is looked up on page 31 and not on a tab, so the same Apply serves both tabs and
    // acts on whichever one openTab made current.
    QToolButton* apply() { return button(m_window->pageOf(31), QStringLiteral("Apply")); }
    static QString onlineText(QWidget* page)
    {
        return page->findChild<QLabel*>(QStringLiteral("labelOnlineUpgradeVersion"))->text();
    }
    static QToolButton* tool(QWidget* page, const char* name)
    {
        return page->findChild<QToolButton*>(QString::fromLatin1(name));
    }
};

} // namespace

TEST_F(ToolManagerPages, AnUneditedApplyReturnsTheMaintenanceObjectAndAnEditOnlyItsField)
{
    // Indexed by seed % 3: seeds 1 and 4 put day 9 and hour 25, seeds 2 and 5 put day -1 and 300
    // days, and seed 3 keeps the random object as it is. The added values lie outside what the
    // widgets would offer, so a page that rebuilt the object from its widgets would change them.
    const QStringList shapes[] = {{}, {"rebootDay 9", "rebootHour 25"}, {"rebootDay -1", "deleteFilesDays 300"}};
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        ASSERT_EQ(sim().Control(QStringLiteral("config random %1 -1 %2").arg(kMaintain).arg(seed)), "ok");
        for (const QString& put : shapes[seed % 3])
            ASSERT_EQ(sim().Control(QStringLiteral("config put %1 -1 %2").arg(kMaintain).arg(put)), "ok");
        // Read before the page opens, so it is the device's own text. The comparison after the
        // write is on the whole text, which also catches a field that was dropped, added or
        // reformatted.
        const QString before = get(kMaintain, -1);
        other();
        const int written = writes(kMaintain);
        QTest::mouseClick(apply(), Qt::LeftButton);
        ASSERT_TRUE(waitWrites(kMaintain, written + 1)) << toast().toStdString();
        EXPECT_EQ(get(kMaintain, -1), before);
    }
    COtherToolFunctionConfig* page = other();
    auto* hour = page->findChild<QComboBox*>(QStringLiteral("comboBoxAtTime"));
    hour->setCurrentIndex(3);
    // Taken after the combo box has changed but before Apply, so it is still the stored object
    // with its earlier hour.
    const QJsonObject old = object(kMaintain, -1);
    QTest::mouseClick(apply(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return object(kMaintain, -1).value(QStringLiteral("rebootHour")).toInt() == 3; }, kBudgetMs));
    QJsonObject now = object(kMaintain, -1);
    // Putting the earlier hour back into the new object lets one comparison cover all other
    // fields: if the save touched anything besides rebootHour, the two objects still differ.
    now.insert(QStringLiteral("rebootHour"), old.value(QStringLiteral("rebootHour")));
    EXPECT_EQ(now, old);
}

TEST_F(ToolManagerPages, AfterAFailedReadApplySendsNothing)
{
    for (const int command : {29, kMaintain}) {
        SCOPED_TRACE(command);
        ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 -10005").arg(command)), "ok");
        select(-1);
        open(31);
        auto* tools = qobject_cast<CToolManagerConfig*>(m_window->pageOf(31));
        // The tab is opened by hand here because openTab expects a successful load, which this
        // test prevents on purpose.
        CConfigPageBase* page =
            tools->tabPage(command == 29 ? CToolManagerConfig::ResumeDefaultTab : CToolManagerConfig::OtherFunctionTab);
        tools->tabs()->setCurrentWidget(page);
        // The page is enabled again once the read has ended, even though it failed, so being
        // enabled does not prove that it holds data. blockLoaded is what tells the two cases
        // apart.
        ASSERT_TRUE(waitUntil([&] { return page->isEnabled(); }, kBudgetMs));
        EXPECT_FALSE(page->blockLoaded()) << toast().toStdString();
        // The failure is lifted before the click. A write would now succeed and be counted, so a
        // count of zero shows that the page itself held it back and not that the simulator refused
        // it.
        ASSERT_EQ(sim().Control(QStringLiteral("config fail %1 off").arg(command)), "ok");
        QTest::mouseClick(apply(), Qt::LeftButton);
        // Something that should not happen gives no condition to wait for, so the test gives a
        // stray request a short time to arrive before it looks.
        QTest::qWait(50);
        EXPECT_EQ(writes(command), 0);
        EXPECT_FALSE(history().contains(QStringLiteral("config %1 -1").arg(command)));
    }
}

TEST_F(ToolManagerPages, RestoringACategoryResetsItsObjectsOnly)
{
    // Both values are chosen to differ from the defaults. Restoring the record category must bring
    // 45 back to 60, while channelCount has to stay 3 because its category is not ticked.
    ASSERT_EQ(sim().Control(QStringLiteral("config put %1 0 recordMinutes 45").arg(kToolPagesRecord)), "ok");
    ASSERT_EQ(sim().Control(QStringLiteral("config put %1 0 channelCount 3").arg(kEncode)), "ok");
    CResumeDefaultConfig* page = defaults();
    const int before = writes(29);
    // Nothing ticked: nothing is restored, sent or reported as done.
    FancyMessageBox::instance()->setText(QString());
    QTest::mouseClick(apply(), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Please select the items you want to restore default!"));
    // The write count means something only once no request is on its way; compared earlier, it
    // could miss a write that was still travelling.
    ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
    EXPECT_EQ(writes(29), before);
    QTest::mouseClick(page->categoryBox(CResumeDefaultConfig::Record), Qt::LeftButton);
    // Restoring asks first: No sends nothing and keeps the choice, Yes restores.
    bool asked = false;
    answerNextQuestion(QStringLiteral("No"), &asked);
    QTest::mouseClick(apply(), Qt::LeftButton);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(page->categoryBox(CResumeDefaultConfig::Record)->isChecked());
    ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
    EXPECT_EQ(writes(29), before);
    EXPECT_EQ(object(kToolPagesRecord, 0).value(QStringLiteral("recordMinutes")).toInt(), 45);
    // The flag still holds true from the question answered with No, so it is cleared before it can
    // prove that the second click asked again.
    asked = false;
    answerNextQuestion(QStringLiteral("Yes"), &asked);
    QTest::mouseClick(apply(), Qt::LeftButton);
    EXPECT_TRUE(asked);
    ASSERT_TRUE(waitWrites(29, before + 1));
    EXPECT_EQ(object(kToolPagesRecord, 0).value(QStringLiteral("recordMinutes")).toInt(), 60);
    EXPECT_EQ(object(kEncode, 0).value(QStringLiteral("channelCount")).toInt(), 3);

    // The network settings restart the device: the window asks, Yes reboots.
    page = defaults();
    EXPECT_FALSE(page->categoryBox(CResumeDefaultConfig::Record)->isChecked());
    QTest::mouseClick(page->categoryBox(CResumeDefaultConfig::NetCommon), Qt::LeftButton);
    // Two questions follow each other here. This answer is for the restore confirmation raised by
    // the click; the one arranged after the click is for the restart, which is why the flag is
    // passed only to the second.
    answerNextQuestion(QStringLiteral("Yes"));
    QTest::mouseClick(apply(), Qt::LeftButton);
    asked = false;
    answerNextQuestion(QStringLiteral("Yes"), &asked);
    ASSERT_TRUE(waitUntil([&] { return history().contains(QStringLiteral("reboot")); }, kBudgetMs));
    EXPECT_TRUE(asked);
}

TEST_F(ToolManagerPages, OfferedCategoriesAndAllDefaultFollowTheirRules)
{
    // The three digits are written to offered.0, offered.1 and offered.2, which control the
    // Common, CameraPara and Encode boxes in that order. With "1 0 1", for example, the first and
    // last are visible and CameraPara is hidden.
    const struct {
        const char* offers;
        bool common, camera, encode;
    } offers[] = {{"0 0 0", false, false, false}, {"1 0 1", true, false, true}, {"0 1 0", false, true, false}};
    for (const auto& o : offers) {
        SCOPED_TRACE(o.offers);
        const QStringList bytes = QString::fromLatin1(o.offers).split(QLatin1Char(' '));
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(sim().Control(QStringLiteral("config put 29 -1 offered.%1 %2").arg(i).arg(bytes[i])), "ok");
        CResumeDefaultConfig* page = defaults();
        EXPECT_EQ(page->categoryBox(CResumeDefaultConfig::Common)->isVisible(), o.common);
        EXPECT_EQ(page->categoryBox(CResumeDefaultConfig::CameraPara)->isVisible(), o.camera);
        EXPECT_EQ(page->categoryBox(CResumeDefaultConfig::Encode)->isVisible(), o.encode);
        EXPECT_TRUE(page->categoryBox(CResumeDefaultConfig::General)->isVisible());
        // Every visible box ticked by hand: "All Default" waits for the hidden ones too.
        for (int c = 0; c < CResumeDefaultConfig::CategoryCount; ++c) {
            QCheckBox* box = page->categoryBox(static_cast<CResumeDefaultConfig::Category>(c));
            if (box->isVisible())
                QTest::mouseClick(box, Qt::LeftButton);
        }
        // None of the rows offers all three categories, so at least one box is hidden and still
        // unticked each time. With "1 0 1" that is CameraPara, and "All Default" therefore stays
        // off after every visible box has been clicked.
        EXPECT_EQ(page->allDefault()->isChecked(), o.common && o.camera && o.encode);
        QTest::mouseClick(page->allDefault(), Qt::LeftButton);
        // A click toggles the box, so if it had been ticked already the first click would have
        // cleared it. The second click makes sure that the checks below start from a ticked "All
        // Default".
        if (!page->allDefault()->isChecked())
            QTest::mouseClick(page->allDefault(), Qt::LeftButton);
        // Hidden boxes are included: "All Default" ticks categories that the device did not offer
        // as well, unlike the clicks by hand above.
        for (int c = 0; c < CResumeDefaultConfig::CategoryCount; ++c)
            EXPECT_TRUE(page->categoryBox(static_cast<CResumeDefaultConfig::Category>(c))->isChecked()) << c;
        // The link also runs the other way. Clearing a single category clears "All Default", and
        // ticking that category again completes the set and brings it back.
        QTest::mouseClick(page->categoryBox(CResumeDefaultConfig::Display), Qt::LeftButton);
        EXPECT_FALSE(page->allDefault()->isChecked());
        QTest::mouseClick(page->categoryBox(CResumeDefaultConfig::Display), Qt::LeftButton);
        EXPECT_TRUE(page->allDefault()->isChecked());
    }
}

TEST_F(ToolManagerPages, TheOnlineRowShowsWhatTheCheckFound)
{
    // The button appears only in the last two rows. NVR_HI_V4.1 is shown by its version part,
    // V4.1, while NOMARKER has no such part and is shown whole. The third row finds an image
    // online, yet it is shown like the row that finds none.
    const struct {
        const char* control;
        const char* shown;
        bool button;
    } cases[] = {{"online fail", "Online Failed", false},
                 {"online none", "Online Version New", false},
                 {"online ok NVR_V4.0 2026-01-01", "Online Version New", false},
                 {"online ok NOMARKER 2026-02-01", "NOMARKER", true},
                 // Last: an upgrade holds the window's functions until it ends.
                 {"online ok NVR_HI_V4.1 2026-02-01", "V4.1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_EQ(sim().Control(QString::fromLatin1(c.control)), "ok");
        COtherToolFunctionConfig* page = other();
        EXPECT_EQ(onlineText(page), QString::fromLatin1(c.shown));
        EXPECT_EQ(tool(page, "toolButtonOnlineUpgrade")->isVisible(), c.button);
        // Wrapping the text in QByteArray compares its characters; comparing two const char
        // pointers would compare addresses.
        if (QByteArray(c.shown) == "V4.1") {
            answerNextQuestion(QStringLiteral("Yes"));
            QTest::mouseClick(tool(page, "toolButtonOnlineUpgrade"), Qt::LeftButton);
            EXPECT_TRUE(
                waitUntil([] { return history().contains(QStringLiteral("upgrade online NVR_HI_V4.1")); }, kBudgetMs));
            // Once the upgrade has been sent, the window leaves the tool manager and shows its
            // panel again.
            EXPECT_EQ(m_window->stack()->currentWidget(), m_window->panel());
            // The next test finds the upgrade over and the device back from the restart that
            // ends it: a restart during the next test would lose that test's requests.
            EXPECT_TRUE(waitUntil([] { return toast().contains(QLatin1String("Upgrade")); }, 60000));
            EXPECT_TRUE(waitReconnected());
        }
    }
}

TEST_F(ToolManagerPages, BrowseTakesPathsUpTo256CharactersAndUpgradeNeedsOne)
{
    COtherToolFunctionConfig* page = other();
    auto* path = page->findChild<QLineEdit*>(QStringLiteral("lineEditFilePath"));
    // One slash and 255 letters make exactly 256 characters, and the next path has 257. They are
    // picked in that order, so a refused second pick must leave the first path in the field.
    const QString ok = QLatin1Char('/') + QString(255, QLatin1Char('a'));
    const QString tooLong = ok + QLatin1Char('b');
    for (const QString& chosen : {ok, tooLong}) {
        DesktopSeams::setOpenFileHandler([chosen](const QString&, const QString&) { return chosen; });
        QTest::mouseClick(tool(page, "toolButtonBrowse"), Qt::LeftButton);
    }
    EXPECT_EQ(path->text(), ok);
    EXPECT_EQ(toast(), QStringLiteral("The upgrade filepath is too long!"));
    // An empty field and a field with a wrong path are refused with different messages; this is
    // the empty one, and no file dialog opens for it.
    path->clear();
    QTest::mouseClick(tool(page, "toolButtonLocalUpgrade"), Qt::LeftButton);
    EXPECT_EQ(toast(), QStringLiteral("Please select a upgrade file!"));
}

// The days field is typed like any number: an emptied field stays empty for the digits that
// follow, and a save refuses it by name instead of storing what the field made of it.
TEST_F(ToolManagerPages, TheDaysFieldKeepsWhatIsTypedAndRefusesAnEmptyOneByName)
{
    ASSERT_EQ(sim().Control(QStringLiteral("config put %1 -1 deleteFilesDays 7").arg(kMaintain)), "ok");
    COtherToolFunctionConfig* page = other();
    auto* days = page->findChild<QLineEdit*>(QStringLiteral("lineEditDaysAgo"));
    ASSERT_EQ(days->text(), QStringLiteral("7"));
    days->setFocus();
    // End places the cursor behind the digit and drops any selection made by the focus, so one
    // Backspace removes the 7 and leaves the field empty.
    QTest::keyClick(days, Qt::Key_End);
    QTest::keyClick(days, Qt::Key_Backspace);
    EXPECT_EQ(days->text(), QString());
    QTest::keyClicks(days, QStringLiteral("30"));
    EXPECT_EQ(days->text(), QStringLiteral("30"));
    int written = writes(kMaintain);
    QTest::mouseClick(apply(), Qt::LeftButton);
    ASSERT_TRUE(waitWrites(kMaintain, written + 1)) << toast().toStdString();
    EXPECT_EQ(object(kMaintain, -1).value(QStringLiteral("deleteFilesDays")).toInt(), 30);

    // The first save has to be finished completely before the count is taken again, or a late
    // request from it could be mistaken for one sent by the refused save.
    ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kBudgetMs));
    days->clear();
    written = writes(kMaintain);
    QTest::mouseClick(apply(), Qt::LeftButton);
    // The toast is read straight after the click without waiting, so the refusal must come from
    // the page itself and not from a reply of the device.
    EXPECT_EQ(toast(), QStringLiteral("DaysAgo must be a number from 1 to 255"));
    QTest::qWait(200);
    EXPECT_EQ(writes(kMaintain), written);
}

// A firmware upgrade restarts the device: it starts only once the operator said yes, a typed
// file that is not there is refused before anything is sent, and a failure says why and gives
// the functions back.
TEST_F(ToolManagerPages, AnUpgradeAsksFirstNeedsItsFileAndEndsWithItsReason)
{
    COtherToolFunctionConfig* page = other();
    auto* path = page->findChild<QLineEdit*>(QStringLiteral("lineEditFilePath"));
    path->setText(QStringLiteral("/nonexistent-folder/firmware.bin"));
    QTest::mouseClick(tool(page, "toolButtonLocalUpgrade"), Qt::LeftButton);
    EXPECT_EQ(toast(),
              QStringLiteral("The upgrade file does not exist or cannot be read: /nonexistent-folder/firmware.bin"));
    // No question is open at this point: the file is checked before the operator is asked to
    // confirm anything.
    EXPECT_EQ(openQuestion(), nullptr);

    ASSERT_EQ(sim().Control(QStringLiteral("online ok NVR_HI_V4.1 2026-02-01")), "ok");
    // The page is reopened because the online version is looked up when it loads; the page opened
    // earlier would not know of the image just announced.
    page = other();
    QString question;
    bool asked = false;
    answerNextQuestion(QStringLiteral("No"), &asked, &question);
    QTest::mouseClick(tool(page, "toolButtonOnlineUpgrade"), Qt::LeftButton);
    EXPECT_TRUE(asked);
    // The question names the device it would upgrade, and the failure names it alike.
    const QString named = QStringLiteral("Sim (127.0.0.1)");
    EXPECT_TRUE(question.contains(QLatin1String("Upgrade ") + named + QLatin1String(" with V4.1?")))
        << question.toStdString();
    QTest::qWait(200);
    // The history is joined into one text because contains on a list matches whole entries only.
    // Searching the joined text finds an online upgrade of any version.
    EXPECT_FALSE(history().join(QLatin1Char(' ')).contains(QLatin1String("upgrade online")));
    EXPECT_EQ(m_window->stack()->currentWidget(), m_window->pageOf(31));

    // From here the simulator rejects the image with -11805, which the failure box words as
    // "Invalid Format". The last line of the test sets it back to accepting upgrades.
    ASSERT_EQ(sim().Control(QStringLiteral("upgrade fail -11805")), "ok");
    answerNextQuestion(QStringLiteral("Yes"));
    QTest::mouseClick(tool(page, "toolButtonOnlineUpgrade"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return history().contains(QStringLiteral("upgrade online NVR_HI_V4.1")); }, kBudgetMs));
    // The failure stays on screen until it is closed, not a toast gone after three seconds.
    ASSERT_TRUE(waitUntil([] { return !upgradeFailure().isEmpty(); }, 60000));
    EXPECT_EQ(upgradeFailure(), QStringLiteral("Device: ") + named + QStringLiteral(" Upgrade Failed: Invalid Format"));
    closeUpgradeFailure();
    CDeviceConfigPanel* panel = m_window->panel();
    EXPECT_TRUE(panel->group(CDeviceConfigPanel::GroupGeneral)->isEnabled());
    EXPECT_TRUE(panel->group(CDeviceConfigPanel::GroupStorage)->isEnabled());
    ASSERT_EQ(sim().Control(QStringLiteral("upgrade ok")), "ok");
}

// A firmware file under `root` whose whole path is `bytes` bytes of UTF-8, its folder names made
// of `unit` (padded with 'a' where a unit no longer fits); an empty text when it cannot be made.
QString firmwareAtPathLength(const QString& root, int bytes, const QString& unit)
{
    const QString tail = QStringLiteral("/firmware.bin");
    const int unitBytes = static_cast<int>(unit.toUtf8().size());
    QString folder = root;
    // The bytes left for the folder names, counted in UTF-8 after the root and the 13 bytes of the
    // file name. If nothing is left the loop does not run and the path may exceed the wish, so the
    // caller checks the length.
    int remaining = bytes - static_cast<int>(root.toUtf8().size() + tail.toUtf8().size());
    while (remaining > 0) {
        // One component of at most 200 bytes, never leaving a lone separator for the last one.
        int take = qMin(remaining, 201);
        if (remaining - take == 1)
            --take;
        // Reached only when a single byte is left at the start, which has room for a slash but not
        // for a name.
        if (take < 2)
            return QString();
        // One byte of take is the slash. For a name of 200 bytes and a unit of 3 bytes, 66 units
        // fill 198 bytes and two letters "a" fill the rest, so no character is cut in half.
        const int nameBytes = take - 1;
        folder +=
            QLatin1Char('/') + unit.repeated(nameBytes / unitBytes) + QString(nameBytes % unitBytes, QLatin1Char('a'));
        remaining -= take;
    }
    // The file object is local, so it is flushed and closed on return, and the page finds the
    // complete content when it opens the path.
    QFile file(folder + tail);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write("SIMFW1V9.9\n") <= 0)
        return QString();
    return file.fileName();
}

// The library takes a firmware path of at most 511 bytes and refuses a longer one whole: the
// page says why before anything is asked or looks started, whether the path was typed or
// picked, and a path at the limit, in any script, reaches the device whole.
TEST_F(ToolManagerPages, AFirmwarePathIsTakenWholeUpToTheLibrarysLimitAndRefusedByNameBeyond)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    struct Case {
        const char* name;
        int bytes;
        QString unit;
        bool browse;
        bool taken;
    };
    // The limit is in bytes, so the rows mix one-, two- and three-byte characters around it. At
    // three bytes each, 540 bytes stay below the picker's 256 characters, which leaves the byte
    // limit as the only reason to refuse.
    const Case cases[] = {
        {"typed, one byte too many", 512, QStringLiteral("a"), false, false},
        {"typed, multi-byte, too many", 600, QStringLiteral("\u00fc"), false, false},
        {"picked, few characters but too many bytes", 540, QStringLiteral("\u65e5"), true, false},
        {"typed, at the limit", 511, QStringLiteral("a"), false, true},
        {"picked, multi-byte, at the limit", 511, QStringLiteral("\u65e5"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString firmware =
            firmwareAtPathLength(root.path() + QLatin1Char('/') + QLatin1String(c.name), c.bytes, c.unit);
        // This also stops the case when the file could not be made, as the helper then returns an
        // empty text of 0 bytes.
        ASSERT_EQ(firmware.toUtf8().size(), c.bytes);
        if (c.browse) {
            ASSERT_LE(firmware.size(), 256); // the picker's own limit counts characters
        }
        COtherToolFunctionConfig* page = other();
        auto* path = page->findChild<QLineEdit*>(QStringLiteral("lineEditFilePath"));
        if (c.browse) {
            // A path is placed in the field beforehand, so a refused pick can be seen to leave the
            // earlier choice alone instead of clearing or replacing it.
            path->setText(QStringLiteral("/earlier/choice.bin"));
            DesktopSeams::setOpenFileHandler([firmware](const QString&, const QString&) { return firmware; });
            QTest::mouseClick(tool(page, "toolButtonBrowse"), Qt::LeftButton);
            EXPECT_EQ(path->text().toStdString(),
                      (c.taken ? firmware : QStringLiteral("/earlier/choice.bin")).toStdString());
        } else {
            path->setText(firmware);
        }
        const QString tooLong = QStringLiteral("The upgrade file path is too long (%1 bytes, at most 511): move the "
                                               "file to a folder with a shorter path.")
                                    .arg(c.bytes);
        if (!c.taken) {
            if (!c.browse) {
                // Nothing is to be asked; a question that opens all the same is declined, and
                // only for as long as this click lasts.
                bool asked = false;
                QTimer decline;
                // The timer is declared after the flag and so is destroyed before it, which keeps
                // the captured reference valid. It also ends with this block, and no armed answer
                // is left over to reply to a question in a later row.
                QObject::connect(&decline, &QTimer::timeout, [&asked] {
                    if (CMessageBox* box = openQuestion()) {
                        asked = true;
                        for (QPushButton* b : box->panel()->findChildren<QPushButton*>())
                            if (b->text() == QLatin1String("No"))
                                b->click();
                    }
                });
                decline.start(10);
                QTest::mouseClick(tool(page, "toolButtonLocalUpgrade"), Qt::LeftButton);
                EXPECT_FALSE(asked);
                EXPECT_EQ(m_window->stack()->currentWidget(), m_window->pageOf(31));
            }
            EXPECT_EQ(toast().toStdString(), tooLong.toStdString());
            continue;
        }
        // Taken: the device reads the file by its whole path, and its refusal of the image
        // (not a cut path the library could not open) comes back.
        ASSERT_EQ(sim().Control(QStringLiteral("upgrade fail -11805")), "ok");
        // The spy has to exist before the click, since it records only signals sent after its
        // creation and the upgrade may report progress at once.
        CFacadeSpy progress(CGlobalLogic::instance(), &CGlobalLogic::updateDeviceUpgradeProgress);
        const auto ended = [&progress] {
            // Looks through all recorded signals, as the final state need not be the newest one
            // when the condition is polled. Success ends the wait too, so an upgrade that wrongly
            // succeeds fails at the message check instead of running into the time limit.
            for (const QList<QVariant>& args : progress)
                if (args[4].toInt() == UPGRADE_FAILED || args[4].toInt() == UPGRADE_DONE)
                    return true;
            return false;
        };
        answerNextQuestion(QStringLiteral("Yes"));
        QTest::mouseClick(tool(page, "toolButtonLocalUpgrade"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil(ended, 60000));
        EXPECT_TRUE(waitUntil([] { return !upgradeFailure().isEmpty(); }, kBudgetMs));
        EXPECT_EQ(upgradeFailure().toStdString(), "Device: Sim (127.0.0.1) Upgrade Failed: Invalid Format");
        closeUpgradeFailure();
        ASSERT_EQ(sim().Control(QStringLiteral("upgrade ok")), "ok");
    }
}

TEST_F(ToolManagerPages, AnExportedFileImportedBackRestoresTheSettings)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_EQ(sim().Control(QStringLiteral("export-name Sim NVR")), "ok");
    // The value goes through three steps: 30 is stored and exported, 90 overwrites it on the
    // device, and the import must bring back 30. The 90 is needed, for without it an import that
    // did nothing would pass.
    ASSERT_EQ(sim().Control(QStringLiteral("config put %1 0 recordMinutes 30").arg(kToolPagesRecord)), "ok");
    COtherToolFunctionConfig* page = other();
    DesktopSeams::setDirectoryHandler([&](const QString&) { return folder.path(); });
    QTest::mouseClick(tool(page, "toolButtonExportConfig"), Qt::LeftButton);
    // The toast of an earlier test's export may still show: this export is over when the page
    // leaves its transfer.
    ASSERT_TRUE(waitUntil([&] { return !page->transferInFlight(); }, kBudgetMs));
    ASSERT_EQ(toast(), QStringLiteral("Export Config Success!"));
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.front().startsWith(QLatin1String("Cfg_Sim NVR_"))) << files.front().toStdString();
    EXPECT_TRUE(files.front().endsWith(QLatin1String("_.cfg")));
    QFile file(QDir(folder.path()).filePath(files.front()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject exported = QJsonDocument::fromJson(file.readAll()).object();
    // The exported file is one JSON object with a key for each object number and index, here
    // "31035/0".
    EXPECT_EQ(exported.value(QStringLiteral("%1/0").arg(kToolPagesRecord))
                  .toObject()
                  .value(QStringLiteral("recordMinutes"))
                  .toInt(),
              30);

    ASSERT_EQ(sim().Control(QStringLiteral("config put %1 0 recordMinutes 90").arg(kToolPagesRecord)), "ok");
    const QString chosen = file.fileName();
    DesktopSeams::setOpenFileHandler([chosen](const QString&, const QString&) { return chosen; });
    // What the page showed, taken as it is done with the result (the reboot's own answer
    // replaces the toast soon after).
    QString shown;
    // Serves as context for the connection. The window lives on after the test body, so the
    // connection must end with this object before the captured text goes out of scope.
    QObject listener;
    QObject::connect(m_window, &CDeviceConfigWidget::updateDeviceImportConfigResult, &listener,
                     [&shown] { shown = toast(); });
    QTest::mouseClick(tool(page, "toolButtonImportConfig"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return history().contains(QStringLiteral("reboot")); }, kBudgetMs));
    EXPECT_EQ(shown, QStringLiteral("Import Config Success!"));
    EXPECT_EQ(object(kToolPagesRecord, 0).value(QStringLiteral("recordMinutes")).toInt(), 30);
    EXPECT_EQ(m_window->stack()->currentWidget(), m_window->panel());
}

TEST_F(ToolManagerPages, AnExportNameNeverLeavesTheChosenFolder)
{
    // The results show that slashes are removed, then leading dots: "../../x" becomes "x" and
    // "a/b" becomes "ab". A name with nothing left, such as "..", is replaced by "device", and
    // accented letters are kept.
    const struct {
        const char* name;
        const char* prefix;
    } cases[] = {{"../../x", "Cfg_x_"},
                 {"a/b", "Cfg_ab_"},
                 {"", "Cfg_device_"},
                 {"..", "Cfg_device_"},
                 {".x", "Cfg_x_"},
                 {"\xc3\xa9t\xc3\xa9", "Cfg_\xc3\xa9t\xc3\xa9_"},
                 {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "Cfg_aaaaaaaaaaaaaaa"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir parent;
        // The export goes one level below the temporary folder, so a name that climbed out with
        // ".." would leave its file in the parent, where the last check of the loop looks for it.
        const QString folder = parent.path() + QStringLiteral("/out");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(sim().Control(QStringLiteral("export-name %1").arg(QString::fromUtf8(c.name))), "ok");
        COtherToolFunctionConfig* page = other();
        DesktopSeams::setDirectoryHandler([&](const QString&) { return folder; });
        QTest::mouseClick(tool(page, "toolButtonExportConfig"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !page->transferInFlight(); }, kBudgetMs));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << toast().toStdString();
        EXPECT_TRUE(files.front().startsWith(QString::fromUtf8(c.prefix))) << files.front().toStdString();
        // The parts are "Cfg_" with 4 bytes, at most 64 bytes of name, an underscore, 12
        // characters and "_.cfg" with 5, 86 bytes altogether. The name is measured in UTF-8 bytes,
        // not characters.
        EXPECT_LE(files.front().toUtf8().size(), 4 + 64 + 1 + 12 + 5);
        EXPECT_EQ(QDir(parent.path()).entryList(QDir::Files).size(), 0);
    }
    // A second export of the same minute keeps the first file.
    QTemporaryDir folder;
    ASSERT_EQ(sim().Control(QStringLiteral("export-name same")), "ok");
    COtherToolFunctionConfig* page = other();
    DesktopSeams::setDirectoryHandler([&](const QString&) { return folder.path(); });
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(tool(page, "toolButtonExportConfig"), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !page->transferInFlight(); }, kBudgetMs));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ToolManagerPages, ExportAndImportRefusalsWriteAndSendNothing)
{
    COtherToolFunctionConfig* page = other();
    // A folder nobody may write into.
    QTemporaryDir parent;
    const QString locked = parent.path() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    // The owner may list and enter the folder but not create files in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Rights that ignore folder permissions: a folder that went away fails the same way.
    const QString target = QFileInfo(locked).isWritable() ? parent.path() + QStringLiteral("/gone") : locked;
    DesktopSeams::setDirectoryHandler([&](const QString&) { return target; });
    QTest::mouseClick(tool(page, "toolButtonExportConfig"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->transferInFlight(); }, kBudgetMs));
    EXPECT_EQ(toast(), QStringLiteral("Export Config Failed!"));
    // A failed reply.
    ASSERT_EQ(sim().Control(QStringLiteral("config fail 31067 -10005")), "ok");
    // The folder can be written now, so the failing reply set above is the only thing left that
    // can make this export fail.
    DesktopSeams::setDirectoryHandler([&](const QString&) { return parent.path(); });
    QTest::mouseClick(tool(page, "toolButtonExportConfig"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !page->transferInFlight(); }, kBudgetMs));
    EXPECT_EQ(toast(), QStringLiteral("Export Config Failed!"));
    // This has to be checked before the sample import files are created, because they go into the
    // same folder.
    EXPECT_EQ(QDir(parent.path()).entryList(QDir::Files).size(), 0);

    QFile empty(parent.path() + QStringLiteral("/empty.cfg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile large(parent.path() + QStringLiteral("/large.cfg"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // 65537 bytes is one more than 64 KiB, so the file is refused for its size, whatever its
    // content.
    large.write(QByteArray(65537, '{'));
    large.close();
    const QStringList imports = {parent.path() + QStringLiteral("/missing.cfg"), empty.fileName(), large.fileName()};
    for (const QString& chosen : imports) {
        SCOPED_TRACE(chosen.toStdString());
        DesktopSeams::setOpenFileHandler([chosen](const QString&, const QString&) { return chosen; });
        QTest::mouseClick(tool(page, "toolButtonImportConfig"), Qt::LeftButton);
        // Checked directly after the click: these files are turned down before a transfer begins,
        // so there is nothing to wait for.
        EXPECT_FALSE(page->transferInFlight());
        EXPECT_FALSE(toast().isEmpty());
    }
    QTest::qWait(50);
    EXPECT_EQ(writes(31167), 0);
}

TEST(RebootPage, EachShowingOpensOneEmptyDialogAndAsksNothing)
{
    CRebootDevcie page;
    int dialogs = 0;
    for (int i = 0; i < 2; ++i) {
        // Queued before show(), because the dialog opens inside that call and holds it until it is
        // closed. The timer fires in the dialog's own event loop, counts the dialog and rejects it
        // so that show() can return.
        QTimer::singleShot(0, [&dialogs] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(w);
                    dialog && dialog->isVisible() && dialog->inherits("QDialog") && dialog->children().size() <= 1) {
                    ++dialogs;
                    dialog->reject();
                }
            }
        });
        page.show();
        page.hide();
    }
    // One dialog for each of the two showings. Rejecting a dialog hides it, so the visibility test
    // keeps the first from being counted again in the second round.
    EXPECT_EQ(dialogs, 2);
    EXPECT_TRUE(page.isEnabled());
    EXPECT_EQ(page.configId(), 0);
}
