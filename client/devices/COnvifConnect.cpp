/*
 * Adapts one device interface to the ONVIF client library: calls go out with translated codes and
 * structures, and results come back as this program's own codes. A login yields a handle which
 * later calls take, and a stream start yields a second handle under which the receiver's callback
 * is stored. Frames arrive through a static callback that finds the object by its user pointer and
 * forwards them by stream handle. Stream starts, the per-login Basic permission and the disconnect
 * callback each have their own lock, because library callbacks can run alongside calls from the
 * program.
 */
#include "devices/COnvifConnect.h"

#include "devices/CZeltConnect.h"
#include "devices/DeviceAddress.h"

#include "base/settings/CDataFile.h"
#include "base/settings/ConfigKeys.h"
#include "base/util/CBaseFolder.h"
#include "base/util/TextUtils.h"

#include "OnvifClient.h"

#include <QLoggingCategory>
#include <QSettings>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

// The threshold is info, so the debug lines about failed logins and stream starts stay hidden
// until the category is enabled, while the warning about refused Basic authentication is shown.
Q_LOGGING_CATEGORY(lcOnvif, "pelk.devices.onvif", QtInfoMsg)

namespace {

constexpr int kOnvifConnectWaitMs = 5000;
constexpr int kMaxSearchRecords = 1024;

// Takes 64 bits so that a caller can pass a sum or product without narrowing it first. With a
// limit of 256, 300 becomes 256 and -5 becomes 0.
int ClampCount(int64_t value, int limit)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, limit));
}

// Adds in 64 bits, since six large 32-bit values could overflow an int before the clamp sees them.
// Values 4, 4, 0, 0, 0, 0 give 8.
int SumOfSix(const int32_t* values)
{
    int64_t sum = 0;
    for (int i = 0; i < 6; ++i)
        sum += values[i];
    return ClampCount(sum, COnvifConnect::kMaxChannels);
}

} // namespace

// The library is initialised before the callback is registered. The registration carries this
// object's address, so the object must stay at that address until the destructor withdraws it.
COnvifConnect::COnvifConnect()
{
    Onvif_Init();
    Onvif_SetDisconnectCallback(&COnvifConnect::OnDisconnect, this);
}

COnvifConnect::~COnvifConnect()
{
    // Withdrawn before the cleanup, so that the library no longer holds a pointer to an object
    // that is going away.
    Onvif_SetDisconnectCallback(nullptr, nullptr);
    Onvif_Cleanup();
}

// Zoom codes 8 and 9 swap, and 15 to 18 move down by one, so 16 is sent as 15. Codes not listed
// pass through unchanged.
int COnvifConnect::TranslatePtzCommand(int command)
{
    // The library counts zoom the other way round and its preset codes one lower. Going to a
    // preset (19) is the library's go-to: its own 19 would remove the preset.
    switch (command) {
    case 8:
        return 9;
    case 9:
        return 8;
    case 15:
        return 14;
    case 16:
        return 15;
    case 17:
        return 16;
    case 18:
        return 17;
    case 19:
        return ONVIF_PTZ_GOTO_PRESET;
    default:
        return command;
    }
}

// Taking the offset from localtime_r at the given moment brings in daylight saving. The sign is
// turned round: an offset of 19800 seconds (UTC+5:30) gives -330.
int COnvifConnect::ZoneMinutes(time_t when)
{
    struct tm local = {};
    localtime_r(&when, &local);
    return static_cast<int>(-local.tm_gmtoff / 60);
}

int COnvifConnect::MapLoginError(int error)
{
    switch (error) {
    case ONVIF_ERR_NOT_AUTHORIZED:
        return PELK_ERR_WRONG_PASSWORD;
    case ONVIF_ERR_TIMEOUT:
        return PELK_ERR_TIMEOUT;
    // Every other error, including one the library left at ONVIF_OK although it gave no handle,
    // counts as an offline device.
    default:
        return PELK_ERR_DEVICE_OFFLINE;
    }
}

