// The exported functions of the file ports: a port opened for a file, its player kept beside
// the port table.
#include "Rendax.h"

#include "CRendaxFilePlayer.h"
#include "CRendaxPort.h"
#include "RendaxInternal.h"

#include <array>
#include <memory>
#include <mutex>

namespace {

// Input of a file port: room for several large key frames; the player waits when it is full.
constexpr uint32_t kFilePool = 8 * 1024 * 1024;

// The mutex guards only the pointer, not the work done on the player afterwards. An empty pointer
// means that no file is open on the port.
struct FileSlot {
    std::mutex mutex;
    std::shared_ptr<CRendaxFilePlayer> player;
};

// Port numbers run from 0 to RENDAX_MAX_PORT inclusive, hence one slot more than the maximum.
// Callers index the table only after RendaxValidPort.
std::array<FileSlot, RENDAX_MAX_PORT + 1>& FileSlots()
{
    static std::array<FileSlot, RENDAX_MAX_PORT + 1> table;
    return table;
}

// Hands out a shared reference taken under the slot's lock. An invalid port gives null with no
// error recorded here, while a valid port without a file records RENDAX_ERR_ORDER.
std::shared_ptr<CRendaxFilePlayer> Player(int port)
{
    if (!RendaxValidPort(port))
        return nullptr;
    FileSlot& slot = FileSlots()[static_cast<size_t>(port)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.player)
        RendaxFail(port, RENDAX_ERR_ORDER);
    return slot.player;
}

// Runs `action` on the port's player: 1, or 0 with the reason recorded.
template <typename Action>
int WithPlayer(int port, Action action)
{
    std::shared_ptr<CRendaxFilePlayer> player = Player(port);
    if (!player)
        return 0;
    // The slot's lock is already released here, so a slow action does not block other calls on the
    // port. The reference in `player` keeps the object alive even if Rendax_CloseFile empties the
    // slot meanwhile.
    const int error = action(*player);
    return error == RENDAX_OK ? RendaxSucceed(port) : RendaxFail(port, error);
}

} // namespace

extern "C" {

// Opens the port as a stream first, then the player that works on it. The slot stays locked
// throughout, so a second call for the same port waits and then finds the slot taken.
RENDAX_API int Rendax_OpenFile(int port, const char* path)
{
    if (!RendaxValidPort(port))
        return 0;
    if (!path || !*path)
        return RendaxFail(port, RENDAX_ERR_INVALID_ARGUMENT);
    FileSlot& slot = FileSlots()[static_cast<size_t>(port)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.player || !Rendax_OpenStream(port, nullptr, 0, kFilePool))
        return RendaxFail(port, RENDAX_ERR_ORDER);
    Rendax_SetStreamOpenMode(port, RENDAX_STREAM_FILE);
    int error = RENDAX_OK;
    std::unique_ptr<CRendaxFilePlayer> player = CRendaxFilePlayer::Open(path, RendaxOpenPort(port), port, error);
    if (!player) {
        // Undoes the stream opened above. The player's error is recorded after the close, so it is
        // the one that remains.
        Rendax_CloseStream(port);
        return RendaxFail(port, error);
    }
    slot.player = std::move(player);
    return RendaxSucceed(port);
}

// Takes the player out under the lock but shuts it down outside it. A second close or a playback
// call made meanwhile finds the slot empty and fails with RENDAX_ERR_ORDER.
RENDAX_API int Rendax_CloseFile(int port)
{
    if (!RendaxValidPort(port))
        return 0;
    FileSlot& slot = FileSlots()[static_cast<size_t>(port)];
    std::shared_ptr<CRendaxFilePlayer> closing;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (!slot.player)
            return RendaxFail(port, RENDAX_ERR_ORDER);
        // The end-of-file callback cannot wait for its own thread to end.
        if (slot.player->OnPlayerThread())
            return RendaxFail(port, RENDAX_ERR_OWN_THREAD);
        closing = std::move(slot.player);
    }
    // The slot is unlocked by now: an end callback on the player's thread may call these
    // functions, and would otherwise wait for the lock while this thread waits for it. Shutdown is
    // called by name because a call in progress may still hold a reference, so dropping ours need
    // not destroy the player.
    closing->Shutdown();
    closing.reset();
    Rendax_CloseStream(port);
    return RendaxSucceed(port);
}

