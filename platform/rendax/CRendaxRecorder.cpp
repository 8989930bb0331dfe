#include "CRendaxRecorder.h"

#include "Rendax.h"
#include "RendaxInternal.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

using namespace quoril::wire;

namespace {

constexpr int kDefaultFrameRate = 25;
constexpr int kMaxFrameRate = 120;
// Marker of the packed time kept before a key frame's payload.
constexpr unsigned char kKeyTimeMarker[4] = {0x00, 0x00, 0x00, 0xFD};

struct PortRecording {
    std::mutex mutex;
    std::unique_ptr<CRendaxRecorder> recorder;
};

std::array<PortRecording, RENDAX_MAX_PORT + 1>& PortRecordings()
{
    static std::array<PortRecording, RENDAX_MAX_PORT + 1> table;
    return table;
}

// Ports recording now: the feeding path of a port that does not record takes no lock.
std::atomic<int> g_recordingPorts{0};

// The picture size a key frame's parameter sets tell; false when the codec's parser finds none.
bool ParameterSetSize(bool h265, const unsigned char* payload, size_t size, int& width, int& height)
{
    AVCodecParserContext* parser = av_parser_init(h265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    AVCodecContext* context = avcodec_alloc_context3(nullptr);
    bool found = false;
    if (parser && context && size <= static_cast<size_t>(INT32_MAX)) {
        parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
        uint8_t* out = nullptr;
        int outSize = 0;
        av_parser_parse2(parser, context, &out, &outSize, payload, static_cast<int>(size), AV_NOPTS_VALUE,
                         AV_NOPTS_VALUE, 0);
        found = parser->width > 0 && parser->height > 0;
        if (found) {
            width = parser->width;
            height = parser->height;
        }
    }
    if (parser)
        av_parser_close(parser);
    avcodec_free_context(&context);
    return found;
}

} // namespace

std::unique_ptr<CRendaxRecorder> CRendaxRecorder::Create(const std::string& path)
{
    if (path.empty())
        return nullptr;
    std::unique_ptr<CRendaxRecorder> recorder(new CRendaxRecorder());
    recorder->m_path = path;
    if (avformat_alloc_output_context2(&recorder->m_format, nullptr, "avi", path.c_str()) < 0 || !recorder->m_format)
        return nullptr;
    // The file is made at once, so that a folder that cannot take it fails the start.
    if (avio_open(&recorder->m_format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
        return nullptr;
    recorder->m_packet = av_packet_alloc();
    if (!recorder->m_packet)
        return nullptr;
    return recorder;
}

CRendaxRecorder::~CRendaxRecorder()
{
    Finish();
    av_packet_free(&m_packet);
    if (m_format) {
        if (m_format->pb)
            avio_closep(&m_format->pb);
        avformat_free_context(m_format);
    }
}

uint64_t CRendaxRecorder::BytesWritten() const
{
    return (m_format && m_format->pb) ? static_cast<uint64_t>(avio_tell(m_format->pb)) : 0;
}

void CRendaxRecorder::Feed(const unsigned char* data, size_t size)
{
    if (!m_format || !m_format->pb || Failed())
        return;
    m_splitter.Feed(data, size);
    CFrameSplitter::Frame frame;
    while (m_splitter.Next(frame))
        Take(frame);
}

void CRendaxRecorder::KeyFrameBytes(const CFrameSplitter::Frame& frame, std::vector<unsigned char>& out)
{
    const uint32_t time = frame.info.packedTime;
    out.assign(std::begin(kKeyTimeMarker), std::end(kKeyTimeMarker));
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>(time >> shift));
    out.insert(out.end(), frame.payload, frame.payload + frame.payloadSize);
}

void CRendaxRecorder::Take(const CFrameSplitter::Frame& frame)
{
    const bool audio = frame.info.kind == kAudioFrameKind;
    const bool key = frame.info.kind == kKeyFrameKind;
    if (audio)
        m_soundSeen = true;
    if (key && !m_keySeen) {
        // The first key frame fixes the file's video stream. H.264 and H.265 share codec byte
        // 2 and are told apart by the payload; an older codec's bytes may look like their NAL
        // units, so bytes 3 and 4 are taken as the header says.
        int codecId = AV_CODEC_ID_NONE;
        if (frame.info.codec == kCodecH26x) {
            const CFrameSplitter::VideoCodec codec = CFrameSplitter::KeyFrameCodec(frame.payload, frame.payloadSize);
            codecId = codec == CFrameSplitter::kCodecH264 ? AV_CODEC_ID_H264
                : codec == CFrameSplitter::kCodecH265     ? AV_CODEC_ID_HEVC
                                                          : AV_CODEC_ID_NONE;
        } else if (frame.info.codec == kCodecMpeg4) {
            codecId = AV_CODEC_ID_MPEG4;
        } else if (frame.info.codec == kCodecMjpeg) {
            codecId = AV_CODEC_ID_MJPEG;
        }
        if (codecId == AV_CODEC_ID_NONE || frame.info.width <= 0 || frame.info.height <= 0)
            return;
        m_keySeen = true;
        m_codecId = codecId;
        m_h26x = codecId == AV_CODEC_ID_H264 || codecId == AV_CODEC_ID_HEVC;
        m_width = frame.info.width;
        m_height = frame.info.height;
        if (m_h26x)
            ParameterSetSize(codecId == AV_CODEC_ID_HEVC, frame.payload, frame.payloadSize, m_width, m_height);
        m_frameRate = frame.info.frameRate > 0 && frame.info.frameRate <= kMaxFrameRate ? frame.info.frameRate
                                                                                        : kDefaultFrameRate;
    }
    if (!m_keySeen || frame.payloadSize == 0)
        return;
    const unsigned char* bytes = frame.payload;
    size_t size = frame.payloadSize;
    if (key) {
        KeyFrameBytes(frame, m_keyBytes);
        bytes = m_keyBytes.data();
        size = m_keyBytes.size();
    }
    int64_t ticks = -1;
    if (!audio && (!m_h26x || !FindPictureTime(frame.payload, frame.payloadSize, m_codecId == AV_CODEC_ID_HEVC, ticks)))
        ticks = -1;
    if (!m_headerDone) {
        m_held.push_back({audio, key, ticks, std::vector<unsigned char>(bytes, bytes + size)});
        m_heldVideo += audio ? 0 : 1;
        if (ticks >= 0) {
            ++m_heldTimed;
            m_heldMinTicks = m_heldMinTicks < 0 ? ticks : std::min(m_heldMinTicks, ticks);
            m_heldMaxTicks = std::max(m_heldMaxTicks, ticks);
        }
        if (!HeaderReady() || !WriteHeader())
            return;
        std::vector<Held> held;
        held.swap(m_held);
        for (const Held& h : held)
            Write(h);
        return;
    }
    Write(audio, key, ticks, bytes, size);
}

bool CRendaxRecorder::HeaderReady() const
{
    // A second of pictures: by their times, or by their count at the header's rate.
    const bool second = (m_heldTimed >= 2 && m_heldMaxTicks - m_heldMinTicks >= kPictureClock)
        || m_heldVideo >= std::min(kSoundProbeFrames, static_cast<size_t>(std::max(m_frameRate, 2)));
    const bool rateKnown = m_heldTimed == 0 || m_heldTimed >= kRatePictures || (m_heldTimed >= 2 && second);
    return (m_soundSeen || second) && rateKnown;
}

bool CRendaxRecorder::WriteHeader()
{
    AVStream* video = avformat_new_stream(m_format, nullptr);
    if (!video) {
        Fail(AVERROR(ENOMEM));
        return false;
    }
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    // Tags every player knows. The lower-case H.264 tag, because the muxer refuses an upper-case
    // one whose first packet does not begin with a start code, and a key frame here begins
    // with its packed time.
    video->codecpar->codec_id = static_cast<AVCodecID>(m_codecId);
    switch (m_codecId) {
    case AV_CODEC_ID_HEVC:
        video->codecpar->codec_tag = MKTAG('H', 'E', 'V', 'C');
        break;
    case AV_CODEC_ID_MPEG4:
        video->codecpar->codec_tag = MKTAG('F', 'M', 'P', '4');
        break;
    case AV_CODEC_ID_MJPEG:
        video->codecpar->codec_tag = MKTAG('M', 'J', 'P', 'G');
        break;
    default:
        video->codecpar->codec_tag = MKTAG('h', '2', '6', '4');
        break;
    }
    // Timed pictures: the rate is the step between the times they are shown, and the pictures
    // held tell how far B-pictures come out of order.
    std::vector<int64_t> times;
    for (const Held& h : m_held) {
        if (!h.audio)
            times.push_back(h.ticks);
    }
    m_frameRate = std::min(CPictureSlots::RateOf(times, kPictureClock, m_frameRate), kMaxFrameRate);
    m_slots = std::make_unique<CPictureSlots>(m_frameRate, kPictureClock, CPictureSlots::ReorderDepthOf(times));
    video->codecpar->width = m_width;
    video->codecpar->height = m_height;
    video->time_base = AVRational{1, m_frameRate};
    video->avg_frame_rate = AVRational{m_frameRate, 1};
    if (m_soundSeen) {
        AVStream* sound = avformat_new_stream(m_format, nullptr);
        if (!sound) {
            Fail(AVERROR(ENOMEM));
            return false;
        }
        sound->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        sound->codecpar->codec_id = AV_CODEC_ID_PCM_ALAW;
        sound->codecpar->sample_rate = kRendaxAudioRate;
        av_channel_layout_default(&sound->codecpar->ch_layout, 1);
        sound->codecpar->bits_per_coded_sample = 8;
        sound->codecpar->block_align = 1;
        sound->time_base = AVRational{1, kRendaxAudioRate};
    }
    if (const int error = avformat_write_header(m_format, nullptr); error < 0) {
        Fail(error);
        return false;
    }
    m_headerDone = true;
    return true;
}

void CRendaxRecorder::Write(bool audio, bool key, int64_t ticks, const unsigned char* data, size_t size)
{
    if (Failed() || (audio && m_format->nb_streams < 2))
        return;
    AVPacket* packet = m_packet;
    packet->data = const_cast<unsigned char*>(data);
    packet->size = static_cast<int>(size);
    packet->stream_index = audio ? 1 : 0;
    packet->flags = key ? AV_PKT_FLAG_KEY : 0;
    const AVStream* stream = m_format->streams[packet->stream_index];
    if (audio) {
        packet->pts =
            av_rescale_q(static_cast<int64_t>(m_audioSamples), AVRational{1, kRendaxAudioRate}, stream->time_base);
        packet->duration = av_rescale_q(static_cast<int64_t>(size), AVRational{1, kRendaxAudioRate}, stream->time_base);
        m_audioSamples += size;
    } else {
        packet->pts = av_rescale_q(m_slots->Next(ticks), AVRational{1, m_frameRate}, stream->time_base);
        packet->duration = av_rescale_q(1, AVRational{1, m_frameRate}, stream->time_base);
        ++m_videoFrames;
    }
    packet->dts = packet->pts;
    // A file the disk no longer takes ends here; what is in it stays readable.
    if (const int error = av_write_frame(m_format, packet); error < 0)
        Fail(error);
    // Each picture reaches the file as it is written: a kill loses at most the one being
    // written, and a camera that sends a picture a second is not held back a minute in a
    // buffer. Sound waits for the next picture.
    if (!audio && !Failed()) {
        avio_flush(m_format->pb);
        // The flush's own failure is told only by the context.
        if (m_format->pb->error < 0)
            Fail(m_format->pb->error);
    }
    packet->data = nullptr;
    packet->size = 0;
}

bool CRendaxRecorder::Finish()
{
    if (!m_format || !m_format->pb)
        return false;
    if (!m_headerDone && !m_held.empty() && WriteHeader()) {
        std::vector<Held> held;
        held.swap(m_held);
        for (const Held& h : held)
            Write(h);
    }
    const bool playable = m_headerDone && m_videoFrames > 0;
    if (m_headerDone)
        av_write_trailer(m_format);
    avio_closep(&m_format->pb);
    return playable && !Failed();
}

// ---- recordings of play ports

int CRendaxRecorder::StartPort(int port, const std::string& path)
{
    if (!RendaxValidPort(port))
        return RENDAX_ERR_INVALID_PORT;
    PortRecording& slot = PortRecordings()[static_cast<size_t>(port)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.recorder)
        return RENDAX_ERR_ORDER;
    slot.recorder = Create(path);
    if (!slot.recorder)
        return RENDAX_ERR_WRITE_FILE;
    ++g_recordingPorts;
    return RENDAX_OK;
}

int CRendaxRecorder::StopPort(int port)
{
    if (!RendaxValidPort(port))
        return RENDAX_ERR_INVALID_PORT;
    PortRecording& slot = PortRecordings()[static_cast<size_t>(port)];
    std::unique_ptr<CRendaxRecorder> stopping;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (!slot.recorder)
            return RENDAX_ERR_ORDER;
        stopping = std::move(slot.recorder);
        --g_recordingPorts;
        // Finished under the lock: a block fed meanwhile waits, then finds no recorder.
        stopping->Finish();
    }
    return RENDAX_OK;
}

void CRendaxRecorder::FeedPort(int port, const unsigned char* data, size_t size)
{
    if (g_recordingPorts.load(std::memory_order_relaxed) == 0 || !RendaxValidPort(port))
        return;
    PortRecording& slot = PortRecordings()[static_cast<size_t>(port)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (slot.recorder)
        slot.recorder->Feed(data, size);
}

void CRendaxRecorder::Fail(int averror)
{
    if (!Failed())
        m_error =
            averror == AVERROR(ENOSPC) || averror == AVERROR(EDQUOT) ? RENDAX_ERR_DISK_FULL : RENDAX_ERR_WRITE_FILE;
}

int CRendaxRecorder::PortError(int port)
{
    if (g_recordingPorts.load(std::memory_order_relaxed) == 0 || !RendaxValidPort(port))
        return RENDAX_OK;
    PortRecording& slot = PortRecordings()[static_cast<size_t>(port)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.recorder ? slot.recorder->Error() : RENDAX_OK;
}
