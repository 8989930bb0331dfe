// The general pages against two simulated devices, an IPC (device type 2) and a recorder
// (type 1), chosen in the window's tree: a block goes back byte for byte when nothing is
// edited, one edit reaches its own key, and hostile blocks or typing leave the page usable
// without sending what it did not show.
#include "../../ground/FacadeTestSupport.h"
#include "CFacadeSpy.h"

#include "CDeviceSimulator.h"
#include "WaitUntil.h"

#include "deviceconfig/framework/CConfigPageBase.h"
#include "deviceconfig/framework/CDeviceConfigPanel.h"
#include "deviceconfig/framework/CDeviceConfigWidget.h"
#include "deviceconfig/general/CCameraParamConfig.h"
#include "deviceconfig/general/CDSTSettingDlg.h"
#include "deviceconfig/general/CEncodeConfig.h"
#include "deviceconfig/general/CEncodeMediaConfig.h"
#include "ground/CAppPaths.h"
#include "ground/CSkin.h"
#include "deviceconfig/general/CEncodeSnapShotConfig.h"
#include "deviceconfig/general/CPTZConfig.h"
#include "deviceconfig/general/CSystemConfig.h"
#include "deviceconfig/general/CSystemVersion.h"
#include "deviceconfig/general/GeneralLayouts.h"
#include "deviceconfig/framework/CBlockFields.h"
#include "liveview/CDeviceTreeWidget.h"
#include "widgets/CButtonPanel.h"
#include "widgets/CFunToolButton.h"
#include "shell/CFuncWidgetManager.h"
#include "widgets/FancyMessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cctype>
#include <functional>
#include <map>
#include <memory>

namespace {

// The variable exists for the call that initialises it, which registers the environment before
// main starts the tests. GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] const auto* const g_generalPagesEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// An upper limit, not a delay: each wait ends as soon as its condition holds, so a large value
// costs time only when something fails.
constexpr int kGeneralPagesBudgetMs = 30000;

struct Device {
    std::unique_ptr<CDeviceSimulator> sim;
    // Stays 0 unless the device was both added and seen to connect. `SetUp` tests it before a test
    // uses the device, and the teardown of the suite removes only devices with a positive id.
    long id = 0;
    long added = 0; // what the add answered: a refusal's code
};

// An `ASSERT_` macro cannot be used in a function that returns a value, so a missing child is
// recorded as a failure and null is still returned to the caller.
template <typename T>
T* pageChild(QWidget* page, const char* name)
{
    T* widget = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The object name is compared along with the text, so another tool button that happens to have the
// same caption is passed over. The result is null when none matches.
QToolButton* buttonOf(QWidget* page, const QString& text)
{
    for (QToolButton* b : page->findChildren<QToolButton*>())
        if (b->text() == text && b->objectName() == QLatin1String("CommonToolButton"))
            return b;
    return nullptr;
}

// A message box that is hidden counts as no message, even though it may still hold its last text.
// Tests that wait for a new message clear the text first.
QString toast()
{
    const FancyMessageBox* box = FancyMessageBox::instance();
    return box && box->isVisible() ? box->text() : QString();
}

// Runs `act` on the modal dialog as soon as it is open.
void whenModal(std::function<void(QWidget*)> act, int triesLeft = 3000)
{
    // Polls every 10 ms, at most 3000 more times, which is about 30 seconds. It has to be armed
    // before the click that opens the dialog, because the timer also fires inside a modal dialog's
    // own event loop. The action is moved from one timer to the next, which is why the lambda is
    // mutable.
    QTimer::singleShot(10, [act = std::move(act), triesLeft]() mutable {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
        else if (triesLeft > 0)
            whenModal(std::move(act), triesLeft - 1);
    });
}

// The simulators and added devices live for a whole suite, and the configuration is reset for each
// test. A test usually calls `showPage`, waits with `waitLoaded`, edits, notes the count from
// `writes`, applies, waits with `waitWrites` and reads the stored block back with `get`.
class GeneralPages : public ::testing::Test
{
protected:
    // Runs once for each suite. `GeneralPagesRoundTrip` inherits it and is a suite of its own, so
    // the devices are added again there, after the first suite's teardown has emptied the map.
    static void SetUpTestSuite()
    {
        if (!CDeviceSimulator::Built())
            return;
        for (int type : {1, 2}) {
            Device& d = s_devices[type];
            d.sim = std::make_unique<CDeviceSimulator>();
            CDeviceSimulator::Options options;
            options.channels = 4;
            // The client keeps one device per address.
            const QString address = QStringLiteral("127.0.0.%1").arg(type);
            options.extra = {QStringLiteral("--device-type"), QString::number(type), QStringLiteral("--address"),
                             address};
            // Leaves the id at 0 and goes on with the other device. The failure is reported by
            // `SetUp`, which prints the simulator's output with it.
            if (!d.sim->Start(options))
                continue;
            CGlobalLogic* facade = CGlobalLogic::instance();
            // The spy has to exist before `addDevice`, or a connection reported straight away
            // would be missed and the wait below would run to its end.
            CFacadeSpy connected(facade, &CGlobalLogic::deviceConnected);
            d.added = facade->addDevice(0, 0, address, d.sim->Port(), QString(), QStringLiteral("admin"),
                                        QStringLiteral("admin"), QStringLiteral("Sim%1").arg(type), 0, true);
            // `added` keeps the original answer, since `id` is set back to 0 when the device is
            // refused or does not connect in time.
            d.id = d.added;
            if (d.id <= 0 || !waitUntil([&] { return !connected.isEmpty(); }, kGeneralPagesBudgetMs))
                d.id = 0;
        }
    }
    static void TearDownTestSuite()
    {
        // The next suite adds its devices at the same addresses.
        for (auto& [type, d] : s_devices) {
            if (d.id > 0) {
                EXPECT_TRUE(removeDeviceAndWait(d.id)) << "device " << d.id << " is still in the list";
            }
        }
        s_devices.clear();
    }
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        for (int type : {1, 2}) {
            // Looking up a type that is not in the map creates an empty `Device` with id 0, so a
            // device that never came up fails this check instead of being used.
            ASSERT_GT(s_devices[type].id, 0)
                << "adding device " << type << " gave " << s_devices[type].added << "; "
                << (s_devices[type].sim ? s_devices[type].sim->Output().toStdString() : "");
            // Earlier tests write to the same simulators, so each test starts by having them
            // restore their configuration.
            ASSERT_EQ(sim(type).Control(QStringLiteral("config reset")), "ok");
        }
        // The manager hands out the window, and the fixture does not create or delete it. What a
        // test leaves open in it would be met by the next test, which is why `TearDown` puts it
        // back.
        m_window = qobject_cast<CDeviceConfigWidget*>(
            CFuncWidgetManager::instance()->getWidget(CFuncWidgetManager::FuncDeviceConfig));
        ASSERT_NE(m_window, nullptr);
        m_window->resize(1200, 800);
        m_window->show();
        // Several tests ask `isVisible()`, which is true only when the window itself is shown, and
        // one compares grabbed pictures.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }
    void TearDown() override
    {
        // GoogleTest calls `TearDown` even when `SetUp` stopped early, and the window pointer is
        // still null then.
        if (!m_window)
            return;
        if (QWidget* snapshot = encode()->snapshotPage())
            snapshot->hide();
        m_window->onReturnMainPanel();
        // Device ids are positive, so a click for device 0 takes the selection away from both
        // simulators before the next test chooses its own.
        emit m_window->tree()->channelClicked(0, 0);
        for (auto& [type, d] : s_devices)
            if (d.sim)
                d.sim->Control(QStringLiteral("slow 0"));
    }

    static CDeviceSimulator& sim(int type) { return *s_devices[type].sim; }
    static long device(int type) { return s_devices[type].id; }
    CEncodeConfig* encode() const { return qobject_cast<CEncodeConfig*>(m_window->pageOf(18)); }

    // Goes through the tree's signal, as a user's click would. The panel is hidden while a page is
    // open, so a hidden panel also ends the wait. A failed `ASSERT_` returns from this helper
    // alone, and the calling test goes on.
    void select(int type, int channel)
    {
        CDeviceConfigPanel* panel = m_window->panel();
        emit m_window->tree()->channelClicked(device(type), channel);
        ASSERT_TRUE(waitUntil([&] { return panel->isEnabled() || !panel->isVisible(); }, kGeneralPagesBudgetMs));
    }
    void open(int functionId)
    {
        // The buttons are on the main panel, so an open page is left first. The panel is disabled
        // until the selected device has been dealt with, and a click on a disabled button would do
        // nothing.
        m_window->onReturnMainPanel();
        CDeviceConfigPanel* panel = m_window->panel();
        ASSERT_TRUE(waitUntil([&] { return panel->isEnabled(); }, kGeneralPagesBudgetMs));
        CFunToolButton* button = panel->group(CDeviceConfigPanel::GroupGeneral)->button(functionId);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(panel->buttonShown(functionId)) << functionId;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(m_window->stack()->currentWidget(), m_window->pageOf(functionId));
    }
    // Both conditions are needed: after an answer that could not be read the page is enabled again
    // while `blockLoaded()` stays false.
    static bool waitLoaded(CConfigPageBase* page)
    {
        return waitUntil([page] { return page->isEnabled() && page->blockLoaded(); }, kGeneralPagesBudgetMs);
    }
    // Cuts off the leading "ok " and returns the JSON text. Any other answer comes back unchanged,
    // so an error shows up in the comparison instead of turning into an empty string.
    static QString get(int type, int command, int channel)
    {
        const QString answer = sim(type).Control(QStringLiteral("config get %1 %2").arg(command).arg(channel));
        return answer.startsWith(QLatin1String("ok ")) ? answer.mid(3) : answer;
    }
    // The count keeps growing through a test. Callers note it before they apply and compare with
    // that number, not with 0.
    static int writes(int type, int command)
    {
        return sim(type).Control(QStringLiteral("config writes %1").arg(command)).mid(3).toInt();
    }
    // Waits for at least `count` writes, so one write too many passes here. A test that cares
    // about the exact number compares it afterwards.
    static bool waitWrites(int type, int command, int count)
    {
        return waitUntil([&] { return writes(type, command) >= count; }, kGeneralPagesBudgetMs);
    }

    // Shows the page of a configuration id for a device and channel; `apply` saves it.
    CConfigPageBase* showPage(int type, int channel, int id, std::function<void()>& apply)
    {
        // The device is selected before the page is opened, so the page loads for that device and
        // channel. `apply` hides from the tests that pages are saved in different ways.
        select(type, channel);
        switch (id) {
        case 41: {
            // The snapshot page has no tab: the test shows it where the container keeps it.
            open(18);
            CEncodeSnapShotConfig* page = encode()->snapshotPage();
            page->show();
            // The save is called directly because the snapshot page is shown alone here, without
            // going through an Apply button.
            apply = [page] { page->onSaveConfig(); };
            return page;
        }
        case 39:
            open(18);
            // The Apply button is looked up in the encode container, while the page returned to
            // the test is the media page inside it.
            apply = [this] { QTest::mouseClick(buttonOf(encode(), QStringLiteral("Apply")), Qt::LeftButton); };
            return encode()->mediaPage();
        default: {
            // Turns the configuration id into the id of the panel button: 37 to 29, 42 to 19, 43
            // to 20. Whatever else arrives goes to 30, which in these tests is id 1, the version
            // page.
            const int function = id == 37 ? 29 : id == 42 ? 19 : id == 43 ? 20 : 30;
            open(function);
            QWidget* page = m_window->pageOf(function);
            apply = [page] { QTest::mouseClick(buttonOf(page, QStringLiteral("Apply")), Qt::LeftButton); };
            return qobject_cast<CConfigPageBase*>(page);
        }
        }
    }

    CDeviceConfigWidget* m_window = nullptr;

private:
    // Static, because GoogleTest makes a new fixture object for every test while the devices
    // outlive them. The key is the device type.
    static inline std::map<int, Device> s_devices;
};

// The device command behind an id: the snapshot page edits the encode block.
int commandOf(int id)
{
    // Id 41 becomes 31039, the same command as id 39, so edits on both pages end up in the same
    // stored block. The others are added directly: 37 gives 31037 and 43 gives 31043.
    return 31000 + (id == 41 ? 39 : id);
}

struct PageCase {
    const char* name;
    // The configuration id that `showPage` and `commandOf` take, not the id of a panel button.
    int id;
    int type;    // device type of the simulator
    // -1 selects the device itself rather than one of its channels.
    int channel; // of the selection; the device's object is kept under the same channel
};

// Covers the pages on both device types where both matter, and selections by device as well as by
// channel, since these take different ways to the stored block.
const PageCase kPages[] = {
    {"encode, IPC itself", 39, 2, -1},   {"encode, recorder channel 1", 39, 1, 1},
    {"snapshot, IPC", 41, 2, -1},        {"snapshot, recorder channel 0", 41, 1, 0},
    {"camera, IPC channel 0", 43, 2, 0}, {"system, IPC", 37, 2, -1},
    {"system, recorder", 37, 1, -1},     {"PTZ, recorder channel 2", 42, 1, 2},
    {"PTZ, IPC channel 0", 42, 2, 0},
};

} // namespace

// One test a page, so that each has its own time on a busy machine.
class GeneralPagesRoundTrip : public GeneralPages, public ::testing::WithParamInterface<PageCase>
{
};

TEST_P(GeneralPagesRoundTrip, AnUneditedApplySendsTheBlockBackByteForByte)
{
    const PageCase& c = GetParam();
    const int command = commandOf(c.id);
    // Per-channel blocks of a camera chosen as a whole are its first channel's.
    const int stored = c.id == 37 || c.id == 42 ? -1 : std::max(c.channel, 0);
    // Each seed has the simulator fill the block with other contents, so a byte that the page
    // drops or normalises is unlikely to keep its value in all twenty rounds.
    for (int seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
        ASSERT_EQ(sim(c.type).Control(QStringLiteral("config fill %1 %2 %3").arg(command).arg(stored).arg(seed)), "ok");
        // Read from the device before the page is opened, so the comparison at the end does not
        // rely on anything the page did while loading.
        const QString before = get(c.type, command, stored);
        std::function<void()> apply;
        CConfigPageBase* page = showPage(c.type, c.channel, c.id, apply);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitLoaded(page)) << toast().toStdString();
        // Noted after the load and just before the save, so the one expected write is counted from
        // here.
        const int written = writes(c.type, command);
        // Created before `apply()`, since a result that arrived earlier than the spy would be
        // lost.
        QSignalSpy results(m_window, &CDeviceConfigWidget::notifySaveConfigResult);
        apply();
        // Only shows that a first write arrived. A second one could still be on its way, so the
        // exact count is compared further down, after the window has no open requests.
        ASSERT_TRUE(waitWrites(c.type, command, written + 1)) << toast().toStdString();
        ASSERT_TRUE(waitUntil([&] { return !results.isEmpty(); }, kGeneralPagesBudgetMs));
        EXPECT_EQ(results.front().at(1).toInt(), 1);
        // One Apply, one write: once every request is answered the device has taken one.
        ASSERT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kGeneralPagesBudgetMs));
        EXPECT_EQ(writes(c.type, command), written + 1);
        EXPECT_EQ(get(c.type, command, stored), before);
        // `show()` on a widget that is already visible does nothing, so the page is hidden to make
        // the next seed's show a real one.
        if (c.id == 41)
            encode()->snapshotPage()->hide();
    }
}

