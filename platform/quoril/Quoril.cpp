// The exported functions: argument checks, the request each one makes, and the
// per-thread last error.
#include "Quoril.h"

#include "CQuorilLanSearch.h"
#include "CQuorilLibrary.h"
#include "CQuorilSession.h"
#include "CQuorilUpgrade.h"
#include "CWireReader.h"
#include "CWireWriter.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

using namespace quoril;
using namespace quoril::wire;

namespace {

// Kept per thread, so a failure on one thread does not overwrite the reason another is about to
// fetch with Quoril_GetLastError.
thread_local int t_lastError = 0;
// The connect time a thread set applies to that thread's own logins: logins of several devices
// run side by side, and a cloud login's long wait must not stretch an address login started
// on another thread. A thread that never set one uses the last value set anywhere.
thread_local std::optional<std::pair<int, int>> t_connectTime;

constexpr int kDefaultWaitMs = 5000;
constexpr size_t kDeviceLogEntrySize = 160;
constexpr size_t kDeviceLogEntries = 128;
constexpr size_t kDeviceLogQuerySize = 72;
// The 4-byte count and 128 entries of 160 bytes make 20484 bytes, the smallest page
// Quoril_FindDeviceLog accepts.
constexpr size_t kDeviceLogPageSize = 4 + kDeviceLogEntries * kDeviceLogEntrySize;

// Records the reason and returns it; a failure always carries a negative code.
int Fail(int error)
{
    // A code of 0 or above, such as 3, is stored as QUORIL_ERR_DEVICE_FAILED; passed on as it is,
    // it could be taken for success or for a handle.
    t_lastError = error < 0 ? error : QUORIL_ERR_DEVICE_FAILED;
    return t_lastError;
}

// 1 on success, else the (negative) error, remembered as the last error.
int Result(int result)
{
    if (result == 0) {
        t_lastError = 0;
        return 1;
    }
    return Fail(result);
}

// A handle, or 0 with the last error set.
int HandleOrZero(int error)
{
    Fail(error);
    return 0;
}

CQuorilLibrary& Library()
{
    return CQuorilLibrary::Instance();
}

// Hands back shared ownership, so the session object outlives a logout on another thread while a
// request is still running on it. The reason goes into `error` alone; the caller turns it into the
// last error through Fail, Result or HandleOrZero.
std::shared_ptr<CQuorilSession> LiveSession(int loginHandle, int& error)
{
    error = 0;
    if (!Library().Initialised()) {
        error = QUORIL_ERR_NOT_INITIALISED;
        return nullptr;
    }
    std::shared_ptr<CQuorilSession> session = Library().Session(loginHandle);
    // A session that is found but no longer alive is reported just like an unknown handle.
    if (!session || !session->IsAlive()) {
        error = QUORIL_ERR_NOT_CONNECTED;
        return nullptr;
    }
    return session;
}

// Zero and negative waits mean the default: 0 or -1 gives 5000 ms, while 200 stays 200.
int WaitOrDefault(int waitMs)
{
    return waitMs > 0 ? waitMs : kDefaultWaitMs;
}

// Sends one request on the login's session and waits for its answer; 0 or the (negative)
// reason, not yet remembered as the last error. `reply`, when given, receives the answer's body.
int Ask(int loginHandle, uint16_t type, const Bytes& request, int waitMs, Bytes* reply = nullptr)
{
    int error;
    std::shared_ptr<CQuorilSession> session = LiveSession(loginHandle, error);
    if (!session)
        return error;
    return session->Request(type, request, waitMs, reply);
}

// A block the device answered, copied into the caller's buffer of `size` bytes; a block that
// does not fit is a protocol fault and nothing is copied.
int CopyBlock(const Bytes& block, void* buffer, int size)
{
    // The cast needs a `size` that is not negative; both callers refuse 0 and below before they
    // ask the device.
    if (block.size() > static_cast<size_t>(size))
        return QUORIL_ERR_PROTOCOL;
    if (!block.empty())
        std::memcpy(buffer, block.data(), block.size());
    return 0;
}

// Reads the count in front of a list of fixed-size entries and checks that exactly that many
// entries, and no more than `maxCount`, follow; the entries are then reader.Rest().
bool ReadCountedEntries(CWireReader& reader, uint32_t maxCount, size_t entrySize, uint32_t& count)
{
    count = reader.U32();
    // The limit is tested before the product is formed, which keeps the product small. With
    // 160-byte entries a count of 2 passes if exactly 320 bytes remain, while 319 or 321 fail; a
    // count of 0 passes with nothing behind it.
    return reader.Ok() && count <= maxCount && reader.Remaining() == count * entrySize;
}

// The session and record of an open channel of the given kind, or null.
std::shared_ptr<CQuorilSession> ChannelSession(int handle, CQuorilSession::ChannelKind kind,
                                               CQuorilSession::Channel& channel)
{
    std::shared_ptr<CQuorilSession> session = Library().SessionOfHandle(handle);
    // The kind test stops a handle of one sort being used as another: a talk handle given to
    // Quoril_StopPlayBack ends here with null. `channel` may have been written even then, so it
    // counts only with a non-null return.
    if (!session || !session->FindChannel(handle, channel) || channel.kind != kind)
        return nullptr;
    return session;
}

CQuorilSession::Channel PlaybackChannel(QuorilDataCallback onData, void* dataUser, QuorilPosCallback onPos,
                                        void* posUser)
{
    CQuorilSession::Channel play;
    play.kind = CQuorilSession::ChannelKind::Playback;
    play.onData = onData;
    play.dataUser = dataUser;
    play.onPos = onPos;
    play.posUser = posUser;
    return play;
}

// Starts a stream, playback, download or talk whose pushes go to `channel`.
// `announcesTotal`: the reply starts with the size of what follows; it is taken on the reader
// thread before the first data message, so no progress report goes out without it.
int OpenChannel(const std::shared_ptr<CQuorilSession>& session, CQuorilSession::Channel channel, uint16_t type,
                Bytes request, Bytes* reply, bool announcesTotal = false)
{
    channel.handle = Library().NewHandle();
    // One number serves both as the caller's handle and as the id the device is given. It leads
    // the payload, in front of the request's own fields.
    channel.wireId = static_cast<uint32_t>(channel.handle);
    CWireWriter payload;
    payload.U32(channel.wireId).Raw(request);
    // Added before the request leaves, because data can follow right behind the answer and would
    // otherwise find no channel.
    session->AddChannel(channel);
    CQuorilSession::AnswerHook onAnswer;
    if (announcesTotal) {
        // A plain pointer is enough, since `session` is held for the length of the Request call,
        // and it gives the hook no ownership of the session it is handed to.
        CQuorilSession* raw = session.get();
        const int handle = channel.handle;
        onAnswer = [raw, handle](const Bytes& fields) {
            CWireReader reader(fields);
            const uint32_t total = reader.U32();
            if (reader.Ok())
                raw->SetChannelTotal(handle, total);
        };
    }
    const int result = session->Request(type, payload.Take(), kDefaultWaitMs, reply, std::move(onAnswer));
    if (result != 0) {
        // A request that was refused or got no answer must not leave its channel behind. The
        // removal also closes a download's file, which TransferRecord relies on.
        session->RemoveChannel(channel.handle);
        return HandleOrZero(result);
    }
    // Only an accepted channel gets its handle bound to the session; the stop and control
    // functions find the session through this binding.
    Library().BindHandle(channel.handle, session);
    t_lastError = 0;
    return channel.handle;
}

// Ends a channel: no callback for it runs once this returns.
int CloseChannel(int handle, CQuorilSession::ChannelKind kind, uint16_t stopType)
{
    if (handle <= 0)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    CQuorilSession::Channel channel;
    std::shared_ptr<CQuorilSession> session = ChannelSession(handle, kind, channel);
    if (!session)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    // The lookup filled a local `channel`, so the wire id is still at hand for the stop message
    // after the session has dropped its record.
    session->RemoveChannel(handle);
    Library().UnbindHandle(handle);
    // The device stops on its own time; anything it still sends finds no receiver.
    session->Send(stopType, CWireWriter().U32(channel.wireId).Take());
    return Result(0);
}

// Common path of playback and download: opens the channel, then checks the rest of the reply. It
// takes over `channel.file`: when it fails, the file is closed here if there is no session, and
// otherwise together with the channel, so the caller must not close it again. `nameOut`, when
// given, receives the name the device reports for a request by time.
int TransferRecord(int loginHandle, const Bytes& what, uint16_t type, CQuorilSession::Channel channel,
                   QuorilTimeCondition* nameOut)
{
    int error;
    std::shared_ptr<CQuorilSession> session = LiveSession(loginHandle, error);
    if (!session) {
        // The channel has not been added to a session yet, so nothing else would close the file.
        if (channel.file)
            std::fclose(channel.file);
        return HandleOrZero(error);
    }
    Bytes reply;
    const int handle = OpenChannel(session, channel, type, what, &reply, true);
    if (!handle)
        return 0; // the session closed the file with the channel
    CWireReader reader(reply);
    reader.U32(); // the size: taken into the channel on the reader thread as the reply arrived
    std::string name;
    // The reply to a request by time also names the recording. The name is read even when
    // `nameOut` is null, so a malformed reply is refused either way; sizeof looks at the type only
    // and does not follow the pointer. The limit leaves one byte for the terminator.
    if (type == kPlayByTime)
        name = reader.Text(sizeof nameOut->fileName - 1);
    if (!reader.Ok()) {
        // This has to come before the error is set, because a successful CloseChannel clears the
        // last error.
        CloseChannel(handle, channel.kind, kPlayStop);
        return HandleOrZero(QUORIL_ERR_PROTOCOL);
    }
    if (nameOut) {
        // Cleared first, so a shorter name leaves no tail of the old one; with the length limit
        // above, the last byte stays 0 and ends the text.
        std::memset(nameOut->fileName, 0, sizeof nameOut->fileName);
        std::memcpy(nameOut->fileName, name.data(), name.size());
    }
    return handle;
}

} // namespace

