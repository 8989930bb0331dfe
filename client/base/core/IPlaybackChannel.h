#pragma once
// What the playback handle asks of a playback window's decode channel: open and play a local
// file, pause, speed, seek, frame steps, sound, the played position and time, the picture size
// and the player's end-of-file callback. The decode pool's channels provide it; tests give the
// handle a recording fake through CPlaybackHandle::SetChannelSource.

#include <cstdint>

class IPlaybackChannel
{
public:
    // Called on the player's thread with (port, the user value given at registration).
    using FileEndCallback = int (*)(int port, uint32_t user);

    virtual ~IPlaybackChannel() = default;

    virtual void SetPlayWnd(uint64_t wnd) = 0;
    // region and secondRegion: two points of two 32-bit values each, or null.
    virtual void DisplayRegion(uint64_t wnd, const int32_t* region, const int32_t* secondRegion, int value1, int value2,
                               bool enable) = 0;
    virtual bool OpenFile(int fileKind, const char* path) = 0;
    virtual void CloseFile() = 0;
    virtual bool StartPreview() = 0;
    virtual void StopPreview(int flag) = 0;
    virtual bool OpenSound() = 0;
    virtual bool CloseSound() = 0;
    virtual void FastPlay() = 0;
    virtual void SlowPlay() = 0;
    virtual bool PausePlay(bool pause) = 0;
    virtual void SetPlayPos(double position) = 0; // 0.0 to 1.0
    virtual double GetPlayPos() = 0;              // 0.0 to 1.0
    virtual int64_t GetPlayedTime() = 0;          // the frame shown, seconds since 1970
    virtual bool NextFrame() = 0;
    virtual bool PrevFrame() = 0;
    virtual void GetPictureSize(int* width, int* height) = 0;
    virtual void SetFileEndCallback(FileEndCallback callback, uint32_t user) = 0;
    virtual int GetPort() = 0;
};