// Each entry of `kPages` becomes a test of its own, with a name built from the entry's text.
INSTANTIATE_TEST_SUITE_P(Pages, GeneralPagesRoundTrip, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             std::string name;
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "encode, IPC itself" becomes "encode__IPC_itself". Two
                             // entries must not become equal this way. The cast is needed because
                             // `isalnum` is undefined for negative char values.
                             for (const char* at = info.param.name; *at; ++at)
                                 name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
                             return name;
                         });

TEST_F(GeneralPages, AnUntouchedClockIsSentAsItRanOnNotWoundBack)
{
    std::function<void()> apply;
    CConfigPageBase* page = showPage(2, -1, 37, apply);
    ASSERT_TRUE(waitLoaded(page));
    // Read from the device after the page has loaded, so it is the clock at about the moment the
    // page took its own copy.
    const qint64 loaded = sim(2).Control(QStringLiteral("config clock")).mid(3).toLongLong();
    // Real time has to pass here: a page that sent the loaded time unchanged would set the clock
    // back by these three seconds.
    QTest::qWait(3000);
    const int written = writes(2, 31037);
    apply();
    ASSERT_TRUE(waitWrites(2, 31037, written + 1));
    const qint64 after = sim(2).Control(QStringLiteral("config clock")).mid(3).toLongLong();
    // Three seconds ran between the load and the save: the device clock is that far on, less
    // one for the whole seconds both the page and the device count in (the page's read may
    // fall just before a tick that this test's read then sees). Wound back, it would be near
    // `loaded`.
    EXPECT_GE(after, loaded + 2);
}

