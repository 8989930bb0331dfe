#include "CRendaxPort.h"

#include "RendaxInternal.h"

#include "ArenaRoom.h"

#include "CRendaxSound.h"
#include "CRendaxView.h"
#include "ZeroPages.h"

#include <QSaveFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/rational.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

using namespace quoril::wire;

namespace {

// The libavcodec decoder of a key frame's codec; 0 when neither its header nor its payload
// tells one.
int KeyFrameCodec(const CFrameSplitter::Frame& frame)
{
    if (frame.info.codec == kCodecMpeg4)
        return AV_CODEC_ID_MPEG4;
    if (frame.info.codec == kCodecMjpeg)
        return AV_CODEC_ID_MJPEG;
    switch (CFrameSplitter::KeyFrameCodec(frame.payload, frame.payloadSize)) {
    case CFrameSplitter::kCodecH264:
        return AV_CODEC_ID_H264;
    case CFrameSplitter::kCodecH265:
        return AV_CODEC_ID_HEVC;
    default:
        return 0;
    }
}

void FreeContext(AVCodecContext*& context)
{
    avcodec_free_context(&context);
}

// The sizes of analog video digitised (D1, 4CIF, 2CIF, CIF, QCIF, PAL and NTSC): their pixels
// are not square, and a picture of one of them is shown 4:3 when its stream tells no ratio.
bool IsAnalogSize(int width, int height)
{
    static constexpr int kSizes[][2] = {{720, 576}, {704, 576}, {720, 480}, {704, 480}, {704, 288}, {704, 240},
                                        {352, 576}, {352, 480}, {352, 288}, {352, 240}, {176, 144}, {176, 120}};
    for (const auto& size : kSizes) {
        if (size[0] == width && size[1] == height)
            return true;
    }
    return false;
}

// The sample aspect ratio a picture is shown with: its stream's, else 4:3 for an analog size.
// JPEG pictures over RTP carry none (the header FFmpeg builds for them always says square).
AVRational ShownAspect(const AVFrame* picture, int codec)
{
    const AVRational sent = picture->sample_aspect_ratio;
    if (codec != AV_CODEC_ID_MJPEG && sent.num > 0 && sent.den > 0)
        return sent;
    if (!IsAnalogSize(picture->width, picture->height))
        return AVRational{1, 1};
    AVRational shown{1, 1};
    av_reduce(&shown.num, &shown.den, int64_t{4} * picture->height, int64_t{3} * picture->width, 1 << 16);
    return shown;
}

// Pixels a second a stream may decode and still share a thread with its neighbours: four of
// them (D1 at 25 frames a second each) take a few milliseconds of each 40 ms burst.
constexpr int64_t kNeighbourPixelRate = 704 * 576 * 25;
// Streams of a quarter of that (CIF at 25 frames a second and less) share a thread in sixteens,
// the same pixels per burst.
constexpr int64_t kLightNeighbourPixelRate = kNeighbourPixelRate / 4;
constexpr int kUsualFrameRate = 25;
// The input queue holds this many seconds of the stream at its bit rate, so that a key frame,
// a decoder that starts or a busy moment of the machine does not cost pictures; never less
// than the queue the port was opened with, nor more than kMaxQueue.
constexpr size_t kQueueSeconds = 3;
constexpr size_t kMaxQueue = 64 * 1024 * 1024;
// Pictures the bit rate is measured over before it sizes the queue.
constexpr uint32_t kRatePictures = 25;
// A live stream with more pictures than this waiting is behind (a program or machine that
// stood still, a burst after a stalled network) and skips to the newest key frame it holds.
// A few pictures of slack absorb the usual jitter and a key frame that takes longer.
constexpr size_t kLiveBacklogPictures = 8;

// Whether a block begins with a picture's private header, and whether that is a key frame.
// The maker's devices and the ONVIF streams hand over a frame a block.
bool StartsWithPicture(const unsigned char* data, size_t size, bool* key = nullptr)
{
    if (size < kShortHeaderSize || data[0] != 0 || data[1] != 0 || data[2] != 1 || (data[3] != 0xFC && data[3] != 0xFD))
        return false;
    if (key)
        *key = data[3] == 0xFC;
    return true;
}

} // namespace

CRendaxPort::CRendaxPort(int port, size_t capacity)
    : CDecodePool::Job(static_cast<unsigned>(port)), m_port(port), m_capacity(capacity), m_limit(capacity)
{
    std::fill(std::begin(m_delivery.color), std::end(m_delivery.color), static_cast<int>(RENDAX_COLOR_NEUTRAL));
    m_delivery.region = RendaxRect{0, 0, RENDAX_REGION_SCALE, RENDAX_REGION_SCALE};
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    m_lastPicture = av_frame_alloc();
    m_heldPicture = av_frame_alloc();
    for (AVFrame*& planes : m_tilePlanes)
        planes = av_frame_alloc();
    CDecodePool::Instance().Attach(this);
}

