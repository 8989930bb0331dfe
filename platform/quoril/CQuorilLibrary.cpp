/*
 * Guards all shared state with one mutex, held just long enough to read or change it. Sessions
 * enter through AddSession, which routes their events to OnMessage and OnLost, and leave through
 * TakeSession or Cleanup. User callbacks, session starts and closes run with the mutex released,
 * because they can lead back into this class. Lookups hand out shared pointers, so an object taken
 * out of its map by one thread stays alive while another still uses it.
 */
#include "CQuorilLibrary.h"

#include "CQuorilUpgrade.h"

namespace quoril {

CQuorilLibrary& CQuorilLibrary::Instance()
{
    // Built on the first call; the language makes that safe when several threads arrive together.
    static CQuorilLibrary library;
    return library;
}

void CQuorilLibrary::Init(QuorilDisconnectCallback onDisconnect, void* user)
{
    // A second call replaces the callback and leaves existing logins alone.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_initialised = true;
    m_onDisconnect = onDisconnect;
    m_disconnectUser = user;
}

void CQuorilLibrary::Cleanup()
{
    // The maps are emptied into locals so that closing happens unlocked. A session's Close waits
    // for its running callback, which may itself be waiting for m_mutex in OnMessage or OnLost;
    // holding the mutex here would deadlock.
    std::map<int, std::shared_ptr<CQuorilSession>> sessions;
    std::map<int, std::shared_ptr<CQuorilUpgrade>> upgrades;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        sessions.swap(m_sessions);
        upgrades.swap(m_upgrades);
        // Connect settings, search targets and the handle counter are kept, so numbering continues
        // after a new Init.
        m_handles.clear();
        m_initialised = false;
        m_onDisconnect = nullptr;
        m_disconnectUser = nullptr;
        m_onMessage = nullptr;
        m_messageUser = nullptr;
        m_onSubDisconnect = nullptr;
        m_subDisconnectUser = nullptr;
    }
    // Upgrades end first, while the sessions taken from the map have not yet been closed here.
    for (auto& entry : upgrades)
        entry.second->Close();
    for (auto& entry : sessions)
        entry.second->Close(true);
}

bool CQuorilLibrary::Initialised() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initialised;
}

void CQuorilLibrary::SetConnectTime(int waitMs, int tries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Zero or negative values restore the defaults: (0, 0) gives 5000 ms and one try.
    m_connectWaitMs = waitMs > 0 ? waitMs : 5000;
    m_connectTries = tries > 0 ? tries : 1;
}

std::pair<int, int> CQuorilLibrary::ConnectTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read under one lock, so both values come from the same SetConnectTime call.
    return {m_connectWaitMs, m_connectTries};
}

void CQuorilLibrary::SetMessageCallback(QuorilMessageCallback onMessage, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onMessage = onMessage;
    m_messageUser = user;
}

void CQuorilLibrary::SetSubDisconnectCallback(QuorilSubDisconnectCallback onSubDisconnect, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onSubDisconnect = onSubDisconnect;
    m_subDisconnectUser = user;
}

void CQuorilLibrary::SetSearchTarget(const char* address, int port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // At most one target is kept; a null or empty address brings back the defaults of
    // SearchTargets.
    m_searchTargets.clear();
    if (address && *address)
        m_searchTargets.emplace_back(address, port > 0 ? port : wire::kDefaultSearchPort);
}

std::vector<std::pair<std::string, int>> CQuorilLibrary::SearchTargets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_searchTargets.empty())
        return m_searchTargets;
    // The LAN, and devices on this host, which a broadcast does not reach.
    return {{"255.255.255.255", wire::kDefaultSearchPort}, {"127.0.0.1", wire::kDefaultSearchPort}};
}

void CQuorilLibrary::SetKeepAlive(int seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reaches only sessions added later, since AddSession passes the value on at the start.
    m_keepAliveSeconds = seconds > 0 ? seconds : 5;
}

void CQuorilLibrary::SetUpgradeStallTime(int seconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_upgradeStallSeconds = seconds > 0 ? seconds : kDefaultUpgradeStallSeconds;
}

std::chrono::seconds CQuorilLibrary::UpgradeStallTime() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::chrono::seconds(m_upgradeStallSeconds);
}

