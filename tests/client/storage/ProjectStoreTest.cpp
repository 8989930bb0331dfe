/*
 * Runs the tour store and the view store against real SQLite files in a temporary folder made for
 * each test, comparing the list a store keeps in memory with the rows in its tables. Tour and View
 * build projects with known windows, while TableColumns and CountProjectRows query the tables past
 * the list, so a test can tell a wrong list from a wrong table. Failures are provoked with SQL
 * triggers that abort one row, or with a file that is no database. A store opened on a folder
 * lists nothing until its read method has run, which several tests rely on.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "CFakeEventSink.h"
#include "storage/CTourInfoManager.h"
#include "storage/CViewProjectInfoManager.h"

namespace {

// The name is copied without a length check, so it must fit Name with its terminator. The key is
// not set here: appendTourProject writes the one it chose into the project.
Pelk_ProjectInfo Tour(const char* name, int stay)
{
    Pelk_ProjectInfo project;
    std::strcpy(project.Name, name);
    project.StayTime = stay;
    project.WindowMode = 4;
    // The values start with isValid and DeviceID, so this window must read back as valid with
    // device 3. Windows 1 and 63 are filled so that a round trip reaches the last of the 64
    // windows.
    project.windows[1] = {1, 3, 2, 1};
    project.windows[63] = {7, 9, 0, 0}; // any non-zero flag reads back as 1
    return project;
}

Pelk_ViewProjectInfo View(const char* name)
{
    Pelk_ViewProjectInfo view;
    std::strcpy(view.Name, name);
    view.WindowMode = 9;
    // The order is isValid, DeviceID, Channel, then a last value: device 12 and channel 3 are what
    // the view tests look for.
    view.windows[0] = {1, 12, 3, 0};
    return view;
}

QStringList TableColumns(CSqlStore& store, const QString& table)
{
    QStringList names;
    QSqlQuery query = store.Query();
    query.exec("PRAGMA table_info(" + table + ")");
    while (query.next()) {
        names << query.value(1).toString();
    }
    return names;
}

// A query that fails or gives no row returns -1, so a broken statement cannot pass for a count of
// 0.
int CountProjectRows(CSqlStore& store, const QString& sql)
{
    QSqlQuery query = store.Query();
    if (!query.exec(sql) || !query.next()) {
        return -1;
    }
    return query.value(0).toInt();
}

// The views the store told removed, each copied while its event ran.
struct EventLog {
    EventLog()
    {
        // The lambda holds this, so an EventLog has to stay where it was built: a copy's sink
        // would still fill the first one's list. It must also outlive the store that sends to its
        // sink.
        sink.onCall = [this](const CFakeEventSink::Call& call) {
            // The integer p1 carries the address of a view, so the type and kind are checked
            // before it is cast, and a call with 0 there is skipped.
            if (call.type == 3 && call.kind == 22 && call.p1 != 0)
                removed.push_back(*reinterpret_cast<const Pelk_ViewProjectInfo*>(call.p1));
        };
    }
    CFakeEventSink sink;
    std::vector<Pelk_ViewProjectInfo> removed;
};

} // namespace

TEST(TourStore, SchemaMatchesTheTables)
{
    QTemporaryDir dir;
    CTourInfoManager store(dir.path());
    EXPECT_EQ(TableColumns(store, "Projects"),
              QStringList({"ID", "TourIndex", "Name", "StayTime", "WindowMode", "isValid"}));
    EXPECT_EQ(TableColumns(store, "ProjectVideo"),
              QStringList({"ID", "ProjectIndex", "WndNo", "DeviceID", "Channel", "Stream", "isValid"}));
    // Both classes name their tables Projects and ProjectVideo but with different columns, so
    // sharing a folder works only while each keeps its own database file.
    CViewProjectInfoManager views(dir.path(), {});
    EXPECT_EQ(TableColumns(views, "Projects"), QStringList({"ID", "ProjectID", "Name", "WindowMode", "isValid"}));
    EXPECT_EQ(TableColumns(views, "ProjectVideo"),
              QStringList({"ID", "ProjectID", "WndNo", "DeviceID", "Channel", "Stream", "isValid"}));
}

TEST(TourStore, KeysFollowTheLargestListedKey)
{
    QTemporaryDir dir;
    CTourInfoManager store(dir.path());
    std::vector<int> keys;
    for (int i = 0; i < 5; ++i) {
        Pelk_ProjectInfo project = Tour("T", 5);
        ASSERT_TRUE(store.appendTourProject(project));
        keys.push_back(project.TourIndex);
    }
    EXPECT_EQ(keys, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(store.removeTourProject(3));
    ASSERT_TRUE(store.removeTourProject(4)); // 1, 2, 5 listed
    Pelk_ProjectInfo next = Tour("N", 5);
    ASSERT_TRUE(store.appendTourProject(next));
    // Keys 3 and 4 are free, but gaps are not filled: the largest listed key is 5, so the next is
    // 5 + 1 = 6.
    EXPECT_EQ(next.TourIndex, 6);
    ASSERT_TRUE(store.removeTourProject(6));
    ASSERT_TRUE(store.appendTourProject(next));
    // With 6 removed the largest listed key is 5 again and 6 is given a second time. A key is
    // unique among the listed projects, not over the life of the store.
    EXPECT_EQ(next.TourIndex, 6);
    EXPECT_TRUE(store.removeTourProject(42)); // nothing to remove is not a failure
    // The window rows have to go with their project, since rows left behind would belong to
    // whichever project later got the same key.
    EXPECT_EQ(CountProjectRows(store, "SELECT count(*) FROM ProjectVideo WHERE ProjectIndex=3"), 0);
}

TEST(TourStore, ProjectRoundTripsThroughTheTables)
{
    QTemporaryDir dir;
    {
        CTourInfoManager store(dir.path());
        // The quote would end an SQL literal, %1 would be filled by a later QString::arg, and the
        // last two bytes are one UTF-8 letter, so the name survives only if it reaches SQL as data
        // with its encoding kept.
        Pelk_ProjectInfo project = Tour("Lobby 'A' %1 \xc3\xa9", 15);
        ASSERT_TRUE(store.appendTourProject(project));
        // Tour fills two windows, yet a row is stored for each of the 64.
        EXPECT_EQ(CountProjectRows(store, "SELECT count(*) FROM ProjectVideo"), 64);
    }
    CTourInfoManager reopened(dir.path());
    ASSERT_TRUE(reopened.readAllTourProjects());
    Pelk_ProjectInfo read;
    ASSERT_TRUE(reopened.getTourProject(1, read));
    EXPECT_STREQ(read.Name, "Lobby 'A' %1 \xc3\xa9");
    EXPECT_EQ(read.StayTime, 15);
    EXPECT_EQ(read.WindowMode, 4);
    EXPECT_EQ(read.windows[1].isValid, 1);
    EXPECT_EQ(read.windows[1].DeviceID, 3);
    EXPECT_EQ(read.windows[63].isValid, 1);
    EXPECT_EQ(read.windows[63].DeviceID, 9);
    EXPECT_EQ(reopened.count(), 1);
}

// RAISE(ABORT) undoes only the statement that failed and leaves an open transaction with its
// earlier rows, so the store itself has to roll back the project row and the windows written
// before 40.
TEST(TourStore, FailedWindowRowRollsBackTheWholeProject)
{
    QTemporaryDir dir;
    CTourInfoManager store(dir.path());
    // A trigger makes the insert of window 40 fail, as a full disk or a damaged file would.
    ASSERT_TRUE(store.Exec("CREATE TRIGGER failAt40 BEFORE INSERT ON ProjectVideo WHEN NEW.WndNo = 40 "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    Pelk_ProjectInfo project = Tour("Broken", 5);
    EXPECT_FALSE(store.appendTourProject(project));
    EXPECT_EQ(CountProjectRows(store, "SELECT count(*) FROM ProjectVideo"), 0);
    EXPECT_EQ(CountProjectRows(store, "SELECT count(*) FROM Projects"), 0);
    // The list may take the project only once the rows are kept; otherwise it would show a tour
    // that is gone after the next read.
    EXPECT_EQ(store.count(), 0);
}

TEST(TourStore, PartlyFailedEditChangesNothingAndReportsFailure)
{
    QTemporaryDir dir;
    CTourInfoManager store(dir.path());
    Pelk_ProjectInfo project = Tour("Before", 5);
    ASSERT_TRUE(store.appendTourProject(project));
    // The trigger fires on UPDATE, so it relies on an edit changing the 64 existing rows in place
    // rather than deleting and inserting them.
    ASSERT_TRUE(store.Exec("CREATE TRIGGER failAt10 BEFORE UPDATE ON ProjectVideo WHEN NEW.WndNo = 10 "
                           "BEGIN SELECT RAISE(ABORT, 'busy'); END"));
    Pelk_ProjectInfo changed = Tour("After", 99);
    // Device 55 occurs nowhere else, so a single row with it after the failed edit would show that
    // window 0 was kept although window 10 failed.
    changed.windows[0] = {1, 55, 5, 5};
    EXPECT_FALSE(store.editTourProject(1, changed));
    EXPECT_EQ(CountProjectRows(store, "SELECT count(*) FROM ProjectVideo WHERE DeviceID=55"), 0);
    EXPECT_EQ(CountProjectRows(store, "SELECT count(*) FROM Projects WHERE Name='Before'"), 1);
    Pelk_ProjectInfo listed;
    ASSERT_TRUE(store.getTourProject(1, listed));
    EXPECT_STREQ(listed.Name, "Before");

    ASSERT_TRUE(store.Exec("DROP TRIGGER failAt10"));
    // The same edit succeeds once the trigger is gone, which also shows that the failed one left
    // no open transaction in the way.
    EXPECT_TRUE(store.editTourProject(1, changed));
    ASSERT_TRUE(store.getTourProject(1, listed));
    EXPECT_STREQ(listed.Name, "After");
    // Tour set no index in the changed project; the listed copy carries the key passed to
    // editTourProject.
    EXPECT_EQ(listed.TourIndex, 1);
    EXPECT_FALSE(store.editTourProject(2, changed)); // not listed
}

TEST(TourStore, FailedDeleteKeepsBothTablesAndTheList)
{
    QTemporaryDir dir;
    CTourInfoManager store(dir.path());
    Pelk_ProjectInfo project = Tour("Keep", 5);
    ASSERT_TRUE(store.appendTourProject(project));
    ASSERT_TRUE(
        store.Exec("CREATE TRIGGER noDelete BEFORE DELETE ON ProjectVideo BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // Only the window rows are blocked, so the project row must survive as well: deleting it alone
    // would leave 64 windows without a project.
    EXPECT_FALSE(store.removeTourProject(1));
    EXPECT_EQ(CountProjectRows(store, "SELECT count(*) FROM Projects"), 1);
    EXPECT_EQ(store.count(), 1);
}

// The rows are written past the store, with key 2 twice and key 1 last, to show that iteration
// goes by ascending key and not by insertion order.
TEST(TourStore, IterationAndFirstRowOfAKeyWins)
{
    QTemporaryDir dir;
    CTourInfoManager store(dir.path());
    ASSERT_TRUE(
        store.Exec("INSERT INTO Projects (TourIndex, Name, StayTime, WindowMode, isValid) VALUES (2,'first',1,1,1)"));
    ASSERT_TRUE(
        store.Exec("INSERT INTO Projects (TourIndex, Name, StayTime, WindowMode, isValid) VALUES (2,'second',1,1,1)"));
    ASSERT_TRUE(
        store.Exec("INSERT INTO Projects (TourIndex, Name, StayTime, WindowMode, isValid) VALUES (1,'one',1,1,1)"));
    ASSERT_TRUE(store.Exec("INSERT INTO ProjectVideo (ProjectIndex, WndNo, DeviceID, Channel, Stream, isValid) "
                           "VALUES (1, 64, 1, 1, 1, 1)")); // no window can hold it
    ASSERT_TRUE(store.readAllTourProjects());
    Pelk_ProjectInfo out;
    ASSERT_TRUE(store.getFirstTourProject(out));
    EXPECT_EQ(out.TourIndex, 1);
    ASSERT_TRUE(store.getNextTourProject(out));
    EXPECT_STREQ(out.Name, "first");
    // Three project rows make two entries, because the second row with key 2 is dropped on
    // reading.
    EXPECT_FALSE(store.getNextTourProject(out));
}

TEST(ViewStore, CreateRemoveAndEventWithACopy)
{
    QTemporaryDir dir;
    EventLog events;
    CViewProjectInfoManager store(dir.path(), events.sink.Source());
    Pelk_ViewProjectInfo first = View("Front");
    // The return value is the new key, also written into the view's ProjectID, or -1 when the view
    // could not be stored.
    EXPECT_EQ(store.createViewProject(first), 1);
    EXPECT_EQ(first.ProjectID, 1);
    Pelk_ViewProjectInfo second = View("front");
    EXPECT_EQ(store.createViewProject(second), 2);
    Pelk_ViewProjectInfo found;
    ASSERT_TRUE(store.getViewProjectByName("front", &found));
    EXPECT_EQ(found.ProjectID, 2); // names compare case-sensitively
    EXPECT_FALSE(store.getViewProjectByName(nullptr));

    EXPECT_TRUE(store.removeViewProject(1));
    ASSERT_EQ(events.removed.size(), 1u);
    EXPECT_STREQ(events.removed[0].Name, "Front");
    // The event hands over the whole view with its windows, not just its key, at a time when the
    // store is already removing it.
    EXPECT_EQ(events.removed[0].windows[0].DeviceID, 12);
    // This differs from the tour store, where removing a key that is not listed returns true.
    EXPECT_FALSE(store.removeViewProject(77)); // unlisted: nothing removed, no event
    EXPECT_EQ(events.removed.size(), 1u);
    // Calls() covers the two creates and the refused removal too, so one call in all means that
    // only the real removal sent an event.
    EXPECT_EQ(events.sink.Calls().size(), 1u);

    CViewProjectInfoManager reopened(dir.path(), {});
    ASSERT_TRUE(reopened.readAllViewProjects());
    EXPECT_EQ(reopened.count(), 1);
    ASSERT_TRUE(reopened.getViewProject(2, found));
    EXPECT_EQ(found.WindowMode, 9);
    EXPECT_EQ(found.windows[0].Channel, 3);
}

TEST(ViewStore, FailedWindowRowRollsBackAndNullKeyReadsAsZero)
{
    QTemporaryDir dir;
    CViewProjectInfoManager store(dir.path(), {});
    // Window 63 is the last one, so a failure there leaves the most rows to undo.
    ASSERT_TRUE(store.Exec("CREATE TRIGGER failAt63 BEFORE INSERT ON ProjectVideo WHEN NEW.WndNo = 63 "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    Pelk_ViewProjectInfo view = View("Broken");
    EXPECT_EQ(store.createViewProject(view), -1);
    EXPECT_EQ(CountProjectRows(store, "SELECT count(*) FROM ProjectVideo"), 0);
    // SQLite takes NULL in ProjectID, and a NULL value converts to 0 in Qt, so the row is listed
    // under key 0 instead of ending the read.
    ASSERT_TRUE(store.Exec("INSERT INTO Projects (ProjectID, Name, WindowMode, isValid) VALUES (NULL,'null',1,1)"));
    ASSERT_TRUE(store.readAllViewProjects());
    Pelk_ViewProjectInfo out;
    EXPECT_TRUE(store.getViewProject(0, out));
}

TEST(TourStore, DamagedFileGivesFailuresAndStaysUntouched)
{
    QTemporaryDir dir;
    const QByteArray garbage("this is not an SQLite database, just text that must survive\n");
    {
        // The text is put under the name the tour store opens in its folder, before the store
        // exists.
        QFile file(dir.path() + "/tour.db");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    CTourInfoManager store(dir.path());
    EXPECT_FALSE(store.IsOpen());
    EXPECT_FALSE(store.readAllTourProjects());
    Pelk_ProjectInfo project = Tour("Lost?", 5);
    EXPECT_FALSE(store.appendTourProject(project));
    EXPECT_EQ(store.count(), 0);
    QFile file(dir.path() + "/tour.db");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Neither opening, reading nor the refused append may create tables in the file or replace it,
    // so its bytes are compared whole.
    EXPECT_EQ(file.readAll(), garbage);
}

// A login reads the tour table on the library's thread while the operator may add a tour: the
// project added during the read stays listed, so the next one gets a key of its own.
TEST(TourStore, AProjectAddedWhileTheTableIsReadStaysListed)
{
    QTemporaryDir dir;
    CTourInfoManager store(dir.path());
    std::atomic<bool> stop{false};
    // Reading without a pause makes appends fall between fetching the rows and replacing the list.
    // If a read that saw keys up to 7 then replaced a list already holding 8, the next append
    // would give 8 again.
    std::thread reader([&] {
        while (!stop.load()) {
            store.readAllTourProjects();
        }
    });
    std::set<int> keys;
    for (int i = 0; i < 150; ++i) {
        Pelk_ProjectInfo project = Tour("Hall", 10);
        ASSERT_TRUE(store.appendTourProject(project));
        EXPECT_TRUE(keys.insert(project.TourIndex).second) << "key " << project.TourIndex << " given twice";
    }
    stop = true;
    reader.join();
    // One more read with no other thread running builds the list from the finished table, so each
    // key must be found in it.
    store.readAllTourProjects();
    Pelk_ProjectInfo listed;
    for (int key : keys) {
        EXPECT_TRUE(store.getTourProject(key, listed)) << key;
    }
}

// A store whose table was not read yet (a login's first read still to come, or one that
// failed) adds under a key the table does not hold: the project is listed once the table is
// read, and the project already stored under the lowest key keeps its own windows.
TEST(TourStore, AProjectAddedBeforeTheTableIsReadGetsAKeyOfItsOwn)
{
    QTemporaryDir dir;
    {
        CTourInfoManager store(dir.path());
        for (const char* name : {"Gate", "Hall"}) {
            Pelk_ProjectInfo project = Tour(name, 5);
            ASSERT_TRUE(store.appendTourProject(project));
        }
    }
    // The table holds keys 1 and 2 but this store's list is empty; a key taken from the list alone
    // would be 1, which belongs to Gate.
    CTourInfoManager unread(dir.path());
    Pelk_ProjectInfo added = Tour("Yard", 7);
    // Device 8 differs from the 3 that Tour gives, so windows written under Gate's key would show
    // below.
    added.windows[1] = {1, 8, 0, 0};
    ASSERT_TRUE(unread.appendTourProject(added));
    EXPECT_EQ(added.TourIndex, 3);
    ASSERT_TRUE(unread.readAllTourProjects());
    // The added project counts once, although it was listed by the append and then read from the
    // table.
    EXPECT_EQ(unread.count(), 3);
    Pelk_ProjectInfo read;
    ASSERT_TRUE(unread.getTourProject(1, read));
    EXPECT_STREQ(read.Name, "Gate");
    EXPECT_EQ(read.windows[1].DeviceID, 3);
    ASSERT_TRUE(unread.getTourProject(3, read));
    EXPECT_STREQ(read.Name, "Yard");
    EXPECT_EQ(read.windows[1].DeviceID, 8);
}

TEST(ViewStore, AViewCreatedBeforeTheTableIsReadGetsAKeyOfItsOwn)
{
    QTemporaryDir dir;
    {
        CViewProjectInfoManager store(dir.path(), {});
        for (const char* name : {"Front", "Back"}) {
            Pelk_ViewProjectInfo view = View(name);
            ASSERT_GT(store.createViewProject(view), 0);
        }
    }
    CViewProjectInfoManager unread(dir.path(), {});
    Pelk_ViewProjectInfo added = View("Side");
    // Device 30 stands apart from View's 12, so the checks below can tell whose window rows each
    // key holds.
    added.windows[0] = {1, 30, 1, 0};
    EXPECT_EQ(unread.createViewProject(added), 3);
    ASSERT_TRUE(unread.readAllViewProjects());
    EXPECT_EQ(unread.count(), 3);
    Pelk_ViewProjectInfo read;
    ASSERT_TRUE(unread.getViewProject(1, read));
    EXPECT_STREQ(read.Name, "Front");
    EXPECT_EQ(read.windows[0].DeviceID, 12);
    ASSERT_TRUE(unread.getViewProject(3, read));
    EXPECT_STREQ(read.Name, "Side");
    EXPECT_EQ(read.windows[0].DeviceID, 30);
}
