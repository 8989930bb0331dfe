// One live stream: an RTSP session (interleaved TCP, else UDP) read by libavformat on a
// thread of its own. Video leaves a whole picture a frame (the packets of one RTP time
// gathered), behind the private frame header, beginning with a key frame: H.264 and H.265 in
// Annex B, MPEG-4 Part 2 and MJPEG pictures as they come, named by the header's codec byte. Each
// H.264/H.265 picture carries its RTP time (quoril::wire::InsertPictureTime) and the key-frame
// header the rate the pictures came at. G.711 and AAC audio leave as A-law audio frames
// (CAudioToAlaw); audio of other codecs is dropped, and AudioState says so.
#pragma once

#include "OnvifClient.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct AVFormatContext;

namespace onvif {

class CAudioToAlaw;
class CRtspRelay;

class COnvifStream
{
public:
    // `onStall` runs on the stream's thread when the server sent no video for `stallMs`
    // (audio alone does not keep a stream alive: the window would stay frozen).
    COnvifStream(int handle, int loginHandle, OnvifStreamCallback callback, void* user, int timeoutMs, int stallMs,
                 std::function<void(int loginHandle)> onStall);
    ~COnvifStream();
    COnvifStream(const COnvifStream&) = delete;
    COnvifStream& operator=(const COnvifStream&) = delete;

    // Opens the session (DESCRIBE, SETUP, PLAY) on the caller's thread; an OnvifError on
    // failure, ONVIF_ERR_FORMAT (or one of the refusals that name what it offers) when the session offers no H.264, H.265, MPEG-4 Part 2 or MJPEG video. `url` carries no credentials: they are given only to a server that asks for
    // them with Digest, or with Basic when `allowBasic` (else ONVIF_ERR_BASIC_REFUSED), at
    // any point of the session, and never reach a log.
    int Open(const std::string& url, const std::string& user, const std::string& password, bool allowBasic);
    // Starts the reading thread.
    void Start();
    // Ends the thread; no callback runs once this has returned.
    void Stop();

    int LoginHandle() const { return m_loginHandle; }
    // What becomes of the session's audio (an OnvifAudioState), once Open succeeded.
    int AudioState() const { return m_audioState; }
    // The OnvifAudioFormat of the audio the session drops, once Open succeeded.
    int AudioFormat() const { return m_audioFormat; }
    // Whether Open got a connection to the camera's address at all.
    bool Reached() const { return m_reached; }

    // Frame rate for the key-frame header: numerator / denominator rounded (the stream's, or
    // pictures over their time), else 25.
    static int HeaderFrameRate(int numerator, int denominator);
    // Length-prefixed (MP4 style, 4-byte lengths) to Annex B, appended to `out`; false when
    // the lengths do not add up.
    static bool LengthPrefixedToAnnexB(const uint8_t* data, int size, std::vector<unsigned char>& out);

private:
    // Opens the session over `transport` ("tcp" or "udp"); `transportRefused` when the
    // camera turned that transport down.
    int OpenInput(const std::string& url, const char* transport, bool& transportRefused);
    // Chooses the video and audio streams of the session; false when there is no usable video.
    bool ChooseStreams();
    static int Interrupt(void* opaque);
    void Run();
    void ArmDeadline(int ms);

    int m_handle;
    int m_loginHandle;
    OnvifStreamCallback m_callback;
    void* m_user;
    int m_timeoutMs;
    int m_stallMs;
    std::function<void(int)> m_onStall;
    std::unique_ptr<CRtspRelay> m_relay; // outlives the reader's session, which closes through it
    AVFormatContext* m_format = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_deadline{0};
    bool m_reached = false;
    int m_audioState = ONVIF_AUDIO_NONE;
    int m_audioFormat = ONVIF_AUDIO_FORMAT_NONE;
    std::unique_ptr<CAudioToAlaw> m_audioConverter;
    int m_video = -1;
    int m_audio = -1;
};

} // namespace onvif
