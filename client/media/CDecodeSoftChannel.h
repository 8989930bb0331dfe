#pragma once
// The decode channel that drives one port of the player Rendax: live streams are handed to the
// player, which decodes them on its own thread and draws into the window's widget. The channel
// also records its own stream: as AVI (frames split out by a Flumet reader and written through
// the AVI writer, from the first key frame on), or raw, block by block. An AVI recording of a
// stream that turns out to be H.265 (which AVI players cannot take) becomes a raw ".h265" file;
// so does one of MPEG-4 Part 2 or MJPEG, which the AVI writer made for H.264 cannot take.
//
// Threads: InputData runs on the device SDK's stream thread, the other slots on module threads.
// The recording mutex covers everything the recording touches (reader, writer, files, held
// block), so a recording can start or stop while the stream thread feeds.
//
// File playing (slots 7, 8, 17-24, 30, 41) uses the player's file ports: the player reads the
// file and feeds the port itself. The player pass-throughs the player does not offer refuse.

#include "media/CDecodeChannel.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

struct AviFileWriter;
struct FlumetParser;
struct FlumetFrame;

class CDecodeSoftChannel : public CDecodeChannel
{
public:
    // Stream data not yet written to a raw recording; a larger block is written at once.
    static constexpr int kHeldBlockSize = 1024 * 1024;
    static constexpr int kStreamBufferPool = 4096000;
    static constexpr int kReaderBufferSize = 1024000;

    explicit CDecodeSoftChannel(int port);
    ~CDecodeSoftChannel() override;

    bool SetDecodeCallback(int mode, intptr_t value1, intptr_t value2) override;
    void DisplayRegion(int reserved, int64_t leftTop, int64_t rightBottom, int reserved2, int reserved3,
                       uint8_t enable) override;
    bool open(int reserved, DecodeSource source, int flag) override;
    bool close() override;
    bool OpenFile(int reserved, DecodeSource source, const char* path) override;
    bool CloseFile() override;
    bool StartPreview(int reserved) override;
    bool StopPreview(int reserved) override;
    bool InputData(int32_t unused, const uint8_t* data, int length, int dataType, int value1, int value2,
                   bool frameData) override;
    bool OpenSound() override;
    bool CloseSound(int reserved) override;
    bool CapturePicture(int reserved, const char* path) override;
    bool SetColor(int reserved, int brightness, int contrast, int saturation, int hue) override;
    bool GetColor(int reserved, int* brightness, int* contrast, int* saturation, int* hue) override;
    // File playing: only while a file is open on the port.
    bool FastPlay() override;
    bool SlowPlay() override;
    bool PausePlay(int reserved, uint8_t pause) override;
    bool SetPlayPos(int reserved, float position) override;
    float GetPlayPos() override;
    int64_t GetPlayedTime(int value1, int value2, void* record) override;
    bool NextFrame() override;
    bool PrevFrame() override;
    int PlayerCall71(int, int) override { return 0; }
    int PlayerCall46(int, int, int) override { return 0; }
    int PlayerCall47(int, int, int) override { return 0; }
    bool ResetBuffer() override;
    int PlayerCall36(int, int, int) override { return 0; }
    bool GetPlayedDateTime(int value1, int value2, int32_t* record, int recordSize, int* needed) override;
    bool StartDataRecord(int reserved, const char* path, int value) override;
    bool StopDataRecord(int value) override;
    int DataRecordFailure() override;
    bool StartRecord(int reserved, const char* path) override;
    bool StopRecord(int reserved, bool* wasH265) override;
    int IsRecording() override;
    int RecordError() override;
    bool SetVolume(int reserved, uint16_t volume) override;
    uint16_t GetVolume() override;
    bool GetPictureSize(int reserved, int* width, int* height) override;
    bool PlayerCall31(int, int, int) override { return false; }
    bool ReservedFalse() override { return false; }
    bool SetFileEndCallback(int reserved, FileEndCallback callback, uint32_t user) override;
    bool SetStatusCallback(int reserved, StatusCallback callback, void* user) override { return true; }
    int SetDataCallback(int kind, intptr_t value1, intptr_t value2) override;
    int AllocRGBBuffer(int reserved1, int reserved2, int reserved3, int width, int height) override;
    int ReservedZero() override { return 0; }
    bool SetRenderStatus(uint8_t status, int value) override;

    // Path of the running recording ("" when none), for the file-closed report.
    std::string RecordPath();

private:
    // The player takes the data (every device's stream).
    bool PlayerKind() const
    {
        switch (m_sourceKind) {
        case DecodeSource::MakerStream:
        case DecodeSource::ElementaryStream:
        case DecodeSource::SdkStream:
            return true;
        case DecodeSource::DataRecord:
        case DecodeSource::File:
        case DecodeSource::PassThrough:
            return false;
        }
        return false;
    }
    // The port is opened as a stream.
    bool StreamKind() const { return PlayerKind() || m_sourceKind == DecodeSource::DataRecord; }
    bool PlayKind() const { return StreamKind() || m_sourceKind == DecodeSource::File; }
    // Each needs the recording mutex held.
    bool StartRecordLocked(const std::string& path);
    bool StopRecordLocked();
    void RecordAviFrames(const uint8_t* data, int length);
    void TakeAviFrame(const FlumetFrame& frame);
    void SwitchToH265();
    void WriteHeld(const uint8_t* data, int length);
    // Writes the bytes through to the raw file; false, with m_recordError set, when it refuses them.
    bool WriteThrough(const uint8_t* data, int length);
    // True when the block begins the raw recording (a key frame); an H.265 one renames the
    // file to ".h265".
    bool StartRawAtKeyFrame(const uint8_t* data, int length);

    static void OnFileEnd(int port, void* user);

    // A file is open on the port (instead of a stream), noted as played by its path so that
    // making room on a record disk passes it over.
    std::atomic<bool> m_file{false};
    QString m_playedPath;
    std::atomic<FileEndCallback> m_fileEnd{nullptr};
    std::atomic<uint32_t> m_fileEndUser{0};

    QMutex m_recordMutex;
    FlumetParser* m_parser = nullptr;
    int64_t m_readerIn = 0;
    int64_t m_readerOut = 0;
    AviFileWriter* m_avi = nullptr;
    FILE* m_rawFile = nullptr;
    FILE* m_dataRecordFile = nullptr;
    std::string m_recordPath;
    bool m_keyFrameSeen = false;
    int m_streamCodec = -1;
    bool m_switchedToH265 = false;
    bool m_recordIsAvi = false;
    int m_recordError = 0; // errno of the first write the recording's file refused
    // Allocated while a raw recording runs, so idle channels hold no megabyte each.
    std::unique_ptr<uint8_t[]> m_held;
    int m_heldLength = 0;
    std::unique_ptr<uint8_t[]> m_rgb;
    int m_rgbWidth = 1920;
    int m_rgbHeight = 1080;
};