namespace {

struct EditCase {
    const char* name;
    int id, type, channel;
    // Settings given to the device before the page loads, each as a key and a value. They make
    // sure the edit is a real change: choosing the item a combo already shows emits no change
    // signal.
    QStringList puts;
    std::function<void(QWidget*)> edit;
    QString key;
    // The value the device must hold for `key` afterwards, in the block's own units and not as the
    // page shows it.
    QJsonValue value;
    QStringList alsoChanged; // keys the edit may change besides `key`
};

// Takes an item by its text, so a test fails with that text when the list does not offer it. The
// failed check returns before the combo is touched.
void pick(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
}

const std::vector<EditCase>& edits()
{
    // Built on the first call instead of at program start, because the entries hold strings and
    // functions that should not depend on the order of static initialisation.
    static const std::vector<EditCase> all{
        // clang-format off
        {"main stream VBR", 39, 2, -1, {},
         [](QWidget* page) { pick(pageChild<QComboBox>(page, "comboBoxStreamCtrlMain"), QStringLiteral("VBR")); },
         QStringLiteral("channels.0.main.bitRateControl"), 1,
         // The library's answer proposes a bit rate for the new control, which the list then shows.
         {QStringLiteral("channels.0.main.bitRate")}},
        {"snapshot interval 3", 41, 1, 0, {},
         [](QWidget* page) { pick(pageChild<QComboBox>(page, "comboBoxInterval"), QStringLiteral("3")); },
         QStringLiteral("channels.0.main.frameRate"), -3, {}},
        {"mirror on", 43, 2, 0, {QStringLiteral("mirror 0")},
         [](QWidget* page) { pick(pageChild<QComboBox>(page, "comboBoxMirror"), QStringLiteral("ON")); },
         QStringLiteral("mirror"), 1, {}},
        {"zone +05:45 and a rule by week", 37, 2, -1, {QStringLiteral("dstOn 1")},
         [](QWidget* page) {
             // The block stores minutes west of UTC, so 5 hours 45 minutes east must arrive as
             // -345.
             pick(pageChild<QComboBox>(page, "comboBoxTimeZone"), QStringLiteral("[UTC+05:45]"));
             // Armed before the click further down, so it can act even if that click does not
             // return until the dialog is closed.
             whenModal([](QWidget* dialog) {
                 QTest::mouseClick(pageChild<QRadioButton>(dialog, "radioButtonWeek"), Qt::LeftButton);
                 // The names become numbers in the block: March and Second are month 3 and week 2,
                 // November and First are month 11 and week 1. The test compares these after the
                 // save.
                 pick(pageChild<QComboBox>(dialog, "comboBoxMonthBegin"), QStringLiteral("March"));
                 pick(pageChild<QComboBox>(dialog, "comboBoxIndexBegin"), QStringLiteral("Second"));
                 pick(pageChild<QComboBox>(dialog, "comboBoxMonthEnd"), QStringLiteral("November"));
                 pick(pageChild<QComboBox>(dialog, "comboBoxIndexEnd"), QStringLiteral("First"));
                 QTest::mouseClick(pageChild<QToolButton>(dialog, "toolButtonOK"), Qt::LeftButton);
             });
             QTest::mouseClick(pageChild<QToolButton>(page, "toolButtonDSTSetting"), Qt::LeftButton);
         },
         QStringLiteral("timeZoneMinutesWest"), -345,
         {QStringLiteral("dstStart.year"), QStringLiteral("dstStart.month"), QStringLiteral("dstStart.week"),
          QStringLiteral("dstStart.weekday"), QStringLiteral("dstStart.hour"), QStringLiteral("dstStart.minute"),
          QStringLiteral("dstEnd.year"), QStringLiteral("dstEnd.month"), QStringLiteral("dstEnd.week"),
          QStringLiteral("dstEnd.weekday"), QStringLiteral("dstEnd.hour"), QStringLiteral("dstEnd.minute")}},
        {"baud 9600", 42, 1, 0, {QStringLiteral("channels.0.baudRate 4800")},
         [](QWidget* page) { pick(pageChild<QComboBox>(page, "comboBoxBaudRate"), QStringLiteral("9600")); },
         QStringLiteral("channels.0.baudRate"), 9600, {}},
        // clang-format on
    };
    return all;
}

} // namespace

// An answer the client cannot read (a count beyond its list, an object larger than any a
// device sends) is said to be one, the page shows no values of its own making in its place, and
// Apply says that nothing was read instead of writing anything.
TEST_F(GeneralPages, AnAnswerTheClientCannotReadLeavesTheSystemPageEmptyAndGreysApplyWithTheReason)
{
    // Three ways to be unreadable: a count above the list's size, a negative count, and an object
    // padded by 4194304 bytes.
    const char* const answers[] = {"config put 31037 -1 languageCount 999", "config put 31037 -1 videoStandardCount -5",
                                   "config pad 31037 -1 4194304"};
    for (const char* answer : answers) {
        SCOPED_TRACE(answer);
        // Takes away the previous round's bad value, so each answer is refused for its own reason.
        ASSERT_EQ(sim(2).Control(QStringLiteral("config reset")), "ok");
        ASSERT_EQ(sim(2).Control(QString::fromLatin1(answer)), "ok");
        // The message of the round before has the same text and would satisfy the wait below at
        // once.
        FancyMessageBox::instance()->setText(QString());
        std::function<void()> apply;
        CConfigPageBase* page = showPage(2, -1, 37, apply);
        ASSERT_NE(page, nullptr);
        // `waitLoaded` cannot be used here, since the block never counts as loaded. The end of the
        // load is seen by the page being enabled and a message being shown.
        ASSERT_TRUE(waitUntil([&] { return page->isEnabled() && !toast().isEmpty(); }, kGeneralPagesBudgetMs));
        EXPECT_EQ(toast(), QStringLiteral("System Get Config The device's answer could not be read"));
        EXPECT_FALSE(page->blockLoaded());
        auto* zone = pageChild<QComboBox>(page, "comboBoxTimeZone");
        // Index -1 is no selection. A time zone left over or chosen by default could be mistaken
        // for the device's own.
        EXPECT_EQ(zone->currentIndex(), -1);
        EXPECT_FALSE(zone->isEnabled());
        for (QDateTimeEdit* edit : page->findChildren<QDateTimeEdit*>()) {
            EXPECT_EQ(edit->text().trimmed(), QString()) << edit->objectName().toStdString();
            EXPECT_FALSE(edit->isEnabled());
        }
        // Apply and OK are greyed, with the reason beside them; a click sends nothing.
        const int written = writes(2, 31037);
        EXPECT_FALSE(buttonOf(page, QStringLiteral("Apply"))->isEnabled());
        EXPECT_FALSE(buttonOf(page, QStringLiteral("OK"))->isEnabled());
        auto* notice = page->findChild<QLabel*>(QStringLiteral("labelNotRead"));
        ASSERT_NE(notice, nullptr);
        // (The page may have gone back to the main panel: it showed the other device's values.)
        EXPECT_TRUE(notice->isVisibleTo(page));
        EXPECT_EQ(notice->text(),
                  QStringLiteral("The settings could not be read from the device: there is nothing to apply"));
        // Cleared so that an empty text after `apply()` proves that the click raised no message of
        // its own.
        FancyMessageBox::instance()->setText(QString());
        apply();
        EXPECT_EQ(toast(), QString());
        // There is no event to wait for when nothing should happen, so a wrongly sent write is
        // given 200 ms to arrive before the count is compared.
        QTest::qWait(200);
        EXPECT_EQ(writes(2, 31037), written);
    }
    // A readable answer fills and enables the fields again.
    ASSERT_EQ(sim(2).Control(QStringLiteral("config reset")), "ok");
    // The bad answers must not leave lasting marks: the same page, loaded from a device that was
    // reset, has to enable its fields and show values again.
    std::function<void()> apply;
    CConfigPageBase* page = showPage(2, -1, 37, apply);
    ASSERT_TRUE(waitLoaded(page));
    auto* zone = pageChild<QComboBox>(page, "comboBoxTimeZone");
    EXPECT_TRUE(zone->isEnabled());
    EXPECT_GE(zone->currentIndex(), 0);
    for (QDateTimeEdit* edit : page->findChildren<QDateTimeEdit*>())
        EXPECT_FALSE(edit->text().trimmed().isEmpty()) << edit->objectName().toStdString();
}

TEST_F(GeneralPages, OneEditReachesTheDeviceAndOnlyItsKeyChanges)
{
    for (const EditCase& c : edits()) {
        SCOPED_TRACE(c.name);
        const int command = commandOf(c.id);
        // Per-channel blocks of a camera chosen as a whole are its first channel's.
        const int stored = c.id == 37 || c.id == 42 ? -1 : std::max(c.channel, 0);
        // The settings come before `old` is read, so they belong to the starting state and are not
        // mistaken for changes made by the page.
        for (const QString& put : c.puts)
            ASSERT_EQ(sim(c.type).Control(QStringLiteral("config put %1 %2 %3").arg(command).arg(stored).arg(put)),
                      "ok");
        // The simulator answers with one flat object whose keys are paths such as
        // `channels.0.main.bitRate`, so comparing key by key covers nested values too.
        const QJsonObject old = QJsonDocument::fromJson(get(c.type, command, stored).toUtf8()).object();
        std::function<void()> apply;
        CConfigPageBase* page = showPage(c.type, c.channel, c.id, apply);
        ASSERT_TRUE(waitLoaded(page));
        // The bit-rate answers of the load come first: the edit's own answer is the one after.
        ASSERT_TRUE(waitUntil(
            [page] {
                // Pages without a bit-rate list pass at once. On the encode page a load answer
                // that came after the edit could replace the list the edit relies on.
                auto* rates = page->findChild<QComboBox*>(QStringLiteral("comboBoxBitRateMain"));
                return !rates || rates->count() > 0;
            },
            kGeneralPagesBudgetMs));
        // The edit runs before the write count is noted, and nothing should be sent until
        // `apply()`.
        c.edit(page);
        const int written = writes(c.type, command);
        apply();
        ASSERT_TRUE(waitWrites(c.type, command, written + 1)) << toast().toStdString();
        const QJsonObject now = QJsonDocument::fromJson(get(c.type, command, stored).toUtf8()).object();
        EXPECT_EQ(now.value(c.key), c.value) << c.key.toStdString();
        // Compares the sets of keys first, so a key that appeared or vanished is found even though
        // the loop below walks only the old ones.
        EXPECT_EQ(now.keys(), old.keys());
        for (const QString& key : old.keys()) {
            // Keys in `alsoChanged` are excused from the comparison and not required to change.
            if (key != c.key && !c.alsoChanged.contains(key)) {
                EXPECT_EQ(now.value(key), old.value(key)) << key.toStdString();
            }
        }
        // Only one of the edits uses the system page, and its weekday rule is checked by value
        // because the loop above lets all the dst keys differ.
        if (c.id == 37) {
            EXPECT_EQ(now.value(QStringLiteral("dstStart.week")).toInt(), 2);
            EXPECT_EQ(now.value(QStringLiteral("dstStart.month")).toInt(), 3);
            EXPECT_EQ(now.value(QStringLiteral("dstEnd.week")).toInt(), 1);
            EXPECT_EQ(now.value(QStringLiteral("dstEnd.month")).toInt(), 11);
        }
        if (c.id == 41)
            encode()->snapshotPage()->hide();
    }
}

