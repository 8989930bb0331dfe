// The facade's core: its lifetime, the result texts, the IPv6 helpers, automatic capture, the
// users and the operation log. Each other concern has a source of its own (CGlobalLogicLive,
// CGlobalLogicPlayback, CGlobalLogicConfig, CGlobalLogicDevices, CGlobalLogicEvents).
#include "ground/CGlobalLogic.h"

#include "ground/CAppSettings.h"
#include "ground/CAutoCapture.h"
#include "ground/CSqlLogManager.h"
#include "ground/FacadeSupport.h"
#include "ground/FieldText.h"

#include <QMetaType>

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

// A hexadecimal digit's value, -1 for any other character.
int hexValue(QChar c)
{
    const char ch = c.toLower().toLatin1();
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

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
    // After this no library thread calls back: queued signals already posted to this object
    // are dropped with it.
    Pelk_Client_UnInit();
    CSqlLogManager::release();
}

// ---------------------------------------------------------------------------------------------
// Result texts and IPv6 helpers
// ---------------------------------------------------------------------------------------------

QString CGlobalLogic::openFailureText(int result)
{
    switch (result) {
    case PELK_ERR_STREAM_INSECURE_AUTH: return tr("Refused: password would be sent in clear");
    case PELK_ERR_WRONG_PASSWORD: return tr("Wrong user name or password");
    case PELK_ERR_STREAM_UNREACHABLE: return tr("Device unreachable");
    case PELK_ERR_DEVICE_OFFLINE: return tr("Device offline");
    case PELK_ERR_TIMEOUT: return tr("Device did not answer in time");
    // What the camera sends that cannot be shown, and what to set on it instead; short enough
    // for the log's line after "Open failed: ".
    case PELK_ERR_STREAM_FORMAT: return tr("Stream format not usable: set camera to H.264");
    case PELK_ERR_STREAM_NO_VIDEO: return tr("Camera stream has no video: add a video encoder");
    case PELK_ERR_STREAM_MPEG2: return tr("Camera sends MPEG-2: set it to H.264 or H.265");
    case PELK_ERR_STREAM_H263: return tr("Camera sends H.263: set it to H.264 or H.265");
    case PELK_ERR_NOT_SUPPORTED: return tr("No stream offered for this channel");
    default: return tr("No video from the device");
    }
}

QString CGlobalLogic::getErrorText(int result)
{
    switch (result) {
    case PELK_OK: return tr("Success");
    case PELK_ERR_INVALID_PARAM: return tr("Invalid Param");
    case PELK_ERR_NO_SUCH_ENTRY: return tr("Device Not Exist");
    case PELK_ERR_DEVICE_OFFLINE: return tr("Offline");
    case PELK_ERR_TIMEOUT: return tr("Timeout");
    case PELK_ERR_SERVER_CONNECT: return tr("Connect Server Error!");
    case PELK_ERR_GROUP_NOT_EXIST: return tr("Group Not Exist");
    case PELK_ERR_WRONG_PASSWORD: return tr("Invalid Password");
    case PELK_ERR_NO_SUCH_USER: return tr("User Not Exist");
    case PELK_ERR_DEVICE_NAME_EXISTS: return tr("Device Name Is Exist");
    case PELK_ERR_DEVICE_ADDRESS_EXISTS: return tr("Device IP Is Exist");
    case PELK_ERR_GROUP_EXISTS: return tr("Group Is Exist");
    case PELK_ERR_NO_RIGHT: return tr("No power");
    case PELK_ERR_NOT_SUPPORTED: return tr("Function is not supported");
    case PELK_ERR_USER_LOCKED: return tr("User is Locked");
    case PELK_ERR_IN_BLACK_LIST: return tr("In BlackList");
    case PELK_ERR_STREAM_INSECURE_AUTH:
    case PELK_ERR_STREAM_UNREACHABLE:
    case PELK_ERR_STREAM_FORMAT:
    case PELK_ERR_STREAM_NO_VIDEO:
    case PELK_ERR_STREAM_MPEG2:
    case PELK_ERR_STREAM_H263: return openFailureText(result);
    case PELK_ERR_NO_AUDIO_INPUT: return tr("No microphone found");
    case PELK_ERR_AUDIO_FORMAT: return tr("Audio format not supported");
    // What the library makes of a device's own refusal: the device is busy or failed, or has
    // nothing left to serve the request with.
    case -10: return tr("The device could not carry out the request");
    case -21: return tr("The device has no resources left for the request");
    case PELK_ERR_TOO_MANY_DEVICES: return tr("Success") + QLatin1Char(',') + tr("Take effect after reboot device");
    default: return tr("Unknown Error");
    }
}

