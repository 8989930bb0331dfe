// One open stream port: a bounded input queue that never blocks the feeding thread, and
// decode steps, run by the shared decode threads, that split the privately framed stream,
// decode it with libavcodec, scale pictures for the window and hand them over, play or count
// the sound and call the registered callbacks.
#ifndef RENDAX_CRENDAXPORT_H
#define RENDAX_CRENDAXPORT_H

#include "CDecodePool.h"
#include "CFrameSplitter.h"
#include "CDecoderSlack.h"
#include "CDeinterlacer.h"
#include "CFrameScaler.h"
#include "CParamSetFilter.h"
#include "CPicturePool.h"
#include "Rendax.h"

#include <QImage>
#include <QRect>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
class CViewLink;
class CRendaxSound;

class CRendaxPort : public CDecodePool::Job
{
public:
    CRendaxPort(int port, size_t capacity);
    ~CRendaxPort() override;
    CRendaxPort(const CRendaxPort&) = delete;
    CRendaxPort& operator=(const CRendaxPort&) = delete;

    // Ends the port's decoding; nothing is drawn or called back afterwards.
    void Shutdown();
    // True within the port's own decode step (its callbacks).
    bool OnDecodeThread() const { return CDecodePool::RunningOnThisThread(this); }

    int Input(const unsigned char* data, size_t size); // RendaxError
    void SetStreamMode(uint32_t mode) { m_streamMode = mode; }
    void SetDisplayBuffers(uint32_t count) { m_displayBuffers = count; }
    void Play(uint64_t window);
    void Stop();
    void ResetBuffer(uint32_t buffer);

    // False when sound was asked for and the computer has no sound output to play it on: the
    // port stays silent.
    bool SetSound(bool on);
    void SetVolume(uint16_t volume) { m_volume = volume; }
    uint16_t Volume() const { return m_volume; }

    void SetColor(const int values[4]);
    void Color(int values[4]);
    void SetRegion(const RendaxRect* rect, bool enable);
    bool PictureSize(int32_t& width, int32_t& height) const;
    // Local seconds since 1970 of the last video frame decoded, from its key frame's packed
    // date and the frames since; false before a dated key frame.
    bool PlayedTime(int64_t& seconds) const;
    int Capture(const std::string& path); // RendaxError
    void SetRender(bool on) { m_render = on; }
    void Stats(RendaxPortStats& stats) const;

    void SetDecodeCallback(int kind, RendaxDecodeCallback callback, void* user);
    void SetDisplayCallback(RendaxDisplayCallback callback, void* user);
    void SetDataCallback(RendaxDataCallback callback, void* user);

private:
    struct Block {
        std::vector<unsigned char> bytes;
        bool afterGap = false;
        bool picture = false;  // begins with a picture's header
        bool keyFrame = false; // ... of a key frame
    };
    // What the decode thread delivers to and how; copied under m_stateMutex.
    struct Delivery {
        int color[4] = {};
        RendaxRect region{};
        bool regionOn = false;
        std::shared_ptr<CViewLink> link;
        int decodeKind = 0;
        RendaxDecodeCallback decode = nullptr;
        void* decodeUser = nullptr;
        RendaxDisplayCallback display = nullptr;
        void* displayUser = nullptr;
        RendaxDataCallback data = nullptr;
        void* dataUser = nullptr;
    };

    // One block decoded, or the held picture shown; true when more work waits.
    bool RunStep() override;
    // The decoders, scalers, pictures and buffers the steps made, freed on the port's decode
    // thread once its last step is over (or by the destructor when none ran there).
    void FreeStepMemory() override;
    // Under m_queueMutex.
    bool HasWork() const { return !m_quit && (m_viewReady || (m_playing && !m_queue.empty())); }
    // A stream that starts with a key frame of a small picture decodes on the thread its
    // neighbouring windows share; any other keeps a thread of its own.
    void ChooseThread(const unsigned char* data, size_t size);
    // Counts a block towards the stream's bit rate and sizes the queue by it; under m_queueMutex.
    void SizeQueue(const unsigned char* data, size_t size);
    // A live stream behind by more than a few pictures drops what it queued before the newest
    // key frame it holds, so the window shows now rather than what it missed; under
    // m_queueMutex. A file-like stream keeps every picture.
    void SkipLiveBacklog();
    void HandleFrame(const CFrameSplitter::Frame& frame);
    void HandleVideo(const CFrameSplitter::Frame& frame);
    void HandleAudio(const CFrameSplitter::Frame& frame);
    // Takes the decoded picture over as the port's last picture and shows it.
    void HandlePicture(AVFrame* decoded);
    // Shows the held picture once its view knows its size and (unless evenIfWaiting) has
    // painted the one before.
    void ShowHeldPicture(bool evenIfWaiting);
    // The view's ready call (GUI thread): schedules a step if the port holds a picture.
    static void OnViewReady(void* self);
    void ShowPicture(AVFrame* picture, const Delivery& how);
    bool OpenVideoDecoder(int codecId);
    // Puts a copy of the payload in m_packet, in the port's reused packet buffer.
    bool FillPacket(const unsigned char* payload, size_t size);
    // Sends m_packet to `decoder` and empties it, its buffer kept for the next; the send's result.
    int SendPacket(AVCodecContext* decoder);
    // The part of the picture the tile shows: the whole picture, or the region set.
    static QRect ShownPart(const AVFrame* picture, const Delivery& how);
    // The planes the last scaling step reads and the size it writes, with the scaler for it.
    struct ScaleSource {
        CFrameScaler::Source planes;
        QSize fitted; // the picture the tile shows
        QSize scaled; // what the scaler writes: `fitted`, or a column wider or a row taller
    };
    // Everything of the scaling that does not write the tile's picture. False when it cannot be.
    bool PrepareScale(AVFrame* picture, const QRect& part, QSize fitted, const Delivery& how, ScaleSource& source);
    // The prepared picture written into `canvas` in place when that is the only holder of a
    // picture of the right size, otherwise into a new one put in its place.
    QImage Scale(const ScaleSource& source, QImage& canvas);
    // A picture shrunk for the tile as planes its view converts to colour straight into the
    // window's image as it paints them; false, the tile left as it was, when it cannot be.
    bool ShowShrunkPlanes(AVFrame* picture, const QRect& part, QSize fitted, const Delivery& how);
    template <typename Action>
    void Deliver(Action action);
    const std::vector<unsigned char>& PackYuv(AVFrame* picture);
    Delivery CurrentDelivery();

