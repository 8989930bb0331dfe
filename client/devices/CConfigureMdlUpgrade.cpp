// Firmware upgrade of the configure module: a second login to the device through the maker's
// SDK, the transfer with its progress callback (on the SDK's thread), and one final report per
// upgrade, after which the second login is logged out on the module's thread.
#include "devices/CConfigureMdl.h"

#include "devices/IDeviceRecords.h"

#include "Quoril.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcConfigMdl)

namespace {

constexpr int kFileUpgrade = 0;
constexpr int kOnlineUpgrade = 1;
constexpr int kBatchUpgrade = 2;
constexpr int kBusy = -10;

} // namespace

// Whole percent, rounded down and held to 0 to 100: 199 of 200 bytes gives 99, 300 of 200 gives
// 100. A total of 0 or less gives 0 and never reaches the division.
int CConfigureMdl::UpgradePercent(int64_t sent, int64_t total)
{
    if (total <= 0)
        return 0;
    return static_cast<int>(std::clamp<int64_t>(sent * 100 / total, 0, 100));
}

// A report made before a transfer exists carries the handle -1. The error code travels in the
// Bytes slot.
void CConfigureMdl::PostUpgrade(int deviceId, int handle, int kind, int percent, int state, int error)
{
    ModuleMessage note;
    note.code = NOTE_UPGRADE_PROGRESS;
    note.SetInt(Slot::Device, deviceId);
    note.SetInt(UpgradeSlot::Handle, handle);
    note.SetInt(UpgradeSlot::Kind, kind);
    note.SetInt(UpgradeSlot::Percent, std::clamp(percent, 0, 100));
    note.SetInt(UpgradeSlot::State, state);
    note.SetInt(UpgradeSlot::Bytes, error);
    PostToApp(note);
}

// Returns 0 on every path; the outcome reaches the application only through PostUpgrade. The
// checks come before the second login, so a refusal by one of them leaves no login, changed record
// or upgrade state to undo.
int CConfigureMdl::StartUpgrade(const ModuleMessage& msg)
{
    const int deviceId = msg.GetInt(Slot::Device);
    const int kind = msg.GetInt(UpgradeRequestSlot::Kind);
    // One upgrade at a time: the running one keeps its kind, login and channel.
    if (m_upgradeRunning.load()) {
        PostUpgrade(deviceId, -1, kind, 0, UPGRADE_FAILED, kBusy);
        return 0;
    }
    Pelk_DeviceInfo device;
    IDeviceRecords* context = m_parts.records.Get();
    if (!context || !DeviceFor(deviceId, device, nullptr)) {
        // Without the records or the device, the report carries this kind in place of the
        // requested one.
        PostUpgrade(deviceId, -1, kUnknownDeviceUpgradeKind, 0, UPGRADE_FAILED, 0);
        return 0;
    }
    // The device must already be logged in, although the transfer uses a login of its own.
    if (device.loginHandle <= 0) {
        PostUpgrade(deviceId, -1, kind, 0, UPGRADE_FAILED, -1);
        return 0;
    }
    // The transfer speaks the maker's protocol: another vendor's device would get a login
    // carrying its credentials to whatever answers there.
    if (!Pelk_VendorCan(device.Vendor, PELK_CAN_UPGRADE)) {
        PostUpgrade(deviceId, -1, kind, 0, UPGRADE_FAILED, PELK_ERR_NOT_SUPPORTED);
        return 0;
    }
    const std::size_t pathLength =
        msg.TextLength(UpgradeRequestSlot::Path, ModuleMessage::AreaSize(UpgradeRequestSlot::Path));
    const std::string path(reinterpret_cast<const char*>(msg.Area(UpgradeRequestSlot::Path)), pathLength);
    if (kind != kFileUpgrade && kind != kOnlineUpgrade && kind != kBatchUpgrade) {
        PostUpgrade(deviceId, -1, kind, 0, UPGRADE_FAILED, -1);
        return 0;
    }
    // Kinds 0 and 2 need a readable local file, checked here so that a bad path fails before a
    // login is made. For kind 1 the path goes to Quoril_UpgradeOnline as it came.
    if (kind != kOnlineUpgrade) {
        const QFileInfo file(QString::fromLocal8Bit(path.c_str()));
        if (path.empty() || !file.isFile() || !file.isReadable()) {
            PostUpgrade(deviceId, -1, kind, 0, UPGRADE_FAILED, -1);
            return 0;
        }
    }

    QuorilDeviceInfo info{};
    int error = 0;
    const int login = Quoril_Login(device.Address, static_cast<uint16_t>(device.Port), device.UserName, device.Password,
                                   &info, &error, QUORIL_LOGIN_PLAIN);
    if (login <= 0) {
        PostUpgrade(deviceId, -1, kind, 0, UPGRADE_FAILED, -1);
        return 0;
    }
    context->ModifyDevice(deviceId, [login](Pelk_DeviceInfo& d) { d.upgradeHandle = login; });
    // All of this is set before the transfer starts, because the callback may run before the start
    // call returns, and it drops reports whose login is not m_upgradeLogin. m_upgradeRunning comes
    // last: a callback that sees it true also finds the kind, device and login. Channel -1 means
    // started but not yet known.
    m_upgradeKind = kind;
    m_upgradeDevice = deviceId;
    m_upgradeLogin = login;
    m_upgradeChannel = -1;
    m_upgradeRunning = true;
    const int channel = kind == kOnlineUpgrade
        ? Quoril_UpgradeOnline(login, path.c_str(), 0, &CConfigureMdl::UpgradeProgressCallback, this)
        : Quoril_Upgrade(login, path.c_str(), 0, &CConfigureMdl::UpgradeProgressCallback, this);
    if (channel <= 0) {
        // The reason is read before FinishUpgrade makes further SDK calls. With the channel at 0,
        // FinishUpgrade closes no transfer and only logs out, clears the record and reports.
        const int reason = Quoril_GetLastError();
        m_upgradeRunning = false;
        m_upgradeChannel = 0;
        FinishUpgrade(deviceId, -1, 0, UPGRADE_FAILED, reason);
        return 0;
    }
    // The callback may have ended the transfer already; it knows the channel from then on.
    int expected = -1;
    m_upgradeChannel.compare_exchange_strong(expected, channel);
    PostUpgrade(deviceId, -1, kind, 0, UPGRADE_STARTED, -1);
    return 0;
}

