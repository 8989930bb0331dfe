// Every export of the client library called with null pointers, windows outside the tables and
// texts longer than their fields, while a user is logged in: each returns its documented code
// and nothing is written through a null pointer or past a field.

#include "ContextTestSupport.h"

#include "api/PelkClient.h"
#include "base/util/TextUtils.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Logs in before each test, so that a refusal can be put down to the arguments and not to a
// missing login. If the login fails, GoogleTest does not run the test body.
class ExportNullArguments : public ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        ASSERT_EQ(Login("admin", "tovek"), 1);
    }
};

// One row of a table: the call is stored and runs only when the loop reaches it, so the rows act
// on the context one after another.
struct Call {
    const char* what;
    // A std::function is used so that rows may capture locals of the test, such as a valid output
    // struct or a count passed by address.
    std::function<int()> call;
    // The exact result in the first table, but only an upper bound in the second, where the loop
    // compares with EXPECT_LE.
    int expected;
};

} // namespace

TEST_F(ExportNullArguments, NullPointersGiveTheDocumentedCode)
{
    // Passed by address as an in/out count and shared by several rows. The GetLocalDeviceList row
    // means "no room" only as long as the GetGroupList row before it has left the value at 0.
    int zero = 0;
    // A negative count must be refused before it is used as a size, since converted to an unsigned
    // type -4 becomes a huge number.
    int negative = -4;
    // The structs below are valid targets. They go into rows whose fault lies elsewhere, for
    // instance in a count of 0, so that only one argument is wrong at a time.
    Pelk_DeviceGroupInfo group;
    // Also serves as a plain buffer for the configuration calls. With a size of 0 they give -1,
    // and with 16 they get as far as the lookup and give -2 for the missing device.
    Pelk_DeviceInfo device;
    // Used with windows -1, 256 and INT_MAX. Setting gives -1 and getting gives -2 for a window
    // outside, while a null pointer gives 0 when setting and -2 when getting.
    Pelk_AlarmSettings alarm;
    // The count rows pass the address one past this single record. Forming that pointer is legal
    // but reading through it is not, so the count has to be examined first.
    Pelk_RecordInfo record;
    // The codes follow no common scheme, so each is written out. The range rows for view projects
    // break different rules: 250 + 10 = 260 runs past the 256 windows, 65 windows from 0 stay
    // inside the table but are too many for one project, and INT_MAX + 2 overflows, so a check
    // that simply adds start and count could be fooled.
    const Call calls[] = {
        // clang-format off
        {"GetFirstUser", [] { return Pelk_Client_GetFirstUser(nullptr); }, 0},
        {"GetNextUser", [] { return Pelk_Client_GetNextUser(nullptr); }, 0},
        {"AddUser name", [] { return Pelk_Client_AddUser(nullptr, "pw", 1); }, -1},
        {"AddUser password", [] { return Pelk_Client_AddUser("nobody", nullptr, 1); }, -1},
        {"RemoveUser", [] { return Pelk_Client_RemoveUser(nullptr); }, -1},
        {"EditUser name", [] { return Pelk_Client_EditUser(nullptr, "a", "b", 1); }, -1},
        {"EditUser newName", [] { return Pelk_Client_EditUser("admin", nullptr, "b", 1); }, -1},
        {"EditUser password", [] { return Pelk_Client_EditUser("admin", "admin", nullptr, 1); }, -1},
        {"CheckUserExist", [] { return int(Pelk_Client_CheckUserExist(nullptr)); }, 0},
        {"UserLogin cloud without server", [] { return Pelk_Client_UserLogin("a", "b", 1, nullptr); }, -1},
        {"GetLoginedUser", [] { return Pelk_Client_GetLoginedUser(nullptr); }, -1},
        {"CheckKestrup", [] { return Pelk_Client_CheckKestrup(nullptr, nullptr, nullptr, 0); }, -1},
        {"GetGroupList out", [&] { int n = 4; return Pelk_Client_GetGroupList(nullptr, &n); }, -1},
        {"GetGroupList count 0", [&] { return Pelk_Client_GetGroupList(&group, &zero); }, -1},
        {"GetGroupList count negative", [&] { return Pelk_Client_GetGroupList(&group, &negative); }, -1},
        {"AddGroup", [] { return Pelk_Client_AddGroup(nullptr); }, -1},
        {"GetLocalDeviceList out", [&] { int n = 4; return Pelk_Client_GetLocalDeviceList(0, nullptr, &n); }, -1},
        {"GetLocalDeviceList count 0", [&] { return Pelk_Client_GetLocalDeviceList(0, &device, &zero); }, -1},
        {"EditDevice", [] { return Pelk_Client_EditDevice(1, nullptr); }, -1},
        {"GetFirstTourProject", [] { return Pelk_Client_GetFirstTourProject(nullptr); }, -1},
        {"GetNextTourProject", [] { return Pelk_Client_GetNextTourProject(nullptr); }, -1},
        {"GetTourProject", [] { return Pelk_Client_GetTourProject(1, nullptr); }, -1},
        {"AppendTourProject", [] { return Pelk_Client_AppendTourProject(nullptr); }, 0},
        {"EditTourProject", [] { return Pelk_Client_EditTourProject(1, nullptr); }, 0},
        {"CreateViewProject name", [] { return Pelk_Client_CreateViewProject(nullptr, 0, 4); }, -1},
        {"GetFirstViewProject", [] { return Pelk_Client_GetFirstViewProject(nullptr); }, -1},
        {"GetNextViewProject", [] { return Pelk_Client_GetNextViewProject(nullptr); }, -1},
        {"GetViewProject", [] { return Pelk_Client_GetViewProject(1, nullptr); }, -1},
        {"SetCapturePath", [] { return Pelk_Client_SetCapturePath(nullptr); }, -1},
        {"GetCapturePath", [] { return Pelk_Client_GetCapturePath(nullptr, 16); }, -1},
        {"SetDownloadPath", [] { return Pelk_Client_SetDownloadPath(nullptr); }, -1},
        {"GetDownloadPath", [] { return Pelk_Client_GetDownloadPath(nullptr, 16); }, -1},
        {"RecordPath get", [] { return Pelk_Client_RecordPath(nullptr, false); }, 0},
        {"RecordPath set", [] { return Pelk_Client_RecordPath(nullptr, true); }, 0},
        {"SetRecordSettings", [] { return Pelk_Client_SetRecordSettings(nullptr); }, 0},
        {"GetRecordSettings", [] { return Pelk_Client_GetRecordSettings(nullptr); }, 0},
        {"SetRecordPlan", [] { return Pelk_Client_SetRecordPlan(nullptr); }, 0},
        {"GetRecordPlan", [] { return Pelk_Client_GetRecordPlan(0, nullptr); }, -2},
        {"SetAlarmSettings", [] { return Pelk_Client_SetAlarmSettings(0, nullptr); }, 0},
        {"GetAlarmSettings", [] { return Pelk_Client_GetAlarmSettings(0, nullptr); }, -2},
        {"AddRecordPlanDevice", [] { return Pelk_Client_AddRecordPlanDevice(nullptr); }, 0},
        {"GetAllRecordPlanDevices", [] { return Pelk_Client_GetAllRecordPlanDevices(nullptr, nullptr); }, 0},
        {"AddRecordPlanTime", [] { return Pelk_Client_AddRecordPlanTime(nullptr); }, 0},
        {"GetRecordPlanTimeByIDandChannel", [] { return Pelk_Client_GetRecordPlanTimeByIDandChannel(1, 0, nullptr); }, 0},
        // Windows outside the live-view table.
        {"SetAlarmSettings window -1", [&] { return Pelk_Client_SetAlarmSettings(-1, &alarm); }, -1},
        {"SetAlarmSettings window 256", [&] { return Pelk_Client_SetAlarmSettings(256, &alarm); }, -1},
        {"GetAlarmSettings window INT_MAX", [&] { return Pelk_Client_GetAlarmSettings(INT_MAX, &alarm); }, -2},
        {"CreateViewProject window -1", [] { return Pelk_Client_CreateViewProject("v", -1, 1); }, -1},
        {"CreateViewProject past the table", [] { return Pelk_Client_CreateViewProject("v", 250, 10); }, -1},
        {"CreateViewProject 65 windows", [] { return Pelk_Client_CreateViewProject("v", 0, 65); }, -1},
        {"CreateViewProject overflowing range", [] { return Pelk_Client_CreateViewProject("v", INT_MAX, 2); }, -1},
        // Device configuration: refused before any device is looked up or anything is posted.
        {"DevGetConfig buffer", [] { return Pelk_Client_DevGetConfig(0, 1, nullptr, 16); }, -1},
        {"DevGetConfig size 0", [&] { return Pelk_Client_DevGetConfig(0, 1, &device, 0); }, -1},
        {"DevGetConfig size negative", [&] { return Pelk_Client_DevGetConfig(0, 1, &device, -8); }, -1},
        {"DevSetConfig buffer", [] { return Pelk_Client_DevSetConfig(0, 1, nullptr, 16); }, -1},
        {"DevSetConfig size 0", [&] { return Pelk_Client_DevSetConfig(0, 1, &device, 0); }, -1},
        {"DevGetConfig no such device", [&] { return Pelk_Client_DevGetConfig(0, 1, &device, 16); }, -2},
        {"DevSetConfig index -1", [&] { return Pelk_Client_DevSetConfig(-1, 1, &device, 16); }, -2},
        {"StartDeviceBatchUpgrade count 0", [] { int ids[] = {1}; return Pelk_Client_StartDeviceBatchUpgrade("/fw", 3, ids, 0); }, -1},
        {"StartDeviceBatchUpgrade count negative", [] { int ids[] = {1}; return Pelk_Client_StartDeviceBatchUpgrade("/fw", 3, ids, -1); }, -1},
        {"StartDeviceBatchUpgrade ids", [] { return Pelk_Client_StartDeviceBatchUpgrade("/fw", 3, nullptr, 2); }, -1},
        {"StartDeviceBatchUpgrade path", [] { int ids[] = {1}; return Pelk_Client_StartDeviceBatchUpgrade(nullptr, 0, ids, 1); }, -1},
        {"StartDeviceUpgrade path", [] { return Pelk_Client_StartDeviceUpgrade(1, nullptr, 0, 0); }, -1},
        {"GetDeviceConfig buffer", [] { return Pelk_Client_GetDeviceConfig(1, 0, 1, nullptr, 16, 0); }, -1},
        {"SetDeviceConfig size 0", [&] { return Pelk_Client_SetDeviceConfig(1, 0, 1, &device, 0); }, -1},
        {"GetChannelName buffer", [] { return Pelk_Client_GetChannelName(1, nullptr); }, -1},
        {"SearchWifiDevices buffer", [] { return Pelk_Client_SearchWifiDevices(1, 0, nullptr); }, -1},
        {"ModifyIPWithoutLogin key", [] { return Pelk_Client_ModifyIPWithoutLogin(nullptr, "10.0.0.2", 1, "255.0.0.0", "10.0.0.1", "a", "b"); }, -1},
        {"ModifyIPWithoutLogin ip", [] { return Pelk_Client_ModifyIPWithoutLogin("k_m", nullptr, 1, "255.0.0.0", "10.0.0.1", "a", "b"); }, -1},
        {"SearchDevice", [] { return Pelk_Client_SearchDevice(nullptr, nullptr, 0, 0, 0); }, 0},
        {"GetAlarmArmConfig", [] { return Pelk_Client_GetAlarmArmConfig(0, 0, 0, nullptr); }, 0},
        // Record search, playback and download. A count of 0 or less reads no record: the
        // pointer given lies past the array.
        {"QureyLocalRecordByChannel out", [&] { int n = 4; return Pelk_Client_QureyLocalRecordByChannel(1, 0, 0, 9, 0, nullptr, &n); }, -1},
        {"QureyLocalRecordByChannel count", [&] { return Pelk_Client_QureyLocalRecordByChannel(1, 0, 0, 9, 0, &record, nullptr); }, -1},
        {"QureyDeviceRecordByChannel", [] { return Pelk_Client_QureyDeviceRecordByChannel(1, 0, 0, 9, 0, nullptr, nullptr); }, -1},
        {"PlaybackByFile files", [] { return Pelk_Client_PlaybackByFile(256, nullptr, 1, 0, nullptr, nullptr); }, -1},
        {"PlaybackByFile count 0", [&] { return Pelk_Client_PlaybackByFile(256, &record + 1, 0, 0, nullptr, nullptr); }, -1},
        {"PlaybackByFile count negative", [&] { return Pelk_Client_PlaybackByFile(256, &record + 1, -2, 0, nullptr, nullptr); }, -1},
        {"GetPlayStatus", [] { return Pelk_Client_GetPlayStatus(256, nullptr); }, -1},
        {"GetPlayStatus unknown window", [&] { return Pelk_Client_GetPlayStatus(INT_MIN, &zero); }, -23},
        {"StartDownloadRecordFile", [] { return Pelk_Client_StartDownloadRecordFile(nullptr, nullptr, nullptr); }, -1},
        {"DownloadByTime", [] { return Pelk_Client_DownloadByTime(nullptr, nullptr, nullptr); }, -1},
        {"ChangedRecordFormatFromH264ToAVI source", [] { return Pelk_Client_ChangedRecordFormatFromH264ToAVI(QString(), QStringLiteral("/tmp/x.avi")); }, -1},
        {"ChangedRecordFormatFromH264ToAVI target", [] { return Pelk_Client_ChangedRecordFormatFromH264ToAVI(QStringLiteral("/tmp/x.h264"), QString()); }, -1},
        {"GetWndChannelInfo device", [&] { return Pelk_Client_GetWndChannelInfo(0, nullptr, &zero); }, -1},
        {"GetWndChannelInfo channel", [&] { return Pelk_Client_GetWndChannelInfo(300, &zero, nullptr); }, -1},
        {"GetWndChannelInfo window 300", [&] { int d = 0, c = 0; return Pelk_Client_GetWndChannelInfo(300, &d, &c); }, -37},
        {"GetColorInfo", [] { return Pelk_Client_GetColorInfo(0, nullptr); }, 0},
        {"SetColorInfo", [] { return Pelk_Client_SetColorInfo(0, nullptr); }, 0},
        {"GetVideoSize", [] { return Pelk_Client_GetVideoSize(0, nullptr, nullptr); }, 0},
        {"DisplayRegion window -1", [] { return Pelk_Client_DisplayRegion(-1, nullptr, nullptr, 0, 0, 1); }, 0},
        {"CaptureByWnd window 256", [] { return Pelk_Client_CaptureByWnd(256, 0, nullptr); }, 0},
        {"StartTour window -1", [] { return Pelk_Client_StartTour(-1); }, -1},
        {"StartTour window 193", [] { return Pelk_Client_StartTour(193); }, -1},
        {"SetPlayRenderStatus past the windows", [] { return Pelk_Client_SetPlayRenderStatus(320, INT_MAX, 1); }, -1},
        {"SetPlayRenderStatus reversed", [] { return Pelk_Client_SetPlayRenderStatus(9, 2, 1); }, -1},
        {"CreatePlayWindow kind 2", [] { return Pelk_Client_CreatePlayWindow(5, 1, 2); }, 0},
        {"CreatePlayWindow live 300", [] { return Pelk_Client_CreatePlayWindow(300, 1, 0); }, 0},
        // Private frame header.
        {"AddPrivateHead description", [] {
             // A real, empty file is used so that the row can check the output as well as the
             // result code.
             FILE* file = std::tmpfile();
             const int result = AddPrivateHead(nullptr, PELK_FRAME_P, 4, file);
             // The position in a new file starts at 0, so any other value means that part of a
             // header was written before the refusal. It must be read before the file is closed.
             const long written = std::ftell(file);
             std::fclose(file);
             // Turns an unwanted write into a result of 1, which cannot match the expected -2, so
             // the row fails even if the call itself returned the right code.
             return written == 0 ? result : 1;
         }, -2},
        {"AddPrivateHead file", [] {
             Pelk_FrameDescription frame;
             // Four bytes, matching the length passed below. The frame is complete, which leaves
             // the null file as the only fault.
             const unsigned char payload[4] = {};
             frame.data = payload;
             return AddPrivateHead(&frame, PELK_FRAME_P, 4, nullptr);
         }, -2},
        {"AddPrivateHead1 description", [] {
             // A valid output buffer, so the missing description alone has to cause the -2.
             unsigned char out[16] = {};
             return AddPrivateHead1(nullptr, out, PELK_FRAME_AUDIO, 4);
         }, -2},
        {"AddPrivateHead1 buffer", [] {
             Pelk_FrameDescription frame;
             const unsigned char payload[4] = {};
             // The payload is attached so that the refusal comes from the null output buffer and
             // not from a frame without data.
             frame.data = payload;
             return AddPrivateHead1(&frame, nullptr, PELK_FRAME_KEY, 4);
         }, -2},
        // clang-format on
    };
    // EXPECT is used and not ASSERT, so one wrong code does not hide the rows after it; the row's
    // text names the call that failed.
    for (const Call& c : calls)
        EXPECT_EQ(c.call(), c.expected) << c.what;

    // The pointer-taking device lookups only refuse; which refusal is theirs to say.
    const Call lookups[] = {
        {"GetGroupInfo", [] { return Pelk_Client_GetGroupInfo(0, nullptr); }, 0},
        {"GetDeviceInfo", [] { return Pelk_Client_GetDeviceInfo(1, nullptr); }, 0},
        {"GetDeviceByID", [] { return Pelk_Client_GetDeviceByID(nullptr, nullptr); }, 0},
        {"GetDeviceByCloudID", [] { return Pelk_Client_GetDeviceByCloudID(nullptr, nullptr); }, 0},
        {"GetFirstDevice", [] { return Pelk_Client_GetFirstDevice(nullptr); }, 0},
        {"GetNextDevice", [] { return Pelk_Client_GetNextDevice(nullptr); }, 0},
        {"AddDeviceByIP", [] { return Pelk_Client_AddDeviceByIP(nullptr, 34567, nullptr, nullptr, 0, nullptr, 0); }, 0},
        {"AddDeviceByID", [] { return Pelk_Client_AddDeviceByID(nullptr, nullptr, nullptr, 0, nullptr, 0); }, 0},
        {"AddDeviceByUUID", [] { return Pelk_Client_AddDeviceByUUID(nullptr, nullptr, nullptr, 0, nullptr, 0); }, 0},
        {"EditDeviceByID", [] { return Pelk_Client_EditDeviceByID(nullptr, nullptr, nullptr, nullptr); }, 0},
        {"RemoveDeviceByID", [] { return Pelk_Client_RemoveDeviceByID(nullptr); }, 0},
    };
    // Zero and every negative code pass. What matters is that none returns a positive value, which
    // for the adds would be a new device id.
    for (const Call& c : lookups)
        EXPECT_LE(c.call(), c.expected) << c.what << " must not succeed";
    // Room for eight devices, so the 0 below means that the default group is empty and not that
    // the caller gave no room.
    int count = 8;
    Pelk_DeviceInfo list[8];
    EXPECT_EQ(Pelk_Client_GetLocalDeviceList(0, list, &count), 0) << "nothing was added by the calls above";
}

