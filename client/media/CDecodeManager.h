#pragma once
// The decode-channel pool: one channel per video window number (live view 0-255, playback
// 256-319) and one spare channel on player port 490 for work without a window. Channels are
// made by the factory the player side registers; a build without one has no channels, and
// every lookup yields none. A channel, once made, stays until the pool releases its channels.

#include "media/CDecodeChannel.h"

#include <QMutex>

#include <array>
#include <functional>
#include <memory>

class CDecodeManager {
public:
    static constexpr int kMaxChannels = 320;
    static constexpr int kSparePort = 490;
    // Makes the channel that drives a player port.
    using ChannelFactory = std::function<std::unique_ptr<CDecodeChannel>(int port)>;

    // The pool, created on first use; it lives until the process ends.
    static CDecodeManager* GetInstance();
    // Registered once by the player side, before the library starts.
    static void SetChannelFactory(ChannelFactory factory);

    CDecodeManager(const CDecodeManager&) = delete;
    CDecodeManager& operator=(const CDecodeManager&) = delete;

    // Allows `count` window channels and makes the spare channel. False (nothing changes)
    // when count is above 320 or negative.
    bool Init(int count);
    // The channel of a window (made on first use), the spare channel for 490, or null for a
    // number outside the pool or when no factory is registered.
    CDecodeChannel* GetChannel(int wndNo);
    // Destroys every channel and forgets the count (shut-down of a test's library).
    void ReleaseChannels();

private:
    CDecodeManager() = default;
    std::unique_ptr<CDecodeChannel> MakeChannel(int port);
    static void OnChannelStatus(int window, int status, void* pool);

    QMutex m_mutex;
    int m_count = 0;
    std::array<std::unique_ptr<CDecodeChannel>, kMaxChannels + 1> m_channels;
};