// Logs in, then fills the output record from several queries. Only a failed login or name lookup
// ends it early; a query that fails afterwards just leaves its fields as they were or at a
// fallback. On success the handle is returned and loginResult is 1.
int COnvifConnect::ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out)
{
    Onvif_SetConnectTime(kOnvifConnectWaitMs, 1);
    if ((in.LoginType == 0 || in.LoginType == -1) && !IsDottedIpv4(in.Address)) {
        const QByteArray resolved =
            ResolveIpv4(QByteArray(in.Address, static_cast<int>(strnlen(in.Address, sizeof in.Address)))).toLatin1();
        if (resolved.isEmpty()) {
            out.loginResult = PELK_ERR_DEVICE_OFFLINE;
            return 0;
        }
        // The resolved address replaces the name in the caller's own record, so the login below
        // and whoever reads the record afterwards see the numeric form.
        CopyTextBounded(resolved.constData(), in.Address);
    }
    int error = ONVIF_OK;
    const int handle = Onvif_Login(in.Address, in.Port, in.UserName, in.Password, 0, 0, 0, &error);
    if (handle <= 0) {
        // Nothing of a device we could not log in to is read; the reason is ours, not the
        // library's code.
        out.loginResult = MapLoginError(error);
        qCDebug(lcOnvif, "login to %s:%d failed, result %d", in.Address, in.Port, out.loginResult);
        return out.loginResult;
    }
    // Zeroed because deviceClass is read below even when the query fails; it is then 0, and the
    // device is taken as one with a single analog channel.
    OnvifDeviceInfo info{};
    int returned = 0;
    if (Onvif_GetDeviceInfo(handle, 0, -1, &info, sizeof info, &returned) == ONVIF_OK)
        CopyTextBounded(info.serialNumber, out.CloudID);
    OnvifClassBlock block{};
    if (Onvif_GetDeviceConfig(handle, ONVIF_CONFIG_CLASS, -1, &block, sizeof block, &returned) == ONVIF_OK)
        out.AlarmChan = ClampCount(block.alarmOutputs, kMaxChannels);
    if (info.deviceClass == 0 || info.deviceClass == 2) {
        out.AnalogChan = 1;
        out.DigitalChan = 0;
    } else if (info.deviceClass == 3) {
        ReadChannels(handle, out);
    }
    // A device of several video sources is a device with channels, as every other vendor's
    // is; a record kept as a camera from an earlier login is corrected here. Without channel
    // counts the type stays what it was.
    const int sources = std::max(0, out.AnalogChan) + std::max(0, out.DigitalChan);
    if (sources == 1)
        out.DeviceType = kCameraType;
    else if (sources > 1)
        out.DeviceType = 0;
    out.loginResult = 1;
    return handle;
}

// The permission is read only when a stream starts, so it has to be set between login and
// ConnectChanel. Changing it does not affect a stream already running.
void COnvifConnect::SetBasicAllowed(int loginHandle, bool allowed)
{
    QMutexLocker lock(&m_basicMutex);
    m_basicAllowed[loginHandle] = allowed;
}

// The device names the layout in use by index, and the counts come from that row of its table. On
// any failure the counts already in the output record stay untouched.
void COnvifConnect::ReadChannels(int loginHandle, Pelk_DeviceInfo& out)
{
    int32_t index = -1;
    // The index comes from the device and selects an array element below, so it must lie within 0
    // to 31 before it is used.
    if (Onvif_GetDeviceValue(loginHandle, ONVIF_VALUE_CHANNEL_INDEX, -1, &index, sizeof index) != ONVIF_OK || index < 0
        || index >= kChannelRecords)
        return;
    auto table = std::make_unique<OnvifChannelTable>();
    std::memset(table.get(), 0, sizeof(OnvifChannelTable));
    int returned = 0;
    if (Onvif_GetDeviceConfig(loginHandle, ONVIF_CONFIG_CHANNEL_TABLE, -1, table.get(), sizeof(OnvifChannelTable),
                              &returned)
        != ONVIF_OK)
        return;
    const OnvifChannelRecord& record = table->record[index];
    out.DigitalChan = SumOfSix(record.digital);
    out.AnalogChan = SumOfSix(record.analog);
}

// The permission goes before the logout: should the library give the same handle number to a new
// login, that login neither inherits the old permission nor loses its own. The inner block
// releases the mutex before the library is called.
bool COnvifConnect::DisconnectDevice(int loginHandle)
{
    {
        QMutexLocker lock(&m_basicMutex);
        m_basicAllowed.erase(loginHandle);
    }
    return Onvif_Logout(loginHandle) == ONVIF_OK;
}