extern "C" {

int Quoril_Init(QuorilDisconnectCallback onDisconnect, void* user)
{
    Library().Init(onDisconnect, user);
    return 1;
}

void Quoril_Cleanup(void)
{
    Library().Cleanup();
}

int Quoril_GetLastError(void)
{
    // Reading does not reset the code; it stays until a later call on this thread sets or clears
    // it.
    return t_lastError;
}

void Quoril_SetConnectTime(int waitMs, int tries)
{
    Library().SetConnectTime(waitMs, tries);
    // Read back from the library instead of built from the arguments, so the thread's copy has the
    // form the library itself keeps.
    t_connectTime = Library().ConnectTime();
}

int Quoril_SetMessageCallback(QuorilMessageCallback onMessage, void* user)
{
    Library().SetMessageCallback(onMessage, user);
    return 1;
}

void Quoril_SetSubDisconnectCallback(QuorilSubDisconnectCallback onSubDisconnect, void* user)
{
    Library().SetSubDisconnectCallback(onSubDisconnect, user);
}

void Quoril_SetSearchTarget(const char* address, int port)
{
    Library().SetSearchTarget(address, port);
}

void Quoril_SetKeepAlive(int seconds)
{
    Library().SetKeepAlive(seconds);
}

void Quoril_SetUpgradeStallTime(int seconds)
{
    Library().SetUpgradeStallTime(seconds);
}

int Quoril_Login(const char* address, uint16_t port, const char* userName, const char* password, QuorilDeviceInfo* info,
                 int* error, int loginMode)
{
    // Ends a failed login: the last error and, when asked for, the caller's `error` get the same
    // code as Fail adjusted it, and the 0 is what Quoril_Login returns in place of a handle.
    auto failed = [&](int code) {
        if (error)
            *error = Fail(code);
        else
            Fail(code);
        return 0;
    };
    if (!Library().Initialised())
        return failed(QUORIL_ERR_NOT_INITIALISED);
    if (!address || !userName || !password)
        return failed(QUORIL_ERR_INVALID_ARGUMENT);
    // Cloud and UUID logins need the maker's cloud relay, which this SDK has no route to.
    if (loginMode == QUORIL_LOGIN_CLOUD || loginMode == QUORIL_LOGIN_UUID)
        return failed(QUORIL_ERR_NOT_SUPPORTED);
    // The thread's own setting wins; the library-wide value is used only by a thread that has
    // none.
    const auto [waitMs, tries] = t_connectTime ? *t_connectTime : Library().ConnectTime();
    std::shared_ptr<CQuorilSession> session;
    // Received into a local block, so a login that fails leaves the caller's `info` untouched.
    QuorilDeviceInfo received{};
    const int result = CQuorilSession::Open(address, port, userName, password, waitMs, tries, &received, session);
    if (result != 0)
        return failed(result);
    if (info)
        *info = received;
    if (error)
        *error = 0;
    t_lastError = 0;
    // From here on the session can be reached by its handle, which is how LiveSession finds it for
    // the later calls.
    return Library().AddSession(session);
}

int Quoril_Logout(int loginHandle)
{
    // Taken out of the library before it is closed, so a second logout with the same handle finds
    // nothing and reports not connected. Unlike LiveSession this does not test IsAlive, so a
    // session that has dropped but is still held can be logged out too.
    std::shared_ptr<CQuorilSession> session = Library().TakeSession(loginHandle);
    if (!session)
        return Fail(QUORIL_ERR_NOT_CONNECTED);
    session->Close(true);
    return Result(0);
}

int Quoril_StartAlarmListen(int loginHandle)
{
    int error;
    std::shared_ptr<CQuorilSession> session = LiveSession(loginHandle, error);
    if (!session)
        return Fail(error);
    // Switched on before the device is asked, so the session is already listening if an alarm
    // comes right behind the answer. A failed request switches it off again.
    session->SetAlarmListen(true);
    const int result = session->Request(kAlarmListen, CWireWriter().U8(1).Take(), kDefaultWaitMs);
    if (result != 0)
        session->SetAlarmListen(false);
    return Result(result);
}

int Quoril_StopAlarmListen(int loginHandle)
{
    int error;
    std::shared_ptr<CQuorilSession> session = LiveSession(loginHandle, error);
    if (!session)
        return Fail(error);
    // Local listening ends first and stays off even when the request below fails.
    session->SetAlarmListen(false);
    return Result(session->Request(kAlarmListen, CWireWriter().U8(0).Take(), kDefaultWaitMs));
}

int Quoril_RealPlay(int loginHandle, int channel, int stream)
{
    int error;
    std::shared_ptr<CQuorilSession> session = LiveSession(loginHandle, error);
    if (!session)
        return HandleOrZero(error);
    if (channel < 0 || stream < 0)
        return HandleOrZero(QUORIL_ERR_INVALID_ARGUMENT);
    // No callback is attached yet: live data has no receiver until the returned handle is given to
    // Quoril_SetRealDataCallback.
    CQuorilSession::Channel live;
    live.kind = CQuorilSession::ChannelKind::Live;
    return OpenChannel(session, live, kStreamStart, CWireWriter().I32(channel).I32(stream).Take(), nullptr);
}

int Quoril_SetRealDataCallback(int playHandle, QuorilDataCallback onData, void* user)
{
    std::shared_ptr<CQuorilSession> session = Library().SessionOfHandle(playHandle);
    if (!session || !session->SetDataCallback(playHandle, onData, user))
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    return Result(0);
}

int Quoril_StopRealPlay(int playHandle)
{
    return CloseChannel(playHandle, CQuorilSession::ChannelKind::Live, kStreamStop);
}

int Quoril_MakeKeyFrame(int loginHandle, int channel, int stream)
{
    return Result(Ask(loginHandle, kKeyFrame, CWireWriter().I32(channel).I32(stream).Take(), kDefaultWaitMs));
}

int Quoril_GetDevConfig(int loginHandle, int command, int channel, void* buffer, int size, int* returned, int waitMs)
{
    // Cleared ahead of the checks, so after a failure it holds 0, except when the device reports
    // that the buffer is too small.
    if (returned)
        *returned = 0;
    if (!buffer || size <= 0 || size > QUORIL_MAX_CONFIG_SIZE)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    Bytes block;
    // The device is told the buffer's size, so it can refuse a block that would not fit.
    int result =
        Ask(loginHandle, kConfigGet, CWireWriter().I32(command).I32(channel).U32(static_cast<uint32_t>(size)).Take(),
            WaitOrDefault(waitMs), &block);
    if (result == QUORIL_ERR_BUFFER_TOO_SMALL) {
        // The device says how much it has; the caller may ask again with that much.
        CWireReader reader(block);
        const uint32_t needed = reader.U32();
        // The body must be a single u32, larger than what was offered and within the limit. For a
        // 100-byte buffer an answer of 400 is passed on through `returned`, though the call still
        // fails; an answer of 80 would contradict the refusal and counts as a protocol error.
        if (!reader.AtEnd() || needed <= static_cast<uint32_t>(size) || needed > QUORIL_MAX_CONFIG_SIZE)
            return Fail(QUORIL_ERR_PROTOCOL);
        if (returned)
            *returned = static_cast<int>(needed);
        return Fail(result);
    }
    if (result == 0)
        result = CopyBlock(block, buffer, size);
    // By now this may also be CopyBlock's result, for a block longer than the size the device was
    // given.
    if (result != 0)
        return Fail(result);
    if (returned)
        *returned = static_cast<int>(block.size());
    return Result(0);
}

int Quoril_SetDevConfig(int loginHandle, int command, int channel, const void* buffer, int size, int waitMs)
{
    if (!buffer || size <= 0 || size > QUORIL_MAX_CONFIG_SIZE)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    // No length is sent for the block: it is whatever follows the two 4-byte numbers.
    return Result(Ask(loginHandle, kConfigSet,
                      CWireWriter().I32(command).I32(channel).Raw(buffer, static_cast<size_t>(size)).Take(),
                      WaitOrDefault(waitMs)));
}

int Quoril_GetConfigByKind(int loginHandle, void* buffer, int size, int kind, int waitMs)
{
    if (!buffer || size <= 0 || size > QUORIL_MAX_CONFIG_SIZE)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    Bytes block;
    const int result = Ask(loginHandle, kConfigByKind, CWireWriter().I32(kind).U32(static_cast<uint32_t>(size)).Take(),
                           WaitOrDefault(waitMs), &block);
    // Unlike Quoril_GetDevConfig, this tells the caller neither the length of the block nor the
    // size needed when the buffer is too small.
    return Result(result != 0 ? result : CopyBlock(block, buffer, size));
}

int Quoril_SetConfigWithoutLogin(int command, int channel, const void* buffer, int size, int waitMs)
{
    (void)channel;
    // There is no login to look up, so the initialisation test that LiveSession makes for other
    // calls is made here.
    if (!Library().Initialised())
        return Fail(QUORIL_ERR_NOT_INITIALISED);
    if (command != QUORIL_COMMAND_NET_CONFIG)
        return Fail(QUORIL_ERR_NOT_SUPPORTED);
    if (!buffer || size < static_cast<int>(sizeof(QuorilNetConfig)))
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    // Copied into a local block because the caller's buffer is untyped and need not be aligned for
    // QuorilNetConfig. Bytes beyond the structure are ignored.
    QuorilNetConfig block;
    std::memcpy(&block, buffer, sizeof block);
    return Result(CQuorilLanSearch(Library().SearchTargets()).ChangeNetConfig(block, WaitOrDefault(waitMs)));
}

// Builds the one request behind the three PTZ functions: six 4-byte numbers and a byte, 25 bytes
// in all. `form` tells the device which function was called: 0, 1 or 2.
static int PtzRequest(int loginHandle, int channel, int command, int value1, int value2, int value3, int stop,
                      uint8_t form)
{
    return Result(
        Ask(loginHandle, kPtz,
            CWireWriter().I32(channel).I32(command).I32(value1).I32(value2).I32(value3).I32(stop).U8(form).Take(),
            kDefaultWaitMs));
}

int Quoril_PTZControl(int loginHandle, int channel, int command, int stop, int speed)
{
    // `speed` travels in the place of the first value and the other two are 0. The request carries
    // `stop` after the values, although this function takes it before `speed`.
    return PtzRequest(loginHandle, channel, command, speed, 0, 0, stop, 0);
}

int Quoril_PTZControlEx(int loginHandle, int channel, int command, int value1, int value2, int value3, int stop)
{
    return PtzRequest(loginHandle, channel, command, value1, value2, value3, stop, 1);
}

int Quoril_PTZControlExt(int loginHandle, int channel, int value1, int value2, int value3, int stop)
{
    return PtzRequest(loginHandle, channel, 31, value1, value2, value3, stop, 2);
}

int Quoril_StartTalk(int loginHandle, QuorilTalkCallback onAudio, void* user)
{
    int error;
    std::shared_ptr<CQuorilSession> session = LiveSession(loginHandle, error);
    if (!session)
        return HandleOrZero(error);
    CQuorilSession::Channel talk;
    talk.kind = CQuorilSession::ChannelKind::Talk;
    talk.onTalk = onAudio;
    talk.talkUser = user;
    // Talk has no fields of its own, so the payload is just the 4-byte wire id that OpenChannel
    // puts in front.
    return OpenChannel(session, talk, kTalkStart, {}, nullptr);
}

int Quoril_SendTalk(int talkHandle, const char* data, int length)
{
    // The wire id takes 4 bytes of the payload, which leaves kMaxPayload - 4 for the audio. The
    // sign is tested before the cast, which would turn -1 into a huge length.
    if (!data || length <= 0 || static_cast<uint32_t>(length) > kMaxPayload - 4)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    CQuorilSession::Channel channel;
    std::shared_ptr<CQuorilSession> session = ChannelSession(talkHandle, CQuorilSession::ChannelKind::Talk, channel);
    if (!session)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    // Sent without waiting for the device's answer, unlike the requests made through Ask, so
    // success does not mean that the device took the audio.
    if (!session->Send(kTalkData, CWireWriter().U32(channel.wireId).Raw(data, static_cast<size_t>(length)).Take()))
        return Fail(QUORIL_ERR_NOT_CONNECTED);
    return Result(0);
}

int Quoril_StopTalk(int talkHandle)
{
    return CloseChannel(talkHandle, CQuorilSession::ChannelKind::Talk, kTalkStop);
}

int Quoril_FindFile(int loginHandle, const QuorilTimeCondition* condition, QuorilFileRecord* records, int bufferSize,
                    int* found, int waitMs)
{
    if (found)
        *found = 0;
    // Only whole records count: room for two and a half gives 2. A negative size, or one smaller
    // than a record, gives 0 or less and is refused below.
    const int capacity = bufferSize / static_cast<int>(sizeof(QuorilFileRecord));
    if (!condition || !records || !found || capacity <= 0)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    Bytes reply;
    const int result = Ask(loginHandle, kFindFile,
                           CWireWriter().Raw(condition, sizeof *condition).U32(static_cast<uint32_t>(capacity)).Take(),
                           WaitOrDefault(waitMs), &reply);
    if (result != 0)
        return Fail(result);
    CWireReader reader(reply);
    uint32_t count = 0;
    // The device was told the capacity, but its count is held against it again, because the copy
    // below takes everything the reader has left and relies on it fitting into `records`.
    if (!ReadCountedEntries(reader, static_cast<uint32_t>(capacity), sizeof(QuorilFileRecord), count))
        return Fail(QUORIL_ERR_PROTOCOL);
    std::memcpy(records, reader.Rest(), reader.Remaining());
    *found = static_cast<int>(count);
    return Result(0);
}

int Quoril_PlayBackByName(int loginHandle, const QuorilFileRecord* file, QuorilPosCallback onPos,
                          QuorilDataCallback onData, void* user)
{
    if (!file)
        return HandleOrZero(QUORIL_ERR_INVALID_ARGUMENT);
    // The byte behind the record is 0 for playback and 1 for a download; both use the same request
    // type. The single `user` is passed to both callbacks.
    return TransferRecord(loginHandle, CWireWriter().Raw(file, sizeof *file).U8(0).Take(), kPlayByName,
                          PlaybackChannel(onData, user, onPos, user), nullptr);
}

int Quoril_PlayBackByTime(int loginHandle, const QuorilTimeCondition* condition, QuorilDataCallback onData,
                          void* dataUser, QuorilPosCallback onPos, void* posUser)
{
    if (!condition)
        return HandleOrZero(QUORIL_ERR_INVALID_ARGUMENT);
    // With no `nameOut`, the name in the reply is checked and then dropped.
    return TransferRecord(loginHandle, CWireWriter().Raw(condition, sizeof *condition).U8(0).Take(), kPlayByTime,
                          PlaybackChannel(onData, dataUser, onPos, posUser), nullptr);
}

int Quoril_PlayBackControl(int playHandle, int action, int value1, int value2)
{
    CQuorilSession::Channel channel;
    // Only a playback handle gets through, so a download cannot be controlled here although it is
    // started with the same request types.
    std::shared_ptr<CQuorilSession> session =
        ChannelSession(playHandle, CQuorilSession::ChannelKind::Playback, channel);
    if (!session)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    return Result(session->Request(
        kPlayControl, CWireWriter().U32(channel.wireId).I32(action).I32(value1).I32(value2).Take(), kDefaultWaitMs));
}

int Quoril_StopPlayBack(int playHandle)
{
    return CloseChannel(playHandle, CQuorilSession::ChannelKind::Playback, kPlayStop);
}

static int Download(int loginHandle, const Bytes& what, uint16_t type, const char* localPath, QuorilPosCallback onPos,
                    void* user, QuorilTimeCondition* nameOut)
{
    if (!localPath || !*localPath)
        return HandleOrZero(QUORIL_ERR_INVALID_ARGUMENT);
    int error;
    // Tested before the file is opened, because fopen with "wb" empties an existing file and a
    // dead login must not cause that. TransferRecord looks the session up again, as the connection
    // can drop in between.
    if (!LiveSession(loginHandle, error))
        return HandleOrZero(error);
    CQuorilSession::Channel download;
    download.kind = CQuorilSession::ChannelKind::Download;
    download.onPos = onPos;
    download.posUser = user;
    // Opened before the request goes out, so the first data already has a file to go to. From the
    // call to TransferRecord on, closing it is no longer this function's job.
    download.file = std::fopen(localPath, "wb");
    download.path = localPath;
    if (!download.file)
        return HandleOrZero(QUORIL_ERR_INVALID_ARGUMENT);
    const int handle = TransferRecord(loginHandle, what, type, download, nameOut);
    if (!handle) {
        // Nothing came: leave no empty file behind that looks like a download.
        const int reason = Quoril_GetLastError();
        // TransferRecord has seen to the closing by now, which matters on Windows, where a file
        // still open this way cannot be deleted.
        std::remove(localPath);
        Fail(reason);
    }
    return handle;
}

int Quoril_GetFileByName(int loginHandle, const QuorilFileRecord* file, const char* localPath, QuorilPosCallback onPos,
                         void* user, void* reserved)
{
    (void)reserved;
    if (!file)
        return HandleOrZero(QUORIL_ERR_INVALID_ARGUMENT);
    return Download(loginHandle, CWireWriter().Raw(file, sizeof *file).U8(1).Take(), kPlayByName, localPath, onPos,
                    user, nullptr);
}

int Quoril_GetFileByTime(int loginHandle, QuorilTimeCondition* condition, const char* localPath, int combine,
                         QuorilPosCallback onPos, void* user, void* reserved)
{
    (void)combine;
    (void)reserved;
    if (!condition)
        return HandleOrZero(QUORIL_ERR_INVALID_ARGUMENT);
    // `condition` is used twice: its bytes are copied into the request first, and once the reply
    // is in, its file name is overwritten with the one the device reports.
    return Download(loginHandle, CWireWriter().Raw(condition, sizeof *condition).U8(1).Take(), kPlayByTime, localPath,
                    onPos, user, condition);
}

int Quoril_StopGetFile(int downloadHandle)
{
    // A download ends with the same stop message as a playback; the kind is what keeps the two
    // sorts of handle apart on this side.
    return CloseChannel(downloadHandle, CQuorilSession::ChannelKind::Download, kPlayStop);
}

int Quoril_SearchDevice(char* buffer, int bufferSize, int* returned, int waitMs)
{
    if (returned)
        *returned = 0;
    // `returned` is required here, since it is the only way to learn how much of the buffer was
    // filled.
    if (!buffer || !returned || bufferSize < static_cast<int>(sizeof(QuorilLanRecord)))
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    if (!Library().Initialised())
        return Fail(QUORIL_ERR_NOT_INITIALISED);
    const size_t capacity = static_cast<size_t>(bufferSize) / sizeof(QuorilLanRecord);
    size_t count = 0;
    const int result =
        CQuorilLanSearch(Library().SearchTargets()).Search(WaitOrDefault(waitMs), [&](const QuorilLanRecord& record) {
            // Devices beyond the buffer's room are skipped without an error: with room for 3
            // records and 5 answers, the first 3 are kept and the call still succeeds.
            if (count >= capacity)
                return;
            std::memcpy(buffer + count * sizeof record, &record, sizeof record);
            ++count;
        });
    if (result != 0)
        return Fail(result);
    *returned = static_cast<int>(count * sizeof(QuorilLanRecord));
    return Result(0);
}

int Quoril_SearchDeviceAsync(QuorilSearchCallback onDevice, void* user, int waitMs)
{
    if (!onDevice)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    if (!Library().Initialised())
        return Fail(QUORIL_ERR_NOT_INITIALISED);
    return Result(
        CQuorilLanSearch(Library().SearchTargets()).Search(WaitOrDefault(waitMs), [&](const QuorilLanRecord& record) {
            // The pointer leads to the search's own record, so a caller that wants to keep the
            // data should copy it during the callback.
            onDevice(&record, user);
        }));
}

int Quoril_SetDeviceTime(int loginHandle, const QuorilClock* clock)
{
    if (!clock)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    return Result(Ask(loginHandle, kSetTime, CWireWriter().Raw(clock, sizeof *clock).Take(), kDefaultWaitMs));
}

int Quoril_Reboot(int loginHandle, int reserved, int waitMs)
{
    (void)reserved;
    return Result(Ask(loginHandle, kReboot, {}, WaitOrDefault(waitMs)));
}

int Quoril_FindDeviceLog(int loginHandle, const void* query, void* page, int pageSize, int waitMs)
{
    // The page needs its full 20484 bytes however few entries come back, since all of it is
    // cleared below. `query` comes without a size, and 72 bytes are read from it.
    if (!query || !page || pageSize < static_cast<int>(kDeviceLogPageSize))
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    Bytes reply;
    const int result = Ask(loginHandle, kDeviceLog, CWireWriter().Raw(query, kDeviceLogQuerySize).Take(),
                           WaitOrDefault(waitMs), &reply);
    if (result != 0)
        return Fail(result);
    CWireReader reader(reply);
    uint32_t count = 0;
    if (!ReadCountedEntries(reader, kDeviceLogEntries, kDeviceLogEntrySize, count))
        return Fail(QUORIL_ERR_PROTOCOL);
    auto* out = static_cast<unsigned char*>(page);
    // Clears the room behind the last entry: 2 entries and the count take the first 324 bytes, and
    // the rest reads as zeros.
    std::memset(out, 0, kDeviceLogPageSize);
    std::memcpy(out, &count, 4);
    std::memcpy(out + 4, reader.Rest(), reader.Remaining());
    return Result(0);
}

// Common path of both upgrade functions; `online` tells CQuorilUpgrade whether `source` is the
// path of the one or the text of the other.
static int StartUpgrade(int loginHandle, const char* source, bool online, QuorilUpgradeCallback onProgress, void* user)
{
    if (!source)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    int error;
    std::shared_ptr<CQuorilSession> session = LiveSession(loginHandle, error);
    if (!session)
        return Fail(error);
    const int handle = Library().NewHandle();
    auto upgrade = std::make_shared<CQuorilUpgrade>(session, loginHandle, handle, source, online,
                                                    Library().UpgradeStallTime(), onProgress, user);
    // Registered before Start, so a progress callback that comes early can already query its
    // handle. A start that fails takes it out again.
    Library().AddUpgrade(handle, upgrade);
    const int result = upgrade->Start();
    if (result != 0) {
        Library().TakeUpgrade(handle);
        return Fail(result);
    }
    t_lastError = 0;
    return handle;
}

int Quoril_Upgrade(int loginHandle, const char* path, int reserved, QuorilUpgradeCallback onProgress, void* user)
{
    (void)reserved;
    return StartUpgrade(loginHandle, path, false, onProgress, user);
}

int Quoril_UpgradeOnline(int loginHandle, const char* text, int reserved, QuorilUpgradeCallback onProgress, void* user)
{
    (void)reserved;
    return StartUpgrade(loginHandle, text, true, onProgress, user);
}

int Quoril_GetUpgradeState(int upgradeHandle)
{
    std::shared_ptr<CQuorilUpgrade> upgrade = Library().Upgrade(upgradeHandle);
    if (!upgrade)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    // The state is returned as it is and the last error is left alone, so a code read afterwards
    // may stem from an earlier call.
    return upgrade->State();
}

int Quoril_CloseUpgrade(int upgradeHandle)
{
    // Taken out before it is closed, so a second call with the same handle finds nothing and is
    // refused. The local pointer keeps the upgrade in existence until Close has returned.
    std::shared_ptr<CQuorilUpgrade> upgrade = Library().TakeUpgrade(upgradeHandle);
    if (!upgrade)
        return Fail(QUORIL_ERR_INVALID_ARGUMENT);
    upgrade->Close();
    return Result(0);
}

} // extern "C"
