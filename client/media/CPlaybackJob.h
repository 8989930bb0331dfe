#pragma once
// One playback or download of recordings on a device: asks the device's connection to play
// or download a recorded file or a time span, feeds a playback's stream into the decode
// channel of its window, turns the device's position reports into thousandths and watches
// them with its own monitor thread (a playback stuck near its end is finished; a download the
// device stops feeding is reported stalled, once). Reports go to the listener.
//
// The playback module calls the operations on its thread; the device calls back on its own.
// Those callbacks find the job through a token, never through its address: once Destroy has
// returned no callback runs for the job, whatever the device answered to the stop.

#include "media/IPlaybackListener.h"
#include "media/PlaybackJobs.h"
#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"
#include "devices/IDeviceRecords.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class CDecodeChannel;
class CDecodeManager;
class CPlayWindow;
class ISocketInterFace;
struct Pelk_DeviceInfo;

class CPlaybackJob
{
public:
    // Seconds since 1970; tests replace it to age a download without waiting.
    using Clock = std::function<int64_t()>;
    static void SetClock(Clock clock);
    static int64_t Now();

    // How long the device may stay silent before a download counts as stalled or finished,
    // and how long a playback may stand above 900 thousandths before it counts as finished.
    static constexpr int kSilenceSeconds = 30;
    static constexpr int kMonitorPeriodMs = 500;
    static constexpr int kMaxSpeedLevel = 3;
    static constexpr int kTextField = 256;
    static constexpr int kNoLocalFile = -2;

    // What a job uses: the device records (its connection and login), the decode pool whose
    // channel shows a playback's window, and where its events go; and what the playback module
    // uses besides: the playback window of a window number (256-319), which it frees when the
    // window's file has ended, null while there is none.
    struct Parts {
        CPartSource<IDeviceRecords> records;
        CPartSource<CDecodeManager> pool;
        CPartSource<IEventSink> events;
        std::function<CPlayWindow*(int wndNo)> playbackWindow;
    };

    CPlaybackJob(IPlaybackListener* listener, Parts parts);
    ~CPlaybackJob();
    CPlaybackJob(const CPlaybackJob&) = delete;
    CPlaybackJob& operator=(const CPlaybackJob&) = delete;

    // The device handle (above 0) on success, 0 on failure (also when the device refused with a
    // negative code), -1 when the session's device is unknown, kNoLocalFile when a download found
    // no file to write in `folder`, the download folder, inside which a download makes a new file.
    int StartByFile(bool download, const PlaybackFileJob& session, bool timeSpan, int position,
                    const QByteArray& folder);
    int StartByTime(bool download, const PlaybackTimeJob& session, int position, const QByteArray& folder,
                    const QByteArray& name);
    bool Stop();
    bool StopDownload();
    bool TogglePause();
    // 1 slower, 2 faster.
    bool ChangeSpeed(int direction);
    bool NextFrame();
    bool PrevFrame();
    bool SeekByFile(int position, const PlaybackFileJob& session, bool restart);
    bool SeekByTime(int position, const PlaybackTimeJob& session, bool restart);
    void DisplayRegion(int64_t leftTop, int64_t rightBottom, int value1, int value2, bool enable);
    void OpenSound();
    void CloseSound();
    // Ends the monitor, stops an active job and waits until no device callback runs for it.
    void Destroy();

    int Kind() const { return m_kind.load(); }
    int SessionId() const { return m_session.load(); }
    int DeviceHandle() const { return m_handle.load(); }
    bool IsActive() const { return m_handle.load() != 0; }
    bool IsDownload() const { return m_download.load(); }
    int DeviceId() const { return m_deviceId.load(); }
    int Channel() const { return m_channel.load(); }
    int WindowNo() const { return m_wndNo.load(); }
    bool Paused() const { return m_paused.load(); }
    int SpeedMode() const { return m_speedMode; }
    int SpeedLevel() const { return m_speedLevel; }
    // 4 while a download runs, kDownloadFinished once its end was reported.
    static constexpr int kDownloadFinished = 5;
    int DownloadState() const { return m_downloadState.load(); }
    void SetDownloadState(int state) { m_downloadState.store(state); }
    // Name of the played or downloaded recording, and the local file of a download.
    QByteArray Name() const;
    QByteArray Path() const;

