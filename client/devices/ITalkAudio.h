#pragma once
// What a device talk needs of this computer's audio: a bare player port that plays the device's
// voice and the microphone capture. The media room's decode pool implements it; the library
// hands it down (CHandedPart) when it is loaded.

#include <cstdint>

class ITalkAudio {
public:
    // (frame, size, user) per captured frame.
    using CaptureCallback = void (*)(const char* data, int32_t size, void* user);

    virtual ~ITalkAudio() = default;
    // Only source kinds 0 and 1 (the maker's protocol and ONVIF) are accepted, any other fails
    // without touching the player.
    virtual bool OpenTalkPort(int port, int kind) = 0;
    virtual bool CloseTalkPort(int port, int kind) = 0;
    virtual bool InputTalkData(int port, int kind, const uint8_t* data, int length) = 0;
    // Nothing is started or stopped when `skip` is set (devices that capture elsewhere); that
    // is no error.
    virtual bool StartAudioCapture(CaptureCallback callback, int bits, int rate, int frameLength, void* user,
                                   int skip) = 0;
    virtual bool StopAudioCapture(int skip) = 0;
};