CRendaxPort::~CRendaxPort()
{
    Shutdown();
    FreeStepMemory();
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    av_frame_free(&m_lastPicture);
    av_frame_free(&m_heldPicture);
    for (AVFrame*& planes : m_tilePlanes)
        av_frame_free(&planes);
}

void CRendaxPort::FreeStepMemory()
{
    FreeContext(m_video);
    FreeContext(m_audio);
    m_decoderSlack.Reset();
    m_deinterlacer.Reset();
    av_packet_unref(m_packet);
    av_buffer_unref(&m_packetBytes);
    m_packetBytesWanted = 0;
    av_frame_unref(m_frame);
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        av_frame_unref(m_lastPicture);
    }
    av_frame_unref(m_heldPicture);
    for (AVFrame* planes : m_tilePlanes)
        av_frame_unref(planes);
    m_pictures.Reset();
    sws_freeContext(m_yuvScaler);
    m_yuvScaler = nullptr;
    m_scaler.Free();
    m_splitter = CFrameSplitter();
    m_paramSets = CParamSetFilter();
    std::vector<unsigned char>().swap(m_yuv);
    std::vector<int16_t>().swap(m_pcm);
    std::lock_guard<std::mutex> lock(m_queueMutex);
    std::vector<std::vector<unsigned char>>().swap(m_spareBlocks);
}

void CRendaxPort::Shutdown()
{
    Stop();
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_quit = true;
        m_queue.clear();
        m_queuedBytes = 0;
    }
    CDecodePool::Instance().Cancel(this);
    SetSound(false);
}

void CRendaxPort::ChooseThread(const unsigned char* data, size_t size)
{
    FrameInfo info;
    if (!ParseFrameHeader(data, size, info) || info.kind != kKeyFrameKind || info.width <= 0 || info.height <= 0)
        return;
    const int64_t rate = info.frameRate > 0 ? info.frameRate : kUsualFrameRate;
    const int64_t pixelRate = static_cast<int64_t>(info.width) * info.height * rate;
    if (pixelRate <= kLightNeighbourPixelRate)
        CDecodePool::Instance().JoinNeighbours(this, CDecodePool::kLightNeighbours);
    else if (pixelRate <= kNeighbourPixelRate)
        CDecodePool::Instance().JoinNeighbours(this, CDecodePool::kNeighbours);
}

int CRendaxPort::Input(const unsigned char* data, size_t size)
{
    // Before the first block is queued: no step has allocated anything on a thread yet.
    if (!m_threadChosen.exchange(true))
        ChooseThread(data, size);
    Block block;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_quit)
            return RENDAX_ERR_ORDER;
        SizeQueue(data, size);
        if (m_queuedBytes + size > m_limit) {
            m_gap = true;
            ++m_blocksDropped;
            return RENDAX_ERR_BUFFER_FULL;
        }
        if (!m_spareBlocks.empty()) {
            block.bytes = std::move(m_spareBlocks.back());
            m_spareBlocks.pop_back();
        }
        block.bytes.assign(data, data + size);
        block.picture = StartsWithPicture(data, size, &block.keyFrame);
        block.afterGap = m_gap;
        m_gap = false;
        m_queuedBytes += size;
        m_queue.push_back(std::move(block));
        ++m_blocksIn;
        if (!m_playing)
            return RENDAX_OK;
    }
    CDecodePool::Instance().Schedule(this);
    return RENDAX_OK;
}

void CRendaxPort::SizeQueue(const unsigned char* data, size_t size)
{
    // A block that begins with a picture's header counts the picture (the maker's devices and
    // the ONVIF streams hand over a frame a block); the key frames tell the rate.
    m_rateBytes += size;
    if (StartsWithPicture(data, size)) {
        ++m_ratePictures;
        if (data[3] == 0xFC && data[5] > 0)
            m_rateFrames = data[5];
    }
    if (m_ratePictures < kRatePictures || m_rateFrames == 0)
        return;
    const uint64_t bytesPerSecond = m_rateBytes / m_ratePictures * m_rateFrames;
    m_limit = static_cast<size_t>(
        std::clamp<uint64_t>(bytesPerSecond * kQueueSeconds, m_capacity, std::max(kMaxQueue, m_capacity)));
    m_rateBytes = 0;
    m_ratePictures = 0;
}