namespace {

using gen::encode::stream;

struct HostileCase {
    const char* name;
    int id, type, channel;
    char fill; // every byte of the block before the changes: 'A' leaves no text terminated
    // Applied on top of the fill byte, so a case has to name only the fields it wants to break.
    std::function<void(CBlockFields&)> change;
};

const std::vector<HostileCase>& hostile()
{
    using namespace gen;
    static const std::vector<HostileCase> all{
        {"encode: counts and indexes off every range", 39, 2, -1, 0,
         [](CBlockFields& f) {
             // Counts are set to the largest int, so a loop or an offset that trusted them would
             // run far past the end of the block.
             f.setInt32(encode::kChannelCount, 2147483647);
             f.setInt32(encode::kMaxMainFrameRate, 1000);
             f.setInt32(encode::kMaxExtraFrameRate, -1);
             f.setInt32(stream(0, 0) + encode::kResolution, 99);
             f.setInt32(stream(0, 1) + encode::kResolution, -1);
             f.setInt32(stream(0, 0) + encode::kQuality, 99);
             f.setInt32(stream(0, 0) + encode::kGop, -1);
             f.setInt32(stream(0, 0) + encode::kControl, 1000);
             // Mode 1 makes the per-channel profile records count, so the type 99 in the next
             // line, in the first record, is the one looked up.
             f.setByte(encode::kProfileMode, 1);
             f.setInt32(encode::kProfiles, 99);
             // -1 sets every bit in each row of the offered main resolutions, including bits that
             // have no row in the table.
             for (int n = 0; n < encode::kRows; ++n)
                 f.setInt32(encode::kMainOffered + 4 * n, -1);
         }},
        {"encode: a device profile type of 99", 39, 2, -1, 0,
         [](CBlockFields& f) { f.setInt32(encode::kProfiles + encode::kProfileSize * 64, 99); }},
        {"camera: counts, modes and levels off their lists", 43, 2, 0, 0,
         [](CBlockFields& f) {
             f.setInt32(camera::kExposureCount, 2147483647);
             // The whole array is filled because the count claims more than it holds. The times
             // fall from 90000 in steps of 1000, longest first, which is the order a save sends
             // them in.
             for (int i = 0; i < camera::kExposureCapacity; ++i)
                 f.setUint32(camera::kExposureTimes + 4 * i, static_cast<uint32_t>(90000 - 1000 * i));
             f.setInt32(camera::kExposureMode, 99);
             f.setInt32(camera::kSlowShutter, -1);
             f.setInt32(camera::kDncThreshold, 1000);
             f.setInt32(camera::kAeSensitivity, -1);
             // The clear-fog and fisheye rows are shown only when the device supports them, so
             // support is switched on to make the page look at the bad values 7 and 99.
             f.setByte(camera::kClearFogSupported, 1);
             f.setByte(camera::kClearFog, 7);
             f.setByte(camera::kFisheyeSupported, 1);
             f.setInt32(camera::kFisheyeApp, 99);
             f.setInt32(camera::kDayNightMode, -1);
         }},
        {"system: unterminated names, counts and codes off their lists", 37, 2, -1, 'A',
         [](CBlockFields& f) {
             // The names in the list are filled with 'A' and have no end, so both the count and
             // the length of each text must be limited by the block's layout.
             f.setInt32(general::kLanguageCount, 2147483647);
             f.setInt32(general::kStandardCount, 1000);
             f.setInt32(general::kLanguage, 99);
             f.setInt32(general::kStandard, -1);
             // The largest int must neither overflow in the conversion to a zone value nor land on
             // a listed zone. It has to be sent back as it came.
             f.setInt32(general::kZoneMinutesWest, 2147483647);
             f.setInt32(general::kMonth, 99);
             f.setInt32(general::kDateFormat, -1);
             f.setInt32(general::kStandby, 61);
         }},
        {"PTZ: unterminated names, counts and values off their lists", 42, 2, 0, 'A',
         [](CBlockFields& f) {
             f.setInt32(ptz::kProtocolCount, 2147483647);
             f.setInt32(ptz::kChannels + ptz::kBaudRate, 5);
             f.setInt32(ptz::kChannels + ptz::kDataBits, 99);
             f.setInt32(ptz::kChannels + ptz::kParity, -1);
             // Typing on this page is held between 1 and 255, but a loaded 300 has to survive an
             // Apply that edited nothing.
             f.setInt32(ptz::kChannels + ptz::kAddress, 300);
         }},
        {"version: unterminated texts, counts at their ends", 1, 2, -1, 'A',
         [](CBlockFields& f) {
             // Both counts are at the largest int, so adding them as ints would overflow.
             f.setInt32(version::kChannels1, 2147483647);
             f.setInt32(version::kChannels2, 2147483647);
             // Written as a subtraction because the lowest int cannot be written as one int
             // literal: 2147483648 does not fit.
             f.setInt32(version::kRunStatus, -2147483647 - 1);
             f.setInt32(version::kNatState, 99);
         }},
    };
    return all;
}

} // namespace

TEST_F(GeneralPages, AHostileBlockLeavesThePageUsableAndApplySendsItAsReceived)
{
    for (const HostileCase& c : hostile()) {
        SCOPED_TRACE(c.name);
        std::function<void()> apply;
        // A normal load comes first, so the page is open for the right device and expects an
        // answer when the bad block is put in by hand.
        CConfigPageBase* page = showPage(c.type, c.channel, c.id, apply);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitLoaded(page));
        // The block gets exactly the size the page expects, so the page refuses nothing for its
        // length and has to cope with the contents.
        QByteArray block(page->blockSize(), c.fill);
        CBlockFields fields(block);
        c.change(fields);
        // The window hands the page a reply as it does every accepted one.
        page->onUpdateConfig(c.id, device(c.type), m_window->currentChannel(), block.data());
        ASSERT_TRUE(page->blockLoaded());
        EXPECT_TRUE(page->isEnabled());
        if (c.id == 1)
            continue; // the version page never saves
        // This constructor copies the bytes, so the copy keeps the state before the save even if
        // `apply()` changes the page's block.
        const QByteArray shown(page->block(), page->blockSize());
        apply();
        // Nothing was edited: what goes out is what came in (the camera's shutters sorted).
        EXPECT_EQ(QByteArray(page->block(), page->blockSize()), shown);
        // These two pages are held to more: their block after loading and applying still equals
        // the received one byte for byte. The others may tidy their block while loading, so they
        // are only compared with what they had loaded.
        if (c.id == 37 || c.id == 42) {
            EXPECT_EQ(shown, block);
        }
    }
    // The device refuses such blocks; every answer comes back before the next test.
    EXPECT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kGeneralPagesBudgetMs));
}

