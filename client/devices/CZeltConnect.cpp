/*
 * Drives the Quoril SDK for the device layer: login, live streams, configuration, PTZ, talk,
 * record search, playback and LAN discovery. Calls are forwarded and the SDK's answer becomes a
 * handle, a bool or a mapped result code. The SDK's message and disconnect callbacks are static
 * functions that recover the object from the user pointer and read the registered callback under
 * m_callbackLock. Record searches run on a ring of worker threads that share a waiting queue under
 * m_searchRingMutex. The constructor starts the SDK, and the destructor shuts it down last, once
 * the workers have ended.
 */
#include "devices/CZeltConnect.h"

#include "devices/DeviceAddress.h"

#include "devices/DeviceSdkError.h"

#include "base/util/CBaseFolder.h"
#include "base/core/CMyThread.h"
#include "base/crypto/Md5.h"
#include "base/util/PathUtils.h"
#include "base/util/TextUtils.h"
#include "storage/RecordFileItem.h"

#include "Quoril.h"

#include <QDateTime>
#include <QLoggingCategory>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <tuple>
#include <vector>

Q_LOGGING_CATEGORY(lcZelt, "pelk.devices.zelt", QtInfoMsg)

namespace {

// Guards g_logPath, which is shared by all connections because the log path functions do not
// depend on an object.
QMutex g_logPathMutex;
QString g_logPath;

struct tm LocalTime(int64_t seconds)
{
    struct tm parts = {};
    const time_t t = static_cast<time_t>(seconds);
    // localtime_r fills the caller's struct; plain localtime would share one static result between
    // the search threads.
    localtime_r(&t, &parts);
    return parts;
}

QuorilTime6 Time6(int64_t seconds)
{
    const struct tm t = LocalTime(seconds);
    // struct tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024
    // and 1.
    return QuorilTime6{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

QuorilTime8 Time8(int64_t seconds)
{
    const struct tm t = LocalTime(seconds);
    // tm_isdst is negative when daylight saving is unknown; that is sent as 0, the same as "not in
    // effect".
    return QuorilTime8{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_wday,
                       t.tm_hour,        t.tm_min,     t.tm_sec,  t.tm_isdst > 0 ? 1 : 0};
}

QuorilFileRecord FileRecordFromItem(const RecordFileItem& item)
{
    QuorilFileRecord file{};
    file.channel = item.Channel;
    // The SDK's size field has 32 bits, so a larger byte count is held at 2147483647 instead of
    // wrapping to a negative size.
    file.fileSize = static_cast<int32_t>(std::min<int64_t>(DeviceBytesOfKilobytes(item.FileSize), INT32_MAX));
    CopyTextBounded(item.FilePath, file.fileName);
    file.begin = Time8(item.StartTime);
    file.end = Time8(item.EndTime);
    return file;
}

QuorilTimeCondition TimeCondition(int channel, int begin, int end)
{
    QuorilTimeCondition condition{};
    condition.channel = channel;
    condition.fileType = 0;
    condition.begin = Time6(begin);
    condition.end = Time6(end);
    return condition;
}

// A Quoril failure as a result code: the SDK's last error, or a plain failure when the SDK
// left none behind.
int LastFailure(int result)
{
    // A negative result is itself the error code; for 0 the SDK has to be asked. So -7 is mapped
    // as it stands, while 0 leads to Quoril_GetLastError.
    const int code = result < 0 ? result : Quoril_GetLastError();
    return MapDeviceSdkFailure(code, DEVICE_SDK_QUORIL);
}

QString DottedAddress(const unsigned char bytes[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

bool ParseIpv4(const char* text, unsigned char out[4])
{
    in_addr address{};
    if (inet_pton(AF_INET, text, &address) != 1)
        return false;
    std::memcpy(out, &address.s_addr, 4);
    return true;
}

} // namespace

// One worker of the search ring. Its address is handed to the thread as argument, so the slot is
// allocated on the heap and has to stay in place until the thread has ended.
struct CZeltConnect::SearchSlot {
    CZeltConnect* owner = nullptr;
    CMyThread thread;
    bool busy = false; // guarded by the ring mutex
    // Hands over the first search of a thread run, written and read under the ring mutex. Searches
    // the worker later takes from the queue are not stored here.
    SearchJob job;
};

CZeltConnect::CZeltConnect()
{
    for (auto& slot : m_searchSlots) {
        slot = std::make_unique<SearchSlot>();
        slot->owner = this;
        slot->thread.SetThreadFunc(&CZeltConnect::SearchThreadProc, slot.get());
    }
    // Registered after the slots are set up, since from here on the SDK may call back into this
    // object.
    Quoril_Init(&CZeltConnect::OnDisconnect, this);
    Quoril_SetMessageCallback(&CZeltConnect::OnMessage, this);
}

CZeltConnect::~CZeltConnect()
{
    // Searches still waiting are answered as failed rather than left without an answer;
    // running ones finish their current round and stop.
    std::deque<SearchJob> pending;
    {
        QMutexLocker lock(&m_searchRingMutex);
        // Set under the same mutex FindRecordFile holds while it checks the flag, so a new search
        // is either in the queue before the swap or sees the flag and is refused.
        m_closing.store(true);
        pending.swap(m_pendingSearches);
    }
    // The callbacks run without the ring mutex, so one that asks for RunningSearches does not
    // block on it.
    for (const SearchJob& job : pending) {
        RecordFileEntry empty;
        empty.channel = job.request.channel;
        if (job.callback)
            job.callback(job.request.loginHandle, &empty, -1, job.user);
    }
    // Workers use this object and call the SDK, so they must have ended before the callbacks are
    // cleared and the SDK is shut down. Waiting on a thread that was not started returns at once.
    for (auto& slot : m_searchSlots)
        slot->thread.wait();
    {
        // The write lock waits for a message or disconnect callback in progress. It is released
        // before the SDK shuts down, because an SDK thread waiting for the read lock could not be
        // joined.
        QWriteLocker lock(&m_callbackLock);
        m_messageCallback = nullptr;
        m_eventCallback = nullptr;
    }
    // The SDK joins its own threads here, so no callback reaches this object afterwards.
    Quoril_SetMessageCallback(nullptr, nullptr);
    Quoril_Cleanup();
}

// ---- small pure helpers

Pelk_AlarmKind CZeltConnect::AlarmTypeFromEventCode(int eventCode)
{
    // The maker's event codes of each kind; kinds its devices never raise have none.
    struct EventCodes {
        int code;
        Pelk_AlarmKind kind;
    };
    static constexpr EventCodes kEventCodes[] = {
        {1, Pelk_AlarmKind::Input},     {2, Pelk_AlarmKind::Input},          {3, Pelk_AlarmKind::Input},
        {4, Pelk_AlarmKind::Motion},    {6, Pelk_AlarmKind::CameraMasking},  {11, Pelk_AlarmKind::DiskError},
        {12, Pelk_AlarmKind::DiskFull}, {25, Pelk_AlarmKind::VideoAnalysis},
    };
    // Codes are compared one by one, and a code without a row, such as 5, is reported as
    // VideoLoss.
    for (const EventCodes& row : kEventCodes)
        if (row.code == eventCode)
            return row.kind;
    return Pelk_AlarmKind::VideoLoss;
}

int CZeltConnect::RecordTypeFromFileName(const char* name, int length)
{
    if (!name || length <= 0)
        return 3;
    // The name may fill its array without a terminating zero, so its length is bounded before the
    // search.
    const std::string text(name, strnlen(name, static_cast<std::size_t>(length)));
    static const struct {
        const char* tag;
        int type;
    } kTags[] = {{"[R]", 3}, {"[M]", 2}, {"[H]", 4}, {"[A]", 1}};
    // The table order decides when a name carries several tags: one with both "[A]" and "[R]"
    // gives 3. A name without a tag gives 3 as well.
    for (const auto& entry : kTags) {
        if (text.find(entry.tag) != std::string::npos)
            return entry.type;
    }
    return 3;
}

QString CZeltConnect::SerialFromMac(const char* mac)
{
    if (!mac)
        return QString();
    QByteArray digits(mac, static_cast<int>(strnlen(mac, 64)));
    digits.replace(':', QByteArray());
    if (digits.isEmpty() || digits.size() > 12)
        return QString();
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    if (!ok)
        return QString();
    char text[32] = {};
    // The hash input is the number plus 5 as lower-case hex, padded to 12 digits:
    // "00:11:22:33:44:55" becomes "00112233445a". Padding and case must stay as they are, or the
    // same device would get another serial.
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(value + 5));
    char digest[33] = {};
    if (MD5String(digest, sizeof digest, text, MD5_SHORT_LOWER) <= 0)
        return QString();
    return QString::fromLatin1(digest);
}

void CZeltConnect::FillLanDeviceInfo(const QuorilLanRecord& record, bool withIpv6, Pelk_LanDeviceInfo& out)
{
    // Starts from a blank record, so nothing from the caller's earlier use of the entry survives,
    // and the IPv6 fields keep their defaults unless asked for.
    out = Pelk_LanDeviceInfo();
    out.vendor = PELK_VENDOR_MAKER;
    out.adapterValue = 0;
    CopyTextBounded(record.hostName, out.hostName);
    CopyTextBounded(DottedAddress(record.address), out.ipAddress);
    CopyTextBounded(DottedAddress(record.mask), out.subnetMask);
    CopyTextBounded(DottedAddress(record.gateway), out.gateway);
    CopyTextBounded(record.mac, out.mac);
    out.port = record.port;
    // The search reply carries six of the seven settings; the fifth stays zero.
    for (int i : {0, 1, 2, 3, 5, 6})
        out.params[i] = record.settings[i];
    out.flag = record.flag;
    // A serial reported by the device wins; the one derived from the MAC address is only the
    // fallback.
    const std::size_t serialLength = strnlen(record.serialNumber, sizeof record.serialNumber);
    if (serialLength > 0)
        CopyTextBounded(record.serialNumber, serialLength, out.serialNumber, 33);
    else
        CopyTextBounded(SerialFromMac(out.mac), out.serialNumber);
    if (withIpv6) {
        CopyTextBounded(record.ipv6Prefix, out.ipv6Prefix);
        CopyTextBounded(record.ipv6Address, out.ipv6Address);
        CopyTextBounded(record.ipv6Gateway, out.ipv6Gateway);
    }
}

// ---- login log

void CZeltConnect::SetLoginLogPath(const QString& path)
{
    QMutexLocker lock(&g_logPathMutex);
    g_logPath = path;
}

QString CZeltConnect::LoginLogPath()
{
    QMutexLocker lock(&g_logPathMutex);
    // Without a path set, the default file in the base folder is used, so setting an empty path
    // returns to the default.
    return g_logPath.isEmpty() ? CBaseFolder::FilePath(QStringLiteral("ZeltConnectDeviceLog.txt")) : g_logPath;
}

void CZeltConnect::WriteLoginLog(const QString& text)
{
    // LoginLogPath has released its mutex by the time the file is written, so slow disk access
    // does not hold up other users of the path.
    AppendToOwnerOnlyFile(LoginLogPath(), text.toUtf8(), kLoginLogMaxBytes);
}

// ---- login side

int CZeltConnect::ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out)
{
    // Only LoginType 2 gets the longer connect settings; type 4 also logs in by CloudID but uses
    // the shorter ones. They are set again on each call, before the login they apply to.
    const bool cloud = in.LoginType == 2;
    Quoril_SetConnectTime(cloud ? 15000 : 5000, cloud ? 3 : 2);

    // An offline device is tried again all day long: the log's folder is looked up once for
    // the login's lines, and the lines are made from the address bytes without text
    // conversions.
    const QString logPath = LoginLogPath();
    const auto writeLog = [&logPath](const QByteArray& line) {
        AppendToOwnerOnlyFile(logPath, line, kLoginLogMaxBytes);
    };
    // Reads the address when it is called, not when it is defined, so lines written after a name
    // was resolved show the numeric address.
    const auto endpoint = [&in] {
        return "ip=" + QByteArray(in.Address, static_cast<int>(strnlen(in.Address, sizeof in.Address)))
            + ",port=" + QByteArray::number(in.Port);
    };

    QuorilDeviceInfo info{};
    int error = 0;
    int handle = 0;
    switch (in.LoginType) {
    case 2:
        writeLog(QByteArrayLiteral("-->login type = cloud sn \r\n"));
        // The mode is written into the caller's record, where the success branch below reads it to
        // decide which CloudID to report.
        in.connectMode = 2;
        handle = Quoril_Login(in.CloudID, 0, in.UserName, in.Password, &info, &error, QUORIL_LOGIN_CLOUD);
        break;
    case 4:
        in.connectMode = 6;
        handle = Quoril_Login(in.CloudID, 0, in.UserName, in.Password, &info, &error, QUORIL_LOGIN_UUID);
        break;
    case 5:
        // The address goes to the SDK as given; name resolution is done only in the default case.
        writeLog("before login, " + endpoint());
        handle = Quoril_Login(in.Address, static_cast<uint16_t>(in.Port), in.UserName, in.Password, &info, &error,
                              in.connectMode);
        break;
    default: {
        const QByteArray opening = QByteArrayLiteral("-->login type = ip login \r\n");
        // The default login works with a numeric address. A host name is resolved first and
        // replaced in the caller's record, so the SDK call and the log both use the result.
        if (!IsDottedIpv4(in.Address)) {
            const QString resolved =
                ResolveIpv4(QByteArray(in.Address, static_cast<int>(strnlen(in.Address, sizeof in.Address))));
            if (resolved.isEmpty()) {
                writeLog(opening);
                // The caller's copy may still carry the result of an earlier login; an
                // unknown name must not read as one.
                out.loginResult = PELK_NO_STATUS;
                return 0;
            }
            CopyTextBounded(resolved, in.Address);
        }
        // Both messages in one write: an offline device is tried again all day long.
        writeLog(opening + "before login, " + endpoint());
        handle = Quoril_Login(in.Address, static_cast<uint16_t>(in.Port), in.UserName, in.Password, &info, &error,
                              in.connectMode);
        break;
    }
    }

    int result = 0;
    if (handle > 0) {
        // From here `out` describes the device as the SDK reported it, and loginResult 1 marks
        // success; the handle itself is the return value.
        out.loginResult = 1;
        writeLog(endpoint() + ", login succeed,device type = " + QByteArray::number(info.deviceType));
        out.DeviceType = info.deviceType;
        out.AnalogChan = info.analogChannels;
        out.DigitalChan = info.digitalChannels;
        out.AlarmInputChan = info.alarmInputs;
        out.AlarmChan = info.alarmOutputs;
        // A login by UUID keeps the identifier it was made with. Otherwise the serial number takes
        // that place, and if the device sent none, the CloudID already in `out` stays.
        if (in.connectMode == 6) {
            CopyTextBounded(in.CloudID, out.CloudID);
        } else {
            const std::size_t serialLength = strnlen(info.serialNumber, sizeof info.serialNumber);
            if (serialLength > 0)
                CopyTextBounded(info.serialNumber, serialLength, out.CloudID, sizeof out.CloudID);
        }
        result = handle;
    } else {
        writeLog(endpoint() + ", login failed");
        // The error filled in by the login call comes first; the SDK's last error is asked only
        // when that is 0.
        result = MapDeviceSdkFailure(error != 0 ? error : Quoril_GetLastError(), DEVICE_SDK_QUORIL);
        qCDebug(lcZelt) << "login failed, sdk error" << error << "result" << result;
        out.loginResult = result;
    }
    // Only a positive result is a login handle; a mapped failure must not be used to address a
    // device.
    if (result > 0)
        SetClockAfterLogin(result);
    return result;
}

void CZeltConnect::SetClockAfterLogin(int loginHandle)
{
    const struct tm t = LocalTime(static_cast<int64_t>(std::time(nullptr)));
    // The fields are filled by position, so their order must follow QuorilClock. The fourth one is
    // left 0.
    QuorilClock clock{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 0,
                      t.tm_hour,        t.tm_min,     t.tm_sec,  t.tm_isdst > 0 ? 1 : 0};
    // A device that refuses the clock is still logged in.
    Quoril_SetDeviceTime(loginHandle, &clock);
}

bool CZeltConnect::DisconnectDevice(int loginHandle)
{
    // Shares the mutex with DisconnectChanel, so a logout and the closing of a stream do not
    // overlap.
    QMutexLocker lock(&m_streamMutex);
    return Quoril_Logout(loginHandle) > 0;
}

bool CZeltConnect::SetAlarmListen(int loginHandle, bool on)
{
    if (on)
        return Quoril_StartAlarmListen(loginHandle) > 0;
    return Quoril_StopAlarmListen(loginHandle) > 0;
}

// Kind 0 replaces the message callback and kind 1 the event callback, each with its own user
// value; the callback of the other kind is ignored, and so is any other kind.
void CZeltConnect::SetMessageCallback(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent,
                                      void* user)
{
    if (kind == 0) {
        {
            // The write lock ends before the SDK is called, so an SDK thread that is just
            // delivering a message can still get its read lock during the registration.
            QWriteLocker lock(&m_callbackLock);
            m_messageCallback = onMessage;
            m_messageUser = user;
        }
        Quoril_SetMessageCallback(&CZeltConnect::OnMessage, this);
    } else if (kind == 1) {
        QWriteLocker lock(&m_callbackLock);
        m_eventCallback = onEvent;
        m_eventUser = user;
    }
}

void CZeltConnect::OnDisconnect(int loginHandle, const char* /*address*/, int /*port*/, void* user)
{
    auto* self = static_cast<CZeltConnect*>(user);
    if (!self)
        return;
    // The read lock is held while the callback runs, so a replaced callback is no longer in use
    // once SetMessageCallback returns. In turn the callback must not call SetMessageCallback
    // itself, as it would wait for its own lock.
    QReadLocker lock(&self->m_callbackLock);
    if (self->m_eventCallback)
        self->m_eventCallback(kConnectionLost, loginHandle, self->m_eventUser);
}

int CZeltConnect::OnMessage(int loginHandle, const char* message, int length, void* user)
{
    auto* self = static_cast<CZeltConnect*>(user);
    if (!self)
        return 1;
    // The event code is the message's second value; a message too short to hold it is no alarm.
    if (!message || length < 8)
        return 1;
    int32_t eventCode = 0;
    // Copied because the message bytes need not be aligned for an int32. On a little-endian host
    // the bytes 4, 0, 0, 0 at offset 4 read as code 4, which is reported as Motion. The whole
    // message is passed on along with the kind.
    std::memcpy(&eventCode, message + 4, sizeof eventCode);
    QReadLocker lock(&self->m_callbackLock);
    if (self->m_messageCallback)
        self->m_messageCallback(loginHandle, Pelk_AlarmCode(AlarmTypeFromEventCode(eventCode)), message, length,
                                self->m_messageUser);
    return 1;
}

// ---- live streams

void CZeltConnect::OnRealData(int handle, int dataType, const unsigned char* data, int length, void* user)
{
    if (auto* self = static_cast<CZeltConnect*>(user))
        self->ForwardStreamData(handle, dataType, data, length);
}

int CZeltConnect::ConnectChanel(int loginHandle, int channel, int stream, void* /*window*/, StreamDataCallback callback,
                                void* user)
{
    const int handle = Quoril_RealPlay(loginHandle, channel, stream);
    if (handle <= 0) {
        qCDebug(lcZelt, "Start RealPlay Error,loginhandle=%d, channel=%d,stream = %d, error = %d", loginHandle, channel,
                stream, Quoril_GetLastError());
        return 0;
    }
    // The entry is stored before the SDK learns the data callback, so the first data of the stream
    // already finds its receiver.
    SetHandleCallback(handle, StreamCallbackEntry{callback, user});
    Quoril_SetRealDataCallback(handle, &CZeltConnect::OnRealData, this);
    return handle;
}

bool CZeltConnect::DisconnectChanel(int streamHandle, int /*loginHandle*/, int /*channel*/)
{
    QMutexLocker lock(&m_streamMutex);
    // Takes down in the reverse order of ConnectChanel: delivery is switched off, then the stream
    // is stopped, then the entry is removed. The entry goes even when the SDK reports that
    // stopping failed.
    Quoril_SetRealDataCallback(streamHandle, nullptr, nullptr);
    const int result = Quoril_StopRealPlay(streamHandle);
    RemoveHandleCallback(streamHandle);
    return result > 0;
}

bool CZeltConnect::MakeKeyFrame(int loginHandle, int channel, int stream)
{
    return Quoril_MakeKeyFrame(loginHandle, channel, stream) > 0;
}

// ---- configuration

int CZeltConnect::GetDevConfig(int loginHandle, int /*unused*/, int command, int channel, void* buffer, int size,
                               int* returned, bool raw)
{
    int kind = 0;
    int waitMs = 3000;
    // The three commands from 0xfffe up are not sent as commands: they select a kind for
    // Quoril_GetConfigByKind, which takes no channel. The others go to Quoril_GetDevConfig, and
    // the cases here only change how long to wait.
    switch (command) {
    case 51:
    case 129:
        waitMs = 10000;
        break;
    case 134:
    case 192:
        waitMs = 15000;
        break;
    case 0xfffe:
        kind = QUORIL_KIND_ABILITY;
        waitMs = 10000;
        break;
    case 0xffff:
        kind = QUORIL_KIND_SYSTEM_INFO;
        waitMs = 30000;
        break;
    case 0x10000:
        kind = QUORIL_KIND_ENCODE_ABILITY;
        waitMs = 30000;
        break;
    default:
        break;
    }
    int result = 0;
    int got = 0;
    if (kind != 0) {
        result = Quoril_GetConfigByKind(loginHandle, buffer, size, kind, waitMs);
    } else {
        result = Quoril_GetDevConfig(loginHandle, command, channel, buffer, size, &got, waitMs);
    }
    qCDebug(lcZelt) << "Get Dev Config Type = " << command << "lRet=" << result;
    // Written on failure too. A query by kind reports no length, so the count is 0 there even when
    // the query succeeded.
    if (returned)
        *returned = got;
    // Raw callers, such as the configuration library's callbacks, need the SDK's own value; the
    // others get PELK_OK or a mapped failure.
    if (raw)
        return result;
    return result > 0 ? PELK_OK : LastFailure(result);
}

int CZeltConnect::SetDevConfig(int loginHandle, int /*unused*/, int command, int channel, const void* buffer, int size,
                               bool raw)
{
    // Restoring defaults (29) keeps a device busy for minutes before it answers.
    const int waitMs = command == 29 ? 300000 : (command == 52 || command == 134 || command == 161) ? 15000 : 5000;
    // The wait is the longest this call may block its thread: 300000 ms, or five minutes, for
    // command 29, 15000 ms for three others and 5000 ms for the rest.
    const int result = Quoril_SetDevConfig(loginHandle, command, channel, buffer, size, waitMs);
    qCDebug(lcZelt) << "Set Dev Config Type = " << command << "lRet=" << result;
    if (raw)
        return result;
    return result > 0 ? PELK_OK : LastFailure(result);
}

// ---- PTZ and talk

bool CZeltConnect::PTZControl(int loginHandle, int command, int channel, const PtzParams& params, const void* /*raw*/,
                              int /*rawLength*/, bool /*flag*/)
{
    int result = 0;
    // Three SDK calls share the work. Commands 0 to 13 carry just one value, 31 is implied by the
    // call and not passed on, and the others, such as 14, go with their number and all three
    // values.
    if (command >= 0 && command <= 13)
        result = Quoril_PTZControl(loginHandle, channel, command, params.stop, params.value1);
    else if (command == 31)
        result = Quoril_PTZControlExt(loginHandle, channel, params.value1, params.value2, params.value3, params.stop);
    else
        result = Quoril_PTZControlEx(loginHandle, channel, command, params.value1, params.value2, params.value3,
                                     params.stop);
    return result > 0;
}

int CZeltConnect::StartTalk(int loginHandle, const void* /*params16*/, TalkAudioCallback callback, void* user)
{
    const int handle = Quoril_StartTalk(loginHandle, callback, user);
    // Failures of any sort become 0, so callers need to test only for a positive handle.
    return handle > 0 ? handle : 0;
}

bool CZeltConnect::StopTalk(int talkHandle, int /*unused*/)
{
    return Quoril_StopTalk(talkHandle) > 0;
}

int CZeltConnect::SendTalkData(int talkHandle, const char* frame, int length)
{
    return Quoril_SendTalk(talkHandle, frame, length) > 0 ? 1 : 0;
}

// ---- record search

int CZeltConnect::FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user)
{
    SearchJob job;
    job.request = request;
    job.callback = callback;
    job.user = user;
    {
        QMutexLocker lock(&m_searchRingMutex);
        if (!m_closing.load()) {
            // The next idle worker of the ring, starting at the ring index; with none idle the
            // search waits for the first worker that finishes.
            for (int step = 0; step < kSearchThreads; ++step) {
                // Starting at the ring index spreads searches over the workers: with 4 workers and
                // index 2 the order is 2, 3, 0, 1.
                const int index = (m_ringIndex + step) % kSearchThreads;
                SearchSlot& slot = *m_searchSlots[static_cast<std::size_t>(index)];
                if (slot.busy)
                    continue;
                // An idle worker may still be leaving its loop; it holds nothing we need.
                slot.thread.wait();
                // QThread::start does nothing while the thread still runs, so without the wait
                // above this job could be lost. Waiting under the ring mutex does not deadlock,
                // since a worker clears `busy` in its last use of that mutex.
                slot.busy = true;
                slot.job = job;
                m_ringIndex = (index + 1) % kSearchThreads;
                slot.thread.start(QThread::InheritPriority);
                return 0;
            }
            // Reached only when all workers are busy. Each of them looks at the queue before it
            // goes idle, so the job is picked up.
            m_pendingSearches.push_back(job);
            return 0;
        }
    }
    // The connection is going away: answer at once instead of leaving the caller waiting.
    RecordFileEntry empty;
    empty.channel = request.channel;
    if (callback)
        callback(request.loginHandle, &empty, -1, user);
    return -1;
}

int CZeltConnect::RunningSearches()
{
    QMutexLocker lock(&m_searchRingMutex);
    // Waiting searches count as running, because their callers have not been answered yet.
    int running = static_cast<int>(m_pendingSearches.size());
    for (const auto& slot : m_searchSlots)
        running += slot->busy ? 1 : 0;
    return running;
}

void CZeltConnect::SearchThreadProc(void* slot)
{
    auto* s = static_cast<SearchSlot*>(slot);
    s->owner->RunSearchSlot(*s);
}

void CZeltConnect::RunSearchSlot(SearchSlot& slot)
{
    SearchJob job;
    {
        QMutexLocker lock(&m_searchRingMutex);
        job = slot.job;
    }
    for (;;) {
        // The search runs without the ring mutex, so new searches can be queued and counted during
        // the slow SDK calls.
        RunSearch(job);
        QMutexLocker lock(&m_searchRingMutex);
        // Checking the queue and clearing `busy` under one lock closes the gap in which a search
        // could be queued for a worker that is about to leave. On closing, the destructor has
        // already taken over the queue.
        if (m_pendingSearches.empty() || m_closing.load()) {
            slot.busy = false;
            return;
        }
        job = m_pendingSearches.front();
        m_pendingSearches.pop_front();
    }
}

// Answers in batches: a positive count with that many files, 0 when a round finds nothing, -1 when
// a query fails. A failure can follow batches already delivered.
void CZeltConnect::RunSearch(const SearchJob& job)
{
    const RecordSearchRequest& request = job.request;
    auto answer = [&](const RecordFileEntry* entries, int count) {
        if (job.callback)
            job.callback(request.loginHandle, entries, count, job.user);
    };
    RecordFileEntry empty;
    empty.channel = request.channel;

    int perRound = request.filesPerRound;
    if (perRound <= 0)
        perRound = 64;
    // The cap bounds the buffer allocated below, whatever the request asks for; zero or a negative
    // number means 64.
    perRound = std::min(perRound, kMaxFilesPerRound);

    QuorilTimeCondition condition{};
    condition.channel = request.channel;
    condition.fileType = request.fileType;
    condition.begin = Time6(request.begin);
    condition.end = Time6(request.end);

    std::vector<QuorilFileRecord> records(static_cast<std::size_t>(perRound));
    std::vector<RecordFileEntry> entries;
    // The round limit ends a search that keeps returning full rounds, and m_closing is looked at
    // between rounds, so a running SDK query is not cut short.
    for (int round = 0; round < kMaxSearchRounds && !m_closing.load(); ++round) {
        // Clears the previous round's records, so that fields the SDK does not fill hold no old
        // data.
        std::fill(records.begin(), records.end(), QuorilFileRecord{});
        int found = 0;
        const int result = Quoril_FindFile(request.loginHandle, &condition, records.data(),
                                           perRound * static_cast<int>(sizeof(QuorilFileRecord)), &found, 5000);
        if (result <= 0) {
            answer(&empty, -1);
            return;
        }
        // The count comes from the SDK and is used as an index, so it is held to the size of the
        // buffer.
        found = std::clamp(found, 0, perRound);
        if (found == 0) {
            answer(&empty, 0);
            return;
        }
        entries.assign(static_cast<std::size_t>(found), RecordFileEntry());
        for (int i = 0; i < found; ++i) {
            const QuorilFileRecord& file = records[static_cast<std::size_t>(i)];
            RecordFileEntry& entry = entries[static_cast<std::size_t>(i)];
            entry.channel = file.channel;
            entry.size = KilobytesOfDeviceSize(file.fileSize);
            // The sizes are those of the entry's fields, so the SDK's name and time fields must be
            // at least as large. The times are copied as raw bytes and keep the layout of
            // QuorilTime8.
            std::memcpy(entry.fileName, file.fileName, sizeof entry.fileName);
            std::memcpy(entry.begin, &file.begin, sizeof entry.begin);
            std::memcpy(entry.end, &file.end, sizeof entry.end);
            entry.deviceValue = file.deviceValue;
            entry.recordType = RecordTypeFromFileName(file.fileName, sizeof file.fileName);
        }
        // The array is reused in the next round, so the callback has to copy what it wants to
        // keep.
        answer(entries.data(), found);
        // A short round is the last one: with 64 per round, 64 files lead to another query and 63
        // end the search without a further answer.
        if (found != perRound)
            return;
        // A full round: ask again from the end of its last file, unless that does not move
        // the search forward (a device that answers the same files again would loop forever).
        const QuorilTime8& last = records[static_cast<std::size_t>(found - 1)].end;
        const QuorilTime6 next{last.year, last.month, last.day, last.hour, last.minute, last.second};
        auto key = [](const QuorilTime6& t) {
            // Tuples compare from the year down to the second, so January 31 23:59:59 sorts before
            // February 1 00:00:00.
            return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
        };
        if (key(next) <= key(condition.begin))
            return;
        // Only the start moves; the end of the range stays. If the last file ended at 10:42:10,
        // the next round asks from 10:42:10.
        condition.begin = next;
    }
}

// ---- playback and download

int CZeltConnect::PlayBackByRecordFile(int loginHandle, int /*channel*/, const RecordFileItem* item,
                                       PositionCallback onPosition, StreamDataCallback onData, void* user,
                                       void* /*window*/)
{
    if (!item)
        return 0;
    // The channel is taken from the item; the channel argument is not used.
    const QuorilFileRecord file = FileRecordFromItem(*item);
    const int handle = Quoril_PlayBackByName(loginHandle, &file, onPosition, onData, user);
    return handle > 0 ? handle : 0;
}

int CZeltConnect::DownLoadByRecordFile(int loginHandle, int /*channel*/, const RecordFileItem* item,
                                       const char* localPath, PositionCallback onPosition, void* user)
{
    if (!item || !localPath)
        return 0;
    const QuorilFileRecord file = FileRecordFromItem(*item);
    const int handle = Quoril_GetFileByName(loginHandle, &file, localPath, onPosition, user, nullptr);
    return handle > 0 ? handle : 0;
}

int CZeltConnect::PlayBackByTime(int loginHandle, int channel, int begin, int end, PositionCallback onPosition,
                                 StreamDataCallback onData, void* user, int /*unused*/)
{
    const QuorilTimeCondition condition = TimeCondition(channel, begin, end);
    // `user` is passed twice, once for the data callback and once for the position callback.
    const int handle = Quoril_PlayBackByTime(loginHandle, &condition, onData, user, onPosition, user);
    return handle > 0 ? handle : 0;
}

int CZeltConnect::DownLoadByTime(int loginHandle, int channel, int begin, int end, char* nameBuffer, int nameSize,
                                 const char* localPath, PositionCallback onPosition, void* /*unusedCallback*/,
                                 void* user)
{
    if (!localPath)
        return 0;
    // Not const, since the SDK may write to it: the file name is read back from this struct after
    // the call.
    QuorilTimeCondition condition = TimeCondition(channel, begin, end);
    const int handle = Quoril_GetFileByTime(loginHandle, &condition, localPath, 1, onPosition, user, nullptr);
    // The name is copied whether or not the download started, so the handle decides if it means
    // anything.
    if (nameBuffer && nameSize > 0)
        CopyTextBounded(condition.fileName, strnlen(condition.fileName, sizeof condition.fileName), nameBuffer,
                        nameSize);
    return handle > 0 ? handle : 0;
}

bool CZeltConnect::PausePlayBack(int playHandle, int, int, bool pause)
{
    // Pause and resume are one control call with different codes; the two trailing values are
    // unused and sent as 0.
    return Quoril_PlayBackControl(playHandle, pause ? QUORIL_PLAY_PAUSE : QUORIL_PLAY_RESUME, 0, 0) > 0;
}

bool CZeltConnect::StopPlayBack(int playHandle, int, int)
{
    // The start methods return 0 for a failed playback, so 0 is not a handle and is not passed to
    // the SDK.
    if (playHandle == 0)
        return false;
    return Quoril_StopPlayBack(playHandle) > 0;
}

bool CZeltConnect::StopDownLoad(int downloadHandle, int, int)
{
    if (downloadHandle == 0)
        return false;
    return Quoril_StopGetFile(downloadHandle) > 0;
}

bool CZeltConnect::SeekPlayBack(int playHandle, int value1, int value2, int, int)
{
    return Quoril_PlayBackControl(playHandle, QUORIL_PLAY_SEEK, value1, value2) > 0;
}

bool CZeltConnect::FastPlayBack(int playHandle, int, int value)
{
    return Quoril_PlayBackControl(playHandle, QUORIL_PLAY_FAST, value, 0) > 0;
}

bool CZeltConnect::SlowPlayBack(int playHandle, int, int value)
{
    return Quoril_PlayBackControl(playHandle, QUORIL_PLAY_SLOW, value, 0) > 0;
}

// ---- LAN search and address change

bool CZeltConnect::SearchDevice(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs)
{
    if (!out || !count || capacity <= 0)
        return false;
    std::vector<char> buffer(kLanSearchBytes, 0);
    int returned = 0;
    const int result = Quoril_SearchDevice(buffer.data(), kLanSearchBytes, &returned, waitMs);
    // On failure or an empty reply `count` is left untouched, so callers must look at the return
    // value first.
    if (result <= 0 || returned <= 0)
        return false;
    // The byte count comes from the SDK: it is held to the buffer before any record is read.
    returned = std::min(returned, kLanSearchBytes);
    // Only whole records count, and the smallest limit wins: if a record took 200 bytes, 1100
    // bytes would hold 5, and a capacity of 3 would cut that to 3.
    const int records = std::min({returned / static_cast<int>(sizeof(QuorilLanRecord)), kLanRecordsMax, capacity});
    for (int i = 0; i < records; ++i) {
        QuorilLanRecord record;
        // The byte buffer need not be aligned for a record, so each one is copied out before its
        // fields are read.
        std::memcpy(&record, buffer.data() + static_cast<std::size_t>(i) * sizeof record, sizeof record);
        FillLanDeviceInfo(record, false, out[i]);
    }
    *count = records;
    return true;
}

void CZeltConnect::OnLanDevice(const QuorilLanRecord* record, void* user)
{
    auto* self = static_cast<CZeltConnect*>(user);
    // The null check on m_lanResults drops devices reported after the search has ended, and the
    // capacity check keeps the write below inside the caller's array.
    if (!record || !self || !self->m_lanResults || self->m_lanFound >= self->m_lanCapacity)
        return;
    // An IPv6 search leaves out devices without an IPv6 address; they do not use up a place in the
    // array.
    if (self->m_lanIpv6 && strnlen(record->ipv6Address, sizeof record->ipv6Address) == 0)
        return;
    FillLanDeviceInfo(*record, self->m_lanIpv6, self->m_lanResults[self->m_lanFound]);
    ++self->m_lanFound;
}

bool CZeltConnect::SearchDeviceAsync(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs, int ipv6)
{
    // Held for the whole search because the m_lan fields serve one search at a time. OnLanDevice
    // must not take this mutex, as it would wait for the search that is calling it.
    QMutexLocker lock(&m_lanMutex);
    m_lanIpv6 = ipv6 == 1;
    m_lanFound = 0;
    // Without an output array the capacity is 0, so nothing is stored and the count stays 0.
    m_lanCapacity = out ? std::max(capacity, 0) : 0;
    m_lanResults = out;
    const int result = Quoril_SearchDeviceAsync(&CZeltConnect::OnLanDevice, this, waitMs);
    if (result > 0 && count)
        *count = m_lanFound;
    // The caller's array is only borrowed for the call, so the pointer is dropped before
    // returning.
    m_lanResults = nullptr;
    m_lanCapacity = 0;
    return result > 0;
}

int CZeltConnect::ModifyDeviceIP(const LanIpChangeRequest& request)
{
    QuorilNetConfig block{};
    const Pelk_LanDeviceInfo& device = request.device;
    CopyTextBounded(device.hostName, block.hostName);
    // The addresses are parsed before the password is copied, so an invalid one returns early
    // without leaving a password in the block.
    if (!ParseIpv4(device.ipAddress, block.address) || !ParseIpv4(device.subnetMask, block.mask)
        || !ParseIpv4(device.gateway, block.gateway))
        return PELK_ERR_INVALID_PARAM;
    CopyTextBounded(device.mac, block.mac);
    block.port = device.port;
    std::memcpy(block.settings, device.params, sizeof block.settings);
    block.flag = device.flag;
    CopyTextBounded(request.userName, block.userName);
    CopyTextBounded(request.password, block.password);
    CopyTextBounded(request.clientMac, block.clientMac);
    block.value = request.value;
    const int result = Quoril_SetConfigWithoutLogin(QUORIL_COMMAND_NET_CONFIG, -1, &block, sizeof block, 7000);
    // The password stays in this block no longer than the call.
    volatile char* password = block.password;
    // Writes through a volatile pointer must be carried out; a plain memset on a block that is not
    // read again could be optimised away.
    for (std::size_t i = 0; i < sizeof block.password; ++i)
        password[i] = 0;
    if (result > 0)
        return PELK_OK;
    int code = result < 0 ? result : Quoril_GetLastError();
    // A refused network change is reported as wrong credentials, so the code is exchanged before
    // it is mapped.
    if (code == QUORIL_ERR_NET_CONFIG_REFUSED)
        code = QUORIL_ERR_BAD_CREDENTIALS;
    return MapDeviceSdkFailure(code, DEVICE_SDK_QUORIL);
}

// ---- clock, reboot, device log

int CZeltConnect::SyncDeviceTime(int loginHandle)
{
    const struct tm t = LocalTime(static_cast<int64_t>(std::time(nullptr)));
    QuorilClock clock{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, 0, t.tm_hour, t.tm_min, t.tm_sec, 0};
    // Hands the SDK's own result back unmapped, unlike the clock setting after login, which
    // ignores it.
    return Quoril_SetDeviceTime(loginHandle, &clock);
}

int CZeltConnect::RebootDevice(int loginHandle)
{
    return Quoril_Reboot(loginHandle, 0, 4000) > 0 ? 1 : 0;
}

int CZeltConnect::SendDevCommand(int loginHandle, const void* query72, void* result, int resultSize, int /*unused*/)
{
    // The SDK writes a whole page; a smaller buffer would be overrun.
    if (!query72 || !result || resultSize < kDeviceLogPageSize)
        return PELK_ERR_INVALID_PARAM;
    // The page size is passed even when the caller's buffer is larger, so one call yields at most
    // one page.
    const int answer = Quoril_FindDeviceLog(loginHandle, query72, result, kDeviceLogPageSize, 4000);
    if (answer > 0)
        return PELK_OK;
    return LastFailure(answer);
}
