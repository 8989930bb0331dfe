// Process-wide state of the SDK: the callbacks given at start, the connect settings,
// the logins and the handles that belong to them.
#ifndef QUORIL_CQUORILLIBRARY_H
#define QUORIL_CQUORILLIBRARY_H

#include "CQuorilSession.h"
#include "Quoril.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace quoril {

class CQuorilUpgrade;

class CQuorilLibrary
{
public:
    // A device writing its flash moves its percent within seconds, also through the erase before
    // the first percent or the check of a large image; an online download over a slow link moves
    // it within a minute. Five minutes without any change is a device that hangs, and still
    // tells the operator within minutes rather than never.
    static constexpr int kDefaultUpgradeStallSeconds = 300;

    static CQuorilLibrary& Instance();

    void Init(QuorilDisconnectCallback onDisconnect, void* user);
    // Ends every login and upgrade without callbacks.
    void Cleanup();
    bool Initialised() const;

    void SetConnectTime(int waitMs, int tries);
    std::pair<int, int> ConnectTime() const;
    void SetMessageCallback(QuorilMessageCallback onMessage, void* user);
    void SetSubDisconnectCallback(QuorilSubDisconnectCallback onSubDisconnect, void* user);
    void SetSearchTarget(const char* address, int port);
    std::vector<std::pair<std::string, int>> SearchTargets() const;
    void SetKeepAlive(int seconds);
    void SetUpgradeStallTime(int seconds);
    std::chrono::seconds UpgradeStallTime() const;

    int NewHandle();
    // Registers a logged-in session and starts it; returns its login handle.
    int AddSession(const std::shared_ptr<CQuorilSession>& session);
    std::shared_ptr<CQuorilSession> Session(int loginHandle) const;
    std::shared_ptr<CQuorilSession> TakeSession(int loginHandle);

    void BindHandle(int handle, const std::shared_ptr<CQuorilSession>& session);
    std::shared_ptr<CQuorilSession> SessionOfHandle(int handle) const;
    void UnbindHandle(int handle);

    void AddUpgrade(int handle, const std::shared_ptr<CQuorilUpgrade>& upgrade);
    std::shared_ptr<CQuorilUpgrade> Upgrade(int handle) const;
    std::shared_ptr<CQuorilUpgrade> TakeUpgrade(int handle);

private:
    CQuorilLibrary() = default;
    void OnMessage(int loginHandle, const char* message, int length);
    void OnLost(int loginHandle, const std::string& address, int port);

    mutable std::mutex m_mutex;
    bool m_initialised = false;
    QuorilDisconnectCallback m_onDisconnect = nullptr;
    void* m_disconnectUser = nullptr;
    QuorilMessageCallback m_onMessage = nullptr;
    void* m_messageUser = nullptr;
    QuorilSubDisconnectCallback m_onSubDisconnect = nullptr;
    void* m_subDisconnectUser = nullptr;
    int m_connectWaitMs = 5000;
    int m_connectTries = 1;
    int m_keepAliveSeconds = 5;
    int m_upgradeStallSeconds = kDefaultUpgradeStallSeconds;
    std::vector<std::pair<std::string, int>> m_searchTargets;
    int m_nextHandle = 1;
    std::map<int, std::shared_ptr<CQuorilSession>> m_sessions;
    std::map<int, std::shared_ptr<CQuorilSession>> m_handles;
    std::map<int, std::shared_ptr<CQuorilUpgrade>> m_upgrades;
};

} // namespace quoril

#endif
