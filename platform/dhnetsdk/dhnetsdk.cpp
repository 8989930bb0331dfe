// The exported functions over the maker's wire protocol under this vendor's own magic: the
// device simulator's vendor-3 personality, or any device that speaks it.
#include "dhnetsdk.h"

#include "CQuorilLanSearch.h"
#include "CQuorilSession.h"
#include "CSessionTable.h"
#include "CWireReader.h"
#include "CWireWriter.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace quoril;
using namespace quoril::wire;

namespace {

// Milliseconds. Both the connection wait and the answer wait start with it, and DH_SetConnectTime
// returns to it when given a wait out of range.
constexpr int kDefaultWaitMs = 5000;
constexpr int kKeepAliveSeconds = 5;
constexpr int kDhSearchPort = 5050;

// One value per thread, so a failing call on one thread can't replace the reason another thread is
// about to read.
thread_local int t_lastError = DH_ERR_NONE;

// State shared by every exported function. The mutex guards the settings, the callback and the
// search targets; they are copied out under it and used after it is released, so that no wait for
// a device holds up other callers.
struct Library {
    std::mutex mutex;
    bool initialised = false;
    // Connecting and waiting for an answer have separate limits: DH_SetConnectTime sets this one
    // and the tries, DH_SetNetworkParam the answer wait.
    int connectWaitMs = kDefaultWaitMs;
    int connectTries = 1;
    int answerWaitMs = kDefaultWaitMs;
    DhDisconnectCallback onDisconnect = nullptr;
    void* disconnectUser = nullptr;
    std::vector<std::pair<std::string, int>> searchTargets;
    CSessionTable table{1};
};

// The local static is made on first use, and the language guarantees that this happens once even
// when several threads arrive together.
Library& Lib()
{
    // Never destroyed: a caller's own static may clean the SDK up while the process ends.
    static Library* library = new Library;
    return *library;
}

// Takes the library mutex, which is not recursive, so it must not be called while that mutex is
// held.
int AnswerWait()
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    return Lib().answerWaitMs;
}

// Several results may share one code: a wrong password, a failed authentication and bad
// credentials all become DH_ERR_PASSWORD. Callers sort out success (0) first, because whatever is
// not listed here counts as a refusal by the device.
int ErrorOf(int quorilError)
{
    switch (quorilError) {
    case QUORIL_ERR_WRONG_PASSWORD:
    case QUORIL_ERR_AUTH_FAILED:
    case QUORIL_ERR_BAD_CREDENTIALS:
        return DH_ERR_PASSWORD;
    case QUORIL_ERR_NO_SUCH_USER:
        return DH_ERR_NO_SUCH_USER;
    case QUORIL_ERR_NO_RIGHT:
        return DH_ERR_NO_RIGHT;
    case QUORIL_ERR_USER_LOCKED:
        return DH_ERR_USER_LOCKED;
    case QUORIL_ERR_BLACK_LIST:
        return DH_ERR_BLACK_LIST;
    case QUORIL_ERR_CONNECT_FAILED:
        return DH_ERR_CONNECT;
    case QUORIL_ERR_NOT_CONNECTED:
        return DH_ERR_NETWORK;
    case QUORIL_ERR_TIMEOUT:
        return DH_ERR_TIMEOUT;
    case QUORIL_ERR_INVALID_ARGUMENT:
        return DH_ERR_PARAMETER;
    case QUORIL_ERR_PROTOCOL:
    case QUORIL_ERR_MESSAGE_TOO_LONG:
        return DH_ERR_PROTOCOL;
    case QUORIL_ERR_DEVICE_NO_RESOURCE:
        return DH_ERR_NO_RECORD;
    case QUORIL_ERR_DEVICE_NO_SUPPORT:
    case QUORIL_ERR_DEVICE_NO_COMMAND:
        return DH_ERR_NOT_SUPPORTED;
    default:
        return DH_ERR_DEVICE;
    }
}

// 0 with the last error set.
int Fail(int error)
{
    // The 0 returned serves as a failed result and as an invalid handle alike, so callers can
    // write `return Fail(...)` in either case.
    t_lastError = error;
    return 0;
}

