// The facade's rights gate, action by action: an operator holding one right at a time asks for
// every action that changes a device or the setup. What needs the right he holds reaches the
// library (whatever it answers for a device that is not there); everything else is refused with
// PELK_ERR_NO_RIGHT and "No Power!" before it does. The other users' logins of this test would
// reach the event tests, which count every report: it runs in a program of its own.
#include "FacadeTestSupport.h"

#include "ground/AppRights.h"
#include "ground/CGlobalLogic.h"
#include "ground/COperatorNotice.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>

namespace {

// Registered while the program's static objects are built, so the environment is known to
// googletest before the tests run. Googletest takes ownership of the object, and the pointer
// exists only to give the call an initializer to run in.
[[maybe_unused]] const auto* const g_globalLogicRightsEnvironment =
    ::testing::AddGlobalTestEnvironment(new FacadeEnvironment);

// One absent id serves for devices, groups, views and tours alike, so a row that passes the gate
// has nothing real to reboot, edit or remove.
constexpr int kNoDevice = 987654;
// The same idea for the rows that take a live window: PTZ, the record plan, the alarm linkage and
// the fish-eye mode.
constexpr int kNoWindow = 9999;
// Stands for the administrator's account in the table: it is not a bit of the rights mask.
constexpr int kAdministrator = -1;

// Callers compare the result with 1 before going on, since each later check depends on who is
// logged in.
int loginAs(const char* name, const char* password)
{
    return loginAndWaitForStores(QString::fromLatin1(name), QString::fromLatin1(password));
}

// One row of the table: an action, the right that opens it and how its refusal can be seen. The
// flag comes last with a default, so a row names it only when it differs.
struct Action {
    const char* what;
    // A bit number, not a mask: the test shifts 1 by it to build a user's rights. kAdministrator
    // is -1 and must never be shifted, so it is compared first.
    int right;
    // Takes the facade as an argument, so the lambdas capture nothing and the table can be built
    // anew for each user.
    std::function<int(CGlobalLogic*)> run;
    // A removal of a user answers only yes or no: its refusal is told, not returned.
    bool returnsRefusal = true;
};

// A new action behind the rights gate needs a row here with its right; both passes of the test
// then pick it up by themselves. Arguments are chosen to get past the gate or be stopped by it,
// not to succeed.
std::vector<Action> actions()
{
    return {
        {"reboot", AppRights::DeviceConfig, [](CGlobalLogic* f) { return f->rebootDevice(kNoDevice); }},
        {"clock", AppRights::DeviceConfig, [](CGlobalLogic* f) { return f->sycDeviceTime(kNoDevice); }},
        {"configuration write", AppRights::DeviceConfig,
         [](CGlobalLogic* f) {
             char block[64] = {};
             return f->setDeviceConfig(kNoDevice, 0, 1, block, sizeof block);
         }},
        {"digital channels write", AppRights::DeviceConfig,
         [](CGlobalLogic* f) { return f->setDeviceConfig_V2(kNoDevice, 0, 61, nullptr, 0); }},
        {"device command", AppRights::DeviceConfig,
         [](CGlobalLogic* f) {
             char block[16] = {};
             return f->devSetConfig(kNoDevice, 0, block, sizeof block);
         }},
        {"PMS counter clear", AppRights::DeviceConfig,
         [](CGlobalLogic* f) { return f->clearPmsCounter(kNoDevice, 0); }},
        {"upgrade", AppRights::DeviceConfig,
         [](CGlobalLogic* f) { return f->startDeviceUpgrade(kNoDevice, QStringLiteral("/nonexistent.bin"), 0, 0); }},
        {"batch upgrade", AppRights::DeviceConfig,
         [](CGlobalLogic* f) { return f->startDeviceBatchUpgrade(QStringLiteral("/nonexistent.bin"), {}); }},
        {"decoder split", AppRights::DeviceConfig, [](CGlobalLogic* f) { return f->setDecoderSplit(kNoDevice, 4, 0); }},
        {"tile's fish-eye mode", AppRights::DeviceConfig,
         [](CGlobalLogic* f) { return f->setFishEyeMode(kNoWindow, 1); }},
        {"device password kept", AppRights::DeviceConfig,
         [](CGlobalLogic* f) { return f->storeDevicePassword(kNoDevice, QStringLiteral("new")); }},
        {"group added", AppRights::DeviceManage, [](CGlobalLogic* f) { return f->addGroup(QStringLiteral("Gate")); }},
        {"group removed", AppRights::DeviceManage, [](CGlobalLogic* f) { return f->removeGroup(kNoDevice); }},
        {"device added", AppRights::DeviceManage,
         [](CGlobalLogic* f) {
             // Empty texts and port 0 are enough: the row passes with any answer except
             // PELK_ERR_NO_RIGHT.
             return f->addDevice(0, 0, QString(), 0, QString(), QString(), QString(), QString(), 0, true);
         }},
        {"device edited", AppRights::DeviceManage, [](CGlobalLogic* f) { return f->editDevice(kNoDevice, nullptr); }},
        {"device removed", AppRights::DeviceManage, [](CGlobalLogic* f) { return f->removeDevice(kNoDevice); }},
        {"device removal started", AppRights::DeviceManage,
         [](CGlobalLogic* f) { return f->startRemoveDevice(kNoDevice); }},
        {"address change of found devices", AppRights::DeviceManage,
         [](CGlobalLogic* f) {
             // The answer to switching on is the one checked. Switching off follows at once, so
             // that a user who may do this does not leave the mode on for the rows after it.
             const int result = f->enableAutoModDeviceIP(true);
             f->enableAutoModDeviceIP(false);
             return result;
         }},
        {"address change without login", AppRights::DeviceManage,
         [](CGlobalLogic* f) {
             return f->modifyIPWithoutLogin(QString(), QString(), 0, QString(), QString(), QString(), QString());
         }},
        {"device list import", AppRights::DeviceManage,
         [](CGlobalLogic* f) { return f->importDevicesDB(QStringLiteral("/nonexistent")); }},
        {"alarm arming", AppRights::AlarmConfig,
         [](CGlobalLogic* f) {
             Pelk_AlarmArmConfig config;
             return f->setAlarmArmConfig(kNoDevice, 0, 0, &config);
         }},
        {"alarm linkage", AppRights::AlarmConfig,
         [](CGlobalLogic* f) {
             Pelk_AlarmSettings settings;
             settings.DevID = kNoDevice;
             return f->setAlarmSettings(kNoWindow, &settings);
         }},
        {"record settings", AppRights::Recording,
         [](CGlobalLogic* f) {
             Pelk_RecordSettings settings;
             // Read first and written back, so the row asks for a change without choosing new
             // values.
             f->getRecordSettings(&settings);
             return f->setRecordSettings(&settings);
         }},
        {"record plan", AppRights::Recording,
         [](CGlobalLogic* f) {
             Pelk_RecordPlan plan;
             plan.Wnd = kNoWindow;
             return f->setRecordPlan(&plan);
         }},
        {"tile's plan disabled", AppRights::Recording, [](CGlobalLogic* f) { return f->disableRecordPlan(kNoWindow); }},
        {"capture folder", AppRights::ClientConfig,
         [](CGlobalLogic* f) { return f->setCapturePath(f->getCapturePath()); }},
        {"download folder", AppRights::ClientConfig,
         [](CGlobalLogic* f) { return f->setDownloadPath(f->getDownloadPath()); }},
        {"view removed", AppRights::LiveView, [](CGlobalLogic* f) { return f->removeViewProject(kNoDevice); }},
        {"tour edited", AppRights::LiveView,
         [](CGlobalLogic* f) {
             Pelk_ProjectInfo project;
             return f->editTourProject(kNoDevice, &project);
         }},
        {"tour removed", AppRights::LiveView, [](CGlobalLogic* f) { return f->removeTourProject(kNoDevice); }},
        {"PTZ", AppRights::Ptz, [](CGlobalLogic* f) { return f->sendPTZCommand(kNoWindow, 0, 0, 0); }},
        {"user added", kAdministrator,
         [](CGlobalLogic* f) { return f->addUser(QStringLiteral("gate"), QStringLiteral("gpw"), 0); }},
        {"user edited", kAdministrator,
         [](CGlobalLogic* f) { return f->editUser(QStringLiteral("nobody"), QStringLiteral("nobody"), QString(), 0); }},
        {"user removed", kAdministrator,
         [](CGlobalLogic* f) { return f->removeUser(QStringLiteral("nobody")) ? 1 : 0; }, false},
    };
}

} // namespace

