// The facade's core: its lifetime, the decoder's split code, automatic capture, the users and
// the operation log (the result texts and the IPv6 helpers it forwards are CLogicTexts'). Each other concern has a source of its own (CGlobalLogicLive,
// CGlobalLogicPlayback, CGlobalLogicConfig, CGlobalLogicDevices, CGlobalLogicEvents).
#include "ground/CGlobalLogic.h"

#include "ground/CAppSettings.h"
#include "ground/CAutoCapture.h"
#include "ground/CGlobalData.h"
#include "ground/CSqlLogManager.h"
#include "ground/FacadeSupport.h"
#include "ground/FieldText.h"

#include <QMetaType>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using FacadeSupport::queueLog;
using FacadeSupport::setDateTime;
using FacadeSupport::utf8;
using FacadeSupport::viewNameInfo;

namespace {

CGlobalLogic* g_logic = nullptr;
// Once the facade is gone the library has been shut down for good: nothing may start it again.
bool g_destroyed = false;

// The shortest time the operation log keeps its rows, in days.
constexpr int kMinLogKeepDays = 30;

} // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

CGlobalLogic* CGlobalLogic::instance()
{
    if (!g_logic && !g_destroyed)
        g_logic = new CGlobalLogic();
    return g_logic;
}

void CGlobalLogic::destroyInstance()
{
    g_destroyed = true;
    delete g_logic;
    g_logic = nullptr;
}

CGlobalLogic::CGlobalLogic()
{
    qRegisterMetaType<Pelk_LanDeviceInfo>("Pelk_LanDeviceInfo");
    qRegisterMetaType<Pelk_DeviceInfo>("Pelk_DeviceInfo");
    qRegisterMetaType<Pelk_DeviceGroupInfo>("Pelk_DeviceGroupInfo");
    qRegisterMetaType<Pelk_UserInfo>("Pelk_UserInfo");
    qRegisterMetaType<Pelk_ProjectInfo>("Pelk_ProjectInfo");
    qRegisterMetaType<Pelk_AIFaceInfo_CV_Face*>("Pelk_AIFaceInfo_CV_Face*");
    qRegisterMetaType<unsigned char*>("unsigned char*");
    qRegisterMetaType<Pelk_LogInfo>("Pelk_LogInfo");
    qRegisterMetaType<Pelk_RecordInfo>("Pelk_RecordInfo");

    connect(this, &CGlobalLogic::updateDeviceStatus, this, &CGlobalLogic::onUpdateDeviceStatus);
    connect(this, &CGlobalLogic::updateRealPlayStatus, this, &CGlobalLogic::onUpdateRealPlayStatus);
    connect(this, &CGlobalLogic::videoOpenFailed, this, &CGlobalLogic::onVideoOpenFailed);
    connect(this, &CGlobalLogic::closeVideoByDeviceDisConnect, this, &CGlobalLogic::onCloseVideoByDeviceDisConnect);
    connect(this, &CGlobalLogic::alarmInfo, this, &CGlobalLogic::onAlarmInfo);
    connect(this, &CGlobalLogic::notifyRebootResult, this, &CGlobalLogic::onNotifyRebootResult);

    connect(&m_talkWatch, &CTalkWatch::silent, this, [this](int device) {
        Pelk_Client_StopTalk(device);
        emit talkEndedSilent(device, deviceName(device));
    });

    m_removal = std::make_unique<CDeviceRemoval>(
        this, [this](int device) { return removeDeviceFromLibrary(device); },
        [this](int device, int result) { endDeviceRemoval(device, result); });

    Pelk_Client_Init(0, &CGlobalLogic::onClientEvent, this, 0);
    CAutoCapture::instance()->setTarget(this);
}

CGlobalLogic::~CGlobalLogic()
{
    CAutoCapture::instance()->setTarget(nullptr);
    // A removal running ends before the library goes; those waiting are dropped.
    m_removal.reset();
    logRecordingsEndWithTheProgram();
    // After this no library thread calls back: queued signals already posted to this object
    // are dropped with it.
    Pelk_Client_UnInit();
    CSqlLogManager::release();
}

