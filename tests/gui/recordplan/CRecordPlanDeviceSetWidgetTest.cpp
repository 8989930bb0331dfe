// The device set tab: devices logged in to simulated recorders and cameras through the real
// library, records kept by a store that keeps them (and, once, the library's own exports).
#include "FakeRecordPlanStore.h"
#include "RecordPlanTestSupport.h"

#include "CDeviceSimulator.h"

#include "liveview/CDeviceTreeWidget.h"
#include "recordplan/CRecordPlanDeviceSetTableView.h"
#include "recordplan/CRecordPlanDeviceSetWidget.h"
#include "widgets/CDeviceTrees.h"
#include "widgets/CModelManager.h"
#include "widgets/ItemRoles.h"

#include <QMenu>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>

namespace {

// Registered while statics are initialised, which is before the tests run. GoogleTest owns the
// environment and deletes it, so nothing here may.
[[maybe_unused]] const auto* const g_recordPlanDeviceSetWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new RecordPlanEnvironment);

constexpr int kBudgetMs = 30000;

// Two simulated devices, a recorder and a camera, logged in once for the whole program, and a
// device that never answers.
class Devices
{
public:
    // Built on the first call and shared by the later ones, so the slow login is paid for once per
    // program.
    static Devices& get()
    {
        static Devices devices;
        return devices;
    }
    // Stays false when the simulators are not built, do not start, or do not get both devices
    // logged in within the budget.
    bool ready = false;
    int recorder = 0;
    int camera = 0;
    int offline = 0;

private:
    Devices()
    {
        // An early return leaves ready false and the ids at 0, which SetUp() reports.
        if (!CDeviceSimulator::Built())
            return;
        CDeviceSimulator::Options cameraOptions;
        cameraOptions.channels = 1;
        cameraOptions.extra = {QStringLiteral("--device-type"), QStringLiteral("2")};
        if (!m_recorderSim.Start() || !m_cameraSim.Start(cameraOptions))
            return;
        // One address per device: the library keeps no two devices at the same address.
        recorder = add(QStringLiteral("127.0.0.1"), m_recorderSim.Port(), QStringLiteral("Recorder"));
        camera = add(QStringLiteral("localhost"), m_cameraSim.Port(), QStringLiteral("Camera"));
        // Added on a free port that no simulator was started on, so this device exists in the
        // library but has no login.
        offline = add(QStringLiteral("127.0.0.3"), CDeviceSimulator::FreePort(), QStringLiteral("Away"));
        // The offline device is left out of the condition, since waiting for it would use up the
        // whole budget and leave ready false.
        ready = waitUntil([&] { return loggedIn(recorder) && loggedIn(camera); }, kBudgetMs);
    }
    static int add(const QString& address, int port, const QString& name)
    {
        return CGlobalLogic::instance()->addDevice(0, 0, address, port, QString(), QStringLiteral("admin"),
                                                   QStringLiteral("admin"), name, 0, true);
    }
    // The handle is read only after the lookup has succeeded, because info is not filled in before
    // that.
    static bool loggedIn(int device)
    {
        Pelk_DeviceInfo info;
        return CGlobalLogic::instance()->getDeviceInfo(device, &info) > 0 && info.loginHandle > 0;
    }
    CDeviceSimulator m_recorderSim;
    CDeviceSimulator m_cameraSim;
};

// Builds a stored record. The copies leave out the terminating zero, so they count on zeroed
// fields, and channelName has to be shorter than its field.
Pelk_RecordPlanDevice record(int id, int device, int channel, const char* name, const char* channelName = "")
{
    Pelk_RecordPlanDevice r = FakeRecordPlanStore::device(id, device, channel, name);
    std::memcpy(r.ChannelName, channelName, std::strlen(channelName));
    std::memcpy(r.MAC, "00:11", 5);
    return r;
}

// Counts hidden menus too, as topLevelWidgets() lists windows that exist and not just visible
// ones. A menu that was closed but not deleted therefore shows up as a higher count.
int topLevelMenus()
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(widget))
            ++count;
    return count;
}

class DeviceSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        // The first test to get here starts the simulators and waits for the logins. Ids of 0 and
        // 0 in the message are what an early return of the constructor leaves.
        ASSERT_TRUE(Devices::get().ready) << Devices::get().recorder << " " << Devices::get().camera;
        clearToast();
    }
    // Records have to be in m_store before this call, since the page reads them once and a later
    // show does not load them again. It waits for exposure because the tests send mouse events to
    // positions in the window.
    CRecordPlanDeviceSetWidget& open()
    {
        m_page =
            std::make_unique<CRecordPlanDeviceSetWidget>(CGlobalLogic::instance(), *CModelManager::instance()->trees());
        m_page->resize(1200, 1500); // all 36 rows and room below them
        m_page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        return *m_page;
    }
    QString cell(int row, int column) const { return m_page->model()->item(row, column)->text(); }
    QString key(int row) const { return m_page->model()->item(row, 0)->data(ItemRole::RecordPlanKey).toString(); }
    // visualRect() is empty for a row scrolled out of view, so the page has to be tall enough to
    // show the row that is asked for.
    QPoint rowPoint(int row, int column = 2) const
    {
        return m_page->table()->visualRect(m_page->model()->index(row, column)).center();
    }
    // A press without a release is enough to make the row the target of the next add().
    void press(int row) { QTest::mousePress(m_page->table()->viewport(), Qt::LeftButton, {}, rowPoint(row)); }
    void tickRow(int row) { QTest::mouseClick(m_page->table()->viewport(), Qt::LeftButton, {}, rowPoint(row, 0)); }
    // What a double-click on a channel of the device tree sends.
    void add(int device, int channel, const QString& name = QString())
    {
        emit m_page->deviceTree()->addDeviceToRecordPlan(device, channel, name);
    }
    void save() { clickText<QToolButton>(m_page.get(), QStringLiteral("Save")); }

    // Declared before m_page so that it is destroyed after it, and the page has its store for as
    // long as it lives.
    FakeRecordPlanStore m_store;
    std::unique_ptr<CRecordPlanDeviceSetWidget> m_page;
};

