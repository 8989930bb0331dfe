// The exported functions: argument checks, the port table and the last errors.
#include "Rendax.h"

#include "CDecodePool.h"
#include "CMemoryGiveBack.h"
#include "CRendaxConvert.h"
#include "CRendaxPort.h"
#include "CRendaxRecorder.h"
#include "CRendaxSound.h"
#include "RendaxInternal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Ports count from 0, so the highest number, 511, needs 512 slots.
enum { kPortCount = RENDAX_MAX_PORT + 1 };
// Bounds of a stream's buffer pool: a key frame must fit; more would only add delay.
constexpr uint32_t kMinPool = 64 * 1024;
constexpr uint32_t kMaxPool = 64 * 1024 * 1024;
constexpr uint32_t kMaxHeader = 4096;
constexpr uint32_t kMaxDisplayBuffers = 50;

// A port's buffers live from open to close; the slot only keeps the last error.
struct Slot {
    // Guards the port pointer alone. The last error is atomic, so Fail and Succeed work with or
    // without this lock held.
    std::mutex mutex;
    std::shared_ptr<CRendaxPort> port;
    std::atomic<int> lastError{RENDAX_OK};
};

std::array<Slot, kPortCount>& Slots()
{
    // Built on the first call; the language makes that happen once even when several threads
    // arrive together.
    static std::array<Slot, kPortCount> table;
    return table;
}

// Guards g_capture, the one capture of the whole process; its last error is atomic and is read
// without the lock.
std::mutex g_captureMutex;
std::unique_ptr<CRendaxCapture> g_capture;
std::atomic<int> g_captureError{RENDAX_OK};
// Conversions run on their callers' threads, several at once.
thread_local int g_convertError = RENDAX_OK;

// Returns 0 so that a caller can record the reason and fail in one statement. A port out of range
// has no slot, so nothing is stored; Rendax_GetLastError works out that error from the number
// itself.
int Fail(int port, int error)
{
    if (RendaxValidPort(port))
        Slots()[static_cast<size_t>(port)].lastError = error;
    return 0;
}

// Indexes the table without a range check: callers must have validated the port first.
int Succeed(int port)
{
    Slots()[static_cast<size_t>(port)].lastError = RENDAX_OK;
    return 1;
}

// The open port, or null with the reason recorded.
std::shared_ptr<CRendaxPort> OpenPort(int port)
{
    if (!RendaxValidPort(port))
        return nullptr;
    Slot& slot = Slots()[static_cast<size_t>(port)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.port)
        slot.lastError = RENDAX_ERR_ORDER;
    // The caller gets its own reference, so the port outlives this lock even if Rendax_CloseStream
    // empties the slot meanwhile.
    return slot.port;
}

// Runs `action` on the open port: 1, or 0 with the reason recorded.
template <typename Action>
int WithPort(int port, Action action)
{
    std::shared_ptr<CRendaxPort> open = OpenPort(port);
    if (!open)
        return 0;
    // Runs without the slot's mutex, so calls on one port can overlap and a long one does not
    // block the others. The reference in `open` keeps the port alive until the action has
    // returned.
    const int error = action(*open);
    return error == RENDAX_OK ? Succeed(port) : Fail(port, error);
}

// Both ends count: 0 and 128 pass, -1 and 129 do not.
bool ColorInRange(int value)
{
    return value >= 0 && value <= RENDAX_COLOR_MAX;
}

// Ports open now, for the memory given back once the last closes.
std::atomic<int> g_openPorts{0};

} // namespace

// This function and the two after it have external linkage, so code in other sources can share the
// slots and error rules of the helpers above.
int RendaxFail(int port, int error)
{
    return Fail(port, error);
}
int RendaxSucceed(int port)
{
    return Succeed(port);
}
std::shared_ptr<CRendaxPort> RendaxOpenPort(int port)
{
    return OpenPort(port);
}

