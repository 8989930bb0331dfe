// The library's state: logins and streams by handle, the keep-alive thread, the settings
// and the LAN search. One instance between Onvif_Init and Onvif_Cleanup.
#pragma once

#include "COnvifDevice.h"
#include "COnvifStream.h"
#include "OnvifClient.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace onvif {

class COnvifLibrary
{
public:
    static constexpr int kMisses = 3;

    COnvifLibrary();
    ~COnvifLibrary();

    void SetConnectTime(int waitMs, int tries);
    void SetDisconnectCallback(OnvifDisconnectCallback callback, void* user);
    void SetKeepAlive(int intervalMs);
    void SetSearchTarget(const std::string& address, int port);
    void SetRtspBasic(bool allowed);
    void SetStreamStall(int ms);

    int Login(const std::string& address, int port, const std::string& user, const std::string& password, int& error);
    int Logout(int loginHandle);
    std::shared_ptr<COnvifDevice> Device(int loginHandle);

    int StartStream(int loginHandle, const OnvifStreamRequest& request, OnvifStreamCallback callback, void* user);
    int StopStream(int streamHandle);
    int StreamAudio(int streamHandle);
    int StreamAudioFormat(int streamHandle);

    int Search(OnvifLanRecord* records, int capacity, int& found, int waitMs);
    // One discovery answer into a record; false when it is no device we can use.
    static bool FillLanRecord(const ProbeMatch& match, const std::string& sender, OnvifLanRecord& record);

private:
    void KeepAliveLoop();
    void ReapRetired();
    void OnStreamStalled(int loginHandle);
    // Marks the logins lost and calls the disconnect callback once for each still logged in,
    // with `cause` (an OnvifLoss).
    void ReportLost(const std::vector<int>& handles, int cause);

    std::mutex m_mutex;
    std::map<int, std::shared_ptr<COnvifDevice>> m_logins;
    std::map<int, std::unique_ptr<COnvifStream>> m_streams;
    std::vector<std::unique_ptr<COnvifStream>> m_retired; // stopped from their own thread
    int m_nextLogin = 1;
    int m_nextStream = 1;
    int m_timeoutMs = 5000;
    int m_tries = 1;
    int m_keepAliveMs = 10000;
    bool m_rtspBasic = false;
    int m_stallMs = 10000;
    std::vector<int> m_stalled; // logins whose stream went silent, reported by the keep-alive thread
    std::string m_searchAddress = "239.255.255.250";
    int m_searchPort = 3702;
    OnvifDisconnectCallback m_disconnect = nullptr;
    void* m_disconnectUser = nullptr;

    // Held while a disconnect callback runs: a logout waits on it, so no callback follows
    // a logout that has returned.
    std::mutex m_eventGate;
    std::thread m_keepAlive;
    std::condition_variable m_wake;
    bool m_closing = false;
};

} // namespace onvif
