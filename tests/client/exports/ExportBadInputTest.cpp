// The start-up exports with null and out-of-range arguments: each returns its documented
// result and the library keeps working.

#include "RoutingTestSupport.h"

#include "exports/ClientLifecycle.h"
#include "handles/CAppThread.h"
#include "handles/CDevCtrlHandle.h"
#include "base/core/CMessageHub.h"
#include "base/core/CPlayWindow.h"
#include "handles/CPlaybackHandle.h"
#include "base/util/TextUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace routing_test;

namespace {

// Adds nothing to LibraryTest but a suite name. The tests put their fake modules in place first
// and start the library afterwards.
class ExportBadInput : public LibraryTest
{
};

} // namespace

TEST_F(ExportBadInput, InitWithoutCallbackRunsAndDeliversNothing)
{
    // The fake answers each request with a notification for the application module and copies the
    // integer at offset 48 from the request. A message thus heads for the application while no
    // callback is set to receive it.
    AddModule(MODULE_DEVCTRL, [](FakeModule& m) {
        m.onRequest = [](FakeModule& self, const ModuleMessage& req) {
            ModuleMessage done = MakeMessage(22, MSG_NOTIFY);
            done.SetInt(48, req.GetInt(48));
            done.destination = MODULE_APP;
            self.PostMsg(done);
            return 0;
        };
    });
    struct Case {
        int reserved;
        int role;
    };
    // Each round is a complete start and stop, so it also shows that the library can be started
    // again after UnInit, whatever reserved value or role came before.
    for (const Case c : {Case{0, 0}, Case{INT_MIN, -5}, Case{INT_MAX, INT_MAX}}) {
        ASSERT_EQ(Pelk_Client_Init(c.reserved, nullptr, nullptr, c.role), 0);
        // PELK_OK only says that the request was posted; the device id -1 is not checked at this
        // point.
        EXPECT_EQ(DevCtrlHandle()->RebootDevice(-1), PELK_OK);
        // Makes sure the module has been reached before the library is shut down.
        ASSERT_TRUE(Module(MODULE_DEVCTRL)->WaitSeen(1));
        EXPECT_EQ(Pelk_Client_UnInit(), 0);
    }
}

TEST_F(ExportBadInput, RegisterAllCallbackAcceptsNullAndUnknownKinds)
{
    StartLibrary();
    CMessageHub* hub = CMessageHub::Existing();
    // Includes values on both sides of zero and both ends of int, so an index taken from the kind
    // without a range check would leave its table.
    const int kinds[] = {0, 1, -1, 2, INT_MIN, INT_MAX};
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Pelk_Client_RegisterAllCallback(kind, nullptr, nullptr), 1);
        // The getter has to cope with the same odd kinds and give null for them.
        EXPECT_EQ(hub->GetGeneralCallback(kind), nullptr);
    }
}

TEST_F(ExportBadInput, OddMessagesFromHandlesAreDroppedWithoutHarm)
{
    AddModule(MODULE_MONITOR);
    // Only the monitor module is inspected below; no playback module is there, which is what the
    // 402 row depends on.
    AddAllReceivers();
    StartLibrary();
    struct Case {
        int32_t code;
        int32_t direction;
        int expected;
    };
    // PELK_OK does not promise delivery. The first row is accepted and then dropped by the module,
    // so the result alone cannot show what became of it.
    const Case cases[] = {
        {152, 99, PELK_OK},         // unknown direction: the module drops it
        {-1, MSG_REQUEST, PELK_OK}, // router code: ignored, no reply
        {INT_MAX, MSG_NOTIFY, PELK_OK},
        {402, MSG_REQUEST, PELK_ERR_NOT_SUPPORTED}, // no playback module in this build
    };
    for (const Case& c : cases) {
        ModuleMessage m = MakeMessage(c.code, c.direction);
        EXPECT_EQ(CAppThread::PostRequest(m), c.expected) << c.code;
    }
    // The library still answers afterwards.
    ModuleMessage marker = MakeMessage(153, MSG_NOTIFY);
    // Posted after the odd messages. Once it has been seen, a count of one shows that the 152
    // message was not handled before it.
    EXPECT_EQ(CAppThread::PostRequest(marker), PELK_OK);
    ASSERT_TRUE(Module(MODULE_MONITOR)->WaitSeen(1));
    const auto seen = Module(MODULE_MONITOR)->Seen();
    ASSERT_EQ(seen.size(), 1u) << "the message with an unknown direction reached no handler";
    EXPECT_EQ(seen[0].code, 153);
    // The -1 request gets no reply, so its entry stays pending. The dropped 152 message is no
    // request and leaves none.
    EXPECT_EQ(CMessageHub::Existing()->PendingCount(), 1u) << "only the unanswerable -1 request waits";
}