void CRendaxPort::Play(uint64_t window)
{
    std::shared_ptr<CViewLink> link = CViewLink::Attach(window, &CRendaxPort::OnViewReady, this);
    std::shared_ptr<CViewLink> old;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        old = std::exchange(m_delivery.link, link);
        if (old)
            m_drawnBefore += old->PicturesDrawn();
    }
    CViewLink::Detach(old);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_playing = true;
        m_playingNow = true;
    }
    // Until its first picture is shown its window opens, and while any does, no port trims its
    // decoder (see HandleVideo).
    CDecodePool::Instance().BeginOpening(this);
    CDecodePool::Instance().Schedule(this);
}

void CRendaxPort::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_playing = false;
        m_playingNow = false;
        // The next play starts afresh at a key frame.
        m_blocksDone += static_cast<uint32_t>(m_queue.size());
        m_queue.clear();
        m_queuedBytes = 0;
        m_reset = true;
    }
    CDecodePool::Instance().EndOpening(this);
    std::shared_ptr<CViewLink> old;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        old = std::exchange(m_delivery.link, nullptr);
    }
    // Waits for a delivery in progress, unless this is the delivery (a callback stopping
    // its own port): nothing more follows it either way.
    if (!OnDecodeThread())
        std::lock_guard<std::mutex> waitForDelivery(m_deliverMutex);
    CViewLink::Detach(old);
    if (old) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_drawnBefore += old->PicturesDrawn();
    }
}

void CRendaxPort::ResetBuffer(uint32_t buffer)
{
    if (buffer == RENDAX_BUF_VIDEO_SOURCE || buffer == RENDAX_BUF_AUDIO_SOURCE) {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_blocksDone += static_cast<uint32_t>(m_queue.size());
        m_queue.clear();
        m_queuedBytes = 0;
        m_reset = true;
        return;
    }
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (buffer == RENDAX_BUF_VIDEO_RENDER && m_delivery.link)
        m_delivery.link->DropPicture();
    if (buffer == RENDAX_BUF_AUDIO_RENDER && m_sound)
        m_sound->Clear();
}

bool CRendaxPort::SetSound(bool on)
{
    std::unique_ptr<CRendaxSound> sound = on ? CRendaxSound::Open(kRendaxAudioRate) : nullptr;
    std::unique_ptr<CRendaxSound> old;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (on && m_soundOn && m_sound)
            return true;
        m_soundOn = on && sound;
        old = std::exchange(m_sound, std::move(sound));
        return !on || m_soundOn;
    }
}

void CRendaxPort::SetColor(const int values[4])
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    std::copy(values, values + 4, m_delivery.color);
}

void CRendaxPort::Color(int values[4])
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    std::copy(m_delivery.color, m_delivery.color + 4, values);
}

void CRendaxPort::SetRegion(const RendaxRect* rect, bool enable)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_delivery.regionOn = enable && rect;
    if (m_delivery.regionOn)
        m_delivery.region = *rect;
}

bool CRendaxPort::PlayedTime(int64_t& seconds) const
{
    const int64_t keyTime = RendaxUnpackTime(m_playedStamp.load());
    if (keyTime == 0)
        return false;
    const int rate = m_playedRate.load();
    seconds = keyTime + (rate > 0 ? m_playedSinceKey.load() / static_cast<uint32_t>(rate) : 0);
    return true;
}

bool CRendaxPort::PictureSize(int32_t& width, int32_t& height) const
{
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    width = m_width;
    height = m_height;
    return width > 0 && height > 0;
}

int CRendaxPort::Capture(const std::string& path)
{
    AVFrame* picture = av_frame_alloc();
    if (!picture)
        return RENDAX_ERR_NO_MEMORY;
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        if (m_lastPicture->buf[0])
            av_frame_ref(picture, m_lastPicture);
    }
    int result = RENDAX_ERR_NO_PICTURE;
    if (picture->buf[0]) {
        result = RENDAX_ERR_NO_MEMORY;
        QImage image(picture->width, picture->height, QImage::Format_RGB888);
        SwsContext* converter =
            sws_getContext(picture->width, picture->height, static_cast<AVPixelFormat>(picture->format), picture->width,
                           picture->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        if (converter && !image.isNull()) {
            uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
            int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
            sws_scale(converter, picture->data, picture->linesize, 0, picture->height, planes, strides);
            // Written aside and moved into place only when whole: a disk that fills mid-way
            // leaves no empty or cut picture for the caller to take for a snapshot.
            QSaveFile file(QString::fromUtf8(path.c_str()));
            const bool written = file.open(QIODevice::WriteOnly) && image.save(&file, "BMP") && file.commit();
            result = written ? RENDAX_OK : RENDAX_ERR_WRITE_FILE;
        }
        sws_freeContext(converter);
    }
    av_frame_free(&picture);
    return result;
}

