#pragma once
// The device-control companion of one device: its two-way talk (microphone frames encoded,
// framed and sent to the device, the device's audio played on a talk port of the player),
// and its reboot and clock synchronisation.
//
// Start and stop run on the device-control module's thread. The capture thread calls
// SendTalkAudio and the device SDK's talk thread OnTalkAudio; both read only what a start
// wrote before the capture began and what a stop changes only after both have ended.

#include "devices/CDeviceKeyRecord.h"
#include "devices/IDeviceRecords.h"
#include "devices/ITalkAudio.h"
#include "base/core/CPartSource.h"
#include "base/core/IEventSink.h"

#include "api/PelkClient.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class CDevCtrlSession : public CDeviceKeyRecord
{
public:
    // Player port the device's audio is played on.
    static constexpr int kTalkPort = 499;
    // The largest whole talk frame, header included.
    static constexpr int kSendBufferSize = 4096;
    static constexpr int kFrameHeaderSize = 8;
    // Capture format the talk asks for: 40 ms of 8 kHz 16-bit mono.
    static constexpr int kCaptureBits = 16;
    static constexpr int kCaptureRate = 8000;
    static constexpr int kCaptureFrameBytes = 640;
    // Captured frames between two reports that the microphone gives sound: one second.
    static constexpr int kFramesPerAudioReport = kCaptureRate * (kCaptureBits / 8) / kCaptureFrameBytes;

    // Encoding kinds of a talk.
    enum EncodingKind { kPcm8 = 0, kPcm8Alt = 1, kG711A = 2, kG711U = 4 };

    // What a session uses: the device records it talks to and reboots, the audio ports a talk
    // plays and captures through, and where the talk's events go.
    struct Parts {
        CPartSource<IDeviceRecords> records;
        CPartSource<ITalkAudio> audio;
        CPartSource<IEventSink> events;
    };

    CDevCtrlSession(const QString& key, int32_t deviceId, Parts parts);
    ~CDevCtrlSession() override;

    void SetEncodingKind(int kind) { m_encodingKind = kind; }
    int EncodingKind() const { return m_encodingKind; }

    // Starts the talk: the device must be logged in and speak the maker's protocol, the
    // encoding kind must be known and the microphone free. PELK_OK when the talk runs (also
    // when it ran already), otherwise why it did not start (a PELK_ERR_* code).
    int StartTalk();
    // Ends a running talk with the record copied at its start, whatever happened to the
    // device since. False when no talk runs.
    bool StopTalk();
    bool Talking() const { return m_talking; }
    int TalkHandle() const { return m_talkHandle.load(); }
    // Captured frames sent in the talk that runs, from its start.
    int SentFrames() const { return m_sentFrames.load(); }

    // One captured frame: encoded, framed and sent (split when it does not fit one frame).
    void SendTalkAudio(const char* data, int length);
    // Audio the device sent; dropped unless it belongs to the talk that runs now.
    void OnTalkAudio(int talkHandle, const char* data, int length);

    // 1 when the device took the request, 0 when it failed or the device is missing, not
    // logged in or has no connection.
    int RebootDevice();
    int SyncDeviceTime();

    // The talk frames of one captured frame at an encoding kind, each built in `buffer` (of
    // kSendBufferSize bytes) and handed to `send` with its size; a capture longer than one
    // frame holds gives several. False when the kind is unknown or encoding fails.
    static bool BuildTalkFrames(int kind, const unsigned char* data, int length, unsigned char* buffer,
                                const std::function<void(const unsigned char* frame, int size)>& send);

    static void TalkCaptureCallback(const char* data, int32_t length, void* user);
    static void TalkAudioCallback(int talkHandle, const char* data, int length, int reserved, void* user);

private:
    void EndLocalAudio(int vendor);
    bool DeviceRecord(Pelk_DeviceInfo& out) const;

    const Parts m_parts;

    // Set on the module's thread, read on the capture thread.
    std::atomic<int> m_encodingKind{kG711A};
    std::atomic<int> m_talkHandle{0};
    // Counted on the capture thread; set back on the module's thread before the capture starts.
    std::atomic<int> m_sentFrames{0};
    bool m_talking = false;
    Pelk_DeviceInfo m_device{};
    std::vector<unsigned char> m_sendBuffer;
};
