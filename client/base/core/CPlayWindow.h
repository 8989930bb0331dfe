#pragma once
// What one video window of the caller shows. Live-view windows are numbered 0-255,
// playback windows 256-319 (records 0-63 exist from the start as well), and nine spare
// windows carry videos opened outside the grid. Exports, the application thread, module
// threads and the live-view handle read and write a window from several threads, so its
// binding (device, channel, stream, state and the rest) is one snapshot under one lock:
// a reader never sees one binding's device with another's channel, and a test-then-set
// (take a free window) is one step through Update.

#include <atomic>
#include <cstdint>
#include <mutex>

class CPlayWindow
{
public:
    static constexpr int32_t kNormalSpeed = 1024;

    struct Binding {
        // What the window does with what it shows. The values are the status the exports
        // report (Pelk_Client_GetPlayStatus), so they stay as they are.
        enum class Activity : int32_t {
            Closed = 0,
            Playing = 1, // requested or playing
            Paused = 2,
            Stepping = 4, // frame by frame
        };
        // What the window shows; reported as the play state by the same export.
        enum class PlayKind : int32_t {
            Idle = 0,
            Live = 1,
            DevicePlayback = 2,
            FilePlayback = 3,
        };

        Activity Status = Activity::Closed;
        PlayKind PlayState = PlayKind::Idle;
        // 1 when the window follows its device's connection (receives offline events).
        int32_t Bound = 0;
        int32_t Stream = 0;
        uint8_t WaitReconnect = 0;
        int32_t DeviceId = 0;
        int32_t Channel = 0;
        int32_t Speed = kNormalSpeed;
        int32_t FileValue1 = 0;
        int32_t FileValue2 = 0;
        int32_t PlayId = 0;
        int32_t Session = 0;
        int32_t SpanBegin = 0;
        int32_t SpanEnd = 0;
        int32_t SpanStart = 0;
        uint8_t ByTime = 0;
        uint8_t Ended = 0;
        uint8_t ManualRecord = 0;
        uint8_t Sound = 0;
        // Seconds since 1970 at which a spare-window video opened.
        int32_t OpenTime = 0;
    };

    explicit CPlayWindow(int32_t wndNo);

    CPlayWindow(const CPlayWindow&) = delete;
    CPlayWindow& operator=(const CPlayWindow&) = delete;

    // Every field back to its initial value except the handle and the number.
    void Reset();
    // Copies every field except the handle and the number.
    void CopyFrom(const CPlayWindow& other);

    uint64_t GetWnd() const { return m_wnd.load(); }
    void SetWnd(uint64_t wnd) { m_wnd.store(wnd); }
    int32_t GetWndNo() const { return m_wndNo; }

    // The whole binding as one consistent copy.
    Binding GetBinding() const;
    void SetBinding(const Binding& binding);
    // Runs change(binding) under the window's lock and returns its result, so a check and the
    // change it allows happen as one step. `change` must not call back into this window.
    template <typename Change>
    auto Update(Change&& change)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return change(m_binding);
    }

    // Single fields, for a reader or writer that needs no other field with it.
#define PELK_WINDOW_FIELD(Type, Name)                                                                                  \
    Type Get##Name() const                                                                                             \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(m_mutex);                                                                     \
        return m_binding.Name;                                                                                         \
    }                                                                                                                  \
    void Set##Name(Type v)                                                                                             \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(m_mutex);                                                                     \
        m_binding.Name = v;                                                                                            \
    }
    PELK_WINDOW_FIELD(Binding::Activity, Status)
    PELK_WINDOW_FIELD(Binding::PlayKind, PlayState)
    PELK_WINDOW_FIELD(int32_t, Bound)
    PELK_WINDOW_FIELD(int32_t, Stream)
    PELK_WINDOW_FIELD(uint8_t, WaitReconnect)
    PELK_WINDOW_FIELD(int32_t, DeviceId)
    PELK_WINDOW_FIELD(int32_t, Channel)
    PELK_WINDOW_FIELD(int32_t, Speed)
    PELK_WINDOW_FIELD(int32_t, FileValue1)
    PELK_WINDOW_FIELD(int32_t, FileValue2)
    PELK_WINDOW_FIELD(int32_t, PlayId)
    PELK_WINDOW_FIELD(int32_t, Session)
    PELK_WINDOW_FIELD(int32_t, SpanBegin)
    PELK_WINDOW_FIELD(int32_t, SpanEnd)
    PELK_WINDOW_FIELD(int32_t, SpanStart)
    PELK_WINDOW_FIELD(uint8_t, ByTime)
    PELK_WINDOW_FIELD(uint8_t, Ended)
    PELK_WINDOW_FIELD(uint8_t, ManualRecord)
    PELK_WINDOW_FIELD(uint8_t, Sound)
    PELK_WINDOW_FIELD(int32_t, OpenTime)
#undef PELK_WINDOW_FIELD

private:
    std::atomic<uint64_t> m_wnd{0};
    const int32_t m_wndNo;
    mutable std::mutex m_mutex;
    Binding m_binding;
};
