/*
 * Checks the list of drive paths, which refuses duplicates, keeps the order of insertion and is
 * saved to and loaded from XML.
 */
#include <gtest/gtest.h>

#include "XmlTestFiles.h"
#include "storage/CXmlDrivesInfo.h"

TEST(XmlDrives, ListHoldsEachPathOnceCaseSensitive)
{
    CXmlDrivesInfo drives;
    EXPECT_TRUE(drives.addDrive("/mnt/rec1"));
    EXPECT_FALSE(drives.addDrive("/mnt/rec1"));
    EXPECT_TRUE(drives.addDrive("/MNT/rec1"));
    QString out;
    EXPECT_EQ(drives.getFirstDrive(out), 0);
    EXPECT_EQ(out, "/mnt/rec1");
    EXPECT_EQ(drives.getNextDrive(out), 0);
    EXPECT_EQ(out, "/MNT/rec1");
    // The walk gives 0 for each path found and -1 past the last one.
    EXPECT_EQ(drives.getNextDrive(out), -1);
}

TEST(XmlDrives, RoundTripAndErrors)
{
    XmlTestFolder folder;
    const std::string path = folder.Path("drives.xml");
    CXmlDrivesInfo drives;
    drives.addDrive(QString::fromUtf8("/media/Aufnahmen \xc3\xbc"));
    drives.addDrive("/mnt/rec2");
    ASSERT_EQ(drives.saveFile(path.c_str()), 0);

    CXmlDrivesInfo read;
    ASSERT_EQ(read.loadFile(path.c_str()), 0);
    EXPECT_EQ(read.drives(), drives.drives());

    const std::string twice = folder.Write(
        "twice.xml",
        "<DrivesInfo><Drive FilePath=\"/a\"/><Drive FilePath=\"/a\"/><Drive/><Drive FilePath=\"/b\"/></DrivesInfo>");
    // The first /a is kept and its repeat ends the read with -202, so /b is never reached.
    EXPECT_EQ(read.loadFile(twice.c_str()), -202);
    EXPECT_EQ(read.drives(), QStringList{"/a"});
    EXPECT_EQ(read.loadFile("/nonexistent/drives.xml"), -102);
    // A file that cannot be opened leaves the list alone, while a readable one with the wrong root
    // empties it.
    EXPECT_EQ(read.drives(), QStringList{"/a"});
    EXPECT_EQ(read.loadFile(folder.Write("root.xml", "<Other/>").c_str()), -201);
    EXPECT_TRUE(read.drives().isEmpty());
    EXPECT_EQ(read.loadFile(nullptr), -101);
    EXPECT_EQ(read.saveFile(nullptr), -101);
}
