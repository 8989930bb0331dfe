#pragma once
// The live preview of one channel of one device: the device's live stream, asked for through
// the device's connection, fed block by block into the decode channel of one window, and the
// channel-level work of the live-view module (snapshot, sound, colour, volume, display region,
// render status, local recordings) on that channel.
//
// The live-view module calls a session only on its own thread and under its session mutex.
// The stream arrives on the device SDK's thread and goes straight to the channel: it reaches
// the session through a token, never a raw pointer, so a block still in flight when the
// session goes is dropped instead of touching freed memory.

#include "api/PelkClient.h"
#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"
#include "devices/IDeviceRecords.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CDecodeChannel;
class CDecodeManager;

class CRealSession
{
public:
    // A session opened without a window (a snapshot of a channel nobody watches) uses the
    // spare decode channel.
    static constexpr int kSpareWindow = 490;

    // What a session uses: the device records (its connection and login), the decode pool
    // whose channel shows its window, and where its events go.
    struct Parts {
        CPartSource<IDeviceRecords> records;
        CPartSource<CDecodeManager> pool;
        CPartSource<IEventSink> events;
    };

    CRealSession(int deviceId, int channel, int window, Parts parts);
    // Closes the video when a stream is held.
    ~CRealSession();

    CRealSession(const CRealSession&) = delete;
    CRealSession& operator=(const CRealSession&) = delete;

    // Opens the channel of window `wndNo` into the native window `wnd` and asks the device for
    // the stream. A session that played in another window closes that window's channel, so
    // the old window does not go on showing a stream nobody feeds any more; its recordings are
    // cut there and go on in the new window's channel (TakeMovedRecordings).
    bool OpenVideo(uint64_t wnd, int wndNo);
    // Why the last OpenVideo failed: a negative result code, -1 when the connection told no
    // reason.
    int OpenError() const { return m_openError; }
    // The last OpenVideo failed at the device's stream (not for want of a device record, a
    // connection or a decode channel): a later try may succeed.
    bool StreamRefused() const { return m_streamRefused; }
    // 0, or -100 when the device refused to stop the stream (the channel is closed anyway).
    int CloseVideo(uint64_t wnd, int unused);
    void AttachWindow(uint64_t wnd);

    // The connection's stream callback; `user` is the session's token.
    static void RealDataCallback(int handle, int dataType, const unsigned char* data, int length, void* user);
    void OnStreamData(int handle, int dataType, const unsigned char* data, int length);
    // A picture was decoded since the video opened (a picture size was reported).
    bool HasPicture() const { return m_hasPicture.load(); }

    bool CapturePicture(const QString& path);
    // 0 when the sound plays, else why not: PELK_ERR_AUDIO_FORMAT (the stream's audio cannot be
    // played), PELK_ERR_NO_AUDIO_OUTPUT (the computer has nothing to play it on) or
    // PELK_ERR_WINDOW_NOT_PLAYING (no channel).
    int OpenSound();
    // The Pelk_AudioFormat of audio that cannot be played.
    int AudioFormat() const { return m_audioFormat; }
    bool CloseSound();
    bool SetColor(int brightness, int contrast, int saturation, int hue);
    // Volume 0-10 (clamped) onto the channel's 0-65535.
    bool SetVolume(int volume);
    // 1-10; false when there is no channel.
    bool GetVolume(int& volume);
    void NotifyWindow(uint64_t wnd, int value1, int value2);
    void DisplayRegion(uint64_t wnd, int64_t leftTop, int64_t rightBottom, int value1, int value2, bool enable);
    bool SetRenderStatus(uint8_t status);

    // Seconds since 1970 for the recordings' start and stop times and their package cuts;
    // the system clock unless a test sets another (an empty function restores it).
    using Clock = std::function<int64_t()>;
    static void SetClock(Clock clock);
    static int64_t Now();

