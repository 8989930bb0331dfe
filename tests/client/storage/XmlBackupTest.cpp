/*
 * Checks two models that are both stored under a BackupManager root: the backup plan with its
 * disks and channels, and the periods of each week. Both take their path from loadFile, and
 * saveFile without an argument writes back to it, so a save with no load before it gives -101. The
 * tests write small XML files, load them and compare values and result codes.
 */
#include <gtest/gtest.h>

#include <string>

#include "XmlTestFiles.h"
#include "storage/CXmlBackUpManager.h"
#include "storage/CXmlBackupPeriodTimeManager.h"

TEST(XmlBackupPlan, RoundTripKeepsPlanDisksAndChannels)
{
    XmlTestFolder folder;
    const std::string path = folder.Write("backup.xml", "<BackupManager/>");
    CXmlBackUpManager plan;
    // The load is needed even though the file holds only the root, because it gives saveFile its
    // path. It also shows that a plan without Maininfo is no error.
    ASSERT_EQ(plan.loadFile(path.c_str()), 0);
    plan.setName("Nightly");
    plan.PacketTime = 30;
    plan.Cover = true;
    plan.Reservetime = 7;
    plan.Linkpackettime = 2;
    plan.addDisk(1);
    plan.addDisk(4);
    plan.addChannel(12, 3, "Gate", 0);
    ASSERT_EQ(plan.saveFile(), 0);
    const QByteArray text = XmlTestFolder::Read(path);
    EXPECT_TRUE(text.contains("<Maininfo Name=\"Nightly\" PacketTime=\"30\" Cover=\"1\" Reservetime=\"7\" "
                              "Linkpackettime=\"2\">"));
    EXPECT_TRUE(text.contains("<Channel DevID=\"12\" ChannelNo=\"3\" Name=\"Gate\" channeltype=\"0\"/>"));

    CXmlBackUpManager read;
    ASSERT_EQ(read.loadFile(path.c_str()), 0);
    EXPECT_STREQ(read.Name, "Nightly");
    EXPECT_EQ(read.PacketTime, 30);
    EXPECT_TRUE(read.Cover);
    EXPECT_EQ(read.Reservetime, 7);
    EXPECT_EQ(read.Linkpackettime, 2);
    EXPECT_TRUE(read.hasDisk(4));
    EXPECT_TRUE(read.hasChannel(12, 3));
    EXPECT_STREQ(read.getFirstChannel()->Name, "Gate");
}

TEST(XmlBackupPlan, MissingValuesReadAsZeroAndNameIsReplacedWhole)
{
    XmlTestFolder folder;
    const std::string path = folder.Write(
        "backup.xml", "<BackupManager><Maininfo Name=\"ten chars!\" Cover=\"2\"/><Disk Diskid=\"9\"/></BackupManager>");
    CXmlBackUpManager plan;
    // The old name has 20 characters and the new one 10, so any rest of the old one behind "ten
    // chars!" would show.
    plan.setName("a plan name of 20 ch");
    ASSERT_EQ(plan.loadFile(path.c_str()), 0);
    EXPECT_EQ(plan.PacketTime, 0);
    EXPECT_EQ(plan.Linkpackettime, 0);
    // Cover is 2 in the file: any value but zero is expected to count as true here, not just 1.
    EXPECT_TRUE(plan.Cover);
    EXPECT_STREQ(plan.Name, "ten chars!");
    EXPECT_EQ(plan.getFirstDisk(), nullptr); // a Disk outside Maininfo is not read
}

TEST(XmlBackupPlan, ErrorsGiveTheirCodes)
{
    XmlTestFolder folder;
    CXmlBackUpManager plan;
    EXPECT_EQ(plan.saveFile(), -101);
    EXPECT_EQ(plan.loadFile(nullptr), -101);
    EXPECT_EQ(plan.loadFile(folder.Write("a.xml", "<Other/>").c_str()), -201);
    const std::string noName = folder.Write(
        "b.xml",
        "<BackupManager><Maininfo><Disk Diskid=\"1\"/></Maininfo><ChannelS><Channel DevID=\"1\" Name=\"x\"/>"
        "<Channel DevID=\"2\"/></ChannelS></BackupManager>");
    // Despite the -202, disk 1 and channel 1 are kept, so a Maininfo without a Name does not end
    // the read. The missing ChannelNo reads as 0, and channel 2, which has no Name, is left out.
    EXPECT_EQ(plan.loadFile(noName.c_str()), -202);
    EXPECT_TRUE(plan.hasDisk(1));
    EXPECT_TRUE(plan.hasChannel(1, 0));
    EXPECT_FALSE(plan.hasChannel(2, 0));
    for (const char* body : kMalformedXml) {
        const std::string path = folder.Write("bad.xml", QByteArray(body));
        const QByteArray before = XmlTestFolder::Read(path);
        EXPECT_EQ(plan.loadFile(path.c_str()), -102);
        // Channel 1 from b.xml is gone: unlike the alarm link model, the plan is emptied when a
        // file does not parse.
        EXPECT_EQ(plan.getFirstChannel(), nullptr);
        EXPECT_EQ(XmlTestFolder::Read(path), before);
    }
}

TEST(XmlBackupPeriods, RoundTripNumbersPeriodsInOrder)
{
    XmlTestFolder folder;
    const std::string path =
        folder.Write("backupPeriod.xml",
                     "<BackupManager><Weeks><Week WeekNo=\"2\"><Period Status=\"1\" StartTime=\"10\" EndTime=\"20\"/>"
                     "<Period Status=\"0\" StartTime=\"30\"/><Period/></Week></Weeks></BackupManager>");
    CXmlBackupPeriodTimeManager periods;
    ASSERT_EQ(periods.loadFile(path.c_str()), 0);
    CXmlBackupWeek* week = periods.findWeek(2);
    ASSERT_NE(week, nullptr);
    // Periods are numbered from 0 by their place in the week. The empty Period element still
    // counts and becomes number 2, with nothing skipped.
    ASSERT_NE(week->findPeriod(2), nullptr);
    EXPECT_EQ(week->findPeriod(1)->StartTime, 30);
    EXPECT_EQ(week->findPeriod(1)->EndTime, 0);
    ASSERT_EQ(periods.saveFile(), 0);

    CXmlBackupPeriodTimeManager read;
    ASSERT_EQ(read.loadFile(path.c_str()), 0);
    EXPECT_EQ(read.findWeek(2)->findPeriod(0)->EndTime, 20);
    EXPECT_EQ(read.findWeek(2)->periods().size(), 3u);
    // The number is not written to the file, so the order of the elements alone decides it on the
    // next load.
    EXPECT_FALSE(XmlTestFolder::Read(path).contains("index"));
}

TEST(XmlBackupPeriods, ErrorsAndEmptyFiles)
{
    XmlTestFolder folder;
    CXmlBackupPeriodTimeManager periods;
    EXPECT_EQ(periods.saveFile(), -101);
    EXPECT_EQ(periods.loadFile(nullptr), -101);
    // A root without Weeks is a valid file with no weeks; a wrong root gives -201 and an unclosed
    // element -102.
    EXPECT_EQ(periods.loadFile(folder.Write("a.xml", "<BackupManager/>").c_str()), 0);
    EXPECT_TRUE(periods.weeks().empty());
    EXPECT_EQ(periods.loadFile(folder.Write("b.xml", "<Weeks/>").c_str()), -201);
    EXPECT_EQ(periods.loadFile(folder.Write("c.xml", "<BackupManager><Weeks>").c_str()), -102);
}
