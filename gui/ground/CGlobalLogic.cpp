#include "ground/CGlobalLogic.h"

#include "ground/CAlarmSound.h"
#include "ground/CAppSettings.h"
#include "ground/CAutoCapture.h"
#include "ground/CGlobalData.h"
#include "ground/COperatorNotice.h"
#include "ground/CSqlLogManager.h"
#include "ground/FieldText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMetaType>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

Q_LOGGING_CATEGORY(lcReconnect, "orvane.shell.reconnect", QtInfoMsg)

namespace {

CGlobalLogic* g_logic = nullptr;
// Once the facade is gone the library has been shut down for good: nothing may start it again.
bool g_destroyed = false;

constexpr int kOperatorMessageMax = 4096;
// The shortest time the operation log keeps its rows, in days.
constexpr int kMinLogKeepDays = 30;
// An alarm recording goes on this long after the alarm.
constexpr int kSecondsAfterAlarm = 15;

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// Why a download ended before its end, as the library gives it (d) with its end report (-2):
// the device refused the start, or the transfer broke off (p2 then names the part kept, if any).
constexpr int kDownloadRefused = 1;
constexpr int kDownloadCut = 2;

// A text the library hands over for the duration of a call, copied and bounded.
QByteArray copyText(intptr_t pointer, int maxBytes)
{
    const char* text = reinterpret_cast<const char*>(pointer);
    if (!text)
        return QByteArray();
    return QByteArray(text, static_cast<qsizetype>(strnlen(text, static_cast<size_t>(maxBytes))));
}

QByteArray copyBlock(intptr_t pointer, int size)
{
    const char* data = reinterpret_cast<const char*>(pointer);
    return data ? QByteArray(data, size) : QByteArray();
}

int toTime32(const QDateTime& time)
{
    return time.isValid() ? static_cast<int>(time.toSecsSinceEpoch()) : 0;
}

void setDateTime(Pelk_LogInfo& record, const QDateTime& time)
{
    const QDate date = time.date();
    const QTime clock = time.time();
    record.year = date.year();
    record.month = date.month();
    record.day = date.day();
    record.hour = clock.hour();
    record.minute = clock.minute();
    record.second = clock.second();
}

void queueLog(const Pelk_LogInfo& record)
{
    if (CSqlLogManager* logs = CSqlLogManager::instance())
        logs->addLog(record);
}

QString viewNameInfo(const QString& name)
{
    return QStringLiteral("%1 : %2").arg(CGlobalLogic::tr("View Name"), name);
}

// Sound switch of an alarm type; types without a sound have none.
bool alarmSoundOn(int alarmType)
{
    switch (alarmType) {
    case PELK_ALARM_VIDEO_LOSS: return CAppSettings::getAlarmSoundVL();
    case PELK_ALARM_INPUT: return CAppSettings::getAlarmSoundIOAlarm();
    case PELK_ALARM_MOTION: return CAppSettings::getAlarmSoundMD();
    case PELK_ALARM_CAMERA_MASKING: return CAppSettings::getAlarmSoundBD();
    default: return false;
    }
}

// Pass-on switch of an alarm type; video analysis and the disk alarms of devices are never
// passed on. This client's own disk running full (device 0) stopped its recordings: that one
// always reaches the operator.
bool alarmPassedOn(int alarmType, int device)
{
    switch (alarmType) {
    case PELK_ALARM_DISK_FULL: return device == 0;
    case PELK_ALARM_VIDEO_LOSS: return CAppSettings::getAlarmVideoLoss();
    case PELK_ALARM_INPUT: return CAppSettings::getAlarmIOAlarm();
    case PELK_ALARM_MOTION: return CAppSettings::getAlarmMotionDetect();
    case PELK_ALARM_CAMERA_MASKING: return CAppSettings::getAlarmBlindDetect();
    default: return false;
    }
}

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

    Pelk_Client_Init(0, &CGlobalLogic::onClientEvent, this, 0);
    CAutoCapture::instance()->setTarget(this);
}