// 1, or 0 with the last error of the Quoril result.
int Bool(int quorilResult)
{
    // Success clears the last error too, so an older failure on this thread is not mistaken for
    // the outcome of this call.
    if (quorilResult == 0) {
        t_lastError = DH_ERR_NONE;
        return 1;
    }
    return Fail(ErrorOf(quorilResult));
}

// Finds the session of a login. On null the last error is set already, so callers just return 0.
// The shared pointer keeps the session object alive for the whole call, even if another thread
// logs out meanwhile.
std::shared_ptr<CQuorilSession> LoggedIn(int loginHandle)
{
    {
        // Looked at before the handle, so that after DH_Cleanup callers learn that the SDK is not
        // initialised, not that their handle is bad. The block ends the lock before the table is
        // asked.
        std::lock_guard<std::mutex> lock(Lib().mutex);
        if (!Lib().initialised) {
            Fail(DH_ERR_NOT_INITIALISED);
            return nullptr;
        }
    }
    std::shared_ptr<CQuorilSession> session = Lib().table.Login(loginHandle);
    if (!session)
        Fail(DH_ERR_INVALID_HANDLE);
    return session;
}

// Given to each login in place of the caller's own callback, which is looked up only when a
// connection is lost. A later DH_Init therefore also changes it for existing logins, and after
// DH_Cleanup nobody is called.
void OnLost(int loginHandle)
{
    DhDisconnectCallback callback;
    void* user;
    {
        // Callback and user pointer are read together under the lock, so they belong to the same
        // DH_Init. The call itself comes after the release: a callback that used this SDK would
        // otherwise block on the mutex.
        std::lock_guard<std::mutex> lock(Lib().mutex);
        callback = Lib().onDisconnect;
        user = Lib().disconnectUser;
    }
    if (callback)
        callback(loginHandle, "", 0, user);
}

// A null pointer is refused as well, so callers may dereference the time afterwards. The fields
// are checked one by one, not as a calendar date. The limits also ensure that the later casts to
// signed values change nothing.
bool ValidTime(const DhTime* time)
{
    return time && time->year >= 1970 && time->year <= 9999 && time->month >= 1 && time->month <= 12 && time->day >= 1
        && time->day <= 31 && time->hour <= 23 && time->minute <= 59 && time->second <= 59;
}

// Expects a time that passed ValidTime.
QuorilTime6 ToTime6(const DhTime& time)
{
    return QuorilTime6{static_cast<int32_t>(time.year),   static_cast<int32_t>(time.month),
                       static_cast<int32_t>(time.day),    static_cast<int32_t>(time.hour),
                       static_cast<int32_t>(time.minute), static_cast<int32_t>(time.second)};
}

// The eight-value form has one more value after the day and one after the second; both are sent as
// 0, and FromTime8 leaves them out on the way back.
QuorilTime8 ToTime8(const DhTime& time)
{
    return QuorilTime8{
        static_cast<int32_t>(time.year), static_cast<int32_t>(time.month),  static_cast<int32_t>(time.day),    0,
        static_cast<int32_t>(time.hour), static_cast<int32_t>(time.minute), static_cast<int32_t>(time.second), 0};
}

// Negative values from the device become 0, since -1 would otherwise turn into 4294967295. Nothing
// else is checked: a record with month 0 is still reported, but DH_DownloadByRecordFile refuses it
// later through ValidTime.
DhTime FromTime8(const QuorilTime8& time)
{
    auto value = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v); };
    return DhTime{value(time.year), value(time.month),  value(time.day),
                  value(time.hour), value(time.minute), value(time.second)};
}

// Shared by the file query and playback by time. Both times must have passed ValidTime.
QuorilTimeCondition Condition(int channel, int fileType, const DhTime& begin, const DhTime& end)
{
    QuorilTimeCondition condition;
    // The structure goes onto the wire byte for byte, so whatever is not set below has to be zero
    // and not leftover stack contents.
    std::memset(&condition, 0, sizeof condition);
    condition.channel = channel;
    condition.fileType = fileType;
    condition.begin = ToTime6(begin);
    condition.end = ToTime6(end);
    return condition;
}

