// The exported functions over the maker's wire protocol under this vendor's own magic: the
// device simulator's vendor-2 personality, or any device that speaks it.
#include "HCNetSDK.h"

#include "CQuorilSession.h"
#include "CSessionTable.h"
#include "CWireWriter.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace quoril;
using namespace quoril::wire;

namespace {

constexpr int kRequestWaitMs = 5000;
constexpr int kKeepAliveSeconds = 5;

// One value per thread, so a failure in one thread does not overwrite the reason another thread is
// about to read.
thread_local uint32_t t_lastError = HCNET_ERR_NONE;

// Where a real play's frames go.
struct RealPlayTarget {
    HcNetRealDataCallback callback = nullptr;
    void* user = nullptr;
};

// State shared by the exported functions. The mutex guards the flags, the connect settings, the
// exception callback and the targets; it is not held while a session is opened, asked or closed,
// since those can wait on the network or on a reader that needs the mutex itself.
struct Library {
    std::mutex mutex;
    bool initialised = false;
    int connectWaitMs = 5000;
    int connectTries = 1;
    HcNetExceptionCallback onException = nullptr;
    void* exceptionUser = nullptr;
    std::map<int, std::unique_ptr<RealPlayTarget>> targets;
    CSessionTable table{0};
};

Library& Lib()
{
    // Never destroyed: a caller's own static may clean the SDK up while the process ends.
    static Library* library = new Library;
    return *library;
}

// Takes the mutex itself, so it must not be called with the mutex held: std::mutex is not
// recursive.
bool Initialised()
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    return Lib().initialised;
}

// Folds the wire layer's errors into the fewer ones of this interface; four different login
// refusals all become HCNET_ERR_PASSWORD. Success has no case and would come out as
// HCNET_ERR_DEVICE, so callers test for 0 first.
uint32_t ErrorOf(int quorilError)
{
    switch (quorilError) {
    case QUORIL_ERR_WRONG_PASSWORD:
    case QUORIL_ERR_NO_SUCH_USER:
    case QUORIL_ERR_AUTH_FAILED:
    case QUORIL_ERR_BAD_CREDENTIALS:
        return HCNET_ERR_PASSWORD;
    case QUORIL_ERR_NO_RIGHT:
        return HCNET_ERR_NO_RIGHT;
    case QUORIL_ERR_USER_LOCKED:
        return HCNET_ERR_USER_LOCKED;
    case QUORIL_ERR_CONNECT_FAILED:
        return HCNET_ERR_CONNECT;
    case QUORIL_ERR_NOT_CONNECTED:
        return HCNET_ERR_NOT_LOGGED_IN;
    case QUORIL_ERR_TIMEOUT:
        return HCNET_ERR_TIMEOUT;
    case QUORIL_ERR_INVALID_ARGUMENT:
        return HCNET_ERR_PARAMETER;
    case QUORIL_ERR_PROTOCOL:
    case QUORIL_ERR_MESSAGE_TOO_LONG:
        return HCNET_ERR_PROTOCOL;
    default:
        return HCNET_ERR_DEVICE;
    }
}

// For the functions that return an id or handle, where -1 is the failure; those with a 1 or 0
// result go through Bool.
int Fail(uint32_t error)
{
    t_lastError = error;
    return -1;
}

int Bool(int quorilResult)
{
    if (quorilResult == 0) {
        t_lastError = HCNET_ERR_NONE;
        return 1;
    }
    t_lastError = ErrorOf(quorilResult);
    return 0;
}

// Gives the session of a login, or null with the last error already set, so callers only return
// their own failure value. The shared pointer keeps the session object alive for the length of the
// call even if another thread logs out meanwhile.
std::shared_ptr<CQuorilSession> LoggedIn(int userId)
{
    if (!Initialised()) {
        t_lastError = HCNET_ERR_NOT_INITIALISED;
        return nullptr;
    }
    std::shared_ptr<CQuorilSession> session = Lib().table.Login(userId);
    if (!session)
        t_lastError = HCNET_ERR_NOT_LOGGED_IN;
    return session;
}