TEST_F(ExportNullArguments, OversizeNamesAreRefusedAndPathsCutOnTheWayOut)
{
    // A name stored cut is not the name the caller gave (a cut user name never logs in).
    const std::string longName(300, 'n');
    // The group name is far beyond its field. The refusal must leave no shortened group behind,
    // which the list below checks.
    EXPECT_EQ(Pelk_Client_AddGroup(longName.c_str()), -1);
    Pelk_DeviceGroupInfo groups[4];
    // There is room for more than the default group, so a group stored by mistake would raise the
    // result to 2.
    int count = 4;
    EXPECT_EQ(Pelk_Client_GetGroupList(groups, &count), 1); // the default group only
    EXPECT_EQ(Pelk_Client_AddUser(longName.c_str(), longName.c_str(), 1), -1);
    // 63 characters are what a cut to a 64-byte field would leave of the name. Looking up the full
    // name alone would miss a user stored under the short form.
    EXPECT_FALSE(Pelk_Client_CheckUserExist(longName.substr(0, 63).c_str()));

    const std::string longPath = "/tmp/" + std::string(600, 'p');
    // Unlike a name, a path of 605 characters is accepted here. The size limit applies when it is
    // copied out to the caller.
    ASSERT_EQ(Pelk_Client_SetCapturePath(longPath.c_str()), 1);
    char small[8];
    // Filled with a mark so that any byte the export touches can be told from one it left alone.
    // It also means there is no terminator in the buffer beforehand.
    std::memset(small, '#', sizeof(small));
    // The size counts the terminator: 5 bytes give the four characters "/tmp" in places 0 to 3 and
    // the end mark in place 4.
    ASSERT_EQ(Pelk_Client_GetCapturePath(small, 5), 1);
    // Building the string reads up to the first zero byte, so this also depends on the shortened
    // text being terminated inside the five bytes.
    EXPECT_EQ(std::string(small), "/tmp");
    // Place 5 is the first one beyond the given size, although the array itself is longer. A copy
    // that went by the length of the path would have overwritten it.
    EXPECT_EQ(small[5], '#') << "nothing is written past the given size";
}