TEST_F(DeviceSet, RowsAreFilledFromRecordsInIdOrderAndLoadedOnce)
{
    const Devices& d = Devices::get();
    struct Case {
        const char* name;
        std::vector<Pelk_RecordPlanDevice> records;
        QStringList names; // column 2 of rows 1 to 4
        QStringList channels;
    };
    // A record with ID n fills row n - 1, so ID 3 goes to index 2. Channels are stored from 0 and
    // shown from 1: channel 1 of the recorder reads Channel2:Gate. A camera shows no channel name,
    // and neither does a device that is gone. Records are taken in rising ID order, so after ID 3
    // the record with ID 1 is passed over and row 1 stays free.
    const Case cases[] = {
        {"none", {}, {"UnConfig", "UnConfig", "UnConfig", "UnConfig"}, {"", "", "", ""}},
        {"ids 1 and 3",
         {record(1, d.recorder, 1, "Recorder", "Gate"), record(3, d.camera, 0, "Camera", "Lens")},
         {"Recorder", "UnConfig", "Camera", "UnConfig"},
         {"Channel2:Gate", "", "Channel1", ""}},
        {"ids 3 then 1",
         {record(3, d.camera, 0, "Camera"), record(1, d.recorder, 1, "Recorder")},
         {"UnConfig", "UnConfig", "Camera", "UnConfig"},
         {"", "", "Channel1", ""}},
        {"a device that no longer exists",
         {record(1, 9999, 4, "Gone", "Door")},
         {"Gone does not exist", "UnConfig", "UnConfig", "UnConfig"},
         {"Channel5", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.devices = c.records;
        // Reset for each case, so that the count below belongs to this page alone.
        m_store.listed = 0;
        open();
        ASSERT_EQ(m_page->model()->rowCount(), 36);
        EXPECT_EQ(cell(35, 1), QStringLiteral("Plan Channel 36"));
        for (int row = 0; row < 4; ++row) {
            EXPECT_EQ(cell(row, 2), c.names[row]) << row;
            EXPECT_EQ(cell(row, 3), c.channels[row]) << row;
        }
        m_page->hide();
        m_page->show();
        EXPECT_EQ(m_store.listed, 1) << "shown again, not reloaded";
        // Destroys the page before the next open(), which would otherwise build the new page while
        // the old one is still alive.
        m_page.reset();
    }
}

TEST_F(DeviceSet, AddingAChannelIsCheckedBeforeTheRowChanges)
{
    const Devices& d = Devices::get();
    m_store.devices = {record(1, d.recorder, 0, "Recorder"), record(2, 9999, 0, "Gone")};
    open();
    // Sent before a press on any row, so there is no target and the page must refuse.
    add(d.recorder, 2, QStringLiteral("Yard"));
    EXPECT_EQ(toastText(), QStringLiteral("Please Select a Record Plan Channel.")) << "no row pressed yet";

    struct Case {
        const char* name;
        int row; // pressed, -1 outside the rows
        int device, channel;
        enum { None, Yes, No } question;
        const char* toast;
        const char* nameAfter; // column 2 of the row afterwards
        const char* channelAfter;
    };
    // The cases run in order on one page and build on each other. Row index 4 takes recorder
    // channel 1 in the fourth case, which is why the next attempts at that channel are refused.
    // The declined override leaves index 0 at Channel1:, and the accepted one turns it into
    // Channel4:Gate. A row whose device no longer exists is overwritten without a question.
    const Case cases[] = {
        {"not logged in", 4, d.offline, 0, Case::None, "Device is not login,And can not add.", "UnConfig", ""},
        {"unknown device", 4, 9998, 0, Case::None, "", "UnConfig", ""},
        {"press outside the rows", -1, d.recorder, 3, Case::None, "Please Select a Record Plan Channel.", nullptr,
         nullptr},
        {"free row, recorder", 4, d.recorder, 1, Case::None, "", "Recorder", "Channel2:Gate"},
        {"free row, camera", 5, d.camera, 0, Case::None, "", "Camera", "Channel1"},
        {"already in a row", 6, d.recorder, 1, Case::None, "This device's id has added.", "UnConfig", ""},
        {"already in this row", 4, d.recorder, 1, Case::None, "This device's id has added.", "Recorder",
         "Channel2:Gate"},
        {"override declined", 0, d.recorder, 3, Case::No, "", "Recorder", "Channel1:"},
        {"override accepted", 0, d.recorder, 3, Case::Yes, "", "Recorder", "Channel4:Gate"},
        {"row of a deleted device", 1, d.recorder, 2, Case::None, "", "Recorder", "Channel3:Gate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases expect an empty toast, which holds only if the text of the case before is
        // gone.
        clearToast();
        // A press below the last row drops the earlier target, so the following add() is refused
        // as if no row had been pressed.
        if (c.row >= 0)
            press(c.row);
        else
            QTest::mousePress(m_page->table()->viewport(), Qt::LeftButton, {},
                              QPoint(5, m_page->table()->viewport()->height() - 5));
        bool asked = false;
        // The answer is set up before add(), because the question is asked and answered within
        // that call. asked is already checked on the line after it.
        if (c.question != Case::None)
            answerNextBox([&asked, c](CMessageBox* box) {
                asked = true;
                EXPECT_TRUE(box->findChildren<QLabel*>().size() > 0);
                if (c.question == Case::Yes)
                    pressYes(box);
                else
                    clickText<QPushButton>(box->panel(), QStringLiteral("No"));
            });
        add(c.device, c.channel, QStringLiteral("Gate"));
        EXPECT_EQ(asked, c.question != Case::None);
        EXPECT_EQ(toastText(), QString::fromLatin1(c.toast));
        // Null names mark the case without a row, where index -1 has no cell to read.
        if (c.nameAfter) {
            EXPECT_EQ(cell(c.row, 2), QString::fromLatin1(c.nameAfter));
            EXPECT_EQ(cell(c.row, 3), QString::fromLatin1(c.channelAfter));
        }
    }
}

TEST_F(DeviceSet, RemoveRenumbersAndSaveSendsOneBoundedRecordPerRow)
{
    const Devices& d = Devices::get();
    m_store.devices = {record(2, d.recorder, 1, "Recorder", "Front:Gate")};
    open();
    // The name may hold a colon itself, and the cell shows it in full.
    EXPECT_EQ(cell(1, 3), QStringLiteral("Channel2:Front:Gate"));
    // With nothing ticked, Remove takes no rows and says so.
    clickText<QToolButton>(m_page.get(), QStringLiteral("Remove"));
    EXPECT_EQ(toastText(), QStringLiteral("Please select device."));
    tickRow(2); // rows 3 and 6; row 2 stays configured
    tickRow(5);
    clickText<QToolButton>(m_page.get(), QStringLiteral("Remove"));
    // 36 rows less the two ticked ones. The configured row at index 1 lies above both, so it keeps
    // its place and is saved with ID 2.
    ASSERT_EQ(m_page->model()->rowCount(), 34);
    // After a removal the number column holds bare numbers from 1 instead of Plan Channel 1 and so
    // on.
    EXPECT_EQ(cell(0, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(33, 1), QStringLiteral("34"));

    save();
    EXPECT_EQ(toastText(), QStringLiteral("Save Success!"));
    // Free rows are sent too, so the count matches the rows in the table and the IDs run from 1 to
    // 34 without gaps.
    ASSERT_EQ(m_store.added.size(), 34u);
    for (size_t i = 0; i < m_store.added.size(); ++i)
        EXPECT_EQ(m_store.added[i].ID, static_cast<int>(i) + 1);
    const Pelk_RecordPlanDevice& saved = m_store.added[1];
    EXPECT_EQ(saved.DeviceID, d.recorder);
    EXPECT_EQ(saved.RecordChannel, 1);
    // Of the cell text Channel2:Front:Gate only the part between the first and second colon is
    // saved as the channel name.
    EXPECT_STREQ(saved.ChannelName, "Front");
    EXPECT_STREQ(saved.Name, "Recorder");
    EXPECT_EQ(saved.RecordLen, 10);
    EXPECT_EQ(saved.AlarmRecordLen, 60);
    // A free row is sent as device -1 and channel -1 with an empty name. The UnConfig shown in the
    // table does not reach the store.
    EXPECT_EQ(m_store.added[0].DeviceID, -1);
    EXPECT_EQ(m_store.added[0].RecordChannel, -1);
    EXPECT_EQ(m_store.added[0].Name[0], '\0');

    // The library keeps nothing: its refusal is shown.
    m_store.takeDevices = false;
    save();
    EXPECT_EQ(toastText(), QStringLiteral("Save Failed"));
}

TEST_F(DeviceSet, TheRowMenuResetsAConfiguredRowAndIsNotOfferedOnAFreeOne)
{
    const Devices& d = Devices::get();
    m_store.devices = {record(1, d.recorder, 0, "Recorder")};
    open();
    const qsizetype menus = m_page->findChildren<QMenu*>().size();
    const int topMenus = topLevelMenus();
    // Ticked beforehand to show that resetting the row leaves its check box alone.
    tickRow(0);
    QTest::mouseClick(m_page->table()->viewport(), Qt::RightButton, {}, rowPoint(1));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    bool shown = false;
    // Scheduled before the press, because the press does not return until the menu has closed. A
    // failed ASSERT leaves only this lambda, so shown tells the test whether the menu was reached.
    QTimer::singleShot(50, [&shown] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        shown = true;
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Remove this Config"));
        // Triggering an action from code does not close the menu, so it is closed explicitly to
        // let the waiting press return.
        menu->actions()[0]->trigger();
        menu->close();
    });
    QTest::mousePress(m_page->table()->viewport(), Qt::RightButton, {}, rowPoint(0));
    EXPECT_TRUE(shown);
    // The key joins device and channel with an underscore, and -1 for both marks a free row.
    EXPECT_EQ(key(0), QStringLiteral("-1_-1"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("UnConfig"));
    EXPECT_EQ(m_page->model()->item(0, 0)->checkState(), Qt::Checked) << "the tick stays";
    // Menus are counted both as children of the page and as windows, so one left behind is noticed
    // with or without a parent.
    EXPECT_EQ(m_page->findChildren<QMenu*>().size(), menus);
    EXPECT_EQ(topLevelMenus(), topMenus) << "the menu went with its close";
}

// Uses neither the fixture nor a fake store, so the calls reach the library's own exports. The 36
// free rows appear even though nothing is listed.
TEST(DeviceSetLibrary, TheLibrarysExportsKeepNothingAndSaveSaysSo)
{
    clearToast();
    CRecordPlanDeviceSetWidget page(CGlobalLogic::instance(), *CModelManager::instance()->trees());
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(page.model()->rowCount(), 36);
    clickText<QToolButton>(&page, QStringLiteral("Save"));
    EXPECT_EQ(toastText(), QStringLiteral("Save Failed"));
}

} // namespace
