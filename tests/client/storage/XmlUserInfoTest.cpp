/*
 * Checks the saving and loading of a user with devices, and of the list of users. Objects are
 * filled by hand, saved into a temporary folder and read into a second object, so that a value can
 * match only if it went through the file. Handwritten bodies then cover the error codes: -101 for
 * a null path, -102 for text that is not well-formed XML, -201 for a wrong root, -401 for a
 * missing number and -402 for a missing text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "XmlTestFiles.h"
#include "storage/CXmlUserInfo.h"
#include "storage/CXmlUserList.h"

namespace {

// Sets DeviceType to 2 for each device, the value that the saved text is compared with.
UserDevice UserDeviceOf(const char* name, const char* ip, int port)
{
    UserDevice device;
    std::strcpy(device.DeviceName, name);
    std::strcpy(device.DeviceIP, ip);
    device.DevicePort = port;
    device.DeviceType = 2;
    return device;
}

} // namespace

TEST(XmlUserInfo, RoundTripNeverWritesThePasswordInTheClear)
{
    XmlTestFolder folder;
    const std::string path = folder.Path("user.xml");
    CXmlUserInfo user;
    user.UserID = 7;
    std::strcpy(user.UserName, "operator");
    std::strcpy(user.UserPassword, "s3cret-Pass");
    std::strcpy(user.UserPhone, "+49 30 1234");
    user.UserType = 1;
    user.UserPower = 65535;
    ASSERT_EQ(user.AddDevice(UserDeviceOf("Gate", "10.0.0.5", 34567)), 0);
    // The address identifies a device, so a second one with the same DeviceIP is refused even
    // though its name and port differ.
    EXPECT_EQ(user.AddDevice(UserDeviceOf("Other", "10.0.0.5", 1)), -1);
    ASSERT_EQ(user.SaveToFile(path.c_str()), 0);

    const QByteArray text = XmlTestFolder::Read(path);
    // The password must not appear as typed, yet the load below has to return it unchanged, so the
    // stored form must be reversible.
    EXPECT_FALSE(text.contains("s3cret-Pass"));
    // The expected text stops at the opening quote of UserPassword, which leaves the stored form
    // open. The next check picks up behind it, so both depend on the order in which the attributes
    // are written.
    EXPECT_TRUE(
        text.contains("<Userinfo UserName=\"operator\" PicturePath=\"\" UserPhone=\"+49 30 1234\" UserPassword=\""));
    EXPECT_TRUE(text.contains("UserID=\"7\" UserType=\"1\" UserPower=\"65535\">"));
    EXPECT_TRUE(
        text.contains("<UserDevice DeviceName=\"Gate\" DeviceIP=\"10.0.0.5\" DeviceType=\"2\" DevicePort=\"34567\"/>"));

    CXmlUserInfo read;
    ASSERT_EQ(read.LoadFromFile(path.c_str()), 0);
    EXPECT_STREQ(read.UserPassword, "s3cret-Pass");
    EXPECT_STREQ(read.UserName, "operator");
    EXPECT_EQ(read.UserPower, 65535);
    UserDevice out;
    ASSERT_EQ(read.GetFirstDevice(&out), 0);
    EXPECT_EQ(out.DevicePort, 34567);
    // There is one device, so the step after the first returns -1 to end the walk.
    EXPECT_EQ(read.GetNextDevice(&out), -1);
    EXPECT_EQ(read.RemoveDevice("10.0.0.5"), 0);
    EXPECT_EQ(read.RemoveDevice("10.0.0.5"), -1);
}

TEST(XmlUserInfo, MissingAttributesGiveTheirCodesAndKeepEarlierDevices)
{
    struct Case {
        const char* body;
        int expected;
        size_t devicesKept;
    };
    // An empty attribute counts as present, which is why the last body loads with 0. In the fourth
    // body device x was complete and stays in the list, although y then fails for want of its
    // port.
    const Case cases[] = {
        {"<Other/>", -201, 0},
        {"<Userinfo PicturePath=\"\" UserPhone=\"\" UserPassword=\"\" UserID=\"1\" UserType=\"0\" UserPower=\"0\"/>",
         -402, 0},
        {"<Userinfo UserName=\"a\" PicturePath=\"\" UserPhone=\"\" UserPassword=\"\" UserID=\"1\" UserType=\"0\"/>",
         -401, 0},
        {"<Userinfo UserName=\"a\" PicturePath=\"\" UserPhone=\"\" UserPassword=\"\" UserID=\"1\" UserType=\"0\" "
         "UserPower=\"0\"><UserDevice DeviceName=\"x\" DeviceIP=\"1\" DeviceType=\"0\" DevicePort=\"1\"/>"
         "<UserDevice DeviceName=\"y\" DeviceIP=\"2\" DeviceType=\"0\"/></Userinfo>",
         -401, 1},
        {"<Userinfo UserName=\"a\" PicturePath=\"\" UserPhone=\"\" UserPassword=\"\" UserID=\"1\" UserType=\"0\" "
         "UserPower=\"0\"><UserDevice DeviceIP=\"2\" DeviceType=\"0\" DevicePort=\"1\"/></Userinfo>",
         -402, 0},
        {"<Userinfo UserName=\"a\" PicturePath=\"\" UserPhone=\"\" UserPassword=\"\" UserID=\"1\" UserType=\"0\" "
         "UserPower=\"0\"/>",
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // A new folder and user for each body keep devices of one case out of the count of the
        // next.
        XmlTestFolder folder;
        CXmlUserInfo user;
        EXPECT_EQ(user.LoadFromFile(folder.Write("user.xml", c.body).c_str()), c.expected);
        EXPECT_EQ(user.devices().size(), c.devicesKept);
    }
    XmlTestFolder folder;
    CXmlUserInfo user;
    EXPECT_EQ(user.LoadFromFile(nullptr), -101);
    EXPECT_EQ(user.SaveToFile(nullptr), -101);
    // The same user and file name serve all the bodies, since only the return code is checked
    // here.
    for (const char* body : kMalformedXml) {
        const std::string path = folder.Write("bad.xml", QByteArray(body));
        EXPECT_EQ(user.LoadFromFile(path.c_str()), -102);
    }
}

TEST(XmlUserList, IdsNamesAndRoundTrip)
{
    XmlTestFolder folder;
    const std::string path = folder.Path("users.xml");
    CXmlUserList list;
    UserListEntry entry;
    std::strcpy(entry.UserName, "operator");
    // AddUser returns the id it gave. The refused name below uses none up, so the next user gets
    // 2.
    EXPECT_EQ(list.AddUser(entry), 1);
    UserListEntry same;
    std::strcpy(same.UserName, "Operator");
    EXPECT_EQ(list.AddUser(same), -1); // names compare without regard to case
    std::strcpy(entry.UserName, "guard");
    EXPECT_EQ(list.AddUser(entry), 2);
    // Set to a value that adding two users would not suggest, so the round trip shows that the
    // number itself is stored.
    list.GlobalID = 5;
    ASSERT_EQ(list.SaveToFile(path.c_str()), 0);
    EXPECT_TRUE(XmlTestFolder::Read(path).contains("<GlobalID ID=\"5\"/>"));

    CXmlUserList read;
    ASSERT_EQ(read.LoadFromFile(path.c_str()), 0);
    EXPECT_EQ(read.GlobalID, 5);
    UserListEntry out;
    ASSERT_EQ(read.GetUser(2, &out), 0);
    EXPECT_STREQ(out.UserName, "guard");
    // Iterating with removal takes out the entry that was left.
    ASSERT_EQ(read.GetFirstUser(&out), 0);
    ASSERT_EQ(read.GetNextUser(&out, true), 0);
    // The entry left was operator with id 1, so that id is no longer found. Guard, id 2, is still
    // there to be removed by name, after which removal by id fails.
    EXPECT_EQ(read.GetUser(1, &out), -1);
    EXPECT_EQ(read.RemoveUserByName("guard"), 0);
    EXPECT_EQ(read.RemoveUser(2), -1);

    CXmlUserList noGlobal;
    EXPECT_EQ(noGlobal.LoadFromFile(
                  folder.Write("n.xml", "<Userinfo><User UserID=\"3\" UserName=\"x\"/></Userinfo>").c_str()),
              0);
    // With no GlobalID element the load still succeeds and the value is 1; it is not derived from
    // the user id 3 in the file.
    EXPECT_EQ(noGlobal.GlobalID, 1);
    // A GlobalID element that is present but lacks its ID is an error, unlike a missing element.
    EXPECT_EQ(noGlobal.LoadFromFile(folder.Write("g.xml", "<Userinfo><GlobalID/></Userinfo>").c_str()), -401);
    EXPECT_EQ(noGlobal.LoadFromFile(folder.Write("u.xml", "<Userinfo><User UserName=\"x\"/></Userinfo>").c_str()),
              -401);
    EXPECT_EQ(noGlobal.LoadFromFile(folder.Write("v.xml", "<Userinfo><User UserID=\"1\"/></Userinfo>").c_str()), -402);
}