RENDAX_API int Rendax_FilePlay(int port)
{
    return WithPlayer(port, [](CRendaxFilePlayer& p) {
        p.Play();
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_FileStop(int port)
{
    return WithPlayer(port, [](CRendaxFilePlayer& p) {
        p.Stop();
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_FilePause(int port, int pause)
{
    return WithPlayer(port, [&](CRendaxFilePlayer& p) {
        p.Pause(pause != 0);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_FileFast(int port)
{
    return WithPlayer(port, [](CRendaxFilePlayer& p) { return p.Faster() ? RENDAX_OK : RENDAX_ERR_ORDER; });
}

RENDAX_API int Rendax_FileSlow(int port)
{
    return WithPlayer(port, [](CRendaxFilePlayer& p) { return p.Slower() ? RENDAX_OK : RENDAX_ERR_ORDER; });
}

RENDAX_API int Rendax_FileSetPos(int port, float position)
{
    return WithPlayer(port, [&](CRendaxFilePlayer& p) {
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(position >= 0.0f && position <= 1.0f))
            return static_cast<int>(RENDAX_ERR_INVALID_ARGUMENT);
        p.Seek(position);
        return static_cast<int>(RENDAX_OK);
    });
}

RENDAX_API int Rendax_FileGetPos(int port, float* position)
{
    return WithPlayer(port, [&](CRendaxFilePlayer& p) {
        // Checked inside the action, so a port without a file reports RENDAX_ERR_ORDER even when
        // the pointer is null as well.
        if (!position)
            return static_cast<int>(RENDAX_ERR_INVALID_ARGUMENT);
        *position = static_cast<float>(p.Position());
        return static_cast<int>(RENDAX_OK);
    });
}

RENDAX_API int Rendax_FileGetPlayedTime(int port, int64_t* seconds)
{
    return WithPlayer(port, [&](CRendaxFilePlayer& p) {
        if (!seconds)
            return static_cast<int>(RENDAX_ERR_INVALID_ARGUMENT);
        *seconds = 0;
        return static_cast<int>(p.PlayedTime(*seconds) ? RENDAX_OK : RENDAX_ERR_ORDER);
    });
}

RENDAX_API int Rendax_FileNextFrame(int port)
{
    return WithPlayer(port, [](CRendaxFilePlayer& p) { return p.NextFrame() ? RENDAX_OK : RENDAX_ERR_ORDER; });
}

RENDAX_API int Rendax_FilePrevFrame(int port)
{
    return WithPlayer(port, [](CRendaxFilePlayer& p) { return p.PrevFrame() ? RENDAX_OK : RENDAX_ERR_ORDER; });
}

RENDAX_API int Rendax_FileGetVideoFrames(int port, uint32_t* frames)
{
    return WithPlayer(port, [&](CRendaxFilePlayer& p) {
        if (!frames)
            return static_cast<int>(RENDAX_ERR_INVALID_ARGUMENT);
        *frames = static_cast<uint32_t>(p.VideoFrames());
        return static_cast<int>(RENDAX_OK);
    });
}

// Asks the port and not a file player, so it does not depend on a file being open. When
// RendaxOpenPort returns null it has already recorded the error.
RENDAX_API int Rendax_GetPlayedTime(int port, int64_t* seconds)
{
    std::shared_ptr<CRendaxPort> open = RendaxOpenPort(port);
    if (!open)
        return 0;
    if (!seconds)
        return RendaxFail(port, RENDAX_ERR_INVALID_ARGUMENT);
    *seconds = 0;
    return open->PlayedTime(*seconds) ? RendaxSucceed(port) : RendaxFail(port, RENDAX_ERR_NO_PICTURE);
}

// Needs an open file, and has to be called again after each Rendax_OpenFile, which creates a new
// player.
RENDAX_API int Rendax_SetFileEndCallback(int port, RendaxFileEndCallback callback, void* user)
{
    return WithPlayer(port, [&](CRendaxFilePlayer& p) {
        p.SetEndCallback(callback, user);
        return RENDAX_OK;
    });
}

} // extern "C"
