// The connection of the maker's own devices (vendor 0) over the Quoril SDK. One instance per
// process serves every device of the maker; logins are the SDK's handles, this class keeps no
// table of them.
//
// Login log: every login appends what it tried ("before login, ip=…,port=…") and how it
// ended to ZeltConnectDeviceLog.txt in the base folder. Neither user names nor passwords are
// ever written there. The file is the owner's only and is rotated (to ….txt.1) once it would
// pass kLoginLogMaxBytes: devices that never answer are tried again all day.
#pragma once

#include "api/PelkAlarmKinds.h"
#include "devices/ISocketInterFace.h"

#include <QMutex>
#include <QReadWriteLock>
#include <QString>

#include <array>
#include <atomic>
#include <deque>
#include <memory>

struct QuorilLanRecord;
struct QuorilFileRecord;
class CMyThread;

class CZeltConnect : public ISocketInterFace
{
public:
    // Searches running at once; more wait in a queue for the next free worker.
    static constexpr int kSearchThreads = 64;
    // A search never asks the device for more than this many rounds.
    static constexpr int kMaxSearchRounds = 1000;
    static constexpr int kMaxFilesPerRound = 1024;
    // Room of the SDK's LAN search answer and the largest number of records it holds.
    static constexpr int kLanSearchBytes = 200000;
    static constexpr int kLanRecordsMax = 500;
    static constexpr int kDeviceLogPageSize = 20484;

    CZeltConnect();
    ~CZeltConnect() override;

    // The alarm kind of a device event code. A code the table does not name is passed on as
    // video loss, as the maker's devices have always been read.
    static Pelk_AlarmKind AlarmTypeFromEventCode(int eventCode);
    // Record type from the tags in a device file name ("[R]" 3, "[M]" 2, "[H]" 4, "[A]" 1,
    // none 3; the first tag in that order wins). Reads at most `length` bytes.
    static int RecordTypeFromFileName(const char* name, int length);
    // Serial number of a device that reports none: MD5 (short form) of its MAC + 5 as 12 hex
    // digits. Empty for a MAC that is not six hexadecimal groups.
    static QString SerialFromMac(const char* mac);
    // One LAN search record as the library's record; the IPv6 texts only when asked.
    static void FillLanDeviceInfo(const QuorilLanRecord& record, bool withIpv6, Pelk_LanDeviceInfo& out);

    // Record searches running or waiting for a worker.
    int RunningSearches();

    // Where the login log is written (default: the base folder).
    static void SetLoginLogPath(const QString& path);
    static QString LoginLogPath();
    static constexpr qint64 kLoginLogMaxBytes = 4 * 1024 * 1024;
    static void WriteLoginLog(const QString& text);

    int ConnectDevice(Pelk_DeviceInfo& in, Pelk_DeviceInfo& out) override;
    bool DisconnectDevice(int loginHandle) override;
    int ConnectChanel(int loginHandle, int channel, int stream, void* window, StreamDataCallback callback,
                      void* user) override;
    bool DisconnectChanel(int streamHandle, int loginHandle, int channel) override;
    int GetDevConfig(int loginHandle, int unused, int command, int channel, void* buffer, int size, int* returned,
                     bool raw) override;
    int SetDevConfig(int loginHandle, int unused, int command, int channel, const void* buffer, int size,
                     bool raw) override;
    bool MakeKeyFrame(int loginHandle, int channel, int stream) override;
    bool PTZControl(int loginHandle, int command, int channel, const PtzParams& params, const void* raw, int rawLength,
                    bool flag) override;
    int StartTalk(int loginHandle, const void* params16, TalkAudioCallback callback, void* user) override;
    bool StopTalk(int talkHandle, int unused) override;
    int SendTalkData(int talkHandle, const char* frame, int length) override;
    int FindRecordFile(const RecordSearchRequest& request, RecordSearchCallback callback, void* user) override;
    int PlayBackByRecordFile(int loginHandle, int channel, const RecordFileItem* item, PositionCallback onPosition,
                             StreamDataCallback onData, void* user, void* window) override;
    int DownLoadByTime(int loginHandle, int channel, int begin, int end, char* nameBuffer, int nameSize,
                       const char* localPath, PositionCallback onPosition, void* unusedCallback, void* user) override;
    int DownLoadByRecordFile(int loginHandle, int channel, const RecordFileItem* item, const char* localPath,
                             PositionCallback onPosition, void* user) override;
    int PlayBackByTime(int loginHandle, int channel, int begin, int end, PositionCallback onPosition,
                       StreamDataCallback onData, void* user, int unused) override;
    bool PausePlayBack(int playHandle, int, int, bool pause) override;
    bool StopPlayBack(int playHandle, int, int) override;
    bool StopDownLoad(int downloadHandle, int, int) override;
    bool SeekPlayBack(int playHandle, int value1, int value2, int, int) override;
    bool FastPlayBack(int playHandle, int, int value) override;
    bool SlowPlayBack(int playHandle, int, int value) override;
    bool SearchDevice(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs) override;
    bool SearchDeviceAsync(Pelk_LanDeviceInfo* out, int capacity, int* count, int waitMs, int ipv6) override;
    int SyncDeviceTime(int loginHandle) override;
    int ModifyDeviceIP(const LanIpChangeRequest& request) override;
    bool SetAlarmListen(int loginHandle, bool on) override;
    int SendDevCommand(int loginHandle, const void* query72, void* result, int resultSize, int unused) override;
    int RebootDevice(int loginHandle) override;
    void SetMessageCallback(int kind, DeviceMessageCallback onMessage, ConnectionEventCallback onEvent,
                            void* user) override;

private:
    struct SearchJob {
        RecordSearchRequest request;
        RecordSearchCallback callback = nullptr;
        void* user = nullptr;
    };
    struct SearchSlot;

    static void OnDisconnect(int loginHandle, const char* address, int port, void* user);
    static int OnMessage(int loginHandle, const char* message, int length, void* user);
    static void OnRealData(int handle, int dataType, const unsigned char* data, int length, void* user);
    static void OnLanDevice(const QuorilLanRecord* record, void* user);
    static void SearchThreadProc(void* slot);

    void RunSearch(const SearchJob& job);
    void RunSearchSlot(SearchSlot& slot);
    void SetClockAfterLogin(int loginHandle);

    QMutex m_streamMutex;

    // Guards the two stored callbacks and their users. The SDK's threads hold it for reading
    // while they run a callback, so once SetMessageCallback has replaced one, the old one is
    // no longer running anywhere.
    QReadWriteLock m_callbackLock;
    DeviceMessageCallback m_messageCallback = nullptr;
    void* m_messageUser = nullptr;
    ConnectionEventCallback m_eventCallback = nullptr;
    void* m_eventUser = nullptr;

    QMutex m_searchRingMutex;
    std::array<std::unique_ptr<SearchSlot>, kSearchThreads> m_searchSlots;
    int m_ringIndex = 0;
    std::deque<SearchJob> m_pendingSearches;
    std::atomic<bool> m_closing{false};

    QMutex m_lanMutex; // held for a whole asynchronous LAN search
    Pelk_LanDeviceInfo* m_lanResults = nullptr;
    int m_lanFound = 0;
    int m_lanCapacity = 0;
    bool m_lanIpv6 = false;
};
