/*
 * Gives out integer handles for logins and channels and maps each one to the session behind it.
 * One mutex guards both maps and both counters, and it is released before any request, send or
 * callback wait, so a slow device does not hold up the other logins. A channel is known twice: the
 * session keeps its state, while the table only records which session owns the handle. Sessions
 * taken out of the table are returned to the caller, not closed here.
 */
#include "CSessionTable.h"

#include "CWireReader.h"
#include "CWireWriter.h"

#include <limits>

namespace quoril {

using wire::CWireReader;
using wire::CWireWriter;

// Called with the mutex held. INT_MAX is never given out, so the increment cannot overflow. With a
// first handle of 1 and a counter of 0, it returns 1 and leaves 2.
int CSessionTable::Next(int& counter)
{
    if (counter < m_firstHandle || counter == std::numeric_limits<int>::max())
        counter = m_firstHandle;
    return counter++;
}

int CSessionTable::Login(const char* address, int port, const char* userName, const char* password, int waitMs,
                         int tries, uint32_t magic, int keepAliveSeconds, std::function<void(int login)> onLost,
                         QuorilDeviceInfo& info, int& login)
{
    std::shared_ptr<CQuorilSession> session;
    // Cleared first, so a failed login does not leave the details of an earlier device; login
    // itself is written only on success.
    info = QuorilDeviceInfo{};
    const int result = CQuorilSession::Open(address, port, userName, password, waitMs, tries, &info, session, magic);
    if (result != 0)
        return result;
    login = AddLogin(session, keepAliveSeconds, std::move(onLost));
    return 0;
}

int CSessionTable::AddLogin(const std::shared_ptr<CQuorilSession>& session, int keepAliveSeconds,
                            std::function<void(int login)> onLost)
{
    int login;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        login = Next(m_nextLogin);
        m_logins[login] = session;
    }
    CQuorilSession::Hooks hooks;
    hooks.onLost = [onLost = std::move(onLost)](int handle, const std::string&, int) {
        if (onLost)
            onLost(handle);
    };
    // Started only after the entry is stored: the reader may report a loss at once, and its
    // handler must find the login in the table.
    session->Start(login, keepAliveSeconds, std::move(hooks));
    return login;
}

std::shared_ptr<CQuorilSession> CSessionTable::Login(int login) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_logins.find(login);
    // A lost session is treated as unknown here, but its entry stays until TakeLogin or TakeAll
    // removes it.
    if (found == m_logins.end() || !found->second->IsAlive())
        return nullptr;
    return found->second;
}

// Works for a lost session too, unlike Login. The login's channels leave the table in the same
// locked step, and their handles are appended to channels when given.
std::shared_ptr<CQuorilSession> CSessionTable::TakeLogin(int login, std::vector<int>* channels)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_logins.find(login);
    if (found == m_logins.end())
        return nullptr;
    std::shared_ptr<CQuorilSession> session = std::move(found->second);
    m_logins.erase(found);
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (it->second != session) {
            ++it;
            continue;
        }
        if (channels)
            channels->push_back(it->first);
        it = m_channels.erase(it);
    }
    return session;
}

int CSessionTable::OpenChannel(const std::shared_ptr<CQuorilSession>& session, CQuorilSession::Channel channel,
                               uint16_t type, const wire::Bytes& request, int waitMs, int& handle, wire::Bytes* reply,
                               bool announcesTotal)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        channel.handle = Next(m_nextChannel);
    }
    channel.wireId = static_cast<uint32_t>(channel.handle);
    // Registered before the request, because the device may send data right behind its reply. The
    // table learns the handle only after success, so a failure has just the session's entry to
    // undo.
    session->AddChannel(channel);
    CQuorilSession::AnswerHook onAnswer;
    if (announcesTotal) {
        // A raw pointer, since the session stores the hook while the request waits and a shared
        // one would make it own itself.
        CQuorilSession* raw = session.get();
        onAnswer = [raw, opened = channel.handle](const wire::Bytes& fields) {
            CWireReader reader(fields);
            const uint32_t total = reader.U32();
            if (reader.Ok())
                raw->SetChannelTotal(opened, total);
        };
    }
    const int result = session->Request(type, CWireWriter().U32(channel.wireId).Raw(request).Take(), waitMs, reply,
                                        std::move(onAnswer));
    if (result != 0) {
        session->RemoveChannel(channel.handle);
        return result;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_channels[channel.handle] = session;
    handle = channel.handle;
    return 0;
}

// The session is asked outside the table's lock. A handle of another kind is refused like an
// unknown one, and channel counts only when a session is returned.
std::shared_ptr<CQuorilSession> CSessionTable::ChannelSession(int handle, CQuorilSession::ChannelKind kind,
                                                              CQuorilSession::Channel& channel) const
{
    std::shared_ptr<CQuorilSession> session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_channels.find(handle);
        if (found == m_channels.end())
            return nullptr;
        session = found->second;
    }
    if (!session->FindChannel(handle, channel) || channel.kind != kind)
        return nullptr;
    return session;
}

bool CSessionTable::CloseChannel(int handle, CQuorilSession::ChannelKind kind, uint16_t stopType)
{
    CQuorilSession::Channel channel;
    std::shared_ptr<CQuorilSession> session = ChannelSession(handle, kind, channel);
    if (!session)
        return false;
    // Removal may wait for a running callback, so the table's mutex is not held here; a callback
    // that uses the table would otherwise deadlock.
    session->RemoveChannel(handle);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_channels.erase(handle);
    }
    // The device stops on its own time; anything it still sends finds no receiver.
    session->Send(stopType, CWireWriter().U32(channel.wireId).Take());
    return true;
}

// Empties the table in one locked step, lost sessions included, and leaves closing them to the
// caller.
std::vector<std::shared_ptr<CQuorilSession>> CSessionTable::TakeAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<CQuorilSession>> sessions;
    for (auto& [login, session] : m_logins)
        sessions.push_back(std::move(session));
    m_logins.clear();
    m_channels.clear();
    // A fresh start counts from the first handle again.
    m_nextLogin = m_firstHandle;
    m_nextChannel = m_firstHandle;
    return sessions;
}

} // namespace quoril