// The callback and its user pointer are copied as a pair under the mutex and called after it is
// released; a callback that calls back into this library would otherwise block on the mutex. The
// handle passed is 0 because the loss concerns the whole login.
void OnLost(int userId)
{
    HcNetExceptionCallback callback;
    void* user;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        callback = Lib().onException;
        user = Lib().exceptionUser;
    }
    if (callback)
        callback(HCNET_EXCEPTION_EXCHANGE, userId, 0, user);
}

// Runs for each piece of data of a live channel; user is the RealPlayTarget that
// NET_DVR_RealPlay_V30 put in dataUser, which therefore has to outlive the channel. Empty data and
// a play without a callback are dropped. The const_cast is there only because the callback type
// takes a plain pointer.
void OnFrame(int handle, int, const unsigned char* data, int length, void* user)
{
    const auto* target = static_cast<const RealPlayTarget*>(user);
    if (target && target->callback && length > 0)
        target->callback(handle, HCNET_DATA_STREAM, const_cast<unsigned char*>(data), static_cast<uint32_t>(length),
                         target->user);
}

int KeyFrame(int userId, int channel, int stream)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(userId);
    if (!session)
        return 0;
    if (channel < 1)
        return Bool(QUORIL_ERR_INVALID_ARGUMENT);
    // Channels count from 1 here and from 0 on the wire: channel 1 is sent as 0. Stream 0 is the
    // main stream, 1 the sub stream.
    return Bool(session->Request(kKeyFrame, CWireWriter().I32(channel - 1).I32(stream).Take(), kRequestWaitMs));
}

} // namespace

extern "C" {

int NET_DVR_Init(void)
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Lib().initialised = true;
    return 1;
}

// Moves the sessions and targets out under the mutex and closes the sessions after releasing it.
// Closing under the mutex could deadlock, as OnLost needs the same mutex. The exception callback
// is cleared first, so that a connection lost during the closing finds none to call.
int NET_DVR_Cleanup(void)
{
    std::vector<std::shared_ptr<CQuorilSession>> sessions;
    std::map<int, std::unique_ptr<RealPlayTarget>> targets;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        Lib().initialised = false;
        Lib().onException = nullptr;
        Lib().exceptionUser = nullptr;
        sessions = Lib().table.TakeAll();
        targets.swap(Lib().targets);
    }
    // The targets go only after the sessions' readers, which may be using them, have ended.
    for (auto& session : sessions)
        session->Close(true);
    return 1;
}

uint32_t NET_DVR_GetLastError(void)
{
    return t_lastError;
}

int NET_DVR_SetConnectTime(uint32_t waitMs, uint32_t tries)
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    // Values out of range fall back to the defaults and are not clamped: a wait of 600000 ms
    // becomes 5000, and 0 or 100 tries become 1.
    Lib().connectWaitMs = waitMs > 0 && waitMs < 600000 ? static_cast<int>(waitMs) : 5000;
    Lib().connectTries = tries > 0 && tries < 100 ? static_cast<int>(tries) : 1;
    return 1;
}

int NET_DVR_SetExceptionCallBack_V30(uint32_t, void*, HcNetExceptionCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Lib().onException = callback;
    Lib().exceptionUser = user;
    return 1;
}

int NET_DVR_Login_V30(const char* address, uint16_t port, const char* userName, const char* password,
                      HcNetDeviceInfo* info)
{
    if (!Initialised())
        return Fail(HCNET_ERR_NOT_INITIALISED);
    if (!address || !*address || !userName || !password || port == 0)
        return Fail(HCNET_ERR_PARAMETER);
    // The settings are copied so that the mutex is free while the login waits for the device; a
    // later NET_DVR_SetConnectTime affects only later logins.
    int waitMs;
    int tries;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        waitMs = Lib().connectWaitMs;
        tries = Lib().connectTries;
    }
    QuorilDeviceInfo received;
    int userId = -1;
    const int result = Lib().table.Login(address, port, userName, password, waitMs, tries, kHcNetMagic,
                                         kKeepAliveSeconds, &OnLost, received, userId);
    if (result != 0)
        return Fail(ErrorOf(result));
    if (info) {
        // Clearing first and copying one byte less than the field holds, 47 of 48, leaves the
        // serial number terminated. Fields not set below, such as disks, stay 0.
        std::memset(info, 0, sizeof *info);
        std::memcpy(info->serialNumber, received.serialNumber, sizeof info->serialNumber - 1);
        info->alarmOutputs = CSessionTable::CountByte(received.alarmOutputs);
        info->alarmInputs = CSessionTable::CountByte(received.alarmInputs);
        info->deviceKind = CSessionTable::CountByte(received.deviceType);
        info->analogChannels = CSessionTable::CountByte(received.analogChannels);
        info->digitalChannels = CSessionTable::CountByte(received.digitalChannels);
        info->talkChannels = CSessionTable::CountByte(received.talkChannels);
        info->firstChannel = 1;
    }
    t_lastError = HCNET_ERR_NONE;
    return userId;
}