TEST_F(ExportBadInput, RefusedConfigurationCallsPostNothing)
{
    AddModule(MODULE_CONFIGURE);
    StartLibrary();
    // Used to read the pending count, which would rise if a refused call had posted a request
    // after all.
    CMessageHub* hub = CMessageHub::Existing();
    int ids[] = {5, 6};
    char buffer[16];
    const std::string tooLong(512, 'f');
    // Each refused call here breaks one rule: a count of zero or below, a missing array, a text of
    // 512 characters, a buffer of size 0 or a null buffer.
    EXPECT_EQ(Pelk_Client_StartDeviceBatchUpgrade("/fw", 3, ids, 0), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Pelk_Client_StartDeviceBatchUpgrade("/fw", 3, ids, INT_MIN), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Pelk_Client_StartDeviceBatchUpgrade("/fw", 3, nullptr, 2), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Pelk_Client_StartDeviceBatchUpgrade(tooLong.c_str(), 512, ids, 2), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Pelk_Client_StartDeviceUpgrade(5, tooLong.c_str(), 0, 0), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Pelk_Client_GetDeviceConfig(5, 0, 1, buffer, 0, 0), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(Pelk_Client_SetDeviceConfig(5, 0, 1, nullptr, 16), PELK_ERR_INVALID_PARAM);
    EXPECT_EQ(hub->PendingCount(), 0u);
    // The same calls with good arguments do reach the module.
    EXPECT_EQ(Pelk_Client_GetDeviceConfig(5, 0, 1, buffer, sizeof buffer, 0), PELK_OK);
    ASSERT_TRUE(Module(MODULE_CONFIGURE)->WaitSeen(1));
    // Exactly one message arrived, so the seven refused calls before it did not reach the module
    // either.
    EXPECT_EQ(Module(MODULE_CONFIGURE)->Seen().size(), 1u);
}

TEST_F(ExportBadInput, RefusedDownloadsPostNothing)
{
    AddModule(MODULE_PLAYBACK);
    RegisterPlaybackHandle();
    StartLibrary();
    Pelk_RecordInfo file;
    CopyTextBounded("remote.h264", file.fileName);
    // A valid span, so that the folder is the only reason for the refusal further down.
    Pelk_DownloadByTimeInfo span;
    span.beginTime = 1000;
    span.endTime = 2000;
    EXPECT_EQ(Pelk_Client_StartDownloadRecordFile(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(Pelk_Client_DownloadByTime(nullptr, nullptr, nullptr), -1);
    // A download folder longer than its 255-byte field is refused, never cut.
    const std::string longFolder = "/tmp/" + std::string(251, 'f');
    // "/tmp/" and 251 letters make 256 characters, one more than fits. Setting the path still
    // succeeds; only starting a download refuses it.
    ASSERT_EQ(Pelk_Client_SetDownloadPath(longFolder.c_str()), 1);
    EXPECT_EQ(Pelk_Client_StartDownloadRecordFile(&file, nullptr, nullptr), -1);
    EXPECT_EQ(Pelk_Client_DownloadByTime(&span, nullptr, nullptr), -1);

    const std::string folder = "/tmp/" + std::string(250, 'f');
    // One letter less gives 5 + 250 = 255 characters, the longest folder that fits.
    ASSERT_EQ(Pelk_Client_SetDownloadPath(folder.c_str()), 1);
    EXPECT_EQ(Pelk_Client_StartDownloadRecordFile(&file, nullptr, nullptr), 1);
    ASSERT_TRUE(Module(MODULE_PLAYBACK)->WaitSeen(1));
    const auto seen = Module(MODULE_PLAYBACK)->Seen();
    ASSERT_EQ(seen.size(), 1u) << "only the download that fits was posted";
    EXPECT_EQ(seen[0].code, REQ_START_JOB);
    // The whole folder must arrive, which shows that the longest allowed text is neither cut nor
    // left without its end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(seen[0].Area(JobSlot::Folder))), folder);
}

TEST_F(ExportBadInput, LiveViewRefusalsPostNothing)
{
    AddModule(MODULE_MONITOR);
    StartLibrary();
    const std::string tooLong(512, 'p');
    Pelk_Client_CreatePlayWindow(7, 1, 0);
    CPlayWindow* wnd = CMessageHub::Existing()->GetPlayWindow(7);
    // Window 7 is made to look like a running live view, so that a capture or recording on it is
    // not refused for having nothing to show before the path is examined.
    CPlayWindow::Binding playing;
    playing.Status = CPlayWindow::Binding::Activity::Playing;
    playing.PlayState = CPlayWindow::Binding::PlayKind::Live;
    wnd->SetBinding(playing);
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas that capture nothing, so the long path is
        // handed in as an argument.
        int (*call)(const std::string& path);
        int expected;
    };
    // The codes differ by export: a capture reports failure as 0, a recording as -1. PTZ command
    // 31 even returns 1 although nothing is posted for it.
    const Case cases[] = {
        {"StartTour -1", [](const std::string&) { return Pelk_Client_StartTour(-1); }, -1},
        {"StartTour 193", [](const std::string&) { return Pelk_Client_StartTour(193); }, -1},
        {"StartTour INT_MIN", [](const std::string&) { return Pelk_Client_StartTour(INT_MIN); }, -1},
        {"SetPlayRenderStatus past the windows",
         [](const std::string&) { return Pelk_Client_SetPlayRenderStatus(320, 400, 1); }, -1},
        {"SetPlayRenderStatus before the windows",
         [](const std::string&) { return Pelk_Client_SetPlayRenderStatus(INT_MIN, -1, 1); }, -1},
        {"CaptureByWnd path too long", [](const std::string& p) { return Pelk_Client_CaptureByWnd(7, 0, p.c_str()); },
         0},
        {"CaptureByChannel path too long",
         [](const std::string& p) { return Pelk_Client_CaptureByChannel(1, 0, 0, p.c_str()); }, 0},
        {"StartManualRecord path too long",
         [](const std::string& p) { return Pelk_Client_StartManualRecord(7, 0, p.c_str()); }, -1},
        {"StartManualRecord all, path too long",
         [](const std::string& p) { return Pelk_Client_StartManualRecord(-1, 0, p.c_str()); }, -1},
        {"SendPTZCommand 31", [](const std::string&) { return Pelk_Client_SendPTZCommand(7, 31, 0, 0); }, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(tooLong), c.expected) << c.what;
    // The refused StartTour calls must not leave the tour marked as running.
    EXPECT_EQ(Pelk_Client_IsTouring(), 0);
    // A range reaching past the windows is cut to them.
    EXPECT_EQ(Pelk_Client_SetPlayRenderStatus(-5, INT_MAX, 1), 1);
    ASSERT_TRUE(Module(MODULE_MONITOR)->WaitSeen(1));
    const auto seen = Module(MODULE_MONITOR)->Seen();
    ASSERT_EQ(seen.size(), 1u) << "only the clamped render status was posted";
    EXPECT_EQ(seen[0].code, 176);
    // -5 becomes 0 and INT_MAX becomes 319. The message carries the end as one past the last
    // window, so the cut must come before the 1 is added: INT_MAX + 1 would overflow.
    EXPECT_EQ(seen[0].GetInt(16), 0);
    EXPECT_EQ(seen[0].GetInt(20), 320) << "the end is the window after the last, 319";
}