    // The player-side recording into "<folder>/<window + 1>/<time>.avi". A name already taken
    // or used by this session before (two files within one millisecond) moves on to the next
    // millisecond, so a cut never reopens the file it just closed, nor the application deletes
    // a new file under the name of a small one it drops.
    bool StartDataRecord(int value, const QString& folder);
    void StopDataRecord();
    // The channel's DataRecordFailure while the player-side recording runs, else 0.
    int DataRecordFailure() const;
    // The channel's RecordError while the plan recording runs, else 0.
    int RecordError() const;
    // The channel's own recording into "<folder>/<window + 1>/<time>.avi" (".h264" for other
    // vendors than the maker's protocol).
    bool StartRecord(const QString& folder);
    // Why the window's folder under `folder` can take no new recording file (it is a link, no
    // folder, another user's, or the system refuses to write there), in the system's words;
    // empty when it can. Asked after a start failed.
    QString RecordFolderRefusal(const QString& folder) const;
    // "<folder>/<window + 1>", where the window's files go.
    QString WindowFolder(const QString& folder) const;
    // True when a recording was closed.
    bool StopRecord();
    int IsRecording();

    int DeviceId() const { return m_deviceId; }
    int Channel() const { return m_channel; }
    int Window() const { return m_window; }
    // A plan recording moved to another window records into that window's folder.
    void SetWindow(int window) { m_window = window; }
    int DecodeWindow() const { return m_decodeWindow.load(); }
    int StreamHandle() const { return m_streamHandle; }
    bool HasStream() const { return m_streamHandle != 0; }
    int Stream() const { return m_stream; }
    void SetStream(int stream) { m_stream = stream; }
    void SetDecodeFlag(int flag) { m_decodeFlag = flag; }
    bool SoundOn() const { return m_soundOn; }

    struct RecordFile {
        bool on = false;
        int64_t start = 0;
        int64_t stop = 0;
        QString fileName;
        QString folder;
    };
    // A file a move to another window closed: `goesOn` when its recording went on in a new file
    // of the new window's channel.
    struct MovedRecording {
        bool dataRecord = false;
        RecordFile closed;
        bool goesOn = false;
    };
    // The files the last OpenVideo closed in moving the recordings, in the order they closed;
    // the caller reports each.
    std::vector<MovedRecording> TakeMovedRecordings() { return std::exchange(m_moved, {}); }

    const RecordFile& DataRecord() const { return m_dataRecord; }
    const RecordFile& OwnRecord() const { return m_ownRecord; }
    // Where the recording's current file lies.
    QString FilePath(const RecordFile& file) const;

private:
    bool DeviceOf(Pelk_DeviceInfo& out) const;
    CDecodeChannel* Channel(int window) const;
    CDecodeChannel* DecodeChannel() const { return Channel(m_decodeWindow.load()); }
    // Display region off, stop playing, close the stream on the channel.
    static void ShutChannel(CDecodeChannel* channel);
    void StopStream();
    // Ends the running recordings in the decode channel now in use, each closed file noted in
    // m_moved as not going on.
    void EndRecordingsForMove();
    // A name after every name this session used before, free in the folder.
    QString NewFileName(const QString& folder, const QString& extension);
    // Tags a recording that has just opened and notes it as being written.
    void NoteOpened(const QString& path, int type, int provider, int64_t start) const;
    void RaiseRecordEvent(Pelk_Event event, int result) const;

    const Parts m_parts;
    const int m_deviceId;
    const int m_channel;
    int m_window;
    const uintptr_t m_token;
    int m_streamHandle = 0;
    int m_openError = -1;
    bool m_streamRefused = false;
    int m_stream = 0;
    std::atomic<int> m_decodeWindow{-1};
    int m_decodeFlag = 0;
    bool m_soundOn = false;
    bool m_audioUnplayable = false; // of the stream open now
    int m_audioFormat = 0;          // its Pelk_AudioFormat when it cannot be played
    RecordFile m_dataRecord;
    RecordFile m_ownRecord;
    QString m_lastFileStem;
    std::vector<MovedRecording> m_moved;
    // The time (Now) the last block of the stream came in: a recording's file ends with the last
    // picture written into it, not when its close came (a device that stopped answering is
    // noticed seconds later; a camera may send nothing for a minute).
    std::atomic<int64_t> m_lastData{0};
    // The stop time of a recording that began at `start`: its last picture, or its start when
    // none came since.
    int64_t EndOfPictures(int64_t start) const;
    // Touched by the stream thread only (the flag is read by the module's capture).
    int m_width = 0;
    int m_height = 0;
    std::atomic<bool> m_hasPicture{false};
};
