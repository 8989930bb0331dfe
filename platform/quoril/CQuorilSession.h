// One login to one device: its TCP connection, the thread that reads it, the requests
// waiting for replies and the streams, playbacks, downloads and talks that run on it.
//
// Every callback of the session runs on its reader thread while the session's callback
// mutex is held; a stop removes the entry first and then takes that mutex once, so
// when the stop returns no callback for the entry is running or will run.
#ifndef QUORIL_CQUORILSESSION_H
#define QUORIL_CQUORILSESSION_H

#include "CQuorilSocket.h"
#include "Quoril.h"
#include "QuorilWire.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quoril {

class CQuorilSession : public std::enable_shared_from_this<CQuorilSession>
{
public:
    enum class ChannelKind { Live = 1, Playback = 2, Download = 3, Talk = 4 };

    struct Channel {
        ChannelKind kind = ChannelKind::Live;
        int handle = 0;
        uint32_t wireId = 0;
        QuorilDataCallback onData = nullptr;
        void* dataUser = nullptr;
        QuorilPosCallback onPos = nullptr;
        void* posUser = nullptr;
        QuorilTalkCallback onTalk = nullptr;
        void* talkUser = nullptr;
        std::FILE* file = nullptr; // download target, owned by the session
        std::string path;          // its name, removed when the download fails
        uint32_t total = 0;
        uint32_t done = 0;
        bool finished = false;
        // A live stream's callback has been given once (at its start or after it).
        bool attached = false;
    };

    struct Hooks {
        std::function<void(int loginHandle, const char* message, int length)> onMessage;
        std::function<void(int loginHandle, const std::string& address, int port)> onLost;
    };

    ~CQuorilSession();

    // Connects and logs in within waitMs per try. 0 and the session, or an error code. Every
    // message of the session carries `magic` (the other vendors' stand-ins speak the same
    // protocol under their own).
    static int Open(const std::string& address, int port, const std::string& userName, const std::string& password,
                    int waitMs, int tries, QuorilDeviceInfo* info, std::shared_ptr<CQuorilSession>& session,
                    uint32_t magic = wire::kMagic);

    // Starts the reader thread; from now on pushes and losses reach the hooks.
    void Start(int loginHandle, int keepAliveSeconds, Hooks hooks);
    // Ends the session: optionally says goodbye to the device, stops the reader, closes
    // download files. No hook or channel callback runs after it returns.
    void Close(bool sayLogout);

    // Sends a request and waits for its reply. Returns the device's result (0 success or
    // a negative error) and the reply's fields after the result in `reply`. `onAnswer`, when
    // given, sees a successful reply's fields on the reader thread before it reads on, so
    // it can prepare for what the device sends right after the reply.
    using AnswerHook = std::function<void(const wire::Bytes& fields)>;
    int Request(uint16_t type, const wire::Bytes& payload, int waitMs, wire::Bytes* reply = nullptr,
                AnswerHook onAnswer = {});
    // Sends a message nobody waits an answer for.
    bool Send(uint16_t type, const wire::Bytes& payload);

    void AddChannel(const Channel& channel);
    // A live stream started without its callback keeps what comes before the callback is
    // given (a device sends the key frame first: without it the picture waits for the next
    // one), within kEarlyBytes, and hands it over, in order, before the next piece of data.
    bool SetDataCallback(int handle, QuorilDataCallback onData, void* user);
    // Removes the entry and waits for a callback of it that is running on another thread.
    bool RemoveChannel(int handle, Channel* removed = nullptr);
    bool FindChannel(int handle, Channel& channel) const;
    // Sets the size a download or playback announced, leaving the rest of its state alone.
    void SetChannelTotal(int handle, uint32_t total);

    void SetAlarmListen(bool on) { m_alarmListen = on; }
    bool IsAlive() const { return m_alive; }
    bool OnReaderThread() const;
    int LoginHandle() const { return m_loginHandle; }

private:
    struct PendingReply {
        bool done = false;
        int result = 0;
        wire::Bytes payload;
        AnswerHook onAnswer;
    };

    CQuorilSession() = default;
    void ReaderLoop();
    // Reads one whole message within waitMs. 0 or an error code.
    int ReadMessage(wire::FrameHeader& header, wire::Bytes& payload, int waitMs);
    void Dispatch(const wire::FrameHeader& header, const wire::Bytes& payload);
    void DispatchData(ChannelKind kind, uint32_t wireId, const unsigned char* data, size_t size, int dataType);
    // Keeps a piece of data of a live stream whose callback is not given yet; channel mutex held.
    void KeepEarlyData(int handle, const unsigned char* data, size_t size, int dataType);
    // Ends a playback or download with the device's result (0 complete); callback mutex held.
    void EndTransfer(uint32_t wireId, int result);
    // Ends every running playback and download with `reason`; callback mutex held.
    void FailTransfers(int reason);
    // Closes an ended transfer's file and reports its end: -1 when it is complete, else the
    // reason. The file of a download that failed stays as it is, for the caller to keep or
    // remove.
    static void ReportEnd(Channel& channel, int result);
    void FailPending();
    static uint64_t WireKey(ChannelKind kind, uint32_t wireId) { return uint64_t(kind) << 32 | wireId; }

    CQuorilSocket m_socket;
    uint32_t m_magic = wire::kMagic;
    std::string m_address;
    int m_port = 0;
    int m_loginHandle = 0;
    int m_keepAliveSeconds = 5;
    Hooks m_hooks;

    std::mutex m_sendMutex;
    std::atomic<uint32_t> m_nextSequence{1};
    std::atomic<std::chrono::steady_clock::rep> m_lastSend{0};

    std::mutex m_pendingMutex;
    std::condition_variable m_pendingCond;
    std::map<uint32_t, PendingReply> m_pending;

    mutable std::mutex m_channelMutex;
    std::map<int, Channel> m_channels;      // by handle
    std::map<uint64_t, int> m_handleByWire; // (kind, wire id) -> handle
    struct EarlyData {
        std::vector<std::pair<int, wire::Bytes>> pieces; // data type, bytes
        size_t bytes = 0;
    };
    std::map<int, EarlyData> m_early; // by handle: live data that came before its callback

    std::mutex m_callbackMutex;
    std::thread m_reader;
    std::atomic<std::thread::id> m_readerId{};
    std::atomic<bool> m_alive{false};
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_alarmListen{false};
};

} // namespace quoril

#endif