// Removes the login from the table first, so that new calls no longer find it, then closes the
// session and only then frees the targets of its streams. After a cleanup the table is empty and
// this reports HCNET_ERR_NOT_LOGGED_IN.
int NET_DVR_Logout(int userId)
{
    std::vector<int> streams;
    std::shared_ptr<CQuorilSession> session = Lib().table.TakeLogin(userId, &streams);
    if (!session) {
        t_lastError = HCNET_ERR_NOT_LOGGED_IN;
        return 0;
    }
    session->Close(true);
    // The streams of the login end with it; their targets go once its reader has ended.
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        for (int handle : streams)
            Lib().targets.erase(handle);
    }
    t_lastError = HCNET_ERR_NONE;
    return 1;
}

int NET_DVR_RealPlay_V30(int userId, const HcNetClientInfo* client, HcNetRealDataCallback callback, void* user, int)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(userId);
    if (!session)
        return -1;
    // A missing structure is a parameter error; a bad channel or link mode is reported as a
    // channel error.
    if (!client || client->channel < 1 || client->linkMode < 0 || client->linkMode > 1)
        return Fail(client ? uint32_t(HCNET_ERR_CHANNEL) : uint32_t(HCNET_ERR_PARAMETER));
    // The target is filled in before the channel opens, because frames may arrive before the
    // handle is known. Moving the unique_ptr into the map later does not move the object, so the
    // pointer in dataUser stays good; if opening fails, the target is freed on return.
    auto target = std::make_unique<RealPlayTarget>();
    target->callback = callback;
    target->user = user;
    CQuorilSession::Channel live;
    live.kind = CQuorilSession::ChannelKind::Live;
    live.onData = &OnFrame;
    live.dataUser = target.get();
    int handle = -1;
    const int result = Lib().table.OpenChannel(session, live, kStreamStart,
                                               CWireWriter().I32(client->channel - 1).I32(client->linkMode).Take(),
                                               kRequestWaitMs, handle);
    // The channel and link mode are all that the request carries, so an invalid argument is
    // reported as a bad channel.
    if (result != 0)
        return Fail(result == QUORIL_ERR_INVALID_ARGUMENT ? uint32_t(HCNET_ERR_CHANNEL) : ErrorOf(result));
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        Lib().targets[handle] = std::move(target);
    }
    t_lastError = HCNET_ERR_NONE;
    return handle;
}

int NET_DVR_StopRealPlay(int realHandle)
{
    if (!Lib().table.CloseChannel(realHandle, CQuorilSession::ChannelKind::Live, kStreamStop)) {
        t_lastError = HCNET_ERR_NOT_LOGGED_IN;
        return 0;
    }
    // Declared outside the locked block, so that the target is freed after the mutex is released,
    // and only once CloseChannel has ended the stream. Finding no target is no error: a logout may
    // have removed it in between.
    std::unique_ptr<RealPlayTarget> gone;
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        auto found = Lib().targets.find(realHandle);
        if (found != Lib().targets.end()) {
            gone = std::move(found->second);
            Lib().targets.erase(found);
        }
    }
    t_lastError = HCNET_ERR_NONE;
    return 1;
}

int NET_DVR_MakeKeyFrame(int userId, int channel)
{
    return KeyFrame(userId, channel, 0);
}

int NET_DVR_MakeKeyFrameSub(int userId, int channel)
{
    return KeyFrame(userId, channel, 1);
}

int NET_DVR_RebootDVR(int userId)
{
    std::shared_ptr<CQuorilSession> session = LoggedIn(userId);
    if (!session)
        return 0;
    // The request has no body; success means that the device accepted it, not that it has
    // restarted.
    return Bool(session->Request(kReboot, {}, kRequestWaitMs));
}

} // extern "C"