QString CGlobalLogic::getUpgradeErrorText(int result)
{
    switch (result) {
    case 1: return tr("Success");
    case -1: return tr("Device is not connected");
    case -2: return tr("Device is not existing");
    case -10008: return tr("Open file error");
    case -11804: return tr("No enough Memory");
    case -11805: return tr("Invalid Format");
    case -11806: return tr("Update part fail");
    case -11807: return tr("Invalid hardware");
    case -11808: return tr("Invalid vendor");
    case -11809: return tr("Invalid compatible");
    case -11810: return tr("Invalid version");
    case -11811: return tr("Invalid wifi drive");
    case -11700: return tr("The device could not complete the upgrade");
    case PELK_ERR_NOT_SUPPORTED: return getErrorText(PELK_ERR_NOT_SUPPORTED);
    default: return tr("Unknown error");
    }
}

int parseIpv6Address(const char* text, unsigned char out[16])
{
    if (!text || !out)
        return 0;
    const size_t length = strnlen(text, 40);
    const bool badCharacter = std::any_of(text, text + length, [](char c) {
        return !std::isxdigit(static_cast<unsigned char>(c)) && c != ':';
    });
    if (length < 3 || length > 39 || badCharacter || (text[0] == ':' && text[1] != ':')
        || (text[length - 1] == ':' && text[length - 2] != ':')) {
        qWarning("Invalid ipv6 addr[%.*s]!", static_cast<int>(length), text);
        return 0;
    }
    const std::string address(text, length);
    const size_t gap = address.find("::");
    if (gap != std::string::npos && address.find("::", gap + 1) != std::string::npos) {
        qWarning("Invalid ipv6 addr[%.*s],:: appears once!", static_cast<int>(length), text);
        return 0;
    }

    // The groups on each side of "::" (or of the whole text without one).
    auto splitGroups = [](const std::string& part, std::vector<std::string>& groups) {
        if (part.empty())
            return true;
        size_t start = 0;
        while (true) {
            const size_t colon = part.find(':', start);
            const std::string group = part.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (group.empty() || group.size() > 4)
                return false;
            groups.push_back(group);
            if (colon == std::string::npos)
                return true;
            start = colon + 1;
        }
    };
    std::vector<std::string> before;
    std::vector<std::string> after;
    const bool groupsOk = gap == std::string::npos
        ? splitGroups(address, before)
        : splitGroups(address.substr(0, gap), before) && splitGroups(address.substr(gap + 2), after);
    if (!groupsOk) {
        qWarning("Invalid ipv6 addr[%.*s], every 2Bytes not more than 4 chars!", static_cast<int>(length), text);
        return 0;
    }
    // Eight groups in all: exactly eight without "::"; with it, "::" stands for at least one.
    const size_t given = before.size() + after.size();
    if (gap == std::string::npos ? given != 8 : given > 7) {
        qWarning("Invalid ipv6 addr [%.*s] format!", static_cast<int>(length), text);
        return 0;
    }
    unsigned short groups[8] = {};
    for (size_t i = 0; i < before.size(); ++i)
        groups[i] = static_cast<unsigned short>(std::stoul(before[i], nullptr, 16));
    for (size_t i = 0; i < after.size(); ++i)
        groups[8 - after.size() + i] = static_cast<unsigned short>(std::stoul(after[i], nullptr, 16));
    for (int g = 0; g < 8; ++g) {
        out[2 * g] = static_cast<unsigned char>(groups[g] >> 8);
        out[2 * g + 1] = static_cast<unsigned char>(groups[g] & 0xff);
    }
    return 1;
}

