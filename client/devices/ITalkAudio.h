#pragma once
// What a device talk needs of this computer's audio: a bare player port that plays the device's
// voice and the microphone capture. The media room's decode pool implements it; the lifecycle
// hands it to the device-control module's constructor.

#include "api/PelkVendors.h"

#include <cstdint>

class ITalkAudio
{
public:
    // (frame, size, user) per captured frame.
    using CaptureCallback = void (*)(const char* data, int32_t size, void* user);

    virtual ~ITalkAudio() = default;
    // The port plays talk audio of the maker's framing and of the elementary one; any other is
    // refused without touching the player.
    virtual bool OpenTalkPort(int port, Pelk_StreamFraming framing) = 0;
    virtual bool CloseTalkPort(int port, Pelk_StreamFraming framing) = 0;
    virtual bool InputTalkData(int port, Pelk_StreamFraming framing, const uint8_t* data, int length) = 0;
    // Nothing is started or stopped when `skip` is set (devices that capture elsewhere); that
    // is no error.
    virtual bool StartAudioCapture(CaptureCallback callback, int bits, int rate, int frameLength, void* user,
                                   int skip) = 0;
    virtual bool StopAudioCapture(int skip) = 0;
};
