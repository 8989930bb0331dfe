/*
 * Checks how the alarm link model is written to XML and read back: devices keyed by id, channel
 * and channel type, their linkages by alarm kind with lists of policies, and alarm sets by kind.
 * FillSample builds the model that the round trip, text and clone tests share; other tests load
 * hand-written XML and compare the result code with what the model then holds. After -102 the
 * model keeps its old contents, while after -201 or -401 these are gone and only what was read
 * before the error remains.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include "XmlTestFiles.h"
#include "storage/CXmlAlarmLinkManager.h"
#include "storage/CXmlStoreFile.h"

namespace {

void FillSample(CXmlAlarmLinkManager& manager)
{
    CXmlAlarmDevice* device = manager.addAlarmDevice(12, 3, 0);
    CXmlAlarmLinkage* motion = device->addLinkage(AlarmLinkMotion);
    motion->AlarmRecord = 1;
    motion->TimeBefore = 5;
    motion->TimeAfter = 90;
    motion->Emap = 1;
    CXmlAlarmPolicy policy;
    // Forced into a signed 32-bit number, this id would come back as -294967296.
    policy.DevID = 4000000000u; // above the signed range: must survive as unsigned
    policy.Channel = 2;
    policy.Prepoint = 7;
    policy.window = 3;
    policy.stayTime = 30;
    policy.Decoder = 9;
    policy.DecoderChanner = 1;
    motion->addPolicy(policy);
    // The same variable is added again with only Channel changed. The round trip still expects 2
    // in the first policy, so addPolicy has to keep a copy of its own.
    policy.Channel = 5;
    motion->addPolicy(policy);
    device->addLinkage(AlarmLinkLost)->Sound = 1;
    // This device is added last and has the smaller id, yet it is expected after device 12 in the
    // text. That shows the order comes from the key as text and neither from insertion nor from
    // the number.
    manager.addAlarmDevice(2, 0, 0)->addLinkage(AlarmLinkSensor)->Capture = 1;

    CXmlAlarmSet* set = manager.addAlarmSet(AlarmLinkLost);
    set->Enable = 1;
    set->Sound = 1;
    std::strcpy(set->SoundPath, "sound/en/alarm.wav");
}

} // namespace

TEST(XmlAlarmLink, RoundTripKeepsDevicesLinkagesPoliciesAndAlarmSets)
{
    XmlTestFolder folder;
    const std::string path = folder.Path("alarmlink.xml");
    CXmlAlarmLinkManager written;
    FillSample(written);
    ASSERT_EQ(written.saveFile(path.c_str()), 0);
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode; what is left must be read and write for the
    // owner and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u); // the data folder's files are the owner's only

    CXmlAlarmLinkManager read;
    ASSERT_EQ(read.loadFile(path.c_str()), 0);
    const CXmlAlarmDevice* device = read.getAlarmDevice(12, 3, 0);
    ASSERT_NE(device, nullptr);
    const CXmlAlarmLinkage* motion = device->getLinkage(AlarmLinkMotion);
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(motion->AlarmRecord, 1);
    EXPECT_EQ(motion->TimeBefore, 5);
    EXPECT_EQ(motion->TimeAfter, 90);
    EXPECT_EQ(motion->Emap, 1);
    ASSERT_EQ(motion->policies().size(), 2u);
    const CXmlAlarmPolicy& first = motion->policies().front();
    EXPECT_EQ(first.DevID, 4000000000u);
    EXPECT_EQ(first.Channel, 2);
    EXPECT_EQ(first.Prepoint, 7);
    EXPECT_EQ(first.window, 3);
    EXPECT_EQ(first.stayTime, 30);
    EXPECT_EQ(first.Decoder, 9u);
    EXPECT_EQ(first.DecoderChanner, 1);
    EXPECT_EQ(device->getLinkage(AlarmLinkLost)->Sound, 1);
    EXPECT_FALSE(device->hasLinkage(AlarmLinkShelter));
    EXPECT_EQ(read.getAlarmDevice(2, 0, 0)->getLinkage(AlarmLinkSensor)->Capture, 1);

    // Alarm sets written to the file come back.
    const CXmlAlarmSet* set = read.getAlarmSet(AlarmLinkLost);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Enable, 1);
    EXPECT_EQ(set->Sound, 1);
    EXPECT_STREQ(set->SoundPath, "sound/en/alarm.wav");
    // A kind without an alarm set gives null, not a set with default values, so callers have to
    // check the pointer.
    EXPECT_EQ(read.getAlarmSet(AlarmLinkMotion), nullptr);
}

TEST(XmlAlarmLink, WritesExactNamesInKeyAndKindOrder)
{
    CXmlAlarmLinkManager manager;
    FillSample(manager);
    // FillSample gives device 12 no shelter linkage. This one is added after motion and lost, so
    // the check below has a third kind to find behind VideoLost.
    manager.getAlarmDevice(12, 3, 0)->addLinkage(AlarmLinkShelter);
    tinyxml2::XMLDocument doc;
    // buildDocument fills a document in memory, so the text can be checked without a file.
    manager.buildDocument(doc);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    const std::string text = printer.CStr();

    // With start position 0, rfind can match only at the very beginning, so this is a prefix test:
    // nothing may stand before the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // 12:3:0 sorts before 2:0:0 byte by byte.
    EXPECT_LT(text.find("DevID=\"12\""), text.find("DevID=\"2\""));
    // Kinds in the order MotionDetecet, VideoLost, AlarmSensor, VideoShelter.
    EXPECT_LT(
        text.find(
            "<MotionDetecet AlarmRecord=\"1\" TimeBefore=\"5\" TimeAfter=\"90\" Emap=\"1\" Capture=\"0\" Sound=\"0\">"),
        text.find("<VideoLost AlarmRecord"));
    // The attribute name is part of the search because AlarmSet has a VideoLost element too. That
    // one stands earlier in the text and begins with Enable, so the bare element name would find
    // the wrong place.
    EXPECT_LT(text.find("<VideoLost AlarmRecord"), text.find("<VideoShelter AlarmRecord"));
    EXPECT_NE(text.find("<Policy DevID=\"4000000000\" Channel=\"2\" window=\"3\" Prepoint=\"7\" stayTime=\"30\" "
                        "Decoder=\"9\" DecoderChanner=\"1\"/>"),
              std::string::npos);
    EXPECT_NE(text.find("<VideoLost Enable=\"1\" Sound=\"1\" Capture=\"0\" SoundPath=\"sound/en/alarm.wav\"/>"),
              std::string::npos);
    EXPECT_LT(text.find("<AlarmSet>"), text.find("<AlarmDevice"));
}

TEST(XmlAlarmLink, EmptyModelIsRootWithEmptyAlarmSet)
{
    CXmlAlarmLinkManager manager;
    tinyxml2::XMLDocument doc;
    manager.buildDocument(doc);
    // The second argument selects compact output, without line breaks or indentation, so the whole
    // text can be compared as one string.
    tinyxml2::XMLPrinter printer(nullptr, true);
    doc.Print(&printer);
    EXPECT_STREQ(printer.CStr(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><AlarmLink><AlarmSet/></AlarmLink>");
}

TEST(XmlAlarmLink, MissingRootOrAttributeGivesItsCodeAndKeepsWhatWasRead)
{
    struct Case {
        const char* name;
        const char* body;
        int expected;
        int devicesKept;
        size_t policiesKept;
    };
    // The counts show how far reading got. In "no ChannelType" the first device is complete and
    // stays, while the second is never added. In "linkage without Sound" the device still counts,
    // so a device enters the model before its linkages are read. In "policy without Prepoint" the
    // first policy stays and the second, which lacks the attribute, is dropped.
    const Case cases[] = {
        {"no root", "<Other/>", -201, 0, 0},
        {"no ChannelType",
         "<AlarmLink><AlarmDevice DevID=\"1\" Channel=\"0\" ChannelType=\"0\"/>"
         "<AlarmDevice DevID=\"2\" Channel=\"0\"/></AlarmLink>",
         -401, 1, 0},
        {"no DevID", "<AlarmLink><AlarmDevice Channel=\"0\" ChannelType=\"0\"/></AlarmLink>", -401, 0, 0},
        {"linkage without Sound",
         "<AlarmLink><AlarmDevice DevID=\"1\" Channel=\"0\" ChannelType=\"0\">"
         "<MotionDetecet AlarmRecord=\"1\" TimeBefore=\"1\" TimeAfter=\"1\" Emap=\"1\" Capture=\"1\"/>"
         "</AlarmDevice></AlarmLink>",
         -401, 1, 0},
        {"policy without Prepoint",
         "<AlarmLink><AlarmDevice DevID=\"1\" Channel=\"0\" ChannelType=\"0\">"
         "<MotionDetecet AlarmRecord=\"1\" TimeBefore=\"1\" TimeAfter=\"1\" Emap=\"1\" Capture=\"1\" Sound=\"1\">"
         "<Policy DevID=\"5\" Channel=\"1\" window=\"0\" Prepoint=\"1\" stayTime=\"3\" Decoder=\"0\" DecoderChanner=\"0\"/>"
         "<Policy DevID=\"5\" Channel=\"2\" window=\"0\" stayTime=\"3\" Decoder=\"0\" DecoderChanner=\"0\"/>"
         "</MotionDetecet></AlarmDevice></AlarmLink>",
         -401, 1, 1},
        {"alarm set without SoundPath",
         "<AlarmLink><AlarmSet><VideoLost Enable=\"1\" Sound=\"1\" Capture=\"1\"/></AlarmSet></AlarmLink>", -401, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlTestFolder folder;
        const std::string path = folder.Write("alarmlink.xml", c.body);
        CXmlAlarmLinkManager manager;
        manager.addAlarmDevice(99, 9, 9); // replaced by any readable file
        EXPECT_EQ(manager.loadFile(path.c_str()), c.expected);
        int devices = 0;
        // The position of the walk is held in the manager, so getFirstAlarmDevice must come first;
        // null marks the end.
        for (CXmlAlarmDevice* d = manager.getFirstAlarmDevice(); d != nullptr; d = manager.getNextAlarmDevice()) {
            ++devices;
        }
        // Had device 99 survived, each count would be one too high. So the old contents are
        // dropped even when the root is wrong and the result is -201.
        EXPECT_EQ(devices, c.devicesKept);
        // Some cases leave no device 1, 0, 0, so the chain of pointers is followed only where a
        // policy is expected.
        if (c.policiesKept > 0) {
            EXPECT_EQ(manager.getAlarmDevice(1, 0, 0)->getLinkage(AlarmLinkMotion)->policies().size(), c.policiesKept);
        }
    }
}

TEST(XmlAlarmLink, MalformedOrMissingFileLeavesModelAndFileUnchanged)
{
    for (const char* body : kMalformedXml) {
        XmlTestFolder folder;
        const std::string path = folder.Write("alarmlink.xml", QByteArray(body));
        const QByteArray before = XmlTestFolder::Read(path);
        CXmlAlarmLinkManager manager;
        manager.addAlarmDevice(7, 1, 0);
        EXPECT_EQ(manager.loadFile(path.c_str()), -102);
        EXPECT_TRUE(manager.hasAlarmDevice(7, 1, 0));
        // The bytes must be the same as before: a load that fails may not repair, truncate or
        // replace the file.
        EXPECT_EQ(XmlTestFolder::Read(path), before);
    }
    CXmlAlarmLinkManager manager;
    EXPECT_EQ(manager.loadFile("/nonexistent/alarmlink.xml"), -102);
    // A null path has its own code, -101; a path that cannot be opened gives the same -102 as text
    // that does not parse.
    EXPECT_EQ(manager.loadFile(nullptr), -101);
    EXPECT_EQ(manager.saveFile(nullptr), -101);
    EXPECT_EQ(manager.saveFile("/nonexistent/dir/alarmlink.xml"), -102);
}

TEST(XmlAlarmLink, AttributesReadLikeAtoiAndKeepFieldWidth)
{
    XmlTestFolder folder;
    // "  42abc" reads as 42, since leading blanks are skipped and reading stops at the first
    // letter, and "xyz" reads as 0. The first device therefore has the key 42, 0, 0, the same as
    // the last one. The Unknown element is no error.
    const std::string path = folder.Write(
        "alarmlink.xml",
        "<AlarmLink><AlarmDevice DevID=\"  42abc\" Channel=\"xyz\" ChannelType=\"0\">"
        "<VideoLost AlarmRecord=\"65537\" TimeBefore=\"-3\" TimeAfter=\"7.9\" Emap=\"1\" Capture=\"0\" Sound=\"0\"/>"
        "<VideoLost AlarmRecord=\"9\" TimeBefore=\"9\" TimeAfter=\"9\" Emap=\"9\" Capture=\"9\" Sound=\"9\"/>"
        "<Unknown/></AlarmDevice>"
        "<AlarmDevice DevID=\"42\" Channel=\"0\" ChannelType=\"0\"/></AlarmLink>");
    CXmlAlarmLinkManager manager;
    ASSERT_EQ(manager.loadFile(path.c_str()), 0);
    // Two elements with the same key leave the one read last (without linkages).
    const CXmlAlarmDevice* device = manager.getAlarmDevice(42, 0, 0);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->hasLinkage(AlarmLinkLost));

    // The same linkages again, but under a single device, so that no later element replaces them
    // and their values can be checked.
    const std::string path2 = folder.Write(
        "second.xml",
        "<AlarmLink><AlarmDevice DevID=\"42\" Channel=\"0\" ChannelType=\"0\">"
        "<VideoLost AlarmRecord=\"65537\" TimeBefore=\"-3\" TimeAfter=\"7.9\" Emap=\"1\" Capture=\"0\" Sound=\"0\"/>"
        "<VideoLost AlarmRecord=\"9\" TimeBefore=\"9\" TimeAfter=\"9\" Emap=\"9\" Capture=\"9\" Sound=\"9\"/>"
        "</AlarmDevice></AlarmLink>");
    ASSERT_EQ(manager.loadFile(path2.c_str()), 0);
    const CXmlAlarmLinkage* lost = manager.getAlarmDevice(42, 0, 0)->getLinkage(AlarmLinkLost);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->AlarmRecord, 1); // low 16 bits of 65537; the second element is ignored
    EXPECT_EQ(lost->TimeBefore, -3);
    // 7.9 is cut at the point, not rounded to 8.
    EXPECT_EQ(lost->TimeAfter, 7);
}

TEST(XmlAlarmLink, PoliciesAndCloneAreDeep)
{
    CXmlAlarmLinkage linkage(AlarmLinkMotion);
    // A new linkage does not start with zero times: it has 10 before and 60 after until they are
    // set.
    EXPECT_EQ(linkage.TimeBefore, 10);
    EXPECT_EQ(linkage.TimeAfter, 60);
    CXmlAlarmPolicy policy;
    policy.DevID = 1;
    policy.Channel = 1;
    linkage.addPolicy(policy);
    CXmlAlarmPolicy changed = policy;
    changed.DevID = 8;
    changed.Channel = 9;
    // The two numbers name the policy to replace, and the new values may carry another key. Policy
    // 1, 1 becomes 8, 9, so removing 1, 1 afterwards finds nothing and gives -1.
    EXPECT_EQ(linkage.updatePolicy(1, 1, changed), 0);
    EXPECT_TRUE(linkage.hasPolicy(8, 9));
    EXPECT_EQ(linkage.removePolicy(1, 1), -1);

    CXmlAlarmLinkManager manager;
    FillSample(manager);
    auto copy = manager.clone();
    // The original is changed only after the clone was taken. If the two shared linkages or alarm
    // sets, the copy would lose its two policies and its set as well.
    manager.getAlarmDevice(12, 3, 0)->getLinkage(AlarmLinkMotion)->clearPolicies();
    manager.removeAlarmSet(AlarmLinkLost);
    EXPECT_EQ(copy->getAlarmDevice(12, 3, 0)->getLinkage(AlarmLinkMotion)->policies().size(), 2u);
    EXPECT_NE(copy->getAlarmSet(AlarmLinkLost), nullptr);
    EXPECT_EQ(manager.assign(nullptr), -1);
}