bool COnvifConnect::BasicAllowed(int loginHandle)
{
    QMutexLocker lock(&m_basicMutex);
    const auto it = m_basicAllowed.find(loginHandle);
    // A login without an entry counts as not allowed. Using find rather than the index operator
    // keeps the question from creating an entry.
    return it != m_basicAllowed.end() && it->second;
}

// Runs on the library's side for each piece of stream data; the user pointer is the object given
// at the start.
int COnvifConnect::OnStreamData(int streamHandle, const OnvifStreamInfo* info, const unsigned char* data, int length,
                                void* user)
{
    auto* self = static_cast<COnvifConnect*>(user);
    if (!self || !info)
        return 0;
    // Progress is counted in ten-thousandths: 50 done of 200 gives 2500. The product is formed in
    // 64 bits because multiplying by 10000 soon exceeds an int, and a total of 0 is caught before
    // the division.
    const int progress =
        info->kind == 1 && info->total != 0 ? static_cast<int>(int64_t(info->done) * 10000 / info->total) : 0;
    StreamCallbackEntry entry;
    // The entry fetched here only tests whether one is stored. ConnectChanel holds m_streamMutex
    // from before the library start until the entry is in place, so getting the mutex means that
    // start is over.
    if (self->GetHandleCallback(streamHandle, entry) != 0) {
        // Data may beat the start that is storing its entry; wait for that start to finish.
        QMutexLocker lock(&self->m_streamMutex);
    }
    self->ForwardStreamData(streamHandle, progress, data, length);
    return 1;
}

int COnvifConnect::ConnectChanel(int loginHandle, int channel, int stream, void* /*window*/,
                                 StreamDataCallback callback, void* user)
{
    // Held to the end of the function. It keeps the library switches set below paired with this
    // start, and makes early frames wait in OnStreamData until the callback is stored.
    // BasicAllowed takes m_basicMutex inside it, so code holding m_basicMutex must not ask for
    // this one.
    QMutexLocker lock(&m_streamMutex);
    const QSettings settings(CDataFile::SettingsFileName(CBaseFolder::ConfigFile()), QSettings::IniFormat);
    // The library's switch holds for the next start, and starts are one at a time: it is the
    // device's own choice, or the one for every device.
    Onvif_SetRtspBasic(ConfigKey::OnvifAllowBasicRtsp.Read(settings) || BasicAllowed(loginHandle) ? 1 : 0);
    Onvif_SetStreamStall(StallMilliseconds(ConfigKey::OnvifStreamStallSeconds.Read(settings)));
    OnvifStreamRequest request{};
    request.channel = channel;
    request.stream = stream;
    const int handle = Onvif_StartRealStream(loginHandle, &request, &COnvifConnect::OnStreamData, this);
    // Handled apart from other failures so that it is logged as a warning, naming the setting that
    // would permit the stream.
    if (handle == ONVIF_ERR_BASIC_REFUSED) {
        qCWarning(lcOnvif,
                  "stream refused, login %d channel %d: the RTSP server offers only Basic authentication, which "
                  "would send the password in clear (the device's settings or Onvif/AllowBasicRtsp allow it)",
                  loginHandle, channel);
        return MapStreamError(handle);
    }
    if (handle <= 0) {
        qCDebug(lcOnvif, "stream start failed, login %d channel %d stream %d: %d", loginHandle, channel, stream,
                handle);
        return MapStreamError(handle);
    }
    SetHandleCallback(handle, StreamCallbackEntry{callback, user});
    return handle;
}

int COnvifConnect::MapStreamError(int error)
{
    switch (error) {
    case ONVIF_ERR_BASIC_REFUSED:
        return PELK_ERR_STREAM_INSECURE_AUTH;
    case ONVIF_ERR_NOT_AUTHORIZED:
        return PELK_ERR_WRONG_PASSWORD;
    case ONVIF_ERR_CONNECT:
        return PELK_ERR_STREAM_UNREACHABLE;
    case ONVIF_ERR_TIMEOUT:
        return PELK_ERR_TIMEOUT;
    case ONVIF_ERR_FORMAT:
        return PELK_ERR_STREAM_FORMAT;
    case ONVIF_ERR_FORMAT_NO_VIDEO:
        return PELK_ERR_STREAM_NO_VIDEO;
    case ONVIF_ERR_FORMAT_MPEG2:
        return PELK_ERR_STREAM_MPEG2;
    case ONVIF_ERR_FORMAT_H263:
        return PELK_ERR_STREAM_H263;
    // A return of 0 is still a failed start; ConnectChanel hands it on in place of a handle.
    default:
        return 0;
    }
}

