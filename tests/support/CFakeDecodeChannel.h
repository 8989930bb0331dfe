// A decode channel without a player, for tests of the pool and of the handles that read from a
// window's channel: it answers picture size and colour from fields the test sets, keeps the
// port, and refuses everything else.
//
// Header only, so every test that links the client library can use it:
//     CDecodeManager::SetChannelFactory([](int port) { return std::make_unique<CFakeDecodeChannel>(port); });
#ifndef ORVANE_CFAKEDECODECHANNEL_H
#define ORVANE_CFAKEDECODECHANNEL_H

#include "media/CDecodeChannel.h"

class CFakeDecodeChannel : public CDecodeChannel
{
public:
    explicit CFakeDecodeChannel(int port) : CDecodeChannel(port) {}

    // What the channel answers; a colour value below 0 is one the "player" does not give.
    int width = 0;
    int height = 0;
    int colour[4] = {-1, -1, -1, -1};
    bool statusCallbackSet = false;

    bool SetDecodeCallback(int, intptr_t, intptr_t) override { return false; }
    bool open(int, DecodeSource, int) override { return false; }
    bool close() override { return true; }
    bool OpenFile(int, DecodeSource, const char*) override { return false; }
    bool CloseFile() override { return false; }
    bool StartPreview(int) override { return false; }
    bool StopPreview(int) override { return false; }
    bool InputData(int32_t, const uint8_t*, int, int, int, int, bool) override { return false; }
    bool OpenSound() override { return false; }
    bool CloseSound(int) override { return false; }
    bool CapturePicture(int, const char*) override { return false; }
    bool SetColor(int, int, int, int, int) override { return false; }
    bool GetColor(int, int* b, int* c, int* s, int* h) override
    {
        int* outs[4] = {b, c, s, h};
        for (int i = 0; i < 4; ++i) {
            if (colour[i] >= 0)
                *outs[i] = colour[i];
        }
        return true;
    }
    bool FastPlay() override { return false; }
    bool SlowPlay() override { return false; }
    bool PausePlay(int, uint8_t) override { return false; }
    bool SetPlayPos(int, float) override { return false; }
    float GetPlayPos() override { return 0.0f; }
    int64_t GetPlayedTime(int, int, void*) override { return 0; }
    bool NextFrame() override { return false; }
    bool PrevFrame() override { return false; }
    int PlayerCall71(int, int) override { return 0; }
    int PlayerCall46(int, int, int) override { return 0; }
    int PlayerCall47(int, int, int) override { return 0; }
    bool ResetBuffer() override { return false; }
    int PlayerCall36(int, int, int) override { return 0; }
    bool GetPlayedDateTime(int, int, int32_t*, int, int*) override { return false; }
    bool StartDataRecord(int, const char*, int) override { return false; }
    bool StopDataRecord(int) override { return false; }
    int DataRecordFailure() override { return 0; }
    bool StartRecord(int, const char*) override { return false; }
    bool StopRecord(int, bool*) override { return false; }
    int IsRecording() override { return 0; }
    int RecordError() override { return 0; }
    bool SetVolume(int, uint16_t) override { return false; }
    uint16_t GetVolume() override { return 0; }
    bool GetPictureSize(int, int* w, int* h) override
    {
        if (!w || !h)
            return false;
        *w = width;
        *h = height;
        return true;
    }
    bool PlayerCall31(int, int, int) override { return false; }
    bool ReservedFalse() override { return false; }
    bool SetFileEndCallback(int, FileEndCallback, uint32_t) override { return false; }
    bool SetStatusCallback(int, StatusCallback callback, void* user) override
    {
        statusCallbackSet = true;
        m_status = callback;
        m_statusUser = user;
        return true;
    }
    // Reports a window state as the player does.
    void ReportStatus(int window, int status)
    {
        if (m_status)
            m_status(window, status, m_statusUser);
    }
    int SetDataCallback(int, intptr_t, intptr_t) override { return 0; }
    int AllocRGBBuffer(int, int, int, int, int) override { return 0; }
    int ReservedZero() override { return 0; }
    bool SetRenderStatus(uint8_t, int) override { return false; }

private:
    StatusCallback m_status = nullptr;
    void* m_statusUser = nullptr;
};

#endif // ORVANE_CFAKEDECODECHANNEL_H