// For each right in turn the administrator sets the account's rights, the account logs in and the
// whole table is run. A second pass runs the account rows as the administrator, whom the first
// pass never tries.
TEST(GlobalLogicRights, EachChangeReachesTheLibraryOnlyWithItsRight)
{
    CGlobalLogic* facade = CGlobalLogic::instance();
    ASSERT_EQ(loginAs("admin", "tovek"), 1);
    // Created with no rights at all; each round of the loop then gives it the mask it needs.
    ASSERT_GT(Pelk_Client_AddUser("gate", "gpw", 0), 0);
    const int heldRights[] = {AppRights::LiveView,     AppRights::Ptz,         AppRights::DeviceConfig,
                              AppRights::DeviceManage, AppRights::AlarmConfig, AppRights::ClientConfig,
                              AppRights::Recording,    kAdministrator};
    for (const int held : heldRights) {
        SCOPED_TRACE(held);
        // The administrator's row stands for an operator with every right, who is still not
        // the administrator.
        ASSERT_EQ(loginAs("admin", "tovek"), 1);
        // Name and password stay the same and only the mask changes. It is set before the account
        // logs in, so that login starts with the new rights. Testing for kAdministrator first also
        // keeps -1 out of the shift.
        ASSERT_EQ(Pelk_Client_EditUser("gate", "gate", "gpw", held == kAdministrator ? PELK_RIGHT_ALL : 1 << held), 1);
        ASSERT_EQ(loginAs("gate", "gpw"), 1);
        for (const Action& action : actions()) {
            SCOPED_TRACE(action.what);
            // With Ptz held, only the PTZ row may pass and "reboot" must be refused. In the
            // administrator's row it is reversed: "reboot" passes and "user added" is refused,
            // since even a full mask does not open the accounts.
            const bool mayDo = held == kAdministrator ? action.right != kAdministrator : action.right == held;
            // A new spy for each action, so a refusal recorded for an earlier row cannot count for
            // this one.
            QSignalSpy told(COperatorNotice::instance(), &COperatorNotice::message);
            const int result = action.run(facade);
            // Notices queued to this thread are delivered only when its events are processed, so
            // this comes before the spy is read.
            QCoreApplication::processEvents();
            // The library's own answers to earlier rows (a reboot that found no device) may come
            // in between; the refusal is told at once.
            bool noPower = false;
            for (const QList<QVariant>& notice : told)
                noPower = noPower || notice.value(0).toString() == QStringLiteral("No Power!");
            if (mayDo) {
                // Only the refusal code is ruled out; an error about the absent device still shows
                // that the gate let the call through.
                EXPECT_NE(result, PELK_ERR_NO_RIGHT);
                EXPECT_FALSE(noPower);
            } else {
                // The removal of a user yields 0 or 1 here, so for that row the notice alone shows
                // the refusal.
                if (action.returnsRefusal) {
                    EXPECT_EQ(result, PELK_ERR_NO_RIGHT);
                }
                EXPECT_TRUE(noPower);
            }
        }
    }
    // The administrator himself changes the accounts.
    ASSERT_EQ(loginAs("admin", "tovek"), 1);
    // The same rows that a full mask could not open must now pass, which ties them to the account
    // and not to its rights.
    for (const Action& action : actions()) {
        if (action.right != kAdministrator)
            continue;
        SCOPED_TRACE(action.what);
        QSignalSpy told(COperatorNotice::instance(), &COperatorNotice::message);
        EXPECT_NE(action.run(facade), PELK_ERR_NO_RIGHT);
        QCoreApplication::processEvents();
        for (const QList<QVariant>& notice : told)
            EXPECT_NE(notice.value(0).toString(), QStringLiteral("No Power!"));
    }
    // Removes the test's own account, and is the one removal here that must succeed: the table's
    // row names a user who was never added.
    EXPECT_TRUE(facade->removeUser(QStringLiteral("gate")));
}