// 30 seconds give 30000, 700 are cut to 600000, and a negative setting becomes 0.
int COnvifConnect::StallMilliseconds(int seconds)
{
    // Counted in 64 bits: a large setting must not wrap round to a short stall.
    constexpr int64_t kLongestMs = 600000;
    return static_cast<int>(std::clamp<int64_t>(int64_t(seconds) * 1000, 0, kLongestMs));
}

bool COnvifConnect::DisconnectChanel(int streamHandle, int /*loginHandle*/, int /*channel*/)
{
    // The library's stop returns only once its thread has delivered its last frame.
    const int result = Onvif_StopRealStream(streamHandle);
    // Removed after the stop, so that the last frames still find their receiver, and removed even
    // when the stop reports an error.
    RemoveHandleCallback(streamHandle);
    return result == ONVIF_OK;
}

bool COnvifConnect::StreamAudioPlayable(int streamHandle) const
{
    // A session without audio has nothing to refuse: its sound stays as quiet as any other's.
    return Onvif_GetStreamAudio(streamHandle) != ONVIF_AUDIO_UNSUPPORTED;
}

int COnvifConnect::StreamAudioFormat(int streamHandle) const
{
    switch (Onvif_GetStreamAudioFormat(streamHandle)) {
    case ONVIF_AUDIO_FORMAT_OPUS:
        return PELK_AUDIO_FORMAT_OPUS;
    case ONVIF_AUDIO_FORMAT_G722:
        return PELK_AUDIO_FORMAT_G722;
    case ONVIF_AUDIO_FORMAT_G726:
        return PELK_AUDIO_FORMAT_G726;
    case ONVIF_AUDIO_FORMAT_MPEG:
        return PELK_AUDIO_FORMAT_MPEG;
    case ONVIF_AUDIO_FORMAT_PCM:
        return PELK_AUDIO_FORMAT_PCM;
    default:
        return PELK_AUDIO_FORMAT_UNNAMED; // no name here, none dropped, or an error
    }
}

bool COnvifConnect::MakeKeyFrame(int loginHandle, int channel, int stream)
{
    return Onvif_MakeKeyFrame(loginHandle, channel, stream) == ONVIF_OK;
}

bool COnvifConnect::PTZControl(int loginHandle, int command, int channel, const PtzParams& params, const void* /*raw*/,
                               int /*rawLength*/, bool /*flag*/)
{
    OnvifPtzBlock block{};
    block.command = TranslatePtzCommand(command);
    block.value1 = params.value1;
    block.value2 = params.value2;
    return Onvif_PTZControl(loginHandle, channel, &block, params.stop ? 1 : 0) > 0;
}

// The callback is called before this returns, with no record and the error code, so a caller that
// waits for the callback gets an answer too.
int COnvifConnect::FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user)
{
    if (callback)
        callback(request.loginHandle, nullptr, PELK_ERR_NOT_SUPPORTED, user);
    return PELK_ERR_NOT_SUPPORTED;
}

void COnvifConnect::FillLanDeviceInfo(const OnvifLanRecord& record, Pelk_LanDeviceInfo& out)
{
    out = Pelk_LanDeviceInfo();
    out.vendor = PELK_VENDOR_ONVIF;
    out.adapterValue = record.value;
    CopyTextBounded(record.hostName, out.hostName);
    CopyTextBounded(record.ipAddress, out.ipAddress);
    CopyTextBounded(record.subnetMask, out.subnetMask);
    CopyTextBounded(record.gateway, out.gateway);
    CopyTextBounded(record.mac, out.mac);
    out.port = record.port;
    out.params[0] = record.setting1;
    out.params[1] = record.setting2;
    if (record.serialNumber[0]) {
        CopyTextBounded(record.serialNumber, out.serialNumber);
    } else if (out.mac[0]) {
        CopyTextBounded(CZeltConnect::SerialFromMac(out.mac), out.serialNumber);
    } else {
        // Without serial and MAC the endpoint's uuid tells devices apart; a number derived
        // from an empty MAC would be the same for all of them.
        QByteArray endpoint(record.endpoint, static_cast<int>(strnlen(record.endpoint, sizeof record.endpoint)));
        if (endpoint.startsWith("urn:uuid:"))
            endpoint = endpoint.mid(9);
        CopyTextBounded(endpoint.constData(), out.serialNumber);
    }
}