TEST_F(GeneralPages, TypedValuesAreKeptInRangeOrRefused)
{
    struct Case {
        const char* name;
        int id, type, channel;
        QStringList puts;
        std::function<void(QWidget*)> type_;
        QString key;
        // A refused value is an undefined JSON value, which differs from a key that is saved as 0,
        // as the address "abc" is.
        QJsonValue saved; // undefined: nothing may be written
        QString shown;    // the edit's text after typing, where it matters
        const char* editName;
    } const cases[] = {
        // clang-format off
        {"PTZ address 300 shows 255", 42, 1, 0, {}, nullptr, QStringLiteral("channels.0.address"), 255,
         QStringLiteral("255"), "lineEditAddress"},
        {"PTZ address -5 shows 1", 42, 1, 0, {}, nullptr, QStringLiteral("channels.0.address"), 1, QStringLiteral("1"),
         "lineEditAddress"},
        {"PTZ address abc saves 0", 42, 1, 0, {}, nullptr, QStringLiteral("channels.0.address"), 0, QStringLiteral("abc"),
         "lineEditAddress"},
        {"standby 61 is not taken", 37, 1, -1, {QStringLiteral("standbyMinutes 10")}, nullptr,
         QStringLiteral("standbyMinutes"), 6, QStringLiteral("6"), "lineEditStandbyTime"},
        {"exposure 0.1 to 80 ms", 43, 2, 0, {QStringLiteral("exposureMode 0")}, nullptr,
         QStringLiteral("exposureTimeUpper"), 80000, QString(), nullptr},
        {"exposure 0.099 ms refused", 43, 2, 0, {QStringLiteral("exposureMode 0")}, nullptr,
         QStringLiteral("exposureTimeLower"), QJsonValue::Undefined, QString(), nullptr},
        {"exposure 80.001 ms refused", 43, 2, 0, {QStringLiteral("exposureMode 0")}, nullptr,
         QStringLiteral("exposureTimeUpper"), QJsonValue::Undefined, QString(), nullptr},
        // clang-format on
    };
    // Runs in step with `cases`: entry 3, "61", belongs to the standby case. With two texts the
    // first is the lower exposure time and the last the upper one.
    const QStringList typed[] = {{"300"}, {"-5"}, {"abc"}, {"61"}, {"0.1", "80"}, {"0.099", "1"}, {"1", "80.001"}};
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList& texts = typed[k++];
        const int command = commandOf(c.id);
        const int stored = c.id == 37 || c.id == 42 ? -1 : std::max(c.channel, 0);
        for (const QString& put : c.puts)
            ASSERT_EQ(sim(c.type).Control(QStringLiteral("config put %1 %2 %3").arg(command).arg(stored).arg(put)),
                      "ok");
        std::function<void()> apply;
        CConfigPageBase* page = showPage(c.type, c.channel, c.id, apply);
        ASSERT_TRUE(waitLoaded(page));
        if (c.editName) {
            auto* edit = pageChild<QLineEdit>(page, c.editName);
            edit->selectAll();
            // The old text is removed and the new one typed key by key, so the checks for each
            // keystroke run as they do for a user. "61" is therefore stopped after its first digit
            // and leaves "6", and "300" ends as 255.
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClicks(edit, texts.front());
            EXPECT_EQ(edit->text(), c.shown);
        } else {
            // Set whole: while typing, a lower time above the upper one is copied up.
            pageChild<QLineEdit>(page, "lineEditExposureModeTimeUpper")->setText(texts.back());
            pageChild<QLineEdit>(page, "lineEditExposureModeTimeLower")->setText(texts.front());
        }
        const int written = writes(c.type, command);
        apply();
        // 0.099 ms is 99 microseconds, one below the least allowed, and 80.001 ms is 80001, one
        // above the most. Both must bring up the message, and the write count must not move.
        if (c.saved.isUndefined()) {
            EXPECT_TRUE(waitUntil([] { return toast().startsWith(QStringLiteral("The exposure time")); },
                                  kGeneralPagesBudgetMs));
            EXPECT_EQ(writes(c.type, command), written);
            continue;
        }
        ASSERT_TRUE(waitWrites(c.type, command, written + 1)) << toast().toStdString();
        const QJsonObject now = QJsonDocument::fromJson(get(c.type, command, stored).toUtf8()).object();
        EXPECT_EQ(now.value(c.key), c.saved);
        // The upper time was compared through `key`. The lower one, typed as 0.1 ms, must have
        // arrived with it as 100 microseconds.
        if (c.id == 43) {
            EXPECT_EQ(now.value(QStringLiteral("exposureTimeLower")), 100);
        }
    }
}

// An address set back to its loaded value after an Apply is a change again: 1, 7, 1 ends at 1.
TEST_F(GeneralPages, AnAddressSetBackAfterAnApplyIsSentAgain)
{
    // PTZ blocks are kept under channel -1 for the whole device, although the page is opened for
    // channel 0.
    const int command = commandOf(42);
    ASSERT_EQ(sim(1).Control(QStringLiteral("config put %1 -1 channels.0.address 1").arg(command)), "ok");
    std::function<void()> apply;
    CConfigPageBase* page = showPage(1, 0, 42, apply);
    ASSERT_TRUE(waitLoaded(page));
    auto* address = pageChild<QLineEdit>(page, "lineEditAddress");
    // The starting value matters: the second round types it again, so it has to be 1 before the
    // first edit.
    ASSERT_EQ(address->text(), QStringLiteral("1"));
    const int written = writes(1, command);
    int round = 0;
    for (const char* text : {"7", "1"}) {
        SCOPED_TRACE(text);
        // Typing replaces the selected text, so no delete key is needed.
        address->selectAll();
        QTest::keyClicks(address, QString::fromLatin1(text));
        apply();
        // `round` is raised before it is used: the first pass waits for `written + 1`, the second
        // for `written + 2`. A second Apply that sent nothing would time out here.
        ASSERT_TRUE(waitWrites(1, command, written + ++round)) << toast().toStdString();
        const QJsonObject now = QJsonDocument::fromJson(get(1, command, -1).toUtf8()).object();
        EXPECT_EQ(now.value(QStringLiteral("channels.0.address")).toInt(), QByteArray(text).toInt());
    }
}

TEST_F(GeneralPages, CameraShuttersAndOptionalRowsFollowTheBlock)
{
    // The shutter times are given out of order on purpose: 10000, 40000, 20000. The list of the
    // page and the saved block must both come out longest first.
    const QStringList puts{QStringLiteral("exposureTimeCount 3"),
                           QStringLiteral("exposureTimes.0 10000"),
                           QStringLiteral("exposureTimes.1 40000"),
                           QStringLiteral("exposureTimes.2 20000"),
                           QStringLiteral("clearFogSupported 0"),
                           QStringLiteral("fisheyeSupported 1"),
                           QStringLiteral("fisheyeApp 0"),
                           QStringLiteral("fisheyeScene 6"),
                           QStringLiteral("agc 0")};
    for (const QString& put : puts)
        ASSERT_EQ(sim(2).Control(QStringLiteral("config put 31043 0 %1").arg(put)), "ok");
    std::function<void()> apply;
    CConfigPageBase* page = showPage(2, 0, 43, apply);
    ASSERT_TRUE(waitLoaded(page));
    auto* exposure = pageChild<QComboBox>(page, "comboBoxExposureMode");
    // One item stands before the three shutters. A time in microseconds is shown as a fraction of
    // a second: 40000 becomes 1/25, 20000 becomes 1/50 and 10000 becomes 1/100.
    ASSERT_EQ(exposure->count(), 4);
    EXPECT_EQ(exposure->itemText(1), QStringLiteral("HandOper_1/25"));
    EXPECT_EQ(exposure->itemText(2), QStringLiteral("HandOper_1/50"));
    EXPECT_EQ(exposure->itemText(3), QStringLiteral("HandOper_1/100"));
    EXPECT_FALSE(pageChild<QComboBox>(page, "comboBoxClearFog")->isVisible());
    EXPECT_TRUE(pageChild<QComboBox>(page, "comboBoxFisheyeSecene")->isVisible());
    EXPECT_EQ(pageChild<QComboBox>(page, "comboBoxFisheyeSecene")->currentText(), QStringLiteral("P360_SEPE"));
    // The upper AGC limit has a meaning only while `agc` is on, and it was set to 0 above.
    EXPECT_FALSE(pageChild<QLineEdit>(page, "lineEditAGCUpper")->isEnabled());
    // A manual shutter hides the time window, and the save sends the list longest first.
    exposure->setCurrentIndex(2);
    EXPECT_FALSE(pageChild<QLineEdit>(page, "lineEditExposureModeTimeLower")->isVisible());
    const int written = writes(2, 31043);
    apply();
    ASSERT_TRUE(waitWrites(2, 31043, written + 1));
    // The order and the mode have to be saved together. Mode 2 means the second shutter, 20000 in
    // the sorted list. In the order the device first sent it would have meant 40000.
    const QJsonObject now = QJsonDocument::fromJson(get(2, 31043, 0).toUtf8()).object();
    EXPECT_EQ(now.value(QStringLiteral("exposureTimes.0")), 40000);
    EXPECT_EQ(now.value(QStringLiteral("exposureTimes.1")), 20000);
    EXPECT_EQ(now.value(QStringLiteral("exposureTimes.2")), 10000);
    EXPECT_EQ(now.value(QStringLiteral("exposureMode")), 2);

    // A table mount has no scenes; the device's clear-fog row comes back with its support.
    for (const QString& put : {QStringLiteral("fisheyeApp 1"), QStringLiteral("clearFogSupported 1")})
        ASSERT_EQ(sim(2).Control(QStringLiteral("config put 31043 0 %1").arg(put)), "ok");
    page = showPage(2, 0, 43, apply);
    ASSERT_TRUE(waitLoaded(page));
    // Scene 6 is still stored in the block, but with the other mount the list has to be empty
    // rather than keep the old entries.
    EXPECT_EQ(pageChild<QComboBox>(page, "comboBoxFisheyeSecene")->count(), 0);
    EXPECT_TRUE(pageChild<QComboBox>(page, "comboBoxClearFog")->isVisible());
}

