// The tour, view, folder, record-setting, record-plan and alarm-setting exports on a logged-in
// user, and the load pass that brings these stores in.
#include "ContextTestSupport.h"

#include "base/core/CPlayWindow.h"
#include "base/util/TextUtils.h"
#include "storage/CRecordPlanScheduler.h"
#include "storage/CStorageManager.h"
#include "storage/CTourInfoManager.h"
#include "storage/CViewProjectInfoManager.h"

#include <QDir>
#include <QSettings>
#include <QSqlQuery>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Runs each test as a logged-in user with fresh stores and windows 0 to 7 idle, so a test decides
// through Play which windows are busy.
class ProjectExports : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        // Drops stores left by an earlier test before the login, so the login starts from new
        // ones.
        ResetStores();
        ASSERT_EQ(Login("admin", "tovek"), 1);
        CMessageHub* hub = CMessageHub::GetInstance();
        // Creating a view looks at which windows are busy, so the low windows the tests use must
        // start out closed.
        for (int wnd = 0; wnd < 8; ++wnd)
            hub->GetPlayWindow(wnd)->SetStatus(CPlayWindow::Binding::Activity::Closed);
    }

    void TearDown() override
    {
        // The context ends before the stores it works with are destroyed.
        ContextFixture::TearDown();
        ResetStores();
    }

    // Destroys the three store singletons. The record plan scheduler is not among them, so its
    // fields can carry values from before; tests that depend on them set them first.
    static void ResetStores()
    {
        CTourInfoManager::destroyInstance();
        CViewProjectInfoManager::destroyInstance();
        CStorageManager::destroyInstance();
    }

    // Marks a window as playing by setting its fields directly, without going through a play
    // export. View creation and the alarm settings take device, channel and stream from these
    // fields.
    static void Play(int wnd, int device, int channel, int stream)
    {
        CPlayWindow* window = CMessageHub::GetInstance()->GetPlayWindow(wnd);
        window->SetStatus(CPlayWindow::Binding::Activity::Playing);
        window->SetDeviceId(device);
        window->SetChannel(channel);
        window->SetStream(stream);
    }
};

} // namespace

TEST_F(ProjectExports, TourProjectsThroughTheExports)
{
    EXPECT_EQ(Pelk_Client_GetTourProjectsCount(), 0);
    Pelk_ProjectInfo out;
    // An empty list answers -2 and a null pointer -1, so a caller can tell the two apart.
    EXPECT_EQ(Pelk_Client_GetFirstTourProject(&out), -2);
    EXPECT_EQ(Pelk_Client_GetFirstTourProject(nullptr), -1);

    Pelk_ProjectInfo project;
    std::strcpy(project.Name, "Entrance");
    project.StayTime = 20;
    project.windows[0] = {1, 4, 0, 1};
    ASSERT_EQ(Pelk_Client_AppendTourProject(&project), 1);
    EXPECT_EQ(project.TourIndex, 1);
    // The same struct is appended again with TourIndex still 1. The index passed in is ignored and
    // 2 is written back, and unlike views, two tours may share a name.
    ASSERT_EQ(Pelk_Client_AppendTourProject(&project), 1);
    EXPECT_EQ(project.TourIndex, 2);
    EXPECT_EQ(Pelk_Client_AppendTourProject(nullptr), 0);
    EXPECT_EQ(Pelk_Client_GetTourProjectsCount(), 2);

    ASSERT_EQ(Pelk_Client_GetFirstTourProject(&out), 1);
    EXPECT_EQ(out.TourIndex, 1);
    ASSERT_EQ(Pelk_Client_GetNextTourProject(&out), 1);
    // The end of the walk gives the same -2 as an empty list.
    EXPECT_EQ(Pelk_Client_GetNextTourProject(&out), -2);

    project.StayTime = 99;
    EXPECT_EQ(Pelk_Client_EditTourProject(2, &project), 1);
    // Editing or getting an unknown index gives 0; a null output pointer gives -1 instead.
    EXPECT_EQ(Pelk_Client_EditTourProject(7, &project), 0);
    ASSERT_EQ(Pelk_Client_GetTourProject(2, &out), 1);
    EXPECT_EQ(out.StayTime, 99);
    EXPECT_EQ(Pelk_Client_GetTourProject(7, &out), 0);
    EXPECT_EQ(Pelk_Client_GetTourProject(2, nullptr), -1);
    EXPECT_EQ(Pelk_Client_RemoveTourProject(1), 1);

    // The next load pass reads the same projects back from tour.db.
    CTourInfoManager::getInstance()->readAllTourProjects();
    // Two appended less one removed leaves one. The read must replace the list in memory: adding
    // to it would give two, and a removal that missed the database would bring tour 1 back.
    EXPECT_EQ(Pelk_Client_GetTourProjectsCount(), 1);
}