CGlobalLogic::~CGlobalLogic()
{
    CAutoCapture::instance()->setTarget(nullptr);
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
    case PELK_ERR_STREAM_FORMAT: return tr("Stream format not usable");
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
    case PELK_ERR_STREAM_FORMAT: return openFailureText(result);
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
int CGlobalLogic::createPlayWindow(int wnd, uintptr_t windowHandle, int kind)
{
    return Pelk_Client_CreatePlayWindow(wnd, windowHandle, kind);
}
int CGlobalLogic::getWndChannelInfo(int wnd, int* deviceId, int* channel)
{
    return Pelk_Client_GetWndChannelInfo(wnd, deviceId, channel);
}
bool CGlobalLogic::checkUserExist(const QString& name) { return Pelk_Client_CheckUserExist(utf8(name).constData()); }
int CGlobalLogic::getLoginedUser(Pelk_UserInfo* out) { return Pelk_Client_GetLoginedUser(out); }
bool CGlobalLogic::getUserPower(int bit) { return Pelk_Client_GetUserPower(bit); }
int CGlobalLogic::editUser(const QString& name, const QString& newName, const QString& password, int rights)
{
    return Pelk_Client_EditUser(utf8(name).constData(), utf8(newName).constData(), utf8(password).constData(), rights);
}
int CGlobalLogic::addDeviceToUser() { return Pelk_Client_AddDeviceToUser(); }
int CGlobalLogic::removeDeviceFromUser() { return Pelk_Client_RemoveDeviceFromUser(); }
int CGlobalLogic::exportDevicesDB(const QString& folder) { return Pelk_Client_ExportDevicesDB(folder); }
int CGlobalLogic::importDevicesDB(const QString& folder) { return Pelk_Client_ImportDevicesDB(folder); }
int CGlobalLogic::startTalk(int device) { return Pelk_Client_StartTalk(device); }
int CGlobalLogic::stopTalk(int device) { return Pelk_Client_StopTalk(device); }
int CGlobalLogic::isWindowPlaying(int wnd) { return Pelk_Client_IsWindowPlaying(wnd); }
int CGlobalLogic::displayRegion(int wnd, const void* region, const void* secondRegion, int value1, int value2,
                                bool enable)
{
    return Pelk_Client_DisplayRegion(wnd, region, secondRegion, value1, value2, enable ? 1 : 0);
}
int CGlobalLogic::getVideoSize(int wnd, int* width, int* height) { return Pelk_Client_GetVideoSize(wnd, width, height); }
int CGlobalLogic::fastPlayback(int wnd) { return Pelk_Client_FastPlayback(wnd); }
int CGlobalLogic::slowPlayback(int wnd) { return Pelk_Client_SlowPlayback(wnd); }
int CGlobalLogic::seekPlayback(int wnd, int position) { return Pelk_Client_SeekPlayback(wnd, position); }
int CGlobalLogic::getPlaybackStatus(int wnd) { return Pelk_Client_GetPlaybackStatus(wnd); }
int CGlobalLogic::playbackNextFrame(int wnd) { return Pelk_Client_PlaybackNextFrame(wnd); }
int CGlobalLogic::playbackPreFrame(int wnd) { return Pelk_Client_PlaybackPreFrame(wnd); }
int CGlobalLogic::captureByWnd(int wnd, int reserved, const QString& path)
{
    return Pelk_Client_CaptureByWnd(wnd, reserved, path.isEmpty() ? nullptr : utf8(path).constData());
}
int CGlobalLogic::isRecording(int wnd) { return Pelk_Client_isRecording(wnd); }
int CGlobalLogic::openSound(int wnd) { return Pelk_Client_OpenSound(wnd); }
int CGlobalLogic::closeSound(int wnd) { return Pelk_Client_CloseSound(wnd); }
int CGlobalLogic::sendPTZCommand(int wnd, int command, int value1, int value2)
{
    return Pelk_Client_SendPTZCommand(wnd, command, value1, value2);
}
int CGlobalLogic::getFirstDevice(Pelk_DeviceInfo* out) { return Pelk_Client_GetFirstDevice(out); }
int CGlobalLogic::getNextDevice(Pelk_DeviceInfo* out) { return Pelk_Client_GetNextDevice(out); }
int CGlobalLogic::getTourProjectsCount() { return Pelk_Client_GetTourProjectsCount(); }
int CGlobalLogic::getTourProject(int tourIndex, Pelk_ProjectInfo* out) { return Pelk_Client_GetTourProject(tourIndex, out); }
int CGlobalLogic::editTourProject(int tourIndex, const Pelk_ProjectInfo* project)
{
    return Pelk_Client_EditTourProject(tourIndex, project);
}
int CGlobalLogic::startTour(int firstWnd) { return Pelk_Client_StartTour(firstWnd); }
int CGlobalLogic::stopTour() { return Pelk_Client_StopTour(); }
int CGlobalLogic::isTouring() { return Pelk_Client_IsTouring(); }
int CGlobalLogic::getDeviceConfig(int device, int channel, int configId, void* buffer, int size, int extra)
{
    return Pelk_Client_GetDeviceConfig(device, channel, configId, buffer, size, extra);
}
int CGlobalLogic::setDeviceConfig(int device, int channel, int configId, void* buffer, int size)
{
    return Pelk_Client_SetDeviceConfig(device, channel, configId, buffer, size);
}
int CGlobalLogic::getDeviceConfig_V2(int device, int channel, int configId, void* block, int size, int)
{
    // The library moves the whole configuration whatever size the caller has.
    if (configId != 61 || !block || size < kDigitalChannelBlockSize)
        return -1;
    return Pelk_Client_GetDeviceConfig_V2(device, channel, configId, block);
}
int CGlobalLogic::setDeviceConfig_V2(int device, int channel, int configId, void* block, int size)
{
    if (configId != 61 || !block || size < kDigitalChannelBlockSize)
        return -1;
    return Pelk_Client_SetDeviceConfig_V2(device, channel, configId, block, size);
}
int CGlobalLogic::setAlarmSettings(int wnd, Pelk_AlarmSettings* settings) { return Pelk_Client_SetAlarmSettings(wnd, settings); }
int CGlobalLogic::getAlarmSettings(int wnd, Pelk_AlarmSettings* out) { return Pelk_Client_GetAlarmSettings(wnd, out); }
int CGlobalLogic::removeViewProject(int projectId) { return Pelk_Client_RemoveViewProject(projectId); }
int CGlobalLogic::enableAutoModDeviceIP(bool enable) { return Pelk_Client_EnableAutoModDeviceIP(enable); }
int CGlobalLogic::getAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config)
{
    return Pelk_Client_GetAlarmArmConfig(device, channel, kind, config);
}

int CGlobalLogic::setAlarmArmConfig(int device, int channel, int kind, Pelk_AlarmArmConfig* config)
{
    return Pelk_Client_SetAlarmArmConfig(device, channel, kind, config);
}
int CGlobalLogic::modifyIPWithoutLogin(const QString& key, const QString& ip, int port, const QString& mask,
                                       const QString& gateway, const QString& user, const QString& password)
{
    return Pelk_Client_ModifyIPWithoutLogin(utf8(key).constData(), utf8(ip).constData(), port, utf8(mask).constData(),
                                            utf8(gateway).constData(), utf8(user).constData(),
                                            utf8(password).constData());
}
int CGlobalLogic::startOwned(int device, int channel, int configId, int size, bool write)
{
    auto buffer = std::make_unique<QByteArray>(size, '\0');
    char* data = buffer->data();
    // Recorded before the request: its answer may come on the library's thread at once.
    {
        const std::lock_guard<std::mutex> lock(m_ownedMutex);
        m_owned.push_back({device, channel, configId, std::move(buffer)});
    }
    const int result = write ? Pelk_Client_SetDeviceConfig(device, channel, configId, data, size)
                             : Pelk_Client_SearchWifiDevices(device, channel, data);
    // Refused at once: this request's own buffer goes, never an older one still out.
    if (result <= 0)
        takeOwned(device, channel, configId, data);
    return result;
}

std::unique_ptr<QByteArray> CGlobalLogic::takeOwned(int device, int channel, int configId, const void* buffer)
{
    const std::lock_guard<std::mutex> lock(m_ownedMutex);
    for (auto it = m_owned.begin(); it != m_owned.end(); ++it) {
        const bool match = buffer ? it->buffer->constData() == buffer
                                  : it->device == device && it->channel == channel && it->configId == configId;
        if (match) {
            std::unique_ptr<QByteArray> taken = std::move(it->buffer);
            m_owned.erase(it);
            return taken;
        }
    }
    return nullptr;
}

int CGlobalLogic::searchWifiDevices(int device, int channel)
{
    return startOwned(device, channel, 20, kWifiListSize, false);
}