extern "C" {

RENDAX_API int Rendax_OpenStream(int port, const unsigned char* header, uint32_t headerSize, uint32_t bufferPoolSize)
{
    if (!RendaxValidPort(port))
        return 0;
    // A null header is accepted as long as its size is 0. The pool size may be either bound
    // itself, 65536 or 67108864 bytes.
    if ((headerSize > 0 && !header) || headerSize > kMaxHeader || bufferPoolSize < kMinPool
        || bufferPoolSize > kMaxPool)
        return Fail(port, RENDAX_ERR_INVALID_ARGUMENT);
    Slot& slot = Slots()[static_cast<size_t>(port)];
    // Held from the check until the port is stored, so of two threads opening the same port one
    // succeeds and the other gets RENDAX_ERR_ORDER.
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.port)
        return Fail(port, RENDAX_ERR_ORDER);
    // Keeps the exception from crossing the C interface. When construction throws, the slot stays
    // empty and the port is not counted as open.
    try {
        slot.port = std::make_shared<CRendaxPort>(port, bufferPoolSize);
    } catch (const std::exception&) {
        return Fail(port, RENDAX_ERR_NO_MEMORY);
    }
    ++g_openPorts;
    return Succeed(port);
}

RENDAX_API int Rendax_CloseStream(int port)
{
    if (!RendaxValidPort(port))
        return 0;
    Slot& slot = Slots()[static_cast<size_t>(port)];
    std::shared_ptr<CRendaxPort> closing;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (!slot.port)
            return Fail(port, RENDAX_ERR_ORDER);
        // A callback cannot wait for its own thread to end.
        if (slot.port->OnDecodeThread())
            return Fail(port, RENDAX_ERR_OWN_THREAD);
        // Empties the slot, so from here on other calls on the port, a second close among them,
        // fail with RENDAX_ERR_ORDER.
        closing = std::move(slot.port);
    }
    // The slot's mutex is free again by now, so a callback still running can make calls on the
    // port without waiting for this shutdown.
    closing->Shutdown();
    CRendaxRecorder::StopPort(port);
    // A call still running on the port holds it a little longer; what it frees then goes back
    // with the next close.
    closing.reset();
    // Takes the new value from the decrement itself: when the last two ports close at once, one
    // caller gets 1 and the other 0, and only the latter waits for the threads.
    const int stillOpen = --g_openPorts;
    // After the last port the decode threads end; what they kept for reuse goes back first.
    if (stillOpen <= 0)
        CDecodePool::Instance().WaitForIdleThreads();
    CMemoryGiveBack::Process().Closed(stillOpen);
    return Succeed(port);
}

RENDAX_API int Rendax_SetStreamOpenMode(int port, uint32_t mode)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        if (mode != RENDAX_STREAM_REALTIME && mode != RENDAX_STREAM_FILE)
            return RENDAX_ERR_INVALID_ARGUMENT;
        open.SetStreamMode(mode);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_InputData(int port, const unsigned char* data, uint32_t size)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        if (!data || size == 0)
            return RENDAX_ERR_INVALID_ARGUMENT;
        // The recording takes every block, also one the decoder's full queue refuses.
        CRendaxRecorder::FeedPort(port, data, size);
        // The queue alone decides the result. A caller that offers a refused block again therefore
        // hands it to the recorder again too.
        return open.Input(data, size);
    });
}

RENDAX_API int Rendax_StartDataRecord(int port, const char* path, int)
{
    return WithPort(port, [&](CRendaxPort&) -> int {
        if (!path || !*path)
            return RENDAX_ERR_INVALID_ARGUMENT;
        // The recorder goes by port number, but WithPort lets a recording start only while the
        // port is open.
        return CRendaxRecorder::StartPort(port, path);
    });
}

RENDAX_API int Rendax_StopDataRecord(int port)
{
    // Checks the number itself instead of going through WithPort, so the port need not be open;
    // the recorder's answer decides the result.
    if (!RendaxValidPort(port))
        return 0;
    const int error = CRendaxRecorder::StopPort(port);
    return error == RENDAX_OK ? Succeed(port) : Fail(port, error);
}