// The maker's device tells what started a file by a tag in its name: "[A]" an alarm input,
// "[M]" motion, "[H]" a manual start, anything else a regular recording.
uint8_t RecordTypeOfName(const char* name, std::size_t length)
{
    // A name may fill its whole field without a terminator, so the length limits the read.
    const std::string text(name, strnlen(name, length));
    if (text.find("[A]") != std::string::npos)
        return DH_RECORD_ALARM;
    // The order decides when a name carries more than one tag: with "[A]" and "[M]" it counts as
    // an alarm.
    if (text.find("[M]") != std::string::npos)
        return DH_RECORD_MOTION;
    if (text.find("[H]") != std::string::npos)
        return DH_RECORD_MANUAL;
    return DH_RECORD_REGULAR;
}

// The device's file record of the maker's layout as this SDK reports it.
DhRecordFile FromFileRecord(const QuorilFileRecord& record)
{
    DhRecordFile file;
    // Fields the device's record gives no value for, such as the frame count, are reported as 0.
    std::memset(&file, 0, sizeof file);
    file.channel = static_cast<uint32_t>(record.channel < 0 ? 0 : record.channel);
    // At most 123 of the 124 bytes are filled, which leaves room for the terminator set next.
    std::memcpy(file.fileName, record.fileName, std::min(sizeof file.fileName - 1, sizeof record.fileName));
    file.fileName[sizeof file.fileName - 1] = 0;
    file.size = static_cast<uint32_t>(record.fileSize < 0 ? 0 : record.fileSize);
    file.begin = FromTime8(record.begin);
    file.end = FromTime8(record.end);
    // The device's own value tells where the file lies: drive and cluster.
    file.driveNo = static_cast<uint32_t>(record.deviceValue >> 32);
    // For example 0x0000000300000010 gives drive 3 and cluster 16. DH_DownloadByRecordFile joins
    // the two again, so callers must hand them back unchanged.
    file.startCluster = static_cast<uint32_t>(record.deviceValue & 0xffffffff);
    // Reads the device's own name and not the copy, so a tag counts even where the copy had to be
    // cut.
    file.recordType = RecordTypeOfName(record.fileName, sizeof record.fileName);
    return file;
}

// Starts a playback or a download and returns its handle, or 0 with the last error set. The caller
// fills in the kind and the callbacks beforehand, unlike live play, where the data callback is set
// once the handle exists.
int OpenTransfer(int loginHandle, CQuorilSession::Channel channel, uint16_t type, const Bytes& what)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(loginHandle);
    if (!session)
        return 0;
    int handle = 0;
    const int result =
        Lib().table.OpenChannel(session, std::move(channel), type, what, AnswerWait(), handle, nullptr, true);
    if (result != 0)
        return Fail(ErrorOf(result));
    t_lastError = DH_ERR_NONE;
    return handle;
}

// Common path of pause, resume and seek. The lookup asks for a playback channel and fills in
// `channel`, because the device knows the playback by its wire id and not by the caller's handle.
int Control(int playHandle, int action, int value)
{
    CQuorilSession::Channel channel;
    std::shared_ptr<CQuorilSession> session =
        Lib().table.ChannelSession(playHandle, CQuorilSession::ChannelKind::Playback, channel);
    if (!session)
        return Fail(DH_ERR_INVALID_HANDLE);
    return Bool(session->Request(kPlayControl, CWireWriter().U32(channel.wireId).I32(action).I32(value).I32(0).Take(),
                                 AnswerWait()));
}

// The kind must match the handle's use, and the stop message depends on it: live play ends with
// kStreamStop, playback and download with kPlayStop.
int Stop(int handle, CQuorilSession::ChannelKind kind, uint16_t stopType)
{
    if (handle <= 0 || !Lib().table.CloseChannel(handle, kind, stopType))
        return Fail(DH_ERR_INVALID_HANDLE);
    t_lastError = DH_ERR_NONE;
    return 1;
}

} // namespace

