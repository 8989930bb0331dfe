// The logins and open channels of a device SDK built on CQuorilSession, by handle: what the
// other vendors' stand-ins keep process-wide. Login handles and channel handles are counted
// apart, each from its own first value.
#ifndef QUORIL_CSESSIONTABLE_H
#define QUORIL_CSESSIONTABLE_H

#include "CQuorilSession.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace quoril {

class CSessionTable
{
public:
    explicit CSessionTable(int firstHandle)
        : m_firstHandle(firstHandle), m_nextLogin(firstHandle), m_nextChannel(firstHandle)
    {
    }

    // Connects and logs in under `magic` (waitMs per try), then starts the session as AddLogin
    // does. 0 with the login handle and the device's information, or the (negative) reason.
    int Login(const char* address, int port, const char* userName, const char* password, int waitMs, int tries,
              uint32_t magic, int keepAliveSeconds, std::function<void(int login)> onLost, QuorilDeviceInfo& info,
              int& login);
    // Starts the logged-in session under a new login handle; `onLost` runs on its reader
    // thread when the connection is lost.
    int AddLogin(const std::shared_ptr<CQuorilSession>& session, int keepAliveSeconds,
                 std::function<void(int login)> onLost);
    // The session of a login that is alive, or null.
    std::shared_ptr<CQuorilSession> Login(int login) const;
    // Forgets the login and its channels (their handles into `channels` when given).
    std::shared_ptr<CQuorilSession> TakeLogin(int login, std::vector<int>* channels = nullptr);

    // Opens a channel: its wire id goes in front of `request`, the channel is in place before
    // the request leaves, so data right after the answer finds it. 0 with the handle, or the
    // device's (negative) answer. `announcesTotal`: the answer starts with the size of what
    // follows, taken before the first data arrives.
    int OpenChannel(const std::shared_ptr<CQuorilSession>& session, CQuorilSession::Channel channel, uint16_t type,
                    const wire::Bytes& request, int waitMs, int& handle, wire::Bytes* reply = nullptr,
                    bool announcesTotal = false);
    // Ends a channel of the kind; once it returns no callback of it runs. The device is told
    // with `stopType`. False for an unknown handle.
    bool CloseChannel(int handle, CQuorilSession::ChannelKind kind, uint16_t stopType);
    std::shared_ptr<CQuorilSession> ChannelSession(int handle, CQuorilSession::ChannelKind kind,
                                                   CQuorilSession::Channel& channel) const;

    // A count of the device's information as one byte, as the vendors' information blocks keep it.
    static uint8_t CountByte(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

    // Forgets everything (handles count from the first again) and hands back the sessions to close.
    std::vector<std::shared_ptr<CQuorilSession>> TakeAll();

private:
    int Next(int& counter);

    const int m_firstHandle;
    mutable std::mutex m_mutex;
    int m_nextLogin;
    int m_nextChannel;
    std::map<int, std::shared_ptr<CQuorilSession>> m_logins;
    std::map<int, std::shared_ptr<CQuorilSession>> m_channels;
};

} // namespace quoril

#endif