int CQuorilLibrary::NewHandle()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Handles run from 1 to 0x7ffffffe. Restarting at 0x7fffffff keeps the increment from
    // overflowing, and 0 is never given out, which CQuorilSession::EndTransfer reads as no
    // channel.
    if (m_nextHandle <= 0 || m_nextHandle == 0x7fffffff)
        m_nextHandle = 1;
    return m_nextHandle++;
}

int CQuorilLibrary::AddSession(const std::shared_ptr<CQuorilSession>& session)
{
    // NewHandle locks the mutex itself, and it is not recursive, so this comes before the lock
    // below.
    const int handle = NewHandle();
    int keepAlive;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Registered before the start, so a callback from the new reader thread can already find
        // its session.
        m_sessions[handle] = session;
        keepAlive = m_keepAliveSeconds;
    }
    CQuorilSession::Hooks hooks;
    hooks.onMessage = [this](int login, const char* message, int length) { OnMessage(login, message, length); };
    hooks.onLost = [this](int login, const std::string& address, int port) { OnLost(login, address, port); };
    // Runs unlocked, as the reader may report a message or a loss at once, and both need m_mutex.
    session->Start(handle, keepAlive, std::move(hooks));
    return handle;
}

std::shared_ptr<CQuorilSession> CQuorilLibrary::Session(int loginHandle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_sessions.find(loginHandle);
    return found == m_sessions.end() ? nullptr : found->second;
}

// Also drops every handle bound to the session, but does not close it; that is left to the caller.
// An unknown handle gives nullptr.
std::shared_ptr<CQuorilSession> CQuorilLibrary::TakeSession(int loginHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_sessions.find(loginHandle);
    if (found == m_sessions.end())
        return nullptr;
    std::shared_ptr<CQuorilSession> session = found->second;
    m_sessions.erase(found);
    // erase returns the next position, so the walk goes on safely. With 5 and 7 bound to this
    // session and 6 to another, only 6 remains.
    for (auto at = m_handles.begin(); at != m_handles.end();) {
        if (at->second == session)
            at = m_handles.erase(at);
        else
            ++at;
    }
    return session;
}

void CQuorilLibrary::BindHandle(int handle, const std::shared_ptr<CQuorilSession>& session)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handles[handle] = session;
}

std::shared_ptr<CQuorilSession> CQuorilLibrary::SessionOfHandle(int handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_handles.find(handle);
    return found == m_handles.end() ? nullptr : found->second;
}

void CQuorilLibrary::UnbindHandle(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Forgets the binding only; the login stays, and an unknown handle is ignored.
    m_handles.erase(handle);
}

void CQuorilLibrary::AddUpgrade(int handle, const std::shared_ptr<CQuorilUpgrade>& upgrade)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_upgrades[handle] = upgrade;
}

std::shared_ptr<CQuorilUpgrade> CQuorilLibrary::Upgrade(int handle) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_upgrades.find(handle);
    return found == m_upgrades.end() ? nullptr : found->second;
}

std::shared_ptr<CQuorilUpgrade> CQuorilLibrary::TakeUpgrade(int handle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_upgrades.find(handle);
    if (found == m_upgrades.end())
        return nullptr;
    // Of two threads taking the same handle, one gets the upgrade and the other nullptr, so it is
    // handed over once.
    std::shared_ptr<CQuorilUpgrade> upgrade = found->second;
    m_upgrades.erase(found);
    return upgrade;
}

void CQuorilLibrary::OnMessage(int loginHandle, const char* message, int length)
{
    QuorilMessageCallback callback;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Function and user pointer are copied as a pair and called after unlocking, so the
        // callback may use the library. One replaced meanwhile can still get this message.
        callback = m_onMessage;
        user = m_messageUser;
    }
    if (callback)
        callback(loginHandle, message, length, user);
}

void CQuorilLibrary::OnLost(int loginHandle, const std::string& address, int port)
{
    QuorilDisconnectCallback callback;
    void* user;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        callback = m_onDisconnect;
        user = m_disconnectUser;
    }
    // The address text is the session's own, so a callback that needs it later should copy it. The
    // lost session stays registered until it is taken out.
    if (callback)
        callback(loginHandle, address.c_str(), port, user);
}

} // namespace quoril
