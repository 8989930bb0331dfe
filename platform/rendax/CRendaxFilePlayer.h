// Plays a recorded file through a play port: our AVI files (a key frame's chunk keeps the
// header's packed date in the 8 bytes before its payload), AVI files without that date, and
// raw privately framed .h264/.h265 recordings (read through Flumet). The file is indexed once
// when it opens and then read frame by frame on the player's own thread, which feeds each
// picture at its time in the recording (times the speed). A picture's time counts from its key
// frame's packed date: by the slots of the AVI's video stream (a picture that came late
// follows empty ones), by the time a picture carries (ONVIF recordings), else at the frame
// rate. Pictures are fed in the order they are decoded, each when its slot comes: an AVI's
// slots, or for carried times (shown times, out of order with B-pictures) the slots those
// times make (CPictureSlots), so a recording plays at the camera's pace. Position and played time come from these times; the end of the file is told on the
// player's thread. Sound is fed in its place between the pictures, without a wait of its own:
// a framed file's audio frames as they are, an AVI's audio chunks as A-law audio frames when
// they hold the devices' sound (8 kHz mono, as 16-bit PCM or as A-law); other sound is left
// out rather than played wrongly.
#ifndef RENDAX_CRENDAXFILEPLAYER_H
#define RENDAX_CRENDAXFILEPLAYER_H

#include "QuorilWire.h"
#include "Rendax.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CRendaxPort;

class CRendaxFilePlayer
{
public:
    // Speed steps: 1/16 to 16 times, one doubling or halving each.
    static constexpr int kMaxSpeedStep = 4;

    struct Frame {
        int64_t offset = 0; // of the bytes to read
        uint32_t size = 0;
        uint8_t kind = 0;        // 0 key, 1 P, 2 audio
        bool framed = false;     // the bytes carry their private header already (else an AVI's chunk)
        uint32_t packedTime = 0; // key frames: the header's packed date, 0 when unknown
        int64_t ticks = -1;      // video: its time in the recording on the picture clock, -1 unknown
        int64_t fedTicks = -1;   // video: when it is fed, on the picture clock, in decoding order
        int64_t timeMs = 0;      // of the picture, from the governing key frame's date
    };

    // Indexes the file. Null with a RendaxError when it cannot be read or is neither an AVI
    // nor a privately framed stream.
    static std::unique_ptr<CRendaxFilePlayer> Open(const std::string& path, std::shared_ptr<CRendaxPort> port,
                                                   int portNumber, int& error);
    ~CRendaxFilePlayer();
    CRendaxFilePlayer(const CRendaxFilePlayer&) = delete;
    CRendaxFilePlayer& operator=(const CRendaxFilePlayer&) = delete;

    // Ends the player's thread; nothing is fed or called back afterwards.
    void Shutdown();
    bool OnPlayerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

    void Play(); // from where it stands; resumes a pause
    void Stop(); // feeds nothing more until Play
    void Pause(bool pause);
    bool Faster();
    bool Slower();
    int SpeedStep() const { return m_speedStep.load(); }
    void Seek(double position); // 0.0 to 1.0 of the recording's time
    double Position() const;
    // Seconds since 1970 (local date of the key frames) of the last picture fed; false when
    // the file carries no dates.
    bool PlayedTime(int64_t& seconds) const;
    bool NextFrame();
    bool PrevFrame();
    void SetEndCallback(RendaxFileEndCallback callback, void* user);
    size_t VideoFrames() const { return m_videoFrames; }

    // How an AVI's audio chunks hold the devices' sound; None when they hold none the port plays.
    enum class AviSound { None, Pcm16, Alaw };

private:
    CRendaxFilePlayer(std::shared_ptr<CRendaxPort> port, int portNumber);
    bool IndexAvi(FILE* file, int64_t fileSize);
    // Indexes the sound of an AVI's audio chunk at `offset` as audio frames the header holds.
    void IndexAviSound(int64_t offset, uint32_t size);
    bool IndexFramed(FILE* file);
    void ComputeTimes();
    void Run();
    // Reads and hands frame `index` to the port (waiting while the port's queue is full);
    // false when it could not be read. Called with m_feedMutex held.
    bool Feed(size_t index);
    // The first video frame at or after `index`, or the frame count.
    size_t NextVideo(size_t index) const;
    size_t KeyAtOrBefore(size_t index) const;
    // How long picture `index` stands before the next one, in microseconds at normal speed.
    int64_t ShownUs(size_t index) const;
    int64_t SpanMs() const;

    std::shared_ptr<CRendaxPort> m_port;
    const int m_portNumber;
    FILE* m_file = nullptr;
    std::vector<Frame> m_frames;
    size_t m_videoFrames = 0;
    int m_frameRate = 25;
    int m_codec = quoril::wire::kCodecH26x; // of an AVI's video, for the key frames fed
    AviSound m_aviSound = AviSound::None;
    unsigned char m_soundStream[2] = {}; // the stream number of an AVI's sound chunks ("01wb")
    uint32_t m_frameUs = 40000;          // an AVI's time per slot
    int m_width = 0;
    int m_height = 0;
    bool m_hasDates = false;

    // Held while a frame is read and fed: the player's thread and the frame steps take turns.
    std::mutex m_feedMutex;
    std::vector<unsigned char> m_buffer;

    mutable std::mutex m_stateMutex;
    std::condition_variable m_wake;
    size_t m_next = 0;             // frame fed next
    size_t m_lastVideo = SIZE_MAX; // the last video frame fed
    bool m_playing = false;
    bool m_paused = false;
    bool m_ended = false;
    bool m_quit = false;
    std::atomic<int> m_speedStep{0};
    RendaxFileEndCallback m_endCallback = nullptr;
    void* m_endUser = nullptr;

    std::thread m_thread;
};

#endif