extern "C" {

// May be called again: it replaces the callback and its user pointer and leaves settings and
// logins as they are.
int DH_Init(DhDisconnectCallback onDisconnect, void* user)
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Lib().initialised = true;
    Lib().onDisconnect = onDisconnect;
    Lib().disconnectUser = user;
    return 1;
}

// Waits, tries and search targets are not reset, so they still apply after another DH_Init.
void DH_Cleanup(void)
{
    std::vector<std::shared_ptr<CQuorilSession>> sessions;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        Lib().initialised = false;
        Lib().onDisconnect = nullptr;
        Lib().disconnectUser = nullptr;
        // The sessions are taken out under the lock but closed after it. OnLost needs the same
        // mutex, so a close that had to wait for a thread reporting a loss would never end if the
        // lock were still held.
        sessions = Lib().table.TakeAll();
    }
    for (auto& session : sessions)
        session->Close(true);
}

void DH_SetConnectTime(int waitMs, int tries)
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    // A value out of range brings back the default, not the previous setting: 0 or 600001 gives
    // 5000 ms, and 0 tries gives 1. Logins already running keep the values they copied.
    Lib().connectWaitMs = waitMs > 0 && waitMs <= 600000 ? waitMs : kDefaultWaitMs;
    Lib().connectTries = tries > 0 && tries <= 100 ? tries : 1;
}

void DH_SetNetworkParam(const DhNetParam* param)
{
    if (!param)
        return;
    std::lock_guard<std::mutex> lock(Lib().mutex);
    // Unlike in DH_SetConnectTime, a value out of range leaves the current wait as it is.
    if (param->waitMs > 0 && param->waitMs <= 600000)
        Lib().answerWaitMs = param->waitMs;
}

void DH_SetAutoReconnect(DhReconnectCallback, void*)
{
    // Lost logins are reported and logged in again by the caller; the SDK reconnects nothing.
}

// Must be called on the thread whose call failed. Reading does not clear the value.
int DH_GetLastError(void)
{
    return t_lastError;
}

int DH_Login(const char* address, uint16_t port, const char* userName, const char* password, DhDeviceInfo* info,
             int* error)
{
    // Reports a failure both ways, through the optional `error` and as the thread's last error, so
    // the two agree.
    auto failed = [error](int code) {
        if (error)
            *error = code;
        return Fail(code);
    };
    int waitMs;
    int tries;
    {
        // The settings are copied so that connecting, which can take several tries of several
        // seconds, runs without the lock.
        std::lock_guard<std::mutex> lock(Lib().mutex);
        if (!Lib().initialised)
            return failed(DH_ERR_NOT_INITIALISED);
        waitMs = Lib().connectWaitMs;
        tries = Lib().connectTries;
    }
    if (!address || !*address || !userName || !password || port == 0)
        return failed(DH_ERR_PARAMETER);
    QuorilDeviceInfo received;
    int login = 0;
    const int result = Lib().table.Login(address, port, userName, password, waitMs, tries, kDhNetMagic,
                                         kKeepAliveSeconds, &OnLost, received, login);
    if (result != 0)
        return failed(ErrorOf(result));
    // `info` is optional and is written only after a successful login.
    if (info) {
        // Also supplies the serial number's terminator: only 47 of its 48 bytes are copied below.
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->serialNumber, received.serialNumber, sizeof info->serialNumber - 1);
        info->alarmOutputs = CSessionTable::CountByte(received.alarmOutputs);
        info->alarmInputs = CSessionTable::CountByte(received.alarmInputs);
        info->deviceKind = CSessionTable::CountByte(received.deviceType);
        info->analogChannels = CSessionTable::CountByte(received.analogChannels);
    }
    if (error)
        *error = 0;
    t_lastError = DH_ERR_NONE;
    return login;
}

// The login leaves the table before its session is closed, so a second logout with the same handle
// finds nothing and fails with DH_ERR_INVALID_HANDLE.
int DH_Logout(int loginHandle)
{
    std::shared_ptr<CQuorilSession> session = Lib().table.TakeLogin(loginHandle);
    if (!session)
        return Fail(DH_ERR_INVALID_HANDLE);
    session->Close(true);
    t_lastError = DH_ERR_NONE;
    return 1;
}

