// The playback handle reaches the decode channel of a playback window through IPlaybackChannel;
// here each window number gets one adapter over the pool's channel of that window. The adapter
// looks the channel up on every call, so a pool built again is followed.
#include "media/CPlaybackChannelSource.h"

#include "media/CDecodeChannel.h"
#include "media/CDecodeManager.h"

#include "base/core/IPlaybackChannel.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Window numbers run from 0 to kWindows - 1; the same number indexes the adapter table and picks
// the pool's channel.
constexpr int kWindows = CDecodeManager::kMaxChannels;

// The handle's end-of-file callbacks by port; the player's own callback type differs.
std::array<std::atomic<IPlaybackChannel::FileEndCallback>, CDecodeManager::kSparePort + 1> g_fileEnd{};

// The player calls this with its port, and the port picks the callback that SetFileEndCallback
// stored; `user` passes through unchanged.
void FileEndTrampoline(int port, uint32_t user)
{
    if (port < 0 || port >= static_cast<int>(g_fileEnd.size()))
        return;
    // The slot is read once into a local, so a null stored by another thread between the test and
    // the call cannot be called.
    if (IPlaybackChannel::FileEndCallback callback = g_fileEnd[static_cast<std::size_t>(port)].load())
        callback(port, user);
}

// Puts point[0] in the low 32 bits and point[1] in the high ones: {3, 5} becomes
// 0x0000000500000003. A null point gives 0, the same as {0, 0}.
int64_t PackPoint(const int32_t* point)
{
    if (!point)
        return 0;
    // Without the step through uint32_t a negative point[0] would be sign-extended and overwrite
    // the high half: {-1, 2} must give 0x00000002FFFFFFFF.
    return static_cast<int64_t>(static_cast<uint32_t>(point[0])) | (static_cast<int64_t>(point[1]) << 32);
}

class CWindowChannel : public IPlaybackChannel
{
public:
    CWindowChannel(CPartSource<CDecodeManager> pool, int wndNo) : m_pool(std::move(pool)), m_wndNo(wndNo) {}

    void SetPlayWnd(uint64_t wnd) override
    {
        With([&](CDecodeChannel& c) {
            c.SetPlayWnd(wnd);
            return true;
        });
    }
    void DisplayRegion(uint64_t, const int32_t* region, const int32_t* secondRegion, int value1, int value2,
                       bool enable) override
    {
        // The channel takes its arguments in another order than this interface, value1 ahead of
        // both points; the unnamed first parameter is not passed on.
        With([&](CDecodeChannel& c) {
            c.DisplayRegion(value1, PackPoint(region), PackPoint(secondRegion), value2, 0, enable ? 1 : 0);
            return true;
        });
    }
    bool OpenFile(int fileKind, const char* path) override
    {
        return With([&](CDecodeChannel& c) { return c.OpenFile(0, RecordedFileSource(fileKind), path); });
    }
    void CloseFile() override
    {
        With([](CDecodeChannel& c) { return c.CloseFile(); });
    }
    bool StartPreview() override
    {
        return With([](CDecodeChannel& c) { return c.StartPreview(0); });
    }
    void StopPreview(int flag) override
    {
        With([&](CDecodeChannel& c) { return c.StopPreview(flag); });
    }
    bool OpenSound() override
    {
        return With([](CDecodeChannel& c) { return c.OpenSound(); });
    }
    bool CloseSound() override
    {
        return With([](CDecodeChannel& c) { return c.CloseSound(0); });
    }
    void FastPlay() override
    {
        With([](CDecodeChannel& c) { return c.FastPlay(); });
    }
    void SlowPlay() override
    {
        With([](CDecodeChannel& c) { return c.SlowPlay(); });
    }
    bool PausePlay(bool pause) override
    {
        return With([&](CDecodeChannel& c) { return c.PausePlay(0, pause ? 1 : 0); });
    }
    void SetPlayPos(double position) override
    {
        With([&](CDecodeChannel& c) { return c.SetPlayPos(0, static_cast<float>(position)); });
    }
    double GetPlayPos() override
    {
        // With() yields only a bool, so the getters look the channel up themselves; 0.0 may also
        // mean that there is no channel.
        CDecodeChannel* channel = Channel();
        return channel ? channel->GetPlayPos() : 0.0;
    }
    int64_t GetPlayedTime() override
    {
        CDecodeChannel* channel = Channel();
        return channel ? channel->GetPlayedTime(0, 0, nullptr) : 0;
    }
    bool NextFrame() override
    {
        return With([](CDecodeChannel& c) { return c.NextFrame(); });
    }
    bool PrevFrame() override
    {
        return With([](CDecodeChannel& c) { return c.PrevFrame(); });
    }
    void GetPictureSize(int* width, int* height) override
    {
        // Without a channel neither width nor height is written, so the caller has to set both
        // beforehand.
        With([&](CDecodeChannel& c) { return c.GetPictureSize(0, width, height); });
    }
    void SetFileEndCallback(FileEndCallback callback, uint32_t user) override
    {
        With([&](CDecodeChannel& c) {
            const int port = c.GetPort();
            if (port < 0 || port >= static_cast<int>(g_fileEnd.size()))
                return false;
            // Stored before the player is told, so an end reported at once already finds its
            // callback; a null empties the slot first, and a late report then does nothing.
            g_fileEnd[static_cast<std::size_t>(port)].store(callback);
            return c.SetFileEndCallback(0, callback ? &FileEndTrampoline : nullptr, user);
        });
    }
    int GetPort() override
    {
        CDecodeChannel* channel = Channel();
        // Falls back to the window number, so a result here does not show that a channel exists.
        return channel ? channel->GetPort() : m_wndNo;
    }

private:
    CDecodeChannel* Channel() const
    {
        CDecodeManager* pool = m_pool.Get();
        return pool ? pool->GetChannel(m_wndNo) : nullptr;
    }
    // Runs `work` on the window's current channel. False means either that there was no channel or
    // that the work itself returned false; the void methods drop the result.
    template <typename Work>
    bool With(Work&& work)
    {
        CDecodeChannel* channel = Channel();
        return channel && work(*channel);
    }

    const CPartSource<CDecodeManager> m_pool;
    const int m_wndNo;
};

} // namespace

// The static table owns the adapters: callers must not delete the pointer, and repeated calls for
// one window return the same one.
IPlaybackChannel* PlaybackWindowChannel(const CPartSource<CDecodeManager>& pool, int wndNo)
{
    static std::array<std::unique_ptr<CWindowChannel>, kWindows> adapters;
    static std::mutex mutex;
    if (wndNo < 0 || wndNo >= kWindows)
        return nullptr;
    // Checked on each call, so a window whose channel is gone gets null even if its adapter was
    // made earlier.
    CDecodeManager* decoders = pool.Get();
    if (!decoders || !decoders->GetChannel(wndNo))
        return nullptr;
    // Keeps two first calls for one window from each making an adapter, where the second would
    // free the one already handed out.
    std::lock_guard<std::mutex> lock(mutex);
    auto& adapter = adapters[static_cast<std::size_t>(wndNo)];
    // The adapter keeps the pool source of the call that made it; later calls use theirs only for
    // the check above.
    if (!adapter)
        adapter = std::make_unique<CWindowChannel>(pool, wndNo);
    return adapter.get();
}
