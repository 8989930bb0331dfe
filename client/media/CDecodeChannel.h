#pragma once
// One decode channel: an object bound to one port of the player that takes a stream (live data
// or a recorded file), decodes it and draws it into one native window. The pool
// (CDecodeManager) owns one per video window and one spare; callers never delete a channel.
//
// The operations keep one fixed order (49 slots); the player-backed channel implements them.
// Arguments named `reserved` are passed as 0 by every caller and have no effect.

#include "api/PelkVendors.h"

#include <cstdint>

// What feeds a decode channel: how its data is framed, not whose device sent it.
enum class DecodeSource : int32_t {
    MakerStream,      // the maker's private framing: the player takes it and can show a region
    ElementaryStream, // the codec's own stream as an RTSP server sends it: the player takes it
    SdkStream,        // framed for the player by another vendor's SDK: the player takes it
    DataRecord,       // written to a data record as it comes, not shown
    File,             // played from a file the player reads itself
    PassThrough,      // handed on without the player
};

// The source kind of a device's live or played-back stream, as its vendor row frames it.
constexpr DecodeSource StreamSource(Pelk_StreamFraming framing)
{
    switch (framing) {
    case Pelk_StreamFraming::Maker:
        return DecodeSource::MakerStream;
    case Pelk_StreamFraming::Elementary:
        return DecodeSource::ElementaryStream;
    case Pelk_StreamFraming::VendorSdk:
        return DecodeSource::SdkStream;
    }
    return DecodeSource::SdkStream;
}

// The source kind of a local recording of a device of `vendor` (the code its index keeps): an
// AVI recording holds frames the recorder split out, which the player reads as the maker's; a
// raw one the stream as it came. A code no row names was recorded as AVI.
constexpr DecodeSource RecordedFileSource(int vendor)
{
    const Pelk_VendorAbilities* row = Pelk_VendorOf(vendor);
    switch (row ? row->recordFraming : Pelk_RecordFraming::Avi) {
    case Pelk_RecordFraming::Avi:
        return DecodeSource::MakerStream;
    case Pelk_RecordFraming::Raw:
        return DecodeSource::ElementaryStream;
    }
    return DecodeSource::MakerStream;
}

class CDecodeChannel
{
public:
    // Called on the player's thread when a file played to its end: (port, user value).
    using FileEndCallback = void (*)(int port, uint32_t user);
    // Window status hook: (window number, status, user).
    using StatusCallback = void (*)(int window, int status, void* user);

    explicit CDecodeChannel(int port) : m_port(port) {}
    virtual ~CDecodeChannel() = default;

    CDecodeChannel(const CDecodeChannel&) = delete;
    CDecodeChannel& operator=(const CDecodeChannel&) = delete;