TEST_F(GeneralPages, AMainResolutionChangeAsksForTheShownChannelAndRebuildsTheExtraLists)
{
    std::function<void()> apply;
    auto* page = qobject_cast<CEncodeMediaConfig*>(showPage(1, 2, 39, apply));
    ASSERT_TRUE(waitLoaded(page));
    auto* mainRates = pageChild<QComboBox>(page, "comboBoxBitRateMain");
    // The answers of the load are let in first, so the spy created next does not take the load's
    // own main answer for the edit's.
    ASSERT_TRUE(waitUntil([&] { return mainRates->count() > 0; }, kGeneralPagesBudgetMs));
    CFacadeSpy answers(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigGetEncodeBitRateValue);
    auto* resolution = pageChild<QComboBox>(page, "comboBoxResolutionMain");
    pick(resolution, QStringLiteral("CIF"));
    // Looks at the page's own block and is read again further down, after the frame rate was
    // changed, so it shows the edits without a save.
    const CBlockFields fields(page->block(), page->blockSize());
    EXPECT_EQ(fields.int32(stream(2, 0) + gen::encode::kResolution), 3);
    // The main answer, then the extra question of the rebuilt list, both for channel 2.
    ASSERT_TRUE(waitUntil([&] { return answers.count() >= 2; }, kGeneralPagesBudgetMs));
    // In an answer, position 1 is the channel and position 2 the stream, 0 for main and 1 for
    // extra. The extra answer has to come second, because its question is asked only once the
    // extra list has been rebuilt.
    for (const auto& answer : answers)
        EXPECT_EQ(answer.at(1).toInt(), 2);
    EXPECT_EQ(answers.at(0).at(2).toInt(), 0);
    EXPECT_EQ(answers.at(1).at(2).toInt(), 1);
    EXPECT_GT(pageChild<QComboBox>(page, "comboBoxFPSExtra")->count(), 0);
    // A frame-rate question goes out for the shown channel too, and every copy is released.
    answers.clear();
    // The items start at 1 fps, so index 9 is 10 fps, the value expected in the block below.
    pageChild<QComboBox>(page, "comboBoxFPSMain")->setCurrentIndex(9);
    ASSERT_TRUE(waitUntil([&] { return answers.count() >= 1; }, kGeneralPagesBudgetMs));
    EXPECT_EQ(answers.at(0).at(1).toInt(), 2);
    EXPECT_EQ(fields.int32(stream(2, 0) + gen::encode::kFrameRate), 10);
    // Every question asked must have been answered and taken off the window's list, or the count
    // would stay above 0.
    EXPECT_TRUE(waitUntil([&] { return m_window->pendingQuestions() == 0; }, kGeneralPagesBudgetMs));
}

namespace {

// A combo's items, the current one marked with a star.
std::string shownRates(const QComboBox* combo)
{
    // Gives text such as "*512,768". One string comparison then covers the items, their order and
    // the current one, and a failure prints both lists.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << (i == combo->currentIndex() ? QStringLiteral("*") : QString()) + combo->itemText(i);
    return items.join(QLatin1Char(',')).toStdString();
}

} // namespace

// A frame-rate change offers the bit rates of the new rate for the channel being edited: after
// a save, the page opened again shows the same list with the same rate. A rate the operator
// picked stays while the new list offers it. Channel 0's record of the block is unlike channel
// 2's, so a list made for the wrong channel shows too.
TEST_F(GeneralPages, AFrameRateChangeOffersTheListThePageShowsWhenOpenedAgain)
{
    struct Case {
        const char* name;
        // 0 is the main stream and 1 the extra one. It picks the names from the three arrays below
        // and is compared with the stream number in the answer.
        int stream;
        int frameRate;      // the one picked
        const char* picked; // the bit rate picked before; null keeps the device's
    } const cases[] = {
        {"extra 15 to 10 fps, the device's 512 is not offered at 10", 1, 10, nullptr},
        {"extra 15 to 8 fps with 16 picked, which both rates offer", 1, 8, "16"},
        {"main 25 to 10 fps", 0, 10, nullptr},
    };
    const char* const fpsCombos[] = {"comboBoxFPSMain", "comboBoxFPSExtra"};
    const char* const rateCombos[] = {"comboBoxBitRateMain", "comboBoxBitRateExtra"};
    const char* const keys[] = {"main", "extra"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves to the device, so the stored block has to be restored before the next
        // one starts.
        ASSERT_EQ(sim(1).Control(QStringLiteral("config reset")), "ok");
        // The block is the one kept for channel 2, but the values changed are in its channel 0
        // record. If the page read the wrong record, resolution and quality would differ and so
        // would the list.
        for (const char* put : {"channels.0.main.resolution 3", "channels.0.extra.quality 6"})
            ASSERT_EQ(sim(1).Control(QStringLiteral("config put 31039 2 %1").arg(QLatin1String(put))), "ok");
        std::function<void()> apply;
        // Created before the page is shown, so that both rate answers of the load, one for each
        // stream, are counted.
        CFacadeSpy loaded(CGlobalLogic::instance(), &CGlobalLogic::getQualifiedRate);
        auto* page = qobject_cast<CEncodeMediaConfig*>(showPage(1, 2, 39, apply));
        ASSERT_TRUE(waitLoaded(page));
        ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 2; }, kGeneralPagesBudgetMs));
        auto* rates = pageChild<QComboBox>(page, rateCombos[c.stream]);
        if (c.picked)
            pick(rates, QString::fromLatin1(c.picked));

        CFacadeSpy answers(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigGetEncodeBitRateValue);
        // The list starts at 1 fps, so the index is the rate minus one.
        pageChild<QComboBox>(page, fpsCombos[c.stream])->setCurrentIndex(c.frameRate - 1);
        ASSERT_TRUE(waitUntil([&] { return answers.count() >= 1; }, kGeneralPagesBudgetMs));
        EXPECT_EQ(answers.at(0).at(2).toInt(), c.stream);
        // Taken before the save. This is what the page offered right after the edit, to be
        // compared with what a new load offers.
        const std::string offered = shownRates(rates);
        if (c.picked) {
            EXPECT_EQ(rates->currentText(), QLatin1String(c.picked)) << offered;
        }
        // The device's 512 may not be offered at the new rate, so the rate to be saved is whatever
        // the page now shows, not a number fixed in the test.
        const QString kept = rates->currentText();

        const int written = writes(1, 31039);
        apply();
        ASSERT_TRUE(waitWrites(1, 31039, written + 1)) << toast().toStdString();
        const QJsonObject now = QJsonDocument::fromJson(get(1, 31039, 2).toUtf8()).object();
        // For the extra stream this gives `channels.2.extra.`, to which the name of the value is
        // added.
        const QString key = QStringLiteral("channels.2.%1.").arg(QLatin1String(keys[c.stream]));
        EXPECT_EQ(now.value(key + QLatin1String("frameRate")).toInt(), c.frameRate);
        EXPECT_EQ(now.value(key + QLatin1String("bitRate")).toInt(), kept.toInt());

        // The spy still holds the two answers of the first load, and without this the wait for the
        // second load would end immediately.
        loaded.clear();
        page = qobject_cast<CEncodeMediaConfig*>(showPage(1, 2, 39, apply));
        ASSERT_TRUE(waitLoaded(page));
        ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 2; }, kGeneralPagesBudgetMs));
        // The page widget is kept by its container, so the combo found before the save is the same
        // one that the second load has filled.
        EXPECT_EQ(shownRates(rates), offered);
        EXPECT_EQ(pageChild<QComboBox>(page, fpsCombos[c.stream])->currentText(), QString::number(c.frameRate));
    }
}

// The bit-rate lists show the rates the device has, whatever the library proposes around them,
// and a main-stream change that keeps the extra resolution keeps the extra rate too.
TEST_F(GeneralPages, TheEncodePageShowsTheDevicesBitRatesAndAMainChangeKeepsTheExtraOne)
{
    std::function<void()> apply;
    auto* page = qobject_cast<CEncodeMediaConfig*>(showPage(1, 2, 39, apply));
    ASSERT_TRUE(waitLoaded(page));
    auto* mainRates = pageChild<QComboBox>(page, "comboBoxBitRateMain");
    auto* extraRates = pageChild<QComboBox>(page, "comboBoxBitRateExtra");
    ASSERT_TRUE(waitUntil([&] { return mainRates->count() > 0 && extraRates->count() > 0; }, kGeneralPagesBudgetMs));
    // These are the rates the simulator's block holds. The list is built from the library's
    // proposals, so the device's own rate has to be inserted when it is not one of them.
    EXPECT_EQ(mainRates->currentText(), QStringLiteral("4096"));
    EXPECT_EQ(extraRates->currentText(), QStringLiteral("512"));

    auto* extraResolution = pageChild<QComboBox>(page, "comboBoxResolutionExtra");
    const QString extraShown = extraResolution->currentText();
    // Created after the lists are filled, so the two answers counted below belong to the change of
    // the main resolution.
    CFacadeSpy answers(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigGetEncodeBitRateValue);
    auto* mainResolution = pageChild<QComboBox>(page, "comboBoxResolutionMain");
    // Collected only to be printed if the extra list stays empty after the change.
    QStringList offered;
    for (int i = 0; i < mainResolution->count(); ++i)
        offered << mainResolution->itemText(i);
    // A D1 main stream that lets channel 2 keep its CIF extra stream (the device's mask).
    CBlockFields(page->block(), page->blockSize())
        .setInt32(gen::encode::kExtraMasks + 4 * (gen::encode::kRows * 2 + 0), 0x1B);
    // D1 is row 0, so the mask looked up is the one written just above for channel 2. Its bit 3 is
    // set, which lets the CIF extra stream stay.
    pick(mainResolution, QStringLiteral("D1"));
    ASSERT_TRUE(waitUntil([&] { return answers.count() >= 2; }, kGeneralPagesBudgetMs));
    ASSERT_TRUE(waitUntil([&] { return !extraResolution->currentText().isEmpty(); }, kGeneralPagesBudgetMs))
        << offered.join(QLatin1Char(',')).toStdString();
    // The rate can be expected to stay only when the resolution did, so this is an `ASSERT_`.
    ASSERT_EQ(extraResolution->currentText(), extraShown);
    EXPECT_EQ(extraRates->currentText(), QStringLiteral("512"));
    const int written = writes(1, 31039);
    apply();
    ASSERT_TRUE(waitWrites(1, 31039, written + 1)) << toast().toStdString();
    const QJsonObject now = QJsonDocument::fromJson(get(1, 31039, 2).toUtf8()).object();
    EXPECT_EQ(now.value(QStringLiteral("channels.2.extra.bitRate")).toInt(), 512);
    EXPECT_EQ(now.value(QStringLiteral("channels.2.main.resolution")).toInt(), 0);
}