int DH_StartListen(int loginHandle)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(loginHandle);
    if (!session)
        return 0;
    // Starting and stopping use the same message; the byte is 1 here and 0 in DH_StopListen.
    return Bool(session->Request(kAlarmListen, CWireWriter().U8(1).Take(), AnswerWait()));
}

int DH_StopListen(int loginHandle)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(loginHandle);
    if (!session)
        return 0;
    return Bool(session->Request(kAlarmListen, CWireWriter().U8(0).Take(), AnswerWait()));
}

// Draws nothing: the window argument is ignored, and frames reach the caller through
// DH_SetRealDataCallback.
int DH_RealPlay(int loginHandle, int channel, uint64_t, int playKind)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(loginHandle);
    if (!session)
        return 0;
    if (channel < 0 || (playKind != DH_PLAY_MAIN && playKind != DH_PLAY_MAIN_STREAM && playKind != DH_PLAY_SUB_STREAM))
        return Fail(DH_ERR_PARAMETER);
    CQuorilSession::Channel live;
    live.kind = CQuorilSession::ChannelKind::Live;
    int handle = 0;
    // DH_PLAY_MAIN (0) and DH_PLAY_MAIN_STREAM (2) both ask for stream 0, DH_PLAY_SUB_STREAM (3)
    // for stream 1.
    const int stream = playKind == DH_PLAY_SUB_STREAM ? 1 : 0;
    const int result = Lib().table.OpenChannel(session, live, kStreamStart,
                                               CWireWriter().I32(channel).I32(stream).Take(), AnswerWait(), handle);
    // The arguments were checked above, so an invalid argument reported here is taken to mean that
    // the channel can't be opened.
    if (result != 0)
        return Fail(result == QUORIL_ERR_INVALID_ARGUMENT ? DH_ERR_OPEN_CHANNEL : ErrorOf(result));
    t_lastError = DH_ERR_NONE;
    return handle;
}

int DH_SetRealDataCallback(int playHandle, DhDataCallback onData, void* user)
{
    CQuorilSession::Channel channel;
    std::shared_ptr<CQuorilSession> session =
        Lib().table.ChannelSession(playHandle, CQuorilSession::ChannelKind::Live, channel);
    // The channel may be closed between the lookup and this call; that gives the same error as an
    // unknown handle.
    if (!session || !session->SetDataCallback(playHandle, onData, user))
        return Fail(DH_ERR_INVALID_HANDLE);
    t_lastError = DH_ERR_NONE;
    return 1;
}

int DH_StopRealPlay(int playHandle)
{
    return Stop(playHandle, CQuorilSession::ChannelKind::Live, kStreamStop);
}

int DH_MakeKeyFrame(int loginHandle, int channel, int subStream)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(loginHandle);
    if (!session)
        return 0;
    return Bool(session->Request(kKeyFrame, CWireWriter().I32(channel).I32(subStream ? 1 : 0).Take(), AnswerWait()));
}

int DH_PtzControl(int loginHandle, int channel, int command, int value, int stop)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(loginHandle);
    if (!session)
        return 0;
    // Channel, command and value go out as given; any nonzero `stop` is sent as 1.
    return Bool(session->Request(
        kPtz, CWireWriter().I32(channel).I32(command).I32(value).I32(0).I32(0).I32(stop ? 1 : 0).U8(0).Take(),
        AnswerWait()));
}

int DH_SetDeviceTime(int loginHandle, const DhTime* time)
{
    if (!ValidTime(time))
        return Fail(DH_ERR_PARAMETER);
    std::shared_ptr<CQuorilSession> session = LoggedIn(loginHandle);
    if (!session)
        return 0;
    const QuorilClock clock = ToTime8(*time);
    return Bool(session->Request(kSetTime, CWireWriter().Raw(&clock, sizeof clock).Take(), AnswerWait()));
}

int DH_RebootDevice(int loginHandle)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(loginHandle);
    if (!session)
        return 0;
    return Bool(session->Request(kReboot, {}, AnswerWait()));
}