void CRendaxPort::Stats(RendaxPortStats& stats) const
{
    stats = RendaxPortStats();
    stats.blocksIn = m_blocksIn;
    stats.blocksDone = m_blocksDone;
    stats.blocksDropped = m_blocksDropped;
    stats.videoFrames = m_videoFrames;
    stats.audioFrames = m_audioFrames;
    stats.audioPlayed = m_audioPlayed;
    stats.badFrames = m_badFrames;
    stats.framesSkipped = m_framesSkipped;
    stats.paramSetsDropped = m_paramSetsDropped;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    stats.picturesDrawn = m_drawnBefore + (m_delivery.link ? m_delivery.link->PicturesDrawn() : 0);
}

void CRendaxPort::SetDecodeCallback(int kind, RendaxDecodeCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_delivery.decodeKind = kind;
    m_delivery.decode = callback;
    m_delivery.decodeUser = user;
}

void CRendaxPort::SetDisplayCallback(RendaxDisplayCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_delivery.display = callback;
    m_delivery.displayUser = user;
}

void CRendaxPort::SetDataCallback(RendaxDataCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_delivery.data = callback;
    m_delivery.dataUser = user;
}

CRendaxPort::Delivery CRendaxPort::CurrentDelivery()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_delivery;
}

template <typename Action>
void CRendaxPort::Deliver(Action action)
{
    std::lock_guard<std::mutex> lock(m_deliverMutex);
    if (m_playingNow)
        action();
}

bool CRendaxPort::RunStep()
{
    Block block;
    bool resync = false;
    {
        std::unique_lock<std::mutex> lock(m_queueMutex);
        if (!HasWork())
            return false;
        if (std::exchange(m_viewReady, false)) {
            lock.unlock();
            ShowHeldPicture(false);
            std::lock_guard<std::mutex> relock(m_queueMutex);
            return HasWork();
        }
        SkipLiveBacklog();
        block = std::move(m_queue.front());
        m_queue.pop_front();
        m_queuedBytes -= block.bytes.size();
        resync = block.afterGap || m_reset;
        m_reset = false;
    }
    if (resync) {
        av_frame_unref(m_heldPicture);
        m_heldReplaced = false;
        m_splitter.Reset();
        m_paramSets.Reset();
        // The pictures the filter holds are not the neighbours of those after the gap.
        m_deinterlacer.Reset();
        m_waitKey = true;
    }
    m_splitter.Feed(block.bytes.data(), block.bytes.size());
    CFrameSplitter::Frame frame;
    while (m_splitter.Next(frame))
        HandleFrame(frame);
    if (m_splitter.TakeSkipped() > 0) {
        ++m_badFrames;
        m_waitKey = true;
    }
    bool caughtUp = false;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        caughtUp = m_queue.empty();
        if (m_spareBlocks.size() < kSpareBlocks) {
            block.bytes.clear();
            m_spareBlocks.push_back(std::move(block.bytes));
        }
    }
    // Caught up after a burst (a held picture replaced another, or the picture waiting
    // was itself put in place of an unpainted one): the newest is shown now, in place of
    // the one the view has not painted yet. A single picture held in a steady stream
    // waits for the paint instead, so that each picture is painted.
    if (caughtUp && (m_heldReplaced || m_shownOverUnpainted))
        ShowHeldPicture(true);
    ++m_blocksDone;
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return HasWork();
}

void CRendaxPort::SkipLiveBacklog()
{
    if (m_streamMode != RENDAX_STREAM_REALTIME || m_queue.size() <= kLiveBacklogPictures)
        return;
    size_t pictures = 0;
    size_t newestKey = 0;
    for (size_t i = 0; i < m_queue.size(); ++i) {
        if (!m_queue[i].picture)
            continue;
        ++pictures;
        if (m_queue[i].keyFrame)
            newestKey = i;
    }
    // Without a later key frame the pictures queued are the only way to the present: they are
    // decoded, and the next key frame that comes while still behind is jumped to.
    if (pictures <= kLiveBacklogPictures || newestKey == 0)
        return;
    for (size_t i = 0; i < newestKey; ++i) {
        Block& dropped = m_queue.front();
        if (dropped.picture)
            ++m_framesSkipped;
        m_queuedBytes -= dropped.bytes.size();
        if (m_spareBlocks.size() < kSpareBlocks) {
            dropped.bytes.clear();
            m_spareBlocks.push_back(std::move(dropped.bytes));
        }
        m_queue.pop_front();
        ++m_blocksDone;
    }
    // What the splitter and the decoder hold belongs to the pictures skipped.
    m_reset = true;
}