// A device that sends no allowed-extra masks (the simulator's, as many do) sets no limit of its
// own: a main-stream change keeps the extra stream, its rate and the device's list of extra
// resolutions, which a reload still offers.
TEST_F(GeneralPages, AMainChangeOnADeviceWithoutMasksKeepsTheExtraStreamAndItsResolutions)
{
    std::function<void()> apply;
    auto* page = qobject_cast<CEncodeMediaConfig*>(showPage(1, 2, 39, apply));
    ASSERT_TRUE(waitLoaded(page));
    auto* extraRates = pageChild<QComboBox>(page, "comboBoxBitRateExtra");
    auto* extraResolution = pageChild<QComboBox>(page, "comboBoxResolutionExtra");
    ASSERT_TRUE(waitUntil([&] { return extraRates->count() > 0; }, kGeneralPagesBudgetMs));
    // Counted before the edit. It must be more than one, or a list that shrank to the current
    // entry could not be told from the full one.
    const int offered = extraResolution->count();
    ASSERT_GT(offered, 1);
    const QString extraShown = extraResolution->currentText();
    CFacadeSpy answers(CGlobalLogic::instance(), &CGlobalLogic::deviceConfigGetEncodeBitRateValue);
    // The mask looked up for D1 is 0 here, which must mean no limit from the device, not that no
    // extra resolution is allowed.
    pick(pageChild<QComboBox>(page, "comboBoxResolutionMain"), QStringLiteral("D1"));
    ASSERT_TRUE(
        waitUntil([&] { return answers.count() >= 2 && m_window->pendingQuestions() == 0; }, kGeneralPagesBudgetMs));
    EXPECT_EQ(extraResolution->currentText(), extraShown);
    EXPECT_EQ(extraRates->currentText(), QStringLiteral("512"));

    const int written = writes(1, 31039);
    apply();
    ASSERT_TRUE(waitWrites(1, 31039, written + 1)) << toast().toStdString();
    const QJsonObject now = QJsonDocument::fromJson(get(1, 31039, 2).toUtf8()).object();
    EXPECT_EQ(now.value(QStringLiteral("channels.2.main.resolution")).toInt(), 0);
    EXPECT_EQ(now.value(QStringLiteral("channels.2.extra.resolution")).toInt(), 3);
    EXPECT_EQ(now.value(QStringLiteral("channels.2.extra.bitRate")).toInt(), 512);
    // Rows 0 to 4 are the extra resolutions the device offered at first. The save must send them
    // back as they were and not narrowed to what D1's table alone would allow.
    for (int row = 0; row < 32; ++row)
        EXPECT_EQ(now.value(QStringLiteral("extraResolutions.%1").arg(row)).toInt(), row <= 4 ? 1 : 0) << row;

    // Hiding and showing makes the page load again from the device, which by now holds the saved
    // block.
    page->hide();
    page->show();
    ASSERT_TRUE(waitLoaded(page));
    EXPECT_EQ(extraResolution->count(), offered);
    EXPECT_EQ(extraResolution->currentText(), extraShown);
}

TEST_F(GeneralPages, SnapshotListsFollowStandardMaskAndDeviceType)
{
    struct Case {
        const char* name;
        int type;
        QStringList puts;
        QStringList resolutions;
        // The second case uses resolution 25, which has no row in the table, so the whole offer is
        // listed but nothing is selected.
        QString resolution; // current, empty for none
        int intervals;
        QString interval;
    } const cases[] = {
        // clang-format off
        {"NTSC, rows 0 to 4 offered, CIF in use", 1,
         {"videoStandard 1", "snapshotResolutions 31", "channels.0.main.resolution 3", "channels.0.main.frameRate -3"},
         {"CIF(352x240)", "QCIF(176x120)"}, "CIF(352x240)", 6, "3"},
        {"a resolution off the table lists every offered row and picks none", 1,
         {"snapshotResolutions 0", "snapshotResolutionsOld 6", "channels.0.main.resolution 25"},
         {"HD1(704x288)", "BCIF(352x576)"}, QString(), 6, "0.5"},
        {"an IPC's intervals", 2, {"channels.0.main.frameRate -600"}, {"CIF(352x288)", "QCIF(176x144)"}, "CIF(352x288)",
         128, "600"},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(sim(c.type).Control(QStringLiteral("config reset")), "ok");
        // The masks have one bit for each row: 31 is rows 0 to 4 and 6 is rows 1 and 2, HD1 and
        // BCIF. The older mask counts only because the newer one is set to 0 in that case.
        for (const QString& put : c.puts)
            ASSERT_EQ(sim(c.type).Control(QStringLiteral("config put 31039 0 %1").arg(put)), "ok");
        if (c.type == 2) {
            ASSERT_EQ(sim(c.type).Control(QStringLiteral("config put 31039 0 channels.0.main.resolution 3")), "ok");
        }
        std::function<void()> apply;
        CConfigPageBase* page = showPage(c.type, 0, 41, apply);
        ASSERT_TRUE(waitLoaded(page));
        auto* resolution = pageChild<QComboBox>(page, "comboBoxResolution");
        QStringList shown;
        for (int i = 0; i < resolution->count(); ++i)
            shown << resolution->itemText(i);
        EXPECT_EQ(shown, c.resolutions);
        EXPECT_EQ(resolution->currentText(), c.resolution);
        auto* interval = pageChild<QComboBox>(page, "comboBoxInterval");
        EXPECT_EQ(interval->count(), c.intervals);
        // The snapshot stream keeps its interval as a negative frame rate: -3 is shown as 3 and
        // -600 as 600. Recorders offer 6 intervals and the IPC 128, which is how a value as large
        // as 600 can be listed.
        EXPECT_EQ(interval->currentText(), c.interval);
        encode()->snapshotPage()->hide();
    }
}

TEST_F(GeneralPages, ProfileListsFollowTheModeAndTheDevicesProfiles)
{
    std::function<void()> apply;
    auto* page = qobject_cast<CEncodeMediaConfig*>(showPage(2, -1, 39, apply));
    ASSERT_TRUE(waitLoaded(page));
    using namespace gen::encode;
    struct Case {
        // In mode 0 the type is a set of bits: 1 baseline, 2 main, 4 high. Type 5 is 1 + 4 and
        // lists baseline and high. `value` is a place in that shortened list, so 1 is high there.
        // Types 0 and 8 list nothing, and the row is hidden.
        int mode, type, value;
        QStringList items;
        int current;
    } const cases[] = {
        {1, 0, 0, {"baseline", "main profile", "high profile"}, -1},
        {0, 0, 0, {}, -1},
        {0, 1, 0, {"baseline"}, 0},
        {0, 2, 0, {"main profile"}, 0},
        {0, 3, 1, {"baseline", "main profile"}, 1},
        {0, 4, 0, {"high profile"}, 0},
        {0, 5, 1, {"baseline", "high profile"}, 1},
        {0, 6, 0, {"main profile", "high profile"}, 0},
        {0, 7, 2, {"baseline", "main profile", "high profile"}, 2},
        {0, 8, 0, {}, -1},
    };
    auto* profile = pageChild<QComboBox>(page, "comboBoxStaticEncodeMain");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.type));
        // A copy of the page's block is changed and handed back as an answer, so the cases run
        // without the device and leave other fields as they were loaded.
        QByteArray block(page->block(), page->blockSize());
        CBlockFields fields(block);
        fields.setByte(kProfileMode, static_cast<uint8_t>(c.mode));
        fields.setInt32(kProfiles + kProfileSize * kDeviceProfile, c.type);
        fields.setInt32(kProfiles + kProfileSize * kDeviceProfile + 4, c.value);
        page->onUpdateConfig(39, device(2), -1, block.data());
        QStringList items;
        for (int i = 0; i < profile->count(); ++i)
            items << profile->itemText(i);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(profile->currentIndex(), c.current);
        // `isVisibleTo` tells whether the widget would show if the page did, so the result does
        // not depend on the page being on screen.
        EXPECT_EQ(profile->isVisibleTo(page), !c.items.isEmpty());
        EXPECT_EQ(pageChild<QLabel>(page, "labelStaticEncode")->isVisibleTo(page), !c.items.isEmpty());
    }
    // Per channel: "high profile" saves type 3 and code 40 into channel 0's record and its
    // place into the device's record.
    QByteArray block(page->block(), page->blockSize());
    CBlockFields(block).setByte(kProfileMode, 1);
    page->onUpdateConfig(39, device(2), -1, block.data());
    pick(profile, QStringLiteral("high profile"));
    apply();
    // Read from the page's block straight after the save, without waiting for the device.
    const CBlockFields saved(page->block(), page->blockSize());
    EXPECT_EQ(saved.int32(kProfiles), 3);
    EXPECT_EQ(saved.int32(kProfiles + 4), 40);
    // The device's record holds the place in the full list, where "high profile" is the third item
    // and so 2, while the channel's record holds the code 40.
    EXPECT_EQ(saved.int32(kProfiles + kProfileSize * kDeviceProfile + 4), 2);
}

