/*
 * Checks how XMLMonitorScheme reads, holds and writes its tasks, windows, channels and projects.
 * Tests that need a file write a body into a temporary folder, load it, and then compare the
 * return code, the lastError text and what the model kept; the rest build the model by calls
 * alone. Window indices count from 0 in the calls but from 1 in the file, so getWindow(0) belongs
 * to wndNO 1. The pointers that the add and find calls return are used in place and not deleted
 * here, because the scheme owns the objects.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlTestFiles.h"
#include "storage/XMLMonitorScheme.h"

namespace {

// Builds the document in memory, so the text can be checked without a file. The true argument
// selects tinyxml2's compact mode, with no line breaks or indentation, which lets the expected
// strings place elements directly side by side.
std::string Print(const XMLMonitorScheme& scheme)
{
    tinyxml2::XMLDocument doc;
    scheme.buildDocument(doc);
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    return printer.CStr();
}

} // namespace

TEST(XmlTourScheme, RoundTripKeepsTasksWindowsChannelsAndProjects)
{
    XmlTestFolder folder;
    // saveFile takes no path and writes back to the one last loaded, so a file with a bare root
    // has to exist and be loaded first.
    const std::string path = folder.Write("scheme.xml", "<MonitorScheme/>");
    XMLMonitorScheme scheme;
    ASSERT_EQ(scheme.loadFile(path.c_str()), 0);
    XMLTask* task = scheme.addTask("Lobby", 3);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->id, 1);
    task->createWindows(3);
    // The arguments are id, no, subStream, timeSpan and presetPos, in the order in which the
    // second channel is checked after reading.
    task->getWindow(0)->addChannel(5, 1, 0, 10, -1);
    task->getWindow(0)->addChannel(6, 2, 1, 20, 3);
    task->getWindow(2)->addChannel(7, 0, 0, 5, -1);
    XMLProject* project = scheme.addProject("Night");
    // The 1 is the id that Lobby was given; 3600 is the begin time and 7200 the end time.
    project->addItemTask(1, 3600, 7200);
    ASSERT_EQ(scheme.saveFile(), 0);

    XMLMonitorScheme read;
    ASSERT_EQ(read.loadFile(path.c_str()), 0);
    // idCreator holds the last id handed out, so one added task leaves it at 1.
    EXPECT_EQ(read.idCreator(), 1);
    XMLTask* lobby = read.findTask("Lobby");
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->windows, 3);
    ASSERT_NE(lobby->getWindow(0), nullptr);
    ASSERT_EQ(lobby->getWindow(0)->channels().size(), 2u);
    const XMLChannel& second = *lobby->getWindow(0)->channels().back();
    EXPECT_EQ(second.id, 6);
    EXPECT_EQ(second.no, 2);
    EXPECT_EQ(second.subStream, 1);
    EXPECT_EQ(second.timeSpan, 20);
    EXPECT_EQ(second.presetPos, 3);
    EXPECT_EQ(lobby->getWindow(2)->channels().size(), 1u);
    XMLProject* night = read.findProject("Night");
    ASSERT_NE(night, nullptr);
    // An item is looked up by task id together with begin time.
    XMLItemTask* item = night->findItemTask(1, 3600);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->endTime, 0u); // end times are not read back
    // New tasks continue after the file's idCreator.
    EXPECT_EQ(read.addTask("Next", 1)->id, 2);
}

TEST(XmlTourScheme, WritesOnlyExistingWindowsAmongTheCountedSlots)
{
    XMLMonitorScheme scheme;
    EXPECT_EQ(Print(scheme), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MonitorScheme/>");
    scheme.addTask("Plain", 4); // no windows created
    XMLTask* task = scheme.addTask("Sparse", 3);
    // Slots 0 and 2 of the three are filled and slot 1 stays null, so the text must go from wndNO
    // 1 straight to wndNO 3.
    task->setWindow(std::make_unique<XMLWindow>(0));
    task->setWindow(std::make_unique<XMLWindow>(2));
    task->setWindow(std::make_unique<XMLWindow>(5)); // beyond the count: not written
    const std::string text = Print(scheme);
    EXPECT_NE(text.find("<Task id=\"1\" name=\"Plain\" windows=\"4\"/>"), std::string::npos);
    // The closing Task tag is part of the expected text, which proves that nothing follows window
    // 3.
    EXPECT_NE(text.find("<Window wndNO=\"1\"/><Window wndNO=\"3\"/></Task>"), std::string::npos);
    EXPECT_EQ(text.find("wndNO=\"6\""), std::string::npos);
    EXPECT_NE(text.find("<Tasks idCreator=\"2\">"), std::string::npos);
}

TEST(XmlTourScheme, WindowCountFromFileIsClampedAndBadWindowsSkipped)
{
    XmlTestFolder folder;
    // The first task asks for 1000 windows and gets 64, so wndNO 64 lands in the last slot, index
    // 63, and 65 lies outside. The count of -5 becomes 0. In the task with two windows, 0 and 3
    // lie outside 1 to 2, while 2 lands at index 1. None of these makes the load fail.
    const std::string path = folder.Write(
        "scheme.xml",
        "<MonitorScheme><Tasks idCreator=\"4\">"
        "<Task id=\"3\" windows=\"1000\" name=\"Big\"><Window wndNO=\"64\"><Channel id=\"1\" no=\"1\" subStream=\"0\" "
        "timeSpan=\"1\" presetPos=\"-1\"/></Window><Window wndNO=\"65\"/></Task>"
        "<Task id=\"4\" windows=\"-5\" name=\"Negative\"/>"
        "<Task id=\"5\" windows=\"2\" name=\"Small\"><Window wndNO=\"0\"/><Window wndNO=\"3\"/><Window wndNO=\"2\"/></Task>"
        "</Tasks></MonitorScheme>");
    XMLMonitorScheme scheme;
    ASSERT_EQ(scheme.loadFile(path.c_str()), 0);
    XMLTask* big = scheme.findTaskById(3);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->windows, 64);
    ASSERT_NE(big->getWindow(63), nullptr);
    EXPECT_EQ(big->getWindow(63)->channels().size(), 1u);
    EXPECT_EQ(scheme.findTaskById(4)->windows, 0);
    EXPECT_EQ(scheme.findTaskById(4)->getWindow(0), nullptr);
    XMLTask* small = scheme.findTaskById(5);
    EXPECT_NE(small->getWindow(1), nullptr);
    EXPECT_EQ(small->getWindow(2), nullptr);
    // A direct call with a count above 64 is refused with -1, whereas a count from a file is
    // clamped.
    EXPECT_EQ(small->createWindows(65), -1);
}

TEST(XmlTourScheme, MissingRootOrAttributeGivesCodeAndLastError)
{
    struct Case {
        const char* body;
        int expected;
        const char* lastError;
        int tasksKept;
    };
    // tasksKept shows that a failed load keeps what it had read before the error. A task without
    // its name or id is not added, so the third body leaves just the first task. The task whose
    // channel lacks presetPos does count, as it was added before its windows were read.
    const Case cases[] = {
        {"<Other/>", -201, "Not Found Root Node", 0},
        {"<MonitorScheme><Tasks/></MonitorScheme>", -202, "Not Found Attribute=[idCreator]", 0},
        {"<MonitorScheme><Tasks idCreator=\"2\"><Task id=\"1\" windows=\"1\" name=\"A\"/>"
         "<Task id=\"2\" windows=\"1\"/></Tasks></MonitorScheme>",
         -202, "Not Found Attribute=[name]", 1},
        {"<MonitorScheme><Tasks idCreator=\"1\"><Task windows=\"1\" name=\"A\"/></Tasks></MonitorScheme>", -202,
         "Not Found Attribute=[id]", 0},
        {"<MonitorScheme><Tasks idCreator=\"1\"><Task id=\"1\" windows=\"1\" name=\"A\"><Window wndNO=\"1\">"
         "<Channel id=\"1\" no=\"1\" subStream=\"0\" timeSpan=\"1\"/></Window></Task></Tasks></MonitorScheme>",
         -202, "Not Found Attribute=[presetPos]", 1},
        {"<MonitorScheme><Projects><Project name=\"P\"><ITask id=\"1\"/></Project></Projects></MonitorScheme>", -202,
         "Not Found Attribute=[beginTime]", 0},
        {"<MonitorScheme><Projects><Project/></Projects></MonitorScheme>", -202, "Not Found Attribute=[name]", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        XmlTestFolder folder;
        const std::string path = folder.Write("scheme.xml", c.body);
        XMLMonitorScheme scheme;
        EXPECT_EQ(scheme.loadFile(path.c_str()), c.expected);
        EXPECT_STREQ(scheme.lastError(), c.lastError);
        int tasks = 0;
        // The scheme holds the position of this walk: getFirstTask sets it to the start and
        // getNextTask returns null after the last task.
        for (XMLTask* t = scheme.getFirstTask(); t != nullptr; t = scheme.getNextTask()) {
            ++tasks;
        }
        EXPECT_EQ(tasks, c.tasksKept);
    }
}

TEST(XmlTourScheme, MalformedFileGivesLoadErrorAndStaysEmpty)
{
    for (const char* body : kMalformedXml) {
        XmlTestFolder folder;
        const std::string path = folder.Write("scheme.xml", QByteArray(body));
        const QByteArray before = XmlTestFolder::Read(path);
        XMLMonitorScheme scheme;
        // A task present before the load shows that a failed load drops the old content instead of
        // leaving it in place.
        scheme.addTask("Old", 1);
        EXPECT_EQ(scheme.loadFile(path.c_str()), -102);
        EXPECT_STREQ(scheme.lastError(), "Load File Failed");
        EXPECT_EQ(scheme.getFirstTask(), nullptr);
        EXPECT_EQ(XmlTestFolder::Read(path), before);
    }
    XMLMonitorScheme scheme;
    EXPECT_EQ(scheme.loadFile(nullptr), -101);
    EXPECT_STREQ(scheme.lastError(), "Invalid Param");
    // The null path was refused, so this scheme has no file to save to and returns the same code
    // as for the bad parameter.
    EXPECT_EQ(scheme.saveFile(), -101);
}

TEST(XmlTourScheme, RemovingTaskRemovesItsItemsAndIdsAreNotReused)
{
    XMLMonitorScheme scheme;
    for (const char* name : {"A", "B", "C"}) {
        scheme.addTask(name, 1);
    }
    XMLProject* p1 = scheme.addProject("P1");
    XMLProject* p2 = scheme.addProject("P2");
    // Task C has id 3 and is used in both projects, so removing it has to reach P1 and P2, while
    // the item for task 1 stays.
    p1->addItemTask(3, 1, 2);
    p1->addItemTask(1, 1, 2);
    p2->addItemTask(3, 5, 6);
    EXPECT_EQ(scheme.removeTaskById(3), 0);
    EXPECT_FALSE(p1->hasItemTask(3, 1));
    EXPECT_TRUE(p1->hasItemTask(1, 1));
    EXPECT_EQ(p2->getFirstItemTask(), nullptr);
    // Id 3 is free again by now, yet the next task gets 4, because idCreator is not lowered by a
    // removal.
    EXPECT_EQ(scheme.addTask("D", 1)->id, 4);
    EXPECT_EQ(scheme.removeTask("nobody"), -1);
    // An unknown project name counts as success, unlike an unknown task name, which gives -1. A
    // null name is an error here.
    EXPECT_EQ(scheme.removeProject("nobody"), 0);
    EXPECT_EQ(scheme.removeProject(nullptr), -1);
}

TEST(XmlTourScheme, TourChannelCyclesThroughTheWindow)
{
    XMLWindow window(0);
    EXPECT_EQ(window.nextTourChannel(true), nullptr);
    XMLChannel* a = window.addChannel(1, 0, 0, 5, -1);
    XMLChannel* b = window.addChannel(2, 0, 0, 5, -1);
    // The first call on a filled window gives the first channel. Passing true then moves on by one
    // and wraps from the last channel back to the first.
    EXPECT_EQ(window.nextTourChannel(false), a);
    EXPECT_EQ(window.nextTourChannel(true), b);
    EXPECT_EQ(window.nextTourChannel(true), a);
    EXPECT_EQ(window.nextTourChannel(true), b);
    window.resetTour();
    // After a reset even true gives the first channel, not the one after it.
    EXPECT_EQ(window.nextTourChannel(true), a);
}

TEST(XmlTourScheme, LongNamesAreCutAtACharacterBoundary)
{
    XMLMonitorScheme scheme;
    std::string name;
    for (int i = 0; i < 40; ++i) {
        name += "\xc3\xa9"; // 80 bytes of two-byte characters
    }
    XMLTask* task = scheme.addTask(name.c_str(), 1);
    // The 63rd byte would be the first half of the 32nd character. Keeping it would leave invalid
    // UTF-8, so the name ends one byte earlier.
    EXPECT_EQ(std::string(task->name()).size(), 62u); // 31 whole characters fit in 63 bytes
}