    const int m_port;
    const size_t m_capacity; // the queue the port was opened with

    // Input queue and play state.
    std::mutex m_queueMutex;
    std::deque<Block> m_queue;
    size_t m_queuedBytes = 0;
    bool m_gap = false;   // a block was refused: the next one follows a gap
    bool m_reset = false; // the queue was emptied: the decoder resyncs
    bool m_playing = false;
    bool m_quit = false;
    bool m_viewReady = false; // the view may take the held picture now
    // The queue's limit, sized by the stream's bit rate (SizeQueue), and what it is measured by.
    size_t m_limit;
    uint64_t m_rateBytes = 0;
    uint32_t m_ratePictures = 0;
    uint32_t m_rateFrames = 0;
    // The first block has been looked at for the stream's size (see JoinNeighbours).
    std::atomic<bool> m_threadChosen{false};
    // Emptied blocks, refilled by Input: a block per packet would cost an allocation each.
    std::vector<std::vector<unsigned char>> m_spareBlocks;
    static constexpr size_t kSpareBlocks = 16;

    // Settings read by the decode thread.
    mutable std::mutex m_stateMutex;
    Delivery m_delivery;
    std::unique_ptr<CRendaxSound> m_sound;
    bool m_soundOn = false;
    std::atomic<uint16_t> m_volume{0xFFFF};
    std::atomic<bool> m_render{true};
    // Every picture in order until the port is told its stream is live.
    std::atomic<uint32_t> m_streamMode{RENDAX_STREAM_FILE};
    std::atomic<uint32_t> m_displayBuffers{1};

    // Held by a decode step while it draws or calls back; Stop takes it to wait
    // for a delivery in progress.
    std::mutex m_deliverMutex;
    std::atomic<bool> m_playingNow{false};

    // Last decoded picture, for snapshots and the picture size.
    mutable std::mutex m_pictureMutex;
    AVFrame* m_lastPicture = nullptr;
    std::atomic<int32_t> m_width{0};
    std::atomic<int32_t> m_height{0};

    // Counters.
    std::atomic<uint32_t> m_blocksIn{0}, m_blocksDone{0}, m_blocksDropped{0}, m_videoFrames{0}, m_audioFrames{0},
        m_audioPlayed{0}, m_badFrames{0}, m_framesSkipped{0}, m_drawnBefore{0}, m_paramSetsDropped{0};

    // Decode steps only (one runs at a time).
    CFrameSplitter m_splitter;
    CParamSetFilter m_paramSets; // H.264 only
    CDecoderSlack m_decoderSlack;
    CDeinterlacer m_deinterlacer;
    CPicturePool m_pictures;
    bool m_waitKey = true;
    AVCodecContext* m_video = nullptr;
    int m_videoCodec = 0;
    AVCodecContext* m_audio = nullptr;
    AVPacket* m_packet = nullptr;
    AVBufferRef* m_packetBytes = nullptr;
    size_t m_packetBytesWanted = 0; // the largest payload yet, with padding
    AVFrame* m_frame = nullptr;
    AVFrame* m_heldPicture = nullptr; // newest picture not yet scaled: the view was busy
    // Set before the view is asked whether it is busy, so a paint in between schedules a step.
    std::atomic<bool> m_holding{false};
    bool m_heldReplaced = false;       // the held picture took the place of another held one
    bool m_shownOverUnpainted = false; // the last picture shown replaced an unpainted one
    CFrameScaler m_scaler;
    // The planes of the tile's shrunk pictures, reused picture after picture: the view holds
    // the one it shows and, while it paints, the one before, so a third is always free.
    static constexpr size_t kTilePlanes = 3;
    AVFrame* m_tilePlanes[kTilePlanes] = {};
    SwsContext* m_yuvScaler = nullptr;
    std::vector<unsigned char> m_yuv;
    std::vector<int16_t> m_pcm;
    int m_frameRate = 0;
    uint32_t m_stamp = 0;
    uint32_t m_sinceKey = 0;
    // What PlayedTime reads from other threads.
    std::atomic<uint32_t> m_playedStamp{0};
    std::atomic<uint32_t> m_playedSinceKey{0};
    std::atomic<int> m_playedRate{0};
};

#endif