int CGlobalLogic::clearPmsCounter(int device, int channel)
{
    // The order is one word, always 0.
    return startOwned(device, channel, 23, 4, true);
}
int CGlobalLogic::rebootDevice(int device) { return Pelk_Client_RebootDevice(device); }
int CGlobalLogic::sycDeviceTime(int device) { return Pelk_Client_SycDeviceTime(device); }
int CGlobalLogic::getRecordSettings(Pelk_RecordSettings* out) { return Pelk_Client_GetRecordSettings(out); }
int CGlobalLogic::setRecordSettings(const Pelk_RecordSettings* settings) { return Pelk_Client_SetRecordSettings(settings); }
int CGlobalLogic::getRecordPlan(int wnd, Pelk_RecordPlan* out) { return Pelk_Client_GetRecordPlan(wnd, out); }
int CGlobalLogic::setRecordPlan(const Pelk_RecordPlan* plan) { return Pelk_Client_SetRecordPlan(plan); }
int CGlobalLogic::stopDownloadRecordFile(int downloadId) { return Pelk_Client_StopDownloadRecordFile(downloadId); }
int CGlobalLogic::getPlayStatus(int wnd, int* playState) { return Pelk_Client_GetPlayStatus(wnd, playState); }
int CGlobalLogic::getPlaySpeed(int wnd) { return Pelk_Client_GetPlaySpeed(wnd); }
int CGlobalLogic::getDeviceEncodeConfigBitRateValue(int device, int channel, char* block, int recordChannel, int stream,
                                                   int* format)
{
    return Pelk_Client_GetDeviceEncodeConfigBitRateValue(device, channel, block, recordChannel, stream, format);
}
int CGlobalLogic::getDeviceEncodeConfigBitRateValueByFrameChanged(int device, int channel, char* block,
                                                                 int recordChannel, char* format, int stream)
{
    return Pelk_Client_GetDeviceEncodeConfigBitRateValueByFrameChanged(device, channel, block, recordChannel, format,
                                                                      stream);
}
int CGlobalLogic::startDeviceUpgrade(int device, const QString& path, int value, int kind)
{
    return Pelk_Client_StartDeviceUpgrade(device, utf8(path).constData(), value, kind);
}
int CGlobalLogic::startDeviceBatchUpgrade(const QString& path, const QList<int>& devices)
{
    const QByteArray file = utf8(path);
    std::vector<int> ids(devices.begin(), devices.end());
    return Pelk_Client_StartDeviceBatchUpgrade(file.constData(), static_cast<int>(file.size()),
                                               ids.empty() ? nullptr : ids.data(), static_cast<int>(ids.size()));
}
int CGlobalLogic::registerAllCallback(int kind, Pelk_GeneralCallback fn, void* user)
{
    return Pelk_Client_RegisterAllCallback(kind, fn, user);
}
int CGlobalLogic::setPlayRenderStatus(int first, int last, int flag) { return Pelk_Client_SetPlayRenderStatus(first, last, flag); }
int CGlobalLogic::addRecordPlanDevice(Pelk_RecordPlanDevice device) { return Pelk_Client_AddRecordPlanDevice(&device); }
int CGlobalLogic::getAllRecordPlanDevices(Pelk_RecordPlanDevice* out, int* count)
{
    return Pelk_Client_GetAllRecordPlanDevices(out, count);
}
int CGlobalLogic::addRecordPlanTime(const Pelk_RecordPlanTime* times) { return Pelk_Client_AddRecordPlanTime(times); }
int CGlobalLogic::getRecordPlanTimeByIDandChannel(int device, int channel, Pelk_RecordPlanTime* out)
{
    return Pelk_Client_GetRecordPlanTimeByIDandChannel(device, channel, out);
}
int CGlobalLogic::stopAllRecord() { return Pelk_Client_StopAllRecord(); }
// The library's export takes no arguments: it stops every alarm recording.
int CGlobalLogic::stopAlarmRecord(int, int, int) { return Pelk_Client_StopAlarmRecord(); }
bool CGlobalLogic::checkKestrup(Pelk_UpdateCheckInfo* info) { return Pelk_Client_CheckKestrup(info, nullptr, nullptr, 0) > 0; }
int CGlobalLogic::startManualRecord(int wnd, const QString& path)
{
    return Pelk_Client_StartManualRecord(wnd, 0, path.isEmpty() ? nullptr : utf8(path).constData());
}
int CGlobalLogic::stopManualRecord(int wnd) { return Pelk_Client_StopManualRecord(wnd); }
int CGlobalLogic::startPreviewAll(int stream) { return Pelk_Client_StartPreviewAll(stream); }
int CGlobalLogic::editGroup() { return Pelk_Client_EditGroup(); }
int CGlobalLogic::removeGroupByName() { return Pelk_Client_RemoveGroupByName(); }
int CGlobalLogic::getCloudDeviceList() { return Pelk_Client_GetCloudDeviceList(); }
int CGlobalLogic::getDeviceByID(const QString& id, Pelk_DeviceInfo* out)
{
    return Pelk_Client_GetDeviceByID(utf8(id).constData(), out);
}
int CGlobalLogic::getDeviceByCloudID(const QString& cloudId, Pelk_DeviceInfo* out)
{
    return Pelk_Client_GetDeviceByCloudID(utf8(cloudId).constData(), out);
}
int CGlobalLogic::editDeviceByID(const QString& id, const QString& user, const QString& password, const QString& name)
{
    return Pelk_Client_EditDeviceByID(utf8(id).constData(), utf8(user).constData(), utf8(password).constData(),
                                      utf8(name).constData());
}
int CGlobalLogic::removeDeviceByID(const QString& id) { return Pelk_Client_RemoveDeviceByID(utf8(id).constData()); }
int CGlobalLogic::removeAllDevice() { return Pelk_Client_RemoveAllDevice(); }
int CGlobalLogic::qureyDeviceRecordByWnd() { return Pelk_Client_QureyDeviceRecordByWnd(); }
int CGlobalLogic::qureyDeviceRecordByChannel(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                             int recordType, Pelk_RecordInfo* out, int* count)
{
    return Pelk_Client_QureyDeviceRecordByChannel(device, channel, toTime32(begin), toTime32(end), recordType, out, count);
}
QString CGlobalLogic::getRecordPath()
{
    char buffer[PELK_PATH_BUFFER] = {};
    return Pelk_Client_RecordPath(buffer, false) == 1 ? FieldText::read(buffer) : QString();
}
int CGlobalLogic::setRecordPath(const QString& path)
{
    char buffer[PELK_PATH_BUFFER] = {};
    FieldText::copy(path, buffer);
    return Pelk_Client_RecordPath(buffer, true);
}
int CGlobalLogic::saveCaptureInfo() { return Pelk_Client_SaveCaptureInfo(); }
int CGlobalLogic::queryCaptureInfo() { return Pelk_Client_QueryCaptureInfo(); }
int CGlobalLogic::devGetConfig(int deviceIndex, int command, void* buffer, int size)
{
    return Pelk_Client_DevGetConfig(deviceIndex, command, buffer, size);
}
int CGlobalLogic::devSetConfig(int deviceIndex, int command, void* buffer, int size)
{
    return Pelk_Client_DevSetConfig(deviceIndex, command, buffer, size);
}

// ---------------------------------------------------------------------------------------------
// Users, groups and devices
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

int CGlobalLogic::getGroupList(Pelk_DeviceGroupInfo* out, int* count)
{
    if (!out || !count)
        return -1;
    return Pelk_Client_GetGroupList(out, count);
}

int CGlobalLogic::getGroupInfo(int groupId, Pelk_DeviceGroupInfo* out)
{
    return out ? Pelk_Client_GetGroupInfo(groupId, out) : -1;
}

int CGlobalLogic::getDeviceInfo(int deviceId, Pelk_DeviceInfo* out)
{
    return out ? Pelk_Client_GetDeviceInfo(deviceId, out) : -1;
}

int CGlobalLogic::setColorInfo(int wnd, const Pelk_ColorInfo* in) { return in ? Pelk_Client_SetColorInfo(wnd, in) : -1; }
int CGlobalLogic::getColorInfo(int wnd, Pelk_ColorInfo* out) { return out ? Pelk_Client_GetColorInfo(wnd, out) : -1; }

int CGlobalLogic::addGroup(const QString& name)
{
    const int id = Pelk_Client_AddGroup(utf8(name).constData());
    if (id > 0) {
        Pelk_DeviceGroupInfo group;
        group.ID = id;
        FieldText::copy(name, group.Name);
        emit groupAdded(group);
    }
    return id;
}