RENDAX_API int Rendax_SetDisplayBuffer(int port, uint32_t count)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        // Accepts 1 to 50; any other count leaves the setting as it was.
        if (count == 0 || count > kMaxDisplayBuffers)
            return RENDAX_ERR_INVALID_ARGUMENT;
        open.SetDisplayBuffers(count);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_Play(int port, uint64_t window)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        open.Play(window);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_Stop(int port)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        open.Stop();
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_ResetBuffer(int port, uint32_t buffer)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        // Relies on the buffer kinds being numbered without a gap, 1 to 4; a new kind must extend
        // that range.
        if (buffer < RENDAX_BUF_VIDEO_SOURCE || buffer > RENDAX_BUF_AUDIO_RENDER)
            return RENDAX_ERR_INVALID_ARGUMENT;
        open.ResetBuffer(buffer);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_PlaySound(int port)
{
    return WithPort(
        port, [&](CRendaxPort& open) -> int { return open.SetSound(true) ? RENDAX_OK : RENDAX_ERR_NO_AUDIO_DEVICE; });
}

RENDAX_API int Rendax_StopSound(int port)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        open.SetSound(false);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_SetVolume(int port, uint16_t volume)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        open.SetVolume(volume);
        return RENDAX_OK;
    });
}

RENDAX_API uint16_t Rendax_GetVolume(int port)
{
    std::shared_ptr<CRendaxPort> open = OpenPort(port);
    // A returned 0 can be a failure or a real volume of 0. The last error tells them apart, since
    // success sets it to RENDAX_OK.
    if (!open)
        return 0;
    Succeed(port);
    return open->Volume();
}

RENDAX_API int Rendax_SetColor(int port, uint32_t region, int brightness, int contrast, int saturation, int hue)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        // The order brightness, contrast, saturation, hue is shared with Rendax_GetColor, which
        // reads the array back by index. All four are checked before the port sees them: 64, 64,
        // 64, 129 changes nothing.
        const int values[4] = {brightness, contrast, saturation, hue};
        if (region != 0 || !std::all_of(values, values + 4, ColorInRange))
            return RENDAX_ERR_INVALID_ARGUMENT;
        open.SetColor(values);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_GetColor(int port, uint32_t region, int* brightness, int* contrast, int* saturation, int* hue)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        // All four targets are required; with one null, none is written.
        if (region != 0 || !brightness || !contrast || !saturation || !hue)
            return RENDAX_ERR_INVALID_ARGUMENT;
        int values[4];
        open.Color(values);
        *brightness = values[0];
        *contrast = values[1];
        *saturation = values[2];
        *hue = values[3];
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_SetDisplayRegion(int port, uint32_t region, const RendaxRect* rect, uint64_t window, int enable)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        if (region != 0)
            return RENDAX_ERR_INVALID_ARGUMENT;
        // Any non-zero enable counts as on, and a null rect is passed along to the port.
        open.SetRegion(rect, enable != 0);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_GetPictureSize(int port, int32_t* width, int32_t* height)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        if (!width || !height)
            return RENDAX_ERR_INVALID_ARGUMENT;
        // The port fills the caller's variables directly through references.
        return open.PictureSize(*width, *height) ? RENDAX_OK : RENDAX_ERR_NO_PICTURE;
    });
}

RENDAX_API int Rendax_CapturePicture(int port, const char* path, int format)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        if (!path || !*path || format != 0)
            return RENDAX_ERR_INVALID_ARGUMENT;
        return open.Capture(path);
    });
}