int CGlobalLogic::ipv6ToHex(QString& out, const QString& address)
{
    unsigned char bytes[16];
    if (!parseIpv6Address(address.toLatin1().constData(), bytes))
        return 0;
    out = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), 16).toHex());
    return 1;
}

int CGlobalLogic::getIpv6PrefixLength(const QString& hex1, const QString& hex2)
{
    const int common = static_cast<int>(std::min(hex1.size(), hex2.size()));
    for (int i = 0; i < common; ++i) {
        const int v1 = hexValue(hex1[i]);
        const int v2 = hexValue(hex2[i]);
        if (v1 >= 0 && v1 == v2)
            continue;
        // A character that is no digit agrees in no bit.
        const int diff = v1 < 0 || v2 < 0 ? 0xf : v1 ^ v2;
        int equalBits = 0;
        for (int bit = 3; bit >= 0 && !(diff & (1 << bit)); --bit)
            ++equalBits;
        return 4 * i + equalBits;
    }
    return 4 * common;
}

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

int CGlobalLogic::getVendorCap() { return Pelk_Client_GetVendorCap(); }
int CGlobalLogic::getPlatformCap() { return Pelk_Client_GetPlatformCap(); }
bool CGlobalLogic::checkUserExist(const QString& name) { return Pelk_Client_CheckUserExist(utf8(name).constData()); }
int CGlobalLogic::getLoginedUser(Pelk_UserInfo* out) { return Pelk_Client_GetLoginedUser(out); }
bool CGlobalLogic::getUserPower(int bit) { return Pelk_Client_GetUserPower(bit); }
int CGlobalLogic::editUser(const QString& name, const QString& newName, const QString& password, int rights)
{
    return Pelk_Client_EditUser(utf8(name).constData(), utf8(newName).constData(), utf8(password).constData(), rights);
}
int CGlobalLogic::registerAllCallback(int kind, Pelk_GeneralCallback fn, void* user)
{
    return Pelk_Client_RegisterAllCallback(kind, fn, user);
}
bool CGlobalLogic::checkKestrup(Pelk_UpdateCheckInfo* info) { return Pelk_Client_CheckKestrup(info, nullptr, nullptr, 0) > 0; }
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
    // Only 1 is a removal: -1, -8 and 0 are refusals.
    return Pelk_Client_RemoveUser(utf8(name).constData()) == 1;
}

// ---------------------------------------------------------------------------------------------
// Operation log
// ---------------------------------------------------------------------------------------------

void CGlobalLogic::writeOperationLog(int code, int device, int channel, const QString& info)
{
    Pelk_LogInfo record;
    record.LogType = PELK_LOG_OPERATION;
    record.SubLogType = code;
    setDateTime(record, QDateTime::currentDateTime());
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
    {
        std::lock_guard<std::mutex> lock(m_playbackLogMutex);
        m_lastPlaybackDevice = device;
        m_lastPlaybackChannel = channel;
    }
    const int code = kind == 0 ? PELK_OP_START_PLAYBACK : kind == 1 ? PELK_OP_STOP_PLAYBACK : 0;
    const QString info = source == 0 ? tr("Local Playback") : source == 1 ? tr("Device Playback") : tr("Unknown");
    writeOperationLog(code, device, channel, info);
}

void CGlobalLogic::writePtzLog(int device, int channel) { writeOperationLog(PELK_OP_PTZ_CONTROL, device, channel); }

void CGlobalLogic::writeSoundLog(int device, int channel, int on)
{
    const int code = on == 1 ? PELK_OP_OPEN_SOUND : on == 0 ? PELK_OP_CLOSE_SOUND : 0;
    writeOperationLog(code, device, channel);
}

void CGlobalLogic::writeColorLog(int device, int channel) { writeOperationLog(PELK_OP_CHANGE_COLOR, device, channel); }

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

void CGlobalLogic::writeRecordLog(int device, int channel, int code) { writeOperationLog(code, device, channel); }
