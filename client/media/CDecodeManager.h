#pragma once
// The decode-channel pool: one channel per video window number (live view 0-255, playback
// 256-319) and one spare channel on player port 490 for work without a window. Channels are
// made by the registered factory; when the library starts without one, the player-backed
// CDecodeSoftChannel is registered. A pool without a factory has no channels, and every lookup
// yields none. A channel, once made, stays until the pool releases its channels.
//
// The pool also offers what talk audio needs without a channel: bare player ports for the
// device's audio and the microphone capture.
//
// The library's pool is made once by the lifecycle and lives until the process ends; a test
// may build one of its own.

#include "media/CDecodeChannel.h"

#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"
#include "devices/ITalkAudio.h"

#include <QMutex>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class CDecodeManager : public ITalkAudio
{
public:
    static constexpr int kMaxChannels = 320;
    static constexpr int kSparePort = 490;
    // Makes the channel that drives a player port.
    using ChannelFactory = std::function<std::unique_ptr<CDecodeChannel>(int port)>;

    // `events` is where the windows' status goes (PostWindowStatus); nothing is posted while it
    // has no sink.
    explicit CDecodeManager(CPartSource<IEventSink> events);
    // Registered once by the player side, before the library starts.
    static void SetChannelFactory(ChannelFactory factory);

    CDecodeManager(const CDecodeManager&) = delete;
    CDecodeManager& operator=(const CDecodeManager&) = delete;

    // The library's start: room for every live-view and playback window, with the player's
    // channels unless a test registered its own factory.
    void Start();
    // Allows `count` window channels and makes the spare channel. False (nothing changes)
    // when count is above 320 or negative.
    bool Init(int count);
    // The channel of a window (made on first use), the spare channel for 490, or null for a
    // number outside the pool or when no factory is registered.
    CDecodeChannel* GetChannel(int wndNo);
    // Destroys every channel and forgets the count (shut-down of a test's library).
    void ReleaseChannels();

    // Exchanges the channels of two windows (each keeps its port and window handle), stopping
    // and restarting their playing: 1, or 0 when a number is outside the pool or no channel
    // can be made.
    int SwapChannels(int wndA, int wndB);

    // Talk audio on a bare player port; only source kinds 0 and 1 (the maker's protocol and
    // ONVIF) are accepted, any other fails without touching the player.
    bool OpenTalkPort(int port, Pelk_StreamFraming framing) override;
    bool CloseTalkPort(int port, Pelk_StreamFraming framing) override;
    bool InputTalkData(int port, Pelk_StreamFraming framing, const uint8_t* data, int length) override;
    // Microphone capture through the player: (frame, size, user) per captured frame. Nothing is
    // started or stopped when `skip` is set (devices that capture elsewhere); that is no error.
    bool StartAudioCapture(CaptureCallback callback, int bits, int rate, int frameLength, void* user,
                           int skip) override;
    bool StopAudioCapture(int skip) override;

    // Converts the recorded file `source` into `target` through the player (mode 2: AVI),
    // reporting thousandths to `progress` (may be null): PELK_OK when the target holds the
    // recording, PELK_ERR_NOT_REGULAR_FILE for a source that is no regular file,
    // PELK_ERR_DISK_FULL when the target's disk had no room for it, otherwise
    // PELK_ERR_INVALID_PARAM. Runs on the caller's thread.
    using ConvertProgress = void (*)(int permille, void* user);
    static constexpr int kConvertToAvi = 2;
    static int ConvertRecordFile(const char* source, const char* target, int mode, ConvertProgress progress,
                                 void* user);

    // Posts the window's status to the application (NOTE_WINDOW_STATUS) unless the same status
    // was posted for it within the last 10 seconds. Windows outside 0-319 (the spare's 490)
    // are ignored. `now` is in seconds since 1970.
    void PostWindowStatus(int wndNo, int status);
    void PostWindowStatusAt(int wndNo, int status, int64_t now);

private:
    std::unique_ptr<CDecodeChannel> MakeChannel(int port);
    static void OnChannelStatus(int window, int status, void* pool);

    static constexpr int64_t kStatusRepeatSeconds = 10;
    struct WindowStatus {
        int status = 0;
        int64_t time = 0;
    };

    const CPartSource<IEventSink> m_events;
    QMutex m_mutex;
    int m_count = 0;
    std::array<std::unique_ptr<CDecodeChannel>, kMaxChannels + 1> m_channels;
    QMutex m_statusMutex;
    std::array<WindowStatus, kMaxChannels> m_status{};
};