TEST_F(ProjectExports, CreateViewProjectChecksItsArguments)
{
    // Windows 1 and 2 are busy while 0 and 3 stay idle, so a view over windows 0 to 3 holds both
    // kinds.
    Play(1, 3, 2, 1);
    Play(2, 5, 0, 0);
    struct Case {
        const char* name;
        int firstWnd;
        int count;
        int expected;
    };
    // Bad arguments give -1, while a valid range without a busy window gives -23. A count of 0
    // belongs to the second group: it passes the range check but covers no window.
    const Case cases[] = {
        {nullptr, 0, 4, -1}, {"v", -1, 4, -1}, {"v", 0, -1, -1}, {"v", 490, 10, -1}, // past every window
        {"v", 250, 10, -1},                                                          // past the live-view windows
        {"v", 0, 65, -1},                                                            // more windows than a view holds
        {"v", 0, 0, -23},    {"v", 4, 4, -23},                                       // four idle windows
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pelk_Client_CreateViewProject(c.name, c.firstWnd, c.count), c.expected)
            << c.firstWnd << "+" << c.count;

    // Success returns the new project's ID, here 1, and a name already in use gives -33.
    ASSERT_EQ(Pelk_Client_CreateViewProject("Front", 0, 4), 1);
    EXPECT_EQ(Pelk_Client_CreateViewProject("Front", 0, 4), -33);
    Pelk_ViewProjectInfo view;
    ASSERT_EQ(Pelk_Client_GetViewProject(1, &view), 1);
    // WindowMode is the count passed in. Slot n holds window firstWnd + n, and idle windows keep
    // their slot as invalid, so the layout does not shift: window 1 lands in slot 1, not slot 0.
    EXPECT_EQ(view.WindowMode, 4);
    EXPECT_EQ(view.windows[0].isValid, 0);
    EXPECT_EQ(view.windows[1].isValid, 1);
    EXPECT_EQ(view.windows[1].DeviceID, 3);
    EXPECT_EQ(view.windows[1].Channel, 2);
    EXPECT_EQ(view.windows[1].Stream, 1);
    EXPECT_EQ(view.windows[2].DeviceID, 5);
    EXPECT_EQ(view.windows[3].isValid, 0);

    std::string longName(100, 'x'); // cut to the field, and still found as a duplicate
    // 64 is the largest count accepted, as 65 was refused above. The ID is 2, so the refused
    // duplicate used none up.
    ASSERT_EQ(Pelk_Client_CreateViewProject(longName.c_str(), 0, 64), 2);
    EXPECT_EQ(Pelk_Client_CreateViewProject(longName.c_str(), 0, 4), -33);

    EXPECT_EQ(Pelk_Client_RemoveViewProject(1), 1);
    EXPECT_EQ(Count(3, 22), 1);
    EXPECT_EQ(Pelk_Client_RemoveViewProject(1), 0);  // already gone
    EXPECT_EQ(Pelk_Client_RemoveViewProject(99), 0); // never stored
    // The two failed removals leave the count at 1; only a removal that took something away adds
    // to it.
    EXPECT_EQ(Count(3, 22), 1);
    EXPECT_EQ(Pelk_Client_GetFirstViewProject(&view), 1);
    // The remaining view keeps ID 2; removing a view does not renumber the others.
    EXPECT_EQ(view.ProjectID, 2);
    EXPECT_EQ(Pelk_Client_GetNextViewProject(&view), -2);
}