int CGlobalLogic::removeGroup(int groupId)
{
    const int result = Pelk_Client_RemoveGroup(groupId);
    if (result < 1)
        return result;
    std::vector<Pelk_DeviceInfo> devices(kGroupDevicesMax);
    int count = kGroupDevicesMax;
    if (Pelk_Client_GetLocalDeviceList(groupId, devices.data(), &count) > 0) {
        for (int i = 0; i < std::min(count, kGroupDevicesMax); ++i)
            removeDevice(devices[static_cast<size_t>(i)].ID);
    }
    emit groupRemoved(groupId);
    return result;
}

int CGlobalLogic::addDevice(int groupId, int loginType, const QString& address, int port, const QString& identifier,
                            const QString& user, const QString& password, const QString& name, int vendor,
                            bool byAddress)
{
    const QByteArray userText = utf8(user);
    const QByteArray passwordText = utf8(password);
    const QByteArray nameText = utf8(name);
    int id = 0;
    if (loginType == 0 || loginType == 5 || byAddress)
        id = Pelk_Client_AddDeviceByIP(utf8(address).constData(), port, userText.constData(), passwordText.constData(),
                                       vendor, nameText.constData(), groupId);
    else if (loginType == 4)
        id = Pelk_Client_AddDeviceByUUID(utf8(identifier).constData(), userText.constData(), passwordText.constData(),
                                         0, nameText.constData(), groupId);
    else
        id = Pelk_Client_AddDeviceByID(utf8(identifier).constData(), userText.constData(), passwordText.constData(),
                                       vendor, nameText.constData(), groupId);
    if (id <= 0)
        return id;
    Pelk_DeviceInfo device;
    const int read = Pelk_Client_GetDeviceInfo(id, &device);
    if (read < 1)
        return read;
    m_loginStatus.forget(id);
    emit deviceAdded(device);
    return id;
}

int CGlobalLogic::editDevice(int device, const Pelk_DeviceInfo* record)
{
    stopPreviewAllChannels(device);
    return Pelk_Client_EditDevice(device, record);
}

int CGlobalLogic::storeDevicePassword(int device, const QString& password)
{
    Pelk_DeviceInfo record;
    const int read = Pelk_Client_GetDeviceInfo(device, &record);
    if (read < 1)
        return read;
    FieldText::copy(password, record.Password);
    return Pelk_Client_EditDevice(device, &record);
}

int CGlobalLogic::removeDevice(int device)
{
    Pelk_DeviceInfo record;
    const int read = Pelk_Client_GetDeviceInfo(device, &record);
    if (read < 1)
        return read;
    const int result = Pelk_Client_RemoveDevice(device);
    if (result < 0)
        return result;
    // The library closes the device's windows with it; none of them is to play again.
    CGlobalData::instance()->releaseDevice(device);
    emit deviceRemoved(record);
    return result;
}