void CConfigureMdl::UpgradeProgressCallback(int loginHandle, int channelHandle, int total, int sent, void* user)
{
    if (user && loginHandle > 0)
        static_cast<CConfigureMdl*>(user)->OnUpgradeProgress(loginHandle, channelHandle, total, sent);
}

void CConfigureMdl::OnUpgradeProgress(int loginHandle, int channelHandle, int total, int sent)
{
    if (!m_upgradeRunning.load() || loginHandle != m_upgradeLogin.load())
        return;
    // The state is asked with the callback's own channel, since m_upgradeChannel may still be -1
    // here.
    const int state = Quoril_GetUpgradeState(channelHandle);
    qCDebug(lcConfigMdl, "Upgrade  nStatus:%d   lUpgradechannel:%d  nTotalSize:%d  nSendSize:%d", state, channelHandle,
            total, sent);
    const int deviceId = m_upgradeDevice.load();
    const int kind = m_upgradeKind.load();
    int finalState = -1;
    int finalError = 0;
    int finalPercent = 0;
    if (state == QUORIL_UPGRADE_DONE) {
        finalState = UPGRADE_DONE;
        finalPercent = 100;
    } else if (state == QUORIL_UPGRADE_FAILED) {
        finalState = UPGRADE_FAILED;
        // With total 0, sent is the error code unless it is -2: total 0 and sent 7 give error 7,
        // while total 1000 gives 0.
        finalError = (sent != -2 && total == 0) ? sent : 0;
    } else if (state == QUORIL_UPGRADE_RUNNING) {
        // Negative values are signals here, not sizes, and sent is tested before total. Sent 500
        // of total 2000 is reported as 25 percent sending; total -1 with sent 40 is 40 percent
        // upgrading, as sent then is the percentage itself. Total 0 ends the transfer with sent as
        // the error.
        if (sent == -1)
            PostUpgrade(deviceId, channelHandle, kind, 100, UPGRADE_TRANSFERRED, 0);
        else if (sent == -2)
            finalState = UPGRADE_FAILED;
        else if (total == -1)
            PostUpgrade(deviceId, channelHandle, kind, sent, UPGRADE_UPGRADING, 0);
        else if (total == -2)
            PostUpgrade(deviceId, channelHandle, kind, sent, UPGRADE_DOWNLOADING, 0);
        else if (total == 0) {
            finalState = UPGRADE_FAILED;
            finalError = sent;
        } else if (total > 0)
            PostUpgrade(deviceId, channelHandle, kind, UpgradePercent(sent, total), UPGRADE_SENDING, 0);
    }
    if (finalState < 0)
        return;
    if (finalState == UPGRADE_FAILED)
        qCDebug(lcConfigMdl, "Upgrade Failed :%d", sent);
    // Only the first end counts; the module's thread closes the transfer and the login.
    if (!m_upgradeRunning.exchange(false))
        return;
    // The message leaves out the kind, which FinishUpgrade takes from m_upgradeKind.
    ModuleMessage end;
    end.code = NOTE_UPGRADE_PROGRESS;
    end.direction = MSG_NOTIFY;
    end.source = MODULE_CONFIGURE;
    end.destination = MODULE_CONFIGURE;
    end.SetInt(Slot::Device, deviceId);
    end.SetInt(UpgradeSlot::Handle, channelHandle);
    end.SetInt(UpgradeSlot::Percent, finalPercent);
    end.SetInt(UpgradeSlot::State, finalState);
    end.SetInt(UpgradeSlot::Bytes, finalError);
    EnqueueMessage(end);
}

// Releases what StartUpgrade acquired, then sends the final report. The transfer is closed before
// the login it runs on. Exchanging each handle with 0 means a repeated call finds nothing left to
// close or log out.
void CConfigureMdl::FinishUpgrade(int deviceId, int handle, int percent, int state, int error)
{
    const int channel = m_upgradeChannel.exchange(0);
    if (channel > 0)
        Quoril_CloseUpgrade(channel);
    const int login = m_upgradeLogin.exchange(0);
    if (login > 0)
        Quoril_Logout(login);
    if (IDeviceRecords* context = m_parts.records.Get())
        context->ModifyDevice(deviceId, [login](Pelk_DeviceInfo& d) {
            // A record that already holds another login keeps it.
            if (d.upgradeHandle == login)
                d.upgradeHandle = 0;
        });
    PostUpgrade(deviceId, handle, m_upgradeKind.load(), percent, state, error);
}