void CRendaxPort::OnViewReady(void* self)
{
    auto* port = static_cast<CRendaxPort*>(self);
    if (!port->m_holding.load())
        return;
    {
        std::lock_guard<std::mutex> lock(port->m_queueMutex);
        if (port->m_quit)
            return;
        port->m_viewReady = true;
    }
    CDecodePool::Instance().Schedule(port);
}

void CRendaxPort::HandleFrame(const CFrameSplitter::Frame& frame)
{
    const Delivery how = CurrentDelivery();
    if (how.data) {
        Deliver([&]() {
            how.data(m_port, reinterpret_cast<const char*>(frame.data), static_cast<int32_t>(frame.size),
                     frame.info.kind, how.dataUser);
        });
    }
    if (frame.info.kind == kAudioFrameKind)
        HandleAudio(frame);
    else
        HandleVideo(frame);
}

bool CRendaxPort::FillPacket(const unsigned char* payload, size_t size)
{
    if (size > static_cast<size_t>(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
        return false;
    const size_t needed = size + AV_INPUT_BUFFER_PADDING_SIZE;
    // The decoder lets go of a packet once its pictures are taken, so one buffer serves every
    // frame; one it still holds, or one too small, is left to it and a new one taken.
    if (!m_packetBytes || !av_buffer_is_writable(m_packetBytes) || m_packetBytes->size < needed) {
        av_buffer_unref(&m_packetBytes);
        m_packetBytes = av_buffer_alloc(std::max(needed, m_packetBytesWanted));
        if (!m_packetBytes)
            return false;
        m_packetBytesWanted = std::max(needed, m_packetBytesWanted);
    }
    std::memcpy(m_packetBytes->data, payload, size);
    std::memset(m_packetBytes->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    // Lent to the packet, not referenced (a reference is an allocation each frame); taken back
    // by SendPacket.
    m_packet->buf = m_packetBytes;
    m_packetBytes = nullptr;
    m_packet->data = m_packet->buf->data;
    m_packet->size = static_cast<int>(size);
    return true;
}

int CRendaxPort::SendPacket(AVCodecContext* decoder)
{
    const int sent = avcodec_send_packet(decoder, m_packet);
    // The packet's buffer back for the next one; the decoder holds a reference of its own if
    // it still needs the bytes, and FillPacket then takes a new buffer.
    m_packetBytes = m_packet->buf;
    m_packet->buf = nullptr;
    av_packet_unref(m_packet);
    return sent;
}

bool CRendaxPort::OpenVideoDecoder(int codecId)
{
    FreeContext(m_video);
    m_pictures.Reset();
    m_videoCodec = 0;
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (!codec)
        return false;
    m_paramSets.Reset();
    m_decoderSlack.Reset();
    m_deinterlacer.Reset();
    // Each decoder and its first pictures take about a room's worth from this thread's arena,
    // and a thread decodes several streams: beyond the room it made when it started, the arena
    // grew a page or a few at a time as they asked, each step under the write lock of the
    // process's memory map. A wall of 64 windows opening took up to some 2400 such steps, and a
    // decode thread preempted inside one held the lock while the GUI thread, growing its own
    // heap, waited for it. Room made before each decoder grows the arena in a few steps.
    RendaxMakeArenaRoom();
    m_video = avcodec_alloc_context3(codec);
    if (!m_video)
        return false;
    // The port's own thread decodes: 64 ports must not start 64 thread pools.
    m_video->thread_count = 1;
    // Nor frame threads: libavcodec warns at every open that a decoder's own picture buffers
    // may not suit them while they are allowed, though one thread never starts them.
    m_video->thread_type = 0;
    m_pictures.Serve(m_video);
    if (avcodec_open2(m_video, codec, nullptr) < 0) {
        FreeContext(m_video);
        return false;
    }
    // Only this thread touches the decoder, so its untouched context pages may go back now.
    RendaxReturnZeroPagesOfBlock(m_video->priv_data);
    m_videoCodec = codecId;
    return true;
}

void CRendaxPort::HandleVideo(const CFrameSplitter::Frame& frame)
{
    if (frame.info.kind == kKeyFrameKind) {
        int codec = KeyFrameCodec(frame);
        if (codec == 0)
            codec = m_videoCodec ? m_videoCodec : AV_CODEC_ID_H264;
        if (codec != m_videoCodec && !OpenVideoDecoder(codec)) {
            ++m_badFrames;
            return;
        }
        m_waitKey = false;
        m_frameRate = frame.info.frameRate;
        m_stamp = frame.info.packedTime;
        m_sinceKey = 0;
    } else if (m_waitKey || !m_video) {
        ++m_framesSkipped;
        return;
    }
    if (frame.info.kind != kKeyFrameKind)
        ++m_sinceKey;
    m_playedStamp = m_stamp;
    m_playedSinceKey = m_sinceKey;
    m_playedRate = m_frameRate;
    const unsigned char* payload = frame.payload;
    size_t size = frame.payloadSize;
    if (m_videoCodec == AV_CODEC_ID_H264) {
        m_paramSetsDropped += m_paramSets.Filter(frame.payload, frame.payloadSize, payload, size);
        // Nothing but repeated parameter sets: an empty packet would tell the decoder the
        // stream has ended.
        if (size == 0 && frame.payloadSize > 0)
            return;
    }
    if (!FillPacket(payload, size))
        return;
    const int sent = SendPacket(m_video);
    if (sent < 0) {
        ++m_badFrames;
        // What it was given may not have been taken: the next parameter sets all go through.
        m_paramSets.Reset();
    }
    for (;;) {
        const int received = avcodec_receive_frame(m_video, m_frame);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            break;
        if (received < 0) {
            ++m_badFrames;
            break;
        }
        if (m_deinterlacer.Wants(m_frame) && m_deinterlacer.Send(m_frame)) {
            av_frame_unref(m_frame);
            while (m_deinterlacer.Receive(m_frame)) {
                HandlePicture(m_frame);
                av_frame_unref(m_frame);
            }
            continue;
        }
        HandlePicture(m_frame);
        av_frame_unref(m_frame);
    }
    // A key frame brings the parameter sets and is the largest packet of its group: the
    // decoder's blocks for both are allocated or grown for it, and then mostly stay zero. Not
    // while windows open: the trim asks the kernel about those blocks under the read lock of the
    // process's memory map, and this thread, preempted holding it, makes the GUI thread wait to
    // grow its heap just while it shows the page. A later key frame trims.
    if (frame.info.kind == kKeyFrameKind && !CDecodePool::Instance().WindowsOpening())
        m_decoderSlack.Trim(m_video);
}

void CRendaxPort::HandlePicture(AVFrame* decoded)
{
    ++m_videoFrames;
    // Carried with the picture to whichever thread fits it into the tile.
    decoded->sample_aspect_ratio = ShownAspect(decoded, m_videoCodec);
    {
        // Moved, not referenced: only this thread changes the last picture, so it reads it
        // without the lock, and a frame costs no new references.
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        av_frame_unref(m_lastPicture);
        av_frame_move_ref(m_lastPicture, decoded);
        m_width = m_lastPicture->width;
        m_height = m_lastPicture->height;
    }
    AVFrame* const picture = m_lastPicture;
    const Delivery how = CurrentDelivery();
    const bool wantsYuv =
        how.decode && (how.decodeKind == RENDAX_DECODE_VIDEO || how.decodeKind == RENDAX_DECODE_VIDEO_AUDIO);
    if (wantsYuv) {
        const std::vector<unsigned char>& yuv = PackYuv(picture);
        Deliver([&]() {
            if (yuv.empty())
                return;
            RendaxFrameInfo info{RENDAX_FRAME_VIDEO_YV12, picture->width, picture->height, m_frameRate, m_stamp, 0};
            how.decode(m_port, reinterpret_cast<const char*>(yuv.data()), static_cast<int32_t>(yuv.size()), &info,
                       how.decodeUser);
        });
    }
    // Only the newest picture offered is ever painted: while the view has not yet painted
    // the last one, this one is held back instead of scaled, and replaced by the next; the
    // view wakes this thread when it has painted. A display callback sees every picture, so
    // then each is scaled. A view bound a moment ago may not know its size yet (it learns it
    // on the GUI thread): the picture waits for it too, so the first picture is not lost.
    m_heldReplaced = m_heldPicture->buf[0] != nullptr;
    av_frame_unref(m_heldPicture);
    if (m_render && how.link && !how.display) {
        m_holding = true;
        if (how.link->PictureWaiting() || how.link->TargetSize().isEmpty()) {
            av_frame_ref(m_heldPicture, picture);
            return;
        }
        m_holding = false;
    }
    m_heldReplaced = false;
    m_shownOverUnpainted = false;
    ShowPicture(picture, how);
}

void CRendaxPort::ShowHeldPicture(bool evenIfWaiting)
{
    if (!m_heldPicture->buf[0])
        return;
    const Delivery how = CurrentDelivery();
    if (!how.link || how.link->TargetSize().isEmpty())
        return;
    const bool waiting = how.link->PictureWaiting();
    if (waiting && !evenIfWaiting)
        return;
    m_holding = false;
    m_heldReplaced = false;
    m_shownOverUnpainted = waiting;
    ShowPicture(m_heldPicture, how);
    av_frame_unref(m_heldPicture);
}

void CRendaxPort::ShowPicture(AVFrame* picture, const Delivery& how)
{
    CDecodePool::Instance().EndOpening(this);
    if (!m_render || !how.link)
        return;
    const QSize target = how.link->TargetSize();
    if (target.width() <= 0 || target.height() <= 0)
        return;
    const QRect part = ShownPart(picture, how);
    // A picture shown at least as large as it was decoded is scaled by the view as it paints,
    // straight into the image the window is painted in: one conversion and no copy, and no
    // tile-sized picture kept. The view holds a reference to the decoded frame meanwhile, so
    // the decoder does not write into it. Shrunk pictures (walls of tiles) are shrunk here,
    // where the work stays off the GUI thread, into planes the view converts to colour as it
    // paints them; a 32-bit picture is scaled here only for the display callback, or where
    // the planes cannot be had.
    const QSize fitted =
        CFrameScaler::Shown(part.size(), picture).scaled(target, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (!how.display && fitted.width() >= part.width() && fitted.height() >= part.height()) {
        // What this thread kept to shrink pictures for the tile before it grew goes.
        m_scaler.Free();
        for (AVFrame* planes : m_tilePlanes)
            av_frame_unref(planes);
        if (how.link->KeepFrame(picture, part, how.color))
            how.link->AskRepaint();
        return;
    }
    if (!how.display && ShowShrunkPlanes(picture, part, fitted, how))
        return;
    // A scale that cannot be made leaves the tile the picture it had.
    ScaleSource source;
    if (!PrepareScale(picture, part, fitted, how, source))
        return;
    QImage image;
    bool askRepaint = false;
    {
        // The tile's own picture is written again in place, paints held off meanwhile: a
        // fresh picture each frame would cost the kernel its zeroed pages every time, and a
        // second one per tile to fill while the first is painted would double what a wall of
        // tiles keeps. A paint of the tile that comes while this lock is held leaves the tile as
        // it is, so only the last step is taken under it: a new scaler (the first picture of a
        // stream, a new tile size) costs milliseconds, and each paint it overlaps is put off.
        std::unique_lock<std::mutex> painting = how.link->HoldPaints();
        QImage shown = how.link->TakePicture();
        image = Scale(source, shown);
        if (!image.isNull())
            askRepaint = how.link->Keep(image);
        else if (!shown.isNull())
            askRepaint = how.link->Keep(shown);
    }
    if (askRepaint)
        how.link->AskRepaint();
    if (image.isNull() || !how.display)
        return;
    Deliver([&]() {
        how.display(m_port, reinterpret_cast<const char*>(image.constBits()), static_cast<int32_t>(image.sizeInBytes()),
                    image.width(), image.height(), how.displayUser);
    });
}

QRect CRendaxPort::ShownPart(const AVFrame* picture, const Delivery& how)
{
    const QRect whole(0, 0, picture->width, picture->height);
    if (!how.regionOn)
        return whole;
    // On even coordinates, so that the chroma planes line up.
    const RendaxRect& r = how.region;
    const int x0 = std::clamp(r.left, 0, static_cast<int>(RENDAX_REGION_SCALE));
    const int y0 = std::clamp(r.top, 0, static_cast<int>(RENDAX_REGION_SCALE));
    const int x1 = std::clamp(r.right, 0, static_cast<int>(RENDAX_REGION_SCALE));
    const int y1 = std::clamp(r.bottom, 0, static_cast<int>(RENDAX_REGION_SCALE));
    const int64_t w = picture->width, h = picture->height;
    const int cropLeft = static_cast<int>(x0 * w / RENDAX_REGION_SCALE) & ~1;
    const int cropTop = static_cast<int>(y0 * h / RENDAX_REGION_SCALE) & ~1;
    const int cropWidth = static_cast<int>(x1 * w / RENDAX_REGION_SCALE) - cropLeft;
    const int cropHeight = static_cast<int>(y1 * h / RENDAX_REGION_SCALE) - cropTop;
    // An empty or inverted rectangle shows the whole picture.
    if (cropWidth < 2 || cropHeight < 2)
        return whole;
    return QRect(cropLeft, cropTop, cropWidth, cropHeight);
}

bool CRendaxPort::PrepareScale(AVFrame* picture, const QRect& part, QSize fitted, const Delivery& how,
                               ScaleSource& source)
{
    if (!CFrameScaler::Cut(picture, part, source.planes))
        return false;
    source.fitted = fitted;
    source.scaled = CFrameScaler::Written(part.size(), fitted);
    return m_scaler.Prepare(source.planes, source.scaled, how.color);
}

bool CRendaxPort::ShowShrunkPlanes(AVFrame* picture, const QRect& part, QSize fitted, const Delivery& how)
{
    // The shrinking stays on this thread, and what is left for the GUI thread is the
    // conversion to colour, written straight into the window's image: no tile-sized colour
    // picture is filled here only to be copied there again.
    AVFrame* planes = nullptr;
    for (AVFrame* spare : m_tilePlanes) {
        if (spare && (!spare->buf[0] || av_frame_is_writable(spare))) {
            planes = spare;
            break;
        }
    }
    CFrameScaler::Source source;
    if (!planes || !CFrameScaler::Cut(picture, part, source))
        return false;
    const QSize written = CFrameScaler::Written(part.size(), fitted);
    if (!m_scaler.PreparePlanes(source, written, planes))
        return false;
    planes->sample_aspect_ratio = AVRational{1, 1};
    if (how.link->KeepFrame(planes, QRect(QPoint(0, 0), written), how.color, fitted))
        how.link->AskRepaint();
    return true;
}

QImage CRendaxPort::Scale(const ScaleSource& source, QImage& canvas)
{
    QImage& image = CFrameScaler::Canvas(canvas, source.fitted, source.scaled.width());
    if (image.isNull())
        return QImage();
    m_scaler.Scale(source.planes, image.bits(), static_cast<int>(image.bytesPerLine()));
    return image;
}

const std::vector<unsigned char>& CRendaxPort::PackYuv(AVFrame* picture)
{
    const int width = picture->width, height = picture->height;
    const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
    m_yuv.resize(static_cast<size_t>(width) * height + 2 * static_cast<size_t>(chromaWidth) * chromaHeight);
    m_yuvScaler = sws_getCachedContext(m_yuvScaler, width, height, static_cast<AVPixelFormat>(picture->format), width,
                                       height, AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!m_yuvScaler) {
        m_yuv.clear();
        return m_yuv;
    }
    // YV12: the V plane comes before the U plane.
    uint8_t* luma = m_yuv.data();
    uint8_t* v = luma + static_cast<size_t>(width) * height;
    uint8_t* u = v + static_cast<size_t>(chromaWidth) * chromaHeight;
    uint8_t* planes[4] = {luma, u, v, nullptr};
    int strides[4] = {width, chromaWidth, chromaWidth, 0};
    sws_scale(m_yuvScaler, picture->data, picture->linesize, 0, height, planes, strides);
    return m_yuv;
}

void CRendaxPort::HandleAudio(const CFrameSplitter::Frame& frame)
{
    if (!m_audio) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PCM_ALAW);
        m_audio = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!m_audio)
            return;
        m_audio->sample_rate = kRendaxAudioRate;
        av_channel_layout_default(&m_audio->ch_layout, 1);
        if (avcodec_open2(m_audio, codec, nullptr) < 0) {
            FreeContext(m_audio);
            return;
        }
    }
    if (frame.payloadSize == 0 || !FillPacket(frame.payload, frame.payloadSize))
        return;
    const int sent = SendPacket(m_audio);
    if (sent < 0) {
        ++m_badFrames;
        return;
    }
    while (avcodec_receive_frame(m_audio, m_frame) == 0) {
        ++m_audioFrames;
        const auto* samples = reinterpret_cast<const int16_t*>(m_frame->data[0]);
        m_pcm.assign(samples, samples + m_frame->nb_samples);
        av_frame_unref(m_frame);
        bool played = false;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            if (m_soundOn && m_sound)
                played = m_sound->Write(m_pcm.data(), m_pcm.size(), m_volume);
        }
        if (played)
            ++m_audioPlayed;
        const Delivery how = CurrentDelivery();
        if (how.decode && how.decodeKind == RENDAX_DECODE_VIDEO_AUDIO) {
            Deliver([&]() {
                RendaxFrameInfo info{RENDAX_FRAME_AUDIO_PCM16, 0, 0, kRendaxAudioRate, 0, 1};
                how.decode(m_port, reinterpret_cast<const char*>(m_pcm.data()),
                           static_cast<int32_t>(m_pcm.size() * sizeof(int16_t)), &info, how.decodeUser);
            });
        }
    }
}