int DH_QueryRecordFile(int loginHandle, int channel, int fileType, const DhTime* begin, const DhTime* end, const char*,
                       DhRecordFile* buffer, int bufferSize, int* found, int waitMs, int)
{
    // Cleared before anything can fail, so a caller who looks only at the count sees no files.
    if (found)
        *found = 0;
    // Whole records only: 400 bytes hold two of 196. The size is cast to int to keep the division
    // signed; a negative bufferSize then gives no positive capacity, where an unsigned division
    // would give a huge one.
    const int capacity = bufferSize / static_cast<int>(sizeof(DhRecordFile));
    if (!buffer || !found || capacity <= 0 || channel < 0 || !ValidTime(begin) || !ValidTime(end))
        return Fail(DH_ERR_PARAMETER);
    std::shared_ptr<CQuorilSession> session = LoggedIn(loginHandle);
    if (!session)
        return 0;
    const QuorilTimeCondition condition = Condition(channel, fileType, *begin, *end);
    Bytes reply;
    // The device is told how many records fit. A positive waitMs replaces the general answer wait
    // for this query.
    const int result = session->Request(
        kFindFile, CWireWriter().Raw(&condition, sizeof condition).U32(static_cast<uint32_t>(capacity)).Take(),
        waitMs > 0 ? waitMs : AnswerWait(), &reply);
    if (result != 0)
        return Fail(ErrorOf(result));
    CWireReader reader(reply);
    const uint32_t count = reader.U32();
    // Checked before anything is written: the count must fit the caller's buffer, and the rest of
    // the reply must be exactly that many records. With a count of 2, one byte more or less is a
    // protocol error.
    if (!reader.Ok() || count > static_cast<uint32_t>(capacity)
        || reader.Remaining() != count * sizeof(QuorilFileRecord))
        return Fail(DH_ERR_PROTOCOL);
    for (uint32_t i = 0; i < count; ++i) {
        QuorilFileRecord record;
        reader.Raw(&record, sizeof record);
        buffer[i] = FromFileRecord(record);
    }
    *found = static_cast<int>(count);
    t_lastError = DH_ERR_NONE;
    return 1;
}

int DH_PlayBackByTime(int loginHandle, int channel, const DhTime* begin, const DhTime* end, const char*,
                      DhPosCallback onPos, void* posUser, DhDataCallback onData, void* dataUser)
{
    if (channel < 0 || !ValidTime(begin) || !ValidTime(end))
        return Fail(DH_ERR_PARAMETER);
    CQuorilSession::Channel play;
    play.kind = CQuorilSession::ChannelKind::Playback;
    play.onData = onData;
    play.dataUser = dataUser;
    play.onPos = onPos;
    play.posUser = posUser;
    // File type 0 here, whereas DH_QueryRecordFile passes on the caller's choice.
    const QuorilTimeCondition condition = Condition(channel, 0, *begin, *end);
    return OpenTransfer(loginHandle, play, kPlayByTime, CWireWriter().Raw(&condition, sizeof condition).U8(0).Take());
}

int DH_PausePlayBack(int playHandle, int pause)
{
    return Control(playHandle, pause ? QUORIL_PLAY_PAUSE : QUORIL_PLAY_RESUME, 0);
}

int DH_SeekPlayBack(int playHandle, uint32_t position, uint32_t)
{
    // Limited while still unsigned: 1200 becomes 1000, and a value above the int range can't turn
    // negative in the cast.
    return Control(playHandle, QUORIL_PLAY_SEEK, static_cast<int>(position > 1000 ? 1000 : position));
}

int DH_StopPlayBack(int playHandle)
{
    return Stop(playHandle, CQuorilSession::ChannelKind::Playback, kPlayStop);
}