// count works both ways: going in it is the number of records wanted, coming out the number
// filled. A search that finds nothing still returns true with a count of 0.
bool COnvifConnect::SearchDevice(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs)
{
    if (!out || !count || capacity <= 0)
        return false;
    // The smallest of the three limits holds: a count of 2000 with a capacity of 500 asks for 500,
    // and 5000 with 5000 asks for 1024.
    const int wanted = std::min({*count, capacity, kMaxSearchRecords});
    if (wanted <= 0) {
        *count = 0;
        return false;
    }
    std::vector<OnvifLanRecord> records(static_cast<size_t>(wanted));
    std::memset(records.data(), 0, records.size() * sizeof(OnvifLanRecord));
    int found = 0;
    const int result = Onvif_SearchDevice(records.data(), wanted, &found, waitMs);
    if (result != ONVIF_OK) {
        *count = 0;
        return false;
    }
    // Keeps the loop inside both arrays, whatever number the library reports.
    found = std::clamp(found, 0, wanted);
    for (int i = 0; i < found; ++i)
        FillLanDeviceInfo(records[static_cast<size_t>(i)], out[i]);
    *count = found;
    return true;
}

int COnvifConnect::SyncDeviceTime(int loginHandle)
{
    // The UTC fields and the zone offset both come from this one reading, so they describe the
    // same instant even around a clock change.
    const time_t now = time(nullptr);
    struct tm utc = {};
    gmtime_r(&now, &utc);
    OnvifTimeBlock block{};
    // The tm structure counts years from 1900 and months from 0, so 124 and 0 stand for January
    // 2024.
    block.year = utc.tm_year + 1900;
    block.month = utc.tm_mon + 1;
    block.day = utc.tm_mday;
    block.hour = utc.tm_hour;
    block.minute = utc.tm_min;
    block.second = utc.tm_sec;
    block.zoneMinutes = ZoneMinutes(now);
    return Onvif_DeviceCommand(loginHandle, ONVIF_COMMAND_SET_TIME, &block, sizeof block) >= 0 ? 1 : 0;
}

int COnvifConnect::ModifyDeviceIP(const LanIpChangeRequest& /*request*/)
{
    return 0;
}

bool COnvifConnect::SetAlarmListen(int loginHandle, bool on)
{
    return (on ? Onvif_StartAlarmListen(loginHandle) : Onvif_StopAlarmListen(loginHandle)) == ONVIF_OK;
}

int COnvifConnect::RebootDevice(int loginHandle)
{
    return Onvif_DeviceCommand(loginHandle, ONVIF_COMMAND_REBOOT, nullptr, 0) >= 0 ? 1 : 0;
}

// Only kind 1 is stored, and the message callback is not used. The write lock waits for a running
// disconnect event, so once this returns the previous callback and its user pointer are no longer
// in use. For the same reason the event callback must not call this itself: it would wait for its
// own read lock.
void COnvifConnect::SetMessageCallback(int kind, DeviceMessageCallback /*onMessage*/, ConnectionEventCallback onEvent,
                                       void* user)
{
    if (kind != 1)
        return;
    QWriteLocker lock(&m_callbackLock);
    m_eventCallback = onEvent;
    m_eventUser = user;
}

void COnvifConnect::OnDisconnect(int loginHandle, int cause, void* user)
{
    auto* self = static_cast<COnvifConnect*>(user);
    if (!self)
        return;
    QReadLocker lock(&self->m_callbackLock);
    // An empty callback drops the event. Any cause other than a lost stream is reported as a lost
    // connection.
    if (self->m_eventCallback)
        self->m_eventCallback(cause == ONVIF_LOST_STREAM ? kStreamLost : kConnectionLost, loginHandle,
                              self->m_eventUser);
}
