// The logins and open channels of a device SDK built on CQuorilSession, by handle: what the
// other vendors' stand-ins keep process-wide. Login handles and channel handles are counted
// apart, each from its own first value.
#ifndef QUORIL_CSESSIONTABLE_H
#define QUORIL_CSESSIONTABLE_H

#include "CQuorilSession.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace quoril {

class CSessionTable {
public:
    explicit CSessionTable(int firstHandle) : m_firstHandle(firstHandle), m_nextLogin(firstHandle), m_nextChannel(firstHandle) {}

    // Starts the logged-in session under a new login handle; `onLost` runs on its reader
    // thread when the connection is lost.
    int AddLogin(const std::shared_ptr<CQuorilSession>& session, int keepAliveSeconds,
                 std::function<void(int login)> onLost);
    // The session of a login that is alive, or null.
    std::shared_ptr<CQuorilSession> Login(int login) const;
    std::shared_ptr<CQuorilSession> TakeLogin(int login);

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