TEST_F(ProjectExports, FolderTextsAreCutAndTerminated)
{
    ASSERT_EQ(Pelk_Client_SetCapturePath("/srv/pictures/\xc3\xa9t\xc3\xa9"), 1);
    char small[4];
    // Filled with a visible letter so that a missing terminator would show in the comparison. Of
    // the four bytes, three carry text and the last the zero, which gives "/sr"; a cut text still
    // counts as success.
    std::memset(small, 'z', sizeof small);
    ASSERT_EQ(Pelk_Client_GetCapturePath(small, sizeof small), 1);
    EXPECT_STREQ(small, "/sr");
    char buf[PELK_PATH_BUFFER];
    ASSERT_EQ(Pelk_Client_GetCapturePath(buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "/srv/pictures/\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(Pelk_Client_GetCapturePath(nullptr, 4), -1);
    // A size of 0 leaves no room even for the terminator, so it is refused like a null buffer.
    EXPECT_EQ(Pelk_Client_GetDownloadPath(buf, 0), -1);
    EXPECT_EQ(Pelk_Client_SetDownloadPath(nullptr), -1);

    char empty[PELK_PATH_BUFFER] = "";
    // The flag picks the direction: true sets the folder from the buffer, false writes it into the
    // buffer. Errors here are 0, not the -1 of the other folder exports.
    EXPECT_EQ(Pelk_Client_RecordPath(empty, true), 0);
    char record[PELK_PATH_BUFFER] = "/mnt/rec1";
    EXPECT_EQ(Pelk_Client_RecordPath(record, true), 1);
    // No size is passed, so the buffer handed over for reading should be a full PELK_PATH_BUFFER
    // long.
    ASSERT_EQ(Pelk_Client_RecordPath(buf, false), 1);
    EXPECT_STREQ(buf, "/mnt/rec1");
    EXPECT_EQ(Pelk_Client_RecordPath(nullptr, false), 0);
    EXPECT_EQ(Pelk_Client_SaveCaptureInfo(), -25);
    EXPECT_EQ(Pelk_Client_QueryCaptureInfo(), -25);
}

TEST_F(ProjectExports, RecordSettingsAreSavedAndLoadedBack)
{
    Pelk_RecordSettings settings;
    settings.IsCover = 1;
    settings.LeaveSpace = 2048;
    settings.PackageTime = 10;
    settings.Disks = {"/mnt/rec1", "/mnt/rec2"};
    ASSERT_EQ(Pelk_Client_SetRecordSettings(&settings), 1);
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        // The fields are spoiled under the scheduler's own mutex. The inner block ends the lock
        // before LoadAll, which could otherwise wait forever if it takes the same mutex.
        QMutexLocker lock(&scheduler->Mutex());
        scheduler->m_disks.clear();
        scheduler->m_leaveSpace = 1;
    }
    // With the disks cleared and the space set to 1, the values checked below for these two can
    // only come from what was saved.
    CClientContext::Existing()->LoadAll();
    Pelk_RecordSettings out;
    ASSERT_EQ(Pelk_Client_GetRecordSettings(&out), 1);
    EXPECT_EQ(out.IsCover, 1);
    EXPECT_EQ(out.LeaveSpace, 2048);
    EXPECT_EQ(out.PackageTime, 10);
    EXPECT_EQ(out.Disks, settings.Disks);
    EXPECT_EQ(Pelk_Client_GetRecordSettings(nullptr), 0);
}

TEST_F(ProjectExports, RecordPlanAddsOneRowThenUpdatesIt)
{
    Pelk_RecordPlan plan;
    plan.Wnd = 200;
    plan.Enable = 1;
    plan.bWedn = 1;
    ASSERT_EQ(Pelk_Client_SetRecordPlan(&plan), 1);
    // Only Begin changes and the window stays 200, so the second call must find the first row by
    // its window and update it.
    plan.Begin = 600;
    ASSERT_EQ(Pelk_Client_SetRecordPlan(&plan), 1);
    auto store = CStorageManager::getInstance();
    ASSERT_TRUE(store);
    QSqlQuery query = store->Query();
    // A count query returns a row even when nothing matches, so next() succeeding proves little;
    // the value 1 below is what shows that there is exactly one plan.
    ASSERT_TRUE(query.exec("SELECT count(*), Begin FROM Plan WHERE Wnd=200") && query.next());
    EXPECT_EQ(query.value(0).toInt(), 1);
    EXPECT_EQ(query.value(1).toInt(), 600);

    Pelk_RecordPlan out;
    ASSERT_EQ(Pelk_Client_GetRecordPlan(200, &out), 1);
    EXPECT_EQ(out.Begin, 600);
    EXPECT_EQ(out.bWedn, 1);
    // No plan was set for window 201: a missing plan is -1, whereas the null pointers below give
    // 0.
    EXPECT_EQ(Pelk_Client_GetRecordPlan(201, &out), -1);
    EXPECT_EQ(Pelk_Client_AddRecordPlanDevice(nullptr), 0);
    EXPECT_EQ(Pelk_Client_GetAllRecordPlanDevices(nullptr, nullptr), 0);
    EXPECT_EQ(Pelk_Client_AddRecordPlanTime(nullptr), 0);
    EXPECT_EQ(Pelk_Client_GetRecordPlanTimeByIDandChannel(1, 1, nullptr), 0);
}

TEST_F(ProjectExports, AlarmSettingsFollowTheWindowsChannel)
{
    Play(5, 3, 2, 0);
    Pelk_AlarmSettings settings;
    settings.entries[2].Enable = 1;
    settings.entries[2].SoundFile = "sound/en/motion.wav";
    Pelk_AlarmSettings out;
    // -1 means that nothing is stored for the window's channel yet; the bad arguments at the end
    // of this test give -2 from the same export.
    EXPECT_EQ(Pelk_Client_GetAlarmSettings(5, &out), -1);
    ASSERT_EQ(Pelk_Client_SetAlarmSettings(5, &settings), 1);
    // Set fills in the device and channel from what the window plays, 3 and 2 here, so the caller
    // need not know them.
    EXPECT_EQ(settings.DevID, 3);
    EXPECT_EQ(settings.Channel, 2);
    ASSERT_EQ(Pelk_Client_GetAlarmSettings(5, &out), 1);
    EXPECT_EQ(out.DevID, 3);
    EXPECT_EQ(out.entries[2].Enable, 1);
    EXPECT_EQ(out.entries[2].SoundFile, "sound/en/motion.wav");
    // Window 300 is refused by both calls, but with different codes: -1 from Set and -2 from Get.
    EXPECT_EQ(Pelk_Client_SetAlarmSettings(300, &settings), -1);
    EXPECT_EQ(Pelk_Client_GetAlarmSettings(5, nullptr), -2);
    EXPECT_EQ(Pelk_Client_GetAlarmSettings(300, &out), -2);
}

TEST_F(ProjectExports, AnotherUserHasTheirOwnToursAndViews)
{
    Pelk_ProjectInfo project;
    std::strcpy(project.Name, "admin's tour");
    ASSERT_EQ(Pelk_Client_AppendTourProject(&project), 1);
    // A view needs at least one busy window, or its creation would fail with -23.
    Play(0, 1, 0, 0);
    ASSERT_GT(Pelk_Client_CreateViewProject("admin's view", 0, 1), 0);

    ASSERT_GT(Pelk_Client_AddUser("operator", "op-pass", 65535), 0);
    // A second login without a logout in between switches users, and the tours and views in memory
    // must switch with it.
    ASSERT_EQ(Login("operator", "op-pass"), 1);
    EXPECT_EQ(Pelk_Client_GetTourProjectsCount(), 0);
    Pelk_ViewProjectInfo view;
    EXPECT_EQ(Pelk_Client_GetFirstViewProject(&view), -2);

    ASSERT_EQ(Login("admin", "tovek"), 1);
    // Coming back finds the first user's tour and view again, so the switch hid them and did not
    // delete them.
    EXPECT_EQ(Pelk_Client_GetTourProjectsCount(), 1);
    EXPECT_EQ(Pelk_Client_GetFirstViewProject(&view), 1);
    EXPECT_STREQ(view.Name, "admin's view");
}

TEST_F(ProjectExports, AnotherUserDoesNotSeeTheWindowPlans)
{
    Pelk_RecordPlan plan;
    plan.Wnd = 5;
    plan.Enable = 1;
    plan.Begin = 3600;
    ASSERT_EQ(Pelk_Client_SetRecordPlan(&plan), 1);

    ASSERT_GT(Pelk_Client_AddUser("operator", "op-pass", 65535), 0);
    ASSERT_EQ(Login("operator", "op-pass"), 1);
    Pelk_RecordPlan out;
    // Window 5 exists for both users, but its plan belongs to the user who set it; the second user
    // gets -1, as for a window without a plan.
    EXPECT_EQ(Pelk_Client_GetRecordPlan(5, &out), -1);

    ASSERT_EQ(Login("admin", "tovek"), 1);
    ASSERT_EQ(Pelk_Client_GetRecordPlan(5, &out), 1);
    EXPECT_EQ(out.Begin, 3600);
}

TEST_F(ProjectExports, MissingRecordKeysLoadAsTheirDefaults)
{
    {
        CRecordPlanScheduler* scheduler = CRecordPlanScheduler::GetInstance();
        QMutexLocker lock(&scheduler->Mutex());
        // 777 stands for values left from earlier use. A load that skipped missing keys would
        // leave it in place, while the right one overwrites it with the defaults, 0 for the space
        // and 30 for the package time.
        scheduler->m_leaveSpace = 777;
        scheduler->m_packageTime = 777;
    }
    CClientContext::Existing()->LoadAll(); // the user's config.ini has no Record keys
    Pelk_RecordSettings out;
    ASSERT_EQ(Pelk_Client_GetRecordSettings(&out), 1);
    EXPECT_EQ(out.LeaveSpace, 0);
    EXPECT_EQ(out.PackageTime, 30);
    EXPECT_EQ(out.IsCover, 0);
    EXPECT_TRUE(out.Disks.empty());
}

// Every name the library stores follows one rule: something visible, no control character, and
// a length that fits its field whole. A newline in a group or tour name would break the tree and
// every exported list it lands in.
TEST_F(ProjectExports, EveryStoredNameFollowsTheSameRule)
{
    Play(0, 1, 0, 0);
    Pelk_ProjectInfo existing;
    std::strcpy(existing.Name, "Existing");
    ASSERT_EQ(Pelk_Client_AppendTourProject(&existing), 1);

    // Numbers the device addresses, so that no device is refused for its address when only its
    // name is being tested.
    int devices = 0;
    // One way of storing a name. The exports report success differently, some with a positive ID
    // and some with exactly 1, so each entry turns its own result into a plain yes or no.
    struct Kind {
        const char* what;
        std::function<bool(const std::string&)> accepted;
    };
    const Kind kinds[] = {
        {"group", [](const std::string& n) { return Pelk_Client_AddGroup(n.c_str()) > 0; }},
        {"view", [](const std::string& n) { return Pelk_Client_CreateViewProject(n.c_str(), 0, 1) > 0; }},
        {"tour",
         [](const std::string& n) {
             Pelk_ProjectInfo project;
             CopyTextBounded(n, project.Name);
             return Pelk_Client_AppendTourProject(&project) == 1;
         }},
        {"tour edit",
         [&](const std::string& n) {
             // Starts from the stored project and changes only the name, so each round edits the
             // same tour and adds none.
             Pelk_ProjectInfo project = existing;
             CopyTextBounded(n, project.Name);
             return Pelk_Client_EditTourProject(existing.TourIndex, &project) == 1;
         }},
        {"user", [](const std::string& n) { return Pelk_Client_AddUser(n.c_str(), "pw", 0) > 0; }},
        {"device",
         [&](const std::string& n) {
             const std::string address = "10.0.9." + std::to_string(++devices);
             return Pelk_Client_AddDeviceByIP(address.c_str(), 34567, "admin", "x", 0, n.c_str(), 0) > 0;
         }},
    };
    // The line separator is three UTF-8 bytes, none of them an ASCII control character, so a check
    // of single bytes below 32 would let it through. Its literal is split because a B straight
    // after the hex escape would be read as another hex digit.
    const struct Case {
        const char* label;
        std::string name;
        bool accepted;
    } cases[] = {
        {"blank", "   ", false},
        {"newline", "Hall\nB", false},
        {"tab", "Hall\tB", false},
        {"escape", "Hall\x1b[2J", false},
        {"line separator",
         "Hall\xe2\x80\xa8"
         "B",
         false},
        {"plain", "Hall B", true},
        {"accented", "H\xc3\xa9lo", true},
    };
    // Runs on across all kinds, two accepted names each: groups take 1 and 2, views 3 and 4, tours
    // 5 and 6, tour edits 7 and 8. Reordering the kinds or adding cases changes the name expected
    // at the end of this test.
    int counter = 0;
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.what) + " " + c.label);
            // Accepted names get a number so that none of them is a duplicate.
            const std::string name = c.accepted ? c.name + " " + std::to_string(++counter) : c.name;
            EXPECT_EQ(kind.accepted(name), c.accepted);
        }
    }
    // Groups and views need a name; an empty user is refused as before.
    EXPECT_EQ(Pelk_Client_AddGroup(""), -1);
    EXPECT_EQ(Pelk_Client_CreateViewProject("", 0, 1), -1);

    // A tour name that fills its whole field has no terminator: it would be read back cut.
    Pelk_ProjectInfo full;
    // Every byte of the field is set, the last one included, so no zero is left to end the name.
    std::memset(full.Name, 'x', sizeof full.Name);
    EXPECT_EQ(Pelk_Client_AppendTourProject(&full), 0);
    EXPECT_EQ(Pelk_Client_EditTourProject(existing.TourIndex, &full), 0);
    Pelk_ProjectInfo stored;
    // The refused edit must leave the stored tour as it was, so the name from the loop is still
    // there.
    ASSERT_EQ(Pelk_Client_GetTourProject(existing.TourIndex, &stored), 1);
    EXPECT_STREQ(stored.Name, "H\xc3\xa9lo 8"); // the last accepted edit
}