    // 0, 1: the window pictures are drawn into; a null handle is ignored.
    virtual void SetPlayWnd(uint64_t wnd)
    {
        if (wnd != 0)
            m_wnd = wnd;
    }
    virtual uint64_t GetPlayWnd() const { return m_wnd; }
    // 2: mode below 1 selects the player's callback kind 1, otherwise kind 2.
    virtual bool SetDecodeCallback(int mode, intptr_t value1, intptr_t value2) = 0;
    // 3: an empty hook.
    virtual void NotifyWindow(uint64_t wnd, int value1, int value2) {}
    // 4: shows only the rectangle (left and top packed in one value, low half left; right and
    // bottom likewise) when enabled, the whole picture when not.
    virtual void DisplayRegion(int reserved, int64_t leftTop, int64_t rightBottom, int reserved2, int reserved3,
                               uint8_t enable)
    {
    }
    // 5-8: a stream or a recorded file on the port.
    virtual bool open(int reserved, DecodeSource source, int flag) = 0;
    virtual bool close() = 0;
    virtual bool OpenFile(int reserved, DecodeSource source, const char* path) = 0;
    virtual bool CloseFile() = 0;
    // 9, 10: playing into the stored window.
    virtual bool StartPreview(int reserved) = 0;
    virtual bool StopPreview(int reserved) = 0;
    // 11: one block of stream data; true when the player took it.
    virtual bool InputData(int32_t unused, const uint8_t* data, int length, int dataType, int value1, int value2,
                           bool frameData) = 0;
    // 12, 13: sound of this port.
    virtual bool OpenSound() = 0;
    virtual bool CloseSound(int reserved) = 0;
    // 14: a snapshot of the current picture into the path.
    virtual bool CapturePicture(int reserved, const char* path) = 0;
    // 15, 16: brightness, contrast, saturation and hue.
    virtual bool SetColor(int reserved, int brightness, int contrast, int saturation, int hue) = 0;
    virtual bool GetColor(int reserved, int* brightness, int* contrast, int* saturation, int* hue) = 0;
    // 17-24: file playing.
    virtual bool FastPlay() = 0;
    virtual bool SlowPlay() = 0;
    virtual bool PausePlay(int reserved, uint8_t pause) = 0;
    virtual bool SetPlayPos(int reserved, float position) = 0;
    virtual float GetPlayPos() = 0;
    // Seconds since 1970 of the frame shown; 0 when not applicable.
    virtual int64_t GetPlayedTime(int value1, int value2, void* record) = 0;
    virtual bool NextFrame() = 0;
    virtual bool PrevFrame() = 0;
    // 25-29: pass-throughs to the player and its buffers.
    virtual int PlayerCall71(int reserved, int value) = 0;
    virtual int PlayerCall46(int value1, int value2, int value3) = 0;
    virtual int PlayerCall47(int value1, int value2, int value3) = 0;
    virtual bool ResetBuffer() = 0;
    virtual int PlayerCall36(int value1, int value2, int value3) = 0;
    // 30: local date and time of the current frame into seven ints (year, month, day, unset,
    // hour, minute, second); `needed` receives the size the record must have.
    virtual bool GetPlayedDateTime(int value1, int value2, int32_t* record, int recordSize, int* needed) = 0;
    // 31, 32: the player-side recording of the stream.
    virtual bool StartDataRecord(int reserved, const char* path, int value) = 0;
    virtual bool StopDataRecord(int value) = 0;
    // While that recording runs: 0 as long as its file takes what is written, else why it
    // stopped taking it (PELK_RECORD_STOP_DISK_FULL, PELK_RECORD_STOP_WRITE_FAILED).
    virtual int DataRecordFailure() = 0;
    // 33-35: the channel's own recording (raw or AVI).
    virtual bool StartRecord(int reserved, const char* path) = 0;
    virtual bool StopRecord(int reserved, bool* wasH265) = 0;
    virtual int IsRecording() = 0;
    // While that recording runs: 0 as long as its file takes what is written, else the errno of
    // the first write it refused (nothing more reaches the file).
    virtual int RecordError() = 0;
    // 36, 37: volume 0 to 65535.
    virtual bool SetVolume(int reserved, uint16_t volume) = 0;
    virtual uint16_t GetVolume() = 0;
    // 38: decoded picture size.
    virtual bool GetPictureSize(int reserved, int* width, int* height) = 0;
    virtual bool PlayerCall31(int reserved, int value1, int value2) = 0;
    virtual bool ReservedFalse() = 0;
    // 41: the player's end-of-file callback.
    virtual bool SetFileEndCallback(int reserved, FileEndCallback callback, uint32_t user) = 0;
    virtual bool SetStatusCallback(int reserved, StatusCallback callback, void* user) = 0;
    // 43, 44.
    virtual void SetPort(int port) { m_port = port; }
    virtual int GetPort() const { return m_port; }
    // 45-48.
    virtual int SetDataCallback(int kind, intptr_t value1, intptr_t value2) = 0;
    virtual int AllocRGBBuffer(int reserved1, int reserved2, int reserved3, int width, int height) = 0;
    virtual int ReservedZero() = 0;
    virtual bool SetRenderStatus(uint8_t status, int value) = 0;

protected:
    int m_port = 0;
    uint64_t m_wnd = 0;
    DecodeSource m_sourceKind = DecodeSource::MakerStream;
    bool m_opened = false;
};