// ---------------------------------------------------------------------------------------------
// The decoder's split code
// ---------------------------------------------------------------------------------------------

int CGlobalLogic::decoderSplitCode(int windowCount)
{
    if (windowCount > 25)
        return 7;
    if (windowCount >= 17)
        return 6;
    if (windowCount >= 10)
        return 5;
    if (windowCount == 9)
        return 4;
    if (windowCount >= 5)
        return 3;
    if (windowCount >= 2)
        return 2;
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Automatic capture
// ---------------------------------------------------------------------------------------------

QString CGlobalLogic::deviceName(int deviceId)
{
    Pelk_DeviceInfo device;
    if (Pelk_Client_GetDeviceInfo(deviceId, &device) < 1)
        return QString();
    return FieldText::read(device.Name);
}

bool CGlobalLogic::captureByWnd(int wnd, const QString& path)
{
    return captureByWnd(wnd, 0, path) == 1;
}

// ---------------------------------------------------------------------------------------------
// Pass-through wrappers
// ---------------------------------------------------------------------------------------------

int CGlobalLogic::getVendorCap()
{
    return Pelk_Client_GetVendorCap();
}
int CGlobalLogic::getPlatformCap()
{
    return Pelk_Client_GetPlatformCap();
}
bool CGlobalLogic::checkUserExist(const QString& name)
{
    return Pelk_Client_CheckUserExist(utf8(name).constData());
}
int CGlobalLogic::getLoginedUser(Pelk_UserInfo* out)
{
    return Pelk_Client_GetLoginedUser(out);
}
bool CGlobalLogic::getUserPower(int bit)
{
    return Pelk_Client_GetUserPower(bit);
}
int CGlobalLogic::editUser(const QString& name, const QString& newName, const QString& password, int rights)
{
    if (const int refused = refuseUnlessAdministrator())
        return refused;
    return Pelk_Client_EditUser(utf8(name).constData(), utf8(newName).constData(), utf8(password).constData(), rights);
}
int CGlobalLogic::registerAllCallback(int kind, Pelk_GeneralCallback fn, void* user)
{
    return Pelk_Client_RegisterAllCallback(kind, fn, user);
}
bool CGlobalLogic::checkKestrup(Pelk_UpdateCheckInfo* info)
{
    return Pelk_Client_CheckKestrup(info, nullptr, nullptr, 0) > 0;
}
// ---------------------------------------------------------------------------------------------
// Users
// ---------------------------------------------------------------------------------------------

int CGlobalLogic::userLogin(const QString& name, const QString& password, int kind, const QString& server)
{
    const QByteArray serverText = utf8(server);
    const int result = Pelk_Client_UserLogin(utf8(name).constData(), utf8(password).constData(), kind,
                                             server.isEmpty() ? nullptr : serverText.constData());
    // The log database belongs to the user now logged in; it is made here, on the GUI thread,
    // rather than by the first record some library thread writes.
    if (result == 1)
        CSqlLogManager::instance();
    return result;
}

int CGlobalLogic::loadUsers()
{
    Pelk_UserInfo user;
    if (Pelk_Client_GetFirstUser(&user) != 1)
        return 0;
    do {
        emit userAdded(user);
        user = Pelk_UserInfo();
    } while (Pelk_Client_GetNextUser(&user) == 1);
    return 1;
}

int CGlobalLogic::addUser(const QString& name, const QString& password, int rights)
{
    if (const int refused = refuseUnlessAdministrator())
        return refused;
    const int result = Pelk_Client_AddUser(utf8(name).constData(), utf8(password).constData(), rights);
    if (result > 0) {
        Pelk_UserInfo user;
        user.ID = result;
        FieldText::copy(name, user.Name);
        FieldText::copy(password, user.Password);
        user.accountKind = 0;
        user.Type = 1;
        user.Right = rights;
        emit userAdded(user);
    }
    return result;
}

bool CGlobalLogic::removeUser(const QString& name)
{
    if (refuseUnlessAdministrator())
        return false;
    // Only 1 is a removal: -1, -8 and 0 are refusals.
    return Pelk_Client_RemoveUser(utf8(name).constData()) == 1;
}

// ---------------------------------------------------------------------------------------------
// Operation log
// ---------------------------------------------------------------------------------------------

void CGlobalLogic::writeOperationLog(int code, int device, int channel, const QString& info, const QDateTime& at)
{
    Pelk_LogInfo record;
    record.LogType = PELK_LOG_OPERATION;
    record.SubLogType = code;
    setDateTime(record, at.isValid() ? at : QDateTime::currentDateTime());
    record.DeviceID = device;
    record.ChannelID = channel;
    record.id = -1;
    FieldText::copy(info, record.Info);
    record.Status = 0;
    queueLog(record);
}

void CGlobalLogic::writePlaybackLog(int device, int channel, int kind, int source)
{
    if (device <= 0)
        return;
    const int code = kind == 0 ? PELK_OP_START_PLAYBACK : kind == 1 ? PELK_OP_STOP_PLAYBACK : 0;
    const QString info = source == 0 ? tr("Local Playback") : source == 1 ? tr("Device Playback") : tr("Unknown");
    writeOperationLog(code, device, channel, info);
}

void CGlobalLogic::writePtzLog(int device, int channel)
{
    writeOperationLog(PELK_OP_PTZ_CONTROL, device, channel);
}

void CGlobalLogic::writeSoundLog(int device, int channel, int on)
{
    const int code = on == 1 ? PELK_OP_OPEN_SOUND : on == 0 ? PELK_OP_CLOSE_SOUND : 0;
    writeOperationLog(code, device, channel);
}

void CGlobalLogic::writeColorLog(int device, int channel)
{
    writeOperationLog(PELK_OP_CHANGE_COLOR, device, channel);
}

void CGlobalLogic::writeLogoutLog()
{
    writeOperationLog(PELK_OP_LOGOUT, -1, -1);
}

void CGlobalLogic::writeLoginLog()
{
    writeOperationLog(PELK_OP_LOGIN, -1, -1);
    // The per-user file is the one of the user the library logged in.
    if (CSqlLogManager* logs = CSqlLogManager::instance())
        logs->setKeepDays(std::max(kMinLogKeepDays, CAppSettings::getLogSavingDays()));
}

void CGlobalLogic::writeRemoveViewLog(const Pelk_ViewProjectInfo& view)
{
    writeOperationLog(PELK_OP_REMOVE_VIEW, -1, -1, viewNameInfo(FieldText::read(view.Name)));
}

void CGlobalLogic::writeAlarmLossLog(int device, int merged, int dropped, int malformed)
{
    QStringList parts;
    if (dropped > 0)
        parts << tr("%1 dropped as too many waited").arg(dropped);
    if (merged > 0)
        parts << tr("%1 repeats merged").arg(merged);
    if (malformed > 0)
        parts << tr("%1 without a valid channel or date").arg(malformed);
    if (parts.isEmpty())
        return;
    const qint64 total = qint64{std::max(merged, 0)} + std::max(dropped, 0) + std::max(malformed, 0);
    writeOperationLog(PELK_OP_ALARMS_NOT_PASSED_ON, device, -1,
                      tr("%1 alarms not passed on: %2").arg(total).arg(parts.join(QStringLiteral(", "))));
}

QString CGlobalLogic::stopCauseText(int why)
{
    switch (static_cast<Pelk_RecordStop>(why)) {
    case PELK_RECORD_STOP_ASKED:
        return QString();
    case PELK_RECORD_STOP_DEVICE_OFFLINE:
        return tr("device offline");
    case PELK_RECORD_STOP_DISK_FULL:
        return tr("disk full");
    case PELK_RECORD_STOP_PROGRAM_ENDED:
        return tr("program ended");
    case PELK_RECORD_STOP_STREAM_LOST:
        return tr("stream lost");
    case PELK_RECORD_STOP_PROGRAM_KILLED:
        return tr("program ended unexpectedly");
    case PELK_RECORD_STOP_NO_FILE:
        return tr("record folder not writable");
    case PELK_RECORD_STOP_WRITE_FAILED:
        return tr("disk write failed");
    }
    return QString();
}

namespace {

// The remark of a recording's start or stop row. The operator's own start or stop has none, as
// every other row of an operator's action; what the plan or an outage did says so.
QString recordRemark(int code, int why, bool manual)
{
    const QString cause = CGlobalLogic::stopCauseText(why);
    QString remark;
    if (!cause.isEmpty())
        remark = code == PELK_OP_START_RECORD ? CGlobalLogic::tr("Recording again after: %1").arg(cause)
                                              : CGlobalLogic::tr("Stopped: %1").arg(cause);
    if (manual)
        return remark;
    const QString plan = CGlobalLogic::tr("Record plan");
    return remark.isEmpty() ? plan : plan + QStringLiteral(", ") + remark;
}

} // namespace

void CGlobalLogic::writeRecordLog(int device, int channel, int code, int why, bool manual, qint64 at)
{
    // After the program's end was logged, the stops that follow while it shuts down are no
    // news; a recording that starts afterwards means the program went on.
    if (code == PELK_OP_START_RECORD)
        m_recordLogEnded = false;
    else if (m_recordLogEnded.load())
        return;
    if (!manual) {
        // The earlier run's end is told before its plans record again: their first start goes
        // on after it. The operator's recordings do not come back by themselves.
        std::lock_guard<std::mutex> lock(m_killedPlansMutex);
        if (code == PELK_OP_STOP_RECORD && why == PELK_RECORD_STOP_PROGRAM_KILLED)
            m_killedPlans.insert({device, channel});
        else if (code == PELK_OP_START_RECORD && why == PELK_RECORD_STOP_ASKED
                 && m_killedPlans.erase({device, channel}))
            why = PELK_RECORD_STOP_PROGRAM_KILLED;
    }
    writeOperationLog(code, device, channel, recordRemark(code, why, manual),
                      at > 0 ? QDateTime::fromSecsSinceEpoch(at) : QDateTime());
}

QList<int> CGlobalLogic::recordingWindows() const
{
    QList<int> windows;
    for (int wnd = 0; wnd < CGlobalData::kPageCount * CGlobalData::kWindowsPerPage; ++wnd) {
        if (Pelk_Client_isRecording(wnd) == 1 || Pelk_Client_isManualRecording(wnd) == 1)
            windows << wnd;
    }
    return windows;
}

void CGlobalLogic::logRecordingsEndWithTheProgram()
{
    if (m_recordLogEnded.exchange(true))
        return;
    for (const int wnd : recordingWindows()) {
        // "Recording" is either kind: only a plan that records has a plan recording to end.
        const bool plan = Pelk_Client_isPlanRecording(wnd) == 1;
        const bool manual = Pelk_Client_isManualRecording(wnd) == 1;
        int device = 0;
        int channel = 0;
        if (Pelk_Client_GetWndChannelInfo(wnd, &device, &channel) < 1)
            continue;
        if (plan)
            writeOperationLog(PELK_OP_STOP_RECORD, device, channel,
                              recordRemark(PELK_OP_STOP_RECORD, PELK_RECORD_STOP_PROGRAM_ENDED, false));
        if (manual)
            writeOperationLog(PELK_OP_STOP_RECORD, device, channel,
                              recordRemark(PELK_OP_STOP_RECORD, PELK_RECORD_STOP_PROGRAM_ENDED, true));
    }
}