RENDAX_API int Rendax_SetRenderStatus(int port, int kind, const int32_t* value, int reserved)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        if (kind != RENDAX_RENDER_SWITCH || !value)
            return RENDAX_ERR_INVALID_ARGUMENT;
        // The value is read during the call, so the caller's variable need not live on. Any
        // non-zero value turns drawing on.
        open.SetRender(*value != 0);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_GetPortStats(int port, RendaxPortStats* stats)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        if (!stats)
            return RENDAX_ERR_INVALID_ARGUMENT;
        open.Stats(*stats);
        // Set after Stats has filled the structure, because the recorder keeps this value, not the
        // port.
        stats->recordFailed = static_cast<uint32_t>(CRendaxRecorder::PortError(port));
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_SetDecodeCallback(int port, int kind, RendaxDecodeCallback callback, void* user)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        // The kind is checked even when the callback is null, so removing one needs a valid kind
        // too.
        if (kind != RENDAX_DECODE_VIDEO && kind != RENDAX_DECODE_VIDEO_AUDIO)
            return RENDAX_ERR_INVALID_ARGUMENT;
        open.SetDecodeCallback(kind, callback, user);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_SetDisplayCallback(int port, RendaxDisplayCallback callback, void* user)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        open.SetDisplayCallback(callback, user);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_SetDataCallback(int port, RendaxDataCallback callback, void* user)
{
    return WithPort(port, [&](CRendaxPort& open) -> int {
        open.SetDataCallback(callback, user);
        return RENDAX_OK;
    });
}

RENDAX_API int Rendax_GetLastError(int port)
{
    // The pseudo-ports are negative, so they must be handled before the range check, which would
    // answer RENDAX_ERR_INVALID_PORT. Reading an error does not clear it.
    if (port == RENDAX_CAPTURE_PORT)
        return g_captureError;
    if (port == RENDAX_CONVERT_PORT)
        return g_convertError;
    if (!RendaxValidPort(port))
        return RENDAX_ERR_INVALID_PORT;
    return Slots()[static_cast<size_t>(port)].lastError;
}

RENDAX_API int Rendax_OpenAudioCapture(RendaxCaptureCallback callback, int bits, int rate, int frameLength, void* user)
{
    // Rates of 8000 and 48000 both pass, and a frame may be up to 1048576 bytes long.
    if (!callback || (bits != 8 && bits != 16) || rate < 8000 || rate > 48000 || frameLength <= 0
        || frameLength > 1024 * 1024) {
        g_captureError = RENDAX_ERR_INVALID_ARGUMENT;
        return 0;
    }
    // Held while the device opens, so a second caller waits and then finds the capture already
    // there.
    std::lock_guard<std::mutex> lock(g_captureMutex);
    if (g_capture) {
        g_captureError = RENDAX_ERR_ORDER;
        return 0;
    }
    int error = RENDAX_OK;
    // A failed open leaves g_capture null, so a later call can try again.
    g_capture = CRendaxCapture::Open(callback, bits, rate, frameLength, user, &error);
    g_captureError = error;
    return g_capture ? 1 : 0;
}

RENDAX_API int Rendax_ConvertFile(const char* source, const char* target, int kind, RendaxConvertProgress progress,
                                  void* user)
{
    // Set in advance as the reason for the early return below; a completed run replaces it. It
    // belongs to the calling thread, so another thread's conversion cannot overwrite it.
    g_convertError = RENDAX_ERR_INVALID_ARGUMENT;
    if (!source || !target || kind != RENDAX_CONVERT_AVI)
        return 0;
    g_convertError = CRendaxConvert::Run(source, target, progress, user);
    return g_convertError == RENDAX_OK ? 1 : 0;
}

RENDAX_API int Rendax_CloseAudioCapture(void)
{
    // Declared outside the locked block so that the capture is destroyed on return, after the
    // mutex is released; its teardown does not hold up another thread in Rendax_OpenAudioCapture.
    std::unique_ptr<CRendaxCapture> closing;
    {
        std::lock_guard<std::mutex> lock(g_captureMutex);
        closing = std::move(g_capture);
    }
    // With nothing open, `closing` stays null and the call fails with RENDAX_ERR_ORDER, as does a
    // second close.
    g_captureError = closing ? RENDAX_OK : RENDAX_ERR_ORDER;
    return closing ? 1 : 0;
}

} // extern "C"
