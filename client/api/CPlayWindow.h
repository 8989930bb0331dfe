#pragma once
// What one video window of the caller shows. Live-view windows are numbered 0-255,
// playback windows 256-319 (records 0-63 exist from the start as well), and nine spare
// windows carry videos opened outside the grid. Exports, the application thread and
// module threads read and write these fields without a common lock, so every field is
// an atomic of its declared width.

#include <atomic>
#include <cstdint>

class CPlayWindow {
public:
    static constexpr int32_t kNormalSpeed = 1024;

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

#define PELK_WINDOW_FIELD(Type, Name)                       \
    Type Get##Name() const { return m_##Name.load(); }      \
    void Set##Name(Type v) { m_##Name.store(v); }
    PELK_WINDOW_FIELD(int32_t, Status)
    PELK_WINDOW_FIELD(int32_t, PlayState)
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
    // 0 nothing open, 1 requested or playing, 2 paused, 4 frame stepping.
    std::atomic<int32_t> m_Status{0};
    // 0 idle, 1 live preview, 2 playback from a device, 3 local file playback.
    std::atomic<int32_t> m_PlayState{0};
    // 1 when the window follows its device's connection (receives offline events).
    std::atomic<int32_t> m_Bound{0};
    std::atomic<int32_t> m_Stream{0};
    std::atomic<uint8_t> m_WaitReconnect{0};
    std::atomic<int32_t> m_DeviceId{0};
    std::atomic<int32_t> m_Channel{0};
    std::atomic<int32_t> m_Speed{kNormalSpeed};
    std::atomic<int32_t> m_FileValue1{0};
    std::atomic<int32_t> m_FileValue2{0};
    std::atomic<int32_t> m_PlayId{0};
    std::atomic<int32_t> m_Session{0};
    std::atomic<int32_t> m_SpanBegin{0};
    std::atomic<int32_t> m_SpanEnd{0};
    std::atomic<int32_t> m_SpanStart{0};
    std::atomic<uint8_t> m_ByTime{0};
    std::atomic<uint8_t> m_Ended{0};
    std::atomic<uint8_t> m_ManualRecord{0};
    std::atomic<uint8_t> m_Sound{0};
    // Seconds since 1970 at which a spare-window video opened.
    std::atomic<int32_t> m_OpenTime{0};
};