// The folder of manual recordings is the user's: saved when set (a run cut off by a kill keeps
// it too), read again at the next start, and not written back empty by it.
TEST_F(ProjectExports, RecordFolderSurvivesARestart)
{
    const QString folder = m_base.Path() + QStringLiteral("/manual");
    const QByteArray folderBytes = folder.toUtf8();
    // Zeroed first because the memcpy below copies no terminator; the folder must be shorter than
    // the buffer.
    char set[PELK_PATH_BUFFER] = {};
    std::memcpy(set, folderBytes.constData(), static_cast<std::size_t>(folderBytes.size()));
    ASSERT_EQ(Pelk_Client_RecordPath(set, true), 1);
    // Taken while the context exists, since the loop below releases it. The path is used again
    // after the restarts.
    const QString config = CClientContext::Existing()->GetDataDir() + QStringLiteral("/config.ini");
    EXPECT_EQ(QSettings(config, QSettings::IniFormat).value(QStringLiteral("Path/RecordPath")).toString(), folder)
        << "saved at once";

    // The first round shows that the folder is loaded; the second shows that the first round's own
    // start and end did not overwrite it.
    for (int restart = 0; restart < 2; ++restart) {
        // Releasing the context and destroying the storage stands in for a program exit, so the
        // next login has to read the folder from disk.
        CClientContext::Release();
        CStorageManager::destroyInstance();
        ASSERT_EQ(Login("admin", "tovek"), 1);
        char buf[PELK_PATH_BUFFER];
        ASSERT_EQ(Pelk_Client_RecordPath(buf, false), 1);
        EXPECT_EQ(QString::fromUtf8(buf), folder) << "restart " << restart;
    }
    EXPECT_EQ(QSettings(config, QSettings::IniFormat).value(QStringLiteral("Path/RecordPath")).toString(), folder);
}

// The folder of manual recordings is kept whole: a relative one names the folder below the
// working folder it was given in, wherever the program works later.
TEST_F(ProjectExports, RecordFolderIsKeptAbsolute)
{
    char relative[PELK_PATH_BUFFER] = "recordings/manual";
    ASSERT_EQ(Pelk_Client_RecordPath(relative, true), 1);
    char buf[PELK_PATH_BUFFER];
    ASSERT_EQ(Pelk_Client_RecordPath(buf, false), 1);
    // Resolved against the current working folder, which therefore must not change between the set
    // and this line. The folder need not exist, as absoluteFilePath only builds the path.
    EXPECT_EQ(QString::fromUtf8(buf), QDir::current().absoluteFilePath(QStringLiteral("recordings/manual")));
}
