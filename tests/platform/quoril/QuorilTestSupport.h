// What the SDK tests share: one initialisation per process, a login that logs out at the
// end of its scope, and a recorder the SDK's callbacks report to.
#pragma once

#include "CCallbackRecorder.h"
#include "CDeviceSimulator.h"
#include "Quoril.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

// Disconnects reported by the SDK, by login handle.
struct DisconnectLog {
    CCallbackRecorder recorder;
    std::multiset<int> logins;

    static DisconnectLog& Instance()
    {
        static DisconnectLog log;
        return log;
    }
    static void OnDisconnect(int loginHandle, const char*, int, void* user)
    {
        auto* log = static_cast<DisconnectLog*>(user);
        log->recorder.Note([&] { log->logins.insert(loginHandle); });
    }
    bool WaitFor(int loginHandle)
    {
        return recorder.WaitFor([&] { return logins.count(loginHandle) > 0; }, 30000);
    }
    size_t Count(int loginHandle)
    {
        std::lock_guard<std::mutex> lock(recorder.Mutex());
        return logins.count(loginHandle);
    }
};

inline void EnsureQuorilInitialised()
{
    static const bool done = [] {
        Quoril_Init(&DisconnectLog::OnDisconnect, &DisconnectLog::Instance());
        Quoril_SetConnectTime(10000, 1);
        // Three silent periods lose a login: long enough that a slow answer or a starved
        // simulator on a busy machine is never taken for a lost device.
        Quoril_SetKeepAlive(3);
        return true;
    }();
    (void)done;
}

// A login that ends with its scope.
class CScopedLogin
{
public:
    CScopedLogin(int port, const char* user = "admin", const char* password = "admin")
    {
        EnsureQuorilInitialised();
        m_handle = Quoril_Login("127.0.0.1", static_cast<uint16_t>(port), user, password, &m_info, &m_error, 0);
    }
    ~CScopedLogin()
    {
        if (m_handle > 0)
            Quoril_Logout(m_handle);
    }
    CScopedLogin(const CScopedLogin&) = delete;
    CScopedLogin& operator=(const CScopedLogin&) = delete;

    int Handle() const { return m_handle; }
    int Error() const { return m_error; }
    const QuorilDeviceInfo& Info() const { return m_info; }

private:
    int m_handle = 0;
    int m_error = 0;
    QuorilDeviceInfo m_info{};
};

// One simulator for every test of a suite that leaves it as it found it.
class QuorilSimulatorSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!CDeviceSimulator::Built())
            return;
        s_simulator = new CDeviceSimulator();
        if (!s_simulator->Start()) {
            delete s_simulator;
            s_simulator = nullptr;
        }
    }
    static void TearDownTestSuite()
    {
        delete s_simulator;
        s_simulator = nullptr;
    }
    void SetUp() override
    {
        REQUIRE_SIMULATOR();
        ASSERT_NE(s_simulator, nullptr) << "the simulator did not start";
        EnsureQuorilInitialised();
    }
    static CDeviceSimulator& Sim() { return *s_simulator; }

    static inline CDeviceSimulator* s_simulator = nullptr;
};
