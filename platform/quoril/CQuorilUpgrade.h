// One firmware transfer to a device, run on a thread of its own.
#ifndef QUORIL_CQUORILUPGRADE_H
#define QUORIL_CQUORILUPGRADE_H

#include "CQuorilSession.h"
#include "Quoril.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace quoril {

class CQuorilUpgrade : public std::enable_shared_from_this<CQuorilUpgrade>
{
public:
    // stallTime: how long the device may report the same state while it writes or downloads
    // before the upgrade fails with QUORIL_ERR_TIMEOUT.
    CQuorilUpgrade(std::shared_ptr<CQuorilSession> session, int loginHandle, int handle, std::string source,
                   bool online, std::chrono::seconds stallTime, QuorilUpgradeCallback onProgress, void* user);
    ~CQuorilUpgrade();

    // Opens the file (not for an online upgrade) and starts the transfer. 0 or an error.
    int Start();
    int State() const { return m_state; }
    // Stops the transfer; no progress callback runs after it returns.
    void Close();

private:
    void Run();
    void Report(int total, int sent);

    std::shared_ptr<CQuorilSession> m_session;
    int m_loginHandle;
    int m_handle;
    std::string m_source;
    bool m_online;
    std::chrono::seconds m_stallTime;
    QuorilUpgradeCallback m_onProgress;
    void* m_user;
    std::FILE* m_file = nullptr;
    long m_total = 0;

    std::atomic<int> m_state{QUORIL_UPGRADE_RUNNING};
    std::atomic<bool> m_closing{false};
    std::mutex m_callbackMutex;
    std::thread m_worker;
    std::atomic<std::thread::id> m_workerId{};
};

} // namespace quoril

#endif