int CGlobalLogic::loadDevices()
{
    // The rows are built again and start as not connected.
    m_loginStatus.clear();
    emit clearAddedDevice();
    std::vector<Pelk_DeviceGroupInfo> groups(kGroupsMax);
    int groupCount = kGroupsMax;
    if (Pelk_Client_GetGroupList(groups.data(), &groupCount) < 0)
        return 0;
    std::vector<Pelk_DeviceInfo> devices(kGroupDevicesMax);
    for (int g = 0; g < std::min(groupCount, kGroupsMax); ++g) {
        const Pelk_DeviceGroupInfo& group = groups[static_cast<size_t>(g)];
        emit groupAdded(group);
        int count = kGroupDevicesMax;
        if (Pelk_Client_GetLocalDeviceList(group.ID, devices.data(), &count) < 0)
            continue;
        for (int i = 0; i < std::min(count, kGroupDevicesMax); ++i)
            emit deviceAdded(devices[static_cast<size_t>(i)]);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Views and tours
// ---------------------------------------------------------------------------------------------

int CGlobalLogic::loadViewProjects()
{
    emit clearViewProjects();
    Pelk_ViewProjectInfo view;
    for (int result = Pelk_Client_GetFirstViewProject(&view); result == 1; result = Pelk_Client_GetNextViewProject(&view))
        emit viewProjectAdded(view.ProjectID, FieldText::read(view.Name));
    return 1;
}

int CGlobalLogic::createViewProject(const QString& name, int firstWnd, int count)
{
    const int id = Pelk_Client_CreateViewProject(utf8(name).constData(), firstWnd, count);
    if (id > 0) {
        emit viewProjectAdded(id, name);
        writeOperationLog(PELK_OP_SAVE_VIEW, -1, -1, viewNameInfo(name));
    }
    return id;
}

int CGlobalLogic::getViewProject(int projectId, Pelk_ViewProjectInfo* out)
{
    const int result = Pelk_Client_GetViewProject(projectId, out);
    if (result >= 1 && out)
        writeOperationLog(PELK_OP_CALL_VIEW, -1, -1, viewNameInfo(FieldText::read(out->Name)));
    return result;
}

int CGlobalLogic::loadTourProjects()
{
    Pelk_ProjectInfo project;
    for (int result = Pelk_Client_GetFirstTourProject(&project); result == 1;
         result = Pelk_Client_GetNextTourProject(&project))
        emit projectAdded(project);
    return 1;
}

int CGlobalLogic::appendTourProject(Pelk_ProjectInfo* project)
{
    const int result = Pelk_Client_AppendTourProject(project);
    if (result >= 1 && project)
        emit projectAdded(*project);
    return result;
}

int CGlobalLogic::removeTourProject(int tourIndex)
{
    const int result = Pelk_Client_RemoveTourProject(tourIndex);
    if (result >= 1)
        emit projectRemoved(tourIndex);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Live view
// ---------------------------------------------------------------------------------------------

int CGlobalLogic::startPreview(int device, int channel, int wnd, int stream)
{
    CGlobalData::instance()->askWindow(wnd, device, channel, stream);
    return Pelk_Client_StartPreview(device, wnd, channel, stream, 0);
}

int CGlobalLogic::stopPreviewByWnd(int wnd)
{
    CGlobalData::instance()->releaseWindow(wnd);
    return Pelk_Client_StopPreviewByWnd(wnd);
}

int CGlobalLogic::stopPreview(int device, int channel)
{
    CGlobalData::instance()->releaseChannel(device, channel);
    return Pelk_Client_StopPreview(device, channel);
}

int CGlobalLogic::startPreviewAllChannels(int device, int startWnd, int rangeFirstWnd, int stream, int rangeCount)
{
    Pelk_DeviceInfo record;
    const int read = Pelk_Client_GetDeviceInfo(device, &record);
    if (read < 1)
        return read;
    const int channels = record.AnalogChan + record.DigitalChan;
    const int rangeEnd = rangeFirstWnd + rangeCount;
    CGlobalData* data = CGlobalData::instance();
    for (int i = 0; i < channels; ++i) {
        stopPreview(device, i);
        if (startWnd + i < rangeEnd)
            stopPreviewByWnd(startWnd + i);
    }
    for (int i = 0; startWnd + i < rangeEnd && i < channels; ++i) {
        data->askWindow(startWnd + i, device, i, stream);
        Pelk_Client_StartPreview(device, startWnd + i, i, stream, 1);
    }
    return read;
}

int CGlobalLogic::stopPreviewAllChannels(int device)
{
    Pelk_DeviceInfo record;
    const int read = Pelk_Client_GetDeviceInfo(device, &record);
    if (read < 1)
        return read;
    for (int i = 0; i < record.AnalogChan + record.DigitalChan; ++i)
        stopPreview(device, i);
    return read;
}

int CGlobalLogic::captureByChannel(int device, int channel, int value)
{
    return Pelk_Client_CaptureByChannel(device, channel, value, nullptr);
}

// Manual recording goes through the window's record plan: its stored plan (or a whole-day one)
// switched on or off. Switched on, the plan is held: the window records from now on, whatever
// days and span the stored plan holds (a plan of no weekday, or of the evening hours, would
// otherwise leave the button red with nothing written).
int CGlobalLogic::setRecordPlanEnabled(int wnd, bool enable)
{
    Pelk_RecordPlan plan; // the whole day: Begin 0, End 86399
    plan.bDaysWeek = 1;   // every day
    Pelk_RecordPlan stored;
    if (Pelk_Client_GetRecordPlan(wnd, &stored) == 1)
        plan = stored;
    plan.Wnd = wnd;
    plan.Enable = enable ? 1 : 0;
    const int result = Pelk_Client_SetRecordPlan(&plan);
    Pelk_Client_HoldRecordPlan(wnd, enable ? 1 : 0);
    return result;
}

int CGlobalLogic::startRecord(int wnd) { return setRecordPlanEnabled(wnd, true); }
int CGlobalLogic::stopRecord(int wnd) { return setRecordPlanEnabled(wnd, false); }
int CGlobalLogic::switchRecord(int wnd) { return Pelk_Client_isRecording(wnd) ? stopRecord(wnd) : startRecord(wnd); }

int CGlobalLogic::switchSound(int wnd)
{
    return Pelk_Client_isSounding(wnd) ? Pelk_Client_CloseSound(wnd) : Pelk_Client_OpenSound(wnd);
}

int CGlobalLogic::startAlarmRecord(int device, int channel, int alarmType)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const int begin = static_cast<int>(now - CAppSettings::getPreRecordTime());
    const int end = static_cast<int>(now + kSecondsAfterAlarm);
    return Pelk_Client_StartAlarmRecord(device, channel, alarmType, begin, end);
}

int CGlobalLogic::setDecoderSplit(int device, int windowCount, int value)
{
    int32_t block[2] = {decoderSplitCode(windowCount), value};
    return Pelk_Client_SetDeviceConfig(device, 0, 0, block, static_cast<int>(sizeof block));
}

int CGlobalLogic::setCapturePath(const QString& path) { return Pelk_Client_SetCapturePath(utf8(path).constData()); }
int CGlobalLogic::setDownloadPath(const QString& path) { return Pelk_Client_SetDownloadPath(utf8(path).constData()); }

QString CGlobalLogic::getCapturePath()
{
    char buffer[kPathBufferSize] = {};
    if (Pelk_Client_GetCapturePath(buffer, kPathBufferSize) != 1)
        return QString();
    return FieldText::read(buffer);
}

QString CGlobalLogic::getDownloadPath()
{
    char buffer[kPathBufferSize] = {};
    if (Pelk_Client_GetDownloadPath(buffer, kPathBufferSize) != 1)
        return QString();
    return FieldText::read(buffer);
}

int CGlobalLogic::setFishEyeMode(int wnd, int mode)
{
    int device = 0;
    int channel = 0;
    if (Pelk_Client_GetWndChannelInfo(wnd, &device, &channel) < 0) {
        device = 0;
        channel = 0;
    }
    return Pelk_Client_SetFishEyeMode(device, channel, mode);
}

int CGlobalLogic::searchDevice(int includeAdded, int waitMs, int kind)
{
    std::vector<Pelk_LanDeviceInfo> found(kLanSearchMax);
    int count = kLanSearchMax;
    const int result = Pelk_Client_SearchDevice(found.data(), &count, includeAdded & 0xff, waitMs, kind);
    emit searchDeviceStarted();
    for (int i = 0; i < std::clamp(count, 0, kLanSearchMax); ++i)
        emit searchedOneDevice(found[static_cast<size_t>(i)], kind);
    emit searchDeviceEnded();
    return result;
}

int CGlobalLogic::setAiFaceInfo(int wnd, Pelk_AIFaceInfo_CV_Face* faces, unsigned char* picture, int width, int height)
{
    emit emitSetAiFaceInfo(wnd, faces, picture, width, height);
    return 0;
}

void CGlobalLogic::emitPlaybackTimePos(long wnd, long position, long time) { emit playbackTimePos(wnd, position, time); }

// ---------------------------------------------------------------------------------------------
// Record search, playback and download
// ---------------------------------------------------------------------------------------------

int CGlobalLogic::qureyLocalRecordByChannel(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                            int recordType)
{
    std::vector<Pelk_RecordInfo> records(kRecordSearchMax);
    int count = kRecordSearchMax;
    const int result = Pelk_Client_QureyLocalRecordByChannel(device, channel, toTime32(begin), toTime32(end),
                                                             recordType, records.data(), &count);
    if (result <= 0) {
        emit recordSearched(device, channel, Pelk_RecordInfo(), -1);
        return result;
    }
    for (int i = 0; i < std::clamp(count, 0, kRecordSearchMax); ++i)
        emit recordSearched(device, channel, records[static_cast<size_t>(i)], 0);
    return result;
}

// The library keeps no search by window yet: its export finds nothing.
int CGlobalLogic::qureyLocalRecordByWnd(int, const QDateTime&, const QDateTime&, int)
{
    return Pelk_Client_QureyLocalRecordByWnd();
}

int CGlobalLogic::queryDeviceRecord(int device, int channel, const QDateTime& begin, const QDateTime& end,
                                    int recordType, int extra)
{
    return Pelk_Client_QueryDeviceRecord(device, channel, toTime32(begin), toTime32(end), recordType, extra);
}

int CGlobalLogic::queryDeviceLogInfo(const QString& deviceKey, int value, int logType, const QDateTime& begin,
                                     const QDateTime& end, int mode)
{
    return Pelk_Client_QueryDeviceLogInfo(deviceKey, value, logType, static_cast<unsigned>(toTime32(begin)),
                                          static_cast<unsigned>(toTime32(end)), mode);
}

int CGlobalLogic::stopPlayback(int wnd)
{
    const int result = Pelk_Client_StopPlayback(wnd);
    if (result >= 1)
        emit playbackStoped(true, 0, 0, 0);
    return result;
}

int CGlobalLogic::pasuePlayback(int wnd)
{
    const int result = Pelk_Client_PasuePlayback(wnd);
    if (result > 0)
        emit emitChangedPausedStyle(Pelk_Client_GetPlaybackStatus(wnd) == 2);
    else
        emit emitChangedStopedStyle(true);
    return result;
}

int CGlobalLogic::playbackByFile(int wnd, const QList<Pelk_RecordInfo>& files, const QDateTime& start)
{
    std::vector<Pelk_RecordInfo> list(files.begin(), files.end());
    return Pelk_Client_PlaybackByFile(wnd, list.empty() ? nullptr : list.data(), static_cast<int>(list.size()),
                                      start.isValid() ? start.toSecsSinceEpoch() : 0, &CGlobalLogic::onPlayProgress,
                                      this);
}

int CGlobalLogic::startDownloadRecordFile(const Pelk_RecordInfo& file)
{
    const int result = Pelk_Client_StartDownloadRecordFile(&file, &CGlobalLogic::onPlayProgress, this);
    if (result >= 1) {
        const QString span = QDateTime::fromSecsSinceEpoch(file.beginTime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            + QLatin1Char('-') + QDateTime::fromSecsSinceEpoch(file.endTime).toString(QStringLiteral("hh:mm:ss"));
        writeOperationLog(PELK_OP_DOWNLOAD_RECORD, file.deviceId, file.channel, span, 256);
    }
    return result;
}

// The library's result, so a refused request does not leave its row downloading for ever.
int CGlobalLogic::downloadByTime(const Pelk_DownloadByTimeInfo& request)
{
    return Pelk_Client_DownloadByTime(&request, &CGlobalLogic::onPlayProgress, this);
}

int CGlobalLogic::changedRecordFormatFromH264ToAVI(const QString& source, const QString& target)
{
    return Pelk_Client_ChangedRecordFormatFromH264ToAVI(source, target);
}

// ---------------------------------------------------------------------------------------------
// Library events
// ---------------------------------------------------------------------------------------------

namespace {

// Reports about one window that carry nothing but numbers: they may wait in a batch and be
// read on the GUI thread. Whatever p1 or p2 point at lives only during the callback.
bool isWindowReport(int code)
{
    switch (code) {
    case PELK_EVENT_WINDOW_OPEN_RESULT:
    case PELK_EVENT_WINDOW_STOPPED:
    case PELK_EVENT_WINDOW_DEVICE_LOST:
    case PELK_EVENT_VIDEO_OPENED:
    case PELK_EVENT_VIDEO_CLOSED:
    case PELK_EVENT_LOCAL_RECORD_STARTED:
    case PELK_EVENT_LOCAL_RECORD_STOPPED:
    case PELK_EVENT_PICTURE_SIZE:
    case PELK_EVENT_PLAYBACK_OPENED:
    case PELK_EVENT_PLAYBACK_CLOSED:
        return true;
    default:
        return false;
    }
}

} // namespace

void CGlobalLogic::onClientEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d, void* user)
{
    auto* facade = static_cast<CGlobalLogic*>(user);
    if (!facade)
        return;
    if (QThread::currentThread() == facade->thread()) {
        // Reports still in a batch happened first.
        facade->m_reports.flush();
        facade->dispatchEvent(type, kind, a, b, c, p1, p2, d);
        return;
    }
    if (isWindowReport(Pelk_EventCode(type, kind))) {
        facade->m_reports.add({type, kind, a, b, c, p1, p2, d});
        return;
    }
    // This event's signals are queued now: window reports after it wait for a later call.
    facade->m_reports.seal();
    facade->dispatchEvent(type, kind, a, b, c, p1, p2, d);
}

void CGlobalLogic::emitDeviceInfo(int device)
{
    Pelk_DeviceInfo record;
    if (Pelk_Client_GetDeviceInfo(device, &record) > 0)
        emit updateDeviceInfo(record);
}

void CGlobalLogic::dispatchEvent(int type, int kind, int a, int b, int c, intptr_t p1, intptr_t p2, int d)
{
    const int low32 = static_cast<int>(static_cast<uint32_t>(p2));
    // Device and channel in one value, the channel from bit 24; shifted unsigned, so a
    // negative channel gives bits rather than undefined behaviour.
    const long deviceChannel = static_cast<long>(static_cast<unsigned long>(static_cast<unsigned>(a))
                                                 | (static_cast<unsigned long>(static_cast<unsigned>(b)) << 24));
    switch (Pelk_EventCode(type, kind)) {
    case PELK_EVENT_DEVICE_EDITED:
        emitDeviceInfo(a);
        break;
    case PELK_EVENT_DEVICE_LOGIN: {
        // A failure like the last one leaves the record and the rows as they are.
        const int status = c <= 0 ? c : 1;
        if (!m_loginStatus.passes(a, status))
            break;
        emit updateDeviceStatus(a, status);
        emitDeviceInfo(a);
        break;
    }
    case PELK_EVENT_DEVICE_LOST:
        m_loginStatus.note(a, 0);
        emit updateDeviceStatus(a, 0);
        break;
    case PELK_EVENT_TALK_STARTED:
        onUpdateTalkStatus(a, 1);
        break;
    case PELK_EVENT_TALK_STOPPED:
        onUpdateTalkStatus(a, 0);
        break;
    case PELK_EVENT_REBOOT_DONE:
        emit notifyRebootResult(a, c);
        break;
    case PELK_EVENT_DEVICE_LOG_RECORD: {
        // An empty search reports a count of 0 with nothing behind p1.
        Pelk_LogInfo record;
        if (p1)
            std::memcpy(static_cast<void*>(&record), reinterpret_cast<const void*>(p1), sizeof record);
        emit deviceLogInfoSearch(record, c);
        break;
    }
    case PELK_EVENT_DEVICE_LOG_PAGE:
        emit emitLoginfoDeviceBtnState(a, b, c);
        break;
    case PELK_EVENT_RECORD_FOUND: {
        Pelk_RecordInfo record;
        if (p1)
            std::memcpy(static_cast<void*>(&record), reinterpret_cast<const void*>(p1), sizeof record);
        emit recordSearched(a, b, record, c);
        break;
    }
    case PELK_EVENT_PLAN_RECORD_STARTED:
        writeRecordLog(a, b, PELK_OP_START_RECORD);
        break;
    case PELK_EVENT_PLAN_RECORD_STOPPED:
        writeRecordLog(a, b, PELK_OP_STOP_RECORD);
        break;
    case PELK_EVENT_WINDOW_OPEN_RESULT:
        emit updateRealPlayStatus(a, b, d < 0 ? -1 : c);
        break;
    case PELK_EVENT_WINDOW_STOPPED:
        emit updateRealPlayStatus(a, b, 2);
        break;
    case PELK_EVENT_WINDOW_DEVICE_LOST:
        emit closeVideoByDeviceDisConnect(a, b, c, d);
        break;
    case PELK_EVENT_VIDEO_OPENED:
        emit showVideoRsp(c, deviceChannel);
        emit showFishEyeEnable(c, a, b);
        break;
    case PELK_EVENT_VIDEO_CLOSED:
        emit closeVideoRsp(c);
        if (d < 0) {
            // The open was refused: the tile no longer wants the channel. Done on the GUI
            // thread, after the close above has reached the page.
            QMetaObject::invokeMethod(this, [a, b, c] { CGlobalData::instance()->releaseWindowOf(c, a, b); });
            emit videoOpenFailed(c, a, b, d);
        }
        emit showFishEyeEnable(c, a, b);
        break;
    case PELK_EVENT_CAPTURE_DONE: {
        if (!p1) {
            COperatorNotice::raise(tr("Capture Failed!"));
            break;
        }
        const QString path = QString::fromUtf8(copyText(p1, kPathBufferSize));
        if (c < 0)
            emit capturePictureByDeviceConfig(a, b, c, path);
        else
            emit capturePicture(a, b, c, path);
        break;
    }
    case PELK_EVENT_LOCAL_RECORD_STARTED:
        emit updateRecordStatus(a, b, c, p1 != 0);
        break;
    case PELK_EVENT_LOCAL_RECORD_STOPPED:
        emit updateRecordStatus(a, b, c, p1 == 0);
        break;
    case PELK_EVENT_PICTURE_SIZE:
        emit resolutionChanged(a, b, c);
        break;
    case PELK_EVENT_PLAYBACK_OPENED:
        emit openPlaybackRsp(c, deviceChannel);
        break;
    case PELK_EVENT_PLAYBACK_CLOSED:
        emit closePlayBackRsp(c);
        break;
    case PELK_EVENT_DOWNLOAD_FILE_PROGRESS:
        onDownloadFilesPos(a, b, c, reinterpret_cast<const char*>(p1), reinterpret_cast<const char*>(p2), d);
        break;
    case PELK_EVENT_DOWNLOAD_TIME_PROGRESS:
        onDownloadByTimePos(a, b, c, reinterpret_cast<const char*>(p2), reinterpret_cast<const char*>(p1), d);
        break;
    case PELK_EVENT_DOWNLOAD_FILE_FAILED:
    case PELK_EVENT_DOWNLOAD_TIME_FAILED: {
        const QByteArray name = copyText(p1, kPathBufferSize);
        if (Pelk_EventCode(type, kind) == PELK_EVENT_DOWNLOAD_TIME_FAILED)
            emit downloadByTimeState(a, b, QString::fromUtf8(name), c);
        else
            emit updateDownloadFileState(a, b, name, c);
        // A download that could not start or broke off is told to the operator with what was
        // kept; one the operator cancelled, or stopped after its end, needs no word.
        if (c != -2)
            break;
        const QString where = tr("%1 channel %2").arg(deviceName(a)).arg(b + 1);
        const QString partial = QFileInfo(QString::fromUtf8(copyText(p2, kPathBufferSize))).fileName();
        if (d == kDownloadRefused)
            COperatorNotice::raise(tr("%1: the device refused the download, nothing was downloaded.").arg(where));
        else if (d == kDownloadCut && partial.isEmpty())
            COperatorNotice::raise(tr("%1: the download broke off before its end, nothing was kept.").arg(where));
        else if (d == kDownloadCut)
            COperatorNotice::raise(
                tr("%1: the download broke off before its end, the part received is kept as %2.").arg(where, partial));
        break;
    }
    case PELK_EVENT_PLAYBACK_PAUSED:
        updatePlaybackLogState(0);
        break;
    case PELK_EVENT_PLAYBACK_WINDOW:
        emit playbackStoped(c != 0, a, b, low32);
        // A window that starts plays; one that stops shows the idle (paused) look.
        emit emitChangedPausedStyle(c != 0);
        writePlaybackLog(a, b, c, d);
        updatePlaybackLogState(d);
        break;
    case PELK_EVENT_PLAYBACK_SPEED:
        emit playbackFastedSpeed(c);
        emit playbackSlowedSpeed(c);
        break;
    case PELK_EVENT_TOUR_SWITCHED:
        if (m_tourPage)
            emit tourChangeWindowMode(c);
        break;
    case PELK_EVENT_PTZ_DONE:
        writePtzLog(a, b);
        break;
    case PELK_EVENT_SOUND_SWITCHED:
        writeSoundLog(a, b, c);
        break;
    case PELK_EVENT_COLOUR_APPLIED:
        writeColorLog(a, b);
        break;
    case PELK_EVENT_USER_DATA_LOADED:
        writeLoginLog();
        break;
    case PELK_EVENT_VIEW_REMOVED:
        if (p1) {
            Pelk_ViewProjectInfo view;
            std::memcpy(static_cast<void*>(&view), reinterpret_cast<const void*>(p1), sizeof view);
            writeRemoveViewLog(view);
        }
        break;
    case PELK_EVENT_CONFIG_READ:
        if (c == 20) {
            if (std::unique_ptr<QByteArray> list = takeOwned(a, b, c, reinterpret_cast<const void*>(p1))) {
                const bool answered = d > 0 && low32 == kWifiListSize;
                emit wifiDevicesSearched(a, b, answered ? *list : QByteArray(), answered ? d : std::min(d, 0));
                break;
            }
        }
        emit deviceConfigUpdated(a, b, c, reinterpret_cast<const char*>(p1), low32, d);
        break;
    case PELK_EVENT_CONFIG_WRITTEN:
        if (c == 23)
            takeOwned(a, b, c, nullptr);
        if (c == 40)
            emit outputModeConfigChanged(a, b);
        emit deviceConfigSaved(a, b, c, static_cast<int>(static_cast<uint32_t>(p1)));
        break;
    case PELK_EVENT_STREAM_VALUES:
        emit getQualifiedRate(a, b, d, copyBlock(p1, kStreamValueBlockSize));
        break;
    case PELK_EVENT_STREAM_VALUES_ASKED:
        emit deviceConfigGetEncodeBitRateValue(a, b, c, copyBlock(p1, kStreamValueBlockSize), d);
        break;
    case PELK_EVENT_CHANNEL_NAMES:
        emit updateChannelNames(a, copyBlock(p1, kChannelNamesSize), c);
        break;
    case PELK_EVENT_UPGRADE_PROGRESS: {
        const int state = static_cast<int>(static_cast<uint32_t>(p1));
        if (b == 2)
            emit updateDeviceBatchUpgradeProgress(a, d, b, c, state, low32);
        else
            emit updateDeviceUpgradeProgress(a, d, b, c, state, low32);
        break;
    }
    case PELK_EVENT_OPERATOR_MESSAGE:
        if (p1)
            COperatorNotice::raise(QString::fromUtf8(copyText(p1, kOperatorMessageMax)));
        break;
    case PELK_EVENT_ALARM_VIDEO_LOSS:
    case PELK_EVENT_ALARM_INPUT:
    case PELK_EVENT_ALARM_MOTION:
    case PELK_EVENT_ALARM_VIDEO_ANALYSIS:
    case PELK_EVENT_ALARM_CAMERA_MASKING:
    case PELK_EVENT_ALARM_DISK_FULL:
    case PELK_EVENT_ALARM_DISK_ERROR:
        dispatchAlarm(kind, a, b, c, p1);
        break;
    default:
        // Events this program does not know are dropped.
        break;
    }
}

void CGlobalLogic::dispatchAlarm(int alarmType, int device, int channel, int time, intptr_t state)
{
    if (!alarmPassedOn(alarmType, device))
        return;
    if (alarmType == PELK_ALARM_DISK_FULL)
        COperatorNotice::raise(tr("Recording stopped: no record disk has room above the reserve space."));
    Pelk_LogInfo record;
    record.LogType = PELK_LOG_ALARM;
    record.SubLogType = alarmType;
    setDateTime(record, QDateTime::fromSecsSinceEpoch(static_cast<uint32_t>(time)));
    record.DeviceID = device;
    record.ChannelID = channel;
    record.id = -1;
    record.Status = static_cast<int>(static_cast<uint32_t>(state));
    emit alarmInfo(record);
}

void CGlobalLogic::onPlayProgress(int a, int b, int64_t c, void* user)
{
    auto* facade = static_cast<CGlobalLogic*>(user);
    if (!facade)
        return;
    emit facade->playbackTimePos(a, b, static_cast<long>(c));
    if (b != -1)
        return;
    int state = 0;
    int device = 0;
    int channel = 0;
    {
        std::lock_guard<std::mutex> lock(facade->m_playbackLogMutex);
        state = facade->m_playbackLogState;
        device = facade->m_lastPlaybackDevice;
        channel = facade->m_lastPlaybackChannel;
        facade->m_playbackLogState = 0;
    }
    if (state == 2)
        facade->writePlaybackLog(device, channel, 1, 0);
    else if (state == 1)
        facade->writePlaybackLog(device, channel, 1, 1);
}

void CGlobalLogic::updatePlaybackLogState(int d)
{
    std::lock_guard<std::mutex> lock(m_playbackLogMutex);
    if (m_playbackLogState == 0)
        m_playbackLogState = 1;
    if (d == 0)
        m_playbackLogState = 2;
}

void CGlobalLogic::onDownloadFilesPos(int device, int channel, int session, const char* text1, const char* text2, int d)
{
    constexpr int kMaxChars = 255;
    emit updateDownloadFilesPos(device, channel, session, copyText(reinterpret_cast<intptr_t>(text1), kMaxChars),
                                copyText(reinterpret_cast<intptr_t>(text2), kMaxChars), d);
}

void CGlobalLogic::onDownloadByTimePos(int device, int channel, int session, const char* text1, const char* text2, int d)
{
    emit downloadByTimePosChanged(device, channel, session,
                                  QString::fromUtf8(copyText(reinterpret_cast<intptr_t>(text1), kPathBufferSize)),
                                  QString::fromUtf8(copyText(reinterpret_cast<intptr_t>(text2), kPathBufferSize)), d);
}

// ---------------------------------------------------------------------------------------------
// Slots
// ---------------------------------------------------------------------------------------------

void CGlobalLogic::onUpdateDeviceStatus(long lDevice, int nStatus)
{
    const int device = static_cast<int>(lDevice);
    if (nStatus == 1) {
        emit deviceConnected(lDevice);
        reopenDeviceVideo(device);
    } else {
        emit deviceDisconected(lDevice);
    }
    emit updateDeviceDisconnectStatus(lDevice, nStatus);
}

void CGlobalLogic::onUpdateRealPlayStatus(long lDevice, int nChannel, int nStatus)
{
    const int device = static_cast<int>(lDevice);
    if (nStatus == 0 || nStatus == 1) {
        emit realPlayStarted(lDevice, nChannel, nStatus);
        const QString stream = nStatus == 0 ? tr("Main Stream") : tr("Sub Stream");
        writeOperationLog(PELK_OP_START_PREVIEW, device, nChannel, tr("Stream Type:") + stream);
    } else if (nStatus == 2) {
        emit realPlayStoped(lDevice, nChannel);
        writeOperationLog(PELK_OP_STOP_PREVIEW, device, nChannel);
    }
}

void CGlobalLogic::onVideoOpenFailed(int, long lDevice, int nChannel, int nResult)
{
    writeOperationLog(PELK_OP_START_PREVIEW, static_cast<int>(lDevice), nChannel,
                      tr("Open failed: %1").arg(openFailureText(nResult)));
}

void CGlobalLogic::onCloseVideoByDeviceDisConnect(long lDev, int nChannel, int nWnd, int nStreamType)
{
    CGlobalData* data = CGlobalData::instance();
    data->releaseWindow(nWnd);
    Pelk_Client_StopPreviewByWnd(nWnd);
    sPlayingWnd wnd;
    wnd.deviceId = static_cast<int>(lDev);
    wnd.channel = nChannel;
    wnd.wnd = nWnd;
    wnd.stream = nStreamType;
    data->addReconnectWnd(wnd);
}

void CGlobalLogic::onAlarmInfo(Pelk_LogInfo info)
{
    // Motion alarms are shown and sounded but not kept in the alarm log.
    if (info.SubLogType != PELK_ALARM_MOTION)
        queueLog(info);
    if (alarmSoundOn(info.SubLogType))
        CAlarmSound::play(info.SubLogType);
}

void CGlobalLogic::onNotifyRebootResult(long, int nResult)
{
    if (nResult > 0)
        COperatorNotice::raise(tr("Reboot device success"));
    else
        COperatorNotice::raise(tr("Reboot error") + QLatin1Char(',') + getErrorText(nResult));
}

int CGlobalLogic::onGetChannelName(long lDevice, char* buffer)
{
    return Pelk_Client_GetChannelName(static_cast<int>(lDevice), buffer);
}

void CGlobalLogic::onUpdateTalkStatus(long lDeviceID, int status)
{
    if (status == 1)
        writeOperationLog(PELK_OP_START_TALK, static_cast<int>(lDeviceID), 0);
    else if (status == 0)
        writeOperationLog(PELK_OP_STOP_TALK, static_cast<int>(lDeviceID), 0);
}

void CGlobalLogic::reopenDeviceVideo(int device)
{
    Pelk_DeviceInfo record;
    if (Pelk_Client_GetDeviceInfo(device, &record) < 1)
        return;
    CGlobalData* data = CGlobalData::instance();
    const int channels = record.AnalogChan + record.DigitalChan;
    for (int i = 0; i < channels; ++i) {
        int wnd = 0;
        int stream = 0;
        if (data->getResumePreview() && data->findRestoredWnd(device, i, &wnd, &stream)) {
            if (!Pelk_Client_IsWindowPlaying(wnd))
                startPreview(device, i, wnd, stream);
            continue;
        }
        const bool found = data->findReconnectWnd(device, i, &wnd, &stream);
        qCDebug(lcReconnect) << "device " << device << "channel " << i << "WndNo " << (found ? wnd : -1)
                 << "need reconnect real play = " << (found ? 1 : 0);
        if (!found)
            continue;
        data->removeReconnectWnd(device, i);
        if (Pelk_Client_IsWindowPlaying(wnd)) {
            qCDebug(lcReconnect) << "window playing " << wnd;
        } else {
            startPreview(device, i, wnd, stream);
            qCDebug(lcReconnect) << "start real play window no = " << wnd;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Operation log
// ---------------------------------------------------------------------------------------------

void CGlobalLogic::writeOperationLog(int code, int device, int channel, const QString& info, int infoChars)
{
    Pelk_LogInfo record;
    record.LogType = PELK_LOG_OPERATION;
    record.SubLogType = code;
    setDateTime(record, QDateTime::currentDateTime());
    record.DeviceID = device;
    record.ChannelID = channel;
    record.id = -1;
    FieldText::copy(info.left(infoChars), record.Info);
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