TEST_F(GeneralPages, TheExtraVideoSwitchGovernsTheExtraStream)
{
    std::function<void()> apply;
    auto* page = qobject_cast<CEncodeMediaConfig*>(showPage(2, -1, 39, apply));
    ASSERT_TRUE(waitLoaded(page));
    auto* video = pageChild<QCheckBox>(page, "checkBoxVideoExtra");
    auto* audio = pageChild<QCheckBox>(page, "checkBoxAudioExtra");
    const char* const combos[] = {"comboBoxResolutionExtra", "comboBoxQualityExtra", "comboBoxFPSExtra",
                                  "comboBoxStreamCtrlExtra", "comboBoxBitRateExtra", "comboBoxIFrameInterExtra"};
    ASSERT_TRUE(video->isChecked());
    // Switched on first, so that seeing it unchecked after the video goes off is the work of the
    // switch.
    audio->setChecked(true);
    QTest::mouseClick(video, Qt::LeftButton);
    EXPECT_FALSE(audio->isChecked());
    EXPECT_FALSE(audio->isEnabled());
    for (const char* name : combos)
        EXPECT_FALSE(pageChild<QComboBox>(page, name)->isEnabled()) << name;
    // Compression is left out of the `combos` list because it stays open to change while the extra
    // video is off.
    EXPECT_TRUE(pageChild<QComboBox>(page, "comboBoxCompressionExtra")->isEnabled());
    QTest::mouseClick(video, Qt::LeftButton);
    EXPECT_TRUE(audio->isEnabled());
    // CBR: the bit rate is chosen, the quality is not.
    auto* control = pageChild<QComboBox>(page, "comboBoxStreamCtrlExtra");
    // At a constant bit rate the encoder is steered by the rate, so the quality has nothing to
    // decide and is greyed.
    pick(control, QStringLiteral("CBR"));
    EXPECT_TRUE(pageChild<QComboBox>(page, "comboBoxBitRateExtra")->isEnabled());
    EXPECT_FALSE(pageChild<QComboBox>(page, "comboBoxQualityExtra")->isEnabled());
    for (const char* name : {"comboBoxResolutionExtra", "comboBoxFPSExtra", "comboBoxIFrameInterExtra"})
        EXPECT_TRUE(pageChild<QComboBox>(page, name)->isEnabled()) << name;
    // Saved: the switch off travels to the device.
    QTest::mouseClick(video, Qt::LeftButton);
    // The third click has left the video off, which is the state to be saved. The count is noted
    // after it and before the save.
    const int written = writes(2, 31039);
    apply();
    ASSERT_TRUE(waitWrites(2, 31039, written + 1));
    // The device was selected as a whole, so its first channel's block, channel 0, is the one
    // written.
    const QJsonObject now = QJsonDocument::fromJson(get(2, 31039, 0).toUtf8()).object();
    EXPECT_EQ(now.value(QStringLiteral("channels.0.extra.videoOn")), 0);
}

// The main stream's video switch cannot be turned off, yet it reads as the extra stream's switch
// does in the same state, not as a switched-off grey box.
TEST_F(GeneralPages, TheMainVideoSwitchReadsLikeTheExtraOneAndStaysOn)
{
    // How the switches look comes from the style sheet, so the program's own skin is loaded for
    // this test.
    CSkin skin;
    skin.load(CAppPaths::programFolder(), QStringLiteral("default"));
    // The style sheet belongs to the whole application, so the one in force is kept and put back
    // at the end for the tests that follow.
    const QString saved = qApp->styleSheet();
    qApp->setStyleSheet(skin.styleSheet());
    std::function<void()> apply;
    auto* page = qobject_cast<CEncodeMediaConfig*>(showPage(2, -1, 39, apply));
    ASSERT_TRUE(waitLoaded(page));
    auto* mainVideo = pageChild<QCheckBox>(page, "checkBoxVideoMain");
    auto* extraVideo = pageChild<QCheckBox>(page, "checkBoxVideoExtra");
    ASSERT_TRUE(mainVideo->isChecked());
    ASSERT_TRUE(extraVideo->isChecked());
    // Compares the two switches pixel by pixel. This is valid only because both are checked, which
    // the two checks above make sure of.
    EXPECT_EQ(mainVideo->grab().toImage(), extraVideo->grab().toImage());
    // A check box can be toggled by mouse and by the space key, so both are tried.
    QTest::mouseClick(mainVideo, Qt::LeftButton);
    QTest::keyClick(mainVideo, Qt::Key_Space);
    EXPECT_TRUE(mainVideo->isChecked());
    qApp->setStyleSheet(saved);
}

TEST_F(GeneralPages, LoadedValuesSelectTheirItemsOrNone)
{
    using namespace gen;
    std::function<void()> apply;
    // System: zones, and languages the table knows, in the device's order.
    CConfigPageBase* system = showPage(2, -1, 37, apply);
    ASSERT_TRUE(waitLoaded(system));
    auto* zone = pageChild<QComboBox>(system, "comboBoxTimeZone");
    // 90 minutes west is not a listed zone, so nothing may be selected. It stands last on purpose,
    // because the save after the loop works on the block of the last round.
    const struct {
        int minutes;
        const char* shown;
    } zones[] = {{-345, "[UTC+05:45]"}, {-210, "[UTC+03:30]"}, {210, "[UTC-03:30]"}, {0, "[UTC+00:00]"}, {90, ""}};
    for (const auto& z : zones) {
        QByteArray block(system->block(), system->blockSize());
        CBlockFields fields(block);
        fields.setInt32(general::kZoneMinutesWest, z.minutes);
        // Three names are sent, each in a field of 64 bytes, and the unknown one in the middle has
        // to be dropped. Dutch then moves up to index 1.
        fields.setInt32(general::kLanguageCount, 3);
        fields.setText(general::kLanguages, 64, QStringLiteral("English"));
        fields.setText(general::kLanguages + 64, 64, QStringLiteral("Klingon"));
        fields.setText(general::kLanguages + 128, 64, QStringLiteral("Dutch"));
        // The language is stored as a code and not as a place in the list: 31 has to find Dutch
        // through the item's data, whatever its index.
        fields.setInt32(general::kLanguage, 31);
        system->onUpdateConfig(37, device(2), -1, block.data());
        EXPECT_EQ(zone->currentText(), QLatin1String(z.shown)) << z.minutes;
    }
    auto* language = pageChild<QComboBox>(system, "comboBoxLanguage");
    ASSERT_EQ(language->count(), 2);
    EXPECT_EQ(language->itemData(1).toInt(), 31);
    EXPECT_EQ(language->currentText(), QStringLiteral("Dutch"));
    // A zone off the list goes back as it came.
    apply();
    EXPECT_EQ(CBlockFields(system->block(), system->blockSize()).int32(general::kZoneMinutesWest), 90);

    // PTZ: a protocol listed twice selects its later place.
    CConfigPageBase* ptzPage = showPage(1, 0, 42, apply);
    ASSERT_TRUE(waitLoaded(ptzPage));
    QByteArray block(ptzPage->block(), ptzPage->blockSize());
    CBlockFields fields(block);
    fields.setInt32(ptz::kProtocolCount, 3);
    // The names become PELCOD, PELCOP, PELCOD, so the channel's PELCOD matches places 0 and 2, and
    // the later one is expected.
    for (int i = 0; i < 3; ++i)
        fields.setText(ptz::kProtocols + 32 * i, 32, i == 1 ? QStringLiteral("PELCOP") : QStringLiteral("PELCOD"));
    fields.setText(ptz::kChannels, 32, QStringLiteral("PELCOD"));
    ptzPage->onUpdateConfig(42, device(1), 0, block.data());
    EXPECT_EQ(pageChild<QComboBox>(ptzPage, "comboBoxProtocol")->currentIndex(), 2);

    // Camera: a loaded window of 0 to 0 shows 0 and 80.0 and is refused as it stands.
    CConfigPageBase* camera = showPage(2, 0, 43, apply);
    ASSERT_TRUE(waitLoaded(camera));
    block = QByteArray(camera->block(), camera->blockSize());
    CBlockFields cam(block);
    // An upper time of 0 is shown as the largest allowed, 80.0, while a lower time of 0 is shown
    // as it is. That lower 0 is below 0.1 ms, so the save is refused though nobody typed anything.
    cam.setInt32(gen::camera::kExposureLower, 0);
    cam.setInt32(gen::camera::kExposureUpper, 0);
    cam.setInt32(gen::camera::kExposureMode, 0);
    camera->onUpdateConfig(43, device(2), 0, block.data());
    EXPECT_EQ(pageChild<QLineEdit>(camera, "lineEditExposureModeTimeLower")->text(), QStringLiteral("0"));
    EXPECT_EQ(pageChild<QLineEdit>(camera, "lineEditExposureModeTimeUpper")->text(), QStringLiteral("80.0"));
    const int written = writes(2, 31043);
    apply();
    // The page refuses before it sends, so the message is there as soon as `apply()` returns and
    // the write count can be compared without waiting.
    EXPECT_TRUE(toast().startsWith(QStringLiteral("The exposure time must be more than 0.1 ms")))
        << toast().toStdString();
    EXPECT_EQ(writes(2, 31043), written);
    // Everything was answered before the next test.
    EXPECT_TRUE(waitUntil([&] { return m_window->pendingRequests() == 0; }, kGeneralPagesBudgetMs));
}