int DH_DownloadByRecordFile(int loginHandle, const DhRecordFile* file, const char* path, DhPosCallback onPos,
                            void* user)
{
    if (!file || !path || !*path || !ValidTime(&file->begin) || !ValidTime(&file->end))
        return Fail(DH_ERR_PARAMETER);
    // Asked before the file is opened, because "wb" empties an existing file and a bad login
    // handle should not cost the caller that. OpenTransfer looks the login up again, since it may
    // have gone in between.
    if (!LoggedIn(loginHandle))
        return 0;
    // The device finds the file by channel and times; the name is left out.
    QuorilFileRecord record;
    std::memset(&record, 0, sizeof record);
    record.channel = static_cast<int32_t>(file->channel);
    record.fileSize = static_cast<int32_t>(file->size);
    record.begin = ToTime8(file->begin);
    record.end = ToTime8(file->end);
    // Widened before the shift, as a 32-bit value can't be shifted by 32. Drive 3 and cluster 16
    // give 0x0000000300000010, the value FromFileRecord took apart.
    record.deviceValue = static_cast<int64_t>(uint64_t(file->driveNo) << 32 | file->startCluster);
    CQuorilSession::Channel download;
    download.kind = CQuorilSession::ChannelKind::Download;
    download.onPos = onPos;
    download.posUser = user;
    download.file = std::fopen(path, "wb");
    download.path = path;
    if (!download.file)
        return Fail(DH_ERR_LOCAL_WRITE);
    const int handle =
        OpenTransfer(loginHandle, download, kPlayByName, CWireWriter().Raw(&record, sizeof record).U8(1).Take());
    // The reason is saved first and set again at the end, so the caller learns why the transfer
    // failed, whatever the removal does.
    if (!handle) {
        // Nothing came: no empty file is left behind that looks like a download.
        const int reason = t_lastError;
        std::remove(path);
        Fail(reason);
    }
    return handle;
}

int DH_StopDownload(int downloadHandle)
{
    return Stop(downloadHandle, CQuorilSession::ChannelKind::Download, kPlayStop);
}

void DH_SetSearchTarget(const char* address, int port)
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    // There is at most one target of the caller's. A null or empty address leaves the list empty,
    // which makes DH_SearchDevices use its defaults.
    Lib().searchTargets.clear();
    if (address && *address)
        Lib().searchTargets.emplace_back(address, port > 0 ? port : kDhSearchPort);
}

int DH_SearchDevices(char* buffer, int bufferSize, int* returned, int waitMs, int)
{
    if (returned)
        *returned = 0;
    // There must be room for at least one record. The cast keeps the comparison signed, so a
    // negative size is refused too.
    if (!buffer || !returned || bufferSize < static_cast<int>(sizeof(DhLanRecord)))
        return Fail(DH_ERR_PARAMETER);
    std::vector<std::pair<std::string, int>> targets;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        targets = Lib().searchTargets;
    }
    // Fills only this call's copy; the stored list stays empty.
    if (targets.empty())
        targets = {{"255.255.255.255", kDhSearchPort}, {"127.0.0.1", kDhSearchPort}};
    // Rounds down: a buffer of 400 bytes takes two records of 156, so *returned is at most 312.
    const size_t capacity = static_cast<size_t>(bufferSize) / sizeof(DhLanRecord);
    size_t count = 0;
    const int result = CQuorilLanSearch(targets).SearchAnswers(
        waitMs > 0 ? waitMs : 1, kDhNetMagic, [&](const unsigned char* fields, size_t size) {
            // Answers of another size are ignored, and those beyond the capacity are dropped
            // without making the search fail.
            if (count >= capacity || size != sizeof(DhLanRecord))
                return;
            DhLanRecord record;
            std::memcpy(&record, fields, sizeof record);
            // Texts from the network are terminated before anyone reads them.
            record.address[sizeof record.address - 1] = 0;
            record.mask[sizeof record.mask - 1] = 0;
            record.gateway[sizeof record.gateway - 1] = 0;
            record.mac[sizeof record.mac - 1] = 0;
            record.deviceType[sizeof record.deviceType - 1] = 0;
            // Copied as bytes because a char buffer need not be aligned for the record.
            std::memcpy(buffer + count * sizeof record, &record, sizeof record);
            ++count;
        });
    // *returned is still 0 here, even if some records were already copied into the buffer.
    if (result != 0)
        return Fail(ErrorOf(result));
    *returned = static_cast<int>(count * sizeof(DhLanRecord));
    // A search that nobody answered is a success with *returned at 0.
    t_lastError = DH_ERR_NONE;
    return 1;
}

} // extern "C"
