// The player's own recordings: the maker's privately framed stream written as an AVI file
// through libavformat's muxer. Video (H.264 or H.265, as the key frames tell, or the MPEG-4
// Part 2 and MJPEG of older cameras, as the header's codec byte tells) is copied unchanged from
// the first key frame on, at the picture size its parameter sets tell (the header's bytes stop
// at 2040). Pictures that carry their time (ONVIF cameras: the time they are shown, so B-pictures
// come out of order) keep it: the file's rate is the step between those times, and each picture
// takes the next slot of the decoding order, one that came late leaving the slots it missed
// empty (CPictureSlots), so the file plays at the camera's pace; other pictures follow each
// other at the header's rate. Each key frame keeps its packed time in the 8 bytes before its
// payload (00 00 00 FD and the time), which players skip as bytes before the first start code
// or marker and a file player reads for the frame's time. Sound (G.711 A-law) goes in as it is.
// The header waits for the first key frame, for the first sound (or, without sound, a second of
// pictures) and, for timed pictures, for enough of them to tell the rate, so that a stream's
// sound is never left out of the file. From then on every picture reaches the file as it is
// written: a process killed while it records loses at most the picture it was writing.
//
// A port's recording is fed on the thread that feeds the port; each port has its own lock, so
// recordings of different ports never wait for each other.
#ifndef RENDAX_CRENDAXRECORDER_H
#define RENDAX_CRENDAXRECORDER_H

#include "CFrameSplitter.h"
#include "CPictureSlots.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVPacket;

class CRendaxRecorder
{
public:
    // Video frames held back, without sound, before the header is written anyway (fewer when
    // they make a second at the header's rate).
    static constexpr size_t kSoundProbeFrames = 50;
    // Timed pictures that tell the rate and the reorder depth of B-pictures (fewer when they
    // span a second).
    static constexpr size_t kRatePictures = 8;

    // A recorder writing to a new file at `path` (an existing file is replaced); null when the
    // file cannot be created.
    static std::unique_ptr<CRendaxRecorder> Create(const std::string& path);
    ~CRendaxRecorder();
    CRendaxRecorder(const CRendaxRecorder&) = delete;
    CRendaxRecorder& operator=(const CRendaxRecorder&) = delete;

    // A block of the stream, split anywhere.
    void Feed(const unsigned char* data, size_t size);
    // Writes what is held and the index and closes the file: true when it holds a picture.
    // Nothing is written afterwards.
    bool Finish();
    uint64_t VideoFrames() const { return m_videoFrames; }
    uint64_t BytesWritten() const;
    // RENDAX_ERR_DISK_FULL or RENDAX_ERR_WRITE_FILE once the file stopped taking what is
    // written: nothing more reaches it. RENDAX_OK before.
    int Error() const { return m_error; }
    bool Failed() const { return m_error != 0; }

    // Recordings of play ports (RendaxError results).
    static int StartPort(int port, const std::string& path);
    static int StopPort(int port);
    static void FeedPort(int port, const unsigned char* data, size_t size);
    // The Error() of the port's recording; RENDAX_OK when none runs.
    static int PortError(int port);

private:
    struct Held {
        bool audio = false;
        bool key = false;
        int64_t ticks = -1; // the picture's time on the picture clock, -1 when it has none
        std::vector<unsigned char> bytes;
    };

    CRendaxRecorder() = default;
    void Take(const CFrameSplitter::Frame& frame);
    bool WriteHeader();
    void Write(const Held& frame)
    {
        Write(frame.audio, frame.key, frame.ticks, frame.bytes.data(), frame.bytes.size());
    }
    void Write(bool audio, bool key, int64_t ticks, const unsigned char* data, size_t size);
    // The first failure stays: a full disk, else a write error.
    void Fail(int averror);
    // Enough is held to write the header: the sound is known and the rate of timed pictures.
    bool HeaderReady() const;
    static void KeyFrameBytes(const CFrameSplitter::Frame& frame, std::vector<unsigned char>& out);

    CFrameSplitter m_splitter;
    AVFormatContext* m_format = nullptr;
    AVPacket* m_packet = nullptr;
    std::string m_path;
    bool m_headerDone = false;
    int m_error = 0; // a RendaxError
    bool m_keySeen = false;
    bool m_soundSeen = false;
    int m_codecId = 0;   // AVCodecID of the video
    bool m_h26x = false; // pictures may carry their time
    int m_frameRate = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<Held> m_held;
    size_t m_heldVideo = 0;
    std::vector<unsigned char> m_keyBytes;
    size_t m_heldTimed = 0; // held pictures that carry their time
    uint64_t m_videoFrames = 0;
    uint64_t m_audioSamples = 0;
    int64_t m_heldMinTicks = -1; // the span of the held timed pictures
    int64_t m_heldMaxTicks = -1;
    std::unique_ptr<CPictureSlots> m_slots;
};

#endif