    // Thousandths of done in total, computed in 64 bits and kept within 0-1000.
    static int Permille(uint64_t done, uint64_t total);

    // Entry points of the device's callbacks (the user value is the job's token).
    static void PositionCallback(int handle, int total, int done, void* user);
    static void StreamDataCallback(int handle, int dataType, const unsigned char* data, int length, void* user);

    // One pass of the monitor (tests drive it with an injected clock).
    void MonitorPass();

private:
    struct DeviceTarget;
    // The device record and its connection; false without the record.
    bool FindDevice(int deviceId, DeviceTarget& out) const;
    void RaiseEvent(Pelk_Event event, int device, int channel, int window) const;

    const Parts m_parts;

    struct Target {
        bool ok = false;
        Pelk_DeviceInfo* device = nullptr;
        ISocketInterFace* connection = nullptr;
    };

    void OnDeviceProgress(int total, int done);
    int OnStreamData(int dataType, const unsigned char* data, int length);
    void Reset();
    void Report(int type, int value);
    void MonitorLoop();
    int PlaybackPermille();
    int64_t PlayedTime();
    CDecodeChannel* WindowChannel(int wndNo) const;
    bool OpenWindowChannel(CDecodeChannel* channel, uint64_t wnd, int vendor);
    void CloseWindowChannel(int wndNo);
    int StartDownloadByFile(const Pelk_DeviceInfo& device, ISocketInterFace* connection, const RecordFileItem& item,
                            const QByteArray& folder);
    // Keeps the handle a download's start got, or frees the job and removes the empty file
    // when the device refused the start. The handle, or 0.
    int TakeDownloadHandle(int handle, const QByteArray& localPath);
    void SetText(QByteArray& field, const QByteArray& text);
    bool Speed(ISocketInterFace* connection, bool fast, int level);

    IPlaybackListener* const m_listener;
    const intptr_t m_token;

    std::atomic<int> m_kind{0};
    std::atomic<int> m_session{0};
    std::atomic<int> m_handle{0};
    // Set before the device is asked to start: its first data and reports may come before
    // the call that starts it has returned the handle.
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_download{false};
    std::atomic<int> m_deviceId{0};
    std::atomic<int> m_channel{0};
    std::atomic<int> m_wndNo{-1};
    std::atomic<bool> m_paused{false};
    std::atomic<uint32_t> m_total{0};
    std::atomic<uint32_t> m_done{0};
    std::atomic<bool> m_timeSpan{false};
    std::atomic<int> m_downloadState{0};
    int m_speedMode = 0; // 0 normal, 1 slow, 2 fast (module thread only)
    int m_speedLevel = 0;
    std::atomic<int64_t> m_lastReport{0};
    std::atomic<int64_t> m_begin{0};
    std::atomic<int64_t> m_end{0};
    std::atomic<int64_t> m_lastDeviceReport{0};
    std::atomic<int> m_lastPermille{0};
    std::atomic<int64_t> m_lastChange{0};
    std::atomic<bool> m_finished{false};
    // A download reports its stall or failure once; the module then ends it.
    std::atomic<bool> m_stallReported{false};

    mutable std::mutex m_textMutex;
    QByteArray m_name;
    QByteArray m_path;

    // Held by the monitor while it reads the window's channel and by a stop while it closes it.
    std::mutex m_channelMutex;

    std::mutex m_monitorMutex;
    std::condition_variable m_monitorWake;
    bool m_stopMonitor = false;
    std::thread m_monitor;
};
